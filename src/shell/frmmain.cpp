/*
 * The main window. It puts the explorer bar and the page folder in a splitter over a painted
 * background, a note box for when no page is open, and a bar that shows a download's progress.
 * Menus and toolbars are built from tables, and every trigger goes through runEntry, which passes
 * the entry to runMenuEntry with a Port adapter; that adapter opens pages and dialogs and runs
 * commands, looking first in the window's own table and then in the registered ones. A Comandos
 * adapter gives the company file operations a file picker and a progress window. A new version
 * downloads into a hidden temporary file, takes its final name only when complete, and is checked
 * against its SHA-256 before it is started.
 */
#include "shell/frmmain.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSplitter>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "core/interaction.h"
#include "core/runinfo.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/ini.h"
#include "framework/platform.h"
#include "framework/syserror.h"
#include "framework/reportprint.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "services/ficheros.h"
#include "shell/descarga.h"
#include "shell/filefuncs.h"
#include "shell/icons.h"
#include "shell/frmabout.h"
#include "shell/frmconfig.h"
#include "shell/frmfolder.h"
#include "shell/genericdialogs.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

namespace {

// The work area's background: the product picture, faint, in the centre,
// while no page is open (a page's groups would show it through).
class WorkArea : public QWidget {
public:
    using QWidget::QWidget;
    // A QPointer, so a destroyed page area reads as null and the faint picture shows again.
    QPointer<QWidget> pages;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 240, 246));
        if (pages && pages->isVisible()) return;
        QPixmap pm = productPicture(256);
        p.setOpacity(0.12);
        // Centred. For example, an 800x600 area and a picture 256 pixels square draw at (272,
        // 172).
        p.drawPixmap((width() - pm.width()) / 2, (height() - pm.height()) / 2, pm);
    }
};

QString noteText() {
    return toQString(ansi(
        u8"<p><b>Tallyra Local</b> está pensado para el uso exclusivo de <b>un único usuario a la vez</b>.</p>"
        u8"<p>Si varios usuarios utilizan a la vez los mismos datos, el programa se ralentiza "
        u8"considerablemente.</p>"
        u8"<p>Para trabajar con los datos compartidos o en remoto necesita otra edición del producto.</p>"));
}

}  // namespace

