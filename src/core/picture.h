// Picture formatting of the xBase run time: Str's width rules and Transform's
// picture language ("@E 999,999,999.99", "@Z", "@R", "@!", "999.99", date and
// logical pictures). The engine's Str/Transform and the GUI's numeric edit
// share this code so a value shows the same everywhere. Settings are passed in
// explicitly; nothing here reads engine state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"
#include "core/value.h"

namespace tallyra {

// SET DECIMALS and SET FIXED: the decimals shown for numbers that carry none
// (values read from the database, results of "/"), and whether every
// non-integer number shows that many.
struct NumberDisplay {
    int decimals = 2;
    bool fixed = false;
};

// Everything a picture may depend on besides the value.
struct PictureSettings {
    NumberDisplay number;
    DateFormat date;  // SET DATE with SET CENTURY applied
};

// Str(n, width, decimals): right-aligned in `width` characters, rounded half
// away from zero; a number that does not fit gives `width` asterisks.
std::string strNumber(double n, int width, int decimals);

// The width and decimals Str uses for a value without explicit ones: the
// value's own integer width (10, or 20 for large magnitudes, when it has none)
// plus the point and its decimals (SET DECIMALS for numbers without their own).
struct NumberLayout {
    int width = 10;    // total, point and decimals included
    int decimals = 0;
};
NumberLayout numberLayout(const Value& n, const NumberDisplay& d);
// Str(n) with those defaults.
std::string strValue(const Value& n, const NumberDisplay& d);

// A picture split into its function letters ("@E", "@Z", "@S10"...) and its
// template ("999,999.99").
struct Picture {
    bool upper = false;        // @!
    bool european = false;     // @E: swap point and comma; dates dd/mm/yy
    bool dateFormat = false;   // @D
    bool insert = false;       // @R: template literals are inserted, not overlaid
    bool blankZero = false;    // @Z
    bool leftJustify = false;  // @B
    bool credit = false;       // @C: " CR" after positive numbers
    bool debit = false;        // @X: " DB" after negative numbers
    bool parens = false;       // @(: negatives in parentheses, leading
    bool parensInside = false; // @): negatives in parentheses, next to the digits
    bool zeroPad = false;      // @L or @0: leading zeros instead of blanks
    int scroll = 0;            // @S<n>: width shown
    std::string mask;          // the template, possibly empty

    // Numeric template facts: positions and decimals ("999,999.99" -> 10, 2).
    int maskWidth() const { return static_cast<int>(mask.size()); }
    int maskDecimals() const;
    bool hasMask() const { return !mask.empty(); }
};
Picture parsePicture(std::string_view picture);

// Transform(value, picture). Texts, numbers, dates, timestamps and logicals;
// NIL gives "". Other kinds give "".
std::string transform(const Value& v, std::string_view picture, const PictureSettings& s);
std::string transformNumber(double n, const Value& meta, const Picture& p, const NumberDisplay& d);

// Reads back a number typed under a numeric picture (the GUI's numeric edit):
// group separators are dropped, the decimal separator follows @E, a leading
// "-", parentheses or a trailing "DB" make it negative. Blank gives 0; any
// other character gives nullopt.
std::optional<double> parsePictureNumber(std::string_view text, std::string_view picture);

}  // namespace tallyra
