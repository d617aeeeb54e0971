// A table row read by name (see record.h).
#include "services/record.h"

#include <strings.h>

#include "core/hashdata.h"
#include "services/mydatasource.h"

namespace tallyra {

// Resizing values to the number of names pads missing values with default Values and drops extras,
// so every name has exactly one value.
Record::Record(std::vector<std::string> names, std::vector<Value> values)
    : names_(std::move(names)), values_(std::move(values)) {
    values_.resize(names_.size());
}

// Names match case-insensitively and positions are 1-based: 0 means no such field, and with
// duplicate names the first one wins.
int Record::FieldPos(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i].size() == name.size() && strncasecmp(names_[i].data(), name.data(), name.size()) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string Record::FieldName(int pos) const {
    return pos >= 1 && pos <= FCount() ? names_[static_cast<std::size_t>(pos - 1)] : std::string();
}

Value Record::FieldGet(std::string_view name) const { return FieldGet(FieldPos(name)); }

Value Record::FieldGet(int pos) const {
    // A position outside 1..FCount() answers a default Value, the same as an unknown name.
    return pos >= 1 && pos <= FCount() ? values_[static_cast<std::size_t>(pos - 1)] : Value();
}

bool Record::FieldPut(std::string_view name, Value v) {
    int pos = FieldPos(name);
    if (pos == 0) return false;
    values_[static_cast<std::size_t>(pos - 1)] = std::move(v);
    return true;
}

void Record::AddField(std::string name, Value v) {
    // An existing name, in any case, is overwritten and keeps its first spelling, so a field is
    // never added twice.
    if (FieldPut(name, v)) return;
    names_.push_back(std::move(name));
    values_.push_back(std::move(v));
}

std::string Record::text(std::string_view name) const {
    Value v = FieldGet(name);
    // A value that is not text gives an empty string, not a converted number.
    return v.deref().isText() ? v.deref().asText() : std::string();
}

double Record::number(std::string_view name) const { return FieldGet(name).deref().asNumber(); }

std::int64_t Record::integer(std::string_view name) const { return FieldGet(name).deref().asInteger(); }

bool Record::logical(std::string_view name) const { return FieldGet(name).deref().asLogical(); }

Value Record::toHash() const {
    // An empty record answers a default Value, not an empty hash.
    if (empty()) return {};
    Value h = Value::hash();
    for (std::size_t i = 0; i < names_.size(); ++i) h.hashData()->set(Value::text(names_[i]), values_[i]);
    return h;
}

Record leeRegistro(TMyDataSource& db, std::string_view sql, const std::vector<Value>& params) {
    std::vector<std::string> names;
    // Only the first row is kept; no rows give an empty Record.
    Rows rows = db.QueryArray(sql, params, &names);
    if (rows.empty()) return {};
    return Record(std::move(names), std::move(rows.front()));
}

}  // namespace tallyra
