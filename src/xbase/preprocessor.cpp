/*
 * Keeps #define macros, #command and #translate rules and #ifdef state, and rewrites each
 * statement through them. Directives go through directiveAt: addRule parses each side of a rule
 * into MatchItem and ResultItem trees whose markers share numbered slots, define stores a lexed
 * body, and include reads a file and sends its directive lines back through directiveAt. translate
 * lexes a statement and splits it at top-level ";". In each piece it expands defines and
 * translations anywhere until none applies, then tries commands on the whole piece, newest rule
 * first; each result is split and processed again. Depth, substitution and growth bounds throw
 * RuntimeError with subsystem "PP".
 */
#include "xbase/preprocessor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>

#include "core/error.h"
#include "core/files.h"
#include "core/text.h"

namespace tallyra::xbase {

// Tokens -----------------------------------------------------------------------

struct Preprocessor::Token {
    // Word is an identifier; Number also takes letters, underscores and dots followed by a digit;
    // String is a quoted or bracketed literal; Op is anything else, including the dotted words .T.
    // .F. .Y. .N. .AND. .OR. .NOT. in upper case.
    enum Kind : std::uint8_t { Word, Number, String, Op };
    Kind kind = Op;
    // Set only on tokens after the first, so join and the rule renderers never begin with a blank.
    bool space = false;  // white space stood before it
    std::string text;    // as written (strings with their quotes)
};

namespace {

using Token = Preprocessor::Token;
using Toks = std::vector<Token>;

// Substitutions one statement may go through: past them its rules are
// circular, or a chain of them explodes (each define twice the next...).
constexpr int kMaxSubstitutions = 2000;
// What substitutions may add to a statement: a rule that doubles it at each
// step passes them long before the substitutions run out, and memory with them.
constexpr std::size_t kMaxGrowthTokens = std::size_t{1} << 16;
// Both growth bounds are added to the statement's own size in translate, so a long statement keeps
// the same headroom as a short one.
constexpr std::size_t kMaxGrowthBytes = std::size_t{1} << 20;
// Compared with the nesting level in include: a directive given directly includes at level 1, so
// 16 nested levels pass and the 17th throws.
constexpr int kMaxIncludeDepth = 16;
// Include files read in one preprocessing: a file that includes another
// ten times, level after level, would read millions.
constexpr std::size_t kMaxIncludeReads = 1000;

// Every preprocessor failure is a syntax-class RuntimeError from subsystem "PP"; the sub-code in
// the 2000s tells which directive or limit stopped it.
[[noreturn]] void ppError(int subCode, std::string description) {
    ErrorInfo e;
    e.genCode = gencode::Syntax;
    e.subCode = subCode;
    e.subSystem = "PP";
    e.severity = ErrorSeverity::Error;
    e.description = std::move(description);
    throw RuntimeError(std::move(e));
}

// The casts to unsigned char keep the <cctype> calls defined for bytes above 127, such as accented
// letters in ANSI text.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }
// Carriage return and line feed count as blanks, so a statement or directive with CRLF endings
// lexes like one without.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only Op tokens compare, so a String or Word whose text is "(" or ";" never counts as
// punctuation.
bool is(const Token& t, std::string_view op) { return t.kind == Token::Op && t.text == op; }

// After these a "[" indexes; elsewhere it opens a string.
bool endsOperand(const Toks& out) {
    // Decides what a "[" means from the token before it: "a[1]" and "f()[1]" index, while "x :=
    // [abc]" or a "[" at the start reads a bracket string.
    if (out.empty()) return false;
    const Token& t = out.back();
    if (t.kind != Token::Op) return true;
    return t.text == ")" || t.text == "]" || t.text == "}" || t.text == "++" || t.text == "--";
}

// Three-character operators are tried before two-character ones and those before single
// characters, so "**=" and ":=" stay one token instead of splitting.
const char* const kOps3[] = {"**="};
const char* const kOps2[] = {"::", ":=", "==", "!=", "<>", "<=", ">=", "->", "=>", "++", "--",
                             "+=", "-=", "*=", "/=", "%=", "^=", "**"};

// One token at s[i] (i is past white space); answers false at the end.
bool lexOne(std::string_view s, std::size_t& i, const Toks& before, Token& t) {
    // `before` is only read for the "[" decision; `t.text` is filled at the end from the consumed
    // span unless a branch sets it and returns early.
    if (i >= s.size()) return false;
    char c = s[i];
    std::size_t start = i;
    if (identStart(c)) {
        while (i < s.size() && identChar(s[i])) ++i;
        t.kind = Token::Word;
    } else if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
        while (i < s.size() && (identChar(s[i]) || (s[i] == '.' && i + 1 < s.size() && digit(s[i + 1])))) ++i;
        // Example: "1.5" is one Number, because the dot is followed by a digit, while "1.x" gives
        // Number "1" and the dot is lexed next.
        t.kind = Token::Number;
    } else if (c == '.' && i + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1]))) {
        // A dot followed by letters is a logical word only when a closing dot follows; ".and."
        // becomes ".AND.", while ".txt" with no closing dot yields a lone "." Op and the letters
        // lex as a Word.
        std::size_t j = i + 1;
        while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
        std::string w = j < s.size() && s[j] == '.' ? upperAscii(s.substr(i + 1, j - i - 1)) : std::string();
        t.kind = Token::Op;
        if (w == "T" || w == "F" || w == "Y" || w == "N" || w == "AND" || w == "OR" || w == "NOT") {
            t.text = "." + w + ".";
            i = j + 1;
            return true;
        }
        // Only the dot is consumed, so the following letters come back as their own Word token on
        // the next call.
        ++i;
    } else if (c == '"' || c == '\'' || (c == '[' && !endsOperand(before))) {
        // No escapes: the first matching closer ends the literal, so a string can never hold its
        // own delimiter.
        char close = c == '[' ? ']' : c;
        std::size_t j = s.find(close, i + 1);
        if (j == std::string_view::npos) {
            if (c == '[') {
                // An unclosed "[" is a plain operator, and the text after it lexes as ordinary
                // tokens.
                ++i;
                t.kind = Token::Op;
            } else {
                // An open literal runs to the end; the compiler reports it.
                i = s.size();
                t.kind = Token::String;
            }
        } else {
            i = j + 1;
            t.kind = Token::String;
        }
    } else {
        // Any character that starts no other kind, such as ";", ",", "&" or "@", becomes a
        // one-character Op after the multi-character operators have been tried.
        t.kind = Token::Op;
        for (const char* op : kOps3)
            if (s.substr(i, 3) == op) {
                t.text = op;
                i += 3;
                return true;
            }
        for (const char* op : kOps2)
            if (s.substr(i, 2) == op) {
                t.text = op;
                i += 2;
                return true;
            }
        ++i;
    }
    // Text is copied from the source span, so words keep their case and strings keep their
    // delimiters.
    t.text = std::string(s.substr(start, i - start));
    return true;
}

// `poll`, when given, is asked at every token (a long statement takes long).
Toks lex(std::string_view s, const std::function<void()>& poll = {}) {
    // Whitespace is not kept as tokens; it only marks the next token's `space` flag.
    Toks out;
    std::size_t i = 0;
    bool space = false;
    while (i < s.size()) {
        if (poll) poll();
        if (blank(s[i])) {
            space = true;
            ++i;
            continue;
        }
        Token t;
        // Passing the tokens lexed so far lets lexOne tell an index "[" from a string "[".
        if (!lexOne(s, i, out, t)) break;
        t.space = space && !out.empty();
        space = false;
        out.push_back(std::move(t));
    }
    return out;
}

