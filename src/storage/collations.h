// Locale collations over Windows-1252 text: Spanish rules ("ñ" after "n",
// accents second to letters, letter case last), with and without case.
#pragma once

#include <string_view>

struct sqlite3;

namespace tallyra {

enum class LocaleCase { Ignore, Respect };

// -1, 0 or 1. Texts are Windows-1252 bytes. When the locale comparison is not
// available the bytes are compared, so the order stays consistent.
int compareLocaleAnsi(std::string_view a, std::string_view b, LocaleCase mode);

// Registers WinLocaleAnsiNoCase and WinLocaleAnsiCase on the connection.
int registerLocaleCollations(sqlite3* db);

}  // namespace tallyra
