// Account reassignment across journal lines, invoices and third parties, and
// the remembered account for collection and payment expenses.
#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "services/cartera.h"
#include "services/cierres.h"
#include "services/comprobacion.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"

namespace tallyra {

using namespace informes;

namespace {

// Debit minus credit of the account's lines dated in the range, in cents,
// leaving out the lines of one entry (0: none left out).
std::int64_t saldoSin(TMyDataSource& db, const Value& cuenta, std::int32_t desde, std::int32_t hasta,
                      std::int64_t asiento) {
    const Value v = db.QueryValue(
        "SELECT SUM(CASE WHEN Tipo = 'D' THEN ROUND(Importe, 2) ELSE -ROUND(Importe, 2) END) FROM Apuntes "
        "WHERE Cuenta = ? AND Fecha BETWEEN ? AND ? AND Asiento <> ?",
        {cuenta, fecha(desde), fecha(hasta), Value::integer(asiento)});
    return toCents(v.deref().asNumber());
}

// The account's line in a year-end entry made to carry `saldo` (debit minus
// credit, in cents): one line on the side of its sign, none for 0. A new
// line takes the journal, date and description of the entry's first one and
// is reconciled, as the close leaves its lines.
void ajustaLinea(TMyDataSource& db, std::int64_t asiento, const Value& cuenta, std::int64_t saldo) {
    const Value a = Value::integer(asiento);
    if (saldo == 0) {
        db.Execute("DELETE FROM Apuntes WHERE Asiento = ? AND Cuenta = ?", {a, cuenta});
        return;
    }
    const Value tipo = Value::text(saldo > 0 ? "D" : "H");
    const Value importe = Value::number(fromCents(saldo > 0 ? saldo : -saldo));
    const Row primera = db.QueryRow("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = ? ORDER BY ID", {a, cuenta});
    if (primera.empty()) {
        db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Punteo, Etiquetas, "
                   "Username, Color, Nota) "
                   "SELECT Asiento, Diario, Fecha, ?, Concepto, ?, ?, 1, Etiquetas, Username, Color, Nota "
                   "FROM Apuntes WHERE Asiento = ? ORDER BY ID LIMIT 1",
                   {cuenta, tipo, importe, a});
        return;
    }
    const Value id = primera.front().deref();
    db.Execute("UPDATE Apuntes SET Tipo = ?, Importe = ? WHERE ID = ?", {tipo, importe, id});
    db.Execute("DELETE FROM Apuntes WHERE Asiento = ? AND Cuenta = ? AND ID <> ?", {a, cuenta, id});
}

// The closing entry of a closed year and the opening entry of the next, as
// the close recorded them (or, for a close made before it did, the entries
// of journals "C" and "A" on its dates); 0 where there is none.
std::pair<std::int64_t, std::int64_t> asientosCierre(TMyDataSource& db, int anio) {
    const Row r = db.QueryRow("SELECT AsientoCierre, AsientoApertura FROM Cierres WHERE Periodo = ?",
                              {Value::integer(anio)});
    if (!r.empty()) return {r[0].deref().asInteger(), r[1].deref().asInteger()};
    auto uno = [&](const char* diario, std::int32_t dia) {
        return db.QueryValue("SELECT MIN(Asiento) FROM Apuntes WHERE Diario = ? AND Fecha = ?",
                             {Value::text(diario), fecha(dia)})
            .deref()
            .asInteger();
    };
    return {uno("C", dayNumber(anio, 12, 31)), uno("A", dayNumber(anio + 1, 1, 1))};
}

bool deResultados(const std::string& cuenta) { return !cuenta.empty() && (cuenta[0] == '6' || cuenta[0] == '7'); }

}  // namespace

std::string msgModificarPeriodoCerrado() { return "No se pueden modificar apuntes de periodos cerrados"; }
std::string msgFechasInvertidas() { return "La fecha inicial no puede ser posterior a la final"; }

