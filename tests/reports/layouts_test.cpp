// The six official layouts of the template: on a company with one line on
// every account of groups 1 to 7 of the default chart, in the open year and
// the year before (some accounts on their unusual side), every account with
// a balance lands in exactly one line of its statement (the balance sheet for
// groups 1 to 5, the profit and loss for 6 and 7), the integrity checks find
// nothing, no formula names a missing line, total assets equal total equity
// and liabilities once the year's result is placed (either way), and the
// balance sheet's difference is the profit-and-loss result. Every account
// the template chart can hold lands in exactly one line of each model; an
// account in no line is named beside the difference; the headings and account
// lists are the official models' (tests/fixtures/pgc) but for the lines and
// accounts a table lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "reports/balancecalc.h"
#include "reports/balancereport.h"
#include "services/services_fixture.h"
#include "test_support/files.h"

namespace tallyra {
namespace {

// Adds to the company file one line on every account of groups 1 to 7 in both 2023 and 2024. Each
// year is balanced on cash, and 2024 is the open year.
class Layouts : public test::CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        // An ASSERT inside the base SetUp or inside periodo returns only from that function, so
        // the fatal failure is checked here before going on.
        if (HasFatalFailure()) return;
        periodo(2024);
        if (HasFatalFailure()) return;
        // The accounts of the company's chart, in code order. The order fixes the counter i below,
        // and so which accounts are flipped and their amounts. The guard of more than 150 makes
        // sure the chart is there.
        Rows cuentas = db().QueryArray("SELECT Codigo, Tipo FROM Cuentas WHERE substr(Codigo, 1, 1) BETWEEN '1' AND '7' "
                                       "ORDER BY Codigo");
        ASSERT_GT(cuentas.size(), 150u);
        // The hundreds of inserts go in one transaction, committed once at the end.
        db().BeginTrans();
        for (int anio : {2023, 2024}) {
            double neto = 0;
            int i = 0;
            for (const Row& c : cuentas) {
                ++i;
                // An account of type H keeps the credit side; every other type gets the debit
                // side.
                std::string tipo = c[1].asText() == "H" ? "H" : "D";
                // Some accounts on their unusual side, not the same ones each year.
                if (i % (anio == 2024 ? 4 : 3) == 0) tipo = tipo == "D" ? "H" : "D";
                // The amounts grow with i. In 2024 i = 1 gives 11.37; in 2023 i = 1 gives 5.5 and
                // i = 2 gives 6.
                double importe = anio == 2024 ? 10 + i + 0.37 : 5 + i * 0.5;
                // neto is debits minus credits over all the lines of the year.
                neto += tipo == "D" ? importe : -importe;
                linea(anio, c[0].asText(), tipo, importe);
            }
            // One more line on cash, of |neto| on the side that cancels it, makes the year's
            // entries balance. For example, neto = 120 gives a credit of 120.
            linea(anio, "5720000000", neto > 0 ? "H" : "D", std::abs(neto));
        }
        db().CommitTrans();
    }
    // The entry number is the year and the date is 30 June. Amounts are rounded to cents before
    // they are stored.
    void linea(int anio, const std::string& cuenta, const std::string& tipo, double importe) {
        db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                     "VALUES (?, '1', ?, ?, ?, ?, 'Prueba')",
                     Params{Value::integer(anio), Value::text(std::to_string(anio) + "-06-30"), Value::text(cuenta),
                            Value::text(tipo), Value::number(Round(importe, 2))});
    }
    // Sets the balance-sheet and profit-and-loss model together. The config record is refreshed so
    // that the next dataset reads the new choice. The test below expects 1, 2 and 3 to give the
    // Normal, Abreviado and Pyme tables.
    void modelo(int tip) {
        db().Execute("UPDATE Config SET TipBalSit = ?, TipPyG = ?", {Value::integer(tip), Value::integer(tip)});
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
};

