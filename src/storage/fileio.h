// Writing files so that they survive a crash: every byte of a buffer written
// (a short or interrupted write continues), and the folder synced after a
// rename or removal so that the new name itself reaches the disk. Shared by
// the database cipher, company-file copies, archives and settings files.
//
// Every write and sync of the program's own files passes one fault switch:
// the database files through the cipher layer, and what writeAll and
// syncFile write. A test can make the n-th write fail as a full disk does
// (and every later one while the disk stays full) or the n-th sync fail as an
// I/O error does, to see each operation fail at every point in turn. Off
// unless a test turns it on: one atomic load per write or sync.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tallyra {

// Writes all `n` bytes to `fd`; false on an error (errno tells which).
bool writeAll(int fd, const void* data, std::size_t n);

// fsync through the fault switch; false on an error (errno tells which).
bool syncFile(int fd);

// Syncs the folder that holds `file` (best effort: a folder that cannot be
// opened is left alone).
void syncDirectoryOf(const std::filesystem::path& file);

// The fault switch -------------------------------------------------------------

enum class FileOp { Write, Sync };

struct FileFaultPlan {
    FileOp op = FileOp::Write;
    // The n-th operation of that kind from now on fails (1 the first); 0
    // fails none and only counts.
    std::int64_t at = 0;
    // Every later operation of that kind fails too (a disk that stays full).
    bool persistent = true;
};

// Counts (and fails) from zero again under the plan.
void startFileFaults(const FileFaultPlan& plan);
// Back to normal; the counts stay readable.
void stopFileFaults();

struct FileOpCounts {
    std::int64_t writes = 0;
    std::int64_t syncs = 0;
    std::int64_t failed = 0;  // operations made to fail
};
FileOpCounts fileOpCounts();

// Called by the writers before each operation: true when it must fail.
bool fileFaultHits(FileOp op);

}  // namespace tallyra
