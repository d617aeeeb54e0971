/*
 * Converts text between the program's single-byte code page and UTF-8, and provides small
 * byte-level text helpers. ansiToUnicode and unicodeToAnsi map single bytes, and they differ from
 * identity only on 0x80-0x9F, through kHigh. appendUtf8 and decodeUtf8 handle the UTF-8 side, and
 * toUtf8, fromUtf8, fromXmlText, ansi and the path functions wrap them. scriptSourceText uses the
 * byte-order mark and isValidUtf8 to decide whether a file is decoded at all. No function keeps
 * state between calls.
 */
#include "core/text.h"

#include <algorithm>
#include <cstdio>

namespace tallyra {

namespace {
// 0x80-0x9F of Windows-1252; the rest of the page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one code point as one to four bytes, chosen by its size; e.g. 0xE9 is below 0x800, so it
// becomes the two bytes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

char32_t ansiToUnicode(unsigned char c) noexcept {
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

int unicodeToAnsi(char32_t cp) noexcept {
    // ASCII and 0xA0-0xFF map to themselves; anything else must be found in the table, which gives
    // 0x80 plus its index.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

std::string toUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (unsigned char c : s) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            appendUtf8(out, ansiToUnicode(c));
    }
    return out;
}

bool isValidUtf8(std::string_view s) noexcept {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        // The lead byte fixes how many continuation bytes follow; 0xC0, 0xC1, 0xF5 and above, and
        // a lone continuation byte, fail at once.
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if ((c & 0xF0) == 0xE0)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        // With size 3, i 1 and more 2, only two bytes remain for a three-byte sequence, so the
        // text is rejected.
        if (s.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

namespace {
// UTF-8 to the code page; with `bytesBelow256` a code point below 256 is
// taken as that byte.
std::string decodeUtf8(std::string_view s, bool bytesBelow256) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // F0-F7 give 4, E0-EF give 3, C0-DF give 2 and a continuation byte gives 0; F8-FF land on
        // 3 and are caught by the next line.
        int len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        // A bad lead or a sequence cut short gives one '?' and advances one byte, so the bytes
        // after it are read again as leads.
        if (len == 0 || (c >= 0xF0 && len != 4) || i + len > s.size()) {
            out += '?';
            ++i;
            continue;
        }
        char32_t cp = c & (0x3F >> (len - 1));
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        // C3 A9 gives 0xE9, which both paths keep as that byte; a code point outside the table
        // becomes -1 and so '?'.
        int a = bytesBelow256 && cp < 0x100 ? static_cast<int>(cp) : unicodeToAnsi(cp);
        out += a < 0 ? '?' : static_cast<char>(a);
        i += static_cast<std::size_t>(len);
    }
    return out;
}
}  // namespace

std::string fromUtf8(std::string_view s) { return decodeUtf8(s, false); }

std::string scriptSourceText(std::string_view bytes, std::vector<int>* lossyLines) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    const bool marked = bytes.substr(0, 3) == bom;
    if (marked) bytes.remove_prefix(3);
    // Without a mark, pure ASCII and anything that is not valid UTF-8 are returned as they stand;
    // a marked file is always decoded.
    if (!marked && (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ||
                    !isValidUtf8(bytes)))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    int line = 1;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // One character: its bytes up to the next lead byte.
        std::size_t n = 1;
        while (i + n < bytes.size() && (static_cast<unsigned char>(bytes[i + n]) & 0xC0) == 0x80) ++n;
        const std::string one = decodeUtf8(bytes.substr(i, n), false);
        // Decoding one character at a time ties a loss to its line; a '?' already in the source is
        // not a loss, and each line is added once, in rising order.
        if (one == "?" && bytes[i] != '?' && lossyLines && (lossyLines->empty() || lossyLines->back() != line))
            lossyLines->push_back(line);
        out += one;
        if (bytes[i] == '\n') ++line;
        i += n;
    }
    return out;
}

std::string lossyLinesText(const std::vector<int>& lines) {
    // ansi turns the accented literal into code-page bytes; an empty list gives the plural word
    // alone.
    std::string out = ansi(lines.size() == 1 ? u8"línea " : u8"líneas ");
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + std::to_string(lines[i]);
    return out;
}

std::string fromXmlText(std::string_view utf8) { return decodeUtf8(utf8, true); }

std::string ansi(std::u8string_view literal) {
    return fromUtf8(std::string_view(reinterpret_cast<const char*>(literal.data()), literal.size()));
}

std::filesystem::path ansiToPath(std::string_view s) {
    std::string u = toUtf8(s);
    return std::filesystem::path(std::u8string(u.begin(), u.end()));
}

std::string pathToAnsi(const std::filesystem::path& p) {
    std::u8string u = p.u8string();
    return fromUtf8(std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
}

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void dropRepeats(std::vector<std::string>& list) {
    std::vector<std::string> once;
    once.reserve(list.size());
    for (std::string& s : list)
        if (std::find(once.begin(), once.end(), s) == once.end()) once.push_back(std::move(s));
    list = std::move(once);
}

}  // namespace tallyra
