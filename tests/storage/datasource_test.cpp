// The connection object: connect and events, execute and fetch, row
// conversion, column metadata, errors, the abort flag, the busy retry and the
// query helpers, on real enciphered files.
#include <sys/stat.h>

#include <chrono>
#include <clocale>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "storage_fixture.h"

namespace tallyra {
namespace {

using testing::configureLikeProgram;

// Each test starts with ds connected to main.db in the fixture's folder, set up by
// configureLikeProgram with the password "pw". Because the ASSERT sits in SetUp, a failed connect
// stops the test before its body runs.
class DataSource : public testing::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        configureLikeProgram(ds, "pw");
        ASSERT_TRUE(ds.Connect(path("main.db")));
    }
    // The connection most tests use. The lock tests open a second connection to the same main.db
    // so the two can contend.
    XSQLiteDataSource ds;
};

// The test uses its own connection c, not the fixture's, so that every event from the first
// Connect onwards is recorded.
TEST_F(DataSource, ConnectEdgeCasesAndEvents) {
    std::vector<std::string> events;
    XSQLiteDataSource c;
    configureLikeProgram(c, "pw");
    c.OnConnect = [&](XSQLiteDataSource&) { events.push_back("connect"); };
    c.OnConnected = [&](XSQLiteDataSource&) { events.push_back("connected"); };
    c.OnDisconnect = [&](XSQLiteDataSource&) { events.push_back("disconnect"); };
    c.OnDisconnected = [&](XSQLiteDataSource&) { events.push_back("disconnected"); };
    c.OnExecute = [&](XSQLiteDataSource&, const std::string& sql) { events.push_back("execute " + sql); };

    // A nameless Connect leaves no trace: no error code, no entry in aErrors and no handle. It
    // still fires OnConnect, which is the first "connect" in the list checked below.
    EXPECT_FALSE(c.Connect());  // no name: nothing opened, nothing recorded
    EXPECT_EQ(c.nLastError(), 0);
    EXPECT_TRUE(c.aErrors().empty());
    EXPECT_EQ(c.Handle(), nullptr);

    std::string file = path("fresh.db");
    ASSERT_TRUE(c.Connect(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(c.lConnected());
    EXPECT_EQ(c.cConnect(), file);
    ASSERT_TRUE(c.Execute("CREATE TABLE t(a)"));
    // Calling Connect with no name on an open connection reopens the stored name, fired as
    // disconnect, disconnected, connect, connected.
    ASSERT_TRUE(c.Connect());  // connecting again closes the first connection
    // The events in order: the failed nameless connect, then the first real open, the execute
    // carrying its SQL, and then the reconnect.
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "connect", "connected", "execute CREATE TABLE t(a)", "disconnect",
                                                "disconnected", "connect", "connected"}));
    // Changing the name drops the open connection at once, so Handle is null again before any new
    // Connect.
    c.SetConnect(path("other.db"));
    EXPECT_FALSE(c.lConnected());
    EXPECT_EQ(c.Handle(), nullptr);

    // A file under a folder that does not exist cannot be opened. The failure is listed once, with
    // the operation "SQLITE:Connect" and the code 14.
    EXPECT_FALSE(c.Connect(path("missing-folder/x.db")));
    EXPECT_EQ(c.nLastError(), 14);
    ASSERT_EQ(c.aErrors().size(), 1u);
    EXPECT_EQ(c.aErrors()[0].operation, "SQLITE:Connect");
    EXPECT_EQ(c.aErrors()[0].code, 14);

    // A FIFO (or a folder) in a database's place is refused at once: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(path("fifo.db").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.db"));
    // A FIFO and a folder both fail with the same code as the missing folder, so neither call
    // waits on a read.
    for (const char* name : {"fifo.db", "folder.db"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(c.Connect(path(name)));
        EXPECT_EQ(c.nLastError(), 14);
    }
}

