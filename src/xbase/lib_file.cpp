// File functions of the run-time library, on the POSIX file API. Paths are
// Windows-1252 texts as scripts write them; a backslash separates folders.
// Handles are the ones these functions opened (a script cannot read or close
// a descriptor the program holds). The engine's fileAccessCheck, when set,
// is asked before every path is touched; a refusal fails like access denied.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "core/date.h"
#include "core/files.h"
#include "core/text.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"

namespace tallyra::xbase {

namespace {

namespace fs = std::filesystem;

// The state the file functions share: handles opened by scripts and the
// last error code (FError).
struct FileTable {
    // Descriptors opened by FCREATE and FOPEN. Every function that takes a handle checks
    // membership here first, so a script can only read, write, seek or close a descriptor it got
    // through this table. FCLOSE removes it again.
    std::set<int> open;
    // DOS-style code, from dosError or a literal such as 5 or 6, of the last call that sets it.
    // FERROR reads it, and a success resets it to 0.
    int lastError = 0;
    // The lambdas share the table through a shared_ptr, so this runs when the last of them goes.
    // Any descriptor the script never closed is closed here.
    ~FileTable() {
        for (int fd : open) ::close(fd);
    }
};

// DOS-style error codes FError answers.
int dosError(int err) {
    // Maps errno to the code FError answers: ENOENT gives 2, EEXIST gives 80. An errno with no
    // case here passes through unchanged, so FError can answer a raw POSIX number.
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: return 4;
    case EACCES: case EPERM: case EROFS: return 5;
    case EBADF: return 6;
    case EEXIST: return 80;
    default: return err;
    }
}

// Parts of a path as splitFileName returns them. dir keeps its final separator and ext its dot, so
// dir + name + ext gives back the folder, name and extension.
struct FileName {
    std::string drive, dir, name, ext;
};

// "C:\\datos\\diario.txt": drive "C:", folder "C:\\datos\\", name "diario",
// extension ".txt". A name that starts with a dot has no extension.
FileName splitFileName(const std::string& path) {
    FileName f;
    // Either separator counts, and cut is the index of the last one.
    std::size_t cut = path.find_last_of("\\/");
    // With no separator, a ':' as second character makes the first two characters the folder:
    // "C:diario.txt" gives dir "C:" and base "diario.txt".
    if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
    f.dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    std::size_t dot = base.rfind('.');
    // dot > 0 is what keeps ".profile" a name with no extension. "a.b.c" splits at the last dot
    // into "a.b" and ".c".
    if (dot != std::string::npos && dot > 0) {
        f.name = base.substr(0, dot);
        f.ext = base.substr(dot);
    } else {
        f.name = base;
    }
    // The drive is filled only for a letter followed by a colon, so "1:x" gets the folder "1:"
    // from the rule above but no drive.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) f.drive = path.substr(0, 2);
    return f;
}

// Backslashes become slashes before the Windows-1252 text is converted to UTF-8. A drive prefix
// such as "C:" is left in the path as it stands.
std::string osPath(const std::string& ansiPath) {
    std::string p = ansiPath;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::string u = toUtf8(p);
    return u;
}

// Hands fileAccessCheck the script's own Windows-1252 path and whether it will be written; with no
// check set, every path passes. A refusal stores 5 in the table, so FError reports access denied,
// and the caller returns its own failure value.
bool allowed(Engine& e, FileTable& t, const std::string& path, bool write) {
    if (!e.fileAccessCheck || e.fileAccessCheck(path, write)) return true;
    t.lastError = 5;
    return false;
}

// Entries of a folder matching a mask ("*.txt", "data/??.dbf").
struct Entry {
    // Converted back from the UTF-8 directory entry.
    std::string name;  // Windows-1252
    // Filled by stat on the entry, so it describes what a symbolic link points to.
    struct stat st;
};
// Splits the converted mask at its last slash into folder and pattern. With no slash the current
// folder "." is searched, and "/x" searches the root. A folder that cannot be opened yields an
// empty list, not an error.
std::vector<Entry> listMatching(const std::string& ansiMask) {
    std::string mask = osPath(ansiMask);
    std::string dir = ".", pattern = mask;
    std::size_t slash = mask.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : mask.substr(0, slash);
        pattern = mask.substr(slash + 1);
    }
    // A mask ending in a separator, such as "data\\", lists everything in that folder.
    if (pattern.empty()) pattern = "*";
    std::vector<Entry> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    // Entries come in readdir's order, with no sorting.
    while (dirent* ent = readdir(d)) {
        std::string name = ent->d_name;
        // "." and ".." are never returned, even for a mask like ".*".
        if (name == "." || name == "..") continue;
        // Matching is done on the UTF-8 name, before the name is converted back.
        if (!wildcardMatch(pattern, name, true, true)) continue;
        Entry e;
        std::string full = dir + "/" + name;
        // An entry whose stat fails, such as a broken link, is silently left out.
        if (stat(full.c_str(), &e.st) != 0) continue;
        e.name = fromUtf8(name);
        out.push_back(std::move(e));
    }
    closedir(d);
    return out;
}

