/*
 * Converts between calendar dates and signed day numbers, and between those numbers and text.
 * dayNumber goes through the Julian day number and subtracts a fixed offset, and fromDayNumber
 * adds it back, so the two invert each other for any valid date; kEmptyDay stands for no date on
 * both sides. addMonths, toIso and formatDate all work through fromDayNumber, while parseIso and
 * parseDate validate their fields before calling dayNumber. Formats are letter patterns from
 * DateFormat, with an epoch for expanding two-digit years.
 */
#include "core/date.h"

#include <cctype>
#include <cstdio>

namespace tallyra {

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool isLeapYear(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) noexcept {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month gives 0 days, so isValidDate rejects every day of it.
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

bool isValidDate(int y, int m, int d) noexcept {
    // Only years 1 to 9999 are valid; anything outside gives kEmptyDay from dayNumber.
    return y >= 1 && y <= 9999 && d >= 1 && d <= daysInMonth(y, m);
}

namespace {
// Julian day number of a Gregorian date (Fliegel & Van Flandern).
std::int64_t julian(int y, int m, int d) {
    // a is 1 for January and February, which counts them as months 10 and 11 of the year before,
    // so the leap day falls at the end of the counted year.
    std::int64_t a = (14 - m) / 12;
    std::int64_t yy = y + 4800 - a;
    std::int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
constexpr std::int64_t kJulianOffset = 2415019;
}  // namespace

std::int32_t dayNumber(int y, int m, int d) noexcept {
    if (!isValidDate(y, m, d)) return kEmptyDay;
    return static_cast<std::int32_t>(julian(y, m, d) - kJulianOffset);
}

Ymd fromDayNumber(std::int32_t day) noexcept {
    if (day == kEmptyDay) return {};
    std::int64_t j = static_cast<std::int64_t>(day) + kJulianOffset;
    std::int64_t a = j + 32044;
    std::int64_t b = (4 * a + 3) / 146097;
    std::int64_t c = a - 146097 * b / 4;
    std::int64_t d = (4 * c + 3) / 1461;
    std::int64_t e = c - 1461 * d / 4;
    std::int64_t m = (5 * e + 2) / 153;
    Ymd r;
    r.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    // m counts from March as 0; m / 10 is 1 only for January and February, which moves them back
    // to their real month and on to the next year.
    r.month = static_cast<int>(m + 3 - 12 * (m / 10));
    r.year = static_cast<int>(100 * b + d - 4800 + m / 10);
    return r;
}

int dayOfWeek(std::int32_t day) noexcept {
    // 1899-12-30 was a Saturday.
    int w = static_cast<int>(((static_cast<std::int64_t>(day) % 7) + 7 + 6) % 7);
    return w;
}

std::int32_t addMonths(std::int32_t day, int months) noexcept {
    if (day == kEmptyDay) return day;
    Ymd d = fromDayNumber(day);
    int total = d.year * 12 + (d.month - 1) + months;
    int y = total / 12, m = total % 12 + 1;
    int dd = d.day;
    // The day is clamped to the target month's length, so day 31 plus one month lands on 28 or 29
    // of February. A result before year 1 comes back as kEmptyDay.
    if (dd > daysInMonth(y, m)) dd = daysInMonth(y, m);
    return dayNumber(y, m, dd);
}

std::string toIso(std::int32_t day) {
    if (day == kEmptyDay) return {};
    Ymd d = fromDayNumber(day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

namespace {
// Needs exactly n ASCII digits from pos; a sign or a short string fails.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}
}  // namespace

std::optional<std::int32_t> parseIso(std::string_view s) noexcept {
    int y, m, d;
    // Only the first 10 characters are examined, so text with a trailing time part still parses.
    // "-" and "/" are accepted in either place, even mixed.
    if (s.size() < 10) return std::nullopt;
    if ((s[4] != '-' && s[4] != '/') || (s[7] != '-' && s[7] != '/')) return std::nullopt;
    if (!digits(s, 0, 4, y) || !digits(s, 5, 2, m) || !digits(s, 8, 2, d)) return std::nullopt;
    if (!isValidDate(y, m, d)) return std::nullopt;
    return dayNumber(y, m, d);
}

const DateFormat& defaultDateFormat() {
    static const DateFormat f;
    return f;
}

std::string formatDate(std::int32_t day, const DateFormat& f) {
    std::string out = f.format;
    Ymd d = fromDayNumber(day);
    bool empty = day == kEmptyDay;
    // Each run of one letter takes its field, right-aligned, zero-filled.
    for (std::size_t i = 0; i < out.size();) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
        if (c != 'd' && c != 'm' && c != 'y') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < out.size() && std::tolower(static_cast<unsigned char>(out[j])) == c) ++j;
        std::size_t n = j - i;
        int v = c == 'd' ? d.day : c == 'm' ? d.month : d.year;
        for (std::size_t k = 0; k < n; ++k) {
            if (empty) {
                out[j - 1 - k] = ' ';
            } else {
                out[j - 1 - k] = static_cast<char>('0' + v % 10);
                v /= 10;
            }
        }
        i = j;
    }
    return out;
}

int expandYear(int yy, int epoch) noexcept {
    // The result is the first year at or after epoch that ends in yy: with epoch 1950, yy 49 gives
    // 2049 and yy 50 gives 1950.
    int century = epoch / 100 * 100;
    int y = century + yy;
    if (y < epoch) y += 100;
    return y;
}

std::optional<std::int32_t> parseDate(std::string_view s, const DateFormat& f) noexcept {
    // Blank (or only separators) is the empty date.
    bool blank = true;
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) blank = false;
    if (blank) return kEmptyDay;

    // Fields in the order the format gives them; any non-digit separates.
    char order[3];
    int nOrder = 0;
    for (std::size_t i = 0; i < f.format.size() && nOrder < 3; ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f.format[i])));
        // Consecutive repeats of a letter count once, so "dd/mm/yyyy" yields the order d, m, y. A
        // format without three such runs rejects every input.
        if ((c == 'd' || c == 'm' || c == 'y') && (nOrder == 0 || order[nOrder - 1] != c)) order[nOrder++] = c;
    }
    if (nOrder != 3) return std::nullopt;
    int vals[3] = {0, 0, 0};
    int lens[3] = {0, 0, 0};
    int field = 0;
    std::size_t i = 0;
    while (i < s.size() && field < 3) {
        while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            // A digit group longer than 4 digits rejects the text.
            if (i - start >= 4) return std::nullopt;
            vals[field] = vals[field] * 10 + (s[i] - '0');
            ++i;
        }
        // Fewer than three digit groups fails the check below; anything after the third group is
        // ignored.
        if (i == start) break;
        lens[field] = static_cast<int>(i - start);
        ++field;
    }
    if (field != 3) return std::nullopt;
    int y = 0, m = 0, d = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'y') {
            // A year of 1 or 2 digits goes through expandYear, while 3 or 4 digits are taken as
            // written; "5/3/24" under d/m/y gives y = expandYear(24, epoch).
            y = lens[k] <= 2 ? expandYear(vals[k], f.epoch) : vals[k];
        } else if (order[k] == 'm') {
            m = vals[k];
        } else {
            d = vals[k];
        }
    }
    if (!isValidDate(y, m, d)) return std::nullopt;
    return dayNumber(y, m, d);
}

std::string spanishMonthName(int month) {
    static const char* const names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                        "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    // An out-of-range month gives an empty name.
    return month < 1 || month > 12 ? std::string() : std::string(names[month - 1]);
}

}  // namespace tallyra
