// Random work on the books (see azar.h).
#include "libros/azar.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/round.h"
#include "banks/bancos.h"
#include "banks/importacion.h"
#include "banks/norma43_fixture.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/cobropago.h"
#include "invoices/tfacturacontable.h"
#include "libros/libros_fixture.h"
#include "maintenance/impexp.h"
#include "portfolio/tefecto.h"
#include "portfolio/tremesa.h"
#include "scripting/procesousuario.h"
#include "scripting/programfunctions.h"
#include "scripting/scrconta.h"
#include "scripting/tscript.h"
#include "services/comprobacion.h"
#include "services/services_fixture.h"
#include "xbase/engine.h"

namespace tallyra::libros {

namespace fs = std::filesystem;

namespace {

// A kind of step as drawn: its enum value, the name used in the text form of a run (textoPasos,
// pasoDeNombre, the log line), and its weight in the draw.
struct Tipo {
    TipoPaso tipo;
    const char* nombre;
    int peso;
};

// The kinds and how often each is drawn: the money roads most.
const Tipo kTipos[] = {
    {TipoPaso::AsientoNuevo, "AsientoNuevo", 8},   {TipoPaso::AsientoCambia, "AsientoCambia", 5},
    {TipoPaso::AsientoBorra, "AsientoBorra", 4},   {TipoPaso::DiarioBorra, "DiarioBorra", 2},
    {TipoPaso::FacturaNueva, "FacturaNueva", 10},  {TipoPaso::FacturaCambia, "FacturaCambia", 4},
    {TipoPaso::FacturaBorra, "FacturaBorra", 2},   {TipoPaso::EfectoEstado, "EfectoEstado", 12},
    {TipoPaso::EfectoDeshaz, "EfectoDeshaz", 4},   {TipoPaso::Fusion, "Fusion", 1},
    {TipoPaso::RemesaNueva, "RemesaNueva", 4},     {TipoPaso::RemesaPaso, "RemesaPaso", 7},
    {TipoPaso::RemesaBorra, "RemesaBorra", 1},     {TipoPaso::Cobro, "Cobro", 5},
    {TipoPaso::Banco, "Banco", 3},                 {TipoPaso::Conciliado, "Conciliado", 2},       {TipoPaso::Proceso, "Proceso", 4},
    {TipoPaso::Amortiza, "Amortiza", 2},           {TipoPaso::AnulaAmortiza, "AnulaAmortiza", 1},
    {TipoPaso::CuotaBorra, "CuotaBorra", 1},       {TipoPaso::Regulariza, "Regulariza", 1},
    {TipoPaso::AnulaRegul, "AnulaRegul", 1},       {TipoPaso::Cierra, "Cierra", 1},
    {TipoPaso::AnulaCierre, "AnulaCierre", 1},     {TipoPaso::Defectos, "Defectos", 2},
    {TipoPaso::ImpExp, "ImpExp", 2},               {TipoPaso::Segunda, "Segunda", 4},
    {TipoPaso::Reasigna, "Reasigna", 1},
};
// Only the count is checked here; nombrePaso indexes kTipos by the enum's value, so rows must also
// stay in the enum's order. The weights add up to 95, so EfectoEstado (12) is drawn about one step
// in eight and a weight-1 kind about one in 95.
static_assert(std::size(kTipos) == static_cast<std::size_t>(TipoPaso::kNum));

// Questions answered from the step's draw, mostly yes; messages kept for the step's line.
class Respuestas : public Interaction {
public:
    // Generator for answers, set by ejecuta to a per-step generator before each step; while null,
    // every question is answered yes.
    std::mt19937* r = nullptr;
    // Every message and question text in the order shown. ejecuta clears it per step and puts only
    // the last one, cut to 160 characters, on the step's log line.
    std::vector<std::string> dichos;
    void info(std::string_view t, std::string_view) override { dichos.emplace_back(t); }
    void stop(std::string_view t, std::string_view) override { dichos.emplace_back(t); }
    void warning(std::string_view t, std::string_view) override { dichos.emplace_back(t); }
    bool yesNo(std::string_view t, std::string_view) override {
        dichos.emplace_back(t);
        // Yes unless the draw is a multiple of 10, so about nine answers in ten are yes; these
        // draws come from their own generator and never move the step's own draws.
        return !r || (*r)() % 10 != 0;
    }
    // No screen: the wait cursor and event pumping do nothing.
    void setWaitCursor(bool) override {}
    void processEvents() override {}
};

// The books as a text, for a refused step: every table a step may write,
// row by row; the entry counters, which a refused save may move on, left
// out. Accounts are kept apart: a portfolio operation refused may leave the
// sub-account it created.
struct Huella {
    // Each table's rows as text, compared as whole lists, so any added, removed, edited or
    // reordered row shows as a change.
    std::map<std::string, std::vector<std::string>> tablas;
    // Rows of Cuentas as a set: cambios only reports an account that was there before and is gone
    // after, so accounts added by a refused step pass.
    std::set<std::string> cuentas;
};

// Tables compared around a refused step; the entry counters are deliberately absent, and Config is
// added by huella with three fields only.
const char* const kTablasLibro[] = {"Apuntes",      "ApuntesEtiquetas", "Facturas",  "CriterioCaja", "Retenciones",
                                    "Efectos",      "Remesas",          "Saldos",    "ActivosApuntes", "Activos",
                                    "Cierres",      "TiposIva",         "Etiquetas", "Diarios",      "FormasDePago",
                                    "Terceros",     "Bancos",           "Notas"};

std::vector<std::string> filas(XSQLiteDataSource& ds, const std::string& tabla) {
    std::string expr;
    for (const Row& c : ds.QueryArray("SELECT name FROM pragma_table_info(?)", {Value::text(tabla)})) {
        const std::string col = c.front().deref().asText();
        expr += (expr.empty() ? "" : " || '|' || ") + std::string("quote(\"") + col + "\")";
    }
    std::vector<std::string> out;
    for (const Row& r : ds.QueryArray("SELECT " + expr + " FROM \"" + tabla + "\" ORDER BY rowid"))
        out.push_back(r.front().deref().asText());
    return out;
}

// Takes the print of every table in kTablasLibro, then Config's Periodo and date range only, and
// the accounts as a set.
Huella huella(XSQLiteDataSource& ds) {
    Huella h;
    for (const char* t : kTablasLibro) h.tablas[t] = filas(ds, t);
    std::vector<std::string> config;
    for (const Row& r : ds.QueryArray("SELECT Periodo, FecRangoIni, FecRangoFin FROM Config"))
        for (const Value& v : r) config.push_back(v.deref().isNil() ? "NULL" : v.deref().asText());
    h.tablas["Config"] = config;
    for (const std::string& c : filas(ds, "Cuentas")) h.cuentas.insert(c);
    return h;
}

// What changed between two prints (tables named), "" when nothing did
// (accounts created aside).
std::string cambios(const Huella& a, const Huella& b) {
    // Walks a's tables; both prints come from huella, so b holds the same keys and at() finds each
    // one. Changed tables are named in a's key order, comma separated.
    std::string t;
    for (const auto& [tabla, f] : a.tablas)
        if (b.tablas.at(tabla) != f) t += (t.empty() ? "" : ", ") + tabla;
    // Only an account lost from a to b counts, and Cuentas is named once however many are gone.
    for (const std::string& c : a.cuentas)
        if (!b.cuentas.count(c)) {
            t += (t.empty() ? "" : ", ") + std::string("Cuentas");
            break;
        }
    return t;
}

// How many lines each entry settles.
std::map<std::int64_t, std::int64_t> saldados(XSQLiteDataSource& ds) {
    // Maps each settling entry to how many lines point to it through PunteoAsiento; lines settled
    // by no entry are left out.
    std::map<std::int64_t, std::int64_t> out;
    for (const Row& r : ds.QueryArray(
             "SELECT PunteoAsiento, COUNT(*) FROM Apuntes WHERE PunteoAsiento IS NOT NULL GROUP BY PunteoAsiento"))
        out[r[0].deref().asInteger()] = r[1].deref().asInteger();
    return out;
}

// A settlement ends only with the entry that made it: an entry that still
// stands and settles fewer lines than before the step lost one (a line
// settled again by another entry, an untick, a save that forgot it).
std::string punteosPerdidos(XSQLiteDataSource& ds, const std::map<std::int64_t, std::int64_t>& antes) {
    // An entry whose count did not drop is fine; e.g. before {12: 3}, after {12: 2} with entry 12
    // still having lines gives one line saying it settled 3 and now 2.
    const auto ahora = saldados(ds);
    std::string t;
    for (const auto& [asiento, n] : antes) {
        auto it = ahora.find(asiento);
        const std::int64_t quedan = it == ahora.end() ? 0 : it->second;
        if (quedan >= n) continue;
        // An entry with no lines left was deleted, and its settlements may go with it, so it is
        // skipped.
        if (ds.QueryRow("SELECT 1 FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(asiento)}).empty()) continue;
        t += "El asiento " + std::to_string(asiento) + " saldaba " + std::to_string(n) + " apuntes y tras el paso salda " +
             std::to_string(quedan) + ", y sigue en pie.\n";
    }
    return t;
}

// Rounds to cents and prints two decimals; adding 0.0 turns a negative zero into zero, so a value
// that rounds to nothing prints 0.00, not -0.00.
std::string importeTexto(double n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", Round(n, 2) + 0.0);
    return buf;
}

}  // namespace

// t must be below kNum; kNum itself has no row.
const char* nombrePaso(TipoPaso t) { return kTipos[static_cast<int>(t)].nombre; }

// Linear search over the table's names; an unknown or misspelled name gives nullopt.
std::optional<TipoPaso> pasoDeNombre(std::string_view nombre) {
    for (const Tipo& t : kTipos)
        if (nombre == t.nombre) return t.tipo;
    return std::nullopt;
}

// One generator from the seed draws, for each step, its kind by weight and then its own 32-bit
// seed, so the same seed, n and exclusions always give the same list, and a shorter list is the
// start of a longer one. An excluded kind gets weight 0 and is never drawn.
std::vector<Paso> pasosDeSemilla(std::uint32_t semilla, int n, const std::set<TipoPaso>& sin) {
    std::mt19937 r(semilla);
    std::vector<int> pesos;
    for (const Tipo& t : kTipos) pesos.push_back(sin.count(t.tipo) ? 0 : t.peso);
    std::discrete_distribution<int> d(pesos.begin(), pesos.end());
    std::vector<Paso> pasos;
    for (int i = 0; i < n; ++i) {
        const TipoPaso tipo = kTipos[d(r)].tipo;
        pasos.push_back({tipo, static_cast<std::uint32_t>(r())});
    }
    return pasos;
}

// Writes each step as Nombre/semilla separated by spaces, e.g. Cobro/17 Banco/42, the form
// pasosDeTexto reads back.
std::string textoPasos(const std::vector<Paso>& pasos) {
    std::string t;
    for (const Paso& p : pasos) t += (t.empty() ? "" : " ") + std::string(nombrePaso(p.tipo)) + "/" + std::to_string(p.semilla);
    return t;
}

// Reads words split on whitespace; a word without '/' or with an unknown name is skipped. A seed
// that is not a number makes std::stoul throw, and a value above 32 bits is cut to its low 32 bits
// by the cast.
std::vector<Paso> pasosDeTexto(std::string_view texto) {
    std::vector<Paso> out;
    std::istringstream in{std::string(texto)};
    std::string w;
    while (in >> w) {
        const std::size_t b = w.find('/');
        if (b == std::string::npos) continue;
        if (auto t = pasoDeNombre(w.substr(0, b))) out.push_back({*t, static_cast<std::uint32_t>(std::stoul(w.substr(b + 1)))});
    }
    return out;
}

// One run ------------------------------------------------------------------------------------------

namespace {

// The program as one person uses it (srv) and a second copy on the same
// file (srv2), with the script engine of user processes.
class Trabajo {
public:
    // Both programs open the same file with full user rights, so refusals come from the books and
    // never from permissions. The script console is swapped for consola_ and the previous one kept
    // for the destructor.
    explicit Trabajo(const fs::path& fichero) : fichero_(fichero) {
        for (test::Servicios* s : {&srv, &srv2}) {
            s->Conectar();
            s->abre(fichero);
            s->setUserReadOnly(false);
            s->setUserNoExport(false);
            s->setUserSuper(true);
            s->setUserAdmin(true);
        }
        scripting::registerConsoleFunctions(engine_);
        scripting::registerProgramFunctions(engine_);
        scripting::registerContaBindings();
        previa_ = scripting::setScriptConsole(&consola_);
    }
    // Puts the previous script console back, then closes the second program before the first.
    ~Trabajo() {
        scripting::setScriptConsole(previa_);
        srv2.cierra();
        srv.cierra();
    }

    // Does the step; true when the road accepted it. `que` says what it did;
    // `marca` is called right before the write whose refusal must change
    // nothing (a step that prepares something first).
    bool haz(const Paso& p, std::string& que, const std::function<void()>& marca);

    // srv does every step; srv2 acts on the same file only inside segunda, between srv's load and
    // srv's write.
    test::Servicios srv, srv2;
    // Settlements lost inside a step of several writes (said when found).
    std::string perdido;

private:
    using Filas = std::vector<std::int64_t>;
    // Every read of the books in a step goes through the first program's company data source.
    TMyDataSource& db() { return srv.empresa(); }
    // First column of each row as an integer, in the query's order; empty when no rows.
    Filas enteros(const std::string& sql, const Params& p = {}) {
        Filas out;
        for (const Row& r : db().QueryArray(sql, p)) out.push_back(r[0].deref().asInteger());
        return out;
    }
    // A single value read as an integer.
    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }
    // v must not be empty (the modulo would divide by zero); every caller checks emptiness first.
    template <class T>
    T elige(const std::vector<T>& v) {
        return v[r_() % v.size()];
    }
    // Inclusive at both ends: entre(1, 3) takes r % 3 in {0, 1, 2} and gives 1, 2 or 3; b must not
    // be below a.
    int entre(int a, int b) { return a + static_cast<int>(r_() % static_cast<unsigned>(b - a + 1)); }
    // True when the draw mod 100 is below porCien, so azar(30) holds for 30 of the 100 values and
    // azar(0) never does, though it still uses up a draw.
    bool azar(int porCien) { return static_cast<int>(r_() % 100) < porCien; }
    // An amount between a and b euros, in cents.
    double importe(int a, int b) { return fromCents(entre(a * 100, b * 100)); }
    // A date of the open year (a year before it now and then).
    std::int32_t fecha(int antesPorCien = 5) {
        // Day 1 to 28 of months 1 to 11 is always a real date; December dates only come from
        // despues or fixed dayNumber calls. fecha(0) always lies in the open year.
        int anio = srv.Periodo();
        if (azar(antesPorCien)) --anio;
        return dayNumber(anio, entre(1, 11), entre(1, 28));
    }
    // A date 1 to 60 days after desde, but never before a fresh date of the open year; e.g. desde
    // in the previous year gives a date of the open year. It draws from r_ twice, so callers'
    // later draws depend on it.
    std::int32_t despues(std::int32_t desde) {
        const std::int32_t f = desde + entre(1, 60);
        return std::max(f, fecha(0));
    }

    bool asientoNuevo(std::string& que);
    bool asientoCambia(std::string& que);
    bool facturaNueva(std::string& que);
    bool facturaCambia(std::string& que);
    // s is the program that loads and moves the bill, srv or srv2.
    bool efectoEstado(std::string& que, test::Servicios& s);
    bool efectoDeshaz(std::string& que);
    bool fusion(std::string& que);
    // remesa 0 draws one of all remittances; another value is used as given and draws nothing to
    // choose it.
    bool remesaPaso(std::string& que, test::Servicios& s, std::int64_t remesa = 0);
    bool cobro(std::string& que);
    bool banco(std::string& que);
    bool proceso(std::string& que);
    bool defectos(std::string& que);
    bool impExp(std::string& que);
    bool segunda(std::string& que, const std::function<void()>& marca);

    fs::path fichero_;
    // Reseeded by haz from each step's seed, and by segunda mid-step, so a step's choices depend
    // only on its seed and the state of the books.
    std::mt19937 r_;
    xbase::Engine engine_;
    scripting::ScriptRuntime runtime_{engine_};
    scripting::TextConsole consola_;
    scripting::ScriptConsole* previa_ = nullptr;
    // Counts invoices made during one Trabajo, so invoice numbers of a run depend on how many
    // earlier FacturaNueva steps it held.
    int documento_ = 0;
};

// Accounts free lines post to; 1290000000 is also the account regularization steps pass to
// Regulariza.
const char* const kCuentasLibres[] = {"6230000000", "6000000000", "7000000000", "5720000001", "5720000002",
                                      "4300000001", "4000000002", "1290000000"};

// One to three debit lines on free accounts, now and then a receivable, and one credit line for
// the whole sum, so the entry balances; journal 5 in 80 %, else 1 or 2 at 10 % each.
bool Trabajo::asientoNuevo(std::string& que) {
    auto a = srv.NuevoAsiento();
    a->cDiario = azar(80) ? "5" : azar(50) ? "1" : "2";
    a->dFecha = fecha();
    const int n = entre(1, 3);
    double debe = 0;
    for (int i = 0; i < n; ++i) {
        const double x = importe(1, 900);
        a->AddLinea({elige(std::vector<std::string>(std::begin(kCuentasLibres), std::end(kCuentasLibres))), "Varios", "D",
                     x});
        debe += x;
    }
    // In a quarter of entries a customer's receivable with a payment form and a due date, a bill
    // the portfolio steps can later take.
    if (azar(25)) {
        // A receivable of its own: a bill the portfolio can take.
        a->AddLinea({azar(50) ? kCliente1 : kCliente2, "Recibo", "D", importe(10, 500), azar(70) ? 6 : 2,
                     fecha(0)});
        // The receivable's amount was drawn inside the line, so it is read back from the entry to
        // keep the credit equal to the debits.
        debe += a->Campo(a->NumLineas(), linea::IMPORTE).deref().asNumber();
    }
    // The single credit takes the rounded debit sum, e.g. 12.34 + 5.66 gives 18.00.
    a->AddLinea({azar(50) ? kVentas : kBanco1, "Varios", "H", Round(debe, 2)});
    if (azar(20)) a->aEtiquet = {azar(50) ? "OBRA" : "VENTAS"};
    // The description is built whether or not the save was accepted, with the entry number the
    // entry holds after the save.
    const bool ok = a->GrabaAsiento();
    que = "nuevo asiento del " + formatDate(a->dFecha) + " en el diario " + a->cDiario + " (" +
          std::to_string(a->NumLineas()) + " apuntes) -> " + std::to_string(a->nAsiento);
    return ok;
}

// Loads any existing entry, makes one of six changes, each drawn one time in six, and saves it
// again.
bool Trabajo::asientoCambia(std::string& que) {
    const Filas asientos = enteros("SELECT DISTINCT Asiento FROM Apuntes ORDER BY Asiento");
    if (asientos.empty()) return false;
    const std::int64_t n = elige(asientos);
    auto a = srv.CargaAsiento(n);
    que = "carga y graba el asiento " + std::to_string(n);
    if (a->lError) return false;
    const long lineas = a->NumLineas();
    auto& filasA = a->aApuntes.items();
    switch (entre(0, 5)) {
        // The same amount goes on the first debit and the first credit line so the entry stays
        // balanced; an entry with lines of one side only ends unbalanced.
        case 0: {  // an amount, on both sides
            const double d = importe(1, 50);
            for (long i = 0; i < lineas; ++i) {
                auto& f = filasA[static_cast<std::size_t>(i)].items();
                if (f[linea::TIPO].deref().asText() == "D") {
                    f[linea::IMPORTE] = Value::number(Round(f[linea::IMPORTE].deref().asNumber() + d, 2));
                    break;
                }
            }
            for (long i = 0; i < lineas; ++i) {
                auto& f = filasA[static_cast<std::size_t>(i)].items();
                if (f[linea::TIPO].deref().asText() == "H") {
                    f[linea::IMPORTE] = Value::number(Round(f[linea::IMPORTE].deref().asNumber() + d, 2));
                    break;
                }
            }
            que += " con otro importe";
            break;
        }
        case 1: {  // an account
            // An entry with no lines is saved unchanged.
            if (lineas == 0) break;
            auto& f = filasA[static_cast<std::size_t>(entre(0, static_cast<int>(lineas) - 1))].items();
            f[linea::CUENTA] =
                Value::text(elige(std::vector<std::string>(std::begin(kCuentasLibres), std::end(kCuentasLibres))));
            que += " con otra cuenta";
            break;
        }
        case 2:
            // One time in five the new date is in the previous year.
            a->dFecha = fecha(20);
            que += " con fecha " + formatDate(a->dFecha);
            break;
        case 3:
            a->cDiario = azar(50) ? "1" : "5";
            que += " en el diario " + a->cDiario;
            break;
        case 4:
            if (azar(30)) {
                // Saving an entry with all its lines removed.
                a->aApuntes = Value::array();
                que += " sin apuntes";
            } else {
                que += " tal cual";
            }
            break;
        default:
            a->aEtiquet = azar(50) ? std::vector<std::string>{} : std::vector<std::string>{"OBRA"};
            que += " con otras etiquetas";
            break;
    }
    // The result is the save's; a load error returned false earlier.
    return a->GrabaAsiento();
}

// The VAT types an invoice draws from: output (issued) and input (received).
// Output: 21 %, 10 %, 21 % with surcharge, exempt intra-community, IGIC 7 %;
// input: 21 %, 10 %, non-deductible with surcharge, non-deductible,
// intra-community and reverse charge (both self-charged).
const int kTiposEmitidas[] = {1, 2, 11, 20, 42};
// Codes of the VAT types listed above, one drawn per VAT line.
const int kTiposRecibidas[] = {6, 7, 14, 19, 30, 34};
// Payment form codes to draw; 6 appears twice so it is drawn twice as often. A cash sale later
// forces form 1.
const int kFormasPago[] = {6, 6, 7, 2, 15, 12, 13};

// 60 % issued (type R) and 40 % received (S); one in ten is a credit note with every base
// negative.
bool Trabajo::facturaNueva(std::string& que) {
    auto f = srv.NuevaFactura();
    const bool emitida = azar(60);
    const bool abono = azar(10);
    const int signo = abono ? -1 : 1;
    f->cTipo = emitida ? "R" : "S";
    // Number as prefix, run counter and a draw below 1000, e.g. F-3-417.
    f->cDocum = (emitida ? "F-" : "A-") + std::to_string(++documento_) + "-" + std::to_string(r_() % 1000);
    // A credit note names a corrected invoice.
    if (abono) f->cAbono = "F-1";
    f->dFecha = fecha();
    // Third parties 1 and 2 are the customers and 3 and 4 the suppliers, with their accounts set
    // on the next line.
    const int tercero = emitida ? entre(1, 2) : entre(3, 4);
    f->nSujeto = tercero;
    f->cCtaSujeto = tercero == 1 ? kCliente1 : tercero == 2 ? kCliente2 : tercero == 3 ? kProveedor1 : kProveedor2;
    f->cConcepto = std::string(emitida ? "N/ Factura " : "S/ Factura ") + f->cDocum;
    f->cTrasCta1 = emitida ? kVentas : (azar(50) ? kCompras : kServicios);
    // A self-charged type's VAT is no part of what the supplier charges.
    auto tipo = [&](int codigo) {
        Record t = srv.GetIvaInfo(codigo);
        const Value a = t.FieldGet("AutoRep").deref();
        const bool autoRep = a.isLogical() ? a.asLogical() : a.isNumber() && a.asNumber() != 0;
        return std::make_pair(autoRep ? 0.0 : t.number("Iva"), t.number("Recargo"));
    };
    // One invoice in four has two VAT lines.
    const int lineasIva = azar(25) ? 2 : 1;
    double total = 0, bases = 0;
    for (int i = 0; i < lineasIva; ++i) {
        const int codigo = emitida ? elige(std::vector<int>(std::begin(kTiposEmitidas), std::end(kTiposEmitidas)))
                                   : elige(std::vector<int>(std::begin(kTiposRecibidas), std::end(kTiposRecibidas)));
        const auto [iva, rec] = tipo(codigo);
        const double base = signo * importe(20, 2000);
        // Each line's VAT and surcharge are rounded on their own: base 100.00 at 21 gives 21.00,
        // and the same base on a credit note gives -21.00.
        const double cuota = Round(base * iva / 100, 2), recargo = Round(base * rec / 100, 2);
        if (i == 0) {
            f->nCodIva1 = codigo;
            f->nBase1 = base;
            f->nIva1 = cuota;
            f->nRec1 = recargo;
        } else {
            f->nCodIva2 = codigo;
            f->nBase2 = base;
            f->nIva2 = cuota;
            f->nRec2 = recargo;
        }
        bases += base;
        total += base + cuota + recargo;
    }
    // The whole base goes to the first transfer account.
    f->nTrasImp1 = Round(bases, 2);
    // Only received invoices of supplier 3 carry a 15 % withholding, three times in ten; with
    // bases 1000.00 and 21 % VAT the total is 1210.00 - 150.00 = 1060.00.
    if (!emitida && tercero == 3 && azar(30)) {
        f->nRetPor = 15;
        f->nRetBase = Round(bases, 2);
        f->nRetCuota = Round(bases * 0.15, 2);
        total -= f->nRetCuota;
    }
    total = Round(total, 2);
    // One invoice in seven or so on cash criterion.
    f->lCriterCaja = azar(15);
    f->nFPagoID = elige(std::vector<int>(std::begin(kFormasPago), std::end(kFormasPago)));
    // pago 0 to 9: two values give a cash sale (20 %), two give two instalments (20 %), the rest a
    // single instalment.
    const int pago = entre(0, 9);
    if (pago < 2) {
        f->nFPagoID = 1;
        f->nContado = total;
        f->lPagoDirect = true;
        f->cPagoDirect = azar(50) ? kBanco1 : kBanco2;
    } else if (pago < 4) {
        // The second instalment takes what the rounded half leaves, so both always add up to the
        // total.
        const double primero = Round(total / 2, 2);
        f->nPago1 = primero;
        // Due dates are never before the invoice date, and the second falls after the first.
        f->dVto1 = despues(f->dFecha);
        f->nPago2 = Round(total - primero, 2);
        f->dVto2 = despues(f->dVto1);
    } else {
        f->nPago1 = total;
        f->dVto1 = despues(f->dFecha);
    }
    que = std::string("nueva factura ") + (emitida ? "emitida " : "recibida ") + f->cDocum + " del " +
          formatDate(f->dFecha) + " por " + importeTexto(total) + (f->lCriterCaja ? " (criterio de caja)" : "");
    // The page validates first; an object driven by a process may not.
    std::string mensajes;
    // Most invoices are validated as the page would; the rest go straight to the save, and when
    // azar fails ValidaFactura is not called at all.
    if (azar(85) && !f->ValidaFactura(mensajes)) {
        que += ": no valida";
        return false;
    }
    const bool ok = f->GrabarFactura();
    que += " -> " + std::to_string(f->nAsiento);
    return ok;
}

// Loads any invoice by its entry, makes one of four changes and saves again.
bool Trabajo::facturaCambia(std::string& que) {
    const Filas facturas = enteros("SELECT Asiento FROM Facturas ORDER BY Asiento");
    if (facturas.empty()) return false;
    const std::int64_t n = elige(facturas);
    auto f = srv.CargaFactura(n, true);
    que = "carga y graba la factura del asiento " + std::to_string(n);
    if (f->lError) return false;
    switch (entre(0, 3)) {
        // Scales every amount by 0.50 to 1.50; base 100.00 at k = 1.2 becomes 120.00.
        case 0: {  // every amount by a factor, as the page recomputes them
            const double k = entre(50, 150) / 100.0;
            for (double* x : {&f->nBase1, &f->nBase2, &f->nBase3, &f->nIva1, &f->nIva2, &f->nIva3, &f->nRec1, &f->nRec2,
                              &f->nRec3, &f->nTrasImp1, &f->nTrasImp2, &f->nTrasImp3, &f->nRetBase, &f->nRetCuota})
                *x = Round(*x * k, 2);
            const double total = Round(f->nBase1 + f->nBase2 + f->nBase3 + f->nIva1 + f->nIva2 + f->nIva3 + f->nRec1 +
                                           f->nRec2 + f->nRec3 - f->nRetCuota,
                                       2);
            // The first transfer takes the bases less the other transfers, so transfers still add
            // up to the bases.
            f->nTrasImp1 = Round(f->nBase1 + f->nBase2 + f->nBase3 - f->nTrasImp2 - f->nTrasImp3, 2);
            // A cash invoice takes the new total's remainder as cash, others on the first
            // instalment.
            if (f->nContado != 0)
                f->nContado = Round(total - f->nPago1 - f->nPago2 - f->nPago3, 2);
            else
                f->nPago1 = Round(total - f->nPago2 - f->nPago3, 2);
            que += " con otros importes";
            break;
        }
        case 1:
            f->dFecha = fecha(25);
            que += " con fecha " + formatDate(f->dFecha);
            break;
        case 2:
            // Flips cash criterion, on or off.
            f->lCriterCaja = !f->lCriterCaja;
            que += f->lCriterCaja ? " con criterio de caja" : " sin criterio de caja";
            break;
        default:
            que += " tal cual";
            break;
    }
    std::string mensajes;
    // Seven saves in ten are validated first.
    if (azar(70) && !f->ValidaFactura(mensajes)) {
        que += ": no valida";
        return false;
    }
    return f->GrabarFactura();
}

// The states a bill may go to from each, as the effect dialog offers them.
std::vector<int> siguientes(int tipo, int estado) {
    if (tipo == 1) {
        switch (estado) {
            case 0: return {1, 1, 2};
            case 1: return {4, 5, 7, 8};
            case 2: return {3, 7};
            case 3: return {4, 5, 7};
            case 4: return {6, 7, 7};
            case 5: return {6, 7};
            case 6: return {7, 8, 9};
            case 8: return {7, 9};
            default: return {};
        }
    }
    switch (estado) {
        case 0: return {1, 4};
        case 1: return {4, 7};
        case 4: return {6, 7};
        case 6: return {7};
        default: return {};
    }
}

// Candidates are lines with a payment form that are a customer debit (43, 44) or a supplier credit
// (40, 41).
bool Trabajo::efectoEstado(std::string& que, test::Servicios& s) {
    const Filas lineas = enteros(
        "SELECT ID FROM Apuntes a WHERE FPagoID IS NOT NULL AND ((substr(Cuenta, 1, 2) IN ('43', '44') AND Tipo = 'D') "
        "OR (substr(Cuenta, 1, 2) IN ('40', '41') AND Tipo = 'H')) ORDER BY ID");
    if (lineas.empty()) return false;
    const std::int64_t id = elige(lineas);
    auto e = s.CargaEfecto(id);
    if (!e->cError.empty()) return false;
    std::vector<int> posibles = siguientes(e->nTipo, e->nEstadoID);
    // Without a listed next state, or one time in ten, any state 0 to 9 is asked for, valid or
    // not; when the list is empty azar is not evaluated and draws nothing.
    const int nuevo = posibles.empty() || azar(10) ? entre(0, 9) : elige(posibles);
    // Never before the bill's operation date; the bank is 1 or 2.
    const std::int32_t f = std::max(e->dFechaOp, fecha(0));
    const Value banco = Value::integer(azar(50) ? 1 : 2);
    que = "efecto " + std::to_string(id) + " del asiento " + std::to_string(e->nAsiento) + ": estado " +
          std::to_string(e->nEstadoID) + " -> " + std::to_string(nuevo) + " el " + formatDate(f);
    return e->NuevoEstado(nuevo, e->nEstadoID, f, banco);
}

// Lines with at least one state recorded in Efectos.
bool Trabajo::efectoDeshaz(std::string& que) {
    const Filas lineas = enteros("SELECT DISTINCT ApunteID FROM Efectos ORDER BY ApunteID");
    if (lineas.empty()) return false;
    const std::int64_t id = elige(lineas);
    auto e = srv.CargaEfecto(id);
    que = "deshace el ultimo estado del efecto " + std::to_string(id);
    if (!e->cError.empty()) return false;
    return e->BorraUltimoEstado();
}

// Customer accounts holding bills in states 6 or 8; the integer cast gives each account once and
// loses nothing, as these codes start with 4.
bool Trabajo::fusion(std::string& que) {
    const Filas cuentas = enteros(
        "SELECT DISTINCT CAST(Cuenta AS INTEGER) FROM Apuntes WHERE FPagoID IS NOT NULL AND EstadoID IN (6, 8) "
        "AND substr(Cuenta, 1, 2) IN ('43', '44') ORDER BY 1");
    if (cuentas.empty()) return false;
    const std::string cuenta = std::to_string(elige(cuentas));
    const Rows efectos = db().QueryArray(
        "SELECT ID, Importe FROM Apuntes WHERE Cuenta = ? AND FPagoID IS NOT NULL AND EstadoID IN (6, 8) ORDER BY ID",
        {Value::text(cuenta)});
    std::vector<std::int64_t> ids;
    double total = 0;
    // The first bill is always taken, each next one seven times in ten, and their amounts summed.
    for (const Row& f : efectos)
        if (ids.empty() || azar(70)) {
            ids.push_back(f[0].deref().asInteger());
            total += f[1].deref().asNumber();
        }
    // Half the merges carry expenses; three in ten pay a third of everything in cash, the rest
    // falling in one instalment after the date, e.g. total 300.00 with 100.00 cash leaves 200.00.
    const double gastos = azar(50) ? importe(1, 20) : 0;
    const double todo = Round(total + gastos, 2);
    const double contado = azar(30) ? Round(todo / 3, 2) : 0;
    const std::int32_t f = fecha(0);
    // A third party found by account gives its code, else 0.
    Record t = srv.GetTerceroInfoPorCuenta(cuenta);
    que = "fusiona " + std::to_string(ids.size()) + " efectos de la cuenta " + cuenta;
    return srv.CarteraFusion(t.empty() ? 0 : t.integer("Codigo"), ids, f, gastos, contado, 6, {despues(f)},
                             {Round(todo - contado, 2)});
}

bool Trabajo::remesaPaso(std::string& que, test::Servicios& s, std::int64_t remesa) {
    const Filas remesas = enteros("SELECT RemesaID FROM Remesas ORDER BY RemesaID");
    if (remesas.empty()) return false;
    const std::int64_t id = remesa != 0 ? remesa : elige(remesas);
    auto rem = s.CargaRemesa(id);
    que = "remesa " + std::to_string(id);
    if (!rem->cError.empty()) return false;
    const int op = rem->nOperacion();
    // Never before the remittance's own date.
    const std::int32_t f = std::max(fecha(0), rem->dFecha);
    DataSet* ds = rem->oEfectos();
    // Sets ESTADO 2, leaving the item out of the operation, on about porCien of every hundred
    // items.
    auto dejaAlgunos = [&](int porCien) {
        if (!ds) return;
        for (ds->GoTop(); !ds->Eof(); ds->Skip())
            if (azar(porCien)) ds->FieldPut("ESTADO", Value::integer(2));
    };
    // Sum of the items still marked ESTADO 1, rounded to cents.
    auto incluidos = [&] {
        double t = 0;
        if (!ds) return t;
        for (ds->GoTop(); !ds->Eof(); ds->Skip())
            if (ds->FieldGet("ESTADO").deref().asInteger() == 1) t += ds->FieldGet("IMPORTE").deref().asNumber();
        return Round(t, 2);
    };
    que += " (operacion " + std::to_string(op) + ", estado " + std::to_string(rem->nEstado()) + ") el " + formatDate(f);
    // State 1 is saved or sent, 2 collected or paid, 3 matured; any other state refuses.
    switch (rem->nEstado()) {
        case 1:
            // Items that moved on since they were put in are left out, as a
            // person unticks them; then a few others.
            if (ds)
                for (ds->GoTop(); !ds->Eof(); ds->Skip()) {
                    // For operations 1 and 2 only bills in state 1 or 3 stay in, for the others
                    // only 0 or 1; the rest are left out.
                    const std::int64_t e = ds->FieldGet("ESTADOID").deref().asInteger();
                    if (op <= 2 ? (e != 1 && e != 3) : (e != 0 && e != 1)) ds->FieldPut("ESTADO", Value::integer(2));
                }
            dejaAlgunos(20);
            // Three in ten only save the selection; the others validate and send.
            if (azar(30)) {
                que += ": graba";
                return rem->Grabar();
            }
            que += ": envia";
            if (!rem->Validar()) return false;
            return rem->Enviar(f);
        case 2: {
            // Expenses half the time, drawn before the operation is known.
            const double gastos = azar(50) ? importe(1, 30) : 0;
            switch (op) {
                case 1:
                    // With expenses, four in ten of collections carry a bank invoice number, B-
                    // and a draw below 10000.
                    if (gastos != 0 && azar(40)) {
                        que += ": cobra con factura del banco";
                        return rem->CobrarGestionCobro(f, gastos, "B-" + std::to_string(r_() % 10000));
                    }
                    que += ": cobra";
                    return rem->CobrarGestionCobro(f, gastos);
                case 2: {
                    // The discounted amount is exactly the sum of the items left in.
                    const double total = incluidos();
                    que += ": descuenta " + importeTexto(total);
                    return rem->CobrarGestionDto(f, total, azar(50) ? importe(1, 40) : 0, gastos);
                }
                case 3: que += ": paga"; return rem->PagarConfirming(f, gastos);
                case 4: que += ": paga"; return rem->PagarRecibos(f, gastos);
                // Any other operation pays and then matures; maturing runs only if paying
                // succeeded.
                default:
                    que += ": paga y vence";
                    return rem->PagarTransfer(f, gastos) && rem->VencerPagos(f);
            }
        }
        case 3:
            que += ": vence";
            if (!rem->Validar()) return false;
            if (op == 1) {
                dejaAlgunos(30);
                return rem->VencerGestionCobro(f);
            }
            if (op == 2) {
                dejaAlgunos(30);
                return rem->VencerGestionDto(f, azar(50) ? importe(1, 15) : 0);
            }
            // Operations past 2 mature without leaving items out.
            return rem->VencerPagos(f);
        default:
            que += ": ya vencida";
            return false;
    }
}

// A collection or payment in journal 5, three in a hundred dated in the previous year; 70 %
// collect, the rest switch to payment.
bool Trabajo::cobro(std::string& que) {
    CobroPago c(srv);
    const std::int32_t f = fecha(3);
    c.Alta("5", f);
    const bool cobra = azar(70);
    if (!cobra) c.CambiaTipo(false);
    c.cBanco = azar(50) ? kBanco1 : kBanco2;
    c.lTodos = azar(10);
    // Fills oRSMain with the pending items for the chosen bank and options.
    c.BuscaPorCuentasTipo();
    DataSet& ds = c.oRSMain;
    double suma = 0;
    int elegidas = 0;
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) {
        // Each row is taken four times in ten until one is, then only 15 % of the time.
        if (!azar(elegidas == 0 ? 40 : 15)) continue;
        double linea = ds.FieldGet("IMPORTE2").deref().asNumber();
        // A quarter of taken rows get a partial amount, 10 to 90 % of IMPORTE2, written back
        // before conciliating.
        if (azar(25)) {
            linea = Round(linea * entre(10, 90) / 100.0, 2);
            ds.FieldPut("IMPORTE", Value::number(linea));
            ds.Update();
        }
        c.Conciliar();
        // The sum uses IMPORTE as it reads after Conciliar.
        suma += ds.FieldGet("IMPORTE").deref().asNumber();
        ++elegidas;
    }
    c.nImporte = Round(suma, 2);
    c.CalculaImportes();
    que = std::string(cobra ? "cobro" : "pago") + " del " + formatDate(f) + " de " + std::to_string(elegidas) +
          " apuntes por " + importeTexto(c.nImporte);
    // Nothing taken refuses the step without pressing OK.
    if (elegidas == 0) return false;
    // Accepted only when OK leads to the next record.
    return c.BtnOkClick().resultado == CobroPago::Resultado::Siguiente;
}

bool Trabajo::banco(std::string& que) {
    // A statement of the first bank with one or two collections of the
    // amount of an open customer item, posted through the collections rule.
    const Rows abiertas = db().QueryArray(
        "SELECT Importe FROM Apuntes WHERE substr(Cuenta, 1, 2) = '43' AND Tipo = 'D' AND Punteo = 0 AND Importe > 0 "
        "ORDER BY ID");
    // The collection is an open customer item's amount; a random 10 to 500 when none is open, or
    // one time in ten.
    const double cobro = abiertas.empty() || azar(10) ? importe(10, 500)
                                                      : Round(abiertas[r_() % abiertas.size()][0].deref().asNumber(), 2);
    const int movimientos = azar(40) ? 2 : 1;
    // Date fields as YYMMDD: a day of March 5th in a year ending 24 gives 240305.
    const Ymd d = fromDayNumber(fecha(0));
    char yymmdd[16], importe14[32], total19[32];
    std::snprintf(yymmdd, sizeof yymmdd, "%02d%02d%02d", d.year % 100, d.month, d.day);
    const long long cts = toCents(cobro);
    // Amount in cents, zero padded to 14: 123.45 gives 00000000012345.
    std::snprintf(importe14, sizeof importe14, "%014lld", cts);
    // Count in five digits then total cents in 14: two movements of 12345 give 00002 and
    // 00000000024690.
    std::snprintf(total19, sizeof total19, "%05d%014lld", movimientos, cts * movimientos);
    // The statement starts at the bank's balance of the year (the import
    // looks for it among the file's balances).
    const std::int64_t inicial = entero(
        "SELECT IFNULL(SUM(CASE Tipo WHEN 'D' THEN 1 ELSE -1 END * CAST(ROUND(Importe * 100) AS INTEGER)), 0) FROM "
        "Apuntes WHERE Cuenta = ? AND Fecha BETWEEN ? AND ?",
        {Value::text(kBanco1), Value::date(dayNumber(srv.Periodo(), 1, 1)), Value::date(dayNumber(srv.Periodo(), 12, 31))});
    // The amount field holds no sign; the record's sign field carries 1 for negative and 2
    // otherwise.
    auto saldo14 = [](std::int64_t c) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%014lld", static_cast<long long>(c < 0 ? -c : c));
        return std::string(buf);
    };
    const std::string cuenta = "0200051332";
    std::vector<std::string> registros = {
        test::reg({"11", "2100", "0418", cuenta, "250101", "251231", inicial < 0 ? "1" : "2", saldo14(inicial), "978",
                   "3", "TITULAR"})};
    for (int i = 0; i < movimientos; ++i) {
        registros.push_back(test::movimiento("2", importe14, yymmdd, "0000000001"));
        registros.push_back(test::concepto("COBRO CLIENTE", "REMESA"));
    }
    // The closing balance adds every movement to the opening one, as the import expects.
    const std::int64_t final = inicial + cts * movimientos;
    registros.push_back(test::reg({"33", "2100", "0418", cuenta, "0000000000000000000", total19,
                                   final < 0 ? "1" : "2", saldo14(final), "978"}));
    char cuantos[16];
    // Counts every record before the end of file record, in six digits.
    std::snprintf(cuantos, sizeof cuantos, "%06zu", registros.size());
    registros.push_back(test::reg({"88", "999999999999999999", cuantos}));
    // The statement file sits next to the books and is overwritten each time.
    const fs::path extracto = fichero_.parent_path() / "extracto.n43";
    {
        std::ofstream out(extracto, std::ios::binary | std::ios::trunc);
        out << test::fichero(registros);
    }
    que = "extracto del banco 1 con " + std::to_string(movimientos) + " cobros de " + importeTexto(cobro) + " el " +
          formatDate(dayNumber(d.year, d.month, d.day));
    ImportacionBancaria imp(srv);
    CargaBancaria carga;
    // Loads the statement for bank 1 into journal 5; a refused load refuses the step.
    if (!cargaMovimientos(srv, 1, pathToAnsi(extracto), "5", imp.oRsMain, carga)) return false;
    imp.Cargado(carga);
    // Shows the first movement's error, cut to 120 characters, in the description.
    if (imp.oRsMain.RecCount() > 0) {
        imp.oRsMain.GoTop();
        const std::string error = textoMov(imp.Actual(), mov::MSGERROR);
        if (!error.empty()) que += " [" + error.substr(0, 120) + "]";
    }
    int contabilizados = 0;
    // Importa posts one movement per call until it refuses; settlements are counted before each
    // one and any lost go to perdido, reported only if the step is accepted.
    for (;;) {
        // Each movement posted on its own: none may take a settlement
        // another made.
        const auto antes = saldados(db());
        if (!imp.Importa()) break;
        ++contabilizados;
        perdido += punteosPerdidos(db(), antes);
    }
    que += ": " + std::to_string(contabilizados) + " contabilizados";
    // Accepted when at least one movement was posted.
    return contabilizados > 0;
}

// Writes a user process in the script language, lines split by CR LF, runs it through the first
// program and reads acceptance from what it printed.
bool Trabajo::proceso(std::string& que) {
    std::string texto;
    const Filas asientos = enteros("SELECT DISTINCT Asiento FROM Apuntes ORDER BY Asiento");
    const Filas lineas = enteros("SELECT ID FROM Apuntes WHERE substr(Cuenta, 1, 2) IN ('43', '40') ORDER BY ID");
    const std::string fechaTexto = toIso(fecha(15));
    // Date literal from the ISO text: 2024-03-05 gives 0d20240305.
    const std::string dia = "0d" + fechaTexto.substr(0, 4) + fechaTexto.substr(5, 2) + fechaTexto.substr(8, 2);
    // Six kinds of process, each drawn one time in six; a kind with nothing to work on refuses.
    switch (entre(0, 5)) {
        case 0:
            if (asientos.empty()) return false;
            texto = "? oConta:BorraAsiento(" + std::to_string(elige(asientos)) + ")";
            break;
        // The line's amount, or one time in three another, goes on the opposite side, balanced by
        // a bank line, and the line is settled through aPunteos.
        case 1: {
            // A collection that settles a line, as a process builds one: the
            // binding hands out a copy of aPunteos, so the list is assigned.
            if (lineas.empty()) return false;
            const std::int64_t id = elige(lineas);
            const Row l = db().QueryRow("SELECT Cuenta, Tipo, Importe FROM Apuntes WHERE ID = ?", {Value::integer(id)});
            const std::string cuenta = l[0].deref().asText();
            const bool debe = l[1].deref().asText() == "D";
            const std::string imp = importeTexto(azar(70) ? l[2].deref().asNumber() : importe(1, 300));
            texto = "oAsi := oConta:NuevoAsiento()\r\noAsi:dFecha := " + dia + "\r\noAsi:cDiario := '5'\r\n"
                    "AAdd(oAsi:aApuntes, {'" + cuenta + "', 'Cobro proceso', '" + (debe ? "H" : "D") + "', " + imp +
                    ", 0, '', 0, .T., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
                    "AAdd(oAsi:aApuntes, {'5720000001', 'Cobro proceso', '" + (debe ? "D" : "H") + "', " + imp +
                    ", 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
                    "oAsi:aPunteos := {" + std::to_string(id) + "}\r\n? oAsi:GrabaAsiento()";
            break;
        }
        case 2:
            if (asientos.empty()) return false;
            // Half the time the lines are emptied, otherwise the date is changed.
            texto = "oAsi := oConta:CargaAsiento(" + std::to_string(elige(asientos)) + ")\r\n" +
                    (azar(50) ? std::string("oAsi:aApuntes := {}\r\n") : "oAsi:dFecha := " + dia + "\r\n") +
                    "? oAsi:GrabaAsiento()";
            break;
        case 3: {
            const Filas facturas = enteros("SELECT Asiento FROM Facturas ORDER BY Asiento");
            if (facturas.empty()) return false;
            texto = "oFac := oConta:CargaFactura(" + std::to_string(elige(facturas)) + ")\r\noFac:dFecha := " + dia +
                    "\r\n" + (azar(50) ? "oFac:lCriterCaja := !oFac:lCriterCaja\r\n" : "") + "? oFac:GrabarFactura()";
            break;
        }
        case 4:
            if (lineas.empty()) return false;
            // Moves a customer or supplier line's bill to any state 1 to 9 with bank 1.
            texto = "oEfe := oConta:CargaEfecto(" + std::to_string(elige(lineas)) + ")\r\n? oEfe:NuevoEstado(" +
                    std::to_string(entre(1, 9)) + ", oEfe:nEstadoID, " + dia + ", 1)";
            break;
        default: {
            // The row at a random offset below 50; with fewer rows none comes back and the step
            // refuses.
            const Row l = db().QueryRow("SELECT Diario, Fecha FROM Apuntes ORDER BY ID LIMIT 1 OFFSET ?",
                                        {Value::integer(static_cast<std::int64_t>(r_() % 50))});
            if (l.empty()) return false;
            // The date may come back as a date or as ISO text.
            const std::string iso = l[1].deref().isDate() ? toIso(l[1].deref().asDay()) : l[1].deref().asText();
            texto = "? oConta:BorraDiario('" + l[0].deref().asText() + "', 0d" + iso.substr(0, 4) + iso.substr(5, 2) +
                    iso.substr(8, 2) + ")";
            break;
        }
    }
    que = "proceso: " + texto;
    // Cleared so only this process's output is read.
    consola_.text.clear();
    scripting::ProcesoUsuario p(runtime_, ".");
    auto res = p.ejecuta(texto, &srv, &consola_);
    // A process that does not end normally refuses the step, with its script error in the
    // description.
    if (res.fin != scripting::ProcesoUsuario::Fin::Terminado) {
        que += " [" + toUtf8(p.oScript().GetError()) + "]";
        return false;
    }
    que += " => " + consola_.text;
    // What the process printed last: .T. for a write accepted.
    return consola_.text.find(".T.") != std::string::npos;
}

bool Trabajo::defectos(std::string& que) {
    // One of four catalogue changes, each drawn one time in four.
    switch (entre(0, 3)) {
        case 0: {
            const char* tablas[] = {"TiposIva", "Etiquetas", "Diarios", "FormasDePago", "Conceptos"};
            const std::string t = elige(std::vector<std::string>(std::begin(tablas), std::end(tablas)));
            que = "RestaurarDefecto(" + t + ")";
            return srv.RestaurarDefecto(t);
        }
        case 1: {
            const std::string a = azar(50) ? "OBRA" : "VENTAS";
            // Four in ten rename to a name no other step uses; otherwise one label is renamed to
            // the other.
            const std::string b = azar(40) ? "FANTASMA" : a == "OBRA" ? "VENTAS" : "OBRA";
            que = "CambiaEtiqueta(" + a + ", " + b + ")";
            return srv.CambiaEtiqueta(a, b);
        }
        case 2: {
            // The defaults of a catalogue, edited, then brought back into the company.
            const char* tablas[] = {"TiposIva", "Etiquetas", "FormasDePago"};
            const std::string t = elige(std::vector<std::string>(std::begin(tablas), std::end(tablas)));
            // Opens the catalogue through the view the first program gives for its books.
            auto vista = srv.VistaDeDatos(db());
            DataSet ds(t);
            ds.OpenTable(*vista, t);
            // Only VAT types are edited: each row, one time in five, gets a rate 0 to 25.
            if (t == "TiposIva" && ds.GoTop()) {
                for (long i = 0; i < ds.RecCount(); ++i) {
                    ds.GoTo(i + 1);
                    if (azar(20)) {
                        // A used type keeps its rate: that save is refused, as
                        // the type dialog's would be, and the others stand.
                        ds.FieldPut("Iva", Value::number(entre(0, 25)));
                        try {
                            // A refused or failing save is cancelled and errors cleared, so the
                            // next rows and the next step start without them.
                            if (!ds.Update()) ds.Cancel();
                        } catch (const RuntimeError&) {
                            ds.Cancel();
                            db().ClearErrors();
                        }
                    }
                }
            }
            que = "EstablecerDefecto(" + t + ") y RestaurarDefecto(" + t + ")";
            // The catalogue is restored only if setting the defaults succeeded.
            return srv.EstablecerDefecto(ds) && srv.RestaurarDefecto(t);
        }
        default: {
            que = "borra la etiqueta OBRA del catalogo";
            // Deletes the label only when no line carries it, through the first program's write.
            return srv.Escribe("Borrado de etiqueta", true, [](TMyDataSource& d) {
                return d.Execute("DELETE FROM Etiquetas WHERE Nombre = 'OBRA' AND NOT EXISTS (SELECT 1 FROM "
                                 "ApuntesEtiquetas WHERE Etiqueta = 'OBRA')");
            });
        }
    }
}

// Exports one table to XML, changes one number in it and imports it back replacing rows.
bool Trabajo::impExp(std::string& que) {
    const char* tablas[] = {"TiposIva", "Apuntes", "Facturas", "Efectos", "Remesas", "ActivosApuntes", "CriterioCaja"};
    const std::string t = elige(std::vector<std::string>(std::begin(tablas), std::end(tablas)));
    const fs::path fichero = fichero_.parent_path() / "impexp.xml";
    ImpExp ie(srv);
    // A refused export refuses the step, with its message.
    if (const auto rechazo = ie.Exporta({t}, FormatoImpExp::Xml, true, pathToAnsi(fichero))) {
        que = "exporta " + t + ": " + rechazo->mensaje;
        return false;
    }
    std::string xml;
    {
        std::ifstream in(fichero, std::ios::binary);
        xml.assign(std::istreambuf_iterator<char>(in), {});
    }
    // One value changed: a number of a row becomes another.
    std::vector<std::size_t> numeros;
    // Every '>' followed by a digit or a minus marks a value that starts with a number: in
    // <Importe>12.50</Importe> the position of the 1.
    for (std::size_t p = xml.find('>'); p != std::string::npos; p = xml.find('>', p + 1))
        if (p + 1 < xml.size() && (std::isdigit(static_cast<unsigned char>(xml[p + 1])) || xml[p + 1] == '-'))
            numeros.push_back(p + 1);
    std::string cambio = "sin cambios";
    // Nine times in ten one such value is replaced, up to the next '<'.
    if (!numeros.empty() && azar(90)) {
        const std::size_t p = elige(numeros);
        const std::size_t fin = xml.find('<', p);
        const std::string viejo = xml.substr(p, fin - p);
        // A value with a point becomes an amount 0 to 2000, e.g. 12.50 by 1834.07; one without
        // becomes a whole number 0 to 30.
        const bool conDecimales = viejo.find('.') != std::string::npos;
        std::string nuevo = conDecimales ? importeTexto(importe(0, 2000)) : std::to_string(entre(0, 30));
        xml.replace(p, fin - p, nuevo);
        cambio = viejo + " por " + nuevo;
    }
    {
        std::ofstream out(fichero, std::ios::binary | std::ios::trunc);
        out << xml;
    }
    que = "exporta " + t + ", cambia " + cambio + " e importa actualizando";
    // A refusal shows its message; a failed import shows the last 400 characters of its log.
    const auto rechazo = ie.Importa({t}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, pathToAnsi(fichero));
    if (rechazo)
        que += ": " + rechazo->mensaje;
    else if (!ie.lExito)
        que += ": " + ie.cLog.substr(ie.cLog.size() > 400 ? ie.cLog.size() - 400 : 0);
    return !rechazo && ie.lExito;
}

// The first program loads, the second acts on the same file, then the first writes from what it
// loaded. marca is called just before that write, so the second program's change is no part of
// what a refused write is compared with.
bool Trabajo::segunda(std::string& que, const std::function<void()>& marca) {
    switch (entre(0, 4)) {
        // The first program loads an entry, the second deletes it, and the first saves its copy.
        case 0: {  // an entry loaded here, deleted there, saved here
            const Filas asientos = enteros("SELECT DISTINCT Asiento FROM Apuntes ORDER BY Asiento");
            if (asientos.empty()) return false;
            const std::int64_t n = elige(asientos);
            auto a = srv.CargaAsiento(n);
            if (a->lError) return false;
            const bool borrado = srv2.BorraAsiento(n);
            que = "el asiento " + std::to_string(n) + " cargado, " + (borrado ? "borrado" : "no borrado") +
                  " por el otro programa, grabado";
            marca();
            return a->GrabaAsiento();
        }
        // Invoices holding a bill in state 0; the second program moves it to state 1 before the
        // first saves the invoice.
        case 1: {  // an invoice loaded here, its bill taken into the portfolio there, saved here
            const Filas facturas = enteros(
                "SELECT DISTINCT f.Asiento FROM Facturas f JOIN Apuntes a ON a.Asiento = f.Asiento AND a.FPagoID IS "
                "NOT NULL AND a.EstadoID = 0 ORDER BY 1");
            if (facturas.empty()) return false;
            const std::int64_t n = elige(facturas);
            auto f = srv.CargaFactura(n, true);
            if (f->lError) return false;
            const std::int64_t id = entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND FPagoID IS NOT NULL AND "
                                           "EstadoID = 0 LIMIT 1",
                                           {Value::integer(n)});
            auto e = srv2.CargaEfecto(id);
            // The state is moved only if the bill loaded without error.
            const bool tomado = e->cError.empty() && e->NuevoEstado(1, 0, std::max(e->dFechaOp, fecha(0)));
            que = "la factura del asiento " + std::to_string(n) + " cargada, su efecto " +
                  (tomado ? "llevado a cartera" : "no llevado a cartera") + " por el otro programa, grabada";
            marca();
            return f->GrabarFactura();
        }
        // Remittances not yet matured. r_ is reseeded before the second program's step and again
        // after marca: the second's remesaPaso draws nothing before fecha(0) here, so both
        // programs draw the same date.
        case 2: {  // a remittance loaded here, moved on there, moved on here
            const Filas remesas = enteros("SELECT RemesaID FROM Remesas WHERE FecVencida IS NULL ORDER BY RemesaID");
            if (remesas.empty()) return false;
            const std::int64_t id = elige(remesas);
            std::string alli;
            auto rem = srv.CargaRemesa(id);
            if (!rem->cError.empty()) return false;
            const std::uint32_t semilla = static_cast<std::uint32_t>(r_());
            r_.seed(semilla);
            const bool otra = remesaPaso(alli, srv2, id);
            marca();
            r_.seed(semilla);
            // The step again, from the copy loaded before.
            const int op = rem->nOperacion();
            const std::int32_t f = std::max(fecha(0), rem->dFecha);
            bool ok = false;
            switch (rem->nEstado()) {
                case 1: ok = rem->Enviar(f); break;
                case 2:
                    ok = op == 1   ? rem->CobrarGestionCobro(f, 12.5)
                         : op == 2 ? rem->CobrarGestionDto(f, 100, 0, 0)
                                   : rem->PagarRecibos(f, 3);
                    break;
                default: ok = op == 1 ? rem->VencerGestionCobro(f) : op == 2 ? rem->VencerGestionDto(f, 0) : rem->VencerPagos(f); break;
            }
            // The state shown is the one the first program's copy reports after its step.
            que = "remesa " + std::to_string(id) + " cargada; el otro programa: " + alli + (otra ? " (hecho)" : " (no)") +
                  "; aqui el paso del estado " + std::to_string(rem->nEstado());
            return ok;
        }
        // The second program regularizes and closes, or reopens, the year; the first then saves an
        // expense of December 20 of the year it had open.
        case 3: {  // the open year read here, closed or reopened there, an entry saved here
            const bool cerrar = azar(50);
            bool hecho;
            if (cerrar) {
                // The close runs only if regularization succeeded.
                hecho = srv2.Regulariza(dayNumber(srv2.Periodo(), 12, 31), "1290000000", "Regularizacion") &&
                        srv2.Cierra("Cierre", "Apertura");
            } else {
                hecho = srv2.AnulaCierre();
            }
            auto a = srv.NuevoAsiento();
            a->cDiario = "5";
            a->dFecha = dayNumber(srv.Periodo(), 12, 20);
            const double x = importe(1, 500);
            a->AddLinea({kServicios, "Gasto", "D", x});
            a->AddLinea({kBanco1, "Gasto", "H", x});
            que = std::string("el otro programa ") + (cerrar ? "cierra" : "anula el cierre") +
                  (hecho ? "" : " (no)") + "; aqui un gasto del " + formatDate(a->dFecha);
            marca();
            return a->GrabaAsiento();
        }
        // The first program loads a bill, the second moves it on with bank 1, and the first moves
        // it from the state it loaded, with bank 2.
        default: {  // a bill loaded here, moved there, moved here from the state loaded
            const Filas lineas = enteros("SELECT DISTINCT ApunteID FROM Efectos ORDER BY 1");
            if (lineas.empty()) return false;
            const std::int64_t id = elige(lineas);
            auto e = srv.CargaEfecto(id);
            if (!e->cError.empty()) return false;
            std::string alli;
            const std::uint32_t semilla = static_cast<std::uint32_t>(r_());
            auto e2 = srv2.CargaEfecto(id);
            // Reseeded after the second load, so the second program's choice and date come from
            // the drawn seed and the first program's draws follow them.
            r_.seed(semilla);
            std::vector<int> posibles = siguientes(e2->nTipo, e2->nEstadoID);
            bool otra = false;
            if (!posibles.empty()) otra = e2->NuevoEstado(elige(posibles), e2->nEstadoID, std::max(e2->dFechaOp, fecha(0)), Value::integer(1));
            marca();
            // Next states from the state the first program loaded, not the current one.
            posibles = siguientes(e->nTipo, e->nEstadoID);
            if (posibles.empty()) return false;
            const int nuevo = elige(posibles);
            que = "efecto " + std::to_string(id) + " cargado en el estado " + std::to_string(e->nEstadoID) +
                  "; el otro programa lo cambia" + (otra ? "" : " (no)") + "; aqui al estado " + std::to_string(nuevo);
            return e->NuevoEstado(nuevo, e->nEstadoID, std::max(e->dFechaOp, fecha(0)), Value::integer(2));
        }
    }
}

