/*
 * Implements a grid over a DataSet: TBrowse is a QTableView whose DataSetModel turns data-set rows
 * into cells, and whose FilterHeader places a line edit under each column title. Typing in those
 * edits emits filtersChanged, which a 250 ms timer collapses into one applyFilters call that
 * installs a row filter on the data set. The current row is kept in step both ways, from the data
 * set to the view in followDataSet and from the view to the data set in currentChanged, with
 * syncing_ stopping each from echoing the other. BrowseDelegate paints check, tick/cross and
 * colour columns and picks editors by field type. Column layout can be saved to and restored from
 * a short text, and typing in a read-only cell searches the current column.
 */
#include "framework/browse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <sstream>

#include "core/interaction.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/textmatch.h"

namespace tallyra {

// FilterHeader ------------------------------------------------------------------

namespace {
// Enter in a filter cell applies the filter at once and gives the grid the
// keys again; it goes no further: in a dialog it would press the default
// button and accept whatever row is current.
class FilterEnter : public QObject {
public:
    // Parented to the edit, so it is deleted with it.
    FilterEnter(QLineEdit* edit, std::function<void()> apply) : QObject(edit), apply_(std::move(apply)) {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // ShortcutOverride is consumed too, so Enter cannot reach a shortcut; the filter is
        // applied only on the KeyPress, once.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (e->type() == QEvent::KeyPress) apply_();
                e->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> apply_;
};
}  // namespace

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { rebuildEdits(); });
    connect(this, &QHeaderView::sectionResized, this, [this] { placeEdits(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { placeEdits(); });
    // Height of a default line edit, measured once and used for the filter strip.
    editHeight_ = QLineEdit().sizeHint().height();
}

void FilterHeader::rebuildEdits() {
    // Texts are carried over by column position; when the bar is hidden filterTexts returns empty
    // strings, so the rebuilt edits start blank.
    std::vector<QString> keep = filterTexts();
    for (auto* e : edits_) delete e;
    edits_.clear();
    for (int i = 0; i < count(); ++i) {
        auto* e = new QLineEdit(this);
        e->setPlaceholderText(QStringLiteral("..."));
        e->setClearButtonEnabled(true);
        if (i < static_cast<int>(keep.size())) e->setText(keep[i]);
        connect(e, &QLineEdit::textChanged, this, &FilterHeader::filtersChanged);
        // Captures the column index and its edit; it does nothing unless the header sits in a
        // TBrowse.
        new FilterEnter(e, [this, i, e] {
            if (auto* grid = qobject_cast<TBrowse*>(parentWidget())) {
                grid->SetColumnFilter(i, fromQString(e->text()));
                grid->setFocus();
            }
        });
        edits_.push_back(e);
    }
    placeEdits();
}

void FilterHeader::setFilterVisible(bool visible) {
    visible_ = visible;
    updateGeometry();
    placeEdits();
}

void FilterHeader::setTitleHeight(int h) {
    titleHeight_ = h;
    updateGeometry();
}

std::vector<QString> FilterHeader::filterTexts() const {
    std::vector<QString> out;
    // A hidden bar reports every filter as empty, so applyFilters sees none active while the edits
    // keep their text.
    for (auto* e : edits_) out.push_back(visible_ ? e->text() : QString());
    return out;
}

void FilterHeader::setFilterText(int section, const QString& text) {
    // Out-of-range sections are ignored. setText emits textChanged, so the filter is scheduled
    // unless the caller blocks signals.
    if (section >= 0 && section < static_cast<int>(edits_.size())) edits_[section]->setText(text);
}

void FilterHeader::clearFilters() {
    for (auto* e : edits_) {
        // Signals are blocked per edit so clearing emits one filtersChanged instead of one per
        // column.
        QSignalBlocker block(e);
        e->clear();
    }
    emit filtersChanged();
}

QLineEdit* FilterHeader::filterEdit(int section) const {
    return section >= 0 && section < static_cast<int>(edits_.size()) ? edits_[section] : nullptr;
}

QSize FilterHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (titleHeight_ > 0) s.setHeight(titleHeight_);
    // For example, a title height of 30 and an edit height of 24 give 54 with the bar shown.
    if (visible_) s.setHeight(s.height() + editHeight_);
    return s;
}

void FilterHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    placeEdits();
}

