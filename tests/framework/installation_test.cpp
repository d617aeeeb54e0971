// Installation settings: the database password is read from the data root's
// settings file, which is kept owner-only, and is registered as a secret.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/secrets.h"
#include "framework/installation.h"
#include "test_support/tempdir.h"

namespace fs = std::filesystem;
using namespace tallyra;

namespace {

// Sets the permission bits outright after writing. A test can then give the file loose or
// owner-only bits whatever the umask is.
void write(const fs::path& file, const std::string& text, fs::perms perms) {
    std::ofstream(file, std::ios::binary) << text;
    fs::permissions(file, perms, fs::perm_options::replace);
}

bool ownerOnly(const fs::path& f) {
    auto p = fs::status(f).permissions();
    // True only when no group or other bit is set at all, whether read, write or execute.
    return (p & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

// Owner read and write with group and other read (0644). Reading the settings must tighten this.
constexpr auto kReadableByAll = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read;

}  // namespace

TEST(Installation, ReadsThePasswordMakesTheFileOwnerOnlyAndRegistersTheSecret) {
    TempDir root;
    fs::path file = root.path() / installation::kSettingsFileName;
    // The wrong section also holds a ClaveBD, which must be ignored. The section and key match
    // despite their case, and the blanks around both are trimmed, giving the 13-character
    // password.
    write(file, "; comment\r\n[Otra]\r\nClaveBD=wrong-section\r\n[instalacion]\r\n  clavebd = abcdefghijklm \r\n",
          kReadableByAll);
    auto pw = installation::databasePassword(root.path());
    ASSERT_TRUE(pw.has_value());
    EXPECT_EQ(*pw, "abcdefghijklm");
    // Reading the password tightens the file to owner-only.
    EXPECT_TRUE(ownerOnly(file));
    EXPECT_EQ(redactSecrets("clave abcdefghijklm"), "clave " + std::string(kRedacted));
    // Unregisters the secret so it does not mask text in later tests.
    forgetSecret(*pw);
}

TEST(Installation, RefusesAMissingFileOrAPasswordOfTheWrongLength) {
    TempDir root;
    // With no settings file there is no password.
    EXPECT_FALSE(installation::databasePassword(root.path()).has_value());
    write(root.path() / installation::kSettingsFileName, "[Instalacion]\nClaveBD=short\n", fs::perms::owner_all);
    // "short" has the wrong length, so it is refused even though the key is there.
    EXPECT_FALSE(installation::databasePassword(root.path()).has_value());
    // A missing key in an existing section gives a present empty string, not nullopt, so
    // value_or("x") still yields "".
    EXPECT_EQ(installation::setting(root.path(), "Instalacion", "Otra").value_or("x"), "");
}

TEST(Installation, InstallsTheDeliveredSettingsOwnerOnlyAndKeepsAnExistingFile) {
    TempDir root;
    // The settings file shipped in the source tree's data folder.
    fs::path delivered = fs::path(TALLYRA_SOURCE_DIR) / "data" / installation::kSettingsFileName;
    fs::path target = root.path() / installation::kSettingsFileName;
    // The copy installed from the delivered file is owner-only and holds a password of the
    // expected length.
    ASSERT_TRUE(installation::installSettings(root.path(), delivered));
    EXPECT_TRUE(ownerOnly(target));
    auto pw = installation::databasePassword(root.path());
    ASSERT_TRUE(pw.has_value());
    EXPECT_EQ(pw->size(), installation::kDatabasePasswordLength);

    // A file already at the target is kept and not overwritten by the delivered one.
    write(target, "[Instalacion]\nClaveBD=zzzzzzzzzzzzz\n", kReadableByAll);
    ASSERT_TRUE(installation::installSettings(root.path(), delivered));
    EXPECT_EQ(installation::databasePassword(root.path()).value_or(""), "zzzzzzzzzzzzz");
    // Installing still tightens the kept file's permissions.
    EXPECT_TRUE(ownerOnly(target));
}

TEST(Installation, TheFtpKeyIsMadeOnceBesideTheDatabasePasswordAndNeverReplaced) {
    TempDir root;
    fs::path file = root.path() / installation::kSettingsFileName;
    write(file, "; keep me\r\n[Instalacion]\r\nClaveBD=abcdefghijklm\r\n", kReadableByAll);
    // Reading alone makes none.
    EXPECT_FALSE(installation::ftpPasswordKey(root.path(), false).has_value());
    auto key = installation::ftpPasswordKey(root.path(), true);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), installation::kFtpKeyLength);
    // Once made, the key is stored, and later calls of either kind return the same one.
    EXPECT_EQ(installation::ftpPasswordKey(root.path(), true), key);
    EXPECT_EQ(installation::ftpPasswordKey(root.path(), false), key);
    // The rest of the file stays, and it stays owner-only.
    EXPECT_EQ(installation::databasePassword(root.path()).value_or(""), "abcdefghijklm");
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("; keep me"), std::string::npos);
    EXPECT_TRUE(ownerOnly(file));
    // Another root gets another key.
    TempDir other;
    // Each root makes its own key.
    EXPECT_NE(installation::ftpPasswordKey(other.path(), true), key);

    // A malformed key is neither used nor replaced.
    write(file, "[Instalacion]\nClaveBD=abcdefghijklm\nClaveFTP=0123\n", fs::perms::owner_all);
    // "0123" has the wrong length. It is not returned and it is not replaced.
    EXPECT_FALSE(installation::ftpPasswordKey(root.path(), true).has_value());
    // The malformed value is still in the file, unchanged.
    EXPECT_EQ(installation::setting(root.path(), "Instalacion", "ClaveFTP").value_or(""), "0123");
}