// Reseeds r_ from the step's seed, so a step replayed on the same books draws the same choices,
// then does the drawn kind.
bool Trabajo::haz(const Paso& p, std::string& que, const std::function<void()>& marca) {
    r_.seed(p.semilla);
    switch (p.tipo) {
        case TipoPaso::AsientoNuevo: return asientoNuevo(que);
        case TipoPaso::AsientoCambia: return asientoCambia(que);
        // Deletes any entry.
        case TipoPaso::AsientoBorra: {
            const Filas asientos = enteros("SELECT DISTINCT Asiento FROM Apuntes ORDER BY Asiento");
            if (asientos.empty()) return false;
            const std::int64_t n = elige(asientos);
            que = "BorraAsiento(" + std::to_string(n) + ")";
            return srv.BorraAsiento(n);
        }
        case TipoPaso::DiarioBorra: {
            const Rows l = db().QueryArray("SELECT DISTINCT Diario, Fecha FROM Apuntes ORDER BY Fecha, Diario");
            if (l.empty()) return false;
            // Any journal and day pair that holds lines.
            const Row& x = l[r_() % l.size()];
            // A date read as text is parsed; one that does not parse becomes the empty day.
            const std::int32_t d = x[1].deref().isDate() ? x[1].deref().asDay() : parseIso(x[1].deref().asText()).value_or(kEmptyDay);
            que = "BorraDiario(" + x[0].deref().asText() + ", " + formatDate(d) + ")";
            return srv.BorraDiario(x[0].deref().asText(), d);
        }
        case TipoPaso::FacturaNueva: return facturaNueva(que);
        case TipoPaso::FacturaCambia: return facturaCambia(que);
        // Deletes an invoice's entry; only invoices with a positive entry number.
        case TipoPaso::FacturaBorra: {
            const Filas facturas = enteros("SELECT Asiento FROM Facturas WHERE Asiento > 0 ORDER BY Asiento");
            if (facturas.empty()) return false;
            const std::int64_t n = elige(facturas);
            que = "BorraAsiento(" + std::to_string(n) + ") de una factura";
            return srv.BorraAsiento(n);
        }
        case TipoPaso::EfectoEstado: return efectoEstado(que, srv);
        case TipoPaso::EfectoDeshaz: return efectoDeshaz(que);
        case TipoPaso::Fusion: return fusion(que);
        // Operation 1 to 5, a date of the open year and bank 1 or 2; the other dates given run
        // from January 1 of the previous year to December 31 of the next.
        case TipoPaso::RemesaNueva: {
            const int op = entre(1, 5);
            const std::int32_t f = fecha(0);
            const int banco = azar(50) ? 1 : 2;
            que = "NuevaRemesa(" + std::to_string(op) + ", " + formatDate(f) + ", banco " + std::to_string(banco) + ")";
            // Accepted when a positive remittance number comes back.
            return srv.NuevaRemesa(op, f, banco, dayNumber(srv.Periodo() - 1, 1, 1), kEmptyDay,
                                   dayNumber(srv.Periodo() - 1, 1, 1), dayNumber(srv.Periodo() + 1, 12, 31)) > 0;
        }
        case TipoPaso::RemesaPaso: return remesaPaso(que, srv);
        // Deletes a remittance that loads without error.
        case TipoPaso::RemesaBorra: {
            const Filas remesas = enteros("SELECT RemesaID FROM Remesas ORDER BY RemesaID");
            if (remesas.empty()) return false;
            const std::int64_t id = elige(remesas);
            auto rem = srv.CargaRemesa(id);
            que = "suprime la remesa " + std::to_string(id);
            return rem->cError.empty() && rem->Suprimir();
        }
        case TipoPaso::Cobro: return cobro(que);
        case TipoPaso::Banco: return banco(que);
        // A line of group 4, ticked when it is not and unticked when it is.
        case TipoPaso::Conciliado: {
            const Filas lineas = enteros(
                "SELECT ID FROM Apuntes WHERE substr(Cuenta, 1, 1) = '4' ORDER BY ID");
            if (lineas.empty()) return false;
            const std::int64_t id = elige(lineas);
            const bool punteo = !db().QueryValue("SELECT Punteo FROM Apuntes WHERE ID = ?", {Value::integer(id)})
                                     .deref()
                                     .asLogical();
            que = std::string(punteo ? "puntea" : "despuntea") + " el apunte " + std::to_string(id);
            return srv.CambiaEstadoConc(id, punteo, fecha(0));
        }
        case TipoPaso::Proceso: return proceso(que);
        // Depreciation at December 31 of the open year; accepted only if at least one charge was
        // made.
        case TipoPaso::Amortiza: {
            const std::int32_t f = dayNumber(srv.Periodo(), 12, 31);
            que = "amortizacion del ejercicio " + std::to_string(srv.Periodo());
            int n = 0;
            return srv.ActivoGeneraDotEj(f, nullptr, &n) && n > 0;
        }
        case TipoPaso::AnulaAmortiza:
            que = "anula la amortizacion del ejercicio " + std::to_string(srv.Periodo());
            return srv.ActivoAnulaDotEj();
        case TipoPaso::CuotaBorra: {
            // Deletes any depreciation charge.
            const Filas cuotas = enteros("SELECT Id FROM ActivosApuntes ORDER BY Id");
            if (cuotas.empty()) return false;
            const std::int64_t id = elige(cuotas);
            que = "BorraActivoApunte(" + std::to_string(id) + ")";
            return srv.BorraActivoApunte(id);
        }
        case TipoPaso::Regulariza:
            que = "regulariza " + std::to_string(srv.Periodo());
            return srv.Regulariza(dayNumber(srv.Periodo(), 12, 31), "1290000000", "Regularizacion");
        case TipoPaso::AnulaRegul:
            que = "anula la regularizacion de " + std::to_string(srv.Periodo());
            return srv.AnulaRegul();
        // Regularizes first when the year is not yet regularized, refusing if that fails.
        case TipoPaso::Cierra:
            que = "cierra " + std::to_string(srv.Periodo());
            if (!srv.EjercicioRegularizado() &&
                !srv.Regulariza(dayNumber(srv.Periodo(), 12, 31), "1290000000", "Regularizacion"))
                return false;
            // The print is retaken after regularizing, so a refused close is compared with books
            // already regularized.
            marca();
            return srv.Cierra("Cierre", "Apertura");
        case TipoPaso::AnulaCierre:
            // Undoes the close of the year before the open one.
            que = "anula el cierre de " + std::to_string(srv.Periodo() - 1);
            return srv.AnulaCierre();
        case TipoPaso::Defectos: return defectos(que);
        case TipoPaso::ImpExp: return impExp(que);
        case TipoPaso::Segunda: return segunda(que, marca);
        case TipoPaso::Reasigna: {
            // The movements of an account with lines moved to another: a
            // free one, a customer's or a portfolio sub-account.
            std::vector<std::string> origenes;
            // Source is any account with lines; destination is a free account or a customer or
            // portfolio sub-account.
            for (const Row& r : db().QueryArray("SELECT DISTINCT Cuenta FROM Apuntes ORDER BY Cuenta"))
                origenes.push_back(r[0].deref().asText());
            if (origenes.empty()) return false;
            std::vector<std::string> destinos(std::begin(kCuentasLibres), std::end(kCuentasLibres));
            for (const char* c : {"4310000000", "4312000000", "4315000000", "4317000000", "4360000000", "4300000002",
                                  "4010000000"})
                destinos.emplace_back(c);
            const std::string o = elige(origenes), d = elige(destinos);
            // Four in ten have no start date; no end date when there is no start or three times in
            // ten.
            const std::int32_t desde = azar(40) ? kEmptyDay : fecha(10);
            const std::int32_t hasta = desde == kEmptyDay || azar(30) ? kEmptyDay : despues(desde);
            // Side and invoice options 1 to 3 each; third parties three times in ten, deleting the
            // source once in ten.
            const int lado = entre(1, 3), facturas = entre(1, 3);
            const bool terceros = azar(30), borra = azar(10);
            que = "reasigna " + o + " a " + d + " del " + (desde == kEmptyDay ? "-" : formatDate(desde)) + " al " +
                  (hasta == kEmptyDay ? "-" : formatDate(hasta)) + " (lado " + std::to_string(lado) + ", facturas " +
                  std::to_string(facturas) + (terceros ? ", terceros" : "") + (borra ? ", borra el origen" : "") + ")";
            return srv.ReasignaCuenta(o, d, desde, hasta, borra, terceros, lado, facturas);
        }
        // kNum is no step and refuses.
        case TipoPaso::kNum: break;
    }
    return false;
}

}  // namespace

