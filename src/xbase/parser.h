// Parses an expression text into a syntax tree. Precedence, lowest first:
// assignments (right to left), .OR., .AND., .NOT., comparisons and "$",
// + -, * / %, ** ^, unary - + ++ --, then postfix (calls, [index], :message,
// ++ --). A syntax error throws RuntimeError (generic code 7).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "xbase/lexer.h"

namespace tallyra::xbase {

struct Ast {
    enum class Kind {
        Const,      // value
        Empty,      // an omitted argument or array element
        Var,        // name
        Memvar,     // M->name
        BadAlias,   // alias->name (no work areas here): name = alias, suffix = field
        Macro,      // &var.suffix: kids[0] = the variable holding the text; suffix
        MacroExpr,  // &( expr ): kids[0]
        Call,       // name( kids )
        MacroCall,  // kids[0] = Macro/MacroExpr, kids[1..] = arguments
        Index,      // kids[0][ kids[1] ]
        Send,       // kids[0]:name[( kids[1..] )]; call = has parentheses; macro name: message kid
        Unary,      // op kids[0]
        Binary,     // kids[0] op kids[1]
        Assign,     // kids[0] op kids[1]; op Assign or a compound
        IncDec,     // op Inc/Dec, post
        And,
        Or,
        Not,
        IIf,        // kids[0..2]
        ArrayLit,
        HashLit,    // key, value, key, value...
        Block,      // params; kids = body
        List,       // comma list: the last value
        Ref,        // @kids[0]
    };
    Kind kind = Kind::Const;
    Tok op = Tok::End;
    Value value;
    std::string name;
    std::string suffix;
    bool post = false;
    bool call = false;
    std::unique_ptr<Ast> message;  // Send through a macro name
    std::vector<std::string> params;
    std::vector<std::unique_ptr<Ast>> kids;
    int pos = 0;
    // Levels of the tree from this node down: every walk over the tree
    // (compiling, evaluating, freeing) recurses once per level, so the parser
    // refuses trees taller than a bound.
    int height = 1;

    bool isLvalue() const {
        return kind == Kind::Var || kind == Kind::Memvar || kind == Kind::Macro || kind == Kind::MacroExpr ||
               kind == Kind::Index || (kind == Kind::Send && !call);
    }
};

// `poll`, when given, is asked at every token read (a long text can take long).
std::unique_ptr<Ast> parseExpression(std::string_view text, const std::function<void()>& poll = {});

}  // namespace tallyra::xbase
