// The first run on a data root: a root without Data/General.db (a new
// TALLYRA_HOME, the per-user data folder on a first start) is set up from the
// template delivered with the program, before anything else reads or writes
// there. A root that cannot be set up is explained to the user; the program
// never starts on an empty one.
#pragma once

#include <filesystem>
#include <string>

namespace tallyra {

// Sets `root` up from the template folder (General.db and the installation
// settings): creates its folders, copies the settings unless the root has
// its own, and copies General.db, re-keyed when the root's settings hold
// another database password. A root that has its General.db is left alone.
// False when it cannot be done, with the reason for the user (Spanish,
// program text) in `error`.
bool prepareDataRoot(const std::filesystem::path& root, const std::filesystem::path& templateFolder,
                     std::string& error);

// Copies the user processes delivered with the program (its Procesos folder
// and the folders below it) into a data root's processes folder, never over
// a file that is there. False when a folder cannot be made; it is named in
// `failed`.
bool copyDeliveredProcesses(const std::filesystem::path& scriptDir, std::filesystem::path* failed = nullptr);

// Re-keys a database file (not open elsewhere) from one password to another.
bool rekeyDatabase(const std::filesystem::path& db, const std::string& from, const std::string& to);

// The program's own data root from the delivered template; on failure the
// reason is shown in a stop box and the answer is false.
bool prepareProgramDataRoot();

}  // namespace tallyra
