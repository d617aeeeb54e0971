/*
 * Turns loaded bank movements into entries or invoices and posts them. Each row of oRsMain holds
 * its movement together with a rule alias, a status, the built object and an error message, all
 * written through pon. BuscaAuto matches every movement against the company's ordered rules. It
 * builds an object either directly or by running the rule's script through ejecutaScript, whose
 * compiles are cached by text in compilados_. Resuelve retries one movement in assisted mode or
 * hands it to manual resolution. Importa posts the first movement and deletes it once it is saved.
 */
#include "banks/importacion.h"

#include <algorithm>
#include <optional>

#include "banks/norma43.h"
#include "core/hashdata.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "framework/sqliteconnection.h"
#include "invoices/tfacturacontable.h"
#include "scripting/procesousuario.h"
#include "scripting/scrconta.h"
#include "scripting/scrconv.h"
#include "scripting/scrobjetos.h"
#include "scripting/tscrfun.h"
#include "scripting/tscript.h"
#include "services/contaservicios.h"
#include "xbase/classes.h"

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

// The status is stored as an integer in the movement's ESTADO field.
Value estado(EstadoMov e) { return Value::integer(static_cast<int>(e)); }

// A value made of data only: no object or block, nested within reason.
bool soloDatos(const Value& vr, int nivel = 0) {
    const Value& v = vr.deref();
    // Beyond 64 levels a value counts as not plain data, which also stops runaway nesting.
    if (nivel > 64) return false;
    if (v.isArray()) {
        for (const Value& x : v.items())
            if (!soloDatos(x, nivel + 1)) return false;
        return true;
    }
    if (HashData* h = v.hashData()) {
        for (const auto& [k, x] : h->pairs())
            if (!soloDatos(x, nivel + 1)) return false;
        return true;
    }
    // Anything that is neither an array nor a hash is plain unless it is an object or a code
    // block.
    return !v.isObject() && !v.isBlock();
}

// A line's description as long as its column, as the entry page takes it.
void recortaDescripciones(Object& o) {
    auto* a = dynamic_cast<TAsientoContable*>(&o);
    if (!a || !a->aApuntes.isArray()) return;
    // The width is read once from the DESCRIP length of the entry-line structure; with a length of
    // 40, a 55-character description keeps its first 40.
    static const std::size_t ancho = static_cast<std::size_t>(estructuraApuntes()[linea::DESCRIP].len);
    for (const Value& l : a->aApuntes.items()) {
        if (!l.deref().isArray()) continue;
        std::vector<Value>& campos = l.deref().items();
        // Lines too short to hold a description field are left alone.
        if (campos.size() <= static_cast<std::size_t>(linea::DESCRIP)) continue;
        Value& d = campos[linea::DESCRIP];
        if (d.deref().isText() && d.deref().asText().size() > ancho) d = Value::text(d.deref().asText().substr(0, ancho));
    }
}

// The number of the entry an entry or invoice object stands for; 0 for a new one.
std::int64_t numeroAsiento(const Object& o) {
    if (auto* a = dynamic_cast<const TAsientoContable*>(&o)) return a->nAsiento;
    if (auto* f = dynamic_cast<const TFacturaContable*>(&o)) return f->nAsiento;
    // Any other object counts as new.
    return 0;
}

}  // namespace

std::unique_ptr<scripting::TScript> motorReglas(TContaServicios& srv, scripting::ScriptRuntime& runtime) {
    auto motor = std::make_unique<scripting::TScript>(runtime);
    // Each engine preprocesses, runs under the bank-rule profile, takes includes from the
    // company's script folder and carries the error-logging rule.
    motor->lPreprocess = true;
    motor->profile = scripting::ScriptProfile::BankRule;
    motor->cIncludePath = scripting::rutaInclude(srv.cScriptDir());
    motor->AddRule(kReglaLogError);
    return motor;
}

bool motorLibre(scripting::TScript& motor) {
    // The engine is free only when no script is running on this runtime and no user process is
    // under way.
    return motor.runtime().runDepth == 0 && !scripting::ProcesoUsuario::hayProcesoEnCurso();
}

