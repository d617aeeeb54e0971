// The program's extra SQL: date handling as its run time does it (dates as
// 'YYYY-MM-DD' texts or day numbers, output in the user's date format),
// padding, NULL-skipping concatenation, greatest/least and floor, plus the two
// locale collations. Every connection registers them right after it opens.
#pragma once

#include <string>
#include <string_view>

#include "core/date.h"

struct sqlite3;

namespace tallyra {

// The run time's date settings the functions read (dtoc's format, ctod's
// field order and two-digit-year century). The application sets them at
// start, before connections run statements; the default is dd-mm-yyyy, 1960.
void setSqlDateFormat(const DateFormat& format);
DateFormat sqlDateFormat();

// Registers WinLocaleAnsiNoCase and WinLocaleAnsiCase, then local_timestamp,
// dtoc, ctod, year, month, day, quarter, datediff, concat, lpad, rpad,
// greatest, least, floor and rechaza. Answers SQLite's code of the first failure.
int registerSqlExtensions(sqlite3* db);

// True when a failed statement was refused by a rule of the books (a
// trigger's rechaza(text)). The message is then a sentence for the person,
// in Spanish, naming what stands in the way.
bool esRechazoDeRegla(int code, std::string_view message);

}  // namespace tallyra
