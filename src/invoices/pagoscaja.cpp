/*
 * Holds one invoice's cash-basis payment rows in a data set and backs the dialog that edits one of
 * them. PagosCriterioCaja reads the rows through DatasetCriterioCaja in read mode. Suprime drops
 * rows in memory and sets lModificado, and Graba passes the same data set back in write mode only
 * while that flag is set. EditorCriterioCaja loads the VAT types and payment methods once. It
 * fills a new row's defaults, adds a stored row's unlisted type on edit, derives quota and total,
 * and copies the chosen names into the row on accept.
 */
#include "invoices/pagoscaja.h"

#include <algorithm>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/datefuncs.h"

namespace tallyra {

// PagosCriterioCaja ---------------------------------------------------------------------------------

PagosCriterioCaja::PagosCriterioCaja(TContaServicios& srv) : srv_(srv) {}

bool PagosCriterioCaja::Carga(std::int64_t asientoFac, std::string_view ivaTipo) {
    nAsientoFac = asientoFac;
    // An empty kind falls back to "S", the same default the editor uses.
    cIvaTipo = ivaTipo.empty() ? std::string("S") : std::string(ivaTipo);
    // A reload clears the changed flag, so anything deleted but not yet saved is forgotten.
    lModificado = false;
    const bool ok = srv_.DatasetCriterioCaja(oRS, asientoFac, false);
    // The cursor goes to the top even when the read failed.
    oRS.GoTop();
    return ok;
}

bool PagosCriterioCaja::Suprime() {
    if (oRS.RecCount() == 0 || oRS.Eof()) return false;
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir el registro seleccionado?"), "")) return false;
    if (!oRS.Delete()) return false;
    // Deleting the last row leaves the cursor at Eof, so it steps back to the new last row; an
    // emptied list stays at Eof.
    if (oRS.Eof() && oRS.RecCount() > 0) oRS.GoBottom();
    lModificado = true;
    return true;
}

bool PagosCriterioCaja::Graba() {
    if (!lModificado) return true;
    if (srv_.DatasetCriterioCaja(oRS, nAsientoFac, true)) {
        // On failure the flag stays set, so a later Graba tries the write again.
        lModificado = false;
        return true;
    }
    // The services answer quietly: a list changed meanwhile by another
    // program left its reason in cErrorMsg, anything else in the connection.
    srv_.ShowError("Pagos por criterio de caja", srv_.cErrorMsg);
    return false;
}

// EditorCriterioCaja ------------------------------------------------------------------------------

EditorCriterioCaja::EditorCriterioCaja(TContaServicios& srv, std::string_view ivaTipo, std::int64_t asientoFac)
    : srv_(srv), nAsientoFac_(asientoFac) {
    // The types come from the service for the invoice's kind, with an empty kind taken as "S".
    aTiposIva = tiposIvaPagina(srv_.ArrayTiposIva(ivaTipo.empty() ? std::string_view("S") : ivaTipo));
    for (const std::string& item : srv_.ArrayFormasDePago())
        aFormasPago.emplace_back(EditorFactura::FPagoDeItem(item), item);
}

std::vector<std::string> EditorCriterioCaja::ItemsTipos() const {
    std::vector<std::string> out;
    for (const TipoIvaPagina& t : aTiposIva) out.push_back(t.Item(false));
    return out;
}

std::vector<std::string> EditorCriterioCaja::ItemsFormasPago() const {
    std::vector<std::string> out;
    for (const auto& [id, item] : aFormasPago) out.push_back(item);
    return out;
}

// Linear search; the first entry with the code wins.
int EditorCriterioCaja::IndiceTipo(std::int64_t codigo) const {
    for (std::size_t i = 0; i < aTiposIva.size(); ++i)
        if (aTiposIva[i].codigo == codigo) return static_cast<int>(i);
    return -1;
}

int EditorCriterioCaja::IndiceFormaPago(std::int64_t fpago) const {
    for (std::size_t i = 0; i < aFormasPago.size(); ++i)
        if (aFormasPago[i].first == fpago) return static_cast<int>(i);
    return -1;
}

const TipoIvaPagina* EditorCriterioCaja::tipo(std::int64_t codigo) const {
    const int i = IndiceTipo(codigo);
    // The pointer aims into aTiposIva, so a push_back in PreEdit can invalidate it; don't keep it
    // across PreEdit.
    return i < 0 ? nullptr : &aTiposIva[static_cast<std::size_t>(i)];
}

void EditorCriterioCaja::PreAppend(DataSet& ds) const {
    ds.FieldPut("AsientoFac", Value::integer(nAsientoFac_));
    ds.FieldPut("AsientoPag", Value::integer(0));
    ds.FieldPut("FecPago", Value::date(todayDay()));
    // Defaults are set only when the lists have entries; otherwise those fields keep whatever the
    // data set gives them.
    if (!aTiposIva.empty()) ds.FieldPut("CodIvaID", Value::integer(aTiposIva.front().codigo));
    if (!aFormasPago.empty()) ds.FieldPut("FPagoID", Value::integer(aFormasPago.front().first));
}

void EditorCriterioCaja::PreEdit(const DataSet& ds) {
    const std::int64_t codigo = ds.FieldGet("CodIvaID").deref().asInteger();
    // A row with no type, or one already listed, needs nothing added.
    if (codigo == 0 || tipo(codigo)) return;
    // A type put on stand-by since the payment keeps its row's type.
    Record r = srv_.GetIvaInfo(codigo);
    // A code the service no longer knows stays unlisted, so its quota computes as 0 and its name
    // as blank.
    if (r.empty()) return;
    TipoIvaPagina t;
    t.codigo = codigo;
    t.nombre = sqlcond::allTrim(r.text("Nombre"));
    t.iva = r.number("Iva");
    t.recargo = r.number("Recargo");
    aTiposIva.push_back(std::move(t));
}

double EditorCriterioCaja::Cuota(std::int64_t tipoIva, double base) const {
    const TipoIvaPagina* t = tipo(tipoIva);
    // Example: base 33.33 at 21 % gives 6.9993, rounded to 7.00; the surcharge (recargo) is not
    // part of this quota.
    return t ? Round(base * t->iva / 100, 2) : 0.0;
}

void EditorCriterioCaja::CalculaCuota(DataSet& ds) const {
    const double cuota =
        Cuota(ds.FieldGet("CodIvaID").deref().asInteger(), ds.FieldGet("BasePago").deref().asNumber());
    ds.FieldPut("IvaPago", Value::number(cuota, 15, 2));
}

double EditorCriterioCaja::Total(const DataSet& ds) {
    // Summed in cents, so 0.10 + 0.20 gives exactly 0.30 instead of 0.30000000000000004.
    return fromCents(toCents(ds.FieldGet("BasePago").deref().asNumber()) +
                     toCents(ds.FieldGet("IvaPago").deref().asNumber()));
}

void EditorCriterioCaja::Aceptar(DataSet& ds) const {
    const TipoIvaPagina* t = tipo(ds.FieldGet("CodIvaID").deref().asInteger());
    ds.FieldPut("IvaDes", Value::text(t ? t->nombre : std::string()));
    const int i = IndiceFormaPago(ds.FieldGet("FPagoID").deref().asInteger());
    std::string nombre;
    if (i >= 0) {
        const std::string& item = aFormasPago[static_cast<std::size_t>(i)].second;
        const auto p = item.find(": ");
        // Takes the name after the "code: name" separator, e.g. "3: Transferencia" gives
        // "Transferencia"; an item without ": " is used whole, and an unlisted method leaves the
        // name blank.
        nombre = p == std::string::npos ? item : item.substr(p + 2);
    }
    ds.FieldPut("FpaDes", Value::text(nombre));
}

}  // namespace tallyra