void FilterHeader::placeEdits() {
    int editHeight = visible_ ? editHeight_ : 0;
    // The edits fill the bottom strip. Using the viewport position makes them follow horizontal
    // scrolling and moved sections.
    int top = height() - editHeight;
    for (int i = 0; i < static_cast<int>(edits_.size()); ++i) {
        QLineEdit* e = edits_[i];
        if (!visible_ || isSectionHidden(i)) {
            e->hide();
            continue;
        }
        e->setGeometry(sectionViewportPosition(i), top, sectionSize(i), editHeight);
        e->show();
    }
}

void FilterHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QRect title = rect;
    // The title is painted only above the edit strip so the edits are not drawn over.
    if (visible_) title.setHeight(rect.height() - editHeight_);
    QHeaderView::paintSection(painter, title, logicalIndex);
}

// BrowseDelegate --------------------------------------------------------------------

void BrowseDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto kind = static_cast<BrowseColumn::Kind>(index.data(DataSetModel::KindRole).toInt());
    if (kind != BrowseColumn::Kind::Check && kind != BrowseColumn::Kind::EntryColor &&
        kind != BrowseColumn::Kind::TickCross) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
    if (kind == BrowseColumn::Kind::Check || kind == BrowseColumn::Kind::TickCross) {
        // The indicator is centred in the cell at the style's own indicator size.
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, w);
        const QRect box(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
        if (!index.data(DataSetModel::CheckRole).toBool()) {
            // An unchecked Check column shows only the cell background.
            if (kind == BrowseColumn::Kind::Check) return;
            // Left out: a red cross where the tick would be.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
            const QRect x = box.adjusted(3, 3, -3, -3);
            painter->drawLine(x.topLeft(), x.bottomRight());
            painter->drawLine(x.topRight(), x.bottomLeft());
            painter->restore();
            return;
        }
        QStyleOptionViewItem check = opt;
        check.rect = box;
        check.state = (opt.state & ~QStyle::State_Off) | QStyle::State_On;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, w);
        return;
    }
    // Entry colour: a rounded swatch 12 pixels wide, 4 pixels in from the top and bottom.
    int n = index.data(DataSetModel::EntryColorRole).toInt();
    QColor c = entryColor(n);
    // A colour number with no valid colour leaves just the background. The swatch height is the
    // row height minus 8, at least 2; a 24-pixel row gives 16.
    if (!c.isValid()) return;
    QRect r(opt.rect.center().x() - 6, opt.rect.top() + 4, 12, std::max(opt.rect.height() - 8, 2));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(c.darker(140));
    painter->setBrush(c);
    painter->drawRoundedRect(r, 10, 10, Qt::AbsoluteSize);
    painter->restore();
}

