/*
 * Runs the xBase engine. It keeps a registry of functions keyed by symbol, with a mask of denied
 * flags, and one fixed value stack from which calls and Activations take slots in LIFO order.
 * Compilation goes through a bounded cache of texts, and each evaluation entry point first checks
 * that the expression's slot count fits the locals it was given. Failures go through raise, which
 * runs the error block and either returns its substitute or throws RuntimeError. Call depth is
 * bounded both by a count and by how much of the thread's machine stack remains.
 */
#include "xbase/engine.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "core/errorblock.h"
#include "core/text.h"
#include "xbase/compiler.h"
#include "xbase/errors.h"
#include "xbase/library.h"
#include "xbase/nodes.h"
#include "xbase/parser.h"

namespace tallyra::xbase {

namespace {
// Values on the engine's stack: arguments and locals of every running call.
constexpr int kStackSize = 1 << 16;
// Distinct macro texts kept compiled before the cache starts over.
constexpr std::size_t kMacroCacheSize = 4096;
// An error raised while the error block handles one may nest this deep.
constexpr int kMaxErrorNesting = 8;

class NativeBlock final : public CodeBlock {
public:
    // Both eval and call forward to the same function: eval passes the vector's data and size, and
    // call passes its arguments through unchanged.
    explicit NativeBlock(std::function<Value(const Value*, std::size_t)> f) : f_(std::move(f)) {}
    Value eval(const std::vector<Value>& args) override { return f_(args.data(), args.size()); }
    Value call(const Value* args, std::size_t n) override { return f_(args, n); }

private:
    std::function<Value(const Value*, std::size_t)> f_;
};

// The address below which a call refuses to go deeper: the thread's stack
// end plus a reserve for what runs between two calls (an expression of the
// tallest tree the parser allows, a dialog). Calls nest at most
// kMaxCallDepth deep, but each can hold a tall expression; 0 when unknown.
std::uintptr_t callFloor() {
    // Computed once per thread, because stacks differ between threads. The stack grows down from
    // low+size, so the floor lies a reserve above low. The reserve is a quarter of the stack,
    // capped at 4 MiB: an 8 MiB stack reserves 2 MiB. If the attributes cannot be read, the floor
    // stays 0 and enterCall never trips on it.
    thread_local const std::uintptr_t floor = [] {
        std::uintptr_t f = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return f;
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0 && low)
            f = reinterpret_cast<std::uintptr_t>(low) + std::min<std::size_t>(size / 4, std::size_t{4} << 20);
        pthread_attr_destroy(&attr);
        return f;
    }();
    return floor;
}
}  // namespace

Value nativeBlock(std::function<Value(const Value*, std::size_t)> f) {
    return Value::block(std::make_shared<NativeBlock>(std::move(f)));
}

// Args -----------------------------------------------------------------------

const Value& Args::operator[](int i) const {
    static const Value nil;
    // A missing argument reads as nil, so isNil(i) is true past count(). deref looks through a
    // by-reference argument.
    return i >= 0 && i < count_ ? base_[i].deref() : nil;
}

const Value& Args::raw(int i) const {
    static const Value nil;
    return i >= 0 && i < count_ ? base_[i] : nil;
}

void Args::setRef(int i, Value v) const {
    // Does nothing when the index is out of range or the argument was passed by value.
    if (i >= 0 && i < count_ && base_[i].isRef()) storageOf(base_[i]) = std::move(v);
}

const std::string& Args::name() const {
    static const std::string none;
    return name_ ? name_->name : none;
}

long long Args::integer(int i, long long def) const {
    // A NaN answers the default. The bounds keep the cast within long long's range of about
    // ±9.22e18, so 1e19 becomes 9200000000000000000.
    if (!isNumber(i)) return def;
    double d = (*this)[i].asNumber();
    if (d != d) return def;
    if (d > 9.2e18) return static_cast<long long>(9.2e18);
    if (d < -9.2e18) return static_cast<long long>(-9.2e18);
    return static_cast<long long>(d);
}

