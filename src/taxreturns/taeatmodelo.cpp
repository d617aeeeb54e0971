/*
 * Computes one tax-return model. The constructor loads the model's field rows and scripts from the
 * services, and LoadData fetches the period's source data. Calculate then runs the
 * pre-calculation, the field scripts by level 0 to 4 and the post-calculation; the results can be
 * checked, exported as fixed-width text or printed. Scripts reach the engine through a private
 * MODELO variable and its accessors (Casilla, Posicion, GetFactData, GetRetenData, SaldoCuenta),
 * which read the source data or read and write the value column of oRsCampos. While a script run
 * lasts, a Guardia installs the time watch that detencion consults; once onEnd has released the
 * script, Calculate returns false and Reglas and Periodos answer nothing.
 */
#include "taxreturns/taeatmodelo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/treport.h"
#include "scripting/programfunctions.h"
#include "scripting/tscript.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/datefuncs.h"
#include "shell/smallfuncs.h"
#include "shell/typedtext.h"
#include "taxreturns/expvalor.h"
#include "xbase/library.h"
#include "xbase/variables.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

const char* const kCrLf = "\r\n";

// Check's test of an empty value: nil, a blank text, zero, false or an empty date; a value of any
// other kind never counts as empty.
bool vacio(const Value& valor) {
    const Value& v = valor.deref();
    if (v.isNil()) return true;
    if (v.isText()) return sqlcond::allTrim(v.asText()).empty();
    if (v.isNumber()) return v.asNumber() == 0;
    if (v.isLogical()) return !v.asLogical();
    if (v.isDate()) return v.isEmptyDate();
    return false;
}

// True for a true logical or a non-zero number; a text or nil is false.
bool logico(const Value& valor) {
    const Value& v = valor.deref();
    if (v.isLogical()) return v.asLogical();
    return v.isNumber() && v.asNumber() != 0;
}

// The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
std::int64_t entero(const Value& v) { return static_cast<std::int64_t>(valorNumerico(v)); }

std::string texto(const Value& v) { return valorComoTexto(v); }

std::string numeroTexto(std::int64_t n) { return std::to_string(n); }

// The rows of the source data, in the order of their first contribution.
struct FilaIva {
    // The row's kind; separaAbonos appends "A" to the kind of a credit note's contribution, so "S"
    // becomes "SA".
    std::string tipo;
    std::int64_t clave = 0;
    double porcen = 0;
    double base = 0;
    double cuota = 0;
    bool recargo = false;
    bool deduc = false;
    bool autorep = false;
    bool igic = false;
};

// The rows of a VAT summary data set.
std::vector<FilaIva> filasIva(const DataSet& ds) {
    // FieldPos gives a 1-based position and 0 for a missing column, in which case at() answers nil
    // instead of reading outside the row.
    int cTipo = ds.FieldPos("TIPO"), cClave = ds.FieldPos("CLAVE"), cPorcen = ds.FieldPos("PORCEN"),
        cBase = ds.FieldPos("BASE"), cCuota = ds.FieldPos("CUOTA"), cRec = ds.FieldPos("RECARGO"),
        cDed = ds.FieldPos("DEDUC"), cAuto = ds.FieldPos("AUTOREP"), cIgic = ds.FieldPos("ESIGIC");
    std::vector<FilaIva> filas;
    // Only the rows of the data set's current view are read.
    for (long i = 0; i < ds.viewSize(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
        auto at = [&r](int pos) { return pos > 0 ? r[static_cast<std::size_t>(pos - 1)].deref() : Value(); };
        filas.push_back({texto(at(cTipo)), entero(at(cClave)), valorNumerico(at(cPorcen)), valorNumerico(at(cBase)),
                         valorNumerico(at(cCuota)), logico(at(cRec)), logico(at(cDed)), logico(at(cAuto)),
                         logico(at(cIgic))});
    }
    return filas;
}

}  // namespace

// Periods ---------------------------------------------------------------------------

PeriodoAeat periodoAeat(int ejercicio, const std::string& periodo) {
    // Quarters cover three months and point back to the quarter before, 1T to 4T of the previous
    // exercise; "A" covers the whole year and points to the previous year's "A".
    PeriodoAeat p;
    int desde = 0, hasta = 0;
    if (periodo == "1T") {
        desde = 1, hasta = 3, p.perAnt = "4T", p.ejeAnt = ejercicio - 1;
    } else if (periodo == "2T") {
        desde = 4, hasta = 6, p.perAnt = "1T", p.ejeAnt = ejercicio;
    } else if (periodo == "3T") {
        desde = 7, hasta = 9, p.perAnt = "2T", p.ejeAnt = ejercicio;
    } else if (periodo == "4T") {
        desde = 10, hasta = 12, p.perAnt = "3T", p.ejeAnt = ejercicio;
    } else if (periodo == "A") {
        desde = 1, hasta = 12, p.perAnt = "A", p.ejeAnt = ejercicio - 1;
    } else {
        // A month: its numeric value, and no previous period.
        desde = hasta = static_cast<int>(numberFromText(periodo).asNumber());
    }
    // A month outside 1 to 12 (such as "13") or an exercise below 1 leaves valido false and the
    // dates unset, so LoadData fetches no source data.
    if (desde < 1 || hasta > 12 || ejercicio < 1) return p;
    p.fecIni = dayNumber(ejercicio, desde, 1);
    // 2T of 2024 runs from 1 April to 30 June; the last day comes from daysInMonth, so "02" of
    // 2024 ends on the 29th.
    p.fecFin = dayNumber(ejercicio, hasta, daysInMonth(ejercicio, hasta));
    p.valido = true;
    return p;
}

// Possible values ----------------------------------------------------------------------

std::vector<std::string> lineasValores(const std::string& textoValores) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // pos may equal the size after a final LF; the empty piece read there is dropped like any
    // empty line.
    while (pos <= textoValores.size()) {
        std::size_t fin = textoValores.find('\n', pos);
        std::string linea = textoValores.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos);
        // The CR before an LF is dropped, so CRLF and LF texts give the same lines.
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        // Empty and blank lines are dropped, except a line beginning with a blank: " - Ninguno" is
        // kept as the choice whose value part is empty.
        if (!sqlcond::allTrim(linea).empty() || (!linea.empty() && linea.front() == ' ')) out.push_back(linea);
        if (fin == std::string::npos) break;
        pos = fin + 1;
    }
    return out;
}

// The value part of a choice: "01 - Enero" gives "01", " - Ninguno" gives an empty text, and a
// line without blanks comes back whole.
std::string valorDeLinea(const std::string& linea) { return linea.substr(0, linea.find(' ')); }

