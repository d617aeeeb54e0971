/*
 * Keeps the lines of one journal entry in the data set oRSMain, which the entry object is bound
 * to. Holds the rules the entry dialog applies: opening a new, existing or bank-made entry, debit
 * and credit totals in cents, proposals for the next line, account lookup and saving. Alta, Edit
 * or DesdeBancos must run first: each binds oAsiento through enlaza and sets the flags that Grabar
 * reads. Grabar compares the header with what was loaded, to decide whether an unchanged existing
 * entry needs writing. For a bank entry, Grabar validates and clones instead of saving.
 */
#include "entries/editorasiento.h"

#include <algorithm>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/valores.h"
#include "masterdata/busquedas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "shell/datefuncs.h"

namespace tallyra {

using valores::recorta;
using valores::texto;

namespace {

int anio(std::int32_t fecha) { return fromDayNumber(fecha).year; }

// Amounts are turned into cents before adding, so totals compare exactly. A row whose type is
// neither "D" nor "H", such as a blank new line, adds nothing.
void sumaLinea(SumasLineas& s, const DataSet::Row& r) {
    const std::string tipo = recorta(texto(r[linea::TIPO]));
    const std::int64_t importe = toCents(r[linea::IMPORTE].deref().asNumber());
    if (tipo == "D")
        s.debe += importe;
    else if (tipo == "H")
        s.haber += importe;
}

// A sorted copy, so label lists compare regardless of order.
std::vector<std::string> ordenadas(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

double SumasLineas::Debe() const { return fromCents(debe); }
double SumasLineas::Haber() const { return fromCents(haber); }
// Positive when debits exceed credits: 10000 and 2550 cents give 74.50.
double SumasLineas::Diferencia() const { return fromCents(debe - haber); }

// Opened on an empty array, so the data set is usable before any entry is bound.
EditorAsiento::EditorAsiento(TContaServicios& srv) : srv_(srv) {
    oRSMain.SetStructure(estructuraApuntes());
    oRSMain.OpenArray(Value::array());
}

EditorAsiento::~EditorAsiento() {
    // The entry object lets go of the page's data set before it goes.
    oAsiento.reset();
    oCopia.reset();
}

void EditorAsiento::CargaListas() {
    aConceptos = srv_.ArrayConceptos();
    aEtiquetas = srv_.GetEtiquetas();
}

// A null entry leaves the data set unbound, but GoTop still runs.
void EditorAsiento::enlaza(std::shared_ptr<TAsientoContable> asiento) {
    oAsiento = std::move(asiento);
    if (oAsiento) oAsiento->SetDataset(&oRSMain);
    oRSMain.GoTop();
}

// Opening -----------------------------------------------------------------------------------

bool EditorAsiento::Alta(std::int32_t& fecha) {
    lAlta = true;
    lModify = false;
    lROnly = false;
    // An empty date is replaced through FORCEYEAR with the active period, and handed back through
    // the reference.
    if (fecha == kEmptyDay) fecha = FORCEYEAR(Value(), srv_.Periodo());
    // The number is only probable (lProbable) until saved. A number of zero or less stops the
    // opening before any entry is bound.
    nNumero = srv_.GetSiguienteAsiento(false);
    lProbable = true;
    if (nNumero <= 0) return false;
    enlaza(srv_.NuevoAsiento());
    return true;
}

bool EditorAsiento::Edit(std::int64_t asiento) {
    lAlta = false;
    lModify = false;
    lROnly = false;
    lProbable = false;
    nNumero = asiento;
    // A number of zero or less opens an empty entry object but keeps lAlta false.
    if (asiento <= 0) {
        enlaza(srv_.NuevoAsiento());
        return true;
    }
    auto a = srv_.CargaAsiento(asiento);
    if (!a || a->lError) {
        interaction().info(a ? a->cError : std::string(), "");
        return false;
    }
    // The loaded header is kept so that CabeceraCambiada can tell later whether the dialog changed
    // it.
    diarioCargado_ = a->cDiario;
    fechaCargada_ = a->dFecha;
    etiquetasCargadas_ = a->aEtiquet;
    enlaza(std::move(a));
    // An entry from a year before the active period opens read-only, after the message.
    if (anio(oAsiento->dFecha) < srv_.Periodo()) {
        interaction().info(msgModificarPeriodoCerrado(), "");
        lROnly = true;
    }
    return true;
}

// lBanco is set on both paths, so Grabar validates and clones instead of saving. A given entry is
// bound as loaded, without Edit's closed-year check. Otherwise a new entry starts from the bank
// line: "D" for an income, with the amount rounded to 2 decimals.
bool EditorAsiento::DesdeBancos(const MovimientoBanco& m, std::shared_ptr<TAsientoContable> asiento) {
    lBanco = true;
    lModify = false;
    lROnly = false;
    if (asiento) {
        lAlta = false;
        lProbable = false;
        nNumero = asiento->nAsiento;
        diarioCargado_ = asiento->cDiario;
        fechaCargada_ = asiento->dFecha;
        etiquetasCargadas_ = asiento->aEtiquet;
        enlaza(std::move(asiento));
        return true;
    }
    lAlta = true;
    nNumero = srv_.GetSiguienteAsiento(false);
    lProbable = true;
    auto a = srv_.NuevoAsiento();
    a->cDiario = m.diario;
    a->dFecha = m.fecha;
    a->AddLinea({m.cuenta, "", m.ingreso ? "D" : "H", Round(m.importe, 2)});
    enlaza(std::move(a));
    oAsiento->ActualizaCuentas();
    // GoTop again after ActualizaCuentas, so the grid starts at the first line.
    oRSMain.GoTop();
    return true;
}

// Totals --------------------------------------------------------------------------------------

SumasLineas EditorAsiento::suma(long excluida) const {
    // Passing -1 as excluida matches no row, so every line in the view is summed.
    SumasLineas s;
    for (long i = 0; i < oRSMain.viewSize(); ++i)
        if (i != excluida) sumaLinea(s, oRSMain.viewRow(i));
    return s;
}

SumasLineas EditorAsiento::ActualizaTotales() const { return suma(-1); }

SumasLineas EditorAsiento::TotalesOtras() const {
    // A new line is not yet among the lines; an existing one is the current row.
    if (oRSMain.State() == DataSetState::Append || oRSMain.Eof()) return suma(-1);
    // RecNo counts from 1: on the third row, view row 2 is left out.
    return suma(oRSMain.RecNo() - 1);
}

bool EditorAsiento::PuedeAceptar(bool soloLectura) const {
    // An entry that is read-only, has no lines or does not pass Cuadra cannot be accepted.
    if (lROnly || soloLectura || oRSMain.RecCount() == 0) return false;
    return ActualizaTotales().Cuadra();
}

// Line rules -------------------------------------------------------------------------------------

bool EditorAsiento::ponCuenta(bool encontrada, const std::string& codigo, const std::string& nombre, double saldo) {
    // FieldPut and FieldGet take linea's index plus one, while viewRow rows are indexed by it
    // directly. An account not found clears all three fields and leaves the balance at 0.
    oRSMain.FieldPut(linea::CUENTA + 1, Value::text(encontrada ? codigo : std::string()));
    oRSMain.FieldPut(linea::NOMBRE + 1, Value::text(encontrada ? nombre : std::string()));
    oRSMain.FieldPut(linea::SALDO + 1, Value::number(encontrada ? Round(saldo, 2) : 0.0, 13, 2));
    return encontrada;
}

// The typed code goes through cuentaTecleada first, and the resulting code is what gets written
// back. BuscaCuenta searches with the text as it stands.
bool EditorAsiento::SalidaCuenta() {
    std::string codigo = recorta(texto(oRSMain.FieldGet(linea::CUENTA + 1)));
    codigo = cuentaTecleada(codigo);
    std::string nombre;
    double saldo = 0;
    bool ok = buscaCuenta(srv_, codigo, nombre, saldo);
    return ponCuenta(ok, codigo, nombre, saldo);
}

bool EditorAsiento::BuscaCuenta() {
    std::string codigo = recorta(texto(oRSMain.FieldGet(linea::CUENTA + 1)));
    std::string nombre;
    double saldo = 0;
    bool ok = buscaCuenta(srv_, codigo, nombre, saldo);
    return ponCuenta(ok, codigo, nombre, saldo);
}

// Proposes the side that would balance the other lines: debits 100 over credits give "H", and
// balanced lines give "".
std::string EditorAsiento::TipoPropuesto() const {
    SumasLineas s = TotalesOtras();
    if (s.debe > s.haber) return "H";
    if (s.debe < s.haber) return "D";
    return {};
}

// The difference itself: debits 150.00 and credits 40.00 propose 110.00.
double EditorAsiento::ImportePropuesto() const {
    SumasLineas s = TotalesOtras();
    return fromCents(s.debe > s.haber ? s.debe - s.haber : s.haber - s.debe);
}

std::optional<std::string> EditorAsiento::ConceptoPorNumero(std::string_view typed) const {
    std::string t = recorta(typed);
    // Only 1 to 9 digits are taken, so stol cannot overflow and signs or inner spaces are refused;
    // "3" picks the third concept.
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long n = std::stol(t);
    if (n < 1 || n > static_cast<long>(aConceptos.size())) return std::nullopt;
    return ConceptoElegido(aConceptos[static_cast<std::size_t>(n - 1)]);
}

std::string EditorAsiento::ConceptoElegido(std::string_view item) {
    // The item's first four characters are dropped and a space is added after the rest; an item of
    // four characters or fewer gives " ".
    return std::string(item.size() > 4 ? item.substr(4) : std::string_view()) + " ";
}

std::optional<std::string> EditorAsiento::RepiteDescripcion() const {
    // Offered only when the field is empty and the entry does not balance. The text returned is
    // the description stored at the current record's position in the view. Nothing is returned
    // when that position lies outside the view.
    if (!recorta(texto(oRSMain.FieldGet(linea::DESCRIP + 1))).empty()) return std::nullopt;
    if (oRSMain.RecCount() == 0 || ActualizaTotales().Cuadra()) return std::nullopt;
    long actual = oRSMain.RecNo() - 1;
    if (actual < 0 || actual >= oRSMain.viewSize()) return std::nullopt;
    std::string d = texto(oRSMain.viewRow(actual)[linea::DESCRIP]);
    if (recorta(d).empty()) return std::nullopt;
    return d;
}

std::optional<std::string> EditorAsiento::TeclaTipo(std::string_view typed) {
    // Only a single key counts: "d", "D" or "+" give debit, and "h", "H" or "-" give credit.
    if (typed.size() != 1) return std::nullopt;
    switch (typed[0]) {
        case 'd':
        case 'D':
        case '+': return std::string("D");
        case 'h':
        case 'H':
        case '-': return std::string("H");
        default: return std::nullopt;
    }
}

// The grid's events -------------------------------------------------------------------------------

bool EditorAsiento::LineaGrabada(long fila) {
    // A line counts as written only with both an account and a type; it then marks the entry
    // modified for Grabar.
    if (fila < 0 || fila >= oRSMain.viewSize()) return false;
    const DataSet::Row& r = oRSMain.viewRow(fila);
    if (recorta(texto(r[linea::CUENTA])).empty() || recorta(texto(r[linea::TIPO])).empty()) return false;
    lModify = true;
    return true;
}

// True only for valor 1, on a new writable entry, in Browse state, while the lines still do not
// balance.
bool EditorAsiento::DebeAnadirLinea(long valor) const {
    return valor == 1 && lAlta && !lROnly && oRSMain.State() == DataSetState::Browse &&
           !ActualizaTotales().Cuadra();
}

// Dates -------------------------------------------------------------------------------------------------

std::optional<std::string> EditorAsiento::FechaFueraDeRango(std::int32_t fecha) const {
    const int periodo = srv_.Periodo();
    // For period P, accepted dates run from FIRSTDAYYEAR of P to LASTDAYYEAR of P+1, two years in
    // all; an empty day is always out of range.
    if (fecha != kEmptyDay && fecha >= FIRSTDAYYEAR(Value::integer(periodo)) &&
        fecha <= LASTDAYYEAR(Value::integer(periodo + 1)))
        return std::nullopt;
    return "Fecha fuera de rango (" + formatDate(fecha) + ")";
}

// Accepting --------------------------------------------------------------------------------------------

bool EditorAsiento::CabeceraCambiada(std::string_view diario, std::int32_t fecha,
                                     const std::vector<std::string>& etiquetas) const {
    // The journal is compared exactly, without trimming. Labels are compared sorted, so reordering
    // them is no change.
    return std::string(diario) != diarioCargado_ || fecha != fechaCargada_ ||
           ordenadas(etiquetas) != ordenadas(etiquetasCargadas_);
}

EditorAsiento::Resultado EditorAsiento::Grabar(std::string_view diario, std::int32_t fecha,
                                               const std::vector<std::string>& etiquetas) {
    if (!oAsiento) return Resultado::Parado;
    // The range check comes before the year check, so its message wins.
    if (!srv_.FechaEnRango(fecha)) {
        interaction().info(ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:") +
                               "\r\n\r\n'Fichero->Rango de trabajo'",
                           "");
        return Resultado::Parado;
    }
    // The entry object refuses a year before the active one: told once, before anything is written.
    if (fecha != kEmptyDay && anio(fecha) < srv_.Periodo()) {
        interaction().info(TAsientoContable::MsgAnioAnterior(), "");
        return Resultado::Parado;
    }
    // An existing entry whose journal, date or labels changed is modified
    // too: leaving it unsaved would drop the change without a word.
    const bool cabecera = CabeceraCambiada(diario, fecha, etiquetas);
    // An existing entry with no line or header change closes without writing.
    if (!lAlta && !lModify && !cabecera && !lBanco) return Resultado::Cerrar;
    // The header is copied before either branch, so a bank clone carries it too.
    oAsiento->cDiario = std::string(diario);
    oAsiento->dFecha = fecha;
    oAsiento->aEtiquet = etiquetas;
    if (lBanco) {
        // Checked as a save checks it: what the import would refuse later is
        // told here, where the lines can still be mended.
        if (!oAsiento->ValidaAsiento()) {
            srv_.ShowError("Grabar asiento contable", oAsiento->cError);
            return Resultado::Parado;
        }
        // Nothing is written here: the validated clone is kept in oCopia for the caller.
        oCopia = oAsiento->Clone();
        return Resultado::Copia;
    }
    // On failure the flags stay as they were, so a later accept tries again.
    if (!oAsiento->GrabaAsiento()) return Resultado::Fallo;
    // Saved: nothing left to lose.
    lModify = false;
    // The loaded header becomes what was written, so the next comparison starts from it.
    diarioCargado_ = std::string(diario);
    fechaCargada_ = fecha;
    etiquetasCargadas_ = etiquetas;
    if (!lAlta) return Resultado::Cerrar;
    // Ready for the next entry: the next free number and a fresh object.
    nNumero = srv_.GetSiguienteAsiento(false);
    lProbable = true;
    lModify = false;
    enlaza(srv_.NuevoAsiento());
    return Resultado::Siguiente;
}

// The entry report -------------------------------------------------------------------------------------

std::unique_ptr<TReport> EditorAsiento::Informe(std::int32_t fecha, std::optional<ReportCompany> empresa,
                                                bool pijama) {
    auto rep = std::make_unique<TReport>(std::move(empresa), pijama);
    const std::string titulo =
        ansi(u8"*** Asiento Nº ") + std::to_string(nNumero) + " de fecha " + formatDate(fecha) + " ***";
    rep->jobName = titulo;
    rep->addHeader(std::string());
    rep->addTitle(titulo);
    DataSet& ds = oRSMain;
    // Each column reads the data set's current row when the report prints, not now. The report
    // holds oRSMain by reference, so it is valid only while this editor lives.
    auto campo = [&ds](int c) { return [&ds, c] { return ds.FieldGet(c + 1); }; };
    // A row's amount goes in the Debe column only for "D" and in Haber only for "H"; the other
    // column gets 0.
    auto lado = [&ds](const char* tipo) {
        return [&ds, tipo] {
            bool es = recorta(texto(ds.FieldGet(linea::TIPO + 1))) == tipo;
            return Value::number(es ? ds.FieldGet(linea::IMPORTE + 1).deref().asNumber() : 0.0, 13, 2);
        };
    };
    rep->addColumn({"Cuenta"}, campo(linea::CUENTA), {}, 10);
    rep->addColumn({ansi(u8"Descripción")}, campo(linea::DESCRIP), {}, 40);
    rep->addColumn({"Debe"}, lado("D"), "999,999,999.99", 13, true);
    rep->addColumn({"Haber"}, lado("H"), "999,999,999.99", 13, true);
    rep->pageTotals = false;
    // The report walks the rows by moving oRSMain's own current record, from GoTop until Eof.
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

}  // namespace tallyra
