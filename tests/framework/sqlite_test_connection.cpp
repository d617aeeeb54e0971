/*
 * Runs SQL for the tests against a plain SQLite database. The constructor opens the file, and
 * `exec` runs parameterless fixture scripts, throwing on failure. `query` and `execute` both go
 * through `run`, which prepares one statement, binds the parameters with `bind` and converts each
 * result cell with `column`. `run` reports errors by returning false and storing the message for
 * `lastError`, not by throwing. Every statement is appended to `log` before it is prepared,
 * including ones that fail.
 */
#include "framework/sqlite_test_connection.h"

#include <stdexcept>

#include "core/date.h"
#include "core/text.h"

namespace tallyra::test {

SqliteTestConnection::SqliteTestConnection(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open test database");
}

SqliteTestConnection::~SqliteTestConnection() { sqlite3_close(db_); }

void SqliteTestConnection::exec(const std::string& script) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        // `sqlite3_exec` may leave `msg` null, and the text is copied before `sqlite3_free`
        // releases it.
        std::string m = msg ? msg : "?";
        sqlite3_free(msg);
        throw std::runtime_error("fixture failed: " + m);
    }
}

namespace {
void bind(sqlite3_stmt* st, int i, const Value& in) {
    const Value& v = in.deref();
    switch (v.type()) {
    case ValueType::Logical: sqlite3_bind_int(st, i, v.asLogical() ? 1 : 0); break;
    case ValueType::Number:
        if (v.isInteger())
            sqlite3_bind_int64(st, i, v.asInteger());
        else
            sqlite3_bind_double(st, i, v.asNumber());
        break;
    case ValueType::Text: sqlite3_bind_text(st, i, v.asText().data(), static_cast<int>(v.asText().size()), SQLITE_TRANSIENT); break;
    case ValueType::Date:
        // An empty date binds NULL. Other dates bind as ISO text, and SQLITE_TRANSIENT makes
        // SQLite copy the temporary string that `toIso` returns.
        if (v.isEmptyDate())
            sqlite3_bind_null(st, i);
        else
            sqlite3_bind_text(st, i, toIso(v.asDay()).c_str(), -1, SQLITE_TRANSIENT);
        break;
    default: sqlite3_bind_null(st, i); break;
    }
}

Value column(sqlite3_stmt* st, int c) {
    const char* decl = sqlite3_column_decltype(st, c);
    std::string t = upperAscii(decl ? decl : "");
    // The declared type is matched case-insensitively by prefix, so "DATETIME" counts as a date
    // and "BOOLEAN" as a boolean.
    bool isDate = t.rfind("DATE", 0) == 0;
    bool isBool = t.rfind("BOOL", 0) == 0 || t == "LOGICAL";
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: {
        auto n = sqlite3_column_int64(st, c);
        // An integer in a date column is taken as a day number narrowed to 32 bits.
        if (isDate) return Value::date(static_cast<std::int32_t>(n));
        if (isBool) return Value::logical(n != 0);
        return Value::integer(n);
    }
    case SQLITE_FLOAT: return Value::number(sqlite3_column_double(st, c));
    case SQLITE_TEXT: {
        std::string s(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        // Text in a date column that does not parse as ISO becomes the empty date.
        if (isDate) return Value::date(parseIso(s).value_or(kEmptyDay));
        return Value::text(std::move(s));
    }
    // NULL in a date column gives an empty date rather than a default `Value`.
    case SQLITE_NULL: return isDate ? Value::emptyDate() : Value();
    default:
        return Value::text(std::string(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    }
}
}  // namespace

bool SqliteTestConnection::run(std::string_view sql, const std::vector<Value>& params, RowSet* out) {
    log.emplace_back(sql);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    // SQLite parameters are 1-based, so `params[0]` binds to index 1.
    for (std::size_t i = 0; i < params.size(); ++i) bind(st, static_cast<int>(i) + 1, params[i]);
    int n = sqlite3_column_count(st);
    if (out) {
        out->names.clear();
        out->types.clear();
        for (int c = 0; c < n; ++c) {
            out->names.emplace_back(sqlite3_column_name(st, c));
            const char* d = sqlite3_column_decltype(st, c);
            out->types.emplace_back(d ? d : "");
        }
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // With no `out`, rows are still stepped, so the statement runs to completion, but they are
        // discarded.
        if (!out) continue;
        std::vector<Value> row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) row.push_back(column(st, c));
        out->rows->items.push_back(Value::array(std::move(row)));
    }
    // The statement is finalized on both paths before `rc` is checked.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool SqliteTestConnection::query(std::string_view sql, const std::vector<Value>& params, RowSet& out) {
    // The reset also clears rows left from a previous call, which `run` only appends to.
    out = RowSet();
    return run(sql, params, &out);
}

bool SqliteTestConnection::execute(std::string_view sql, const std::vector<Value>& params) {
    return run(sql, params, nullptr);
}

std::vector<ColumnInfo> SqliteTestConnection::tableColumns(std::string_view table) {
    RowSet rs;
    std::vector<ColumnInfo> out;
    if (!query("SELECT name, type, pk FROM pragma_table_info(?)", {Value::text(table)}, rs)) return out;
    for (auto& r : rs.rows->items)
        out.push_back({r.items()[0].asText(), r.items()[1].asText(), static_cast<int>(r.items()[2].asInteger())});
    return out;
}

}  // namespace tallyra::test
