// Text functions of the run-time library. Texts are Windows-1252 bytes and no
// code page is selected, so case mapping and the Is* tests act on ASCII
// letters only (Upper("año") is "AñO"), as SQLite's upper() does.
#include <string.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "core/hashdata.h"
#include "core/picture.h"
#include "core/text.h"
#include "xbase/engine.h"
#include "xbase/library.h"

namespace tallyra::xbase {

namespace {

bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Only blanks are trimmed here, not tabs or line breaks.
std::string rtrim(const std::string& s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
std::string ltrim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Characters a text may hold before an allocation is refused.
constexpr double kMaxText = static_cast<double>(kMaxTextSize);

// Raises a text overflow that allows substitution, and whatever raise returns becomes the
// function's result.
Value tooLong(Args& a) { return a.engine().raise(textOverflow(a.name(), true)); }

// A width above the text limit raises, and a negative one counts as 0. The value is turned into
// text by plainText, NIL pads an empty text, and other types are argument error `sub`. The first
// character of argument 3 is the fill.
Value pad(Args& a, int sub, int side) {  // side: -1 left, 0 centre, 1 right
    const Value& v = a[0];
    if (!a.isNumber(1)) return a.argError(sub);
    double n = a.number(1);
    if (n > kMaxText) return tooLong(a);
    if (n < 0) n = 0;
    std::size_t width = static_cast<std::size_t>(n);
    std::string s;
    if (v.isText() || v.isNumber() || v.isDate() || v.isLogical() || v.isTimestamp()) s = plainText(a.engine(), v);
    else if (!v.isNil()) return a.argError(sub);
    char fill = a.isText(2) && !a.text(2).empty() ? a.text(2)[0] : ' ';
    // A text already as wide as the width is cut to its first `width` characters, whatever the
    // side.
    if (s.size() >= width) return Value::text(s.substr(0, width));
    std::size_t extra = width - s.size();
    if (side > 0) return Value::text(s + std::string(extra, fill));
    if (side < 0) return Value::text(std::string(extra, fill) + s);
    // For the centre, an odd remainder puts the extra fill on the right, so PadC("ab", 5) is " ab
    // ".
    std::size_t left = extra / 2;
    return Value::text(std::string(left, fill) + s + std::string(extra - left, fill));
}

// Lines of a memo as MemoLine and MLCount see them: hard breaks at CR LF (or
// LF), soft breaks (chr(141) LF) dropped, tabs expanded, long lines wrapped at
// the last blank within the width (or cut when wrapping is off). Each line
// goes to `line` in turn (its text valid for the call only); `line` answers
// false to stop. Linear in the text, asking the engine's interrupt check.
void memoLines(Engine& e, const std::string& text, std::size_t width, std::size_t tab, bool wrap,
               const std::function<bool(std::string_view)>& line) {
    // Zero is raised to 1 because a zero width would never advance `from` and a zero tab would
    // divide by zero below.
    if (width < 1) width = 1;
    if (tab < 1) tab = 1;
    // One paragraph (the text between hard breaks) wrapped into lines.
    auto paragraph = [&](const std::string& p) {
        // An empty paragraph still yields an empty line, so blank lines count in MLCount and
        // MemoLine.
        if (p.empty()) return line({});
        std::size_t from = 0;
        while (p.size() - from > width) {
            e.poll();
            std::size_t cut = width;
            std::size_t skip = 0;
            if (wrap) {
                // With "hello world" and width 8, the search from 8 finds the blank at 5. "hello"
                // is emitted and the blank skipped, and "world" fits. A blank just past the width
                // also counts, so "abcdefgh ij" yields "abcdefgh".
                std::size_t sp = p.rfind(' ', from + width);
                // When there is no blank, or only one at the line's start, the line is cut hard at
                // the width.
                if (sp != std::string::npos && sp > from) {
                    cut = sp - from;
                    skip = 1;
                }
            }
            if (!line(std::string_view(p).substr(from, cut))) return false;
            from += cut + skip;
        }
        if (from < p.size()) return line(std::string_view(p).substr(from));
        return true;
    };
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        e.poll();
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            if (!paragraph(cur)) return;
            cur.clear();
            ++i;
        } else if (c == '\n') {
            if (!paragraph(cur)) return;
            cur.clear();
        } else if (static_cast<unsigned char>(c) == 141 && i + 1 < text.size() && text[i + 1] == '\n') {
            cur += ' ';
            ++i;
        } else if (c == '\t') {
            // Tabs stop at the next multiple of `tab` within the paragraph, so "abc" with tab 4
            // gains one blank. The growth is checked against the text limit before appending.
            const std::size_t n = tab - cur.size() % tab;
            if (n > kMaxTextSize - cur.size()) throw RuntimeError(textOverflow("MEMOLINE"));
            cur.append(n, ' ');
        } else {
            cur += c;
        }
    }
    // Text after the last break forms the final paragraph. A text ending in a break adds no extra
    // empty line.
    if (!cur.empty()) paragraph(cur);
}

// Default delimiters of the classic token functions.
const std::string& tokenDelimiters() {
    static const char kList[] = "\0\t\n\f\r\x1a \x8a\x8d,.;:!?/\\<>()^#&%+-*";
    // The explicit length keeps the leading NUL byte as a delimiter; sizeof - 1 drops only the
    // terminator.
    static const std::string d(kList, sizeof kList - 1);
    return d;
}

// Tokens separated by runs of delimiters (the classic NumToken/Token rule).
std::vector<std::string> classicTokens(const std::string& s, const std::string& delims) {
    // A 256-entry table makes each byte's delimiter test one lookup. Delimiter runs and delimiters
    // at either end produce no empty tokens, so "a,,b." gives {"a", "b"}.
    std::array<bool, 256> isDelim{};
    for (char c : delims) isDelim[static_cast<unsigned char>(c)] = true;
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (isDelim[static_cast<unsigned char>(c)]) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Every occurrence of the delimiter separates (empty tokens kept).
std::vector<std::string> splitExact(const std::string& s, const std::string& delim) {
    // "a,,b" split on "," gives {"a", "", "b"}, and an empty text gives one empty token. The
    // delimiter must not be empty, because findText then matches at pos forever; both callers rule
    // that out first.
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t q = findText(s, delim, pos);
        if (q == std::string::npos) {
            out.push_back(s.substr(pos));
            break;
        }
        out.push_back(s.substr(pos, q - pos));
        pos = q + delim.size();
    }
    return out;
}

// Tokens of the hb_Token* family: a blank delimiter merges runs of blanks,
// any other delimiter separates every occurrence.
std::vector<std::string> splitTokens(const std::string& s, const std::string& delim) {
    std::vector<std::string> out;
    if (delim.empty()) {
        out.push_back(s);
        return out;
    }
    // A blank delimiter trims both ends and merges runs, so "  a  b " gives {"a", "b"}. An
    // all-blank text gives no tokens at all.
    if (delim == " ") {
        std::string t = s;
        std::size_t b = t.find_first_not_of(' ');
        if (b == std::string::npos) return out;
        t = t.substr(b);
        t = rtrim(t);
        std::size_t pos = 0;
        while (pos <= t.size()) {
            std::size_t q = t.find(' ', pos);
            if (q == std::string::npos) {
                out.push_back(t.substr(pos));
                break;
            }
            out.push_back(t.substr(pos, q - pos));
            // The text was right-trimmed, so after any blank a non-blank follows and this search
            // never returns npos.
            pos = t.find_first_not_of(' ', q);
        }
        return out;
    }
    return splitExact(s, delim);
}

// Skips leading blanks and tabs, then reads an optional sign, digits and at most one point,
// stopping at the first other character. Without digits the value is 0. The width is the whole
// input length, trailing text included. "12.50" gives 12.5 with integer width 2 and 2 decimals. "
// 42" is the integer 42 of width 4, "3." is a number of width 2 with no decimals, and "abc" is the
// integer 0 of width 3.
Value valueOfText(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t start = i;
    std::string num;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
    int decimals = 0;
    bool point = false, digits = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (isAsciiDigit(c)) {
            num += c;
            digits = true;
            if (point) ++decimals;
        } else if (c == '.' && !point) {
            num += c;
            point = true;
        } else {
            break;
        }
    }
    (void)start;
    double n = digits ? std::strtod(num.c_str(), nullptr) : 0.0;
    int width = static_cast<int>(s.size());
    if (decimals > 0) {
        int intWidth = width - decimals - 1;
        return Value::number(n, intWidth > 0 ? intWidth : 1, decimals);
    }
    if (point) return Value::number(n, width, 0);
    if (std::fabs(n) < 9007199254740992.0) return Value::integer(static_cast<long long>(n), width);
    return Value::number(n, width, 0);
}

}  // namespace

