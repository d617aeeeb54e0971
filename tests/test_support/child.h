// Tests that need another process (a writer killed halfway, a second user
// of a file) start this test program afresh running one test of its own,
// which reads what to do from its environment. A forked copy would not do:
// it inherits SQLite's in-process lock bookkeeping.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tallyra::test {

// Starts the test program running the test `name` (Suite.Test) with the
// variables set; its standard output goes nowhere. `keep` is a descriptor
// opened close-on-exec that the child alone inherits (another child's pipe
// must not stay open in it).
inline pid_t spawnChildTest(const std::string& name, const std::vector<std::pair<std::string, std::string>>& env,
                            int keep = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        if (keep >= 0) fcntl(keep, F_SETFD, 0);
        for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        std::string filter = "--gtest_filter=" + name;
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter.data(), nullptr};
        execv(self, argv);
        _exit(98);
    }
    return pid;
}

// Waits for the child: its exit status (-1 when a signal ended it, which
// goes to `signal`).
inline int waitChild(pid_t pid, int* signal = nullptr) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tallyra::test