Value Args::argError(int subCode) const {
    std::vector<Value> args;
    // The error carries the argument values with references looked through.
    for (int i = 0; i < count_; ++i) args.push_back(base_[i].deref());
    return engine_.raise(baseError(gencode::Arg, subCode, name(), std::move(args)));
}

// LocalScope, Expression, Activation ----------------------------------------

int LocalScope::add(Symbol* s) {
    // A name added twice keeps its first slot, so the slot count grows only for new names.
    int i = find(s);
    if (i >= 0) return i;
    names_.push_back(s);
    return static_cast<int>(names_.size()) - 1;
}

int LocalScope::find(const Symbol* s) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == s) return static_cast<int>(i);
    return -1;
}

Expression::Expression(std::unique_ptr<Node> root, std::string text, bool callsUnknown, int slots)
    : root_(std::move(root)), text_(std::move(text)), callsUnknown_(callsUnknown), slots_(slots) {}

namespace {
// Running code compiled against local slots without them would read stray memory.
void checkSlots(const Expression& e, int available) {
    // Running with fewer slots than the expression was compiled against throws a logic_error
    // naming the expression's text.
    if (e.slots() > available) throw std::logic_error("xBase expression run without its local slots: " + e.text());
}
}  // namespace
Expression::~Expression() = default;

// The slots come from the top of the engine stack, and the destructor pops back to base.
// Activations must therefore be destroyed in reverse order of creation.
Activation::Activation(Engine& e, int slots) : engine_(e), base_(e.push(slots)), slots_(slots) {}
Activation::~Activation() { engine_.popTo(base_); }
void Activation::set(int i, Value v) { storageOf(base_[i]) = std::move(v); }

// Engine ---------------------------------------------------------------------

Engine::Engine() : stack_(new Value[kStackSize]) {
    top_ = stack_.get();
    end_ = top_ + kStackSize;
    errorBlock_ = defaultErrorBlock();
    registerRuntimeLibrary(*this);
}

Engine::~Engine() {
    // Blocks held in variables refer to the engine; drop them first.
    vars_.releaseTo(0);
    vars_.releaseAllPublics();
    errorBlock_ = Value();
    cache_.clear();
}

void Engine::registerFunction(std::string_view name, NativeFunction fn, unsigned flags) {
    Symbol* s = symbol(name);
    auto f = std::make_shared<Function>();
    f->name = s->name;
    f->call = std::move(fn);
    f->flags = flags;
    // Registering a name again replaces its previous function.
    s->function = std::move(f);
}

bool Engine::unregisterFunction(std::string_view name) {
    Symbol* s = symbols_.find(name);
    if (!s || !s->function) return false;
    s->function.reset();
    return true;
}

const Function* Engine::function(std::string_view name) const {
    Symbol* s = symbols_.find(name);
    // A function whose flags meet the denied mask is reported as missing.
    if (!s || !s->function || (s->function->flags & denied_)) return nullptr;
    return s->function.get();
}

Value Engine::call(Symbol* sym, Value* args, int count) {
    Function* fn = sym->function.get();
    // A denied function is treated as unregistered: it falls through to unresolvedCall and then to
    // the undefined-function error.
    if (fn && !(fn->flags & denied_)) {
        Args a(*this, args, count, sym);
        try {
            return fn->call(a);
        } catch (const std::bad_alloc&) {
            return raise(memoryError(sym->name));
        } catch (const std::length_error&) {
            return raise(memoryError(sym->name));
        }
    }
    if (unresolvedCall) {
        Args a(*this, args, count, sym);
        Value r;
        if (unresolvedCall(*this, *sym, a, r)) return r;
    }
    std::vector<Value> ev;
    // The error's argument list holds the values as they were pushed, references included.
    for (int i = 0; i < count; ++i) ev.push_back(args[i]);
    return raise(baseError(gencode::NoFunc, subcode::NoFunction, sym->name, std::move(ev)));
}

