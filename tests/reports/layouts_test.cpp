// The six official layouts of the template: on a company with one line on
// every account of groups 1 to 7 of the default chart, in the open year and
// the year before (some accounts on their unusual side), every account with
// a balance lands in exactly one line of its statement (the balance sheet for
// groups 1 to 5, the profit and loss for 6 and 7), the integrity checks find
// nothing, no formula names a missing line, total assets equal total equity
// and liabilities once the year's result is placed (either way), and the
// balance sheet's difference is the profit-and-loss result.
#include <gtest/gtest.h>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "reports/balancecalc.h"
#include "reports/balancereport.h"
#include "services/services_fixture.h"

namespace tallyra {
namespace {

class Layouts : public test::CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        periodo(2024);
        if (HasFatalFailure()) return;
        Rows cuentas = db().QueryArray("SELECT Codigo, Tipo FROM Cuentas WHERE substr(Codigo, 1, 1) BETWEEN '1' AND '7' "
                                       "ORDER BY Codigo");
        ASSERT_GT(cuentas.size(), 150u);
        db().BeginTrans();
        for (int anio : {2023, 2024}) {
            double neto = 0;
            int i = 0;
            for (const Row& c : cuentas) {
                ++i;
                std::string tipo = c[1].asText() == "H" ? "H" : "D";
                // Some accounts on their unusual side, not the same ones each year.
                if (i % (anio == 2024 ? 4 : 3) == 0) tipo = tipo == "D" ? "H" : "D";
                double importe = anio == 2024 ? 10 + i + 0.37 : 5 + i * 0.5;
                neto += tipo == "D" ? importe : -importe;
                linea(anio, c[0].asText(), tipo, importe);
            }
            linea(anio, "5720000000", neto > 0 ? "H" : "D", std::abs(neto));
        }
        db().CommitTrans();
    }
    void linea(int anio, const std::string& cuenta, const std::string& tipo, double importe) {
        db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                     "VALUES (?, '1', ?, ?, ?, ?, 'Prueba')",
                     Params{Value::integer(anio), Value::text(std::to_string(anio) + "-06-30"), Value::text(cuenta),
                            Value::text(tipo), Value::number(Round(importe, 2))});
    }
    void modelo(int tip) {
        db().Execute("UPDATE Config SET TipBalSit = ?, TipPyG = ?", {Value::integer(tip), Value::integer(tip)});
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
};

