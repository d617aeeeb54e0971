// The run-time function library, registered into an engine by family. Each
// family lives in its own file (lib_string.cpp, lib_number.cpp, ...) and uses
// only the engine's public API, as the program's own bindings do.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra::xbase {

class Engine;

void registerRuntimeLibrary(Engine& e);
void registerStringFunctions(Engine& e);
void registerNumberFunctions(Engine& e);
void registerDateFunctions(Engine& e);
void registerArrayFunctions(Engine& e);
void registerHashFunctions(Engine& e);
void registerFileFunctions(Engine& e);
void registerMiscFunctions(Engine& e);
void registerConversionFunctions(Engine& e);

// Shared by the families ---------------------------------------------------

// Str(n) with the engine's SET DECIMALS/FIXED.
std::string strOf(Engine& e, const Value& n);
// A value as the pad functions and hb_ValToStr show it: texts as they are,
// numbers as Str trimmed, dates under SET DATE, logicals "T"/"F".
std::string plainText(Engine& e, const Value& v);
// Spanish month and day names, capitalised ("Enero", "Domingo"); "" out of range.
std::string monthName(int month);
std::string dayName(int dayOfWeek0);  // 0 = Sunday

// The developer's view of a value: texts quoted, arrays as {..}, NIL, .T.
std::string literalForm(Engine& e, const Value& v);

// A mask with "*" (any run) and "?" (any one character) against a text:
// the whole text, or with `whole` false a text that may go on after the
// mask; `ignoreCase` compares ASCII letters whatever their case.
bool wildcardMatch(std::string_view mask, std::string_view text, bool whole = true, bool ignoreCase = false);

}  // namespace tallyra::xbase
