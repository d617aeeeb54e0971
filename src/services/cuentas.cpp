// Account-code helpers and array sums (see cuentas.h).
#include "services/cuentas.h"

#include <array>

namespace tallyra {

namespace {

// xBase AllTrim: blanks only.
std::string_view allTrim(std::string_view s) {
    // Only spaces are trimmed; tabs and other blanks stay in the code.
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when the leading digits of the text form a number above 0.
bool leadingNumberAboveZero(std::string_view s) {
    // The first nonzero digit decides true, so "0430" and "43AB" pass. A non-digit before any
    // nonzero digit, an empty text or only zeros gives false.
    for (char c : s) {
        if (!isDigit(c)) return false;
        if (c != '0') return true;
    }
    return false;
}

}  // namespace

std::string FORMATCUENTA(std::string_view codigo) {
    std::string_view c = allTrim(codigo);
    // Codes already of 10 or more characters, or not led by a number above 0, come back trimmed
    // only.
    if (!leadingNumberAboveZero(c) || c.size() >= 10) return std::string(c);
    // 43012: head "4301", five zeros (10 - 5), then the tail "2" gives 4301000002. For "43" the
    // tail is empty and eight zeros follow.
    std::size_t head = c.size() < 4 ? c.size() : 4;
    std::string out(c.substr(0, head));
    out.append(10 - c.size(), '0');
    out.append(c.substr(head));
    return out;
}

std::string cuentaConPunto(std::string_view codigo) {
    const std::size_t punto = codigo.find('.');
    // One dot and at most 11 characters keep the digits on both sides at 10 or fewer, so the zero
    // count below cannot go negative.
    if (punto == std::string_view::npos || codigo.find('.', punto + 1) != std::string_view::npos ||
        codigo.size() > 11)
        return std::string(codigo);
    const std::string_view izq = codigo.substr(0, punto), der = codigo.substr(punto + 1);
    const auto digitos = [](std::string_view s) {
        for (char c : s)
            if (!isDigit(c)) return false;
        return true;
    };
    // The right side may be empty ("700." gives 7000000000), but the left side may not.
    if (izq.empty() || !digitos(izq) || !digitos(der)) return std::string(codigo);
    return std::string(izq) + std::string(10 - izq.size() - der.size(), '0') + std::string(der);
}

std::string cuentaTecleada(std::string_view texto, bool seBusca) {
    const std::string_view t = allTrim(texto);
    // A dot that is no shorthand is not widened into another code either.
    if (t.find('.') != std::string_view::npos) return cuentaConPunto(t);
    // When looking up, a code under four characters is kept as typed; otherwise it is widened.
    return t.size() >= 4 || !seBusca ? FORMATCUENTA(t) : std::string(t);
}

std::string GETTIPO(std::string_view codigo) {
    static constexpr std::array<std::string_view, 25> kAcreedoras = {
        "10", "11", "12", "13", "14", "15", "16", "17", "18", "40", "41", "46", "47",
        "50", "51", "52", "70", "71", "72", "73", "74", "75", "76", "77", "79"};
    // A code shorter than two characters is taken whole, so "1" matches nothing and gives "D".
    std::string_view two = codigo.substr(0, 2);
    for (std::string_view p : kAcreedoras)
        if (two == p) return "H";
    return "D";
}

double ATOTAL(const Value& array, int columna) {
    const Value& a = array.deref();
    if (!a.isArray()) return 0.0;
    double total = 0.0;
    for (const Value& item : a.items()) {
        const Value& v = item.deref();
        if (columna <= 0) {
            if (v.isNumber()) total += v.asNumber();
            continue;
        }
        // Non-array items and rows too short for the 1-based column add nothing.
        if (!v.isArray() || static_cast<std::size_t>(columna) > v.items().size()) continue;
        const Value& cell = v.items()[columna - 1].deref();
        if (cell.isNumber()) total += cell.asNumber();
    }
    return total;
}

}  // namespace tallyra