// Puts back one blank wherever any whitespace stood, so "a   +  b" becomes "a + b" and "a+b" stays
// "a+b"; the first token's flag is ignored.
std::string join(const Toks& t, std::size_t b, std::size_t e) {
    std::string out;
    for (std::size_t i = b; i < e; ++i) {
        if (i > b && t[i].space) out += ' ';
        out += t[i].text;
    }
    return out;
}

std::string join(const Toks& t) { return join(t, 0, t.size()); }

// Picks the first delimiter the text lacks: it's -> "it's" in double quotes, a text with double
// quotes gets single quotes, and one with both gets brackets.
std::string quoted(const std::string& s) {
    if (s.find('"') == std::string::npos) return "\"" + s + "\"";
    if (s.find('\'') == std::string::npos) return "'" + s + "'";
    return "[" + s + "]";
}

// ASCII case-insensitive equality with equal lengths required, so "use" matches "USE" but not
// "USED".
bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A keyword of a rule against a word of the statement: whole, or (for the
// forms that allow it) shortened to four letters or more.
bool keywordMatches(const Token& rule, const Token& in, bool exact) {
    // Words compare case-insensitively; other tokens need the same kind before their text is
    // compared.
    if (rule.kind != in.kind && !(rule.kind == Token::Word && in.kind == Token::Word)) return false;
    if (rule.kind == Token::Word) {
        if (in.kind != Token::Word) return false;
        if (sameWord(rule.text, in.text)) return true;
        // Without `exact`, a word of four letters or more that begins the keyword matches it:
        // "REPL" and "repla" match REPLACE, "REP" and "REPLACES" do not.
        return !exact && in.text.size() >= 4 && in.text.size() < rule.text.size() &&
               sameWord(rule.text.substr(0, in.text.size()), in.text);
    }
    // Dotted operators such as ".AND." compare without case; every other operator must be written
    // exactly.
    if (rule.text.size() > 1 && rule.text[0] == '.') return sameWord(rule.text, in.text);
    return rule.text == in.text;
}

// Skips a bracketed group starting at p; npos when it does not close.
std::size_t skipGroup(const Toks& in, std::size_t p, std::size_t end) {
    // Counts every kind of bracket without pairing them; called on an opener, it returns the index
    // just past the closer that brings the count back to zero: for "( a [ 1 ] ) b" that is the
    // index of "b".
    int depth = 0;
    for (; p < end; ++p) {
        if (in[p].kind != Token::Op) continue;
        const std::string& x = in[p].text;
        if (x == "(" || x == "[" || x == "{") ++depth;
        else if (x == ")" || x == "]" || x == "}") {
            if (--depth == 0) return p + 1;
            if (depth < 0) return std::string::npos;
        }
    }
    return std::string::npos;
}

bool isOpen(const Token& t) { return is(t, "(") || is(t, "[") || is(t, "{"); }

// Assignment operators are listed too, so a marker capture runs through "x := y" as one
// expression.
bool isBinary(const Token& t) {
    if (t.kind != Token::Op) return false;
    static const char* const ops[] = {"+",  "-",  "*",  "/",  "%",  "^",  "**", "=",  "==", "!=", "<>",
                                      "#",  "<",  "<=", ">",  ">=", "$",  ":=", "+=", "-=", "*=", "/=",
                                      "%=", "^=", "**=", ".AND.", ".OR."};
    for (const char* op : ops)
        if (sameWord(t.text, op)) return true;
    return false;
}

std::size_t scanOperand(const Toks& in, std::size_t p, std::size_t end);

// An expression: operands joined by binary operators.
std::size_t scanExpr(const Toks& in, std::size_t p, std::size_t end) {
    // Returns the end of the longest operand-operator-operand chain from p, or npos when no
    // operand starts there; "a + b * c, d" stops at the comma, and "a + b TO c" stops at the Word
    // TO.
    p = scanOperand(in, p, end);
    if (p == std::string::npos) return p;
    while (p < end) {
        if (isBinary(in[p])) {
            std::size_t q = scanOperand(in, p + 1, end);
            // An operator with no operand after it is left outside the expression: "a +" captures
            // only "a".
            if (q == std::string::npos) return p;
            p = q;
        } else if (is(in[p], "++") || is(in[p], "--")) {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

// Accepts "&(expr)", "&name" and "&name.suffix"; the dot and suffix count only when written with
// no blank before them, so "&cVar.Ext" is one macro while "&cVar .Ext" is not.
std::size_t scanMacro(const Toks& in, std::size_t p, std::size_t end) {
    // p is past the "&".
    if (p >= end) return std::string::npos;
    // A parenthesized macro is a whole group; an unclosed group gives npos.
    if (is(in[p], "(")) return skipGroup(in, p, end);
    if (in[p].kind != Token::Word) return std::string::npos;
    ++p;
    // "&name." ends the name; a suffix may follow the dot.
    if (p < end && is(in[p], ".") && !in[p].space) {
        ++p;
        if (p < end && in[p].kind == Token::Word && !in[p].space) ++p;
    }
    return p;
}

// Answers npos when no operand starts at p, which is how scanExpr and the Regular marker reject a
// position.
std::size_t scanOperand(const Toks& in, std::size_t p, std::size_t end) {
    if (p >= end) return std::string::npos;
    const Token& t = in[p];
    // Prefix operators recurse, so "- - x" or "@x" scan as one operand; a "(" or "{" start skips
    // its group, covering parenthesized expressions, array literals and code blocks.
    if (t.kind == Token::Op) {
        if (t.text == "-" || t.text == "+" || t.text == "!" || sameWord(t.text, ".NOT.") || t.text == "++" ||
            t.text == "--" || t.text == "@")
            return scanOperand(in, p + 1, end);
        if (t.text == "&") {
            p = scanMacro(in, p + 1, end);
            if (p == std::string::npos) return p;
        } else if (t.text == "(" || t.text == "{") {
            p = skipGroup(in, p, end);
            if (p == std::string::npos) return p;
        } else if (t.text == ".T." || t.text == ".F." || t.text == ".Y." || t.text == ".N.") {
            ++p;
        } else if (t.text == "::" || (t.text == ":" && p + 1 < end && in[p + 1].kind == Token::Word)) {
            // ::member (Self's) and :member (the WITH OBJECT object's).
            ++p;
            if (p < end && in[p].kind == Token::Word) ++p;
        } else {
            return std::string::npos;
        }
    } else {
        // A Word, Number or String is a one-token operand; the postfix loop then extends it.
        ++p;
    }
    // Postfix: calls, indexes, messages, aliases.
    while (p < end) {
        const Token& x = in[p];
        // Postfix parts follow with no limit: calls and indexes as groups, and ":" or "->"
        // followed by a word, a group or a macro, as in "o:msg(1)", "FIELD->name" or
        // "alias->(expr)".
        if (is(x, "(") || is(x, "[")) {
            std::size_t q = skipGroup(in, p, end);
            if (q == std::string::npos) return q;
            p = q;
        } else if ((is(x, ":") || is(x, "->")) && p + 1 < end &&
                   (in[p + 1].kind == Token::Word || is(in[p + 1], "(") || is(in[p + 1], "&"))) {
            // Steps past ":" or "->"; a following "&", "(" or word decides how much more is taken.
            p += 1;
            if (is(in[p], "&")) {
                p = scanMacro(in, p + 1, end);
                if (p == std::string::npos) return p;
            } else if (is(in[p], "(")) {
                p = skipGroup(in, p, end);
                if (p == std::string::npos) return p;
            } else {
                ++p;
            }
        } else {
            break;
        }
    }
    return p;
}

}  // namespace

// Rules ------------------------------------------------------------------------

namespace {

// Literal is plain rule text, Regular "<x>", List "<x,...>", Restricted "<x: a, b>", Wild "<*x*>",
// Extended "<(x)>", Minimal "<!x!>", Optional a "[ ... ]" clause.
enum class MatchKind { Literal, Regular, List, Restricted, Wild, Extended, Minimal, Optional };
// Token is plain result text, Regular "<x>", Dumb "#<x>", Normal "<\"x\">" or "<'x'>", Smart
// "<(x)>", Blockify "<{x}>", Logify "<.x.>", Optional a "[ ... ]" clause.
enum class ResultKind { Token, Regular, Dumb, Normal, Smart, Blockify, Logify, Optional };

struct MatchItem {
    MatchKind kind = MatchKind::Literal;
    Token tok;
    // Index into Rule::markers and into Caps; stays -1 for literal tokens and optional clauses.
    int slot = -1;
    std::vector<std::string> words;  // restricted: upper case; "&" for a macro
    std::vector<MatchItem> items;    // optional clause
    // Optional clause: it may match more than once (each of its markers is
    // written only inside repeated result clauses, so no match is lost).
    bool repeatable = false;
};

struct ResultItem {
    ResultKind kind = ResultKind::Token;
    Token tok;
    int slot = -1;
    // Whether blanks stood before the item in the rule text; the first top-level item of a result
    // never gets one.
    bool space = false;
    std::vector<ResultItem> items;
};

struct Range {
    // Half-open token indexes [b, e) into the piece being matched; b == e is an omitted element.
    std::size_t b, e;
};
// One match of a marker: its elements (one, or a list's several).
struct Capture {
    // One Range for every marker kind but List, which holds one per comma-separated element,
    // possibly empty: "a, , b" gives [a], [], [b].
    std::vector<Range> elems;
};
using Caps = std::vector<std::vector<Capture>>;

}  // namespace

struct Preprocessor::Rule {
    // The Caps for a match has one list per entry of `markers`; a marker whose clause matched
    // several times holds several captures.
    std::vector<MatchItem> match;
    std::vector<ResultItem> result;
    std::vector<std::string> markers;  // upper case, by slot
    // Set for the x and y forms of #command and #translate: keywords must then be written in full,
    // with no four-letter abbreviation.
    bool exact = false;
};

struct Preprocessor::Define {
    // `function` is set when "(" follows the name with no blank; the body keeps its tokens as
    // lexed from the directive.
    bool function = false;
    std::vector<std::string> params;
    Toks body;
};

namespace {

using Rule = Preprocessor::Rule;

// Upper-cases the name so "<cFile>" and "<CFILE>" name the same slot.
std::string markerName(std::string_view s, std::size_t& i) {
    std::size_t b = i;
    while (i < s.size() && identChar(s[i])) ++i;
    return upperAscii(s.substr(b, i - b));
}

void skipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && blank(s[i])) ++i;
}

// The match side creates slots and the result side only looks them up, so a result marker the
// match never declared throws 2003; a name repeated on the match side shares one slot and its
// matches pile up there.
int slotOf(Rule& r, const std::string& name, bool create) {
    for (std::size_t k = 0; k < r.markers.size(); ++k)
        if (r.markers[k] == name) return static_cast<int>(k);
    if (!create) ppError(2003, "Unknown result marker <" + name + "> in #command");
    r.markers.push_back(name);
    return static_cast<int>(r.markers.size()) - 1;
}

// A match marker at s[i] == '<'; false (i unchanged) when the text is not one.
bool parseMatchMarker(std::string_view s, std::size_t& i, Rule& r, MatchItem& m) {
    // On false the caller lexes the "<" as an ordinary operator, which is how comparisons can
    // appear as literal rule text.
    std::size_t j = i + 1;
    skipBlanks(s, j);
    if (j >= s.size()) return false;
    // Checks an optional end mark c1 and then ">", blanks allowed between, so "<*x*>" and "< * x *
    // >" both parse.
    auto close = [&](char c1, char c2) {
        skipBlanks(s, j);
        if (c1 && (j >= s.size() || s[j] != c1)) return false;
        if (c1) ++j;
        skipBlanks(s, j);
        if (j >= s.size() || s[j] != c2) return false;
        ++j;
        return true;
    };
    char c = s[j];
    MatchKind kind = MatchKind::Regular;
    char endMark = 0;
    // "*", "(" and "!" choose Wild, Extended and Minimal; each must be closed by the same mark
    // (")" for "(") before the ">".
    if (c == '*' || c == '(' || c == '!') {
        kind = c == '*' ? MatchKind::Wild : c == '(' ? MatchKind::Extended : MatchKind::Minimal;
        endMark = c == '(' ? ')' : c;
        ++j;
        skipBlanks(s, j);
    }
    if (j >= s.size() || !identStart(s[j])) return false;
    std::string name = markerName(s, j);
    if (endMark) {
        if (!close(endMark, '>')) return false;
    } else {
        skipBlanks(s, j);
        if (j < s.size() && s[j] == '>') {
            ++j;
        } else if (j < s.size() && s[j] == ',') {
            ++j;
            skipBlanks(s, j);
            if (s.substr(j, 3) != "...") return false;
            j += 3;
            if (!close(0, '>')) return false;
            kind = MatchKind::List;
        } else if (j < s.size() && s[j] == ':') {
            // Words are split on commas, trimmed of blanks and tabs, and upper-cased: "<x: ON,
            // off>" accepts ON or OFF; an empty list makes the text not a marker.
            ++j;
            std::size_t gt = s.find('>', j);
            if (gt == std::string_view::npos) return false;
            std::string list(s.substr(j, gt - j));
            std::stringstream ss(list);
            std::string w;
            while (std::getline(ss, w, ',')) {
                std::size_t a = w.find_first_not_of(" \t");
                std::size_t b = w.find_last_not_of(" \t");
                if (a != std::string::npos) m.words.push_back(upperAscii(w.substr(a, b - a + 1)));
            }
            if (m.words.empty()) return false;
            j = gt + 1;
            kind = MatchKind::Restricted;
        } else {
            return false;
        }
    }
    m.kind = kind;
    m.slot = slotOf(r, name, true);
    i = j;
    return true;
}

// The caller has checked that s[i] is "<" or a "#" followed by "<"; on false, i is unchanged and
// the text lexes as plain tokens.
bool parseResultMarker(std::string_view s, std::size_t& i, Rule& r, ResultItem& m) {
    std::size_t j = i;
    ResultKind kind = ResultKind::Regular;
    // "#" combines only with a plain name, since the kind is Regular only then; "#<(x)>" is not a
    // marker.
    if (s[j] == '#') {
        ++j;
        if (j >= s.size() || s[j] != '<') return false;
        kind = ResultKind::Dumb;
    }
    ++j;  // '<'
    skipBlanks(s, j);
    if (j >= s.size()) return false;
    char c = s[j];
    char endMark = 0;
    // A quote opens Normal and must close with the same quote character; "." opens Logify and
    // closes with ".".
    if (kind == ResultKind::Regular && (c == '"' || c == '\'' || c == '(' || c == '{' || c == '.')) {
        kind = c == '"' || c == '\'' ? ResultKind::Normal
               : c == '('            ? ResultKind::Smart
               : c == '{'            ? ResultKind::Blockify
                                     : ResultKind::Logify;
        endMark = c == '(' ? ')' : c == '{' ? '}' : c;
        ++j;
        skipBlanks(s, j);
    }
    if (j >= s.size() || !identStart(s[j])) return false;
    std::string name = markerName(s, j);
    skipBlanks(s, j);
    if (endMark) {
        if (j >= s.size() || s[j] != endMark) return false;
        ++j;
        skipBlanks(s, j);
    }
    if (j >= s.size() || s[j] != '>') return false;
    ++j;
    m.kind = kind;
    m.slot = slotOf(r, name, false);
    i = j;
    return true;
}

// Moves past the blanks before the next item of a rule side (`space` tells
// whether there were any); false at the end of the side, where an optional
// clause still open is an error.
bool nextItem(std::string_view s, std::size_t& i, bool inOptional, bool& space) {
    // `space` is only raised here, so each caller starts it false per item.
    while (i < s.size() && blank(s[i])) {
        ++i;
        space = true;
    }
    if (i < s.size()) return true;
    if (inOptional) ppError(2001, "Unclosed optional clause in #command");
    return false;
}

// "\x" in a rule: the character x taken as it stands.
Token escaped(std::string_view s, std::size_t& i) {
    // The caller has checked that a character follows the backslash; it always becomes a
    // one-character Op, so "\[" matches a literal "[" instead of opening a clause.
    Token t;
    t.kind = Token::Op;
    t.text = std::string(1, s[i + 1]);
    i += 2;
    return t;
}

// Recurses on "[" to build nested clauses, and each "]" returns from one level; the top level ends
// at the end of the match side.
std::vector<MatchItem> parseMatch(std::string_view s, std::size_t& i, Rule& r, bool inOptional) {
    std::vector<MatchItem> items;
    Toks seen;  // for the "[" string rule
    while (true) {
        bool space = false;
        if (!nextItem(s, i, inOptional, space)) return items;
        char c = s[i];
        MatchItem m;
        if (c == '\\' && i + 1 < s.size()) {
            m.tok = escaped(s, i);
        } else if (c == '[') {
            ++i;
            m.kind = MatchKind::Optional;
            m.items = parseMatch(s, i, r, true);
        } else if (c == ']') {
            if (!inOptional) ppError(2001, "Unmatched ']' in #command");
            ++i;
            return items;
        } else if (c == '<' && parseMatchMarker(s, i, r, m)) {
        } else {
            Token t;
            // A "[" inside a rule's match side always opens a clause.
            Toks none;
            lexOne(s, i, none, t);
            m.tok = std::move(t);
        }
        // The recorded spacing is kept for reference; matching in keywordMatches never looks at
        // it.
        m.tok.space = space;
        seen.push_back(m.tok);
        items.push_back(std::move(m));
    }
}

// Mirrors parseMatch for the result side, recognising "#<" as well as "<" as a marker start.
std::vector<ResultItem> parseResult(std::string_view s, std::size_t& i, Rule& r, bool inOptional) {
    std::vector<ResultItem> items;
    Toks seen;
    while (true) {
        bool space = false;
        if (!nextItem(s, i, inOptional, space)) return items;
        char c = s[i];
        ResultItem m;
        // Example: in "=> foo <x>" the "foo" gets no space, while "<x>" does because a blank stood
        // before it.
        m.space = space && !(items.empty() && !inOptional && seen.empty());
        if (c == '\\' && i + 1 < s.size()) {
            m.tok = escaped(s, i);
        } else if (c == '[') {
            ++i;
            m.kind = ResultKind::Optional;
            m.items = parseResult(s, i, r, true);
        } else if (c == ']') {
            if (!inOptional) ppError(2001, "Unmatched ']' in #command");
            ++i;
            return items;
        } else if ((c == '<' || (c == '#' && i + 1 < s.size() && s[i + 1] == '<')) && parseResultMarker(s, i, r, m)) {
        } else {
            Token t;
            lexOne(s, i, seen, t);
            m.tok = std::move(t);
        }
        m.tok.space = m.space;
        if (m.kind == ResultKind::Token) seen.push_back(m.tok);
        items.push_back(std::move(m));
    }
}

// Matching -----------------------------------------------------------------

bool matchItems(const std::vector<MatchItem>& items, const Toks& in, std::size_t& pos, std::size_t end, Caps& caps,
                bool exact);

// On success `pos` moves past what was taken and one Capture is appended to the marker's slot; on
// failure pos and caps are left as they were.
bool matchOne(const MatchItem& m, const Toks& in, std::size_t& pos, std::size_t end, Caps& caps, bool exact) {
    switch (m.kind) {
    // Literal rule text must match the next token in kind and text, with word abbreviations
    // allowed unless exact.
    case MatchKind::Literal:
        if (pos < end && keywordMatches(m.tok, in[pos], exact)) {
            ++pos;
            return true;
        }
        return false;
    // Must take at least one token: on "a + b TO c" a "<x>" captures "a + b" and leaves TO for the
    // next item.
    case MatchKind::Regular: {
        std::size_t p = scanExpr(in, pos, end);
        if (p == std::string::npos || p == pos) return false;
        caps[m.slot].push_back({{{pos, p}}});
        pos = p;
        return true;
    }
    // An element that fails to scan, or a comma at its start, is recorded empty; "a," gives [a]
    // and an empty element, and a list that takes nothing at all fails.
    case MatchKind::List: {
        Capture c;
        std::size_t p = pos;
        while (true) {
            std::size_t q = p < end && is(in[p], ",") ? p : scanExpr(in, p, end);
            // Falls back to an empty element at p so a stray token ends the list instead of
            // failing it.
            if (q == std::string::npos) q = p;
            c.elems.push_back({p, q});
            if (q < end && is(in[q], ",")) {
                p = q + 1;
                continue;
            }
            p = q;
            break;
        }
        if (p == pos) return false;
        caps[m.slot].push_back(std::move(c));
        pos = p;
        return true;
    }
    // A word "&" in the list accepts a macro; other words match as keywords and capture the single
    // token.
    case MatchKind::Restricted: {
        if (pos >= end) return false;
        for (const std::string& w : m.words) {
            if (w == "&" && is(in[pos], "&")) {
                std::size_t p = scanMacro(in, pos + 1, end);
                if (p == std::string::npos) continue;
                caps[m.slot].push_back({{{pos, p}}});
                pos = p;
                return true;
            }
            Token rule;
            rule.kind = Token::Word;
            rule.text = w;
            if (in[pos].kind == Token::Word && keywordMatches(rule, in[pos], exact)) {
                caps[m.slot].push_back({{{pos, pos + 1}}});
                ++pos;
                return true;
            }
        }
        return false;
    }
    // Always succeeds and takes the rest of the piece, even when nothing is left.
    case MatchKind::Wild:
        caps[m.slot].push_back({{{pos, end}}});
        pos = end;
        return true;
    // Takes a group, a macro, one string, or a run of tokens written with no blanks that stops at
    // "," or ")": "file.txt" lexes as "file", ".", "txt" and is captured whole.
    case MatchKind::Extended: {
        if (pos >= end) return false;
        std::size_t p = pos;
        if (is(in[p], "(")) {
            p = skipGroup(in, p, end);
        } else if (is(in[p], "&")) {
            p = scanMacro(in, p + 1, end);
        } else if (in[p].kind == Token::String) {
            ++p;
        } else {
            if (is(in[p], ",") || is(in[p], ")")) return false;
            ++p;
            while (p < end && !in[p].space && !is(in[p], ",") && !is(in[p], ")")) ++p;
        }
        if (p == std::string::npos) return false;
        caps[m.slot].push_back({{{pos, p}}});
        pos = p;
        return true;
    }
    // Only one word or one macro; anything else fails.
    case MatchKind::Minimal: {
        if (pos >= end) return false;
        std::size_t p = pos;
        if (is(in[p], "&")) p = scanMacro(in, p + 1, end);
        else if (in[p].kind == Token::Word) ++p;
        else return false;
        if (p == std::string::npos) return false;
        caps[m.slot].push_back({{{pos, p}}});
        pos = p;
        return true;
    }
    // A clause reached here outside a run still matches through matchItems, which never fails on
    // its optional parts.
    case MatchKind::Optional: return matchItems(m.items, in, pos, end, caps, exact);
    }
    return false;
}

// An optional clause that begins with a keyword (or a list of words).
bool keywordLed(const MatchItem& clause) {
    // A clause whose first item is a keyword or a word list counts as keyword-led.
    return !clause.items.empty() &&
           (clause.items.front().kind == MatchKind::Literal || clause.items.front().kind == MatchKind::Restricted);
}

// The token at `pos` is a keyword that begins one of the clauses [b, e), or
// the keyword that follows them: a clause led by a marker must leave it alone.
bool startsKeyword(const std::vector<MatchItem>& items, std::size_t b, std::size_t e, const Token& t, bool exact) {
    // Matches the token against the first item of every keyword-led clause in the run, then
    // against the item right after the run.
    auto hit = [&](const MatchItem& m) {
        if (m.kind == MatchKind::Literal) return keywordMatches(m.tok, t, exact);
        if (m.kind != MatchKind::Restricted || t.kind != Token::Word) return false;
        for (const std::string& w : m.words) {
            Token rule;
            rule.kind = Token::Word;
            rule.text = w;
            if (keywordMatches(rule, t, exact)) return true;
        }
        return false;
    };
    for (std::size_t j = b; j < e; ++j)
        if (keywordLed(items[j]) && hit(items[j].items.front())) return true;
    return e < items.size() && hit(items[e]);
}

// Plain items must all match in order; a run of optional clauses never fails, it only takes what
// it can.
bool matchItems(const std::vector<MatchItem>& items, const Toks& in, std::size_t& pos, std::size_t end, Caps& caps,
                bool exact) {
    std::size_t k = 0;
    while (k < items.size()) {
        if (items[k].kind == MatchKind::Optional) {
            // A run of optional clauses, matched in any order. Clauses led by
            // a keyword are tried first, and a clause led by a marker never
            // starts on a keyword of the others (the marker would swallow it
            // as a name). A clause matches once unless it is repeatable.
            std::size_t runEnd = k;
            while (runEnd < items.size() && items[runEnd].kind == MatchKind::Optional) ++runEnd;
            // One flag per clause of the run; a flagged clause is skipped unless repeatable.
            std::vector<bool> used(runEnd - k, false);
            bool progress = true;
            while (progress && pos < end) {
                progress = false;
                // Example with clauses [TO <f>] and [FOR <c>] on "FOR x > 1 TO y": FOR is a
                // keyword, so pass 0 matches the FOR clause taking "x > 1", then the TO clause
                // takes "y"; the written order does not matter.
                bool onKeyword = startsKeyword(items, k, runEnd, in[pos], exact);
                for (int pass = 0; pass < 2 && !progress; ++pass) {
                    for (std::size_t j = k; j < runEnd; ++j) {
                        const MatchItem& clause = items[j];
                        if (keywordLed(clause) != (pass == 0)) continue;
                        if (pass == 1 && onKeyword) continue;
                        if (used[j - k] && !clause.repeatable) continue;
                        // Restoring the copy drops captures from a clause that matched only
                        // partly, so a later clause starts from clean slots.
                        Caps saved = caps;
                        std::size_t p = pos;
                        // A clause must consume at least one token; otherwise a clause that can
                        // match nothing would repeat forever.
                        if (matchItems(clause.items, in, p, end, caps, exact) && p > pos) {
                            pos = p;
                            used[j - k] = true;
                            progress = true;
                            break;
                        }
                        caps = std::move(saved);
                    }
                }
            }
            k = runEnd;
            continue;
        }
        if (!matchOne(items[k], in, pos, end, caps, exact)) return false;
        ++k;
    }
    return true;
}

// The markers an optional match clause holds, nested clauses included.
void clauseSlots(const std::vector<MatchItem>& items, std::vector<int>& out) {
    // Every non-literal item records its slot, nested clauses included.
    for (const MatchItem& m : items) {
        if (m.kind == MatchKind::Optional) clauseSlots(m.items, out);
        else if (m.kind != MatchKind::Literal) out.push_back(m.slot);
    }
}

// A clause may repeat when each of its markers is written only inside
// repeated result clauses: a marker written once would keep its first match
// and drop the others.
void markRepeatable(std::vector<MatchItem>& match, const std::vector<ResultItem>& result, std::size_t markers) {
    // `once` marks markers written outside every result clause; a clause is repeatable only when
    // it holds a marker and none of its markers is so marked. With result "[<f>]", "[FIELDS <f>]"
    // can match "FIELDS a FIELDS b"; with result "<f>" it matches once.
    std::vector<bool> once(markers, false);
    for (const ResultItem& r : result)
        if (r.kind != ResultKind::Optional && r.kind != ResultKind::Token) once[static_cast<std::size_t>(r.slot)] = true;
    for (MatchItem& m : match) {
        if (m.kind != MatchKind::Optional) continue;
        std::vector<int> slots;
        clauseSlots(m.items, slots);
        m.repeatable = !slots.empty();
        for (int s : slots)
            if (once[static_cast<std::size_t>(s)]) m.repeatable = false;
        markRepeatable(m.items, result, markers);
    }
}

// Rendering ----------------------------------------------------------------

std::size_t repeats(const std::vector<ResultItem>& items, const Caps& caps) {
    // How often an optional result clause renders: the largest capture count among its markers,
    // nested ones included; zero when none matched, and always zero for a clause of plain tokens
    // alone.
    std::size_t n = 0;
    for (const ResultItem& r : items) {
        if (r.kind == ResultKind::Optional) n = std::max(n, repeats(r.items, caps));
        else if (r.kind != ResultKind::Token) n = std::max(n, caps[r.slot].size());
    }
    return n;
}

// Only the first token a marker emits takes the marker's spacing; later ones keep their own.
void emit(Toks& out, Token t, bool& first, bool space) {
    if (first) {
        t.space = space;
        first = false;
    }
    out.push_back(std::move(t));
}

// The text is quoted with quoted(), so it picks a delimiter the text lacks.
Token stringToken(const std::string& text) {
    Token t;
    t.kind = Token::String;
    t.text = quoted(text);
    return t;
}

// Builds the punctuation that renderMarker adds around captures.
Token opToken(const char* text, bool space = false) {
    Token t;
    t.kind = Token::Op;
    t.text = text;
    t.space = space;
    return t;
}

// `c` is null when the marker matched nothing, or nothing for this repetition.
void renderMarker(const ResultItem& r, const Capture* c, const Toks& in, Toks& out) {
    bool first = true;
    // Logify gives .T. when the marker matched and .F. when it did not, so it also renders for an
    // unmatched marker.
    if (r.kind == ResultKind::Logify) {
        emit(out, opToken(c ? ".T." : ".F."), first, r.space);
        return;
    }
    // Every other kind renders nothing for an unmatched marker.
    if (!c || c->elems.empty()) return;
    // The span runs from the first element to the last, so a Regular or Dumb List capture keeps
    // the commas between elements.
    std::size_t b = c->elems.front().b, e = c->elems.back().e;
    switch (r.kind) {
    case ResultKind::Regular:
        for (std::size_t i = b; i < e; ++i) emit(out, in[i], first, r.space);
        break;
    // The whole span becomes one string: "a + b" is rendered as the quoted text a + b.
    case ResultKind::Dumb: emit(out, stringToken(join(in, b, e)), first, r.space); break;
    // Elements are handled one by one, separated by commas; an empty element keeps its comma but
    // adds nothing, so Normal on "a,,b" gives "a",,"b".
    case ResultKind::Normal:
    case ResultKind::Smart:
    case ResultKind::Blockify:
        for (std::size_t k = 0; k < c->elems.size(); ++k) {
            if (k) emit(out, opToken(","), first, r.space);
            Range x = c->elems[k];
            if (x.b == x.e) continue;
            bool asIs = false;
            std::size_t from = x.b;
            // Smart keeps an element as written when it is one whole parenthesized group or a
            // single string, and drops the "&" of a macro: "&cFile" becomes cFile, while x.dbf
            // becomes the string "x.dbf".
            if (r.kind == ResultKind::Smart) {
                if (is(in[x.b], "(") && skipGroup(in, x.b, x.e) == x.e) asIs = true;
                else if (x.e - x.b == 1 && in[x.b].kind == Token::String) asIs = true;
                else if (is(in[x.b], "&")) {
                    asIs = true;
                    from = x.b + 1;
                }
            }
            // Blockify wraps each element as "{|| element }".
            if (r.kind == ResultKind::Blockify) {
                emit(out, opToken("{", k > 0), first, r.space);
                out.push_back(opToken("|"));
                out.push_back(opToken("|"));
                for (std::size_t i = x.b; i < x.e; ++i) {
                    Token t = in[i];
                    if (i == x.b) t.space = true;
                    out.push_back(std::move(t));
                }
                out.push_back(opToken("}", true));
            } else if (asIs) {
                for (std::size_t i = from; i < x.e; ++i) {
                    Token t = in[i];
                    if (i == from) t.space = k > 0;
                    emit(out, std::move(t), first, r.space);
                }
            } else {
                // Normal always, and Smart when not kept as is, turns the element's joined text
                // into one string.
                Token t = stringToken(join(in, x.b, x.e));
                t.space = k > 0;
                emit(out, std::move(t), first, r.space);
            }
        }
        break;
    default: break;
    }
}

void render(const std::vector<ResultItem>& items, const Caps& caps, const Toks& in, std::size_t rep, bool inRepeat,
            Toks& out) {
    for (const ResultItem& r : items) {
        // Plain result tokens are copied with the spacing parsed from the rule.
        if (r.kind == ResultKind::Token) {
            out.push_back(r.tok);
        } else if (r.kind == ResultKind::Optional) {
            std::size_t n = repeats(r.items, caps);
            for (std::size_t k = 0; k < n; ++k) render(r.items, caps, in, k, true, out);
        } else {
            const auto& list = caps[r.slot];
            const Capture* c = nullptr;
            // Inside a repetition a marker with several captures takes the rep-th one (none past
            // the end); otherwise it takes its first capture, so a marker matched once repeats
            // alongside others.
            if (!list.empty()) c = inRepeat && list.size() > 1 ? (rep < list.size() ? &list[rep] : nullptr) : &list[0];
            renderMarker(r, c, in, out);
        }
    }
}

// The first token takes the spacing of the text it replaces, so the statement keeps its blanks
// around the substitution.
Toks substitute(const Rule& r, const Caps& caps, const Toks& in, bool space) {
    Toks out;
    render(r.result, caps, in, 0, false, out);
    if (!out.empty()) out.front().space = space;
    return out;
}

// Statement pieces at top-level ";".
std::vector<Toks> splitStatements(const Toks& t, const std::function<void()>& poll) {
    // Always answers at least one piece; leading, trailing or doubled ";" give empty pieces. A ";"
    // inside brackets stays in its piece.
    std::vector<Toks> out(1);
    int depth = 0;
    for (const Token& x : t) {
        poll();
        if (isOpen(x)) ++depth;
        else if (is(x, ")") || is(x, "]") || is(x, "}")) --depth;
        if (depth <= 0 && is(x, ";")) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(x);
    }
    return out;
}

// The same top-level ";" test as splitStatements, without building the pieces.
bool hasSeparator(const Toks& t) {
    int depth = 0;
    for (const Token& x : t) {
        if (isOpen(x)) ++depth;
        else if (is(x, ")") || is(x, "]") || is(x, "}")) --depth;
        else if (depth <= 0 && is(x, ";")) return true;
    }
    return false;
}

// Comment stripping for lines of include files.
std::string stripLineComment(const std::string& line) {
    // Cuts at "//" or "&&" outside double or single quotes.
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if ((c == '/' || c == '&') && i + 1 < line.size() && line[i + 1] == c) return line.substr(0, i);
    }
    return line;
}

// A statement as a message names it: its start when it is long.
std::string shown(std::string_view s) {
    // Keeps error messages short: the first 200 characters and "...".
    constexpr std::size_t kShown = 200;
    return s.size() <= kShown ? std::string(s) : std::string(s.substr(0, kShown)) + "...";
}

// Each token's text plus one byte for a blank, at least the length join gives.
std::size_t textBytes(const Toks& t) {
    std::size_t n = 0;
    for (const Token& x : t) n += x.text.size() + 1;
    return n;
}

// Blanks as in blank(): space, tab, carriage return and line feed.
std::string trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

// Preprocessor -----------------------------------------------------------------

Preprocessor::Preprocessor() { reset(); }
Preprocessor::~Preprocessor() = default;

// Drops everything, standard rules included, and zeroes the include counters; reset() puts the
// standard rules back.
void Preprocessor::clear() {
    commands_.clear();
    translates_.clear();
    defines_.clear();
    paths_.clear();
    conds_.clear();
    warnings.clear();
    includeReads_ = 0;
    includeBytes_ = 0;
}

// Calls the interrupt check on every 256th poll, when the counter's low eight bits wrap to zero,
// so frequent polling stays cheap.
void Preprocessor::poll() {
    if ((++polls_ & 0xFF) == 0 && interruptCheck) interruptCheck();
}

// Called by the constructor, so a new preprocessor starts with the standard rules in place.
void Preprocessor::reset() {
    clear();
    addStandardRules();
}

// Each standard rule is a directive line; one that throws makes reset, and the constructor, throw.
void Preprocessor::addStandardRules() {
    for (const std::string& r : standardRules()) directive(r);
}

void Preprocessor::addSearchPath(std::string folder) { paths_.push_back(std::move(folder)); }

// Outside any #ifdef everything is active; inside, the innermost condition decides.
bool Preprocessor::active() const { return conds_.empty() || conds_.back().active; }

void Preprocessor::directive(std::string_view line) { directiveAt(line, 0); }

// `depth` is the include nesting level; the directive name may follow "#" after blanks and is
// case-insensitive.
void Preprocessor::directiveAt(std::string_view line, int depth) {
    std::string text = trimmed(line);
    if (text.empty() || text[0] != '#') ppError(2000, "Not a preprocessor directive: " + text);
    std::size_t i = 1;
    while (i < text.size() && blank(text[i])) ++i;
    std::size_t b = i;
    while (i < text.size() && identChar(text[i])) ++i;
    std::string name = upperAscii(text.substr(b, i - b));
    std::string rest = trimmed(std::string_view(text).substr(i));

    if (name == "IFDEF" || name == "IFNDEF") {
        std::string sym = trimmed(rest);
        if (sym.empty()) ppError(2002, "Missing name in #" + lowerAscii(name));
        bool parent = active();
        bool cond = defines_.count(sym) > 0;
        if (name == "IFNDEF") cond = !cond;
        // A condition inside an inactive block stays inactive whatever its symbol, and its #else
        // cannot turn it on, because parentActive is false.
        conds_.push_back({parent && cond, parent, false});
        return;
    }
    if (name == "ELSE") {
        if (conds_.empty() || conds_.back().elseSeen) ppError(2004, "#else does not match #ifdef");
        Cond& c = conds_.back();
        // Example: under "#ifdef X" with X defined the block is active, and #else makes the rest
        // inactive; a second #else throws 2004.
        c.active = c.parentActive && !c.active;
        c.elseSeen = true;
        return;
    }
    if (name == "ENDIF") {
        if (conds_.empty()) ppError(2005, "#endif does not match #ifdef");
        conds_.pop_back();
        return;
    }
    if (!active()) return;

    // Conditional directives are handled above even in inactive blocks so nesting stays counted;
    // everything from here is skipped there.
    if (name == "DEFINE") define(rest);
    else if (name == "UNDEF") defines_.erase(trimmed(rest));
    else if (name == "INCLUDE") {
        // Strips "name", 'name' or <name>; when the closer is missing, everything after the opener
        // is taken.
        std::string f = trimmed(rest);
        if (f.size() >= 2 && (f[0] == '"' || f[0] == '\'' || f[0] == '<')) {
            char close = f[0] == '<' ? '>' : f[0];
            std::size_t e = f.find(close, 1);
            f = e == std::string::npos ? f.substr(1) : f.substr(1, e - 1);
        }
        include(f, depth + 1);
    } else if (name == "COMMAND" || name == "XCOMMAND" || name == "YCOMMAND") {
        // The plain forms allow keyword abbreviation; the x and y forms pass exact = true.
        addRule(rest, true, name != "COMMAND");
    } else if (name == "TRANSLATE" || name == "XTRANSLATE" || name == "YTRANSLATE") {
        addRule(rest, false, name != "TRANSLATE");
    } else if (name == "ERROR") {
        // #error throws its own text, or "#error" when there is none.
        ppError(2010, rest.empty() ? "#error" : rest);
    } else if (name == "PRAGMA" || name == "STDOUT" || name == "WARNING" || name == "LINE") {
        // Nothing for this engine to do.
    } else {
        ppError(2006, "Unknown preprocessor directive: #" + lowerAscii(name));
    }
}

// Names are case-sensitive map keys, and redefining a name replaces it; "#define X" with no body
// makes X expand to nothing.
void Preprocessor::define(std::string_view body) {
    std::size_t i = 0;
    if (i >= body.size() || !identStart(body[i])) ppError(2007, "Syntax error in #define");
    while (i < body.size() && identChar(body[i])) ++i;
    std::string name(body.substr(0, i));
    auto d = std::make_shared<Define>();
    // Function-like only when "(" follows the name directly: "#define F (a)" is a plain define
    // whose body is "( a )".
    if (i < body.size() && body[i] == '(') {
        std::size_t close = body.find(')', i);
        if (close == std::string_view::npos) ppError(2007, "Syntax error in #define " + name);
        d->function = true;
        // Parameters are split on commas and trimmed; empty ones are dropped.
        std::stringstream ss{std::string(body.substr(i + 1, close - i - 1))};
        std::string p;
        while (std::getline(ss, p, ',')) {
            std::string t = trimmed(p);
            if (!t.empty()) d->params.push_back(t);
        }
        i = close + 1;
    }
    d->body = lex(body.substr(i));
    if (!d->body.empty()) d->body.front().space = false;
    defines_[name] = std::move(d);
}

void Preprocessor::addRule(std::string_view body, bool command, bool exact) {
    // The match side ends at the first "=>" outside quotes.
    std::size_t arrow = std::string_view::npos;
    // Quoted text and any character after a backslash are skipped, so "\=>" can stand in a match
    // side.
    char quote = 0;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        char c = body[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == '\\') ++i;
        else if (c == '=' && body[i + 1] == '>') {
            arrow = i;
            break;
        }
    }
    const char* what = command ? "#command" : "#translate";
    if (arrow == std::string_view::npos) ppError(2008, std::string("Missing => in ") + what);
    auto r = std::make_shared<Rule>();
    r->exact = exact;
    std::string_view left = body.substr(0, arrow);
    std::string_view right = body.substr(arrow + 2);
    std::size_t i = 0;
    // Markers are created while parsing the match side, which must come first so the result side
    // can look them up.
    r->match = parseMatch(left, i, *r, false);
    if (r->match.empty()) ppError(2009, std::string("Empty match pattern in ") + what);
    i = 0;
    // An empty result is allowed; a command with one removes the statement.
    r->result = parseResult(right, i, *r, false);
    markRepeatable(r->match, r->result, r->markers.size());
    (command ? commands_ : translates_).push_back(std::move(r));
}

