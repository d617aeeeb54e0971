// Case-insensitive matching of the program's Windows-1252 text, for locating
// rows, the grids' filter bar and incremental seek. Letters fold as the code
// page pairs them (a/A, n-tilde/N-tilde, accented vowels), nothing more.
#pragma once

#include <string>
#include <string_view>

namespace tallyra {

// Upper case of one Windows-1252 byte.
unsigned char upper1252(unsigned char c) noexcept;
std::string upper1252(std::string_view s);

bool equalsNoCase(std::string_view a, std::string_view b) noexcept;
bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept;
bool containsNoCase(std::string_view text, std::string_view part) noexcept;
// <0, 0, >0 comparing the folded bytes (then the raw bytes, so the order is total).
int compareNoCase(std::string_view a, std::string_view b) noexcept;

// The grids' filter bar: a filter ending in "%" keeps the texts that begin
// with what stands before it, any other keeps the texts that contain it. No
// other character is special ("_" and an inner "%" match themselves).
bool filterMatches(std::string_view text, std::string_view filter) noexcept;

}  // namespace tallyra
