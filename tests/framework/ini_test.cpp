/*
 * Tests the settings-file class TIni. Values are written, then read back through a new TIni built
 * on the same file. Names are found whatever their case, and hand-edited lines that no write
 * touches stay as they were. Typed values convert through profileValue and profileText, and
 * refused writes leave the file byte for byte. Each write replaces the whole file and follows set
 * rules for permissions, links and folders. Each test gets a fresh temporary folder from the
 * fixture. The last test builds several kinds of existing file and checks what one write leaves
 * behind in each case.
 */
#include "framework/ini.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "core/date.h"
#include "core/text.h"
#include "test_support/files.h"
#include "test_support/ilegible.h"
#include "test_support/tempdir.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {

// Writes the bytes exactly as given. Binary mode stops any newline conversion, so a test can plant
// LF-only or byte-exact files. The stream closes when the function returns, so the file is
// complete on disk before the caller opens it with TIni.
void spit(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

class IniTest : public ::testing::Test {
protected:
    // Must stay declared before file: members are built in declaration order, and file's
    // initializer calls dir.path().
    TempDir dir;
    fs::path file = dir.path() / "test.ini";
};

TEST_F(IniTest, RoundTripsOddNamesBlanksCommasAndQuotes) {
    struct Case {
        std::string section, key, value, expected;
    };
    // Each case pairs the text written with what a new reader must return. Only the Filename case
    // differs: blanks around the value are dropped, while double blanks inside it, commas, quotes,
    // a lone quote and '=' all survive. The padded section and key are read back with the same
    // padding they were written with.
    const std::vector<Case> cases = {
        {"Atajos Script", "1", "Cierre mensual#|#Procesos/cierre.prg#|#.T.", "Cierre mensual#|#Procesos/cierre.prg#|#.T."},
        {"Coors", "Brw_Diario(Apuntes).", "10,20,30,,40", "10,20,30,,40"},
        {"Coors", ansi(u8"Brw_Año"), ansi(u8"Compañía, S.L.  con  blancos"), ansi(u8"Compañía, S.L.  con  blancos")},
        {"Empresa", "Filename", "  /datos/Empresa 2024.db  ", "/datos/Empresa 2024.db"},
        {"Empresa", "Vacio", "", ""},
        {"Quotes", "Double", "\"entre comillas\"", "\"entre comillas\""},
        {"Quotes", "Single", "'x'", "'x'"},
        {"Quotes", "Lone", "\"", "\""},
        {"Equals", "Formula", "a=b;c=d", "a=b;c=d"},
        {" Padded Section ", " key ", "v", "v"},
    };
    {
        // The writer lives in its own block, so it is gone before the second TIni opens the file.
        // Every expected value therefore has to come back from disk.
        TIni ini(file);
        for (const Case& c : cases) ASSERT_TRUE(ini.writeText(c.section, c.key, c.value)) << c.key;
    }
    TIni again(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + "/" + c.key);
        // The "missing" default tells an absent key from an empty one: the Vacio case must give ""
        // and not "missing".
        EXPECT_EQ(again.readText(c.section, c.key, "missing"), c.expected);
    }
    // Windows-1252 bytes, CR LF, no blanks around "=".
    std::string bytes = slurp(file);
    // Checks the bytes on disk: the section header, CR LF, then key and value joined by '=' with
    // no blanks.
    EXPECT_NE(bytes.find("[Atajos Script]\r\n1=Cierre mensual#|#"), std::string::npos);
    // The accented name and value are stored in the single-byte form that ansi() produced, not as
    // UTF-8.
    EXPECT_NE(bytes.find("Brw_A\xF1o=Compa\xF1\xED" "a, S.L."), std::string::npos);
    // The first LF in the file must come right after the first CR LF, so no bare LF appears before
    // it.
    EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n") + 1);
    // Ten cases name six distinct sections (Atajos Script, Coors, Empresa, Quotes, Equals and the
    // padded one). Cases that repeat a section name share that one section.
    EXPECT_EQ(again.sections().size(), 6u);
}