// The conductor ---------------------------------------------------------------------------------------

Conductor::Conductor(fs::path base, fs::path general)
    : base_(std::move(base)), general_(std::move(general)), trabajo_(base_.parent_path() / "Trabajo.db"),
      generalCopia_(base_.parent_path() / "General.copia") {
    // Keeps a copy of the general file so each run can start from it again.
    fs::copy_file(general_, generalCopia_, fs::copy_options::overwrite_existing);
}

// Removes the copy; a failure to remove is ignored.
Conductor::~Conductor() {
    std::error_code e;
    fs::remove(generalCopia_, e);
}

// Puts the general file back from its copy and the books back from base_, so each run starts from
// the same files.
std::optional<Hallazgo> Conductor::ejecuta(const std::vector<Paso>& pasos, std::vector<std::string>* registro) {
    fs::copy_file(generalCopia_, general_, fs::copy_options::overwrite_existing);
    fs::copy_file(base_, trabajo_, fs::copy_options::overwrite_existing);
    // Leftover SQLite -wal and -shm files of an earlier run are removed so they are not applied to
    // the fresh copy.
    for (const char* resto : {"-wal", "-shm"}) {
        std::error_code e;
        fs::remove(trabajo_.string() + resto, e);
    }
    Respuestas ui;
    // The previous interaction is put back after the Trabajo closes.
    Interaction* previa = setInteraction(&ui);
    std::optional<Hallazgo> hallado;
    {
        // Scoped so both programs close before the interaction is restored and the file copied
        // out.
        Trabajo t(trabajo_);
        // Stops at the first finding.
        for (std::size_t i = 0; i < pasos.size() && !hallado; ++i) {
            // Answers draw from their own generator, seeded from the step's seed and a fixed
            // constant, so questions asked never shift the step's draws.
            std::mt19937 preguntas(pasos[i].semilla ^ 0x5bd1e995u);
            ui.r = &preguntas;
            ui.dichos.clear();
            // Print and settlements before the step; marca may retake the print later.
            Huella antes = huella(t.srv.empresa());
            const auto punteos = saldados(t.srv.empresa());
            std::string que;
            t.perdido.clear();
            bool aceptado = false;
            std::string error;
            try {
                // marca retakes the print just before the write whose refusal must leave the books
                // unchanged.
                aceptado = t.haz(pasos[i], que, [&] { antes = huella(t.srv.empresa()); });
            } catch (const RuntimeError& e) {
                error = e.info().description + " " + e.info().operation;
            } catch (const std::exception& e) {
                error = e.what();
            }
            // Both programs clear errors and reread Config after each step, so a closed or
            // reopened year shows in the next step.
            for (test::Servicios* s : {&t.srv, &t.srv2}) {
                s->empresa().ClearErrors();
                s->oRSConfig().Refresh();
            }
            // Line like 3. Cobro/17: description [aceptado] {last message}.
            if (registro)
                registro->push_back(std::to_string(i + 1) + ". " + nombrePaso(pasos[i].tipo) + "/" +
                                    std::to_string(pasos[i].semilla) + ": " + toUtf8(que) +
                                    (aceptado ? " [aceptado]" : " [rechazado]") +
                                    (ui.dichos.empty() ? "" : " {" + toUtf8(ui.dichos.back()).substr(0, 160) + "}"));
            // An exception is a finding; any transaction left open is rolled back, ignoring a
            // failure to do so.
            if (!error.empty()) {
                // Whatever the road left open goes.
                try {
                    t.srv.empresa().RollBackTrans();
                } catch (const RuntimeError&) {
                }
                t.srv.empresa().ClearErrors();
                hallado = Hallazgo{i, "error", toUtf8(que) + ": " + toUtf8(error)};
                break;
            }
            if (aceptado) {
                // An accepted step must keep the books' rules; the first broken rule names the
                // finding.
                const std::vector<FaltaLibros> f = compruebaReglas(t.srv.empresa());
                if (!f.empty())
                    hallado = Hallazgo{i, nombreRegla(f.front().regla), toUtf8(textoFaltas(f))};
                else if (const std::string p = t.perdido + punteosPerdidos(t.srv.empresa(), punteos); !p.empty())
                    hallado = Hallazgo{i, "punteo-perdido", toUtf8(que) + ": " + toUtf8(p)};
            } else if (const std::string c = cambios(antes, huella(t.srv.empresa())); !c.empty()) {
                hallado = Hallazgo{i, "rechazo-con-cambios", toUtf8(que) + ": rechazado, y cambio " + c};
            }
        }
    }
    setInteraction(previa);
    // The books as the run left them, to look at by hand.
    if (const char* guarda = std::getenv("TALLYRA_AZAR_GUARDA"))
        fs::copy_file(trabajo_, guarda, fs::copy_options::overwrite_existing);
    return hallado;
}

