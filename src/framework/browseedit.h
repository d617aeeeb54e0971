// The grid that edits its data set in place, cell by cell, as the entry page
// types journal lines: Enter and Tab move to the next cell (Shift+Tab back),
// typing on a cell starts editing it with what was typed, Down on the last
// row appends a row, Insert inserts one before the current row, Escape
// undoes the cell being typed (then the row, asking first when something was
// typed in it), F2 runs the cell's lookup.
// Each column may check its cell when the cursor leaves it towards another
// cell and keep the cursor there, offer a lookup button, a drop-down list,
// or take the keys typed (BrowseColumn's editing members). A row is written
// to the data set when the cursor leaves it (DataSetObserver::dataSetPosted
// tells the page); a new row left without anything typed is dropped.
#pragma once

#include <QPointer>
#include <functional>

#include "framework/browse.h"

class QLineEdit;

namespace tallyra {

class TEditBrowse;

// Decorates each cell's editor as its column asks (upper case, lookup
// button, drop-down list, tooltip) and hands the editor's keys to the grid
// before the default handling.
class EditBrowseDelegate : public BrowseDelegate {
    Q_OBJECT
public:
    explicit EditBrowseDelegate(TEditBrowse* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    TEditBrowse* grid_;
};

class TEditBrowse : public TBrowse {
    Q_OBJECT
public:
    explicit TEditBrowse(QWidget* parent = nullptr);
    ~TEditBrowse() override;

    bool lAllowAppend = true;  // Down on the last row and Enter on an empty grid add a row
    bool lAllowInsert = true;  // Insert adds a row before the current one
    // Enter on a cell (its editor's text already in the data set), before
    // the cursor moves on.
    std::function<void(int column)> OnEnter;
    // The grid started a new row.
    std::function<void()> OnAppend;

    // Cells --------------------------------------------------------------------
    int FirstEditableColumn() const;
    // Moves to a cell. Leaving the current cell towards it runs its column's
    // check first; a new row left without anything typed is dropped, a row
    // left after changes is written. False when the cursor stayed.
    bool GoToCell(int row, int column);
    // The next editable cell (Enter, Tab): the next row's first after the
    // last column; after the last row the row is written and the cursor
    // stays on it. PreviousCell: Shift+Tab.
    bool NextCell();
    bool PreviousCell();
    // Opens the current cell's editor; with caretAtEnd its text is not selected.
    bool EditCell(bool caretAtEnd = false);
    bool IsEditing() const;
    QLineEdit* Editor() const;
    // Writes the open editor's text into the data set and closes it.
    void CommitEditor();
    // Starts a new row at the end, or before the current row, with the
    // cursor on its first editable column.
    bool AppendRow();
    bool InsertRow();
    // Writes the row being typed (a new one with nothing typed is dropped);
    // false when the write fails (told to the user).
    bool PostRow();
    // The new row being typed has nothing in it yet.
    bool PendingIsBlank() const;
    // The row being typed holds something its row did not (a new row anything at all).
    bool PendingChanged() const;
    // The current column's lookup; false when it has none.
    bool Lookup();
    // Opens the current column's drop-down list; false when it has none.
    bool ShowList();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Escape and F2 while the grid has the focus: the program's window keys
    // (close the page, press the next button) would act first otherwise.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class EditBrowseDelegate;
    bool editorKey(QLineEdit& editor, QKeyEvent& e);
    bool navigate(int key, Qt::KeyboardModifiers modifiers);
    // Runs the current cell's check towards a cell; false when the cursor stays.
    bool leaveCell(int row, int column);
    bool hasFocusWithin() const;
    const BrowseColumn* columnAt(int column) const;
    bool editableColumn(int column) const;
    int nextEditableColumn(int from, int step) const;
    bool newRow(bool insert);

    QPointer<QLineEdit> editor_;
};

}  // namespace tallyra
