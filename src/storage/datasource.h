// The connection object every database file of the program is reached
// through: opening a file through its own cipher layer, the extra SQL
// functions and collations, executing statements with a retry while the
// database is busy, stepping prepared statements and turning rows into
// Values, column metadata, the database password and re-keying; plus the
// query and transaction helpers the data services build on.
//
// Values reach SQL either bound to "?" placeholders (the Params overloads) or
// written as literals by BuildSqlSt; never pasted into the text.
//
// The statement, query and transaction entry points are virtual: the server
// variant's connection (TMariaDbDataSource) answers them over its server, so
// the data services' queries run unchanged on either.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tallyra {

class StatementCache;
struct StatementCacheEntry;

using Row = std::vector<Value>;
using Rows = std::vector<Row>;
using Params = std::vector<Value>;
using Statement = sqlite3_stmt*;

// SQLite's answers the callers test for.
namespace sqlcode {
inline constexpr int Ok = 0;
inline constexpr int Error = 1;
inline constexpr int Abort = 4;
inline constexpr int Busy = 5;
inline constexpr int Locked = 6;
inline constexpr int NotADb = 26;
inline constexpr int Row = 100;
inline constexpr int Done = 101;
}  // namespace sqlcode

// One entry of a connection's error list: the operation ("SQLITE:" and the
// statement, cut to 4096 characters + "..."), SQLite's message and code.
struct DataSourceError {
    std::string operation;
    std::string message;
    int code = 0;
};

class XSQLiteDataSource {
public:
    XSQLiteDataSource();
    virtual ~XSQLiteDataSource();
    XSQLiteDataSource(const XSQLiteDataSource&) = delete;
    XSQLiteDataSource& operator=(const XSQLiteDataSource&) = delete;

    // Settings ------------------------------------------------------------
    // Milliseconds a busy or locked database is retried, from the start of
    // each Execute or GetRows call.
    int nTimeOut = 1000;
    // False: quoted date literals in statements become day numbers, and dates
    // are bound as day numbers. True: texts go unchanged, dates bind as text.
    bool lDateAsString = false;
    // Window messages are processed while a statement steps, and the abort
    // flag can interrupt it.
    bool lAllowProcessMessages = true;
    // Read the whole file once after opening it (warms the file cache).
    bool lReadToCache = true;
    // A reported error raises a RuntimeError (subsystem "SQLITE").
    bool lAbortOnErrors = false;
    // A reported error is shown to the user.
    bool lDisplayErrors = true;

    // Path of the database file (Windows-1252); setting it disconnects.
    const std::string& cConnect() const { return cConnect_; }
    void SetConnect(std::string path);
    // The database password; setting it while connected makes it the key.
    const std::string& cPassword() const { return cPassword_; }
    void SetPassword(std::string password);

    // State (read only) ---------------------------------------------------
    virtual bool lConnected() const { return db_ != nullptr; }
    int nLastError() const { return nLastError_; }
    const std::string& cLastError() const { return cLastError_; }
    std::int64_t nAffectedRows() const { return nAffectedRows_; }
    // Rows written through this connection since it opened, whatever the
    // path (statements, prepared steps, data sets): a number that moves
    // whenever the file was changed through it.
    virtual std::int64_t nTotalChanges() const;
    // SQLite's data version of the file: it moves when another connection,
    // of this process or another, committed to it (0 when not connected).
    std::int64_t nDataVersion() const;
    sqlite3* Handle() const { return db_; }

    // Events --------------------------------------------------------------
    std::function<void(XSQLiteDataSource&)> OnConnect, OnConnected, OnDisconnect, OnDisconnected;
    std::function<void(XSQLiteDataSource&, const std::string&)> OnExecute;

