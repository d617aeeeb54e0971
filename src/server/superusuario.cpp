// The super-user dialog's rules (see superusuario.h).
#include "server/superusuario.h"

#include "core/text.h"
#include "server/mariadbcontaservicios.h"

namespace tallyra {

// Function-local static shared by every dialog, so wrong attempts add up across openings in one
// run; only a correct super-user login resets it.
int& SuperUsuario::nIntentos() {
    static int n = 0;
    return n;
}

SuperUsuario::SuperUsuario(TMariaDbContaServicios& srv) : srv_(srv) {
    // First-time mode applies when the super flag is already set but no login name exists.
    lPrimeraVez = srv_.lUserSuper() && srv_.cLoginName().empty();
    lRepeticion = lPrimeraVez;
    cMensaje = lPrimeraVez ? ansi(u8"Introduzca por favor las nuevas credenciales para el super usuario y pulse el "
                                  u8"botón Aceptar")
                           : ansi(u8"Introduzca sus credenciales de Super usuario y pulsar el botón Aceptar");
}

void SuperUsuario::AlMostrar() {
    // Outside first-time mode, an existing super user loses the right as soon as the dialog opens.
    if (!lPrimeraVez && srv_.lUserSuper()) {
        cMensaje = "Ya estaba registrado como super usario, pero ha sido deshabilitado.";
        srv_.setUserSuper(false);
    }
    // After the fourth wrong attempt the count is 4, which exceeds 3, so the next opening disables
    // Aceptar.
    if (nIntentos() > kIntentosMax) {
        lAceptar = false;
        cMensaje = "Demasiados intentos. Imposible continuar";
    }
}

void SuperUsuario::entra(const std::string& nombre, const std::string& clave) {
    // Grants admin, writable and super rights on top of the typed login.
    srv_.setLoginName(nombre);
    srv_.setLoginPassword(clave);
    srv_.setUserAdmin(true);
    srv_.setUserReadOnly(false);
    srv_.setUserSuper(true);
}

bool SuperUsuario::Aceptar(const std::string& nombre, const std::string& clave, const std::string& repeticion) {
    // Once disabled, every press fails without checking anything.
    if (!lAceptar) return false;
    if (clave.size() < 6) {
        cMensaje = "La clave ha de tener al menos seis caracteres";
        return false;
    }
    if (lRepeticion && repeticion != clave) {
        cMensaje = ansi(u8"La repetición de la clave no es idéntica");
        return false;
    }
    if (lPrimeraVez) {
        if (!srv_.SetSuperUsuario(nombre, clave)) {
            cMensaje = srv_.cErrorMsg;
            return false;
        }
        entra(nombre, clave);
        lExito = true;
        return true;
    }
    // Correct credentials switch to first-time mode and keep the dialog open (false) so they can
    // be changed.
    if (srv_.IsSuperUsuario(nombre, clave)) {
        entra(nombre, clave);
        lRepeticion = true;
        lPrimeraVez = true;
        nIntentos() = 0;
        cMensaje = ansi(u8"Ya está registrado como Super usuario. Si lo desea, ahora puede cambiar las credenciales de "
                        u8"super usuario. En caso contrario cierre el formulario.");
        return false;
    }
    cMensaje = "Credenciales incorrectas. Vuelva a intentarlo.";
    // Attempts 1 to 3 return false; the fourth returns true and closes the dialog.
    return ++nIntentos() > kIntentosMax;
}

}  // namespace tallyra
