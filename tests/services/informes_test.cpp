// The journal reads of the data services on a small company: the daily
// journal with its document numbers and the move to the next or previous
// date, the working session, account statements with previous and running
// balances, the journal book, the analytic search, reconciliation candidates
// and the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/interaction.h"
#include "core/round.h"
#include "informes_fixture.h"

using namespace tallyra;
using test::LedgerCompanyTest;

namespace {

using Strings = std::vector<std::string>;
using Numbers = std::vector<double>;

// InformesTest adds nothing to LedgerCompanyTest, so every test below works on the fixture's
// company through srv, db(), linea and dia, and its expected entries, names and balances come from
// that company's rows.
class InformesTest : public LedgerCompanyTest {};

// DatasetDiario fills ds with one date's lines of one journal and returns whether there were any.
// Its optional step argument (1 or -1) moves fecha, which is passed by reference, to the next or
// previous date that has lines before reading. The recording interaction counts the beeps.
TEST_F(InformesTest, DailyJournalNumbersTheDaysEntriesAndMovesBetweenDatesWithLines) {
    ScopedRecordingInteraction ui;
    DataSet ds;
    std::int32_t fecha = dia(2024, 3, 15);
    ASSERT_TRUE(srv.DatasetDiario(ds, fecha, "1"));
    EXPECT_EQ(textos(ds, "CUENTA"), (Strings{"6000000000", "4000000000", "6290000000", "5720000000"}));
    // DOCUM counts entries within the day: entry 13's two lines get 1 and entry 16's two lines get
    // 2.
    EXPECT_EQ(numeros(ds, "DOCUM"), (Numbers{1, 1, 2, 2}));
    EXPECT_EQ(numeros(ds, "ASIENTO"), (Numbers{13, 13, 16, 16}));
    EXPECT_EQ(textos(ds, "NOMCTA")[0], ansi(u8"Compras de mercaderías"));
    // Current balances of the open year: the bank has 1000 + 30 - 10.
    EXPECT_EQ(numeros(ds, "SALDOCTA"), (Numbers{200, -200, 10, 1020}));
    // IMPORTE is declared with 2 decimals.
    EXPECT_EQ(ds.FieldInfo(ds.FieldPos("IMPORTE"))->dec, 2);
    // After a read the cursor stands on the first row.
    EXPECT_EQ(ds.RecNo(), 1);

    // Forward from 1 March reaches 15 March; back from 15 March reaches 1 March.
    fecha = dia(2024, 3, 1);
    // Stepping forward from 1 March skips 2 March, which has no lines, and lands on 15 March.
    ASSERT_TRUE(srv.DatasetDiario(ds, fecha, "1", 1));
    EXPECT_EQ(fecha, dia(2024, 3, 15));
    ASSERT_TRUE(srv.DatasetDiario(ds, fecha, "1", -1));
    EXPECT_EQ(fecha, dia(2024, 3, 1));
    EXPECT_EQ(numeros(ds, "ASIENTO"), (Numbers{12, 12}));
    EXPECT_EQ(ui.beeps, 0);

    // Past the last date of the journal: a beep and the same date again.
    fecha = dia(2024, 3, 15);
    // At the journal's last date a forward step beeps once, leaves fecha unchanged and reloads
    // that date's 4 lines.
    ASSERT_TRUE(srv.DatasetDiario(ds, fecha, "1", 1));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(fecha, dia(2024, 3, 15));
    EXPECT_EQ(ds.RecCount(), 4);

    // A date without lines, and lines of an account missing from the chart.
    fecha = dia(2024, 3, 2);
    // An empty date returns false, but ds keeps its 20 fields.
    EXPECT_FALSE(srv.DatasetDiario(ds, fecha, "1"));
    EXPECT_EQ(ds.FCount(), 20);
    // The only line on 2 March is of an account missing from the chart, and the read still returns
    // false, so the daily journal leaves such lines out. The session list below keeps them.
    linea(17, "1", "2024-03-02", "9999999999", "D", 5, "Sin cuenta");
    EXPECT_FALSE(srv.DatasetDiario(ds, fecha, "1"));
}

// DatasetSesion lists the lines of cUserName's entries numbered above nUltAsiento. Entry 18 is
// added as PEPE's own, and ANA's entry 14 must not appear.
TEST_F(InformesTest, SessionListsOnlyThisUsersLaterEntries) {
    srv.cUserName = "PEPE";
    srv.nUltAsiento = 11;
    linea(18, "1", "2024-03-15", "9999999999", "D", 7, "Cuenta inexistente", "PEPE");
    DataSet ds;
    ASSERT_TRUE(srv.DatasetSesion(ds));
    EXPECT_EQ(numeros(ds, "ASIENTO"), (Numbers{12, 12, 13, 13, 16, 16, 18}));
    // A new date restarts the number; the same date and first side continue it.
    EXPECT_EQ(numeros(ds, "DOCUM"), (Numbers{1, 1, 1, 1, 2, 2, 3}));
    // The line of an account missing from the chart stays, without name or balance.
    EXPECT_EQ(textos(ds, "NOMCTA").back(), "");
    EXPECT_EQ(numeros(ds, "SALDOCTA").back(), 0);

    // With the threshold at PEPE's last entry nothing is above it, so the call returns false.
    srv.nUltAsiento = 18;
    EXPECT_FALSE(srv.DatasetSesion(ds));
    srv.cUserName = "ANA";
    // The comparison is strictly above nUltAsiento, so 0 lets every one of ANA's entries through,
    // which here is only entry 14.
    srv.nUltAsiento = 0;
    ASSERT_TRUE(srv.DatasetSesion(ds));
    EXPECT_EQ(numeros(ds, "ASIENTO"), (Numbers{14, 14}));
}

// DatasetExtracto always begins with a made-up row dated the day before the from date, holding the
// previous balance. SALDO then runs from that balance line by line. In the first case, 70 plus a
// debit of 50 on 20 March gives 120.
TEST_F(InformesTest, StatementStartsWithThePreviousBalanceAndRunsFromIt) {
    struct Case {
        const char* cuenta;
        std::int32_t desde, hasta;
        double anterior;
        Strings fechas;  // the previous-balance row first
        Numbers saldos;
    };
    const Case cases[] = {
        // 100 debited on 10 January and 30 credited on 1 March: 70 on 14 March.
        {"4300000000", dia(2024, 3, 15), dia(2024, 12, 31), 70, {"2024-03-14", "2024-03-20"}, {70, 120}},
        // From 1 January: no previous balance, the opening entry among the lines.
        {"5720000000", dia(2024, 1, 1), dia(2024, 12, 31), 0,
         {"2023-12-31", "2024-01-01", "2024-03-01", "2024-03-15"}, {0, 1000, 1030, 1020}},
        // Omitted dates are the open year's.
        {"5720000000", kEmptyDay, kEmptyDay, 0, {"2023-12-31", "2024-01-01", "2024-03-01", "2024-03-15"},
         {0, 1000, 1030, 1020}},
        // The previous balance covers the from date's year only.
        {"5720000000", dia(2023, 6, 1), dia(2023, 6, 30), 1121, {"2023-05-31", "2023-06-01"}, {1121, 1071}},
        {"6000000000", dia(2024, 4, 1), dia(2024, 4, 30), 200, {"2024-03-31"}, {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cuenta) + " " + toIso(c.desde == kEmptyDay ? 0 : c.desde));
        DataSet ds;
        ASSERT_TRUE(srv.DatasetExtracto(ds, c.cuenta, c.desde, c.hasta));
        EXPECT_EQ(textos(ds, "FECHA"), c.fechas);
        EXPECT_EQ(numeros(ds, "SALDO"), c.saldos);
        // The previous-balance row has no id or entry, "-" as journal and side, no due date and no
        // reconciliation mark. Its IMPORTE is the balance itself, the same as its SALDO.
        ASSERT_TRUE(ds.GoTop());
        EXPECT_EQ(ds.FieldGet("CONCEPTO").asText(), "Saldo anterior ...");
        EXPECT_EQ(ds.FieldGet("DIARIO").asText(), "-");
        EXPECT_EQ(ds.FieldGet("TIPO").asText(), "-");
        EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), c.anterior);
        EXPECT_EQ(ds.FieldGet("ID").asInteger(), 0);
        EXPECT_EQ(ds.FieldGet("ASIENTO").asInteger(), 0);
        EXPECT_TRUE(ds.FieldGet("FECVENCIM").isEmptyDate());
        EXPECT_FALSE(ds.FieldGet("PUNTEO").asLogical());
    }
}

