// The per-connection cipher VFS, its key tables, the password check and
// re-keying with a crash-safe copy of the database.
#include "storage/cipher.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "storage/fileio.h"
#include "storage/rekeycopy.h"

namespace tallyra {

namespace {

constexpr std::uint32_t kContextMagic = 0x12345678;
constexpr std::size_t kChunk = 1048576;

// ---------------------------------------------------------------- AES ------

bool aesBlocks(const std::uint8_t* key, std::uint8_t* data, std::size_t n, bool encrypt) {
    if (n % 16 != 0) return false;
    if (n == 0) return true;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    if (!c) return false;
    bool ok = EVP_CipherInit_ex(c, EVP_aes_256_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(c, 0) == 1;
    int out = 0;
    if (ok) ok = EVP_CipherUpdate(c, data, &out, data, static_cast<int>(n)) == 1 && out == static_cast<int>(n);
    EVP_CIPHER_CTX_free(c);
    return ok;
}

// ------------------------------------------------------ contexts, files ----

struct Context;

// Kept in the extra bytes SQLite allocates after the default VFS's own file
// structure. `methods` comes first so the state is found from the file's
// methods pointer; everything is trivial so it can live in SQLite's memory.
struct FileState {
    sqlite3_io_methods methods;
    sqlite3_file* file;
    const sqlite3_io_methods* base;
    const KeyTable* table;
    Context* ctx;
    const char* name;  // SQLite keeps it valid until the file closes
    bool mainDb;
    int lockLevel;
};
static_assert(std::is_standard_layout_v<FileState>);
static_assert(std::is_trivially_destructible_v<FileState>);

struct Context {
    std::uint32_t magic = kContextMagic;
    std::uint32_t id = 0;
    std::string name;
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    std::size_t stateOffset = 0;
    const KeyTable* table = nullptr;
    // Every table this connection used; files may keep an older one.
    std::vector<std::shared_ptr<const KeyTable>> tables;
    std::vector<FileState*> files;  // in open order

    const KeyTable* keep(std::shared_ptr<const KeyTable> t) {
        if (!t) return nullptr;
        tables.push_back(std::move(t));
        return tables.back().get();
    }
};

std::mutex gMutex;
std::vector<Context*> gContexts;  // in creation order
RekeyChunkHook gRekeyHook;

// What the user must be told about safety copies set aside.
std::mutex gNoticeMutex;
std::vector<std::string> gNotices;
std::atomic<int> gNoticeCount{0};

void addNotice(std::string text) {
    std::lock_guard lock(gNoticeMutex);
    gNotices.push_back(std::move(text));
    gNoticeCount = static_cast<int>(gNotices.size());
}

FileState* stateOf(sqlite3_file* f) {
    return reinterpret_cast<FileState*>(const_cast<sqlite3_io_methods*>(f->pMethods));
}

Context* contextOf(sqlite3* db);

// ------------------------------------------------------ file methods -------

int fileClose(sqlite3_file* f) {
    FileState* st = stateOf(f);
    const sqlite3_io_methods* base = st->base;
    auto& files = st->ctx->files;
    files.erase(std::remove(files.begin(), files.end(), st), files.end());
    f->pMethods = base;
    return base->xClose(f);
}

int fileRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    FileState* st = stateOf(f);
    int rc = st->base->xRead(f, buf, amt, off);
    if (!st->table || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)) return rc;
    std::size_t n = static_cast<std::size_t>(amt);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Bytes past the end come back as zeros and stay so.
        sqlite3_int64 size = 0;
        if (st->base->xFileSize(f, &size) != SQLITE_OK) size = off;
        n = size <= off ? 0 : static_cast<std::size_t>(std::min<sqlite3_int64>(size - off, amt));
    }
    applyKeystream(*st->table, static_cast<std::uint64_t>(off), static_cast<std::uint8_t*>(buf), n);
    return rc;
}

