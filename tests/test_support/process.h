// Starting helper programs (test servers, tools) from a test.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace tallyra::test {

// Starts a program found on PATH; answers its process id, -1 when it could not start.
inline pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    return pid;
}

// Runs a program to its end; answers its exit status (-1 when it did not exit normally).
inline int runProgram(const std::vector<std::string>& argv) {
    pid_t pid = spawn(argv);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A shell command's exit status, standard output and standard error.
struct CommandRun {
    int status = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a shell command line; its standard error goes through `errFile`.
inline CommandRun runCommand(const std::string& command, const std::string& errFile) {
    CommandRun r;
    FILE* p = popen((command + " 2>'" + errFile + "'").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* e = std::fopen(errFile.c_str(), "rb")) {
        while ((n = fread(buf, 1, sizeof buf, e)) > 0) r.err.append(buf, n);
        std::fclose(e);
    }
    return r;
}

}  // namespace tallyra::test