// DatasetExtractoPorPartes fetches at most lote lines at a time, plus the previous-balance row.
// After FetchAll it must match the whole read row by row, and return the same found flag.
TEST_F(InformesTest, StatementReadInPartsMatchesTheWholeReadAndItsTotals) {
    // Lines of one day in several entries, so that reading on after a line
    // must follow date, entry and id.
    linea(20, "1", "2024-03-15", "5720000000", "H", 7.25, "Pago 20");
    linea(19, "1", "2024-03-15", "5720000000", "D", 3.1, "Cobro 19");
    linea(19, "1", "2024-03-15", "5720000000", "D", 0.05, "Cobro 19 b");
    struct Case {
        const char* cuenta;
        std::int32_t desde, hasta;
        long lote;
    };
    const Case cases[] = {
        {"5720000000", kEmptyDay, kEmptyDay, 1},
        {"5720000000", dia(2024, 1, 1), dia(2024, 12, 31), 2},
        {"5720000000", dia(2024, 3, 1), dia(2024, 3, 15), 4},
        {"5720000000", dia(2024, 1, 1), dia(2024, 12, 31), 1000},
        {"4300000000", dia(2024, 3, 15), dia(2024, 12, 31), 1},
        {"6000000000", dia(2024, 4, 1), dia(2024, 4, 30), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cuenta) + " " + std::to_string(c.lote));
        DataSet entero, partes;
        const bool alguna = srv.DatasetExtracto(entero, c.cuenta, c.desde, c.hasta);
        EXPECT_EQ(srv.DatasetExtractoPorPartes(partes, c.cuenta, c.desde, c.hasta, c.lote), alguna);
        EXPECT_LE(partes.RecCount(), c.lote + 1);
        partes.FetchAll();
        ASSERT_EQ(partes.RecCount(), entero.RecCount());
        for (long i = 0; i < entero.RecCount(); ++i) EXPECT_EQ(partes.viewRow(i), entero.viewRow(i)) << i;
        // The totals from the books are the rows' sums.
        std::int64_t debe = 0, haber = 0;
        for (long i = 0; i < entero.RecCount(); ++i) {
            const auto& r = entero.viewRow(i);
            // Columns 4 and 5 are TIPO and IMPORTE. Each amount is rounded to cents before
            // summing, so 3.1 + 0.05 compares exactly. The previous-balance row has side "-" and
            // counts on neither side.
            const std::int64_t centimos = std::llround(r[5].asNumber() * 100);
            if (r[4].asText() == "D") debe += centimos;
            if (r[4].asText() == "H") haber += centimos;
        }
        // TotalesExtracto returns debit and credit totals in integer cents.
        EXPECT_EQ(srv.TotalesExtracto(c.cuenta, c.desde, c.hasta), std::make_pair(debe, haber));
    }
}

