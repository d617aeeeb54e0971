// A company file open on the data services with the script folder in place,
// a recording interaction, and helpers that store a model version and its
// fields as rows (as the model editor saves them).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/interaction.h"
#include "core/text.h"
#include "services/iva_fixture.h"
#include "taxreturns/taeatmodelo.h"
#include "test_support/files.h"

namespace tallyra::test {

// One field row of a test model; a table row names its leading fields and
// leaves the rest at their defaults.
struct Campo {
    Campo(int pagina = 0, std::string nombre = {}, int casilla = 0, int tipo = 1, int offset = 0, int longitud = 0,
          std::string fijo = {}, std::string calculo = {}, int calcOrden = 0, bool editable = false,
          bool obligatorio = false, std::string valores = {}, bool visible = true)
        : pagina(pagina), nombre(std::move(nombre)), casilla(casilla), tipo(tipo), offset(offset),
          longitud(longitud), fijo(std::move(fijo)), calculo(std::move(calculo)), calcOrden(calcOrden),
          editable(editable), obligatorio(obligatorio), valores(std::move(valores)), visible(visible) {}
    int pagina = 0;
    std::string nombre;
    int casilla = 0;
    int tipo = 1;
    int offset = 0;
    int longitud = 0;
    std::string fijo;
    std::string calculo;
    int calcOrden = 0;
    bool editable = false;
    bool obligatorio = false;
    std::string valores;
    bool visible = true;
};

class ModeloTest : public EmpresaIvaTest {
protected:
    void SetUp() override {
        EmpresaIvaTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directories(ansiToPath(srv.cScriptDir()));
    }

    // Stores a model version with its fields in the given order (Orden
    // counts within each page).
    void modelo(int numero, double version, int origen, const std::vector<Campo>& campos,
                const std::string& nombre = "Prueba", const std::string& pre = "", const std::string& post = "",
                bool exportable = true) {
        db().Execute("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, PreCalc, PostCalc, Exportable, "
                     "Inactivo) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                     Params{Value::integer(numero), Value::number(version), Value::text(nombre), Value::integer(origen),
                            Value::text(pre), Value::text(post), Value::logical(exportable)});
        std::map<int, int> orden;
        for (const Campo& c : campos) {
            db().Execute(
                "INSERT INTO ModelosCampos (Modelo, Version, Pagina, Orden, Nombre, Casilla, Tipo, Visible, Editable, "
                "Obligatorio, ImpOffset, ImpLong, ValorFijo, ValoresPosibles, Calculo, CalcOrden) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                Params{Value::integer(numero), Value::number(version), Value::integer(c.pagina),
                       Value::integer(++orden[c.pagina]), Value::text(c.nombre), Value::integer(c.casilla),
                       Value::integer(c.tipo), Value::logical(c.visible), Value::logical(c.editable),
                       Value::logical(c.obligatorio), Value::integer(c.offset), Value::integer(c.longitud),
                       Value::text(c.fijo), Value::text(c.valores), Value::text(c.calculo),
                       Value::integer(c.calcOrden)});
        }
    }

    std::shared_ptr<TAeatModelo> carga(int numero, double version, int anio = 2024, const std::string& periodo = "1T") {
        auto m = TAeatModelo::New(srv, numero, version);
        m->LoadData(anio, periodo);
        return m;
    }

    // The stored value of a box after a calculation.
    static Value casilla(TAeatModelo& m, int n) { return m.Casilla(n); }

    ScopedRecordingInteraction recorder;
};

}  // namespace tallyra::test
