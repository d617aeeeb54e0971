// Compiling functions and statements: the header, the rewriting and
// classification of each statement, and the stacks that resolve every jump.
#include "scripting/tscrfun.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "core/text.h"
#include "scripting/scrtext.h"
#include "scripting/tscript.h"
#include "xbase/parser.h"

namespace tallyra::scripting {

namespace {

// Line end of each row Debug writes.
const char* const kCrLf = "\r\n";

// Outside literals, a ":" that starts a member of the WITH OBJECT object
// (first, or after a blank or an operator) becomes "ScrSetWith():".
std::string rewriteWith(const std::string& s) {
    // Examples: ":Name" becomes "ScrSetWith():Name" and "x + :Value" becomes "x +
    // ScrSetWith():Value", while "o:Name", ":=" and "::" pass through unchanged.
    std::string out;
    out.reserve(s.size() + 16);
    char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (c == ':') {
            char next = i + 1 < s.size() ? s[i + 1] : '\0';
            if (next == ':') {
                out += "::";
                ++i;
                continue;
            }
            // A colon at the very start counts as if a blank preceded it.
            char prev = i == 0 ? ' ' : s[i - 1];
            if (next != '=' && (i == 0 || std::string_view(" +-*/%.<>,(!").find(prev) != std::string_view::npos))
                out += "ScrSetWith()";
        }
        out += c;
    }
    return out;
}

// A statement made of something assignable, "=" and a value assigns.
std::string rewriteAssign(const std::string& s) {
    // Only the first '=' at depth 0 outside quotes is considered; "x = 5" becomes "x := 5".
    std::size_t i = findAtTopLevel(s, 0, [&](std::size_t k) { return s[k] == '='; });
    if (i == std::string::npos) return s;
    char prev = i > 0 ? s[i - 1] : '\0';
    char next = i + 1 < s.size() ? s[i + 1] : '\0';
    // These neighbours leave ":=", "<=", ">=", "!=", "==", "+=" and "=>" as written.
    if (std::string_view(":<>!=+-*/%^").find(prev) != std::string_view::npos || next == '=' || next == '>') return s;
    std::string left = trim(s.substr(0, i));
    if (left.empty()) return s;
    // When parsing the left side throws RuntimeError or gives something not assignable, the
    // statement stays unchanged as a comparison.
    try {
        auto ast = xbase::parseExpression(left);
        if (!ast->isLvalue()) return s;
    } catch (const RuntimeError&) {
        return s;
    }
    return s.substr(0, i) + ":=" + s.substr(i + 1);
}

// Matches are found in an upper-cased copy and their positions used on the original, so `what`
// must be written in upper case; text between matches keeps its case.
std::string replaceNoCase(const std::string& s, std::string_view what, std::string_view with) {
    std::string out;
    std::string u = upperAscii(s);
    std::size_t pos = 0;
    while (true) {
        std::size_t f = u.find(what, pos);
        if (f == std::string::npos) break;
        out += s.substr(pos, f - pos);
        out += with;
        pos = f + what.size();
    }
    return out + s.substr(pos);
}

// Blanks are dropped first, so "- 2" reads as -2; an optional sign and digits with at most one
// point pass, while "1e3", "." and "+" fail.
bool numericConstant(const std::string& s, double& value) {
    std::string t;
    for (char c : s)
        if (c != ' ') t += c;
    if (t.empty()) return false;
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i >= t.size()) return false;
    bool digits = false, point = false;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (std::isdigit(static_cast<unsigned char>(t[k]))) digits = true;
        else if (t[k] == '.' && !point) point = true;
        else return false;
    }
    if (!digits) return false;
    value = std::strtod(t.c_str(), nullptr);
    return true;
}

// Any of these words closes whatever block is innermost; classify takes the kind from aBlock, not
// from the word, so ENDDO can close an IF.
bool isEndWord(const std::string& w) {
    return w == "END" || w == "ENDIF" || w == "ENDDO" || w == "ENDCASE" || w == "ENDWHILE" || w == "END_WITH" ||
           w == "ENDWITH" || w == "ENDTRY";
}

}  // namespace

