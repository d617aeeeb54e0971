/*
 * Builds an evaluator node tree from a parsed Ast, starting at compileAst. Compiler::compile
 * dispatches on each node's kind and recurses into its children. Every name goes through resolve,
 * which searches a chain of Scope objects; the root Scope holds the caller's LocalScope names.
 * While a code block's body compiles, the block pushes a Scope for its parameters, and each outer
 * local the body reads is recorded once in that Scope's captures. Assignments and two-item lists
 * are matched against fixed shapes and turned into accumulate or counted-step nodes, each of which
 * also carries the general node.
 */
#include "xbase/compiler.h"

#include <optional>

#include "xbase/errors.h"

namespace tallyra::xbase {

namespace {

using Kind = Ast::Kind;

// One level of local names: the outermost is the caller's LocalScope (or
// none), each code block adds one with its parameters.
struct Scope {
    Scope* parent = nullptr;
    // A name's position in this vector is the local slot index that resolve returns for it.
    std::vector<Symbol*> names;
    // Each entry says where a captured value comes from in the enclosing scope, either a local
    // slot or a cell, by index. The entry's position here is the cell index that CellNode uses.
    std::vector<CaptureSource> captures;
};

// Dynamic is the default and means no scope in the chain holds the name. Local indexes the current
// scope's names, and Cell indexes the current scope's captures.
struct Resolved {
    enum { Dynamic, Local, Cell } kind = Dynamic;
    int index = 0;
};

class Compiler {
public:
    Compiler(Engine& e, Scope* root) : e_(e), scope_(root) {}
    // Set when a Call names a symbol that has no function at compile time, and for every macro
    // call. Registering the function later does not clear it.
    bool callsUnknown = false;

    NodePtr compile(const Ast& a) {
        // Polled once per Ast node, so a very large tree still reaches the interrupt check.
        e_.poll();
        switch (a.kind) {
        case Kind::Const:
        case Kind::Empty: return std::make_unique<ConstNode>(a.value);
        case Kind::Var:
        case Kind::Memvar:
        case Kind::BadAlias:
        case Kind::Macro:
        case Kind::MacroExpr:
        case Kind::Index: return lvalue(a);
        case Kind::Send: return send(a);
        case Kind::Call: {
            Symbol* s = e_.symbol(a.name);
            if (!s->function) callsUnknown = true;
            return std::make_unique<CallNode>(s, args(a.kids, 0));
        }
        case Kind::MacroCall:
            callsUnknown = true;
            return std::make_unique<MacroCallNode>(macroText(*a.kids[0]), args(a.kids, 1));
        case Kind::Unary: return std::make_unique<NegateNode>(compile(*a.kids[0]));
        case Kind::Binary: {
            NodePtr l = compile(*a.kids[0]);
            NodePtr r = compile(*a.kids[1]);
            switch (a.op) {
            case Tok::Plus: case Tok::Minus: case Tok::Star: case Tok::Slash: case Tok::Percent: case Tok::Power:
                return std::make_unique<ArithmeticNode>(a.op, std::move(l), std::move(r));
            default:
                return std::make_unique<CompareNode>(a.op, std::move(l), std::move(r));
            }
        }
        case Kind::Assign: return assign(a);
        case Kind::IncDec:
            return std::make_unique<IncDecNode>(lvalue(*a.kids[0]), a.op == Tok::Inc ? 1 : -1, a.post);
        case Kind::And: return std::make_unique<AndNode>(compile(*a.kids[0]), compile(*a.kids[1]));
        case Kind::Or: return std::make_unique<OrNode>(compile(*a.kids[0]), compile(*a.kids[1]));
        case Kind::Not: return std::make_unique<NotNode>(compile(*a.kids[0]));
        case Kind::IIf:
            return std::make_unique<IIfNode>(compile(*a.kids[0]), compile(*a.kids[1]), compile(*a.kids[2]));
        case Kind::List: {
            // The counted-step shape is tried first; a null result falls through to the general
            // list.
            if (NodePtr counted = countedStep(a)) return counted;
            std::vector<NodePtr> items;
            for (const auto& k : a.kids) items.push_back(compile(*k));
            // A two-item list whose items are a compound assignment followed by a comparison is
            // fused into one node. The pointers are released only after both casts succeed, so
            // ownership passes to the typed pointers without a copy.
            if (items.size() == 2) {
                auto* step = dynamic_cast<CompoundAssignNode*>(items[0].get());
                auto* test = dynamic_cast<CompareNode*>(items[1].get());
                if (step && test) {
                    items[0].release();
                    items[1].release();
                    return std::make_unique<StepTestNode>(std::unique_ptr<CompoundAssignNode>(step),
                                                          std::unique_ptr<CompareNode>(test));
                }
            }
            return std::make_unique<ListNode>(std::move(items));
        }
        case Kind::ArrayLit: {
            std::vector<NodePtr> items;
            // An omitted element, as in {1,,3}, is kept as a null item so the array length still
            // counts it.
            for (const auto& k : a.kids) items.push_back(k->kind == Kind::Empty ? nullptr : compile(*k));
            return std::make_unique<ArrayNode>(std::move(items));
        }
        case Kind::HashLit: {
            std::vector<NodePtr> items;
            for (const auto& k : a.kids) items.push_back(compile(*k));
            return std::make_unique<HashNode>(std::move(items));
        }
        case Kind::Block: return block(a);
        // A by-reference marker is only valid as an argument, and args handles it before it would
        // reach compile. Anywhere else it is a syntax error, as is any kind the switch leaves out.
        case Kind::Ref: syntax(); break;
        }
        syntax();
    }

private:
    Engine& e_;
    Scope* scope_;

