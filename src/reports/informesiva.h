// The VAT reports of the invoice list: the VAT summary per VAT type
// (TFrmResumenIvaPrint), grouped by side and deductible flag and by the
// internal or the agency's key, and the VAT report with one row per VAT line
// of each invoice (TFrmInformeIva), with optional subtotals and the
// cash-basis payments under their invoice.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/libros.h"

namespace tallyra {

class TContaServicios;

// "Cod: 3, Iva %: 21, Rec %:  5, 347: Si": each rate rounded to a whole
// number in two characters; an output type of agency key 5 has "variable"
// rates (CODIVAREC).
std::string codIvaRec(std::int64_t codigo, int tipo, std::int64_t claveHacienda, double iva, double recargo,
                      bool en347);
// The agency-key text at the key's place of the side's list, or
// key + ": No definida" beyond it (CLAVEHAC).
std::string claveHac(const std::vector<std::string>& claves, std::int64_t clave);

struct OpcionesResumenIva : OpcionesLibro {
    std::int32_t desde = 0, hasta = 0;
    int orden = 1;  // 1 internal key, 2 agency key
    bool criterioCaja = true;
};
std::unique_ptr<TReport> informeResumenIva(TContaServicios& srv, const OpcionesResumenIva& o);

// The VAT rate of a VAT-report row (TipoIva): for an issued-side row of agency
// key 5 sold outside Spain, the rate of the country's line of the type's
// per-country rates, when it has one; otherwise the type's own.
double tipoIvaInforme(bool repercutido, std::int64_t claveHacienda, std::string_view pais, std::string_view online,
                      double ivaTipo);

struct OpcionesInformeIva : OpcionesLibro {
    int lado = 1;  // 1 received ("Soportado"), 2 issued ("Repercutido")
    std::int32_t desde = 0, hasta = 0;
    std::string terIni, terFin;  // "" leaves that side open
    int claveIni = 0, claveFin = 9, claveHacIni = 0, claveHacFin = 9;
    int orden = 1;  // 1 date, 2 third party, 3 internal key, 4 agency key
    bool subtotales = false;
    bool criterioCaja = true;  // "Incluir información de criterio de caja"
};
std::unique_ptr<TReport> informeInformeIva(TContaServicios& srv, const OpcionesInformeIva& o);

}  // namespace tallyra
