// One compiled script function (TScrFun) and one compiled statement
// (TScrLin): the statement codes, the compile-time stacks that build the jump
// table of IF chains, DO CASE, loops and TRY blocks, and the run loop that
// follows the jumps. Every statement's expression is compiled once, when the
// statement is; running a function evaluates compiled code only.
//
// Script variables are the engine's dynamic variables: parameters, locals and
// statics become private variables while the function runs, so a function it
// calls sees them unless it declares the same names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "xbase/engine.h"
#include "xbase/object.h"

namespace tallyra::scripting {

class TScript;
class TScrFun;
class ScriptRuntime;
struct Frame;

// A declared variable (also the shape of a public variable's entry): name in
// upper case, current value, initial value, declared flag, initializer text.
struct ScrVar {
    std::string name;
    Value value;
    Value initial;
    bool declared = false;
    std::string init;
    // Compiled initializer of a local (evaluated at every call); its statement line.
    std::shared_ptr<const xbase::Expression> initExpr;
    int line = 0;
    std::string lineText;
    xbase::Symbol* symbol = nullptr;

    // The five-element array scripts see.
    Value toArray() const;
};

// Statement codes; GETSCRTOKEN answers their keywords.
namespace code {
inline constexpr int Expr = 1, Return = 2, ElseIf = 3, If = 4, DoWhile = 5, EndDo = 6, Else = 7, Exit = 8,
                     Loop = 9, For = 10, Next = 11, DoCase = 12, EndCase = 13, EndIf = 14, Case = 15,
                     Otherwise = 16, Local = 17, Static = 18, WithObject = 19, Try = 20, EndTry = 21, Catch = 22,
                     Finally = 23;
}
std::string GETSCRTOKEN(int code);

class TScrLin {
public:
    // Compiles one statement of `fn` (sets the engine's cError on failure).
    TScrLin(const std::string& statement, TScrFun& fn);
    // A statement of the saved text form: code and the kept text.
    TScrLin(int code, const std::string& cCode, TScrFun& fn);

    TScrFun* oFunction = nullptr;
    std::string cLine;  // the statement after rewriting
    std::string cCode;  // what the saved form keeps
    int nLine = 0;
    int nOrder = 0;
    int nStatement = code::Expr;
    int nJump = 0;      // target; for ELSEIF the target when its condition is false
    int nJumpEnd = 0;   // ELSEIF: past the ENDIF

    // Compiled code: the statement's expression (null: NIL); for a counted
    // FOR also the start, the test and the step-and-test.
    std::shared_ptr<const xbase::Expression> bLine, bStart, bTest, bStep;
    // FOR with a STEP that is not a constant: the step, and the blocks that
    // test and step given its value.
    std::shared_ptr<const xbase::Expression> bStepValue;
    Value testBlock, stepBlock;
    // FOR EACH: the variable and the container.
    bool forEach = false;
    xbase::Symbol* eachVar = nullptr;
    // NEXT: its FOR.
    TScrLin* forLine = nullptr;
    // CATCH: the variable that receives the error object.
    xbase::Symbol* catchVar = nullptr;
    // TRY: its CATCH and END; END TRY: its TRY.
    int catchOrder = 0, endOrder = 0, pairOrder = 0;
    // EXIT and LOOP: TRY blocks left on the way; EXIT of a FOR closes its position.
    int unwindTry = 0;
    bool closesPosition = false;
    // A WITH OBJECT or its END (they change the object stack).
    bool withOp = false;
    // A counted FOR whose body is only expression statements: run by a tight
    // inner loop when no statement hook is set (the body and its NEXT).
    std::vector<TScrLin*> tightBody;
    TScrLin* nextLine = nullptr;

    std::string GetPCode() const;

private:
    friend class TScrFun;
    void classify(const std::string& text);
    bool block(const std::string& text, std::shared_ptr<const xbase::Expression>& out);
    void GenForCode(const std::string& text);
    void GenForEachCode(const std::string& text);
    void NewPLine(int code, const std::string& text);
    TScript& script() const;
};

class TScrFun : public xbase::XObject, public std::enable_shared_from_this<TScrFun> {
public:
    // Parses a FUNCTION / PROCEDURE / STATIC FUNCTION header (sets cError on failure).
    TScrFun(TScript& script, const std::string& header);
    // A function of the saved text form: name, parameters, static flag.
    TScrFun(TScript& script, const std::string& name, const std::string& params, bool isStatic);

