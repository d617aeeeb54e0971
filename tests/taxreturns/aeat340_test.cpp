// The model 340 file: the declarant's totals and period, the book records of
// an issued invoice with surcharge (one per used VAT line), the two tails
// chosen by the book key (an IGIC capital-goods purchase gets key J and the
// received tail), tickets, foreign parties, the cash-basis key Z with its
// collection and payment dates (eight zeros without it), and the marquee.
#include <gtest/gtest.h>

#include "aeat_support.h"
#include "core/interaction.h"
#include "core/text.h"
#include "taxreturns/aeat340.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra {
namespace {

using test::pos;

// F2024-0017: 1000.00 at 21 % with 5.2 % surcharge, 100.00 at 10 %, one empty line.
Fila340 emitida() {
    Fila340 f;
    f.tipo = "R";
    f.fecha = dayNumber(2024, 3, 12);
    f.fechaOp = dayNumber(2024, 3, 10);
    f.numDoc = "F2024-0017";
    f.codIva[0] = 11;
    f.base[0] = 1000;
    f.iva[0] = 210;
    f.rec[0] = 52;
    f.porIva[0] = 21;
    f.porRec[0] = 5.2;
    // A nonzero codIva marks a used VAT line, and each used line becomes its own 500-byte record;
    // later tests set codIva[1] to 0 so each row gives one record.
    f.codIva[1] = 2;
    f.base[1] = 100;
    f.iva[1] = 10;
    f.porIva[1] = 10;
    f.nombre = "Cliente Uno SL";
    f.cif = "B11111111";
    f.cifPais = "ES";
    // The identification key follows the country code, giving "ES1" at positions 76-78.
    f.cifTipo = 1;
    // The register number fills the tail of "IVA-R-0000000001" in both line records.
    f.numReg = 1;
    return f;
}

Fila340 recibidaIgicBienInversion() {
    Fila340 f;
    // A received row (S) with both esIgic and esBi set takes book key J.
    f.tipo = "S";
    f.fecha = f.fechaOp = dayNumber(2024, 3, 20);
    f.numDoc = "P-88";
    f.codIva[0] = 55;
    f.base[0] = 400;
    f.iva[0] = 28;
    f.porIva[0] = 7;
    f.esIgic = true;
    f.esBi = true;
    f.nombre = "Proveedor Canarias";
    f.cif = "B38000000";
    f.cifPais = "ES";
    f.numReg = 4;
    return f;
}

class Aeat340 : public ::testing::Test {
protected:
    // The month defaults to 3 and is written as the period; the progress sink is optional.
    std::string write(const std::vector<Fila340>& filas, int mes = 3, Progress* p = nullptr) {
        ok = GrabaAeat340(pathToAnsi(dir.path() / "B12345678.340"), 2024, mes, 1, test::declarante(), filas, p);
        return slurp(dir.path() / "B12345678.340");
    }
    TempDir dir;
    ScopedRecordingInteraction ui;
    bool ok = false;
};

TEST_F(Aeat340, AnIssuedInvoiceWithSurchargeAndTwoLines) {
    std::string s = write({emitida()});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 1500u);
    EXPECT_EQ(pos(s, 1, 8), "13402024");
    // Two used lines give two records, which the header counts at 138-146 as "000000002".
    EXPECT_EQ(pos(s, 108, 120), "3400000030001");
    EXPECT_EQ(pos(s, 136, 137), "03");
    EXPECT_EQ(pos(s, 138, 146), "000000002");
    // The header base is 1000 + 100 = 1100, the tax 210 + 52 + 10 = 272, and the total 1100 + 272
    // = 1372, all in cents.
    EXPECT_EQ(pos(s, 147, 164), " 00000000000110000");
    EXPECT_EQ(pos(s, 165, 182), " 00000000000027200");
    EXPECT_EQ(pos(s, 183, 200), " 00000000000137200");
    EXPECT_EQ(pos(s, 201, 500), std::string(300, ' '));

