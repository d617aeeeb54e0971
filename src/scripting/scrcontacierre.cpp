// oConta's members on year-end: regularization and close.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

// Registers the year-end members. Their descriptions set the order of use: Regulariza before
// Cierra, each undone by AnulaRegul and AnulaCierre respectively.
void cierre(Registro& r) {
    using S = TContaServicios;
    r.escribe("Regulariza",
              doc(u8"Regulariza el ejercicio activo: un asiento del diario R que deja a cero los grupos 6 y 7 contra "
                  u8"la cuenta de resultados (rehusado si el ejercicio ya tiene regularización).",
                  {{"dFecha", u8"Fecha del asiento, dentro del ejercicio"},
                   {"cCuenta", u8"Cuenta de pérdidas y ganancias"},
                   {"cDescrip", u8"Descripción del asiento"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // Arguments in documented order are the date, the profit-and-loss account and
                  // the description; the script only learns whether the service accepted the
                  // regularization.
                  return Value::logical(s.Regulariza(dateArg(a, 0), textArg(a, 1), textArg(a, 2)));
              });
    r.escribe("AnulaRegul",
              doc(u8"Borra la regularización del ejercicio activo (rehusado si no la hay).", {}, u8"Lógico"), kFalse,
              [](S& s, HostArgs&) { return Value::logical(s.AnulaRegul()); });
    // Takes no arguments. A script can call it before Cierra to learn whether the close would be
    // refused, and read TextoSinRegularizar for the message used then.
    r.lee("EjercicioRegularizado",
          doc(u8"Indica si el ejercicio activo puede cerrarse: tiene regularización o los grupos 6 y 7 están a cero.",
              {}, u8"Lógico"),
          [](S& s, HostArgs&) { return Value::logical(s.EjercicioRegularizado()); });
    r.lee("TextoSinRegularizar",
          doc(u8"Mensaje con que se rehúsa el cierre de un ejercicio sin regularizar.", {}, u8"Carácter"),
          [](S& s, HostArgs&) { return Value::text(s.TextoSinRegularizar()); });
    // The two descriptions go to the closing and the opening entry respectively, in that argument
    // order.
    r.escribe("Cierra",
              doc(u8"Cierra el ejercicio activo: asientos de cierre y de apertura, vencidas por criterio de caja y "
                  u8"paso al ejercicio siguiente (rehusado si el ejercicio no está regularizado).",
                  {{"cDesCierre", u8"Descripción del asiento de cierre"},
                   {"cDesApertura", u8"Descripción del asiento de apertura"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.Cierra(textArg(a, 0), textArg(a, 1))); });
    // Ignores its arguments and reports only the service's result.
    r.escribe("AnulaCierre",
              doc(u8"Deshace el último cierre y vuelve al ejercicio anterior (rehusado si no hay cierre).", {},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs&) { return Value::logical(s.AnulaCierre()); });
}

}  // namespace tallyra::scripting::miembros