// The printed text of a value: numbers with fourteen digits and no decimals for type 2 (two
// decimals for any other type), dates in the date format, anything else as its text.
std::string VALTRANS(const Value& valor, int tipo, const std::string& valoresPosibles) {
    const Value& v = valor.deref();
    std::string s;
    if (v.isNumber())
        s = transform(Value::number(v.asNumber()), SMARTPICT(14, tipo == 2 ? 0 : 2), PictureSettings{});
    else if (v.isDate())
        s = formatDate(v.asDay());
    else
        s = texto(v);
    if (!valoresPosibles.empty()) {
        // A number is looked up by its plain text, not by the picture: 2 with lines "1 - Sí" and
        // "2 - No" prints the trimmed "2 - No"; the first line beginning with the text wins.
        std::string buscado = v.isNumber() ? valorComoTexto(v) : s;
        for (const std::string& l : lineasValores(valoresPosibles))
            if (l.compare(0, buscado.size(), buscado) == 0) return sqlcond::allTrim(l);
    }
    return s;
}

// The engine --------------------------------------------------------------------------------

std::function<void(TAeatModelo&)> TAeatModelo::editor;
// Hooks for the boxes form and the report preview; while they are empty, Edit and Print show
// nothing.
std::function<void(TReport&)> TAeatModelo::previsualizar;

std::shared_ptr<TAeatModelo> TAeatModelo::New(TContaServicios& srv, std::int64_t modelo, double version) {
    // The program's shared script runtime is used unless one is given.
    return New(srv, modelo, version, scripting::programScripts());
}

std::shared_ptr<TAeatModelo> TAeatModelo::New(TContaServicios& srv, std::int64_t modelo, double version,
                                              scripting::ScriptRuntime& runtime) {
    registerModeloBinding();
    return std::shared_ptr<TAeatModelo>(new TAeatModelo(srv, modelo, version, runtime));
}

TAeatModelo::TAeatModelo(TContaServicios& srv, std::int64_t modelo, double version,
                         scripting::ScriptRuntime& runtime)
    : HostObject("TAEATMODELO"), srv_(&srv) {
    nModelo = modelo;
    // The version is rounded to cents before it selects the model's rows.
    nVersion = Round(version, 2);
    TContaServicios::CabeceraModelo cabecera;
    // The field rows fill oRsCampos; the header gives the name, the data origin, the two scripts
    // and whether the model may be exported.
    srv.DatasetModeloAeat(oRsCampos, nModelo, nVersion, &cabecera);
    cNombre = cabecera.Nombre;
    nOrigenDatos = cabecera.OrigenDatos;
    cPreCalc = cabecera.PreCalc;
    cPostCalc = cabecera.PostCalc;
    lExportable = cabecera.Exportable;
    // Today, until the caller sets the run's date.
    dFecha = todayDay();
    oScript = std::make_unique<scripting::TScript>(runtime);
    oScript->lPreprocess = true;
    oScript->profile = scripting::ScriptProfile::TaxModel;
    oScript->cIncludePath = scripting::rutaInclude(srv.cScriptDir());
    // The script time bound used by every Guardia of this engine.
    Limite.maximo = scripting::tiempoMaximoScripts();
}

TAeatModelo::~TAeatModelo() = default;

void TAeatModelo::onEnd() {
    // Releases what LoadData and the constructor built; oScript is null afterwards, which
    // Calculate, Reglas and Periodos test for.
    oRsData.reset();
    oRsAnt.reset();
    oRsCampos.Close();
    if (oScript) oScript->End();
    oScript.reset();
}

long TAeatModelo::NumCampos() const { return static_cast<long>(oRsCampos.Rows().items().size()); }

// columna is 1-based and fila must be in range. A row shorter than columna is grown with nils, so
// a working column such as the value can be written on any row.
Value& TAeatModelo::celda(long fila, int columna) {
    std::vector<Value>& r = oRsCampos.Rows().items()[static_cast<std::size_t>(fila)].items();
    if (r.size() < static_cast<std::size_t>(columna)) r.resize(static_cast<std::size_t>(columna));
    return r[static_cast<std::size_t>(columna - 1)];
}

// Reads are bounds-checked: an unknown row or a column past the row's end answers nil, and the
// value is dereferenced into a copy.
Value TAeatModelo::Campo(long fila, int columna) const {
    if (fila < 0 || fila >= NumCampos()) return {};
    const std::vector<Value>& r = oRsCampos.Rows().items()[static_cast<std::size_t>(fila)].items();
    return static_cast<std::size_t>(columna) <= r.size() ? r[static_cast<std::size_t>(columna - 1)].deref() : Value();
}

void TAeatModelo::SetValor(long fila, Value v) {
    if (fila < 0 || fila >= NumCampos()) return;
    // Only values set while the levels run are recorded, one slot per row, so cambiadoTrasCalculo
    // can tell a person's change from the calculation's.
    if (calculando_) {
        if (calculado_.size() < static_cast<std::size_t>(NumCampos()))
            calculado_.resize(static_cast<std::size_t>(NumCampos()));
        calculado_[static_cast<std::size_t>(fila)] = v.deref();
    }
    celda(fila, kValor) = std::move(v);
}

bool TAeatModelo::cambiadoTrasCalculo(long fila) const {
    // Never calculated: what it holds is not the calculation's.
    if (static_cast<std::size_t>(fila) >= calculado_.size() || !calculado_[static_cast<std::size_t>(fila)])
        return true;
    const Value& antes = *calculado_[static_cast<std::size_t>(fila)];
    const Value ahora = Campo(fila, kValor);
    // Numbers compare with a tolerance and texts trimmed: a calculated 10 with 10.00 typed, or
    // "AB" with "AB  ", counts as unchanged.
    if (TipoCampo(fila) >= 2) return std::fabs(valorNumerico(antes) - valorNumerico(ahora)) > 1e-9;
    return sqlcond::allTrim(texto(antes)) != sqlcond::allTrim(texto(ahora));
}

// 0 for a row with no type or out of range.
int TAeatModelo::TipoCampo(long fila) const { return static_cast<int>(entero(Campo(fila, kTipo))); }

std::string TAeatModelo::Titulo() const {
    char anio[16];
    // %4d pads the exercise to four places, so 0 shows as "   0".
    std::snprintf(anio, sizeof anio, "%4d", nEjercicio);
    // For example "Modelo 303 - IVA - Ejercicio: 2024 - Periodo: 1T".
    return "Modelo " + numeroTexto(nModelo) + " - " + cNombre + " - Ejercicio: " + anio + " - Periodo: " + cPeriodo;
}

// Source data ----------------------------------------------------------------------------