    std::string l1 = s.substr(500, 500);
    EXPECT_EQ(pos(l1, 1, 26), "23402024B12345678B11111111");
    EXPECT_EQ(pos(l1, 76, 100), "ES1" + std::string(20, ' ') + "E ");
    EXPECT_EQ(pos(l1, 101, 116), "2024031220240310");
    // A 21 % rate is written as hundredths in five digits: "02100".
    EXPECT_EQ(pos(l1, 117, 121), "02100");
    EXPECT_EQ(pos(l1, 122, 135), " 0000000100000");
    // The tax field holds 262.00, the 210 of VAT plus the 52 of surcharge, and the total 1262.00
    // adds the base of 1000.
    EXPECT_EQ(pos(l1, 136, 149), " 0000000026200");
    EXPECT_EQ(pos(l1, 150, 163), " 0000000126200");
    EXPECT_EQ(pos(l1, 164, 177), " 0000000000000");
    EXPECT_EQ(pos(l1, 178, 217), "F2024-0017" + std::string(30, ' '));
    EXPECT_EQ(pos(l1, 218, 235), "IVA-R-0000000001  ");
    EXPECT_EQ(pos(l1, 236, 245), "0000000101");  // one invoice, one record of breakdown
    EXPECT_EQ(pos(l1, 246, 365), std::string(120, ' '));
    // The surcharge rate 5.2 is written as "00520", and its amount of 52 as 5200 cents.
    EXPECT_EQ(pos(l1, 366, 384), "00520 0000000005200");
    EXPECT_EQ(pos(l1, 385, 444), "0" + std::string(25, ' ') + std::string(34, '0'));
    EXPECT_EQ(pos(l1, 445, 452), "00000000");  // no collection date without key Z
    EXPECT_EQ(pos(l1, 453, 500), "0000000000000" + std::string(35, ' '));

    std::string l2 = s.substr(1000, 500);
    // The 10 % line: rate "01000", base 100, tax 10, total 110.
    EXPECT_EQ(pos(l2, 117, 163), "01000 0000000010000 0000000001000 0000000011000");
    EXPECT_EQ(pos(l2, 218, 235), "IVA-R-0000000001  ");  // the same register number
    EXPECT_EQ(pos(l2, 366, 384), "00000 0000000000000");
}

TEST_F(Aeat340, AReceivedIgicCapitalGoodsInvoiceTakesKeyJAndTheReceivedTail) {
    std::string s = write({recibidaIgicBienInversion()});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 1000u);
    std::string r = s.substr(500);
    // The book key sits at 99 and position 100 stays blank without an operation key.
    EXPECT_EQ(pos(r, 99, 100), "J ");
    EXPECT_EQ(pos(r, 117, 121), "00700");
    // IGIC rows use the "IGI" prefix with the kind S and their own register number 4.
    EXPECT_EQ(pos(r, 218, 235), "IGI-S-0000000004  ");
    EXPECT_EQ(pos(r, 236, 255), "00000000000000000101");
    EXPECT_EQ(pos(r, 256, 335), std::string(80, ' '));
    EXPECT_EQ(pos(r, 336, 349), " 0000000000000");
    EXPECT_EQ(pos(r, 350, 357), "00000000");  // no payment date without key Z
    EXPECT_EQ(pos(r, 358, 370), "0000000000000");
    EXPECT_EQ(pos(r, 371, 500), std::string(130, ' '));
}

// The book key follows from tipo, esIgic and esBi as traced: R→E, R+IGIC→F, S+IGIC→S,
// S+IGIC+capital goods→J, S+capital goods→I, and plain S→R.
TEST_F(Aeat340, BookKeysByKindTaxAndCapitalGoods) {
    Fila340 f;
    f.tipo = "R";
    EXPECT_EQ(claveLibro340(f), "E");
    f.esIgic = true;
    EXPECT_EQ(claveLibro340(f), "F");
    f.tipo = "S";
    EXPECT_EQ(claveLibro340(f), "S");
    f.esBi = true;
    EXPECT_EQ(claveLibro340(f), "J");
    f.esIgic = false;
    EXPECT_EQ(claveLibro340(f), "I");
    f.esBi = false;
    EXPECT_EQ(claveLibro340(f), "R");
}

