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

#include <array>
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
#include "services/record.h"

namespace tallyra {

class Progress;
class TAsientoContable;
class TFacturaContable;
class TEfectoOper;
class TEfecto;
class TRemesa;

class TContaServicios {
public:
    // The schema version this program expects of every database file.
    static constexpr int kDBVersion = 26;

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
    // open company (the rows the defaults lack go, the others take the
    // defaults' values), refused whole where that would remove or change what
    // the books use. Both take only the catalogues (tablaDeDefecto, ficheros.h).
    // LoadEmpresas fills a memory data set with NOMBRE and FECHA.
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
    // The same for several tables, all replaced in one transaction.
    virtual bool EstablecerDefecto(const std::vector<const DataSet*>& tablas);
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

    // Numbering, lookups and master-data writes ------------------------------
    // They work on the company connection with every value bound. Lookups
    // answer neutral values (false, 0, "", empty lists, an empty record) when
    // nothing is found and show nothing; a database error reaches the
    // caller's error handler as the connection's run-time error. Writes follow
    // the write pattern (Escribe) under the titles the pages know them by.

    // Debit and credit sums (rounded to cents) and their balance.
    struct Sumas {
        double debe = 0;
        double haber = 0;
        double saldo() const;
    };
    // Monthly balances (debit - credit; January first) of a year and of the year before.
    struct SaldosMensuales {
        std::array<double, 12> anio{};
        std::array<double, 12> anterior{};
    };

    // Entry numbers. Contract: a number answered by an update (actualiza
    // true) is the caller's for good; no later call on this company file
    // answers it again, whether the transaction it was taken in commits or
    // rolls back. With lTrans true the counter moves in a transaction of its
    // own, committed before the answer (so call it before beginning the
    // save's own transaction); with lTrans false it moves inside the caller's
    // transaction, and when that rolls back the connection still remembers
    // the number and the next one goes past it (and writes the counter past
    // it). Numbers may therefore have gaps. 0 is a failure (already reported
    // under "Establecer siguiente asiento contable"): write nothing under it.
    // Without actualiza: the number the next update would answer, written nowhere.
    std::int64_t GetSiguienteAsiento(bool actualiza = false, bool lTrans = true);
    // The same for the negative numbers of invoices without entry lines and
    // of hand-entered withholdings (counting down from -1).
    std::int64_t GetSiguienteAsientoNeg(bool actualiza = false, bool lTrans = true);
    // The highest entry among the lines of this user (cUserName); 0 when none.
    std::int64_t GetUltimoAsiento();

    // Next codes (answers only; nothing is reserved). Third parties: highest
    // code + 1 (1 for none). Accounts of a series (4300, 4000, 4400, 4100, 4650,
    // 5510): the highest account of the series + 1 as ten digits, or the series
    // followed by six zeros.
    std::int64_t GetSiguienteTercero();
    std::string GetSiguienteCliente();
    std::string GetSiguienteProveedor();
    std::string GetSiguienteDeudor();
    std::string GetSiguienteAcreedor();
    std::string GetSiguienteTrabajador();
    std::string GetSiguienteSocio();

    // Existence and use checks.
    bool ExisteCuenta(std::string_view cuenta);
    bool ExisteCuentaAgrupacion(std::string_view codigo);
    bool ExisteActivoTipo(std::int64_t tipo);
    bool ExisteAsiento(std::int64_t asiento);
    // A text is a tax id (Cif), a number a third party's code.
    bool ExisteTercero(const Value& cifOCodigo);
    bool ExisteFacturaEnAsiento(std::int64_t asiento);
    // An invoice of the third party with that (trimmed) number dated in the
    // open fiscal year, other than the invoice of `asiento` when it is not 0.
    bool ExisteFacturaConMismoNumero(std::int64_t tercero, std::string_view numDoc, std::int64_t asiento = 0);
    bool ExisteTipoIva(std::int64_t codigo);
    bool ExisteUsuario(std::string_view codigo);
    bool HayMovimientosEnCuenta(std::string_view cuenta);
    bool HayFacturasConFPago(std::int64_t fpago);
    bool HayFacturasConTipoIva(std::int64_t codigo);
    bool HayActivosConTipo(std::int64_t tipo);
    bool HayEfectosEnAsiento(std::int64_t asiento);
    bool TerceroUtilizado(std::int64_t codigo);
    bool EtiquetaUsada(std::string_view etiqueta);

    // Record lookups: the first matching row with every column of its table.
    Record GetIvaInfo(std::int64_t codigo);
    Record GetFormaDePagoInfo(std::int64_t fpago);
    Record GetBancoInfo(std::int64_t codigo);
    Record GetBancoInfoPorCuenta(std::string_view cuenta);
    // Scripts reach it as GetTerceroInfoPorCif too: their binding finds names
    // without regard to case.
    Record GetTerceroInfoPorCIF(std::string_view cif);
    // Names compared trimmed and without regard to the case of ASCII letters.
    Record GetTerceroInfoPorNombre(std::string_view nombre);
    // The third party having the account as customer, supplier, employee or partner account.
    Record GetTerceroInfoPorCuenta(std::string_view cuenta);
    // Kind 2 (customer, 430/440), 3 (supplier, 400/410), 4 (employee, 465),
    // 5 (partner, 551): a value of the kind's series is widened (FORMATCUENTA)
    // and searched as that role's account; anything else as the code.
    Record GetTerceroInfo(const Value& valor, int tipo = 1);

