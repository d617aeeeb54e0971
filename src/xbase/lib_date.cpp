// Date and time functions of the run-time library. Dates are day numbers
// (core/date.h); texts follow SET DATE and SET EPOCH; month and day names are
// Spanish, capitalised.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "core/date.h"
#include "core/text.h"
#include "xbase/engine.h"
#include "xbase/library.h"

namespace tallyra::xbase {

namespace {

// Returns the local calendar time. When millis is given, it also receives the millisecond part of
// the same clock reading, so the seconds and the milliseconds come from one instant.
std::tm localNow(int* millis = nullptr) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // localtime_r fills the caller's tm instead of a shared static buffer.
    localtime_r(&t, &tm);
    if (millis)
        *millis = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return tm;
}

std::int32_t today() {
    std::tm tm = localNow();
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets before building the day
    // number.
    return dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool isDateLike(const Value& v) { return v.isDate() || v.isTimestamp(); }

// The date argument of functions that default to today.
bool dateArg(Args& a, int i, std::int32_t& day) {
    // A missing argument means today. A present one must be a date or a timestamp; otherwise false
    // lets each caller raise its own error code.
    if (a.isNil(i)) {
        day = today();
        return true;
    }
    if (!isDateLike(a[i])) return false;
    day = a[i].asDay();
    return true;
}

// Shared body of YEAR, MONTH and DAY, where part picks one field of the split date. An empty date
// yields 0 rather than an error.
Value datePart(Args& a, int sub, int (*part)(const Ymd&)) {
    if (!isDateLike(a[0])) return a.argError(sub);
    if (a[0].asDay() == kEmptyDay) return Value::integer(0);
    Ymd d = fromDayNumber(a[0].asDay());
    return Value::integer(part(d));
}

// Formats a count of seconds as hh:mm:ss, with hours wrapping at 100: 3725 gives "01:02:05" and
// 360000 gives "00:00:00".
std::string hms(long long seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    return buf;
}

// Reads up to three colon-separated integers. Fields sscanf cannot read stay 0, so "10:30" gives
// 37800 and text with no leading digits gives 0.
long long secondsOf(const std::string& t) {
    int h = 0, m = 0, s = 0;
    std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s);
    return h * 3600LL + m * 60LL + s;
}

constexpr std::int32_t kMillisPerDay = 86400000;
// Day numbers count from 1899-12-30; the run time's numeric dates are Julian days.
constexpr double kJulianOffset = 2415019.0;

// A timestamp is empty only when both its day and its milliseconds are; an empty day that carries
// a time of day is not.
bool emptyTimestamp(const Value& v) { return v.asDay() == kEmptyDay && v.asMillis() == 0; }

// "hh:mm:ss.fff" and its shorter forms: hh, mm (the one after hh), ss and
// fff (or ff, f: as many digits), anything else as written.
std::string formatTime(std::int32_t ms, const std::string& fmt) {
    std::string out;
    // Example: ms 45296789 splits into 12 h, 34 min, 56 s and 789 ms, and "hh:mm:ss.ff" then gives
    // "12:34:56.78", because the fraction is cut, not rounded.
    int h = ms / 3600000, mi = ms / 60000 % 60, sec = ms / 1000 % 60, milli = ms % 1000;
    bool afterHour = false;
    for (std::size_t i = 0; i < fmt.size();) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        // n counts the run of one letter, ignoring case, so "HH" and "hh" form the same field.
        std::size_t n = 1;
        while (i + n < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[i + n])) == c) ++n;
        char buf[16];
        if (c == 'h') {
            // The width is the run length capped at 2: "h" gives "9", while "hh" and "hhh" give
            // "09".
            std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(std::min<std::size_t>(n, 2)), h);
            out += buf;
            afterHour = true;
        } else if (c == 'm' && afterHour) {
            std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(std::min<std::size_t>(n, 2)), mi);
            out += buf;
        } else if (c == 's') {
            std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(std::min<std::size_t>(n, 2)), sec);
            out += buf;
        } else if (c == 'f') {
            // The milliseconds are always padded to three digits and then the first n are kept, so
            // "f" on 789 gives "7".
            std::snprintf(buf, sizeof buf, "%03d", milli);
            out += std::string(buf).substr(0, std::min<std::size_t>(n, 3));
        } else {
            // Any other run, separators included, is copied as written, in its original case.
            out += fmt.substr(i, n);
        }
        i += n;
    }
    return out;
}

