// The analytic search, the VAT reports and the chart models without
// widgets, on real company files: the search criteria as the page holds
// them, the saved queries, the analytic report's totals and subtotals; the
// VAT summary's rows, rate and key texts and cash-basis option, the VAT
// report's title and rows; the charts' monthly series, sign and thousands
// rules, data strings and pie slices.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "reports/analitica.h"
#include "reports/graficos.h"
#include "reports/informesiva.h"
#include "reports/libros_support.h"
#include "services/informes_fixture.h"
#include "services/iva_fixture.h"

namespace tallyra {
namespace {

using test::busca;
using test::cuenta;
using test::lineasDocumento;

// The company header that every report's options carry in these tests; the reports print its name,
// tax number and year in their headings.
const ReportCompany kEmpresa{"Empresa de Prueba SL", "B12345678", 2024};

// Builds on LedgerCompanyTest, whose helpers (linea, db, srv, numeros, textos, dia) seed and read
// the company file these tests use.
class Analitica : public test::LedgerCompanyTest {
protected:
    // INSERT OR REPLACE lets a test give an account its own name and side even when the chart of
    // accounts already has that code, instead of failing on the key.
    void cuentaPlan(const char* codigo, const char* nombre, const char* tipo) {
        db().Execute("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, ?)",
                     {Value::text(codigo), Value::text(nombre), Value::text(tipo)});
    }
    // The entry number of each row the search returned, in row order; an entry shows once per
    // matching line, so two matching lines of entry 11 give {11, 11}.
    std::vector<double> asientos(const AnaliticaModelo& m) { return numeros(m.oRSMain, "ASIENTO"); }
};

TEST_F(Analitica, TheCriteriaAsThePageHoldsThem) {
    // A debit line with an accented, ANSI-converted description in journal "3", so the
    // accented-capital case below has a line to find.
    linea(20, "3", "2024-04-02", "5720000000", "D", 5, ansi(u8"Pago área común").c_str());
    using Numbers = std::vector<double>;
    // One search case: its name for SCOPED_TRACE, the criteria it sets on a fresh model, and the
    // entry numbers SetData must return.
    struct Caso {
        const char* que;
        std::function<void(AnaliticaModelo&)> pon;
        Numbers asientos;
    };
    const Caso casos[] = {
        {"one typed amount searches exactly it",
         [](AnaliticaModelo& m) {
             // Only the lower amount is set; ImpIniExit is what the page runs when the field is
             // left, and the result (only entry 11's two lines) shows it searches that exact
             // amount.
             m.oCrit.impIni = 100;
             m.ImpIniExit();
         },
         {11, 11}},
        {"two checked labels give a line once", [](AnaliticaModelo& m) { m.oCrit.etiquetas = {"A", "B"}; },
         {11, 11, 14, 14}},
        {"iva finds IVA repercutido", [](AnaliticaModelo& m) { m.oCrit.descrip = "iva"; }, {11, 11}},
        {"% matches only itself", [](AnaliticaModelo& m) { m.oCrit.descrip = "%"; }, {14, 14}},
        {"an accented capital finds its small letter", [](AnaliticaModelo& m) { m.oCrit.descrip = ansi(u8"ÁREA"); },
         {20}},
        {"Haber of journal 2 (position 3)",
         [](AnaliticaModelo& m) {
             // The side and the journal are both positions in the page's lists, not codes: Haber
             // is side 3, and journal "2" sits at position 3.
             m.oCrit.tipo = 3;
             m.oCrit.diario = 3;
         },
         {14}},
        {"the opening journal (position 11) up to an account",
         [](AnaliticaModelo& m) {
             // Combined with the opening journal's position, the upper account bound leaves only
             // entry 10's line at or below 1000000000.
             m.oCrit.diario = 11;
             m.oCrit.ctaFin = "1000000000";
         },
         {10}},
        {"colour 3 (position 4)", [](AnaliticaModelo& m) { m.oCrit.color = 4; }, {14, 14}},
    };
    // Each case builds its own model, so no criterion from an earlier case carries over;
    // SCOPED_TRACE names the failing case in the output.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        AnaliticaModelo m(srv);
        c.pon(m);
        EXPECT_TRUE(m.SetData());
        EXPECT_EQ(asientos(m), c.asientos);
    }

