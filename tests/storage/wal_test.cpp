// Write-ahead-log mode on enciphered files (the log's bytes, leaving the mode,
// copies and re-keying of a file in it) and the connection's cache of
// prepared statements.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "core/interaction.h"
#include "storage/cipher.h"
#include "storage_fixture.h"

namespace tallyra {
namespace {

using testing::configureLikeProgram;
using testing::readBytes;
using testing::startsWithSqliteHeader;

// A text no page of the tests' files may show in the clear.
const std::string kMark = "Factura-ZQXJ-distintiva";

bool contains(const std::vector<unsigned char>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Every file of a folder that shows the text in the clear.
std::vector<std::string> clearIn(const std::filesystem::path& dir, const std::string& text) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && contains(readBytes(e.path()), text)) out.push_back(e.path().filename().string());
    return out;
}

std::vector<unsigned char> deciphered(std::vector<unsigned char> bytes, const std::string& password) {
    if (auto table = deriveKeyTable(password)) applyKeystream(*table, 0, bytes.data(), bytes.size());
    return bytes;
}

// Bytes 18 and 19 of a database header: 1 for rollback-journal mode, 2 for
// write-ahead-log mode.
std::pair<int, int> formatVersions(const std::string& file, const std::string& password) {
    auto head = deciphered(readBytes(file), password);
    if (head.size() < 100 || !startsWithSqliteHeader(head)) return {0, 0};
    return {head[18], head[19]};
}

class Wal : public testing::StorageTest {
protected:
    // A file in write-ahead-log mode whose last rows (with the mark) are in
    // the log only.
    void fill(XSQLiteDataSource& ds, const std::string& file, const std::string& password) {
        configureLikeProgram(ds, password);
        ASSERT_TRUE(ds.Connect(file));
        ASSERT_TRUE(ds.UseWriteAheadLog());
        EXPECT_EQ(ds.JournalMode(), "wal");
        EXPECT_EQ(ds.QueryValue("PRAGMA synchronous").asInteger(), 2);  // FULL
        ASSERT_TRUE(ds.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, txt TEXT)"));
        ASSERT_TRUE(ds.Execute("PRAGMA wal_checkpoint(TRUNCATE)"));
        ASSERT_TRUE(ds.Execute("PRAGMA wal_autocheckpoint = 0"));
        ASSERT_TRUE(ds.BeginTrans());
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(ds.Execute("INSERT INTO t(txt) VALUES(?)", Params{Value::text(kMark + " " + std::to_string(i))}));
        ASSERT_TRUE(ds.CommitTrans());
        ASSERT_GT(std::filesystem::file_size(file + "-wal"), 4096u);
    }
};

TEST_F(Wal, TheLogIsEncipheredLikeTheFileAndReadsBack) {
    std::string file = path("w.db");
    XSQLiteDataSource ds;
    fill(ds, file, "wal-pw");
    EXPECT_EQ(clearIn(dir, kMark), std::vector<std::string>{});
    auto log = readBytes(file + "-wal");
    EXPECT_TRUE(contains(deciphered(log, "wal-pw"), kMark));  // it is there, enciphered

    // Another connection reads what only the log holds.
    XSQLiteDataSource other;
    configureLikeProgram(other, "wal-pw");
    ASSERT_TRUE(other.Connect(file));
    EXPECT_EQ(other.QueryValue("SELECT count(*) FROM t WHERE txt LIKE ?", {Value::text(kMark + "%")}).asInteger(), 300);
    other.Disconnect();

    // Leaving the mode puts everything in the file, which stands alone.
    ASSERT_TRUE(ds.LeaveWriteAheadLog());
    EXPECT_EQ(ds.JournalMode(), "delete");
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(file + "-shm"));
    EXPECT_EQ(formatVersions(file, "wal-pw"), std::make_pair(1, 1));
    EXPECT_EQ(clearIn(dir, kMark), std::vector<std::string>{});
    EXPECT_TRUE(ds.LeaveWriteAheadLog());  // already out: nothing to do
}

