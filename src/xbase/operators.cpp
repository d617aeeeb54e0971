/*
 * Implements the xBase operator rules on values. arithmetic() dispatches on the kinds of its
 * dereferenced operands (number, text, date, timestamp). compare() handles $, NIL and the ordered
 * comparisons, while looselyEqual() and defaultLess() answer without raising errors. Numeric
 * results carry decimals derived from their operands, and the engine's SET DECIMALS is fixed in
 * where those are open. Timestamps are worked on as whole milliseconds (day times 86400000 plus
 * time of day) and split back with floor division. Operand mismatches go through argumentError, so
 * the caller gets whatever the engine's raise answers.
 */
#include "xbase/operators.h"

#include <cstring>

#include "core/hashdata.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"

namespace tallyra::xbase {

namespace {

// Sign of a difference as -1, 0 or 1; a NaN difference gives 0 because both tests fail.
int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Maps an operator token to the error subcode reported with an argument error; tokens without one,
// such as .AND. or .OR., give 0.
int subcodeOf(Tok op) {
    switch (op) {
    case Tok::Plus: return subcode::Plus;
    case Tok::Minus: return subcode::Minus;
    case Tok::Star: return subcode::Multiply;
    case Tok::Slash: return subcode::Divide;
    case Tok::Percent: return subcode::Modulus;
    case Tok::Power: return subcode::Power;
    case Tok::Eq: return subcode::Equal;
    case Tok::ExactEq: return subcode::ExactEqual;
    case Tok::NotEq: return subcode::NotEqual;
    case Tok::Less: return subcode::Less;
    case Tok::LessEq: return subcode::LessEqual;
    case Tok::Greater: return subcode::Greater;
    case Tok::GreaterEq: return subcode::GreaterEqual;
    case Tok::Dollar: return subcode::InString;
    default: return 0;
    }
}

// Raises an argument error naming the operator and carrying both operands, and answers whatever
// the engine's raise answers.
Value argumentError(Engine& e, Tok op, const Value& a, const Value& b) {
    return e.raise(baseError(gencode::Arg, subcodeOf(op), operatorText(op), {a, b}));
}

bool isDateLike(const Value& v) { return v.isDate() || v.isTimestamp(); }

// Splits milliseconds into a day and a time of day with floor division, so the time part stays in
// 0..86399999 even for negative totals: -1 gives day -1 and 86399999 ms.
Value timestampFromMillis(long long total) {
    long long day = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    long long ms = total - day * 86400000;
    return Value::timestamp(static_cast<std::int32_t>(day), static_cast<std::int32_t>(ms));
}
// The day is widened to long long before multiplying, so day numbers times 86400000 do not
// overflow 32 bits.
long long millisOf(const Value& v) { return static_cast<long long>(v.asDay()) * 86400000 + v.asMillis(); }

}  // namespace

// Spelling of an operator for error messages; any token not listed shows as "?".
const char* operatorText(Tok op) noexcept {
    switch (op) {
    case Tok::Plus: return "+";
    case Tok::Minus: return "-";
    case Tok::Star: return "*";
    case Tok::Slash: return "/";
    case Tok::Percent: return "%";
    case Tok::Power: return "^";
    case Tok::Eq: return "=";
    case Tok::ExactEq: return "==";
    case Tok::NotEq: return "<>";
    case Tok::Less: return "<";
    case Tok::LessEq: return "<=";
    case Tok::Greater: return ">";
    case Tok::GreaterEq: return ">=";
    case Tok::Dollar: return "$";
    case Tok::And: return ".AND.";
    case Tok::Or: return ".OR.";
    case Tok::Not: return ".NOT.";
    default: return "?";
    }
}

// Answers -1, 0 or 1. With EXACT on and not forced, only the longer side loses trailing blanks,
// and only down to the other's length, so "AB  " equals "AB" but "AB  x" does not.
int compareText(std::string_view a, std::string_view b, bool exact, bool force) noexcept {
    std::size_t la = a.size(), lb = b.size();
    if (exact && !force) {
        while (la > lb && a[la - 1] == ' ') --la;
        while (lb > la && b[lb - 1] == ' ') --lb;
    }
    std::size_t m = la < lb ? la : lb;
    if (m) {
        int r = std::memcmp(a.data(), b.data(), m);  // unsigned bytes: no code page selected
        if (r) return r < 0 ? -1 : 1;
        // Equal common prefix: with EXACT off a longer left text still equals the right ("ABC" vs
        // "AB" gives 0), while a shorter left text is less ("AB" vs "ABC" gives -1).
        if (la != lb && (exact || force || lb > la)) return la < lb ? -1 : 1;
        return 0;
    }
    // One side is empty here. With EXACT on or forced, the empty side is less; with EXACT off any
    // text equals an empty right side, and an empty left side is less than a non-empty right one.
    if (la == lb) return 0;
    if (exact || force) return la < lb ? -1 : 1;
    return lb == 0 ? 0 : -1;
}

// Two integers whose product stays below 2^53 give an integer. Otherwise the decimals add up: one
// place times two places gives three. If either side's decimals are open, SET DECIMALS is used.
Value mulNumbers(const Value& a, const Value& b, int setDecimals) noexcept {
    double r = a.asNumber() * b.asNumber();
    if (a.isInteger() && b.isInteger() && std::fabs(r) < kMaxExactInteger)
        return Value::integer(static_cast<long long>(r));
    int da = decimalsOf(a), db = decimalsOf(b);
    return Value::number(r, 0, computedDecimals((da < 0 || db < 0) ? -1 : da + db, setDecimals));
}

Value arithmetic(Engine& e, Tok op, const Value& av, const Value& bv) {
    // Operands are dereferenced first, so a reference argument counts as the value it points to.
    const Value& a = av.deref();
    const Value& b = bv.deref();
    if (a.isNumber() && b.isNumber()) {
        double x = a.asNumber(), y = b.asNumber();
        const int setDecimals = e.settings().decimals;
        switch (op) {
        case Tok::Plus: return addNumbers(a, b, setDecimals);
        case Tok::Minus: return subNumbers(a, b, setDecimals);
        case Tok::Star: return mulNumbers(a, b, setDecimals);
        case Tok::Slash: {
            // Division and modulus by zero raise a zero-divide error carrying both operands; the
            // handler's answer becomes the result.
            if (y == 0) return e.raise(baseError(gencode::ZeroDiv, subcode::ZeroDivide, "/", {a, b}));
            // Always SET DECIMALS, a whole quotient too, so Str columns align.
            return Value::number(x / y, 0, setDecimals);
        }
        case Tok::Percent: {
            if (y == 0) return e.raise(baseError(gencode::ZeroDiv, subcode::ZeroModulus, "%", {a, b}));
            double r = std::fmod(x, y);
            // An integer modulus still gets SET DECIMALS instead of an integer result. Otherwise
            // the larger decimals win: a one-place number % an integer keeps one place.
            if (a.isInteger() && b.isInteger()) return Value::number(r, 0, setDecimals);
            return Value::number(r, 0, computedDecimals(mergeDecimals(decimalsOf(a), decimalsOf(b)), setDecimals));
        }
        case Tok::Power:
            // Power always uses SET DECIMALS, whatever decimals the operands carry.
            return Value::number(std::pow(x, y), 0, setDecimals);
        default: break;
        }
        // A numeric pair with a non-arithmetic operator lands here.
        return argumentError(e, op, a, b);
    }
    if (a.isText() && b.isText()) {
        // The length check covers only + and -, the two text operators; the overflow error it
        // raises carries no operands.
        if ((op == Tok::Plus || op == Tok::Minus) && a.asText().size() + b.asText().size() > kMaxTextSize)
            return e.raise(baseError(gencode::StrOverflow, op == Tok::Plus ? subcode::Plus : subcode::Minus,
                                     op == Tok::Plus ? "+" : "-", {}, false));
        if (op == Tok::Plus) {
            std::string r;
            r.reserve(a.asText().size() + b.asText().size());
            r += a.asText();
            r += b.asText();
            return Value::text(std::move(r));
        }
        if (op == Tok::Minus) {
            // The left text's trailing blanks move to the end.
            const std::string& s = a.asText();
            std::size_t end = s.find_last_not_of(' ');
            // An all-blank left text keeps nothing, so "   " - "X" gives "X   "; "AB  " - "CD"
            // gives "ABCD  ".
            std::size_t keep = end == std::string::npos ? 0 : end + 1;
            std::string r = s.substr(0, keep) + b.asText() + std::string(s.size() - keep, ' ');
            return Value::text(std::move(r));
        }
        return argumentError(e, op, a, b);
    }
    if (a.isDate() && b.isNumber() && (op == Tok::Plus || op == Tok::Minus)) {
        // An empty date stays empty whatever is added. The day count is truncated toward zero, so
        // 1.9 adds one day.
        if (a.isEmptyDate()) return a;
        long long d = static_cast<long long>(b.asNumber());
        return Value::date(static_cast<std::int32_t>(a.asDay() + (op == Tok::Plus ? d : -d)));
    }
    // Only number + date is accepted in this order; number - date falls through to the argument
    // error.
    if (a.isNumber() && b.isDate() && op == Tok::Plus) {
        if (b.isEmptyDate()) return b;
        return Value::date(static_cast<std::int32_t>(b.asDay() + static_cast<long long>(a.asNumber())));
    }
    if (a.isDate() && b.isDate() && op == Tok::Minus) {
        // An empty date counts as day 0 in a date difference.
        if (a.isEmptyDate() || b.isEmptyDate()) {
            long long da = a.isEmptyDate() ? 0 : a.asDay(), db = b.isEmptyDate() ? 0 : b.asDay();
            return Value::integer(da - db);
        }
        return Value::integer(static_cast<long long>(a.asDay()) - b.asDay());
    }
    if (a.isTimestamp() && b.isNumber() && (op == Tok::Plus || op == Tok::Minus)) {
        // The number is a count of days, possibly fractional, rounded to whole milliseconds: 0.5
        // moves the timestamp by 43200000 ms.
        long long delta = std::llround(b.asNumber() * 86400000.0);
        return timestampFromMillis(millisOf(a) + (op == Tok::Plus ? delta : -delta));
    }
    // Date minus date was answered above, so this covers pairs with at least one timestamp.
    // Timestamp plus timestamp still fails.
    if (isDateLike(a) && isDateLike(b) && op == Tok::Minus)
        return Value::number(static_cast<double>(millisOf(a) - millisOf(b)) / 86400000.0, 0, e.settings().decimals);
    return argumentError(e, op, a, b);
}

// Only numbers negate; anything else raises an argument error carrying the single operand.
Value negate(Engine& e, const Value& av) {
    const Value& a = av.deref();
    if (a.isNumber()) return negatedNumber(a);
    return e.raise(baseError(gencode::Arg, subcode::Negate, "-", {a}));
}

// delta is positive for ++ and otherwise counts as --; its sign alone chooses the error subcode
// and text.
Value step(Engine& e, const Value& av, int delta) {
    const Value& a = av.deref();
    if (a.isNumber()) {
        // A result, like n + 1: its width is no longer the one it was written with.
        if (a.isInteger()) return Value::integer(static_cast<long long>(a.asNumber()) + delta);
        return Value::number(a.asNumber() + delta, 0, a.decimals());
    }
    // An empty date is returned unchanged.
    if (a.isDate()) return a.isEmptyDate() ? a : Value::date(a.asDay() + delta);
    return e.raise(baseError(gencode::Arg, delta > 0 ? subcode::Increment : subcode::Decrement,
                             delta > 0 ? "++" : "--", {a}));
}

Value compare(Engine& e, Tok op, const Value& av, const Value& bv) {
    const Value& a = av.deref();
    const Value& b = bv.deref();
    int c = 0;
    // a $ b is a substring test for texts, where an empty left text is never contained. For arrays
    // it is membership by same kind and exact equality, and for hashes it is a key lookup.
    if (op == Tok::Dollar) {
        if (a.isText() && b.isText())
            return Value::logical(!a.asText().empty() && findText(b.asText(), a.asText()) != std::string::npos);
        if (b.isArray()) {
            for (const Value& item : b.items())
                if (item.type() == a.type() && compare(e, Tok::ExactEq, a, item).asLogical()) return Value::logical(true);
            return Value::logical(false);
        }
        if (HashData* h = b.hashData()) return Value::logical(h->contains(a));
        return argumentError(e, op, a, b);
    }
    // NIL only equals NIL. Two NILs also satisfy <= and >= but not < or >. Ordering NIL against
    // anything else is an argument error.
    if (a.isNil() || b.isNil()) {
        bool both = a.isNil() && b.isNil();
        if (op == Tok::Eq || op == Tok::ExactEq) return Value::logical(both);
        if (op == Tok::NotEq) return Value::logical(!both);
        if (both && (op == Tok::LessEq || op == Tok::GreaterEq)) return Value::logical(true);
        if (both) return Value::logical(false);
        return argumentError(e, op, a, b);
    }
    if (a.isText() && b.isText()) {
        // The == operator forces a full byte comparison; = and the ordered operators follow SET
        // EXACT.
        c = compareText(a.asText(), b.asText(), e.settings().exact, op == Tok::ExactEq);
    } else if (a.isNumber() && b.isNumber()) {
        c = sign(a.asNumber() - b.asNumber());
        if (a.asNumber() == b.asNumber()) c = 0;
    } else if (isDateLike(a) && isDateLike(b)) {
        long long x = millisOf(a), y = millisOf(b);
        if (a.isDate() || b.isDate()) {  // a date meets a timestamp on the day
            x = a.asDay();
            y = b.asDay();
        }
        c = x < y ? -1 : x > y ? 1 : 0;
    } else if (a.isLogical() && b.isLogical()) {
        // .F. orders before .T.
        c = static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
    } else if (a.type() == b.type() && op == Tok::ExactEq) {
        return Value::logical(a == b);  // arrays, hashes, objects, blocks: identity
    } else {
        return argumentError(e, op, a, b);
    }
    // c is -1, 0 or 1 from the branches above. Dollar never gets here, so the default catches only
    // tokens that are not comparisons.
    switch (op) {
    case Tok::Eq: case Tok::ExactEq: return Value::logical(c == 0);
    case Tok::NotEq: return Value::logical(c != 0);
    case Tok::Less: return Value::logical(c < 0);
    case Tok::LessEq: return Value::logical(c <= 0);
    case Tok::Greater: return Value::logical(c > 0);
    case Tok::GreaterEq: return Value::logical(c >= 0);
    default: return argumentError(e, op, a, b);
    }
}

// Differing kinds are unequal, except a date and a timestamp, which match on the day alone. Texts
// follow SET EXACT without the forced byte comparison, so with EXACT off "ABC" matches "AB".
bool looselyEqual(Engine& e, const Value& av, const Value& bv) {
    const Value& a = av.deref();
    const Value& b = bv.deref();
    if (a.type() != b.type()) {
        if ((a.isDate() || a.isTimestamp()) && (b.isDate() || b.isTimestamp())) return a.asDay() == b.asDay();
        return false;
    }
    switch (a.type()) {
    case ValueType::Nil: return true;
    case ValueType::Text: return compareText(a.asText(), b.asText(), e.settings().exact, false) == 0;
    default: return a == b;
    }
}

// Order for sorting: numbers precede every other kind, and other mixed kinds order by their type's
// enumeration value. Kinds without a case here never compare as less.
bool defaultLess(const Value& av, const Value& bv) noexcept {
    const Value& a = av.deref();
    const Value& b = bv.deref();
    if (a.type() != b.type()) {
        if (a.isNumber() != b.isNumber()) return a.isNumber();
        return static_cast<int>(a.type()) < static_cast<int>(b.type());
    }
    switch (a.type()) {
    case ValueType::Number: return a.asNumber() < b.asNumber();
    // Texts sort bytewise with every byte counted, whatever SET EXACT says.
    case ValueType::Text: return compareText(a.asText(), b.asText(), true, true) < 0;
    case ValueType::Date:
    case ValueType::Timestamp: return millisOf(a) < millisOf(b);
    case ValueType::Logical: return !a.asLogical() && b.asLogical();
    default: return false;
    }
}

}  // namespace tallyra::xbase