std::shared_ptr<Object> ejecutaScript(scripting::TScript& motor, TContaServicios& srv, const std::string& texto,
                                      const std::string& alias, const scripting::LimiteScript& limite,
                                      const DataSet::Row& m, bool asistido, std::string& mensaje,
                                      const std::function<bool(const std::string&)>& compila,
                                      const std::function<std::string(const std::shared_ptr<Object>&)>& comprueba,
                                      std::vector<std::string>* avisos) {
    mensaje.clear();
    // Rules arrive from files and imports: a text past the bound is not compiled.
    if (texto.size() > scripting::kMaxTextoScript) {
        mensaje = scripting::msgScriptExcesivo("del automatismo '" + alias + "'") + kCrLf;
        return nullptr;
    }
    std::shared_ptr<Object> obj;
    scripting::ValoresPrograma valores(motor.engine(), &srv);
    // What the rule writes (the sub-account its entry lacks) stays only with
    // the object it builds; a failed or stopped rule leaves nothing.
    TContaServicios::EscrituraProvisional escritura(srv);
    // The scope is optional so it can be closed explicitly after the engine's second Reset and
    // before the built object is checked.
    std::optional<scripting::ContaScope> conta(std::in_place, motor.engine(), srv);
    motor.Reset();
    // Preprocessing and compiling count against the run's bound too.
    scripting::VigilaScript vigila(motor, limite);
    // A compile function from the caller, such as ImportacionBancaria's cache, takes the place of
    // the engine's own Compile.
    if (!(compila ? compila(texto) : motor.Compile(texto))) {
        // If the watchdog stopped the compile, its reason is reported; otherwise the engine's
        // error is reported with its line number.
        if (vigila.motivo() != scripting::VigilaScript::Motivo::Ninguno)
            mensaje = vigila.mensaje(nombreAutomatismo(alias)) + kCrLf;
        else
            mensaje = motor.cError + msgEnLinea() + std::to_string(motor.nLine) + kCrLf;
    } else {
        // ScriptBancos receives the movement as a record and whether the run is assisted; its
        // result must be a script entry or invoice.
        Value r = motor.Run("ScriptBancos", {scripting::recordValue(registroMov(m)), Value::logical(asistido)});
        if (vigila.motivo() != scripting::VigilaScript::Motivo::Ninguno)
            mensaje = vigila.mensaje(nombreAutomatismo(alias)) + kCrLf;
        else if (!motor.cError.empty())
            mensaje = motor.cError + kCrLf;
        else if (!(obj = ImportacionBancaria::objetoDe(r)))
            mensaje = msgSinScript() + kCrLf;
        // Posting saves an object with a number over that entry: a rule
        // builds a new one.
        else if (const std::int64_t n = numeroAsiento(*obj))
            mensaje = msgAsientoExistente(n) + kCrLf;
    }
    // Warnings are gathered even from failed runs, each text only once.
    if (avisos)
        for (const std::string& a : motor.aAvisos)
            if (std::find(avisos->begin(), avisos->end(), a) == avisos->end()) avisos->push_back(a);
    motor.Reset();
    conta.reset();
    // Only an object with no message so far is trimmed and checked; on every error path obj may be
    // null.
    if (mensaje.empty()) {
        recortaDescripciones(*obj);
        if (comprueba) mensaje = comprueba(obj);
    }
    // Confirming comes last, so a failed check leaves the writes unconfirmed.
    if (mensaje.empty() && !escritura.Confirma())
        mensaje = ansi(u8"No se pudo guardar lo que escribió el automatismo '") + alias + "'" + kCrLf;
    if (!mensaje.empty()) return nullptr;
    return obj;
}

struct ImportacionBancaria::Compilado {
    // Copies of the public and static function tables as the compile left them.
    scripting::FunctionTable publicas, estaticas;
    // The public variables (file-wide statics too) and, per function of both
    // tables in turn, the first values of its statics: each use starts from
    // them, as a new compile would.
    std::vector<scripting::ScrVar> variables;
    std::string cPublics;
    std::vector<std::vector<Value>> iniciales;
    // Variables or an include: kept for the load under way only.
    bool deLaCarga = false;
};

ImportacionBancaria::ImportacionBancaria(TContaServicios& srv)
    : ImportacionBancaria(srv, scripting::programScripts()) {}

