// Running a compiled function: its variables, the run loop over the jump
// table, loops and their positions, TRY blocks (per call, innermost first, so
// an error in a function called from a TRY body unwinds to that TRY), and the
// debugger's views (GetVars).
#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/hashdata.h"
#include "core/text.h"
#include "scripting/tscrfun.h"
#include "scripting/tscript.h"
#include "xbase/classes.h"
#include "xbase/errors.h"
#include "xbase/nodes.h"

namespace tallyra::scripting {

namespace {

void setVar(xbase::Engine& e, xbase::Symbol* s, Value v) {
    xbase::Binding* b = s->top;
    if (!b) b = &e.variables().declarePrivate(s);
    xbase::storageOf(b->value) = std::move(v);
}

// What a FOR EACH goes through: an array's elements, a text's characters, a
// hash's values.
std::size_t containerLength(xbase::Engine& e, const Value& c) {
    if (c.isArray()) return c.items().size();
    if (c.isText()) return c.asText().size();
    if (c.isHash()) return c.hashData()->size();
    e.raise(xbase::baseError(gencode::Arg, xbase::subcode::ArrayAccess, "FOR EACH", {c}, false));
    return 0;
}

Value element(const Value& c, std::size_t i) {
    if (c.isArray()) return i >= 1 && i <= c.items().size() ? c.items()[i - 1].deref() : Value();
    if (c.isText()) return i >= 1 && i <= c.asText().size() ? Value::text(c.asText().substr(i - 1, 1)) : Value::text("");
    if (c.isHash()) return i >= 1 && i <= c.hashData()->size() ? c.hashData()->pairs()[i - 1].second : Value();
    return Value();
}

bool truth(const Value& v) { return v.isLogical() && v.asLogical(); }

// oScrFun while a function runs: its WITH OBJECT stack and the function.
class FrameObject final : public xbase::XObject {
public:
    FrameObject(Value with, std::shared_ptr<TScrFun> fn) : with_(std::move(with)), fn_(std::move(fn)) {}
    std::string className() const override { return "TSCRFUN"; }
    bool send(xbase::Engine& e, const xbase::Symbol& m, xbase::Args& a, Value& r) override {
        if (m.name == "AWITHOBJ") {
            r = with_;
            return true;
        }
        return fn_->send(e, m, a, r);
    }

private:
    Value with_;
    std::shared_ptr<TScrFun> fn_;
};

}  // namespace

bool TScrFun::send(xbase::Engine&, const xbase::Symbol& m, xbase::Args&, Value& r) {
    const std::string& n = m.name;
    if (n == "CNAME") r = Value::text(cName);
    else if (n == "CPARAMS") r = Value::text(cParams);
    else if (n == "LSTATIC") r = Value::logical(lStatic);
    else if (n == "NSTATE") r = Value::integer(nState);
    else if (n == "AWITHOBJ") r = frame_ ? frame_->with : Value::array();
    else if (n == "XRETURN") r = frame_ ? frame_->xReturn : Value();
    else if (n == "GETVARS") r = GetVars();
    else if (n == "GETPCODE") r = Value::text(GetPCode());
    else if (n == "DEBUG") r = Value::text(Debug());
    else if (n == "CLASSNAME") r = Value::text("TSCRFUN");
    else return false;
    return true;
}

Value TScrFun::Run(const std::vector<Value>& args, const Value& block, const Value& self, bool nested) {
    ScriptRuntime& rt = rt_ ? *rt_ : oScript->runtime();
    xbase::Engine& e = rt.engine();
    xbase::Engine::Depth depth(e);
    if (!nested && rt.current()) rt.current()->oError.reset();
    std::shared_ptr<TScrFun> keep = shared_from_this();

    Frame f;
    f.fn = this;
    f.parent = rt.top;
    f.enumBase = rt.enumIndex.size();
    f.with = Value::array();
    f.args = &args;
    struct Leave {
        ScriptRuntime& rt;
        Frame& f;
        TScrFun& fn;
        Frame* previous;
        ~Leave() {
            rt.top = f.parent;
            if (rt.enumIndex.size() > f.enumBase) rt.enumIndex.resize(f.enumBase);
            fn.frame_ = previous;
        }
    } leave{rt, f, *this, frame_};
    rt.top = &f;
    frame_ = &f;

    xbase::DynamicVariables& vars = e.variables();
    xbase::PrivateScope scope(vars);
    for (std::size_t i = 0; i < aParams.size(); ++i) {
        const ScrVar& p = aParams[i];
        Value v = i < args.size() ? args[i] : Value();
        // An omitted argument starts from the parameter's default, never from
        // what an earlier call left.
        if (v.deref().isNil() && !p.init.empty()) v = xbase::cloneValue(p.initial);
        vars.declarePrivate(p.symbol, std::move(v));
    }
    for (ScrVar& s : aStatics) vars.declarePrivate(s.symbol, s.value);
    struct StaticsBack {
        TScrFun& fn;
        ~StaticsBack() {
            for (ScrVar& v : fn.aStatics)
                if (v.symbol && v.symbol->top) v.value = v.symbol->top->value.deref();
        }
    } back{*this};
    for (ScrVar& l : aLocals) {
        Value v;
        if (l.initExpr) {
            try {
                v = e.eval(*l.initExpr);
            } catch (const RuntimeError& err) {
                if (!rt.pending.error) rt.pending = {err.shared(), l.lineText, l.line};
                throw;
            }
        }
        if (!self.isNil() && l.name == "SELF") v = self;
        vars.declarePrivate(l.symbol, std::move(v));
    }
    vars.declarePrivate(rt.oScrFun, Value::object(std::make_shared<FrameObject>(f.with, keep)));

    if (!block.isNil()) {
        Value me = Value::object(keep);
        e.evalBlock(block, &me, 1);
    } else {
        Call(f);
    }
    return f.xReturn;
}

void TScrFun::Call(Frame& f) {
    ScriptRuntime& rt = rt_ ? *rt_ : oScript->runtime();
    TScript* cur = rt.current();
    const std::function<bool(TScrLin&, int)>* hook = cur && cur->bRun ? &cur->bRun : nullptr;
    f.hooked = hook != nullptr;
    nState = 0;
    const int n = static_cast<int>(aLines.size());
    const std::vector<Value>& with = f.with.items();
    // A call that ends without error leaves its last statement as the
    // engine's line (what GetError shows for a text set with LogError).
    auto noteLast = [&rt, &f]() {
        if (TScript* s = rt.current(); s && f.current) {
            s->cLine = f.current->cLine;
            s->nLine = f.current->nLine;
        }
    };
    int pc = 1;
    for (;;) {
        try {
            while (pc > 0 && pc <= n) {
                TScrLin& l = *aLines[static_cast<std::size_t>(pc) - 1];
                f.current = &l;
                if (!with.empty()) rt.currentWith = with.back();
                if (hook && !(*hook)(l, l.nLine)) {
                    f.xReturn = Value();
                    noteLast();
                    return;
                }
                try {
                    pc = runLine(l, f);
                } catch (const std::bad_alloc&) {
                    throw RuntimeError(xbase::memoryError(l.cLine));
                } catch (const std::length_error&) {
                    throw RuntimeError(xbase::memoryError(l.cLine));
                }
            }
            noteLast();
            return;
        } catch (const RuntimeError& err) {
            if (f.tries.empty()) {
                if (!rt.pending.error)
                    rt.pending = {err.shared(), f.current ? f.current->cLine : std::string(), f.current ? f.current->nLine : 0};
                throw;
            }
            pc = recover(f, xbase::errorValue(err.shared()));
        } catch (const xbase::BreakSignal& b) {
            // BREAK with a value is caught as an error is, the CATCH variable
            // receiving the value; a stop of the run is no TRY's. Uncaught,
            // it ends the run: the statement that broke is the one to show,
            // not the last one an earlier call finished on.
            if (b.stop() || f.tries.empty()) {
                if (!rt.pending.error && rt.pending.lineNo == 0 && f.current)
                    rt.pending = {nullptr, f.current->cLine, f.current->nLine};
                throw;
            }
            pc = recover(f, b.value());
        }
    }
}

// The innermost TRY of the call takes what was thrown: the failing statement
// is abandoned, the CATCH variable receives `caught` and the CATCH runs.
int TScrFun::recover(Frame& f, const Value& caught) {
    ScriptRuntime& rt = rt_ ? *rt_ : oScript->runtime();
    Frame::ActiveTry t = f.tries.back();
    f.tries.pop_back();
    rt.pending = {};
    if (rt.enumIndex.size() > t.enumDepth) rt.enumIndex.resize(t.enumDepth);
    std::vector<Value>& w = f.with.items();
    if (w.size() > t.withDepth) w.resize(t.withDepth);
    if (t.catchOrder) {
        TScrLin& c = line(t.catchOrder);
        if (c.catchVar) setVar(rt.engine(), c.catchVar, caught);
    }
    f.falseJump = false;
    return t.handler;
}

int TScrFun::runLine(TScrLin& l, Frame& f) {
    ScriptRuntime& rt = *rt_;
    xbase::Engine& e = rt.engine();
    bool reachedByFalse = f.falseJump;
    f.falseJump = false;
    nState = l.nStatement;
    switch (l.nStatement) {
    case code::Expr:
        if (l.bLine) e.exec(*l.bLine);
        return l.nOrder + 1;
    case code::Return:
        f.xReturn = l.bLine ? e.eval(*l.bLine) : Value();
        return 0;
    case code::If:
        if (e.test(*l.bLine)) return l.nOrder + 1;
        f.falseJump = true;
        return l.nJump;
    case code::ElseIf:
        if (!reachedByFalse) return l.nJumpEnd;
        if (e.test(*l.bLine)) return l.nOrder + 1;
        if (l.nJump) {
            f.falseJump = true;
            return l.nJump;
        }
        return l.nJumpEnd;
    case code::DoWhile: return e.test(*l.bLine) ? l.nOrder + 1 : l.nJump;
    case code::EndDo:
    case code::Else: return l.nJump;
    case code::Exit:
    case code::Loop:
        for (int k = 0; k < l.unwindTry && !f.tries.empty(); ++k) f.tries.pop_back();
        if (l.closesPosition && rt.enumIndex.size() > f.enumBase) rt.enumIndex.pop_back();
        return l.nJump;
    case code::For: {
        if (!l.forEach) {
            e.exec(*l.bStart);
            rt.enumIndex.push_back(1);
            bool go = l.bTest ? e.test(*l.bTest) : truth(e.evalBlock(l.testBlock, {e.eval(*l.bStepValue)}));
            if (go) {
                if (!l.tightBody.empty() && !f.hooked && f.with.items().empty()) return tightLoop(l, f);
                return l.nOrder + 1;
            }
            rt.enumIndex.pop_back();
            return l.nJump;
        }
        Value c = e.eval(*l.bLine);
        if (containerLength(e, c) == 0) return l.nJump;
        setVar(e, l.eachVar, element(c, 1));
        rt.enumIndex.push_back(1);
        return l.nOrder + 1;
    }
    case code::Next: {
        TScrLin& fl = *l.forLine;
        if (!fl.forEach) {
            bool again = fl.bStep ? e.test(*fl.bStep) : truth(e.evalBlock(fl.stepBlock, {e.eval(*fl.bStepValue)}));
            if (again) return l.nJump;
        } else {
            Value c = e.eval(*fl.bLine);
            std::size_t len = containerLength(e, c);
            if (rt.enumIndex.size() > f.enumBase) {
                std::size_t pos = static_cast<std::size_t>(rt.enumIndex.back());
                if (pos < len) {
                    rt.enumIndex.back() = static_cast<int>(pos + 1);
                    setVar(e, fl.eachVar, element(c, pos + 1));
                    return l.nJump;
                }
            }
        }
        if (rt.enumIndex.size() > f.enumBase) rt.enumIndex.pop_back();
        return l.nOrder + 1;
    }
    case code::Try:
        f.tries.push_back({l.nOrder, l.nJump, l.catchOrder, rt.enumIndex.size(), f.with.items().size()});
        return l.nOrder + 1;
    case code::EndTry:
        if (!f.tries.empty() && f.tries.back().tryOrder == l.pairOrder) f.tries.pop_back();
        return l.nOrder + 1;
    case code::Catch:
        // Reached at the end of the protected statements: no error happened.
        if (!f.tries.empty() && f.tries.back().tryOrder == l.pairOrder) f.tries.pop_back();
        return l.nJump;
    default: return l.nOrder + 1;
    }
}

// The rounds of a counted FOR whose body is only expression statements, with
// no statement hook and no WITH OBJECT open: body and step run back to back,
// each statement still noted as the current one for error reports.
int TScrFun::tightLoop(TScrLin& l, Frame& f) {
    ScriptRuntime& rt = *rt_;
    xbase::Exec x{rt.engine(), nullptr, nullptr};
    TScrLin* const* body = l.tightBody.data();
    const std::size_t n = l.tightBody.size();
    const xbase::Node& step = l.bStep->root();
    TScrLin* next = l.nextLine;
    // A body of one in-place addition runs natively: nothing in it can fail,
    // so no statement needs noting until it hands back.
    if (n == 1 && xbase::fusedRounds(body[0]->bLine->root(), step, x) == 1) {
        f.current = next;
    } else {
        do {
            for (std::size_t k = 0; k < n; ++k) {
                f.current = body[k];
                body[k]->bLine->root().exec(x);
            }
            f.current = next;
        } while (step.test(x));
    }
    nState = code::Next;
    if (rt.enumIndex.size() > f.enumBase) rt.enumIndex.pop_back();
    return l.nJump;
}

Value TScrFun::GetVars() const {
    const ScriptRuntime& rt = rt_ ? *rt_ : oScript->runtime();
    std::vector<Value> rows;
    auto row = [&](const char* kind, const std::string& name, const Value& v) {
        rows.push_back(Value::array({Value::text(kind), Value::text(name), v}));
    };
    xbase::DynamicVariables& vars = const_cast<ScriptRuntime&>(rt).engine().variables();
    for (const ScrVar& p : rt.aPublics) {
        xbase::Binding* b = p.symbol ? vars.publicOf(p.symbol) : nullptr;
        row("Public", p.name, b ? b->value.deref() : p.value);
    }
    auto live = [&](const ScrVar& v) { return frame_ && v.symbol && v.symbol->top ? v.symbol->top->value.deref() : v.value; };
    for (const ScrVar& v : aParams) row("Param", v.name, live(v));
    for (const ScrVar& v : aStatics) row("Static", v.name, live(v));
    for (const ScrVar& v : aLocals) row("LOCAL", v.name, live(v));
    return Value::array(std::move(rows));
}

}  // namespace tallyra::scripting
