// oConta's members on portfolio: remittances, the portfolio data sets, merging effects.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

// Registers the portfolio members on r: escribe entries take a result ahead of the handler, while
// lee entries take only the handler.
void cartera(Registro& r) {
    using S = TContaServicios;
    // The -1 given ahead of the handler is the same value the description names for an error.
    r.escribe("NuevaRemesa",
              doc(u8"Crea una remesa con los efectos que le corresponden.",
                  {{"nOperacion", u8"1 cobro, 2 descuento, 3 confirming, 4 pago de recibos, 5 transferencias"},
                   {"dFecha", u8"Fecha (por defecto hoy)"},
                   {"nBanco", u8"Banco (por defecto 0)"},
                   {"dFecIni", u8"Primera fecha de asiento"},
                   {"dFecFin", u8"Última fecha de asiento"},
                   {"dVtoIni", u8"Primer vencimiento"},
                   {"dVtoFin", u8"Último vencimiento"}},
                  u8"Numérico: efectos incluidos (0 ninguno, -1 error)"),
              Value::integer(-1), [](S& s, HostArgs& a) {
                  // Arguments follow the documented order, indices 0 to 6, and the count of
                  // included effects comes straight from the service, so 0 means no effect was
                  // remitted.
                  return Value::integer(s.NuevaRemesa(static_cast<int>(intArg(a, 0)), dateArg(a, 1), intArg(a, 2),
                                                      dateArg(a, 3), dateArg(a, 4), dateArg(a, 5), dateArg(a, 6)));
              });
    // Shared by the data-set readers below; the data set takes argument 0, so each reader's
    // filters start at index 1.
    const Param ds{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"};
    r.lee("DatasetRemesa",
          doc(u8"Remesas de una operación en un rango de fechas.",
              {ds, {"nOperacion", u8"Operación"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"},
               {"lPendientes", u8"Sólo las pendientes (por defecto .F.)"}},
              u8"Lógico, o el data set"),
          [](S& s, HostArgs& a) {
              // llenado creates a data set named Remesas and lets the service fill it; the caller
              // gets it through argument 0 or as the result, as the oDataset description states.
              // The pending-only filter defaults to false.
              return llenado(a, "Remesas", [&](DataSet& d) { return s.DatasetRemesa(d, static_cast<int>(intArg(a, 1)), dateArg(a, 2), dateArg(a, 3), logArg(a, 4, false)); });
          });
    r.lee("DatasetCartera",
          doc(u8"Efectos de cobro o de pago.",
              {ds, {"nTipo", u8"1 cobros, otro pagos"}, {"dFecIni", u8"Primera fecha"}, {"dFecFin", u8"Última fecha"},
               {"dVtoIni", u8"Primer vencimiento"}, {"dVtoFin", u8"Último vencimiento"},
               {"lPendientes", u8"Sólo sin pagar (por defecto .F.)"}, {"nTipoEfecto", u8"Tipo de efecto (opcional)"},
               {"nEstado", u8"Estado (opcional)"}},
              u8"Lógico, o el data set"),
          [](S& s, HostArgs& a) {
              // Both filters stay empty unless the script passes them, so an omitted argument
              // reaches the service as no value rather than as 0.
              std::optional<int> tipoEfecto, estado;
              if (a.given(7)) tipoEfecto = static_cast<int>(intArg(a, 7));
              if (a.given(8)) estado = static_cast<int>(intArg(a, 8));
              DataSet d("Cartera");
              // The type defaults to 1 (collections); any other number, such as 2, selects
              // payments.
              bool ok = s.DatasetCartera(d, static_cast<int>(intArg(a, 1, 1)), dateArg(a, 2), dateArg(a, 3), dateArg(a, 4),
                                         dateArg(a, 5), logArg(a, 6, false), tipoEfecto, estado);
              // Here the data set is built explicitly and lleno hands it back through argument 0
              // or as the result, the same outcome llenado gives the other readers.
              return lleno(a, 0, d, ok);
          });
    r.lee("DatasetCarteraFusion",
          doc(u8"Efectos devueltos o incobrables de una cuenta, para fusionar.", {ds, {"cCuenta", u8"Cuenta del cliente"}},
              u8"Lógico, o el data set"),
          [](S& s, HostArgs& a) {
              // The only filter is the client's account at index 1; the data set name is
              // CarteraFusion.
              return llenado(a, "CarteraFusion", [&](DataSet& d) { return s.DatasetCarteraFusion(d, textArg(a, 1)); });
          });
    r.escribe("CarteraFusion",
              doc(u8"Fusiona efectos impagados de un cliente en efectos nuevos.",
                  {{"nTercero", u8"Tercero"},
                   {"aEfectos", u8"ID de los apuntes de los efectos"},
                   {"dFecha", u8"Fecha"},
                   {"nGastos", u8"Gastos"},
                   {"nContado", u8"Importe al contado"},
                   {"nFPago", u8"Forma de pago de los nuevos efectos"},
                   {"aVencimientos", u8"Hasta tres fechas de vencimiento"},
                   {"aImportes", u8"Hasta tres importes"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // Due dates keep one slot per array item: an item that is not a date becomes
                  // kEmptyDay. For example, {date, NIL, date} gives three entries with an empty
                  // middle one, so the third date still pairs with the third amount.
                  std::vector<std::int32_t> vtos;
                  if (a[6].isArray())
                      for (const Value& v : a[6].items())
                          vtos.push_back(v.deref().isDate() ? v.deref().asDay() : kEmptyDay);
                  std::vector<double> importes;
                  // A missing or non-array argument leaves the vector empty rather than failing
                  // the call; each item is read with asNumber.
                  if (a[7].isArray())
                      for (const Value& v : a[7].items()) importes.push_back(v.deref().asNumber());
                  return Value::logical(s.CarteraFusion(intArg(a, 0), intsArg(a, 1), dateArg(a, 2), numArg(a, 3),
                                                        numArg(a, 4), intArg(a, 5), vtos, importes));
              });
    r.lee("ValidaCartera",
          doc(u8"Comprueba la configuración de la gestión de cartera.",
              {{"cMensajes", u8"Recibe los problemas encontrados, uno por línea (por referencia)"}},
              u8"Lógico: no falta nada"),
          [](S& s, HostArgs& a) {
              // The service writes the problems one per line into mensajes. The text is written
              // back to argument 0 whether the check passes or not.
              std::string mensajes;
              bool ok = s.ValidaCartera(mensajes);
              a.setRef(0, Value::text(mensajes));
              return Value::logical(ok);
          });
}

}  // namespace tallyra::scripting::miembros
