// Date and time functions of the run-time library. Dates are day numbers
// (core/date.h); texts follow SET DATE and SET EPOCH; month and day names are
// Spanish, capitalised.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/date.h"
#include "core/text.h"
#include "xbase/engine.h"
#include "xbase/library.h"

namespace tallyra::xbase {

namespace {

std::tm localNow(int* millis = nullptr) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (millis)
        *millis = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return tm;
}

std::int32_t today() {
    std::tm tm = localNow();
    return dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool isDateLike(const Value& v) { return v.isDate() || v.isTimestamp(); }

// The date argument of functions that default to today.
bool dateArg(Args& a, int i, std::int32_t& day) {
    if (a.isNil(i)) {
        day = today();
        return true;
    }
    if (!isDateLike(a[i])) return false;
    day = a[i].asDay();
    return true;
}

Value datePart(Args& a, int sub, int (*part)(const Ymd&)) {
    if (!isDateLike(a[0])) return a.argError(sub);
    if (a[0].asDay() == kEmptyDay) return Value::integer(0);
    Ymd d = fromDayNumber(a[0].asDay());
    return Value::integer(part(d));
}

std::string hms(long long seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    return buf;
}

long long secondsOf(const std::string& t) {
    int h = 0, m = 0, s = 0;
    std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s);
    return h * 3600LL + m * 60LL + s;
}

}  // namespace

std::string monthName(int m) {
    static const char8_t* names[] = {u8"Enero", u8"Febrero", u8"Marzo",      u8"Abril",   u8"Mayo",      u8"Junio",
                                     u8"Julio", u8"Agosto",  u8"Septiembre", u8"Octubre", u8"Noviembre", u8"Diciembre"};
    if (m < 1 || m > 12) return {};
    return ansi(names[m - 1]);
}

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
        return Value::text(hms(tm.tm_hour * 3600LL + tm.tm_min * 60 + tm.tm_sec));
    });
    e.registerFunction("SECONDS", [](Args&) -> Value {
        int ms = 0;
        std::tm tm = localNow(&ms);
        double s = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ms / 1000.0;
        return Value::number(s, 0, 2);
    });
    e.registerFunction("HB_DATETIME", [](Args&) -> Value {
        int ms = 0;
        std::tm tm = localNow(&ms);
        return Value::timestamp(dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                                (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000 + ms);
    });
    e.registerFunction("YEAR", [](Args& a) { return datePart(a, 1112, [](const Ymd& d) { return d.year; }); });
    e.registerFunction("MONTH", [](Args& a) { return datePart(a, 1113, [](const Ymd& d) { return d.month; }); });
    e.registerFunction("DAY", [](Args& a) { return datePart(a, 1114, [](const Ymd& d) { return d.day; }); });
    e.registerFunction("DOW", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1115);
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
        return Value::text(formatDate(a[0].asDay(), a.engine().settings().date));
    });
    e.registerFunction("CTOD", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1119);
        auto d = parseDate(a.text(0), a.engine().settings().date);
        return Value::date(d ? *d : kEmptyDay);
    });
    e.registerFunction("DTOS", [](Args& a) -> Value {
        if (!isDateLike(a[0])) return a.argError(1120);
        std::int32_t day = a[0].asDay();
        if (day == kEmptyDay) return Value::text("        ");
        Ymd d = fromDayNumber(day);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
        return Value::text(buf);
    });
    e.registerFunction("STOD", [](Args& a) -> Value {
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
        return Value::integer((fromDayNumber(day).month - 1) / 3 + 1);
    });
    e.registerFunction("SECS", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::integer(0);
        return Value::integer(secondsOf(a.text(0)));
    });
    e.registerFunction("TSTRING", [](Args& a) -> Value { return Value::text(hms(a.integer(0))); });
    e.registerFunction("ELAPTIME", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1116);
        long long d = secondsOf(a.text(1)) - secondsOf(a.text(0));
        if (d < 0) d += 86400;
        return Value::text(hms(d));
    });
}

}  // namespace tallyra::xbase