TEST_F(DataSource, ExecuteRunsOnlyTheFirstStatementAndCountsChanges) {
    // Only "t" is created. The text after the first statement is ignored, and ignoring it is not
    // an error.
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(a INTEGER, b TEXT); CREATE TABLE u(a)"));
    EXPECT_EQ(ds.GetTables(), std::vector<std::string>{"t"});
    ASSERT_TRUE(ds.Execute("INSERT INTO t VALUES(1,'x'),(2,'y'),(3,NULL)"));
    // One INSERT with three value tuples counts as three changed rows.
    EXPECT_EQ(ds.nAffectedRows(), 3);
    ASSERT_TRUE(ds.Execute("UPDATE t SET b = 'z' WHERE a = 2 OR a = 1"));
    EXPECT_EQ(ds.nAffectedRows(), 2);
    ASSERT_TRUE(ds.Execute("CREATE INDEX ti ON t(a)"));
    // A statement that changes no rows reports 0, not the count left over from the UPDATE.
    EXPECT_EQ(ds.nAffectedRows(), 0);

    Rows rows{Row{Value::text("kept")}};
    std::vector<std::string> types;
    // With a Rows pointer the fetched rows are added after its current contents. The types vector
    // receives one string per fetched row, with one character per column.
    ASSERT_TRUE(ds.Execute("SELECT a, b, 1.5, x'00ff' FROM t ORDER BY a", "", &rows, &types));
    ASSERT_EQ(rows.size(), 4u);  // appended after what was there
    EXPECT_EQ(rows[1][1].asText(), "z");
    EXPECT_TRUE(rows[3][1].isNil());
    // The blob x'00ff' comes back as a text of its raw bytes, including the NUL, so its length is
    // 2.
    EXPECT_EQ(rows[2][3].asText(), std::string("\0\xff", 2));
    // Only the third row's string differs, in the second character, and that row is the one where
    // b is NULL.
    EXPECT_EQ(types, (std::vector<std::string>{"1324", "1324", "1524"}));

    Rows none;
    ASSERT_TRUE(ds.Execute("SELECT * FROM t WHERE a > 100", "", &none));
    EXPECT_TRUE(none.empty());
    // Text holding only a comment has no statement to run, and Execute still reports success.
    ASSERT_TRUE(ds.Execute("  -- only a comment"));
}

