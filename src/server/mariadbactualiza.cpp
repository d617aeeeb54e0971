// The server database's upgrade (see mariadbactualiza.h).
#include "server/mariadbactualiza.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/interaction.h"
#include "core/text.h"
#include "server/mariadbcontaservicios.h"

namespace tallyra {

namespace fs = std::filesystem;

// processEvents after the callback keeps the window painted and responsive between the synchronous
// steps.
void ActualizacionServidor::estado(const std::string& texto) {
    if (OnEstado) OnEstado(texto);
    interaction().processEvents();
}

namespace {

// From version 16 sub-key B03 of the 190 means the civil servants' mutual
// societies; before it meant any other pension of key B.
constexpr int kVersionB03 = 16;

}  // namespace

bool ActualizacionServidor::Ejecuta() {
    cError.clear();
    cAvisos.clear();
    nVersionFinal = 0;
    TMariaDbDataSource* ds = srv_.Servidor();
    if (!ds) {
        cError = "No hay ninguna empresa activa";
        return false;
    }
    // Sets lWorking to true here and back to false on every return from this point, including the
    // error returns and any exception. The wizard reads this flag to refuse closing.
    struct Trabajando {
        bool& b;
        explicit Trabajando(bool& x) : b(x) { b = true; }
        ~Trabajando() { b = false; }
    } trabajando(lWorking);
    // The active company is closed before any schema step runs against the server.
    srv_.CerrarEmpresa();

    try {
        // The lowest version among the configuration rows is taken as the server's version. With
        // rows at 14 and 15, steps from 15 on are applied, and GREATEST in each step leaves the
        // row already at 15 unchanged.
        nVersionServidor = static_cast<int>(ds->QueryValue("SELECT MIN(Version) FROM emp_Config").asInteger());
    } catch (const RuntimeError&) {
        cError = ds->aErrors().empty() ? std::string() : ds->aErrors().back().message;
        ds->ClearErrors();
        return false;
    }

    const std::string defecto = srv_.cDataDir() + "Defecto.db";
    std::error_code ec;
    auto plantilla = srv_.NuevaConexion(defecto);
    plantilla->lReadToCache = false;
    Rows pasos;
    try {
        // Throwing 0 sends a missing template and a failed connection into the same cleanup and
        // message as a failed query.
        if (!fs::exists(ansiToPath(defecto), ec) || !plantilla->Connect()) throw 0;
        pasos = plantilla->QueryArray("SELECT Version, MySQL FROM Actualizaciones ORDER BY Version, rowid");
    } catch (...) {
        plantilla->lAbortOnErrors = false;
        plantilla->Disconnect();
        cError = "Error al conectar con " + defecto;
        return false;
    }
    plantilla->Disconnect();

    std::vector<std::pair<int, std::string>> aplicar;
    for (const Row& p : pasos) {
        const int v = static_cast<int>(p[0].asInteger());
        // Only steps above the server's version and up to the program's are kept. With the server
        // at 14, the program at 16 and rows 13 to 17, steps 15 and 16 run.
        if (v > nVersionServidor && v <= TContaServicios::kDBVersion)
            aplicar.emplace_back(v, p[1].isText() ? p[1].asText() : std::string());
    }
    // A later step may build on an earlier one whatever order the rows were added in.
    std::stable_sort(aplicar.begin(), aplicar.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The statements are the server's own: nothing to translate.
    const bool traducir = ds->lTraducir;
    // Translation stays off for all the steps and is restored on both the failure return and the
    // normal end.
    ds->lTraducir = false;
    int hechos = 0;
    for (const auto& [version, sql] : aplicar) {
        estado(ansi(u8"Procesando actualiazación de BD número: ") + std::to_string(version));
        try {
            ds->BeginTrans();
            ds->ExecuteScript(sql);
            // GREATEST never lowers a configuration row that is already past this step.
            ds->Execute("UPDATE emp_Config SET Version = GREATEST(Version, ?)", {Value::integer(version)});
            ds->CommitTrans();
        } catch (const RuntimeError&) {
            // The message gives the last version reached: the highest step applied, or the
            // starting version when no step committed.
            cError = (ds->aErrors().empty() ? std::string() : ds->aErrors().back().message) + "\r\n" +
                     ansi(u8"La base de datos puede haber quedado actualizada parcialmente (versión ") +
                     std::to_string(nVersionFinal ? nVersionFinal : nVersionServidor) + ").";
            ds->ClearErrors();
            try {
                // The rollback runs only if the failed step left a transaction open, and an error
                // from the rollback is discarded so cError keeps the step's message.
                if (ds->EnTransaccion()) ds->RollBackTrans();
            } catch (const RuntimeError&) {
                ds->ClearErrors();
            }
            ds->lTraducir = traducir;
            estado("Proceso terminado");
            return false;
        }
        nVersionFinal = std::max(nVersionFinal, version);
        if (OnProgreso) OnProgreso(++hechos, static_cast<int>(aplicar.size()));
    }
    // The B03 list is built only when the upgrade crosses version 16. Going from 15 to 16 lists
    // the third parties, while going from 16 to 17 does not.
    if (nVersionServidor < kVersionB03 && nVersionFinal >= kVersionB03) {
        try {
            for (const Row& r : ds->QueryArray(
                     "SELECT c.Nombre, t.Codigo, t.Nombre FROM emp_Terceros t JOIN emp_Config c ON c.Empresa = "
                     "t.Empresa WHERE t.Empresa <> 0 AND UPPER(TRIM(t.ClaveIrpf)) = 'B' AND TRIM(t.SubClaveIrpf) = "
                     "'03' ORDER BY c.Nombre, t.Codigo"))
                cAvisos += (r[0].isText() ? r[0].asText() : std::string()) + ansi(u8": el tercero ") +
                           std::to_string(r[1].asInteger()) + " (" + (r[2].isText() ? r[2].asText() : std::string()) +
                           ansi(u8") tiene la clave de percepción B03, que desde 2025 significa \"prestaciones de "
                                u8"mutualidades generales obligatorias de funcionarios\": revise su clave.") +
                           "\r\n";
        } catch (const RuntimeError&) {
            // The list is a help to the user: the upgrade itself is done.
            ds->ClearErrors();
        }
    }
    ds->lTraducir = traducir;
    estado("Proceso terminado");
    // When no step fell in the range, the run counts as a failure and Defecto.db is not renamed.
    if (nVersionFinal == 0) {
        cError = ansi(u8"Ninguna actualización ha sido realmente procesada");
        return false;
    }
    // The new template becomes the general database.
    const fs::path general = ansiToPath(srv_.cDataDir() + "General.db");
    // A failed rename only warns: the server is already upgraded, so the result stays true.
    fs::rename(ansiToPath(defecto), general, ec);
    if (ec)
        interaction().warning(ansi(u8"No se pudo renombar el fichero Default.db como General.db. Hágalo manualmente."),
                              "Tallyra");
    return true;
}

}  // namespace tallyra
