#include "scripting/atajos.h"

#include <algorithm>
#include <cstdlib>

#include "core/text.h"
#include "shell/settingsvalues.h"

namespace tallyra::scripting {

namespace {
std::string nombreCorto(const std::string& fichero) {
    std::size_t at = fichero.find_last_of("/\\");
    return at == std::string::npos ? fichero : fichero.substr(at + 1);
}
}  // namespace

std::vector<UserProc> leeAtajos(const TIni& ini) { return parseAtajosScript(atajosScriptEnOrden(ini)); }

std::string valorAtajo(const UserProc& a) {
    return a.caption + kSeparadorAtajo + a.file + kSeparadorAtajo + (a.runAtOnce ? ".T." : ".F.");
}

bool atajoValido(const UserProc& a) {
    return !a.caption.empty() && a.caption.find(kSeparadorAtajo) == std::string::npos &&
           a.file.find(kSeparadorAtajo) == std::string::npos;
}

bool escribeAtajos(TIni& ini, const std::vector<UserProc>& atajos) {
    if (!std::all_of(atajos.begin(), atajos.end(), atajoValido)) return false;
    return ini.update([&](IniDocument& doc) {
        doc.removeSection(kSeccionAtajos);
        for (std::size_t i = 0; i < atajos.size(); ++i)
            doc.set(kSeccionAtajos, std::to_string(i + 1), valorAtajo(atajos[i]));
        return true;
    });
}

bool anadeAtajo(TIni& ini, const std::string& fichero) {
    std::vector<UserProc> atajos = leeAtajos(ini);
    UserProc nuevo{nombreCorto(fichero), fichero, false};
    if (!atajoValido(nuevo)) return false;
    atajos.push_back(std::move(nuevo));
    return escribeAtajos(ini, atajos);
}

}  // namespace tallyra::scripting
