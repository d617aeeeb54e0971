/*
 * Turns a field's value into the fixed-width text it takes in a tax-return file, and tells whether
 * a number fits that width. Every value first passes through valorNumerico or valorComoTexto,
 * which follow deref before reading it. Numbers are formatted by strNumber with blanks turned into
 * zeros, and an asterisk in that output marks overflow. EXPVALOR writes the overflow as asterisks,
 * while cabeEnCampo answers false for it, so a caller can refuse the value before writing.
 */
#include "taxreturns/expvalor.h"

#include <algorithm>
#include <cmath>

#include "core/picture.h"
#include "core/round.h"
#include "shell/typedtext.h"

namespace tallyra {

namespace {

// Str(n, width, decimals) with its blanks turned into zeros.
std::string ceros(double n, int ancho, int decimales) {
    std::string s = strNumber(n, ancho, decimales);
    std::replace(s.begin(), s.end(), ' ', '0');
    return s;
}

// The amount's digits: zero-padded to the width plus the point, then the
// point taken out; "" when it overflows.
std::string importe(double n, int longitud, int decimales) {
    // The width is one more than the field to hold the point, which is then removed. For example,
    // 12.5 at width 5 with two decimals becomes " 12.50", then "012.50", then "01250". The sign is
    // dropped here and left to the caller.
    std::string s = ceros(std::fabs(n), longitud + 1, decimales);
    if (s.find('*') != std::string::npos) return {};
    s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
    return s;
}

}  // namespace

double valorNumerico(const Value& valor) {
    const Value& v = valor.deref();
    if (v.isNumber()) return v.asNumber();
    if (v.isText()) return numberFromText(v.asText()).asNumber();
    if (v.isLogical()) return v.asLogical() ? 1 : 0;
    return 0;
}

std::string valorComoTexto(const Value& valor) {
    const Value& v = valor.deref();
    if (v.isText()) return v.asText();
    if (v.isNil()) return {};
    return valueText(v);
}

std::string EXPVALOR(const Value& valor, int tipo, int longitud) {
    if (longitud <= 0) return {};
    const std::size_t ancho = static_cast<std::size_t>(longitud);
    switch (tipo) {
    case 1: {
        std::string s = valorComoTexto(valor);
        // A longer text is cut to the width, and a shorter one is padded with blanks on the right.
        s.resize(ancho, ' ');
        std::replace(s.begin(), s.end(), '\xB7', ' ');
        return s;
    }
    case 2: {
        // The number is rounded to an integer first. For example, -3 at width 4: strNumber gives "
        // -3", zero-filled "00-3", and the sign moved to the front gives "-003". An overflowing
        // value keeps its asterisks untouched.
        double n = Round(valorNumerico(valor), 0);
        std::string s = ceros(n, longitud, 0);
        if (n < 0 && s.find('*') == std::string::npos) {
            // As the run time pads: the sign first, then the zeros.
            s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
            s.insert(s.begin(), '-');
        }
        return s;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        double n = valorNumerico(valor);
        // Type 6 takes six decimals; types 3 to 5 take two.
        std::string s = importe(n, longitud, tipo == 6 ? 6 : 2);
        if (s.empty()) return std::string(ancho, '*');
        // A negative amount that does not round to all zeros loses its first digit to the "N". For
        // example, -12.5 at width 5 becomes "N1250". A tiny negative that rounds to zeros gets no
        // "N".
        if (n < 0 && s.find_first_not_of('0') != std::string::npos) s[0] = 'N';
        return s;
    }
    default:
        return std::string(ancho, ' ');
    }
}

bool cabeEnCampo(const Value& valor, int tipo, int longitud) {
    // Texts and unknown types always fit, as do widths of zero or less.
    if (longitud <= 0 || tipo < 2 || tipo > 6) return true;
    double n = valorNumerico(valor);
    if (tipo == 2) {
        n = Round(n, 0);
        return n >= 0 && strNumber(n, longitud, 0).find('*') == std::string::npos;
    }
    std::string s = importe(n, longitud, tipo == 6 ? 6 : 2);
    if (s.empty()) return false;
    bool cero = s.find_first_not_of('0') == std::string::npos;
    // A negative amount fits only when its first digit is a zero, because that is the position the
    // "N" overwrites.
    return n >= 0 || cero || s[0] == '0';
}

}  // namespace tallyra