// Opens an empty movement list, builds the rule engine on the given runtime and takes the time
// bound for scripts.
ImportacionBancaria::ImportacionBancaria(TContaServicios& srv, scripting::ScriptRuntime& runtime) : srv_(srv) {
    oRsMain.SetStructure(estructuraMovimientos());
    oRsMain.Open();
    oScript = motorReglas(srv, runtime);
    cBanco = msgBancoSinAsignar();
    Limite.maximo = scripting::tiempoMaximoScripts();
}

ImportacionBancaria::~ImportacionBancaria() {
    // The objects the movements hold go with the list; the engine is left empty.
    oRsMain.Close();
    oRsBcosAuto.Close();
    conexion_.reset();
    // The engine is ended only when no script is running on the runtime.
    if (oScript && oScript->runtime().runDepth == 0) oScript->End();
}

// Loading ------------------------------------------------------------------------------------------

void ImportacionBancaria::Cargado(const CargaBancaria& carga, Progress* barra) {
    cBanco = carga.banco;
    nSaldo = carga.saldo;
    cDiario = carga.diario;
    cCuenta = carga.cuenta;
    oRsMain.GoTop();
    // Moves to the first movement and searches rules for the whole list.
    BuscaAuto(false, barra);
}

void ImportacionBancaria::Vacia() {
    // Reopening with the structure empties the list; the bank data go back to the unassigned
    // state.
    oRsMain.SetStructure(estructuraMovimientos());
    oRsMain.Open();
    cBanco = msgBancoSinAsignar();
    nSaldo = 0;
    cDiario.clear();
    cCuenta.clear();
}

// Rules ----------------------------------------------------------------------------------------------

bool ImportacionBancaria::AbreReglas() {
    TMyDataSource* ds = srv_.GetDSEmpresa();
    // The rule query is rebuilt only when the company's data source changed; with the same source
    // and an open query it is just refreshed.
    if (ds && ds == conexionDe_ && oRsBcosAuto.IsOpen()) return oRsBcosAuto.Refresh();
    oRsBcosAuto.Close();
    conexion_.reset();
    conexionDe_ = ds;
    // With no company open the rules stay closed, and searches then find no rule.
    if (!ds) return false;
    conexion_ = std::make_unique<SQLiteConnection>(*ds);
    // Updatable by alias: the rule wizard writes the rule it makes into it.
    return oRsBcosAuto.OpenQuery(*conexion_, kSqlReglas) && oRsBcosAuto.SetUpdateTable(*conexion_, "BancosAuto", {"Alias"});
}

std::string ImportacionBancaria::cuentaBanco(const DataSet::Row& m) const {
    // The load's account wins; without one, each movement's own bank account field is used.
    return cCuenta.empty() ? textoMov(m, mov::CTACONTABCO) : cCuenta;
}

// vista is a 0-based view row mapped to its physical row; campo is a 1-based field number, hence
// campo - 1.
void ImportacionBancaria::pon(long vista, int campo, Value v) {
    Value filas = oRsMain.Rows();
    auto& fila = filas.items()[static_cast<std::size_t>(oRsMain.physicalRow(vista))].items();
    fila[static_cast<std::size_t>(campo - 1)] = std::move(v);
}

// RecNo is 1-based and view rows are 0-based.
const DataSet::Row& ImportacionBancaria::Actual() const { return oRsMain.viewRow(oRsMain.RecNo() - 1); }

EstadoMov ImportacionBancaria::Estado() const {
    // With no current movement the status reads as Leido.
    return HayActual() ? static_cast<EstadoMov>(static_cast<int>(numeroMov(Actual(), mov::ESTADO))) : EstadoMov::Leido;
}

std::shared_ptr<Object> ImportacionBancaria::Objeto() const {
    if (!HayActual()) return nullptr;
    const DataSet::Row& m = Actual();
    return m[mov::OBJ - 1].deref().objectShared();
}

void ImportacionBancaria::ActualizaCuentas(const std::shared_ptr<Object>& objeto) {
    if (auto* a = dynamic_cast<TAsientoContable*>(objeto.get())) a->ActualizaCuentas();
}

std::shared_ptr<Object> ImportacionBancaria::objetoDe(const Value& v) {
    Object* o = v.deref().asObject();
    // Only script entries and invoices count; any other value gives null.
    if (auto* a = dynamic_cast<scripting::ScrAsiento*>(o)) return a->shared();
    if (auto* f = dynamic_cast<scripting::ScrFactura*>(o)) return f->shared();
    return nullptr;
}

