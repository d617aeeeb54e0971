// The VAT books (TFrmFacturasPrint): the received ("SOPORTADO") or issued
// ("REPERCUTIDO") invoices of a date and third-party range, one row of three
// lines per invoice (its three VAT slots), by date, by third party or in the
// register order, with optional subtotals, and under each cash-basis invoice
// its payments ("Pagos:"), which the totals leave out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/datasource.h"
#include "reports/libros.h"

namespace tallyra {

class TContaServicios;

struct OpcionesLibroIva : OpcionesLibro {
    int lado = 1;  // 1 received ("Soportado"), 2 issued ("Repercutido")
    std::int32_t desde = 0, hasta = 0;
    std::string terIni, terFin;  // "" leaves that side open
    int orden = 1;               // 1 by date, 2 by third party, 3 register order
    bool subFecha = false, saltoFecha = false;        // date order only
    bool subTercero = false, saltoTercero = false;    // third-party order only
    bool criterioCaja = true;  // "Incluir información de criterio de caja"
};

// The rate text of a VAT slot: "21.00 + 5.20"; empty for code 0 or a code
// not among `tipos` (todosTiposIva rows: code, name, VAT %, surcharge
// %, ..., agency key at 9, per-country rates at 10). An issued-side type of
// agency key 5 sold outside Spain takes the rates of its country's line
// ("FR;20;0"), when it has one.
std::string tipoIvaTexto(const Rows& tipos, std::int64_t codigo, std::string_view pais, bool repercutido);

// A cash-basis payment as the VAT book and the VAT report print it under its invoice.
struct PagoCaja {
    std::int64_t asiento = 0;  // the payment's entry
    std::int64_t codIva = 0;   // the VAT type it pays
    std::int32_t fecha = 0;
    std::string forma;  // the payment method, with the bank account when there is one
    double base = 0, iva = 0;
};
// Every payment of the cash-basis invoices that ListadoIva selects with the
// same arguments, by invoice entry.
std::map<std::int64_t, std::vector<PagoCaja>> pagosCriterioCaja(TContaServicios& srv, int lado, std::int32_t desde,
                                                                std::int32_t hasta, const Value& terIni,
                                                                const Value& terFin, bool criterioCaja);

std::unique_ptr<TReport> informeLibroIva(TContaServicios& srv, const OpcionesLibroIva& o);

}  // namespace tallyra
