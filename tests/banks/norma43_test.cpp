// The Norma 43 reader: a statement made by hand from the record positions
// read into the 21 movement fields and its summary row; the skip rule of the
// balances; one row per public sample with the values its source asserts;
// how records are cut out of files with other line ends, lengths and
// encodings; the amount and date fields; a file that cannot be opened; and
// the reader as scripts call it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "banks/norma43.h"
#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "scripting/programfunctions.h"
#include "scripting/tscript.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"
#include "xbase/engine.h"
#include "banks/norma43_fixture.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";

// Each test gets a fresh temporary folder for the files it writes, one DataSet that every read
// refills, and a recording interaction whose messages the tests check instead of showing them.
class Norma43 : public ::testing::Test {
protected:
    // The stream is opened in binary mode so the CR, LF and CR LF line ends a test writes reach
    // the reader byte for byte; the returned path is in the form the reader and LOADFILE take.
    std::string escribe(const std::string& contenido, const char* nombre = "extracto.n43") {
        fs::path f = dir.path() / nombre;
        std::ofstream(f, std::ios::binary) << contenido;
        return pathToAnsi(f);
    }
    // Points at the published sample statements kept in the source tree under
    // tests/fixtures/norma43.
    static std::string muestra(const char* nombre) {
        return pathToAnsi(fs::path(TALLYRA_SOURCE_DIR) / "tests" / "fixtures" / "norma43" / nombre);
    }
    // Reads into the fixture's DataSet with journal "1", ledger account 5720000001 and century 20
    // by default; the tests read several files in a row and expect each call to leave only that
    // file's rows.
    ResultadoN43 lee(const std::string& f, const std::string& cuenta, double saldo, int siglo = 20) {
        return leeMovimientosN43({f, cuenta, saldo, "1", "5720000001", siglo}, ds);
    }
    // These helpers read a field of the current row, so they see the first movement unless a test
    // has moved with Skip.
    std::string texto(const char* campo) const { return ds.FieldGet(campo).asText(); }
    double numero(const char* campo) const { return ds.FieldGet(campo).asNumber(); }
    // toIso gives an empty string for a date that was not read, as AmountsAndDates expects.
    std::string fecha(const char* campo) const { return toIso(ds.FieldGet(campo).asDay()); }
    // After collecting SDOINICIAL from every row, the helper returns to the first row, because the
    // samples test reads the first movement's fields right after calling it.
    std::vector<double> saldosIniciales() {
        std::vector<double> out;
        for (ds.GoTop(); !ds.Eof(); ds.Skip()) out.push_back(numero("SDOINICIAL"));
        ds.GoTop();
        return out;
    }

    TempDir dir;
    DataSet ds;
    // Holds each message with its kind, title and text, so the tests can tell an info from a
    // warning.
    ScopedRecordingInteraction ui;
};

