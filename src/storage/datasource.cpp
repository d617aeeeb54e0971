#include "storage/datasource.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/vfs.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "storage/cipher.h"
#include "storage/selectshape.h"
#include "storage/sqlfunctions.h"
#include "storage/sqltext.h"
#include "storage/statementcache.h"

namespace tallyra {

namespace {

std::atomic<bool> gAbort{false};

// Statements that ran to their end (or failed): stepping them again would
// start them over, so GetRows answers their last code instead.
std::mutex gFinishedMutex;
std::unordered_map<sqlite3_stmt*, int> gFinished;

void markFinished(sqlite3_stmt* st, int code) {
    std::lock_guard lock(gFinishedMutex);
    gFinished[st] = code;
}

std::optional<int> finishedCode(sqlite3_stmt* st) {
    std::lock_guard lock(gFinishedMutex);
    auto it = gFinished.find(st);
    if (it == gFinished.end()) return std::nullopt;
    return it->second;
}

void forget(sqlite3_stmt* st) {
    std::lock_guard lock(gFinishedMutex);
    gFinished.erase(st);
}

using Clock = std::chrono::steady_clock;

}  // namespace

std::string msgEmpresaOcupada() {
    return ansi(u8"La empresa está siendo utilizada por otro programa. Inténtelo de nuevo dentro de unos momentos.");
}

namespace {

bool pastTimeOut(Clock::time_point start, int timeOutMs) {
    return Clock::now() - start > std::chrono::milliseconds(timeOutMs);
}

// Between two tries on a busy database.
void waitABit(bool processMessages) {
    if (processMessages) interaction().processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Preparing reads the schema, which a writer in another process can hold
// locked: it is retried like a step, within the same time-out.
// Statements meant for the cache are prepared as long-lived ones.
int prepareRetrying(sqlite3* db, std::string_view text, sqlite3_stmt** st, const char** tail, Clock::time_point start,
                    int timeOutMs, bool processMessages, bool persistent) {
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    for (;;) {
        int rc = sqlite3_prepare_v3(db, text.data(), static_cast<int>(text.size()), flags, st, tail);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || pastTimeOut(start, timeOutMs)) return rc;
        waitABit(processMessages);
    }
}

// Declared types compared on their first four letters, without case.
enum class Declared : std::uint8_t { None, Date, Logical, Other };

Declared classify(const char* decl) {
    if (!decl) return Declared::None;
    if (strncasecmp(decl, "DATE", 4) == 0) return Declared::Date;
    if (strncasecmp(decl, "BOOL", 4) == 0 || strcasecmp(decl, "LOGICAL") == 0) return Declared::Logical;
    return Declared::Other;
}

int digitsValue(std::string_view s, std::size_t pos, std::size_t n, bool& ok) {
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// A date column's text: 'YYYY-MM-DD', or with a time of day after it.
Value dateFromText(std::string_view s) {
    if (s.size() < 10) return Value::emptyDate();
    bool ok = true;
    int y = digitsValue(s, 0, 4, ok), m = digitsValue(s, 5, 2, ok), d = digitsValue(s, 8, 2, ok);
    std::int32_t day = ok ? dayNumber(y, m, d) : kEmptyDay;
    if (s.size() < 12) return Value::date(day);
    // The digits and points from character 12 on: hh mm ss and a fraction.
    std::string whole, fraction;
    bool inFraction = false;
    for (char c : s.substr(11)) {
        if (c == '.') {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            (inFraction ? fraction : whole) += c;
        }
    }
    auto pair = [&](std::size_t pos) {
        int v = 0;
        for (std::size_t i = pos; i < pos + 2 && i < whole.size(); ++i) v = v * 10 + (whole[i] - '0');
        return v;
    };
    // Digit by digit: the C library's number reading follows the desktop's
    // locale, where the decimal point may be a comma.
    double frac = 0.0, unit = 0.1;
    for (char c : fraction) {
        frac += (c - '0') * unit;
        unit /= 10;
    }
    std::int32_t ms = ((pair(0) * 60 + pair(2)) * 60 + pair(4)) * 1000 + static_cast<std::int32_t>(std::lround(frac * 1000));
    return Value::timestamp(day, ms);
}

// Texts of no or one character (sides, journals, flags) are shared rather
// than allocated for every row; a text value never changes.
Value shortText(std::string_view s) {
    thread_local std::vector<Value> shared;
    if (shared.empty()) {
        shared.reserve(257);
        for (int c = 0; c < 256; ++c) shared.push_back(Value::text(std::string(1, static_cast<char>(c))));
        shared.push_back(Value::text(std::string()));
    }
    return s.empty() ? shared[256] : shared[static_cast<unsigned char>(s.front())];
}

Value columnValue(sqlite3_stmt* st, int i, Declared decl) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 n = sqlite3_column_int64(st, i);
            if (decl == Declared::Date) return Value::date(static_cast<std::int32_t>(n));
            if (decl == Declared::Logical) return Value::logical(n != 0);
            return Value::integer(n);
        }
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(st, i);
            if (decl == Declared::Date) return Value::date(static_cast<std::int32_t>(std::trunc(d)));
            return Value::number(d);
        }
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            std::string_view s(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
            if (decl == Declared::Date) return dateFromText(s);
            return s.size() <= 1 ? shortText(s) : Value::text(s);
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
            return Value::text(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
        }
        default: return decl == Declared::Date ? Value::emptyDate() : Value();
    }
}

