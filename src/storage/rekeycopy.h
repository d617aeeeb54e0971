// The copy that re-keying keeps beside a database until it has finished (the
// database's name + "-rekey"). It holds the database's bytes as they were and
// then what identifies them: the database it was taken from (device, inode
// and path), their length, and a SHA-256 checksum over all of it, written and
// synced with the copy. Only a copy that is whole and belongs to the
// database in its present state is ever written back over it; any other file
// of that name is set aside under another name, and the user is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tallyra::rekeycopy {

// The bytes at the start of a database (its header, inside one sector) that
// re-keying rewrites last, after syncing the rest: while they are as in the
// copy, the re-key that made it never finished and the database has not
// changed since (every commit changes its header).
inline constexpr std::size_t kHeaderBytes = 100;

// Writes a copy under a temporary name; `finish` adds the identification,
// syncs and closes it. The caller renames it into place.
class Writer {
public:
    Writer() = default;
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool open(const std::string& path);
    bool write(const std::uint8_t* data, std::size_t n);
    // `database` is the file the bytes were taken from.
    bool finish(const std::string& database);

private:
    int fd_ = -1;
    std::uint64_t length_ = 0;
    void* hash_ = nullptr;  // the running checksum (an OpenSSL digest context)
};

enum class Verdict {
    Belongs,        // whole, taken from this database, which has not changed since
    Empty,          // a file of no bytes
    Damaged,        // not a copy of this program's, or cut short or altered
    OtherDatabase,  // a whole copy of another file
    Stale,          // a whole copy of this database as it was before it changed
};

// Judges the copy beside a database; `length` receives the length of the
// copied bytes when it belongs. The database's first bytes come through
// `readHeader` (the caller's open handle: a descriptor opened and closed here
// would end the locks the process holds on the file).
Verdict check(const std::string& copy, const std::string& database, std::uint64_t& length,
              const std::function<bool(std::uint8_t*, std::size_t)>& readHeader);

// Moves a copy that must not be written back out of the way, to the first
// free name of copy + "-apartada", "-apartada-2", ...; answers that name, or
// "" when it could not be moved.
std::string setAside(const std::string& copy);

// What the user is told about a copy set aside (Windows-1252).
std::string notice(const std::string& database, const std::string& copy, Verdict why, const std::string& newName);

}  // namespace tallyra::rekeycopy
