// Conversion functions of the run-time library: values to the text of an
// expression that gives them back (hb_ValToExp, hb_StrToExp), values to
// text (hb_CStr, hb_StrFormat), JSON, hexadecimal and Base64 forms, UTF-8 at
// the edges of the program's Windows-1252 text, and binary integers in texts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/date.h"
#include "core/hashdata.h"
#include "core/text.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"
#include "xbase/object.h"

namespace tallyra::xbase {

namespace {

std::string trimmedStr(Engine& e, const Value& n) {
    std::string s = strOf(e, n);
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? s : s.substr(b);
}

// A number as the text of a literal that gives it back: with the decimals it
// carries, or, for a number that carries none (a database value), every
// digit it needs.
std::string numberExp(Engine& e, const Value& n) {
    double d = n.asNumber();
    if (n.isInteger() || n.decimals() >= 0) {
        std::string s = trimmedStr(e, n);
        if (s.find('*') == std::string::npos) return s;
        // Too wide for Str: every digit, with the decimals it carries.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", n.isInteger() ? 0 : std::min(n.decimals(), 20), d);
        return buf;
    }
    char buf[40];
    for (int prec = 15; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    std::string s = buf;
    // The engine reads no exponent form.
    if (s.find_first_of("eE") != std::string::npos) {
        char wide[400];
        std::snprintf(wide, sizeof wide, "%.6f", d);
        s = wide;
    }
    return s;
}

// A text as a literal expression: quoted with a delimiter it does not hold,
// and control characters (which no literal may hold) as Chr(n).
void strExp(TextOut& out, std::string_view s) {
    // At least the text and its quotes: refused before anything is written.
    out.room(s.size() + 2);
    if (s.empty()) {
        out.add("\"\"");
        return;
    }
    bool first = true;
    auto piece = [&](char open, std::string_view body, char close) {
        if (!first) out.add(" + ");
        first = false;
        out.add(open);
        out.add(body);
        out.add(close);
    };
    auto run = [&](std::string_view r) {
        if (r.find('"') == std::string_view::npos) piece('"', r, '"');
        else if (r.find('\'') == std::string_view::npos) piece('\'', r, '\'');
        else if (r.find(']') == std::string_view::npos && r.find('[') == std::string_view::npos) piece('[', r, ']');
        else {
            // Both quotes: the double quotes go on their own.
            std::size_t b = 0;
            for (std::size_t i = 0; i <= r.size(); ++i) {
                if (i < r.size() && r[i] != '"') continue;
                if (i > b) piece('"', r.substr(b, i - b), '"');
                if (i < r.size()) piece('\'', "\"", '\'');
                b = i + 1;
            }
        }
    };
    std::size_t b = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char u = static_cast<unsigned char>(s[i]);
        if (u >= 32 && u != 127) continue;
        if (i > b) run(s.substr(b, i - b));
        if (!first) out.add(" + ");
        first = false;
        out.add("Chr(" + std::to_string(u) + ")");
        b = i + 1;
    }
    if (b < s.size()) run(s.substr(b));
}

std::string dtos(std::int32_t day) {
    if (day == kEmptyDay) return "00000000";
    Ymd d = fromDayNumber(day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

std::string timestampDigits(const Value& t) {
    if (t.asDay() == kEmptyDay && t.asMillis() == 0) return "";
    int ms = t.asMillis();
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return dtos(t.asDay()) + buf;
}

// A value that holds itself has no end to write.
[[noreturn]] void holdsItself(const char* operation) {
    throw RuntimeError(baseError(gencode::Limit, subcode::Recursion, operation, {}, false));
}

// The macro compiler reads expressions nested up to 256 levels, the whole
// expression counting as one: arrays and hashes deeper than this (a level
// left for a sign or a call inside) would give a text that no longer gives
// the value back, so they are refused.
constexpr std::size_t kMaxExpNesting = 254;

void checkExpNesting(std::size_t depth) {
    if (depth > kMaxExpNesting)
        throw RuntimeError(baseError(gencode::Limit, subcode::Recursion, "HB_VALTOEXP", {}, false));
}

void valToExp(Engine& e, TextOut& out, const Value& vr, std::set<const void*>& open) {
    const Value& v = vr.deref();
    switch (v.type()) {
    case ValueType::Nil: out.add("NIL"); break;
    case ValueType::Logical: out.add(v.asLogical() ? ".T." : ".F."); break;
    case ValueType::Number: out.add(numberExp(e, v)); break;
    case ValueType::Text: strExp(out, v.asText()); break;
    case ValueType::Date: out.add("0d" + dtos(v.asDay())); break;
    case ValueType::Timestamp: out.add("hb_SToT(\"" + timestampDigits(v) + "\")"); break;
    case ValueType::Array: {
        // An array that holds itself cannot be written out: the run time's
        // recursion error, as AClone gives.
        if (!open.insert(v.arrayData()).second) holdsItself("HB_VALTOEXP");
        checkExpNesting(open.size());
        out.add('{');
        for (std::size_t i = 0; i < v.items().size(); ++i) {
            if (i) out.add(", ");
            valToExp(e, out, v.items()[i], open);
        }
        open.erase(v.arrayData());
        out.add('}');
        break;
    }
    case ValueType::Hash: {
        HashData* h = v.hashData();
        if (h->empty()) {
            out.add("{=>}");
            break;
        }
        if (!open.insert(h).second) holdsItself("HB_VALTOEXP");
        checkExpNesting(open.size());
        out.add('{');
        const auto& pairs = h->pairs();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i) out.add(", ");
            valToExp(e, out, pairs[i].first, open);
            out.add(" => ");
            valToExp(e, out, pairs[i].second, open);
        }
        open.erase(h);
        out.add('}');
        break;
    }
    case ValueType::Block: out.add("{||...}"); break;
    case ValueType::Object: out.add("{ " + v.asObject()->className() + " Object }"); break;
    default: out.add("NIL"); break;
    }
}

std::string timestampText(Engine& e, const Value& t) {
    if (t.asDay() == kEmptyDay && t.asMillis() == 0) return "";
    return plainText(e, t);
}

// hb_CStr: texts as they are, everything else in a readable form.
std::string cstr(Engine& e, const Value& vr) {
    const Value& v = vr.deref();
    switch (v.type()) {
    case ValueType::Nil: return "NIL";
    case ValueType::Text: return v.asText();
    case ValueType::Number: return trimmedStr(e, v);
    case ValueType::Date: return "0d" + dtos(v.asDay());
    case ValueType::Timestamp: return timestampText(e, v);
    case ValueType::Logical: return v.asLogical() ? ".T." : ".F.";
    case ValueType::Array: return "{ Array of " + std::to_string(v.items().size()) + " Items }";
    case ValueType::Hash: return "{ Hash of " + std::to_string(v.hashData()->size()) + " Items }";
    case ValueType::Block: return "{||...}";
    case ValueType::Object: return "{ " + v.asObject()->className() + " Object }";
    default: return "???";
    }
}

// hb_StrFormat: %[flags][width][.precision]type with s (any value as hb_CStr
// shows it), d or i (a whole number), f (fixed point, 6 decimals unless
// told), x or X (hexadecimal) and %% (a percent sign). Flags: "-" left
// aligns, "0" pads numbers with zeros, "+" signs positive numbers.
Value strFormat(Args& a) {
    if (!a.isText(0)) return a.argError(1099);
    const std::string& f = a.text(0);
    TextOut out(a.engine(), a.name());
    int next = 1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out.add(f[i]);
            continue;
        }
        std::size_t j = i + 1;
        if (j < f.size() && f[j] == '%') {
            out.add('%');
            i = j;
            continue;
        }
        bool left = false, zero = false, plus = false;
        for (; j < f.size() && (f[j] == '-' || f[j] == '0' || f[j] == '+' || f[j] == ' '); ++j) {
            if (f[j] == '-') left = true;
            if (f[j] == '0') zero = true;
            if (f[j] == '+') plus = true;
        }
        int width = 0, prec = -1;
        for (; j < f.size() && f[j] >= '0' && f[j] <= '9'; ++j) width = std::min(width * 10 + (f[j] - '0'), 1000);
        if (j < f.size() && f[j] == '.') {
            prec = 0;
            for (++j; j < f.size() && f[j] >= '0' && f[j] <= '9'; ++j) prec = std::min(prec * 10 + (f[j] - '0'), 100);
        }
        if (j >= f.size()) {
            out.add(f.substr(i));
            break;
        }
        char type = f[j];
        const Value& v = a[next];
        std::string body;
        bool numeric = true;
        switch (type) {
        case 's':
            numeric = false;
            body = cstr(a.engine(), v);
            if (prec >= 0 && static_cast<std::size_t>(prec) < body.size()) body.resize(static_cast<std::size_t>(prec));
            break;
        case 'd':
        case 'i': {
            double n = v.isNumber() ? v.asNumber() : 0;
            char buf[48];
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n < 0 ? std::ceil(n) : std::floor(n)));
            body = buf;
            break;
        }
        case 'f': {
            double n = v.isNumber() ? v.asNumber() : 0;
            body = strNumber(n, 60, prec < 0 ? 6 : prec);
            body = body.substr(body.find_first_not_of(' '));
            break;
        }
        case 'x':
        case 'X': {
            long long n = v.isNumber() ? static_cast<long long>(v.asNumber()) : 0;
            char buf[32];
            std::snprintf(buf, sizeof buf, type == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(n));
            body = buf;
            break;
        }
        default:
            // Not a conversion: written as it stands.
            out.add(f.substr(i, j - i + 1));
            i = j;
            continue;
        }
        ++next;
        if (numeric && plus && !body.empty() && body[0] != '-') body.insert(body.begin(), '+');
        if (static_cast<int>(body.size()) < width) {
            std::size_t pad = static_cast<std::size_t>(width) - body.size();
            if (left) body.append(pad, ' ');
            else if (zero && numeric) body.insert(body[0] == '-' || body[0] == '+' ? 1 : 0, pad, '0');
            else body.insert(0, pad, ' ');
        }
        out.add(body);
        i = j;
    }
    return Value::text(out.take());
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const std::string& s) {
    std::string out;
    out.reserve((s.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < s.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(s[i]) << 16;
        if (i + 1 < s.size()) n |= static_cast<unsigned char>(s[i + 1]) << 8;
        if (i + 2 < s.size()) n |= static_cast<unsigned char>(s[i + 2]);
        out += kBase64[n >> 18 & 63];
        out += kBase64[n >> 12 & 63];
        out += i + 1 < s.size() ? kBase64[n >> 6 & 63] : '=';
        out += i + 2 < s.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// Characters outside the alphabet (line breaks, padding) are skipped.
std::string base64Decode(const std::string& s) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        const char* p = c ? std::strchr(kBase64, c) : nullptr;
        if (!p) continue;
        acc = acc << 6 | static_cast<std::uint32_t>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(acc >> bits & 0xFF);
        }
    }
    return out;
}