// Names for the Debug listing, indexed by statement code; codes 0, 1 and those above 23 answer an
// empty name.
std::string GETSCRTOKEN(int c) {
    static const char* const names[] = {"",        "",     "RETURN", "ELSEIF",   "IF",          "DO WHILE",
                                        "END DO",  "ELSE", "EXIT",   "LOOP",     "FOR",         "NEXT",
                                        "DO CASE", "END CASE", "ENDIF", "CASE",  "OTHERWISE",   "LOCAL",
                                        "STATIC",  "WITH OBJECT", "TRY", "END TRY", "CATCH  ", "FINALLY"};
    return c >= 1 && c <= 23 ? names[c] : "";
}

// TScrLin ----------------------------------------------------------------------

TScrLin::TScrLin(const std::string& statement, TScrFun& fn) : oFunction(&fn) {
    TScript& s = script();
    nLine = s.nLine;
    // nOrder is the 1-based position the line will take in aLines: it is computed before AddLine
    // pushes it, so the first line gets 1. The jump targets below are such orders.
    nOrder = static_cast<int>(fn.aLines.size()) + 1;
    std::string t = trim(statement);
    // WITH rewriting comes first so that ":x = 1" is seen as "ScrSetWith():x = 1" and can still
    // become an assignment.
    t = rewriteWith(t);
    t = rewriteAssign(t);
    // Only a name followed directly by "(" is renamed, in any letter case.
    t = replaceNoCase(t, "HB_ENUMINDEX(", "SB_ENUMINDEX(");
    cLine = t;
}

TScrLin::TScrLin(int c, const std::string& text, TScrFun& fn) : oFunction(&fn) {
    TScript& s = script();
    nLine = s.nLine;
    nOrder = static_cast<int>(fn.aLines.size()) + 1;
    // This form takes a known code and text; cLine stays empty and the line is not classified.
    nStatement = c;
    cCode = text;
}

TScript& TScrLin::script() const { return *oFunction->oScript; }

bool TScrLin::block(const std::string& text, std::shared_ptr<const xbase::Expression>& out) {
    // Success is read from the script's recorded error, so an error left by an earlier statement
    // also makes this false.
    out = script().compileExpression(text);
    return script().cError.empty();
}