using ColumnKinds = std::vector<std::uint8_t>;

void declaredTypes(sqlite3_stmt* st, ColumnKinds& out) {
    int n = sqlite3_column_count(st);
    out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(classify(sqlite3_column_decltype(st, i)));
}

// The declared types of a statement's columns: learnt once for a cached
// statement, else into `local`.
const ColumnKinds& kindsOf(sqlite3_stmt* st, StatementCache::Entry* entry, ColumnKinds& local) {
    if (!entry) {
        declaredTypes(st, local);
        return local;
    }
    if (!entry->kindsKnown) {
        declaredTypes(st, entry->columnKinds);
        entry->kindsKnown = true;
    }
    return entry->columnKinds;
}

void convertRow(sqlite3_stmt* st, const ColumnKinds& decl, int first, Row& row, std::string* types) {
    int n = static_cast<int>(decl.size());
    if (first >= n) return;
    row.reserve(static_cast<std::size_t>(n - first));
    for (int i = first; i < n; ++i) {
        row.push_back(columnValue(st, i, static_cast<Declared>(decl[static_cast<std::size_t>(i)])));
        if (types) *types += static_cast<char>('0' + sqlite3_column_type(st, i));
    }
}

std::string typeLetterName(const Value& v) { return std::string(1, v.typeLetter()); }

