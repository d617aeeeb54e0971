// The Norma 34-14 writer: the records of one transfer position by position,
// the public sample's records rebuilt from its own data, the field
// formatting, amounts the file cannot carry, and a write that fails half way
// leaving no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "portfolio/bancoexport.h"
#include "test_support/tempdir.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {

const fs::path kMuestra = fs::path(TALLYRA_SOURCE_DIR) / "tests" / "fixtures" / "portfolio" / "quimferrer-test3414.txt";

std::string lee(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's records, split at `fin`, each checked to end there.
std::vector<std::string> registros(const std::string& contenido, const std::string& fin) {
    std::vector<std::string> out;
    std::size_t desde = 0;
    for (std::size_t p; (p = contenido.find(fin, desde)) != std::string::npos; desde = p + fin.size())
        out.push_back(contenido.substr(desde, p - desde));
    EXPECT_EQ(desde, contenido.size()) << "the last record has no line end";
    return out;
}

// Positions from 1, both ends included.
std::string campo(const std::string& r, std::size_t desde, std::size_t hasta) {
    return r.substr(desde - 1, hasta - desde + 1);
}

std::string blancos(std::size_t n) { return std::string(n, ' '); }

// The ordering party and the beneficiary of the public sample.
void ordenanteMuestra(TBancoExport& b) {
    b.cCif("B12345678");
    b.cSufijo = "000";
    b.dFecGen = dayNumber(2013, 12, 3);
    b.dFecEmi = dayNumber(2013, 12, 6);
    b.cIban = "ES03";
    b.cBanco = "2100";
    b.cOficina = "1234";
    b.cDC = "56";
    b.cCuenta = "1234567890";
    b.cNombre("NOMBRE DEL ORDENANTE, S.L.");
    b.cDomicilio("CALLE DEL ORDENANTE, 1234");
    b.cPostal = "1234";
    b.cPoblacion("CIUDAD DEL ORDENANTE");
    b.cProvincia("PROVINCIA DEL ORDENANTE");
    b.cReferencia = "NOMINA112013";
}

TBancoExportItem& beneficiarioMuestra(TBancoExport& b, double importe = 156.25) {
    TBancoExportItem& i = b.AddItem();
    i.cIban = "ES03";
    i.cBanco = "2100";
    i.cOficina = "1234";
    i.cDC = "56";
    i.cCuenta = "1234567890";
    i.cBic = "CAIXESBBXXX";
    i.cNombre("NOMBRE DEL BENEFICIARIO, S.L.");
    i.cDomicilio("CALLE DEL BENEFICIARIO, 1234");
    i.cPostal = "1234";
    i.cPoblacion("CIUDAD DEL BENEFICIARIO");
    i.cProvincia("PROVINCIA DEL BENEFICIARIO");
    i.cConcepto("NOMINA MENSUAL");
    i.nImporte = importe;
    return i;
}

class BancoExportTest : public ::testing::Test {
protected:
    std::string fichero(const std::string& nombre = "remesa.txt") { return pathToAnsi(dir.path() / nombre); }
    TempDir dir;
};

// Builds one SCT transfer of 1234.50 with an empty suffix, then checks all nine 600-byte records
// field by field through campo, plus a second export with no transfers.
TEST_F(BancoExportTest, OneTransferRecordByRecord) {
    TBancoExport b;
    ordenanteMuestra(b);
    b.cSufijo.clear();  // written "001"
    beneficiarioMuestra(b, 1234.50);
    ASSERT_TRUE(b.Norma34(fichero(), true)) << b.cError;
    const std::vector<std::string> r = registros(lee(dir.path() / "remesa.txt"), "\r\n");
    // One 01 header, then a 02/04 pair for each of OTR and CHQ even with nothing to send, the SCT
    // block with its single 03, and the closing 99.
    ASSERT_EQ(r.size(), 9u);
    for (const std::string& l : r) EXPECT_EQ(l.size(), 600u);
    const std::vector<std::string> tipos = {"01ORD", "02SCT", "03SCT", "04SCT", "02OTR", "04OTR",
                                            "02CHQ", "04CHQ", "99ORD"};
    for (std::size_t n = 0; n < r.size(); ++n) EXPECT_EQ(r[n].substr(0, 5), tipos[n]) << n;

    EXPECT_EQ(campo(r[0], 6, 13), "34145001");
    EXPECT_EQ(campo(r[0], 14, 25), "B12345678001");
    EXPECT_EQ(campo(r[0], 26, 41), "2013120320131206");
    // The ordering party's IBAN, ES03 2100 1234 56 1234567890, is 24 characters padded with 10
    // blanks to 34 (43-76); position 77 is 1 here and 0 in the export without transfers.
    EXPECT_EQ(campo(r[0], 42, 77), "AES0321001234561234567890" + blancos(10) + "1");
    EXPECT_EQ(campo(r[0], 288, 289), "ES");
    EXPECT_EQ(campo(r[0], 290, 600), blancos(311));
    EXPECT_EQ(campo(r[1], 6, 22), "34145B12345678001");

    // 1234.50 written in cents as 123450, zero-padded to the 11 positions 84-94.
    EXPECT_EQ(campo(r[2], 84, 94), "00000123450");
    EXPECT_EQ(campo(r[2], 95, 95), "3");
    EXPECT_EQ(campo(r[2], 96, 106), "CAIXESBBXXX");
    EXPECT_EQ(campo(r[2], 459, 600), blancos(142));  // 494-501 stay blank

    // After 04SCT: the total amount in 17 digits, the transfer count in 8 (1), and the block's
    // record count in 10 (3: its 02, 03 and 04).
    EXPECT_EQ(r[3], "04SCT00000000000123450000000010000000003" + blancos(560));
    // The empty OTR and CHQ totals: 25 zeros for amount and transfer count, and 2 records, their
    // own 02 and 04; the type letters come from the record itself, already checked against tipos.
    for (int n : {5, 7}) EXPECT_EQ(r[n], "04" + r[n].substr(2, 3) + std::string(25, '0') + "0000000002" + blancos(560));
    // Same total and transfer count as the SCT block, but 9 records, counting the 01 and the 99
    // itself.
    EXPECT_EQ(r[8], "99ORD00000000000123450000000010000000009" + blancos(560));
    EXPECT_EQ(b.nRecs(), 0);  // the file is closed

    // Without transfers: the eight fixed records with zero totals.
    TBancoExport vacia;
    ordenanteMuestra(vacia);
    ASSERT_TRUE(vacia.Norma34(fichero("vacia.txt"))) << vacia.cError;
    const std::vector<std::string> v = registros(lee(dir.path() / "vacia.txt"), "\r\n");
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(campo(v[0], 77, 77), "0");
    // With no transfers the SCT block is only its 02 and 04, so its record count is 2 and the 99
    // counts 8.
    EXPECT_EQ(v[2], "04SCT" + std::string(25, '0') + "0000000002" + blancos(560));
    EXPECT_EQ(v[7], "99ORD" + std::string(25, '0') + "0000000008" + blancos(560));
}

TEST_F(BancoExportTest, ThePublicSampleRebuiltFromItsData) {
    // The fixture ends its lines with a bare LF, while the writer's file uses CR LF, so each is
    // split at its own separator.
    const std::vector<std::string> muestra = registros(lee(kMuestra), "\n");
    ASSERT_EQ(muestra.size(), 5u) << kMuestra;
    TBancoExport b;
    ordenanteMuestra(b);
    beneficiarioMuestra(b);
    ASSERT_TRUE(b.Norma34(fichero(), true)) << b.cError;
    const std::vector<std::string> nuestro = registros(lee(dir.path() / "remesa.txt"), "\r\n");
    ASSERT_EQ(nuestro.size(), 9u);

    // 01, 02 SCT and 04 SCT as they stand; 03 but for the transfer type and
    // purpose the sample fills at 494-501.
    EXPECT_EQ(nuestro[0], muestra[0]);
    EXPECT_EQ(nuestro[1], muestra[1]);
    std::string tercero = muestra[2];
    EXPECT_EQ(campo(tercero, 494, 501), "SALANETT");
    // Offset 493 is position 494 counted from 1, so the 8 bytes 494-501 become blanks, as the
    // writer leaves them.
    tercero.replace(493, 8, blancos(8));
    EXPECT_EQ(nuestro[2], tercero);
    EXPECT_EQ(nuestro[3], muestra[3]);
    // The 99 counts every record: the sample's 5, here also the empty OTR and CHQ pairs.
    EXPECT_EQ(campo(nuestro[8], 1, 30), campo(muestra[4], 1, 30));
    // The sample has no OTR or CHQ pairs, so only the record count differs; positions 1-30 (type,
    // amount, transfer count) match.
    EXPECT_EQ(campo(muestra[4], 31, 40), "0000000005");
    EXPECT_EQ(campo(nuestro[8], 31, 40), "0000000009");
}

TEST(BancoExportFormato, FieldsAsTheFileWritesThem) {
    // NTOB scales by the given decimals and zero-pads to the width: 1234.5 with 2 decimals is
    // 123450 in 11 digits.
    EXPECT_EQ(NTOB(1234.5, 11, 2), "00000123450");
    EXPECT_EQ(NTOB(7, 10), "0000000007");
    EXPECT_EQ(NTOB(0.005, 3, 2), "001");             // to the cent, half away from zero
    EXPECT_EQ(NTOB(99999999.99, 10, 2), "9999999999");
    // In cents 100000000.00 is 10000000000, eleven digits for a width of ten, so the result is
    // empty rather than cut.
    EXPECT_EQ(NTOB(100000000.00, 10, 2), "");         // one digit too many is refused
    EXPECT_EQ(NTOB(-1, 5), "");
    // A text value is refused even when it reads as a number.
    EXPECT_EQ(NTOB(Value::text("7"), 3), "");
    EXPECT_EQ(DTOB(dayNumber(2024, 2, 9)), "20240209");
    EXPECT_EQ(DTOB(kEmptyDay), blancos(8));

    // CTOB turns the Spanish accented vowels, Ñ and Ç into plain letters; other accented letters
    // such as ü, à and Ü pass unchanged.
    EXPECT_EQ(CTOB(ansi(u8"Peña Ibáñez, S.L.")), "Pena Ibanez, S.L.");
    EXPECT_EQ(CTOB(ansi(u8"ÁÉÍÓÚÑÇáéíóúñç")), "AEIOUNCaeiounc");
    EXPECT_EQ(CTOB(ansi(u8"Müller")), ansi(u8"Müller"));
    EXPECT_EQ(CTOB(ansi(u8"àÜ")), ansi(u8"àÜ"));
    EXPECT_EQ(CTOB(Value::integer(123)), "");
    EXPECT_EQ(CTOB(Value::text(ansi(u8"Ñu"))), "Nu");

    TBancoExport b;
    TBancoExportItem& i = b.AddItem();
    i.cCif("b 12345678");
    // The CIF setter uppercases and drops spaces but keeps other characters such as the hyphen.
    EXPECT_EQ(i.cCif(), "B12345678");
    b.cCif(" x-1234 5 ");
    EXPECT_EQ(b.cCif(), "X-12345");
    i.cNombre(ansi(u8"Peña Ibáñez, S.L."));
    EXPECT_EQ(i.cNombre(), "Pena Ibanez, S.L.");
    i.cPoblacion("Madrid");
    EXPECT_EQ(i.cPlaza(), "Madrid");
    i.cPostal = "28001";
    // cPlaza is the town alone while the postal code is empty, otherwise postal code, one space,
    // town.
    EXPECT_EQ(i.cPlaza(), "28001 Madrid");
    i.cIban = "ES91";
    i.cBanco = "2100";
    // Empty office, check digits and account leave blanks: ES91 and 2100 fill 8 of the 34
    // positions, 26 stay blank.
    EXPECT_EQ(i.CuentaBancaria(), "ES912100" + blancos(26));
    // Reset drops the transfers and puts the suffix back to 001.
    b.Reset();
    EXPECT_TRUE(b.aItems().empty());
    EXPECT_EQ(b.cSufijo, "001");
}

TEST_F(BancoExportTest, LongTextsAreCutAndNothingMoves) {
    TBancoExport b;
    ordenanteMuestra(b);
    TBancoExportItem& i = beneficiarioMuestra(b, 10);
    // Name field 107-176 is 70 wide, so SOBRA must be cut off; the concept's 140 C's fill 319-458
    // exactly and its Ñ and tail are dropped.
    const std::string nombre = std::string(70, 'N') + "SOBRA";
    const std::string concepto = std::string(140, 'C') + ansi(u8"ÑSOBRA");
    i.cNombre(nombre);
    i.cConcepto(concepto);
    i.cDomicilio("Calle\r\nPartida");  // a line break would split the record
    // The BIC is cut to the 11 positions 96-106.
    i.cBic = "CAIXESBBXXX-DEMASIADO";
    ASSERT_TRUE(b.Norma34(fichero())) << b.cError;
    const std::vector<std::string> r = registros(lee(dir.path() / "remesa.txt"), "\r\n");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[2].size(), 600u);
    EXPECT_EQ(campo(r[2], 96, 106), "CAIXESBBXXX");
    EXPECT_EQ(campo(r[2], 107, 176), std::string(70, 'N'));
    // CR and LF each become one blank: Calle, two blanks, Partida is 14 characters, padded to the
    // field's 15.
    EXPECT_EQ(campo(r[2], 177, 191), "Calle  Partida ");
    // The 50-wide place field holds cPlaza: 28 characters plus 22 blanks.
    EXPECT_EQ(campo(r[2], 227, 276), "1234 CIUDAD DEL BENEFICIARIO" + blancos(22));
    EXPECT_EQ(campo(r[2], 319, 458), std::string(140, 'C'));
    EXPECT_EQ(campo(r[2], 459, 600), blancos(142));
}

