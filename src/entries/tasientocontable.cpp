// The journal entry object (see tasientocontable.h): its data, data set,
// loading, validation, reconciliation search, copy and account refresh. The
// save lives in asientograba.cpp.
#include "entries/tasientocontable.h"

#include <algorithm>
#include <map>

#include "core/date.h"
#include "core/error.h"
#include "core/hashdata.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/conciliacion.h"
#include "entries/valores.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "shell/datefuncs.h"

namespace tallyra {

using valores::dia;
using valores::enBlanco;
using valores::texto;

namespace {

// Line break that ends each message ValidaAsiento collects, so the text can be shown one problem
// per line.
const std::string kCrLf = "\r\n";

// A line record with every element of its type.
std::vector<Value> lineaVacia() {
    // Every slot gets a typed default whose width and decimals match estructuraApuntes, so lines
    // built here or in CargaAsiento have the same shape whatever the caller sets afterwards.
    std::vector<Value> r(linea::kCampos);
    r[linea::CUENTA] = Value::text("");
    r[linea::DESCRIP] = Value::text("");
    r[linea::TIPO] = Value::text("");
    r[linea::IMPORTE] = Value::number(0, 13, 2);
    r[linea::ID] = Value::integer(0, 10);
    r[linea::NOMBRE] = Value::text("");
    r[linea::SALDO] = Value::number(0, 13, 2);
    r[linea::PUNTEO] = Value::logical(false);
    r[linea::FPAGOID] = Value::integer(0, 10);
    r[linea::FECVENCIM] = Value::emptyDate();
    r[linea::FECPAGO] = Value::emptyDate();
    r[linea::TERCEROID] = Value::integer(0, 10);
    r[linea::CONCILID] = Value::integer(0, 10);
    r[linea::CTABANCO] = Value::text("");
    return r;
}

// Copies one level deep: each row that is an array is rebuilt from a copy of its item vector, and
// other rows are kept as they are. An input that is not an array yields an empty array.
Value copiaProfunda(const Value& filas) {
    std::vector<Value> out;
    if (filas.isArray())
        for (const Value& f : filas.items())
            out.push_back(f.isArray() ? Value::array(std::vector<Value>(f.items())) : f);
    return Value::array(std::move(out));
}

// The movement's error text is cleared before the assistant opens: a
// movement row (MSGERROR is its 21st field) or a record holding MSGERROR.
void limpiaMsgError(const Value& movimiento) {
    // A row with at least 21 elements has index 20 blanked. Otherwise, if the value is a hash,
    // every key whose ASCII upper case is MSGERROR has its value blanked. Anything else is left
    // untouched.
    const Value& m = movimiento.deref();
    if (m.isArray() && m.items().size() >= 21) {
        m.items()[20] = Value::text("");
    } else if (HashData* h = m.hashData()) {
        for (std::size_t i = 0; i < h->size(); ++i) {
            const Value& clave = h->pairs()[i].first;
            if (clave.isText() && upperAscii(clave.asText()) == "MSGERROR") h->valueAt(i) = Value::text("");
        }
    }
}

// Factory handed to TContaServicios, which builds entry objects through it, optionally loading an
// entry number.
std::shared_ptr<TAsientoContable> fabrica(TContaServicios& srv, std::optional<std::int64_t> asiento) {
    return std::make_shared<TAsientoContable>(srv, asiento);
}

// Registered when this library is linked in: every program that uses entry
// objects pulls in this file.
const bool registrado = (TContaServicios::SetFabricaAsiento(&fabrica), true);

}  // namespace

// Sets the same factory as `registrado` does, so programs can call it explicitly; calling it again
// installs the same pointer.
void registraAsientoContable() { TContaServicios::SetFabricaAsiento(&fabrica); }

// The field order must match the linea:: indexes, because lineaVacia fills by index and
// ActualizaCuentas addresses fields as linea::X + 1 (1-based).
std::vector<FieldDef> estructuraApuntes() {
    return {{"CUENTA", 'C', 10, 0},   {"DESCRIP", 'C', 60, 0},   {"TIPO", 'C', 1, 0},
            {"IMPORTE", 'N', 13, 2},  {"ID", 'N', 10, 0},        {"NOMBRE", 'C', 60, 0},
            {"SALDO", 'N', 13, 2},    {"PUNTEO", 'L', 1, 0},     {"FPAGOID", 'N', 10, 0},
            {"FECVENCIM", 'D', 8, 0}, {"FECPAGO", 'D', 8, 0},    {"TERCEROID", 'N', 10, 0},
            {"CONCILID", 'N', 10, 0}, {"CTABANCO", 'C', 24, 0}};
}

// Lifecycle ------------------------------------------------------------------------

TAsientoContable::TAsientoContable(TContaServicios& srv, std::optional<std::int64_t> asiento) : srv_(srv) {
    (void)registrado;
    // Init runs first so a failed load in CargaAsiento still leaves every member in its reset
    // state.
    Init();
    if (asiento) CargaAsiento(*asiento);
}

// Closes the data set only when this object created it; a data set given through SetDataset is
// just released.
TAsientoContable::~TAsientoContable() { cierraDataset(); }

// Lets one object be reused. CargaAsiento calls Init itself, so both branches start from a clean
// entry.
TAsientoContable& TAsientoContable::New(std::optional<std::int64_t> asiento) {
    if (asiento)
        CargaAsiento(*asiento);
    else
        Init();
    return *this;
}

void TAsientoContable::cierraDataset() {
    // A caller-supplied data set is detached but left open for its owner.
    if (lOwnDataset && ownDataset_) ownDataset_->Close();
    ownDataset_.reset();
    oDataset_ = nullptr;
    lOwnDataset = false;
}

// Resets the entry to a new, unsaved one: journal "1", today's date, no lines, labels,
// reconciliations or error, and the retention check on.
void TAsientoContable::Init() {
    cierraDataset();
    aEtiquet.clear();
    cDiario = "1";
    dFecha = todayDay();
    nAsiento = 0;
    cError.clear();
    lError = false;
    lCheckReten = true;
    lIva = false;
    aApuntes = Value::array();
    aPunteos.clear();
    aEstados.clear();
    nEtiquet = 0;
    lRetencion = false;
    lReadOnly = false;
    lineasCargadas_.clear();
}

// Lines and data set ---------------------------------------------------------------

std::vector<Value>& TAsientoContable::fila(long i) const { return aApuntes.items()[static_cast<std::size_t>(i)].items(); }

long TAsientoContable::NumLineas() const {
    // Reports 0 when aApuntes is not an array rather than failing.
    return aApuntes.isArray() ? static_cast<long>(aApuntes.items().size()) : 0;
}

Value TAsientoContable::Campo(long n, int campo) const {
    // The line number n is 1-based and campo is a 0-based linea:: index. Anything out of range, or
    // a row too short, gives an empty Value; for example, Campo(0, linea::CUENTA) returns nil.
    if (n < 1 || n > NumLineas() || campo < 0 || campo >= linea::kCampos) return Value();
    const Value& f = aApuntes.items()[static_cast<std::size_t>(n - 1)];
    if (!f.isArray() || f.items().size() <= static_cast<std::size_t>(campo)) return Value();
    return f.items()[static_cast<std::size_t>(campo)];
}

void TAsientoContable::AddLinea(const Linea& l) {
    // ID, NOMBRE, SALDO, PUNTEO and TERCEROID keep their empty defaults; ActualizaCuentas can fill
    // the name and balance later.
    std::vector<Value> r = lineaVacia();
    r[linea::CUENTA] = Value::text(l.cuenta);
    r[linea::DESCRIP] = Value::text(l.descrip);
    r[linea::TIPO] = Value::text(l.tipo);
    r[linea::IMPORTE] = Value::number(l.importe, 13, 2);
    r[linea::FPAGOID] = Value::integer(l.fpago, 10);
    r[linea::FECVENCIM] = Value::date(l.vencim);
    r[linea::FECPAGO] = Value::date(l.pago);
    r[linea::CONCILID] = Value::integer(l.concilId, 10);
    r[linea::CTABANCO] = Value::text(l.ctaBanco);
    if (oDataset_) {
        oDataset_->AddRow(std::move(r));  // the row lands in aApuntes and the grid sees it
    } else {
        aApuntes.items().push_back(Value::array(std::move(r)));
    }
}

DataSet& TAsientoContable::GetDataset() {
    // Built lazily over aApuntes and reused on later calls until cierraDataset drops it;
    // lOwnDataset marks it for closing.
    if (oDataset_) return *oDataset_;
    ownDataset_ = std::make_unique<DataSet>("Apuntes");
    ownDataset_->SetStructure(estructuraApuntes());
    ownDataset_->OpenArray(aApuntes);
    oDataset_ = ownDataset_.get();
    lOwnDataset = true;
    return *oDataset_;
}

DataSet& TAsientoContable::SetDataset(DataSet* ds) {
    // A null argument falls back to the object's own data set. The data set already in use is only
    // reopened over aApuntes, so it sees lines that were replaced.
    if (!ds) return GetDataset();
    if (ds == oDataset_) {
        ds->OpenArray(aApuntes);
        return *ds;
    }
    // Any previous data set is dropped before the new one is adopted. lOwnDataset stays false, so
    // this object never closes it.
    cierraDataset();
    ds->SetStructure(estructuraApuntes());
    ds->OpenArray(aApuntes);
    oDataset_ = ds;
    return *ds;
}

// Loading ----------------------------------------------------------------------------

void TAsientoContable::CargaAsiento(std::int64_t asiento) {
    // Init first: on any error return below the object is an empty entry with only nAsiento and
    // the error set.
    Init();
    nAsiento = asiento;
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds || !ds->lConnected()) {
        lError = true;
        cError = "No hay ninguna empresa activa";
        return;
    }
    Rows filas;
    std::int64_t efectos = 0;
    try {
        const Params p{Value::integer(asiento)};
        // Result columns by index: 0–6 are line data and balance, 7–11 are header fields read only
        // from the first row (journal, date, invoice flag, retention, label count), and 12–16 are
        // the remaining line fields.
        filas = ds->QueryArray(
            "SELECT a.Cuenta, a.Concepto, a.Tipo, a.Importe, a.ID, c.Nombre, c.Debe - c.Haber, a.Diario, a.Fecha, "
            "a.Iva, a.Retencion, a.Etiquetas, a.Punteo, a.FPagoID, a.FecVencim, a.FecPago, a.TerceroID "
            "FROM Apuntes a LEFT JOIN Cuentas_Saldos_Act c ON c.Cuenta = a.Cuenta WHERE a.Asiento = ? ORDER BY a.ID",
            p);
        // Any bill recorded for this entry later makes it read-only (lReadOnly).
        efectos = ds->QueryValue("SELECT COUNT(*) FROM Efectos WHERE Asiento = ?", p).deref().asInteger();
        // Labels are fetched only for an entry without an invoice whose first line says it has
        // labels.
        if (!filas.empty() && !filas.front()[9].deref().asLogical() && filas.front()[11].deref().asInteger() > 0)
            for (const Row& r : ds->QueryArray("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = ?", p))
                aEtiquet.push_back(texto(r[0]));
    } catch (const RuntimeError&) {
        // The connection's error text is kept and its errors are cleared so the data source can be
        // queried again. Labels already read are discarded.
        lError = true;
        cError = connectionErrorText(ds);
        ds->ClearErrors();
        aEtiquet.clear();
        return;
    }
    if (filas.empty()) {
        lError = true;
        cError = ansi(u8"No se econtro el asiento");
        return;
    }
    const Row& primera = filas.front();
    // Entries tied to an invoice are refused before any line is loaded; lIva tells callers why.
    if (primera[9].deref().asLogical()) {
        lError = true;
        lIva = true;
        cError = ansi(u8"Apunte contable con factura asociada, imposible editarlo directamente");
        return;
    }
    std::vector<Value>& lineas = aApuntes.items();
    lineas.reserve(filas.size());
    for (const Row& f : filas) {
        // Stored IDs are kept in load order, separate from the editable rows.
        lineasCargadas_.push_back(f[4].deref().asInteger());
        std::vector<Value> r = lineaVacia();
        r[linea::CUENTA] = Value::text(texto(f[0]));
        r[linea::DESCRIP] = Value::text(texto(f[1]));
        r[linea::TIPO] = Value::text(texto(f[2]));
        r[linea::IMPORTE] = Value::number(f[3].deref().asNumber(), 13, 2);
        r[linea::ID] = Value::integer(f[4].deref().asInteger(), 10);
        r[linea::NOMBRE] = Value::text(texto(f[5]));
        // Balance is the account's current debit minus credit, rounded to cents; for example,
        // 1200.456 − 200 becomes 1000.46.
        r[linea::SALDO] = Value::number(Round(f[6].deref().asNumber(), 2), 13, 2);
        r[linea::PUNTEO] = Value::logical(f[12].deref().asLogical());
        r[linea::FPAGOID] = Value::integer(f[13].deref().asInteger(), 10);
        r[linea::FECVENCIM] = Value::date(dia(f[14]));
        r[linea::FECPAGO] = Value::date(dia(f[15]));
        r[linea::TERCEROID] = Value::integer(f[16].deref().asInteger(), 10);
        lineas.push_back(Value::array(std::move(r)));
    }
    cDiario = texto(primera[7]);
    dFecha = dia(primera[8]);
    lIva = false;
    lRetencion = primera[10].deref().asLogical();
    nEtiquet = static_cast<int>(primera[11].deref().asInteger());
    // Validation refuses read-only entries, so an entry with bills can be shown but not passed.
    lReadOnly = efectos != 0;
    // A zero or negative label count drops any labels read.
    if (nEtiquet <= 0) aEtiquet.clear();
}