// A write the fault switch fails: half of it reaches the file, as when the
// disk fills up in the middle.
int faultedWrite(FileState* st, const void* buf, int amt, sqlite3_int64 off) {
    if (amt / 2 > 0) st->base->xWrite(st->file, buf, amt / 2, off);
    return SQLITE_FULL;
}

int fileWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    FileState* st = stateOf(f);
    const bool fault = fileFaultHits(FileOp::Write);
    if (!st->table) return fault ? faultedWrite(st, buf, amt, off) : st->base->xWrite(f, buf, amt, off);
    thread_local std::vector<std::uint8_t> copy;
    try {
        if (copy.size() < static_cast<std::size_t>(amt)) copy.resize(static_cast<std::size_t>(amt));
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    std::memcpy(copy.data(), buf, static_cast<std::size_t>(amt));
    applyKeystream(*st->table, static_cast<std::uint64_t>(off), copy.data(), static_cast<std::size_t>(amt));
    if (fault) return faultedWrite(st, copy.data(), amt, off);
    return st->base->xWrite(f, copy.data(), amt, off);
}

int syncThrough(FileState* st, int flags) {
    if (fileFaultHits(FileOp::Sync)) return SQLITE_IOERR_FSYNC;
    return st->base->xSync(st->file, flags);
}

int fileSync(sqlite3_file* f, int flags) { return syncThrough(stateOf(f), flags); }

// Memory-mapped pages would bypass the cipher: never hand any out.
int fileFetch(sqlite3_file*, sqlite3_int64, int, void** pp) {
    *pp = nullptr;
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    FileState* st = stateOf(f);
    return st->base->xUnfetch ? st->base->xUnfetch(f, off, p) : SQLITE_OK;
}

// The default layer writes at most 128 KiB - 1 bytes per call (a whole
// megabyte would go as nothing), so large buffers move in 64 KiB pieces.
constexpr int kPiece = 65536;

int rawRead(FileState* st, std::uint8_t* buf, sqlite3_int64 n, sqlite3_int64 off) {
    for (sqlite3_int64 done = 0; done < n;) {
        int piece = static_cast<int>(std::min<sqlite3_int64>(kPiece, n - done));
        int rc = st->base->xRead(st->file, buf + done, piece, off + done);
        if (rc != SQLITE_OK) return rc;
        done += piece;
    }
    return SQLITE_OK;
}

int rawWrite(FileState* st, const std::uint8_t* buf, sqlite3_int64 n, sqlite3_int64 off) {
    for (sqlite3_int64 done = 0; done < n;) {
        int piece = static_cast<int>(std::min<sqlite3_int64>(kPiece, n - done));
        if (fileFaultHits(FileOp::Write)) return faultedWrite(st, buf + done, piece, off + done);
        int rc = st->base->xWrite(st->file, buf + done, piece, off + done);
        if (rc != SQLITE_OK) return rc;
        done += piece;
    }
    return SQLITE_OK;
}

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Writes the copy's `length` bytes back over the database in place (other
// connections keep their descriptors on this very file) and removes it.
int writeCopyBack(FileState* st, const std::string& copyPath, std::uint64_t length) {
    int fd = ::open(copyPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SQLITE_IOERR_READ;
    std::vector<std::uint8_t> buf(kChunk);
    sqlite3_int64 off = 0;
    const auto end = static_cast<sqlite3_int64>(length);
    int rc = SQLITE_OK;
    while (off < end) {
        ssize_t got = ::pread(fd, buf.data(), static_cast<std::size_t>(std::min<sqlite3_int64>(kChunk, end - off)), off);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            rc = SQLITE_IOERR_READ;
            break;
        }
        rc = rawWrite(st, buf.data(), got, off);
        if (rc != SQLITE_OK) break;
        off += got;
    }
    ::close(fd);
    if (rc == SQLITE_OK) rc = st->base->xTruncate(st->file, off);
    if (rc == SQLITE_OK) rc = syncThrough(st, SQLITE_SYNC_FULL);
    if (rc == SQLITE_OK) {
        ::unlink(copyPath.c_str());
        syncDirectoryOf(copyPath);
    }
    return rc;
}

