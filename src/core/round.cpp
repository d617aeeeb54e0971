#include "core/round.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tallyra {

namespace {

// A double holds 15 significant decimal digits faithfully; what its shortest
// form shows beyond them is the noise of binary arithmetic (1.005 + 0.21 is
// 1.2149999999999999, not a value anybody typed).
constexpr int kFaithfulDigits = 15;

// A positive number as its significant digits (no trailing zeros) and the
// power of ten of the first: value = d1.d2d3... x 10^exp. No allocation: the
// reports round every figure they add.
struct Decimal {
    char digits[24];
    int n = 0;
    int exp = 0;
};

// The shortest form that reads back as the value (precision 0), or the value
// correctly rounded to `precision` significant digits.
bool decompose(double value, int precision, Decimal& d) {
    char buf[64];
    auto res = precision > 0
                   ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1)
                   : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (res.ec != std::errc()) return false;
    char* e = std::find(buf, res.ptr, 'e');
    if (e == res.ptr) return false;
    d.n = 0;
    for (char* p = buf; p < e && d.n < static_cast<int>(sizeof d.digits); ++p)
        if (*p != '.') d.digits[d.n++] = *p;
    while (d.n > 1 && d.digits[d.n - 1] == '0') --d.n;
    const char* p = e + 1;
    if (p < res.ptr && *p == '+') ++p;
    return std::from_chars(p, res.ptr, d.exp).ec == std::errc();
}

}  // namespace

double Round(double value, int decimals) noexcept {
    if (!std::isfinite(value) || value == 0.0) return value;
    if (decimals > 15) return value;
    const bool neg = value < 0;
    const double a = std::fabs(value);
    // Already at the decimals (an amount in cents, most of what is rounded):
    // the value is the double nearest c / 10^decimals, which is what the
    // digits below would read back.
    if (decimals >= 0 && decimals <= 8) {
        static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        const double c = std::nearbyint(a * kPow10[decimals]);
        if (c < 9007199254740992.0 && c / kPow10[decimals] == a) return value;
    }
    Decimal d;
    if (!decompose(a, 0, d)) return value;
    // Digits kept: those down to the `decimals`-th after the point.
    long keep = d.exp + 1L + decimals;
    // A cut within the faithful digits reads the value at those digits, so
    // the noise cannot move it off a half; a finer cut keeps what is there.
    if (d.n > kFaithfulDigits && keep < kFaithfulDigits) {
        if (!decompose(a, kFaithfulDigits, d)) return value;
        keep = d.exp + 1L + decimals;
    }
    if (keep < 0) return 0.0;

    // The result as digits and a power of ten, read back by from_chars.
    char text[64];
    char* t = text + 1;  // room for a carry
    int scale;
    if (keep >= d.n) {
        // Nothing to cut: the digits as they are.
        std::memcpy(t, d.digits, static_cast<std::size_t>(d.n));
        t += d.n;
        scale = d.exp - d.n + 1;
    } else {
        // Half away from zero on the digits: the first digit cut decides.
        const bool up = d.digits[keep] >= '5';
        if (keep == 0 && !up) return 0.0;
        std::memcpy(t, d.digits, static_cast<std::size_t>(keep));
        t += keep;
        scale = -decimals;
        if (up) {
            char* p = t;
            while (p > text + 1 && p[-1] == '9') *--p = '0';
            if (p == text + 1) {
                // Carried past the first digit (or nothing kept): one more digit.
                std::memmove(text + 2, text + 1, static_cast<std::size_t>(t - (text + 1)));
                text[1] = '1';
                ++t;
            } else {
                ++p[-1];
            }
        }
    }
    *t++ = 'e';
    t = std::to_chars(t, text + sizeof text, scale).ptr;
    double r = 0;
    std::from_chars(text + 1, t, r);
    if (r == 0) return 0.0;  // a rounded zero has no sign
    return neg ? -r : r;
}

bool sameCents(double a, double b) noexcept { return Round(a, 2) == Round(b, 2); }

std::int64_t toCents(double value) noexcept {
    if (!std::isfinite(value)) return 0;
    return std::llround(Round(value, 2) * 100);
}

double fromCents(std::int64_t cents) noexcept { return static_cast<double>(cents) / 100; }

}  // namespace tallyra
