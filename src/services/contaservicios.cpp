// The data-services object (see contaservicios.h).
#include "services/contaservicios.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "core/date.h"
#include "core/errorblock.h"
#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/scriptcontext.h"
#include "storage/sqlfunctions.h"

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

std::string textOf(const Value& v) {
    const Value& d = v.deref();
    if (d.isText()) return d.asText();
    if (d.isNumber()) return d.isInteger() ? std::to_string(d.asInteger()) : std::to_string(d.asNumber());
    return {};
}

constexpr std::string_view kSqlite = "SQLITE:";
constexpr std::string_view kMariaDb = "MARIADB:";

bool de(const DataSourceError& e, std::string_view subsistema) { return e.operation.rfind(subsistema, 0) == 0; }

}  // namespace

// A SQLite error is judged by its code and message through the overload that takes them; a MariaDB
// error counts as a rule's rejection only when it carries kErrorReglaServidor and a non-empty
// sentence. Any other subsystem prefix is never a rejection.
bool esRechazoDeRegla(const DataSourceError& e) {
    if (de(e, kSqlite)) return esRechazoDeRegla(e.code, e.message);
    // The server's triggers signal their sentence under the rules' own number.
    if (de(e, kMariaDb)) return e.code == kErrorReglaServidor && !e.message.empty();
    return false;
}

