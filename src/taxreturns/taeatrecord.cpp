/*
 * Lays out and writes the fixed-width records of the agency's returns. AddMember builds `aMembers`
 * from positions, a type letter and a default. Values are then set by name, and Reset brings back
 * the defaults. valueText renders one member into exactly its width, and the ExportValue overloads
 * and Build rely on that width. Build blanks a record of `nLen` characters, optionally runs Check
 * for overrun, overlap and gaps, then places each written member's text at its position. Export
 * shows Build's reason in a stop box. Subclasses steer the build through Writes, ChecksLayout and
 * EmptyDateText.
 */
#include "taxreturns/taeatrecord.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/date.h"
#include "core/error.h"
#include "core/errorblock.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"

namespace tallyra {

namespace {

const char* const kCrLf = "\r\n";

// tm_year counts from 1900 and tm_mon from 0, hence the offsets before dayNumber; it uses the
// local calendar day, not UTC.
std::int32_t today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Errors for missing members, unknown types and overflowing values go through the error system as
// argument errors; a handler may let the caller go on, so callers still return a fallback.
void raise(std::string description, std::string operation) {
    ErrorInfo e;
    e.genCode = gencode::Arg;
    e.subSystem = "TAeatRecord";
    e.severity = ErrorSeverity::Error;
    e.description = std::move(description);
    e.operation = std::move(operation);
    raiseError(std::move(e));
}

// AddMember's refusals are only warnings shown to the user; the caller gets a null member and the
// layout is left unchanged.
void refuse(const std::string& text) { interaction().warning(text, "TAeatRecord:AddMember()"); }

// The number as zero-padded digits of exactly `width`; false when it has more.
bool digits(std::int64_t n, int width, std::string& out) {
    // For example, 42 at width 5 appends "00042", while 123456 at width 5 appends nothing and
    // answers false. Callers pass non-negative numbers only, so no sign digit is ever counted.
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) > width) return false;
    out += std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
    return true;
}

// Beyond this no amount is a real one, and whole cents stop being exact.
constexpr double kMaxAmount = 1e15;

double number(const Value& v) {
    // Anything that is not a number, nil or text included, counts as 0, so an unset amount is
    // written as zeros.
    const Value& x = v.deref();
    return x.isNumber() ? x.asNumber() : 0.0;
}

// The value as the message shows it: amounts with their cents.
std::string shown(const AeatMember& m) {
    // This is only used in overflow messages: 'N' shows no decimals, and every other type two. So
    // 1234.5 shows as "1234.50" in an A or D member, and as "1235" (or "1234", depending on printf
    // rounding) in an N member.
    double n = number(m.value);
    char buf[64];
    if (m.type == 'N')
        std::snprintf(buf, sizeof buf, "%.0f", n);
    else
        std::snprintf(buf, sizeof buf, "%.2f", n);
    return buf;
}

}  // namespace

