/*
 * Reads a whole file into memory under a byte bound. It opens the file without blocking, uses
 * fstat to check that the descriptor is a regular file whose claimed size is within the bound,
 * then reads 64 KiB chunks until it has one byte more than the bound. A file that grows after the
 * check is therefore still reported TooLarge and is never cut short.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tallyra {

FileBytes readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileBytes r;
    // Without O_NONBLOCK a FIFO in the file's place would wait for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.error = errno;
        return r;
    }
    // Closes the descriptor on every return below, including the early failure returns.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = errno;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.result = FileBytes::Result::NotRegular;
        r.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return r;
    }
    // A reported size of 0 skips this check and is left to the read loop, which enforces the bound
    // whatever the size.
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        r.result = FileBytes::Result::TooLarge;
        r.error = EFBIG;
        return r;
    }
    // The size may change meanwhile: read up to one byte past the bound.
    const std::size_t limit = maxBytes + 1;
    std::string out;
    // The reserve never goes past limit, so a huge claimed size allocates no more than the bound
    // plus one; the default bound of max - 1 keeps maxBytes + 1 from wrapping.
    out.reserve(std::min<std::size_t>(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, limit));
    char buf[65536];
    while (out.size() < limit) {
        const std::size_t want = std::min(sizeof buf, limit - out.size());
        ssize_t n = ::read(fd, buf, want);
        // A read interrupted by a signal is retried; any other error returns its errno with the
        // result left Unreadable.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = errno;
            return r;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    // Having read maxBytes + 1 bytes proves the file is longer than the bound: with maxBytes 10,
    // 11 bytes read gives TooLarge.
    if (out.size() > maxBytes) {
        r.result = FileBytes::Result::TooLarge;
        r.error = EFBIG;
        return r;
    }
    r.result = FileBytes::Result::Ok;
    r.bytes = std::move(out);
    return r;
}

}  // namespace tallyra
