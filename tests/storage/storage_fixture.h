// A scratch folder per test for database files, and small helpers to look at
// the files' raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/datasource.h"

namespace tallyra::testing {

inline std::filesystem::path scratchDir() {
    // TALLYRA_TEST_OUTPUT, when set, replaces the temporary directory as the base folder.
    const char* out = std::getenv("TALLYRA_TEST_OUTPUT");
    std::filesystem::path base = out ? out : std::filesystem::temp_directory_path() / "tallyra-test";
    // This must be called while a test is running, because the current test's name picks the
    // folder.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Slashes, which appear in parameterized test names, would otherwise make nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::path dir = base / "storage" / name;
    // The folder is emptied on every call, so files left by an earlier run cannot affect the test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::vector<unsigned char> readBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    // A file that is missing or unreadable gives an empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

inline bool startsWithSqliteHeader(const std::vector<unsigned char>& b) {
    // The 16 bytes include the literal's terminating zero, which is the sixteenth byte of a plain
    // SQLite header.
    static const char h[16] = "SQLite format 3";
    return b.size() >= 16 && std::equal(h, h + 16, b.begin());
}

// A connection configured as the program configures its own.
inline void configureLikeProgram(XSQLiteDataSource& ds, const std::string& password) {
    ds.lDateAsString = true;
    ds.lAllowProcessMessages = false;
    ds.lAbortOnErrors = false;
    ds.lDisplayErrors = false;
    ds.SetPassword(password);
}

class StorageTest : public ::testing::Test {
protected:
    // Each test gets its own emptied folder before its body runs.
    void SetUp() override { dir = scratchDir(); }
    // Returns the name joined onto the test's folder.
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

}  // namespace tallyra::testing
