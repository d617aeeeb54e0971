// Sending a mail through an SMTP server: plain, STARTTLS or TLS from the
// first byte (smtps), the server's certificate and name always checked
// (against the system's trust store, or one certificate file when given).
// Authentication only travels encrypted. Texts are Windows-1252 and go out
// as UTF-8; attachments are read from their paths and sent in Base64.
#pragma once

#include <string>
#include <vector>

namespace tallyra {

struct MailMessage {
    std::string server;  // host name or address, without scheme or port
    long port = 0;       // 0: 465 with implicitTls, else 25
    bool tls = false;    // encrypted: implicitly on 465, else by STARTTLS
    bool authenticate = false;
    std::string user, password;
    std::string from;
    std::string to, cc, bcc;  // addresses separated by "," or ";"
    std::string subject;
    std::string body;
    bool html = false;
    std::vector<std::string> attachments;  // file paths (Windows-1252)
    std::string caFile;                    // trust only this certificate; empty: the system store
    long timeoutSeconds = 60;
};

struct MailResult {
    bool ok = false;
    std::string error;  // why it failed, in Spanish (what failed, the server's reply code)
};

MailResult sendMail(const MailMessage& m);

}  // namespace tallyra
