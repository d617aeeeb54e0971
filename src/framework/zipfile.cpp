// ZIP archives over libzip (see zipfile.h).
#include "framework/zipfile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/interaction.h"
#include "core/text.h"
#include "storage/fileio.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

// A stored name as program text: UTF-8 when it reads as UTF-8 (the flag of
// newer tools, and every ASCII name), else the Windows bytes of older tools.
std::string entryName(const char* raw) {
    // A null name reads as an empty name.
    std::string_view s(raw ? raw : "");
    return isValidUtf8(s) ? fromUtf8(s) : std::string(s);
}

// Falls back to "no archive" when there is no archive handle to ask.
std::string zipError(zip_t* za) { return za ? zip_error_strerror(zip_get_error(za)) : std::string("no archive"); }

// zip_open reports failure as a bare int code with no archive, so a temporary zip_error_t turns
// that code into text and is released again.
std::string openError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

}  // namespace

// Writer ------------------------------------------------------------------------

ZipWriter::~ZipWriter() { Discard(); }

bool ZipWriter::Open(const fs::path& archive) {
    // Drops any archive still open on this writer, together with its pending entries.
    Discard();
    error_.clear();
    int code = 0;
    // ZIP_TRUNCATE makes the archive start empty even when the file already exists.
    za_ = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za_) {
        error_ = openError(code);
        return false;
    }
    return true;
}

bool ZipWriter::AddFile(const fs::path& file, std::string_view entryName, std::string_view password, int level) {
    if (!za_) {
        error_ = "no archive";
        return false;
    }
    // Takes the whole file (start 0, length -1). The bytes are read at Close, so the file must
    // still exist then.
    zip_source_t* src = zip_source_file(za_, file.c_str(), 0, -1);
    if (!src) {
        error_ = zipError(za_);
        return false;
    }
    std::string name = toUtf8(entryName);
    // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing. If the add fails,
    // the archive has not taken the source, so it is freed here.
    zip_int64_t idx = zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        zip_source_free(src);
        error_ = zipError(za_);
        return false;
    }
    auto index = static_cast<zip_uint64_t>(idx);
    // The level goes to deflate unchanged; the default 9 is deflate's strongest.
    if (zip_set_file_compression(za_, index, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0) {
        error_ = zipError(za_);
        return false;
    }
    if (!password.empty()) {
        std::string pw(password);
        if (zip_file_set_encryption(za_, index, ZIP_EM_TRAD_PKWARE, pw.c_str()) != 0) {
            error_ = zipError(za_);
            return false;
        }
    }
    return true;
}

bool ZipWriter::Close() {
    if (!za_) return false;
    // Writing is where the entries are read and packed: the running
    // operation's progress follows it.
    zip_register_progress_callback_with_state(
        za_, 0.001,
        [](zip_t*, double share, void*) {
            // share runs from 0 to 1 and is reported in millionths, so 0.25 becomes 250000 of
            // 1000000. The callback fires each time progress moves by 0.001.
            reportProgress(static_cast<std::uint64_t>(share * 1000000), 1000000);
        },
        nullptr, nullptr);
    // When zip_close fails, the handle stays open, so it is discarded here and nothing written is
    // kept.
    if (zip_close(za_) != 0) {
        error_ = zipError(za_);
        zip_discard(za_);
        za_ = nullptr;
        return false;
    }
    // A successful zip_close frees the handle itself, so it is only forgotten here.
    za_ = nullptr;
    return true;
}

void ZipWriter::Discard() {
    if (za_) zip_discard(za_);
    za_ = nullptr;
}

// Reader ------------------------------------------------------------------------

ZipReader::~ZipReader() { Close(); }

void ZipReader::Close() {
    if (za_) zip_discard(za_);  // read only: nothing to write back
    za_ = nullptr;
    entries_.clear();
}

bool ZipReader::Open(const fs::path& archive) {
    // Reopening first drops the previous archive and its entry list.
    Close();
    error_.clear();
    wrongPassword_ = false;
    int code = 0;
    za_ = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!za_) {
        error_ = openError(code);
        return false;
    }
    zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_RAW returns the name bytes as stored, so entryName can decide between UTF-8
        // and Windows bytes.
        if (zip_stat_index(za_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0) {
            error_ = zipError(za_);
            Close();
            return false;
        }
        ZipEntry e;
        e.name = entryName(st.name);
        // The size is 0 when the archive does not report it.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        e.directory = !e.name.empty() && e.name.back() == '/';
        entries_.push_back(std::move(e));
    }
    return true;
}

bool ZipReader::Extract(std::size_t index, std::string_view password, const fs::path& target) {
    error_.clear();
    wrongPassword_ = false;
    // The index is checked against the entry list read by Open.
    if (!za_ || index >= entries_.size()) {
        error_ = "no such entry";
        return false;
    }
    std::string pw(password);
    // An empty password is passed as null, so no password is supplied.
    zip_file_t* zf = zip_fopen_index_encrypted(za_, index, 0, pw.empty() ? nullptr : pw.c_str());
    if (!zf) {
        int code = zip_error_code_zip(zip_get_error(za_));
        // Both a wrong password and a missing password set the flag.
        wrongPassword_ = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
        error_ = zipError(za_);
        return false;
    }
    // O_EXCL fails if the target already exists, and O_NOFOLLOW refuses a symbolic link at the
    // target. Mode 0600 makes the file readable and writable by its owner only.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = std::strerror(errno);
        zip_fclose(zf);
        return false;
    }
    // The entry is copied in 64 KiB chunks.
    std::vector<char> buf(1 << 16);
    bool ok = true;
    std::uint64_t total = 0;
    for (;;) {
        zip_int64_t got = zip_fread(zf, buf.data(), buf.size());
        if (got < 0) {
            error_ = zip_error_strerror(zip_file_get_error(zf));
            ok = false;
            break;
        }
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        // An entry that inflates beyond the size it declares stops here, so
        // a check of that size before extracting holds.
        if (total > entries_[index].size) {
            error_ = "entry size mismatch";
            ok = false;
            break;
        }
        // writeAll receives only the bytes this read returned.
        if (!writeAll(fd, buf.data(), static_cast<std::size_t>(got))) {
            error_ = std::strerror(errno);
            ok = false;
            break;
        }
    }
    // zip_fclose failing is reported only when no earlier error was recorded, so the first
    // failure's text is the one kept.
    if (zip_fclose(zf) != 0 && ok) {
        error_ = "damaged entry";
        ok = false;
    }
    // Output shorter than the declared size also fails the extraction.
    if (ok && total != entries_[index].size) {
        error_ = "entry size mismatch";
        ok = false;
    }
    // The file is synced before it is closed, so a true result means the data has reached the
    // disk.
    if (ok && !syncFile(fd)) {
        error_ = std::strerror(errno);
        ok = false;
    }
    ::close(fd);
    // Every failure after the file was created removes it again; an error during removal is
    // ignored through ec.
    if (!ok) {
        std::error_code ec;
        fs::remove(target, ec);
    }
    return ok;
}

}  // namespace tallyra