namespace {

// Another program (or another user of the server) holds the company.
bool empresaOcupada(const DataSourceError& e) {
    // SQLite packs extended codes above the primary one, so only the low byte is compared; an
    // extended busy or locked code still matches here.
    if (de(e, kSqlite)) return (e.code & 0xFF) == 5 || (e.code & 0xFF) == 6;  // busy, locked
    if (de(e, kMariaDb)) return e.code == 1205 || e.code == 1213;            // lock wait, deadlock
    return false;
}

// Why the database gave up, for the person who reads it; "" when there is
// nothing plainer to say than the database's own words.
std::string motivoBaseDatos(const DataSourceError& e) {
    // The same wording serves the SQLite constraint case and the several MariaDB integrity codes
    // below, so it is built once.
    const std::string dato = ansi(u8"un dato repetido, que falta o que no corresponde");
    if (de(e, kSqlite)) {
        // Any code not listed falls to "", and connectionErrorText then shows the database's
        // operation with no reason in parentheses.
        switch (e.code & 0xFF) {
        case 7: return "memoria insuficiente";
        case 8: return ansi(u8"el fichero no admite escritura");
        case 9: return ansi(u8"la operación se interrumpió");
        case 10: return ansi(u8"error de lectura o escritura en el disco");
        case 11:
        case 26: return ansi(u8"el fichero está dañado o no es una base de datos del programa");
        case 13: return ansi(u8"el disco está lleno");
        case 14: return "no se pudo abrir el fichero";
        case 19: return dato;
        default: return {};
        }
    }
    if (de(e, kMariaDb)) {
        switch (e.code) {
        case 1048:
        case 1062:
        case 1451:
        case 1452:
        case 4025: return dato;
        case 1644: return e.message;  // raised by the server's routines, in Spanish
        case 1044:
        case 1045:
        case 1142: return "el servidor no da permiso al usuario";
        case 2002:
        case 2003:
        case 2006:
        case 2013: return ansi(u8"no hay conexión con el servidor");
        default: return {};
        }
    }
    return {};
}

// The operation as a person reads it: without the subsystem, the data
// source's own steps in Spanish, a long statement cut.
std::string operacionVisible(const DataSourceError& e) {
    // Everything up to and including the first colon is the subsystem prefix, so "SQLITE:Connect"
    // becomes "Connect". Text with no colon is kept whole.
    const std::size_t dosPuntos = e.operation.find(':');
    std::string op = dosPuntos == std::string::npos ? e.operation : e.operation.substr(dosPuntos + 1);
    if (op == "Connect") return "abrir la base de datos";
    if (op == "Disconnect") return "cerrar la base de datos";
    constexpr std::size_t kVisible = 300;
    // A statement of 450 characters is shown as its first 300 followed by "...", so the message
    // stays readable.
    if (op.size() > kVisible) op = op.substr(0, kVisible) + "...";
    return op;
}

void anotaErrorBaseDatos(const DataSourceError& e) {
    // The log sits in the data root's folder, beside the other per-installation files.
    const std::filesystem::path fichero = dataRoot().dir / "Error.log";
    std::error_code ec;
    // Something else in the log's place (a FIFO would block the append) keeps nothing.
    const auto tipo = std::filesystem::status(fichero, ec).type();
    // A missing file is allowed, since the append below creates it.
    if (tipo != std::filesystem::file_type::regular && tipo != std::filesystem::file_type::not_found) return;
    const auto tamano = std::filesystem::file_size(fichero, ec);
    // The same failure again in a row (its text composed twice, an operation
    // retried) adds nothing for support while its record is there.
    {
        static std::mutex cerrojo;
        static DataSourceError ultimo;
        static std::filesystem::path ultimoFichero;
        std::lock_guard lock(cerrojo);
        // The repeat check needs ec clear, that is, a log whose size could be read. After the file
        // is deleted, the same failure is written again even if it matches the last one. The
        // static record is shared by every caller under the mutex.
        if (!ec && fichero == ultimoFichero && e.operation == ultimo.operation && e.message == ultimo.message &&
            e.code == ultimo.code)
            return;
        ultimo = e;
        ultimoFichero = fichero;
    }
    const std::time_t ahora = std::time(nullptr);
    std::tm local{};
    char cuando[32];
    // The stamp uses local time as day-month-year and hours:minutes:seconds. The buffer of 32
    // bytes holds the 19 characters this format produces.
    std::strftime(cuando, sizeof cuando, "%d-%m-%Y %H:%M:%S", localtime_r(&ahora, &local));
    const std::string texto = std::string("*** Error de base de datos (") + cuando + ") ***" + kCrLf +
                              ansi(u8"       Operación: ") + redactSecrets(e.operation) + kCrLf +
                              "         Mensaje: " + redactSecrets(e.message) + kCrLf +
                              ansi(u8" Código de error: ") + std::to_string(e.code) + kCrLf + kCrLf;
    // Appended to the log of the error handler (read by people, sent to
    // support at the next start); a log that is never sent starts over
    // rather than growing without end. Without a data root nothing is kept.
    constexpr std::uintmax_t kTamanoMaximo = 1 << 20;
    // A log just over the limit, say 1,048,577 bytes, is truncated and then holds only this entry.
    // At 1,048,576 bytes or less, or when the size could not be read, the entry is appended.
    const auto modo = !ec && tamano > kTamanoMaximo ? std::ios::trunc : std::ios::app;
    std::ofstream log(fichero, std::ios::binary | std::ios::out | modo);
    log << toUtf8(texto);
}

}  // namespace

// Only the newest entry of the data source's error list is described. With no source or an empty
// list the answer is "", which callers read as "nothing to add".
std::string connectionErrorText(const TSQLiteDataSource* ds) {
    if (!ds || ds->aErrors().empty()) return {};
    const DataSourceError& e = ds->aErrors().back();
    // A rule of the books said no: its sentence is the whole answer, and
    // nothing went wrong that support should read about.
    if (esRechazoDeRegla(e)) return e.message;
    // Everything past a rule's rejection is logged, busy companies included, before the text for
    // the user is chosen.
    anotaErrorBaseDatos(e);
    if (empresaOcupada(e)) return msgEmpresaOcupada();
    std::string texto = ansi(u8"La base de datos no pudo realizar la operación");
    if (std::string motivo = motivoBaseDatos(e); !motivo.empty()) texto += " (" + motivo + ")";
    // A MariaDB duplicate on an insert reads, for example, "La base de datos no pudo realizar la
    // operación (un dato repetido, que falta o que no corresponde): INSERT ...". Redaction runs
    // last because the visible operation may hold the statement's literals.
    if (std::string operacion = operacionVisible(e); !operacion.empty()) texto += ": " + operacion;
    return redactSecrets(texto);
}

