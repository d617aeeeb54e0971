/*
 * Implements the two script object types behind records and data sets. ScrRecord holds one row of
 * named values; ScrDataSet holds rows with a current-record cursor in the xBase manner (recNo_,
 * eof_, bof_), which goTo and skip keep consistent. Field names are stored upper-cased and found
 * by 1-based position, so a script can read or assign a field by name as if it were a member.
 * registerDataSetClasses adds the cursor and field methods, which move or use that same cursor. A
 * field reference out of range raises a bound error through the engine.
 */
#include "scripting/scrdataset.h"

#include "core/text.h"
#include "xbase/errors.h"

namespace tallyra::scripting {

namespace {

std::vector<std::string> upperAll(std::vector<std::string> v) {
    for (std::string& s : v) s = upperAscii(s);
    return v;
}

// Positions are 1-based so that 0 can mean "no such field"; if names repeat, the first match wins.
int posOf(const std::vector<std::string>& fields, const std::string& name) {
    std::string n = upperAscii(name);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == n) return static_cast<int>(i) + 1;
    return 0;
}

// A field number or name argument as a 1-based position (0 when none).
int positionArg(const std::vector<std::string>& fields, HostArgs& a, int i) {
    // A text is looked up as a field name; anything else is read as a number. With 3 fields, 4 or
    // 0 gives 0, and "nombre" matches "NOMBRE".
    if (a[i].isText()) return posOf(fields, a[i].asText());
    long long n = a.integer(i, 0);
    return n >= 1 && n <= static_cast<long long>(fields.size()) ? static_cast<int>(n) : 0;
}

Value boundError(xbase::Engine& e, const char* op, const Value& arg) {
    return e.raise(xbase::baseError(gencode::Bound, xbase::subcode::BoundAccess, op, {arg}));
}

}  // namespace

// ScrRecord ----------------------------------------------------------------------

ScrRecord::ScrRecord(std::vector<std::string> fields, std::vector<Value> values)
    : HostObject("TSCRRECORD"), fields_(upperAll(std::move(fields))), values_(std::move(values)) {
    // Values are padded with empty values or cut to the field count, so every field position
    // indexes a value.
    values_.resize(fields_.size());
}

int ScrRecord::fieldPos(const std::string& name) const { return posOf(fields_, name); }

void ScrRecord::replace(std::vector<std::string> fields, std::vector<Value> values) {
    fields_ = upperAll(std::move(fields));
    values_ = std::move(values);
    values_.resize(fields_.size());
}

bool ScrRecord::send(xbase::Engine& e, const xbase::Symbol& m, xbase::Args& a, Value& r) {
    if (!ended()) {
        // Field names are checked before host methods, so a field named FCOUNT answers a send of
        // FCOUNT instead of the method. Once ended(), only host handling applies.
        if (int p = posOf(fields_, m.name)) {
            r = values_[static_cast<std::size_t>(p) - 1];
            return true;
        }
    }
    return HostObject::send(e, m, a, r);
}

bool ScrRecord::assign(xbase::Engine& e, const xbase::Symbol& m, const Value& v) {
    if (!ended())
        if (int p = posOf(fields_, m.name)) {
            // The value is dereferenced, so the record holds the value itself and not the script
            // variable's reference.
            values_[static_cast<std::size_t>(p) - 1] = v.deref();
            return true;
        }
    return HostObject::assign(e, m, v);
}

// ScrDataSet ----------------------------------------------------------------------

ScrDataSet::ScrDataSet(std::vector<std::string> fields, Rows rows)
    : HostObject("TSCRDATASET"), fields_(upperAll(std::move(fields))), rows_(std::move(rows)) {
    // Each row is padded or cut to the field count; then the cursor goes to the first row, or to
    // end of file if there are no rows.
    for (auto& row : rows_) row.resize(fields_.size());
    goTo(1);
}

int ScrDataSet::fieldPos(const std::string& name) const { return posOf(fields_, name); }

