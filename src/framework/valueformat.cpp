#include "framework/valueformat.h"

#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>

#include "core/date.h"

namespace tallyra {

// Stand-in until the shared picture code is in: decimals only.
namespace {
int pictureDecimals(std::string_view p) {
    auto dot = p.rfind('.');
    if (dot == std::string_view::npos) return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < p.size() && p[i] == '9'; ++i) ++n;
    return n;
}
}  // namespace

std::string displayText(const Value& in, std::string_view picture) {
    const Value& v = in.deref();
    switch (v.type()) {
    case ValueType::Text: {
        std::string s = v.asText();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    case ValueType::Number: {
        int dec = picture.empty() ? (v.isInteger() ? 0 : (v.decimals() >= 0 ? v.decimals() : 2)) : pictureDecimals(picture);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", dec, v.asNumber());
        std::string s = buf;
        if (picture.find("@E") != std::string_view::npos)
            for (char& c : s)
                if (c == '.') c = ',';
        return s;
    }
    case ValueType::Date: return v.isEmptyDate() ? std::string() : formatDate(v.asDay());
    case ValueType::Timestamp: return formatDate(v.asDay());
    case ValueType::Logical: return v.asLogical() ? "T" : "F";
    default: return {};
    }
}

std::string editText(double n, std::string_view picture, bool blankZero) {
    if (blankZero && n == 0) return {};
    return displayText(Value::number(n), picture);
}

std::optional<double> parseTypedNumber(std::string_view text, std::string_view picture) {
    std::string t;
    bool european = picture.find("@E") != std::string_view::npos;
    for (char c : text) {
        if (c == ' ') continue;
        if (european && c == '.') continue;
        if (european && c == ',') c = '.';
        if (!european && c == ',') continue;
        t += c;
    }
    if (t.empty()) return 0.0;
    char* end = nullptr;
    double n = std::strtod(t.c_str(), &end);
    if (*end) return std::nullopt;
    return n;
}

std::optional<std::int32_t> parseTypedDate(std::string_view in) {
    std::string t(in);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    if (t.empty()) return kEmptyDay;
    std::string parts[3];
    int n = 0;
    bool separated = false;
    for (char c : t) {
        if (c == '-' || c == '/' || c == '.') {
            separated = true;
            if (++n > 2) return std::nullopt;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            parts[n] += c;
        } else {
            return std::nullopt;
        }
    }
    if (!separated) {
        // ddmmyy or ddmmyyyy
        if (t.size() != 6 && t.size() != 8) return std::nullopt;
        parts[0] = t.substr(0, 2);
        parts[1] = t.substr(2, 2);
        parts[2] = t.substr(4);
    } else if (n != 2) {
        return std::nullopt;
    }
    for (auto& p : parts)
        if (p.empty() || p.size() > 4) return std::nullopt;
    int d = std::stoi(parts[0]), m = std::stoi(parts[1]), y = std::stoi(parts[2]);
    if (parts[2].size() <= 2)
        y = expandYear(y, defaultDateFormat().epoch);
    else if (parts[2].size() != 4)
        return std::nullopt;
    if (parts[0].size() > 2 || parts[1].size() > 2 || !isValidDate(y, m, d)) return std::nullopt;
    return dayNumber(y, m, d);
}

}  // namespace tallyra
