// Bank movements as the statement reader gives them, for the rule tests.
#pragma once

#include <gtest/gtest.h>

#include "banks/norma43.h"
#include "banks/norma43_fixture.h"
#include "banks/reglas.h"
#include "core/date.h"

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

}  // namespace tallyra::test
