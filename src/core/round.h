// Rounding of money and other amounts: half away from zero on the number's
// decimal value, so Round(2.675, 2) = 2.68 and Round(1.005, 2) = 1.01 although
// neither literal is exact in binary, and Round(1.005 + 0.21, 2) = 1.22
// although the binary sum is 1.2149999999999999. Every comparison of sums
// uses it; sums of money are best made in whole cents (toCents).
#pragma once

#include <cstdint>

namespace tallyra {

double Round(double value, int decimals) noexcept;

// Two amounts equal at cents (both rounded to 2 decimals first).
bool sameCents(double a, double b) noexcept;

// An amount as whole cents (rounded as Round(value, 2)), and back. Sums of
// amounts made in cents are exact, whatever their number.
std::int64_t toCents(double value) noexcept;
double fromCents(std::int64_t cents) noexcept;

}  // namespace tallyra