std::shared_ptr<Object> ImportacionBancaria::Copia(const std::shared_ptr<Object>& objeto) {
    // An entry clones itself; an invoice becomes a new invoice from its services, with the invoice
    // data assigned over it.
    if (auto* a = dynamic_cast<TAsientoContable*>(objeto.get())) return a->Clone();
    if (auto* f = dynamic_cast<TFacturaContable*>(objeto.get())) {
        auto c = f->Servicios().NuevaFactura();
        static_cast<DatosFactura&>(*c) = static_cast<const DatosFactura&>(*f);
        return c;
    }
    return nullptr;
}

void ImportacionBancaria::limpiaRegla(long vista) {
    // Clears the alias, object and message, and marks the row SinRegla.
    pon(vista, mov::AUTO, Value::text(""));
    pon(vista, mov::ESTADO, estado(EstadoMov::SinRegla));
    pon(vista, mov::OBJ, Value());
    pon(vista, mov::MSGERROR, Value::text(""));
}

void ImportacionBancaria::buscaEn(long vista, const std::vector<ReglaBancaria>& reglas) {
    const DataSet::Row& m = oRsMain.viewRow(vista);
    // Movements already Correcto keep their object; a search never rebuilds them.
    if (static_cast<int>(numeroMov(m, mov::ESTADO)) == static_cast<int>(EstadoMov::Correcto)) return;
    // The old object goes before matching, so a failed build leaves none behind.
    pon(vista, mov::OBJ, Value());
    const int k = primeraRegla(reglas, m);
    // A negative index means no rule matched.
    if (k < 0) {
        limpiaRegla(vista);
        return;
    }
    const ReglaBancaria& r = reglas[static_cast<std::size_t>(k)];
    pon(vista, mov::AUTO, Value::text(r.alias));
    std::string mensaje;
    std::shared_ptr<Object> obj = Construye(r, m, false, mensaje);
    pon(vista, mov::MSGERROR, Value::text(mensaje));
    pon(vista, mov::OBJ, obj ? Value::object(obj) : Value());
    pon(vista, mov::ESTADO, estado(obj ? EstadoMov::Correcto : EstadoMov::Corregir));
}

void ImportacionBancaria::BuscaAuto(bool soloActual, Progress* barra) {
    // lBuscando blocks re-entry, for example from processEvents during a long search.
    if (lBuscando || !oRsMain.IsOpen()) return;
    // Scripts run one at a time: not while a user process holds the engine.
    if (!motorLibre(*oScript)) {
        interaction().beep();
        return;
    }
    AbreReglas();
    std::vector<ReglaBancaria> reglas;
    if (oRsBcosAuto.IsOpen()) {
        // KeepPosition restores the rules cursor after every record has been read.
        KeepPosition keep(oRsBcosAuto);
        for (long i = 1; i <= oRsBcosAuto.RecCount(); ++i)
            if (oRsBcosAuto.GoTo(i)) reglas.push_back(ReglaBancaria::de(oRsBcosAuto));
    }
    reglas = reglasEnOrden(std::move(reglas));
    // A script with variables or an include compiles once a search.
    std::erase_if(compilados_, [](const auto& c) { return c.second->deLaCarga; });
    lBuscando = true;
    // Fin clears lBuscando on every way out of the method.
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{lBuscando};
    avisos_.clear();
    if (soloActual) {
        // Only the current row is searched, as BorrarAuto asks.
        if (HayActual()) buscaEn(oRsMain.RecNo() - 1, reglas);
    } else {
        WaitCursor espera;
        const long n = oRsMain.RecCount();
        if (barra) barra->setMaximum(static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            buscaEn(i, reglas);
            if (barra) barra->setValue(static_cast<int>(i + 1));
            // Events are processed between movements so the bar repaints and cancellation can be
            // asked; the loop stops after the movement in hand.
            interaction().processEvents();
            if (Limite.cancelado && Limite.cancelado()) break;
        }
    }
    // One refresh after all the writes made through pon.
    oRsMain.Refresh();
    muestraAvisos();
}

bool ImportacionBancaria::FiltroAuto() {
    if (!HayActual()) return false;
    AbreReglas();
    return oRsBcosAuto.IsOpen() && tallyra::FiltroAuto(oRsBcosAuto, Actual());
}

