// The re-key safety copy and its identification (see rekeycopy.h).
//
// Layout: the database's bytes, the database's path, then a fixed tail:
//   u64 length of the bytes, u64 device, u64 inode, u32 length of the path
//   (little-endian), 32 bytes of SHA-256 over everything before them, and
//   the 8-byte mark "TLYRKEY1".
#include "storage/rekeycopy.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/text.h"
#include "storage/fileio.h"

namespace tallyra::rekeycopy {

namespace {

constexpr char kMark[8] = {'T', 'L', 'Y', 'R', 'K', 'E', 'Y', '1'};
// The tail's fields are the byte length, device and inode (8 bytes each) and the path length (4
// bytes): 28 bytes. With the digest and mark, the tail is 68 bytes.
constexpr std::size_t kFields = 8 + 8 + 8 + 4;
constexpr std::size_t kDigest = 32;
constexpr std::size_t kTail = kFields + kDigest + sizeof kMark;

// Stores little-endian: put(p, 0x0102, 2) stores 0x02 then 0x01. Bits above `bytes` bytes are
// dropped.
void put(std::uint8_t* p, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t get(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

EVP_MD_CTX* newHash() {
    EVP_MD_CTX* h = EVP_MD_CTX_new();
    if (h && EVP_DigestInit_ex(h, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(h);
        h = nullptr;
    }
    return h;
}

// Reads exactly n bytes from offset `at` and retries interrupted reads. Reaching end of file
// before n bytes is a failure.
bool readAt(int fd, std::uint8_t* buf, std::size_t n, off_t at) {
    while (n > 0) {
        ssize_t got = ::pread(fd, buf, n, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buf += got;
        n -= static_cast<std::size_t>(got);
        at += got;
    }
    return true;
}

// Closes the descriptor whichever path check returns by.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// ---------------------------------------------------------------- writing --

Writer::~Writer() {
    if (fd_ >= 0) ::close(fd_);
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(hash_));
}

bool Writer::open(const std::string& path) {
    // Mode 0600 gives read and write to the owner only. An existing file of that name is emptied.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    hash_ = newHash();
    return fd_ >= 0 && hash_;
}

bool Writer::write(const std::uint8_t* data, std::size_t n) {
    if (fd_ < 0 || !writeAll(fd_, data, n)) return false;
    // length_ counts only the database bytes. The path and tail are added by finish.
    length_ += n;
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(hash_), data, n) == 1;
}

bool Writer::finish(const std::string& database) {
    struct stat st {};
    // The device and inode are taken from the database as it is when finish runs, not when open
    // ran.
    if (fd_ < 0 || ::stat(database.c_str(), &st) != 0) return false;
    auto* h = static_cast<EVP_MD_CTX*>(hash_);
    std::array<std::uint8_t, kTail> tail{};
    put(tail.data(), length_, 8);
    put(tail.data() + 8, static_cast<std::uint64_t>(st.st_dev), 8);
    put(tail.data() + 16, static_cast<std::uint64_t>(st.st_ino), 8);
    put(tail.data() + 24, database.size(), 4);
    unsigned int digestLength = 0;
    // The path follows the bytes and is hashed too, then the 28 field bytes. The digest is written
    // straight into the tail after them, so it covers everything before it in the file.
    bool ok = writeAll(fd_, database.data(), database.size()) &&
              EVP_DigestUpdate(h, database.data(), database.size()) == 1 &&
              EVP_DigestUpdate(h, tail.data(), kFields) == 1 &&
              EVP_DigestFinal_ex(h, tail.data() + kFields, &digestLength) == 1 && digestLength == kDigest;
    // The mark goes last in the file, so a copy cut short at any point lacks it at its end.
    std::memcpy(tail.data() + kFields + kDigest, kMark, sizeof kMark);
    ok = ok && writeAll(fd_, tail.data(), tail.size()) && syncFile(fd_);
    // The descriptor is closed even after an earlier failure, and a failed close also fails the
    // copy.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    return ok;
}

// ---------------------------------------------------------------- judging --

Verdict check(const std::string& copy, const std::string& database, std::uint64_t& length,
              const std::function<bool(std::uint8_t*, std::size_t)>& readHeader) {
    // Cleared first, so length is 0 for every verdict except Belongs.
    length = 0;
    Fd in(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat cs {};
    if (in.fd < 0 || ::fstat(in.fd, &cs) != 0) return Verdict::Damaged;
    const auto size = static_cast<std::uint64_t>(cs.st_size);
    if (size == 0) return Verdict::Empty;
    // A file that is not empty but is shorter than the 68-byte tail cannot hold one.
    if (size < kTail) return Verdict::Damaged;

    std::array<std::uint8_t, kTail> tail{};
    if (!readAt(in.fd, tail.data(), tail.size(), static_cast<off_t>(size - kTail))) return Verdict::Damaged;
    if (std::memcmp(tail.data() + kFields + kDigest, kMark, sizeof kMark) != 0) return Verdict::Damaged;
    const std::uint64_t bytes = get(tail.data(), 8), device = get(tail.data() + 8, 8),
                        inode = get(tail.data() + 16, 8), pathLength = get(tail.data() + 24, 4);
    // Each length is checked against the file size before they are summed, so the sum cannot wrap.
    // A 100-byte database with a 20-byte path must make a 188-byte file.
    if (bytes > size || pathLength > size || bytes + pathLength + kTail != size) return Verdict::Damaged;

    // The checksum over the bytes, the path and the fields.
    EVP_MD_CTX* h = newHash();
    if (!h) return Verdict::Damaged;
    // Hashes in 1 MiB pieces, so a large copy is never held in memory whole.
    std::vector<std::uint8_t> buf(1 << 20);
    bool ok = true;
    for (std::uint64_t at = 0, end = bytes + pathLength; ok && at < end;) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), end - at));
        // A failed read or hash update ends the loop, and the copy is judged Damaged.
        ok = readAt(in.fd, buf.data(), n, static_cast<off_t>(at)) && EVP_DigestUpdate(h, buf.data(), n) == 1;
        at += n;
    }
    std::array<std::uint8_t, kDigest> digest{};
    unsigned int digestLength = 0;
    ok = ok && EVP_DigestUpdate(h, tail.data(), kFields) == 1 &&
         EVP_DigestFinal_ex(h, digest.data(), &digestLength) == 1 && digestLength == kDigest;
    EVP_MD_CTX_free(h);
    if (!ok || std::memcmp(digest.data(), tail.data() + kFields, kDigest) != 0) return Verdict::Damaged;

