#include "framework/form.h"

#include <clocale>

#include <QAbstractSlider>
#include <QApplication>
#include <QDial>
#include <QListWidget>
#include <QSlider>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QLibraryInfo>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/qtinteraction.h"
#include "framework/radiomenu.h"

namespace tallyra {

QLayout* wizardButtons(TForm* form, QPushButton*& atras, QPushButton*& adelante, std::function<void()> onAtras,
                       std::function<void()> onAdelante) {
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    atras = new QPushButton(QStringLiteral("Abortar"), form);
    adelante = new QPushButton(QStringLiteral("Siguiente"), form);
    adelante->setDefault(true);
    botones->addWidget(atras);
    botones->addWidget(adelante);
    QObject::connect(atras, &QPushButton::clicked, form, std::move(onAtras));
    QObject::connect(adelante, &QPushButton::clicked, form, std::move(onAdelante));
    return botones;
}

QFont programFont(int pointSize, bool bold, std::string_view name) {
    QFont f = QApplication::font();
    f.setFamilies({toQString(name), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Sans Serif")});
    if (pointSize > 0) f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

void applyProgramDefaults() {
    // The application object takes the desktop's locale; the program reads and
    // writes numbers with a decimal point (scripts, SQL text, tax files) whatever
    // the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setFont(programFont());
    static QtInteraction gui;
    setInteraction(&gui);
    installSpanishTranslations();
}

std::string className(const QObject* o) {
    if (!o) return {};
    const char* raw = typeid(*o).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : o->metaObject()->className();
    std::free(demangled);
    // Classes local to a function or an unnamed namespace keep their own name only.
    std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

bool installSpanishTranslations() {
    static QTranslator* qtbase = nullptr;
    if (qtbase) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qtbase = t;
    return true;
}

void fitToScreen(QWidget* w) {
    if (!w || w->isMaximized() || w->isFullScreen()) return;
    QRect frame = w->frameGeometry();
    QScreen* s = QGuiApplication::screenAt(frame.center());
    if (!s) s = w->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QSize decoration = windowDecoration(w);
    const QSize room(std::max(area.width() - decoration.width(), 1), std::max(area.height() - decoration.height(), 1));
    if (w->minimumWidth() > room.width() || w->minimumHeight() > room.height()) {
        // Content larger than the screen: the window still fits; its layout
        // no longer holds it at the content's minimum.
        if (w->layout()) w->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        w->setMinimumSize(w->minimumSize().boundedTo(room));
    }
    QSize size = w->size().boundedTo(room);
    if (size != w->size()) w->resize(size);
    // The position is the frame's; its size is the window's with the decoration.
    frame = QRect(w->frameGeometry().topLeft(), w->size() + decoration);
    int x = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    int y = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (x == frame.left() && y == frame.top()) return;
    if (w->testAttribute(Qt::WA_WState_Created) && w->frameGeometry() == w->geometry()) {
        // A window on the screen but not framed yet: a move places its
        // client area, so the frame the window manager adds goes around it.
        const QMargins m = windowFrameMargins(w);
        w->move(x + m.left(), y + m.top());
    } else {
        w->move(x, y);
    }
}

QMargins windowFrameMargins(const QWidget* w) {
    // The frame's own borders. Until the window manager has framed the
    // window the system does not tell them: the parent window's frame
    // stands in, and without one a title bar and borders are reserved, or
    // a window as tall as the screen would open with its title bar above it.
    auto known = [](const QWidget* x) {
        const QRect f = x->frameGeometry(), g = x->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    QMargins m = known(w);
    if (!m.isNull()) return m;
    if (w->windowFlags() & Qt::FramelessWindowHint) return {};
    if (const QWidget* p = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        m = known(p);
        if (!m.isNull()) return m;
    }
    const int title = std::max(w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w), 30);
    constexpr int kBorder = 4;
    return {kBorder, title + kBorder, kBorder, kBorder};
}

QSize windowDecoration(const QWidget* w) {
    const QMargins m = windowFrameMargins(w);
    return {m.left() + m.right(), m.top() + m.bottom()};
}

QRect firstWindowGeometry(const QRect& available, const QSize& wanted, const QMargins& frame) {
    const QSize decoration(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize outer = (wanted + decoration).boundedTo(available.size());
    const QPoint corner = available.topLeft() + QPoint((available.width() - outer.width()) / 2,
                                                        (available.height() - outer.height()) / 2);
    return QRect(corner + QPoint(frame.left(), frame.top()), (outer - decoration).expandedTo(QSize(1, 1)));
}

QRect placeBeside(const QRect& area, const QRect& window, const QSize& wanted, int buttonsTop) {
    // Narrower or lower than this a window of text is no longer read.
    constexpr int kMinWidth = 240, kMinHeight = 180;
    const int width = std::min(wanted.width(), area.width()), height = std::min(wanted.height(), area.height());
    const int right = area.right() - window.right(), left = window.left() - area.left();
    const int below = area.bottom() - window.bottom(), above = window.top() - area.top();
    if (std::max(right, left) >= kMinWidth) {
        const bool toRight = right >= left;
        const int w = std::min(width, toRight ? right : left);
        const int y = std::clamp(window.top(), area.top(), area.bottom() + 1 - height);
        return {toRight ? window.right() + 1 : window.left() - w, y, w, height};
    }
    if (std::max(below, above) >= kMinHeight) {
        const bool down = below >= above;
        const int h = std::min(height, down ? below : above);
        const int x = std::clamp(window.left(), area.left(), area.right() + 1 - width);
        return {x, down ? window.bottom() + 1 : window.top() - h, width, h};
    }
    if (buttonsTop - area.top() >= kMinHeight) {
        const int h = std::min(height, buttonsTop - area.top());
        return {area.left(), buttonsTop - h, width, h};
    }
    return {};
}

bool startsMaximized(const QSize& screen) { return screen.width() <= 1366 || screen.height() <= 768; }

int captionWidth(const QWidget* w) {
    const QString title = w->windowTitle();
    if (title.isEmpty()) return 0;
    // Title bars draw larger and bolder than the program's 8 points.
    QFont f = QApplication::font();
    f.setPointSizeF(std::max(f.pointSizeF(), 10.0));
    f.setBold(true);
    constexpr int kIconAndButtons = 130;
    return QFontMetrics(f).horizontalAdvance(title) + kIconAndButtons;
}

QEvent::Type DeferredEvent::type() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + kMessage));
    return t;
}

void postDeferred(QObject* target, long value) {
    QCoreApplication::postEvent(target, new DeferredEvent(value));
}

// TForm -------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QDialog(parent) {
    // Alt+F4 is the close box, where the desktop does not take the key itself
    // (a list or a grid with the focus would keep it as a key press).
    auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(altF4, &QShortcut::activated, this, [this] { close(); });
}

void TForm::EnsureCreated() {
    if (created_) return;
    created_ = true;
    CreateForm();
    if (OnInitialize) OnInitialize(*this);
}

void TForm::showEvent(QShowEvent* e) {
    EnsureCreated();
    QDialog::showEvent(e);
    // The frame is known now.
    fitToScreen(this);
    // What the form shows as it opens is the work not yet changed; a window
    // restored by the desktop keeps what was changed before.
    if (!e->spontaneous()) MarkUnchanged();
}

// The window manager cuts a caption wider than its dialog ("Previsualiz...").
static void widenForCaption(QWidget* w) {
    const int need = captionWidth(w);
    if (w->width() < need && w->maximumWidth() >= need) w->resize(need, w->height());
}

void TForm::Centre() {
    // The size the layout gives the built form, as showing it would.
    if (layout()) layout()->activate();
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    widenForCaption(this);
    fitToScreen(this);
    QWidget* p = parentWidget() ? parentWidget()->window() : nullptr;
    if (p && p != this) {
        QRect pr = p->frameGeometry();
        QSize me = frameGeometry().size();
        move(pr.left() + std::max((pr.width() - me.width()) / 2, 0),
             pr.top() + std::max((pr.height() - me.height()) / 2, 0));
    } else if (QScreen* s = screen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    // A parent near the screen's edge must not push the form off it.
    fitToScreen(this);
}

void TForm::Show(bool centre) {
    EnsureCreated();
    if (centre) {
        Centre();
    } else {
        widenForCaption(this);
        fitToScreen(this);
    }
    show();
}

int TForm::ShowModal(bool centre) {
    EnsureCreated();
    // Asked again while it shows in its modal loop (one click that asked
    // twice): the open one answers; a second loop over it is refused.
    if (inModal_ && isVisible()) return 0;
    const QScopedValueRollback<bool> abierto(inModal_, true);
    nModalResult = 0;
    if (centre) {
        Centre();
    } else {
        widenForCaption(this);
        fitToScreen(this);
    }
    {
        UserWait espera;
        exec();
    }
    return nModalResult;
}

void TForm::End(int modalResult) {
    if (modalResult != kResultOk && lAskOnCancel && !closing_ && !ConfirmDiscard()) return;
    int previous = nModalResult;
    nModalResult = modalResult;
    if (OnClose && !OnClose(*this)) {
        nModalResult = previous;
        return;
    }
    closing_ = true;
    done(modalResult == kResultOk ? QDialog::Accepted : QDialog::Rejected);
    closing_ = false;
}

void TForm::closeEvent(QCloseEvent* e) {
    // A close that End or reject decided goes; the close box and Alt+F4
    // go where Escape goes: QDialog's close runs reject, which asks.
    if (closing_) {
        e->accept();
        return;
    }
    QDialog::closeEvent(e);
}

std::string msgDescartarCambios() {
    return ansi(u8"Hay cambios sin guardar que se perderán.\r\n\r\n¿Desea cerrar y descartarlos?");
}

namespace {

void putValue(QByteArray& out, const Value& held) {
    const Value& v = held.deref();
    out += static_cast<char>('a' + static_cast<int>(v.type()));
    if (v.isNumber()) out += QByteArray::number(v.asNumber(), 'g', 17);
    else if (v.isText()) out += QByteArray::fromStdString(v.asText());
    else if (v.isDate() || v.isTimestamp())
        out += QByteArray::number(v.asDay()) + ':' + QByteArray::number(v.asMillis());
    else if (v.isLogical()) out += v.asLogical() ? '1' : '0';
    out += '\x1f';
}

QByteArray rowBytes(const std::vector<Value>& row) {
    QByteArray out;
    for (const Value& v : row) putValue(out, v);
    return out;
}

// The row being typed, once it differs from the row it edits or from an
// empty new row: a grid that starts a row on its own holds no work yet.
QByteArray pendingRow(const DataSet& ds) {
    QByteArray antes;
    if (ds.State() == DataSetState::Edit) {
        const long i = ds.pendingIndex();
        if (i >= 0 && i < ds.viewSize()) antes = rowBytes(ds.viewRow(i));
    } else if (ds.State() == DataSetState::Append) {
        std::vector<Value> blank;
        for (int i = 1; i <= ds.FCount(); ++i) blank.push_back(ds.blankValue(i));
        antes = rowBytes(blank);
    } else {
        return {};
    }
    const QByteArray ahora = rowBytes(ds.editBuffer());
    return ahora == antes ? QByteArray() : '\x1d' + ahora;
}

// A grid's rows are work when they live only in memory; rows read from the
// books (or read as they are needed) are stored already: only the row being
// typed counts there.
QVariant gridState(const TBrowse* b) {
    const DataSet* ds = b->oDataSet();
    if (!ds) return QByteArray();
    if (ds->IsMemory() && !ds->HasMore()) return dataSetState(*ds);
    return pendingRow(*ds);
}

// The items of a list or a tree: their texts and ticks; a plain list box
// (single choice, no ticks) is its chosen row, as a combo is.
QVariant itemsState(const QWidget* w) {
    QStringList out;
    auto item = [&out](const QString& text, int check) { out << text + QChar(0x1f) + QString::number(check); };
    if (auto* l = qobject_cast<const QListWidget*>(w)) {
        bool ticks = false;
        for (int i = 0; i < l->count(); ++i) {
            const QListWidgetItem* it = l->item(i);
            ticks = ticks || it->data(Qt::CheckStateRole).isValid();
            item(it->text(), it->checkState());
        }
        if (!ticks && l->selectionMode() == QAbstractItemView::SingleSelection)
            out << QStringLiteral("@%1").arg(l->currentRow());
    } else if (auto* t = qobject_cast<const QTreeWidget*>(w)) {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(t)); *it; ++it)
            for (int c = 0; c < t->columnCount(); ++c) item((*it)->text(c), (*it)->checkState(c));
    } else if (auto* t = qobject_cast<const QTableWidget*>(w)) {
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (const QTableWidgetItem* it = t->item(r, c)) item(it->text(), it->checkState());
    }
    return out;
}

}  // namespace

bool isWorkField(const QWidget* w) {
    if (!w) return false;
    if (qobject_cast<const TTabsFolderPage*>(w) || qobject_cast<const TBrowse*>(w)) return true;
    if (qobject_cast<const TRadioGroup*>(w) || qobject_cast<const TRadioMenu*>(w)) return true;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->isCheckable();
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || qobject_cast<const QSlider*>(w) || qobject_cast<const QDial*>(w) ||
           qobject_cast<const QListWidget*>(w) || qobject_cast<const QTreeWidget*>(w) ||
           qobject_cast<const QTableWidget*>(w);
}

QVariant fieldState(const QWidget* w) {
    if (!w) return {};
    if (auto* p = qobject_cast<const TTabsFolderPage*>(w)) return p->HasUnsavedChanges();
    if (auto* b = qobject_cast<const TBrowse*>(w)) return gridState(b);
    if (qobject_cast<const QListWidget*>(w) || qobject_cast<const QTreeWidget*>(w) ||
        qobject_cast<const QTableWidget*>(w))
        return itemsState(w);
    if (auto* n = qobject_cast<const TNumEdit*>(w)) {
        if (auto v = n->GetValue()) return *v;
        return n->text();
    }
    if (auto* d = qobject_cast<const TDateEdit*>(w)) {
        if (auto v = d->GetDate()) return *v;
        return d->text();
    }
    if (auto* r = qobject_cast<const TRadioGroup*>(w)) return r->GetOption();
    if (auto* r = qobject_cast<const TRadioMenu*>(w)) return r->GetOption();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->echoMode() == QLineEdit::Normal) return e->text();
        return QCryptographicHash::hash(e->text().toUtf8(), QCryptographicHash::Sha256);
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* m = qobject_cast<const QTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<const QCheckBox*>(w)) return static_cast<int>(c->checkState());
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isChecked();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<const QSpinBox*>(w)) return s->value();
    if (auto* s = qobject_cast<const QDoubleSpinBox*>(w)) return s->value();
    if (auto* s = qobject_cast<const QDateTimeEdit*>(w)) return s->dateTime();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* s = qobject_cast<const QAbstractSlider*>(w)) return s->value();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->isChecked();
    return {};
}

