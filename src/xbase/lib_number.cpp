// Number functions of the run-time library. Round is the program's shared
// rounding (half away from zero on the shortest decimal form).
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "core/round.h"
#include "xbase/engine.h"
#include "xbase/library.h"
#include "xbase/operators.h"

namespace tallyra::xbase {

namespace {

// A whole-valued double below kMaxExactInteger in magnitude becomes an integer Value, so
// whole(3.0) is the integer 3. Larger magnitudes stay doubles with width 0 and no decimals.
Value whole(double d) {
    if (std::fabs(d) < kMaxExactInteger) return Value::integer(static_cast<long long>(d));
    return Value::number(d, 0, 0);
}

// One generator is shared by HB_RANDOM, HB_RANDOMINT and HB_RANDOMSEED. As a function-local
// static, it is seeded once from random_device on first use.
std::mt19937_64& randomSource() {
    static std::mt19937_64 r{std::random_device{}()};
    return r;
}

using Unary = double (*)(double);

// Registers a one-number function. A non-number gives the argument error `sub`, and the result
// carries SET DECIMALS decimals with width 0.
void unary(Engine& e, const char* name, int sub, Unary f) {
    e.registerFunction(name, [f, sub](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(sub);
        double r = f(a.number(0));
        return Value::number(r, 0, a.engine().settings().decimals);
    });
}

// Ties return x for numbers, since >= and <= keep the first. Dates and timestamps may be mixed:
// Max returns x unless x sorts before y. For logicals, Max is OR (.T. wins) and Min is AND. Any
// other mix of kinds is argument error `sub`.
Value extreme(Args& a, int sub, bool wantMax) {
    const Value& x = a[0];
    const Value& y = a[1];
    if (x.isNumber() && y.isNumber()) return (wantMax ? x.asNumber() >= y.asNumber() : x.asNumber() <= y.asNumber()) ? x : y;
    if ((x.isDate() || x.isTimestamp()) && (y.isDate() || y.isTimestamp()))
        return (wantMax ? !defaultLess(x, y) : !defaultLess(y, x)) ? x : y;
    if (x.isLogical() && y.isLogical()) return Value::logical(wantMax ? (x.asLogical() || y.asLogical())
                                                                     : (x.asLogical() && y.asLogical()));
    return a.argError(sub);
}

// A bit function's operand as the 64 bits it stands for: a whole number
// these functions made (or one read from the database) with every bit; any
// other number cut toward zero, without the clamp of Args::integer (which
// garbles the sign bit); numbers from 2^63 up to 2^64 are the unsigned
// patterns of those bits, anything further out the nearest end. (Arithmetic
// keeps 53 significant bits, so past 2^53 a computed number's lowest bits
// are already gone.)
std::int64_t bitsOf(const Args& a, int i) {
    const double d = a[i].asNumber();
    // An integer Value inside the signed 64-bit range is used bit for bit.
    if (a[i].isInteger() && d >= -9223372036854775808.0 && d < 9223372036854775808.0) return a[i].asInteger();
    // NaN is the only value unequal to itself, and it maps to 0.
    if (d != d) return 0;
    constexpr double k2To63 = 9223372036854775808.0;
    if (d >= k2To63) {
        // 2^63 itself becomes the pattern 0x8000000000000000, the most negative int64. 2^64 and
        // above (for example 1.8446744073709552e19) give -1, all bits set.
        if (d < 2 * k2To63) return static_cast<std::int64_t>(static_cast<std::uint64_t>(d));
        return -1;
    }
    if (d < -k2To63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

void registerNumberFunctions(Engine& e) {
    // A count of 0 or below yields an integer through whole, so Round(1234.5, -2) is 1200. A
    // positive count keeps that many decimals, so Round(2.345, 2) is 2.35.
    e.registerFunction("ROUND", [](Args& a) -> Value {
        if (!a.isNumber(0) || !a.isNumber(1)) return a.argError(1094);
        int d = static_cast<int>(a.integer(1));
        double r = Round(a.number(0), d);
        if (d <= 0) return whole(r);
        return Value::number(r, 0, d);
    });
    // Cuts toward zero, so Int(-2.7) is -2, where FLOOR gives -3.
    e.registerFunction("INT", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1090);
        return whole(std::trunc(a.number(0)));
    });
    e.registerFunction("ABS", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1089);
        const Value& v = a[0];
        // A non-negative value, -0.0 included, is returned unchanged. A negative integer keeps its
        // width, and other numbers keep width and decimals.
        if (v.asNumber() >= 0) return v;
        if (v.isInteger()) return Value::integer(-static_cast<long long>(v.asNumber()), v.width());
        return Value::number(-v.asNumber(), v.width(), v.decimals());
    });
    e.registerFunction("MAX", [](Args& a) { return extreme(a, 1093, true); });
    e.registerFunction("MIN", [](Args& a) { return extreme(a, 1092, false); });
    // A zero divisor returns the dividend unchanged. Mod(-7, 3) has fmod -1, whose sign differs
    // from 3, so it becomes 2; Mod(7, -3) becomes -2. Two integers give an integer, and otherwise
    // the decimals are merged from both operands and passed through SET DECIMALS.
    e.registerFunction("MOD", [](Args& a) -> Value {
        if (!a.isNumber(0) || !a.isNumber(1)) return a.argError(1085);
        double x = a.number(0), y = a.number(1);
        if (y == 0) return a[0];
        double r = std::fmod(x, y);
        if (r != 0 && ((r < 0) != (y < 0))) r += y;  // the sign of the divisor
        if (a[0].isInteger() && a[1].isInteger()) return whole(r);
        return Value::number(r, 0, computedDecimals(mergeDecimals(decimalsOf(a[0]), decimalsOf(a[1])),
                                                    a.engine().settings().decimals));
    });
    // A zero or negative operand yields 0.
    unary(e, "SQRT", 1097, [](double x) { return x > 0 ? std::sqrt(x) : 0.0; });
    unary(e, "EXP", 1096, [](double x) { return std::exp(x); });
    unary(e, "LOG", 1095, [](double x) { return std::log(x); });
    unary(e, "LOG10", 1095, [](double x) { return std::log10(x); });
    e.registerFunction("FLOOR", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1090);
        return whole(std::floor(a.number(0)));
    });
    e.registerFunction("CEILING", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1090);
        return whole(std::ceil(a.number(0)));
    });
    // No numbers draws from [0, 1), one number n from [0, n), and two numbers from [lo, hi).
    // uniform_real_distribution excludes the upper bound. The result carries SET DECIMALS
    // decimals.
    e.registerFunction("HB_RANDOM", [](Args& a) -> Value {
        double lo = 0, hi = 1;
        if (a.isNumber(0) && a.isNumber(1)) {
            lo = a.number(0);
            hi = a.number(1);
        } else if (a.isNumber(0)) {
            hi = a.number(0);
        }
        std::uniform_real_distribution<double> d(lo, hi);
        return Value::number(d(randomSource()), 0, a.engine().settings().decimals);
    });
    // A numeric seed makes later draws repeatable. Without one, the generator is reseeded from
    // random_device.
    e.registerFunction("HB_RANDOMSEED", [](Args& a) -> Value {
        randomSource().seed(a.isNumber(0) ? static_cast<std::uint64_t>(a.integer(0)) : std::random_device{}());
        return Value();
    });
    // Bit functions on 64-bit integers.
    auto bits = [](std::int64_t (*op)(std::int64_t, std::int64_t)) {
        return [op](Args& a) -> Value {
            if (!a.isNumber(0)) return a.argError(1089);
            std::int64_t r = bitsOf(a, 0);
            for (int i = 1; i < a.count(); ++i) {
                if (!a.isNumber(i)) return a.argError(1089);
                r = op(r, bitsOf(a, i));
            }
            return Value::integer(r);
        };
    };
    e.registerFunction("HB_BITAND", bits([](std::int64_t x, std::int64_t y) { return x & y; }));
    e.registerFunction("HB_BITOR", bits([](std::int64_t x, std::int64_t y) { return x | y; }));
    e.registerFunction("HB_BITXOR", bits([](std::int64_t x, std::int64_t y) { return x ^ y; }));
    e.registerFunction("HB_BITNOT", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1089);
        return Value::integer(~bitsOf(a, 0));
    });
    // Positive counts shift left, negative ones right (keeping the sign).
    e.registerFunction("HB_BITSHIFT", [](Args& a) -> Value {
        if (!a.isNumber(0) || !a.isNumber(1)) return a.argError(1089);
        std::int64_t x = bitsOf(a, 0);
        long long n = a.integer(1);
        // Counts of 64 or more either way give 0, except a right shift of a negative value, which
        // gives -1. The left shift goes through uint64 so that bits reaching the sign bit are
        // defined: HB_BITSHIFT(1, 3) is 8 and HB_BITSHIFT(-16, -2) is -4.
        if (n >= 64 || n <= -64) return Value::integer(n > 0 || x >= 0 ? 0 : -1);
        if (n >= 0) return Value::integer(static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << n));
        return Value::integer(x >> -n);
    });
    auto bit = [](int mode) {  // 0 test, 1 set, 2 reset
        return [mode](Args& a) -> Value {
            if (!a.isNumber(0) || !a.isNumber(1)) return a.argError(1089);
            std::int64_t x = bitsOf(a, 0);
            long long n = a.integer(1);
            // A bit number outside 0..63 gives an empty mask, so the test answers .F. and set or
            // reset return x unchanged. HB_BITSET(5, 1) is 7, and HB_BITRESET(7, 0) is 6.
            std::uint64_t m = n >= 0 && n < 64 ? std::uint64_t{1} << n : 0;
            if (mode == 0) return Value::logical((static_cast<std::uint64_t>(x) & m) != 0);
            std::uint64_t r = mode == 1 ? (static_cast<std::uint64_t>(x) | m) : (static_cast<std::uint64_t>(x) & ~m);
            return Value::integer(static_cast<std::int64_t>(r));
        };
    };
    e.registerFunction("HB_BITTEST", bit(0));
    e.registerFunction("HB_BITSET", bit(1));
    e.registerFunction("HB_BITRESET", bit(2));
    // A non-number gives "". Digits are prepended from the lowest nibble, and do-while yields "0"
    // for zero. A negative value shows its 64-bit pattern, so -1 is 16 F's.
    e.registerFunction("HB_NUMTOHEX", [](Args& a) -> Value {
        if (!a.isNumber(0)) return Value::text("");
        std::uint64_t x = static_cast<std::uint64_t>(bitsOf(a, 0));
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        do {
            out.insert(out.begin(), digits[x & 15]);
            x >>= 4;
        } while (x);
        long long len = a.integer(1, 0);
        if (len > 0 && static_cast<unsigned long long>(len) > kMaxTextSize)
            return a.engine().raise(textOverflow(a.name(), true));
        // A length pads with zeros on the left or keeps the rightmost digits: HB_NUMTOHEX(255, 4)
        // is "00FF" and HB_NUMTOHEX(4095, 2) is "FF". An oversized length is refused before any
        // padding.
        if (len > 0 && static_cast<std::size_t>(len) > out.size()) out.insert(0, static_cast<std::size_t>(len) - out.size(), '0');
        else if (len > 0 && static_cast<std::size_t>(len) < out.size()) out = out.substr(out.size() - static_cast<std::size_t>(len));
        return Value::text(out);
    });
    // A non-text gives 0, blanks anywhere are skipped, and any other non-hex character makes the
    // result 0. "1F" is 31, and with more than 16 digits the earlier ones shift out of the 64
    // bits.
    e.registerFunction("HB_HEXTONUM", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::integer(0);
        std::uint64_t x = 0;
        for (char c : a.text(0)) {
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (c == ' ') continue;
            if (d < 0) return Value::integer(0);
            x = x << 4 | static_cast<std::uint64_t>(d);
        }
        return Value::integer(static_cast<std::int64_t>(x));
    });
    // The defaults are 1 to 2147483647, and one number n sets only the top. Reversed bounds are
    // swapped, so HB_RANDOMINT(10, 1) and HB_RANDOMINT(0), which draws from 0..1, both work. Both
    // ends are inclusive.
    e.registerFunction("HB_RANDOMINT", [](Args& a) -> Value {
        long long lo = 1, hi = 2147483647;
        if (a.isNumber(0) && a.isNumber(1)) {
            lo = a.integer(0);
            hi = a.integer(1);
        } else if (a.isNumber(0)) {
            hi = a.integer(0);
        }
        if (hi < lo) std::swap(lo, hi);
        std::uniform_int_distribution<long long> d(lo, hi);
        return Value::integer(d(randomSource()));
    });
}

}  // namespace tallyra::xbase
