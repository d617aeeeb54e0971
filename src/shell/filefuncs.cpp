/*
 * Turns the program's text file names into system paths and answers the small file functions from
 * them. Every name goes through rutaDeTexto, which makes each "\" a "/" before ansiToPath converts
 * the text. FILEINFO reads one status of the path and answers a single column, and FILESIZE,
 * FILEDATE, FILETIME and FILEATTR call it with a fixed column. MEMOWRIT writes raw bytes through C
 * stdio, and msgNoSePuedeLeer turns an errno into the Spanish reason shown to the user.
 */
#include "shell/filefuncs.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/date.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace tallyra {

// Works on a copy, so "Datos\Caja\a.txt" becomes "Datos/Caja/a.txt" before the conversion, and a
// name mixing both separators ends with slashes only.
fs::path rutaDeTexto(std::string_view fileName) {
    std::string p(fileName);
    for (char& c : p)
        if (c == '\\') c = '/';
    return ansiToPath(p);
}

std::string msgNoSePuedeLeer(std::string_view fichero, int error) {
    std::string porque;
    switch (error) {
        case EACCES:
        case EPERM: porque = ansi(u8"No tiene permiso de lectura sobre él."); break;
        case EISDIR: porque = "En su lugar hay una carpeta."; break;
        case ENOENT: porque = "No existe."; break;
        case EINVAL: porque = "No es un fichero normal."; break;
        // An errno without its own text keeps its number, so error 28 gives "Error del sistema
        // 28.".
        default: porque = "Error del sistema " + std::to_string(error) + "."; break;
    }
    return "No se puede leer el fichero " + std::string(fichero) + ".\r\n\r\n" + porque;
}

bool MEMOWRIT(std::string_view fileName, std::string_view text) {
    // Binary mode, so line breaks in the text are written byte for byte with no translation.
    std::FILE* f = std::fopen(rutaDeTexto(fileName).c_str(), "wb");
    if (!f) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close flushes; a full disk shows up only there.
    bool closed = std::fclose(f) == 0;
    return written && closed;
}

bool LISDIR(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error_code overload answers false on a failed check instead of throwing; a plain file
    // counts as well as a directory.
    return fs::exists(rutaDeTexto(path), ec);
}

Value FILEINFO(std::string_view fileName, int column) {
    // A column outside 1-5 or an empty name answers nil before the disk is touched.
    if (column < kInfoName || column > kInfoAttr || fileName.empty()) return Value();
    fs::path path = rutaDeTexto(fileName);
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    // The status follows links, so a link to a file answers for that file, and a directory answers
    // nil for every column.
    if (ec || !fs::exists(st) || fs::is_directory(st)) return Value();

    switch (column) {
    case kInfoName: return Value::text(pathToAnsi(path.filename()));
    case kInfoSize: {
        auto size = fs::file_size(path, ec);
        return ec ? Value() : Value::integer(static_cast<std::int64_t>(size));
    }
    case kInfoDate:
    case kInfoTime: {
        auto written = fs::last_write_time(path, ec);
        if (ec) return Value();
        // The file clock is moved to the system clock before time_t, and the local time then puts
        // the date and time in the machine's time zone.
        std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(fs::file_time_type::clock::to_sys(written)));
        std::tm local{};
        localtime_r(&t, &local);
        // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
        if (column == kInfoDate) return Value::date(dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        return Value::text(buf);
    }
    default: {
        std::string attr;
        // Only the owner's write bit makes "R"; a leading dot adds "H", and "A" is always added,
        // so a writable visible file gives "A" and a read-only dot file "RHA".
        if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) attr += 'R';
        std::string name = pathToAnsi(path.filename());
        if (!name.empty() && name.front() == '.') attr += 'H';
        attr += 'A';
        return Value::text(attr);
    }
    }
}

Value FILESIZE(std::string_view fileName) { return FILEINFO(fileName, kInfoSize); }
Value FILEDATE(std::string_view fileName) { return FILEINFO(fileName, kInfoDate); }
Value FILETIME(std::string_view fileName) { return FILEINFO(fileName, kInfoTime); }
Value FILEATTR(std::string_view fileName) { return FILEINFO(fileName, kInfoAttr); }

}  // namespace tallyra
