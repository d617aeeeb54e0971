/*
 * Holds the wizard's logic. SetRegBancoInfo seeds every criterion from one bank movement, and
 * CargaRegla then overwrites them from the rules' current row when editing. The VALIDA_ methods
 * gate each page. Regla assembles the rule exactly as Guarda will write it, and ProbarFiltro,
 * TestDirect and TestScript test that same rule against the movement, so what is tested is what is
 * saved. oScript is the engine every script test runs on; Guarda appends or edits oRs and sets
 * lExito only after Update succeeds.
 */
#include "banks/reglaasistida.h"

#include <algorithm>
#include <cmath>

#include "banks/importacion.h"
#include "banks/mantreglas.h"
#include "banks/norma43.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "scripting/procesousuario.h"
#include "scripting/tscript.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

// Nothing but blanks and line ends.
bool enBlanco(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Reads a field of the data set's current row; null, numbers and other non-text values become "".
std::string textoRegla(const DataSet& ds, const char* campo) {
    const Value v = ds.FieldGet(campo).deref();
    return v.isText() ? v.asText() : std::string();
}

}  // namespace

// Uses the program's shared script runtime.
ReglaAsistida::ReglaAsistida(TContaServicios& srv) : ReglaAsistida(srv, scripting::programScripts()) {}

// srv_ is kept by reference, so the services must outlive the wizard.
ReglaAsistida::ReglaAsistida(TContaServicios& srv, scripting::ScriptRuntime& runtime)
    : oScript(motorReglas(srv, runtime)), srv_(srv) {}

ReglaAsistida::~ReglaAsistida() {
    // End is skipped while the runtime is still running a script (runDepth above zero), and when
    // no engine was built.
    if (oScript && oScript->runtime().runDepth == 0) oScript->End();
}

// Exact comparison: any other ENTSAL value, including an empty one, counts as money out.
bool ReglaAsistida::Entrada() const { return textoMov(oRegBanco, mov::ENTSAL) == "E"; }

void ReglaAsistida::SetRegBancoInfo(const DataSet::Row& movimiento, const std::string& banco,
                                    const std::string& cuenta) {
    oRegBanco = movimiento;
    // Pads or cuts the copy to the movement structure's field count, so every field number read
    // later finds a slot; added slots hold empty Values.
    oRegBanco.resize(estructuraMovimientos().size());
    cBcoNombre = banco;
    cBcoCuenta = cuenta;
    // Only one side is set from the bank account; the other keeps whatever it already held.
    if (Entrada())
        cDebe = cuenta;
    else
        cHaber = cuenta;
    // Every criterion starts untested, so HayCriterio is false until the user sets one; CargaRegla
    // must run after this call, or this reset would erase what it loaded.
    nImporteOp = nDocumentoOp = nReferencia1Op = nReferencia2Op = nConcepto1Op = nConcepto2Op = kSinPrueba;
    // The values are kept unrounded; Regla rounds them when it builds the rule.
    nImporte = numeroMov(oRegBanco, mov::IMPORTE);
    nDocumento = numeroMov(oRegBanco, mov::DOCUM);
    nReferencia1 = numeroMov(oRegBanco, mov::REFER1);
    cReferencia2 = textoMov(oRegBanco, mov::REFER2);
    cConcepto1 = textoMov(oRegBanco, mov::CONCEPTO1);
    cConcepto2 = textoMov(oRegBanco, mov::CONCEPTO2);
}