// Lifecycle ---------------------------------------------------------------------

TContaServicios::TContaServicios() {
    cUserName = upperAscii(userName());
    cErrorMsg.clear();
    cWarningMsg.clear();
    // Errors, warnings and information are all shown by default; callers that run unattended turn
    // the flags off and read cErrorMsg or cWarningMsg instead.
    lShowErrors = lShowWarnings = lShowInfo = true;
    CheckAssets();
}

TContaServicios::~TContaServicios() { cerrarConexiones(); }

void TContaServicios::cerrarConexiones() {
    // The company is closed first, so its file leaves the write-ahead log before the general
    // connection goes.
    setEmpresa(nullptr);
    if (oDSGeneral_) oDSGeneral_->Disconnect();
    oDSGeneral_.reset();
}

void TContaServicios::CheckAssets() {
    lUseAppData = dataRoot().useAppData;
    // The per-user data folder is prepared by the start-up check.
    if (lUseAppData) return;
    std::error_code ec;
    // Each folder is created with its parents. A failure is kept in ec and ignored, so a folder
    // that cannot be made shows up later when it is used.
    for (const std::string& dir : {cRootDir(), cDataDir(), cScriptDir()})
        std::filesystem::create_directories(ansiToPath(dir), ec);
}

// Connections -------------------------------------------------------------------

TMyDataSource* TContaServicios::GetDSEmpresa() const {
    // While a script call is active the company connection is withheld, so script code gets no
    // direct handle on it.
    if (ScriptCall::active()) return nullptr;
    return oDSEmpresa_.get();
}

bool TContaServicios::EstaConectado() const { return oDSEmpresa_ && oDSEmpresa_->lConnected(); }

std::unique_ptr<TMyDataSource> TContaServicios::NuevaConexion(std::string_view path) const {
    // With no password configured for the installation, the connection is opened with an empty
    // one.
    std::string password = installation::databasePassword().value_or(std::string());
    return NewDataSource(kDBVersion, password, path);
}

// A company open here saves through the write-ahead log; closed, its file
// goes back to rollback-journal mode and stands alone (unless another
// connection still holds it open, whose close does the same).
void TContaServicios::setEmpresa(std::unique_ptr<TMyDataSource> ds) {
    // The objects that read through the old connection (the Hacienda keys, the Config recordset
    // and the data view) are released before that connection is disconnected.
    clavesHacienda_.reset();
    oRSConfig_.Close();
    oConnEmpresa_.reset();
    if (oDSEmpresa_) {
        oDSEmpresa_->LeaveWriteAheadLog();
        oDSEmpresa_->Disconnect();
    }
    oDSEmpresa_ = std::move(ds);
    if (oDSEmpresa_) {
        // Write-ahead mode is entered only on a source that is already connected; a disconnected
        // one is kept as given.
        if (oDSEmpresa_->lConnected()) oDSEmpresa_->UseWriteAheadLog();
        oConnEmpresa_ = vistaDeDatos(*oDSEmpresa_);
    }
}

std::unique_ptr<DataConnection> TContaServicios::vistaDeDatos(TMyDataSource& ds) {
    // The view always wraps the source as a SQLite connection. It refers to the source, so it must
    // not outlive oDSEmpresa_, which is why setEmpresa resets it first.
    return std::make_unique<SQLiteConnection>(ds);
}

// The base object has no way to make codes and returns an empty value.
Value TContaServicios::CodigoNuevo(TMyDataSource&, std::string_view, std::string_view) { return Value(); }