// Puts back a copy left by an interrupted re-key, when it is whole and
// belongs to the database as it stands; any other file of that name is set
// aside and the user told. `held` is the lock the file holds now (none or
// shared); this runs under an exclusive lock, which a live re-key holds for
// its whole length.
int restoreFromRekeyCopy(FileState* st, int held) {
    if (!st->mainDb || !st->name) return SQLITE_OK;
    std::string copy = rekeyCopyName(st->name);
    if (!fileExists(copy)) return SQLITE_OK;
    const sqlite3_io_methods* m = st->base;
    sqlite3_file* f = st->file;
    int rc = SQLITE_OK;
    if (held == SQLITE_LOCK_NONE) rc = m->xLock(f, SQLITE_LOCK_SHARED);
    if (rc != SQLITE_OK) return rc;
    rc = m->xLock(f, SQLITE_LOCK_RESERVED);
    if (rc == SQLITE_OK) rc = m->xLock(f, SQLITE_LOCK_EXCLUSIVE);
    if (rc == SQLITE_OK && fileExists(copy)) {
        std::uint64_t length = 0;
        rekeycopy::Verdict verdict = rekeycopy::check(copy, st->name, length, [st](std::uint8_t* b, std::size_t n) {
            return rawRead(st, b, static_cast<sqlite3_int64>(n), 0) == SQLITE_OK;
        });
        if (verdict == rekeycopy::Verdict::Belongs) {
            rc = writeCopyBack(st, copy, length);
        } else {
            std::string moved = rekeycopy::setAside(copy);
            addNotice(rekeycopy::notice(st->name, copy, verdict, moved));
        }
    }
    m->xUnlock(f, SQLITE_LOCK_SHARED);
    if (held == SQLITE_LOCK_NONE) m->xUnlock(f, SQLITE_LOCK_NONE);
    return rc;
}

int fileLock(sqlite3_file* f, int level) {
    FileState* st = stateOf(f);
    int before = st->lockLevel;
    int rc = st->base->xLock(f, level);
    if (rc != SQLITE_OK) return rc;
    st->lockLevel = level;
    if (before == SQLITE_LOCK_NONE && level == SQLITE_LOCK_SHARED) {
        // A process that died re-keying leaves the copy; readers must not
        // see the half-rewritten file.
        int r = restoreFromRekeyCopy(st, SQLITE_LOCK_SHARED);
        if (r != SQLITE_OK) {
            st->base->xUnlock(f, SQLITE_LOCK_NONE);
            st->lockLevel = SQLITE_LOCK_NONE;
            return r;
        }
    }
    return rc;
}

int fileUnlock(sqlite3_file* f, int level) {
    FileState* st = stateOf(f);
    int rc = st->base->xUnlock(f, level);
    if (rc == SQLITE_OK) st->lockLevel = level;
    return rc;
}

// ------------------------------------------------------ VFS methods --------

Context* ctxOf(sqlite3_vfs* v) { return static_cast<Context*>(v->pAppData); }

int vfsOpen(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    Context* ctx = ctxOf(v);
    int rc = ctx->base->xOpen(ctx->base, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !name || !f->pMethods) return rc;
    void* where = reinterpret_cast<char*>(f) + ctx->stateOffset;
    auto* st = new (where) FileState{};
    st->methods = *f->pMethods;
    st->methods.xClose = fileClose;
    st->methods.xRead = fileRead;
    st->methods.xWrite = fileWrite;
    st->methods.xSync = fileSync;
    st->methods.xLock = fileLock;
    st->methods.xUnlock = fileUnlock;
    if (st->methods.iVersion >= 3) {
        st->methods.xFetch = fileFetch;
        st->methods.xUnfetch = fileUnfetch;
    }
    st->file = f;
    st->base = f->pMethods;
    st->table = ctx->table;
    st->ctx = ctx;
    st->name = name;
    st->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    st->lockLevel = SQLITE_LOCK_NONE;
    f->pMethods = &st->methods;
    ctx->files.push_back(st);
    return rc;
}

