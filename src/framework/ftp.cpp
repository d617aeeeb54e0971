/*
 * Runs the FTP operations of TFTP over one libcurl easy handle, created on first use and kept for
 * the session until Close. Each operation checks its remote path with usable, calls perform (which
 * resets the handle and applies the shared options in common), adds its own options, then runs the
 * transfer with run. Failures go through fail, which removes registered secrets from the reason
 * and answers false. Upload and Download hand libcurl a state struct whose callbacks move the file
 * in blocks and ask the caller's progress function before each one.
 */
#include "framework/ftp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "core/secrets.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/net.h"
#include "framework/platform.h"
#include "framework/textmatch.h"

namespace tallyra {

namespace {

CURL* handle(void* p) { return static_cast<CURL*>(p); }

// Letters, digits, '.', '-' and '_': the only characters ValidServer accepts in a host name.
bool hostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// One to five decimal digits: "2121" passes, "" and "212121" do not.
bool allDigits(std::string_view s) {
    return !s.empty() && s.size() <= 5 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Shared between Upload and readBlock for one transfer; `started` tells Upload whether libcurl
// ever asked for data.
struct UploadState {
    std::FILE* file = nullptr;
    std::uint64_t sent = 0;
    std::uint64_t total = 0;
    const TFTP::Progress* progress = nullptr;
    bool cancelled = false;
    bool started = false;
};

// libcurl's read callback for an upload. The progress function is asked first, with the bytes sent
// so far; false aborts the transfer. A read of 0 bytes at the end of the file tells libcurl the
// upload is complete.
std::size_t readBlock(char* buffer, std::size_t size, std::size_t count, void* p) {
    auto* s = static_cast<UploadState*>(p);
    s->started = true;
    if (s->progress && *s->progress && !(*s->progress)(s->sent, s->total)) {
        s->cancelled = true;
        return CURL_READFUNC_ABORT;
    }
    // At most one block per call, whatever libcurl offers: asked for 65536 bytes, it reads 32768.
    std::size_t room = std::min(size * count, TFTP::kBlockSize);
    std::size_t got = std::fread(buffer, 1, room, s->file);
    s->sent += got;
    return got;
}

// Shared between Download and writeBlock; `cancelled` and `localFailed` tell Download why the
// transfer stopped.
struct DownloadState {
    std::FILE* file = nullptr;
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    const TFTP::Progress* progress = nullptr;
    bool cancelled = false;
    bool localFailed = false;
};

// Answering fewer bytes than libcurl handed over makes it fail the transfer, so 0 both cancels and
// reports a local write error.
std::size_t writeBlock(char* data, std::size_t size, std::size_t count, void* p) {
    auto* s = static_cast<DownloadState*>(p);
    if (s->progress && *s->progress && !(*s->progress)(s->received, s->total)) {
        s->cancelled = true;
        return 0;
    }
    std::size_t n = size * count;
    if (std::fwrite(data, 1, n, s->file) != n) {
        s->localFailed = true;
        return 0;
    }
    s->received += n;
    return n;
}

// Swallows the body so a query that needs only the headers writes nothing.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Appends every chunk of a listing to the std::string passed as write data.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* p) {
    static_cast<std::string*>(p)->append(data, size * count);
    return size * count;
}

// A file handle closed on every way out.
struct File {
    // The file is opened in binary mode; `f` stays null when opening fails, and the caller checks
    // it.
    explicit File(const std::filesystem::path& p, const char* mode = "rb") : f(std::fopen(p.c_str(), mode)) {}
    ~File() {
        if (f) std::fclose(f);
    }
    std::FILE* f;
};

}  // namespace

// Registering the password lets redactSecrets in fail strip it from any error text that might echo
// it.
TFTP::TFTP(std::string server, std::string user, std::string password, bool passive)
    : lRequireTLS(RequireTLSSetting()),
      server_(std::move(server)),
      user_(std::move(user)),
      password_(std::move(password)),
      passive_(passive) {
    registerSecret(password_);
}

// Only the exact text "1" makes TLS required; a missing setting reads as "" and so false.
bool TFTP::RequireTLSSetting() {
    return installation::setting(dataRoot().dir, installation::kSection, "FTPExigirTLS").value_or("") == "1";
}

TFTP::~TFTP() { Close(); }

// Brackets hold an IPv6 address of hex digits, ':' and '.', optionally followed by ":port":
// "[::1]:21" passes, "[]" is refused (close < 2). Otherwise the text splits at its first ':', so
// "host:21" passes while "user@host" and "host/dir" fail on their characters.
bool TFTP::ValidServer(std::string_view s) {
    if (s.empty()) return false;
    std::string_view host = s, port;
    if (s.front() == '[') {
        std::size_t close = s.find(']');
        if (close == std::string_view::npos || close < 2) return false;
        std::string_view inside = s.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            }))
            return false;
        std::string_view rest = s.substr(close + 1);
        if (rest.empty()) return true;
        if (rest.front() != ':') return false;
        return allDigits(rest.substr(1));
    }
    std::size_t colon = s.find(':');
    if (colon != std::string_view::npos) {
        host = s.substr(0, colon);
        port = s.substr(colon + 1);
        if (!allDigits(port)) return false;
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    return std::all_of(host.begin(), host.end(), hostChar);
}

