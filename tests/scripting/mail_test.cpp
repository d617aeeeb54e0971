// Scripts send mail to a real SMTP server on loopback: the message the
// server received is read back (envelope, headers, body, attachment bytes),
// plain and over STARTTLS with a certificate the script trusts; the server's
// refusals come back as .F. with the reason in Spanish (never the transfer
// library's English), and the password never shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/text.h"
#include "framework/platform.h"
#include "shell/settings.h"
#include "scripting_fixture.h"
#include "test_support/files.h"
#include "test_support/smtpserver.h"
#include "test_support/tempdir.h"

namespace tallyra::scripting::test {
namespace {

namespace fs = std::filesystem;

// Sends one message with the settings the caller's lines give and prints
// "lInstalled|Send()|cError|cPassword".
const char* kSend =
    "FUNCTION Main(cServer, cPort, cFile, cSettings)\r\n"
    "   LOCAL oMail := TCDOMail():New(), lOk\r\n"
    "   oMail:Create()\r\n"
    "   oMail:cServer := cServer\r\n"
    "   oMail:nPort := Val(cPort)\r\n"
    "   oMail:cFrom := \"Contabilidad <conta@tallyra.test>\"\r\n"
    "   oMail:cTO := \"gestoria@tallyra.test\"\r\n"
    "   oMail:cCC := \"Socio Uno <socio@tallyra.test>\"\r\n"
    "   oMail:cBCC := \"oculto@tallyra.test\"\r\n"
    "   oMail:cSubject := \"Balance del a\xF1o\"\r\n"
    "   oMail:cMessage := \"Adjunto el balance.\" + hb_eol() + \"Un saludo, Mu\xF1oz\"\r\n"
    "   AAdd(oMail:aAttachments, cFile)\r\n"
    "   Eval(&(\"{|oMail| \" + cSettings + \"}\"), oMail)\r\n"
    "   lOk := oMail:Send()\r\n"
    "   QQOut(oMail:lInstalled, lOk, oMail:cError, oMail:cPassword)\r\n"
    "RETURN NIL\r\n";

// Holds what one run of kSend printed on the test console.
struct Sent {
    std::string output;
};

// Each call compiles kSend in a fresh runtime. The port goes in as text because the script applies
// Val to it. The settings are spliced in as the body of a code block, so "NIL" means no extra
// settings. Several settings are assignments joined by commas.
Sent send(const tallyra::test::SmtpServer& server, const fs::path& file, const std::string& settings) {
    TestScripts t;
    TScript s(t.runtime);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(s.Compile(kSend)) << s.cError;
    s.Run("Main", {Value::text(server.address()), Value::text(server.port()), Value::text(pathToAnsi(file)),
                   Value::text(settings)});
    // A refusal by the mail server comes back as .F. in the output. A run-time error here would
    // mean the script itself broke.
    EXPECT_FALSE(s.IsError()) << s.GetError();
    return {t.console.text};
}

class ScriptMail : public ::testing::Test {
protected:
    void SetUp() override {
        attachment = dir.path() / "balance.bin";
        // 3000 bytes cycling through 0..255, so the attachment carries every byte value, NUL, CR
        // and LF included, and must arrive byte for byte.
        for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i % 256);
        // Written in binary mode so no newline is translated. The temporary stream is closed at
        // the end of the statement, so the file is complete before any test reads it.
        std::ofstream(attachment, std::ios::binary) << bytes;
    }
    // Checks message 1 as the server stored it. The envelope lists the sender and then all three
    // recipients, the blind copy included, while the blind copy must not appear anywhere in the
    // raw message.
    void expectReceived(const tallyra::test::SmtpServer& server, const std::string& login) {
        fs::path m = server.message(1);
        EXPECT_EQ(slurp(m / "envelope.txt"),
                  "conta@tallyra.test\ngestoria@tallyra.test\nsocio@tallyra.test\noculto@tallyra.test");
        EXPECT_EQ(slurp(m / "auth.txt"), login);
        // The script wrote the subject with the single byte \xF1. It arrives as the two UTF-8
        // bytes \xC3\xB1, and hb_eol in the body arrives as CRLF.
        EXPECT_EQ(slurp(m / "subject.txt"), "Balance del a\xC3\xB1o");
        EXPECT_EQ(slurp(m / "body.txt"), "Adjunto el balance.\r\nUn saludo, Mu\xC3\xB1oz");
        // Compared with == inside EXPECT_TRUE so that a failure does not print 3000 bytes twice.
        EXPECT_TRUE(slurp(m / "att" / "balance.bin") == bytes) << "the attachment differs";
        std::string raw = slurp(m / "raw.eml");
        // Only the first 600 characters of the raw message are shown when a header is missing.
        EXPECT_NE(raw.find("From: Contabilidad <conta@tallyra.test>\r\n"), std::string::npos) << raw.substr(0, 600);
        EXPECT_NE(raw.find("To: gestoria@tallyra.test\r\n"), std::string::npos);
        EXPECT_NE(raw.find("Cc: Socio Uno <socio@tallyra.test>\r\n"), std::string::npos);
        EXPECT_EQ(raw.find("oculto"), std::string::npos) << "the blind copy shows in the message";
    }
    TempDir dir;
    fs::path attachment;
    std::string bytes;
};

TEST_F(ScriptMail, PlainServerReceivesHeadersBodyAndAttachment) {
    tallyra::test::SmtpServer server(tallyra::test::SmtpServer::Mode::Plain);
    if (!server.running()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/setup installs it)";
    // The output is lInstalled, the Send result, cError and cPassword, separated by single spaces.
    // Both texts are empty, so ".T." + " " + ".T." + " " + "" + " " + "" gives the two trailing
    // spaces.
    EXPECT_EQ(send(server, attachment, "NIL").output, ".T. .T.  ");
    // An empty login means the server saw no authentication.
    expectReceived(server, "");
}

TEST_F(ScriptMail, StartTlsWithLoginAndATrustedCertificate) {
    tallyra::test::SmtpServer server(tallyra::test::SmtpServer::Mode::StartTls);
    if (!server.running()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/setup installs it)";
    std::string settings = "oMail:lSSL := .T., oMail:lAuthenticate := .T., oMail:cUser := \"" + server.user() +
                           "\", oMail:cPassword := \"" + server.password() + "\", oMail:cCAFile := \"" +
                           server.certificate() + "\"";
    // cPassword reads back as "*****" even though the real password was assigned.
    EXPECT_EQ(send(server, attachment, settings).output, ".T. .T.  *****");
    expectReceived(server, server.user());
}

TEST_F(ScriptMail, ImplicitTlsOnPort465WithLogin) {
    tallyra::test::SmtpServer server(tallyra::test::SmtpServer::Mode::Tls);
    // The server may listen on another port; this check makes sure the implicit-TLS case really
    // ran on 465.
    if (!server.running()) GTEST_SKIP() << "no SMTP server on port 465 (needs root and python3-aiosmtpd)";
    ASSERT_EQ(server.port(), "465");
    std::string settings = "oMail:lSSL := .T., oMail:lAuthenticate := .T., oMail:cUser := \"" + server.user() +
                           "\", oMail:cPassword := \"" + server.password() + "\", oMail:cCAFile := \"" +
                           server.certificate() + "\"";
    EXPECT_EQ(send(server, attachment, settings).output, ".T. .T.  *****");
    expectReceived(server, server.user());
}

TEST_F(ScriptMail, RefusalsAnswerFalseWithTheReasonAndNeverThePassword) {
    tallyra::test::SmtpServer server(tallyra::test::SmtpServer::Mode::StartTls);
    if (!server.running()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/setup installs it)";
    // The login and trusted pieces frame each case's own settings, so only the tested detail
    // differs between cases.
    const std::string login = "oMail:lSSL := .T., oMail:lAuthenticate := .T., oMail:cUser := \"" + server.user() + "\", ";
    const std::string trusted = ", oMail:cCAFile := \"" + server.certificate() + "\"";
    struct Case {
        const char* what;
        std::string settings;
        std::string reason;  // cError begins so
    } cases[] = {
        {"wrong password", login + "oMail:cPassword := \"Mala-Clave-77\"" + trusted,
         ansi(u8"El servidor de correo rechazó el usuario o la contraseña")},
        {"certificate not trusted", login + "oMail:cPassword := \"" + server.password() + "\"",
         "El certificado del servidor de correo " + server.address() + " no es de confianza"},
        {"recipient refused",
         login + "oMail:cPassword := \"" + server.password() + "\", oMail:cTO := \"rechazo@tallyra.test\"" + trusted,
         ansi(u8"El servidor de correo rechazó un destinatario (código 550)")},
        // Nothing listens on port 1 of the loopback address.
        {"connection refused", "oMail:nPort := 1",
         "El servidor de correo " + server.address() + ansi(u8" (puerto 1) rechazó la conexión")},
        {"plain to a server that wants encryption", "NIL",
         ansi(u8"El servidor de correo exige una conexión cifrada (SSL) o usuario y contraseña (código 530)")},
        {"an unknown server", "oMail:cServer := \"nohay.invalid\"",
         ansi(u8"No se encontró el servidor de correo nohay.invalid")},
        {"login without encryption", "oMail:lAuthenticate := .T., oMail:cPassword := \"Mala-Clave-77\"",
         ansi(u8"La autenticación exige una conexión cifrada (SSL)")},
        {"line break in a header", "oMail:cSubject := \"a\" + Chr(13) + Chr(10) + \"Bcc: x@y.z\"",
         ansi(u8"Un campo de cabecera contiene un salto de línea")},
        {"server with a path", "oMail:cServer := \"127.0.0.1/x\"", ansi(u8"Servidor de correo no válido: 127.0.0.1/x")},
    };
    // Every case must answer .T. for lInstalled and .F. for Send, followed by its reason. No
    // English fragments and neither password may appear anywhere in the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = send(server, attachment, c.settings).output;
        // rfind with start position 0 only matches at the beginning, so this is a starts-with
        // test.
        EXPECT_EQ(out.rfind(".T. .F. " + c.reason, 0), 0u) << out;
        for (const char* ingles : {"failed", "denied", "Weird", "reply", "certificate", "Could", "connect to"})
            EXPECT_EQ(out.find(ingles), std::string::npos) << out;
        EXPECT_EQ(out.find("Mala-Clave-77"), std::string::npos) << out;
        EXPECT_EQ(out.find(server.password()), std::string::npos) << out;
    }
    // No case got as far as delivering a message.
    EXPECT_EQ(server.count(), 0);
}

