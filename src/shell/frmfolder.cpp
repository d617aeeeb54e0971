/*
 * Implements the tab page base shared by the main window's list pages. New wires a page in: it
 * builds the controls, opens the main data set on the company connection when needed, hooks the
 * grid's double-click and keys, restores the saved column layout, adds the tab and selects it.
 * Select and Show then fill the explorer bar through SetOptionLists and reload data when due. Each
 * explorer-bar entry except Buscar and the grid moves, and each handled key, goes through
 * RunAction, so its call is named. Close asks ConfirmDiscard, lets OnClose refuse, saves the grid
 * layout and schedules the page's deletion; the destructor also tries the save, but layoutSaved_
 * keeps it to once.
 */
#include "shell/frmfolder.h"

#include <QKeyEvent>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "core/interaction.h"
#include "core/runinfo.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/dataconnection.h"
#include "framework/dataset.h"
#include "shell/frmmainmaster.h"
#include "shell/menutable.h"
#include "shell/settings.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

TFormFolder::TFormFolder(QWidget* parent) : TTabsFolderPage(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

TFormFolder::~TFormFolder() {
    // Does nothing when Close already saved the layout or the page never opened.
    saveGridLayout();
    // The page's objects end last first.
    while (!aComponents.empty()) aComponents.pop_back();
    lOpen = false;
}

TFrmMainMaster* TFormFolder::oFrmMain() const { return mainForm(); }

TFormFolder* TFormFolder::New(TTabsFolder* tabs, TTabsFolderPage* after) {
    tabs_ = tabs;
    oFolderPage = after;
    EnsureCreated();  // CreateForm, then OnInitialize

    // The main data set opens on the company connection when the page has not opened it.
    if (oRSMain && !oRSMain->IsOpen() && oRSMain->IsMemory() && (!cRSMainSql.empty() || !cRSMainTable.empty())) {
        if (DataConnection* c = oFrmMain() ? oFrmMain()->oDSEmp() : nullptr) {
            if (!cRSMainSql.empty())
                oRSMain->OpenQuery(*c, cRSMainSql);
            else
                oRSMain->OpenTable(*c, cRSMainTable);
        }
    }

    if (oBrowse) {
        // Handlers the page already set are kept; only missing ones get these defaults.
        if (!oBrowse->OnDblClick) oBrowse->OnDblClick = [this] { RunAction("EditRecord", [this] { EditRecord(); }); };
        if (!oBrowse->OnKeyDown)
            oBrowse->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) { return WMKeyDown(key, m); };
        // The layout is keyed by the caption, so pages with the same caption share one saved
        // layout; an empty saved state leaves the grid as built.
        cBrwIniTag = UserSettings::brwKey(Caption());
        std::string state = UserSettings().brwCoors(Caption());
        if (!state.empty()) oBrowse->RestoreState(state);
        oBrowse->setVisible(true);
        // A grid the page did not place fills it, 5 pixels from each side.
        if (!layout()) {
            auto* v = new QVBoxLayout(this);
            v->setContentsMargins(5, 5, 5, 5);
            v->addWidget(oBrowse);
        }
    }

    // The tab goes after the page given, when it is one of the tab control's.
    if (tabs_) {
        // An `after` that is not one of this tab control's pages is passed on as nullptr.
        tabs_->AddPage(this, after && tabs_->indexOf(after) >= 0 ? after : nullptr);
        if (oFrmMain()) oFrmMain()->ShowControls();
    }
    lOpen = true;
    Select();
    return this;
}

void TFormFolder::Select() {
    // When the page is already current no tab change happens, so lNeedRefresh is set and Show is
    // called directly; otherwise the tab control's change does the showing.
    if (tabs_ && tabs_->currentWidget() != this) {
        tabs_->setCurrentWidget(this);  // the tab control's change shows the page
    } else {
        lNeedRefresh = true;
        Show();
    }
    setFocus();
}

