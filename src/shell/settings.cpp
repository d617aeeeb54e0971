#include "shell/settings.h"

#include <cstdlib>

#include "core/secrets.h"
#include "core/text.h"
#include "framework/platform.h"

namespace fs = std::filesystem;

namespace tallyra {

fs::path userSettingsFile() { return dataRoot().dir / (userName() + ".ini"); }

fs::path programSettingsFile() { return dataRoot().dir / "Tallyra.ini"; }

bool UserSettings::exists() const {
    std::error_code ec;
    return fs::is_regular_file(ini_.file(), ec);
}

std::string UserSettings::brwKey(std::string_view pageCaption) {
    std::string key = "Brw_";
    for (char c : pageCaption)
        if (c != ' ') key += c;
    return key;
}

std::vector<std::string> UserSettings::atajosScript() const {
    std::vector<std::string> out;
    for (auto& [key, value] : ini_.entries("Atajos Script")) out.push_back(value);
    return out;
}

std::optional<MainWindowSettings> loadMainWindowSettings(const UserSettings& s, std::string_view currentPrinter) {
    if (!s.exists()) return std::nullopt;
    // One read of the file for all the keys.
    IniDocument d = s.ini().load();
    MainWindowSettings m;
    m.frmCoors = d.read("Coors", "FrmCoors", Value::text("")).asText();
    m.splCoors = d.read("Coors", "SplCoors", Value::number(0)).asNumber();
    m.empresaFile = d.read("Empresa", "Filename", Value::text("")).asText();
    m.lAutoScale = d.read("Coors", "AutoEscalado", Value::logical(false)).asLogical();
    m.nAutoScale = d.read("Coors", "Escalado", Value::number(100)).asNumber();
    m.cPrinter = d.read("Printer", "Name", Value::text(currentPrinter)).asText();
    m.lAutoRefresh = d.read("Data", "AutoRefresh", Value::logical(false)).asLogical();
    m.lReportPijama = d.read("Printer", "Pijama", Value::logical(false)).asLogical();
    return m;
}

bool saveMainWindowSettings(UserSettings& s, const MainWindowSettings& m, bool companyOpen) {
    bool ok = true;
    // A value that cannot be stored does not stop the others.
    bool written = s.ini().update([&](IniDocument& d) {
        ok = d.set("Coors", "FrmCoors", m.frmCoors);
        ok = d.write("Coors", "SplCoors", Value::number(m.splCoors)) && ok;
        if (companyOpen) ok = d.set("Empresa", "Filename", m.empresaFile) && ok;
        ok = d.write("Coors", "AutoEscalado", Value::logical(m.lAutoScale)) && ok;
        ok = d.write("Coors", "Escalado", Value::number(m.nAutoScale)) && ok;
        // The exit write has always spelled this key in lower case; the read
        // matches either.
        ok = d.set("Printer", "name", m.cPrinter) && ok;
        ok = d.write("Printer", "Pijama", Value::logical(m.lReportPijama)) && ok;
        ok = d.write("Data", "AutoRefresh", Value::logical(m.lAutoRefresh)) && ok;
        return true;
    });
    return written && ok;
}

std::string ProgramSettings::defaultAeatDirectorio() {
#ifdef _WIN32
    return "c:\\Aeat";
#else
    // The same folder under the user's home: a drive letter means nothing here.
    const char* home = std::getenv("HOME");
    return pathToAnsi(fs::path(home && *home ? home : "/") / "Aeat");
#endif
}

std::string ProgramSettings::webServiceKey() const {
    std::string key = ini_.readText("Soporte", "ClaveServicioWeb");
    registerSecret(key);
    return key;
}

bool ProgramSettings::setWebServiceKey(std::string_view v) {
    registerSecret(v);
    return ini_.writeText("Soporte", "ClaveServicioWeb", v);
}

}  // namespace tallyra
