// The Qt boundary for text: the program's Windows-1252 strings become
// QStrings here and only here (labels, cells, edits, file names), and typed
// text comes back as Windows-1252. Characters outside the code page become "?".
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tallyra {

QString toQString(std::string_view ansiText);
std::string fromQString(const QString& s);

// File-system paths: the program's Windows-1252 path text and Qt's file names.
QString pathToQString(std::string_view ansiPath);
std::string pathFromQString(const QString& path);
}  // namespace tallyra
