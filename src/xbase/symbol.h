// Interned names of the xBase engine. Every identifier the compiler meets
// becomes one Symbol, found case-insensitively; the symbol carries the
// innermost visible dynamic variable and the registered function of that name,
// so a variable read or a function call costs one pointer hop at run time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tallyra::xbase {

struct Binding;
struct Function;

struct Symbol {
    std::string name;                    // upper case
    Binding* top = nullptr;              // innermost private or public of this name
    std::shared_ptr<Function> function;  // registered function, or none
};

class SymbolTable {
public:
    // The symbol of `name` (any case), created on first use; never null.
    Symbol* intern(std::string_view name);
    // The symbol when it exists; null otherwise.
    Symbol* find(std::string_view name) const;

    template <class F>
    void forEach(F f) const {
        for (const auto& [k, s] : symbols_) f(*s);
    }

private:
    std::unordered_map<std::string, std::unique_ptr<Symbol>> symbols_;
};

}  // namespace tallyra::xbase