Value Engine::call(std::string_view name, std::initializer_list<Value> args) {
    Value* mark = top_;
    // The guard pops the pushed arguments even when the call throws. The arguments are copied onto
    // the stack, so the callee cannot change the initializer values.
    struct Pop {
        Engine& e;
        Value* m;
        ~Pop() { e.popTo(m); }
    } pop{*this, mark};
    Value* base = push(static_cast<int>(args.size()));
    int i = 0;
    for (const Value& v : args) base[i++] = v;
    return call(symbol(name), base, static_cast<int>(args.size()));
}

PictureSettings Engine::pictureSettings() const {
    PictureSettings p;
    p.number.decimals = settings_.decimals;
    p.number.fixed = settings_.fixed;
    p.date = settings_.date;
    return p;
}

const Value* Engine::variable(std::string_view name) {
    Symbol* s = symbols_.find(name);
    // s->top is the visible binding; without one the answer is null.
    if (!s || !s->top) return nullptr;
    return &s->top->value.deref();
}

void Engine::setVariable(std::string_view name, Value v) {
    Symbol* s = symbol(name);
    Binding* b = s->top;
    // A name with no visible binding gets a new private at the current level.
    if (!b) b = &vars_.declarePrivate(s);
    storageOf(b->value) = std::move(v);
}

std::shared_ptr<const Expression> Engine::compile(std::string_view text, const LocalScope* scope) {
    try {
        // A long expression asks the interrupt check while it is read and compiled.
        std::unique_ptr<Ast> ast = parseExpression(text, [this] { poll(); });
        CompileResult r = compileAst(*this, *ast, scope);
        // The expression records the scope's size as its required slot count, which checkSlots
        // later enforces.
        return std::make_shared<Expression>(std::move(r.root), std::string(text), r.callsUnknown,
                                            scope ? scope->size() : 0);
    } catch (RuntimeError& e) {
        // The text that failed, as far as a person reads it in a message.
        constexpr std::size_t kShown = 200;
        // Only syntax and too-big errors get the failing text as their operation. Texts over 200
        // characters are cut to 200 and followed by "...".
        if (e.info().genCode == gencode::Syntax || e.info().genCode == gencode::CompTooBig)
            e.info().operation = text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
        throw;
    }
}

std::shared_ptr<const Expression> Engine::compileCached(const std::string& text) {
    auto it = cache_.find(text);
    // A failed compile throws before emplace, so failures are never cached. At 4096 entries the
    // whole cache is cleared at once. Expressions already handed out stay alive through their
    // shared pointers.
    if (it != cache_.end()) return it->second;
    auto e = compile(text);
    if (cache_.size() >= kMacroCacheSize) cache_.clear();
    cache_.emplace(text, e);
    return e;
}

Value Engine::eval(const Expression& e) {
    // Without an Activation, only expressions compiled with no scope (0 slots) may run.
    checkSlots(e, 0);
    Exec x{*this, nullptr, nullptr};
    return e.root().eval(x);
}

Value Engine::eval(const Expression& e, Activation& locals) {
    checkSlots(e, locals.size());
    Exec x{*this, locals.base(), nullptr};
    return e.root().eval(x);
}

void Engine::exec(const Expression& e) {
    checkSlots(e, 0);
    Exec x{*this, nullptr, nullptr};
    e.root().exec(x);
}

void Engine::exec(const Expression& e, Activation& locals) {
    checkSlots(e, locals.size());
    Exec x{*this, locals.base(), nullptr};
    e.root().exec(x);
}

bool Engine::test(const Expression& e) {
    checkSlots(e, 0);
    Exec x{*this, nullptr, nullptr};
    return e.root().test(x);
}

bool Engine::test(const Expression& e, Activation& locals) {
    checkSlots(e, locals.size());
    Exec x{*this, locals.base(), nullptr};
    return e.root().test(x);
}

