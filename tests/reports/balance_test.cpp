// The balance-sheet and profit-and-loss calculation without widgets: the
// account formulas (parentheses, sign suffixes per year, the "P" side and
// its detail texts), total formulas with subtraction and unknown Ids, the two
// passes and the totals-only recalculation, the descriptions, the integrity
// checks, the month list (month 13 with the year-end journals), the saving of
// a row's formula, the restore from the general database, and the result of
// the year in the report (transfer to the flagged rows, or the extra line).
#include <gtest/gtest.h>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "reports/balancecalc.h"
#include "reports/balancereport.h"
#include "services/informes_fixture.h"

namespace tallyra {
namespace {

// A layout data set as DatasetBalSituacion gives it, filled by hand.
struct Layout {
    explicit Layout(bool balance) : balance(balance) {
        std::vector<FieldDef> f{{"CODIGO", 'N', 10, 0},  {"ID", 'C', 10, 0},      {"CALCULO", 'N', 2, 0},
                                {"DESCRIP", 'C', 100, 0}, {"CUENTAS", 'C', 250, 0}, {"IMPACT", 'N', 13, 2},
                                {"IMPANT", 'N', 13, 2}};
        if (balance) f.push_back({"RTDOEJER", 'L', 1, 0});
        f.push_back({"NOTA", 'C', 10, 0});
        f.push_back({"CODOFICIAL", 'C', 10, 0});
        if (balance) {
            f.push_back({"DETACT", 'C', 999, 0});
            f.push_back({"DETANT", 'C', 999, 0});
        }
        ds.SetStructure(f);
        ds.Open();
    }
    void add(const char* id, int calculo, const char* cuentas, const char* descrip = "", bool rtdo = false) {
        codigo += 10;
        ds.Append();
        ds.FieldPut("CODIGO", Value::integer(codigo));
        ds.FieldPut("ID", Value::text(id));
        ds.FieldPut("CALCULO", Value::integer(calculo));
        ds.FieldPut("DESCRIP", Value::text(descrip));
        ds.FieldPut("CUENTAS", Value::text(cuentas));
        if (balance) ds.FieldPut("RTDOEJER", Value::logical(rtdo));
        ds.Update();
    }
    // The N and N-1 amounts of the first row with that Id.
    std::pair<double, double> importes(const char* id) {
        KeepPosition keep(ds);
        if (!ds.Locate("ID", Value::text(id))) return {-999999, -999999};
        return {ds.FieldGet("IMPACT").asNumber(), ds.FieldGet("IMPANT").asNumber()};
    }
    std::string campo(const char* id, const char* field) {
        KeepPosition keep(ds);
        ds.Locate("ID", Value::text(id));
        return ds.FieldGet(field).asText();
    }
    void pon(const char* id, double act) {
        ds.Locate("ID", Value::text(id));
        ds.FieldPut("IMPACT", Value::number(act));
        ds.Update();
    }
    bool balance;
    DataSet ds{"Layout"};
    int codigo = 0;
};

std::vector<SaldoCuenta> saldos() {
    // code, name, debits, credits of N, balance of N-1
    return {{"2800000000", "Amort. A", 0, 100, -40},     {"2810000000", "Amort. B", 0, 25, 0},
            {"4300000001", "Cliente 1", 500, 200, -70},  {"4300000002", "Cliente 2", 100, 400, 90},
            {"4300000003", "Cliente 3", 50, 50, 0},      {"5200000000", "Banco deuda", 0, 200, -300},
            {"7000000000", "Ventas", 10, 1010, -800}};
}

TEST(GetSaldos, ParenthesesChangeNothing) {
    auto a = GetSaldosBalance(saldos(), "(280)");
    auto b = GetSaldosBalance(saldos(), "280");
    EXPECT_DOUBLE_EQ(a.act, -100);
    EXPECT_DOUBLE_EQ(a.ant, -40);
    EXPECT_EQ(a.act, b.act);
    EXPECT_EQ(a.ant, b.ant);
    EXPECT_EQ(a.detAct, b.detAct);
    EXPECT_DOUBLE_EQ(GetSaldosBalance(saldos(), "(28)").act, -125);
    // Empty, text and zero pieces count nothing.
    EXPECT_DOUBLE_EQ(GetSaldosBalance(saldos(), " , abc, 0, (0)").act, 0);
}

TEST(GetSaldos, SignSuffixesSplitEachYearOnItsOwn) {
    struct Caso {
        const char* formula;
        double act, ant;
    } casos[] = {
        {"430", 0, 20},         // 300 - 300 + 0; -70 + 90
        {"430+", 300, 90},      // debit balances: N cliente 1, N-1 cliente 2
        {"430-", -300, -70},    // credit balances: N cliente 2, N-1 cliente 1
        {"430+, 430-", 0, 20},  // both halves make the whole
    };
    for (const Caso& c : casos) {
        auto r = GetSaldosBalance(saldos(), c.formula);
        EXPECT_DOUBLE_EQ(r.act, c.act) << c.formula;
        EXPECT_DOUBLE_EQ(r.ant, c.ant) << c.formula;
    }
    // The zero-balance account is in no detail; each year's detail has its own accounts.
    auto r = GetSaldosBalance(saldos(), "430+");
    EXPECT_EQ(r.detAct, "4300000001 [Cliente 1]: 300,00\r\n");
    EXPECT_EQ(r.detAnt, "4300000002 [Cliente 2]: 90,00\r\n");
    // Profit and loss: no suffixes ("430+" names no account), amounts turned.
    EXPECT_DOUBLE_EQ(GetSaldosPyG(saldos(), "430+").act, 0);
    auto p = GetSaldosPyG(saldos(), "(700)");
    EXPECT_DOUBLE_EQ(p.act, 1000);
    EXPECT_DOUBLE_EQ(p.ant, 800);
    EXPECT_TRUE(p.detAct.empty());
}

TEST(Calcular, LiabilityRowsShowCreditBalancesPositive) {
    ScopedRecordingInteraction rec;
    Layout l(true);
    l.add("P.C.1", 0, "520", "Deudas con entidades de credito");
    l.add("P", 1, "P.C.1", "TOTAL PATRIMONIO NETO Y PASIVO");
    l.add("A", 1, "", "TOTAL ACTIVO");
    l.add("DIF", 2, "P+-A");
    std::vector<SaldoCuenta> s{{"5200000000", "Banco deuda", 0, 200, -300}};
    TCalculoBalance calc(l.ds, true);
    ASSERT_TRUE(calc.Calcular(s));
    EXPECT_EQ(l.importes("P.C.1"), std::make_pair(200.0, 300.0));
    EXPECT_EQ(l.importes("DIF"), std::make_pair(200.0, 300.0));
    // The detail keeps the balance as the books show it.
    EXPECT_EQ(l.campo("P.C.1", "DETACT"), "5200000000 [Banco deuda]: -200,00\r\n");
    EXPECT_EQ(l.campo("P.C.1", "DETANT"), "5200000000 [Banco deuda]: -300,00\r\n");
    EXPECT_TRUE(calc.lCalc);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_GT(rec.eventsProcessed, 0);  // window messages run between account rows
    EXPECT_EQ(rec.waitDepth, 0);
}

TEST(Calcular, AccountsNoLineTakesAreNamedBesideTheDifference) {
    // A sign suffix reaches each year's balance on its own; groups 6 and 7
    // are placed by the line that takes the year's result, when there is one.
    const std::string titulo = ansi(u8"Cuentas con saldo y sin línea en el balance:\r\n");
    const std::string sinLinea = ansi(u8" con saldo y sin línea en el balance.\r\n");
    for (bool resultado : {true, false}) {
        SCOPED_TRACE(resultado);
        ScopedRecordingInteraction rec;
        Layout l(true);
        l.add("A.1", 0, "430+, 9");
        l.add("P.1", 0, "129", "Resultado del ejercicio", resultado);
        l.add("A", 1, "A.1", "TOTAL ACTIVO");
        l.add("P", 1, "P.1", "TOTAL PATRIMONIO NETO Y PASIVO");
        l.add("DIF", 2, "P+-A");
        std::vector<SaldoCuenta> s{{"4300000001", "Cliente 1", 500, 200, -70},
                                   {"4300000003", "Cliente 3", 50, 50, 0},
                                   {"7000000000", "Ventas", 0, 300, 70}};
        TCalculoBalance calc(l.ds, true);
        ASSERT_TRUE(calc.Calcular(s));
        std::string ventas = resultado ? "" : "7000000000 [Ventas]: -300,00\r\n";
        EXPECT_EQ(l.campo("DIF", "DETACT"), ventas.empty() ? "" : titulo + ventas);
        EXPECT_EQ(l.campo("DIF", "DETANT"),
                  titulo + "4300000001 [Cliente 1]: -70,00\r\n" + (resultado ? "" : "7000000000 [Ventas]: 70,00\r\n"));
        std::string log = "Cuenta 4300000001 [Cliente 1]" + sinLinea;
        if (!resultado) log += "Cuenta 7000000000 [Ventas]" + sinLinea;
        EXPECT_EQ(calc.cErrorLog, log);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, log);
    }
}

TEST(GetTotal, SubtractionAndUnknownIds) {
    ScopedRecordingInteraction rec;
    Layout l(false);
    l.add("A.I", 0, "");
    l.add("A.II", 0, "");
    l.add("A.III", 0, "");
    l.add("A-B", 0, "");  // Ids may hold hyphens
    TCalculoBalance calc(l.ds, false);
    l.pon("A.I", 10);
    l.pon("A.II", 20);
    l.pon("A.III", 5);
    l.pon("A-B", 1);
    double act = 0, ant = 0;
    calc.GetTotal("A.I+A.II+-A.III", act, ant);
    EXPECT_DOUBLE_EQ(act, 25);
    calc.GetTotal(" A-B + -A.I ++", act, ant);
    EXPECT_DOUBLE_EQ(act, -9);
    EXPECT_TRUE(calc.cErrorLog.empty());
    calc.GetTotal("A.I+X", act, ant);
    EXPECT_DOUBLE_EQ(act, 10);
    EXPECT_EQ(calc.cErrorLog, ansi(u8"No se encontró la información de la Cuenta: X\r\n"));
}

TEST(Calcular, PassesReadWhatRowsHoldAndTotalsFollowTypedAmounts) {
    ScopedRecordingInteraction rec;
    Layout l(false);
    l.add("1", 0, "700");
    l.add("2", 0, "(62)");
    l.add("T2", 2, "T1+1");  // a later pass reads T1's final amount
    l.add("T1", 1, "1+2+T3+NADA");  // T3 is of a later pass: still 0 here
    l.add("T3", 3, "T2");
    std::vector<SaldoCuenta> s{{"6220000000", "Reparaciones", 30, 0, 10}, {"7000000000", "Ventas", 0, 100, -50}};
    TCalculoBalance calc(l.ds, false);
    ASSERT_TRUE(calc.Calcular(s));
    EXPECT_EQ(l.importes("T1"), std::make_pair(70.0, 40.0));
    EXPECT_EQ(l.importes("T2"), std::make_pair(170.0, 90.0));
    EXPECT_EQ(l.importes("T3"), std::make_pair(170.0, 90.0));
    // One warning box after the calculation, one line per missing piece.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, "warning");
    EXPECT_EQ(rec.messages[0].text, ansi(u8"No se encontró la información de la Cuenta: NADA\r\n"));

    // A typed amount updates every total above it; a full calculation restores
    // it. The totals are not set to 0 first: T1 now reads what T3 held.
    l.pon("1", 1000);
    ASSERT_TRUE(calc.CalcularTotales());
    EXPECT_EQ(l.importes("T1").first, 1000 - 30 + 170);
    EXPECT_EQ(l.importes("T2").first, 1140 + 1000);
    EXPECT_EQ(l.importes("T3").first, 2140);
    EXPECT_TRUE(calc.lCalc);
    ASSERT_TRUE(calc.Calcular(s));
    EXPECT_EQ(l.importes("1").first, 100);
    EXPECT_EQ(l.importes("T3").first, 170);
}

TEST(Calcular, NoSecondCalculationWhileOneRuns) {
    Layout l(false);
    l.add("1", 0, "700");
    TCalculoBalance calc(l.ds, false);
    int nested = -1;
    struct Reentrant : RecordingInteraction {
        std::function<void()> f;
        void processEvents() override {
            if (f) std::exchange(f, nullptr)();
        }
    } rec;
    Interaction* prev = setInteraction(&rec);
    rec.f = [&] { nested = calc.Calcular({}) ? 1 : 0; };
    EXPECT_TRUE(calc.Calcular({{"7000000000", "Ventas", 0, 100, 0}}));
    setInteraction(prev);
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(calc.running());
    EXPECT_EQ(l.importes("1").first, 100);
}

TEST(Descripciones, PageAndReport) {
    struct Caso {
        const char* id;
        std::string pagBal, pagPyg, bal, pyg;
    } casos[] = {
        {"A", "Texto", "A. Texto", "Texto", "A) Texto"},
        {"A.B", "   B) Texto", "   B) Texto", "B) Texto", "A.B) Texto"},
        {"A.B.II", "      II. Texto", "      II. Texto", "   II. Texto", "A.B.II) Texto"},
        {"P.A-1", "   A-1) Texto", "   A-1) Texto", "A-1) Texto", "P.A-1) Texto"},
        {"4", "Texto", "4. Texto", "Texto", "  4. Texto"},
        {"1.a", "   a) Texto", "   a) Texto", "a) Texto", "     a) Texto"},
        {"1.a:3", "   a:3) Texto", "   a:3) Texto", "a:3) Texto", "        a3) Texto"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(descripcionFila(c.id, "Texto", true), c.pagBal) << c.id;
        EXPECT_EQ(descripcionFila(c.id, "Texto", false), c.pagPyg) << c.id;
        EXPECT_EQ(BALDESCRIP(c.id, "Texto"), c.bal) << c.id;
        EXPECT_EQ(PYGDESCRIP(c.id, "Texto"), c.pyg) << c.id;
    }
}

TEST(Colores, TotalRows) {
    // The difference row is red while either year's amount is not 0 at the cent.
    for (auto [importes, rojo] : std::vector<std::pair<std::pair<double, double>, bool>>{
             {{0, 0}, false}, {{0.004, -0.001}, false}, {{0.01, 0}, true}, {{0, -125.3}, true}}) {
        SCOPED_TRACE(importes.first);
        EXPECT_EQ(coloresFila("DIF", 5, "P+-A", true, importes).fondo, rojo ? 255 : -1);
        EXPECT_EQ(coloresFila("DIF", 5, "P+-A", true, importes).texto, rojo ? 16777215 : -1);
        EXPECT_TRUE(coloresFila("DIF", 5, "P+-A", true, importes).negrita);
    }
    EXPECT_EQ(coloresFila("A", 3, "A.A+A.B", true).fondo, 8421376);
    EXPECT_EQ(coloresFila("A.B", 2, "x", true).fondo, 12632256);
    EXPECT_EQ(coloresFila("A.B.II", 1, "x", true).fondo, -1);
    EXPECT_TRUE(coloresFila("A.B.II", 1, "x", true).negrita);
    EXPECT_EQ(coloresFila("P.A-1", 2, "x", true).fondo, -1);  // Ids with a hyphen keep the grid's colour
    EXPECT_FALSE(coloresFila("A.B.II.1", 0, "430", true).negrita);
    EXPECT_EQ(coloresFila("A", 1, "", false).fondo, 12632256);
    EXPECT_EQ(coloresFila("1", 1, "1.a+1.b", false).fondo, -1);
}

TEST(Integridad, BalanceReportsSharedPiecesFromBothSides) {
    Layout l(true);
    l.add("A.1", 0, "430+, (490), 572");
    l.add("P.1", 0, "430-, 572,400");
    l.add("A", 1, "A.1, 572");  // total rows are not looked at
    TCalculoBalance calc(l.ds, true);
    EXPECT_EQ(calc.CheckIntegridadBalance(),
              ansi(u8"La cuenta 572 del grupo A.1 se está usando en el grupo P.1\r\n"
                   u8"La cuenta 572 del grupo P.1 se está usando en el grupo A.1\r\n"));
    Layout ok(true);
    ok.add("A.1", 0, "430+, 2");
    ok.add("P.1", 0, "430-, 1");
    TCalculoBalance calcOk(ok.ds, true);
    EXPECT_EQ(calcOk.CheckIntegridadBalance(), ansi(u8"No se enontró ningún error"));
}

TEST(Integridad, ProfitAndLossListsAccountsNoRowReaches) {
    ScopedRecordingInteraction rec;
    Layout l(false);
    l.add("1", 0, "700, (6220)");
    std::vector<SaldoCuenta> s{{"6220000000", "R", 30, 0, 0},
                               {"6230000000", "S", 0, 0, 50},  // no movement in year N
                               {"6290000000", "O", 10, 10, 0},
                               {"5720000000", "B", 10, 0, 0},
                               {"7000000000", "V", 0, 100, 0}};
    TCalculoBalance calc(l.ds, false);
    EXPECT_EQ(calc.CheckIntegridadPyG(s), "Cuenta 6290000000 no reflejada.\r\n");
    EXPECT_EQ(l.importes("1").first, 70);  // it calculates first
}

TEST(ConfigFila, AFailedSaveShowsThePreviousFormula) {
    ScopedRecordingInteraction rec;
    Layout l(true);
    l.add("A.1", 0, "430");
    l.ds.GoTop();
    long long codigo = 0;
    std::string guardadas;
    auto ok = [&](long long c, const std::string& cuentas, const std::string&) {
        codigo = c;
        guardadas = cuentas;
        return true;
    };
    EXPECT_TRUE(guardaConfigFila(l.ds, "  431, 432 ", " 7 ", ok));
    EXPECT_EQ(codigo, 10);
    EXPECT_EQ(guardadas, "431, 432");
    EXPECT_EQ(l.campo("A.1", "CUENTAS"), "431, 432");
    EXPECT_EQ(l.campo("A.1", "NOTA"), "7");
    EXPECT_FALSE(guardaConfigFila(l.ds, "999", "", [](long long, const std::string&, const std::string&) {
        return false;
    }));
    EXPECT_EQ(l.campo("A.1", "CUENTAS"), "431, 432");
    EXPECT_EQ(l.campo("A.1", "NOTA"), "7");
    EXPECT_EQ(rec.last(), ansi(u8"No se pudo actualizar la tabla de configuración"));
}

TEST(Resultado, DifferenceRowAndExtraLines) {
    std::vector<FilaInforme> filas{{"A", "TOTAL ACTIVO", "", 1, false, 1000, 900},
                                   {"DIF", "Diferencia", "", 2, false, 150, -40},
                                   {"X", "ultima", "", 0, false, 7, 7}};
    DiferenciaBalance d = diferenciaBalance(filas);  // the DIF row, not the last one
    EXPECT_EQ(d.d1, 150);
    EXPECT_EQ(d.d2, -40);
    EXPECT_EQ(diferenciaBalance({{"A", "", "", 1, false, 5, 5}}).d1, 0);
    // Without the transfer: the loss goes to total assets, the profit to the other side.
    EXPECT_EQ(importeBalance("A", false, 1000, 150, false), 1150);
    EXPECT_EQ(importeBalance("P", true, 850, 150, false), 850);
    EXPECT_EQ(importeBalance("P", true, 900, -40, false), 940);
    EXPECT_EQ(importeBalance("A", false, 900, -40, false), 900);
    // With it: the flagged rows take the result.
    EXPECT_EQ(importeBalance("P", true, 1150, 150, true), 1000);
    EXPECT_EQ(importeBalance("A", false, 1000, 150, true), 1000);

    auto perdida = lineaResultado("TOTAL ACTIVO (A + B)", {150, -40}, false, true);
    ASSERT_TRUE(perdida);
    EXPECT_EQ(perdida->texto, "*) PERDIDA");
    EXPECT_EQ(perdida->act, 150);
    EXPECT_FALSE(perdida->ant);
    auto ganancia = lineaResultado("TOTAL PATRIMONIO NETO Y PASIVO", {150, -40}, false, true);
    ASSERT_TRUE(ganancia);
    EXPECT_EQ(ganancia->texto, "*) GANANCIA");
    EXPECT_FALSE(ganancia->act);
    EXPECT_EQ(ganancia->ant, 40);
    // A previous-year-only profit prints nothing without the N-1 column.
    EXPECT_FALSE(lineaResultado("TOTAL PATRIMONIO NETO Y PASIVO", {150, -40}, false, false));
    EXPECT_FALSE(lineaResultado("TOTAL ACTIVO", {150, -40}, true, true));
    EXPECT_FALSE(lineaResultado("Total activo", {150, -40}, false, true));  // case-sensitive
}

// The laid-out text of a report, line by line (items of one line joined by "|").
std::vector<std::string> lineas(const ReportDocument& doc) {
    std::vector<std::string> out;
    for (const ReportPage& p : doc.pages) {
        double y = -1;
        for (const ReportItem& it : p.items) {
            if (it.kind != ReportItem::Kind::Text) continue;
            if (out.empty() || it.y != y) out.emplace_back();
            else out.back() += "|";
            out.back() += it.text;
            y = it.y;
        }
    }
    return out;
}

int indice(const std::vector<std::string>& l, std::string_view part) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i].find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// A company whose books lose 150 in 2024: 6000 spends 150 from the bank.
class LossCompany : public test::LedgerCompanyTest {};

TEST_F(LossCompany, Month13IncludesTheYearEndJournals) {
    ScopedRecordingInteraction rec;
    DataSet ds;
    std::string tabla;
    ASSERT_TRUE(srv.DatasetPyG(ds, tabla));
    EXPECT_EQ(tabla, "PygPyme");
    TCalculoBalance calc(ds, false);
    ASSERT_TRUE(calc.Calcular(srv, 2024, 12));
    auto importe = [&ds](const char* id) {
        ds.Locate("ID", Value::text(id));
        return std::make_pair(ds.FieldGet("IMPACT").asNumber(), ds.FieldGet("IMPANT").asNumber());
    };
    EXPECT_EQ(importe("1"), std::make_pair(150.0, 100.0));  // sales without the regularization
    ASSERT_TRUE(calc.Calcular(srv, 2024, 13));
    EXPECT_EQ(importe("1"), std::make_pair(0.0, 0.0));  // closed into 129 in both years
    EXPECT_EQ(mesesLista().size(), 13u);
    EXPECT_EQ(mesesLista()[12], ansi(u8"diciembre (después de regularización)"));
}

// Before the year is closed the result line holds the result of groups 6 and
// 7, so the page shows no difference and the printout, with or without the
// transfer, prints the page's own figures.
TEST_F(LossCompany, TheOpenYearsResultIsInItsLineOnThePageAndThePrintout) {
    ScopedRecordingInteraction rec;
    db().Execute("DELETE FROM Apuntes WHERE Fecha >= '2024-01-01'");
    linea(30, "1", "2024-02-01", "6000000000", "D", 150, "Compra");
    linea(30, "1", "2024-02-01", "5720000000", "H", 150, "Compra");
    DataSet ds;
    std::string tabla;
    ASSERT_TRUE(srv.DatasetBalSituacion(ds, tabla));
    TCalculoBalance calc(ds, true);
    ASSERT_TRUE(calc.Calcular(srv, 2024, 12));
    std::vector<FilaInforme> filas = filasInforme(ds);
    DiferenciaBalance d = diferenciaBalance(filas);
    EXPECT_EQ(d.d1, 0);
    EXPECT_EQ(d.d2, 0);
    auto fila = [&filas](const char* id) {
        return *std::find_if(filas.begin(), filas.end(), [id](const FilaInforme& f) { return f.id == id; });
    };
    EXPECT_EQ(fila("A").act, -150);  // the bank paid out and nothing else happened in 2024
    EXPECT_EQ(fila("P.1.VII").act, -150);
    EXPECT_EQ(fila("P").act, -150);

    OpcionesInforme o;
    o.cMes = "diciembre";
    o.nPer = 2024;
    o.empresa = ReportCompany{"ACME", "B1", 2024};
    for (bool traspaso : {true, false}) {
        o.traspaso = traspaso;
        auto rep = informeBalance(ds, o);
        auto l = lineas(rep->layout());
        EXPECT_EQ(indice(l, "*) PERDIDA"), -1) << traspaso;
        EXPECT_EQ(indice(l, "*) GANANCIA"), -1) << traspaso;
        EXPECT_EQ(indice(l, "Diferencia"), -1);  // the difference row is not printed
        int vii = indice(l, "VII. Resultado del ejercicio");
        ASSERT_GE(vii, 0);
        EXPECT_NE(l[vii].find("-150,00"), std::string::npos) << l[vii];
        EXPECT_NE(l[indice(l, "TOTAL PATRIMONIO NETO")].find("-150,00"), std::string::npos);
        EXPECT_NE(l[indice(l, "TOTAL ACTIVO")].find("-150,00"), std::string::npos);
        // Equity and liabilities start a new page.
        const ReportDocument& doc = rep->document();
        ASSERT_EQ(doc.pages.size(), 2u);
        bool paginaDos = false;
        for (const ReportItem& it : doc.pages[1].items) paginaDos |= it.text.find("Patrimonio neto") == 0;
        EXPECT_TRUE(paginaDos);
    }
}

TEST_F(LossCompany, RestoreFromTheGeneralDatabase) {
    ScopedRecordingInteraction rec;
    db().Execute("UPDATE BalancePyme SET Cuentas = 'X' WHERE Id = 'A.A.I'");
    db().Execute("DELETE FROM BalancePyme WHERE Id = 'DIF'");
    auto cuentas = [this] {
        return db().QueryValue("SELECT Cuentas FROM BalancePyme WHERE Id = 'A.A.I'").asText();
    };
    auto attached = [this] { return db().QueryArray("PRAGMA database_list").size(); };
    std::size_t before = attached();
    // A missing general file fails, keeps the table and leaves nothing attached.
    EXPECT_FALSE(restauraLayout(db(), pathToAnsi(root.path() / "Data" / "Nada" / "General.db"), "BalancePyme"));
    EXPECT_EQ(cuentas(), "X");
    EXPECT_EQ(attached(), before);
    EXPECT_FALSE(restauraLayout(db(), pathToAnsi(general()), "Cuentas"));  // only the layout tables
    EXPECT_TRUE(restauraLayout(db(), pathToAnsi(general()), "BalancePyme"));
    EXPECT_EQ(cuentas(), "20, (280), (290)");
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM BalancePyme WHERE Id = 'DIF'").asInteger(), 1);
    EXPECT_EQ(attached(), before);
    EXPECT_TRUE(restauraLayout(db(), pathToAnsi(general()), "PygPyme"));
}

}  // namespace
}  // namespace tallyra
