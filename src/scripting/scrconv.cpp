/*
 * Converts between script values and the C++ types that bound members take and give. The argument
 * readers coerce loosely: a number becomes its whole-digit text, a numeric text becomes an
 * integer, and anything unexpected yields the caller's default. The array readers take a single
 * scalar as a one-item list. Records and data sets cross as copies held in ScrRecord and
 * ScrDataSet objects. dataSetOut returns a filled data set through the same route that
 * wantsDataSet detected: an existing data-set object, or a by-reference argument.
 */
#include "scripting/scrconv.h"

#include <cmath>
#include <cstdlib>

#include "core/hashdata.h"
#include "core/text.h"
#include "framework/dataconnection.h"
#include "scripting/scrdataset.h"
#include "services/sqlconditions.h"

namespace tallyra::scripting {

namespace {

// The cast truncates toward zero, so 4300001.0 gives "4300001" and -2.7 gives "-2". NaN is caught
// first because converting it to an integer is undefined.
std::string wholeDigits(double d) {
    if (std::isnan(d)) return {};
    return std::to_string(static_cast<long long>(d));
}

}  // namespace

std::string textArg(const HostArgs& a, int i, std::string_view def) {
    const Value& v = a[i];
    if (v.isText()) return v.asText();
    if (v.isNumber()) return wholeDigits(v.asNumber());
    return std::string(def);
}

std::int64_t intArg(const HostArgs& a, int i, std::int64_t def) {
    const Value& v = a[i];
    // Numbers go through the host's own integer reading, which is given the same default.
    if (v.isNumber()) return a.integer(i, def);
    if (v.isText()) {
        std::string t = sqlcond::allTrim(v.asText());
        if (t.empty()) return def;
        char* end = nullptr;
        // Only a text that parses completely counts. " 42 " is trimmed and gives 42, but "42a"
        // stops at the "a" and falls back to def.
        long long n = std::strtoll(t.c_str(), &end, 10);
        return end && *end == '\0' ? n : def;
    }
    return def;
}

double numArg(const HostArgs& a, int i, double def) { return a[i].isNumber() ? a[i].asNumber() : def; }

bool logArg(const HostArgs& a, int i, bool def) { return a[i].isLogical() ? a[i].asLogical() : def; }

std::int32_t dateArg(const HostArgs& a, int i) {
    const Value& v = a[i];
    // A timestamp is reduced to its day, and its time is dropped.
    return v.isDate() || v.isTimestamp() ? v.asDay() : kEmptyDay;
}

std::vector<std::string> textsArg(const HostArgs& a, int i) {
    std::vector<std::string> out;
    const Value& v = a[i];
    // A lone text becomes a one-item list; a text is never an array, so the loop below only runs
    // for arrays.
    if (v.isText()) out.push_back(v.asText());
    if (!v.isArray()) return out;
    // Items that are neither text nor number are dropped, so {"430", .T., 5} gives "430" and "5".
    for (const Value& e : v.items()) {
        const Value& x = e.deref();
        if (x.isText()) out.push_back(x.asText());
        else if (x.isNumber()) out.push_back(wholeDigits(x.asNumber()));
    }
    return out;
}

std::vector<std::int64_t> intsArg(const HostArgs& a, int i) {
    std::vector<std::int64_t> out;
    const Value& v = a[i];
    if (v.isNumber()) out.push_back(v.asInteger());
    if (!v.isArray()) return out;
    for (const Value& e : v.items())
        if (e.deref().isNumber()) out.push_back(e.deref().asInteger());
    return out;
}

Value dateValue(std::int32_t day) { return Value::date(day); }

Value textsValue(const std::vector<std::string>& texts) {
    std::vector<Value> items;
    items.reserve(texts.size());
    for (const std::string& t : texts) items.push_back(Value::text(t));
    return Value::array(std::move(items));
}

Value rowsValue(const std::vector<std::vector<Value>>& rows) {
    std::vector<Value> items;
    items.reserve(rows.size());
    for (const auto& r : rows) items.push_back(Value::array(r));
    return Value::array(std::move(items));
}

Value recordValue(const Record& r) {
    // An empty record maps to NIL, so a script can test for "nothing found".
    if (r.empty()) return Value();
    return Value::object(std::make_shared<ScrRecord>(r.names(), r.values()));
}

Record recordOf(const Value& vr) {
    const Value& v = vr.deref();
    // A record object gives back its own fields and values. A hash gives its text keys in the
    // order pairs() yields them, with values dereferenced; non-text keys are skipped.
    if (auto* rec = dynamic_cast<ScrRecord*>(v.asObject())) return Record(rec->fields(), rec->values());
    if (HashData* h = v.hashData()) {
        std::vector<std::string> names;
        std::vector<Value> values;
        for (const auto& [k, x] : h->pairs()) {
            if (!k.isText()) continue;
            names.push_back(k.asText());
            values.push_back(x.deref());
        }
        return Record(std::move(names), std::move(values));
    }
    return {};
}

Value dataSetValue(const DataSet& ds) {
    std::vector<std::string> fields;
    for (const FieldDef& f : ds.Structure()) fields.push_back(f.name);
    ScrDataSet::Rows rows;
    // Only the view's rows are copied, in view order, so a data set with a narrowed view hands
    // over just the rows in that view.
    rows.reserve(static_cast<std::size_t>(ds.viewSize()));
    for (long r = 0; r < ds.viewSize(); ++r) rows.push_back(ds.viewRow(r));
    return Value::object(std::make_shared<ScrDataSet>(std::move(fields), std::move(rows)));
}

std::unique_ptr<DataSet> dataSetOf(const Value& vr, std::string name) {
    auto ds = std::make_unique<DataSet>(std::move(name));
    auto* s = dynamic_cast<ScrDataSet*>(vr.deref().asObject());
    // Anything that is not a data-set object yields an opened, empty data set, never a null
    // pointer.
    if (!s) {
        ds->Open();
        return ds;
    }
    // The rows are copied, so later changes to the memory data set do not reach the script object.
    std::vector<std::vector<Value>> rows(s->rows().begin(), s->rows().end());
    ds->Fill(RowSet::make(s->fields(), std::vector<std::string>(s->fields().size()), std::move(rows)));
    return ds;
}

bool wantsDataSet(const HostArgs& a, int i) {
    return a.byRef(i) || dynamic_cast<ScrDataSet*>(a[i].asObject()) != nullptr;
}

void dataSetOut(const HostArgs& a, int i, const DataSet& ds) {
    Value filled = dataSetValue(ds);
    // An existing data-set object is refilled in place, so every script variable holding it sees
    // the new rows. The freshly built object only lends its fields and rows.
    if (auto* s = dynamic_cast<ScrDataSet*>(a[i].asObject())) {
        auto* from = static_cast<ScrDataSet*>(filled.asObject());
        s->replace(from->fields(), std::move(from->rows()));
        return;
    }
    // Otherwise the argument was passed by reference, which is wantsDataSet's other case, and the
    // variable receives the new object.
    a.setRef(i, filled);
}

}  // namespace tallyra::scripting
