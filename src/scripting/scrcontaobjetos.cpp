// oConta's members on the makers of entry, invoice and effect objects.
#include "scripting/scrcontamiembros.h"

namespace tallyra::scripting::miembros {

// Each maker is registered with lee, so none checks write rights itself. CargaAsiento,
// CargaFactura, CargaEfecto and CargaRemesa still need kDeletesBooks from capacidades, because
// what they load can be saved over; the Nuevo makers are not in that table and need nothing extra.
void objetos(Registro& r) {
    using S = TContaServicios;
    r.lee("NuevoAsiento", doc(u8"Un asiento contable nuevo y vacío.", {}, u8"Objeto TAsientoContable"),
          [](S& s, HostArgs&) { return asientoValue(s.NuevoAsiento()); });
    r.lee("NuevoApunte", doc(u8"Lo mismo que NuevoAsiento.", {}, u8"Objeto TAsientoContable"),
          [](S& s, HostArgs&) { return asientoValue(s.NuevoApunte()); });
    // A missing or non-numeric nAsiento reaches CargaAsiento as 0, intArg's default. Whether the
    // entry loaded is told by the object's lError, not by what is answered here.
    r.lee("CargaAsiento",
          doc(u8"Un asiento contable cargado (lError dice si se pudo cargar).", {{"nAsiento", u8"Número de asiento"}},
              u8"Objeto TAsientoContable"),
          [](S& s, HostArgs& a) { return asientoValue(s.CargaAsiento(intArg(a, 0))); });
    r.lee("NuevaFactura", doc(u8"Una factura nueva.", {}, u8"Objeto TFacturaContable"),
          [](S& s, HostArgs&) { return facturaValue(s.NuevaFactura()); });
    // lSilencio defaults to false through logArg, so a missing invoice shows a message unless the
    // script passes .T.; any non-logical value also counts as false.
    r.lee("CargaFactura",
          doc(u8"La factura de un asiento (lError dice si se pudo cargar).",
              {{"nAsiento", u8"Número de asiento"}, {"lSilencio", u8"Sin mensaje si no existe (por defecto .F.)"}},
              u8"Objeto TFacturaContable"),
          [](S& s, HostArgs& a) { return facturaValue(s.CargaFactura(intArg(a, 0), logArg(a, 1, false))); });
    r.lee("NuevoEfectoOper", doc(u8"Una operación de cartera nueva.", {}, u8"Objeto TEfectoOper"),
          [](S& s, HostArgs&) { return efectoOperValue(s.NuevoEfectoOper()); });
    // Unlike the other makers, efectoValue also receives the services object along with the loaded
    // effect.
    r.lee("CargaEfecto",
          doc(u8"El efecto de un apunte con su historia (cError dice si se pudo cargar).",
              {{"nApunte", u8"ID del apunte"}}, u8"Objeto TEfecto"),
          [](S& s, HostArgs& a) { return efectoValue(s.CargaEfecto(intArg(a, 0)), s); });
    r.lee("CargaRemesa",
          doc(u8"Una remesa cargada con sus efectos (cError dice si se pudo cargar).",
              {{"nRemesa", u8"Número de remesa"}}, u8"Objeto TRemesa"),
          [](S& s, HostArgs& a) { return remesaValue(s.CargaRemesa(intArg(a, 0))); });
}

}  // namespace tallyra::scripting::miembros
