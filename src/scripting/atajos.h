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

// The shortcuts as they stand in this run: the list a failed save left
// (kept until a save succeeds or the program ends), else the settings
// file's. The shortcut editor and the user-processes page both work on
// this one list.
std::vector<UserProc> atajosVigentes(const TIni& ini);
// Stores the list in the settings file. When the file cannot take it, the
// list stays the run's (atajosVigentes answers it) and the answer is false.
// A list with an entry that cannot be stored is refused and changes nothing.
bool guardaAtajos(TIni& ini, const std::vector<UserProc>& atajos);
// "No se pudieron guardar los procesos de usuario en " + the file, and that
// the process menu keeps them until the program ends.
std::string msgAtajosNoGuardados(const TIni& ini);

// A shortcut to a process file: its short name as the caption, not run at once.
UserProc atajoDeFichero(const std::string& fichero);
// Appends that shortcut to atajosVigentes and stores them (guardaAtajos);
// false when it cannot be stored, or the file could not take it.
bool anadeAtajo(TIni& ini, const std::string& fichero);

}  // namespace tallyra::scripting
