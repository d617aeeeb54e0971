// The semantics of the xBase operators on values: arithmetic with the
// width/decimals rules that Str shows, text and date arithmetic, comparisons
// under SET EXACT, "$". Failures go through the engine's error protocol, so
// every function answers a value (possibly the handler's substitute).
#pragma once

#include <cmath>
#include <string_view>

#include "core/value.h"
#include "xbase/lexer.h"

namespace tallyra::xbase {

class Engine;

// Classic text comparison: with EXACT off a text "equals" any text it begins
// with ("ABC" = "AB", anything = ""); with EXACT on trailing blanks are
// ignored; `force` (the == operator) compares every byte.
int compareText(std::string_view a, std::string_view b, bool exact, bool force) noexcept;

// Decimals a number carries for Str: 0 for integers, -1 for "as SET DECIMALS"
// (numbers that come from outside, such as database values).
inline int decimalsOf(const Value& v) noexcept { return v.isInteger() ? 0 : v.decimals(); }
inline int mergeDecimals(int a, int b) noexcept { return (a < 0 || b < 0) ? -1 : (a > b ? a : b); }
// A computed number keeps its decimals: where the operands leave them open,
// the SET DECIMALS in force when it is computed (`setDecimals`) is fixed in
// it, so a later SET DECIMALS does not change how it shows.
inline int computedDecimals(int d, int setDecimals) noexcept { return d < 0 ? setDecimals : d; }

inline constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53

inline Value addNumbers(const Value& a, const Value& b, int setDecimals) noexcept {
    double r = a.asNumber() + b.asNumber();
    if (a.isInteger() && b.isInteger() && std::fabs(r) < kMaxExactInteger) return Value::integral(r);
    return Value::number(r, 0, computedDecimals(mergeDecimals(decimalsOf(a), decimalsOf(b)), setDecimals));
}
inline Value subNumbers(const Value& a, const Value& b, int setDecimals) noexcept {
    double r = a.asNumber() - b.asNumber();
    if (a.isInteger() && b.isInteger() && std::fabs(r) < kMaxExactInteger) return Value::integral(r);
    return Value::number(r, 0, computedDecimals(mergeDecimals(decimalsOf(a), decimalsOf(b)), setDecimals));
}
Value mulNumbers(const Value& a, const Value& b, int setDecimals) noexcept;

// -n: a number that carries its written width needs one place more for the
// sign (-0.5 from 0.5 shows "-0.5", not asterisks).
inline Value negatedNumber(const Value& v) noexcept {
    int width = v.width() > 0 && v.asNumber() > 0 ? v.width() + 1 : v.width();
    if (v.isInteger()) return Value::integer(-static_cast<long long>(v.asNumber()), width);
    return Value::number(-v.asNumber(), width, v.decimals());
}

// Binary arithmetic: Plus, Minus, Star, Slash, Percent, Power.
Value arithmetic(Engine& e, Tok op, const Value& a, const Value& b);
Value negate(Engine& e, const Value& a);
// ++ / -- on a number or a date.
Value step(Engine& e, const Value& a, int delta);

// Comparisons (Eq, ExactEq, NotEq, Less, LessEq, Greater, GreaterEq, Dollar);
// answers a logical, or the handler's substitute.
Value compare(Engine& e, Tok op, const Value& a, const Value& b);

// The "=" of AScan and friends: true when equal under the current SET EXACT,
// false for kinds that cannot be compared (no error).
bool looselyEqual(Engine& e, const Value& a, const Value& b);
// The default order of ASort: numbers, texts (bytewise), dates, logicals;
// mixed kinds by kind.
bool defaultLess(const Value& a, const Value& b) noexcept;

const char* operatorText(Tok op) noexcept;

}  // namespace tallyra::xbase