    // Value lookups.
    std::string GetCuentaTipo(std::string_view cuenta);
    std::string GetDiarioTipo(std::string_view diario);
    std::vector<std::string> GetCuentasConNombre(std::string_view nombre);
    std::vector<std::string> GetEtiquetas();
    // True when the VAT type exists; cuentaIvaAuto only for a self-assessed type.
    bool GetIvaCuentas(std::int64_t codigo, std::string& cuentaIva, std::string& cuentaRec, bool& deducible,
                       std::string& cuentaIvaAuto);
    // One account from a typed fragment: by code prefix when a code is given
    // (the name is cleared), else by name prefix (the code is cleared). Exactly
    // one match fills code, name and its sums of the open year and answers true.
    bool GetCuentaInfo(std::string& codigo, std::string& nombre, double& debe, double& haber);

    // Balances. Year 0 is the open fiscal year, -1 the year before.
    // One account, months 1 to `mes` of the year.
    Sumas GetSaldoCuenta(std::string_view cuenta, int anio = 0, int mes = 12);
    // The accounts beginning with the prefix, months 1 to `mes`, over the
    // journals listed, or all but those that follow a first element "NOT".
    Sumas GetMovCuenta(std::string_view prefijo, int anio = 0, int mes = 12,
                       const std::vector<std::string>& diarios = {"NOT", "A", "C"});
    // From 1 January of the date's year to the day before the date, from the journal lines.
    double GetSaldoAnteriorCuenta(std::string_view cuenta, std::int32_t fecha);
    // Nothing when neither year has balance rows; journal "R" only when asked.
    std::optional<SaldosMensuales> GetSaldosCuenta(std::string_view prefijo, bool regularizacion = false, int anio = 0);

    // Searches.
    // The next (direccion > 0) or previous account with lines dated in the
    // range (empty dates: the open year): {Cuenta, Nombre}, or an empty row.
    Row BuscaCuentaConSaldo(std::string_view cuenta, int direccion = 1, std::int32_t desde = kEmptyDay,
                            std::int32_t hasta = kEmptyDay);
    // Unreconciled lines {ID, Cuenta} of the accounts beginning with the
    // prefix with that amount (and side, and dated up to `hasta`, when given),
    // newest first, of accounts whose balance in the open year is not zero.
    Rows BuscaCuentaParaPunteo(std::string_view prefijo, double importe, std::string_view tipo = {},
                               std::int32_t hasta = kEmptyDay);

    // Selection lists: display texts in code order.
    std::vector<std::string> ArrayConceptos();
    std::vector<std::string> ArrayConceptosBancarios();
    std::vector<std::string> ArrayIvaClavesHacienda(std::string_view tipo = "R");
    // The agency-key texts of input ("S") or output VAT, read once per open
    // company (the VAT summary prints them on every row).
    const std::vector<std::string>& ClavesHaciendaEmpresa(bool repercutido);
    std::vector<std::string> ArrayFormasDePago();
    std::vector<std::string> ArrayCuentasAgrupacion();
    std::vector<std::string> ArrayAeatModelos(int origenDatos = 1);
    std::vector<std::string> ArrayActivosFamilias();
    std::vector<std::string> ArrayTipoEfectos(bool conId = true);
    std::vector<std::string> ArrayEstadoEfectos(bool conId = true);
    std::vector<std::string> ArrayTipoRemesas(bool conId = true);
    // `cuentas`, when given, receives the banks' ledger accounts in the same order.
    std::vector<std::string> ArrayBancos(bool conCodigo = true, std::vector<std::string>* cuentas = nullptr);
    // "S" (any case): input types, else output types, not on stand-by: rows
    // {Codigo, Nombre, Iva, Recargo, CuentaIva, CuentaRec, AutoRep,
    // CuentaIvaAuto, ClaveHacienda, OnLine}.
    Rows ArrayTiposIva(std::string_view tipo);
    Rows ArrayTiposIvaSop();
    Rows ArrayTiposIvaRep();
    Rows ArrayConsultasAnaliticas();

    // Master-data writes.
    // The code must be ten digits, new, and under an existing grouping
    // account of its first three digits; an empty nature comes from GETTIPO.
    bool NuevaCuenta(std::string_view codigo, std::string_view nombre, std::string_view tipo = {}, bool lTrans = true);
    // A record with fields: written to Terceros (updated when its Codigo
    // exists, else inserted; a Codigo of 0 or nil takes the next free one),
    // fields that are not columns of Terceros left out; the saved row comes
    // back in the record. An empty record: filled with a blank third party
    // carrying the table's defaults (Codigo 0), nothing written. False on a
    // database error, quietly (the caller reports).
    bool NuevoTercero(Record& tercero, bool lTrans = true);
    // One column of a third party, each in its own transaction; true when a row changed.
    bool SetTerceroIvaDefecto(std::int64_t codigo, std::int64_t tipoIva);
    bool SetTerceroFPago(std::int64_t codigo, std::int64_t fpago);
    bool SetTerceroCuentaDirecto(std::int64_t codigo, std::string_view cuenta);
    bool SetTerceroCuentaContra(std::int64_t codigo, std::string_view cuenta);

    // Journal-line state changes.
    // Reconciling stores the payment date: no date given means today, the
    // empty date none; un-reconciling clears it. Either way the mark is the
    // user's own: deleting an entry never clears it.
    bool CambiaEstadoConc(std::int64_t id, bool punteo = true, std::optional<std::int32_t> fecha = std::nullopt,
                          bool lTrans = true);
    bool CambiaEstadoRetenido(std::int64_t id, bool retenido);
    // Colour of every line of the entry; 0 or less: none.
    bool CambiaEstadoColor(std::int64_t asiento, int color, bool lTrans = true);
    // Every entry's label `anterior` becomes `nueva`, which the catalogue must
    // hold (the company file's rule refuses a label it lacks).
    bool CambiaEtiqueta(std::string_view anterior, std::string_view nueva, bool lTrans = true);

