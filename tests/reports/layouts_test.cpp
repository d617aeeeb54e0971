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

}  // namespace
}  // namespace tallyra
