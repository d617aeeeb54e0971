// The balances read from Saldos on a small company over two years: the
// trial balance per account with and without the previous year, the same at
// each level of grouping, the movements of each month, and the balance-sheet
// and profit-and-loss layouts with the checks on their table names.
#include <gtest/gtest.h>

#include <tuple>

#include "core/interaction.h"
#include "informes_fixture.h"

using namespace tallyra;
using test::LedgerCompanyTest;

namespace {

using Fila = test::FilaBalance;
using Filas = test::FilasBalance;

// Each result row becomes a Fila, so a whole data set compares with one EXPECT_EQ against a
// brace-initialised list.
Filas filas(const DataSet& ds) { return test::filasBalance(ds); }

class SumasYSaldosTest : public LedgerCompanyTest {
protected:
    // Looks up the name of the grouping account with exactly this code. The check below treats an
    // empty name as "no such grouping account".
    std::string agrupacion(const std::string& codigo) {
        return db().QueryValue("SELECT Nombre FROM CtasAgrup WHERE Codigo = ?", {Value::text(codigo)}).asText();
    }
};

TEST_F(SumasYSaldosTest, TrialBalancePerAccount) {
    // A line added and taken away again leaves a Saldos row of zeros.
    db().Execute("DELETE FROM Apuntes WHERE ID = ?", {Value::integer(linea(20, "1", "2024-02-02", "4100000000", "D",
                                                                           75, "Borrada"))});
    // The cases come from the shared informes fixture, so other report tests can check the same
    // figures. Each case fixes the month, whether the previous year counts, whether the closing
    // entry is left out, and the account range.
    for (const test::CasoBalance& c : test::casosBalComprobacion()) {
        SCOPED_TRACE(c.what);
        auto ds = srv.BalComprobacion(2024, c.mes, c.anterior, c.sinCierre, c.primera, c.ultima);
        EXPECT_EQ(filas(*ds), c.want);
    }
    // Only the year is given; the remaining arguments take their defaults.
    auto ds = srv.BalComprobacion(2024);
    ASSERT_TRUE(ds->GoTop());
    EXPECT_EQ(ds->FieldGet("NOMBRE").asText(), "Capital social");
    // The amount columns are declared with two decimals, not just filled with rounded values.
    EXPECT_EQ(ds->FieldInfo(ds->FieldPos("DEBE"))->dec, 2);
    // A year with no entries gives an empty set rather than a failure.
    EXPECT_EQ(srv.BalComprobacion(2022)->RecCount(), 0);
}

TEST_F(SumasYSaldosTest, TrialBalanceAtEachLevelOfGrouping) {
    struct Case {
        int nivel;
        bool anterior;
        Filas want;
    };
    // Each level is the length of the group codes, up to 10, where the rows are the accounts
    // themselves. The groups add up their children. At level 1, group "4" is 40 (0, 200) plus 43
    // (150, 30), giving 150 debit and 230 credit.
    const Case cases[] = {
        {1, false, {{"1", 0, 1000, 0}, {"4", 150, 230, 0}, {"5", 1030, 10, 0}, {"6", 210, 0, 0}, {"7", 0, 150, 0}}},
        {2, false,
         {{"10", 0, 1000, 0}, {"40", 0, 200, 0}, {"43", 150, 30, 0}, {"57", 1030, 10, 0}, {"60", 200, 0, 0},
          {"62", 10, 0, 0}, {"70", 0, 150, 0}}},
        {2, true,
         {{"10", 0, 1000, -1000}, {"40", 0, 200, 0}, {"43", 150, 30, 0}, {"47", 0, 0, -21}, {"57", 1030, 10, 1071},
          {"60", 200, 0, 0}, {"62", 10, 0, 50}, {"70", 0, 150, -100}}},
        {3, false,
         {{"100", 0, 1000, 0}, {"400", 0, 200, 0}, {"430", 150, 30, 0}, {"572", 1030, 10, 0}, {"600", 200, 0, 0},
          {"629", 10, 0, 0}, {"700", 0, 150, 0}}},
        {4, false,
         {{"1000", 0, 1000, 0}, {"4000", 0, 200, 0}, {"4300", 150, 30, 0}, {"5720", 1030, 10, 0},
          {"6000", 200, 0, 0}, {"6290", 10, 0, 0}, {"7000", 0, 150, 0}}},
        {10, false,
         {{"1000000000", 0, 1000, 0}, {"4000000000", 0, 200, 0}, {"4300000000", 150, 30, 0},
          {"5720000000", 1030, 10, 0}, {"6000000000", 200, 0, 0}, {"6290000000", 10, 0, 0},
          {"7000000000", 0, 150, 0}}},
    };
    const std::string sinNombre = ansi(u8"Cuenta de agrupación no definida");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nivel);
        // BalSumas returns a group even when only the previous year moved it, as "47" does in the
        // case that includes the previous year.
        auto ds = srv.BalSumas(2024, 12, c.anterior, true, "", "", c.nivel);
        EXPECT_EQ(filas(*ds), c.want);
        // Each group named after the grouping account of exactly that code.
        for (long i = 0; i < ds->RecCount(); ++i) {
            // Column 0 holds the group code and column 1 its name.
            std::string codigo = ds->viewRow(i)[0].asText(), nombre = agrupacion(codigo);
            EXPECT_EQ(ds->viewRow(i)[1].asText(), nombre.empty() ? sinNombre : nombre) << codigo;
        }
    }
    auto ds = srv.BalSumas(2024);  // level 4 by default
    ASSERT_TRUE(ds->Locate("CUENTA", Value::text("4300")));
    EXPECT_EQ(ds->FieldGet("NOMBRE").asText(), "Clientes (euros)");
    // The chart has grouping account 572 but no 5720, so the level-4 group takes the fallback
    // label.
    ASSERT_TRUE(ds->Locate("CUENTA", Value::text("5720")));
    EXPECT_EQ(ds->FieldGet("NOMBRE").asText(), sinNombre);
}