TEST_F(DataSource, RowsConvertByStorageClassAndDeclaredType) {
    ASSERT_TRUE(ds.Execute(
        "CREATE TABLE c(d DATE, dt datetime, b BOOLEAN, l LOGICAL, lb bool, n, i INTEGER, r REAL, s TEXT)"));
    // The first row stores dates as text, the second as day numbers, and the third holds NULLs, a
    // date too short to parse and a whole number with no declared type.
    ASSERT_TRUE(ds.Execute("INSERT INTO c VALUES('2019-03-14', '2019-03-14 10:20:30.25', 1, 0, 5, 1, 7, 2.5, 'txt')"));
    ASSERT_TRUE(ds.Execute("INSERT INTO c VALUES(43190, 43190.75, 0, 1, 0, NULL, NULL, NULL, NULL)"));
    ASSERT_TRUE(ds.Execute("INSERT INTO c VALUES(NULL, '2019-03', NULL, NULL, NULL, 1.0, 2, 3, '')"));
    // Read under a desktop locale whose decimal point is a comma, where one
    // is installed (the window toolkit takes the desktop's locale).
    std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // The first comma-decimal locale that setlocale accepts is kept. If none is installed the test
    // runs under the locale it started with.
    for (const char* name : {"es_ES.UTF-8", "es_ES.utf8", "de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    Rows rows = ds.QueryArray("SELECT d, dt, b, l, lb, n, i, r, s, 1, d FROM c ORDER BY rowid");
    // The locale is put back before any assertion, so a failing check cannot leave later tests
    // running under a comma decimal point.
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    ASSERT_EQ(rows.size(), 3u);
    const Row& a = rows[0];
    EXPECT_TRUE(a[0].isDate());
    EXPECT_EQ(a[0].asDay(), dayNumber(2019, 3, 14));
    ASSERT_TRUE(a[1].isTimestamp());
    EXPECT_EQ(a[1].asDay(), dayNumber(2019, 3, 14));
    // 10:20:30.25 gives (36000 + 1200 + 30) * 1000 + 250 = 37230250 milliseconds into the day.
    EXPECT_EQ(a[1].asMillis(), (10 * 3600 + 20 * 60 + 30) * 1000 + 250);
    EXPECT_EQ(a[2], Value::logical(true));
    EXPECT_EQ(a[3], Value::logical(false));
    // A BOOL-declared column holding 5 reads as true, so any non-zero value counts as true, not
    // only 1.
    EXPECT_EQ(a[4], Value::logical(true));
    EXPECT_TRUE(a[5].isInteger());  // no declared type: the integer itself
    EXPECT_EQ(a[5].asInteger(), 1);
    EXPECT_TRUE(a[6].isInteger());
    // 2.5 reads correctly even under a comma-decimal locale.
    EXPECT_EQ(a[7].asNumber(), 2.5);
    EXPECT_EQ(a[8].asText(), "txt");
    EXPECT_TRUE(a[9].isInteger());  // an expression

    const Row& b = rows[1];
    // A DATE column storing the integer 43190 is read as that day number.
    EXPECT_EQ(b[0], Value::date(43190));
    EXPECT_EQ(b[1], Value::date(43190));  // the integer part of a floating day number
    EXPECT_TRUE(b[5].isNil());
    EXPECT_TRUE(b[6].isNil());

    const Row& c = rows[2];
    // A NULL in a DATE column becomes an empty date, not nil. An untyped NULL, as in b[5], stays
    // nil.
    EXPECT_TRUE(c[0].isEmptyDate());
    EXPECT_TRUE(c[1].isEmptyDate());  // a text shorter than a date
    // 1.0 in an untyped column stays a floating number even though it is whole, because the
    // storage class decides.
    EXPECT_FALSE(c[5].isInteger());
    EXPECT_EQ(c[5].asNumber(), 1.0);
    EXPECT_EQ(c[8].asText(), "");
}

TEST_F(DataSource, GetRowsPagesWithRowIdsAndTheAbortFlag) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b)"));
    // The ids are 10 to 50 so they can be told apart from the a values 1 to 5 in the rows.
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(ds.Execute("INSERT INTO t VALUES(?, ?, ?)", Params{Value::integer(i * 10), Value::integer(i),
                                                                       Value::text("b" + std::to_string(i))}));
    Statement st = ds.Prepare("SELECT id, a, b FROM t ORDER BY id");
    ASSERT_NE(st, nullptr);
    Rows rows;
    std::vector<std::int64_t> ids;
    std::vector<std::string> types;
    int found = -1;
    // A page size of 0 fetches nothing and returns Ok rather than Row or Done.
    EXPECT_EQ(ds.GetRows(st, rows, 0, &ids, 0, &found), sqlcode::Ok);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(ds.GetRows(st, rows, 2, &ids, 30, &found, &types), sqlcode::Row);
    EXPECT_EQ(found, 0);  // none matched yet
    EXPECT_EQ(ds.GetRows(st, rows, 2, &ids, 30, &found, &types), sqlcode::Row);
    // After the second page, rows holds the ids 10, 20, 30 and 40, and found is 2, the position of
    // the row whose id is 30.
    EXPECT_EQ(found, 2);
    // Asking for five rows when only one is left returns Done and adds just that last row.
    EXPECT_EQ(ds.GetRows(st, rows, 5, &ids, 30, &found, &types), sqlcode::Done);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{10, 20, 30, 40, 50}));
    // The rows hold only a and b. The first selected column, id, goes into ids instead, which is
    // why each type string has two characters.
    EXPECT_EQ(rows[2], (Row{Value::integer(3), Value::text("b3")}));
    EXPECT_EQ(types[0], "13");
    // Exhausted stays exhausted: no second pass over the rows.
    EXPECT_EQ(ds.GetRows(st, rows, 5), sqlcode::Done);
    EXPECT_EQ(rows.size(), 5u);

    Statement other = ds.Prepare("SELECT a FROM t");
    // Finalizing a statement returns 0 and raises the shared AbortFlag, which is checked through
    // the class and not through a connection.
    EXPECT_EQ(ds.Finalize(st), 0);
    EXPECT_TRUE(XSQLiteDataSource::AbortFlag());
    Rows more;
    // While the flag is up, reading any other statement returns Abort and fetches no rows.
    EXPECT_EQ(ds.GetRows(other, more, 10), sqlcode::Abort);
    EXPECT_TRUE(more.empty());
    ASSERT_TRUE(ds.Execute("SELECT 1"));  // lowers the flag
    // Once the flag is lowered, the untouched statement still reads all five rows from the start.
    EXPECT_EQ(ds.GetRows(other, more, 10), sqlcode::Done);
    EXPECT_EQ(more.size(), 5u);
    ds.Finalize(other);
    // Finalizing a null statement is accepted and returns 0. The Finalizing handlers further down
    // use this call only for its effect on the abort flag.
    EXPECT_EQ(ds.Finalize(nullptr), 0);
}

// 2147483648 is 2^31. Kept to 32 signed bits it wraps to -2147483648, and the next automatic id,
// 2^31 + 1, wraps to -2147483647.
TEST_F(DataSource, LastInsertRowIdIsThirtyTwoBits) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, a)"));
    ASSERT_TRUE(ds.Execute("INSERT INTO t VALUES(2147483648, 'x')"));
    EXPECT_EQ(ds.LastInsertRowId(), -2147483648);
    ASSERT_TRUE(ds.Execute("INSERT INTO t(a) VALUES('y')"));
    EXPECT_EQ(ds.LastInsertId(), -2147483647);
}

