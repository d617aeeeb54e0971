/*
 * Makes a database file whole in itself by opening it through the program's services and switching
 * it out of write-ahead logging. The file must exist first, so no connection ever creates one.
 * `error` and `enUso` are reset on entry, so a caller always reads this call's outcome.
 */
#include "maintenance/entrega.h"

#include <filesystem>
#include <system_error>

#include "core/error.h"
#include "core/text.h"
#include "services/contaservicios.h"

namespace tallyra {

bool dejaFicheroSolo(const TContaServicios& srv, const std::string& ruta, std::string& error, bool* enUso) {
    error.clear();
    if (enUso) *enUso = false;
    std::error_code ec;
    // The error_code overload does not throw. A missing path and a folder both stop here.
    if (!std::filesystem::is_regular_file(ansiToPath(ruta), ec)) {
        error = "No existe el fichero " + ruta;
        return false;
    }
    auto ds = srv.NuevaConexion(ruta);
    bool ok = false;
    try {
        if (ds->Connect()) {
            // The count is discarded. The query only makes the file be read before the mode
            // changes.
            ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
            // Leaving the log's mode checkpoints it into the file.
            ok = ds->LeaveWriteAheadLog();
            if (!ok) {
                error = "El fichero " + ruta + ansi(u8" sigue en uso por otra conexión");
                if (enUso) *enUso = true;
            }
        } else {
            error = connectionErrorText(ds.get());
        }
    } catch (const RuntimeError&) {
        error = connectionErrorText(ds.get());
        ok = false;
    }
    // These two lines run after success, a refused mode change and an exception alike, so the
    // connection is always closed before returning.
    ds->lAbortOnErrors = false;
    ds->Disconnect();
    return ok;
}

}  // namespace tallyra
