// Installation settings: the database password is read from the data root's
// settings file, which is kept owner-only; the data root follows TALLYRA_HOME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/installation.h"

namespace fs = std::filesystem;
using namespace tallyra;

namespace {

// Each test gets its own folder under the build tree, named after the test and wiped first, so
// files left by an earlier run cannot change the outcome.
class InstallationTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(TALLYRA_BINARY_DIR) / "test-output" / "installation" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Writes the file, then sets exactly the given permission bits, replacing whatever the umask
    // left.
    void write(const fs::path& file, const std::string& text, fs::perms perms) {
        std::ofstream(file, std::ios::binary) << text;
        fs::permissions(file, perms, fs::perm_options::replace);
    }
    fs::path root;
};

// Owner read-write plus group and others read: a file the code under test is expected to tighten.
constexpr auto kOpen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::others_read;

bool ownerOnly(const fs::path& f) {
    auto p = fs::status(f).permissions();
    return (p & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

}  // namespace

TEST_F(InstallationTest, ReadsThePasswordAndMakesTheFileOwnerOnly) {
    fs::path file = root / installation::kSettingsFileName;
    // The key under the other section must not be taken. Section and key names match in any letter
    // case and with surrounding spaces, lines may end in CR LF, and the value comes back trimmed.
    write(file, "; comment\r\n[Otra]\r\nClaveBD=wrong-section\r\n[ instalacion ]\r\n  clavebd = abcdefghijklm \r\n",
          kOpen);
    auto pw = installation::databasePassword(root);
    ASSERT_TRUE(pw.has_value());
    EXPECT_EQ(*pw, "abcdefghijklm");
    EXPECT_TRUE(ownerOnly(file));
}

TEST_F(InstallationTest, RefusesAPasswordOfTheWrongLengthOrAMissingFile) {
    EXPECT_FALSE(installation::databasePassword(root).has_value());
    // A five-letter value is refused, while the thirteen-letter values used in the other tests are
    // accepted.
    write(root / installation::kSettingsFileName, "[Instalacion]\nClaveBD=short\n", fs::perms::owner_all);
    EXPECT_FALSE(installation::databasePassword(root).has_value());
    // A key missing from an existing section answers an empty string, not nullopt; otherwise
    // value_or would give x.
    EXPECT_EQ(installation::setting(root, "Instalacion", "Otra").value_or("x"), "");
}

TEST_F(InstallationTest, InstallsTheDeliveredSettingsOwnerOnlyAndKeepsAnExistingFile) {
    fs::path delivered = fs::path(TALLYRA_SOURCE_DIR) / "data" / installation::kSettingsFileName;
    fs::path target = root / "sub" / installation::kSettingsFileName;
    ASSERT_TRUE(installation::installSettings(root / "sub", delivered));
    EXPECT_TRUE(ownerOnly(target));
    auto pw = installation::databasePassword(root / "sub");
    ASSERT_TRUE(pw.has_value());
    EXPECT_EQ(pw->size(), installation::kDatabasePasswordLength);

    // The second install keeps the existing file and its password, but still narrows the open
    // permissions.
    write(target, "[Instalacion]\nClaveBD=zzzzzzzzzzzzz\n", kOpen);
    ASSERT_TRUE(installation::installSettings(root / "sub", delivered));
    EXPECT_EQ(installation::databasePassword(root / "sub").value_or(""), "zzzzzzzzzzzzz");
    EXPECT_TRUE(ownerOnly(target));
}

TEST_F(InstallationTest, DataRootFollowsTallyraHome) {
    const char* old = std::getenv("TALLYRA_HOME");
    // The value is copied because setenv may overwrite the string getenv returned. The checks use
    // EXPECT rather than ASSERT, so the restore at the end still runs after a failure.
    std::string saved = old ? old : "";
    setenv("TALLYRA_HOME", root.c_str(), 1);
    auto dr = installation::dataRoot();
    EXPECT_EQ(dr.path, root);
    EXPECT_FALSE(dr.useAppData);
    unsetenv("TALLYRA_HOME");
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    dr = installation::dataRoot();
    EXPECT_EQ(dr.path, root / "xdg" / "Tallyra");
    EXPECT_TRUE(dr.useAppData);
    unsetenv("XDG_DATA_HOME");
    if (old) setenv("TALLYRA_HOME", saved.c_str(), 1);
}
