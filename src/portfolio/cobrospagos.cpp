// The portfolio page's decisions (see cobrospagos.h).
#include "portfolio/cobrospagos.h"

#include <algorithm>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/valores.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

// Combo position k (k >= 1) passes through as effect type k, so position 3 filters type 3;
// position 0 ("Todas") or any negative value gives nullopt.
std::optional<int> FiltroCartera::TipoEfecto() const {
    if (nFormaPago <= 0) return std::nullopt;
    return nFormaPago;
}

std::optional<int> FiltroCartera::Estado() const {
    if (nEstado <= 0) return std::nullopt;
    return nEstado - 1;
}

// CobrosPagos -------------------------------------------------------------------------------------------

CobrosPagos::CobrosPagos(TContaServicios& srv) : srv_(srv) {
    // Both the entry-date and the due-date ranges start as January 1 to December 31 of the year
    // Periodo returns.
    const int periodo = srv_.Periodo();
    oFiltro.dFecIni = oFiltro.dVtoIni = dayNumber(periodo, 1, 1);
    oFiltro.dFecFin = oFiltro.dVtoFin = dayNumber(periodo, 12, 31);
    aEstados = srv_.ArrayEstadoEfectos(false);
    aTiposEfecto = srv_.ArrayTipoEfectos(false);
}

bool CobrosPagos::Carga() {
    const FiltroCartera& f = oFiltro;
    return srv_.DatasetCartera(oRSMain, f.nTipo, f.dFecIni, f.dFecFin, f.dVtoIni, f.dVtoFin, f.lPendientes,
                               f.TipoEfecto(), f.Estado());
}

// Position is remembered before reloading. A page that was empty keeps wherever Carga leaves it. A
// record number the new rows no longer reach, because there are fewer of them, falls back to the
// last row. Carga's result is not checked.
void CobrosPagos::SetData() {
    const bool habia = !Vacia();
    const long recNo = oRSMain.RecNo();
    Carga();
    if (habia && !oRSMain.GoTo(recNo)) oRSMain.GoBottom();
}

std::int64_t CobrosPagos::Id() const { return Vacia() ? 0 : oRSMain.FieldGet("ID").deref().asInteger(); }

// -1 on an empty page keeps "no row" apart from the real state 0.
int CobrosPagos::EstadoId() const {
    return Vacia() ? -1 : static_cast<int>(oRSMain.FieldGet("ESTADOID").deref().asInteger());
}

// An index outside aEstados gives "". nTipo goes along so the name can differ between collections
// and payments.
std::string CobrosPagos::NombreEstado(int estado) const {
    if (estado < 0 || estado >= static_cast<int>(aEstados.size())) return {};
    return nombreEstadoEfecto(aEstados[static_cast<std::size_t>(estado)], estado, oFiltro.nTipo);
}

// The flag is inverted from the current row and stored through the services first. The row changes
// only when that succeeds, so it never shows a value that was not saved. An empty page (Id 0)
// returns false without a call.
bool CobrosPagos::CambiaRetenido() {
    const std::int64_t id = Id();
    if (id == 0) return false;
    const bool retenido = !oRSMain.FieldGet("RETENIDO").deref().asLogical();
    if (!srv_.CambiaEstadoRetenido(id, retenido)) return false;
    oRSMain.FieldPut("RETENIDO", Value::logical(retenido));
    oRSMain.Update();
    return true;
}

