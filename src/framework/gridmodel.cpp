/*
 * Presents a DataSet as a Qt table model, reading each cell from the data set's row (or from the
 * edit buffer for a pending row) through the column list, whose field names are resolved to
 * positions whenever the columns or the data set change. The model registers as the data set's
 * observer and turns its before/after notifications into Qt's begin/end reset, insert and remove
 * calls. Moves of the current row that arrive between such a pair are held back and announced
 * once, through currentMoved, when the change ends. setData turns typed text into a value of the
 * field's type, then either writes the row at once or leaves the value in the pending row's
 * buffer. arrayColumns builds the fields and columns for a grid over an array of rows.
 */
#include "framework/gridmodel.h"

#include <algorithm>

#include "core/interaction.h"
#include "framework/colors.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"

namespace tallyra {

// Every other member keeps its default (Auto kind, not editable, no callbacks); nField is filled
// in when a model resolves its fields.
BrowseColumn fieldColumn(std::string heading, std::string field, int width, Qt::Alignment align) {
    BrowseColumn c;
    c.cHeading = std::move(heading);
    c.cField = std::move(field);
    c.nWidth = width;
    c.nAlign = align;
    return c;
}

// Only trailing blanks are dropped, and only when both are texts: "AB  " matches "AB", " AB" does
// not; any other pair compares with Value's ==.
bool sameFieldValue(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) {
        std::string_view x = a.asText(), y = b.asText();
        while (!x.empty() && x.back() == ' ') x.remove_suffix(1);
        while (!y.empty() && y.back() == ' ') y.remove_suffix(1);
        return x == y;
    }
    return a == b;
}

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() {
    // Unregisters so the data set no longer notifies a model being destroyed.
    if (ds_) ds_->removeObserver(this);
}

// The observer swap and the field resolution happen inside one reset, so views query everything
// again; currentMoved comes last so the grid follows the new set's current row. A null set leaves
// an empty model.
void DataSetModel::SetDataSet(DataSet* ds) {
    beginResetModel();
    if (ds_) ds_->removeObserver(this);
    ds_ = ds;
    if (ds_) ds_->addObserver(this);
    resolveFields();
    endResetModel();
    emit currentMoved();
}

void DataSetModel::SetColumns(std::vector<BrowseColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    resolveFields();
    endResetModel();
}

void DataSetModel::resolveFields() {
    // nField is 1-based; 0 marks a computed column or one with no data set.
    for (auto& c : columns_) c.nField = ds_ && !c.cField.empty() ? ds_->FieldPos(c.cField) : 0;
}

// An out-of-range column counts as Text. Under Auto, only a logical field without a computed value
// shows as a check; a column with bData stays Text even over a logical field.
BrowseColumn::Kind DataSetModel::kindOf(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return BrowseColumn::Kind::Text;
    const BrowseColumn& c = columns_[column];
    if (c.kind != BrowseColumn::Kind::Auto) return c.kind;
    const FieldDef* f = ds_ ? ds_->FieldInfo(c.nField) : nullptr;
    return f && f->type == 'L' && !c.bData ? BrowseColumn::Kind::Check : BrowseColumn::Kind::Text;
}

// Rows -----------------------------------------------------------------------------

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_) return 0;
    // In Append state the pending buffer takes one more grid row: 10 viewed rows while appending
    // give 11.
    return static_cast<int>(ds_->viewSize() + (ds_->State() == DataSetState::Append ? 1 : 0));
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Grid rows are 0-based view positions. While appending, the buffer sits at the pending index and
// later view rows shift down one: with pending 3, grid row 3 is the buffer, grid row 5 is view row
// 4 and grid row 2 is view row 2. While editing, the pending row shows the buffer, so typed values
// appear before they are written.
const DataSet::Row* DataSetModel::rowAt(int row) const {
    if (!ds_ || row < 0 || row >= rowCount()) return nullptr;
    long pending = ds_->pendingIndex();
    if (ds_->State() == DataSetState::Append) {
        if (row == pending) return &ds_->editBuffer();
        return &ds_->viewRow(row > pending ? row - 1 : row);
    }
    if (ds_->State() == DataSetState::Edit && row == pending) return &ds_->editBuffer();
    return &ds_->viewRow(row);
}

Value DataSetModel::valueOf(const DataSet::Row& r, int column) const {
    const BrowseColumn& c = columns_[column];
    if (c.bData) return c.bData(r);
    // The row is indexed from 0, so field n is r[n - 1]; a row shorter than the field position
    // gives an empty value.
    if (c.nField > 0 && static_cast<std::size_t>(c.nField) <= r.size()) return r[c.nField - 1];
    return {};
}