namespace {

// A function-local static, so commands can be registered before any window exists.
std::map<std::string, std::function<void(TFrmMain&)>, std::less<>>& registeredCommands() {
    static std::map<std::string, std::function<void(TFrmMain&)>, std::less<>> commands;
    return commands;
}

// The window's own commands; pages and dialogs need none.
using OwnCommand = void (*)(TFrmMain&);
const std::map<std::string, OwnCommand, std::less<>>& ownCommands() {
    // These names win over registered ones of the same name, both when a command runs and when
    // commands are listed.
    static const std::map<std::string, OwnCommand, std::less<>> commands = {
        {"SeleccionarEmpresa", [](TFrmMain& w) { w.SeleccionarEmpresa(); }},
        {"EspecificarImpresora", [](TFrmMain& w) { w.EspecificarImpresora(); }},
        {"Salir", [](TFrmMain& w) { w.close(); }},
        {"ExportMod200", [](TFrmMain& w) { w.ExportMod200(); }},
        {"ProcExternos", [](TFrmMain& w) { w.ProcExternos(); }},
        {"EnvioEmpresa", [](TFrmMain& w) { w.EnvioEmpresa(); }},
        {"RecepcionEmpresa", [](TFrmMain& w) { w.RecepcionEmpresa(); }},
        {"CopiaEmpresa", [](TFrmMain& w) { w.CopiaEmpresa(); }},
        {"Desencriptar", [](TFrmMain& w) { w.Desencriptar(); }},
        {"Calculadora", [](TFrmMain& w) { w.Calculadora(); }},
        {"Ayuda", [](TFrmMain& w) { w.Ayuda(); }},
        {"Manual", [](TFrmMain& w) { w.Manual(); }},
        {"Licencia", [](TFrmMain& w) { w.Licencia(); }},
        {"Soporte", [](TFrmMain& w) { w.Soporte(); }},
        {"Acerca", [](TFrmMain& w) { w.FrmAbout(false); }},
    };
    return commands;
}

// The download's failure, with its reason.
void avisoDescarga(const std::string& motivo) {
    // The reason follows the heading after a blank line, using CRLF line ends as the other
    // messages do.
    interaction().warning(ansi(u8"Error en descarga de nueva versión de Tallyra:") + "\r\n\r\n" + motivo, "");
}

// A long file operation: the window disabled and a progress window over it
// (the busy state on) until the object ends; the copies below report to its
// bar (core/interaction.h).
class VentanaProgreso : public OperacionLarga {
public:
    // The window's enabled state is recorded here and restored later, so the window is not
    // switched on if it was already disabled when the operation began.
    VentanaProgreso(TFrmMain& w, const std::string& titulo) : w_(&w), enabled_(w.isEnabled()) {
        w.setEnabled(false);
        dlg_ = new QDialog(&w, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dlg_->setObjectName(QStringLiteral("oFrmProgreso"));
        dlg_->setWindowTitle(toQString(titulo));
        auto* v = new QVBoxLayout(dlg_);
        auto* label = new QLabel(toQString(titulo), dlg_);
        bar_ = new TProgressBar(dlg_);
        bar_->setMinimumWidth(360);
        v->addWidget(label);
        v->addWidget(bar_);
        // A window of its own stays usable under its disabled owner.
        dlg_->setEnabled(true);
        dlg_->show();
        interaction().repaint();
        // The progress scope is made last, once the bar exists and the dialog has been painted, so
        // the first report lands on a visible bar.
        scope_ = std::make_unique<OperationProgress>(bar_);
    }
    ~VentanaProgreso() override {
        // The scope goes first so nothing reports to the bar after the dialog that owns it is
        // deleted; the window is re-enabled only if it still exists.
        scope_.reset();
        delete dlg_;
        if (w_) w_->setEnabled(enabled_);
    }

private:
    // Declared first, so it is destroyed last and the wait cursor lasts through the whole
    // destructor.
    WaitCursor busy_;
    QPointer<TFrmMain> w_;
    bool enabled_;
    QDialog* dlg_ = nullptr;
    TProgressBar* bar_ = nullptr;
    std::unique_ptr<OperationProgress> scope_;
};

// The caption a menu shows: the shortcut after a tab.
QString menuText(const MenuEntry& e) {
    QString text = toQString(e.caption);
    // For example, caption "Salir" with shortcut "Alt+F4" gives "Salir\tAlt+F4"; the shortcut is
    // read as Latin-1.
    if (!e.shortcut.empty()) text += QLatin1Char('\t') + QString::fromLatin1(e.shortcut.c_str());
    return text;
}

}  // namespace

void registerMainCommand(std::string name, std::function<void(TFrmMain&)> command) {
    // Registering a name again replaces the earlier function; a name that is also in ownCommands
    // still runs the window's own command.
    registeredCommands()[std::move(name)] = std::move(command);
}

bool mainCommandExists(std::string_view name) {
    return ownCommands().count(name) > 0 || registeredCommands().count(name) > 0;
}

class TFrmMain::Comandos : public ComandosPort {
public:
    explicit Comandos(TFrmMain& w) : w_(w) {}
    ShellServices* services() override { return w_.services(); }
    std::string eligeFichero(const EleccionFichero& e) override {
        FileDialogOptions o;
        o.cTitle = e.titulo;
        o.cFilter = e.filtro;
        o.cDefExt = e.extension;
        o.cFolder = e.carpeta;
        // The `guardar` flag chooses between a save dialog and an open dialog; both use the window
        // as parent.
        return e.guardar ? GetSaveFileName(o, &w_) : GetOpenFileName(o, &w_);
    }
    std::string escritorio() override { return desktopFolder(); }
    std::unique_ptr<OperacionLarga> operacionLarga(const std::string& titulo) override {
        return std::make_unique<VentanaProgreso>(w_, titulo);
    }
    // Answers true only when no page is left open after CloseTabs, or when there is no folder.
    bool cierraPaginas() override {
        w_.CloseTabs();
        return !w_.oFolder || w_.oFolder->count() == 0;
    }
    void actualizaTitulo() override { w_.updateTitle(); }

private:
    TFrmMain& w_;
};

class TFrmMain::Port : public MenuPort {
public:
    explicit Port(TFrmMain& w) : w_(w) {}
    ShellServices* services() override { return w_.services(); }
    bool pageExists(std::string_view name) override { return isPageRegistered(name); }
    bool dialogExists(std::string_view className) override { return isDialogRegistered(dialogName(className)); }
    bool commandExists(std::string_view command) override { return w_.HasCommand(command); }
    bool closeCompany() override {
        w_.CloseTabs();
        // A page that refuses to close stops the close of the company, which then stays open.
        if (w_.oFolder && w_.oFolder->count() > 0) return false;  // a page would not close
        if (w_.services()) w_.services()->CerrarEmpresa();
        w_.updateTitle();
        return true;
    }
    void openPage(const MenuTarget& t) override { w_.OpenFolderPage(t.name, t.reuse, t.needsCompany); }
    void openDialog(const MenuTarget& t) override {
        Presets presets;
        // The year field of the dialog starts at the company's fiscal year.
        if (t.presetYear && w_.services()) presets.emplace_back("nPeriodo", w_.services()->Periodo());
        runDialog(t.name, presets);
    }
    void runCommand(std::string_view command) override {
        // Own commands are looked up first; a name found in neither table does nothing.
        if (auto it = ownCommands().find(command); it != ownCommands().end()) {
            it->second(w_);
            return;
        }
        if (auto it = registeredCommands().find(command); it != registeredCommands().end()) it->second(w_);
    }

private:
    // The registry adds the "TFrm" of a dialog class itself.
    static std::string dialogName(std::string_view className) {
        std::string_view n = className;
        // For example, "TFrmDiario" and "tfrmDiario" both give "Diario", while a name that is
        // exactly "TFrm" is kept whole.
        if (n.size() > 4 && upperAscii(n.substr(0, 4)) == "TFRM") n.remove_prefix(4);
        return std::string(n);
    }
    TFrmMain& w_;
};

// port_ and comandos_ are built in the initialiser list, before CreateForm connects the actions
// that use them.
TFrmMain::TFrmMain(MainLifecycle::ServicesFactory factory, UserSettings settings, QWidget* parent)
    : TFrmMainMaster(std::move(factory), std::move(settings), parent),
      port_(std::make_unique<Port>(*this)),
      comandos_(std::make_unique<Comandos>(*this)) {
    QApplication::setWindowIcon(QIcon(productPicture(64)));
    setFont(programFont(8));
    CreateForm();
}

TFrmMain::~TFrmMain() {
    // A download still running ends here, leaving nothing behind.
    if (download_) {
        // Disconnected before the abort, so the finished handler, which touches the window's
        // widgets, does not run during destruction; the partial file is then removed.
        disconnect(download_, nullptr, this, nullptr);
        download_->abort();
    }
    if (partial_) partial_->remove();
}

void TFrmMain::CreateForm() {
    auto* work = new WorkArea(this);
    auto* v = new QVBoxLayout(work);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    oSplBar = new QSplitter(Qt::Horizontal, work);
    oExpBar = new TExplorerBar(oSplBar);
    oFolder = new TTabsFolder(oSplBar);
    oSplBar->addWidget(oExpBar);
    oSplBar->addWidget(oFolder);
    // All extra width goes to the page folder, and neither side can be collapsed to zero.
    oSplBar->setStretchFactor(1, 1);
    oSplBar->setChildrenCollapsible(false);
    v->addWidget(oSplBar, 1);
    // While the splitter is visible, the work area paints only its fill colour.
    work->pages = oSplBar;

    // The note box while no page is open.
    auto* note = new QGroupBox(QStringLiteral("Nota Importante sobre Tallyra Local"), work);
    note->setMaximumWidth(520);
    auto* nv = new QVBoxLayout(note);
    oLabelEx1 = new QLabel(noteText(), note);
    oLabelEx1->setWordWrap(true);
    oLabelEx1->setTextFormat(Qt::RichText);
    nv->addWidget(oLabelEx1);
    note->setStyleSheet(QStringLiteral("QGroupBox { background: white; border: 1px solid #9aa9c0; "
                                       "margin-top: 14px; padding: 8px; font-weight: bold; } "
                                       "QGroupBox::title { subcontrol-origin: margin; left: 8px; }"));
    oGbNota = note;
    // The stretches and the 24-pixel spacings place the note box at the lower right of the work
    // area.
    auto* noteRow = new QHBoxLayout;
    noteRow->addStretch(1);
    noteRow->addWidget(note);
    noteRow->addSpacing(24);
    auto* noteColumn = new QVBoxLayout;
    noteColumn->addStretch(1);
    noteColumn->addLayout(noteRow);
    noteColumn->addSpacing(24);
    v->addLayout(noteColumn);

    // The download bar, shown only while a new version downloads.
    obvDescarga = new QWidget(work);
    auto* dh = new QHBoxLayout(obvDescarga);
    oLabel1 = new QLabel(toQString(ansi(u8"Descarga de una nueva versión de la aplicación en progreso:")),
                         obvDescarga);
    opbDescarga = new QProgressBar(obvDescarga);
    dh->addWidget(oLabel1);
    dh->addWidget(opbDescarga, 1);
    obvDescarga->hide();
    v->addWidget(obvDescarga);
    setCentralWidget(work);

    connect(oFolder, &TTabsFolder::closeTabRequested, this, [this](int i) { CloseTab(i); });
    connect(oFolder, &QTabWidget::currentChanged, this, [this](int i) {
        // Only a page that is already open is marked for refresh and shown again; tabs that are
        // not TFormFolder pages are ignored.
        if (auto* page = qobject_cast<TFormFolder*>(oFolder->widget(i)); page && page->lOpen) {
            page->lNeedRefresh = true;
            page->Show();
        }
    });
    connect(oSplBar, &QSplitter::splitterMoved, this, [this](int pos) { setSplitterPosition(pos); });

    buildMenus();
    buildToolBars();
    // Called so that QMainWindow creates the status bar, which the actions' status tips are shown
    // in.
    statusBar();
    HideControls();
}

void TFrmMain::buildMenus() {
    // The bar from its table: each menu holds the entries one level deeper.
    std::vector<QMenu*> open;
    // `open` is a stack of menus indexed by depth. Shrinking it to an entry's depth drops deeper
    // menus. For example, Menu "Fichero" at depth 0 gives [Fichero]; Menu "Exportar" at depth 1
    // gives [Fichero, Exportar]; a later depth-1 Item shrinks the stack back to [Fichero] and goes
    // under Fichero.
    for (const MenuEntry& e : menuTable()) {
        if (e.kind == MenuEntry::Kind::Hidden) continue;
        open.resize(static_cast<std::size_t>(e.depth));
        QMenu* parent = e.depth == 0 ? nullptr : open.back();
        switch (e.kind) {
            case MenuEntry::Kind::Menu: {
                QMenu* m = parent ? parent->addMenu(toQString(e.caption)) : menuBar()->addMenu(toQString(e.caption));
                m->menuAction()->setStatusTip(toQString(e.hint));
                if (!e.image.empty()) m->setIcon(programIcon(e.image));
                m->setToolTipsVisible(true);
                open.push_back(m);
                break;
            }
            case MenuEntry::Kind::Separator:
                if (parent) parent->addSeparator();
                break;
            case MenuEntry::Kind::Item: {
                // An Item at depth 0 has no menu to hold it and is skipped.
                if (!parent) break;
                QAction* a = parent->addAction(menuText(e));
                a->setObjectName(QString::fromLatin1(e.command.c_str()));
                a->setStatusTip(toQString(e.hint));
                if (!e.image.empty()) a->setIcon(programIcon(e.image));
                // The lambda keeps the address of the table entry, so menuTable's entries must
                // stay in place for as long as the actions exist.
                const MenuEntry* entry = &e;
                connect(a, &QAction::triggered, this, [this, entry] { runEntry(*entry); });
                // If two entries share a command, the last one's action is the one kept.
                menuActions_[e.command] = a;
                break;
            }
            case MenuEntry::Kind::Hidden: break;
        }
    }
}

void TFrmMain::runEntry(const MenuEntry& entry) {
    // The command runs inside a CallSite named after it, and the page on show is refreshed
    // afterwards.
    CallSite site("TFrmMain:" + entry.command);
    runMenuEntry(entry, *port_);
    // A command may have written the books under the page on show.
    if (auto* page = oFolder ? qobject_cast<TFormFolder*>(oFolder->currentWidget()) : nullptr)
        page->RefreshIfBooksChanged();
}

void TFrmMain::buildToolBars() {
    oToolBar1 = addToolBar(QStringLiteral("Fichero"));
    oToolBar2 = addToolBar(QStringLiteral("Registro"));
    oToolBar3 = addToolBar(QStringLiteral("Resultados"));
    oToolBar4 = addToolBar(QStringLiteral("Procesos"));
    QToolBar* bars[] = {oToolBar1, oToolBar2, oToolBar3, oToolBar4};
    for (QToolBar* b : bars) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setMovable(false);
    }

