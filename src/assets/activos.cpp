/*
 * Supports the fixed-asset screens: reading asset types and families, holding one asset's
 * amortization table, and the rules for accepting an asset or an asset type. FichaActivo keeps the
 * rows in oTabla, which Carga loads from the data services, Calcula rebuilds through
 * calculaAmortizacion and GuardaTabla writes back. In each row, column 0 holds the posted entry
 * number (nonzero means amortized), column 1 the period, column 2 the amount and column 3 the
 * days. The flags lDeBaja, lRecalc and lArren carry state between Carga, CompruebaTipo, Calcula
 * and Acepta, so Carga comes first for each asset. Refusals come back as a message with the field
 * to focus, not as exceptions.
 */
#include "assets/activos.h"

#include <cstdio>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

double numero(const Value& v) { return v.deref().asNumber(); }
std::int64_t entero(const Value& v) { return v.deref().asInteger(); }

// Strips only spaces, not tabs, from both ends: "  Nave " gives "Nave", and an all-space string
// gives an empty one.
std::string sinBlancos(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}
// A value that is not text, such as a null or a number, gives an empty string instead of a
// converted one.
std::string textoDe(const Value& v) { return v.deref().isText() ? sinBlancos(v.deref().asText()) : std::string(); }

// Title shared by the warning and the question that BorraCuota shows for posted rows.
const char* kTituloBorrado = "Borrado de cuota de amortizaci\xF3n";

}  // namespace

// Types and families ---------------------------------------------------------------------------

std::string TipoActivo::texto() const {
    char codigo[32];
    // Zero-fills the code to three digits, so id 7 with name "Naves" reads "007: Naves"; ids above
    // 999 print in full.
    std::snprintf(codigo, sizeof codigo, "%03lld", static_cast<long long>(id));
    return codigo + (": " + nombre);
}

std::vector<TipoActivo> leeTiposActivo(DataSet& tipos) {
    std::vector<TipoActivo> out;
    KeepPosition keep(tipos);
    for (tipos.GoTop(); !tipos.Eof(); tipos.Skip()) {
        TipoActivo t;
        t.id = entero(tipos.FieldGet("ActivoID"));
        t.nombre = textoDe(tipos.FieldGet("Nombre"));
        t.familia = static_cast<int>(entero(tipos.FieldGet("Familia")));
        // The coefficient is kept at two decimals as read, which is the precision the later cent
        // comparisons use.
        t.coefMax = Round(numero(tipos.FieldGet("CoefMax")), 2);
        t.perMax = static_cast<int>(entero(tipos.FieldGet("PerMax")));
        t.cuentaDot = textoDe(tipos.FieldGet("CuentaDot"));
        t.cuentaAcum = textoDe(tipos.FieldGet("CuentaAcum"));
        out.push_back(std::move(t));
    }
    return out;
}

// Each family's code is the run of leading digits of its text, so "12 Edificios" gives 12 and
// "Otros" gives 0; the whole text stays as the name.
std::vector<FamiliaActivo> familiasActivo(const std::vector<std::string>& array) {
    std::vector<FamiliaActivo> out;
    for (const std::string& s : array) {
        int codigo = 0;
        for (char c : s) {
            if (c < '0' || c > '9') break;
            codigo = codigo * 10 + (c - '0');
        }
        out.push_back({codigo, s});
    }
    return out;
}

// FichaActivo --------------------------------------------------------------------------------

FichaActivo::FichaActivo(TContaServicios& srv, std::vector<TipoActivo> tipos) : srv_(srv), tipos_(std::move(tipos)) {}

// deBaja records whether the asset was already written off when loaded; Acepta compares it with
// the date now entered, so a write-off is confirmed only once.
void FichaActivo::Carga(std::int64_t activo, bool deBaja) {
    srv_.DatasetActivosDetalle(oTabla, activo);
    // The data services may leave the table closed, for example when the asset has no rows yet, so
    // it is opened here before positioning.
    if (!oTabla.IsOpen()) oTabla.Open();
    oTabla.GoTop();
    lDeBaja = deBaja;
    lRecalc = false;
}

// Linear search over the types given at construction; an unknown id gives null, which callers
// treat as "no type chosen".
const TipoActivo* FichaActivo::Tipo(std::int64_t id) const {
    for (const TipoActivo& t : tipos_)
        if (t.id == id) return &t;
    return nullptr;
}

