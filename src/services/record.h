// One row of a table as the data services' lookups answer it: the column
// names as the table spells them and their values, read and written by name
// without regard to case, or by 1-based position. A record without fields
// stands for "nothing found". Scripts see one as a script record object
// (the same names and values); a caller that keeps a plain value takes it as
// a hash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

class TMyDataSource;

class Record {
public:
    Record() = default;
    Record(std::vector<std::string> names, std::vector<Value> values);

    bool empty() const noexcept { return names_.empty(); }
    explicit operator bool() const noexcept { return !empty(); }

    int FCount() const noexcept { return static_cast<int>(names_.size()); }
    // 1-based; 0 when the record has no such field.
    int FieldPos(std::string_view name) const noexcept;
    std::string FieldName(int pos) const;
    // Nil for a field the record does not have.
    Value FieldGet(std::string_view name) const;
    Value FieldGet(int pos) const;
    // False for a field the record does not have.
    bool FieldPut(std::string_view name, Value v);
    // Adds a field, or replaces the value of one it already has.
    void AddField(std::string name, Value v);

    // Typed reads: a neutral value ("" , 0, false) for a missing field or another kind.
    std::string text(std::string_view name) const;
    double number(std::string_view name) const;
    std::int64_t integer(std::string_view name) const;
    bool logical(std::string_view name) const;

    const std::vector<std::string>& names() const noexcept { return names_; }
    const std::vector<Value>& values() const noexcept { return values_; }

    // The fields as a hash of name to value in column order; nil for an
    // empty record.
    Value toHash() const;
    operator Value() const { return toHash(); }

private:
    std::vector<std::string> names_;
    std::vector<Value> values_;
};

// The first row of a query as a record with the query's column names; an
// empty record when there is no row.
Record leeRegistro(TMyDataSource& db, std::string_view sql, const std::vector<Value>& params = {});

}  // namespace tallyra
