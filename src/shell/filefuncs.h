// Small file functions: writing a whole text file, testing for a directory
// entry, and the columns of a file's directory entry (name, size, date, time,
// attributes). Names are the program's Windows-1252 text, in which both "\"
// and "/" separate folders, as scripts write them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

// A file name of the program's text for the system: "\" separates folders
// as "/" does.
std::filesystem::path rutaDeTexto(std::string_view fileName);

// Creates (or truncates) the file and writes the text as it is; true only when
// every byte was written and the file closed.
bool MEMOWRIT(std::string_view fileName, std::string_view text);
// True when a file or directory exists at the path.
bool LISDIR(std::string_view path);

// "No se puede leer el fichero " + the file + ".", two line breaks and why
// (from the errno of the failed read).
std::string msgNoSePuedeLeer(std::string_view fichero, int error);

// Columns of FILEINFO.
enum FileInfoColumn : int {
    kInfoName = 1,   // the name without its folder (text)
    kInfoSize = 2,   // bytes (number)
    kInfoDate = 3,   // date of the last change (date)
    kInfoTime = 4,   // time of the last change, "hh:mm:ss" (text)
    kInfoAttr = 5,   // "R" read-only, "H" hidden (dot name), then "A" (text)
};

// The column of the file's entry; nil when there is no such file (a directory
// is not a file) or the column is not 1-5.
Value FILEINFO(std::string_view fileName, int column);
Value FILESIZE(std::string_view fileName);
Value FILEDATE(std::string_view fileName);
Value FILETIME(std::string_view fileName);
Value FILEATTR(std::string_view fileName);

}  // namespace tallyra