QVariant dataSetState(const DataSet& ds) {
    QByteArray out;
    const Value rows = ds.Rows();
    if (rows.deref().isArray())
        for (const Value& r : rows.deref().items()) {
            if (r.deref().isArray()) out += rowBytes(r.deref().items());
            out += '\x1e';
        }
    out += pendingRow(ds);
    return out;
}

namespace {

// Left out by the form itself: a tab or a wizard step not in front is
// hidden by its stack, and counts.
bool hiddenByItself(const QWidget* w) {
    if (!w->isHidden()) return false;
    const QWidget* p = w->parentWidget();
    return !p || !(qobject_cast<const QStackedWidget*>(p) || qobject_cast<const QStackedLayout*>(p->layout()));
}

// The fields under `parent`, in creation order. A window of its own (a
// dialog the form opened) keeps its own work; a field's inner parts (a
// combo's or a spin box's text, a grid's cell editor) are the field's.
void collectFields(QWidget* parent, const std::vector<QPointer<QWidget>>& ignored, std::vector<QWidget*>& out) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || hiddenByItself(w)) continue;
        if (std::find(ignored.begin(), ignored.end(), w) != ignored.end()) continue;
        const bool field = isWorkField(w);
        if (field) out.push_back(w);
        // A checkable group and an embedded page hold fields of their own:
        // a page that holds a proposal (a bank movement's entry) is unsaved
        // from the start, and only its fields tell what the person did.
        const bool holds = (qobject_cast<QGroupBox*>(w) && !qobject_cast<TRadioMenu*>(w)) ||
                           qobject_cast<TTabsFolderPage*>(w);
        if ((field && !holds) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w))
            continue;
        collectFields(w, ignored, out);
    }
}

}  // namespace

