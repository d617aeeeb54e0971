// The xBase engine: the embedding API the rest of the program uses. It owns
// the symbols, the function registry, the dynamic variables, the SET values,
// the error block and the value stack on which calls keep their arguments and
// locals. Expressions are compiled once (Engine::compile) into a tree of
// executable nodes and evaluated many times.
//
// One engine serves the whole program (scripts run one at a time); tests make
// their own. Not thread-safe.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/date.h"
#include "core/error.h"
#include "core/picture.h"
#include "core/value.h"
#include "xbase/symbol.h"
#include "xbase/variables.h"

namespace tallyra::xbase {

class Engine;
class Node;

// The SET values the engine honours. Defaults are the program's start-up
// settings: dates dd-mm-yyyy, epoch 1960, EXACT off, two decimals.
struct Settings {
    bool exact = false;
    bool fixed = false;
    int decimals = 2;
    DateFormat date{"dd-mm-yyyy", 1960};
    bool century = true;
};

// Capabilities a function needs; an engine can deny some (scripts that come
// from files written elsewhere get no file writing, for instance).
enum FunctionFlag : unsigned {
    kReadsFiles = 1u << 0,
    kWritesFiles = 1u << 1,
    kReadsEnvironment = 1u << 2,
    kSendsMail = 1u << 3,
    // Starts an operating-system command; no script profile allows it.
    kRunsCommands = 1u << 4,
    // Host members that open, create, delete, copy, send or receive
    // companies, change users or defaults, or write files.
    kManagesCompanies = 1u << 5,
    // Host members that delete or undo what the books hold.
    kDeletesBooks = 1u << 6,
    // Host members that save or change what the books hold (entries,
    // invoices, collections, states and notes of lines), run the year-end
    // processes, or change the company's settings, layouts, master data or
    // rules.
    kWritesBooks = 1u << 7,
    // Prints or writes reports (the report classes).
    kPrints = 1u << 8,
};

// The arguments of a native function call, as the caller pushed them. A
// by-reference argument (f(@x)) arrives as a Ref; operator[] looks through it
// and setRef writes back through it.
class Args {
public:
    Args(Engine& e, Value* base, int count, const Symbol* name) noexcept
        : engine_(e), base_(base), count_(count), name_(name) {}

    Engine& engine() const { return engine_; }
    int count() const { return count_; }
    const Value& operator[](int i) const;
    const Value& raw(int i) const;
    bool isRef(int i) const { return i < count_ && base_[i].isRef(); }
    // Writes `v` back to a by-reference argument; nothing when it was passed by value.
    void setRef(int i, Value v) const;
    // The function's name as called (upper case), for error texts.
    const std::string& name() const;

    bool isNil(int i) const { return (*this)[i].isNil(); }
    bool isNumber(int i) const { return (*this)[i].isNumber(); }
    bool isText(int i) const { return (*this)[i].isText(); }
    bool isLogical(int i) const { return (*this)[i].isLogical(); }
    bool isDate(int i) const { return (*this)[i].isDate(); }
    bool isArray(int i) const { return (*this)[i].isArray(); }
    bool isBlock(int i) const { return (*this)[i].isBlock(); }
    double number(int i, double def = 0) const { return isNumber(i) ? (*this)[i].asNumber() : def; }
    long long integer(int i, long long def = 0) const;
    const std::string& text(int i) const { return (*this)[i].asText(); }
    bool logical(int i, bool def = false) const { return isLogical(i) ? (*this)[i].asLogical() : def; }