// The output has one byte per input byte until the first zero byte, so its length never exceeds
// the input's.
std::string AEATFORMAT(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) break;
        switch (c) {
            case 0xE1: case 0xC1: c = 'A'; break;  // á Á
            case 0xE9: case 0xC9: c = 'E'; break;  // é É
            case 0xED: case 0xCD: c = 'I'; break;  // í Í
            case 0xF3: case 0xD3: c = 'O'; break;  // ó Ó
            case 0xFA: case 0xDA: c = 'U'; break;  // ú Ú
            case 0xE7: c = 0xC7; break;            // ç to Ç
            case 0xF1: c = 0xD1; break;            // ñ to Ñ
            default:
                if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Layout ---------------------------------------------------------------------------------

AeatMember* TAeatRecord::AddMember(std::string_view name, std::string_view type, int from, int to, Value def,
                                   std::string_view group) {
    // Names are stored upper case and looked up upper case, so lookups ignore ASCII case.
    std::string cName = upperAscii(name);
    // Only the first letter of the type counts, and an empty type means text: "number" becomes
    // 'N'.
    char cType = type.empty() ? 'C' : upperAscii(type.substr(0, 1))[0];
    if (from <= 0) {
        refuse("Incorrecto valor de <nFrom> en " + ansi(u8"método") + " AddMember(" + cName + ").");
        return nullptr;
    }
    // A `to` of 0 makes a one-position member; from 10, to 14 gives width 5.
    if (to == 0) to = from;
    if (to < from) {
        refuse("<nTo> no puede ser menor que <nFrom> en " + ansi(u8"método") + " AddMember(" + cName + ").");
        return nullptr;
    }
    // A nil default is replaced by the type's own empty value; this is also where an unknown type
    // is caught, because no such value exists for it.
    const Value& d = def.deref();
    if (d.isNil()) {
        switch (cType) {
            case 'C': def = Value::text(""); break;
            case 'N': case 'D': case 'A': def = Value::integer(0); break;
            case 'F': def = Value::date(today()); break;
            default:
                refuse("Incorrecto valor de <cType> (" + std::string(1, cType) + ") en " + ansi(u8"método") +
                       " AddMember(" + cName + ").");
                return nullptr;
        }
    } else {
        // A date default passes whatever the member type is, and numbers pass only for N, A and D.
        bool fits = (d.isText() && cType == 'C') ||
                    (d.isNumber() && (cType == 'N' || cType == 'A' || cType == 'D')) || d.isDate();
        if (!fits) {
            refuse("Incorrecto tipo de valor de <xDef> en " + ansi(u8"método") + " AddMember(" + cName + ").");
            return nullptr;
        }
        // The stored default is the dereferenced value, so later changes to what `def` referred to
        // do not reach the member.
        def = d;
    }
    AeatMember m;
    m.name = std::move(cName);
    m.type = cType;
    m.from = from;
    m.width = to - from + 1;
    m.value = def;
    m.def = std::move(def);
    m.group = std::string(group);
    aMembers.push_back(std::move(m));
    // The pointer points into the vector, so the next push_back may move the member.
    return &aMembers.back();
}

const AeatMember* TAeatRecord::member(std::string_view name) const {
    int i = GetMember(name);
    // GetMember answers positions from 1 so that 0 can mean not found (after the error is raised).
    return i > 0 ? &aMembers[static_cast<std::size_t>(i - 1)] : nullptr;
}

int TAeatRecord::GetMember(std::string_view name) const {
    std::string wanted = upperAscii(name);
    for (std::size_t i = 0; i < aMembers.size(); ++i)
        if (aMembers[i].name == wanted) return static_cast<int>(i + 1);
    raise("No existe el miembro en registro AEAT", std::string(name));
    return 0;
}

int TAeatRecord::GetMember(int index) const {
    if (index >= 1 && index <= static_cast<int>(aMembers.size())) return index;
    raise("No existe el miembro en registro AEAT", std::to_string(index));
    return 0;
}

Value TAeatRecord::GetValue(std::string_view name) const {
    const AeatMember* m = member(name);
    return m ? m->value : Value();
}

void TAeatRecord::SetValue(std::string_view name, Value value) {
    int i = GetMember(name);
    // An unknown name raises the error and changes nothing.
    if (i > 0) aMembers[static_cast<std::size_t>(i - 1)].value = std::move(value);
}

void TAeatRecord::Reset() {
    for (AeatMember& m : aMembers) m.value = m.def;
}

// Values ----------------------------------------------------------------------------------

bool TAeatRecord::valueText(const AeatMember& m, std::string& out) const {
    // Every case appends exactly `width` characters or answers false, so Build's replace keeps the
    // record at `nLen` characters.
    const Value& v = m.value.deref();
    const std::size_t width = static_cast<std::size_t>(m.width);
    switch (m.type) {
        case 'C': {
            // A member given no text (a missing database value) is written blank.
            std::string t = v.isText() ? AEATFORMAT(v.asText()) : std::string();
            // This pads with blanks or cuts on the right: "abc" at width 5 becomes "ABC  ".
            t.resize(width, ' ');
            out += t;
            return true;
        }
        case 'N': {
            // The sign is dropped before rounding: -7.6 at width 4 becomes "0008".
            double a = std::fabs(number(v));
            if (!std::isfinite(a) || a >= kMaxAmount) return false;
            return digits(static_cast<std::int64_t>(Round(a, 0)), m.width, out);
        }
        case 'D':
        case 'A': {
            double n = number(v);
            if (!std::isfinite(n) || std::fabs(n) >= kMaxAmount) return false;
            // The amount becomes whole cents before it is split, so the integer part and the cents
            // come from one rounded number.
            std::int64_t cents = toCents(n);
            if (m.type == 'D') {
                if (m.width < 3) return false;
                // For a D member of width 10, -1234.5 gives 'N', then "0001234" (7 digits), then
                // "50": "N000123450". An A member of width 8 with 12.5 writes "00001250".
                out += cents < 0 ? 'N' : ' ';
            } else if (m.width < 2) {
                return false;
            }
            if (cents < 0) cents = -cents;
            if (!digits(cents / 100, m.width - (m.type == 'D' ? 3 : 2), out)) return false;
            return digits(cents % 100, 2, out);
        }
        case 'F': {
            std::string t;
            // A date or timestamp holding a real day is written as YYYYMMDD; anything else, the
            // empty day included, takes the subclass's empty-date text, and either is padded or
            // cut to the width.
            if ((v.isDate() || v.isTimestamp()) && v.asDay() != kEmptyDay) {
                Ymd d = fromDayNumber(v.asDay());
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
                t = buf;
            } else {
                t = EmptyDateText(m);
            }
            t.resize(width, ' ');
            out += t;
            return true;
        }
        default:
            // If the error handler lets execution go on, the member is filled with blanks and the
            // record keeps its length.
            raise("No existe el TIPO de miembro en registro AEAT", m.name + " (" + std::string(1, m.type) + ")");
            out += std::string(width, ' ');
            return true;
    }
}

std::string TAeatRecord::OverflowMessage(const AeatMember& m) {
    // A member at from 10 with width 5 reports positions "(10-14)".
    return "El valor " + shown(m) + " del campo " + m.name + " no cabe en sus " + std::to_string(m.width) +
           " posiciones (" + std::to_string(m.from) + "-" + std::to_string(m.to()) + ") del registro AEAT.";
}

std::string TAeatRecord::ExportValue(const AeatMember& m) const {
    std::string out;
    if (!valueText(m, out)) {
        // An overflow raises here, while Build instead turns it into a user message.
        raise("Valor excesivo para el miembro en registro AEAT", m.name);
        return {};
    }
    return out;
}

std::string TAeatRecord::ExportValue(std::string_view name) const {
    const AeatMember* m = member(name);
    return m ? ExportValue(*m) : std::string();
}

std::string TAeatRecord::ExportValue(int index) const {
    int i = GetMember(index);
    return i > 0 ? ExportValue(aMembers[static_cast<std::size_t>(i - 1)]) : std::string();
}

// Record ----------------------------------------------------------------------------------

std::string TAeatRecord::Check() const {
    std::string out;
    // A negative length is treated as 0, so every member then counts as overrunning the record.
    const std::size_t len = nLen > 0 ? static_cast<std::size_t>(nLen) : 0;
    std::vector<bool> used(len + 1, false);  // positions from 1
    for (const AeatMember& m : aMembers) {
        // A member that runs past the record is reported once and its positions are not marked, so
        // it causes no overlap or gap lines.
        if (m.to() > nLen) {
            out += ansi(u8"Offset de exportación incorrecto: ") + m.name + " (" + std::to_string(m.from) + "," +
                   std::to_string(m.width) + ")" + kCrLf;
            continue;
        }
        for (int p = m.from; p <= m.to(); ++p) {
            // An overlap is reported once for each shared position: two members both covering
            // positions 5 to 7 give three lines.
            if (used[static_cast<std::size_t>(p)])
                out += ansi(u8"Exportación doble en misma zona: ") + m.name + " (sobre ord# " + std::to_string(p) +
                       ")" + kCrLf;
            used[static_cast<std::size_t>(p)] = true;
        }
    }
    // Free runs followed by a used position; a run reaching the end is fine.
    std::size_t start = 0;
    // With `nLen` 10 and members at 1-4 and 7-10, positions 5 and 6 are free and followed by a
    // used one, so a gap 5 to 6 is reported. A free run up to position 10 would not be.
    for (std::size_t p = 1; p <= len; ++p) {
        if (!used[p]) {
            if (start == 0) start = p;
        } else if (start != 0) {
            out += ansi(u8"Zona vacía en exportación desde posición ") + std::to_string(start) + ansi(u8" hasta posición ") +
                   std::to_string(p - 1) + kCrLf;
            start = 0;
        }
    }
    return out;
}

bool TAeatRecord::Build(std::string& out, std::string& error, bool& layout) const {
    out.clear();
    error.clear();
    layout = false;
    // When the check runs, any problem stops the build before a value is rendered, and `layout`
    // marks the error as a layout fault.
    if (ChecksLayout()) {
        error = Check();
        if (!error.empty()) {
            layout = true;
            return false;
        }
    }
    // Positions no member writes, including those of members Writes skips, stay blank.
    std::string text(nLen > 0 ? static_cast<std::size_t>(nLen) : 0, ' ');
    std::string value;
    for (const AeatMember& m : aMembers) {
        if (!Writes(m)) continue;
        if (m.from < 1 || m.to() > nLen) {
            // Only a record that skips the check can get here.
            error = ansi(u8"Offset de exportación incorrecto: ") + m.name + " (" + std::to_string(m.from) + "," +
                    std::to_string(m.width) + ")" + kCrLf;
            layout = true;
            return false;
        }
        value.clear();
        if (!valueText(m, value)) {
            // A value too wide is a value error: `layout` stays false, and the message names the
            // value, field and positions.
            error = OverflowMessage(m);
            return false;
        }
        // `from` counts from 1, hence the -1 to get the string offset.
        text.replace(static_cast<std::size_t>(m.from - 1), static_cast<std::size_t>(m.width), value);
    }
    out = std::move(text);
    return true;
}

std::string TAeatRecord::Export() {
    std::string out, error;
    bool layout = false;
    if (Build(out, error, layout)) return out;
    // The box title tells layout faults from a value that does not fit; the caller gets "" either
    // way.
    interaction().stop(error, layout ? "Errores de consistencia en registro AEAT" : "Registro AEAT");
    return {};
}

}  // namespace tallyra