TEST_F(IniTest, NamesMatchWithoutRegardToCaseAndKeepTheirSpelling) {
    spit(file, "[Printer]\r\nName=HP LaserJet\r\nPijama=.T.\r\n[Coors]\r\nEscalado=120\r\n");
    TIni ini(file);
    // The section and key are found whatever their case, but the text returned is the value as
    // stored.
    EXPECT_EQ(ini.readText("PRINTER", "name"), "HP LaserJet");
    EXPECT_EQ(ini.readText("printer", "NAME"), "HP LaserJet");
    EXPECT_EQ(ini.readText(ansi(u8"coors"), "ESCALADO"), "120");
    // Accented letters fold too.
    ASSERT_TRUE(ini.writeText("Coors", ansi(u8"Año"), "1"));
    // Case folding covers the accented capital as well, so the lowercase key written above answers
    // this lookup.
    EXPECT_EQ(ini.readText("Coors", ansi(u8"AÑO")), "1");

    // Writing with lowercase names updates the existing line in place.
    ASSERT_TRUE(ini.writeText("printer", "name", "Brother"));
    // The file keeps its own spelling of the section and key ("Printer", "Name"). The key added
    // earlier goes at the end of Coors, spelled as given. Every line ends in CR LF.
    EXPECT_EQ(slurp(file),
              "[Printer]\r\nName=Brother\r\nPijama=.T.\r\n[Coors]\r\nEscalado=120\r\nA\xF1o=1\r\n");
}

TEST_F(IniTest, ReadsHandEditedFilesAndKeepsWhatItDoesNotTouch) {
    // A hand-edited file with LF-only endings, a comment line, a padded key, a repeated key, a
    // quoted value, a line with no '=' and a blank line.
    spit(file,
         "; ajustes de prueba\n"
         "[Data]\n"
         "  AutoRefresh  =  .T.  \n"
         "AutoRefresh=.F.\n"
         "Carpeta=\"  con blancos  \"\n"
         "SinIgual\n"
         "\n"
         "[Otra Cosa]\n"
         "; comentario\n"
         "x=1\n");
    TIni ini(file);
    // Blanks around both key and value are trimmed, so the padded line answers as AutoRefresh=.T.
    EXPECT_TRUE(ini.readLogical("Data", "AutoRefresh", false));  // the first of repeated keys
    // Surrounding double quotes are removed and the blanks inside them kept, unlike the blanks
    // around an unquoted value.
    EXPECT_EQ(ini.readText("Data", "Carpeta"), "  con blancos  ");
    // A line with no '=' counts as a present key with an empty value, so the default "def" is not
    // returned.
    EXPECT_EQ(ini.readText("Data", "SinIgual", "def"), "");
    // Lookups stay inside their section: x lives only in Otra Cosa.
    EXPECT_EQ(ini.readText("Data", "x", "def"), "def");
    // entries() lists key and value pairs only; the comment line in that section is not one of
    // them.
    auto entries = ini.entries("Otra Cosa");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"x", "1"}));

    // A new key goes after the last entry of its section, before the blank line that separates it
    // from the next section.
    ASSERT_TRUE(ini.writeText("Data", "Nueva", "v"));
    // Lines no write touched come back verbatim, padding and quotes included. Only the line
    // endings become CR LF throughout.
    EXPECT_EQ(slurp(file),
              "; ajustes de prueba\r\n[Data]\r\n  AutoRefresh  =  .T.  \r\nAutoRefresh=.F.\r\n"
              "Carpeta=\"  con blancos  \"\r\nSinIgual\r\nNueva=v\r\n\r\n[Otra Cosa]\r\n; comentario\r\nx=1\r\n");

    // Names match regardless of case here too. Only the first of the repeated keys is removed.
    ASSERT_TRUE(ini.deleteKey("data", "autorefresh"));
    // The .F. line now answers, and the default true is not used.
    EXPECT_FALSE(ini.readLogical("Data", "AutoRefresh", true));  // the second one now
    // The whole section goes, its comment and entry included.
    ASSERT_TRUE(ini.deleteSection("OTRA COSA"));
    EXPECT_EQ(ini.readText("Otra Cosa", "x", "gone"), "gone");
    // Only Data is left, with the spelling the file used.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Data"}));
}

