// A portfolio effect with its history (see tefecto.h).
#include "portfolio/tefecto.h"

#include "core/date.h"
#include "core/error.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "entries/valores.h"
#include "framework/sqliteconnection.h"
#include "portfolio/tefectooper.h"
#include "portfolio/tremesa.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

using valores::dia;
using valores::texto;

// BorraUltimoEstado and AnteriorEstado both use this message when the line has no history rows. It
// is also the last-resort refusal when a database error carries no text.
std::string sinHistoria() { return ansi(u8"No se encontró ningún movimiento de estado en el efecto"); }

}  // namespace

TEfecto::TEfecto(TContaServicios& srv, std::int64_t apunte) : srv_(srv) {
    // Init runs first, so an apunte of 0 leaves a fully empty effect with nEstadoID at -1.
    Init();
    if (apunte != 0) SetApunte(apunte);
}

// Init also releases the cached history dataset.
TEfecto::~TEfecto() { Init(); }

void TEfecto::Init() {
    opers_.reset();
    nApunte_ = 0;
    cCuenta.clear();
    cNombre.clear();
    cFPagoDes.clear();
    cEstadoDes.clear();
    cError.clear();
    dFechaOp = dFechaVencim = dFechaPago = kEmptyDay;
    nTipo = 0;
    nAsiento = 0;
    nFPagoID = 0;
    nImporte = 0;
    // A value of -1 marks that no state is loaded.
    nEstadoID = -1;
    lRetenido = false;
}

void TEfecto::ShowError(std::string_view titulo) { srv_.ShowError(titulo, cError); }

void TEfecto::SetApunte(std::int64_t id) {
    // Any cached history belongs to the previous line, so it is dropped before the new line is
    // read.
    opers_.reset();
    Row r;
    if (TMyDataSource* db = srv_.GetDSEmpresa(); db && db->lConnected()) {
        try {
            // These are inner joins, so a line lacking a payment method, a state or an account row
            // returns no row and is reported like a missing line.
            r = db->QueryRow(
                "SELECT a.Asiento, a.Fecha, a.Cuenta, a.Importe, a.FPagoID, a.FecVencim, a.FecPago, a.EstadoID, "
                "a.Retenido, f.Nombre, e.Nombre, c.Nombre FROM Apuntes a "
                "JOIN FormasDePago f ON f.FPagoID = a.FPagoID "
                "JOIN EstadoEfectos e ON e.EstadoEfectoID = a.EstadoID "
                "JOIN Cuentas c ON c.Codigo = a.Cuenta WHERE a.ID = ?",
                {Value::integer(id)});
        } catch (const RuntimeError&) {
            // A query error is treated the same as finding no row.
            r.clear();
        }
    }
    if (r.empty()) {
        // Init clears nApunte_ too, so GetOpers, ultimoCambio and NuevoEstado's date check then
        // all see no effect.
        Init();
        cError = ansi(u8"No se encontró el apunte contable o éste no tiene forma de pago asignada");
        return;
    }
    nApunte_ = id;
    cError.clear();
    nAsiento = r[0].deref().asInteger();
    dFechaOp = dia(r[1]);
    cCuenta = texto(r[2]);
    nImporte = Round(r[3].deref().asNumber(), 2);
    nFPagoID = r[4].deref().asInteger();
    dFechaVencim = dia(r[5]);
    dFechaPago = dia(r[6]);
    nEstadoID = static_cast<int>(r[7].deref().asInteger());
    lRetenido = r[8].deref().asLogical();
    cFPagoDes = texto(r[9]);
    // Accounts starting with 43 or 44 give type 1, and any other account gives 2. For example,
    // 4300001 gives 1 and 4000002 gives 2.
    nTipo = cCuenta.rfind("43", 0) == 0 || cCuenta.rfind("44", 0) == 0 ? 1 : 2;
    // The state's description depends on the type as well as on the state id.
    cEstadoDes = nombreEstadoEfecto(texto(r[10]), nEstadoID, nTipo);
    cNombre = texto(r[11]);
}

