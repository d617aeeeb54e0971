// Arrays kept as one text: each value written as its text, optionally tagged
// with its type ("~N~12.5"), joined by a separator; and the way back. Entry
// labels, tax-model value lists and upgrade rows are stored this way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

// The separator both functions use unless told otherwise.
inline constexpr std::string_view kLineBreak = "\r\n";

// `values` is an array; anything else gives "". Typed, each value is written
// "~" + type letter + "~" + its text; untyped, its text alone.
std::string ARRAY2STRING(const Value& values, std::string_view separator = kLineBreak, bool typed = true);
std::string ARRAY2STRING(const std::vector<Value>& values, std::string_view separator = kLineBreak,
                         bool typed = true);

// An array of the pieces of `text`: typed values when the first piece starts
// with "~" (N numbers, D dates, L logicals, the rest texts), else texts.
Value STRING2ARRAY(std::string_view text, std::string_view separator = kLineBreak);

// A value's text in those lists: numbers without leading blanks or trailing
// decimal zeros, logicals ".T."/".F.", dates "yyyy.mm.dd", nil "NIL".
std::string valueText(const Value& v);
// The number a text starts with (leading blanks, sign, digits, point, digits);
// 0 when it starts with none. Its decimals are those written.
Value numberFromText(std::string_view text);

}  // namespace tallyra
