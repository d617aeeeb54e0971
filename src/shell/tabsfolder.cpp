/*
 * Builds the main window's page tabs and its explorer bar on Qt widgets. TTabsFolder keeps each
 * tab's text in step with its page's window title and rebuilds the corner menu of tabs each time
 * that menu opens. TOptionList keeps three parallel records per row: the list item, its caption
 * and its action. A row number, a caption or a click therefore reaches the same entry, and a
 * separator takes a row with an empty caption and no action. TExplorerBar makes one headed option
 * list per group of the menu table.
 */
#include "shell/tabsfolder.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/form.h"
#include "framework/qtext.h"
#include "shell/icons.h"
#include "shell/menutable.h"

namespace tallyra {

namespace {
// The text a list shows: the caption without its mnemonic marks.
QString shownCaption(std::string_view ansiCaption) {
    QString s = toQString(ansiCaption);
    // Doubled ampersands are parked as a control character, so the single mnemonic marks can be
    // removed and each pair restored as one literal: "&Save && Exit" shows "Save & Exit".
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

}  // namespace

// TTabsFolder --------------------------------------------------------------------

TTabsFolder::TTabsFolder(QWidget* parent) : QTabWidget(parent) {
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    setIconSize(QSize(24, 24));
    // The corner button opens its menu on a press; the menu holds nothing until aboutToShow fills
    // it from the current tabs.
    tabsMenu_ = new QToolButton(this);
    tabsMenu_->setPopupMode(QToolButton::InstantPopup);
    tabsMenu_->setArrowType(Qt::DownArrow);
    tabsMenu_->setAutoRaise(true);
    tabsMenu_->setMenu(new QMenu(tabsMenu_));
    setCornerWidget(tabsMenu_, Qt::TopRightCorner);
    connect(tabsMenu_->menu(), &QMenu::aboutToShow, this, &TTabsFolder::updateTabsMenu);
    // A close button only re-emits closeTabRequested; nothing here removes the tab or its page.
    connect(this, &QTabWidget::tabCloseRequested, this, &TTabsFolder::closeTabRequested);
}

int TTabsFolder::AddPage(TTabsFolderPage* page, TTabsFolderPage* after) {
    QIcon icon = programIcon("documento");
    // indexOf gives -1 when `after` is not a tab of this folder, so the page then goes to the end.
    int at = after ? indexOf(after) : -1;
    // A page's caption may change after its tab exists.
    connect(page, &QWidget::windowTitleChanged, this, [this, page](const QString& t) {
        int i = indexOf(page);
        if (i >= 0) setTabText(i, t);
    });
    // Inserted just right of `after`; the answer is the new tab's index.
    if (at >= 0) return insertTab(at + 1, page, icon, page->windowTitle());
    return addTab(page, icon, page->windowTitle());
}

// Null for an index out of range or a tab whose widget is not a TTabsFolderPage.
TTabsFolderPage* TTabsFolder::Page(int index) const { return qobject_cast<TTabsFolderPage*>(widget(index)); }

std::vector<TTabsFolderPage*> TTabsFolder::Pages() const {
    std::vector<TTabsFolderPage*> out;
    // Tabs holding other widgets are skipped, so the vector can be shorter than count().
    for (int i = 0; i < count(); ++i)
        if (auto* p = Page(i)) out.push_back(p);
    return out;
}

void TTabsFolder::SelectPrevious() {
    if (count() == 0) return;
    // Before the first tab, or with no current tab (-1), this wraps to the last.
    setCurrentIndex(currentIndex() <= 0 ? count() - 1 : currentIndex() - 1);
}

void TTabsFolder::SelectNext() {
    if (count() == 0) return;
    // From the last tab this wraps to the first.
    setCurrentIndex(currentIndex() >= count() - 1 ? 0 : currentIndex() + 1);
}

void TTabsFolder::tabInserted(int index) { QTabWidget::tabInserted(index); }

void TTabsFolder::tabRemoved(int index) { QTabWidget::tabRemoved(index); }

void TTabsFolder::updateTabsMenu() {
    QMenu* m = tabsMenu_->menu();
    // Rebuilt on each showing so it follows tabs that were added, closed or moved; the current tab
    // is shown checked.
    m->clear();
    for (int i = 0; i < count(); ++i) {
        QAction* a = m->addAction(tabText(i));
        a->setCheckable(true);
        a->setChecked(i == currentIndex());
        // Each action captures the index the tab had when the menu opened, which stays right
        // because the menu is rebuilt before every showing.
        connect(a, &QAction::triggered, this, [this, i] { setCurrentIndex(i); });
    }
}

// TOptionList --------------------------------------------------------------------

TOptionList::TOptionList(std::vector<std::string> images, QWidget* parent)
    : QListWidget(parent), images_(std::move(images)) {
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(16, 16));
    // No selection, focus or scroll bars: the list acts as a column of links, and fitHeight sizes
    // it to show every row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        int i = row(item);
        // Rows without an action, such as separators, do nothing when clicked.
        if (i >= 0 && i < static_cast<int>(actions_.size()) && actions_[i]) {
            auto action = actions_[i];  // the action may rebuild the list
            action();
        }
    });
    fitHeight();
}

