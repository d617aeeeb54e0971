// Rounding of money and other amounts: half away from zero on the number's
// shortest decimal form, so Round(2.675, 2) = 2.68 and Round(1.005, 2) = 1.01
// although neither literal is exact in binary. Every comparison of sums uses it.
#pragma once

namespace tallyra {

double Round(double value, int decimals) noexcept;

// Two amounts equal at cents (both rounded to 2 decimals first).
bool sameCents(double a, double b) noexcept;

}  // namespace tallyra
