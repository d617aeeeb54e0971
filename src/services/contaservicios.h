// The data-services object: the one gateway between the program and its
// databases. Exactly one exists per run (OSRV; scripts see it as oConta). It
// owns the connection to the general database and the one to the open
// company, the company's configuration row, the rights of the logged-in user,
// the folders of the data root, the error and warning reporting every write
// uses, and the write pattern itself.
//
// TContaServicios declares the whole interface; the company-file operations
// are implemented by a variant (TSqliteContaServicios over SQLite files).
// The queries and writes of the ledger live in the variant's other modules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "framework/dataset.h"
#include "framework/sqliteconnection.h"
#include "services/mydatasource.h"

namespace tallyra {

class TAsientoContable;

class TContaServicios {
public:
    // The schema version this program expects of every database file.
    static constexpr int kDBVersion = 13;

    // New: the Windows user name, messages emptied, all messages shown, the
    // data root's folders checked. No database is opened (Conectar does).
    TContaServicios();
    // End: closes the company and the general database.
    virtual ~TContaServicios();
    TContaServicios(const TContaServicios&) = delete;
    TContaServicios& operator=(const TContaServicios&) = delete;

    // Connections -----------------------------------------------------------
    // The open company's connection; null without a company, and null to a
    // script's read (see scriptcontext.h).
    TMyDataSource* GetDSEmpresa() const;
    TMyDataSource* oDSGeneral() const { return oDSGeneral_.get(); }
    // The open company's Config row as a table data set; closed without a company.
    DataSet& oRSConfig() { return oRSConfig_; }
    const DataSet& oRSConfig() const { return oRSConfig_; }
    // True when the company connection exists and is connected.
    bool EstaConectado() const;
    // A connection on one of the program's files, configured as every other:
    // errors abort the statement, no message processing, dates as text, no
    // error display, the schema version and the database password.
    std::unique_ptr<TMyDataSource> NuevaConexion(std::string_view path) const;

    // Login data and rights: guarded getters (neutral values to a script's
    // read: no administrator or super user, read-only, no export), plain setters.
    std::string cLoginName() const;
    std::string cLoginPassword() const;
    bool lUserAdmin() const;
    bool lUserReadOnly() const;
    bool lUserSuper() const;
    bool lUserNoExport() const;
    void setLoginName(std::string name) { cLoginName_ = std::move(name); }
    void setLoginPassword(std::string password) { cLoginPassword_ = std::move(password); }
    void setUserAdmin(bool b) { lUserAdmin_ = b; }
    void setUserReadOnly(bool b) { lUserReadOnly_ = b; }
    void setUserSuper(bool b) { lUserSuper_ = b; }
    void setUserNoExport(bool b) { lUserNoExport_ = b; }

    // The database password (installation setting, 13 characters) and the
    // schema version; guarded like the rights.
    std::string DBPassword() const;
    int DBVersion() const;

    // Plain members --------------------------------------------------------
    int nEmpCodigo = 0;       // company code of the server variant; 0 with files
    bool lUseAppData = false;  // the data root is the per-user data folder
    std::string cUserName;     // login name in upper case, written on every journal line
    std::string cErrorMsg;     // text of the last error reported
    std::string cWarningMsg;   // text of the last warning
    std::int64_t nUltAsiento = 0;  // this user's highest entry when the company opened
    bool lShowErrors = true;
    bool lShowWarnings = true;
    bool lShowInfo = true;
    std::string cEmpCodigo() const { return std::to_string(nEmpCodigo); }

    // Company data (Config fields; fixed values without an open company) ------
    int Periodo() const;
    std::string Empresa() const;
    std::string RazonSocial() const;
    std::string Nif() const;
    std::string BancoIban() const;
    std::string BancoCod() const;
    std::string BancoSuc() const;
    std::string BancoDC() const;
    std::string BancoCuenta() const;
    std::string Domicilio() const;
    std::string Poblacion() const;
    std::string Provincia() const;
    std::string CPostal() const;
    std::string Contacto() const;
    std::string TfFijo() const;
    std::string TfMovil() const;
    std::string Email() const;
    std::string Fichero() const;
    // HpRegDevIva and CriterioCaja (logical) with a company; "" without.
    Value RegDevIva() const;
    Value CriterioCaja() const;

    // Folders of the data root (program text, each ending with "/") -------
    std::string cRootDir() const;
    std::string cUserFile() const;
    std::string cDataDir() const;
    std::string cScriptDir() const;
    std::string cIniFile() const;
    // Sets lUseAppData; unless it is set, creates the root, Data and Procesos.
    void CheckAssets();