TEST_F(Norma43, AHandMadeStatementGivesTheTwentyOneFieldsAndItsSummary) {
    std::string f = escribe(fichero(extractoLuz()));
    // The ledger balance of 1500.00 equals the header's opening balance, so the one movement is
    // kept and none is skipped.
    ResultadoN43 r = lee(f, "0200051332", 1500.00);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.saltados, 0);
    ASSERT_EQ(ds.RecCount(), 1);
    ASSERT_EQ(ds.FCount(), 21);
    std::vector<std::string> nombres;
    for (int i = 1; i <= ds.FCount(); ++i) nombres.push_back(ds.FieldName(i));
    EXPECT_EQ(nombres, (std::vector<std::string>{"ENTIDAD", "OFICINA", "CUENTA", "FECHAOP", "FECHAVAL", "CPTOCOMUN",
                                                 "CPTOPROPIO", "ENTSAL", "IMPORTE", "SDOINICIAL", "DOCUM", "REFER1",
                                                 "REFER2", "CONCEPTO1", "CONCEPTO2", "DIARIO", "CTACONTABCO", "AUTO",
                                                 "ESTADO", "OBJ", "MSGERROR"}));
    EXPECT_EQ(texto("ENTIDAD"), "2100");
    EXPECT_EQ(texto("OFICINA"), "0418");
    EXPECT_EQ(texto("CUENTA"), "0200051332");
    // Dates are read as YYMMDD with the century passed in: 240305 with century 20 gives
    // 2024-03-05.
    EXPECT_EQ(fecha("FECHAOP"), "2024-03-05");
    EXPECT_EQ(fecha("FECHAVAL"), "2024-03-06");
    EXPECT_EQ(texto("CPTOCOMUN"), "02");
    EXPECT_EQ(texto("CPTOPROPIO"), "017");
    // Key 1 in the movement record is a debit and reads as S; key 2 reads as E, as extractoCuatro
    // shows.
    EXPECT_EQ(texto("ENTSAL"), "S");
    // The 14 digits are cents: 00000000012345 gives 123.45.
    EXPECT_EQ(numero("IMPORTE"), 123.45);
    EXPECT_EQ(numero("SDOINICIAL"), 1500.00);
    EXPECT_EQ(numero("DOCUM"), 1234);
    EXPECT_EQ(numero("REFER1"), 5678);
    // The trailing blank that pads the reference to 16 characters is trimmed.
    EXPECT_EQ(texto("REFER2"), "FACTURA 2024-17");
    EXPECT_EQ(texto("CONCEPTO1"), "RECIBO LUZ MARZO");
    EXPECT_EQ(texto("CONCEPTO2"), "ELECTRICA SUR SA");
    // DIARIO and CTACONTABCO come from the call's arguments, not from the file.
    EXPECT_EQ(texto("DIARIO"), "1");
    EXPECT_EQ(texto("CTACONTABCO"), "5720000001");
    // The last four fields start blank.
    EXPECT_EQ(texto("AUTO"), "");
    EXPECT_EQ(numero("ESTADO"), 0);
    EXPECT_TRUE(ds.FieldGet("OBJ").isNil());
    EXPECT_EQ(texto("MSGERROR"), "");

    DataSet resumen;
    // An empty string means the summary was read without error; the summary has one row of 11
    // columns for each closing "33" record.
    EXPECT_EQ(leeResumenN43(f, 20, resumen), "");
    ASSERT_EQ(resumen.RecCount(), 1);
    const DataSet::Row& fila = resumen.viewRow(0);
    ASSERT_EQ(fila.size(), 11u);
    EXPECT_EQ(fila[0].asText(), "2100");
    EXPECT_EQ(fila[1].asText(), "0418");
    EXPECT_EQ(fila[2].asText(), "0200051332");
    EXPECT_EQ(toIso(fila[3].asDay()), "2024-03-01");
    EXPECT_EQ(toIso(fila[4].asDay()), "2024-03-31");
    EXPECT_EQ(fila[5].asNumber(), 1500.00);
    // The debit figures of the "33" are a 5-digit count and a 14-digit total: 0000100000000012345
    // gives 1 entry and 123.45.
    EXPECT_EQ(fila[6].asNumber(), 1);
    EXPECT_EQ(fila[7].asNumber(), 123.45);
    EXPECT_EQ(fila[8].asNumber(), 0);
    EXPECT_EQ(fila[9].asNumber(), 0.00);
    // The closing balance 00000000137655 is 1500.00 minus 123.45.
    EXPECT_EQ(fila[10].asNumber(), 1376.55);
    // No warning here, because the "88" record counts 4 records and 4 come before it.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Norma43, TheFirstRunningBalanceEqualToTheLedgerStartsTheNewMovements) {
    struct Caso {
        std::vector<std::string> registros;
        double saldo;
        long conservados;
        double primerSaldo;
        std::string error;
        std::string aviso;
    };
    // Running balances before each movement of extractoCuatro are 1000, 1100, 1050 and 1060: a
    // ledger of 1060 matches the fourth, so three are skipped, one is kept, and an info names the
    // 3 skipped. A ledger of 999.99 matches nothing.
    const std::vector<Caso> casos = {
        {extractoCuatro(), 1000.00, 4, 1000.00, "", ""},
        {extractoCuatro(), 1060.00, 1, 1060.00, "", msgSaltados(3)},
        {extractoCuatro(), 1100.00, 3, 1100.00, "", msgSaltados(1)},
        // The whole file posted: several movements, then a single one.
        {extractoCuatro(), 1055.00, 0, 0, msgSinSaldoParcial(), ""},
        {extractoCuatro(), 999.99, 0, 0, msgSinSaldoParcial(), ""},
        {extractoLuz(), 1376.55, 0, 0, msgSinApuntes(), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.saldo);
        ui.messages.clear();
        std::string f = escribe(fichero(c.registros));
        // The account is columns 11 to 20 of the header: "11", four digits of bank and four of
        // office come first.
        std::string cuenta = c.registros[0].substr(10, 10);
        // The account is passed by reference: LOADFILE leaves it as it was when rows are returned
        // and puts the error message in it when none are.
        Value filas = LOADFILE(f, cuenta, c.saldo, "1", "5720000001", 20);
        ASSERT_TRUE(filas.isArray());
        ASSERT_EQ(static_cast<long>(filas.items().size()), c.conservados);
        if (c.conservados > 0) {
            // Index 9 is SDOINICIAL, the tenth of the 21 fields.
            EXPECT_EQ(filas.items()[0].items()[9].asNumber(), c.primerSaldo);
            EXPECT_EQ(filas.items()[0].items().size(), 21u);
            EXPECT_EQ(cuenta, c.registros[0].substr(10, 10));
        } else {
            EXPECT_EQ(cuenta, c.error);
        }
        if (c.aviso.empty()) {
            EXPECT_TRUE(ui.messages.empty()) << ui.last();
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, "info");
            EXPECT_EQ(ui.messages[0].text, c.aviso);
            EXPECT_EQ(ui.messages[0].title, ansi(u8"Importación de registros bancarios"));
        }
    }
}

