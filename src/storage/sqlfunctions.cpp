// The program's scalar functions. The fourteen date and text functions never
// raise an SQL error on odd input: what is not a date gives 0, the empty date
// or a blank date text, and what is not a number counts as 0. rechaza raises
// on purpose.
#include "storage/sqlfunctions.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "storage/collations.h"

namespace tallyra {

namespace {

std::mutex gFormatMutex;
DateFormat gFormat;

const std::int32_t kFirstDay = dayNumber(1, 1, 1);
const std::int32_t kLastDay = dayNumber(9999, 12, 31);

std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    int n = sqlite3_value_bytes(v);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

void resultText(sqlite3_context* ctx, std::string_view s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool isNumeric(sqlite3_value* v) {
    int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A numeric argument as a day number (its integer part); nullopt when it is
// outside the calendar.
std::optional<std::int32_t> dayOfNumber(sqlite3_value* v) {
    double d = std::trunc(sqlite3_value_double(v));
    if (std::isnan(d) || d < INT32_MIN || d > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(d);
}

bool inCalendar(std::int32_t day) { return day >= kFirstDay && day <= kLastDay; }

bool digitsAt(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// 'YYYY-MM-DD' with "-" at characters 5 and 8 and a valid date.
std::optional<std::int32_t> dayOfDashedText(std::string_view s) {
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    int y, m, d;
    if (!digitsAt(s, 0, 4, y) || !digitsAt(s, 5, 2, m) || !digitsAt(s, 8, 2, d)) return std::nullopt;
    if (!isValidDate(y, m, d)) return std::nullopt;
    return dayNumber(y, m, d);
}

// Digits with a blank (or anything else) counting as 0.
int looseDigits(std::string_view s, std::size_t pos, std::size_t n) {
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) v = v * 10 + (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : 0);
    return v;
}

// ------------------------------------------------------------ functions ----

void fnLocalTimestamp(sqlite3_context* ctx, int, sqlite3_value**) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    resultText(ctx, buf);
}

void fnDtoc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateFormat f = sqlDateFormat();
    std::int32_t day = kEmptyDay;
    if (isNumeric(argv[0])) {
        auto d = dayOfNumber(argv[0]);
        if (d && inCalendar(*d)) day = *d;
    } else if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (auto d = dayOfDashedText(textOf(argv[0]))) day = *d;
    }
    resultText(ctx, formatDate(day, f));
}

// The day number of YYYYMMDD, the empty date when it is no date.
std::int32_t dayOfParts(std::string_view y, std::string_view m, std::string_view d) {
    std::string ymd = std::string(y) + std::string(m) + std::string(d);
    int yy, mm, dd;
    if (ymd.size() != 8 || !digitsAt(ymd, 0, 4, yy) || !digitsAt(ymd, 4, 2, mm) || !digitsAt(ymd, 6, 2, dd))
        return kEmptyDay;
    return dayNumber(yy, mm, dd);
}

void fnCtod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::int32_t day = kEmptyDay;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        std::string_view s = textOf(argv[0]);
        auto sep = [&](std::size_t pos1, std::size_t pos2) {
            return s.size() > pos2 && ((s[pos1] == '-' && s[pos2] == '-') || (s[pos1] == '/' && s[pos2] == '/'));
        };
        if (sep(4, 7)) {
            if (s.size() >= 10) day = dayOfParts(s.substr(0, 4), s.substr(5, 2), s.substr(8, 2));
        } else if (sep(2, 5)) {
            DateFormat f = sqlDateFormat();
            bool dayFirst = !f.format.empty() && (f.format[0] == 'd' || f.format[0] == 'D');
            std::string_view first = s.substr(0, 2), second = s.substr(3, 2);
            std::string_view dd = dayFirst ? first : second, mm = dayFirst ? second : first;
            if (s.size() >= 9 && s[8] != ' ') {
                if (s.size() >= 10) day = dayOfParts(s.substr(6, 4), mm, dd);
            } else if (s.size() >= 8) {
                std::string century = std::to_string(f.epoch / 100);
                day = dayOfParts(century + std::string(s.substr(6, 2)), mm, dd);
            }
        }
    }
    sqlite3_result_int(ctx, day);
}

enum class Part { Year, Month, Day };

int partOf(sqlite3_value* v, Part part) {
    if (isNumeric(v)) {
        auto d = dayOfNumber(v);
        if (!d || !inCalendar(*d)) return 0;
        Ymd ymd = fromDayNumber(*d);
        return part == Part::Year ? ymd.year : part == Part::Month ? ymd.month : ymd.day;
    }
    if (sqlite3_value_type(v) != SQLITE_TEXT) return 0;
    std::string_view s = textOf(v);
    if (s.size() != 10) return 0;
    switch (part) {
        case Part::Year: return looseDigits(s, 0, 4);
        case Part::Month: return looseDigits(s, 5, 2);
        case Part::Day: return looseDigits(s, 8, 2);
    }
    return 0;
}

void fnYear(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, partOf(argv[0], Part::Year)); }
void fnMonth(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, partOf(argv[0], Part::Month)); }
void fnDay(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, partOf(argv[0], Part::Day)); }

void fnQuarter(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int month = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        std::string_view s = textOf(argv[0]);
        // A blank among the month digits is no month here.
        if (s.size() == 10 && s[5] != ' ' && s[6] != ' ') month = looseDigits(s, 5, 2);
    } else {
        month = partOf(argv[0], Part::Month);
    }
    sqlite3_result_int(ctx, month > 0 ? (month + 2) / 3 : 0);
}