    // The process menu: its editor, a separator, then the user's processes.
    oProcMenu = new QMenu(this);
    for (const ToolBarEntry::Drop& d : procMenuHead()) {
        if (d.caption.empty()) {
            oProcMenu->addSeparator();
            continue;
        }
        std::string cmd = d.command;
        oProcMenu->addAction(toQString(d.caption), this, [this, cmd] { RunCommand(cmd); });
    }
    oDebugMenu = new QMenu(this);

    for (const ToolBarEntry& b : toolBarTable()) {
        // The bar number is clamped, so 0 or less goes to the first bar and anything over 4 goes
        // to the fourth.
        QToolBar* bar = bars[std::clamp(b.bar, 1, 4) - 1];
        QAction* a = bar->addAction(programIcon(b.image), toQString(b.caption));
        a->setToolTip(toQString(b.tooltip));
        a->setObjectName(QString::fromLatin1(b.command.c_str()));
        std::string cmd = b.command;
        connect(a, &QAction::triggered, this, [this, cmd] { RunCommand(cmd); });
        toolActions_[b.command] = a;
        // The two shared menus are chosen by name; any other button gets a menu of its own only
        // when it has drop-down entries.
        QMenu* drop = b.dropMenu == "oProcMenu" ? oProcMenu : b.dropMenu == "oDebugMenu" ? oDebugMenu : nullptr;
        if (!drop && !b.dropDown.empty()) drop = new QMenu(this);
        for (const ToolBarEntry::Drop& d : b.dropDown) {
            if (d.caption.empty()) {
                drop->addSeparator();
                continue;
            }
            std::string dc = d.command;
            QAction* da = drop->addAction(toQString(d.caption), this, [this, dc] { RunCommand(dc); });
            // A drop-down entry borrows the icon of the menu entry for the same command, if there
            // is one.
            if (const MenuEntry* e = findMenuEntry(dc); e && !e->image.empty()) da->setIcon(programIcon(e->image));
        }
        if (drop) {
            a->setMenu(drop);
            if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
        }
        if (b.hidden) a->setVisible(false);
        // Kept so that showInternalButton can show or hide it later.
        if (b.command == "BtnDebugClick") oBtnDebug = a;
    }
}

