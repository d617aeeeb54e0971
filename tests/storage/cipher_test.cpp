// The file cipher: key and keystream, the on-disk format, the password check
// and re-keying, on real files.
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>

#include "storage/cipher.h"
#include "storage_fixture.h"

namespace tallyra {
namespace {

using testing::configureLikeProgram;
using testing::readBytes;
using testing::startsWithSqliteHeader;

// Gives lower-case hex, two digits per byte with the high nibble first, so the bytes 0x01 0xab
// become "01ab". Used to compare cipher output as readable text.
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Applies the keystream from offset 0 over a whole file image. The same call both enciphers and
// deciphers: odd.db is built with it, and files on disk are read back with it.
std::vector<unsigned char> deciphered(std::vector<unsigned char> bytes, const std::string& password) {
    auto table = deriveKeyTable(password);
    applyKeystream(*table, 0, bytes.data(), bytes.size());
    return bytes;
}

// cipherKey cycles the password up to 32 bytes, cuts longer ones at 32, and stops at the first NUL
// byte. A password that is empty, or empty up to its first NUL, gives no key table at all.
TEST(CipherKey, RepeatsThePasswordToThirtyTwoBytes) {
    auto k = cipherKey("abc");
    EXPECT_EQ(std::string(k.begin(), k.end()), "abcabcabcabcabcabcabcabcabcabcab");
    std::string forty = "0123456789012345678901234567890123456789";
    EXPECT_EQ(cipherKey(forty), cipherKey(forty.substr(0, 32)));
    EXPECT_EQ(cipherKey(std::string("ab\0cd", 5)), cipherKey("ab"));
    EXPECT_EQ(deriveKeyTable(""), nullptr);
    EXPECT_EQ(deriveKeyTable(std::string("\0x", 2)), nullptr);
}

TEST(CipherKey, TableAndKeystreamFollowTheFormat) {
    const std::string pw = "Secreto-2024!";
    auto t = deriveKeyTable(pw);
    ASSERT_TRUE(t);
    std::uint8_t zero[16], ff[16], seven[16];
    std::memset(zero, 0, 16);
    std::memset(ff, 255, 16);
    std::memset(seven, 7, 16);
    ASSERT_TRUE(aesEncryptBlocks(pw, zero, 16));
    ASSERT_TRUE(aesEncryptBlocks(pw, ff, 16));
    ASSERT_TRUE(aesEncryptBlocks(pw, seven, 16));
    // Row 7 of the table equals aesEncryptBlocks applied to sixteen 7s, which checks the table
    // layout against the block helper directly.
    EXPECT_EQ(0, std::memcmp(t->data() + 16 * 7, seven, 16));
    // Offset 0: last byte of E(all 255) XOR first byte of E(all 0).
    EXPECT_EQ(keystreamByte(*t, 0), static_cast<std::uint8_t>(ff[15] ^ zero[0]));
    // The keystream repeats every 16777216 bytes: offset o and o + 2^24 give the same byte.
    // Offsets 1 and 4097 differ, so it does not repeat per 4096-byte page.
    for (std::uint64_t o : {0ull, 1ull, 4095ull, 4096ull, 123457ull, 16777215ull})
        EXPECT_EQ(keystreamByte(*t, o), keystreamByte(*t, o + 16777216)) << o;
    EXPECT_NE(keystreamByte(*t, 1), keystreamByte(*t, 4097));

    // applyKeystream agrees with the byte formula across block boundaries.
    std::vector<std::uint8_t> buf(10000, 0);
    // Starting at 4000 and covering 10000 bytes crosses the 4096 and 8192 boundaries, where a
    // block-wise loop could slip. Every byte must match keystreamByte.
    applyKeystream(*t, 4000, buf.data(), buf.size());
    for (std::size_t i = 0; i < buf.size(); ++i) ASSERT_EQ(buf[i], keystreamByte(*t, 4000 + i)) << i;
}

TEST(CipherKey, AesHelpersUnderARepeatedKey) {
    // The 32-byte key is used as it stands, while "key" is repeated to 32 bytes the way cipherKey
    // does.
    EXPECT_EQ(hex(aesEncryptText("Sixteen byte msg", "0123456789abcdef0123456789abcdef")),
              "deb0f6b24a1ce78200247f1d1634ce8d");
    EXPECT_EQ(hex(aesEncryptText("Sixteen byte msg", "key")), "5bc8445b58e393f1bb9091a0670c56b2");
    std::string enc = aesEncryptText("Sixteen byte msgSixteen byte msg", "key");
    EXPECT_EQ(enc.substr(0, 16), enc.substr(16));  // block by block, no chaining
    EXPECT_EQ(aesDecryptText(enc, "key"), "Sixteen byte msgSixteen byte msg");
    // Empty input gives empty output. A 5-byte text is zero-padded to one 16-byte block, and
    // decryption returns the padding too.
    EXPECT_EQ(aesEncryptText("", "key"), "");
    EXPECT_EQ(aesDecryptText(aesEncryptText("short", "k"), "k"), std::string("short\0\0\0\0\0\0\0\0\0\0\0", 16));
    std::uint8_t odd[15] = {};
    // 15 bytes is not a whole 16-byte block, so aesEncryptBlocks refuses it.
    EXPECT_FALSE(aesEncryptBlocks("key", odd, 15));
}

class CipherFile : public testing::StorageTest {};

// Inserts every row inside one transaction. With 50 rows the file passes 4096 bytes, so more than
// one page is enciphered.
void makeTable(XSQLiteDataSource& ds, int rows) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, txt TEXT)"));
    ASSERT_TRUE(ds.BeginTrans());
    for (int i = 0; i < rows; ++i)
        ASSERT_TRUE(ds.Execute("INSERT INTO t(txt) VALUES(?)", Params{Value::text("row " + std::to_string(i))}));
    ASSERT_TRUE(ds.CommitTrans());
}

