/*
 * Evaluates the tree nodes that the header does not define inline: array and hash indexing, the
 * general path of compound assignment, the logical operators, macros, message sends, code blocks
 * and repeated block calls. A variable's slot may hold a ref to a shared cell; boxed turns a plain
 * slot into one, so that by-reference arguments and block captures write to the same storage as
 * the variable. Calls push their arguments on the engine's value stack under a StackMark, which
 * pops them when the call returns or throws. Errors go through engine.raise, and its return value
 * is passed back as the node's result.
 */
#include "xbase/nodes.h"

#include "core/hashdata.h"
#include "xbase/errors.h"
#include "xbase/object.h"

namespace tallyra::xbase {

namespace {

// Only the first call creates a cell: the slot's value is copied into it and the slot becomes a
// ref. Later calls return the same ref, so every holder shares one cell.
Value boxed(Value& slot) {
    if (!slot.isRef()) {
        auto cell = std::make_shared<Value>(slot);
        slot = Value::ref(std::move(cell));
    }
    return slot;
}

// A non-logical value raises the Arg error with the given subcode and operator, and the handler's
// substitute is then read as a logical.
bool logicalOrError(Exec& x, const Value& v, int sub, const char* op) {
    if (v.isLogical()) return v.asLogical();
    return x.engine.raise(baseError(gencode::Arg, sub, op, {v})).asLogical();
}

// Arrays are 1-based and the index is truncated. With 3 items, n must lie in [1, 4), so 3.5 passes
// and reads items[2]. For a hash, a missing scalar key with autoAdd set stores the default and
// returns it. A missing key otherwise raises Bound, and any other container raises Arg.
Value indexGet(Engine& e, const Value& c, const Value& i) {
    if (ArrayData* a = c.arrayData()) {
        if (!i.isNumber()) return e.raise(baseError(gencode::Arg, subcode::ArrayAccess, "array access", {c, i}));
        double n = i.asNumber();
        if (n < 1 || n >= static_cast<double>(a->items.size()) + 1)
            return e.raise(baseError(gencode::Bound, subcode::BoundAccess, "array access", {c, i}));
        // deref, so an element holding a ref yields the referenced value.
        return a->items[static_cast<std::size_t>(n) - 1].deref();
    }
    if (HashData* h = c.hashData()) {
        if (Value* v = h->get(i)) return *v;
        if (h->autoAdd && (i.isText() || i.isNumber() || i.isDate() || i.isTimestamp() || i.isLogical())) {
            h->set(i, h->defaultValue);
            return h->defaultValue;
        }
        return e.raise(baseError(gencode::Bound, subcode::BoundAccess, "array access", {c, i}));
    }
    return e.raise(baseError(gencode::Arg, subcode::ArrayAccess, "array access", {c, i}));
}

// Same bounds as indexGet. A hash takes the key without any autoAdd check. When raise returns,
// nothing is stored.
void indexSet(Engine& e, const Value& c, const Value& i, Value v) {
    if (ArrayData* a = c.arrayData()) {
        if (!i.isNumber()) {
            e.raise(baseError(gencode::Arg, subcode::ArrayAssign, "array assign", {c, i}));
            return;
        }
        double n = i.asNumber();
        if (n < 1 || n >= static_cast<double>(a->items.size()) + 1) {
            e.raise(baseError(gencode::Bound, subcode::BoundAssign, "array assign", {c, i}));
            return;
        }
        // Overwrites the element itself, so a ref held there is replaced rather than written
        // through.
        a->items[static_cast<std::size_t>(n) - 1] = std::move(v);
        return;
    }
    if (HashData* h = c.hashData()) {
        h->set(i, std::move(v));
        return;
    }
    e.raise(baseError(gencode::Arg, subcode::ArrayAssign, "array assign", {c, i}));
}

}  // namespace

// Both kinds are checked by dynamic_cast. The bool from rounds maps to 1 or 0.
int fusedRounds(const Node& body, const Node& step, Exec& x) {
    auto* add = dynamic_cast<const DynAccumulateNode*>(&body);
    auto* counted = dynamic_cast<const CountedStepNode*>(&step);
    if (!add || !counted) return -1;
    return counted->rounds(*add, x) ? 1 : 0;
}

bool isPlain(const Node* n) {
    return dynamic_cast<const ConstNode*>(n) || dynamic_cast<const DynVarNode*>(n) ||
           dynamic_cast<const LocalNode*>(n) || dynamic_cast<const CellNode*>(n);
}

// Any other node leaves the kind Other, so plain() is false. constant_ points into the ConstNode,
// so the Operand must not outlive that node.
Operand::Operand(const Node* n) {
    if (auto* c = dynamic_cast<const ConstNode*>(n)) {
        kind_ = Kind::Constant;
        constant_ = &c->value();
    } else if (auto* d = dynamic_cast<const DynVarNode*>(n)) {
        kind_ = Kind::Dynamic;
        symbol_ = d->symbol();
    } else if (auto* l = dynamic_cast<const LocalNode*>(n)) {
        kind_ = Kind::Local;
        index_ = l->slot();
    } else if (auto* c2 = dynamic_cast<const CellNode*>(n)) {
        kind_ = Kind::Cell;
        index_ = c2->index();
    }
}

bool Node::test(Exec& x) const {
    Value v = eval(x);
    return logicalOrError(x, v, subcode::Conditional, "conditional");
}

// This default evaluates the target twice, once through eval and once through set. IndexNode and
// SendNode override it so that their sub-expressions run only once.
Value LvalueNode::modify(Exec& x, const std::function<Value(const Value&)>& f, bool answerOld) const {
    Value old = eval(x);
    Value nv = f(old);
    set(x, nv);
    return answerOld ? old : nv;
}

// Not a ref: a target that does not override this is passed by value even under @.
Value LvalueNode::makeRef(Exec& x) const { return eval(x); }

Value DynVarNode::undefined(Exec& x) const {
    return x.engine.raise(baseError(gencode::NoVar, subcode::NoVariable, sym_->name));
}

// The binding's own value becomes the shared cell, so the ref and the variable stay in step.
Value DynVarNode::makeRef(Exec& x) const {
    Binding* b = sym_->top;
    if (!b) return undefined(x);
    return boxed(b->value);
}

Value LocalNode::makeRef(Exec& x) const { return boxed(x.locals[slot_]); }

// Targets that are plain variables are read and written directly. Every other target goes through
// modify.
Value CompoundAssignNode::slow(Exec& x) const {
    if (op_ == Tok::Plus && (dyn_ || local_)) {
        // Text += text appends in place while the variable is the text's only
        // holder, so a loop building a long text stays linear.
        Value* slot = nullptr;
        if (local_) slot = &x.locals[local_->slot()];
        else if (Binding* b = dyn_->symbol()->top) slot = &b->value;
        if (slot && storageOf(*slot).isText()) {
            // Evaluating the right side can run arbitrary code that rebinds or changes the
            // variable, so the slot is looked up again instead of reusing slot.
            Value r = value_->eval(x);
            Value* again = local_ ? &x.locals[local_->slot()] : (dyn_->symbol()->top ? &dyn_->symbol()->top->value : nullptr);
            if (r.isText() && again && storageOf(*again).isText()) {
                Value& target = storageOf(*again);
                // The size is checked before the append, so an oversized result never exists.
                if (target.asText().size() + r.asText().size() > kMaxTextSize)
                    return x.engine.raise(baseError(gencode::StrOverflow, subcode::Plus, "+", {}, false));
                target.appendText(r.asText());
                return target;
            }
            // A right side that is not text, or a variable that stopped holding text, falls back
            // to the general operator on freshly read values.
            Value old = target_->eval(x);
            Value nv = arithmetic(x.engine, op_, old, r);
            target_->set(x, nv);
            return nv;
        }
    }
    if (dyn_ || local_) {
        Value old = target_->eval(x);
        Value r = value_->eval(x);
        // Number plus number uses the set decimals. Every other operator or kind goes through
        // arithmetic, which raises for bad kinds.
        Value nv = (op_ == Tok::Plus && old.isNumber() && r.isNumber()) ? addNumbers(old, r, x.engine.settings().decimals)
                                                                         : arithmetic(x.engine, op_, old, r);
        target_->set(x, nv);
        return nv;
    }
    // The value is evaluated inside f, after the old value is read, so an indexed target's
    // container and index are evaluated once and before the right side.
    return target_->modify(
        x, [&](const Value& old) { return arithmetic(x.engine, op_, old, value_->eval(x)); }, false);
}

// post_ chooses whether the old value (x++) or the new one (++x) is answered.
Value IncDecNode::eval(Exec& x) const {
    return target_->modify(x, [&](const Value& old) { return step(x.engine, old, delta_); }, post_);
}

// Short-circuit: when the left side is false, the right side is neither evaluated nor checked for
// being logical.
bool AndNode::test(Exec& x) const {
    if (!logicalOrError(x, l_->eval(x), subcode::And, ".AND.")) return false;
    return logicalOrError(x, r_->eval(x), subcode::And, ".AND.");
}

// Short-circuit: a true left side skips the right side.
bool OrNode::test(Exec& x) const {
    if (logicalOrError(x, l_->eval(x), subcode::Or, ".OR.")) return true;
    return logicalOrError(x, r_->eval(x), subcode::Or, ".OR.");
}

bool NotNode::test(Exec& x) const { return !logicalOrError(x, operand_->eval(x), subcode::Not, ".NOT."); }

// Every item but the last runs through exec, so no result is copied out. items_ must not be empty.
Value ListNode::eval(Exec& x) const {
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i]->exec(x);
    return items_.back()->eval(x);
}

