// Reconciled lines kept across a re-save (see punteos.h).
#include "services/punteos.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "core/date.h"
#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

// Text of the value behind any reference; a null, number or date gives an empty string, never an
// error.
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

// Day of a date or timestamp, else kEmptyDay, so two lines without a due date compare equal when
// due dates are matched.
std::int32_t dia(const Value& v) {
    const Value& d = v.deref();
    return d.isDate() || d.isTimestamp() ? d.asDay() : kEmptyDay;
}

// "1.004,00": as the pages show amounts.
std::string cifra(std::int64_t centimos) {
    // Cents go back to an amount before the picture is applied; the mask pads on the left to its
    // width, and all-blank output gives an empty string.
    const std::string t = transform(Value::number(fromCents(centimos)), "@E 999,999,999.99", PictureSettings{});
    const std::size_t a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a);
}

// Whether the entry still has any line; an entry number left in PunteoAsiento after that entry was
// deleted gives false.
bool enPie(TMyDataSource& db, const Value& asiento) {
    return !db.QueryRow("SELECT 1 FROM Apuntes WHERE Asiento = ? LIMIT 1", {asiento}).empty();
}

}  // namespace

// Reconciled lines of the entry in ID order, with account, side, cents, due and payment dates and
// the recorded reconciling entry, so that reponePunteos can lay them back on the entry's current
// lines.
std::vector<PunteoLinea> leePunteos(TMyDataSource& db, std::int64_t asiento) {
    std::vector<PunteoLinea> out;
    for (const Row& r : db.QueryArray("SELECT Cuenta, Tipo, Importe, FecVencim, FecPago, PunteoAsiento FROM Apuntes "
                                      "WHERE Asiento = ? AND Punteo <> 0 ORDER BY ID",
                                      {Value::integer(asiento)}))
        out.push_back({texto(r[0]), texto(r[1]), toCents(r[2].deref().asNumber()), r[3].deref(), r[4].deref(),
                       r[5].deref()});
    return out;
}

// Places each saved line on a free current line with the same account, side and cents, the first
// in ID order winning, and returns the saved lines that found none. With soloOrigen, only saved
// lines naming a reconciling entry take part, and only current lines already reconciled can
// receive them.
std::vector<PunteoLinea> reponePunteos(TMyDataSource& db, std::int64_t asiento, const std::vector<PunteoLinea>& punteos,
                                       bool soloOrigen) {
    std::vector<PunteoLinea> perdidos;
    if (punteos.empty()) return perdidos;
    struct Nueva {
        std::int64_t id;
        std::string cuenta, tipo;
        std::int64_t centimos;
        std::int32_t vencim;
        bool punteada;
        // Still free to receive a saved line; under soloOrigen a line not already reconciled
        // starts taken and is never matched.
        bool libre;
    };
    std::vector<Nueva> nuevas;
    for (const Row& r : db.QueryArray("SELECT ID, Cuenta, Tipo, Importe, FecVencim, Punteo FROM Apuntes WHERE Asiento = ? "
                                      "ORDER BY ID",
                                      {Value::integer(asiento)}))
        nuevas.push_back({r[0].deref().asInteger(), texto(r[1]), texto(r[2]), toCents(r[3].deref().asNumber()),
                          dia(r[4]), r[5].deref().asLogical(),
                          !soloOrigen || r[5].deref().asLogical()});
    // Saved lines left out here under soloOrigen are neither matched nor returned among the lost.
    std::vector<const PunteoLinea*> pendientes;
    for (const PunteoLinea& p : punteos)
        if (!soloOrigen || !p.punteoAsiento.isNil()) pendientes.push_back(&p);
    std::vector<std::pair<const PunteoLinea*, const Nueva*>> asignados;
    // The same due date first, then any line of the same amount.
    for (bool mismoVencimiento : {true, false}) {
        // Example: saved 100.00 lines due on the 5th and the 20th, current 100.00 lines due on the
        // 20th (ID 7) and the 5th (ID 8): the first pass gives ID 8 to the first and ID 7 to the
        // second.
        std::vector<const PunteoLinea*> quedan;
        for (const PunteoLinea* p : pendientes) {
            Nueva* hallada = nullptr;
            for (Nueva& n : nuevas)
                if (n.libre && n.cuenta == p->cuenta && n.tipo == p->tipo && n.centimos == p->centimos &&
                    (!mismoVencimiento || n.vencim == dia(p->fecVencim))) {
                    hallada = &n;
                    break;
                }
            if (hallada) {
                hallada->libre = false;
                asignados.emplace_back(p, hallada);
            } else {
                quedan.push_back(p);
            }
        }
        pendientes = std::move(quedan);
    }
    for (const auto& [p, n] : asignados) {
        const Value id = Value::integer(n->id);
        // A line its writer reconciled itself keeps its own date.
        if (n->punteada) {
            if (!p->punteoAsiento.isNil())
                db.Execute("UPDATE Apuntes SET PunteoAsiento = ? WHERE ID = ?", {p->punteoAsiento, id});
        } else {
            // A line not reconciled now takes the flag, payment date and reconciling entry of the
            // saved one.
            db.Execute("UPDATE Apuntes SET Punteo = 1, FecPago = ?, PunteoAsiento = ? WHERE ID = ?",
                       {p->fecPago, p->punteoAsiento, id});
        }
    }
    for (const PunteoLinea* p : pendientes) perdidos.push_back(*p);
    return perdidos;
}

