/*
 * Exposes the master-data lookups and checks in the form scripts call. Each entry in the two
 * tables unpacks its arguments from the span of Value, calls the lookup, and writes changed
 * by-reference arguments back with bindingReturn. The first table answers a Value and the second a
 * Record. The two accessors at the end hand out the tables whole. Optional arguments that are
 * absent or of another type fall back to the defaults given to logico and entero.
 */
#include "masterdata/masterdatabindings.h"

#include <memory>
#include <string>

#include "core/text.h"
#include "masterdata/busquedas.h"
#include "masterdata/terceros.h"

namespace tallyra {

namespace {

// The argument at i if it is logical; otherwise def, whether the argument is absent or of another
// type.
bool logico(std::span<const Value> a, std::size_t i, bool def) {
    const Value& v = bindingArg(a, i);
    return v.isLogical() ? v.asLogical() : def;
}
// The argument at i as an integer if it is a number; otherwise def.
int entero(std::span<const Value> a, std::size_t i, int def) {
    const Value& v = bindingArg(a, i);
    return v.isNumber() ? static_cast<int>(v.asInteger()) : def;
}

const UtilityFunction kFunciones[] = {
    {"BUSCACUENTA",
     [](std::span<const Value> a) {
         std::string codigo = bindingText(a, 0), nombre = bindingText(a, 1);
         double saldo = bindingArg(a, 2).asNumber();
         // lForzar defaults to false and nRango to 0. The lookup may change codigo, nombre and
         // saldo, and all three go back to the caller's references.
         bool ok = BUSCACUENTA(codigo, nombre, saldo, logico(a, 3, false), entero(a, 4, 0));
         bindingReturn(a, 0, Value::text(codigo));
         bindingReturn(a, 1, Value::text(nombre));
         bindingReturn(a, 2, Value::number(saldo, 0, 2));
         return Value::logical(ok);
     }},
    {"CHKCIF",
     [](std::span<const Value> a) {
         const Value& m = bindingArg(a, 1);
         // A @cMensaje that is not text is replaced by the default message, so CHKCIF always has a
         // text to write into. lMostrar defaults to true.
         std::string mensaje = m.isText() ? m.asText() : ansi(u8"Error de validación");
         bool ok = CHKCIF(bindingText(a, 0), &mensaje, logico(a, 2, true));
         bindingReturn(a, 1, Value::text(mensaje));
         return Value::logical(ok);
     }},
};

const RecordFunction kFuncionesRegistro[] = {
    {"BUSCATERCERO",
     [](std::span<const Value> a) { return BUSCATERCERO(bindingArg(a, 0), logico(a, 1, false), entero(a, 2, 0)); }},
    {"CHECKDOT",
     [](std::span<const Value> a) {
         std::string t = bindingText(a, 0);
         // CHECKDOT may rewrite t. The text goes back to @cTexto before the row is answered.
         Record r = CHECKDOT(t, entero(a, 1, 0));
         bindingReturn(a, 0, Value::text(t));
         return r;
     }},
};

}  // namespace

std::span<const UtilityFunction> masterdataFunctions() { return kFunciones; }
std::span<const RecordFunction> masterdataRecordFunctions() { return kFuncionesRegistro; }

}  // namespace tallyra
