/*
 * Checks the calendar functions. Day numbers count from 1899-12-30 as day 0, and kEmptyDay stands
 * for a blank or impossible date. Also covered are the leap-year and month-length rules, month
 * arithmetic that clamps to the month's end, and the two text forms: ISO year-first, and the
 * screen's day-first form with a two-digit-year pivot.
 */
#include "core/date.h"

#include <gtest/gtest.h>

using namespace tallyra;

TEST(Date, DayNumbersFollowTheJulianOffset) {
    EXPECT_EQ(dayNumber(1899, 12, 30), 0);
    EXPECT_EQ(dayNumber(2018, 3, 31), 43190);
    // The 275 days between these two dates are April to December: 30+31+30+31+31+30+31+30+31.
    EXPECT_EQ(dayNumber(2018, 12, 31), 43465);
    EXPECT_EQ(dayNumber(2018, 2, 29), kEmptyDay);
    EXPECT_EQ(fromDayNumber(43190).year, 2018);
    EXPECT_EQ(fromDayNumber(kEmptyDay).year, 0);
    // Every 37th day, from before day 0 to past 80000, must survive a split into year, month and
    // day and the trip back.
    for (int d = -1000; d < 80000; d += 37) {
        Ymd y = fromDayNumber(d);
        ASSERT_EQ(dayNumber(y.year, y.month, y.day), d);
    }
}

TEST(Date, CalendarRules) {
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(2023, 13), 0);
    EXPECT_EQ(dayOfWeek(dayNumber(2026, 12, 14)), 1);  // a Monday
    // A day past the target month's end is pulled back to that month's last day. January 31 plus
    // one month gives February 29 in 2024, and March 31 minus thirteen months gives February 28 in
    // 2023.
    EXPECT_EQ(addMonths(dayNumber(2024, 1, 31), 1), dayNumber(2024, 2, 29));
    EXPECT_EQ(addMonths(dayNumber(2024, 3, 31), -13), dayNumber(2023, 2, 28));
}

TEST(Date, IsoText) {
    EXPECT_EQ(toIso(43190), "2018-03-31");
    EXPECT_EQ(toIso(kEmptyDay), "");
    EXPECT_EQ(parseIso("2018-03-31"), 43190);
    // A slash is accepted as the separator, but the year must still come first.
    EXPECT_EQ(parseIso("2018/12/31"), 43465);
    EXPECT_EQ(parseIso("2018-02-30"), std::nullopt);
    EXPECT_EQ(parseIso("31-12-2018"), std::nullopt);
}

TEST(Date, ScreenText) {
    EXPECT_EQ(formatDate(43190), "31-03-2018");
    EXPECT_EQ(formatDate(kEmptyDay), "  -  -    ");
    // Two-digit years fall in 1960 to 2059, so 60 gives 1960 and 59 gives 2059. Blank text, masked
    // or empty, reads as the empty date, while text that is no date gives nullopt.
    struct Case {
        const char* text;
        std::optional<std::int32_t> day;
    } cases[] = {
        {"31-03-2018", 43190},
        {"31/03/2018", 43190},
        {"31-12-18", dayNumber(2018, 12, 31)},  // pivot 1960
        {"01-01-60", dayNumber(1960, 1, 1)},
        {"31-12-59", dayNumber(2059, 12, 31)},
        {"  -  -    ", kEmptyDay},
        {"", kEmptyDay},
        {"30-02-2020", std::nullopt},
        {"12-2020", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDate(c.text), c.day);
    }
    DateFormat us{"mm/dd/yyyy", 1960};
    EXPECT_EQ(formatDate(43190, us), "03/31/2018");
    EXPECT_EQ(parseDate("03/31/2018", us), 43190);
}
