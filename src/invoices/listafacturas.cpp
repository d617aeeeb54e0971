/*
 * Keeps the invoice list of one type and date range in oRSMain and reads the current invoice from
 * it. Suprime checks the year, asks the questions, deletes the entry through the services and
 * reloads the list.
 */
#include "invoices/listafacturas.h"

#include "core/interaction.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {
// Follows a reference to its value and trims text. Any non-text value gives an empty string.
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? sqlcond::allTrim(d.asText()) : std::string();
}
}  // namespace

ListaFacturas::ListaFacturas(TContaServicios& srv) : srv_(srv) {
    const int periodo = srv_.Periodo();
    // The range starts as 1 January to 31 December of the services' period.
    dDesde = dayNumber(periodo, 1, 1);
    dHasta = dayNumber(periodo, 12, 31);
}

bool ListaFacturas::Carga() { return srv_.DatasetFacturas(oRSMain, cTipo, dDesde, dHasta); }

void ListaFacturas::SetData() {
    const bool habia = !Vacia();
    const long recNo = oRSMain.RecNo();
    Carga();
    // The record number is kept only if there was one. If the reload no longer has it, for example
    // after a delete at the end, the list goes to its last row.
    if (habia && !oRSMain.GoTo(recNo)) oRSMain.GoBottom();
}

std::int64_t ListaFacturas::Asiento() const { return Vacia() ? 0 : oRSMain.FieldGet("ASIENTO").deref().asInteger(); }
std::int32_t ListaFacturas::Fecha() const { return Vacia() ? kEmptyDay : oRSMain.FieldGet("FECHA").deref().asDay(); }
std::string ListaFacturas::Cuenta() const { return Vacia() ? std::string() : texto(oRSMain.FieldGet("CTASUJETO")); }
std::string ListaFacturas::Nombre() const { return Vacia() ? std::string() : texto(oRSMain.FieldGet("NOMBRE")); }

std::string ListaFacturas::Diario() const {
    std::string d = texto(srv_.oRSConfig().FieldGet(cTipo == "S" ? "DiarioFacRec" : "DiarioFacEmi"));
    // When no journal is set in the configuration, journal "1" is used.
    return d.empty() ? std::string("1") : d;
}

bool ListaFacturas::Suprime() {
    if (Vacia()) return false;
    const std::int64_t asiento = Asiento();
    const std::int32_t fecha = Fecha();
    // An invoice with no date, or dated before the current period, counts as closed and is not
    // deleted.
    if (fecha == kEmptyDay || fromDayNumber(fecha).year < srv_.Periodo()) {
        interaction().info(TAsientoContable::MsgPeriodoCerrado(), "");
        return false;
    }
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir la factura seleccionada?"), "")) return false;
    if (srv_.HayEfectosEnAsiento(asiento) &&
        !interaction().yesNo(ansi(u8"El apunte incluye operaciones con efectos en Cartera. Es muy recomendable que "
                                  u8"primeramente anule todas las operaciones relacionadas con este apunte en "
                                  u8"Cartera, ¿Desea continuar? "),
                             ""))
        return false;
    const bool ok = srv_.BorraAsiento(asiento);
    // The list is read again whether or not the delete succeeded.
    SetData();
    return ok;
}

}  // namespace tallyra