TEST_F(Aeat340, TicketSummariesForeignPartiesAndCashBasis) {
    Fila340 tiques = emitida();
    // The operation key is written upper-cased: "a" appears as "A" at position 100.
    tiques.claveOp = "a";
    // Tickets 101 to 150 count as 50 (positions 236-243); the first and last numbers fill the two
    // 40-position fields that follow.
    tiques.tiqIni = 101;
    tiques.tiqFin = 150;
    tiques.codIva[1] = 0;
    Fila340 fr = emitida();
    fr.codIva[1] = 0;
    fr.cifPais = "FR";
    fr.cif = "12345678901";
    // A foreign party leaves the Spanish tax id blank and writes country, key 2 and the id with
    // its prefix, "FR12345678901".
    fr.cifTipo = 2;
    Fila340 caja = emitida();
    caja.codIva[1] = 0;
    // Key Z writes the collection date 20240328, the amount 500 in cents and the payment form "C",
    // followed by the bank account.
    caja.claveOp = "Z";
    caja.fecPago = dayNumber(2024, 3, 28);
    caja.ccImporte = 500;
    caja.fPagoHacienda = "C";
    caja.cuentaBancaria = "ES7620770024003102575766";
    caja.chequeBancario = "CHQ-1";
    // With IGIC and capital goods cleared, the received row takes book key R, and its payment date
    // goes in the received tail at 350.
    Fila340 pago = recibidaIgicBienInversion();
    pago.esBi = false;
    pago.esIgic = false;
    pago.claveOp = "Z";
    pago.fecPago = dayNumber(2024, 3, 29);
    pago.ccImporte = 428;
    pago.fPagoHacienda = "T";
    pago.chequeBancario = "CHQ-2";
    // Four rows with one used line each, plus the header, give 2500 bytes, and the header counts 4
    // records.
    std::string s = write({tiques, fr, caja, pago});
    ASSERT_TRUE(ok);
    ASSERT_EQ(s.size(), 2500u);
    EXPECT_EQ(pos(s, 138, 146), "000000004");

    std::string t = s.substr(500, 500);
    EXPECT_EQ(pos(t, 100), "A");
    EXPECT_EQ(pos(t, 236, 243), "00000050");
    EXPECT_EQ(pos(t, 246, 285), std::string(27, '0') + "101" + std::string(10, ' '));
    EXPECT_EQ(pos(t, 286, 325), std::string(27, '0') + "150" + std::string(10, ' '));

    std::string f = s.substr(1000, 500);
    EXPECT_EQ(pos(f, 18, 26), std::string(9, ' '));
    EXPECT_EQ(pos(f, 76, 98), "FR2FR12345678901       ");

    std::string c = s.substr(1500, 500);
    EXPECT_EQ(pos(c, 100), "Z");
    EXPECT_EQ(pos(c, 445, 466), "202403280000000050000C");
    EXPECT_EQ(pos(c, 467, 500), "ES7620770024003102575766" + std::string(10, ' '));

    std::string p = s.substr(2000, 500);
    EXPECT_EQ(pos(p, 99, 100), "RZ");
    EXPECT_EQ(pos(p, 350, 371), "202403290000000042800T");
    EXPECT_EQ(pos(p, 372, 405), "CHQ-2" + std::string(29, ' '));
}