    [[noreturn]] void syntax() {
        throw RuntimeError(baseError(gencode::Syntax, subcode::Syntax, "", {}, false));
    }

    // Calling resolve is not read-only: a name found in an outer scope is added to the captures of
    // every block scope between, once each. Example: a name at slot 2 of the root, read from a
    // block inside a block. The outer block records {fromLocal, 2} as its cell 0, and the inner
    // block records {not fromLocal, 0}. Names in the root scope itself come back as Local, because
    // the root has no parent to capture from.
    Resolved resolve(Scope* s, Symbol* sym) {
        if (!s) return {};
        for (std::size_t i = 0; i < s->names.size(); ++i)
            if (s->names[i] == sym) return {Resolved::Local, static_cast<int>(i)};
        Resolved outer = resolve(s->parent, sym);
        if (outer.kind == Resolved::Dynamic) return outer;
        CaptureSource src{outer.kind == Resolved::Local, outer.index};
        for (std::size_t i = 0; i < s->captures.size(); ++i)
            if (s->captures[i].fromLocal == src.fromLocal && s->captures[i].index == src.index)
                return {Resolved::Cell, static_cast<int>(i)};
        s->captures.push_back(src);
        return {Resolved::Cell, static_cast<int>(s->captures.size() - 1)};
    }

    // A name without a local binding anywhere in the chain becomes a dynamic variable, looked up
    // at run time.
    std::unique_ptr<LvalueNode> variable(const std::string& name) {
        Symbol* sym = e_.symbol(name);
        Resolved r = resolve(scope_, sym);
        switch (r.kind) {
        case Resolved::Local: return std::make_unique<LocalNode>(r.index);
        case Resolved::Cell: return std::make_unique<CellNode>(r.index);
        default: return std::make_unique<DynVarNode>(sym);
        }
    }

    // The text a macro stands for: the variable (or expression) plus its suffix.
    NodePtr macroText(const Ast& m) {
        // A Macro with a suffix compiles to the variable's value joined to the suffix text through
        // the Plus node. A MacroExpr never takes a suffix.
        NodePtr text = compile(*m.kids[0]);
        if (m.kind == Kind::Macro && !m.suffix.empty())
            text = std::make_unique<ArithmeticNode>(Tok::Plus, std::move(text),
                                                    std::make_unique<ConstNode>(Value::text(m.suffix)));
        return text;
    }

