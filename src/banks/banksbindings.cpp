/*
 * Lists the Norma 43 reader's functions for scripts. Each lambda takes its arguments by position
 * and turns the file argument into a path through rutaDeTexto and pathToAnsi. It passes
 * sigloEmpresa, worked out at call time, as the century of two-digit years.
 */
#include "banks/banksbindings.h"

#include <string>

#include "banks/bancos.h"
#include "banks/norma43.h"
#include "core/text.h"
#include "shell/filefuncs.h"

namespace tallyra {

namespace {

const UtilityFunction kFunciones[] = {
    {"LOADFILE",
     [](std::span<const Value> a) {
         // The account is passed as a variable because LOADFILE may change it. Whatever it holds
         // afterwards is written back to argument 1, so the script's @cAccount sees it.
         std::string cuenta = bindingText(a, 1);
         Value filas = LOADFILE(pathToAnsi(rutaDeTexto(bindingText(a, 0))), cuenta, bindingArg(a, 2).asNumber(), bindingText(a, 3),
                                bindingText(a, 4), sigloEmpresa());
         bindingReturn(a, 1, Value::text(cuenta));
         return filas;
     }},
    {"LOADFILEINFO",
     [](std::span<const Value> a) { return LOADFILEINFO(pathToAnsi(rutaDeTexto(bindingText(a, 0))), sigloEmpresa()); }},
    {"BCOTODECIMAL", [](std::span<const Value> a) { return Value::number(BCOTODECIMAL(bindingText(a, 0)), 0, 2); }},
    {"BCOTODATE", [](std::span<const Value> a) { return Value::date(BCOTODATE(bindingText(a, 0), sigloEmpresa())); }},
};

}  // namespace

std::span<const UtilityFunction> banksFunctions() { return kFunciones; }

// Only these two names read the file their first argument names; the conversion functions touch no
// file.
bool banksFunctionReadsFile(std::string_view name) { return name == "LOADFILE" || name == "LOADFILEINFO"; }

}  // namespace tallyra
