// Installation settings: the values that every run on this installation
// shares and that are secrets, above all the database password that keys
// every database file of the program (General.db, company files, archives).
//
// They live in one file, "Instalacion.cfg" (an INI file), in the data root;
// the copy delivered beside the program serves until the data root has its
// own. The file is kept readable by its owner only. A value read from it is
// registered as a secret (core/secrets.h) and is never logged or printed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallyra::installation {

inline constexpr const char* kSettingsFileName = "Instalacion.cfg";
inline constexpr const char* kSection = "Instalacion";
inline constexpr const char* kDatabasePasswordKey = "ClaveBD";
// Every database password of the program has this length.
inline constexpr std::size_t kDatabasePasswordLength = 13;
// The key that protects the FTP passwords kept in company files: 32 bytes,
// written as 64 hexadecimal digits.
inline constexpr const char* kFtpKeyKey = "ClaveFTP";
inline constexpr std::size_t kFtpKeyLength = 32;

// The settings file of a data root, else the one delivered in the program's
// folder or with its template; nullopt when there is none.
std::optional<std::filesystem::path> settingsFile(const std::filesystem::path& root);

// One value of the installation settings ("" for a missing key); nullopt when
// there is no settings file. A settings file that others may read is made
// owner-only before it is read.
std::optional<std::string> setting(const std::filesystem::path& root, std::string_view section,
                                   std::string_view key);

// The database password of the installation with that data root (by default
// the program's data root); nullopt when the settings hold none of the right
// length.
std::optional<std::string> databasePassword(const std::filesystem::path& root);
std::optional<std::string> databasePassword();
// The same read from one settings file, leaving its permissions alone (the
// delivered template's copy).
std::optional<std::string> fileSetting(const std::filesystem::path& file, std::string_view section,
                                       std::string_view key);
std::optional<std::string> databasePasswordIn(const std::filesystem::path& file);

// The FTP password key of the installation (32 bytes); nullopt when the
// settings hold none (or a malformed one). With `create`, an installation
// without one gets a new random key, written into the data root's settings
// file (made from the delivered one first, so the database password stays);
// nullopt then only when it cannot be stored. A malformed key is never
// replaced: the values protected under it would be lost.
std::optional<std::string> ftpPasswordKey(const std::filesystem::path& root, bool create);
std::optional<std::string> ftpPasswordKey(bool create);

// Gives a data root its settings file, copied from the delivered one (owner-
// only); an existing file is kept. False when there is nothing to copy or the
// copy fails.
bool installSettings(const std::filesystem::path& root, const std::filesystem::path& delivered);

// The template delivered with the program: a folder holding General.db and
// the installation settings (deliveredPath("template")).
inline constexpr const char* kTemplateFolder = "template";
std::filesystem::path templateDir();

}  // namespace tallyra::installation
