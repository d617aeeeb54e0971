/*
 * Answers platform questions from environment variables, /proc, POSIX calls and compile-time
 * macros. The data root is resolved on first use and cached under rootMutex, and setDataRoot
 * replaces the cached value. The delivered-folder override shares the same mutex. Build
 * descriptions come from macros with defaults for builds that do not define them.
 */
#include "framework/platform.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "core/text.h"
#include "framework/syserror.h"

#ifndef TALLYRA_VERSION
#define TALLYRA_VERSION "0.0"
#endif
#ifndef TALLYRA_BUILD
#define TALLYRA_BUILD ""
#endif
#ifndef TALLYRA_DEBUG_INFO
#define TALLYRA_DEBUG_INFO 0
#endif

namespace fs = std::filesystem;

namespace tallyra {

namespace {
// Guards both root and deliveredDir.
std::mutex rootMutex;
std::optional<DataRoot> root;

// A variable that is set but empty counts as unset.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

DataRoot resolveDataRoot() {
    // TALLYRA_HOME wins without any check that the folder exists.
    if (const char* home = env("TALLYRA_HOME")) return {fs::path(home), false};
    fs::path prog = programDir();
    std::error_code ec;
    // The program folder is used only when both tests hold: Data/General.db exists there, and
    // access() finds the folder writable. An error from exists counts as absent.
    if (!prog.empty() && fs::exists(prog / "Data" / "General.db", ec) && ::access(prog.c_str(), W_OK) == 0)
        return {prog, false};
    fs::path base;
    if (const char* xdg = env("XDG_DATA_HOME"))
        base = xdg;
    else if (const char* h = env("HOME"))
        base = fs::path(h) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return {base / "Tallyra", true};
}

const DataRoot& dataRoot() {
    std::lock_guard lock(rootMutex);
    // Only the first call resolves; later calls return the cached root without reading the
    // environment again.
    if (!root) root = resolveDataRoot();
    return *root;
}

void setDataRoot(fs::path dir, bool useAppData) {
    std::lock_guard lock(rootMutex);
    root = DataRoot{std::move(dir), useAppData};
}

std::string rootDir() {
    std::string s = pathToAnsi(dataRoot().dir);
    // "/home/u/Tallyra" becomes "/home/u/Tallyra/", and a path already ending in '/' is left
    // alone.
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

fs::path programFile() {
    std::error_code ec;
    // A failed read gives an empty path, so programDir() is empty too.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path programDir() { return programFile().parent_path(); }

namespace {
std::optional<fs::path> deliveredDir;
}

fs::path deliveredPath(const fs::path& relative) {
    {
        std::lock_guard lock(rootMutex);
        // The lock is held only while reading the override; the filesystem probes below run
        // without it. For /usr/bin/tallyra, the shared place is /usr/share/tallyra/<relative>.
        if (deliveredDir) return *deliveredDir / relative;
    }
    fs::path beside = programDir() / relative;
    std::error_code ec;
    if (fs::exists(beside, ec)) return beside;
    fs::path shared = programDir().parent_path() / "share" / "tallyra" / relative;
    if (fs::exists(shared, ec)) return shared;
    return beside;
}

void setDeliveredDir(fs::path dir) {
    std::lock_guard lock(rootMutex);
    if (dir.empty())
        deliveredDir.reset();
    else
        deliveredDir = std::move(dir);
}

std::string userName() {
    // The passwd entry of the effective user comes first, and USER only when there is none.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* u = env("USER")) return u;
    return {};
}

std::string computerName() {
    char buf[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even when the name is cut
    // short.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

// Maps errno values to Spanish texts in the program's character set; EEXIST shares the text for a
// path part that is a file. Unlisted codes give their number, as in "Error del sistema 5.".
std::string systemErrorText(int code) {
    switch (code) {
        case EACCES:
        case EPERM: return ansi(u8"No tiene permiso de escritura en ella.");
        case EROFS: return ansi(u8"Está en un disco de sólo lectura.");
        case ENOSPC:
        case EDQUOT: return ansi(u8"No queda espacio libre en el disco.");
        case ENOTDIR:
        case EEXIST: return ansi(u8"Una parte de la ruta es un fichero, no una carpeta.");
        case EISDIR: return ansi(u8"En su lugar hay una carpeta.");
        case ENOENT: return ansi(u8"La carpeta no existe.");
        case ENAMETOOLONG: return ansi(u8"La ruta es demasiado larga.");
        case EFBIG: return ansi(u8"El fichero supera el tamaño que se le permite.");
        default: return ansi(u8"Error del sistema ") + std::to_string(code) + ".";
    }
}

std::string programVersion() { return TALLYRA_VERSION; }
std::string programBuild() { return TALLYRA_BUILD; }
bool hasDebugInfo() { return TALLYRA_DEBUG_INFO != 0; }

std::string platformName() {
    utsname u{};
    // When uname fails the answer is just "Linux"; otherwise it is system, release and machine,
    // such as "Linux 6.1.0 x86_64".
    if (::uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string compilerName() {
#if defined(__clang__)
    return std::string("Clang ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("GNU C++ ") + __VERSION__;
#else
    return "C++";
#endif
}

std::string frameworkVersion() { return "Tallyra framework " + programVersion(); }
std::string runtimeVersion() { return "Tallyra xBase " + programVersion(); }

long long freeMemoryKb() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemAvailable:", 0) == 0) {
            // The 13 characters skipped are "MemAvailable:"; the number that follows is already in
            // kB. An unreadable file or a missing line gives 0.
            std::istringstream s(line.substr(13));
            long long kb = 0;
            s >> kb;
            return kb;
        }
    }
    return 0;
}

}  // namespace tallyra