    // Connection ----------------------------------------------------------
    // Opens cConnect (creating the file when missing); false for an empty name
    // (nothing recorded) or when the file cannot be opened (reported).
    bool Connect();
    bool Connect(std::string_view file);
    virtual void Disconnect();
    // Re-keys the open file under a new password ("" makes it plain); false
    // when not connected or when re-keying fails, without a report. A file in
    // write-ahead-log mode is first returned to rollback-journal mode (false
    // while another connection keeps it in the log's mode).
    bool Encrypt(std::string_view newPassword);

    // Journal modes and copies -----------------------------------------------
    // The file's journal mode as SQLite names it ("delete", "wal", ...); ""
    // when not connected or unknown.
    std::string JournalMode();
    // Puts the file in write-ahead-log mode (the log is enciphered like the
    // file); false when it stays in its mode, as it does on a file system
    // reached over a network.
    bool UseWriteAheadLog();
    // Copies the log into the file and returns it to rollback-journal mode, so
    // that the file stands alone; true when it is in a rollback mode now (false
    // while another connection holds it in the log's mode, or in a transaction).
    bool LeaveWriteAheadLog();
    // Writes a consistent copy of the open database (the log's content
    // included) into a new file, enciphered under `password` ("" plain), in
    // rollback-journal mode and on the disk. False when the file exists or
    // the copy fails (nLastError/cLastError tell why; nothing is reported);
    // a failed copy leaves no file.
    bool CopyTo(const std::string& file, std::string_view password);

    // Statements run again are taken from a cache of prepared statements;
    // a statement that changes the schema empties it. For tests.
    std::size_t CachedStatements() const;
    void ClearStatementCache();

    // Statements ----------------------------------------------------------
    // Runs the first statement of the text. `operation` (default: the text)
    // names it in an error report. Rows, when wanted, are appended; `types`
    // receives one text per row with a storage-class digit per column.
    virtual bool Execute(std::string_view sql, std::string_view operation = {}, Rows* rows = nullptr,
                         std::vector<std::string>* types = nullptr);
    // The same with the values bound to the statement's "?" placeholders.
    virtual bool Execute(std::string_view sql, const Params& params, Rows* rows = nullptr,
                         std::string_view operation = {});
    // Runs every statement of the text in turn; stops at the first failure.
    // The rows of all its statements are appended to `rows` when given.
    virtual bool ExecuteScript(std::string_view sql, Rows* rows = nullptr);

    // A prepared statement, or null when preparing failed (reported unless quiet).
    Statement Prepare(std::string_view sql, bool quiet = false);
    Statement Prepare(std::string_view sql, const Params& params, bool quiet = false);
    // Reads up to `count` rows and appends them. With `rowIds`, the first
    // result column is the row id: it goes there, not into the row.
    // `foundIndex` receives the index in `rows` of the last row read whose
    // row id is `rowIdSought` (0 when none). Answers the last step code: 100
    // more may follow, 101 exhausted, 5/6 still busy after nTimeOut, 4 the
    // abort flag is raised, 0 for a count of 0, else SQLite's error code.
    // Reports nothing.
    int GetRows(Statement st, Rows& rows, int count = 1, std::vector<std::int64_t>* rowIds = nullptr,
                std::int32_t rowIdSought = 0, int* foundIndex = nullptr, std::vector<std::string>* types = nullptr);
    // Raises the process-wide abort flag and finalizes the statement (when
    // not null); a non-zero code is reported.
    int Finalize(Statement st);

    std::vector<std::string> GetColumnNames(Statement st) const;
    // Declared types; "" for an expression.
    std::vector<std::string> GetColumnTypes(Statement st) const;
    // The name under which each column's table stands in the FROM clause
    // (its alias, else its own name); "" for an expression.
    std::vector<std::string> GetColumnTables(Statement st) const;

    // Row id of the last insert, as a 32-bit signed number.
    virtual std::int32_t LastInsertRowId() const;
    std::int32_t LastInsertId() const { return LastInsertRowId(); }

