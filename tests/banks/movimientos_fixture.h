// Bank movements as the statement reader gives them, for the rule tests.
#pragma once

#include <gtest/gtest.h>

#include "banks/norma43.h"
#include "banks/norma43_fixture.h"
#include "banks/reglas.h"
#include "core/date.h"
#include "entries/tasientocontable.h"

namespace tallyra::test {

inline const std::string kBanco = "5720000001";

// The reader's movement of the hand-made statement: S 123.45 from 1500.00,
// concepts 02/017, document 1234, reference 1 5678, reference 2
// "FACTURA 2024-17", concept 1 "RECIBO LUZ MARZO", concept 2 "ELECTRICA SUR SA".
inline DataSet::Row movimientoLuz() {
    DataSet ds;
    movimientosN43(extractoLuz(), {"", "0200051332", 1500.00, "1", kBanco, 20}, ds);
    EXPECT_EQ(ds.RecCount(), 1);
    return ds.viewRow(0);
}

// A movement row made by hand.
inline DataSet::Row movimiento(const char* entSal, double importe, double saldoAntes, std::int64_t documento = 1234,
                               const char* fecha = "2024-03-05") {
    DataSet::Row m = movimientoLuz();
    m[mov::ENTSAL - 1] = Value::text(entSal);
    m[mov::IMPORTE - 1] = Value::number(importe, 14, 2);
    m[mov::SDOINICIAL - 1] = Value::number(saldoAntes, 14, 2);
    m[mov::DOCUM - 1] = Value::integer(documento);
    m[mov::FECHAOP - 1] = Value::date(*parseIso(fecha));
    return m;
}

// Lines of an entry object as "account side amount description".
inline std::vector<std::string> lineasAsiento(const Object* o) {
    std::vector<std::string> out;
    auto* a = dynamic_cast<const TAsientoContable*>(o);
    if (!a) return out;
    for (const Value& l : a->aApuntes.items()) {
        const auto& c = l.items();
        char imp[32];
        std::snprintf(imp, sizeof imp, "%.2f", c[linea::IMPORTE].asNumber());
        out.push_back(c[linea::CUENTA].asText() + " " + c[linea::TIPO].asText() + " " + imp + " " +
                      c[linea::DESCRIP].asText());
    }
    return out;
}

// The bank of the statements (Banco Sur, account 0200051332, ledger account
// 5720000001) with an opening balance of 1500.00, on a connection to the file.
template <class Conexion>
void bancoSur(Conexion& db) {
    db.Execute("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000001', 'Banco Sur', 'D')");
    db.Execute("INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) "
               "VALUES (1, 'Banco Sur', 'ES91', '2100', '0418', '45', '0200051332', '5720000001')");
    db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
               "VALUES (9001, '1', '2024-01-10', '5720000001', 'D', 1500, 'Apertura'), "
               "(9001, '1', '2024-01-10', '1000000000', 'H', 1500, 'Apertura')");
}

}  // namespace tallyra::test