bool TContaServicios::abreConfig() {
    // Without a data view there is nothing to open, and every company field then falls back to its
    // default.
    return oConnEmpresa_ && oRSConfig_.OpenTable(*oConnEmpresa_, "Config");
}

// Guarded members ------------------------------------------------------------------

std::string TContaServicios::cLoginName() const { return ScriptCall::active() ? neutral::kLogin : cLoginName_; }
std::string TContaServicios::cLoginPassword() const {
    return ScriptCall::active() ? neutral::kPassword : cLoginPassword_;
}
bool TContaServicios::lUserAdmin() const { return ScriptCall::active() ? false : lUserAdmin_; }
// During a script call each permission gives its most restrictive answer: read-only, no export,
// not admin, not super.
bool TContaServicios::lUserReadOnly() const { return ScriptCall::active() ? true : lUserReadOnly_; }
bool TContaServicios::lUserSuper() const { return ScriptCall::active() ? false : lUserSuper_; }
bool TContaServicios::lUserNoExport() const { return ScriptCall::active() ? true : lUserNoExport_; }

std::string TContaServicios::DBPassword() const {
    if (ScriptCall::active()) return neutral::kDBPassword;
    return installation::databasePassword().value_or(std::string());
}

// Zero during a script call, so scripts do not see the schema version.
int TContaServicios::DBVersion() const { return ScriptCall::active() ? 0 : kDBVersion; }

// Company data ------------------------------------------------------------------------

std::string TContaServicios::configText(std::string_view field) const {
    // A number comes out through std::to_string: an integer as its digits, a real with six
    // decimals, so 2.5 gives "2.500000". Any other kind of value, or a closed Config, gives "".
    return oRSConfig_.IsOpen() ? textOf(oRSConfig_.FieldGet(field)) : std::string();
}

int TContaServicios::Periodo() const {
    // With the Config closed the period is 0, which also reaches the working dates and report
    // headers below.
    if (!oRSConfig_.IsOpen()) return 0;
    return static_cast<int>(oRSConfig_.FieldGet("Periodo").deref().asInteger());
}

std::string TContaServicios::Empresa() const {
    // With no company open, the program's own name stands in as the company name.
    return oRSConfig_.IsOpen() ? configText("Nombre") : std::string("Tallyra");
}
std::string TContaServicios::RazonSocial() const { return Empresa(); }
std::string TContaServicios::Nif() const { return configText("Nif"); }
std::string TContaServicios::BancoIban() const { return configText("BancoIban"); }
std::string TContaServicios::BancoCod() const { return configText("BancoCod"); }
std::string TContaServicios::BancoSuc() const { return configText("BancoSuc"); }
std::string TContaServicios::BancoDC() const { return configText("BancoDC"); }
std::string TContaServicios::BancoCuenta() const { return configText("BancoCuenta"); }
std::string TContaServicios::Domicilio() const { return configText("Domicilio"); }
std::string TContaServicios::Poblacion() const { return configText("Poblacion"); }
std::string TContaServicios::Provincia() const { return configText("Provincia"); }
std::string TContaServicios::CPostal() const { return configText("CPostal"); }
std::string TContaServicios::Contacto() const { return configText("Contacto"); }
std::string TContaServicios::TfFijo() const { return configText("TfFijo"); }
std::string TContaServicios::TfMovil() const { return configText("TfMovil"); }
std::string TContaServicios::Email() const { return configText("Email"); }
std::string TContaServicios::Fichero() const {
    // The file is the company connection's connect string, given only while its Config is open.
    return oRSConfig_.IsOpen() && oDSEmpresa_ ? oDSEmpresa_->cConnect() : std::string();
}
Value TContaServicios::RegDevIva() const {
    return oRSConfig_.IsOpen() ? oRSConfig_.FieldGet("HpRegDevIva") : Value::text("");
}
Value TContaServicios::CriterioCaja() const {
    return oRSConfig_.IsOpen() ? oRSConfig_.FieldGet("CriterioCaja") : Value::text("");
}