// Shrinks a failing list to fewer steps that still give a finding of the same rule; each trial is
// a full run from the start files.
std::vector<Paso> Conductor::reduce(std::vector<Paso> pasos, const Hallazgo& h) {
    // Steps after the failing one are dropped first.
    if (h.paso + 1 < pasos.size()) pasos.resize(h.paso + 1);
    auto falla = [&](const std::vector<Paso>& p) {
        auto x = ejecuta(p);
        return x && x->regla == h.regla;
    };
    // Chunks of the list left out, halving their size down to one step.
    for (std::size_t trozo = std::max<std::size_t>(1, pasos.size() / 2);; trozo = std::max<std::size_t>(1, trozo / 2)) {
        bool quitado = false;
        for (std::size_t desde = 0; desde < pasos.size();) {
            std::vector<Paso> prueba = pasos;
            const std::size_t hasta = std::min(pasos.size(), desde + trozo);
            prueba.erase(prueba.begin() + static_cast<long>(desde), prueba.begin() + static_cast<long>(hasta));
            // The list is never emptied; a chunk whose removal still fails is dropped.
            if (!prueba.empty() && falla(prueba)) {
                // The rest may now fail earlier: keep the list up to its failure.
                auto x = ejecuta(prueba);
                if (x && x->paso + 1 < prueba.size()) prueba.resize(x->paso + 1);
                pasos = std::move(prueba);
                quitado = true;
            } else {
                // Only when nothing was removed does the search move on; after a removal the same
                // position holds the next steps.
                desde = hasta;
            }
        }
        // Ends only after a pass with single steps removes nothing; size 1 passes repeat while
        // they remove steps.
        if (trozo == 1 && !quitado) break;
    }
    return pasos;
}

}  // namespace tallyra::libros
