// oConta's members on VAT and tax: the VAT books, cash-basis VAT and the tax models.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

// Registers three groups of script members on r: VAT reports and tax models in iva, cash-basis VAT
// records in criterioCaja, and tax-form boxes and saved values in modelos. Each lambda converts
// HostArgs by slot, calls the matching TContaServicios method and wraps the result. Report members
// return conjunto of a data set, writers registered with escribe return a logical, and several
// members also write results back to by-reference slots with setRef. DatasetCriterioCaja is
// registered with lee but checks escrituraDenegada itself on its writing path.
void iva(Registro& r) {
    using S = TContaServicios;
    r.lee("ResumenIva",
          doc(u8"Resumen de IVA por tipo entre dos fechas.",
              {{"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"nOrden", u8"1 por clave interna, otro por clave de Hacienda"},
               {"lCriterioCaja", u8"Aplicar el criterio de caja (por defecto .T.)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // nOrden defaults to 1 and lCriterioCaja to true. Any other nOrden value goes to the
              // service unchanged, and per the description it selects the tax-office key.
              return conjunto(s.ResumenIva(dateArg(a, 0), dateArg(a, 1), static_cast<int>(intArg(a, 2, 1)), logArg(a, 3, true)));
          });
    r.lee("ResumenIvaAeat",
          doc(u8"Resumen de IVA para los modelos de Hacienda.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.ResumenIvaAeat(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("ResumenRetenAeat",
          doc(u8"Resumen de retenciones por clave y tercero.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.ResumenRetenAeat(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("ListadoIva",
          doc(u8"Libro de IVA: una fila por factura.",
              {{"nTipo", u8"1 recibidas, otro emitidas"},
               {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"xTerIni", u8"Primer tercero (opcional)"},
               {"xTerFin", u8"Último tercero (opcional)"},
               {"nOrden", u8"1 fecha, 2 tercero, 3 orden de registro"},
               {"lCriterioCaja", u8"Incluir las pagadas en el rango por criterio de caja (por defecto .T.)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // The third-party bounds are passed as the raw host values in a[3] and a[4], without
              // conversion, so the script may give them in any type and the service reads them.
              // nTipo and nOrden default to 1, and lCriterioCaja defaults to true.
              return conjunto(s.ListadoIva(static_cast<int>(intArg(a, 0, 1)), dateArg(a, 1), dateArg(a, 2), a[3], a[4],
                                           static_cast<int>(intArg(a, 5, 1)), logArg(a, 6, true)));
          });
    r.lee("ListadoCriterioCaja",
          doc(u8"Pagos por criterio de caja de las facturas del libro de IVA, en una consulta.",
              {{"nTipo", u8"1 recibidas, otro emitidas"},
               {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"xTerIni", u8"Primer tercero (opcional)"},
               {"xTerFin", u8"Último tercero (opcional)"},
               {"lCriterioCaja", u8"Incluir las pagadas en el rango por criterio de caja (por defecto .T.)"}},
              u8"Data set (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CuentaBancaria, FpaDes)"),
          [](S& s, HostArgs& a) {
              // Same slots as ListadoIva but without nOrden, so lCriterioCaja moves from slot 6 to
              // slot 5.
              return conjunto(s.ListadoCriterioCaja(static_cast<int>(intArg(a, 0, 1)), dateArg(a, 1), dateArg(a, 2),
                                                    a[3], a[4], logArg(a, 5, true)));
          });
    r.lee("InformeIva",
          doc(u8"Informe de IVA: una fila por línea de IVA usada.",
              {{"nTipo", u8"1 recibidas, otro emitidas"},
               {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"xTerIni", u8"Primer tercero (opcional)"},
               {"xTerFin", u8"Último tercero (opcional)"},
               {"nClaveIni", u8"Primera clave interna (por defecto 0)"},
               {"nClaveFin", u8"Última clave interna (por defecto 9)"},
               {"nClaveHacIni", u8"Primera clave de Hacienda (por defecto 0)"},
               {"nClaveHacFin", u8"Última clave de Hacienda (por defecto 9)"},
               {"nOrden", u8"1 fecha, 2 tercero, 3 clave interna, 4 clave de Hacienda"},
               {"lSoloFechas", u8"Sólo por fecha de factura (por defecto .T.)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // When omitted, both the internal key range and the tax-office key range default to
              // 0 through 9. For example, a call with only the first five arguments passes 0, 9,
              // 0, 9 in slots 5 to 8. Ordering defaults to 1 and lSoloFechas to true.
              return conjunto(s.InformeIva(static_cast<int>(intArg(a, 0, 1)), dateArg(a, 1), dateArg(a, 2), a[3], a[4],
                                           static_cast<int>(intArg(a, 5, 0)), static_cast<int>(intArg(a, 6, 9)),
                                           static_cast<int>(intArg(a, 7, 0)), static_cast<int>(intArg(a, 8, 9)),
                                           static_cast<int>(intArg(a, 9, 1)), logArg(a, 10, true)));
          });
    r.lee("GetExCuotaIva",
          doc(u8"Tipo de IVA aplicable a una venta a un país.",
              {{"oTipoIva", u8"Registro del tipo de IVA (GetIvaInfo) o su código"},
               {"cPais", u8"Código de país (por defecto \"ES\")"},
               {"nRecargo", u8"Recibe el tipo de recargo (por referencia)"}},
              u8"Numérico: el tipo de IVA"),
          [](S& s, HostArgs& a) {
              // A number in slot 0 is taken as a VAT type code and looked up with GetIvaInfo, so a
              // numeric 3 looks up type 3. Any other value goes through recordOf as a record.
              Record tipo = a[0].isNumber() ? s.GetIvaInfo(a[0].asInteger()) : recordOf(a[0]);
              // recargo starts at 0, so slot 2 receives 0 unless the service sets it. The country
              // defaults to "ES".
              double recargo = 0;
              double cuota = s.GetExCuotaIva(tipo, textArg(a, 1, "ES"), recargo);
              a.setRef(2, Value::number(recargo, 0, 2));
              return Value::number(cuota, 0, 2);
          });
    r.lee("Aeat347", doc(u8"Datos del modelo 347 de un año.", {{"nAnio", u8"Año"}}, u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat347(anioArg(s, a, 0))); });
    r.lee("Aeat190Total",
          doc(u8"Totales del modelo 190.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}}, u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat190Total(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("Aeat190Detalle",
          doc(u8"Detalle del modelo 190 por perceptor.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat190Detalle(dateArg(a, 0), dateArg(a, 1))); });
    // The year goes through anioArg, and the month defaults to 1 when omitted.
    r.lee("Aeat340",
          doc(u8"Registros del modelo 340 de un mes.", {{"nAnio", u8"Año"}, {"nMes", u8"Mes"}}, u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat340(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 1)))); });
}

// Registers the members that record, delete and query cash-basis VAT payments. The writers use
// escribe with kFalse and return the service flag as a logical.
void criterioCaja(Registro& r) {
    using S = TContaServicios;
    r.escribe("NuevoCriterioCaja",
              doc(u8"Registra un cobro o pago de una factura de criterio de caja, repartido por sus líneas de IVA.",
                  {{"nAsientoFac", u8"Asiento de la factura"},
                   {"dFecPago", u8"Fecha del pago"},
                   {"nImporte", u8"Importe pagado"},
                   {"nAsientoPag", u8"Asiento del pago (por defecto 0)"},
                   {"cCuentaBancaria", u8"Cuenta bancaria (opcional)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico: registrado"),
              kFalse, [](S& s, HostArgs& a) {
                  // nAsientoPag, the bank account and lTrans come from slots 3 to 5, and lTrans
                  // defaults to true.
                  auto res = s.NuevoCriterioCaja(intArg(a, 0), dateArg(a, 1), numArg(a, 2), intArg(a, 3), textArg(a, 4),
                                                 logArg(a, 5, true));
                  // Only Grabado maps to true; any other ResultadoCaja reaches the script as
                  // false, without saying which outcome occurred.
                  return Value::logical(res == S::ResultadoCaja::Grabado);
              });
    r.escribe("BorraCriterioCaja",
              doc(u8"Borra los registros de criterio de caja de una factura o de un pago.",
                  {{"nAsiento", u8"Asiento"}, {"lFactura", u8"El asiento es la factura (por defecto .T.) o el pago"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraCriterioCaja(intArg(a, 0), logArg(a, 1, true))); });
    r.lee("DatasetCriterioCaja",
          doc(u8"Lee los registros de criterio de caja de una factura, o los sustituye por los del data set.",
              {{"oDataset", u8"Data set (por referencia al leer)"},
               {"nAsientoFac", u8"Asiento de la factura"},
               {"lGrabar", u8"Sustituir los registros por las filas del data set (por defecto .F.)"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) {
              // lGrabar in slot 2, default false, picks the path. Because the member is registered
              // with lee, the saving path makes its own escrituraDenegada check and returns kFalse
              // before touching any data.
              if (logArg(a, 2, false)) {
                  if (escrituraDenegada(s)) return kFalse;
                  // dataSetOf wraps the script's set from slot 0, and the final true asks the
                  // service to replace the invoice's records with its rows.
                  auto ds = dataSetOf(a[0], "DatasetCriterioCaja");
                  return Value::logical(s.DatasetCriterioCaja(*ds, intArg(a, 1), true));
              }
              // When reading, a fresh set is filled with false as the last argument and handed to
              // lleno with slot 0. Slot 0 is therefore input when saving and output when reading.
              DataSet ds("DatasetCriterioCaja");
              bool ok = s.DatasetCriterioCaja(ds, intArg(a, 1), false);
              return lleno(a, 0, ds, ok);
          });
    r.escribe("VencidasCriterioCaja",
              doc(u8"Registra los pagos por vencimiento de las facturas de criterio de caja de dos años antes.",
                  {{"nAnio", u8"Ejercicio (por defecto el activo)"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.VencidasCriterioCaja(static_cast<int>(intArg(a, 0)), logArg(a, 1, true)));
              });
    r.lee("ExisteCriterioCajaEnFactura",
          doc(u8"Indica si una factura tiene registros de criterio de caja.", {{"nAsiento", u8"Asiento de la factura"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ExisteCriterioCajaEnFactura(intArg(a, 0))); });
    r.lee("ExisteCriterioCajaEnFecha",
          doc(u8"Indica si hay facturas o pagos de criterio de caja en un rango de fechas.",
              {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ExisteCriterioCajaEnFecha(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("CriterioCajaEnFactura",
          doc(u8"Indica si una factura es de criterio de caja.", {{"nAsiento", u8"Asiento de la factura"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.CriterioCajaEnFactura(intArg(a, 0))); });
    r.lee("CriterioCajaSumasEntreFechas",
          doc(u8"Sumas de bases y cuotas pagadas por criterio de caja en un rango.",
              {{"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"cLado", u8"\"R\" repercutido, otro soportado"},
               {"nBase", u8"Recibe la base (por referencia)"},
               {"nCuota", u8"Recibe la cuota (por referencia)"}},
              u8"Array {base, cuota}"),
          [](S& s, HostArgs& a) {
              // Both sums go to the by-reference slots 3 and 4 and are also returned as an array.
              // For example, base 100 and cuota 21 set slot 3 to 100 and slot 4 to 21, and return
              // {100, 21}.
              auto [base, cuota] = s.CriterioCajaSumasEntreFechas(dateArg(a, 0), dateArg(a, 1), textArg(a, 2));
              a.setRef(3, Value::number(base, 0, 2));
              a.setRef(4, Value::number(cuota, 0, 2));
              return Value::array({Value::number(base, 0, 2), Value::number(cuota, 0, 2)});
          });
    r.lee("CriterioCajaFacturasEntreFechas",
          doc(u8"Sumas de bases y cuotas de las facturas de criterio de caja fechadas en un rango.",
              {{"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"cLado", u8"\"R\" emitidas, otro recibidas"}},
              u8"Array {base, cuota}"),
          [](S& s, HostArgs& a) {
              // Unlike CriterioCajaSumasEntreFechas, this member only returns the array and writes
              // no by-reference slots.
              auto [base, cuota] = s.CriterioCajaFacturasEntreFechas(dateArg(a, 0), dateArg(a, 1), textArg(a, 2));
              return Value::array({Value::number(base, 0, 2), Value::number(cuota, 0, 2)});
          });
    r.lee("GetCriterioCajaInfo",
          doc(u8"Primer registro de criterio de caja.",
              {{"xValor", u8"Valor buscado"},
               {"nTipo", u8"1 por su ID (por defecto), 2 por asiento de factura, 3 por asiento de pago"}},
              u8"Objeto registro, o NIL"),
          [](S& s, HostArgs& a) { return recordValue(s.GetCriterioCajaInfo(a[0], static_cast<int>(intArg(a, 1, 1)))); });
}

// Registers the members for tax-form box definitions and for box values saved per model, year and
// period.
void modelos(Registro& r) {
    using S = TContaServicios;
    r.lee("DatasetModeloAeat",
          doc(u8"Casillas de un modelo de Hacienda.",
              {{"oDataset", u8"Data set a rellenar (por referencia)"},
               {"nModelo", u8"Modelo"},
               {"nVersion", u8"Versión (por defecto 0)"},
               {"cNombre", u8"Recibe el nombre del modelo (por referencia)"},
               {"nOrigenDatos", u8"Recibe el origen de datos (por referencia)"},
               {"cPreCalc", u8"Recibe el script previo (por referencia)"},
               {"cPostCalc", u8"Recibe el script posterior (por referencia)"},
               {"lExportable", u8"Recibe si es exportable (por referencia)"}},
              u8"Lógico: el modelo tiene casillas"),
          [](S& s, HostArgs& a) {
              DataSet d("DatasetModeloAeat");
              S::CabeceraModelo cab;
              // The header is requested only when the script passes more than three arguments,
              // that is, at least up to cNombre. Otherwise nullptr is passed instead of &cab and
              // slots 3 to 7 are not touched. For example, a call with only oDataset and nModelo
              // has count 2 and gets no header.
              bool conCabecera = a.count() > 3;
              // nVersion is read with numArg, not intArg, so a fractional version reaches the
              // service as given.
              bool ok = s.DatasetModeloAeat(d, intArg(a, 1), numArg(a, 2), conCabecera ? &cab : nullptr);
              if (conCabecera) {
                  // Once count exceeds 3, all five header slots are set, whichever of them the
                  // script actually supplied.
                  a.setRef(3, Value::text(cab.Nombre));
                  a.setRef(4, Value::integer(cab.OrigenDatos));
                  a.setRef(5, Value::text(cab.PreCalc));
                  a.setRef(6, Value::text(cab.PostCalc));
                  a.setRef(7, Value::logical(cab.Exportable));
              }
              return lleno(a, 0, d, ok);
          });
    r.escribe("UpdCamposModeloAeat",
              doc(u8"Sustituye las casillas de un modelo por las filas de un data set (sin data set, las borra).",
                  {{"oDataset", u8"Data set de casillas (opcional)"}, {"nModelo", u8"Modelo"}, {"nVersion", u8"Versión (por defecto 0)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // Without a set in slot 0, d stays null and the service receives nullptr, which
                  // per the description clears the model's boxes. A given set is wrapped under the
                  // name "ModelosCampos" and released when d goes out of scope.
                  std::unique_ptr<DataSet> d = a.given(0) ? dataSetOf(a[0], "ModelosCampos") : nullptr;
                  return Value::logical(s.UpdCamposModeloAeat(d.get(), intArg(a, 1), numArg(a, 2)));
              });
    r.lee("DatasetModelosHistorico",
          doc(u8"Valores guardados de un modelo en un ejercicio y periodo.",
              {{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"},
               {"nModelo", u8"Modelo"},
               {"nAnio", u8"Ejercicio"},
               {"cPeriodo", u8"Periodo"}},
              u8"Lógico: hay valores, o el data set cuando no se pasa ninguno"),
          [](S& s, HostArgs& a) {
              // The year goes through anioArg with the service, while the model and period are
              // read directly from slots 1 and 3.
              return llenado(a, "DatasetModeloHistorico", [&](DataSet& d) { return s.DatasetModelosHistorico(d, intArg(a, 1), anioArg(s, a, 2), textArg(a, 3)); });
          });
    r.lee("HayDatosEnModelo",
          doc(u8"Indica si hay valores guardados de un modelo.",
              {{"nModelo", u8"Modelo"}, {"nAnio", u8"Ejercicio"}, {"cPeriodo", u8"Periodo"}}, u8"Lógico"),
          [](S& s, HostArgs& a) {
              return Value::logical(s.HayDatosEnModelo(intArg(a, 0), anioArg(s, a, 1), textArg(a, 2)));
          });
    r.escribe("GuardaDatosModelo",
              doc(u8"Guarda los valores de las casillas de un modelo.",
                  {{"oDataset", u8"Data set de casillas (Casilla, Tipo, Valor)"},
                   {"nModelo", u8"Modelo"},
                   {"nAnio", u8"Ejercicio"},
                   {"cPeriodo", u8"Periodo"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  auto d = dataSetOf(a[0], "Casillas");
                  // The boxes come from the set in slot 0, and the year goes through anioArg as in
                  // DatasetModelosHistorico.
                  return Value::logical(s.GuardaDatosModelo(*d, intArg(a, 1), anioArg(s, a, 2), textArg(a, 3)));
              });
}

}  // namespace tallyra::scripting::miembros
