// oConta's members on reports: the journal, ledgers, invoice and master data sets, the balances.
#include "core/round.h"
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

// Registers the report members on r. Each one is a lambda that reads HostArgs by slot, calls the
// matching TContaServicios method and wraps the result for the script. Members that list ds first
// create a named DataSet, let the service fill it, and pass it with slot 0 to lleno or llenado, so
// their own arguments start at slot 1. The other report members return conjunto of a service
// result, and some write values back to by-reference slots with setRef after the call.
// SetBalSitConfig and SetPyGConfig are the only members here registered with escribe and kFalse;
// all others use lee.
void informes(Registro& r) {
    using S = TContaServicios;
    // Shared description of the leading data set parameter. Every member that lists ds reads it at
    // slot 0, which shifts its remaining arguments one slot later than a member without it.
    const Param ds{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"};
    const std::u8string_view kLleno = u8"Lógico: hay filas, o el data set cuando no se pasa ninguno";
    r.lee("DatasetDiario",
          doc(u8"Apuntes de un diario en una fecha.",
              {ds, {"dFecha", u8"Fecha (por referencia: recibe la fecha a la que se movió)"},
               {"cDiario", u8"Diario (por defecto \"1\")"},
               {"nDireccion", u8"1 siguiente fecha con apuntes, -1 anterior, 0 la misma"}},
              kLleno),
          [](S& s, HostArgs& a) {
              DataSet d("Diario");
              // The date is held in a local, and whatever fecha holds after the call is written
              // back to slot 1, even when ok is false. The journal defaults to "1", and nDireccion
              // from slot 3 is cast to int for the service.
              std::int32_t fecha = dateArg(a, 1);
              bool ok = s.DatasetDiario(d, fecha, textArg(a, 2, "1"), static_cast<int>(intArg(a, 3)));
              a.setRef(1, dateValue(fecha));
              // The set is built here, not through llenado, because the lambda also needs the
              // setRef above. It is then handed to lleno with slot 0 and the service flag, like
              // the other ds members.
              return lleno(a, 0, d, ok);
          });
    r.lee("DatasetSesion", doc(u8"Apuntes grabados por el usuario en la sesión.", {ds}, kLleno), [](S& s, HostArgs& a) {
        // llenado receives the set name and a callback that fills the DataSet& it is given, so the
        // slot 0 handling lives in one place.
        return llenado(a, "Sesion", [&](DataSet& d) { return s.DatasetSesion(d); });
    });
    r.lee("DatasetPorListaIds",
          doc(u8"Apuntes de una lista de ID.", {ds, {"aIds", u8"Array de ID de apuntes"}}, kLleno), [](S& s, HostArgs& a) {
              return llenado(a, "DatasetPorListaIds", [&](DataSet& d) { return s.DatasetPorListaIds(d, intsArg(a, 1)); });
          });
    r.lee("DatasetExtracto",
          doc(u8"Extracto de una cuenta con saldo anterior y saldo acumulado.",
              {ds, {"cCuenta", u8"Cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}}, kLleno),
          [](S& s, HostArgs& a) {
              // Reads the whole statement in one call: account from slot 1, dates from slots 2 and
              // 3.
              return llenado(a, "Extracto", [&](DataSet& d) { return s.DatasetExtracto(d, textArg(a, 1), dateArg(a, 2), dateArg(a, 3)); });
          });
    r.lee("DatasetExtractoPorPartes",
          doc(u8"Extracto de una cuenta leído según se necesita: las primeras líneas ahora y las siguientes al "
              u8"pedirlas el data set.",
              {ds, {"cCuenta", u8"Cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"},
               {"nLote", u8"Líneas leídas cada vez"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // Uses the same set name "Extracto" as DatasetExtracto. nLote in slot 4 defaults to
              // 2000 lines per read when the script omits it.
              return llenado(a, "Extracto", [&](DataSet& d) {
                  return s.DatasetExtractoPorPartes(d, textArg(a, 1), dateArg(a, 2), dateArg(a, 3), intArg(a, 4, 2000));
              });
          });
    r.lee("TotalesExtracto",
          doc(u8"Debe y haber de las líneas de una cuenta entre dos fechas.",
              {{"cCuenta", u8"Cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Array {debe, haber}"),
          [](S& s, HostArgs& a) {
              // There is no data set slot here, so the arguments start at slot 0. Each total in
              // the returned pair goes through fromCents before it is wrapped as a number.
              const auto [debe, haber] = s.TotalesExtracto(textArg(a, 0), dateArg(a, 1), dateArg(a, 2));
              return Value::array({Value::number(fromCents(debe), 0, 2), Value::number(fromCents(haber), 0, 2)});
          });
    r.lee("ListadoExtracto",
          doc(u8"Apuntes de un rango de cuentas para el listado de extractos.",
              {{"cPrimera", u8"Primera cuenta"}, {"cUltima", u8"Última cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // There is no oDataset slot. The account range runs from the text in slot 0 to the
              // text in slot 1, and the service result goes through conjunto.
              return conjunto(s.ListadoExtracto(textArg(a, 0), textArg(a, 1), dateArg(a, 2), dateArg(a, 3)));
          });
    r.lee("DatasetConcCuenta",
          doc(u8"Apuntes a puntear de una cuenta (o de clientes o proveedores).",
              {ds, {"cCuenta", u8"Cuenta (vacía: todos los clientes o proveedores)"}, {"cTipo", u8"Lado D/H"},
               {"lTodos", u8"También los punteados (por defecto .F.)"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // An empty cCuenta is passed on as it is; per the description, the service then
              // covers all customers or suppliers. lTodos defaults to false, so ticked entries are
              // left out unless the script asks for them.
              return llenado(a, "Conciliacion", [&](DataSet& d) { return s.DatasetConcCuenta(d, textArg(a, 1), textArg(a, 2), logArg(a, 3, false)); });
          });
    r.lee("DatasetConcImporte",
          doc(u8"Apuntes a puntear de un importe en las cuentas del grupo 4.",
              {ds, {"nImporte", u8"Importe"}, {"cTipo", u8"Lado D/H"}, {"lTodos", u8"También los punteados (por defecto .F.)"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // The amount is read with numArg, so a fractional amount reaches the service as
              // given. Side and lTodos are read as in DatasetConcCuenta, which uses the same set
              // name "Conciliacion".
              return llenado(a, "Conciliacion", [&](DataSet& d) { return s.DatasetConcImporte(d, numArg(a, 1), textArg(a, 2), logArg(a, 3, false)); });
          });
    r.lee("DatasetFacturas",
          doc(u8"Facturas emitidas o recibidas en un rango de fechas.",
              {ds, {"cTipo", u8"\"R\" emitidas, \"S\" recibidas"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // cTipo is not checked against "R" or "S" here; any text in slot 1 goes to the
              // service.
              return llenado(a, "Facturas", [&](DataSet& d) { return s.DatasetFacturas(d, textArg(a, 1), dateArg(a, 2), dateArg(a, 3)); });
          });
    r.lee("DatasetCuentas", doc(u8"Plan de cuentas (CODIGO, NOMBRE, TIPO).", {ds}, kLleno), [](S& s, HostArgs& a) {
        return llenado(a, "Cuentas", [&](DataSet& d) { return s.DatasetCuentas(d); });
    });
    r.lee("DatasetTerceros", doc(u8"Terceros con todas sus columnas.", {ds}, kLleno), [](S& s, HostArgs& a) {
        return llenado(a, "Terceros", [&](DataSet& d) { return s.DatasetTerceros(d); });
    });
    r.lee("ListadoFormasDePago", doc(u8"Formas de pago con su tipo de efecto.", {}, u8"Data set"),
          [](S& s, HostArgs&) { return conjunto(s.ListadoFormasDePago()); });
    r.lee("ListadoActivos", doc(u8"Activos con su tipo y lo amortizado.", {}, u8"Data set"),
          [](S& s, HostArgs&) { return conjunto(s.ListadoActivos()); });
    r.lee("DatasetAnalitica",
          doc(u8"Búsqueda analítica de apuntes.",
              {ds, {"cCtaIni", u8"Primera cuenta"}, {"cCtaFin", u8"Última cuenta"}, {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"}, {"nImpIni", u8"Importe mínimo"}, {"nImpFin", u8"Importe máximo"},
               {"nTipo", u8"1 debe, 2 haber, 0 ambos"}, {"nDiario", u8"1-9 diario, 10 A, 11 C, 12 M, 13 R, 0 todos"},
               {"aEtiquetas", u8"Etiquetas (alguna)"}, {"cTexto", u8"Texto contenido en el concepto"},
               {"nColor", u8"Posición en la lista de colores (1: todos)"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // Criteria are copied from slots 1 to 11, one slot later than their listed order
              // because slot 0 holds oDataset. The amount bounds use numArg, and the type, journal
              // and colour codes are only cast to int. For example, nDiario 10 reaches the service
              // as 10.
              S::CriteriosAnalitica c;
              c.ctaIni = textArg(a, 1);
              c.ctaFin = textArg(a, 2);
              c.fecIni = dateArg(a, 3);
              c.fecFin = dateArg(a, 4);
              c.impIni = numArg(a, 5);
              c.impFin = numArg(a, 6);
              c.tipo = static_cast<int>(intArg(a, 7));
              c.diario = static_cast<int>(intArg(a, 8));
              c.etiquetas = textsArg(a, 9);
              c.texto = textArg(a, 10);
              c.color = static_cast<int>(intArg(a, 11));
              // As in DatasetDiario, the set is built here and passed to lleno with slot 0 and the
              // service flag.
              DataSet d("Analitica");
              bool ok = s.DatasetAnalitica(d, c);
              return lleno(a, 0, d, ok);
          });
    r.lee("ListadoDiario",
          doc(u8"Libro diario de un diario en un rango de fechas.",
              {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}, {"cDiario", u8"Diario (por defecto \"1\")"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.ListadoDiario(dateArg(a, 0), dateArg(a, 1), textArg(a, 2, "1"))); });
    // Parameter list shared by BalComprobacion and, through the copy in sumas, by BalSumas. Both
    // lambdas read these six values at slots 0 to 5 in this order, so reordering this list would
    // make the documentation no longer match the slots read.
    const std::initializer_list<Param> bal = {
        {"nAnio", u8"Ejercicio (por defecto el activo)"},
        {"nMes", u8"Hasta el mes (por defecto 12)"},
        {"lAnterior", u8"Con el saldo del ejercicio anterior (por defecto .F.)"},
        {"lSinCierre", u8"Sin regularización ni cierre (por defecto .T.)"},
        {"cPrimera", u8"Primera cuenta (opcional)"},
        {"cUltima", u8"Última cuenta (opcional)"}};
    r.lee("BalComprobacion", doc(u8"Balance de comprobación por cuenta.", bal, u8"Data set (CUENTA, NOMBRE, DEBE, HABER, SDOANT)"),
          [](S& s, HostArgs& a) {
              // The year goes through anioArg, which also gets the service. The month defaults to
              // 12, lAnterior to false and lSinCierre to true, and the account bounds are read
              // from slots 4 and 5.
              return conjunto(s.BalComprobacion(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 12)), logArg(a, 2, false),
                                                logArg(a, 3, true), textArg(a, 4), textArg(a, 5)));
          });
    // An initializer_list cannot grow, so bal is copied into a vector to add nNivel as slot 6 for
    // BalSumas only.
    std::vector<Param> sumas(bal);
    sumas.push_back({"nNivel", u8"Dígitos del grupo (por defecto 4)"});
    MemberDoc dSumas = doc(u8"Balance de sumas y saldos agrupado por nivel.", {}, u8"Data set");
    // The parameters are not passed through doc here; dSumas is built with an empty list and each
    // entry of sumas is appended to its params, with the text passed through ansi.
    for (const auto& [n, t] : sumas) dSumas.params.emplace_back(n, ansi(t));
    r.lee("BalSumas", dSumas, [](S& s, HostArgs& a) {
        // Slots 0 to 5 are read exactly as in BalComprobacion, and nNivel in slot 6 defaults to 4
        // digits per group.
        return conjunto(s.BalSumas(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 12)), logArg(a, 2, false),
                                   logArg(a, 3, true), textArg(a, 4), textArg(a, 5), static_cast<int>(intArg(a, 6, 4))));
    });
    r.lee("BalMovPeriodo",
          doc(u8"Movimientos de un periodo de meses agrupados por nivel.",
              {{"nAnio", u8"Ejercicio (por defecto el activo)"},
               {"nMesIni", u8"Primer mes (por defecto 1)"},
               {"nMesFin", u8"Último mes (por defecto 12)"},
               {"lSinCierre", u8"Sin regularización ni cierre (por defecto .T.)"},
               {"nNivel", u8"Dígitos del grupo (por defecto 4)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // With both months omitted, the range is months 1 through 12. lSinCierre defaults to
              // true and nNivel to 4, as in BalSumas.
              return conjunto(s.BalMovPeriodo(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 1)),
                                              static_cast<int>(intArg(a, 2, 12)), logArg(a, 3, true),
                                              static_cast<int>(intArg(a, 4, 4))));
          });
    // Registers DatasetBalSituacion and DatasetPyG from one lambda. The flag picks the
    // description, the set name and the service method. It is init-captured because a structured
    // binding cannot be captured directly before C++20.
    for (auto [n, balance] : {std::pair{"DatasetBalSituacion", true}, {"DatasetPyG", false}})
        r.lee(n,
              doc(balance ? u8"Filas del modelo de balance de situación." : u8"Filas del modelo de pérdidas y ganancias.",
                  {ds, {"cTabla", u8"Tabla del modelo (vacía: la de la configuración; por referencia recibe su nombre)"}},
                  kLleno),
              [balance = balance](S& s, HostArgs& a) {
                  DataSet d(balance ? "BalSituacion" : "PyG");
                  // tabla starts as the text in slot 1, and whatever it holds after the service
                  // call is written back to slot 1, even when ok is false.
                  std::string tabla = textArg(a, 1);
                  bool ok = balance ? s.DatasetBalSituacion(d, tabla) : s.DatasetPyG(d, tabla);
                  a.setRef(1, Value::text(tabla));
                  return lleno(a, 0, d, ok);
              });
    r.escribe("SetBalSitConfig",
              doc(u8"Cuentas y nota de una fila del balance de situación configurado.",
                  {{"nCodigo", u8"Código de la fila"}, {"cCuentas", u8"Cuentas"}, {"cNota", u8"Nota"}}, u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // nCodigo picks the row of the configured model; the accounts and note texts go
                  // to the service, and its flag is returned as a logical.
                  return Value::logical(s.SetBalSitConfig(intArg(a, 0), textArg(a, 1), textArg(a, 2)));
              });
    r.escribe("SetPyGConfig",
              doc(u8"Cuentas y nota de una fila de la cuenta de pérdidas y ganancias configurada.",
                  {{"nCodigo", u8"Código de la fila"}, {"cCuentas", u8"Cuentas"}, {"cNota", u8"Nota"}}, u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.SetPyGConfig(intArg(a, 0), textArg(a, 1), textArg(a, 2)));
              });
    r.lee("ListadoCartera",
          doc(u8"Listado de cartera de efectos.",
              {{"nTipo", u8"1 cobros, otro pagos"},
               {"nOrden", u8"1 por fecha, 2 por vencimiento"},
               {"dFecIni", u8"Primera fecha"},
               {"dFecFin", u8"Última fecha"},
               {"dVtoIni", u8"Primer vencimiento"},
               {"dVtoFin", u8"Último vencimiento"},
               {"aTiposEfecto", u8"Tipos de efecto (vacío: todos)"},
               {"aEstados", u8"Estados (vacío: todos)"},
               {"lSoloRetenidos", u8"Sólo retenidos (por defecto .F.)"},
               {"lIncluirPagados", u8"Incluir los pagados (por defecto .F.)"},
               {"nSubtotal", u8"0 ninguno, 1 por cuenta, 2 por forma de pago"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // tipo and orden default to 1 when omitted, which means receivables sorted by date
              // per the description. The effect types and states are read as integer arrays and
              // passed on as given.
              S::CriteriosCartera c;
              c.tipo = static_cast<int>(intArg(a, 0, 1));
              c.orden = static_cast<int>(intArg(a, 1, 1));
              c.fecIni = dateArg(a, 2);
              c.fecFin = dateArg(a, 3);
              c.vtoIni = dateArg(a, 4);
              c.vtoFin = dateArg(a, 5);
              c.tiposEfecto = intsArg(a, 6);
              c.estados = intsArg(a, 7);
              // Both flags default to false, so only-retained filtering is off and paid items are
              // left out unless the script asks for them.
              c.soloRetenidos = logArg(a, 8, false);
              c.incluirPagados = logArg(a, 9, false);
              c.subtotal = static_cast<int>(intArg(a, 10));
              return conjunto(s.ListadoCartera(c));
          });
}

}  // namespace tallyra::scripting::miembros
