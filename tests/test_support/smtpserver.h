// A real SMTP server on loopback for the tests that send mail: aiosmtpd on a
// free port of 127.0.0.1, plain or with STARTTLS required, or speaking TLS
// from the first byte on port 465 of a loopback address of its own (binding
// that port needs root: without it the server does not run). The encrypted
// ones have a throwaway certificate for their address, made here, and one
// user with a password. What it receives is written to files that the test
// reads back.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "test_support/files.h"
#include "test_support/process.h"
#include "test_support/tempdir.h"

namespace tallyra::test {

class SmtpServer {
public:
    enum class Mode { Plain, StartTls, Tls };
    explicit SmtpServer(Mode mode, std::string user = "conta", std::string password = "Cl4ve-SMTP")
        : user_(std::move(user)), password_(std::move(password)) {
        const bool starttls = mode != Mode::Plain;
        namespace fs = std::filesystem;
        fs::create_directories(received());
        std::vector<std::string> args;
        // Debian's interpreter, where python3-aiosmtpd lives, before any other on the PATH.
        args.push_back(fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3");
        args.push_back(std::string(TALLYRA_SOURCE_DIR) + "/tests/test_support/smtp_server.py");
        fs::path portFile = dir_.path() / "port";
        args.push_back(portFile.string());
        args.push_back(received().string());
        args.push_back(mode == Mode::Plain ? "plain" : mode == Mode::StartTls ? "starttls" : "tls");
        if (mode == Mode::Tls) {
            // 127.x.y.z: another run's server on 465 is unlikely to hold the same address.
            std::random_device rd;
            address_ = "127." + std::to_string(1 + rd() % 250) + "." + std::to_string(rd() % 250) + "." +
                       std::to_string(2 + rd() % 250);
        }
        if (starttls) {
            cert_ = (dir_.path() / "cert.pem").string();
            std::string key = (dir_.path() / "key.pem").string();
            if (runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", key, "-out", cert_, "-days", "1", "-subj", "/CN=" + address_,
                            "-addext", "subjectAltName=IP:" + address_}) != 0)
                return;
            for (const std::string& a : {cert_, key, user_, password_}) args.push_back(a);
            if (mode == Mode::Tls) {
                args.push_back(address_);
                args.push_back("465");
            }
        }
        pid_ = spawn(args);
        for (int i = 0; pid_ > 0 && i < 500 && !fs::exists(portFile); ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // it ended: aiosmtpd is missing (scripts/setup installs it)
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        port_ = slurp(portFile);
    }
    ~SmtpServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    bool running() const { return pid_ > 0 && !port_.empty(); }
    const std::string& port() const { return port_; }
    // The address it listens on.
    const std::string& address() const { return address_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The server's certificate (STARTTLS only), for the client to trust.
    const std::string& certificate() const { return cert_; }
    // The folder of the n-th message received (from 1); waits a little for it.
    std::filesystem::path message(int n) const {
        std::filesystem::path d = received() / std::to_string(n);
        for (int i = 0; i < 250 && !std::filesystem::exists(d / "done"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return d;
    }
    int count() const {
        int n = 0;
        while (std::filesystem::exists(received() / std::to_string(n + 1) / "done")) ++n;
        return n;
    }

private:
    std::filesystem::path received() const { return dir_.path() / "received"; }
    TempDir dir_;
    std::string user_, password_, port_, cert_, address_ = "127.0.0.1";
    pid_t pid_ = -1;
};

}  // namespace tallyra::test
