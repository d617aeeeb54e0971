/*
 * Checks and mends the fiscal year of the company's connection. Each check of Reparacion queries
 * the tables, appends one CRLF-ended line per finding to cErrorLog through anota, and answers
 * whether it found anything. The year's bounds come from desde and hasta as ISO date text,
 * compared as text against Fecha. Each repair (Saldos rebuilt, amortization rows unposted, settled
 * lines reopened) runs inside enUnaTransaccion, so a failure leaves the tables as they were and
 * only the log says so. Some checks run others (ApuntesHuerfanos five more, DiariosIncompletos
 * EjerciciosCerrados), and ReglasLibros skips what those already logged.
 */
#include "maintenance/repara.h"

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "core/date.h"
#include "core/error.h"
#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/ini.h"
#include "services/cartera.h"
#include "services/cierres.h"
#include "services/comprobacion.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

// The journal lines of the year summed per account, journal, year and month.
const char* const kSumasPorGrupo =
    "SELECT Cuenta, Diario, CAST(substr(Fecha, 1, 4) AS INTEGER), CAST(substr(Fecha, 6, 2) AS INTEGER), "
    "SUM(CASE WHEN Tipo = 'D' THEN IFNULL(Importe, 0) ELSE 0 END), "
    "SUM(CASE WHEN Tipo = 'H' THEN IFNULL(Importe, 0) ELSE 0 END) "
    "FROM Apuntes WHERE Fecha BETWEEN ? AND ? GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4";

// Formats an amount with the picture and drops the leading blanks the picture pads with; an
// all-blank result gives empty text.
std::string importe(double n) {
    std::string s = transform(Value::number(n), "@E 99,999,999.99", PictureSettings{});
    std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

// A date value is formatted directly, and text is parsed as an ISO date first; text that does not
// parse is returned as it stands.
std::string fechaTexto(const Value& v) {
    if (v.isDate()) return formatDate(v.asDay());
    std::optional<std::int32_t> d = parseIso(v.asText());
    return d ? formatDate(*d) : v.asText();
}

std::string entero(const Value& v) { return std::to_string(v.asInteger()); }

// A non-text value, such as the null of a LEFT JOIN that found nothing, gives empty text.
std::string texto(const Value& v) { return v.isText() ? v.asText() : std::string(); }

// Runs `trabajo` in one transaction: kept when it answers true, undone (the
// connection's errors cleared) when it answers false, fails or throws.
bool enUnaTransaccion(TMyDataSource& ds, const std::function<bool()>& trabajo) {
    // `begun` records whether there is anything to roll back: a BeginTrans that fails or throws
    // leaves it false.
    bool begun = false;
    try {
        begun = ds.BeginTrans();
        // The commit is tried only when the work answers true; a failed commit falls through to
        // the rollback below.
        if (begun && trabajo() && ds.CommitTrans()) return true;
    } catch (const RuntimeError&) {
    }
    // Errors of the rollback are swallowed so that the connection's errors are still cleared.
    if (begun) {
        try {
            ds.RollBackTrans();
        } catch (const RuntimeError&) {
        }
    }
    // Cleared on every failure path, so that the error of a failed step does not remain on the
    // connection for later queries.
    ds.ClearErrors();
    return false;
}

}  // namespace

// The folder is concatenated as it stands, so `cDataDir` must already end with a separator.
std::string rutaReparaLog(const std::string& cDataDir) { return cDataDir + "Repara.log"; }

Reparacion::Reparacion(TMyDataSource& ds, int periodo) : ds_(ds), periodo_(periodo) {}

void Reparacion::anota(const std::string& linea) { cErrorLog += linea + kCrLf; }

// The first and last day of year `periodo_` as ISO text. The queries use BETWEEN on these, and
// kSumasPorGrupo cuts the year and month out of Fecha's first seven characters.
std::string Reparacion::desde() const { return toIso(dayNumber(periodo_, 1, 1)); }
std::string Reparacion::hasta() const { return toIso(dayNumber(periodo_, 12, 31)); }

