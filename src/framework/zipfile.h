// ZIP archives: the writer and the reader of the program's archives (the
// company transfer archive, downloads). Entries can be deflated at a chosen
// level and protected with the traditional PKWARE cipher, which every common
// unzip tool reads. Entry names are program text (Windows-1252); they are
// stored as UTF-8 and read back from UTF-8 or, when a name is not valid
// UTF-8, from its Windows bytes as written by older Windows tools.
//
// The reader never creates paths from entry names: extraction writes one
// entry into a target file the caller names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

typedef struct zip zip_t;

namespace tallyra {

struct ZipEntry {
    std::string name;  // as stored, Windows-1252 (folders included)
    std::uint64_t size = 0;
    bool encrypted = false;
    bool directory = false;  // the name ends with "/"
};

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();  // discards an archive that was not closed
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a new archive; an existing file of that name is replaced only
    // when Close succeeds.
    bool Open(const std::filesystem::path& archive);
    // Adds a file's bytes under the entry name, deflated at `level` (0-9) and,
    // with a password, enciphered with the traditional PKWARE cipher. The file
    // is read when the archive is closed.
    bool AddFile(const std::filesystem::path& file, std::string_view entryName, std::string_view password = {},
                 int level = 9);
    // Writes the archive; false (and nothing left behind) on failure.
    bool Close();
    void Discard();

    const std::string& Error() const { return error_; }

private:
    zip_t* za_ = nullptr;
    std::string error_;
};

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool Open(const std::filesystem::path& archive);
    void Close();
    const std::vector<ZipEntry>& Entries() const { return entries_; }
    // Writes the entry's bytes into `target`, which must not exist yet; it is
    // created readable by its owner only and removed again when extraction
    // fails (wrong password, damaged data, checksum mismatch, write error).
    bool Extract(std::size_t index, std::string_view password, const std::filesystem::path& target);

    const std::string& Error() const { return error_; }
    // The last failure was a missing or wrong password.
    bool WrongPassword() const { return wrongPassword_; }

private:
    zip_t* za_ = nullptr;
    std::vector<ZipEntry> entries_;
    std::string error_;
    bool wrongPassword_ = false;
};

}  // namespace tallyra