TEST_F(CipherFile, EmptyPasswordGivesAPlainFileAndReKeyingRoundTripsByteForByte) {
    std::string file = path("a.db");
    {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, "Clave");
        ASSERT_TRUE(ds.Connect(file));
        makeTable(ds, 50);
    }
    // Snapshot of the enciphered image. Re-keying back to "Clave" must reproduce exactly these
    // bytes, so the cipher output depends only on password and offset.
    auto enciphered = readBytes(file);
    ASSERT_GT(enciphered.size(), 4096u);
    EXPECT_FALSE(startsWithSqliteHeader(enciphered));
    EXPECT_TRUE(startsWithSqliteHeader(deciphered(enciphered, "Clave")));

    XSQLiteDataSource ds;
    configureLikeProgram(ds, "Clave");
    ASSERT_TRUE(ds.Connect(file));
    // Encrypt("") rewrites the file in place as plain SQLite. The result is byte for byte the
    // deciphered snapshot, and the connection goes on reading it.
    ASSERT_TRUE(ds.Encrypt(""));
    EXPECT_EQ(ds.cPassword(), "");
    auto plain = readBytes(file);
    EXPECT_EQ(plain, deciphered(enciphered, "Clave"));
    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM t").asInteger(), 50);

    ASSERT_TRUE(ds.Encrypt("Clave"));
    EXPECT_EQ(readBytes(file), enciphered);
    EXPECT_EQ(ds.QueryValue("SELECT txt FROM t WHERE id = 7").asText(), "row 6");
    // Re-keying works through a side copy, which must be gone once it succeeds.
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));

    // Plain file opened by stock SQLite.
    ASSERT_TRUE(ds.Encrypt(""));
    // After disconnecting, the stock library opens the file read-only with no cipher layer and
    // still counts 50 rows.
    ds.Disconnect();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 50);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(CipherFile, NewFileWithPasswordIsEncipheredFromItsFirstPage) {
    std::string file = path("new.db");
    XSQLiteDataSource ds;
    configureLikeProgram(ds, "abc");
    ASSERT_TRUE(ds.Connect(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    // Connect creates an empty file; the first statement writes the first page, and that page is
    // already enciphered.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    ASSERT_TRUE(ds.Execute("CREATE TABLE x(a)"));
    auto bytes = readBytes(file);
    ASSERT_GE(bytes.size(), 4096u);
    EXPECT_FALSE(startsWithSqliteHeader(bytes));
    EXPECT_TRUE(startsWithSqliteHeader(deciphered(bytes, "abc")));
}

TEST_F(CipherFile, WrongPasswordIsNotADatabaseAtTheFirstStatementAndWritesNothing) {
    std::string file = path("w.db");
    {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, "right");
        ASSERT_TRUE(ds.Connect(file));
        makeTable(ds, 3);
    }
    auto before = readBytes(file);
    XSQLiteDataSource ds;
    configureLikeProgram(ds, "wrong");
    ASSERT_TRUE(ds.Connect(file));  // the password is not checked at connect
    // The first statement fails with the NotADb code and SQLite's own message. Neither writes nor
    // re-keying change the file, and no journal or side copy is left behind.
    EXPECT_FALSE(ds.Execute("INSERT INTO t(txt) VALUES('x')"));
    EXPECT_EQ(ds.nLastError(), sqlcode::NotADb);
    EXPECT_EQ(ds.cLastError(), "file is not a database");
    EXPECT_FALSE(ds.Execute("CREATE TABLE y(a)"));
    EXPECT_TRUE(ds.QueryArray("SELECT * FROM t").empty());
    EXPECT_FALSE(ds.Encrypt("other"));
    ds.Disconnect();
    EXPECT_EQ(readBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));

    // Setting the right password while connected makes it readable.
    ASSERT_TRUE(ds.Connect(file));
    // SetPassword switches the key on the open connection without reconnecting.
    ds.SetPassword("right");
    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM t").asInteger(), 3);
}

