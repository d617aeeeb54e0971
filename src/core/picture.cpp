/*
 * Turns numbers, texts, dates, timestamps and logicals into the text a picture asks for, and reads
 * back a number typed under a picture. parsePicture first splits a picture into flags and a
 * template. A number with a template goes through formatMask, which fills the template's slots
 * from the right with digits from plainDigits. A number without one goes through numberLayout and
 * strNumber. transformNumber then adds parentheses, CR/DB, justification and the scroll width.
 * transform keeps up to eight parsed pictures per thread, plus the zero text for template
 * pictures; parsePictureNumber undoes the separators, signs and literals that formatting writes.
 */
#include "core/picture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/round.h"
#include "core/text.h"

namespace tallyra {

namespace {

// ASCII-only uppercase: bytes outside a-z, including those above 127, pass through unchanged.
char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Template characters that take an integer digit; '$' and '*' also pad unused leading slots with
// themselves.
bool isDigitSlot(char c) { return c == '9' || c == '#' || c == '$' || c == '*'; }

// Fixed-point digits of |n| rounded to `decimals`; "" when not finite.
std::string plainDigits(double n, int decimals) {
    if (!std::isfinite(n)) return {};
    // Keeps the printf fallback well under its 400-byte buffer: the largest doubles have 309
    // integer digits, plus the point and 60 decimals.
    if (decimals > 60) decimals = 60;
    // Rounding is done on the magnitude; callers add the sign themselves, after checking that the
    // digits are not all zero.
    double r = Round(std::fabs(n), decimals);
    // A book formats an amount in every cell. The rounded value is the double
    // nearest k / 10^decimals; while k is well within the double's 53 bits
    // its digits are k's, which printf would only find the long way.
    if (decimals >= 0 && decimals <= 8) {
        static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        static constexpr std::uint64_t kPow10i[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        // Example: 12.35 at 2 decimals gives k = 1235, and 1235 / 100 reads back as 12.35, so the
        // digits come from k. A value that does not read back, or a k of 10^15 or more, goes to
        // snprintf instead.
        const double k = std::nearbyint(r * kPow10[decimals]);
        if (k < 1e15 && k / kPow10[decimals] == r) {
            const auto whole = static_cast<std::uint64_t>(k);
            char buf[32];
            char* e = buf + sizeof buf;
            char* b = e;
            // Example: k = 1205 at 2 decimals gives frac 5, written as the two digits "05", then
            // intPart 12, for "12.05".
            std::uint64_t frac = whole % kPow10i[decimals], intPart = whole / kPow10i[decimals];
            for (int i = 0; i < decimals; ++i, frac /= 10) *--b = static_cast<char>('0' + frac % 10);
            if (decimals > 0) *--b = '.';
            // A do-while, so a zero integer part still writes "0".
            do {
                *--b = static_cast<char>('0' + intPart % 10);
                intPart /= 10;
            } while (intPart > 0);
            return std::string(b, e);
        }
    }
    char buf[400];
    int len = std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    // A negative length or a truncated result gives "", which callers treat as overflow.
    if (len < 0 || len >= static_cast<int>(sizeof buf)) return {};
    return std::string(buf, static_cast<std::size_t>(len));
}

// Default integer width of a number without its own (the classic rule).
int defaultIntWidth(double n, bool integer) {
    // Large magnitudes get 20 positions and the rest 10; integers and non-integers use separate
    // limits.
    if (integer) return (n > 999999999.0 || n < -999999999.0) ? 20 : 10;
    return (n >= 10000000000.0 || n <= -1000000000.0) ? 20 : 10;
}

// Used for @E output without a template, where strNumber wrote '.' as the point; swapping both
// ways also turns any comma into a point.
std::string swapSeparators(std::string s) {
    for (char& c : s) {
        if (c == '.') c = ',';
        else if (c == ',') c = '.';
    }
    return s;
}

bool centuryOn(const DateFormat& f) {
    // Case-insensitive check for a four-digit year, which chooses between the two @E date forms.
    std::string lower = lowerAscii(f.format);
    return lower.find("yyyy") != std::string::npos;
}

// The output always has the template's length. Each slot letter takes the next source character,
// or a blank when the source has run out. Example: "99-99" over "12345" gives "12-45" because the
// '-' overlays the '3'; with @R it gives "12-34".
std::string applyTextMask(const std::string& s, const Picture& p) {
    std::string out;
    out.reserve(p.mask.size());
    std::size_t src = 0;
    for (char c : p.mask) {
        char uc = upperChar(c);
        switch (uc) {
        case 'A': case 'N': case 'X': case '9': case '#': case '!': case 'L': case 'Y': {
            if (src < s.size()) {
                char ch = s[src++];
                if (uc == '!' || p.upper) ch = upperChar(ch);
                out += ch;
            } else {
                out += ' ';
            }
            break;
        }
        default:
            out += c;
            if (!p.insert) ++src;  // a literal overlays the character under it
        }
    }
    return out;
}

// Fills the integer slots right to left from the rounded digits and reports overflow, sign and
// zero through the out parameters. Example: "999,999.99" with -1234.5 gives the digits "1234.50"
// and the slots "  1,234.50". The minus then takes the blank before the '1', giving " -1,234.50".
std::string formatMask(double n, const Picture& p, bool& overflow, bool& negative, bool& zero) {
    const std::string& mask = p.mask;
    std::size_t dot = mask.find('.');
    std::size_t intEnd = dot == std::string::npos ? mask.size() : dot;
    int decimals = p.maskDecimals();
    std::string digits = plainDigits(n, decimals);
    // A non-finite or unprintable value starts out as overflow.
    overflow = digits.empty();
    std::string intPart = digits, fracPart;
    if (std::size_t d = digits.find('.'); d != std::string::npos) {
        intPart = digits.substr(0, d);
        fracPart = digits.substr(d + 1);
    }
    // Zero means every digit shown is 0, so -0.001 at two decimals counts as zero and gets no
    // sign.
    zero = digits.find_first_not_of("0.") == std::string::npos;
    negative = n < 0 && !zero;
    // With no integer slots a zero integer part is simply not shown.
    if (intPart == "0") {
        bool slots = false;
        for (std::size_t i = 0; i < intEnd; ++i) slots = slots || isDigitSlot(upperChar(mask[i]));
        // Example: ".99" with 0.5 keeps only "50"; otherwise the leftover "0" would be an unplaced
        // digit and force overflow.
        if (!slots) intPart.clear();
    }
    const char groupSep = p.european ? '.' : ',';
    const char decimalSep = p.european ? ',' : '.';

    std::string out(mask.size(), ' ');
    // k walks intPart from its last digit; any digit still left when the slots run out means
    // overflow.
    long k = static_cast<long>(intPart.size()) - 1;
    for (long i = static_cast<long>(intEnd) - 1; i >= 0; --i) {
        char c = upperChar(mask[static_cast<std::size_t>(i)]);
        if (isDigitSlot(c)) {
            if (k >= 0) out[static_cast<std::size_t>(i)] = intPart[static_cast<std::size_t>(k--)];
            else out[static_cast<std::size_t>(i)] = p.zeroPad ? '0' : (c == '$' || c == '*') ? c : ' ';
        } else if (c == ',') {
            // A comma is kept only when digits remain to its left, or under @L/@0. So 12 under
            // "999,999" shows as "     12", with no stray separator.
            out[static_cast<std::size_t>(i)] = (k >= 0 || p.zeroPad) ? groupSep : ' ';
        } else {
            out[static_cast<std::size_t>(i)] = mask[static_cast<std::size_t>(i)];
        }
    }
    if (k >= 0) overflow = true;
    if (dot != std::string::npos) {
        out[dot] = decimalSep;
        std::size_t f = 0;
        for (std::size_t i = dot + 1; i < mask.size(); ++i) {
            char c = upperChar(mask[i]);
            // Fraction slots take the rounded decimals left to right; other characters after the
            // point are copied as they are.
            if (c == '9' || c == '#') out[i] = f < fracPart.size() ? fracPart[f++] : '0';
            else out[i] = mask[i];
        }
    }
    // Parentheses and DB show the sign themselves, so the minus is drawn only when neither is in
    // use.
    if (negative && !p.parens && !p.parensInside && !p.debit && !overflow) {
        // The minus goes just left of the first digit shown.
        std::size_t first = out.size();
        for (std::size_t i = 0; i < intEnd; ++i)
            if (std::isdigit(static_cast<unsigned char>(out[i]))) {
                first = i;
                break;
            }
        // With no digit before the point, the sign goes just left of the point. With @L, a leading
        // zero at position 0 becomes the minus. Otherwise the minus needs a blank, '$' or '*' just
        // before the first digit; with none, the value counts as overflow.
        if (first == out.size()) first = intEnd;
        // Leading zeros of @L give way to the sign.
        if (p.zeroPad && first > 0 && out[0] == '0') out[0] = '-';
        else if (first > 0 && (out[first - 1] == ' ' || out[first - 1] == '$' || out[first - 1] == '*'))
            out[first - 1] = '-';
        else overflow = true;
    }
    if (overflow) {
        // Overflow fills every position with '*' except the decimal separator, so the width still
        // matches the template.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = (i == dot) ? decimalSep : '*';
    }
    return out;
}

}  // namespace

// Example: strNumber(-3.14159, 8, 2) rounds to "3.14", adds the minus and pads to "   -3.14"; a
// width of 4 would give "****". A width of zero or less gives "", and a non-finite value gives
// asterisks.
std::string strNumber(double n, int width, int decimals) {
    if (width <= 0) return {};
    if (decimals < 0) decimals = 0;
    std::string digits = plainDigits(n, decimals);
    if (digits.empty()) return std::string(static_cast<std::size_t>(width), '*');
    bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (n < 0 && !zero) digits.insert(digits.begin(), '-');
    if (static_cast<int>(digits.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

// Integers always have 0 decimals. Other values take their own decimals, else SET DECIMALS, and
// SET FIXED forces SET DECIMALS. Example: a non-integer with no width or decimals of its own,
// under SET DECIMALS 2, gets 10 + 2 + 1 = 13 positions.
NumberLayout numberLayout(const Value& v, const NumberDisplay& d) {
    const Value& x = v.deref();
    double n = x.asNumber();
    NumberLayout l;
    if (x.isInteger()) {
        l.decimals = 0;
        l.width = x.width() > 0 ? x.width() : defaultIntWidth(n, true);
        return l;
    }
    l.decimals = x.decimals() >= 0 ? x.decimals() : d.decimals;
    if (d.fixed) l.decimals = d.decimals;
    int intWidth = x.width() > 0 ? x.width() : defaultIntWidth(n, false);
    l.width = intWidth + (l.decimals > 0 ? l.decimals + 1 : 0);
    return l;
}

std::string strValue(const Value& v, const NumberDisplay& d) {
    NumberLayout l = numberLayout(v, d);
    return strNumber(v.deref().asNumber(), l.width, l.decimals);
}

// Counts only the '9' and '#' after the first point, so "999.99" gives 2; any other character
// there adds no decimal.
int Picture::maskDecimals() const {
    std::size_t dot = mask.find('.');
    if (dot == std::string::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < mask.size(); ++i)
        if (mask[i] == '9' || mask[i] == '#') ++n;
    return n;
}

// Example: "@E 999,999.99" sets european with the template "999,999.99", while "@Z" alone leaves
// the template empty. Function letters end at the first space, and text without a leading '@' is
// all template.
Picture parsePicture(std::string_view pic) {
    Picture p;
    if (!pic.empty() && pic[0] == '@') {
        std::size_t end = pic.find(' ');
        std::string_view fn = pic.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        if (end != std::string_view::npos) p.mask = std::string(pic.substr(end + 1));
        for (std::size_t i = 0; i < fn.size(); ++i) {
            switch (upperChar(fn[i])) {
            case '!': p.upper = true; break;
            case 'E': p.european = true; break;
            case 'D': p.dateFormat = true; break;
            case 'R': p.insert = true; break;
            case 'Z': p.blankZero = true; break;
            case 'B': p.leftJustify = true; break;
            case 'C': p.credit = true; break;
            case 'X': p.debit = true; break;
            case '(': p.parens = true; break;
            case ')': p.parensInside = true; break;
            case 'L': case '0': p.zeroPad = true; break;
            case 'S': {
                int n = 0;
                while (i + 1 < fn.size() && std::isdigit(static_cast<unsigned char>(fn[i + 1])))
                    n = n * 10 + (fn[++i] - '0');
                // "@S10" reads 10; an S with no digits leaves scroll at 0, which means no limit.
                p.scroll = n;
                break;
            }
            default: break;  // K, A and the rest only matter to an editor
            }
        }
    } else {
        p.mask = std::string(pic);
    }
    return p;
}

// With a template, formatMask places the sign. Without one, strNumber draws the minus, unless
// parentheses or DB will show the sign; then it gets the magnitude. The decorations follow in
// order, ending with the scroll cut, which can also drop a CR or DB suffix.
std::string transformNumber(double n, const Value& meta, const Picture& p, const NumberDisplay& d) {
    std::string out;
    bool negative = false;
    bool zero = false;
    if (p.hasMask()) {
        bool overflow = false;
        out = formatMask(n, p, overflow, negative, zero);
    } else {
        // A number value keeps its own width and decimals; otherwise n is laid out as a number
        // with none of its own.
        NumberLayout l = numberLayout(meta.isNumber() ? meta : Value::number(n), d);
        std::string digits = plainDigits(n, l.decimals);
        zero = digits.find_first_not_of("0.") == std::string::npos;
        negative = n < 0 && !zero;
        double shown = (p.parens || p.parensInside || p.debit) ? std::fabs(n) : n;
        out = strNumber(shown, l.width, l.decimals);
        if (p.european) out = swapSeparators(out);
    }
    // @Z blanks a value equal to zero, not one that merely shows as zero.
    if (p.blankZero && n == 0) return std::string(out.size(), ' ');
    if (negative && (p.parens || p.parensInside)) {
        if (p.parens) {
            // @( puts '(' into the leading blank when there is one, else prepends it; ')' is
            // always appended, so the result grows by one or two characters.
            if (!out.empty() && out[0] == ' ') out[0] = '(';
            else out = "(" + out;
        } else {
            std::size_t first = out.find_first_not_of(' ');
            // @) puts '(' into the blank just before the first non-blank character.
            if (first != std::string::npos && first > 0) out[first - 1] = '(';
            else out = "(" + out;
        }
        out += ')';
    }
    if (p.leftJustify) {
        std::size_t first = out.find_first_not_of(' ');
        // Leading blanks move to the end, so the length stays the same.
        if (first != std::string::npos && first > 0) out = out.substr(first) + std::string(first, ' ');
    }
    // CR needs a positive value that does not show as zero. DB follows the negative flag, which is
    // false for values that round to zero.
    if (p.credit && n > 0 && !zero) out += " CR";
    if (p.debit && negative) out += " DB";
    if (p.scroll > 0 && static_cast<int>(out.size()) > p.scroll) out.resize(static_cast<std::size_t>(p.scroll));
    return out;
}

namespace {
// A report formats every cell of a column under the same picture: the last
// few pictures are kept read, with what a zero shows under a template (an
// amount column's every other cell; the settings do not change it).
struct ReadPicture {
    std::string text;
    Picture picture;
    // zero holds the output for a zero number once zeroKnown is set; a slot refilled with a new
    // picture clears both.
    bool zeroKnown = false;
    std::string zero;
};
// Returns the cached parse of `picture`. On a miss it fills the eight slots in turn; a hit does
// not change which slot is replaced next. The reference stays valid until eight more distinct
// pictures have been read on this thread.
ReadPicture& readPicture(std::string_view picture) {
    static thread_local std::array<ReadPicture, 8> kept;
    static thread_local std::size_t used = 0, next = 0;
    for (std::size_t i = 0; i < used; ++i)
        if (kept[i].text == picture) return kept[i];
    ReadPicture& r = kept[next];
    next = (next + 1) % kept.size();
    // used counts the filled slots: 1 after the first miss, 8 after the eighth, and 8 from then
    // on.
    used = std::max(used, next == 0 ? kept.size() : next);
    r.text = std::string(picture);
    r.picture = parsePicture(picture);
    r.zeroKnown = false;
    r.zero.clear();
    return r;
}
}  // namespace

std::string transform(const Value& value, std::string_view picture, const PictureSettings& s) {
    const Value& v = value.deref();
    ReadPicture& read = readPicture(picture);
    const Picture& p = read.picture;
    switch (v.type()) {
    case ValueType::Number:
        // The cached zero is reused only for template pictures: their output depends on neither
        // the value's own width nor the number settings.
        if (v.asNumber() == 0 && p.hasMask()) {
            if (!read.zeroKnown) {
                read.zero = transformNumber(v.asNumber(), v, p, s.number);
                read.zeroKnown = true;
            }
            return read.zero;
        }
        return transformNumber(v.asNumber(), v, p, s.number);
    case ValueType::Text: {
        std::string out = p.hasMask() ? applyTextMask(v.asText(), p) : v.asText();
        // Uppercases the whole result, template literals included.
        if (p.upper) out = upperAscii(out);
        if (p.scroll > 0 && static_cast<int>(out.size()) > p.scroll) out.resize(static_cast<std::size_t>(p.scroll));
        return out;
    }
    case ValueType::Date:
    case ValueType::Timestamp: {
        DateFormat f = s.date;
        // @E replaces SET DATE with a day-first form; it keeps four-digit years only if the
        // current format has them.
        if (p.european) f.format = centuryOn(s.date) ? "dd/mm/yyyy" : "dd/mm/yy";
        std::string out = formatDate(v.asDay(), f);
        if (v.isTimestamp()) {
            int ms = v.asMillis();
            char buf[32];
            // Example: 45296789 ms gives " 12:34:56.789".
            std::snprintf(buf, sizeof buf, " %02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                          ms % 1000);
            out += buf;
        }
        return out;
    }
    case ValueType::Logical: {
        // A template that starts with 'Y' shows Y/N, anything else T/F; the result is padded with
        // blanks to the template's length.
        char first = p.mask.empty() ? 'L' : upperChar(p.mask[0]);
        std::string out = first == 'Y' ? (v.asLogical() ? "Y" : "N") : (v.asLogical() ? "T" : "F");
        if (p.mask.size() > 1) out += std::string(p.mask.size() - 1, ' ');
        return out;
    }
    default:
        return {};
    }
}

// Example: "(1.234,50)" under "@E 999.999,99" gets its sign from the parentheses; the '.' is
// dropped as a group separator and the ',' is read as the point, giving -1234.5.
std::optional<double> parsePictureNumber(std::string_view text, std::string_view picture) {
    Picture p = parsePicture(picture);
    const char decimalSep = p.european ? ',' : '.';
    const char groupSep = p.european ? '.' : ',';
    std::string t(text);
    bool negative = false;
    // Suffixes and wrappers written by the picture itself.
    auto trim = [](std::string& s) {
        std::size_t a = s.find_first_not_of(' ');
        std::size_t b = s.find_last_not_of(' ');
        s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    trim(t);
    std::string up = upperAscii(t);
    // A trailing CR is dropped and gives no sign; a trailing DB makes the value negative.
    if (up.size() >= 2 && (up.ends_with("DB") || up.ends_with("CR"))) {
        negative = up.ends_with("DB");
        t.resize(t.size() - 2);
        trim(t);
    }
    if (!t.empty() && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
        trim(t);
    }
    std::string digits;
    bool seenPoint = false, seenDigit = false;
    for (char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            seenDigit = true;
        } else if (c == decimalSep && !seenPoint) {
            digits += '.';
            seenPoint = true;
        } else if (c == groupSep || c == ' ' || c == '$' || c == '*') {
            continue;
        } else if (c == '-' && !seenDigit && !negative) {
            negative = true;
        } else if (c == '+' && !seenDigit) {
            continue;
        } else {
            // A literal of the template (as in "@R 99/99") is not a number part.
            if (p.mask.find(c) != std::string::npos && c != '9' && c != '#') continue;
            return std::nullopt;
        }
    }
    // Text with no digit at all, blank included, reads as 0.
    if (!seenDigit) return 0.0;
    double n = std::strtod(digits.c_str(), nullptr);
    return negative ? -n : n;
}

}  // namespace tallyra
