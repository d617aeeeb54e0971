// The processes the reliability tests start: this test program afresh,
// running the test ReliabilityChild.Drive in a role (one of the operations
// over and over, or one side of the concurrency test). A process tells what
// it has done through a pipe, one report of two numbers at a time, written
// once the operation has committed; a report is never torn by a kill.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tallyra::fiabilidad {

struct Aviso {
    std::int64_t a = 0;
    std::int64_t b = 0;
};

// A pipe whose ends no other process started meanwhile inherits.
bool abreTubo(int fds[2]);

// Starts the process in `rol` on the company file, in the data root, writing
// its reports to `fd` (the write end of an abreTubo pipe); `extra` is the
// role's own argument.
pid_t lanzaConductor(const std::string& rol, const std::filesystem::path& raiz, const std::filesystem::path& fichero,
                     int fd, const std::string& extra = {});

// Reads one report; false at the end of the pipe.
bool leeAviso(int fd, Aviso& aviso);

}  // namespace tallyra::fiabilidad