    // Whole. Taken from this very file, of its present length and header?
    struct stat ds {};
    // A missing database, or a file at that path with another device or inode, means the copy was
    // taken from something else.
    if (::stat(database.c_str(), &ds) != 0 || static_cast<std::uint64_t>(ds.st_dev) != device ||
        static_cast<std::uint64_t>(ds.st_ino) != inode)
        return Verdict::OtherDatabase;
    // The same file with a different length has changed since the copy was made.
    if (static_cast<std::uint64_t>(ds.st_size) != bytes) return Verdict::Stale;
    // When the database is shorter than the header, only the bytes it has are compared.
    const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderBytes, bytes));
    std::array<std::uint8_t, kHeaderBytes> theirs{}, ours{};
    // The copy's header is read at offset 0, where the copied bytes begin.
    if (!readHeader(ours.data(), head) || !readAt(in.fd, theirs.data(), head, 0)) return Verdict::Damaged;
    if (std::memcmp(ours.data(), theirs.data(), head) != 0) return Verdict::Stale;
    length = bytes;
    return Verdict::Belongs;
}

std::string setAside(const std::string& copy) {
    // Tries up to 999 names: n 1 gives copy + "-apartada" and n 2 gives copy + "-apartada-2".
    // EEXIST moves on to the next name, and any other error gives up with "".
    for (int n = 1; n < 1000; ++n) {
        std::string name = copy + "-apartada" + (n == 1 ? std::string() : "-" + std::to_string(n));
        // RENAME_NOREPLACE fails with EEXIST instead of overwriting a copy set aside earlier.
        if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            // The folder is synced so that the new name reaches the disk.
            syncDirectoryOf(name);
            return name;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            // File systems without the no-replace rename.
            if (::link(copy.c_str(), name.c_str()) == 0) {
                ::unlink(copy.c_str());
                syncDirectoryOf(name);
                return name;
            }
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string notice(const std::string& database, const std::string& copy, Verdict why, const std::string& newName) {
    std::string motivo;
    switch (why) {
        case Verdict::Empty: motivo = ansi(u8"está vacía"); break;
        case Verdict::OtherDatabase: motivo = ansi(u8"se hizo de otro fichero"); break;
        case Verdict::Stale: motivo = ansi(u8"es anterior al estado actual de la base de datos"); break;
        // Damaged falls to this default branch.
        default: motivo = ansi(u8"está incompleta o dañada"); break;
    }
    std::string texto = ansi(u8"Junto a la base de datos ") + pathToAnsi(database) + ansi(u8" había una copia de seguridad de un cambio de clave (") +
                        pathToAnsi(copy) + ") que no le corresponde: " + motivo + ".\r\n\r\n";
    // An empty newName means setAside failed, and the text then says the copy was neither moved
    // nor applied.
    texto += newName.empty()
                 ? ansi(u8"No se ha podido apartar; no se ha aplicado. ")
                 : ansi(u8"Se ha apartado con el nombre ") + pathToAnsi(newName) + ". ";
    return texto + ansi(u8"La base de datos se abre tal como está.");
}

}  // namespace tallyra::rekeycopy