std::string DataSetModel::textOf(const DataSet::Row& r, int column) const {
    return displayText(valueOf(r, column), columns_[column].cPicture);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    const DataSet::Row* r = rowAt(index.row());
    if (!r || index.column() >= static_cast<int>(columns_.size())) return {};
    const BrowseColumn& c = columns_[index.column()];
    BrowseColumn::Kind kind = kindOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Check and colour kinds get no display text; their value is offered through CheckRole or
        // EntryColorRole.
        if (kind != BrowseColumn::Kind::Text) return {};
        return toQString(textOf(*r, index.column()));
    case Qt::EditRole: {
        Value v = valueOf(*r, index.column());
        // A number is edited in the picture's edit form, not its display form.
        if (v.isNumber()) return toQString(editText(v.asNumber(), c.cPicture));
        // A text is edited as it is, with a blank typed at its end.
        if (v.deref().isText()) return toQString(v.deref().asText());
        // Dates, logicals and empty values are edited as their display text.
        return toQString(displayText(v));
    }
    case CheckRole: {
        Value v = valueOf(*r, index.column());
        // A value that is not logical counts as checked when its number is not zero.
        return v.isLogical() ? v.asLogical() : v.asNumber() != 0;
    }
    case EntryColorRole: return static_cast<int>(valueOf(*r, index.column()).asInteger());
    case KindRole: return static_cast<int>(kind);
    case PictureRole: return toQString(c.cPicture);
    case FieldTypeRole:
    case FieldLenRole: {
        const FieldDef* f = ds_ ? ds_->FieldInfo(c.nField) : nullptr;
        if (!f) return {};
        return role == FieldTypeRole ? QVariant(QChar(QLatin1Char(f->type))) : QVariant(f->len);
    }
    case Qt::TextAlignmentRole: {
        // An explicit alignment still keeps the text centred vertically.
        if (c.nAlign) return QVariant::fromValue(c.nAlign | Qt::AlignVCenter);
        if (kind != BrowseColumn::Kind::Text) return QVariant::fromValue(Qt::AlignCenter);
        Value v = valueOf(*r, index.column());
        return QVariant::fromValue((v.isNumber() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: {
        // Precedence: the row callback when it gives a colour (0 or more), then the stripe on odd
        // grid rows (the second, fourth, ...), then the pane colour, else the view's default.
        if (bClrBack) {
            long back = bClrBack(*r);
            if (back >= 0) return fromColorRef(back);
        }
        if (nClrAlternate >= 0 && index.row() % 2 == 1) return fromColorRef(nClrAlternate);
        if (clrPane.isValid()) return clrPane;
        return {};
    }
    case Qt::DecorationRole:
        if (c.bImage) return c.bImage(*r);
        return {};
    case Qt::ForegroundRole:
        // The column's callback comes before the model's; -1 from either passes to the next.
        if (c.bClrFore) {
            long fore = c.bClrFore(*r);
            if (fore >= 0) return fromColorRef(fore);
        }
        if (bClrFore) {
            long fore = bClrFore(*r);
            if (fore >= 0) return fromColorRef(fore);
        }
        return {};
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers number rows from 1.
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    const BrowseColumn& c = columns_[section];
    if (role == Qt::DisplayRole) return toQString(c.cHeading);
    if (role == Qt::ToolTipRole && !c.cToolTip.empty()) return toQString(c.cToolTip);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Computed columns (nField 0) are never editable, so setData always has a field position to
    // write.
    if (index.column() < static_cast<int>(columns_.size()) && columns_[index.column()].lEditable && !lReadOnly &&
        columns_[index.column()].nField > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!ds_ || !(flags(index) & Qt::ItemIsEditable)) return false;
    const BrowseColumn& c = columns_[index.column()];
    const FieldDef* f = ds_->FieldInfo(c.nField);
    Value v;
    // A check toggle, or any edit of a logical field, stores the value as a logical.
    if (role == CheckRole || f->type == 'L') {
        v = Value::logical(value.toBool());
    } else if (role == Qt::EditRole) {
        std::string text = fromQString(value.toString());
        if (f->type == 'N') {
            auto n = parseTypedNumber(text, c.cPicture);
            // Text that does not parse for the field's type rejects the edit and nothing is
            // written.
            if (!n) return false;
            v = Value::number(*n);
        } else if (f->type == 'D') {
            auto d = parseTypedDate(text);
            if (!d) return false;
            v = Value::date(*d);
        } else {
            v = Value::text(text);
        }
    } else {
        return false;
    }
    // A cell edited in browse state is written at once; a row the page is
    // appending or editing keeps the value in its buffer.
    bool ownEdit = ds_->State() == DataSetState::Browse;
    // RecNo is 1-based and grid rows 0-based; the current row is moved to the edited one first,
    // and a failed move drops the edit.
    if (ownEdit && index.row() != ds_->RecNo() - 1 && !ds_->GoTo(index.row() + 1)) return false;
    // Nothing typed over the value: no edit starts.
    if (ownEdit && sameFieldValue(ds_->FieldGet(c.nField), v)) return true;
    // With lRowEdit the value is still put, but Update is skipped so the row stays pending.
    if (ownEdit && lRowEdit) ownEdit = false;
    if (!ds_->FieldPut(c.nField, v)) return false;
    if (ownEdit && !ds_->Update()) {
        // The data set's error is shown to the user and the row's edit is cancelled, so the put
        // value is discarded.
        interaction().stop(ds_->LastError(), "");
        ds_->Cancel();
        return false;
    }
    return true;
}

void DataSetModel::sort(int column, Qt::SortOrder order) {
    if (!ds_ || column < 0 || column >= static_cast<int>(columns_.size())) return;
    int field = columns_[column].nField;
    // Computed columns do not sort.
    if (field > 0) ds_->Sort(field, order == Qt::DescendingOrder);
}

// Data set events -----------------------------------------------------------------

void DataSetModel::moved() {
    if (changing_)
        movedWhileChanging_ = true;
    else
        emit currentMoved();
}

void DataSetModel::dataSetAboutToReset(DataSet&) {
    // The flag set here keeps moved() from emitting until endChange.
    changing_ = true;
    beginResetModel();
}

void DataSetModel::dataSetReset(DataSet&) {
    // A reset may bring a new field list, so positions are resolved again before views query the
    // rows.
    resolveFields();
    endResetModel();
    endChange();
}

void DataSetModel::dataSetAboutToInsert(DataSet&, long i) {
    changing_ = true;
    beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
}

void DataSetModel::dataSetRowInserted(DataSet&, long) {
    endInsertRows();
    endChange();
}

void DataSetModel::dataSetAboutToAppend(DataSet&, long first, long last) {
    changing_ = true;
    // The range is inclusive: first 100 and last 149 add 50 rows.
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
}

void DataSetModel::dataSetAppended(DataSet&, long, long) {
    endInsertRows();
    endChange();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    // Rows reach the model only through the data set's append notifications, not through these two
    // methods.
    return !parent.isValid() && ds_ && ds_->HasMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid() && ds_) ds_->FetchMore();
}

void DataSetModel::dataSetAboutToRemove(DataSet&, long i) {
    changing_ = true;
    beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
}

void DataSetModel::dataSetRowRemoved(DataSet&, long) {
    endRemoveRows();
    endChange();
}

void DataSetModel::endChange() {
    // However many moves came during the change, currentMoved is emitted once.
    changing_ = false;
    if (movedWhileChanging_) {
        movedWhileChanging_ = false;
        emit currentMoved();
    }
}

void DataSetModel::dataSetRowChanged(DataSet&, long i) {
    // A negative index or an empty column list has no range to report; otherwise every column of
    // row i is marked changed.
    if (i < 0 || columns_.empty()) return;
    emit dataChanged(index(static_cast<int>(i), 0), index(static_cast<int>(i), static_cast<int>(columns_.size()) - 1));
}

void DataSetModel::dataSetDestroyed(DataSet&) {
    // The pointer is dropped without unregistering, as the data set is going away; the destructor
    // then has nothing to remove.
    beginResetModel();
    ds_ = nullptr;
    endResetModel();
}

// The count is the larger of the title count and the widest array row: titles {"A","B"} over rows
// [[1,2,3],[4],"x"] give C1..C3 headed "A", "B" and "". Fields carry type '?' and zero sizes;
// columns keep the Auto kind and are not editable.
ArrayColumns arrayColumns(const Value& rows, const std::vector<std::string>& titles) {
    std::size_t n = titles.size();
    if (rows.deref().isArray())
        for (const Value& r : rows.deref().items())
            if (r.deref().isArray()) n = std::max(n, r.deref().items().size());
    ArrayColumns out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string name = "C" + std::to_string(i + 1);
        out.fields.push_back({name, '?', 0, 0});
        BrowseColumn c;
        c.cHeading = i < titles.size() ? titles[i] : std::string();
        c.cField = name;
        out.columns.push_back(std::move(c));
    }
    return out;
}

}  // namespace tallyra
