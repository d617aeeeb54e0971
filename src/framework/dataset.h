// The data set: a typed, in-memory table of Value rows with a current row,
// the one shape in which queries hand their results to pages, grids, bound
// controls and reports. It is a memory data set (filled by hand, from a query
// result or opened over an existing array of rows), or it stands on a
// database connection and writes its changes back to one table by key.
//
// Storage: an array of row arrays (ArrayData of array Values). A query result
// is adopted as it comes, an array such as an entry's lines is opened in
// place (a row appended here becomes an element of that array), and grids
// read the cells where they lie. A filter or an order is an index over the
// stored rows; without either the view is the storage itself.
//
// Positions of fields and record numbers are 1-based, as the pages count
// them; record numbers count rows of the view (filtered and ordered).
// Core code: no Qt here; grids listen through DataSetObserver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value.h"
#include "framework/dataconnection.h"

namespace tallyra {

// One column of a data set. Types: C text, M memo text, N number, D date,
// L logical, T timestamp, '?' any value (e.g. a column holding controls).
struct FieldDef {
    std::string name;
    char type = 'C';
    int len = 0;
    int dec = 0;
};

enum class DataSetState : std::uint8_t {
    Closed,
    Browse,  // open, no pending change
    Edit,    // the current row is being changed in the edit buffer
    Append,  // a new row is in the edit buffer; Update adds it
};

class DataSet;

// Told about every change that a view of the data set must follow. Row
// indexes are 0-based view indexes; a pending new row has one too.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    // Each change of the rows comes as a pair: before (nothing changed yet) and after.
    virtual void dataSetAboutToReset(DataSet&) {}
    virtual void dataSetReset(DataSet&) {}  // rows, structure, filter or order replaced
    virtual void dataSetAboutToInsert(DataSet&, long) {}
    virtual void dataSetAboutToRemove(DataSet&, long) {}
    virtual void dataSetRowChanged(DataSet&, long) {}
    virtual void dataSetRowInserted(DataSet&, long) {}
    // Rows first..last added at the end of the view (rows read as they are needed).
    virtual void dataSetAboutToAppend(DataSet&, long, long) {}
    virtual void dataSetAppended(DataSet&, long, long) {}
    virtual void dataSetRowRemoved(DataSet&, long) {}
    virtual void dataSetMoved(DataSet&) {}         // the current row changed
    virtual void dataSetStateChanged(DataSet&) {}  // browse, edit or append
    // A pending row (edited or new) was written by Update; the row's view index.
    virtual void dataSetPosted(DataSet&, long) {}
    virtual void dataSetDestroyed(DataSet&) {}
};

class DataSet {
public:
    using Row = std::vector<Value>;
    using Predicate = std::function<bool(const Row&)>;

