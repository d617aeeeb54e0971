// Str and Transform pictures: the cases the program's screens and reports use.
#include <gtest/gtest.h>

#include "core/picture.h"

namespace tallyra {
namespace {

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
    EXPECT_EQ(strNumber(1234.567, 8, 2), " 1234.57");
    EXPECT_EQ(strNumber(3.7, 5, 0), "    4");
    EXPECT_EQ(strNumber(123456, 3, 0), "***");
    EXPECT_EQ(strNumber(-0.001, 5, 2), " 0.00");
    d.fixed = true;
    d.decimals = 4;
    EXPECT_EQ(strValue(Value::number(1.5, 0, 1), d), "         1.5000");
}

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

TEST(Picture, TransformTextDatesLogicals) {
    PictureSettings s;
    EXPECT_EQ(transform(Value::text("abc"), "@!", s), "ABC");
    EXPECT_EQ(transform(Value::text("1234"), "@R 99-99", s), "12-34");
    EXPECT_EQ(transform(Value::text("ABCDE"), "XX-XX", s), "AB-DE");
    EXPECT_EQ(transform(Value::text("ab"), "!X!", s), "Ab ");
    EXPECT_EQ(transform(Value::text("abcdef"), "@S3", s), "abc");
    Value d = Value::date(dayNumber(2024, 1, 31));
    EXPECT_EQ(transform(d, "", s), "31-01-2024");
    EXPECT_EQ(transform(d, "@E", s), "31/01/2024");
    EXPECT_EQ(transform(Value::emptyDate(), "@D", s), "  -  -    ");
    EXPECT_EQ(transform(Value::logical(true), "", s), "T");
    EXPECT_EQ(transform(Value::logical(false), "Y", s), "N");
    EXPECT_EQ(transform(Value(), "999", s), "");
}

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