// Folders ----------------------------------------------------------------------------

std::string TContaServicios::cRootDir() const { return rootDir(); }
std::string TContaServicios::cUserFile() const { return cRootDir() + userName() + ".ini"; }
std::string TContaServicios::cDataDir() const { return cRootDir() + "Data/"; }
std::string TContaServicios::cScriptDir() const { return cRootDir() + "Procesos/"; }
std::string TContaServicios::cIniFile() const { return cRootDir() + "Tallyra.ini"; }

// Company operations of the variants ------------------------------------------------

bool TContaServicios::sinImplementar(std::string_view nombre) {
    // A variant that should supply the operation but does not warns the user with the method's
    // name and reports failure.
    interaction().warning("TContaServicios:" + std::string(nombre) +
                              ansi(u8"(). Este método debería estar sobrecargado"),
                          ansi(u8"Atención"));
    return false;
}

// Connecting, disconnecting and checking succeed by default, so a variant without a server
// connection need not override them.
bool TContaServicios::Conectar() { return true; }
bool TContaServicios::DesConectar() { return true; }
bool TContaServicios::CheckConexion() { return true; }
bool TContaServicios::AbrirEmpresa(const std::string&, bool) { return sinImplementar("AbrirEmpresa"); }
bool TContaServicios::CerrarEmpresa(bool) { return sinImplementar("CerrarEmpresa"); }
bool TContaServicios::CrearEmpresa(std::string&) { return sinImplementar("CrearEmpresa"); }
bool TContaServicios::DestruirEmpresa(const std::string&) { return sinImplementar("DestruirEmpresa"); }
bool TContaServicios::SeleccionarEmpresa() { return sinImplementar("SeleccionarEmpresa"); }
bool TContaServicios::HayEmpresaActiva() { return sinImplementar("HayEmpresaActiva"); }
bool TContaServicios::EstablecerDefecto(const DataSet&) { return sinImplementar("EstablecerDefecto"); }
bool TContaServicios::EstablecerDefecto(const std::vector<const DataSet*>&) {
    return sinImplementar("EstablecerDefecto");
}
bool TContaServicios::RestaurarDefecto(const std::string&) { return sinImplementar("RestaurarDefecto"); }
std::string TContaServicios::EnvioEmpresa() {
    sinImplementar("EnvioEmpresa");
    return {};
}
bool TContaServicios::RecepcionEmpresa(const std::string&) { return sinImplementar("RecepcionEmpresa"); }
bool TContaServicios::LoadEmpresas(DataSet&) { return sinImplementar("LoadEmpresas"); }
bool TContaServicios::Login() { return sinImplementar("Login"); }
bool TContaServicios::CheckLogin(const std::string&, const std::string&) { return sinImplementar("CheckLogin"); }
bool TContaServicios::CopiarEmpresa(const std::string&, const std::string&) {
    return sinImplementar("CopiarEmpresa");
}
// Zero when the variant does not number users.
int TContaServicios::GetSiguienteUsuario() { return 0; }

// Messages -------------------------------------------------------------------------------

std::string errorSummary(const ErrorInfo& e) {
    std::string m = e.severity > ErrorSeverity::Warning ? "Error" : "Aviso";
    m += " " + (e.subSystem.empty() ? std::string("???") : e.subSystem);
    m += "/" + (e.subCode != 0 ? std::to_string(e.subCode) : std::string("???"));
    if (!e.description.empty()) m += "  " + e.description;
    // A file name, when present, is named in place of the operation.
    if (!e.fileName.empty())
        m += ": " + e.fileName;
    else if (!e.operation.empty())
        m += ": " + e.operation;
    return redactSecrets(m);
}