    explicit DataSet(std::string name = {});
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Identity ---------------------------------------------------------------
    const std::string& Name() const noexcept { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The table that changes are written to ("" for memory data sets).
    const std::string& TableName() const noexcept { return table_; }
    DataConnection* Connection() const noexcept { return connection_; }
    bool IsMemory() const noexcept { return connection_ == nullptr; }

    // Structure ----------------------------------------------------------------
    // A structure given by hand makes the data set typed: every value put or
    // filled is converted to its field's type (NULL becomes "", 0, the empty
    // date or false). Giving a structure closes the data set.
    void AddField(std::string name, char type, int len = 0, int dec = 0);
    void SetStructure(std::vector<FieldDef> fields);
    const std::vector<FieldDef>& Structure() const noexcept { return fields_; }
    int FCount() const noexcept { return static_cast<int>(fields_.size()); }
    int FieldPos(std::string_view name) const;  // 0 when there is no such field
    const FieldDef* FieldInfo(int pos) const noexcept;
    std::string FieldName(int pos) const;

    // Opening ------------------------------------------------------------------
    // A memory data set opens empty; one on a connection runs its query.
    bool Open();
    void Close();
    bool IsOpen() const noexcept { return state_ != DataSetState::Closed; }
    // Opens over an array of row arrays, sharing it: rows appended or changed
    // here are elements of that array. Rows shorter than the structure are
    // padded. After changing the array directly, call Refresh.
    void OpenArray(const Value& rows);
    // Takes a query result. With a structure given by hand the result's
    // columns are matched to the fields by name and converted; otherwise the
    // structure comes from the result (declared types, else the first value)
    // and its rows are adopted as they are.
    // Answers whether any row was read.
    bool Fill(RowSet rs);
    // Runs a query (values bound to its "?") and fills with its result; false
    // also when the query fails (LastError tells), unless the connection raises.
    bool Fill(DataConnection& connection, std::string_view sql, const std::vector<Value>& params = {});
    // A query data set on a connection; values are bound to the "?" in order.
    bool OpenQuery(DataConnection& connection, std::string sql, std::vector<Value> params = {});
    // A table data set: every column of the table, written back by its
    // primary key, or by row id when it has none.
    bool OpenTable(DataConnection& connection, std::string table);
    // Makes the rows writable to a table (a query data set, or a memory data
    // set given a connection). Key fields default to the table's primary key.
    // The table and every key must exist; fields that are not columns of the
    // table are never written.
    bool SetUpdateTable(DataConnection& connection, std::string table, std::vector<std::string> keyFields = {});
    // Reads the rows again (a data set on a connection) or rebuilds the view
    // over the stored rows (a memory data set); the record number is kept
    // when it still exists.
    bool Refresh();

    // Navigation -----------------------------------------------------------------
    // Moving posts a pending change first; when that fails the row stays.
    bool GoTop();
    bool GoBottom();
    // Moves n rows (negative: back); answers the rows actually moved. Moving
    // past the last row sets Eof, before the first sets Bof and stays on it.
    long Skip(long n = 1);
    bool GoTo(long recNo);  // false (and no move) outside 1..RecCount
    bool Bof() const noexcept { return bof_ || viewSize() == 0; }
    bool Eof() const noexcept { return pos_ >= viewSize(); }
    long RecNo() const noexcept { return pos_ + 1; }  // RecCount + 1 at Eof
    long RecCount() const noexcept { return viewSize(); }

    // Fields of the current row (the edit buffer while editing or appending);
    // at Eof the fields read empty. Unknown fields read nil.
    Value FieldGet(int pos) const;
    Value FieldGet(std::string_view name) const;
    // Puts a value in the current row; in browse state it starts an edit,
    // which Update or the next move writes. False for an unknown field or
    // when there is no row.
    bool FieldPut(int pos, Value v);
    bool FieldPut(std::string_view name, Value v);

    // Editing ----------------------------------------------------------------------
    DataSetState State() const noexcept { return state_; }
    bool Append();  // a new empty row; Update adds it at the end
    bool Insert();  // a new empty row; Update places it before the current row
    bool Edit();    // false without a current row
    // Writes the pending row: to the table first (INSERT or UPDATE by key,
    // values bound), then to the stored rows. On failure the row stays in
    // its edit state and LastError tells why.
    bool Update();
    void Cancel();
    // Deletes the current row (DELETE by key for a table); the next row
    // becomes current.
    bool Delete();
    // Empties a memory data set (the storage array is cleared in place).
    void Zap();
    // Adds a row by hand without edit state or writing back (fast fill).
    void AddRow(std::vector<Value> values);
    // Adds rows at the end the same way; a grid hears of them as one insertion.
    void AppendRows(std::vector<Row> rows);

    // Rows read as they are needed ------------------------------------------------------
    // A long list shows its first rows at once: `more` adds the next ones
    // (AppendRows) and answers whether any are left. The last row, a search,
    // a filter and an order read the rest first, and moving past the rows
    // read reads on. Filling, emptying or closing drops the source.
    void SetMore(std::function<bool(DataSet&)> more);
    bool HasMore() const noexcept { return static_cast<bool>(more_); }
    bool FetchMore();  // false when no row was added
    void FetchAll();

    // Searching and views ----------------------------------------------------------
    struct LocateOptions {
        bool partial = false;  // a text matches when it starts with the value
        bool noCase = true;
        bool next = false;     // search after the current row, not from the top
    };
    // Moves to the first row (in view order) whose field matches; when none
    // does the position stays and the answer is false.
    bool Locate(std::string_view field, const Value& value, LocateOptions options);
    bool Locate(std::string_view field, const Value& value) { return Locate(field, value, LocateOptions{}); }
    bool Locate(const Predicate& match, bool next = false);
    // The program's filter and the grid's filter bar: both must pass.
    void SetFilter(Predicate filter);
    void ClearFilter() { SetFilter(nullptr); }
    bool IsFiltered() const noexcept { return static_cast<bool>(filter_); }
    void SetViewFilter(Predicate filter);
    // Orders the view by a field (stable; texts without regard to case).
    void Sort(int pos, bool descending = false);
    void ClearSort();
    int SortField() const noexcept { return sortField_; }
    bool SortDescending() const noexcept { return sortDescending_; }

    // Errors -------------------------------------------------------------------------
    const std::string& LastError() const noexcept { return lastError_; }
    void ClearError() { lastError_.clear(); }

    // Rows as they lie, for grids and exports (no copy). Indexes are 0-based.
    long viewSize() const noexcept {
        return view_ ? static_cast<long>(view_->size()) : static_cast<long>(rows_->items.size());
    }
    long physicalRow(long viewIndex) const noexcept { return view_ ? (*view_)[viewIndex] : viewIndex; }
    const Row& viewRow(long viewIndex) const { return rowAt(physicalRow(viewIndex)); }
    // The storage as an array value (shared with this data set).
    Value Rows() const { return Value::array(rows_); }
    // The buffer of the pending row, and the view index it shows at: the
    // current row while editing; RecCount (after the last row) or the
    // current row while appending or inserting; -1 in browse state.
    const Row& editBuffer() const noexcept { return buffer_; }
    long pendingIndex() const noexcept { return pendingIndex_; }
    // A value of the field's type that reads as empty.
    Value blankValue(int pos) const;

    void addObserver(DataSetObserver* o);
    void removeObserver(DataSetObserver* o);

private:
    const Row& rowAt(long physical) const;
    Row& mutableRow(long physical);
    void reindexFields();
    Value conform(const Value& v, const FieldDef& f) const;
    // The same on a stored value, left untouched when it already conforms.
    void conformInPlace(Value& v, const FieldDef& f) const;
    Row blankRow() const;
    void padRows();
    void rebuildView();
    void beginReset();
    void endReset(long keepRecNo, bool rebuild = true);
    bool postPending();
    bool moveTo(long viewIndex);
    bool writeInsert(Row& row);
    bool writeUpdate(long physical, const Row& row);
    bool writeDelete(long physical);
    bool mapTable(const std::string& table, const std::vector<ColumnInfo>& columns,
                  const std::vector<std::string>& keyNames, std::vector<int>& fieldColumn, std::vector<int>& keys);
    void clearUpdateTable();
    bool keyCondition(long physical, std::string& where, std::vector<Value>& params);
    bool fail(std::string message);
    bool requery();
    template <class F>
    void notify(F f);

    std::string name_;
    std::vector<FieldDef> fields_;
    std::unordered_map<std::string, int> fieldIndex_;  // upper-cased name -> 0-based index
    bool typed_ = false;

    std::shared_ptr<ArrayData> rows_ = std::make_shared<ArrayData>();
    std::unique_ptr<std::vector<long>> view_;  // null: the view is the storage
    long pos_ = 0;
    bool bof_ = false;

    DataSetState state_ = DataSetState::Closed;
    Row buffer_;
    long pendingIndex_ = -1;
    long insertAt_ = -1;  // physical position of an inserted row; -1 appends

    Predicate filter_;
    Predicate viewFilter_;
    int sortField_ = 0;
    bool sortDescending_ = false;

    // Database side.
    DataConnection* connection_ = nullptr;
    std::string sql_;
    std::vector<Value> params_;
    std::string table_;
    std::vector<ColumnInfo> tableColumns_;
    std::vector<std::string> keyNames_;
    std::vector<int> fieldColumn_;  // per field: index into tableColumns_ or -1
    std::vector<int> keyFields_;    // 0-based field indexes
    bool useRowId_ = false;
    std::vector<std::int64_t> rowIds_;  // parallel to the stored rows when useRowId_

    std::string lastError_;
    std::vector<DataSetObserver*> observers_;
    std::function<bool(DataSet&)> more_;
};

// Keeps the record number across a walk over the rows.
class KeepPosition {
public:
    explicit KeepPosition(DataSet& ds) : ds_(ds), recNo_(ds.RecNo()) {}
    ~KeepPosition() {
        if (ds_.GoTo(recNo_)) return;
        ds_.GoBottom();
        if (recNo_ > ds_.RecCount()) ds_.Skip();  // it was at Eof
    }
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;

private:
    DataSet& ds_;
    long recNo_;
};

// The field type that a declared SQL type stands for ('\0' when it says nothing).
FieldDef fieldFromDeclaredType(std::string name, std::string_view declaredType);
// Double-quoted SQL identifier (embedded quotes doubled).
std::string quoteIdentifier(std::string_view name);

}  // namespace tallyra