TEST_F(BancoExportTest, AmountsTheFileCannotCarryAreRefusedByName) {
    struct Caso {
        double importe;
        bool valido;
    };
    // The amount field takes 11 digits in cents: 0.004 rounds to zero cents, and 999999999.995
    // rounds up to 1000000000.00, which needs 12 digits, like the last case.
    for (const Caso c : {Caso{0, false}, Caso{-5, false}, Caso{0.004, false}, Caso{0.01, true},
                         Caso{999999999.99, true}, Caso{999999999.995, false}, Caso{1000000000.00, false}}) {
        TBancoExport b;
        ordenanteMuestra(b);
        beneficiarioMuestra(b, 20);
        // The Ñ in the name checks that the error message shows the converted name, Pena S.A.
        beneficiarioMuestra(b, c.importe).cNombre(ansi(u8"Peña S.A."));
        const bool ok = b.Norma34(fichero());
        EXPECT_EQ(ok, c.valido) << c.importe;
        EXPECT_EQ(fs::exists(dir.path() / "remesa.txt"), c.valido) << c.importe;
        if (!c.valido) {
            // rfind with start 0 returning 0 means cError begins with this text; the amount after
            // it is not compared.
            EXPECT_EQ(b.cError.rfind(ansi(u8"Importe de transferencia inválido para el beneficiario Pena S.A.: "), 0), 0u)
                << b.cError;
        }
    }
    // A failed write leaves no earlier file of that name either.
    std::ofstream(dir.path() / "viejo.txt") << "antes";
    TBancoExport b;
    ordenanteMuestra(b);
    beneficiarioMuestra(b, 0);
    // The refused amount makes the export fail and the file written earlier under that name is
    // gone too.
    EXPECT_FALSE(b.Norma34(fichero("viejo.txt")));
    EXPECT_FALSE(fs::exists(dir.path() / "viejo.txt"));
}

