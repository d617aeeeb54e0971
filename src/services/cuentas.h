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

// A code with one dot between digits, the dot standing for the zeros that
// make ten digits ("430.1" is 4300000001, "700." 7000000000); any other text
// comes back as it is.
std::string cuentaConPunto(std::string_view codigo);

// A code as a person types it in any account field, trimmed: the dot
// shorthand (cuentaConPunto; another text with a dot stays as it is), else a
// code of four or more characters widened (FORMATCUENTA). In a field whose
// code is looked up (`seBusca`) a shorter beginning or a name comes back
// trimmed, for the lookup to take as the beginning of the one account it
// names; in one that takes the code as it is (an account still to be
// created), it is widened too.
std::string cuentaTecleada(std::string_view texto, bool seBusca = true);

// The nature of an account created without one: "H" when its first two
// characters are 10 to 18, 40, 41, 46, 47, 50 to 52, 70 to 77 or 79; else "D".
std::string GETTIPO(std::string_view codigo);

// The sum of the numeric elements of an array, or, with a column (1-based), of
// the numeric values in that column of an array of rows. Other values are
// skipped; a value that is not an array sums to 0.
double ATOTAL(const Value& array, int columna = 0);

}  // namespace tallyra
