// oConta's members on assets: the amortization entries and the asset data sets.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

void activos(Registro& r) {
    using S = TContaServicios;
    // Writing members are registered through escribe with kFalse as the value a read-only user's
    // call answers. The date argument sets the date the generated amortization entries carry.
    r.escribe("ActivoGeneraDotEj",
              doc(u8"Genera los asientos de amortización del ejercicio activo.", {{"dFecha", u8"Fecha de los asientos"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.ActivoGeneraDotEj(dateArg(a, 0))); });
    r.escribe("ActivoAnulaDotEj", doc(u8"Anula los asientos de amortización del ejercicio activo.", {}, u8"Lógico"), kFalse,
              [](S& s, HostArgs&) { return Value::logical(s.ActivoAnulaDotEj()); });
    // This is a reading member. If nAnio is omitted, whatever intArg yields for a missing argument
    // is narrowed to int and passed on.
    r.lee("ActivoUtilizado",
          doc(u8"Indica si un activo tiene amortizaciones contabilizadas.",
              {{"nActivo", u8"Activo"}, {"nAnio", u8"Sólo en ese ejercicio (opcional)"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ActivoUtilizado(intArg(a, 0), static_cast<int>(intArg(a, 1)))); });
    // lTrans defaults to .T. through logArg, so the deletion runs in its own transaction unless
    // the script passes .F.
    r.escribe("BorraActivo",
              doc(u8"Borra un activo sin amortizaciones contabilizadas.",
                  {{"nActivo", u8"Activo"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}}, u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraActivo(intArg(a, 0), logArg(a, 1, true))); });
    r.escribe("BorraActivoApunte",
              doc(u8"Borra una fila de amortización.", {{"nId", u8"ID de la fila"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraActivoApunte(intArg(a, 0), logArg(a, 1, true))); });
    r.escribe("ActualizaActivosDetalle",
              doc(u8"Sustituye las amortizaciones sin contabilizar de un activo por las del data set.",
                  {{"oDataset", u8"Tabla de amortización (ASIENTO, PERIODO, IMPORTE, DIAS)"}, {"nActivo", u8"Activo"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // dataSetOf turns the script's data-set object into the DataSet for the
                  // ActivosDetalle table. The result is dereferenced, so this call relies on the
                  // first argument being a data-set object.
                  auto d = dataSetOf(a[0], "ActivosDetalle");
                  return Value::logical(s.ActualizaActivosDetalle(*d, intArg(a, 1)));
              });
    r.lee("DatasetActivosDetalle",
          doc(u8"Tabla de amortización de un activo.",
              {{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"}, {"nActivo", u8"Activo"}},
              u8"Lógico: hay filas, o el data set"),
          [](S& s, HostArgs& a) {
              // llenado serves both calling forms. With a data set passed by reference, it fills
              // that one and answers whether rows came back. Without it, it answers the filled
              // data set itself.
              return llenado(a, "ActivosDetalle", [&](DataSet& d) { return s.DatasetActivosDetalle(d, intArg(a, 1)); });
          });
    r.lee("DatasetActivosTipo", doc(u8"Tipos de activo.", {}, u8"Data set"),
          [](S& s, HostArgs&) { return conjunto(s.DatasetActivosTipo()); });
}

}  // namespace tallyra::scripting::miembros
