// What the main window's file commands decide without a window: whether a
// chosen path reaches the open company's file, the name a downloaded
// installer gets on the desktop from its address, and a free name beside the
// desktop's own files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/text.h"
#include "shell/comandosempresa.h"
#include "shell/descarga.h"
#include "framework/ini.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;

// coincideConEmpresa must answer true for the company's file reached through "." or "..", through
// a symbolic link or a hard link, and for the -wal and -journal files beside it; it must answer
// false for another company, a name differing only in case, and a file that does not exist.
TEST(CompanyCommands, EverySpellingOfTheOpenCompanysFileIsTheCompany) {
    TempDir dir;
    const fs::path data = dir.path() / "Data";
    fs::create_directories(data);
    const fs::path db = data / "Acme.db";
    ASSERT_TRUE(writeFileAtomic(db, "empresa"));
    ASSERT_TRUE(writeFileAtomic(data / "Otra.db", "otra"));
    // Both links live outside the data folder, so only resolving them to the same file can match;
    // ::link returns 0 on success.
    fs::create_symlink(db, dir.path() / "enlace.db");
    ASSERT_EQ(::link(db.c_str(), (dir.path() / "duro.db").c_str()), 0);
    struct Case {
        fs::path target;
        bool company;
    };
    const Case cases[] = {
        {db, true},
        {data / "." / "Acme.db", true},
        {data / ".." / "Data" / "Acme.db", true},
        {dir.path() / "enlace.db", true},
        {dir.path() / "duro.db", true},
        // The files SQLite keeps beside it belong to it.
        {data / "Acme.db-wal", true},
        {data / "Acme.db-journal", true},
        {data / "Otra.db", false},
        {data / "acme.db", false},
        {dir.path() / "Nueva.db", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        // The company is always given by its plain path; only the target is spelled in different
        // ways.
        EXPECT_EQ(coincideConEmpresa(pathToAnsi(db), pathToAnsi(c.target)), c.company);
    }
    EXPECT_EQ(msgFicheroCoincidente(), "Fichero coincidente con la empresa activa. Imposible de copiar");
}

// esDestinoDeCopia decides from the path text alone, since none of these files exist: any ".db"
// name is allowed in any case, except names that begin with General or Defecto in any case; other
// extensions, and no extension, are refused.
TEST(CompanyCommands, ACopyGoesOnlyToACompanyFile) {
    struct Case {
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"/datos/Data/Copia.db", true},
        {"/datos/Data/Acme 2.DB", true},
        {"/datos/Data/General.db", false},
        {"/datos/Data/general.db", false},
        {"/datos/Data/GENERAL.DB", false},
        {"/datos/template/Defecto.db", false},
        {"/datos/Data/defecto copia.db", false},
        {"/datos/Data/Generales 2024.db", false},
        {"/datos/Data/Instalacion.cfg", false},
        {"/datos/Data/Copia", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(esDestinoDeCopia(c.target), c.allowed);
    }
}

TEST(NewVersionDownload, TheFileNameComesFromTheAddressPathAndIsSafe) {
    struct Case {
        const char* url;
        std::string name;
    };
    // fixed is the name kNombreDescarga gives whenever the address path leaves no usable name.
    const std::string fixed = kNombreDescarga;
    // Only the last segment of the decoded path counts; the query and fragment are dropped,
    // encoded separators split segments, dot-only names fall back to fixed, leading dots and
    // trailing dots or spaces are trimmed, NUL and reserved characters are removed, a bad escape
    // stays as written, and UTF-8 becomes program text.
    const Case cases[] = {
        {"https://h.example/descargas/Tallyra-Setup-2.exe", "Tallyra-Setup-2.exe"},
        {"https://h.example/a.exe?x=1", "a.exe"},
        {"https://h.example/a.exe#parte", "a.exe"},
        {"https://h.example/a.exe?f=../../b.exe", "a.exe"},
        {"https://h.example/", fixed},
        {"https://h.example", fixed},
        {"https://h.example/descargas/", fixed},
        {"https://h.example/..%5C..%5Cx.exe", "x.exe"},
        {"https://h.example/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "passwd"},
        {"https://h.example/..", fixed},
        {"https://h.example/.bashrc", "bashrc"},
        {"https://h.example/...", fixed},
        {"https://h.example/a%00b.exe", "ab.exe"},
        {"https://h.example/con<>:%22%7C%3F*.exe", "con.exe"},
        {"https://h.example/Instalaci%C3%B3n.exe", ansi(u8"Instalación.exe")},
        {"https://h.example/nombre.exe.%20.", "nombre.exe"},
        {"https://h.example/%zz.exe", "%zz.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(nombreDescarga(c.url), c.name);
    }
}

// nombreLibre numbers before the extension starting at (1); a dangling link still takes its name,
// so (2) is skipped and (3) is given; a name with no extension gets the number at its end.
TEST(NewVersionDownload, AFreeNameNeverReplacesADesktopFile) {
    TempDir dir;
    EXPECT_EQ(nombreLibre(dir.path(), "Setup.exe"), dir.path() / "Setup.exe");
    ASSERT_TRUE(writeFileAtomic(dir.path() / "Setup.exe", "x"));
    EXPECT_EQ(nombreLibre(dir.path(), "Setup.exe"), dir.path() / "Setup (1).exe");
    ASSERT_TRUE(writeFileAtomic(dir.path() / "Setup (1).exe", "x"));
    // A dangling link is a name in use too.
    fs::create_symlink(dir.path() / "no-existe", dir.path() / "Setup (2).exe");
    EXPECT_EQ(nombreLibre(dir.path(), "Setup.exe"), dir.path() / "Setup (3).exe");
    ASSERT_TRUE(writeFileAtomic(dir.path() / "Leeme", "x"));
    EXPECT_EQ(nombreLibre(dir.path(), "Leeme"), dir.path() / "Leeme (1)");
}

}  // namespace
}  // namespace tallyra
