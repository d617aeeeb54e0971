// Installation settings (see installation.h).
#include "framework/installation.h"

#include <openssl/rand.h>

#include <system_error>

#include "core/secrets.h"
#include "framework/ini.h"
#include "framework/platform.h"

namespace tallyra::installation {

namespace fs = std::filesystem;

namespace {

// A settings file that group or others may read is made owner-only.
void keepOwnerOnly(const fs::path& file) {
    // Status follows a symbolic link, so the file it points to is checked and changed. A failed
    // status leaves the file alone. Replace sets exactly owner read and write, so a 0644 file
    // becomes 0600.
    std::error_code ec;
    auto perms = fs::status(file, ec).permissions();
    if (ec) return;
    if ((perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

// Two digits make one byte, in either case: "4A" gives 4*16+10 = 74. An odd length or any other
// character answers nullopt rather than a partial result.
std::optional<std::string> fromHex(std::string_view hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Lowercase, high half of each byte first, so byte 0xAB becomes "ab" and a 32-byte key becomes 64
// digits.
std::string toHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

// The data root comes first, then the program folder, then the template folder, and the first
// regular file wins. An empty folder is skipped: programDir() is empty when the executable's link
// cannot be read. A filesystem error counts as no file.
std::optional<fs::path> settingsFile(const fs::path& root) {
    std::error_code ec;
    for (const fs::path& dir : {root, programDir(), templateDir()}) {
        if (dir.empty()) continue;
        fs::path f = dir / kSettingsFileName;
        if (fs::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

// An unreadable file answers nullopt, like a missing one. A missing key gives "", and that value
// is registered as a secret too before it is returned.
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
    // Only the data root's own file is tightened. When equivalent fails (for example the root does
    // not exist), it answers false and nothing is changed.
    if (fs::equivalent(file->parent_path(), root, ec)) keepOwnerOnly(*file);
    return fileSetting(*file, section, key);
}

namespace {
// Only a value of exactly kDatabasePasswordLength (13) characters passes. "" and a 12-character
// value both answer nullopt.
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

std::optional<std::string> ftpPasswordKey(const fs::path& root, bool create) {
    std::optional<std::string> held = setting(root, kSection, kFtpKeyKey);
    // A present but malformed value returns nullopt here, before the create path, so it is never
    // overwritten. Only a missing or empty value goes on to create a key.
    if (held && !held->empty()) {
        auto key = fromHex(*held);
        if (!key || key->size() != kFtpKeyLength) return std::nullopt;
        return key;
    }
    if (!create) return std::nullopt;
    // The data root's own settings file receives the key; it starts as a
    // copy of the delivered one, so the database password stays with it.
    fs::path target = root / kSettingsFileName;
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        fs::path delivered = programDir() / kSettingsFileName;
        // When no delivered file exists, the update below creates a new file holding just the key.
        // A failed copy stops here, before any key is made.
        if (fs::is_regular_file(delivered, ec) && !installSettings(root, delivered)) return std::nullopt;
    }
    std::string key(kFtpKeyLength, '\0');
    // RAND_bytes answers 1 on success; on anything else no key is written.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1)
        return std::nullopt;
    std::string hex = toHex(key);
    // The update's result is not used: the reread below decides the answer.
    TIni(target).update([&](IniDocument& doc) {
        // Another run may have written one meanwhile: that one stays.
        std::optional<std::string> now = doc.get(kSection, kFtpKeyKey);
        if (now && !now->empty()) return false;
        return doc.set(kSection, kFtpKeyKey, hex);
    });
    // What the file holds now is the key, whoever wrote it.
    return ftpPasswordKey(root, false);
}

std::optional<std::string> ftpPasswordKey(bool create) { return ftpPasswordKey(dataRoot().dir, create); }

bool installSettings(const fs::path& root, const fs::path& delivered) {
    fs::path target = root / kSettingsFileName;
    std::error_code ec;
    // An existing file is kept as it is, only made owner-only, and its contents are not compared
    // with the delivered one.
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
