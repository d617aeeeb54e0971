// The model 347 file: the positions of both records, foreign and cash-basis
// third parties, an empty year, the public sample compared position by
// position, and the ways a file is refused (a value too wide, a folder that
// cannot be written, a name that cannot be replaced): false, a message, and
// no file left (an older file of the name kept as it was).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "aeat_support.h"
#include "core/interaction.h"
#include "core/text.h"
#include "taxreturns/aeat347.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra {
namespace {

using test::pos;

Fila347 pena() {
    Fila347 f;
    f.tipo = "R";
    f.cif = "12345678Z";
    f.cifPais = "ES";
    f.nombre = ansi(u8"Peña Garcia, Jose");
    f.provincia = "Barcelona";
    f.codPostal = "08001";
    f.total = 4000;
    for (double& t : f.trimestre) t = 1000;
    return f;
}

class Aeat347 : public ::testing::Test {
protected:
    std::string write(const std::vector<Fila347>& filas, int anio = 2024) {
        ok = GrabaAeat347(file(), anio, test::declarante(), filas);
        return slurp(dir.path() / "B12345678.347");
    }
    std::string file() const { return pathToAnsi(dir.path() / "B12345678.347"); }

    TempDir dir;
    ScopedRecordingInteraction ui;
    bool ok = false;
};

TEST_F(Aeat347, DeclarantAndDeclaredRecords) {
    std::string s = write({pena()});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 1000u);
    EXPECT_EQ(ui.last(), msgAeatGrabado());
    EXPECT_EQ(pos(s, 1, 8), "13472024");
    EXPECT_EQ(pos(s, 9, 17), "B12345678");
    EXPECT_EQ(pos(s, 18, 57), "TALLERES EJEMPLO SL                     ");
    EXPECT_EQ(pos(s, 58), "T");
    EXPECT_EQ(pos(s, 59, 67), "912345678");
    EXPECT_EQ(pos(s, 68, 107), "LOPEZ PEREZ, ANA                        ");
    EXPECT_EQ(pos(s, 108, 120), "3470000000001");
    EXPECT_EQ(pos(s, 121, 135), "  0000000000000");
    EXPECT_EQ(pos(s, 136, 144), "000000001");
    EXPECT_EQ(pos(s, 145, 160), " 000000000400000");
    EXPECT_EQ(pos(s, 161, 185), "000000000 000000000000000");
    EXPECT_EQ(pos(s, 186, 500), std::string(315, ' '));

    std::string r = s.substr(500);
    EXPECT_EQ(pos(r, 1, 26), "23472024B1234567812345678Z");
    EXPECT_EQ(pos(r, 27, 35), std::string(9, ' '));
    EXPECT_EQ(pos(r, 36, 75), ansi(u8"PEÑA GARCIA, JOSE                       "));
    EXPECT_EQ(pos(r, 76, 82), "D08   B");
    EXPECT_EQ(pos(r, 83, 98), " 000000000400000");
    EXPECT_EQ(pos(r, 99, 135), "  000000000000000 0000000000000000000");
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q + 1);
        EXPECT_EQ(pos(r, 136 + 32 * q, 151 + 32 * q), " 000000000100000");
        EXPECT_EQ(pos(r, 152 + 32 * q, 167 + 32 * q), " 000000000000000");
    }
    EXPECT_EQ(pos(r, 264, 283), std::string(20, ' '));
    EXPECT_EQ(pos(r, 284, 299), " 000000000000000");
    EXPECT_EQ(pos(r, 300, 500), std::string(201, ' '));
    EXPECT_EQ(s.find('\n'), std::string::npos);
}

TEST_F(Aeat347, ForeignReceivedAndCashBasisParties) {
    Fila347 fr = pena();
    fr.tipo = "S";
    fr.cifPais = "fr";
    fr.cif = "12345678901";
    fr.codPostal = "";
    Fila347 caja = pena();
    caja.cifPais = "";  // treated as Spanish
    caja.critCaja = 150;
    Fila347 cero = pena();
    cero.critCaja = 0;
    std::string s = write({fr, caja, cero});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 2000u);
    EXPECT_EQ(pos(s, 136, 160), "000000003 000000001200000");

    std::string a = s.substr(500, 500);
    EXPECT_EQ(pos(a, 18, 26), std::string(9, ' '));
    EXPECT_EQ(pos(a, 76, 82), "D99FR A");
    EXPECT_EQ(pos(a, 264, 280), "FR12345678901    ");

    std::string b = s.substr(1000, 500);
    EXPECT_EQ(pos(b, 18, 26), "12345678Z");
    EXPECT_EQ(pos(b, 264, 280), std::string(17, ' '));
    EXPECT_EQ(pos(b, 281, 299), "X   000000000015000");

    std::string c = s.substr(1500, 500);
    EXPECT_EQ(pos(c, 281, 299), "    000000000000000");
}