// Whether the entry (bound) is a portfolio merge's: it settled the bills it
// renegotiated, and every line of it (the renegotiated sub-account's above
// all) carries them out of the portfolio.
static std::string esFusion() {
    // SQL condition with one placeholder, bound to the entry number; it holds when a line with
    // EstadoID 9 names that entry in PunteoAsiento.
    return "EXISTS (SELECT 1 FROM Apuntes ren WHERE ren.PunteoAsiento = ? AND ren.EstadoID = 9)";
}

// Lines on an account where the entry settled other entries' lines, or every line of a merge's
// entry. The entry number fills all four placeholders, esFusion's included; amounts are whole
// cents from SQL, and the sort makes snapshots comparable and fit for the sorted-range set
// algorithms.
std::vector<LineaSaldadora> lineasSaldadoras(TMyDataSource& db, std::int64_t asiento) {
    std::vector<LineaSaldadora> out;
    for (const Row& r : db.QueryArray(
             "SELECT Cuenta, Tipo, CAST(ROUND(Importe * 100) AS INTEGER) FROM Apuntes WHERE Asiento = ? AND (Cuenta IN "
             "(SELECT Cuenta FROM Apuntes WHERE PunteoAsiento = ? AND Asiento <> ?) OR " + esFusion() + ")",
             {Value::integer(asiento), Value::integer(asiento), Value::integer(asiento), Value::integer(asiento)}))
        out.push_back({r[0].deref().asText(), r[1].deref().asText(), r[2].deref().asInteger()});
    std::sort(out.begin(), out.end());
    return out;
}

// Refuses the write when the guarded lines now differ from the snapshot antes. An empty snapshot
// skips the check, so an entry that guarded nothing before is not held to it.
void sinCambiarLoSaldado(TMyDataSource& db, std::int64_t asiento, const std::vector<LineaSaldadora>& antes) {
    if (antes.empty()) return;
    const std::vector<LineaSaldadora> ahora = lineasSaldadoras(db, asiento);
    if (ahora == antes) return;
    std::vector<LineaSaldadora> distintas;
    std::set_symmetric_difference(antes.begin(), antes.end(), ahora.begin(), ahora.end(),
                                  std::back_inserter(distintas));
    const std::string cuenta = distintas.empty() ? antes.front().cuenta : distintas.front().cuenta;
    // A merge's message names a line present in antes but gone from ahora, falling back to the
    // first differing account.
    if (!db.QueryRow("SELECT 1 WHERE " + esFusion(), {Value::integer(asiento)}).empty()) {
        // The account as the merge left it.
        std::vector<LineaSaldadora> quitadas;
        std::set_difference(antes.begin(), antes.end(), ahora.begin(), ahora.end(), std::back_inserter(quitadas));
        rechazaEscritura(db, ansi(u8"El asiento ") + std::to_string(asiento) +
                                 ansi(u8" es el de una fusión de efectos: lo que lleva a cada cuenta (la ") +
                                 (quitadas.empty() ? cuenta : quitadas.front().cuenta) +
                                 ansi(u8" entre ellas) no puede cambiar mientras exista. Para deshacer la fusión, "
                                      u8"suprima el asiento."));
        return;
    }
    rechazaEscritura(db, ansi(u8"El asiento ") + std::to_string(asiento) + " salda apuntes de otros asientos en la "
                             "cuenta " + cuenta + ansi(u8": lo que lleva a esa cuenta no puede cambiar. Deshaga "
                                                     u8"antes el punteo de esos apuntes."));
}

