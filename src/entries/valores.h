// How the entry code reads the values of line records and list rows: a text
// ("" for anything else), a date (the empty date for anything else), a text
// without its surrounding blanks, and xBase Empty() of a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra::valores {

inline std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

inline std::int32_t dia(const Value& v) {
    const Value& d = v.deref();
    return d.isDate() || d.isTimestamp() ? d.asDay() : kEmptyDay;
}

inline std::string recorta(std::string_view s) {
    auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    auto b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// Nothing but blanks (a nil counts as empty).
inline bool enBlanco(const Value& v) {
    const Value& d = v.deref();
    if (!d.isText()) return d.isNil();
    return d.asText().find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace tallyra::valores