bool TContaServicios::ReasignaCuenta(std::string_view origen, std::string_view destino, std::int32_t desde,
                                     std::int32_t hasta, bool borraOrigen, bool terceros, int lado, int facturas) {
    cErrorMsg.clear();
    WaitCursor ocupado;
    const std::string titulo = ansi(u8"Reasignación de cuenta contable");
    const std::string o = sqlcond::allTrim(origen), d = sqlcond::allTrim(destino);
    const Value vo = Value::text(o), vd = Value::text(d);
    const int abierto = Periodo();
    const std::int32_t dIni = desdeOInicio(desde, abierto), dFin = hastaOFin(hasta, abierto);
    const Value ini = fecha(dIni), fin = fecha(dFin);
    const std::int32_t primerDia = dayNumber(abierto, 1, 1);
    std::string motivo;
    bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        // Moving lines to an account that is not in the chart, or onto
        // themselves, would only lose track of them; lines of an origin
        // missing from the chart are a repair, not a reassignment.
        if (d == o) {
            ShowError(titulo, ansi(u8"La cuenta destino ha de ser distinta de la cuenta origen ") + o);
            return false;
        }
        if (!ExisteCuenta(o)) {
            ShowError(titulo, "No existe la cuenta origen " + o);
            return false;
        }
        if (!ExisteCuenta(d)) {
            ShowError(titulo, "No existe la cuenta destino " + d);
            return false;
        }
        if (dIni > dFin) {
            ShowError(titulo, msgFechasInvertidas());
            return false;
        }
        // The portfolio's sub-accounts hold what its operations post: moved
        // to or from any other account, other lines would be weighed as
        // bills (or bills' lines lost), even where they add up to nothing.
        auto grupo = [](const std::string& c) {
            return c.size() >= 4 && !nombreCuentaCartera(c.substr(0, 4)).empty() ? c.substr(0, 4) : std::string();
        };
        if (grupo(o) != grupo(d)) {
            const std::string c = grupo(o).empty() ? d : o;
            ShowError(titulo, "La cuenta " + c + ansi(u8" es una subcuenta de cartera: sus apuntes los hace la cartera, "
                                                     u8"y sólo se reasignan entre subcuentas ") +
                                  grupo(c) + ".");
            return false;
        }
        // A closed year's balances live on in its closing and opening
        // entries: its lines move only together with the open year's, so
        // that those entries can be brought along; an income or expense
        // account was also emptied by the year's regularization, which
        // nothing here redoes.
        const bool cerrado = dIni < primerDia;
        if (cerrado && dFin < primerDia) {
            ShowError(titulo, msgModificarPeriodoCerrado());
            return false;
        }
        if (cerrado && (deResultados(o) || deResultados(d))) {
            ShowError(titulo, msgModificarPeriodoCerrado() + ansi(u8": las cuentas de gastos e ingresos de un ejercicio "
                                                          u8"cerrado ya están regularizadas"));
            return false;
        }
        const char* filtroLado = lado == 2 ? " AND Tipo = 'D'" : lado == 3 ? " AND Tipo = 'H'" : "";
        const std::string donde = " WHERE Cuenta = ? AND Fecha BETWEEN ? AND ?" + std::string(filtroLado);
        // What the portfolio posted (a bill's operation, a remittance's step,
        // a merge) moves only within its account's group: on another kind of
        // account its next step would not find it.
        if (o.substr(0, 4) != d.substr(0, 4)) {
            const Value suyo = db.QueryValue(
                "SELECT Asiento FROM Apuntes" + donde +
                    " AND (Asiento IN (SELECT AsientoGen FROM Efectos WHERE AsientoGen IS NOT NULL) OR Asiento IN "
                    "(SELECT AsiEnviada FROM Remesas WHERE AsiEnviada IS NOT NULL) OR Asiento IN (SELECT AsiCobrada "
                    "FROM Remesas WHERE AsiCobrada IS NOT NULL) OR Asiento IN (SELECT AsiVencida FROM Remesas WHERE "
                    "AsiVencida IS NOT NULL) OR Asiento IN (" + sqlcond::asientosDeFusion() +
                    ")) ORDER BY Fecha, Asiento LIMIT 1",
                {vo, ini, fin});
            if (!suyo.deref().isNil()) {
                ShowError(titulo, "El asiento " + std::to_string(suyo.deref().asInteger()) +
                                      ansi(u8" lo hizo la cartera (una operación de un efecto, un paso de una remesa o "
                                           u8"una fusión): sus apuntes de la cuenta ") +
                                      o + ansi(u8" sólo se reasignan a otra cuenta de su grupo ") + o.substr(0, 4) +
                                      ".");
                return false;
            }
        }
        // An invoice's account follows its entry's lines, whatever its kind:
        // an invoice whose lines on the origin move takes the destination
        // too, so that saving it again books what its lines now say. The
        // range of invoices chooses among those with no line on the origin.
        const std::string deFactura =
            std::string(" AND Fecha BETWEEN ? AND ? AND (EXISTS (SELECT 1 FROM Apuntes a WHERE a.Asiento = "
                        "Facturas.Asiento AND a.Cuenta = ? AND a.Fecha BETWEEN ? AND ?") +
            (lado == 2 ? " AND a.Tipo = 'D'" : lado == 3 ? " AND a.Tipo = 'H'" : "") +
            ") OR (NOT EXISTS (SELECT 1 FROM Apuntes a WHERE a.Asiento = Facturas.Asiento AND a.Cuenta = ?)" +
            (facturas == 2 ? " AND Tipo = 'R'" : facturas == 3 ? " AND Tipo = 'S'" : "") + "))";
        const Params pFactura{vo, ini, fin, vo, ini, fin, vo};
        const char* const columnasFactura[] = {"CtaSujeto", "TrasCta1", "TrasCta2", "TrasCta3", "CtaDirect"};
        const char* const columnasTercero[] = {"CuentaCliente", "CuentaProveedor", "CuentaSocio", "CuentaContra",
                                               "CuentaTrabajador"};
        // A range that holds nothing of the origin is said so, not reported
        // as done.
        auto cuenta = [&](const std::string& sql, const Params& p) { return db.QueryValue(sql, p).deref().asInteger(); };
        std::int64_t afectados = cuenta("SELECT COUNT(*) FROM Apuntes" + donde, {vo, ini, fin});
        for (const char* col : columnasFactura)
            afectados += cuenta(std::string("SELECT COUNT(*) FROM Facturas WHERE ") + col + " = ?" + deFactura, pFactura);
        if (terceros)
            for (const char* col : columnasTercero)
                afectados += cuenta(std::string("SELECT COUNT(*) FROM Terceros WHERE ") + col + " = ?", {vo});
        if (afectados == 0) {
            ShowError(titulo, ansi(u8"Nada que reasignar: ningún apunte ni factura de la cuenta ") + o +
                                  " en el rango indicado" +
                                  (terceros ? ansi(u8" ni ningún tercero que la utilice") : std::string()) + ".");
            return false;
        }
        // Whatever else the move would break (a bill off its account, the
        // opening line of a standing close alone) refuses it: only what the
        // move breaks, checked once the cheap refusals are past.
        const std::vector<FaltaLibros> antes = compruebaReglas(db);
        // The closed years the range reaches are redone with their closing
        // entries, the only change a closed year takes besides the undo of
        // its close: open while they change, fingerprinted again after.
        const int primero = cerrado ? fromDayNumber(dIni).year : abierto;
        bool bien = true;
        conEjerciciosAbiertos(db, primero, [&] {
            // The invoices first, while their lines still show which move.
            for (const char* col : columnasFactura) {
                Params p{vd};
                p.insert(p.end(), pFactura.begin(), pFactura.end());
                db.Execute(std::string("UPDATE Facturas SET ") + col + " = ? WHERE " + col + " = ?" + deFactura, p);
            }
            db.Execute("UPDATE Apuntes SET Cuenta = ?" + donde, {vd, vo, ini, fin});

            // Year by year, each closed year's closing and opening entries
            // carry what the two accounts now hold in it; the opening entry
            // is part of the next year, which is taken after it.
            for (int anio = primero; bien && anio < abierto; ++anio) {
                const auto [cierre, apertura] = asientosCierre(db, anio);
                for (const Value& c : {vo, vd}) {
                    const std::int64_t saldo = saldoSin(db, c, dayNumber(anio, 1, 1), dayNumber(anio, 12, 31), cierre);
                    if (cierre == 0 && saldo != 0) {
                        ShowError(titulo, msgModificarPeriodoCerrado() + ansi(u8": el ejercicio ") +
                                              std::to_string(anio) +
                                              ansi(u8" no tiene asiento de cierre que recoja el saldo de la cuenta ") +
                                              c.asText());
                        bien = false;
                        return;
                    }
                    if (cierre != 0) ajustaLinea(db, cierre, c, -saldo);
                    if (apertura != 0) ajustaLinea(db, apertura, c, saldo);
                }
            }
        });
        if (!bien) return false;

        if (terceros)
            for (const char* col : columnasTercero)
                db.Execute(std::string("UPDATE Terceros SET ") + col + " = ? WHERE " + col + " = ?", {vd, vo});

        // An origin still used outside the range, or named by a bank, a rule
        // or a default, stays; the reassignment commits all the same.
        if (borraOrigen && !BorraCuenta(o, false)) motivo = cErrorMsg;
        const std::vector<FaltaLibros> rotas = faltasNuevas(antes, compruebaReglas(db));
        if (!rotas.empty()) {
            std::string lista;
            for (const FaltaLibros& f : rotas) lista += "\r\n" + f.texto;
            ShowError(titulo, ansi(u8"La reasignación dejaría la contabilidad con estos errores; no se ha reasignado "
                                   u8"nada:") +
                                  lista);
            return false;
        }
        return true;
    });
    if (ok) cErrorMsg = motivo;
    return ok;
}