void TScrLin::classify(const std::string& t) {
    TScrFun& fn = *oFunction;
    TScript& s = script();
    std::string rest;
    std::string w = firstWord(t, &rest);
    // t is trimmed, so the character right after the word separates a statement from a call: "IF
    // x" is an IF, "IF(x, 1, 2)" ends up a plain expression.
    bool blankAfter = t.size() > w.size() && (t[w.size()] == ' ' || t[w.size()] == '\t');
    std::string second, rest2;
    second = firstWord(rest, &rest2);
    // A statement that no keyword rule accepts is compiled whole as an expression line.
    auto plain = [&]() {
        nStatement = code::Expr;
        cCode = t;
        block(t, bLine);
    };

    if (w == "SWITCH") {
        cCode = t;
        // fn.error keeps only the first message, so later statements cannot replace it.
        fn.error("SWITCH not supported");
    } else if (w == "BEGIN" && second == "SEQUENCE") {
        cCode = t;
        fn.error("BEGIN SEQUENCE not supported");
    } else if (w == "GLOBAL" && blankAfter && !continuesExpression(rest)) {
        cCode = t;
        fn.error("GLOBAL variables not supported");
    } else if (w == "STATIC" && blankAfter && !continuesExpression(rest)) {
        nStatement = code::Static;
        cCode = rest;
        // lOnCode turns true in AddLine after the first line that is neither LOCAL nor STATIC, so
        // declarations must come first.
        if (fn.lOnCode) fn.error("STATIC declaration follows executable statement");
        else fn.AddStatics(rest);
    } else if ((w == "LOCAL" || w == "PRIVATE") && blankAfter && !continuesExpression(rest)) {
        // PRIVATE is taken exactly as LOCAL.
        nStatement = code::Local;
        cCode = rest;
        if (fn.lOnCode) fn.error("LOCAL declaration follows executable statement");
        else fn.AddLOCALs(rest);
    } else if ((w == "RETURN" || w == "RETUR" || w == "RETU") && !(!rest.empty() && rest[0] == ':')) {
        // Reached for RETURN, RETUR or RETU unless ':' follows the word directly; that case goes
        // the plain expression path.
        nStatement = code::Return;
        cCode = rest;
        block(rest, bLine);
    } else if (w == "IF" && blankAfter) {
        nStatement = code::If;
        cCode = rest;
        fn.IfBeg(nOrder);
        block(rest, bLine);
    } else if ((w == "TRY" || w == "TRY_SCR") && rest.empty()) {
        nStatement = code::Try;
        fn.TryBeg(nOrder);
    } else if ((w == "CATCH" || w == "CATCH_SCR") && (rest.empty() || (blankAfter && !continuesExpression(rest)))) {
        nStatement = code::Catch;
        cCode = rest;
        // The optional name after CATCH is kept as an upper-case engine symbol.
        if (!rest.empty()) catchVar = s.engine().symbol(upperAscii(rest));
        fn.TryCatch(nOrder);
    } else if (w == "ELSEIF" && blankAfter) {
        nStatement = code::ElseIf;
        cCode = rest;
        fn.IfELSE(nOrder, false);
        // After a structural error the condition is not compiled.
        if (fn.failed()) return;
        block(rest, bLine);
    } else if (w == "ELSE" && rest.empty()) {
        nStatement = code::Else;
        fn.IfELSE(nOrder, true);
    } else if (w == "DO" && second == "WHILE" && !rest2.empty()) {
        nStatement = code::DoWhile;
        cCode = rest2;
        fn.WhileBeg(nOrder);
        block(rest2, bLine);
    } else if ((w == "DO" && second == "CASE" && rest2.empty()) || (w == "DOCASE" && rest.empty())) {
        // DO CASE becomes an IF whose condition ".f." is false, so its head always takes nJump:
        // IfFlowELSE points it at the first CASE, or IfFlowEnd at ENDCASE when there is none.
        nStatement = code::If;
        cCode = ".f.";
        fn.CaseBeg(nOrder);
        block(cCode, bLine);
    } else if (w == "WHILE" && blankAfter) {
        // A bare WHILE is taken as DO WHILE.
        nStatement = code::DoWhile;
        cCode = rest;
        fn.WhileBeg(nOrder);
        block(rest, bLine);
    } else if (w == "EXIT" && rest.empty()) {
        nStatement = code::Exit;
        fn.StExit(*this);
    } else if (w == "LOOP" && rest.empty()) {
        nStatement = code::Loop;
        fn.StLoop(*this);
    } else if (w == "CASE" && blankAfter) {
        // CASE and OTHERWISE reuse the ELSEIF and ELSE codes and the IF jump table.
        nStatement = code::ElseIf;
        cCode = rest;
        fn.CaseCase(nOrder, false);
        if (fn.failed()) return;
        block(rest, bLine);
    } else if ((w == "OTHERWISE" || w == "OTHER") && rest.empty()) {
        nStatement = code::Else;
        fn.CaseCase(nOrder, true);
    } else if (w == "FOR" && second == "EACH" && !rest2.empty()) {
        // Tested before plain FOR, which would also accept "FOR EACH ..." since a blank follows
        // FOR.
        nStatement = code::For;
        cCode = rest2;
        fn.ForBeg(nOrder);
        GenForEachCode(rest2);
    } else if (w == "FOR" && blankAfter) {
        nStatement = code::For;
        cCode = rest;
        fn.ForBeg(nOrder);
        GenForCode(rest);
    } else if (w == "NEXT" && !continuesExpression(rest)) {
        nStatement = code::Next;
        fn.ForEnd(nOrder);
    } else if (w == "WITH" && second == "OBJECT" && !rest2.empty()) {
        nStatement = code::Expr;
        // The object is appended to oScrFun:aWithObj when this line runs; withOp keeps the line
        // out of a tight FOR body.
        cCode = "Aadd( oScrFun:aWithObj , " + rest2 + ")";
        withOp = true;
        fn.WithBeg();
        block(cCode, bLine);
    } else if ((w == "FINALLY" || w == "FINALLY_SCR") && rest.empty()) {
        // Reached from the end of the CATCH code and, with no error, from
        // the end of the protected statements: its code runs in both cases.
        nStatement = code::Finally;
        fn.TryFinally(nOrder);
    } else if (isEndWord(w) && !continuesExpression(rest)) {
        // The innermost open block decides what END closes. FOR is never pushed on aBlock, so an
        // END inside a FOR meets the block around it.
        int open = fn.aBlock.empty() ? 0 : fn.aBlock.back();
        switch (open) {
        case code::If:
            nStatement = code::EndIf;
            fn.IfEnd(nOrder);
            break;
        case code::DoCase:
            nStatement = code::EndIf;
            fn.CaseEnd(nOrder);
            break;
        case code::DoWhile:
            nStatement = code::EndDo;
            fn.WhileEnd(nOrder);
            break;
        case code::WithObject:
            nStatement = code::Expr;
            // Drops the object that WITH OBJECT appended.
            cCode = "Asize( oScrFun:aWithObj, Len( oScrFun:aWithObj ) - 1 )";
            withOp = true;
            fn.WithEnd();
            block(cCode, bLine);
            break;
        case code::Try:
            nStatement = code::EndTry;
            fn.TryEnd(nOrder);
            break;
        default:
            fn.error("END unbalanced structure");
        }
    } else {
        plain();
    }
}