bool Reparacion::efectosSin(const char* tabla, const char* columna, const char* clave, const std::string& texto) {
    // The year's lines, and the unpaid ones of earlier years: they are
    // still in the portfolio.
    const std::string c = std::string("a.") + columna;
    // The column and table names are spliced into the SQL, so only constants may be passed. The
    // LEFT JOIN with `t.clave IS NULL` keeps only lines whose reference names no row. A null or 0
    // reference means none and is not reported. Lines up to the year's end are read, but only
    // those of this year or still unpaid (FecPago null).
    Rows filas = ds_.QueryArray("SELECT " + c + ", a.Asiento, a.Cuenta FROM Apuntes a LEFT JOIN " + tabla + " t ON t." +
                                    clave + " = " + c + " WHERE " + c + " IS NOT NULL AND " + c +
                                    " <> 0 AND a.Fecha <= ? AND (a.Fecha >= ? OR a.FecPago IS NULL) AND t." + clave +
                                    " IS NULL ORDER BY a.Fecha, a.Asiento, a.ID",
                                {Value::text(hasta()), Value::text(desde())});
    // Column 0 is the dangling reference, logged after the caller's prefix together with the
    // line's entry and account.
    for (const Row& f : filas)
        anota(texto + entero(f[0]) + " del efecto del asiento " + entero(f[1]) + ", cuenta " + f[2].asText());
    return !filas.empty();
}

bool Reparacion::ApuntesHuerfanos() {
    Rows filas = ds_.QueryArray(
        "SELECT a.Cuenta FROM Apuntes a LEFT JOIN Cuentas c ON c.Codigo = a.Cuenta "
        "WHERE a.Fecha BETWEEN ? AND ? AND c.Codigo IS NULL ORDER BY a.Fecha, a.Asiento, a.ID",
        {Value::text(desde()), Value::text(hasta())});
    for (const Row& f : filas) anota(ansi(u8"No se encontró la cuenta auxiliar ") + f[0].asText());
    // Each sub-check is stored in a variable before the final `||`, so short-circuiting never
    // skips one. CuotasDescuadradas, the first operand, always runs, and it runs after
    // CuotasSinAsiento has unposted the rows whose entry is gone.
    const bool diarios = DiariosInexistentes();
    // Bills are read through their payment method: without it they are out
    // of the portfolio and cannot be collected.
    const bool efectos = efectosSin("FormasDePago", "FPagoID", "FPagoID", ansi(u8"No se encontró la forma de pago "));
    const bool cartera = CarteraYPunteos();
    const bool sinAsiento = CuotasSinAsiento();
    return CuotasDescuadradas() || sinAsiento || cartera || efectos || diarios || !filas.empty();
}

bool Reparacion::CuotasDescuadradas() {
    // Those whose entry is gone are CuotasSinAsiento's.
    const std::vector<std::string> cuotas = cuotasAmortizacionDescuadradas(ds_, false);
    for (const std::string& c : cuotas) anota(c);
    return !cuotas.empty();
}

bool Reparacion::EjerciciosCerrados() {
    const std::vector<std::string> cambios = diferenciasEjerciciosCerrados(ds_);
    for (const std::string& c : cambios) anota(c);
    return !cambios.empty();
}

// Not limited to the year: every amortization row with a nonzero entry number that no journal line
// carries is reported.
bool Reparacion::CuotasSinAsiento() {
    // Deleting an entry unposts the rows it posted; rows of entries deleted
    // before that still count as amortized, of any year.
    Rows filas = ds_.QueryArray(
        "SELECT p.Id, p.Asiento, p.Periodo, p.Activo, a.Nombre FROM ActivosApuntes p "
        "LEFT JOIN Activos a ON a.Id = p.Activo WHERE IFNULL(p.Asiento, 0) <> 0 AND NOT EXISTS "
        "(SELECT 1 FROM Apuntes x WHERE x.Asiento = p.Asiento) ORDER BY p.Activo, p.Periodo, p.Id");
    // With nothing found there is nothing to log and no transaction is opened.
    if (filas.empty()) return false;
    for (const Row& f : filas) {
        // An asset that is missing (null name from the LEFT JOIN) leaves the log line without the
        // name suffix.
        const std::string nombre = f[4].isText() ? f[4].asText() : std::string();
        anota(ansi(u8"No se encontró el asiento ") + entero(f[1]) + " de la cuota de " + entero(f[2]) +
              " del activo " + entero(f[3]) + (nombre.empty() ? std::string() : ", " + nombre));
    }
    // The rows stay with their amount, pending: the table still balances
    // and the year can be posted again.
    const bool hecho = enUnaTransaccion(ds_, [&] {
        // The UPDATE checks again that the row still has that entry number and that the entry
        // still has no lines, so a row changed since the query is left alone. A failed Execute
        // aborts the whole transaction.
        for (const Row& f : filas)
            if (!ds_.Execute("UPDATE ActivosApuntes SET Asiento = 0 WHERE Id = ? AND Asiento = ? AND "
                             "NOT EXISTS (SELECT 1 FROM Apuntes WHERE Asiento = ?)",
                             {f[0], f[1], f[1]}))
                return false;
        return true;
    });
    anota(hecho ? ansi(u8"Se han dejado como no amortizadas, con su importe, las cuotas de activos cuyo asiento no "
                       u8"existe.")
                : ansi(u8"Se intentó dejar como no amortizadas las cuotas de activos cuyo asiento no existe pero no "
                       u8"fue posible."));
    // True even when the update failed: the finding stands and the log says the repair did not
    // happen.
    return true;
}

