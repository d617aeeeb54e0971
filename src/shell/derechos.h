// The rights of the logged-in user as the shell checks them before an
// action, with the one message each refusal shows (a stop box): writing
// (read-only users), administrator-only options, super-user-only options
// (receiving a company has words of its own) and sending or exporting data.
// Headless: the rights come from the shell's data-services interface.
#pragma once

#include <string>

namespace tallyra {

class ShellServices;

enum class Derecho {
    Escritura,       // not read-only
    Administrador,   // administrator
    SuperUsuario,    // super user
    Recepcion,       // super user, receiving a company
    Exportacion,     // may send the company and export data
};

// The refusal's message: "No tiene derechos suficientes para realizar esa
// acción", "Sólo los administradores pueden acceder a esta opción", "Sólo los
// super usuarios pueden acceder a esta opción", "Debe ser super usuario para
// poder utilizar esta opción", "No tiene suficientes derechos para realizar
// esta acción".
std::string msgDerecho(Derecho derecho);

// Whether the user has the right; without services nobody has any.
bool tieneDerecho(ShellServices* services, Derecho derecho);

// The check before an action: true when the user has the right; otherwise,
// with `avisar`, the refusal's message in a stop box, and false.
bool compruebaDerecho(ShellServices* services, Derecho derecho, bool avisar = true);

}  // namespace tallyra
