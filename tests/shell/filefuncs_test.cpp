/*
 * Checks the shell's file functions against a fresh folder for each test. It covers writing text
 * exactly as given, telling existing entries from missing ones, and reading a file's name, size,
 * date, time and attribute letters, with a backslash accepted as a folder separator. The fixture
 * builds and removes each test's folder. Every path handed to the functions is built by path(),
 * which goes through ansiToPath and pathToAnsi, so names holding non-ASCII bytes are converted the
 * same way in the tests as in the checks.
 */
#include "shell/filefuncs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/date.h"
#include "core/text.h"
#include "shell/datefuncs.h"
#include "test_support/files.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {
class FileFunctions : public ::testing::Test {
protected:
    // The folder is removed before it is created, so files left by an earlier run that never
    // reached TearDown cannot leak into this test.
    void SetUp() override {
        const char* out = std::getenv("TALLYRA_TEST_OUTPUT");
        // One folder per test: ctest runs the tests of this suite side by side.
        dir_ = fs::path(out ? out : TALLYRA_BINARY_DIR) / "shell_files" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // The owner gets every right on the folder before removal, so remove_all can still enter it
    // and delete its entries whatever permissions a test changed.
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    // Gives the full path of a name inside the test folder, in the byte string form the shell
    // functions take.
    std::string path(const std::string& name) const { return pathToAnsi(dir_ / ansiToPath(name)); }
    static std::string read(const std::string& file) { return slurp(ansiToPath(file)); }
    fs::path dir_;
};
}  // namespace

TEST_F(FileFunctions, WritesTheTextByteForByte) {
    std::string file = path("Compa\xF1" "ia.txt");
    // The text mixes CRLF, non-ASCII bytes and a trailing control byte, so any newline translation
    // or end-of-text handling would change what is read back.
    std::string text = "l\xEDnea 1\r\nl\xEDnea 2\x1A";
    EXPECT_TRUE(MEMOWRIT(file, text));
    EXPECT_EQ(read(file), text);
    EXPECT_TRUE(MEMOWRIT(file, "x"));  // truncates
    EXPECT_EQ(read(file), "x");
    // Empty text still leaves a file of zero bytes rather than skipping the write.
    EXPECT_TRUE(MEMOWRIT(file, ""));
    EXPECT_EQ(fs::file_size(ansiToPath(file)), 0u);
    // A missing parent folder makes the write report failure.
    EXPECT_FALSE(MEMOWRIT(path("missing/folder.txt"), "x"));
    // A full disk shows only when the buffered bytes are flushed at the close.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(MEMOWRIT("/dev/full", "short text"));
    }
}

TEST_F(FileFunctions, DirectoryEntries) {
    MEMOWRIT(path("a.txt"), "12345");
    EXPECT_TRUE(LISDIR(pathToAnsi(dir_)));
    EXPECT_TRUE(LISDIR(pathToAnsi(dir_) + "/"));
    // LISDIR answers true for an existing file as well as a folder, with or without a trailing
    // slash. It answers false for a missing name or an empty string.
    EXPECT_TRUE(LISDIR(path("a.txt")));
    EXPECT_FALSE(LISDIR(path("none")));
    EXPECT_FALSE(LISDIR(""));
}

TEST_F(FileFunctions, EntryColumns) {
    std::string file = path("a\xF1" "o.txt");
    ASSERT_TRUE(MEMOWRIT(file, "12345"));
    // Kind 1 yields the bare file name, without its folder.
    EXPECT_EQ(FILEINFO(file, 1), Value::text("a\xF1" "o.txt"));
    EXPECT_EQ(FILESIZE(file), Value::integer(5));
    Value date = FILEDATE(file);
    ASSERT_TRUE(date.isDate());
    // A one-day tolerance keeps the check passing when the test runs across midnight.
    EXPECT_LE(std::abs(date.asDay() - todayDay()), 1);
    Value time = FILETIME(file);
    ASSERT_TRUE(time.isText());
    // The time comes back as eight characters with a colon after the first two.
    ASSERT_EQ(time.asText().size(), 8u);
    EXPECT_EQ(time.asText()[2], ':');
    // A plain writable file reports only the letter A.
    EXPECT_EQ(FILEATTR(file), Value::text("A"));

    // With every write bit removed the file reports R before A, and a name starting with a dot
    // reports H before A.
    fs::permissions(ansiToPath(file), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::string hidden = path(".oculto");
    MEMOWRIT(hidden, "");
    EXPECT_EQ(FILEATTR(hidden), Value::text("HA"));
    EXPECT_EQ(FILEATTR(file), Value::text("RA"));

    // Nil comes back for a missing file, for a folder, and for kinds 0 and 6.
    EXPECT_TRUE(FILEINFO(path("none.txt"), 2).isNil());
    EXPECT_TRUE(FILEINFO(pathToAnsi(dir_), 2).isNil());  // a folder is not a file
    EXPECT_TRUE(FILEINFO(file, 0).isNil());
    EXPECT_TRUE(FILEINFO(file, 6).isNil());
}

TEST_F(FileFunctions, ABackslashSeparatesFoldersAsASlashDoes) {
    fs::create_directories(dir_ / "carpeta");
    // The last separator is a backslash where a slash would normally be.
    const std::string barra = path("carpeta") + "\\f.txt";
    EXPECT_TRUE(MEMOWRIT(barra, "12345"));
    // The file is inside the folder, not one named with the backslash.
    EXPECT_EQ(read(path("carpeta/f.txt")), "12345");
    EXPECT_FALSE(fs::exists(dir_ / "carpeta\\f.txt"));
    struct Caso {
        const char* que;
        Value valor;
        Value esperado;
    };
    // Each result is computed once into the table, then compared under its own trace label so a
    // failure names the function.
    for (const Caso& c : {Caso{"FileSize", FILESIZE(barra), Value::integer(5)},
                          Caso{"FileAttr", FILEATTR(barra), Value::text("A")},
                          Caso{"FileInfo", FILEINFO(barra, kInfoName), Value::text("f.txt")},
                          Caso{"LIsDir of the file", Value::logical(LISDIR(barra)), Value::logical(true)},
                          Caso{"LIsDir of the folder", Value::logical(LISDIR(pathToAnsi(dir_) + "\\carpeta\\")),
                               Value::logical(true)}}) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(c.valor, c.esperado);
    }
    EXPECT_TRUE(FILEDATE(barra).isDate());
    EXPECT_TRUE(FILETIME(barra).isText());
}
