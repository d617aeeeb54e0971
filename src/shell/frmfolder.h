// The tab page base (TFormFolder): a page of the main window that usually
// shows one table or query in a grid, with the standard actions (add, edit,
// delete, print, preview, spreadsheet, make default) reached from the
// explorer bar and from the grid's keys, the main data set opened on the
// company connection, and the grid's column layout kept per user.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/form.h"

namespace tallyra {

class DataSet;
class TBrowse;
class TFrmMainMaster;
class TTabsFolder;

class TFormFolder : public TTabsFolderPage {
    Q_OBJECT
public:
    explicit TFormFolder(QWidget* parent = nullptr);
    ~TFormFolder() override;

    // The main window (the application's main form).
    TFrmMainMaster* oFrmMain() const;

    TBrowse* oBrowse = nullptr;  // the page's grid (optional)
    DataSet* oRSMain = nullptr;  // the page's main data set (optional)
    // What the main data set opens on the company connection when the page
    // has not opened it itself: a query, else a table.
    std::string cRSMainSql;
    std::string cRSMainTable;
    QPointer<TTabsFolderPage> oFolderPage;  // the page this page's tab follows
    std::vector<std::shared_ptr<void>> aComponents;  // ended last first with the page
    bool lOpen = false;
    bool lClosing = false;
    bool lNeedRefresh = false;
    // Set by the pages that list what the books hold (journal lines,
    // invoices, effects, the bank rules): shown again after the company's
    // file was written elsewhere, they reload (RefreshIfBooksChanged).
    bool lListsBooks = false;
    std::string cBrwIniTag;  // settings key of the grid layout

    // Page actions; each page implements those it offers.
    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DeleteRecord() {}
    virtual void PrintReport() {}
    virtual void PreviewReport() {}
    virtual void ExcelReport() {}
    virtual void SetDefault() {}
    // Refreshes the main data set when it is open; clears lNeedRefresh.
    virtual void SetData();
    // Fills the main window's explorer-bar lists for this page (default:
    // only "A&yuda" and "&Cerrar pestaña").
    virtual void SetOptionLists();
    // The standard lists; most pages call it with their two flags.
    void SetBasicOptionLists(bool withDefault = false, bool withRefresh = false);
    void Ayuda();
    void Pendiente();
    // Runs one of the page's actions with its call site named for the error
    // log ("TFldUsuarios:AddRecord").
    void RunAction(const char* action, const std::function<void()>& run);

    // Creates the page on the tab control, after `after` when given: builds
    // the controls, opens the main data set, sets up the grid and selects
    // the page. Answers the page.
    TFormFolder* New(TTabsFolder* tabs, TTabsFolderPage* after = nullptr);
    // Closes the page unless its close handler refuses; false when kept.
    // A page holding unsaved work asks first (shown while it asks).
    bool Close();
    // Asks whether the typed work the page would lose by closing now
    // (HasUnsavedChanges) may go: once, until the page stays open after all
    // (ForgetDiscard); true when there is none. A page that cannot close
    // now (a process running) answers false.
    virtual bool ConfirmDiscard();
    // That question, and whether "No" is its default answer.
    std::string cMsgDescartar = msgDescartarCambios();
    bool lDiscardDefaultNo = false;
    void ForgetDiscard() { discardConfirmed_ = false; }
    void Select();
    // Each time the page becomes the shown one.
    void Show();
    // A page that lists the books reloads (SetData) when the company's file
    // was written since it last looked, through the program's connection or
    // by anyone else (another copy of the program, a user process); its tab
    // shown, or the main window back from one of its commands, ask it.
    void RefreshIfBooksChanged();
    // The grid's and the page's keys: Control+F4 close, F5 SetData, Insert
    // AddRecord, Delete DeleteRecord, Enter EditRecord. True when consumed.
    bool WMKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void InsertComponent(std::shared_ptr<void> component);
    void RemoveComponent(const void* component);

    // Size changes: size type (0), client width and height.
    std::function<int(TFormFolder&, int, int, int)> OnSize;

    TTabsFolder* tabs() const { return tabs_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void saveGridLayout();
    TTabsFolder* tabs_ = nullptr;
    bool layoutSaved_ = false;
    bool discardConfirmed_ = false;  // the user agreed to lose the unsaved work
    std::int64_t booksSeen_ = -1;    // the company connection's changes when last looked
    std::int64_t versionSeen_ = -1;  // and the file's data version (other connections' commits)
};

}  // namespace tallyra
