/*
 * Runs the new-version check. It reads the update server from the program settings, posts a signed
 * SQL request for the newest build above the program's own, and parses the JSON answer into a
 * NewVersion. The installer's address is then probed with HEAD, or a status-only GET, before the
 * user is asked whether to download. A yes hands the address, the digest and the certificate file
 * to the main window. Every HTTPS call goes through post, which runs it on another thread while
 * window events keep being processed.
 */
#include "shell/versioncheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <ctime>
#include <future>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/net.h"
#include "framework/platform.h"
#include "shell/errorlogsend.h"
#include "shell/errorsys.h"
#include "shell/frmmain.h"
#include "shell/settings.h"

namespace tallyra {

namespace {

// Runs a request aside while window messages go on.
HttpsResponse post(const HttpsRequest& r) {
    // The lambda copies the request, so the worker thread never reads the caller's object. Every
    // 20 ms without an answer the event loop runs, which keeps the window responsive.
    auto pending = std::async(std::launch::async, [r] { return httpsPost(r); });
    while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) interaction().processEvents();
    return pending.get();
}

std::string jsonText(std::string_view ansiText) {
    QJsonArray a;
    a.append(QString::fromStdString(toUtf8(ansiText)));
    QByteArray s = QJsonDocument(a).toJson(QJsonDocument::Compact);
    // Encoding a one-element array and dropping its brackets leaves a quoted, escaped JSON string:
    // abc becomes ["abc"] and then "abc" with its quotes.
    return s.mid(1, s.size() - 2).toStdString();
}

}  // namespace

UpdateServer updateServerFromSettings() {
    ProgramSettings s;
    UpdateServer u;
    u.server = s.ini().readText("Soporte", "ServidorActualizaciones");
    u.database = s.ini().readText("Soporte", "BaseDatosActualizaciones", "Tallyra");
    u.key = s.webServiceKey();
    return u;
}

bool buildNumberValid(std::string_view build) {
    // At most 18 digits, so any accepted number fits in the long long that atoll reads it into
    // later. "123" passes; "" and "12a" fail.
    return !build.empty() && build.size() < 19 && build.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<NewVersion> queryNewVersion(const UpdateServer& server, std::string_view build, std::string* why) {
    auto fails = [why](std::string reason) -> std::optional<NewVersion> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (server.server.empty()) return fails("no se ha indicado el servidor de actualizaciones");
    if (!buildNumberValid(build))
        return fails(ansi(u8"el programa no tiene un número de compilación válido (\"") + std::string(build) + "\")");
    std::string base = server.server;
    while (!base.empty() && base.back() == '/') base.pop_back();
    HttpsRequest r;
    r.url = base + "/php/webdatasource.php";
    r.body = "{\"database\":" + jsonText(server.database) +
             ",\"statement\":\"SELECT * FROM Actualizaciones WHERE Build > ? ORDER BY Build DESC LIMIT 1\","
             "\"params\":[" + jsonText(build) + "]}";
    // The current time in seconds is both sent as a header and fed into the check together with
    // the body.
    std::string time = std::to_string(static_cast<long long>(std::time(nullptr)));
    r.headers = {"Content-Type: application/json; charset=utf-8", "X-Tallyra-Time: " + time,
                 "X-Tallyra-Check: " + requestCheck(server.key, time, r.body)};
    r.caFile = server.caFile;
    r.timeoutSeconds = server.timeoutSeconds;
    HttpsResponse res = post(r);
    if (!res.ok) return fails("no se pudo consultar " + r.url + ": " + res.error);
    QJsonParseError parse{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(res.body), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return fails("la respuesta de " + r.url + " no es la esperada");
    // Once a valid object arrives, why is emptied. A nullopt with an empty reason therefore means
    // there is no newer build, not a failure.
    if (why) why->clear();
    QJsonArray rows = doc.object().value(QStringLiteral("rows")).toArray();
    if (rows.isEmpty()) return std::nullopt;
    QJsonObject row = rows.first().toObject();
    NewVersion v;
    QJsonValue b = row.value(QStringLiteral("Build"));
    // Build may arrive as a JSON string or a number. A missing value reads as 0 and is then
    // rejected as not newer.
    v.build = b.isString() ? b.toString().toLongLong() : static_cast<long long>(b.toDouble());
    v.url = fromUtf8(row.value(QStringLiteral("URL")).toString().toStdString());
    // A missing SHA256 becomes an empty digest and is passed on as such.
    v.sha256 = row.value(QStringLiteral("SHA256")).toString().trimmed().toStdString();
    // Only a newer build counts, whatever the server answered.
    if (v.build <= std::atoll(std::string(build).c_str()) || v.url.empty()) return std::nullopt;
    return v;
}

bool installerReachable(const UpdateServer& server, const std::string& url) {
    // As the download reaches it: through redirections to https addresses.
    HttpsRequest r;
    r.url = url;
    r.head = true;
    r.followRedirects = true;
    r.caFile = server.caFile;
    r.timeoutSeconds = server.timeoutSeconds;
    HttpsResponse res = post(r);
    // A server that refuses HEAD is asked with a GET that ends at the status.
    if (!res.ok && res.status >= 400) {
        r.head = false;
        r.statusOnly = true;
        res = post(r);
    }
    return res.ok;
}

void checkForNewVersion(const UpdateServer& server, std::string_view build) {
    // Off on purpose: updated the way it was installed, or no server named.
    if (dataRoot().useAppData || server.server.empty()) return;
    std::optional<NewVersion> v;
    std::string why;
    {
        // The wait cursor covers only the query, not the dialogs that follow.
        WaitCursor busy;
        v = queryNewVersion(server, build, &why);
    }
    // Nothing is shown, but support can tell why no new version was offered.
    if (!v && !why.empty())
        appendErrorLogNote(ansi(u8"Comprobación de nueva versión"), ansi(u8"No se pudo comprobar: ") + why);
    if (!v) return;
    if (!installerReachable(server, v->url)) {
        interaction().warning(ansi(u8"Existe una nueva versión de Tallyra, pero es innaccesible (") + v->url +
                                  "). Consulte con su distribuidor.",
                              "");
        return;
    }
    if (!interaction().yesNo(ansi(u8"Existe una nueva versión de Tallyra. ¿Desea descargarla?"), "")) return;
    // The download starts only when the main form is a TFrmMain; otherwise the user's yes does
    // nothing.
    if (auto* main = dynamic_cast<TFrmMain*>(mainForm())) main->Descarga(v->url, v->sha256, server.caFile);
}

// The settings and the program's build number are read again at each call.
void checkForNewVersion() { checkForNewVersion(updateServerFromSettings(), programBuild()); }

}  // namespace tallyra