    // Deletions. None touches the notes or the configuration.
    // An account that lines or invoices name (the company file's rule), or
    // that a master record still names (usoCuenta), is refused: cErrorMsg
    // tells why, nothing is shown. Emptied first.
    bool BorraCuenta(std::string_view cuenta, bool lTrans = true);
    // The entry's lines, invoice, withholding, labels and effects, and its
    // cash-basis records: those of its invoice, or those of the payment it recorded.
    // The lines its save reconciled (a collection's items) are open again;
    // an asset's amortization row it posted is unposted (entry 0).
    bool BorraAsiento(std::int64_t asiento, bool lTrans = true);
    // Every entry with a line in that journal on that date, as BorraAsiento
    // deletes one (cash-basis records included), in one transaction.
    bool BorraDiario(std::string_view diario, std::int32_t fecha);
    // Every entry and what hangs on it (balances, effects, remittances,
    // amortization rows, stored model values, cash-basis records).
    bool BorraMovimientos();
    // BorraMovimientos plus the accounts, third parties, banks, bank rules and
    // assets; with lTrans false inside the caller's transaction.
    bool BorraTodo(bool lTrans = true);

    // Entry notes. The note record: AsientoID, Nota, Url1, Url2, Url3 (the
    // entry number and empty texts when the entry has none).
    Record RecuperaNota(std::int64_t asiento);
    // All blank: the note is deleted; otherwise written. The entry's lines
    // mirror it in their Nota flag.
    bool GuardaNota(std::int64_t asiento, std::string_view nota, std::string_view url1 = {},
                    std::string_view url2 = {}, std::string_view url3 = {});
    // Memory data set of the distinct (Diario, Fecha, Nota) of entries with a note, newest first.
    std::unique_ptr<DataSet> ApuntesConNotas();

protected:
    // The company connection when one is open and connected; else null.
    TMyDataSource* empresaAbierta() const;

public:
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
    // CUOTAAUTO is the VAT a reverse-charge type charges itself (the invoice
    // carries none), summed line by line (payment by payment) as the
    // tax-return models compute it. BASEABONO, IVAABONO, RECABONO and
    // AUTOABONO are the part of BASE, CUOTAIVA, CUOTAREC and CUOTAAUTO that
    // credit notes (invoices that rectify another) bring, which the returns
    // declare apart; ESIGIC marks the Canary Islands' tax.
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
    // Every cash-basis payment of the cash-basis invoices that ListadoIva
    // selects with the same arguments, in one query (the VAT book prints them
    // under each invoice), with the payment method's name (FpaDes) and the
    // surcharge paid (RecPago); records whose VAT type or payment method is
    // missing are left out, as DatasetCriterioCaja leaves them. By invoice
    // entry, payment date and id; CodIva is the VAT type the record pays.
    std::unique_ptr<DataSet> ListadoCriterioCaja(int tipo, std::int32_t desde, std::int32_t hasta,
                                                 const Value& terIni, const Value& terFin, bool criterioCaja = true);
    // The VAT report: one row per used VAT line of the invoices of the kind.
    // A key range 0 to 9 filters nothing. Order 1 date, 2 third party, 3
    // internal key, 4 agency key, other none. With `soloFechas` false the
    // invoices paid (cash basis) in the range come in whatever their date.
    std::unique_ptr<DataSet> InformeIva(int tipo, std::int32_t desde, std::int32_t hasta, const Value& terIni,
                                        const Value& terFin, int claveIni, int claveFin, int claveHacIni,
                                        int claveHacFin, int orden, bool soloFechas = true);
    // The VAT rate of a sale to a country: the country's line of OnLine for an
    // output type of agency key 5 outside Spain (no line: 0 and cErrorMsg set),
    // else the type's own. `tipoIva` is a VAT type record (GetIvaInfo); the
    // surcharge rate goes to `recargo`.
    double GetExCuotaIva(const Record& tipoIva, std::string_view pais, double& recargo);
    double GetExCuotaIva(const Record& tipoIva, std::string_view pais = "ES");

    // Data of the information returns.
    std::unique_ptr<DataSet> Aeat347(int anio);
    std::unique_ptr<DataSet> Aeat190Total(std::int32_t desde, std::int32_t hasta);
    std::unique_ptr<DataSet> Aeat190Detalle(std::int32_t desde, std::int32_t hasta);
    std::unique_ptr<DataSet> Aeat340(int anio, int mes);

    // What recording a cash-basis payment came to: callers save the entry or
    // invoice on Grabado and NadaQueGrabar, and fail on Error.
    enum class ResultadoCaja { Grabado, NadaQueGrabar, Error };
    // Records one payment of a cash-basis invoice, split by its VAT lines (the
    // surcharge with them); a credit note's records are negative.
    ResultadoCaja NuevoCriterioCaja(std::int64_t asientoFac, std::int32_t fecPago, double importe,
                                    std::int64_t asientoPag = 0, std::string cuentaBancaria = {}, bool lTrans = true);
    // Deletes the records of an invoice (lFactura) or of a payment entry.
    bool BorraCriterioCaja(std::int64_t asiento, bool lFactura = true);
    // Reads an invoice's records into `ds` (with IvaDes and FpaDes), or with
    // `lGrabar` writes what `ds` changed since it was read: its rows deleted,
    // changed and added (each row's surcharge then follows its base). A
    // record another program added meanwhile stays; one it changed or
    // deleted that `ds` changed too refuses the save (cErrorMsg says which).
    // A data set not read here replaces every record of the invoice.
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
    // Sums of the bases and VAT of the cash-basis invoices dated in the
    // range, issued (lado "R") or received: what would have accrued in it
    // without the cash basis. The VAT a line charges itself counts as the
    // returns declare it; the Canary Islands' tax is left out.
    std::pair<double, double> CriterioCajaFacturasEntreFechas(std::int32_t desde, std::int32_t hasta,
                                                              std::string_view lado);
    // The first record by CriterioCajaID (tipo 1), AsientoFac (2) or
    // AsientoPag (3) with every column; an empty record when none.
    Record GetCriterioCajaInfo(const Value& valor, int tipo = 1);