DataSet* TEfecto::GetOpers(bool lReload) {
    // With no line loaded there is no history to return.
    if (nApunte_ == 0) return nullptr;
    // The history is cached until lReload is set or a different line is loaded.
    if (opers_ && !lReload) return opers_.get();
    opers_.reset();
    TMyDataSource* db = srv_.GetDSEmpresa();
    if (!db || !db->lConnected()) return nullptr;
    auto ds = std::make_unique<DataSet>("Efectos");
    ds->SetStructure({{"EfectoID", 'N', 10, 0},
                      {"ApunteID", 'N', 10, 0},
                      {"Asiento", 'N', 10, 0},
                      {"Tipo", 'N', 1, 0},
                      {"NewEstadoID", 'N', 2, 0},
                      {"OldEstadoID", 'N', 2, 0},
                      {"FechaOp", 'D', 10, 0},
                      {"AsientoGen", 'N', 10, 0},
                      {"EstadoNewDes", 'C', 30, 0},
                      {"EstadoOldDes", 'C', 30, 0}});
    // This value is bound twice: for type 2, state 4 in either column shows this text instead of
    // the table's name.
    const Value pago = Value::text(gestionDePago());
    auto vista = srv_.VistaDeDatos(*db);
    DataConnection& cn = *vista;
    try {
        // Efectos_Apunte (ApunteID, EfectoID): the line's history.
        ds->Fill(cn,
                 "SELECT e.EfectoID, e.ApunteID, e.Asiento, e.Tipo, e.NewEstadoID, e.OldEstadoID, e.FechaOp, "
                 "e.AsientoGen, CASE WHEN e.Tipo = 2 AND e.NewEstadoID = 4 THEN ? ELSE n.Nombre END AS EstadoNewDes, "
                 "CASE WHEN e.Tipo = 2 AND e.OldEstadoID = 4 THEN ? ELSE o.Nombre END AS EstadoOldDes "
                 "FROM Efectos e JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID "
                 "JOIN EstadoEfectos o ON o.EstadoEfectoID = e.OldEstadoID "
                 "WHERE e.ApunteID = ? ORDER BY e.FechaOp, e.EfectoID",
                 {pago, pago, Value::integer(nApunte_)});
    } catch (const RuntimeError&) {
        // opers_ stays empty, so the next call queries again.
        cError = connectionErrorText(db);
        return nullptr;
    }
    ds->GoTop();
    opers_ = std::move(ds);
    return opers_.get();
}

bool TEfecto::NuevoEstado(int nNuevo, int nViejo, std::optional<std::int32_t> dFecha, const Value& xBanco,
                          bool lTrans) {
    // When no date is given, today's date is used.
    const std::int32_t fecha = dFecha ? *dFecha : sqlcond::today();
    // A change dated before the effect's last one would leave its history out of order.
    if (TMyDataSource* db = srv_.GetDSEmpresa(); db && nApunte_ != 0 && fecha != kEmptyDay) {
        std::int32_t ultima = kEmptyDay;
        try {
            // Only the latest dated change is compared. A query error skips the check, and the
            // change goes ahead.
            const Value v = db->QueryValue("SELECT FechaOp FROM Efectos WHERE ApunteID = ? AND FechaOp IS NOT NULL "
                                           "ORDER BY FechaOp DESC LIMIT 1",
                                           {Value::integer(nApunte_)}).deref();
            if (v.isDate()) ultima = v.asDay();
        } catch (const RuntimeError&) {
        }
        // A change dated the same day as the last one is accepted.
        if (ultima != kEmptyDay && fecha < ultima) {
            cError = "La fecha " + formatDate(fecha) + ansi(u8" es anterior a la del último cambio del efecto (") +
                     formatDate(ultima) + ")";
            return false;
        }
    }
    auto op = srv_.NuevoEfectoOper();
    op->SetTipo(nTipo);
    op->SetApunte(nApunte_);
    op->nRemesaEnPaso = nRemesaEnPaso;
    op->dFechaApu = fecha;
    op->SetEstadoOld(nViejo);
    op->SetEstadoNew(nNuevo);
    // Text is read as a bank account and stored trimmed; any other value is read as a bank id.
    const Value& banco = xBanco.deref();
    if (banco.isText())
        op->cBcoCuenta = sqlcond::allTrim(banco.asText());
    else
        op->SetBanco(banco.asInteger());
    // State 7 also stamps the payment date with the change's own date.
    if (nNuevo == 7) op->dFechaPago = fecha;
    const bool ok = op->GrabaEfecto(lTrans);
    if (ok) {
        // The line and the history are reloaded, so callers see the new state at once.
        SetApunte(nApunte_);
        GetOpers(true);
    } else {
        // GrabaEfecto's message is kept so that ShowError can report it.
        cError = op->cError;
    }
    return ok;
}