bool TAeatModelo::LoadData(int ejercicio, const std::string& periodo) {
    nEjercicio = ejercicio;
    cPeriodo = periodo;
    // The exercise, period, dates and previous period are kept for the data accessors, the
    // history, the export and the title.
    PeriodoAeat p = periodoAeat(ejercicio, periodo);
    dFecIni = p.fecIni;
    dFecFin = p.fecFin;
    cPerAnt = p.perAnt;
    nEjeAnt = p.ejeAnt;
    oRsData.reset();
    if (p.valido) {
        // Origin 1 reads the VAT summary, which then has its credit notes split off; any other
        // origin reads withholdings.
        if (nOrigenDatos == 1) {
            oRsData = srv().ResumenIvaAeat(dFecIni, dFecFin);
            separaAbonos();
        } else {
            oRsData = srv().ResumenRetenAeat(dFecIni, dFecFin);
        }
    }
    // When no valid period or no data came back, an empty set named "ResumenIvaAeat" is made, so
    // later reads find no rows rather than a null.
    if (!oRsData) oRsData = std::make_unique<DataSet>("ResumenIvaAeat");
    // The previous period's saved boxes, read by CasillaAnt.
    oRsAnt = srv().DatasetModelosHistorico(nModelo, nEjeAnt, cPerAnt);
    // True only when the source data has records.
    return oRsData->RecCount() > 0;
}

void TAeatModelo::separaAbonos() {
    // The summary as the services give it, then every contribution of a
    // credit note moved from its row to a row of kind "RA" or "SA".
    std::vector<FilaIva> filas = filasIva(*oRsData);
    // Finds the row with the same kind, key, rate to the cent and flags, or appends one with zero
    // amounts; rows keep the order of their first use.
    auto fila = [&filas](const FilaIva& k) -> FilaIva& {
        for (FilaIva& f : filas)
            if (f.tipo == k.tipo && f.clave == k.clave && sameCents(f.porcen, k.porcen) && f.recargo == k.recargo &&
                f.deduc == k.deduc && f.autorep == k.autorep && f.igic == k.igic)
                return f;
        filas.push_back(k);
        filas.back().base = filas.back().cuota = 0;
        return filas.back();
    };
    // Moves one contribution from the row of kind k to the row of kind k + "A", both rounded to
    // cents, so the rows' total stays the same. A credit note of base -100 on an "S" row of base
    // 1000 leaves that row at 1100 and puts -100 on "SA".
    auto mueve = [&fila](FilaIva k, double base, double cuota) {
        FilaIva& de = fila(k);
        de.base = Round(de.base - base, 2);
        de.cuota = Round(de.cuota - cuota, 2);
        k.tipo += "A";
        // This second call may append and move the vector; de is not used after it.
        FilaIva& a = fila(k);
        a.base = Round(a.base + base, 2);
        a.cuota = Round(a.cuota + cuota, 2);
    };

    // VAT type details per code, asked of the services once per code; an empty record makes the
    // code be skipped.
    std::map<std::int64_t, Record> tipos;
    // Class 2 gives kind "R", class 1 kind "S".
    for (int clase : {2, 1}) {
        std::unique_ptr<DataSet> facturas = srv().ListadoIva(clase, dFecIni, dFecFin, Value(), Value(), 3, false);
        DataSet& f = *facturas;
        for (f.GoTop(); !f.Eof(); f.Skip()) {
            // Only credit notes (rows with a credited document) outside cash basis are taken here;
            // cash-basis ones are counted below by their payments.
            if (sqlcond::allTrim(texto(f.FieldGet("ABONADOC"))).empty() || logico(f.FieldGet("CRITCAJA"))) continue;
            std::string kind = clase == 1 ? "S" : "R";
            // Each invoice has up to three VAT lines, fields suffixed 1 to 3; a code of 0 or less
            // is an unused line.
            for (int n = 1; n <= 3; ++n) {
                std::string d = std::to_string(n);
                std::int64_t codigo = entero(f.FieldGet("CODIVA" + d));
                if (codigo <= 0) continue;
                auto it = tipos.find(codigo);
                if (it == tipos.end()) it = tipos.emplace(codigo, srv().GetIvaInfo(codigo)).first;
                const Record& t = it->second;
                if (t.empty()) continue;
                double base = valorNumerico(f.FieldGet("BASE" + d));
                FilaIva k{kind, t.integer("ClaveHacienda"), Round(t.number("Iva"), 2), 0, 0, false,
                          t.logical("Deducible"), t.logical("AutoRep"), t.logical("EsIgic")};
                double iva = valorNumerico(f.FieldGet("IVA" + d));
                // A reverse-charge line gets its quota from base and rate: base 200 at 21 gives
                // 42.00.
                if (k.autorep) iva = Round(base * k.porcen / 100, 2);
                mueve(k, base, iva);
                double rec = valorNumerico(f.FieldGet("REC" + d));
                // A surcharge moves on its own row, with the same base, the surcharge rate and
                // recargo set.
                if (rec != 0) {
                    k.porcen = Round(t.number("Recargo"), 2);
                    k.recargo = true;
                    mueve(k, base, rec);
                }
            }
        }
        // A cash-basis credit note counts by its payments of the period, each
        // record on the row its type gives it (as the services add it).
        std::set<std::int64_t> abonosCaja;
        std::unique_ptr<DataSet> conPagos = srv().ListadoIva(clase, dFecIni, dFecFin, Value(), Value(), 3, true);
        for (conPagos->GoTop(); !conPagos->Eof(); conPagos->Skip())
            if (!sqlcond::allTrim(texto(conPagos->FieldGet("ABONADOC"))).empty() &&
                logico(conPagos->FieldGet("CRITCAJA")))
                abonosCaja.insert(entero(conPagos->FieldGet("ASIENTO")));
        // With no cash-basis credit note in this class, the payments listing is not read.
        if (abonosCaja.empty()) continue;
        std::unique_ptr<DataSet> pagos = srv().ListadoCriterioCaja(clase, dFecIni, dFecFin, Value(), Value(), true);
        for (pagos->GoTop(); !pagos->Eof(); pagos->Skip()) {
            const std::int32_t fecPago = pagos->FieldGet("FecPago").deref().asDay();
            // Only payments of those credit notes dated within the period count.
            if (!abonosCaja.contains(entero(pagos->FieldGet("AsientoFac"))) || fecPago < dFecIni || fecPago > dFecFin)
                continue;
            std::int64_t codigo = entero(pagos->FieldGet("CodIva"));
            auto it = tipos.find(codigo);
            if (it == tipos.end()) it = tipos.emplace(codigo, srv().GetIvaInfo(codigo)).first;
            const Record& t = it->second;
            if (t.empty()) continue;
            double base = valorNumerico(pagos->FieldGet("BasePago"));
            // Here the kind comes from the VAT type's Tipo (1 is "S"), not from the listing's
            // class.
            FilaIva k{t.integer("Tipo") == 1 ? "S" : "R", t.integer("ClaveHacienda"), Round(t.number("Iva"), 2), 0, 0,
                      false, t.logical("Deducible"), t.logical("AutoRep")};
            double iva = valorNumerico(pagos->FieldGet("IvaPago"));
            if (k.autorep) iva = Round(base * k.porcen / 100, 2);
            mueve(k, base, iva);
            double rec = valorNumerico(pagos->FieldGet("RecPago"));
            if (rec != 0) {
                k.porcen = Round(t.number("Recargo"), 2);
                k.recargo = true;
                mueve(k, base, rec);
            }
        }
    }

    // Rebuilt with the columns filasIva reads, so GetFactData reads these rows the same way as the
    // services' own.
    auto out = std::make_unique<DataSet>("ResumenIvaAeat");
    out->SetStructure({{"TIPO", 'C', 2}, {"CLAVE", 'N', 2}, {"PORCEN", 'N', 5, 2}, {"BASE", 'N', 15, 2},
                       {"CUOTA", 'N', 15, 2}, {"RECARGO", 'L'}, {"DEDUC", 'L'}, {"AUTOREP", 'L'}, {"ESIGIC", 'L'}});
    out->Open();
    for (const FilaIva& f : filas)
        out->AddRow({Value::text(f.tipo), Value::integer(f.clave), Value::number(f.porcen, 0, 2),
                     Value::number(f.base, 0, 2), Value::number(f.cuota, 0, 2), Value::logical(f.recargo),
                     Value::logical(f.deduc), Value::logical(f.autorep), Value::logical(f.igic)});
    out->GoTop();
    oRsData = std::move(out);
}