void ReglaAsistida::CargaRegla() {
    // Without a data set, on an empty one or past its end, the movement's values stay in place.
    if (!oRs || oRs->RecCount() == 0 || oRs->Eof()) return;
    const ReglaBancaria r = ReglaBancaria::de(*oRs);
    // A box is ticked when the stored rule has a value there; Regla then takes the value from the
    // movement, not from the stored rule.
    lCptoPropio = !r.cptoPropio.empty();
    lEntidad = !r.entidad.empty();
    lOficina = !r.oficina.empty();
    lCuenta = !r.cuenta.empty();
    // A value only where its operator tests it; the others keep the movement's.
    nImporteOp = r.importeOp;
    if (r.importeOp != kSinPrueba) nImporte = r.importe;
    nDocumentoOp = r.documentoOp;
    if (r.documentoOp != kSinPrueba) nDocumento = r.documento;
    nReferencia1Op = r.referencia1Op;
    if (r.referencia1Op != kSinPrueba) nReferencia1 = r.referencia1;
    nReferencia2Op = r.referencia2Op;
    if (r.referencia2Op != kSinPrueba) cReferencia2 = r.referencia2;
    nConcepto1Op = r.comentario1Op;
    if (r.comentario1Op != kSinPrueba) cConcepto1 = r.comentario1;
    nConcepto2Op = r.comentario2Op;
    if (r.comentario2Op != kSinPrueba) cConcepto2 = r.comentario2;
    // Any stored type that directa() rejects becomes a script rule in the wizard.
    nSistema = r.directa() ? kDirecto : kPrograma;
    nPrioridad = r.prioridad;
    // The alias is read straight from the data set's "Alias" field; a non-text value gives "".
    cAlias = textoRegla(*oRs, "Alias");
    cDescripcion = r.nombre;
    // Accounts and description override only when stored non-empty, so the bank side set by
    // SetRegBancoInfo survives an empty stored account.
    if (!r.contraDebe.empty()) cDebe = r.contraDebe;
    if (!r.contraHaber.empty()) cHaber = r.contraHaber;
    if (!r.descripDebe.empty()) cDescripApunte = r.descripDebe;
    // The script is always replaced, even by an empty one.
    cScript = r.script;
}

// Checks ----------------------------------------------------------------------------------------

bool ReglaAsistida::HayCriterio() const {
    // Entity, branch and account boxes are left out, so a rule with only those ticked has no
    // criterion.
    return lCptoPropio || nImporteOp != kSinPrueba || nDocumentoOp != kSinPrueba || nReferencia1Op != kSinPrueba ||
           nReferencia2Op != kSinPrueba || nConcepto1Op != kSinPrueba || nConcepto2Op != kSinPrueba;
}

bool ReglaAsistida::VALIDA_1a2() {
    const bool activo = HayCriterio();
    if (!activo) interaction().warning(msgCriteriosInsuficientes(), "");
    return activo;
}

bool ReglaAsistida::VALIDA_2a3o4() {
    // Trimmed once and used both for the blank check and for the duplicate search.
    const std::string alias = sqlcond::allTrim(cAlias);
    if (alias.empty()) {
        interaction().warning(msgAliasEnBlanco(), "");
        return false;
    }
    // Only a new rule is checked for a duplicate alias; Guarda never rewrites the alias of an
    // edited rule.
    if (lAlta) {
        // Besides existeRegla, the rows in oRs's view are scanned; FieldPos is 1-based and 0 (no
        // such field) skips the scan.
        bool existe = existeRegla(srv_, alias);
        if (!existe && oRs) {
            const int p = oRs->FieldPos("Alias");
            for (long i = 0; p > 0 && i < oRs->viewSize() && !existe; ++i) {
                const Value& v = oRs->viewRow(i)[static_cast<std::size_t>(p - 1)].deref();
                // Both sides are trimmed; the comparison is case-sensitive.
                existe = v.isText() && sqlcond::allTrim(v.asText()) == alias;
            }
        }
        if (existe) {
            interaction().warning(msgAliasExiste(), "");
            return false;
        }
    }
    // A description of only spaces, tabs, CR or LF counts as blank.
    if (enBlanco(cDescripcion)) {
        interaction().warning(msgDescripcionEnBlanco(), "");
        return false;
    }
    return true;
}