// Counts the layout rows whose own formula gives the account a nonzero amount in the chosen year.
// It uses the balance-sheet rule or the profit-and-loss rule, and collects the matching Ids in
// donde for the failure message.
int lineasQueLaRecogen(const std::vector<FilaInforme>& filas, const DataSet& ds, const SaldoCuenta& s, bool balance,
                       bool anterior, std::string& donde) {
    int n = 0;
    // FieldPos is 1-based, so each index into the row subtracts 1.
    int pos = ds.FieldPos("CUENTAS");
    for (long i = 0; i < ds.RecCount(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
        // Rows with Calculo above 0 are skipped: only the rows that take accounts are counted.
        if (r[ds.FieldPos("CALCULO") - 1].asNumber() > 0) continue;
        ImportesCuenta imp = balance ? GetSaldosBalance({s}, r[pos - 1].asText()) : GetSaldosPyG({s}, r[pos - 1].asText());
        if ((anterior ? imp.ant : imp.act) != 0) {
            ++n;
            donde += " " + r[ds.FieldPos("ID") - 1].asText();
        }
    }
    (void)filas;
    return n;
}

TEST_F(Layouts, EveryAccountLandsOnceAndBothSidesAgree) {
    const char* balances[] = {"BalanceNormal", "BalanceAbreviado", "BalancePyme"};
    const char* pygs[] = {"PygNormal", "PygAbreviado", "PygPyme"};
    for (int tip = 1; tip <= 3; ++tip) {
        SCOPED_TRACE(balances[tip - 1]);
        modelo(tip);
        // Records every message of this model's checks and calculations. The assertions below
        // require none.
        ScopedRecordingInteraction rec;
        DataSet bal, pyg;
        std::string tBal, tPyg;
        ASSERT_TRUE(srv.DatasetBalSituacion(bal, tBal));
        ASSERT_TRUE(srv.DatasetPyG(pyg, tPyg));
        EXPECT_EQ(tBal, balances[tip - 1]);
        EXPECT_EQ(tPyg, pygs[tip - 1]);

        // The second argument chooses the statement: true for the balance sheet, false for profit
        // and loss.
        TCalculoBalance cBal(bal, true), cPyg(pyg, false);
        EXPECT_EQ(cBal.CheckIntegridadBalance(), ansi(u8"No se enontró ningún error"));
        EXPECT_EQ(cPyg.CheckIntegridadPyG(srv, 2024, 12), ansi(u8"No se enontró ningún error"));
        ASSERT_TRUE(cBal.Calcular(srv, 2024, 12));
        EXPECT_TRUE(rec.messages.empty()) << rec.last();  // no formula names a missing line

        // Every account with a balance, in each year, in exactly one line of its statement.
        int vistas = 0;
        // The balances of every account come from the balance-sheet calculation. The current year
        // is debit minus credit, and the previous year is sdoant.
        for (const SaldoCuenta& s : cBal.saldos()) {
            char g = s.cuenta[0];
            // Groups 1 to 5 belong to the balance sheet and 6 and 7 to profit and loss, so each
            // account must be counted once in one statement and zero times in the other.
            bool enBalance = g >= '1' && g <= '5';
            for (bool anterior : {false, true}) {
                double saldo = anterior ? s.sdoant : s.debe - s.haber;
                // Balances that round to zero cents are skipped, since no line has to take them.
                if (Round(saldo, 2) == 0) continue;
                ++vistas;
                std::string donde;
                EXPECT_EQ(lineasQueLaRecogen({}, bal, s, true, anterior, donde), enBalance ? 1 : 0)
                    << s.cuenta << (anterior ? " N-1:" : " N:") << donde;
                donde.clear();
                EXPECT_EQ(lineasQueLaRecogen({}, pyg, s, false, anterior, donde), enBalance ? 0 : 1)
                    << s.cuenta << (anterior ? " N-1:" : " N:") << donde;
            }
        }
        // Over 150 accounts in two years give well over 300 nonzero balances. Fewer would mean
        // most accounts were never checked.
        EXPECT_GT(vistas, 300);

        // The rows the report rules need.
        std::vector<FilaInforme> fb = filasInforme(bal), fp = filasInforme(pyg);
        ASSERT_FALSE(fb.empty());
        EXPECT_EQ(fb.back().id, "DIF");
        auto fila = [](const std::vector<FilaInforme>& f, const char* id) {
            auto it = std::find_if(f.begin(), f.end(), [id](const FilaInforme& x) { return x.id == id; });
            EXPECT_NE(it, f.end()) << id;
            return it == f.end() ? FilaInforme{} : *it;
        };
        FilaInforme a = fila(fb, "A"), p = fila(fb, "P");
        // rfind with position 0 tests whether the heading starts with the text.
        EXPECT_EQ(a.descrip.rfind("TOTAL ACTIVO", 0), 0u);
        EXPECT_EQ(p.descrip.rfind("TOTAL PATRIMONIO", 0), 0u);
        EXPECT_TRUE(std::any_of(fb.begin(), fb.end(),
                                [](const FilaInforme& f) { return f.descrip.rfind("Patrimonio neto", 0) == 0; }));
        for (const FilaInforme& f : fb) {
            // Every Id is at most 10 characters long and every Calculo lies between 0 and 6.
            EXPECT_LE(f.id.size(), 10u) << f.id;
            EXPECT_TRUE(f.calculo >= 0 && f.calculo <= 6) << f.id;
        }

        // The year is not closed: its result is in its line, and total assets
        // and total equity and liabilities agree, both ways, with no difference.
        DiferenciaBalance d = diferenciaBalance(fb);
        EXPECT_EQ(d.d1, 0);
        EXPECT_EQ(d.d2, 0);
        // Total assets and total equity and liabilities must agree with the transfer off and with
        // it on.
        for (bool traspaso : {false, true}) {
            EXPECT_DOUBLE_EQ(importeBalance("A", a.rtdoEjer, a.act, d.d1, traspaso),
                             importeBalance("P", p.rtdoEjer, p.act, d.d1, traspaso));
            EXPECT_DOUBLE_EQ(importeBalance("A", a.rtdoEjer, a.ant, d.d2, traspaso),
                             importeBalance("P", p.rtdoEjer, p.ant, d.d2, traspaso));
        }

        // The result line is account 129 and the profit-and-loss result.
        ASSERT_TRUE(cPyg.Calcular(srv, 2024, 12));
        fp = filasInforme(pyg);
        ASSERT_FALSE(fp.empty());
        const FilaInforme& resultado = fp.back();
        EXPECT_EQ(upperAscii(resultado.descrip).rfind("RESULTADO DEL EJERCICIO (", 0), 0u) << resultado.descrip;
        const FilaInforme vii = fila(fb, "P.1.VII");
        const ImportesCuenta c129 = GetSaldosBalance(cBal.saldos(), "129");
        // A nonzero result keeps the comparison from passing trivially on zeros.
        EXPECT_NE(toCents(resultado.act), 0);
        EXPECT_EQ(toCents(vii.act), toCents(resultado.act - c129.act));
        EXPECT_EQ(toCents(vii.ant), toCents(resultado.ant - c129.ant));
        EXPECT_TRUE(rec.messages.empty()) << rec.last();
    }
}

// The layouts as a new company gets them, without entries.
class LayoutRows : public test::CompanyFileTest {
protected:
    // Sets both models together and refreshes the config, as in the Layouts fixture.
    void modelo(int tip) {
        db().Execute("UPDATE Config SET TipBalSit = ?, TipPyG = ?", {Value::integer(tip), Value::integer(tip)});
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
};

TEST_F(LayoutRows, EveryAccountTheChartCanHoldLandsInExactlyOneLineOfEachModel) {
    // Each grouping code of the template chart as the first digits of a
    // ten-digit account, with 0 after it (2400000001 under 240, 5520000001
    // under 552): debit and credit balances alike. 5585 is of the normal
    // plan, not of the chart, and may be opened by hand.
    Rows grupos = db().QueryArray("SELECT Codigo FROM CtasAgrup WHERE substr(Codigo, 1, 1) BETWEEN '1' AND '7' "
                                  "UNION ALL SELECT '5585' ORDER BY 1");
    ASSERT_GT(grupos.size(), 400u);
    for (int tip = 1; tip <= 3; ++tip) {
        SCOPED_TRACE(tip);
        modelo(tip);
        DataSet bal, pyg;
        ASSERT_TRUE(srv.DatasetBalSituacion(bal));
        ASSERT_TRUE(srv.DatasetPyG(pyg));
        for (const Row& g : grupos) {
            std::string cuenta = g[0].asText();
            // Padding to nine digits and appending 1: "240" becomes "2400000001" and "5585"
            // becomes "5585000001".
            cuenta.resize(9, '0');
            cuenta += '1';
            // Codes start with 1 to 7, so a first digit up to '5' means the balance sheet.
            const bool enBalance = cuenta[0] <= '5';
            for (double saldo : {100.0, -100.0}) {
                // A positive amount is a debit of 100 and a negative one a credit of 100. The same
                // balance is checked for both years.
                SaldoCuenta s{cuenta, "", saldo > 0 ? saldo : 0, saldo < 0 ? -saldo : 0, saldo};
                for (bool anterior : {false, true}) {
                    std::string donde;
                    EXPECT_EQ(lineasQueLaRecogen({}, bal, s, true, anterior, donde), enBalance ? 1 : 0)
                        << cuenta << " " << saldo << ":" << donde;
                    donde.clear();
                    EXPECT_EQ(lineasQueLaRecogen({}, pyg, s, false, anterior, donde), enBalance ? 0 : 1)
                        << cuenta << " " << saldo << ":" << donde;
                }
            }
        }
    }
}

TEST_F(LayoutRows, AnAccountInNoLineIsNamedBesideTheDifference) {
    periodo(2024);
    if (HasFatalFailure()) return;
    struct Caso {
        int tip;
        const char* cuenta;
        // Each case gives the model, the account, and the difference expected when that account
        // alone has a balance.
        double dif;  // the difference row: 0 when the account has its line
    } casos[] = {
        {1, "5520000001", 0},   {2, "5520000001", 0},   {3, "5520000001", 0},
        {1, "1600000001", 0},   {3, "2400000001", 0},   {3, "5585000001", 0},
        {3, "1330000001", 100},  // not of the SME chart: no line of its balance takes it
    };
    // Creates the five accounts. Their names reappear in the detail and in the warning checked
    // below.
    db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5520000001', 'Vinculada', 'D'), "
                 "('1600000001', 'Deuda vinculada', 'H'), ('2400000001', 'Participada', 'D'), "
                 "('5585000001', 'Socio pasivo', 'D'), ('1330000001', 'Ajuste', 'H')");
    int asiento = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cuenta) + " " + std::to_string(c.tip));
        modelo(c.tip);
        // The entries are cleared for each case, so only this account and cash have a balance.
        db().Execute("DELETE FROM Apuntes");
        ++asiento;
        // The account is debited 100 against a credit to cash, so the entry balances.
        for (auto [cuenta, tipo] : {std::pair{c.cuenta, "D"}, std::pair{"5720000000", "H"}})
            db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                         "VALUES (?, '1', '2024-03-01', ?, ?, 100, 'Prueba')",
                         Params{Value::integer(asiento), Value::text(cuenta), Value::text(tipo)});
        // The recorder is created for each case, so a warning from one case never counts in
        // another.
        ScopedRecordingInteraction rec;
        DataSet bal;
        ASSERT_TRUE(srv.DatasetBalSituacion(bal));
        TCalculoBalance calc(bal, true);
        ASSERT_TRUE(calc.Calcular(srv, 2024, 12));
        std::vector<FilaInforme> f = filasInforme(bal);
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(f.back().id, "DIF");
        // Traced: for 1330000001 in the Pyme model the 100 debit lands in no line, so the
        // difference is 100. Every other case gives 0.
        EXPECT_EQ(toCents(f.back().act), toCents(c.dif));
        ASSERT_TRUE(bal.Locate("ID", Value::text("DIF")));
        // DETACT of the difference row holds the list of accounts left out. It is empty when every
        // balance has a line.
        std::string detalle = bal.FieldGet("DETACT").asText();
        if (c.dif == 0) {
            EXPECT_TRUE(rec.messages.empty()) << rec.last();
            EXPECT_EQ(detalle, "");
        } else {
            std::string nombre = db().QueryValue("SELECT Nombre FROM Cuentas WHERE Codigo = ?",
                                                 Params{Value::text(c.cuenta)}).asText();
            // The detail names the account and its 100 as "100,00" with CRLF line ends. The
            // warning then repeats the account and its name.
            EXPECT_EQ(detalle, ansi(u8"Cuentas con saldo y sin línea en el balance:\r\n") + c.cuenta + " [" +
                                   nombre + "]: 100,00\r\n");
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].kind, "warning");
            EXPECT_EQ(rec.messages[0].text, "Cuenta " + std::string(c.cuenta) + " [" + nombre + "]" +
                                                ansi(u8" con saldo y sin línea en el balance.\r\n"));
        }
    }
}

