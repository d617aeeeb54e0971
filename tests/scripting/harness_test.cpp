// The developer harness run as a program on a company file: a process with
// oConta prints its console output; the login is the program's (none
// without users, the user and password given otherwise, a wrong one refused);
// a read-only user's writes are refused on standard error; with no windows a
// process's report goes to the PDF or spreadsheet file it names, read back
// here.
#include <fstream>

#include "conta_fixture.h"
#include "services/login.h"
#include "test_support/process.h"
#include "test_support/readback.h"
#include "test_support/tempdir.h"

namespace tallyra::scripting::test {
namespace {

using ToolRun = tallyra::test::CommandRun;

class ScriptHarness : public tallyra::test::CompanyFileTest {
protected:
    ToolRun run(const std::string& args) {
        return tallyra::test::runCommand("TALLYRA_HOME='" + pathToAnsi(root.path()) + "' '" TALLYRA_SCRIPT_TOOL "' " + args,
                                         pathToAnsi(root.path() / "stderr.txt"));
    }
    std::string script(const std::string& text) {
        std::string f = pathToAnsi(root.path() / "p.prg");
        std::ofstream(f, std::ios::binary) << text;
        return "'" + f + "'";
    }
    std::string company() const { return "--company '" + pathToAnsi(root.path() / "Data" / "Empresa.db") + "' "; }
};

TEST_F(ScriptHarness, RunsAProcessWithOContaOnACompanyFile) {
    periodo(2024);
    srv.cierra();
    // Script files are Windows-1252; the output is UTF-8.
    ToolRun r = run(company() + script("? oConta:Periodo, oConta:ExisteCuenta('4300009999')\r\n? \"A\xF1o\""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2024 .F.\nA\xC3\xB1o\n");

    // A function by name with its arguments.
    r = run(company() + script("FUNCTION Uno(c)\r\n? c + '!'\r\nRETURN NIL\r\n") + " Uno hola");
    EXPECT_EQ(r.out, "hola!\n");
    r = run(company() + script("FUNCTION Mal()\r\nRETURN y\r\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(" on line: 2:"), std::string::npos) << r.err;
}

TEST_F(ScriptHarness, ReadsAProcessAsTheProcessPageDoes) {
    periodo(2024);
    srv.cierra();
    // Saved in UTF-8 with its mark: the mark is no statement, the text is the program's.
    ToolRun r = run(company() + script("\xEF\xBB\xBF? \"A\xC3\xB1o \xE2\x82\xAC\"\r\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A\xC3\xB1o \xE2\x82\xAC\n");
    EXPECT_EQ(r.err.find("UTF-8"), std::string::npos) << r.err;
    // Without it, with a character the program's text lacks: read as "?",
    // and the page's warning names the lines; an include likewise.
    std::ofstream(root.path() / "griego.ch", std::ios::binary) << "#define OMEGA \"\xCE\xA9\"\r\n";
    r = run(company() + script("#include \"griego.ch\"\r\n? \"\xC3\xB1\", OMEGA\r\n? \"\xCE\xB1\"\r\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\xC3\xB1 ?\n?\n");
    EXPECT_NE(r.err.find("El proceso " + pathToAnsi(root.path() / "p.prg") +
                         " est\xC3\xA1 escrito en UTF-8 con caracteres que el programa no admite; se leen como \"?\" "
                         "(l\xC3\xADnea 3)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("El fichero griego.ch est\xC3\xA1 escrito en UTF-8"), std::string::npos) << r.err;
}

TEST_F(ScriptHarness, LogsInAsTheProgramDoesAndKeepsReadOnlyUsersFromWriting) {
    db().Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) VALUES "
                 "('1', 'ANA', ?, 1, 0, 0), ('2', 'LUIS', ?, 0, 1, 1)",
                 {Value::text(passwordDigest("ANA", "clave")), Value::text(passwordDigest("LUIS", "otra"))});
    srv.cierra();
    const std::string write = script("? oConta:NuevaCuenta('4300000077', 'Nueva')");
    ToolRun r = run(company() + "--user ANA --password mala " + write);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Usuario y/o clave incorrectos: ANA"), std::string::npos) << r.err;
    r = run(company() + "--user LUIS --password otra " + write);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ".F.\n");
    EXPECT_NE(r.err.find("No tiene derechos suficientes para realizar esa acci\xC3\xB3n"), std::string::npos) << r.err;
    r = run(company() + "--user ANA --password clave " + write);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ".T.\n");
}

// A two-level report (customers by zone, each zone's total, the grand
// total, a line colour) written headless as PDF and as a spreadsheet.
TEST_F(ScriptHarness, WritesAProcesssReportToAPdfAndASpreadsheetFile) {
    periodo(2024);
    ASSERT_TRUE(db().Execute("UPDATE Config SET Nombre = 'Comercial Norte, S.L.', Nif = 'B12345674'"));
    srv.cierra();
    const std::string empresa = "Comercial Norte, S.L.";
    const std::filesystem::path pdf = root.path() / "Ventas.pdf", xlsx = root.path() / "Ventas.xlsx";
    std::string text =
        "FUNCTION Main(cPdf, cXlsx)\r\n"
        "   LOCAL aFilas := {}, n, nFila := 1, oRep\r\n"
        "   FOR n := 1 TO 70\r\n"
        "      AAdd(aFilas, {IIf(n <= 40, \"Norte\", \"Sur\"), \"Cliente \" + StrZero(n, 3), n * 10.5, n % 3})\r\n"
        "   NEXT\r\n"
        "   REPORT oRep TITLE \"Ventas por zona\" TO FILE cPdf\r\n"
        "   COLUMN TITLE \"Cliente\" DATA aFilas[nFila, 2] SIZE 20\r\n"
        "   COLUMN TITLE \"Importe\" DATA aFilas[nFila, 3] PICTURE \"@E 999,999.99\" TOTAL\r\n"
        "   GROUP ON aFilas[nFila, 1] HEADER \"Zona \" + xGroup FOOTER \"Total zona \" + xGroup\r\n"
        "   END REPORT\r\n"
        "   oRep:lPageTotals := .F.\r\n"
        "   ACTIVATE REPORT oRep WHILE nFila <= Len(aFilas) ON INIT nFila := 1 ON CHANGE nFila++ ;\r\n"
        "      ON STARTLINE oRep:ChangeLineColor(aFilas[nFila, 4])\r\n"
        "   ? oRep:nPage, oRep:ToExcel(cXlsx) == cXlsx\r\n"
        "RETURN NIL\r\n";
    ToolRun r = run(company() + script(text) + " Main '" + pdf.string() + "' '" + xlsx.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 .T.\n");

    std::vector<std::string> pages = tallyra::test::pdfPages(pdf);
    EXPECT_EQ(tallyra::test::readerComplaints(pdf), "");
    ASSERT_EQ(pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(pages[i].find(empresa + " (2024)"), std::string::npos) << pages[i];
        EXPECT_NE(pages[i].find("P\xC3\xA1gina: " + std::to_string(i + 1)), std::string::npos) << pages[i];
        EXPECT_NE(pages[i].find("Ventas por zona"), std::string::npos);
        EXPECT_NE(pages[i].find("* CIF: B12345674 *"), std::string::npos);
    }
    EXPECT_NE(pages[0].find("Zona Norte"), std::string::npos);
    EXPECT_NE(pages[0].find("Cliente 001"), std::string::npos);
    const std::string all = pages[0] + pages[1];
    EXPECT_EQ(tallyra::test::occurrences(all, "Cliente 0"), 70);
    EXPECT_NE(all.find("Total zona Norte"), std::string::npos);
    EXPECT_NE(all.find("8.610,00"), std::string::npos);
    EXPECT_NE(pages[1].find("Total zona Sur"), std::string::npos);
    EXPECT_NE(pages[1].find("17.482,50"), std::string::npos);
    EXPECT_NE(pages[1].find("Total general..."), std::string::npos);
    EXPECT_NE(pages[1].find("26.092,50"), std::string::npos);

    // The spreadsheet: the company and year, the title, the column titles,
    // the rows as typed numbers and the totals; no page lines.
    tallyra::test::XlsxSheet sheet = tallyra::test::readXlsx(xlsx);
    ASSERT_NE(sheet.at(1, "A"), nullptr);
    EXPECT_EQ(sheet.at(1, "A")->text, empresa + " (2024)");
    ASSERT_NE(sheet.at(2, "A"), nullptr);
    EXPECT_EQ(sheet.at(2, "A")->text, "Ventas por zona");
    int row = 0, north = 0, south = 0, grand = 0;
    for (const auto& [at, cell] : sheet.cells) {
        if (at.second != "A" || !cell.isString) continue;
        if (cell.text == "Cliente" && !row) row = at.first;
        if (cell.text == "Total zona Norte") north = at.first;
        if (cell.text == "Total zona Sur") south = at.first;
        if (cell.text == "Total general...") grand = at.first;
        EXPECT_EQ(cell.text.find("gina"), std::string::npos) << cell.text;
    }
    ASSERT_GT(row, 0);
    ASSERT_NE(sheet.at(row + 1, "A"), nullptr);
    EXPECT_EQ(sheet.at(row + 1, "A")->text, "Zona Norte");
    ASSERT_NE(sheet.at(row + 2, "B"), nullptr);
    EXPECT_FALSE(sheet.at(row + 2, "B")->isString);
    EXPECT_EQ(sheet.at(row + 2, "B")->text, "10.5");
    ASSERT_TRUE(north && south && grand);
    EXPECT_EQ(sheet.at(north, "B")->text, "8610");
    EXPECT_EQ(sheet.at(south, "B")->text, "17482.5");
    EXPECT_EQ(sheet.at(grand, "B")->text, "26092.5");

    // Without windows a report that is not sent to a file says so.
    r = run(company() + script("REPORT oRep TITLE 'x' PREVIEW\r\nCOLUMN DATA 1\r\nEND REPORT\r\nACTIVATE REPORT oRep\r\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Sin ventanas el informe s\xC3\xB3lo puede ir a un fichero (TO FILE)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tallyra::scripting::test
