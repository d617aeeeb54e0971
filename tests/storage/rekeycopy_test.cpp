// The re-key safety copy beside a database: one left by an interrupted
// re-key of the database as it stands is written back; any other file of
// that name (noise, empty, cut short, another database's, an older one of
// this database) is set aside under another name, the user is told, and the
// database opens unchanged.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/interaction.h"
#include "storage/cipher.h"
#include "storage_fixture.h"

namespace tallyra {
namespace {

using testing::configureLikeProgram;
using testing::readBytes;

namespace fs = std::filesystem;
constexpr const char* kPassword = "Clave-copia13";

void writeBytes(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class RekeyCopy : public testing::StorageTest {
protected:
    std::string makeBooks(const std::string& name, int rows) {
        std::string file = path(name);
        XSQLiteDataSource ds;
        configureLikeProgram(ds, kPassword);
        EXPECT_TRUE(ds.Connect(file));
        EXPECT_TRUE(ds.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, txt TEXT)"));
        EXPECT_TRUE(ds.Execute("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                               "INSERT INTO t(txt) SELECT printf('fila %06d', i) FROM c",
                               Params{Value::integer(rows)}));
        return file;
    }

    // The safety copy a re-key of the file makes, as it stood while the
    // re-key ran (the re-key itself is made to fail, which puts the file back).
    std::vector<unsigned char> genuineCopy(const std::string& file) {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, kPassword);
        EXPECT_TRUE(ds.Connect(file));
        std::vector<unsigned char> copy;
        setRekeyChunkHook([&](int, std::uint64_t, std::size_t) {
            copy = readBytes(rekeyCopyName(file));
            return false;
        });
        EXPECT_FALSE(ds.Encrypt("otra-clave"));
        setRekeyChunkHook(nullptr);
        EXPECT_FALSE(fs::exists(rekeyCopyName(file)));
        return copy;
    }

    // Opens the database under its password and reads every row.
    std::int64_t rowsOf(const std::string& file) {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, kPassword);
        if (!ds.Connect(file)) return -1;
        if (ds.QueryValue("PRAGMA integrity_check").asText() != "ok") return -2;
        return ds.QueryValue("SELECT count(*) FROM t").asInteger();
    }
};

TEST_F(RekeyCopy, OnlyACopyThatBelongsToTheDatabaseAsItStandsIsWrittenBack) {
    std::string file = makeBooks("libros.db", 3000);
    std::string other = makeBooks("otros.db", 2000);
    const auto copy = genuineCopy(file);
    ASSERT_GT(copy.size(), 1000u);
    const auto ofOther = genuineCopy(other);

    // An older copy: the database has changed since it was taken.
    const auto before = readBytes(file);
    {
        XSQLiteDataSource ds;
        configureLikeProgram(ds, kPassword);
        ASSERT_TRUE(ds.Connect(file));
        ASSERT_TRUE(ds.Execute("UPDATE t SET txt = 'cambiada' WHERE id = 1"));
    }
    const auto changed = readBytes(file);
    ASSERT_EQ(changed.size(), before.size());

    std::vector<unsigned char> noise(4096);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<unsigned char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* why;
    };
    const Case cases[] = {
        {"noise", noise, "incompleta o da"},
        {"empty", {}, "vac"},
        {"truncated", std::vector<unsigned char>(copy.begin(), copy.begin() + copy.size() / 2), "incompleta o da"},
        {"last byte changed", [&] { auto c = copy; c.back() ^= 1; return c; }(), "incompleta o da"},
        {"a plain copy of the database", before, "incompleta o da"},
        {"another database's", ofOther, "otro fichero"},
        {"stale", copy, "anterior al estado actual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingInteraction ui;
        writeBytes(rekeyCopyName(file), c.bytes);
        EXPECT_EQ(rowsOf(file), 3000);
        EXPECT_EQ(readBytes(file), changed);
        EXPECT_FALSE(fs::exists(rekeyCopyName(file)));
        fs::path aside = rekeyCopyName(file) + "-apartada";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(readBytes(aside), c.bytes);
        fs::remove(aside);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, "warning");
        EXPECT_NE(ui.last().find(rekeyCopyName(file) + ")"), std::string::npos) << ui.last();
        EXPECT_NE(ui.last().find(c.why), std::string::npos) << ui.last();
        EXPECT_NE(ui.last().find(aside.string()), std::string::npos) << ui.last();
    }

    // A second one set aside beside the first gets a name of its own.
    writeBytes(rekeyCopyName(file), noise);
    EXPECT_EQ(rowsOf(file), 3000);
    writeBytes(rekeyCopyName(file), {});
    EXPECT_EQ(rowsOf(file), 3000);
    EXPECT_EQ(readBytes(rekeyCopyName(file) + "-apartada"), noise);
    EXPECT_TRUE(fs::exists(rekeyCopyName(file) + "-apartada-2"));

    // The copy of the database as it stands (its re-key died before the
    // header was rewritten) is written back.
    ScopedRecordingInteraction ui;
    const auto current = genuineCopy(file);
    auto halfway = readBytes(file);
    for (std::size_t i = 200; i < halfway.size(); ++i) halfway[i] ^= 0x5A;  // a re-key cut short
    writeBytes(file, halfway);
    writeBytes(rekeyCopyName(file), current);
    EXPECT_EQ(rowsOf(file), 3000);
    EXPECT_EQ(readBytes(file), changed);
    EXPECT_FALSE(fs::exists(rekeyCopyName(file)));
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace tallyra