    std::unique_ptr<LvalueNode> lvalue(const Ast& a) {
        switch (a.kind) {
        case Kind::Var: return variable(a.name);
        // A Memvar reference skips the scope chain, so it reaches the dynamic variable even when a
        // local of the same name exists.
        case Kind::Memvar: return std::make_unique<DynVarNode>(e_.symbol(a.name));
        case Kind::BadAlias: return std::make_unique<BadAliasNode>(a.name);
        case Kind::Macro: return std::make_unique<MacroNode>(compile(*a.kids[0]), a.suffix);
        case Kind::MacroExpr: return std::make_unique<MacroNode>(compile(*a.kids[0]), std::string());
        case Kind::Index: return std::make_unique<IndexNode>(compile(*a.kids[0]), compile(*a.kids[1]));
        case Kind::Send: {
            // A send that carries a call is not an assignable target.
            if (a.call) syntax();
            auto s = send(a);
            // send always returns a SendNode (see below), so the downcast matches the object
            // actually built.
            return std::unique_ptr<LvalueNode>(static_cast<SendNode*>(s.release()));
        }
        default: syntax();
        }
    }

    NodePtr send(const Ast& a) {
        NodePtr object = compile(*a.kids[0]);
        // Exactly one of msg and macroName is set: a fixed message name, or a macro computed when
        // the node runs.
        Symbol* msg = a.message ? nullptr : e_.symbol(a.name);
        NodePtr macroName = a.message ? macroText(*a.message) : nullptr;
        return std::make_unique<SendNode>(std::move(object), msg, std::move(macroName), args(a.kids, 1));
    }

    // out and byRef stay the same length, one entry per argument. An omitted argument, as in
    // f(a,,c), becomes a null node. An @ argument wraps its target's lvalue in a RefNode so the
    // callee can write back.
    ArgList args(const std::vector<std::unique_ptr<Ast>>& kids, std::size_t from) {
        std::vector<NodePtr> out;
        std::vector<bool> byRef;
        for (std::size_t i = from; i < kids.size(); ++i) {
            const Ast& k = *kids[i];
            if (k.kind == Kind::Empty) {
                out.push_back(nullptr);
                byRef.push_back(false);
            } else if (k.kind == Kind::Ref) {
                out.push_back(std::make_unique<RefNode>(lvalue(*k.kids[0])));
                byRef.push_back(true);
            } else {
                out.push_back(compile(k));
                byRef.push_back(false);
            }
        }
        return ArgList(std::move(out), std::move(byRef));
    }

    static bool sameVariable(const Ast& a, const Ast& b) {
        // Only plain Var or Memvar nodes with the same kind and name match, so a Var and a Memvar
        // with the same name do not.
        return a.kind == b.kind && (a.kind == Kind::Var || a.kind == Kind::Memvar) && a.name == b.name;
    }

    static Tok compoundOp(Tok t) {
        switch (t) {
        case Tok::PlusAssign: return Tok::Plus;
        case Tok::MinusAssign: return Tok::Minus;
        case Tok::StarAssign: return Tok::Star;
        case Tok::SlashAssign: return Tok::Slash;
        case Tok::PercentAssign: return Tok::Percent;
        case Tok::PowerAssign: return Tok::Power;
        // Tok::End marks a token with no arithmetic counterpart; accumulate then keeps the general
        // node.
        default: return Tok::End;
        }
    }

    // The symbol of a name that compiles to a private or public variable; null otherwise.
    Symbol* dynamicSymbol(const Ast& v) {
        if (v.kind == Kind::Memvar) return e_.symbol(v.name);
        if (v.kind != Kind::Var) return nullptr;
        Symbol* s = e_.symbol(v.name);
        // Through resolve, this check can add a capture when v is a local read from inside a
        // block.
        return resolve(scope_, s).kind == Resolved::Dynamic ? s : nullptr;
    }

