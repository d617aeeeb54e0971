// The data set's view of the program's SQLite connection: queries read in
// pages straight into the data set's row storage, statements with bound
// values, table columns from the database's own description, and the
// connection's transactions and error list. Errors behave as the connection
// is configured (with lAbortOnErrors a failing statement raises its
// run-time error through the data set's call).
#pragma once

#include "framework/dataconnection.h"
#include "storage/datasource.h"

namespace tallyra {

class SQLiteConnection : public DataConnection {
public:
    explicit SQLiteConnection(TSQLiteDataSource& source) : source_(source) {}

    bool query(std::string_view sql, const std::vector<Value>& params, RowSet& out) override;
    bool execute(std::string_view sql, const std::vector<Value>& params) override;
    std::int64_t lastInsertRowId() override { return source_.LastInsertRowId(); }
    std::int64_t affectedRows() override { return source_.nAffectedRows(); }
    std::int64_t totalChanges() override { return source_.nTotalChanges(); }
    std::int64_t dataVersion() override { return source_.nDataVersion(); }
    std::vector<ColumnInfo> tableColumns(std::string_view table) override;
    std::string lastError() const override;
    void clearErrors() override { source_.ClearErrors(); }
    bool beginTransaction() override { return source_.BeginTrans(); }
    bool commitTransaction() override { return source_.CommitTrans(); }
    bool rollbackTransaction() override { return source_.RollBackTrans(); }

    TSQLiteDataSource& source() const noexcept { return source_; }

private:
    TSQLiteDataSource& source_;
};

}  // namespace tallyra