// TotalesExtracto and GetSaldoAnteriorCuenta are checked against plain SQL sums over Apuntes for
// every account and range.
TEST_F(InformesTest, StatementTotalsFromMonthlySumsAreTheLinesSumsForAnyRange) {
    // Lines on the first and last days of months, amounts in cents, one line
    // moved to another month and one deleted, so that Saldos went through
    // each of its triggers.
    linea(30, "1", "2024-02-29", "5720000000", "D", 0.1, "Fin de febrero");
    linea(30, "2", "2024-03-31", "5720000000", "D", 0.2, "Fin de marzo");
    linea(31, "1", "2024-04-30", "5720000000", "H", 1234.56, "Fin de abril");
    linea(31, "1", "2024-05-01", "5720000000", "D", 0.07, "Primero de mayo");
    const std::int64_t movida = linea(32, "1", "2024-06-15", "5720000000", "H", 9.99, "Movida");
    // Moving a line to another month while changing its amount must take it out of June's sums and
    // add 19.99 to July's.
    db().Execute("UPDATE Apuntes SET Fecha = '2024-07-01', Importe = 19.99 WHERE ID = ?", {Value::integer(movida)});
    const std::int64_t borrada = linea(33, "1", "2024-08-31", "5720000000", "D", 55.55, "Borrada");
    db().Execute("DELETE FROM Apuntes WHERE ID = ?", {Value::integer(borrada)});
    // A 2023 line, so ranges across years and previous balances of 2023 dates have something to
    // count.
    linea(34, "1", "2023-12-01", "4300000000", "D", 12.34, "Primero de diciembre");

    const char* const cuentas[] = {"5720000000", "4300000000", "7000000000", "1290000000", "9990000000"};
    const std::pair<std::int32_t, std::int32_t> rangos[] = {
        {kEmptyDay, kEmptyDay},
        {dia(2024, 1, 1), dia(2024, 12, 31)},
        {dia(2024, 3, 1), dia(2024, 3, 31)},       // one whole month
        {dia(2024, 3, 2), dia(2024, 3, 30)},       // inside a month
        {dia(2024, 3, 15), dia(2024, 3, 15)},      // one day
        {dia(2024, 2, 29), dia(2024, 3, 1)},       // across a month's end, no whole month
        {dia(2024, 2, 29), dia(2024, 4, 30)},      // whole months with a day before
        {dia(2024, 3, 1), dia(2024, 4, 29)},       // and with days after
        {dia(2024, 3, 31), dia(2024, 5, 1)},
        {dia(2023, 6, 1), dia(2024, 3, 15)},       // across years
        {dia(2023, 12, 2), dia(2024, 1, 1)},
        {dia(2023, 1, 1), dia(2024, 12, 31)},
        {dia(2022, 1, 1), dia(2022, 12, 31)},      // a year without lines
        {dia(2024, 4, 1), dia(2024, 3, 1)},        // backwards: nothing
    };
    // The reference sums round each line to cents. BETWEEN includes both ends, IFNULL turns "no
    // lines" into 0, and a backwards range matches nothing, giving {0, 0}.
    auto lineas = [&](const char* cuenta, std::int32_t desde, std::int32_t hasta) {
        const Row r = db().QueryRow(
            "SELECT IFNULL(sum(CASE WHEN Tipo = 'D' THEN round(Importe * 100) END), 0), "
            "IFNULL(sum(CASE WHEN Tipo = 'H' THEN round(Importe * 100) END), 0) "
            "FROM Apuntes WHERE Cuenta = ? AND Fecha BETWEEN ? AND ?",
            {Value::text(cuenta), Value::date(desde), Value::date(hasta)});
        return std::pair<std::int64_t, std::int64_t>(std::llround(r[0].asNumber()), std::llround(r[1].asNumber()));
    };
    for (const char* cuenta : cuentas) {
        for (const auto& [desde, hasta] : rangos) {
            SCOPED_TRACE(std::string(cuenta) + " " + toIso(desde) + " " + toIso(hasta));
            // Empty bounds stand for the open year, 1 January to 31 December 2024, as in the
            // statement tests.
            const std::int32_t de = desde == kEmptyDay ? dia(2024, 1, 1) : desde;
            const std::int32_t a = hasta == kEmptyDay ? dia(2024, 12, 31) : hasta;
            EXPECT_EQ(srv.TotalesExtracto(cuenta, desde, hasta), lineas(cuenta, de, a));
            // The previous balance: from 1 January of the first date's year.
            const auto [debe, haber] = lineas(cuenta, dayNumber(fromDayNumber(de).year, 1, 1), de - 1);
            // toCents makes the balance comparable exactly with debit minus credit in cents.
            EXPECT_EQ(toCents(srv.GetSaldoAnteriorCuenta(cuenta, de)), debe - haber);
        }
    }
}

