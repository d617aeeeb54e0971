// The run-time function library, registered into an engine by family. Each
// family lives in its own file (lib_string.cpp, lib_number.cpp, ...) and uses
// only the engine's public API, as the program's own bindings do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/value.h"
#include "xbase/engine.h"

namespace tallyra::xbase {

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

// The run time's string overflow error ("Desbordamiento de cadena") of an
// operation whose text would pass kMaxTextSize.
ErrorInfo textOverflow(std::string operation, bool canSubstitute = false);

// A result text built piece by piece: it never grows past kMaxTextSize (the
// string overflow error is raised before the piece is added), and a long
// build asks the engine's interrupt check now and then.
class TextOut {
public:
    TextOut(Engine& e, std::string operation) : e_(e), operation_(std::move(operation)) {}
    void add(std::string_view piece) {
        room(piece.size());
        s_.append(piece);
    }
    void add(char c) {
        room(1);
        s_ += c;
    }
    void add(std::size_t count, char c) {
        room(count);
        s_.append(count, c);
    }
    // Room for `n` more characters (raises past the bound).
    void room(std::size_t n) {
        if (n > kMaxTextSize - s_.size()) overflow();
        e_.poll();
    }
    std::size_t size() const { return s_.size(); }
    std::string& text() { return s_; }
    std::string take() { return std::move(s_); }

private:
    [[noreturn]] void overflow();
    Engine& e_;
    std::string operation_;
    std::string s_;
};

// The first occurrence of `needle` in `hay` at or after `from` (npos when
// none; an empty needle is found at `from`), and the last one that begins at
// or before `before`: in time linear in both texts, which a plain search is
// not when the needle is long and nearly matches everywhere.
std::size_t findText(std::string_view hay, std::string_view needle, std::size_t from = 0);
std::size_t rfindText(std::string_view hay, std::string_view needle, std::size_t before = std::string_view::npos);

// A mask with "*" (any run) and "?" (any one character) against a text:
// the whole text, or with `whole` false a text that may go on after the
// mask; `ignoreCase` compares ASCII letters whatever their case.
// A long match asks `poll`'s interrupt check now and then.
bool wildcardMatch(std::string_view mask, std::string_view text, bool whole = true, bool ignoreCase = false,
                   Engine* poll = nullptr);

}  // namespace tallyra::xbase
