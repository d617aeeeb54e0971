// The FTP client against a real FTP server on loopback: logging in (and a
// refused password), uploading in blocks with progress and cancelling,
// folders, renaming and deleting, an upload that takes its name only when
// whole; receiving in blocks, the size of a remote file, whether one is
// there, a server without TLS refused when TLS is required; names that could
// end a command early and server texts that are more than a host are refused.
#include "framework/ftp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "core/secrets.h"
#include "core/text.h"
#include "test_support/files.h"
#include "test_support/ftpserver.h"
#include "test_support/tempdir.h"

namespace fs = std::filesystem;
using namespace tallyra;

namespace {

class Ftp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "the loopback FTP server did not start"; }
    // A client of the server's user, with a short time-out.
    std::unique_ptr<TFTP> client(const std::string& password) {
        auto ftp = std::make_unique<TFTP>(server.address(), server.user(), password);
        ftp->nTimeOut = 5000;
        return ftp;
    }
    std::unique_ptr<TFTP> client() { return client(server.password()); }
    fs::path local(const std::string& name, std::size_t bytes) {
        fs::path p = work.path() / name;
        std::string data(bytes, '\0');
        for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>('a' + i % 26);
        std::ofstream(p, std::ios::binary) << data;
        return p;
    }

    test::FtpServer server;
    TempDir work;
};

TEST_F(Ftp, LogsInWithThePasswordAndIsRefusedAnother) {
    auto ok = client();
    EXPECT_TRUE(ok->Connect()) << ok->LastError();
    EXPECT_TRUE(ok->LastError().empty());

    auto wrong = client("otra-clave");
    EXPECT_FALSE(wrong->Connect());
    EXPECT_NE(wrong->LastError().find("Login denied"), std::string::npos) << wrong->LastError();
    // The password is a secret from the moment the client holds it.
    EXPECT_EQ(redactSecrets("otra-clave"), std::string(kRedacted));
    forgetSecret("otra-clave");

    // Nobody listening: a failure, not a hang.
    TFTP none("127.0.0.1:1", "u", "p");
    none.nTimeOut = 2000;
    EXPECT_FALSE(none.Connect());
    EXPECT_FALSE(none.LastError().empty());
}

TEST_F(Ftp, UploadsInBlocksIntoNewFoldersThenRenamesAndDeletes) {
    auto c = client();
    TFTP& ftp = *c;
    const std::size_t size = 3 * TFTP::kBlockSize + 100;
    fs::path file = local("doc.pdf", size);
    std::vector<std::uint64_t> seen;
    ASSERT_TRUE(ftp.Upload(file, ansi(u8"/docs/B12 ñ/1234-2.PDF"),
                           [&](std::uint64_t sent, std::uint64_t total) {
                               EXPECT_EQ(total, size);
                               seen.push_back(sent);
                               return true;
                           },
                           true))
        << ftp.LastError();
    fs::path remote = server.home() / "docs" / u8"B12 ñ" / "1234-2.PDF";
    EXPECT_EQ(slurp(remote), slurp(file));
    // One call before each block and one at the end, blocks of 32768 bytes.
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), size);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i] - seen[i - 1], TFTP::kBlockSize);

    // Without createDirs a missing folder is an error.
    EXPECT_FALSE(ftp.Upload(file, "/otra/x.pdf"));

    EXPECT_TRUE(ftp.MakeDir("/copias")) << ftp.LastError();
    EXPECT_TRUE(fs::is_directory(server.home() / "copias"));
    EXPECT_TRUE(ftp.Rename(ansi(u8"/docs/B12 ñ/1234-2.PDF"), "/copias/otro.pdf")) << ftp.LastError();
    EXPECT_TRUE(fs::exists(server.home() / "copias" / "otro.pdf"));
    EXPECT_FALSE(fs::exists(remote));
    EXPECT_TRUE(ftp.Delete("/copias/otro.pdf")) << ftp.LastError();
    EXPECT_FALSE(fs::exists(server.home() / "copias" / "otro.pdf"));
    EXPECT_FALSE(ftp.Delete("/copias/otro.pdf"));
    EXPECT_FALSE(ftp.LastError().empty());
}

TEST_F(Ftp, CancellingStopsAtTheNextBlock) {
    auto c = client();
    TFTP& ftp = *c;
    fs::path file = local("big.bin", 10 * TFTP::kBlockSize);
    int calls = 0;
    EXPECT_FALSE(ftp.Upload(file, "/big.bin", [&](std::uint64_t, std::uint64_t) { return ++calls < 3; }));
    EXPECT_TRUE(ftp.Cancelled());
    EXPECT_EQ(calls, 3);
    // The session still serves the next operation.
    EXPECT_TRUE(ftp.Upload(file, "/big.bin"));
    EXPECT_FALSE(ftp.Cancelled());
    EXPECT_EQ(fs::file_size(server.home() / "big.bin"), 10 * TFTP::kBlockSize);
}

