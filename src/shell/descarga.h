// Where the new version's installer is downloaded to: a name taken from the
// address's path alone, made safe for a file of the desktop, and a free name
// beside the desktop's own files (none is ever replaced). Headless.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tallyra {

// The name used when the address gives none that is safe.
constexpr const char* kNombreDescarga = "Tallyra-nueva-version";

// The last segment of the address's path (without query or fragment),
// percent-decoded; anything up to a separator of either kind goes, and so do
// leading dots and blanks, control characters and the characters no file name
// of the desktop may hold. Nothing left: kNombreDescarga. Program text.
std::string nombreDescarga(std::string_view url);

// `nombre` in the folder when nothing has that name; else the first free of
// "base (1).ext", "base (2).ext", ...
std::filesystem::path nombreLibre(const std::filesystem::path& carpeta, const std::string& nombre);

}  // namespace tallyra
