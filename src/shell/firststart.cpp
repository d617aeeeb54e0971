// Setting a data root up from the delivered template (see firststart.h).
#include "shell/firststart.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/ini.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "framework/syserror.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"

namespace fs = std::filesystem;

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

// A code of 0, when the failing call left errno unset, falls back to EACCES, so the message always
// carries a system reason.
std::string cannotWrite(const fs::path& root, int code) {
    return ansi(u8"No se puede preparar la carpeta de datos de Tallyra:") + kCrLf + kCrLf + pathToAnsi(root) + kCrLf +
           kCrLf + systemErrorText(code ? code : EACCES) + kCrLf + kCrLf +
           ansi(u8"Dé permiso de escritura sobre esa carpeta, o indique otra con la variable de entorno "
                u8"TALLYRA_HOME, y vuelva a iniciar el programa.");
}

std::string missing(const std::string& what, const fs::path& file) {
    return what + kCrLf + kCrLf + pathToAnsi(file) + kCrLf + kCrLf + ansi(u8"Vuelva a instalar Tallyra.");
}

void removeDatabase(const fs::path& db) {
    std::error_code ec;
    fs::remove(db, ec);
    // The "-journal" file beside the database goes too; both errors are ignored, so a missing
    // journal makes no difference.
    fs::remove(fs::path(db.string() + "-journal"), ec);
}

}  // namespace

// Two passes: the first walks the delivered tree collecting folders, skipping hidden entries and
// links; the second makes each folder under scriptDir and copies its regular files. A file that
// fails to copy is passed over; only a folder that cannot be made ends with false.
bool copyDeliveredProcesses(const fs::path& scriptDir, fs::path* failed) {
    const fs::path delivered = deliveredPath("Procesos");
    std::error_code ec;
    // Without a delivered folder there is nothing to copy, and that counts as success.
    if (!fs::is_directory(delivered, ec)) return true;
    // The build tree's data root is the program's folder: the samples are where they belong.
    if (fs::exists(scriptDir, ec) && fs::equivalent(delivered, scriptDir, ec)) return true;
    std::vector<fs::path> folders{delivered};
    // The walk stops at the first error of increment; the folders gathered so far are still
    // copied.
    for (auto it = fs::recursive_directory_iterator(delivered, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code ec2;
        const std::string name = it->path().filename().string();
        // Hidden folders and links to folders are not delivered processes.
        if (name.empty() || name.front() == '.' || it->is_symlink(ec2)) {
            // Keeps the iterator from going down into a hidden or linked folder, whose contents
            // would otherwise be gathered.
            if (it->is_directory(ec2)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec2)) folders.push_back(it->path());
    }
    for (const fs::path& folder : folders) {
        // The folder's place below the delivered one is kept, so delivered/Ventas/Mes lands in
        // scriptDir/Ventas/Mes.
        const fs::path target = scriptDir / fs::relative(folder, delivered, ec);
        fs::create_directories(target, ec);
        if (ec) {
            if (failed) *failed = target;
            return false;
        }
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            // A file already in the target is skipped, so a user's changed copy survives a later
            // run.
            if (!it->is_regular_file(ec2) || fs::exists(target / it->path().filename(), ec2)) continue;
            fs::copy_file(it->path(), target / it->path().filename(), ec2);
        }
    }
    return true;
}

// Connects with the old password and re-keys to the new one; Disconnect is attempted even after a
// failure, and its error is swallowed so the answer reflects only the connect and the re-key.
bool rekeyDatabase(const fs::path& db, const std::string& from, const std::string& to) {
    auto ds = NewDataSource(TContaServicios::kDBVersion, from, pathToAnsi(db));
    bool ok = false;
    try {
        ok = ds->Connect() && ds->Encrypt(to);
    } catch (const RuntimeError&) {
        ok = false;
    }
    try {
        ds->Disconnect();
    } catch (const RuntimeError&) {
    }
    return ok;
}

bool prepareDataRoot(const fs::path& root, const fs::path& templateFolder, std::string& error) {
    error.clear();
    std::error_code ec;
    const fs::path general = root / "Data" / "General.db";
    // A root that has General.db already is left alone, whatever else it holds.
    if (fs::exists(general, ec)) return true;

    const fs::path source = templateFolder / "General.db";
    const fs::path settings = templateFolder / installation::kSettingsFileName;
    std::optional<std::string> bytes = readFileBytes(source);
    // The template and its key are checked before anything is created, so a missing template
    // leaves the root untouched.
    if (!bytes || bytes->empty()) {
        error = missing(ansi(u8"No se encuentra la plantilla de datos que acompaña al programa:"), source);
        return false;
    }
    std::optional<std::string> templateKey = installation::databasePasswordIn(settings);
    if (!templateKey) {
        error = missing(ansi(u8"No se encuentra la configuración de la instalación que acompaña al programa:"),
                        settings);
        return false;
    }

    fs::create_directories(general.parent_path(), ec);
    // The user processes' folder too, where the processes page looks first.
    if (!ec) fs::create_directories(root / "Procesos", ec);
    if (ec) {
        error = cannotWrite(root, ec.value());
        return false;
    }
    // The settings first: they hold the password the database is keyed with.
    errno = 0;
    if (!installation::installSettings(root, settings)) {
        error = cannotWrite(root, errno);
        return false;
    }
    std::optional<std::string> rootKey = installation::databasePassword(root);
    if (!rootKey) {
        error = ansi(u8"La configuración de la instalación de la carpeta de datos no tiene una clave de base de "
                     u8"datos válida:") +
                kCrLf + kCrLf + pathToAnsi(root / installation::kSettingsFileName);
        return false;
    }
    errno = 0;
    // The template's bytes become General.db, still keyed with the template's password.
    if (!writeFileAtomic(general, *bytes)) {
        error = cannotWrite(root, errno);
        return false;
    }
    // A root that brought its own settings keeps its own password.
    if (*rootKey != *templateKey && !rekeyDatabase(general, *templateKey, *rootKey)) {
        // The unusable copy is removed, since an existing General.db would make the next call
        // return at once and never set it up again.
        removeDatabase(general);
        error = ansi(u8"No se pudo preparar la base de datos general con la clave de esta instalación:") + kCrLf +
                kCrLf + pathToAnsi(general);
        return false;
    }
    // The processes the program brings (the reports of the pages among them);
    // a root without them still works.
    copyDeliveredProcesses(root / "Procesos");
    return true;
}

bool prepareProgramDataRoot() {
    std::string error;
    if (prepareDataRoot(dataRoot().dir, installation::templateDir(), error)) return true;
    // The stop box shows the reason built by prepareDataRoot, titled "Tallyra".
    interaction().stop(error, "Tallyra");
    return false;
}

}  // namespace tallyra