bool Reparacion::CarteraYPunteos() {
    bool algo = false;
    // An entry counts as gone when no line of Apuntes carries its number; the column name is
    // spliced into the subquery.
    auto sinLineas = [](const char* columna) {
        return std::string("NOT EXISTS (SELECT 1 FROM Apuntes x WHERE x.Asiento = ") + columna + ")";
    };
    // A bill's change of state whose entry is gone: the bill is in a state
    // whose money is nowhere. Undoing that state in Cartera mends it.
    for (const Row& f : ds_.QueryArray(
             "SELECT e.AsientoGen, e.NewEstadoID, IFNULL(n.Nombre, ''), e.Tipo, IFNULL(b.Cuenta, ''), e.Asiento, "
             "IFNULL(s.Nombre, '') FROM Efectos e LEFT JOIN Apuntes b ON b.ID = e.ApunteID "
             "LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID "
             "LEFT JOIN EstadoEfectos s ON s.EstadoEfectoID = b.EstadoID "
             "WHERE IFNULL(e.AsientoGen, 0) <> 0 AND " + sinLineas("e.AsientoGen") + " ORDER BY e.ApunteID, e.EfectoID")) {
        // The operation's type, together with the state's name and id, lets nombreEstadoEfecto
        // name the state in the message. Missing names and accounts arrive as empty text through
        // IFNULL.
        const int tipo = static_cast<int>(f[3].asInteger());
        anota(ansi(u8"No se encontró el asiento ") + entero(f[0]) + " del paso al estado '" +
              nombreEstadoEfecto(texto(f[2]), static_cast<int>(f[1].asInteger()), tipo) + "' del efecto de la cuenta " +
              texto(f[4]) + " del asiento " + entero(f[5]) + ansi(u8" (estado actual '") + texto(f[6]) +
              ansi(u8"'): anule ese estado en Cartera."));
        algo = true;
    }
    // A remittance's step whose entry is gone.
    struct Paso {
        const char* columna;
        std::u8string_view nombre;
    };
    // The three remittance steps each have their own entry column and are checked one after
    // another, each finding naming its step.
    for (const Paso& paso : {Paso{"AsiEnviada", u8"del envío"}, Paso{"AsiCobrada", u8"del cobro o pago"},
                             Paso{"AsiVencida", u8"del vencimiento"}}) {
        const std::string columna = std::string("r.") + paso.columna;
        for (const Row& f : ds_.QueryArray("SELECT " + columna + ", r.RemesaID FROM Remesas r WHERE IFNULL(" + columna +
                                           ", 0) <> 0 AND " + sinLineas(columna.c_str()) + " ORDER BY r.RemesaID")) {
            anota(ansi(u8"No se encontró el asiento ") + entero(f[0]) + " " + ansi(paso.nombre) + " de la remesa " +
                  entero(f[1]));
            algo = true;
        }
    }
    // A bill the portfolio collected or paid that an entry settled as well:
    // its money came twice. One of the two is to go; which, the user knows.
    for (const Row& f : ds_.QueryArray(
             "SELECT a.Cuenta, a.Asiento, a.PunteoAsiento FROM Apuntes a WHERE a.EstadoID = 7 AND a.PunteoAsiento IS "
             "NOT NULL AND EXISTS (SELECT 1 FROM Efectos e WHERE e.ApunteID = a.ID AND e.NewEstadoID = 7) AND "
             "EXISTS (SELECT 1 FROM Apuntes x WHERE x.Asiento = a.PunteoAsiento) ORDER BY a.Fecha, a.Asiento, a.ID")) {
        anota("El efecto de la cuenta " + texto(f[0]) + " del asiento " + entero(f[1]) +
              ansi(u8" está cobrado o pagado en Cartera y saldado además por el asiento ") + entero(f[2]) +
              ansi(u8": anule su cobro o pago en Cartera o suprima ese asiento."));
        algo = true;
    }
    // Lines settled by an entry that is gone: open again, as that entry's
    // deletion opens them.
    const Rows saldados = ds_.QueryArray(
        "SELECT a.ID, a.Cuenta, a.Asiento, a.PunteoAsiento FROM Apuntes a WHERE a.PunteoAsiento IS NOT NULL AND " +
        sinLineas("a.PunteoAsiento") + " ORDER BY a.Fecha, a.Asiento, a.ID");
    // With no settled lines to reopen, the answer is whatever the reports above found, and no
    // transaction is opened.
    if (saldados.empty()) return algo;
    for (const Row& f : saldados)
        anota("El apunte de la cuenta " + texto(f[1]) + " del asiento " + entero(f[2]) +
              ansi(u8" está saldado por el asiento ") + entero(f[3]) + ", que no existe");
    // Reopening clears Punteo, FecPago and PunteoAsiento. The WHERE checks the settling entry and
    // its absence again, so a line settled anew meanwhile stays settled.
    const bool hecho = enUnaTransaccion(ds_, [&] {
        for (const Row& f : saldados)
            if (!ds_.Execute("UPDATE Apuntes SET Punteo = 0, FecPago = NULL, PunteoAsiento = NULL WHERE ID = ? AND "
                             "PunteoAsiento = ? AND NOT EXISTS (SELECT 1 FROM Apuntes x WHERE x.Asiento = ?)",
                             {f[0], f[3], f[3]}))
                return false;
        return true;
    });
    anota(hecho ? ansi(u8"Se han dejado pendientes los apuntes saldados por asientos que no existen.")
                : ansi(u8"Se intentó dejar pendientes los apuntes saldados por asientos que no existen pero no fue "
                       u8"posible."));
    // True whether or not the reopening committed; the log line tells which.
    return true;
}

