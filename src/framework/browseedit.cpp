/*
 * The editing half of the in-place grid: the delegate builds and decorates each cell's editor and
 * passes the editor's key presses to the grid, and the grid turns keys, clicks and an
 * application-wide Escape/F2 filter into cell moves, row writes, new rows and cancels. Moves
 * between cells go through GoToCell, which commits the open editor, runs the column's exit check,
 * then writes or drops the pending row before it sets the current index. editor_ holds the open
 * editor; CommitEditor and Escape clear it before closing, so IsEditing turns false. The kFresh
 * property, set when an editor is made, makes the first printable key replace the cell's text.
 */
#include "framework/browseedit.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringListModel>
#include <QStyle>
#include <algorithm>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"

namespace tallyra {

namespace {

// Dynamic property on the editor, true until its first key press; a printable first key then
// selects all the text so the key replaces it.
constexpr const char* kFresh = "tallyraFreshEditor";

}  // namespace

// EditBrowseDelegate ----------------------------------------------------------------

EditBrowseDelegate::EditBrowseDelegate(TEditBrowse* grid) : BrowseDelegate(grid), grid_(grid) {}

QWidget* EditBrowseDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QWidget* w = BrowseDelegate::createEditor(parent, option, index);
    auto* edit = qobject_cast<QLineEdit*>(w);
    // An index outside the column list gives a null column, and the plain editor from the base
    // delegate is returned undecorated.
    const BrowseColumn* c = grid_->columnAt(index.column());
    if (!edit || !c) return w;
    // Upper case is forced only on a TEdit that is not a TNumEdit.
    if (auto* t = qobject_cast<TEdit*>(edit); t && c->lUpper && !qobject_cast<TNumEdit*>(edit)) t->SetUpper(true);
    if (!c->cToolTip.empty()) edit->setToolTip(toQString(c->cToolTip));
    QStyle* style = grid_->style();
    if (c->bBtnClick) {
        // The button goes through Lookup, which refuses columns that are not editable and commits
        // the editor before the column's callback runs.
        QAction* lookup = edit->addAction(style->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
        TEditBrowse* grid = grid_;
        // The grid is the connection's context object, so the connection ends when the grid is
        // destroyed.
        connect(lookup, &QAction::triggered, grid, [grid] { grid->Lookup(); });
    }
    if (!c->aItems.empty()) {
        QStringList items;
        for (const std::string& s : c->aItems) items << toQString(s);
        auto* completer = new QCompleter(items, edit);
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setWidget(edit);
        // The items and the chosen callback are captured by value, so the lambda does not reach
        // back into the column after the editor is made.
        std::vector<std::string> list = c->aItems;
        auto chosen = c->bItemChosen;
        connect(completer, qOverload<const QString&>(&QCompleter::activated), edit,
                [edit, list, chosen](const QString& text) {
                    // The chosen text is matched against the column's own items and ignored when
                    // absent; with items A, B, C, choosing C gives item 2.
                    auto it = std::find(list.begin(), list.end(), fromQString(text));
                    if (it == list.end()) return;
                    int item = static_cast<int>(it - list.begin());
                    if (chosen)
                        chosen(*edit, item);
                    else
                        edit->setText(text);
                });
        QAction* drop = edit->addAction(style->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        TEditBrowse* grid = grid_;
        connect(drop, &QAction::triggered, grid, [grid] { grid->ShowList(); });
    }
    // Recorded so that IsEditing, Editor and eventFilter recognise this editor as the grid's
    // current one.
    grid_->editor_ = edit;
    // The key that opens the editor replaces what the cell held.
    edit->setProperty(kFresh, true);
    return w;
}

bool EditBrowseDelegate::eventFilter(QObject* editor, QEvent* event) {
    // Only key presses on the grid's current editor are looked at; every other event gets the base
    // delegate's handling.
    if (event->type() == QEvent::KeyPress)
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit == grid_->editor_) {
            auto* k = static_cast<QKeyEvent*>(event);
            // An amount edit shows its value again on taking the focus,
            // which drops the selection the first key would replace.
            if (edit->property(kFresh).toBool()) {
                edit->setProperty(kFresh, false);
                if (!k->text().isEmpty() && k->text().at(0).isPrint()) edit->selectAll();
            }
            // A key the grid handles is consumed here, before the base delegate can act on it.
            if (grid_->editorKey(*edit, *k)) return true;
        }
    return BrowseDelegate::eventFilter(editor, event);
}

// TEditBrowse -------------------------------------------------------------------------

TEditBrowse::TEditBrowse(QWidget* parent) : TBrowse(parent) {
    // Cells, not rows, are selected, and editing starts on any key press or on a double click.
    setItemDelegate(new EditBrowseDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    gridModel()->lRowEdit = true;
    // Sorting and moving sections are switched off, so the visual column order stays the model's
    // order, which nextEditableColumn steps through.
    SetSortable(false);
    horizontalHeader()->setSectionsMovable(false);
    // After the main window's key filter, so the grid's keys come first.
    qApp->installEventFilter(this);
}

TEditBrowse::~TEditBrowse() = default;

const BrowseColumn* TEditBrowse::columnAt(int column) const {
    const auto& cols = gridModel()->columns();
    // A negative column, as from an invalid index, also gives null.
    return column >= 0 && column < static_cast<int>(cols.size()) ? &cols[column] : nullptr;
}

bool TEditBrowse::editableColumn(int column) const {
    const BrowseColumn* c = columnAt(column);
    // A column is editable only when it says so and the model is not read-only.
    return c && c->lEditable && !gridModel()->lReadOnly;
}

// The search starts one step past from and skips hidden columns; -1 means none. from -1 with step
// 1 tests column 0 first; from columnCount with step -1 tests the last column first.
int TEditBrowse::nextEditableColumn(int from, int step) const {
    for (int c = from + step; c >= 0 && c < gridModel()->columnCount(); c += step)
        if (editableColumn(c) && !isColumnHidden(c)) return c;
    return -1;
}

// With no editable column this falls back to column 0.
int TEditBrowse::FirstEditableColumn() const { return std::max(nextEditableColumn(-1, 1), 0); }

bool TEditBrowse::hasFocusWithin() const {
    QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

// editor_ is a QPointer, so it reads null once the editor widget is deleted.
bool TEditBrowse::IsEditing() const { return editor_ && state() == QAbstractItemView::EditingState; }

QLineEdit* TEditBrowse::Editor() const { return IsEditing() ? editor_.data() : nullptr; }

void TEditBrowse::CommitEditor() {
    if (!IsEditing()) return;
    QLineEdit* e = editor_;
    // Cleared before closing so nothing treats the closing editor as the grid's current one.
    editor_ = nullptr;
    commitData(e);
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

bool TEditBrowse::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // An editor may open only on the current cell unless the trigger is NoEditTriggers, so a key
    // or double click on another cell cannot skip the moves GoToCell makes.
    if (index.isValid() && index != currentIndex() && trigger != QAbstractItemView::NoEditTriggers) return false;
    return TBrowse::edit(index, trigger, event);
}

bool TEditBrowse::EditCell(bool caretAtEnd) {
    QModelIndex cur = currentIndex();
    if (!cur.isValid() || !editableColumn(cur.column())) return false;
    setFocus();
    // The current index passes the edit override's check, so this opens the editor on the current
    // cell.
    if (!IsEditing() && !edit(cur, QAbstractItemView::AllEditTriggers, nullptr)) return false;
    if (QLineEdit* e = Editor()) {
        e->setFocus();
        // Without caretAtEnd the editor is fresh, so the first typed key replaces its text; with
        // it the text stays and the caret goes to the end.
        e->setProperty(kFresh, !caretAtEnd);
        if (caretAtEnd) {
            e->deselect();
            e->end(false);
        }
    }
    return true;
}

bool TEditBrowse::PendingIsBlank() const {
    DataSet* ds = oDataSet();
    // Only a new row in Append state can be blank.
    if (!ds || ds->State() != DataSetState::Append) return false;
    const DataSet::Row& r = ds->editBuffer();
    for (int i = 0; i < static_cast<int>(r.size()); ++i)
        if (!sameFieldValue(r[i], ds->blankValue(i + 1))) return false;
    return true;
}

bool TEditBrowse::PendingChanged() const {
    DataSet* ds = oDataSet();
    // Nothing is pending when pendingIndex is negative.
    if (!ds || ds->pendingIndex() < 0) return false;
    if (ds->State() == DataSetState::Append) return !PendingIsBlank();
    const DataSet::Row& buffer = ds->editBuffer();
    const DataSet::Row& stored = ds->viewRow(ds->pendingIndex());
    // Only the fields both rows have are compared.
    for (std::size_t i = 0; i < buffer.size() && i < stored.size(); ++i)
        if (!sameFieldValue(buffer[i], stored[i])) return true;
    return false;
}

bool TEditBrowse::PostRow() {
    CommitEditor();
    DataSet* ds = oDataSet();
    // Nothing pending counts as written.
    if (!ds || ds->pendingIndex() < 0) return true;
    if (PendingIsBlank()) {
        ds->Cancel();
        return true;
    }
    // A failed write shows the data set's last error and leaves the row pending.
    if (ds->Update()) return true;
    interaction().stop(ds->LastError(), "");
    return false;
}

bool TEditBrowse::leaveCell(int row, int column) {
    QModelIndex cur = currentIndex();
    // Staying on the same cell, or having no current cell, always allows the move.
    if (!cur.isValid() || (cur.row() == row && cur.column() == column)) return true;
    const BrowseColumn* c = columnAt(cur.column());
    // Only an editable column with an exit check can hold the cursor.
    if (!c || !c->bExit || !editableColumn(cur.column())) return true;
    BrowseColumn::Exit r = c->bExit(row, column);
    if (r == BrowseColumn::Exit::Leave) return true;
    setFocus();
    // StayEditing reopens the editor with the caret at the end; any other answer but Leave keeps
    // the cursor without an editor.
    if (r == BrowseColumn::Exit::StayEditing) EditCell(true);
    return false;
}

bool TEditBrowse::GoToCell(int row, int column) {
    CommitEditor();
    if (!leaveCell(row, column)) return false;
    DataSet* ds = oDataSet();
    QModelIndex cur = currentIndex();
    // The pending row is written or dropped only when the target is on another row.
    if (ds && cur.isValid() && row != cur.row() && ds->pendingIndex() >= 0) {
        long pending = ds->pendingIndex();
        if (PendingIsBlank()) {
            ds->Cancel();
            // Dropping the blank row shifts later rows up: pending row 4 and target row 6 make the
            // target row 5.
            if (row > pending) --row;
        } else if (!ds->Update()) {
            interaction().stop(ds->LastError(), "");
            return false;
        }
    }
    int rows = gridModel()->rowCount();
    if (rows == 0) return true;
    // Targets past either end are clamped, which is what lets PageDown and Ctrl+End land on the
    // last row.
    row = std::clamp(row, 0, rows - 1);
    column = std::clamp(column, 0, std::max(gridModel()->columnCount() - 1, 0));
    QModelIndex target = gridModel()->index(row, column);
    setCurrentIndex(target);
    scrollTo(target);
    setFocus();
    return true;
}

bool TEditBrowse::NextCell() {
    CommitEditor();
    QModelIndex cur = currentIndex();
    // With no current cell, the cursor goes to the first row's first editable column.
    if (!cur.isValid()) return gridModel()->rowCount() > 0 && GoToCell(0, FirstEditableColumn());
    int c = nextEditableColumn(cur.column(), 1);
    if (c >= 0) return GoToCell(cur.row(), c);
    int first = FirstEditableColumn();
    if (cur.row() + 1 < gridModel()->rowCount()) return GoToCell(cur.row() + 1, first);
    // No row after this one: the row is written and the cursor stays on it.
    if (!leaveCell(cur.row() + 1, first)) return false;
    if (!PostRow()) return false;
    DataSet* ds = oDataSet();
    // RecNo starts at 1, so record 3 is view row 2; at Eof the last row is used.
    int row = ds && !ds->Eof() ? static_cast<int>(ds->RecNo() - 1) : gridModel()->rowCount() - 1;
    if (row >= 0) setCurrentIndex(gridModel()->index(row, first));
    return true;
}

bool TEditBrowse::PreviousCell() {
    CommitEditor();
    QModelIndex cur = currentIndex();
    if (!cur.isValid()) return false;
    int c = nextEditableColumn(cur.column(), -1);
    if (c >= 0) return GoToCell(cur.row(), c);
    if (cur.row() == 0) return false;
    // Starting from columnCount finds the last editable column.
    int last = nextEditableColumn(gridModel()->columnCount(), -1);
    return GoToCell(cur.row() - 1, last >= 0 ? last : cur.column());
}

bool TEditBrowse::AppendRow() { return newRow(false); }

bool TEditBrowse::InsertRow() { return newRow(true); }

bool TEditBrowse::newRow(bool insert) {
    DataSet* ds = oDataSet();
    if (!ds || !ds->IsOpen() || gridModel()->lReadOnly) return false;
    // Any row already pending is written first, so only one new row is pending at a time.
    if (!PostRow()) return false;
    if (!(insert ? ds->Insert() : ds->Append())) return false;
    // The new row's view index comes from the data set's pendingIndex.
    setCurrentIndex(gridModel()->index(static_cast<int>(ds->pendingIndex()), FirstEditableColumn()));
    scrollTo(currentIndex());
    setFocus();
    if (OnAppend) OnAppend();
    return true;
}

bool TEditBrowse::Lookup() {
    QModelIndex cur = currentIndex();
    const BrowseColumn* c = cur.isValid() ? columnAt(cur.column()) : nullptr;
    if (!c || !c->bBtnClick || !editableColumn(cur.column())) return false;
    CommitEditor();
    c->bBtnClick();
    return true;
}

bool TEditBrowse::ShowList() {
    QModelIndex cur = currentIndex();
    const BrowseColumn* c = cur.isValid() ? columnAt(cur.column()) : nullptr;
    if (!c || c->aItems.empty() || !EditCell(true)) return false;
    QLineEdit* e = Editor();
    // The completer made in createEditor is a child of the editor.
    auto* completer = e ? e->findChild<QCompleter*>() : nullptr;
    if (!completer) return false;
    // An empty prefix makes the popup show every item.
    completer->setCompletionPrefix(QString());
    completer->complete();
    return true;
}

// Keys ------------------------------------------------------------------------------------

bool TEditBrowse::navigate(int key, Qt::KeyboardModifiers m) {
    QModelIndex cur = currentIndex();
    // Only no modifier, Ctrl, Shift with Backtab and Alt with Down get through; false leaves the
    // key to the caller.
    const bool ctrl = m == Qt::ControlModifier;
    if (m != Qt::NoModifier && !ctrl && !(m == Qt::ShiftModifier && key == Qt::Key_Backtab) &&
        !(m == Qt::AltModifier && key == Qt::Key_Down))
        return false;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter is left to the page.
            if (ctrl) return false;
            CommitEditor();
            // On an empty grid Enter only adds a first row, when allowed.
            if (gridModel()->rowCount() == 0) {
                if (lAllowAppend) AppendRow();
                return true;
            }
            if (OnEnter && cur.isValid()) OnEnter(cur.column());
            NextCell();
            return true;
        case Qt::Key_Tab:
            if (ctrl) return false;
            NextCell();
            return true;
        case Qt::Key_Backtab: PreviousCell(); return true;
        case Qt::Key_F4:
            return !ctrl && ShowList();
        case Qt::Key_Up:
            if (ctrl || !cur.isValid()) return false;
            if (cur.row() > 0) GoToCell(cur.row() - 1, cur.column());
            return true;
        case Qt::Key_Down: {
            if (m == Qt::AltModifier) return ShowList();
            if (ctrl || !cur.isValid()) return false;
            if (cur.row() + 1 < gridModel()->rowCount()) {
                GoToCell(cur.row() + 1, cur.column());
                return true;
            }
            DataSet* ds = oDataSet();
            // A blank new row on the last row is not followed by another one.
            bool blankNew = ds && ds->State() == DataSetState::Append && PendingIsBlank();
            CommitEditor();
            // The column's exit check is asked before the new row is added.
            if (lAllowAppend && !blankNew && leaveCell(cur.row() + 1, FirstEditableColumn())) AppendRow();
            return true;
        }
        default: break;
    }
    // Left, Right, Home, End and the page keys move the caret while an editor is open, so here
    // they move cells only when none is.
    if (IsEditing() || !cur.isValid()) return false;
    // Moves that belong to the editor while it is open.
    switch (key) {
        case Qt::Key_Left: {
            if (ctrl) return false;
            int c = nextEditableColumn(cur.column(), -1);
            if (c >= 0) GoToCell(cur.row(), c);
            return true;
        }
        case Qt::Key_Right: {
            if (ctrl) return false;
            int c = nextEditableColumn(cur.column(), 1);
            if (c >= 0) GoToCell(cur.row(), c);
            return true;
        }
        case Qt::Key_Home:
            if (ctrl)
                GoToCell(0, cur.column());
            else
                GoToCell(cur.row(), FirstEditableColumn());
            return true;
        case Qt::Key_End: {
            if (ctrl) {
                GoToCell(gridModel()->rowCount() - 1, cur.column());
                return true;
            }
            int last = nextEditableColumn(gridModel()->columnCount(), -1);
            if (last >= 0) GoToCell(cur.row(), last);
            return true;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (ctrl) return false;
            // A page is the number of visible rows less one, at least 1; a 300-pixel viewport with
            // 25-pixel rows moves 11 rows.
            int page = std::max(viewport()->height() / std::max(rowHeight(cur.row()), 1) - 1, 1);
            GoToCell(cur.row() + (key == Qt::Key_PageUp ? -page : page), cur.column());
            return true;
        }
        default: return false;
    }
}

bool TEditBrowse::editorKey(QLineEdit& editor, QKeyEvent& e) {
    const BrowseColumn* c = columnAt(currentIndex().column());
    // The column's own key handler goes first; answering true consumes the key.
    if (c && c->bKeyDown && c->bKeyDown(editor, e)) return true;
    // The keypad flag is removed so keypad Enter and arrows act like the main ones.
    return navigate(e.key(), e.modifiers() & ~Qt::KeypadModifier);
}

void TEditBrowse::keyPressEvent(QKeyEvent* e) {
    Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    if (navigate(e->key(), m)) {
        e->accept();
        return;
    }
    // Insert is tried only after navigate declines it.
    if (e->key() == Qt::Key_Insert && m == Qt::NoModifier && lAllowInsert) {
        InsertRow();
        e->accept();
        return;
    }
    TBrowse::keyPressEvent(e);
}

bool TEditBrowse::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application, so the filter sees key presses for every widget and reacts
    // only while the grid is visible.
    if (event->type() != QEvent::KeyPress || !isVisible()) return TBrowse::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return TBrowse::eventFilter(watched, event);
    if (k->key() != Qt::Key_Escape && k->key() != Qt::Key_F2) return TBrowse::eventFilter(watched, event);
    // A list open over the cell keeps its own keys.
    if (QApplication::activePopupWidget() || !hasFocusWithin()) return TBrowse::eventFilter(watched, event);
    // F2 is consumed only when the column has a lookup; otherwise the key goes on.
    if (k->key() == Qt::Key_F2) return Lookup();
    if (IsEditing()) {
        QLineEdit* e = editor_;
        editor_ = nullptr;
        // RevertModelCache throws away the editor's text instead of writing it.
        closeEditor(e, QAbstractItemDelegate::RevertModelCache);
        setFocus();
        return true;
    }
    DataSet* ds = oDataSet();
    if (ds && ds->pendingIndex() >= 0) {
        // One key must not lose a whole typed row without a word.
        if (PendingChanged() && !interaction().yesNo(ansi(u8"¿Desea descartar lo escrito en esta línea?"), "")) return true;
        ds->Cancel();
        return true;
    }
    // Escape with nothing to undo goes on to the window.
    return false;
}

// Mouse --------------------------------------------------------------------------------------

void TEditBrowse::mousePressEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    // A left click on another cell moves through GoToCell; the click is consumed even when the
    // column's check keeps the cursor.
    if (i.isValid() && e->button() == Qt::LeftButton && i != currentIndex()) {
        GoToCell(i.row(), i.column());
        e->accept();
        return;
    }
    TBrowse::mousePressEvent(e);
}

void TEditBrowse::mouseDoubleClickEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    // The editor opens only when the clicked cell is already current or the move to it succeeds.
    if (i.isValid() && (i == currentIndex() || GoToCell(i.row(), i.column()))) {
        EditCell();
        e->accept();
        return;
    }
    TBrowse::mouseDoubleClickEvent(e);
}

}  // namespace tallyra
