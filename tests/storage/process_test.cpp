// Several processes on one enciphered file: a writer killed in the middle of
// a transaction, a writer waiting on another's lock, and a re-key killed
// halfway. Each child is this test program started afresh running the test
// ProcessesChild.Role, and answers through its exit status.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "storage/cipher.h"
#include "storage_fixture.h"
#include "test_support/child.h"

namespace tallyra {
namespace {

using testing::configureLikeProgram;
using testing::readBytes;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "Clave-13chars";

// Builds a fresh connection in this child process and plays one role on the file. Each distinct
// non-zero return marks the step that failed, which the parent sees as the exit status. The
// crash-writer and rekey-killed roles are meant to end by SIGKILL, so their trailing returns only
// show up if the kill never came. 97 means the role name matched nothing.
int runChild(const std::string& role, const std::string& file, int fd) {
    XSQLiteDataSource ds;
    configureLikeProgram(ds, kPassword);
    // A failed connect gives exit status 1 whatever the role, so the parent cannot tell it from a
    // role's own first failure.
    if (!ds.Connect(file)) return 1;
    if (role == "crash-writer") {
        // A small cache makes the transaction spill pages into the file.
        if (!ds.Execute("PRAGMA cache_size = 5") || !ds.BeginTrans()) return 2;
        // Negating every Importe and lengthening every Texto to 501 characters touches every row,
        // so the rolled-back state differs from the committed one in count, sum and maximum length
        // alike.
        if (!ds.Execute("UPDATE Apuntes SET Importe = -Importe, Texto = upper(Texto) || 'x'")) return 3;
        if (!ds.Execute("INSERT INTO Apuntes(Importe, Texto) SELECT Importe, Texto FROM Apuntes")) return 4;
        // The process dies with the transaction open and the journal on disk. No commit or
        // rollback runs, which is the state the parent test then recovers from.
        raise(SIGKILL);
    } else if (role == "busy-timeout") {
        // The parent holds an exclusive lock for the whole run, so this insert can only fail. The
        // checks below require the failure to report code 5 (SQLITE_BUSY) both as the last error
        // and in the error list. They also require that it came no sooner than the 400 ms set here
        // and well before 5 s.
        ds.nTimeOut = 400;
        auto start = Clock::now();
        bool ok = ds.Execute("INSERT INTO Apuntes(Importe) VALUES(1)");
        auto waited = Clock::now() - start;
        if (ok) return 2;
        if (ds.nLastError() != 5 || ds.aErrors().empty() || ds.aErrors().back().code != 5) return 3;
        if (waited < std::chrono::milliseconds(400)) return 4;
        if (waited > std::chrono::milliseconds(5000)) return 5;
        return 0;
    } else if (role == "busy-wait") {
        ds.nTimeOut = 10000;
        char c = 1;
        // One byte on the pipe tells the parent that this connection is open and about to try its
        // insert. Only then does the parent start its 300 ms wait before releasing the lock.
        if (write(fd, &c, 1) != 1) return 2;
        auto start = Clock::now();
        if (!ds.Execute("INSERT INTO Apuntes(Importe) VALUES(777)")) return 3;
        // Succeeding after at least 100 ms shows that the insert waited on the parent's lock
        // rather than finding the file free.
        return Clock::now() - start >= std::chrono::milliseconds(100) ? 0 : 4;
    } else if (role == "rekey-killed") {
        // The hook sees each chunk the re-key writes. Killing at the first offset at or past
        // 1048576 leaves the file partly under the new key and the safety copy still beside it.
        setRekeyChunkHook([](int, std::uint64_t offset, std::size_t) {
            if (offset >= 1048576) raise(SIGKILL);  // after the second chunk went to disk
            return true;
        });
        // Encrypt is expected never to return, because the hook kills the process. Reaching the
        // next line means the kill did not happen.
        ds.Encrypt("Nueva-Clave");
        return 2;
    }
    return 97;
}

TEST(ProcessesChild, Role) {
    // Without the environment variable this is an ordinary test run, so the test skips instead of
    // acting as a child.
    const char* role = std::getenv("TALLYRA_STORAGE_CHILD");
    if (!role) GTEST_SKIP() << "runs only as a child of the Processes tests";
    const char* fd = std::getenv("TALLYRA_STORAGE_FD");
    // _exit hands the role's result straight to the parent as the exit status and ends the process
    // without running any further tests. A missing descriptor variable becomes -1.
    _exit(runChild(role, std::getenv("TALLYRA_STORAGE_FILE"), fd ? std::atoi(fd) : -1));
}

class Processes : public testing::StorageTest {
protected:
    static pid_t spawn(const std::string& role, const std::string& file, int fd = -1) {
        // Starts this same test program running only ProcessesChild.Role. The role, the file and
        // the descriptor go through the environment, with the descriptor written as "-1" when none
        // is given.
        return test::spawnChildTest("ProcessesChild.Role", {{"TALLYRA_STORAGE_CHILD", role},
                                                           {"TALLYRA_STORAGE_FILE", file},
                                                           {"TALLYRA_STORAGE_FD", std::to_string(fd)}});
    }
    // Returns the child's exit status. When the child died from a signal, the signal number is
    // stored through the pointer, which every kill check relies on.
    static int wait(pid_t pid, int* signal = nullptr) { return test::waitChild(pid, signal); }

