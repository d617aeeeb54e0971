// The evaluator: compiled expressions are trees of these nodes, each of which
// computes its value directly (no bytecode dispatch, no re-parsing). Variables
// are resolved at compile time to a local slot, a captured cell of a code
// block, or a symbol whose dynamic binding is one pointer away. Hot paths
// (number arithmetic, comparisons, assignment of dynamic variables) are inline.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "xbase/engine.h"
#include "xbase/lexer.h"
#include "xbase/operators.h"

namespace tallyra::xbase {

using Cells = std::vector<std::shared_ptr<Value>>;

// What a node needs while it runs: the engine, the running call's local slots
// and the cells the running code block captured.
struct Exec {
    Engine& engine;
    Value* locals;
    const Cells* cells;
};

// The storage a variable slot stands for: its cell when it was passed by
// reference or captured by a block, else itself.
inline Value& storageOf(Value& slot) { return slot.isRef() ? const_cast<Value&>(slot.deref()) : slot; }

class Node {
public:
    virtual ~Node() = default;
    virtual Value eval(Exec& x) const = 0;
    // The value as a condition; a value that is not logical raises the
    // conditional argument error.
    virtual bool test(Exec& x) const;
    // Evaluated for its effect only (a statement): no result is copied out.
    virtual void exec(Exec& x) const { (void)eval(x); }
    // Whether the value is .T. (anything else, logical or not, is false):
    // what a caller of a block that answers an order reads.
    virtual bool isTrue(Exec& x) const { return eval(x).asLogical(); }
    // The stored value of a constant or a variable, without a copy; null for
    // any other node (and for an undefined variable).
    virtual const Value* peek(Exec&) const { return nullptr; }
};
using NodePtr = std::unique_ptr<Node>;

// A constant or a variable: reading it has no side effect, so operators may
// look at it in place.
bool isPlain(const Node* n);

// An operand resolved once at compile time, so the hot paths read a constant
// or a variable without a virtual call or a copy.
class Operand {
public:
    Operand() = default;
    explicit Operand(const Node* n);
    bool plain() const { return kind_ != Kind::Other; }
    // The operand's value in place; null when it is not plain (or undefined).
    const Value* peek(Exec& x) const;

private:
    enum class Kind { Other, Constant, Dynamic, Local, Cell } kind_ = Kind::Other;
    const Value* constant_ = nullptr;
    Symbol* symbol_ = nullptr;
    int index_ = 0;
};

// Nodes that can be assigned, passed by reference and stepped.
class LvalueNode : public Node {
public:
    virtual void set(Exec& x, Value v) const = 0;
    // Reads, transforms and writes back, evaluating sub-expressions once.
    virtual Value modify(Exec& x, const std::function<Value(const Value&)>& f, bool answerOld) const;
    // A by-reference cell for @var.
    virtual Value makeRef(Exec& x) const;
};

class ConstNode final : public Node {
public:
    explicit ConstNode(Value v) : v_(std::move(v)) {}
    Value eval(Exec&) const override { return v_; }
    const Value* peek(Exec&) const override { return &v_; }
    const Value& value() const { return v_; }

private:
    Value v_;
};

// A private or public variable.
class DynVarNode final : public LvalueNode {
public:
    explicit DynVarNode(Symbol* s) : sym_(s) {}
    Value eval(Exec& x) const override {
        if (Binding* b = sym_->top) return b->value.deref();
        return undefined(x);
    }
    const Value* peek(Exec&) const override {
        Binding* b = sym_->top;
        return b ? &b->value.deref() : nullptr;
    }
    void set(Exec& x, Value v) const override {
        Binding* b = sym_->top;
        if (!b) b = &x.engine.variables().declarePrivate(sym_);
        storageOf(b->value) = std::move(v);
    }
    Value makeRef(Exec& x) const override;
    Symbol* symbol() const { return sym_; }

private:
    Value undefined(Exec& x) const;
    Symbol* sym_;
};

class LocalNode final : public LvalueNode {
public:
    explicit LocalNode(int slot) : slot_(slot) {}
    Value eval(Exec& x) const override { return x.locals[slot_].deref(); }
    const Value* peek(Exec& x) const override { return &x.locals[slot_].deref(); }
    void set(Exec& x, Value v) const override { storageOf(x.locals[slot_]) = std::move(v); }
    Value makeRef(Exec& x) const override;
    int slot() const { return slot_; }

private:
    int slot_;
};

// A local of an enclosing function or block, captured by a code block.
class CellNode final : public LvalueNode {
public:
    explicit CellNode(int index) : index_(index) {}
    int index() const { return index_; }
    Value eval(Exec& x) const override { return (*x.cells)[index_]->deref(); }
    const Value* peek(Exec& x) const override { return &(*x.cells)[index_]->deref(); }
    void set(Exec& x, Value v) const override { storageOf(*(*x.cells)[index_]) = std::move(v); }
    Value makeRef(Exec& x) const override { return Value::ref((*x.cells)[index_]); }

private:
    int index_;
};

inline const Value* Operand::peek(Exec& x) const {
    switch (kind_) {
    case Kind::Constant: return constant_;
    case Kind::Dynamic: return symbol_->top ? &symbol_->top->value.deref() : nullptr;
    case Kind::Local: return &x.locals[index_].deref();
    case Kind::Cell: return &(*x.cells)[static_cast<std::size_t>(index_)]->deref();
    default: return nullptr;
    }
}

// x := expr, with the fast path for the kinds of target the loops use.
class AssignNode final : public Node {
public:
    AssignNode(std::unique_ptr<LvalueNode> target, NodePtr value) : target_(std::move(target)), value_(std::move(value)) {
        dyn_ = dynamic_cast<DynVarNode*>(target_.get());
        local_ = dynamic_cast<LocalNode*>(target_.get());
    }
    Value eval(Exec& x) const override {
        Value v = value_->eval(x);
        store(x, v);
        return v;
    }
    void exec(Exec& x) const override { store(x, value_->eval(x)); }

private:
    void store(Exec& x, Value v) const {
        if (dyn_) {
            Binding* b = dyn_->symbol()->top;
            if (!b) b = &x.engine.variables().declarePrivate(dyn_->symbol());
            storageOf(b->value) = std::move(v);
        } else if (local_) {
            storageOf(x.locals[local_->slot()]) = std::move(v);
        } else {
            target_->set(x, std::move(v));
        }
    }
    std::unique_ptr<LvalueNode> target_;
    NodePtr value_;
    DynVarNode* dyn_ = nullptr;
    LocalNode* local_ = nullptr;
};

// x += expr and friends (also x := x + expr, which the compiler folds).
class CompoundAssignNode final : public Node {
public:
    CompoundAssignNode(std::unique_ptr<LvalueNode> target, Tok op, NodePtr value)
        : target_(std::move(target)), op_(op), value_(std::move(value)) {
        dyn_ = dynamic_cast<DynVarNode*>(target_.get());
        local_ = dynamic_cast<LocalNode*>(target_.get());
        valueOperand_ = Operand(value_.get());
        numericOp_ = (dyn_ || local_) && valueOperand_.plain() &&
                     (op_ == Tok::Plus || op_ == Tok::Minus || op_ == Tok::Star);
        if (dyn_) symbol_ = dyn_->symbol();
        if (local_) localSlot_ = local_->slot();
    }
    Value eval(Exec& x) const override {
        if (const Value* r = fast(x)) return *r;
        return slow(x);
    }
    void exec(Exec& x) const override {
        if (!fast(x)) slow(x);
    }

private:
    // Number op= number on a variable, computed in place; null when it does not apply.
    [[gnu::always_inline]] const Value* fast(Exec& x) const {
        if (!numericOp_) return nullptr;
        Value* slot;
        if (local_) {
            slot = &x.locals[localSlot_];
        } else {
            Binding* b = symbol_->top;
            if (!b) return nullptr;
            slot = &b->value;
        }
        Value& st = storageOf(*slot);
        const Value* r = valueOperand_.peek(x);
        if (!r || !st.isNumber() || !r->isNumber()) return nullptr;
        double a = st.asNumber(), b = r->asNumber();
        double n = op_ == Tok::Plus ? a + b : op_ == Tok::Minus ? a - b : a * b;
        if (st.isInteger() && r->isInteger() && std::fabs(n) < kMaxExactInteger) {
            st.setNumber(n, true);
        } else {
            int da = decimalsOf(st), db = decimalsOf(*r);
            int dec = op_ == Tok::Star ? ((da < 0 || db < 0) ? -1 : da + db) : mergeDecimals(da, db);
            st.setNumber(n, false, computedDecimals(dec, x.engine.settings().decimals));
        }
        return &st;
    }
    [[gnu::noinline]] Value slow(Exec& x) const;
    std::unique_ptr<LvalueNode> target_;
    Tok op_;
    NodePtr value_;
    Operand valueOperand_;
    bool numericOp_ = false;
    Symbol* symbol_ = nullptr;
    int localSlot_ = 0;
    DynVarNode* dyn_ = nullptr;
    LocalNode* local_ = nullptr;
};

class IncDecNode final : public Node {
public:
    IncDecNode(std::unique_ptr<LvalueNode> target, int delta, bool post)
        : target_(std::move(target)), delta_(delta), post_(post) {}
    Value eval(Exec& x) const override;

private:
    std::unique_ptr<LvalueNode> target_;
    int delta_;
    bool post_;
};

class ArithmeticNode final : public Node {
public:
    ArithmeticNode(Tok op, NodePtr l, NodePtr r) : op_(op), l_(std::move(l)), r_(std::move(r)), lo_(l_.get()), ro_(r_.get()) {
        plain_ = lo_.plain() && ro_.plain();
    }
    Value eval(Exec& x) const override {
        if (plain_) {
            const Value* pa = lo_.peek(x);
            const Value* pb = ro_.peek(x);
            if (pa && pb) return compute(x, *pa, *pb);
        }
        Value a = l_->eval(x);
        Value b = r_->eval(x);
        return compute(x, a, b);
    }

private:
    Value compute(Exec& x, const Value& a, const Value& b) const {
        if (a.isNumber() && b.isNumber()) {
            const int setDecimals = x.engine.settings().decimals;
            if (op_ == Tok::Plus) return addNumbers(a, b, setDecimals);
            if (op_ == Tok::Minus) return subNumbers(a, b, setDecimals);
            if (op_ == Tok::Star) return mulNumbers(a, b, setDecimals);
        }
        return arithmetic(x.engine, op_, a, b);
    }
    bool plain_ = false;
    Tok op_;
    NodePtr l_, r_;
    Operand lo_, ro_;
};

class NegateNode final : public Node {
public:
    explicit NegateNode(NodePtr operand) : operand_(std::move(operand)) {}
    Value eval(Exec& x) const override { return negate(x.engine, operand_->eval(x)); }

private:
    NodePtr operand_;
};

class CompareNode final : public Node {
public:
    CompareNode(Tok op, NodePtr l, NodePtr r) : op_(op), l_(std::move(l)), r_(std::move(r)), lo_(l_.get()), ro_(r_.get()) {
        plain_ = lo_.plain() && ro_.plain();
    }
    Value eval(Exec& x) const override { return Value::logical(test(x)); }
    bool isTrue(Exec& x) const override { return quickTest(x); }
    // Two plain numbers compared inline; anything else goes the general way.
    [[gnu::always_inline]] bool quickTest(Exec& x) const {
        if (plain_) {
            const Value* pa = lo_.peek(x);
            const Value* pb = ro_.peek(x);
            if (pa && pb && pa->isNumber() && pb->isNumber()) return numbers(pa->asNumber(), pb->asNumber());
        }
        return test(x);
    }
    bool test(Exec& x) const override {
        if (plain_) {
            const Value* pa = lo_.peek(x);
            const Value* pb = ro_.peek(x);
            if (pa && pb) {
                if (pa->isNumber() && pb->isNumber()) return numbers(pa->asNumber(), pb->asNumber());
                return truth(x, compare(x.engine, op_, *pa, *pb));
            }
        }
        Value a = l_->eval(x);
        Value b = r_->eval(x);
        if (a.isNumber() && b.isNumber()) return numbers(a.asNumber(), b.asNumber());
        return truth(x, compare(x.engine, op_, a, b));
    }

private:
    // A handler's substitute for a failed comparison is taken as a condition.
    static bool truth(Exec&, const Value& v) { return v.asLogical(); }
    bool plain_ = false;
    bool numbers(double a, double b) const {
        switch (op_) {
        case Tok::Eq: case Tok::ExactEq: return a == b;
        case Tok::NotEq: return a != b;
        case Tok::Less: return a < b;
        case Tok::LessEq: return a <= b;
        case Tok::Greater: return a > b;
        case Tok::GreaterEq: return a >= b;
        default: return false;
        }
    }
    Tok op_;
    NodePtr l_, r_;
    Operand lo_, ro_;
};

class AndNode final : public Node {
public:
    AndNode(NodePtr l, NodePtr r) : l_(std::move(l)), r_(std::move(r)) {}
    Value eval(Exec& x) const override { return Value::logical(test(x)); }
    bool isTrue(Exec& x) const override { return test(x); }
    bool test(Exec& x) const override;

private:
    NodePtr l_, r_;
};

class OrNode final : public Node {
public:
    OrNode(NodePtr l, NodePtr r) : l_(std::move(l)), r_(std::move(r)) {}
    Value eval(Exec& x) const override { return Value::logical(test(x)); }
    bool isTrue(Exec& x) const override { return test(x); }
    bool test(Exec& x) const override;

private:
    NodePtr l_, r_;
};

class NotNode final : public Node {
public:
    explicit NotNode(NodePtr operand) : operand_(std::move(operand)) {}
    Value eval(Exec& x) const override { return Value::logical(test(x)); }
    bool isTrue(Exec& x) const override { return test(x); }
    bool test(Exec& x) const override;

private:
    NodePtr operand_;
};

class IIfNode final : public Node {
public:
    IIfNode(NodePtr c, NodePtr a, NodePtr b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Exec& x) const override { return c_->test(x) ? a_->eval(x) : b_->eval(x); }

private:
    NodePtr c_, a_, b_;
};

// "i += step, i <= limit": the step-and-test of a counted loop, with both
// parts called directly (they are final classes, so the calls inline).
class StepTestNode final : public Node {
public:
    StepTestNode(std::unique_ptr<CompoundAssignNode> step, std::unique_ptr<CompareNode> test)
        : step_(std::move(step)), test_(std::move(test)) {}
    bool test(Exec& x) const override {
        step_->exec(x);
        return test_->quickTest(x);
    }
    Value eval(Exec& x) const override { return Value::logical(test(x)); }
    void exec(Exec& x) const override { (void)test(x); }

private:
    std::unique_ptr<CompoundAssignNode> step_;
    std::unique_ptr<CompareNode> test_;
};

// A variable the in-place nodes below work on: a private or public one (by
// its symbol) or a local slot.
struct VarSlot {
    Symbol* symbol = nullptr;
    int local = -1;
    // Its stored value; null for an undeclared dynamic variable.
    [[gnu::always_inline]] Value* at(Exec& x) const {
        if (local >= 0) return &x.locals[local];
        Binding* b = symbol->top;
        return b ? &b->value : nullptr;
    }
};

// "v := v + w" (and v += w, v -= w) on a variable with a plain operand, both
// whole numbers: added in place. Anything else (other kinds, a by-reference
// variable, a result past 2^53) goes the general way.
class DynAccumulateNode final : public Node {
public:
    DynAccumulateNode(VarSlot target, NodePtr operand, bool subtract, NodePtr general)
        : target_(target), operandNode_(std::move(operand)), operand_(operandNode_.get()), subtract_(subtract),
          general_(std::move(general)) {}
    void exec(Exec& x) const override {
        if (!fast(x)) general_->exec(x);
    }
    Value eval(Exec& x) const override {
        if (fast(x)) return *target_.at(x);
        return general_->eval(x);
    }
    // Changes nothing when it answers false.
    [[gnu::always_inline]] bool fast(Exec& x) const {
        Value* st = target_.at(x);
        if (!st) return false;
        const Value* r = operand_.peek(x);
        if (!r || !st->isInteger() || !r->isInteger()) return false;
        double n = subtract_ ? st->asNumber() - r->asNumber() : st->asNumber() + r->asNumber();
        if (!(std::fabs(n) < kMaxExactInteger)) return false;
        st->setIntegral(n);
        return true;
    }