TEST_F(Norma43, ThePublicSamplesReadAsTheirSourcesAssert) {
    struct Caso {
        const char* fichero;
        const char* cuenta;
        double saldo;
        std::vector<double> antes;  // SDOINICIAL of each movement kept
        std::string error;
        long saltados;
        std::vector<std::string> campos;  // ENTIDAD|ENTSAL|IMPORTE|CONCEPTO1 of the first movement kept
    };
    const std::vector<double> sergief = {2463.43, 2439.44, 2369.15, 2298.86, 2160.29, 2159.29, 2063.29, 1967.29,
                                         2467.29, 2424.04, 2418.89, 2414.24, 2378.24, 2358.93, 2332.23, 2308.03};
    // Matching 2369.15, the third running balance, skips the first two movements and keeps the
    // other fourteen.
    const std::vector<double> sergief14(sergief.begin() + 2, sergief.end());
    const std::vector<Caso> casos = {
        {"tryton-aeb43.txt", "0001414452", 3005.00, {3005.00}, "", 0,
         {"0081", "S", "10.98", "COMPRA TARG 5540XXXXXXXX3014 DNH*MICHA"}},
        {"tryton-aeb43.txt", "0001414452", 2994.02, {}, msgSinApuntes(), 0, {}},
        {"sergief-movements.n43", "3333444412", 2463.43, sergief, "", 0,
         {"1111", "S", "23.99", "COMPRA TARG 1234XXXXXXXX3456 SHOP TO B"}},
        {"sergief-movements.n43", "3333444412", 2369.15, sergief14, "", 2,
         {"1111", "S", "70.29", "INSURANCE COMPANY ABC DEF GHI JKL MNO"}},
        {"sergief-movements.n43", "3333444412", 2301.59, {}, msgSinSaldoParcial(), 15, {}},
        {"sergief-movements.n43", "3333444412", 2400.00, {}, msgSinSaldoParcial(), 15, {}},
        {"oca-17.0-testmulti.n43", "1000000000", 0.00, {0.00, -0.03, -178.33}, "", 0,
         {"1000", "S", "0.03", "COMISION"}},
        {"oca-17.0-testmulti.n43", "0000000000", 0.00, {0.00, -0.03, -178.33}, "", 0,
         {"0000", "S", "0.03", "COMISION"}},
        {"oca-17.0-testmulti.n43", "2000000000", 0.00, {}, msgSinApuntes(), 0, {}},
        // Its closing record agrees with none of its movements: refused.
        {"sequra-example1.n43", "0123456789", 1234.56, {},
         ansi(u8"Los totales de la línea 10 no cuadran con los movimientos del bloque (apuntes al debe: 4, según los "
              u8"movimientos 0; total debe: 49,36, según los movimientos 0,00; apuntes al haber: 2, según los "
              u8"movimientos 4; total haber: 9999,99, según los movimientos 49,36; saldo final: 788899999999,99, "
              u8"según los movimientos 1283,92): el fichero está incompleto o dañado y no se ha leído."),
         0, {}},
        {"sequra-example2.n43", "6995216857", 86145.71, {86145.71, 86242.97, 86317.30, 86399.55}, "", 0,
         {"0081", "E", "97.26", "MARIA NARANJO ENFLOR"}},
        {"oca-9.0-test.n43", "0000000000", 0.00, {0.00, -0.03, -178.33}, "", 0,
         {"0000", "S", "0.03", "COMISI\xD3N"}},
        // UTF-8: the accented letter of this file is the replacement character,
        // which no Windows-1252 byte stands for.
        {"oca-12.0-test.n43", "0000000000", 0.00, {0.00, -0.03, -178.33}, "", 0,
         {"0000", "S", "0.03", "COMISI?N"}},
        {"oca-17.0-test.n43", "0000000000", 0.00, {0.00, -0.03, -178.33, 101.96}, "", 0,
         {"0000", "S", "0.03", "COMISI?N"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fichero) + " " + c.cuenta + " " + std::to_string(c.saldo));
        ResultadoN43 r = lee(muestra(c.fichero), c.cuenta, c.saldo);
        // A refused file must also leave no rows, which the empty expected balances check.
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.saltados, c.saltados);
        EXPECT_EQ(saldosIniciales(), c.antes);
        // Cases with no expected fields only check the result and the balances.
        if (c.campos.empty()) continue;
        ASSERT_GT(ds.RecCount(), 0);
        char importe[32];
        // The amount is compared as text with two decimals, so a stored double such as 10.98 need
        // not equal the literal exactly.
        std::snprintf(importe, sizeof importe, "%.2f", numero("IMPORTE"));
        EXPECT_EQ((std::vector<std::string>{texto("ENTIDAD"), texto("ENTSAL"), importe, texto("CONCEPTO1")}), c.campos);
    }
}

