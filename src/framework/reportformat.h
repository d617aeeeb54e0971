// Cell text of report values under an xBase picture ("@E 999,999.99",
// "99-99-9999", "!"), through the run time's own Transform so a value prints
// as it shows on screen. Reports may still take another formatter.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

// The value as Transform shows it under the program's settings; without a
// picture numbers show trimmed and dates as dd-mm-yyyy; an empty date is blank.
std::string reportTransform(const Value& value, std::string_view picture);

}  // namespace tallyra