// Binds the values to the statement's placeholders; answers SQLite's code and
// a message for a failure.
// Texts are copied by SQLite unless the values outlive the statement's use
// (a statement run and reset within the call).
int bindAll(sqlite3_stmt* st, const Params& params, bool dateAsString, bool copyTexts, std::string& message) {
    const auto textLife = copyTexts ? SQLITE_TRANSIENT : SQLITE_STATIC;
    int expected = sqlite3_bind_parameter_count(st);
    if (expected != static_cast<int>(params.size())) {
        message = "the statement has " + std::to_string(expected) + " parameters and " +
                  std::to_string(params.size()) + " values were given";
        return SQLITE_RANGE;
    }
    for (int i = 0; i < expected; ++i) {
        const Value& v = params[static_cast<std::size_t>(i)].deref();
        int at = i + 1;
        int rc = SQLITE_OK;
        switch (v.type()) {
            case ValueType::Nil: rc = sqlite3_bind_null(st, at); break;
            case ValueType::Logical: rc = sqlite3_bind_int(st, at, v.asLogical() ? 1 : 0); break;
            case ValueType::Number:
                if (v.isInteger())
                    rc = sqlite3_bind_int64(st, at, v.asInteger());
                else if (std::isfinite(v.asNumber()))
                    rc = sqlite3_bind_double(st, at, v.asNumber());
                else
                    rc = sqlite3_bind_null(st, at);
                break;
            case ValueType::Text:
                rc = sqlite3_bind_text64(st, at, v.asText().data(), v.asText().size(), textLife, SQLITE_UTF8);
                break;
            case ValueType::Date:
                if (v.isEmptyDate()) {
                    rc = sqlite3_bind_null(st, at);
                } else if (dateAsString) {
                    std::string iso = toIso(v.asDay());
                    rc = sqlite3_bind_text(st, at, iso.data(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
                } else {
                    rc = sqlite3_bind_int(st, at, v.asDay());
                }
                break;
            case ValueType::Timestamp: {
                std::string t = timestampText(v);
                rc = sqlite3_bind_text(st, at, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                message = "parameter " + std::to_string(at) + ": a value of type " + typeLetterName(v) +
                          " cannot be bound";
                return SQLITE_MISMATCH;
        }
        if (rc != SQLITE_OK) {
            message = sqlite3_errstr(rc);
            return rc;
        }
    }
    return SQLITE_OK;
}

int progressCallback(void*) {
    try {
        interaction().processEvents();
    } catch (...) {
        return 1;  // nothing may unwind through SQLite: the statement stops instead
    }
    return gAbort.load() ? 1 : 0;
}

// What preparing a statement tells about keeping it (bits of the
// connection's notes, which the authorizer fills in).
constexpr unsigned kChangesSchema = 1;  // its run makes the cached statements stale
constexpr unsigned kRunOnce = 2;        // a pragma: not worth keeping

// ATTACH of a URI name could open a file past the cipher. Statements that
// change the schema or the attached databases are noted, so that the cache
// is emptied after them.
int authorizer(void* notes, int action, const char* a1, const char*, const char*, const char*) {
    if (action == SQLITE_ATTACH && a1 && strncasecmp(a1, "file:", 5) == 0) return SQLITE_DENY;
    unsigned& n = *static_cast<unsigned*>(notes);
    switch (action) {
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_ALTER_TABLE:
        case SQLITE_REINDEX:
        case SQLITE_ANALYZE:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
        case SQLITE_ATTACH:
        case SQLITE_DETACH: n |= kChangesSchema | kRunOnce; break;
        case SQLITE_PRAGMA: n |= kRunOnce; break;
        default: break;
    }
    return SQLITE_OK;
}

// The file name SQLite gets: UTF-8 and absolute, so it can never read as a URI.
std::string sqlitePath(const std::string& ansiName) {
    if (ansiName == ":memory:") return ansiName;
    std::error_code ec;
    std::filesystem::path p = ansiToPath(ansiName);
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    if (ec) abs = p;
    return abs.string();
}

// Through the connection's own handle of the file: a descriptor of our own,
// closed again, would end every lock this process holds on the file (POSIX
// locks belong to the process and go with any close), so that another
// program would take it for unused and remove its log from under it.
void readToCache(sqlite3* db) {
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods) return;
    std::vector<char> buf(65535);
    for (sqlite3_int64 off = 0;; off += static_cast<sqlite3_int64>(buf.size()))
        if (f->pMethods->xRead(f, buf.data(), static_cast<int>(buf.size()), off) != SQLITE_OK) break;
}

// Safety copies the cipher set aside while opening or locking a file: the
// user is told once.
void tellCipherNotices() {
    if (!cipherNoticesPending()) return;
    for (const std::string& text : takeCipherNotices()) interaction().warning(text, "Tallyra");
}

std::string cutOperation(std::string_view op) {
    if (op.size() <= 4096) return std::string(op);
    return std::string(op.substr(0, 4096)) + "...";
}

}  // namespace

// Installs the progress callback for the life of a statement step; nested
// scopes (a message handler running SQL) keep the outer one installed.
class ProgressScope {
public:
    ProgressScope(XSQLiteDataSource& ds, bool on) : ds_(ds), on_(on && ds.db_) {
        if (on_ && ds_.progressDepth_++ == 0) sqlite3_progress_handler(ds_.db_, 250, progressCallback, nullptr);
    }
    ~ProgressScope() {
        if (on_ && --ds_.progressDepth_ == 0 && ds_.db_) sqlite3_progress_handler(ds_.db_, 0, nullptr, nullptr);
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    XSQLiteDataSource& ds_;
    bool on_;
};

XSQLiteDataSource::XSQLiteDataSource() : cache_(std::make_unique<StatementCache>()) {}

XSQLiteDataSource::~XSQLiteDataSource() {
    lAbortOnErrors = false;
    lDisplayErrors = false;
    OnDisconnect = nullptr;
    OnDisconnected = nullptr;
    Disconnect();
}

bool XSQLiteDataSource::AbortFlag() { return gAbort.load(); }

void XSQLiteDataSource::raise(const std::function<void(XSQLiteDataSource&)>& event) {
    if (event) event(*this);
}

void XSQLiteDataSource::SetConnect(std::string path) {
    if (db_) Disconnect();
    cConnect_ = std::move(path);
}

void XSQLiteDataSource::SetPassword(std::string password) {
    cPassword_ = std::move(password);
    if (db_) cipherSetPassword(db_, cPassword_);
}

bool XSQLiteDataSource::Connect() { return connect(nullptr); }

bool XSQLiteDataSource::Connect(std::string_view file) {
    std::string f(file);
    return connect(&f);
}

bool XSQLiteDataSource::connect(const std::string* file) {
    Disconnect();
    raise(OnConnect);
    if (file) cConnect_ = *file;
    if (cConnect_.empty()) return false;
    std::string path = sqlitePath(cConnect_);
    CipherOpenResult r = cipherOpen(path);
    if (r.code != SQLITE_OK) {
        nLastError_ = r.code;
        cLastError_ = r.message;
        CheckError("Connect");
        return false;
    }
    if (lReadToCache && path != ":memory:") readToCache(r.db);
    db_ = r.db;
    nLastError_ = 0;
    cLastError_.clear();
    raise(OnConnected);
    // A wrong password is not checked here: the file is then read plain and
    // its first statement fails as "not a database".
    if (!cPassword_.empty()) cipherSetPassword(db_, cPassword_);
    // Pages must never be read around the cipher (memory-mapped I/O), nor
    // spilled plain into temporary files; triggers fire on REPLACE deletes.
    // A 64 MB page cache keeps deciphered pages of big books for repeated
    // reads. A commit is on the disk before it is reported (in either
    // journal mode).
    sqlite3_exec(db_,
                 "PRAGMA mmap_size=0; PRAGMA temp_store=MEMORY; PRAGMA recursive_triggers=ON; "
                 "PRAGMA cache_size=-65536; PRAGMA synchronous=FULL",
                 nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(db_, authorizer, &prepareNotes_);
    sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, 100000000);
    registerSqlExtensions(db_);
    sqlite3_rollback_hook(db_, rollbackHook, this);
    tellCipherNotices();
    return true;
}

bool XSQLiteDataSource::OnTransactionEnd(std::function<void(bool committed)> f) {
    settleTransaction();
    if (!db_ || !f || sqlite3_get_autocommit(db_)) return false;
    transactionEnd_.push_back(std::move(f));
    return true;
}

void XSQLiteDataSource::endTransaction(bool committed) {
    // Taken out first: a listener may register for a later transaction.
    // Latest first, so that undoing steps taken in order ends at the first.
    std::vector<std::function<void(bool)>> listeners;
    listeners.swap(transactionEnd_);
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)(committed);
}

// A rollback is heard as it happens (the hook); a transaction that ended
// otherwise has committed. That is known once a statement has finished: the
// connection is back in autocommit mode (a COMMIT that could not finish, busy,
// leaves the transaction open).
void XSQLiteDataSource::settleTransaction() {
    if (db_ && !transactionEnd_.empty() && sqlite3_get_autocommit(db_)) endTransaction(true);
}

void XSQLiteDataSource::rollbackHook(void* self) { static_cast<XSQLiteDataSource*>(self)->endTransaction(false); }

void XSQLiteDataSource::Disconnect() {
    if (db_) {
        // Closing with a transaction open rolls it back without calling the hook.
        if (!sqlite3_get_autocommit(db_)) endTransaction(false);
        raise(OnDisconnect);
        // Statements still handed out keep the close from succeeding, as before.
        cache_->clear();
        int rc = cipherClose(db_);
        db_ = nullptr;
        progressDepth_ = 0;
        raise(OnDisconnected);
        if (rc != SQLITE_OK) {
            nLastError_ = rc;
            cLastError_.clear();
            CheckError("Disconnect");
        }
    }
    db_ = nullptr;
}

bool XSQLiteDataSource::Encrypt(std::string_view newPassword) {
    if (!db_) return false;
    // Re-keying rewrites the files in place under an exclusive lock, which
    // keeps readers off only in rollback-journal mode; the log goes into the
    // file first.
    if (!LeaveWriteAheadLog()) return false;
    if (!cipherRekey(db_, newPassword)) return false;
    cPassword_ = std::string(newPassword);
    return true;
}

std::size_t XSQLiteDataSource::CachedStatements() const { return cache_->size(); }
void XSQLiteDataSource::ClearStatementCache() { cache_->clear(); }

// ------------------------------------------------------------ journal modes --

// The first column of a pragma's first row as text; "" when it fails. With
// `retry` the pragma is retried while the file is busy (within nTimeOut).
// Nothing is reported.
std::string XSQLiteDataSource::pragmaText(const char* sql, bool retry) {
    if (!db_) return {};
    const auto start = Clock::now();
    sqlite3_stmt* st = nullptr;
    if (prepareRetrying(db_, sql, &st, nullptr, start, nTimeOut, false, false) != SQLITE_OK || !st) return {};
    std::string out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (!retry || pastTimeOut(start, nTimeOut)) break;
        sqlite3_reset(st);
        waitABit(false);
    }
    if (rc == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out = t ? t : "";
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(st);
    settleTransaction();
    return out;
}

std::string XSQLiteDataSource::JournalMode() { return lowerAscii(pragmaText("PRAGMA journal_mode", true)); }

namespace {

// The log's index is shared memory, which file systems reached over a
// network (or through a user-space layer) do not keep coherent: a file there
// stays in rollback-journal mode.
bool logSafeFileSystem(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE
        case 0x01021997UL:  // 9P
        case 0x5346414FUL:  // AFS
        case 0x00C36400UL:  // Ceph
        case 0x564CUL:      // NCP
            return false;
        default: return true;
    }
}

}  // namespace

bool XSQLiteDataSource::UseWriteAheadLog() {
    if (!db_) return false;
    const char* file = sqlite3_db_filename(db_, "main");
    if (!file || !*file || !logSafeFileSystem(file)) return false;
    if (lowerAscii(pragmaText("PRAGMA journal_mode=WAL", true)) != "wal") return false;
    // A big transaction's log is cut back after its checkpoint.
    pragmaText("PRAGMA journal_size_limit=67108864", true);
    return true;
}

// Another connection that holds the file in the log's mode holds it for long:
// the change is tried once.
bool XSQLiteDataSource::LeaveWriteAheadLog() {
    if (!db_) return false;
    if (JournalMode() != "wal") return true;
    pragmaText("PRAGMA wal_checkpoint(TRUNCATE)", false);
    return lowerAscii(pragmaText("PRAGMA journal_mode=DELETE", false)) == "delete";
}

bool XSQLiteDataSource::CopyTo(const std::string& file, std::string_view password) {
    if (!db_) return false;
    const std::string path = sqlitePath(file);
    std::error_code ec;
    if (std::filesystem::exists(ansiToPath(file), ec)) {
        nLastError_ = SQLITE_CANTOPEN;
        cLastError_ = "the copy's file exists already";
        return false;
    }
    sqlite3* copy = nullptr;
    // Records the failure, closes the copy and removes what it left.
    auto fail = [&](int code, std::string message) {
        nLastError_ = code;
        cLastError_ = std::move(message);
        if (copy) cipherClose(copy);
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(ansiToPath(file + suffix), ec);
        return false;
    };
    auto open = [&]() -> bool {
        CipherOpenResult r = cipherOpen(path);
        copy = r.db;
        if (r.code != SQLITE_OK) return fail(r.code, r.message);
        cipherSetPassword(copy, password);
        sqlite3_exec(copy, "PRAGMA mmap_size=0; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        return true;
    };
    if (!open()) return false;

    // Page by page, whatever the source's journal mode: what the log holds is
    // copied too. The copy goes in steps that tell the running operation's
    // progress; a write by another connection between two steps starts it
    // again, so the copy is always one state of the database.
    sqlite3_backup* b = sqlite3_backup_init(copy, "main", db_, "main");
    if (!b) return fail(sqlite3_errcode(copy), sqlite3_errmsg(copy));
    const auto start = Clock::now();
    int rc;
    while ((rc = sqlite3_backup_step(b, 256)) == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_OK) {
        if (rc == SQLITE_OK) {
            const int total = sqlite3_backup_pagecount(b);
            reportProgress(static_cast<std::uint64_t>(total - sqlite3_backup_remaining(b)),
                           static_cast<std::uint64_t>(total));
            continue;
        }
        if (pastTimeOut(start, nTimeOut)) break;
        waitABit(false);
    }
    int finished = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        int code = rc != SQLITE_DONE ? rc : finished;
        return fail(code, sqlite3_errstr(code));
    }

    // The pages carry the source's journal mode in their header: the copy is
    // opened again and set to rollback-journal mode, so that it stands alone.
    cipherClose(copy);
    copy = nullptr;
    if (!open()) return false;
    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(copy, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        mode = t ? lowerAscii(t) : "";
    }
    sqlite3_finalize(st);
    if (mode != "delete") return fail(SQLITE_ERROR, "the copy cannot leave write-ahead-log mode");
    cipherClose(copy);
    return true;
}

void XSQLiteDataSource::recordError(int fallbackCode) {
    int code = db_ ? sqlite3_errcode(db_) : 0;
    if (code == SQLITE_OK || code >= 100) code = fallbackCode;
    nLastError_ = code;
    cLastError_ = db_ && sqlite3_errcode(db_) == code ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    // Still locked after the time-out: another program is writing the file.
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) cLastError_ = msgEmpresaOcupada();
}