bool CobrosPagos::AceptaEfecto() {
    if (!PuedeAceptar()) return false;
    if (!interaction().yesNo(ansi(u8"Este proceso cambiar el estado del efecto a Aceptado.\r\n\r\n¿Desea continuar?"),
                             ""))
        return false;
    std::shared_ptr<TEfecto> efecto = srv_.CargaEfecto(Id());
    // Dated today, or the nearest end of the working range when today lies outside it.
    const std::int32_t fecha =
        std::clamp(sqlcond::today(), srv_.FechaMin(), std::max(srv_.FechaMin(), srv_.FechaMax()));
    // Moves the effect to state 3 from state 2, the only state PuedeAceptar lets through. The
    // std::max keeps the clamp's upper bound from falling below its lower one, as std::clamp
    // requires, so an inverted range yields FechaMin. On failure the row keeps its old state.
    if (!efecto->NuevoEstado(3, 2, fecha)) {
        interaction().warning(efecto->cError, "Error en traspaso a Aceptado");
        return false;
    }
    oRSMain.FieldPut("ESTADOID", Value::integer(efecto->nEstadoID));
    oRSMain.Update();
    return true;
}

// ValidaCartera fills problemas; the alert appears only when it answers false.
bool CobrosPagos::ValidaConfiguracion() {
    std::string problemas;
    if (srv_.ValidaCartera(problemas)) return true;
    interaction().warning(problemas, ansi(u8"Errores a solucionar para gestión de cartera"));
    return false;
}

// Bulk creation -----------------------------------------------------------------------------------------------

std::string ResultadoAsignacion::Texto() const {
    // Zero assigned takes precedence over the error flag: a failure on the first item reads "No se
    // pudo asignar…", while 5 assigned and then a failure gives the second message.
    const std::string n = std::to_string(nAsignados);
    if (nAsignados == 0) return ansi(u8"No se pudo asignar ningún efecto.");
    if (lError) return "Se han asignado un total de " + n + " efectos. Pero se han producido errores en el proceso.";
    return ansi(u8"Asignación realiza con éxito. Se han asignado un total de ") + n + " efectos.";
}

// The query asks for pending rows only, any effect type, and state 0 passed directly as a state id
// rather than a combo position. The bar's maximum is every row returned, skipped ones included.
ResultadoAsignacion AsignaEfectos(TContaServicios& srv, const AsignacionEfectos& a, Progress* barra) {
    ResultadoAsignacion r;
    DataSet filas("Asignacion");
    srv.DatasetCartera(filas, a.nTipo, a.dFecIni, a.dFecFin, a.dVtoIni, a.dVtoFin, true, std::nullopt, 0);
    if (barra) barra->setMaximum(static_cast<int>(filas.RecCount()));
    int paso = 0;
    for (filas.GoTop(); !filas.Eof(); filas.Skip()) {
        const bool comercial = filas.FieldGet("EFECTOCOMERCIAL").deref().asLogical();
        // A row counts as paid as soon as its FECPAGO holds any date.
        const bool pagado = valores::dia(filas.FieldGet("FECPAGO")) != kEmptyDay;
        const bool retenido = filas.FieldGet("RETENIDO").deref().asLogical();
        if (comercial && !pagado && !retenido) {
            const bool girado = filas.FieldGet("EFECTOGIRADO").deref().asLogical();
            std::shared_ptr<TEfectoOper> op = srv.NuevoEfectoOper();
            op->SetTipo(a.nTipo);
            op->SetApunte(filas.FieldGet("ID").deref().asInteger());
            op->dFechaApu = a.dFechaApuntes;
            op->SetEstadoOld(0);
            // Every item starts from state 0. A drawn receivable (nTipo 1) goes to 2; every other
            // item, including every payable, goes to 1.
            op->SetEstadoNew(a.nTipo == 1 && girado ? 2 : 1);
            if (!op->GrabaEfecto()) {
                // A failure the data services already told leaves no text here.
                if (!op->cError.empty())
                    interaction().warning(op->cError, ansi(u8"Error en generación de operación de efectos"));
                r.lError = true;
                // Rows after the failure are not tried; items already moved stay committed and are
                // counted in nAsignados.
                break;
            }
            ++r.nAsignados;
        }
        if (barra) barra->setValue(++paso);
        // Runs once per row, assigned or skipped, so the bar is repainted while the loop is still
        // going.
        interaction().processEvents();
    }
    return r;
}

}  // namespace tallyra