TEST_F(DataSource, ColumnNamesTypesAndTheirTablesUnderFromClauseNames) {
    ASSERT_TRUE(ds.ExecuteScript(
        "CREATE TABLE Apuntes(Id INTEGER PRIMARY KEY, Asiento INTEGER, Fecha DATE, Cuenta TEXT);"
        "CREATE TABLE Cuentas(Codigo TEXT, Nombre TEXT);"
        "CREATE VIEW V AS SELECT Codigo, Nombre FROM Cuentas;"));
    struct Case {
        const char* sql;
        std::vector<std::string> tables;
    };
    // Each result column is mapped to the name its table has in FROM: the alias when there is one,
    // the table name otherwise, and an empty string for expressions and aggregates. A star expands
    // to one entry per column, which gives four for Apuntes and two for Cuentas. Quotes around an
    // alias and a "main." prefix do not show in the result, and a subquery in WHERE adds nothing.
    const Case cases[] = {
        {"SELECT a.Asiento, c.Nombre, a.Asiento + 1 AS n FROM Apuntes a LEFT JOIN Cuentas AS c ON c.Codigo = a.Cuenta",
         {"a", "c", ""}},
        {"SELECT Asiento, Nombre FROM Apuntes, Cuentas", {"Apuntes", "Cuentas"}},
        {"SELECT x.Cuenta, y.Cuenta FROM Apuntes x JOIN Apuntes y ON y.Asiento = x.Asiento", {"x", "y"}},
        {"SELECT * FROM Apuntes a, Cuentas", {"a", "a", "a", "a", "Cuentas", "Cuentas"}},
        {"SELECT c.*, a.Id FROM Cuentas c JOIN Apuntes a ON a.Cuenta = c.Codigo", {"c", "c", "a"}},
        {"SELECT s.Codigo, count(*) FROM (SELECT Codigo FROM Cuentas) s GROUP BY 1", {"s", ""}},
        {"SELECT v.Nombre FROM V v", {"v"}},
        {"SELECT \"q\".Codigo FROM main.Cuentas AS \"q\" WHERE Codigo IN (SELECT Cuenta FROM Apuntes)", {"q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Statement st = ds.Prepare(c.sql);
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(ds.GetColumnTables(st), c.tables);
        ds.Finalize(st);
    }
    Statement st = ds.Prepare("SELECT Id, Fecha AS F, Asiento * 2 FROM Apuntes");
    // Names follow the AS alias when there is one. Otherwise an expression's column is named by
    // its source text.
    EXPECT_EQ(ds.GetColumnNames(st), (std::vector<std::string>{"Id", "F", "Asiento * 2"}));
    // Types are the declared column types. A computed expression has none, so its entry is empty.
    EXPECT_EQ(ds.GetColumnTypes(st), (std::vector<std::string>{"INTEGER", "DATE", ""}));
    ds.Finalize(st);
}

TEST_F(DataSource, DateLiteralsBecomeDayNumbersUnlessDatesAreText) {
    XSQLiteDataSource n;
    n.lDisplayErrors = false;
    // n is left unconfigured apart from lDisplayErrors, so it shows the default handling, where
    // dates are numbers.
    ASSERT_TRUE(n.Connect(path("n.db")));  // defaults: dates as numbers
    // A literal shaped exactly as a date becomes its day number: '2018-03-31' gives 43190, the
    // same value the bound date gives. Text with a time part, and text with a doubled quote, stay
    // text.
    Row r = n.QueryRow("SELECT '2018-03-31', '2018-03-31 10:00', 'it''s', ?", {Value::date(dayNumber(2018, 3, 31))});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], Value::integer(43190));
    EXPECT_EQ(r[1].asText(), "2018-03-31 10:00");
    EXPECT_EQ(r[2].asText(), "it's");
    EXPECT_EQ(r[3], Value::integer(43190));

    // The fixture's connection stores dates as text. The bound date comes back as '2018-03-31',
    // and an empty date is bound as NULL.
    Row t = ds.QueryRow("SELECT '2018-03-31', ?, ?", {Value::date(dayNumber(2018, 3, 31)), Value::emptyDate()});
    EXPECT_EQ(t[0].asText(), "2018-03-31");
    EXPECT_EQ(t[1].asText(), "2018-03-31");
    EXPECT_TRUE(t[2].isNil());
}