namespace {

ErrorInfo errorOrigen(std::string descripcion) {
    ErrorInfo e;
    // The argument error a script gets when it asks a model for data of the wrong origin.
    e.genCode = gencode::Arg;
    e.subSystem = "Tallyra";
    e.severity = ErrorSeverity::Error;
    e.description = std::move(descripcion);
    return e;
}

}  // namespace

TAeatModelo::Sumas TAeatModelo::GetFactData(const std::string& cTipo, double nPorcen,
                                            std::optional<std::int64_t> nClave, bool lRec, std::optional<bool> lDed,
                                            std::optional<bool> lAutoRep) {
    // Only a VAT-origin model (1) has invoice data; a call on another origin raises a runtime
    // error to the script.
    if (nOrigenDatos != 1)
        throw RuntimeError(
            errorOrigen(ansi(u8"Origen de datos incorrecto, este modelo no contiene datos de facturación.")));
    // The key is required; a negative key takes every key.
    if (!nClave) {
        ErrorInfo e;
        e.genCode = gencode::Arg;
        e.subSystem = "BASE";
        e.severity = ErrorSeverity::Error;
        e.description = "Error de argumento";
        e.operation = "GETFACTDATA";
        throw RuntimeError(std::move(e));
    }
    double porcen = Round(nPorcen, 2);
    Sumas s;
    if (!oRsData) return s;
    for (const FilaIva& f : filasIva(*oRsData)) {
        // The VAT models never take the Canary Islands' tax.
        if (f.igic) continue;
        // Kinds match by prefix: "S" sums the "S" and "SA" rows, "SA" only the credit notes, and
        // an empty kind every row. The surcharge flag must match exactly.
        if (f.tipo.compare(0, cTipo.size(), cTipo) != 0 || f.recargo != lRec) continue;
        // A rate of 0 takes every rate; any other rate matches to the cent.
        if (porcen != 0 && !sameCents(f.porcen, porcen)) continue;
        if (*nClave >= 0 && f.clave != *nClave) continue;
        // An absent deductible or reverse-charge flag takes rows of either value.
        if ((lDed && f.deduc != *lDed) || (lAutoRep && f.autorep != *lAutoRep)) continue;
        s.base += f.base;
        s.cuota += f.cuota;
    }
    // Sums are rounded once at the end, not row by row.
    s.base = Round(s.base, 2);
    s.cuota = Round(s.cuota, 2);
    return s;
}