TEST_F(Norma43, TheSamplesFieldsBeyondTheBalances) {
    // tryton: every field of its one movement.
    lee(muestra("tryton-aeb43.txt"), "0001414452", 3005.00);
    ASSERT_EQ(ds.RecCount(), 1);
    EXPECT_EQ(texto("OFICINA"), "5398");
    EXPECT_EQ(fecha("FECHAOP"), "2018-03-19");
    EXPECT_EQ(fecha("FECHAVAL"), "2018-03-19");
    EXPECT_EQ(texto("CPTOCOMUN"), "12");
    EXPECT_EQ(texto("CPTOPROPIO"), "408");
    EXPECT_EQ(texto("REFER2"), "5540014387733014");
    EXPECT_EQ(texto("CONCEPTO2"), "EL SCOTT");
    // sequra 2: an alphabetic reference 1 reads as 0, the document as its number;
    // two "23" records give two lines in each concept.
    lee(muestra("sequra-example2.n43"), "6995216857", 86145.71);
    ASSERT_EQ(ds.RecCount(), 4);
    // The document number is larger than a 32-bit int can hold, so it is compared as a double.
    EXPECT_EQ(numero("DOCUM"), 6871166755.0);
    EXPECT_EQ(numero("REFER1"), 0);
    EXPECT_EQ(texto("REFER2"), "A48555633617");
    // Concept lines from successive "23" records are joined with CR LF.
    EXPECT_EQ(texto("CONCEPTO2"), "A48555633617\r\n01826874");
    EXPECT_EQ(fecha("FECHAVAL"), "2025-03-14");
    // oca 9.0: a numeric reference 1.
    lee(muestra("oca-9.0-test.n43"), "0000000000", 0.00);
    // Moves to the second movement of the sample.
    ds.Skip();
    EXPECT_EQ(numero("REFER1"), 975737917);
    EXPECT_EQ(texto("CONCEPTO2"), "TEST PARTNER");

    // The summary of the two-account file: one row per "33".
    DataSet resumen;
    // The sample holds two accounts, each closed by its own "33", so two rows; row 1 belongs to
    // the second account.
    EXPECT_EQ(leeResumenN43(muestra("oca-17.0-testmulti.n43"), 20, resumen), "");
    ASSERT_EQ(resumen.RecCount(), 2);
    EXPECT_EQ(resumen.viewRow(1)[2].asText(), "1000000000");
    EXPECT_EQ(resumen.viewRow(1)[10].asNumber(), 101.96);
    EXPECT_EQ(toIso(resumen.viewRow(1)[3].asDay()), "2016-02-01");
    // A truncated file without "33" has no summary row.
    EXPECT_EQ(leeResumenN43(muestra("sequra-example2.n43"), 20, resumen), "");
    EXPECT_EQ(resumen.RecCount(), 0);
}