// A name with '*' or '?' is taken as a mask by FILE and DIRECTORY and refused by HB_FILEEXISTS.
bool hasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

}  // namespace

void registerFileFunctions(Engine& e) {
    // One table per registration: every lambda that captures it shares the same open handles and
    // FError code.
    auto table = std::make_shared<FileTable>();

    e.registerFunction("FILE", [table](Args& a) -> Value {
        if (!a.isText(0)) return Value::logical(false);
        const std::string& name = a.text(0);
        if (!allowed(a.engine(), *table, name, false)) return Value::logical(false);
        // With wildcards, the answer is true when any entry matches, folders included, since
        // listMatching does not filter them. Otherwise stat alone decides, so an existing folder
        // also answers true.
        if (hasWildcards(name)) return Value::logical(!listMatching(name).empty());
        struct stat st;
        return Value::logical(stat(osPath(name).c_str(), &st) == 0);
    }, kReadsFiles);
    e.registerFunction("FERASE", [table](Args& a) -> Value {
        if (!a.isText(0)) return Value::integer(-1);
        if (!allowed(a.engine(), *table, a.text(0), true)) return Value::integer(-1);
        // Every failure answers -1, and FError tells which one it was.
        if (std::remove(osPath(a.text(0)).c_str()) != 0) {
            table->lastError = dosError(errno);
            return Value::integer(-1);
        }
        table->lastError = 0;
        return Value::integer(0);
    }, kWritesFiles);
    e.registerFunction("FRENAME", [table](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return Value::integer(-1);
        // Both names are checked as writes: the target is created, and the source name goes away.
        if (!allowed(a.engine(), *table, a.text(0), true) || !allowed(a.engine(), *table, a.text(1), true))
            return Value::integer(-1);
        // POSIX rename replaces an existing target rather than failing.
        if (std::rename(osPath(a.text(0)).c_str(), osPath(a.text(1)).c_str()) != 0) {
            table->lastError = dosError(errno);
            return Value::integer(-1);
        }
        table->lastError = 0;
        return Value::integer(0);
    }, kWritesFiles);
    e.registerFunction("__COPYFILE", [table](Args& a) -> Value {
        // COPY FILE: a failure is the run time's open or create error.
        if (!a.isText(0) || !a.isText(1)) return a.argError(2010);
        // A refused path raises the same open error as a failed copy, with OS code 5. The error
        // names the source even when it was the target that was refused.
        if (!allowed(a.engine(), *table, a.text(0), false) || !allowed(a.engine(), *table, a.text(1), true)) {
            ErrorInfo err = baseError(gencode::Open, 2012, "COPY FILE", {a[0], a[1]}, false);
            err.fileName = a.text(0);
            err.osCode = 5;
            return a.engine().raise(std::move(err));
        }
        std::error_code ec;
        // The error_code overload reports failure in ec instead of throwing, and an existing
        // target is overwritten.
        fs::copy_file(osPath(a.text(0)), osPath(a.text(1)), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            // ec.value() goes to dosError as if it were an errno value.
            table->lastError = dosError(ec.value());
            ErrorInfo err = baseError(gencode::Open, 2012, "COPY FILE", {a[0], a[1]}, false);
            err.fileName = a.text(0);
            err.osCode = table->lastError;
            return a.engine().raise(std::move(err));
        }
        table->lastError = 0;
        return Value();
    }, kWritesFiles);
    // Only a regular file (a FIFO would wait for a writer, a device never
    // end), and no more than a text may hold whatever size it claims.
    e.registerFunction("MEMOREAD", [table](Args& a) -> Value {
        // A non-text argument answers "" without touching FError; a refusal has already stored 5.
        if (!a.isText(0) || !allowed(a.engine(), *table, a.text(0), false)) return Value::text("");
        // Reads at most kMaxTextSize bytes; a bigger regular file comes back as TooLarge.
        FileBytes f = readRegularFile(osPath(a.text(0)), kMaxTextSize);
        // An oversized file raises the text overflow error rather than returning a shortened text.
        if (f.result == FileBytes::Result::TooLarge) return a.engine().raise(textOverflow(a.name(), true));
        if (!f.ok()) {
            // A folder, FIFO or device reports 5; any other failure reports 2.
            table->lastError = f.result == FileBytes::Result::NotRegular ? 5 : 2;
            return Value::text("");
        }
        table->lastError = 0;
        return Value::text(std::move(f.bytes));
    }, kReadsFiles);
    e.registerFunction("MEMOWRIT", [table](Args& a) -> Value {
        // Answers .F. for a bad argument, a refusal or a failure, and never sets FError.
        if (!a.isText(0) || !a.isText(1) || !allowed(a.engine(), *table, a.text(0), true)) return Value::logical(false);
        // Written exactly: no end-of-file character is added.
        std::ofstream out(osPath(a.text(0)), std::ios::binary | std::ios::trunc);
        if (!out) return Value::logical(false);
        out.write(a.text(1).data(), static_cast<std::streamsize>(a.text(1).size()));
        out.close();
        // The stream is checked after close, so a failure while flushing also answers .F.
        return Value::logical(static_cast<bool>(out));
    }, kWritesFiles);
    e.registerFunction("FCREATE", [table](Args& a) -> Value {
        if (!a.isText(0) || !allowed(a.engine(), *table, a.text(0), true)) return Value::integer(-1);
        // O_TRUNC empties an existing file, and the 0666 mode is narrowed by the process umask.
        // O_CLOEXEC keeps the descriptor out of child processes.
        int fd = ::open(osPath(a.text(0)).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        table->lastError = fd < 0 ? dosError(errno) : 0;
        if (fd >= 0) table->open.insert(fd);
        // The handle a script sees is the raw descriptor number.
        return Value::integer(fd < 0 ? -1 : fd);
    }, kWritesFiles);
    e.registerFunction("FOPEN", [table](Args& a) -> Value {
        if (!a.isText(0)) return Value::integer(-1);
        // Only the low two bits are used. 0 is read, 1 write, 2 read-write, and 3 falls to
        // read-only in the flags below but still counts as a write for the access check. Mode 66
        // (64 + 2) gives 2, read-write.
        int mode = static_cast<int>(a.integer(1, 0)) & 3;
        if (!allowed(a.engine(), *table, a.text(0), mode != 0)) return Value::integer(-1);
        int flags = mode == 1 ? O_WRONLY : mode == 2 ? O_RDWR : O_RDONLY;
        // Files only: a FIFO or a device would block or never end.
        int fd = ::open(osPath(a.text(0)).c_str(), flags | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        // Anything but a regular file is closed again and reported as access denied (5).
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
            errno = EACCES;
        }
        // O_NONBLOCK is cleared again, so later reads and writes block as usual.
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        table->lastError = fd < 0 ? dosError(errno) : 0;
        if (fd >= 0) table->open.insert(fd);
        return Value::integer(fd < 0 ? -1 : fd);
    }, kReadsFiles);
    e.registerFunction("FREAD", [table](Args& a) -> Value {
        // A missing handle becomes -1, which is never in the table. A negative count is also
        // reported as a bad handle (6).
        int fd = static_cast<int>(a.integer(0, -1));
        long long n = a.integer(2, 0);
        if (!table->open.count(fd) || n < 0) {
            table->lastError = 6;
            return Value::integer(0);
        }
        // A count over kMaxTextSize raises the overflow error before any buffer is allocated.
        if (static_cast<unsigned long long>(n) > kMaxTextSize) return a.engine().raise(textOverflow(a.name(), true));
        std::string buf(static_cast<std::size_t>(n), '\0');
        // A single read, which may return fewer bytes than asked and returns 0 at end of file.
        ssize_t got = ::read(fd, buf.data(), buf.size());
        if (got < 0) {
            table->lastError = dosError(errno);
            return Value::integer(0);
        }
        table->lastError = 0;
        // The bytes read replace the start of the caller's buffer.
        std::string target = a.isText(1) ? a.text(1) : std::string();
        // A buffer shorter than what was read is padded with spaces, and a longer one keeps its
        // tail. Buffer "abcdef" with "XYZ" read gives "XYZdef".
        if (target.size() < static_cast<std::size_t>(got)) target.resize(static_cast<std::size_t>(got), ' ');
        target.replace(0, static_cast<std::size_t>(got), buf.data(), static_cast<std::size_t>(got));
        // The text goes back through the reference, and the answer is the count of bytes read.
        a.setRef(1, Value::text(target));
        return Value::integer(got);
    }, kReadsFiles);
    e.registerFunction("FREADSTR", [table](Args& a) -> Value {
        int fd = static_cast<int>(a.integer(0, -1));
        long long n = a.integer(1, 0);
        // Unlike FREAD, a bad handle or count leaves FError as it was. FREADSTR never sets FError.
        if (!table->open.count(fd) || n <= 0) return Value::text("");
        if (static_cast<unsigned long long>(n) > kMaxTextSize) return a.engine().raise(textOverflow(a.name(), true));
        std::string buf(static_cast<std::size_t>(n), '\0');
        ssize_t got = ::read(fd, buf.data(), buf.size());
        // An error and end of file both answer "".
        if (got <= 0) return Value::text("");
        buf.resize(static_cast<std::size_t>(got));
        std::size_t z = buf.find('\0');
        // The text stops at the first zero byte: reading "ab\0cd" gives "ab", though the file
        // position has moved past all five bytes.
        if (z != std::string::npos) buf.resize(z);
        return Value::text(buf);
    }, kReadsFiles);
    // hb_FReadLine(nHandle, @cLine, [aEndOfLines], [nMaxLength]): the next
    // line without its end (CR LF or LF unless told); 0, or -1 at the end
    // of the file with nothing read.
    e.registerFunction("HB_FREADLINE", [table](Args& a) -> Value {
        int fd = static_cast<int>(a.integer(0, -1));
        // An unknown handle empties the reference and answers -1, as at end of file, with FError
        // 6.
        if (!table->open.count(fd)) {
            table->lastError = 6;
            a.setRef(1, Value::text(""));
            return Value::integer(-1);
        }
        // The ends come from an array of texts or from a single text; empty texts are skipped.
        std::vector<std::string> ends;
        if (a.isArray(2))
            for (const Value& v : a[2].items())
                if (v.deref().isText() && !v.deref().asText().empty()) ends.push_back(v.deref().asText());
        if (a.isText(2) && !a.text(2).empty()) ends.push_back(a.text(2));
        // "\r\n" together with the longer-wins rule below makes CR LF end a line ahead of LF at
        // the same position.
        if (ends.empty()) ends = {"\r\n", "\n"};
        // The default is 65536 bytes, and any value below 1 falls back to it.
        long long maxLen = a.integer(3, 0x10000);
        if (maxLen < 1) maxLen = 0x10000;
        std::string line;
        bool any = false;
        // Reads in 4096-byte chunks, then seeks back over the unused bytes, which needs a seekable
        // descriptor; FOPEN only hands out regular files.
        char buf[4096];
        for (;;) {
            ssize_t got = ::read(fd, buf, sizeof buf);
            if (got < 0) {
                table->lastError = dosError(errno);
                break;
            }
            if (got == 0) break;
            any = true;
            std::size_t before = line.size();
            line.append(buf, static_cast<std::size_t>(got));
            // The earliest end of line in what was read (an end may straddle two reads).
            std::size_t from = before > 8 ? before - 8 : 0, at = std::string::npos, len = 0;
            for (const std::string& eol : ends) {
                std::size_t f = line.find(eol, from);
                // The earliest position wins, and on a tie the longer end wins. With "\r\n" and
                // "\r" both given, "a\r\nb" ends at 1 with length 2.
                if (f != std::string::npos && (f < at || (f == at && eol.size() > len))) {
                    at = f;
                    len = eol.size();
                }
            }
            // An end found beyond maxLen is not used; the line is cut at maxLen below instead.
            if (at != std::string::npos && at <= static_cast<std::size_t>(maxLen)) {
                // back counts the bytes read past the end mark. For "abc\ndef" in one read, at is
                // 3 and len 1, so back is 3 and the file is left at "d".
                off_t back = static_cast<off_t>(line.size() - at - len);
                if (back) ::lseek(fd, -back, SEEK_CUR);
                line.resize(at);
                a.setRef(1, Value::text(line));
                return Value::integer(0);
            }
            // With no end within maxLen, the line is cut to maxLen and the file set back to the
            // cut, so the next call goes on with the same line.
            if (line.size() >= static_cast<std::size_t>(maxLen)) {
                off_t back = static_cast<off_t>(line.size() - static_cast<std::size_t>(maxLen));
                if (back) ::lseek(fd, -back, SEEK_CUR);
                line.resize(static_cast<std::size_t>(maxLen));
                a.setRef(1, Value::text(line));
                return Value::integer(0);
            }
        }
        // At end of file or on a read error, the answer is what was gathered. That is 0 if
        // anything was read and -1 if nothing was.
        a.setRef(1, Value::text(line));
        return Value::integer(any ? 0 : -1);
    }, kReadsFiles);
    e.registerFunction("HB_FEOF", [table](Args& a) -> Value {
        int fd = static_cast<int>(a.integer(0, -1));
        if (!table->open.count(fd)) {
            table->lastError = 6;
            return Value::logical(true);
        }
        // At end means the position is at or past the size. A failing lseek or fstat also answers
        // .T., and an unknown handle answers .T. with FError 6.
        off_t pos = ::lseek(fd, 0, SEEK_CUR);
        struct stat st;
        if (pos < 0 || fstat(fd, &st) != 0) return Value::logical(true);
        return Value::logical(pos >= st.st_size);
    }, kReadsFiles);
    e.registerFunction("FWRITE", [table](Args& a) -> Value {
        int fd = static_cast<int>(a.integer(0, -1));
        if (!table->open.count(fd) || !a.isText(1)) {
            table->lastError = 6;
            return Value::integer(0);
        }
        const std::string& s = a.text(1);
        // A negative count becomes 0, and a count longer than the text is cut to its length. With
        // no number, the whole text is written.
        std::size_t n = a.isNumber(2) ? static_cast<std::size_t>(std::max<long long>(0, a.integer(2))) : s.size();
        if (n > s.size()) n = s.size();
        // A single write, which may put fewer than n bytes; FError is still 0 then.
        ssize_t put = ::write(fd, s.data(), n);
        table->lastError = put < 0 ? dosError(errno) : 0;
        return Value::integer(put < 0 ? 0 : put);
    }, kWritesFiles);
    e.registerFunction("FSEEK", [table](Args& a) -> Value {
        int fd = static_cast<int>(a.integer(0, -1));
        if (!table->open.count(fd)) {
            table->lastError = 6;
            return Value::integer(0);
        }
        int origin = static_cast<int>(a.integer(2, 0));
        // Origin 1 counts from the current position, 2 from the end, and any other value from the
        // start.
        int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
        off_t r = ::lseek(fd, static_cast<off_t>(a.integer(1, 0)), whence);
        table->lastError = r < 0 ? dosError(errno) : 0;
        // Answers the new position. A failure answers 0, which only FError tells apart from a seek
        // to the start.
        return Value::integer(r < 0 ? 0 : static_cast<long long>(r));
    }, kReadsFiles);
    e.registerFunction("FCLOSE", [table](Args& a) -> Value {
        int fd = static_cast<int>(a.integer(0, -1));
        // erase returns the count removed, so an unknown or already closed handle fails with 6 and
        // close is never called.
        if (!table->open.erase(fd)) {
            table->lastError = 6;
            return Value::logical(false);
        }
        // The handle has already left the table, even if close fails.
        bool ok = ::close(fd) == 0;
        table->lastError = ok ? 0 : dosError(errno);
        return Value::logical(ok);
    }, kReadsFiles);
    // Calls that never set the code, such as FREADSTR, MEMOWRIT, MAKEDIR and DIRREMOVE, leave the
    // earlier code in place.
    e.registerFunction("FERROR", [table](Args&) -> Value { return Value::integer(table->lastError); });
    e.registerFunction("DIRECTORY", [table](Args& a) -> Value {
        // A missing or empty mask lists the current folder.
        std::string mask = a.isText(0) && !a.text(0).empty() ? a.text(0) : std::string("*");
        if (!allowed(a.engine(), *table, mask, false)) return Value::array();
        // An attribute text with a 'D', in either case, includes folders.
        bool dirs = a.isText(1) && upperAscii(a.text(1)).find('D') != std::string::npos;
        // A bare folder name lists that folder.
        struct stat st;
        // A bare folder name gets "\\*" only when folders were not asked for. With "D", the folder
        // itself is listed as one entry.
        if (!hasWildcards(mask) && stat(osPath(mask).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !dirs)
            mask += "\\*";
        std::vector<Value> rows;
        for (const Entry& en : listMatching(mask)) {
            bool isDir = S_ISDIR(en.st.st_mode);
            if (isDir && !dirs) continue;
            std::tm tm{};
            time_t mt = en.st.st_mtime;
            // Date and time come from the modification time in local time. The only attributes are
            // "D" for a folder and "A" for anything else.
            localtime_r(&mt, &tm);
            char hms[16];
            std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
            // Each row is name, size, date, "hh:mm:ss" time and attribute.
            rows.push_back(Value::array({Value::text(en.name), Value::integer(static_cast<long long>(en.st.st_size)),
                                         Value::date(dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)),
                                         Value::text(hms), Value::text(isDir ? "D" : "A")}));
        }
        return Value::array(std::move(rows));
    }, kReadsFiles);
    e.registerFunction("MAKEDIR", [table](Args& a) -> Value {
        // The code is the answer itself, not FError. A refusal or a non-text argument answers 5.
        if (!a.isText(0) || !allowed(a.engine(), *table, a.text(0), true)) return Value::integer(5);
        // The 0777 mode is narrowed by the umask.
        int r = ::mkdir(osPath(a.text(0)).c_str(), 0777);
        return Value::integer(r == 0 ? 0 : dosError(errno));
    }, kWritesFiles);
    e.registerFunction("DIRREMOVE", [table](Args& a) -> Value {
        if (!a.isText(0) || !allowed(a.engine(), *table, a.text(0), true)) return Value::integer(5);
        // rmdir removes only an empty folder.
        int r = ::rmdir(osPath(a.text(0)).c_str());
        return Value::integer(r == 0 ? 0 : dosError(errno));
    }, kWritesFiles);
    e.registerFunction("HB_DIREXISTS", [table](Args& a) -> Value {
        if (!a.isText(0) || !allowed(a.engine(), *table, a.text(0), false)) return Value::logical(false);
        struct stat st;
        return Value::logical(stat(osPath(a.text(0)).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }, kReadsFiles);
    // Needs no table and asks no access check.
    e.registerFunction("CURDIR", [](Args&) -> Value {
        std::error_code ec;
        fs::path p = fs::current_path(ec);
        // If the current folder cannot be read, the answer is "".
        std::string s = ec ? std::string() : pathToAnsi(p);
        // The classic form: no leading separator.
        while (!s.empty() && s.front() == '/') s.erase(s.begin());
        return Value::text(s);
    }, kReadsFiles);
    // File names taken apart and put together (texts only; no file is
    // touched). Both "\\" and "/" separate folders; the folder keeps its
    // final separator and the extension its dot.
    e.registerFunction("HB_FNAMESPLIT", [](Args& a) -> Value {
        // A non-text argument gives every part empty.
        FileName f = splitFileName(a.isText(0) ? a.text(0) : "");
        // The references are filled in the order folder, name, extension, drive.
        a.setRef(1, Value::text(f.dir));
        a.setRef(2, Value::text(f.name));
        a.setRef(3, Value::text(f.ext));
        a.setRef(4, Value::text(f.drive));
        return Value();
    });
    e.registerFunction("HB_FNAMEDIR", [](Args& a) -> Value { return Value::text(splitFileName(a.isText(0) ? a.text(0) : "").dir); });
    e.registerFunction("HB_FNAMENAME", [](Args& a) -> Value { return Value::text(splitFileName(a.isText(0) ? a.text(0) : "").name); });
    e.registerFunction("HB_FNAMEEXT", [](Args& a) -> Value { return Value::text(splitFileName(a.isText(0) ? a.text(0) : "").ext); });
    // The folder is dropped; "a\\b.txt" gives "b.txt".
    e.registerFunction("HB_FNAMENAMEEXT", [](Args& a) -> Value {
        FileName f = splitFileName(a.isText(0) ? a.text(0) : "");
        return Value::text(f.name + f.ext);
    });
    // hb_FNameMerge(cDir, cName, cExt)
    e.registerFunction("HB_FNAMEMERGE", [](Args& a) -> Value {
        std::string dir = a.isText(0) ? a.text(0) : "", name = a.isText(1) ? a.text(1) : "", ext = a.isText(2) ? a.text(2) : "";
        // A backslash is added only when the folder does not already end in a separator or ':'.
        // "C:" + "x" + "txt" gives "C:x.txt", while "data" gives "data\\x.txt".
        if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
        if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
        return Value::text(dir + name + ext);
    });
    // hb_FNameExtSet(cFile, [cExt]): the extension replaced (removed without one);
    // hb_FNameExtSetDef(cFile, cExt): added only when the name has none.
    auto extSet = [](bool onlyWhenNone) {
        return [onlyWhenNone](Args& a) -> Value {
            FileName f = splitFileName(a.isText(0) ? a.text(0) : "");
            // A name that already has an extension is returned as passed, not rebuilt.
            if (onlyWhenNone && !f.ext.empty()) return a[0];
            std::string ext = a.isText(1) ? a.text(1) : "";
            if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
            // The drive is already part of dir. "a\\b.txt" with "dbf" gives "a\\b.dbf", and with
            // no extension it gives "a\\b".
            return Value::text(f.dir + f.name + ext);
        };
    };
    e.registerFunction("HB_FNAMEEXTSET", extSet(false));
    e.registerFunction("HB_FNAMEEXTSETDEF", extSet(true));
    // The separator of the folders of a path as scripts write them.
    e.registerFunction("HB_PS", [](Args&) -> Value { return Value::text("\\"); });
    e.registerFunction("HB_FILEEXISTS", [table](Args& a) -> Value {
        // Masks are refused outright, and only regular files count, unlike FILE.
        if (!a.isText(0) || hasWildcards(a.text(0)) || !allowed(a.engine(), *table, a.text(0), false)) return Value::logical(false);
        struct stat st;
        return Value::logical(stat(osPath(a.text(0)).c_str(), &st) == 0 && S_ISREG(st.st_mode));
    }, kReadsFiles);
    // The name is converted to UTF-8 and the value back. An unset variable answers the second
    // argument when it is a text, else "". A variable set to empty answers "".
    auto getenvFn = [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        const char* v = std::getenv(toUtf8(a.text(0)).c_str());
        if (!v) return a.isText(1) ? a[1] : Value::text("");
        return Value::text(fromUtf8(v));
    };
    // The same function is registered under two names.
    e.registerFunction("GETENV", getenvFn, kReadsEnvironment);
    e.registerFunction("HB_GETENV", getenvFn, kReadsEnvironment);
}

}  // namespace tallyra::xbase