bool XSQLiteDataSource::bind(Statement st, const Params& params, bool copyTexts) {
    std::string message;
    int rc = bindAll(st, params, lDateAsString, copyTexts, message);
    if (rc == SQLITE_OK) return true;
    nLastError_ = rc;
    cLastError_ = message;
    return false;
}

void XSQLiteDataSource::CheckError(std::string_view operation) {
    if (nLastError_ <= 0 || nLastError_ >= 100) return;
    reportError("SQLITE", operation);
}

void XSQLiteDataSource::reportError(std::string_view subsystem, std::string_view operation) {
    DataSourceError e{std::string(subsystem) + ":" + cutOperation(operation), cLastError_, nLastError_};
    errors_.push_back(e);
    if (lDisplayErrors)
        interaction().stop(e.operation + "\r\n" + e.message + " [# " + std::to_string(e.code) + "]",
                           subsystem == "SQLITE" ? "SQLite" : subsystem);
    if (lAbortOnErrors) {
        ErrorInfo info;
        info.subSystem = std::string(subsystem);
        info.subCode = e.code;
        info.description = e.message;
        info.operation = e.operation;
        throw RuntimeError(std::move(info));
    }
}

// ---------------------------------------------------------------- execute --

bool XSQLiteDataSource::Execute(std::string_view sql, std::string_view operation, Rows* rows,
                                std::vector<std::string>* types) {
    if (lDateAsString) return executeText(sql, operation.empty() ? sql : operation, nullptr, rows, types, nullptr);
    std::string text = rewriteDateLiterals(sql);
    return executeText(text, operation.empty() ? sql : operation, nullptr, rows, types, nullptr);
}

