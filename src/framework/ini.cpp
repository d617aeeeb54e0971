/*
 * Reads and writes settings files made of [section] headers and key=value lines. IniDocument keeps
 * the file as its lines, with comments, blank lines, spelling and order, and classifies each line
 * again on every query; set, remove and removeSection edit those lines in place, so serialize
 * gives the file back with only the change. TIni works on a path: each read loads and parses the
 * whole file afresh, and each write goes through update, which reads, applies one change and
 * replaces the file atomically through a temporary file and a rename. profileText and profileValue
 * convert values to and from text, with the default value's type deciding how a text is read.
 */
#include "framework/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>

#include "core/date.h"
#include "core/files.h"
#include "framework/textmatch.h"
#include "storage/fileio.h"

namespace fs = std::filesystem;

namespace tallyra {

namespace {

// Section and key names compare without regard to case within
// Windows-1252, so "Año" and "AÑO" name the same key.
bool sameName(std::string_view a, std::string_view b) { return equalsNoCase(a, b); }

// Only space and tab count as blanks; other whitespace stays part of a name or value.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// What one line of the file is.
struct Line {
    // Other is a blank or comment line; a line without '=' still counts as an Entry, with an empty
    // value.
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // entry value, trimmed, quotes kept
};

// Comments start with ';' after trimming. A section name is what lies between '[' and the last
// ']', trimmed, and anything after that ']' is dropped; without a ']' the rest of the line is the
// name.
Line classify(std::string_view raw) {
    std::string_view s = trim(raw);
    if (s.empty() || s.front() == ';') return {};
    if (s.front() == '[') {
        std::size_t close = s.rfind(']');
        std::string_view inner = close == std::string_view::npos || close == 0 ? s.substr(1) : s.substr(1, close - 1);
        return {Line::Section, trim(inner), {}};
    }
    // The split is at the first '=', so "Path=a=b" gives key "Path" and value "a=b".
    std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) return {Line::Entry, s, {}};
    return {Line::Entry, trim(s.substr(0, eq)), trim(s.substr(eq + 1))};
}

// One pair of matching quotes is removed: 'x' and "x" both give x, while "x' and a lone quote stay
// as they are.
std::string unquote(std::string_view v) {
    if (v.size() >= 2 && isQuote(v.front()) && v.front() == v.back()) v = v.substr(1, v.size() - 2);
    return std::string(v);
}

bool hasBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// IniDocument ---------------------------------------------------------------

IniDocument IniDocument::parse(std::string_view bytes) {
    // Lines end at CR, LF or CRLF and are stored without their break; a last line with no break is
    // kept, and a final break adds no empty line, so "a\r\nb\n" gives "a" and "b".
    IniDocument doc;
    // An editor that saved the file as UTF-8 may have put its mark in front
    // of the first section's header.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) == kBom) {
        doc.bom_ = true;
        bytes.remove_prefix(kBom.size());
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            doc.lines_.emplace_back(bytes.substr(i));
            break;
        }
        doc.lines_.emplace_back(bytes.substr(i, end - i));
        i = end + 1;
        if (bytes[end] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
    }
    return doc;
}

