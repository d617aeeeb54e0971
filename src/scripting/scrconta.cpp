/*
 * Presents a TContaServicios to scripts as the public variable OCONTA, an object of the host class
 * TCONTASERVICIOS whose members forward to the service. A ContaScope creates the ScrConta,
 * registers the bindings once, records the object in a process-wide list so other code can find
 * the current one for a given service, and declares OCONTA. Its destructor ends the object and
 * releases the variable. Members are added through Registro: `lee` forwards directly, `escribe`
 * first refuses a read-only user with the rights message and a fixed fallback value, and `dato`
 * defines properties. Several `lee` members that write check rights themselves, only on the path
 * that writes.
 */
#include "scripting/scrconta.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "scripting/scrconv.h"
#include "scripting/scrdataset.h"
#include "scripting/scrobjetos.h"
#include "services/contaservicios.h"
#include "shell/derechos.h"
#include "xbase/errors.h"
#include "xbase/nodes.h"

namespace tallyra::scripting {

// The object and the run it belongs to ----------------------------------------------------

namespace {
// The oConta of each data-services object while a run has it declared.
std::vector<std::pair<TContaServicios*, std::weak_ptr<ScrConta>>>& activos() {
    // Pairs of service and object; weak pointers so the list never keeps an ended object alive.
    // Newer scopes are appended, so a search from the back finds the innermost.
    static std::vector<std::pair<TContaServicios*, std::weak_ptr<ScrConta>>> a;
    return a;
}
}  // namespace

// Keeps the service by pointer; the service must outlive the object.
ScrConta::ScrConta(TContaServicios& srv) : HostObject("TCONTASERVICIOS"), srv_(&srv) {}

// Keeps only weak references to objects handed to the script, dropping the expired ones first so
// the list does not grow with every object made in a loop.
void ScrConta::handOut(const std::shared_ptr<HostObject>& o) {
    // Forget the ones already gone, so a long loop of makers stays small.
    std::erase_if(handed_, [](const std::weak_ptr<HostObject>& w) { return w.expired(); });
    handed_.push_back(o);
}

// Moves the list out before ending anything, so End calls that hand out or end other objects never
// touch the list being walked. Objects the script has already released are skipped.
void ScrConta::onEnd() {
    std::vector<std::weak_ptr<HostObject>> handed = std::move(handed_);
    for (auto& w : handed)
        if (auto o = w.lock()) o->End();
}

// Answers the most recently declared object for this service that is still alive and not ended, or
// null.
ScrConta* activeConta(TContaServicios& srv) {
    for (auto it = activos().rbegin(); it != activos().rend(); ++it)
        if (it->first == &srv)
            if (auto c = it->second.lock(); c && !c->ended()) return c.get();
    return nullptr;
}

// For a read-only user, records the write-rights message in cErrorMsg, stops with it through the
// interaction service and answers true so the caller returns its fallback; otherwise answers false
// with no side effects.
bool escrituraDenegada(TContaServicios& srv) {
    if (!srv.lUserReadOnly()) return false;
    std::string msg = msgDerecho(Derecho::Escritura);
    srv.cErrorMsg = msg;
    interaction().stop(msg, "");
    return true;
}

// The object is created in the initialiser and published only after the bindings exist and it is
// in the active list.
ContaScope::ContaScope(xbase::Engine& engine, TContaServicios& srv)
    : engine_(engine), conta_(std::make_shared<ScrConta>(srv)) {
    registerContaBindings();
    activos().emplace_back(&srv, conta_);
    // Declares OCONTA as a public variable and stores the object directly into its storage.
    xbase::Binding& b = engine_.variables().declarePublic(engine_.symbol("OCONTA"));
    xbase::storageOf(b.value) = Value::object(conta_);
}

// Ends the object first, so objects handed out during the run are ended while the service is still
// in use by this scope.
ContaScope::~ContaScope() {
    conta_->End();
    // Also prunes any entries whose objects are already gone, not just this scope's own entry.
    std::erase_if(activos(), [this](const auto& p) { return p.second.expired() || p.second.lock() == conta_; });
    engine_.variables().releasePublic(engine_.symbol("OCONTA"));
}

// Another handle to the same object that OCONTA holds.
Value ContaScope::value() const { return Value::object(conta_); }

// The members ---------------------------------------------------------------------------------

namespace {

using Param = std::pair<const char*, std::u8string_view>;

// Converts the UTF-8 literals to the ANSI text the help and scripts use; an omitted return text
// converts as empty.
MemberDoc doc(std::u8string_view d, std::initializer_list<Param> ps = {}, std::u8string_view r = {}) {
    MemberDoc m;
    m.description = ansi(d);
    for (const auto& [n, t] : ps) m.params.emplace_back(n, ansi(t));
    m.returns = ansi(r);
    return m;
}

// The fallback most writing members answer when refused.
const Value kFalse = Value::logical(false);

// Answers a query that fills a data set: into the data set (or variable
// passed by reference) named by argument `i`, answering whether it read
// rows; with nothing there, the data set itself.
Value lleno(const HostArgs& a, int i, const DataSet& ds, bool leido) {
    // Without a data-set argument at position i, answers the data set itself; with one, copies the
    // rows into it and answers whether the query read rows.
    if (!wantsDataSet(a, i)) return dataSetValue(ds);
    dataSetOut(a, i, ds);
    return Value::logical(leido);
}

// A query that fills the data set named: run on a new one, answered as lleno does.
template <class F>
Value llenado(const HostArgs& a, const char* nombre, F consulta) {
    // Creates the data set with the given name, lets the query fill it, and reports through lleno
    // with the data set at argument 0.
    DataSet d(nombre);
    bool ok = consulta(d);
    return lleno(a, 0, d, ok);
}

// A query that produced no data set answers NIL.
Value conjunto(const std::unique_ptr<DataSet>& ds) { return ds ? dataSetValue(*ds) : Value(); }

// Answers a two-item array, debe first and haber second.
Value sumasValue(const TContaServicios::Sumas& s) {
    return Value::array({Value::number(s.debe, 0, 2), Value::number(s.haber, 0, 2)});
}

// One array item per month, in the order of the service's 12-element array.
Value mesesValue(const std::array<double, 12>& m) {
    std::vector<Value> v;
    for (double d : m) v.push_back(Value::number(d, 0, 2));
    return Value::array(std::move(v));
}

// The open fiscal year when a script passes none.
int anioArg(TContaServicios& srv, const HostArgs& a, int i) {
    // Only an omitted argument takes the open fiscal year; a given 0 is passed on as 0.
    return a.given(i) ? static_cast<int>(intArg(a, i)) : srv.Periodo();
}

// Wraps the host-class builder so each member can be written against the service rather than the
// ScrConta object, and so writing members get the rights check in one place.
class Registro {
public:
    using Fn = std::function<Value(TContaServicios&, HostArgs&)>;
    explicit Registro(HostClassOf<ScrConta> c) : c_(c) {}