    // Connection and company operations (the variant implements them) --------
    virtual bool Conectar();
    virtual bool DesConectar();
    virtual bool CheckConexion();
    virtual bool AbrirEmpresa(const std::string& fichero, bool titulo = true);
    virtual bool CerrarEmpresa(bool titulo = true);
    virtual bool CrearEmpresa(std::string& fichero);
    virtual bool DestruirEmpresa(const std::string& fichero);
    virtual bool SeleccionarEmpresa();
    virtual bool HayEmpresaActiva();
    virtual bool EstablecerDefecto(const std::string& tabla);
    virtual bool RestaurarDefecto();
    virtual std::string EnvioEmpresa();
    virtual bool RecepcionEmpresa(const std::string& archivo);
    virtual bool LoadEmpresas();
    virtual bool Login();
    virtual bool CheckLogin(const std::string& usuario, const std::string& clave);
    virtual bool CopiarEmpresa(const std::string& fichero, const std::string& destino);
    virtual int GetSiguienteUsuario();

    // Journal entry objects ---------------------------------------------------
    // The entry objects (TAsientoContable) are made by the entries library,
    // which registers its maker here; the services know them by name only.
    // Without a maker registered these raise a run-time error.
    std::shared_ptr<TAsientoContable> NuevoAsiento();
    std::shared_ptr<TAsientoContable> NuevoApunte() { return NuevoAsiento(); }
    // An object loaded with the entry: its lError and cError tell whether
    // the entry could be loaded.
    std::shared_ptr<TAsientoContable> CargaAsiento(std::int64_t asiento);
    // Makes a new entry object (no number) or one loaded with the entry.
    using FabricaAsiento = std::shared_ptr<TAsientoContable> (*)(TContaServicios&, std::optional<std::int64_t>);
    static void SetFabricaAsiento(FabricaAsiento fabrica);

    // Messages ----------------------------------------------------------------
    // Composes "Error en Tallyra: " + title (default "Operación con la base de
    // datos") + two line breaks + the text, or else the company connection's
    // last error ("SQLITE:" + statement, line break, message, " [# code]"; the
    // list is emptied), + two line breaks and the error's one-line summary when
    // an error is given. Stores it in cErrorMsg; shows it when lShowErrors.
    void ShowError(std::string_view titulo = {}, std::string_view texto = {}, const ErrorInfo* error = nullptr);
    void ShowWarning(std::string_view texto);

    // Reports -----------------------------------------------------------------
    // Company name + " (" + year + ")||Página: " + page; the year defaults to Periodo.
    std::string ReportHeader(int pagina, int anio = 0) const;
    std::string ReportFooter() const;

    // Working dates (day numbers) -----------------------------------------------
    std::int32_t FechaMin() const;
    std::int32_t FechaMax() const;
    bool FechaEnRango(std::int32_t fecha) const;

    // The write pattern ---------------------------------------------------------
    // Runs `cuerpo` as one write on the company connection: inside its own
    // transaction (lTrans) or the caller's. Any error (a failing statement
    // raises one) rolls back the own transaction, is reported through
    // ShowError under `titulo` unless `silencioso`, and answers false; so does
    // a body that answers false (it has said why itself) or an error that an
    // error block has already handled. Commits and answers true otherwise.
    bool Escribe(std::string_view titulo, bool lTrans, const std::function<bool(TMyDataSource&)>& cuerpo,
                 bool silencioso = false);

protected:
    // The base class's answer to a company operation a variant must implement.
    bool sinImplementar(std::string_view nombre);
    // Makes `ds` the company connection (closing the previous one and the
    // configuration row); null leaves no company.
    void setEmpresa(std::unique_ptr<TMyDataSource> ds);
    // Opens oRSConfig as a table data set on the company's Config.
    bool abreConfig();
    void cerrarConexiones();

    std::unique_ptr<TMyDataSource> oDSEmpresa_;
    std::unique_ptr<SQLiteConnection> oConnEmpresa_;  // the data sets' view of oDSEmpresa_
    DataSet oRSConfig_{"Config"};
    std::unique_ptr<TMyDataSource> oDSGeneral_;

private:
    std::string configText(std::string_view field) const;

    std::string cLoginName_;
    std::string cLoginPassword_;
    bool lUserAdmin_ = false;
    bool lUserReadOnly_ = true;
    bool lUserSuper_ = false;
    bool lUserNoExport_ = true;
};

// What the guarded members answer to a script.
namespace neutral {
inline constexpr const char* kLogin = "SCRIPT";
inline constexpr const char* kPassword = "*****";
inline constexpr const char* kDBPassword = "*************";
}  // namespace neutral

// The text ShowError makes of a connection's last error: its operation
// ("SQLITE:" + statement), a line break, the message and " [# code]"; "" when
// the connection's error list is empty.
std::string connectionErrorText(const TSQLiteDataSource* ds);

// The one-line summary of a run-time error used by ShowError: "Error" (or
// "Aviso" for a warning), its subsystem/subcode, description and file or
// operation, with secrets blanked out.
std::string errorSummary(const ErrorInfo& e);

}  // namespace tallyra