void TFrmMain::FormInitialize(const std::vector<std::string>& args) {
    TFrmMainMaster::FormInitialize(args);
}

// Commands -----------------------------------------------------------------------------------------

bool TFrmMain::RunCommand(std::string_view name) {
    // Only names found in the menu table run, and they go through the same path as a menu click,
    // including the page refresh; any other name returns false.
    const MenuEntry* entry = findMenuEntry(name);
    if (!entry) return false;
    runEntry(*entry);
    return true;
}

std::vector<std::string> TFrmMain::Commands() const {
    std::vector<std::string> out;
    // Own commands come first, in name order, followed by registered names that the own table does
    // not shadow, so no name appears twice.
    for (auto& [name, action] : ownCommands()) out.push_back(name);
    for (auto& [name, action] : registeredCommands())
        if (!ownCommands().count(name)) out.push_back(name);
    return out;
}

bool TFrmMain::HasCommand(std::string_view name) const { return mainCommandExists(name); }

QAction* TFrmMain::MenuAction(std::string_view command) const {
    auto it = menuActions_.find(command);
    return it == menuActions_.end() ? nullptr : it->second;
}

QAction* TFrmMain::ToolAction(std::string_view command) const {
    auto it = toolActions_.find(command);
    return it == toolActions_.end() ? nullptr : it->second;
}