// Each level of includes checks the depth first, then resolves the name to a path.
void Preprocessor::include(const std::string& name, int depth) {
    if (depth > kMaxIncludeDepth) ppError(2011, "Include files nested too deep: '" + name + "'");
    std::string path;
    auto exists = [&](const std::string& p) {
        std::error_code ec;
        return std::filesystem::is_regular_file(ansiToPath(p), ec);
    };
    // After turning backslashes into slashes, a name with a slash is used as given; a bare name is
    // looked for in the search folders in the order added, and an empty folder stands for the bare
    // name itself.
    std::string local = name;
    std::replace(local.begin(), local.end(), '\\', '/');
    if (local.find('/') != std::string::npos) {
        if (exists(local)) path = local;
    } else {
        for (const std::string& folder : paths_) {
            std::string f = folder;
            std::replace(f.begin(), f.end(), '\\', '/');
            std::string candidate = f.empty() ? local : (f.back() == '/' ? f + local : f + "/" + local);
            if (exists(candidate)) {
                path = candidate;
                break;
            }
        }
    }
    // `includeCheck` may refuse a found path, and that is reported like a missing file.
    if (path.empty() || (includeCheck && !includeCheck(path))) ppError(2012, "Can't open #include file: '" + name + "'");
    if (interruptCheck) interruptCheck();
    // The count runs from the last clear(), across directives and statements, not per file.
    if (++includeReads_ > kMaxIncludeReads)
        ppError(2014, "Too many #include files read (over " + std::to_string(kMaxIncludeReads) + "): '" + name + "'");
    // A file past the bound is refused before it is read, and none is read
    // past what is left of the whole bound.
    const std::size_t left = !maxIncludeTotal ? std::numeric_limits<std::size_t>::max() - 1
                             : includeBytes_ < maxIncludeTotal ? maxIncludeTotal - includeBytes_
                                                               : 0;
    // The per-file limit governs when it is set and no larger than what is left of the total;
    // otherwise the read is capped at what is left. Example: per-file 100, total 1000 with 950
    // used: left is 50, so a 60-byte file fails with the total message.
    const bool alone = maxIncludeBytes && maxIncludeBytes <= left;
    FileBytes file = readRegularFile(ansiToPath(path), alone ? maxIncludeBytes : left);
    // A file over its cap is refused with 2015, and the message names whichever limit applied.
    if (file.result == FileBytes::Result::TooLarge) {
        if (alone)
            ppError(2015, "#include file too large (over " + std::to_string(maxIncludeBytes) + " bytes): '" + name + "'");
        ppError(2015, "#include files bring too much text (over " + std::to_string(maxIncludeTotal) + " bytes): '" +
                          name + "'");
    }
    if (!file.ok()) ppError(2012, "Can't open #include file: '" + name + "'");
    includeBytes_ += file.bytes.size();
    std::vector<int> lossy;
    std::string text = scriptSourceText(file.bytes, &lossy);
    file.bytes = std::string();
    // lossy holds the line numbers whose characters could not be converted; the warning naming the
    // file and those lines is kept once.
    if (!lossy.empty()) {
        std::string aviso = ansi(u8"El fichero ") + name +
                            ansi(u8" está escrito en UTF-8 con caracteres que el programa no admite; se leen como \"?\" (") +
                            lossyLinesText(lossy) + ")";
        // A file included again says it once.
        if (std::find(warnings.begin(), warnings.end(), aviso) == warnings.end()) warnings.push_back(std::move(aviso));
    }

    // Only the file's directives count; comments and continued lines are
    // read as in a script.
    std::string pending;
    // `inComment` carries a block comment across lines; `pending` gathers a directive continued
    // with ";".
    bool inComment = false;
    std::size_t pos = 0;
    // The test uses <= so a last line without a newline is read; pos becomes size + 1 to end the
    // loop.
    while (pos <= text.size()) {
        poll();
        std::size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = trimmed(line);
        if (inComment) {
            std::size_t e = t.find("*/");
            if (e == std::string::npos) continue;
            inComment = false;
            t = trimmed(t.substr(e + 2));
        }
        // A block comment is recognised only at the start of a trimmed line.
        if (t.rfind("/*", 0) == 0) {
            std::size_t e = t.find("*/", 2);
            if (e == std::string::npos) {
                inComment = true;
                continue;
            }
            t = trimmed(t.substr(e + 2));
        }
        // A line starting with "*" is a comment, unless it continues a pending line.
        if (pending.empty() && (t.rfind("*", 0) == 0)) continue;
        t = trimmed(stripLineComment(t));
        pending += t;
        // A trailing ";" joins the next line, with the ";" turned into a blank.
        if (!pending.empty() && pending.back() == ';') {
            pending.back() = ' ';
            continue;
        }
        // Only lines starting with "#" do anything; other statements in an included file are
        // ignored, and nested includes go one level deeper.
        if (!pending.empty() && pending[0] == '#') directiveAt(pending, depth);
        pending.clear();
    }
}