TEST_F(Norma43, RecordsAreCutOutOfEveryKindOfFileOrTheFileIsRefused) {
    const std::vector<std::string> luz = extractoLuz();
    std::string sinFinales;
    // With no line ends the reader must cut the text every 80 bytes.
    for (const std::string& r : luz) sinFinales += r;
    std::string cortos;
    // Trailing blanks are cut off each record, which the reader must pad back to 80; the last LF
    // is then dropped with substr.
    for (const std::string& r : luz) cortos += r.substr(0, r.find_last_not_of(' ') + 1) + "\n";
    struct Caso {
        const char* que;
        std::string contenido;
    };
    const std::vector<Caso> leidos = {
        {"CR LF", fichero(luz)},
        {"LF", fichero(luz, "\n")},
        {"CR", fichero(luz, "\r")},
        {"80-byte records without line ends", sinFinales},
        {"records cut short, no line end after the last", cortos.substr(0, cortos.size() - 1)},
        {"blanks past column 80", fichero(luz, "   \r\n")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + fichero(luz)},
    };
    for (const Caso& c : leidos) {
        SCOPED_TRACE(c.que);
        ResultadoN43 r = lee(escribe(c.contenido), "0200051332", 1500.00);
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(ds.RecCount(), 1);
        EXPECT_EQ(texto("CONCEPTO2"), "ELECTRICA SUR SA");
        EXPECT_EQ(numero("IMPORTE"), 123.45);
    }

    // UTF-8 text becomes the program's Windows-1252.
    std::vector<std::string> acentos = luz;
    // This record is not padded to 80 and carries two-byte UTF-8 sequences in the second concept.
    acentos[2] = "2301" + pad("RECIBO LUZ ", 38) + "COMPA\xC3\x91\xC3\x8D" "A EL\xC3\x89" "CTRICA";
    lee(escribe(fichero(acentos)), "0200051332", 1500.00);
    // Each two-byte UTF-8 letter becomes a single Windows-1252 byte.
    EXPECT_EQ(texto("CONCEPTO2"), "COMPA\xD1\xCD" "A EL\xC9" "CTRICA");
    // Windows-1252 text stays as it is.
    acentos[2] = "2301" + pad("RECIBO LUZ ", 38) + "COMPA\xD1\xCD" "A";
    lee(escribe(fichero(acentos)), "0200051332", 1500.00);
    EXPECT_EQ(texto("CONCEPTO2"), "COMPA\xD1\xCD" "A");

    // A record longer than 80 characters refuses the file, naming its line:
    // nothing is read, nothing shifts into the next fields.
    std::vector<std::string> largo = luz;
    // One character over 80 on the third record makes it 81 long.
    largo[2] += "X";
    ResultadoN43 r = lee(escribe(fichero(largo)), "0200051332", 1500.00);
    EXPECT_EQ(ds.RecCount(), 0);
    // The line number counts from 1, and the whole file is refused rather than read up to that
    // line.
    EXPECT_EQ(r.error, ansi(u8"La línea 3 del fichero tiene más de 80 caracteres: no es un fichero de norma 43 válido "
                            u8"y no se ha leído."));
    std::string tryton = slurp(fs::path(muestra("tryton-aeb43.txt")));
    // Finds the end of the second line of the sample, where two characters are then inserted so
    // that line passes 80.
    std::size_t segunda = tryton.find('\n') + 1;
    segunda = tryton.find('\n', segunda);
    tryton.insert(segunda, " 9");
    std::string nombre = escribe(tryton, "alargado.txt");
    std::string cuenta = "0001414452";
    // LOADFILE returns no rows and leaves the refusal in the account argument; only its start is
    // compared.
    EXPECT_EQ(LOADFILE(nombre, cuenta, 3005.00, "1", "5720000001", 20).items().size(), 0u);
    EXPECT_EQ(cuenta.substr(0, 11), ansi(u8"La línea 2 "));
    DataSet resumen;
    // The summary reader applies the same length check and names the same line.
    EXPECT_EQ(leeResumenN43(nombre, 20, resumen).substr(0, 11), ansi(u8"La línea 2 "));
    EXPECT_EQ(resumen.RecCount(), 0);

    // A file that cannot be opened says so, naming it.
    std::string falta = pathToAnsi(dir.path() / "no-existe.n43");
    r = lee(falta, "0200051332", 1500.00);
    EXPECT_EQ(r.error, "No se pudo abrir el fichero " + falta);
    // A folder is refused with the same message as a missing file.
    r = lee(pathToAnsi(dir.path()), "0200051332", 1500.00);
    EXPECT_EQ(r.error, "No se pudo abrir el fichero " + pathToAnsi(dir.path()));
    // One far larger than any statement is refused unread (a sparse file).
    std::string enorme = escribe(fichero(luz), "enorme.n43");
    // The size check comes before any reading, so the extended file leaves no rows.
    fs::resize_file(ansiToPath(enorme), kMaxN43Bytes + 1);
    r = lee(enorme, "0200051332", 1500.00);
    EXPECT_EQ(ds.RecCount(), 0);
    EXPECT_EQ(r.error, "El fichero " + enorme + ansi(u8" ocupa más de 64 MB: no es un extracto de norma 43 que se pueda leer."));
}