void TOptionList::Clear() {
    clear();
    captions_.clear();
    actions_.clear();
    fitHeight();
}

void TOptionList::AddItem(std::string_view ansiCaption, int image, std::function<void()> action) {
    // The shown text and tooltip drop the mnemonic marks, while captions_ keeps the caption as
    // given, which is what Click matches.
    auto* item = new QListWidgetItem(ImageOf(image), shownCaption(ansiCaption), this);
    item->setToolTip(shownCaption(ansiCaption));
    // An image index out of range, or one with an empty name, falls back to "documento", as in
    // ImageOf; the name actually used is stored for ImageName.
    bool known = image >= 0 && image < static_cast<int>(images_.size()) && !images_[image].empty();
    item->setData(Qt::UserRole, toQString(known ? images_[image] : std::string("documento")));
    captions_.emplace_back(ansiCaption);
    actions_.push_back(std::move(action));
    fitHeight();
}

void TOptionList::AddSeparator() {
    auto* item = new QListWidgetItem(this);
    item->setFlags(Qt::NoItemFlags);
    // A 6-pixel row that cannot be selected or clicked; its empty caption and empty action keep
    // captions_ and actions_ aligned with the rows.
    item->setSizeHint(QSize(10, 6));
    captions_.emplace_back();
    actions_.emplace_back();
    fitHeight();
}

std::vector<std::string> TOptionList::Captions() const { return captions_; }

QIcon TOptionList::ImageOf(int image) const {
    bool known = image >= 0 && image < static_cast<int>(images_.size()) && !images_[image].empty();
    return programIcon(known ? images_[image] : std::string("documento"));
}


std::string TOptionList::ImageName(int row) const {
    QListWidgetItem* it = item(row);
    return it ? fromQString(it->data(Qt::UserRole).toString()) : std::string();
}

bool TOptionList::Click(std::string_view ansiCaption) {
    for (std::size_t i = 0; i < captions_.size(); ++i)
        if (captions_[i] == ansiCaption && actions_[i]) {
            // Copied before the call, for the same reason as in the click handler.
            auto action = actions_[i];
            action();
            return true;
        }
    return false;
}

void TOptionList::fitHeight() {
    int h = 4;
    // A start of 4 plus each row's hint, or 18 where the hint is not positive: two rows of 20 give
    // 44.
    for (int i = 0; i < count(); ++i) h += sizeHintForRow(i) > 0 ? sizeHintForRow(i) : 18;
    // An empty list still gets 8 pixels.
    setFixedHeight(std::max(h, 8));
}

// TExplorerBar ---------------------------------------------------------------------

TExplorerBar::TExplorerBar(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);
    // The groups as the table gives them, each with its own images.
    for (const ExplorerGroup& g : explorerGroups()) {
        auto* head = new QLabel(QStringLiteral("<b>%1</b>").arg(toQString(g.title).toHtmlEscaped()), this);
        head->setStyleSheet(QStringLiteral("QLabel { background: #3d6fb6; color: white; padding: 4px; }"));
        v->addWidget(head);
        auto* list = new TOptionList(g.images, this);
        list->setObjectName(QString::fromLatin1(g.list.c_str()));
        v->addWidget(list);
        // Only these three names are kept in fields, which stay null when the table has no such
        // group; other groups still show, reachable by object name.
        if (g.list == "oOpManten") oOpManten = list;
        if (g.list == "oOpProcs") oOpProcs = list;
        if (g.list == "oOpOther") oOpOther = list;
    }
    v->addStretch(1);
    setMinimumWidth(150);
}

}  // namespace tallyra