// An output that stops taking bytes at the fifth record.
class SalidaQueFalla : public TBancoExport {
public:
    int escritos = 0;

protected:
    // Counts calls; the fifth returns half the bytes, a short write the writer must treat as
    // failure.
    std::size_t escribe(std::FILE* f, const std::string& bytes) override {
        if (++escritos == 5) return bytes.size() / 2;
        return TBancoExport::escribe(f, bytes);
    }
};

TEST_F(BancoExportTest, AWriteThatFailsLeavesNoFile) {
    SalidaQueFalla b;
    ordenanteMuestra(b);
    // Three transfers put the fifth record at the third 03, so the failure comes mid-block, before
    // any total is written.
    beneficiarioMuestra(b, 1);
    beneficiarioMuestra(b, 2);
    beneficiarioMuestra(b, 3);
    EXPECT_FALSE(b.Norma34(fichero()));
    EXPECT_EQ(b.escritos, 5);  // nothing after the failed record
    EXPECT_EQ(b.cError, ansi(u8"Error en grabación de datos en fichero de exportación"));
    EXPECT_FALSE(fs::exists(dir.path() / "remesa.txt"));

    // A folder that is not there: the file cannot be created.
    TBancoExport c;
    ordenanteMuestra(c);
    const std::string sinCarpeta = pathToAnsi(dir.path() / "no" / "remesa.txt");
    // The error names the full path that could not be created.
    EXPECT_FALSE(c.Norma34(sinCarpeta));
    EXPECT_EQ(c.cError, ansi(u8"Error de creación del fichero de exportación ") + sinCarpeta);
    // An empty file name fails with its own message instead of a creation error.
    EXPECT_FALSE(c.Norma34(""));
    EXPECT_EQ(c.cError, ansi(u8"No ha indicado el nombre del fichero de exportación"));
}

}  // namespace
