/*
 * Turns values into the text shown in cells and edits, and reads typed numbers and dates back.
 * displayText keeps unpictured text as it is (minus trailing spaces) and sends everything else
 * through reportTransform. editText prints with the picture's decimals and uses a decimal comma
 * for European pictures. parseTypedDate accepts separated or packed digits and then checks the
 * result as a calendar date.
 */
#include "framework/valueformat.h"

#include <cctype>
#include <cstdio>

#include "core/date.h"
#include "core/picture.h"
#include "core/round.h"
#include "framework/reportformat.h"

namespace tallyra {

namespace {
std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

std::string displayText(const Value& in, std::string_view picture) {
    const Value& v = in.deref();
    if (v.isText() && picture.empty()) {
        std::string s = v.asText();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // The report cells' formatting: Transform under the program's settings.
    return trimmed(reportTransform(v, picture));
}

// Counts the 9 and # characters before the first '.'; a picture without a mask gives 15. For
// example, "999,999.99" gives 6.
int pictureIntegerDigits(std::string_view picture) {
    Picture p = parsePicture(picture);
    int n = 0;
    for (char c : p.mask) {
        if (c == '.') break;
        if (c == '9' || c == '#') ++n;
    }
    return p.hasMask() ? n : 15;
}

std::string editText(double n, std::string_view picture, bool blankZero) {
    if (blankZero && n == 0) return {};
    Picture p = parsePicture(picture);
    // Without a mask, two decimals are used. For example, 1234.5 with two decimals prints
    // "1234.50", and a European picture turns that into "1234,50".
    int decimals = p.hasMask() ? p.maskDecimals() : 2;
    char buf[64];
    // The amount is rounded with Round to the decimals first, and then printed with exactly that
    // many decimals.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, Round(n, decimals));
    std::string s = buf;
    if (p.european)
        for (char& c : s)
            if (c == '.') c = ',';
    return s;
}

std::optional<double> parseTypedNumber(std::string_view text, std::string_view picture) {
    return parsePictureNumber(text, picture);
}

std::optional<std::int32_t> parseTypedDate(std::string_view in) {
    std::string t(in);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    // A blank entry, after trimming, is the empty date, not a failure.
    if (t.empty()) return kEmptyDay;
    std::string parts[3];
    int n = 0;
    bool separated = false;
    for (char c : t) {
        if (c == '-' || c == '/' || c == '.') {
            separated = true;
            // Any of "-", "/" and "." splits the parts, and they may be mixed ("01/02-2023" is
            // accepted); a third separator fails.
            if (++n > 2) return std::nullopt;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            parts[n] += c;
        } else {
            return std::nullopt;
        }
    }
    // In the packed form, "010223" splits into 01, 02, 23, and "01022023" into 01, 02, 2023.
    if (!separated) {
        // ddmmyy or ddmmyyyy
        if (t.size() != 6 && t.size() != 8) return std::nullopt;
        parts[0] = t.substr(0, 2);
        parts[1] = t.substr(2, 2);
        parts[2] = t.substr(4);
    } else if (n != 2) {
        return std::nullopt;
    }
    // Every part must have 1 to 4 digits, so stoi never sees an empty string (as "1--2023" would
    // give).
    for (auto& p : parts)
        if (p.empty() || p.size() > 4) return std::nullopt;
    // One- or two-digit years are expanded with the default format's epoch; three-digit years
    // fail.
    int d = std::stoi(parts[0]), m = std::stoi(parts[1]), y = std::stoi(parts[2]);
    if (parts[2].size() <= 2)
        y = expandYear(y, defaultDateFormat().epoch);
    else if (parts[2].size() != 4)
        return std::nullopt;
    // Day and month allow at most two digits, and isValidDate rejects impossible dates such as
    // 31-02.
    if (parts[0].size() > 2 || parts[1].size() > 2 || !isValidDate(y, m, d)) return std::nullopt;
    return dayNumber(y, m, d);
}

}  // namespace tallyra
