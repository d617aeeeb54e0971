// What the application shell asks of the data services: connecting to the
// general database, opening and closing the company, the open company's
// connection for the pages, the user's rights, the working date range and
// the entry lookups of the page functions. The main window holds one object
// of this interface for the whole run; the program's implementation forwards
// to the data-services object, tests may give their own.
#pragma once

#include <cstdint>
#include <string>

namespace tallyra {

class DataSet;

class CompanyUi;
class DataConnection;
class TMyDataSource;

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // Start-up and shutdown --------------------------------------------------
    // Connects to the general database; with the local files this also gives
    // the user the super-user right.
    virtual bool Conectar() = 0;
    // The installation and upgrade check; false with the reason in `error`.
    virtual bool CheckActualizacion(std::string& error) {
        (void)error;
        return true;
    }
    // Opens a company file (version check and login included); reports its
    // own failures. An empty name opens nothing.
    virtual bool AbrirEmpresa(const std::string& fichero) = 0;
    virtual bool CerrarEmpresa() = 0;
    // The user's choice of company (the company selector).
    virtual bool SeleccionarEmpresa() = 0;
    // Ends the services: the company and the general database are closed.
    virtual void Terminar() = 0;
    // The main window's side of the company operations (title, pages, the
    // login dialog, the company selector); null takes it away.
    virtual void SetCompanyUi(CompanyUi* ui) { (void)ui; }

    // The open company ---------------------------------------------------------
    virtual bool HayEmpresaActiva() = 0;
    // Full path of the open company's file ("" without one).
    virtual std::string FicheroEmpresa() = 0;
    // The fiscal year (0 without a company).
    virtual int Periodo() = 0;
    // The company connection the pages open their data sets on; null without a company.
    virtual DataConnection* oDSEmp() = 0;
    // Makes a page's table rows the defaults for new companies.
    virtual bool EstablecerDefecto(const DataSet& datos) = 0;
    // The schema version the program expects (reported with the error log).
    virtual int DBVersion() = 0;

    // The open company's files, for the main window's commands -----------------
    // A copy of the open company's file (still enciphered) at `destino`,
    // replacing what is there; false with the reason in `error`.
    virtual bool CopiarEmpresa(const std::string& destino, std::string& error) {
        (void)destino;
        error.clear();
        return false;
    }
    // Before the company file `ruta` is replaced: the person confirms with
    // that company's login (a user who is not read-only) and answers yes to
    // `pregunta`; true when no file is there. False after telling why.
    virtual bool AutorizaSustitucion(const std::string& ruta, const std::string& pregunta) {
        (void)ruta;
        (void)pregunta;
        return false;
    }
    // The dated copy of the company file the last copy replaced ("" for none).
    virtual std::string CopiaReemplazada() { return {}; }
    // The document links the open company's entries hold (a copy shares them).
    virtual std::int64_t DocumentosEnlazados() { return 0; }
    // Sends the open company: its archive in the folder (the desktop).
    // Answers the archive's path, or "" after telling the user why not.
    virtual std::string EnviaEmpresa(const std::string& carpeta) {
        (void)carpeta;
        return {};
    }
    // Receives a company's archive as the company file `fichero` of the data
    // folder ("" for the name inside the archive); tells the user the outcome.
    virtual bool RecepcionEmpresa(const std::string& archivo, const std::string& fichero = {}) {
        (void)archivo;
        (void)fichero;
        return false;
    }
    // A plain (not enciphered) copy of the open company's file at `destino`,
    // replacing what is there; false with the reason in `error`.
    virtual bool DesencriptaEmpresa(const std::string& destino, std::string& error) {
        (void)destino;
        error.clear();
        return false;
    }

    // The general database's connection; null while not connected.
    virtual TMyDataSource* oDSGeneral() { return nullptr; }
    // The login name and the folders and files of the data root ("" when
    // the services do not say).
    virtual std::string cLoginName() { return {}; }
    virtual std::string cRootDir() { return {}; }
    virtual std::string cDataDir() { return {}; }
    virtual std::string cScriptDir() { return {}; }
    virtual std::string cUserFile() { return {}; }
    virtual std::string cIniFile() { return {}; }

    // Rights of the logged-in user --------------------------------------------
    virtual bool lUserReadOnly() = 0;
    virtual bool lUserAdmin() = 0;
    virtual bool lUserSuper() = 0;
    virtual bool lUserNoExport() = 0;

    // Working date range of the open company (day numbers; the empty day
    // when not set) and its write.
    virtual std::int32_t FecRangoIni() = 0;
    virtual std::int32_t FecRangoFin() = 0;
    virtual bool GrabaRangoTrabajo(std::int32_t inicio, std::int32_t fin) = 0;

    // Journal entries, for opening one in its page.
    virtual bool ExisteAsiento(std::int64_t asiento) = 0;
    virtual bool ExisteFacturaEnAsiento(std::int64_t asiento) = 0;
};

}  // namespace tallyra