// Validation ---------------------------------------------------------------------------

bool TAsientoContable::ValidaAsiento() {
    // Same checks, with the messages discarded; cError and lError are still set.
    std::string mensajes;
    return ValidaAsiento(mensajes);
}

std::string TAsientoContable::MsgAnioAnterior() {
    return ansi(u8"Fecha inválida: el año ha de ser igual o mayor que el de la empresa");
}

std::string TAsientoContable::MsgPeriodoCerrado() { return "No se pueden borrar apuntes de periodos cerrados"; }

// Runs every check and accumulates all the messages instead of stopping at the first, so one pass
// reports everything wrong.
bool TAsientoContable::ValidaAsiento(std::string& mensajes) {
    std::string t;
    if (cDiario.find_first_not_of(' ') == std::string::npos)
        t += "Diario no asignado" + kCrLf;
    else
        // Lines of a journal the catalogue lacks count in the balances but no
        // page or journal book would offer them.
        t += msgDiarioInexistente(srv_, cDiario);
    if (dFecha == kEmptyDay) t += "Fecha no asignada" + kCrLf;
    // An empty date counts as year 0, which also triggers the year message; for example, a 2023
    // date with Periodo() 2024 fails.
    int anio = dFecha == kEmptyDay ? 0 : fromDayNumber(dFecha).year;
    if (anio < srv_.Periodo()) t += MsgAnioAnterior() + kCrLf;

    // May create the object's own data set; that one is closed again after the loop.
    DataSet& ds = GetDataset();
    // A row still being typed in a grid is part of the entry.
    if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Append) ds.Update();
    // Each line counts as it will be stored, at the cent, and the sums are
    // made in cents: what passes here balances in Apuntes and in Saldos.
    std::int64_t debe = 0, haber = 0;
    // The accounts are looked up together: one read of the file per entry.
    std::vector<std::string> cuentas;
    cuentas.reserve(static_cast<std::size_t>(ds.viewSize()));
    for (long i = 0; i < ds.viewSize(); ++i) cuentas.push_back(texto(ds.viewRow(i)[linea::CUENTA]));
    std::vector<std::string> distintas = cuentas;
    std::sort(distintas.begin(), distintas.end());
    distintas.erase(std::unique(distintas.begin(), distintas.end()), distintas.end());
    // existen is read by the same index as the sorted, deduplicated list, so each account costs
    // one lookup whatever its number of lines.
    const std::vector<bool> existen = existenCuentas(srv_, distintas);
    auto existe = [&](const std::string& c) {
        // Every code in cuentas is in distintas, so lower_bound lands on its own slot.
        auto it = std::lower_bound(distintas.begin(), distintas.end(), c);
        return existen[static_cast<std::size_t>(it - distintas.begin())];
    };
    // A bill whose payment method or third party is not there drops out of
    // the portfolio and cannot be collected: each code is looked up once.
    std::map<std::int64_t, bool> formas, terceros;
    // Memoises each lookup by code: two lines with payment method 3 make one GetFormaDePagoInfo
    // call.
    auto conocido = [](std::map<std::int64_t, bool>& vistos, std::int64_t codigo, auto&& busca) {
        auto it = vistos.find(codigo);
        if (it == vistos.end()) it = vistos.emplace(codigo, busca(codigo)).first;
        return it->second;
    };
    for (long i = 0; i < ds.viewSize(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
        const std::string n = std::to_string(i + 1);
        const Value& cuenta = r[linea::CUENTA];
        if (enBlanco(cuenta)) t += ansi(u8"Cuenta en blanco en línea ") + n + kCrLf;
        if (!existe(cuentas[static_cast<std::size_t>(i)]))
            t += "Cuenta inexistente: " + texto(cuenta) + " en registro " + n + kCrLf;
        if (const std::int64_t f = r[linea::FPAGOID].deref().asInteger();
            f != 0 && !conocido(formas, f, [&](std::int64_t c) { return !srv_.GetFormaDePagoInfo(c).empty(); }))
            t += "Forma de pago inexistente: " + std::to_string(f) + " en registro " + n + kCrLf;
        if (const std::int64_t c = r[linea::TERCEROID].deref().asInteger();
            c != 0 && !conocido(terceros, c, [&](std::int64_t k) { return srv_.ExisteTercero(Value::integer(k)); }))
            t += "Tercero inexistente: " + std::to_string(c) + " en registro " + n + kCrLf;
        if (enBlanco(r[linea::DESCRIP])) t += ansi(u8"Descripción en blanco en línea ") + n + kCrLf;
        if (enBlanco(r[linea::TIPO])) t += ansi(u8"Tipo (D/H) en blanco en línea ") + n + kCrLf;
        // Amounts are compared in cents. A type other than D or H reports no sum error of its own
        // but is added to neither side. For example, D 100.00 + D 50.50 against H 150.50 gives
        // 15050 on each side.
        const std::int64_t importe = toCents(r[linea::IMPORTE].deref().asNumber());
        if (importe == 0) t += ansi(u8"Importe cero en línea ") + n + kCrLf;
        const std::string tipo = texto(r[linea::TIPO]);
        if (tipo == "D")
            debe += importe;
        else if (tipo == "H")
            haber += importe;
    }
    // Only a data set created by GetDataset above is closed; one set by the caller stays open.
    if (lOwnDataset) cierraDataset();
    // A label the catalogue lacks could be neither seen nor renamed there.
    t += msgEtiquetasInexistentes(srv_, aEtiquet);
    if (debe != haber) t += "No coinciden las sumas de Debe y Haber" + kCrLf;
    if (lReadOnly) t += ansi(u8"Asiento de sólo lectura por tener efectos en cartera asociados") + kCrLf;
    // A bill the portfolio or a sent remittance holds is theirs to settle:
    // settled here too, its money would come twice.
    if (TMyDataSource* db = srv_.GetDSEmpresa())
        for (std::int64_t id : aPunteos)
            if (std::string motivo = apunteDeCartera(*db, id); !motivo.empty()) t += motivo + kCrLf;
    // The caller's text and cError hold the same messages; an empty text means the entry passed.
    mensajes = t;
    cError = t;
    lError = !t.empty();
    return !lError;
}