void TScrLin::GenForCode(const std::string& text) {
    TScrFun& fn = *oFunction;
    const char* bad = "Syntax error on FOR statement";
    // ":=" is searched first, since the '=' inside ":=" would otherwise be found and split it.
    std::size_t op = findTopLevel(text, ":=");
    std::size_t opLen = 2;
    if (op == std::string::npos) {
        op = findTopLevel(text, "=");
        opLen = 1;
    }
    if (op == std::string::npos) return fn.error(bad);
    // Example: "i := 1 TO 10 STEP 2" compiles bStart "I := 1", bTest "I <= (10)" and bStep "I := I
    // + (2), I <= (10)".
    std::string var = upperAscii(trim(text.substr(0, op)));
    std::string after = text.substr(op + opLen);
    std::size_t to = findWord(after, "TO");
    if (var.empty() || to == std::string::npos) return fn.error(bad);
    std::string start = trim(after.substr(0, to));
    // The offsets 2 and 4 skip the words TO and STEP.
    std::string rest = after.substr(to + 2);
    std::size_t st = findWord(rest, "STEP");
    std::string limit = trim(st == std::string::npos ? rest : rest.substr(0, st));
    std::string step = st == std::string::npos ? "" : trim(rest.substr(st + 4));
    if (start.empty() || limit.empty() || (st != std::string::npos && step.empty())) return fn.error(bad);
    // Brackets make the comparison apply to the whole limit, as in "I <= (n - 1)".
    std::string lim = "(" + limit + ")";
    if (!block(var + " := " + start, bStart)) return;
    double k = 0;
    if (step.empty()) {
        if (!block(var + " <= " + lim, bTest)) return;
        // bStep advances and retests in one expression, the test being its last part.
        block(var + " := " + var + " + 1, " + var + " <= " + lim, bStep);
    } else if (numericConstant(step, k)) {
        // A constant step fixes the comparison once: positive counts up with <=, zero or negative
        // uses >=, so "1 TO 0 STEP -1" tests "I >= (0)".
        std::string cmp = k > 0 ? " <= " : " >= ";
        if (!block(var + cmp + lim, bTest)) return;
        block(var + " := " + var + " + (" + step + "), " + var + cmp + lim, bStep);
    } else {
        // The step is evaluated at every round and its sign picks the test.
        if (!block(step, bStepValue)) return;
        std::string test = "iif( __s > 0, " + var + " <= " + lim + ", " + var + " >= " + lim + " )";
        std::shared_ptr<const xbase::Expression> t, s;
        if (!block("{|__s| " + test + " }", t) || !block("{|__s| " + var + " := " + var + " + __s, " + test + " }", s))
            return;
        // Both block literals are evaluated now, so testBlock and stepBlock hold blocks taking the
        // step as __s; bStep stays empty here, which rules out a tight body in ForEnd.
        testBlock = script().engine().eval(*t);
        stepBlock = script().engine().eval(*s);
    }
}

