// Data root and installation settings (see installation.h).
#include "core/installation.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "core/text.h"

namespace tallyra::installation {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Strips spaces and tabs at both ends, and also a trailing carriage return, so lines with CRLF
// endings read the same as lines with LF.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// Both names pass through upperAscii before comparing, so section and key lookups ignore whatever
// case upperAscii folds.
bool sameName(std::string_view a, std::string_view b) { return upperAscii(a) == upperAscii(b); }

// A settings file that group or others may read is made owner-only.
void keepOwnerOnly(const fs::path& file) {
    std::error_code ec;
    auto st = fs::status(file, ec);
    // When the status cannot be read, the permissions stay as they are; only a file with some
    // group or other bit set is rewritten to owner read and write.
    if (ec) return;
    if ((st.permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
        fs::permissions(file, kOwnerOnly, fs::perm_options::replace, ec);
}

bool writable(const fs::path& dir) { return ::access(dir.c_str(), W_OK) == 0; }

}  // namespace

fs::path programDir() {
    std::error_code ec;
    // When /proc/self/exe cannot be read, the current working directory stands in, and it may
    // differ from the program's folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return fs::current_path(ec);
    return exe.parent_path();
}

DataRoot dataRoot() {
    // An empty TALLYRA_HOME counts as unset; the program folder is used in place only if it both
    // holds Data/General.db and is writable.
    if (const char* home = std::getenv("TALLYRA_HOME"); home && *home) return {fs::path(home), false};
    fs::path prog = programDir();
    std::error_code ec;
    if (fs::exists(prog / "Data" / "General.db", ec) && writable(prog)) return {prog, false};
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / ".local" / "share";
    else
        base = prog;
    // With neither XDG_DATA_HOME nor HOME set, the per-user root ends up under the program folder
    // and is still flagged useAppData.
    return {base / "Tallyra", true};
}

std::optional<fs::path> settingsFile(const fs::path& root) {
    std::error_code ec;
    // The data root is searched first, so its own copy wins over the one beside the program; a
    // failed check counts as no file.
    for (const fs::path& dir : {root, programDir()}) {
        fs::path f = dir / kSettingsFileName;
        if (fs::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

std::optional<std::string> setting(const fs::path& root, std::string_view section, std::string_view key) {
    auto file = settingsFile(root);
    if (!file) return std::nullopt;
    // Permissions are tightened before the secret is read, even if opening the file then fails.
    keepOwnerOnly(*file);
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line, current;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        // A header without a closing bracket takes the rest of the line as its name; key lines
        // before any header belong to the section "".
        if (t.front() == '[') {
            std::size_t close = t.find(']');
            current = trim(std::string_view(t).substr(1, close == std::string::npos ? t.size() - 1 : close - 1));
            continue;
        }
        std::size_t eq = t.find('=');
        // Lines without "=" are skipped; the first matching key in a matching section wins, and
        // its value is trimmed too.
        if (eq == std::string::npos || !sameName(current, section)) continue;
        if (sameName(trim(std::string_view(t).substr(0, eq)), key)) return trim(std::string_view(t).substr(eq + 1));
    }
    // A readable file without the key answers "" rather than nullopt; databasePassword then
    // rejects that by its length.
    return std::string();
}

std::optional<std::string> databasePassword(const fs::path& root) {
    auto value = setting(root, kSettingsSection, kDatabasePasswordKey);
    if (!value || value->size() != kDatabasePasswordLength) return std::nullopt;
    return value;
}

bool installSettings(const fs::path& root, const fs::path& delivered) {
    std::error_code ec;
    fs::path target = root / kSettingsFileName;
    // An existing target is never overwritten, only made owner-only, so a newer delivered copy
    // does not replace it.
    if (fs::exists(target, ec)) {
        keepOwnerOnly(target);
        return true;
    }
    if (!fs::is_regular_file(delivered, ec)) return false;
    // A failure to create the folder is not checked here; it shows up when the ".part" file cannot
    // be opened.
    fs::create_directories(root, ec);
    // Created owner-only before the secret is written into it.
    fs::path part = target;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        fs::permissions(part, kOwnerOnly, fs::perm_options::replace, ec);
        std::ifstream in(delivered, std::ios::binary);
        // If no byte is copied (the delivered file is empty or will not open), this insertion sets
        // failbit on out, so the flush check below counts it as a failure and removes the partial
        // file.
        out << in.rdbuf();
        if (!out.flush()) {
            fs::remove(part, ec);
            return false;
        }
    }
    // Renaming within one folder replaces the target in a single step, so a reader never sees a
    // half-written settings file.
    fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace tallyra::installation
