// Small array and string functions the pages and scripts share: a column of
// rows, arrays to hashes, lookups with a default, counting and finding
// occurrences, joining, numbers from any value and numeric pictures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

// The values of column `column` (1-based) of each row; nil where a row is not
// an array or is too short.
Value ARRAYCOL(const Value& rows, int column);
// A hash from each key to the value at the same position (nil past the end).
Value ARRAY2HASH(const Value& values, const Value& keys);
// By number, that element (1-based); by text, the first text element that
// begins with it; `fallback` when out of range or not found.
Value AVALUE(const Value& array, const Value& indexOrKey, const Value& fallback = Value::text(""));

// Occurrences of `find` in `text`, the search restarting one character after
// each match (so "aa" occurs twice in "aaa"). With a limit, a logical: true as
// soon as that many are found.
Value ATCOUNT(std::string_view find, std::string_view text, std::optional<int> limit = std::nullopt);
// The 1-based position of occurrence `occurrence`, counted as ATCOUNT does; 0 when fewer.
int ATNEXT(std::string_view find, std::string_view text, int occurrence = 1);
// The texts of the array's elements, each followed by the separator.
std::string JOIN(const Value& texts, std::string_view separator = "");
// Text: its numeric value; logical: 1 or 0; number: itself; anything else 0.
Value TONUMBER(const Value& value);

// A numeric picture of `length` digits (the point counting as one when there
// are decimals), grouped by thousands: SMARTPICT(10, 2) = "@E 9,999,999.99".
std::string SMARTPICT(int length = 4, int decimals = 0, std::string_view flags = "E");

}  // namespace tallyra