TEST_F(CipherFile, PasswordCheckIgnoresHeaderCaseAndPlainFilesStayPlain) {
    // A plain database opened with a password fails the check and is used plain.
    std::string plainFile = path("plain.db");
    {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, "");
        ASSERT_TRUE(ds.Connect(plainFile));
        makeTable(ds, 2);
    }
    {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, "pw");
        ASSERT_TRUE(ds.Connect(plainFile));
        EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM t").asInteger(), 2);
        ASSERT_TRUE(ds.Execute("INSERT INTO t(txt) VALUES('more')"));
    }
    // The header is still readable after an insert through the passworded connection, so nothing
    // was written enciphered.
    EXPECT_TRUE(startsWithSqliteHeader(readBytes(plainFile)));

    // Header with other letter case, enciphered: the check accepts it.
    std::string odd = path("odd.db");
    {
        auto bytes = readBytes(plainFile);
        // Rewrites the header's first 15 bytes in other letter case, then enciphers the image with
        // "pw" into a new file.
        std::memcpy(bytes.data(), "sQLITE FORMAT 3", 15);
        auto table = deriveKeyTable("pw");
        applyKeystream(*table, 0, bytes.data(), bytes.size());
        std::ofstream(odd, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Runs the check on a raw handle: the same handle accepts "pw" and rejects "px".
    auto r = cipherOpen(odd);
    ASSERT_EQ(r.code, SQLITE_OK);
    EXPECT_TRUE(cipherSetPassword(r.db, "pw"));
    EXPECT_FALSE(cipherSetPassword(r.db, "px"));
    EXPECT_EQ(cipherClose(r.db), SQLITE_OK);
}

TEST_F(CipherFile, TwoConnectionsKeepTheirOwnKeys) {
    // Each connection adds its own layer, named with a 7-character prefix plus 8 more characters,
    // 15 in all. Disconnecting one removes only that layer, and the other keeps reading with its
    // own key.
    int layersBefore = cipherLayerCount();
    XSQLiteDataSource a, b;
    configureLikeProgram(a, "first");
    configureLikeProgram(b, "second-password");
    ASSERT_TRUE(a.Connect(path("a.db")));
    ASSERT_TRUE(b.Connect(path("b.db")));
    EXPECT_EQ(cipherLayerCount(), layersBefore + 2);
    EXPECT_NE(cipherLayerName(a.Handle()), cipherLayerName(b.Handle()));
    EXPECT_EQ(cipherLayerName(a.Handle()).rfind("Fenwix_", 0), 0u);
    EXPECT_EQ(cipherLayerName(a.Handle()).size(), 15u);
    ASSERT_TRUE(a.Execute("CREATE TABLE t(v)"));
    ASSERT_TRUE(b.Execute("CREATE TABLE t(v)"));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(a.Execute("INSERT INTO t VALUES(?)", Params{Value::integer(i)}));
        ASSERT_TRUE(b.Execute("INSERT INTO t VALUES(?)", Params{Value::integer(100 + i)}));
    }
    a.Disconnect();
    EXPECT_EQ(cipherLayerCount(), layersBefore + 1);
    // The sum of 100 + i for i from 0 to 19 is 20 * 100 plus 0 + 1 + … + 19 = 190, so 2190.
    EXPECT_EQ(b.QueryValue("SELECT sum(v) FROM t").asInteger(), 20 * 100 + 190);
    EXPECT_TRUE(startsWithSqliteHeader(deciphered(readBytes(path("a.db")), "first")));
    EXPECT_TRUE(startsWithSqliteHeader(deciphered(readBytes(path("b.db")), "second-password")));
}

