// A real MariaDB server of the test program's own: a data folder made with
// mariadb-install-db in a private temporary folder (under /dev/shm when there
// is one, so the server's writes cost nothing), mariadbd on a free port of
// 127.0.0.1 with its socket in that folder, a database and a user with a
// password created as root over the socket. Tests connect over TCP as that
// user. Stopped by its pid and its folder removed when the object ends.
//
// When mariadbd or mariadb-install-db is not installed, running() is false
// and skipReason() says why (scripts/setup installs mariadb-server).
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mysql.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support/files.h"

extern char** environ;

namespace tallyra::test {

class MariaDbServer {
public:
    static constexpr const char* kDatabase = "tallyra_pruebas";
    static constexpr const char* kUser = "tallyra";
    static constexpr const char* kPassword = "Clave-Servidor-7";

    MariaDbServer() { start(); }
    ~MariaDbServer() { stop(); }
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0 && ready_; }
    const std::string& skipReason() const { return reason_; }
    unsigned port() const { return port_; }
    std::string host() const { return "127.0.0.1"; }
    const std::filesystem::path& dataDir() const { return data_; }

    // Runs statements as root over the socket; false with the server's error.
    bool asRoot(const std::vector<std::string>& statements, std::string* error = nullptr) const {
        MYSQL* my = mysql_init(nullptr);
        bool ok = my && mysql_real_connect(my, nullptr, "root", nullptr, nullptr, 0, socket().c_str(), 0);
        for (const std::string& s : statements) {
            if (!ok) break;
            ok = mysql_real_query(my, s.data(), s.size()) == 0;
        }
        if (!ok && error && my) *error = mysql_error(my);
        if (my) mysql_close(my);
        return ok;
    }

private:
    // A program on the PATH, else in the system folders (mariadbd lives in /usr/sbin).
    static std::string findProgram(const std::string& name) {
        std::vector<std::string> dirs;
        if (const char* path = std::getenv("PATH")) {
            std::string p = path;
            for (std::size_t a = 0; a <= p.size();) {
                std::size_t b = p.find(':', a);
                if (b == std::string::npos) b = p.size();
                dirs.push_back(p.substr(a, b - a));
                a = b + 1;
            }
        }
        for (const char* d : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) dirs.push_back(d);
        for (const std::string& d : dirs) {
            std::string f = d + "/" + name;
            if (!d.empty() && ::access(f.c_str(), X_OK) == 0) return f;
        }
        return {};
    }

    // Starts a program with its output into a log file of the folder.
    pid_t launch(const std::vector<std::string>& argv, const std::string& log) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        return pid;
    }

    static unsigned freePort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        unsigned port = 0;
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (s >= 0) ::close(s);
        return port;
    }

    std::string socket() const { return (data_ / "mysqld.sock").string(); }

    void start() {
        namespace fs = std::filesystem;
        const std::string mariadbd = findProgram("mariadbd"), install = findProgram("mariadb-install-db");
        if (mariadbd.empty() || install.empty()) {
            reason_ = "MariaDB server not installed (mariadbd or mariadb-install-db missing; scripts/setup installs "
                      "mariadb-server)";
            return;
        }
        // A private folder; tmpfs makes the server's synchronous writes free.
        std::error_code ec;
        fs::path base = fs::temp_directory_path();
        if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string tmpl = (base / "tallyra-mariadb.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            reason_ = "cannot make a temporary folder";
            return;
        }
        folder_ = tmpl;
        data_ = folder_ / "datos";
        const std::string log = (folder_ / "servidor.log").string();
        const passwd* pw = ::getpwuid(::geteuid());
        const std::string user = pw ? pw->pw_name : "root";

        pid_t inst = launch({install, "--no-defaults", "--auth-root-authentication-method=normal", "--skip-test-db",
                             "--datadir=" + data_.string(), "--user=" + user},
                            log);
        int status = 0;
        if (inst < 0 || ::waitpid(inst, &status, 0) != inst || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            reason_ = "mariadb-install-db failed:\n" + slurp(log);
            return;
        }
        port_ = freePort();
        pid_ = launch({mariadbd, "--no-defaults", "--datadir=" + data_.string(), "--socket=" + socket(),
                       "--bind-address=127.0.0.1", "--port=" + std::to_string(port_),
                       "--pid-file=" + (data_ / "mysqld.pid").string(), "--user=" + user},
                      log);
        if (pid_ < 0) {
            reason_ = "mariadbd did not start";
            return;
        }
        for (int i = 0; i < 600 && !fs::exists(socket(), ec); ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                reason_ = "mariadbd ended:\n" + slurp(log);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::string error;
        const std::string u = std::string("'") + kUser + "'@'%'";
        ready_ = asRoot({std::string("CREATE DATABASE ") + kDatabase +
                             " CHARACTER SET latin1 COLLATE latin1_nopad_bin",
                         "CREATE USER " + u + " IDENTIFIED BY '" + kPassword + "'",
                         std::string("GRANT ALL PRIVILEGES ON ") + kDatabase + ".* TO " + u},
                        &error);
        if (!ready_) reason_ = "cannot prepare the server: " + error;
    }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            // A server that does not stop within a while is killed.
            for (int i = 0; i < 400 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    std::filesystem::path folder_, data_;
    std::string reason_;
    pid_t pid_ = -1;
    unsigned port_ = 0;
    bool ready_ = false;
};

}  // namespace tallyra::test