bool XSQLiteDataSource::Execute(std::string_view sql, const Params& params, Rows* rows, std::string_view operation) {
    if (lDateAsString) return executeText(sql, operation.empty() ? sql : operation, &params, rows, nullptr, nullptr);
    std::string text = rewriteDateLiterals(sql);
    return executeText(text, operation.empty() ? sql : operation, &params, rows, nullptr, nullptr);
}

bool XSQLiteDataSource::ExecuteScript(std::string_view sql, Rows* rows) {
    std::string text = lDateAsString ? std::string(sql) : rewriteDateLiterals(sql);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t used = 0;
        if (!executeText(rest, {}, nullptr, rows, nullptr, &used)) return false;
        if (used == 0) break;
        rest.remove_prefix(used);
    }
    return true;
}

// The statement for a text: the cached one when it is free, else a new one,
// kept in the cache when it may be (`entry` says which). `used` receives how
// much of the text the statement took. Answers SQLite's code; a text of
// blanks or comments gives no statement.
int XSQLiteDataSource::statementFor(std::string_view text, bool cacheable, Clock::time_point start,
                                    sqlite3_stmt*& st, StatementCache::Entry*& entry, std::size_t& used,
                                    bool& changesSchema) {
    st = nullptr;
    entry = nullptr;
    changesSchema = false;
    if (cacheable && (entry = cache_->acquire(text))) {
        st = entry->statement;
        used = entry->length;
        return SQLITE_OK;
    }
    const char* tail = nullptr;
    prepareNotes_ = 0;
    int rc = prepareRetrying(db_, text, &st, &tail, start, nTimeOut, lAllowProcessMessages, cacheable);
    const unsigned notes = prepareNotes_;
    used = tail ? static_cast<std::size_t>(tail - text.data()) : text.size();
    if (rc != SQLITE_OK || !st) return rc;
    changesSchema = (notes & kChangesSchema) != 0;
    if (cacheable && !(notes & kRunOnce)) entry = cache_->insert(text, st, used);
    return SQLITE_OK;
}