// One line of a statement as the official model and a layout both have it:
// its label (letter, numeral or number), its heading and its accounts.
struct Partida {
    // etiqueta is the line's label without its closing bracket or full stop, such as "VII", "A-2"
    // or "a". It is empty when the line has none.
    std::string etiqueta, titulo;
    std::vector<std::string> cuentas;
};

// Lower case of the UTF-8 text, Spanish capitals included; the closing full
// stop, blanks and the sum in brackets of a total left out.
std::string tituloComparable(std::string t) {
    // The accented capitals are replaced one by one because lowerAscii only lowers ASCII letters.
    // Each replacement covers every occurrence.
    for (auto [mayus, minus] : {std::pair{u8"Á", u8"á"}, {u8"É", u8"é"}, {u8"Í", u8"í"}, {u8"Ó", u8"ó"},
                                {u8"Ú", u8"ú"}, {u8"Ñ", u8"ñ"}}) {
        std::string m(reinterpret_cast<const char*>(mayus)), n(reinterpret_cast<const char*>(minus));
        for (std::size_t p; (p = t.find(m)) != std::string::npos;) t.replace(p, m.size(), n);
    }
    t = lowerAscii(t);
    // Removes a closing bracket that contains a plus, with the blanks around it. For example
    // "resultado (1 + 2)" becomes "resultado".
    t = std::regex_replace(t, std::regex(R"(\s*\([^()]*\+[^()]*\)\s*$)"), "");
    while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.pop_back();
    return t;
}

