/*
 * Implements the pages' date helpers over day numbers, using core/date.h to convert to and from
 * year, month and day. yearOf lets the year helpers accept either a year number or a date, and
 * todayDay supplies today's date where the input is nil.
 */
#include "shell/datefuncs.h"

#include <cstdio>
#include <ctime>

#include "core/date.h"

namespace tallyra {

namespace {

// The year a value stands for: a number is a year, a date gives its own.
int yearOf(const Value& v) {
    const Value& x = v.deref();
    // A number is the year itself: year y gives dayNumber(y, 1, 1) in FIRSTDAYYEAR.
    if (x.isNumber()) return static_cast<int>(x.asInteger());
    if (x.isDate() || x.isTimestamp()) return fromDayNumber(x.asDay()).year;
    // Anything else, nil included, means the current year, so FIRSTDAYYEAR() gives 1 January of
    // this year.
    return fromDayNumber(todayDay()).year;
}

}  // namespace

std::int32_t todayDay() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r converts using the local time zone; tm_year counts from 1900 and tm_mon from 0,
    // hence the adjustments.
    localtime_r(&now, &local);
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::int32_t FIRSTDAYYEAR(const Value& yearOrDate) { return dayNumber(yearOf(yearOrDate), 1, 1); }

std::int32_t LASTDAYYEAR(const Value& yearOrDate) { return dayNumber(yearOf(yearOrDate), 12, 31); }

std::int32_t FORCEYEAR(const Value& date, int year) {
    const Value& x = date.deref();
    std::int32_t day = x.isNil() ? todayDay() : x.asDay();
    Ymd d = fromDayNumber(day);
    // A date already in the target year is returned unchanged, without a round trip through
    // dayNumber.
    if (day != kEmptyDay && d.year == year) return day;
    // dayNumber answers the empty date for a day that does not exist in `year`.
    return dayNumber(year, d.month, d.day);
}

Value LASTDAY(std::int32_t day, bool wantDate) {
    // The empty date is answered without decoding it.
    if (day == kEmptyDay) return wantDate ? Value::emptyDate() : Value::integer(0);
    Ymd d = fromDayNumber(day);
    // daysInMonth takes the year, so the length of February follows leap years.
    int last = daysInMonth(d.year, d.month);
    return wantDate ? Value::date(dayNumber(d.year, d.month, last)) : Value::integer(last);
}

std::string DTOSSEP(std::int32_t day, std::string_view separator) {
    std::string sep(separator);
    // The empty date keeps the layout with blanks in place of digits, e.g. " - - " with the
    // default separator.
    if (day == kEmptyDay) return " " + sep + " " + sep + " ";
    Ymd d = fromDayNumber(day);
    char year[8], month[4], dd[4];
    // Zero padding keeps the widths fixed, so month 3 and day 7 become "03" and "07" and the text
    // sorts as the date does.
    std::snprintf(year, sizeof year, "%04d", d.year);
    std::snprintf(month, sizeof month, "%02d", d.month);
    std::snprintf(dd, sizeof dd, "%02d", d.day);
    return year + sep + month + sep + dd;
}

}  // namespace tallyra