TEfecto::Ultimo TEfecto::ultimoCambio() {
    Ultimo u;
    TMyDataSource* db = srv_.GetDSEmpresa();
    // An empty Ultimo, with efecto 0, is what callers test for to mean no history.
    if (nApunte_ == 0 || !db) return u;
    Row r;
    try {
        // The latest row is chosen by EfectoID rather than by FechaOp, so it is the change
        // inserted last, which is the one an undo removes.
        r = db->QueryRow(
            "SELECT EfectoID, AsientoGen, OldEstadoID, NewEstadoID, FechaOp FROM Efectos WHERE ApunteID = ? "
            "ORDER BY EfectoID DESC LIMIT 1",
            {Value::integer(nApunte_)});
    } catch (const RuntimeError&) {
        return u;  // unreadable counts as none
    }
    if (r.empty()) return u;
    u.efecto = r[0].deref().asInteger();
    u.generado = r[1].deref().asInteger();
    u.anterior = static_cast<int>(r[2].deref().asInteger());
    u.nuevo = static_cast<int>(r[3].deref().asInteger());
    u.fecha = dia(r[4]);
    return u;
}

std::string TEfecto::motivoSinDeshacer(const Ultimo& u) {
    TMyDataSource* db = srv_.GetDSEmpresa();
    if (!db) return {};
    const Value id = Value::integer(nApunte_);
    // A closed year keeps its entries: its closing and opening count on them.
    std::int32_t fecha = u.fecha;
    // When the generated entry has lines dated earlier than the change, that earlier date decides
    // which year is checked.
    if (u.generado != 0) {
        const Value f = db->QueryValue("SELECT MIN(Fecha) FROM Apuntes WHERE Asiento = ?",
                                       {Value::integer(u.generado)}).deref();
        if (f.isDate() && (fecha == kEmptyDay || f.asDay() < fecha)) fecha = f.asDay();
    }
    // A year before srv_.Periodo() refuses the undo.
    if (fecha != kEmptyDay && fromDayNumber(fecha).year < srv_.Periodo()) return TAsientoContable::MsgPeriodoCerrado();

    // Once sent, a remittance's own entries (the discount, the returned
    // bills) count on the states it gave its items, and its next step would
    // move the item again: the sending and the expiry stay.
    const Row r = db->QueryRow(
        "SELECT r.RemesaID, r.FecEnviada IS NOT NULL, r.FecVencida IS NOT NULL FROM Apuntes a "
        "JOIN Remesas r ON r.RemesaID = a.RemesaID WHERE a.ID = ?",
        {id});
    // Only a remittance that has already been sent can block the undo. r[1] and r[2] are the sent
    // and expired tests, read as 0 or 1.
    if (!r.empty() && r[1].deref().asInteger() != 0) {
        // A change into state 4 or 5 always counts as the remittance's. A change out of state 4 or
        // 5 counts only once the remittance has expired.
        const bool deLaRemesa = u.nuevo == 4 || u.nuevo == 5 ||
                                (r[2].deref().asInteger() != 0 && (u.anterior == 4 || u.anterior == 5));
        if (deLaRemesa) {
            const std::int64_t remesa = r[0].deref().asInteger();
            // The remittance is loaded only for its state text, which is left empty if it cannot
            // be loaded.
            auto rem = srv_.CargaRemesa(remesa);
            return ansi(u8"El efecto pertenece a la remesa ") + std::to_string(remesa) + ", ya enviada (estado " +
                   (rem ? rem->Estado(std::nullopt, false) : std::string()) +
                   ansi(u8"): su último estado lo dio la remesa y no se puede anular.");
        }
    }

    // A merged item is replaced by the merge's new items: undone alone, the
    // customer would owe both.
    if (u.nuevo == 9) {
        // The merge entry recorded on the line itself is tried first, and it counts only while
        // that entry still has lines.
        Value fusion =
            db->QueryValue("SELECT a.PunteoAsiento FROM Apuntes a WHERE a.ID = ? AND EXISTS "
                           "(SELECT 1 FROM Apuntes n WHERE n.Asiento = a.PunteoAsiento)",
                           {id})
                .deref();
        // A merge made before merges recorded themselves on their items is
        // found by its entry: the next one, of the same day, that credits the
        // renegotiated sub-account this change debited, and names no item.
        if (!fusion.isNumber() && u.generado != 0)
            fusion = db->QueryValue("SELECT MIN(m.Asiento) FROM Apuntes g JOIN Apuntes m ON m.Cuenta = g.Cuenta AND "
                                    "m.Fecha = g.Fecha AND m.Asiento > g.Asiento AND m.Tipo = 'H' AND m.Concepto = ? "
                                    "WHERE g.Asiento = ? AND g.Tipo = 'D' AND NOT EXISTS "
                                    "(SELECT 1 FROM Apuntes x WHERE x.PunteoAsiento = m.Asiento)",
                                    {Value::text(conceptoFusion()), Value::integer(u.generado)})
                         .deref();
        // If either lookup finds an entry, the undo is refused.
        if (fusion.isNumber())
            return ansi(u8"El efecto fue renegociado en el asiento ") + std::to_string(fusion.asInteger()) +
                   ansi(u8", cuyos nuevos efectos lo sustituyen: suprima antes ese asiento.");
    }
    // An empty reason means the last change may be undone.
    return {};
}

