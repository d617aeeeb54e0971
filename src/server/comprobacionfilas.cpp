// The row check value (see comprobacionfilas.h).
#include "server/comprobacionfilas.h"

#include <zlib.h>

#include <charconv>
#include <cmath>

#include "core/date.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "storage/cipher.h"

namespace tallyra {

namespace {

// A field as text: the same for a value written and for the value read back
// (a logical and a stored 1 or 0 alike, a whole number without decimals).
std::string texto(const Value& valor) {
    const Value& v = valor.deref();
    if (v.isNil()) return "<NULL>";
    if (v.isLogical()) return v.asLogical() ? "1" : "0";
    if (v.isNumber()) {
        double n = v.asNumber();
        if (v.isInteger() || (std::trunc(n) == n && std::fabs(n) < 1e15)) return std::to_string(v.asInteger());
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, n);
        return std::string(buf, r.ptr);
    }
    if (v.isDate()) return v.isEmptyDate() ? "<NULL>" : toIso(v.asDay());
    return v.asText();
}

}  // namespace

std::uint32_t DATASETINTEGRITYCHECK(const std::vector<Value>& valores, std::string_view clave) {
    auto tabla = deriveKeyTable(clave);
    std::string junto;
    for (const Value& v : valores) {
        std::string t = texto(v);
        if (tabla) applyKeystream(*tabla, 0, reinterpret_cast<std::uint8_t*>(t.data()), t.size());
        junto += t;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(junto.data()), static_cast<uInt>(junto.size()));
    return static_cast<std::uint32_t>(crc);
}

std::optional<std::string> claveRegistros() {
    auto v = installation::setting(dataRoot().dir, installation::kSection, kClaveRegistros);
    if (!v || v->size() != kLargoClaveRegistros) return std::nullopt;
    return v;
}

std::string registroAceptado() {
    return installation::setting(dataRoot().dir, installation::kSection, kRegistroAceptado).value_or("");
}

bool registroIntegro(const std::vector<Value>& valores, const Value& guardado) {
    const Value& g = guardado.deref();
    std::string valor = g.isNumber() ? std::to_string(g.asInteger()) : g.isText() ? g.asText() : std::string();
    if (valor.empty()) return false;
    std::string aceptado = registroAceptado();
    if (!aceptado.empty() && valor == aceptado) return true;
    auto clave = claveRegistros();
    return clave && valor == std::to_string(DATASETINTEGRITYCHECK(valores, *clave));
}

}  // namespace tallyra
