// The database file cipher. Every named file that SQLite opens through a
// connection (the database and its journals) is stored as its plain bytes XOR
// a keystream that depends only on the database password and the byte's
// offset, so existing company files open unchanged. Each connection gets its
// own copy of SQLite's default VFS whose open wraps read, write and close of
// the files; SQLite above sees plain pages. Unnamed temporary files are plain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tallyra {

// 256 blocks of 16 bytes: block b is AES-256 of the block of sixteen bytes b.
using KeyTable = std::array<std::uint8_t, 4096>;

// The 32-byte AES key: the password's bytes (up to its first zero byte)
// repeated from the first until 32 bytes are filled.
std::array<std::uint8_t, 32> cipherKey(std::string_view password);
// The key table of a password; null for an empty password (the file is plain).
// Throws when AES is not available.
std::shared_ptr<const KeyTable> deriveKeyTable(std::string_view password);
// Keystream byte at a file offset: T[4095 - (o/4096 mod 4096)] ^ T[o mod 4096].
std::uint8_t keystreamByte(const KeyTable& table, std::uint64_t offset) noexcept;
// XORs the keystream of [offset, offset + n) into buf (enciphers and deciphers).
void applyKeystream(const KeyTable& table, std::uint64_t offset, std::uint8_t* buf, std::size_t n) noexcept;

// AES-256 block by block without chaining, under the key text repeated to 32
// bytes; n must be a multiple of 16. False when n is not or the cipher fails.
bool aesEncryptBlocks(std::string_view key, std::uint8_t* data, std::size_t n);
bool aesDecryptBlocks(std::string_view key, std::uint8_t* data, std::size_t n);
// Text forms: data shorter than a whole block is completed with zero bytes;
// empty data gives an empty text.
std::string aesEncryptText(std::string_view data, std::string_view key);
std::string aesDecryptText(std::string_view data, std::string_view key);

// Opens (creating when missing) a database file through a cipher layer of its
// own, initially without a key. On failure nothing of the layer remains and
// `db` is null; `message` holds SQLite's text for the failure.
struct CipherOpenResult {
    int code = 0;
    std::string message;
    sqlite3* db = nullptr;
};
CipherOpenResult cipherOpen(const std::string& utf8Path);

// Closes the connection (non-forcing) and, when it closed, releases its layer.
int cipherClose(sqlite3* db);

// Makes the password the connection's key. False when it does not fit the
// database file: the file is then read and written plain from here on (so an
// enciphered file shows as "not a database" at its first statement).
bool cipherSetPassword(sqlite3* db, std::string_view password);

// Rewrites every file of the connection under a new password (an empty one
// makes them plain) inside an exclusive transaction. The database is copied
// aside first so that a crash midway can be undone: a copy left behind is put
// back the next time the file is opened or locked, when it is whole and
// belongs to the database as it stands (see rekeycopy.h); another file of that
// name is set aside and a notice left for the user. A file in write-ahead-log
// mode is refused.
bool cipherRekey(sqlite3* db, std::string_view newPassword);

// Notices for the user about safety copies set aside (Windows-1252 texts),
// taken once.
bool cipherNoticesPending();
std::vector<std::string> takeCipherNotices();

// The name of the connection's cipher layer ("" when it has none).
std::string cipherLayerName(sqlite3* db);
// How many cipher layers are alive in the process.
int cipherLayerCount();

// Called after each chunk that re-keying writes back (file index in open order,
// offset, length); answering false makes that chunk fail as a write error
// would. For tests; null removes it.
using RekeyChunkHook = std::function<bool(int file, std::uint64_t offset, std::size_t length)>;
void setRekeyChunkHook(RekeyChunkHook hook);

// The name of the copy that re-keying keeps beside a database file.
std::string rekeyCopyName(const std::string& databasePath);

}  // namespace tallyra