TEST_F(InformesTest, StatementReadsOneCoveringIndexInItsOrder) {
    // Neither a seek into the table per line nor a sort of the lines.
    std::string plan;
    // Each plan row's last column is SQLite's detail text. The bound parameters are the same as a
    // statement of 4300000000 for 2024.
    for (const Row& r : db().QueryArray(std::string("EXPLAIN QUERY PLAN ") + TContaServicios::kSqlExtracto,
                                        {Value::text("4300000000"), Value::text("2024-01-01"), Value::text("2024-12-31")}))
        plan += r.back().asText() + "\n";
    // A covering index means every column is read from Apuntes_Extracto without visiting the
    // table. A "TEMP B-TREE" would mean an extra sort for the ORDER BY.
    EXPECT_NE(plan.find("USING COVERING INDEX Apuntes_Extracto"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST_F(InformesTest, StatementListingAndJournalBook) {
    // ListadoExtracto lists the lines of every account from the first code to the second within
    // the dates, each with the chart's name.
    auto ls = srv.ListadoExtracto("4300000000", "5720000000", dia(2024, 1, 1), dia(2024, 12, 31));
    EXPECT_EQ(textos(*ls, "Cuenta"),
              (Strings{"4300000000", "4300000000", "4300000000", "5720000000", "5720000000", "5720000000"}));
    EXPECT_EQ(textos(*ls, "Nombre")[0], "Clientes");
    EXPECT_EQ(numeros(*ls, "Importe"), (Numbers{100, 30, 50, 1000, 30, 10}));
    // An empty bound leaves that side open.
    EXPECT_EQ(srv.ListadoExtracto("", "1000000000")->RecCount(), 1);
    EXPECT_EQ(srv.ListadoExtracto("7000000000", "")->RecCount(), 3);

    auto diario = srv.ListadoDiario(dia(2024, 3, 1), dia(2024, 3, 31), "1");
    EXPECT_EQ(numeros(*diario, "ASIENTO"), (Numbers{12, 12, 13, 13, 16, 16}));
    // DOCUM restarts with each date.
    EXPECT_EQ(numeros(*diario, "DOCUM"), (Numbers{1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(textos(*diario, "NOMCTA")[0], ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
    // Empty dates with journal "A" yield 2 lines.
    EXPECT_EQ(srv.ListadoDiario(kEmptyDay, kEmptyDay, "A")->RecCount(), 2);
}

// The journal book reads its accounts' names apart from its lines: each line
// still shows its account's name, none for an account Cuentas lacks or one
// without a name, however many accounts there are.
TEST_F(InformesTest, JournalBookNamesEveryLinesAccount) {
    // The 1200 accounts and lines go in one transaction.
    db().BeginTrans();
    for (int i = 0; i < 1200; ++i) {
        char cuenta[16];
        // Because 7 and 1200 share no factor, (i * 7) % 1200 takes each value 0..1199 once, so
        // every line has its own account.
        std::snprintf(cuenta, sizeof cuenta, "62%08d", (i * 7) % 1200);
        // When i % 100 is 7 the account is never inserted, and when it is 13 the account gets a
        // NULL name. That is 12 of each, hence the 24 empty names expected below.
        if (i % 100 != 7)
            db().Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre) VALUES (?, ?)",
                         Params{Value::text(cuenta), i % 100 == 13 ? Value() : Value::text("Gasto " + std::to_string(i))});
        // Lines pair up into entries 5000 + i / 2, debit then credit. The first 600 lines fall on
        // 2 May and the rest on 3 May.
        linea(5000 + i / 2, "7", i < 600 ? "2024-05-02" : "2024-05-03", cuenta, i % 2 ? "H" : "D", 1, "Gasto");
    }
    db().CommitTrans();
    Strings esperados;
    // The expected names follow the book's order (date, entry, ID), with a missing account or a
    // NULL name becoming "".
    for (const Row& r : db().QueryArray("SELECT c.Nombre FROM Apuntes a LEFT JOIN Cuentas c ON c.Codigo = a.Cuenta "
                                        "WHERE a.Diario = '7' ORDER BY a.Fecha, a.Asiento, a.ID"))
        esperados.push_back(r[0].isText() ? r[0].asText() : "");
    ASSERT_EQ(esperados.size(), 1200u);
    EXPECT_EQ(std::count(esperados.begin(), esperados.end(), ""), 24);
    auto diario = srv.ListadoDiario(dia(2024, 5, 1), dia(2024, 5, 31), "7");
    EXPECT_EQ(textos(*diario, "NOMCTA"), esperados);
}

TEST_F(InformesTest, AnalyticSearchCombinesItsCriteria) {
    using K = TContaServicios::CriteriosAnalitica;
    struct Case {
        const char* what;
        K k;
        Numbers asientos;
    };
    // k starts from default criteria and lets each case set only the fields it tests.
    auto k = [](auto&& set) {
        K c;
        set(c);
        return c;
    };
    // Default criteria take every line of the open year in every journal.
    const Case cases[] = {
        {"nothing but the open year", K{}, {10, 10, 11, 11, 12, 12, 13, 13, 16, 16, 14, 14, 15, 15}},
        {"one account, debit side", k([](K& c) { c.ctaIni = c.ctaFin = "4300000000"; c.tipo = 1; }), {11, 14}},
        {"only the first bound, padded", k([](K& c) { c.ctaIni = "  6000000000 "; }),
         {11, 13, 16, 14, 15}},
        {"only the last bound", k([](K& c) { c.ctaFin = "1000000000"; }), {10}},
        {"only a lowest amount", k([](K& c) { c.impIni = 100; }), {10, 10, 11, 11, 13, 13, 15, 15}},
        {"an amount range", k([](K& c) { c.impIni = 30; c.impFin = 50; }), {12, 12, 14, 14}},
        {"credit side and journal 1", k([](K& c) { c.tipo = 2; c.diario = 1; }), {11, 12, 13, 16}},
        {"the opening journal", k([](K& c) { c.diario = 10; }), {10, 10}},
        {"either label, each line once", k([](K& c) { c.etiquetas = {"A", "B"}; }), {11, 11, 14, 14}},
        {"text ignoring case", k([](K& c) { c.texto = "iva"; }), {11, 11}},
        {"a typed % matches itself", k([](K& c) { c.texto = "50%"; }), {14, 14}},
        {"a typed _ matches itself", k([](K& c) { c.texto = "50_"; }), {}},
        {"colour 3 is the fourth position", k([](K& c) { c.color = 4; }), {14, 14}},
        {"the first colour means none", k([](K& c) { c.color = 1; c.diario = 2; }), {14, 14}},
        {"a previous year's dates",
         k([](K& c) { c.fecIni = dayNumber(2023, 1, 1); c.fecFin = dayNumber(2023, 12, 31); c.diario = 13; }), {6, 6}},
        {"all at once", k([](K& c) {
             c.ctaIni = "43";
             c.ctaFin = "5";
             c.tipo = 1;
             c.etiquetas = {"B"};
             c.texto = "VENTA";
             c.color = 4;
             c.impIni = 50;
             c.diario = 2;
         }),
         {14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet ds;
        // The return value tells whether any line matched.
        EXPECT_EQ(srv.DatasetAnalitica(ds, c.k), !c.asientos.empty());
        EXPECT_EQ(numeros(ds, "ASIENTO"), c.asientos);
    }
    DataSet ds;
    srv.DatasetAnalitica(ds, k([](K& c) { c.ctaIni = c.ctaFin = "4300000000"; }));
    EXPECT_EQ(textos(ds, "NOMBRE"), (Strings{"Clientes", "Clientes", "Clientes"}));
    EXPECT_EQ(numeros(ds, "COLOR"), (Numbers{0, 0, 3}));
}

TEST_F(InformesTest, ReconciliationCandidates) {
    // Entry 14's customer line is marked reconciled, so it only shows when all lines are asked
    // for.
    db().Execute("UPDATE Apuntes SET Punteo = 1 WHERE Asiento = 14 AND Cuenta = '4300000000'");
    DataSet ds;
    // Customers' debit lines, reconciled ones left out unless all are asked for.
    ASSERT_TRUE(srv.DatasetConcCuenta(ds, "", "D"));
    EXPECT_EQ(numeros(ds, "ASIENTO"), (Numbers{2, 11}));
    ASSERT_TRUE(srv.DatasetConcCuenta(ds, "", "D", true));
    EXPECT_EQ(ds.RecCount(), 3);
    // Suppliers' credit lines; one account on a side.
    ASSERT_TRUE(srv.DatasetConcCuenta(ds, "", "H", true));
    EXPECT_EQ(textos(ds, "CUENTA"), (Strings{"4000000000", "4100000000"}));
    ASSERT_TRUE(srv.DatasetConcCuenta(ds, "5720000000", "H"));
    EXPECT_EQ(numeros(ds, "IMPORTE2"), (Numbers{50, 10}));
    // SALDOCTA repeats the account's current balance on every row.
    EXPECT_EQ(numeros(ds, "SALDOCTA"), (Numbers{1020, 1020}));
    EXPECT_FALSE(ds.FieldGet("PUNTEO").asLogical());

    // DatasetConcImporte looks for lines of that exact amount on that side.
    ASSERT_TRUE(srv.DatasetConcImporte(ds, 121.0, "D", true));
    EXPECT_EQ(textos(ds, "CUENTA"), (Strings{"4300000000"}));
    // The only 50 debit is entry 14's reconciled line. It appears with all lines asked for, with
    // PUNTEO2 set, and not otherwise.
    ASSERT_TRUE(srv.DatasetConcImporte(ds, 50, "D", true));
    EXPECT_TRUE(ds.FieldGet("PUNTEO2").asLogical());
    EXPECT_FALSE(srv.DatasetConcImporte(ds, 50, "D"));
    // The bank is not a "4" account.
    EXPECT_FALSE(srv.DatasetConcImporte(ds, 1000, "D", true));

    // The ids go in newest-first, yet the rows come back in ascending date order.
    // DatasetPorListaIds therefore orders by its own keys, not by the list.
    std::vector<std::int64_t> ids;
    for (const auto& r : db().QueryArray("SELECT ID FROM Apuntes WHERE Asiento IN (14, 2) ORDER BY ID DESC"))
        ids.push_back(r[0].asInteger());
    ASSERT_TRUE(srv.DatasetPorListaIds(ds, ids));
    EXPECT_EQ(ds.Name(), "DatasetPorListaIds");
    EXPECT_EQ(textos(ds, "Fecha"), (Strings{"2023-03-10", "2023-03-10", "2023-03-10", "2024-03-20", "2024-03-20"}));
    EXPECT_FALSE(srv.DatasetPorListaIds(ds, {}));
}

TEST_F(InformesTest, ListsOfInvoicesAccountsPaymentMethodsAssetsAndThePortfolio) {
    db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (7, 'Cliente Siete')");
    // The 2024 issued invoice has two VAT lines, the 2023 one has one line and an unknown third
    // party, and the received one must not appear in the "R" lists.
    db().Execute(
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto, NumDoc, CodIva1, Base1, Iva1, CodIva2, Base2, Iva2, Rec2, "
        "CtaSujeto) VALUES (11, 'R', '2024-01-10', 7, 'F-1', 1, 100, 21, 3, 10, 1, 0.5, '4300000000'), "
        "(2, 'R', '2023-03-10', 8, 'F-0', 1, 100, 21, 0, 0, 0, 0, '4300000000'), "
        "(13, 'S', '2024-03-15', 7, 'P-1', 6, 200, 42, 0, 0, 0, 0, '4000000000')");
    auto fs = srv.DatasetFacturas("R");
    ASSERT_EQ(fs->RecCount(), 1);
    EXPECT_EQ(fs->FieldGet("NOMBRE").asText(), "Cliente Siete");
    // BASE is 100 + 10 = 110, and CUOTAS is 21 + 1 + 0.5 = 22.5, with the surcharge included.
    // TOTALFAC is 110 + 22.5 = 132.5, and CODIVAS lists the codes of lines with a non-zero code.
    EXPECT_EQ(fs->FieldGet("BASE").asNumber(), 110);
    EXPECT_EQ(fs->FieldGet("CUOTAS").asNumber(), 22.5);
    EXPECT_EQ(fs->FieldGet("TOTALFAC").asNumber(), 132.5);
    EXPECT_EQ(fs->FieldGet("CODIVAS").asText(), "1,3");
    DataSet ds;
    // Given dates, the 2023 invoice is listed. Its CodIva2 of 0 leaves CODIVAS as "1".
    ASSERT_TRUE(srv.DatasetFacturas(ds, "R", dia(2023, 1, 1), dia(2023, 12, 31)));
    EXPECT_EQ(ds.FieldGet("NOMBRE").asText(), "");  // the third party does not exist
    EXPECT_EQ(ds.FieldGet("CODIVAS").asText(), "1");

    auto cuentas = srv.DatasetCuentas();
    // DatasetCuentas holds every row of Cuentas, starting at 1000000000.
    EXPECT_EQ(cuentas->RecCount(), srv.empresa().QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger());
    EXPECT_EQ(cuentas->FieldGet("CODIGO").asText(), "1000000000");
    ASSERT_TRUE(srv.DatasetTerceros(ds));
    EXPECT_EQ(ds.FieldGet("Nombre").asText(), "Cliente Siete");
    EXPECT_GT(ds.FCount(), 30);

    auto fp = srv.ListadoFormasDePago();
    ASSERT_GT(fp->RecCount(), 0);
    EXPECT_EQ(fp->FieldGet("FPagoID").asInteger(), 1);
    EXPECT_NE(fp->FieldPos("TipoEfecto"), 0);

    // Asset 3, with no purchase date and type 99, is absent from the list.
    db().Execute("INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo) VALUES "
                 "(1, 'Nave', '2020-01-01', 1000, 2), (2, 'Local', '2021-01-01', 500, 1), (3, 'Huerfano', NULL, 1, 99)");
    db().Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Asiento) VALUES "
                 "(1, 2020, 30, 5), (1, 2021, 30, 0), (1, 2022, 30.1, NULL), (1, 2023, 29.9, 6)");
    auto act = srv.ListadoActivos();
    EXPECT_EQ(numeros(*act, "Id"), (Numbers{2, 1}));
    // Nave's Amortizado is 30 (entry 5) + 29.9 (entry 6) = 59.9. Periods whose entry is 0 or NULL
    // are not counted, and Local has none.
    EXPECT_EQ(numeros(*act, "Amortizado"), (Numbers{0, 59.9}));
    EXPECT_EQ(textos(*act, "DesTipo")[1], "Edif. industriales");

    // Effects: customer lines with a payment method.
    db().Execute("UPDATE Apuntes SET FPagoID = 1, FecVencim = '2024-04-10', EstadoID = 1 "
                 "WHERE Cuenta = '4300000000' AND Asiento IN (11, 14)");
    db().Execute("UPDATE Apuntes SET FecPago = '2024-04-10', Retenido = 1 WHERE Asiento = 14 AND Cuenta = '4300000000'");
    db().Execute("UPDATE Apuntes SET FPagoID = 1, FecVencim = '2024-05-01' WHERE Asiento = 13 AND Tipo = 'H'");
    using K = TContaServicios::CriteriosCartera;
    K k;
    // Default criteria leave paid effects out, so only entry 11 remains.
    EXPECT_EQ(numeros(*srv.ListadoCartera(k), "Asiento"), (Numbers{11}));
    k.incluirPagados = true;
    auto cartera = srv.ListadoCartera(k);
    EXPECT_EQ(numeros(*cartera, "Asiento"), (Numbers{11, 14}));
    EXPECT_EQ(textos(*cartera, "EstadoEfecto")[0], "Por gestionar");
    EXPECT_EQ(textos(*cartera, "FormPago")[0], "Contado");
    k.soloRetenidos = true;
    EXPECT_EQ(numeros(*srv.ListadoCartera(k), "Asiento"), (Numbers{14}));
    k.soloRetenidos = false;
    // Both effects are in state 1, so states {0, 2} find nothing.
    k.estados = {0, 2};
    EXPECT_EQ(srv.ListadoCartera(k)->RecCount(), 0);
    k.estados = {};
    k.tipo = 2;
    EXPECT_EQ(numeros(*srv.ListadoCartera(k), "Asiento"), (Numbers{13}));
    // A payable in state 4 is in payment management.
    db().Execute("UPDATE Apuntes SET EstadoID = 4 WHERE Asiento = 13 AND Tipo = 'H'");
    EXPECT_EQ(textos(*srv.ListadoCartera(k), "EstadoEfecto"), (std::vector<std::string>{ansi(u8"Gestión de pago")}));
    // The payable falls due on 1 May, after this limit, so it is excluded.
    k.vtoFin = dia(2024, 4, 30);
    EXPECT_EQ(srv.ListadoCartera(k)->RecCount(), 0);
}

TEST_F(InformesTest, QueriesWithoutACompanyRaise) {
    // cierra closes the company, after which reads throw RuntimeError instead of returning false.
    srv.cierra();
    DataSet ds;
    std::int32_t fecha = dia(2024, 1, 1);
    EXPECT_THROW(srv.DatasetDiario(ds, fecha), RuntimeError);
    EXPECT_THROW(srv.BalComprobacion(2024), RuntimeError);
}

}  // namespace
