/*
 * Turns an expression text into an Ast tree: the text is tokenized, then a recursive-descent
 * Parser builds nodes. There is one method per precedence level, from comma lists down through
 * assignment, .OR., .AND., .NOT., comparisons, + and -, * / %, ^, prefix operators, postfix
 * indexing, sends and calls, to literals and names. Each method parses the tighter level first and
 * loops over its own operators, so binary operators group to the left. Syntax errors throw a
 * RuntimeError carrying the whole text; nesting beyond kMaxDepth or a tree taller than kMaxHeight
 * throws a too-complex error instead. The optional poll callback runs on every token consumed.
 */
#include "xbase/parser.h"

#include <cmath>

#include "core/date.h"
#include "core/error.h"
#include "xbase/errors.h"
#include "xbase/operators.h"

namespace tallyra::xbase {

namespace {

using Kind = Ast::Kind;
using AstPtr = std::unique_ptr<Ast>;

// The error reports the whole expression text, not where the fault lies.
[[noreturn]] void syntaxError(std::string_view text) {
    throw RuntimeError(baseError(gencode::Syntax, subcode::Syntax, std::string(text), {}, false));
}

// Fresh node with only kind and position set; callers fill in the rest.
AstPtr node(Kind k, int pos) {
    auto a = std::make_unique<Ast>();
    a->kind = k;
    a->pos = pos;
    return a;
}

// Holds the token vector and a cursor; each parse method consumes tokens from the cursor and
// answers the subtree it built.
class Parser {
public:
    // poll is kept by reference, so the function passed in must outlive the parser.
    Parser(std::string_view text, std::vector<Token> toks, const std::function<void()>& poll)
        : text_(text), t_(std::move(toks)), poll_(poll) {}

    AstPtr parseAll() {
        AstPtr e = list();
        // Tokens left after a complete list, as in "a b", are a syntax error.
        if (peek().kind != Tok::End) fail();
        return e;
    }

private:
    std::string_view text_;
    std::vector<Token> t_;
    const std::function<void()>& poll_;
    // Index of the next token to consume.
    std::size_t p_ = 0;
    // Count of Nest guards currently alive.
    int depth_ = 0;

    // Nesting beyond this is refused rather than risking the machine stack
    // (macro texts come from files).
    static constexpr int kMaxDepth = 256;
    // Height of the tree: a chain of operators ("1+1+...", "a[1][1]...",
    // "x:y:y...") is parsed by a loop but makes a tree one level deeper per
    // term, which the compiler and the evaluator walk recursively.
    static constexpr int kMaxHeight = 1000;

    [[noreturn]] void tooComplex() {
        throw RuntimeError(baseError(gencode::CompTooBig, subcode::Syntax, std::string(text_), {}, false));
    }
    // Keeps parent.height one above its tallest kid: kids of height 2 and 5 leave the parent at 6.
    // The check runs on each addition, so an over-tall tree fails as soon as it passes kMaxHeight.
    void grow(Ast& parent, const Ast& kid) {
        if (kid.height < parent.height) return;
        parent.height = kid.height + 1;
        if (parent.height > kMaxHeight) tooComplex();
    }
    void add(Ast& parent, AstPtr kid) {
        // Height is checked before the kid is attached; on failure the kid is destroyed along with
        // its unique_ptr.
        grow(parent, *kid);
        parent.kids.push_back(std::move(kid));
    }