TEST_F(Wal, AFileHeldByAnotherConnectionStaysInTheMode) {
    std::string file = path("h.db");
    XSQLiteDataSource ds;
    fill(ds, file, "pw");
    XSQLiteDataSource other;
    configureLikeProgram(other, "pw");
    ASSERT_TRUE(other.Connect(file));
    ASSERT_EQ(other.QueryValue("SELECT count(*) FROM t").asInteger(), 300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ds.LeaveWriteAheadLog());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));  // tried once
    EXPECT_EQ(ds.JournalMode(), "wal");
    // Re-keying is refused rather than done under readers the lock cannot stop.
    EXPECT_FALSE(ds.Encrypt("otra"));
    EXPECT_EQ(other.QueryValue("SELECT count(*) FROM t").asInteger(), 300);
    other.Disconnect();
    EXPECT_TRUE(ds.LeaveWriteAheadLog());
}

TEST_F(Wal, ReKeyingAFileInTheModeLeavesNoClearPageAndStandsAlone) {
    std::string file = path("r.db");
    XSQLiteDataSource ds;
    fill(ds, file, "vieja");
    ASSERT_TRUE(ds.Encrypt("nueva-clave"));
    EXPECT_EQ(ds.JournalMode(), "delete");
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));
    EXPECT_EQ(clearIn(dir, kMark), std::vector<std::string>{});
    EXPECT_EQ(formatVersions(file, "nueva-clave"), std::make_pair(1, 1));
    EXPECT_TRUE(ds.Execute("INSERT INTO t(txt) VALUES('after')"));
    ds.Disconnect();

    XSQLiteDataSource again;
    configureLikeProgram(again, "nueva-clave");
    ASSERT_TRUE(again.Connect(file));
    EXPECT_EQ(again.QueryValue("PRAGMA integrity_check").asText(), "ok");
    EXPECT_EQ(again.QueryValue("SELECT count(*) FROM t").asInteger(), 301);

    // Decrypting leaves one plain file in rollback-journal mode.
    ASSERT_TRUE(again.UseWriteAheadLog());
    ASSERT_TRUE(again.Execute("INSERT INTO t(txt) VALUES('logged')"));
    ASSERT_TRUE(again.Encrypt(""));
    again.Disconnect();
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    EXPECT_EQ(formatVersions(file, ""), std::make_pair(1, 1));
    EXPECT_TRUE(contains(readBytes(file), "logged"));
}

TEST_F(Wal, ACopyOfAnOpenFileHoldsTheLogAndStandsAlone) {
    std::string file = path("c.db");
    XSQLiteDataSource ds;
    fill(ds, file, "pw");
    XSQLiteDataSource reader;  // another connection open on the file meanwhile
    configureLikeProgram(reader, "pw");
    ASSERT_TRUE(reader.Connect(file));
    ASSERT_EQ(reader.QueryValue("SELECT count(*) FROM t").asInteger(), 300);

    std::filesystem::create_directories(dir / "out");
    for (const std::string password : {"pw", "copy-pw", ""}) {
        SCOPED_TRACE(password);
        std::string copy = (dir / "out" / ("copy" + password + ".db")).string();
        ASSERT_TRUE(ds.CopyTo(copy, password));
        EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(copy + "-journal"));
        EXPECT_EQ(formatVersions(copy, password), std::make_pair(1, 1));
        XSQLiteDataSource c;
        configureLikeProgram(c, password);
        ASSERT_TRUE(c.Connect(copy));
        EXPECT_EQ(c.JournalMode(), "delete");
        EXPECT_EQ(c.QueryValue("PRAGMA integrity_check").asText(), "ok");
        EXPECT_EQ(c.QueryValue("SELECT count(*) FROM t WHERE txt LIKE ?", {Value::text(kMark + "%")}).asInteger(), 300);
    }
    EXPECT_EQ(clearIn(dir / "out", kMark), std::vector<std::string>{"copy.db"});  // only the plain one
    // An existing file is never overwritten.
    EXPECT_FALSE(ds.CopyTo((dir / "out" / "copypw.db").string(), "pw"));
    EXPECT_TRUE(ds.Execute("INSERT INTO t(txt) VALUES('still writable')"));
}

// ------------------------------------------------------------ statement cache --

class Cache : public testing::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        configureLikeProgram(ds, "pw");
        ASSERT_TRUE(ds.Connect(path("cache.db")));
        ASSERT_TRUE(ds.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b)"));
    }
    XSQLiteDataSource ds;
};