bool ReglaAsistida::VALIDA_3aFin() {
    // An account passes when it is not blank and ExisteCuenta finds it trimmed.
    auto existe = [this](const std::string& c) { return !enBlanco(c) && srv_.ExisteCuenta(sqlcond::allTrim(c)); };
    std::string mensaje;
    // The checks run in this order and only the first failure is reported.
    if (!existe(cDebe))
        mensaje = msgCuentaDebe();
    else if (!existe(cHaber))
        mensaje = msgCuentaHaber();
    else if (enBlanco(cDescripApunte))
        mensaje = msgDescripcionEnBlanco();
    else if (cDescripApunte.find("[?]") != std::string::npos)
        mensaje = msgNumeroLinea();
    else if (!ProbarFiltro())
        mensaje = msgFiltroNoIncluye();
    if (!mensaje.empty()) {
        interaction().warning(mensaje, "");
        return false;
    }
    // All checks passed; the page still fails if the test entry cannot be built.
    return TestDirect(false);
}

bool ReglaAsistida::VALIDA_4aFin() {
    // Silent here means only that the resulting object is not shown; warnings and errors from the
    // run still appear.
    if (!ProbarFiltro()) {
        interaction().warning(msgFiltroNoIncluye(), "");
        return false;
    }
    return TestScript(true);
}

bool ReglaAsistida::PruebaScript() {
    if (!ProbarFiltro()) {
        interaction().warning(msgFiltroNoIncluye(), "");
        return false;
    }
    return TestScript(false);
}

bool ReglaAsistida::ProbarFiltro() const {
    // Nothing tested selects nothing; the boxes of the bank's entity, branch
    // and account hold the movement's own values.
    return HayCriterio() && cumpleRegla(Regla(), oRegBanco);
}

// Tests ----------------------------------------------------------------------------------------------

bool ReglaAsistida::TestDirect(bool silencio) {
    // The entry uses the movement's own journal (DIARIO) and the bank's ledger account for the
    // bank side.
    std::shared_ptr<TAsientoContable> a =
        asientoDirecto(srv_, Regla(), oRegBanco, textoMov(oRegBanco, mov::DIARIO), cBcoCuenta);
    if (!a) return false;
    // MuestraObjeto is optional; when unset nothing is shown, and the test still succeeds.
    if (!silencio && MuestraObjeto) MuestraObjeto(a);
    return true;
}

bool ReglaAsistida::TestScript(bool silencio) {
    if (enBlanco(cScript)) {
        interaction().warning(msgScriptEnBlanco(), tituloErrorEjecucion());
        return false;
    }
    // A busy engine only beeps and fails, with no message.
    if (!motorLibre(*oScript)) {
        interaction().beep();
        return false;
    }
    std::string mensaje;
    // The run is limited to the program's maximum script time.
    scripting::LimiteScript limite;
    limite.maximo = scripting::tiempoMaximoScripts();
    std::vector<std::string> avisos;
    // The alias is passed trimmed, as Regla saves it.
    std::shared_ptr<Object> obj = ejecutaScript(*oScript, srv_, cScript, sqlcond::allTrim(cAlias), limite, oRegBanco,
                                                true, mensaje, {}, {}, &avisos);
    if (!avisos.empty()) {
        std::string texto;
        // All warnings go into one dialog, one per CR LF line, even when the run succeeds.
        for (const std::string& a : avisos) texto += (texto.empty() ? "" : "\r\n") + a;
        interaction().warning(texto, tituloErrorEjecucion());
    }
    // No object: the message filled in by ejecutaScript is shown.
    if (!obj) {
        interaction().warning(mensaje, tituloErrorEjecucion());
        return false;
    }
    if (!silencio && MuestraObjeto) MuestraObjeto(obj);
    return true;
}

// Saving ------------------------------------------------------------------------------------------------