TEST_F(DataSource, ParametersAreBoundNeverPasted) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(a, b, c, d, e)"));
    std::string hostile = "x'); DROP TABLE t; --";
    // Each value is bound by type, so the hostile text is stored exactly as written and table t
    // survives.
    ASSERT_TRUE(ds.Execute("INSERT INTO t VALUES(?, ?, ?, ?, ?)",
                           Params{Value::text(hostile), Value::logical(true), Value::number(0.1),
                                  Value::timestamp(dayNumber(2020, 1, 2), 3723004), Value()}));
    Row r = ds.QueryRow("SELECT a, b, c, d, e, typeof(c) FROM t");
    EXPECT_EQ(r[0].asText(), hostile);
    // A logical is stored as the integer 1 and is read back as an integer, not as a logical.
    EXPECT_EQ(r[1], Value::integer(1));
    EXPECT_EQ(r[2].asNumber(), 0.1);
    // 3723004 ms is 3723 s plus 4 ms, that is 1 h 2 min 3 s, written with three decimal places.
    EXPECT_EQ(r[3].asText(), "2020-01-02 01:02:03.004");
    EXPECT_TRUE(r[4].isNil());
    EXPECT_EQ(r[5].asText(), "real");
    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM t WHERE a = ?", {Value::text(hostile)}).asInteger(), 1);

    // Binding fewer values than there are placeholders fails, with the code 25.
    EXPECT_FALSE(ds.Execute("SELECT ?, ?", Params{Value::integer(1)}));
    EXPECT_EQ(ds.nLastError(), 25);
    // An array value cannot be bound. The failure is listed as a second error.
    EXPECT_FALSE(ds.Execute("SELECT ?", Params{Value::array()}));
    EXPECT_EQ(ds.aErrors().size(), 2u);
    // QueryValue returns the given default when the query fails.
    EXPECT_EQ(ds.QueryValue("SELECT missing FROM t", {}, Value::text("default")).asText(), "default");
}

TEST_F(DataSource, ErrorsAreListedShownAndRaised) {
    // ui records the messages that would be shown to the user, so the test can count and compare
    // them.
    ScopedRecordingInteraction ui;
    ds.lDisplayErrors = true;
    // The second argument names the operation, which is listed with "SQLITE:" in front instead of
    // the SQL text.
    EXPECT_FALSE(ds.Execute("SELECT * FROM nowhere", "Listado"));
    ASSERT_EQ(ds.aErrors().size(), 1u);
    EXPECT_EQ(ds.aErrors()[0].operation, "SQLITE:Listado");
    EXPECT_EQ(ds.aErrors()[0].message, "no such table: nowhere");
    EXPECT_EQ(ds.aErrors()[0].code, 1);
    // The shown message is the operation, CRLF, SQLite's message, and then the code in " [# n]".
    EXPECT_EQ(ui.last(), "SQLITE:Listado\r\nno such table: nowhere [# 1]");

    std::string longSql = "SELECT * FROM nowhere WHERE x = '" + std::string(5000, 'a') + "'";
    ds.lDisplayErrors = false;
    // With lAbortOnErrors set, the failure is thrown as a RuntimeError instead of only being
    // returned as false.
    ds.lAbortOnErrors = true;
    try {
        ds.Execute(longSql);
        FAIL() << "no error raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.info().subSystem, "SQLITE");
        EXPECT_EQ(e.info().subCode, 1);
        EXPECT_EQ(e.info().description, "no such table: nowhere");
        // Without an operation name, the SQL stands in the operation, cut to its first 4096
        // characters followed by "...".
        EXPECT_EQ(e.info().operation, "SQLITE:" + longSql.substr(0, 4096) + "...");
    }
    // 7 characters for "SQLITE:", 4096 of SQL and 3 for "...". The thrown error is also kept in
    // aErrors.
    EXPECT_EQ(ds.aErrors().back().operation.size(), 7u + 4096u + 3u);
    // Still one message: with lDisplayErrors false, the raised error was not shown.
    EXPECT_EQ(ui.messages.size(), 1u);
    ds.ClearErrors();
    // With true as the second argument, Prepare fails quietly. Nothing is listed and nothing is
    // raised despite lAbortOnErrors, but nLastError still holds the code.
    EXPECT_EQ(ds.Prepare("SELECT nonsense(", true), nullptr);  // quiet
    EXPECT_TRUE(ds.aErrors().empty());
    EXPECT_EQ(ds.nLastError(), 1);
    // Switched off again so that teardown cannot throw.
    ds.lAbortOnErrors = false;
}

