#include "shell/frmmainmaster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/form.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "shell/calculator.h"
#include "shell/derechos.h"
#include "shell/frmabout.h"
#include "shell/frmfolder.h"
#include "shell/menutable.h"
#include "shell/pagefuncs.h"
#include "shell/shellcompanyui.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {
TFrmMainMaster* theMainForm = nullptr;
}

TFrmMainMaster* mainForm() { return theMainForm; }

bool SOLOLECTURA(bool show) { return theMainForm ? theMainForm->SoloLectura(show) : false; }

void CLICKNEXTBUTTON() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !focused->parentWidget()) return;
    // The control after the focused one among its siblings, in creation order.
    const QObjectList& siblings = focused->parentWidget()->children();
    int at = siblings.indexOf(focused);
    for (int i = at + 1; at >= 0 && i < siblings.size(); ++i) {
        auto* next = qobject_cast<QWidget*>(siblings[i]);
        if (!next) continue;
        auto* button = qobject_cast<QAbstractButton*>(next);
        if (button && button->isEnabled()) button->click();
        return;
    }
}

TFrmMainMaster::TFrmMainMaster(MainLifecycle::ServicesFactory factory, UserSettings settings, QWidget* parent)
    : QMainWindow(parent), lifecycle_(*this, std::move(factory), std::move(settings)) {
    theMainForm = this;
    setWindowTitle(toQString(mainWindowTitle(false, "", 0, false)));
}

TFrmMainMaster::~TFrmMainMaster() {
    if (keysInstalled_) qApp->removeEventFilter(this);
    if (!closed_) FormClose();
    if (theMainForm == this) theMainForm = nullptr;
}

// Start-up and shutdown --------------------------------------------------------------

void TFrmMainMaster::FormInitialize(const std::vector<std::string>& args) {
    // A data root that could not be set up was explained; the program ends.
    if (!lifecycle_.start(args)) {
        startFailed_ = true;
        return;
    }
    takeSettings();
}

void TFrmMainMaster::takeSettings() {
    const MainWindowSettings& s = lifecycle_.settings;
    cPrinter = s.cPrinter;
    nAutoScale = s.nAutoScale;
    lAutoScale = s.lAutoScale;
    lAutoRefresh = s.lAutoRefresh;
    lReportPijama = s.lReportPijama;
}

void TFrmMainMaster::giveSettings() {
    MainWindowSettings& s = lifecycle_.settings;
    s.cPrinter = cPrinter;
    s.nAutoScale = nAutoScale;
    s.lAutoScale = lAutoScale;
    s.lAutoRefresh = lAutoRefresh;
    s.lReportPijama = lReportPijama;
}

void TFrmMainMaster::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (splash_) splash_->close();
    giveSettings();
    lifecycle_.shutdown();
}

void TFrmMainMaster::closeEvent(QCloseEvent* e) {
    // A page that refuses to close (a user process still running, which the
    // refusal asks to stop) keeps the window and the data services alive.
    if (!closed_) {
        CloseTabs();
        if (oFolder && oFolder->count() > 0) {
            e->ignore();
            return;
        }
    }
    FormClose();
    if (help_) help_->close();
    e->accept();
}

// Forwarders ------------------------------------------------------------------------------

DataConnection* TFrmMainMaster::oDSEmp() const { return services() ? services()->oDSEmp() : nullptr; }
bool TFrmMainMaster::IsEmpresaActiva() const { return services() && services()->HayEmpresaActiva(); }
bool TFrmMainMaster::lUserAdmin() const { return services() && services()->lUserAdmin(); }
bool TFrmMainMaster::lUserSuper() const { return services() && services()->lUserSuper(); }
bool TFrmMainMaster::lUserReadOnly() const { return !services() || services()->lUserReadOnly(); }
bool TFrmMainMaster::lUserNoExport() const { return !services() || services()->lUserNoExport(); }

TMyDataSource* TFrmMainMaster::oDSGeneral() const { return services() ? services()->oDSGeneral() : nullptr; }
std::string TFrmMainMaster::cLoginName() const { return services() ? services()->cLoginName() : std::string(); }
std::string TFrmMainMaster::cRootDir() const { return services() ? services()->cRootDir() : std::string(); }
std::string TFrmMainMaster::cDataDir() const { return services() ? services()->cDataDir() : std::string(); }
std::string TFrmMainMaster::cScriptDir() const { return services() ? services()->cScriptDir() : std::string(); }
std::string TFrmMainMaster::cUserFile() const { return services() ? services()->cUserFile() : std::string(); }
std::string TFrmMainMaster::cIniFile() const { return services() ? services()->cIniFile() : std::string(); }