TEST_F(Cache, StatementsRunAgainAreReusedAndRebound) {
    ds.ClearStatementCache();
    const char* insert = "INSERT INTO t(a, b) VALUES(?, ?)";
    ASSERT_TRUE(ds.BeginTrans());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(ds.Execute(insert, Params{Value::integer(i), Value::text("b" + std::to_string(i))}));
    ASSERT_TRUE(ds.CommitTrans());
    EXPECT_EQ(ds.CachedStatements(), 3u);  // with BEGIN and COMMIT
    EXPECT_EQ(ds.QueryValue("SELECT group_concat(b, '') FROM (SELECT b FROM t WHERE a >= 47 ORDER BY a)").asText(),
              "b47b48b49");

    // The same text through Prepare gets the same statement back, rebound;
    // one without values has none left from an earlier use.
    Statement first = ds.Prepare("SELECT ?", Params{Value::integer(1)});
    Rows rows;
    ASSERT_EQ(ds.GetRows(first, rows, 5), sqlcode::Done);
    ds.Finalize(first);
    Statement again = ds.Prepare("SELECT ?");
    EXPECT_EQ(again, first);
    ASSERT_EQ(ds.GetRows(again, rows, 5), sqlcode::Done);
    ds.Finalize(again);
    EXPECT_EQ(rows, (Rows{{Value::integer(1)}, {Value()}}));

    // While a statement is out, the same text gets one of its own.
    Statement held = ds.Prepare("SELECT a FROM t ORDER BY a");
    Rows page;
    ASSERT_EQ(ds.GetRows(held, page, 2), sqlcode::Row);
    Rows all;
    ASSERT_TRUE(ds.Execute("SELECT a FROM t ORDER BY a", "", &all));
    EXPECT_EQ(all.size(), 50u);
    ASSERT_EQ(ds.GetRows(held, page, 100), sqlcode::Done);
    EXPECT_EQ(page.size(), 50u);
    ds.Finalize(held);

    // A failing run leaves the statement usable.
    ASSERT_TRUE(ds.Execute("CREATE UNIQUE INDEX ta ON t(a)"));
    EXPECT_FALSE(ds.Execute(insert, Params{Value::integer(3), Value::text("dup")}));
    EXPECT_EQ(ds.nLastError(), 19);
    EXPECT_TRUE(ds.Execute(insert, Params{Value::integer(99), Value::text("ok")}));
}

TEST_F(Cache, ASchemaChangeEmptiesItAndTheCacheIsBounded) {
    ASSERT_TRUE(ds.Execute("INSERT INTO t(a, b) VALUES(1, 2)"));
    Rows rows;
    ASSERT_TRUE(ds.Execute("SELECT * FROM t", "", &rows));
    EXPECT_EQ(rows.front().size(), 3u);
    EXPECT_GT(ds.CachedStatements(), 0u);
    ASSERT_TRUE(ds.Execute("ALTER TABLE t ADD COLUMN c DEFAULT 'new'"));
    EXPECT_EQ(ds.CachedStatements(), 0u);
    rows.clear();
    ASSERT_TRUE(ds.Execute("SELECT * FROM t", "", &rows));
    EXPECT_EQ(rows.front(), (Row{Value::integer(1), Value::integer(1), Value::integer(2), Value::text("new")}));
    ASSERT_TRUE(ds.Execute("DROP TABLE t"));
    EXPECT_FALSE(ds.Execute("SELECT * FROM t"));
    EXPECT_EQ(ds.aErrors().back().message, "no such table: t");

    // Pragmas run once are not kept.
    std::size_t before = ds.CachedStatements();
    ASSERT_TRUE(ds.Execute("PRAGMA cache_size = 100"));
    EXPECT_EQ(ds.CachedStatements(), before);

    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(ds.Execute("SELECT " + std::to_string(i)));
    EXPECT_LE(ds.CachedStatements(), 128u);
    EXPECT_GE(ds.CachedStatements(), 100u);

    // Closing with statements cached succeeds.
    ds.Disconnect();
    EXPECT_TRUE(ds.aErrors().empty() || ds.aErrors().back().operation != "SQLITE:Disconnect");
    EXPECT_EQ(ds.CachedStatements(), 0u);
}

}  // namespace
}  // namespace tallyra
