// Module functions of the data services used all over the program: widening
// a typed account code to the ten digits of the chart, the nature of an
// account by its code, and sums over arrays.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

// Trims the code; when the number formed by its leading digits is above 0 and
// the code is shorter than 10 characters, inserts zeros after its first four
// characters (appends them to a code of four or fewer) up to 10 characters.
// Other codes come back trimmed. 430 -> 4300000000, 43012 -> 4301000002.
std::string FORMATCUENTA(std::string_view codigo);

// The nature of an account created without one: "H" when its first two
// characters are 10 to 18, 40, 41, 46, 47, 50 to 52, 70 to 77 or 79; else "D".
std::string GETTIPO(std::string_view codigo);

// The sum of the numeric elements of an array, or, with a column (1-based), of
// the numeric values in that column of an array of rows. Other values are
// skipped; a value that is not an array sums to 0.
double ATOTAL(const Value& array, int columna = 0);

}  // namespace tallyra
