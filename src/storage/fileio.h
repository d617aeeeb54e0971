// Writing files so that they survive a crash: every byte of a buffer written
// (a short or interrupted write continues), and the folder synced after a
// rename or removal so that the new name itself reaches the disk. Shared by
// the database cipher, company-file copies, archives and settings files.
#pragma once

#include <cstddef>
#include <filesystem>

namespace tallyra {

// Writes all `n` bytes to `fd`; false on an error (errno tells which).
bool writeAll(int fd, const void* data, std::size_t n);

// Syncs the folder that holds `file` (best effort: a folder that cannot be
// opened is left alone).
void syncDirectoryOf(const std::filesystem::path& file);

}  // namespace tallyra