QMenu* TFrmMain::BarMenu(std::string_view caption) const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && fromQString(a->text()) == caption) return a->menu();
    return nullptr;
}

void TFrmMain::SeleccionarEmpresa() {
    // Without services there is no company to change, and nothing happens.
    if (!services()) return;
    // A change of company starts with no page open; a page that refuses to
    // close (a search or a process still running) stops the change.
    CloseTabs();
    if (oFolder && oFolder->count() > 0) return;
    services()->SeleccionarEmpresa();
    updateTitle();
}

void TFrmMain::ExportMod200() {
    interaction().info(ansi(u8"Opción actualmente en desarrollo. Estará probablemente disponible en la siguiente "
                            u8"revisión."),
                       ansi(u8"Exportación a modelo AEAT 200"));
}

void TFrmMain::ProcExternos() {
    FileDialogOptions o;
    o.cTitle = "Seleccione fichero de proceso externor";
    o.cFilter = ansi(u8"Ficheros de procesos automáticos (*.hrb)|*.hrb");
    o.cFolder = cScriptDir();
    std::string file = GetOpenFileName(o, this);
    std::error_code ec;
    // Both an empty choice and a path that is not a regular file end with the same notice.
    if (file.empty() || !std::filesystem::is_regular_file(ansiToPath(file), ec)) {
        interaction().info(ansi(u8"No ha seleccionado ningún fichero. Proceso abortado."), "");
        return;
    }
    RunHrb(file);
}