// Reconciliation search -------------------------------------------------------------------

bool TAsientoContable::Puntea(std::string& cCuenta, double nImporte, std::string_view cTipo, std::int32_t dHasta,
                              const Value& oMovimiento, bool lAsistido, std::string* cErrorPunteo) {
    // Candidate rows carry the line ID in column 0 and the account in column 1. No candidate
    // returns false without an error text.
    Rows candidatos = srv_.BuscaCuentaParaPunteo(cCuenta, nImporte, cTipo, dHasta);
    if (candidatos.empty()) return false;
    if (candidatos.size() == 1) {
        // A single match is taken without asking: the caller's account is overwritten and the ID
        // is queued in aPunteos.
        cCuenta = texto(candidatos.front()[1]);
        aPunteos.push_back(candidatos.front()[0].deref().asInteger());
        return true;
    }
    if (!lAsistido) {
        if (cErrorPunteo)
            *cErrorPunteo = ansi(u8"ERROR: Más de un registro disponible. Realice la conciliación de forma asistida.");
        return false;
    }
    // The user is there to choose; the movement, when given, is shown beside the lines.
    limpiaMsgError(oMovimiento);
    std::string cuenta;
    std::int64_t id = 0;
    // Without an assistant, or when the user cancels, the call falls through to the unresolved
    // error.
    AsistenteConciliacion* asistente = asistenteConciliacion();
    if (asistente && asistente->Run(candidatos, oMovimiento, cuenta, id)) {
        cCuenta = cuenta;
        aPunteos.push_back(id);
        return true;
    }
    if (cErrorPunteo) *cErrorPunteo = ansi(u8"ERROR: No se resolvió la ambigüedad de la operación.");
    return false;
}

