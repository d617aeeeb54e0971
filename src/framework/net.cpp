/*
 * Sends one HTTPS request per call through libcurl, with a fresh easy handle each time. httpsPost
 * turns the request's flags into curl options, runs the transfer and turns the curl result and
 * HTTP status into an HttpsResponse. Answer and collect gather the body under a byte limit.
 * stopAtBody ends transfers where only the status matters. initCurl must run before the first
 * handle is made, and httpsPost calls it itself.
 */
#include "framework/net.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace tallyra {

void initCurl() {
    static std::once_flag once;
    // call_once runs the global initialisation a single time, even when threads race to the first
    // request.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
// body points at the response being filled; tooLong records that a chunk would have passed limit.
struct Answer {
    std::string* body;
    std::size_t limit;
    bool tooLong = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    auto* a = static_cast<Answer*>(out);
    const std::size_t n = size * count;
    // The check comes before the append, so the body never exceeds the limit. With a limit of
    // 1048576, a body of 1048000 and a 1000-byte chunk, 1049000 is over: nothing is added and 0 is
    // returned.
    if (a->body->size() + n > a->limit) {
        a->tooLong = true;
        return 0;  // curl aborts the transfer
    }
    a->body->append(data, n);
    return n;
}

// The body of an answer whose status is all that is wanted: the first bytes end the transfer.
std::size_t stopAtBody(char*, std::size_t, std::size_t, void* stopped) {
    *static_cast<bool*>(stopped) = true;
    // Returning 0 makes curl fail with CURLE_WRITE_ERROR, which is turned back into success after
    // the transfer.
    return 0;
}
}  // namespace

HttpsResponse httpsPost(const HttpsRequest& r) {
    HttpsResponse res;
    if (r.url.rfind("https://", 0) != 0) {
        res.error = "only https addresses are allowed";
        return res;
    }
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        res.error = "curl_easy_init failed";
        return res;
    }
    curl_slist* headers = nullptr;
    for (const std::string& h : r.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
    // Even after the prefix check, curl is held to https for the transfer itself.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
    if (r.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, r.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The connect limit is the total timeout, capped at 15: 30 gives 15, and 10 gives 10.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(r.timeoutSeconds, 15L));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, r.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const bool readsBody = !r.head && !r.statusOnly;
    if (r.head) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (r.statusOnly) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // POSTFIELDS keeps only a pointer, so r.body must stay unchanged until curl_easy_perform
        // returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
    Answer answer{&res.body, r.maxAnswerBytes};
    bool stopped = false;
    if (readsBody) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // An announced length past the bound fails before anything is read.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxAnswerBytes));
    } else {
        // Nothing of the body is kept, whatever length it announces.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, stopAtBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &stopped);
    }

    CURLcode rc = curl_easy_perform(curl);
    // A write error raised by stopAtBody is a deliberate stop; the status line has already arrived
    // and can still be read.
    if (stopped && rc == CURLE_WRITE_ERROR) rc = CURLE_OK;
    // The size failure is checked first and the partial body cleared, so a cut-off answer is never
    // returned.
    if (answer.tooLong || rc == CURLE_FILESIZE_EXCEEDED) {
        res.body.clear();
        res.error = "answer longer than " + std::to_string(r.maxAnswerBytes) + " bytes";
    } else if (rc == CURLE_OK) {
        // The status is read only after a successful transfer; otherwise it stays 0.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &res.status);
        res.ok = res.status >= 200 && res.status < 300;
        if (!res.ok) res.error = "HTTP status " + std::to_string(res.status);
    } else {
        res.error = curl_easy_strerror(rc);
    }
    // Both are freed on every path that got past handle creation.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return res;
}

}  // namespace tallyra