void TFormFolder::Show() {
    SetOptionLists();
    RefreshIfBooksChanged();
    // A reload on show needs all three: the main window's auto-refresh on, lNeedRefresh set, and
    // the data set open.
    if (oFrmMain() && oFrmMain()->lAutoRefresh && lNeedRefresh && oRSMain && oRSMain->IsOpen()) SetData();
}

void TFormFolder::RefreshIfBooksChanged() {
    if (!lListsBooks || !lOpen || lClosing) return;
    DataConnection* c = oFrmMain() ? oFrmMain()->oDSEmp() : nullptr;
    if (!c) return;
    // The connection's own writes, and the commits of every other one.
    const std::int64_t escritas = c->totalChanges(), version = c->dataVersion();
    // The first look (booksSeen_ still -1) only records the counters. Seen 40 writes and version
    // 7, now 42 and 7, reloads; still 40 and 7 does not.
    if (booksSeen_ >= 0 && (escritas != booksSeen_ || version != versionSeen_)) SetData();
    // A reload only reads: what it sees now is what the page shows.
    booksSeen_ = c->totalChanges();
    versionSeen_ = c->dataVersion();
}

void TFormFolder::SetData() {
    if (oRSMain && oRSMain->IsOpen()) {
        // With a grid, the grid's Refresh is used instead of the data set's own.
        if (oBrowse)
            oBrowse->Refresh();
        else
            oRSMain->Refresh();
    }
    // Cleared even when nothing was open to refresh.
    lNeedRefresh = false;
}

void TFormFolder::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // Only a page whose top-level window is the main window fills the bar; a page in any other
    // window leaves it as it is.
    if (!main || !main->oExpBar || window() != main) return;
    main->oExpBar->oOpManten->Clear();
    main->oExpBar->oOpProcs->Clear();
    TOptionList* other = main->oExpBar->oOpOther;
    other->Clear();
    other->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    other->AddItem(ansi(u8"&Cerrar pestaña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

void TFormFolder::SetBasicOptionLists(bool withDefault, bool withRefresh) {
    TFrmMainMaster* main = oFrmMain();
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    m->AddItem(ansi(u8"&Añadir"), 1, [this] { RunAction("AddRecord", [this] { AddRecord(); }); });
    m->AddItem("&Editar", 2, [this] { RunAction("EditRecord", [this] { EditRecord(); }); });
    m->AddItem("&Suprimir", 3, [this] { RunAction("DeleteRecord", [this] { DeleteRecord(); }); });
    // Buscar and the two grid moves are called directly, outside RunAction, and do nothing without
    // a grid.
    m->AddItem("&Buscar", 4, [this] { CHANGEBROWSEFILTER(oBrowse); });
    m->AddItem("Ir al primer registro", 8, [this] {
        if (oBrowse) oBrowse->GoTop();
    });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] {
        if (oBrowse) oBrowse->GoBottom();
    });
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    r->AddItem("&Previsualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    r->AddItem("Exportar a E&xcel", 3, [this] { RunAction("ExcelReport", [this] { ExcelReport(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    // TFldUsuarios passes (false, true): no default entry, but Refrescar datos, then Ayuda and
    // Cerrar pestaña.
    if (withDefault) {
        o->AddItem("Establecer como defecto", 4, [this] { RunAction("SetDefault", [this] { SetDefault(); }); });
        o->AddSeparator();
    }
    if (withRefresh) o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"&Cerrar pestaña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

void TFormFolder::Ayuda() {
    if (oFrmMain()) oFrmMain()->ShowHelp(nHelpId);
}

void TFormFolder::Pendiente() { tallyra::Pendiente(); }

void TFormFolder::RunAction(const char* action, const std::function<void()>& run) {
    // The CallSite object stays in scope until run returns.
    CallSite site(className(this) + ":" + action);
    run();
}

bool TFormFolder::ConfirmDiscard() {
    // Already agreed, or nothing unsaved, answers true without asking; otherwise the page is
    // brought to the front first so the user sees what would be lost.
    if (discardConfirmed_ || !HasUnsavedChanges()) return true;
    if (tabs_ && tabs_->indexOf(this) >= 0) tabs_->setCurrentWidget(this);
    discardConfirmed_ = lDiscardDefaultNo ? interaction().noYes(cMsgDescartar, Caption())
                                          : interaction().yesNo(cMsgDescartar, Caption());
    return discardConfirmed_;
}

bool TFormFolder::Close() {
    // A Close reached while lClosing is already set skips the question.
    if (!lClosing && !ConfirmDiscard()) return false;
    lClosing = true;
    // A refusal clears both flags, so the next attempt asks again.
    if (OnClose && !OnClose(*this)) {
        lClosing = false;
        discardConfirmed_ = false;  // asked again at the next attempt
        return false;
    }
    saveGridLayout();
    // Closed now, though the page itself goes at the next turn of the event loop.
    lOpen = false;
    TFrmMainMaster* main = oFrmMain();
    TTabsFolder* tabs = tabs_;
    // The tab is removed and the page hidden before deleteLater; when that was the last tab the
    // main window hides its controls.
    if (tabs && tabs->indexOf(this) >= 0) tabs->removeTab(tabs->indexOf(this));
    emit closed(this);
    hide();
    deleteLater();
    if (tabs && tabs->count() == 0 && main) main->HideControls();
    return true;
}

bool TFormFolder::WMKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag is dropped so keypad Enter and Delete count as unmodified keys.
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_F4 && modifiers == Qt::ControlModifier) {
        RunAction("Close", [this] { Close(); });
        return true;
    }
    // After Control+F4, any key held with Shift, Control or Alt is left to the caller.
    if (modifiers != Qt::NoModifier) return false;
    switch (key) {
        case Qt::Key_F5: RunAction("SetData", [this] { SetData(); }); return true;
        case Qt::Key_Insert: RunAction("AddRecord", [this] { AddRecord(); }); return true;
        case Qt::Key_Delete: RunAction("DeleteRecord", [this] { DeleteRecord(); }); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: RunAction("EditRecord", [this] { EditRecord(); }); return true;
        default: return false;
    }
}

