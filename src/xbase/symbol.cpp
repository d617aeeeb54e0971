/*
 * Both intern and find upper-case the ASCII name before lookup, so any spelling reaches one
 * symbol; intern creates it on a miss.
 */
#include "xbase/symbol.h"

#include "core/text.h"

namespace tallyra::xbase {

Symbol* SymbolTable::intern(std::string_view name) {
    std::string key = upperAscii(name);
    auto it = symbols_.find(key);
    if (it != symbols_.end()) return it->second.get();
    auto s = std::make_unique<Symbol>();
    s->name = key;
    // The pointer stays valid after the move: the map's unique_ptr owns the same object.
    Symbol* p = s.get();
    symbols_.emplace(std::move(key), std::move(s));
    return p;
}

Symbol* SymbolTable::find(std::string_view name) const {
    auto it = symbols_.find(upperAscii(name));
    return it == symbols_.end() ? nullptr : it->second.get();
}

}  // namespace tallyra::xbase
