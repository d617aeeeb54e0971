// The merge dialog's decisions (see fusioncartera.h).
#include "portfolio/fusioncartera.h"

#include "core/round.h"
#include "core/text.h"
#include "entries/valores.h"
#include "masterdata/busquedas.h"
#include "portfolio/edicionefecto.h"
#include "services/contaservicios.h"
#include "services/record.h"
#include "services/sqlconditions.h"

namespace tallyra {

using valores::recorta;

FusionCartera::FusionCartera(TContaServicios& srv) : srv_(srv) {
    dFecha = sqlcond::today();
    aFormas = srv_.ArrayFormasDePago();
}

std::int64_t FusionCartera::FormaId() const {
    // An index out of range, including the initial -1, gives id 0. PuedeAceptar reads 0 as no
    // method chosen, and CalculaVencimientos passes no instalment plan for it.
    if (nForma < 0 || nForma >= static_cast<int>(aFormas.size())) return 0;
    return codigoDeItem(aFormas[static_cast<std::size_t>(nForma)]);
}

void FusionCartera::limpiaCliente() {
    nTercero = 0;
    cCuenta.clear();
    cNombre.clear();
    // The rows are emptied before Calcula, so the total falls back to the charges alone.
    oRSEfectos.Zap();
    Calcula();
}

void FusionCartera::cargaEfectos() {
    srv_.DatasetCarteraFusion(oRSEfectos, cCuenta);
    oRSEfectos.GoTop();
    Calcula();
}

bool FusionCartera::BuscaCliente(const std::string& texto, bool selector) {
    // From the field the text is only looked up; the selector is the button's.
    const Record r = selector ? buscaTercero(srv_, Value::text(texto), true, 2)
                              : buscaTerceroSinSelector(srv_, Value::text(texto), 2);
    // A third party found without a customer account is treated as no match.
    const std::string cuenta = r.empty() ? std::string() : recorta(r.text("CuentaCliente"));
    if (cuenta.empty()) {
        // From the field a lookup that finds nothing clears the customer; the
        // selector left without a choice keeps the one there was.
        if (!selector) limpiaCliente();
        return false;
    }
    // The customer's fields are only set once an account was found, so a failed lookup never
    // leaves a half-filled customer.
    nTercero = r.integer("Codigo");
    cCuenta = cuenta;
    cNombre = recorta(r.text("Nombre"));
    cargaEfectos();
    return true;
}

void FusionCartera::CambiaEstado() {
    // Returns when there is no current row to toggle.
    if (oRSEfectos.RecCount() == 0 || oRSEfectos.Eof()) return;
    const std::int64_t flag = oRSEfectos.FieldGet("Estado").deref().asInteger();
    // Any flag other than 1 becomes 1, so a row flips between 1 and 2 only after its first toggle.
    oRSEfectos.FieldPut("Estado", Value::integer(flag == 1 ? 2 : 1));
    oRSEfectos.Update();
    Calcula();
}

std::vector<std::int64_t> FusionCartera::Seleccionados() const {
    std::vector<std::int64_t> ids;
    // FieldPos counts from 1, while a Row is indexed from 0.
    const int estado = oRSEfectos.FieldPos("Estado") - 1, id = oRSEfectos.FieldPos("Id") - 1;
    for (long i = 0; i < oRSEfectos.viewSize(); ++i) {
        const Row& r = oRSEfectos.viewRow(i);
        if (r[estado].deref().asInteger() == 1) ids.push_back(r[id].deref().asInteger());
    }
    return ids;
}

void FusionCartera::Calcula() {
    // The sum is kept in cents to avoid floating drift. For example, charges of 10.10 plus items
    // of 20.20 and 30.30 give 6060 cents, which is 60.60.
    std::int64_t centimos = toCents(nIngresos);
    const int estado = oRSEfectos.FieldPos("Estado") - 1, importe = oRSEfectos.FieldPos("Importe") - 1;
    for (long i = 0; i < oRSEfectos.viewSize(); ++i) {
        const Row& r = oRSEfectos.viewRow(i);
        if (r[estado].deref().asInteger() == 1) centimos += toCents(r[importe].deref().asNumber());
    }
    nTotal = fromCents(centimos);
    CalculaVencimientos();
}

void FusionCartera::CalculaVencimientos() {
    std::optional<PlazosFormaPago> plazos;
    // With no method chosen, plazos stays empty and calculaVencimientos receives no plan.
    if (const std::int64_t id = FormaId(); id != 0) plazos = PlazosFormaPago::de(srv_.GetFormaDePagoInfo(id));
    oVtos = calculaVencimientos(nTotal, plazos, dFecha);
}

bool FusionCartera::PuedeAceptar() const {
    return !cCuenta.empty() && FormaId() != 0 && nTotal > 0 && !Seleccionados().empty();
}

std::optional<std::string> FusionCartera::Comprueba() const {
    double suma = oVtos.contado;
    for (double i : oVtos.importe) suma += i;
    // The sums are compared in whole cents rather than as raw doubles.
    if (toCents(suma) != toCents(nTotal))
        return ansi(u8"No coinciden los importes por vencimientos y contado con el total de efectos fusionados más sus "
                    u8"gastos.");
    return std::nullopt;
}

bool FusionCartera::Fusiona() {
    std::vector<std::int32_t> fechas;
    std::vector<double> importes;
    for (std::size_t i = 0; i < oVtos.importe.size(); ++i) {
        // Instalments that come to zero cents are dropped, which keeps fechas and importes the
        // same length and free of empty items.
        if (toCents(oVtos.importe[i]) == 0) continue;
        fechas.push_back(oVtos.fecha[i]);
        importes.push_back(Round(oVtos.importe[i], 2));
    }
    // Seleccionados is read again here, so the flags as they stand at this moment decide what is
    // merged.
    return srv_.CarteraFusion(nTercero, Seleccionados(), dFecha, Round(nIngresos, 2), Round(oVtos.contado, 2),
                              FormaId(), fechas, importes);
}

}  // namespace tallyra
