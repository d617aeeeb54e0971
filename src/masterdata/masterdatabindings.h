// The lookups and checks of the master data as scripts call them: each
// behind one calling form over Value, like the shared utility functions
// (shell/utilbindings.h). Arguments passed by reference (@cCodigo) receive
// what the function writes back. The lookups that answer a third party's row
// have a form of their own, so that the script engine can hand the row to a
// script as a record object.
#pragma once

#include <span>
#include <string_view>

#include "core/value.h"
#include "services/record.h"
#include "shell/utilbindings.h"

namespace tallyra {

// A function answering a row: an empty record stands for "nothing" (NIL).
struct RecordFunction {
    std::string_view name;  // upper case, as scripts call it
    Record (*call)(std::span<const Value> args);
};

// BUSCACUENTA(@cCodigo, @cNombre, @nSaldo, lForzar, nRango) and
// CHKCIF(cCif, @cMensaje, lMostrar).
std::span<const UtilityFunction> masterdataFunctions();
// BUSCATERCERO(xValor, lForzar, nRango) and CHECKDOT(@cTexto, nRango).
std::span<const RecordFunction> masterdataRecordFunctions();

}  // namespace tallyra