// While a #ifdef block is inactive the statement translates to nothing.
std::string Preprocessor::translate(std::string_view statement) {
    if (!active()) return {};
    const std::function<void()> asks = [this] { poll(); };
    Toks in = lex(statement, asks);
    Toks out;
    // The substitution budget and growth bounds hold for this one statement, across all its pieces
    // and re-splits.
    int budget = kMaxSubstitutions;
    // Example: a 10-token statement may grow to 65,546 tokens, counting finished pieces and the
    // piece in work.
    const std::size_t mostTokens = in.size() + kMaxGrowthTokens;
    const std::size_t mostBytes = textBytes(in) + kMaxGrowthBytes;
    std::size_t outBytes = 0;
    auto tooBig = [&]() {
        ppError(2016, "Preprocessor rules grow the statement past " + std::to_string(kMaxGrowthTokens) + " tokens or " +
                          std::to_string(kMaxGrowthBytes) + " bytes (exploding rules) in: " + shown(statement));
    };
    // A substitution's result, and what it leaves of the statement, within the bound.
    auto grown = [&](const Toks& t) {
        // Both bounds count the pieces already written to `out` as well as `t`.
        poll();
        if (t.size() + out.size() > mostTokens || textBytes(t) + outBytes > mostBytes) tooBig();
    };

    // Defines and translations anywhere in a piece, then commands on the
    // whole piece; a result with ";" is several statements, each processed again.
    std::function<void(Toks, int)> one;
    // Pieces are written in order with ";" between them, so the output keeps the statement's
    // separators.
    std::function<void(const Toks&, int)> many = [&](const Toks& t, int depth) {
        std::vector<Toks> pieces = splitStatements(t, asks);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (k) out.push_back(opToken(";"));
            one(std::move(pieces[k]), depth);
        }
    };
    // Each substitution of any kind costs one; over 2000 throws 2013.
    auto spend = [&]() {
        if (--budget < 0)
            ppError(2013, "Too many preprocessor substitutions (over " + std::to_string(kMaxSubstitutions) +
                              ": circular or exploding rules) in: " + shown(statement));
    };
    // `depth` rises each time a result is split again; more than 64 levels of re-splitting throws
    // 2013.
    one = [&](Toks s, int depth) {
        if (depth > 64) ppError(2013, "Circular preprocessor rules in: " + shown(statement));
        bool changed = true;
        while (changed) {
            changed = false;
            // #define
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Defines are found by exact-case word text; after each one the scan restarts from
                // the piece's start, so expanded bodies expand again.
                poll();
                if (s[i].kind != Token::Word) continue;
                auto it = defines_.find(s[i].text);
                if (it == defines_.end()) continue;
                const Define& d = *it->second;
                // A plain define replaces its one word with its body, taking the word's spacing.
                if (!d.function) {
                    Toks body = d.body;
                    if (!body.empty()) body.front().space = s[i].space;
                    s.erase(s.begin() + static_cast<long>(i));
                    s.insert(s.begin() + static_cast<long>(i), body.begin(), body.end());
                    spend();
                    grown(s);
                    changed = true;
                    break;
                }
                // A function-like define without a following closed group stays as written.
                if (i + 1 >= s.size() || !is(s[i + 1], "(")) continue;
                std::size_t close = skipGroup(s, i + 1, s.size());
                if (close == std::string::npos) continue;
                // Arguments are split at commas outside nested brackets.
                std::vector<Toks> args(1);
                int depthArgs = 0;
                // Runs from after the "(" to before the matching ")".
                for (std::size_t k = i + 2; k + 1 < close; ++k) {
                    if (isOpen(s[k])) ++depthArgs;
                    else if (is(s[k], ")") || is(s[k], "]") || is(s[k], "}")) --depthArgs;
                    if (depthArgs == 0 && is(s[k], ",")) {
                        args.emplace_back();
                        continue;
                    }
                    args.back().push_back(s[k]);
                }
                // Parameters are replaced textually by argument tokens: with "#define SQ(x) x*x",
                // "SQ(a+1)" becomes "a+1*a+1". A missing argument renders empty and extra ones are
                // dropped.
                Toks body;
                for (const Token& t : d.body) {
                    bool replaced = false;
                    if (t.kind == Token::Word)
                        for (std::size_t p = 0; p < d.params.size(); ++p)
                            if (t.text == d.params[p]) {
                                if (p < args.size())
                                    for (std::size_t q = 0; q < args[p].size(); ++q) {
                                        Token a = args[p][q];
                                        if (q == 0) a.space = t.space;
                                        body.push_back(std::move(a));
                                    }
                                replaced = true;
                                break;
                            }
                    if (!replaced) body.push_back(t);
                }
                if (!body.empty()) body.front().space = s[i].space;
                s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(close));
                s.insert(s.begin() + static_cast<long>(i), body.begin(), body.end());
                spend();
                grown(s);
                changed = true;
                break;
            }
            if (changed) continue;
            // #translate
            for (std::size_t i = 0; i < s.size() && !changed; ++i) {
                // Translations are tried at each position from the left, newest rule first; a
                // match must take at least one token but need not reach the end, and any change
                // sends the loop back to the defines.
                poll();
                for (auto r = translates_.rbegin(); r != translates_.rend(); ++r) {
                    Caps caps((*r)->markers.size());
                    std::size_t pos = i;
                    if (!matchItems((*r)->match, s, pos, s.size(), caps, (*r)->exact) || pos == i) continue;
                    Toks res = substitute(**r, caps, s, s[i].space);
                    s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(pos));
                    s.insert(s.begin() + static_cast<long>(i), res.begin(), res.end());
                    spend();
                    grown(s);
                    changed = true;
                    break;
                }
            }
        }
        // A substitution that produced a top-level ";" makes several statements, each processed
        // again one level deeper.
        if (hasSeparator(s)) {
            many(s, depth + 1);
            return;
        }
        // #command
        for (auto r = commands_.rbegin(); r != commands_.rend(); ++r) {
            // Commands run newest first and must match the whole piece; their result is split and
            // processed again, so it can meet defines, translations and commands.
            Caps caps((*r)->markers.size());
            std::size_t pos = 0;
            if (!matchItems((*r)->match, s, pos, s.size(), caps, (*r)->exact) || pos != s.size()) continue;
            Toks res = substitute(**r, caps, s, false);
            spend();
            grown(res);
            many(res, depth + 1);
            return;
        }
        // A piece no command matches is kept as it stands after defines and translations.
        grown(s);
        outBytes += textBytes(s);
        out.insert(out.end(), s.begin(), s.end());
    };
    // The statement starts as one piece list at depth 0; everything written to `out` is joined
    // once at the end.
    many(in, 0);
    return join(out);
}

// Applies no rules: it only re-lexes and joins, so whitespace runs shrink to one blank, leading
// and trailing blanks go, and ".t." or ".and." come back in upper case.
std::string normalizeStatement(std::string_view text) { return join(lex(text)); }

}  // namespace tallyra::xbase
