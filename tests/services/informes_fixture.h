// A small company with entries across two years (2023 and the open year
// 2024), its journal lines inserted straight into Apuntes so that the
// database keeps Saldos itself, and helpers to read a data set's columns.
//
//   2023  1 A 01-01  5720 D 1000 / 1000 H 1000           (opening)
//         2 1 03-10  4300 D 121 / 7000 H 100 / 4770.21 H 21
//         3 1 05-05  5720 D 121 / 4300 H 121
//         4 1 06-01  6290 D 50 / 5720 H 50
//         5 1 07-07  4100 D 30 / 4100 H 30               (adds up to nothing)
//         6 R 12-31  7000 D 100 / 1290 H 100
//   2024 10 A 01-01  5720 D 1000 / 1000 H 1000           (opening)
//        11 1 01-10  4300 D 100 / 7000 H 100             labels A, B
//        12 1 03-01  5720 D 30 / 4300 H 30
//        13 1 03-15  6000 D 200 / 4000 H 200
//        16 1 03-15  6290 D 10 / 5720 H 10
//        14 2 03-20  4300 D 50 / 7000 H 50               label B, colour 3
//        15 R 12-31  7000 D 150 / 1290 H 150
// Entries 12, 13 and 16 are PEPE's, 14 is ANA's, the others nobody's.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "core/date.h"
#include "services_fixture.h"

namespace tallyra::test {

// One journal line written straight into Apuntes (the database keeps Saldos); its id.
inline std::int64_t lineaDiario(TMyDataSource& db, int asiento, const char* diario, const char* fecha,
                                const char* cuenta, const char* tipo, double importe, const char* concepto,
                                const char* usuario = "") {
    db.Execute(
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto, Username) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        Params{Value::integer(asiento), Value::text(diario), Value::text(fecha), Value::text(cuenta),
               Value::text(tipo), Value::number(importe), Value::text(concepto), Value::text(usuario)});
    return db.LastInsertRowId();
}

// The journal of the company above (labels and colours included), in one transaction.
inline void libroDePrueba(TMyDataSource& db) {
    auto linea = [&](int asiento, const char* diario, const char* fecha, const char* cuenta, const char* tipo,
                     double importe, const char* concepto, const char* usuario = "") {
        lineaDiario(db, asiento, diario, fecha, cuenta, tipo, importe, concepto, usuario);
    };
    db.BeginTrans();
    linea(1, "A", "2023-01-01", "5720000000", "D", 1000, "Asiento de apertura");
    linea(1, "A", "2023-01-01", "1000000000", "H", 1000, "Asiento de apertura");
    linea(2, "1", "2023-03-10", "4300000000", "D", 121, "Factura 7");
    linea(2, "1", "2023-03-10", "7000000000", "H", 100, "Factura 7");
    linea(2, "1", "2023-03-10", "4770000021", "H", 21, "Factura 7");
    linea(3, "1", "2023-05-05", "5720000000", "D", 121, "Cobro factura 7");
    linea(3, "1", "2023-05-05", "4300000000", "H", 121, "Cobro factura 7");
    linea(4, "1", "2023-06-01", "6290000000", "D", 50, "Servicios");
    linea(4, "1", "2023-06-01", "5720000000", "H", 50, "Servicios");
    linea(5, "1", "2023-07-07", "4100000000", "D", 30, "Anulado");
    linea(5, "1", "2023-07-07", "4100000000", "H", 30, "Anulado");
    linea(6, "R", "2023-12-31", "7000000000", "D", 100, "Regularizacion");
    linea(6, "R", "2023-12-31", "1290000000", "H", 100, "Regularizacion");

    linea(10, "A", "2024-01-01", "5720000000", "D", 1000, "Asiento de apertura");
    linea(10, "A", "2024-01-01", "1000000000", "H", 1000, "Asiento de apertura");
    linea(11, "1", "2024-01-10", "4300000000", "D", 100, "Factura 1 con IVA repercutido");
    linea(11, "1", "2024-01-10", "7000000000", "H", 100, "Factura 1 con IVA repercutido");
    linea(12, "1", "2024-03-01", "5720000000", "D", 30, "Cobro parcial", "PEPE");
    linea(12, "1", "2024-03-01", "4300000000", "H", 30, "Cobro parcial", "PEPE");
    linea(13, "1", "2024-03-15", "6000000000", "D", 200, "Compra 500 unidades", "PEPE");
    linea(13, "1", "2024-03-15", "4000000000", "H", 200, "Compra 500 unidades", "PEPE");
    linea(16, "1", "2024-03-15", "6290000000", "D", 10, "Comision", "PEPE");
    linea(16, "1", "2024-03-15", "5720000000", "H", 10, "Comision", "PEPE");
    linea(14, "2", "2024-03-20", "4300000000", "D", 50, "Venta 50% descuento", "ANA");
    linea(14, "2", "2024-03-20", "7000000000", "H", 50, "Venta 50% descuento", "ANA");
    linea(15, "R", "2024-12-31", "7000000000", "D", 150, "Regularizacion");
    linea(15, "R", "2024-12-31", "1290000000", "H", 150, "Regularizacion");
    db.Execute("INSERT INTO Etiquetas (Nombre) VALUES ('A'), ('B')");
    db.Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (11, 'A'), (11, 'B'), (14, 'B')");
    db.Execute("UPDATE Apuntes SET Etiquetas = 2 WHERE Asiento = 11");
    db.Execute("UPDATE Apuntes SET Etiquetas = 1, Color = 3 WHERE Asiento = 14");
    db.CommitTrans();
}

