// Calendar dates as day numbers: days since 1899-12-30 (Julian day - 2415019).
// The empty date is kEmptyDay (Julian day 0). Conversion to and from the texts
// the program uses: 'YYYY-MM-DD' at the database boundary, dd-mm-yyyy on screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool isLeapYear(int year) noexcept;
int daysInMonth(int year, int month) noexcept;  // 0 for a month outside 1-12
bool isValidDate(int year, int month, int day) noexcept;

// Day number of a valid calendar date; kEmptyDay when the date is not valid.
std::int32_t dayNumber(int year, int month, int day) noexcept;
// The calendar date of a day number; all zero for the empty date.
Ymd fromDayNumber(std::int32_t day) noexcept;
// 0 = Sunday ... 6 = Saturday.
int dayOfWeek(std::int32_t day) noexcept;
// Adds months keeping the day, clamped to the end of the target month.
std::int32_t addMonths(std::int32_t day, int months) noexcept;

// 'YYYY-MM-DD'; the empty date gives "".
std::string toIso(std::int32_t day);
// The Spanish month name, capitalised ("Enero"); "" out of 1-12.
std::string spanishMonthName(int month);
// 'YYYY-MM-DD' (or with "/"), characters 1-4, 6-7, 9-10; nullopt when not a valid date.
std::optional<std::int32_t> parseIso(std::string_view s) noexcept;

// Date texts under a format such as "dd-mm-yyyy" (the program's default) and a
// two-digit-year epoch: with 1960, "60".."99" are 1960-1999 and "00".."59" 2000-2059.
struct DateFormat {
    std::string format = "dd-mm-yyyy";
    int epoch = 1960;
};
const DateFormat& defaultDateFormat();

// The empty date shows as the format with its letters blanked ("  -  -    ").
std::string formatDate(std::int32_t day, const DateFormat& f = defaultDateFormat());
// Reads a date typed in the format; two-digit years go through the epoch pivot.
// Blank input gives the empty date; nullopt when the text is not a valid date.
std::optional<std::int32_t> parseDate(std::string_view s, const DateFormat& f = defaultDateFormat()) noexcept;
// A two-digit year under the pivot: the first year >= epoch that ends in yy.
int expandYear(int yy, int epoch) noexcept;

}  // namespace tallyra