    // Ledger and report queries ----------------------------------------------
    // Reads of the journal and the master tables for the pages and reports.
    // A query that fills a caller's data set gives it a fixed structure (the
    // field names the pages bind to) and answers whether any row was read;
    // the others hand out a new data set. Every filter value is bound. An
    // omitted date (kEmptyDay) is 1 January or 31 December of Periodo. A
    // database error raises the connection's run-time error.

    // The lines of one journal on one date, by line id. With direccion 1 (-1)
    // the date moves first to the next (previous) date with lines in that
    // journal; when there is none the system beeps and the date stays.
    bool DatasetDiario(DataSet& ds, std::int32_t& fecha, std::string_view diario = "1", int direccion = 0);
    // The lines this user (cUserName) saved in entries above nUltAsiento.
    bool DatasetSesion(DataSet& ds);
    // The lines with those ids, by date ("DatasetPorListaIds").
    bool DatasetPorListaIds(DataSet& ds, const std::vector<std::int64_t>& ids);
    // The statement's read of one account's lines (account, first and last
    // date), answered by the covering index Apuntes_Extracto.
    static const char* const kSqlExtracto;
    // An account's lines between two dates after a "Saldo anterior ..." row,
    // with the running balance in SALDO.
    bool DatasetExtracto(DataSet& ds, std::string_view cuenta, std::int32_t desde = kEmptyDay,
                         std::int32_t hasta = kEmptyDay);
    // The same read as it is needed: the previous-balance row and the first
    // `lote` lines now, the next `lote` each time the data set asks (the
    // running balance carried on).
    bool DatasetExtractoPorPartes(DataSet& ds, std::string_view cuenta, std::int32_t desde, std::int32_t hasta,
                                  long lote);
    // The debit and the credit of an account's lines between two dates, in cents.
    std::pair<std::int64_t, std::int64_t> TotalesExtracto(std::string_view cuenta, std::int32_t desde,
                                                          std::int32_t hasta);
    // The lines of a range of accounts (an empty bound leaves that side open)
    // for the statements report, by account, date and entry.
    std::unique_ptr<DataSet> ListadoExtracto(std::string_view primera, std::string_view ultima,
                                             std::int32_t desde = kEmptyDay, std::int32_t hasta = kEmptyDay);
    // Reconciliation candidates: one account's lines on a side (every customer
    // account for "D", every supplier account otherwise, when the account is
    // empty), or the lines of exactly that amount on that side of the "4"
    // accounts, by date; unreconciled ones only unless `todos`.
    bool DatasetConcCuenta(DataSet& ds, std::string_view cuenta, std::string_view tipo, bool todos = false);
    bool DatasetConcImporte(DataSet& ds, double importe, std::string_view tipo, bool todos = false);
    // Issued ("R") or received ("S") invoices dated in the range.
    bool DatasetFacturas(DataSet& ds, std::string_view tipo, std::int32_t desde = kEmptyDay,
                         std::int32_t hasta = kEmptyDay);
    std::unique_ptr<DataSet> DatasetFacturas(std::string_view tipo, std::int32_t desde = kEmptyDay,
                                             std::int32_t hasta = kEmptyDay);
    // The chart of accounts (code, name, nature) and the third parties, by code.
    bool DatasetCuentas(DataSet& ds);
    std::unique_ptr<DataSet> DatasetCuentas();
    bool DatasetTerceros(DataSet& ds);
    // Payment methods with the name of their kind of effect; assets with
    // their type's name and the amortization already posted.
    std::unique_ptr<DataSet> ListadoFormasDePago();
    std::unique_ptr<DataSet> ListadoActivos();

    // The criteria of the analytic search; each applies only when given.
    struct CriteriosAnalitica {
        std::string ctaIni, ctaFin;  // either given: the range, open on an empty side
        std::int32_t fecIni = kEmptyDay, fecFin = kEmptyDay;
        double impIni = 0, impFin = 0;  // either not 0: the range, 0 above meaning no limit
        int tipo = 0;                   // 1 debit, 2 credit
        int diario = 0;                 // 1-9 that journal, 10 "A", 11 "C", 12 "M", 13 "R"
        std::vector<std::string> etiquetas;  // the entry carries one of them
        std::string texto;                   // contained in the description, ignoring case, taken literally
        int color = 0;                       // position in the colour list: k > 1 is entry colour k - 1
    };
    bool DatasetAnalitica(DataSet& ds, const CriteriosAnalitica& criterios);

    // The journal book: one journal's lines in a date range, DOCUM numbering
    // the entries of each date.
    std::unique_ptr<DataSet> ListadoDiario(std::int32_t desde = kEmptyDay, std::int32_t hasta = kEmptyDay,
                                           std::string_view diario = "1");

    // Trial balance per account from the monthly balances (months 1 to `mes`
    // of `anio`), optionally with the previous year's balance in SDOANT;
    // `sinCierre` leaves out the regularization and closing journals.
    std::unique_ptr<DataSet> BalComprobacion(int anio, int mes = 12, bool anterior = false, bool sinCierre = true,
                                             std::string_view primera = {}, std::string_view ultima = {});
    // The same summed per group of the first `nivel` digits, named after the
    // grouping account of that code.
    std::unique_ptr<DataSet> BalSumas(int anio, int mes = 12, bool anterior = false, bool sinCierre = true,
                                      std::string_view primera = {}, std::string_view ultima = {}, int nivel = 4);
    // The movements of a range of months per group, without the opening journal.
    std::unique_ptr<DataSet> BalMovPeriodo(int anio, int mesIni = 1, int mesFin = 12, bool sinCierre = true,
                                           int nivel = 4);

