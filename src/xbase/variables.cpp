/*
 * Keeps each symbol's chain of bindings. Privates sit on a deque and are linked above the previous
 * top, and publics are owned by a map and linked at the chain's bottom. releaseTo pops privates
 * and puts back the binding each one hid, so privates go in stack order.
 */
#include "xbase/variables.h"

namespace tallyra::xbase {

DynamicVariables::~DynamicVariables() {
    // Privates go first, so each top falls back to its public before the publics are unlinked.
    releaseTo(0);
    releaseAllPublics();
}

void DynamicVariables::releaseTo(std::size_t mark) {
    while (privates_.size() > mark) {
        Binding& b = privates_.back();
        b.symbol->top = b.hidden;
        privates_.pop_back();
    }
    if (level_ > privates_.size()) level_ = privates_.size();
}

Binding& DynamicVariables::declarePrivate(Symbol* s, Value init) {
    Binding* cur = s->top;
    // A private already made at or above the current level is reused. At level 3, a private at
    // index 4 takes the new value and gets no second binding.
    if (cur && !cur->isPublic && cur->index >= level_) {
        cur->value = std::move(init);
        return *cur;
    }
    Binding& b = privates_.emplace_back();
    b.value = std::move(init);
    b.hidden = cur;
    b.symbol = s;
    b.index = privates_.size() - 1;
    s->top = &b;
    return b;
}

Binding* DynamicVariables::publicOf(Symbol* s) const {
    auto it = publics_.find(s);
    return it == publics_.end() ? nullptr : it->second.get();
}

Binding& DynamicVariables::declarePublic(Symbol* s, Value init) {
    if (Binding* p = publicOf(s)) return *p;
    auto b = std::make_unique<Binding>();
    b->value = std::move(init);
    b->symbol = s;
    b->isPublic = true;
    Binding* pub = b.get();
    publics_.emplace(s, std::move(b));
    // Goes under the privates of the same name.
    if (!s->top) {
        s->top = pub;
    } else {
        Binding* last = s->top;
        while (last->hidden) last = last->hidden;
        last->hidden = pub;
    }
    return *pub;
}

bool DynamicVariables::releasePublic(Symbol* s) {
    auto it = publics_.find(s);
    if (it == publics_.end()) return false;
    Binding* pub = it->second.get();
    if (s->top == pub) {
        s->top = nullptr;
    } else {
        // The public is last in the chain, so unlinking it clears the hidden pointer of the
        // binding just above it.
        for (Binding* b = s->top; b; b = b->hidden)
            if (b->hidden == pub) b->hidden = nullptr;
    }
    publics_.erase(it);
    return true;
}

std::vector<Binding*> DynamicVariables::privatesFrom(std::size_t mark) {
    std::vector<Binding*> out;
    for (std::size_t i = mark; i < privates_.size(); ++i) out.push_back(&privates_[i]);
    return out;
}

void DynamicVariables::releaseAllPublics() {
    while (!publics_.empty()) releasePublic(publics_.begin()->first);
}

}  // namespace tallyra::xbase