TEST_F(DataSource, QueryArrayPagesAndNeverReturnsAShortResult) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(n)"));
    ASSERT_TRUE(ds.Execute(
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2500) INSERT INTO t SELECT i FROM c"));
    ScopedRecordingInteraction ui;
    std::vector<std::string> names;
    // The third argument receives the column names, and they follow the AS aliases.
    Rows rows = ds.QueryArray("SELECT n, n * 2 AS twice FROM t ORDER BY n", {}, &names);
    ASSERT_EQ(rows.size(), 2500u);
    EXPECT_EQ(rows[2499][1].asInteger(), 5000);
    EXPECT_EQ(names, (std::vector<std::string>{"n", "twice"}));
    // QueryArray reads in pages and lets events run between them. The 2500 rows take three pages
    // here, so there are two calls.
    EXPECT_EQ(ui.eventsProcessed, 2);  // between the three pages

    // A message handler that finalizes a statement raises the abort flag in
    // the middle of the read: the read fails, it does not come back short.
    struct Finalizing : ScopedRecordingInteraction {
        XSQLiteDataSource* ds = nullptr;
        // Finalize(nullptr) raises the abort flag, as in the paging test, from inside the event
        // handler.
        void processEvents() override { ds->Finalize(nullptr); }
    } aborting;
    aborting.ds = &ds;
    // The handler runs between pages, so the flag goes up after the first page has been read. The
    // whole result is discarded and the failure is listed under the query's SQL.
    rows = ds.QueryArray("SELECT n FROM t");
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(ds.nLastError(), sqlcode::Abort);
    ASSERT_FALSE(ds.aErrors().empty());
    EXPECT_EQ(ds.aErrors().back().operation, "SQLITE:SELECT n FROM t");

    // QueryRow returns only the first row of the result. With no rows it returns an empty Row.
    EXPECT_EQ(ds.QueryRow("SELECT n FROM t WHERE n > 2498 ORDER BY n"), Row{Value::integer(2499)});
    EXPECT_TRUE(ds.QueryRow("SELECT n FROM t WHERE n < 0").empty());
}

TEST_F(DataSource, ProgressCallbackRunsMessagesCanInterruptAndIsAlwaysRemoved) {
    // With lAllowProcessMessages set, events are processed while a single long statement is still
    // running, not only between pages.
    ds.lAllowProcessMessages = true;
    ScopedRecordingInteraction ui;
    const char* slow = "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20000) SELECT sum(i) FROM c";
    Rows rows;
    ASSERT_TRUE(ds.Execute(slow, "", &rows));
    // The 20000-step recursive query runs long enough to call the handler many times.
    EXPECT_GT(ui.eventsProcessed, 10);
    EXPECT_FALSE(ds.Execute("SELECT * FROM nowhere"));  // the error path removes it too
    ds.lAllowProcessMessages = false;
    int seen = ui.eventsProcessed;
    ASSERT_TRUE(ds.Execute(slow));
    // Once the flag is off, the same query processes no events, so the handler must have been
    // removed after the previous call.
    EXPECT_EQ(ui.eventsProcessed, seen);

    struct Finalizing : ScopedRecordingInteraction {
        XSQLiteDataSource* ds = nullptr;
        void processEvents() override { ds->Finalize(nullptr); }
    } aborting;
    aborting.ds = &ds;
    ds.lAllowProcessMessages = true;
    // Finalizing from inside the progress handler stops the running statement. It fails with the
    // code 9 and the message "interrupted".
    EXPECT_FALSE(ds.Execute(slow));
    EXPECT_EQ(ds.nLastError(), 9);
    EXPECT_EQ(ds.cLastError(), "interrupted");
}

TEST_F(DataSource, BusyDatabaseIsRetriedUntilTheTimeOut) {
    XSQLiteDataSource other;
    configureLikeProgram(other, "pw");
    ASSERT_TRUE(other.Connect(path("main.db")));
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(a)"));
    ASSERT_TRUE(other.Execute("SELECT * FROM t"));  // the schema is read before the lock
    // ds now holds an exclusive lock, so every read or write from other is refused until ds
    // commits.
    ASSERT_TRUE(ds.Execute("BEGIN EXCLUSIVE"));
    // nTimeOut is in milliseconds. Busy results are retried until it runs out.
    other.nTimeOut = 300;
    auto start = std::chrono::steady_clock::now();
    // The insert keeps retrying for at least 300 ms, and the upper bound checks that it then gives
    // up instead of waiting on.
    EXPECT_FALSE(other.Execute("INSERT INTO t VALUES(1)"));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(other.nLastError(), sqlcode::Busy);
    // A Busy failure is reported with the program's own company-in-use message instead of SQLite's
    // text.
    EXPECT_EQ(other.cLastError(), msgEmpresaOcupada());
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));

    Statement st = other.Prepare("SELECT * FROM t");
    ASSERT_NE(st, nullptr);
    Rows rows;
    other.nTimeOut = 50;
    // Reading rows retries in the same way and returns Busy once the 50 ms have passed.
    EXPECT_EQ(other.GetRows(st, rows, 10), sqlcode::Busy);
    ASSERT_TRUE(ds.CommitTrans());
    // After the commit releases the lock, the same prepared statement reads to Done.
    EXPECT_EQ(other.GetRows(st, rows, 10), sqlcode::Done);
    other.Finalize(st);
}

