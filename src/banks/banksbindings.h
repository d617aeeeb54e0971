// The Norma 43 reader as scripts call it, behind the one calling form over
// Value of the shared utility functions (shell/utilbindings.h). The century
// of the statement's two-digit years comes from the open company's fiscal
// year (the current year without a company).
//   LOADFILE(cFile, @cAccount, nBalance, cJournal, cLedgerAccount) -> rows
//   LOADFILEINFO(cFile) -> summary rows
//   BCOTODECIMAL(cAmount14) -> number;  BCOTODATE(cYYMMDD) -> date
#pragma once

#include <span>
#include <string_view>

#include "shell/utilbindings.h"

namespace tallyra {

std::span<const UtilityFunction> banksFunctions();
// LOADFILE and LOADFILEINFO read the file named by their first argument.
bool banksFunctionReadsFile(std::string_view name);

}  // namespace tallyra
