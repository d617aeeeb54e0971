// A real FTP server on loopback for the tests that speak FTP: pyftpdlib
// serving a private folder to one user with a password, on a free port of
// 127.0.0.1, stopped when the object ends.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "test_support/files.h"
#include "test_support/process.h"
#include "test_support/tempdir.h"

namespace tallyra::test {

class FtpServer {
public:
    FtpServer(std::string user = "tallyra", std::string password = "S3cr3to-ftp")
        : user_(std::move(user)), password_(std::move(password)) {
        namespace fs = std::filesystem;
        fs::create_directories(home());
        fs::path portFile = dir_.path() / "port";
        // Debian's interpreter, where python3-pyftpdlib lives, before any other on the PATH.
        std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        pid_ = spawn({python, std::string(TALLYRA_SOURCE_DIR) + "/tests/test_support/ftp_server.py", user_, password_,
                      home().string(), portFile.string()});
        for (int i = 0; pid_ > 0 && i < 500 && !fs::exists(portFile); ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // it ended: pyftpdlib is missing (scripts/setup installs it)
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        port_ = slurp(portFile);
    }
    ~FtpServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool running() const { return pid_ > 0 && !port_.empty(); }
    // "127.0.0.1:port", as the server field of a company is typed.
    std::string address() const { return "127.0.0.1:" + port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The folder the server serves as its root.
    std::filesystem::path home() const { return dir_.path() / "home"; }

private:
    TempDir dir_;
    std::string user_, password_, port_;
    pid_t pid_ = -1;
};

}  // namespace tallyra::test