// A row counts as amortized when column 0, its entry number, is nonzero; an empty row never
// counts.
bool FichaActivo::Amortizada(const DataSet::Row& fila) { return !fila.empty() && entero(fila[0]) != 0; }

bool FichaActivo::HayCuotasAmortizadas() const {
    // Looks only at stored rows, so a row being typed does not count even if its entry column is
    // set.
    for (long i = 0; i < oTabla.viewSize(); ++i)
        if (Amortizada(oTabla.viewRow(i))) return true;
    return false;
}

SituacionTabla FichaActivo::Situacion(const DatosActivo& d) const {
    // The three flags: the type exists, a write-off date is set, and some row is already posted.
    return {Tipo(d.tipo) != nullptr, d.fechaBaja != kEmptyDay, HayCuotasAmortizadas()};
}

std::vector<CuotaAmortizacion> FichaActivo::Cuotas() const {
    std::vector<CuotaAmortizacion> out;
    auto add = [&out](const DataSet::Row& r) {
        out.push_back({static_cast<int>(entero(r[1])), Round(numero(r[2]), 2), static_cast<int>(entero(r[3]))});
    };
    // A row being typed counts with what it holds now.
    const bool pendiente = oTabla.State() != DataSetState::Browse && oTabla.State() != DataSetState::Closed;
    // With three stored rows, the second under edit and a fourth being appended, this gives four
    // quotas: the second from its edit buffer and the fourth appended after the loop.
    for (long i = 0; i < oTabla.viewSize(); ++i)
        add(pendiente && i == oTabla.pendingIndex() && oTabla.State() == DataSetState::Edit ? oTabla.editBuffer()
                                                                                           : oTabla.viewRow(i));
    if (oTabla.State() == DataSetState::Append) add(oTabla.editBuffer());
    return out;
}

// Uses the same row substitution as Cuotas, but pairs each amount with its posted flag; an
// appended row always counts as not posted.
TotalesTabla FichaActivo::Totales(double valorCompra, double valorResidual) const {
    std::vector<ImporteCuota> importes;
    const bool edicion = oTabla.State() == DataSetState::Edit;
    for (long i = 0; i < oTabla.viewSize(); ++i) {
        const DataSet::Row& r = edicion && i == oTabla.pendingIndex() ? oTabla.editBuffer() : oTabla.viewRow(i);
        importes.push_back({numero(r[2]), Amortizada(r)});
    }
    if (oTabla.State() == DataSetState::Append) importes.push_back({numero(oTabla.editBuffer()[2]), false});
    return totalesTabla(valorCompra, valorResidual, importes);
}

// Every computed quota gets entry number 0 and a final 0, so none of the new rows counts as
// amortized.
void FichaActivo::ponTabla(const std::vector<CuotaAmortizacion>& cuotas) {
    oTabla.Zap();
    for (const CuotaAmortizacion& c : cuotas)
        oTabla.AddRow({Value::integer(0), Value::integer(c.periodo), Value::number(c.importe, 13, 2),
                       Value::integer(c.dias), Value::integer(0)});
    oTabla.GoTop();
}

// Drops pending edits and every unposted row, keeping the posted ones in their order; Acepta calls
// this when an asset is newly written off.
void FichaActivo::quitaNoAmortizadas() {
    oTabla.Cancel();
    std::vector<DataSet::Row> quedan;
    for (long i = 0; i < oTabla.viewSize(); ++i)
        if (Amortizada(oTabla.viewRow(i))) quedan.push_back(oTabla.viewRow(i));
    oTabla.Zap();
    for (DataSet::Row& r : quedan) oTabla.AddRow(std::move(r));
    oTabla.GoTop();
}

// When a lease is refused, the method returns before lArren and lRecalc change, so the earlier
// type still governs Acepta. An unknown type only asks for the values to be zeroed.
FichaActivo::EstadoTipo FichaActivo::CompruebaTipo(const DatosActivo& d, bool cambio) {
    EstadoTipo e;
    const TipoActivo* t = Tipo(d.tipo);
    if (t && t->arrendamiento()) {
        // A lease has no table: the rows go, unless some may not.
        if (oTabla.RecCount() > 0 && !puedeRecalcular(Situacion(d))) {
            interaction().warning(
                "No se ha podido convertir en un arrendamiento financiero por tener cuotas ya amortizadas", "");
            e.aplicado = false;
            return e;
        }
        oTabla.Cancel();
        oTabla.Zap();
        e.existe = true;
        e.arrendamiento = true;
        e.ponerACero = true;
    } else if (t) {
        e.existe = true;
        e.textoTipo = textoTipo(t->coefMax, t->perMax);
        e.textoRango = textoRango(t->coefMax, t->perMax);
    } else {
        e.ponerACero = true;
    }
    lArren = e.arrendamiento;
    if (cambio) lRecalc = true;
    return e;
}

