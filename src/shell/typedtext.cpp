/*
 * Converts between arrays of Values and single texts. valueText writes each value in a fixed list
 * form, numbers through numberText and dates in the list date format. ARRAY2STRING joins these
 * texts and, when typed, puts "~letter~" before each. STRING2ARRAY splits by the separator and,
 * when the first piece is tagged, reads each piece back by its type letter through typedValue.
 * numberFromText also serves TONUMBER.
 */
#include "shell/typedtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/date.h"
#include "core/round.h"

namespace tallyra {

namespace {

// Dates travel in these lists as "yyyy.mm.dd", whatever the screen format is.
const DateFormat& listDateFormat() {
    static const DateFormat f{"yyyy.mm.dd", 1960};
    return f;
}

std::string printFixed(double n, int decimals) {
    char small[64];
    // A first try into a 64-byte buffer; snprintf answers the full length needed, even when it did
    // not fit.
    const int size = std::snprintf(small, sizeof small, "%.*f", decimals, n);
    if (size < 0) return {};
    if (size < static_cast<int>(sizeof small)) return std::string(small, static_cast<std::size_t>(size));
    // Longer (a huge number): written again whole; the terminator goes where the string keeps its own.
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, n);
    return out;
}

std::string numberText(const Value& v) {
    double n = v.asNumber();
    // NaN and infinities are written as "0".
    if (!std::isfinite(n)) return "0";
    // Integers print without decimals; other numbers round to their own decimals when they have
    // them.
    int decimals = v.isInteger() ? 0 : v.decimals();
    if (decimals >= 0) {
        n = Round(n, decimals);
    } else {
        // A computed number has no decimals of its own: keep 15 significant
        // digits, which reads back as the same amount without binary noise.
        double a = std::fabs(n);
        int intDigits = a < 1 ? 0 : static_cast<int>(std::floor(std::log10(a))) + 1;
        // For example 1234.5678 has 4 integer digits and gets 11 decimals, while 0.25 gets 15.
        decimals = std::max(0, 15 - intDigits);
    }
    std::string s = printFixed(n, decimals);
    // Zeros are trimmed only after a point, so "100" stays "100", "12.50" becomes "12.5" and
    // "3.00" becomes "3".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A negative amount that rounds to zero is written "0".
    if (s == "-0") s = "0";
    return s;
}

std::string timeText(std::int32_t millis) {
    char buf[48];
    // Hours do not wrap at 24; 3723004 ms gives "01:02:03.004".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", millis / 3600000, millis / 60000 % 60, millis / 1000 % 60,
                  millis % 1000);
    return buf;
}

std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> pieces;
    // An empty text gives no pieces, so STRING2ARRAY("") is an empty array.
    if (text.empty()) return pieces;
    if (sep.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t pos = 0;
    for (;;) {
        // With "," the text "a,b," gives "a", "b" and ""; with "\r\n" the text "a\r\nb\r\n" gives
        // only "a" and "b".
        std::size_t found = text.find(sep, pos);
        if (found == std::string_view::npos) {
            pieces.push_back(text.substr(pos));
            break;
        }
        pieces.push_back(text.substr(pos, found - pos));
        pos = found + sep.size();
        // A one-character separator keeps a trailing empty piece; a longer one does not.
        if (pos == text.size() && sep.size() > 1) break;
    }
    return pieces;
}

Value typedValue(std::string_view piece) {
    // A piece reads "~X~text": the type letter is its second character and its text starts at the
    // fourth, so shorter pieces have an empty text.
    char type = piece.size() > 1 ? piece[1] : '\0';
    std::string_view text = piece.size() > 3 ? piece.substr(3) : std::string_view();
    switch (type) {
    case 'N': return numberFromText(text);
    // A date that does not parse becomes the empty day.
    case 'D': return Value::date(parseDate(text, listDateFormat()).value_or(kEmptyDay));
    // Only ".T." reads as true; any other text is false.
    case 'L': return Value::logical(text == ".T.");
    default: return Value::text(text);
    }
}

}  // namespace

std::string valueText(const Value& value) {
    const Value& v = value.deref();
    switch (v.type()) {
    case ValueType::Nil: return "NIL";
    case ValueType::Logical: return v.asLogical() ? ".T." : ".F.";
    case ValueType::Number: return numberText(v);
    case ValueType::Text: return v.asText();
    case ValueType::Date: return formatDate(v.asDay(), listDateFormat());
    // A timestamp adds its time of day after a blank.
    case ValueType::Timestamp: return formatDate(v.asDay(), listDateFormat()) + " " + timeText(v.asMillis());
    default: return {};
    }
}

Value numberFromText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t intDigits = 0, decimals = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++intDigits;
    bool point = i < text.size() && text[i] == '.';
    if (point) {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++decimals;
    }
    // No digit on either side of the point, as in "-" or ".", gives integer 0.
    if (intDigits + decimals == 0) return Value::integer(0);
    std::string number(text.substr(start, i - start));
    // Up to 18 digits without a point become a 64-bit integer; more digits, or a point, give a
    // number that carries the count of decimals written, so "12.50" keeps 2.
    if (!point && intDigits <= 18) return Value::integer(std::strtoll(number.c_str(), nullptr, 10));
    return Value::number(std::strtod(number.c_str(), nullptr), 0, static_cast<int>(decimals));
}

std::string ARRAY2STRING(const std::vector<Value>& values, std::string_view separator, bool typed) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The separator goes only between values, unlike JOIN.
        if (i > 0) out += separator;
        if (typed) {
            out += '~';
            out += values[i].typeLetter();
            out += '~';
        }
        out += valueText(values[i]);
    }
    return out;
}

std::string ARRAY2STRING(const Value& values, std::string_view separator, bool typed) {
    const Value& v = values.deref();
    if (!v.isArray()) return {};
    return ARRAY2STRING(v.items(), separator, typed);
}

Value STRING2ARRAY(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces = split(text, separator);
    // Only the first piece decides: when it is untagged, every piece stays plain text.
    bool typed = !pieces.empty() && !pieces.front().empty() && pieces.front().front() == '~';
    std::vector<Value> items;
    items.reserve(pieces.size());
    for (std::string_view piece : pieces) items.push_back(typed ? typedValue(piece) : Value::text(piece));
    return Value::array(std::move(items));
}

}  // namespace tallyra
