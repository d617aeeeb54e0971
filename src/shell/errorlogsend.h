// Sending a pending Error.log to the maker's support server at start-up.
// Nothing is sent until the server's address is set in the program settings;
// only over HTTPS; the log is deleted once the server has it and kept when the
// sending fails, to be sent at the next start.
//
// The request is a POST of a JSON document to <server>/php/webdatasource.php:
//   {"database": <name>, "statement": "INSERT INTO errorlog(...) VALUES (?,...)",
//    "params": ["Tallyra", <date time>, "Error", <log text>, <user>,
//               <program version>, <schema version>, "Local SQLite"]}
// in UTF-8. The values travel apart from the statement, for the server to bind
// them. Two headers prove the request comes from the program:
//   X-Tallyra-Time:  the request's Unix time in seconds;
//   X-Tallyra-Check: HMAC-SHA256, keyed with the web-service key, of the time,
//                    a line feed and the exact body bytes, as lower-case hex.
// The server recomputes the check and refuses stale times, so a request can
// be neither altered nor replayed later.
#pragma once

#include <string>
#include <string_view>

namespace tallyra {

struct ErrorLogServer {
    std::string server;    // "https://host[:port][/path]"; empty: off
    std::string database;  // the database the server files the log under
    std::string key;       // the web-service key
    std::string caFile;    // trust only this certificate (tests); empty: system store
    long timeoutSeconds = 30;
};

struct ErrorLogRequest {
    std::string url;
    std::string body;
    std::string time;
    std::string check;
};

// The check value of a request (see above).
std::string requestCheck(std::string_view key, std::string_view time, std::string_view body);
// The request for a log text; `now` is the local 'YYYY-MM-DD hh:mm:ss'.
ErrorLogRequest errorLogRequest(const ErrorLogServer& s, std::string_view logText, int dbVersion,
                                std::string_view now, long long unixTime);

enum class SendErrorLogResult { DebugBuild, NoLog, Off, Sent, Failed };

// The whole start-up step, the server given.
SendErrorLogResult sendErrorLog(const ErrorLogServer& server, int dbVersion, bool debugInfo);
// The start-up step with the server from the program settings; `dbVersion` is
// the schema version the data services report.
void SENDERRORLOG(int dbVersion);

}  // namespace tallyra