void TFormFolder::keyPressEvent(QKeyEvent* e) {
    // Keys that reach the page itself (its controls keep their own keys).
    if (!WMKeyDown(e->key(), e->modifiers())) TTabsFolderPage::keyPressEvent(e);
}

void TFormFolder::resizeEvent(QResizeEvent* e) {
    TTabsFolderPage::resizeEvent(e);
    // The size type passed to OnSize is always 0.
    if (OnSize) OnSize(*this, 0, width(), height());
}

void TFormFolder::focusInEvent(QFocusEvent* e) {
    TTabsFolderPage::focusInEvent(e);
    // The focus goes on to the page's active control.
    if (oBrowse && oBrowse->isVisible()) oBrowse->setFocus();
}

void TFormFolder::InsertComponent(std::shared_ptr<void> component) {
    // The same pointer is never added twice, so each component is held once.
    if (std::find(aComponents.begin(), aComponents.end(), component) == aComponents.end())
        aComponents.push_back(std::move(component));
}

void TFormFolder::RemoveComponent(const void* component) {
    // Matches by address and removes every entry holding it.
    aComponents.erase(std::remove_if(aComponents.begin(), aComponents.end(),
                                     [&](const std::shared_ptr<void>& c) { return c.get() == component; }),
                      aComponents.end());
}

void TFormFolder::saveGridLayout() {
    // Saves at most once per page, only with a grid and while open; Close saves before clearing
    // lOpen, so the destructor's call finds nothing to do.
    if (layoutSaved_ || !oBrowse || !lOpen) return;
    layoutSaved_ = true;
    UserSettings().setBrwCoors(Caption(), oBrowse->SaveState());
}

}  // namespace tallyra
