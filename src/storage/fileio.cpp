// Crash-safe file writing and the fault switch (see fileio.h).
#include "storage/fileio.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace tallyra {

namespace {

// Read without the mutex, so the usual switched-off path costs one relaxed load. The plan and
// counts below are touched only under gFaultMutex.
std::atomic<bool> gFaultsOn{false};
std::mutex gFaultMutex;
FileFaultPlan gPlan;
FileOpCounts gCounts;

}  // namespace

bool fileFaultHits(FileOp op) {
    if (!gFaultsOn.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(gFaultMutex);
    std::int64_t& n = op == FileOp::Write ? gCounts.writes : gCounts.syncs;
    ++n;
    // With at 3 and persistent set, writes 1 and 2 pass, and write 3 and every later write fail.
    // With persistent clear, only write 3 fails. Only operations of the planned kind can hit.
    bool hit = op == gPlan.op && gPlan.at > 0 && (n == gPlan.at || (gPlan.persistent && n > gPlan.at));
    if (hit) ++gCounts.failed;
    return hit;
}

void startFileFaults(const FileFaultPlan& plan) {
    std::lock_guard lock(gFaultMutex);
    gPlan = plan;
    // Counts restart, so `at` is measured from this call.
    gCounts = {};
    gFaultsOn = true;
}

void stopFileFaults() { gFaultsOn = false; }

FileOpCounts fileOpCounts() {
    std::lock_guard lock(gFaultMutex);
    return gCounts;
}

bool writeAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    if (fileFaultHits(FileOp::Write)) {
        // Half of it reaches the file, as when the disk fills up midway.
        if (n / 2 > 0) {
            // The result is ignored: errno is set to ENOSPC below, whatever this partial write
            // did.
            [[maybe_unused]] ssize_t w = ::write(fd, p, n / 2);
        }
        errno = ENOSPC;
        return false;
    }
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A write that moves no bytes counts as a failure, so the loop cannot spin on it.
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool syncFile(int fd) {
    if (fileFaultHits(FileOp::Sync)) {
        errno = EIO;
        return false;
    }
    return ::fsync(fd) == 0;
}

void syncDirectoryOf(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    // A bare file name lies in the current directory.
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace tallyra