TEST_F(IniTest, TypedValuesFollowTheDefaultsType) {
    struct Logical {
        const char* text;
        bool expected;
    };
    // As the table shows, forms of T with optional dots or blanks around them, and a lone dot,
    // read as true. "TRUE", "Y", "1" and empty text read as false.
    for (Logical c : std::vector<Logical>{{".T.", true}, {"t", true}, {".t", true}, {"T.", true}, {".", true},
                                          {" .T. ", true}, {".F.", false}, {"Y", false}, {"1", false},
                                          {"TRUE", false}, {"", false}}) {
        SCOPED_TRACE(c.text);
        // The default's type picks the logical conversion. The default's value is not used for a
        // present text: empty text gives false, not true.
        EXPECT_EQ(profileValue(c.text, Value::logical(true)).asLogical(), c.expected);
    }
    struct Number {
        const char* text;
        double expected;
    };
    // Only a leading number is read, after leading blanks and with an optional sign. " 12abc"
    // gives 12, and "1,5" stops at the comma and gives 1. Text with no number, including empty
    // text, gives 0 rather than the default 99.
    for (Number c : std::vector<Number>{{"120", 120}, {" 12abc", 12}, {"-1.5", -1.5}, {".5", 0.5}, {"+7", 7},
                                        {"1,5", 1}, {"abc", 0}, {"", 0}, {"3.", 3}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(profileValue(c.text, Value::number(99)).asNumber(), c.expected);
    }
    struct Written {
        Value value;
        const char* text;
    };
    // Written forms: numbers have no trailing zeros and no exponent (1e6 gives "1000000"),
    // negative zero is "0", logicals are .T. and .F., and a date is day-month-year joined by
    // dashes. An empty date is empty text, and text is trimmed.
    for (const Written& c : std::vector<Written>{{Value::number(100), "100"},
                                                 {Value::number(2.5), "2.5"},
                                                 {Value::number(-0.25), "-0.25"},
                                                 {Value::number(0.1), "0.1"},
                                                 {Value::number(1e6), "1000000"},
                                                 {Value::number(-0.0), "0"},
                                                 {Value::logical(true), ".T."},
                                                 {Value::logical(false), ".F."},
                                                 {Value::date(dayNumber(2024, 2, 29)), "29-02-2024"},
                                                 {Value::emptyDate(), ""},
                                                 {Value::text("  x, y  "), "x, y"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(profileText(c.value), std::optional<std::string>(c.text));
    }
    // An untyped value and an array have no written form. This is why write() refuses them further
    // down.
    EXPECT_FALSE(profileText(Value()).has_value());
    EXPECT_FALSE(profileText(Value::array()).has_value());

    TIni ini(file);
    ASSERT_TRUE(ini.writeDate("D", "Fecha", dayNumber(2023, 12, 31)));
    ASSERT_TRUE(ini.writeNumber("D", "N", 75.5));
    ASSERT_TRUE(ini.writeLogical("D", "L", true));
    EXPECT_EQ(ini.readDate("D", "Fecha", kEmptyDay), dayNumber(2023, 12, 31));
    EXPECT_EQ(ini.readNumber("D", "N", 0), 75.5);
    EXPECT_TRUE(ini.readLogical("D", "L", false));
    // Missing keys give the default; a present key is converted, even when empty.
    EXPECT_EQ(ini.readNumber("D", "Otro", 100), 100);
    EXPECT_EQ(ini.readDate("D", "Otra", dayNumber(2000, 1, 1)), dayNumber(2000, 1, 1));
    // This day does not exist in that month.
    ASSERT_TRUE(ini.writeText("D", "Mala", "31-02-2023"));
    // The key is present, so its text is converted even though it is invalid, and the result is
    // the empty day rather than the default.
    EXPECT_EQ(ini.readDate("D", "Mala", dayNumber(2000, 1, 1)), kEmptyDay);
}

TEST_F(IniTest, RefusesWhatCannotBeReadBackAndLeavesTheFileAlone) {
    TIni ini(file);
    ASSERT_TRUE(ini.writeText("S", "k", "v"));
    std::string before = slurp(file);
    // Each refused name or value could not be read back as written: a key holding '=', an empty
    // key, a key that would start a comment or a section header, or a section name holding ']'.
    EXPECT_FALSE(ini.writeText("S", "a=b", "v"));
    EXPECT_FALSE(ini.writeText("S", "", "v"));
    EXPECT_FALSE(ini.writeText("S", ";k", "v"));
    EXPECT_FALSE(ini.writeText("S", "[k", "v"));
    EXPECT_FALSE(ini.writeText("S]", "k", "v"));
    // Line breaks in a value would split it into separate lines, so both CR LF and a bare LF are
    // refused.
    EXPECT_FALSE(ini.writeText("S", "k", "line\r\nbreak"));
    EXPECT_FALSE(ini.writeText("S", "k", "line\nbreak"));
    // An untyped Value has no written form (see profileText above), so write() fails.
    EXPECT_FALSE(ini.write("S", "k", Value()));
    // None of the refused writes changed a byte of the file.
    EXPECT_EQ(slurp(file), before);
}

TEST_F(IniTest, MissingOrUnreadableFilesGiveDefaults) {
    // A missing file reads as empty, so every read gives its default.
    EXPECT_EQ(TIni(dir.path() / "none.ini").readNumber("Coors", "Escalado", 100), 100);
    // A folder in the place of the file cannot be read as one; reads give the defaults and there
    // are no sections.
    fs::create_directory(dir.path() / "adir.ini");
    EXPECT_TRUE(TIni(dir.path() / "adir.ini").readLogical("Data", "AutoRefresh", true));
    EXPECT_TRUE(TIni(dir.path() / "adir.ini").sections().empty());
}

TEST_F(IniTest, WritesReplaceTheFileWhole) {
    TIni ini(file);
    ASSERT_TRUE(ini.writeText("S", "k", "1"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // A file the write creates gets owner read and write only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // a new settings file is the owner's only

    ::chmod(file.c_str(), 0644);
    // Rewriting an existing file keeps the permission bits it already had.
    ASSERT_TRUE(ini.writeText("S", "k", "2"));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // an existing one keeps its permissions

    // A batch is one replacement; a refused batch changes nothing.
    ASSERT_TRUE(ini.update([](IniDocument& d) { return d.set("S", "a", "x") && d.set("T", "b", "y"); }));
    EXPECT_EQ(slurp(file), "[S]\r\nk=2\r\na=x\r\n\r\n[T]\r\nb=y\r\n");
    // The lambda returns false, so its change is dropped and the file is not written.
    EXPECT_FALSE(ini.update([](IniDocument& d) {
        d.set("S", "a", "changed");
        return false;
    }));
    EXPECT_EQ(ini.readText("S", "a"), "x");

    // No temporary files are left behind.
    int files = 0;
    // Counts regular files only; test.ini must be the only one, so no temporary file is left.
    for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    // A folder that cannot be made: the write fails and nothing is lost.
    spit(dir.path() / "plainfile", "x");
    // The parent folders cannot be created beneath a regular file.
    TIni blocked(dir.path() / "plainfile" / "sub" / "x.ini");
    EXPECT_FALSE(blocked.writeText("S", "k", "v"));
    // The failed write left the plain file that blocked it untouched.
    EXPECT_EQ(slurp(dir.path() / "plainfile"), "x");
    // Missing folders are made.
    TIni nested(dir.path() / "new" / "folder" / "x.ini");
    EXPECT_TRUE(nested.writeText("S", "k", "v"));
    EXPECT_EQ(nested.readText("S", "k"), "v");
}

// What a settings file holds is never lost behind the person's back: one
// that cannot be read is not written (reads give the defaults); a link to a
// regular file is written where it points; a link to anything else becomes
// a plain file of the owner's; no settings file keeps write permission for
// group or others; a UTF-8 mark in front does not hide the first section.
TEST_F(IniTest, SettingsFilesOfEveryKindKeepWhatTheyHold) {
    // The shortcut section each case starts from. It is the first section of the file, so its
    // survival shows the first section was read.
    const std::string atajos = "[Atajos Script]\r\n1=Uno#|#/p/uno.prg#|#.T.\r\n";
    const fs::path real = dir.path() / "real" / "usuario.ini";
    fs::create_directories(real.parent_path());
    struct Caso {
        const char* que;
        std::function<void()> prepara;  // makes `file`
        bool ilegible;                  // unreadable while the write is tried
        bool escribe;
        fs::path donde;       // where the bytes are read back
        std::string queda;    // what it holds after the write
        unsigned modo;        // its permission bits after
        bool sigueEnlace;     // `file` is still a link
    };
    const std::string bom = "\xEF\xBB\xBF";
    // One row per kind of file. An unreadable file is not written and keeps what spit made. A link
    // to a regular file is followed: the target gains the new section, drops from 0664 to 0644 and
    // the link stays. A link to /dev/null becomes a new plain 0600 file. A 0666 file loses group
    // and other write, giving 0644. A UTF-8 mark stays in front.
    const std::vector<Caso> casos = {
        {"unreadable", [&] { spit(file, atajos); }, true, false, file, atajos, 0644, false},
        {"a link to a regular file",
         [&] {
             spit(real, atajos);
             ::chmod(real.c_str(), 0664);
             fs::create_symlink(real, file);
         },
         false, true, real, atajos + "\r\n[Coors]\r\nEscalado=120\r\n", 0644, true},
        {"a link to /dev/null", [&] { fs::create_symlink("/dev/null", file); }, false, true, file,
         "[Coors]\r\nEscalado=120\r\n", 0600, false},
        {"writable by everybody", [&] {
             spit(file, atajos);
             ::chmod(file.c_str(), 0666);
         }, false, true, file,
         atajos + "\r\n[Coors]\r\nEscalado=120\r\n", 0644, false},
        {"marked as UTF-8", [&] { spit(file, bom + atajos); }, false, true, file,
         bom + atajos + "\r\n[Coors]\r\nEscalado=120\r\n", 0644, false},
    };
    // A fixed umask of 022 makes files created by spit 0644 whatever the runner's umask is, which
    // the expected modes rely on. The old umask is restored after the loop.
    const mode_t umaskAntes = ::umask(022);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::error_code ec;
        // The error_code overload treats an absent file as no error, so every case starts from
        // nothing.
        fs::remove(file, ec);
        fs::remove(real, ec);
        c.prepara();
        // Opened after the file is prepared and before it is made unreadable.
        TIni ini(file);
        {
            // The guard lives only inside this block, so the file is readable again when the
            // checks that follow run.
            std::optional<test::FicheroIlegible> cerrado;
            if (c.ilegible) {
                cerrado.emplace(file);
                ASSERT_TRUE(cerrado->ilegible());
                EXPECT_TRUE(ini.Unreadable());
                EXPECT_EQ(ini.readNumber("Coors", "Escalado", 100), 100);
            }
            EXPECT_EQ(ini.writeNumber("Coors", "Escalado", 120), c.escribe);
        }
        EXPECT_FALSE(ini.Unreadable());
        // For the link to a regular file the bytes are checked at the target; every other case
        // checks file itself.
        EXPECT_EQ(slurp(c.donde), c.queda);
        EXPECT_EQ(fs::is_symlink(file), c.sigueEnlace);
        struct stat st {};
        ASSERT_EQ(::stat(c.donde.c_str(), &st), 0);
        // Every case ends with a regular file, the /dev/null case included.
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, c.modo);
        // The shortcuts are read from the first section.
        EXPECT_EQ(ini.readText("Atajos Script", "1"), c.queda.find("Atajos") != std::string::npos
                                                          ? "Uno#|#/p/uno.prg#|#.T."
                                                          : "");
        // Each '[' in the expected content opens one section, so the counts must match.
        EXPECT_EQ(ini.sections().size(), static_cast<std::size_t>(std::count(c.queda.begin(), c.queda.end(), '[')));
    }
    ::umask(umaskAntes);
    // /dev/null is still a character device: the write replaced the link and never touched the
    // device.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