// Converted to UTF-8 first, then every byte outside the unreserved set and '/' becomes %XX: "a
// b.pdf" gives "a%20b.pdf", and "ñ" gives "%C3%B1".
std::string TFTP::EncodePath(std::string_view ansiPath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : toUtf8(ansiPath)) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string TFTP::url(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "%2F" makes the path absolute: from the server's root, not the login folder.
    return "ftp://" + server_ + "/%2F" + EncodePath(path);
}

// Always answers false, so a caller can write `ok || fail(why)`.
bool TFTP::fail(std::string why) {
    error_ = redactSecrets(why);
    return false;
}

// Empty paths are refused as well as those holding a control character.
bool TFTP::usable(std::string_view path) {
    if (path.empty()) return fail("empty remote path");
    for (char c : path) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return fail("control character in remote path");
    }
    return true;
}

// curl_easy_reset clears every option left by the previous operation (callbacks, QUOTE, NOBODY,
// UPLOAD) while the open connection stays reusable.
void TFTP::common(const std::string& address) {
    CURL* c = handle(curl_);
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Credentials apart from the address, so no address ever carries them.
    std::string user = toUtf8(user_), password = toUtf8(password_);
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    // TRY uses TLS when the server offers it and continues in plain FTP otherwise; ALL fails
    // instead.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(lRequireTLS ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Whole seconds for the answer and stall time-outs, at least 1: nTimeOut 60000 gives 60, and
    // 500 gives 1.
    long seconds = std::max(1L, nTimeOut / 1000);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, nTimeOut));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // A transfer that stalls for the time-out ends.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
    // Active mode; "-" makes libcurl use the local address of the control connection.
    if (!passive_) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
}

// server_ is checked on every call because it goes into the address unencoded. The handle is made
// only once and kept; this prepares the transfer and leaves running it to the caller.
bool TFTP::perform(const std::string& address, bool noBody) {
    error_.clear();
    if (!ValidServer(server_)) return fail("invalid FTP server name");
    if (!curl_) {
        initCurl();
        curl_ = curl_easy_init();
        if (!curl_) return fail("curl_easy_init failed");
    }
    common(address);
    if (noBody) curl_easy_setopt(handle(curl_), CURLOPT_NOBODY, 1L);
    return true;
}

namespace {
// Runs the prepared transfer; the reason of a failure goes to `error`.
bool run(CURL* c, std::string& error) {
    // The detail buffer is a local, so it is unset again before returning.
    char detail[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK) return true;
    error = curl_easy_strerror(rc);
    if (detail[0]) error += std::string(": ") + detail;
    return false;
}
}  // namespace

// A headers-only request on the root folder does nothing but connect and log in.
bool TFTP::Connect() {
    cancelled_ = false;
    if (!perform("ftp://" + server_ + "/", true)) return false;
    std::string why;
    return run(handle(curl_), why) || fail(why);
}