    // A member that only reads (or writes nothing to the books).
    void lee(std::string_view n, MemberDoc d, Fn f) {
        // Calls f with the object's service; no rights check.
        c_.method(n, [f](ScrConta& o, HostArgs& a) { return f(o.srv(), a); }, std::move(d));
    }
    // A member that writes: a read-only user gets the rights message and `fallo`.
    void escribe(std::string_view n, MemberDoc d, Value fallo, Fn f) {
        // The check runs before f, so a refused call never reaches the service, and `fallo` is
        // answered unchanged.
        c_.method(
            n,
            [f, fallo](ScrConta& o, HostArgs& a) {
                if (escrituraDenegada(o.srv())) return fallo;
                return f(o.srv(), a);
            },
            std::move(d));
    }
    // A read-only member.
    void dato(std::string_view n, MemberDoc d, std::function<Value(TContaServicios&)> g) {
        // Registers a getter with an empty setter, so the property is read-only to scripts.
        c_.property(n, [g](ScrConta& o) { return g(o.srv()); }, {}, std::move(d));
    }
    // A member a script may also set.
    void dato(std::string_view n, MemberDoc d, std::function<Value(TContaServicios&)> g,
              std::function<void(TContaServicios&, const Value&)> s) {
        // The setter receives the dereferenced value, so assigning a by-reference variable stores
        // its target.
        c_.property(
            n, [g](ScrConta& o) { return g(o.srv()); }, [s](ScrConta& o, const Value& v) { s(o.srv(), v.deref()); },
            std::move(d));
    }

private:
    HostClassOf<ScrConta> c_;
};

// Registers the company data and the session's state as properties.
void datosEmpresa(Registro& r) {
    using S = TContaServicios;
    // Makes a read-only text property from a const member function that returns a text.
    auto texto = [&r](std::string_view n, std::u8string_view d, std::string (S::*m)() const) {
        r.dato(n, doc(d), [m](S& s) { return Value::text((s.*m)()); });
    };
    // The service's Periodo, as an integer.
    r.dato("Periodo", doc(u8"Ejercicio fiscal de la empresa activa (0 sin empresa)."),
           [](S& s) { return Value::integer(s.Periodo()); });
    texto("Empresa", u8"Nombre de la empresa activa (\"Tallyra\" sin empresa).", &S::Empresa);
    texto("RazonSocial", u8"Razón social de la empresa activa.", &S::RazonSocial);
    texto("Nif", u8"NIF de la empresa activa.", &S::Nif);
    texto("BancoIban", u8"Prefijo IBAN de la cuenta bancaria de la empresa.", &S::BancoIban);
    texto("BancoCod", u8"Código de la entidad bancaria de la empresa.", &S::BancoCod);
    texto("BancoSuc", u8"Código de la sucursal bancaria de la empresa.", &S::BancoSuc);
    texto("BancoDC", u8"Dígitos de control de la cuenta bancaria de la empresa.", &S::BancoDC);
    texto("BancoCuenta", u8"Número de cuenta bancaria de la empresa.", &S::BancoCuenta);
    texto("Domicilio", u8"Domicilio de la empresa.", &S::Domicilio);
    texto("Poblacion", u8"Población de la empresa.", &S::Poblacion);
    texto("Provincia", u8"Provincia de la empresa.", &S::Provincia);
    texto("CPostal", u8"Código postal de la empresa.", &S::CPostal);
    texto("Contacto", u8"Persona de contacto de la empresa.", &S::Contacto);
    texto("TfFijo", u8"Teléfono fijo de la empresa.", &S::TfFijo);
    texto("TfMovil", u8"Teléfono móvil de la empresa.", &S::TfMovil);
    texto("Email", u8"Correo electrónico de la empresa.", &S::Email);
    texto("Fichero", u8"Ruta del fichero de la empresa activa.", &S::Fichero);
    // RegDevIva and CriterioCaja already answer script values and are passed through as they are.
    r.dato("RegDevIva", doc(u8"Indicador de registro de devolución mensual de IVA de la empresa."),
           [](S& s) { return s.RegDevIva(); });
    r.dato("CriterioCaja", doc(u8"Indica si la empresa aplica el criterio de caja del IVA."),
           [](S& s) { return s.CriterioCaja(); });
    // Wrapped as a logical from the service's bool.
    r.dato("EstaConectado", doc(u8"Indica si hay conexión con la empresa activa."),
           [](S& s) { return Value::logical(s.EstaConectado()); });
    texto("cRootDir", u8"Carpeta raíz de datos del programa.", &S::cRootDir);
    texto("cUserFile", u8"Fichero de configuración del usuario.", &S::cUserFile);
    texto("cDataDir", u8"Carpeta de los ficheros de empresa.", &S::cDataDir);
    texto("cScriptDir", u8"Carpeta de los procesos de usuario.", &S::cScriptDir);
    texto("cIniFile", u8"Fichero de configuración del programa.", &S::cIniFile);
    // The code is exposed as text here and as a number by nEmpEmpCodigo further down.
    texto("cEmpCodigo", u8"Código de empresa de la versión servidor, como texto.", &S::cEmpCodigo);
    // Guarded: a script reads neutral values (no credentials, no rights).
    texto("cLoginName", u8"Usuario de la sesión (valor neutro en los procesos).", &S::cLoginName);
    // Read through the service like the other texts; the doc text states the value scripts see.
    texto("cLoginPassword", u8"Contraseña de la sesión (valor neutro en los procesos).", &S::cLoginPassword);
    texto("DBPassword", u8"Clave de las bases de datos (valor neutro en los procesos).", &S::DBPassword);
    // The remaining session flags and numbers are read straight from the service, each wrapped in
    // its script type.
    r.dato("DBVersion", doc(u8"Versión del esquema de base de datos (0 en los procesos)."),
           [](S& s) { return Value::integer(s.DBVersion()); });
    r.dato("lUserAdmin", doc(u8"El usuario es administrador (falso en los procesos)."),
           [](S& s) { return Value::logical(s.lUserAdmin()); });
    r.dato("lUserReadOnly", doc(u8"El usuario sólo puede consultar (verdadero en los procesos)."),
           [](S& s) { return Value::logical(s.lUserReadOnly()); });
    r.dato("lUserSuper", doc(u8"El usuario es superusuario (falso en los procesos)."),
           [](S& s) { return Value::logical(s.lUserSuper()); });
    r.dato("lUserNoExport", doc(u8"El usuario no puede exportar datos (verdadero en los procesos)."),
           [](S& s) { return Value::logical(s.lUserNoExport()); });
    r.dato("nEmpCodigo", doc(u8"Código de empresa de la versión servidor (0 con ficheros)."),
           [](S& s) { return Value::integer(s.nEmpCodigo); });
    r.dato("lUseAppData", doc(u8"Los datos están en la carpeta de datos de aplicación del usuario."),
           [](S& s) { return Value::logical(s.lUseAppData); });
    r.dato("cUserName", doc(u8"Usuario del sistema en mayúsculas, anotado en cada apunte."),
           [](S& s) { return Value::text(s.cUserName); });
    r.dato("nUltAsiento", doc(u8"Último asiento del usuario al abrir la empresa."),
           [](S& s) { return Value::integer(s.nUltAsiento); });
    // Assigning any non-text clears the message.
    r.dato("cErrorMsg", doc(u8"Texto del último error comunicado."), [](S& s) { return Value::text(s.cErrorMsg); },
           [](S& s, const Value& v) { s.cErrorMsg = v.isText() ? v.asText() : std::string(); });
    r.dato("cWarningMsg", doc(u8"Texto del último aviso comunicado."), [](S& s) { return Value::text(s.cWarningMsg); },
           [](S& s, const Value& v) { s.cWarningMsg = v.isText() ? v.asText() : std::string(); });
    // The three display switches take the assigned value's asLogical.
    r.dato("lShowErrors", doc(u8"Se muestran al usuario los errores."), [](S& s) { return Value::logical(s.lShowErrors); },
           [](S& s, const Value& v) { s.lShowErrors = v.asLogical(); });
    r.dato("lShowWarnings", doc(u8"Se muestran al usuario los avisos."),
           [](S& s) { return Value::logical(s.lShowWarnings); },
           [](S& s, const Value& v) { s.lShowWarnings = v.asLogical(); });
    r.dato("lShowInfo", doc(u8"Se muestran al usuario los mensajes informativos."),
           [](S& s) { return Value::logical(s.lShowInfo); }, [](S& s, const Value& v) { s.lShowInfo = v.asLogical(); });
    // The connections are never handed to scripts.
    r.dato("oDSEmpresa", doc(u8"Conexión con la empresa: no disponible en los procesos (NIL)."),
           [](S&) { return Value(); });
    // Always NIL, whatever the service holds.
    r.dato("oDSGeneral", doc(u8"Conexión con la base de datos general: no disponible en los procesos (NIL)."),
           [](S&) { return Value(); });
    // NIL when the configuration record is not open; otherwise a data-set value built from it.
    r.dato("oRSConfig", doc(u8"Copia del registro de configuración de la empresa activa."), [](S& s) {
        return s.oRSConfig().IsOpen() ? dataSetValue(s.oRSConfig()) : Value();
    });
}

// Registers company management and connection members.
void empresas(Registro& r) {
    // Never touches the service and always answers NIL.
    r.lee("GetDSEmpresa", doc(u8"Conexión con la empresa: en los procesos no devuelve nada.", {}, u8"NIL"),
          [](TContaServicios&, HostArgs&) { return Value(); });
    // Registered with `lee`, so no rights check applies to connecting or disconnecting.
    r.lee("Conectar", doc(u8"Conecta con la base de datos general.", {}, u8"Lógico: conectado"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.Conectar()); });
    r.lee("DesConectar", doc(u8"Cierra la empresa activa y la base de datos general.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.DesConectar()); });
    r.lee("CheckConexion", doc(u8"Comprueba la conexión.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.CheckConexion()); });
    // lTitulo defaults to .T. when omitted.
    r.lee("AbrirEmpresa",
          doc(u8"Abre una empresa (con su acceso de usuario).",
              {{"cFichero", u8"Fichero de la empresa (relativo a la carpeta de datos)"},
               {"lTitulo", u8"Cambiar el título de la ventana (por defecto .T.)"}},
              u8"Lógico: empresa abierta"),
          [](TContaServicios& s, HostArgs& a) { return Value::logical(s.AbrirEmpresa(textArg(a, 0), logArg(a, 1, true))); });
    // lTitulo defaults to .T., as in AbrirEmpresa.
    r.lee("CerrarEmpresa",
          doc(u8"Cierra la empresa activa.", {{"lTitulo", u8"Cambiar el título de la ventana (por defecto .T.)"}},
              u8"Lógico: había empresa abierta"),
          [](TContaServicios& s, HostArgs& a) { return Value::logical(s.CerrarEmpresa(logArg(a, 0, true))); });
    // The path is passed to the service as a modifiable text and written back to argument 0 after
    // the call, success or not, so a script passing it by reference sees the path actually used.
    r.escribe("CrearEmpresa",
              doc(u8"Crea una empresa nueva a partir de la plantilla.",
                  {{"cFichero", u8"Ruta del fichero (por referencia; vacío: _temp_.dat en la carpeta de datos)"}},
                  u8"Lógico: creada"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  std::string f = textArg(a, 0);
                  bool ok = s.CrearEmpresa(f);
                  a.setRef(0, Value::text(f));
                  return Value::logical(ok);
              });
    // Gated as a writing member; the service decides what an empty name means.
    r.escribe("DestruirEmpresa",
              doc(u8"Borra un fichero de empresa de la carpeta de datos.",
                  {{"cFichero", u8"Nombre del fichero (vacío: _temp_.dat)"}}, u8"Lógico: el fichero ya no existe"),
              kFalse, [](TContaServicios& s, HostArgs& a) { return Value::logical(s.DestruirEmpresa(textArg(a, 0))); });
    // Forwards to the service and answers its result.
    r.lee("SeleccionarEmpresa", doc(u8"Muestra el selector de empresa activa.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.SeleccionarEmpresa()); });
    r.lee("HayEmpresaActiva", doc(u8"Indica si hay una empresa abierta.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.HayEmpresaActiva()); });
    // The rows are taken from argument 0 under the name given in cTabla, then handed to the
    // service.
    r.escribe("EstablecerDefecto",
              doc(u8"Hace de las filas de un data set los valores por defecto de las empresas nuevas.",
                  {{"oDataset", u8"Data set con las filas"}, {"cTabla", u8"Tabla de la base de datos general"}},
                  u8"Lógico: valores sustituidos"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  auto ds = dataSetOf(a[0], textArg(a, 1));
                  return Value::logical(s.EstablecerDefecto(*ds));
              });
    // Gated, and forwards the table name as text.
    r.escribe("RestaurarDefecto",
              doc(u8"Repone en la empresa activa los valores por defecto de una tabla.",
                  {{"cTabla", u8"Nombre de la tabla"}}, u8"Lógico"),
              kFalse, [](TContaServicios& s, HostArgs& a) { return Value::logical(s.RestaurarDefecto(textArg(a, 0))); });
    // Registered with `lee`, but it has its own export check: a user barred from exporting gets
    // the export-rights message and "".
    r.lee("EnvioEmpresa",
          doc(u8"Hace una copia sin cifrar de la empresa activa para su envío.", {}, u8"Ruta del fichero .dbe, o \"\""),
          [](TContaServicios& s, HostArgs&) {
              if (s.lUserNoExport()) {
                  s.cErrorMsg = msgDerecho(Derecho::Exportacion);
                  interaction().stop(s.cErrorMsg, "");
                  return Value::text("");
              }
              return Value::text(s.EnvioEmpresa());
          });
    // The write check in `escribe` runs first, so a read-only user gets the write message. A user
    // who may write but is not a superuser then gets the reception-rights message and .F.
    r.escribe("RecepcionEmpresa",
              doc(u8"Recibe una empresa de un archivo comprimido.", {{"cArchivo", u8"Ruta del archivo .dbz"}},
                  u8"Lógico: empresa recibida"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  if (!s.lUserSuper()) {
                      s.cErrorMsg = msgDerecho(Derecho::Recepcion);
                      interaction().stop(s.cErrorMsg, "");
                      return kFalse;
                  }
                  return Value::logical(s.RecepcionEmpresa(textArg(a, 0)));
              });
    // Fills a data set named "Empresas" and answers as lleno does.
    r.lee("LoadEmpresas",
          doc(u8"Lista los ficheros de empresa (NOMBRE, FECHA).", {{"oDataset", u8"Data set a rellenar (por referencia)"}},
              u8"Lógico, o el data set cuando no se pasa ninguno"),
          [](TContaServicios& s, HostArgs& a) {
              DataSet ds("Empresas");
              bool ok = s.LoadEmpresas(ds);
              return lleno(a, 0, ds, ok);
          });
    // A script neither logs in nor tries passwords.
    r.lee("Login", doc(u8"Acceso de usuario: no disponible en los procesos.", {}, u8".F."),
          [](TContaServicios&, HostArgs&) { return kFalse; });
    // Ignores its arguments and never calls the service.
    r.lee("CheckLogin",
          doc(u8"Comprobación de usuario y contraseña: no disponible en los procesos.",
              {{"cUsuario", u8"Usuario"}, {"cClave", u8"Contraseña"}}, u8".F."),
          [](TContaServicios&, HostArgs&) { return kFalse; });
    // Same export check as EnvioEmpresa, answering .F. when refused.
    r.lee("CopiarEmpresa",
          doc(u8"Copia un fichero de empresa (cifrado) a otra ruta.",
              {{"cFichero", u8"Fichero de la carpeta de datos"}, {"cDestino", u8"Ruta de destino"}}, u8"Lógico: copiado"),
          [](TContaServicios& s, HostArgs& a) {
              if (s.lUserNoExport()) {
                  s.cErrorMsg = msgDerecho(Derecho::Exportacion);
                  interaction().stop(s.cErrorMsg, "");
                  return kFalse;
              }
              return Value::logical(s.CopiarEmpresa(textArg(a, 0), textArg(a, 1)));
          });
    // Forwards to the service and answers its number.
    r.lee("GetSiguienteUsuario", doc(u8"Siguiente código de usuario (siempre 0).", {}, u8"Numérico"),
          [](TContaServicios& s, HostArgs&) { return Value::integer(s.GetSiguienteUsuario()); });
    // Called for its effect; the answer is NIL.
    r.lee("CheckAssets", doc(u8"Comprueba y crea las carpetas de datos del programa."),
          [](TContaServicios& s, HostArgs&) {
              s.CheckAssets();
              return Value();
          });
}

// Registers the numbering members.
void numeracion(Registro& r) {
    // Registers two members that differ only in which counter they read.
    for (auto [n, neg] : {std::pair{"GetSiguienteAsiento", false}, {"GetSiguienteAsientoNeg", true}})
        r.lee(n,
              doc(neg ? u8"Siguiente número negativo de asiento (facturas sin asiento, retenciones)."
                      : u8"Siguiente número de asiento.",
                  {{"lActualiza", u8"Reservar el número en el contador (por defecto .F.: sólo consulta)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Numérico: el número (0 si falla)"),
              [neg](TContaServicios& s, HostArgs& a) {
                  // The rights check applies only when the number is reserved, so a read-only user
                  // can still ask for the next number. A refused reservation answers 0.
                  bool actualiza = logArg(a, 0, false);
                  if (actualiza && escrituraDenegada(s)) return Value::integer(0);
                  return Value::integer(neg ? s.GetSiguienteAsientoNeg(actualiza, logArg(a, 1, true))
                                            : s.GetSiguienteAsiento(actualiza, logArg(a, 1, true)));
              });
    // Forwards to the service with no arguments.
    r.lee("GetUltimoAsiento", doc(u8"Último asiento con apuntes del usuario.", {}, u8"Numérico"),
          [](TContaServicios& s, HostArgs&) { return Value::integer(s.GetUltimoAsiento()); });
    // Forwards to the service with no arguments.
    r.lee("GetSiguienteTercero", doc(u8"Siguiente código libre de tercero.", {}, u8"Numérico"),
          [](TContaServicios& s, HostArgs&) { return Value::integer(s.GetSiguienteTercero()); });
    using G = std::string (TContaServicios::*)();
    // One member per account series. The description is built from the series text, so "clientes
    // (4300)" gives "Siguiente cuenta libre de la serie de clientes (4300)."
    for (auto [n, m, d] : {std::tuple<const char*, G, std::u8string_view>{"GetSiguienteCliente", &TContaServicios::GetSiguienteCliente, u8"clientes (4300)"},
                           {"GetSiguienteProveedor", &TContaServicios::GetSiguienteProveedor, u8"proveedores (4000)"},
                           {"GetSiguienteDeudor", &TContaServicios::GetSiguienteDeudor, u8"deudores (4400)"},
                           {"GetSiguienteAcreedor", &TContaServicios::GetSiguienteAcreedor, u8"acreedores (4100)"},
                           {"GetSiguienteTrabajador", &TContaServicios::GetSiguienteTrabajador, u8"trabajadores (4650)"},
                           {"GetSiguienteSocio", &TContaServicios::GetSiguienteSocio, u8"socios (5510)"}}) {
        std::u8string desc = u8"Siguiente cuenta libre de la serie de " + std::u8string(d) + u8".";
        r.lee(n, doc(desc, {}, u8"Carácter: la cuenta de 10 dígitos"),
              [m](TContaServicios& s, HostArgs&) { return Value::text((s.*m)()); });
    }
}

// Registers the yes/no checks; nearly all take a single text or number argument.
void comprobaciones(Registro& r) {
    using S = TContaServicios;
    // Makes a member that passes argument 0 as text to a bool member function and answers a
    // logical.
    auto porTexto = [&r](const char* n, std::u8string_view d, const char* p, std::u8string_view pd,
                         bool (S::*m)(std::string_view)) {
        r.lee(n, doc(d, {{p, pd}}, u8"Lógico"),
              [m](S& s, HostArgs& a) { return Value::logical((s.*m)(textArg(a, 0))); });
    };
    // The same shape as porTexto, with argument 0 read as an integer.
    auto porNumero = [&r](const char* n, std::u8string_view d, const char* p, std::u8string_view pd,
                          bool (S::*m)(std::int64_t)) {
        r.lee(n, doc(d, {{p, pd}}, u8"Lógico"),
              [m](S& s, HostArgs& a) { return Value::logical((s.*m)(intArg(a, 0))); });
    };
    porTexto("ExisteCuenta", u8"Indica si existe una cuenta contable.", "cCuenta", u8"Código de la cuenta",
             &S::ExisteCuenta);
    porTexto("ExisteCuentaAgrupacion", u8"Indica si existe una cuenta de agrupación.", "cCodigo",
             u8"Código de la agrupación", &S::ExisteCuentaAgrupacion);
    porNumero("ExisteActivoTipo", u8"Indica si existe un tipo de activo.", "nTipo", u8"Código del tipo",
              &S::ExisteActivoTipo);
    porNumero("ExisteAsiento", u8"Indica si existe un asiento.", "nAsiento", u8"Número de asiento", &S::ExisteAsiento);
    // Passes the raw argument, so the service chooses between a NIF search and a code search by
    // the value's type.
    r.lee("ExisteTercero",
          doc(u8"Indica si existe un tercero por su NIF (texto) o su código (número).",
              {{"xTercero", u8"NIF o código del tercero"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ExisteTercero(a[0])); });
    porNumero("ExisteFacturaEnAsiento", u8"Indica si un asiento tiene factura.", "nAsiento", u8"Número de asiento",
              &S::ExisteFacturaEnAsiento);
    // Reads three arguments (code, number, excluded entry) and answers a logical.
    r.lee("ExisteFacturaConMismoNumero",
          doc(u8"Indica si el tercero tiene otra factura con ese número en el ejercicio.",
              {{"nTercero", u8"Código del tercero"},
               {"cNumDoc", u8"Número de factura"},
               {"nAsiento", u8"Asiento de la factura que no cuenta (opcional)"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) {
              return Value::logical(s.ExisteFacturaConMismoNumero(intArg(a, 0), textArg(a, 1), intArg(a, 2)));
          });
    // Takes a numeric code.
    porNumero("ExisteTipoIva", u8"Indica si existe un tipo de IVA.", "nCodigo", u8"Código del tipo", &S::ExisteTipoIva);
    porTexto("ExisteUsuario", u8"Indica si existe un usuario.", "cCodigo", u8"Código del usuario", &S::ExisteUsuario);
    porTexto("HayMovimientosEnCuenta", u8"Indica si una cuenta tiene apuntes.", "cCuenta", u8"Código de la cuenta",
             &S::HayMovimientosEnCuenta);
    porNumero("HayFacturasConFPago", u8"Indica si alguna factura usa la forma de pago.", "nFPago",
              u8"Forma de pago", &S::HayFacturasConFPago);
    porNumero("HayFacturasConTipoIva", u8"Indica si alguna factura usa el tipo de IVA.", "nCodigo",
              u8"Tipo de IVA", &S::HayFacturasConTipoIva);
    porNumero("HayActivosConTipo", u8"Indica si algún activo es del tipo.", "nTipo", u8"Tipo de activo",
              &S::HayActivosConTipo);
    porNumero("HayEfectosEnAsiento", u8"Indica si un asiento tiene efectos de cartera.", "nAsiento",
              u8"Número de asiento", &S::HayEfectosEnAsiento);
    porNumero("TerceroUtilizado", u8"Indica si alguna factura es del tercero.", "nCodigo", u8"Código del tercero",
              &S::TerceroUtilizado);
    porTexto("EtiquetaUsada", u8"Indica si algún asiento lleva la etiqueta.", "cEtiqueta", u8"Nombre de la etiqueta",
             &S::EtiquetaUsada);
}

// Registers the lookups that answer records, texts or lists.
void consultas(Registro& r) {
    using S = TContaServicios;
    // Wraps a lookup that answers a Record, converting it with recordValue; all of these share the
    // same return documentation.
    auto registro = [&r](const char* n, std::u8string_view d, const char* p, std::u8string_view pd,
                         std::function<Record(S&, HostArgs&)> f) {
        r.lee(n, doc(d, {{p, pd}}, u8"Objeto registro con los campos de la tabla, o NIL"),
              [f](S& s, HostArgs& a) { return recordValue(f(s, a)); });
    };
    registro("GetIvaInfo", u8"Registro de un tipo de IVA.", "nCodigo", u8"Código del tipo",
             [](S& s, HostArgs& a) { return s.GetIvaInfo(intArg(a, 0)); });
    registro("GetFormaDePagoInfo", u8"Registro de una forma de pago.", "nFPago", u8"Código de la forma de pago",
             [](S& s, HostArgs& a) { return s.GetFormaDePagoInfo(intArg(a, 0)); });
    registro("GetBancoInfo", u8"Registro de un banco.", "nCodigo", u8"Código del banco",
             [](S& s, HostArgs& a) { return s.GetBancoInfo(intArg(a, 0)); });
    registro("GetBancoInfoPorCuenta", u8"Registro del banco de una cuenta contable.", "cCuenta",
             u8"Cuenta contable del banco", [](S& s, HostArgs& a) { return s.GetBancoInfoPorCuenta(textArg(a, 0)); });
    registro("GetTerceroInfoPorCIF", u8"Registro del tercero de un NIF.", "cCif", u8"NIF del tercero",
             [](S& s, HostArgs& a) { return s.GetTerceroInfoPorCIF(textArg(a, 0)); });
    registro("GetTerceroInfoPorNombre", u8"Registro del tercero de un nombre.", "cNombre", u8"Nombre del tercero",
             [](S& s, HostArgs& a) { return s.GetTerceroInfoPorNombre(textArg(a, 0)); });
    registro("GetTerceroInfoPorCuenta", u8"Registro del tercero que tiene la cuenta como cliente, proveedor, "
                                        u8"trabajador o socio.",
             "cCuenta", u8"Cuenta contable", [](S& s, HostArgs& a) { return s.GetTerceroInfoPorCuenta(textArg(a, 0)); });
    // The value is passed raw and nTipo defaults to 1 (search by code).
    r.lee("GetTerceroInfo",
          doc(u8"Registro de un tercero por código o por cuenta del tipo indicado.",
              {{"xValor", u8"Código o cuenta"},
               {"nTipo", u8"1 código (por defecto), 2 cliente, 3 proveedor, 4 trabajador, 5 socio"}},
              u8"Objeto registro, o NIL"),
          [](S& s, HostArgs& a) { return recordValue(s.GetTerceroInfo(a[0], static_cast<int>(intArg(a, 1, 1)))); });
    // Forwards the account code and answers the service's text.
    r.lee("GetCuentaTipo",
          doc(u8"Naturaleza (D/H) de una cuenta.", {{"cCuenta", u8"Código de la cuenta"}}, u8"Carácter, \"\" si no existe"),
          [](S& s, HostArgs& a) { return Value::text(s.GetCuentaTipo(textArg(a, 0))); });
    r.lee("GetDiarioTipo",
          doc(u8"Nombre de un diario.", {{"cDiario", u8"Código del diario"}}, u8"Carácter, \"\" si no existe"),
          [](S& s, HostArgs& a) { return Value::text(s.GetDiarioTipo(textArg(a, 0))); });
    // Converts the service's list of codes to a script array.
    r.lee("GetCuentasConNombre",
          doc(u8"Cuentas con un nombre dado.", {{"cNombre", u8"Nombre exacto"}}, u8"Array de códigos"),
          [](S& s, HostArgs& a) { return textsValue(s.GetCuentasConNombre(textArg(a, 0))); });
    r.lee("GetEtiquetas", doc(u8"Nombres de las etiquetas de asiento.", {}, u8"Array de textos"),
          [](S& s, HostArgs&) { return textsValue(s.GetEtiquetas()); });
    // All four output arguments are written after the call, whether or not the type exists, so a
    // failed lookup leaves them as the service left its locals.
    r.lee("GetIvaCuentas",
          doc(u8"Cuentas de un tipo de IVA.",
              {{"nCodigo", u8"Tipo de IVA"},
               {"cCuentaIva", u8"Cuenta de IVA (por referencia)"},
               {"cCuentaRec", u8"Cuenta de recargo (por referencia)"},
               {"lDeducible", u8"Deducible (por referencia)"},
               {"cCuentaIvaAuto", u8"Cuenta de autorrepercusión (por referencia)"}},
              u8"Lógico: el tipo existe"),
          [](S& s, HostArgs& a) {
              std::string iva, rec, autoRep;
              bool deducible = false;
              bool ok = s.GetIvaCuentas(intArg(a, 0), iva, rec, deducible, autoRep);
              a.setRef(1, Value::text(iva));
              a.setRef(2, Value::text(rec));
              a.setRef(3, Value::logical(deducible));
              a.setRef(4, Value::text(autoRep));
              return Value::logical(ok);
          });
    // Code and name go in and come back out. The service may complete them from a prefix, and both
    // are written back together with the year's sums.
    r.lee("GetCuentaInfo",
          doc(u8"Busca una única cuenta por el principio de su código o de su nombre.",
              {{"cCodigo", u8"Código (por referencia)"},
               {"cNombre", u8"Nombre (por referencia)"},
               {"nDebe", u8"Suma del debe del ejercicio (por referencia)"},
               {"nHaber", u8"Suma del haber del ejercicio (por referencia)"}},
              u8"Lógico: encontrada una y sólo una"),
          [](S& s, HostArgs& a) {
              std::string codigo = textArg(a, 0), nombre = textArg(a, 1);
              double debe = 0, haber = 0;
              bool ok = s.GetCuentaInfo(codigo, nombre, debe, haber);
              a.setRef(0, Value::text(codigo));
              a.setRef(1, Value::text(nombre));
              a.setRef(2, Value::number(debe, 0, 2));
              a.setRef(3, Value::number(haber, 0, 2));
              return Value::logical(ok);
          });
}

// Registers the balance and movement queries.
void saldos(Registro& r) {
    using S = TContaServicios;
    // nMes defaults to 12. The sums are written to arguments 3 and 4, and the answer is debe minus
    // haber through Sumas::saldo.
    r.lee("GetSaldoCuenta",
          doc(u8"Saldo de una cuenta desde enero hasta un mes.",
              {{"cCuenta", u8"Código de la cuenta"},
               {"nAnio", u8"Ejercicio (vacío o 0: el activo; -1: el anterior)"},
               {"nMes", u8"Último mes (por defecto 12)"},
               {"nDebe", u8"Suma del debe (por referencia)"},
               {"nHaber", u8"Suma del haber (por referencia)"}},
              u8"Numérico: debe - haber"),
          [](S& s, HostArgs& a) {
              S::Sumas sm = s.GetSaldoCuenta(textArg(a, 0), static_cast<int>(intArg(a, 1)),
                                             static_cast<int>(intArg(a, 2, 12)));
              a.setRef(3, Value::number(sm.debe, 0, 2));
              a.setRef(4, Value::number(sm.haber, 0, 2));
              return Value::number(sm.saldo(), 0, 2);
          });
    // Accepts the same year and month arguments as GetSaldoCuenta, plus a journal filter and a
    // choice of result shape.
    r.lee("GetMovCuenta",
          doc(u8"Movimientos de las cuentas de un prefijo desde enero hasta un mes.",
              {{"cPrefijo", u8"Principio del código"},
               {"nAnio", u8"Ejercicio (vacío o 0: el activo; -1: el anterior)"},
               {"nMes", u8"Último mes (por defecto 12)"},
               {"aDiarios", u8"Diarios incluidos, o \"NOT\" y los excluidos (por defecto {\"NOT\",\"A\",\"C\"})"},
               {"lPar", u8"Devolver {debe, haber} (por defecto .F.)"}},
              u8"Numérico: debe - haber, o el par {debe, haber}"),
          [](S& s, HostArgs& a) {
              // A given aDiarios replaces the whole default list rather than adding to it.
              std::vector<std::string> diarios = a.given(3) ? textsArg(a, 3) : std::vector<std::string>{"NOT", "A", "C"};
              S::Sumas sm = s.GetMovCuenta(textArg(a, 0), static_cast<int>(intArg(a, 1)),
                                           static_cast<int>(intArg(a, 2, 12)), diarios);
              // lPar picks the {debe, haber} pair instead of the single balance.
              return logArg(a, 4, false) ? sumasValue(sm) : Value::number(sm.saldo(), 0, 2);
          });
    r.lee("GetSaldoAnteriorCuenta",
          doc(u8"Saldo de una cuenta desde el 1 de enero hasta el día anterior a una fecha.",
              {{"cCuenta", u8"Código de la cuenta"}, {"dFecha", u8"Fecha"}}, u8"Numérico"),
          [](S& s, HostArgs& a) {
              // Answers the service's balance for the account up to the given date.
              return Value::number(s.GetSaldoAnteriorCuenta(textArg(a, 0), dateArg(a, 1)), 0, 2);
          });
    r.lee("GetSaldosCuenta",
          doc(u8"Saldos mensuales de las cuentas de un prefijo en un ejercicio y en el anterior.",
              {{"cPrefijo", u8"Principio del código"},
               {"lRegul", u8"Incluir el diario de regularización (por defecto .F.)"},
               {"nAnio", u8"Ejercicio (por defecto el activo)"}},
              u8"Array {aEjercicio, aAnterior} de 12 saldos cada uno, o NIL sin datos"),
          [](S& s, HostArgs& a) {
              // An empty result answers NIL; otherwise an array of the year's 12 balances and the
              // previous year's 12.
              auto m = s.GetSaldosCuenta(textArg(a, 0), logArg(a, 1, false), static_cast<int>(intArg(a, 2)));
              if (!m) return Value();
              return Value::array({mesesValue(m->anio), mesesValue(m->anterior)});
          });
    r.lee("BuscaCuentaConSaldo",
          doc(u8"Siguiente (o anterior) cuenta con apuntes en un rango de fechas.",
              {{"cCuenta", u8"Cuenta de partida"},
               {"nDireccion", u8"1 siguiente (por defecto), -1 anterior"},
               {"dDesde", u8"Fecha inicial (por defecto 1 de enero)"},
               {"dHasta", u8"Fecha final (por defecto 31 de diciembre)"}},
              u8"Array {Cuenta, Nombre}, vacío si no hay"),
          [](S& s, HostArgs& a) {
              // nDireccion defaults to 1, and the service's items become the array.
              return Value::array(s.BuscaCuentaConSaldo(textArg(a, 0), static_cast<int>(intArg(a, 1, 1)), dateArg(a, 2),
                                                        dateArg(a, 3)));
          });
    r.lee("BuscaCuentaParaPunteo",
          doc(u8"Apuntes sin puntear de un importe en las cuentas de un prefijo.",
              {{"cPrefijo", u8"Principio del código"},
               {"nImporte", u8"Importe"},
               {"cTipo", u8"Lado D/H (opcional)"},
               {"dHasta", u8"Fecha máxima (opcional)"}},
              u8"Array de filas {ID, Cuenta}"),
          [](S& s, HostArgs& a) {
              // Rows come back as arrays through rowsValue.
              return rowsValue(s.BuscaCuentaParaPunteo(textArg(a, 0), numArg(a, 1), textArg(a, 2), dateArg(a, 3)));
          });
}

// Registers the members that answer lists.
void listas(Registro& r) {
    using S = TContaServicios;
    using L = std::vector<std::string> (S::*)();
    // Five parameterless members that all answer the service's list of texts as a script array.
    for (auto [n, m, d] : {std::tuple<const char*, L, std::u8string_view>{"ArrayConceptos", &S::ArrayConceptos, u8"Conceptos tipo (\"código: nombre\")."},
                           {"ArrayConceptosBancarios", &S::ArrayConceptosBancarios, u8"Conceptos bancarios (\"código: nombre\")."},
                           {"ArrayFormasDePago", &S::ArrayFormasDePago, u8"Formas de pago (\"código: nombre\")."},
                           {"ArrayCuentasAgrupacion", &S::ArrayCuentasAgrupacion, u8"Cuentas de agrupación (\"código: nombre (tipo)\")."},
                           {"ArrayActivosFamilias", &S::ArrayActivosFamilias, u8"Familias de activos (\"código: nombre\")."}})
        r.lee(n, doc(d, {}, u8"Array de textos"), [m](S& s, HostArgs&) { return textsValue((s.*m)()); });
    r.lee("ArrayIvaClavesHacienda",
          doc(u8"Claves de Hacienda de IVA (\"clave: nombre\").", {{"cTipo", u8"\"R\" repercutido (por defecto) o \"S\""}},
              u8"Array de textos"),
          [](S& s, HostArgs& a) { return textsValue(s.ArrayIvaClavesHacienda(textArg(a, 0, "R"))); });
    r.lee("ClavesHaciendaEmpresa",
          doc(u8"Claves de Hacienda de IVA de la empresa abierta, leídas una vez mientras siga abierta.",
              {{"lRepercutido", u8".T. repercutido, .F. soportado"}}, u8"Array de textos"),
          [](S& s, HostArgs& a) { return textsValue(s.ClavesHaciendaEmpresa(logArg(a, 0, true))); });
    r.lee("ArrayAeatModelos",
          doc(u8"Modelos de Hacienda activos (\"modelo#versión: nombre\").",
              {{"nOrigenDatos", u8"Origen de datos (por defecto 1)"}}, u8"Array de textos"),
          [](S& s, HostArgs& a) { return textsValue(s.ArrayAeatModelos(static_cast<int>(intArg(a, 0, 1)))); });
    using LB = std::vector<std::string> (S::*)(bool);
    // Three members whose one argument, lConId, defaults to .T.
    for (auto [n, m, d] : {std::tuple<const char*, LB, std::u8string_view>{"ArrayTipoEfectos", &S::ArrayTipoEfectos, u8"Tipos de efecto."},
                           {"ArrayEstadoEfectos", &S::ArrayEstadoEfectos, u8"Estados de efecto."},
                           {"ArrayTipoRemesas", &S::ArrayTipoRemesas, u8"Tipos de remesa."}})
        r.lee(n, doc(d, {{"lConId", u8"Anteponer el código (por defecto .T.)"}}, u8"Array de textos"),
              [m](S& s, HostArgs& a) { return textsValue((s.*m)(logArg(a, 0, true))); });
    r.lee("ArrayBancos",
          doc(u8"Bancos (\"código: nombre\").",
              {{"lConCodigo", u8"Anteponer el código (por defecto .T.)"},
               {"aCuentas", u8"Recibe las cuentas contables de los bancos (por referencia, opcional)"}},
              u8"Array de textos"),
          [](S& s, HostArgs& a) {
              // The accounts are collected only when argument 1 is passed by reference; otherwise
              // the service gets a null pointer and cuentas stays empty.
              std::vector<std::string> cuentas;
              auto out = s.ArrayBancos(logArg(a, 0, true), a.byRef(1) ? &cuentas : nullptr);
              a.setRef(1, textsValue(cuentas));
              return textsValue(out);
          });
    // Rows are answered through rowsValue; cTipo is passed as text.
    r.lee("ArrayTiposIva",
          doc(u8"Tipos de IVA activos de soportado o repercutido.",
              {{"cTipo", u8"\"S\" soportado, otro repercutido"}},
              u8"Array de filas {Codigo, Nombre, Iva, Recargo, CuentaIva, CuentaRec, AutoRep, CuentaIvaAuto, "
              u8"ClaveHacienda, OnLine}"),
          [](S& s, HostArgs& a) { return rowsValue(s.ArrayTiposIva(textArg(a, 0))); });
    // The two fixed variants of ArrayTiposIva.
    r.lee("ArrayTiposIvaSop", doc(u8"Tipos de IVA soportado (como ArrayTiposIva).", {}, u8"Array de filas"),
          [](S& s, HostArgs&) { return rowsValue(s.ArrayTiposIvaSop()); });
    r.lee("ArrayTiposIvaRep", doc(u8"Tipos de IVA repercutido (como ArrayTiposIva).", {}, u8"Array de filas"),
          [](S& s, HostArgs&) { return rowsValue(s.ArrayTiposIvaRep()); });
    // Answers each saved analytical query as a row.
    r.lee("ArrayConsultasAnaliticas", doc(u8"Consultas analíticas guardadas con todas sus columnas.", {}, u8"Array de filas"),
          [](S& s, HostArgs&) { return rowsValue(s.ArrayConsultasAnaliticas()); });
}

// Registers the members that change master data and entries; almost all are gated.
void maestros(Registro& r) {
    using S = TContaServicios;
    // lTrans defaults to .T.; the other three arguments are texts.
    r.escribe("NuevaCuenta",
              doc(u8"Da de alta una cuenta contable.",
                  {{"cCodigo", u8"Código de 10 dígitos"},
                   {"cNombre", u8"Nombre"},
                   {"cTipo", u8"Naturaleza D/H (vacío: la que le corresponde)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico: creada"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.NuevaCuenta(textArg(a, 0), textArg(a, 1), textArg(a, 2), logArg(a, 3, true)));
              });
    // Registered with `lee` because an empty record only asks for a blank one. The rights check
    // runs only when a record was given.
    r.lee("NuevoTercero",
          doc(u8"Graba un tercero (alta o modificación por su código); sin registro devuelve uno en blanco.",
              {{"oTercero", u8"Registro del tercero (por referencia: recibe el registro grabado o en blanco)"},
               {"lTrans", u8"En transacción propia (por defecto .T.)"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) {
              Record t = recordOf(a[0]);
              if (!t.empty() && escrituraDenegada(s)) return kFalse;
              bool ok = s.NuevoTercero(t, logArg(a, 1, true));
              // If the script passed a record object, that object is updated in place so every
              // variable holding it sees the saved fields. Otherwise the new record is written
              // back through the reference.
              if (auto* rec = dynamic_cast<ScrRecord*>(a[0].asObject())) rec->replace(t.names(), t.values());
              else a.setRef(0, recordValue(t));
              return Value::logical(ok);
          });
    using SetN = bool (S::*)(std::int64_t, std::int64_t);
    using SetT = bool (S::*)(std::int64_t, std::string_view);
    // Casting to SetN picks the two-integer overload of the member function before it is captured.
    r.escribe("SetTerceroIvaDefecto",
              doc(u8"Tipo de IVA por defecto de un tercero.", {{"nCodigo", u8"Código del tercero"}, {"nTipoIva", u8"Tipo de IVA"}},
                  u8"Lógico: modificado"),
              kFalse, [m = SetN(&S::SetTerceroIvaDefecto)](S& s, HostArgs& a) {
                  return Value::logical((s.*m)(intArg(a, 0), intArg(a, 1)));
              });
    r.escribe("SetTerceroFPago",
              doc(u8"Forma de pago de un tercero.", {{"nCodigo", u8"Código del tercero"}, {"nFPago", u8"Forma de pago"}},
                  u8"Lógico: modificado"),
              kFalse, [m = SetN(&S::SetTerceroFPago)](S& s, HostArgs& a) {
                  return Value::logical((s.*m)(intArg(a, 0), intArg(a, 1)));
              });
    // SetT picks the overload that takes a code and a text.
    r.escribe("SetTerceroCuentaDirecto",
              doc(u8"Cuenta de cobro o pago directo de un tercero.",
                  {{"nCodigo", u8"Código del tercero"}, {"cCuenta", u8"Cuenta"}}, u8"Lógico: modificado"),
              kFalse, [m = SetT(&S::SetTerceroCuentaDirecto)](S& s, HostArgs& a) {
                  return Value::logical((s.*m)(intArg(a, 0), textArg(a, 1)));
              });
    r.escribe("SetTerceroCuentaContra",
              doc(u8"Cuenta de contrapartida de un tercero.",
                  {{"nCodigo", u8"Código del tercero"}, {"cCuenta", u8"Cuenta"}}, u8"Lógico: modificado"),
              kFalse, [m = SetT(&S::SetTerceroCuentaContra)](S& s, HostArgs& a) {
                  return Value::logical((s.*m)(intArg(a, 0), textArg(a, 1)));
              });
    // Three date cases: with no argument the optional stays empty (today, per the doc); with a
    // date it is passed on; with an empty date, that empty date is passed on.
    r.escribe("CambiaEstadoConc",
              doc(u8"Marca o desmarca un apunte como punteado.",
                  {{"nId", u8"ID del apunte"},
                   {"lPunteo", u8"Punteado (por defecto .T.)"},
                   {"dFecha", u8"Fecha de pago (sin ella: hoy; fecha vacía: ninguna)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  std::optional<std::int32_t> fecha;
                  if (a.given(2)) fecha = dateArg(a, 2);
                  return Value::logical(s.CambiaEstadoConc(intArg(a, 0), logArg(a, 1, true), fecha, logArg(a, 3, true)));
              });
    // lRetenido defaults to .F.
    r.escribe("CambiaEstadoRetenido",
              doc(u8"Marca o desmarca un efecto como retenido.", {{"nId", u8"ID del apunte"}, {"lRetenido", u8"Retenido"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.CambiaEstadoRetenido(intArg(a, 0), logArg(a, 1, false)));
              });
    // nColor is narrowed to int; lTrans defaults to .T.
    r.escribe("CambiaEstadoColor",
              doc(u8"Color de todos los apuntes de un asiento.",
                  {{"nAsiento", u8"Número de asiento"},
                   {"nColor", u8"Índice de color 1 a 6 (0: ninguno)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(
                      s.CambiaEstadoColor(intArg(a, 0), static_cast<int>(intArg(a, 1)), logArg(a, 2, true)));
              });
    // lTrans defaults to .T.
    r.escribe("CambiaEtiqueta",
              doc(u8"Cambia una etiqueta por otra en todos los asientos.",
                  {{"cAnterior", u8"Etiqueta actual"}, {"cNueva", u8"Etiqueta nueva"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.CambiaEtiqueta(textArg(a, 0), textArg(a, 1), logArg(a, 2, true)));
              });
    // Gated; lTrans defaults to .T.
    r.escribe("BorraCuenta",
              doc(u8"Borra una cuenta sin apuntes.",
                  {{"cCuenta", u8"Código de la cuenta"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico: borrada (si tiene apuntes, cErrorMsg dice por qué no)"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraCuenta(textArg(a, 0), logArg(a, 1, true))); });
    // Gated; the related records go with the entry inside the service.
    r.escribe("BorraAsiento",
              doc(u8"Borra un asiento con su factura, retención, etiquetas, efectos y registros de criterio de caja.",
                  {{"nAsiento", u8"Número de asiento"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraAsiento(intArg(a, 0), logArg(a, 1, true))); });
    // Takes the journal as text and the date.
    r.escribe("BorraDiario",
              doc(u8"Borra los asientos de un diario en una fecha.", {{"cDiario", u8"Diario"}, {"dFecha", u8"Fecha"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraDiario(textArg(a, 0), dateArg(a, 1))); });
    // Gated like every other deletion; there are no arguments.
    r.escribe("BorraMovimientos", doc(u8"Borra todos los movimientos de la empresa.", {}, u8"Lógico"), kFalse,
              [](S& s, HostArgs&) { return Value::logical(s.BorraMovimientos()); });
    // Gated; there are no arguments.
    r.escribe("BorraTodo",
              doc(u8"Borra toda la información contable (movimientos, cuentas, terceros, bancos, activos).", {}, u8"Lógico"),
              kFalse, [](S& s, HostArgs&) { return Value::logical(s.BorraTodo()); });
    // Reads only, so it is registered with `lee`.
    r.lee("RecuperaNota",
          doc(u8"Nota de un asiento.", {{"nAsiento", u8"Número de asiento"}},
              u8"Objeto registro con AsientoID, Nota, Url1, Url2, Url3"),
          [](S& s, HostArgs& a) { return recordValue(s.RecuperaNota(intArg(a, 0))); });
    // Five arguments are passed as texts after the entry number.
    r.escribe("GuardaNota",
              doc(u8"Guarda (o borra, si todo está en blanco) la nota de un asiento.",
                  {{"nAsiento", u8"Número de asiento"},
                   {"cNota", u8"Texto de la nota"},
                   {"cUrl1", u8"Enlace 1"},
                   {"cUrl2", u8"Enlace 2"},
                   {"cUrl3", u8"Enlace 3"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(
                      s.GuardaNota(intArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3), textArg(a, 4)));
              });
    // NIL when the service answers no data set.
    r.lee("ApuntesConNotas", doc(u8"Diarios y fechas de los asientos con nota.", {}, u8"Data set (Diario, Fecha, Nota)"),
          [](S& s, HostArgs&) { return conjunto(s.ApuntesConNotas()); });
}

// Registers the VAT and tax-model queries; each answers a data set, or NIL through conjunto.
void iva(Registro& r) {
    using S = TContaServicios;
    r.lee("ResumenIva",
          doc(u8"Resumen de IVA por tipo entre dos fechas.",
              {{"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"nOrden", u8"1 por clave interna, otro por clave de Hacienda"},
               {"lCriterioCaja", u8"Aplicar el criterio de caja (por defecto .T.)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // nOrden defaults to 1 and lCriterioCaja to .T.
              return conjunto(s.ResumenIva(dateArg(a, 0), dateArg(a, 1), static_cast<int>(intArg(a, 2, 1)), logArg(a, 3, true)));
          });
    // Takes the two dates only.
    r.lee("ResumenIvaAeat",
          doc(u8"Resumen de IVA para los modelos de Hacienda.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.ResumenIvaAeat(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("ResumenRetenAeat",
          doc(u8"Resumen de retenciones por clave y tercero.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.ResumenRetenAeat(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("ListadoIva",
          doc(u8"Libro de IVA: una fila por factura.",
              {{"nTipo", u8"1 recibidas, otro emitidas"},
               {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"xTerIni", u8"Primer tercero (opcional)"},
               {"xTerFin", u8"Último tercero (opcional)"},
               {"nOrden", u8"1 fecha, 2 tercero, 3 orden de registro"},
               {"lCriterioCaja", u8"Incluir las pagadas en el rango por criterio de caja (por defecto .T.)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // The third-party bounds are passed raw so the service can take codes or texts.
              // nTipo and nOrden default to 1, and lCriterioCaja to .T.
              return conjunto(s.ListadoIva(static_cast<int>(intArg(a, 0, 1)), dateArg(a, 1), dateArg(a, 2), a[3], a[4],
                                           static_cast<int>(intArg(a, 5, 1)), logArg(a, 6, true)));
          });
    r.lee("ListadoCriterioCaja",
          doc(u8"Pagos por criterio de caja de las facturas del libro de IVA, en una consulta.",
              {{"nTipo", u8"1 recibidas, otro emitidas"},
               {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"xTerIni", u8"Primer tercero (opcional)"},
               {"xTerFin", u8"Último tercero (opcional)"},
               {"lCriterioCaja", u8"Incluir las pagadas en el rango por criterio de caja (por defecto .T.)"}},
              u8"Data set (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CuentaBancaria, FpaDes)"),
          [](S& s, HostArgs& a) {
              // Same argument layout as ListadoIva without nOrden, so lCriterioCaja moves to
              // position 5.
              return conjunto(s.ListadoCriterioCaja(static_cast<int>(intArg(a, 0, 1)), dateArg(a, 1), dateArg(a, 2),
                                                    a[3], a[4], logArg(a, 5, true)));
          });
    r.lee("InformeIva",
          doc(u8"Informe de IVA: una fila por línea de IVA usada.",
              {{"nTipo", u8"1 recibidas, otro emitidas"},
               {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"xTerIni", u8"Primer tercero (opcional)"},
               {"xTerFin", u8"Último tercero (opcional)"},
               {"nClaveIni", u8"Primera clave interna (por defecto 0)"},
               {"nClaveFin", u8"Última clave interna (por defecto 9)"},
               {"nClaveHacIni", u8"Primera clave de Hacienda (por defecto 0)"},
               {"nClaveHacFin", u8"Última clave de Hacienda (por defecto 9)"},
               {"nOrden", u8"1 fecha, 2 tercero, 3 clave interna, 4 clave de Hacienda"},
               {"lSoloFechas", u8"Sólo por fecha de factura (por defecto .T.)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // The internal and tax-agency key ranges default to 0 through 9, nOrden to 1 and
              // lSoloFechas to .T.
              return conjunto(s.InformeIva(static_cast<int>(intArg(a, 0, 1)), dateArg(a, 1), dateArg(a, 2), a[3], a[4],
                                           static_cast<int>(intArg(a, 5, 0)), static_cast<int>(intArg(a, 6, 9)),
                                           static_cast<int>(intArg(a, 7, 0)), static_cast<int>(intArg(a, 8, 9)),
                                           static_cast<int>(intArg(a, 9, 1)), logArg(a, 10, true)));
          });
    r.lee("GetExCuotaIva",
          doc(u8"Tipo de IVA aplicable a una venta a un país.",
              {{"oTipoIva", u8"Registro del tipo de IVA (GetIvaInfo) o su código"},
               {"cPais", u8"Código de país (por defecto \"ES\")"},
               {"nRecargo", u8"Recibe el tipo de recargo (por referencia)"}},
              u8"Numérico: el tipo de IVA"),
          [](S& s, HostArgs& a) {
              // A number is looked up as a VAT type code; anything else is read as a record.
              Record tipo = a[0].isNumber() ? s.GetIvaInfo(a[0].asInteger()) : recordOf(a[0]);
              double recargo = 0;
              // The country defaults to "ES". The surcharge comes back through a local and is
              // written to argument 2.
              double cuota = s.GetExCuotaIva(tipo, textArg(a, 1, "ES"), recargo);
              a.setRef(2, Value::number(recargo, 0, 2));
              return Value::number(cuota, 0, 2);
          });
    // An omitted year means the open one.
    r.lee("Aeat347", doc(u8"Datos del modelo 347 de un año.", {{"nAnio", u8"Año"}}, u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat347(anioArg(s, a, 0))); });
    r.lee("Aeat190Total",
          doc(u8"Totales del modelo 190.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}}, u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat190Total(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("Aeat190Detalle",
          doc(u8"Detalle del modelo 190 por perceptor.", {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat190Detalle(dateArg(a, 0), dateArg(a, 1))); });
    // The month defaults to 1.
    r.lee("Aeat340",
          doc(u8"Registros del modelo 340 de un mes.", {{"nAnio", u8"Año"}, {"nMes", u8"Mes"}}, u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.Aeat340(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 1)))); });
}

// Registers the cash-basis VAT members.
void criterioCaja(Registro& r) {
    using S = TContaServicios;
    r.escribe("NuevoCriterioCaja",
              doc(u8"Registra un cobro o pago de una factura de criterio de caja, repartido por sus líneas de IVA.",
                  {{"nAsientoFac", u8"Asiento de la factura"},
                   {"dFecPago", u8"Fecha del pago"},
                   {"nImporte", u8"Importe pagado"},
                   {"nAsientoPag", u8"Asiento del pago (por defecto 0)"},
                   {"cCuentaBancaria", u8"Cuenta bancaria (opcional)"},
                   {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico: registrado"),
              kFalse, [](S& s, HostArgs& a) {
                  auto res = s.NuevoCriterioCaja(intArg(a, 0), dateArg(a, 1), numArg(a, 2), intArg(a, 3), textArg(a, 4),
                                                 logArg(a, 5, true));
                  // Only the Grabado result counts as success; every other result answers .F.
                  return Value::logical(res == S::ResultadoCaja::Grabado);
              });
    r.escribe("BorraCriterioCaja",
              doc(u8"Borra los registros de criterio de caja de una factura o de un pago.",
                  {{"nAsiento", u8"Asiento"}, {"lFactura", u8"El asiento es la factura (por defecto .T.) o el pago"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraCriterioCaja(intArg(a, 0), logArg(a, 1, true))); });
    // Registered with `lee` because reading is the default; the writing branch checks rights
    // itself.
    r.lee("DatasetCriterioCaja",
          doc(u8"Lee los registros de criterio de caja de una factura, o los sustituye por los del data set.",
              {{"oDataset", u8"Data set (por referencia al leer)"},
               {"nAsientoFac", u8"Asiento de la factura"},
               {"lGrabar", u8"Sustituir los registros por las filas del data set (por defecto .F.)"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) {
              // When lGrabar is set, the rows are taken from argument 0 and replace the invoice's
              // records.
              if (logArg(a, 2, false)) {
                  if (escrituraDenegada(s)) return kFalse;
                  auto ds = dataSetOf(a[0], "DatasetCriterioCaja");
                  return Value::logical(s.DatasetCriterioCaja(*ds, intArg(a, 1), true));
              }
              // The reading branch fills a new data set and answers as lleno does.
              DataSet ds("DatasetCriterioCaja");
              bool ok = s.DatasetCriterioCaja(ds, intArg(a, 1), false);
              return lleno(a, 0, ds, ok);
          });
    r.escribe("VencidasCriterioCaja",
              doc(u8"Registra los pagos por vencimiento de las facturas de criterio de caja de dos años antes.",
                  {{"nAnio", u8"Ejercicio (por defecto el activo)"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // The year is passed to the service as read from argument 0.
                  return Value::logical(s.VencidasCriterioCaja(static_cast<int>(intArg(a, 0)), logArg(a, 1, true)));
              });
    r.lee("ExisteCriterioCajaEnFactura",
          doc(u8"Indica si una factura tiene registros de criterio de caja.", {{"nAsiento", u8"Asiento de la factura"}},
              u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ExisteCriterioCajaEnFactura(intArg(a, 0))); });
    r.lee("ExisteCriterioCajaEnFecha",
          doc(u8"Indica si hay facturas o pagos de criterio de caja en un rango de fechas.",
              {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ExisteCriterioCajaEnFecha(dateArg(a, 0), dateArg(a, 1))); });
    r.lee("CriterioCajaEnFactura",
          doc(u8"Indica si una factura es de criterio de caja.", {{"nAsiento", u8"Asiento de la factura"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.CriterioCajaEnFactura(intArg(a, 0))); });
    // Takes two dates and the side as text.
    r.lee("CriterioCajaSumasEntreFechas",
          doc(u8"Sumas de bases y cuotas pagadas por criterio de caja en un rango.",
              {{"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"},
               {"cLado", u8"\"R\" repercutido, otro soportado"},
               {"nBase", u8"Recibe la base (por referencia)"},
               {"nCuota", u8"Recibe la cuota (por referencia)"}},
              u8"Array {base, cuota}"),
          [](S& s, HostArgs& a) {
              // The same two sums go both to the reference arguments and into the answered array.
              auto [base, cuota] = s.CriterioCajaSumasEntreFechas(dateArg(a, 0), dateArg(a, 1), textArg(a, 2));
              a.setRef(3, Value::number(base, 0, 2));
              a.setRef(4, Value::number(cuota, 0, 2));
              return Value::array({Value::number(base, 0, 2), Value::number(cuota, 0, 2)});
          });
    // nTipo defaults to 1 (by ID).
    r.lee("GetCriterioCajaInfo",
          doc(u8"Primer registro de criterio de caja.",
              {{"xValor", u8"Valor buscado"},
               {"nTipo", u8"1 por su ID (por defecto), 2 por asiento de factura, 3 por asiento de pago"}},
              u8"Objeto registro, o NIL"),
          [](S& s, HostArgs& a) { return recordValue(s.GetCriterioCajaInfo(a[0], static_cast<int>(intArg(a, 1, 1)))); });
}

// Registers the report queries. Most fill the data set given first, or answer a new one.
void informes(Registro& r) {
    using S = TContaServicios;
    // The shared documentation for a leading data-set argument.
    const Param ds{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"};
    const std::u8string_view kLleno = u8"Lógico: hay filas, o el data set cuando no se pasa ninguno";
    r.lee("DatasetDiario",
          doc(u8"Apuntes de un diario en una fecha.",
              {ds, {"dFecha", u8"Fecha (por referencia: recibe la fecha a la que se movió)"},
               {"cDiario", u8"Diario (por defecto \"1\")"},
               {"nDireccion", u8"1 siguiente fecha con apuntes, -1 anterior, 0 la misma"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // The date is in-out: the service may move it to the next or previous date with
              // entries, and the moved date is written back. The journal defaults to "1".
              DataSet d("Diario");
              std::int32_t fecha = dateArg(a, 1);
              bool ok = s.DatasetDiario(d, fecha, textArg(a, 2, "1"), static_cast<int>(intArg(a, 3)));
              a.setRef(1, dateValue(fecha));
              return lleno(a, 0, d, ok);
          });
    // Fills a data set named "Sesion".
    r.lee("DatasetSesion", doc(u8"Apuntes grabados por el usuario en la sesión.", {ds}, kLleno), [](S& s, HostArgs& a) {
        return llenado(a, "Sesion", [&](DataSet& d) { return s.DatasetSesion(d); });
    });
    r.lee("DatasetPorListaIds",
          doc(u8"Apuntes de una lista de ID.", {ds, {"aIds", u8"Array de ID de apuntes"}}, kLleno), [](S& s, HostArgs& a) {
              // The IDs come from argument 1 as a list of integers.
              return llenado(a, "DatasetPorListaIds", [&](DataSet& d) { return s.DatasetPorListaIds(d, intsArg(a, 1)); });
          });
    r.lee("DatasetExtracto",
          doc(u8"Extracto de una cuenta con saldo anterior y saldo acumulado.",
              {ds, {"cCuenta", u8"Cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}}, kLleno),
          [](S& s, HostArgs& a) {
              // Reads the account and the two dates after the data-set argument.
              return llenado(a, "Extracto", [&](DataSet& d) { return s.DatasetExtracto(d, textArg(a, 1), dateArg(a, 2), dateArg(a, 3)); });
          });
    r.lee("DatasetExtractoPorPartes",
          doc(u8"Extracto de una cuenta leído según se necesita: las primeras líneas ahora y las siguientes al "
              u8"pedirlas el data set.",
              {ds, {"cCuenta", u8"Cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"},
               {"nLote", u8"Líneas leídas cada vez"}},
              kLleno),
          [](S& s, HostArgs& a) {
              return llenado(a, "Extracto", [&](DataSet& d) {
                  // nLote defaults to 2000 lines per read.
                  return s.DatasetExtractoPorPartes(d, textArg(a, 1), dateArg(a, 2), dateArg(a, 3), intArg(a, 4, 2000));
              });
          });
    r.lee("TotalesExtracto",
          doc(u8"Debe y haber de las líneas de una cuenta entre dos fechas.",
              {{"cCuenta", u8"Cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Array {debe, haber}"),
          [](S& s, HostArgs& a) {
              // The service answers amounts in cents; fromCents converts them before they are
              // wrapped.
              const auto [debe, haber] = s.TotalesExtracto(textArg(a, 0), dateArg(a, 1), dateArg(a, 2));
              return Value::array({Value::number(fromCents(debe), 0, 2), Value::number(fromCents(haber), 0, 2)});
          });
    r.lee("ListadoExtracto",
          doc(u8"Apuntes de un rango de cuentas para el listado de extractos.",
              {{"cPrimera", u8"Primera cuenta"}, {"cUltima", u8"Última cuenta"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // Four arguments: first account, last account and two dates.
              return conjunto(s.ListadoExtracto(textArg(a, 0), textArg(a, 1), dateArg(a, 2), dateArg(a, 3)));
          });
    r.lee("DatasetConcCuenta",
          doc(u8"Apuntes a puntear de una cuenta (o de clientes o proveedores).",
              {ds, {"cCuenta", u8"Cuenta (vacía: todos los clientes o proveedores)"}, {"cTipo", u8"Lado D/H"},
               {"lTodos", u8"También los punteados (por defecto .F.)"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // lTodos defaults to .F.
              return llenado(a, "Conciliacion", [&](DataSet& d) { return s.DatasetConcCuenta(d, textArg(a, 1), textArg(a, 2), logArg(a, 3, false)); });
          });
    r.lee("DatasetConcImporte",
          doc(u8"Apuntes a puntear de un importe en las cuentas del grupo 4.",
              {ds, {"nImporte", u8"Importe"}, {"cTipo", u8"Lado D/H"}, {"lTodos", u8"También los punteados (por defecto .F.)"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // The amount is read as a number; lTodos defaults to .F.
              return llenado(a, "Conciliacion", [&](DataSet& d) { return s.DatasetConcImporte(d, numArg(a, 1), textArg(a, 2), logArg(a, 3, false)); });
          });
    r.lee("DatasetFacturas",
          doc(u8"Facturas emitidas o recibidas en un rango de fechas.",
              {ds, {"cTipo", u8"\"R\" emitidas, \"S\" recibidas"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // Reads the side as text and the two dates.
              return llenado(a, "Facturas", [&](DataSet& d) { return s.DatasetFacturas(d, textArg(a, 1), dateArg(a, 2), dateArg(a, 3)); });
          });
    // Fills a data set named "Cuentas".
    r.lee("DatasetCuentas", doc(u8"Plan de cuentas (CODIGO, NOMBRE, TIPO).", {ds}, kLleno), [](S& s, HostArgs& a) {
        return llenado(a, "Cuentas", [&](DataSet& d) { return s.DatasetCuentas(d); });
    });
    // Fills a data set named "Terceros".
    r.lee("DatasetTerceros", doc(u8"Terceros con todas sus columnas.", {ds}, kLleno), [](S& s, HostArgs& a) {
        return llenado(a, "Terceros", [&](DataSet& d) { return s.DatasetTerceros(d); });
    });
    // Answers NIL when the service gives no data set.
    r.lee("ListadoFormasDePago", doc(u8"Formas de pago con su tipo de efecto.", {}, u8"Data set"),
          [](S& s, HostArgs&) { return conjunto(s.ListadoFormasDePago()); });
    // Answers NIL when the service gives no data set.
    r.lee("ListadoActivos", doc(u8"Activos con su tipo y lo amortizado.", {}, u8"Data set"),
          [](S& s, HostArgs&) { return conjunto(s.ListadoActivos()); });
    r.lee("DatasetAnalitica",
          doc(u8"Búsqueda analítica de apuntes.",
              {ds, {"cCtaIni", u8"Primera cuenta"}, {"cCtaFin", u8"Última cuenta"}, {"dDesde", u8"Fecha inicial"},
               {"dHasta", u8"Fecha final"}, {"nImpIni", u8"Importe mínimo"}, {"nImpFin", u8"Importe máximo"},
               {"nTipo", u8"1 debe, 2 haber, 0 ambos"}, {"nDiario", u8"1-9 diario, 10 A, 11 C, 12 M, 13 R, 0 todos"},
               {"aEtiquetas", u8"Etiquetas (alguna)"}, {"cTexto", u8"Texto contenido en el concepto"},
               {"nColor", u8"Posición en la lista de colores (1: todos)"}},
              kLleno),
          [](S& s, HostArgs& a) {
              // Gathers arguments 1 to 11 into one criteria struct; omitted arguments take
              // whatever the arg readers give for a missing value.
              S::CriteriosAnalitica c;
              c.ctaIni = textArg(a, 1);
              c.ctaFin = textArg(a, 2);
              c.fecIni = dateArg(a, 3);
              c.fecFin = dateArg(a, 4);
              c.impIni = numArg(a, 5);
              c.impFin = numArg(a, 6);
              c.tipo = static_cast<int>(intArg(a, 7));
              c.diario = static_cast<int>(intArg(a, 8));
              c.etiquetas = textsArg(a, 9);
              c.texto = textArg(a, 10);
              c.color = static_cast<int>(intArg(a, 11));
              DataSet d("Analitica");
              bool ok = s.DatasetAnalitica(d, c);
              return lleno(a, 0, d, ok);
          });
    // The journal defaults to "1".
    r.lee("ListadoDiario",
          doc(u8"Libro diario de un diario en un rango de fechas.",
              {{"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"}, {"cDiario", u8"Diario (por defecto \"1\")"}},
              u8"Data set"),
          [](S& s, HostArgs& a) { return conjunto(s.ListadoDiario(dateArg(a, 0), dateArg(a, 1), textArg(a, 2, "1"))); });
    // The parameter documentation shared by BalComprobacion and BalSumas.
    const std::initializer_list<Param> bal = {
        {"nAnio", u8"Ejercicio (por defecto el activo)"},
        {"nMes", u8"Hasta el mes (por defecto 12)"},
        {"lAnterior", u8"Con el saldo del ejercicio anterior (por defecto .F.)"},
        {"lSinCierre", u8"Sin regularización ni cierre (por defecto .T.)"},
        {"cPrimera", u8"Primera cuenta (opcional)"},
        {"cUltima", u8"Última cuenta (opcional)"}};
    // nMes defaults to 12, lAnterior to .F. and lSinCierre to .T.
    r.lee("BalComprobacion", doc(u8"Balance de comprobación por cuenta.", bal, u8"Data set (CUENTA, NOMBRE, DEBE, HABER, SDOANT)"),
          [](S& s, HostArgs& a) {
              return conjunto(s.BalComprobacion(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 12)), logArg(a, 2, false),
                                                logArg(a, 3, true), textArg(a, 4), textArg(a, 5)));
          });
    // doc only accepts an initializer list, so BalSumas's documentation is built empty and then
    // filled from a copy of `bal` with nNivel appended.
    std::vector<Param> sumas(bal);
    sumas.push_back({"nNivel", u8"Dígitos del grupo (por defecto 4)"});
    MemberDoc dSumas = doc(u8"Balance de sumas y saldos agrupado por nivel.", {}, u8"Data set");
    for (const auto& [n, t] : sumas) dSumas.params.emplace_back(n, ansi(t));
    r.lee("BalSumas", dSumas, [](S& s, HostArgs& a) {
        // Same arguments as BalComprobacion, plus nNivel at position 6, defaulting to 4.
        return conjunto(s.BalSumas(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 12)), logArg(a, 2, false),
                                   logArg(a, 3, true), textArg(a, 4), textArg(a, 5), static_cast<int>(intArg(a, 6, 4))));
    });
    r.lee("BalMovPeriodo",
          doc(u8"Movimientos de un periodo de meses agrupados por nivel.",
              {{"nAnio", u8"Ejercicio (por defecto el activo)"},
               {"nMesIni", u8"Primer mes (por defecto 1)"},
               {"nMesFin", u8"Último mes (por defecto 12)"},
               {"lSinCierre", u8"Sin regularización ni cierre (por defecto .T.)"},
               {"nNivel", u8"Dígitos del grupo (por defecto 4)"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // nMesIni defaults to 1, nMesFin to 12, lSinCierre to .T. and nNivel to 4.
              return conjunto(s.BalMovPeriodo(anioArg(s, a, 0), static_cast<int>(intArg(a, 1, 1)),
                                              static_cast<int>(intArg(a, 2, 12)), logArg(a, 3, true),
                                              static_cast<int>(intArg(a, 4, 4))));
          });
    // Registers the two model data sets from one body.
    for (auto [n, balance] : {std::pair{"DatasetBalSituacion", true}, {"DatasetPyG", false}})
        r.lee(n,
              doc(balance ? u8"Filas del modelo de balance de situación." : u8"Filas del modelo de pérdidas y ganancias.",
                  {ds, {"cTabla", u8"Tabla del modelo (vacía: la de la configuración; por referencia recibe su nombre)"}},
                  kLleno),
              [balance](S& s, HostArgs& a) {
                  // The table name is in-out: an empty one lets the service use the configured
                  // table, and the name it used is written back to argument 1.
                  DataSet d(balance ? "BalSituacion" : "PyG");
                  std::string tabla = textArg(a, 1);
                  bool ok = balance ? s.DatasetBalSituacion(d, tabla) : s.DatasetPyG(d, tabla);
                  a.setRef(1, Value::text(tabla));
                  return lleno(a, 0, d, ok);
              });
    // Gated; the row code is an integer and the accounts and note are texts.
    r.escribe("SetBalSitConfig",
              doc(u8"Cuentas y nota de una fila del balance de situación configurado.",
                  {{"nCodigo", u8"Código de la fila"}, {"cCuentas", u8"Cuentas"}, {"cNota", u8"Nota"}}, u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.SetBalSitConfig(intArg(a, 0), textArg(a, 1), textArg(a, 2)));
              });
    // The same shape as SetBalSitConfig, for the profit-and-loss model.
    r.escribe("SetPyGConfig",
              doc(u8"Cuentas y nota de una fila de la cuenta de pérdidas y ganancias configurada.",
                  {{"nCodigo", u8"Código de la fila"}, {"cCuentas", u8"Cuentas"}, {"cNota", u8"Nota"}}, u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.SetPyGConfig(intArg(a, 0), textArg(a, 1), textArg(a, 2)));
              });
    r.lee("ListadoCartera",
          doc(u8"Listado de cartera de efectos.",
              {{"nTipo", u8"1 cobros, otro pagos"},
               {"nOrden", u8"1 por fecha, 2 por vencimiento"},
               {"dFecIni", u8"Primera fecha"},
               {"dFecFin", u8"Última fecha"},
               {"dVtoIni", u8"Primer vencimiento"},
               {"dVtoFin", u8"Último vencimiento"},
               {"aTiposEfecto", u8"Tipos de efecto (vacío: todos)"},
               {"aEstados", u8"Estados (vacío: todos)"},
               {"lSoloRetenidos", u8"Sólo retenidos (por defecto .F.)"},
               {"lIncluirPagados", u8"Incluir los pagados (por defecto .F.)"},
               {"nSubtotal", u8"0 ninguno, 1 por cuenta, 2 por forma de pago"}},
              u8"Data set"),
          [](S& s, HostArgs& a) {
              // nTipo and nOrden default to 1 and both switches to .F. Empty lists of effect types
              // or states mean all, per the doc.
              S::CriteriosCartera c;
              c.tipo = static_cast<int>(intArg(a, 0, 1));
              c.orden = static_cast<int>(intArg(a, 1, 1));
              c.fecIni = dateArg(a, 2);
              c.fecFin = dateArg(a, 3);
              c.vtoIni = dateArg(a, 4);
              c.vtoFin = dateArg(a, 5);
              c.tiposEfecto = intsArg(a, 6);
              c.estados = intsArg(a, 7);
              c.soloRetenidos = logArg(a, 8, false);
              c.incluirPagados = logArg(a, 9, false);
              c.subtotal = static_cast<int>(intArg(a, 10));
              return conjunto(s.ListadoCartera(c));
          });
}

// Registers the tax-model members.
void modelos(Registro& r) {
    using S = TContaServicios;
    r.lee("DatasetModeloAeat",
          doc(u8"Casillas de un modelo de Hacienda.",
              {{"oDataset", u8"Data set a rellenar (por referencia)"},
               {"nModelo", u8"Modelo"},
               {"nVersion", u8"Versión (por defecto 0)"},
               {"cNombre", u8"Recibe el nombre del modelo (por referencia)"},
               {"nOrigenDatos", u8"Recibe el origen de datos (por referencia)"},
               {"cPreCalc", u8"Recibe el script previo (por referencia)"},
               {"cPostCalc", u8"Recibe el script posterior (por referencia)"},
               {"lExportable", u8"Recibe si es exportable (por referencia)"}},
              u8"Lógico: el modelo tiene casillas"),
          [](S& s, HostArgs& a) {
              DataSet d("DatasetModeloAeat");
              S::CabeceraModelo cab;
              // The header is fetched only when more than three arguments were passed, and then
              // all five outputs are written back.
              bool conCabecera = a.count() > 3;
              // The version is read as a number, not an integer.
              bool ok = s.DatasetModeloAeat(d, intArg(a, 1), numArg(a, 2), conCabecera ? &cab : nullptr);
              if (conCabecera) {
                  a.setRef(3, Value::text(cab.Nombre));
                  a.setRef(4, Value::integer(cab.OrigenDatos));
                  a.setRef(5, Value::text(cab.PreCalc));
                  a.setRef(6, Value::text(cab.PostCalc));
                  a.setRef(7, Value::logical(cab.Exportable));
              }
              return lleno(a, 0, d, ok);
          });
    r.escribe("UpdCamposModeloAeat",
              doc(u8"Sustituye las casillas de un modelo por las filas de un data set (sin data set, las borra).",
                  {{"oDataset", u8"Data set de casillas (opcional)"}, {"nModelo", u8"Modelo"}, {"nVersion", u8"Versión (por defecto 0)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  // An omitted data set reaches the service as a null pointer, which, per the doc,
                  // clears the model's boxes.
                  std::unique_ptr<DataSet> d = a.given(0) ? dataSetOf(a[0], "ModelosCampos") : nullptr;
                  return Value::logical(s.UpdCamposModeloAeat(d.get(), intArg(a, 1), numArg(a, 2)));
              });
    r.lee("DatasetModelosHistorico",
          doc(u8"Valores guardados de un modelo en un ejercicio y periodo.",
              {{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"},
               {"nModelo", u8"Modelo"},
               {"nAnio", u8"Ejercicio"},
               {"cPeriodo", u8"Periodo"}},
              u8"Lógico: hay valores, o el data set cuando no se pasa ninguno"),
          [](S& s, HostArgs& a) {
              // An omitted year means the open one.
              return llenado(a, "DatasetModeloHistorico", [&](DataSet& d) { return s.DatasetModelosHistorico(d, intArg(a, 1), anioArg(s, a, 2), textArg(a, 3)); });
          });
    r.lee("HayDatosEnModelo",
          doc(u8"Indica si hay valores guardados de un modelo.",
              {{"nModelo", u8"Modelo"}, {"nAnio", u8"Ejercicio"}, {"cPeriodo", u8"Periodo"}}, u8"Lógico"),
          [](S& s, HostArgs& a) {
              // Here the year is argument 1, since there is no data-set argument.
              return Value::logical(s.HayDatosEnModelo(intArg(a, 0), anioArg(s, a, 1), textArg(a, 2)));
          });
    // Gated; the boxes come from argument 0 under the name "Casillas".
    r.escribe("GuardaDatosModelo",
              doc(u8"Guarda los valores de las casillas de un modelo.",
                  {{"oDataset", u8"Data set de casillas (Casilla, Tipo, Valor)"},
                   {"nModelo", u8"Modelo"},
                   {"nAnio", u8"Ejercicio"},
                   {"cPeriodo", u8"Periodo"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  auto d = dataSetOf(a[0], "Casillas");
                  return Value::logical(s.GuardaDatosModelo(*d, intArg(a, 1), anioArg(s, a, 2), textArg(a, 3)));
              });
}

// Registers the members that hand out document objects, each wrapped by its own value function
// from the object bindings.
void objetos(Registro& r) {
    using S = TContaServicios;
    r.lee("NuevoAsiento", doc(u8"Un asiento contable nuevo y vacío.", {}, u8"Objeto TAsientoContable"),
          [](S& s, HostArgs&) { return asientoValue(s.NuevoAsiento()); });
    // Identical to NuevoAsiento apart from the service call.
    r.lee("NuevoApunte", doc(u8"Lo mismo que NuevoAsiento.", {}, u8"Objeto TAsientoContable"),
          [](S& s, HostArgs&) { return asientoValue(s.NuevoApunte()); });
    r.lee("CargaAsiento",
          doc(u8"Un asiento contable cargado (lError dice si se pudo cargar).", {{"nAsiento", u8"Número de asiento"}},
              u8"Objeto TAsientoContable"),
          [](S& s, HostArgs& a) { return asientoValue(s.CargaAsiento(intArg(a, 0))); });
    // Wraps the service's new invoice with facturaValue.
    r.lee("NuevaFactura", doc(u8"Una factura nueva.", {}, u8"Objeto TFacturaContable"),
          [](S& s, HostArgs&) { return facturaValue(s.NuevaFactura()); });
    // lSilencio defaults to .F.
    r.lee("CargaFactura",
          doc(u8"La factura de un asiento (lError dice si se pudo cargar).",
              {{"nAsiento", u8"Número de asiento"}, {"lSilencio", u8"Sin mensaje si no existe (por defecto .F.)"}},
              u8"Objeto TFacturaContable"),
          [](S& s, HostArgs& a) { return facturaValue(s.CargaFactura(intArg(a, 0), logArg(a, 1, false))); });
    r.lee("NuevoEfectoOper", doc(u8"Una operación de cartera nueva.", {}, u8"Objeto TEfectoOper"),
          [](S& s, HostArgs&) { return efectoOperValue(s.NuevoEfectoOper()); });
    // The effect's wrapper also takes the service.
    r.lee("CargaEfecto",
          doc(u8"El efecto de un apunte con su historia (cError dice si se pudo cargar).",
              {{"nApunte", u8"ID del apunte"}}, u8"Objeto TEfecto"),
          [](S& s, HostArgs& a) { return efectoValue(s.CargaEfecto(intArg(a, 0)), s); });
    // Wraps the loaded remittance with remesaValue.
    r.lee("CargaRemesa",
          doc(u8"Una remesa cargada con sus efectos (cError dice si se pudo cargar).",
              {{"nRemesa", u8"Número de remesa"}}, u8"Objeto TRemesa"),
          [](S& s, HostArgs& a) { return remesaValue(s.CargaRemesa(intArg(a, 0))); });
}

// Registers year-end, asset, portfolio and bank-rule processes.
void procesos(Registro& r) {
    using S = TContaServicios;
    // Gated; the refusal cases belong to the service.
    r.escribe("Regulariza",
              doc(u8"Regulariza el ejercicio activo: un asiento del diario R que deja a cero los grupos 6 y 7 contra "
                  u8"la cuenta de resultados (rehusado si el ejercicio ya tiene regularización).",
                  {{"dFecha", u8"Fecha del asiento, dentro del ejercicio"},
                   {"cCuenta", u8"Cuenta de pérdidas y ganancias"},
                   {"cDescrip", u8"Descripción del asiento"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.Regulariza(dateArg(a, 0), textArg(a, 1), textArg(a, 2)));
              });
    r.escribe("AnulaRegul",
              doc(u8"Borra la regularización del ejercicio activo (rehusado si no la hay).", {}, u8"Lógico"), kFalse,
              [](S& s, HostArgs&) { return Value::logical(s.AnulaRegul()); });
    // Reads only, so no rights check applies.
    r.lee("EjercicioRegularizado",
          doc(u8"Indica si el ejercicio activo puede cerrarse: tiene regularización o los grupos 6 y 7 están a cero.",
              {}, u8"Lógico"),
          [](S& s, HostArgs&) { return Value::logical(s.EjercicioRegularizado()); });
    r.lee("TextoSinRegularizar",
          doc(u8"Mensaje con que se rehúsa el cierre de un ejercicio sin regularizar.", {}, u8"Carácter"),
          [](S& s, HostArgs&) { return Value::text(s.TextoSinRegularizar()); });
    // Gated; takes the two descriptions.
    r.escribe("Cierra",
              doc(u8"Cierra el ejercicio activo: asientos de cierre y de apertura, vencidas por criterio de caja y "
                  u8"paso al ejercicio siguiente (rehusado si el ejercicio no está regularizado).",
                  {{"cDesCierre", u8"Descripción del asiento de cierre"},
                   {"cDesApertura", u8"Descripción del asiento de apertura"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.Cierra(textArg(a, 0), textArg(a, 1))); });
    r.escribe("AnulaCierre",
              doc(u8"Deshace el último cierre y vuelve al ejercicio anterior (rehusado si no hay cierre).", {},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs&) { return Value::logical(s.AnulaCierre()); });
    // Gated; takes the date of the entries.
    r.escribe("ActivoGeneraDotEj",
              doc(u8"Genera los asientos de amortización del ejercicio activo.", {{"dFecha", u8"Fecha de los asientos"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.ActivoGeneraDotEj(dateArg(a, 0))); });
    r.escribe("ActivoAnulaDotEj", doc(u8"Anula los asientos de amortización del ejercicio activo.", {}, u8"Lógico"), kFalse,
              [](S& s, HostArgs&) { return Value::logical(s.ActivoAnulaDotEj()); });
    // An omitted nAnio is passed as whatever intArg gives for a missing argument, narrowed to int.
    r.lee("ActivoUtilizado",
          doc(u8"Indica si un activo tiene amortizaciones contabilizadas.",
              {{"nActivo", u8"Activo"}, {"nAnio", u8"Sólo en ese ejercicio (opcional)"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.ActivoUtilizado(intArg(a, 0), static_cast<int>(intArg(a, 1)))); });
    r.escribe("BorraActivo",
              doc(u8"Borra un activo sin amortizaciones contabilizadas.",
                  {{"nActivo", u8"Activo"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}}, u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraActivo(intArg(a, 0), logArg(a, 1, true))); });
    r.escribe("BorraActivoApunte",
              doc(u8"Borra una fila de amortización.", {{"nId", u8"ID de la fila"}, {"lTrans", u8"En transacción propia (por defecto .T.)"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) { return Value::logical(s.BorraActivoApunte(intArg(a, 0), logArg(a, 1, true))); });
    // The table comes from argument 0 under the name "ActivosDetalle".
    r.escribe("ActualizaActivosDetalle",
              doc(u8"Sustituye las amortizaciones sin contabilizar de un activo por las del data set.",
                  {{"oDataset", u8"Tabla de amortización (ASIENTO, PERIODO, IMPORTE, DIAS)"}, {"nActivo", u8"Activo"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  auto d = dataSetOf(a[0], "ActivosDetalle");
                  return Value::logical(s.ActualizaActivosDetalle(*d, intArg(a, 1)));
              });
    // Fills a data set named "ActivosDetalle".
    r.lee("DatasetActivosDetalle",
          doc(u8"Tabla de amortización de un activo.",
              {{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"}, {"nActivo", u8"Activo"}},
              u8"Lógico: hay filas, o el data set"),
          [](S& s, HostArgs& a) {
              return llenado(a, "ActivosDetalle", [&](DataSet& d) { return s.DatasetActivosDetalle(d, intArg(a, 1)); });
          });
    r.lee("DatasetActivosTipo", doc(u8"Tipos de activo.", {}, u8"Data set"),
          [](S& s, HostArgs&) { return conjunto(s.DatasetActivosTipo()); });
    // Refused calls answer -1, the same value the doc gives for an error, not .F.
    r.escribe("NuevaRemesa",
              doc(u8"Crea una remesa con los efectos que le corresponden.",
                  {{"nOperacion", u8"1 cobro, 2 descuento, 3 confirming, 4 pago de recibos, 5 transferencias"},
                   {"dFecha", u8"Fecha (por defecto hoy)"},
                   {"nBanco", u8"Banco (por defecto 0)"},
                   {"dFecIni", u8"Primera fecha de asiento"},
                   {"dFecFin", u8"Última fecha de asiento"},
                   {"dVtoIni", u8"Primer vencimiento"},
                   {"dVtoFin", u8"Último vencimiento"}},
                  u8"Numérico: efectos incluidos (0 ninguno, -1 error)"),
              Value::integer(-1), [](S& s, HostArgs& a) {
                  return Value::integer(s.NuevaRemesa(static_cast<int>(intArg(a, 0)), dateArg(a, 1), intArg(a, 2),
                                                      dateArg(a, 3), dateArg(a, 4), dateArg(a, 5), dateArg(a, 6)));
              });
    const Param ds{"oDataset", u8"Data set a rellenar (por referencia); sin él se devuelve el data set"};
    r.lee("DatasetRemesa",
          doc(u8"Remesas de una operación en un rango de fechas.",
              {ds, {"nOperacion", u8"Operación"}, {"dDesde", u8"Fecha inicial"}, {"dHasta", u8"Fecha final"},
               {"lPendientes", u8"Sólo las pendientes (por defecto .F.)"}},
              u8"Lógico, o el data set"),
          [](S& s, HostArgs& a) {
              return llenado(a, "Remesas", [&](DataSet& d) { return s.DatasetRemesa(d, static_cast<int>(intArg(a, 1)), dateArg(a, 2), dateArg(a, 3), logArg(a, 4, false)); });
          });
    // The effect type and state filters stay empty unless their arguments are given, so an omitted
    // filter is not read as 0.
    r.lee("DatasetCartera",
          doc(u8"Efectos de cobro o de pago.",
              {ds, {"nTipo", u8"1 cobros, otro pagos"}, {"dFecIni", u8"Primera fecha"}, {"dFecFin", u8"Última fecha"},
               {"dVtoIni", u8"Primer vencimiento"}, {"dVtoFin", u8"Último vencimiento"},
               {"lPendientes", u8"Sólo sin pagar (por defecto .F.)"}, {"nTipoEfecto", u8"Tipo de efecto (opcional)"},
               {"nEstado", u8"Estado (opcional)"}},
              u8"Lógico, o el data set"),
          [](S& s, HostArgs& a) {
              std::optional<int> tipoEfecto, estado;
              if (a.given(7)) tipoEfecto = static_cast<int>(intArg(a, 7));
              if (a.given(8)) estado = static_cast<int>(intArg(a, 8));
              DataSet d("Cartera");
              bool ok = s.DatasetCartera(d, static_cast<int>(intArg(a, 1, 1)), dateArg(a, 2), dateArg(a, 3), dateArg(a, 4),
                                         dateArg(a, 5), logArg(a, 6, false), tipoEfecto, estado);
              return lleno(a, 0, d, ok);
          });
    // Fills a data set named "CarteraFusion" for the given account.
    r.lee("DatasetCarteraFusion",
          doc(u8"Efectos devueltos o incobrables de una cuenta, para fusionar.", {ds, {"cCuenta", u8"Cuenta del cliente"}},
              u8"Lógico, o el data set"),
          [](S& s, HostArgs& a) {
              return llenado(a, "CarteraFusion", [&](DataSet& d) { return s.DatasetCarteraFusion(d, textArg(a, 1)); });
          });
    // Non-array due dates or amounts give empty lists. Each non-date item becomes the empty day,
    // so amounts and due dates stay paired by position.
    r.escribe("CarteraFusion",
              doc(u8"Fusiona efectos impagados de un cliente en efectos nuevos.",
                  {{"nTercero", u8"Tercero"},
                   {"aEfectos", u8"ID de los apuntes de los efectos"},
                   {"dFecha", u8"Fecha"},
                   {"nGastos", u8"Gastos"},
                   {"nContado", u8"Importe al contado"},
                   {"nFPago", u8"Forma de pago de los nuevos efectos"},
                   {"aVencimientos", u8"Hasta tres fechas de vencimiento"},
                   {"aImportes", u8"Hasta tres importes"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  std::vector<std::int32_t> vtos;
                  if (a[6].isArray())
                      for (const Value& v : a[6].items())
                          vtos.push_back(v.deref().isDate() ? v.deref().asDay() : kEmptyDay);
                  std::vector<double> importes;
                  if (a[7].isArray())
                      for (const Value& v : a[7].items()) importes.push_back(v.deref().asNumber());
                  return Value::logical(s.CarteraFusion(intArg(a, 0), intsArg(a, 1), dateArg(a, 2), numArg(a, 3),
                                                        numArg(a, 4), intArg(a, 5), vtos, importes));
              });
    // The messages are always written back to argument 0.
    r.lee("ValidaCartera",
          doc(u8"Comprueba la configuración de la gestión de cartera.",
              {{"cMensajes", u8"Recibe los problemas encontrados, uno por línea (por referencia)"}},
              u8"Lógico: no falta nada"),
          [](S& s, HostArgs& a) {
              std::string mensajes;
              bool ok = s.ValidaCartera(mensajes);
              a.setRef(0, Value::text(mensajes));
              return Value::logical(ok);
          });
    // Both switches default to .F., and nLado and nFacturas to 1.
    r.escribe("ReasignaCuenta",
              doc(u8"Sustituye una cuenta por otra en apuntes, facturas y, si se pide, terceros.",
                  {{"cOrigen", u8"Cuenta origen"},
                   {"cDestino", u8"Cuenta destino"},
                   {"dDesde", u8"Fecha inicial"},
                   {"dHasta", u8"Fecha final"},
                   {"lBorraOrigen", u8"Borrar la cuenta origen"},
                   {"lTerceros", u8"También en los terceros"},
                   {"nLado", u8"1 todos, 2 debe, 3 haber"},
                   {"nFacturas", u8"1 todas, 2 emitidas, 3 recibidas"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.ReasignaCuenta(textArg(a, 0), textArg(a, 1), dateArg(a, 2), dateArg(a, 3),
                                                         logArg(a, 4, false), logArg(a, 5, false),
                                                         static_cast<int>(intArg(a, 6, 1)), static_cast<int>(intArg(a, 7, 1))));
              });
    // With no account it only answers the current one. When a read-only user passes one, it
    // answers the current account without storing the new one.
    r.lee("CuentaGtosCobPag",
          doc(u8"Cuenta de gastos de cobros y pagos; guarda la cuenta dada si es distinta.",
              {{"cCuenta", u8"Cuenta nueva (opcional)"}}, u8"Carácter: la cuenta guardada antes"),
          [](S& s, HostArgs& a) {
              std::string cuenta = textArg(a, 0);
              if (!cuenta.empty() && escrituraDenegada(s)) return Value::text(s.CuentaGtosCobPag());
              return Value::text(s.CuentaGtosCobPag(cuenta));
          });
    // nPaso defaults to 10.
    r.escribe("BancosAutoPrioridad",
              doc(u8"Renumera las prioridades de los automatismos bancarios.", {{"nPaso", u8"Paso"}}, u8"Lógico"), kFalse,
              [](S& s, HostArgs& a) { return Value::logical(s.BancosAutoPrioridad(static_cast<int>(intArg(a, 0, 10)))); });
    // Answers the rule's record for the given alias.
    r.lee("BancosAutoInfo",
          doc(u8"Registro de un automatismo bancario.", {{"cAlias", u8"Alias"}}, u8"Objeto registro, o NIL"),
          [](S& s, HostArgs& a) { return recordValue(s.BancosAutoInfo(textArg(a, 0))); });
    // The priority is narrowed to int.
    r.escribe("BancosAutoSetPrioridad",
              doc(u8"Prioridad de un automatismo bancario.", {{"cAlias", u8"Alias"}, {"nPrioridad", u8"Prioridad"}},
                  u8"Lógico"),
              kFalse, [](S& s, HostArgs& a) {
                  return Value::logical(s.BancosAutoSetPrioridad(textArg(a, 0), static_cast<int>(intArg(a, 1))));
              });
}

// Registers messaging, report-heading and date-range members.
void mensajes(Registro& r) {
    using S = TContaServicios;
    r.lee("ShowError",
          doc(u8"Comunica un error (y lo deja en cErrorMsg).",
              {{"cTitulo", u8"Título (por defecto \"Operación con la base de datos\")"},
               {"cTexto", u8"Texto (sin él, el último error de la base de datos)"},
               {"oError", u8"Objeto error (opcional)"}},
              u8"NIL"),
          [](S& s, HostArgs& a) {
              // Argument 2 may hold no error object; the service then receives a null pointer.
              std::shared_ptr<ErrorInfo> e = xbase::errorOf(a[2]);
              s.ShowError(textArg(a, 0), textArg(a, 1), e.get());
              return Value();
          });
    // Answers NIL after passing the text on.
    r.lee("ShowWarning", doc(u8"Comunica un aviso (y lo deja en cWarningMsg).", {{"cTexto", u8"Texto"}}, u8"NIL"),
          [](S& s, HostArgs& a) {
              s.ShowWarning(textArg(a, 0));
              return Value();
          });
    r.lee("ReportHeader",
          doc(u8"Cabecera de informe de la empresa.", {{"nPagina", u8"Página"}, {"nAnio", u8"Año (por defecto el ejercicio)"}},
              u8"Carácter"),
          [](S& s, HostArgs& a) {
              // nPagina defaults to 1. An omitted year is passed as intArg's missing-argument
              // value.
              return Value::text(s.ReportHeader(static_cast<int>(intArg(a, 0, 1)), static_cast<int>(intArg(a, 1))));
          });
    r.lee("ReportFooter", doc(u8"Pie de informe con el NIF de la empresa.", {}, u8"Carácter"),
          [](S& s, HostArgs&) { return Value::text(s.ReportFooter()); });
    // Dates are wrapped with dateValue.
    r.lee("FechaMin", doc(u8"Primera fecha del rango de trabajo.", {}, u8"Fecha"),
          [](S& s, HostArgs&) { return dateValue(s.FechaMin()); });
    r.lee("FechaMax", doc(u8"Última fecha del rango de trabajo.", {}, u8"Fecha"),
          [](S& s, HostArgs&) { return dateValue(s.FechaMax()); });
    r.lee("FechaEnRango", doc(u8"Indica si una fecha está en el rango de trabajo.", {{"dFecha", u8"Fecha"}}, u8"Lógico"),
          [](S& s, HostArgs& a) { return Value::logical(s.FechaEnRango(dateArg(a, 0))); });
}

}  // namespace

// The static initialiser runs the body only once, on the first call, however many ContaScopes are
// created. The document classes are registered before TContaServicios's members, which hand them
// out.
void registerContaBindings() {
    static const bool done = [] {
        registraAsientoContable();
        registraFacturaContable();
        registraCartera();
        HostRegistry& reg = hostRegistry();
        registerObjectClasses(reg);
        Registro r(reg.defineFor<ScrConta>("TContaServicios"));
        datosEmpresa(r);
        empresas(r);
        numeracion(r);
        comprobaciones(r);
        consultas(r);
        saldos(r);
        listas(r);
        maestros(r);
        iva(r);
        criterioCaja(r);
        informes(r);
        modelos(r);
        objetos(r);
        procesos(r);
        mensajes(r);
        return true;
    }();
    (void)done;
}

// Makes sure the class is registered before looking it up, so the lookup finds it.
const HostClass& contaClass() {
    registerContaBindings();
    return *hostRegistry().find("TContaServicios");
}

}  // namespace tallyra::scripting