TEST_F(CipherFile, JournalIsEncipheredAndMappedPagesNeverBypassTheCipher) {
    std::string file = path("j.db");
    XSQLiteDataSource ds;
    configureLikeProgram(ds, "jpw");
    ASSERT_TRUE(ds.Connect(file));
    // The program's configuration turns memory mapping off, keeps temporary storage in memory
    // (mode 2) and enables recursive triggers.
    EXPECT_EQ(ds.QueryValue("PRAGMA mmap_size").asInteger(), 0);
    EXPECT_EQ(ds.QueryValue("PRAGMA temp_store").asInteger(), 2);
    EXPECT_EQ(ds.QueryValue("PRAGMA recursive_triggers").asInteger(), 1);
    makeTable(ds, 200);
    ASSERT_TRUE(ds.BeginTrans());
    ASSERT_TRUE(ds.Execute("UPDATE t SET txt = txt || ' changed'"));
    // A two-page cache forces changed pages out during the transaction, so the journal holds data
    // on disk before the rollback.
    ASSERT_TRUE(ds.Execute("PRAGMA cache_size = 2"));
    ASSERT_TRUE(ds.Execute("INSERT INTO t(txt) SELECT txt FROM t"));
    auto journal = readBytes(file + "-journal");
    ASSERT_GE(journal.size(), 8u);
    const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    // The journal's first 8 bytes differ from the plain constant. Deciphered from offset 0 with
    // the same key, they match it, so the journal uses the database's keystream.
    EXPECT_NE(0, std::memcmp(journal.data(), magic, 8));
    auto plainJournal = deciphered(journal, "jpw");
    EXPECT_EQ(0, std::memcmp(plainJournal.data(), magic, 8));
    ASSERT_TRUE(ds.RollBackTrans());

    // A caller asking for memory-mapped reads still gets deciphered pages.
    ASSERT_TRUE(ds.Execute("PRAGMA mmap_size = 10000000"));
    ds.Disconnect();
    ASSERT_TRUE(ds.Connect(file));
    // The mmap request is repeated on the fresh connection. A count of 200 rather than 400 also
    // shows the rollback restored the table through the enciphered journal.
    ASSERT_TRUE(ds.Execute("PRAGMA mmap_size = 10000000"));
    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM t WHERE txt LIKE 'row %'").asInteger(), 200);
}

