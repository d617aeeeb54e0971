/*
 * Writes values into statement text as SQL literals and turns quoted dates into day numbers.
 * BuildSqlSt walks the template once: it copies quoted parts and comments as they are, and
 * replaces each '?' with the sqlLiteral of the next value. When a '%' touches the '?', it writes
 * bareText wrapped by quoted instead. Both paths share numberText and timestampText, and every
 * argument fault leaves through argumentError as a RuntimeError. rewriteDateLiterals stands apart
 * and looks only at single-quoted literals.
 */
#include "storage/sqltext.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/date.h"
#include "core/error.h"

namespace tallyra {

namespace {

// Every bad argument ends here as a RuntimeError with the Arg code and the SQLITE subsystem. Being
// noreturn, it lets sqlLiteral's default case end without a return.
[[noreturn]] void argumentError(std::string description) {
    ErrorInfo e;
    e.genCode = gencode::Arg;
    e.subSystem = "SQLITE";
    e.description = std::move(description);
    e.operation = "BuildSqlSt";
    throw RuntimeError(std::move(e));
}

// Integers print exactly through to_string. Other numbers use to_chars' shortest text that reads
// back as the same double, so 0.1 gives 0.1. NaN and infinities become NULL.
std::string numberText(const Value& v) {
    if (v.isInteger()) return std::to_string(v.asInteger());
    double d = v.asNumber();
    if (!std::isfinite(d)) return "NULL";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// Each single quote is doubled so the text cannot end the literal early: O'Neil gives 'O''Neil',
// and ab with both wildcards gives '%ab%'.
std::string quoted(std::string_view text, bool wildBefore, bool wildAfter) {
    std::string out = "'";
    if (wildBefore) out += '%';
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    if (wildAfter) out += '%';
    out += '\'';
    return out;
}

// The text a value contributes inside quotes when a wildcard joins it.
std::string bareText(const Value& v) {
    const Value& x = v.deref();
    switch (x.type()) {
        case ValueType::Text: return x.asText();
        case ValueType::Number: return numberText(x);
        case ValueType::Date: return toIso(x.asDay());
        case ValueType::Timestamp: return timestampText(x);
        case ValueType::Logical: return x.asLogical() ? "1" : "0";
        default: return sqlLiteral(x);
    }
}

}  // namespace

std::string timestampText(const Value& ts) {
    std::string s = toIso(ts.asDay());
    if (s.empty()) s = "0000-00-00";
    int ms = ts.asMillis();
    char buf[32];
    // asMillis counts milliseconds into the day: 45296789 gives 12:34:56 here and .789 below,
    // while whole seconds get no fraction.
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
    s += buf;
    if (ms % 1000) {
        std::snprintf(buf, sizeof buf, ".%03d", ms % 1000);
        s += buf;
    }
    return s;
}

std::string sqlLiteral(const Value& value) {
    const Value& v = value.deref();
    switch (v.type()) {
        case ValueType::Nil: return "NULL";
        case ValueType::Logical: return v.asLogical() ? "1" : "0";
        case ValueType::Number: return numberText(v);
        case ValueType::Text: return quoted(v.asText(), false, false);
        case ValueType::Date: return v.isEmptyDate() ? std::string("NULL") : quoted(toIso(v.asDay()), false, false);
        case ValueType::Timestamp: return quoted(timestampText(v), false, false);
        default: argumentError(std::string("a value of type ") + v.typeLetter() + " cannot be written as SQL");
    }
}

std::string BuildSqlSt(std::string_view t, const std::vector<Value>& values) {
    std::string out;
    out.reserve(t.size() + 16 * values.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        // Quoted literals, quoted names and comments pass unchanged.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            // No escape is handled. A doubled quote such as 'it''s' scans as two literals back to
            // back and is copied the same. An unclosed one copies to the template's end, since
            // substr clamps.
            std::size_t j = i + 1;
            while (j < t.size() && t[j] != close) ++j;
            out.append(t.substr(i, j - i + 1));
            i = j;
            continue;
        }
        if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
            std::size_t j = t.find('\n', i);
            if (j == std::string_view::npos) j = t.size() - 1;
            out.append(t.substr(i, j - i + 1));
            i = j;
            continue;
        }
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            std::size_t j = t.find("*/", i + 2);
            j = j == std::string_view::npos ? t.size() - 1 : j + 1;
            out.append(t.substr(i, j - i + 1));
            i = j;
            continue;
        }
        // The '%' is dropped here. The '?' branch below sees it through t[i - 1] and writes it
        // inside the quotes.
        if (c == '%' && i + 1 < t.size() && t[i + 1] == '?') continue;  // taken by the "?"
        if (c != '?') {
            out += c;
            continue;
        }
        // Too few values is caught at the first placeholder that has none; too many is caught
        // after the loop.
        if (next >= values.size())
            argumentError("BuildSqlSt: more placeholders than values (" + std::to_string(values.size()) + ")");
        const Value& v = values[next++].deref();
        bool before = i > 0 && t[i - 1] == '%';
        bool after = i + 1 < t.size() && t[i + 1] == '%';
        if (after) ++i;
        // A nil value next to a wildcard writes NULL and loses the '%' signs, so LIKE %?% with nil
        // gives LIKE NULL.
        if ((before || after) && !v.isNil())
            out += quoted(bareText(v), before, after);
        else
            out += sqlLiteral(v);
    }
    if (next != values.size())
        argumentError("BuildSqlSt: " + std::to_string(values.size()) + " values for " + std::to_string(next) +
                      " placeholders");
    return out;
}

std::string rewriteDateLiterals(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c != '\'') {
            out += c;
            ++i;
            continue;
        }
        std::size_t close = sql.find('\'', i + 1);
        if (close == std::string_view::npos) {
            out.append(sql.substr(i));
            break;
        }
        std::string_view lit = sql.substr(i + 1, close - i - 1);
        bool replaced = false;
        // The date must fill the first ten characters with '-' or '/' at positions 4 and 7. A
        // space right after it marks a date-and-time text, which stays as it is.
        if (lit.size() >= 10 && lit.size() <= 31 && (lit[4] == '-' || lit[4] == '/') &&
            (lit[7] == '-' || lit[7] == '/') && (lit.size() == 10 || lit[10] != ' ')) {
            int y = 0, m = 0, d = 0;
            bool digits = true;
            // Reads n characters as a decimal. Any non-digit clears digits, so the literal is kept
            // whatever v became.
            auto num = [&](std::size_t pos, std::size_t n, int& outv) {
                int v = 0;
                for (std::size_t k = pos; k < pos + n; ++k) {
                    if (lit[k] < '0' || lit[k] > '9') digits = false;
                    v = v * 10 + (lit[k] - '0');
                }
                outv = v;
            };
            num(0, 4, y);
            num(5, 2, m);
            num(8, 2, d);
            // isValidDate turns away impossible days such as 2018-02-30, which then stay quoted.
            if (digits && isValidDate(y, m, d)) {
                out += std::to_string(dayNumber(y, m, d));
                replaced = true;
            }
        }
        if (!replaced) out.append(sql.substr(i, close - i + 1));
        i = close + 1;
    }
    return out;
}

}  // namespace tallyra