// Trial balances of the company above: CUENTA, DEBE, HABER, SDOANT of each row.
using FilaBalance = std::tuple<std::string, double, double, double>;
using FilasBalance = std::vector<FilaBalance>;
struct CasoBalance {
    const char* what;
    int mes;
    bool anterior, sinCierre;
    const char *primera, *ultima;
    FilasBalance want;
};
// The trial balance per account of 2024 as BalComprobacion answers it, once
// a line added to 4100000000 in February 2024 has been deleted again.
inline std::vector<CasoBalance> casosBalComprobacion() {
    return {
        {"the year before regularization", 12, false, true, "", "",
         {{"1000000000", 0, 1000, 0}, {"4000000000", 0, 200, 0}, {"4300000000", 150, 30, 0},
          {"5720000000", 1030, 10, 0}, {"6000000000", 200, 0, 0}, {"6290000000", 10, 0, 0},
          {"7000000000", 0, 150, 0}}},
        {"after regularization", 12, false, false, "", "",
         {{"1000000000", 0, 1000, 0}, {"1290000000", 0, 150, 0}, {"4000000000", 0, 200, 0},
          {"4300000000", 150, 30, 0}, {"5720000000", 1030, 10, 0}, {"6000000000", 200, 0, 0},
          {"6290000000", 10, 0, 0}, {"7000000000", 150, 150, 0}}},
        {"up to February", 2, false, true, "", "",
         {{"1000000000", 0, 1000, 0}, {"4300000000", 100, 0, 0}, {"5720000000", 1000, 0, 0},
          {"7000000000", 0, 100, 0}}},
        {"a range of accounts", 12, false, true, "4300000000", "6000000000",
         {{"4300000000", 150, 30, 0}, {"5720000000", 1030, 10, 0}, {"6000000000", 200, 0, 0}}},
        // 4770000021 moved only in 2023; 4100000000 adds up to nothing in both years.
        {"with the previous year", 12, true, true, "", "",
         {{"1000000000", 0, 1000, -1000}, {"4000000000", 0, 200, 0}, {"4300000000", 150, 30, 0},
          {"4770000021", 0, 0, -21}, {"5720000000", 1030, 10, 1071}, {"6000000000", 200, 0, 0},
          {"6290000000", 10, 0, 50}, {"7000000000", 0, 150, -100}}},
        {"the previous year up to May", 5, true, true, "4700000000", "",
         {{"4770000021", 0, 0, -21}, {"5720000000", 1030, 10, 1121}, {"6000000000", 200, 0, 0},
          {"6290000000", 10, 0, 0}, {"7000000000", 0, 150, -100}}},
    };
}
inline FilasBalance filasBalance(const DataSet& ds) {
    FilasBalance out;
    for (long i = 0; i < ds.RecCount(); ++i) {
        const auto& r = ds.viewRow(i);
        out.emplace_back(r[0].asText(), r[2].asNumber(), r[3].asNumber(), r[4].asNumber());
    }
    return out;
}

class LedgerCompanyTest : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        periodo(2024);
        if (HasFatalFailure()) return;
        libroDePrueba(db());
    }

    std::int64_t linea(int asiento, const char* diario, const char* fecha, const char* cuenta, const char* tipo,
                       double importe, const char* concepto, const char* usuario = "") {
        return lineaDiario(db(), asiento, diario, fecha, cuenta, tipo, importe, concepto, usuario);
    }

    static std::int32_t dia(int y, int m, int d) { return dayNumber(y, m, d); }

    // One field of every row, in view order.
    static std::vector<std::string> textos(const DataSet& ds, std::string_view campo) {
        std::vector<std::string> out;
        int pos = ds.FieldPos(campo);
        for (long i = 0; i < ds.RecCount(); ++i) {
            const Value& v = ds.viewRow(i)[pos - 1];
            out.push_back(v.isText() ? v.asText() : v.isDate() ? (v.isEmptyDate() ? "" : toIso(v.asDay())) : "?");
        }
        return out;
    }
    static std::vector<double> numeros(const DataSet& ds, std::string_view campo) {
        std::vector<double> out;
        int pos = ds.FieldPos(campo);
        for (long i = 0; i < ds.RecCount(); ++i) out.push_back(ds.viewRow(i)[pos - 1].asNumber());
        return out;
    }
};

}  // namespace tallyra::test
