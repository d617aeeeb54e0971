// The fixed-width record of the tax agency's information returns (347, 190,
// 340): a layout of named members, each with its positions, a member type
// that fixes how its value is written, a default value and an optional group.
// A return's layouts are subclasses whose constructor adds the members; the
// record is filled by name and turned into its text. No Qt, no database: the
// writers of each return take plain rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

// The agency's character rules: a-z to upper case, the accented vowels
// without their accent, ç and ñ as Ç and Ñ; every other byte kept (à, ü...).
// The text ends at its first zero byte. Windows-1252 in and out.
std::string AEATFORMAT(std::string_view text);

// Member types and what they write (exactly as wide as the member):
//   C text after AEATFORMAT, blank-padded on the right or cut;
//   N the absolute value rounded to an integer, zero-padded;
//   D "N" for a negative amount or a blank, the integer part zero-padded to
//     width - 3 digits, the cents as two digits;
//   A the integer part zero-padded to width - 2 digits, the cents;
//   F a date as YYYYMMDD, the empty date as blanks.
// Amounts are rounded to cents before they are split (0.999 is 1.00), and a
// value with more digits than its field has is refused, never cut.
struct AeatMember {
    std::string name;  // upper case
    char type = 'C';
    int from = 1;   // first position, from 1
    int width = 1;
    Value value;
    Value def;
    std::string group;  // "" for members every record writes

    int to() const { return from + width - 1; }
};

class TAeatRecord {
public:
    explicit TAeatRecord(int len = 0) : nLen(len) {}
    virtual ~TAeatRecord() = default;

    std::vector<AeatMember> aMembers;
    int nLen = 0;

    // Adds a member at positions `from` to `to` (0: `from`), its value set
    // to the default (nil: "" for C, 0 for N, D and A, today for F). Answers
    // the member (valid until the next one is added), or null after a refusal
    // shown as an alert: a position 0, `to` before `from`, an unknown type
    // whose default must be derived, a default of the wrong kind.
    AeatMember* AddMember(std::string_view name, std::string_view type = "C", int from = 0, int to = 0,
                          Value def = Value(), std::string_view group = {});

    // The member's index from 1. An unknown name or an index out of range
    // raises "No existe el miembro en registro AEAT" (0 when a handler goes on).
    int GetMember(std::string_view name) const;
    int GetMember(int index) const;

    Value GetValue(std::string_view name) const;
    void SetValue(std::string_view name, Value value);
    void SetValue(std::string_view name, std::string_view text) { SetValue(name, Value::text(text)); }
    void SetValue(std::string_view name, const char* text) { SetValue(name, Value::text(text)); }
    void SetValue(std::string_view name, double n) { SetValue(name, Value::number(n)); }
    void SetValue(std::string_view name, int n) { SetValue(name, Value::integer(n)); }
    void SetValue(std::string_view name, std::int64_t n) { SetValue(name, Value::integer(n)); }

    // Every member back to its default.
    void Reset();

    // A member's text. An unknown type raises "No existe el TIPO de miembro en
    // registro AEAT"; a value too wide for its field raises "Valor excesivo
    // para el miembro en registro AEAT" (the text answered then is "").
    std::string ExportValue(const AeatMember& member) const;
    std::string ExportValue(std::string_view name) const;
    std::string ExportValue(int index) const;

    // The layout's problems (overflow of the record, overlaps, gaps), one
    // line each ending in CR LF; "" when the layout is sound.
    std::string Check() const;

    // The record's text; on failure "" after a stop box with the reason.
    std::string Export();

    // What Export does without showing anything: false with the reason in
    // `error`; `layout` tells a layout fault from a value that does not fit.
    bool Build(std::string& out, std::string& error, bool& layout) const;

    // The user's message for a value that does not fit its member.
    static std::string OverflowMessage(const AeatMember& member);

protected:
    // Whether the record writes this member (the 340 book record writes one
    // of its two tails).
    virtual bool Writes(const AeatMember&) const { return true; }
    // Whether Build runs the layout check first.
    virtual bool ChecksLayout() const { return true; }
    // The text of an empty date in an F member.
    virtual std::string EmptyDateText(const AeatMember& m) const { return std::string(8, ' '); }

private:
    // The member's text into `out`; false when the value does not fit.
    bool valueText(const AeatMember& m, std::string& out) const;
    const AeatMember* member(std::string_view name) const;
};

}  // namespace tallyra