    // Each row holds Importe equal to its number, 1 to rows, and a 500-character zero-padded text.
    // The sum is therefore rows*(rows+1)/2, and the file grows by roughly half a kilobyte per row.
    void createBooks(const std::string& file, int rows) {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, kPassword);
        ASSERT_TRUE(ds.Connect(file));
        ASSERT_TRUE(ds.Execute("CREATE TABLE Apuntes(Id INTEGER PRIMARY KEY, Importe INTEGER, Texto TEXT)"));
        ASSERT_TRUE(ds.Execute("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                               "INSERT INTO Apuntes(Importe, Texto) SELECT i, printf('%0500d', i) FROM c",
                               Params{Value::integer(rows)}));
    }
};

TEST_F(Processes, WriterKilledMidTransactionLeavesTheLastCommittedContent) {
    std::string file = path("crash.db");
    createBooks(file, 3000);
    // The bytes as last committed are kept so the test can prove the kill really changed the file
    // before recovery.
    auto committed = readBytes(file);

    pid_t pid = spawn("crash-writer", file);
    int sig = 0;
    wait(pid, &sig);
    ASSERT_EQ(sig, SIGKILL);
    // The journal left behind is the evidence that a transaction was in flight; the next
    // connection must roll it back.
    ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
    ASSERT_NE(readBytes(file), committed);  // the kill really hit half-written data

    XSQLiteDataSource ds;
    configureLikeProgram(ds, kPassword);
    ASSERT_TRUE(ds.Connect(file));
    EXPECT_EQ(ds.QueryValue("PRAGMA integrity_check").asText(), "ok");
    Row r = ds.QueryRow("SELECT count(*), sum(Importe), max(length(Texto)) FROM Apuntes");
    // For 3000 rows the expected sum is 4501500 and the longest text is 500. Any leftover of the
    // killed update (negated amounts, 501-character texts) or of its insert (6000 rows) would
    // break one of these.
    EXPECT_EQ(r, (Row{Value::integer(3000), Value::integer(3000 * 3001 / 2), Value::integer(500)}));
    // Opening the file rolled the journal back and removed it.
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
}

TEST_F(Processes, BusyFileIsRetriedThenReportedWithCodeFive) {
    std::string file = path("busy.db");
    createBooks(file, 10);
    XSQLiteDataSource holder;
    configureLikeProgram(holder, kPassword);
    ASSERT_TRUE(holder.Connect(file));
    // BEGIN EXCLUSIVE takes the write lock at once, so both children meet a locked file. The lock
    // lasts until CommitTrans below.
    ASSERT_TRUE(holder.Execute("BEGIN EXCLUSIVE"));

    // Gives up after nTimeOut.
    EXPECT_EQ(wait(spawn("busy-timeout", file)), 0);

    // Succeeds once the holder lets go within nTimeOut.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = spawn("busy-wait", file, ready[1]);
    char c = 0;
    // Blocks until the child signals that it is connected, so the 300 ms sleep starts only once
    // the child is about to wait on the lock.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(holder.CommitTrans());
    EXPECT_EQ(wait(pid), 0);
    close(ready[0]);
    close(ready[1]);
    // The holder sees the child's row, so the child's insert ran after the commit released the
    // lock.
    EXPECT_EQ(holder.QueryValue("SELECT count(*) FROM Apuntes WHERE Importe = 777").asInteger(), 1);
}

TEST_F(Processes, ReKeyKilledHalfwayIsPutBackOnTheNextOpenOrLock) {
    std::string file = path("rekey.db");
    createBooks(file, 4500);  // a little over 2 MiB
    // The file must exceed 2 MiB so that the kill at the 1 MiB offset lands in the middle of the
    // re-key and not after its end.
    ASSERT_GT(std::filesystem::file_size(file), 2u * 1048576);
    auto original = readBytes(file);

    auto killedRekey = [&] { return spawn("rekey-killed", file); };

    // A connection already open when the other process dies: its next lock
    // puts the copy back before it reads anything.
    XSQLiteDataSource open;
    configureLikeProgram(open, kPassword);
    ASSERT_TRUE(open.Connect(file));
    int sig = 0;
    // Runs the first killed re-key while this process already holds an open connection to the
    // file.
    wait(killedRekey(), &sig);
    ASSERT_EQ(sig, SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(rekeyCopyName(file)));
    ASSERT_NE(readBytes(file), original);
    // The first query takes a lock, which puts the safety copy back before any page is read. That
    // is why the count is right, and why the copy is gone and the bytes match the original
    // afterwards.
    EXPECT_EQ(open.QueryValue("SELECT count(*) FROM Apuntes").asInteger(), 4500);
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));
    EXPECT_EQ(readBytes(file), original);
    // Disconnecting first makes the second round open the file with nobody connected, so it tests
    // recovery at Connect instead of at the lock.
    open.Disconnect();

    // Nobody connected: the next open puts it back before the password check.
    wait(killedRekey(), &sig);
    ASSERT_EQ(sig, SIGKILL);
    ASSERT_NE(readBytes(file), original);
    XSQLiteDataSource again;
    configureLikeProgram(again, kPassword);
    // Connect succeeds under the old password only because the copy is written back before the
    // password is checked.
    ASSERT_TRUE(again.Connect(file));
    EXPECT_EQ(again.QueryValue("PRAGMA integrity_check").asText(), "ok");
    // For 4500 rows the sum is 10128750, matching createBooks' rows*(rows+1)/2.
    EXPECT_EQ(again.QueryValue("SELECT sum(Importe) FROM Apuntes").asInteger(), 4500 * 4501 / 2);
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));
    again.Disconnect();
    // The file equals the original bytes only after the last connection has closed.
    EXPECT_EQ(readBytes(file), original);
}