// The rest only forwards to the default layer, with its own pointer: the
// default open relies on its application data.
int vfsDelete(sqlite3_vfs* v, const char* n, int s) { return ctxOf(v)->base->xDelete(ctxOf(v)->base, n, s); }
int vfsAccess(sqlite3_vfs* v, const char* n, int fl, int* r) {
    return ctxOf(v)->base->xAccess(ctxOf(v)->base, n, fl, r);
}
int vfsFullPathname(sqlite3_vfs* v, const char* n, int no, char* out) {
    return ctxOf(v)->base->xFullPathname(ctxOf(v)->base, n, no, out);
}
void* vfsDlOpen(sqlite3_vfs* v, const char* n) { return ctxOf(v)->base->xDlOpen(ctxOf(v)->base, n); }
void vfsDlError(sqlite3_vfs* v, int n, char* m) { ctxOf(v)->base->xDlError(ctxOf(v)->base, n, m); }
void (*vfsDlSym(sqlite3_vfs* v, void* h, const char* s))(void) { return ctxOf(v)->base->xDlSym(ctxOf(v)->base, h, s); }
void vfsDlClose(sqlite3_vfs* v, void* h) { ctxOf(v)->base->xDlClose(ctxOf(v)->base, h); }
int vfsRandomness(sqlite3_vfs* v, int n, char* out) { return ctxOf(v)->base->xRandomness(ctxOf(v)->base, n, out); }
int vfsSleep(sqlite3_vfs* v, int us) { return ctxOf(v)->base->xSleep(ctxOf(v)->base, us); }
int vfsCurrentTime(sqlite3_vfs* v, double* t) { return ctxOf(v)->base->xCurrentTime(ctxOf(v)->base, t); }
int vfsGetLastError(sqlite3_vfs* v, int n, char* m) {
    return ctxOf(v)->base->xGetLastError ? ctxOf(v)->base->xGetLastError(ctxOf(v)->base, n, m) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* t) {
    return ctxOf(v)->base->xCurrentTimeInt64(ctxOf(v)->base, t);
}
int vfsSetSystemCall(sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p) {
    return ctxOf(v)->base->xSetSystemCall(ctxOf(v)->base, n, p);
}
sqlite3_syscall_ptr vfsGetSystemCall(sqlite3_vfs* v, const char* n) {
    return ctxOf(v)->base->xGetSystemCall(ctxOf(v)->base, n);
}
const char* vfsNextSystemCall(sqlite3_vfs* v, const char* n) {
    return ctxOf(v)->base->xNextSystemCall(ctxOf(v)->base, n);
}

// URI names would let "file:x?vfs=..." open a file past the cipher. The
// setting is global and only takes before SQLite initializes, which the
// program's first connection does; connections also refuse such ATTACH names.
void turnUriNamesOff() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_URI, 0);
        sqlite3_initialize();
    });
}

