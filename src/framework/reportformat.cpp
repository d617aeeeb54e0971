#include "framework/reportformat.h"

#include "core/date.h"
#include "core/picture.h"

namespace tallyra {

namespace {
// The program's start-up settings: dd-mm-yyyy with four-digit years, two decimals.
const PictureSettings& programSettings() {
    static const PictureSettings s;
    return s;
}

std::string trimmed(std::string s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}
}  // namespace

std::string reportTransform(const Value& value, std::string_view picture) {
    const Value& v = value.deref();
    // An empty date leaves its cell blank rather than showing the format's separators.
    if ((v.isDate() || v.isTimestamp()) && v.asDay() == kEmptyDay) return std::string();
    if (picture.empty()) {
        switch (v.type()) {
        case ValueType::Text: return v.asText();  // as transform answers it, without reading a picture
        case ValueType::Number: return trimmed(strValue(v, programSettings().number));
        case ValueType::Date:
        case ValueType::Timestamp: return formatDate(v.asDay());
        default: break;
        }
    }
    return transform(v, picture, programSettings());
}

}  // namespace tallyra
