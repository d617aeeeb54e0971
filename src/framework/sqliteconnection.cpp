#include "framework/sqliteconnection.h"

namespace tallyra {

bool SQLiteConnection::query(std::string_view sql, const std::vector<Value>& params, RowSet& out) {
    out = RowSet();
    Statement st = source_.Prepare(sql, params);
    if (!st) return false;
    out.names = source_.GetColumnNames(st);
    out.types = source_.GetColumnTypes(st);
    // Pages of 1024 rows, as the connection's own queries read them; each row
    // array moves into the data set's storage as it is.
    Rows page;
    int rc;
    do {
        page.clear();
        rc = source_.GetRows(st, page, 1024);
        for (auto& row : page) out.rows->items.push_back(Value::array(std::move(row)));
    } while (rc == sqlcode::Row);
    if (rc != sqlcode::Done) {
        // The statement stopped early: finalizing leaves (and reports) its error.
        source_.Finalize(st);
        out.rows->items.clear();
        return false;
    }
    source_.Finalize(st);
    return true;
}

bool SQLiteConnection::execute(std::string_view sql, const std::vector<Value>& params) {
    return source_.Execute(sql, params);
}

std::vector<ColumnInfo> SQLiteConnection::tableColumns(std::string_view table) {
    std::vector<ColumnInfo> out;
    Rows rows = source_.QueryArray("SELECT name, type, pk FROM pragma_table_info(?)", {Value::text(table)});
    for (auto& r : rows)
        if (r.size() >= 3) out.push_back({r[0].asText(), r[1].asText(), static_cast<int>(r[2].asInteger())});
    return out;
}

std::string SQLiteConnection::lastError() const {
    if (!source_.aErrors().empty()) return source_.aErrors().back().message;
    return source_.cLastError();
}

}  // namespace tallyra