TEST_F(Processes, ReKeyOfAFileInWriteAheadLogModeKilledHalfwayIsPutBack) {
    std::string file = path("rekey-wal.db");
    createBooks(file, 4000);
    {
        // The file as a writer killed in write-ahead-log mode leaves it: the
        // last rows in the log only.
        XSQLiteDataSource ds;
        configureLikeProgram(ds, kPassword);
        ASSERT_TRUE(ds.Connect(file));
        ASSERT_TRUE(ds.UseWriteAheadLog());
        // With automatic checkpoints off, the 500 rows inserted next stay in the log, so the main
        // file alone holds only 4000 rows.
        ASSERT_TRUE(ds.Execute("PRAGMA wal_autocheckpoint = 0"));
        ASSERT_TRUE(ds.Execute("INSERT INTO Apuntes(Importe, Texto) SELECT Importe, Texto FROM Apuntes WHERE Id <= 500"));
        ASSERT_GT(std::filesystem::file_size(file + "-wal"), 0u);
        // The file and its log are copied while the connection is still open. Closing the
        // connection folds the log back in and removes it, so the copies are the only way to keep
        // a crash-like pair.
        std::filesystem::copy_file(file, file + ".crashed");
        std::filesystem::copy_file(file + "-wal", file + "-wal.crashed");
    }
    // Putting the copies back after the connection closed leaves the file and a log exactly as a
    // killed writer would have left them.
    std::filesystem::rename(file + ".crashed", file);
    std::filesystem::rename(file + "-wal.crashed", file + "-wal");

    int sig = 0;
    wait(spawn("rekey-killed", file), &sig);
    ASSERT_EQ(sig, SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(rekeyCopyName(file)));
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));  // left before the re-key began

    XSQLiteDataSource again;
    configureLikeProgram(again, kPassword);
    ASSERT_TRUE(again.Connect(file));
    EXPECT_EQ(again.QueryValue("PRAGMA integrity_check").asText(), "ok");
    // 4500 rows means the 500 rows that were only in the log were folded into the file before the
    // re-key started.
    EXPECT_EQ(again.QueryValue("SELECT count(*) FROM Apuntes").asInteger(), 4500);
    // The recovered file is back in rollback-journal mode.
    EXPECT_EQ(again.JournalMode(), "delete");
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));
}

}  // namespace
}  // namespace tallyra