std::optional<std::int32_t> dateArgument(sqlite3_value* v) {
    if (isNumeric(v)) {
        auto d = dayOfNumber(v);
        if (!d || *d == kEmptyDay) return std::nullopt;
        return d;
    }
    if (sqlite3_value_type(v) == SQLITE_TEXT) return dayOfDashedText(textOf(v));
    return std::nullopt;
}

void fnDatediff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto a = dateArgument(argv[0]);
    auto b = dateArgument(argv[1]);
    sqlite3_result_int64(ctx, a && b ? static_cast<sqlite3_int64>(*a) - *b : 0);
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) {
        int t = sqlite3_value_type(argv[i]);
        if (t == SQLITE_NULL) continue;
        if (t == SQLITE_BLOB) {
            const auto* p = static_cast<const char*>(sqlite3_value_blob(argv[i]));
            if (p) out.append(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
        } else {
            out.append(textOf(argv[i]));
        }
    }
    resultText(ctx, out);
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (argc < 2) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s = sqlite3_value_type(argv[0]) == SQLITE_NULL ? std::string() : std::string(textOf(argv[0]));
    sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n <= 0) {
        resultText(ctx, "");
        return;
    }
    if (n > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1)) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    auto len = static_cast<std::size_t>(n);
    if (s.size() >= len) {
        resultText(ctx, std::string_view(s).substr(0, len));
        return;
    }
    std::string fill = " ";
    if (argc >= 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        std::string p(textOf(argv[2]));
        if (!p.empty()) fill = p;
    }
    std::string padding;
    padding.reserve(len - s.size());
    while (padding.size() < len - s.size()) padding += fill[padding.size() % fill.size()];
    resultText(ctx, left ? padding + s : s + padding);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, false); }

// Each argument in turn is compared with the candidate by its own storage
// class; only a strictly better one replaces it, so ties keep the first.
void pick(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest) {
    if (argc == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    sqlite3_value* best = argv[0];
    for (int i = 1; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        int cmp;
        if (isNumeric(v)) {
            double a = sqlite3_value_double(v), b = sqlite3_value_double(best);
            cmp = a < b ? -1 : a > b ? 1 : 0;
        } else {
            std::string a(textOf(v)), b(textOf(best));
            cmp = std::strcmp(a.c_str(), b.c_str());
        }
        if (greatest ? cmp > 0 : cmp < 0) best = v;
    }
    sqlite3_result_value(ctx, best);
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pick(ctx, argc, argv, true); }
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pick(ctx, argc, argv, false); }

void fnFloor(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    double f = std::floor(sqlite3_value_double(argv[0]));
    sqlite3_result_int(ctx, std::isnan(f) || f < INT32_MIN || f > INT32_MAX ? INT32_MIN : static_cast<int>(f));
}

// Nothing may unwind through SQLite's C frames.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        F(ctx, argc, argv);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// rechaza(text): the rules of the books kept by the database's own triggers
// refuse a write with a sentence they compose from the row (RAISE takes only a
// fixed text). The statement and what its triggers did are undone and the
// transaction is left to its owner. Its code sets it apart from a constraint
// error (tests make writes fail with RAISE(ABORT)), see esRechazoDeRegla.
void fnRechaza(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string_view texto = argc > 0 ? textOf(argv[0]) : std::string_view();
    if (texto.empty()) texto = "Escritura rechazada por una regla de la contabilidad";
    sqlite3_result_error(ctx, texto.data(), static_cast<int>(texto.size()));
    sqlite3_result_error_code(ctx, SQLITE_AUTH);
}

struct FunctionDef {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

const FunctionDef kFunctions[] = {
    {"local_timestamp", 0, guarded<fnLocalTimestamp>},
    {"dtoc", 1, guarded<fnDtoc>},
    {"ctod", 1, guarded<fnCtod>},
    {"year", 1, guarded<fnYear>},
    {"month", 1, guarded<fnMonth>},
    {"day", 1, guarded<fnDay>},
    {"quarter", 1, guarded<fnQuarter>},
    {"datediff", 2, guarded<fnDatediff>},
    {"concat", -1, guarded<fnConcat>},
    {"lpad", -1, guarded<fnLpad>},
    {"rpad", -1, guarded<fnRpad>},
    {"greatest", -1, guarded<fnGreatest>},
    {"least", -1, guarded<fnLeast>},
    {"floor", -1, guarded<fnFloor>},
};

}  // namespace

void setSqlDateFormat(const DateFormat& format) {
    std::lock_guard lock(gFormatMutex);
    gFormat = format;
}

DateFormat sqlDateFormat() {
    std::lock_guard lock(gFormatMutex);
    return gFormat;
}

int registerSqlExtensions(sqlite3* db) {
    int rc = registerLocaleCollations(db);
    if (rc != SQLITE_OK) return rc;
    for (const FunctionDef& f : kFunctions) {
        rc = sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.fn, nullptr,
                                        nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    // Not deterministic: a constant call would be evaluated once before any
    // row is looked at, refusing writes the trigger's condition lets through.
    return sqlite3_create_function_v2(db, "rechaza", 1, SQLITE_UTF8, nullptr, guarded<fnRechaza>, nullptr, nullptr,
                                      nullptr);
}

bool esRechazoDeRegla(int code, std::string_view message) {
    // The connection's authorizer denies with SQLite's own words.
    return (code & 0xFF) == SQLITE_AUTH && !message.empty() && message != "not authorized";
}

}  // namespace tallyra
