// Cell text of report values under an xBase picture ("@E 999,999.99",
// "99-99-9999", "!"). A stand-in used until the shared picture code of the
// engine is available; reports take their formatter as a function, so the
// switch is one line.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

// The value as the picture shows it: numbers fill the template's 9/# slots
// (commas and point as written, swapped by @E, blank zero with @Z, asterisks
// on overflow); dates as dd-mm-yyyy (empty date: blank); texts through the
// template's ! (upper case) and literal characters; logicals "T"/"F".
std::string reportTransform(const Value& value, std::string_view picture);

}  // namespace tallyra
