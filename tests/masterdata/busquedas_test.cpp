// The decisions of the lookups: BUSCACUENTA (a unique code prefix, then a
// unique name prefix, then the selector with its filter and order), CHECKDOT
// (the ".25" shorthand of the customer and supplier accounts) and
// BUSCATERCERO (code, account, name, then the selector), and the same
// functions called from a script.
#include <gtest/gtest.h>

#include "core/text.h"
#include "masterdata_fixture.h"
#include "scripting/programfunctions.h"
#include "scripting/tscript.h"
#include "shell/contashellservices.h"
#include "xbase/engine.h"

namespace tallyra::test {
namespace {

class Busquedas : public MaestrosTest {
protected:
    void SetUp() override {
        MaestrosTest::SetUp();
        if (HasFatalFailure()) return;
        sinCuentas();
        cuenta("5700000000", "Caja, euros");
        cuenta("5720000000", ansi(u8"Bancos e instituciones de crédito"));
        cuenta("4300000025", "ACME, S.A.");
        cuenta("6090000001", "Rappels 5% sobre compras");
        cuenta("6090000002", "Rappels 50 sobre compras");
        linea(1, "2024-02-01", "5700000000", "D", 150.75);
        linea(1, "2024-02-01", "5720000000", "H", 150.75);
        linea(2, "2024-03-01", "5700000000", "H", 20.5);
    }
};

TEST_F(Busquedas, BuscaCuentaGoesFromCodeToNameToTheSelector) {
    struct Caso {
        const char* texto;
        bool forzar;
        int rango;
        std::optional<std::pair<std::string, std::string>> eleccion;  // what the selector answers
        // Expected.
        bool ok;
        std::string codigo, nombre;
        double saldo;
        bool selector;
        std::string filtroCodigo, filtroNombre;
        int orden, rangoPedido;
    };
    const std::pair<std::string, std::string> banco{"5720000000", ansi(u8"Bancos e instituciones de crédito")};
    const Caso casos[] = {
        // A code prefix that one account begins: that account, without a dialog.
        {"570", false, 0, {}, true, "5700000000", "Caja, euros", 130.25, false, "", "", 0, 0},
        {" 5700 ", false, 0, {}, true, "5700000000", "Caja, euros", 130.25, false, "", "", 0, 0},
        // Two accounts begin with 57: the selector, filtered on the code, by code.
        {"57", false, 0, banco, true, banco.first, banco.second, -150.75, true, "57%", "", 1, 0},
        {"57", false, 3, {}, false, "", "", 0, true, "57%", "", 1, 3},
        // Forced: the selector even for a unique code.
        {"570", true, 0, {}, false, "", "", 0, true, "570%", "", 1, 0},
        // "000" is the number 0: a name, sorted by name.
        {"000", false, 0, {}, false, "", "", 0, true, "", "000%", 2, 0},
        // A name prefix, in any case; forced or not.
        {"caja", false, 0, {}, true, "5700000000", "Caja, euros", 130.25, false, "", "", 0, 0},
        {"CAJA", true, 0, {}, true, "5700000000", "Caja, euros", 130.25, false, "", "", 0, 0},
        // "%" and "_" are themselves: "Rappels 5%" is one account, "Rappels 5_" none.
        {"Rappels 5%", false, 0, {}, true, "6090000001", "Rappels 5% sobre compras", 0, false, "", "", 0, 0},
        {"Rappels 5_", false, 0, {}, false, "", "", 0, true, "", "Rappels 5_%", 2, 0},
        {"Rappels", false, 0, {}, false, "", "", 0, true, "", "Rappels%", 2, 0},
        // Nothing typed: every account, by code; a range outside the list is none.
        {"", false, 9, {}, false, "", "", 0, true, "", "", 1, 0},
        {"999", false, 5, {}, false, "", "", 0, true, "999%", "", 1, 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + (c.forzar ? " forced" : ""));
        selector.cuentasPedidas.clear();
        selector.cuenta = c.eleccion;
        std::string codigo = c.texto, nombre = "previo";
        double saldo = 99;
        EXPECT_EQ(buscaCuenta(srv, codigo, nombre, saldo, c.forzar, c.rango), c.ok);
        EXPECT_EQ(codigo, c.codigo);
        EXPECT_EQ(nombre, c.nombre);
        EXPECT_DOUBLE_EQ(saldo, c.saldo);
        ASSERT_EQ(selector.cuentasPedidas.size(), c.selector ? 1u : 0u);
        if (!c.selector) continue;
        const SelCuentaPeticion& p = selector.cuentasPedidas[0];
        EXPECT_EQ(p.filtroCodigo, c.filtroCodigo);
        EXPECT_EQ(p.filtroNombre, c.filtroNombre);
        EXPECT_EQ(p.orden, c.orden);
        EXPECT_EQ(p.rango, c.rangoPedido);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Busquedas, WithoutSelectorsOrCompanyNothingIsFound) {
    setSelectores(nullptr);
    std::string codigo = "57", nombre = "x";
    double saldo = 5;
    EXPECT_FALSE(buscaCuenta(srv, codigo, nombre, saldo));
    EXPECT_EQ(codigo + nombre, "");
    EXPECT_EQ(saldo, 0);
    EXPECT_TRUE(buscaTercero(srv, Value::text("nadie")).empty());

    // No open company: the variables stay as they were.
    srv.cierra();
    codigo = "570";
    EXPECT_FALSE(buscaCuenta(srv, codigo, nombre, saldo));
    EXPECT_EQ(codigo, "570");
    EXPECT_TRUE(buscaTercero(srv, Value::integer(1)).empty());
}

TEST_F(Busquedas, CheckDotNamesTheCustomerAndSupplierAccounts) {
    tercero(1, "Uno", "4300000025");
    tercero(2, "Dos", "4400000026", "4100000026");
    struct Caso {
        const char* texto;
        int rango;
        std::int64_t encontrado;  // 0: nothing
        const char* queda;
    };
    const Caso casos[] = {
        {".25", 2, 1, "4300000025"},        {".26", 2, 2, "4400000026"},
        {". 26 ", 3, 2, "4100000026"},      {".27", 2, 0, "4300000027"},
        {".27", 3, 0, "4000000027"},        {".25", 1, 0, "0000025"},
        {".123456789", 4, 0, "1234567"},    {"25", 2, 0, "25"},
        {"", 2, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.rango));
        std::string t = c.texto;
        Record r = checkDot(srv, t, c.rango);
        EXPECT_EQ(r.integer("Codigo"), c.encontrado);
        EXPECT_EQ(t, c.queda);
    }
}

TEST_F(Busquedas, BuscaTerceroGoesFromCodeAndAccountToTheSelector) {
    tercero(1, "Uno", "4300000025");
    tercero(25, "ACME, S.A.", "", "4000000001");
    Record elegido({"Codigo", "Nombre"}, {Value::integer(25), Value::text("ACME, S.A.")});
    struct Caso {
        Value valor;
        bool forzar;
        int rango;
        bool elige;  // the selector answers a row
        // Expected.
        std::int64_t codigo;
        bool selector;
        std::string filtroCodigo, filtroNombre, filtroCuenta;
        int rangoPedido;
    };
    const Caso casos[] = {
        // A code, as number or text; an account of the range; the dot form.
        {Value::integer(25), false, 0, false, 25, false, "", "", "", 0},
        {Value::text("1"), false, 2, false, 1, false, "", "", "", 0},
        {Value::text("4300000025"), false, 2, false, 1, false, "", "", "", 0},
        {Value::text("4300025"), false, 2, false, 1, false, "", "", "", 0},
        {Value::text(".25"), false, 2, false, 1, false, "", "", "", 0},
        // Forced: the dot form's account becomes the account filter.
        {Value::text(".25"), true, 2, true, 25, true, "", "", "4300000025", 2},
        // Not found: the selector with the code, the widened account or the name.
        {Value::text("999"), false, 0, false, 0, true, "999", "", "", 0},
        {Value::text("430"), false, 2, false, 0, true, "", "", "4300000000", 2},
        {Value::text("5510001"), false, 5, false, 0, true, "", "", "5510000001", 5},
        {Value::text("5510001"), false, 2, false, 0, true, "5510001", "", "", 2},
        {Value::text("acme"), false, 0, true, 25, true, "", "acme", "", 0},
        // Nothing typed, or a number beginning with 0: unfiltered.
        {Value(), false, 0, false, 0, true, "", "", "", 0},
        {Value::text("007"), true, 7, false, 0, true, "", "", "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.isText() ? c.valor.asText() : std::to_string(c.valor.asInteger()));
        selector.tercerosPedidos.clear();
        selector.tercero = c.elige ? elegido : Record();
        Record r = buscaTercero(srv, c.valor, c.forzar, c.rango);
        EXPECT_EQ(r.integer("Codigo"), c.codigo);
        ASSERT_EQ(selector.tercerosPedidos.size(), c.selector ? 1u : 0u);
        if (!c.selector) continue;
        const SelTerceroPeticion& p = selector.tercerosPedidos[0];
        EXPECT_EQ(p.filtroCodigo, c.filtroCodigo);
        EXPECT_EQ(p.filtroNombre, c.filtroNombre);
        EXPECT_EQ(p.filtroCuenta, c.filtroCuenta);
        EXPECT_EQ(p.rango, c.rangoPedido);
    }
}

TEST_F(Busquedas, ScriptsCallTheLookupsWithTheirReferences) {
    tercero(7, "Siete", "4300000025");
    selector.cuenta = std::make_pair(std::string("5720000000"), std::string("Bancos"));
    TContaServicios* previo = OSRV;
    OSRV = &srv;
    xbase::Engine engine;
    scripting::ScriptRuntime runtime(engine);
    scripting::registerProgramFunctions(engine);
    scripting::TScript s(runtime);
    ASSERT_TRUE(s.Compile(
        "FUNCTION Main()\r\n"
        "LOCAL c := '570', n := '', x := 0, r, t := '.25', m := 'Titulo'\r\n"
        "LOCAL a := BUSCACUENTA(@c, @n, @x)\r\n"
        "LOCAL c2 := '57', n2 := '', x2 := 0, b := BUSCACUENTA(@c2, @n2, @x2, .F., 2)\r\n"
        "r := BUSCATERCERO(7)\r\n"
        "RETURN c + '|' + n + '|' + Str(x, 8, 2) + '|' + iif(a, 'T', 'F') + '|' + c2 + '|' + iif(b, 'T', 'F') + '|' +"
        " r:Nombre + '|' + CHECKDOT(@t, 2):Cif + '|' + t + '|' + iif(BUSCATERCERO('nadie') == NIL, 'nil', '?') + '|' +"
        " iif(CHKCIF('A58818502', @m, .F.), 'T', 'F') + '|' + m\r\n"))
        << s.cError;
    Value v = s.Run("Main");
    OSRV = previo;
    EXPECT_EQ(v.asText(), "5700000000|Caja, euros|  130.25|T|5720000000|T|Siete|#7|4300000025|nil|F|" +
                              ansi(u8"CIF erroneo, la última cifra debe ser '1'"))
        << s.cError;
    ASSERT_EQ(selector.cuentasPedidas.size(), 1u);
    EXPECT_EQ(selector.cuentasPedidas[0].rango, 2);
}

}  // namespace
}  // namespace tallyra::test