    // The rows of a balance-sheet or profit-and-loss layout. Without a table
    // name (or an empty one) the layout chosen in Config is read and its name
    // given back. A name that is not one of the layout tables raises an error.
    bool DatasetBalSituacion(DataSet& ds);
    bool DatasetBalSituacion(DataSet& ds, std::string& tabla);
    bool DatasetPyG(DataSet& ds);
    bool DatasetPyG(DataSet& ds, std::string& tabla);
    // Stores the accounts and note of a row of the configured layout.
    bool SetBalSitConfig(std::int64_t codigo, std::string_view cuentas, std::string_view nota);
    bool SetPyGConfig(std::int64_t codigo, std::string_view cuentas, std::string_view nota);

    // The portfolio report: effect lines of customers (tipo 1) or suppliers.
    struct CriteriosCartera {
        int tipo = 1;   // 1 receivables (4300, 4400), else payables (4000, 4100)
        int orden = 1;  // 1 by date, 2 by due date
        std::int32_t fecIni = kEmptyDay, fecFin = kEmptyDay;
        std::int32_t vtoIni = kEmptyDay, vtoFin = kEmptyDay;
        std::vector<std::int64_t> tiposEfecto;  // empty: every kind
        std::vector<std::int64_t> estados;      // empty: every state
        bool soloRetenidos = false;
        bool incluirPagados = false;
        int subtotal = 0;  // 1 grouped by account, 2 by payment method
    };
    std::unique_ptr<DataSet> ListadoCartera(const CriteriosCartera& criterios);

    // Tax-return models: the boxes of a model version (with Valor and
    // oControl added), their rewrite inside the caller's transaction, and the
    // values stored for a year and period.
    struct CabeceraModelo {
        std::string Nombre;
        std::int64_t OrigenDatos = 0;
        std::string PreCalc, PostCalc;
        bool Exportable = false;
    };
    bool DatasetModeloAeat(DataSet& ds, std::int64_t modelo, double version = 0, CabeceraModelo* cabecera = nullptr);
    bool UpdCamposModeloAeat(DataSet* ds, std::int64_t modelo, double version = 0);
    bool DatasetModelosHistorico(DataSet& ds, std::int64_t modelo, int anio, std::string_view periodo);
    std::unique_ptr<DataSet> DatasetModelosHistorico(std::int64_t modelo, int anio, std::string_view periodo);
    bool HayDatosEnModelo(std::int64_t modelo, int anio, std::string_view periodo);
    bool GuardaDatosModelo(DataSet& casillas, std::int64_t modelo, int anio, std::string_view periodo);

    // The data sets' view of a connection of this variant (SQLite's, or the
    // server's for its connections).
    std::unique_ptr<DataConnection> VistaDeDatos(TMyDataSource& ds) { return vistaDeDatos(ds); }

private:
    // The company connection of the queries (raises without one).
    DataConnection& conexionInformes();
    bool llenaLayout(DataSet& ds, std::string& tabla, bool balance);
    bool setLayoutConfig(bool balance, std::int64_t codigo, std::string_view cuentas, std::string_view nota);

public:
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

    // Invoice objects -----------------------------------------------------------
    // The invoice objects (TFacturaContable) are made by the invoices library,
    // which registers its maker here, as the entry objects are. Without a
    // maker registered these raise a run-time error.
    // A new invoice object (not cash basis unless the caller says so).
    std::shared_ptr<TFacturaContable> NuevaFactura();
    // An object loaded with the invoice of the entry: its lError and cError
    // tell whether it could be loaded (reported unless quiet).
    std::shared_ptr<TFacturaContable> CargaFactura(std::int64_t asiento, bool quiet = false);
    using FabricaFactura = std::shared_ptr<TFacturaContable> (*)(TContaServicios&, std::optional<std::int64_t>, bool);
    static void SetFabricaFactura(FabricaFactura fabrica);

    // Portfolio objects ---------------------------------------------------------
    // Effect operations (TEfectoOper), effects with their history (TEfecto)
    // and remittances (TRemesa) are made by the portfolio library, which
    // registers its makers here, as the entry objects are. Without a maker
    // registered these raise a run-time error.
    std::shared_ptr<TEfectoOper> NuevoEfectoOper();
    // An effect object loaded with the effect of that journal line: its
    // cError tells whether the line could be loaded.
    std::shared_ptr<TEfecto> CargaEfecto(std::int64_t apunte);
    using FabricaEfectoOper = std::shared_ptr<TEfectoOper> (*)(TContaServicios&);
    using FabricaEfecto = std::shared_ptr<TEfecto> (*)(TContaServicios&, std::int64_t);
    static void SetFabricaEfectoOper(FabricaEfectoOper fabrica);
    static void SetFabricaEfecto(FabricaEfecto fabrica);
    // A remittance object loaded with that remittance (created by
    // NuevaRemesa): its cError tells whether it could be loaded.
    std::shared_ptr<TRemesa> CargaRemesa(std::int64_t remesa);
    using FabricaRemesa = std::shared_ptr<TRemesa> (*)(TContaServicios&, std::int64_t);
    static void SetFabricaRemesa(FabricaRemesa fabrica);

    // Year-end processes ---------------------------------------------------------
    // Each runs in one transaction on the open fiscal year (Periodo) and
    // leaves the books as they were when it fails (reported through
    // ShowError under its title). They are defined in the processes library
    // (tallyra_procesos), as the entries go through the entry object.