// The last item's own test decides, so its conditional error applies.
bool ListNode::test(Exec& x) const {
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) items_[i]->exec(x);
    return items_.back()->test(x);
}

void ListNode::exec(Exec& x) const {
    for (const auto& n : items_) n->exec(x);
}

Value ArrayNode::eval(Exec& x) const {
    std::vector<Value> items;
    items.reserve(items_.size());
    // An omitted element becomes NIL.
    for (const auto& n : items_) items.push_back(n ? n->eval(x) : Value());
    return Value::array(std::move(items));
}

Value HashNode::eval(Exec& x) const {
    Value h = Value::hash();
    // pairs_ alternates key and value. An odd trailing item is skipped by the i + 1 bound, and
    // each key is evaluated before its value.
    for (std::size_t i = 0; i + 1 < pairs_.size(); i += 2) {
        Value k = pairs_[i]->eval(x);
        h.hashData()->set(k, pairs_[i + 1]->eval(x));
    }
    return h;
}

Value IndexNode::eval(Exec& x) const {
    // The container is evaluated before the index, for reads and writes alike.
    Value c = c_->eval(x);
    Value i = i_->eval(x);
    return indexGet(x.engine, c, i);
}

void IndexNode::set(Exec& x, Value v) const {
    Value c = c_->eval(x);
    Value i = i_->eval(x);
    indexSet(x.engine, c, i, std::move(v));
}