bool BrowseDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    auto kind = static_cast<BrowseColumn::Kind>(index.data(DataSetModel::KindRole).toInt());
    // Only editable Check cells are toggled here; others take the default handling.
    if (kind == BrowseColumn::Kind::Check && (index.flags() & Qt::ItemIsEditable)) {
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease)
            toggle = option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::KeyPress)
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (toggle) {
            model->setData(index, !index.data(DataSetModel::CheckRole).toBool(), DataSetModel::CheckRole);
            return true;
        }
        // Press and double-click are swallowed, so a click toggles once and never opens an editor.
        if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress) return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* BrowseDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // Numbers get a masked editor, defaulting to the picture "999999999.99"; dates get a date
    // editor; text is capped at the field length when it is positive; other types get Qt's default
    // editor.
    QChar type = index.data(DataSetModel::FieldTypeRole).toChar();
    if (type == QLatin1Char('N')) {
        std::string picture = fromQString(index.data(DataSetModel::PictureRole).toString());
        return new TNumEdit(parent, {}, picture.empty() ? std::string_view("999999999.99") : std::string_view(picture));
    }
    if (type == QLatin1Char('D')) return new TDateEdit(parent);
    if (type == QLatin1Char('C')) {
        auto* edit = new TEdit(parent);
        int len = index.data(DataSetModel::FieldLenRole).toInt();
        if (len > 0) edit->SetMaxLen(len);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// TBrowse -----------------------------------------------------------------------------

TBrowse::TBrowse(QWidget* parent) : QTableView(parent) {
    model_ = new DataSetModel(this);
    model_->clrPane = defaultGridPane();
    header_ = new FilterHeader(this);
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(new BrowseDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    // Fixed row heights: a grid of 100,000 rows lays out at once.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    // Starts with no sort indicator even though sorting is enabled.
    header_->setSortIndicator(-1, Qt::AscendingOrder);
    SetSortable(true);

    // Moves made on the data set itself are brought into the view.
    connect(model_, &DataSetModel::currentMoved, this, [this] { followDataSet(); });
    // The filter edits are repositioned on horizontal scroll.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, header_, [this] { header_->placeEdits(); });
    auto* debounce = new QTimer(this);
    debounce->setSingleShot(true);
    // Each filter change restarts the single-shot timer, so filtering runs 250 ms after the last
    // keystroke.
    debounce->setInterval(250);
    connect(debounce, &QTimer::timeout, this, [this] { applyFilters(); });
    connect(header_, &FilterHeader::filtersChanged, debounce, qOverload<>(&QTimer::start));
}

TBrowse::~TBrowse() = default;

void TBrowse::SetDataSet(DataSet* ds) {
    model_->SetDataSet(ds);
    followDataSet();
}

void TBrowse::SetColumns(std::vector<BrowseColumn> columns) {
    model_->SetColumns(std::move(columns));
    // Widths are reset to defaults whenever columns are replaced, including by AddColumn.
    for (int i = 0; i < model_->columnCount(); ++i) setColumnWidth(i, defaultWidth(model_->columns()[i]));
    followDataSet();
}

int TBrowse::ColumnsWidth() const {
    // Counts both frame edges, the vertical scroll bar, the row header when shown, and only
    // visible columns.
    int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (verticalHeader()->isVisible()) w += verticalHeader()->sizeHint().width();
    for (int i = 0; i < model_->columnCount(); ++i)
        if (!isColumnHidden(i)) w += columnWidth(i);
    return w;
}

void TBrowse::AddColumn(BrowseColumn column) {
    auto columns = model_->columns();
    columns.push_back(std::move(column));
    SetColumns(std::move(columns));
}

void TBrowse::ColumnsFromFields() {
    std::vector<BrowseColumn> columns;
    // Without a data set the grid ends up with no columns.
    if (DataSet* ds = oDataSet())
        for (auto& f : ds->Structure()) {
            BrowseColumn c;
            c.cHeading = f.name;
            c.cField = f.name;
            columns.push_back(std::move(c));
        }
    SetColumns(std::move(columns));
}

int TBrowse::defaultWidth(const BrowseColumn& c) const {
    // An explicit width wins. Otherwise the width in characters is the longest of the heading, the
    // field length (date 10, logical 2, unsized 12) and the picture, clamped to 3–60. For example,
    // a logical field under heading "X" gives 2, raised to 3.
    if (c.nWidth > 0) return c.nWidth;
    int chars = static_cast<int>(c.cHeading.size());
    if (DataSet* ds = oDataSet())
        if (const FieldDef* f = ds->FieldInfo(ds->FieldPos(c.cField))) {
            int len = f->type == 'D' ? 10 : f->type == 'L' ? 2 : f->len > 0 ? f->len : 12;
            chars = std::max(chars, len);
        }
    if (!c.cPicture.empty()) chars = std::max(chars, static_cast<int>(c.cPicture.size()));
    chars = std::clamp(chars, 3, 60);
    return fontMetrics().averageCharWidth() * chars + 12;
}

void TBrowse::SetPaneColor(const QColor& c) {
    model_->clrPane = c;
    viewport()->update();
}

void TBrowse::SetAlternateColor(long colorRef) {
    model_->nClrAlternate = colorRef;
    viewport()->update();
}

void TBrowse::SetRowColors(std::function<long(const DataSet::Row&)> back, std::function<long(const DataSet::Row&)> fore) {
    model_->bClrBack = std::move(back);
    model_->bClrFore = std::move(fore);
    viewport()->update();
}

void TBrowse::SetHeaderHeight(int pixels) {
    header_->setTitleHeight(pixels);
    updateGeometries();
}

void TBrowse::SetRecordSelector(bool on) { verticalHeader()->setVisible(on); }

void TBrowse::SetReadOnly(bool on) { model_->lReadOnly = on; }

void TBrowse::SetSortable(bool on) { setSortingEnabled(on); }

void TBrowse::SetFilterBar(bool visible) {
    // Hiding clears the filters and reapplies, so hidden filters stop restricting rows.
    if (!visible) header_->clearFilters();
    header_->setFilterVisible(visible);
    updateGeometries();
    if (!visible) applyFilters();
}

void TBrowse::SetColumnFilter(int column, std::string_view ansiText) {
    // Shows the bar if needed. Blocking header signals skips the debounce, so the filter applies
    // at once.
    if (!FilterBar()) SetFilterBar(true);
    QSignalBlocker block(header_);
    header_->setFilterText(column, toQString(ansiText));
    applyFilters();
}

void TBrowse::ClearColumnFilters() {
    QSignalBlocker block(header_);
    header_->clearFilters();
    applyFilters();
}

void TBrowse::applyFilters() {
    DataSet* ds = oDataSet();
    if (!ds) return;
    std::vector<std::pair<int, std::string>> active;
    auto texts = header_->filterTexts();
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        if (!texts[i].trimmed().isEmpty()) active.emplace_back(i, fromQString(texts[i].trimmed()));
    if (active.empty()) {
        ds->SetViewFilter(nullptr);
        return;
    }
    DataSetModel* m = model_;
    // The filter holds the model pointer and its own copy of the active list; a row must match
    // every active column.
    ds->SetViewFilter([m, active](const DataSet::Row& r) {
        for (auto& [column, text] : active)
            if (!filterMatches(m->textOf(r, column), text)) return false;
        return true;
    });
}

void TBrowse::Refresh() {
    if (DataSet* ds = oDataSet()) ds->Refresh();
}

void TBrowse::GoTop() {
    if (DataSet* ds = oDataSet()) ds->GoTop();
}

void TBrowse::GoBottom() {
    if (DataSet* ds = oDataSet()) ds->GoBottom();
}

// Layout as text: "1;<columns>;<logical>:<width>:<hidden>,..." in visual order.
std::string TBrowse::SaveState() const {
    std::ostringstream out;
    // Example: "1;3;2:80:0,0:120:0,1:60:1" means three columns shown as logical 2, 0, 1, with the
    // last one hidden.
    out << "1;" << header_->count() << ';';
    for (int v = 0; v < header_->count(); ++v) {
        int l = header_->logicalIndex(v);
        if (v) out << ',';
        out << l << ':' << header_->sectionSize(l) << ':' << (header_->isSectionHidden(l) ? 1 : 0);
    }
    return out.str();
}

bool TBrowse::RestoreState(std::string_view state) {
    std::string s(state);
    int count = header_->count();
    auto a = s.find(';');
    auto b = a == std::string::npos ? a : s.find(';', a + 1);
    // Both the format tag "1" and the column count must match the current header.
    if (a == std::string::npos || b == std::string::npos || s.substr(0, a) != "1") return false;
    if (std::atoi(s.substr(a + 1, b - a - 1).c_str()) != count) return false;
    struct Entry {
        int logical, width, hidden;
    };
    std::vector<Entry> entries;
    std::istringstream in(s.substr(b + 1));
    std::string item;
    while (std::getline(in, item, ',')) {
        Entry e{};
        if (std::sscanf(item.c_str(), "%d:%d:%d", &e.logical, &e.width, &e.hidden) != 3) return false;
        // Every entry is parsed and checked before the header is touched, so a bad text changes
        // nothing and returns false.
        if (e.logical < 0 || e.logical >= count || e.width < 0) return false;
        entries.push_back(e);
    }
    if (static_cast<int>(entries.size()) != count) return false;
    for (int v = 0; v < count; ++v) {
        const Entry& e = entries[v];
        // Sections are placed in saved visual order, one position at a time from the left.
        header_->moveSection(header_->visualIndex(e.logical), v);
        header_->resizeSection(e.logical, e.width);
        header_->setSectionHidden(e.logical, e.hidden != 0);
    }
    return true;
}

// Current row -------------------------------------------------------------------------

void TBrowse::followDataSet() {
    DataSet* ds = oDataSet();
    if (syncing_ || !ds) return;
    // A pending (unwritten) row takes precedence over the data set's record number, which is
    // 1-based; at end of file there is no target.
    long target = ds->pendingIndex() >= 0 ? ds->pendingIndex() : (ds->Eof() ? -1 : ds->RecNo() - 1);
    if (target < 0 || target >= model_->rowCount()) return;
    if (currentIndex().row() == target) return;
    // syncing_ stops currentChanged from moving the data set back while the view follows.
    syncing_ = true;
    int column = std::max(currentIndex().column(), 0);
    setCurrentIndex(model_->index(static_cast<int>(target), column));
    scrollTo(currentIndex());
    syncing_ = false;
    if (OnChange) OnChange();
}

void TBrowse::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    DataSet* ds = oDataSet();
    // Ignores changes the view makes while following, model resets, and moves within the same row.
    if (syncing_ || !ds || model_->isChanging() || !current.isValid() || current.row() == previous.row()) return;
    long row = current.row();
    if (row == ds->pendingIndex()) return;
    // The data set is moved when the row differs, or when it is editing or appending, so the
    // pending row is written.
    if (row != ds->RecNo() - 1 || ds->State() != DataSetState::Browse) {
        syncing_ = true;
        bool moved = ds->GoTo(row + 1);
        syncing_ = false;
        if (!moved) {
            // The pending row could not be written: say why and stay on it.
            if (!ds->LastError().empty()) interaction().stop(ds->LastError(), "");
            // Deferred so the view returns to the data set's row after Qt finishes the current
            // change.
            QTimer::singleShot(0, this, [this] { followDataSet(); });
            return;
        }
    }
    if (OnChange) OnChange();
}

// Keys and mouse ----------------------------------------------------------------------

bool TBrowse::Seek(std::string_view ansiText) {
    DataSet* ds = oDataSet();
    if (!ds || model_->columnCount() == 0) return false;
    int column = std::max(currentIndex().column(), 0);
    std::string want(ansiText);
    DataSetModel* m = model_;
    // Matches the start of the current column's displayed text with leading blanks ignored and
    // case ignored.
    return ds->Locate([m, column, &want](const DataSet::Row& r) {
        std::string text = m->textOf(r, column);
        auto first = text.find_first_not_of(' ');
        return startsWithNoCase(first == std::string::npos ? std::string_view() : std::string_view(text).substr(first), want);
    });
}

void TBrowse::keyPressEvent(QKeyEvent* e) {
    // OnKeyDown can claim any key before the grid sees it.
    if (OnKeyDown && OnKeyDown(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    QString typed = e->text();
    bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    bool editable = currentIndex().isValid() && (model_->flags(currentIndex()) & Qt::ItemIsEditable);
    // Incremental search works only without Ctrl or Alt, on a cell that isn't editable, and while
    // no editor is open.
    if (lAutoSeek && plain && !editable && state() != QAbstractItemView::EditingState) {
        if (e->key() == Qt::Key_Backspace && !seek_.empty()) {
            seek_.pop_back();
            seekTimer_.restart();
            if (!seek_.empty()) Seek(seek_);
            e->accept();
            return;
        }
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            // A pause starts a new search.
            if (!seekTimer_.isValid() || seekTimer_.elapsed() > 1000) seek_.clear();
            seek_ += fromQString(typed);
            seekTimer_.restart();
            if (!Seek(seek_)) QApplication::beep();
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void TBrowse::mouseDoubleClickEvent(QMouseEvent* e) {
    // Only a double-click on a cell fires OnDblClick; empty space gets the default handling.
    if (OnDblClick && indexAt(e->position().toPoint()).isValid()) {
        OnDblClick();
        e->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

}  // namespace tallyra
