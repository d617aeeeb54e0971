// oConta's members on the other processes (account reassignment, bank-rule priorities) and messages.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

// ReasignaCuenta and both priority setters go through escribe, so a read-only user gets the rights
// message and .F. and the service is not called. They need kWritesBooks, and ReasignaCuenta also
// needs kDeletesBooks from capacidades.
void otrosProcesos(Registro& r) {
    using S = TContaServicios;
    r.escribe("ReasignaCuenta",
              doc(u8"Sustituye una cuenta por otra en apuntes, facturas y, si se pide, terceros.",
                  {{"cOrigen", u8"Cuenta origen"},
                   {"cDestino", u8"Cuenta destino"},
                   {"dDesde", u8"Fecha inicial"},
                   {"dHasta", u8"Fecha final"},
                   {"lBorraOrigen", u8"Borrar la cuenta origen"},
                   {"lTerceros", u8"También en los terceros"},
                   {"nLado", u8"1 todos, 2 debe, 3 haber"},
                   {"nFacturas", u8"1 todas, 2 emitidas, 3 recibidas"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // Missing dates arrive as the empty date from dateArg and missing flags as .F.;
                  // nLado and nFacturas default to 1 (all sides, all invoices). Values outside 1
                  // to 3 are passed on as given. An account typed as a number, such as 4300001,
                  // arrives as the text "4300001".
                  return Value::logical(s.ReasignaCuenta(textArg(a, 0), textArg(a, 1), dateArg(a, 2), dateArg(a, 3),
                                                         logArg(a, 4, false), logArg(a, 5, false),
                                                         static_cast<int>(intArg(a, 6, 1)), static_cast<int>(intArg(a, 7, 1))));
              });
    // This uses lee rather than escribe because a call with no account only reads. The rights
    // check is made inside, and only when an account is given.
    r.lee("CuentaGtosCobPag",
          doc(u8"Cuenta de gastos de cobros y pagos; guarda la cuenta dada si es distinta.",
              {{"cCuenta", u8"Cuenta nueva (opcional)"}}, u8"Carácter: la cuenta guardada antes"),
          [](S& s, HostArgs& a) {
              std::string cuenta = textArg(a, 0);
              // With an account but no right to write, the stored account is answered exactly as a
              // plain read would answer it, and the new account is not passed on.
              if (!cuenta.empty() && escrituraDenegada(s)) return Value::text(s.CuentaGtosCobPag());
              return Value::text(s.CuentaGtosCobPag(cuenta));
          });
    r.escribe("BancosAutoPrioridad",
              doc(u8"Renumera las prioridades de los automatismos bancarios.", {{"nPaso", u8"Paso"}}, u8"Lógico"), kFalse,
              [](S& s, HostArgs& a) { return Value::logical(s.BancosAutoPrioridad(static_cast<int>(intArg(a, 0, 10)))); });
    r.lee("BancosAutoInfo",
          doc(u8"Registro de un automatismo bancario.", {{"cAlias", u8"Alias"}}, u8"Objeto registro, o NIL"),
          [](S& s, HostArgs& a) { return recordValue(s.BancosAutoInfo(textArg(a, 0))); });
    r.escribe("BancosAutoSetPrioridad",
              doc(u8"Prioridad de un automatismo bancario.", {{"cAlias", u8"Alias"}, {"nPrioridad", u8"Prioridad"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // A missing nPrioridad reaches the service as 0.
                  return Value::logical(s.BancosAutoSetPrioridad(textArg(a, 0), static_cast<int>(intArg(a, 1))));
              });
}

// Every message member is registered with lee, and none appears in capacidades' table, so each is
// open to any script whatever its rights.
void mensajes(Registro& r) {
    using S = TContaServicios;
    r.lee("ShowError",
          doc(u8"Comunica un error (y lo deja en cErrorMsg).",
              {{"cTitulo", u8"Título (por defecto \"Operación con la base de datos\")"},
               {"cTexto", u8"Texto (sin él, el último error de la base de datos)"},
               {"oError", u8"Objeto error (opcional)"}},
              u8"NIL"),
          [](S& s, HostArgs& a) {
              // The shared_ptr keeps the error object alive for the length of the ShowError call,
              // which receives only a raw pointer.
              std::shared_ptr<ErrorInfo> e = xbase::errorOf(a[2]);
              // A missing title and text reach ShowError as empty texts; the defaults named in the
              // doc are not applied here.
              s.ShowError(textArg(a, 0), textArg(a, 1), e.get());
              return Value();
          });
    r.lee("ShowWarning", doc(u8"Comunica un aviso (y lo deja en cWarningMsg).", {{"cTexto", u8"Texto"}}, u8"NIL"),
          [](S& s, HostArgs& a) {
              s.ShowWarning(textArg(a, 0));
              return Value();
          });
    r.lee("ReportHeader",
          doc(u8"Cabecera de informe de la empresa.", {{"nPagina", u8"Página"}, {"nAnio", u8"Año (por defecto el ejercicio)"}},
              u8"Carácter"),
          [](S& s, HostArgs& a) {
              // nPagina defaults to 1 but nAnio to 0, so the fiscal-year default named in the doc
              // is left to ReportHeader, which receives 0.
              return Value::text(s.ReportHeader(static_cast<int>(intArg(a, 0, 1)), static_cast<int>(intArg(a, 1))));
          });
    r.lee("ReportFooter", doc(u8"Pie de informe con el NIF de la empresa.", {}, u8"Carácter"),
          [](S& s, HostArgs&) { return Value::text(s.ReportFooter()); });
    r.lee("FechaMin", doc(u8"Primera fecha del rango de trabajo.", {}, u8"Fecha"),
          [](S& s, HostArgs&) { return dateValue(s.FechaMin()); });
    r.lee("FechaMax", doc(u8"Última fecha del rango de trabajo.", {}, u8"Fecha"),
          [](S& s, HostArgs&) { return dateValue(s.FechaMax()); });
    r.lee("FechaEnRango", doc(u8"Indica si una fecha está en el rango de trabajo.", {{"dFecha", u8"Fecha"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.FechaEnRango(dateArg(a, 0))); });
}

}  // namespace tallyra::scripting::miembros
