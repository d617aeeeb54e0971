// Shared by the return tests: positions of a record, the files a folder
// holds, and the declarant of the examples.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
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

// The positions (from, to) of a field in a layout table of the fixtures
// (rows "| from-to | format | field |"): the first row whose field begins
// with `campo`; {0, 0} when none does.
inline std::pair<int, int> posicionesDe(const char* fichero, const std::string& campo) {
    std::ifstream in(std::filesystem::path(TALLYRA_SOURCE_DIR) / "tests/fixtures/taxreturns" / fichero);
    std::string linea;
    while (std::getline(in, linea)) {
        std::vector<std::string> celdas;
        for (std::size_t a = 0, b; (b = linea.find('|', a)) != std::string::npos; a = b + 1)
            if (b > a) celdas.push_back(linea.substr(a, b - a));
        if (celdas.size() < 3 || linea.rfind("| ", 0) != 0) continue;
        auto recorta = [](std::string t) {
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
            return t;
        };
        const std::string pos = recorta(celdas[0]), nombre = recorta(celdas.back());
        if (nombre.rfind(campo, 0) != 0 || pos.find_first_not_of("0123456789-") != std::string::npos) continue;
        const std::size_t guion = pos.find('-');
        const int desde = std::stoi(pos.substr(0, guion));
        return {desde, guion == std::string::npos ? desde : std::stoi(pos.substr(guion + 1))};
    }
    return {0, 0};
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