// The accounts of a formula without parentheses, sign suffixes or the
// asterisk of the models, sorted.
std::vector<std::string> cuentasComparables(const std::string& formula) {
    std::vector<std::string> out;
    // Each part returned by GETCUENTAS loses its '+', '-', '*' and blanks, and parts left empty
    // are dropped.
    for (std::string p : GETCUENTAS(formula)) {
        std::erase_if(p, [](char c) { return c == '+' || c == '-' || c == '*' || c == ' '; });
        if (!p.empty()) out.push_back(p);
    }
    // Sorting and removing duplicates leaves a set. set_difference in diferencias requires sorted
    // input.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<Partida> modeloOficial(const std::string& fichero) {
    std::vector<Partida> out;
    // The fixture has one line per entry: the heading, then a tab and the accounts when there are
    // any. Blank lines and lines starting with '#' are skipped.
    std::istringstream in(slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "tests/fixtures/pgc" / fichero));
    // Matches labels such as "A)", "A-1)", "A.1)", "a)", "a1)", "VII." or "12." followed by blanks
    // and the heading.
    static const std::regex etiqueta(R"(^((?:[A-Z](?:-\d)?|[A-Z]\.\d|[a-z]\d?)\)|(?:[IVX]+|\d+)\.)\s+(.*)$)");
    for (std::string linea; std::getline(in, linea);) {
        if (linea.empty() || linea[0] == '#') continue;
        std::size_t tab = linea.find('\t');
        std::string titulo = linea.substr(0, tab), cuentas = tab == std::string::npos ? "" : linea.substr(tab + 1);
        Partida p;
        std::smatch m;
        if (std::regex_match(titulo, m, etiqueta)) {
            p.etiqueta = m[1].str();
            // Drops the closing ')' or '.': "A-2)" becomes "A-2" and "VII." becomes "VII".
            p.etiqueta.pop_back();
            titulo = m[2].str();
        }
        p.titulo = tituloComparable(titulo);
        p.cuentas = cuentasComparables(cuentas);
        out.push_back(std::move(p));
    }
    return out;
}