    // Posts one entry of journal "R" dated `fecha` that brings every account
    // of groups 6 and 7 to zero (journals "R" and "C" left out of their
    // balances) against `cuenta`. Refused when the date lies outside the open
    // year or the year already has a regularization entry.
    bool Regulariza(std::int32_t fecha, std::string_view cuenta, std::string_view descripcion);
    // Deletes the entries with a line in journal "R" dated in the open year;
    // refused (with a message) when there is none.
    bool AnulaRegul();
    // True when the open year may be closed: every account of groups 6 and 7
    // is at zero over the year, every journal counted (an entry of journal
    // "R" alone does not say so: lines posted or deleted after it count).
    bool EjercicioRegularizado();
    // The message a close of a year not regularized is refused with: the
    // accounts that carry a balance and, when the year has a regularization,
    // that it must be undone and made again.
    std::string TextoSinRegularizar() const;
    // Closes the open year: a closing entry ("C", 31 December, every account
    // with a balance brought to zero, lines reconciled), the opening entry of
    // the next year ("A", 1 January, the opposite sides), the year-end
    // deemed cash-basis payments, and Config moved to the next year with the
    // whole year as its working range. The entries it wrote are recorded
    // (Cierres). Refused when the year is not regularized.
    bool Cierra(std::string_view descCierre, std::string_view descApertura);
    // Undoes the last close: deletes the entries that close wrote (for a close
    // made before they were recorded: the closing entries of the year before
    // and the opening entries dated 1 January), the deemed cash-basis
    // payments it recorded, and moves Config back a year. Refused when the
    // year before has no close.
    bool AnulaCierre();

    // Other accounting processes -------------------------------------------------
    // Writes follow the write pattern (Escribe). The two processes that post
    // through the entry and effect objects (ActivoGeneraDotEj, CarteraFusion)
    // are defined in the processes library (tallyra_procesos), which builds
    // on those objects; a program that calls them links it.

    // Fixed assets.
    // Posts one entry of journal "M" dated `fecha` for every amortization row
    // of the open year without one (debit the type's CuentaDot, credit its
    // CuentaAcum), all in one transaction; `barra`, when given, shows the
    // progress, and `asientos` receives how many entries were posted.
    bool ActivoGeneraDotEj(std::int32_t fecha, Progress* barra = nullptr, int* asientos = nullptr);
    // Deletes the open year's amortization entries; their rows go back to entry 0.
    bool ActivoAnulaDotEj();
    // The asset has posted amortization rows (in that year, when `anio` is not 0).
    bool ActivoUtilizado(std::int64_t activo, int anio = 0);
    // An asset with posted rows is refused; otherwise its rows and the asset
    // go. Quiet: the caller reports (the connection keeps the failing statement).
    bool BorraActivo(std::int64_t activo, bool lTrans = true);
    bool BorraActivoApunte(std::int64_t id, bool lTrans = true);
    // Replaces the asset's unposted rows by the rows of `tabla` (fields
    // ASIENTO, PERIODO, IMPORTE, DIAS) whose ASIENTO is empty; with lTrans
    // false inside the caller's transaction (the asset dialog saves the
    // asset's row in the same one).
    bool ActualizaActivosDetalle(DataSet& tabla, std::int64_t activo, bool lTrans = true);
    // The asset's rows by year: ASIENTO, PERIODO, IMPORTE, DIAS, ID.
    bool DatasetActivosDetalle(DataSet& ds, std::int64_t activo = 0);
    std::unique_ptr<DataSet> DatasetActivosTipo();

    // Remittances and the portfolio.
    // Creates a remittance of the operation (1 collection, 2 discount, 3
    // confirming, 4 payment letter for receipts, 5 for transfers) with every
    // eligible effect; answers how many effects it took (0: none, and no
    // remittance is kept) or -1 on a database error (quietly). Empty dates:
    // today, and 1 January / 31 December of the open year.
    int NuevaRemesa(int operacion, std::int32_t fecha = kEmptyDay, std::int64_t banco = 0,
                    std::int32_t fecIni = kEmptyDay, std::int32_t fecFin = kEmptyDay, std::int32_t vtoIni = kEmptyDay,
                    std::int32_t vtoFin = kEmptyDay);
    // The remittances of an operation dated in the range, and those without
    // a date, by date; with `pendientes` only those not yet sent, collected
    // or expired.
    bool DatasetRemesa(DataSet& ds, int operacion, std::int32_t desde = kEmptyDay, std::int32_t hasta = kEmptyDay,
                       bool pendientes = false);
    std::unique_ptr<DataSet> DatasetRemesa(int operacion, std::int32_t desde = kEmptyDay,
                                           std::int32_t hasta = kEmptyDay, bool pendientes = false);
    // The effect lines of receivables (tipo 1: accounts 4300..., 4400...) or
    // payables (4000..., 4100...) in the date ranges, by date; unpaid only
    // with `pendientes`; of that kind of effect and state when given.
    bool DatasetCartera(DataSet& ds, int tipo, std::int32_t fecIni = kEmptyDay, std::int32_t fecFin = kEmptyDay,
                        std::int32_t vtoIni = kEmptyDay, std::int32_t vtoFin = kEmptyDay, bool pendientes = false,
                        std::optional<int> tipoEfecto = std::nullopt, std::optional<int> estado = std::nullopt);
    std::unique_ptr<DataSet> DatasetCartera(int tipo, std::int32_t fecIni = kEmptyDay,
                                            std::int32_t fecFin = kEmptyDay, std::int32_t vtoIni = kEmptyDay,
                                            std::int32_t vtoFin = kEmptyDay, bool pendientes = false,
                                            std::optional<int> tipoEfecto = std::nullopt,
                                            std::optional<int> estado = std::nullopt);
    // The account's returned (6) and doubtful (8) effect lines, by date, each
    // selected (Estado 1).
    bool DatasetCarteraFusion(DataSet& ds, std::string_view cuenta);
    // Merges a customer's unpaid effects (`efectos`, line ids) into new ones:
    // each goes to state 9 and one entry debits the customer for the cash
    // amount and each instalment and credits the charges and the
    // renegotiated sub-account. Refused unless cash + instalments equal the
    // effects + charges.
    bool CarteraFusion(std::int64_t tercero, const std::vector<std::int64_t>& efectos, std::int32_t fecha,
                       double gastos, double contado, std::int64_t fpago,
                       const std::vector<std::int32_t>& vencimientos, const std::vector<double>& importes);
    // Checks the portfolio configuration: `mensajes` receives one line per
    // problem; true when there is none.
    bool ValidaCartera(std::string& mensajes);