    // A dynamic variable or a local slot (not a captured cell).
    std::optional<VarSlot> varSlot(const Ast& v) {
        // The result is either a dynamic symbol with local -1, or a null symbol with a local slot
        // index. Captured cells, macros and other kinds give nullopt.
        if (Symbol* s = dynamicSymbol(v)) return VarSlot{s, -1};
        if (v.kind != Kind::Var) return std::nullopt;
        Resolved r = resolve(scope_, e_.symbol(v.name));
        if (r.kind == Resolved::Local) return VarSlot{nullptr, r.index};
        return std::nullopt;
    }

    static bool wholeConstant(const Ast& v) {
        return v.kind == Kind::Const && v.value.isInteger();
    }

    // v := v + w, v += w (and minus) on a dynamic variable with a whole
    // constant or a dynamic variable as operand, as an in-place node.
    NodePtr accumulate(const Ast& target, Tok op, const Ast& operand, NodePtr general) {
        // The general node is always built by the caller and is returned unchanged whenever the
        // shape does not match; for example, Star and Slash are never turned into an in-place
        // node. A local target whose operand is a constant or a local becomes LocalAccumulateNode.
        // In that node the operand index is -1 when it carries the constant value. Example: with x
        // in slot 0, "x += 1" gives LocalAccumulateNode(0, -1, 1, false, general).
        std::optional<VarSlot> s = varSlot(target);
        if (!s || (op != Tok::Plus && op != Tok::Minus)) return general;
        if (!wholeConstant(operand) && !varSlot(operand)) return general;
        if (s->local >= 0) {
            std::optional<VarSlot> o = varSlot(operand);
            if (!o || o->local >= 0)
                return std::make_unique<LocalAccumulateNode>(s->local, o ? o->local : -1, o ? Value() : operand.value,
                                                             op == Tok::Minus, std::move(general));
        }
        // Reached for a dynamic target, or for a local target whose operand is dynamic.
        return std::make_unique<DynAccumulateNode>(*s, compile(operand), op == Tok::Minus, std::move(general));
    }