void TFrmMain::CopiaEmpresa() { tallyra::CopiaEmpresa(*comandos_); }
void TFrmMain::EnvioEmpresa() { tallyra::EnvioEmpresa(*comandos_); }
void TFrmMain::RecepcionEmpresa() { tallyra::RecepcionEmpresa(*comandos_); }
void TFrmMain::Desencriptar() { tallyra::Desencriptar(*comandos_); }

void TFrmMain::EspecificarImpresora() {
    QPrinter printer;
    // The current printer is preselected unless none is set or the PDF marker is set.
    if (!cPrinter.empty() && cPrinter != kPdfPrinter) printer.setPrinterName(toQString(cPrinter));
    QPrintDialog dlg(&printer, this);
    // Cancelling leaves cPrinter as it was.
    if (dlg.exec() != QDialog::Accepted) return;
    // The dialog's file entry has no printer name: reports then ask for a PDF file.
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty();
    cPrinter = pdf ? std::string(kPdfPrinter) : fromQString(printer.printerName());
}

void TFrmMain::openDocument(const std::string& relativePath) {
    // The path is taken relative to the program's folder.
    std::string file = pathToAnsi(programDir() / ansiToPath(relativePath));
    if (!OpenWithDesktop(file))
        interaction().warning(ansi(u8"No se encontró el fichero de ayuda:") + "\r\n\r\n" + file, "");
}

void TFrmMain::Manual() { openDocument(cManualFile); }
void TFrmMain::Licencia() { openDocument(cLicenseFile); }
void TFrmMain::Soporte() { openDocument(cSupportFile); }

// User processes ----------------------------------------------------------------------------------------

void TFrmMain::SetUserProcs(const std::vector<std::string>& captions, const std::vector<ProcFile>& files) {
    if (!oProcMenu) return;
    // Everything after the separator goes.
    QList<QAction*> actions = oProcMenu->actions();
    // Actions are removed from the end back to the last separator, so the head from procMenuHead
    // stays. A menu with no separator loses every action.
    while (!actions.isEmpty() && !actions.last()->isSeparator()) {
        oProcMenu->removeAction(actions.last());
        // Deleted once control returns to the event loop, so an action whose signal is still being
        // handled is not destroyed under it.
        actions.last()->deleteLater();
        actions.removeLast();
    }
    // Pairs go only up to the shorter list; for example, 3 captions and 2 files give 2 entries.
    for (std::size_t i = 0; i < captions.size() && i < files.size(); ++i) {
        std::function<void()> exec = BUILDUSEREXEC(files, i);
        // A caption's "&" is a letter of it, not a mnemonic.
        QString caption = toQString(captions[i]);
        // For example, "I&D" is shown as "I&D" rather than as "ID" with D underlined.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        oProcMenu->addAction(caption, this, [exec] { exec(); });
    }
}

