#include "core/round.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tallyra {

double Round(double value, int decimals) noexcept {
    if (!std::isfinite(value) || value == 0.0) return value;
    if (decimals > 15) return value;
    // Shortest round-trip decimal text, in plain (fixed) notation.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return value;
    std::size_t len = static_cast<std::size_t>(res.ptr - buf);
    bool neg = buf[0] == '-';
    char* digits = buf + (neg ? 1 : 0);
    std::size_t n = len - (neg ? 1 : 0);
    char* dot = static_cast<char*>(std::memchr(digits, '.', n));
    std::size_t intLen = dot ? static_cast<std::size_t>(dot - digits) : n;
    std::size_t fracLen = dot ? n - intLen - 1 : 0;

    // Work on the digit string without the point: intLen + fracLen digits.
    char ds[400];
    std::memcpy(ds, digits, intLen);
    if (dot) std::memcpy(ds + intLen, dot + 1, fracLen);
    long keep = static_cast<long>(intLen) + decimals;  // digits kept
    if (keep >= static_cast<long>(intLen + fracLen)) return value;  // nothing to cut
    if (keep < 0) return neg ? -0.0 : 0.0;
    bool up = ds[keep] >= '5';
    // Build the kept number as an integer string scaled by 10^decimals.
    char out[420];
    std::size_t o = 0;
    out[o++] = '0';  // room for a carry
    std::memcpy(out + o, ds, static_cast<std::size_t>(keep));
    o += static_cast<std::size_t>(keep);
    if (up) {
        std::size_t i = o;
        while (i > 0) {
            --i;
            if (out[i] == '9') {
                out[i] = '0';
            } else {
                ++out[i];
                break;
            }
        }
    }
    // Reinsert the point: the last `decimals` digits are the fraction.
    char text[440];
    std::size_t t = 0;
    if (neg) text[t++] = '-';
    if (decimals > 0) {
        std::size_t intDigits = o - static_cast<std::size_t>(decimals);
        std::memcpy(text + t, out, intDigits);
        t += intDigits;
        text[t++] = '.';
        std::memcpy(text + t, out + intDigits, static_cast<std::size_t>(decimals));
        t += static_cast<std::size_t>(decimals);
    } else {
        std::memcpy(text + t, out, o);
        t += o;
        for (int k = 0; k < -decimals; ++k) text[t++] = '0';
    }
    double r = 0;
    std::from_chars(text, text + t, r);
    return r;
}

bool sameCents(double a, double b) noexcept { return Round(a, 2) == Round(b, 2); }

}  // namespace tallyra
