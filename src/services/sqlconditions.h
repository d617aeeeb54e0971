// Small pieces of SQL the data services' queries share: a list of
// placeholders, a table's column names, "begins with" conditions in which a typed "%" or "_" stands
// for itself, and the xBase trimming of typed texts. Values always travel as
// bound parameters; only the services' own column names are written into the
// statement text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/datasource.h"

namespace tallyra::sqlcond {

// "?, ?, ?" for n values (one placeholder per element of a list).
std::string placeholders(std::size_t n);

// The column names of a table as the database declares them (their own
// spelling), in order; empty when there is no such table.
std::vector<std::string> columnNames(TSQLiteDataSource& ds, std::string_view table);

// Appends to `where` a condition selecting the texts of `column` that begin
// with `prefix`, byte for byte: a range comparison (column >= prefix AND
// column < the next prefix) that the column's index serves, and the prefix's
// values to `params`. An empty prefix selects everything ("1 = 1").
void beginsWith(std::string_view column, std::string_view prefix, std::string& where, Params& params);
// The next prefix: the first text after every text that begins with
// `prefix` (its last byte raised, trailing 0xFF bytes dropped first); empty
// when there is none (a prefix of nothing but 0xFF bytes).
std::string nextPrefix(std::string_view prefix);

// A LIKE pattern (for "LIKE ? ESCAPE '\'") matching texts that begin with
// `prefix`: its "%", "_" and "\" are escaped, so they match themselves. LIKE
// ignores the case of ASCII letters.
std::string likePrefix(std::string_view prefix);
inline constexpr const char* kLikeEscape = " ESCAPE '\\'";

// A condition on the Apuntes lines aliased `alias`: the line is no line the
// portfolio settles itself. Those are a bill's own line once it is in the
// portfolio (any state but 'Por asignar'), the lines its operations posted
// (on the portfolio sub-accounts, the bank's), and any line of a bill a
// remittance already sent and not yet expired holds; only the line a
// doubtful bill ('Incobrable') now stands on is left, since the portfolio
// no longer collects it. Settled again by matching, the money would come
// twice. A merge's lines off the merged bills' account (the renegotiated
// sub-account's, the charges') are the portfolio's too.
std::string fueraDeCartera(std::string_view alias);
// The IDs of those merge lines, as a subquery.
std::string lineasDeFusion();
// The merges' entries (those that settled the bills they renegotiated), as a subquery.
std::string asientosDeFusion();

// xBase AllTrim: leading and trailing blanks off.
std::string allTrim(std::string_view s);
// xBase Val of a code: its leading digits as a number (0 when none).
std::int64_t leadingNumber(std::string_view s);

// Today's date on the local clock, as a day number.
std::int32_t today();

}  // namespace tallyra::sqlcond