TEST_F(Aeat347, AYearWithoutDeclaredPartiesWritesTheDeclarantAlone) {
    std::string s = write({});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 500u);
    EXPECT_EQ(pos(s, 136, 160), "000000000 000000000000000");
}

TEST_F(Aeat347, NRecordsMakeAFileOf500TimesNPlusOne) {
    std::vector<Fila347> filas(257, pena());
    std::string s = write(filas);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s.size(), 500u * 258);
    EXPECT_EQ(pos(s, 136, 160), "000000257 000000102800000");
}

// The sample a public test suite asserts, for the same declarant and party.
TEST_F(Aeat347, MatchesThePublicSamplePositionByPosition) {
    std::string sample = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "tests/fixtures/taxreturns/aeat347-sample.txt");
    ASSERT_EQ(sample.size(), 1002u);
    std::string expected = sample.substr(0, 500) + sample.substr(501, 500);
    ASSERT_EQ(sample[500], '\n');

    DeclaranteAeat d;
    d.nif = "B01000009";
    d.nombre = "Dunder Mifflin";
    d.contacto = "Dunder Mifflin";
    Fila347 f;
    f.tipo = "R";
    f.cif = "00000000T";
    f.cifPais = "ES";
    f.nombre = "Party";
    f.codPostal = "25001";
    f.total = 242;
    f.trimestre[0] = 242;
    // The writer takes the rows as they come: the sample has no threshold.
    ASSERT_TRUE(GrabaAeat347(file(), 2018, d, {f}));
    std::string s = slurp(dir.path() / "B12345678.347");
    ASSERT_EQ(s.size(), expected.size());

    // Known differences: the sample writes a company without phone as
    // zeros (this program writes the empty landline blank) and its own
    // declaration id.
    EXPECT_EQ(pos(expected, 59, 67), "000000000");
    EXPECT_EQ(pos(s, 59, 67), "         ");
    EXPECT_EQ(pos(expected, 108, 120), "3472018000001");
    EXPECT_EQ(pos(s, 108, 120), "3470000000001");
    auto differs = [](int p) { return p >= 59 && p <= 67 ? true : p >= 108 && p <= 120; };
    for (int rec = 0; rec < 2; ++rec)
        for (int p = 1; p <= 500; ++p) {
            if (rec == 0 && differs(p)) continue;
            std::size_t i = static_cast<std::size_t>(rec * 500 + p - 1);
            EXPECT_EQ(s[i], expected[i]) << "record " << rec + 1 << " position " << p;
        }
}

