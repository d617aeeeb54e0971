// Norma 43 statements written by the tests: records from their fields at the
// positions of the statement layout, padded to 80, and two statements the
// tests share.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace tallyra::test {

inline const std::string kCrLfN43 = "\r\n";

// A record from its fields, padded with blanks to 80.
inline std::string reg(std::initializer_list<std::string> campos) {
    std::string r;
    for (const std::string& c : campos) r += c;
    r.resize(80, ' ');
    return r;
}
inline std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}
inline std::string cabecera(const std::string& cuenta, const char* saldo, const char* clave = "2",
                     const std::string& banco = "2100", const std::string& oficina = "0418") {
    return reg({"11", banco, oficina, cuenta, "240301", "240331", clave, saldo, "978", "3", "TITULAR"});
}
inline std::string movimiento(const char* clave, const char* importe, const char* fecha = "240305",
                       const char* documento = "0000000000", const char* ref1 = "000000000000",
                       const std::string& ref2 = "") {
    return reg({"22", "    ", "0418", fecha, fecha, "02", "017", clave, importe, documento, ref1, pad(ref2, 16)});
}
inline std::string concepto(const std::string& uno, const std::string& dos, const char* codigo = "01") {
    return reg({"23", codigo, pad(uno, 38), pad(dos, 38)});
}
inline std::string pie(const std::string& cuenta, const char* debe, const char* haber, const char* saldo) {
    return reg({"33", "2100", "0418", cuenta, debe, haber, "2", saldo, "978"});
}
inline std::string fichero(const std::vector<std::string>& registros, const std::string& fin = kCrLfN43) {
    std::string t;
    for (const std::string& r : registros) t += r + fin;
    return t;
}

// The statement of the hand-made case: one debit of 123.45 from 1500.00.
inline std::vector<std::string> extractoLuz() {
    const std::string cuenta = "0200051332";
    return {cabecera(cuenta, "00000000150000"),
            reg({"22", "    ", "0418", "240305", "240306", "02", "017", "1", "00000000012345", "0000001234",
                 "000000005678", "FACTURA 2024-17 "}),
            concepto("RECIBO LUZ MARZO", "ELECTRICA SUR SA"),
            pie(cuenta, "0000100000000012345", "0000000000000000000", "00000000137655"),
            reg({"88", "999999999999999999", "000004"})};
}

// E 100, S 50, E 10, S 5 from 1000: balances 1000, 1100, 1050, 1060, then 1055.
inline std::vector<std::string> extractoCuatro() {
    const std::string cuenta = "0000000001";
    return {cabecera(cuenta, "00000000100000"), movimiento("2", "00000000010000"),
            movimiento("1", "00000000005000"), movimiento("2", "00000000001000"),
            movimiento("1", "00000000000500"), pie(cuenta, "0000200000000005500", "0000200000000011000",
                                                   "00000000105500")};
}

}  // namespace tallyra::test