    // Raises the run time's argument error for this call and answers what the
    // error handler substitutes.
    Value argError(int subCode) const;

private:
    Engine& engine_;
    Value* base_;
    int count_;
    const Symbol* name_;
};

using NativeFunction = std::function<Value(Args&)>;

struct Function {
    std::string name;  // upper case
    NativeFunction call;
    unsigned flags = 0;
};

// Names a function or a script statement declares as locals: they compile to
// slots of an Activation instead of dynamic variables, and code blocks made
// there keep them alive ("detached" locals).
class LocalScope {
public:
    int add(Symbol* s);                    // slot index (an existing name keeps its slot)
    int find(const Symbol* s) const;       // -1 when not local
    int size() const { return static_cast<int>(names_.size()); }
    const std::vector<Symbol*>& names() const { return names_; }

private:
    std::vector<Symbol*> names_;
};

// A compiled expression (or comma list of expressions).
class Expression {
public:
    Expression(std::unique_ptr<Node> root, std::string text, bool callsUnknown, int slots = 0);
    ~Expression();
    const std::string& text() const { return text_; }
    // Local slots the expression was compiled against (its scope's size); it
    // must run with an Activation of at least that many.
    int slots() const { return slots_; }
    // The expression calls a function that is not registered (Type() answers "UI").
    bool callsUnknown() const { return callsUnknown_; }
    const Node& root() const { return *root_; }

private:
    std::unique_ptr<Node> root_;
    std::string text_;
    bool callsUnknown_;
    int slots_;
};

// One call's local slots on the engine's value stack (released in LIFO order).
class Activation {
public:
    Activation(Engine& e, int slots);
    ~Activation();
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;
    int size() const { return slots_; }
    Value* base() const { return base_; }
    Value get(int i) const { return base_[i].deref(); }
    void set(int i, Value v);
    // Makes slot i a by-reference argument's cell: its value becomes `ref`.
    void bindRef(int i, const Value& ref) { base_[i] = ref; }

private:
    Engine& engine_;
    Value* base_;
    int slots_;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Names and functions ---------------------------------------------------
    Symbol* symbol(std::string_view name) { return symbols_.intern(name); }
    SymbolTable& symbols() { return symbols_; }
    void registerFunction(std::string_view name, NativeFunction fn, unsigned flags = 0);
    bool unregisterFunction(std::string_view name);
    const Function* function(std::string_view name) const;
    // Functions whose flags meet this mask are treated as undefined.
    void setDeniedFlags(unsigned mask) { denied_ = mask; }
    unsigned deniedFlags() const { return denied_; }
    // Called for a function that is not registered before the undefined-function
    // error is raised; answering true with a result makes the call succeed.
    std::function<bool(Engine&, const Symbol&, Args&, Value&)> unresolvedCall;
    // Asked now and then from long library loops and block calls, which run
    // no statement hook: it may process window messages and throw to stop.
    std::function<void()> interruptCheck;
    void poll() {
        if ((++polls_ & 0x3FFF) == 0 && interruptCheck) interruptCheck();
    }
    // Calls a function by symbol as a compiled call would.
    Value call(Symbol* name, Value* args, int count);
    Value call(std::string_view name, std::initializer_list<Value> args);

    // SET values -------------------------------------------------------------
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    PictureSettings pictureSettings() const;

    // Dynamic variables ----------------------------------------------------
    DynamicVariables& variables() { return vars_; }
    // Value of a visible private or public; null when there is none.
    const Value* variable(std::string_view name);
    // Assigns a visible variable, or creates a private at the current level.
    void setVariable(std::string_view name, Value v);