void ScrDataSet::replace(std::vector<std::string> fields, Rows rows) {
    fields_ = upperAll(std::move(fields));
    rows_ = std::move(rows);
    for (auto& row : rows_) row.resize(fields_.size());
    goTo(1);
}

void ScrDataSet::goTo(long n) {
    long count = static_cast<long>(rows_.size());
    bof_ = false;
    // Anything outside 1 to count parks the cursor one past the last row with eof_ set; bof_ is
    // set only when there are no rows. With 3 rows, goTo(5) gives recNo 4, EOF true and BOF false.
    if (n < 1 || n > count) {
        recNo_ = count + 1;
        eof_ = true;
        bof_ = count == 0;
    } else {
        recNo_ = n;
        eof_ = false;
    }
}

void ScrDataSet::skip(long n) {
    long count = static_cast<long>(rows_.size());
    // With no rows every skip leaves recNo 1 with both EOF and BOF set.
    if (count == 0) {
        goTo(1);
        bof_ = true;
        return;
    }
    long to = recNo_ + n;
    // Moving before the start lands on row 1 with BOF set, and moving past the end parks at
    // count+1. With 3 rows at row 2, skip(-5) gives row 1 with BOF, and skip(5) gives recNo 4 with
    // EOF.
    if (to < 1) {
        goTo(1);
        bof_ = true;
    } else {
        goTo(to > count ? count + 1 : to);
    }
}

bool ScrDataSet::send(xbase::Engine& e, const xbase::Symbol& m, xbase::Args& a, Value& r) {
    if (!ended()) {
        if (int p = posOf(fields_, m.name)) {
            // At end of file a field reads as NIL instead of indexing past the rows.
            r = eof_ ? Value() : rows_[static_cast<std::size_t>(recNo_) - 1][static_cast<std::size_t>(p) - 1];
            return true;
        }
    }
    return HostObject::send(e, m, a, r);
}

bool ScrDataSet::assign(xbase::Engine& e, const xbase::Symbol& m, const Value& v) {
    if (!ended())
        if (int p = posOf(fields_, m.name)) {
            // At end of file the value is not stored and a FIELDPUT bound error is raised; true is
            // answered in both branches.
            if (eof_) boundError(e, "FIELDPUT", Value::text(m.name));
            else rows_[static_cast<std::size_t>(recNo_) - 1][static_cast<std::size_t>(p) - 1] = v.deref();
            return true;
        }
    return HostObject::assign(e, m, v);
}

