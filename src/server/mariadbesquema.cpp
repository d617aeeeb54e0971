// Installing the server database (see mariadbesquema.h).
#include "server/mariadbesquema.h"

#include <fstream>
#include <sstream>

#include "core/error.h"
#include "core/text.h"
#include "server/mariadbdatasource.h"
#include "services/contaservicios.h"

namespace tallyra {

// Runs each SQL file that servidor.txt lists, in list order, as one script on the connection, with
// translation switched off and converted from UTF-8 to the session's Windows-1252. Blank lines and
// lines starting with "#" are skipped, and trailing carriage returns and spaces are trimmed. The
// first missing file or failing script stops the run, and error names that file.
bool InstalaEsquemaServidor(TMariaDbDataSource& ds, const std::filesystem::path& fuentes, std::string& error) {
    std::ifstream lista(fuentes / "servidor.txt");
    if (!lista) {
        error = "No se encuentra " + pathToAnsi(fuentes / "servidor.txt");
        return false;
    }
    // The sources are written for the server: nothing to translate.
    const bool traducir = ds.lTraducir;
    ds.lTraducir = false;
    std::string linea;
    bool ok = true;
    while (ok && std::getline(lista, linea)) {
        while (!linea.empty() && (linea.back() == '\r' || linea.back() == ' ')) linea.pop_back();
        if (linea.empty() || linea.front() == '#') continue;
        std::ifstream in(fuentes / linea, std::ios::binary);
        std::stringstream texto;
        texto << in.rdbuf();
        // Only a failed open sets this. An empty file reads as empty text and still runs.
        if (!in) {
            error = "No se encuentra " + pathToAnsi(fuentes / linea);
            ok = false;
            break;
        }
        try {
            // UTF-8 sources; the session speaks Windows-1252.
            ok = ds.ExecuteScript(fromUtf8(texto.str()));
        } catch (const RuntimeError&) {
            ok = false;
        }
        if (!ok) error = linea + ":\r\n" + connectionErrorText(&ds);
    }
    ds.lTraducir = traducir;
    return ok;
}

}  // namespace tallyra
