// The rights checks of the shell (see derechos.h).
#include "shell/derechos.h"

#include "core/interaction.h"
#include "core/text.h"
#include "services/login.h"
#include "shell/shellservices.h"

namespace tallyra {

std::string msgDerecho(Derecho derecho) {
    // Each right has its own wording. Recepcion shares the super-user check but not its message,
    // and Escritura's text comes from msgSinDerechoEscritura.
    switch (derecho) {
        case Derecho::Escritura: return msgSinDerechoEscritura();
        case Derecho::Administrador: return ansi(u8"Sólo los administradores pueden acceder a esta opción");
        case Derecho::SuperUsuario: return ansi(u8"Sólo los super usuarios pueden acceder a esta opción");
        case Derecho::Recepcion: return ansi(u8"Debe ser super usuario para poder utilizar esta opción");
        case Derecho::Exportacion: return ansi(u8"No tiene suficientes derechos para realizar esta acción");
    }
    // Reached only for a value outside the enum, giving an empty message.
    return {};
}

bool tieneDerecho(ShellServices* services, Derecho derecho) {
    if (!services) return false;
    switch (derecho) {
        case Derecho::Escritura: return !services->lUserReadOnly();
        case Derecho::Administrador: return services->lUserAdmin();
        // Receiving a company requires the same super-user right; only the message differs.
        case Derecho::SuperUsuario:
        case Derecho::Recepcion: return services->lUserSuper();
        // The services store a prohibition, so the right is its negation, as with read-only for
        // Escritura.
        case Derecho::Exportacion: return !services->lUserNoExport();
    }
    return false;
}

bool compruebaDerecho(ShellServices* services, Derecho derecho, bool avisar) {
    if (tieneDerecho(services, derecho)) return true;
    // With avisar false the check is silent, and a caller can test a right without a box
    // appearing.
    if (avisar) interaction().stop(msgDerecho(derecho), "");
    return false;
}

}  // namespace tallyra