Context* createContext() {
    auto* ctx = new Context;
    std::lock_guard lock(gMutex);
    std::uint32_t maxId = 0;
    for (Context* c : gContexts) maxId = std::max(maxId, c->id);
    ctx->id = maxId + 1;
    char name[32];
    std::snprintf(name, sizeof name, "Fenwix_%08X", static_cast<unsigned>(ctx->id));
    ctx->name = name;
    ctx->base = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& v = ctx->vfs;
    v = *ctx->base;
    ctx->stateOffset = (static_cast<std::size_t>(ctx->base->szOsFile) + 7) / 8 * 8;
    v.szOsFile = static_cast<int>(ctx->stateOffset + sizeof(FileState));
    v.pNext = nullptr;
    v.zName = ctx->name.c_str();
    v.pAppData = ctx;
    v.xOpen = vfsOpen;
    v.xDelete = vfsDelete;
    v.xAccess = vfsAccess;
    v.xFullPathname = vfsFullPathname;
    v.xDlOpen = vfsDlOpen;
    v.xDlError = vfsDlError;
    v.xDlSym = vfsDlSym;
    v.xDlClose = vfsDlClose;
    v.xRandomness = vfsRandomness;
    v.xSleep = vfsSleep;
    v.xCurrentTime = vfsCurrentTime;
    v.xGetLastError = vfsGetLastError;
    if (v.iVersion >= 2) v.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (v.iVersion >= 3) {
        v.xSetSystemCall = vfsSetSystemCall;
        v.xGetSystemCall = vfsGetSystemCall;
        v.xNextSystemCall = vfsNextSystemCall;
    }
    sqlite3_vfs_register(&v, 0);
    gContexts.push_back(ctx);
    return ctx;
}

void releaseContext(Context* ctx) {
    {
        std::lock_guard lock(gMutex);
        gContexts.erase(std::remove(gContexts.begin(), gContexts.end(), ctx), gContexts.end());
        sqlite3_vfs_unregister(&ctx->vfs);
    }
    ctx->magic = 0;
    delete ctx;
}

Context* contextOf(sqlite3* db) {
    if (!db) return nullptr;
    sqlite3_vfs* v = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &v) != SQLITE_OK || !v) return nullptr;
    if (v->xOpen != vfsOpen) return nullptr;
    auto* ctx = static_cast<Context*>(v->pAppData);
    return ctx && ctx->magic == kContextMagic ? ctx : nullptr;
}

bool headerMatches(const std::uint8_t* h) {
    static const char kHeader[16] = "SQLite format 3";  // with its zero byte
    for (int i = 0; i < 16; ++i)
        if (std::tolower(h[i]) != std::tolower(static_cast<unsigned char>(kHeader[i]))) return false;
    return true;
}

// ------------------------------------------------------ re-keying ----------

