// The program's two settings files in the data root: the per-user file named
// after the login name (window layouts, last company, printer, scaling, report
// shading, auto-refresh, user-process shortcuts) and the program-wide
// Tallyra.ini (the tax agency's folder, the maker's support server and its
// key). Each setting has one typed getter with its default and one setter; a
// missing or unreadable file gives the defaults and nothing is reported on
// reading (an unreadable one is never written: TIni).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ini.h"

namespace tallyra {

// cUserFile: the data root + the login name + ".ini".
std::filesystem::path userSettingsFile();
// cIniFile: the data root + "Tallyra.ini".
std::filesystem::path programSettingsFile();

class UserSettings {
public:
    explicit UserSettings(std::filesystem::path file = userSettingsFile()) : ini_(std::move(file)) {}
    TIni& ini() { return ini_; }
    const TIni& ini() const { return ini_; }
    bool exists() const;

    // [Coors]
    std::string frmCoors() const { return ini_.readText("Coors", "FrmCoors"); }
    bool setFrmCoors(std::string_view v) { return ini_.writeText("Coors", "FrmCoors", v); }
    double splCoors() const { return ini_.readNumber("Coors", "SplCoors", 0); }
    bool setSplCoors(double v) { return ini_.writeNumber("Coors", "SplCoors", v); }
    bool autoEscalado() const { return ini_.readLogical("Coors", "AutoEscalado", false); }
    bool setAutoEscalado(bool v) { return ini_.writeLogical("Coors", "AutoEscalado", v); }
    double escalado() const { return ini_.readNumber("Coors", "Escalado", 100); }
    bool setEscalado(double v) { return ini_.writeNumber("Coors", "Escalado", v); }
    std::string observCoors() const { return ini_.readText("Coors", "ObservCoors"); }
    bool setObservCoors(std::string_view v) { return ini_.writeText("Coors", "ObservCoors", v); }
    std::string scannerCoors() const { return ini_.readText("Coors", "ScannerCoors"); }
    bool setScannerCoors(std::string_view v) { return ini_.writeText("Coors", "ScannerCoors", v); }
    // A page grid's column layout, under "Brw_" + the page caption without blanks.
    static std::string brwKey(std::string_view pageCaption);
    std::string brwCoors(std::string_view pageCaption) const { return ini_.readText("Coors", brwKey(pageCaption)); }
    bool setBrwCoors(std::string_view pageCaption, std::string_view v) {
        return ini_.writeText("Coors", brwKey(pageCaption), v);
    }

    // [Empresa]
    std::string empresaFilename() const { return ini_.readText("Empresa", "Filename"); }
    bool setEmpresaFilename(std::string_view v) { return ini_.writeText("Empresa", "Filename", v); }

    // [Printer]; the default printer name is the current one of the system.
    std::string printerName(std::string_view currentPrinter) const {
        return ini_.readText("Printer", "Name", currentPrinter);
    }
    bool setPrinterName(std::string_view v) { return ini_.writeText("Printer", "Name", v); }
    bool pijama() const { return ini_.readLogical("Printer", "Pijama", false); }
    bool setPijama(bool v) { return ini_.writeLogical("Printer", "Pijama", v); }

    // [Data]
    bool autoRefresh() const { return ini_.readLogical("Data", "AutoRefresh", false); }
    bool setAutoRefresh(bool v) { return ini_.writeLogical("Data", "AutoRefresh", v); }

    // [Atajos Script]: the entries' values in file order (their format
    // belongs to the shortcut editor).
    std::vector<std::string> atajosScript() const;

private:
    TIni ini_;
};

// The settings the main window reads at start-up and writes at exit.
struct MainWindowSettings {
    std::string frmCoors;     // window state; empty: not restored
    double splCoors = 0;      // splitter position; 0: not applied
    std::string empresaFile;  // company file to reopen
    bool lAutoScale = false;
    double nAutoScale = 100;
    std::string cPrinter;
    bool lReportPijama = false;
    bool lAutoRefresh = false;
};

// The start-up read; nullopt when the per-user file does not exist (the
// window then takes its default placement and the defaults above).
std::optional<MainWindowSettings> loadMainWindowSettings(const UserSettings& s, std::string_view currentPrinter);
// The exit write, as one replacement of the file. The company file is
// written only while a company is open, so exiting without one keeps the
// last company written before. A value that cannot be stored is left out.
// False when the file was not written (errno tells why).
bool saveMainWindowSettings(UserSettings& s, const MainWindowSettings& m, bool companyOpen);

// What the person is told when a write of a settings file failed (`error`
// its errno): a file that cannot be read is left as it is, so as not to lose
// what it holds; any other failure names the file and why.
std::string msgAjustesNoGuardados(const TIni& ini, int error);

class ProgramSettings {
public:
    explicit ProgramSettings(std::filesystem::path file = programSettingsFile()) : ini_(std::move(file)) {}
    TIni& ini() { return ini_; }

    // [Aeat] "Directorio": the folder proposed for the tax agency's files.
    std::string aeatDirectorio() const { return ini_.readText("Aeat", "Directorio", defaultAeatDirectorio()); }
    bool setAeatDirectorio(std::string_view v) { return ini_.writeText("Aeat", "Directorio", v); }
    static std::string defaultAeatDirectorio();

    // [Soporte]: the maker's support server that receives the error log
    // ("https://host[:port][/path]"; empty: nothing is sent), the database
    // name it files the log under, and the 13-character key that signs the
    // requests to the maker's web services (registered as a secret on read).
    std::string logServer() const { return ini_.readText("Soporte", "ServidorErrores"); }
    bool setLogServer(std::string_view v) { return ini_.writeText("Soporte", "ServidorErrores", v); }
    std::string logDatabase() const { return ini_.readText("Soporte", "BaseDatosErrores", "Tallyra"); }
    bool setLogDatabase(std::string_view v) { return ini_.writeText("Soporte", "BaseDatosErrores", v); }
    std::string webServiceKey() const;
    bool setWebServiceKey(std::string_view v);

    // [Scripts] "TiempoMaximo": the time, in seconds, one run of a bank
    // rule's or tax model's script may take before it is stopped (10 when
    // missing or not a plain number of seconds, such as 5 or 2.5; 0 or less:
    // no bound).
    double tiempoMaximoScripts() const;
    bool setTiempoMaximoScripts(double v) { return ini_.writeNumber("Scripts", "TiempoMaximo", v); }

    // [Correo] "ServidorProveedor": the SMTP host of the public mail provider
    // that TCDOGMail proposes (empty: none).
    std::string mailProviderServer() const { return ini_.readText("Correo", "ServidorProveedor"); }
    bool setMailProviderServer(std::string_view v) { return ini_.writeText("Correo", "ServidorProveedor", v); }

private:
    TIni ini_;
};

}  // namespace tallyra
