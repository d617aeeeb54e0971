// Windows-1252 text. The program keeps its text as Windows-1252 bytes in
// std::string (as the databases, tax files and scripts hold it); conversion to
// UTF-8 happens only at the Qt boundary, for file-system paths and for literals.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

// Windows-1252 bytes to UTF-8. The five undefined bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value, as Windows does.
std::string toUtf8(std::string_view ansiText);
// UTF-8 to Windows-1252; characters outside the code page (and malformed
// sequences) become "?".
std::string fromUtf8(std::string_view utf8Text);
// Well-formed UTF-8 (pure ASCII is too): what a file or name from elsewhere
// may hold instead of Windows-1252.
bool isValidUtf8(std::string_view text) noexcept;
// The text of a script file (a process, an include): one that starts with
// the UTF-8 byte-order mark, or is well-formed UTF-8 holding characters
// outside ASCII (as a Linux editor saves it), is converted from UTF-8, a
// character outside the code page becoming "?" and its line (counted from 1)
// added to `lossyLines`; any other file is Windows-1252 as it stands.
std::string scriptSourceText(std::string_view bytes, std::vector<int>* lossyLines = nullptr);
// "línea 3" / "líneas 3, 7": the lines scriptSourceText could not keep whole.
std::string lossyLinesText(const std::vector<int>& lines);
// A literal written in the (UTF-8) source: ansi(u8"Página").
std::string ansi(std::u8string_view literal);

// Text an XML reader decoded (UTF-8 of the file's code points) as program
// text: a code point below 256 is the byte a file declared iso-8859-1 held
// (the program writes its code page's bytes as they are); others (a UTF-8
// file, a character reference) map to the code page, "?" when they cannot.
std::string fromXmlText(std::string_view utf8);

// One Windows-1252 byte as a Unicode code point, and back (0 when unmapped).
char32_t ansiToUnicode(unsigned char c) noexcept;
int unicodeToAnsi(char32_t cp) noexcept;  // -1 when outside the code page

// File-system paths: the program's text is Windows-1252, Linux paths UTF-8.
std::filesystem::path ansiToPath(std::string_view ansiText);
std::string pathToAnsi(const std::filesystem::path& p);

// A JSON string literal of the bytes: quotes, backslashes and control
// characters escaped, every other byte as it is (the caller picks the
// encoding: UTF-8 for a peer, Windows-1252 inside the program).
std::string jsonQuoted(std::string_view text);

// ASCII-only case mapping (a-z, A-Z), as the run time and SQLite's upper() do.
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);

// Keeps each text once, where it first appears (a list of names that a table
// keys, such as an entry's labels).
void dropRepeats(std::vector<std::string>& list);

}  // namespace tallyra