std::string IniDocument::serialize() const {
    // Every line, the last included, is written with CRLF, so a file that used LF alone comes back
    // with CRLF; the mark is restored only when it was read.
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (const std::string& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// Names are trimmed and compare without case; the first matching entry wins, in whichever block of
// that section name it sits. An entry without '=' gives an empty text.
std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
    section = trim(section);
    key = trim(key);
    bool inSection = false;
    for (const std::string& raw : lines_) {
        Line l = classify(raw);
        if (l.kind == Line::Section)
            inSection = sameName(l.name, section);
        else if (l.kind == Line::Entry && inSection && sameName(l.name, key))
            return unquote(l.value);
    }
    return std::nullopt;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    value = trim(value);
    // Rejects what would read back as something else: a key that is empty, holds '=' or starts
    // with ';' or '[', a section holding ']', or a line break anywhere.
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[' ||
        section.find(']') != std::string_view::npos || hasBreak(section) || hasBreak(key) || hasBreak(value))
        return false;
    // A value that starts and ends with the same quote would lose them on the
    // way back; one more pair keeps it whole.
    std::string stored(value);
    // For example 'x', quotes included, is stored as "'x'" inside double quotes, and unquote gives
    // back 'x'.
    if (stored.size() >= 2 && isQuote(stored.front()) && stored.front() == stored.back()) stored = '"' + stored + '"';

    bool inSection = false;
    // Starts at the section's header, so a key added to an empty section goes right under it;
    // blank lines closing the section are passed over, so the new entry lands before them.
    std::optional<std::size_t> lastOfSection;  // last non-empty line of the section
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line l = classify(lines_[i]);
        if (l.kind == Line::Section) {
            // Only the first block of the section is searched; the next header ends it.
            if (inSection) break;
            inSection = sameName(l.name, section);
            if (inSection) lastOfSection = i;
            continue;
        }
        if (!inSection) continue;
        if (l.kind == Line::Entry && sameName(l.name, key)) {
            // Later duplicates of the key stay untouched; get finds this first one.
            lines_[i] = std::string(l.name) + "=" + stored;  // keeps the key's spelling in the file
            return true;
        }
        if (!trim(lines_[i]).empty()) lastOfSection = i;
    }
    std::string line = std::string(key) + "=" + stored;
    if (lastOfSection) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*lastOfSection + 1), std::move(line));
        return true;
    }
    // A new section goes at the end, after one blank line unless the file already ends with one.
    if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(line));
    return true;
}