bool TFrmMainMaster::SetDefault(const DataSet* ds) {
    if (!ds || !services() || ds->TableName().empty()) return false;
    return services()->EstablecerDefecto(*ds);
}

// Pages ----------------------------------------------------------------------------------------

TTabsFolderPage* TFrmMainMaster::OpenFolderPage(std::string_view name, bool reuse, bool needsCompany) {
    if (needsCompany && !IsEmpresaActiva()) {
        interaction().info("Debe seleccionar primero una empresa", "");
        return nullptr;
    }
    std::string key = upperAscii(name);
    auto entry = std::find_if(aFldPages.begin(), aFldPages.end(), [&](auto& e) { return e.first == key; });
    // A page still open: on the tab control and not closed (a closed one is
    // deleted only at the next turn of the event loop).
    if (reuse && entry != aFldPages.end() && entry->second && oFolder->indexOf(entry->second) >= 0) {
        auto* f = qobject_cast<TFormFolder*>(entry->second.data());
        if (!f || f->lOpen) {
            if (f)
                f->Select();
            else
                oFolder->setCurrentWidget(entry->second);
            return entry->second;
        }
    }
    TTabsFolderPage* page = createPage(key, oFolder);
    if (!page) {
        // A page this build does not have yet.
        Pendiente();
        return nullptr;
    }
    if (auto* f = qobject_cast<TFormFolder*>(page)) {
        f->New(oFolder);
    } else {
        page->EnsureCreated();
        oFolder->AddPage(page);
        ShowControls();
        oFolder->setCurrentWidget(page);
    }
    if (reuse) {
        if (entry != aFldPages.end())
            entry->second = page;
        else
            aFldPages.emplace_back(key, page);
    }
    return page;
}

void TFrmMainMaster::HideControls() {
    if (oSplBar) oSplBar->hide();
    if (oGbNota) oGbNota->show();
}

void TFrmMainMaster::ShowControls() {
    if (oGbNota) oGbNota->hide();
    if (oSplBar && !oSplBar->isVisible()) {
        oSplBar->show();
        // The explorer bar at its width (not its contents' wider hint) once
        // the splitter has been laid out.
        QTimer::singleShot(0, this, [this] { setSplitterPosition(splitterLeft_); });
    }
}

void TFrmMainMaster::CloseTab(int index) {
    TTabsFolderPage* page = oFolder ? oFolder->Page(index) : nullptr;
    if (!page) return;
    if (auto* f = qobject_cast<TFormFolder*>(page)) {
        f->Close();
        return;
    }
    if (page->Close()) {
        oFolder->removeTab(oFolder->indexOf(page));
        if (oFolder->count() == 0) HideControls();
    }
}

void TFrmMainMaster::CloseTabs() {
    // Every page holding unsaved work asks first: a "No" keeps all the pages.
    auto olvida = [this] {
        for (int i = 0; oFolder && i < oFolder->count(); ++i)
            if (auto* f = qobject_cast<TFormFolder*>(oFolder->Page(i))) f->ForgetDiscard();
    };
    for (int i = 0; oFolder && i < oFolder->count(); ++i)
        if (auto* f = qobject_cast<TFormFolder*>(oFolder->Page(i)); f && !f->ConfirmDiscard()) {
            olvida();
            return;
        }
    while (oFolder && oFolder->count() > 0) {
        int before = oFolder->count();
        CloseTab(0);
        if (oFolder->count() == before) {  // the page refused: the others stay as they are
            olvida();
            break;
        }
    }
    // Pages go at the next turn of the event loop; they are gone from the tabs now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (oFolder && oFolder->count() == 0) HideControls();
}

void TFrmMainMaster::CloseForms() {
    for (;;) {
        QWidget* last = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && qobject_cast<TForm*>(w)) last = w;
        if (!last || !last->close()) return;
    }
}

// Guards ----------------------------------------------------------------------------------------

bool TFrmMainMaster::ChkEmpresaActiva() {
    if (IsEmpresaActiva()) return true;
    interaction().info("Debe seleccionar primero una empresa", "");
    return false;
}

