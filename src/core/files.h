// Reading a whole file that comes from elsewhere: only a regular file (a
// FIFO or a device in its place would block or never end), and no more than
// the reader's bound, whatever size the file claims.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

namespace tallyra {

struct FileBytes {
    enum class Result { Ok, Unreadable, NotRegular, TooLarge };
    Result result = Result::Unreadable;
    std::string bytes;  // the whole file when Ok
    int error = 0;      // errno of the failure (EISDIR or EINVAL for what is not a file, EFBIG past the bound)
    bool ok() const { return result == Result::Ok; }
};

// At most `maxBytes` bytes; a file longer than that is TooLarge (only
// maxBytes + 1 bytes are ever read).
FileBytes readRegularFile(const std::filesystem::path& file,
                          std::size_t maxBytes = std::numeric_limits<std::size_t>::max() - 1);

}  // namespace tallyra