    // Records messages instead of showing them, so the one message SetData gives on an empty
    // result can be counted and read.
    ScopedRecordingInteraction ui;
    AnaliticaModelo m(srv);
    // "_" finds nothing, just as "%" found only itself, so neither is treated as a wildcard in the
    // description search.
    m.oCrit.descrip = "_";
    EXPECT_FALSE(m.SetData());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, ansi(u8"Ningún apunte encontrado con dicho criterio"));
    // A failed search leaves the rowset empty rather than keeping an earlier result.
    EXPECT_EQ(m.oRSMain.RecCount(), 0);
}

TEST_F(Analitica, SavedQueriesRoundTripAndOverwriteTheSelectedOne) {
    ScopedRecordingInteraction ui;
    AnaliticaModelo m(srv);
    // The title a model has before any query is saved or loaded.
    EXPECT_EQ(m.cTitulo, "Sin nombre asignado");
    m.oCrit.ctaIni = "4300000000";
    m.oCrit.ctaFin = "7000000000";
    m.oCrit.impIni = 10;
    m.oCrit.impFin = 500.5;
    m.oCrit.tipo = 2;
    m.oCrit.diario = 12;
    m.oCrit.color = 4;
    m.oCrit.etiquetas = {"A", "B"};
    m.oCrit.descrip = "Factura";
    m.oCrit.fecIni = dia(2024, 2, 1);
    // A copy of every criterion set above, taken before saving, so the loaded criteria can be
    // compared whole with operator==.
    const CriteriosPagina guardados = m.oCrit;
    // The second argument is the currently selected query; empty means none is selected. A
    // successful save also makes the name the model's title.
    ASSERT_TRUE(m.GuardaConsulta("Ventas marcadas", ""));
    EXPECT_EQ(m.cTitulo, "Ventas marcadas");
    ASSERT_TRUE(m.GuardaConsulta("Otra", ""));
    // Names come back in alphabetical order: "Otra" comes first although it was saved second.
    EXPECT_EQ(m.Consultas(), (std::vector<std::string>{"Otra", "Ventas marcadas"}));

    AnaliticaModelo n(srv);
    ASSERT_TRUE(n.CargaConsulta("Ventas marcadas"));
    // Every field round-trips through the table, including the fractional 500.5, the two labels
    // and the date.
    EXPECT_EQ(n.oCrit, guardados);
    EXPECT_EQ(n.cTitulo, "Ventas marcadas");

    // Saving under the selected name overwrites it; so does a new name another query has.
    n.oCrit.tipo = 3;
    // Saving under the selected name replaces that query, so the count stays at two.
    ASSERT_TRUE(n.GuardaConsulta("Ventas marcadas", "Ventas marcadas"));
    n.oCrit.diario = 5;
    // Here the name belongs to the other query: "Otra" is overwritten with diario 5, while "Ventas
    // marcadas" keeps tipo 3 and diario 12, as the loads below show.
    ASSERT_TRUE(n.GuardaConsulta("Otra", "Ventas marcadas"));
    EXPECT_EQ(n.Consultas().size(), 2u);
    AnaliticaModelo o(srv);
    ASSERT_TRUE(o.CargaConsulta("Ventas marcadas"));
    EXPECT_EQ(o.oCrit.tipo, 3);
    EXPECT_EQ(o.oCrit.diario, 12);
    ASSERT_TRUE(o.CargaConsulta("Otra"));
    EXPECT_EQ(o.oCrit.diario, 5);
    // The match ignores case ("ven" finds "Ventas marcadas"); with no match the answer is an empty
    // string.
    EXPECT_EQ(o.BuscaConsulta("ven"), "Ventas marcadas");
    EXPECT_EQ(o.BuscaConsulta("x"), "");

    // A colour of 0 in the table loads as the first position.
    db().Execute("UPDATE ConsultasAnaliticas SET Color = 0 WHERE Nombre = 'Otra'");
    ASSERT_TRUE(o.CargaConsulta("Otra"));
    EXPECT_EQ(o.oCrit.color, 1);

    EXPECT_TRUE(ui.messages.empty());
    // A name of only spaces counts as empty, so it is refused with exactly one message and nothing
    // is saved.
    EXPECT_FALSE(o.GuardaConsulta("  ", ""));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, ansi(u8"Nombre inválido"));
    // Deleting removes only the named query.
    ASSERT_TRUE(o.BorraConsulta("Otra"));
    EXPECT_EQ(o.Consultas(), (std::vector<std::string>{"Ventas marcadas"}));
}