// Copies the database's raw bytes aside with what identifies them, synced,
// under the name the restore looks for; the temporary name keeps a
// half-written copy from counting.
bool writeRekeyCopy(FileState* st, std::vector<std::uint8_t>& buf, sqlite3_int64& size) {
    size = 0;
    if (st->base->xFileSize(st->file, &size) != SQLITE_OK) return false;
    std::string copy = rekeyCopyName(st->name);
    std::string tmp = copy + ".tmp";
    bool ok;
    {
        rekeycopy::Writer out;
        ok = out.open(tmp);
        for (sqlite3_int64 off = 0; ok && off < size; off += static_cast<sqlite3_int64>(kChunk)) {
            int n = static_cast<int>(std::min<sqlite3_int64>(kChunk, size - off));
            ok = rawRead(st, buf.data(), n, off) == SQLITE_OK && out.write(buf.data(), static_cast<std::size_t>(n));
        }
        ok = ok && out.finish(st->name);
    }
    ok = ok && ::rename(tmp.c_str(), copy.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncDirectoryOf(copy);
    return true;
}

// Rewrites [from, to) of one file from one key table to the other. `done`
// receives how far it got.
bool transformRange(FileState* st, const KeyTable* oldTable, const KeyTable* newTable, sqlite3_int64 from,
                    sqlite3_int64 to, std::vector<std::uint8_t>& buf, sqlite3_int64& done) {
    done = from;
    while (done < to) {
        int n = static_cast<int>(std::min<sqlite3_int64>(kChunk, to - done));
        if (rawRead(st, buf.data(), n, done) != SQLITE_OK) return false;
        if (oldTable) applyKeystream(*oldTable, static_cast<std::uint64_t>(done), buf.data(), static_cast<std::size_t>(n));
        if (newTable) applyKeystream(*newTable, static_cast<std::uint64_t>(done), buf.data(), static_cast<std::size_t>(n));
        if (rawWrite(st, buf.data(), n, done) != SQLITE_OK) return false;
        done += n;
    }
    return true;
}

// Rewrites [0, limit) of one file in chunks of a megabyte, the hook told of
// each. `done` receives how far it got.
bool transformFile(FileState* st, int index, const KeyTable* from, const KeyTable* to, sqlite3_int64 limit,
                   std::vector<std::uint8_t>& buf, sqlite3_int64& done, bool withHook) {
    done = 0;
    while (done < limit) {
        sqlite3_int64 end = std::min<sqlite3_int64>(done + static_cast<sqlite3_int64>(kChunk), limit), at = done;
        if (!transformRange(st, from, to, at, end, buf, done)) return false;
        if (withHook && gRekeyHook && !gRekeyHook(index, static_cast<std::uint64_t>(at), static_cast<std::size_t>(end - at)))
            return false;  // the chunk counts as (partly) written
    }
    return true;
}

// The database itself: the first chunk last, and of it the header bytes last
// of all, after the rest is synced. Until they are written the header is as
// in the copy, which therefore still belongs to the file after a crash.
bool transformDatabase(FileState* st, int index, const KeyTable* from, const KeyTable* to, sqlite3_int64 size,
                       std::vector<std::uint8_t>& buf) {
    const auto first = std::min<sqlite3_int64>(static_cast<sqlite3_int64>(kChunk), size);
    const auto head = std::min<sqlite3_int64>(static_cast<sqlite3_int64>(rekeycopy::kHeaderBytes), size);
    sqlite3_int64 done = 0;
    for (sqlite3_int64 at = first; at < size; at += static_cast<sqlite3_int64>(kChunk)) {
        sqlite3_int64 end = std::min<sqlite3_int64>(at + static_cast<sqlite3_int64>(kChunk), size);
        if (!transformRange(st, from, to, at, end, buf, done)) return false;
        if (gRekeyHook && !gRekeyHook(index, static_cast<std::uint64_t>(at), static_cast<std::size_t>(end - at)))
            return false;
    }
    if (first == 0) return true;
    if (!transformRange(st, from, to, head, first, buf, done) || syncThrough(st, SQLITE_SYNC_FULL) != SQLITE_OK ||
        !transformRange(st, from, to, 0, head, buf, done))
        return false;
    return !gRekeyHook || gRekeyHook(index, 0, static_cast<std::size_t>(first));
}

// The journal mode of the connection's main database, as SQLite names it.
std::string journalMode(sqlite3* db) {
    sqlite3_stmt* q = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        mode = t ? t : "";
    }
    sqlite3_finalize(q);
    for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mode;
}

}  // namespace

// ------------------------------------------------------ public -------------

std::array<std::uint8_t, 32> cipherKey(std::string_view password) {
    std::array<std::uint8_t, 32> key{};
    auto zero = password.find('\0');
    if (zero != std::string_view::npos) password = password.substr(0, zero);
    if (password.empty()) return key;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(password[i % password.size()]);
    return key;
}

std::shared_ptr<const KeyTable> deriveKeyTable(std::string_view password) {
    auto zero = password.find('\0');
    if (zero != std::string_view::npos) password = password.substr(0, zero);
    if (password.empty()) return nullptr;
    auto key = cipherKey(password);
    auto table = std::make_shared<KeyTable>();
    for (int b = 0; b < 256; ++b) std::memset(table->data() + 16 * b, b, 16);
    // Failing here must never read as "no password": that would write plain.
    if (!aesBlocks(key.data(), table->data(), table->size(), true)) throw std::runtime_error("AES-256 is not available");
    return table;
}

std::uint8_t keystreamByte(const KeyTable& t, std::uint64_t o) noexcept {
    return static_cast<std::uint8_t>(t[4095 - ((o >> 12) & 4095)] ^ t[o & 4095]);
}

