// Linux stand-ins for what the program asks of the operating system: who the
// user is, the machine's name, where the program and its data root live, and
// the texts that describe the build. The data root is decided here and nowhere
// else; everything under it (settings files, Data/, Procesos/, Error.log) is
// named from it.
#pragma once

#include <filesystem>
#include <string>

namespace tallyra {

struct DataRoot {
    std::filesystem::path dir;
    // True for the per-user data folder (the store-package analogue): the
    // program folder is not where the data lives.
    bool useAppData = false;
};

// TALLYRA_HOME when set; else the program's folder when it holds
// Data/General.db and is writable; else $XDG_DATA_HOME/Tallyra
// (~/.local/share/Tallyra). Decided on first use.
const DataRoot& dataRoot();
// The same rule applied now, without remembering the answer.
DataRoot resolveDataRoot();
// Sets the data root explicitly (a command-line choice, tests).
void setDataRoot(std::filesystem::path dir, bool useAppData = false);
// The data root as program text (Windows-1252), ending with a separator.
std::string rootDir();

// The running executable and its folder.
std::filesystem::path programFile();
std::filesystem::path programDir();

// A file or folder delivered with the program ("template", "help/Tallyra.html"):
// beside the program (a build tree, a portable copy), else in share/tallyra
// of an installed tree (<prefix>/bin/tallyra, <prefix>/share/tallyra). When
// neither exists, the place beside the program (for messages).
std::filesystem::path deliveredPath(const std::filesystem::path& relative);
// Points the lookup at one folder of the caller's (tests); empty restores it.
void setDeliveredDir(std::filesystem::path dir);

// The login name of the process's user; "" when it cannot be told.
std::string userName();
// The machine's host name.
std::string computerName();

// The program's version ("0.1") and build number ("" when the build has none).
std::string programVersion();
std::string programBuild();
// True in builds made with debugging information for the maker's own use
// (the "internal" flavour); release and test builds answer false.
bool hasDebugInfo();

// Descriptions for diagnostics: the operating system, the C++ compiler, the
// framework and its script run time.
std::string platformName();
std::string compilerName();
std::string frameworkVersion();
std::string runtimeVersion();
// Memory available to programs, in KB (0 when it cannot be told).
long long freeMemoryKb();

}  // namespace tallyra