bool TEfecto::BorraUltimoEstado(bool lTrans) {
    const Ultimo u = ultimoCambio();
    if (u.efecto == 0) {
        cError = sinHistoria();
        return false;
    }
    TMyDataSource* ds = srv_.GetDSEmpresa();
    std::string motivo;
    try {
        // motivoSinDeshacer queries without catching errors, so a database error ends up here, and
        // its text becomes the refusal.
        motivo = motivoSinDeshacer(u);
    } catch (const RuntimeError&) {
        motivo = ds ? connectionErrorText(ds) : std::string();
        if (ds) ds->ClearErrors();
        if (motivo.empty()) motivo = sinHistoria();
    }
    if (!motivo.empty()) {
        cError = motivo;
        return false;
    }
    bool ok = srv_.Escribe(
        ansi(u8"Borrado del último estado"), lTrans,
        [&](TMyDataSource& db) {
            const Value id = Value::integer(nApunte_);
            // The state is read inside the write, before anything has been changed.
            const std::int64_t estado =
                db.QueryValue("SELECT EstadoID FROM Apuntes WHERE ID = ?", {id}).deref().asInteger();
            const bool cobrado = estado == 7 || estado == 9;
            // The history row first: the file keeps an operation's entry while
            // the row that made it stands. The generated entry then goes
            // whole, with the cash-basis payment it recorded; the deletion
            // reports its own failure.
            db.Execute("DELETE FROM Efectos WHERE EfectoID = ?", {Value::integer(u.efecto)});
            // Returning false makes Escribe fail, and srv_.cErrorMsg is kept in motivo so it
            // becomes cError.
            if (u.generado != 0 && !srv_.BorraAsiento(u.generado, false)) {
                motivo = srv_.cErrorMsg;
                return false;
            }
            // The state goes back to u.anterior. When the line was in state 7 or 9, its payment
            // date is cleared as well.
            if (cobrado)
                db.Execute("UPDATE Apuntes SET EstadoID = ?, FecPago = NULL WHERE ID = ?",
                           {Value::integer(u.anterior), id});
            else
                db.Execute("UPDATE Apuntes SET EstadoID = ? WHERE ID = ?", {Value::integer(u.anterior), id});
            return true;
        },
        /*silencioso=*/true);
    if (!ok) {
        // The deletion's own message is preferred; otherwise the connection's text is used.
        cError = !motivo.empty() ? motivo : ds ? connectionErrorText(ds) : std::string();
        if (ds) ds->ClearErrors();
        return false;
    }
    // The line is reloaded so the fields show the restored state, and SetApunte also drops the
    // cached history.
    SetApunte(nApunte_);
    return true;
}

int TEfecto::AnteriorEstado() {
    const Ultimo u = ultimoCambio();
    if (u.efecto == 0) {
        cError = sinHistoria();
        return -1;
    }
    // This changes nothing: it returns the state the last change started from, or -1 with cError
    // set when there is no history.
    return u.anterior;
}

}  // namespace tallyra
