#include "shell/frmmain.h"

#include <QApplication>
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
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "shell/frmabout.h"
#include "shell/frmconfig.h"
#include "shell/frmfolder.h"
#include "shell/genericdialogs.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {

// The work area's background: the product picture, faint, in the centre.
class WorkArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 240, 246));
        QPixmap pm = productPicture(256);
        p.setOpacity(0.12);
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

// The bare file name of a download address (no folders, no query).
std::string downloadName(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) return {};
    return name;
}

}  // namespace

TFrmMain::TFrmMain(MainLifecycle::ServicesFactory factory, UserSettings settings, QWidget* parent)
    : TFrmMainMaster(std::move(factory), std::move(settings), parent) {
    QApplication::setWindowIcon(QIcon(productPicture(64)));
    setFont(programFont(8));
    CreateForm();
}

TFrmMain::~TFrmMain() {
    if (download_) download_->abort();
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
    oSplBar->setStretchFactor(1, 1);
    oSplBar->setChildrenCollapsible(false);
    v->addWidget(oSplBar, 1);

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
        if (auto* page = qobject_cast<TFormFolder*>(oFolder->widget(i)); page && page->lOpen) {
            page->lNeedRefresh = true;
            page->Show();
        }
    });
    connect(oSplBar, &QSplitter::splitterMoved, this, [this](int pos) { setSplitterPosition(pos); });

    buildMenus();
    buildToolBars();
    statusBar();
    HideControls();
}

QAction* TFrmMain::addMenuItem(QMenu* menu, const std::string& caption, const std::string& hint,
                               std::function<void()> action) {
    // The text after a tab is the shortcut shown; the keys themselves are the window's.
    QAction* a = menu->addAction(toQString(caption));
    a->setStatusTip(toQString(hint));
    connect(a, &QAction::triggered, this, [action] { action(); });
    return a;
}