std::shared_ptr<Object> ImportacionBancaria::Construye(const ReglaBancaria& regla, const DataSet::Row& m,
                                                       bool asistido, std::string& mensaje) {
    mensaje.clear();
    // The entry's or invoice's own check, then its lines on the bank against the movement.
    auto comprueba = [&](const std::shared_ptr<Object>& obj) {
        std::string error;
        if (auto* a = dynamic_cast<TAsientoContable*>(obj.get())) {
            std::string m2;
            if (!a->ValidaAsiento(m2)) error = m2 + kCrLf;
        } else if (auto* f = dynamic_cast<TFacturaContable*>(obj.get())) {
            std::string m2;
            if (!f->ValidaFactura(m2)) error = m2;
        }
        std::string banco;
        // A true answer from ValidaApunte means the bank line does not match the signed amount,
        // with its text in banco.
        if (error.empty() && tallyra::ValidaApunte(obj.get(), importeFirmado(m), cuentaBanco(m), banco))
            error = banco + kCrLf;
        return error;
    };
    // A direct rule builds its entry without running any script.
    if (regla.directa()) {
        std::shared_ptr<Object> obj = asientoDirecto(srv_, regla, m, cDiario, cuentaBanco(m));
        mensaje = comprueba(obj);
        return mensaje.empty() ? obj : nullptr;
    }
    // A rule that writes and then fails its check leaves nothing written either.
    return ejecutaScript(*oScript, srv_, regla.script, regla.alias, Limite, m, asistido, mensaje,
                         [this](const std::string& texto) { return compila(texto); }, comprueba, &avisos_);
}

void ImportacionBancaria::muestraAvisos() {
    if (avisos_.empty()) return;
    std::string texto;
    // Warnings are joined by CRLF.
    for (const std::string& a : avisos_) texto += (texto.empty() ? "" : kCrLf) + a;
    avisos_.clear();
    interaction().warning(texto, "");
}

bool ImportacionBancaria::compila(const std::string& texto) {
    scripting::ScriptRuntime& rt = oScript->runtime();
    // The same text compiles to the same functions: they are put back into
    // the emptied tables instead of compiling the text again.
    if (auto it = compilados_.find(texto); it != compilados_.end()) {
        const Compilado& c = *it->second;
        ++rt.generation;
        rt.aFunctions = c.publicas;
        oScript->aStaticFun = c.estaticas;
        oScript->cText = texto;
        std::size_t k = 0;
        // k walks both tables in the order they were saved, public then static, so each function
        // gets back its own first values.
        for (const auto* tabla : {&rt.aFunctions, &oScript->aStaticFun})
            for (const auto& [nombre, fn] : *tabla) {
                const std::vector<Value>& iniciales = c.iniciales[k++];
                for (std::size_t j = 0; j < fn->aStatics.size() && j < iniciales.size(); ++j)
                    fn->aStatics[j].value = xbase::cloneValue(iniciales[j]);
            }
        rt.aPublics = c.variables;
        // Values are cloned on restore as well, so a run never changes the stored copy.
        for (scripting::ScrVar& v : rt.aPublics) v.value = xbase::cloneValue(v.value);
        rt.cPublics = c.cPublics;
        return true;
    }
    if (!oScript->Compile(texto)) return false;
    // What a new compile would give back is kept: the functions, and the
    // first values of their variables when those are plain data (an object
    // or a block could not start again as it was).
    Compilado c{rt.aFunctions, oScript->aStaticFun, rt.aPublics, rt.cPublics, {}, false};
    bool reutilizable = true;
    for (const scripting::ScrVar& v : c.variables) reutilizable = reutilizable && soloDatos(v.value);
    for (const auto* tabla : {&rt.aFunctions, &oScript->aStaticFun})
        for (const auto& [nombre, fn] : *tabla) {
            // A null function entry makes the compile unfit for reuse.
            if (!fn) {
                reutilizable = false;
                continue;
            }
            std::vector<Value> iniciales;
            for (const scripting::ScrVar& v : fn->aStatics) {
                reutilizable = reutilizable && soloDatos(v.value);
                iniciales.push_back(xbase::cloneValue(v.value));
            }
            c.iniciales.push_back(std::move(iniciales));
        }
    for (scripting::ScrVar& v : c.variables) v.value = xbase::cloneValue(v.value);
    // Included files may change between loads.
    c.deLaCarga = !c.variables.empty() || !c.cPublics.empty() ||
                  std::any_of(c.iniciales.begin(), c.iniciales.end(), [](const auto& i) { return !i.empty(); }) ||
                  upperAscii(texto).find("#INCLUDE") != std::string::npos;
    // An unreusable compile is still used for this run; it is only left out of the cache.
    if (reutilizable) {
        // At 64 cached texts the whole cache is emptied before the new one is added.
        if (compilados_.size() >= 64) compilados_.clear();
        compilados_[texto] = std::make_unique<Compilado>(std::move(c));
    }
    return true;
}

