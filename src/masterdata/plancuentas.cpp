/*
 * Applies the chart-of-accounts rules through TContaServicios, without widgets. Each function
 * queries the services and turns the answer into a message, a proposal or a rejection.
 * revisaCodigoCuenta widens the typed code, then checks that it is new and that its grouping
 * account exists. impideBorrarCuenta checks the account's lines before its other uses. The msg
 * functions build the shared texts, so the checks and the pages show the same words.
 */
#include "masterdata/plancuentas.h"

#include "core/text.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"

namespace tallyra {

std::string msgCuentaExiste() { return ansi(u8"Ya existe una cuenta con dicho código"); }
std::string msgSinAgrupacion() { return ansi(u8"No se encontró la cuenta de agrupación "); }
std::string msgCuentaConMovimientos() { return "Cuenta con movimientos. No se puede borrar."; }
std::string msgCodigoInvalido() { return ansi(u8"Código de cuenta inválido"); }

std::optional<std::string> impideBorrarCuenta(TContaServicios& srv, std::string_view codigo) {
    // Lines are checked first, so an account that has lines and is also referenced reports only
    // the lines.
    if (srv.HayMovimientosEnCuenta(codigo)) return msgCuentaConMovimientos();
    if (const std::string uso = usoCuenta(srv, codigo); !uso.empty())
        return "Cuenta utilizada por " + uso + ". No se puede borrar.";
    return std::nullopt;
}

CodigoCuentaRevisado revisaCodigoCuenta(TContaServicios& srv, std::string_view tecleado) {
    CodigoCuentaRevisado r;
    r.codigo = cuentaTecleada(tecleado, /*seBusca=*/false);
    // An existing code ends the check; the grouping account is only looked up for a new code.
    if (srv.ExisteCuenta(r.codigo)) {
        r.error = msgCuentaExiste();
    } else {
        // The first three characters of the widened code: a code starting with 430 is checked
        // against grouping 430. A code shorter than three characters is used whole.
        std::string agrupacion = r.codigo.substr(0, 3);
        if (!srv.ExisteCuentaAgrupacion(agrupacion)) r.error = msgSinAgrupacion() + agrupacion;
    }
    return r;
}

PropuestaCuenta propuestaCuenta(TContaServicios& srv, ClaseCuenta clase) {
    switch (clase) {
        case ClaseCuenta::Cliente: return {srv.GetSiguienteCliente(), "D"};
        case ClaseCuenta::Proveedor: return {srv.GetSiguienteProveedor(), "H"};
        case ClaseCuenta::Deudor: return {srv.GetSiguienteDeudor(), "D"};
        case ClaseCuenta::Acreedor: return {srv.GetSiguienteAcreedor(), "H"};
        case ClaseCuenta::Trabajador: return {srv.GetSiguienteTrabajador(), "H"};
        case ClaseCuenta::Socio: return {srv.GetSiguienteSocio(), "D"};
    }
    // Reached only by a value outside the enum's listed kinds, which gets an empty code and
    // nature.
    return {};
}

std::optional<RechazoAgrupacion> revisaCuentaAgrupacion(TContaServicios& srv, bool alta, std::string_view codigo,
                                                        std::string_view nombre) {
    using Campo = RechazoAgrupacion::Campo;
    // The code is checked only when adding. An edit checks just the name.
    if (alta) {
        // Trimmed, so a code of blanks counts as empty.
        std::string c = sqlcond::allTrim(codigo);
        if (c.empty()) return RechazoAgrupacion{ansi(u8"No puede dejar el campo 'Código' en blanco"), Campo::Codigo};
        if (srv.ExisteCuentaAgrupacion(c)) return RechazoAgrupacion{msgCuentaExiste(), Campo::Codigo};
    }
    if (sqlcond::allTrim(nombre).empty())
        return RechazoAgrupacion{"No puede dejar el campo 'Nombre' en blanco", Campo::Nombre};
    return std::nullopt;
}

std::string nombreTipo(std::string_view tipo) { return tipo == "D" ? "Debe" : "Haber"; }

}  // namespace tallyra
