// Account-code widening, account nature and array sums.
#include <gtest/gtest.h>

#include "services/cuentas.h"

using namespace tallyra;

// Each input is trimmed first. A code shorter than ten characters keeps its first four characters,
// takes zeros, and ends with the rest, so the total is ten: "43012" becomes "4301", five zeros and
// "2", and "430" becomes "430" and seven zeros. These come back only trimmed: codes of ten or more
// characters, all-zero codes, the empty code, and codes led by a letter or a minus sign.
TEST(FormatCuenta, WidensCodesAfterTheirFirstFourCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"430", "4300000000"},         {"4301", "4301000000"},   {"43012", "4301000002"},
        {"4300001", "4300000001"},     {"  572  ", "5720000000"}, {"0430", "0430000000"},
        {"4300000001", "4300000001"},  {"43000000012", "43000000012"},
        {" 4300000000 ", "4300000000"}, {"0", "0"},               {"000", "000"},
        {" Caja ", "Caja"},            {"", ""},                 {"-43", "-43"},
        {"4a", "4a00000000"},
    };
    for (const auto& c : cases) {
        // Puts the input in any failure message, since one test walks the whole table.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FORMATCUENTA(c.in), c.out);
    }
}

// The dot is filled with as many zeros as bring the code to ten: "430.1" is "430", six zeros and
// "1". Without a dot, four or more characters widen as FORMATCUENTA does, and three or fewer stay
// as typed. These also stay as typed: two dots, a letter, nothing before the dot, or more than ten
// digits around the dot.
TEST(CuentaTecleada, TheDotStandsForZerosAndFourCharactersAreWidened) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"430.1", "4300000001"}, {"57.1", "5700000001"},   {"700.", "7000000000"},   {" 57.1 ", "5700000001"},
        {"4.12345", "4000012345"}, {"4300000001.", "4300000001"}, {"4300", "4300000000"}, {"43001", "4300000001"},
        {"4300000001", "4300000001"}, {"430", "430"},       {"57", "57"},             {"Caja", "Caja"},
        {"", ""},                {".25", ".25"},           {"4.3.1", "4.3.1"},       {"43a.1", "43a.1"},
        {"4300.1234567", "4300.1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cuentaTecleada(c.in), c.out);
    }
    // A field whose code is not looked up widens a short one too.
    for (auto [in, out] : {std::pair{"430", "4300000000"}, std::pair{"57.1", "5700000001"}, std::pair{"Caja", "Caja"},
                           std::pair{"4.3.1", "4.3.1"}})
        EXPECT_EQ(cuentaTecleada(in, false), out) << in;
}

// The leading digits decide the nature: "1290000000" gives "H" while "1900000000" gives "D". The
// one-character code and the empty code fall to "D".
TEST(GetTipo, CreditNatureOnlyForTheListedSubgroups) {
    struct Case {
        const char* code;
        const char* tipo;
    } cases[] = {
        {"1290000000", "H"}, {"4000000000", "H"}, {"6000000000", "D"}, {"4300000000", "D"},
        {"1800000000", "H"}, {"1900000000", "D"}, {"4100000000", "H"}, {"4400000000", "D"},
        {"4650000000", "H"}, {"4720000021", "H"}, {"5200000000", "H"}, {"5300000000", "D"},
        {"5720000000", "D"}, {"7000000000", "H"}, {"7800000000", "D"}, {"7900000000", "H"},
        {"2810000000", "D"}, {"4", "D"},          {"", "D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GETTIPO(c.code), c.tipo);
    }
}

TEST(ATotal, SumsNumbersOfAnArrayOrOfOneColumnSkippingTheRest) {
    // Integers and reals count, and the text and empty entries are skipped: 1.5 + 2 - 0.5 gives
    // 3.0.
    Value flat = Value::array({Value::number(1.5), Value::text("x"), Value::integer(2), Value(), Value::number(-0.5)});
    EXPECT_DOUBLE_EQ(ATOTAL(flat), 3.0);

    Value rows = Value::array({
        Value::array({Value::text("a"), Value::number(10.25)}),
        Value::array({Value::text("b")}),  // too short: skipped
        Value::number(99),                 // not a row: skipped
        Value::array({Value::text("c"), Value::text("7")}),
        Value::array({Value::text("d"), Value::number(-0.25)}),
    });
    // The column counts from one: column 2 sums 10.25 and -0.25 to 10.0. The text "7" in that
    // column adds nothing, and the short row and the bare number are passed over.
    EXPECT_DOUBLE_EQ(ATOTAL(rows, 2), 10.0);
    // Column 1 holds only text, so nothing is summed.
    EXPECT_DOUBLE_EQ(ATOTAL(rows, 1), 0.0);
    EXPECT_DOUBLE_EQ(ATOTAL(Value::text("no array")), 0.0);
}