// A statement is done with: back to the cache (reset) or finalized. Answers
// the code of its last step's error, as finalizing would.
int XSQLiteDataSource::finish(sqlite3_stmt* st, StatementCache::Entry* entry) {
    if (!entry) entry = cache_->find(st);
    return entry ? cache_->release(entry) : sqlite3_finalize(st);
}

// Runs the first statement of an already rewritten text. With `consumed`
// (scripts) it tells how much of the text the statement took, and an empty
// operation names the statement itself; such statements are not cached.
bool XSQLiteDataSource::executeText(std::string_view text, std::string_view operation, const Params* params, Rows* rows,
                                    std::vector<std::string>* types, std::size_t* consumed) {
    const auto start = Clock::now();
    const int timeOut = nTimeOut;
    nLastError_ = 0;
    gAbort = false;
    if (consumed) *consumed = 0;
    if (!db_) {
        nLastError_ = SQLITE_MISUSE;
        cLastError_ = "not connected";
        CheckError(operation);
        return false;
    }

    sqlite3_stmt* st = nullptr;
    StatementCache::Entry* entry = nullptr;
    std::size_t used = 0;
    bool changesSchema = false;
    int rc = statementFor(text, consumed == nullptr, start, st, entry, used, changesSchema);
    const std::string_view statementText = text.substr(0, used);
    if (consumed) {
        *consumed = used;
        if (operation.empty()) {
            operation = statementText;
            while (!operation.empty() && std::isspace(static_cast<unsigned char>(operation.front())))
                operation.remove_prefix(1);
        }
    }
    if (rc != SQLITE_OK) {
        recordError(rc);
        CheckError(operation);
        return false;
    }
    if (!st) {  // nothing but blanks or comments
        nAffectedRows_ = 0;
        if (consumed) *consumed = text.size();
        return true;
    }
    if (params) {
        // The values outlive the run: SQLite need not copy their texts.
        if (!bind(st, *params, false)) {
            finish(st, entry);
            CheckError(operation);
            return false;
        }
    } else if (entry && sqlite3_bind_parameter_count(st) > 0) {
        sqlite3_clear_bindings(st);
    }

    const std::int64_t changesBefore = sqlite3_total_changes64(db_);
    ColumnKinds local;
    const ColumnKinds* decl = rows ? &kindsOf(st, entry, local) : nullptr;
    {
        ProgressScope progress(*this, lAllowProcessMessages);
        for (;;) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                if (rows) {
                    rows->emplace_back();
                    std::string typeCodes;
                    convertRow(st, *decl, 0, rows->back(), types ? &typeCodes : nullptr);
                    if (types) types->push_back(std::move(typeCodes));
                }
                continue;
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (pastTimeOut(start, timeOut)) break;
                waitABit(lAllowProcessMessages);
                continue;
            }
            break;
        }
        if (rc != SQLITE_DONE) recordError(rc);
        // A cached statement keeps pointers to this call's texts until its
        // next use binds (or clears) every value again.
        finish(st, entry);
    }
    tellCipherNotices();
    if (changesSchema) cache_->clear();
    settleTransaction();
    if (rc != SQLITE_DONE) {
        if (nLastError_ != SQLITE_ABORT) CheckError(operation);
        return false;
    }
    nAffectedRows_ = sqlite3_total_changes64(db_) == changesBefore ? 0 : sqlite3_changes64(db_);
    if (OnExecute) OnExecute(*this, std::string(statementText));
    return true;
}