std::shared_ptr<Object> ImportacionBancaria::RunAuto(const ReglaBancaria& regla, bool asistido, bool& fallo) {
    // Builds for the current movement only and reports failure through fallo; unlike buscaEn it
    // leaves ESTADO and OBJ untouched.
    fallo = false;
    if (!HayActual()) {
        fallo = true;
        return nullptr;
    }
    const long vista = oRsMain.RecNo() - 1;
    pon(vista, mov::MSGERROR, Value::text(""));
    std::string mensaje;
    std::shared_ptr<Object> obj = Construye(regla, Actual(), asistido, mensaje);
    pon(vista, mov::MSGERROR, Value::text(mensaje));
    fallo = obj == nullptr;
    return obj;
}

void ImportacionBancaria::BorrarAuto(bool buscar) {
    if (!HayActual()) return;
    // Clears the current row's rule; with buscar the search then runs for that row alone.
    limpiaRegla(oRsMain.RecNo() - 1);
    oRsMain.Refresh();
    if (buscar) BuscaAuto(true);
}

void ImportacionBancaria::BorrarAutoTodos(Progress* barra) {
    // Clears every row regardless of status, Correcto ones included.
    for (long i = 0; i < oRsMain.RecCount(); ++i) limpiaRegla(i);
    if (barra) barra->setValue(0);
    oRsMain.Refresh();
}

bool ImportacionBancaria::ValidaApunte(const Object* objeto, double importe, std::string& mensaje) const {
    // Checks against the load's account only, while Construye's check falls back to the movement's
    // own account.
    return tallyra::ValidaApunte(objeto, importe, cCuenta, mensaje);
}

// Resolving -------------------------------------------------------------------------------------------

void ImportacionBancaria::Resuelve() {
    if (!HayActual() || lBuscando) return;
    const long vista = oRsMain.RecNo() - 1;
    const std::string alias = textoMov(Actual(), mov::AUTO);
    // With a rule and no good object, the rule is first rerun in assisted mode.
    if (!alias.empty() && Estado() != EstadoMov::Correcto) {
        if (!motorLibre(*oScript)) {
            interaction().beep();
            return;
        }
        // The rule is read by alias from the company's rules; a missing one becomes the error
        // message.
        Record fila = srv_.BancosAutoInfo(alias);
        std::string mensaje;
        std::shared_ptr<Object> obj;
        avisos_.clear();
        if (fila)
            obj = Construye(ReglaBancaria::de(fila), Actual(), true, mensaje);
        else
            mensaje = msgReglaNoEncontrada(alias) + kCrLf;
        muestraAvisos();
        pon(vista, mov::MSGERROR, Value::text(mensaje));
        pon(vista, mov::OBJ, obj ? Value::object(obj) : Value());
        pon(vista, mov::ESTADO, estado(obj ? EstadoMov::Correcto : EstadoMov::Corregir));
        oRsMain.Refresh();
        // On success there is no manual step.
        if (obj) return;
        if (MuestraErrores) MuestraErrores();
        interaction().warning(mensaje, "");
        // Declining leaves the movement as Corregir with its message; accepting clears the rule
        // before the manual step.
        if (!interaction().yesNo(msgResolverManual(), "")) return;
        limpiaRegla(vista);
        oRsMain.Refresh();
    }
    // Also reached when the movement has no rule or is already Correcto; the manual step gets a
    // copy of the stored object, which may be null.
    if (!ResolucionManual) return;
    std::shared_ptr<Object> resultado = ResolucionManual(Copia(Objeto()));
    if (resultado) AsignaObjeto(std::move(resultado));
}