// Reads a layout table in Codigo order, skipping the difference row, which the official models do
// not have.
std::vector<Partida> layout(TMyDataSource& db, const std::string& tabla, bool balance) {
    std::vector<Partida> out;
    for (const Row& r : db.QueryArray("SELECT Id, Calculo, Descrip, Cuentas FROM " + tabla + " ORDER BY Codigo")) {
        std::string id = r[0].asText();
        if (id == "DIF") continue;
        Partida p;
        if (balance) {
            // On the balance sheet the label is the Id's last segment: "A.B.VI" gives "VI", and an
            // Id with no dot gives an empty label.
            std::size_t punto = id.rfind('.');
            p.etiqueta = punto == std::string::npos ? "" : id.substr(punto + 1);
        } else {
            p.etiqueta = id;
            // On profit and loss the Id is the label, unless it starts with a digit and has a dot.
            // Then what follows the first dot is kept, so "14.c" gives "c". Colons are removed
            // either way.
            if (std::size_t punto = id.find('.'); punto != std::string::npos && std::isdigit(id[0]))
                p.etiqueta = id.substr(punto + 1);
            std::erase(p.etiqueta, ':');
        }
        // The description is converted to UTF-8 so that it compares with the UTF-8 fixture.
        p.titulo = tituloComparable(toUtf8(r[2].asText()));
        // Only rows that take accounts (Calculo 0 or below) get a list. Computed rows compare with
        // no accounts.
        if (r[1].asInteger() <= 0) p.cuentas = cuentasComparables(r[3].asText());
        out.push_back(std::move(p));
    }
    return out;
}

