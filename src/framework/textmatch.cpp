/*
 * Folds Windows-1252 bytes to upper case one byte at a time and builds every case-insensitive test
 * on that fold. Because the fold never changes a text's length, the comparisons can pair byte i of
 * one side with byte i of the other. filterMatches chooses between a prefix match and a substring
 * match, both through the same fold.
 */
#include "framework/textmatch.h"

#include <algorithm>

namespace tallyra {

// Lower-case ASCII letters and the bytes 0xE0 to 0xFE sit 32 above their capitals, except 0xF7,
// which stays as it is. The switch lists the remaining pairs, whose capitals lie elsewhere in the
// code page.
unsigned char upper1252(unsigned char c) noexcept {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

std::string upper1252(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(upper1252(static_cast<unsigned char>(c)));
    return out;
}

namespace {
bool sameNoCase(char a, char b) noexcept {
    return upper1252(static_cast<unsigned char>(a)) == upper1252(static_cast<unsigned char>(b));
}
}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameNoCase);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool containsNoCase(std::string_view text, std::string_view part) noexcept {
    // The early return is needed: std::search with an empty needle returns text.begin(), which for
    // an empty text equals text.end() and would wrongly report no match.
    if (part.empty()) return true;
    return std::search(text.begin(), text.end(), part.begin(), part.end(), sameNoCase) != text.end();
}

// Folded bytes decide first, then length, so the shorter text sorts first (for example "ab" before
// "ABC").
int compareNoCase(std::string_view a, std::string_view b) noexcept {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = upper1252(static_cast<unsigned char>(a[i]));
        unsigned char y = upper1252(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Texts that fold to the same bytes are ordered by their raw bytes. For example, a="abc" and
    // b="ABC" give 1, because 'a' (0x61) is above 'A' (0x41).
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

bool filterMatches(std::string_view text, std::string_view filter) noexcept {
    // For example, the filter "AB%" keeps "abc" but not "xab", and "%" alone has an empty prefix,
    // so it keeps every text.
    if (!filter.empty() && filter.back() == '%') return startsWithNoCase(text, filter.substr(0, filter.size() - 1));
    return containsNoCase(text, filter);
}

}  // namespace tallyra