std::string TContaServicios::CuentaGtosCobPag(std::string_view cuenta) {
    const std::string anterior = oRSConfig_.IsOpen() ? texto(oRSConfig_.FieldGet("CtaGtosCobPag")) : std::string();
    const std::string nueva = sqlcond::allTrim(cuenta);
    if (!nueva.empty() && nueva != anterior) {
        bool ok = Escribe("Cuenta de gastos de cobros y pagos", true, [&](TMyDataSource& db) {
            return db.Execute("UPDATE Config SET CtaGtosCobPag = ?", {Value::text(nueva)});
        });
        if (ok) oRSConfig_.Refresh();
    }
    return anterior;
}

// Bank automation rules ------------------------------------------------------------------------

bool TContaServicios::BancosAutoPrioridad(int paso) {
    return Escribe("Cambio de prioridad en automatismos bancarios", true, [&](TMyDataSource& db) {
        // Equal priorities by alias: the renumbering is the same on every run.
        const Rows reglas = db.QueryArray("SELECT Alias FROM BancosAuto ORDER BY Prioridad, Alias");
        std::int64_t n = 0;
        for (const Row& r : reglas)
            db.Execute("UPDATE BancosAuto SET Prioridad = ? WHERE Alias = ?", {Value::integer(++n * paso), r[0]});
        return true;
    });
}

Record TContaServicios::BancosAutoInfo(std::string_view alias) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return {};
    return leeRegistro(*ds, "SELECT * FROM BancosAuto WHERE Alias = ? LIMIT 1", {Value::text(alias)});
}

bool TContaServicios::BancosAutoSetPrioridad(std::string_view alias, int prioridad, bool lTrans) {
    return Escribe("Cambio de prioridad en automatismos bancarios", lTrans, [&](TMyDataSource& db) {
        return db.Execute("UPDATE BancosAuto SET Prioridad = ? WHERE Alias = ?",
                          {Value::integer(prioridad), Value::text(alias)});
    });
}

}  // namespace tallyra