// Joins the items with blanks, each with the prefix: {"2400", "2490"} with "+" gives "+2400
// +2490".
std::string junta(const std::vector<std::string>& v, const char* prefijo) {
    std::string out;
    for (const std::string& s : v) out += std::string(out.empty() ? "" : " ") + prefijo + s;
    return out;
}

// What a layout has that the model has not ("+"), what it lacks ("-") and,
// on the lines both have (matched by heading, in order), other labels and
// accounts.
std::vector<std::string> diferencias(const std::vector<Partida>& layout, const std::vector<Partida>& oficial) {
    std::size_t n = layout.size(), m = oficial.size();
    // lcs[i][j] is the length of the longest common subsequence of headings between layout[i..]
    // and oficial[j..]. It is filled from the ends backwards.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i][j] = layout[i].titulo == oficial[j].titulo ? lcs[i + 1][j + 1] + 1
                                                              : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::vector<std::string> out;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        // Equal headings are paired. A different label is shown as official>layout, as in "6>7".
        // Accounts only in the layout get '+' and accounts only in the model get '-'. Nothing is
        // written when both sides agree.
        if (i < n && j < m && layout[i].titulo == oficial[j].titulo) {
            const Partida &a = layout[i++], &b = oficial[j++];
            std::string d;
            if (a.etiqueta != b.etiqueta) d += " " + b.etiqueta + ">" + a.etiqueta;
            std::vector<std::string> mas, menos;
            std::set_difference(a.cuentas.begin(), a.cuentas.end(), b.cuentas.begin(), b.cuentas.end(),
                                std::back_inserter(mas));
            std::set_difference(b.cuentas.begin(), b.cuentas.end(), a.cuentas.begin(), a.cuentas.end(),
                                std::back_inserter(menos));
            if (!mas.empty()) d += " " + junta(mas, "+");
            if (!menos.empty()) d += " " + junta(menos, "-");
            if (!d.empty()) out.push_back("~ " + a.titulo + ":" + d);
        } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
            const Partida& a = layout[i++];
            out.push_back("+ " + a.etiqueta + " " + a.titulo + (a.cuentas.empty() ? "" : ": " + junta(a.cuentas, "")));
        } else {
            const Partida& b = oficial[j++];
            out.push_back("- " + b.etiqueta + " " + b.titulo + (b.cuentas.empty() ? "" : ": " + junta(b.cuentas, "")));
        }
    }
    return out;
}