std::function<void()> TFrmMain::BUILDUSEREXEC(const std::vector<ProcFile>& files, std::size_t position) {
    // A position past the end gives a function that does nothing.
    if (position >= files.size()) return [] {};
    // The entry is copied into the closure, so later changes to `files` do not change what the
    // menu runs.
    ProcFile f = files[position];
    if (isScriptProcess(f.file)) return [this, f] { LoadScript(f.file, f.runAtOnce); };
    return [this, f] { RunHrb(f.file); };
}

void TFrmMain::LoadScript(const std::string& file, bool runAtOnce) {
    // A shortcut to a process that is gone runs nothing: the page would
    // offer to open any other file instead (and run it at once).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ansiToPath(file), ec)) {
        interaction().warning("Fichero inexistente: \r\n\r\n" + file, "");
        return;
    }
    // Nor is a page opened on one that cannot be read: it would run empty.
    if (!readFileBytes(ansiToPath(file))) {
        interaction().warning(msgNoSePuedeLeer(file, errno), "");
        return;
    }
    // A new user-processes page loads the file (and runs it when asked); the
    // page's own method is reached by name, as the pages' actions are.
    TTabsFolderPage* page = OpenFolderPage("Script", false);
    if (page)
        QMetaObject::invokeMethod(page, "LoadScript", Qt::DirectConnection, Q_ARG(QString, toQString(file)),
                                  Q_ARG(bool, runAtOnce));
}

void TFrmMain::RunHrb(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ansiToPath(file), ec)) {
        interaction().warning("Fichero inexistente: \r\n\r\n" + file, "");
        return;
    }
    // Compiled modules of the old run time cannot be loaded by this program.
    interaction().warning("Error en carga de fichero: \r\n\r\n" + file, "");
}

void TFrmMain::showInternalButton(bool visible) {
    // Null until buildToolBars finds the "BtnDebugClick" entry; without it, this call does
    // nothing.
    if (oBtnDebug) oBtnDebug->setVisible(visible);
}

// New-version download --------------------------------------------------------------------------------------

bool TFrmMain::Descargando() const { return download_ != nullptr; }

