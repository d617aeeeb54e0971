// Installation settings (see installation.h).
#include "framework/installation.h"

#include <system_error>

#include "core/secrets.h"
#include "framework/ini.h"
#include "framework/platform.h"

namespace tallyra::installation {

namespace fs = std::filesystem;

namespace {

// A settings file that group or others may read is made owner-only.
void keepOwnerOnly(const fs::path& file) {
    std::error_code ec;
    auto perms = fs::status(file, ec).permissions();
    if (ec) return;
    if ((perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

}  // namespace

std::optional<fs::path> settingsFile(const fs::path& root) {
    std::error_code ec;
    for (const fs::path& dir : {root, programDir(), templateDir()}) {
        if (dir.empty()) continue;
        fs::path f = dir / kSettingsFileName;
        if (fs::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

std::optional<std::string> fileSetting(const fs::path& file, std::string_view section, std::string_view key) {
    auto bytes = readFileBytes(file);
    if (!bytes) return std::nullopt;
    std::string value = IniDocument::parse(*bytes).get(section, key).value_or("");
    registerSecret(value);
    return value;
}

std::optional<std::string> setting(const fs::path& root, std::string_view section, std::string_view key) {
    auto file = settingsFile(root);
    if (!file) return std::nullopt;
    // The delivered copy of an installed tree stays readable by every user.
    std::error_code ec;
    if (fs::equivalent(file->parent_path(), root, ec)) keepOwnerOnly(*file);
    return fileSetting(*file, section, key);
}

namespace {
std::optional<std::string> validPassword(std::optional<std::string> value) {
    if (!value || value->size() != kDatabasePasswordLength) return std::nullopt;
    return value;
}
}  // namespace

std::optional<std::string> databasePassword(const fs::path& root) {
    return validPassword(setting(root, kSection, kDatabasePasswordKey));
}

std::optional<std::string> databasePasswordIn(const fs::path& file) {
    return validPassword(fileSetting(file, kSection, kDatabasePasswordKey));
}

std::optional<std::string> databasePassword() { return databasePassword(dataRoot().dir); }

bool installSettings(const fs::path& root, const fs::path& delivered) {
    fs::path target = root / kSettingsFileName;
    std::error_code ec;
    if (fs::exists(target, ec)) {
        keepOwnerOnly(target);
        return true;
    }
    auto bytes = readFileBytes(delivered);
    // A new file is created owner-only by writeFileAtomic.
    return bytes && writeFileAtomic(target, *bytes);
}

fs::path templateDir() { return deliveredPath(kTemplateFolder); }

}  // namespace tallyra::installation
