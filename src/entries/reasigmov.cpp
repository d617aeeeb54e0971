/*
 * Checks and runs the movement reassignment behind its dialog. The constructor proposes the whole
 * fiscal year, or the current calendar year when no period is set. Valida must pass before Ejecuta
 * calls ReasignaCuenta. Ejecuta then keeps the data services' message, and Mensaje reports with it
 * why the origin account was kept.
 */
#include "entries/reasigmov.h"

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "entries/valores.h"
#include "masterdata/busquedas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"

namespace tallyra {

using valores::recorta;

ReasignacionMovimientos::ReasignacionMovimientos(TContaServicios& srv) : srv_(srv) {
    // A Periodo of 0 or less falls back to today's year; either way the dates are day numbers of 1
    // January and 31 December of that year.
    const int anio = srv.Periodo() > 0 ? srv.Periodo() : fromDayNumber(sqlcond::today()).year;
    dInicial = dayNumber(anio, 1, 1);
    dFinal = dayNumber(anio, 12, 31);
}

void ReasignacionMovimientos::SaleCuenta(std::string& codigo, std::string& nombre) {
    saleCampoCuenta(srv_, codigo, nombre, /*buscaCortos=*/true);
}

void ReasignacionMovimientos::SeleccionaCuenta(std::string& codigo, std::string& nombre) {
    eligeCampoCuenta(srv_, codigo, nombre);
}

std::optional<ReasignacionMovimientos::Rechazo> ReasignacionMovimientos::Valida() const {
    using C = Rechazo::Campo;
    // Both codes are trimmed, so blanks alone count as empty and " 430" matches "430".
    const std::string o = recorta(cOrigen), d = recorta(cDestino);
    if (o.empty()) return Rechazo{"Debe de indicar la cuenta origen", C::Origen};
    if (d.empty()) return Rechazo{"Debe de indicar la cuenta destino", C::Destino};
    // Identical accounts send the focus to the origin field.
    if (o == d) return Rechazo{"La cuenta origen y destino no pueden ser la misma", C::Origen};
    // Lines moved onto a code missing from the chart drop out of every
    // report; lines of a missing origin are not this dialog's to repair.
    if (!srv_.ExisteCuenta(o)) return Rechazo{"No existe la cuenta origen " + o, C::Origen};
    if (!srv_.ExisteCuenta(d)) return Rechazo{"No existe la cuenta destino " + d, C::Destino};
    // The order is checked only when both dates are set.
    if (dInicial != kEmptyDay && dFinal != kEmptyDay && dInicial > dFinal)
        return Rechazo{msgFechasInvertidas(), C::Fechas};
    return std::nullopt;
}

bool ReasignacionMovimientos::Ejecuta() {
    // Cleared first so a failed run leaves no old reason behind for Mensaje.
    motivo_.clear();
    const bool ok = srv_.ReasignaCuenta(recorta(cOrigen), recorta(cDestino), dInicial, dFinal, lBorrar, lTerceros,
                                        nLado, nFacturas);
    if (!ok) return false;
    // After a successful run, any message the data services left is taken as the reason the origin
    // account was kept.
    motivo_ = srv_.cErrorMsg;
    // Lines are counted only when there is a reason, to tell remaining lines apart from other
    // causes.
    conMovimientos_ = !motivo_.empty() && srv_.HayMovimientosEnCuenta(recorta(cOrigen));
    interaction().info(Mensaje(), "");
    return true;
}

std::string ReasignacionMovimientos::Mensaje() const {
    std::string m = ansi(u8"Proceso de reasignación realizado con éxito.");
    // When no deletion was asked for, or nothing was kept back, only the success text is shown.
    if (!lBorrar || motivo_.empty()) return m;
    // Kept because a bank, a rule or a default still names it: say which.
    if (!conMovimientos_) return m + " No obstante, no se pudo borrar la cuenta: " + motivo_;
    return m + ansi(u8" No obstante, no se pudo borrar la cuenta por tener aún movimientos.");
}

}  // namespace tallyra