TEST_F(LayoutRows, HeadingsAndAccountsAreTheOfficialModelsBesideTheDepositModelsOwnLines) {
    struct Caso {
        const char* tabla;
        bool balance;
        const char* oficial;
        std::vector<std::u8string_view> esperadas;
    } casos[] = {
        {"BalanceNormal", true, "balance-normal.txt",
             // Lines of the deposit model (Investigación, the non-current trade
             // debtors and creditors, the special-characteristics debt, the
             // split of A-2); the accounts of the chart the model names in no
             // line (a group's own sub-accounts with 0 in the fourth digit,
             // 257, 296, 464, 473, 550, 5530-5533, 554, 590, 596, 5585).
             {
                 u8"+ 6 investigación: 200 2800 2900",
                 u8"~ otro inmovilizado intangible: 6>7",
                 u8"+ 2 instalaciones técnicas y otro inmovilizado material: 212 213 214 215 216 217 218 219 "
                 u8"2810 2812 2813 2814 2815 2816 2817 2818 2819 2912 2913 2914 2915 2916 2917 2918 2919",
                 u8"- 2 instalaciones técnicas, y otro inmovilizado material: 212 213 214 215 216 217 218 "
                 u8"219 2812 2813 2814 2815 2816 2817 2818 2819 2912 2913 2914 2915 2916 2917 2918 2919",
                 u8"~ instrumentos de patrimonio: +2400 +2490",
                 u8"~ créditos a empresas: +2420 +2950",
                 u8"~ valores representativos de deuda: +2410 +2940",
                 u8"~ instrumentos de patrimonio: +296",
                 u8"~ otros activos financieros: +257",
                 u8"+ VII deudores comerciales no corrientes",
                 u8"~ clientes, empresas del grupo y asociadas: +4930",
                 u8"~ deudores varios: +5531 +5533",
                 u8"~ personal: +464",
                 u8"~ activos por impuesto corriente: +473",
                 u8"~ instrumentos de patrimonio: +5300 +5390",
                 u8"~ créditos a empresas: +5320 +5340 +5950",
                 u8"~ valores representativos de deuda: +5310 +5330 +5940",
                 u8"~ otros activos financieros: +5350 +5520",
                 u8"~ instrumentos de patrimonio: +596",
                 u8"~ otros activos financieros: +550 +554 +590",
                 u8"+ III activos no corrientes y pasivos vinculados, mantenidos para la venta: 136",
                 u8"+ IV diferencia de conversión: 1341 135",
                 u8"~ otros: III>V",
                 u8"~ deudas con empresas del grupo y asociadas a largo plazo: +1600 +1610 +1620 +1630",
                 u8"+ VI acreedores comerciales no corrientes",
                 u8"+ VII deuda con características especiales a largo plazo: 15",
                 u8"~ otros pasivos financieros: +550 +5530 +5532 +554 +5560",
                 u8"~ deudas con empresas del grupo y asociadas a corto plazo: +5100 +5110 +5120 +5130 +5140 +5520",
                 u8"+ VII deuda con características especiales a corto plazo: 195 197 199 502 507 5585"
             }},
        {"BalanceAbreviado", true, "balance-abreviado.txt",
             // The same lines of the deposit model and accounts of the chart.
             {
                 u8"~ inversiones en empresas del grupo y asociadas a largo plazo: +2400 +2410 +2420 +2490 +2940 +2950",
                 u8"~ inversiones financieras a largo plazo: +296",
                 u8"+ VII deudores comerciales no corrientes",
                 u8"~ otros deudores: +464 +473 +5531 +5533",
                 u8"~ inversiones en empresas del grupo y asociadas a corto plazo: +5300 +5310 +5320 +5330 "
                 u8"+5340 +5350 +5390 +5520 +5940 +5950",
                 u8"~ inversiones financieras a corto plazo: +550 +554 +590 +596",
                 u8"~ ajustes por cambios de valor: +1341 +135 +136",
                 u8"~ deudas con empresas del grupo y asociadas a largo plazo: +1600 +1610 +1620 +1630",
                 u8"+ VI acreedores comerciales no corrientes",
                 u8"+ VII deuda con características especiales a largo plazo: 15",
                 u8"~ otras deudas a corto plazo: +550 +5530 +5532 +554 +5560",
                 u8"~ deudas con empresas del grupo y asociadas a corto plazo: +5100 +5110 +5120 +5130 +5140 +5520",
                 u8"+ VII deuda con características especiales a corto plazo: 195 197 199 502 507 5585"
             }},
        {"BalancePyme", true, "balance-abreviado.txt",
             // Against the abbreviated model: the SME model has no assets and
             // liabilities held for sale, no IX and holds 137 alone in A-2;
             // the impairment of related parties split by kind of party.
             {
                 u8"~ inversiones en empresas del grupo y asociadas a largo plazo: +2400 +2410 +2420 +2490 "
                 u8"+2930 +2933 +2934 +2940 +2950 -293",
                 u8"~ inversiones financieras a largo plazo: +2935 +296",
                 u8"+ VII deudores comerciales no corrientes",
                 u8"- I activos no corrientes mantenidos para la venta: 580 581 582 583 584 599",
                 u8"~ existencias: II>I",
                 u8"~ deudores comerciales y otras cuentas a cobrar: III>II",
                 u8"~ otros deudores: +464 +473 +5531 +5533",
                 u8"~ inversiones en empresas del grupo y asociadas a corto plazo: IV>III +5300 +5310 +5320 "
                 u8"+5330 +5340 +5350 +5390 +5520 +5930 +5933 +5934 +5940 +5950 -593",
                 u8"~ inversiones financieras a corto plazo: V>IV +550 +554 +590 +5935 +596",
                 u8"~ periodificaciones a corto plazo: VI>V",
                 u8"~ efectivo y otros activos líquidos equivalentes: VII>VI",
                 u8"~ reservas: +111",
                 u8"+ A-2 ajustes en patrimonio neto: 137",
                 u8"- IX otros instrumentos de patrimonio neto: 111",
                 u8"- A-2 ajustes por cambios de valor: 133 1340 137",
                 u8"~ deudas con empresas del grupo y asociadas a largo plazo: +1600 +1610 +1620 +1630",
                 u8"+ VI acreedores comerciales no corrientes",
                 u8"+ VII deuda con características especiales a largo plazo: 15",
                 u8"- I pasivos vinculados con activos no corrientes mantenidos para la venta: 585 586 587 588 589",
                 u8"~ provisiones a corto plazo: II>I",
                 u8"~ deudas a corto plazo: III>II",
                 u8"~ otras deudas a corto plazo: +550 +5530 +5532 +554 +5560",
                 u8"~ deudas con empresas del grupo y asociadas a corto plazo: IV>III +5100 +5110 +5120 "
                 u8"+5130 +5140 +5520",
                 u8"~ acreedores comerciales y otras cuentas a pagar: V>IV",
                 u8"~ periodificaciones a corto plazo: VI>V",
                 u8"+ VI deuda con características especiales a corto plazo: 195 197 199 502 507 5585"
             }},
        {"PygNormal", false, "pyg-normal.txt",
             // Lines 12, 13, 14 c) and 19 of the deposit model, and its numbers.
             {
                 u8"+ 12 diferencia negativa de combinaciones de negocio: 774",
                 u8"+ 13 otros resultados: 678 778",
                 u8"~ ingresos financieros: 12>14",
                 u8"+ c imputación de subvenciones, donaciones y legados de carácter financiero",
                 u8"~ gastos financieros: 13>15",
                 u8"~ variación de valor razonable en instrumentos financieros: 14>16",
                 u8"~ diferencias de cambio: 15>17",
                 u8"~ deterioro y resultado por enajenaciones de instrumentos financieros: 16>18",
                 u8"+ 19 otros ingresos y gastos de carácter financiero",
                 u8"+ a incorporación al activo de gastos financieros",
                 u8"+ b ingresos financieros derivados de convenios de acreedores",
                 u8"+ c resto de ingresos y gastos",
                 u8"~ impuestos sobre beneficios: 17>20",
                 u8"~ resultado del ejercicio procedente de operaciones interrumpidas neto de impuestos: 18>21"
             }},
        {"PygAbreviado", false, "pyg-abreviado.txt",
             // Lines 12, 13, the parts of 14 and 19 of the deposit model, and its
             // numbers; the model's own "financiero" for "financieros".
             {
                 u8"+ 12 diferencia negativa de combinaciones de negocio: 774",
                 u8"+ 13 otros resultados: 678 778",
                 u8"~ ingresos financieros: 12>14 -760 -761 -762 -767 -769",
                 u8"+ a imputación de subvenciones, donaciones y legados de carácter financiero",
                 u8"+ b otros ingresos financieros: 760 761 762 767 769",
                 u8"~ gastos financieros: 13>15",
                 u8"+ 16 variación de valor razonable en instrumentos financieros: 663 763",
                 u8"- 14 variación de valor razonable en instrumentos financiero: 663 763",
                 u8"~ diferencias de cambio: 15>17",
                 u8"~ deterioro y resultado por enajenaciones de instrumentos financieros: 16>18",
                 u8"+ 19 otros ingresos y gastos de carácter financiero",
                 u8"+ a incorporación al activo de gastos financieros",
                 u8"+ b ingresos financieros derivados de convenios de acreedores",
                 u8"+ c resto de ingresos y gastos",
                 u8"~ impuestos sobre beneficios: 17>20"
             }},
        {"PygPyme", false, "pyg-abreviado.txt",
             // Against the abbreviated model: the SME model's one line of other
             // results, and its numbers.
             {
                 u8"+ 12 otros resultados: 678 774 778",
                 u8"~ ingresos financieros: 12>13",
                 u8"~ gastos financieros: 13>14",
                 u8"+ 15 variación de valor razonable en instrumentos financieros: 663 763",
                 u8"- 14 variación de valor razonable en instrumentos financiero: 663 763",
                 u8"~ diferencias de cambio: 15>16",
                 u8"~ deterioro y resultado por enajenaciones de instrumentos financieros: 16>17",
                 u8"~ impuestos sobre beneficios: 17>18"
             }},
    };
    // The expected strings are copied from the u8 views, byte for byte. On failure the actual list
    // is printed in the same quoted, comma-ended form as the table above.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabla);
        // The Pyme tables are compared with the abbreviated models' fixtures.
        std::vector<std::string> d = diferencias(layout(db(), c.tabla, c.balance), modeloOficial(c.oficial));
        std::vector<std::string> esperadas;
        for (std::u8string_view e : c.esperadas)
            esperadas.emplace_back(reinterpret_cast<const char*>(e.data()), e.size());
        std::string todo;
        for (const std::string& s : d) todo += "\"" + s + "\",\n";
        EXPECT_EQ(d, esperadas) << todo;
    }
}

}  // namespace
}  // namespace tallyra