    // Account reassignment: the destination replaces the origin on the lines
    // and invoices dated in the range (lado 2 debit lines only, 3 credit
    // lines only). An invoice follows its entry's lines: its accounts move
    // when its lines on the origin move, of either kind; facturas (2 issued
    // only, 3 received only) chooses among invoices whose entry has no line
    // on the origin. With
    // `terceros`, in the third parties; with `borraOrigen` the origin is
    // deleted when nothing uses it any more (else cErrorMsg says why). Both
    // accounts must be in the chart and differ, the range must hold lines of
    // the origin, and a range that starts in a closed year must run into the
    // open one (balance-sheet accounts only): the closing and opening
    // entries of each closed year are then set to the accounts' new
    // balances. Otherwise nothing moves.
    bool ReasignaCuenta(std::string_view origen, std::string_view destino, std::int32_t desde, std::int32_t hasta,
                        bool borraOrigen, bool terceros, int lado = 1, int facturas = 1);
    // The stored account for collection expenses; a non-empty different
    // account given is stored (the answer is still the previous one).
    std::string CuentaGtosCobPag(std::string_view cuenta = {});

    // Bank automation rules: priorities renumbered step, 2 x step, ... in
    // the order of the current ones (equal ones by alias); one rule's row;
    // one rule's priority (in the caller's transaction with lTrans false, so
    // that two rules swap theirs at once).
    bool BancosAutoPrioridad(int paso);
    Record BancosAutoInfo(std::string_view alias);
    bool BancosAutoSetPrioridad(std::string_view alias, int prioridad, bool lTrans = true);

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

    // While one lives, what is written on the company connection is
    // provisional: one savepoint, kept by Confirma and undone otherwise (a
    // bank rule's run, which may create the sub-account its entry lacks, is
    // undone with everything it wrote when it fails or is stopped). A write
    // that takes its own transaction inside it is a savepoint of its own.
    class EscrituraProvisional {
    public:
        explicit EscrituraProvisional(TContaServicios& srv);
        ~EscrituraProvisional();
        EscrituraProvisional(const EscrituraProvisional&) = delete;
        EscrituraProvisional& operator=(const EscrituraProvisional&) = delete;
        // Keeps what was written; false when it could not be kept.
        bool Confirma();

    private:
        void deshaz();
        TContaServicios& srv_;
        TMyDataSource* ds_ = nullptr;
        std::string punto_;
    };

protected:
    // The base class's answer to a company operation a variant must implement.
    bool sinImplementar(std::string_view nombre);
    // Makes `ds` the company connection (closing the previous one and the
    // configuration row); null leaves no company.
    void setEmpresa(std::unique_ptr<TMyDataSource> ds);
    // Opens oRSConfig as a table data set on the company's Config.
    bool abreConfig();
    void cerrarConexiones();
    // The login into the open company that has `usuarios` users: with none,
    // full rights; else silently with this run's last accepted password, for
    // the system's user name and then for the name it was accepted with
    // (CheckLogin), then the login dialog.
    bool entraEnEmpresa(std::int64_t usuarios);
    // False: the login never goes silently, the dialog always shows (a
    // person confirming an operation with the company's login).
    bool lLoginSilencioso_ = true;
    // The data sets' view of a company connection (over SQLite here; the
    // server variant answers its own).
    virtual std::unique_ptr<DataConnection> vistaDeDatos(TMyDataSource& ds);
    // The code a new row of a table gets when its writer gives none (the
    // third parties' Codigo): nil lets the database number it (SQLite's
    // integer key); a variant may issue it itself inside the writer's
    // transaction, locking what it read so that two writers never get one code.
    virtual Value CodigoNuevo(TMyDataSource& db, std::string_view tabla, std::string_view columna);

    std::unique_ptr<TMyDataSource> oDSEmpresa_;
    std::unique_ptr<DataConnection> oConnEmpresa_;  // the data sets' view of oDSEmpresa_
    DataSet oRSConfig_{"Config"};
    std::unique_ptr<TMyDataSource> oDSGeneral_;
    CompanyUi* companyUi_ = nullptr;

private:
    std::optional<std::array<std::vector<std::string>, 2>> clavesHacienda_;  // dropped with the company
    std::string configText(std::string_view field) const;

