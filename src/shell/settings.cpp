#include "shell/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/secrets.h"
#include "core/text.h"
#include "framework/platform.h"
#include "framework/syserror.h"
#include "shell/filefuncs.h"
#include "shell/settingsvalues.h"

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

std::vector<std::string> atajosScriptEnOrden(const TIni& ini) {
    auto clave = [](const std::string& k) {
        char* end = nullptr;
        long n = std::strtol(k.c_str(), &end, 10);
        return !k.empty() && end && *end == '\0' && n >= 0 ? n : -1L;
    };
    auto entradas = ini.entries("Atajos Script");
    std::stable_sort(entradas.begin(), entradas.end(), [&](const auto& a, const auto& b) {
        long x = clave(a.first), y = clave(b.first);
        if (x < 0 || y < 0) return x >= 0 && y < 0;
        return x < y;
    });
    std::vector<std::string> out;
    for (auto& [key, value] : entradas) out.push_back(value);
    return out;
}

std::vector<std::string> UserSettings::atajosScript() const {
    std::vector<std::string> out;
    for (auto& [key, value] : ini_.entries("Atajos Script")) out.push_back(value);
    return out;
}

namespace {
// A stored number (its leading figures), or nullopt when the text does not start with one ("abc", "").
std::optional<double> numeroGuardado(const IniDocument& d, std::string_view section, std::string_view key) {
    std::optional<std::string> text = d.get(section, key);
    if (!text) return std::nullopt;
    std::size_t at = text->find_first_not_of(' ');
    if (at != std::string::npos && ((*text)[at] == '-' || (*text)[at] == '+')) ++at;
    if (at != std::string::npos && (*text)[at] == '.') ++at;
    if (at >= text->size() || (*text)[at] < '0' || (*text)[at] > '9') return std::nullopt;
    double v = profileNumber(*text);
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}
}  // namespace

double escaladoValido(std::optional<double> percent) {
    if (!percent) return 100;
    return std::clamp(std::round(*percent), kEscaladoMinimo, kEscaladoMaximo);
}

double splitterValido(std::optional<double> left) {
    if (!left || *left < 0 || *left > kSplitterMaximo) return 0;
    return std::round(*left);
}

std::optional<MainWindowSettings> loadMainWindowSettings(const UserSettings& s, std::string_view currentPrinter) {
    if (!s.exists()) return std::nullopt;
    // One read of the file for all the keys.
    IniDocument d = s.ini().load();
    MainWindowSettings m;
    m.frmCoors = d.read("Coors", "FrmCoors", Value::text("")).asText();
    // Values out of their range (edited by hand, or by another program) are
    // neither used nor written back at exit.
    m.splCoors = splitterValido(numeroGuardado(d, "Coors", "SplCoors"));
    m.empresaFile = d.read("Empresa", "Filename", Value::text("")).asText();
    m.lAutoScale = d.read("Coors", "AutoEscalado", Value::logical(false)).asLogical();
    m.nAutoScale = escaladoValido(numeroGuardado(d, "Coors", "Escalado"));
    m.cPrinter = d.read("Printer", "Name", Value::text(currentPrinter)).asText();
    m.lAutoRefresh = d.read("Data", "AutoRefresh", Value::logical(false)).asLogical();
    m.lReportPijama = d.read("Printer", "Pijama", Value::logical(false)).asLogical();
    return m;
}

bool saveMainWindowSettings(UserSettings& s, const MainWindowSettings& m, bool companyOpen) {
    // A value that cannot be stored is left out and does not stop the others.
    return s.ini().update([&](IniDocument& d) {
        d.set("Coors", "FrmCoors", m.frmCoors);
        d.write("Coors", "SplCoors", Value::number(m.splCoors));
        if (companyOpen) d.set("Empresa", "Filename", m.empresaFile);
        d.write("Coors", "AutoEscalado", Value::logical(m.lAutoScale));
        d.write("Coors", "Escalado", Value::number(m.nAutoScale));
        // The exit write has always spelled this key in lower case; the read
        // matches either.
        d.set("Printer", "name", m.cPrinter);
        d.write("Printer", "Pijama", Value::logical(m.lReportPijama));
        d.write("Data", "AutoRefresh", Value::logical(m.lAutoRefresh));
        return true;
    });
}

std::string msgAjustesNoGuardados(const TIni& ini, int error) {
    const std::string fichero = pathToAnsi(ini.file());
    if (ini.Unreadable())
        return msgNoSePuedeLeer(fichero, error) + "\r\n\r\n" +
               ansi(u8"No se ha guardado en él la configuración, para no perder lo que contiene.");
    return ansi(u8"No se pudo guardar la configuración en ") + fichero + "\r\n\r\n" + systemErrorText(error);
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

double ProgramSettings::tiempoMaximoScripts() const {
    constexpr double kDefecto = 10;
    std::string t = ini_.readText("Scripts", "TiempoMaximo");
    t.erase(0, std::min(t.size(), t.find_first_not_of(" \t")));
    t.erase(t.find_last_not_of(" \t") + 1);
    // Digits with one decimal point or comma and an optional sign; anything
    // else (a word, an exponent, nothing) is not read as some other bound.
    std::size_t i = t.size() > 0 && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool cifras = false, separador = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') cifras = true;
        else if ((t[i] == '.' || t[i] == ',') && !separador) separador = true;
        else return kDefecto;
    }
    if (!cifras) return kDefecto;
    std::string numero = t;
    std::replace(numero.begin(), numero.end(), ',', '.');
    return std::strtod(numero.c_str(), nullptr);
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