// An unknown type passes a coefficient and period of 0. Only a successful result replaces the rows
// and clears lRecalc, so a failed calculation leaves the table as it was.
TablaAmortizacion FichaActivo::Calcula(const DatosActivo& d) {
    const TipoActivo* t = Tipo(d.tipo);
    DatosAmortizacion a;
    a.valorCompra = d.valorCompra;
    a.valorResidual = d.valorResidual;
    a.fechaCompra = d.fechaCompra;
    a.metodo = d.metodo;
    a.anios = d.anios;
    a.horasDia = d.horasDia;
    a.coefMax = t ? t->coefMax : 0;
    a.perMax = t ? t->perMax : 0;
    TablaAmortizacion r = calculaAmortizacion(a, Situacion(d));
    if (r.ok()) {
        ponTabla(r.cuotas);
        lRecalc = false;
    }
    return r;
}

std::optional<std::string> FichaActivo::NoEditable() const {
    // Appending, or standing past the last row, allows editing; RecNo is 1-based, so the view
    // index is RecNo() - 1.
    if (oTabla.State() == DataSetState::Append || oTabla.Eof()) return std::nullopt;
    if (Amortizada(oTabla.viewRow(oTabla.RecNo() - 1)))
        return std::string(ansi(u8"Sólo se pueden editar las cuotas no amortizadas"));
    return std::nullopt;
}

// Returns true only when a row went; an appended row is just cancelled and an unposted row
// deleted, but a posted one needs the current period and the user's consent.
bool FichaActivo::BorraCuota() {
    if (oTabla.State() == DataSetState::Append) {
        oTabla.Cancel();
        return true;
    }
    oTabla.Cancel();
    if (oTabla.RecCount() == 0 || oTabla.Eof()) return false;
    const DataSet::Row fila = oTabla.viewRow(oTabla.RecNo() - 1);
    if (!Amortizada(fila)) return oTabla.Delete();

    // For example, a row for period 2023 while the services' period is 2024 is refused.
    if (entero(fila[1]) < srv_.Periodo()) {
        interaction().warning(
            ansi(u8"Sólo se pueden borrar las cuotas no amortizadas o las amortizadas en el periodo en curso"),
            kTituloBorrado);
        return false;
    }
    if (!interaction().yesNo(ansi(u8"Se procederá de forma inmediata al borrado de la dotación del ejercicio actual. "
                                  u8"Este proceso no es cancelable\r\n\r\n¿Desea continuar?"),
                             kTituloBorrado))
        return false;
    // The year's posting goes at once: the entry, and with it the stored
    // row's entry number (one transaction). The row keeps its amount, so the
    // table still balances and the year can be posted again.
    const std::int64_t asiento = entero(fila[0]);
    // If the entry cannot be deleted, the table is left untouched.
    if (!srv_.BorraAsiento(asiento)) {
        interaction().warning("No se pudo borrar el asiento contable", "");
        return false;
    }
    KeepPosition keep(oTabla);
    // Every row carrying that entry number is cleared, not only the current one, and each change
    // is written with Update.
    for (long n = 1; n <= oTabla.RecCount(); ++n) {
        if (!oTabla.GoTo(n) || entero(oTabla.FieldGet(kAsiento)) != asiento) continue;
        oTabla.FieldPut(kAsiento, Value::integer(0));
        oTabla.Update();
    }
    return true;
}

