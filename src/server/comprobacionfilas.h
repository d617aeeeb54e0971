// The row check value of the server variant's user rows: each field's value
// as text ("<NULL>" for a null) enciphered with the program's keystream
// cipher under a key of 23 characters, the results joined, and the CRC-32 of
// the whole. A row whose stored value differs is refused; one fixed value is
// also accepted (rows written by hand on the server).
//
// The key and the fixed value are installation settings (ClaveRegistros and
// RegistroAceptado of Instalacion.cfg): an installation without the key
// cannot check or write user rows, and an empty fixed value accepts nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

inline constexpr const char* kClaveRegistros = "ClaveRegistros";
inline constexpr const char* kRegistroAceptado = "RegistroAceptado";
inline constexpr std::size_t kLargoClaveRegistros = 23;

// The check value of the fields' values.
std::uint32_t DATASETINTEGRITYCHECK(const std::vector<Value>& valores, std::string_view clave);

// The installation's key; nullopt when it holds none of the right length.
std::optional<std::string> claveRegistros();
// The installation's fixed accepted value ("" when none).
std::string registroAceptado();

// Whether a stored check value fits the fields: it is their check value, or
// the fixed accepted value (when there is one).
bool registroIntegro(const std::vector<Value>& valores, const Value& guardado);

}  // namespace tallyra