    std::string className() const override { return "TSCRFUN"; }
    bool send(xbase::Engine& engine, const xbase::Symbol& message, xbase::Args& args, Value& result) override;

    TScript* oScript = nullptr;
    std::vector<ScrVar> aParams, aLocals, aStatics;
    std::vector<std::unique_ptr<TScrLin>> aLines;
    std::string cName;
    std::string cParams;
    int nWhile = 0, nFor = 0;
    int nState = 0;
    bool lStatic = false;
    bool lOnCode = false;

    bool AddLine(const std::string& statement);
    bool Close();
    // Runs with the arguments (by-reference ones write back). A block, when
    // given, runs instead of the statements; `self` fills a local named SELF.
    Value Run(const std::vector<Value>& args, const Value& block = {}, const Value& self = {}, bool nested = false);
    // The listing of the statements and their jumps (also written to the debug log).
    std::string Debug() const;
    bool AddVars(const std::string& declaration, bool isStatic);
    bool AddStatics(const std::string& d) { return AddVars(d, true); }
    bool AddLOCALs(const std::string& d) { return AddVars(d, false); }
    // Rows {kind, name, value}: the engine's publics, then parameters, statics, locals.
    Value GetVars() const;

    // The saved text form.
    std::string GetPCode() const;
    bool AddPLine(const std::string& line);
    bool PClose();

    // Run state of the innermost call (the debugger's view).
    Frame* frame() const { return frame_; }

private:
    friend class TScrLin;
    friend struct Frame;
    void Call(Frame& f);
    int runLine(TScrLin& l, Frame& f);
    int recover(Frame& f, const Value& caught);
    int tightLoop(TScrLin& l, Frame& f);
    void register_();
    bool checkClose();

    // Compile-time stacks.
    struct LoopOpen {
        int order;
        bool isFor;
        std::size_t tryFlow;  // aTryFlow size when the loop opened
    };
    struct Counts {
        int a, b, c;
        bool seen;
    };
    struct IfFlow {
        int ifOrder;
        std::vector<int> elseIfs;
        int elseOrder;
    };
    struct TryFlow {
        int tryOrder;
        int catchOrder;
        int finallyOrder = 0;
    };
    std::vector<int> aBlock;
    std::vector<Counts> aTry, aIf, aCase;
    std::vector<TryFlow> aTryFlow;
    std::vector<LoopOpen> aLoopFlow;
    std::vector<std::pair<int, int>> aExitFlow;  // {EXIT order, loop order}
    std::vector<std::pair<int, int>> aLoopNext;  // {LOOP order, loop order}
    std::vector<IfFlow> aIfFlow;

    void IfBeg(int order);
    void IfELSE(int order, bool isElse);
    void IfEnd(int order);
    void CaseBeg(int order);
    void CaseCase(int order, bool isOtherwise);
    void CaseEnd(int order);
    void IfFlowBeg(int order);
    void IfFlowELSE(int order, bool isElse);
    void IfFlowEnd(int order);
    void WhileBeg(int order);
    void WhileEnd(int order);
    void ForBeg(int order);
    void ForEnd(int order);
    void StExit(TScrLin& l);
    void StLoop(TScrLin& l);
    void TryBeg(int order);
    void TryCatch(int order);
    void TryFinally(int order);
    void TryEnd(int order);
    void WithBeg() { aBlock.push_back(code::WithObject); }
    void WithEnd() { aBlock.pop_back(); }
    int openTryBodies(std::size_t from) const;
    void error(const std::string& text) const;
    bool failed() const;
    TScrLin& line(int order) { return *aLines[static_cast<std::size_t>(order) - 1]; }

    Frame* frame_ = nullptr;
    ScriptRuntime* rt_ = nullptr;  // set when the function is registered
};

}  // namespace tallyra::scripting