void TScrLin::GenForEachCode(const std::string& text) {
    TScrFun& fn = *oFunction;
    // Set before any check, so ForEnd never treats a FOR EACH as a counting loop.
    forEach = true;
    std::size_t in = findWord(text, "IN");
    if (in == std::string::npos) return fn.error("Syntax error on FOR statement (no IN clause)");
    std::string var = upperAscii(trim(text.substr(0, in)));
    std::string container = trim(text.substr(in + 2));
    if (var.empty()) return fn.error("Syntax error on FOR statement (no var referenced)");
    if (container.empty()) return fn.error("Syntax error on FOR statement (no conteiner)");
    // Example: "x IN aList" gives eachVar X and compiles "aList" into bLine.
    eachVar = script().engine().symbol(var);
    block(container, bLine);
}

// TScrFun: header, lines, closing ----------------------------------------------

TScrFun::TScrFun(TScript& s, const std::string& header) : oScript(&s) {
    // Example: "STATIC FUNCTION Foo(a, b)" sets lStatic, moves sp to the blank after FUNCTION, and
    // yields cName "FOO" and cParams "a, b"; "FUNCTION Foo()" leaves cParams empty.
    std::string h = trim(header);
    std::string u = upperAscii(h);
    std::size_t sp = h.find_first_of(" \t");
    if (startsWith(u, "STATIC")) {
        lStatic = true;
        if (sp != std::string::npos) {
            std::size_t w = h.find_first_not_of(" \t", sp);
            sp = w == std::string::npos ? w : h.find_first_of(" \t", w);
        }
    }
    if (sp == std::string::npos) { error("No function name"); return; }
    std::string rest = ltrim(h.substr(sp));
    std::size_t paren = rest.find('(');
    if (paren == std::string::npos) { error("Start bracket missing on FUNCTION statement"); return; }
    // rest ends where the trimmed header ends, so ')' must be its last character.
    if (rest.back() != ')') { error("End bracket missing on FUNCTION statement"); return; }
    cName = upperAscii(trim(rest.substr(0, paren)));
    // A clash with an engine function is checked only when lCheckFunctionExists is set.
    if (s.lCheckFunctionExists) {
        xbase::Symbol* sym = s.engine().symbols().find(cName);
        if (sym && sym->function) {
            error("Function name " + cName + " conflicts with an internal function");
            return;
        }
    }
    cParams = trim(rest.substr(paren + 1, rest.size() - paren - 2));
    if (!cParams.empty()) aParams = s.varList(cParams, true);
}

TScrFun::TScrFun(TScript& s, const std::string& name, const std::string& params, bool isStatic) : oScript(&s) {
    // No bracket or name-clash check runs for parts given separately.
    cName = upperAscii(trim(name));
    cParams = trim(params);
    lStatic = isStatic;
    if (!cParams.empty()) aParams = s.varList(cParams, true);
}

void TScrFun::error(const std::string& text) const {
    if (oScript && oScript->cError.empty()) oScript->cError = text;
}

bool TScrFun::failed() const { return oScript && !oScript->cError.empty(); }

bool TScrFun::AddLine(const std::string& statement) {
    // The constructor rewrites the statement and classify works on the rewritten cLine; a failing
    // line stays in aLines but the function is marked failed.
    aLines.push_back(std::make_unique<TScrLin>(statement, *this));
    TScrLin& l = *aLines.back();
    l.classify(l.cLine);
    if (failed()) return false;
    // From here on LOCAL and STATIC are refused.
    if (l.nStatement != code::Local && l.nStatement != code::Static) lOnCode = true;
    return true;
}

bool TScrFun::checkClose() {
    // Only the first recorded error is kept, so with several open structures the message follows
    // this order. WITH OBJECT is looked for anywhere in aBlock.
    if (cName.empty() || aLines.empty()) error("Function without name or body");
    else if (nWhile > 0) error("DOWHILE-ENDDO unbalanced structures");
    else if (nFor > 0) error("FOR-NEXT unbalanced structures");
    else if (!aCase.empty()) error("DOCASE-ENDCASE unbalanced structures");
    else if (!aIf.empty()) error("IF-ENDIF unbalanced structures");
    else if (!aTryFlow.empty()) error("TRY-END unbalanced structures");
    else if (std::find(aBlock.begin(), aBlock.end(), code::WithObject) != aBlock.end())
        error("WITH OBJECT-END unbalanced structures");
    return !failed();
}

