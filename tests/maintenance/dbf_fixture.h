// dBase tables written by the tests themselves, from the field tables of the
// Conta Plus journal (Diario), ledger (SubCta) and company list (Empresa):
// the field descriptors, records of C, N, D and L fields in the table's byte
// layout (text in code page 850), deleted records, and a root folder laid
// out as the program's installation lays it out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/dbfdataset.h"

namespace tallyra::test {

struct DbfCampo {
    std::string nombre;
    char tipo;
    int len;
    int dec = 0;
};

// A record: values by field name (Windows-1252 text; numbers as doubles
// given as text; dates YYYYMMDD; logicals "T"/"F"). Missing fields are blank.
struct DbfRegistro {
    std::map<std::string, std::string> valores;
    bool borrado = false;
};

inline std::string dbfValor(const DbfCampo& c, const std::string& v) {
    std::string out;
    if (c.tipo == 'N') {
        if (v.empty()) return std::string(static_cast<std::size_t>(c.len), ' ');
        char buf[64];
        std::snprintf(buf, sizeof buf, "%*.*f", c.len, c.dec, std::stod(v));
        out = buf;
    } else {
        out = ansiToCp850(v);
        out.resize(static_cast<std::size_t>(c.len), ' ');
    }
    return out.substr(0, static_cast<std::size_t>(c.len));
}

// The table's bytes; `recortar` bytes are taken off the end (a file cut short).
inline std::string dbfBytes(const std::vector<DbfCampo>& campos, const std::vector<DbfRegistro>& registros,
                            std::size_t recortar = 0) {
    std::size_t recLen = 1;
    for (const DbfCampo& c : campos) recLen += static_cast<std::size_t>(c.len);
    const std::size_t headerLen = 32 + 32 * campos.size() + 1;
    std::string b(32, '\0');
    b[0] = 0x03;
    b[1] = 124;  // 2024
    b[2] = 1;
    b[3] = 1;
    auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&b](std::size_t at, std::uint32_t v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    put32(4, static_cast<std::uint32_t>(registros.size()));
    put16(8, static_cast<std::uint32_t>(headerLen));
    put16(10, static_cast<std::uint32_t>(recLen));
    b[29] = 0x02;  // code page 850
    for (const DbfCampo& c : campos) {
        std::string d(32, '\0');
        for (std::size_t i = 0; i < c.nombre.size() && i < 10; ++i) d[i] = c.nombre[i];
        d[11] = c.tipo;
        d[16] = static_cast<char>(c.len);
        d[17] = static_cast<char>(c.dec);
        b += d;
    }
    b += '\x0D';
    for (const DbfRegistro& r : registros) {
        b += r.borrado ? '*' : ' ';
        for (const DbfCampo& c : campos) {
            auto it = r.valores.find(c.nombre);
            b += dbfValor(c, it == r.valores.end() ? std::string() : it->second);
        }
    }
    b += '\x1A';
    if (recortar) b.resize(b.size() - recortar);
    return b;
}

inline void escribeDbf(const std::filesystem::path& fichero, const std::vector<DbfCampo>& campos,
                       const std::vector<DbfRegistro>& registros, std::size_t recortar = 0) {
    std::filesystem::create_directories(fichero.parent_path());
    std::ofstream(fichero, std::ios::binary) << dbfBytes(campos, registros, recortar);
}

// The journal's 32 fields, as every version has them.
inline std::vector<DbfCampo> camposDiario() {
    return {{"ASIEN", 'N', 6},      {"FECHA", 'D', 8},      {"SUBCTA", 'C', 12},    {"CONTRA", 'C', 12},
            {"PTADEBE", 'N', 16, 2}, {"CONCEPTO", 'C', 25},  {"PTAHABER", 'N', 16, 2}, {"FACTURA", 'N', 8},
            {"BASEIMPO", 'N', 16, 2}, {"IVA", 'N', 5, 2},    {"RECEQUIV", 'N', 5, 2}, {"DOCUMENTO", 'C', 10},
            {"DEPARTA", 'C', 3},    {"CLAVE", 'C', 6},      {"ESTADO", 'C', 1},     {"NCASADO", 'N', 6},
            {"TCASADO", 'N', 1},    {"TRANS", 'N', 6},      {"CAMBIO", 'N', 16, 6}, {"DEBEME", 'N', 16, 6},
            {"HABERME", 'N', 16, 6}, {"AUXILIAR", 'C', 1},  {"SERIE", 'C', 1},      {"SUCURSAL", 'C', 4},
            {"CODDIVISA", 'C', 5},  {"IMPAUXME", 'N', 16, 6}, {"MONEDAUSO", 'C', 1}, {"EURODEBE", 'N', 16, 2},
            {"EUROHABER", 'N', 16, 2}, {"BASEEURO", 'N', 16, 2}, {"NOCONV", 'L', 1},  {"NUMEROINV", 'C', 10}};
}

// A later, longer layout: fields appended after NUMEROINV.
inline std::vector<DbfCampo> camposDiarioLargo() {
    std::vector<DbfCampo> c = camposDiario();
    for (DbfCampo extra : std::vector<DbfCampo>{{"SERIE_RT", 'C', 1},   {"FACTU_RT", 'N', 8},
                                                {"BASEIMP_RT", 'N', 16, 2}, {"RECTIFICA", 'L', 1},
                                                {"FECHA_RT", 'D', 8},   {"NIC", 'C', 1},
                                                {"FACTURA10", 'C', 10}, {"TERNIF", 'C', 15},
                                                {"TERNOM", 'C', 40},    {"METALIMP", 'N', 16, 2}})
        c.push_back(extra);
    return c;
}

inline std::vector<DbfCampo> camposSubCta() {
    return {{"COD", 'C', 12},      {"TITULO", 'C', 40},   {"NIF", 'C', 15},       {"DOMICILIO", 'C', 35},
            {"POBLACION", 'C', 25}, {"PROVINCIA", 'C', 20}, {"CODPOSTAL", 'C', 5},  {"DIVISA", 'L', 1},
            {"CODDIVISA", 'C', 5},  {"DOCUMENTO", 'L', 1},  {"AJUSTAME", 'L', 1},   {"TIPOIVA", 'C', 1},
            {"PROYE", 'C', 9},      {"SUBEQUIV", 'C', 12},  {"SUBCIERRE", 'C', 12}, {"LINTERRUMP", 'L', 1},
            {"SEGMENTO", 'C', 12}};
}

inline std::vector<DbfCampo> camposEmpresa() {
    return {{"COD", 'C', 2},      {"NOMBRE", 'C', 40},  {"EJERCICIO", 'N', 4},
            {"FECHAINI", 'D', 8}, {"FECHAFIN", 'D', 8}, {"NIVEL", 'N', 2}};
}

// One journal line: entry, date, account, concept, debit, credit.
inline DbfRegistro apunteCPlus(int asien, const std::string& fecha, const std::string& cuenta,
                               const std::string& concepto, double debe, double haber) {
    DbfRegistro r;
    r.valores = {{"ASIEN", std::to_string(asien)},
                 {"FECHA", fecha},
                 {"SUBCTA", cuenta},
                 {"CONCEPTO", concepto},
                 {"EURODEBE", std::to_string(debe)},
                 {"EUROHABER", std::to_string(haber)},
                 {"MONEDAUSO", "2"},
                 {"NOCONV", "F"}};
    return r;
}

inline DbfRegistro subCta(const std::string& cod, const std::string& titulo, const std::string& nif = {}) {
    DbfRegistro r;
    r.valores = {{"COD", cod}, {"TITULO", titulo}, {"NIF", nif}, {"DIVISA", "F"}};
    return r;
}

}  // namespace tallyra::test
