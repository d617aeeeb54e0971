// HTTPS requests to outside servers (the maker's web services). Only https
// URLs are accepted, redirects are followed only when asked and only to
// https addresses, and the server's certificate and name are always checked:
// against the system's trust store, or against one given certificate file
// when the caller names it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tallyra {

struct HttpsRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent as a POST
    bool head = false;                 // a HEAD request instead (does the address answer?)
    // A GET of which only the status is read: the transfer ends when the
    // answer's body begins (for servers that refuse HEAD).
    bool statusOnly = false;
    // Redirections are followed, to https addresses only (at most 10).
    bool followRedirects = false;
    std::string caFile;                // trust only this certificate; empty: the system store
    long timeoutSeconds = 30;
    // An answer longer than this is cut off and the request fails: the maker's
    // services answer a few lines, and a server that does not must not fill memory.
    std::size_t maxAnswerBytes = std::size_t{1} << 20;
};

struct HttpsResponse {
    bool ok = false;   // reached the server and it answered 2xx
    long status = 0;   // HTTP status, 0 when none arrived
    std::string body;
    std::string error;  // why it failed (transport or status)
};

HttpsResponse httpsPost(const HttpsRequest& request);

// Initialises libcurl once per run, before its first use (every client of it calls this).
void initCurl();

}  // namespace tallyra