// A script class derived from the mail class: its own Send adds the
// signature and a copy to the office, and Super:Send() sends through the
// program's class; the server receives what the derived object was given.
TEST_F(ScriptMail, AScriptClassDerivedFromTheMailClassSendsThroughIt) {
    tallyra::test::SmtpServer server(tallyra::test::SmtpServer::Mode::Plain);
    if (!server.running()) GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/setup installs it)";
    TestScripts t;
    TScript s(t.runtime);
    // Turned on before Compile, so it applies to this text with its CLASS and METHOD declarations.
    s.lPreprocess = true;
    ASSERT_TRUE(s.Compile("FUNCTION Main(cServer, cPort, cFile)\r\n"
                          "   LOCAL oMail := TMiCorreo():New()\r\n"
                          "   oMail:Create()\r\n"
                          "   oMail:cServer := cServer\r\n"
                          "   oMail:nPort := Val(cPort)\r\n"
                          "   oMail:cTO := \"gestoria@tallyra.test\"\r\n"
                          "   oMail:cSubject := \"Balance del a\xF1o\"\r\n"
                          "   oMail:cMessage := \"Adjunto el balance.\"\r\n"
                          "   AAdd(oMail:aAttachments, cFile)\r\n"
                          "   QQOut(oMail:Send(), oMail:cError, oMail:nEnviados, oMail:ClassName())\r\n"
                          "RETURN NIL\r\n"
                          "CLASS TMiCorreo FROM TCDOMail\r\n"
                          "   DATA cFirma INIT \"Un saludo, Mu\xF1oz\"\r\n"
                          "   DATA nEnviados INIT 0\r\n"
                          "   METHOD Send()\r\n"
                          "ENDCLASS\r\n"
                          "METHOD Send() CLASS TMiCorreo\r\n"
                          "   LOCAL lOk\r\n"
                          "   ::cFrom := \"Contabilidad <conta@tallyra.test>\"\r\n"
                          "   ::cCC := \"Socio Uno <socio@tallyra.test>\"\r\n"
                          "   ::cBCC := \"oculto@tallyra.test\"\r\n"
                          "   ::cMessage += hb_eol() + ::cFirma\r\n"
                          "   lOk := Super:Send()\r\n"
                          "   IF lOk\r\n"
                          "      ::nEnviados++\r\n"
                          "   ENDIF\r\n"
                          "RETURN lOk\r\n"))
        << s.cError;
    s.Run("Main", {Value::text(server.address()), Value::text(server.port()), Value::text(pathToAnsi(attachment))});
    EXPECT_FALSE(s.IsError()) << s.GetError();
    // Send gives .T. with an empty cError. nEnviados became 1 through the derived Send, and
    // ClassName answers in upper case.
    EXPECT_EQ(t.console.text, ".T.  1 TMICORREO");
    // The derived Send sets the same From, CC and BCC as kSend and appends the same signature, so
    // the server must hold exactly what the plain test expects.
    expectReceived(server, "");
}

