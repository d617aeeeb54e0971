// oConta's members on companies: the connection, the open company and its settings, the user,
// and creating, copying and sending companies.
#include <filesystem>
#include <system_error>

#include "scripting/scrcontamiembros.h"
#include "services/ficheros.h"
#include "services/sqlitecontaservicios.h"

namespace tallyra::scripting::miembros {

namespace fs = std::filesystem;

namespace {

// A process acts with its user's rights: it deletes or replaces a company
// file only when the person confirms with that company's own login (the
// dialog always shows) and answers the question. A variant without company
// files has nothing of the kind to confirm.
bool confirmaSustitucion(TContaServicios& s, const std::string& ruta, const std::string& pregunta) {
    // Only the SQLite file-based service is asked; the cast yields null for any other service
    // type.
    auto* local = dynamic_cast<TSqliteContaServicios*>(&s);
    // A null cast counts as approval, so callers go straight on to the service call without a
    // dialog. Otherwise the result of AutorizaSustitucion decides.
    return !local || local->AutorizaSustitucion(ruta, pregunta, false);
}

}  // namespace

// Registers the company's properties. An entry given one lambda is read-only; the entries given a
// second lambda also accept assignment from a script.
void datosEmpresa(Registro& r) {
    using S = TContaServicios;
    // Helper for read-only text properties: it keeps a pointer to a const member returning
    // std::string and wraps that call's result as text. Capturing r by reference holds because
    // texto is used only inside this function.
    auto texto = [&r](std::string_view n, std::u8string_view d, std::string (S::*m)() const) {
        r.dato(n, doc(d), [m](S& s) { return Value::text((s.*m)()); });
    };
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
    // RegDevIva and CriterioCaja are returned as the service gives them, without the wrapping the
    // other properties apply.
    r.dato("RegDevIva", doc(u8"Indicador de registro de devolución mensual de IVA de la empresa."),
           [](S& s) { return s.RegDevIva(); });
    r.dato("CriterioCaja", doc(u8"Indica si la empresa aplica el criterio de caja del IVA."),
           [](S& s) { return s.CriterioCaja(); });
    r.dato("EstaConectado", doc(u8"Indica si hay conexión con la empresa activa."),
           [](S& s) { return Value::logical(s.EstaConectado()); });
    texto("cRootDir", u8"Carpeta raíz de datos del programa.", &S::cRootDir);
    texto("cUserFile", u8"Fichero de configuración del usuario.", &S::cUserFile);
    texto("cDataDir", u8"Carpeta de los ficheros de empresa.", &S::cDataDir);
    texto("cScriptDir", u8"Carpeta de los procesos de usuario.", &S::cScriptDir);
    texto("cIniFile", u8"Fichero de configuración del programa.", &S::cIniFile);
    texto("cEmpCodigo", u8"Código de empresa de la versión servidor, como texto.", &S::cEmpCodigo);
    // Guarded: a script reads neutral values (no credentials, no rights).
    texto("cLoginName", u8"Usuario de la sesión (valor neutro en los procesos).", &S::cLoginName);
    texto("cLoginPassword", u8"Contraseña de la sesión (valor neutro en los procesos).", &S::cLoginPassword);
    texto("DBPassword", u8"Clave de las bases de datos (valor neutro en los procesos).", &S::DBPassword);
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
    // nEmpCodigo, lUseAppData, cUserName and nUltAsiento are fields read directly rather than
    // through accessor calls.
    r.dato("nEmpCodigo", doc(u8"Código de empresa de la versión servidor (0 con ficheros)."),
           [](S& s) { return Value::integer(s.nEmpCodigo); });
    r.dato("lUseAppData", doc(u8"Los datos están en la carpeta de datos de aplicación del usuario."),
           [](S& s) { return Value::logical(s.lUseAppData); });
    r.dato("cUserName", doc(u8"Usuario del sistema en mayúsculas, anotado en cada apunte."),
           [](S& s) { return Value::text(s.cUserName); });
    r.dato("nUltAsiento", doc(u8"Último asiento del usuario al abrir la empresa."),
           [](S& s) { return Value::integer(s.nUltAsiento); });
    // Assigning anything other than text, such as NIL or a number, clears the message to an empty
    // string instead of converting it.
    r.dato("cErrorMsg", doc(u8"Texto del último error comunicado."), [](S& s) { return Value::text(s.cErrorMsg); },
           [](S& s, const Value& v) { s.cErrorMsg = v.isText() ? v.asText() : std::string(); });
    r.dato("cWarningMsg", doc(u8"Texto del último aviso comunicado."), [](S& s) { return Value::text(s.cWarningMsg); },
           [](S& s, const Value& v) { s.cWarningMsg = v.isText() ? v.asText() : std::string(); });
    // The flag setters take the value's logical reading through asLogical, with no type check.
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
    // Like oDSEmpresa, always NIL whatever the service holds; the service is not consulted.
    r.dato("oDSGeneral", doc(u8"Conexión con la base de datos general: no disponible en los procesos (NIL)."),
           [](S&) { return Value(); });
    // Gives the configuration record, converted with dataSetValue, only while it is open. With no
    // open record it reads as NIL.
    r.dato("oRSConfig", doc(u8"Copia del registro de configuración de la empresa activa."), [](S& s) {
        return s.oRSConfig().IsOpen() ? dataSetValue(s.oRSConfig()) : Value();
    });
}

// Registers the connection, company and login members. Those that delete, replace or export
// company files check rights or ask for confirmation here before calling the service.
void empresas(Registro& r) {
    // Always NIL, matching the oDSEmpresa property.
    r.lee("GetDSEmpresa", doc(u8"Conexión con la empresa: en los procesos no devuelve nada.", {}, u8"NIL"),
          [](TContaServicios&, HostArgs&) { return Value(); });
    r.lee("Conectar", doc(u8"Conecta con la base de datos general.", {}, u8"Lógico: conectado"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.Conectar()); });
    r.lee("DesConectar", doc(u8"Cierra la empresa activa y la base de datos general.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.DesConectar()); });
    r.lee("CheckConexion", doc(u8"Comprueba la conexión.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.CheckConexion()); });
    // The file name is relative to the data folder, and lTitulo defaults to true when omitted.
    r.lee("AbrirEmpresa",
          doc(u8"Abre una empresa (con su acceso de usuario).",
              {{"cFichero", u8"Fichero de la empresa (relativo a la carpeta de datos)"},
               {"lTitulo", u8"Cambiar el título de la ventana (por defecto .T.)"}},
              u8"Lógico: empresa abierta"),
          [](TContaServicios& s, HostArgs& a) { return Value::logical(s.AbrirEmpresa(textArg(a, 0), logArg(a, 1, true))); });
    r.lee("CerrarEmpresa",
          doc(u8"Cierra la empresa activa.", {{"lTitulo", u8"Cambiar el título de la ventana (por defecto .T.)"}},
              u8"Lógico: había empresa abierta"),
          [](TContaServicios& s, HostArgs& a) { return Value::logical(s.CerrarEmpresa(logArg(a, 0, true))); });
    r.escribe("CrearEmpresa",
              doc(u8"Crea una empresa nueva a partir de la plantilla.",
                  {{"cFichero", u8"Ruta del fichero (por referencia; vacío: _temp_.dat en la carpeta de datos)"}},
                  u8"Lógico: creada"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  // f may be empty. After the call, f is written back to argument 0 whatever the
                  // result, so the script can read the path the service settled on, such as
                  // _temp_.dat in the data folder for an empty name.
                  std::string f = textArg(a, 0);
                  bool ok = s.CrearEmpresa(f);
                  a.setRef(0, Value::text(f));
                  return Value::logical(ok);
              });
    r.escribe("DestruirEmpresa",
              doc(u8"Borra un fichero de empresa de la carpeta de datos, si la persona lo confirma con el acceso de "
                  u8"esa empresa.",
                  {{"cFichero", u8"Nombre del fichero (vacío: _temp_.dat)"}}, u8"Lógico: el fichero ya no existe"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  const std::string f = textArg(a, 0);
                  // The temporary-file name is used only for the check and the prompt; the service
                  // still receives the original, possibly empty, argument.
                  const std::string nombre = f.empty() ? TSqliteContaServicios::kFicheroTemporal : f;
                  // A bare name of the data folder; any other is refused by the deletion itself.
                  if (!ansiToPath(nombre).has_parent_path() &&
                      !confirmaSustitucion(s, s.cDataDir() + nombre,
                                           "Un proceso quiere suprimir la empresa " + nombre +
                                               ansi(u8" con absolutamente TODOS sus datos.\r\n\r\n¿Desea continuar?")))
                      return kFalse;
                  // Example: "clientes.dat" has no parent path, so the person must confirm before
                  // reaching here. "sub/clientes.dat" has one, so it skips the dialog and goes
                  // straight to the service.
                  return Value::logical(s.DestruirEmpresa(f));
              });
    r.lee("SeleccionarEmpresa", doc(u8"Muestra el selector de empresa activa.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.SeleccionarEmpresa()); });
    r.lee("HayEmpresaActiva", doc(u8"Indica si hay una empresa abierta.", {}, u8"Lógico"),
          [](TContaServicios& s, HostArgs&) { return Value::logical(s.HayEmpresaActiva()); });
    r.escribe("EstablecerDefecto",
              doc(u8"Hace de las filas de un data set los valores por defecto de las empresas nuevas.",
                  {{"oDataset", u8"Data set con las filas"}, {"cTabla", u8"Tabla de la base de datos general"}},
                  u8"Lógico: valores sustituidos"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  // dataSetOf builds the data set from argument 0 under the given table name, and
                  // the service receives the data set it points to.
                  auto ds = dataSetOf(a[0], textArg(a, 1));
                  return Value::logical(s.EstablecerDefecto(*ds));
              });
    r.escribe("RestaurarDefecto",
              doc(u8"Repone en la empresa activa los valores por defecto de una tabla.",
                  {{"cTabla", u8"Nombre de la tabla"}}, u8"Lógico"),
              kFalse, [](TContaServicios& s, HostArgs& a) { return Value::logical(s.RestaurarDefecto(textArg(a, 0))); });
    r.lee("EnvioEmpresa",
          doc(u8"Hace una copia sin cifrar de la empresa activa para su envío.", {}, u8"Ruta del fichero .dbe, o \"\""),
          [](TContaServicios& s, HostArgs&) {
              // A user barred from exporting gets the message stored in cErrorMsg, shown as a
              // stop, and an empty path, the same value documented for failure.
              if (s.lUserNoExport()) {
                  s.cErrorMsg = msgDerecho(Derecho::Exportacion);
                  interaction().stop(s.cErrorMsg, "");
                  return Value::text("");
              }
              return Value::text(s.EnvioEmpresa());
          });
    r.escribe("RecepcionEmpresa",
              doc(u8"Recibe una empresa de un archivo comprimido.", {{"cArchivo", u8"Ruta del archivo .dbz"}},
                  u8"Lógico: empresa recibida"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  // Receiving needs superuser rights. Without them the call ends with .F. before
                  // the archive is looked at.
                  if (!s.lUserSuper()) {
                      s.cErrorMsg = msgDerecho(Derecho::Recepcion);
                      interaction().stop(s.cErrorMsg, "");
                      return kFalse;
                  }
                  const std::string archivo = textArg(a, 0);
                  auto* local = dynamic_cast<TSqliteContaServicios*>(&s);
                  // A service other than the SQLite one receives the archive directly, with no
                  // dialog.
                  if (!local) return Value::logical(s.RecepcionEmpresa(archivo));
                  // The company of the archive's name is replaced only when the
                  // person confirms, and then exactly that one.
                  const std::string nombre = empresaDeArchivo(archivo);
                  // When empresaDeArchivo gives no name, the plain reception runs without any
                  // prompt.
                  if (nombre.empty()) return Value::logical(local->RecepcionEmpresa(archivo));
                  // The target is the data folder joined with the name from the archive. That same
                  // name goes to RecibeEmpresa below.
                  const fs::path actual = ansiToPath(s.cDataDir() + nombre);
                  if (!confirmaSustitucion(s, pathToAnsi(actual),
                                           "Un proceso quiere recibir una empresa en su lugar.\r\n\r\n" +
                                               preguntaReemplazo(actual, "por la recibida")))
                      return kFalse;
                  return Value::logical(local->RecibeEmpresa(archivo, nombre));
              });
    r.lee("LoadEmpresas",
          doc(u8"Lista los ficheros de empresa (NOMBRE, FECHA).", {{"oDataset", u8"Data set a rellenar (por referencia)"}},
              u8"Lógico, o el data set cuando no se pasa ninguno"),
          [](TContaServicios& s, HostArgs& a) {
              // lleno hands the list back through argument 0 or as the result, as in the portfolio
              // readers.
              DataSet ds("Empresas");
              bool ok = s.LoadEmpresas(ds);
              return lleno(a, 0, ds, ok);
          });
    // A script neither logs in nor tries passwords.
    r.lee("Login", doc(u8"Acceso de usuario: no disponible en los procesos.", {}, u8".F."),
          [](TContaServicios&, HostArgs&) { return kFalse; });
    // The documented user and password arguments are never read, and the result is always .F.
    r.lee("CheckLogin",
          doc(u8"Comprobación de usuario y contraseña: no disponible en los procesos.",
              {{"cUsuario", u8"Usuario"}, {"cClave", u8"Contraseña"}}, u8".F."),
          [](TContaServicios&, HostArgs&) { return kFalse; });
    r.escribe("CopiarEmpresa",
              doc(u8"Copia un fichero de empresa (cifrado) a otra ruta. Una empresa que ya esté en el destino solo se "
                  u8"sustituye si la persona lo confirma con el acceso de esa empresa, y se guarda una copia fechada.",
                  {{"cFichero", u8"Fichero de la carpeta de datos"}, {"cDestino", u8"Ruta de destino"}},
                  u8"Lógico: copiado"),
              kFalse, [](TContaServicios& s, HostArgs& a) {
                  // Copying is checked against the same export right as EnvioEmpresa, with the
                  // same message and stop.
                  if (s.lUserNoExport()) {
                      s.cErrorMsg = msgDerecho(Derecho::Exportacion);
                      interaction().stop(s.cErrorMsg, "");
                      return kFalse;
                  }
                  const std::string fichero = textArg(a, 0), destino = textArg(a, 1);
                  // An empty destination skips the existence check and the prompt, and goes
                  // straight to the service.
                  if (!destino.empty()) {
                      // ec absorbs filesystem errors, so a destination that cannot be inspected
                      // counts as absent and no dialog is shown. symlink_status makes a link at
                      // the destination count as present even when its target is gone.
                      std::error_code ec;
                      // Where the service puts it: a relative destination in the data folder.
                      const fs::path dado = ansiToPath(destino);
                      // Example: "copia.dat" becomes the data folder joined with copia.dat, while
                      // an absolute path is used as given.
                      const fs::path copia = dado.is_absolute() ? dado : ansiToPath(s.cDataDir()) / dado;
                      // A name the service refuses asks nobody.
                      if (!esNombreReservado(pathToAnsi(copia.filename())) &&
                          fs::exists(fs::symlink_status(copia, ec)) &&
                          !confirmaSustitucion(s, pathToAnsi(copia),
                                               "Un proceso quiere copiar la empresa " + fichero + ansi(u8" sobre otra.") +
                                                   "\r\n\r\n" + preguntaReemplazo(copia, "por la copia")))
                          return kFalse;
                  }
                  // The service gets the destination as the script wrote it, not the resolved path
                  // used for the check.
                  return Value::logical(s.CopiarEmpresa(fichero, destino));
              });
    // The service's value is wrapped as an integer; its description says it is always 0.
    r.lee("GetSiguienteUsuario", doc(u8"Siguiente código de usuario (siempre 0).", {}, u8"Numérico"),
          [](TContaServicios& s, HostArgs&) { return Value::integer(s.GetSiguienteUsuario()); });
    r.lee("CheckAssets", doc(u8"Comprueba y crea las carpetas de datos del programa."),
          [](TContaServicios& s, HostArgs&) {
              // Runs for its effect only, and the member always returns NIL.
              s.CheckAssets();
              return Value();
          });
}

}  // namespace tallyra::scripting::miembros