// A tax id stored with its country prefix is written with the prefix once:
// the record of each party against that of a Spanish party without one,
// position by position, with the fields the layout (in the fixtures) gives a
// party abroad.
TEST_F(Aeat340, PrefixedTaxIdsPositionByPosition) {
    // Fills a single declared record straight through llenaRegistro340 and Build, with no file;
    // Build's error text goes into the failure message.
    auto registro = [](const char* cif, const char* pais, int tipo) {
        Fila340 f = emitida();
        f.cif = cif;
        f.cifPais = pais;
        f.cifTipo = tipo;
        TAeatRec340_2 r;
        llenaRegistro340(r, 2024, test::declarante(), f, 1);
        std::string texto, error;
        bool layout = false;
        EXPECT_TRUE(r.Build(texto, error, layout)) << error;
        return texto;
    };
    // The Spanish party without a prefix is the reference against which every case is compared.
    const std::string base = registro("B11111111", "ES", 1);
    ASSERT_EQ(base.size(), 500u);
    ASSERT_EQ(pos(base, 18, 26), "B11111111");
    struct Campo {
        const char* campo;  // as the layout names it
        std::string valor;
    };
    const std::string sinNif(9, ' ');
    struct Caso {
        const char* cif;
        const char* pais;
        int tipo;
        std::vector<Campo> campos;
    } casos[] = {
        {"FR12345678901", "FR", 2,
         {{"declared tax id", sinNif}, {"country code", "FR"}, {"identification key", "2"},
          {"tax id in the country of residence", "FR12345678901       "}}},
        {"12345678901", "FR", 2,
         {{"declared tax id", sinNif}, {"country code", "FR"}, {"identification key", "2"},
          {"tax id in the country of residence", "FR12345678901       "}}},
        {"de123456789", "de", 2,
         {{"declared tax id", sinNif}, {"country code", "DE"}, {"identification key", "2"},
          {"tax id in the country of residence", "DE123456789         "}}},
        {"ESB11111111", "ES", 1, {}},
        {"B11111111", "", 1, {}},
    };
    // Prefixed and bare FR ids give the same record, lower-case "de" is upper-cased, and
    // "ES"-prefixed ids or an empty country match the reference unchanged.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cif);
        std::string esperado = base;
        for (const Campo& k : c.campos) {
            // Looks up a field's 1-based first and last positions by name in the layout fixture;
            // the checks that follow require that the field is found and that the value exactly
            // fills its width, so replace never shifts later positions.
            auto [desde, hasta] = test::posicionesDe("aeat340-layout.md", k.campo);
            ASSERT_GT(desde, 0) << k.campo;
            ASSERT_EQ(static_cast<std::size_t>(hasta - desde + 1), k.valor.size()) << k.campo;
            esperado.replace(static_cast<std::size_t>(desde - 1), k.valor.size(), k.valor);
        }
        std::string texto = registro(c.cif, c.pais, c.tipo);
        ASSERT_EQ(texto.size(), 500u);
        // Comparing position by position makes a failure name the exact position.
        for (int p = 1; p <= 500; ++p)
            EXPECT_EQ(texto[p - 1], esperado[p - 1]) << "position " << p;
    }
}

// Logs each progress call as a pair, with -1 in the slot the call did not set.
struct MarqueeProbe : Progress {
    std::vector<std::pair<int, int>> calls;  // (maximum or -1, value or -1)
    void setMaximum(int m) override { calls.push_back({m, -1}); }
    void setValue(int v) override { calls.push_back({-1, v}); }
};

TEST_F(Aeat340, TheProgressRunsAsAMarqueeAndEndsFullOnlyOnSuccess) {
    MarqueeProbe p;
    write({emitida()}, 3, &p);
    ASSERT_TRUE(ok);
    // On success the bar is set to maximum 0 (marquee), then maximum 1, then filled with value 1.
    EXPECT_EQ(p.calls, (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}, {-1, 1}}));

    MarqueeProbe q;
    Fila340 big = emitida();
    // A base of 1e13 is too wide for its field, so the write fails and the progress ends at value
    // 0 instead.
    big.base[0] = 1e13;
    write({big}, 3, &q);
    EXPECT_FALSE(ok);
    EXPECT_EQ(q.calls, (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}, {-1, 0}}));
    EXPECT_TRUE(test::filesIn(dir.path()).size() <= 1u);  // the first, good file only
}

}  // namespace
}  // namespace tallyra