TEST_F(SumasYSaldosTest, BalanceOfMovementsPerMonth) {
    struct Case {
        int desde, hasta;
        bool sinCierre;
        Filas want;
    };
    // Level 3; the opening entry never counts.
    const Case cases[] = {
        {1, 1, true, {{"430", 100, 0, 0}, {"700", 0, 100, 0}}},
        {2, 2, true, {}},
        {3, 3, true,
         {{"400", 0, 200, 0}, {"430", 50, 30, 0}, {"572", 30, 10, 0}, {"600", 200, 0, 0}, {"629", 10, 0, 0},
          {"700", 0, 50, 0}}},
        {4, 11, true, {}},
        {12, 12, true, {}},
        {12, 12, false, {{"129", 0, 150, 0}, {"700", 150, 0, 0}}},
        {1, 12, true,
         {{"400", 0, 200, 0}, {"430", 150, 30, 0}, {"572", 30, 10, 0}, {"600", 200, 0, 0}, {"629", 10, 0, 0},
          {"700", 0, 150, 0}}},
    };
    // The opening entry is left out. Over months 1 to 12, 572 shows 30 debit where BalSumas shows
    // 1030, and group 100 does not appear. The 1000 of the opening entry is the difference. With
    // sinCierre false, December gains the closing entry, which moves the 150 of 700 into 129.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desde) + "-" + std::to_string(c.hasta) + (c.sinCierre ? "" : " +RC"));
        auto ds = srv.BalMovPeriodo(2024, c.desde, c.hasta, c.sinCierre, 3);
        EXPECT_EQ(filas(*ds), c.want);
    }
    auto ds = srv.BalMovPeriodo(2023, 3, 3, true, 2);
    EXPECT_EQ(filas(*ds), (Filas{{"43", 121, 0, 0}, {"47", 0, 21, 0}, {"70", 0, 100, 0}}));
    EXPECT_EQ(ds->FieldGet("NOMBRE").asText(), "CLIENTES");
}

