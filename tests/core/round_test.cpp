#include "core/round.h"

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.dec);
        EXPECT_EQ(Round(c.in, c.dec), c.out);
    }
    EXPECT_TRUE(sameCents(0.1 + 0.2, 0.3));
    EXPECT_FALSE(sameCents(0.30, 0.31));
}
