// The books without widgets, on real company files: the statement page's
// rows, totals, walk and reconciliation; the statements report with its
// previous balances and page per account; the journal book's numbering, its
// "Todos" order and duplex page numbers; the VAT book's rate texts, payments
// and empty slots; the trial balances' groups, filters and titles; and the
// property that the trial balance adds up to the journal.
#include <gtest/gtest.h>

#include <random>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "reports/balancessumas.h"
#include "reports/extracto.h"
#include "reports/librodiario.h"
#include "reports/libroiva.h"
#include "reports/libros_support.h"
#include "services/informes_fixture.h"
#include "services/iva_fixture.h"

namespace tallyra {
namespace {

using test::cuenta;
using test::busca;
using test::lineasDocumento;
using test::lineasPagina;

// Company header shared by every report test. The CIF shows up in the statement's page footer as
// "* CIF: B12345678 *", and the name with the year heads the spreadsheet as "Empresa de Prueba SL
// (2024)".
const ReportCompany kEmpresa{"Empresa de Prueba SL", "B12345678", 2024};

// Progress that counts and cancels after a number of rows.
struct Contador : Progress {
    // Only records the last maximum and value the model reports. The test later checks that maximo
    // equals the statement's row count, previous-balance row included.
    int maximo = 0, valor = 0;
    void setMaximum(int m) override { maximo = m; }
    void setValue(int v) override { valor = v; }
};

// Tests on the seeded ledger company. linea(entry, journal, date, account, "D"/"H", amount,
// concept) adds one line, and the entry number shows up as the last column of printed rows.
class Extractos : public test::LedgerCompanyTest {};

// Running balance from July: 1020 before, +500 = 1520, -200 = 1320, +40 = 1360. The totals (540
// debit, 200 credit) count only the three July-on lines and leave out the 1020 row.
TEST_F(Extractos, FromJulyThePreviousBalanceRowHoldsTheFirstHalfAndCountsInNoTotal) {
    // 5720 after June: a debit of 500, a credit of 200 (reconciled), a debit of 40.
    linea(17, "1", "2024-08-01", "5720000000", "D", 500, "Ingreso");
    // The ID of the credit line is kept so it can be marked reconciled straight in Apuntes. That
    // makes it the one already-reconciled line in the period.
    std::int64_t reconciliado = linea(18, "1", "2024-09-01", "5720000000", "H", 200, "Pago");
    linea(19, "1", "2024-10-01", "5720000000", "D", 40, "Ingreso 2");
    db().Execute("UPDATE Apuntes SET Punteo = 1 WHERE ID = ?", {Value::integer(reconciliado)});
    ExtractoModelo m(srv);
    // Without settings, the model spans the company's whole year, 2024.
    EXPECT_EQ(m.dDesde, dia(2024, 1, 1));
    EXPECT_EQ(m.dHasta, dia(2024, 12, 31));
    m.cCuenta = "5720000000";
    // Moving the start to July folds every earlier line into a single row dated June 30.
    m.dDesde = dia(2024, 7, 1);
    ASSERT_TRUE(m.Carga());
    // Four rows: the previous-balance row plus the three lines from August to October.
    ASSERT_EQ(m.oRSMain.RecCount(), 4);
    m.oRSMain.GoTop();
    EXPECT_EQ(m.oRSMain.FieldGet("CONCEPTO").asText(), "Saldo anterior ...");
    EXPECT_EQ(m.oRSMain.FieldGet("FECHA").asDay(), dia(2024, 6, 30));
    EXPECT_DOUBLE_EQ(m.oRSMain.FieldGet("IMPORTE").asNumber(), 1020);  // 1000 + 30 - 10
    EXPECT_EQ(numeros(m.oRSMain, "SALDO"), (std::vector<double>{1020, 1520, 1320, 1360}));
    ExtractoModelo::Totales t = m.CalculaTotales();
    EXPECT_DOUBLE_EQ(t.Debe(), 540);
    EXPECT_DOUBLE_EQ(t.Haber(), 200);
    EXPECT_EQ(t.Color(), 16711680);  // above 0: blue

    // The previous-balance row is neither reconciled nor coloured.
    ScopedRecordingInteraction ui;
    // The cursor sits on the previous-balance row, which has no Apuntes line behind it.
    m.oRSMain.GoTop();
    EXPECT_FALSE(m.EstadoConciliado());
    EXPECT_FALSE(m.CambiaColor(2));
    EXPECT_FALSE(m.oRSMain.FieldGet("PUNTEO").asLogical());

    // The whole statement: the two unreconciled lines, each with its due date as payment date.
    ui.answers = {true};
    Contador progreso;
    // Returns 2. The previous-balance row and the already-reconciled 200 credit are passed over,
    // so only the 500 and 40 debits are marked, while the progress maximum still counts all four
    // rows.
    EXPECT_EQ(m.ConciliarExtracto(&progreso), 2);
    EXPECT_EQ(ui.messages.at(0).text, ansi(u8"¿Esta seguro de querer conciliar completamente todo el extracto?"));
    EXPECT_EQ(progreso.maximo, 4);
    // Three reconciled lines from July: the two just marked plus the one set by SQL.
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '5720000000' AND Punteo = 1 "
                              "AND Fecha >= '2024-07-01'")
                  .asInteger(),
              3);
    // Reconciling the statement never touches the lines summed into the previous-balance row.
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '5720000000' AND Punteo = 1 "
                              "AND Fecha < '2024-07-01'")
                  .asInteger(),
              0);
}