void applyKeystream(const KeyTable& t, std::uint64_t off, std::uint8_t* buf, std::size_t n) noexcept {
    while (n > 0) {
        std::size_t lo = static_cast<std::size_t>(off & 4095);
        std::size_t run = std::min<std::size_t>(n, 4096 - lo);
        const std::uint8_t h = t[4095 - ((off >> 12) & 4095)];
        const std::uint8_t* low = t.data() + lo;
        for (std::size_t i = 0; i < run; ++i) buf[i] ^= static_cast<std::uint8_t>(low[i] ^ h);
        buf += run;
        off += run;
        n -= run;
    }
}

bool aesEncryptBlocks(std::string_view key, std::uint8_t* data, std::size_t n) {
    auto k = cipherKey(key);
    return aesBlocks(k.data(), data, n, true);
}

bool aesDecryptBlocks(std::string_view key, std::uint8_t* data, std::size_t n) {
    auto k = cipherKey(key);
    return aesBlocks(k.data(), data, n, false);
}

namespace {
std::string aesText(std::string_view data, std::string_view key, bool encrypt) {
    if (data.empty()) return {};
    std::string out(data);
    out.resize((out.size() + 15) / 16 * 16, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    bool ok = encrypt ? aesEncryptBlocks(key, p, out.size()) : aesDecryptBlocks(key, p, out.size());
    return ok ? out : std::string();
}
}  // namespace

std::string aesEncryptText(std::string_view data, std::string_view key) { return aesText(data, key, true); }
std::string aesDecryptText(std::string_view data, std::string_view key) { return aesText(data, key, false); }

std::string rekeyCopyName(const std::string& databasePath) { return databasePath + "-rekey"; }

CipherOpenResult cipherOpen(const std::string& utf8Path) {
    turnUriNamesOff();
    CipherOpenResult r;
    // Only a regular file can be a database: reading a FIFO or a device in
    // its place would wait for ever (or read nonsense).
    struct stat st {};
    if (utf8Path != ":memory:" && ::stat(utf8Path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        r.code = SQLITE_CANTOPEN;
        r.message = sqlite3_errstr(SQLITE_CANTOPEN);
        return r;
    }
    Context* ctx = createContext();
    // A connection is only ever used by the thread that opened it: without
    // its own mutex, reading a column does not lock and unlock one (a big
    // statement reads millions of them).
    r.code = sqlite3_open_v2(utf8Path.c_str(), &r.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             ctx->name.c_str());
    if (r.code != SQLITE_OK) {
        r.message = r.db ? sqlite3_errmsg(r.db) : sqlite3_errstr(r.code);
        sqlite3_close(r.db);
        r.db = nullptr;
        releaseContext(ctx);
        return r;
    }
    // Undo an interrupted re-key before the password check reads the header;
    // when another process holds the file, the first lock does it instead.
    if (!ctx->files.empty()) restoreFromRekeyCopy(ctx->files.front(), SQLITE_LOCK_NONE);
    return r;
}

int cipherClose(sqlite3* db) {
    if (!db) return SQLITE_OK;
    Context* ctx = contextOf(db);
    int rc = sqlite3_close(db);
    if (rc == SQLITE_OK && ctx) releaseContext(ctx);
    return rc;
}

bool cipherSetPassword(sqlite3* db, std::string_view password) {
    Context* ctx = contextOf(db);
    if (!ctx) return false;
    std::shared_ptr<const KeyTable> shared;
    try {
        shared = deriveKeyTable(password);
    } catch (...) {
        return false;
    }
    const KeyTable* table = ctx->keep(shared);
    ctx->table = table;
    if (ctx->files.empty()) return true;
    FileState* dbFile = ctx->files.front();
    dbFile->table = table;
    sqlite3_int64 size = 0;
    dbFile->base->xFileSize(dbFile->file, &size);
    if (size != 0) {
        std::uint8_t head[16] = {};
        dbFile->base->xRead(dbFile->file, head, 16, 0);
        if (table) applyKeystream(*table, 0, head, 16);
        if (!headerMatches(head)) {
            ctx->table = nullptr;
            dbFile->table = nullptr;
            return false;
        }
    }
    for (FileState* st : ctx->files) st->table = table;
    return true;
}

bool cipherRekey(sqlite3* db, std::string_view newPassword) {
    Context* ctx = contextOf(db);
    if (!ctx) return false;
    std::vector<std::uint8_t> buf;
    std::shared_ptr<const KeyTable> fresh;
    try {
        buf.resize(kChunk);
        fresh = deriveKeyTable(newPassword);
    } catch (...) {
        return false;
    }
    // In write-ahead-log mode an exclusive transaction does not keep readers
    // off, and part of the data is in the log: such a file is refused (the
    // caller returns it to rollback-journal mode first).
    if (journalMode(db) == "wal") return false;
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;

    const KeyTable* oldTable = ctx->table;
    const KeyTable* newTable = ctx->keep(fresh);
    std::vector<FileState*> files = ctx->files;
    FileState* mainFile = nullptr;
    for (FileState* st : files)
        if (st->mainDb) {
            mainFile = st;
            break;
        }

    sqlite3_int64 copied = 0;
    bool ok = mainFile && writeRekeyCopy(mainFile, buf, copied);
    if (!ok) {
        sqlite3_exec(db, "END", nullptr, nullptr, nullptr);
        return false;
    }

    // Each file goes from the key it has now (after a failed password check
    // the database may be plain while a journal is not); how far each got
    // tells what to undo after a failure.
    std::vector<sqlite3_int64> done(files.size(), 0);
    std::vector<const KeyTable*> before(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) before[i] = files[i]->table;
    ctx->table = newTable;
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        FileState* st = files[i];
        sqlite3_int64 size = 0;
        ok = st->base->xFileSize(st->file, &size) == SQLITE_OK &&
             (st == mainFile ? transformDatabase(st, static_cast<int>(i), before[i], newTable, size, buf)
                             : transformFile(st, static_cast<int>(i), before[i], newTable, size, buf, done[i], true)) &&
             syncThrough(st, SQLITE_SYNC_FULL) == SQLITE_OK;
        if (ok) st->table = newTable;
    }

    std::string copy = rekeyCopyName(mainFile->name);
    if (ok) {
        ::unlink(copy.c_str());
        syncDirectoryOf(copy);
    } else {
        // Back to the old key everywhere; the main file from its copy. When
        // writing it back fails too, the copy stays for the next open or lock.
        ctx->table = oldTable;
        for (std::size_t i = 0; i < files.size(); ++i) {
            FileState* st = files[i];
            st->table = before[i];
            sqlite3_int64 redone = 0;
            if (st != mainFile && done[i] > 0)
                transformFile(st, static_cast<int>(i), newTable, before[i], done[i], buf, redone, false);
        }
        writeCopyBack(mainFile, copy, static_cast<std::uint64_t>(copied));
    }
    sqlite3_exec(db, "END", nullptr, nullptr, nullptr);
    return ok;
}

std::string cipherLayerName(sqlite3* db) {
    Context* ctx = contextOf(db);
    return ctx ? ctx->name : std::string();
}

int cipherLayerCount() {
    std::lock_guard lock(gMutex);
    return static_cast<int>(gContexts.size());
}

void setRekeyChunkHook(RekeyChunkHook hook) { gRekeyHook = std::move(hook); }

bool cipherNoticesPending() { return gNoticeCount.load() > 0; }

std::vector<std::string> takeCipherNotices() {
    std::lock_guard lock(gNoticeMutex);
    std::vector<std::string> out;
    out.swap(gNotices);
    gNoticeCount = 0;
    return out;
}

}  // namespace tallyra
