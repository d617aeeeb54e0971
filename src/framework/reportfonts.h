// The report fonts carried with the program. The reports name Windows fonts
// ("Arial Narrow", "Arial", ...); a machine resolves those through its own
// font configuration, and a book laid out with another face has other line
// breaks and another page count. The program carries free faces with the
// same metrics (in fonts/ beside its data, with their licences) and resolves
// those names to them first, so a book has the same pages on every machine.
#pragma once

#include <filesystem>
#include <string_view>

#include <QString>

namespace tallyra {

// The folder the carried faces are read from; empty when there is none.
std::filesystem::path reportFontsDir();

// Loads the carried faces as application fonts (once; needs a
// QGuiApplication). Later calls do nothing.
void loadReportFonts();

// The family a report's font name is drawn with: the carried face that
// stands in for that name when it was loaded, else the name itself
// (given in Windows-1252, as report texts are).
QString reportFontFamily(std::string_view name);

}  // namespace tallyra