std::int64_t ReglaAsistida::Prioridad() const {
    // Editing keeps the typed priority unchanged.
    if (!lAlta) return nPrioridad;
    std::int64_t alta = 0, baja = 0;
    bool hay = false;
    // Without oRs p stays 0, so the loop never reaches oRs.
    const int p = oRs ? oRs->FieldPos("Prioridad") : 0;
    // The first row seeds both extremes; after that alta keeps the highest and baja the lowest of
    // the view's priorities.
    for (long i = 0; p > 0 && i < oRs->viewSize(); ++i) {
        const std::int64_t v = oRs->viewRow(i)[static_cast<std::size_t>(p - 1)].deref().asInteger();
        alta = hay ? std::max(alta, v) : v;
        baja = hay ? std::min(baja, v) : v;
        hay = true;
    }
    // Rows 50, 30, 20: Alta gives 60 and Baja max(1, 10) = 10. A single row 5: Baja gives max(1,
    // -5) = 1. With no rows, Alta gives 10 and Baja 1.
    return lPrioridadAlta ? alta + 10 : std::max<std::int64_t>(1, baja - 10);
}

ReglaBancaria ReglaAsistida::Regla() const {
    ReglaBancaria r;
    r.alias = sqlcond::allTrim(cAlias);
    r.nombre = cDescripcion;
    // Any value other than kPrograma is saved as direct.
    r.tipo = nSistema == kPrograma ? kPrograma : kDirecto;
    r.prioridad = Prioridad();
    r.cptoComun = textoMov(oRegBanco, mov::CPTOCOMUN);
    // Code 2 only accepts money in and 3 only money out, as cumpleRegla checks them.
    r.operacion = Entrada() ? 2 : 3;
    // A ticked box takes the movement's value now; an unticked one saves "", which cumpleRegla
    // treats as no test.
    r.cptoPropio = lCptoPropio ? textoMov(oRegBanco, mov::CPTOPROPIO) : std::string();
    r.entidad = lEntidad ? textoMov(oRegBanco, mov::ENTIDAD) : std::string();
    r.oficina = lOficina ? textoMov(oRegBanco, mov::OFICINA) : std::string();
    r.cuenta = lCuenta ? textoMov(oRegBanco, mov::CUENTA) : std::string();
    r.importeOp = nImporteOp;
    // Amounts are rounded to cents and document and reference numbers to whole numbers; untested
    // values are saved as 0 or "".
    r.importe = nImporteOp != kSinPrueba ? Round(nImporte, 2) : 0;
    r.documentoOp = nDocumentoOp;
    r.documento = nDocumentoOp != kSinPrueba ? std::round(nDocumento) : 0;
    r.referencia1Op = nReferencia1Op;
    r.referencia1 = nReferencia1Op != kSinPrueba ? std::round(nReferencia1) : 0;
    r.referencia2Op = nReferencia2Op;
    r.referencia2 = nReferencia2Op != kSinPrueba ? cReferencia2 : std::string();
    r.comentario1Op = nConcepto1Op;
    r.comentario1 = nConcepto1Op != kSinPrueba ? cConcepto1 : std::string();
    r.comentario2Op = nConcepto2Op;
    r.comentario2 = nConcepto2Op != kSinPrueba ? cConcepto2 : std::string();
    // A direct rule uses cDescripApunte as both line descriptions and stores a placeholder script;
    // a script rule leaves accounts and descriptions empty.
    if (r.directa()) {
        r.contraDebe = sqlcond::allTrim(cDebe);
        r.contraHaber = sqlcond::allTrim(cHaber);
        r.descripDebe = r.descripHaber = cDescripApunte;
        r.script = scriptDirecto();
    } else {
        r.script = cScript;
    }
    return r;
}