std::vector<QWidget*> TForm::watchedFields() const {
    std::vector<QWidget*> out;
    for (DataControl* c : dataControls(const_cast<TForm*>(this)))
        if (!c->cDataField.empty() && c->oDataSet()) out.push_back(c->widget());
    if (lWatchAll) {
        std::vector<QWidget*> shown;
        collectFields(const_cast<TForm*>(this), ignored_, shown);
        for (QWidget* w : shown)
            if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    }
    for (const QPointer<QWidget>& w : watched_)
        if (w && std::find(out.begin(), out.end(), w.data()) == out.end()) out.push_back(w.data());
    return out;
}

void TForm::WatchChanges(QWidget* field) {
    if (!field) return;
    watched_.emplace_back(field);
    // Watched once the form shows already: unchanged from now.
    if (isVisible()) unchangedFields_.emplace_back(field, fieldState(field));
}

void TForm::IgnoreChanges(QWidget* w) {
    if (!w) return;
    ignored_.emplace_back(w);
    unchangedFields_.erase(std::remove_if(unchangedFields_.begin(), unchangedFields_.end(),
                                          [w](const auto& f) { return f.first == w || w->isAncestorOf(f.first); }),
                           unchangedFields_.end());
}

void TForm::WatchChanges(std::function<QVariant()> state) {
    if (!state) return;
    watchedStates_.push_back(std::move(state));
    if (isVisible()) unchangedStates_.push_back(watchedStates_.back()());
}