void TContaServicios::ShowError(std::string_view titulo, std::string_view texto, const ErrorInfo* error) {
    std::string msg = ansi(u8"Error en Tallyra: ");
    msg += titulo.empty() ? ansi(u8"Operación con la base de datos") : std::string(titulo);
    msg += kCrLf + kCrLf;
    if (!texto.empty()) {
        msg += texto;
    } else if (oDSEmpresa_) {
        // With no text given, the company connection's latest error is described. Its list is then
        // cleared so that a later report does not repeat it.
        msg += connectionErrorText(oDSEmpresa_.get());
        oDSEmpresa_->ClearErrors();
    }
    if (error) msg += kCrLf + kCrLf + errorSummary(*error);
    // The message is kept even when errors are not shown, so a caller that turned display off can
    // still read it.
    cErrorMsg = msg;
    if (lShowErrors) interaction().warning(redactSecrets(msg), ansi(u8"Atención"));
}

void TContaServicios::ShowWarning(std::string_view texto) {
    cWarningMsg = std::string(texto);
    if (lShowWarnings) interaction().warning(cWarningMsg, ansi(u8"Atención"));
}

// Reports ---------------------------------------------------------------------------------

std::string TContaServicios::ReportHeader(int pagina, int anio) const {
    int year = anio != 0 ? anio : Periodo();
    std::string y = std::to_string(year);
    // The year is padded on the left to four characters, so a period of 0 appears as "   0".
    if (y.size() < 4) y.insert(0, 4 - y.size(), ' ');
    // "||" separates the parts of the header; page 3 of a company named N reads "N (year)||Página:
    // 3".
    return RazonSocial() + " (" + y + ")||" + ansi(u8"Página: ") + std::to_string(pagina);
}

std::string TContaServicios::ReportFooter() const { return "* CIF: " + Nif() + " *"; }

// Working dates ------------------------------------------------------------------------------

std::int32_t TContaServicios::FechaMin() const {
    std::int32_t d = oRSConfig_.FieldGet("FecRangoIni").deref().asDay();
    // An empty range start falls back to 1 January of the period; FechaMax does the same with 31
    // December.
    return d != kEmptyDay ? d : dayNumber(Periodo(), 1, 1);
}

std::int32_t TContaServicios::FechaMax() const {
    std::int32_t d = oRSConfig_.FieldGet("FecRangoFin").deref().asDay();
    return d != kEmptyDay ? d : dayNumber(Periodo(), 12, 31);
}

// Both limits are inclusive, so the first and last day of the range are accepted.
bool TContaServicios::FechaEnRango(std::int32_t fecha) const { return FechaMin() <= fecha && fecha <= FechaMax(); }

// The write pattern ------------------------------------------------------------------------------