// Copy and account refresh ----------------------------------------------------------------

std::shared_ptr<TAsientoContable> TAsientoContable::Clone() const {
    // The copy starts as a fresh entry (no number given) and then takes every field, with the
    // lines rebuilt by copiaProfunda.
    auto c = std::make_shared<TAsientoContable>(srv_);
    c->aApuntes = copiaProfunda(aApuntes);
    c->aPunteos = aPunteos;
    c->aEstados = aEstados;
    c->aEtiquet = aEtiquet;
    c->dFecha = dFecha;
    c->cDiario = cDiario;
    c->cError = cError;
    c->nAsiento = nAsiento;
    c->nEtiquet = nEtiquet;
    c->lError = lError;
    c->lRetencion = lRetencion;
    c->lIva = lIva;
    c->lCheckReten = lCheckReten;
    c->lReadOnly = lReadOnly;
    c->lineasCargadas_ = lineasCargadas_;
    // The clone gets its own data set over its own lines, not the original's.
    c->GetDataset();
    return c;
}

void TAsientoContable::ActualizaCuentas() {
    DataSet& ds = GetDataset();
    // Restores the cursor when the loop ends.
    KeepPosition keep(ds);
    // Field numbers are 1-based, hence linea::X + 1. Accounts that GetCuentaInfo doesn't know keep
    // their name and balance; a failed GoTo ends the pass early.
    for (long n = 1; n <= ds.RecCount(); ++n) {
        if (!ds.GoTo(n)) break;
        std::string codigo = texto(ds.FieldGet(linea::CUENTA + 1));
        std::string nombre;
        double debe = 0, haber = 0;
        if (!srv_.GetCuentaInfo(codigo, nombre, debe, haber)) continue;
        ds.FieldPut(linea::NOMBRE + 1, Value::text(nombre));
        ds.FieldPut(linea::SALDO + 1, Value::number(Round(debe - haber, 2), 13, 2));
        ds.Update();
    }
}

// Messages ----------------------------------------------------------------------------------

void TAsientoContable::ShowError(std::string_view titulo, std::string_view texto) {
    // Records the message as the entry's error as well as showing it, so cError reflects the last
    // thing shown.
    cError = std::string(texto);
    lError = true;
    srv_.ShowError(titulo, texto);
}

}  // namespace tallyra