TEST_F(Analitica, TotalsAndTheReportWithItsSubtotals) {
    // Entry 30 is journal "3": two debits of 10 in April, then a debit of 10 and a credit of 30 in
    // May, so it balances at 30.
    linea(30, "3", "2024-04-01", "6000000000", "D", 10, "Uno");
    linea(30, "3", "2024-04-01", "6290000000", "D", 10, "Dos");
    linea(30, "3", "2024-05-01", "6000000000", "D", 10, "Tres");
    linea(30, "3", "2024-05-01", "5720000000", "H", 30, "Cuatro");
    // Gives every line of entry 30 colour 2, which the shading count looks for as kEntryColors[2].
    db().Execute("UPDATE Apuntes SET Color = 2 WHERE Asiento = 30");
    AnaliticaModelo m(srv);
    m.oCrit.diario = 4;  // journal "3"
    ASSERT_TRUE(m.SetData());
    // Debit is 10 + 10 + 10 = 30 and credit is 30.
    ExtractoModelo::Totales t = m.CalculaTotales();
    EXPECT_DOUBLE_EQ(t.Debe(), 30);
    EXPECT_DOUBLE_EQ(t.Haber(), 30);
    EXPECT_EQ(t.Color(), 0);

    OpcionesAnalitica o;
    o.empresa = kEmpresa;
    o.titulo = "Diario tres";
    o.subtotales = true;
    o.primeraPagina = 7;  // the analytic report always starts at page 1
    std::unique_ptr<TReport> r = informeAnalitica(m.oRSMain, o);
    ASSERT_TRUE(r);
    const ReportDocument& doc = r->layout();
    EXPECT_EQ(doc.pages.at(0).number, 1);
    std::vector<std::string> l = lineasDocumento(doc);
    EXPECT_NE(busca(l, "*** INFORME DE CONSULTA ANALITICA ***"), "");
    EXPECT_NE(busca(l, "(Diario tres)"), "");
    // Monthly subtotals add the amounts whatever their side: April is 10 + 10 = 20 and May is 10 +
    // 30 = 40, which makes the 60 checked below.
    EXPECT_EQ(busca(l, "Total Abril ..."), "Total Abril ... | 20,00");
    EXPECT_EQ(busca(l, "Total Mayo ..."), "Total Mayo ... | 40,00");
    // Debit and credit add up alike.
    EXPECT_NE(busca(l, "60,00"), "");
    // Each row reads date (dd-mm-yyyy), account, description, journal, side and amount, with a
    // decimal comma.
    EXPECT_EQ(busca(l, "01-04-2024 | 6000000000"), "01-04-2024 | 6000000000 | Uno | 3 | D | 10,00");
    // Every line shaded with its entry's colour.
    int sombreadas = 0;
    for (const ReportItem& it : doc.pages.at(0).items)
        if (it.kind == ReportItem::Kind::Fill && it.color == kEntryColors[2]) ++sombreadas;
    EXPECT_GE(sombreadas, 4);

    // With subtotals by account, 6000000000 totals its two debits (10 + 10 = 20) and 5720000000
    // its single credit of 30.
    o.porCuenta = true;
    r = informeAnalitica(m.oRSMain, o);
    l = lineasDocumento(r->layout());
    EXPECT_EQ(busca(l, "Total 6000000000 ..."), "Total 6000000000 ... | 20,00");
    EXPECT_EQ(busca(l, "Total 5720000000 ..."), "Total 5720000000 ... | 30,00");
    // The page's rows keep their date order.
    EXPECT_EQ(textos(m.oRSMain, "CUENTA")[0], "6000000000");
    EXPECT_EQ(textos(m.oRSMain, "CONCEPTO")[1], "Dos");

    ScopedRecordingInteraction ui;
    // With the rowset emptied, the report is not built: a null pointer and exactly one message.
    m.oRSMain.Zap();
    EXPECT_FALSE(informeAnalitica(m.oRSMain, o));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Nada a imprimir. Proceso abortado");
}

// Charts ---------------------------------------------------------------------------------------

