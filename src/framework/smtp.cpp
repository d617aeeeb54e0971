/*
 * Sends one mail over SMTP with libcurl. sendMail first checks the server, the sender, every
 * recipient and the header fields, and returns at the first failure without connecting. It then
 * builds the whole MIME message in memory: headers with non-ASCII text as encoded words, the body,
 * then each attachment in Base64, all between random boundaries. libcurl uploads that buffer
 * through readMessage to the recipients gathered from To, Cc and Bcc. On failure, reason turns
 * libcurl's code, the command named in its error buffer and the server's reply code into a Spanish
 * message, which passes through redactSecrets.
 */
#include "framework/smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>

#include "core/secrets.h"
#include "core/text.h"
#include "framework/net.h"

namespace tallyra {

namespace {

// Uses the standard alphabet, turning every three bytes into four characters and padding a one- or
// two-byte tail with "=". Example: "Ma" becomes "TWE=". A nonzero lineLength inserts CRLF before a
// character once a line is full, never after the last one. Zero gives the single line that encoded
// words need.
std::string base64(std::string_view in, std::size_t lineLength) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t col = 0;
    auto put = [&](char c) {
        if (lineLength && col == lineLength) {
            out += "\r\n";
            col = 0;
        }
        out += c;
        ++col;
    };
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                     static_cast<unsigned char>(in[i + 2]);
        put(k[(v >> 18) & 63]);
        put(k[(v >> 12) & 63]);
        put(k[(v >> 6) & 63]);
        put(k[v & 63]);
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        put(k[(v >> 18) & 63]);
        put(k[(v >> 12) & 63]);
        // With only one byte left, the third character is padding as well.
        put(i + 1 < in.size() ? k[(v >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

bool plainAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// A header text: as it is when ASCII, else an encoded word of its UTF-8.
std::string headerText(const std::string& ansiText) {
    // Non-ASCII text is converted from Windows-1252 to UTF-8 and encoded whole in one B-encoded
    // word.
    if (plainAscii(ansiText)) return ansiText;
    return "=?UTF-8?B?" + base64(toUtf8(ansiText), 0) + "?=";
}

// A CR or LF in a header value would start a new header line, so sendMail refuses such fields.
bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The list split at "," and ";" outside quotes, each entry trimmed.
std::vector<std::string> entries(const std::string& list) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    auto flush = [&] {
        std::size_t a = cur.find_first_not_of(" \t");
        std::size_t b = cur.find_last_not_of(" \t");
        if (a != std::string::npos) out.push_back(cur.substr(a, b - a + 1));
        cur.clear();
    };
    for (char c : list) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ',' || c == ';')) flush();
        else cur += c;
    }
    flush();
    return out;
}

// "Ana <ana@x.es>" -> "ana@x.es".
std::string addressOf(const std::string& entry) {
    // Uses the last "<" and the last ">". Without both in that order, the whole entry counts as
    // the address.
    std::size_t lt = entry.rfind('<');
    std::size_t gt = entry.rfind('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt) return entry.substr(lt + 1, gt - lt - 1);
    return entry;
}

bool validAddress(const std::string& a) {
    // Requires only an "@" and no control characters, spaces, angle brackets, commas, semicolons
    // or quotes. The parts around "@" are not checked.
    if (a.empty() || a.find('@') == std::string::npos) return false;
    return std::none_of(a.begin(), a.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"';
    });
}

// The header form of a list: display names encoded, addresses as they are.
std::string headerList(const std::string& list) {
    std::string out;
    for (const std::string& e : entries(list)) {
        if (!out.empty()) out += ", ";
        std::size_t lt = e.rfind('<');
        if (lt != std::string::npos && lt > 0) {
            std::string name = e.substr(0, lt);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            out += headerText(name) + " <" + addressOf(e) + ">";
        } else {
            out += addressOf(e);
        }
    }
    return out;
}

bool validHost(const std::string& h) {
    // Allows only letters, digits, dots and hyphens, up to 253 characters, so a scheme, port or
    // path in the server field is rejected before it reaches the URL.
    if (h.empty() || h.size() > 253) return false;
    return std::all_of(h.begin(), h.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// The time is taken in UTC with gmtime_r, hence the fixed +0000 zone.
std::string rfc5322Date() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

// Gives 24 hex digits, each from the low 4 bits of one draw, with the generator seeded from
// random_device and the steady clock. It is used for the MIME boundary and the Message-ID.
std::string randomToken() {
    std::random_device rd;
    std::mt19937_64 g((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 24; ++i) s += hex[g() & 15];
    return s;
}

std::string fileName(const std::string& path) {
    // Keeps the part after the last slash or backslash.
    std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

// The upload's read position in the message buffer.
struct Upload {
    const std::string* data;
    std::size_t pos = 0;
};

std::size_t readMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    // Copies at most what libcurl's buffer holds. Returning 0 once pos reaches the end finishes
    // the upload.
    std::size_t n = std::min(size * count, u->data->size() - u->pos);
    std::memcpy(buffer, u->data->data() + u->pos, n);
    u->pos += n;
    return n;
}

// What failed, in the user's words: the transfer library's own text is
// English and names its internals. `step` is the SMTP command its error
// names ("RCPT", "MAIL", ...), `code` the server's last reply.
std::string reason(CURLcode rc, const std::string& step, long code, const MailMessage& m, long port) {
    // The server text includes the port, and the reply code is added only when the server sent
    // one.
    const std::string servidor = m.server + ansi(u8" (puerto ") + std::to_string(port) + ")";
    const std::string respuesta = code > 0 ? ansi(u8" (código ") + std::to_string(code) + ")" : std::string();
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return ansi(u8"No se encontró el servidor de correo ") + m.server;
        case CURLE_COULDNT_CONNECT:
            return ansi(u8"El servidor de correo ") + servidor +
                   ansi(u8" rechazó la conexión o no es accesible");
        case CURLE_OPERATION_TIMEDOUT:
            return ansi(u8"El servidor de correo ") + servidor + ansi(u8" no respondió en ") +
                   std::to_string(m.timeoutSeconds) + " segundos";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return ansi(u8"El certificado del servidor de correo ") + m.server +
                   ansi(u8" no es de confianza o no corresponde a su nombre");
        case CURLE_SSL_CONNECT_ERROR:
            return ansi(u8"No se pudo establecer la conexión cifrada (SSL) con el servidor de correo ") + servidor;
        case CURLE_USE_SSL_FAILED:
            return ansi(u8"El servidor de correo ") + m.server + ansi(u8" no admite conexiones cifradas (SSL)");
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return ansi(u8"El servidor de correo rechazó el usuario o la contraseña") + respuesta;
        case CURLE_REMOTE_ACCESS_DENIED:
            return ansi(u8"El servidor de correo rechazó la conexión") + respuesta;
        case CURLE_SEND_ERROR:
            if (step == "RCPT") return ansi(u8"El servidor de correo rechazó un destinatario") + respuesta;
            // 530: nothing is taken before STARTTLS or a login.
            if (step == "MAIL" && code == 530)
                return ansi(u8"El servidor de correo exige una conexión cifrada (SSL) o usuario y contraseña") +
                       respuesta;
            if (step == "MAIL") return ansi(u8"El servidor de correo rechazó el remitente ") + m.from + respuesta;
            if (step == "DATA") return ansi(u8"El servidor de correo rechazó el mensaje") + respuesta;
            // A send error at any other step, or with no step named, reads as a lost connection.
            return ansi(u8"Se perdió la conexión con el servidor de correo ") + servidor;
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return ansi(u8"Se perdió la conexión con el servidor de correo ") + servidor;
        case CURLE_WEIRD_SERVER_REPLY:
            // A reply out of place: a greeting that is no SMTP server's, or the
            // message refused once sent.
            return code >= 400 ? ansi(u8"El servidor de correo rechazó el mensaje") + respuesta
                               : ansi(u8"El servidor ") + servidor +
                                     ansi(u8" no responde como un servidor de correo") + respuesta;
        default:
            // Unlisted codes show libcurl's numeric code.
            return ansi(u8"No se pudo enviar el correo por el servidor ") + servidor +
                   ansi(u8" (error ") + std::to_string(static_cast<int>(rc)) + ")";
    }
}

}  // namespace

MailResult sendMail(const MailMessage& m) {
    MailResult res;
    // The password is registered before any check, and the error text later passes through
    // redactSecrets.
    if (!m.password.empty()) registerSecret(m.password);
    if (!validHost(m.server)) {
        res.error = ansi(u8"Servidor de correo no válido: ") + m.server;
        return res;
    }
    // Authentication over a plain connection is refused before any connection is made.
    if (m.authenticate && !m.tls) {
        res.error = ansi(u8"La autenticación exige una conexión cifrada (SSL)");
        return res;
    }
    for (const std::string* h : {&m.from, &m.to, &m.cc, &m.bcc, &m.subject})
        if (hasLineBreak(*h)) {
            res.error = ansi(u8"Un campo de cabecera contiene un salto de línea");
            return res;
        }
    // The envelope sender is the first From entry's address. An empty From gives an empty string,
    // which validAddress rejects.
    std::string sender = addressOf(entries(m.from).empty() ? std::string() : entries(m.from).front());
    if (!validAddress(sender)) {
        res.error = ansi(u8"Remitente no válido: ") + m.from;
        return res;
    }
    // The envelope recipients come from To, Cc and Bcc, and one invalid entry fails the whole
    // send. Bcc never appears as a header below.
    std::vector<std::string> rcpts;
    for (const std::string* l : {&m.to, &m.cc, &m.bcc})
        for (const std::string& e : entries(*l)) {
            std::string a = addressOf(e);
            if (!validAddress(a)) {
                res.error = ansi(u8"Destinatario no válido: ") + e;
                return res;
            }
            rcpts.push_back(a);
        }
    if (rcpts.empty()) {
        res.error = "El mensaje no tiene destinatarios";
        return res;
    }

    // The message.
    const std::string boundary = "=_tallyra_" + randomToken();
    // The lines end in CRLF. The boundary contains "=_", which Base64 output never does ('_' is
    // not in its alphabet), so no encoded part can contain it.
    std::string msg;
    msg += "Date: " + rfc5322Date() + "\r\n";
    msg += "From: " + headerList(m.from) + "\r\n";
    // To and Cc headers are written only when their lists have entries.
    if (!entries(m.to).empty()) msg += "To: " + headerList(m.to) + "\r\n";
    if (!entries(m.cc).empty()) msg += "Cc: " + headerList(m.cc) + "\r\n";
    msg += "Subject: " + headerText(m.subject) + "\r\n";
    msg += "Message-ID: <" + randomToken() + "@" + m.server + ">\r\n";
    msg += "MIME-Version: 1.0\r\n";
    msg += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    msg += "--" + boundary + "\r\n";
    msg += std::string("Content-Type: ") + (m.html ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    msg += "Content-Transfer-Encoding: base64\r\n\r\n";
    // The body goes out as UTF-8 in 76-character Base64 lines.
    msg += base64(toUtf8(m.body), 76) + "\r\n";
    for (const std::string& path : m.attachments) {
        std::ifstream in(ansiToPath(path), std::ios::binary);
        // An unreadable attachment stops the send before any connection.
        if (!in) {
            res.error = "No se puede leer el adjunto: " + path;
            return res;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file name becomes an encoded word when it is not ASCII.
        std::string name = headerText(fileName(path));
        msg += "--" + boundary + "\r\n";
        msg += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        msg += "Content-Transfer-Encoding: base64\r\n";
        msg += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        msg += base64(bytes, 76) + "\r\n";
    }
    // The closing boundary ends the multipart body.
    msg += "--" + boundary + "--\r\n";

    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        res.error = ansi(u8"No se pudo preparar el envío del correo");
        return res;
    }
    const bool implicitTls = m.tls && (m.port == 0 || m.port == 465);
    const long port = m.port ? m.port : (m.tls ? 465 : 25);
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + m.server + ":" + std::to_string(port);
    curl_slist* to = nullptr;
    for (const std::string& a : rcpts) to = curl_slist_append(to, ("<" + a + ">").c_str());
    char errbuf[CURL_ERROR_SIZE] = {0};
    Upload up{&msg};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Limits libcurl to the two SMTP schemes.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, m.tls ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_NONE));
    // Checks both the certificate chain and that the certificate matches the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, m.caFile.c_str());
    if (m.authenticate) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + sender + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, to);
    // The message is uploaded through readMessage, with its full size given in advance.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(msg.size()));
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The connect phase is capped at 15 seconds, while the whole transfer gets timeoutSeconds.
    // Example: 60 gives 15 and 60; 10 gives 10 and 10.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(m.timeoutSeconds, 15L));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        res.ok = true;
    } else {
        long code = 0;
        // The code stays 0 when the server gave no reply.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        // The library names the refused command first ("RCPT failed: 550").
        const std::string detalle = errbuf;
        // The step is the error text up to its first space. Example: "RCPT failed: 550" gives
        // "RCPT". An empty buffer gives an empty step.
        const std::string step = detalle.substr(0, std::min(detalle.find(' '), detalle.size()));
        res.error = redactSecrets(reason(rc, step, code, m, port));
    }
    // The recipient list and the handle are freed on both paths.
    curl_slist_free_all(to);
    curl_easy_cleanup(curl);
    return res;
}

}  // namespace tallyra
