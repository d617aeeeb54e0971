// Shared by the return tests: positions of a record, the files a folder
// holds, and the declarant of the examples.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "taxreturns/aeatfichero.h"

namespace tallyra::test {

// Positions `from` to `to` (from 1, inclusive) of a record's text.
inline std::string pos(const std::string& s, int from, int to) {
    return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}
inline std::string pos(const std::string& s, int at) { return pos(s, at, at); }

// The names in a folder, hidden ones included (a temporary file left behind shows).
inline std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

inline DeclaranteAeat declarante() {
    DeclaranteAeat d;
    d.nif = "B12345678";
    d.nombre = "Talleres Ejemplo SL";
    d.telefono = "912345678";
    d.contacto = "Lopez Perez, Ana";
    d.email = "ana@ejemplo.es";
    return d;
}

}  // namespace tallyra::test
