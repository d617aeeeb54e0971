// The model 190 file: the positions of both records, the e-mail upper-cased,
// the sub-key as its number, n recipients giving 500 x (n + 1) bytes, and a
// year without withholdings made refused with its message and no file.
#include <gtest/gtest.h>

#include "aeat_support.h"
#include "core/interaction.h"
#include "core/text.h"
#include "taxreturns/aeat190.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra {
namespace {

using test::pos;

// Builds one recipient row with base 1000 and cuota 150; the sub-key is a parameter so one test
// can write an empty sub-key (which comes out as "00") and "99" (which comes out unchanged).
Fila190 perceptor(std::string subClave = "01") {
    Fila190 f;
    f.cif = "12345678Z";
    f.nombre = ansi(u8"Martínez Ruiz, Luis");
    f.codPostal = "28001";
    f.clave = "G";
    f.subClave = std::move(subClave);
    f.base = 1000;
    f.cuota = 150;
    return f;
}

class Aeat190 : public ::testing::Test {
protected:
    // Writes the year 2024 for the fixture declarant into the temporary folder, keeps the writer's
    // result in ok, and returns the file read back so positions can be checked.
    std::string write(const Total190& t, const std::vector<Fila190>& filas) {
        ok = GrabaAeat190(pathToAnsi(dir.path() / "B12345678.190"), 2024, test::declarante(), t, filas);
        return slurp(dir.path() / "B12345678.190");
    }
    TempDir dir;
    // Records every message the writer shows, so tests can compare ui.last() with the expected
    // text.
    ScopedRecordingInteraction ui;
    bool ok = false;
};

TEST_F(Aeat190, DeclarantAndRecipientRecords) {
    // The totals are count 1, base 1000 and cuota 150; amounts are written in cents, so 1000
    // appears as 100000 after a sign space and 150 as 15000.
    std::string s = write({1, 1000, 150}, {perceptor()});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 1000u);
    EXPECT_EQ(pos(s, 1, 17), "11902024B12345678");
    EXPECT_EQ(pos(s, 108, 120), "1900000000001");
    EXPECT_EQ(pos(s, 136, 144), "000000001");
    EXPECT_EQ(pos(s, 145, 160), " 000000000100000");
    EXPECT_EQ(pos(s, 161, 175), "000000000015000");
    EXPECT_EQ(pos(s, 176, 225), "ANA@EJEMPLO.ES" + std::string(36, ' '));
    EXPECT_EQ(pos(s, 226, 500), std::string(275, ' '));

    // The recipient record begins right after the 500-byte declarant record.
    std::string r = s.substr(500);
    EXPECT_EQ(pos(r, 1, 26), "21902024B1234567812345678Z");
    // The name is upper-cased and its accent dropped, so "Martínez" becomes "MARTINEZ", padded to
    // 40 positions.
    EXPECT_EQ(pos(r, 36, 75), "MARTINEZ RUIZ, LUIS" + std::string(21, ' '));
    // Positions 76-77 take the first two digits of "28001", followed by key G and sub-key 01.
    EXPECT_EQ(pos(r, 76, 80), "28G01");
    EXPECT_EQ(pos(r, 81, 94), " 0000000100000");
    EXPECT_EQ(pos(r, 95, 107), "0000000015000");
    EXPECT_EQ(pos(r, 108, 121), " 0000000000000");
    EXPECT_EQ(pos(r, 148, 170), "0000000000" + std::string(9, ' ') + "00 0");
    EXPECT_EQ(pos(r, 255, 268), " 0000000000000");
    EXPECT_EQ(pos(r, 309, 321), "0000000000000");
    EXPECT_EQ(pos(r, 322, 500), std::string(179, ' '));
}

TEST_F(Aeat190, NRecipientsGive500TimesNPlusOneBytes) {
    // Three recipients plus the declarant give 500 × (3 + 1) = 2000 bytes.
    std::string s = write({3, 3000, 450}, {perceptor(), perceptor(""), perceptor("99")});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 2000u);
    EXPECT_EQ(pos(s.substr(1000), 76, 80), "28G00");
    EXPECT_EQ(pos(s.substr(1500), 76, 80), "28G99");
}

TEST_F(Aeat190, AYearWithoutWithholdingsMadeWritesNothing) {
    write({0, 0, 0}, {});
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui.last(), msgAeat190SinRetenciones());
    // Pins the literal text as well, so a change to the message constant is caught.
    EXPECT_EQ(ui.last(), ansi(u8"No se encontró ninguna retención en el periodo indicado"));
    EXPECT_TRUE(test::filesIn(dir.path()).empty());
}

TEST_F(Aeat190, ACreationFailureHasItsOwnMessage) {
    // The folder "no" does not exist, so creation fails; this message differs from the
    // no-withholdings one.
    EXPECT_FALSE(GrabaAeat190(pathToAnsi(dir.path() / "no" / "x.190"), 2024, test::declarante(), {1, 1, 1},
                              {perceptor()}));
    EXPECT_EQ(ui.last(), ansi(u8"Error en creación de fichero de exportación"));
}

}  // namespace
}  // namespace tallyra
