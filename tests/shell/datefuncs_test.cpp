/*
 * Checks the date helpers that work on day numbers: the first and last day of a year taken from a
 * number, a date, a timestamp or a reference, moving a date into another year, the last day of a
 * month given as a count or as a date, and year-month-day text with a chosen separator. When no
 * valid date follows, the helpers give kEmptyDay or an empty date.
 */
#include "shell/datefuncs.h"

#include <gtest/gtest.h>

#include "core/date.h"

using namespace tallyra;

namespace {
// d shortens dayNumber so the cases read as year, month, day.
std::int32_t d(int y, int m, int dd) { return dayNumber(y, m, dd); }
}  // namespace

TEST(YearDates, FromAYearOrADate) {
    EXPECT_EQ(FIRSTDAYYEAR(Value::integer(2024)), d(2024, 1, 1));
    EXPECT_EQ(LASTDAYYEAR(Value::integer(2024)), d(2024, 12, 31));
    EXPECT_EQ(FIRSTDAYYEAR(Value::number(1900.0)), d(1900, 1, 1));
    EXPECT_EQ(FIRSTDAYYEAR(Value::date(d(2023, 7, 15))), d(2023, 1, 1));
    EXPECT_EQ(LASTDAYYEAR(Value::timestamp(d(2000, 2, 29), 3600000)), d(2000, 12, 31));
    auto cell = std::make_shared<Value>(Value::integer(2031));
    EXPECT_EQ(LASTDAYYEAR(Value::ref(cell)), d(2031, 12, 31));

    // Called with no argument, the helpers use the current year, taken from today's day number.
    int thisYear = fromDayNumber(todayDay()).year;
    EXPECT_EQ(FIRSTDAYYEAR(), d(thisYear, 1, 1));
    EXPECT_EQ(LASTDAYYEAR(), d(thisYear, 12, 31));
    // No valid year: no date.
    EXPECT_EQ(FIRSTDAYYEAR(Value::emptyDate()), kEmptyDay);
    // A year of 10000, like an empty date, gives no date at all.
    EXPECT_EQ(LASTDAYYEAR(Value::integer(10000)), kEmptyDay);
}

// February 29 moved into a year without it gives kEmptyDay rather than some other day; 2100 is
// divisible by 100 but not by 400, so it has no February 29.
TEST(YearDates, ForceYearAcrossLeapYears) {
    struct {
        std::int32_t date;
        int year;
        std::int32_t expected;
    } cases[] = {
        {d(2024, 2, 29), 2023, kEmptyDay},
        {d(2024, 2, 29), 2028, d(2028, 2, 29)},
        {d(2024, 2, 29), 2024, d(2024, 2, 29)},
        {d(2024, 2, 29), 2100, kEmptyDay},  // not a leap year
        {d(1996, 2, 29), 2000, d(2000, 2, 29)},
        {d(2023, 2, 28), 2024, d(2024, 2, 28)},
        {d(2023, 12, 31), 2024, d(2024, 12, 31)},
        {d(2024, 3, 1), 2023, d(2023, 3, 1)},
        {kEmptyDay, 2024, kEmptyDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toIso(c.date) + " -> " + std::to_string(c.year));
        EXPECT_EQ(FORCEYEAR(Value::date(c.date), c.year), c.expected);
    }
    Ymd today = fromDayNumber(todayDay());
    // A Value holding no date is taken as today.
    EXPECT_EQ(FORCEYEAR(Value(), today.year), todayDay());
}

TEST(MonthDates, LastDay) {
    struct {
        std::int32_t date;
        int day;
    } cases[] = {
        {d(2024, 2, 10), 29}, {d(2023, 2, 28), 28}, {d(2000, 2, 1), 29},
        {d(1900, 2, 1), 28},  {d(2023, 4, 30), 30}, {d(2023, 12, 1), 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toIso(c.date));
        // Without the flag the result is the day count of the month; with true it is that day as a
        // date in the same month and year.
        Value n = LASTDAY(c.date);
        ASSERT_TRUE(n.isNumber());
        EXPECT_EQ(n.asInteger(), c.day);
        Value date = LASTDAY(c.date, true);
        ASSERT_TRUE(date.isDate());
        Ymd ymd = fromDayNumber(c.date);
        EXPECT_EQ(date.asDay(), d(ymd.year, ymd.month, c.day));
    }
    // The empty date gives 0 days, or an empty date when the flag is set.
    EXPECT_EQ(LASTDAY(kEmptyDay).asInteger(), 0);
    EXPECT_TRUE(LASTDAY(kEmptyDay, true).isEmptyDate());
}

TEST(MonthDates, YearMonthDayText) {
    EXPECT_EQ(DTOSSEP(d(2024, 2, 9)), "2024-02-09");
    // The year is padded to four digits, so 987 becomes "0987".
    EXPECT_EQ(DTOSSEP(d(987, 12, 31), "/"), "0987/12/31");
    EXPECT_EQ(DTOSSEP(d(2024, 2, 9), ""), "20240209");
    // An empty date keeps each separator and puts a single space in each part.
    EXPECT_EQ(DTOSSEP(kEmptyDay), " - - ");
    EXPECT_EQ(DTOSSEP(kEmptyDay, ""), "   ");
}