    // Compiling and evaluating --------------------------------------------
    // Compiles `text`; a syntax error throws RuntimeError (generic code 7).
    // With `scope`, its names compile to local slots of an Activation.
    std::shared_ptr<const Expression> compile(std::string_view text, const LocalScope* scope = nullptr);
    // The same through a cache of texts (macros, Type(), evaluate()).
    std::shared_ptr<const Expression> compileCached(const std::string& text);
    // Evaluates; errors the error block does not absorb throw RuntimeError
    // (or BreakSignal for Break() with a value that is not an error).
    Value eval(const Expression& e);
    Value eval(const Expression& e, Activation& locals);
    // Evaluates for the effect only (a statement): no result is copied out.
    void exec(const Expression& e);
    void exec(const Expression& e, Activation& locals);
    // The value as a condition (IF, WHILE, FOR tests): a value that is not
    // logical raises the run time's conditional argument error.
    bool test(const Expression& e);
    bool test(const Expression& e, Activation& locals);
    // compile + eval.
    Value evaluate(std::string_view text);
    // A code block of no parameters that evaluates `text` (scope: as compile).
    Value compileBlock(std::string_view text, const LocalScope* scope = nullptr, Activation* locals = nullptr);
    Value evalBlock(const Value& block, const Value* args, std::size_t count);
    Value evalBlock(const Value& block, std::initializer_list<Value> args = {});

    // Errors ----------------------------------------------------------------
    // Hands the error to the error block: answers the value it substitutes,
    // or throws RuntimeError when it breaks (or answers nothing usable).
    Value raise(ErrorInfo e);
    const Value& errorBlock() const { return errorBlock_; }
    void setErrorBlock(Value b) { errorBlock_ = std::move(b); }
    // The handler installed at start-up: it hands the error to the program's
    // error block (core/errorblock.h) when one is installed; otherwise a
    // division by zero answers 0, a sharing failure sets the network-error
    // flag, and everything else breaks.
    Value defaultErrorBlock();
    bool netErr = false;

    // Asked before a run-time file function touches a path (write: it would
    // create, change or delete). Unset means everything is allowed.
    std::function<bool(const std::string& path, bool write)> fileAccessCheck;

    // Value stack (arguments, locals) -------------------------------------
    // Every call pushes and pops, so these two are inline.
    Value* push(int n) {
        if (end_ - top_ < n) [[unlikely]]
            stackExhausted();
        Value* b = top_;
        top_ += n;
        return b;
    }
    void popTo(Value* mark) {
        while (top_ > mark) *--top_ = Value();
    }
    Value* stackTop() const { return top_; }
    // Nesting of calls; too deep raises an error instead of crashing.
    class Depth {
    public:
        explicit Depth(Engine& e) : e_(e) {
            if (!e.enterCall()) [[unlikely]]
                tooDeep();
        }
        ~Depth() { e_.leaveCall(); }
        // The run time's recursion error.
        [[noreturn]] static void tooDeep();

    private:
        Engine& e_;
    };
    // One more level of calls; false (and no level) when it would go past
    // kMaxCallDepth or too near the end of the thread's stack.
    bool enterCall();
    void leaveCall() { --depth_; }

private:
    [[noreturn]] static void stackExhausted();
    SymbolTable symbols_;
    DynamicVariables vars_;
    Settings settings_;
    Value errorBlock_;
    int errorDepth_ = 0;
    unsigned denied_ = 0;
    int depth_ = 0;
    unsigned polls_ = 0;
    std::unique_ptr<Value[]> stack_;
    Value* top_ = nullptr;
    Value* end_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const Expression>> cache_;
};

// A code block backed by C++ (error handlers, host callbacks).
Value nativeBlock(std::function<Value(const Value*, std::size_t)> f);

// Maximum nesting of block and function calls.
inline constexpr int kMaxCallDepth = 1000;
// Arrays and hashes nested deeper than this are refused by the walks that
// recurse over them (value writers), so a crafted value cannot exhaust the stack.
inline constexpr std::size_t kMaxNesting = 512;
// Raises the run time's recursion error when `depth` passes kMaxNesting.
void checkNesting(std::size_t depth, const char* operation);
// The longest text a script may build; longer results are refused with the
// run time's string overflow error instead of exhausting memory.
inline constexpr std::size_t kMaxTextSize = std::size_t{256} * 1024 * 1024;
// The run time's error for a failed allocation ("Memoria insuficiente").
ErrorInfo memoryError(std::string operation);

}  // namespace tallyra::xbase
