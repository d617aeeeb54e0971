// The user-process shortcuts: the [Atajos Script] entries of the per-user
// settings file ("caption#|#path[#|#.T.|.F.]", keys "1", "2", ...). They are
// read in key order (values of fewer than two parts dropped; only ".T."
// runs at once) and always written back whole: the section is replaced by
// one three-part entry per shortcut, numbered from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/ini.h"
#include "shell/mainlifecycle.h"

namespace tallyra::scripting {

inline constexpr const char* kSeccionAtajos = "Atajos Script";
inline constexpr const char* kSeparadorAtajo = "#|#";

std::vector<UserProc> leeAtajos(const TIni& ini);
bool escribeAtajos(TIni& ini, const std::vector<UserProc>& atajos);
std::string valorAtajo(const UserProc& atajo);

// A caption or path that would break the entry (it holds the separator, or
// the caption is empty) cannot be stored.
bool atajoValido(const UserProc& atajo);

// Appends a shortcut to a process file (its short name as the caption, not
// run at once), keeping the others as they are; false when it cannot be
// stored.
bool anadeAtajo(TIni& ini, const std::string& fichero);

}  // namespace tallyra::scripting
