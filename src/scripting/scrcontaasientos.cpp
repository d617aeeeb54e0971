// oConta's members on entries and the books: numbering, checks, lookups of accounts, third parties
// and tax keys, balances and lists.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

void numeracion(Registro& r) {
    // One loop registers both numbering members with the same help text and lambda; only neg
    // differs. The init-capture neg = neg copies the structured binding into the lambda, which
    // outlives the loop iteration.
    for (auto [n, neg] : {std::pair{"GetSiguienteAsiento", false}, {"GetSiguienteAsientoNeg", true}})
        r.lee(n,
              doc(neg ? u8"Siguiente número negativo de asiento (facturas sin asiento, retenciones)."
                      : u8"Siguiente número de asiento.",
                  {{"lActualiza", u8"Reservar el número en el contador (por defecto .F.: sólo consulta)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Numérico: el número (0 si falla)"),
              [neg = neg](TContaServicios& s, HostArgs& a) {
                  // Both members are registered as reading members because, by default, they only
                  // consult the counter. Reserving a number is the one path that writes.
                  bool actualiza = logArg(a, 0, false);
                  // Only a call that reserves a number needs write rights. A read-only user's
                  // query with lActualiza omitted or .F. still gets the number. A denied
                  // reservation answers 0, matching the documented failure value.
                  if (actualiza && escrituraDenegada(s)) return Value::integer(0);
                  // lTrans defaults to .T., as in the other writing calls, so the reservation runs
                  // in its own transaction unless the script passes .F.
                  return Value::integer(neg ? s.GetSiguienteAsientoNeg(actualiza, logArg(a, 1, true))
                                            : s.GetSiguienteAsiento(actualiza, logArg(a, 1, true)));
              });
    r.lee("GetUltimoAsiento", doc(u8"Último asiento con apuntes del usuario.", {}, u8"Numérico"),
          [](TContaServicios& s, HostArgs&) { return Value::integer(s.GetUltimoAsiento()); });
    r.lee("GetSiguienteTercero", doc(u8"Siguiente código libre de tercero.", {}, u8"Numérico"),
          [](TContaServicios& s, HostArgs&) { return Value::integer(s.GetSiguienteTercero()); });
    using G = std::string (TContaServicios::*)();
    // Each row of the table pairs a script name, a pointer to a no-argument TContaServicios method
    // returning the account code, and the series text for the help. The loop gives all six members
    // the same registration shape.
    for (auto [n, m, d] : {std::tuple<const char*, G, std::u8string_view>{"GetSiguienteCliente", &TContaServicios::GetSiguienteCliente, u8"clientes (4300)"},
                           {"GetSiguienteProveedor", &TContaServicios::GetSiguienteProveedor, u8"proveedores (4000)"},
                           {"GetSiguienteDeudor", &TContaServicios::GetSiguienteDeudor, u8"deudores (4400)"},
                           {"GetSiguienteAcreedor", &TContaServicios::GetSiguienteAcreedor, u8"acreedores (4100)"},
                           {"GetSiguienteTrabajador", &TContaServicios::GetSiguienteTrabajador, u8"trabajadores (4650)"},
                           {"GetSiguienteSocio", &TContaServicios::GetSiguienteSocio, u8"socios (5510)"}}) {
        // The help line is built from the row's text. For example, the GetSiguienteCliente row
        // yields "Siguiente cuenta libre de la serie de clientes (4300).".
        std::u8string desc = u8"Siguiente cuenta libre de la serie de " + std::u8string(d) + u8".";
        // The lambda copies the method pointer m (init-capture) and calls it on the data services
        // the script runs against. The returned string goes to the script as text unchanged.
        r.lee(n, doc(desc, {}, u8"Carácter: la cuenta de 10 dígitos"),
              [m = m](TContaServicios& s, HostArgs&) { return Value::text((s.*m)()); });
    }
}

void comprobaciones(Registro& r) {
    using S = TContaServicios;
    // porTexto registers a reading member whose one text argument goes straight to a bool method.
    // It captures r by reference only while comprobaciones runs. The registered lambda keeps just
    // the method pointer, so nothing it holds refers to this frame.
    auto porTexto = [&r](const char* n, std::u8string_view d, const char* p, std::u8string_view pd,
                         bool (S::*m)(std::string_view)) {
        r.lee(n, doc(d, {{p, pd}}, u8"Lógico"),
              [m](S& s, HostArgs& a) { return Value::logical((s.*m)(textArg(a, 0))); });
    };
    // porNumero is the same helper for methods that take an integer code. The argument is read
    // through intArg and passed as std::int64_t.
    auto porNumero = [&r](const char* n, std::u8string_view d, const char* p, std::u8string_view pd,
                          bool (S::*m)(std::int64_t)) {
        r.lee(n, doc(d, {{p, pd}}, u8"Lógico"),
              [m](S& s, HostArgs& a) { return Value::logical((s.*m)(intArg(a, 0))); });
    };
    porTexto("ExisteCuenta", u8"Indica si existe una cuenta contable.", "cCuenta", u8"Código de la cuenta",
             &S::ExisteCuenta);
    porTexto("ExisteCuentaAgrupacion", u8"Indica si existe una cuenta de agrupación.", "cCodigo",
             u8"Código de la agrupación", &S::ExisteCuentaAgrupacion);
    porNumero("ExisteActivoTipo", u8"Indica si existe un tipo de activo.", "nTipo", u8"Código del tipo",
              &S::ExisteActivoTipo);
    porNumero("ExisteAsiento", u8"Indica si existe un asiento.", "nAsiento", u8"Número de asiento", &S::ExisteAsiento);
    // The raw Value is passed on rather than read through textArg or intArg. This keeps its type,
    // which is what chooses between lookup by NIF (text) and by code (number).
    r.lee("ExisteTercero",
          doc(u8"Indica si existe un tercero por su NIF (texto) o su código (número).",
              {{"xTercero", u8"NIF o código del tercero"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ExisteTercero(a[0])); });
    porNumero("ExisteFacturaEnAsiento", u8"Indica si un asiento tiene factura.", "nAsiento", u8"Número de asiento",
              &S::ExisteFacturaEnAsiento);
    // Three arguments mean this member does not fit porNumero/porTexto. It is registered directly.
    r.lee("ExisteFacturaConMismoNumero",
          doc(u8"Indica si el tercero tiene otra factura con ese número en el ejercicio.",
              {{"nTercero", u8"Código del tercero"},
               {"cNumDoc", u8"Número de factura"},
               {"nAsiento", u8"Asiento de la factura que no cuenta (opcional)"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) {
              // intArg(a, 2) is read with no explicit default, so an omitted nAsiento reaches the
              // services as intArg's value for a missing argument.
              return Value::logical(s.ExisteFacturaConMismoNumero(intArg(a, 0), textArg(a, 1), intArg(a, 2)));
          });
    porNumero("ExisteTipoIva", u8"Indica si existe un tipo de IVA.", "nCodigo", u8"Código del tipo", &S::ExisteTipoIva);
    porTexto("ExisteUsuario", u8"Indica si existe un usuario.", "cCodigo", u8"Código del usuario", &S::ExisteUsuario);
    porTexto("HayMovimientosEnCuenta", u8"Indica si una cuenta tiene apuntes.", "cCuenta", u8"Código de la cuenta",
             &S::HayMovimientosEnCuenta);
    porNumero("HayFacturasConFPago", u8"Indica si alguna factura usa la forma de pago.", "nFPago",
              u8"Forma de pago", &S::HayFacturasConFPago);
    porNumero("HayFacturasConTipoIva", u8"Indica si alguna factura usa el tipo de IVA.", "nCodigo",
              u8"Tipo de IVA", &S::HayFacturasConTipoIva);
    porNumero("HayActivosConTipo", u8"Indica si algún activo es del tipo.", "nTipo", u8"Tipo de activo",
              &S::HayActivosConTipo);
    porNumero("HayEfectosEnAsiento", u8"Indica si un asiento tiene efectos de cartera.", "nAsiento",
              u8"Número de asiento", &S::HayEfectosEnAsiento);
    porNumero("TerceroUtilizado", u8"Indica si alguna factura es del tercero.", "nCodigo", u8"Código del tercero",
              &S::TerceroUtilizado);
    porTexto("EtiquetaUsada", u8"Indica si algún asiento lleva la etiqueta.", "cEtiqueta", u8"Nombre de la etiqueta",
             &S::EtiquetaUsada);
}

void consultas(Registro& r) {
    using S = TContaServicios;
    // registro registers a one-argument reading member whose call returns a Record. recordValue
    // turns that into the script's record object, or NIL when nothing was found. The std::function
    // lets each caller choose both the argument reader and the method.
    auto registro = [&r](const char* n, std::u8string_view d, const char* p, std::u8string_view pd,
                         std::function<Record(S&, HostArgs&)> f) {
        r.lee(n, doc(d, {{p, pd}}, u8"Objeto registro con los campos de la tabla, o NIL"),
              [f](S& s, HostArgs& a) { return recordValue(f(s, a)); });
    };
    registro("GetIvaInfo", u8"Registro de un tipo de IVA.", "nCodigo", u8"Código del tipo",
             [](S& s, HostArgs& a) { return s.GetIvaInfo(intArg(a, 0)); });
    registro("GetFormaDePagoInfo", u8"Registro de una forma de pago.", "nFPago", u8"Código de la forma de pago",
             [](S& s, HostArgs& a) { return s.GetFormaDePagoInfo(intArg(a, 0)); });
    registro("GetBancoInfo", u8"Registro de un banco.", "nCodigo", u8"Código del banco",
             [](S& s, HostArgs& a) { return s.GetBancoInfo(intArg(a, 0)); });
    registro("GetBancoInfoPorCuenta", u8"Registro del banco de una cuenta contable.", "cCuenta",
             u8"Cuenta contable del banco", [](S& s, HostArgs& a) { return s.GetBancoInfoPorCuenta(textArg(a, 0)); });
    registro("GetTerceroInfoPorCIF", u8"Registro del tercero de un NIF.", "cCif", u8"NIF del tercero",
             [](S& s, HostArgs& a) { return s.GetTerceroInfoPorCIF(textArg(a, 0)); });
    registro("GetTerceroInfoPorNombre", u8"Registro del tercero de un nombre.", "cNombre", u8"Nombre del tercero",
             [](S& s, HostArgs& a) { return s.GetTerceroInfoPorNombre(textArg(a, 0)); });
    registro("GetTerceroInfoPorCuenta", u8"Registro del tercero que tiene la cuenta como cliente, proveedor, "
                                        u8"trabajador o socio.",
             "cCuenta", u8"Cuenta contable", [](S& s, HostArgs& a) { return s.GetTerceroInfoPorCuenta(textArg(a, 0)); });
    // xValor is passed as a raw Value so that a code (number) and an account (text) both get
    // through. nTipo defaults to 1, which is lookup by code.
    r.lee("GetTerceroInfo",
          doc(u8"Registro de un tercero por código o por cuenta del tipo indicado.",
              {{"xValor", u8"Código o cuenta"},
               {"nTipo", u8"1 código (por defecto), 2 cliente, 3 proveedor, 4 trabajador, 5 socio"}},
              u8"Objeto registro, o NIL"),
          [](S& s, HostArgs& a) { return recordValue(s.GetTerceroInfo(a[0], static_cast<int>(intArg(a, 1, 1)))); });
    r.lee("GetCuentaTipo",
          doc(u8"Naturaleza (D/H) de una cuenta.", {{"cCuenta", u8"Código de la cuenta"}}, u8"Carácter, \"\" si no existe"),
          [](S& s, HostArgs& a) { return Value::text(s.GetCuentaTipo(textArg(a, 0))); });
    r.lee("GetDiarioTipo",
          doc(u8"Nombre de un diario.", {{"cDiario", u8"Código del diario"}}, u8"Carácter, \"\" si no existe"),
          [](S& s, HostArgs& a) { return Value::text(s.GetDiarioTipo(textArg(a, 0))); });
    // The services' list of account codes comes back through textsValue as an array of texts. A
    // name no account has gives an empty array.
    r.lee("GetCuentasConNombre",
          doc(u8"Cuentas con un nombre dado.", {{"cNombre", u8"Nombre exacto"}}, u8"Array de códigos"),
          [](S& s, HostArgs& a) { return textsValue(s.GetCuentasConNombre(textArg(a, 0))); });
    r.lee("GetEtiquetas", doc(u8"Nombres de las etiquetas de asiento.", {}, u8"Array de textos"),
          [](S& s, HostArgs&) { return textsValue(s.GetEtiquetas()); });
    r.lee("GetIvaCuentas",
          doc(u8"Cuentas de un tipo de IVA.",
              {{"nCodigo", u8"Tipo de IVA"},
               {"cCuentaIva", u8"Cuenta de IVA (por referencia)"},
               {"cCuentaRec", u8"Cuenta de recargo (por referencia)"},
               {"lDeducible", u8"Deducible (por referencia)"},
               {"cCuentaIvaAuto", u8"Cuenta de autorrepercusión (por referencia)"}},
              u8"Lógico: el tipo existe"),
          [](S& s, HostArgs& a) {
              // The out-values start empty and .F., so whatever the call leaves in them is what
              // gets written back.
              std::string iva, rec, autoRep;
              bool deducible = false;
              bool ok = s.GetIvaCuentas(intArg(a, 0), iva, rec, deducible, autoRep);
              // The write-backs run whether or not the tax type exists. A script that passed its
              // variables by reference gets them overwritten even when the answer is .F.
              a.setRef(1, Value::text(iva));
              a.setRef(2, Value::text(rec));
              a.setRef(3, Value::logical(deducible));
              a.setRef(4, Value::text(autoRep));
              return Value::logical(ok);
          });
    r.lee("GetCuentaInfo",
          doc(u8"Busca una única cuenta por el principio de su código o de su nombre.",
              {{"cCodigo", u8"Código (por referencia)"},
               {"cNombre", u8"Nombre (por referencia)"},
               {"nDebe", u8"Suma del debe del ejercicio (por referencia)"},
               {"nHaber", u8"Suma del haber del ejercicio (por referencia)"}},
              u8"Lógico: encontrada una y sólo una"),
          [](S& s, HostArgs& a) {
              // cCodigo and cNombre are both input and output. The script's current values serve
              // as the starting text to search by, and they are replaced with what the services
              // leave in codigo and nombre.
              std::string codigo = textArg(a, 0), nombre = textArg(a, 1);
              double debe = 0, haber = 0;
              bool ok = s.GetCuentaInfo(codigo, nombre, debe, haber);
              // All four references are written back after the call, whatever ok is. nDebe and
              // nHaber come back as the services' sums.
              a.setRef(0, Value::text(codigo));
              a.setRef(1, Value::text(nombre));
              a.setRef(2, Value::number(debe, 0, 2));
              a.setRef(3, Value::number(haber, 0, 2));
              return Value::logical(ok);
          });
}

void saldos(Registro& r) {
    using S = TContaServicios;
    r.lee("GetSaldoCuenta",
          doc(u8"Saldo de una cuenta desde enero hasta un mes.",
              {{"cCuenta", u8"Código de la cuenta"},
               {"nAnio", u8"Ejercicio (vacío o 0: el activo; -1: el anterior)"},
               {"nMes", u8"Último mes (por defecto 12)"},
               {"nDebe", u8"Suma del debe (por referencia)"},
               {"nHaber", u8"Suma del haber (por referencia)"}},
              u8"Numérico: debe - haber"),
          [](S& s, HostArgs& a) {
              // An omitted nAnio is read as intArg's value for a missing argument. The help
              // documents 0 as the active year and -1 as the previous one. nMes defaults to 12, so
              // the balance runs from January to December.
              S::Sumas sm = s.GetSaldoCuenta(textArg(a, 0), static_cast<int>(intArg(a, 1)),
                                             static_cast<int>(intArg(a, 2, 12)));
              // nDebe and nHaber are optional out-arguments. Their sums are written back before
              // the balance is returned.
              a.setRef(3, Value::number(sm.debe, 0, 2));
              a.setRef(4, Value::number(sm.haber, 0, 2));
              // The result is Sumas::saldo(), documented as debe minus haber. For example, debe
              // 1500 and haber 400 give 1100.
              return Value::number(sm.saldo(), 0, 2);
          });
    r.lee("GetMovCuenta",
          doc(u8"Movimientos de las cuentas de un prefijo desde enero hasta un mes.",
              {{"cPrefijo", u8"Principio del código"},
               {"nAnio", u8"Ejercicio (vacío o 0: el activo; -1: el anterior)"},
               {"nMes", u8"Último mes (por defecto 12)"},
               {"aDiarios", u8"Diarios incluidos, o \"NOT\" y los excluidos (por defecto {\"NOT\",\"A\",\"C\"})"},
               {"lPar", u8"Devolver {debe, haber} (por defecto .F.)"}},
              u8"Numérico: debe - haber, o el par {debe, haber}"),
          [](S& s, HostArgs& a) {
              // Only a missing aDiarios falls back to {"NOT","A","C"}, which the help describes as
              // excluding diaries A and C. A given array, even an empty one, is passed as it
              // stands.
              std::vector<std::string> diarios = a.given(3) ? textsArg(a, 3) : std::vector<std::string>{"NOT", "A", "C"};
              S::Sumas sm = s.GetMovCuenta(textArg(a, 0), static_cast<int>(intArg(a, 1)),
                                           static_cast<int>(intArg(a, 2, 12)), diarios);
              // lPar defaults to .F., giving the single balance. With .T., sumasValue hands back
              // the {debe, haber} pair instead.
              return logArg(a, 4, false) ? sumasValue(sm) : Value::number(sm.saldo(), 0, 2);
          });
    r.lee("GetSaldoAnteriorCuenta",
          doc(u8"Saldo de una cuenta desde el 1 de enero hasta el día anterior a una fecha.",
              {{"cCuenta", u8"Código de la cuenta"}, {"dFecha", u8"Fecha"}}, u8"Numérico"),
          [](S& s, HostArgs& a) {
              // This reading member takes an account and a date. The services' balance is returned
              // through Value::number like the other sums.
              return Value::number(s.GetSaldoAnteriorCuenta(textArg(a, 0), dateArg(a, 1)), 0, 2);
          });
    r.lee("GetSaldosCuenta",
          doc(u8"Saldos mensuales de las cuentas de un prefijo en un ejercicio y en el anterior.",
              {{"cPrefijo", u8"Principio del código"},
               {"lRegul", u8"Incluir el diario de regularización (por defecto .F.)"},
               {"nAnio", u8"Ejercicio (por defecto el activo)"}},
              u8"Array {aEjercicio, aAnterior} de 12 saldos cada uno, o NIL sin datos"),
          [](S& s, HostArgs& a) {
              // nAnio falls back to intArg's value for a missing argument. lRegul defaults to .F.,
              // leaving the regularization diary out.
              auto m = s.GetSaldosCuenta(textArg(a, 0), logArg(a, 1, false), static_cast<int>(intArg(a, 2)));
              // An empty result from GetSaldosCuenta becomes NIL. This is how the script tells "no
              // data" apart from a year of zero balances.
              if (!m) return Value();
              // The two month lists become a two-element array through mesesValue: the requested
              // year first, then the previous one.
              return Value::array({mesesValue(m->anio), mesesValue(m->anterior)});
          });
    r.lee("BuscaCuentaConSaldo",
          doc(u8"Siguiente (o anterior) cuenta con apuntes en un rango de fechas.",
              {{"cCuenta", u8"Cuenta de partida"},
               {"nDireccion", u8"1 siguiente (por defecto), -1 anterior"},
               {"dDesde", u8"Fecha inicial (por defecto 1 de enero)"},
               {"dHasta", u8"Fecha final (por defecto 31 de diciembre)"}},
              u8"Array {Cuenta, Nombre}, vacío si no hay"),
          [](S& s, HostArgs& a) {
              // nDireccion defaults to 1, which searches forward. Both dates go through dateArg
              // with no default of their own. The services' {Cuenta, Nombre} result is wrapped
              // directly as an array.
              return Value::array(s.BuscaCuentaConSaldo(textArg(a, 0), static_cast<int>(intArg(a, 1, 1)), dateArg(a, 2),
                                                        dateArg(a, 3)));
          });
    r.lee("BuscaCuentaParaPunteo",
          doc(u8"Apuntes sin puntear de un importe en las cuentas de un prefijo.",
              {{"cPrefijo", u8"Principio del código"},
               {"nImporte", u8"Importe"},
               {"cTipo", u8"Lado D/H (opcional)"},
               {"dHasta", u8"Fecha máxima (opcional)"}},
              u8"Array de filas {ID, Cuenta}"),
          [](S& s, HostArgs& a) {
              // cTipo and dHasta are optional. They reach the services as textArg's and dateArg's
              // values for a missing argument. The matching rows come back through rowsValue as an
              // array of arrays.
              return rowsValue(s.BuscaCuentaParaPunteo(textArg(a, 0), numArg(a, 1), textArg(a, 2), dateArg(a, 3)));
          });
}

void listas(Registro& r) {
    using S = TContaServicios;
    using L = std::vector<std::string> (S::*)();
    // Each row of the table pairs a script name with a no-argument method returning a list of
    // texts, plus its help line. All five are registered as reading members with no arguments.
    for (auto [n, m, d] : {std::tuple<const char*, L, std::u8string_view>{"ArrayConceptos", &S::ArrayConceptos, u8"Conceptos tipo (\"código: nombre\")."},
                           {"ArrayConceptosBancarios", &S::ArrayConceptosBancarios, u8"Conceptos bancarios (\"código: nombre\")."},
                           {"ArrayFormasDePago", &S::ArrayFormasDePago, u8"Formas de pago (\"código: nombre\")."},
                           {"ArrayCuentasAgrupacion", &S::ArrayCuentasAgrupacion, u8"Cuentas de agrupación (\"código: nombre (tipo)\")."},
                           {"ArrayActivosFamilias", &S::ArrayActivosFamilias, u8"Familias de activos (\"código: nombre\")."}})
        r.lee(n, doc(d, {}, u8"Array de textos"), [m = m](S& s, HostArgs&) { return textsValue((s.*m)()); });
    // cTipo defaults to "R", so a bare call lists the repercutido keys.
    r.lee("ArrayIvaClavesHacienda",
          doc(u8"Claves de Hacienda de IVA (\"clave: nombre\").", {{"cTipo", u8"\"R\" repercutido (por defecto) o \"S\""}},
              u8"Array de textos"),
          [](S& s, HostArgs& a) { return textsValue(s.ArrayIvaClavesHacienda(textArg(a, 0, "R"))); });
    // lRepercutido defaults to .T., so an omitted argument asks for the repercutido keys.
    r.lee("ClavesHaciendaEmpresa",
          doc(u8"Claves de Hacienda de IVA de la empresa abierta, leídas una vez mientras siga abierta.",
              {{"lRepercutido", u8".T. repercutido, .F. soportado"}}, u8"Array de textos"),
          [](S& s, HostArgs& a) { return textsValue(s.ClavesHaciendaEmpresa(logArg(a, 0, true))); });
    // nOrigenDatos defaults to 1.
    r.lee("ArrayAeatModelos",
          doc(u8"Modelos de Hacienda activos (\"modelo#versión: nombre\").",
              {{"nOrigenDatos", u8"Origen de datos (por defecto 1)"}}, u8"Array de textos"),
          [](S& s, HostArgs& a) { return textsValue(s.ArrayAeatModelos(static_cast<int>(intArg(a, 0, 1)))); });
    using LB = std::vector<std::string> (S::*)(bool);
    // These three list methods take one bool. lConId defaults to .T. for each of them, putting the
    // code in front of each name.
    for (auto [n, m, d] : {std::tuple<const char*, LB, std::u8string_view>{"ArrayTipoEfectos", &S::ArrayTipoEfectos, u8"Tipos de efecto."},
                           {"ArrayEstadoEfectos", &S::ArrayEstadoEfectos, u8"Estados de efecto."},
                           {"ArrayTipoRemesas", &S::ArrayTipoRemesas, u8"Tipos de remesa."}})
        r.lee(n, doc(d, {{"lConId", u8"Anteponer el código (por defecto .T.)"}}, u8"Array de textos"),
              [m = m](S& s, HostArgs& a) { return textsValue((s.*m)(logArg(a, 0, true))); });
    r.lee("ArrayBancos",
          doc(u8"Bancos (\"código: nombre\").",
              {{"lConCodigo", u8"Anteponer el código (por defecto .T.)"},
               {"aCuentas", u8"Recibe las cuentas contables de los bancos (por referencia, opcional)"}},
              u8"Array de textos"),
          [](S& s, HostArgs& a) {
              // The accounts vector is handed to the services only when aCuentas is passed by
              // reference. Otherwise they get nullptr and have nowhere to write the accounts.
              std::vector<std::string> cuentas;
              auto out = s.ArrayBancos(logArg(a, 0, true), a.byRef(1) ? &cuentas : nullptr);
              // The accounts are written back after the list is built. When aCuentas was not
              // passed by reference, cuentas stays empty.
              a.setRef(1, textsValue(cuentas));
              return textsValue(out);
          });
    // Any cTipo other than "S", including an omitted one, asks for repercutido types. Each type is
    // a row of ten columns in the order the help lists.
    r.lee("ArrayTiposIva",
          doc(u8"Tipos de IVA activos de soportado o repercutido.",
              {{"cTipo", u8"\"S\" soportado, otro repercutido"}},
              u8"Array de filas {Codigo, Nombre, Iva, Recargo, CuentaIva, CuentaRec, AutoRep, CuentaIvaAuto, "
              u8"ClaveHacienda, OnLine}"),
          [](S& s, HostArgs& a) { return rowsValue(s.ArrayTiposIva(textArg(a, 0))); });
    // Same rows as ArrayTiposIva, with the soportado side fixed and no argument.
    r.lee("ArrayTiposIvaSop", doc(u8"Tipos de IVA soportado (como ArrayTiposIva).", {}, u8"Array de filas"),
          [](S& s, HostArgs&) { return rowsValue(s.ArrayTiposIvaSop()); });
    // Same rows as ArrayTiposIva, with the repercutido side fixed and no argument.
    r.lee("ArrayTiposIvaRep", doc(u8"Tipos de IVA repercutido (como ArrayTiposIva).", {}, u8"Array de filas"),
          [](S& s, HostArgs&) { return rowsValue(s.ArrayTiposIvaRep()); });
    // Each saved analytic query comes back as one row through rowsValue.
    r.lee("ArrayConsultasAnaliticas", doc(u8"Consultas analíticas guardadas con todas sus columnas.", {}, u8"Array de filas"),
          [](S& s, HostArgs&) { return rowsValue(s.ArrayConsultasAnaliticas()); });
}

}  // namespace tallyra::scripting::miembros