void TFrmMain::Descarga(const std::string& url, const std::string& sha256, const std::string& caFile) {
    // A second request while one is running is ignored without any notice.
    if (download_) return;  // one at a time
    const QUrl address(toQString(url), QUrl::StrictMode);
    // Only over an encrypted connection: what arrives is an installer.
    if (!address.isValid() || address.scheme() != QStringLiteral("https") || address.host().isEmpty()) {
        avisoDescarga(ansi(u8"La dirección de descarga no es segura (https): ") + url);
        return;
    }
    // The desktop, made when it is missing; else the downloads or the home folder (named then).
    const std::filesystem::path carpeta = carpetaDescarga(
        {ansiToPath(desktopFolder()),
         ansiToPath(pathFromQString(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))),
         ansiToPath(pathFromQString(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)))});
    if (carpeta.empty()) {
        avisoDescarga(ansi(u8"No hay ninguna carpeta en la que se pueda dejar el fichero (") + desktopFolder() + ").");
        return;
    }
    const QString folder = pathToQString(pathToAnsi(carpeta));
    // The file grows under a hidden name of its own and gets its name only when whole.
    auto* file = new QTemporaryFile(folder + QStringLiteral("/.tallyra-descarga-XXXXXX"), this);
    // The XXXXXX is replaced with a unique name; auto-remove is off so the file survives close and
    // can be renamed. partial_ lets the destructor delete it if the window closes first.
    file->setAutoRemove(false);
    if (!file->open()) {
        std::string why = fromQString(file->errorString());
        delete file;
        avisoDescarga(why);
        return;
    }
    partial_ = file;
    if (!net_) net_ = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    // Redirects are followed only when they do not go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!caFile.empty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // When a CA file is given, only the certificates read from it are trusted for this
        // request.
        ssl.setCaCertificates(QSslCertificate::fromPath(pathToQString(caFile)));
        request.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = net_->get(request);
    download_ = reply;
    // Busy until the length is announced.
    opbDescarga->setRange(0, 0);
    opbDescarga->setValue(0);
    obvDescarga->show();
    // Shared by both handlers. The first failed write records its reason and aborts the reply, and
    // later data is no longer written.
    auto writeError = std::make_shared<QString>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, writeError] {
        QByteArray data = reply->readAll();
        if (writeError->isEmpty() && file->write(data) != data.size()) {
            *writeError = file->errorString();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // The total is clamped to INT_MAX. A total of 0 or less, meaning unknown, leaves the busy
        // range as it is.
        const int length = static_cast<int>(std::min<qint64>(total, INT_MAX));
        if (total > 0 && opbDescarga->maximum() != length) opbDescarga->setRange(0, length);
        opbDescarga->setValue(static_cast<int>(std::min<qint64>(received, INT_MAX)));
    });
    const std::string name = nombreDescarga(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, writeError, folder, name, sha256] {
        obvDescarga->hide();
        QByteArray rest = reply->readAll();
        if (writeError->isEmpty() && file->write(rest) != rest.size()) *writeError = file->errorString();
        // Success needs no network error, no write error and a successful flush; the reason
        // prefers the write error over the network's.
        bool ok = reply->error() == QNetworkReply::NoError && writeError->isEmpty() && file->flush();
        QString reason = !writeError->isEmpty() ? *writeError : reply->errorString();
        file->close();
        std::filesystem::path done;
        if (ok) {
            // Never over a file of the desktop: the first free name.
            const std::filesystem::path partial = ansiToPath(pathFromQString(file->fileName()));
            ok = false;
            // Up to 20 tries. nombreLibre proposes a free name, and renombraSinPisar refuses to
            // overwrite, so a name taken in the meantime leads to another try.
            for (int tries = 0; tries < 20 && !ok; ++tries) {
                done = nombreLibre(ansiToPath(pathFromQString(folder)), name);
                ok = renombraSinPisar(partial, done);
            }
            // The reason given is the errno left by the last rename that failed.
            if (!ok) reason = toQString(systemErrorText(errno));
        }
        if (!ok) file->remove();
        file->deleteLater();
        reply->deleteLater();
        // Both are cleared so a new download may start and the destructor finds nothing to abort
        // or delete.
        download_ = nullptr;
        partial_ = nullptr;
        if (!ok) {
            avisoDescarga(fromQString(reason));
            return;
        }
        Instalar(done, sha256);
    });
}

void TFrmMain::Instalar(const std::filesystem::path& installer, const std::string& sha256) {
    const std::string donde = dondeQueda(installer.parent_path(), ansiToPath(desktopFolder()));
    // If the user declines, the message says where the file was left and nothing is checked or
    // run.
    if (!interaction().yesNo(
            ansi(u8"La nueva versión de Tallyra ya ha sido descargada. ¿Desea insalarla inmediatamente?"), "")) {
        interaction().info(ansi(u8"El fichero de instalación de la nueva versión de Tallyra se encuentra en ") +
                               donde + ". " +
                               ansi(u8"Deberá salir de la aplicación para proceder a su instalación"),
                           "");
        return;
    }
    // Nothing downloaded starts unless it is the file the update server published.
    const Verificacion v = verificaInstalador(installer, sha256);
    if (v != Verificacion::Correcta) {
        interaction().warning(motivoNoVerificado(v, donde), "");
        return;
    }
    if (!OpenWithDesktop(pathToAnsi(installer))) {
        interaction().warning(ansi(u8"No se pudo iniciar la instalación de la nueva versión de Tallyra. El fichero "
                                   u8"de instalación se encuentra en ") +
                                  donde + ": " + pathToAnsi(installer),
                              "");
        return;
    }
    // The window closes only once the installer has been started.
    close();
}

}  // namespace tallyra
