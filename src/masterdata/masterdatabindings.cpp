#include "masterdata/masterdatabindings.h"

#include <memory>
#include <string>

#include "core/text.h"
#include "masterdata/busquedas.h"
#include "masterdata/terceros.h"

namespace tallyra {

namespace {

const Value& arg(std::span<const Value> a, std::size_t i) {
    static const Value nil;
    return i < a.size() ? a[i].deref() : nil;
}
std::string texto(std::span<const Value> a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.isText() ? v.asText() : std::string();
}
bool logico(std::span<const Value> a, std::size_t i, bool def) {
    const Value& v = arg(a, i);
    return v.isLogical() ? v.asLogical() : def;
}
int entero(std::span<const Value> a, std::size_t i, int def) {
    const Value& v = arg(a, i);
    return v.isNumber() ? static_cast<int>(v.asInteger()) : def;
}
// Writes back into an argument passed by reference; others are left alone.
void devuelve(std::span<const Value> a, std::size_t i, Value v) {
    if (i >= a.size()) return;
    if (std::shared_ptr<Value> cell = a[i].refCell()) *cell = std::move(v);
}

const UtilityFunction kFunciones[] = {
    {"BUSCACUENTA",
     [](std::span<const Value> a) {
         std::string codigo = texto(a, 0), nombre = texto(a, 1);
         double saldo = arg(a, 2).asNumber();
         bool ok = BUSCACUENTA(codigo, nombre, saldo, logico(a, 3, false), entero(a, 4, 0));
         devuelve(a, 0, Value::text(codigo));
         devuelve(a, 1, Value::text(nombre));
         devuelve(a, 2, Value::number(saldo, 0, 2));
         return Value::logical(ok);
     }},
    {"CHKCIF",
     [](std::span<const Value> a) {
         const Value& m = arg(a, 1);
         std::string mensaje = m.isText() ? m.asText() : ansi(u8"Error de validación");
         bool ok = CHKCIF(texto(a, 0), &mensaje, logico(a, 2, true));
         devuelve(a, 1, Value::text(mensaje));
         return Value::logical(ok);
     }},
};

const RecordFunction kFuncionesRegistro[] = {
    {"BUSCATERCERO",
     [](std::span<const Value> a) { return BUSCATERCERO(arg(a, 0), logico(a, 1, false), entero(a, 2, 0)); }},
    {"CHECKDOT",
     [](std::span<const Value> a) {
         std::string t = texto(a, 0);
         Record r = CHECKDOT(t, entero(a, 1, 0));
         devuelve(a, 0, Value::text(t));
         return r;
     }},
};

}  // namespace

std::span<const UtilityFunction> masterdataFunctions() { return kFunciones; }
std::span<const RecordFunction> masterdataRecordFunctions() { return kFuncionesRegistro; }

}  // namespace tallyra