bool TScrFun::Close() {
    if (!checkClose()) return false;
    // Only a balanced function is registered; shared_from_this needs the TScrFun to be owned by a
    // std::shared_ptr already.
    register_();
    return true;
}

bool TScrFun::PClose() { return Close(); }

void TScrFun::register_() {
    rt_ = &oScript->runtime();
    oScript->addFunction(shared_from_this());
}

bool TScrFun::AddVars(const std::string& declaration, bool isStatic) {
    TScript& s = *oScript;
    std::vector<ScrVar> vars = s.varList(declaration, isStatic);
    if (failed() || vars.empty()) return false;
    std::vector<ScrVar>& target = isStatic ? aStatics : aLocals;
    for (ScrVar& v : vars) {
        auto it = std::find_if(target.begin(), target.end(), [&](const ScrVar& x) { return x.name == v.name; });
        // A repeated STATIC replaces the stored value; a repeated LOCAL is ignored.
        if (it != target.end()) {
            if (isStatic) it->value = v.value;
            continue;
        }
        // Local initial values are compiled here; static values come as varList computed them.
        if (!isStatic && !v.init.empty()) {
            v.initExpr = s.compileExpression(v.init);
            if (failed()) return false;
        }
        v.line = s.nLine;
        v.lineText = s.cLine;
        target.push_back(std::move(v));
    }
    return true;
}

// Jump tables --------------------------------------------------------------------

void TScrFun::IfFlowBeg(int order) { aIfFlow.push_back({order, {}, 0}); }

void TScrFun::IfFlowELSE(int order, bool isElse) {
    IfFlow& f = aIfFlow.back();
    int prev = f.elseIfs.empty() ? f.ifOrder : f.elseIfs.back();
    if (isElse) {
        line(prev).nJump = order + 1;
        f.elseOrder = order;
    } else {
        line(prev).nJump = order;
        f.elseIfs.push_back(order);
    }
}

void TScrFun::IfFlowEnd(int e) {
    IfFlow f = aIfFlow.back();
    aIfFlow.pop_back();
    TScrLin& first = line(f.ifOrder);
    if (first.nJump == 0) first.nJump = e;
    if (f.elseOrder && line(f.elseOrder).nJump == 0) line(f.elseOrder).nJump = e + 1;
    for (int o : f.elseIfs) line(o).nJumpEnd = e + 1;
}

void TScrFun::IfBeg(int order) {
    // Loop counters and the DO CASE count are saved so ELSE and ENDIF can check that nothing
    // opened inside the IF is still open.
    aIf.push_back({nWhile, nFor, static_cast<int>(aCase.size()), false});
    IfFlowBeg(order);
    aBlock.push_back(code::If);
}

void TScrFun::IfELSE(int order, bool isElse) {
    if (aIf.empty() || aBlock.empty() || aBlock.back() != code::If) {
        if (aIf.empty()) return error("ELSE does not match IF");
        return error("Unclosed structures on IF-ENDIF statement");
    }
    Counts& c = aIf.back();
    if (c.a != nWhile || c.b != nFor || c.c != static_cast<int>(aCase.size()))
        return error("Unclosed structures on IF-ENDIF statement");
    // seen marks an ELSE, so a second ELSE or a later ELSEIF fails here.
    if (c.seen) return error("ELSE already declared on IF-ENDIF statement");
    if (isElse) c.seen = true;
    IfFlowELSE(order, isElse);
}

void TScrFun::IfEnd(int order) {
    if (aIf.empty()) return error("ENDIF does not match IF");
    Counts& c = aIf.back();
    if (c.a != nWhile || c.b != nFor || c.c != static_cast<int>(aCase.size()))
        return error("Unclosed structures on IF-ENDIF statement");
    aIf.pop_back();
    IfFlowEnd(order);
    aBlock.pop_back();
}

