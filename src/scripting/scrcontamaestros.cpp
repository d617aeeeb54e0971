// oConta's members on master data: new accounts and third parties and their settings, marks on
// the books, deletions and notes.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

// Registers script members that create and change master data: accounts, third parties and their
// defaults, marks on entries, colours and tags, deletions from a single account up to all company
// data, and entry notes. Most are writers registered with escribe and kFalse that forward their
// arguments to a TContaServicios method and return its flag as a logical. NuevoTercero is
// registered with lee and checks escrituraDenegada only for a non-empty record, so a call without
// one can still fetch a blank record. RecuperaNota and ApuntesConNotas are read-only lee members.
void maestros(Registro& r) {
    using S = TContaServicios;
    r.escribe("NuevaCuenta",
              doc(u8"Da de alta una cuenta contable.",
                  {{"cCodigo", u8"Código de 10 dígitos"},
                   {"cNombre", u8"Nombre"},
                   {"cTipo", u8"Naturaleza D/H (vacío: la que le corresponde)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico: creada"),
              kFalse, [](S& s, HostArgs& a) {
                  // lTrans defaults to true. An empty cTipo is passed on as it is, and per the
                  // description the service then picks the natural side.
                  return Value::logical(s.NuevaCuenta(textArg(a, 0), textArg(a, 1), textArg(a, 2), logArg(a, 3, true)));
              });
    r.lee("NuevoTercero",
          doc(u8"Graba un tercero (alta o modificación por su código); sin registro devuelve uno en blanco.",
              {{"oTercero", u8"Registro del tercero (por referencia: recibe el registro grabado o en blanco)"},
               {"lTrans", u8"En transacción propia (por defecto .T.)"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) {
              Record t = recordOf(a[0]);
              // The permission check applies only to a non-empty record. With an empty one, the
              // call only asks the service for a blank record.
              if (!t.empty() && escrituraDenegada(s)) return kFalse;
              bool ok = s.NuevoTercero(t, logArg(a, 1, true));
              // If slot 0 holds a ScrRecord object, its fields are replaced in place with the
              // saved names and values, so the script's existing object sees the result. Otherwise
              // the record is written back by reference to slot 0. This write-back happens even
              // when ok is false.
              if (auto* rec = dynamic_cast<ScrRecord*>(a[0].asObject())) rec->replace(t.names(), t.values());
              else a.setRef(0, recordValue(t));
              return Value::logical(ok);
          });
    using SetN = bool (S::*)(std::int64_t, std::int64_t);
    using SetT = bool (S::*)(std::int64_t, std::string_view);
    // SetN and SetT name the two setter signatures. Casting each &S:: member to one of them picks
    // the overload with exactly those parameters and stores the pointer in the lambda, which calls
    // it through s.*m.
    r.escribe("SetTerceroIvaDefecto",
              doc(u8"Tipo de IVA por defecto de un tercero.", {{"nCodigo", u8"Código del tercero"}, {"nTipoIva", u8"Tipo de IVA"}},
                  u8"Lógico: modificado"),
              kFalse, [m = SetN(&S::SetTerceroIvaDefecto)](S& s, HostArgs& a) {
                  return Value::logical((s.*m)(intArg(a, 0), intArg(a, 1)));
              });
    r.escribe("SetTerceroFPago",
              doc(u8"Forma de pago de un tercero.", {{"nCodigo", u8"Código del tercero"}, {"nFPago", u8"Forma de pago"}},
                  u8"Lógico: modificado"),
              kFalse, [m = SetN(&S::SetTerceroFPago)](S& s, HostArgs& a) {
                  return Value::logical((s.*m)(intArg(a, 0), intArg(a, 1)));
              });
    r.escribe("SetTerceroCuentaDirecto",
              doc(u8"Cuenta de cobro o pago directo de un tercero.",
                  {{"nCodigo", u8"Código del tercero"}, {"cCuenta", u8"Cuenta"}}, u8"Lógico: modificado"),
              kFalse, [m = SetT(&S::SetTerceroCuentaDirecto)](S& s, HostArgs& a) {
                  // Same pattern as the numeric setters, but the second argument is read as text.
                  return Value::logical((s.*m)(intArg(a, 0), textArg(a, 1)));
              });
    r.escribe("SetTerceroCuentaContra",
              doc(u8"Cuenta de contrapartida de un tercero.",
                  {{"nCodigo", u8"Código del tercero"}, {"cCuenta", u8"Cuenta"}}, u8"Lógico: modificado"),
              kFalse, [m = SetT(&S::SetTerceroCuentaContra)](S& s, HostArgs& a) {
                  return Value::logical((s.*m)(intArg(a, 0), textArg(a, 1)));
              });
    r.escribe("CambiaEstadoConc",
              doc(u8"Marca o desmarca un apunte como punteado.",
                  {{"nId", u8"ID del apunte"},
                   {"lPunteo", u8"Punteado (por defecto .T.)"},
                   {"dFecha", u8"Fecha de pago (sin ella: hoy; fecha vacía: ninguna)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // When slot 2 is absent, fecha stays empty, which per the description means
                  // today. A given date, even an empty one, is read by dateArg and passed, so "not
                  // given" stays distinct from "no date".
                  std::optional<std::int32_t> fecha;
                  if (a.given(2)) fecha = dateArg(a, 2);
                  return Value::logical(s.CambiaEstadoConc(intArg(a, 0), logArg(a, 1, true), fecha, logArg(a, 3, true)));
              });
    r.escribe("CambiaEstadoRetenido",
              doc(u8"Marca o desmarca un efecto como retenido.", {{"nId", u8"ID del apunte"}, {"lRetenido", u8"Retenido"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // lRetenido defaults to false, so omitting it unmarks the item.
                  return Value::logical(s.CambiaEstadoRetenido(intArg(a, 0), logArg(a, 1, false)));
              });
    r.escribe("CambiaEstadoColor",
              doc(u8"Color de todos los apuntes de un asiento.",
                  {{"nAsiento", u8"Número de asiento"},
                   {"nColor", u8"Índice de color 1 a 6 (0: ninguno)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // nColor is cast to int; per the description, 0 clears the colour and 1 to 6
                  // pick one.
                  return Value::logical(
                      s.CambiaEstadoColor(intArg(a, 0), static_cast<int>(intArg(a, 1)), logArg(a, 2, true)));
              });
    r.escribe("CambiaEtiqueta",
              doc(u8"Cambia una etiqueta por otra en todos los asientos.",
                  {{"cAnterior", u8"Etiqueta actual"}, {"cNueva", u8"Etiqueta nueva"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.CambiaEtiqueta(textArg(a, 0), textArg(a, 1), logArg(a, 2, true)));
              });
    r.escribe("BorraCuenta",
              doc(u8"Borra una cuenta sin apuntes.",
                  {{"cCuenta", u8"Código de la cuenta"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico: borrada (si tiene apuntes, cErrorMsg dice por qué no)"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraCuenta(textArg(a, 0), logArg(a, 1, true))); });
    r.escribe("BorraAsiento",
              doc(u8"Borra un asiento con su factura, retención, etiquetas, efectos y registros de criterio de caja.",
                  {{"nAsiento", u8"Número de asiento"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraAsiento(intArg(a, 0), logArg(a, 1, true))); });
    r.escribe("BorraDiario",
              doc(u8"Borra los asientos de un diario en una fecha.", {{"cDiario", u8"Diario"}, {"dFecha", u8"Fecha"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraDiario(textArg(a, 0), dateArg(a, 1))); });
    // Both whole-company deletions take no arguments and, unlike the other deleters, no lTrans
    // flag.
    r.escribe("BorraMovimientos", doc(u8"Borra todos los movimientos de la empresa.", {}, u8"Lógico"), kFalse,
              [](S& s, HostArgs&) { return Value::logical(s.BorraMovimientos()); });
    r.escribe("BorraTodo",
              doc(u8"Borra toda la información contable (movimientos, cuentas, terceros, bancos, activos).", {}, u8"Lógico"),
              kFalse, [](S& s, HostArgs&) { return Value::logical(s.BorraTodo()); });
    r.lee("RecuperaNota",
          doc(u8"Nota de un asiento.", {{"nAsiento", u8"Número de asiento"}},
              u8"Objeto registro con AsientoID, Nota, Url1, Url2, Url3"),
          [](S& s, HostArgs& a) { return recordValue(s.RecuperaNota(intArg(a, 0))); });
    r.escribe("GuardaNota",
              doc(u8"Guarda (o borra, si todo está en blanco) la nota de un asiento.",
                  {{"nAsiento", u8"Número de asiento"},
                   {"cNota", u8"Texto de la nota"},
                   {"cUrl1", u8"Enlace 1"},
                   {"cUrl2", u8"Enlace 2"},
                   {"cUrl3", u8"Enlace 3"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // The four texts are passed through unchanged. Per the description, the service
                  // deletes the note when all of them are blank.
                  return Value::logical(
                      s.GuardaNota(intArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3), textArg(a, 4)));
              });
    r.lee("ApuntesConNotas", doc(u8"Diarios y fechas de los asientos con nota.", {}, u8"Data set (Diario, Fecha, Nota)"),
          [](S& s, HostArgs&) { return conjunto(s.ApuntesConNotas()); });
}

}  // namespace tallyra::scripting::miembros
