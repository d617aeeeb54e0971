// Small pieces of SQL the data services' queries share: a list of
// placeholders, "begins with" conditions in which a typed "%" or "_" stands
// for itself, and the xBase trimming of typed texts. Values always travel as
// bound parameters; only the services' own column names are written into the
// statement text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/datasource.h"

namespace tallyra::sqlcond {

// "?, ?, ?" for n values (one placeholder per element of a list).
std::string placeholders(std::size_t n);

// Appends to `where` a condition selecting the texts of `column` that begin
// with `prefix`, byte for byte: a range comparison (column >= prefix AND
// column < the next prefix) that the column's index serves, and the prefix's
// values to `params`. An empty prefix selects everything ("1 = 1").
void beginsWith(std::string_view column, std::string_view prefix, std::string& where, Params& params);

// A LIKE pattern (for "LIKE ? ESCAPE '\'") matching texts that begin with
// `prefix`: its "%", "_" and "\" are escaped, so they match themselves. LIKE
// ignores the case of ASCII letters.
std::string likePrefix(std::string_view prefix);
inline constexpr const char* kLikeEscape = " ESCAPE '\\'";

// xBase AllTrim: leading and trailing blanks off.
std::string allTrim(std::string_view s);

// Today's date on the local clock, as a day number.
std::int32_t today();

}  // namespace tallyra::sqlcond
