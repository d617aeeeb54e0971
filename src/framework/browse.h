// The browse: the grid a page or dialog shows a data set in. Columns with
// title, width, alignment, picture and value callback; pane colour and
// alternate-line shading; sorting by a click on the header; a filter bar
// under the header (one box per column); incremental seek as the user types;
// double click and the page keys (Insert, Delete, Enter, F5, Ctrl+F4) handed
// to the page; the column layout saved and restored as text. The grid and
// its data set keep one current row.
#pragma once

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/gridmodel.h"

namespace tallyra {

// The header with the filter bar: a box under each section.
class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterHeader(QWidget* parent);
    void setFilterVisible(bool visible);
    bool filterVisible() const noexcept { return visible_; }
    void setTitleHeight(int h);
    // One text per section (logical order); empty texts filter nothing.
    std::vector<QString> filterTexts() const;
    void setFilterText(int section, const QString& text);
    void clearFilters();
    QLineEdit* filterEdit(int section) const;
    QSize sizeHint() const override;
    void placeEdits();

signals:
    void filtersChanged();

protected:
    void updateGeometries() override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void rebuildEdits();
    std::vector<QLineEdit*> edits_;
    int editHeight_ = 0;
    bool visible_ = false;
    int titleHeight_ = 0;
};

// Draws check images and entry-colour swatches; toggles editable checks on a click.
class BrowseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Amounts are edited under their picture, dates as dd-mm-yyyy, texts up to their width.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TBrowse : public QTableView {
    Q_OBJECT
public:
    explicit TBrowse(QWidget* parent = nullptr);
    ~TBrowse() override;

    void SetDataSet(DataSet* ds);
    DataSet* oDataSet() const { return model_->dataSet(); }
    DataSetModel* gridModel() const noexcept { return model_; }

    // Columns ---------------------------------------------------------------
    void SetColumns(std::vector<BrowseColumn> columns);
    // The width that shows every column without scrolling sideways (the
    // record selector, the frame and a vertical scroll bar included).
    int ColumnsWidth() const;
    void AddColumn(BrowseColumn column);
    // One column per field of the data set, headed by the field names.
    void ColumnsFromFields();

    // Appearance ------------------------------------------------------------
    void SetPaneColor(const QColor& c);  // nClrPane; the default is the window colour 3 darker
    void SetAlternateColor(long colorRef);  // -1: no shading
    void SetRowColors(std::function<long(const DataSet::Row&)> back, std::function<long(const DataSet::Row&)> fore = {});
    void SetHeaderHeight(int pixels);
    void SetRecordSelector(bool on);
    void SetReadOnly(bool on);
    void SetSortable(bool on);

    // Filter bar --------------------------------------------------------------
    void SetFilterBar(bool visible);
    bool FilterBar() const { return header_->filterVisible(); }
    void SetColumnFilter(int column, std::string_view ansiText);
    void ClearColumnFilters();

    // Rows ----------------------------------------------------------------------
    // Re-reads the data set (Refresh) keeping the current row when it can.
    void Refresh();
    void GoTop();
    void GoBottom();

    // Layout: column order, widths and hidden columns, as text.
    std::string SaveState() const;
    bool RestoreState(std::string_view state);

    // Events -------------------------------------------------------------------
    bool lAutoSeek = false;
    std::function<void()> OnDblClick;
    // The page's keys; answering true consumes the key.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void()> OnChange;  // the current row changed

    // Incremental seek on the current column (what typing does).
    bool Seek(std::string_view ansiText);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followDataSet();
    void applyFilters();
    int defaultWidth(const BrowseColumn& c) const;

    DataSetModel* model_;
    FilterHeader* header_;
    bool syncing_ = false;
    std::string seek_;
    QElapsedTimer seekTimer_;
};

// The browse of a data set as pages use it: typing seeks by default.
class TDBBrowse : public TBrowse {
    Q_OBJECT
public:
    explicit TDBBrowse(QWidget* parent = nullptr) : TBrowse(parent) { lAutoSeek = true; }
};

}  // namespace tallyra
