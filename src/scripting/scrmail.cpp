/*
 * Gives scripts the mail objects TCDOMAIL() and TCDOGMAIL(). registerMailFunctions defines the
 * TCDOMAIL host class once, with one property per ScrMail field and the methods New, Create, Free
 * and Send. It then registers both functions with the kSendsMail flag, and each call returns a new
 * object. A script fills the fields through the property setters, which turn any value of another
 * type into empty text, false or 0. Send then copies the fields into a MailMessage, passes it to
 * sendMail, and keeps the result's error text in cError.
 */
#include "scripting/scrmail.h"

#include <memory>
#include <string>

#include "core/secrets.h"
#include "framework/smtp.h"
#include "scripting/hostbinding.h"
#include "shell/settings.h"

namespace tallyra::scripting {

namespace {

class ScrMail : public HostObject {
public:
    // TCDOGMAIL() passes its own class name here. TCDOMAIL() uses the default.
    explicit ScrMail(const char* cls = "TCDOMAIL") : HostObject(cls) {}
    std::string cServer, cUser, cPassword, cFrom, cTO, cCC, cBCC, cSubject, cMessage, cError, cCAFile;
    long nPort = 0;
    bool lAuthenticate = false, lSSL = false, lHTML = false, lInstalled = false;
    Value aAttachments = Value::array(std::vector<Value>{});

    // Builds the message only from the fields as they are at call time. It answers sendMail's ok
    // flag, and afterwards cError holds sendMail's error text.
    bool send() {
        cError.clear();
        MailMessage m;
        m.server = cServer;
        m.port = nPort;
        m.tls = lSSL;
        m.authenticate = lAuthenticate;
        m.user = cUser;
        m.password = cPassword;
        m.from = cFrom;
        m.to = cTO;
        m.cc = cCC;
        m.bcc = cBCC;
        m.subject = cSubject;
        m.body = cMessage;
        m.html = lHTML;
        m.caFile = cCAFile;
        // Only non-empty text elements become attachment paths. Numbers, NIL and empty strings in
        // the array are skipped.
        if (aAttachments.deref().isArray())
            for (const Value& v : aAttachments.deref().items())
                if (v.deref().isText() && !v.deref().asText().empty()) m.attachments.push_back(v.deref().asText());
        MailResult r = sendMail(m);
        cError = r.error;
        return r.ok;
    }
};

std::string textOf(const Value& v) { return v.deref().isText() ? v.deref().asText() : std::string(); }

void defineClasses() {
    // The class is defined once, even when registerMailFunctions runs for several engines.
    static bool done = false;
    if (done) return;
    done = true;
    auto c = hostRegistry().defineFor<ScrMail>("TCDOMAIL");
    auto text = [&c](const char* name, std::string ScrMail::*member) {
        c.property(name, [member](ScrMail& o) { return Value::text(o.*member); },
                   [member](ScrMail& o, const Value& v) { o.*member = textOf(v); });
    };
    // Only a logical true sets the flag. A number, a text or NIL stores false.
    auto flag = [&c](const char* name, bool ScrMail::*member) {
        c.property(name, [member](ScrMail& o) { return Value::logical(o.*member); },
                   [member](ScrMail& o, const Value& v) { o.*member = v.deref().isLogical() && v.deref().asLogical(); });
    };
    text("cServer", &ScrMail::cServer);
    text("cUser", &ScrMail::cUser);
    text("cFrom", &ScrMail::cFrom);
    text("cTO", &ScrMail::cTO);
    text("cCC", &ScrMail::cCC);
    text("cBCC", &ScrMail::cBCC);
    text("cSubject", &ScrMail::cSubject);
    text("cMessage", &ScrMail::cMessage);
    text("cCAFile", &ScrMail::cCAFile);
    flag("lAuthenticate", &ScrMail::lAuthenticate);
    flag("lSSL", &ScrMail::lSSL);
    flag("lHTML", &ScrMail::lHTML);
    // Set, never read back: a secret shows as its mask.
    c.property("cPassword", [](ScrMail& o) { return Value::text(o.cPassword.empty() ? std::string() : std::string(kRedacted)); },
               [](ScrMail& o, const Value& v) {
                   o.cPassword = textOf(v);
                   registerSecret(o.cPassword);
               });
    // Any value that is not a number gives port 0, so the text "465" is stored as 0.
    c.property("nPort", [](ScrMail& o) { return Value::integer(o.nPort); },
               [](ScrMail& o, const Value& v) { o.nPort = v.deref().isNumber() ? static_cast<long>(v.deref().asInteger()) : 0; });
    c.property("aAttachments", [](ScrMail& o) { return o.aAttachments; },
               [](ScrMail& o, const Value& v) { o.aAttachments = v.deref().isArray() ? v.deref() : Value::array(std::vector<Value>{}); });
    // Read-only. Create sets it to true and Free sets it to false, and Send does not look at it.
    c.property("lInstalled", [](ScrMail& o) { return Value::logical(o.lInstalled); });
    // Always answers NIL.
    c.property("oObj", [](ScrMail&) { return Value(); });
    c.property("cError", [](ScrMail& o) { return Value::text(o.cError); });
    c.method("New", [](ScrMail& o, HostArgs&) { return o.value(); });
    c.method("Create", [](ScrMail& o, HostArgs&) {
        o.lInstalled = true;
        return o.value();
    });
    c.method("Free", [](ScrMail& o, HostArgs&) {
        o.lInstalled = false;
        return Value();
    });
    c.method("Send", [](ScrMail& o, HostArgs&) { return Value::logical(o.send()); });
    // The objects made by TCDOGMAIL() carry that class name, so the name is defined here on top of
    // TCDOMAIL.
    hostRegistry().define("TCDOGMAIL", "TCDOMAIL");
}

}  // namespace

void registerMailFunctions(xbase::Engine& e) {
    defineClasses();
    e.registerFunction("TCDOMAIL", [](xbase::Args&) -> Value { return std::make_shared<ScrMail>()->value(); },
                       xbase::kSendsMail);
    e.registerFunction("TCDOGMAIL", [](xbase::Args&) -> Value {
        auto m = std::make_shared<ScrMail>("TCDOGMAIL");
        // Only the server comes from the settings; the port and flags are fixed presets. A script
        // can still overwrite any of them through the properties before Send.
        m->cServer = ProgramSettings().mailProviderServer();
        m->nPort = 465;
        m->lAuthenticate = true;
        m->lSSL = true;
        return m->value();
    }, xbase::kSendsMail);
}

}  // namespace tallyra::scripting
