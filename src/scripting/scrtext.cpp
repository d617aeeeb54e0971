#include "scripting/scrtext.h"

#include <cctype>
#include <cstdio>

#include "core/text.h"

namespace tallyra::scripting {

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
}  // namespace

bool readLine(std::string_view text, std::size_t& pos, std::string& line) {
    if (pos >= text.size()) return false;
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    // A CR is dropped only right before the LF or the end: for "ab\r\ncd" at pos 0, nl is 3, cut
    // is 2, line is "ab" and pos moves to 4.
    std::size_t cut = end > pos && text[end - 1] == '\r' ? end - 1 : end;
    line.assign(text.substr(pos, cut - pos));
    // With no LF left, pos jumps to the end, so the next call answers false and a text ending in
    // LF yields no empty last line.
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    return true;
}

std::string ltrim(std::string_view s) {
    std::size_t a = 0;
    while (a < s.size() && (blank(s[a]) || s[a] == '\r' || s[a] == '\n')) ++a;
    return std::string(s.substr(a));
}

std::string rtrim(std::string_view s) {
    std::size_t b = s.size();
    while (b > 0 && (blank(s[b - 1]) || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return std::string(s.substr(0, b));
}

std::string trim(std::string_view s) { return ltrim(rtrim(s)); }

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool startsWithNoCase(std::string_view s, std::string_view p) {
    if (s.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(p[i]))) return false;
    return true;
}

std::string stripComments(std::string_view s) {
    char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if ((c == '/' || c == '&') && i + 1 < s.size() && s[i + 1] == c) return rtrim(s.substr(0, i));
    }
    return rtrim(s);
}

std::string dropBlockComments(std::string_view line, bool& inComment, std::string& error) {
    std::string t = ltrim(line);
    // Only the line's start after leading blanks is checked here; the scan below walks the
    // untrimmed line.
    if (inComment && startsWith(t, "/*")) {
        error = "Comments can not be nested";
        return {};
    }
    if (!inComment && startsWith(t, "*/")) {
        error = "End comment does not match beginning of comment";
        return {};
    }
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (inComment) {
            if (c == '*' && next == '/') {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == '/' && next == '*') {
            inComment = true;
            ++i;
            continue;
        } else if ((c == '/' || c == '&') && next == c) {
            break;
        }
        out += c;
    }
    return rtrim(out);
}

std::string cutInlineBlockComment(std::string_view s) {
    std::size_t a = s.find("/*");
    if (a == std::string_view::npos) return std::string(s);
    std::size_t b = s.find("*/", a + 2);
    if (b == std::string_view::npos) return std::string(s);
    return std::string(s.substr(0, a)) + std::string(s.substr(b + 2));
}

std::vector<std::string> line2List(std::string_view text, char sep, std::string& error) {
    std::vector<std::string> out;
    std::string cur;
    // All three bracket kinds share one depth counter. Example: "a, f(b, c), 'x,y'" split at ','
    // gives "a", " f(b, c)" and " 'x,y'", untrimmed.
    int depth = 0;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
            cur += c;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') --depth;
        else if (c == sep && depth == 0) {
            out.push_back(std::move(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (quote) {
        error = kUnclosedLiteral;
        return {};
    }
    if (depth != 0) {
        error = kUnclosedParenthesis;
        return {};
    }
    out.push_back(std::move(cur));
    return out;
}

std::string balanceError(std::string_view text) {
    std::string error;
    // A NUL separator does not split ordinary text, and the list is discarded; only the error is
    // kept.
    line2List(text, '\0', error);
    return error;
}

// Example: "  if x > 1" answers "IF" with rest "x > 1"; text starting with a non-word character
// answers "".
std::string firstWord(std::string_view s, std::string* rest) {
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    std::size_t b = i;
    while (i < s.size() && wordChar(s[i])) ++i;
    std::string w = upperAscii(s.substr(b, i - b));
    if (rest) *rest = ltrim(s.substr(i));
    return w;
}

bool continuesExpression(std::string_view rest) {
    return !rest.empty() && std::string_view(":=([+-*/").find(rest[0]) != std::string_view::npos;
}

std::size_t findTopLevel(std::string_view s, std::string_view op, std::size_t from) {
    return findAtTopLevel(s, from, [&](std::size_t i) { return s.substr(i, op.size()) == op; });
}

std::size_t findWord(std::string_view s, std::string_view word, std::size_t from) {
    return findAtTopLevel(s, from, [&](std::size_t i) {
        // The word must not touch a letter, digit or '_' on either side nor follow a '.', so TO is
        // found in "i := 1 TO n" but not in "TOTAL".
        return startsWithNoCase(s.substr(i), word) && (i == 0 || !wordChar(s[i - 1])) &&
               (i + word.size() >= s.size() || !wordChar(s[i + word.size()])) && (i == 0 || s[i - 1] != '.');
    });
}

std::string lineMarker(int line) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%05d", line);
    return buf;
}

}  // namespace tallyra::scripting
