// A dBase table (.dbf) read whole into memory, for the import of books kept
// by other programs. Only what such an import needs: the header, the fields
// found by name (whatever their order or the length of the record, which
// differ between versions of a program), character, numeric, date and
// logical fields, deleted records left out, and an order by key fields with
// the record number breaking ties. Index files (.cdx) are not read: the
// order is built here. Text is read as code page 850 (DOS Latin) and given
// out as the program's Windows-1252; characters it lacks become "?".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

class TDbfDataSet {
public:
    struct Campo {
        std::string nombre;  // upper case as the header spells it
        char tipo = 'C';     // C, N, F, D, L, or another letter read as text
        int len = 0;
        int dec = 0;
        int offset = 0;  // from the start of the record (the deletion flag is 0)
    };

    // Reads the table. False with `error` set when the file cannot be read or
    // is not a whole dBase table (a header that does not add up, a file
    // shorter than its records); the data set is then empty.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool IsOpen() const { return open_; }
    void Close();

    const std::vector<Campo>& Campos() const { return campos_; }
    // 1-based position of a field (any case), 0 when the table has none.
    int FieldPos(std::string_view nombre) const;

    // Records that are not deleted.
    long RecCount() const { return static_cast<long>(orden_.size()); }
    // Orders the records by the fields (compared as their kind: text byte
    // by byte as stored, numbers and dates by value), equal keys by record
    // number. Without fields: the order of the file.
    void SetOrder(const std::vector<std::string>& campos);

    // Navigation over the records in the current order.
    void GoTop() { pos_ = 0; }
    void Skip() {
        if (pos_ < RecCount()) ++pos_;
    }
    bool Eof() const { return pos_ >= RecCount(); }
    // Record number in the file (from 1) of the current record; 0 at Eof.
    long RecNo() const;

    // The current record's field: C (and unknown kinds) as text with its
    // padding, N and F as numbers (blank: 0), D as a date (blank: the empty
    // date), L as logical (T, t, Y, y: true). Nil for a field the table lacks
    // or at Eof.
    Value FieldGet(std::string_view nombre) const;
    Value FieldGet(int pos) const;

private:
    const std::string* registro() const;
    Value valor(const std::string& reg, const Campo& c) const;

    std::vector<Campo> campos_;
    std::vector<std::string> registros_;  // raw bytes of each record, in file order
    std::vector<long> numeros_;           // record number of each element of registros_
    std::vector<std::size_t> orden_;      // indexes into registros_, in the current order
    long pos_ = 0;
    bool open_ = false;
};

// Code page 850 bytes as Windows-1252 text ("?" for what it lacks).
std::string cp850ToAnsi(std::string_view dos);
// The other way (for writing test tables): Windows-1252 to code page 850.
std::string ansiToCp850(std::string_view ansiText);

// The entry of `folder` named `name` without regard to the case of ASCII
// letters (an exact match first); empty when there is none.
std::filesystem::path findNoCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace tallyra
