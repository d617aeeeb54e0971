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
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "framework/dataset.h"
#include "framework/sqliteconnection.h"
#include "services/companyui.h"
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

    // Company files and login (the variant implements them) ------------------
    // Conectar opens the general database; DesConectar closes the company and
    // it. AbrirEmpresa checks the schema version and runs Login; CheckLogin
    // compares a user's digest (login.h) and loads the rights. EstablecerDefecto
    // makes a page's rows the defaults for new companies in the general
    // database; RestaurarDefecto puts the defaults of a table back into the
    // open company. LoadEmpresas fills a memory data set with NOMBRE and FECHA.
    virtual bool Conectar();
    virtual bool DesConectar();
    virtual bool CheckConexion();
    virtual bool AbrirEmpresa(const std::string& fichero, bool titulo = true);
    virtual bool CerrarEmpresa(bool titulo = true);
    virtual bool CrearEmpresa(std::string& fichero);
    virtual bool DestruirEmpresa(const std::string& fichero);
    virtual bool SeleccionarEmpresa();
    virtual bool HayEmpresaActiva();
    virtual bool EstablecerDefecto(const DataSet& datos);
    virtual bool RestaurarDefecto(const std::string& tabla);
    virtual std::string EnvioEmpresa();
    virtual bool RecepcionEmpresa(const std::string& archivo);
    virtual bool LoadEmpresas(DataSet& datos);
    virtual bool Login();
    virtual bool CheckLogin(const std::string& usuario, const std::string& clave);
    virtual bool CopiarEmpresa(const std::string& fichero, const std::string& destino);
    virtual int GetSiguienteUsuario();
    // The main window's side of the company operations (companyui.h); null
    // when none is installed.
    void SetCompanyUi(CompanyUi* ui) { companyUi_ = ui; }
    CompanyUi* GetCompanyUi() const { return companyUi_; }

    // VAT, tax-return and cash-basis queries ------------------------------------
    // Dates are day numbers, both ends of a range included. The queries answer
    // memory data sets and let a database error raise (the program's error
    // handler reports it); the cash-basis writes answer quietly and leave the
    // report to their callers (the connection keeps the failing statement).
    //
    // Third-party bounds (`terIni`, `terFin`) are codes as typed: nil or a
    // blank text means no bound.

    // One row per VAT type (every type) with its sums of base, VAT and
    // surcharge of the invoices dated in the range. With `criterioCaja` the
    // cash-basis invoices are left out and their payments dated in the range
    // are added instead. Order 1 by internal key, else by the agency's key.
    std::unique_ptr<DataSet> ResumenIva(std::int32_t desde, std::int32_t hasta, int orden, bool criterioCaja = true);
    // The summary rows of the tax-return models: per kind, agency key, rate,
    // surcharge flag, deductible and reverse-charge flags.
    std::unique_ptr<DataSet> ResumenIvaAeat(std::int32_t desde, std::int32_t hasta);
    // Withholdings of the range per kind, key and sub-key of each third party.
    std::unique_ptr<DataSet> ResumenRetenAeat(std::int32_t desde, std::int32_t hasta);
    // The VAT book: one row per invoice of the kind (1 received, else issued).
    // Order 1 date, 2 third party, 3 recording order, other none.
    std::unique_ptr<DataSet> ListadoIva(int tipo, std::int32_t desde, std::int32_t hasta, const Value& terIni,
                                        const Value& terFin, int orden, bool criterioCaja = true);
    // The VAT report: one row per used VAT line of the invoices of the kind.
    // A key range 0 to 9 filters nothing. Order 1 date, 2 third party, 3
    // internal key, 4 agency key, other none. With `soloFechas` false the
    // invoices paid (cash basis) in the range come in whatever their date.
    std::unique_ptr<DataSet> InformeIva(int tipo, std::int32_t desde, std::int32_t hasta, const Value& terIni,
                                        const Value& terFin, int claveIni, int claveFin, int claveHacIni,
                                        int claveHacFin, int orden, bool soloFechas = true);
    // The VAT rate of a sale to a country: the country's line of OnLine for an
    // output type of agency key 5 outside Spain (no line: 0 and cErrorMsg set),
    // else the type's own. `tipoIva` is a VAT type record; the surcharge rate
    // goes to `recargo`.
    double GetExCuotaIva(const Value& tipoIva, std::string_view pais, double& recargo);
    double GetExCuotaIva(const Value& tipoIva, std::string_view pais = "ES");

    // Data of the information returns.
    std::unique_ptr<DataSet> Aeat347(int anio);
    std::unique_ptr<DataSet> Aeat190Total(std::int32_t desde, std::int32_t hasta);
    std::unique_ptr<DataSet> Aeat190Detalle(std::int32_t desde, std::int32_t hasta);
    std::unique_ptr<DataSet> Aeat340(int anio, int mes);

    // What recording a cash-basis payment came to: callers save the entry or
    // invoice on Grabado and NadaQueGrabar, and fail on Error.
    enum class ResultadoCaja { Grabado, NadaQueGrabar, Error };
    // Records one payment of a cash-basis invoice, split by its VAT lines.
    ResultadoCaja NuevoCriterioCaja(std::int64_t asientoFac, std::int32_t fecPago, double importe,
                                    std::int64_t asientoPag = 0, std::string cuentaBancaria = {}, bool lTrans = true);
    // Deletes the records of an invoice (lFactura) or of a payment entry.
    bool BorraCriterioCaja(std::int64_t asiento, bool lFactura = true);
    // Reads an invoice's records into `ds` (with IvaDes and FpaDes), or with
    // `lGrabar` replaces them by the rows of `ds`.
    bool DatasetCriterioCaja(DataSet& ds, std::int64_t asientoFac, bool lGrabar = false);
    // Year-end deemed payments of the cash-basis invoices of the year before
    // `anio` (0: the open year) still unpaid, dated 31 December of `anio`.
    bool VencidasCriterioCaja(int anio = 0, bool lTrans = true);
    bool ExisteCriterioCajaEnFactura(std::int64_t asiento);
    bool ExisteCriterioCajaEnFecha(std::int32_t desde, std::int32_t hasta);
    bool CriterioCajaEnFactura(std::int64_t asiento);
    // Sums of BasePago and IvaPago paid in the range on output (lado "R") or
    // input types.
    std::pair<double, double> CriterioCajaSumasEntreFechas(std::int32_t desde, std::int32_t hasta,
                                                           std::string_view lado, double* base = nullptr,
                                                           double* cuota = nullptr);
    // The first record by CriterioCajaID (tipo 1), AsientoFac (2) or
    // AsientoPag (3), as a record (hash of column name to value); nil when none.
    Value GetCriterioCajaInfo(const Value& valor, int tipo = 1);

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
    CompanyUi* companyUi_ = nullptr;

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