// The container and the index are evaluated once, and both the read and the write use them.
Value IndexNode::modify(Exec& x, const std::function<Value(const Value&)>& f, bool answerOld) const {
    Value c = c_->eval(x);
    Value i = i_->eval(x);
    Value old = indexGet(x.engine, c, i);
    Value nv = f(old);
    indexSet(x.engine, c, i, nv);
    return answerOld ? old : nv;
}

ArgList::ArgList(std::vector<NodePtr> args, std::vector<bool> byRef) : args_(std::move(args)), byRef_(std::move(byRef)) {}

void ArgList::evalInto(Exec& x, Value* base) const {
    // A null (omitted) argument leaves its slot as push left it.
    for (std::size_t k = 0; k < args_.size(); ++k)
        if (args_[k]) base[k] = args_[k]->eval(x);
}

namespace {
// The text a macro stands for; a value that is not text raises the macro error.
bool macroText(Exec& x, const Node& text, std::string& out, Value& failed) {
    Value t = text.eval(x);
    if (!t.isText()) {
        failed = x.engine.raise(baseError(gencode::Arg, subcode::Macro, "&", {t}));
        return false;
    }
    out = t.asText();
    return true;
}

// Trims only spaces, not tabs: "  f " gives "f", and an all-space text gives an empty one.
std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}
}  // namespace

