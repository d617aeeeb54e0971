// How a value shows in a cell, an edit or an export, and how typed text is
// read back. The text is the xBase Transform of the value (the same code the
// engine and the reports run), trimmed; without a picture: texts as they
// are, numbers as Str shows them, dates dd-mm-yyyy (blank when empty).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

std::string displayText(const Value& v, std::string_view picture = {});
// The digits a numeric picture holds before its decimal point.
int pictureIntegerDigits(std::string_view picture);
// An amount as typed in an edit under the picture, without group separators
// ("1234,56" under "@E ..."); blank for zero when `blankZero`.
std::string editText(double n, std::string_view picture, bool blankZero = false);
// A number typed under a picture; nullopt when the text is not a number.
std::optional<double> parseTypedNumber(std::string_view text, std::string_view picture);
// A date typed as dd-mm-yyyy (also ddmmyy, ddmmyyyy, "/" or "." between the
// parts, two-digit years through the 1960 pivot); blank is the empty date;
// nullopt when the text is not a date.
std::optional<std::int32_t> parseTypedDate(std::string_view text);

}  // namespace tallyra