// A write transaction that reads before it writes keeps its turn: another
// connection's write waits and then says the company is in use, instead of
// committing in between and leaving the first one a bare "database is locked".
TEST_F(DataSource, AWriteTransactionThatReadsFirstIsNotOvertakenByAnotherWriter) {
    // The write-ahead log lets other's read and ds's transaction overlap. Without it, other's
    // earlier read would not be possible while ds holds the lock.
    ASSERT_TRUE(ds.UseWriteAheadLog());
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(a)"));
    XSQLiteDataSource other;
    configureLikeProgram(other, "pw");
    ASSERT_TRUE(other.Connect(path("main.db")));
    ASSERT_TRUE(other.Execute("SELECT * FROM t"));
    ASSERT_TRUE(ds.BeginTrans());
    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM t").asInteger(), 0);
    other.nTimeOut = 200;
    // Although ds has only read so far, other cannot write in between. It waits for its 200 ms and
    // fails with the company-in-use message.
    EXPECT_FALSE(other.Execute("INSERT INTO t VALUES(1)"));
    EXPECT_EQ(other.cLastError(), msgEmpresaOcupada());
    // ds's own write, made after its read, then succeeds inside the same transaction.
    EXPECT_TRUE(ds.Execute("INSERT INTO t VALUES(2)")) << ds.cLastError();
    EXPECT_TRUE(ds.CommitTrans());
    EXPECT_TRUE(other.Execute("INSERT INTO t VALUES(3)"));
    // Only 2 and 3 are there, so other's refused insert wrote nothing.
    EXPECT_EQ(ds.QueryValue("SELECT group_concat(a) FROM t").asText(), "2,3");
}

TEST_F(DataSource, ReplaceFiresDeleteTriggersSoBalancesDoNotDrift) {
    ASSERT_TRUE(ds.ExecuteScript(R"(
        CREATE TABLE Apuntes(Id INTEGER PRIMARY KEY, Cuenta TEXT, Importe REAL);
        CREATE TABLE Saldos(Cuenta TEXT PRIMARY KEY, Saldo REAL);
        INSERT INTO Saldos VALUES('430', 0), ('700', 0);
        CREATE TRIGGER ApuIns AFTER INSERT ON Apuntes BEGIN
          UPDATE Saldos SET Saldo = Saldo + new.Importe WHERE Cuenta = new.Cuenta;
        END;
        CREATE TRIGGER ApuDel AFTER DELETE ON Apuntes BEGIN
          UPDATE Saldos SET Saldo = Saldo - old.Importe WHERE Cuenta = old.Cuenta;
        END;
    )"));
    ASSERT_TRUE(ds.Execute("INSERT INTO Apuntes VALUES(1, '430', 100)"));
    // The REPLACE removes row 1 (430, 100) and inserts (700, 40). The delete trigger takes 430
    // back to 0. SQLite runs delete triggers on REPLACE only when recursive triggers are on for
    // the connection.
    ASSERT_TRUE(ds.Execute("INSERT OR REPLACE INTO Apuntes VALUES(1, '700', 40)"));
    // Replacing again removes 40 from 700 and then adds 25, so the balances end at 430 = 0 and 700
    // = 25.
    ASSERT_TRUE(ds.Execute("REPLACE INTO Apuntes VALUES(1, '700', 25)"));
    Rows saldos = ds.QueryArray("SELECT Cuenta, Saldo FROM Saldos ORDER BY Cuenta");
    EXPECT_EQ(saldos[0][1].asNumber(), 0.0);
    EXPECT_EQ(saldos[1][1].asNumber(), 25.0);
}

TEST_F(DataSource, TransactionsScriptsAndFailedClose) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(a)"));
    ASSERT_TRUE(ds.BeginTrans());
    ASSERT_TRUE(ds.Execute("INSERT INTO t VALUES(1)"));
    ASSERT_TRUE(ds.RollBackTrans());
    ASSERT_TRUE(ds.BeginTrans());
    ASSERT_TRUE(ds.Execute("INSERT INTO t VALUES(2)"));
    ASSERT_TRUE(ds.CommitTrans());
    EXPECT_EQ(ds.QueryValue("SELECT group_concat(a) FROM t").asText(), "2");

    Rows rows;
    // The script runs statement by statement and stops at the first failure. The insert of 3
    // stays, the insert of 4 never runs, and the SELECT's rows go into rows.
    EXPECT_FALSE(ds.ExecuteScript("INSERT INTO t VALUES(3); SELECT a FROM t ORDER BY a; INSERT INTO nowhere VALUES(1); "
                                  "INSERT INTO t VALUES(4)",
                                  &rows));
    EXPECT_EQ(rows, (Rows{{Value::integer(2)}, {Value::integer(3)}}));
    // The listed operation is the failing statement's own text, with its semicolon.
    EXPECT_EQ(ds.aErrors().back().operation, "SQLITE:INSERT INTO nowhere VALUES(1);");
    EXPECT_EQ(ds.QueryValue("SELECT max(a) FROM t").asInteger(), 3);

    Statement open = ds.Prepare("SELECT a FROM t");
    // Closing while a statement is still prepared fails with Busy and an empty message. The handle
    // is dropped all the same.
    ds.Disconnect();  // a statement still open: the close fails, reported
    EXPECT_EQ(ds.Handle(), nullptr);
    EXPECT_FALSE(ds.lConnected());
    EXPECT_EQ(ds.aErrors().back().operation, "SQLITE:Disconnect");
    EXPECT_EQ(ds.aErrors().back().message, "");
    EXPECT_EQ(ds.aErrors().back().code, sqlcode::Busy);
    // The statement is finalized after its connection has been closed.
    ds.Finalize(open);
}