bool TFrmMainMaster::SoloLectura(bool show) { return !compruebaDerecho(services(), Derecho::Escritura, show); }
bool TFrmMainMaster::ChkAdmin() { return compruebaDerecho(services(), Derecho::Administrador); }
bool TFrmMainMaster::ChkSuper() { return compruebaDerecho(services(), Derecho::SuperUsuario); }
bool TFrmMainMaster::ChkRecepcion() { return compruebaDerecho(services(), Derecho::Recepcion); }
bool TFrmMainMaster::ChkExportacion() { return compruebaDerecho(services(), Derecho::Exportacion); }

// Help, about, calculator ---------------------------------------------------------------------------

namespace {
// The help window; Esc closes it, as it closes every other window of the program.
class HelpViewer : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(e);
    }
};
}  // namespace

std::string TFrmMainMaster::HelpFile() {
    std::string title = fromQString(QApplication::applicationName());
    if (title.empty()) title = "Tallyra";
    return pathToAnsi(deliveredPath(std::filesystem::path("help") / ansiToPath(title + ".html")));
}

namespace {

// The help is a dialog-type window of the window it was asked from: only
// such a window carries its transient parent to the window manager, which
// then keeps it above that window (a window of its own dropped behind the
// main window at the first click there). It keeps a whole title bar.
constexpr Qt::WindowFlags kHelpWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// The top of a dialog's lowest push button (its "Aceptar" and "Cancelar"),
// on the screen; -1 when it shows none.
int buttonsTop(const QWidget* dialog) {
    int top = -1;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->window() == dialog && b->isVisible()) top = std::max(top, b->mapToGlobal(QPoint(0, 0)).y());
    return top;
}

}  // namespace

void TFrmMainMaster::ShowHelp(int helpId) {
    // A modal dialog blocks every window but its own: help asked for while
    // one is open is a window of that dialog, usable while the dialog stays.
    if (help_ && !helpWindow()) help_ = nullptr;  // one going away
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner || owner == help_) owner = this;
    if (help_ && help_->parentWidget() != owner) giveHelpTo(owner);
    if (!help_) {
        std::string file = HelpFile();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ansiToPath(file), ec)) {
            interaction().warning(ansi(u8"No se encontró el fichero de ayuda:") + "\r\n\r\n" + file, "");
            return;
        }
        auto* viewer = new HelpViewer(owner);
        viewer->setWindowFlags(kHelpWindowFlags);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setOpenExternalLinks(true);
        viewer->setWindowTitle(QStringLiteral("Ayuda de Tallyra"));
        viewer->setSource(QUrl::fromLocalFile(pathToQString(file)));
        viewer->resize(800, 600);
        fitToScreen(viewer);
        // Over a dialog it goes beside it where the screen has room, so that
        // the dialog's fields and its buttons stay in view. The frame the
        // window manager gives the help is only estimated until it shows (a
        // dialog's title bar may be lower than the help's): a few pixels
        // apart.
        if (owner != this) {
            constexpr int kApart = 8;
            const QScreen* s = owner->screen();
            const QSize decoration = windowDecoration(viewer);
            const int botones = buttonsTop(owner);
            const QRect place =
                s ? placeBeside(s->availableGeometry(),
                                owner->frameGeometry().marginsAdded(QMargins(kApart, kApart, kApart, kApart)),
                                viewer->size() + decoration, botones < 0 ? -1 : botones - kApart)
                  : QRect();
            if (!place.isNull()) {
                viewer->resize(place.size() - decoration);
                viewer->move(place.topLeft());
            }
        }
        help_ = viewer;
    }
    // The topics are the help file's anchors named by their numbers; the
    // contents are at the top.
    if (helpId != 0) {
        helpWindow()->scrollToAnchor(QString::number(helpId));
    } else {
        helpWindow()->verticalScrollBar()->setValue(0);
    }
    helpTopic_ = helpId;
    help_->show();
    help_->raise();
}

void TFrmMainMaster::giveHelpTo(QWidget* owner) {
    // Where the person put it: the frame's place, which a new parent resets.
    const QPoint at = help_->pos();
    const QSize size = help_->size();
    help_->setParent(owner, kHelpWindowFlags);
    help_->resize(size);
    help_->move(at);
    help_->show();
    // A new parent makes a new window, which the window manager may place
    // anew (centred on the dialog) whatever place it asks for: the event
    // filter puts it back once.
    helpPlace_ = at;
    helpPlaced_.start();
}