void TScrFun::CaseBeg(int order) {
    // A DO CASE saves the number of open IFs as its third count.
    aCase.push_back({nWhile, nFor, static_cast<int>(aIf.size()), false});
    IfFlowBeg(order);
    aBlock.push_back(code::DoCase);
}

void TScrFun::CaseCase(int order, bool isOtherwise) {
    if (aCase.empty() || aBlock.empty() || aBlock.back() != code::DoCase) {
        if (aCase.empty()) return error(isOtherwise ? "OTHERWISE does not match DOCASE" : "CASE does not match DOCASE");
        return error("Unclosed structures on DOCASE-ENDCASE statement");
    }
    Counts& c = aCase.back();
    if (c.a != nWhile || c.b != nFor || c.c != static_cast<int>(aIf.size()))
        return error("Unclosed structures on DOCASE-ENDCASE statement");
    if (c.seen) return error("OTHERWISE already declared on DOCASE-ENDCASE statement");
    if (isOtherwise) c.seen = true;
    IfFlowELSE(order, isOtherwise);
}

void TScrFun::CaseEnd(int order) {
    if (aCase.empty()) return error("ENDCASE does not match DOCASE");
    Counts& c = aCase.back();
    if (c.a != nWhile || c.b != nFor || c.c != static_cast<int>(aIf.size()))
        return error("Unclosed structures on DOCASE-ENDCASE statement");
    aCase.pop_back();
    IfFlowEnd(order);
    aBlock.pop_back();
}

void TScrFun::WhileBeg(int order) {
    ++nWhile;
    // The TRY depth at the loop's start lets EXIT and LOOP count the TRY bodies they leave.
    aLoopFlow.push_back({order, false, aTryFlow.size()});
    aBlock.push_back(code::DoWhile);
}

void TScrFun::WhileEnd(int order) {
    if (nWhile <= 0 || aLoopFlow.empty() || aLoopFlow.back().isFor) return error("END DO does not match DO WHILE");
    int w = aLoopFlow.back().order;
    line(w).nJump = order + 1;
    line(order).nJump = w;
    for (auto it = aExitFlow.begin(); it != aExitFlow.end();) {
        if (it->second == w) {
            line(it->first).nJump = order + 1;
            it = aExitFlow.erase(it);
        } else {
            ++it;
        }
    }
    aLoopFlow.pop_back();
    --nWhile;
    aBlock.pop_back();
}

void TScrFun::ForBeg(int order) {
    ++nFor;
    aLoopFlow.push_back({order, true, aTryFlow.size()});
}

void TScrFun::ForEnd(int order) {
    if (nFor <= 0 || aLoopFlow.empty() || !aLoopFlow.back().isFor) return error("NEXT does not match FOR");
    int f = aLoopFlow.back().order;
    line(f).nJump = order + 1;
    TScrLin& next = line(order);
    next.nJump = f + 1;
    next.forLine = &line(f);
    TScrLin& start = line(f);
    start.tightBody.clear();
    start.nextLine = &next;
    // A tight body needs a counting FOR with a compiled bStep and body lines that are all compiled
    // plain expressions outside WITH; any other line empties the list.
    bool tight = !start.forEach && start.bStep != nullptr;
    for (int o = f + 1; tight && o < order; ++o) {
        TScrLin& b = line(o);
        tight = b.nStatement == code::Expr && b.bLine && !b.withOp;
        if (tight) start.tightBody.push_back(&b);
    }
    if (!tight) start.tightBody.clear();
    for (auto it = aExitFlow.begin(); it != aExitFlow.end();) {
        if (it->second == f) {
            line(it->first).nJump = order + 1;
            it = aExitFlow.erase(it);
        } else {
            ++it;
        }
    }
    // A LOOP that StLoop left pending now jumps to the NEXT line.
    for (auto it = aLoopNext.begin(); it != aLoopNext.end();) {
        if (it->second == f) {
            line(it->first).nJump = order;
            it = aLoopNext.erase(it);
        } else {
            ++it;
        }
    }
    aLoopFlow.pop_back();
    --nFor;
}

int TScrFun::openTryBodies(std::size_t from) const {
    int n = 0;
    // Counts the TRY entries from `from` on that have not reached CATCH, the protected bodies
    // still open.
    for (std::size_t i = from; i < aTryFlow.size(); ++i)
        if (aTryFlow[i].catchOrder == 0) ++n;
    return n;
}