// The name is resolved before the arguments are evaluated. An absorbed macro error returns the
// handler's value without calling anything.
Value MacroCallNode::eval(Exec& x) const {
    std::string name;
    Value failed;
    if (!macroText(x, *name_, name, failed)) return failed;
    Symbol* sym = x.engine.symbol(trimmed(name));
    StackMark mark(x.engine);
    Value* base = x.engine.push(args_.size());
    args_.evalInto(x, base);
    return x.engine.call(sym, base, args_.size());
}

// A fixed message is returned as is. A macro name is evaluated on every send, and null means its
// error was absorbed.
Symbol* SendNode::message(Exec& x) const {
    if (message_) return message_;
    std::string name;
    Value failed;
    if (!macroText(x, *macroName_, name, failed)) return nullptr;
    return x.engine.symbol(trimmed(name));
}

// An object that is not an XObject, or whose send declines, raises NoMethod with the object
// followed by the arguments.
Value SendNode::send(Exec& x, const Value& object, Symbol* msg) const {
    StackMark mark(x.engine);
    Value* base = x.engine.push(args_.size());
    args_.evalInto(x, base);
    Args args(x.engine, base, args_.size(), msg);
    if (auto* o = dynamic_cast<XObject*>(object.asObject())) {
        Value r;
        if (o->send(x.engine, *msg, args, r)) return r;
    }
    std::vector<Value> errArgs{object};
    for (int i = 0; i < args.count(); ++i) errArgs.push_back(args[i]);
    return x.engine.raise(baseError(gencode::NoMethod, subcode::NoMethod, msg->name, std::move(errArgs)));
}

Value SendNode::eval(Exec& x) const {
    Value object = object_->eval(x);
    Symbol* msg = message(x);
    // After an absorbed macro error the send yields NIL.
    if (!msg) return Value();
    return send(x, object, msg);
}

void SendNode::set(Exec& x, Value v) const {
    Value object = object_->eval(x);
    Symbol* msg = message(x);
    if (!msg) return;
    if (auto* o = dynamic_cast<XObject*>(object.asObject()))
        if (o->assign(x.engine, *msg, v)) return;
    // The failed assignment is reported under the message name prefixed with "_".
    x.engine.raise(baseError(gencode::NoVarMethod, subcode::NoAssign, "_" + msg->name, {object, v}));
}

// Reads through send, so the arguments are evaluated, then assigns the transformed value. Old or
// new is answered even when the assignment raised.
Value SendNode::modify(Exec& x, const std::function<Value(const Value&)>& f, bool answerOld) const {
    Value object = object_->eval(x);
    Symbol* msg = message(x);
    if (!msg) return Value();
    Value old = send(x, object, msg);
    Value nv = f(old);
    if (auto* o = dynamic_cast<XObject*>(object.asObject()))
        if (o->assign(x.engine, *msg, nv)) return answerOld ? old : nv;
    x.engine.raise(baseError(gencode::NoVarMethod, subcode::NoAssign, "_" + msg->name, {object, nv}));
    return answerOld ? old : nv;
}

std::shared_ptr<const Expression> MacroNode::compiled(Exec& x, Value& failed) const {
    std::string text;
    if (!macroText(x, *text_, text, failed)) return nullptr;
    // The suffix is appended before compiling, so "&v.x" compiles the variable's text followed by
    // ".x".
    text += suffix_;
    try {
        return x.engine.compileCached(text);
    } catch (const RuntimeError& e) {
        failed = x.engine.raise(e.info());
        return nullptr;
    }
}

Value MacroNode::eval(Exec& x) const {
    // A macro that names itself ("&(cM)" in cM) nests without end.
    Engine::Depth depth(x.engine);
    Value failed;
    auto e = compiled(x, failed);
    if (!e) return failed;
    return x.engine.eval(*e);
}

namespace {
// A compiled root that is not assignable raises a Syntax error carrying the macro's text and
// yields null.
const LvalueNode* macroTarget(Exec& x, const Expression& e) {
    auto* lv = dynamic_cast<const LvalueNode*>(&e.root());
    if (!lv) x.engine.raise(baseError(gencode::Syntax, subcode::Syntax, e.text(), {}, false));
    return lv;
}
}  // namespace