TEST_F(Norma43, BlocksMovementsAndConceptsAtTheirEdges) {
    const std::string cuenta = "0200051332";
    // A debit opening balance: key 1 at position 33.
    std::vector<std::string> deudor = extractoLuz();
    // Key 1 at position 33 makes the opening balance a debit, so it reads as -1500.00 and matches
    // a ledger of -1500.00.
    deudor[0] = cabecera(cuenta, "00000000150000", "1");
    // The closing debit balance is 1500.00 plus the 123.45 debit, 1623.45, and the block adds up.
    deudor[3] =
        reg({"33", "2100", "0418", cuenta, "0000100000000012345", "0000000000000000000", "1", "00000000162345"});
    lee(escribe(fichero(deudor)), cuenta, -1500.00);
    ASSERT_EQ(ds.RecCount(), 1);
    EXPECT_EQ(numero("SDOINICIAL"), -1500.00);

    // Three "23" records: three lines in each concept; "24" is ignored.
    std::vector<std::string> tres = extractoLuz();
    // The extra records go between the first concept and the "33" at index 3.
    tres.insert(tres.begin() + 3, {concepto("LINEA DOS", "B", "02"), reg({"2401", "978", "00000000012345"}),
                                   concepto("  LINEA TRES  ", "C", "03")});
    lee(escribe(fichero(tres)), cuenta, 1500.00);
    // Blanks around a concept line are trimmed: "  LINEA TRES  " joins as "LINEA TRES".
    EXPECT_EQ(texto("CONCEPTO1"), "RECIBO LUZ MARZO\r\nLINEA DOS\r\nLINEA TRES");
    EXPECT_EQ(texto("CONCEPTO2"), "ELECTRICA SUR SA\r\nB\r\nC");

    // A block that ends without its "33" at the next "11" keeps its last
    // movement; the other account's block is not read.
    std::vector<std::string> dos = {cabecera(cuenta, "00000000150000"), movimiento("1", "00000000001000"),
                                    movimiento("2", "00000000002000"), cabecera("9999999999", "00000000000000"),
                                    movimiento("2", "00000000099900")};
    lee(escribe(fichero(dos)), cuenta, 1500.00);
    // The block opens at 1500 and a debit of 10 leaves 1490 before the credit of 20; the movement
    // of 999.00 under the other account is not read.
    EXPECT_EQ(saldosIniciales(), (std::vector<double>{1500.00, 1490.00}));

    // Day by day in one file: a later block of the same account, opening
    // where the first closed, goes on from the match found in the first.
    std::vector<std::string> dias = {
        cabecera(cuenta, "00000000150000"), movimiento("1", "00000000001000"),
        pie(cuenta, "0000100000000001000", "0000000000000000000", "00000000149000"),
        cabecera(cuenta, "00000000149000"), movimiento("2", "00000000000500"),
        pie(cuenta, "0000000000000000000", "0000100000000000500", "00000000149500")};
    ResultadoN43 r = lee(escribe(fichero(dias)), cuenta, 1500.00);
    // The second block opens at 1490, where the first closed, so it continues from the match at
    // 1500 and nothing is skipped.
    EXPECT_EQ(saldosIniciales(), (std::vector<double>{1500.00, 1490.00}));
    EXPECT_EQ(r.saltados, 0);
    // Posted up to the first day: the second day is read.
    r = lee(escribe(fichero(dias)), cuenta, 1490.00);
    EXPECT_EQ(saldosIniciales(), (std::vector<double>{1490.00}));

    // Balances agree to the cent however the ledger balance was summed.
    lee(escribe(fichero(extractoLuz())), cuenta, 1499.995);
    EXPECT_EQ(ds.RecCount(), 1);
    lee(escribe(fichero(extractoLuz())), cuenta, 0.1 + 0.2 + 1499.70);
    EXPECT_EQ(ds.RecCount(), 1);
}

