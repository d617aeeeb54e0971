// What the per-user settings file may hold and in which order it is read:
// the shortcuts in the order of their keys, and the layout values kept to
// their range (a value out of it is neither used nor written back at exit).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/ini.h"

namespace tallyra {

// The [Atajos Script] values in the order of their keys "1", "2", ...
// (numerically); keys that are no number follow in file order.
std::vector<std::string> atajosScriptEnOrden(const TIni& ini);

// The form scale in percent, kept to 75..150 (no number: 100). Below 100 the
// program is shown at 100: Qt paints some widgets not at all below a factor of 1.
inline constexpr double kEscaladoMinimo = 75, kEscaladoMaximo = 150;
double escaladoValido(std::optional<double> percent);
// The splitter's left edge in pixels, 0 to kSplitterMaximo; else 0 (not applied).
inline constexpr double kSplitterMaximo = 4000;
double splitterValido(std::optional<double> left);

}  // namespace tallyra
