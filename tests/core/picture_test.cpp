// Str and Transform pictures: the cases the program's screens and reports use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/picture.h"
#include "core/round.h"

namespace tallyra {
namespace {

// With no width of its own, a number gets ten places for the whole part, plus a point and its
// decimals. So 10/3 at two decimals is 13 wide and 2.5 at one decimal is 12 wide. An integer gets
// ten places, but one of eleven digits gets twenty.
TEST(Picture, StrWidthRules) {
    NumberDisplay d;
    struct Case {
        Value v;
        std::string expected;
    } cases[] = {
        {Value::integer(10), "        10"},
        {Value::number(10.0 / 3, 0, 2), "         3.33"},
        {Value::number(10.0 / 3), "         3.33"},  // no decimals of its own: SET DECIMALS
        {Value::number(3.14, 1, 2), "3.14"},
        {Value::number(2.5, 0, 1), "         2.5"},
        {Value::integer(-5), "        -5"},
        {Value::integer(12345678901LL), "         12345678901"},
        {Value::number(2.675, 0, 2), "         2.68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(strValue(c.v, d), c.expected);
    }
    // strNumber takes width and decimals directly. A number too wide for its width fills it with
    // asterisks, and a value that rounds to zero loses its minus sign.
    EXPECT_EQ(strNumber(1234.567, 8, 2), " 1234.57");
    EXPECT_EQ(strNumber(3.7, 5, 0), "    4");
    EXPECT_EQ(strNumber(123456, 3, 0), "***");
    EXPECT_EQ(strNumber(-0.001, 5, 2), " 0.00");
    // Fixed decimals override the value's own: 1.5 shows four decimals and, with ten whole places
    // and the point, is 15 wide.
    d.fixed = true;
    d.decimals = 4;
    EXPECT_EQ(strValue(Value::number(1.5, 0, 1), d), "         1.5000");
}

// Under @E the thousands and decimal marks swap. Overflow fills with asterisks, including when a
// minus needs a slot the picture lacks. @L pads with zeros, @( and @) bracket negatives, @C and @X
// add CR and DB, and @B left-justifies.
TEST(Picture, TransformNumbers) {
    PictureSettings s;
    struct Case {
        double n;
        const char* pic;
        const char* expected;
    } cases[] = {
        {1234567.891, "@E 999,999,999.99", "  1.234.567,89"},
        {-1234.5, "@E 999,999,999.99", "     -1.234,50"},
        {1234.5, "999,999.99", "  1,234.50"},
        {0.5, "999.99", "  0.50"},
        {0, "@Z 999.99", "      "},
        {-5, "999", " -5"},
        {1234, "99", "**"},
        {-123, "999", "***"},
        {12, "@L 9999", "0012"},
        {-12, "@( 9999", "( 12)"},
        {-12, "@) 9999", " (12)"},
        {5, "@C 99", " 5 CR"},
        {-5, "@X 99", " 5 DB"},
        {42, "@B 9999", "42  "},
        {1234.5, "@E", "      1234,50"},
        {7, "$$$9", "$$$7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pic) + " " + std::to_string(c.n));
        Value v = Value::number(c.n);
        EXPECT_EQ(transform(v, c.pic, s), c.expected);
    }
}

// Numbers are printed from their rounded whole units where that is exact;
// the digits stay those printf gives for the rounded value.
TEST(Picture, DigitsAreThoseOfTheRoundedValue) {
    // The expected text is printf's digits for the magnitude after rounding, with a minus only if
    // a nonzero digit remains. It is right-aligned in the width, or all asterisks when too long.
    auto reference = [](double n, int width, int decimals) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, Round(std::fabs(n), decimals));
        std::string digits = buf;
        if (n < 0 && digits.find_first_not_of("0.") != std::string::npos) digits.insert(digits.begin(), '-');
        if (static_cast<int>(digits.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
        return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
    };
    std::vector<double> values{0.0,     -0.0,      0.5,       1.5,       2.5,      -2.5,     2.675,    1.005,
                               -1.005,  0.001,     0.004999,  0.005,     -0.005,   1e-9,     123.456,  99999999.99,
                               1e12,    1e13 + .01, 9.99999999999e14, 1e15, 1.23456789e15, 1e16, 4.5e17, 1e300,
                               -7.125,  1234567.891, 0.1 + 0.2, 1.0 / 3,  2.0 / 3,  -1e14 - 0.07};
    std::uint64_t seed = 42;
    // A fixed-seed linear congruential step, so every run draws the same values; the shift keeps
    // the top 53 bits, which a double holds exactly.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    // Each round adds three values: a whole-cent amount below a trillion, a ratio of two large
    // integers, and a number below 1000 divided by a power of two up to 2048. The last kind gives
    // exact binary fractions that land on rounding halves.
    for (int i = 0; i < 3000; ++i) {
        const double cents = static_cast<double>(next() % 100000000000000ull) / 100.0;  // amounts
        const double any = static_cast<double>(next()) / static_cast<double>(1 + next() % 1000000000ull);
        values.push_back(i % 2 ? cents : -cents);
        values.push_back(i % 3 ? any : -any);
        values.push_back(std::ldexp(static_cast<double>(next() % 1000), -static_cast<int>(next() % 12)));  // halves
    }
    // Each value is tried at 0 to 10 decimals in a 40-wide field.
    for (double n : values)
        for (int decimals = 0; decimals <= 10; ++decimals) {
            SCOPED_TRACE(std::to_string(n) + " at " + std::to_string(decimals));
            EXPECT_EQ(strNumber(n, 40, decimals), reference(n, 40, decimals));
        }
    EXPECT_EQ(transform(Value::number(-1234567.891), "@E 99,999,999.99", PictureSettings{}), "-1.234.567,89");
    EXPECT_EQ(transform(Value::number(0.004), "@E 99,999,999.99", PictureSettings{}), "         0,00");
}

// Pictures are kept read from cell to cell, and what a zero shows under
// each: more pictures than are kept, in any order, still give each its own
// texts.
TEST(Picture, KeptPicturesGiveTheirOwnTexts) {
    const PictureSettings s;
    struct Case {
        const char* pic;
        const char* negative;  // -1234.5
        const char* zero;      // 0 and -0
    };
    const std::vector<Case> cases{
        {"@E 99,999.99", "-1.234,50", "     0,00"},   {"99,999.99", "-1,234.50", "     0.00"},
        {"@( 9999", "(1235)", "   0"},                 {"@X 9999.9", "1234.5 DB", "   0.0"},
        {"@Z 999999", " -1235", "      "},              {"@L 9999999", "*******", "0000000"},
        {"@E 9,999,999", "   -1.235", "        0"},     {"999999.999", " -1234.500", "     0.000"},
        {"@S4 99999", "-123", "    "},                  {"@B 999999", "-1235 ", "0     "},
        {"", "     -1234.50", "         0.00"}};
    // There are 11 pictures, a prime, so strides 1, 2 and 3 each visit every one of them, in a
    // different order each round.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[(i * (round + 1)) % cases.size()];
            SCOPED_TRACE(c.pic);
            EXPECT_EQ(transform(Value::number(-1234.5), c.pic, s), c.negative);
            EXPECT_EQ(transform(Value::number(0), c.pic, s), c.zero);
            // Negative zero must show exactly as 0 does, with no minus.
            EXPECT_EQ(transform(Value::number(-0.0), c.pic, s), c.zero);
        }
}

TEST(Picture, TransformTextDatesLogicals) {
    PictureSettings s;
    EXPECT_EQ(transform(Value::text("abc"), "@!", s), "ABC");
    EXPECT_EQ(transform(Value::text("1234"), "@R 99-99", s), "12-34");
    // Without @R, a literal in the picture takes the place of a text character, so C is lost under
    // the dash.
    EXPECT_EQ(transform(Value::text("ABCDE"), "XX-XX", s), "AB-DE");
    // ! upper-cases its position, X copies it, and a position past the end of the text becomes a
    // space.
    EXPECT_EQ(transform(Value::text("ab"), "!X!", s), "Ab ");
    EXPECT_EQ(transform(Value::text("abcdef"), "@S3", s), "abc");
    Value d = Value::date(dayNumber(2024, 1, 31));
    EXPECT_EQ(transform(d, "", s), "31-01-2024");
    EXPECT_EQ(transform(d, "@E", s), "31/01/2024");
    EXPECT_EQ(transform(Value::emptyDate(), "@D", s), "  -  -    ");
    EXPECT_EQ(transform(Value::logical(true), "", s), "T");
    EXPECT_EQ(transform(Value::logical(false), "Y", s), "N");
    // A nil value gives empty text whatever the picture.
    EXPECT_EQ(transform(Value(), "999", s), "");
}

// Reading follows the picture's own marks: under @E the dot groups thousands and the comma is
// decimal. Parentheses and DB make a negative, empty text is zero, and a stray letter gives
// nullopt.
TEST(Picture, ReadsBackTypedNumbers) {
    struct Case {
        const char* text;
        const char* pic;
        std::optional<double> expected;
    } cases[] = {
        {"  1.234.567,89", "@E 999,999,999.99", 1234567.89},
        {"-1.234,5", "@E 999,999.99", -1234.5},
        {"1,234.50", "999,999.99", 1234.5},
        {"(12)", "@( 9999", -12},
        {" 5 DB", "@X 99", -5},
        {"", "999.99", 0},
        {"12a", "999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parsePictureNumber(c.text, c.pic);
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (r) {
            EXPECT_DOUBLE_EQ(*r, *c.expected);
        }
    }
}

}  // namespace
}  // namespace tallyra