bool ReglaAsistida::Guarda() {
    if (!oRs) return false;
    const ReglaBancaria r = Regla();
    // Appends for a new rule or edits the current row; a failure here returns false without a
    // message.
    if (!(lAlta ? oRs->Append() : oRs->Edit())) return false;
    auto pon = [this](const char* campo, Value v) { oRs->FieldPut(campo, std::move(v)); };
    // The alias is written only when creating, so an edited rule keeps its stored alias.
    if (lAlta) pon("Alias", Value::text(r.alias));
    pon("Nombre", Value::text(r.nombre));
    pon("Prioridad", Value::integer(r.prioridad));
    pon("Tipo", Value::integer(r.tipo));
    pon("CptoComun", Value::text(r.cptoComun));
    pon("Operacion", Value::integer(r.operacion));
    pon("CptoPropio", Value::text(r.cptoPropio));
    pon("Entidad", Value::text(r.entidad));
    pon("Oficina", Value::text(r.oficina));
    pon("Cuenta", Value::text(r.cuenta));
    pon("ImporteOp", Value::integer(r.importeOp));
    pon("DocumentoOp", Value::integer(r.documentoOp));
    pon("Referencia1Op", Value::integer(r.referencia1Op));
    pon("Referencia2Op", Value::integer(r.referencia2Op));
    pon("Comentario1Op", Value::integer(r.comentario1Op));
    pon("Comentario2Op", Value::integer(r.comentario2Op));
    // A value only where its operator tests it.
    if (r.importeOp != kSinPrueba) pon("Importe", Value::number(r.importe, 15, 2));
    if (r.documentoOp != kSinPrueba) pon("Documento", Value::integer(static_cast<std::int64_t>(r.documento)));
    if (r.referencia1Op != kSinPrueba) pon("Referencia1", Value::integer(static_cast<std::int64_t>(r.referencia1)));
    if (r.referencia2Op != kSinPrueba) pon("Referencia2", Value::text(r.referencia2));
    if (r.comentario1Op != kSinPrueba) pon("Comentario1", Value::text(r.comentario1));
    if (r.comentario2Op != kSinPrueba) pon("Comentario2", Value::text(r.comentario2));
    // A script rule's accounts and descriptions are likewise left as stored.
    if (r.directa()) {
        pon("ContraDebe", Value::text(r.contraDebe));
        pon("ContraHaber", Value::text(r.contraHaber));
        pon("DescripDebe", Value::text(r.descripDebe));
        pon("DescripHaber", Value::text(r.descripHaber));
    }
    pon("Script", Value::text(r.script));
    // A failed Update cancels the pending change and stops with the rule's alias in the message.
    if (!oRs->Update()) {
        oRs->Cancel();
        interaction().stop(ansi(u8"No se pudo grabar el automatismo '") + r.alias + "'.", "");
        return false;
    }
    // lExito is only ever set here and is never reset to false.
    lExito = true;
    return true;
}

// Texts ----------------------------------------------------------------------------------------------------

std::string msgCriteriosInsuficientes() { return ansi(u8"Criterios de selección insuficientes, imposible seguir"); }
// Texts with accented letters pass through ansi; the plain ASCII ones are returned as written.
std::string msgFiltroNoIncluye() {
    return "Los filtros establecidos no incluyen al registro actual. Imposible continuar.";
}
std::string msgAliasEnBlanco() { return "No puede dejar el campo 'Alias' en blanco"; }
std::string msgAliasExiste() { return "Ya existe un automatismo con ese mismo nombre. Elija otro"; }
std::string msgDescripcionEnBlanco() { return ansi(u8"No puede dejar el campo 'Descripción' en blanco"); }
std::string msgCuentaDebe() { return "Cuenta del DEBE incorrecta. Imposible seguir."; }
std::string msgCuentaHaber() { return "Cuenta del HABER incorrecta. Imposible seguir."; }
std::string msgNumeroLinea() {
    return ansi(u8"Debe indicar el número de línea exacta del campo insertado. Modificque el '?' por un número del "
                u8"1 al 5.");
}
std::string msgScriptEnBlanco() { return "Script en blanco. Imposible continuar."; }
std::string tituloErrorEjecucion() { return ansi(u8"Error de ejecución"); }
// The lines end in CR LF, and the text is a comment block only, so a direct rule's SCRIPT holds no
// statements.
std::string scriptDirecto() {
    return "/*\r\n" + ansi(u8"Apunte automático directo. Script no definido") + "\r\n*/";
}

}  // namespace tallyra