TEST_F(SumasYSaldosTest, LayoutsComeFromTheKnownTablesOnly) {
    // Records the messages shown to the user. The test ends by checking that exactly one was
    // recorded.
    ScopedRecordingInteraction ui;
    // The template's official layouts make way for the test's own rows.
    for (const char* t : {"BalanceNormal", "BalanceAbreviado", "BalancePyme", "PygNormal", "PygAbreviado", "PygPyme"})
        db().Execute(std::string("DELETE FROM ") + t);
    // Codigo 2 is inserted before Codigo 1. The expected ID order "A", "A.I" shows the rows are
    // read by Codigo, not in insertion order.
    db().Execute("INSERT INTO BalancePyme (Codigo, Id, Calculo, RtdoEjer, Descrip, Cuentas, Nota, CodOficial) VALUES "
                 "(2, 'A.I', 0, 0, 'Inmovilizado intangible', '20,280', 'N5', '11100'), "
                 "(1, 'A', 1, 0, 'ACTIVO NO CORRIENTE', '', '', '11000')");
    db().Execute("INSERT INTO BalanceNormal (Codigo, Id, Descrip) VALUES (1, 'A', 'Normal')");
    db().Execute("INSERT INTO PygPyme (Codigo, Id, Calculo, Descrip, Cuentas) VALUES (1, '1', 0, 'Ventas', '70')");

    DataSet ds;
    std::string tabla;
    // With an empty name, the table comes from Config's TipBalSit, which the new company sets to
    // 3. The chosen name is written back into tabla.
    ASSERT_TRUE(srv.DatasetBalSituacion(ds, tabla));
    EXPECT_EQ(tabla, "BalancePyme");  // TipBalSit 3
    EXPECT_EQ(textos(ds, "ID"), (std::vector<std::string>{"A", "A.I"}));
    // The dataset has more columns than the table supplies. IMPACT and DETACT read 0 and empty on
    // a stored row.
    EXPECT_EQ(ds.FCount(), 12);
    ASSERT_TRUE(ds.GoTo(2));
    EXPECT_EQ(ds.FieldGet("CUENTAS").asText(), "20,280");
    EXPECT_EQ(ds.FieldGet("IMPACT").asNumber(), 0);
    EXPECT_EQ(ds.FieldGet("DETACT").asText(), "");
    EXPECT_FALSE(ds.FieldGet("RTDOEJER").asLogical());

    // A name in the wrong case is accepted and rewritten to the table's own spelling.
    tabla = "balancenormal";
    ASSERT_TRUE(srv.DatasetBalSituacion(ds, tabla));
    EXPECT_EQ(tabla, "BalanceNormal");
    EXPECT_EQ(textos(ds, "DESCRIP"), (std::vector<std::string>{"Normal"}));

    ASSERT_TRUE(srv.DatasetPyG(ds));
    EXPECT_EQ(ds.FCount(), 9);
    EXPECT_EQ(ds.FieldPos("RTDOEJER"), 0);
    EXPECT_EQ(ds.FieldGet("DESCRIP").asText(), "Ventas");
    tabla = "PygAbreviado";
    // A valid table with no rows makes the call return false instead of throwing.
    EXPECT_FALSE(srv.DatasetPyG(ds, tabla));  // a known table without rows

    // Names that are not layout tables of that kind never reach the SQL.
    for (const char* bad : {"PygPyme", "Cuentas", "BalancePyme; DROP TABLE Cuentas", "Balance\"Pyme"}) {
        SCOPED_TRACE(bad);
        tabla = bad;
        EXPECT_THROW(srv.DatasetBalSituacion(ds, tabla), RuntimeError);
    }
    tabla = "Config";
    EXPECT_THROW(srv.DatasetPyG(ds, tabla), RuntimeError);
    EXPECT_GT(db().QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger(), 0);

    // The rows' accounts and notes are stored in the configured layouts.
    EXPECT_TRUE(srv.SetBalSitConfig(2, "20,280,281", "N6"));
    EXPECT_TRUE(srv.SetPyGConfig(1, "70,700", ""));
    Row r = db().QueryRow("SELECT Cuentas, Nota FROM BalancePyme WHERE Codigo = 2");
    EXPECT_EQ(r[0].asText(), "20,280,281");
    EXPECT_EQ(r[1].asText(), "N6");
    EXPECT_EQ(db().QueryValue("SELECT Cuentas FROM PygPyme WHERE Codigo = 1").asText(), "70,700");

    // A layout choice outside 1 to 3: the read raises, the write reports.
    db().Execute("UPDATE Config SET TipBalSit = 7");
    // The services read the layout choice through this cached Config record, so it must be
    // refreshed to see the update.
    srv.oRSConfig().Refresh();
    tabla.clear();
    EXPECT_THROW(srv.DatasetBalSituacion(ds, tabla), RuntimeError);
    // On the same bad choice, the write returns false and leaves its text in cErrorMsg rather than
    // throwing.
    EXPECT_FALSE(srv.SetBalSitConfig(2, "20", ""));
    EXPECT_NE(srv.cErrorMsg.find(ansi(u8"Establecimiento de la configuración de cuentas del balance de situación")),
              std::string::npos);
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
