#include "core/round.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tallyra;

TEST(Round, HalfAwayFromZeroOnTheDecimalForm) {
    struct Case {
        double in;
        int dec;
        double out;
    } cases[] = {
        {2.675, 2, 2.68},  {1.005, 2, 1.01},   {-2.5, 0, -3},     {2.5, 0, 3},
        {-1.005, 2, -1.01}, {0.125, 2, 0.13},  {1.234, 2, 1.23},  {9.995, 2, 10.0},
        {1234.5, -1, 1230}, {1235, -1, 1240},  {0.004, 2, 0},     {5e-324, 2, 0},
        {1e20, 2, 1e20},    {0.1 + 0.2, 2, 0.3}, {123456789.125, 2, 123456789.13},
        // Binary sums whose decimal value lies on the half: the noise of the
        // addition (1.2149999999999999) is not a value anybody typed.
        {1.005 + 0.21, 2, 1.22}, {-(1.005 + 0.21), 2, -1.22}, {1.015 + 0.2, 2, 1.22},
        {33.333 * 3, 2, 100.0},  {0.1 + 0.7, 1, 0.8},       {2.675 - 0.0, 2, 2.68},
        {-0.004, 2, 0},          {0.5, 0, 1},               {1.4999999999999, 0, 1},
        // Digits a value really has are kept beyond the noise.
        {0.12345678901234567, 15, 0.123456789012346}, {123.45678901234567, 14, 123.45678901234567},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.dec);
        EXPECT_EQ(Round(c.in, c.dec), c.out);
    }
    EXPECT_TRUE(sameCents(0.1 + 0.2, 0.3));
    EXPECT_FALSE(sameCents(0.30, 0.31));
    EXPECT_TRUE(sameCents(1.005 + 0.21, 1.22));
    // A rounded zero has no sign to print.
    EXPECT_FALSE(std::signbit(Round(-0.004, 2)));
}

TEST(Round, WholeCents) {
    EXPECT_EQ(toCents(1.005), 101);
    EXPECT_EQ(toCents(1.005 + 0.21), 122);
    EXPECT_EQ(toCents(-2.675), -268);
    EXPECT_EQ(toCents(100.0 / 3), 3333);
    EXPECT_EQ(toCents(9999999999.99), 999999999999);
    EXPECT_EQ(toCents(0), 0);
    EXPECT_EQ(fromCents(122), 1.22);
    EXPECT_EQ(fromCents(-268), -2.68);
    EXPECT_EQ(fromCents(toCents(33.333) * 3), 99.99);
}

// Amounts already in cents come back as they are; a thousandth is rounded
// half away from zero, as whole-number arithmetic on the thousandths says.
TEST(Round, ValuesAtTheirDecimalsAndOneDigitMore) {
    for (long long k : {0LL, 1LL, 5LL, 99LL, 100LL, 101LL, 12345LL, 99999999LL, 123456789012LL}) {
        for (long long step = 0; step < 2000; ++step) {
            const long long n = k + step * 7919;
            SCOPED_TRACE(n);
            const double cents = static_cast<double>(n) / 100;
            ASSERT_EQ(Round(cents, 2), cents);
            ASSERT_EQ(Round(-cents, 2), -cents);
            const double thousandths = static_cast<double>(n) / 1000;
            ASSERT_EQ(Round(thousandths, 2), static_cast<double>((n + 5) / 10) / 100);
            ASSERT_EQ(Round(-thousandths, 2), n < 5 ? 0.0 : -static_cast<double>((n + 5) / 10) / 100);
        }
    }
}