TEST_F(Extractos, DifferenceColoursAndTheReconciliationCanBeCancelled) {
    struct Caso {
        const char* cuenta;
        long color;
    } casos[] = {{"4000000000", 255}, {"1290000000", 255}, {"6000000000", 16711680}, {"9999999999", 0}};
    // Adding a credit of 120 leaves 4300 balanced, so both its colour and its difference come out
    // 0.
    linea(40, "1", "2024-05-01", "4300000000", "H", 120, "Cobro");  // 4300: 150 against 150
    ExtractoModelo m(srv);
    for (const Caso& c : casos) {
        m.cCuenta = c.cuenta;
        // The result of Carga is ignored here, since only the totals' colour is checked.
        m.Carga();
        EXPECT_EQ(m.CalculaTotales().Color(), c.color) << c.cuenta;
    }
    m.cCuenta = "4300000000";
    m.Carga();
    EXPECT_EQ(m.CalculaTotales().Color(), 0);
    EXPECT_DOUBLE_EQ(m.CalculaTotales().Diferencia(), 0);

    ScopedRecordingInteraction ui;
    ui.answers = {true};
    int preguntas = 0;
    // The callback returns false on its first two calls and true from the third. The single
    // confirmation answer is used up, and the test expects exactly one line reconciled.
    EXPECT_EQ(m.ConciliarExtracto(nullptr, [&] { return ++preguntas > 2; }), 1);  // row 1 skipped, row 2 done
    // Refused without a question for a read-only user.
    m.SoloLectura = [](bool) { return true; };
    EXPECT_EQ(m.ConciliarExtracto(), -1);
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Mueve steps to the next or previous account with lines in the range, and beeps and returns false
// when there is none.
TEST_F(Extractos, TheArrowsWalkTheAccountsWithLinesInTheRange) {
    ScopedRecordingInteraction ui;
    ExtractoModelo m(srv);
    // An empty account code cannot be moved from, so it is one beep and false.
    EXPECT_FALSE(m.Mueve(1));  // no code: a beep
    EXPECT_EQ(ui.beeps, 1);
    m.cCuenta = "4300000000";
    ASSERT_TRUE(m.Mueve(1));
    EXPECT_EQ(m.cCuenta, "5720000000");
    ASSERT_TRUE(m.Mueve(-1));
    EXPECT_EQ(m.cCuenta, "4300000000");
    // 7000000000 has no later account with lines, so the code stays put and a second beep follows.
    m.cCuenta = "7000000000";
    EXPECT_FALSE(m.Mueve(1));
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_EQ(m.cCuenta, "7000000000");
}

// 4000 before April: a credit of 200 from the fixture and the debit of 100 on 20 March give -100.
// The April credit of 50 then brings it to -150.
TEST_F(Extractos, ReportWithACreditPreviousBalanceAndAPagePerAccount) {
    // 4000: a credit of 200 in March and a debit of 100: -100 before April.
    linea(41, "1", "2024-03-20", "4000000000", "D", 100, "Pago parcial");
    linea(42, "1", "2024-04-10", "4000000000", "H", 50, "Compra");
    OpcionesExtracto o;
    o.empresa = kEmpresa;
    o.cuentaIni = "4000000000";
    o.desde = dia(2024, 4, 1);
    o.hasta = dia(2024, 12, 31);
    // The first page takes this number, and the "Página: 5" footer shows it.
    o.primeraPagina = 5;
    std::unique_ptr<TReport> r = informeExtracto(srv, o);
    ASSERT_NE(r, nullptr);
    const ReportDocument& doc = r->layout();
    // From 4000 on, after March: 4000 and 7000 (4300 and 5720 have no lines then and are left out).
    std::vector<std::string> l0 = lineasPagina(doc, 0);
    EXPECT_EQ(doc.pages.front().number, 5);
    // With a page per account, each page gets an account title rather than the book title.
    EXPECT_EQ(busca(l0, "LIBRO"), "");
    EXPECT_NE(busca(l0, "*** 4000000000 "), "");
    EXPECT_NE(busca(l0, "(01-04-2024 -- 31-12-2024)"), "");
    // The previous balance goes in the credit column as 100,00, its sign kept in the balance
    // column as -100,00. The general total is previous plus period: 100 + 50 = 150.
    EXPECT_EQ(busca(l0, "SALDOS ANTERIORES ..."), "SALDOS ANTERIORES ... | 0,00 | 100,00 | -100,00");
    EXPECT_EQ(busca(l0, "Total periodo ..."), "Total periodo ... | 0,00 | 50,00");
    EXPECT_EQ(busca(l0, "TOTAL GENERAL ..."), "TOTAL GENERAL ... | 0,00 | 150,00");
    // Date, journal, concept, debit, credit, running balance and entry number (42, the first
    // argument of linea).
    EXPECT_EQ(busca(l0, "Compra"), "10-04-2024 | 1 | Compra | 0,00 | 50,00 | -150,00 | 42");
    EXPECT_EQ(busca(l0, "* CIF: B12345678 *"), "* CIF: B12345678 *");
    EXPECT_NE(busca(l0, ansi(u8"Página: 5")), "");
    // Every account on its own page, titled with it.
    ASSERT_EQ(doc.pages.size(), 2u);
    std::vector<std::string> l1 = lineasPagina(doc, 1);
    EXPECT_NE(busca(l1, "*** 7000000000 "), "");
    EXPECT_EQ(busca(l1, "SALDOS ANTERIORES ..."), "SALDOS ANTERIORES ... | 0,00 | 150,00 | -150,00");
    // One period total per account, and no page or general total while pages break per account.
    EXPECT_EQ(cuenta(lineasDocumento(doc), "Total periodo ..."), 2);
    EXPECT_EQ(cuenta(lineasDocumento(doc), ansi(u8"Total página")), 0);
    EXPECT_EQ(cuenta(lineasDocumento(doc), "Total general..."), 0);

    // Without the page break: the accounts' names in the body, one title.
    o.salto = false;
    r = informeExtracto(srv, o);
    const ReportDocument& seguido = r->layout();
    ASSERT_EQ(seguido.pages.size(), 1u);
    std::vector<std::string> todo = lineasDocumento(seguido);
    EXPECT_NE(busca(todo, "*** EXTRACTOS DE CUENTAS CONTABLES ***"), "");
    EXPECT_EQ(cuenta(todo, "4000000000: "), 1);
    EXPECT_EQ(cuenta(todo, "7000000000: "), 1);

    // The spreadsheet: the previous balances and totals as text rows under their columns.
    o.excel = true;
    r = informeExtracto(srv, o);
    const ReportDocument& hoja = r->ToExcel();
    std::vector<std::vector<std::string>> filas;
    for (const SheetRow& row : hoja.sheet) filas.push_back(test::celdas(row));
    auto tiene = [&](std::vector<std::string> c) { return std::find(filas.begin(), filas.end(), c) != filas.end(); };
    EXPECT_TRUE(tiene({"2=Saldos anteriores ...", "3=0,00", "4=100,00"}));
    EXPECT_TRUE(tiene({"2=Total general ...", "3=0,00", "4=150,00"}));
    EXPECT_EQ(hoja.sheet.front().cells.at(0).value.asText(), "Empresa de Prueba SL (2024)");

    // Nothing in the range.
    ScopedRecordingInteraction ui;
    // A range holding only an account with no lines gives no report and tells the user why.
    o.cuentaIni = o.cuentaFin = "1000000000";
    EXPECT_EQ(informeExtracto(srv, o), nullptr);
    EXPECT_EQ(ui.last(), "Ninguna cuenta a imprimir en el rango indicado.");
}

// The journal book ----------------------------------------------------------------------------------

TEST_F(Extractos, JournalBookNumbersTheEntriesOfEachDayAndTotalsTheColumns) {
    // The "General" journal for March, with subtotals per date and per document and the
    // entry-number column.
    OpcionesDiario o;
    o.empresa = kEmpresa;
    o.nombreDiario = "General";
    o.desde = dia(2024, 3, 1);
    o.hasta = dia(2024, 3, 31);
    o.subFecha = true;
    o.subAsiento = true;
    o.conAsiento = true;
    // ListadoDiario builds the rows of journal "1" for the range, and informeDiario lays them out.
    std::unique_ptr<TReport> r = informeDiario(srv.ListadoDiario(o.desde, o.hasta, "1"), o);
    std::vector<std::string> l = lineasDocumento(r->layout());
    EXPECT_NE(busca(l, "*** LIBRO DIARIO GENERAL ***"), "");
    EXPECT_NE(busca(l, "(01-03-2024 -- 31-03-2024)"), "");
    EXPECT_NE(busca(l, ansi(u8"Descripción / Nombre de la Cuenta")), "");
    // 03-01 entry 12 is document 1; on 03-15 entries 13 and 16 are 1 and 2.
    EXPECT_NE(busca(l, "01-03-2024 | 1 | 5720000000 | Cobro parcial | 30,00 | 0,00 | 12"), "");
    EXPECT_NE(busca(l, "15-03-2024 | 1 | 6000000000 | Compra 500 unidades | 200,00 | 0,00 | 13"), "");
    EXPECT_NE(busca(l, "15-03-2024 | 2 | 6290000000 | Comision | 10,00 | 0,00 | 16"), "");
    EXPECT_EQ(busca(l, "Total Doc: 2"), "Total Doc: 2 | 10,00 | 10,00");
    // The 15 March total adds its documents: 200 + 10 = 210. Page and general totals are 30 + 210
    // = 240, the whole month on one page.
    EXPECT_EQ(busca(l, "Total Fecha: 15-03-2024"), "Total Fecha: 15-03-2024 | 210,00 | 210,00");
    EXPECT_EQ(busca(l, ansi(u8"Total página")), ansi(u8"Total página... | 240,00 | 240,00"));
    EXPECT_EQ(busca(l, "Total general..."), "Total general... | 240,00 | 240,00");
}

TEST_F(Extractos, JournalBookTodosPrintsEachJournalWithLinesInOrderAndDuplexStartsOnAFront) {
    // Adds a balanced year-end entry (5 against 5) in journal R in February, so a second journal
    // has lines in the range.
    linea(30, "R", "2024-02-01", "7000000000", "D", 5, "Regularizacion parcial");
    linea(30, "R", "2024-02-01", "1290000000", "H", 5, "Regularizacion parcial");
    OpcionesDiario o;
    o.empresa = kEmpresa;
    o.todos = true;
    o.desde = dia(2024, 1, 2);
    o.hasta = dia(2024, 3, 15);
    o.primeraPagina = 7;
    for (bool duplex : {true, false}) {
        std::vector<std::pair<std::string, int>> hechos;
        int siguiente = imprimeLibroDiario(
            srv, o,
            [&](TReport& r) {
                const ReportDocument& d = r.layout();
                hechos.push_back({lineasPagina(d, 0).at(1), d.pages.front().number});
                return true;
            },
            duplex);
        ASSERT_EQ(hechos.size(), 2u);
        EXPECT_NE(hechos[0].first.find("*** LIBRO DIARIO "), std::string::npos);
        EXPECT_EQ(hechos[0].second, 7);
        // Each report here is one page. Without duplex the numbers run 7, 8, next 9; with duplex
        // they run 7, 9, next 11, so every journal begins on an odd page.
        EXPECT_EQ(hechos[1].second, duplex ? 9 : 8) << duplex;
        EXPECT_EQ(siguiente, duplex ? 11 : 9);
    }
    // A single journal without lines still prints its titles and zero totals.
    o.todos = false;
    // Journal 5 has no lines in the range, yet still yields one report with zero totals.
    o.diario = "5";
    int informes = 0;
    imprimeLibroDiario(
        srv, o,
        [&](TReport& r) {
            ++informes;
            EXPECT_EQ(busca(lineasDocumento(r.layout()), "Total general..."), "Total general... | 0,00 | 0,00");
            return true;
        },
        false);
    EXPECT_EQ(informes, 1);
}

// The VAT books -------------------------------------------------------------------------------------

TEST(TipoIva, RatesOfTheSlotAndOfTheCustomersCountry) {
    // Builds a TiposIva row. Index 0 is the code, 2 the VAT rate, 3 the surcharge, 8 the agency
    // key and 9 the per-country list as "country;VAT;surcharge" lines.
    auto tipo = [](int codigo, double iva, double rec, int clave, const char* online) {
        return Row{Value::integer(codigo), Value::text("Tipo"), Value::number(iva), Value::number(rec),
                   Value::text(""),        Value::text(""),     Value::logical(false), Value::text(""),
                   Value::integer(clave),  Value::text(online)};
    };
    // Type 1 has no country list. Type 5 lists DE and, in lower case, fr.
    Rows tipos{tipo(1, 21, 5.2, 1, ""), tipo(5, 21, 5.2, 5, "DE;19;0\r\nfr;20;0\r\n")};
    struct Caso {
        int codigo;
        const char* pais;
        bool repercutido;
        const char* texto;
    } casos[] = {
        {0, "ES", true, ""},                  {9, "ES", true, ""},
        {1, "FR", true, "21.00 + 5.20"},      {5, "FR", true, "20.00 + 0.00"},
        {5, "fr", true, "20.00 + 0.00"},      {5, "IT", true, "21.00 + 5.20"},
        {5, "", true, "21.00 + 5.20"},        {5, "ES", true, "21.00 + 5.20"},
        {5, "FR", false, "21.00 + 5.20"},     {5, "DE", true, "19.00 + 0.00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(tipoIvaTexto(tipos, c.codigo, c.pais, c.repercutido), c.texto) << c.codigo << c.pais;
}

// Tests on the VAT company, which empresaDePrueba fills with invoices.
class LibroIva : public test::EmpresaIvaTest {};

TEST_F(LibroIva, CashBasisPaymentsPrintUnderTheInvoiceOutsideTheTotals) {
    // Type 1 priced by the customer's country, before any invoice uses it.
    db().Execute("UPDATE TiposIva SET ClaveHacienda = 5, OnLine = 'FR;20;0' WHERE Codigo = 1");
    empresaDePrueba();
    factura(40, "R", "2024-04-01", 1, "E-40", {{1, 100, 21}}, true);
    // Two payments of 60.50 each on invoice 40. The last argument, 41 or 42, is printed as the
    // payment's number.
    ASSERT_EQ(srv.NuevoCriterioCaja(40, test::dia("2024-04-10"), 60.50, 41), TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(40, test::dia("2024-04-20"), 60.50, 42), TContaServicios::ResultadoCaja::Grabado);
    OpcionesLibroIva o;
    o.empresa = kEmpresa;
    // Side 2 is the issued-VAT book, as its title shows; side 1, used below, is the received one.
    o.lado = 2;
    o.desde = test::dia("2024-03-01");
    o.hasta = test::dia("2024-04-30");
    std::unique_ptr<TReport> r = informeLibroIva(srv, o);
    const ReportDocument& doc = r->layout();
    std::vector<std::string> l = lineasDocumento(doc);
    EXPECT_NE(busca(l, "*** LIBRO DE IVA REPERCUTIDO ORDENADO POR FECHA ***"), "");
    EXPECT_NE(busca(l, "( Fechas: 01-03-2024 -- 30-04-2024  #  Clientees: Primero -- " + ansi(u8"Último )")), "");
    // E-3 to the French customer: type 1 now has agency key 5 and FR;20;0.
    EXPECT_EQ(busca(l, "Client Deux"),
              "No | 2 | 10-03-2024 | 2: Client Deux SARL (FR12345678901) | 20.00 + 0.00 | 2.483,52 | 521,54 | 3.005,06");
    // E-6, cash basis, paid in March: its one payment, with the bank account.
    EXPECT_EQ(busca(l, "Si | 1 | 05-03-2024"),
              "Si | 1 | 05-03-2024 | 1: Cliente Uno SL (B11111111) | 21.00 + 5.20 | 100,00 | 21,00 | 5,20 | 126,20");
    EXPECT_EQ(busca(l, "Pagos: | 21 |"),
              "Pagos: | 21 | 20-03-2024 | Transferencia (ES7620770024003102575766) | 21 | 100,00 | 21,00 | 121,00");
    // E-40: its two payments, the first on the "Pagos:" line, the second under it.
    std::string primero = busca(l, "Pagos: | 41 |");
    EXPECT_NE(primero, "");
    EXPECT_NE(primero.find("10-04-2024"), std::string::npos) << primero;
    EXPECT_NE(primero.find("50,00 | 10,50 | 60,50"), std::string::npos) << primero;
    EXPECT_NE(primero.find("| 21 |"), std::string::npos) << primero;
    // The second payment is printed on its own line with no "Pagos:" label. That leaves two
    // labelled lines, one for E-6 and one for E-40.
    std::string segundo = busca(l, "42 | 20-04-2024");
    EXPECT_EQ(segundo.find("Pagos:"), std::string::npos) << segundo;
    EXPECT_EQ(cuenta(l, "Pagos:"), 2);
    // Totals without the payments.
    EXPECT_EQ(busca(l, "Total general..."), "Total general... | 2.683,52 | 563,54 | 5,20 | 3.252,26");
    EXPECT_NE(busca(l, "Nota: Las facturas con criterio de caja de periodos anteiores"), "");
    // Empty second and third slots print nothing.
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& it : p.items) EXPECT_NE(it.text, "0,00");

    // The spreadsheet has neither the payments nor the note.
    o.excel = true;
    r = informeLibroIva(srv, o);
    const ReportDocument& hoja = r->ToExcel();
    for (const SheetRow& row : hoja.sheet)
        for (const SheetCell& c : row.cells)
            if (c.value.isText()) {
                EXPECT_EQ(c.value.asText().find("Pagos:"), std::string::npos);
                EXPECT_EQ(c.value.asText().find("Nota:"), std::string::npos);
            }
}

// The help advises putting out of use a type that invoices still use: the
// books of those invoices keep printing its rates.
TEST_F(LibroIva, ATypeOutOfUseStillPrintsItsRates) {
    empresaDePrueba();
    // Every type is put on standby after the invoices exist. The books must still print each
    // invoice's rates: issued with surcharge, issued without, and received at 7%.
    db().Execute("UPDATE TiposIva SET StandBy = 1");
    OpcionesLibroIva o;
    o.empresa = kEmpresa;
    o.lado = 2;
    o.desde = test::dia("2024-03-01");
    o.hasta = test::dia("2024-03-31");
    std::vector<std::string> l = lineasDocumento(informeLibroIva(srv, o)->layout());
    EXPECT_EQ(busca(l, "Si | 1 | 05-03-2024"),
              "Si | 1 | 05-03-2024 | 1: Cliente Uno SL (B11111111) | 21.00 + 5.20 | 100,00 | 21,00 | 5,20 | 126,20");
    EXPECT_NE(busca(l, "Client Deux").find("| 21.00 + 0.00 |"), std::string::npos) << busca(l, "Client Deux");
    o.lado = 1;
    l = lineasDocumento(informeLibroIva(srv, o)->layout());
    EXPECT_NE(busca(l, "Proveedor Canarias").find("| 7.00 + 0.00 |"), std::string::npos)
        << busca(l, "Proveedor Canarias");
}

// Received book ordered by party (orden 2), limited to suppliers 3 to 4, with a subtotal and a
// page break per party.
TEST_F(LibroIva, ReceivedBookByPartyWithSubtotalsAndPageBreaks) {
    empresaDePrueba();
    OpcionesLibroIva o;
    o.empresa = kEmpresa;
    o.lado = 1;
    o.desde = test::dia("2024-01-01");
    o.hasta = test::dia("2024-12-31");
    o.orden = 2;
    o.subTercero = true;
    o.saltoTercero = true;
    o.terIni = "3";
    o.terFin = "4";
    // Without cash basis, the book prints neither payment lines nor the note.
    o.criterioCaja = false;
    std::unique_ptr<TReport> r = informeLibroIva(srv, o);
    const ReportDocument& doc = r->layout();
    std::vector<std::string> l = lineasDocumento(doc);
    EXPECT_NE(busca(l, "*** LIBRO DE IVA SOPORTADO ORDENADOR POR PROVEEDOR ***"), "");
    EXPECT_NE(busca(l, "Proveedores: 3 -- 4)"), "");
    EXPECT_EQ(doc.pages.size(), 2u);  // 3 and 4 each on a page
    EXPECT_EQ(cuenta(l, "Total..."), 2);
    EXPECT_EQ(cuenta(l, "Pagos:"), 0);
    EXPECT_EQ(cuenta(l, "Nota:"), 0);
}

// Trial balances ------------------------------------------------------------------------------------

std::unique_ptr<DataSet> filas(std::vector<std::tuple<const char*, const char*, double, double, double>> v) {
    // An in-memory BalSumas data set with account, name, debit, credit and previous-balance
    // columns. Each field is given as name, type, width and decimals, and rows are added in the
    // given order.
    auto ds = std::make_unique<DataSet>("BalSumas");
    ds->SetStructure({{"CUENTA", 'C', 10, 0}, {"NOMBRE", 'C', 60, 0}, {"DEBE", 'N', 13, 2}, {"HABER", 'N', 13, 2},
                      {"SDOANT", 'N', 13, 2}});
    ds->Open();
    for (auto& [c, n, d, h, a] : v)
        ds->AddRow({Value::text(c), Value::text(n), Value::number(d), Value::number(h), Value::number(a)});
    return ds;
}

TEST(BalancesSumas, GroupsFiltersAndTitles) {
    // Builds a fresh data set for every report, since each call to informeBalanceSumas takes its
    // own unique_ptr.
    auto rows = [] {
        return filas({{"100", "Capital", 0, 1000, 0},
                      {"129", "Resultado", 0.001, 0, 0},  // zero at two decimals
                      {"430", "Clientes", 500, 200, 0},
                      {"572", "Bancos", 1000, 300, 50}});
    };
    OpcionesBalanceSumas o;
    o.empresa = kEmpresa;
    o.anio = 2024;
    o.mes = 12;
    // Defaults: sums-and-balances type, before regularization, group subtotals on.
    std::vector<std::string> l = lineasDocumento(informeBalanceSumas(rows(), o)->layout());
    EXPECT_NE(busca(l, "*** BALANCE DE SUMAS Y SALDOS ***"), "");
    EXPECT_NE(busca(l, ansi(u8"Hasta mes de diciembre (antes de regularización)")), "");
    // Each balance positive in its column; each group's total names the group.
    EXPECT_EQ(busca(l, "Capital"), "100 | Capital | 0,00 | 1.000,00 | 0,00 | 1.000,00");
    // The 0.001 debit is zero at two decimals, so the Resultado row is left out, along with any
    // group 12 total.
    EXPECT_EQ(busca(l, "Resultado"), "");
    EXPECT_EQ(busca(l, "Bancos"), "572 | Bancos | 1.000,00 | 300,00 | 700,00 | 0,00");
    // Groups are the first two digits of the code: 10, 43 and 57.
    EXPECT_EQ(cuenta(l, "Total grupo "), 3);
    for (const char* grupo : {"Total grupo 10 ...", "Total grupo 43 ...", "Total grupo 57 ..."})
        EXPECT_EQ(cuenta(l, grupo), 1) << grupo;
    EXPECT_EQ(busca(l, "Total grupo 43 ..."), "Total grupo 43 ... | 500,00 | 200,00 | 300,00 | 0,00");
    // Debits 0 + 500 + 1000 = 1500, credits 1000 + 200 + 300 = 1500. Debit balances 300 + 700 =
    // 1000, credit balances 1000.
    EXPECT_EQ(busca(l, "Total general..."), "Total general... | 1.500,00 | 1.500,00 | 1.000,00 | 1.000,00");

    // Blank zero balances; the previous year's column; after the regularization.
    o.sinCeros = true;
    o.anterior = true;
    o.antesRegularizacion = false;
    o.subtotal = false;
    l = lineasDocumento(informeBalanceSumas(rows(), o)->layout());
    EXPECT_NE(busca(l, ansi(u8"Hasta mes de diciembre (después de regularización)")), "");
    EXPECT_EQ(busca(l, "Capital"), "100 | Capital | 0,00 | 1.000,00 | 1.000,00");
    EXPECT_EQ(busca(l, "Bancos"), "572 | Bancos | 1.000,00 | 300,00 | 700,00 | 50,00");
    EXPECT_EQ(cuenta(l, "Total grupo "), 0);
    EXPECT_NE(busca(l, "Sdo. Anterior"), "");

    // November: no suffix. The trial balance: its own title, no groups.
    o.mes = 11;
    // The trial balance prints no group totals even with subtotal on, and November adds no
    // regularization suffix to the period line.
    o.tipo = TipoBalanceSumas::Comprobacion;
    o.subtotal = true;
    l = lineasDocumento(informeBalanceSumas(rows(), o)->layout());
    EXPECT_NE(busca(l, ansi(u8"*** BALANCE DE COMPROBACIÓN ***")), "");
    EXPECT_NE(busca(l, "Hasta mes de noviembre"), "");
    EXPECT_EQ(busca(l, "(antes"), "");
    EXPECT_EQ(cuenta(l, "Total grupo "), 0);

    // Movements: every row printed, months in upper case.
    o.tipo = TipoBalanceSumas::Movimientos;
    o.mesIni = 3;
    o.mes = 12;
    o.antesRegularizacion = true;
    l = lineasDocumento(informeBalanceSumas(rows(), o)->layout());
    EXPECT_NE(busca(l, "*** BALANCE DE MOVIMIENTOS DEL PERIODO ***"), "");
    EXPECT_NE(busca(l, ansi(u8"Desde mes MARZO hasta mes DICIEMBRE (antes de regularización)")), "");
    EXPECT_NE(busca(l, "Resultado"), "");
    EXPECT_NE(busca(l, "Total Debe"), "");
    EXPECT_EQ(busca(l, "Acum. Debe"), "");
}

// Trial balances built from the seeded ledger through filasBalanceSumas.
class Balances : public test::LedgerCompanyTest {};

TEST_F(Balances, GradeThreeWithSubtotalsAndTheOpeningLeftOutOfTheMovements) {
    OpcionesBalanceSumas o;
    o.empresa = kEmpresa;
    o.anio = 2024;
    // Grade 3 sums accounts by their first three digits, so 572 is printed and 5720000000 is not.
    o.grado = 3;
    std::vector<std::string> l = lineasDocumento(informeBalanceSumas(filasBalanceSumas(srv, o), o)->layout());
    EXPECT_NE(busca(l, "572 |"), "");
    EXPECT_EQ(busca(l, "5720000000"), "");
    EXPECT_EQ(busca(l, "Total general..."), "Total general... | 1.390,00 | 1.390,00 | 1.350,00 | 1.350,00");
    // The movements type drops 1000 from each side, 1390 to 390 and 1350 to 350, the part the test
    // name calls the opening.
    o.tipo = TipoBalanceSumas::Movimientos;
    l = lineasDocumento(informeBalanceSumas(filasBalanceSumas(srv, o), o)->layout());
    EXPECT_EQ(busca(l, "Total general..."), "Total general... | 390,00 | 390,00 | 350,00 | 350,00");
}

// The trial balance's grand totals are the journal's debits and credits of
// the same months (without the year-end journals), on generated companies.
TEST_F(Balances, TheTrialBalanceAddsUpToTheJournal) {
    // Draws from up to the first 40 accounts and needs at least 10 to spread the lines.
    std::vector<std::string> cuentas;
    for (const Row& r : db().QueryArray("SELECT Codigo FROM Cuentas ORDER BY Codigo LIMIT 40")) cuentas.push_back(r[0].asText());
    ASSERT_GE(cuentas.size(), 10u);
    // R and C are among the journals drawn, and the expected sums below leave them out.
    const char* diarios[] = {"1", "2", "A", "R", "C", "M"};
    // Fixed seeds keep every run the same. Lines from earlier seeds stay in the table, and both
    // the report and the SQL sums count them.
    for (unsigned semilla : {1u, 7u, 2024u}) {
        std::mt19937 gen(semilla);
        db().BeginTrans();
        // Entries 100 to 399, each on a day from 1 to 28 so the date exists in every month, with 2
        // to 4 lines.
        for (int asiento = 100; asiento < 400; ++asiento) {
            std::string fecha = toIso(dayNumber(2024, 1 + static_cast<int>(gen() % 12), 1 + static_cast<int>(gen() % 28)));
            const char* diario = diarios[gen() % 6];
            int lineas = 2 + static_cast<int>(gen() % 3);
            std::int64_t total = 0;
            // Random debits of 1 to 1,000,000 cents, then a single credit of their sum, so every
            // entry balances.
            for (int n = 0; n < lineas - 1; ++n) {
                std::int64_t c = 1 + static_cast<std::int64_t>(gen() % 1000000);
                total += c;
                linea(asiento, diario, fecha.c_str(), cuentas[gen() % cuentas.size()].c_str(), "D", fromCents(c), "Generado");
            }
            linea(asiento, diario, fecha.c_str(), cuentas[gen() % cuentas.size()].c_str(), "H", fromCents(total), "Generado");
        }
        db().CommitTrans();
        // Cumulative from January to the end of March and to the end of December.
        for (int mes : {3, 12}) {
            OpcionesBalanceSumas o;
            o.tipo = TipoBalanceSumas::Comprobacion;
            o.anio = 2024;
            o.mes = mes;
            auto informe = informeBalanceSumas(filasBalanceSumas(srv, o), o);  // the document lives in it
            const ReportDocument& doc = informe->ToExcel();
            // The last spreadsheet row must be the grand total, whose cells 1 and 2 are the debit
            // and credit.
            const SheetRow& total = doc.sheet.back();
            ASSERT_EQ(total.kind, SheetRowKind::GrandTotal);
            // Sums the amounts of one side up to the month's last day, for example '2024-03-31'
            // when mes is 3. The join keeps only lines whose account exists in Cuentas.
            auto suma = [&](const char* tipo) {
                return db().QueryValue("SELECT SUM(Importe) FROM Apuntes a JOIN Cuentas c ON c.Codigo = a.Cuenta "
                                       "WHERE a.Tipo = ? AND a.Fecha BETWEEN '2024-01-01' AND ? "
                                       "AND a.Diario NOT IN ('R', 'C')",
                                       {Value::text(tipo), Value::text(toIso(dayNumber(2024, mes, daysInMonth(2024, mes))))})
                    .asNumber();
            };
            // Compared in whole cents, so float sums that differ only past two decimals do not
            // fail.
            EXPECT_EQ(toCents(total.cells.at(1).value.asNumber()), toCents(suma("D"))) << semilla << " " << mes;
            EXPECT_EQ(toCents(total.cells.at(2).value.asNumber()), toCents(suma("H"))) << semilla << " " << mes;
        }
    }
}

}  // namespace
}  // namespace tallyra
