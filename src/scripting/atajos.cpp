/*
 * Keeps the user-process shortcuts in the per-user settings and the run's memory. A save that the
 * file refuses leaves its list as the run's list, and atajosVigentes answers it until a later save
 * succeeds. Adding a shortcut extends that list and saves the whole of it again.
 */
#include "scripting/atajos.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/text.h"
#include "shell/settingsvalues.h"

namespace tallyra::scripting {

namespace {
// The last path component after either slash, so "C:\procs\cierre.prg" gives "cierre.prg". A path
// ending in a slash gives an empty caption, which atajoValido refuses.
std::string nombreCorto(const std::string& fichero) {
    std::size_t at = fichero.find_last_of("/\\");
    return at == std::string::npos ? fichero : fichero.substr(at + 1);
}

// Empty while the settings file holds the run's shortcuts; filled only by a failed save.
std::optional<std::vector<UserProc>>& atajosSinGuardar() {
    static std::optional<std::vector<UserProc>> lista;
    return lista;
}
}  // namespace

std::vector<UserProc> leeAtajos(const TIni& ini) { return parseAtajosScript(atajosScriptEnOrden(ini)); }

std::string valorAtajo(const UserProc& a) {
    // The three-part stored form, e.g. "Cierre#|#C:\p\cierre.prg#|#.F.".
    return a.caption + kSeparadorAtajo + a.file + kSeparadorAtajo + (a.runAtOnce ? ".T." : ".F.");
}

bool atajoValido(const UserProc& a) {
    return !a.caption.empty() && a.caption.find(kSeparadorAtajo) == std::string::npos &&
           a.file.find(kSeparadorAtajo) == std::string::npos;
}

bool escribeAtajos(TIni& ini, const std::vector<UserProc>& atajos) {
    // Checked before the file is touched: an entry holding the separator would split into other
    // parts when read back.
    if (!std::all_of(atajos.begin(), atajos.end(), atajoValido)) return false;
    return ini.update([&](IniDocument& doc) {
        // The section is removed first, so the keys of a longer old list do not outlive the new
        // one.
        doc.removeSection(kSeccionAtajos);
        for (std::size_t i = 0; i < atajos.size(); ++i)
            doc.set(kSeccionAtajos, std::to_string(i + 1), valorAtajo(atajos[i]));
        return true;
    });
}

std::vector<UserProc> atajosVigentes(const TIni& ini) {
    return atajosSinGuardar() ? *atajosSinGuardar() : leeAtajos(ini);
}

bool guardaAtajos(TIni& ini, const std::vector<UserProc>& atajos) {
    if (!std::all_of(atajos.begin(), atajos.end(), atajoValido)) return false;
    if (escribeAtajos(ini, atajos)) {
        // After a success the file again answers atajosVigentes.
        atajosSinGuardar().reset();
        return true;
    }
    // The file refused the list: it becomes the run's list.
    atajosSinGuardar() = atajos;
    return false;
}

std::string msgAtajosNoGuardados(const TIni& ini) {
    return "No se pudieron guardar los procesos de usuario en " + pathToAnsi(ini.file()) + "\r\n\r\n" +
           ansi(u8"El menú de procesos los mantendrá hasta que salga del programa.");
}

UserProc atajoDeFichero(const std::string& fichero) { return {nombreCorto(fichero), fichero, false}; }

bool anadeAtajo(TIni& ini, const std::string& fichero) {
    UserProc nuevo = atajoDeFichero(fichero);
    // An empty short name or a path holding the separator is refused before anything is read or
    // saved.
    if (!atajoValido(nuevo)) return false;
    std::vector<UserProc> atajos = atajosVigentes(ini);
    atajos.push_back(std::move(nuevo));
    return guardaAtajos(ini, atajos);
}

}  // namespace tallyra::scripting
