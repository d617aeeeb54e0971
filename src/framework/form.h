// Forms: the dialog base (`TForm`) and the tab page base (`TTabsFolderPage`)
// that every dialog and page of the program derives from. Both build their
// controls in `CreateForm`, raise an initialize event once built, let a close
// handler veto closing, and take the deferred recalculation message that a
// page posts itself after an edit (handled by `WMFenwix`), so that a grid
// finishes its own edit before the page recalculates.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

class QLayout;
class QPushButton;
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyra {

class DataSet;

// The program's default font name; where it is missing the desktop's sans
// serif stands in.
inline constexpr const char* kDefaultFontName = "Microsoft Sans Serif";
QFont programFont(int pointSize = 0, bool bold = false, std::string_view name = kDefaultFontName);
// Program-wide defaults, once at start-up: the font, the GUI's ask/tell
// interface and Qt's own texts (its dialogs, menus and buttons) in Spanish.
void applyProgramDefaults();
// Loads Qt's Spanish texts once; false when the translations are not installed.
bool installSpanishTranslations();

// The C++ class of a form, page or control without its namespace
// ("TFldUsuarios"), for the error log's call stack.
std::string className(const QObject* o);

// Keeps a window on the screen it opens on: no larger than the screen's
// free area (a saved size from a bigger screen, or a scaled form) and
// wholly inside it. A maximized window is left as it is.
void fitToScreen(QWidget* window);
// The width and height a window's frame adds to it (an estimate until the
// window manager has framed it).
QSize windowDecoration(const QWidget* window);
// The frame's borders on each side, title bar included (the same estimate).
QMargins windowFrameMargins(const QWidget* window);
// Where a first window (no stored place) goes: the client rectangle of a
// window of `wanted` size, centred with its frame in the screen's free area
// and, with that frame, wholly inside it.
QRect firstWindowGeometry(const QRect& available, const QSize& wanted, const QMargins& frame);
// Where a window of `wanted` size (frames included) goes so as not to cover
// `window` in the screen's free `area`: beside it on the side with the most
// room (right or left, else below or above), narrowed to that room down to
// a readable size; else above the window's row of buttons, whose top is
// `buttonsTop` (-1: none). A null rectangle when none of these has room.
QRect placeBeside(const QRect& area, const QRect& window, const QSize& wanted, int buttonsTop = -1);
// Whether a first window starts maximized: on a screen of 1366 x 768 or
// smaller in either direction the program needs all of it.
bool startsMaximized(const QSize& screen);
// A dialog's width that shows its whole caption in the title bar, with the
// bar's icon and buttons.
int captionWidth(const QWidget* window);

// The deferred message: the first user message, 1025, with a value.
class DeferredEvent : public QEvent {
public:
    static constexpr int kMessage = 1025;
    explicit DeferredEvent(long value) : QEvent(type()), value(value) {}
    static QEvent::Type type();
    long value;
};
// Posts the deferred message to a form or page; it arrives once the current
// event (a grid's edit, a key) is finished.
void postDeferred(QObject* target, long value = 0);

// Modal results the program uses.
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;

class TForm;
// The buttons of a wizard at its lower right: `atras` ("Abortar", later
// "Anterior") and `adelante` ("Siguiente", the default), each calling its step.
QLayout* wizardButtons(TForm* form, QPushButton*& atras, QPushButton*& adelante, std::function<void()> onAtras,
                       std::function<void()> onAdelante);

// The question before typed work that is not saved is thrown away.
std::string msgDescartarCambios();

// What a field holds, as far as the person's work goes: equal states mean
// the field was not changed. Bound controls compare by value (an amount
// shown with or without its separators is the same), Qt's own fields by
// what they show; a password field by a digest, so no copy of it is kept.
QVariant fieldState(const QWidget* field);
// The rows of a data set as they are stored (a grid sorted or filtered is
// no change), and a row being typed once it holds anything: work kept in a
// grid, for a form to watch.
QVariant dataSetState(const DataSet& ds);
// Whether a form counts a widget as a field of the person's work by itself:
// an editable text, memo, date or spin box, a tick, a radio button or group,
// a list, a slider, a checkable group, a grid of rows, a list or tree of
// items, or an embedded page.
bool isWorkField(const QWidget* w);

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // Builds the controls; run once, before the first showing.
    virtual void CreateForm() {}
    // The deferred message (see postDeferred).
    virtual void WMFenwix(long value);

    // Shows the form without waiting; centred over its parent form when asked.
    void Show(bool centre);
    void Show() { Show(lCentered); }
    // Shows the form modally and answers its modal result (0 when closed
    // otherwise, or at once when it is shown modally already).
    int ShowModal(bool centre);
    int ShowModal() { return ShowModal(lCentered); }
    // Closes with a modal result (through the close handler, which may refuse).
    void End(int modalResult);
    // Builds the form if it was not built yet (then raises OnInitialize).
    void EnsureCreated();
    // Sizes the form by its layout (unless it was given a size), keeps it on
    // its screen, and places it over its parent form: the left and top edges
    // move by half the difference of the sizes, never to a negative offset.
    void Centre();

    // Binds every data control of the form that names a field and has no data
    // set to `ds`, in creation order; disables the first bound control.
    void AsignaDataset(DataSet* ds);
    bool SetFirstDCDisabled();
    // Checks the bound controls' input (a half-typed date, a bad amount): the
    // first bad control gets the focus and a message; false then.
    bool CheckControls();
    // Writes every bound control to its field.
    void StoreControls();

    void SetCaption(std::string_view ansiCaption);
    std::string Caption() const;
    // Whether the work on the form changed since it was shown: every
    // editable field it holds (text, memo, date, tick, list, radio, spin
    // box, grid of rows, on every tab or wizard step) and every page it
    // embeds (as the page judges its own work, and its fields), unless left out with
    // IgnoreChanges; on a form that keeps no work (lWatchAll false) only
    // the fields bound to a data set and what it watches. Escape, the close
    // box and Alt+F4 ask before throwing it away; "Cancelar" does not,
    // unless lAskOnCancel.
    virtual bool HasUnsavedChanges() const;
    // Takes what the form holds now as unchanged: done each time it shows;
    // a form that saves and stays open calls it after saving.
    void MarkUnchanged();
    // A field whose changes are work the form keeps although it would not
    // count by itself (a read-only field the form fills, a field of a form
    // that keeps no work).
    void WatchChanges(QWidget* field);
    // Work held outside the fields (a grid's rows, a list of marks): its
    // state now, compared as the fields are.
    void WatchChanges(std::function<QVariant()> state);
    // A field, or a group of them, whose changes are no work to keep: a
    // search box, a view of what is stored already.
    void IgnoreChanges(QWidget* w);
    // Asks the question when there is unsaved work; true to go on closing.
    bool ConfirmDiscard();

    int nModalResult = 0;
    bool lCentered = true;
    int nHelpId = 0;  // the help topic F1 shows for this form (0: none)
    // The question before unsaved work goes, and whether "Cancelar" (End
    // with another result than OK) asks it too.
    std::string cMsgDescartar = msgDescartarCambios();
    bool lAskOnCancel = false;
    // The form keeps what the person types in it (an editing dialog).
    // Dialogs that keep nothing (reports, selectors, questions, processes
    // that run on "Aceptar") set it false.
    bool lWatchAll = true;
    std::function<void(TForm&)> OnInitialize;
    // Answers false to keep the form open.
    std::function<bool(TForm&)> OnClose;
    std::function<void(TForm&, long)> OnWMFenwix;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void showEvent(QShowEvent* e) override;

private:
    std::vector<QWidget*> watchedFields() const;
    bool created_ = false;
    bool closing_ = false;
    bool inModal_ = false;
    std::vector<QPointer<QWidget>> watched_;
    std::vector<QPointer<QWidget>> ignored_;
    std::vector<std::function<QVariant()>> watchedStates_;
    std::vector<std::pair<QPointer<QWidget>, QVariant>> unchangedFields_;
    std::vector<QVariant> unchangedStates_;
};

class TTabsFolderPage : public QWidget {
    Q_OBJECT
public:
    explicit TTabsFolderPage(QWidget* parent = nullptr);

    virtual void CreateForm() {}
    virtual void WMFenwix(long value);
    void EnsureCreated();
    // Asks the close handler; when it agrees the page goes (deleted later).
    bool Close();
    // Typed work the page would lose by closing now (a dialog that embeds
    // the page counts it as its own).
    virtual bool HasUnsavedChanges() const { return false; }

    void SetCaption(std::string_view ansiCaption);
    std::string Caption() const;

    int nImage = 0;
    int nHelpId = 0;
    std::function<void(TTabsFolderPage&)> OnInitialize;
    std::function<bool(TTabsFolderPage&)> OnClose;
    std::function<void(TTabsFolderPage&, long)> OnWMFenwix;

signals:
    void closed(TTabsFolderPage* page);

protected:
    bool event(QEvent* e) override;

private:
    bool created_ = false;
};

}  // namespace tallyra