bool Reparacion::DiariosInexistentes() {
    // An entry of a journal the catalogue lacks is refused when saved again,
    // and so is an invoice or a bill posted in such a journal of the settings.
    Rows filas = ds_.QueryArray(
        "SELECT a.Diario, COUNT(DISTINCT a.Asiento) FROM Apuntes a WHERE a.Fecha BETWEEN ? AND ? "
        "AND NOT EXISTS (SELECT 1 FROM Diarios d WHERE d.Codigo = a.Diario) GROUP BY a.Diario ORDER BY a.Diario",
        {Value::text(desde()), Value::text(hasta())});
    for (const Row& f : filas) {
        // The count is of distinct entries, not of lines, and chooses the singular or plural word.
        const std::int64_t n = f[1].asInteger();
        anota(ansi(u8"No se encontró el diario ") + texto(f[0]) + ", usado en " + std::to_string(n) +
              (n == 1 ? " asiento" : " asientos") + " del ejercicio");
    }
    bool hay = !filas.empty();
    const char* const ajustes[][2] = {{"DiarioFacEmi", "facturas emitidas"},
                                      {"DiarioFacRec", "facturas recibidas"},
                                      {"DiarioEfeComCob", "efectos a cobrar"},
                                      {"DiarioEfeComPag", "efectos a pagar"}};
    // Only Config's first row is read. Its four columns line up with `ajustes` by index, and the
    // loop stops at the shorter of the two, so a Config without rows checks nothing here.
    const Row cfg = ds_.QueryRow("SELECT DiarioFacEmi, DiarioFacRec, DiarioEfeComCob, DiarioEfeComPag FROM Config");
    for (std::size_t i = 0; i < cfg.size() && i < std::size(ajustes); ++i) {
        // The setting is trimmed first; an empty setting proposes no journal and is skipped.
        const std::string d = sqlcond::allTrim(texto(cfg[i]));
        if (d.empty()) continue;
        // A setting passes only when it is one character long and that code exists in Diarios; a
        // longer setting is logged as missing without a lookup.
        if (d.size() == 1 && !ds_.QueryRow("SELECT 1 FROM Diarios WHERE Codigo = ?", {Value::text(d)}).empty()) continue;
        anota(ansi(u8"No se encontró el diario ") + d + ansi(u8" que la configuración de la empresa propone para ") +
              ajustes[i][1]);
        hay = true;
    }
    return hay;
}

