// Statement texts: the statement builder that writes values as SQL literals
// for "?" placeholders, and the rewriting of quoted date literals to day
// numbers for connections that keep dates as numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

// A value as an SQL literal: text quoted with embedded quotes doubled,
// numbers as decimal text, dates as 'YYYY-MM-DD' (the empty date as NULL),
// timestamps as 'YYYY-MM-DD hh:mm:ss[.fff]', logicals as 1 or 0, nil as NULL.
// Throws RuntimeError for arrays, hashes, objects and code blocks.
std::string sqlLiteral(const Value& v);

// Replaces each "?" of the template in turn by the literal of the next value.
// A "%" written right before or after a "?" moves inside the quotes as a
// wildcard (LIKE %?% with "ab" gives LIKE '%ab%'). A "?" inside a quoted
// literal, a quoted name or a comment of the template is left alone. Throws
// RuntimeError when the number of values differs from the placeholders.
std::string BuildSqlSt(std::string_view sqlTemplate, const std::vector<Value>& values);

// Rewrites quoted date literals ('2018-03-31' becomes 43190); other literals,
// longer ones and date-and-time texts stay as they are.
std::string rewriteDateLiterals(std::string_view sql);

// Date and date-time texts as the database keeps them.
std::string timestampText(const Value& ts);

}  // namespace tallyra
