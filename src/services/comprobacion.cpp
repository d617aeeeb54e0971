// The books' checker (see comprobacion.h). Each rule reads what it needs in
// a few whole-file queries and compares in whole cents.
#include "services/comprobacion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "services/cartera.h"
#include "services/cierres.h"
#include "services/informesutil.h"
#include "services/lineasfactura.h"

namespace tallyra {

namespace {

using informes::importe;

// An amount column in whole cents, for a query.
std::string centimos(const std::string& columna) {
    // Converts an amount column to whole cents inside SQLite by rounding it times 100 and casting
    // to an integer, so every rule compares integers and not floating sums. For example, 12.34
    // becomes 1234. The rounding is done per line, before any SUM.
    return "CAST(ROUND(" + columna + " * 100) AS INTEGER)";
}
// Signed cents of a line: a debit adds, a credit subtracts and any other type counts 0. Summed
// over an account, a positive result is a debit balance. For example, D 10.00 and H 4.00 give 1000
// - 400 = 600.
const std::string kDebeMenosHaber = "CASE Tipo WHEN 'D' THEN 1 WHEN 'H' THEN -1 ELSE 0 END * " + centimos("Importe");

// Every reader below looks at what x.deref() answers, not at x itself.
const Value& v(const Value& x) { return x.deref(); }
// Logical values read as 1 or 0, numbers as integers, and anything else (nil, text, dates) as 0.
// So a NULL entry or state column reads as 0, and the rules treat 0 as "none".
std::int64_t entero(const Value& x) {
    if (v(x).isLogical()) return v(x).asLogical() ? 1 : 0;
    return v(x).isNumber() ? v(x).asInteger() : 0;
}
// Anything that is not text reads as the empty string; a NULL account or journal is shown as "".
std::string texto(const Value& x) { return v(x).isText() ? v(x).asText() : std::string(); }
std::string n(std::int64_t i) { return std::to_string(i); }

// Dates and timestamps give their day number, and text is parsed as ISO. An unparsable text, or
// any other kind of value, gives kEmptyDay.
std::int32_t dia(const Value& x) {
    const Value& d = v(x);
    if (d.isDate() || d.isTimestamp()) return d.asDay();
    if (d.isText()) return parseIso(d.asText()).value_or(kEmptyDay);
    return kEmptyDay;
}
// A line without a usable date is shown as "(sin fecha)" instead of a formatted day.
std::string fecha(const Value& x) {
    const std::int32_t d = dia(x);
    return d == kEmptyDay ? std::string("(sin fecha)") : formatDate(d);
}
// Year 0 stands for "no date". falta also uses 0 for faults that belong to no particular year.
int anioDe(const Value& x) {
    const std::int32_t d = dia(x);
    return d == kEmptyDay ? 0 : fromDayNumber(d).year;
}

// A balance in words: "deudor 1.004,00", "acreedor 502,00", "0,00".
std::string saldo(std::int64_t c) {
    // The sign picks the word and the magnitude is shown. For example, -50200 gives "acreedor
    // 502,00" and 100400 gives "deudor 1.004,00". Zero has no word.
    if (c == 0) return importe(0);
    return (c > 0 ? "deudor " : "acreedor ") + importe(c > 0 ? c : -c);
}

std::string mesAnio(std::int64_t mes, std::int64_t anio) {
    // Zero-padded month, a dash, then a four-digit year, for example month 3 shows as "03-".
    // snprintf bounds the text to the 32-byte buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld-%04lld", static_cast<long long>(mes), static_cast<long long>(anio));
    return buf;
}

// The year a closed year's sentence (services/cierres.h) names.
int anioCerrado(const std::string& t) {
    // Closed-year sentences start with this prefix followed by the year.
    const std::string prefijo = "Ejercicio cerrado ";
    // A sentence without the prefix belongs to no year (0).
    if (t.rfind(prefijo, 0) != 0) return 0;
    // atoi reads the digits after the prefix and stops at the first non-digit. "Ejercicio cerrado
    // 15: ..." gives 15.
    return std::atoi(t.c_str() + prefijo.size());
}

// A bill: receivables (accounts 43, 44; kind 1) or payables (kind 2).
int tipoEfecto(const std::string& cuenta) { return cuenta.rfind("43", 0) == 0 || cuenta.rfind("44", 0) == 0 ? 1 : 2; }

// Identifies a bill in every sentence by its account, its entry and its amount in cents. Two bills
// with the same three values read alike.
std::string nombreEfecto(const std::string& cuenta, std::int64_t asiento, std::int64_t importeCts) {
    return "efecto de la cuenta " + cuenta + " del asiento " + n(asiento) + " (" + importe(importeCts) + ")";
}
// Only an ASCII lowercase first letter is raised. A leading accented letter, digit or quote stays
// as it is.
std::string mayuscula(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// The portfolio sub-account suffix a state holds a bill in (Part of the
// effect operations' table): "" when the state holds it nowhere in the
// portfolio (not taken in, collected or paid).
std::string sufijoEstado(int tipo, int estado) {
    // Receivables (tipo 1) map states 1 to 9 to a suffix, except 7, which has none. For example, a
    // bill on account 4300012 in state 2 belongs under prefix "4316".
    if (tipo == 1) {
        switch (estado) {
            case 1:
            case 3: return "10";
            case 2: return "16";
            case 4: return "12";
            case 5: return "11";
            case 6: return "15";
            case 8: return "60";
            case 9: return "17";
            default: return {};
        }
    }
    // Payables keep only states 1, 4 and 6 in the portfolio. Every other state is out of it.
    switch (estado) {
        case 1: return "10";
        case 4:
        case 6: return "12";  // a payable returned posts nothing: it stays where it was
        default: return {};
    }
}

// Whether the operation that takes a bill to `estado` posts an entry.
bool operacionConAsiento(int tipo, int estado) {
    // Receivable operations to any state from 1 to 9 post an entry. Payable ones post only when
    // going to 1, 4 or 7. operacion uses this to decide whether an operation without an entry is a
    // fault.
    if (tipo == 1) return estado >= 1 && estado <= 9;
    return estado == 1 || estado == 4 || estado == 7;
}

// Runs each rule over the whole file and gathers its sentences in faltas_. Built, asked once
// through todas, then dropped, as compruebaReglas does.
class Comprobador {
public:
    // Loads the state names once, so that estado() can name every state id without a query per
    // bill.
    explicit Comprobador(XSQLiteDataSource& db) : db_(db) {
        for (const Row& r : db_.QueryArray("SELECT EstadoEfectoID, Nombre FROM EstadoEfectos"))
            estados_[entero(r[0])] = texto(r[1]);
    }

    // Rules run in this fixed order and each appends its own sentences. The sort then groups them
    // by rule.
    std::vector<FaltaLibros> todas() {
        cuadre();
        saldos();
        facturas();
        efectos();
        cuentasCartera();
        remesas();
        punteos();
        criterioCaja();
        amortizacion();
        cierres();
        catalogos();
        // stable_sort keeps, within each rule, the order the rule produced (mostly its queries'
        // ORDER BY). Only the grouping by regla changes.
        std::stable_sort(faltas_.begin(), faltas_.end(),
                         [](const FaltaLibros& a, const FaltaLibros& b) { return a.regla < b.regla; });
        // Moves the gathered faults out, leaving faltas_ spent. This is why the object is used for
        // a single call.
        return std::move(faltas_);
    }

private:
    // anio 0 marks a fault that belongs to no particular year, and clase defaults to Otra. Faults
    // are only appended here, never removed.
    void falta(ReglaLibros regla, int anio, std::string t, ClaseFalta clase = ClaseFalta::Otra) {
        faltas_.push_back({regla, anio, std::move(t), clase});
    }

    // An id that is not in EstadoEfectos is named "estado N". The name from nombreEstadoEfecto is
    // wrapped in single quotes for the sentence.
    std::string estado(int tipo, std::int64_t e) const {
        auto it = estados_.find(e);
        // For example, id 12 with no row is named "estado 12".
        const std::string nombre = it == estados_.end() ? "estado " + n(e) : it->second;
        return "'" + nombreEstadoEfecto(nombre, static_cast<int>(e), tipo) + "'";
    }

    bool existeAsiento(std::int64_t asiento) {
        // An entry counts as existing when at least one line carries its number. No separate entry
        // table is read.
        return !db_.QueryRow("SELECT 1 FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(asiento)}).empty();
    }

    // Every entry balances ------------------------------------------------------------------
    void cuadre() {
        // Groups the lines by entry and sums the debit and credit cents apart, keeping only groups
        // where they differ. MIN(Fecha) and MIN(Diario) pick one date and journal for the message.
        // D 100.00 against H 99.99 gives 10000 and 9999, which is reported.
        for (const Row& r : db_.QueryArray(
                 "SELECT Asiento, MIN(Fecha), MIN(Diario), SUM(CASE Tipo WHEN 'D' THEN " + centimos("Importe") +
                 " ELSE 0 END) AS d, SUM(CASE Tipo WHEN 'H' THEN " + centimos("Importe") +
                 " ELSE 0 END) AS h FROM Apuntes GROUP BY Asiento HAVING d <> h ORDER BY Asiento"))
            falta(ReglaLibros::Cuadre, anioDe(r[1]),
                  "El asiento " + n(entero(r[0])) + " del " + fecha(r[1]) + " (diario " + texto(r[2]) +
                      ") no cuadra: debe " + importe(entero(r[3])) + " y haber " + importe(entero(r[4])) + ".");
    }

    // Saldos holds the monthly sums of the lines ---------------------------------------------
    void saldos() {
        using Clave = std::tuple<std::string, std::int64_t, std::int64_t, std::string>;
        // filas counts stored Saldos rows per key. For lines it is set to 1, since each group is
        // already one sum.
        struct Sumas {
            std::int64_t filas = 0, debe = 0, haber = 0;
        };
        // Both maps are keyed by (account, year, month, journal).
        std::map<Clave, Sumas> lineas, guardados;
        // Year and month come from characters 1 to 4 and 6 to 7 of Fecha. Lines without a date, or
        // with a type other than D or H, are left out of the sums.
        for (const Row& r : db_.QueryArray(
                 "SELECT Cuenta, CAST(substr(Fecha, 1, 4) AS INTEGER), CAST(substr(Fecha, 6, 2) AS INTEGER), Diario, "
                 "SUM(CASE Tipo WHEN 'D' THEN " + centimos("Importe") + " ELSE 0 END), "
                 "SUM(CASE Tipo WHEN 'H' THEN " + centimos("Importe") + " ELSE 0 END) "
                 "FROM Apuntes WHERE Fecha IS NOT NULL AND Tipo IN ('D', 'H') GROUP BY 1, 2, 3, 4"))
            lineas[{texto(r[0]), entero(r[1]), entero(r[2]), texto(r[3])}] = {1, entero(r[4]), entero(r[5])};
        // COUNT(*) shows when a key has more than one stored row, which is reported on its own
        // below.
        for (const Row& r : db_.QueryArray("SELECT Cuenta, Periodo, Mes, Diario, COUNT(*), SUM(" +
                                           centimos("Debe") + "), SUM(" + centimos("Haber") +
                                           ") FROM Saldos GROUP BY 1, 2, 3, 4"))
            guardados[{texto(r[0]), entero(r[1]), entero(r[2]), texto(r[3])}] = {entero(r[4]), entero(r[5]),
                                                                               entero(r[6])};
        // The union of both key sets, so a month found on one side only is compared against zeros.
        // A stored row with no lines shows as sums of 0 on the lines' side.
        std::set<Clave> claves;
        for (const auto& [k, s] : lineas) claves.insert(k);
        for (const auto& [k, s] : guardados) claves.insert(k);
        for (const Clave& k : claves) {
            const auto& [cuenta, anio, mes, diario] = k;
            // The count checks keep operator[] from inserting into the maps while they are read.
            const Sumas l = lineas.count(k) ? lineas[k] : Sumas{};
            const Sumas g = guardados.count(k) ? guardados[k] : Sumas{};
            const std::string donde = "la cuenta " + cuenta + " de " + mesAnio(mes, anio) + ", diario " + diario;
            // Duplicate stored rows are reported instead of comparing sums. Otherwise a month with
            // lines debiting 1000 and a stored debit of 900 is reported with both pairs of
            // figures.
            if (g.filas > 1)
                falta(ReglaLibros::Saldos, static_cast<int>(anio),
                      "Hay " + n(g.filas) + " filas de saldos para " + donde + ".");
            else if (l.debe != g.debe || l.haber != g.haber)
                falta(ReglaLibros::Saldos, static_cast<int>(anio),
                      "Los saldos de " + donde + ", no son los de sus apuntes: debe " + importe(l.debe) +
                          " y haber " + importe(l.haber) + ansi(u8" según los apuntes; ") + importe(g.debe) +
                          " y " + importe(g.haber) + " en los saldos.");
        }
    }

    // Invoices and their entries ---------------------------------------------------------------
    static std::string nombreFactura(const std::string& tipo, const std::string& numDoc, std::int64_t asiento) {
        // Type "R" reads as issued ("emitida"); any other type reads as received.
        return std::string("la factura ") + (tipo == "R" ? "emitida " : "recibida ") + numDoc + " (asiento " +
               n(asiento) + ")";
    }

    void facturas() {
        // Lines with Iva <> 0 mark an invoice entry. Each such entry with no Facturas row is
        // reported once, dated by its earliest line.
        for (const Row& r : db_.QueryArray(
                 "SELECT a.Asiento, MIN(a.Fecha) FROM Apuntes a WHERE a.Iva <> 0 AND NOT EXISTS "
                 "(SELECT 1 FROM Facturas f WHERE f.Asiento = a.Asiento) GROUP BY a.Asiento ORDER BY a.Asiento"))
            falta(ReglaLibros::Facturas, anioDe(r[1]),
                  "El asiento " + n(entero(r[0])) +
                      " tiene apuntes de factura y no hay ninguna factura con ese asiento.");

        // The stored lines of every invoice's entry, as (side, cents).
        std::map<std::int64_t, std::multiset<std::pair<std::string, std::int64_t>>> guardadas;
        // The stored lines of each invoice entry as (side, cents) in a multiset, so order and ids
        // do not matter but repeated lines count.
        for (const Row& r : db_.QueryArray("SELECT a.Asiento, a.Tipo, " + centimos("a.Importe") +
                                           " FROM Apuntes a JOIN Facturas f ON f.Asiento = a.Asiento"))
            guardadas[entero(r[0])].insert({texto(r[1]), entero(r[2])});

        // Read once and passed to lineasFactura for every invoice, so the rebuilt lines use the
        // file's current VAT types and settings.
        const TiposIvaFactura tipos = tiposIvaFactura(db_);
        const ConfigFactura config = configFactura(db_);
        // Each invoice row is decoded by datosDeFila into DatosFactura, the same shape
        // lineasFactura takes.
        for (const Row& r : db_.QueryArray(std::string(kSelectFactura) + " ORDER BY f.Asiento")) {
            DatosFactura f;
            datosDeFila(r, f);
            const std::string nombre = nombreFactura(f.cTipo, f.cDocum, f.nAsiento);
            // An invoice with no date counts for year 0.
            const int anio = f.dFecha == kEmptyDay ? 0 : fromDayNumber(f.dFecha).year;
            // Each double is turned into cents by toCents before summing, so sums are of rounded
            // terms. For example, 1.10 + 2.20 gives 110 + 220 = 330.
            auto cts = [](std::initializer_list<double> l) {
                std::int64_t s = 0;
                for (double d : l) s += toCents(d);
                return s;
            };
            // The three bases must add up to the same cents as the three transfer amounts.
            const std::int64_t bases = cts({f.nBase1, f.nBase2, f.nBase3});
            const std::int64_t traspasos = cts({f.nTrasImp1, f.nTrasImp2, f.nTrasImp3});
            // total is the bases plus VAT plus surcharge. pagos (cash, three payments and
            // withholding) must equal it. For example, base 100.00 and VAT 21.00 against cash
            // 121.00 gives 12100 on both sides.
            const std::int64_t total = bases + cts({f.nIva1, f.nIva2, f.nIva3, f.nRec1, f.nRec2, f.nRec3});
            const std::int64_t pagos = cts({f.nContado, f.nPago1, f.nPago2, f.nPago3, f.nRetCuota});
            if (bases != traspasos)
                falta(ReglaLibros::Facturas, anio,
                      mayuscula(nombre) + " tiene bases por " + importe(bases) + " y cuentas de traspaso por " +
                          importe(traspasos) + ".");
            if (pagos != total)
                falta(ReglaLibros::Facturas, anio,
                      mayuscula(nombre) + " suma " + importe(total) + ansi(u8" y sus pagos y retención ") +
                          importe(pagos) + ".");
            // Invoices flagged with no entry still had their totals checked above. They skip only
            // the comparison with entry lines.
            if (f.lSinAsiento) continue;
            auto it = guardadas.find(f.nAsiento);
            if (it == guardadas.end()) {
                falta(ReglaLibros::Facturas, anio, mayuscula(nombre) + " no tiene los apuntes de su asiento.");
                continue;
            }
            // The lines this invoice would produce now, in the same (side, cents) form as the
            // stored ones, compared as multisets.
            std::multiset<std::pair<std::string, std::int64_t>> generadas;
            for (const LineaFactura& l : lineasFactura(f, tipos, config)) generadas.insert({l.tipo, toCents(l.importe)});
            if (generadas == it->second) continue;
            std::string faltan, sobran;
            // set_difference over sorted multisets keeps multiplicities. Generated {D 121.00, H
            // 21.00, H 100.00} against stored {D 121.00, H 121.00} gives missing "haber 21,00,
            // haber 100,00" and extra "haber 121,00".
            auto lista = [](const auto& a, const auto& b) {
                std::vector<std::pair<std::string, std::int64_t>> d;
                std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
                std::string t;
                for (const auto& [lado, c] : d) t += (t.empty() ? "" : ", ") + std::string(lado == "D" ? "debe " : "haber ") + importe(c);
                return t;
            };
            faltan = lista(generadas, it->second);
            sobran = lista(it->second, generadas);
            // Missing and extra parts are each added only when non-empty. A mismatch that differs
            // only in multiplicity still shows on one side.
            falta(ReglaLibros::Facturas, anio,
                  "El asiento " + n(f.nAsiento) + " no es el que genera " + nombre + ":" +
                      (faltan.empty() ? "" : " le faltan apuntes al " + faltan + ".") +
                      (sobran.empty() ? "" : " Le sobran apuntes al " + sobran + "."));
        }
    }

    // Bills, their history and the entries of their operations ----------------------------------
    struct Efecto {
        // asiento is the line's entry, or the history's when the line is gone. importe is in
        // cents.
        std::int64_t id = 0, asiento = 0, importe = 0, estado = 0, punteoAsiento = 0;
        std::string cuenta, lado;
        // tipo is derived from the account (43 or 44 means receivable). tipoHistoria comes from
        // the history row's own Tipo.
        int tipo = 1, tipoHistoria = 1;
        bool existe = false;
        std::string nombre() const { return nombreEfecto(cuenta, asiento, importe); }
    };
    struct Operacion {
        // anterior and nuevo are the states one operation moved between. asiento is the entry the
        // history credits it to. generado is the entry it posted, or 0.
        std::int64_t efectoID = 0, asiento = 0, nuevo = 0, anterior = 0, generado = 0;
    };

    void efectos() {
        // The history of every line, with the line.
        std::map<std::int64_t, std::pair<Efecto, std::vector<Operacion>>> historias;
        // LEFT JOIN keeps histories whose line is gone. Ordering by line and EfectoID puts each
        // bill's operations in the order they were recorded.
        for (const Row& r : db_.QueryArray(
                 "SELECT e.ApunteID, e.EfectoID, e.Asiento, e.NewEstadoID, e.OldEstadoID, IFNULL(e.AsientoGen, 0), "
                 "a.ID IS NOT NULL, a.Asiento, a.Cuenta, " + centimos("a.Importe") +
                 ", a.EstadoID, IFNULL(a.PunteoAsiento, 0), a.Tipo, e.Tipo FROM Efectos e LEFT JOIN Apuntes a ON "
                 "a.ID = e.ApunteID "
                 "ORDER BY e.ApunteID, e.EfectoID")) {
            // operator[] creates the (bill, operations) pair. Its first row (no operations yet)
            // fills in the bill.
            auto& [b, ops] = historias[entero(r[0])];
            if (ops.empty()) {
                b.id = entero(r[0]);
                b.existe = entero(r[6]) != 0;
                // When the line is missing, the entry comes from the history row so the sentence
                // can still name it.
                b.asiento = b.existe ? entero(r[7]) : entero(r[2]);
                b.cuenta = texto(r[8]);
                b.tipo = tipoEfecto(b.cuenta);
                b.importe = entero(r[9]);
                b.estado = entero(r[10]);
                b.punteoAsiento = entero(r[11]);
                b.lado = texto(r[12]);
                b.tipoHistoria = static_cast<int>(entero(r[13]));
            }
            ops.push_back({entero(r[1]), entero(r[2]), entero(r[3]), entero(r[4]), entero(r[5])});
        }
        for (const auto& [id, h] : historias) {
            const auto& [b, ops] = h;
            // A history for a missing line gets one sentence and no further checks, since its
            // account and amount are unknown.
            if (!b.existe) {
                falta(ReglaLibros::Efectos, 0,
                      ansi(u8"La historia de efectos nombra el apunte ") + n(id) + " del asiento " + n(b.asiento) +
                          ", que no existe.");
                continue;
            }
            // Where the portfolio took it from: a receivable on the debit of
            // a 43 or 44 account, a payable on the credit of a 40 or 41.
            const bool cobro = b.tipoHistoria == 1;
            // Receivables must sit on the debit of a 43 or 44 account, payables on the credit of a
            // 40 or 41 one. Other bills are reported but still checked below.
            const bool suya = cobro ? (b.cuenta.rfind("43", 0) == 0 || b.cuenta.rfind("44", 0) == 0) && b.lado == "D"
                                    : (b.cuenta.rfind("40", 0) == 0 || b.cuenta.rfind("41", 0) == 0) && b.lado == "H";
            if (!suya)
                falta(ReglaLibros::Efectos, 0,
                      "El " + b.nombre() + " es un efecto a " + (cobro ? "cobrar" : "pagar") +
                          ansi(u8" y su apunte no está en el ") +
                          (cobro ? "Debe de una cuenta 43 o 44." : "Haber de una cuenta 40 o 41."));
            // The chain starts at state 0. Each operation must start where the previous one left
            // the bill. Ops 0→1, 1→5, 4→7 report the third, whose start 4 is not 5.
            std::int64_t previo = 0;
            for (const Operacion& o : ops) {
                if (o.anterior != previo)
                    falta(ReglaLibros::Efectos, 0,
                          ansi(u8"La operación de ") + estado(b.tipo, o.anterior) + " a " + estado(b.tipo, o.nuevo) +
                              " del " + b.nombre() + " no parte del estado " + estado(b.tipo, previo) +
                              ansi(u8" en que lo dejó la anterior."));
                // Every operation must be credited to the bill line's own entry.
                if (o.asiento != b.asiento)
                    falta(ReglaLibros::Efectos, 0,
                          ansi(u8"La operación de ") + estado(b.tipo, o.anterior) + " a " + estado(b.tipo, o.nuevo) +
                              " del " + b.nombre() + " la atribuye al asiento " + n(o.asiento) + ".");
                // The chain moves on to this operation's state even when it started wrong, so a
                // single break is reported once.
                previo = o.nuevo;
                // Checks the entry this operation posted.
                operacion(b, o);
            }
            // The line's stored state must be where the last operation left it. With no
            // operations, previo stays 0.
            if (b.estado != previo)
                falta(ReglaLibros::Efectos, 0,
                      "El " + b.nombre() + ansi(u8" está en el estado ") + estado(b.tipo, b.estado) +
                          ansi(u8" y su última operación lo dejó en ") + estado(b.tipo, previo) + ".");
        }
        // Lines that carry a state but have no history at all.
        for (const Row& r : db_.QueryArray(
                 "SELECT a.Asiento, a.Cuenta, " + centimos("a.Importe") +
                 ", a.EstadoID FROM Apuntes a WHERE a.EstadoID <> 0 AND NOT EXISTS "
                 "(SELECT 1 FROM Efectos e WHERE e.ApunteID = a.ID) ORDER BY a.Asiento, a.ID")) {
            const std::string cuenta = texto(r[1]);
            falta(ReglaLibros::Efectos, 0,
                  "El " + nombreEfecto(cuenta, entero(r[0]), entero(r[2])) + ansi(u8" está en el estado ") +
                      estado(tipoEfecto(cuenta), entero(r[3])) + ansi(u8" sin ninguna operación en su historia."));
        }
    }

    // The entry one operation made: it stands and moves the bill's amount
    // (from where it was, and into the sub-account of its new state).
    void operacion(const Efecto& b, const Operacion& o) {
        // The kind comes from the account, the same rule estado and sufijoEstado use.
        const int tipo = b.tipo;
        const std::string que = ansi(u8"La operación de ") + estado(tipo, o.anterior) + " a " +
                                estado(tipo, o.nuevo) + " del " + b.nombre();
        // With no posted entry, it is a fault only when the new state is one whose operation posts
        // and the bill's amount is not zero.
        if (o.generado == 0) {
            if (operacionConAsiento(tipo, static_cast<int>(o.nuevo)) && b.importe != 0)
                falta(ReglaLibros::OperacionesEfecto, 0, que + " no tiene asiento.");
            return;
        }
        // Loads the lines of the entry the operation posted.
        const Rows lineas = db_.QueryArray("SELECT Cuenta, Tipo, " + centimos("Importe") +
                                               " FROM Apuntes WHERE Asiento = ?",
                                           {Value::integer(o.generado)});
        // An entry number with no lines is reported with its own class, AsientoInexistente.
        if (lineas.empty()) {
            falta(ReglaLibros::OperacionesEfecto, 0, que + " nombra el asiento " + n(o.generado) + ", que no existe.",
                  ClaseFalta::AsientoInexistente);
            return;
        }
        // Receivables are held on the debit side, payables on the credit side.
        const std::string entra = tipo == 1 ? "D" : "H", sale = tipo == 1 ? "H" : "D";
        // The first two digits of the bill's account plus the state's suffix. A bill on 4300012
        // going to state 2 must be debited to an account starting "4316".
        const std::string sufijo = sufijoEstado(tipo, static_cast<int>(o.nuevo));
        const std::string prefijo = sufijo.empty() ? std::string() : b.cuenta.substr(0, 2) + sufijo;
        // A state that holds the bill nowhere needs only the line the amount leaves by. entraBien
        // starts true then.
        bool saleBien = false, entraBien = sufijo.empty();
        for (const Row& l : lineas) {
            // Only lines of exactly the bill's amount count. Other lines of the entry, and how it
            // splits, are not checked.
            if (entero(l[2]) != b.importe) continue;
            if (texto(l[1]) == sale) saleBien = true;
            if (!sufijo.empty() && texto(l[1]) == entra && texto(l[0]).rfind(prefijo, 0) == 0) entraBien = true;
        }
        // Fails when there is no line of the amount on the leaving side, or, for a state with a
        // sub-account, no line of the amount entering under its prefix.
        if (!saleBien || !entraBien)
            falta(ReglaLibros::OperacionesEfecto, 0,
                  "El asiento " + n(o.generado) + " de l" + que.substr(1) + " no mueve su importe" +
                      (sufijo.empty() ? std::string() : " a una cuenta " + prefijo) + ".");
    }

    // The portfolio sub-accounts hold the bills of their states ---------------------------------
    void cuentasCartera() {
        // Keyed by four-character prefix: the bills' expected balance, the ledger balance, and the
        // names of the states found there.
        std::map<std::string, std::int64_t> esperado, mayor;
        std::map<std::string, std::set<std::string>> estadosDe;
        // r[3] says the bill line is settled by an existing entry. r[4] says a line of the last
        // operation's entry is settled by an existing entry.
        for (const Row& r : db_.QueryArray(
                 "SELECT a.Cuenta, a.EstadoID, " + centimos("a.Importe") +
                 ", a.PunteoAsiento IS NOT NULL AND EXISTS (SELECT 1 FROM Apuntes m WHERE m.Asiento = "
                 "a.PunteoAsiento), EXISTS (SELECT 1 FROM Apuntes s WHERE s.Asiento = (SELECT e.AsientoGen FROM "
                 "Efectos e WHERE e.ApunteID = a.ID ORDER BY e.EfectoID DESC LIMIT 1) AND s.PunteoAsiento IS NOT "
                 "NULL AND EXISTS (SELECT 1 FROM Apuntes m WHERE m.Asiento = s.PunteoAsiento)) "
                 "FROM Apuntes a WHERE a.EstadoID <> 0")) {
            const std::string cuenta = texto(r[0]);
            const int tipo = tipoEfecto(cuenta);
            const int e = static_cast<int>(entero(r[1]));
            const std::string sufijo = sufijoEstado(tipo, e);
            // States with no sub-account, and accounts too short for a prefix, have nothing to
            // compare.
            if (sufijo.empty() || cuenta.size() < 2) continue;
            const std::string prefijo = cuenta.substr(0, 2) + sufijo;
            estadosDe[prefijo].insert(estado(tipo, e));
            // A renegotiated bill leaves the sub-account with the merge's
            // entry; one whose line there an entry settled (a doubtful debt
            // collected by matching), with that entry.
            if ((e == 9 && entero(r[3]) != 0) || entero(r[4]) != 0) continue;
            // Signed like the ledger (debit minus credit). A receivable adds its amount and a
            // payable subtracts it. A payable of 50.00 expects -5000 under its 4010 prefix.
            esperado[prefijo] += tipo == 1 ? entero(r[2]) : -entero(r[2]);
        }
        // The ledger of the sub-accounts, less what matching took out of
        // them: their lines an entry settled and that entry's lines there
        // (the rest it reopens is then the person's open item, not a bill's).
        auto cartera = [](const char* a) {
            const std::string c = std::string(a) + ".Cuenta";
            return "((substr(" + c + ", 1, 2) IN ('43', '44') AND substr(" + c +
                   ", 3, 2) IN ('10', '11', '12', '15', '16', '17', '60')) OR (substr(" + c +
                   ", 1, 2) IN ('40', '41') AND substr(" + c + ", 3, 2) IN ('10', '12')))";
        };
        // The ledger per prefix, leaving out lines settled by an existing entry and the lines of
        // entries that settle portfolio lines.
        for (const Row& r : db_.QueryArray(
                 "SELECT substr(a.Cuenta, 1, 4), SUM(CASE a.Tipo WHEN 'D' THEN 1 WHEN 'H' THEN -1 ELSE 0 END * " +
                 centimos("a.Importe") + ") FROM Apuntes a WHERE " + cartera("a") +
                 " AND NOT ((a.PunteoAsiento IS NOT NULL AND EXISTS (SELECT 1 FROM Apuntes m WHERE m.Asiento = "
                 "a.PunteoAsiento)) OR a.Asiento IN (SELECT s.PunteoAsiento FROM Apuntes s WHERE s.PunteoAsiento IS "
                 "NOT NULL AND " + cartera("s") + ")) GROUP BY 1"))
            mayor[texto(r[0])] = entero(r[1]);
        // The union of prefixes, so a balance on only one side is compared with 0.
        std::set<std::string> prefijos;
        for (const auto& [p, c] : esperado) prefijos.insert(p);
        for (const auto& [p, c] : mayor) prefijos.insert(p);
        for (const std::string& p : prefijos) {
            const std::int64_t e = esperado.count(p) ? esperado[p] : 0;
            const std::int64_t m = mayor.count(p) ? mayor[p] : 0;
            if (e == m) continue;
            std::string estados;
            // The state names gathered for this prefix, joined for the message.
            for (const std::string& s : estadosDe[p]) estados += (estados.empty() ? "" : ", ") + s;
            falta(ReglaLibros::CuentasCartera, 0,
                  "Las cuentas " + p + " tienen saldo " + saldo(m) + " y los efectos que les corresponden" +
                      (estados.empty() ? std::string() : " (" + estados + ")") + " suman " + saldo(e) + ".");
        }
    }

    // Remittances -----------------------------------------------------------------------------
    void remesas() {
        struct Item {
            std::int64_t id, asiento, importe, estado;
            std::string cuenta;
        };
        std::map<std::int64_t, std::vector<Item>> items;
        // Bill lines grouped by remittance in id order. A NULL or 0 RemesaID means the line is in
        // none.
        for (const Row& r : db_.QueryArray("SELECT a.RemesaID, a.ID, a.Asiento, " + centimos("a.Importe") +
                                           ", a.EstadoID, a.Cuenta FROM Apuntes a WHERE IFNULL(a.RemesaID, 0) <> 0 "
                                           "ORDER BY a.RemesaID, a.ID"))
            items[entero(r[0])].push_back({entero(r[1]), entero(r[2]), entero(r[3]), entero(r[4]), texto(r[5])});
        // Remittances present in the table, so bills naming missing ones can be found afterwards.
        std::set<std::int64_t> conocidas;
        for (const Row& r : db_.QueryArray(
                 "SELECT RemesaID, Operacion, FecEnviada IS NOT NULL, FecCobrada IS NOT NULL, FecVencida IS NOT NULL, "
                 "IFNULL(AsiCobrada, 0), IFNULL(AsiVencida, 0), Fecha FROM Remesas ORDER BY RemesaID")) {
            const std::int64_t id = entero(r[0]), op = entero(r[1]);
            conocidas.insert(id);
            // The furthest date set wins: expiry 4, collection 3, sending 2, otherwise created 1.
            const int st = entero(r[4]) ? 4 : entero(r[3]) ? 3 : entero(r[2]) ? 2 : 1;
            // Indexed by st. Operations 1 and 2 collect ("cobrada"); higher ones pay ("pagada").
            const char* nombres[] = {"", "creada", "enviada", op <= 2 ? "cobrada" : "pagada", "vencida"};
            const std::string remesa = "La remesa " + n(id) + " (" + nombres[st] + ")";
            const int anio = anioDe(r[7]);
            // operator[] adds an empty list for a remittance with no bills. The later loop over
            // items skips it as known.
            const std::vector<Item>& suyos = items[id];
            // A remittance not sent yet only names its bills: they are free
            // to move (its sending refuses one that moved on). Once sent, the
            // remittance moves them.
            std::set<std::int64_t> validos;
            // Sent or collected remittances hold bills in state 4, or 5 for operation 2. Expired
            // ones hold 6 to 9 when collecting, or 7 when paying. A created one checks no state.
            if (st == 2 || st == 3) validos = {op == 2 ? 5 : 4};
            else if (st == 4) validos = op <= 2 ? std::set<std::int64_t>{6, 7, 8, 9} : std::set<std::int64_t>{7};
            for (const Item& i : suyos)
                if (st >= 2 && !validos.count(i.estado))
                    falta(ReglaLibros::Remesas, anio,
                          remesa + " incluye el " + nombreEfecto(i.cuenta, i.asiento, i.importe) +
                              ansi(u8", que está en el estado ") + estado(op <= 2 ? 1 : 2, i.estado) + ".");
            // A remittance that was sent must hold at least one bill.
            if (st >= 2 && suyos.empty())
                falta(ReglaLibros::Remesas, anio, remesa + ansi(u8" no tiene ningún efecto."));
            const std::int64_t cobro = entero(r[5]), vencimiento = entero(r[6]);
            // Named entries must exist. A 0 or NULL entry is simply not there yet.
            if (cobro != 0 && !existeAsiento(cobro))
                falta(ReglaLibros::Remesas, anio,
                      remesa + " nombra el asiento " + n(cobro) + " de su " + (op <= 2 ? "cobro" : "pago") +
                          ", que no existe.",
                      ClaseFalta::AsientoInexistente);
            if (vencimiento != 0 && !existeAsiento(vencimiento))
                falta(ReglaLibros::Remesas, anio,
                      remesa + " nombra el asiento " + n(vencimiento) + " de su vencimiento, que no existe.",
                      ClaseFalta::AsientoInexistente);
            // Discount remittances (operation 2) are checked once collected or expired, against
            // the sum of their bills' cents (0 with no bills).
            if (op == 2 && st >= 3) descuento(id, remesa, anio, suyos.empty() ? 0 : sumaImportes(suyos), cobro,
                                                vencimiento, st);
        }
        for (const auto& [remesa, lista] : items) {
            if (conocidas.count(remesa)) continue;
            for (const Item& i : lista)
                falta(ReglaLibros::Remesas, 0,
                      "El " + nombreEfecto(i.cuenta, i.asiento, i.importe) + " nombra la remesa " + n(remesa) +
                          ", que no existe.");
        }
    }

    // Adds the importe of every element. Used with the remittance's items, in cents.
    template <class L>
    static std::int64_t sumaImportes(const L& lista) {
        std::int64_t s = 0;
        for (const auto& i : lista) s += i.importe;
        return s;
    }

    // A discount remittance: its discount entry credits the debt for the
    // discounted bills, and once it has expired nothing of that debt is left.
    void descuento(std::int64_t id, const std::string& remesa, int anio, std::int64_t efectos, std::int64_t cobro,
                   std::int64_t vencimiento, int st) {
        // A collected or expired discount must have its discount entry.
        if (cobro == 0) {
            falta(ReglaLibros::Remesas, anio, remesa + " no tiene asiento de descuento.");
            return;
        }
        // The credit lines of the discount entry. MIN(Cuenta) is taken as the debt account, and
        // their cents are summed.
        const Row h = db_.QueryRow("SELECT MIN(Cuenta), SUM(" + centimos("Importe") +
                                       ") FROM Apuntes WHERE Asiento = ? AND Tipo = 'H'",
                                   {Value::integer(cobro)});
        // An entry with no credit lines leaves a NULL account, and nothing more can be checked.
        if (h.empty() || v(h[0]).isNil()) return;  // the missing entry is told above
        const std::string deuda = texto(h[0]);
        // The credited debt must equal the bills' sum in cents.
        if (entero(h[1]) != efectos)
            falta(ReglaLibros::Remesas, anio,
                  "El asiento " + n(cobro) + " del descuento de l" + remesa.substr(1) + " abona " +
                      importe(entero(h[1])) + " y sus efectos suman " + importe(efectos) + ".");
        // The debt is expected to be cleared only after expiry (st 4).
        if (st < 4) return;
        // The debt goes with each bill collected at expiry (5 to 7) and with
        // the entry of the returned ones.
        const Row r = db_.QueryRow(
            "SELECT SUM(" + kDebeMenosHaber +
                ") FROM Apuntes WHERE Cuenta = ? AND (Asiento IN (?, ?) OR Asiento IN (SELECT e.AsientoGen FROM "
                "Efectos e JOIN Apuntes b ON b.ID = e.ApunteID WHERE b.RemesaID = ? AND e.OldEstadoID = 5 AND "
                "e.NewEstadoID = 7))",
            {Value::text(deuda), Value::integer(cobro), Value::integer(vencimiento), Value::integer(id)});
        // No row reads as a zero balance.
        const std::int64_t queda = r.empty() ? 0 : entero(r[0]);
        if (queda != 0)
            falta(ReglaLibros::Remesas, anio,
                  "La deuda por efectos descontados de l" + remesa.substr(1) + " en la cuenta " + deuda +
                      " queda con saldo " + saldo(queda) + " tras su vencimiento.");
    }

    // Settlements ----------------------------------------------------------------------------------
    void punteos() {
        // Settled lines whose settling entry has no lines are reported. Existing ones must also be
        // ticked as reconciled (Punteo not 0).
        for (const Row& r : db_.QueryArray(
                 "SELECT a.Asiento, a.Cuenta, a.PunteoAsiento, a.Punteo, a.Fecha, EXISTS (SELECT 1 FROM Apuntes s "
                 "WHERE s.Asiento = a.PunteoAsiento) FROM Apuntes a WHERE a.PunteoAsiento IS NOT NULL "
                 "ORDER BY a.Asiento, a.ID")) {
            const std::string apunte = "El apunte de la cuenta " + texto(r[1]) + " del asiento " + n(entero(r[0]));
            if (entero(r[5]) == 0)
                falta(ReglaLibros::Punteos, anioDe(r[4]),
                      apunte + ansi(u8" está saldado por el asiento ") + n(entero(r[2])) + ", que no existe.");
            else if (entero(r[3]) == 0)
                falta(ReglaLibros::Punteos, anioDe(r[4]),
                      apunte + " figura saldado por el asiento " + n(entero(r[2])) + ansi(u8" sin estar conciliado."));
        }
        // A bill settled by an entry is out of the portfolio (a merge
        // settles the bills it renegotiated).
        for (const Row& r : db_.QueryArray(
                 "SELECT a.Asiento, a.Cuenta, " + centimos("a.Importe") +
                 ", a.EstadoID, a.PunteoAsiento, EXISTS (SELECT 1 FROM Efectos e WHERE e.ApunteID = a.ID AND "
                 "e.NewEstadoID = 7) FROM Apuntes a WHERE a.PunteoAsiento IS NOT NULL AND a.EstadoID NOT "
                 "IN (0, 9) AND EXISTS (SELECT 1 FROM Apuntes s WHERE s.Asiento = a.PunteoAsiento) "
                 "ORDER BY a.Asiento, a.ID")) {
            // Bills still in a portfolio state (not 0 or 9) though settled by an existing entry.
            // When the bill is in state 7 and its history has an operation to 7, the fault gets
            // the class CobradoYSaldado.
            const std::string cuenta = texto(r[1]);
            falta(ReglaLibros::Punteos, 0,
                  "El " + nombreEfecto(cuenta, entero(r[0]), entero(r[2])) + ansi(u8" está saldado por el asiento ") +
                      n(entero(r[4])) + " y sigue en cartera en el estado " + estado(tipoEfecto(cuenta), entero(r[3])) +
                      ".",
                  entero(r[3]) == 7 && entero(r[5]) ? ClaseFalta::CobradoYSaldado : ClaseFalta::Otra);
        }
        // Nor does it move on once an entry settled a line its operations made.
        for (const Row& r : db_.QueryArray(
                 "SELECT b.Asiento, b.Cuenta, " + centimos("b.Importe") +
                 ", s.Cuenta, s.Asiento, s.PunteoAsiento FROM Efectos e JOIN Apuntes b ON b.ID = e.ApunteID "
                 "JOIN Apuntes s ON s.Asiento = e.AsientoGen WHERE s.PunteoAsiento IS NOT NULL AND EXISTS "
                 "(SELECT 1 FROM Apuntes x WHERE x.Asiento = s.PunteoAsiento) AND EXISTS (SELECT 1 FROM Efectos l "
                 "WHERE l.ApunteID = e.ApunteID AND l.EfectoID > e.EfectoID) ORDER BY b.Asiento, b.ID, s.ID"))
            falta(ReglaLibros::Punteos, 0,
                  "El " + nombreEfecto(texto(r[1]), entero(r[0]), entero(r[2])) +
                      ansi(u8" cambió de estado después de que el asiento ") + n(entero(r[5])) +
                      " saldara su apunte de la cuenta " + texto(r[3]) + " del asiento " + n(entero(r[4])) + ".");
        // Runs the partial-settlement check after the other settlement rules.
        parciales();
    }

    // An entry that settles a line closes it for its whole amount (a part
    // settled reopens the rest on a line of its own): each line it settles
    // has its line of the same amount on the other side of the account,
    // unless the entry has no such line left over (a line settled for
    // nothing).
    void parciales() {
        using Clave = std::tuple<std::int64_t, std::string, std::string>;  // entry, account, side settled
        // Settled lines keyed by (settling entry, account, settled side), each as (cents, its own
        // entry). Lines settled by their own entry and renegotiated bills are left out.
        std::map<Clave, std::vector<std::pair<std::int64_t, std::int64_t>>> saldados;  // cents, entry of the line
        for (const Row& r : db_.QueryArray(
                 "SELECT a.PunteoAsiento, a.Cuenta, a.Tipo, " + centimos("a.Importe") +
                 ", a.Asiento FROM Apuntes a WHERE a.PunteoAsiento IS NOT NULL AND a.PunteoAsiento <> a.Asiento "
                 "AND a.EstadoID <> 9 ORDER BY a.PunteoAsiento, a.ID"))
            saldados[{entero(r[0]), texto(r[1]), texto(r[2])}].push_back({entero(r[3]), entero(r[4])});
        // The map is ordered by entry first, so each settling entry's lines are loaded once and
        // kept while its keys follow. cargado remembers which entry that is.
        std::int64_t cargado = 0;
        std::vector<Row> lineas;
        for (const auto& [k, lista] : saldados) {
            const auto& [asiento, cuenta, lado] = k;
            if (asiento != cargado) {
                lineas = db_.QueryArray("SELECT Cuenta, Tipo, " + centimos("Importe") + " FROM Apuntes WHERE Asiento = ?",
                                        {Value::integer(asiento)});
                cargado = asiento;
            }
            // Amounts of the settling entry's lines on the same account and the opposite side.
            std::multiset<std::int64_t> contrarias;
            for (const Row& l : lineas)
                if (texto(l[0]) == cuenta && texto(l[1]) != lado) contrarias.insert(entero(l[2]));
            std::vector<std::pair<std::int64_t, std::int64_t>> sinLinea;
            // Each settled line uses up one opposite line of the same amount. Lines that find none
            // are kept in sinLinea.
            for (const auto& s : lista) {
                auto it = contrarias.find(s.first);
                if (it != contrarias.end())
                    contrarias.erase(it);
                else
                    sinLinea.push_back(s);
            }
            // Reported only when a settled line found no match while unmatched opposite lines
            // remain. For example, settling a 100.00 debit with a 60.00 credit gives "salda 100,00
            // ... y sólo le lleva 60,00".
            if (sinLinea.empty() || contrarias.empty()) continue;
            std::int64_t resto = 0;
            for (std::int64_t c : contrarias) resto += c;
            falta(ReglaLibros::Punteos, 0,
                  "El asiento " + n(asiento) + " salda " + importe(sinLinea.front().first) + " de la cuenta " +
                      cuenta + " (apunte del asiento " + n(sinLinea.front().second) + ansi(u8") y sólo le lleva ") +
                      importe(resto) + ".");
        }
    }

    // Cash-basis payments ------------------------------------------------------------------------------
    void criterioCaja() {
        // Cash-basis payments whose invoice entry has no Facturas row.
        for (const Row& r : db_.QueryArray(
                 "SELECT c.CriterioCajaID, c.AsientoFac, c.FecPago FROM CriterioCaja c WHERE NOT EXISTS "
                 "(SELECT 1 FROM Facturas f WHERE f.Asiento = c.AsientoFac) ORDER BY c.AsientoFac, c.CriterioCajaID"))
            falta(ReglaLibros::CriterioCaja, anioDe(r[2]),
                  "El pago por criterio de caja " + n(entero(r[0])) + " nombra la factura del asiento " +
                      n(entero(r[1])) + ", que no existe.");
        // Payment entries that name no existing lines, one sentence per invoice and payment entry.
        // A 0 entry, or the invoice's own entry, is not checked.
        for (const Row& r : db_.QueryArray(
                 "SELECT c.AsientoFac, f.Tipo, f.NumDoc, c.AsientoPag, MIN(c.FecPago) FROM CriterioCaja c JOIN "
                 "Facturas f ON f.Asiento = c.AsientoFac WHERE c.AsientoPag > 0 AND NOT EXISTS (SELECT 1 FROM "
                 "Apuntes a WHERE a.Asiento = c.AsientoPag) AND c.AsientoPag <> c.AsientoFac GROUP BY 1, 2, 3, 4 "
                 "ORDER BY 1, 4"))
            falta(ReglaLibros::CriterioCaja, anioDe(r[4]),
                  mayuscula(ansi(u8"el pago por criterio de caja de ") +
                            nombreFactura(texto(r[1]), texto(r[2]), entero(r[0]))) +
                      " nombra el asiento " + n(entero(r[3])) + ", que no existe.");
        // Per invoice: how many payments, the sum of their base, VAT and surcharge cents, and the
        // invoice total in cents.
        for (const Row& r : db_.QueryArray(
                 "SELECT f.Asiento, f.Tipo, f.NumDoc, f.CriterioCaja, f.Fecha, COUNT(*), SUM(" +
                 centimos("c.BasePago") + " + " + centimos("c.IvaPago") + " + " + centimos("c.RecPago") + "), " +
                 centimos("f.Base1") + " + " + centimos("f.Base2") + " + " + centimos("f.Base3") + " + " +
                 centimos("f.Iva1") + " + " + centimos("f.Iva2") + " + " + centimos("f.Iva3") + " + " +
                 centimos("f.Rec1") + " + " + centimos("f.Rec2") + " + " + centimos("f.Rec3") +
                 " FROM CriterioCaja c JOIN Facturas f ON f.Asiento = c.AsientoFac GROUP BY f.Asiento ORDER BY "
                 "f.Asiento")) {
            const std::string nombre = nombreFactura(texto(r[1]), texto(r[2]), entero(r[0]));
            // Payments on an invoice not flagged as cash-basis are reported, and the sums are
            // still compared.
            if (entero(r[3]) == 0)
                falta(ReglaLibros::CriterioCaja, anioDe(r[4]),
                      mayuscula(nombre) + ansi(u8" no es de criterio de caja y tiene pagos por criterio de caja."));
            // Compared in magnitude, so negative invoices and payments are checked the same way.
            // With 3 payments and a total of 12100, up to 12103 is accepted.
            const std::int64_t pagado = std::llabs(entero(r[6])), total = std::llabs(entero(r[7]));
            // Each payment's split into base and VAT is rounded on its own.
            if (pagado > total + entero(r[5]))
                falta(ReglaLibros::CriterioCaja, anioDe(r[4]),
                      "Los pagos por criterio de caja de " + nombre + " suman " + importe(pagado) + ", " +
                          ansi(u8"más que su total ") + importe(total) + ".");
        }
    }

    // Amortization -------------------------------------------------------------------------------------
    void amortizacion() {
        // How many amortization rows name each entry. An entry should belong to one row.
        std::map<std::int64_t, std::int64_t> filasDe;  // entry, rows naming it
        for (const Row& r : db_.QueryArray(
                 "SELECT Asiento, COUNT(*) FROM ActivosApuntes WHERE IFNULL(Asiento, 0) <> 0 GROUP BY Asiento"))
            filasDe[entero(r[0])] = entero(r[1]);
        // LEFT JOIN keeps rows whose asset is gone, so they can be reported.
        for (const Row& r : db_.QueryArray(
                 "SELECT p.Activo, p.Periodo, p.Asiento, a.Id IS NOT NULL, a.Nombre FROM ActivosApuntes p LEFT JOIN "
                 "Activos a ON a.Id = p.Activo WHERE IFNULL(p.Asiento, 0) <> 0 ORDER BY p.Activo, p.Periodo, p.Id")) {
            const std::int64_t activo = entero(r[0]), periodo = entero(r[1]), asiento = entero(r[2]);
            const std::string nombre = texto(r[4]);
            const std::string cuota = "la cuota de " + n(periodo) + " del activo " + n(activo) +
                                      (nombre.empty() ? std::string() : " (" + nombre + ")");
            // A row belongs to the year in its Periodo.
            const int anio = static_cast<int>(periodo);
            if (entero(r[3]) == 0) {
                falta(ReglaLibros::Amortizacion, anio, mayuscula(cuota) + ", contabilizada en el asiento " +
                                                           n(asiento) + ", es de un activo que no existe.");
                continue;
            }
            // The entry's first line gives its date and shows that it exists.
            const Row linea = db_.QueryRow("SELECT Fecha FROM Apuntes WHERE Asiento = ? LIMIT 1",
                                           {Value::integer(asiento)});
            if (linea.empty()) {
                falta(ReglaLibros::Amortizacion, anio,
                      mayuscula(cuota) + " nombra el asiento " + n(asiento) + ", que no existe.");
                continue;
            }
            // An entry shared by several rows is reported for each of them.
            if (filasDe[asiento] > 1)
                falta(ReglaLibros::Amortizacion, anio,
                      mayuscula(cuota) + " nombra el asiento " + n(asiento) + ", que nombran " + n(filasDe[asiento]) +
                          " cuotas.");
            // The entry must fall in the row's year.
            if (anioDe(linea[0]) != periodo)
                falta(ReglaLibros::Amortizacion, anio,
                      "El asiento " + n(asiento) + " de " + cuota + " es del " + fecha(linea[0]) + ".");
        }
        // Each posted row's entry charges its amount to the type's account
        // and credits the accumulated amortization.
        for (std::string& t : cuotasAmortizacionDescuadradas(db_, false))
            falta(ReglaLibros::Amortizacion, 0, std::move(t), ClaseFalta::CuotaDescuadrada);
        // "V. Amort." against the accumulated amortization: what the years
        // posted, without the closing and opening entries that carry it.
        std::map<std::string, std::int64_t> posted;
        // The posted row amounts in cents, summed per accumulated-amortization account of the
        // assets' types.
        for (const Row& r : db_.QueryArray(
                 "SELECT t.CuentaAcum, SUM(" + centimos("p.Importe") +
                 ") FROM ActivosApuntes p JOIN Activos a ON a.Id = p.Activo JOIN ActivosTipo t ON t.ActivoID = "
                 "a.Tipo WHERE IFNULL(p.Asiento, 0) <> 0 GROUP BY t.CuentaAcum"))
            posted[texto(r[0])] = entero(r[1]);
        for (const auto& [cuenta, suma] : posted) {
            // Negated so that a credit balance is positive. Journals 'A' and 'C' are left out.
            // Rows posting 3000.00 give a SUM of -300000, so mayor is 300000, equal to suma.
            const std::int64_t mayor =
                -entero(db_.QueryValue("SELECT IFNULL(SUM(" + kDebeMenosHaber +
                                           "), 0) FROM Apuntes WHERE Cuenta = ? AND Diario NOT IN ('A', 'C')",
                                       {Value::text(cuenta)}));
            if (mayor != suma)
                falta(ReglaLibros::Amortizacion, 0,
                      ansi(u8"La cuenta ") + cuenta + ansi(u8" de amortización acumulada suma ") + saldo(-mayor) +
                          " y las cuotas contabilizadas de sus activos " + importe(suma) + ".");
        }
    }

    // Closed years --------------------------------------------------------------------------------------
    void cierres() {
        // The year the configuration holds open. Closed years must come before it.
        const std::int64_t abierto = entero(db_.QueryValue("SELECT Periodo FROM Config LIMIT 1"));
        for (const Row& r : db_.QueryArray(
                 "SELECT Periodo, AsientoCierre, AsientoApertura FROM Cierres ORDER BY Periodo")) {
            const std::int64_t y = entero(r[0]), cierre = entero(r[1]), apertura = entero(r[2]);
            const int anio = static_cast<int>(y);
            const std::string ejercicio = "El ejercicio " + n(y);
            // A Cierres row for the open year or a later one is reported, and its entries are
            // still checked.
            if (y >= abierto)
                falta(ReglaLibros::Cierres, anio,
                      ejercicio + ansi(u8" figura como cerrado y no es anterior al ejercicio abierto, ") + n(abierto) +
                          ".");
            // Closing and opening entries are checked only when named (not 0).
            if (cierre != 0 && !existeAsiento(cierre))
                falta(ReglaLibros::Cierres, anio,
                      ejercicio + " figura cerrado con el asiento " + n(cierre) + ", que no existe.");
            if (apertura != 0 && !existeAsiento(apertura))
                falta(ReglaLibros::Cierres, anio,
                      ejercicio + " figura cerrado con el asiento de apertura " + n(apertura) + ", que no existe.");
            // The close reconciled its own lines: un-ticked, an entry could
            // settle the balance one carries as an open item.
            if (y < abierto)
                for (const Row& c : db_.QueryArray("SELECT Cuenta, Asiento FROM Apuntes WHERE Asiento IN (?, ?) AND "
                                                   "IFNULL(Punteo, 0) = 0 ORDER BY Asiento, ID",
                                                   {Value::integer(cierre), Value::integer(apertura)}))
                    falta(ReglaLibros::Cierres, anio,
                          "El apunte de la cuenta " + texto(c[0]) + " del asiento " + n(entero(c[1])) +
                              ", del cierre del ejercicio " + n(y) + ansi(u8", no está conciliado: el cierre lo "
                                                                         u8"concilió y así debe quedar mientras exista."));
            // The reverse check needs both entries.
            if (cierre == 0 || apertura == 0) continue;
            // Summed per account over both entries, each account must come to zero. A closing
            // entry crediting an account 1000.00 needs an opening entry debiting it 1000.00.
            for (const Row& c : db_.QueryArray(
                     "SELECT Cuenta, SUM(" + kDebeMenosHaber + ") AS s FROM Apuntes WHERE Asiento IN (?, ?) "
                     "GROUP BY Cuenta HAVING s <> 0 ORDER BY Cuenta",
                     {Value::integer(cierre), Value::integer(apertura)}))
                falta(ReglaLibros::Cierres, anio,
                      "El asiento de apertura " + n(apertura) + " de " + n(y + 1) + " no es el reverso del de cierre " +
                          n(cierre) + " de " + n(y) + " en la cuenta " + texto(c[0]) + ".");
        }
        // The lines of each closed year against its close's fingerprint, and
        // every account at zero after its closing entry.
        for (std::string& t : diferenciasEjerciciosCerrados(db_))
            falta(ReglaLibros::Cierres, anioCerrado(t), std::move(t), ClaseFalta::CierreCambiado);
    }

    // What the books name exists ------------------------------------------------------------------------
    void catalogos() {
        // The journals and accounts lines name, per year.
        auto porAnio = [&](const std::string& sql, const std::string& que, const char* uno, const char* varios) {
            // Each row holds the code, the year and how many uses.
            for (const Row& r : db_.QueryArray(sql)) {
                const std::int64_t c = entero(r[2]);
                falta(ReglaLibros::CuentasYDiarios, static_cast<int>(entero(r[1])),
                      que + texto(r[0]) + ", que usan " + n(c) + " " + (c == 1 ? uno : varios) + " de " +
                          n(entero(r[1])) + ", no existe.");
            }
        };
        // Journals with no Diarios row, counted in distinct entries per year.
        porAnio("SELECT a.Diario, CAST(substr(a.Fecha, 1, 4) AS INTEGER), COUNT(DISTINCT a.Asiento) FROM Apuntes a "
                "WHERE NOT EXISTS (SELECT 1 FROM Diarios d WHERE d.Codigo = a.Diario) GROUP BY 1, 2 ORDER BY 1, 2",
                "El diario ", "asiento", "asientos");
        // Accounts with no Cuentas row, counted in lines per year.
        porAnio("SELECT a.Cuenta, CAST(substr(a.Fecha, 1, 4) AS INTEGER), COUNT(*) FROM Apuntes a WHERE NOT EXISTS "
                "(SELECT 1 FROM Cuentas c WHERE c.Codigo = a.Cuenta) GROUP BY 1, 2 ORDER BY 1, 2",
                "La cuenta ", "apunte", "apuntes");
        // The labels, VAT types and payment methods named anywhere.
        auto usados = [&](const std::string& sql, const std::string& que, const char* usan, const char* uno,
                          const char* varios) {
            for (const Row& r : db_.QueryArray(sql)) {
                const std::int64_t c = entero(r[1]);
                // A text code is shown as text, and a numeric one as its integer.
                const std::string codigo = v(r[0]).isText() ? texto(r[0]) : n(entero(r[0]));
                falta(ReglaLibros::Catalogos, 0,
                      que + codigo + ", que " + usan + " " + n(c) + " " + (c == 1 ? uno : varios) + ", no existe.");
            }
        };
        usados("SELECT e.Etiqueta, COUNT(*) FROM ApuntesEtiquetas e WHERE NOT EXISTS (SELECT 1 FROM Etiquetas t "
               "WHERE t.Nombre = e.Etiqueta) GROUP BY e.Etiqueta ORDER BY e.Etiqueta",
               "La etiqueta ", "llevan", "asiento", "asientos");
        // UNION ALL keeps repeats, so the count is of uses across the three invoice VAT columns
        // and the cash-basis payments. Code 0 means none.
        usados("SELECT c, COUNT(*) FROM (SELECT CodIva1 AS c FROM Facturas WHERE CodIva1 <> 0 UNION ALL SELECT "
               "CodIva2 FROM Facturas WHERE CodIva2 <> 0 UNION ALL SELECT CodIva3 FROM Facturas WHERE CodIva3 <> 0 "
               "UNION ALL SELECT CodIvaID FROM CriterioCaja WHERE CodIvaID <> 0) u WHERE NOT EXISTS (SELECT 1 FROM "
               "TiposIva t WHERE t.Codigo = c) GROUP BY c ORDER BY c",
               "El tipo de IVA ", "usan", "factura o pago", "facturas o pagos");
        // Payment methods named by lines or invoices. NULL and 0 mean none.
        usados("SELECT p, COUNT(*) FROM (SELECT FPagoID AS p FROM Apuntes WHERE IFNULL(FPagoID, 0) <> 0 UNION ALL "
               "SELECT FPagoID FROM Facturas WHERE FPagoID <> 0) u WHERE NOT EXISTS (SELECT 1 FROM FormasDePago f "
               "WHERE f.FPagoID = p) GROUP BY p ORDER BY p",
               "La forma de pago ", "usan", "apunte o factura", "apuntes o facturas");
    }

    // Every query of every rule goes through this source, which the caller owns.
    XSQLiteDataSource& db_;
    // State id to name, loaded by the constructor.
    std::map<std::int64_t, std::string> estados_;
    std::vector<FaltaLibros> faltas_;
};

}  // namespace

// A fresh checker per call. It runs every rule once and returns its sentences grouped by rule.
std::vector<FaltaLibros> compruebaReglas(XSQLiteDataSource& db) { return Comprobador(db).todas(); }

// Sentences in despues that antes does not account for. Equal texts cancel one for one, so "X"
// once before and twice after leaves one new "X".
std::vector<FaltaLibros> faltasNuevas(const std::vector<FaltaLibros>& antes, std::vector<FaltaLibros> despues) {
    // A multiset, so a sentence repeated earlier cancels as many later copies as it had.
    std::multiset<std::string> viejas;
    for (const FaltaLibros& f : antes) viejas.insert(f.texto);
    std::vector<FaltaLibros> nuevas;
    for (FaltaLibros& f : despues) {
        auto it = viejas.find(f.texto);
        if (it != viejas.end())
            viejas.erase(it);
        else
            nuevas.push_back(std::move(f));
    }
    // Kept in despues' order, moved out of it.
    return nuevas;
}

// The short name of each rule, used as the prefix in textoFaltas.
const char* nombreRegla(ReglaLibros regla) {
    switch (regla) {
        case ReglaLibros::Cuadre: return "cuadre";
        case ReglaLibros::Saldos: return "saldos";
        case ReglaLibros::Facturas: return "facturas";
        case ReglaLibros::Efectos: return "efectos";
        case ReglaLibros::OperacionesEfecto: return "operaciones-efecto";
        case ReglaLibros::CuentasCartera: return "cuentas-cartera";
        case ReglaLibros::Remesas: return "remesas";
        case ReglaLibros::Punteos: return "punteos";
        case ReglaLibros::CriterioCaja: return "criterio-caja";
        case ReglaLibros::Amortizacion: return "amortizacion";
        case ReglaLibros::Cierres: return "cierres";
        case ReglaLibros::CuentasYDiarios: return "cuentas-diarios";
        case ReglaLibros::Catalogos: return "catalogos";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// One line per fault, as "rule: text", each ending in a newline. No faults give an empty string.
std::string textoFaltas(const std::vector<FaltaLibros>& faltas) {
    std::string t;
    for (const FaltaLibros& f : faltas) t += std::string(nombreRegla(f.regla)) + ": " + f.texto + "\n";
    return t;
}

}  // namespace tallyra
