// Dynamic (private and public) variables. Each symbol heads a chain of
// bindings: the innermost private first, the public (if any) last, so lookup
// is O(1). Privates live on a stack and are released in blocks by scope
// (a function's privates vanish when it returns); publics live until released.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/value.h"
#include "xbase/symbol.h"

namespace tallyra::xbase {

struct Binding {
    Value value;               // may hold a Ref cell once passed by reference
    Binding* hidden = nullptr; // the binding this one hides
    Symbol* symbol = nullptr;
    bool isPublic = false;
    std::size_t index = 0;     // position on the private stack
};

class DynamicVariables {
public:
    DynamicVariables() = default;
    DynamicVariables(const DynamicVariables&) = delete;
    DynamicVariables& operator=(const DynamicVariables&) = delete;
    ~DynamicVariables();

    // The private stack's height, and releasing everything above a height.
    std::size_t mark() const { return privates_.size(); }
    void releaseTo(std::size_t mark);

    // The level new privates belong to: a PRIVATE of a name already private at
    // this level reuses that variable. Set by PrivateScope.
    std::size_t level() const { return level_; }

    // PRIVATE name [:= init] at the current level.
    Binding& declarePrivate(Symbol* s, Value init = {});
    // PUBLIC name: created below every private of the name, initialised to .F.
    // (the classic default); an existing public is left as it is.
    Binding& declarePublic(Symbol* s, Value init = Value::logical(false));
    // RELEASE of a public; false when there was none.
    bool releasePublic(Symbol* s);
    void releaseAllPublics();
    Binding* publicOf(Symbol* s) const;
    // The privates created at or above a height of the private stack, oldest first.
    std::vector<Binding*> privatesFrom(std::size_t mark);

    // The visible variable, or null.
    static Binding* find(const Symbol* s) { return s->top; }

    friend class PrivateScope;

private:
    std::deque<Binding> privates_;
    std::unordered_map<Symbol*, std::unique_ptr<Binding>> publics_;
    std::size_t level_ = 0;
};

// A function's (or an evaluation's) private level: privates created inside
// are released when it ends, even by an exception.
class PrivateScope {
public:
    explicit PrivateScope(DynamicVariables& v) : vars_(v), mark_(v.mark()), oldLevel_(v.level_) {
        v.level_ = mark_;
    }
    ~PrivateScope() {
        vars_.releaseTo(mark_);
        vars_.level_ = oldLevel_;
    }
    PrivateScope(const PrivateScope&) = delete;
    PrivateScope& operator=(const PrivateScope&) = delete;

private:
    DynamicVariables& vars_;
    std::size_t mark_;
    std::size_t oldLevel_;
};

}  // namespace tallyra::xbase
