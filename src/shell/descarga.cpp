/*
 * Helpers for a downloaded installer. They derive a local file name from its URL, pick the folder
 * it goes to, find a free name beside existing files, and check its SHA-256 fingerprint.
 * nombreDescarga keeps only the last path component of the URL, drops characters not allowed in
 * file names and falls back to kNombreDescarga. verificaInstalador hashes the file through
 * sha256Fichero and compares the result with the published fingerprint. motivoNoVerificado words
 * every outcome other than a match.
 */
#include "shell/descarga.h"

#include <cctype>
#include <fstream>
#include <system_error>

#include "core/text.h"
#include "storage/digest.h"

namespace tallyra {

namespace {

// The value of one hex digit in either case, or -1 for any other character, so the caller leaves
// that sequence undecoded.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        int hi = 0, lo = 0;
        // Only a '%' followed by two hex digits is decoded; anything else, such as "%zz", is
        // copied as it stands. E.g. "a%20b" becomes "a b".
        if (s[i] == '%' && i + 2 < s.size() && (hi = hexDigit(s[i + 1])) >= 0 && (lo = hexDigit(s[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool prohibido(unsigned char c) {
    // Control characters, DEL and the characters Windows forbids in names are dropped. '/' and '\'
    // need no test, since only the part after the last one is kept.
    return c < 0x20 || c == 0x7F || std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string nombreDescarga(std::string_view url) {
    // Query and fragment are cut first, so a '/' inside them cannot supply the name.
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    // Past the scheme and the host: only the path names the file.
    if (std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        std::size_t slash = path.find('/', scheme + 3);
        // A URL with a host but no path yields no name, so the fallback name applies.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    std::string name = percentDecoded(path);
    // Valid UTF-8 is converted by fromUtf8; any other bytes are kept as they are.
    if (isValidUtf8(name)) name = fromUtf8(name);
    // Both separators are looked for after decoding, so a decoded "%2F" still ends the folder
    // part.
    if (std::size_t sep = name.find_last_of("/\\"); sep != std::string::npos) name.erase(0, sep + 1);
    std::string safe;
    for (char c : name)
        if (!prohibido(static_cast<unsigned char>(c))) safe += c;
    // Leading dots and spaces are removed so the result never starts with a dot; trailing ones are
    // removed on the next line.
    std::size_t start = safe.find_first_not_of(". ");
    safe = start == std::string::npos ? std::string() : safe.substr(start);
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
    if (safe.empty()) return kNombreDescarga;
    // E.g. a long name ending in ".exe" keeps its extension, and the stem is cut to
    // kLargoMaximoDescarga minus 4 characters. A final dot part longer than 16 characters, dot
    // included, is not kept as an extension.
    if (safe.size() > kLargoMaximoDescarga) {
        // The start says what it is, the extension how it opens.
        std::size_t dot = safe.rfind('.');
        std::string ext = dot != std::string::npos && safe.size() - dot <= 16 ? safe.substr(dot) : std::string();
        std::string stem = safe.substr(0, kLargoMaximoDescarga - ext.size());
        while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
        // A stem emptied by the trimming is replaced by the default name before the extension.
        safe = stem.empty() ? kNombreDescarga + ext : stem + ext;
    }
    return safe;
}

std::filesystem::path carpetaDescarga(const std::vector<std::filesystem::path>& candidatas) {
    // The first candidate that is a folder, or can be made one, wins. Empty entries are skipped,
    // and an empty path means none of them worked.
    for (const std::filesystem::path& c : candidatas) {
        if (c.empty()) continue;
        std::error_code ec;
        if (std::filesystem::is_directory(c, ec)) return c;
        if (std::filesystem::create_directories(c, ec) && std::filesystem::is_directory(c, ec)) return c;
    }
    return {};
}

std::string dondeQueda(const std::filesystem::path& carpeta, const std::filesystem::path& escritorio) {
    // A plain path comparison: the desktop reached through another spelling is shown as a folder.
    if (carpeta == escritorio) return "su escritorio";
    return "la carpeta " + pathToAnsi(carpeta);
}

std::filesystem::path nombreLibre(const std::filesystem::path& carpeta, const std::string& nombre) {
    const std::filesystem::path base = ansiToPath(nombre);
    std::filesystem::path p = carpeta / base;
    std::error_code ec;
    // symlink_status makes a dangling link also block a name. E.g. with "X.db" taken, the next
    // tries are "X (1).db" and then "X (2).db".
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(p, ec)); ++n)
        p = carpeta / (base.stem().string() + " (" + std::to_string(n) + ")" + base.extension().string());
    return p;
}

std::string sha256Fichero(const std::filesystem::path& fichero) {
    std::ifstream in(fichero, std::ios::binary);
    if (!in) return {};
    Sha256 h;
    // Reads in 64 KiB blocks; the last, shorter read still hashes its gcount bytes.
    std::string buf(1 << 16, '\0');
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0) h.update(buf.data(), static_cast<std::size_t>(in.gcount()));
    }
    // A file that cannot be opened or read gives the empty string, which verificaInstalador
    // reports as Ilegible.
    if (in.bad()) return {};
    return h.hex();
}

Verificacion verificaInstalador(const std::filesystem::path& fichero, std::string_view sha256) {
    std::string esperada;
    // Whitespace is dropped and letters are lowered before the comparison.
    for (char c : sha256) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isspace(u)) esperada += static_cast<char>(std::tolower(u));
    }
    // A missing published fingerprint is its own outcome, not a pass, and the file is never read.
    if (esperada.empty()) return Verificacion::SinHuella;
    const std::string real = sha256Fichero(fichero);
    if (real.empty()) return Verificacion::Ilegible;
    return real == esperada ? Verificacion::Correcta : Verificacion::Distinta;
}

std::string motivoNoVerificado(Verificacion v, const std::string& donde) {
    // Every refusal ends by saying where the file stays, using the text the caller passes as
    // donde.
    const std::string queda = ansi(u8" El fichero de instalación no se ha iniciado y se encuentra en ") + donde + ".";
    switch (v) {
    case Verificacion::SinHuella:
        return ansi(u8"La nueva versión no publica la huella (SHA-256) de su instalación: no se puede verificar.") +
               queda;
    case Verificacion::Distinta:
        return ansi(u8"El fichero descargado no coincide con la huella (SHA-256) publicada para la nueva versión.") +
               queda;
    case Verificacion::Ilegible:
        return ansi(u8"No se pudo leer el fichero descargado para verificarlo.") + queda;
    case Verificacion::Correcta:
        break;
    }
    // Correcta has no message and gives an empty string.
    return {};
}

}  // namespace tallyra
