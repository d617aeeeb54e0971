// The new-version check made when the user dismisses the about box. It asks
// the maker's update server for the newest build above the program's own and
// offers to download its installer; the main window downloads it to the
// desktop and, when the user wants it installed at once, starts it only if
// its SHA-256 is the digest the version record publishes.
//
// Off until the program settings name the server ([Soporte]
// "ServidorActualizaciones" = "https://host[:port][/path]"), and off when the
// data root is the per-user data folder (that installation is updated by
// the way it was installed). Every build has a build number (programBuild);
// a check that cannot run (no valid build number, the server unreachable,
// an answer that is not one) says why in Error.log and nothing on screen.
//
// The request is signed as the error log's is (errorlogsend.h): a POST to
// <server>/php/webdatasource.php of
//   {"database": <name>, "statement": "SELECT * FROM Actualizaciones WHERE
//    Build > ? ORDER BY Build DESC LIMIT 1", "params": [<build>]}
// answered by {"rows": [{"Build": <number>, "URL": "https://...",
// "SHA256": <64 hexadecimal digits>}]} (no rows: no newer build; a row
// without SHA256: an installer that cannot be verified and is never started).
// Failures end the check silently.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyra {

struct UpdateServer {
    std::string server;    // empty: the check is off
    std::string database;
    std::string key;       // the web-service key
    std::string caFile;    // trust only this certificate (tests)
    long timeoutSeconds = 15;
};

struct NewVersion {
    long long build = 0;
    std::string url;
    std::string sha256;  // the installer's digest, as published (empty: none)
};

// The server from the program settings.
UpdateServer updateServerFromSettings();

// Whether a build number is one the server can compare (decimal digits).
bool buildNumberValid(std::string_view build);
// The newest build above `build`; nullopt when there is none or the server
// cannot be asked (then `why`, when given, tells why; else it is emptied).
std::optional<NewVersion> queryNewVersion(const UpdateServer& server, std::string_view build,
                                          std::string* why = nullptr);
// Whether the installer's address answers over HTTPS, following
// redirections to https addresses as the download does: a HEAD request, or,
// when the server answers it with an error (many refuse HEAD), a GET that
// ends at the status.
bool installerReachable(const UpdateServer& server, const std::string& url);

// The whole check as the about box runs it: asks, tells an unreachable
// installer, and on the user's yes hands the address to the main window's
// download.
void checkForNewVersion();
void checkForNewVersion(const UpdateServer& server, std::string_view build);

}  // namespace tallyra