// A start past the end finds nothing, and an empty needle is found at `from` itself. memmem
// searches only the part from `from` on, and the result is turned back into a position in the
// whole text.
std::size_t findText(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    const void* p = ::memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - hay.data()) : std::string_view::npos;
}

// Returns the start of the last occurrence that begins at or before `before`, like
// string_view::rfind.
std::size_t rfindText(std::string_view hay, std::string_view needle, std::size_t before) {
    // A short needle costs little however it is searched.
    if (needle.size() <= 32) return hay.rfind(needle, before);
    if (needle.size() > hay.size()) return std::string_view::npos;
    // The reversed copy ends where a match starting at `before` would end. A match found at q in
    // the reversed text starts at end - q - needle.size() in the original: with end 10, q 0 and a
    // needle of 4, that is 6.
    std::size_t end = before >= hay.size() ? hay.size() : std::min(hay.size(), before + needle.size());
    // Backwards is forwards in the reversed texts.
    std::string h(hay.substr(0, end)), n(needle);
    std::reverse(h.begin(), h.end());
    std::reverse(n.begin(), n.end());
    std::size_t q = findText(h, n);
    return q == std::string_view::npos ? q : end - q - needle.size();
}

// Builds the text-overflow error. canSubstitute tells the error handling whether a value returned
// by the error block may stand in for the result.
ErrorInfo textOverflow(std::string operation, bool canSubstitute) {
    ErrorInfo e;
    e.genCode = gencode::StrOverflow;
    e.subCode = 1234;
    e.subSystem = "BASE";
    e.severity = ErrorSeverity::Error;
    e.description = "Desbordamiento de cadena";
    e.operation = std::move(operation);
    e.canSubstitute = canSubstitute;
    return e;
}

