/*
 * Builds and sends the start-up upload of Error.log. requestCheck signs the time and body with
 * HMAC-SHA256, and errorLogRequest assembles the URL, the JSON body and the header values.
 * sendErrorLog runs the whole step: it stops early on a debug build, a missing log or an unset
 * server; otherwise it shows the progress window, posts on a worker thread while pumping events,
 * then deletes the log on success or keeps it. SENDERRORLOG takes the server from the program
 * settings.
 */
#include "shell/errorlogsend.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <future>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/ini.h"
#include "framework/net.h"
#include "framework/platform.h"
#include "shell/errorsys.h"
#include "shell/settings.h"

namespace tallyra {

namespace {

// A JSON string of Windows-1252 text.
std::string jsonString(std::string_view ansiText) { return jsonQuoted(toUtf8(ansiText)); }

std::string nowText(std::time_t t) {
    std::tm lt{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&t, &lt);
    char buf[32];
    // The fixed format yields 19 characters, well inside the 32-byte buffer.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &lt);
    return buf;
}

}  // namespace

std::string requestCheck(std::string_view key, std::string_view time, std::string_view body) {
    // The signed data is the time, one line feed, then the body bytes exactly as sent. Any change
    // to either makes the server's recomputed check differ.
    std::string data(time);
    data += '\n';
    data += body;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &len);
    // Each MAC byte becomes two lower-case hex digits, high nibble first, so 0x3f becomes "3f" and
    // SHA-256's 32 bytes give 64 characters.
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[mac[i] >> 4];
        out += hex[mac[i] & 15];
    }
    return out;
}

ErrorLogRequest errorLogRequest(const ErrorLogServer& s, std::string_view logText, int dbVersion,
                                std::string_view now, long long unixTime) {
    ErrorLogRequest r;
    std::string base = s.server;
    while (!base.empty() && base.back() == '/') base.pop_back();
    r.url = base + "/php/webdatasource.php";
    // Every text value goes through jsonString, which converts it to UTF-8 and quotes it;
    // dbVersion goes in as a bare JSON number.
    r.body = "{\"database\":" + jsonString(s.database) +
             ",\"statement\":\"INSERT INTO errorlog( programa, fecha, tipo, mensaje, usuario, appversion, dbversion, "
             "dbsystem ) VALUES (?,?,?,?,?,?,?,?)\",\"params\":[" +
             jsonString("Tallyra") + "," + jsonString(now) + "," + jsonString("Error") + "," + jsonString(logText) +
             "," + jsonString(userName()) + "," + jsonString(programVersion()) + "," + std::to_string(dbVersion) +
             "," + jsonString("Local SQLite") + "]}";
    r.time = std::to_string(unixTime);
    // Computed last, because it must cover the finished time and body exactly.
    r.check = requestCheck(s.key, r.time, r.body);
    return r;
}

SendErrorLogResult sendErrorLog(const ErrorLogServer& server, int dbVersion, bool debugInfo) {
    if (debugInfo) {
        // A debug build never uploads; it marks the main window's title instead.
        errorUi().appendMainTitle(" (VERSION CON INFORMACION DE DEPURACION)");
        return SendErrorLogResult::DebugBuild;
    }
    std::filesystem::path file = errorLogFile();
    std::error_code ec;
    // With no log there is nothing to do, so NoLog is reported even when no server is set.
    if (!std::filesystem::is_regular_file(file, ec)) return SendErrorLogResult::NoLog;
    if (server.server.empty()) return SendErrorLogResult::Off;

    errorUi().showSendProgress();
    // Lets the progress window paint before the work below.
    interaction().processEvents();

    std::string log = readErrorLog();
    std::time_t t = std::time(nullptr);
    ErrorLogRequest req = errorLogRequest(server, log, dbVersion, nowText(t), static_cast<long long>(t));

    HttpsResponse res;
    {
        WaitCursor busy;
        HttpsRequest http;
        http.url = req.url;
        http.headers = {"Content-Type: application/json; charset=utf-8", "X-Tallyra-Time: " + req.time,
                        "X-Tallyra-Check: " + req.check};
        http.body = req.body;
        http.caFile = server.caFile;
        http.timeoutSeconds = server.timeoutSeconds;
        // The request runs aside so that the progress window stays alive.
        auto pending = std::async(std::launch::async, [http] { return httpsPost(http); });
        while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            interaction().processEvents();
        res = pending.get();
    }
    errorUi().closeSendProgress();
    if (res.ok) {
        // The log is removed only after success; a failure keeps it for the next start. An error
        // from remove is ignored.
        std::filesystem::remove(file, ec);
        interaction().info(ansi(u8"Error enviado con éxito a soporte técnico"), "Tallyra");
        return SendErrorLogResult::Sent;
    }
    interaction().warning(ansi(u8"No se pudo enviar el archivo del error a soporte técnico"), "Tallyra");
    return SendErrorLogResult::Failed;
}

void SENDERRORLOG(int dbVersion) {
    ProgramSettings settings;
    ErrorLogServer server;
    server.server = settings.logServer();
    server.database = settings.logDatabase();
    server.key = settings.webServiceKey();
    // hasDebugInfo decides the debug-build case. caFile stays empty and the timeout keeps its
    // default of 30 seconds.
    sendErrorLog(server, dbVersion, hasDebugInfo());
}

}  // namespace tallyra