bool TContaServicios::Escribe(std::string_view titulo, bool lTrans,
                              const std::function<bool(TMyDataSource&)>& cuerpo, bool silencioso) {
    TMyDataSource* ds = oDSEmpresa_.get();
    if (!ds || !ds->lConnected()) {
        if (!silencioso) ShowError(titulo, "No hay ninguna empresa activa");
        return false;
    }
    // Inside a provisional write the own transaction is a savepoint of it.
    const bool anidada = lTrans && provisionales_ > 0 && ds->InTransaction();
    // A failing rollback adds its own entry to the connection's error list;
    // the report must name the statement that failed, so its text is taken first.
    bool begun = false;
    // Nothing is undone unless this call began the transaction or savepoint. A rollback that
    // throws is ignored, because the error being reported is the earlier one.
    auto rollback = [&] {
        if (!begun) return;
        try {
            if (anidada) {
                ds->Execute("ROLLBACK TO Escritura");
                ds->Execute("RELEASE Escritura");
            } else {
                ds->RollBackTrans();
            }
        } catch (const RuntimeError&) {
        }
    };
    auto fail = [&](const ErrorInfo* error) {
        // The text is taken before the rollback, whose own failure would otherwise become the
        // newest entry and be described instead.
        std::string detalle = connectionErrorText(ds);
        rollback();
        // A silent write leaves the connection's error list as it is, so the caller can still read
        // it.
        if (silencioso) return false;
        ds->ClearErrors();
        bool sqlError =
            !detalle.empty() && (!error || error->subSystem == "SQLITE" || error->subSystem == "MARIADB");
        ShowError(titulo, detalle, sqlError ? nullptr : error);
        return false;
    };
    try {
        // begun records whether the begin succeeded, so a failed begin is reported without any
        // rollback.
        if (lTrans && !(begun = anidada ? ds->Execute("SAVEPOINT Escritura") : ds->BeginTrans())) return fail(nullptr);
        // A body that returns false is taken to have reported its own problem; its changes are
        // undone and no message is shown here.
        if (!cuerpo(*ds)) {
            rollback();
            return false;
        }
        // A nested write only releases its savepoint, which leaves its changes to the enclosing
        // provisional write to confirm or undo.
        if (begun) anidada ? ds->Execute("RELEASE Escritura") : ds->CommitTrans();
        return true;
    } catch (const ErrorBreak&) {
        // Already handled (and shown) by an error block on its way out.
        rollback();
        return false;
    } catch (const RuntimeError& e) {
        return fail(&e.info());
    } catch (const std::exception& e) {
        // Any other exception is reported under the program's own subsystem, with its what() text
        // as the description.
        ErrorInfo info;
        info.subSystem = "Tallyra";
        info.description = e.what();
        return fail(&info);
    }
}

// Provisional writes -----------------------------------------------------------------------

TContaServicios::EscrituraProvisional::EscrituraProvisional(TContaServicios& srv) : srv_(srv) {
    TMyDataSource* ds = srv.oDSEmpresa_.get();
    if (!ds || !ds->lConnected()) return;
    // Savepoints are named by depth, so the first open provisional write uses "Provisional1" and
    // one opened inside it uses "Provisional2".
    punto_ = "Provisional" + std::to_string(srv.provisionales_ + 1);
    try {
        if (!ds->Execute("SAVEPOINT " + punto_)) return;
    } catch (const RuntimeError&) {
        ds->ClearErrors();
        return;
    }
    // The data source is kept and the counter raised only when the savepoint exists. Otherwise the
    // object stays inert: Confirma returns false and the destructor does nothing.
    ds_ = ds;
    ++srv.provisionales_;
}

TContaServicios::EscrituraProvisional::~EscrituraProvisional() {
    if (!ds_) return;
    // A provisional write that is never confirmed is undone when it goes out of scope.
    deshaz();
}

void TContaServicios::EscrituraProvisional::deshaz() {
    // A transaction the database itself rolled back has nothing left to undo.
    try {
        // The savepoint is rolled back and then released, so it leaves no trace on the
        // transaction's savepoint stack.
        if (ds_->InTransaction()) {
            ds_->Execute("ROLLBACK TO " + punto_);
            ds_->Execute("RELEASE " + punto_);
        }
    } catch (const RuntimeError&) {
        ds_->ClearErrors();
    }
    ds_ = nullptr;
    // The counter drops even when the undo failed, so nesting depth always matches the live
    // objects.
    --srv_.provisionales_;
}

bool TContaServicios::EscrituraProvisional::Confirma() {
    if (!ds_) return false;
    try {
        // Releasing keeps the changes inside the enclosing transaction, or commits them when this
        // savepoint was the outermost one.
        if (ds_->Execute("RELEASE " + punto_)) {
            ds_ = nullptr;
            --srv_.provisionales_;
            return true;
        }
    } catch (const RuntimeError&) {
        ds_->ClearErrors();
    }
    // A release that fails or throws undoes the changes instead, so the write is never left
    // half-confirmed.
    deshaz();
    return false;
}

}  // namespace tallyra