TAeatModelo::Sumas TAeatModelo::GetRetenData(int nTipo, const std::string& cClave, const std::string& cSubClave) {
    // Only a withholdings-origin model (2) has this data.
    if (nOrigenDatos != 2)
        throw RuntimeError(
            errorOrigen(ansi(u8"Origen de datos incorrecto, este modelo no contiene datos de retenciones.")));
    Sumas s;
    if (!oRsData) return s;
    DataSet& ds = *oRsData;
    int cTipo = ds.FieldPos("Tipo"), cCla = ds.FieldPos("Clave"), cSub = ds.FieldPos("SubClave"),
        cBase = ds.FieldPos("Base"), cCuota = ds.FieldPos("Cuota"), cPerceptor = ds.FieldPos("Perceptor");
    // Several letters name several keys; a payee under more than one of them
    // (or under two sub-keys, or as two third parties) is one payee.
    const bool varias =
        cClave.size() > 1 && cClave.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
    std::set<std::string> perceptores;
    for (long i = 0; i < ds.viewSize(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
        auto at = [&r](int pos) { return pos > 0 ? r[static_cast<std::size_t>(pos - 1)].deref() : Value(); };
        if (entero(at(cTipo)) != nTipo) continue;
        const std::string clave = texto(at(cCla));
        // With varias, a key must be a single letter found in cClave: "AB" takes keys "A" and "B"
        // but not "AB". Otherwise the key must begin with cClave, and an empty cClave takes every
        // key.
        if (varias ? clave.size() != 1 || cClave.find(clave[0]) == std::string::npos
                   : clave.compare(0, cClave.size(), cClave) != 0)
            continue;
        // An empty sub-key takes every sub-key.
        if (!cSubClave.empty() && texto(at(cSub)).compare(0, cSubClave.size(), cSubClave) != 0) continue;
        // Each payee is counted once, by its text: rows A/p1, B/p1 and A/p2 under "AB" give numero
        // 2, while base and quota add all three rows. Without a payee column every row counts.
        if (cPerceptor <= 0 || perceptores.insert(texto(at(cPerceptor))).second) s.numero += 1;
        s.base += valorNumerico(at(cBase));
        s.cuota += valorNumerico(at(cCuota));
    }
    s.base = Round(s.base, 2);
    s.cuota = Round(s.cuota, 2);
    return s;
}

std::string TAeatModelo::DestinatarioCriterioCaja() {
    // "1" when cash-basis entries exist between the period's dates, else "2".
    return srv().ExisteCriterioCajaEnFecha(dFecIni, dFecFin) ? "1" : "2";
}

TAeatModelo::Sumas TAeatModelo::CriterioCajaRep() {
    // These four pass on the services' base and quota with a count of 0; "R" and "S" select the
    // side.
    auto [base, cuota] = srv().CriterioCajaSumasEntreFechas(dFecIni, dFecFin, "R");
    return {base, cuota, 0};
}

TAeatModelo::Sumas TAeatModelo::CriterioCajaSop() {
    auto [base, cuota] = srv().CriterioCajaSumasEntreFechas(dFecIni, dFecFin, "S");
    return {base, cuota, 0};
}

TAeatModelo::Sumas TAeatModelo::CriterioCajaFacRep() {
    auto [base, cuota] = srv().CriterioCajaFacturasEntreFechas(dFecIni, dFecFin, "R");
    return {base, cuota, 0};
}

TAeatModelo::Sumas TAeatModelo::CriterioCajaFacSop() {
    auto [base, cuota] = srv().CriterioCajaFacturasEntreFechas(dFecIni, dFecFin, "S");
    return {base, cuota, 0};
}

double TAeatModelo::SaldoCuenta(const std::string& cCuenta, bool lAcumulado) {
    // Without a valid period there is no balance.
    if (dFecIni == kEmptyDay || dFecFin == kEmptyDay) return 0;
    int mesIni = lAcumulado ? 1 : fromDayNumber(dFecIni).month;
    int mesFin = fromDayNumber(dFecFin).month;
    const std::vector<std::string> diarios{"NOT", "A", "R", "C"};
    // The totals up to the period's last month, less those up to the month before its first: 2T
    // gives June's totals less March's. An accumulated balance, or one for a period starting in
    // January, keeps everything from the start of the exercise.
    TContaServicios::Sumas hasta = srv().GetMovCuenta(cCuenta, nEjercicio, mesFin, diarios);
    double saldo = hasta.debe - hasta.haber;
    if (mesIni > 1) {
        TContaServicios::Sumas antes = srv().GetMovCuenta(cCuenta, nEjercicio, mesIni - 1, diarios);
        saldo -= antes.debe - antes.haber;
    }
    return Round(saldo, 2);
}

// Boxes ------------------------------------------------------------------------------------

long TAeatModelo::filaDeCasilla(std::int64_t nCasilla) const {
    // The first row with that box; box 0 finds the first row that has no box.
    for (long f = 0; f < NumCampos(); ++f)
        if (entero(Campo(f, kCasilla)) == nCasilla) return f;
    return -1;
}

int TAeatModelo::CasillaTipo(std::int64_t nCasilla) {
    long f = filaDeCasilla(nCasilla);
    // 0 for a box the model lacks.
    return f < 0 ? 0 : TipoCampo(f);
}

Value TAeatModelo::CasillaDefecto(std::int64_t nCasilla) {
    // Type 1 gets an empty text; every other type, and an unknown box, gets 0.
    return CasillaTipo(nCasilla) == 1 ? Value::text("") : Value::integer(0);
}

// Answers the box's value before any change. A new nil value is replaced by the default, and a
// value of the wrong kind is refused.
Value TAeatModelo::Casilla(std::int64_t nCasilla, const Value* nuevo) {
    Value valor;
    if (nuevo) {
        valor = nuevo->deref().isNil() ? CasillaDefecto(nCasilla) : nuevo->deref();
        int tipo = CasillaTipo(nCasilla);
        // An unknown box (type 0) passes this test but is then not found, and 0 is answered.
        bool encaja = tipo == 0 || (tipo == 1 ? valor.isText() : valor.isNumber());
        if (!encaja) {
            interaction().warning(ansi(u8"Error al establecer valor '") + valorComoTexto(valor) +
                                      "' en la casilla " + numeroTexto(nCasilla) + ". " + ansi(u8"Debería ") +
                                      "ser del tipo " + (tipo == 1 ? "C" : "N") + ".",
                                  "");
            // A refused value warns and changes nothing: the text "12" given to a numeric box
            // answers 0 and leaves the box as it was.
            return CasillaDefecto(nCasilla);
        }
    }
    long f = filaDeCasilla(nCasilla);
    if (f < 0) return Value::integer(0);
    Value antes = Campo(f, kValor);
    if (nuevo) SetValor(f, valor);
    return antes;
}

Value TAeatModelo::CasillaAnt(std::int64_t nCasilla) {
    Value valor = CasillaDefecto(nCasilla);
    if (!oRsAnt) return valor;
    DataSet& ds = *oRsAnt;
    int cCasilla = ds.FieldPos("Casilla"), cValor = ds.FieldPos("Valor");
    // Without history, or without its Casilla and Valor columns, the default is answered.
    if (cCasilla == 0 || cValor == 0) return valor;
    for (long i = 0; i < ds.viewSize(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
        if (entero(r[static_cast<std::size_t>(cCasilla - 1)]) != nCasilla) continue;
        std::string guardado = texto(r[static_cast<std::size_t>(cValor - 1)]);
        // History keeps values as text; a numeric box converts the text back to a number.
        return CasillaTipo(nCasilla) == 1 ? Value::text(guardado) : numberFromText(guardado);
    }
    return valor;
}

// nPos is 1-based over all rows, with or without a box. Unlike Casilla there is no kind check;
// only nil becomes the type's default.
Value TAeatModelo::Posicion(long nPos, const Value* nuevo) {
    if (nPos < 1 || nPos > NumCampos()) return Value::integer(0);
    long f = nPos - 1;
    Value antes = Campo(f, kValor);
    if (nuevo) SetValor(f, nuevo->deref().isNil() ? (TipoCampo(f) == 1 ? Value::text("") : Value::integer(0))
                                                  : nuevo->deref());
    return antes;
}

int TAeatModelo::PosicionTipo(long nPos) {
    if (nPos < 1 || nPos > NumCampos()) return 0;
    return TipoCampo(nPos - 1);
}

// Calculation ----------------------------------------------------------------------------

bool TAeatModelo::Calculate(bool soloNoEditables) {
    // After onEnd there is no script and nothing is calculated.
    if (!oScript) return false;
    // The pre- and post-calculation are compiled as the functions ScriptIni and ScriptEnd so they
    // can be run by name; ScriptIni stays defined for Reglas and Periodos.
    const std::string ini = std::string("FUNCTION ScriptIni()") + kCrLf + cPreCalc + kCrLf + "RETURN nil";
    const std::string fin = std::string("FUNCTION ScriptEnd()") + kCrLf + cPostCalc + kCrLf + "RETURN nil";
    // Every calculation starts from an empty engine: no function or public
    // variable of an earlier run (of this model or another script) is left.
    oScript->Reset();
    aAvisos.clear();
    // A recalculation keeps what the person changed after the last one; a
    // whole calculation starts the record of calculated values again.
    conserva_.assign(static_cast<std::size_t>(NumCampos()), 0);
    if (soloNoEditables) {
        for (long f = 0; f < NumCampos(); ++f)
            conserva_[static_cast<std::size_t>(f)] = logico(Campo(f, kEditable)) && cambiadoTrasCalculo(f);
    } else {
        // A whole calculation forgets every earlier calculated value.
        calculado_.assign(static_cast<std::size_t>(NumCampos()), std::nullopt);
    }
    // For the rest of the run the time watch is installed and any earlier rejection is cleared.
    Guardia guardia(*this);
    // A stopped calculation says why and goes no further.
    auto detenido = [this] {
        const std::string por = detencion();
        if (!por.empty()) interaction().stop(por, "");
        return !por.empty();
    };
    bool ok = true;
    const std::string post = ansi(u8"Error de ejecución en evento de post-cálculo ") + kCrLf + kCrLf + "Error: ";
    if (!sqlcond::allTrim(cPreCalc).empty()) {
        // The pre-calculation runs before any level, so the functions and publics it defines serve
        // the field scripts.
        if (compila(ini, cPreCalc.size())) corre("ScriptIni");
        if (detenido()) return false;
        // A script error stops the levels (ok false) but still lets the warnings show below; a
        // stop returns at once without them.
        if (oScript->IsError()) {
            interaction().stop(ansi(u8"Error de ejecución en evento de pre-cálculo ") + kCrLf + kCrLf + "Error: " +
                                   oScript->GetError(),
                               "");
            ok = false;
        }
    }
    // The post-calculation is compiled before the levels, so its compile errors end the run before
    // any field changes; it is run only after every level succeeds.
    if (!sqlcond::allTrim(cPostCalc).empty() && !compila(fin, cPostCalc.size())) {
        if (detenido()) return false;
        interaction().stop(post + oScript->GetError(), "");
        ok = false;
    }
    // Only values set by the levels are recorded as calculated; values set by the post-calculation
    // or the form are not.
    calculando_ = true;
    // Levels run from 0 to 4 in order, and the first failing level ends the loop.
    for (int nivel = 0; ok && nivel <= 4; ++nivel) ok = CalcLevel(nivel, soloNoEditables);
    calculando_ = false;
    if (ok && !sqlcond::allTrim(cPostCalc).empty()) {
        // The post-calculation gets its own time bound, counted from here.
        if (vigila_) vigila_->empieza();
        corre("ScriptEnd");
        if (detenido()) return false;
        if (oScript->IsError()) {
            interaction().stop(post + oScript->GetError(), "");
            ok = false;
        }
    }
    // Compile warnings of the whole run are shown once, joined by CRLF, even when a script failed.
    if (!aAvisos.empty()) {
        std::string texto;
        for (const std::string& a : aAvisos) texto += (texto.empty() ? "" : kCrLf) + a;
        interaction().warning(texto, "");
    }
    return ok;
}

TAeatModelo::Guardia::Guardia(TAeatModelo& m)
    : m_(m), valores_(m.oScript->engine(), m.srv_), vigila_(*m.oScript, m.Limite) {
    // The engine points at this watch only while the guard lives, and the destructor clears it;
    // outside a run, detencion reports only a size rejection.
    m_.vigila_ = &vigila_;
    m_.rechazo_.clear();
}

TAeatModelo::Guardia::~Guardia() { m_.vigila_ = nullptr; }

bool TAeatModelo::compila(const std::string& fuente, std::size_t cuerpo) {
    // A model may come from an import: a script past the bound is not compiled.
    if (cuerpo > scripting::kMaxTextoScript) {
        // The bound is checked on the body alone, not the wrapper. rechazo_ makes detencion report
        // the rejection, naming the model.
        rechazo_ = scripting::msgScriptExcesivo(ansi(u8"del modelo ") + std::to_string(nModelo) + " (" + cNombre + ")");
        oScript->cError = rechazo_;
        return false;
    }
    // The bound of a script counts from its preprocessing and compile.
    if (vigila_) vigila_->empieza();
    const bool ok = oScript->Compile(fuente);
    // Warnings are collected across compiles without duplicates.
    for (const std::string& a : oScript->aAvisos)
        if (std::find(aAvisos.begin(), aAvisos.end(), a) == aAvisos.end()) aAvisos.push_back(a);
    return ok;
}

Value TAeatModelo::corre(const char* funcion) { return oScript->Run(funcion); }

std::string TAeatModelo::detencion() const {
    // A size rejection comes first; then the watch's message, which is empty while the run stays
    // within its bounds.
    if (!rechazo_.empty()) return rechazo_;
    if (!vigila_) return {};
    return vigila_->mensaje(ansi(u8"El cálculo del modelo ") + std::to_string(nModelo) + " (" + cNombre + ")");
}

bool TAeatModelo::pasoDeScript(long f, int nivel, std::string& error) {
    std::string orden = numeroTexto(entero(Campo(f, kOrden)));
    std::string cuerpo = texto(Campo(f, kCalculo));
    // Each field's body becomes ScriptCampo, compiled anew for every field. A body without a
    // RETURN falls through to the closing RETURN, whose message text becomes the value.
    std::string fuente = std::string("FUNCTION ScriptCampo()") + kCrLf + cuerpo + kCrLf +
                         ansi(u8"RETURN \"Sin <RETURN> en cálculo de ordinal ") + orden + "'\"";
    Value r;
    if (compila(fuente, cuerpo.size())) r = corre("ScriptCampo");
    // A stop wins over a script error and ends the calculation with its reason.
    if (std::string por = detencion(); !por.empty()) {
        error = por;
        return false;
    }
    if (oScript->IsError()) {
        error = ansi(u8"Error de ejecución en página ") + numeroTexto(entero(Campo(f, kPagina))) + ", ordinal " +
                orden + " :" + kCrLf + kCrLf + cuerpo + kCrLf + kCrLf + "Error: " + oScript->GetError();
        return false;
    }
    r = r.deref();
    // A numeric field given a text stores the text's numeric value.
    if (TipoCampo(f) >= 2 && r.isText()) r = numberFromText(r.asText());
    SetValor(f, r);
    (void)nivel;
    return true;
}

bool TAeatModelo::CalcLevel(int nivel, bool soloNoEditables) {
    xbase::Engine& e = oScript->engine();
    // MODELO is a private variable of this level only, released when privadas goes out of scope;
    // the field scripts reach the engine through it.
    xbase::PrivateScope privadas(e.variables());
    e.variables().declarePrivate(e.symbol("MODELO"), value());
    for (long f = 0; f < NumCampos(); ++f) {
        // A recalculation skips the editable rows marked to keep, and any row past the marks.
        if (soloNoEditables && logico(Campo(f, kEditable)) &&
            (static_cast<std::size_t>(f) >= conserva_.size() || conserva_[static_cast<std::size_t>(f)]))
            continue;
        int tipo = TipoCampo(f);
        std::string fijo = texto(Campo(f, kValorFijo));
        // At level 0 a fixed value is set and the row's script is not run; a script of a later
        // level still runs over the fixed value.
        if (nivel == 0 && !sqlcond::allTrim(fijo).empty()) {
            SetValor(f, tipo == 1 ? Value::text(fijo) : numberFromText(fijo));
            continue;
        }
        // A script runs only at the level of its CalcOrden, so an order outside 0 to 4 never runs.
        if (nivel == entero(Campo(f, kCalcOrden)) && !sqlcond::allTrim(texto(Campo(f, kCalculo))).empty()) {
            std::string error;
            if (!pasoDeScript(f, nivel, error)) {
                interaction().stop(error, "");
                return false;
            }
            continue;
        }
        // Rows with no fixed value and no script at this level get their starting value at level 0
        // only: the first choice's value part, or an empty text or 0. A row whose script is of
        // level 2 keeps that value until level 2.
        if (nivel != 0) continue;
        std::vector<std::string> lineas = lineasValores(texto(Campo(f, kValoresPosibles)));
        if (!lineas.empty()) {
            std::string primero = valorDeLinea(lineas.front());
            SetValor(f, tipo == 1 ? Value::text(primero) : numberFromText(primero));
        } else {
            SetValor(f, tipo == 1 ? Value::text("") : Value::integer(0));
        }
    }
    return true;
}

void TAeatModelo::Edit() {
    if (editor) editor(*this);
}

// Check and export -----------------------------------------------------------------------

std::string TAeatModelo::Check() {
    std::string out;
    // A row's place as "(page, order"; each message closes it.
    auto donde = [this](long f) {
        return " (" + numeroTexto(entero(Campo(f, kPagina))) + ", " + numeroTexto(entero(Campo(f, kOrden)));
    };
    for (long f = 0; f < NumCampos(); ++f) {
        // Only obligatory rows whose value is empty are checked.
        if (!logico(Campo(f, kObligatorio)) || !vacio(Campo(f, kValor))) continue;
        std::vector<std::string> lineas = lineasValores(texto(Campo(f, kValoresPosibles)));
        std::string valor = sqlcond::allTrim(texto(Campo(f, kValor)));
        bool admitido = false;
        for (const std::string& l : lineas) {
            // An empty value passes only when a line offers it (a line whose
            // value part is empty); a zero as the lines that begin with it.
            if (valor.empty() ? valorDeLinea(l).empty() : l.compare(0, valor.size(), valor) == 0) admitido = true;
        }
        // Every message ends with CRLF; an empty result means the model passed every check.
        if (!admitido) out += "Campo obligatorio sin valor: " + texto(Campo(f, kNombre)) + donde(f) + ")" + kCrLf;
    }
    for (long f = 0; f < NumCampos(); ++f) {
        // Box 0 means no box. Each later row reusing an earlier row's box is listed once, with its
        // place and box as "(page, order,box)".
        std::int64_t casilla = entero(Campo(f, kCasilla));
        if (casilla == 0) continue;
        for (long g = 0; g < f; ++g) {
            if (entero(Campo(g, kCasilla)) != casilla) continue;
            out += "Campo con casilla duplicada: " + texto(Campo(f, kNombre)) + donde(f) + "," +
                   numeroTexto(casilla) + ")" + kCrLf;
            break;
        }
    }
    // Overflows and the pre-calculation's Validar rules follow the checks above.
    out += Desbordes();
    out += Reglas();
    return out;
}

bool TAeatModelo::preparaPreCalc() {
    // After Calculate, ScriptIni is still compiled and is reused. Otherwise the pre-calculation is
    // compiled but not run, which defines its functions without running its body.
    if (oScript->IsFunction("ScriptIni")) return true;
    return compila(std::string("FUNCTION ScriptIni()") + kCrLf + cPreCalc + kCrLf + "RETURN nil", cPreCalc.size());
}

Value TAeatModelo::correModelo(const char* funcion, std::string& detenido) {
    xbase::Engine& e = oScript->engine();
    xbase::PrivateScope privadas(e.variables());
    // As in CalcLevel, MODELO is private to this call only.
    e.variables().declarePrivate(e.symbol("MODELO"), value());
    Value r = corre(funcion);
    // The stop reason is read right after the run, while the caller's guard is still installed.
    detenido = detencion();
    return r.deref();
}

std::string TAeatModelo::Reglas() {
    // Rules live in the pre-calculation as an optional function Validar; without it there are no
    // rule messages.
    if (!oScript || sqlcond::allTrim(cPreCalc).empty()) return {};
    const std::string error = ansi(u8"Error de ejecución en las reglas de validación del modelo: ");
    Guardia guardia(*this);
    if (!preparaPreCalc()) {
        const std::string por = detencion();
        return (por.empty() ? error + oScript->GetError() : por) + kCrLf;
    }
    if (!oScript->IsFunction("Validar")) return {};
    std::string por;
    Value r = correModelo("Validar", por);
    if (!por.empty()) return por + kCrLf;
    if (oScript->IsError()) return error + oScript->GetError() + kCrLf;
    std::vector<std::string> lineas;
    // Validar may answer an array of texts or one text of lines; each non-blank line is trimmed
    // and ended with CRLF. Any other answer gives no messages.
    if (r.isArray()) {
        for (const Value& v : r.items()) lineas.push_back(texto(v.deref()));
    } else if (r.isText()) {
        lineas = lineasValores(r.asText());
    }
    std::string out;
    for (const std::string& l : lineas)
        if (!sqlcond::allTrim(l).empty()) out += sqlcond::allTrim(l) + kCrLf;
    return out;
}

std::vector<std::string> TAeatModelo::Periodos() {
    std::vector<std::string> out;
    if (!oScript || sqlcond::allTrim(cPreCalc).empty()) return out;
    // Reset first, so only this model's script is compiled and asked.
    oScript->Reset();
    Guardia guardia(*this);
    if (!preparaPreCalc() || !oScript->IsFunction("Periodos")) return out;
    std::string por;
    Value r = correModelo("Periodos", por);
    // A stop, a script error or an answer that is not an array gives no periods, which
    // periodosDeModelo reads as every period.
    if (!por.empty() || oScript->IsError() || !r.isArray()) return {};
    for (const Value& v : r.items()) {
        std::string codigo = sqlcond::allTrim(texto(v.deref()));
        if (!codigo.empty()) out.push_back(codigo);
    }
    return out;
}

bool TAeatModelo::Exportado(const std::string& periodo, int ejercicio) {
    // Whether the services hold data saved for this model, exercise and period.
    return srv().HayDatosEnModelo(nModelo, ejercicio, periodo);
}

std::string TAeatModelo::Desbordes() {
    std::string out;
    for (long f = 0; f < NumCampos(); ++f) {
        int tipo = TipoCampo(f);
        int longitud = static_cast<int>(entero(Campo(f, kImpLong)));
        // Only numeric types with an export length are checked; cabeEnCampo decides whether the
        // value fits that length.
        if (longitud <= 0 || tipo < 2 || cabeEnCampo(Campo(f, kValor), tipo, longitud)) continue;
        // A type 2 value that rounds below 0 gets its own message.
        std::string que = tipo == 2 && Round(valorNumerico(Campo(f, kValor)), 0) < 0
                              ? "Campo entero con valor negativo: "
                              : "Campo con valor mayor que su longitud: ";
        out += que + texto(Campo(f, kNombre)) + " (" + numeroTexto(entero(Campo(f, kPagina))) + ", " +
               numeroTexto(entero(Campo(f, kOrden))) + ")" + kCrLf;
    }
    return out;
}

std::string TAeatModelo::ExportPage(int pagina, long& insercion) {
    long ultima = -1;
    for (long f = 0; f < NumCampos(); ++f)
        if (entero(Campo(f, kPagina)) == pagina) ultima = f;
    if (ultima < 0) return {};
    // The line starts as long as the page's last row reaches: offset 101 and length 3 give 103
    // blanks.
    long largo = entero(Campo(ultima, kImpOffset)) + entero(Campo(ultima, kImpLong)) - 1;
    std::string linea(static_cast<std::size_t>(std::max(0L, largo)), ' ');
    for (long f = 0; f <= ultima; ++f) {
        if (entero(Campo(f, kPagina)) != pagina) continue;
        long offset = entero(Campo(f, kImpOffset));
        long longitud = entero(Campo(f, kImpLong));
        int tipo = TipoCampo(f);
        if (longitud > 0 && tipo > 0) {
            // Left(line, offset - 1) + value + SubStr(line, offset + length).
            std::size_t antes = static_cast<std::size_t>(std::max(0L, offset - 1));
            std::size_t tras = static_cast<std::size_t>(std::max(0L, offset - 1 + longitud));
            std::string resto = tras < linea.size() ? linea.substr(tras) : std::string();
            linea = linea.substr(0, std::min(antes, linea.size())) +
                    EXPVALOR(Campo(f, kValor), tipo, static_cast<int>(longitud)) + resto;
        } else {
            // A row with no length or no type marks where the other pages go. insercion is shared
            // across calls, so the last such row of all scanned pages wins.
            insercion = offset;
        }
    }
    return linea;
}

std::string TAeatModelo::Contenido() {
    long insercion = 0;
    std::string principal = ExportPage(0, insercion);
    std::string resto;
    // Page 0 is the main line; pages 1 to 9 are joined in order.
    for (int p = 1; p <= 9; ++p) resto += ExportPage(p, insercion);
    // Without a marker, only page 0 is exported.
    if (insercion <= 0) return principal;
    // The pages go in before the marker's position: insercion 101 puts them after the first 100
    // characters, clipped to the main line's end.
    std::size_t corte = std::min(static_cast<std::size_t>(insercion - 1), principal.size());
    return principal.substr(0, corte) + resto + principal.substr(corte);
}

bool TAeatModelo::Export(const std::string& fichero) {
    // A value that does not fit its field never reaches a file (Check lists it).
    if (!Desbordes().empty()) return false;
    // An earlier export of this exercise and period is redone only after the person agrees.
    if (srv().HayDatosEnModelo(nModelo, nEjercicio, cPeriodo) &&
        !interaction().yesNo(ansi(u8"Ya se ha realizado la exportación de este modelo. ¿Desea continuar?"), ""))
        return false;
    std::string contenido = Contenido();

    // Written under a temporary name and put in place only when every byte
    // was written and the file closed: a failure leaves no file behind.
    std::string nombre = fichero;
    std::replace(nombre.begin(), nombre.end(), '\\', '/');
    fs::path destino = ansiToPath(nombre);
    fs::path temporal = destino;
    temporal += ".tmp";
    std::error_code ec;
    bool escrito = false;
    {
        std::ofstream out(temporal, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
            out.close();
            escrito = !out.fail();
        }
    }
    if (escrito) {
        fs::rename(temporal, destino, ec);
        escrito = !ec;
    }
    // A failed write or rename removes the temporary file and answers false.
    if (!escrito) {
        fs::remove(temporal, ec);
        return false;
    }
    // Once the file is in place, the field rows are saved as this period's data, and the result of
    // that save is the result of Export.
    return srv().GuardaDatosModelo(oRsCampos, nModelo, nEjercicio, cPeriodo);
}

// Printing ---------------------------------------------------------------------------------

std::unique_ptr<TReport> TAeatModelo::Informe() {
    auto rep = std::make_unique<TReport>(ReportCompany{srv().Empresa(), srv().Nif(), srv().Periodo()});
    rep->fonts = {ReportFont{"Arial Narrow", 10}};
    rep->jobName = Titulo();
    rep->addTitle(Titulo());
    rep->header.push_back({rep->ReportHeader(), 1, ReportAlign::Left});
    rep->addHeader(std::string());
    rep->verticalLines = true;
    // The visible fields only.
    auto filas = std::make_shared<std::vector<long>>();
    for (long f = 0; f < NumCampos(); ++f)
        if (logico(Campo(f, kVisible))) filas->push_back(f);
    TReport* r = rep.get();
    // Maps the report's current row to its field row.
    auto fila = [r, filas] { return (*filas)[r->currentRow()]; };
    rep->addColumn({"Nombre"}, [this, fila] { return Value::text(texto(Campo(fila(), kNombre))); }, {}, 79);
    rep->addColumn({"Valor"},
                   [this, fila] {
                       long f = fila();
                       // Values print through VALTRANS, so a choice shows its whole line.
                       return Value::text(VALTRANS(Campo(f, kValor), TipoCampo(f), texto(Campo(f, kValoresPosibles))));
                   },
                   {}, 21)
        .align = ReportAlign::Right;
    rep->setRows(filas->size());
    return rep;
}

void TAeatModelo::Print() {
    std::unique_ptr<TReport> rep = Informe();
    // The report exists only for the preview call.
    if (previsualizar) previsualizar(*rep);
}

}  // namespace tallyra