void TForm::MarkUnchanged() {
    unchangedFields_.clear();
    for (QWidget* w : watchedFields()) unchangedFields_.emplace_back(w, fieldState(w));
    unchangedStates_.clear();
    for (const auto& state : watchedStates_) unchangedStates_.push_back(state());
}

bool TForm::HasUnsavedChanges() const {
    for (const auto& [w, state] : unchangedFields_)
        if (w && fieldState(w) != state) return true;
    for (std::size_t i = 0; i < unchangedStates_.size() && i < watchedStates_.size(); ++i)
        if (watchedStates_[i]() != unchangedStates_[i]) return true;
    return false;
}

bool TForm::ConfirmDiscard() {
    return !HasUnsavedChanges() || interaction().yesNo(cMsgDescartar, Caption());
}

void TForm::reject() {
    // Escape, the close box and Alt+F4 come here: unsaved work is not thrown
    // away without a question, and the close handler may refuse.
    if (!closing_ && !ConfirmDiscard()) return;
    if (!closing_ && OnClose && !OnClose(*this)) return;
    closing_ = true;
    QDialog::reject();
    closing_ = false;
}

bool TForm::event(QEvent* e) {
    if (e->type() == DeferredEvent::type()) {
        WMFenwix(static_cast<DeferredEvent*>(e)->value);
        return true;
    }
    return QDialog::event(e);
}