    std::string cLoginName_;
    std::string cLoginPassword_;
    bool lUserAdmin_ = false;
    bool lUserReadOnly_ = true;
    bool lUserSuper_ = false;
    bool lUserNoExport_ = true;
    int provisionales_ = 0;  // EscrituraProvisional scopes open
};

// What the guarded members answer to a script.
namespace neutral {
inline constexpr const char* kLogin = "SCRIPT";
inline constexpr const char* kPassword = "*****";
inline constexpr const char* kDBPassword = "*************";
}  // namespace neutral

// The rates of a country in a VAT type's OnLine text: one line per country,
// "code;VAT %;surcharge %", kept as the user typed it. Blanks around the
// fields, a comma as the decimal mark, CR LF or LF line ends and a missing
// surcharge (0) are taken; a line whose VAT rate is not a number is passed
// over. The first good line of the country (any case) answers.
struct TasasPais {
    double iva = 0;
    double recargo = 0;
};
std::optional<TasasPais> tasasOnLine(std::string_view online, std::string_view pais);

// The text a person is shown of a connection's last error, in Spanish: for a
// database another program holds, "La empresa está siendo utilizada por
// otro programa. ..." alone; for a write a rule of the books refused, the
// rule's sentence alone; otherwise "La base de datos no pudo realizar la
// operación" with the reason when one is known and the operation (its
// statement, cut). The technical detail (operation, the database's own
// message and code) is appended to Error.log in the data root, once for a
// failure repeated in a row. "" when the connection's error list is empty.
std::string connectionErrorText(const TSQLiteDataSource* ds);

// The error number the server's rule triggers signal with (SIGNAL ...
// MYSQL_ERRNO), beside the company files' rechaza().
constexpr int kErrorReglaServidor = 30100;
// A statement refused by a rule of the books kept in the database (the
// triggers of a company file or of the server), whose message is the rule's
// sentence for the person.
bool esRechazoDeRegla(const DataSourceError& e);
// Refuses the write in progress with `motivo`, a sentence for the person,
// as the file's own rules do: the statement fails (raising with the
// connection's abort-on-errors) and connectionErrorText answers the
// sentence. For a rule a trigger cannot tell, checked inside the write.
void rechazaEscritura(TMyDataSource& db, const std::string& motivo);

// The one-line summary of a run-time error used by ShowError: "Error" (or
// "Aviso" for a warning), its subsystem/subcode, description and file or
// operation, with secrets blanked out.
std::string errorSummary(const ErrorInfo& e);

// "No se pueden modificar apuntes de periodos cerrados": what the journal
// and the reassignment say of lines of a closed year.
std::string msgModificarPeriodoCerrado();
// "La fecha inicial no puede ser posterior a la final".
std::string msgFechasInvertidas();
// The document links (non-blank Url1 to Url3) of the open company's entry
// notes; 0 without a company (not a member, so not for scripts).
std::int64_t documentosEnlazados(TContaServicios& srv);
// Told after a company is copied whose entries link `documentos` files on the
// FTP server: the copy links the same files, in the folder of the same tax id.
std::string msgDocumentosCompartidos(std::int64_t documentos);

// ExisteCuenta for each of several accounts of the open company, in one read
// of the file (the save's validation; not a member, so not for scripts).
std::vector<bool> existenCuentas(TContaServicios& srv, const std::vector<std::string>& cuentas);

// What still names a payment method or a third party of the open company,
// counted: deleting either would hide these from the portfolio, the VAT
// books or the withholding returns (the pages' checks; not members, so not
// for scripts).
struct UsoFormaDePago {
    std::int64_t facturas = 0, apuntes = 0, cobrosCaja = 0;
};
UsoFormaDePago usosFormaDePago(TContaServicios& srv, std::int64_t fpago);
struct UsoTercero {
    std::int64_t facturas = 0, apuntes = 0, retenciones = 0;
    std::int64_t banco = 0;  // the first bank that names it, 0 for none
};
UsoTercero usosTercero(TContaServicios& srv, std::int64_t codigo);
// The first record other than a journal line that names the account (a
// bank, a bank rule, the company's default accounts, a VAT type, an asset
// type, a third party), said in words ("el banco 2"); "" for none.
std::string usoCuenta(TContaServicios& srv, std::string_view cuenta);

// The invoices (one of their VAT slots) and cash-basis payments that use a
// VAT type, counted: every report reads their rates from the type.
struct UsoTipoIva {
    std::int64_t facturas = 0, cobrosCaja = 0;
};
UsoTipoIva usosTipoIva(TContaServicios& srv, std::int64_t codigo);

// Who proposes a VAT type, a payment method or a journal to new records,
// said in words: the company's settings ("la configuración de la empresa
// (tipo de IVA de facturas recibidas)") and the third parties ("los
// terceros 3, 7"); empty for none. Deleting the item leaves them pointing
// nowhere.
std::vector<std::string> propuestasTipoIva(TContaServicios& srv, std::int64_t codigo);
std::vector<std::string> propuestasFormaDePago(TContaServicios& srv, std::int64_t fpago);
std::vector<std::string> propuestasDiario(TContaServicios& srv, std::string_view codigo);

// Every VAT type of either kind, out of use or not, as the rows of
// ArrayTiposIva, by code: the books find the type of any invoice.
Rows todosTiposIva(TContaServicios& srv);

// The journals of the catalogue (Diarios), by code; with `delUsuario` only
// those that are not the system's (opening, closing, amortization,
// regularization).
std::vector<std::string> diariosCatalogo(TContaServicios& srv, bool delUsuario = false);
// Those and the codes that journal lines carry outside it, by code: what
// the pages that show the journal let the user look at.
std::vector<std::string> diariosConApuntes(TContaServicios& srv);
// Whether the catalogue holds the journal (its code compared exactly).
bool existeDiario(TContaServicios& srv, std::string_view codigo);
// The labels among `etiquetas` that the catalogue (Etiquetas) does not
// hold, compared as its key compares (exactly), in the order given.
std::vector<std::string> etiquetasInexistentes(TContaServicios& srv, const std::vector<std::string>& etiquetas);
// What an entry's save says of them: "Diario inexistente: X" for a journal
// of not one character or not in the catalogue, and "Etiqueta inexistente:
// X" for each label not in its catalogue, each line ending with CR LF; ""
// when all are there.
std::string msgDiarioInexistente(TContaServicios& srv, std::string_view diario);
std::string msgEtiquetasInexistentes(TContaServicios& srv, const std::vector<std::string>& etiquetas);

}  // namespace tallyra