// Little-endian integers of `bytes` bytes at the start of a text (missing
// bytes count as zero), and back.
long long fromBinary(const std::string& s, int bytes, bool isSigned) {
    std::uint64_t n = 0;
    for (int i = bytes - 1; i >= 0; --i)
        n = n << 8 | (static_cast<std::size_t>(i) < s.size() ? static_cast<unsigned char>(s[static_cast<std::size_t>(i)]) : 0u);
    if (isSigned && (n >> (bytes * 8 - 1) & 1)) return static_cast<long long>(n) - (1LL << (bytes * 8));
    return static_cast<long long>(n);
}

std::string toBinary(long long n, int bytes) {
    std::string out;
    std::uint64_t u = static_cast<std::uint64_t>(n);
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(u >> (8 * i) & 0xFF);
    return out;
}

// JSON ---------------------------------------------------------------------

// A long text goes through a conversion a piece at a time, so that what it
// would grow to is refused before it is built.
void byPieces(TextOut& out, std::string_view s, std::string (*convert)(std::string_view)) {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    for (std::size_t i = 0; i < s.size(); i += kPiece) out.add(convert(s.substr(i, kPiece)));
}

// Escaped a piece at a time: a text of control characters grows sixfold.
std::string jsonBody(std::string_view s) {
    std::string q = jsonQuoted(s);
    return q.substr(1, q.size() - 2);
}

