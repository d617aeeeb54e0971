// The text a value takes in a tax-return file (EXPVALOR): by the field's
// type (1 alphanumeric, 2 integer, 3 to 5 amounts with two decimals, 6 with
// six) and its width in the file. Amounts carry no decimal point and a
// negative one an "N" in its first position; a number too wide for its field
// comes out as asterisks, as wide as the field.
#pragma once

#include <string>

#include "core/value.h"

namespace tallyra {

std::string EXPVALOR(const Value& valor, int tipo, int longitud);

// True when the value reaches the file as it is: a number that EXPVALOR
// writes without asterisks and, when negative, with a leading zero that the
// sign can take; a negative integer never fits. Texts always fit (they are cut).
bool cabeEnCampo(const Value& valor, int tipo, int longitud);

// The number a field's value stands for (a text's numeric value).
double valorNumerico(const Value& valor);
// The text of a value as messages and text fields show it: numbers without
// leading blanks.
std::string valorComoTexto(const Value& valor);

}  // namespace tallyra