TEST_F(DataSource, TransactionEndListenersHearCommitOrRollbackOnce) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(a UNIQUE)"));
    std::vector<std::string> heard;
    // Each listener records its name with "+" when it is called with true and "-" when it is
    // called with false.
    auto listener = [&](const char* name) { return [&heard, name](bool c) { heard.push_back(name + std::string(c ? "+" : "-")); }; };
    // Registering fails when no transaction is open, and the listener is never called, even by the
    // next statement.
    EXPECT_FALSE(ds.OnTransactionEnd(listener("outside")));  // no transaction open
    ASSERT_TRUE(ds.Execute("INSERT INTO t VALUES(1)"));
    EXPECT_TRUE(heard.empty());

    ASSERT_TRUE(ds.BeginTrans());
    EXPECT_TRUE(ds.OnTransactionEnd(listener("a")));
    ASSERT_TRUE(ds.CommitTrans());
    ASSERT_TRUE(ds.BeginTrans());
    EXPECT_TRUE(ds.OnTransactionEnd(listener("b")));
    ASSERT_TRUE(ds.RollBackTrans());
    ASSERT_TRUE(ds.BeginTrans());
    // A transaction with no listener hears nothing, so a and b were each removed after firing
    // once.
    ASSERT_TRUE(ds.RollBackTrans());
    EXPECT_EQ(heard, (std::vector<std::string>{"a+", "b-"}));

    // Latest first.
    heard.clear();
    ASSERT_TRUE(ds.BeginTrans());
    EXPECT_TRUE(ds.OnTransactionEnd(listener("d")));
    EXPECT_TRUE(ds.OnTransactionEnd(listener("e")));
    ASSERT_TRUE(ds.RollBackTrans());
    // Listeners fire in reverse order of registration.
    EXPECT_EQ(heard, (std::vector<std::string>{"e-", "d-"}));

    // Closing with a transaction open rolls it back.
    heard.clear();
    ASSERT_TRUE(ds.BeginTrans());
    EXPECT_TRUE(ds.OnTransactionEnd(listener("c")));
    // Disconnect with a transaction open rolls it back, and the listener hears false.
    ds.Disconnect();
    EXPECT_EQ(heard, (std::vector<std::string>{"c-"}));
}

TEST_F(DataSource, StatementBuilderWritesLiterals) {
    // Each ? becomes a literal. Text is quoted with its apostrophes doubled, %? puts the % inside
    // the quotes before the value, and false becomes 0.
    EXPECT_EQ(ds.BuildSqlSt("SELECT * FROM t WHERE a LIKE %? AND b = ?", {Value::text("O'Neil"), Value::logical(false)}),
              "SELECT * FROM t WHERE a LIKE '%O''Neil' AND b = 0");
}

}  // namespace
}  // namespace tallyra