void MacroNode::set(Exec& x, Value v) const {
    Engine::Depth depth(x.engine);
    Value failed;
    auto e = compiled(x, failed);
    if (!e) return;
    if (const LvalueNode* lv = macroTarget(x, *e)) {
        // The target runs with no local slots or cells from the caller.
        Exec y{x.engine, nullptr, nullptr};
        lv->set(y, std::move(v));
    }
}

Value MacroNode::makeRef(Exec& x) const {
    Engine::Depth depth(x.engine);
    Value failed;
    auto e = compiled(x, failed);
    if (!e) return failed;
    if (const LvalueNode* lv = macroTarget(x, *e)) {
        Exec y{x.engine, nullptr, nullptr};
        return lv->makeRef(y);
    }
    return Value();
}

Value BadAliasNode::eval(Exec& x) const {
    return x.engine.raise(baseError(gencode::NoAlias, subcode::NoAlias, alias_));
}

// A capture from a local boxes the creating call's slot, so both sides share one cell. A capture
// from a cell shares the creating block's existing cell.
Value BlockNode::eval(Exec& x) const {
    Cells cells;
    cells.reserve(proto_->captures.size());
    for (const CaptureSource& c : proto_->captures) {
        if (c.fromLocal) cells.push_back(boxed(x.locals[c.index]).refCell());
        else cells.push_back((*x.cells)[static_cast<std::size_t>(c.index)]);
    }
    return Value::block(std::make_shared<BlockValue>(x.engine, proto_, std::move(cells)));
}

// Extra arguments beyond params are dropped. Missing ones and the other slots keep what push gave
// them. An empty body answers NIL.
Value BlockValue::call(const Value* args, std::size_t count) {
    Engine::Depth depth(engine_);
    engine_.poll();
    StackMark mark(engine_);
    Value* base = engine_.push(proto_->slots);
    std::size_t n = count < static_cast<std::size_t>(proto_->params) ? count : static_cast<std::size_t>(proto_->params);
    for (std::size_t i = 0; i < n; ++i) base[i] = args[i];
    Exec x{engine_, base, &cells_};
    const auto& body = proto_->body;
    if (body.empty()) return Value();
    for (std::size_t i = 0; i + 1 < body.size(); ++i) body[i]->exec(x);
    return body.back()->eval(x);
}

// A block that is not a BlockValue leaves compiled_ null, and isTrue then uses called. The frame
// stays pushed until the destructor.
BlockRepeater::BlockRepeater(Engine& e, const Value& block) : engine_(e), block_(block.deref()) {
    auto* compiled = dynamic_cast<BlockValue*>(block_.asBlock());
    if (!compiled) return;
    // The calls nest one level below the caller, as each would on its own.
    if (!engine_.enterCall()) Engine::Depth::tooDeep();
    try {
        frame_ = engine_.push(compiled->proto_->slots);
    } catch (...) {
        engine_.leaveCall();
        throw;
    }
    compiled_ = compiled;
    slots_ = compiled->proto_->slots;
    params_ = compiled->proto_->params;
    cells_ = &compiled->cells_;
    const auto& body = compiled->proto_->body;
    if (!body.empty()) {
        for (std::size_t i = 0; i + 1 < body.size(); ++i) before_.push_back(body[i].get());
        last_ = body.back().get();
    }
}

// Runs only for a compiled block, undoing the push and enterCall of the constructor.
BlockRepeater::~BlockRepeater() {
    if (!compiled_) return;
    engine_.popTo(frame_);
    engine_.leaveCall();
}

bool BlockRepeater::called(const Value& a, const Value& b) {
    // The general path: evalBlock runs the block as a normal call, and its answer is read as a
    // logical.
    Value args[2] = {a, b};
    return engine_.evalBlock(block_, args, 2).asLogical();
}

// What the last call left in the frame (values, cells a block made inside
// captured) goes: the parameters get the arguments, every other slot NIL.
void BlockRepeater::fill(const Value& a, const Value& b) {
    // With params 1 and slots 3, the frame becomes a, NIL, NIL, and b is dropped. With params 3,
    // slot 2 is NIL because only two arguments exist.
    for (int i = 0; i < slots_; ++i) {
        if (i < params_ && i < 2) frame_[i] = i == 0 ? a : b;
        else frame_[i] = Value();
    }
}

}  // namespace tallyra::xbase
