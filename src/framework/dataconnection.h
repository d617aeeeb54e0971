// What a data set needs from a database connection: run a query with bound
// values and hand back its rows, run a statement, describe a table, and the
// transaction calls the edit dialogs wrap a save in. The storage layer's
// connection answers it through an adapter; the data set knows no SQLite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

// A query result as the data set takes it: the column names, their declared
// types ("" for an expression) and the rows, an array of row arrays that the
// data set adopts as its storage without copying.
struct RowSet {
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::shared_ptr<ArrayData> rows = std::make_shared<ArrayData>();

    // Convenience for rows built by hand (tests, generated lists).
    static RowSet make(std::vector<std::string> names, std::vector<std::string> types,
                       std::vector<std::vector<Value>> rows);
};

// One column of a table, as the database declares it.
struct ColumnInfo {
    std::string name;
    std::string type;  // declared type
    int pk = 0;        // position in the primary key, 0 when not part of it
};

class DataConnection {
public:
    virtual ~DataConnection() = default;
    // Runs a query; values are bound to its "?" placeholders in order.
    // False on error (lastError tells why).
    virtual bool query(std::string_view sql, const std::vector<Value>& params, RowSet& out) = 0;
    // Runs one statement with bound values.
    virtual bool execute(std::string_view sql, const std::vector<Value>& params) = 0;
    virtual std::int64_t lastInsertRowId() = 0;
    // Rows changed by the last statement.
    virtual std::int64_t affectedRows() = 0;
    // Rows written through the connection since it opened: it moves whenever
    // the database was changed through it (0 when the connection cannot tell).
    virtual std::int64_t totalChanges() { return 0; }
    // A number that moves whenever another connection (another copy of the
    // program, a user process) committed a change to the database; the
    // connection's own writes leave it (0 when the connection cannot tell).
    virtual std::int64_t dataVersion() { return 0; }
    // The table's columns in declaration order; empty when there is no such table.
    virtual std::vector<ColumnInfo> tableColumns(std::string_view table) = 0;
    virtual std::string lastError() const = 0;
    // Clears the recorded error(s) after a caller has shown them.
    virtual void clearErrors() {}

    virtual bool beginTransaction() { return execute("BEGIN", {}); }
    virtual bool commitTransaction() { return execute("COMMIT", {}); }
    virtual bool rollbackTransaction() { return execute("ROLLBACK", {}); }
};

}  // namespace tallyra