void ImportacionBancaria::AsignaObjeto(std::shared_ptr<Object> objeto) {
    if (!HayActual() || !objeto) return;
    const long vista = oRsMain.RecNo() - 1;
    std::string mensaje;
    // mal is true when the bank line does not match; the object is kept either way, marked
    // Corregir and given the message.
    const bool mal = ValidaApunte(objeto.get(), importeFirmado(Actual()), mensaje);
    pon(vista, mov::OBJ, Value::object(std::move(objeto)));
    pon(vista, mov::MSGERROR, Value::text(mal ? mensaje + kCrLf : std::string()));
    pon(vista, mov::ESTADO, estado(mal ? EstadoMov::Corregir : EstadoMov::Correcto));
    oRsMain.Refresh();
}

// Posting ------------------------------------------------------------------------------------------------

double ImportacionBancaria::SaldoBanco() const { return saldoCuentaBanco(srv_, cCuenta).value_or(0); }

bool ImportacionBancaria::Importa() {
    if (lBuscando || !oRsMain.IsOpen() || oRsMain.RecCount() == 0) return false;
    // Posting always works on the first movement; once it is deleted, the next movement becomes
    // first.
    oRsMain.GoTop();
    bool grabado = false;
    std::shared_ptr<Object> obj = Objeto();
    if (Estado() != EstadoMov::Correcto) {
        interaction().warning(msgRegistroIncorrecto(), "");
    } else if (!obj) {
        interaction().warning(msgApunteInvalido(), "");
    } else {
        if (auto* a = dynamic_cast<TAsientoContable*>(obj.get()))
            grabado = a->GrabaAsiento();
        else if (auto* f = dynamic_cast<TFacturaContable*>(obj.get()))
            grabado = f->GrabarFactura();
        if (grabado) {
            oRsMain.Delete();
            oRsMain.GoTop();
        } else {
            interaction().warning(msgErrorGrabacion(), "");
        }
    }
    // The balance is read again after every attempt, whether or not it was posted.
    nSaldo = SaldoBanco();
    return grabado;
}

bool ImportacionBancaria::DeleteRecord() {
    if (!HayActual() || lBuscando) return false;
    // Deleting needs the user's confirmation; a refusal answers false.
    if (!interaction().yesNo(msgEliminaRegistro(), tituloEliminaRegistro())) return false;
    return oRsMain.Delete();
}

// Texts ------------------------------------------------------------------------------------------------

std::string msgBancoSinAsignar() { return "Banco sin asignar"; }
std::string msgSinScript() { return ansi(u8"Salida del Script sin creación del apunte"); }
std::string msgEnLinea() { return ansi(u8"en línea: "); }
std::string msgResolverManual() {
    return ansi(u8"No se ha podido resolver el apunte. ¿Desea hacerlo manualmente?");
}
std::string msgRegistroIncorrecto() { return ansi(u8"Registro incorrecto. Importación cancelada"); }
std::string msgApunteInvalido() { return ansi(u8"Apunte inválido. Importación cancelada"); }
std::string msgErrorGrabacion() { return ansi(u8"Error en grabación de apunte. Importación cancelada"); }
std::string msgEliminaRegistro() {
    return ansi(u8"Esta opción permite borrar registros a importar del fichero externo. Su uso sólo tiene sentido "
                u8"cuando se vayan a borrar dos o más movimientos cuya eliminación no provoquen realmente ningún "
                u8"cambio en el saldo bancario.") +
           "\r\n\r\n" +
           ansi(u8"Utilice está opción con mucha cautela para no provocar errores en los saldos bancarios.") +
           "\r\n\r\n" + ansi(u8"¿Desea continuar?");
}
std::string tituloEliminaRegistro() { return ansi(u8"Eliminación de registro bancario"); }
std::string msgAsientoExistente(std::int64_t asiento) {
    return ansi(u8"Un automatismo sólo crea asientos nuevos: el script devolvió el asiento ") + std::to_string(asiento);
}
std::string nombreAutomatismo(const std::string& alias) { return "El automatismo '" + alias + "'"; }
std::string msgReglaNoEncontrada(const std::string& alias) {
    return ansi(u8"No se encontró el automatismo '") + alias + "'. Imposible continuar.";
}

}  // namespace tallyra