void jsonString(const std::string& s, TextOut& out) {
    // At least the text and its quotes: refused before anything is escaped.
    out.room(s.size() + 2);
    out.add('"');
    byPieces(out, s, jsonBody);
    out.add('"');
}

void jsonEncode(Engine& e, const Value& vr, TextOut& out, int indent, std::set<const void*>& open) {
    const Value& v = vr.deref();
    auto newline = [&](int level) {
        if (indent < 0) return;
        out.add('\n');
        out.add(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (v.type()) {
    case ValueType::Logical: out.add(v.asLogical() ? "true" : "false"); break;
    case ValueType::Number: {
        double d = v.asNumber();
        if (!std::isfinite(d)) out.add("null");
        else out.add(numberExp(e, v));
        break;
    }
    case ValueType::Text: jsonString(v.asText(), out); break;
    case ValueType::Date: jsonString(v.isEmptyDate() ? "" : dtos(v.asDay()), out); break;
    case ValueType::Timestamp: {
        std::string d = timestampDigits(v);
        jsonString(d.empty() ? d
                             : d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " + d.substr(8, 2) + ":" +
                                   d.substr(10, 2) + ":" + d.substr(12, 2) + "." + d.substr(14),
                   out);
        break;
    }
    case ValueType::Array: {
        if (!open.insert(v.arrayData()).second) holdsItself("HB_JSONENCODE");
        checkNesting(open.size(), "HB_JSONENCODE");
        out.add('[');
        const auto& items = v.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out.add(',');
            newline(indent + 1);
            jsonEncode(e, items[i], out, indent < 0 ? -1 : indent + 1, open);
        }
        if (!items.empty()) newline(indent);
        out.add(']');
        open.erase(v.arrayData());
        break;
    }
    case ValueType::Hash: {
        HashData* h = v.hashData();
        if (!open.insert(h).second) holdsItself("HB_JSONENCODE");
        checkNesting(open.size(), "HB_JSONENCODE");
        out.add('{');
        bool first = true;
        for (const auto& [k, x] : h->pairs()) {
            // JSON names are texts: other keys are written as their text.
            std::string name = k.isText() ? k.asText() : cstr(e, k);
            if (!first) out.add(',');
            first = false;
            newline(indent + 1);
            jsonString(name, out);
            out.add(indent < 0 ? ":" : ": ");
            jsonEncode(e, x, out, indent < 0 ? -1 : indent + 1, open);
        }
        if (!first) newline(indent);
        out.add('}');
        open.erase(h);
        break;
    }
    default: out.add("null"); break;
    }
}

class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}
    // The value at the start of the text; `used` the characters it took (0 on error).
    Value read(std::size_t& used) {
        Value v;
        if (!value(v, 0)) {
            used = 0;
            return Value();
        }
        blanks();
        used = p_;
        return v;
    }