// A party abroad and parties whose tax id is stored with its country prefix,
// against the sample's declared record with the fields the layout (in the
// fixtures) gives them: province 99 and the country, the intra-community
// number without a second prefix, the reverse-charge mark.
TEST_F(Aeat347, PartiesAbroadAndPrefixedTaxIdsPositionByPosition) {
    std::string sample = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "tests/fixtures/taxreturns/aeat347-sample.txt");
    ASSERT_EQ(sample.size(), 1002u);
    const std::string base = sample.substr(501, 500);
    DeclaranteAeat d;
    d.nif = "B01000009";
    d.nombre = "Dunder Mifflin";
    d.contacto = "Dunder Mifflin";

    struct Campo {
        const char* campo;  // as the layout names it
        std::string valor;
    };
    const std::string sinNif(9, ' ');
    struct Caso {
        const char* nombre;
        const char* cif;
        const char* pais;
        const char* codPostal;
        bool inversion;
        std::vector<Campo> campos;  // what differs from the sample's record
    } casos[] = {
        {"FR prefixed", "FR12345678901", "FR", "75001", false,
         {{"declared tax id", sinNif}, {"province code", "99"}, {"country code", "FR"},
          {"intra-community operator tax id", "FR12345678901    "}}},
        {"FR bare", "12345678901", "fr", "", false,
         {{"declared tax id", sinNif}, {"province code", "99"}, {"country code", "FR"},
          {"intra-community operator tax id", "FR12345678901    "}}},
        {"DE reverse charge", "de123456789", "DE", "10115", true,
         {{"declared tax id", sinNif}, {"province code", "99"}, {"country code", "DE"},
          {"intra-community operator tax id", "DE123456789      "}, {"reverse-charge operations", "X"}}},
        {"ES prefixed", "ES00000000T", "ES", "25001", false, {}},
        {"ES bare", "00000000T", "", "25001", false, {}},
        {"ES reverse charge", "00000000T", "ES", "25001", true, {{"reverse-charge operations", "X"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Fila347 f;
        f.tipo = "R";
        f.cif = c.cif;
        f.cifPais = c.pais;
        f.nombre = "Party";
        f.codPostal = c.codPostal;
        f.total = 242;
        f.trimestre[0] = 242;
        f.invSujPasivo = c.inversion;
        TAeatRec347_2 r;
        llenaDeclarado347(r, 2018, d, f);
        std::string texto, error;
        bool layout = false;
        ASSERT_TRUE(r.Build(texto, error, layout)) << error;
        std::string esperado = base;
        for (const Campo& k : c.campos) {
            auto [desde, hasta] = test::posicionesDe("aeat347-layout.md", k.campo);
            ASSERT_GT(desde, 0) << k.campo;
            ASSERT_EQ(static_cast<std::size_t>(hasta - desde + 1), k.valor.size()) << k.campo;
            esperado.replace(static_cast<std::size_t>(desde - 1), k.valor.size(), k.valor);
        }
        ASSERT_EQ(texto.size(), 500u);
        for (int p = 1; p <= 500; ++p)
            EXPECT_EQ(texto[p - 1], esperado[p - 1]) << "position " << p;
    }
}

TEST_F(Aeat347, AnAmountTooWideRefusesTheWholeFile) {
    // An older file of the name stays as it was.
    { std::ofstream(dir.path() / "B12345678.347") << "anterior"; }
    Fila347 big = pena();
    big.trimestre[2] = 1e13;
    write({pena(), big});
    EXPECT_FALSE(ok);
    EXPECT_EQ(slurp(dir.path() / "B12345678.347"), "anterior");
    EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"B12345678.347"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "stop");
    EXPECT_NE(ui.last().find("IMPORTETRIM3OPERACIONES"), std::string::npos);
    EXPECT_NE(ui.last().find(msgAeatNoGrabado()), std::string::npos);

    // The declarant's total alone can overflow too.
    std::filesystem::remove(dir.path() / "B12345678.347");
    Fila347 half = pena();
    half.total = 6e12;
    write({half, half});
    EXPECT_FALSE(ok);
    EXPECT_NE(ui.last().find("TOTALIMPORTEPERSONAS"), std::string::npos);
    EXPECT_TRUE(test::filesIn(dir.path()).empty());
}

// A layout fault is the program's: the file is refused, not written without the record.
TEST_F(Aeat347, ARecordWhoseLayoutFailsItsCheckAbortsTheWholeFile) {
    AeatFichero out;
    ASSERT_TRUE(out.Crea(file(), msgAeatNoCreado()));
    TAeatRec347_1 bueno;
    ASSERT_TRUE(out.Graba(bueno));
    TAeatRec347_2 malo;
    malo.AddMember("Extra", "C", 299, 300);
    EXPECT_FALSE(out.Graba(malo));
    EXPECT_FALSE(out.abierto());
    EXPECT_FALSE(out.Cierra());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Errores de consistencia en registro AEAT");
    EXPECT_EQ(ui.messages[0].text, ansi(u8"Exportación doble en misma zona: EXTRA (sobre ord# 299)\r\n"
                                        u8"Exportación doble en misma zona: EXTRA (sobre ord# 300)\r\n") +
                                       msgAeatNoGrabado());
    EXPECT_TRUE(test::filesIn(dir.path()).empty());
}

TEST_F(Aeat347, AFolderThatCannotBeWrittenLeavesNoFile) {
    // A folder that does not exist, and one that is a file.
    EXPECT_FALSE(GrabaAeat347(pathToAnsi(dir.path() / "no-existe" / "B12345678.347"), 2024, test::declarante(), {}));
    EXPECT_EQ(ui.last(), msgAeatNoCreado());
    { std::ofstream(dir.path() / "fichero") << "x"; }
    EXPECT_FALSE(GrabaAeat347(pathToAnsi(dir.path() / "fichero" / "B12345678.347"), 2024, test::declarante(), {pena()}));
    EXPECT_EQ(ui.last(), msgAeatNoCreado());
    EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"fichero"});

    // A folder without the right to write (not for a user who has every right).
    std::filesystem::path ro = dir.path() / "solo-lectura";
    std::filesystem::create_directory(ro);
    ::chmod(ro.c_str(), 0555);
    bool writable = ::access(ro.c_str(), W_OK) == 0;
    if (!writable) {
        EXPECT_FALSE(GrabaAeat347(pathToAnsi(ro / "B12345678.347"), 2024, test::declarante(), {pena()}));
        EXPECT_EQ(ui.last(), msgAeatNoCreado());
    }
    ::chmod(ro.c_str(), 0755);
    EXPECT_TRUE(test::filesIn(ro).empty());
}

TEST_F(Aeat347, AFileThatCannotBePutInPlaceIsAWriteErrorAndLeavesNothing) {
    // A folder of the chosen name: the records are written, the rename fails.
    std::filesystem::create_directories(dir.path() / "B12345678.347" / "dentro");
    EXPECT_FALSE(GrabaAeat347(file(), 2024, test::declarante(), {pena()}));
    EXPECT_EQ(ui.last(), msgAeatErrorGrabacion());
    EXPECT_EQ(ui.messages.back().kind, "stop");
    EXPECT_EQ(test::filesIn(dir.path()), std::vector<std::string>{"B12345678.347"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "B12345678.347"));
}

}  // namespace
}  // namespace tallyra
