// The grid model over a data set: the cells are read where the data set
// keeps them (no copy), so a grid over 100,000 rows opens at once and only
// the visible cells are ever formatted. Columns name a field or compute their
// value from the row; numbers show through their picture; logical columns
// show a check image and entry-colour columns a colour swatch.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <functional>
#include <string>
#include <vector>

#include "framework/dataset.h"

class QKeyEvent;
class QLineEdit;

namespace tallyra {

struct BrowseColumn {
    // TickCross: a tick when the value is true, a cross when false (a row
    // taken in or left out), where Check leaves a false cell empty.
    enum class Kind { Auto, Text, Check, EntryColor, TickCross };

    std::string cHeading;  // Windows-1252, like every text of the program
    std::string cField;    // the field shown (empty for a computed column)
    std::string cPicture;
    Qt::Alignment nAlign = {};  // none: numbers right, checks and colours centred, the rest left
    int nWidth = 0;             // pixels; 0 from the field's width
    // The value shown, computed from the row (overrides the field for display).
    std::function<Value(const DataSet::Row&)> bData;
    Kind kind = Kind::Auto;  // Auto: a logical field shows as a check
    bool lEditable = false;
    std::string cToolTip;
    // A picture shown in the cell, computed from the row (null: none).
    std::function<QIcon(const DataSet::Row&)> bImage;
    // The cell's text colour from the row (a colour value; -1 or null: the row's).
    std::function<long(const DataSet::Row&)> bClrFore;

    // Editing in place on a TEditBrowse (browseedit.h).
    // What leaving the cell towards another cell does: the cursor moves on,
    // stays on the cell, or stays with the editor open and the caret at the end.
    enum class Exit { Leave, Stay, StayEditing };
    bool lUpper = false;             // typed letters shown in upper case
    std::vector<std::string> aItems;  // a drop-down list (F4, Alt+Down or the editor's arrow)
    // An item of the list chosen (from 0); by default its text replaces the editor's.
    std::function<void(QLineEdit& editor, int item)> bItemChosen;
    // Run when the cursor leaves the cell towards another (the row and column
    // it goes to; the row may be one past the last when there is none).
    std::function<Exit(int nextRow, int nextColumn)> bExit;
    // The lookup of the cell (F2, or the button in its editor).
    std::function<void()> bBtnClick;
    // Keys typed in the cell's editor; true when the column took the key.
    std::function<bool(QLineEdit& editor, const QKeyEvent& key)> bKeyDown;

    int nField = 0;  // resolved from cField when the model gets its data set
};

// The fields "C1".."Cn" and their columns for a grid over an array of rows:
// as many as the widest row (rows that are not arrays count none) or the
// titles, headed by the titles.
struct ArrayColumns {
    std::vector<FieldDef> fields;
    std::vector<BrowseColumn> columns;
};
ArrayColumns arrayColumns(const Value& rows, const std::vector<std::string>& titles);

// Two values of a field alike as the user sees them (texts of fixed-width
// fields come padded with blanks).
bool sameFieldValue(const Value& a, const Value& b);

// A column showing a field: its heading, width in pixels (0: from the
// field) and alignment (none: by the kind of value).
BrowseColumn fieldColumn(std::string heading, std::string field, int width = 0, Qt::Alignment align = {});

class DataSetModel : public QAbstractTableModel, public DataSetObserver {
    Q_OBJECT
public:
    // Roles beyond Qt's: the cell's logical value and its entry colour index.
    static constexpr int CheckRole = Qt::UserRole + 1;
    static constexpr int EntryColorRole = Qt::UserRole + 2;
    static constexpr int KindRole = Qt::UserRole + 3;
    // For the in-place editor: the column's picture and its field's type and width.
    static constexpr int PictureRole = Qt::UserRole + 4;
    static constexpr int FieldTypeRole = Qt::UserRole + 5;
    static constexpr int FieldLenRole = Qt::UserRole + 6;

    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    void SetDataSet(DataSet* ds);
    DataSet* dataSet() const noexcept { return ds_; }
    void SetColumns(std::vector<BrowseColumn> columns);
    const std::vector<BrowseColumn>& columns() const noexcept { return columns_; }
    BrowseColumn::Kind kindOf(int column) const;

    // Row colours: the pane, alternate rows (-1: none) and callbacks giving a
    // row's background and text colours as colour values (-1: default).
    QColor clrPane;
    long nClrAlternate = -1;
    std::function<long(const DataSet::Row&)> bClrBack;
    std::function<long(const DataSet::Row&)> bClrFore;
    bool lReadOnly = false;
    // A cell edited in browse state starts an edit of its row that stays
    // pending until the row is left (the editing grid); otherwise the row
    // is written at once.
    bool lRowEdit = false;

    // The row shown at a grid row: the edit buffer for a pending row.
    const DataSet::Row* rowAt(int row) const;
    // True between the before and after of a change of rows: the grid must
    // not move the data set then (its own current row is being adjusted).
    bool isChanging() const noexcept { return changing_; }
    Value valueOf(const DataSet::Row& r, int column) const;
    std::string textOf(const DataSet::Row& r, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;
    // A data set that reads its rows as they are needed reads on as the grid scrolls.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The data set's current row moved (the grid follows it).
    void currentMoved();

private:
    void resolveFields();
    void dataSetAboutToReset(DataSet&) override;
    void dataSetReset(DataSet&) override;
    void dataSetAboutToInsert(DataSet&, long i) override;
    void dataSetRowInserted(DataSet&, long) override;
    void dataSetAboutToRemove(DataSet&, long i) override;
    void dataSetRowRemoved(DataSet&, long) override;
    void dataSetAboutToAppend(DataSet&, long first, long last) override;
    void dataSetAppended(DataSet&, long, long) override;
    void dataSetRowChanged(DataSet&, long i) override;
    void dataSetMoved(DataSet&) override { moved(); }
    void dataSetStateChanged(DataSet&) override { moved(); }  // a pending row becomes current
    // The grid is told of a move only outside a change of rows.
    void moved();
    void endChange();
    void dataSetDestroyed(DataSet&) override;

    DataSet* ds_ = nullptr;
    std::vector<BrowseColumn> columns_;
    bool changing_ = false;
    bool movedWhileChanging_ = false;
};

}  // namespace tallyra
