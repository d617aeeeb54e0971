// Splits an expression text into tokens. Identifiers and keywords are
// case-insensitive (returned upper case); strings may be quoted with "...",
// '...' or [...] (a "[" is a string only where an index cannot stand).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra::xbase {

enum class Tok {
    End,
    Number,
    String,
    Date,       // 0dYYYYMMDD
    Ident,
    Macro,      // &name or &name.suffix: text = name, suffix = suffix
    True,
    False,
    And,
    Or,
    Not,        // .NOT. and !
    Plus, Minus, Star, Slash, Percent, Power,  // ** and ^ are both Power
    Eq,         // =
    ExactEq,    // ==
    NotEq,      // != <> #
    Less, LessEq, Greater, GreaterEq,
    Dollar,
    Assign,     // :=
    PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign, PowerAssign,
    Inc, Dec,
    LParen, RParen, LBracket, RBracket, LBrace, RBrace,
    Comma, Colon, Pipe, At, Alias /* -> */, Arrow /* => */, Amp /* & before ( */,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;    // identifier (upper case), string contents, macro name
    std::string suffix;  // macro suffix
    double number = 0;
    bool integer = false;
    int width = 0;       // integer digits of a literal
    int decimals = 0;
    int pos = 0;         // offset in the source
};

// Tokenizes the whole text; a malformed text gives `error` (and stops).
// `poll`, when given, is asked at every token (a long text can take long).
std::vector<Token> tokenize(std::string_view text, std::string& error, const std::function<void()>& poll = {});

}  // namespace tallyra::xbase