private:
    void blanks() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
    }
    bool word(const char* w) {
        std::size_t n = std::strlen(w);
        if (s_.compare(p_, n, w) != 0) return false;
        p_ += n;
        return true;
    }
    // `depth`: the arrays and objects open around this value. The encoder
    // writes values nested up to kMaxNesting deep; one deeper is refused as
    // it refuses it (the recursion error), not taken for invalid JSON.
    bool value(Value& out, std::size_t depth) {
        blanks();
        if (p_ >= s_.size()) return false;
        char c = s_[p_];
        if (c == '{' || c == '[') checkNesting(depth + 1, "HB_JSONDECODE");
        if (c == '{') {
            ++p_;
            out = Value::hash();
            blanks();
            if (p_ < s_.size() && s_[p_] == '}') {
                ++p_;
                return true;
            }
            for (;;) {
                blanks();
                std::string name;
                if (!text(name)) return false;
                blanks();
                if (p_ >= s_.size() || s_[p_++] != ':') return false;
                Value x;
                if (!value(x, depth + 1)) return false;
                out.hashData()->set(Value::text(name), std::move(x));
                blanks();
                if (p_ < s_.size() && s_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < s_.size() && s_[p_] == '}') {
                    ++p_;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            ++p_;
            std::vector<Value> items;
            blanks();
            if (p_ < s_.size() && s_[p_] == ']') {
                ++p_;
                out = Value::array();
                return true;
            }
            for (;;) {
                Value x;
                if (!value(x, depth + 1)) return false;
                items.push_back(std::move(x));
                blanks();
                if (p_ < s_.size() && s_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < s_.size() && s_[p_] == ']') {
                    ++p_;
                    out = Value::array(std::move(items));
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            std::string t;
            if (!text(t)) return false;
            out = Value::text(std::move(t));
            return true;
        }
        if (word("true")) {
            out = Value::logical(true);
            return true;
        }
        if (word("false")) {
            out = Value::logical(false);
            return true;
        }
        if (word("null")) {
            out = Value();
            return true;
        }
        return number(out);
    }
    bool number(Value& out) {
        std::size_t b = p_;
        if (p_ < s_.size() && s_[p_] == '-') ++p_;
        std::size_t digits = p_;
        while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        if (p_ == digits) return false;
        int decimals = 0;
        bool real = false;
        if (p_ < s_.size() && s_[p_] == '.') {
            real = true;
            ++p_;
            while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') {
                ++p_;
                ++decimals;
            }
        }
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            real = true;
            ++p_;
            if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
            while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        }
        double d = std::strtod(s_.substr(b, p_ - b).c_str(), nullptr);
        if (!real && std::fabs(d) < 9007199254740992.0) out = Value::integer(static_cast<long long>(d));
        else out = Value::number(d, 0, decimals);
        return true;
    }
    static int hex(char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
    // A quoted text; \u escapes become Windows-1252 ("?" outside it).
    bool text(std::string& out) {
        if (p_ >= s_.size() || s_[p_] != '"') return false;
        ++p_;
        while (p_ < s_.size()) {
            char c = s_[p_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (p_ >= s_.size()) return false;
            char x = s_[p_++];
            switch (x) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                char32_t cp = 0;
                for (int k = 0; k < 4; ++k) {
                    if (p_ >= s_.size() || hex(s_[p_]) < 0) return false;
                    cp = cp * 16 + static_cast<char32_t>(hex(s_[p_++]));
                }
                if (cp >= 0xD800 && cp < 0xDC00 && p_ + 6 <= s_.size() && s_[p_] == '\\' && s_[p_ + 1] == 'u') {
                    char32_t low = 0;
                    bool ok = true;
                    for (int k = 0; k < 4; ++k) {
                        int h = hex(s_[p_ + 2 + static_cast<std::size_t>(k)]);
                        ok = ok && h >= 0;
                        low = low * 16 + static_cast<char32_t>(h < 0 ? 0 : h);
                    }
                    if (ok && low >= 0xDC00 && low < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        p_ += 6;
                    }
                }
                int b = unicodeToAnsi(cp);
                out += b < 0 ? '?' : static_cast<char>(b);
                break;
            }
            default: out += x; break;
            }
        }
        return false;
    }

    const std::string& s_;
    std::size_t p_ = 0;
};

std::string valueToExpression(Engine& e, const Value& v) {
    std::set<const void*> open;
    TextOut out(e, "HB_VALTOEXP");
    valToExp(e, out, v, open);
    return out.take();
}

}  // namespace

