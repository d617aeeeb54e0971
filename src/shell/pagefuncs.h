// Page functions that need no window: the bounds check of the value prompt
// (MSGEDITVALID), the report row filter that skips all-zero rows
// (REPFILTERFILAVACIA) and the main window's command of each control + letter
// key. Their window counterparts live in the UI library (windowfuncs.h).
#pragma once

#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

class XReport;

// With neither bound given (nil), true. Below the minimum: the information
// box "El límite inferior es " + the minimum, titled "Valor incorrecto", and
// false; above the maximum: "El límite superior es " + the maximum; else true.
bool MSGEDITVALID(const Value& value, const Value& minimum = {}, const Value& maximum = {});

// True when the current row's first data value of any of the columns (from
// 1), rounded to 2 decimals, is not 0.
bool REPFILTERFILAVACIA(const XReport& report, const std::vector<int>& columns);

// The main window's command of control + a letter (either case): "" for a
// letter without one. "I" has the command "-": the key is consumed and does nothing.
std::string_view controlLetterCommand(char letter);

}  // namespace tallyra