void TFrmMain::buildMenus() {
    commands_ = {
        {"SeleccionarEmpresa", [this] { SeleccionarEmpresa(); }},
        {"RangoTrabajo", [this] { RangoTrabajo(); }},
        {"Usuarios", [this] { Usuarios(); }},
        {"Config", [this] { Config(); }},
        {"Calculadora", [this] { Calculadora(); }},
        {"Ayuda", [this] { Ayuda(); }},
        {"Manual", [this] { Manual(); }},
        {"Licencia", [this] { Licencia(); }},
        {"Soporte", [this] { Soporte(); }},
        {"Acerca", [this] { FrmAbout(false); }},
        // Pages: one instance selected again, or a new instance each time.
        {"Apuntes", [this] { OpenFolderPage("Apuntes", false); }},
        {"Sesion", [this] { OpenFolderPage("Sesion", true); }},
        {"Facturas", [this] { OpenFolderPage("Facturas", false); }},
        {"Retenciones", [this] { OpenFolderPage("Retenciones", false); }},
        {"Activos", [this] { OpenFolderPage("Activos", true); }},
        {"Terceros", [this] { OpenFolderPage("Terceros", true); }},
        {"Extractos", [this] { OpenFolderPage("Extracto", false); }},
        {"LstInfAnal", [this] { OpenFolderPage("InfAnal", true); }},
        {"Graficos", [this] { OpenFolderPage("Graficos", false); }},
        {"ProcUsuario", [this] { OpenFolderPage("Script", false); }},
        {"Cuentas", [this] { OpenFolderPage("Cuentas", true); }},
        {"Cartera", [this] { OpenFolderPage("CobrosPagos", false); }},
        {"Remesas", [this] { OpenFolderPage("Remesas", true); }},
        {"ProcRegul", [this] { ProcRegul(); }},
        {"ProcAnulRegul", [this] { ProcAnulRegul(); }},
        {"ProcCierre", [this] { ProcCierre(); }},
        {"ProcAnulaCierre", [this] { ProcAnulaCierre(); }},
    };

    QMenuBar* bar = menuBar();
    QMenu* fichero = bar->addMenu(QStringLiteral("&Fichero"));
    addMenuItem(fichero, ansi(u8"&Selección de empresa\tCtrl+E"), "Establecer empresa activa",
                [this] { SeleccionarEmpresa(); });
    addMenuItem(fichero, "&Rango de trabajo",
                "Establecer el rango de fechas sobre el cual es posible a\xF1" "adir nuevos apuntes",
                [this] { RangoTrabajo(); });
    QMenu* auxiliares = fichero->addMenu(QStringLiteral("Tablas au&xiliares"));
    addMenuItem(auxiliares, "&Usuarios", ansi(u8"Establecimiento de privilegios de uso de toda la aplicación"),
                [this] { Usuarios(); });
    fichero->addSeparator();
    addMenuItem(fichero, ansi(u8"&Configuración"), ansi(u8"Parametrización de las opciones generales del programa"),
                [this] { Config(); });
    addMenuItem(fichero, "Especificar &impresora",
                ansi(u8"Selección y configruración de la impresora por defecto para todos los informes"),
                [this] { EspecificarImpresora(); });
    fichero->addSeparator();
    addMenuItem(fichero, "&Salir\tAlt+F4", "Abandonar la aplicaci\xF3n", [this] { close(); });

    QMenu* procesos = bar->addMenu(QStringLiteral("&Procesos"));
    addMenuItem(procesos, ansi(u8"&Regularización contable"),
                ansi(u8"Cálculo del beneficio o perdida del ejercicio cerrando grupos 6 y 7"), [this] { ProcRegul(); });
    addMenuItem(procesos, ansi(u8"&Anular última regularización"),
                ansi(u8"Borra todos los apuntes contables de regularización del ejercicio activo"),
                [this] { ProcAnulRegul(); });
    procesos->addSeparator();
    addMenuItem(procesos, "&Cierre del ejercicio", "Cierre del ejercicio en curso y apertura del siguiente",
                [this] { ProcCierre(); });
    addMenuItem(procesos, ansi(u8"A&nular úlitmo cierre"), ansi(u8"Deshacer último cierre"),
                [this] { ProcAnulaCierre(); });

    QMenu* tools = bar->addMenu(QStringLiteral("&Herramientas"));
    addMenuItem(tools, "C&alculadora \tF7", "", [this] { Calculadora(); });

    QMenu* help = bar->addMenu(QStringLiteral("&?"));
    addMenuItem(help, ansi(u8"&Ayuda ...\tF1"), ansi(u8"Ayuda en línea de Tallyra"), [this] { Ayuda(); });
    addMenuItem(help, "&Manual", ansi(u8"Documentación del programa"), [this] { Manual(); });
    addMenuItem(help, "&Licencia", "Licencia de uso", [this] { Licencia(); });
    addMenuItem(help, "&Soporte", ansi(u8"Información de soporte"), [this] { Soporte(); });
    help->addSeparator();
    addMenuItem(help, "A&cerca de ...", ansi(u8"Versión, autoría y créditos de Tallyra"),
                [this] { FrmAbout(false); });
}

