// The selectors' lists: ranges stepped with A and S (nothing past either
// end), a reload in place that keeps the range, the grid's column filter, the
// order and the position, and a new row joining the list.
#include <gtest/gtest.h>

#include "masterdata/selectores.h"
#include "masterdata_fixture.h"

namespace tallyra::test {
namespace {

using Selectores = MaestrosTest;

// codigos walks every visible row from the top and reads text as it is and any other value through
// asInteger. KeepPosition puts the current row back afterwards, so calling it does not move the
// position a test checks.
std::vector<std::string> codigos(DataSet& ds, const char* campo = "CODIGO") {
    std::vector<std::string> out;
    KeepPosition keep(ds);
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) {
        const Value& v = ds.FieldGet(campo);
        out.push_back(v.isText() ? v.asText() : std::to_string(v.asInteger()));
    }
    return out;
}

TEST_F(Selectores, AccountRangesNarrowTheChart) {
    sinCuentas();
    for (const char* c : {"4000000001", "4100000001", "4300000001", "4400000001", "5700000000", "6000000001",
                          "7000000001"})
        cuenta(c, std::string("Cuenta ") + c);
    SelCuentaModelo m;
    ASSERT_TRUE(m.Recarga(srv));
    EXPECT_EQ(m.Rango(), 1);
    EXPECT_EQ(m.ds.RecCount(), 7);
    // esperado[r − 1] is range r. Range 2 holds the 430 and 440 accounts and range 3 the 400 and
    // 410 ones. Ranges 4 and 5 hold groups 6 and 7, and 5700000000 appears only in range 1.
    const std::vector<std::vector<std::string>> esperado = {
        {"4000000001", "4100000001", "4300000001", "4400000001", "5700000000", "6000000001", "7000000001"},
        {"4300000001", "4400000001"},
        {"4000000001", "4100000001"},
        {"6000000001"},
        {"7000000001"}};
    for (int r = 2; r <= 5; ++r) {
        ASSERT_TRUE(m.RangoSiguiente());
        EXPECT_EQ(m.Rango(), r);
        EXPECT_EQ(codigos(m.ds), esperado[r - 1]);
    }
    // Stepping past range 5 fails and leaves it at 5. At range 1 there is no previous one.
    // SetRango(6) is refused, and the range stays 1.
    EXPECT_FALSE(m.RangoSiguiente());
    EXPECT_EQ(m.Rango(), 5);
    EXPECT_TRUE(m.SetRango(1));
    EXPECT_FALSE(m.RangoAnterior());
    EXPECT_FALSE(m.SetRango(6));
    EXPECT_EQ(m.Rango(), 1);
    // Rangos() is indexed from zero, so [2] is the caption of range 3.
    EXPECT_EQ(m.Rangos().front(), "Todos");
    EXPECT_EQ(m.Rangos()[2], "Proveedores y deudores");
}

TEST_F(Selectores, AReloadKeepsRangeFilterOrderAndPosition) {
    sinCuentas();
    cuenta("4300000001", "Beta");
    cuenta("4300000002", "Alfa");
    cuenta("4400000001", "Gamma");
    cuenta("5700000000", "Caja");
    SelCuentaModelo m;
    ASSERT_TRUE(m.Recarga(srv));
    // Range 2 keeps the 430 and 440 accounts, and the filter drops Gamma. The order leaves Alfa
    // before Beta, and GoBottom puts the position on Beta.
    m.SetRango(2);
    // The grid's filter bar lives in the view filter.
    m.ds.SetViewFilter([](const DataSet::Row& r) { return r[1].asText() != "Gamma"; });
    m.ds.Sort(2);
    m.ds.GoBottom();
    EXPECT_EQ(codigos(m.ds), (std::vector<std::string>{"4300000002", "4300000001"}));
    // Aaron falls in range 2 and sorts before Alfa, while Compras stays outside it. The reload
    // must bring in the first without losing the range, filter or order.
    cuenta("4300000003", "Aaron");
    cuenta("6000000000", "Compras");
    ASSERT_TRUE(m.Recarga(srv));
    EXPECT_EQ(codigos(m.ds), (std::vector<std::string>{"4300000003", "4300000002", "4300000001"}));
    EXPECT_EQ(m.ds.RecNo(), 2);
    EXPECT_EQ(m.Rango(), 2);

    // A new account joins in its place and becomes the current row.
    m.Anade("4300000004", "Ana", "D");
    EXPECT_EQ(m.ds.FieldGet("CODIGO").asText(), "4300000004");
    EXPECT_EQ(codigos(m.ds), (std::vector<std::string>{"4300000003", "4300000002", "4300000004", "4300000001"}));

    // A lookup starts over: every account, in the order read.
    m.Reinicia();
    m.ds.SetViewFilter(nullptr);
    EXPECT_EQ(codigos(m.ds).size(), 7u);
    EXPECT_EQ(codigos(m.ds).front(), "4300000001");
}

TEST_F(Selectores, ThirdPartyRangesFollowTheRolesAndShowTheirAccount) {
    // The helper marks a role only where its account is given. Workers and partners are inserted
    // directly, since it covers only customers and suppliers.
    tercero(1, "Cliente", "4300000001");
    tercero(2, "Proveedor", "", "4000000002");
    tercero(3, "Ambos", "4400000003", "4100000003");
    exec("INSERT INTO Terceros (Codigo, Nombre, Trabajador, CuentaTrabajador) VALUES (4, 'Empleado', 1, '4650000004')");
    exec("INSERT INTO Terceros (Codigo, Nombre, Socio, CuentaSocio) VALUES (5, 'Socio', 1, '5510000005')");
    SelTerceroModelo m;
    ASSERT_TRUE(m.Recarga(srv));
    EXPECT_EQ(codigos(m.ds, "Codigo"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // In range 1 there is no role, so the first row has no account to show.
    EXPECT_EQ(m.CuentaDe(m.ds.viewRow(0)), "");
    // Ranges 2 to 5 are customers, suppliers, workers and partners. Party 3 appears in both ranges
    // 2 and 3, each with its own account.
    const std::vector<std::pair<std::vector<std::string>, std::string>> esperado = {
        {{"1", "3"}, "4300000001"}, {{"2", "3"}, "4000000002"}, {{"4"}, "4650000004"}, {{"5"}, "5510000005"}};
    for (int r = 2; r <= 5; ++r) {
        ASSERT_TRUE(m.SetRango(r));
        EXPECT_EQ(codigos(m.ds, "Codigo"), esperado[r - 2].first);
        EXPECT_EQ(m.CuentaDe(m.ds.viewRow(0)), esperado[r - 2].second);
    }
    // ColumnaCuenta maps a range to its account column, and range 1 has none.
    EXPECT_EQ(SelTerceroModelo::ColumnaCuenta(3), "CuentaProveedor");
    EXPECT_EQ(SelTerceroModelo::ColumnaCuenta(1), "");
    // A new customer added in range 2 joins after 1 and 3 and becomes the current row.
    m.SetRango(2);
    m.Anade({"Codigo", "Nombre", "Cliente", "CuentaCliente"},
            {Value::integer(6), Value::text("Nuevo"), Value::logical(true), Value::text("4300000006")});
    EXPECT_EQ(m.ds.FieldGet("Codigo").asInteger(), 6);
    EXPECT_EQ(codigos(m.ds, "Codigo"), (std::vector<std::string>{"1", "3", "6"}));
}

}  // namespace
}  // namespace tallyra::test