// The provider's class takes its server from the program settings, never
// from the code, with the provider's port, SSL and authentication.
TEST(ScriptMailClasses, TheProviderClassTakesItsServerFromTheSettings) {
    TempDir root;
    // The data root is moved to a temporary folder so the provider server setting is written
    // there. It is restored right after the run, before the checks.
    DataRoot saved = resolveDataRoot();
    setDataRoot(root.path());
    ASSERT_TRUE(ProgramSettings().setMailProviderServer("smtp.proveedor.test"));
    TestScripts t;
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile("FUNCTION Main()\r\n"
                          "   LOCAL o := TCDOGMail():New(), p := TCDOMail()\r\n"
                          "   QQOut(o:cServer, o:nPort, o:lSSL, o:lAuthenticate, o:lInstalled, o:Create():lInstalled)\r\n"
                          "   QQOut(\"|\", p:cServer, p:nPort, p:lSSL, p:lAuthenticate, Len(p:aAttachments), p:lHTML)\r\n"
                          "RETURN NIL\r\n"));
    s.Run("Main");
    setDataRoot(saved.dir, saved.useAppData);
    EXPECT_FALSE(s.IsError()) << s.GetError();
    // The provider class takes its server from the settings, with port 465, SSL and authentication
    // on; lInstalled is .F. until Create() turns it to .T. The plain class, used without New, has
    // an empty server and port 0, SSL and authentication off, no attachments and lHTML off.
    EXPECT_EQ(t.console.text, "smtp.proveedor.test 465 .T. .T. .F. .T.|  0 .F. .F. 0 .F.");
}

}  // namespace
}  // namespace tallyra::scripting::test