int lineasQueLaRecogen(const std::vector<FilaInforme>& filas, const DataSet& ds, const SaldoCuenta& s, bool balance,
                       bool anterior, std::string& donde) {
    int n = 0;
    int pos = ds.FieldPos("CUENTAS");
    for (long i = 0; i < ds.RecCount(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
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
        ScopedRecordingInteraction rec;
        DataSet bal, pyg;
        std::string tBal, tPyg;
        ASSERT_TRUE(srv.DatasetBalSituacion(bal, tBal));
        ASSERT_TRUE(srv.DatasetPyG(pyg, tPyg));
        EXPECT_EQ(tBal, balances[tip - 1]);
        EXPECT_EQ(tPyg, pygs[tip - 1]);

        TCalculoBalance cBal(bal, true), cPyg(pyg, false);
        EXPECT_EQ(cBal.CheckIntegridadBalance(), ansi(u8"No se enontró ningún error"));
        EXPECT_EQ(cPyg.CheckIntegridadPyG(srv, 2024, 12), ansi(u8"No se enontró ningún error"));
        ASSERT_TRUE(cBal.Calcular(srv, 2024, 12));
        EXPECT_TRUE(rec.messages.empty()) << rec.last();  // no formula names a missing line

        // Every account with a balance, in each year, in exactly one line of its statement.
        int vistas = 0;
        for (const SaldoCuenta& s : cBal.saldos()) {
            char g = s.cuenta[0];
            bool enBalance = g >= '1' && g <= '5';
            for (bool anterior : {false, true}) {
                double saldo = anterior ? s.sdoant : s.debe - s.haber;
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
        EXPECT_EQ(a.descrip.rfind("TOTAL ACTIVO", 0), 0u);
        EXPECT_EQ(p.descrip.rfind("TOTAL PATRIMONIO", 0), 0u);
        EXPECT_TRUE(std::any_of(fb.begin(), fb.end(),
                                [](const FilaInforme& f) { return f.descrip.rfind("Patrimonio neto", 0) == 0; }));
        for (const FilaInforme& f : fb) {
            EXPECT_LE(f.id.size(), 10u) << f.id;
            EXPECT_TRUE(f.calculo >= 0 && f.calculo <= 6) << f.id;
        }

        // The year is not closed: its result is in its line, and total assets
        // and total equity and liabilities agree, both ways, with no difference.
        DiferenciaBalance d = diferenciaBalance(fb);
        EXPECT_EQ(d.d1, 0);
        EXPECT_EQ(d.d2, 0);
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
        EXPECT_NE(toCents(resultado.act), 0);
        EXPECT_EQ(toCents(vii.act), toCents(resultado.act - c129.act));
        EXPECT_EQ(toCents(vii.ant), toCents(resultado.ant - c129.ant));
        EXPECT_TRUE(rec.messages.empty()) << rec.last();
    }
}

// The layouts as a new company gets them, without entries.
class LayoutRows : public test::CompanyFileTest {
protected:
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
            cuenta.resize(9, '0');
            cuenta += '1';
            const bool enBalance = cuenta[0] <= '5';
            for (double saldo : {100.0, -100.0}) {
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
        double dif;  // the difference row: 0 when the account has its line
    } casos[] = {
        {1, "5520000001", 0},   {2, "5520000001", 0},   {3, "5520000001", 0},
        {1, "1600000001", 0},   {3, "2400000001", 0},   {3, "5585000001", 0},
        {3, "1330000001", 100},  // not of the SME chart: no line of its balance takes it
    };
    db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5520000001', 'Vinculada', 'D'), "
                 "('1600000001', 'Deuda vinculada', 'H'), ('2400000001', 'Participada', 'D'), "
                 "('5585000001', 'Socio pasivo', 'D'), ('1330000001', 'Ajuste', 'H')");
    int asiento = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cuenta) + " " + std::to_string(c.tip));
        modelo(c.tip);
        db().Execute("DELETE FROM Apuntes");
        ++asiento;
        for (auto [cuenta, tipo] : {std::pair{c.cuenta, "D"}, std::pair{"5720000000", "H"}})
            db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                         "VALUES (?, '1', '2024-03-01', ?, ?, 100, 'Prueba')",
                         Params{Value::integer(asiento), Value::text(cuenta), Value::text(tipo)});
        ScopedRecordingInteraction rec;
        DataSet bal;
        ASSERT_TRUE(srv.DatasetBalSituacion(bal));
        TCalculoBalance calc(bal, true);
        ASSERT_TRUE(calc.Calcular(srv, 2024, 12));
        std::vector<FilaInforme> f = filasInforme(bal);
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(f.back().id, "DIF");
        EXPECT_EQ(toCents(f.back().act), toCents(c.dif));
        ASSERT_TRUE(bal.Locate("ID", Value::text("DIF")));
        std::string detalle = bal.FieldGet("DETACT").asText();
        if (c.dif == 0) {
            EXPECT_TRUE(rec.messages.empty()) << rec.last();
            EXPECT_EQ(detalle, "");
        } else {
            std::string nombre = db().QueryValue("SELECT Nombre FROM Cuentas WHERE Codigo = ?",
                                                 Params{Value::text(c.cuenta)}).asText();
            EXPECT_EQ(detalle, ansi(u8"Cuentas con saldo y sin línea en el balance:\r\n") + c.cuenta + " [" +
                                   nombre + "]: 100,00\r\n");
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].kind, "warning");
            EXPECT_EQ(rec.messages[0].text, "Cuenta " + std::string(c.cuenta) + " [" + nombre + "]" +
                                                ansi(u8" con saldo y sin línea en el balance.\r\n"));
        }
    }
}

}  // namespace
}  // namespace tallyra