void TForm::WMFenwix(long value) {
    if (OnWMFenwix) OnWMFenwix(*this, value);
}

void TForm::AsignaDataset(DataSet* ds) { assignDataSet(this, ds); }

bool TForm::SetFirstDCDisabled() { return disableFirstDataControl(this); }

bool TForm::CheckControls() {
    for (DataControl* c : dataControls(this)) {
        if (!c->widget()->isEnabled() || c->IsValidInput()) continue;
        c->widget()->setFocus();
        interaction().warning(c->InvalidMessage(), "");
        c->widget()->setFocus();
        return false;
    }
    return true;
}

void TForm::StoreControls() {
    for (DataControl* c : dataControls(this))
        if (c->oDataSet() && c->widget()->isEnabled()) c->StoreToField();
}

void TForm::SetCaption(std::string_view ansiCaption) { setWindowTitle(toQString(ansiCaption)); }

std::string TForm::Caption() const { return fromQString(windowTitle()); }

// TTabsFolderPage ----------------------------------------------------------------

TTabsFolderPage::TTabsFolderPage(QWidget* parent) : QWidget(parent) {}

void TTabsFolderPage::EnsureCreated() {
    if (created_) return;
    created_ = true;
    CreateForm();
    if (OnInitialize) OnInitialize(*this);
}

bool TTabsFolderPage::Close() {
    if (OnClose && !OnClose(*this)) return false;
    emit closed(this);
    deleteLater();
    return true;
}

bool TTabsFolderPage::event(QEvent* e) {
    if (e->type() == DeferredEvent::type()) {
        WMFenwix(static_cast<DeferredEvent*>(e)->value);
        return true;
    }
    return QWidget::event(e);
}

void TTabsFolderPage::WMFenwix(long value) {
    if (OnWMFenwix) OnWMFenwix(*this, value);
}

void TTabsFolderPage::SetCaption(std::string_view ansiCaption) { setWindowTitle(toQString(ansiCaption)); }

std::string TTabsFolderPage::Caption() const { return fromQString(windowTitle()); }

}  // namespace tallyra