// Each settled line must exist, not be reconciled without a recorded reconciling entry, and not be
// held by the portfolio; per account and side, the opposite lines must cover the total and match
// each amount. Checking goes on after each refusal.
void compruebaPunteos(TMyDataSource& db, std::int64_t asiento, const std::vector<std::int64_t>& ids) {
    std::vector<std::int64_t> unicos = ids;
    std::sort(unicos.begin(), unicos.end());
    // Duplicates are dropped, so a line listed twice counts once in the totals.
    unicos.erase(std::unique(unicos.begin(), unicos.end()), unicos.end());
    // What the entry settles, per account and side, in cents.
    std::map<std::pair<std::string, std::string>, std::int64_t> saldado;
    std::map<std::pair<std::string, std::string>, std::multiset<std::int64_t>> lineas;  // each line settled
    for (std::int64_t id : unicos) {
        const Row r = db.QueryRow("SELECT Cuenta, Tipo, Importe, Punteo, PunteoAsiento, Asiento FROM Apuntes WHERE ID = ?",
                                  {Value::integer(id)});
        if (r.empty()) {
            rechazaEscritura(db, ansi(u8"El apunte ") + std::to_string(id) +
                                     " que el asiento concilia no existe: no se puede saldar.");
            continue;
        }
        const std::string cuenta = sqlcond::allTrim(texto(r[0]));
        const std::string apunte = "El apunte de la cuenta " + cuenta + " del asiento " +
                                   std::to_string(r[5].deref().asInteger());
        const Value& por = r[4].deref();
        const bool suyo = por.isNumber() && por.asInteger() == asiento;
        // Settled by another entry: the file's own rule refuses it, naming that entry.
        if (r[3].deref().asLogical() && !suyo && por.isNil())
            rechazaEscritura(db, apunte + ansi(u8" ya está conciliado: no se puede saldar otra vez. Desmárquelo antes "
                                              u8"si no está cobrado ni pagado."));
        // A bill the portfolio or a sent remittance holds is theirs to settle.
        if (std::string motivo = apunteDeCartera(db, id); !motivo.empty()) rechazaEscritura(db, motivo);
        saldado[{cuenta, texto(r[1])}] += toCents(r[2].deref().asNumber());
        lineas[{cuenta, texto(r[1])}].insert(toCents(r[2].deref().asNumber()));
    }
    for (const auto& [clave, centimos] : saldado) {
        const auto& [cuenta, lado] = clave;
        const std::string otro = lado == "D" ? "H" : "D";
        // The entry's lines on the opposite side of that account, in cents; 0 when there are none.
        const std::int64_t cubierto = toCents(
            db.QueryValue("SELECT IFNULL(SUM(Importe), 0) FROM Apuntes WHERE Asiento = ? AND Cuenta = ? AND Tipo = ?",
                          {Value::integer(asiento), Value::text(cuenta), Value::text(otro)})
                .deref()
                .asNumber());
        // Example: 100.00 and 50.00 settled on the Debe against one 150.00 line on the Haber are
        // covered, yet 100.00 finds no line of its own and is refused; lines of 100.00 and 50.00
        // pass.
        if (cubierto >= centimos) {
            // Each line settled has its own line of its amount (a rest or an
            // advance goes on a line apart): one line carrying more would
            // leave the difference as nobody's open item.
            std::multiset<std::int64_t> suyas;
            for (const Row& l : db.QueryArray("SELECT Importe FROM Apuntes WHERE Asiento = ? AND Cuenta = ? AND Tipo = ?",
                                              {Value::integer(asiento), Value::text(cuenta), Value::text(otro)}))
                suyas.insert(toCents(l[0].deref().asNumber()));
            // (A credit note's line settled is negative: no amount marks "none".)
            std::optional<std::int64_t> sinLinea;
            // Each settled amount consumes one equal line; sinLinea keeps the first amount that
            // finds none.
            for (std::int64_t c : lineas[clave]) {
                auto it = suyas.find(c);
                if (it != suyas.end())
                    suyas.erase(it);
                else if (!sinLinea)
                    sinLinea = c;
            }
            // Passes when every amount found its line, or when no opposite line is left over.
            if (!sinLinea || suyas.empty()) continue;
            rechazaEscritura(db, "El asiento salda " + cifra(*sinLinea) + " de la cuenta " + cuenta +
                                     ansi(u8" y no lleva ningún apunte de ese importe al ") +
                                     (otro == "H" ? "Haber" : "Debe") +
                                     ansi(u8": un apunte se salda entero con otro de su importe; lo que se cobre o "
                                          u8"pague de más va en un apunte aparte."));
            continue;
        }
        // Example: 100.00 settled on the Debe with only 60.00 on the Haber is refused, quoting
        // both amounts.
        rechazaEscritura(
            db, "El asiento salda " + cifra(centimos) + " de la cuenta " + cuenta + ansi(u8" y sólo lleva ") + cifra(cubierto) +
                    " de esa cuenta al " + (otro == "H" ? "Haber" : "Debe") +
                    ansi(u8": un apunte se salda entero. Para un cobro o pago parcial, el asiento salda el apunte "
                         u8"por su importe y deja el resto pendiente en otro apunte de la misma cuenta."));
    }
}

// Lines with no reconciling entry, reconciled by this entry, or by one that no longer has lines
// come back for handling by hand; each line reconciled by another existing entry is refused,
// naming it.
std::vector<PunteoLinea> sinPerderSaldados(TMyDataSource& db, std::int64_t asiento,
                                           const std::vector<PunteoLinea>& perdidos) {
    std::vector<PunteoLinea> aMano;
    for (const PunteoLinea& p : perdidos) {
        const Value& por = p.punteoAsiento;
        if (por.isNil() || por.asInteger() == asiento || !enPie(db, por)) {
            aMano.push_back(p);
            continue;
        }
        const std::string otro = std::to_string(por.asInteger());
        rechazaEscritura(db, "El apunte de la cuenta " + p.cuenta + " por " + cifra(p.centimos) + " del asiento " +
                                 std::to_string(asiento) + ansi(u8" está saldado por el asiento ") + otro +
                                 ansi(u8": no puede cambiar de cuenta, lado ni importe mientras ese asiento exista. "
                                      u8"Suprima antes el asiento ") +
                                 otro + ".");
    }
    return aMano;
}

}  // namespace tallyra
