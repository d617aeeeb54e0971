// An invoice of the tests' customer, saved as the invoice page saves one.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/date.h"
#include "core/round.h"
#include "invoices/tfacturacontable.h"
#include "services/contaservicios.h"

namespace tallyra::test {

// An issued invoice of third party 8 (account 4300000001) dated 1 March
// 2024: `base` at 21 % (VAT type 1) posted to 7000000000, paid in one
// instalment by payment method 2. Answers its entry number (0 when it was
// not saved: the test fails).
inline std::int64_t facturaEmitida(TContaServicios& srv, const std::string& docum, double base,
                                   bool criterioCaja = false) {
    auto f = srv.NuevaFactura();
    f->cTipo = "R";
    f->cDocum = docum;
    f->nSujeto = 8;
    f->cCtaSujeto = "4300000001";
    f->cConcepto = "N/ Factura " + docum;
    f->dFecha = dayNumber(2024, 3, 1);
    f->cTrasCta1 = "7000000000";
    f->nTrasImp1 = base;
    f->nCodIva1 = 1;
    f->nBase1 = base;
    f->nIva1 = Round(base * 0.21, 2);
    f->nFPagoID = 2;
    f->nPago1 = base + f->nIva1;
    f->dVto1 = dayNumber(2024, 3, 31);
    f->lCriterCaja = criterioCaja;
    EXPECT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    return f->nAsiento;
}

}  // namespace tallyra::test