void TScrFun::StExit(TScrLin& l) {
    if (aLoopFlow.empty()) return;  // ends the function
    const LoopOpen& loop = aLoopFlow.back();
    // WhileEnd or ForEnd fills in the target; closesPosition marks an EXIT leaving a FOR.
    aExitFlow.push_back({l.nOrder, loop.order});
    l.unwindTry = openTryBodies(loop.tryFlow);
    l.closesPosition = loop.isFor;
}

void TScrFun::StLoop(TScrLin& l) {
    if (aLoopFlow.empty()) return error("LOOP does not match DO WHILE or FOR ");
    const LoopOpen& loop = aLoopFlow.back();
    l.unwindTry = openTryBodies(loop.tryFlow);
    // A WHILE head is known already, so LOOP gets its target at once; a FOR waits for its NEXT.
    if (loop.isFor) aLoopNext.push_back({l.nOrder, loop.order});
    else l.nJump = loop.order;
}

void TScrFun::TryBeg(int order) {
    aTry.push_back({nWhile, nFor, static_cast<int>(aCase.size()), false});
    // The same three counts as IF guard CATCH, FINALLY and END.
    aTryFlow.push_back({order, 0, 0});
    aBlock.push_back(code::Try);
}

void TScrFun::TryCatch(int order) {
    if (aTryFlow.empty() || aTryFlow.back().catchOrder != 0) return error("CATCH does not match TRY");
    Counts& c = aTry.back();
    if (c.a != nWhile || c.b != nFor || c.c != static_cast<int>(aCase.size()) || aBlock.empty() ||
        aBlock.back() != code::Try)
        return error("Unclosed structures on TRY-END statement");
    TScrLin& t = line(aTryFlow.back().tryOrder);
    // The TRY line's nJump points just past CATCH; the CATCH line points back through pairOrder.
    t.nJump = order + 1;
    t.catchOrder = order;
    aTryFlow.back().catchOrder = order;
    line(order).pairOrder = t.nOrder;
}

void TScrFun::TryFinally(int order) {
    if (aTryFlow.empty()) return error("FINALLY does not match TRY");
    // FINALLY needs a CATCH before it and may appear once per TRY.
    if (aTryFlow.back().catchOrder == 0) return error("FINALLY without CATCH");
    if (aTryFlow.back().finallyOrder != 0) return error("FINALLY twice in one TRY");
    Counts& c = aTry.back();
    if (c.a != nWhile || c.b != nFor || c.c != static_cast<int>(aCase.size()) || aBlock.empty() ||
        aBlock.back() != code::Try)
        return error("Unclosed structures on TRY-END statement");
    aTryFlow.back().finallyOrder = order;
}

void TScrFun::TryEnd(int order) {
    if (aTryFlow.empty()) return error("END does not match TRY");
    Counts& c = aTry.back();
    if (c.a != nWhile || c.b != nFor || c.c != static_cast<int>(aCase.size()))
        return error("Unclosed structures on TRY-END statement");
    TryFlow f = aTryFlow.back();
    TScrLin& t = line(f.tryOrder);
    if (t.nJump == 0) t.nJump = order + 1;
    t.endOrder = order;
    if (f.catchOrder) line(f.catchOrder).nJump = f.finallyOrder ? f.finallyOrder + 1 : order + 1;
    line(order).pairOrder = f.tryOrder;
    aTryFlow.pop_back();
    aTry.pop_back();
    aBlock.pop_back();
}

// Listing --------------------------------------------------------------------------

std::string TScrFun::Debug() const {
    // One row per line: order, rewritten text, statement name and nJump. Only the copy sent to
    // std::clog goes through toUtf8; the returned text does not.
    std::string out = "Order * C\xF3" "digo * Statement * nJump\r\n";
    for (const auto& l : aLines)
        out += std::to_string(l->nOrder) + " * " + l->cLine + " * " + GETSCRTOKEN(l->nStatement) + " * " +
               std::to_string(l->nJump) + kCrLf;
    std::clog << toUtf8(out);
    return out;
}

}  // namespace tallyra::scripting