void registerDataSetClasses(HostRegistry& r) {
    r.defineFor<ScrRecord>("TSCRRECORD")
        .method("FCOUNT", [](ScrRecord& o, HostArgs&) { return Value::integer(static_cast<long long>(o.fields().size())); })
        .method("FIELDNAME", [](ScrRecord& o, HostArgs& a) {
            long long n = a.integer(0, 0);
            // A position out of range gives an empty text rather than an error, unlike FIELDGET.
            return n >= 1 && n <= static_cast<long long>(o.fields().size()) ? Value::text(o.fields()[n - 1]) : Value::text("");
        })
        .method("FIELDPOS", [](ScrRecord& o, HostArgs& a) { return Value::integer(o.fieldPos(a.text(0))); })
        .method("FIELDGET", [](ScrRecord& o, HostArgs& a) -> Value {
            int p = positionArg(o.fields(), a, 0);
            // The field may be given by name or by number; an unknown field raises a bound error.
            return p ? o.values()[static_cast<std::size_t>(p) - 1] : boundError(a.engine(), "FIELDGET", a[0]);
        })
        .method("FIELDPUT", [](ScrRecord& o, HostArgs& a) -> Value {
            int p = positionArg(o.fields(), a, 0);
            if (!p) return boundError(a.engine(), "FIELDPUT", a[0]);
            o.values()[static_cast<std::size_t>(p) - 1] = a[1];
            return a[1];
        })
        .method("ADATA", [](ScrRecord& o, HostArgs&) { return Value::array(o.values()); });

    // GOBOTTOM on an empty data set calls goTo(0), which parks at EOF with BOF. SKIP moves 1 when
    // given no count, and RECCOUNT and LASTREC both answer the full row count.
    r.defineFor<ScrDataSet>("TSCRDATASET")
        .method("GOTOP", [](ScrDataSet& o, HostArgs&) { o.goTo(1); return Value(); })
        .method("GOBOTTOM", [](ScrDataSet& o, HostArgs&) { o.goTo(static_cast<long>(o.rows().size())); return Value(); })
        .method("GOTO", [](ScrDataSet& o, HostArgs& a) { o.goTo(static_cast<long>(a.integer(0, 0))); return Value(); })
        .method("SKIP", [](ScrDataSet& o, HostArgs& a) { o.skip(static_cast<long>(a.integer(0, 1))); return Value(); })
        .method("EOF", [](ScrDataSet& o, HostArgs&) { return Value::logical(o.eof()); })
        .method("BOF", [](ScrDataSet& o, HostArgs&) { return Value::logical(o.bof()); })
        .method("RECNO", [](ScrDataSet& o, HostArgs&) { return Value::integer(o.recNo()); })
        .method("RECCOUNT", [](ScrDataSet& o, HostArgs&) { return Value::integer(static_cast<long long>(o.rows().size())); })
        .method("LASTREC", [](ScrDataSet& o, HostArgs&) { return Value::integer(static_cast<long long>(o.rows().size())); })
        .method("FCOUNT", [](ScrDataSet& o, HostArgs&) { return Value::integer(static_cast<long long>(o.fields().size())); })
        .method("FIELDNAME", [](ScrDataSet& o, HostArgs& a) {
            long long n = a.integer(0, 0);
            return n >= 1 && n <= static_cast<long long>(o.fields().size()) ? Value::text(o.fields()[n - 1]) : Value::text("");
        })
        .method("FIELDPOS", [](ScrDataSet& o, HostArgs& a) { return Value::integer(o.fieldPos(a.text(0))); })
        .method("FIELDGET", [](ScrDataSet& o, HostArgs& a) -> Value {
            int p = positionArg(o.fields(), a, 0);
            if (!p) return boundError(a.engine(), "FIELDGET", a[0]);
            // The field is checked before EOF, so an unknown field raises an error even at EOF,
            // while a known one reads NIL there.
            return o.eof() ? Value() : o.rows()[static_cast<std::size_t>(o.recNo()) - 1][static_cast<std::size_t>(p) - 1];
        })
        .method("FIELDPUT", [](ScrDataSet& o, HostArgs& a) -> Value {
            int p = positionArg(o.fields(), a, 0);
            // Writing at EOF is refused with the same bound error as an unknown field.
            if (!p || o.eof()) return boundError(a.engine(), "FIELDPUT", a[0]);
            o.rows()[static_cast<std::size_t>(o.recNo()) - 1][static_cast<std::size_t>(p) - 1] = a[1];
            return a[1];
        })
        .method("APPEND", [](ScrDataSet& o, HostArgs&) {
            // The new row holds one empty value per field and becomes the current record.
            o.rows().emplace_back(o.fields().size());
            o.goTo(static_cast<long>(o.rows().size()));
            return Value::logical(true);
        })
        .method("DELETE", [](ScrDataSet& o, HostArgs&) {
            if (o.eof()) return Value::logical(false);
            long n = o.recNo();
            // After the erase the cursor stays at n, which is now the following row. With 3 rows,
            // deleting row 3 leaves 2 rows, and goTo(3) parks at EOF.
            o.rows().erase(o.rows().begin() + (n - 1));
            o.goTo(n);
            return Value::logical(true);
        })
        .method("GETRECORD", [](ScrDataSet& o, HostArgs&) -> Value {
            std::vector<Value> values;
            // At EOF the values are left empty, and ScrRecord's constructor pads them to the field
            // count. The record holds its own values, so changing it does not change the data set.
            if (!o.eof()) values = o.rows()[static_cast<std::size_t>(o.recNo()) - 1];
            return Value::object(std::make_shared<ScrRecord>(o.fields(), std::move(values)));
        });
}

}  // namespace tallyra::scripting