// The QUOTE lines are sent after login, before an empty transfer on the root. The list is unset on
// the handle before being freed.
bool TFTP::commands(std::initializer_list<std::string> lines) {
    cancelled_ = false;
    if (!perform("ftp://" + server_ + "/", true)) return false;
    curl_slist* list = nullptr;
    for (const std::string& l : lines) list = curl_slist_append(list, toUtf8(l).c_str());
    curl_easy_setopt(handle(curl_), CURLOPT_QUOTE, list);
    std::string why;
    bool ok = run(handle(curl_), why);
    curl_easy_setopt(handle(curl_), CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(list);
    return ok || fail(why);
}

bool TFTP::MakeDir(std::string_view remote) { return usable(remote) && commands({"MKD " + std::string(remote)}); }

bool TFTP::ChangeDir(std::string_view remote) {
    // An empty path means the root folder.
    std::string path = remote.empty() ? std::string("/") : std::string(remote);
    return usable(path) && commands({"CWD " + path});
}

bool TFTP::Delete(std::string_view remote) { return usable(remote) && commands({"DELE " + std::string(remote)}); }

bool TFTP::Rename(std::string_view from, std::string_view to) {
    return usable(from) && usable(to) && commands({"RNFR " + std::string(from), "RNTO " + std::string(to)});
}

// The local size is read before the transfer so the progress function and the server both know the
// total. The File closes on every return.
bool TFTP::Upload(const std::filesystem::path& local, std::string_view remote, const Progress& progress,
                  bool createDirs) {
    cancelled_ = false;
    started_ = false;
    if (!usable(remote)) return false;
    std::error_code ec;
    auto size = std::filesystem::file_size(local, ec);
    File in(local);
    if (ec || !in.f) return fail("cannot read the local file");
    if (!perform(url(remote), false)) return false;
    CURL* c = handle(curl_);
    UploadState state;
    state.file = in.f;
    state.total = size;
    state.progress = &progress;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kBlockSize));
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readBlock);
    curl_easy_setopt(c, CURLOPT_READDATA, &state);
    // Missing folders are created, and libcurl retries the step once when a creation fails.
    if (createDirs) curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    std::string why;
    bool ok = run(c, why);
    // Copied even on failure, so Started tells whether the server accepted the remote file for
    // writing.
    started_ = state.started;
    if (state.cancelled) {
        cancelled_ = true;
        return fail("cancelled");
    }
    if (!ok) return fail(why);
    // A last progress call with sent equal to total.
    if (progress) progress(state.sent, state.total);
    return true;
}

// "/docs/B1/1-2.pdf" gives "/docs/B1/.1-2.pdf.part"; a name without a slash, "a", gives ".a.part".
std::string TFTP::TemporaryName(std::string_view remote) {
    std::size_t slash = remote.rfind('/');
    std::size_t at = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(remote.substr(0, at)) + "." + std::string(remote.substr(at)) + ".part";
}

bool TFTP::UploadReplacing(const std::filesystem::path& local, std::string_view remote, const Progress& progress,
                           bool createDirs) {
    if (!usable(remote)) return false;
    const std::string temporary = TemporaryName(remote);
    bool ok = Upload(local, temporary, progress, createDirs);
    // Kept across the clean-up below, which runs commands of its own.
    const bool started = started_, cancelled = cancelled_;
    std::string why = error_;
    bool keep = false;
    if (ok && !Rename(temporary, remote)) {
        // A server that renames over no file: the old one goes only now. When
        // the rename fails after that, the new file is the only copy left.
        const bool gone = Delete(remote);
        ok = gone && Rename(temporary, remote);
        keep = gone && !ok;
        if (!ok) why = error_;
    }
    // A temporary file exists only once the upload started. It is kept when it is the only copy
    // left after the old file was deleted.
    if (!ok && started && !keep) Delete(temporary);
    started_ = started;
    cancelled_ = cancelled;
    // The caller sees the reason of the step that failed, or no error after a success.
    error_ = ok ? std::string() : why;
    return ok;
}