TEST_F(Analitica, MonthlySeriesShowTheNaturalSideAndSwitchToThousands) {
    // The account is given the H side, and its chart shows credit amounts as positive values.
    cuentaPlan("7050000000", "Ventas servicios", "H");
    // 500 in March 2024 and 80 in December 2023, each balanced against 4300000000, so each year
    // gets one non-zero month.
    linea(40, "1", "2024-03-05", "7050000000", "H", 500, "Venta");
    linea(40, "1", "2024-03-05", "4300000000", "D", 500, "Venta");
    linea(41, "1", "2023-12-05", "7050000000", "H", 80, "Venta");
    linea(41, "1", "2023-12-05", "4300000000", "D", 80, "Venta");
    // With the last argument true the previous year's series is filled as well, as anterior[11]
    // shows.
    std::optional<GraficoMensual> g = graficoCuenta(srv, "7050000000", "Ventas servicios", 2024, true);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->titulo, "7050000000: Ventas servicios");
    // Months are indexed from 0: March is [2] and December is [11].
    EXPECT_DOUBLE_EQ(g->actual[2], 500);
    EXPECT_DOUBLE_EQ(g->anterior[11], 80);
    EXPECT_EQ(g->unidad(), "Euros");
    EXPECT_EQ(g->leyenda(), ansi(u8"Año 2024*Año 2023"));
    // The data string holds all twelve monthly values, each with two decimals and a decimal point,
    // joined by '*'.
    EXPECT_EQ(g->datos(false), "0.00*0.00*500.00*0.00*0.00*0.00*0.00*0.00*0.00*0.00*0.00*0.00");

    // A grouping account's "(H)" negates; "(D)" does not. The regularization is left out.
    g = graficoAgrupacion(srv, "70: Ventas (H)", 2024, false);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->actual[0], 100);
    EXPECT_DOUBLE_EQ(g->actual[2], 550);
    EXPECT_DOUBLE_EQ(g->actual[11], 0);
    g = graficoAgrupacion(srv, "60: Compras (D)", 2024, false);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->actual[2], 200);

    // 1,000,000 or more shown: thousands, for both years.
    linea(42, "1", "2024-06-30", "7050000000", "H", 1250000, "Venta grande");
    linea(42, "1", "2024-06-30", "4300000000", "D", 1250000, "Venta grande");
    g = graficoCuenta(srv, "7050000000", "Ventas servicios", 2024, true);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->unidad(), "Miles de Euros");
    EXPECT_DOUBLE_EQ(g->actual[5], 1250);
    EXPECT_DOUBLE_EQ(g->anterior[11], 0.08);

    ScopedRecordingInteraction ui;
    // An account with no movements gives no chart and exactly one message.
    EXPECT_FALSE(graficoCuenta(srv, "7777777777", "Nada", 2024, true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, ansi(u8"No se encontró ningún dato de dicha cuenta"));
    EXPECT_FALSE(graficoCuenta(srv, "", "", 2024, true));  // no code: nothing happens
    // The count is still one, so the empty code added no second message.
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(Analitica, PieSlicesOnlyForPositiveGroups) {
    // Values are rounded to two decimals (1234567.891 gives 1234567.89), and negatives keep their
    // minus sign.
    EXPECT_EQ(ARRAY2GRAPHDATA({1000, 200, -0.5, 1234567.891}), "1000.00*200.00*-0.50*1234567.89");
    cuentaPlan("7590000000", "Ingresos diversos", "H");
    cuentaPlan("6100000000", "Variacion existencias", "D");
    linea(50, "1", "2024-05-01", "7000000000", "H", 850, "Ventas");
    linea(50, "1", "2024-05-01", "7590000000", "H", 200, "Otros");
    // A credit of 30 on a D-side account in group 61, which makes that group negative in the
    // expense pie.
    linea(50, "1", "2024-05-01", "6100000000", "H", 30, "Variacion");
    linea(50, "1", "2024-05-01", "5720000000", "D", 1080, "Cobro");
    std::optional<GraficoTarta> t = graficoGrupos(srv, 2024, false);
    ASSERT_TRUE(t);
    // Only groups with a positive total get a slice; here these are groups 70 and 75, with
    // 7590000000's 200 counted in group 75.
    EXPECT_EQ(t->datos(), "1000.00*200.00");
    EXPECT_EQ(t->leyenda(), ansi(u8"70 Ventas de mercaderias*75 Otros ingresos de gestión"));
    EXPECT_EQ(t->titulo, ansi(u8"Peso de las distintas áreas de ingresos del periodo: 2024"));
    // Group 61 is negative and 63 has no movement: only 60 and 62.
    t = graficoGrupos(srv, 2024, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nombres, (std::vector<std::string>{"60 Compras", "62 Servicios exteriores"}));
    EXPECT_EQ(t->datos(), "200.00*10.00");

    ScopedRecordingInteraction ui;
    // A year with no movements gives no pie and exactly one message.
    EXPECT_FALSE(graficoGrupos(srv, 2019, true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No hay datos sobre dicho periodo");
}

// VAT reports ----------------------------------------------------------------------------------

class InformesIva : public test::EmpresaIvaTest {};

TEST_F(InformesIva, TheRateAndKeyTextsOfTheSummary) {
    // Rates are printed two wide with no decimals (5.2 gives " 5"), and the last flag prints as Si
    // or No.
    EXPECT_EQ(codIvaRec(3, 1, 1, 21, 5.2, true), "Cod: 3, Iva %: 21, Rec %:  5, 347: Si");
    // With 2 as the second argument, both rates print as "variable" whatever rates are passed.
    EXPECT_EQ(codIvaRec(4, 2, 5, 21, 0, false), "Cod: 4, Iva %: variable, Rec %: variable, 347: No");
    // 0.5 prints as 1, so the surcharge rate is rounded, not cut off.
    EXPECT_EQ(codIvaRec(4, 1, 5, 4, 0.5, false), "Cod: 4, Iva %:  4, Rec %:  1, 347: No");
    const std::vector<std::string> claves{"0: Sin clave", "1: General"};
    EXPECT_EQ(claveHac(claves, 1), "1: General");
    // A key the list does not have still prints, with "No definida" as its text.
    EXPECT_EQ(claveHac(claves, 7), "7: No definida");
    // With the first flag set, the country is looked up in lines of the form "country;rate;..."
    // separated by CRLF, ignoring case ("fr" finds FR at 20). An empty country, a false flag or a
    // country not in the list gives the default 21.
    EXPECT_DOUBLE_EQ(tipoIvaInforme(true, 5, "fr", "DE;19;0\r\nFR;20;0", 21), 20);
    EXPECT_DOUBLE_EQ(tipoIvaInforme(true, 5, "", "FR;20;0", 21), 21);
    EXPECT_DOUBLE_EQ(tipoIvaInforme(false, 5, "FR", "FR;20;0", 21), 21);
    EXPECT_DOUBLE_EQ(tipoIvaInforme(true, 5, "IT", "FR;20;0", 21), 21);
}

TEST_F(InformesIva, SummaryRowsGroupsAndTheCashBasisOption) {
    // Output type 1 under agency key 5; input type 6 under a key the list
    // does not have: set before any invoice uses them, as a used type's key
    // stays.
    db().Execute("UPDATE TiposIva SET ClaveHacienda = 5 WHERE Codigo = 1");
    // Dropping the output keys from 7 upwards lets type 6's key 7 print as "7: No definida".
    db().Execute("DELETE FROM IvaClavesHacienda WHERE Tipo = 'S' AND Clave >= 7");
    db().Execute("UPDATE TiposIva SET ClaveHacienda = 7 WHERE Codigo = 6");
    empresaDePrueba();
    OpcionesResumenIva o;
    o.empresa = kEmpresa;
    o.desde = test::dia("2024-01-01");
    o.hasta = test::dia("2024-03-31");
    std::vector<std::string> l = lineasDocumento(informeResumenIva(srv, o)->layout());
    EXPECT_NE(busca(l, "*** RESUMEN DE IVA ORDENADO POR CLAVE INTERNA ***"), "");
    EXPECT_NE(busca(l, "( Fechas: 01-01-2024 -- 31-03-2024 ) / Utilizando criterio de caja en facturas que lo "
                       "incorporen."),
              "");
    // Type 1 prints with variable rates in this summary.
    EXPECT_NE(busca(l, "Cod: 1, Iva %: variable, Rec %: variable"), "");
    EXPECT_NE(busca(l, "7: No definida"), "");
    // Types without amounts are absent: no line for a type code never invoiced.
    int tipos = 0;
    for (const std::string& s : l)
        if (s.find("Cod: ") != std::string::npos) ++tipos;
    EXPECT_EQ(tipos, 10);  // 1, 2, 11, 42 issued; 6, 7, 17, 19, 34, 52 received
    EXPECT_NE(busca(l, "Total Repercutido deducible"), "");
    EXPECT_NE(busca(l, "Total Clave Interna ("), "");
    EXPECT_NE(busca(l, "Nota: Los tipos de IVA Autorepercutidos figuran con cuota cero."), "");
    // This ordering has no grand-total line.
    EXPECT_EQ(busca(l, "Total general"), "");

    // March only: with the option R-4 (February, cash basis) comes in by its
    // payment of 15 March (half of each line); without it, not at all.
    o.desde = test::dia("2024-03-01");
    l = lineasDocumento(informeResumenIva(srv, o)->layout());
    std::string cod6 = busca(l, "Cod: 6,");
    // 105 is 21% of the 500 base; both are half of R-4's line, which came in through its payment.
    EXPECT_NE(cod6.find("500,00 | 105,00"), std::string::npos) << cod6;
    // Without cash basis, R-4 has no row in March and the heading drops its cash-basis phrase.
    o.criterioCaja = false;
    l = lineasDocumento(informeResumenIva(srv, o)->layout());
    EXPECT_EQ(busca(l, "Cod: 6,"), "");
    EXPECT_EQ(busca(l, "Utilizando criterio de caja"), "");

    // By agency key: one footer per key.
    o.orden = 2;
    o.desde = test::dia("2024-01-01");
    l = lineasDocumento(informeResumenIva(srv, o)->layout());
    EXPECT_NE(busca(l, "*** RESUMEN DE IVA ORDENADO POR CLAVE HACIENDA ***"), "");
    EXPECT_NE(busca(l, "Total Clave Hacienda ("), "");
    EXPECT_EQ(busca(l, "Total Clave Interna ("), "");
}

TEST_F(InformesIva, ReportRowsPerVatLineTitlesAndPayments) {
    empresaDePrueba();
    OpcionesInformeIva o;
    o.empresa = kEmpresa;
    // Side 2 is issued invoices (the title says REPERCUTIDO); side 1 is received invoices.
    o.lado = 2;
    o.desde = test::dia("2024-01-01");
    o.hasta = test::dia("2024-01-31");
    std::vector<std::string> l = lineasDocumento(informeInformeIva(srv, o)->layout());
    EXPECT_NE(busca(l, "*** INFORME DE IVA REPERCUTIDO ORDENADO POR FECHA ***"), "");
    EXPECT_NE(busca(l, "Fechas: 01-01-2024 -- 31-01-2024  #  Clientees: Primero -- " + ansi(u8"Último")), "");
    // With no key range set, the heading shows no key filter at all.
    EXPECT_EQ(busca(l, "# Clave"), "");
    // E-1 has two VAT lines: two rows.
    EXPECT_EQ(cuenta(l, "1: Cliente Uno SL (B11111111)"), 2);
    // Base 4,308.48 plus VAT 456.59 plus surcharge 0 gives the 4,765.07 total.
    EXPECT_EQ(busca(l, "Total general..."), "Total general... | 4.308,48 | 456,59 | 0,00 | 4.765,07");

    o.claveIni = 1;
    o.claveFin = 3;
    o.claveHacFin = 4;
    l = lineasDocumento(informeInformeIva(srv, o)->layout());
    // Only the upper agency key was set, so its range starts at 0.
    EXPECT_NE(busca(l, "# Clave Interna: 1 -- 3 # Clave Hacienda: 0 -- 4"), "");

    // March received, cash basis: R-4 of February comes in by its payment, under its rows.
    OpcionesInformeIva s;
    s.empresa = kEmpresa;
    s.lado = 1;
    s.desde = test::dia("2024-03-01");
    s.hasta = test::dia("2024-03-31");
    // Order 3 is by internal key, as the title check below confirms.
    s.orden = 3;
    s.subtotales = true;
    l = lineasDocumento(informeInformeIva(srv, s)->layout());
    EXPECT_NE(busca(l, "ORDENADO POR CLAVE INTERNA"), "");
    EXPECT_EQ(cuenta(l, "Pagos:"), 2);  // one per VAT line of R-4
    std::string pago = busca(l, "Pagos: | 15-03-2024");
    // The payment row carries the base, the VAT and their sum: 500 + 105 = 605.
    EXPECT_NE(pago.find("500,00 | 105,00 | 605,00"), std::string::npos) << pago;
    EXPECT_NE(busca(l, "Nota: Las facturas con criterio de caja"), "");
    EXPECT_GE(cuenta(l, "Total..."), 1);
}

}  // namespace
}  // namespace tallyra
