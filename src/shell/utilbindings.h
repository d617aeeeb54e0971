// The shared utility functions by name, each behind one calling form that
// takes and answers Value, so the script engine can register them without
// knowing their C++ signatures. Missing or nil arguments take the functions'
// defaults; an argument passed by reference (a Value::ref cell) receives what
// the function writes back (the validation functions' message variable).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

struct UtilityFunction {
    std::string_view name;  // upper case, as scripts call it
    Value (*call)(std::span<const Value> args);
};

// Every utility function of this library, in no particular order.
std::span<const UtilityFunction> utilityFunctions();
// The function of that name (compared exactly), or null.
const UtilityFunction* findUtilityFunction(std::string_view name);

// For the functions of other libraries in this calling form: an argument
// with its reference followed (nil when absent), its text ("" for another
// kind), and a value written back into an argument passed by reference
// (others are left alone).
const Value& bindingArg(std::span<const Value> args, std::size_t i);
std::string bindingText(std::span<const Value> args, std::size_t i);
void bindingReturn(std::span<const Value> args, std::size_t i, Value v);

}  // namespace tallyra
