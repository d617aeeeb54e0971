// The FTP client (TFTP) of the companies form's connection test, the entry
// documents and the backups, over libcurl: passive mode by default, the user
// and password handed to libcurl apart from the address (never inside it),
// TLS when the server offers it (its certificate is then checked; the
// installation setting FTPExigirTLS=1 makes it required), nothing but FTP,
// and a time-out on connecting and on every answer of the server.
//
// Remote paths are absolute ("/docs/B1234/1-2.pdf") and program text
// (Windows-1252); they travel as UTF-8, percent-encoded inside addresses.
// A path or name holding a control character is refused (it could end an
// FTP command early). One object keeps its session between operations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class TFTP {
public:
    static constexpr std::size_t kBlockSize = 32768;  // bytes sent per block of an upload
    static constexpr long kDefaultTimeOut = 60000;    // milliseconds

    // `server` is a host name or address, optionally with ":port" (IPv6
    // addresses in brackets). The password is registered as a secret.
    TFTP(std::string server, std::string user, std::string password, bool passive = true);
    ~TFTP();
    TFTP(const TFTP&) = delete;
    TFTP& operator=(const TFTP&) = delete;

    long nTimeOut = kDefaultTimeOut;
    // Refuse a server that does not speak TLS (set from the installation's
    // FTPExigirTLS when the object is made).
    bool lRequireTLS = false;
    // The installation setting: "FTPExigirTLS" of its settings file.
    static bool RequireTLSSetting();

    // True when the text is a host name or address with an optional port:
    // no scheme, no user part, no path, no blanks.
    static bool ValidServer(std::string_view server);
    // The path percent-encoded segment by segment (its "/" kept), as UTF-8.
    static std::string EncodePath(std::string_view ansiPath);

    // Connects and logs in; true when the server accepted the user.
    bool Connect();
    // Sends a local file to the remote path in blocks of kBlockSize bytes.
    // `progress` (bytes sent, total) runs before each block and once at the
    // end; answering false stops the upload at that block (Cancelled() then
    // tells). With `createDirs` missing folders of the path are made.
    using Progress = std::function<bool(std::uint64_t sent, std::uint64_t total)>;
    bool Upload(const std::filesystem::path& local, std::string_view remote, const Progress& progress = {},
                bool createDirs = false);
    // Upload under TemporaryName(remote), then renamed to `remote` once
    // whole: a failed or cancelled upload removes the temporary file and
    // leaves whatever stood under the remote name as it was.
    bool UploadReplacing(const std::filesystem::path& local, std::string_view remote, const Progress& progress = {},
                         bool createDirs = false);
    // The name an upload travels under: "." + name + ".part" in the same folder.
    static std::string TemporaryName(std::string_view remote);
    // Receives the remote file into a local one (created or replaced) in
    // blocks, with the same progress and cancelling as Upload. A failure
    // tells whether the local file could not be written (LocalFailed()).
    bool Download(std::string_view remote, const std::filesystem::path& local, const Progress& progress = {});
    // The size of a remote file; nullopt when the server cannot tell it (no such file).
    std::optional<std::uint64_t> Size(std::string_view remote);
    // The names in a remote folder (bare names, program text); nullopt when
    // the server did not list it.
    std::optional<std::vector<std::string>> List(std::string_view folder);
    // The name under which the remote file is listed in its folder: its own,
    // else one that differs from it only in letter case (many servers ignore
    // case, and writing the one name replaces the other); "" when none is
    // listed; nullopt when the server did not tell.
    std::optional<std::string> ListedName(std::string_view remote);
    // Whether the remote file is there, as ListedName finds it; nullopt when
    // the server did not tell.
    std::optional<bool> Exists(std::string_view remote);
    bool MakeDir(std::string_view remote);
    // True when the remote folder exists and the server lets the user in.
    bool ChangeDir(std::string_view remote);
    bool Delete(std::string_view remote);
    bool Rename(std::string_view from, std::string_view to);
    // Ends the session (the next operation opens a new one).
    void Close();

    // Why the last operation failed ("" after a success).
    const std::string& LastError() const { return error_; }
    bool Cancelled() const { return cancelled_; }
    // The last upload got as far as sending data: the server took the file
    // for writing (a failure before it is one of opening the remote file).
    bool Started() const { return started_; }
    bool LocalFailed() const { return localFailed_; }

private:
    bool perform(const std::string& url, bool noBody);
    bool commands(std::initializer_list<std::string> lines);
    bool usable(std::string_view path);
    std::string url(std::string_view path) const;
    void common(const std::string& url);
    bool fail(std::string why);

    std::string server_, user_, password_;
    bool passive_ = true;
    void* curl_ = nullptr;
    std::string error_;
    bool cancelled_ = false;
    bool started_ = false;
    bool localFailed_ = false;
};

}  // namespace tallyra