QWidget* TFrmMainMaster::helpOwnerAfter(QWidget* leaving) {
    for (QWidget* p = leaving->parentWidget(); p; p = p->parentWidget()) {
        p = p->window();
        if (p == this) break;
        if (p->isVisible()) return p;
    }
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != leaving && modal != help_ && modal->isVisible() ? modal : this;
}

void TFrmMainMaster::FrmAbout(bool splash) {
    if (!splash) {
        TFrmAbout about(this);
        about.ShowModal();
        return;
    }
    // The splash: the window stays disabled while the box shows; the timer,
    // a click or a key closes it and the window is enabled again.
    setEnabled(false);
    auto* about = new TFrmAbout(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->StartSplash(5000);
    connect(about, &QObject::destroyed, this, [this] { setEnabled(true); });
    connect(about, &QDialog::finished, this, [this] {
        setEnabled(true);
        show();
    });
    splash_ = about;
    about->Show();
}

void TFrmMainMaster::Calculadora() {
    TFrmCalculadora calc(QApplication::activeWindow() ? QApplication::activeWindow() : this);
    calc.ShowModal();
}

// Keys ------------------------------------------------------------------------------------------------

bool TFrmMainMaster::RunCommand(std::string_view) { return false; }

bool TFrmMainMaster::WMKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        std::string_view command = controlLetterCommand(static_cast<char>('A' + (key - Qt::Key_A)));
        if (command.empty()) return false;
        if (command != "-") RunCommand(command);
        return true;
    }
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (key == Qt::Key_F1) {
        // The topic of the page the focus is on; else the contents.
        ShowHelp(focusedPageHelpId());
        return true;
    }
    if (key == Qt::Key_Escape && oFolder && oFolder->currentIndex() >= 0) {
        CloseTab(oFolder->currentIndex());
        return true;
    }
    return false;
}

bool TFrmMainMaster::WMSysKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier) || !oFolder) return false;
    if (key == Qt::Key_Left) {
        oFolder->SelectPrevious();
        return true;
    }
    if (key == Qt::Key_Right) {
        oFolder->SelectNext();
        return true;
    }
    return false;
}

bool TFrmMainMaster::eventFilter(QObject* watched, QEvent* event) {
    if (help_ && watched->isWidgetType()) {
        QWidget* owner = help_->parentWidget();
        // Closing the help goes back to the window it was asked from.
        if (watched == help_ && event->type() == QEvent::Close && owner && owner->isVisible()) {
            QTimer::singleShot(0, owner, [owner] {
                owner->raise();
                owner->activateWindow();
            });
        }
        // Placed elsewhere by the window manager just after it was handed over.
        if (watched == help_ && event->type() == QEvent::Move && helpPlace_) {
            if (helpPlaced_.elapsed() > 2000) {
                helpPlace_.reset();
            } else if (help_->pos() != *helpPlace_) {
                const QPoint at = *helpPlace_;
                helpPlace_.reset();
                QTimer::singleShot(0, help_, [help = help_, at] {
                    if (help) help->move(at);
                });
            }
        }
        // The dialog it belonged to goes: the help stays, with the dialog
        // still open under it, else with the main window.
        if (watched == owner && owner != this && event->type() == QEvent::Hide) giveHelpTo(helpOwnerAfter(owner));
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return QMainWindow::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    auto* w = static_cast<QWidget*>(watched);
    Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    // Program-wide keys, in every window.
    if (mods == Qt::NoModifier && k->key() == Qt::Key_F2) {
        CLICKNEXTBUTTON();
        return true;
    }
    if (mods == Qt::NoModifier && k->key() == Qt::Key_F7) {
        Calculadora();
        return true;
    }
    if (w->window() != this) {
        // Dialogs show their own help topic (the contents when they have none).
        if (mods == Qt::NoModifier && k->key() == Qt::Key_F1) {
            if (auto* f = qobject_cast<TForm*>(w->window())) {
                ShowHelp(f->nHelpId);
                return true;
            }
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (!isEnabled()) return QMainWindow::eventFilter(watched, event);
    if (mods & Qt::AltModifier) return WMSysKeyDown(k->key(), mods) || QMainWindow::eventFilter(watched, event);
    // Escape held down closes one page, not every tab after it.
    if (k->key() == Qt::Key_Escape && k->isAutoRepeat()) return QMainWindow::eventFilter(watched, event);
    return WMKeyDown(k->key(), mods) || QMainWindow::eventFilter(watched, event);
}

// MainWindowPort -------------------------------------------------------------------------------------------

QTextBrowser* TFrmMainMaster::helpWindow() const { return qobject_cast<QTextBrowser*>(help_.data()); }

int TFrmMainMaster::focusedPageHelpId() const {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == this) break;
        if (auto* page = qobject_cast<TTabsFolderPage*>(w)) return page->nHelpId;
    }
    return 0;
}

void TFrmMainMaster::restoreWindowState(const std::string& state) {
    // A state that does not restore (damaged, or written by something else)
    // places the window as when there is none.
    if (!restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(state)))) {
        placeDefault();
        return;
    }
    // Saved on another screen, or before the forms were scaled up: it must fit this one.
    fitToScreen(this);
}