std::optional<Rechazo> FichaActivo::Acepta(const DatosActivo& d) {
    // Compares in cents: a purchase value of 1000.00 with a residual of 1000.00 gives a difference
    // of 0 and is refused.
    const std::int64_t compra = toCents(d.valorCompra), residual = toCents(d.valorResidual);
    if (compra <= 0) return Rechazo{ansi(u8"Valor de compra inválido"), CampoActivo::ValorCompra};
    if (residual < 0) return Rechazo{ansi(u8"Valor residual inválido"), CampoActivo::ValorResidual};
    if (compra - residual <= 0)
        return Rechazo{"El valor de compra menos el valor residual ha de ser mayor que cero", CampoActivo::ValorCompra};
    const bool baja = d.fechaBaja != kEmptyDay;
    // The balance check and the recalculation question apply only to an asset that is neither
    // written off nor a lease. An empty Rechazo means the user declined, so there is no message to
    // show.
    if (!baja && !lArren) {
        if (toCents(Totales(d.valorCompra, d.valorResidual).diferencia) != 0)
            return Rechazo{ansi(u8"No está cuadrada la tabla de amortizaciones. Imposible continuar")};
        if (lRecalc &&
            !interaction().yesNo(ansi(u8"Deberia antes forzar un recálculo de las cuotas. ¿Desea continuar? "), ""))
            return Rechazo{};
    }
    // A write-off date present now but absent at Carga asks first, then drops every unposted row.
    if (baja && !lDeBaja) {
        if (!interaction().yesNo(ansi(u8"Ha dado de baja el activo. Todas las cuotas no dotadas serán anuladas. "
                                      u8"¿Desea continuar? "),
                                 ""))
            return Rechazo{};
        quitaNoAmortizadas();
    }
    return std::nullopt;
}

bool FichaActivo::GuardaTabla(std::int64_t activo) { return srv_.ActualizaActivosDetalle(oTabla, activo, false); }

// Asset types ---------------------------------------------------------------------------------

std::optional<RechazoTipo> revisaTipoActivo(TContaServicios& srv, const TipoActivo& t, bool nuevo) {
    // The checks run in order and the first failure wins, with its field; the accounts are checked
    // only for families that amortize.
    if (t.id <= 0) return RechazoTipo{ansi(u8"Debe indicar un número de código."), CampoTipo::Codigo};
    if (nuevo && srv.ExisteActivoTipo(t.id))
        return RechazoTipo{ansi(u8"Ya existe un tipo de activo con este código."), CampoTipo::Codigo};
    if (sinBlancos(t.nombre).empty()) return RechazoTipo{"Debe indicar un nombre.", CampoTipo::Nombre};
    if (familiaAmortizable(t.familia)) {
        if (toCents(t.coefMax) <= 0)
            return RechazoTipo{ansi(u8"Debe indicar un coeficiente máximo."), CampoTipo::CoefMax};
        if (t.perMax <= 0) return RechazoTipo{ansi(u8"Debe indicar un periodo máximo."), CampoTipo::PerMax};
        if (sinBlancos(t.cuentaDot).empty())
            return RechazoTipo{ansi(u8"Debe indicar la cuenta de dotación."), CampoTipo::CuentaDot};
        if (sinBlancos(t.cuentaAcum).empty())
            return RechazoTipo{"Debe indicar la cuenta de acumulado.", CampoTipo::CuentaAcum};
        // Found now rather than at the year's amortization.
        for (auto [campo, cuenta] : {std::pair{CampoTipo::CuentaDot, &t.cuentaDot},
                                     std::pair{CampoTipo::CuentaAcum, &t.cuentaAcum}})
            if (auto no = cuentaTipoInexistente(srv, campo, *cuenta)) return RechazoTipo{*no, campo};
    }
    return std::nullopt;
}

std::optional<std::string> cuentaTipoInexistente(TContaServicios& srv, CampoTipo campo, std::string_view cuenta) {
    // The account is trimmed before the lookup and is shown trimmed in the message.
    const std::string c = sinBlancos(std::string(cuenta));
    if (srv.ExisteCuenta(c)) return std::nullopt;
    return (campo == CampoTipo::CuentaDot ? ansi(u8"La cuenta de dotación ") : std::string("La cuenta de acumulado ")) +
           c + " no existe.";
}

// The year's amortization entries -----------------------------------------------------------------

bool fechaDotacionValida(std::int32_t fecha, int periodo) {
    // Valid only if the date is set and falls in the period's year: with period 2024, 15-03-2024
    // is accepted and an empty date is not.
    return fecha != kEmptyDay && fromDayNumber(fecha).year == periodo;
}

// The default posting date is the last day of the period's year.
std::int32_t fechaDotacionInicial(int periodo) { return dayNumber(periodo, 12, 31); }

std::string msgSinDotaciones(std::int32_t fecha) { return "No hay dotaciones pendientes hasta " + formatDate(fecha); }

std::optional<std::string> activoNoBorrable(TContaServicios& srv, std::int64_t activo) {
    // An asset can be deleted only while no journal lines are assigned to it.
    if (srv.ActivoUtilizado(activo))
        return std::string("Ya existen apuntes contables asignados a dicho activo, imposible borrar");
    return std::nullopt;
}

}  // namespace tallyra