// Raising first lets the error block see the error. Its answer is dropped and a RuntimeError is
// thrown, so overflow never returns normally.
void TextOut::overflow() {
    e_.raise(textOverflow(operation_));
    throw RuntimeError(textOverflow(operation_));
}

// '*' matches any run and '?' any single character; ignoreCase folds ASCII letters only. With
// `whole` false, the pattern only has to match a leading part of s: "ab" accepts "abc", but "abcd"
// still rejects "ab".
bool wildcardMatch(std::string_view pat, std::string_view s, bool whole, bool ignoreCase, Engine* poll) {
    auto same = [ignoreCase](char x, char y) {
        if (ignoreCase) {
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        }
        return x == y;
    };
    // Greedy with one backtrack point: the last "*" seen.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < s.size()) {
        if (poll) poll->poll();
        if (p == pat.size() && !whole) return true;
        if (p < pat.size() && pat[p] != '*' && (pat[p] == '?' || same(pat[p], s[t]))) {
            ++p;
            ++t;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch after a '*', the star is made to swallow one more character. For "*c"
            // against "bcd", 'c' matches at 1 but 'd' is left over, the star takes it, and the
            // text runs out with "c" unmatched, so the answer is false.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

// Str() text of a number under the engine's current numeric picture settings.
std::string strOf(Engine& e, const Value& n) {
    PictureSettings p = e.pictureSettings();
    return strValue(n, p.number);
}

// A text is returned as is, and a number as its Str form without leading blanks. Dates and
// timestamps go through transform with an empty picture, and logicals become "T" or "F". Every
// other type gives "".
std::string plainText(Engine& e, const Value& vr) {
    const Value& v = vr.deref();
    switch (v.type()) {
    case ValueType::Text: return v.asText();
    case ValueType::Number: return ltrim(strOf(e, v));
    case ValueType::Date:
    case ValueType::Timestamp: return transform(v, "", e.pictureSettings());
    case ValueType::Logical: return v.asLogical() ? "T" : "F";
    default: return {};
    }
}

void registerStringFunctions(Engine& e) {
    // Texts count bytes, arrays their items and hashes their pairs; any other type is argument
    // error 1111.
    e.registerFunction("LEN", [](Args& a) -> Value {
        const Value& v = a[0];
        if (v.isText()) return Value::integer(static_cast<long long>(v.asText().size()));
        if (v.isArray()) return Value::integer(static_cast<long long>(v.items().size()));
        if (HashData* h = v.hashData()) return Value::integer(static_cast<long long>(h->size()));
        return a.argError(1111);
    });
    e.registerFunction("LEFT", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isNumber(1)) return a.argError(1124);
        // A count past the end gives the whole text, since substr clamps.
        long long n = a.integer(1);
        const std::string& s = a.text(0);
        if (n <= 0) return Value::text("");
        return Value::text(s.substr(0, static_cast<std::size_t>(n)));
    });
    e.registerFunction("RIGHT", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isNumber(1)) return a.argError(1125);
        long long n = a.integer(1);
        const std::string& s = a.text(0);
        if (n <= 0) return Value::text("");
        if (static_cast<std::size_t>(n) >= s.size()) return a[0];
        return Value::text(s.substr(s.size() - static_cast<std::size_t>(n)));
    });
    e.registerFunction("SUBSTR", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isNumber(1) || (!a.isNil(2) && !a.isNumber(2))) return a.argError(1110);
        const std::string& s = a.text(0);
        long long len = static_cast<long long>(s.size());
        long long start = a.integer(1);
        // SubStr("hello", -3) turns the start into 5 - 3 + 1 = 3 and gives "llo". A start at or
        // below zero after that becomes 1.
        if (start < 0) start = len + start + 1;  // counts from the right
        if (start <= 0) start = 1;
        if (start > len) return Value::text("");
        // A missing count takes the rest of the text. An explicit count of zero or less gives "",
        // and one past the end is clamped by substr.
        long long count = a.isNumber(2) ? a.integer(2) : len - start + 1;
        if (count <= 0) return Value::text("");
        return Value::text(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
    });
    e.registerFunction("AT", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1108);
        // An empty needle answers 0 here, whereas findText would report it found. Results are
        // 1-based, with 0 for not found.
        if (a.text(0).empty()) return Value::integer(0);
        std::size_t p = findText(a.text(1), a.text(0));
        return Value::integer(p == std::string::npos ? 0 : static_cast<long long>(p) + 1);
    });
    e.registerFunction("HB_AT", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1108);
        const std::string& hay = a.text(1);
        long long start = a.isNumber(2) ? a.integer(2) : 1;
        long long end = a.isNumber(3) ? a.integer(3) : static_cast<long long>(hay.size());
        if (start < 1) start = 1;
        if (a.text(0).empty() || start > end) return Value::integer(0);
        // The haystack is cut to its first `end` bytes, so a match must lie wholly between `start`
        // and `end`.
        std::string_view window = std::string_view(hay).substr(0, static_cast<std::size_t>(end));
        std::size_t p = findText(window, a.text(0), static_cast<std::size_t>(start - 1));
        return Value::integer(p == std::string::npos ? 0 : static_cast<long long>(p) + 1);
    });
    e.registerFunction("RAT", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1108);
        if (a.text(0).empty()) return Value::integer(0);
        // Position of the last occurrence, 1-based.
        std::size_t p = rfindText(a.text(1), a.text(0));
        return Value::integer(p == std::string::npos ? 0 : static_cast<long long>(p) + 1);
    });
    e.registerFunction("UPPER", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1102);
        return Value::text(upperAscii(a.text(0)));
    });
    e.registerFunction("LOWER", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1103);
        return Value::text(lowerAscii(a.text(0)));
    });
    e.registerFunction("ALLTRIM", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(2022);
        return Value::text(ltrim(rtrim(a.text(0))));
    });
    e.registerFunction("LTRIM", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1101);
        return Value::text(ltrim(a.text(0)));
    });
    auto rtrimFn = [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1100);
        return Value::text(rtrim(a.text(0)));
    };
    e.registerFunction("RTRIM", rtrimFn);
    e.registerFunction("TRIM", rtrimFn);
    e.registerFunction("PADL", [](Args& a) { return pad(a, 1126, -1); });
    e.registerFunction("PADR", [](Args& a) { return pad(a, 1127, 1); });
    e.registerFunction("PAD", [](Args& a) { return pad(a, 1127, 1); });
    e.registerFunction("PADC", [](Args& a) { return pad(a, 1128, 0); });
    e.registerFunction("SPACE", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1105);
        double n = a.number(0);
        // A negative count gives "", and one above the text limit raises before any allocation.
        if (n > kMaxText) return tooLong(a);
        return Value::text(std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '));
    });
    e.registerFunction("REPLICATE", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isNumber(1)) return a.argError(1106);
        double n = a.number(1);
        const std::string& s = a.text(0);
        if (n <= 0 || s.empty()) return Value::text("");
        // The product is checked as a double before reserving memory, so huge counts cannot
        // overflow the size. The engine is polled after each copy.
        if (n * static_cast<double>(s.size()) > kMaxText) return tooLong(a);
        std::string out;
        out.reserve(s.size() * static_cast<std::size_t>(n));
        for (long long i = 0; i < static_cast<long long>(n); ++i) {
            out += s;
            a.engine().poll();
        }
        return Value::text(std::move(out));
    });
    e.registerFunction("STRTRAN", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1126);
        const std::string& s = a.text(0);
        const std::string& from = a.text(1);
        std::string to = a.isText(2) ? a.text(2) : std::string();
        // `first` is the 1-based occurrence where replacing starts, and `count` (-1 meaning all)
        // caps the replacements. StrTran("a-a-a", "a", "b", 2, 1) gives "a-b-a". Matches are found
        // left to right without overlap.
        long long first = a.isNumber(3) ? a.integer(3) : 1;
        long long count = a.isNumber(4) ? a.integer(4) : -1;
        // An empty search text or a count of 0 returns the text unchanged.
        if (from.empty() || count == 0) return a[0];
        std::string out;
        std::size_t pos = 0;
        long long seen = 0, done = 0;
        for (;;) {
            std::size_t q = findText(s, from, pos);
            if (q == std::string::npos) break;
            ++seen;
            if (out.size() + (q - pos) + to.size() > kMaxTextSize) return tooLong(a);
            // The engine is polled once every 4096 matches.
            if ((seen & 0xFFF) == 0) a.engine().poll();
            out.append(s, pos, q - pos);
            if (seen >= first && (count < 0 || done < count)) {
                out += to;
                ++done;
            } else {
                out += from;
            }
            pos = q + from.size();
        }
        out.append(s, pos, std::string::npos);
        return Value::text(std::move(out));
    });
    e.registerFunction("STUFF", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1126);
        const std::string& s = a.text(0);
        long long start = a.integer(1, 1), del = a.integer(2, 0);
        const std::string_view ins = a.isText(3) ? std::string_view(a.text(3)) : std::string_view();
        if (start < 1) start = 1;
        std::size_t st = static_cast<std::size_t>(start - 1);
        if (st > s.size()) st = s.size();
        // The start is clamped to 1..len + 1 and the deletion to what remains after it.
        // Stuff("abcdef", 2, 3, "XY") keeps "a", drops "bcd" and gives "aXYef".
        std::size_t d = del < 0 ? 0 : static_cast<std::size_t>(std::min<long long>(del, static_cast<long long>(s.size())));
        if (st + d > s.size()) d = s.size() - st;
        if (ins.size() > kMaxTextSize - (s.size() - d)) return tooLong(a);
        std::string out;
        out.reserve(s.size() - d + ins.size());
        out.append(s, 0, st).append(ins).append(s, st + d, std::string::npos);
        return Value::text(std::move(out));
    });
    e.registerFunction("CHR", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(1104);
        // Wraps modulo 256, so Chr(257) is Chr(1) and Chr(-1) is Chr(255).
        long long n = a.integer(0) % 256;
        if (n < 0) n += 256;
        return Value::text(std::string(1, static_cast<char>(n)));
    });
    e.registerFunction("ASC", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1107);
        const std::string& s = a.text(0);
        // An empty text gives 0. Bytes are read unsigned, so values above 127 come out as
        // 128..255.
        return Value::integer(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    });
    e.registerFunction("STR", [](Args& a) -> Value {
        if (!a.isNumber(0) || (!a.isNil(1) && !a.isNumber(1)) || (!a.isNil(2) && !a.isNumber(2))) return a.argError(1099);
        if (a.isNil(1)) return Value::text(strOf(a.engine(), a[0]));
        // Width and decimals are checked against the text limit before being cut to int. A missing
        // width, or one below 1, falls back to the engine's Str form, and decimals default to 0.
        if (a.number(1) > kMaxText || a.number(2, 0) > kMaxText) return tooLong(a);
        int width = static_cast<int>(a.integer(1));
        int dec = a.isNumber(2) ? static_cast<int>(a.integer(2)) : 0;
        if (width < 1) return Value::text(strOf(a.engine(), a[0]));
        return Value::text(strNumber(a.number(0), width, dec));
    });
    e.registerFunction("STRZERO", [](Args& a) -> Value {
        if (!a.isNumber(0)) return a.argError(6003);
        std::string s;
        if (a.number(1, 0) > kMaxText || a.number(2, 0) > kMaxText) return tooLong(a);
        if (a.isNumber(1)) s = strNumber(a.number(0), static_cast<int>(a.integer(1)), static_cast<int>(a.integer(2, 0)));
        else s = strOf(a.engine(), a[0]);
        bool neg = false;
        // Blanks become zeros and a minus sign moves to the front. With width 5, "  -12" becomes
        // "00012" and then "-0012".
        for (char& c : s) {
            if (c == ' ') c = '0';
            else if (c == '-') {
                c = '0';
                neg = true;
            }
        }
        if (neg && !s.empty()) s[0] = '-';
        return Value::text(s);
    });
    e.registerFunction("VAL", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1098);
        return valueOfText(a.text(0));
    });
    e.registerFunction("TRANSFORM", [](Args& a) -> Value {
        const Value& v = a[0];
        if (!(v.isNil() || v.isText() || v.isNumber() || v.isDate() || v.isTimestamp() || v.isLogical()) ||
            (!a.isNil(1) && !a.isText(1)))
            return a.argError(1122);
        // A NIL picture becomes the empty picture.
        return Value::text(transform(v, a.isText(1) ? a.text(1) : std::string(), a.engine().pictureSettings()));
    });
    auto firstIs = [](bool (*test)(char)) {
        // Only the first byte is tested; a non-text or an empty text gives .F.
        return [test](Args& a) -> Value {
            if (!a.isText(0)) return Value::logical(false);
            const std::string& s = a.text(0);
            return Value::logical(!s.empty() && test(s[0]));
        };
    };
    e.registerFunction("ISDIGIT", firstIs(isAsciiDigit));
    e.registerFunction("ISALPHA", firstIs([](char c) { return isAsciiUpper(c) || isAsciiLower(c); }));
    e.registerFunction("ISUPPER", firstIs(isAsciiUpper));
    e.registerFunction("ISLOWER", firstIs(isAsciiLower));
    e.registerFunction("MEMOLINE", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        if (a.number(1, 79) > kMaxText) return tooLong(a);
        // The arguments are text, width, line number, tab size and wrap. A width of zero or less,
        // or a missing one, becomes 79. Line numbers start at 1, tabs default to 4 with a minimum
        // of 1, and wrapping defaults to .T.
        std::size_t width = static_cast<std::size_t>(a.integer(1, 79) > 0 ? a.integer(1, 79) : 79);
        long long line = a.integer(2, 1);
        if (line < 1) return Value::text("");
        std::string s;
        long long n = 0;
        bool found = false;
        memoLines(a.engine(), a.text(0), width, static_cast<std::size_t>(std::max<long long>(a.integer(3, 4), 1)),
                  a.logical(4, true), [&](std::string_view l) {
                      if (++n < line) return true;
                      s.assign(l);
                      found = true;
                      // Returning false stops memoLines once the wanted line is copied, so later
                      // lines are never built.
                      return false;
                  });
        if (!found) return Value::text("");
        // The found line is padded with blanks to the full width; a missing line gives "".
        if (s.size() < width) s.append(width - s.size(), ' ');
        return Value::text(std::move(s));
    });
    e.registerFunction("MLCOUNT", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::integer(0);
        // Without a line number, the tab size and wrap flag sit one argument earlier than in
        // MemoLine. Every line is counted, empty ones included.
        std::size_t width = static_cast<std::size_t>(a.integer(1, 79) > 0 ? a.integer(1, 79) : 79);
        long long n = 0;
        memoLines(a.engine(), a.text(0), width, static_cast<std::size_t>(std::max<long long>(a.integer(2, 4), 1)),
                  a.logical(3, true), [&n](std::string_view) {
                      ++n;
                      return true;
                  });
        return Value::integer(n);
    });
    e.registerFunction("NUMTOKEN", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::integer(0);
        // A missing or empty delimiter list falls back to the default set.
        const std::string& d = a.isText(1) && !a.text(1).empty() ? a.text(1) : tokenDelimiters();
        return Value::integer(static_cast<long long>(classicTokens(a.text(0), d).size()));
    });
    e.registerFunction("TOKEN", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        // Token(cText, [cDelims], [nIndex]) and Token(cText, nIndex).
        std::string d = tokenDelimiters();
        long long index = -1;
        if (a.isText(1) && !a.text(1).empty()) d = a.text(1);
        // The second argument is either the delimiters or the index, so Token("a b c", 2) is "b".
        // A missing or negative index gives the last token, and 0 or one past the count gives "".
        if (a.isNumber(1)) index = a.integer(1);
        if (a.isNumber(2)) index = a.integer(2);
        auto t = classicTokens(a.text(0), d);
        if (t.empty()) return Value::text("");
        if (index < 0) return Value::text(t.back());
        if (index < 1 || index > static_cast<long long>(t.size())) return Value::text("");
        return Value::text(t[static_cast<std::size_t>(index - 1)]);
    });
    e.registerFunction("HB_TOKENCOUNT", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::integer(0);
        // The delimiter defaults to a blank. An empty delimiter yields the whole text as one
        // token, so the count is 1.
        std::string d = a.isText(1) ? a.text(1) : std::string(" ");
        return Value::integer(static_cast<long long>(splitTokens(a.text(0), d).size()));
    });
    e.registerFunction("HB_TOKENGET", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        // The index comes before the delimiter here. It defaults to 1, and one out of range gives
        // "".
        std::string d = a.isText(2) ? a.text(2) : std::string(" ");
        auto t = splitTokens(a.text(0), d);
        long long i = a.integer(1, 1);
        if (i < 1 || i > static_cast<long long>(t.size())) return Value::text("");
        return Value::text(t[static_cast<std::size_t>(i - 1)]);
    });
    // hb_ATokens(cText, [cDelimiter | lLines]): with .T. the lines of the
    // text (ended by CR LF, LF or CR).
    e.registerFunction("HB_ATOKENS", [](Args& a) -> Value {
        std::vector<Value> items;
        if (a.isText(0) && a.isLogical(1) && a.logical(1)) {
            const std::string& s = a.text(0);
            std::string cur;
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '\r' || s[i] == '\n') {
                    // CR, LF and CR LF each end a line. The piece after the last break is always
                    // added, so "a\r\n" gives {"a", ""}. A non-text first argument gives an empty
                    // array.
                    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
                    items.push_back(Value::text(cur));
                    cur.clear();
                } else {
                    cur += s[i];
                }
            }
            items.push_back(Value::text(cur));
        } else if (a.isText(0)) {
            // Only the default blank merges runs and trims the ends; a
            // delimiter given, a blank too, keeps the empty tokens.
            std::vector<std::string> tokens;
            if (!a.isText(1)) tokens = splitTokens(a.text(0), " ");
            else if (a.text(1).empty()) tokens = {a.text(0)};
            else tokens = splitExact(a.text(0), a.text(1));
            for (auto& t : tokens) items.push_back(Value::text(std::move(t)));
        }
        return Value::array(std::move(items));
    });
    e.registerFunction("HB_VALTOSTR", [](Args& a) -> Value {
        const Value& v = a[0];
        // Unlike plainText, numbers keep Str's leading blanks, logicals read ".T."/".F." and NIL
        // reads "NIL". Other types go through plainText.
        if (v.isNumber()) return Value::text(strOf(a.engine(), v));
        if (v.isLogical()) return Value::text(v.asLogical() ? ".T." : ".F.");
        if (v.isNil()) return Value::text("NIL");
        return Value::text(plainText(a.engine(), v));
    });
    e.registerFunction("HB_NTOS", [](Args& a) -> Value {
        if (!a.isNumber(0)) return Value::text("");
        // A non-number gives "".
        return Value::text(ltrim(strOf(a.engine(), a[0])));
    });
    e.registerFunction("HB_RAT", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1108);
        const std::string& sub = a.text(0);
        const std::string& hay = a.text(1);
        long long from = a.isNumber(2) ? a.integer(2) : 1;
        long long to = a.isNumber(3) ? a.integer(3) : static_cast<long long>(hay.size());
        if (from < 1) from = 1;
        if (to > static_cast<long long>(hay.size())) to = static_cast<long long>(hay.size());
        if (sub.empty() || to - from + 1 < static_cast<long long>(sub.size())) return Value::integer(0);
        // Searching from to - len makes the match end by `to`, and a start before `from` is then
        // rejected. HB_RAT("ab", "abxab", 1, 4) searches from 2, finds "ab" at 0 and returns 1.
        std::size_t p = rfindText(hay, sub, static_cast<std::size_t>(to) - sub.size());
        if (p == std::string::npos || static_cast<long long>(p) + 1 < from) return Value::integer(0);
        return Value::integer(static_cast<long long>(p) + 1);
    });
    e.registerFunction("HB_ATI", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return a.argError(1108);
        // Both texts are upper-cased for an ASCII case-blind search, with the same window rule as
        // HB_AT.
        std::string hay = upperAscii(a.text(1));
        std::string sub = upperAscii(a.text(0));
        long long start = a.isNumber(2) ? a.integer(2) : 1;
        long long end = a.isNumber(3) ? a.integer(3) : static_cast<long long>(hay.size());
        if (start < 1) start = 1;
        if (sub.empty() || start > end) return Value::integer(0);
        std::string_view window = std::string_view(hay).substr(0, static_cast<std::size_t>(std::max(0LL, end)));
        std::size_t p = findText(window, sub, static_cast<std::size_t>(start - 1));
        return Value::integer(p == std::string::npos ? 0 : static_cast<long long>(p) + 1);
    });
    auto leftEq = [](bool noCase) {
        return [noCase](Args& a) -> Value {
            if (!a.isText(0) || !a.isText(1)) return a.argError(1108);
            const std::string& s = a.text(0);
            const std::string& prefix = a.text(1);
            // An empty prefix always matches; a prefix longer than the text never does.
            if (prefix.size() > s.size()) return Value::logical(false);
            if (noCase) return Value::logical(upperAscii(s.substr(0, prefix.size())) == upperAscii(prefix));
            return Value::logical(s.compare(0, prefix.size(), prefix) == 0);
        };
    };
    e.registerFunction("HB_LEFTEQ", leftEq(false));
    e.registerFunction("HB_LEFTEQI", leftEq(true));
    e.registerFunction("HB_STRREPLACE", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1126);
        // Search texts come from each character of a text, each text in an array, or the keys of a
        // hash. Replacements match them by position from argument 3 (a character of a text, or a
        // text item), or come from the hash's values. A missing replacement deletes the match:
        // hb_StrReplace("abc", "ab", "1") gives "1c".
        const std::string& s = a.text(0);
        // What is searched for, and the replacement of each (missing: removed).
        std::vector<std::string> from;
        std::vector<std::optional<std::string>> to;
        auto replacement = [&](std::size_t i) -> std::optional<std::string> {
            const Value& d = a[2];
            if (d.isText()) return i < d.asText().size() ? std::optional<std::string>(d.asText().substr(i, 1)) : std::nullopt;
            if (d.isArray() && i < d.items().size() && d.items()[i].deref().isText()) return d.items()[i].deref().asText();
            return std::nullopt;
        };
        const Value& src = a[1];
        if (src.isText()) {
            for (std::size_t i = 0; i < src.asText().size(); ++i) {
                from.push_back(src.asText().substr(i, 1));
                to.push_back(replacement(i));
            }
        } else if (src.isArray()) {
            for (std::size_t i = 0; i < src.items().size(); ++i) {
                const Value& x = src.items()[i].deref();
                if (!x.isText()) return a.argError(1126);
                from.push_back(x.asText());
                to.push_back(replacement(i));
            }
        } else if (HashData* h = src.hashData()) {
            for (const auto& [k, v] : h->pairs()) {
                if (!k.isText()) return a.argError(1126);
                from.push_back(k.asText());
                to.push_back(v.deref().isText() ? std::optional<std::string>(v.deref().asText()) : std::nullopt);
            }
        } else {
            return a.argError(1126);
        }
        // The texts tried at a position are those that begin with its character, in their order.
        std::array<std::vector<std::size_t>, 256> byFirst;
        // Empty search texts are never listed, so they never match.
        for (std::size_t k = 0; k < from.size(); ++k)
            if (!from[k].empty()) byFirst[static_cast<unsigned char>(from[k][0])].push_back(k);
        TextOut out(a.engine(), a.name());
        out.text().reserve(s.size());
        for (std::size_t pos = 0; pos < s.size();) {
            bool hit = false;
            // Candidates are tried in their given order and the first that matches wins, so
            // listing "ab" before "a" lets the longer one apply. An unmatched byte is copied and
            // the scan moves on by one.
            for (std::size_t k : byFirst[static_cast<unsigned char>(s[pos])]) {
                a.engine().poll();
                const std::string& f = from[k];
                if (s.compare(pos, f.size(), f) == 0) {
                    if (to[k]) out.add(*to[k]);
                    pos += f.size();
                    hit = true;
                    break;
                }
            }
            if (!hit) out.add(s[pos++]);
        }
        return Value::text(out.take());
    });
    e.registerFunction("HB_STRSHRINK", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        const std::string& s = a.text(0);
        // Drops the last n bytes, with n defaulting to 1. A count of zero or less returns the text
        // unchanged, and one at or past its length gives "".
        long long n = a.integer(1, 1);
        if (n <= 0) return a[0];
        if (static_cast<std::size_t>(n) >= s.size()) return Value::text("");
        return Value::text(s.substr(0, s.size() - static_cast<std::size_t>(n)));
    });
    e.registerFunction("MEMOTRAN", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        std::string hard = a.isText(1) ? a.text(1) : std::string(";");
        std::string soft = a.isText(2) ? a.text(2) : std::string(" ");
        const std::string& s = a.text(0);
        // What the breaks grow the text to is known before it is built.
        std::size_t largo = s.size();
        // Each pair adds its replacement's length and loses 2 bytes, so the final size is checked
        // against the text limit before anything is built.
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i + 1] != '\n' || (s[i] != '\r' && static_cast<unsigned char>(s[i]) != 141)) continue;
            largo += (s[i] == '\r' ? hard.size() : soft.size());
            largo -= 2;
            if (largo > kMaxTextSize) return tooLong(a);
            ++i;
        }
        TextOut out(a.engine(), a.name());
        for (std::size_t i = 0; i < s.size(); ++i) {
            // CR LF becomes the hard replacement (";" by default) and a soft break the soft one ("
            // " by default), so "a\r\nb" gives "a;b". A lone CR or LF is copied unchanged.
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
                out.add(hard);
                ++i;
            } else if (static_cast<unsigned char>(s[i]) == 141 && i + 1 < s.size() && s[i + 1] == '\n') {
                out.add(soft);
                ++i;
            } else {
                out.add(s[i]);
            }
        }
        return Value::text(out.take());
    });
    e.registerFunction("HB_WILDMATCH", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return Value::logical(false);
        // Arguments are pattern, text and an exact flag defaulting to .F., passed as `whole`. By
        // default the pattern only has to match a leading part of the text.
        return Value::logical(wildcardMatch(a.text(0), a.text(1), a.logical(2, false), false, &a.engine()));
    });
    e.registerFunction("HB_WILDMATCHI", [](Args& a) -> Value {
        if (!a.isText(0) || !a.isText(1)) return Value::logical(false);
        return Value::logical(wildcardMatch(a.text(0), a.text(1), a.logical(2, false), true, &a.engine()));
    });
    e.registerFunction("HB_BCHAR", [](Args& a) -> Value {
        // Keeps the low 8 bits of the number; a missing one gives chr(0).
        return Value::text(std::string(1, static_cast<char>(a.integer(0, 0) & 0xFF)));
    });
    e.registerFunction("HB_BCODE", [](Args& a) -> Value {
        if (!a.isText(0) || a.text(0).empty()) return Value::integer(0);
        return Value::integer(static_cast<unsigned char>(a.text(0)[0]));
    });
    // Always CR LF, on any platform.
    e.registerFunction("HB_EOL", [](Args&) -> Value { return Value::text("\r\n"); });
    e.registerFunction("HB_OSNEWLINE", [](Args&) -> Value { return Value::text("\r\n"); });
    // Accepts a blank and bytes 9 to 13.
    e.registerFunction("ISSPACE", firstIs([](char c) { return c == ' ' || (c >= 9 && c <= 13); }));
    e.registerFunction("HARDCR", [](Args& a) -> Value {
        // A non-text is returned unchanged. Each soft break's first byte is replaced by CR, which
        // turns the soft break into a hard CR LF one.
        if (!a.isText(0)) return a[0];
        std::string s = a.text(0);
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            if (static_cast<unsigned char>(s[i]) == 141 && s[i + 1] == '\n') s[i] = '\r';
        return Value::text(s);
    });
}

}  // namespace tallyra::xbase