TEST_F(Ftp, AReplacingUploadTakesTheRealNameOnlyWhenWhole) {
    auto c = client();
    TFTP& ftp = *c;
    EXPECT_EQ(TFTP::TemporaryName("/docs/B1/1234-2.PDF"), "/docs/B1/.1234-2.PDF.part");
    EXPECT_EQ(TFTP::TemporaryName("x.pdf"), ".x.pdf.part");
    fs::path v1 = local("v1.pdf", TFTP::kBlockSize + 5);
    fs::path v2 = local("v2.pdf", 5 * TFTP::kBlockSize);
    std::ofstream(v2, std::ios::binary | std::ios::app) << "fin";
    EXPECT_FALSE(ftp.ChangeDir("/docs"));
    ASSERT_TRUE(ftp.UploadReplacing(v1, "/docs/a.pdf", {}, true)) << ftp.LastError();
    EXPECT_TRUE(ftp.Started());
    EXPECT_TRUE(ftp.ChangeDir("/docs"));
    EXPECT_TRUE(ftp.ChangeDir(""));
    EXPECT_EQ(slurp(server.home() / "docs" / "a.pdf"), slurp(v1));

    // Cancelled half way: the old file stays and no temporary one is left.
    int calls = 0;
    EXPECT_FALSE(ftp.UploadReplacing(v2, "/docs/a.pdf", [&](std::uint64_t, std::uint64_t) { return ++calls < 3; }));
    EXPECT_TRUE(ftp.Cancelled());
    EXPECT_TRUE(ftp.Started());
    EXPECT_EQ(slurp(server.home() / "docs" / "a.pdf"), slurp(v1));
    EXPECT_FALSE(fs::exists(server.home() / "docs" / ".a.pdf.part"));

    // Whole: it replaces the old one.
    ASSERT_TRUE(ftp.UploadReplacing(v2, "/docs/a.pdf")) << ftp.LastError();
    EXPECT_FALSE(ftp.Cancelled());
    EXPECT_EQ(slurp(server.home() / "docs" / "a.pdf"), slurp(v2));
    EXPECT_FALSE(fs::exists(server.home() / "docs" / ".a.pdf.part"));

    // A folder that is not there: the server never took the file.
    EXPECT_FALSE(ftp.UploadReplacing(v1, "/otra/a.pdf"));
    EXPECT_FALSE(ftp.Started());
    EXPECT_FALSE(ftp.LastError().empty());
}

TEST_F(Ftp, ReceivesInBlocksAndTellsSizes) {
    auto c = client();
    TFTP& ftp = *c;
    const std::size_t size = 2 * TFTP::kBlockSize + 7;
    fs::path file = local("copia.db", size);
    ASSERT_TRUE(ftp.Upload(file, "/copias/copia.db", {}, true)) << ftp.LastError();
    EXPECT_EQ(ftp.Size("/copias/copia.db"), std::optional<std::uint64_t>(size));
    EXPECT_EQ(ftp.Size("/copias/no.db"), std::nullopt);
    // Whether a file is there, from its folder's listing: a missing folder is no answer.
    ASSERT_TRUE(ftp.Upload(file, ansi(u8"/copias/año 1.db"))) << ftp.LastError();
    for (auto [remote, there] : std::initializer_list<std::pair<std::string, std::optional<bool>>>{
             {"/copias/copia.db", true}, {ansi(u8"/copias/año 1.db"), true}, {"/copias/no.db", false},
             {"/copias/copia", false}, {"/no-hay/copia.db", std::nullopt}})
        EXPECT_EQ(ftp.Exists(remote), there) << remote;

    fs::path back = work.path() / "recibida.db";
    std::ofstream(back) << "lo que hubiera";
    std::vector<std::uint64_t> seen;
    ASSERT_TRUE(ftp.Download("/copias/copia.db", back, [&](std::uint64_t got, std::uint64_t total) {
        EXPECT_EQ(total, size);
        seen.push_back(got);
        return true;
    })) << ftp.LastError();
    EXPECT_EQ(slurp(back), slurp(file));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), size);

    // A missing file, a cancelled transfer and a local file that cannot be written.
    EXPECT_FALSE(ftp.Download("/copias/no.db", work.path() / "no.db"));
    EXPECT_FALSE(ftp.LocalFailed());
    EXPECT_FALSE(ftp.Download("/copias/copia.db", back, [](std::uint64_t, std::uint64_t) { return false; }));
    EXPECT_TRUE(ftp.Cancelled());
    EXPECT_FALSE(ftp.Download("/copias/copia.db", work.path() / "no hay carpeta" / "x.db"));
    EXPECT_TRUE(ftp.LocalFailed());

    // This server speaks no TLS: when TLS is required nothing goes in the clear.
    auto tls = client();
    tls->lRequireTLS = true;
    EXPECT_FALSE(tls->Connect());
}

TEST_F(Ftp, RefusesNamesThatCouldEndACommandAndServersThatAreNotHosts) {
    auto c = client();
    TFTP& ftp = *c;
    ASSERT_TRUE(ftp.MakeDir("/a"));
    EXPECT_FALSE(ftp.MakeDir("/b\r\nDELE /a"));
    EXPECT_FALSE(ftp.Rename("/a", "/c\nx"));
    EXPECT_FALSE(ftp.Delete(""));
    EXPECT_TRUE(fs::is_directory(server.home() / "a"));

    struct Case {
        const char* server;
        bool valid;
    } cases[] = {
        {"ftp.example.com", true}, {"127.0.0.1:2121", true},   {"[::1]:21", true},         {"servidor-1", true},
        {"ftp://host", false},     {"user@host", false},       {"host/carpeta", false},   {"mi host", false},
        {"", false},               {"host:", false},           {"host:123456", false},    {".host", false},
        {"host\r\n", false},       {"[::1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TFTP::ValidServer(c.server), c.valid) << c.server;

    TFTP bad("user@127.0.0.1", "u", "p");
    EXPECT_FALSE(bad.Connect());
    EXPECT_EQ(TFTP::EncodePath(ansi(u8"/docs/Año 1/a#b?.pdf")), "/docs/A%C3%B1o%201/a%23b%3F.pdf");
}

}  // namespace