TEST_F(CipherFile, UriNamesCannotReachAFilePastTheCipher) {
    auto cwd = std::filesystem::current_path();
    // Runs from the test directory so the relative names below land in dir.
    std::filesystem::current_path(dir);
    {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, "uri");
        // A URI-looking name is taken literally as a file name, as the exists checks after the
        // block show. ATTACH with a URI is refused in either letter case, while a plain relative
        // name is accepted.
        ASSERT_TRUE(ds.Connect("file:u.db?vfs=unix"));
        ASSERT_TRUE(ds.Execute("CREATE TABLE t(a)"));
        EXPECT_FALSE(ds.Execute("ATTACH 'file:other.db?vfs=unix' AS o"));
        EXPECT_FALSE(ds.Execute("ATTACH 'FILE:other.db' AS o"));
        ASSERT_TRUE(ds.Execute("ATTACH 'att.db' AS o"));
        ASSERT_TRUE(ds.Execute("CREATE TABLE o.x(a)"));
        // The result is not checked. What matters is that no plain file appears, which the
        // directory scan asserts.
        ds.Execute("VACUUM INTO 'file:vac.db?vfs=unix'");
    }
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::exists(dir / "file:u.db?vfs=unix"));
    EXPECT_FALSE(std::filesystem::exists(dir / "u.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "other.db"));
    // Attached files take the connection's key.
    EXPECT_TRUE(startsWithSqliteHeader(deciphered(readBytes(dir / "att.db"), "uri")));
    // Every file left in the directory must lack a plain header, whatever statement created it.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(startsWithSqliteHeader(readBytes(e.path()))) << e.path();
}

// 2400 random 1000-byte blobs give a file between 2 and 3 MiB, which re-keying splits into three
// 1048576-byte chunks.
TEST_F(CipherFile, ReKeyingWorksInMegabyteChunks) {
    std::string file = path("big.db");
    XSQLiteDataSource ds;
    configureLikeProgram(ds, "old");
    ASSERT_TRUE(ds.Connect(file));
    ASSERT_TRUE(ds.Execute("CREATE TABLE b(x BLOB)"));
    ASSERT_TRUE(ds.Execute("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2400) "
                           "INSERT INTO b SELECT randomblob(1000) FROM c"));
    auto size = std::filesystem::file_size(file);
    ASSERT_GT(size, 2u * 1048576);
    ASSERT_LT(size, 3u * 1048576);

    std::vector<std::pair<std::uint64_t, std::size_t>> chunks;
    // fileIndex 0 is the database file itself. Returning true lets the chunk go ahead; returning
    // false makes the re-key fail, as the next test uses.
    setRekeyChunkHook([&](int fileIndex, std::uint64_t off, std::size_t len) {
        if (fileIndex == 0) chunks.emplace_back(off, len);
        return true;
    });
    bool ok = ds.Encrypt("new");
    // Cleared at once so the process-wide hook does not reach other tests.
    setRekeyChunkHook(nullptr);
    ASSERT_TRUE(ok);
    // The first chunk, which holds the header, goes last.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0], std::make_pair(std::uint64_t{1048576}, std::size_t{1048576}));
    // The tail chunk is the file size less 2 MiB; for example, a 2.5 MiB file gives a 0.5 MiB
    // tail.
    EXPECT_EQ(chunks[1], std::make_pair(std::uint64_t{2097152}, static_cast<std::size_t>(size - 2097152)));
    EXPECT_EQ(chunks[2], std::make_pair(std::uint64_t{0}, std::size_t{1048576}));
    EXPECT_EQ(ds.cPassword(), "new");
    ds.Disconnect();
    configureLikeProgram(ds, "new");
    ASSERT_TRUE(ds.Connect(file));
    EXPECT_EQ(ds.QueryValue("PRAGMA integrity_check").asText(), "ok");
    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM b").asInteger(), 2400);
}

TEST_F(CipherFile, AFailedReKeyLeavesTheOldKeyAndIntactData) {
    std::string file = path("f.db");
    XSQLiteDataSource ds;
    configureLikeProgram(ds, "keep");
    ASSERT_TRUE(ds.Connect(file));
    ASSERT_TRUE(ds.Execute("CREATE TABLE b(x BLOB)"));
    ASSERT_TRUE(ds.Execute("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2400) "
                           "INSERT INTO b SELECT randomblob(1000) FROM c"));
    auto before = readBytes(file);
    // Only offsets below 1 MiB pass, so the first chunk, at 1048576, is refused and the re-key
    // fails before the header chunk is written.
    setRekeyChunkHook([](int, std::uint64_t off, std::size_t) { return off < 1048576; });
    bool ok = ds.Encrypt("lost");
    setRekeyChunkHook(nullptr);
    EXPECT_FALSE(ok);
    // The password, the bytes on disk and the absence of a side copy all match the state before
    // the call.
    EXPECT_EQ(ds.cPassword(), "keep");
    EXPECT_EQ(readBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));
    // The same connection goes on under the old key.
    ASSERT_TRUE(ds.Execute("INSERT INTO b VALUES(x'00')"));
    EXPECT_EQ(ds.QueryValue("PRAGMA integrity_check").asText(), "ok");
    // A data source with no connection cannot re-key.
    EXPECT_FALSE(XSQLiteDataSource().Encrypt("x"));  // not connected

    // A reader holding the file: no exclusive transaction, nothing changes.
    XSQLiteDataSource reader;
    configureLikeProgram(reader, "keep");
    ASSERT_TRUE(reader.Connect(file));
    // The read transaction on a second connection holds the file, so Encrypt cannot get its
    // exclusive transaction. 2401 is the 2400 blobs plus the row inserted after the failed re-key.
    ASSERT_TRUE(reader.BeginTrans());
    ASSERT_EQ(reader.QueryValue("SELECT count(*) FROM b").asInteger(), 2401);
    auto held = readBytes(file);
    EXPECT_FALSE(ds.Encrypt("lost"));
    EXPECT_EQ(readBytes(file), held);
    EXPECT_FALSE(std::filesystem::exists(rekeyCopyName(file)));
    ASSERT_TRUE(reader.CommitTrans());
    // Once the reader commits, the same kind of call succeeds.
    EXPECT_TRUE(ds.Encrypt("now"));
}

}  // namespace
}  // namespace tallyra