Value Engine::evaluate(std::string_view text) { return eval(*compileCached(std::string(text))); }

Value Engine::compileBlock(std::string_view text, const LocalScope* scope, Activation* locals) {
    // Wrapping the text as a code block of no parameters makes evaluation yield a block value. A
    // scoped compile bypasses the cache, because the same text compiles differently against
    // different scopes. Evaluating against locals lets the block capture that Activation's slots.
    std::string wrapped = "{||" + std::string(text) + "}";
    auto e = scope ? compile(wrapped, scope) : compileCached(wrapped);
    return locals ? eval(*e, *locals) : eval(*e);
}

Value Engine::evalBlock(const Value& block, const Value* args, std::size_t count) {
    if (CodeBlock* b = block.deref().asBlock()) return b->call(args, count);
    // A value that is not a block raises the no-method error for EVAL.
    return raise(baseError(gencode::NoMethod, subcode::NoMethod, "EVAL", {block}));
}

Value Engine::evalBlock(const Value& block, std::initializer_list<Value> args) {
    return evalBlock(block, args.begin(), args.size());
}

Value Engine::raise(ErrorInfo e) {
    auto info = std::make_shared<ErrorInfo>(std::move(e));
    // With no error block installed, or when errors are already nested 8 deep, the error throws at
    // once. Leave restores the depth even when the handler throws.
    if (!errorBlock_.isBlock() || errorDepth_ >= kMaxErrorNesting) throw RuntimeError(info);
    ++errorDepth_;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{errorDepth_};
    ++info->tries;
    Value obj = errorValue(info);
    // A local copy keeps the running handler alive even if it installs another block.
    Value block = errorBlock_;  // the handler may install another one
    Value r = evalBlock(block, &obj, 1);
    if (info->canSubstitute) return r;
    // A handler result of false on an error that allows a default gives nil. Any other result on
    // an error that allows neither a substitute nor a default throws.
    if (info->canDefault && r.isLogical() && !r.asLogical()) return Value();
    throw RuntimeError(info);
}

Value Engine::defaultErrorBlock() {
    return nativeBlock([this](const Value* args, std::size_t n) -> Value {
        auto info = n > 0 ? errorOf(args[0]) : nullptr;
        if (!info) return Value();
        // The program's own handler, when it has installed one, decides.
        if (tallyra::errorBlock()) return tallyra::raiseError(*info);
        // A division by zero yields 0 everywhere.
        if (info->genCode == gencode::ZeroDiv && info->canSubstitute) return Value::integer(0);
        // An open failure with OS code 32, or an append-lock failure, sets netErr and answers
        // false, but only when the error allows a default.
        if (((info->genCode == gencode::Open && info->osCode == 32) || info->genCode == gencode::AppendLock) &&
            info->canDefault) {
            netErr = true;
            return Value::logical(false);
        }
        throw RuntimeError(info);
    });
}

void Engine::stackExhausted() {
    throw RuntimeError(baseError(gencode::Limit, subcode::Recursion, "stack", {}, false));
}

ErrorInfo memoryError(std::string operation) {
    return baseError(gencode::Mem, subcode::Memory, std::move(operation), {}, false);
}

void checkNesting(std::size_t depth, const char* operation) {
    if (depth > kMaxNesting) throw RuntimeError(baseError(gencode::Limit, subcode::Recursion, operation, {}, false));
}

bool Engine::enterCall() {
    // A call is refused past kMaxCallDepth or when the current frame is already below the floor.
    // At depth 1000, the increment reaches 1001, and the call is refused with the count restored.
    // This allows at most 1000 nested calls.
    if (++depth_ > kMaxCallDepth || reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < callFloor()) {
        --depth_;
        return false;
    }
    return true;
}

void Engine::Depth::tooDeep() {
    throw RuntimeError(baseError(gencode::Limit, subcode::Recursion, "recursion", {}, false));
}

}  // namespace tallyra::xbase
