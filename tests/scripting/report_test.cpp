// The reports of user processes, run as the user-processes page runs a
// process on the company: the report commands build the program's report
// (the company header with the page number, the CIF footer under the
// script's own, groups with their totals, the grand total, the entry colour
// of each line, free lines from the blocks), the output goes where the
// report says (the preview, a PDF or spreadsheet file, an error without
// windows or when the file cannot be written), a script class derived from
// the report prints through it, and bank rules cannot print. The outputs
// here keep the laid-out document instead of drawing it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/entrycolors.h"
#include "scripting/conta_fixture.h"
#include "scripting/report_capture.h"

namespace tallyra::scripting::test {
namespace {

int fills(const ReportDocument& d, std::int32_t colour) {
    int n = 0;
    for (const ReportPage& p : d.pages)
        for (const ReportItem& it : p.items) n += it.kind == ReportItem::Kind::Fill && it.color == colour;
    return n;
}

class ScriptReports : public ContaTest {
protected:
    void SetUp() override {
        ContaTest::SetUp();
        if (HasFatalFailure()) return;
        config("Nombre = 'Comercial Norte, S.L.', Nif = 'B12345674'");
        out = std::make_unique<CapturedReports>(srv);
    }
    void TearDown() override {
        out.reset();
        ContaTest::TearDown();
    }
    std::unique_ptr<CapturedReports> out;
};

// Seventy customers in two zones: a page break, a group total per zone, the
// grand total, each line in its entry colour and a free line at the end.
const char* kVentas =
    "FUNCTION Main(nPrimera)\r\n"
    "   LOCAL aFilas := {}, n, nFila := 1, oRep, oNegrita\r\n"
    "   FOR n := 1 TO 70\r\n"
    "      AAdd(aFilas, {IIf(n <= 40, \"Norte\", \"Sur\"), \"Cliente \" + StrZero(n, 3), n * 10.5, n % 3})\r\n"
    "   NEXT\r\n"
    "   DEFINE FONT oNegrita NAME \"Arial\" SIZE 0, -10 BOLD\r\n"
    "   REPORT oRep TITLE \"Ventas por zona\" FOOTER \"Listado de prueba\" ;\r\n"
    "      FONT TFont():New(\"Arial\", 0, -9), oNegrita CAPTION \"Ventas\" PREVIEW\r\n"
    "   COLUMN TITLE \"Cliente\" DATA aFilas[nFila, 2] SIZE 20\r\n"
    "   COLUMN TITLE \"Importe\" DATA aFilas[nFila, 3] PICTURE \"@E 999,999.99\" TOTAL\r\n"
    "   GROUP ON aFilas[nFila, 1] HEADER \"Zona \" + xGroup FOOTER \"Total zona \" + xGroup FONT 2\r\n"
    "   END REPORT\r\n"
    "   oRep:nFirstPage := IIf(nPrimera == NIL, 1, Val(nPrimera))\r\n"
    "   ACTIVATE REPORT oRep WHILE nFila <= Len(aFilas) ON INIT nFila := 1 ON CHANGE nFila++ ;\r\n"
    "      ON STARTLINE oRep:ChangeLineColor(aFilas[nFila, 4]) ;\r\n"
    "      ON END (oRep:StartLine(), oRep:Say(1, \"Fin del listado\"), oRep:EndLine())\r\n"
    "   ? oRep:nPage, oRep:cCaption\r\n"
    "RETURN NIL\r\n";

TEST_F(ScriptReports, ATwoLevelReportWithTotalsLineColoursAndPageNumbers) {
    auto r = run(kVentas);
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    ASSERT_EQ(out->docs.size(), 1u);
    const ReportDocument& d = out->docs[0];
    ASSERT_GE(d.pages.size(), 2u);
    EXPECT_EQ(scripts.console.text, std::to_string(d.pages.size()) + " Ventas\r\n");
    EXPECT_EQ(d.jobName, "Ventas");
    ASSERT_EQ(d.fonts.size(), 2u);
    EXPECT_EQ(d.fonts[0].size, 9);
    EXPECT_TRUE(d.fonts[1].bold);
    const std::string empresa = "Comercial Norte, S.L. (2024)";
    for (std::size_t i = 0; i < d.pages.size(); ++i) {
        SCOPED_TRACE(i);
        const ReportPage& p = d.pages[i];
        // Every page: the company, its number, the title, the column titles and both footers.
        EXPECT_TRUE(pageHas(p, empresa));
        EXPECT_TRUE(pageHas(p, ansi(u8"Página: ") + std::to_string(i + 1)));
        EXPECT_TRUE(pageHas(p, "Ventas por zona"));
        EXPECT_TRUE(pageHas(p, "Cliente") && pageHas(p, "Importe"));
        EXPECT_TRUE(pageHas(p, "Listado de prueba"));
        EXPECT_TRUE(pageHas(p, "* CIF: B12345674 *"));
    }
    const ReportPage& first = d.pages.front();
    const ReportPage& last = d.pages.back();
    EXPECT_TRUE(pageHas(first, "Zona Norte"));
    EXPECT_TRUE(pageHas(first, "Cliente 001") && pageHas(first, "10,50"));
    // Norte: 10.5 x (1 + ... + 40); Sur: 10.5 x (41 + ... + 70).
    bool norte = false;
    for (const ReportPage& p : d.pages) norte = norte || (pageHas(p, "Total zona Norte") && pageHas(p, "8.610,00"));
    EXPECT_TRUE(norte);
    EXPECT_TRUE(pageHas(last, "Total zona Sur") && pageHas(last, "17.482,50"));
    EXPECT_TRUE(pageHas(last, "Total general...") && pageHas(last, "26.092,50"));
    EXPECT_TRUE(pageHas(last, "Fin del listado"));
    // Index 1 on the 24 lines n % 3 = 1 and on the free line after the last
    // of them (a colour lasts until the next change), index 2 on the 23 lines
    // n % 3 = 2; index 0 goes back to the default: no shading.
    EXPECT_EQ(fills(d, kEntryColors[1]), 25);
    EXPECT_EQ(fills(d, kEntryColors[2]), 23);
    int all = 0;
    for (const ReportPage& p : d.pages)
        for (const ReportItem& it : p.items) all += it.kind == ReportItem::Kind::Fill;
    EXPECT_EQ(all, 48);

    // The numbering can carry on from an earlier report.
    out->docs.clear();
    proceso.oScript().Run("Main", {Value::text("7")});
    ASSERT_EQ(out->docs.size(), 1u) << proceso.oScript().GetError();
    EXPECT_TRUE(pageHas(out->docs[0].pages.front(), ansi(u8"Página: 7")));
}

// Where a report goes: by the clause, the file's extension or nOutput; a
// file that cannot be written, or a window where there are none, is an
// error the script can catch.
TEST_F(ScriptReports, TheOutputTheReportAsksFor) {
    struct Case {
        const char* clause;
        const char* console;  // what Activate answered, or the error caught
        const char* file;     // the output written, "" for the preview
    } cases[] = {
        {"PREVIEW", ".T.", ""},
        {"TO FILE \"informe.pdf\"", ".T.", "pdf informe.pdf"},
        {"TO FILE \"informe.xlsx\"", ".T.", "xlsx informe.xlsx"},
        {"TO EXCEL TO FILE \"hoja.XLSX\"", ".T.", "xlsx hoja.XLSX"},
        {"", ".T.", ""},
        {"TO FILE \"sin-permiso.pdf\"", "No se pudo grabar el informe en el fichero sin-permiso.pdf", "pdf sin-permiso.pdf"},
        {"TO PRINTER", "Sin ventanas el informe s\xF3lo puede ir a un fichero (TO FILE)", ""},
        {"TO EXCEL", "Sin ventanas el informe s\xF3lo puede ir a un fichero (TO FILE)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clause);
        out->docs.clear();
        out->files.clear();
        scripts.console.text.clear();
        auto r = run(std::string("REPORT oRep TITLE \"Prueba\" ") + c.clause +
                     "\r\n"
                     "COLUMN TITLE \"N\" DATA 1\r\n"
                     "END REPORT\r\n"
                     "TRY\r\n"
                     "   ?? oRep:Activate()\r\n"
                     "CATCH oErr\r\n"
                     "   ?? oErr:Description\r\n"
                     "END\r\n");
        ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
        EXPECT_EQ(scripts.console.text, c.console);
        EXPECT_EQ(out->files.empty() ? std::string() : out->files[0], c.file);
    }
    // nOutput and cFile chosen by the script; the spreadsheet has the company header.
    out->docs.clear();
    out->files.clear();
    auto r = run("REPORT oRep TITLE \"Prueba\"\r\nCOLUMN TITLE \"N\" DATA 2 TOTAL\r\nEND REPORT\r\n"
                 "oRep:nOutput := 3\r\noRep:cFile := \"b.xlsx\"\r\nACTIVATE REPORT oRep\r\n"
                 "? oRep:ToExcel(\"c.xlsx\")\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(out->files, (std::vector<std::string>{"xlsx b.xlsx", "xlsx c.xlsx"}));
    ASSERT_EQ(out->docs.size(), 2u);
    ASSERT_FALSE(out->docs[1].sheet.empty());
    EXPECT_EQ(out->docs[1].sheet[0].kind, SheetRowKind::Header);
    EXPECT_EQ(out->docs[1].sheet[0].cells.at(0).value.asText(), "Comercial Norte, S.L. (2024)");
}

// A script class derived from the report: its own data and blocks, the
// report's commands and members through the derived object, which is what
// the report's blocks receive.
TEST_F(ScriptReports, AScriptClassDerivedFromTheReportPrintsThroughIt) {
    auto r = run("FUNCTION Main()\r\n"
                 "   LOCAL oRep := TListado():New(\"Derivado\")\r\n"
                 "   COLUMN TITLE \"Cuenta\" DATA oRep:Fila()\r\n"
                 "   END REPORT\r\n"
                 "   ACTIVATE REPORT oRep WHILE oRep:nFila <= 3 ON CHANGE oRep:nFila++ ON END QOut(oRep:ClassName())\r\n"
                 "RETURN NIL\r\n"
                 "CLASS TListado FROM TReport\r\n"
                 "   DATA nFila INIT 1\r\n"
                 "   DATA cPie INIT \"Pie del listado\"\r\n"
                 "   METHOD New( cTitulo )\r\n"
                 "   METHOD Fila() INLINE \"Fila \" + Str(::nFila, 1)\r\n"
                 "ENDCLASS\r\n"
                 "METHOD New( cTitulo ) CLASS TListado\r\n"
                 "RETURN Super:New({cTitulo}, NIL, {::cPie})\r\n");
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(scripts.console.text, "TLISTADO\r\n");
    ASSERT_EQ(out->docs.size(), 1u);
    const ReportPage& p = out->docs[0].pages.at(0);
    for (const char* t : {"Derivado", "Fila 1", "Fila 3", "Pie del listado"}) EXPECT_TRUE(pageHas(p, t)) << t;
    EXPECT_FALSE(pageHas(p, "Fila 4"));
}

// A bank-rule script cannot print: the report classes are undefined for it.
TEST_F(ScriptReports, BankRulesCannotPrint) {
    TScript s(scripts.runtime);
    s.lPreprocess = true;
    s.profile = ScriptProfile::BankRule;
    ASSERT_TRUE(s.Compile("FUNCTION Main()\r\n"
                          "   TRY\r\n"
                          "      TReport()\r\n"
                          "   CATCH e\r\n"
                          "      QQOut(e:Description + \": \" + e:Operation)\r\n"
                          "   END\r\n"
                          "   TRY\r\n"
                          "      TFont()\r\n"
                          "   CATCH e\r\n"
                          "      QQOut(\"|\" + e:Operation)\r\n"
                          "   END\r\n"
                          "RETURN NIL\r\n"))
        << s.cError;
    s.Run("Main");
    EXPECT_FALSE(s.IsError()) << s.GetError();
    EXPECT_EQ(scripts.console.text, ansi(u8"Función no definida: TREPORT|TFONT"));
    EXPECT_TRUE(out->docs.empty());
}

}  // namespace
}  // namespace tallyra::scripting::test