    // Errors --------------------------------------------------------------
    // Adds nLastError/cLastError to the error list when 0 < code < 100, then
    // shows it (lDisplayErrors) and raises it (lAbortOnErrors).
    void CheckError(std::string_view operation);
    const std::vector<DataSourceError>& aErrors() const { return errors_; }
    void ClearErrors() { errors_.clear(); }

    // Queries and transactions ---------------------------------------------
    // All rows, read in pages of 1024 with window messages processed between
    // pages. A read that stops early is an error (reported, empty result).
    virtual Rows QueryArray(std::string_view sql, const Params& params = {},
                            std::vector<std::string>* columnNames = nullptr);
    // The first row, empty when there is none.
    virtual Row QueryRow(std::string_view sql, const Params& params = {});
    // The first column of the first row, or `otherwise`.
    Value QueryValue(std::string_view sql, const Params& params = {}, Value otherwise = {});
    virtual bool BeginTrans();
    virtual bool CommitTrans();
    virtual bool RollBackTrans();
    // A transaction is open on the connection.
    virtual bool InTransaction() const;
    // Names of the database's own tables, in name order.
    virtual std::vector<std::string> GetTables();
    // The statement with its "?" written as literals (see sqltext.h).
    std::string BuildSqlSt(std::string_view sqlTemplate, const Params& values) const;

    // The process-wide abort flag (raised by Finalize, lowered by Execute and Prepare).
    static bool AbortFlag();

    // Calls `f` once when the transaction open now ends: with true when it
    // commits, with false when it rolls back (a ROLLBACK, an automatic
    // rollback after an error, or closing the connection); the latest
    // registered is called first. Registers nothing and answers false when no
    // transaction is open. `f` runs inside the database's commit or rollback:
    // it must not use the connection.
    virtual bool OnTransactionEnd(std::function<void(bool committed)> f);

protected:
    // Adds nLastError/cLastError to the error list as `subsystem` + ":" + the
    // operation (cut to 4096 characters + "..."), then shows it
    // (lDisplayErrors) and raises it (lAbortOnErrors) under that subsystem.
    void reportError(std::string_view subsystem, std::string_view operation);

    // State a connection to another database engine, standing in for this one
    // (the server variant of the data services), keeps in the same places.
    std::string cConnect_;
    int nLastError_ = 0;
    std::string cLastError_;
    std::int64_t nAffectedRows_ = 0;
    std::vector<DataSourceError> errors_;

private:
    bool connect(const std::string* file);
    bool executeText(std::string_view text, std::string_view operation, const Params* params, Rows* rows,
                     std::vector<std::string>* types, std::size_t* consumed);
    int statementFor(std::string_view text, bool cacheable, std::chrono::steady_clock::time_point start,
                     sqlite3_stmt*& st, StatementCacheEntry*& entry, std::size_t& used, bool& changesSchema);
    int finish(sqlite3_stmt* st, StatementCacheEntry* entry);
    std::string pragmaText(const char* sql, bool retry);
    Statement prepare(std::string_view sql, const Params* params, bool quiet);
    Rows queryRows(std::string_view sql, const Params* params, std::vector<std::string>* names, int limit);
    void recordError(int fallbackCode);
    // Binds the values; a failure is recorded for the caller to report.
    bool bind(Statement st, const Params& params, bool copyTexts);
    void raise(const std::function<void(XSQLiteDataSource&)>& event);
    void endTransaction(bool committed);
    void settleTransaction();
    static void rollbackHook(void* self);

    friend class ProgressScope;

    std::string cPassword_;
    sqlite3* db_ = nullptr;
    int progressDepth_ = 0;
    std::vector<std::function<void(bool)>> transactionEnd_;
    std::unique_ptr<StatementCache> cache_;
    unsigned prepareNotes_ = 0;  // what the authorizer saw while preparing
};

using TSQLiteDataSource = XSQLiteDataSource;

// What a write that could not get the company's lock within the time-out says:
// "La empresa está siendo utilizada por otro programa. ..."
std::string msgEmpresaOcupada();

}  // namespace tallyra
