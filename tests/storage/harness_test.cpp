// The developer SQL shell, run as a program.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "storage_fixture.h"
#include "test_support/process.h"

namespace tallyra {
namespace {

using testing::readBytes;
using testing::startsWithSqliteHeader;

using ToolRun = test::CommandRun;

// Runs the built SQL tool as a separate process and checks its exit status, standard output and
// standard error.
class Harness : public testing::StorageTest {
protected:
    // env is put in front as shell variable assignments. The tool path is quoted here, but args
    // must already be quoted for the shell by the caller. Standard error goes to stderr.txt in the
    // test folder.
    ToolRun run(const std::string& args, const std::string& env = "") {
        return test::runCommand(env + " '" TALLYRA_SQL_TOOL "' " + args, path("stderr.txt"));
    }
};

TEST_F(Harness, RunsStatementsAndPrintsRowsAsTabSeparatedUtf8) {
    std::string db = "'" + path("h.db") + "'";
    // One run takes several SQL arguments and executes them in order, and the first of them holds
    // two statements.
    ToolRun r = run("--password 'Contraseña' " + db +
                " \"CREATE TABLE t(a, b TEXT, d DATE); INSERT INTO t VALUES(1, 'Año', '2019-03-14'), (2.5, NULL, NULL)\""
                " 'SELECT a, b, d FROM t ORDER BY a' \"SELECT length('ñ')\"");
    EXPECT_EQ(r.status, 0) << r.err;
    // A NULL prints as an empty field, and a DATE column stored as text prints unchanged.
    EXPECT_EQ(r.out, "1\tAño\t2019-03-14\n2.5\t\t\n1\n");  // one byte: the text runs as Windows-1252

    // The password from the environment; a wrong one fails with SQLite's message.
    r = run(db + " 'SELECT count(*) FROM t'", "TALLYRA_DB_PASSWORD='Contraseña'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2\n");
    r = run(db + " 'SELECT count(*) FROM t'", "TALLYRA_DB_PASSWORD=other");
    // A failure exits with status 1 and prints SQLite's message after "tallyra-sql: ".
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tallyra-sql: file is not a database\n");
    r = run("--password 'Contraseña' " + db + " 'SELECT * FROM nowhere'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tallyra-sql: no such table: nowhere\n");
}

TEST_F(Harness, ReKeysToPlainAndBack) {
    std::string file = path("k.db");
    std::string db = "'" + file + "'";
    ASSERT_EQ(run("--password one " + db + " 'CREATE TABLE t(a)' 'INSERT INTO t VALUES(42)'").status, 0);
    // Encrypted with "one", the file does not begin with the plain SQLite header.
    EXPECT_FALSE(startsWithSqliteHeader(readBytes(file)));
    // Rekeying to the empty password stores the file in plain form.
    EXPECT_EQ(run("--password one --rekey '' " + db).status, 0);
    EXPECT_TRUE(startsWithSqliteHeader(readBytes(file)));
    EXPECT_EQ(run("--password '' " + db + " 'SELECT a FROM t'").out, "42\n");
    EXPECT_EQ(run("--password '' --rekey two " + db).status, 0);
    EXPECT_EQ(run("--password two " + db + " 'SELECT a FROM t'").out, "42\n");
    // A rekey with the wrong current password fails, and the file keeps its key "two".
    EXPECT_EQ(run("--password wrong --rekey three " + db).status, 1);
    EXPECT_EQ(run("--password two " + db + " 'SELECT a FROM t'").out, "42\n");
    // Running with no arguments exits with status 2, a different status from an SQL failure.
    EXPECT_EQ(run("").status, 2);
}

// Without a password the tool uses the installation's: that of the data root
// the file lies in (a file in ROOT/Data/ and ROOT/Instalacion.cfg).
TEST_F(Harness, UsesTheInstallationsPasswordWhenNoneIsGiven) {
    std::string root = path("root");
    std::filesystem::create_directories(root + "/Data");
    {
        std::ofstream cfg(root + "/Instalacion.cfg");
        // The installation's password comes from ClaveBD in the [Instalacion] section.
        cfg << "[Instalacion]\nClaveBD=abcdefghijklm\n";
    }
    std::string db = "'" + root + "/Data/e.db'";
    ASSERT_EQ(run(db + " 'CREATE TABLE t(a)' 'INSERT INTO t VALUES(7)'").status, 0);
    EXPECT_EQ(run("--password abcdefghijklm " + db + " 'SELECT a FROM t'").out, "7\n");
    // With no password given, the file under root/Data opens with ClaveBD from the config file.
    EXPECT_EQ(run(db + " 'SELECT a FROM t'").out, "7\n");
    // An explicit empty password replaces the installation's, so the encrypted file fails to open.
    EXPECT_EQ(run("--password '' " + db + " 'SELECT a FROM t'").status, 1);
}

}  // namespace
}  // namespace tallyra