    // "i := i + k, i <= limit" (or >=) with i dynamic, k a whole constant and
    // the limit a constant or a dynamic variable: the counted loop's step.
    NodePtr countedStep(const Ast& list) {
        if (list.kids.size() != 2) return nullptr;
        const Ast& step = *list.kids[0];
        const Ast& test = *list.kids[1];
        if (step.kind != Kind::Assign || test.kind != Kind::Binary) return nullptr;
        if (test.op != Tok::LessEq && test.op != Tok::GreaterEq) return nullptr;
        const Ast& var = *step.kids[0];
        const Ast* k = nullptr;
        bool minus = false;
        if (step.op == Tok::Assign) {
            const Ast& v = *step.kids[1];
            if (v.kind != Kind::Binary || (v.op != Tok::Plus && v.op != Tok::Minus) || !sameVariable(var, *v.kids[0]))
                return nullptr;
            k = v.kids[1].get();
            minus = v.op == Tok::Minus;
        } else if (step.op == Tok::PlusAssign || step.op == Tok::MinusAssign) {
            k = step.kids[1].get();
            minus = step.op == Tok::MinusAssign;
        }
        // The compare must test the same variable that the step changes.
        if (!k || !sameVariable(var, *test.kids[0])) return nullptr;
        // A negative step reads "i := i + (-3)".
        bool negated = k->kind == Kind::Unary && wholeConstant(*k->kids[0]);
        if (!negated && !wholeConstant(*k)) return nullptr;
        std::optional<VarSlot> s = varSlot(var);
        const Ast& limit = *test.kids[1];
        // The limit may be any constant, not only a whole one.
        if (!s || (limit.kind != Kind::Const && !varSlot(limit))) return nullptr;
        double by = negated ? -k->kids[0]->value.asNumber() : k->value.asNumber();
        if (minus) by = -by;
        // The general form for every case the in-place step does not cover.
        std::vector<NodePtr> items;
        items.push_back(compile(step));
        items.push_back(compile(test));
        auto* stepNode = dynamic_cast<CompoundAssignNode*>(items[0].get());
        auto* testNode = dynamic_cast<CompareNode*>(items[1].get());
        NodePtr general;
        if (stepNode && testNode) {
            items[0].release();
            items[1].release();
            general = std::make_unique<StepTestNode>(std::unique_ptr<CompoundAssignNode>(stepNode),
                                                     std::unique_ptr<CompareNode>(testNode));
        } else {
            general = std::make_unique<ListNode>(std::move(items));
        }
        // A local counter with a constant or local limit runs entirely on slots. A dynamic limit,
        // or a dynamic counter, uses the compiled limit in CountedStepNode. Each node is told
        // whether the test is <=.
        if (s->local >= 0) {
            std::optional<VarSlot> l = limit.kind == Kind::Const ? std::nullopt : varSlot(limit);
            if (!l || l->local >= 0)
                return std::make_unique<LocalCountedStepNode>(s->local, by, l ? l->local : -1,
                                                              l ? Value() : limit.value, test.op == Tok::LessEq,
                                                              std::move(general));
        }
        return std::make_unique<CountedStepNode>(*s, by, compile(limit), test.op == Tok::LessEq, std::move(general));
    }

    NodePtr assign(const Ast& a) {
        const Ast& target = *a.kids[0];
        const Ast& value = *a.kids[1];
        if (a.op == Tok::Assign) {
            // x := x op y evaluates exactly as x op= y; the compound form is faster.
            if (value.kind == Kind::Binary && sameVariable(target, *value.kids[0]) &&
                (value.op == Tok::Plus || value.op == Tok::Minus || value.op == Tok::Star))
                return accumulate(target, value.op, *value.kids[1],
                                  std::make_unique<CompoundAssignNode>(lvalue(target), value.op, compile(*value.kids[1])));
            return std::make_unique<AssignNode>(lvalue(target), compile(value));
        }
        Tok op = compoundOp(a.op);
        // A compound operator that compoundOp maps to End still compiles, as a CompoundAssignNode
        // given Tok::End.
        return accumulate(target, op, value, std::make_unique<CompoundAssignNode>(lvalue(target), op, compile(value)));
    }

    NodePtr block(const Ast& a) {
        // The inner scope lives only for this call. Its parameters occupy slots 0 to n-1 of the
        // block's frame.
        Scope inner;
        inner.parent = scope_;
        for (const auto& p : a.params) inner.names.push_back(e_.symbol(p));
        Scope* saved = scope_;
        scope_ = &inner;
        auto proto = std::make_shared<BlockProto>();
        proto->params = static_cast<int>(a.params.size());
        proto->slots = proto->params;
        for (const auto& k : a.kids) proto->body.push_back(compile(*k));
        // scope_ is restored before the captures are moved out, so every capture recorded while
        // the body compiled is in the prototype.
        scope_ = saved;
        proto->captures = std::move(inner.captures);
        return std::make_unique<BlockNode>(std::move(proto));
    }
};

}  // namespace

// The root scope copies the LocalScope's names in order, so slot indexes match the Activation
// built for that scope. Without locals, every name that no block binds stays dynamic.
CompileResult compileAst(Engine& engine, const Ast& ast, const LocalScope* locals) {
    Scope root;
    if (locals) root.names = locals->names();
    Compiler c(engine, &root);
    CompileResult r;
    r.root = c.compile(ast);
    r.callsUnknown = c.callsUnknown;
    return r;
}

}  // namespace tallyra::xbase
