// Where the new version's installer is downloaded to: a name taken from the
// address's path alone, made safe for a file of the desktop, and a free name
// beside the desktop's own files (none is ever replaced); and the check a
// downloaded installer passes before it is started. Headless.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

// The name used when the address gives none that is safe.
constexpr const char* kNombreDescarga = "Tallyra-nueva-version";

// The last segment of the address's path (without query or fragment),
// percent-decoded; anything up to a separator of either kind goes, and so do
// leading dots and blanks, control characters and the characters no file name
// of the desktop may hold. Nothing left: kNombreDescarga. A name longer than
// kLargoMaximoDescarga characters keeps its start and its extension, so that
// any file system takes it (with a " (n)" added). Program text.
inline constexpr std::size_t kLargoMaximoDescarga = 80;
std::string nombreDescarga(std::string_view url);

// The folder the installer goes to: the first of `candidatas` (the desktop,
// the downloads folder, the home folder) that is a folder or can be made one;
// empty when none can.
std::filesystem::path carpetaDescarga(const std::vector<std::filesystem::path>& candidatas);
// Where the installer was left, as the messages say it: "su escritorio", or
// "la carpeta " + the folder when it is another one.
std::string dondeQueda(const std::filesystem::path& carpeta, const std::filesystem::path& escritorio);

// `nombre` in the folder when nothing has that name; else the first free of
// "base (1).ext", "base (2).ext", ...
std::filesystem::path nombreLibre(const std::filesystem::path& carpeta, const std::string& nombre);

// The installer is started only when its SHA-256 is the digest published
// with the version record (64 hexadecimal digits, either case).
enum class Verificacion {
    Correcta,    // the digests agree
    SinHuella,   // the record published none: not verified
    Distinta,    // another file than the one published
    Ilegible,    // the file could not be read
};
Verificacion verificaInstalador(const std::filesystem::path& fichero, std::string_view sha256);
// The file's SHA-256 in lower-case hexadecimal; empty when it cannot be read.
std::string sha256Fichero(const std::filesystem::path& fichero);
// Why an installer that failed its check is not started (program text);
// `donde` says where it stays (dondeQueda; by default the desktop).
std::string motivoNoVerificado(Verificacion v, const std::string& donde = "su escritorio");

}  // namespace tallyra
