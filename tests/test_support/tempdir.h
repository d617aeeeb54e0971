// A fresh folder under the test output area, removed when the test ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tallyra {

// Owns one folder; copying is deleted so only one object removes it.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TALLYRA_TEST_OUTPUT");
        std::filesystem::path root = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string tmpl = (root / "tmp.XXXXXX").string();
        // mkdtemp fills in the six X's in place, hence the writable buffer; if it fails the
        // program aborts instead of holding a folder that does not exist.
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tallyra
