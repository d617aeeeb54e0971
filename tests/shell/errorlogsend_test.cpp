/*
 * Tests uploading the error log to a support server over HTTPS. Each test starts a loopback HTTPS
 * server with a fresh self-signed certificate. The server writes its port to a file and records
 * each request's path, headers, body and extracted log as files in its folder. When a status file
 * is present, it answers with that code. The tests then check what sendErrorLog returns, whether
 * the log is deleted, what the user was told and how the progress UI was driven.
 */
#include "shell/errorlogsend.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/text.h"
#include "shell/shell_test_support.h"
#include "test_support/process.h"

using namespace tallyra;
namespace fs = std::filesystem;
using test::runProgram;
using test::spawn;

namespace {

// A loopback HTTPS server with a throwaway certificate for 127.0.0.1, made
// for this test; the upload trusts that certificate only.
class ErrorLogSendTest : public ErrorHandlerTest {
protected:
    void SetUp() override {
        ErrorHandlerTest::SetUp();
        serverDir = dir.path() / "server";
        fs::create_directories(serverDir);
        cert = (serverDir / "cert.pem").string();
        std::string key = (serverDir / "key.pem").string();
        ASSERT_EQ(runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"}),
                  0);
        fs::path portFile = serverDir / "port";
        serverPid = spawn({"python3", std::string(TALLYRA_SOURCE_DIR) + "/tests/shell/https_server.py", cert, key,
                           portFile.string(), serverDir.string()});
        ASSERT_GT(serverPid, 0);
        // Waits up to 500 × 20 ms = 10 s for the server to write its port file; an empty read
        // below means it never started.
        for (int i = 0; i < 500 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string port = slurp(portFile);
        ASSERT_FALSE(port.empty()) << "the test server did not start";
        server.server = "https://127.0.0.1:" + port + "/";
        server.database = "Soporte";
        server.key = "K3y-0f-13chr!";
        // Pointing caFile at the test certificate is what lets the upload trust this server;
        // clearing it is one of the failure cases below.
        server.caFile = cert;
        server.timeoutSeconds = 10;
    }
    void TearDown() override {
        if (serverPid > 0) {
            // SIGTERM and then waitpid, so no server outlives its test or stays as a zombie.
            kill(serverPid, SIGTERM);
            waitpid(serverPid, nullptr, 0);
        }
        ErrorHandlerTest::TearDown();
    }
    void writeLog() {
        ErrorInfo e;
        e.subSystem = "BASE";
        e.subCode = 1081;
        // Quotes and a backslash in the description check that the log text survives escaping on
        // its way into the request.
        e.description = ansi(u8"Operación \"no\" válida \\ con barra");
        e.operation = "+";
        e.args = {Value::text("O'Brien"), Value::number(3)};
        LOGERROR(e, 0);
        logText = log();
        ASSERT_FALSE(logText.empty());
    }
    std::string received(const char* what) const { return slurp(serverDir / what); }
    // Returns the text after the first "Name: " in the recorded headers, up to the next newline,
    // or empty when the header is absent.
    std::string header(const std::string& name) const {
        std::string h = received("headers");
        std::size_t at = h.find(name + ": ");
        if (at == std::string::npos) return {};
        at += name.size() + 2;
        return h.substr(at, h.find('\n', at) - at);
    }

    fs::path serverDir;
    std::string cert;
    pid_t serverPid = -1;
    ErrorLogServer server;
    std::string logText;
};

TEST_F(ErrorLogSendTest, SendsTheLogSignedAndDeletesIt) {
    writeLog();
    // The second argument ends up as the dbversion parameter, just before the database system name
    // at the end of the body; false marks a build that is not a debug build.
    EXPECT_EQ(sendErrorLog(server, 13, false), SendErrorLogResult::Sent);
    EXPECT_FALSE(logExists());
    EXPECT_EQ(ui.events, (std::vector<std::string>{"progress shown", "progress closed"}));
    ASSERT_FALSE(said.messages.empty());
    EXPECT_EQ(said.last(), ansi(u8"Error enviado con éxito a soporte técnico"));
    // A wait state was entered once, never nested, and fully left again afterwards.
    EXPECT_EQ(said.maxWaitDepth, 1);
    EXPECT_EQ(said.waitDepth, 0);

    EXPECT_EQ(received("path"), "/php/webdatasource.php");
    // The server gets the log text exactly, quotes and backslashes included.
    EXPECT_EQ(received("log"), fromUtf8(logText));
    std::string body = received("body");
    // rfind from position 0 is a prefix test: the body must start with the database name, the
    // parameterized INSERT and the first parameter.
    EXPECT_EQ(body.rfind("{\"database\":\"Soporte\",\"statement\":\"INSERT INTO errorlog( programa, fecha, tipo, "
                         "mensaje, usuario, appversion, dbversion, dbsystem ) VALUES (?,?,?,?,?,?,?,?)\","
                         "\"params\":[\"Tallyra\",\"",
                         0),
              0u);
    EXPECT_NE(body.find("\",\"Error\",\""), std::string::npos);
    EXPECT_NE(body.find("\"," + std::to_string(13) + ",\"Local SQLite\"]}"), std::string::npos);
    EXPECT_NE(body.find("\"" + userName() + "\",\"" + programVersion() + "\""), std::string::npos);
    // The check value proves the body and time under the key.
    std::string time = header("X-Tallyra-Time");
    ASSERT_FALSE(time.empty());
    // The check value must match the one computed with the right key and differ under another key;
    // the key itself must not appear in the body.
    EXPECT_EQ(header("X-Tallyra-Check"), requestCheck(server.key, time, body));
    EXPECT_NE(header("X-Tallyra-Check"), requestCheck("another-key!!", time, body));
    EXPECT_EQ(body.find(server.key), std::string::npos);
}

TEST_F(ErrorLogSendTest, KeepsTheLogWhenSendingFails) {
    writeLog();
    struct Case {
        const char* name;
        std::function<void(ErrorLogServer&)> change;
    };
    // Each case breaks one thing on a copy of the server settings, and every one must fail with
    // the same message and leave the log byte-identical.
    for (const Case& c : std::vector<Case>{
             {"server error", [&](ErrorLogServer&) { std::ofstream(serverDir / "status") << 500; }},
             {"untrusted certificate", [](ErrorLogServer& s) { s.caFile.clear(); }},
             {"plain http", [](ErrorLogServer& s) { s.server.replace(0, 5, "http"); }},
             {"nobody listening", [](ErrorLogServer& s) { s.server = "https://127.0.0.1:1/"; }},
         }) {
        SCOPED_TRACE(c.name);
        // Removes the status file so that only the server-error case gets a 500.
        fs::remove(serverDir / "status");
        said.messages.clear();
        ErrorLogServer s = server;
        c.change(s);
        EXPECT_EQ(sendErrorLog(s, 13, false), SendErrorLogResult::Failed);
        EXPECT_EQ(log(), logText);
        ASSERT_FALSE(said.messages.empty());
        EXPECT_EQ(said.last(), ansi(u8"No se pudo enviar el archivo del error a soporte técnico"));
    }
    // Only the server-error case reached the server; plain http never left.
    fs::remove(serverDir / "status");
    // With everything restored, the same log is sent and deleted, showing the failed attempts left
    // it intact.
    EXPECT_EQ(sendErrorLog(server, 13, false), SendErrorLogResult::Sent);
    EXPECT_FALSE(logExists());
}

TEST_F(ErrorLogSendTest, SendsNothingWhenOffInADebugBuildOrWithoutALog) {
    // With no log written yet the answer is NoLog.
    EXPECT_EQ(sendErrorLog(server, 13, false), SendErrorLogResult::NoLog);
    writeLog();
    ErrorLogServer off = server;
    off.server.clear();
    // An empty server address turns sending off without touching the UI.
    EXPECT_EQ(sendErrorLog(off, 13, false), SendErrorLogResult::Off);
    EXPECT_TRUE(ui.events.empty());
    // In a debug build nothing is sent; the only UI effect is a debug note appended to the main
    // title, and the log stays.
    EXPECT_EQ(sendErrorLog(server, 13, true), SendErrorLogResult::DebugBuild);
    EXPECT_EQ(ui.events, (std::vector<std::string>{"title + (VERSION CON INFORMACION DE DEPURACION)"}));
    EXPECT_TRUE(said.messages.empty());
    EXPECT_EQ(log(), logText);
    // No body file means no request reached the server in any of these cases.
    EXPECT_FALSE(fs::exists(serverDir / "body"));

    // SENDERRORLOG takes the server from the program settings: none set here.
    SENDERRORLOG(13);
    EXPECT_EQ(log(), logText);
}

}  // namespace