std::int64_t XSQLiteDataSource::nTotalChanges() const { return db_ ? sqlite3_total_changes64(db_) : 0; }

std::int64_t XSQLiteDataSource::nDataVersion() const {
    if (!db_) return 0;
    // Asked directly: a failure here only means "cannot tell", never an error to log.
    sqlite3_stmt* st = nullptr;
    std::int64_t v = 0;
    if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// ---------------------------------------------------------------- prepare --

Statement XSQLiteDataSource::Prepare(std::string_view sql, bool quiet) { return prepare(sql, nullptr, quiet); }

Statement XSQLiteDataSource::Prepare(std::string_view sql, const Params& params, bool quiet) {
    return prepare(sql, &params, quiet);
}

Statement XSQLiteDataSource::prepare(std::string_view sql, const Params* params, bool quiet) {
    gAbort = false;
    if (!db_) {
        nLastError_ = SQLITE_MISUSE;
        cLastError_ = "not connected";
        if (!quiet) CheckError(sql);
        return nullptr;
    }
    std::string rewritten;
    std::string_view text = sql;
    if (!lDateAsString) text = rewritten = rewriteDateLiterals(sql);
    sqlite3_stmt* st = nullptr;
    StatementCache::Entry* entry = nullptr;
    std::size_t used = 0;
    bool changesSchema = false;
    int rc = statementFor(text, true, Clock::now(), st, entry, used, changesSchema);
    if (rc != SQLITE_OK) {
        recordError(rc);
        if (!quiet) CheckError(sql);
        return nullptr;
    }
    if (!st) return nullptr;
    // The caller keeps the statement past this call: texts are copied.
    if (params ? !bind(st, *params, true) : false) {
        finish(st, entry);
        if (!quiet) CheckError(sql);
        return nullptr;
    }
    if (!params && entry && sqlite3_bind_parameter_count(st) > 0) sqlite3_clear_bindings(st);
    forget(st);  // a statement handed out again, or a new one at a freed one's address
    return st;
}

int XSQLiteDataSource::GetRows(Statement st, Rows& rows, int count, std::vector<std::int64_t>* rowIds,
                               std::int32_t rowIdSought, int* foundIndex, std::vector<std::string>* types) {
    const auto start = Clock::now();
    const int timeOut = nTimeOut;
    const bool allow = lAllowProcessMessages;
    if (gAbort.load()) return SQLITE_ABORT;
    int found = 0;
    if (count <= 0 || !st) {
        if (foundIndex) *foundIndex = found;
        return st ? SQLITE_OK : SQLITE_MISUSE;
    }
    if (auto code = finishedCode(st)) {
        if (foundIndex) *foundIndex = found;
        return *code;
    }
    const bool withIds = rowIds != nullptr;
    ColumnKinds local;
    const ColumnKinds& decl = kindsOf(st, cache_->find(st), local);
    rows.reserve(rows.size() + static_cast<std::size_t>(std::min(count, 1024)));

    int read = 0;
    int rc = SQLITE_OK;
    {
        ProgressScope progress(*this, allow);
        while (read < count) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                std::int64_t id = withIds ? sqlite3_column_int64(st, 0) : 0;
                rows.emplace_back();
                std::string typeCodes;
                convertRow(st, decl, withIds ? 1 : 0, rows.back(), types ? &typeCodes : nullptr);
                if (types) types->push_back(std::move(typeCodes));
                if (withIds) rowIds->push_back(id);
                if (static_cast<std::int32_t>(id) == rowIdSought) found = static_cast<int>(rows.size()) - 1;
                ++read;
                continue;
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // Waiting on another process always lets window messages run.
                interaction().processEvents();
                if (pastTimeOut(start, timeOut)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            break;
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) markFinished(st, rc);
    if (foundIndex) *foundIndex = found;
    return rc;
}

int XSQLiteDataSource::Finalize(Statement st) {
    gAbort = true;
    if (!st) return SQLITE_OK;
    forget(st);
    int rc = finish(st, nullptr);
    settleTransaction();
    tellCipherNotices();
    if (rc != SQLITE_OK) {
        recordError(rc);
        CheckError("");
    }
    return rc;
}

namespace {

// One text per result column of a statement ("" where SQLite has none).
std::vector<std::string> columnTexts(sqlite3_stmt* st, const char* (*of)(sqlite3_stmt*, int)) {
    std::vector<std::string> out;
    int n = st ? sqlite3_column_count(st) : 0;
    for (int i = 0; i < n; ++i) {
        const char* t = of(st, i);
        out.emplace_back(t ? t : "");
    }
    return out;
}

}  // namespace

std::vector<std::string> XSQLiteDataSource::GetColumnNames(Statement st) const {
    return columnTexts(st, sqlite3_column_name);
}

std::vector<std::string> XSQLiteDataSource::GetColumnTypes(Statement st) const {
    return columnTexts(st, sqlite3_column_decltype);
}

std::vector<std::string> XSQLiteDataSource::GetColumnTables(Statement st) const {
    if (!st) return {};
    std::vector<std::string> origin = columnTexts(st, sqlite3_column_table_name);
    sqlite3* db = sqlite3_db_handle(st);
    auto columnCount = [db](const std::string& table) -> std::optional<int> {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info(?1)", -1, &q, nullptr) != SQLITE_OK)
            return std::nullopt;
        sqlite3_bind_text(q, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        std::optional<int> out;
        if (sqlite3_step(q) == SQLITE_ROW && sqlite3_column_int(q, 0) > 0) out = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        return out;
    };
    const char* sql = sqlite3_sql(st);
    return resolveColumnTables(sql ? sql : "", origin, columnCount);
}

std::int32_t XSQLiteDataSource::LastInsertRowId() const {
    return db_ ? static_cast<std::int32_t>(static_cast<std::uint32_t>(sqlite3_last_insert_rowid(db_))) : 0;
}

// ---------------------------------------------------------------- queries --

Rows XSQLiteDataSource::queryRows(std::string_view sql, const Params* params, std::vector<std::string>* names,
                                  int limit) {
    nLastError_ = 0;
    Statement st = prepare(sql, params, false);
    if (!st) return {};
    if (names) *names = GetColumnNames(st);
    Rows rows;
    int rc;
    for (;;) {
        int page = limit > 0 ? limit : 1024;
        rc = GetRows(st, rows, page);
        if (rc != SQLITE_ROW || limit > 0) break;
        interaction().processEvents();
    }
    bool complete = rc == SQLITE_DONE || (limit > 0 && rc == SQLITE_ROW);
    int code = rc;
    std::string message;
    if (!complete) {
        code = rc == SQLITE_ABORT ? SQLITE_ABORT : rc;
        message = rc == SQLITE_ABORT || sqlite3_errcode(db_) != rc ? sqlite3_errstr(rc) : sqlite3_errmsg(db_);
    }
    // Finalized here rather than through Finalize so a failure is reported
    // once, under the statement's text.
    gAbort = true;
    forget(st);
    finish(st, nullptr);
    tellCipherNotices();
    if (!complete) {
        // A read cut short is an error, never a short result.
        nLastError_ = code;
        cLastError_ = message;
        CheckError(sql);
        return {};
    }
    return rows;
}

Rows XSQLiteDataSource::QueryArray(std::string_view sql, const Params& params, std::vector<std::string>* names) {
    return queryRows(sql, &params, names, 0);
}

Row XSQLiteDataSource::QueryRow(std::string_view sql, const Params& params) {
    Rows rows = queryRows(sql, &params, nullptr, 1);
    return rows.empty() ? Row() : std::move(rows.front());
}

Value XSQLiteDataSource::QueryValue(std::string_view sql, const Params& params, Value otherwise) {
    Rows rows;
    if (!Execute(sql, params, &rows) || rows.empty() || rows.front().empty()) return otherwise;
    return rows.front().front();
}

// A write transaction takes the write lock at once (waiting within the
// time-out): a deferred one that read first could not take it after another
// process committed in between, and would fail half way.
bool XSQLiteDataSource::BeginTrans() { return Execute("BEGIN IMMEDIATE"); }
bool XSQLiteDataSource::CommitTrans() { return Execute("COMMIT"); }
bool XSQLiteDataSource::RollBackTrans() { return Execute("ROLLBACK"); }
bool XSQLiteDataSource::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

std::vector<std::string> XSQLiteDataSource::GetTables() {
    std::vector<std::string> out;
    for (const Row& r : QueryArray("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                   "'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
        if (!r.empty()) out.push_back(r.front().asText());
    return out;
}

std::string XSQLiteDataSource::BuildSqlSt(std::string_view sqlTemplate, const Params& values) const {
    return tallyra::BuildSqlSt(sqlTemplate, values);
}

}  // namespace tallyra