void registerConversionFunctions(Engine& e) {
    e.registerFunction("HB_VALTOEXP", [](Args& a) -> Value { return Value::text(valueToExpression(a.engine(), a[0])); });
    e.registerFunction("HB_STRTOEXP", [](Args& a) -> Value {
        if (!a.isText(0)) return a.argError(1099);
        TextOut out(a.engine(), a.name());
        strExp(out, a.text(0));
        return Value::text(out.take());
    });
    e.registerFunction("HB_CSTR", [](Args& a) -> Value { return Value::text(cstr(a.engine(), a[0])); });
    e.registerFunction("HB_STRFORMAT", strFormat);
    // hb_jsonEncode(xValue, [lHuman]): JSON in the program's text (pass it
    // through hb_StrToUTF8 for a peer that wants UTF-8). Dates are written
    // "YYYYMMDD", timestamps "YYYY-MM-DD hh:mm:ss.fff"; blocks and objects null.
    e.registerFunction("HB_JSONENCODE", [](Args& a) -> Value {
        TextOut out(a.engine(), a.name());
        std::set<const void*> open;
        jsonEncode(a.engine(), a[0], out, a.logical(1, false) ? 0 : -1, open);
        return Value::text(out.take());
    });
    // hb_jsonDecode(cJson) -> xValue, or hb_jsonDecode(cJson, @xValue) -> the
    // characters read (0 when the text is not JSON). Objects become hashes.
    e.registerFunction("HB_JSONDECODE", [](Args& a) -> Value {
        if (!a.isText(0)) return a.count() > 1 ? Value::integer(0) : Value();
        JsonReader r(a.text(0));
        std::size_t used = 0;
        Value v = r.read(used);
        if (a.count() > 1) {
            a.setRef(1, v);
            return Value::integer(static_cast<long long>(used));
        }
        return v;
    });
    e.registerFunction("HB_STRTOHEX", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        std::string sep = a.isText(1) ? a.text(1) : std::string();
        static const char digits[] = "0123456789ABCDEF";
        TextOut out(a.engine(), a.name());
        for (std::size_t i = 0; i < a.text(0).size(); ++i) {
            unsigned char c = static_cast<unsigned char>(a.text(0)[i]);
            if (i) out.add(sep);
            out.add(digits[c >> 4]);
            out.add(digits[c & 15]);
        }
        return Value::text(out.take());
    });
    // Pairs of hexadecimal digits to bytes; other characters (separators) are skipped.
    e.registerFunction("HB_HEXTOSTR", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        std::string out;
        int half = -1;
        for (char c : a.text(0)) {
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) continue;
            if (half < 0) {
                half = d;
            } else {
                out += static_cast<char>(half << 4 | d);
                half = -1;
            }
        }
        return Value::text(std::move(out));
    });
    e.registerFunction("HB_BASE64ENCODE", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        if ((a.text(0).size() + 2) / 3 * 4 > kMaxTextSize) return a.engine().raise(textOverflow(a.name(), true));
        return Value::text(base64Encode(a.text(0)));
    });
    e.registerFunction("HB_BASE64DECODE", [](Args& a) -> Value {
        return Value::text(a.isText(0) ? base64Decode(a.text(0)) : std::string());
    });
    // The program's text is Windows-1252: these convert at the edges (files
    // or services that speak UTF-8).
    e.registerFunction("HB_STRTOUTF8", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::text("");
        // Windows-1252 is one byte a character: its pieces convert alone.
        TextOut out(a.engine(), a.name());
        byPieces(out, a.text(0), [](std::string_view p) { return toUtf8(p); });
        return Value::text(out.take());
    });
    e.registerFunction("HB_UTF8TOSTR", [](Args& a) -> Value {
        return Value::text(a.isText(0) ? fromUtf8(a.text(0)) : std::string());
    });
    // A text that is well-formed UTF-8 (pure ASCII is too): what a file
    // read from elsewhere may hold instead of Windows-1252.
    e.registerFunction("HB_STRISUTF8", [](Args& a) -> Value {
        if (!a.isText(0)) return Value::logical(false);
        const std::string& t = a.text(0);
        for (std::size_t i = 0; i < t.size();) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
            if (n == 9 || (n && (c < 0xC2 || c > 0xF4 || i + n >= t.size()))) return Value::logical(false);
            for (std::size_t k = 1; k <= n; ++k)
                if ((static_cast<unsigned char>(t[i + k]) >> 6) != 2) return Value::logical(false);
            i += n + 1;
        }
        return Value::logical(true);
    });
    e.registerFunction("BIN2I", [](Args& a) -> Value { return Value::integer(fromBinary(a.isText(0) ? a.text(0) : "", 2, true)); });
    e.registerFunction("BIN2W", [](Args& a) -> Value { return Value::integer(fromBinary(a.isText(0) ? a.text(0) : "", 2, false)); });
    e.registerFunction("BIN2L", [](Args& a) -> Value { return Value::integer(fromBinary(a.isText(0) ? a.text(0) : "", 4, true)); });
    e.registerFunction("I2BIN", [](Args& a) -> Value { return Value::text(toBinary(a.integer(0, 0), 2)); });
    e.registerFunction("W2BIN", [](Args& a) -> Value { return Value::text(toBinary(a.integer(0, 0), 2)); });
    e.registerFunction("L2BIN", [](Args& a) -> Value { return Value::text(toBinary(a.integer(0, 0), 4)); });
}

}  // namespace tallyra::xbase