void TFrmMain::buildToolBars() {
    auto button = [this](QToolBar* bar, const char* caption, const std::string& tip, QStyle::StandardPixmap icon,
                         std::function<void()> action) {
        QAction* a = bar->addAction(style()->standardIcon(icon), toQString(caption));
        a->setToolTip(toQString(tip));
        connect(a, &QAction::triggered, this, [action] { action(); });
        return a;
    };
    oToolBar1 = addToolBar(QStringLiteral("Fichero"));
    oToolBar2 = addToolBar(QStringLiteral("Registro"));
    oToolBar3 = addToolBar(QStringLiteral("Resultados"));
    oToolBar4 = addToolBar(QStringLiteral("Procesos"));
    for (QToolBar* b : {oToolBar1, oToolBar2, oToolBar3, oToolBar4}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setMovable(false);
    }
    button(oToolBar1, "Salir", ansi(u8"Salir de la aplicación (Alt+F4)"), QStyle::SP_DialogCloseButton,
           [this] { close(); });
    button(oToolBar1, "Empresa", "Cambiar de empresa activa (Ctrl+E)", QStyle::SP_DirOpenIcon,
           [this] { SeleccionarEmpresa(); });

    // The process menu: its editor, a separator, then the user's processes.
    oProcMenu = new QMenu(this);
    oProcMenu->addAction(toQString(ansi(u8"Editar este menú")), this, [this] {
        interaction().info(ansi(u8"Proceso pendiente de realización, disculpe las molestias."), "");
    });
    oProcMenu->addSeparator();
    QAction* procs = button(oToolBar4, "Procesos", "Procesos de usuario", QStyle::SP_FileDialogListView,
                            [this] { RunCommand("ProcUsuario"); });
    procs->setMenu(oProcMenu);
    if (auto* b = qobject_cast<QToolButton*>(oToolBar4->widgetForAction(procs)))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    oDebugMenu = new QMenu(this);
    oDebugMenu->addAction(QStringLiteral("Desencriptar la contabilidad actual"), this, [this] {
        interaction().info(ansi(u8"Proceso pendiente de realización, disculpe las molestias."), "");
    });
    oBtnDebug = button(oToolBar4, "Internal", "", QStyle::SP_ComputerIcon, [this] {
        interaction().info(ansi(u8"Proceso pendiente de realización, disculpe las molestias."), "");
    });
    oBtnDebug->setToolTip(QString());
    oBtnDebug->setMenu(oDebugMenu);
    if (auto* b = qobject_cast<QToolButton*>(oToolBar4->widgetForAction(oBtnDebug)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    oBtnDebug->setVisible(false);
}

void TFrmMain::FormInitialize(const std::vector<std::string>& args) {
    TFrmMainMaster::FormInitialize(args);
}

// Commands -----------------------------------------------------------------------------------------

bool TFrmMain::RunCommand(std::string_view name) {
    auto it = commands_.find(std::string(name));
    if (it == commands_.end()) return false;
    it->second();
    return true;
}

std::vector<std::string> TFrmMain::Commands() const {
    std::vector<std::string> out;
    for (auto& [name, action] : commands_) out.push_back(name);
    return out;
}

void TFrmMain::SeleccionarEmpresa() {
    if (!services()) return;
    // A change of company starts with no page open.
    CloseTabs();
    services()->SeleccionarEmpresa();
    updateTitle();
}

void TFrmMain::Usuarios() {
    if (!ChkAdmin()) return;
    OpenFolderPage("Usuarios", true);
}

void TFrmMain::RangoTrabajo() {
    if (!ChkEmpresaActiva()) return;
    TFrmEmpFecRango dlg(this);
    dlg.ShowModal();
}

void TFrmMain::procesoModal(const char* dialogo) {
    if (!ChkEmpresaActiva() || SOLOLECTURA()) return;
    std::unique_ptr<TForm> dlg(createDialog(dialogo, this));
    if (!dlg) {
        interaction().info(ansi(u8"Proceso pendiente de realización, disculpe las molestias."), "");
        return;
    }
    dlg->ShowModal();
}

void TFrmMain::Config() {
    TFrmConfig dlg(this);
    dlg.ShowModal();
}

void TFrmMain::EspecificarImpresora() {
    QPrinter printer;
    if (!cPrinter.empty()) printer.setPrinterName(toQString(cPrinter));
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() == QDialog::Accepted) cPrinter = fromQString(printer.printerName());
}

void TFrmMain::openDocument(const std::string& relativePath) {
    std::string file = pathToAnsi(programDir() / ansiToPath(relativePath));
    if (!OpenWithDesktop(file))
        interaction().warning(ansi(u8"No se encontró el fichero de ayuda:") + "\r\n\r\n" + file, "");
}

void TFrmMain::Manual() { openDocument(cManualFile); }
void TFrmMain::Licencia() { openDocument(cLicenseFile); }
void TFrmMain::Soporte() { openDocument(cSupportFile); }

// User processes ----------------------------------------------------------------------------------------

void TFrmMain::SetUserProcs(const std::vector<std::string>& captions, const std::vector<std::string>& files) {
    if (!oProcMenu) return;
    // Everything after the separator goes.
    QList<QAction*> actions = oProcMenu->actions();
    while (!actions.isEmpty() && !actions.last()->isSeparator()) {
        oProcMenu->removeAction(actions.last());
        actions.last()->deleteLater();
        actions.removeLast();
    }
    const std::vector<UserProc>& procs = lifecycle().userProcs;
    for (std::size_t i = 0; i < captions.size() && i < files.size(); ++i) {
        bool runAtOnce = false;
        for (const UserProc& p : procs)
            if (p.caption == captions[i] && p.file == files[i]) runAtOnce = p.runAtOnce;
        std::function<void()> exec = BUILDUSEREXEC(files, i, runAtOnce);
        oProcMenu->addAction(toQString(captions[i]), this, [exec] { exec(); });
    }
}

std::function<void()> TFrmMain::BUILDUSEREXEC(const std::vector<std::string>& files, std::size_t position,
                                              bool runAtOnce) {
    std::string file = position < files.size() ? files[position] : std::string();
    std::string ext = upperAscii(std::filesystem::path(ansiToPath(file)).extension().string());
    if (ext == ".PRG") return [this, file, runAtOnce] { LoadScript(file, runAtOnce); };
    return [this, file] { RunHrb(file); };
}

void TFrmMain::LoadScript(const std::string&, bool) {
    // The user-process page loads (and may run) the file when it exists.
    OpenFolderPage("Script", false);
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
    if (oBtnDebug) oBtnDebug->setVisible(visible);
}

// New-version download --------------------------------------------------------------------------------------

bool TFrmMain::Descargando() const { return download_ != nullptr; }

void TFrmMain::Descarga(const std::string& url, const std::string& caFile) {
    std::string name = downloadName(url);
    if (url.rfind("https://", 0) != 0 || name.empty() || download_) {
        interaction().warning(ansi(u8"Error en descarga de nueva versión de Tallyra:") + "\r\n\r\n" + url, "");
        return;
    }
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QString target = desktop + QLatin1Char('/') + toQString(name);
    if (!net_) net_ = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(toQString(url)));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!caFile.empty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(pathToQString(caFile)));
        request.setSslConfiguration(ssl);
    }
    auto* file = new QFile(target + QStringLiteral(".part"), this);
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        interaction().warning(ansi(u8"Error en descarga de nueva versión de Tallyra:") + "\r\n\r\n" +
                                  fromQString(target),
                              "");
        return;
    }
    QNetworkReply* reply = net_->get(request);
    download_ = reply;
    opbDescarga->setRange(0, 0);
    opbDescarga->setValue(0);
    obvDescarga->show();
    connect(reply, &QNetworkReply::readyRead, file, [reply, file] { file->write(reply->readAll()); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total > 0) opbDescarga->setRange(0, static_cast<int>(std::min<qint64>(total, INT_MAX)));
        opbDescarga->setValue(static_cast<int>(std::min<qint64>(received, INT_MAX)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, target] {
        obvDescarga->hide();
        file->write(reply->readAll());
        file->close();
        bool ok = reply->error() == QNetworkReply::NoError;
        if (ok) {
            QFile::remove(target);
            ok = file->rename(target);
        }
        if (!ok) {
            QString reason = reply->error() != QNetworkReply::NoError ? reply->errorString() : file->errorString();
            file->remove();
            interaction().warning(ansi(u8"Error en descarga de nueva versión de Tallyra:") + "\r\n\r\n" +
                                      fromQString(reason),
                                  "");
        } else {
            // The installer is never started from here: the user installs it after leaving.
            interaction().info(ansi(u8"El fichero de instalación de la nueva versión de Tallyra se encuentra en su "
                                    u8"escritorio. Deberá salir de la aplicación para proceder a su instalación"),
                               "");
        }
        file->deleteLater();
        reply->deleteLater();
        download_ = nullptr;
    });
}

}  // namespace tallyra
