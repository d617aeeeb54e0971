// A company file open on the data services with a chart of accounts and
// third parties of the test's own, and selectors that record what they were
// asked to show and answer what the test says (cancelled by default).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "masterdata/busquedas.h"
#include "services/maestros_fixture.h"

namespace tallyra::test {

class SelectorFalso : public Selectores {
public:
    std::vector<SelCuentaPeticion> cuentasPedidas;
    std::vector<SelTerceroPeticion> tercerosPedidos;
    std::optional<std::pair<std::string, std::string>> cuenta;
    Record tercero;

    std::optional<std::pair<std::string, std::string>> SelCuenta(TContaServicios&, const SelCuentaPeticion& p) override {
        cuentasPedidas.push_back(p);
        return cuenta;
    }
    Record SelTercero(TContaServicios&, const SelTerceroPeticion& p) override {
        tercerosPedidos.push_back(p);
        return tercero;
    }
};

class MaestrosTest : public EmpresaTest {
protected:
    void SetUp() override {
        EmpresaTest::SetUp();
        previos_ = setSelectores(&selector);
    }
    void TearDown() override {
        setSelectores(previos_);
        EmpresaTest::TearDown();
    }

    // The chart holds only what the test puts in (grouping accounts stay).
    void sinCuentas() { exec("DELETE FROM Cuentas"); }
    void cuenta(std::string_view codigo, std::string_view nombre, std::string_view tipo = "D") {
        exec("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, ?)",
             {Value::text(codigo), Value::text(nombre), Value::text(tipo)});
    }
    void tercero(std::int64_t codigo, std::string_view nombre, std::string_view cliente = {},
                 std::string_view proveedor = {}) {
        exec("INSERT INTO Terceros (Codigo, Nombre, Cif, Cliente, Proveedor, CuentaCliente, CuentaProveedor) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {Value::integer(codigo), Value::text(nombre), Value::text("#" + std::to_string(codigo)),
              Value::logical(!cliente.empty()), Value::logical(!proveedor.empty()), Value::text(cliente),
              Value::text(proveedor)});
    }
    std::string nombreCuenta(std::string_view codigo) {
        Value v = db().QueryValue("SELECT Nombre || '|' || Tipo FROM Cuentas WHERE Codigo = ?", {Value::text(codigo)});
        return v.isText() ? v.asText() : std::string();
    }

    SelectorFalso selector;

private:
    Selectores* previos_ = nullptr;
};

}  // namespace tallyra::test