    // Scope guard for one level of recursion. The constructor undoes its own increment before
    // throwing, because no destructor runs for an object whose constructor threw.
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth) {
                --p.depth_;
                p.tooComplex();
            }
        }
        ~Nest() { --p.depth_; }
    };

    const Token& peek(std::size_t ahead = 0) const {
        std::size_t i = p_ + ahead;
        // Looking past the end answers the last token of the stream.
        return i < t_.size() ? t_[i] : t_.back();
    }
    // Polls before every consumed token. The cursor never moves past the last token, so repeated
    // calls at the end keep answering it.
    const Token& next() {
        if (poll_) poll_();
        return t_[p_ < t_.size() - 1 ? p_++ : p_];
    }
    bool accept(Tok k) {
        if (peek().kind != k) return false;
        next();
        return true;
    }
    void expect(Tok k) {
        if (!accept(k)) fail();
    }
    [[noreturn]] void fail() { syntaxError(text_); }

    // A single expression is returned as is; with commas the parts become kids of a List node at
    // the first part's position.
    AstPtr list() {
        int pos = peek().pos;
        AstPtr first = expr();
        if (peek().kind != Tok::Comma) return first;
        AstPtr l = node(Kind::List, pos);
        add(*l, std::move(first));
        while (accept(Tok::Comma)) add(*l, expr());
        return l;
    }

    // Every full expression (parenthesised, index, argument, block body) enters here, so kMaxDepth
    // bounds that recursion.
    AstPtr expr() {
        Nest n(*this);
        return assignment();
    }

    static bool isAssignOp(Tok k) {
        switch (k) {
        case Tok::Assign: case Tok::PlusAssign: case Tok::MinusAssign: case Tok::StarAssign:
        case Tok::SlashAssign: case Tok::PercentAssign: case Tok::PowerAssign:
            return true;
        default:
            return false;
        }
    }

    // The left side is parsed as an ordinary expression and only then checked to be assignable, so
    // "1 := 2" is a syntax error. The compound operator stays in op. The recursive right side does
    // not pass through expr, so it takes its own Nest level.
    AstPtr assignment() {
        AstPtr lhs = orExpr();
        if (isAssignOp(peek().kind)) {
            Tok op = next().kind;
            if (!lhs->isLvalue()) fail();
            AstPtr a = node(Kind::Assign, lhs->pos);
            a->op = op;
            add(*a, std::move(lhs));
            // "a := b := c ..." nests to the right.
            Nest nest(*this);
            add(*a, assignment());
            return a;
        }
        return lhs;
    }

    // Left-associative: a .OR. b .OR. c gives Or(Or(a, b), c), one level taller per term, which
    // add checks against kMaxHeight.
    AstPtr orExpr() {
        AstPtr l = andExpr();
        while (peek().kind == Tok::Or) {
            next();
            AstPtr n = node(Kind::Or, l->pos);
            add(*n, std::move(l));
            add(*n, andExpr());
            l = std::move(n);
        }
        return l;
    }

    // Same loop as orExpr one level tighter, so .AND. binds before .OR.
    AstPtr andExpr() {
        AstPtr l = notExpr();
        while (peek().kind == Tok::And) {
            next();
            AstPtr n = node(Kind::And, l->pos);
            add(*n, std::move(l));
            add(*n, notExpr());
            l = std::move(n);
        }
        return l;
    }

    // A level of nesting is a bracket, call, assignment or prefix operator,
    // not a step of the grammar that merely passes through.
    AstPtr notExpr() {
        if (peek().kind == Tok::Not) {
            Nest nest(*this);
            int pos = next().pos;
            AstPtr n = node(Kind::Not, pos);
            // .NOT. .NOT. x recurses, taking one Nest level per operator.
            add(*n, notExpr());
            return n;
        }
        return relational();
    }

    static bool isRelOp(Tok k) {
        switch (k) {
        case Tok::Eq: case Tok::ExactEq: case Tok::NotEq: case Tok::Less: case Tok::LessEq:
        case Tok::Greater: case Tok::GreaterEq: case Tok::Dollar:
            return true;
        default:
            return false;
        }
    }

    // The node takes the left operand's position.
    AstPtr binary(AstPtr l, Tok op, AstPtr r) {
        AstPtr n = node(Kind::Binary, l->pos);
        n->op = op;
        add(*n, std::move(l));
        add(*n, std::move(r));
        return n;
    }

    // All comparison operators share one level and group to the left: a < b = c compares (a < b)
    // with c.
    AstPtr relational() {
        AstPtr l = additive();
        while (isRelOp(peek().kind)) {
            Tok op = next().kind;
            l = binary(std::move(l), op, additive());
        }
        return l;
    }

    AstPtr additive() {
        AstPtr l = multiplicative();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            Tok op = next().kind;
            l = binary(std::move(l), op, multiplicative());
        }
        return l;
    }

    AstPtr multiplicative() {
        AstPtr l = power();
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash || peek().kind == Tok::Percent) {
            Tok op = next().kind;
            l = binary(std::move(l), op, power());
        }
        return l;
    }

    // Parsed as a loop, so ^ groups to the left: 2^3^2 is (2^3)^2, which is 64. Operands come from
    // unary, so -2^2 is (-2)^2, which is 4.
    AstPtr power() {
        AstPtr l = unary();
        while (peek().kind == Tok::Power) {
            next();
            l = binary(std::move(l), Tok::Power, unary());
        }
        return l;
    }

    AstPtr unary() {
        Tok k = peek().kind;
        // Unary + is dropped. Unary - on a numeric literal is folded into the constant, widened
        // for the sign, so "-5" is a single Const node.
        if (k == Tok::Minus || k == Tok::Plus) {
            Nest nest(*this);
            int pos = next().pos;
            AstPtr operand = unary();
            if (k == Tok::Plus) return operand;
            if (operand->kind == Kind::Const && operand->value.isNumber()) {
                operand->value = negatedNumber(operand->value);
                return operand;
            }
            AstPtr n = node(Kind::Unary, pos);
            n->op = Tok::Minus;
            add(*n, std::move(operand));
            return n;
        }
        // Prefix ++ and -- need an assignable operand: ++a parses, ++1 fails.
        if (k == Tok::Inc || k == Tok::Dec) {
            Nest nest(*this);
            int pos = next().pos;
            AstPtr target = unary();
            if (!target->isLvalue()) fail();
            AstPtr n = node(Kind::IncDec, pos);
            n->op = k;
            add(*n, std::move(target));
            return n;
        }
        // .NOT. is accepted here too, so it may follow an arithmetic operator or prefix.
        if (k == Tok::Not) return notExpr();
        return postfix();
    }

    // Arguments of a call up to ")": empty ones are NIL, "@name" passes by reference.
    void arguments(Ast& parent) {
        // f() has no argument nodes. f(,x) has an Empty node and then x, and f(x,) has x and then
        // an Empty node.
        if (accept(Tok::RParen)) return;
        for (;;) {
            if (peek().kind == Tok::Comma || peek().kind == Tok::RParen) {
                add(parent, node(Kind::Empty, peek().pos));
            } else if (peek().kind == Tok::At) {
                int pos = next().pos;
                // The reference target is parsed as a postfix expression and must come out as a
                // plain, memvar or macro name; @a[1] and @f() fail.
                AstPtr target = postfix();
                if (target->kind != Kind::Var && target->kind != Kind::Memvar && target->kind != Kind::Macro &&
                    target->kind != Kind::MacroExpr)
                    fail();
                AstPtr r = node(Kind::Ref, pos);
                add(*r, std::move(target));
                add(parent, std::move(r));
            } else {
                add(parent, expr());
            }
            if (accept(Tok::RParen)) return;
            expect(Tok::Comma);
        }
    }

    // Loops over trailing [..], :message and postfix ++/--, each wrapping the expression built so
    // far.
    AstPtr postfix() {
        AstPtr e = primary();
        for (;;) {
            Tok k = peek().kind;
            if (k == Tok::LBracket) {
                next();
                // a[1,2] builds the same Index(Index(a, 1), 2) tree as a[1][2].
                do {
                    AstPtr ix = node(Kind::Index, e->pos);
                    add(*ix, std::move(e));
                    add(*ix, expr());
                    e = std::move(ix);
                } while (accept(Tok::Comma));
                expect(Tok::RBracket);
            } else if (k == Tok::Colon) {
                next();
                AstPtr s = node(Kind::Send, e->pos);
                add(*s, std::move(e));
                if (peek().kind == Tok::Ident) {
                    s->name = next().text;
                } else if (peek().kind == Tok::Macro) {
                    s->message = macro(next());
                    // A macro message is kept outside kids, so its height is counted through grow
                    // alone.
                    grow(*s, *s->message);
                } else if (peek().kind == Tok::Amp) {
                    next();
                    s->message = macroExpr();
                    grow(*s, *s->message);
                } else {
                    fail();
                }
                // A parenthesis after the message makes a method call, whose arguments follow the
                // receiver among the kids.
                if (accept(Tok::LParen)) {
                    s->call = true;
                    arguments(*s);
                }
                e = std::move(s);
            } else if ((k == Tok::Inc || k == Tok::Dec) && e->isLvalue()) {
                next();
                AstPtr n = node(Kind::IncDec, e->pos);
                n->op = k;
                n->post = true;
                add(*n, std::move(e));
                e = std::move(n);
            } else {
                return e;
            }
        }
    }

    // A name macro becomes a Macro node whose single kid is a Var named by the token text, plus
    // the token's suffix.
    AstPtr macro(const Token& t) {
        AstPtr m = node(Kind::Macro, t.pos);
        AstPtr var = node(Kind::Var, t.pos);
        var->name = t.text;
        add(*m, std::move(var));
        m->suffix = t.suffix;
        return m;
    }

    // &( list ): the parenthesised expression becomes the only kid of a MacroExpr node.
    AstPtr macroExpr() {
        int pos = peek().pos;
        expect(Tok::LParen);
        AstPtr m = node(Kind::MacroExpr, pos);
        add(*m, list());
        expect(Tok::RParen);
        return m;
    }

    // A macro directly followed by "(" is a call: the macro is the first kid, and the arguments
    // follow it.
    AstPtr maybeMacroCall(AstPtr m) {
        if (!accept(Tok::LParen)) return m;
        AstPtr c = node(Kind::MacroCall, m->pos);
        add(*c, std::move(m));
        arguments(*c);
        return c;
    }

    AstPtr primary() {
        // primary always consumes a token before examining it.
        const Token& t = next();
        switch (t.kind) {
        case Tok::Number: {
            AstPtr n = node(Kind::Const, t.pos);
            // A whole literal too long for an integer stays a number.
            n->value = t.integer && std::fabs(t.number) < 9.0e18 ? Value::integer(static_cast<long long>(t.number))
                                                                 : Value::number(t.number, t.width, t.decimals);
            return n;
        }
        case Tok::String: {
            AstPtr n = node(Kind::Const, t.pos);
            n->value = Value::text(t.text);
            return n;
        }
        case Tok::Date: {
            AstPtr n = node(Kind::Const, t.pos);
            // The date token's text is read as four year digits, then two month digits and two day
            // digits.
            int y = std::stoi(t.text.substr(0, 4)), m = std::stoi(t.text.substr(4, 2)),
                d = std::stoi(t.text.substr(6, 2));
            n->value = Value::date(dayNumber(y, m, d));
            return n;
        }
        case Tok::True:
        case Tok::False: {
            AstPtr n = node(Kind::Const, t.pos);
            n->value = Value::logical(t.kind == Tok::True);
            return n;
        }
        case Tok::Ident: return identifier(t);
        case Tok::Macro: return maybeMacroCall(macro(t));
        case Tok::Amp: {
            --p_;
            next();
            return maybeMacroCall(macroExpr());
        }
        case Tok::LParen: {
            // Parentheses may hold a comma list, which comes back as a List node.
            AstPtr e = list();
            expect(Tok::RParen);
            return e;
        }
        case Tok::LBrace: return brace(t.pos);
        default: fail();
        }
    }

    AstPtr identifier(const Token& t) {
        // NIL not followed by "(" is a Const node with its value left as constructed; NIL( is
        // parsed as a call.
        if (t.text == "NIL" && peek().kind != Tok::LParen) return node(Kind::Const, t.pos);
        // After an alias, M or a prefix of MEMVAR at least four letters long (MEMV, MEMVA, MEMVAR)
        // names a memory variable, which may also be given by a macro. Any other alias yields a
        // BadAlias node keeping both the alias and the field name.
        if (accept(Tok::Alias)) {
            const Token& f = next();
            bool memvar = t.text == "M" || (t.text.size() >= 4 && std::string("MEMVAR").starts_with(t.text));
            if (f.kind == Tok::Macro && memvar) return macro(f);
            if (f.kind != Tok::Ident) fail();
            AstPtr n = node(memvar ? Kind::Memvar : Kind::BadAlias, t.pos);
            n->name = memvar ? f.text : t.text;
            if (!memvar) n->suffix = f.text;
            return n;
        }
        if (accept(Tok::LParen)) {
            // IIF and IF take exactly three arguments, none of them by reference.
            if (t.text == "IIF" || t.text == "IF") {
                AstPtr n = node(Kind::IIf, t.pos);
                arguments(*n);
                if (n->kids.size() != 3) fail();
                for (auto& k : n->kids)
                    if (k->kind == Kind::Ref) fail();
                return n;
            }
            AstPtr c = node(Kind::Call, t.pos);
            c->name = t.text;
            arguments(*c);
            return c;
        }
        AstPtr v = node(Kind::Var, t.pos);
        v->name = t.text;
        return v;
    }

    // "{|" starts a block: parameter names between the pipes, then zero or more comma-separated
    // body expressions; "{||}" is a block with no body.
    AstPtr brace(int pos) {
        if (accept(Tok::Pipe)) {
            AstPtr b = node(Kind::Block, pos);
            if (!accept(Tok::Pipe)) {
                for (;;) {
                    const Token& p = next();
                    if (p.kind != Tok::Ident) fail();
                    b->params.push_back(p.text);
                    if (accept(Tok::Pipe)) break;
                    expect(Tok::Comma);
                }
            }
            if (accept(Tok::RBrace)) return b;
            add(*b, expr());
            while (accept(Tok::Comma)) add(*b, expr());
            expect(Tok::RBrace);
            return b;
        }
        // "{=>}" is the empty hash.
        if (peek().kind == Tok::Arrow && peek(1).kind == Tok::RBrace) {
            next();
            next();
            return node(Kind::HashLit, pos);
        }
        AstPtr a = node(Kind::ArrayLit, pos);
        if (accept(Tok::RBrace)) return a;
        // First element decides: "k => v" makes a hash.
        if (peek().kind != Tok::Comma) {
            AstPtr first = expr();
            if (accept(Tok::Arrow)) {
                AstPtr h = node(Kind::HashLit, pos);
                add(*h, std::move(first));
                // Hash kids alternate key and value, so a hash of n pairs has 2n kids.
                add(*h, expr());
                while (accept(Tok::Comma)) {
                    add(*h, expr());
                    expect(Tok::Arrow);
                    add(*h, expr());
                }
                expect(Tok::RBrace);
                return h;
            }
            add(*a, std::move(first));
        } else {
            // A leading comma starts the array with an Empty element: {,1} has Empty then 1, and
            // {1,} has 1 then Empty.
            add(*a, node(Kind::Empty, pos));
        }
        while (accept(Tok::Comma)) {
            if (peek().kind == Tok::Comma || peek().kind == Tok::RBrace) add(*a, node(Kind::Empty, pos));
            else add(*a, expr());
        }
        expect(Tok::RBrace);
        return a;
    }
};

}  // namespace

// The tokenizer reports problems through error, and any non-empty message becomes the same syntax
// error the parser throws. The same poll callback is given to both stages.
std::unique_ptr<Ast> parseExpression(std::string_view text, const std::function<void()>& poll) {
    std::string error;
    std::vector<Token> toks = tokenize(text, error, poll);
    if (!error.empty()) syntaxError(text);
    return Parser(text, std::move(toks), poll).parseAll();
}

}  // namespace tallyra::xbase
