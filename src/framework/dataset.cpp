/*
 * Keeps a table of rows in memory, each row an array Value inside one shared ArrayData. Around it
 * sit typed field definitions, a cursor, an optional filtered or sorted view and an edit buffer.
 * Rows come from a RowSet, an array or a DataConnection query: Fill conforms each cell to its
 * field into rows_, and view_ (when present) maps view positions to physical rows. Edits collect
 * in buffer_ until Update writes them to a bound table and copies them into rows_. Observers hear
 * of every change, with beginReset/endReset around wholesale ones, and a lazy source (more_)
 * supplies rows as they are needed.
 */
#include "framework/dataset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/date.h"
#include "core/text.h"
#include "framework/textmatch.h"

namespace tallyra {

RowSet RowSet::make(std::vector<std::string> names, std::vector<std::string> types,
                    std::vector<std::vector<Value>> rows) {
    RowSet rs;
    rs.names = std::move(names);
    rs.types = std::move(types);
    // types is padded with empty strings to one entry per name, so types[c] exists for every
    // column and fieldFromDeclaredType reads a missing one as "no declared type".
    rs.types.resize(rs.names.size());
    rs.rows->items.reserve(rows.size());
    // Each incoming row is moved in as an array Value, so every cell of rows->items starts out as
    // a row array.
    for (auto& r : rows) rs.rows->items.push_back(Value::array(std::move(r)));
    return rs;
}

// Field types ---------------------------------------------------------------

namespace {
// "(13,2)" in a declared type: width and decimals.
void declaredSize(std::string_view t, int& len, int& dec) {
    // Without a '(' nothing is written, so the caller's defaults survive. atoi stops at the first
    // non-digit: for "NUMERIC(13,2)" it reads 13 from "13,2)" and 2 from "2)".
    auto open = t.find('(');
    if (open == std::string_view::npos) return;
    len = std::atoi(std::string(t.substr(open + 1)).c_str());
    auto comma = t.find(',', open);
    if (comma != std::string_view::npos) dec = std::atoi(std::string(t.substr(comma + 1)).c_str());
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Maps a value's kind to the field type letter that Fill uses for columns with no declared type;
// nil and any other kind give '?'.
char typeOfValue(const Value& v) {
    switch (v.type()) {
    case ValueType::Number: return 'N';
    case ValueType::Text: return 'C';
    case ValueType::Date: return 'D';
    case ValueType::Timestamp: return 'T';
    case ValueType::Logical: return 'L';
    default: return '?';
    }
}

// Values of one kind compare by content; kinds compare in a fixed order.
int compareValues(const Value& a, const Value& b) {
    // Values of different kinds order by the numeric value of their ValueType, so a sort keeps
    // each kind together.
    if (a.type() != b.type()) return static_cast<int>(a.type()) < static_cast<int>(b.type()) ? -1 : 1;
    switch (a.type()) {
    case ValueType::Number: return a.asNumber() < b.asNumber() ? -1 : a.asNumber() > b.asNumber() ? 1 : 0;
    case ValueType::Text: return compareNoCase(a.asText(), b.asText());
    case ValueType::Date: return a.asDay() < b.asDay() ? -1 : a.asDay() > b.asDay() ? 1 : 0;
    case ValueType::Timestamp:
        // Timestamps order by day first and by milliseconds only within the same day.
        if (a.asDay() != b.asDay()) return a.asDay() < b.asDay() ? -1 : 1;
        return a.asMillis() < b.asMillis() ? -1 : a.asMillis() > b.asMillis() ? 1 : 0;
    // false sorts before true.
    case ValueType::Logical: return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
    // Other kinds compare equal, so stable_sort leaves them in physical order.
    default: return 0;
    }
}

std::string numberText(double n) {
    // Whole numbers below 1e15 print with no decimals: 42.0 gives "42".
    if (n == std::floor(n) && std::fabs(n) < 1e15) return std::to_string(static_cast<long long>(n));
    // to_string writes six decimals and the trailing zeros are then dropped: 2.5 gives "2.500000",
    // then "2.5".
    std::string s = std::to_string(n);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // A point left with no decimals after it goes too, so a whole number of 1e15 or more ends with
    // no ".".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

// Classifies an upper-cased declared type by the first test that matches, so order decides.
// "DATETIME" starts with DATE and becomes 'D'. "BIGINT" contains INT and becomes N(10).
// "VARCHAR(40)" gives C(40). "DECIMAL(13,2)" gives N(13,2). An empty type gives '\0', meaning
// undecided, and any unmatched type gives 'C'.
FieldDef fieldFromDeclaredType(std::string name, std::string_view declaredType) {
    FieldDef f;
    f.name = std::move(name);
    std::string t = upperAscii(declaredType);
    if (t.empty()) {
        f.type = '\0';
    } else if (t.rfind("DATE", 0) == 0) {
        f.type = 'D';
        f.len = 10;
    } else if (t.rfind("BOOL", 0) == 0 || t == "LOGICAL") {
        f.type = 'L';
        f.len = 1;
    } else if (has(t, "INT")) {
        f.type = 'N';
        f.len = 10;
    } else if (has(t, "CHAR") || has(t, "CLOB") || has(t, "TEXT")) {
        f.type = 'C';
        // Text takes its width from the parentheses, but decimals are forced to 0 even for
        // "CHAR(10,3)".
        declaredSize(t, f.len, f.dec);
        f.dec = 0;
    } else if (has(t, "REAL") || has(t, "FLOA") || has(t, "DOUB") || has(t, "NUM") || has(t, "DEC")) {
        f.type = 'N';
        f.len = 15;
        f.dec = 2;
        // The defaults 15 and 2 are set first so that a size can override them; "NUMERIC(10)" has
        // no comma and gives N(10,2).
        declaredSize(t, f.len, f.dec);
    } else if (has(t, "BLOB")) {
        f.type = 'M';
    } else {
        f.type = 'C';
    }
    return f;
}

// Wraps the name in double quotes and doubles any quote inside it: a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Life ------------------------------------------------------------------------

DataSet::DataSet(std::string name) : name_(std::move(name)) {}

DataSet::~DataSet() {
    // Observers are told while the data set is still whole, so they can detach or read it one last
    // time.
    notify([this](DataSetObserver* o) { o->dataSetDestroyed(*this); });
}

void DataSet::addObserver(DataSetObserver* o) {
    // Observers are raw pointers that are not owned here; adding one twice keeps a single entry,
    // so it hears each event once.
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void DataSet::removeObserver(DataSetObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

template <class F>
void DataSet::notify(F f) {
    auto copy = observers_;  // an observer may detach itself while told
    // Each observer is checked against the live list before it is called, so one removed by an
    // earlier observer during this round is skipped.
    for (auto* o : copy)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) f(o);
}

// Records the message for lastError_ and returns false, so callers can write "return fail(...)".
bool DataSet::fail(std::string message) {
    lastError_ = std::move(message);
    return false;
}

// Structure -------------------------------------------------------------------

void DataSet::AddField(std::string name, char type, int len, int dec) {
    // Changing the structure closes an open set first, because existing rows would no longer match
    // the fields.
    if (IsOpen()) Close();
    fields_.push_back({std::move(name), type, len, dec});
    // typed_ makes conform convert values from now on, and it stops Fill from rebuilding the
    // fields from each result.
    typed_ = true;
    reindexFields();
    // The table mapping held field positions, so it is dropped and must be set again.
    clearUpdateTable();
}

void DataSet::SetStructure(std::vector<FieldDef> fields) {
    // Replaces the whole field list under the same rules as AddField.
    if (IsOpen()) Close();
    fields_ = std::move(fields);
    typed_ = true;
    reindexFields();
    clearUpdateTable();
}

void DataSet::reindexFields() {
    fieldIndex_.clear();
    // Keys are upper-cased for case-insensitive lookup; emplace keeps the first of any duplicate
    // names.
    for (int i = 0; i < FCount(); ++i) fieldIndex_.emplace(upperAscii(fields_[i].name), i);
}

int DataSet::FieldPos(std::string_view name) const {
    auto it = fieldIndex_.find(upperAscii(name));
    // Positions are 1-based, and 0 means no such field.
    return it == fieldIndex_.end() ? 0 : it->second + 1;
}

const FieldDef* DataSet::FieldInfo(int pos) const noexcept {
    // Returns null for any position outside 1..FCount().
    return pos >= 1 && pos <= FCount() ? &fields_[pos - 1] : nullptr;
}

std::string DataSet::FieldName(int pos) const {
    auto* f = FieldInfo(pos);
    return f ? f->name : std::string();
}

Value DataSet::blankValue(int pos) const {
    auto* f = FieldInfo(pos);
    // Untyped sets and unknown positions give an empty Value.
    if (!f || !typed_) return {};
    switch (f->type) {
    case 'C':
    case 'M': return Value::text("");
    // A numeric field with decimals gets a number with its width and decimals; one without
    // decimals gets an integer.
    case 'N': return f->dec > 0 ? Value::number(0, f->len, f->dec) : Value::integer(0, f->len);
    case 'D': return Value::emptyDate();
    case 'L': return Value::logical(false);
    default: return {};
    }
}

// One blank value per field, used as the starting buffer for Append and Insert.
DataSet::Row DataSet::blankRow() const {
    Row r;
    r.reserve(fields_.size());
    for (int i = 1; i <= FCount(); ++i) r.push_back(blankValue(i));
    return r;
}

// Converts a value to a typed field's kind; untyped data sets keep values as given.
Value DataSet::conform(const Value& in, const FieldDef& f) const {
    // References are resolved first, so both the kind tests and the returned value use the
    // referenced value.
    const Value& v = in.deref();
    if (!typed_) return v;
    switch (f.type) {
    case 'C':
    case 'M':
        if (v.isText()) return v;
        if (v.isNil()) return Value::text("");
        // Numbers become text through numberText: 3.0 becomes "3".
        if (v.isNumber()) return Value::text(numberText(v.asNumber()));
        // Dates and timestamps become the ISO text of their day, so a timestamp loses its time.
        if (v.isDate() || v.isTimestamp()) return Value::text(toIso(v.asDay()));
        if (v.isLogical()) return Value::text(v.asLogical() ? "T" : "F");
        // Other kinds, such as arrays, pass through unchanged.
        return v;
    case 'N': {
        // n starts at 0, so nil, dates and other kinds become 0.
        double n = 0;
        if (v.isNumber())
            n = v.asNumber();
        else if (v.isText())
            n = std::strtod(v.asText().c_str(), nullptr);
        else if (v.isLogical())
            n = v.asLogical() ? 1 : 0;
        // With no decimals, a whole value below 9e15 becomes an integer. 3.0 in N(10,0) is integer
        // 3, while 3.5 in N(10,0) stays a number with 0 decimals.
        if (f.dec == 0 && n == std::floor(n) && std::fabs(n) < 9e15)
            return Value::integer(static_cast<std::int64_t>(n), f.len);
        return Value::number(n, f.len, f.dec);
    }
    case 'D':
        if (v.isDate()) return v;
        if (v.isTimestamp()) return Value::date(v.asDay());
        // Text that does not parse as an ISO date becomes the empty day.
        if (v.isText()) return Value::date(parseIso(v.asText()).value_or(kEmptyDay));
        // A number is taken as a day count.
        if (v.isNumber()) return Value::date(static_cast<std::int32_t>(v.asInteger()));
        return Value::emptyDate();
    case 'T':
        if (v.isTimestamp()) return v;
        if (v.isDate()) return Value::timestamp(v.asDay(), 0);
        // nil becomes a timestamp on the empty day; other kinds are left as they are.
        return v.isNil() ? Value::timestamp(kEmptyDay, 0) : v;
    case 'L':
        if (v.isLogical()) return v;
        if (v.isNumber()) return Value::logical(v.asNumber() != 0);
        if (v.isText()) {
            std::string t = upperAscii(v.asText());
            // Only "1", "T", "Y", "S" and ".T." count as true, in any case; every other text is
            // false.
            return Value::logical(t == "1" || t == "T" || t == "Y" || t == "S" || t == ".T.");
        }
        return Value::logical(false);
    // Fields typed '?' or '\0' keep the value as given.
    default: return v;
    }
}

// What conform answers, without copying the values that are already of the
// field's kind (a query fills millions of cells).
void DataSet::conformInPlace(Value& v, const FieldDef& f) const {
    if (!typed_) return;
    // Each case returns at once when the value is already of the field's kind. Anything else falls
    // through to conform at the end, which builds a new value.
    switch (f.type) {
    case 'C':
    case 'M':
        if (v.isText()) return;
        break;
    case 'D':
        if (v.isDate()) return;
        break;
    case 'T':
        if (v.isTimestamp()) return;
        break;
    case 'L':
        if (v.isLogical()) return;
        break;
    case 'N':
        // Numbers are re-tagged in place rather than rebuilt: the whole flag and format follow the
        // same rule conform uses.
        if (v.isNumber()) {
            double n = v.asNumber();
            bool whole = f.dec == 0 && n == std::floor(n) && std::fabs(n) < 9e15;
            if (whole) n = static_cast<double>(static_cast<std::int64_t>(n));  // as Value::integer: no -0
            v.setNumber(n, whole, f.dec);
            // A whole value is formatted with 0 decimals even when the field declares some.
            v.setNumberFormat(f.len, whole ? 0 : f.dec);
            return;
        }
        break;
    default:
        // For other field letters, only references need conform, to resolve them.
        if (!v.isRef()) return;
        break;
    }
    v = conform(v, f);
}

// Storage -------------------------------------------------------------------------

const DataSet::Row& DataSet::rowAt(long physical) const {
    // Out-of-range indices and cells that are not arrays give one shared empty row, so callers
    // must check the size before indexing.
    static const Row empty;
    if (physical < 0 || physical >= static_cast<long>(rows_->items.size())) return empty;
    auto* a = rows_->items[physical].arrayData();
    return a ? a->items : empty;
}

DataSet::Row& DataSet::mutableRow(long physical) {
    Value& cell = rows_->items[physical];
    // A bare cell is wrapped into a one-item row, so its value becomes the first field before the
    // edit is copied in.
    if (!cell.isArray()) cell = Value::array(std::vector<Value>{cell});
    return cell.items();
}

// Wraps bare cells and pads short rows with blank values up to FCount(); longer rows keep their
// extra cells.
void DataSet::padRows() {
    for (auto& cell : rows_->items) {
        if (!cell.isArray()) cell = Value::array(std::vector<Value>{cell});
        auto& r = cell.items();
        for (int i = static_cast<int>(r.size()); i < FCount(); ++i) r.push_back(blankValue(i + 1));
    }
}

void DataSet::rebuildView() {
    // With no filter, no view filter and no sort, view_ is null and view positions equal physical
    // positions.
    if (!filter_ && !viewFilter_ && sortField_ == 0) {
        view_.reset();
        return;
    }
    auto v = std::make_unique<std::vector<long>>();
    long n = static_cast<long>(rows_->items.size());
    v->reserve(n);
    // The view holds the physical indices of the rows that pass both filters, in physical order,
    // before sorting.
    for (long i = 0; i < n; ++i) {
        const Row& r = rowAt(i);
        if (filter_ && !filter_(r)) continue;
        if (viewFilter_ && !viewFilter_(r)) continue;
        v->push_back(i);
    }
    if (sortField_ > 0) {
        std::size_t c = static_cast<std::size_t>(sortField_ - 1);
        static const Value nil;
        auto cell = [&](long i) -> const Value& {
            const Row& r = rowAt(i);
            // Rows too short to have the sort field sort as nil.
            return c < r.size() ? r[c] : nil;
        };
        bool desc = sortDescending_;
        // The sort is stable, so equal keys keep physical order; descending flips only the
        // comparison, so ties stay in physical order there too.
        std::stable_sort(v->begin(), v->end(), [&](long a, long b) {
            int k = compareValues(cell(a), cell(b));
            return desc ? k > 0 : k < 0;
        });
    }
    view_ = std::move(v);
}

// Observers hear of a reset before anything changes and after the view is
// rebuilt, so a grid never reads rows that its row count does not cover.
void DataSet::beginReset() {
    notify([this](DataSetObserver* o) { o->dataSetAboutToReset(*this); });
}

// Rebuilds the view, tells the observers and goes back to a record number.
void DataSet::endReset(long keepRecNo, bool rebuild) {
    // Sort passes false because it has already rebuilt the view and found the cursor's new place.
    if (rebuild) rebuildView();
    long n = viewSize();
    // keepRecNo is 1-based and is clamped to the last row. Keeping record 8 with 5 rows gives pos_
    // 4; with no rows pos_ is 0.
    pos_ = std::clamp(keepRecNo - 1, 0L, n > 0 ? n - 1 : 0L);
    bof_ = false;
    notify([this](DataSetObserver* o) { o->dataSetReset(*this); });
    notify([this](DataSetObserver* o) { o->dataSetMoved(*this); });
}

// Opening ----------------------------------------------------------------------------

bool DataSet::Open() {
    // A data set with a connection and SQL reopens by running the query again.
    if (connection_ && !sql_.empty()) return requery();
    if (!IsOpen()) {
        beginReset();
        // Otherwise it only changes state to Browse and keeps whatever rows_ holds; an already
        // open set is left alone.
        state_ = DataSetState::Browse;
        rowIds_.clear();
        endReset(1);
    }
    return true;
}

void DataSet::Close() {
    // The lazy source is dropped even when the set is already closed.
    more_ = nullptr;
    if (state_ == DataSetState::Closed) return;
    beginReset();
    buffer_.clear();
    pendingIndex_ = -1;
    state_ = DataSetState::Closed;
    // rows_ gets new storage rather than being cleared, so an array shared with others is left
    // intact.
    rows_ = std::make_shared<ArrayData>();
    rowIds_.clear();
    // Filters and sort are forgotten; fields, connection, SQL and the bound table stay for the
    // next open.
    filter_ = nullptr;
    viewFilter_ = nullptr;
    sortField_ = 0;
    view_.reset();
    pos_ = 0;
    bof_ = false;
    notify([this](DataSetObserver* o) { o->dataSetReset(*this); });
    notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
}

void DataSet::OpenArray(const Value& rows) {
    if (IsOpen()) Close();
    beginReset();
    // Input that is not an array opens an empty set.
    rows_ = rows.isArray() ? rows.arrayShared() : std::make_shared<ArrayData>();
    // Each row is wrapped and padded to the current fields, so FieldGet and Edit always find a
    // cell for each field.
    padRows();
    state_ = DataSetState::Browse;
    endReset(1);
    notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
}

bool DataSet::Fill(RowSet rs) {
    more_ = nullptr;
    bool wasOpen = IsOpen();
    beginReset();
    if (IsOpen()) {
        buffer_.clear();
        pendingIndex_ = -1;
    }
    // The record number is read before the rows change, so a refill of an open set can return to
    // the same place.
    long keep = RecNo();
    // An untyped set rebuilds its fields from every result, so one data set can take differently
    // shaped queries.
    if (!typed_) {
        fields_.clear();
        // The structure comes from the result: declared types, else the first value.
        for (std::size_t c = 0; c < rs.names.size(); ++c) {
            FieldDef f = fieldFromDeclaredType(rs.names[c], c < rs.types.size() ? rs.types[c] : "");
            // With no declared type, the kind of the column's first non-nil value decides; a
            // column with only nil values becomes '?'.
            if (f.type == '\0') {
                f.type = '?';
                for (auto& row : rs.rows->items) {
                    auto* a = row.arrayData();
                    if (a && c < a->items.size() && !a->items[c].isNil()) {
                        f.type = typeOfValue(a->items[c]);
                        break;
                    }
                }
            }
            fields_.push_back(std::move(f));
        }
        reindexFields();
    }
    // Result column of each field (-1: none); identity when names match in order.
    std::vector<int> source(fields_.size(), -1);
    bool identity = rs.names.size() == fields_.size();
    for (std::size_t c = 0; c < rs.names.size(); ++c) {
        int p = FieldPos(rs.names[c]);
        // If the result names one field twice, the field takes the first column with that name.
        if (p > 0 && source[p - 1] < 0) source[p - 1] = static_cast<int>(c);
        // Identity needs equal counts and each column c to match field c+1; for example, result
        // (ID, NAME) over fields ID, NAME.
        if (p != static_cast<int>(c) + 1) identity = false;
    }
    for (auto& cell : rs.rows->items) {
        if (!cell.isArray()) cell = Value::array(std::vector<Value>{cell});
        auto& r = cell.items();
        // On the identity path rows are converted in place and short rows are padded, avoiding a
        // new row per record.
        if (identity) {
            if (typed_)
                for (std::size_t i = 0; i < r.size() && i < fields_.size(); ++i) conformInPlace(r[i], fields_[i]);
            for (std::size_t i = r.size(); i < fields_.size(); ++i) r.push_back(blankValue(static_cast<int>(i) + 1));
            continue;
        }
        // Otherwise a new row is built field by field from its source column, with a blank value
        // where the result has none.
        Row out(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            int s = source[i];
            out[i] = s >= 0 && s < static_cast<int>(r.size()) ? conform(r[s], fields_[i]) : blankValue(static_cast<int>(i) + 1);
        }
        r = std::move(out);
    }
    rows_ = std::move(rs.rows);
    // Only untyped sets are remapped, since only their fields can change here.
    if (!table_.empty() && !typed_ && !mapTable(table_, tableColumns_, keyNames_, fieldColumn_, keyFields_))
        clearUpdateTable();  // the new columns no longer hold the key: read only
    state_ = DataSetState::Browse;
    // A set that was closed opens at record 1.
    endReset(wasOpen ? keep : 1);
    if (!wasOpen) notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
    // Returns true only when the result has rows, so an empty but successful result gives false
    // without setting an error.
    return !rows_->items.empty();
}

bool DataSet::Fill(DataConnection& connection, std::string_view sql, const std::vector<Value>& params) {
    RowSet rs;
    // On a failed query, lastError_ takes the connection's message and the rows are left
    // untouched.
    if (!connection.query(sql, params, rs)) return fail(connection.lastError());
    return Fill(std::move(rs));
}

// Runs sql_ with params_ again and returns true whenever the query ran, even when it gave no rows.
bool DataSet::requery() {
    RowSet rs;
    if (!connection_->query(sql_, params_, rs)) return fail(connection_->lastError());
    if (useRowId_) {
        // The first column is the row id, kept beside the rows.
        rowIds_.clear();
        rowIds_.reserve(rs.rows->items.size());
        for (auto& cell : rs.rows->items) {
            auto& r = cell.items();
            // A row with no cells gets id 0, so rowIds_ stays parallel to rows_.
            rowIds_.push_back(r.empty() ? 0 : r.front().asInteger());
            if (!r.empty()) r.erase(r.begin());
        }
        // The rowid column's name and type go too, so the hidden column never becomes a field.
        if (!rs.names.empty()) rs.names.erase(rs.names.begin());
        if (!rs.types.empty()) rs.types.erase(rs.types.begin());
    }
    Fill(std::move(rs));
    return true;
}

bool DataSet::OpenQuery(DataConnection& connection, std::string sql, std::vector<Value> params) {
    // Starts a plain query with no bound table and no hidden rowid.
    if (IsOpen()) Close();
    connection_ = &connection;
    clearUpdateTable();
    sql_ = std::move(sql);
    params_ = std::move(params);
    useRowId_ = false;
    return requery();
}

bool DataSet::OpenTable(DataConnection& connection, std::string table) {
    if (IsOpen()) Close();
    auto columns = connection.tableColumns(table);
    // The connection reports no columns for an unknown table.
    if (columns.empty()) return fail("No existe la tabla " + table);
    connection_ = &connection;
    clearUpdateTable();
    bool hasKey = std::any_of(columns.begin(), columns.end(), [](auto& c) { return c.pk > 0; });
    std::string list;
    for (auto& c : columns) list += (list.empty() ? "" : ", ") + quoteIdentifier(c.name);
    // A table without a primary key is read with rowid as a hidden first column, so each row can
    // still be addressed for writing.
    useRowId_ = !hasKey;
    // For table t with columns a and b and no key, this builds: SELECT rowid, "a", "b" FROM "t".
    sql_ = "SELECT " + std::string(useRowId_ ? "rowid, " : "") + list + " FROM " + quoteIdentifier(table);
    params_.clear();
    if (!requery()) return false;
    // Binds the table for writing, taking the primary-key columns as keys; with none, keyCondition
    // uses the row ids.
    return SetUpdateTable(connection, table);
}

// Matches the fields to a table's columns and the key names to fields.
bool DataSet::mapTable(const std::string& table, const std::vector<ColumnInfo>& columns,
                       const std::vector<std::string>& keyNames, std::vector<int>& fieldColumn,
                       std::vector<int>& keys) {
    // Each field maps to the index of the column with the same name, in any case; -1 means the
    // table has no such column.
    fieldColumn.assign(fields_.size(), -1);
    for (std::size_t f = 0; f < fields_.size(); ++f)
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (equalsNoCase(fields_[f].name, columns[c].name)) fieldColumn[f] = static_cast<int>(c);
    keys.clear();
    for (auto& k : keyNames) {
        int p = FieldPos(k);
        // Every key must name a field that has a column, or the whole mapping is refused with a
        // message.
        if (p == 0 || fieldColumn[p - 1] < 0) return fail("La clave " + k + " no es un campo de la tabla " + table);
        keys.push_back(p - 1);
    }
    return true;
}

bool DataSet::SetUpdateTable(DataConnection& connection, std::string table, std::vector<std::string> keyFields) {
    // Everything is checked before anything changes: a refused table leaves
    // the data set writing where it wrote before.
    auto columns = connection.tableColumns(table);
    if (columns.empty()) return fail("No existe la tabla " + table);
    if (keyFields.empty()) {
        std::vector<std::pair<int, std::string>> pk;
        for (auto& c : columns)
            if (c.pk > 0) pk.emplace_back(c.pk, c.name);
        std::sort(pk.begin(), pk.end());
        for (auto& [n, name] : pk) keyFields.push_back(name);
    }
    std::vector<int> fieldColumn, keys;
    // The mapping is built into locals and stored only on success, which keeps the rule in the
    // comment above.
    if (!mapTable(table, columns, keyFields, fieldColumn, keys)) return false;
    connection_ = &connection;
    tableColumns_ = std::move(columns);
    keyNames_ = std::move(keyFields);
    fieldColumn_ = std::move(fieldColumn);
    keyFields_ = std::move(keys);
    // The table was found under this name, so it is quoted as given.
    table_ = std::move(table);
    return true;
}

// Without table_, Update and Delete change only the rows in memory.
void DataSet::clearUpdateTable() {
    table_.clear();
    tableColumns_.clear();
    keyNames_.clear();
    fieldColumn_.clear();
    keyFields_.clear();
}

bool DataSet::Refresh() {
    if (!IsOpen()) return false;
    // A pending edit is posted first, and a failed post stops the refresh.
    if (!postPending()) return false;
    if (connection_ && !sql_.empty()) return requery();
    beginReset();
    // Sets with no query are re-padded and their view rebuilt, keeping the record number.
    padRows();
    endReset(RecNo());
    return true;
}

// Navigation ------------------------------------------------------------------------

bool DataSet::postPending() {
    // An edit or append in progress is posted; in Browse there is nothing to post.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Append) return Update();
    return true;
}

bool DataSet::moveTo(long viewIndex) {
    // If posting fails, the cursor stays where it was.
    if (!postPending()) return false;
    long n = viewSize();
    // The index is clamped to 0..n, where n is the place past the last row (Eof).
    pos_ = std::clamp(viewIndex, 0L, n);
    bof_ = false;
    notify([this](DataSetObserver* o) { o->dataSetMoved(*this); });
    return true;
}

bool DataSet::GoTop() { return IsOpen() && moveTo(0); }

bool DataSet::GoBottom() {
    if (!IsOpen()) return false;
    // Every lazy row is read first, so the bottom is the real last row; an empty set goes to 0.
    FetchAll();
    return moveTo(std::max(viewSize() - 1, 0L));
}

long DataSet::Skip(long n) {
    if (!IsOpen() || n == 0) return 0;
    // Reads lazily until the target fits in the view or the source is spent.
    while (more_ && pos_ + n >= viewSize())
        if (!FetchMore()) break;
    long count = viewSize();
    long target = pos_ + n;
    bool hitTop = target < 0;
    // hitTop is taken before clamping, and bof_ is set after moveTo because moveTo clears it.
    target = std::clamp(target, 0L, count);
    long old = pos_;
    if (!moveTo(target)) return 0;
    bof_ = hitTop;
    // Returns the distance actually moved. From pos_ 2, Skip(-5) clamps to 0, returns -2 and sets
    // bof_. Skip(10) over 5 rows stops at 5 (Eof) and returns 3.
    return pos_ - old;
}

bool DataSet::GoTo(long recNo) {
    // GoTo is 1-based and reads lazily until the record exists or the source is spent.
    while (IsOpen() && more_ && recNo > viewSize())
        if (!FetchMore()) break;
    if (!IsOpen() || recNo < 1 || recNo > viewSize()) return false;
    return moveTo(recNo - 1);
}

// Fields -------------------------------------------------------------------------------

Value DataSet::FieldGet(int pos) const {
    if (pos < 1 || pos > FCount()) return {};
    // While editing or appending, reads come from the buffer, so callers see their own unposted
    // changes.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Append)
        return static_cast<std::size_t>(pos) <= buffer_.size() ? buffer_[pos - 1] : Value();
    // Past the last row every field reads as its blank value.
    if (Eof()) return blankValue(pos);
    const Row& r = viewRow(pos_);
    return static_cast<std::size_t>(pos) <= r.size() ? r[pos - 1] : blankValue(pos);
}

Value DataSet::FieldGet(std::string_view name) const { return FieldGet(FieldPos(name)); }

bool DataSet::FieldPut(int pos, Value v) {
    if (pos < 1 || pos > FCount()) return fail("Campo inexistente: " + std::to_string(pos));
    // Writing in Browse starts an edit of the current row; a closed set refuses.
    if (state_ == DataSetState::Browse && !Edit()) return false;
    if (state_ != DataSetState::Edit && state_ != DataSetState::Append) return fail("Conjunto de datos cerrado");
    // The value is converted to the field's kind as it is stored, so FieldGet returns the
    // converted form.
    buffer_[pos - 1] = conform(v, fields_[pos - 1]);
    long at = pendingIndex_;
    notify([this, at](DataSetObserver* o) { o->dataSetRowChanged(*this, at); });
    return true;
}

bool DataSet::FieldPut(std::string_view name, Value v) {
    int pos = FieldPos(name);
    if (pos == 0) return fail("Campo inexistente: " + std::string(name));
    return FieldPut(pos, std::move(v));
}

// Editing --------------------------------------------------------------------------------

bool DataSet::Append() {
    if (!IsOpen()) return fail("Conjunto de datos cerrado");
    if (!postPending()) return false;
    // The pending row is announced at the end of the view before it exists in rows_; observers see
    // it through pendingIndex_.
    long at = viewSize();
    notify([this, at](DataSetObserver* o) { o->dataSetAboutToInsert(*this, at); });
    buffer_ = blankRow();
    state_ = DataSetState::Append;
    // insertAt_ -1 tells Update and writeInsert to put the row at the physical end.
    insertAt_ = -1;
    pendingIndex_ = at;
    notify([this, at](DataSetObserver* o) { o->dataSetRowInserted(*this, at); });
    notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
    return true;
}

bool DataSet::Insert() {
    if (!IsOpen()) return fail("Conjunto de datos cerrado");
    if (!postPending()) return false;
    // At Eof, inserting is the same as appending.
    if (Eof()) return Append();
    long at = pos_;
    notify([this, at](DataSetObserver* o) { o->dataSetAboutToInsert(*this, at); });
    buffer_ = blankRow();
    state_ = DataSetState::Append;
    // The new row will go before the current row's physical place, shifting it down.
    insertAt_ = physicalRow(pos_);
    pendingIndex_ = at;
    notify([this, at](DataSetObserver* o) { o->dataSetRowInserted(*this, at); });
    notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
    return true;
}

bool DataSet::Edit() {
    if (!IsOpen()) return fail("Conjunto de datos cerrado");
    // Editing again is allowed and keeps the current buffer.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Append) return true;
    if (Eof()) return fail("No hay registro activo");
    buffer_ = viewRow(pos_);
    // The buffer always has one cell per field, so FieldPut can index any field.
    buffer_.resize(fields_.size());
    state_ = DataSetState::Edit;
    pendingIndex_ = pos_;
    notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
    return true;
}

bool DataSet::Update() {
    if (state_ == DataSetState::Edit) {
        long phys = physicalRow(pos_);
        // The table is written before memory; on failure the state and buffer stay, so the user
        // can correct and post again.
        if (connection_ && !table_.empty() && !writeUpdate(phys, buffer_)) return false;
        Row& r = mutableRow(phys);
        // In place: holders of this row array see the change.
        r.resize(std::max(r.size(), buffer_.size()));
        std::copy(buffer_.begin(), buffer_.end(), r.begin());
    } else if (state_ == DataSetState::Append) {
        Row row = buffer_;
        if (connection_ && !table_.empty() && !writeInsert(row)) return false;
        long n = static_cast<long>(rows_->items.size());
        // A physical index, while pendingIndex_ is the row's place in the view.
        long phys = insertAt_ < 0 ? n : insertAt_;
        rows_->items.insert(rows_->items.begin() + phys, Value::array(std::move(row)));
        if (view_) {
            // Stored view indices at or after the new physical row shift up by one before the new
            // row's own index is added.
            for (long& i : *view_)
                if (i >= phys) ++i;
            // The new row sits at its pending place in the view whether or not it passes the
            // filters or fits the sort.
            view_->insert(view_->begin() + pendingIndex_, phys);
        }
        pos_ = pendingIndex_;
    } else {
        return true;
    }
    long at = pendingIndex_;
    buffer_.clear();
    pendingIndex_ = -1;
    state_ = DataSetState::Browse;
    bof_ = false;
    notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
    // Observers hear the state change, the row's new values, the move and the post, in that order.
    notify([this, at](DataSetObserver* o) { o->dataSetRowChanged(*this, at); });
    notify([this](DataSetObserver* o) { o->dataSetMoved(*this); });
    notify([this, at](DataSetObserver* o) { o->dataSetPosted(*this, at); });
    return true;
}

void DataSet::Cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Append) return;
    bool appending = state_ == DataSetState::Append;
    long at = pendingIndex_;
    // A pending appended row is announced as removed, since observers showed it when it was
    // created.
    if (appending) notify([this, at](DataSetObserver* o) { o->dataSetAboutToRemove(*this, at); });
    buffer_.clear();
    pendingIndex_ = -1;
    state_ = DataSetState::Browse;
    if (appending)
        notify([this, at](DataSetObserver* o) { o->dataSetRowRemoved(*this, at); });
    else
        notify([this, at](DataSetObserver* o) { o->dataSetRowChanged(*this, at); });
    notify([this](DataSetObserver* o) { o->dataSetStateChanged(*this); });
}

bool DataSet::Delete() {
    if (!IsOpen()) return fail("Conjunto de datos cerrado");
    // In Append mode, deleting only discards the pending row.
    if (state_ == DataSetState::Append) {
        Cancel();
        return true;
    }
    // A pending edit is discarded, not posted, before the row is deleted.
    Cancel();
    if (Eof()) return fail("No hay registro activo");
    long phys = physicalRow(pos_);
    if (connection_ && !table_.empty() && !writeDelete(phys)) return false;
    long at = pos_;
    notify([this, at](DataSetObserver* o) { o->dataSetAboutToRemove(*this, at); });
    rows_->items.erase(rows_->items.begin() + phys);
    // rowIds_ is kept parallel to rows_.
    if (useRowId_ && phys < static_cast<long>(rowIds_.size())) rowIds_.erase(rowIds_.begin() + phys);
    if (view_) {
        // The view loses the row's entry, and physical indices above the deleted row shift down.
        view_->erase(view_->begin() + pos_);
        for (long& i : *view_)
            if (i > phys) --i;
    }
    // The cursor keeps its view position and steps back only when it falls past the last row.
    if (pos_ >= viewSize() && pos_ > 0) --pos_;
    notify([this, at](DataSetObserver* o) { o->dataSetRowRemoved(*this, at); });
    notify([this](DataSetObserver* o) { o->dataSetMoved(*this); });
    return true;
}

// Empties the rows in memory only; nothing is deleted in a bound table.
void DataSet::Zap() {
    more_ = nullptr;
    if (!IsOpen()) return;
    Cancel();
    beginReset();
    rows_->items.clear();
    rowIds_.clear();
    endReset(1);
}

void DataSet::AddRow(std::vector<Value> values) {
    if (!IsOpen()) Open();
    // The row is cut or padded to the field count, with nil cells made blank and the others
    // converted.
    values.resize(fields_.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = values[i].isNil() ? blankValue(static_cast<int>(i) + 1) : conform(values[i], fields_[i]);
    long phys = static_cast<long>(rows_->items.size());
    // Rows added by hand join a filtered view only when they pass; an order waits for Refresh.
    bool shown = !view_ || ((!filter_ || filter_(values)) && (!viewFilter_ || viewFilter_(values)));
    // The row's place is the end of the view, or its physical index when there is no view.
    long at = view_ ? static_cast<long>(view_->size()) : phys;
    if (shown) notify([this, at](DataSetObserver* o) { o->dataSetAboutToInsert(*this, at); });
    rows_->items.push_back(Value::array(std::move(values)));
    // A hidden row is stored but never announced.
    if (!shown) return;
    if (view_) view_->push_back(phys);
    // A pending appended row at or after the new one moves down a place.
    if (state_ == DataSetState::Append && pendingIndex_ >= at) ++pendingIndex_;
    notify([this, at](DataSetObserver* o) { o->dataSetRowInserted(*this, at); });
}

void DataSet::AppendRows(std::vector<Row> rows) {
    if (rows.empty()) return;
    if (!IsOpen()) Open();
    if (view_) {
        // A filtered or ordered view takes them one by one.
        for (Row& r : rows) AddRow(std::move(r));
        return;
    }
    // Each row is sized, blanked and converted in place before observers hear anything.
    for (Row& r : rows) {
        r.resize(fields_.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (r[i].isNil())
                r[i] = blankValue(static_cast<int>(i) + 1);
            else
                conformInPlace(r[i], fields_[i]);
        }
    }
    const long first = static_cast<long>(rows_->items.size());
    const long last = first + static_cast<long>(rows.size()) - 1;
    // One notification pair covers the batch: 20 rows added to 100 give first 100 and last 119.
    notify([this, first, last](DataSetObserver* o) { o->dataSetAboutToAppend(*this, first, last); });
    // Grown by doubling: a reserve of the exact size on every batch would
    // move all the rows read so far each time (quadratic on a long read).
    auto& items = rows_->items;
    if (items.size() + rows.size() > items.capacity())
        items.reserve(std::max(items.size() + rows.size(), 2 * items.capacity()));
    for (Row& r : rows) rows_->items.push_back(Value::array(std::move(r)));
    // The pending appended row, placed at the old end, moves past the batch: by 20 in that
    // example.
    if (state_ == DataSetState::Append && pendingIndex_ >= first) pendingIndex_ += last - first + 1;
    notify([this, first, last](DataSetObserver* o) { o->dataSetAppended(*this, first, last); });
}

// Rows read as they are needed ---------------------------------------------------

void DataSet::SetMore(std::function<bool(DataSet&)> more) {
    more_ = std::move(more);
    // A filtered or ordered view stands on every row.
    if (view_ || filter_ || viewFilter_ || sortField_ != 0) FetchAll();
}

bool DataSet::FetchMore() {
    if (!more_) return false;
    auto more = more_;  // the source may drop itself (a refill) while it runs
    const std::size_t before = rows_->items.size();
    bool left = false;
    try {
        left = more(*this);
    } catch (...) {
        more_ = nullptr;
        throw;
    }
    const bool added = rows_->items.size() > before;
    // A source that adds nothing is spent: no endless reading.
    if (!left || !added) more_ = nullptr;
    return added;
}

void DataSet::FetchAll() {
    while (more_) FetchMore();
}

// Searching and views ------------------------------------------------------------

bool DataSet::Locate(std::string_view field, const Value& value, LocateOptions options) {
    int pos = FieldPos(field);
    if (pos == 0) return fail("Campo inexistente: " + std::string(field));
    std::size_t c = static_cast<std::size_t>(pos - 1);
    const Value& want = value.deref();
    return Locate(
        [&](const Row& r) {
            if (c >= r.size()) return false;
            const Value& v = r[c];
            if (want.isText() && v.isText()) {
                const std::string& a = v.asText();
                const std::string& b = want.asText();
                if (options.partial)
                    return options.noCase ? startsWithNoCase(a, b) : a.compare(0, b.size(), b) == 0;
                return options.noCase ? equalsNoCase(a, b) : a == b;
            }
            if (want.isDate() || want.isTimestamp()) return (v.isDate() || v.isTimestamp()) && v.asDay() == want.asDay();
            return v == want;
        },
        options.next);
}

bool DataSet::Locate(const Predicate& match, bool next) {
    if (!IsOpen() || !match) return false;
    // Every lazy row is read first so the search covers the whole set.
    FetchAll();
    long n = viewSize();
    // With next the search starts after the cursor, otherwise from the top; with no match the
    // cursor stays.
    for (long i = next ? pos_ + 1 : 0; i < n; ++i)
        if (match(viewRow(i))) return moveTo(i);
    return false;
}

void DataSet::SetFilter(Predicate filter) {
    // The view must cover every row, so lazy rows are read first; a pending edit is posted, or
    // discarded if posting fails.
    FetchAll();
    if (!postPending()) Cancel();
    beginReset();
    filter_ = std::move(filter);
    // The cursor returns to record 1 after the view is rebuilt.
    endReset(1);
}

void DataSet::SetViewFilter(Predicate filter) {
    FetchAll();
    if (!postPending()) Cancel();
    beginReset();
    viewFilter_ = std::move(filter);
    endReset(1);
}

void DataSet::Sort(int pos, bool descending) {
    // Positions outside the fields are ignored.
    if (pos < 1 || pos > FCount()) return;
    FetchAll();
    if (!postPending()) Cancel();
    // The current physical row is remembered so the cursor can follow it to its sorted place.
    long phys = Eof() ? -1 : physicalRow(pos_);
    beginReset();
    sortField_ = pos;
    sortDescending_ = descending;
    rebuildView();
    // Stay on the same row in its new place.
    long at = 0;
    if (phys >= 0 && view_) {
        auto it = std::find(view_->begin(), view_->end(), phys);
        if (it != view_->end()) at = static_cast<long>(it - view_->begin());
    }
    endReset(at + 1, false);
}

void DataSet::ClearSort() {
    // Filters stay, and the cursor goes back to record 1.
    if (sortField_ == 0) return;
    beginReset();
    sortField_ = 0;
    sortDescending_ = false;
    endReset(1);
}

// Writing back ------------------------------------------------------------------------

// The WHERE text and its values that find one stored row by its key.
bool DataSet::keyCondition(long physical, std::string& where, std::vector<Value>& params) {
    if (useRowId_) {
        // Row ids are used when the table was read with a hidden rowid column.
        if (physical >= static_cast<long>(rowIds_.size())) return fail("Registro sin identificador en la tabla " + table_);
        where = " WHERE rowid = ?";
        params.push_back(Value::integer(rowIds_[physical]));
        return true;
    }
    if (keyFields_.empty()) return fail("La tabla " + table_ + " no tiene clave para grabar el registro");
    const Row& r = rowAt(physical);
    for (std::size_t k = 0; k < keyFields_.size(); ++k) {
        // For keys a and b this builds: WHERE "a" IS ? AND "b" IS ?
        int f = keyFields_[k];
        where += k == 0 ? " WHERE " : " AND ";
        // IS also finds a NULL key.
        where += quoteIdentifier(tableColumns_[fieldColumn_[f]].name) + " IS ?";
        // Key values come from the stored row, not the buffer, so an edited key still finds the
        // old row.
        params.push_back(static_cast<std::size_t>(f) < r.size() ? r[f] : Value());
    }
    return true;
}

bool DataSet::writeInsert(Row& row) {
    std::string cols, marks;
    std::vector<Value> params;
    int autoKey = -1;  // a single integer key left empty: the database numbers it
    if (keyFields_.size() == 1) {
        int f = keyFields_[0];
        std::string t = upperAscii(tableColumns_[fieldColumn_[f]].type);
        const Value& v = row[f];
        // Only a column declared exactly INTEGER qualifies, and only when its value is nil or 0.
        if (t == "INTEGER" && (v.isNil() || (v.isNumber() && v.asNumber() == 0))) autoKey = f;
    }
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        if (fieldColumn_[f] < 0 || static_cast<int>(f) == autoKey) continue;
        // Untyped rows leave unset columns to the table's defaults.
        if (!typed_ && row[f].isNil()) continue;
        cols += (cols.empty() ? "" : ", ") + quoteIdentifier(tableColumns_[fieldColumn_[f]].name);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(row[f]);
    }
    std::string sql = "INSERT INTO " + quoteIdentifier(table_) +
                      (cols.empty() ? std::string(" DEFAULT VALUES") : " (" + cols + ") VALUES (" + marks + ")");
    if (!connection_->execute(sql, params)) return fail(connection_->lastError());
    std::int64_t id = connection_->lastInsertRowId();
    // The generated id goes into the row, which Update then stores, so the record shows its new
    // key.
    if (autoKey >= 0) row[autoKey] = typed_ ? conform(Value::integer(id), fields_[autoKey]) : Value::integer(id);
    if (useRowId_) {
        long n = static_cast<long>(rows_->items.size());
        long phys = insertAt_ < 0 ? n : insertAt_;
        // The new id goes at the row's physical place so rowIds_ stays parallel to rows_.
        rowIds_.insert(rowIds_.begin() + std::min<long>(phys, static_cast<long>(rowIds_.size())), id);
    }
    return true;
}

bool DataSet::writeUpdate(long physical, const Row& row) {
    const Row& old = rowAt(physical);
    std::string sets;
    std::vector<Value> params;
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        if (fieldColumn_[f] < 0) continue;
        // Only fields that differ from the stored row are written; fields with no column are
        // skipped.
        if (f < old.size() && old[f] == row[f]) continue;
        sets += (sets.empty() ? "" : ", ") + quoteIdentifier(tableColumns_[fieldColumn_[f]].name) + " = ?";
        params.push_back(row[f]);
    }
    if (sets.empty()) return true;  // nothing changed in the table's columns
    std::string where;
    if (!keyCondition(physical, where, params)) return false;
    if (!connection_->execute("UPDATE " + quoteIdentifier(table_) + " SET " + sets + where, params))
        return fail(connection_->lastError());
    // No affected rows means the key no longer finds a row.
    if (connection_->affectedRows() == 0) return fail("El registro ya no existe en la tabla " + table_);
    return true;
}

bool DataSet::writeDelete(long physical) {
    std::string where;
    std::vector<Value> params;
    // Deletes by the same key condition as an update and fails the same way when no row is
    // affected.
    if (!keyCondition(physical, where, params)) return false;
    if (!connection_->execute("DELETE FROM " + quoteIdentifier(table_) + where, params))
        return fail(connection_->lastError());
    if (connection_->affectedRows() == 0) return fail("El registro ya no existe en la tabla " + table_);
    return true;
}

}  // namespace tallyra