// Code page 850, the one most banks write, is told from Windows-1252 by the
// bytes; UTF-8 and 1252 stay as they were read.
TEST_F(Norma43, TheCodePageOfTheTextIsToldByItsBytes) {
    struct Caso {
        const char* que;
        std::string escrito, leido;
    } casos[] = {
        {"850", "PE\xA5" "A C\xA2" "DIGO", "PE\xD1" "A C\xF3" "DIGO"},
        {"850 upper case", "PE\xA5" "A S.L. ELECTRIFICACI\xE0N", "PE\xD1" "A S.L. ELECTRIFICACI\xD3N"},
        {"858 with its euro", "10 \xD5 PE\xA5" "A", "10 \x80 PE\xD1" "A"},
        {"1252", "PE\xD1" "A C\xD3" "DIGO", "PE\xD1" "A C\xD3" "DIGO"},
        {"UTF-8", "PE\xC3\x91" "A C\xC3\x93" "DIGO", "PE\xD1" "A C\xD3" "DIGO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::vector<std::string> luz = extractoLuz();
        // concepto pads the written text to 38 characters, so the guess of the code page rests
        // only on these bytes.
        luz[2] = concepto("RECIBO", c.escrito);
        ResultadoN43 r = lee(escribe(fichero(luz)), "0200051332", 1500.00);
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(ds.RecCount(), 1);
        // Each case is checked with its own error and row count, so one wrong guess does not hide
        // the others.
        EXPECT_EQ(texto("CONCEPTO2"), c.leido);
    }
}

// The bank's own figures are checked before anything is read: a block that
// does not open where the previous block of the account closed (a block
// repeated), or whose movements do not add up to its "33", refuses the file
// naming the line; a wrong count in the "88" is warned about.
TEST_F(Norma43, BlocksThatDoNotAddUpRefuseTheFile) {
    const std::vector<std::string> cuatro = extractoCuatro();  // 1000 to 1055, lines 1 to 6
    std::vector<std::string> repetido = cuatro;
    repetido.insert(repetido.end(), cuatro.begin(), cuatro.end());
    std::vector<std::string> sinUno = cuatro;
    sinUno.erase(sinUno.begin() + 2);  // the debit of 50 lost
    std::vector<std::string> otroSaldo = cuatro;
    // The "33" claims a closing balance of 1060.00 while the movements reach 1055.00.
    otroSaldo[5] = pie("0000000001", "0000200000000005500", "0000200000000011000", "00000000106000");
    std::vector<std::string> siguiente = cuatro;  // a second day that opens where the first closed
    siguiente.push_back(cabecera("0000000001", "00000000105500"));
    siguiente.push_back(movimiento("2", "00000000000100"));
    // The second day opens at 1055.00 and a credit of 1.00 closes it at 1056.00, which adds up.
    siguiente.push_back(pie("0000000001", "0000000000000000000", "0000100000000000100", "00000000105600"));
    std::vector<std::string> ajeno = repetido;  // another account's blocks are its own business
    for (std::string& r : ajeno)
        if (r.rfind("11", 0) == 0 || r.rfind("33", 0) == 0) r.replace(10, 10, "0000000002");

    struct Caso {
        const char* que;
        std::vector<std::string> registros;
        std::string error;
        std::vector<double> antes;
    } casos[] = {
        {"a block repeated", repetido,
         ansi(u8"El bloque de la cuenta de la línea 7 abre con un saldo de 1000,00 y el bloque anterior de la misma "
              u8"cuenta cerró con 1055,00: el fichero repite o salta movimientos y no se ha leído."),
         {}},
        {"a movement lost", sinUno,
         ansi(u8"Los totales de la línea 5 no cuadran con los movimientos del bloque (apuntes al debe: 2, según los "
              u8"movimientos 1; total debe: 55,00, según los movimientos 5,00; saldo final: 1055,00, según los "
              u8"movimientos 1105,00): el fichero está incompleto o dañado y no se ha leído."),
         {}},
        {"another closing balance", otroSaldo,
         ansi(u8"Los totales de la línea 6 no cuadran con los movimientos del bloque (saldo final: 1060,00, según los "
              u8"movimientos 1055,00): el fichero está incompleto o dañado y no se ha leído."),
         {}},
        {"two days that follow", siguiente, "", {1000, 1100, 1050, 1060, 1055}},
        {"another account", ajeno, msgSinApuntes(), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Every case reads with a ledger of 1000.00, the opening balance of extractoCuatro.
        ResultadoN43 r = lee(escribe(fichero(c.registros)), "0000000001", 1000.00);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(saldosIniciales(), c.antes);
    }

    // A "88" that miscounts the records: read, with a warning naming its line.
    std::vector<std::string> mal = extractoLuz();
    // The "88" claims 7 records while 4 come before it.
    mal[4] = reg({"88", "999999999999999999", "000007"});
    std::string cuenta = "0200051332";
    // The file is still read: its one movement comes back and the count only draws a warning.
    EXPECT_EQ(LOADFILE(escribe(fichero(mal)), cuenta, 1500.00, "1", "5720000001", 20).items().size(), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.messages[0].text, ansi(u8"El registro de fin de fichero de la línea 5 cuenta 7 registros y el fichero "
                                        u8"tiene 4 antes de él: compruebe que el fichero está completo."));
    // A refused file tells the script why.
    cuenta = "0000000001";
    EXPECT_EQ(LOADFILE(escribe(fichero(repetido)), cuenta, 1000.00, "1", "5720000001", 20).items().size(), 0u);
    // The refusal reaches the script through the account passed by reference.
    EXPECT_EQ(cuenta.substr(0, 22), "El bloque de la cuenta");
}

TEST_F(Norma43, AmountsAndDates) {
    struct Importe {
        const char* texto;
        double valor;
    };
    // Amounts are 14 digits of cents, all blanks read as 0.00, and a non-digit counts as 0 in its
    // place: 0000000001234X gives 123.40.
    for (const Importe& c : std::vector<Importe>{{"00000000150000", 1500.00},
                                                 {"00000000012345", 123.45},
                                                 {"00000000000001", 0.01},
                                                 {"99999999999999", 999999999999.99},
                                                 {"78889999999999", 788899999999.99},
                                                 {"              ", 0.00},
                                                 {"0000000001234X", 123.40}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(BCOTODECIMAL(c.texto), c.valor);
    }
    // bcoCentimos gives the whole count of cents as an integer.
    EXPECT_EQ(bcoCentimos("99999999999999"), 99999999999999LL);

    struct Fecha {
        const char* texto;
        int periodo;
        const char* iso;
    };
    // The century comes from sigloDe of the period: 991231 with 2013 gives 2099 and 160526 with
    // 1999 gives 1916; a day that does not exist, all zeros, a blank inside or fewer than six
    // digits give no date.
    for (const Fecha& c : std::vector<Fecha>{{"991231", 2013, "2099-12-31"},
                                             {"240229", 2024, "2024-02-29"},
                                             {"230229", 2023, ""},
                                             {"000000", 2024, ""},
                                             {"24 301", 2024, ""},
                                             {"2403", 2024, ""},
                                             {"160526", 1999, "1916-05-26"}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(toIso(BCOTODATE(c.texto, sigloDe(c.periodo))), c.iso);
    }
}

TEST_F(Norma43, ScriptsCallTheReader) {
    std::string f = escribe(fichero(extractoLuz()));
    xbase::Engine engine;
    scripting::ScriptRuntime runtime(engine);
    scripting::registerProgramFunctions(engine);
    scripting::TScript s(runtime);
    // In the script, arrays count from 1: a[1][8] is ENTSAL, a[1][9] IMPORTE and i[1][11] the
    // closing balance of the first "33"; the second LOADFILE, at the closing balance, returns no
    // rows and leaves its message in c2.
    ASSERT_TRUE(s.Compile("FUNCTION Main(cFile)\r\n"
                          "LOCAL c := '0200051332', a := LOADFILE(cFile, @c, 1500, '1', '5720000001')\r\n"
                          "LOCAL c2 := '0200051332', b := LOADFILE(cFile, @c2, 1376.55, '1', '5720000001')\r\n"
                          "LOCAL i := LOADFILEINFO(cFile)\r\n"
                          "RETURN Str(Len(a), 1) + '|' + a[1][8] + '|' + Str(a[1][9], 6, 2) + '|' + c + '|' +"
                          " Str(Len(b), 1) + '|' + c2 + '|' + Str(i[1][11], 8, 2) + '|' +"
                          " Str(BCOTODECIMAL('00000000150000'), 8, 2) + '|' + DToS(BCOTODATE('991231'))\r\n"))
        << s.cError;
    Value v = s.Run("Main", {Value::text(f)});
    // Without a company the century is the current one.
    EXPECT_EQ(v.asText(), "1|S|123.45|0200051332|0|" + msgSinApuntes() + "| 1376.55| 1500.00|20991231")
        << s.cError;
    // A backslash separates folders, as in every file function of scripts.
    std::string barras = f;
    // Forward slashes become backslashes, and the script must give the same result.
    std::replace(barras.begin(), barras.end(), '/', '\\');
    EXPECT_EQ(s.Run("Main", {Value::text(barras)}).asText(), v.asText()) << s.cError;
}

}  // namespace
}  // namespace tallyra::test