// Only the first matching entry is removed; false when there is none.
bool IniDocument::remove(std::string_view section, std::string_view key) {
    section = trim(section);
    key = trim(key);
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line l = classify(lines_[i]);
        if (l.kind == Line::Section)
            inSection = sameName(l.name, section);
        else if (l.kind == Line::Entry && inSection && sameName(l.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// Every block under that section name goes, its header, comments and blank lines with it, up to
// the next header of another section; lines before the first header always stay.
bool IniDocument::removeSection(std::string_view section) {
    section = trim(section);
    bool removed = false;
    bool inSection = false;
    std::vector<std::string> kept;
    for (std::string& raw : lines_) {
        Line l = classify(raw);
        if (l.kind == Line::Section) inSection = sameName(l.name, section);
        if (inSection)
            removed = true;
        else
            kept.push_back(std::move(raw));
    }
    lines_ = std::move(kept);
    return removed;
}

std::vector<std::string> IniDocument::sections() const {
    // Each name is listed once, with its first spelling, in file order.
    std::vector<std::string> out;
    for (const std::string& raw : lines_) {
        Line l = classify(raw);
        if (l.kind != Line::Section) continue;
        bool seen = false;
        for (const std::string& s : out) seen = seen || sameName(s, l.name);
        if (!seen) out.emplace_back(l.name);
    }
    return out;
}

// The first value of a key wins, as with get.
std::vector<std::pair<std::string, std::string>> IniDocument::entries(std::string_view section) const {
    section = trim(section);
    std::vector<std::pair<std::string, std::string>> out;
    bool inSection = false;
    for (const std::string& raw : lines_) {
        Line l = classify(raw);
        if (l.kind == Line::Section) {
            inSection = sameName(l.name, section);
        } else if (l.kind == Line::Entry && inSection) {
            bool seen = false;
            for (const auto& e : out) seen = seen || sameName(e.first, l.name);
            if (!seen) out.emplace_back(std::string(l.name), unquote(l.value));
        }
    }
    return out;
}

Value IniDocument::read(std::string_view section, std::string_view key, const Value& def) const {
    std::optional<std::string> text = get(section, key);
    // An absent key gives the default unchanged; a present one is read in the default's type.
    if (!text) return def;
    return profileValue(*text, def);
}

bool IniDocument::write(std::string_view section, std::string_view key, const Value& v) {
    std::optional<std::string> text = profileText(v);
    // A value with no text form writes nothing and returns false.
    return text && set(section, key, *text);
}

// Conversions -----------------------------------------------------------------

double profileNumber(std::string_view s) {
    // Reads leading blanks, an optional sign, then digits with at most one point, stopping at the
    // first other character, with no exponent: " -12.50kg" gives -12.5, "1e3" gives 1, "1.2.3"
    // gives 1.2, "abc" gives 0.
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // "0" first, so ".5" reads; from_chars takes no sign and ignores the locale.
    std::string body = "0";
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9')
            body += c;
        else if (c == '.' && !point)
            point = true, body += c;
        else
            break;
    }
    double v = 0.0;
    std::from_chars(body.data(), body.data() + body.size(), v);
    return negative ? -v : v;
}

std::optional<std::string> profileText(const Value& in) {
    const Value& v = in.deref();
    switch (v.type()) {
        case ValueType::Logical:
            return std::string(v.asLogical() ? ".T." : ".F.");
        case ValueType::Number: {
            double n = v.asNumber();
            // Zero and non-finite numbers are written as "0".
            if (!std::isfinite(n) || n == 0.0) return std::string("0");
            char buf[400];
            // Fixed notation of the largest double takes a little over 300 digits, so the buffer
            // holds any finite value.
            auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
            std::string s(buf, r.ptr);
            // Trailing zeros and a bare point go: 12.500 gives "12.5", 3.0 gives "3".
            if (s.find('.') != std::string::npos) {
                while (s.back() == '0') s.pop_back();
                if (s.back() == '.') s.pop_back();
            }
            return s;
        }
        case ValueType::Date:
            // An empty date writes an empty text.
            return v.isEmptyDate() ? std::string() : formatDate(v.asDay());
        case ValueType::Text:
            return std::string(trim(v.asText()));
        default:
            // Other types have no text form and are not written.
            return std::nullopt;
    }
}

Value profileValue(std::string_view text, const Value& def) {
    switch (def.deref().type()) {
        case ValueType::Number:
            return Value::number(profileNumber(text));
        case ValueType::Logical: {
            // True for .T., T, .T, T. or a lone point in any case; any other text is false.
            std::string u = upper1252(trim(text));
            return Value::logical(u == ".T." || u == "T" || u == ".T" || u == "T." || u == ".");
        }
        case ValueType::Date: {
            std::optional<std::int32_t> d = parseDate(trim(text));
            // A date that does not parse reads as the empty day.
            return Value::date(d ? *d : kEmptyDay);
        }
        default:
            // Other default types take the text as it is.
            return Value::text(std::string(text));
    }
}

// TIni ----------------------------------------------------------------------

IniDocument TIni::load() const {
    // A missing or unreadable file reads as an empty document, so every read gives its default.
    std::optional<std::string> bytes = readFileBytes(file_);
    return bytes ? IniDocument::parse(*bytes) : IniDocument();
}

Value TIni::read(std::string_view section, std::string_view key, const Value& def) const {
    return load().read(section, key, def);
}

std::string TIni::readText(std::string_view section, std::string_view key, std::string_view def) const {
    // The raw text, unquoted, with no conversion.
    return load().get(section, key).value_or(std::string(def));
}

double TIni::readNumber(std::string_view section, std::string_view key, double def) const {
    return read(section, key, Value::number(def)).asNumber();
}

bool TIni::readLogical(std::string_view section, std::string_view key, bool def) const {
    return read(section, key, Value::logical(def)).asLogical();
}

std::int32_t TIni::readDate(std::string_view section, std::string_view key, std::int32_t def) const {
    return read(section, key, Value::date(def)).asDay();
}

fs::path TIni::WriteTarget() const {
    std::error_code ec;
    // The rename would replace a symlink with a plain file, so a link to a regular file is written
    // through to that file; a broken link or a link to anything else is replaced at its own path.
    if (!fs::is_symlink(file_, ec)) return file_;
    fs::path real = fs::canonical(file_, ec);
    return !ec && fs::is_regular_file(real, ec) ? real : file_;
}

bool TIni::Unreadable() const {
    std::error_code ec;
    // A missing path or one that is not a regular file is not reported unreadable; only a regular
    // file that fails to read is.
    if (!fs::is_regular_file(file_, ec)) return false;
    return !readFileBytes(file_).has_value();
}

bool TIni::update(const std::function<bool(IniDocument&)>& change) {
    const fs::path target = WriteTarget();
    std::optional<std::string> bytes = readFileBytes(target);
    std::error_code ec;
    if (!bytes) {
        // errno is saved because the filesystem check below may overwrite it.
        const int error = errno;
        // Written, it would hold only this change: everything else it holds would be lost.
        if (fs::is_regular_file(target, ec)) {
            errno = error;
            return false;
        }
    }
    // A missing file starts an empty document; when the change declines, nothing is written and
    // the file stays as it was.
    IniDocument doc = bytes ? IniDocument::parse(*bytes) : IniDocument();
    if (!change(doc)) return false;
    // Settings name what runs at once (the process shortcuts): nobody else may write them.
    return writeFileAtomic(target, doc.serialize(), 0600, S_IWGRP | S_IWOTH);
}

bool TIni::write(std::string_view section, std::string_view key, const Value& v) {
    return update([&](IniDocument& d) { return d.write(section, key, v); });
}
bool TIni::writeText(std::string_view section, std::string_view key, std::string_view v) {
    return update([&](IniDocument& d) { return d.set(section, key, v); });
}
bool TIni::writeNumber(std::string_view section, std::string_view key, double v) {
    return write(section, key, Value::number(v));
}
bool TIni::writeLogical(std::string_view section, std::string_view key, bool v) {
    return write(section, key, Value::logical(v));
}
bool TIni::writeDate(std::string_view section, std::string_view key, std::int32_t day) {
    return write(section, key, Value::date(day));
}
bool TIni::deleteKey(std::string_view section, std::string_view key) {
    return update([&](IniDocument& d) { return d.remove(section, key); });
}
bool TIni::deleteSection(std::string_view section) {
    return update([&](IniDocument& d) { return d.removeSection(section); });
}

// Whole files ---------------------------------------------------------------------

std::optional<std::string> readFileBytes(const fs::path& file) {
    // readRegularFile's errno is put back before returning nothing.
    FileBytes r = readRegularFile(file);
    // The failure's errno is left for the caller's message.
    if (!r.ok()) {
        errno = r.error;
        return std::nullopt;
    }
    return std::move(r.bytes);
}

bool writeFileAtomic(const fs::path& file, std::string_view bytes, unsigned newFileMode, unsigned clearedBits) {
    std::error_code ec;
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    // Errors are ignored here; a directory that still does not exist makes mkstemp fail below.
    fs::create_directories(dir, ec);

    mode_t mode;
    struct stat st {};
    // An existing file keeps its permission bits less clearedBits, so 0664 with group and other
    // write cleared becomes 0644; a new file gets newFileMode less the umask.
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777 & ~static_cast<mode_t>(clearedBits);
    } else {
        // As creating the file plainly would make it.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = static_cast<mode_t>(newFileMode) & ~mask;
    }

    // The temporary file sits in the same directory, so the rename stays within one filesystem and
    // replaces the file in one step: "settings.ini" gets a hidden ".settings.ini.XXXXXX", whose
    // X's mkstemp replaces.
    std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    // The bits are set and the bytes synced before the rename, so after a crash the file is either
    // the old one or the whole new one.
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && writeAll(fd, bytes.data(), bytes.size());
    ok = ok && syncFile(fd);
    // The errno of the first failing step is kept for the caller.
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tmpl.c_str(), file.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        // The caller tells why: the failure's reason, not the clean-up's.
        errno = error;
        return false;
    }
    // The rename itself must reach the disk too.
    syncDirectoryOf(file);
    return true;
}

}  // namespace tallyra