// Headers only: libcurl asks for the size, and CURLINFO answers -1 when the server did not give
// it.
std::optional<std::uint64_t> TFTP::Size(std::string_view remote) {
    cancelled_ = false;
    if (!usable(remote) || !perform(url(remote), true)) return std::nullopt;
    // The size comes as a header line, written nowhere.
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEFUNCTION, discard);
    std::string why;
    if (!run(handle(curl_), why)) {
        fail(why);
        return std::nullopt;
    }
    curl_off_t size = -1;
    if (curl_easy_getinfo(handle(curl_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0) {
        fail("the server did not tell the size");
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
}

std::optional<std::vector<std::string>> TFTP::List(std::string_view folder) {
    cancelled_ = false;
    std::string path(folder);
    // A trailing slash makes libcurl list the folder instead of fetching a file; DIRLISTONLY asks
    // for the bare names.
    if (path.empty() || path.back() != '/') path += '/';
    if (!usable(path) || !perform(url(path), false)) return std::nullopt;
    std::string body;
    curl_easy_setopt(handle(curl_), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle(curl_), CURLOPT_WRITEDATA, &body);
    std::string why;
    if (!run(handle(curl_), why)) {
        fail(why);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // Lines end in "\n" or "\r\n". "docs/a.pdf\r\nb.pdf" gives "a.pdf" and "b.pdf"; empty lines
    // are skipped.
    for (std::size_t a = 0; a < body.size();) {
        std::size_t b = std::min(body.find('\n', a), body.size());
        std::string line = body.substr(a, b - a);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Some servers answer the names with the folder in front.
        if (std::size_t slash = line.rfind('/'); slash != std::string::npos) line.erase(0, slash + 1);
        // A name that is not valid UTF-8 is kept as received.
        if (!line.empty()) names.push_back(isValidUtf8(line) ? fromUtf8(line) : line);
        a = b + 1;
    }
    return names;
}

// The folder is the path up to its last slash, or "/" when there is none. An exact match wins over
// one that differs only in letter case.
std::optional<std::string> TFTP::ListedName(std::string_view remote) {
    if (!usable(remote)) return std::nullopt;
    const std::size_t slash = remote.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? remote : remote.substr(slash + 1);
    std::optional<std::vector<std::string>> names =
        List(slash == std::string_view::npos ? std::string_view("/") : remote.substr(0, slash + 1));
    if (!names) return std::nullopt;
    if (std::find(names->begin(), names->end(), name) != names->end()) return std::string(name);
    auto other = std::find_if(names->begin(), names->end(), [&](const std::string& n) { return equalsNoCase(n, name); });
    return other == names->end() ? std::string() : *other;
}

// "" from ListedName means nothing is listed under the name.
std::optional<bool> TFTP::Exists(std::string_view remote) {
    std::optional<std::string> listed = ListedName(remote);
    if (!listed) return std::nullopt;
    return !listed->empty();
}

// The size is asked first, so a missing remote file fails before the local file is created or
// truncated, and the received total can be checked at the end.
bool TFTP::Download(std::string_view remote, const std::filesystem::path& local, const Progress& progress) {
    cancelled_ = false;
    localFailed_ = false;
    std::optional<std::uint64_t> size = Size(remote);
    if (!size) return false;
    File out(local, "wb");
    if (!out.f) {
        localFailed_ = true;
        return fail("cannot write the local file");
    }
    if (!perform(url(remote), false)) return false;
    CURL* c = handle(curl_);
    DownloadState state;
    state.file = out.f;
    state.total = *size;
    state.progress = &progress;
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kBlockSize));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBlock);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    std::string why;
    bool ok = run(c, why);
    // Flushing catches write errors left in the stdio buffer, which fwrite did not report.
    if (std::fflush(out.f) != 0) state.localFailed = true;
    if (state.cancelled) {
        cancelled_ = true;
        return fail("cancelled");
    }
    if (state.localFailed) {
        localFailed_ = true;
        return fail("cannot write the local file");
    }
    if (!ok) return fail(why);
    // A transfer that ended without error but short of the announced size still fails.
    if (state.received != state.total) return fail("the file arrived incomplete");
    if (progress) progress(state.received, state.total);
    return true;
}

// May be called more than once; the destructor calls it too.
void TFTP::Close() {
    if (curl_) curl_easy_cleanup(handle(curl_));
    curl_ = nullptr;
}

}  // namespace tallyra
