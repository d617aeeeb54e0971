// A plain SQLite connection for the data set tests: the DataConnection
// contract over a real database file, without the program's cipher (the
// storage layer's own connection is tested in its folder).
#pragma once

#include <sqlite3.h>

#include <string>

#include "framework/dataconnection.h"

namespace tallyra::test {

class SqliteTestConnection : public DataConnection {
public:
    explicit SqliteTestConnection(const std::string& path = ":memory:");
    ~SqliteTestConnection() override;

    bool query(std::string_view sql, const std::vector<Value>& params, RowSet& out) override;
    bool execute(std::string_view sql, const std::vector<Value>& params) override;
    std::int64_t lastInsertRowId() override { return sqlite3_last_insert_rowid(db_); }
    std::int64_t affectedRows() override { return sqlite3_changes(db_); }
    std::vector<ColumnInfo> tableColumns(std::string_view table) override;
    std::string lastError() const override { return error_; }

    // Runs a script of statements without parameters (fixtures).
    void exec(const std::string& script);
    // Statements run, for tests that look at the SQL written.
    std::vector<std::string> log;

private:
    bool run(std::string_view sql, const std::vector<Value>& params, RowSet* out);
    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace tallyra::test
