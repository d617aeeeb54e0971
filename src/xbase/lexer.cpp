/*
 * Turns an expression text into a flat token list in one left-to-right pass. At each position it
 * tries, in order, dotted words, numeric literals, identifiers, quoted strings, macros, then
 * two-character and one-character operators. Whether a "[" opens a string or an index depends on
 * the kind of the token just emitted, so the output vector is also the lexer's only lookback
 * state. On malformed input it stores a short text in error and returns the tokens so far, with no
 * closing End token. On success the list ends with End positioned at the length of the text.
 */
#include "xbase/lexer.h"

#include <cctype>
#include <cstdlib>

#include "core/text.h"

namespace tallyra::xbase {

namespace {

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }

// After these a "[" indexes; elsewhere it opens a string.
bool endsOperand(Tok t) {
    switch (t) {
    case Tok::Ident: case Tok::Number: case Tok::String: case Tok::Date: case Tok::Macro:
    case Tok::True: case Tok::False: case Tok::RParen: case Tok::RBracket: case Tok::RBrace:
    case Tok::Inc: case Tok::Dec:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::vector<Token> tokenize(std::string_view s, std::string& error, const std::function<void()>& poll) {
    std::vector<Token> out;
    std::size_t i = 0;
    // Tok::End stands for no token yet, and endsOperand rejects it, so a leading "[" opens a
    // string.
    auto prevKind = [&]() { return out.empty() ? Tok::End : out.back().kind; };
    // Used only for operators and dotted words; besides building the token it calls poll and moves
    // i past the token. The literal, identifier, string and macro branches push their tokens
    // directly and advance i themselves, without calling poll.
    auto add = [&](Tok k, std::size_t pos, std::size_t len) {
        if (poll) poll();
        Token t;
        t.kind = k;
        t.pos = static_cast<int>(pos);
        i = pos + len;
        out.push_back(std::move(t));
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        std::size_t start = i;
        // Dotted words: .T. .F. .Y. .N. .AND. .OR. .NOT.
        if (c == '.' && i + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1]))) {
            std::size_t j = i + 1;
            while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
            if (j < s.size() && s[j] == '.') {
                std::string w = upperAscii(s.substr(i + 1, j - i - 1));
                Tok k = Tok::End;
                if (w == "T" || w == "Y") k = Tok::True;
                else if (w == "F" || w == "N") k = Tok::False;
                else if (w == "AND") k = Tok::And;
                else if (w == "OR") k = Tok::Or;
                else if (w == "NOT") k = Tok::Not;
                if (k != Tok::End) {
                    add(k, start, j + 1 - start);
                    continue;
                }
            }
            error = "'.'";
            return out;
        }
        if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
            Token t;
            t.pos = static_cast<int>(start);
            // A date literal is "0d" or "0D" plus exactly eight digits, with no identifier
            // character right after them; the eight digits are kept as text. "0d123456789" fails
            // that last test and falls through to the decimal scan, which stops at "d" and reports
            // "0d".
            if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'd' || s[i + 1] == 'D') && i + 10 <= s.size()) {
                bool all = true;
                for (std::size_t k = i + 2; k < i + 10; ++k) all = all && digit(s[k]);
                if (all && (i + 10 == s.size() || !identChar(s[i + 10]))) {
                    t.kind = Tok::Date;
                    t.text = std::string(s.substr(i + 2, 8));
                    out.push_back(t);
                    i += 10;
                    continue;
                }
            }
            // The hex literal "0x1F" reads as 31 and is marked integer; width and decimals stay 0
            // here, unlike decimal literals.
            if (c == '0' && i + 2 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
                std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                std::size_t j = i + 2;
                while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
                t.kind = Tok::Number;
                t.number = static_cast<double>(std::strtoll(std::string(s.substr(i + 2, j - i - 2)).c_str(), nullptr, 16));
                t.integer = true;
                out.push_back(t);
                i = j;
                continue;
            }
            std::size_t j = i;
            while (j < s.size() && digit(s[j])) ++j;
            int intDigits = static_cast<int>(j - i);
            int decs = 0;
            bool hasPoint = false;
            // A point counts as a decimal point only when a digit follows. So "12." ends the
            // number at 12 and leaves the dot for the next token.
            if (j < s.size() && s[j] == '.' && j + 1 < s.size() && digit(s[j + 1])) {
                hasPoint = true;
                ++j;
                std::size_t d0 = j;
                while (j < s.size() && digit(s[j])) ++j;
                decs = static_cast<int>(j - d0);
            }
            // A letter, digit or underscore glued to the number is an error whose text runs
            // through that character, so "12ab" reports "12a".
            if (j < s.size() && identChar(s[j])) {
                error = std::string(s.substr(i, j + 1 - i));
                return out;
            }
            t.kind = Tok::Number;
            t.number = std::strtod(std::string(s.substr(i, j - i)).c_str(), nullptr);
            t.integer = !hasPoint;
            // Example: "12.50" gives number 12.5, integer false, width 2, decimals 2. ".5" has no
            // integer digits, so it gets width 1 and decimals 1.
            t.width = intDigits == 0 ? 1 : intDigits;
            t.decimals = decs;
            out.push_back(t);
            i = j;
            continue;
        }
        if (identStart(c)) {
            std::size_t j = i;
            while (j < s.size() && identChar(s[j])) ++j;
            Token t;
            t.kind = Tok::Ident;
            t.pos = static_cast<int>(start);
            // Identifiers are upper-cased, so later name comparisons ignore case. A leading digit
            // never reaches here because the number branch runs first.
            t.text = upperAscii(s.substr(i, j - i));
            out.push_back(t);
            i = j;
            continue;
        }
        if (c == '"' || c == '\'' || (c == '[' && !endsOperand(prevKind()))) {
            char close = c == '[' ? ']' : c;
            // There are no escapes: the string ends at the first matching close character, so it
            // cannot contain its own delimiter. The text in between keeps its case.
            std::size_t j = s.find(close, i + 1);
            if (j == std::string_view::npos) {
                error = "Unterminated string";
                return out;
            }
            Token t;
            t.kind = Tok::String;
            t.pos = static_cast<int>(start);
            t.text = std::string(s.substr(i + 1, j - i - 1));
            out.push_back(t);
            i = j + 1;
            continue;
        }
        // An & followed by an identifier start is a macro, with its name upper-cased. The suffix
        // after "&name." keeps its case as written, and "&name." with nothing after it gives an
        // empty suffix. Any other & becomes the bare Amp token.
        if (c == '&') {
            if (i + 1 < s.size() && identStart(s[i + 1])) {
                std::size_t j = i + 1;
                while (j < s.size() && identChar(s[j])) ++j;
                Token t;
                t.kind = Tok::Macro;
                t.pos = static_cast<int>(start);
                t.text = upperAscii(s.substr(i + 1, j - i - 1));
                // "&name." ends the name; letters right after the dot are a suffix.
                if (j < s.size() && s[j] == '.') {
                    std::size_t k = j + 1;
                    while (k < s.size() && identChar(s[k])) ++k;
                    t.suffix = std::string(s.substr(j + 1, k - j - 1));
                    j = k;
                }
                out.push_back(t);
                i = j;
                continue;
            }
            add(Tok::Amp, start, 1);
            continue;
        }
        // Two-character operators are tested before the one-character switch, so ":=" does not lex
        // as Colon then Eq. "**=" is tried before "**", and both "^=" and "**=" give PowerAssign.
        auto two = [&](char a, char b) { return c == a && i + 1 < s.size() && s[i + 1] == b; };
        if (two('*', '*')) {
            if (i + 2 < s.size() && s[i + 2] == '=') add(Tok::PowerAssign, start, 3);
            else add(Tok::Power, start, 2);
            continue;
        }
        if (two(':', '=')) { add(Tok::Assign, start, 2); continue; }
        if (two('+', '=')) { add(Tok::PlusAssign, start, 2); continue; }
        if (two('-', '=')) { add(Tok::MinusAssign, start, 2); continue; }
        if (two('*', '=')) { add(Tok::StarAssign, start, 2); continue; }
        if (two('/', '=')) { add(Tok::SlashAssign, start, 2); continue; }
        if (two('%', '=')) { add(Tok::PercentAssign, start, 2); continue; }
        if (two('^', '=')) { add(Tok::PowerAssign, start, 2); continue; }
        if (two('+', '+')) { add(Tok::Inc, start, 2); continue; }
        if (two('-', '-')) { add(Tok::Dec, start, 2); continue; }
        if (two('-', '>')) { add(Tok::Alias, start, 2); continue; }
        if (two('=', '>')) { add(Tok::Arrow, start, 2); continue; }
        if (two('=', '=')) { add(Tok::ExactEq, start, 2); continue; }
        if (two('!', '=')) { add(Tok::NotEq, start, 2); continue; }
        if (two('<', '>')) { add(Tok::NotEq, start, 2); continue; }
        if (two('<', '=')) { add(Tok::LessEq, start, 2); continue; }
        if (two('>', '=')) { add(Tok::GreaterEq, start, 2); continue; }
        Tok k = Tok::End;
        switch (c) {
        case '+': k = Tok::Plus; break;
        case '-': k = Tok::Minus; break;
        case '*': k = Tok::Star; break;
        case '/': k = Tok::Slash; break;
        case '%': k = Tok::Percent; break;
        case '^': k = Tok::Power; break;
        case '=': k = Tok::Eq; break;
        case '#': k = Tok::NotEq; break;
        case '<': k = Tok::Less; break;
        case '>': k = Tok::Greater; break;
        case '$': k = Tok::Dollar; break;
        case '!': k = Tok::Not; break;
        case '(': k = Tok::LParen; break;
        case ')': k = Tok::RParen; break;
        case '[': k = Tok::LBracket; break;
        case ']': k = Tok::RBracket; break;
        case '{': k = Tok::LBrace; break;
        case '}': k = Tok::RBrace; break;
        case ',': k = Tok::Comma; break;
        case ':': k = Tok::Colon; break;
        case '|': k = Tok::Pipe; break;
        case '@': k = Tok::At; break;
        default: break;
        }
        // Anything unmatched stops with that single character as the error, for example "?" or a
        // "." followed by neither a letter nor a digit.
        if (k == Tok::End) {
            error = std::string(1, c);
            return out;
        }
        add(k, start, 1);
    }
    // Only reached when the whole text lexed; parsers can rely on End to stop without bounds
    // checks.
    Token end;
    end.kind = Tok::End;
    end.pos = static_cast<int>(s.size());
    out.push_back(end);
    return out;
}

}  // namespace tallyra::xbase