const std::string kTimeFormat = "hh:mm:ss.fff";

// A time of day written hh[:mm[:ss[.fff]]], optionally followed by AM or PM;
// nullopt when it is not one.
std::optional<std::int32_t> parseTime(std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Empty or all-blank text is midnight (0), not a failure.
    std::size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return 0;
    t = t.substr(b);
    // pm is 0 without a suffix, 1 for AM and 2 for PM.
    int pm = 0;
    if (t.size() >= 2) {
        std::string tail = upperAscii(t.substr(t.size() - 2));
        if (tail == "AM" || tail == "PM") {
            pm = tail == "PM" ? 2 : 1;
            // Drops the suffix and the spaces before it, so "2 PM" and "2PM" parse alike.
            t = t.substr(0, t.size() - 2);
            while (!t.empty() && t.back() == ' ') t.pop_back();
        }
    }
    // part holds hour, minute, second and milliseconds; k is the field being read and digits
    // counts its digits.
    int part[4] = {0, 0, 0, 0};
    int k = 0, digits = 0;
    // The loop runs one step past the end with c set to '\0', so the last field is closed by the
    // same branch as a separator.
    for (std::size_t i = 0; i <= t.size(); ++i) {
        char c = i < t.size() ? t[i] : '\0';
        if (c >= '0' && c <= '9') {
            if (k == 3 && digits >= 3) continue;  // more than milliseconds
            part[k] = part[k] * 10 + (c - '0');
            ++digits;
        } else if ((c == ':' && k < 2) || (c == '.' && k == 2) || c == '\0') {
            // ':' is accepted only after the hour or the minute and '.' only after the seconds. An
            // empty field, as in "10::", fails.
            if (digits == 0) return std::nullopt;
            // A short fraction is scaled to milliseconds: ".5" becomes 500 and ".05" becomes 50.
            if (k == 3) while (digits++ < 3) part[3] *= 10;
            if (c == '\0') break;
            ++k;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    // With a suffix the hour must be 1..12. Then 12 AM maps to 0, 12 PM to 12 and 1 PM to 13.
    if (pm) {
        if (part[0] < 1 || part[0] > 12) return std::nullopt;
        part[0] = part[0] % 12 + (pm == 2 ? 12 : 0);
    }
    // Milliseconds need no range check because at most three digits are kept. Example: "2:05:07.5
    // PM" gives ((14*60+5)*60+7)*1000+500 = 50707500.
    if (part[0] > 23 || part[1] > 59 || part[2] > 59) return std::nullopt;
    return ((part[0] * 60 + part[1]) * 60 + part[2]) * 1000 + part[3];
}

Value timestampOf(long long day, long long ms) {
    // Moves whole days of ms into day by floor division, so negative ms borrow. Day 100 with ms -1
    // becomes day 99 with 86399999, and ms 90000000 adds one day and leaves 3600000.
    day += ms >= 0 ? ms / kMillisPerDay : -((-ms + kMillisPerDay - 1) / kMillisPerDay);
    ms = ((ms % kMillisPerDay) + kMillisPerDay) % kMillisPerDay;
    return Value::timestamp(static_cast<std::int32_t>(day), static_cast<std::int32_t>(ms));
}

// True when s holds n digits starting at from. A range past the end is false; n of 0 is true
// whenever from is within the text.
bool allDigits(const std::string& s, std::size_t from, std::size_t n) {
    if (from + n > s.size()) return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Callers check the range with allDigits first, so stoi sees only digits.
int num(const std::string& s, std::size_t from, std::size_t n) { return std::stoi(s.substr(from, n)); }

// ISO 8601 week: its number, the year it belongs to, the day (1 Monday .. 7 Sunday).
int isoWeek(std::int32_t day, int& year, int& weekDay) {
    // dayOfWeek's 0 becomes 7 and 1..6 stay as they are, which makes Monday 1 when dayOfWeek
    // counts from Sunday as 0.
    weekDay = (dayOfWeek(day) + 6) % 7 + 1;
    // The Thursday of the same Monday-based week decides the ISO year, so a Friday on the first of
    // January counts in the previous year's last week.
    std::int32_t thursday = day + (4 - weekDay);
    year = fromDayNumber(thursday).year;
    // The Thursday's distance from 1 January of its year, divided by 7, is the zero-based week; a
    // distance of 365 gives week 53.
    return (thursday - dayNumber(year, 1, 1)) / 7 + 1;
}

}  // namespace

std::string monthName(int m) { return spanishMonthName(m); }

// Takes index 0..6, with Domingo at 0; anything else gives empty text. NTOCDOW passes its argument
// minus 1, so 1 maps to Domingo.
std::string dayName(int w) {
    static const char8_t* names[] = {u8"Domingo", u8"Lunes",   u8"Martes", u8"Miércoles",
                                     u8"Jueves",  u8"Viernes", u8"Sábado"};
    if (w < 0 || w > 6) return {};
    return ansi(names[w]);
}

void registerDateFunctions(Engine& e) {
    e.registerFunction("DATE", [](Args&) -> Value { return Value::date(today()); });
    e.registerFunction("TIME", [](Args&) -> Value {
        std::tm tm = localNow();
        // The current local time of day as hh:mm:ss, through hms.
        return Value::text(hms(tm.tm_hour * 3600LL + tm.tm_min * 60 + tm.tm_sec));
    });
    e.registerFunction("SECONDS", [](Args&) -> Value {
        int ms = 0;
        std::tm tm = localNow(&ms);
        // Seconds since local midnight, with the milliseconds as a fraction.
        double s = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ms / 1000.0;
        return Value::number(s, 0, 2);
    });
    // hb_DateTime() is now; hb_DateTime(y, m, d, [h], [mi], [s], [ms]) builds one.
    e.registerFunction("HB_DATETIME", [](Args& a) -> Value {
        if (a.count() == 0) {
            int ms = 0;
            std::tm tm = localNow(&ms);
            return Value::timestamp(dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                                    (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000 + ms);
        }
        // Arguments 0..2 are year, month and day. The check below treats a kEmptyDay result from
        // dayNumber as an invalid date.
        std::int32_t day = dayNumber(static_cast<int>(a.integer(0)), static_cast<int>(a.integer(1)),
                                     static_cast<int>(a.integer(2)));
        long long h = a.integer(3, 0), mi = a.integer(4, 0);
        double sec = a.number(5, 0);
        long long ms = a.integer(6, 0);
        // Any part out of range gives the empty timestamp rather than an error. Seconds may be
        // fractional: hb_DateTime(y, m, d, 10, 30, 15.25) gives 37800000 + 15250 = 37815250 ms.
        if (day == kEmptyDay || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec >= 60 || ms < 0 || ms > 999)
            return Value::timestamp(kEmptyDay, 0);
        return Value::timestamp(day, static_cast<std::int32_t>((h * 60 + mi) * 60000 + std::llround(sec * 1000) + ms));
    });
    e.registerFunction("HB_MILLISECONDS", [](Args&) -> Value {
        // Counts milliseconds since the system clock's epoch, with no local time zone applied.
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return Value::integer(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    });
    e.registerFunction("YEAR", [](Args& a) { return datePart(a, 1112, [](const Ymd& d) { return d.year; }); });
    e.registerFunction("MONTH", [](Args& a) { return datePart(a, 1113, [](const Ymd& d) { return d.month; }); });
    e.registerFunction("DAY", [](Args& a) { return datePart(a, 1114, [](const Ymd& d) { return d.day; }); });
    e.registerFunction("DOW", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1115);
        // DOW is one-based: the day dayName calls Domingo gives 1, and an empty date gives 0.
        if (a[0].asDay() == kEmptyDay) return Value::integer(0);
        return Value::integer(dayOfWeek(a[0].asDay()) + 1);
    });
    e.registerFunction("CMONTH", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1116);
        if (a[0].asDay() == kEmptyDay) return Value::text("");
        return Value::text(monthName(fromDayNumber(a[0].asDay()).month));
    });
    e.registerFunction("CDOW", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1117);
        if (a[0].asDay() == kEmptyDay) return Value::text("");
        return Value::text(dayName(dayOfWeek(a[0].asDay())));
    });
    e.registerFunction("NTOCMONTH", [](Args& a) -> Value { return Value::text(monthName(static_cast<int>(a.integer(0)))); });
    e.registerFunction("NTOCDOW", [](Args& a) -> Value { return Value::text(dayName(static_cast<int>(a.integer(0)) - 1)); });
    e.registerFunction("DTOC", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1118);
        // The day is formatted by the current SET DATE settings.
        return Value::text(formatDate(a[0].asDay(), a.engine().settings().date));
    });
    e.registerFunction("CTOD", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1119);
        auto d = parseDate(a.text(0), a.engine().settings().date);
        // Text that does not parse gives the empty date, not an error.
        return Value::date(d ? *d : kEmptyDay);
    });
    e.registerFunction("DTOS", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        std::int32_t day = a[0].asDay();
        // Eight spaces keep the result as long as a filled "YYYYMMDD".
        if (day == kEmptyDay) return Value::text("        ");
        Ymd d = fromDayNumber(day);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
        return Value::text(buf);
    });
    e.registerFunction("STOD", [](Args& a) -> Value {
        // Non-text, text shorter than eight characters, or a non-digit among the first eight gives
        // the empty date. Characters after the eighth are ignored.
        if (!a.isText(0) || a.text(0).size() < 8) return Value::emptyDate();
        const std::string& s = a.text(0);
        for (int i = 0; i < 8; ++i)
            if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9') return Value::emptyDate();
        return Value::date(dayNumber(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2))));
    });
    e.registerFunction("HB_DATE", [](Args& a) -> Value {
        if (a.count() == 0) return Value::date(today());
        return Value::date(dayNumber(static_cast<int>(a.integer(0)), static_cast<int>(a.integer(1)),
                                     static_cast<int>(a.integer(2))));
    });
    e.registerFunction("BOM", [](Args& a) -> Value {
        std::int32_t day;
        // A missing argument means today, through dateArg.
        if (!dateArg(a, 0, day)) return a.argError(1116);
        if (day == kEmptyDay) return Value::emptyDate();
        Ymd d = fromDayNumber(day);
        return Value::date(dayNumber(d.year, d.month, 1));
    });
    e.registerFunction("EOM", [](Args& a) -> Value {
        std::int32_t day;
        if (!dateArg(a, 0, day)) return a.argError(1116);
        if (day == kEmptyDay) return Value::emptyDate();
        Ymd d = fromDayNumber(day);
        return Value::date(dayNumber(d.year, d.month, daysInMonth(d.year, d.month)));
    });
    e.registerFunction("ADDMONTH", [](Args& a) -> Value {
        // AddMonth([dDate], nMonths): with one numeric argument, from today.
        std::int32_t day;
        int months;
        // A number first with nothing second is the month count, and the base is today. Otherwise
        // argument 0 is the date (nil meaning today) and argument 1 must be numeric.
        if (a.isNumber(0) && a.isNil(1)) {
            day = today();
            months = static_cast<int>(a.integer(0));
        } else {
            if (!dateArg(a, 0, day) || !a.isNumber(1)) return a.argError(1116);
            months = static_cast<int>(a.integer(1));
        }
        if (day == kEmptyDay) return Value::emptyDate();
        return Value::date(addMonths(day, months));
    });
    e.registerFunction("LASTDAYOM", [](Args& a) -> Value {
        // A numeric first argument is a month of the current year, so the result for month 2
        // depends on whether today's year is a leap year.
        if (a.isNumber(0)) {
            Ymd d = fromDayNumber(today());
            return Value::integer(daysInMonth(d.year, static_cast<int>(a.integer(0))));
        }
        std::int32_t day;
        if (!dateArg(a, 0, day)) return a.argError(1116);
        if (day == kEmptyDay) return Value::integer(0);
        Ymd d = fromDayNumber(day);
        return Value::integer(daysInMonth(d.year, d.month));
    });
    e.registerFunction("QUARTER", [](Args& a) -> Value {
        std::int32_t day;
        if (!dateArg(a, 0, day)) return a.argError(1116);
        if (day == kEmptyDay) return Value::integer(0);
        // Months 1..3 give 1 and 4..6 give 2; month 8 gives 7/3+1 = 3.
        return Value::integer((fromDayNumber(day).month - 1) / 3 + 1);
    });
    e.registerFunction("HB_DTOC", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1118);
        // A copy of the settings, so an explicit format changes this call only and leaves SET DATE
        // as it was.
        DateFormat f = a.engine().settings().date;
        if (a.isText(1)) f.format = a.text(1);
        return Value::text(formatDate(a[0].asDay(), f));
    });
    e.registerFunction("HB_CTOD", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1119);
        DateFormat f = a.engine().settings().date;
        if (a.isText(1)) f.format = a.text(1);
        auto d = parseDate(a.text(0), f);
        return Value::date(d ? *d : kEmptyDay);
    });
    // hb_DToT(dDate, [cTime | nSeconds])
    e.registerFunction("HB_DTOT", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        std::int32_t ms = 0;
        if (a.isText(1)) {
            // Time text that does not parse falls back to midnight.
            auto t = parseTime(a.text(1));
            ms = t ? *t : 0;
        } else if (a.isNumber(1)) {
            // Seconds are clamped at 0 and reduced modulo one day: 90061.5 becomes 3661.5, or
            // 3661500 ms. If rounding reaches a full day, timestampOf carries it into the next
            // day.
            ms = static_cast<std::int32_t>(std::llround(std::fmod(std::max(0.0, a.number(1)), 86400.0) * 1000));
        }
        // The empty date at midnight stays the empty timestamp instead of going through
        // timestampOf.
        if (a[0].asDay() == kEmptyDay && ms == 0) return Value::timestamp(kEmptyDay, 0);
        return timestampOf(a[0].asDay(), ms);
    });
    // hb_TToD(tStamp, [@cTime], [cTimeFormat])
    e.registerFunction("HB_TTOD", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        // Writes the time part into the by-reference second argument, in the third argument's
        // format or kTimeFormat, and returns the date part.
        a.setRef(1, Value::text(formatTime(a[0].asMillis(), a.isText(2) ? a.text(2) : kTimeFormat)));
        return Value::date(a[0].asDay());
    });
    e.registerFunction("HB_TTOC", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        // Only an empty timestamp gives empty text; an empty plain date still goes through
        // formatDate.
        if (a[0].isTimestamp() && emptyTimestamp(a[0])) return Value::text("");
        DateFormat f = a.engine().settings().date;
        // An empty format text falls back to SET DATE, as a missing one does.
        if (a.isText(1) && !a.text(1).empty()) f.format = a.text(1);
        std::string timeFmt = a.isText(2) ? a.text(2) : kTimeFormat;
        std::string out = formatDate(a[0].asDay(), f);
        // An empty time format drops the time and the space before it.
        if (!timeFmt.empty()) out += " " + formatTime(a[0].asMillis(), timeFmt);
        return Value::text(out);
    });
    e.registerFunction("HB_CTOT", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1119);
        DateFormat f = a.engine().settings().date;
        if (a.isText(1) && !a.text(1).empty()) f.format = a.text(1);
        std::string t = a.text(0);
        std::size_t b = t.find_first_not_of(' ');
        if (b == std::string::npos) return Value::timestamp(kEmptyDay, 0);
        // The date ends at the first space after the leading blanks. The rest is time text that
        // parseTime trims, and a missing time part reads as midnight.
        std::size_t sp = t.find(' ', b);
        auto d = parseDate(t.substr(b, sp == std::string::npos ? std::string::npos : sp - b), f);
        auto ms = parseTime(sp == std::string::npos ? std::string() : t.substr(sp));
        // Any parse failure, or a date that parses to the empty day, gives the empty timestamp.
        if (!d || !ms || *d == kEmptyDay) return Value::timestamp(kEmptyDay, 0);
        return Value::timestamp(*d, *ms);
    });
    // "YYYYMMDDhhmmssfff"
    e.registerFunction("HB_TTOS", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        // Seventeen spaces match the length of a filled result: eight date digits and nine from
        // "hhmmssfff".
        if (emptyTimestamp(a[0]) || a[0].asDay() == kEmptyDay) return Value::text(std::string(17, ' '));
        Ymd d = fromDayNumber(a[0].asDay());
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
        return Value::text(buf + formatTime(a[0].asMillis(), "hhmmssfff"));
    });
    e.registerFunction("HB_STOT", [](Args& a) -> Value {
        // Only the first eight characters must be digits; the time fields after them are optional.
        if (!a.isText(0) || !allDigits(a.text(0), 0, 8)) return Value::timestamp(kEmptyDay, 0);
        const std::string& s = a.text(0);
        std::int32_t day = dayNumber(num(s, 0, 4), num(s, 4, 2), num(s, 6, 2));
        if (day == kEmptyDay) return Value::timestamp(kEmptyDay, 0);
        // Each time field is read only when all its digits are present, else it is 0. So
        // "YYYYMMDD14" gives 14:00:00.000, and trailing non-digits are ignored.
        int h = allDigits(s, 8, 2) ? num(s, 8, 2) : 0, mi = allDigits(s, 10, 2) ? num(s, 10, 2) : 0;
        int sec = allDigits(s, 12, 2) ? num(s, 12, 2) : 0, ms = allDigits(s, 14, 3) ? num(s, 14, 3) : 0;
        // Milliseconds need no check, since three digits cannot exceed 999.
        if (h > 23 || mi > 59 || sec > 59) return Value::timestamp(kEmptyDay, 0);
        return Value::timestamp(day, ((h * 60 + mi) * 60 + sec) * 1000 + ms);
    });
    // "YYYY-MM-DD hh:mm:ss.fff"; packed drops zero milliseconds, then zero
    // seconds, and a midnight stamp shows its date alone.
    e.registerFunction("HB_TSTOSTR", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        if (a[0].asDay() == kEmptyDay) return Value::text("");
        std::string out = toIso(a[0].asDay());
        std::int32_t ms = a[0].asMillis();
        if (!a.logical(1, false)) return Value::text(out + " " + formatTime(ms, kTimeFormat));
        if (ms == 0) return Value::text(out);
        // Packed example: 45296000 ms has no milliseconds and gives "12:34:56"; 45240000 has no
        // seconds either and gives "12:34".
        return Value::text(out + " " + formatTime(ms, ms % 1000 ? kTimeFormat : ms % 60000 ? "hh:mm:ss" : "hh:mm"));
    });
    e.registerFunction("HB_STRTOTS", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::timestamp(kEmptyDay, 0);
        std::string s = a.text(0);
        std::size_t b = s.find_first_not_of(' ');
        if (b == std::string::npos) return Value::timestamp(kEmptyDay, 0);
        s = s.substr(b);
        std::optional<std::int32_t> day;
        std::size_t rest;
        // The size test runs before s[4] and s[7] are read. Both separators must be the same
        // character, so "YYYY-MM/DD" is not taken as this form.
        if (allDigits(s, 0, 4) && s.size() >= 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4]) {
            day = parseIso(s.substr(0, 10));
            rest = 10;
        } else if (allDigits(s, 0, 8)) {
            // Eight digits with no separators form a compact date. An invalid one leaves day
            // unset, which fails below.
            std::int32_t d = dayNumber(num(s, 0, 4), num(s, 4, 2), num(s, 6, 2));
            if (d != kEmptyDay) day = d;
            rest = 8;
        } else {
            return Value::timestamp(kEmptyDay, 0);
        }
        // An ISO 'T' between date and time becomes a space, which parseTime then trims.
        if (rest < s.size() && (s[rest] == 'T' || s[rest] == 't')) s[rest] = ' ';
        // An empty remainder parses as midnight.
        auto ms = parseTime(s.substr(rest));
        if (!day || !ms) return Value::timestamp(kEmptyDay, 0);
        return Value::timestamp(*day, *ms);
    });
    e.registerFunction("HB_HOUR", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        // Hour of day from the millisecond part, so 45296789 gives 12.
        return Value::integer(a[0].asMillis() / 3600000);
    });
    e.registerFunction("HB_MINUTE", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        return Value::integer(a[0].asMillis() / 60000 % 60);
    });
    e.registerFunction("HB_SEC", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        // Whole seconds come back as an integer, other values with their fraction: 56789 ms gives
        // 56.789.
        int ms = a[0].asMillis() % 60000;
        if (ms % 1000 == 0) return Value::integer(ms / 1000);
        return Value::number(ms / 1000.0, 0, 3);
    });
    // Julian day and its fraction, and back.
    e.registerFunction("HB_TTON", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        if (a[0].asDay() == kEmptyDay && a[0].asMillis() == 0) return Value::integer(0);
        // Noon on day number d gives d + 2415019.5.
        double n = a[0].asDay() + kJulianOffset + a[0].asMillis() / static_cast<double>(kMillisPerDay);
        return Value::number(n, 0, a.engine().settings().decimals);
    });
    e.registerFunction("HB_NTOT", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1120);
        double n = a.number(0);
        // Zero and negative numbers give the empty timestamp.
        if (n <= 0) return Value::timestamp(kEmptyDay, 0);
        double whole = std::floor(n);
        // The fraction is rounded to milliseconds, so .25 gives 21600000 (06:00). A rounding that
        // reaches 86400000 is carried into the next day by timestampOf.
        long long ms = std::llround((n - whole) * kMillisPerDay);
        return timestampOf(static_cast<long long>(whole - kJulianOffset), ms);
    });
    e.registerFunction("DOY", [](Args& a) -> Value {
        std::int32_t day;
        if (!dateArg(a, 0, day)) return a.argError(1116);
        if (day == kEmptyDay) return Value::integer(0);
        // Day of the year, counting 1 January as 1.
        return Value::integer(day - dayNumber(fromDayNumber(day).year, 1, 1) + 1);
    });
    // Builds one handler per edge, so BOY and EOY share the argument checks; end picks 31 December
    // over 1 January.
    auto yearEdge = [](bool end) {
        return [end](Args& a) -> Value {
            std::int32_t day;
            if (!dateArg(a, 0, day)) return a.argError(1116);
            if (day == kEmptyDay) return Value::emptyDate();
            int y = fromDayNumber(day).year;
            return Value::date(end ? dayNumber(y, 12, 31) : dayNumber(y, 1, 1));
        };
    };
    e.registerFunction("BOY", yearEdge(false));
    e.registerFunction("EOY", yearEdge(true));
    auto quarterEdge = [](bool end) {
        return [end](Args& a) -> Value {
            std::int32_t day;
            if (!dateArg(a, 0, day)) return a.argError(1116);
            if (day == kEmptyDay) return Value::emptyDate();
            Ymd d = fromDayNumber(day);
            // First month of the quarter: month 8 gives 7/3*3+1 = 7, and the end is then the last
            // day of month 9.
            int first = (d.month - 1) / 3 * 3 + 1;
            if (!end) return Value::date(dayNumber(d.year, first, 1));
            return Value::date(dayNumber(d.year, first + 2, daysInMonth(d.year, first + 2)));
        };
    };
    e.registerFunction("BOQ", quarterEdge(false));
    e.registerFunction("EOQ", quarterEdge(true));
    e.registerFunction("ISLEAP", [](Args& a) -> Value {
        // A number is taken as the year itself.
        if (a.isNumber(0)) return Value::logical(isLeapYear(static_cast<int>(a.integer(0))));
        std::int32_t day;
        if (!dateArg(a, 0, day)) return a.argError(1116);
        if (day == kEmptyDay) return Value::logical(false);
        return Value::logical(isLeapYear(fromDayNumber(day).year));
    });
    // hb_Week(dDate, [@nYear], [@nDayOfWeek]): the ISO week.
    e.registerFunction("HB_WEEK", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1116);
        // An empty date zeroes both by-reference arguments as well as the result.
        if (a[0].asDay() == kEmptyDay) {
            a.setRef(1, Value::integer(0));
            a.setRef(2, Value::integer(0));
            return Value::integer(0);
        }
        int year = 0, weekDay = 0;
        int week = isoWeek(a[0].asDay(), year, weekDay);
        a.setRef(1, Value::integer(year));
        a.setRef(2, Value::integer(weekDay));
        return Value::integer(week);
    });
    e.registerFunction("SECS", [](Args& a) -> Value {
        // Non-text gives 0 rather than an error.
        if (!a.isText(0)) return Value::integer(0);
        return Value::integer(secondsOf(a.text(0)));
    });
    // Through hms, so hours wrap at 100.
    e.registerFunction("TSTRING", [](Args& a) -> Value { return Value::text(hms(a.integer(0))); });
    e.registerFunction("ELAPTIME", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1116);
        long long d = secondsOf(a.text(1)) - secondsOf(a.text(0));
        // An end before the start is taken as crossing midnight: "23:00:00" to "01:00:00" gives
        // -79200 + 86400 = 7200, or "02:00:00".
        if (d < 0) d += 86400;
        return Value::text(hms(d));
    });
}

}  // namespace tallyra::xbase