void TFrmMainMaster::setSplitterPosition(int left) {
    // The explorer bar never takes more than half the screen (a stored value
    // from elsewhere would hide the pages): such a value is dropped, and not
    // written back at exit.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const int most = s ? s->availableGeometry().width() / 2 : 2000;
    if (left <= 0 || left > most) return;
    splitterLeft_ = left;
    if (oSplBar && oSplBar->count() == 2) {
        int total = std::max(oSplBar->width(), left + 200);
        oSplBar->setSizes({left, total - left});
    }
}

void TFrmMainMaster::placeDefault() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) {
        resize(1024, 768);
        return;
    }
    // 1024 x 768 centred with the frame the window manager adds (its title
    // bar inside the screen too); the client area is what is asked for, so
    // the frame goes around it wherever the window manager puts frames.
    setGeometry(firstWindowGeometry(s->availableGeometry(), QSize(1024, 768), windowFrameMargins(this)));
    // A small screen: the pages need all of it (and that place is kept when
    // the user restores the window).
    if (startsMaximized(s->geometry().size())) setWindowState(QWidget::windowState() | Qt::WindowMaximized);
}

std::vector<std::string> TFrmMainMaster::printers() {
    std::vector<std::string> out;
    for (const QString& p : QPrinterInfo::availablePrinterNames()) out.push_back(fromQString(p));
    return out;
}

std::string TFrmMainMaster::currentPrinter() { return fromQString(QPrinterInfo::defaultPrinterName()); }

void TFrmMainMaster::applyScaling(bool, double) {
    // The scale is the application's from its creation (see startupScaleFactor):
    // a change made in the settings dialog takes effect at the next start.
}

void TFrmMainMaster::installHelpAndKeys() {
    if (keysInstalled_) return;
    keysInstalled_ = true;
    qApp->installEventFilter(this);
}

void TFrmMainMaster::setUserProcs(const std::vector<std::string>&, const std::vector<ProcFile>&) {}

void TFrmMainMaster::showInternalButton(bool) {}

void TFrmMainMaster::updateTitle() {
    ShellServices* s = services();
    bool open = s && s->HayEmpresaActiva();
    everOpened_ = everOpened_ || open;
    setWindowTitle(toQString(mainWindowTitle(open, open ? s->FicheroEmpresa() : "", open ? s->Periodo() : 0,
                                             everOpened_)));
}

CompanyUi* TFrmMainMaster::companyUi() {
    if (!companyUi_) companyUi_ = std::make_unique<ShellCompanyUi>(*this);
    return companyUi_.get();
}

std::string TFrmMainMaster::windowState() { return saveGeometry().toBase64().toStdString(); }

namespace {
std::function<void()>& notesWindowSaver() {
    static std::function<void()> saver;
    return saver;
}
}  // namespace

void setNotesWindowSaver(std::function<void()> saver) { notesWindowSaver() = std::move(saver); }

void TFrmMainMaster::saveNotesWindow() {
    if (notesWindowSaver()) notesWindowSaver()();
}

int TFrmMainMaster::splitterPosition() {
    if (oSplBar && oSplBar->count() == 2 && oSplBar->isVisible()) splitterLeft_ = oSplBar->sizes().value(0);
    return splitterLeft_;
}

}  // namespace tallyra