bool Reparacion::DiariosIncompletos() {
    // Debit minus credit per entry over the year's lines. MIN(Fecha) and MIN(Diario) pick one date
    // and one journal for the message when the entry's lines differ.
    Rows filas = ds_.QueryArray(
        "SELECT Asiento, MIN(Fecha), MIN(Diario), "
        "SUM(CASE WHEN Tipo = 'D' THEN IFNULL(Importe, 0) ELSE -IFNULL(Importe, 0) END) "
        "FROM Apuntes WHERE Fecha BETWEEN ? AND ? GROUP BY Asiento ORDER BY Asiento",
        {Value::text(desde()), Value::text(hasta())});
    bool hay = false;
    for (const Row& f : filas) {
        // Compared in whole cents, so only a difference that survives rounding to cents is
        // reported.
        if (toCents(f[3].asNumber()) == 0) continue;
        hay = true;
        anota("Diario incompleto en fecha " + fechaTexto(f[1]) + ", diario: " + f[2].asText() +
              ", asiento: " + entero(f[0]));
    }
    // EjerciciosCerrados comes first in the `||`, so it runs whether or not an entry was
    // unbalanced.
    return EjerciciosCerrados() || hay;
}

bool Reparacion::SaldosCuentas(bool forzar) {
    // Account, journal, year and month: the order the groups are told in.
    using Clave = std::tuple<std::string, std::string, std::int64_t, std::int64_t>;
    using Sumas = std::pair<double, double>;  // debit, credit
    // A vector per key, because Saldos can hold several rows for one account, journal, year and
    // month, and that case has its own message.
    std::map<Clave, std::vector<Sumas>> saldos;
    for (const Row& s : ds_.QueryArray("SELECT Cuenta, Diario, Periodo, Mes, Debe, Haber FROM Saldos WHERE Periodo = ?",
                                       {Value::integer(periodo_)}))
        saldos[{s[0].asText(), s[1].asText(), s[2].asInteger(), s[3].asInteger()}].push_back(
            {s[4].asNumber(), s[5].asNumber()});
    std::map<Clave, Sumas> lineas;
    // The lines are keyed by the year and month cut from Fecha, and the stored rows by their own
    // Periodo and Mes. A row stored under the wrong month therefore appears as one group with no
    // row and one row with no lines.
    for (const Row& g : ds_.QueryArray(kSumasPorGrupo, {Value::text(desde()), Value::text(hasta())}))
        lineas[{g[0].asText(), g[1].asText(), g[2].asInteger(), g[3].asInteger()}] = {g[4].asNumber(),
                                                                                    g[5].asNumber()};
    // Every group of lines and every stored row: a row with no lines behind
    // it is compared with nothing.
    std::set<Clave> grupos;
    // The union of both key sets, visited in tuple order (account, journal, year, month).
    for (const auto& l : lineas) grupos.insert(l.first);
    for (const auto& s : saldos) grupos.insert(s.first);

    bool hay = false;
    for (const Clave& k : grupos) {
        const auto& [cuenta, diario, anio, mes] = k;
        const std::string donde = cuenta + ", diario: " + diario + ", periodo: " + std::to_string(anio) +
                                  ", mes: " + std::to_string(mes);
        auto l = lineas.find(k);
        auto s = saldos.find(k);
        // A stored row with no lines behind it is compared with zero: a stored debit of 100
        // against no lines logs a debit error with real 0.00.
        const auto [debe, haber] = l == lineas.end() ? Sumas{0, 0} : l->second;
        // A group of lines with no stored row is reported once and not compared further.
        if (s == saldos.end()) {
            anota(ansi(u8"No se encontró saldo para cuenta ") + donde);
            hay = true;
            continue;
        }
        if (s->second.size() > 1) {
            anota("Demasiadas entradas en saldo para cuenta " + donde);
            hay = true;
            continue;
        }
        const auto [sDebe, sHaber] = s->second.front();
        // Debit and credit are compared separately in cents, so one group can log two lines.
        if (toCents(debe) != toCents(sDebe)) {
            anota("Error en saldo debe cuenta " + donde + ", real: " + importe(debe) + " saldo: " + importe(sDebe));
            hay = true;
        }
        if (toCents(haber) != toCents(sHaber)) {
            anota("Error en saldo haber cuenta " + donde + ", real: " + importe(haber) + " saldo: " + importe(sHaber));
            hay = true;
        }
    }
    // A rebuild is done when a difference was found or when forced, but only `hay` is returned, so
    // a forced rebuild alone does not count as a finding.
    if (hay || forzar) {
        if (RegeneraSaldos())
            anota(ansi(u8"Se han regenerado completamente los saldos de todas las cuentas con éxito."));
        else
            anota("Se intento regenerar los saldos de las cuentas pero no fue posible. ");
    }
    return hay;
}

