/*
 * Adapts the run's single TContaServicios to the ShellServices interface the main window uses. The
 * constructor takes ownership of the given services, or makes a TSqliteContaServicios when none is
 * given, and publishes it as OSRV. Terminar, also run by the destructor, withdraws OSRV, detaches
 * the company UI and destroys the services. Most members forward to the services and answer a
 * neutral value when there are none; rights answers then lean to refusal. Some operations exist
 * only on the SQLite variant and are reached by dynamic_cast, while others are built here from the
 * Config data set or a query on the company connection.
 */
#include "shell/contashellservices.h"

#include <sys/stat.h>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "services/ficheros.h"
#include "services/sqlitecontaservicios.h"
#include "shell/comandosempresa.h"

namespace tallyra {

// Set by the constructor. Terminar clears it only while it still points at this object's services,
// so a later ContaShellServices that has taken it over keeps it.
TContaServicios* OSRV = nullptr;

namespace {
InstallationCheck& installationCheck() {
    // A function-local static exists on first use whatever the static initialisation order; it is
    // empty until setInstallationCheck.
    static InstallationCheck check;
    return check;
}
}  // namespace

void setInstallationCheck(InstallationCheck check) { installationCheck() = std::move(check); }

ContaShellServices::ContaShellServices(std::unique_ptr<TContaServicios> srv)
    : srv_(srv ? std::move(srv) : std::make_unique<TSqliteContaServicios>()) {
    OSRV = srv_.get();
}

ContaShellServices::~ContaShellServices() { Terminar(); }

bool ContaShellServices::Conectar() { return srv_ && srv_->Conectar(); }

bool ContaShellServices::CheckActualizacion(std::string& error) {
    // No services or no installed check means a pass; only an installed check can refuse, putting
    // its reason in error.
    if (!srv_ || !installationCheck()) return true;
    return installationCheck()(*srv_, error);
}

bool ContaShellServices::AbrirEmpresa(const std::string& fichero) {
    if (!srv_ || fichero.empty()) return false;
    return srv_->AbrirEmpresa(fichero);
}

// Closing when no company is open succeeds without calling the services.
bool ContaShellServices::CerrarEmpresa() { return srv_ && (!srv_->HayEmpresaActiva() || srv_->CerrarEmpresa()); }

bool ContaShellServices::SeleccionarEmpresa() { return srv_ && srv_->SeleccionarEmpresa(); }

void ContaShellServices::SetCompanyUi(CompanyUi* ui) {
    if (srv_) srv_->SetCompanyUi(ui);
}

void ContaShellServices::Terminar() {
    // The cached connection was built from srv_'s company data source, so it goes before srv_
    // does.
    conn_.reset();
    connFor_ = nullptr;
    if (OSRV == srv_.get()) OSRV = nullptr;
    // The window's side goes before the window does.
    if (srv_) srv_->SetCompanyUi(nullptr);
    // Ending the object closes the company and the general database.
    srv_.reset();
}

bool ContaShellServices::HayEmpresaActiva() { return srv_ && srv_->HayEmpresaActiva(); }

std::string ContaShellServices::FicheroEmpresa() { return srv_ ? srv_->Fichero() : std::string(); }

int ContaShellServices::Periodo() { return srv_ && srv_->HayEmpresaActiva() ? srv_->Periodo() : 0; }

DataConnection* ContaShellServices::oDSEmp() {
    TMyDataSource* ds = srv_ ? srv_->GetDSEmpresa() : nullptr;
    // The wrapper is rebuilt only when GetDSEmpresa returns a different pointer than last time;
    // the same pointer keeps the existing wrapper.
    if (ds != connFor_) {
        conn_.reset();
        connFor_ = ds;
        if (ds) conn_ = std::make_unique<SQLiteConnection>(*ds);
    }
    // A wrapper is kept for a disconnected source but not handed out: callers get null until the
    // source is connected.
    return ds && ds->lConnected() ? conn_.get() : nullptr;
}

bool ContaShellServices::EstablecerDefecto(const DataSet& datos) {
    return srv_ && srv_->EstablecerDefecto(datos);
}

// Without services, the compiled-in kDBVersion answers.
int ContaShellServices::DBVersion() { return srv_ ? srv_->DBVersion() : TContaServicios::kDBVersion; }
TMyDataSource* ContaShellServices::oDSGeneral() { return srv_ ? srv_->oDSGeneral() : nullptr; }
std::string ContaShellServices::cLoginName() { return srv_ ? srv_->cLoginName() : std::string(); }
std::string ContaShellServices::cRootDir() { return srv_ ? srv_->cRootDir() : std::string(); }
std::string ContaShellServices::cDataDir() { return srv_ ? srv_->cDataDir() : std::string(); }
std::string ContaShellServices::cScriptDir() { return srv_ ? srv_->cScriptDir() : std::string(); }
std::string ContaShellServices::cUserFile() { return srv_ ? srv_->cUserFile() : std::string(); }
std::string ContaShellServices::cIniFile() { return srv_ ? srv_->cIniFile() : std::string(); }
// Without services the user counts as read-only and barred from exporting, so every rights check
// refuses.
bool ContaShellServices::lUserReadOnly() { return !srv_ || srv_->lUserReadOnly(); }
bool ContaShellServices::lUserAdmin() { return srv_ && srv_->lUserAdmin(); }
bool ContaShellServices::lUserSuper() { return srv_ && srv_->lUserSuper(); }
bool ContaShellServices::lUserNoExport() { return !srv_ || srv_->lUserNoExport(); }

std::int32_t ContaShellServices::FecRangoIni() {
    // No company, or a closed Config set, gives the empty date instead of reading the field.
    if (!HayEmpresaActiva() || !srv_->oRSConfig().IsOpen()) return kEmptyDay;
    return srv_->oRSConfig().FieldGet("FecRangoIni").deref().asDay();
}

std::int32_t ContaShellServices::FecRangoFin() {
    if (!HayEmpresaActiva() || !srv_->oRSConfig().IsOpen()) return kEmptyDay;
    return srv_->oRSConfig().FieldGet("FecRangoFin").deref().asDay();
}

bool ContaShellServices::GrabaRangoTrabajo(std::int32_t inicio, std::int32_t fin) {
    if (!HayEmpresaActiva()) return false;
    DataSet& cfg = srv_->oRSConfig();
    // An empty Config set has no row to edit.
    if (!cfg.IsOpen() || cfg.RecCount() == 0) return false;
    // One quick edit of the Config row.
    try {
        // Both dates go into the first row, which holds the company's configuration.
        cfg.GoTop();
        cfg.FieldPut("FecRangoIni", Value::date(inicio));
        cfg.FieldPut("FecRangoFin", Value::date(fin));
        if (cfg.Update()) return true;
    } catch (const RuntimeError& e) {
        cfg.Cancel();
        srv_->ShowError({}, {}, &e.info());
        return false;
    }
    // A failed Update lands here. Its reason is taken before Cancel discards the pending edit, as
    // the exception path does with its own error.
    std::string why = cfg.LastError();
    cfg.Cancel();
    srv_->ShowError({}, why);
    return false;
}

bool ContaShellServices::CopiarEmpresa(const std::string& destino, std::string& error) {
    error.clear();
    if (!HayEmpresaActiva()) return false;
    // The copy reads from the open company's own file. On failure, the services' cErrorMsg becomes
    // the reason the command shows.
    if (srv_->CopiarEmpresa(srv_->Fichero(), destino)) return true;
    error = srv_->cErrorMsg;
    return false;
}

bool ContaShellServices::AutorizaSustitucion(const std::string& ruta, const std::string& pregunta) {
    // Only the SQLite variant can authorise replacing a file; any other services answer false,
    // which refuses the replacement.
    auto* local = dynamic_cast<TSqliteContaServicios*>(srv_.get());
    return local && local->AutorizaSustitucion(ruta, pregunta, true);
}

std::string ContaShellServices::CopiaReemplazada() {
    auto* local = dynamic_cast<TSqliteContaServicios*>(srv_.get());
    return local ? local->CopiaReemplazada() : std::string();
}

// Zero when no company is open.
std::int64_t ContaShellServices::DocumentosEnlazados() { return HayEmpresaActiva() ? documentosEnlazados(*srv_) : 0; }

std::string ContaShellServices::EnviaEmpresa(const std::string& carpeta) {
    auto* local = dynamic_cast<TSqliteContaServicios*>(srv_.get());
    return local && HayEmpresaActiva() ? local->EnviaEmpresa(carpeta) : std::string();
}

bool ContaShellServices::RecepcionEmpresa(const std::string& archivo, const std::string& fichero) {
    // An empty fichero receives the archive under its own name through the general services. A
    // different name needs the SQLite variant's RecibeEmpresa.
    if (fichero.empty()) return srv_ && srv_->RecepcionEmpresa(archivo);
    auto* local = dynamic_cast<TSqliteContaServicios*>(srv_.get());
    return local && local->RecibeEmpresa(archivo, fichero);
}

bool ContaShellServices::DesencriptaEmpresa(const std::string& destino, std::string& error) {
    error.clear();
    TMyDataSource* ds = srv_ ? srv_->GetDSEmpresa() : nullptr;
    // A connected company source is required because the copy is read from it, not from the file
    // on disk.
    if (!ds || !ds->lConnected()) return false;
    // Straight from the open company (its write-ahead log included) into a
    // plain file put in place at the end: no plain work copy is left
    // anywhere, and the company stays open for its pages.
    const std::filesystem::path to = ansiToPath(destino);
    // The plain copy must not land on the company or on its side files; the refusal reuses the
    // copy command's message.
    if (coincideConEmpresa(srv_->Fichero(), destino)) {
        error = msgFicheroCoincidente();
        return false;
    }
    if (!copiaBaseDatos(*ds, to, true, "", error)) return false;
    // The books in the clear: for their owner only.
    ::chmod(to.c_str(), 0600);
    return true;
}

// Shared by both lookups: any matching row means the entry exists. No connection, or a query
// error, answers false, and the error is shown through the services.
bool ContaShellServices::existe(const char* sql, std::int64_t asiento) {
    TMyDataSource* ds = srv_ ? srv_->GetDSEmpresa() : nullptr;
    if (!ds || !ds->lConnected()) return false;
    try {
        Rows rows = ds->QueryArray(sql, {Value::integer(asiento)});
        return !rows.empty();
    } catch (const RuntimeError& e) {
        srv_->ShowError({}, {}, &e.info());
        return false;
    }
}

bool ContaShellServices::ExisteAsiento(std::int64_t asiento) {
    // LIMIT 1 stops at the first matching line, since only existence matters.
    return existe("SELECT 1 FROM Apuntes WHERE Asiento = ? LIMIT 1", asiento);
}

bool ContaShellServices::ExisteFacturaEnAsiento(std::int64_t asiento) {
    return existe("SELECT 1 FROM Facturas WHERE Asiento = ? LIMIT 1", asiento);
}

}  // namespace tallyra