    Value* target(Exec& x) const { return target_.at(x); }
    const Value* operand(Exec& x) const { return operand_.peek(x); }
    bool subtracts() const { return subtract_; }

private:
    VarSlot target_;
    NodePtr operandNode_;
    Operand operand_;
    bool subtract_;
    NodePtr general_;
};

// "i := i + k, i <= limit" of a counted loop on a variable with a whole
// constant step: stepped and tested in place. Anything else goes through the
// general step-and-test.
class CountedStepNode final : public Node {
public:
    CountedStepNode(VarSlot var, double step, NodePtr limit, bool ascending, NodePtr general)
        : var_(var), step_(step), limitNode_(std::move(limit)), limit_(limitNode_.get()), ascending_(ascending),
          general_(std::move(general)) {}
    bool test(Exec& x) const override { return step(x); }
    Value eval(Exec& x) const override { return Value::logical(step(x)); }
    void exec(Exec& x) const override { (void)step(x); }
    // Rounds of "body; this" while the body adds in place: answers true when
    // this test ended the loop, false at the start of a round the body could
    // not do in place (the caller goes on the general way from there).
    bool rounds(const DynAccumulateNode& body, Exec& x) const {
        // Nothing but these two runs meanwhile, so the variables stay where
        // they are: found once, then read and written in place each round.
        Value* acc = body.target(x);
        const Value* add = body.operand(x);
        Value* var = var_.at(x);
        const Value* lim = limit_.peek(x);
        if (!acc || !add || !var || !lim) {
            for (;;) {
                if (!body.fast(x)) return false;
                if (!step(x)) return true;
            }
        }
        const bool subtract = body.subtracts();
        // No two of them the same variable: the rounds run in registers.
        if (acc != var && acc != add && acc != lim && var != lim) {
            switch (inRegisters(acc, add, var, lim, subtract)) {
            case Stop::Ended: return true;
            case Stop::BeforeBody: return false;
            case Stop::BeforeStep:
                if (!step(x)) return true;
                break;
            case Stop::NotWhole: break;
            }
        }
        for (;;) {
            if (!acc->isInteger() || !add->isInteger()) return false;
            double n = subtract ? acc->asNumber() - add->asNumber() : acc->asNumber() + add->asNumber();
            if (!(std::fabs(n) < kMaxExactInteger)) return false;
            acc->setIntegral(n);
            if (!var->isInteger() || !lim->isNumber()) {
                if (!step(x)) return true;
                continue;
            }
            double i = var->asNumber() + step_;
            if (!(std::fabs(i) < kMaxExactInteger)) {
                if (!step(x)) return true;
                continue;
            }
            var->setIntegral(i);
            if (!(ascending_ ? i <= lim->asNumber() : i >= lim->asNumber())) return true;
        }
    }

private:
    // Where the rounds in registers stopped: the loop ended; at the start of
    // a round the body cannot do in place; after the body of a round whose
    // step must go the general way; or before anything, a value not being a
    // whole number.
    enum class Stop { Ended, BeforeBody, BeforeStep, NotWhole };
    // The rounds with the sum, the counter and the limit held in registers
    // (nothing else runs meanwhile, so nothing else reads them), written
    // back when they stop.
    Stop inRegisters(Value* acc, const Value* add, Value* var, const Value* lim, bool subtract) const {
        if (!acc->isInteger() || !add->isInteger() || !var->isInteger() || !lim->isNumber()) return Stop::NotWhole;
        const bool addCounter = add == var;
        const double k = add->asNumber(), limit = lim->asNumber();
        double n = acc->asNumber(), i = var->asNumber();
        bool moved = false;  // a whole round done here
        for (;;) {
            const double a = addCounter ? i : k;
            const double sum = subtract ? n - a : n + a;
            if (!(std::fabs(sum) < kMaxExactInteger)) {
                if (moved) {
                    acc->setIntegral(n);
                    var->setIntegral(i);
                }
                return Stop::BeforeBody;
            }
            n = sum;
            const double next = i + step_;
            if (!(std::fabs(next) < kMaxExactInteger)) {
                acc->setIntegral(n);
                if (moved) var->setIntegral(i);
                return Stop::BeforeStep;
            }
            i = next;
            moved = true;
            if (!(ascending_ ? i <= limit : i >= limit)) {
                acc->setIntegral(n);
                var->setIntegral(i);
                return Stop::Ended;
            }
        }
    }
    [[gnu::always_inline]] bool step(Exec& x) const {
        if (Value* st = var_.at(x)) {
            const Value* lim = limit_.peek(x);
            if (st->isInteger() && lim && lim->isNumber()) {
                double n = st->asNumber() + step_;
                if (std::fabs(n) < kMaxExactInteger) {
                    st->setIntegral(n);
                    return ascending_ ? n <= lim->asNumber() : n >= lim->asNumber();
                }
            }
        }
        return general_->test(x);
    }
    VarSlot var_;
    double step_;
    NodePtr limitNode_;
    Operand limit_;
    bool ascending_;
    NodePtr general_;
};

// The same two on local slots only (the operand and the limit a whole
// constant or a slot): no lookup at all. A by-reference slot is not a whole
// number, so it goes the general way.
class LocalAccumulateNode final : public Node {
public:
    LocalAccumulateNode(int target, int operandSlot, Value constant, bool subtract, NodePtr general)
        : target_(target), operand_(operandSlot), constant_(std::move(constant)), subtract_(subtract),
          general_(std::move(general)) {}
    void exec(Exec& x) const override {
        if (!fast(x)) general_->exec(x);
    }
    Value eval(Exec& x) const override {
        if (fast(x)) return x.locals[target_];
        return general_->eval(x);
    }

private:
    [[gnu::always_inline]] bool fast(Exec& x) const {
        Value& st = x.locals[target_];
        const Value& r = operand_ >= 0 ? x.locals[operand_] : constant_;
        if (!st.isInteger() || !r.isInteger()) return false;
        double n = subtract_ ? st.asNumber() - r.asNumber() : st.asNumber() + r.asNumber();
        if (!(std::fabs(n) < kMaxExactInteger)) return false;
        st.setIntegral(n);
        return true;
    }
    int target_;
    int operand_;  // -1: the constant
    Value constant_;
    bool subtract_;
    NodePtr general_;
};

class LocalCountedStepNode final : public Node {
public:
    LocalCountedStepNode(int var, double step, int limitSlot, Value limit, bool ascending, NodePtr general)
        : var_(var), step_(step), limitSlot_(limitSlot), limit_(std::move(limit)), ascending_(ascending),
          general_(std::move(general)) {}
    bool test(Exec& x) const override {
        Value& st = x.locals[var_];
        const Value& lim = limitSlot_ >= 0 ? x.locals[limitSlot_] : limit_;
        if (st.isInteger() && lim.isNumber()) {
            double n = st.asNumber() + step_;
            if (std::fabs(n) < kMaxExactInteger) {
                st.setIntegral(n);
                return ascending_ ? n <= lim.asNumber() : n >= lim.asNumber();
            }
        }
        return general_->test(x);
    }
    Value eval(Exec& x) const override { return Value::logical(test(x)); }
    void exec(Exec& x) const override { (void)test(x); }

private:
    int var_;
    double step_;
    int limitSlot_;  // -1: the constant
    Value limit_;
    bool ascending_;
    NodePtr general_;
};

// Runs a counted loop whose body is one in-place addition and whose step is
// a counted step, round after round without leaving C++: 1 when the loop
// ended, 0 when the general way must go on from the start of a round, -1
// when the nodes are not of those kinds.
int fusedRounds(const Node& body, const Node& step, Exec& x);

// e1, e2, ...: every expression in order, the last one's value.
class ListNode final : public Node {
public:
    explicit ListNode(std::vector<NodePtr> items) : items_(std::move(items)) {}
    Value eval(Exec& x) const override;
    bool test(Exec& x) const override;
    void exec(Exec& x) const override;

private:
    std::vector<NodePtr> items_;
};

class ArrayNode final : public Node {
public:
    explicit ArrayNode(std::vector<NodePtr> items) : items_(std::move(items)) {}
    Value eval(Exec& x) const override;

private:
    std::vector<NodePtr> items_;  // null for an omitted element
};

class HashNode final : public Node {
public:
    explicit HashNode(std::vector<NodePtr> pairs) : pairs_(std::move(pairs)) {}
    Value eval(Exec& x) const override;

private:
    std::vector<NodePtr> pairs_;
};

class IndexNode final : public LvalueNode {
public:
    IndexNode(NodePtr c, NodePtr i) : c_(std::move(c)), i_(std::move(i)) {}
    Value eval(Exec& x) const override;
    void set(Exec& x, Value v) const override;
    Value modify(Exec& x, const std::function<Value(const Value&)>& f, bool answerOld) const override;

private:
    NodePtr c_, i_;
};

// Arguments pushed on the engine's value stack for a call; popped on exit.
class ArgList {
public:
    ArgList() = default;
    explicit ArgList(std::vector<NodePtr> args, std::vector<bool> byRef);
    int size() const { return static_cast<int>(args_.size()); }
    // Evaluates into `base` (size() slots).
    void evalInto(Exec& x, Value* base) const;

private:
    std::vector<NodePtr> args_;  // null for an omitted argument
    std::vector<bool> byRef_;
};

class StackMark {
public:
    explicit StackMark(Engine& e) : e_(e), mark_(e.stackTop()) {}
    ~StackMark() { e_.popTo(mark_); }

private:
    Engine& e_;
    Value* mark_;
};

class CallNode final : public Node {
public:
    CallNode(Symbol* s, ArgList args) : sym_(s), args_(std::move(args)) {}
    Value eval(Exec& x) const override {
        StackMark mark(x.engine);
        Value* base = x.engine.push(args_.size());
        args_.evalInto(x, base);
        return x.engine.call(sym_, base, args_.size());
    }

private:
    Symbol* sym_;
    ArgList args_;
};

// &name(...) and &(expr)(...): the function named by a text.
class MacroCallNode final : public Node {
public:
    MacroCallNode(NodePtr name, ArgList args) : name_(std::move(name)), args_(std::move(args)) {}
    Value eval(Exec& x) const override;

private:
    NodePtr name_;
    ArgList args_;
};

// obj:message, obj:method(...), obj:member := v.
class SendNode final : public LvalueNode {
public:
    SendNode(NodePtr object, Symbol* message, NodePtr macroName, ArgList args)
        : object_(std::move(object)), message_(message), macroName_(std::move(macroName)), args_(std::move(args)) {}
    Value eval(Exec& x) const override;
    void set(Exec& x, Value v) const override;
    Value modify(Exec& x, const std::function<Value(const Value&)>& f, bool answerOld) const override;

private:
    Symbol* message(Exec& x) const;
    Value send(Exec& x, const Value& object, Symbol* message) const;
    NodePtr object_;
    Symbol* message_;
    NodePtr macroName_;
    ArgList args_;
};

// &var.suffix and &(expr): the text is compiled (once per distinct text) and evaluated.
class MacroNode final : public LvalueNode {
public:
    MacroNode(NodePtr text, std::string suffix) : text_(std::move(text)), suffix_(std::move(suffix)) {}
    Value eval(Exec& x) const override;
    void set(Exec& x, Value v) const override;
    Value makeRef(Exec& x) const override;
    // The macro's text, or null after an error the handler absorbed (with its value in `failed`).
    std::shared_ptr<const Expression> compiled(Exec& x, Value& failed) const;

private:
    NodePtr text_;
    std::string suffix_;
};

// alias->field: no work areas exist here.
class BadAliasNode final : public LvalueNode {
public:
    explicit BadAliasNode(std::string alias) : alias_(std::move(alias)) {}
    Value eval(Exec& x) const override;
    void set(Exec& x, Value v) const override { eval(x); }

private:
    std::string alias_;
};

// @var in an argument list.
class RefNode final : public Node {
public:
    explicit RefNode(std::unique_ptr<LvalueNode> target) : target_(std::move(target)) {}
    Value eval(Exec& x) const override { return target_->makeRef(x); }

private:
    std::unique_ptr<LvalueNode> target_;
};

// Where a code block finds a captured variable when it is created.
struct CaptureSource {
    bool fromLocal;  // a slot of the creating call, else one of its own cells
    int index;
};

struct BlockProto {
    int params = 0;
    int slots = 0;
    std::vector<CaptureSource> captures;
    std::vector<NodePtr> body;
    std::string text;
};

// {|params| body}: each evaluation makes a new block value with its captures.
class BlockNode final : public Node {
public:
    explicit BlockNode(std::shared_ptr<const BlockProto> proto) : proto_(std::move(proto)) {}
    Value eval(Exec& x) const override;

private:
    std::shared_ptr<const BlockProto> proto_;
};

class BlockValue final : public CodeBlock {
public:
    BlockValue(Engine& e, std::shared_ptr<const BlockProto> proto, Cells cells)
        : engine_(e), proto_(std::move(proto)), cells_(std::move(cells)) {}
    Value eval(const std::vector<Value>& args) override { return call(args.data(), args.size()); }
    Value call(const Value* args, std::size_t count) override;
    const std::string& text() const { return proto_->text; }

private:
    friend class BlockRepeater;
    Engine& engine_;
    std::shared_ptr<const BlockProto> proto_;
    Cells cells_;
};

// One block called many times in a row (a sort's comparisons): its frame on
// the value stack is made once and, before each call, filled as a fresh call
// finds it (the arguments, then NIL). Blocks made in C++ are called the usual way.
class BlockRepeater {
public:
    BlockRepeater(Engine& e, const Value& block);
    ~BlockRepeater();
    BlockRepeater(const BlockRepeater&) = delete;
    BlockRepeater& operator=(const BlockRepeater&) = delete;
    // Whether the block answers .T. for (a, b).
    bool isTrue(const Value& a, const Value& b) {
        if (!compiled_) return called(a, b);
        engine_.poll();
        Value* f = frame_;
        if (params_ >= 2 && slots_ == 2) {
            f[0] = a;
            f[1] = b;
        } else {
            fill(a, b);
        }
        Exec x{engine_, f, cells_};
        if (last_ == nullptr) return false;
        for (const Node* n : before_) n->exec(x);
        return last_->isTrue(x);
    }

private:
    bool called(const Value& a, const Value& b);
    void fill(const Value& a, const Value& b);
    Engine& engine_;
    Value block_;  // held for the calls
    BlockValue* compiled_ = nullptr;
    Value* frame_ = nullptr;
    const Cells* cells_ = nullptr;
    std::vector<const Node*> before_;  // the body's expressions before the last
    const Node* last_ = nullptr;
    int slots_ = 0;
    int params_ = 0;
};

}  // namespace tallyra::xbase