bool Reparacion::RegeneraSaldos() {
    return enUnaTransaccion(ds_, [&] {
        // The sums are read before the delete, in the same transaction, so the new rows come from
        // the lines and not from Saldos.
        Rows grupos = ds_.QueryArray(kSumasPorGrupo, {Value::text(desde()), Value::text(hasta())});
        // The results of the DELETE and the INSERTs are not checked. Only a thrown RuntimeError or
        // a failed commit undoes the rebuild.
        ds_.Execute("DELETE FROM Saldos WHERE Periodo = ?", {Value::integer(periodo_)});
        // The grouped columns are reordered to the table's order: account, year, month, journal.
        // Amounts are rounded to 2 decimals before they are stored.
        for (const Row& g : grupos)
            ds_.Execute("INSERT INTO Saldos (Cuenta, Periodo, Mes, Diario, Debe, Haber) VALUES (?, ?, ?, ?, ?, ?)",
                        {g[0], g[2], g[3], g[1], Value::number(Round(g[4].asNumber(), 2)),
                         Value::number(Round(g[5].asNumber(), 2))});
        return true;
    });
}

bool Reparacion::Terceros() {
    Rows filas = ds_.QueryArray(
        "SELECT f.Sujeto FROM Facturas f LEFT JOIN Terceros t ON t.Codigo = f.Sujeto "
        "WHERE f.Fecha BETWEEN ? AND ? AND t.Codigo IS NULL ORDER BY f.Fecha, f.Asiento",
        {Value::text(desde()), Value::text(hasta())});
    // A null Sujeto gives a log line with no code after the text.
    for (const Row& f : filas)
        anota(ansi(u8"No se encontró la cuenta de tercero ") + (f[0].isNil() ? std::string() : entero(f[0])));
    // A bill without its party has lost its debtor and bank details.
    return efectosSin("Terceros", "TerceroID", "Codigo", ansi(u8"No se encontró el tercero ")) || !filas.empty();
}

bool Reparacion::ReglasLibros() {
    bool hay = false;
    for (const FaltaLibros& f : compruebaReglas(ds_)) {
        // The first step tells, of any year, the operations and remittance
        // steps whose entry is gone, the bills collected twice and the
        // amortization rows their entry does not post; the second, the
        // closed years that differ from their close.
        const bool dichoAntes = (f.anio == periodo_ && (f.regla == ReglaLibros::Cuadre ||
                                                        f.regla == ReglaLibros::Saldos ||
                                                        f.regla == ReglaLibros::CuentasYDiarios)) ||
                                (f.clase == ClaseFalta::AsientoInexistente &&
                                 (f.regla == ReglaLibros::OperacionesEfecto || f.regla == ReglaLibros::Remesas)) ||
                                f.clase == ClaseFalta::CobradoYSaldado || f.clase == ClaseFalta::CierreCambiado ||
                                f.clase == ClaseFalta::CuotaDescuadrada;
        // Findings of Cuadre, Saldos and CuentasYDiarios from years other than `periodo_` are not
        // skipped and are logged here.
        if (dichoAntes) continue;
        anota(f.texto);
        hay = true;
    }
    return hay;
}

bool Reparacion::Compacta() {
    try {
        // VACUUM succeeding means nothing was found, hence false.
        ds_.Execute("VACUUM");
        return false;
    } catch (const RuntimeError&) {
        // The connection's error text is taken before ClearErrors discards it.
        anota("No se pudo compactar la base de datos: " + connectionErrorText(&ds_));
        ds_.ClearErrors();
        return true;
    }
}

bool Reparacion::GrabaLog(const std::string& ruta) const {
    // A file for the user's editor: UTF-8, as the program's other logs.
    return writeFileAtomic(ansiToPath(ruta), toUtf8(cErrorLog));
}

}  // namespace tallyra
