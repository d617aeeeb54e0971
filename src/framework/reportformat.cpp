// Interim picture formatting for report cells (see reportformat.h).
#include "framework/reportformat.h"

#include <cmath>
#include <cstdio>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"

namespace tallyra {

namespace {

struct Picture {
    std::string functions;  // letters after "@", upper case
    std::string mask;       // the template
};

Picture splitPicture(std::string_view p) {
    Picture out;
    if (!p.empty() && p[0] == '@') {
        std::size_t sp = p.find(' ');
        out.functions = upperAscii(p.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1));
        if (sp != std::string_view::npos) out.mask = std::string(p.substr(sp + 1));
    } else {
        out.mask = std::string(p);
    }
    return out;
}

bool has(const Picture& p, char f) { return p.functions.find(f) != std::string::npos; }

bool isSlot(char c) { return c == '9' || c == '#'; }

std::string plainNumber(const Value& v) {
    int dec = v.decimals();
    if (dec < 0) dec = v.isInteger() ? 0 : 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", dec, Round(v.asNumber(), dec));
    std::string s = buf;
    if (s == "-0" || (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos))
        s.erase(0, 1);
    return s;
}

std::string maskedNumber(double n, const std::string& mask) {
    std::size_t point = mask.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        for (std::size_t i = point + 1; i < mask.size(); ++i)
            if (isSlot(mask[i])) ++decimals;
    double r = Round(n, decimals);
    bool negative = r < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(r));
    std::string digits = buf;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string fracPart = decimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();

    std::string out = mask;
    bool overflow = false;
    // Fraction slots left to right.
    if (point != std::string::npos) {
        std::size_t k = 0;
        for (std::size_t i = point + 1; i < out.size(); ++i)
            if (isSlot(out[i])) out[i] = k < fracPart.size() ? fracPart[k++] : '0';
    }
    // Integer slots right to left; a comma shows only between digits.
    std::size_t end = point == std::string::npos ? out.size() : point;
    int next = static_cast<int>(intPart.size()) - 1;
    bool signPlaced = !negative;
    for (std::size_t j = end; j-- > 0;) {
        char c = out[j];
        if (isSlot(c)) {
            if (next >= 0) {
                out[j] = intPart[next--];
            } else if (!signPlaced) {
                out[j] = '-';
                signPlaced = true;
            } else {
                out[j] = ' ';
            }
        } else if (c == ',') {
            out[j] = next >= 0 ? ',' : ' ';
        }
    }
    if (next >= 0 || !signPlaced) overflow = true;
    if (overflow) out.assign(out.size(), '*');
    return out;
}

}  // namespace

std::string reportTransform(const Value& value, std::string_view picture) {
    const Value& v = value.deref();
    Picture p = splitPicture(picture);
    switch (v.type()) {
    case ValueType::Number: {
        if (has(p, 'Z') && Round(v.asNumber(), 10) == 0.0) {
            std::string mask = p.mask.empty() ? plainNumber(v) : p.mask;
            return std::string(mask.size(), ' ');
        }
        std::string s = p.mask.empty() ? plainNumber(v) : maskedNumber(v.asNumber(), p.mask);
        if (has(p, 'E'))
            for (char& c : s) c = c == ',' ? '.' : c == '.' ? ',' : c;
        return s;
    }
    case ValueType::Date:
    case ValueType::Timestamp:
        return v.asDay() == kEmptyDay ? std::string() : formatDate(v.asDay());
    case ValueType::Logical:
        return v.asLogical() ? "T" : "F";
    case ValueType::Text: {
        const std::string& t = v.asText();
        if (p.mask.empty()) return has(p, '!') ? upperAscii(t) : t;
        std::string out;
        std::size_t k = 0;
        for (char m : p.mask) {
            if (m == '!' || m == '9' || m == '#' || m == 'X' || m == 'A' || m == 'N' || m == 'L' || m == 'Y') {
                char c = k < t.size() ? t[k] : ' ';
                ++k;
                out += m == '!' ? upperAscii(std::string(1, c))[0] : c;
            } else {
                out += m;
                if (has(p, 'R')) continue;
                ++k;
            }
        }
        return has(p, '!') ? upperAscii(out) : out;
    }
    default:
        return std::string();
    }
}

}  // namespace tallyra
