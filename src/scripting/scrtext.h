// Text helpers of the script compiler: reading a script line by line,
// stripping comments, splitting at top-level separators, the bracket and quote
// check every compiled expression passes, and finding keywords at the top
// level of a statement. Texts are Windows-1252; keywords are ASCII.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallyra::scripting {

// The messages of an unbalanced text (used exactly as the engine reports them).
inline constexpr const char* kUnclosedParenthesis = "Unclosed pharentesis";
inline constexpr const char* kUnclosedLiteral = "Unclosed literal string";

// Reads the line at `pos` (without its line end) and moves past it. A line
// ends at CR LF or at a lone LF (files edited on Linux). False past the end.
bool readLine(std::string_view text, std::size_t& pos, std::string& line);

std::string trim(std::string_view s);
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);
bool startsWith(std::string_view s, std::string_view prefix);
bool startsWithNoCase(std::string_view s, std::string_view prefix);

// Cuts a "//" comment and an "&&" comment outside quotes (' or "), then
// right-trims.
std::string stripComments(std::string_view s);
// Removes what lies inside /* */ comments (outside quotes) and a trailing
// "//" or "&&" comment from one line, given whether a block comment is open
// before it; `inComment` says whether one is still open after it. A comment
// ends at the first "*/", wherever it stands. A line starting with "/*"
// inside a comment, or with "*/" outside one, sets `error`.
std::string dropBlockComments(std::string_view line, bool& inComment, std::string& error);
// Removes the first "/* ... */" that opens and closes inside the text.
std::string cutInlineBlockComment(std::string_view s);

// Splits at `sep` outside quotes and outside (), [] and {}. Empty pieces are
// kept. An unbalanced text answers an empty list and sets `error`.
std::vector<std::string> line2List(std::string_view text, char sep, std::string& error);
// The bracket and quote check: "" when balanced, else one of the two messages.
std::string balanceError(std::string_view text);

// True when the text after a statement's first word goes on as an
// expression (an operator or a bracket): the word is then a variable or a
// function ("End := 5", "Global := 0", "Exit()"), never a keyword.
bool continuesExpression(std::string_view rest);

// The first word of a statement (letters, digits and "_"), upper case, and
// the text after it with its leading blanks removed.
std::string firstWord(std::string_view s, std::string* rest = nullptr);
// The first position from `from` at bracket depth 0 outside quotes (' or ")
// that `match` accepts; npos when there is none. Quotes and brackets
// themselves are never offered.
template <class Match>
std::size_t findAtTopLevel(std::string_view s, std::size_t from, Match match) {
    int depth = 0;
    char quote = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') --depth;
        else if (depth == 0 && match(i)) return i;
    }
    return std::string_view::npos;
}

// The position of a whole word (any case) at bracket depth 0 outside quotes,
// from `from`; npos when absent.
std::size_t findWord(std::string_view s, std::string_view word, std::size_t from = 0);
// The position of the first `op` at depth 0 outside quotes; npos when absent.
std::size_t findTopLevel(std::string_view s, std::string_view op, std::size_t from = 0);

// A five-digit line marker of the preprocessed text: "#00012".
std::string lineMarker(int line);

}  // namespace tallyra::scripting
