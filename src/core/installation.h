// Where this installation keeps its data, and its installation settings: the
// values that every run on the machine shares and that are secrets, above all
// the database password that keys every database file of the program.
//
// The settings live in one file, "Instalacion.cfg", in the data root (a copy
// delivered beside the program serves until the data root has its own). It is
// kept readable by its owner only. Nothing here logs or prints a value read
// from it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallyra::installation {

// Name of the installation settings file in a data root.
inline constexpr const char* kSettingsFileName = "Instalacion.cfg";
// Section and key of the database password in that file.
inline constexpr const char* kSettingsSection = "Instalacion";
inline constexpr const char* kDatabasePasswordKey = "ClaveBD";
// Every database password has this length (company files of other
// installations are keyed the same way).
inline constexpr std::size_t kDatabasePasswordLength = 13;

// The folder of the running program.
std::filesystem::path programDir();

struct DataRoot {
    std::filesystem::path path;
    // The data root is the per-user data folder, not the program's folder.
    bool useAppData = false;
};

// The data root: TALLYRA_HOME when it is set; else the program's folder when
// it holds Data/General.db and is writable; else $XDG_DATA_HOME/Tallyra
// (~/.local/share/Tallyra without XDG_DATA_HOME).
DataRoot dataRoot();

// The settings file of a data root, or of the program's folder when the data
// root has none; nullopt when neither exists.
std::optional<std::filesystem::path> settingsFile(const std::filesystem::path& root);

// Reads one value of the installation settings ("" for a missing key);
// nullopt when no settings file can be read. A settings file that others can
// read is made owner-only first.
std::optional<std::string> setting(const std::filesystem::path& root, std::string_view section,
                                   std::string_view key);

// The database password of the installation whose data root is `root`;
// nullopt when the settings give none of the right length.
std::optional<std::string> databasePassword(const std::filesystem::path& root);

// Writes the settings file of a data root from the delivered one (kept
// owner-only); false when there is nothing to copy or the copy fails. An
// existing file is kept.
bool installSettings(const std::filesystem::path& root, const std::filesystem::path& delivered);

}  // namespace tallyra::installation
