// Profile (INI) files, the program's settings files: "[Section]" headers and
// "key=value" lines in Windows-1252, read and written byte for byte. Section
// and key names match case-insensitively (a key written "name" updates the
// existing "Name"); section names keep their inner blanks; values keep their
// commas and inner blanks and lose their surrounding ones. Lines the program
// does not touch (comments, unknown sections) stay as they were.
//
// IniDocument is the text in memory; TIni is a file of it where every read
// looks at the file and every write replaces the whole file through a
// temporary one renamed into place, so a crash never leaves a half-written file
// and two holders of the same file never undo each other's changes. A file
// that is there but cannot be read is never written (the write would lose
// what it holds); a symbolic link to a regular file is written where it
// points; a settings file never gets write permission for group or others.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"

namespace tallyra {

class IniDocument {
public:
    IniDocument() = default;
    // Accepts CR LF, LF or CR line ends, and a UTF-8 byte-order mark in front
    // (kept for the way back).
    static IniDocument parse(std::string_view bytes);
    // Lines ended by CR LF.
    std::string serialize() const;

    // The raw value (blanks trimmed, one pair of enclosing quotes removed);
    // nullopt when the key is missing. The first of repeated keys wins.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // Writes the value (trimmed). False, and nothing changed, when the names or
    // the value cannot be stored: an empty key, a key holding "=" or starting
    // with ";" or "[", a section holding "]", or a line break anywhere.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool remove(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    // Section names in file order; a section's key/value pairs in file order.
    std::vector<std::string> sections() const;
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    // Typed access. A value is written as text: logical ".T."/".F.", numbers
    // as decimal text without trailing decimal zeros, dates as dd-mm-yyyy,
    // texts as they are. The default's type decides how a read converts: a
    // number takes the text's leading numeric value, a logical is true for
    // ".T.", "T", ".T", "T." or "." in any case, a date reads dd-mm-yyyy (the
    // empty date when it is not one), anything else answers the text. A
    // missing key answers the default.
    Value read(std::string_view section, std::string_view key, const Value& def) const;
    // Texts, numbers, logicals and dates; false for other kinds.
    bool write(std::string_view section, std::string_view key, const Value& v);

    bool empty() const { return lines_.empty(); }

private:
    std::vector<std::string> lines_;
    bool bom_ = false;
};

// The text a value is written as, and back.
std::optional<std::string> profileText(const Value& v);
Value profileValue(std::string_view text, const Value& def);
// The leading number of a text, as the run time's Val does ("12abc" is 12).
double profileNumber(std::string_view text);

class TIni {
public:
    explicit TIni(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    // The file as it stands; a missing or unreadable file reads as empty.
    IniDocument load() const;

    Value read(std::string_view section, std::string_view key, const Value& def) const;
    std::string readText(std::string_view section, std::string_view key, std::string_view def = {}) const;
    double readNumber(std::string_view section, std::string_view key, double def) const;
    bool readLogical(std::string_view section, std::string_view key, bool def) const;
    std::int32_t readDate(std::string_view section, std::string_view key, std::int32_t def) const;
    std::vector<std::string> sections() const { return load().sections(); }
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const {
        return load().entries(section);
    }

    // Each write replaces the file; false when the value cannot be stored, the
    // file is there but cannot be read (Unreadable) or it cannot be written
    // (the old file then stays as it was; errno tells why).
    bool write(std::string_view section, std::string_view key, const Value& v);
    bool writeText(std::string_view section, std::string_view key, std::string_view v);
    bool writeNumber(std::string_view section, std::string_view key, double v);
    bool writeLogical(std::string_view section, std::string_view key, bool v);
    bool writeDate(std::string_view section, std::string_view key, std::int32_t day);
    bool deleteKey(std::string_view section, std::string_view key);
    bool deleteSection(std::string_view section);

    // Several changes written as one replacement of the file; the change
    // answers false to leave the file untouched.
    bool update(const std::function<bool(IniDocument&)>& change);

    // The file is there, a regular one (or a link to one), and cannot be read:
    // reads give the defaults and writes are refused.
    bool Unreadable() const;
    // Where a write lands: the file a symbolic link leads to when that is a
    // regular file; else the name itself (anything else in its place is
    // replaced by a plain file).
    std::filesystem::path WriteTarget() const;

private:
    std::filesystem::path file_;
};

// The bytes of a regular file; nullopt when it is missing or cannot be read
// (errno tells why: EISDIR for a folder, EINVAL for anything else that is no
// regular file).
std::optional<std::string> readFileBytes(const std::filesystem::path& file);

// Replaces `file` with `bytes` through a temporary file in the same folder,
// flushed and renamed into place, so that a failure leaves the old file
// whole. An existing regular file keeps its permissions less `clearedBits`;
// a new one (or one in the place of something that is no regular file) gets
// `newFileMode` less the umask (by default readable by its owner only).
// Creates missing folders. False on a failure, errno telling why.
bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, unsigned newFileMode = 0600,
                     unsigned clearedBits = 0);

}  // namespace tallyra
