// The main window's own commands on a real enciphered company: copying it
// (never onto itself, whatever the spelling), sending it to the desktop as an
// archive the zip tools open with the database password, receiving it back,
// its plain copy that sqlite3 reads; the long ones under a progress window
// with the main window disabled. The user-process menu and its dispatch by
// extension; the new version's download from a loopback HTTPS server, its
// installer reached through redirections and without HEAD; a picture of
// each menu of the bar.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QProgressBar>
#include <QTest>
#include <QUrl>
#include <QTimer>
#include <QPointer>
#include <QLineEdit>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>
#include <tuple>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/ini.h"
#include "framework/installation.h"
#include "framework/qtext.h"
#include "framework/ui_helpers.h"
#include "framework/zipfile.h"
#include "services/contaservicios.h"
#include "services/ficheros.h"
#include "services/login.h"
#include "services/mydatasource.h"
#include "shell/comandosempresa.h"
#include "shell/contashellservices.h"
#include "shell/descarga.h"
#include "shell/errorsys.h"
#include "shell/derechos.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/menutable.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/versioncheck.h"
#include "test_support/files.h"
#include "test_support/process.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::answerSaveDialog;
using test::whenModal;

// Records, at each redraw a long operation asks for, whether the main
// window was usable and its progress window shown.
class WatchingInteraction : public ScopedRecordingInteraction {
public:
    QWidget* window = nullptr;
    int redrawsWhileDisabled = 0, redrawsWhileEnabled = 0, progressShown = 0;
    void repaint() override {
        ScopedRecordingInteraction::repaint();
        if (!window) return;
        (window->isEnabled() ? redrawsWhileEnabled : redrawsWhileDisabled)++;
        if (auto* p = window->findChild<QDialog*>(QStringLiteral("oFrmProgreso")); p && p->isVisible()) ++progressShown;
    }
};

// Answers the next save dialog with an existing file `path`, and yes to the
// dialog's question whether to replace it.
void answerSaveOver(const fs::path& path, std::string* title) {
    whenModal([path, title](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        *title = fromQString(fd->windowTitle());
        fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path.string()));
        whenModal([](QWidget* box) {
            auto* m = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(m, nullptr);
            m->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog*>(fd)->accept();
    });
}

// A person at the screen for the length of a command: answers each modal
// window as it shows, by its kind (the save dialog with a file, the dialog's
// replace question with yes, the login dialog by typing a name and password
// and pressing Enter), and counts the logins asked.
class Persona {
public:
    fs::path fichero;
    QString usuario, clave;
    int logins = 0;

    Persona() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { atiende(); });
        timer_.start(10);
    }

private:
    void atiende() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == ultima_) return;
        ultima_ = w;
        // Answered from a call of its own: a timer does not fire again while
        // its handler waits in the window that the answer opens.
        QTimer::singleShot(0, [this, ventana = QPointer<QWidget>(w)] {
            if (ventana) responde(ventana);
        });
    }
    void responde(QWidget* w) {
        if (auto* fd = qobject_cast<QFileDialog*>(w)) {
            fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(fichero.string()));
            static_cast<QDialog*>(fd)->accept();
        } else if (auto* m = qobject_cast<QMessageBox*>(w)) {
            m->button(QMessageBox::Yes)->click();
        } else if (auto* login = dynamic_cast<TFrmLogin*>(w)) {
            ++logins;
            login->oNombre->clear();
            test::typeText(login->oNombre, usuario);
            test::typeText(login->oClave, clave);
            QTest::keyClick(login->oClave, Qt::Key_Return);
            // A refused login is given up.
            if (login->isVisible()) login->oBtnCancel->click();
        }
    }
    QTimer timer_;
    QPointer<QWidget> ultima_;
};

class MainWindowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        registerShellClasses();
        desktop = root.dir.path() / "Escritorio";
        fs::create_directories(desktop);
        setDesktopFolder(desktop);
        company = root.company();
        auto ds = conecta(company);
        ds->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (1, ?, 'B12345678')",
                    {Value::text(ansi(u8"Muñoz"))});
        ds->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                    "(1, '1', '2024-03-01', '4300000001', 'Factura', 'D', 121.5), "
                    "(1, '1', '2024-03-01', '7000000000', 'Factura', 'H', 121.5)");
        ds->Disconnect();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDesktopFolder({});
    }
    TFrmMain& start(bool soloLectura = false, bool sinExportacion = false) {
        UserSettings().setEmpresaFilename(pathToAnsi(company));
        window = std::make_unique<TFrmMain>([soloLectura, sinExportacion] {
            auto srv = std::make_unique<test::TestServicios>();
            srv->readOnly = soloLectura;
            srv->noExport = sinExportacion;
            return std::make_unique<ContaShellServices>(std::move(srv));
        });
        window->show();
        window->FormInitialize({});
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        QCoreApplication::processEvents();
        ui.window = window.get();
        EXPECT_TRUE(window->IsEmpresaActiva());
        return *window;
    }
    std::unique_ptr<TMyDataSource> conecta(const fs::path& file) {
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(pathToAnsi(file));
        EXPECT_TRUE(ds->Connect());
        return ds;
    }
    // The rows of the tables the test writes.
    std::string rows(TMyDataSource& ds) {
        std::string out;
        for (const char* sql : {"SELECT Codigo || '|' || Nombre || '|' || Cif FROM Terceros ORDER BY Codigo",
                                "SELECT Cuenta || '|' || Tipo || '|' || Importe FROM Apuntes ORDER BY rowid"})
            for (const Row& r : ds.QueryArray(sql)) out += r.front().asText() + "\n";
        return out;
    }
    std::string rows(const fs::path& file) {
        auto ds = conecta(file);
        std::string r = rows(*ds);
        ds->Disconnect();
        return r;
    }
    // Every row of every table of a database file.
    std::string everything(const fs::path& file) {
        auto ds = conecta(file);
        std::string out;
        for (const std::string& t : ds->GetTables()) {
            out += t + ":\n";
            for (const Row& r : ds->QueryArray("SELECT * FROM \"" + t + "\" ORDER BY rowid")) {
                for (const Value& v : r) out += v.asText() + "|";
                out += "\n";
            }
        }
        ds->Disconnect();
        return out;
    }
    std::string password() const { return installation::databasePassword(root.dir.path()).value_or(""); }
    // What a long operation showed: redraws under a disabled window with
    // its progress window, none with the window usable; usable at the end.
    void expectRanAsLongOperation() {
        EXPECT_GT(ui.redrawsWhileDisabled, 0);
        EXPECT_EQ(ui.redrawsWhileEnabled, 0);
        EXPECT_EQ(ui.progressShown, ui.redrawsWhileDisabled);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(window->findChild<QDialog*>(QStringLiteral("oFrmProgreso")), nullptr);
        ui.redrawsWhileDisabled = ui.redrawsWhileEnabled = ui.progressShown = 0;
    }

    WatchingInteraction ui;
    test::DataRoot root;
    fs::path desktop, company;
    std::unique_ptr<TFrmMain> window;
};

TEST_F(MainWindowCommands, CopyingTheOpenCompanyNeverOverwritesItAndGivesAnIdenticalFile) {
    TFrmMain& w = start();
    const std::string before = slurp(company);
    const std::string refused = ansi(u8"Fichero coincidente con la empresa activa. Imposible de copiar");

    // Its own path, another spelling of it, a link to it.
    fs::path link = root.dir.path() / "enlace.db";
    fs::create_symlink(company, link);
    for (const fs::path& target : {company, company.parent_path() / ".." / "Data" / company.filename(), link}) {
        SCOPED_TRACE(target.string());
        ui.messages.clear();
        std::string title;
        answerSaveOver(target, &title);
        ASSERT_TRUE(w.RunCommand("CopiaEmpresa"));
        EXPECT_EQ(title, "Indique el nombre para el nuevo archivo");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, "warning");
        EXPECT_EQ(ui.last(), refused);
        EXPECT_EQ(slurp(company), before);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(w.IsEmpresaActiva());
    }

    // The program's own general database is no target.
    const fs::path general = company.parent_path() / "General.db";
    const std::string generalBefore = slurp(general);
    ui.messages.clear();
    // The dialog writes its title when it shows: the text must outlive the command.
    std::string generalTitle;
    answerSaveOver(general, &generalTitle);
    ASSERT_TRUE(w.RunCommand("CopiaEmpresa"));
    EXPECT_EQ(generalTitle, "Indique el nombre para el nuevo archivo");
    EXPECT_EQ(ui.last(), msgFicheroDelPrograma("General.db"));
    EXPECT_EQ(slurp(general), generalBefore);

    // A new file: the same enciphered database, the company still open; the
    // document its entry links on the server is shared by the copy, which is told.
    conecta(company)->Execute("INSERT INTO Notas (AsientoID, Nota, Url1) VALUES (1, '', 'https://w/B1/1-1.pdf')");
    fs::path copy = root.dir.path() / "Copia.db";
    ui.messages.clear();
    answerSaveDialog(copy);
    ASSERT_TRUE(w.RunCommand("CopiaEmpresa"));
    EXPECT_EQ(ui.last(), ansi(u8"Copiado de empresa activa realizado con éxito") + "\r\n\r\n" + msgDocumentosCompartidos(1));
    EXPECT_EQ(claveDelFichero(copy, password()), ClaveFichero::Coincide);
    EXPECT_EQ(everything(copy), everything(company));
    EXPECT_EQ(rows(copy), rows(company));
    EXPECT_TRUE(w.IsEmpresaActiva());
    expectRanAsLongOperation();
}

TEST_F(MainWindowCommands, CopyingOverAnotherCompanyNeedsItsLoginAndAReaderCopiesNothing) {
    // Another company, with its owner and a reader.
    const fs::path beta = company.parent_path() / "Beta.db";
    fs::copy_file(company, beta);
    {
        auto ds = conecta(beta);
        ds->Execute("DELETE FROM Apuntes");
        for (auto [codigo, nombre, clave, lector] :
             {std::tuple{"1", "DUENO", "beta", false}, std::tuple{"2", "LECTOR", "ver", true}})
            ds->Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) "
                        "VALUES (?, ?, ?, ?, ?, 0)",
                        {Value::text(codigo), Value::text(nombre), Value::text(passwordDigest(nombre, clave)),
                         Value::logical(!lector), Value::logical(lector)});
    }
    const std::string betaBefore = everything(beta);
    auto fechadas = [&] {
        std::vector<fs::path> out;
        for (const auto& f : fs::directory_iterator(beta.parent_path()))
            if (f.path().extension() == ".bak") out.push_back(f.path());
        return out;
    };
    TFrmMain& w = start();
    {
        // Beta's reader is refused, and asked nothing more.
        Persona persona;
        persona.fichero = beta;
        persona.usuario = QStringLiteral("LECTOR");
        persona.clave = QStringLiteral("ver");
        ui.messages.clear();
        ASSERT_TRUE(w.RunCommand("CopiaEmpresa"));
        EXPECT_EQ(persona.logins, 1);
        EXPECT_EQ(ui.last(), msgDerecho(Derecho::Escritura));
        for (const auto& m : ui.messages) EXPECT_NE(m.kind, "yesno");
        EXPECT_EQ(everything(beta), betaBefore);
        EXPECT_TRUE(fechadas().empty());
    }
    {
        // Its owner confirms: Beta becomes the copy and is kept as a dated copy.
        Persona persona;
        persona.fichero = beta;
        persona.usuario = QStringLiteral("DUENO");
        persona.clave = QStringLiteral("beta");
        ui.messages.clear();
        ui.answers = {true};
        ASSERT_TRUE(w.RunCommand("CopiaEmpresa"));
        EXPECT_EQ(persona.logins, 1);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.front().kind, "yesno");
        EXPECT_NE(ui.messages.front().text.find("Beta.db"), std::string::npos);
        const auto copias = fechadas();
        ASSERT_EQ(copias.size(), 1u);
        EXPECT_EQ(everything(copias[0]), betaBefore);
        EXPECT_EQ(everything(beta), everything(company));
        EXPECT_EQ(ui.last(), ansi(u8"Copiado de empresa activa realizado con éxito") + "\r\n\r\n" +
                                 ansi(u8"La empresa reemplazada se ha guardado en ") + pathToAnsi(copias[0]));
        EXPECT_TRUE(w.IsEmpresaActiva());
    }
    // A read-only user, or one denied exports, copies nothing: not even the
    // file is asked for.
    for (auto [lector, sinExportar] : {std::pair{true, false}, std::pair{false, true}}) {
        window.reset();
        TFrmMain& w2 = start(lector, sinExportar);
        ui.messages.clear();
        ASSERT_TRUE(w2.RunCommand("CopiaEmpresa"));
        EXPECT_EQ(ui.last(), msgDerecho(lector ? Derecho::Escritura : Derecho::Exportacion));
        EXPECT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(fechadas().size(), 1u);
    }
}

TEST_F(MainWindowCommands, SendingDecryptingAndReceivingTheOpenCompany) {
    TFrmMain& w = start();
    const std::string sent = everything(company);

    // Sending: after the question, one archive on the desktop with the plain
    // company that unzip opens with the database password; nothing plain left.
    ui.answers = {true};
    ASSERT_TRUE(w.RunCommand("EmailEnvio"));
    EXPECT_EQ(ui.messages.front().text,
              ansi(u8"A través de este proceso se envían los datos de la empresa activa al escritorio\r\n\r\n"
                   u8"¿Desea continuar?"));
    EXPECT_EQ(ui.last(), ansi(u8"Se ha copiado el archivo de empresa compactado en su escritorio. Realice el envío "
                              u8"de forma manual con su cliente de correo electrónico preferido."));
    expectRanAsLongOperation();
    const fs::path dbz = desktop / "Empresa.dbz";
    ZipReader zip;
    ASSERT_TRUE(zip.Open(dbz));
    ASSERT_EQ(zip.Entries().size(), 1u);
    EXPECT_EQ(zip.Entries()[0].name, "Empresa.dbe");
    zip.Close();
    fs::path out = root.dir.path() / "fuera";
    ASSERT_EQ(test::runProgram({"unzip", "-q", "-P", password(), "-d", out.string(), dbz.string()}), 0);
    EXPECT_EQ(test::runCommand("sqlite3 " + (out / "Empresa.dbe").string() + " 'SELECT Cif FROM Terceros'",
                               (root.dir.path() / "err").string())
                  .out,
              "B12345678\n");
    for (const auto& e : fs::directory_iterator(company.parent_path()))
        EXPECT_NE(e.path().extension(), ".dbe") << e.path();
    EXPECT_TRUE(w.IsEmpresaActiva());

    // The plain copy: after the question, the company's file on the desktop
    // that sqlite3 reads; no work copy left, the company still open.
    ui.messages.clear();
    ui.answers = {true};
    ASSERT_TRUE(w.RunCommand("Desencriptar"));
    EXPECT_EQ(ui.messages.front().text, ansi(u8"¿Desea desencriptar totalmente la empresa activa?"));
    EXPECT_EQ(ui.messages.front().title, "Tallyra");
    EXPECT_EQ(ui.last(), "Se ha copiado el archivo de empresa desencriptado en su escritorio.");
    expectRanAsLongOperation();
    const fs::path plain = desktop / "Empresa.db";
    EXPECT_EQ(test::runCommand("sqlite3 " + plain.string() + " 'SELECT COUNT(*) FROM Apuntes'",
                               (root.dir.path() / "err").string())
                  .out,
              "2\n");
    EXPECT_EQ((fs::status(plain).permissions() & (fs::perms::group_all | fs::perms::others_all)), fs::perms::none);
    EXPECT_FALSE(fs::exists(fs::path(company).replace_extension(".dbe")));
    EXPECT_TRUE(w.IsEmpresaActiva());
    // Answered no, nothing happens.
    fs::remove(plain);
    ui.messages.clear();
    ASSERT_TRUE(w.RunCommand("Desencriptar"));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(fs::exists(plain));

    // Receiving the archive after the books changed: asked first, naming the
    // company; "no" offers a free name, "no" again leaves everything alone.
    conecta(company)->Execute("DELETE FROM Apuntes");
    const std::string changed = everything(company);
    ASSERT_NE(changed, sent);
    // The change waits in the open company's log: the question gives the
    // log's time, not the older one of the file.
    const fs::path wal = company.string() + "-wal";
    ASSERT_TRUE(fs::exists(wal));
    ASSERT_GT(fs::file_size(wal), 0u);
    auto fija = [](const fs::path& f, std::time_t t) {
        const timespec ts[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), ts, 0), 0) << f;
    };
    auto hora = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char b[32];
        std::strftime(b, sizeof b, "%d-%m-%Y %H:%M", &tm);
        return std::string(b);
    };
    const std::time_t enLog = std::time(nullptr) - 3600, enFichero = enLog - 24 * 60;
    fija(company, enFichero);
    fija(wal, enLog);
    ASSERT_NE(hora(enLog), hora(enFichero));
    std::string title;
    auto elige = [&] {
        whenModal([&](QWidget* d) {
            title = fromQString(d->windowTitle());
            auto* fd = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(fd, nullptr);
            // The whole path typed: the folder's listing, still loading, cannot change it.
            fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(dbz.string()));
            static_cast<QDialog*>(fd)->accept();
        });
    };
    const std::string pregunta = ansi(u8"Ya existe la empresa Empresa.db (último cambio: ");
    ui.messages.clear();
    elige();
    ASSERT_TRUE(w.RunCommand("EmailRecepcion"));
    EXPECT_EQ(title, "Archivo a importar");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text.rfind(pregunta + hora(enLog) + ").", 0), 0u) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[1].text, ansi(u8"¿Desea recibir la empresa con el nombre Empresa (1).db?"));
    EXPECT_EQ(ui.last(), ansi(u8"Recepción de empresa cancelada."));
    EXPECT_EQ(everything(company), changed);
    EXPECT_FALSE(fs::exists(company.parent_path() / "Empresa (1).db"));

    // Under the free name: the open company untouched.
    ui.messages.clear();
    ui.answers = {false, true};
    elige();
    ASSERT_TRUE(w.RunCommand("EmailRecepcion"));
    EXPECT_EQ(ui.last(), ansi(u8"Recepción de empresa realizada con éxito.")) << ui.last();
    EXPECT_EQ(everything(company.parent_path() / "Empresa (1).db"), sent);
    EXPECT_EQ(everything(company), changed);
    EXPECT_TRUE(w.IsEmpresaActiva());

    // Replacing it: every row back, the replaced company kept under a dated
    // name that the message gives.
    ui.messages.clear();
    ui.answers = {true};
    elige();
    ASSERT_TRUE(w.RunCommand("EmailRecepcion"));
    const std::string hecho = ansi(u8"Recepción de empresa realizada con éxito.\r\n\r\nLa empresa reemplazada se ha "
                                   u8"guardado en ");
    ASSERT_EQ(ui.last().rfind(hecho, 0), 0u) << ui.last();
    const fs::path copia = ansiToPath(ui.last().substr(hecho.size()));
    EXPECT_EQ(copia.parent_path(), company.parent_path());
    EXPECT_EQ(copia.filename().string().rfind("Empresa 20", 0), 0u) << copia;
    EXPECT_EQ(copia.extension(), ".bak");
    EXPECT_EQ(everything(copia), changed);
    EXPECT_EQ(everything(company), sent);
    EXPECT_EQ(claveDelFichero(company, password()), ClaveFichero::Coincide);
}

TEST_F(MainWindowCommands, SendingMakesTheMissingDesktopFolder) {
    TFrmMain& w = start();
    const fs::path escritorio = root.dir.path() / "casa" / "Escritorio";
    setDesktopFolder(escritorio);
    ui.answers = {true};
    ASSERT_TRUE(w.RunCommand("EmailEnvio"));
    EXPECT_EQ(ui.last(), ansi(u8"Se ha copiado el archivo de empresa compactado en su escritorio. Realice el envío "
                              u8"de forma manual con su cliente de correo electrónico preferido."));
    ZipReader zip;
    ASSERT_TRUE(zip.Open(escritorio / "Empresa.dbz"));
    EXPECT_EQ(zip.Entries().size(), 1u);
}

TEST_F(MainWindowCommands, TheProcessMenuKeepsItsEditorAndRunsEachFileByItsKind) {
    TFrmMain& w = start();
    const fs::path procesos = root.dir.path() / "Procesos";
    fs::create_directories(procesos);
    auto captions = [&] {
        QStringList out;
        for (QAction* a : w.oProcMenu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    const QString editor = QString::fromUtf8(u8"Editar este menú");
    w.SetUserProcs({"Cierre", "Listado", "Modulo"},
                   {{pathToAnsi(procesos / "cierre.PRG"), true}, pathToAnsi(procesos / "listado.prg"),
                    pathToAnsi(procesos / "modulo.hrb")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(captions(), (QStringList{editor, QStringLiteral("-"), QStringLiteral("Cierre"),
                                       QStringLiteral("Listado"), QStringLiteral("Modulo")}));
    w.SetUserProcs({"Otro"}, {pathToAnsi(procesos / "otro.Prg")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(captions(), (QStringList{editor, QStringLiteral("-"), QStringLiteral("Otro")}));
    // A caption's "&" shows as itself, not as a mnemonic.
    w.SetUserProcs({"Cobros & pagos", "I&D"}, {pathToAnsi(procesos / "cobros.prg"), pathToAnsi(procesos / "id.prg")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w.oProcMenu->actions().size(), 4);
    EXPECT_EQ(w.oProcMenu->actions()[2]->iconText(), QStringLiteral("Cobros & pagos"));
    EXPECT_EQ(w.oProcMenu->actions()[3]->iconText(), QStringLiteral("I&D"));
    w.SetUserProcs({}, {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(captions(), (QStringList{editor, QStringLiteral("-")}));

    // A script of any letter case loads in the user-process page (pending in
    // this program without it); any other file runs as a compiled module.
    for (const char* name : {"a.prg", "b.PRG", "c.Prg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeFileAtomic(procesos / name, "? 1"));
        ui.messages.clear();
        w.BUILDUSEREXEC({{pathToAnsi(procesos / name), true}}, 0)();
        EXPECT_EQ(ui.last(), msgPendiente());
    }
    // A missing file runs nothing, a script run at once included: no page opens to pick another file.
    for (const char* name : {"d.hrb", "e.prg.hrb", "prg", "falta.prg", "falta.PRG"}) {
        SCOPED_TRACE(name);
        ui.messages.clear();
        w.BUILDUSEREXEC({{pathToAnsi(procesos / name), true}}, 0)();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.last(), "Fichero inexistente: \r\n\r\n" + pathToAnsi(procesos / name));
    }
}

// A loopback HTTPS server with a throwaway certificate for 127.0.0.1 serving
// the files of a folder; the download trusts that certificate only.
class DownloadServer {
public:
    explicit DownloadServer(const fs::path& dir) : files(dir / "servidor") {
        fs::create_directories(files);
        cert = (dir / "cert.pem").string();
        const std::string key = (dir / "key.pem").string();
        EXPECT_EQ(test::runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                                    "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}),
                  0);
        const fs::path portFile = dir / "port";
        pid = test::spawn({"python3", std::string(TALLYRA_SOURCE_DIR) + "/tests/shell/https_server.py", cert, key,
                           portFile.string(), files.string()});
        for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        url = "https://127.0.0.1:" + slurp(portFile) + "/";
    }
    ~DownloadServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    fs::path files;
    std::string cert, url;
    pid_t pid = -1;
};

TEST_F(MainWindowCommands, TheNewVersionDownloadsToAFreeNameOnTheDesktopAndStaysThereWhenNotInstalledNow) {
    TFrmMain& w = start();
    DownloadServer server(root.dir.path());
    ASSERT_GT(server.pid, 0);
    ASSERT_NE(server.url, "https://127.0.0.1:/") << "the test server did not start";
    std::string installer(300000, '\0');
    for (std::size_t i = 0; i < installer.size(); ++i) installer[i] = static_cast<char>(i * 7 % 251);
    ASSERT_TRUE(writeFileAtomic(server.files / "Tallyra-Setup.exe", installer));
    // A file of the desktop with that name stays as it is.
    ASSERT_TRUE(writeFileAtomic(desktop / "Tallyra-Setup.exe", "mio"));

    int maximum = 0, steps = 0, last = 0;
    QObject::connect(w.opbDescarga, &QProgressBar::valueChanged, [&](int v) {
        maximum = std::max(maximum, w.opbDescarga->maximum());
        last = v;
        ++steps;
    });
    auto download = [&](const std::string& url) {
        ui.messages.clear();
        w.Descarga(url, {}, server.cert);
        EXPECT_TRUE(w.Descargando() || !ui.messages.empty());
        if (w.Descargando()) { EXPECT_TRUE(w.obvDescarga->isVisible()); }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Descargando(); }, 30000));
        EXPECT_FALSE(w.obvDescarga->isVisible());
    };
    // Progress follows the announced length to the end; not installed now, it stays on the desktop.
    download(server.url + "Tallyra-Setup.exe?version=2");
    EXPECT_EQ(ui.last(), ansi(u8"El fichero de instalación de la nueva versión de Tallyra se encuentra en su "
                              u8"escritorio. Deberá salir de la aplicación para proceder a su instalación"));
    EXPECT_EQ(maximum, static_cast<int>(installer.size()));
    EXPECT_EQ(last, static_cast<int>(installer.size()));
    EXPECT_GT(steps, 1);
    EXPECT_EQ(slurp(desktop / "Tallyra-Setup.exe"), "mio");
    EXPECT_TRUE(slurp(desktop / "Tallyra-Setup (1).exe") == installer);
    // Downloaded, not runnable.
    EXPECT_EQ(fs::status(desktop / "Tallyra-Setup (1).exe").permissions() & fs::perms::owner_exec, fs::perms::none);

    // A failure names its reason and leaves nothing behind.
    download(server.url + "Falta.exe");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    const std::string head = ansi(u8"Error en descarga de nueva versión de Tallyra:") + "\r\n\r\n";
    EXPECT_EQ(ui.last().rfind(head, 0), 0u) << ui.last();
    EXPECT_NE(ui.last().find("Not Found"), std::string::npos) << ui.last();
    // Only over an encrypted connection.
    download("http://127.0.0.1:1/Tallyra-Setup.exe");
    EXPECT_EQ(ui.last().rfind(head, 0), 0u) << ui.last();
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(desktop)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Tallyra-Setup.exe", "Tallyra-Setup (1).exe"}));
}

// Takes the files the program hands to the desktop to open.
class Opened : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(MainWindowCommands, TheNewVersionIsInstalledOnlyWhenItsDigestIsThePublishedOne) {
    TFrmMain& w = start();
    DownloadServer server(root.dir.path());
    ASSERT_GT(server.pid, 0);
    ASSERT_NE(server.url, "https://127.0.0.1:/") << "the test server did not start";
    const std::string installer = "MZ instalador de prueba\n" + std::string(70000, 'x');
    ASSERT_TRUE(writeFileAtomic(server.files / "Tallyra-Setup.exe", installer));
    const std::string digest = sha256Fichero(server.files / "Tallyra-Setup.exe");
    ASSERT_TRUE(writeFileAtomic(server.files / "abc", "abc"));
    ASSERT_EQ(sha256Fichero(server.files / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Opened opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    // The window closes at the end: the tests after this one still need the event loop.
    const bool quits = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    UpdateServer update;
    update.server = server.url;
    update.database = "Tallyra";
    update.key = "K3y-0f-13chr!";
    update.caFile = server.cert;
    update.timeoutSeconds = 10;

    std::string wrong = digest;
    wrong[10] = wrong[10] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string published;  // the record's SHA256 (none when empty)
        Verificacion check;
        const char* file;       // where it lands on the desktop
    };
    const std::vector<Case> cases = {
        {"a record without a digest", "", Verificacion::SinHuella, "Tallyra-Setup.exe"},
        {"another file's digest", wrong, Verificacion::Distinta, "Tallyra-Setup (1).exe"},
        {"the published digest", upperAscii(digest), Verificacion::Correcta, "Tallyra-Setup (2).exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string row = R"({"rows":[{"Build":"101","URL":")" + server.url + R"(Tallyra-Setup.exe")";
        if (!c.published.empty()) row += R"(,"SHA256":")" + c.published + "\"";
        ASSERT_TRUE(writeFileAtomic(server.files / "answer", row + "}]}"));
        ui.messages.clear();
        ui.answers = {true, true};  // download it; install it at once
        checkForNewVersion(update, "100");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Descargando(); }, 30000));
        ASSERT_GE(ui.messages.size(), 2u) << ui.last();
        EXPECT_EQ(ui.messages[0].text, ansi(u8"Existe una nueva versión de Tallyra. ¿Desea descargarla?"));
        EXPECT_EQ(ui.messages[1].text,
                  ansi(u8"La nueva versión de Tallyra ya ha sido descargada. ¿Desea insalarla inmediatamente?"));
        const fs::path landed = desktop / c.file;
        EXPECT_EQ(slurp(landed), installer);
        if (c.check == Verificacion::Correcta) {
            // Opened with the desktop's program for it, and the program closes.
            EXPECT_EQ(ui.messages.size(), 2u) << ui.last();
            ASSERT_EQ(opened.urls.size(), 1u);
            EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(pathToQString(pathToAnsi(landed))));
            EXPECT_FALSE(w.isVisible());
            EXPECT_TRUE(w.closing());
        } else {
            // Not started: it stays on the desktop, the user is told why, the program goes on.
            ASSERT_EQ(ui.messages.size(), 3u);
            EXPECT_EQ(ui.messages[2].kind, "warning");
            EXPECT_EQ(ui.last(), motivoNoVerificado(c.check));
            EXPECT_NE(ui.last().find("escritorio"), std::string::npos);
            EXPECT_TRUE(opened.urls.empty());
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(w.closing());
        }
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QApplication::setQuitOnLastWindowClosed(quits);
}

// The installer is reached as the download reaches it: through
// redirections to https addresses, and by a GET that ends at the status
// where the server refuses HEAD; only then is it "innaccesible".
TEST_F(MainWindowCommands, TheInstallerIsReachedThroughRedirectionsAndWithoutHead) {
    start();
    DownloadServer server(root.dir.path());
    ASSERT_GT(server.pid, 0);
    ASSERT_NE(server.url, "https://127.0.0.1:/") << "the test server did not start";
    // Past the bound of the services' answers, which the check does not read.
    ASSERT_TRUE(writeFileAtomic(server.files / "Tallyra-Setup.exe", std::string(3 << 20, 'x')));
    ASSERT_TRUE(writeFileAtomic(server.files / "Redirige.exe.redirect", server.url + "Tallyra-Setup.exe"));
    ASSERT_TRUE(writeFileAtomic(server.files / "Cadena.exe.redirect", server.url + "Redirige.exe"));
    ASSERT_TRUE(writeFileAtomic(server.files / "Insegura.exe.redirect", "http://127.0.0.1:1/Tallyra-Setup.exe"));
    ASSERT_TRUE(writeFileAtomic(server.files / "Perdida.exe.redirect", server.url + "Falta.exe"));
    UpdateServer update;
    update.server = server.url;
    update.key = "K3y-0f-13chr!";
    update.caFile = server.cert;
    update.timeoutSeconds = 10;
    struct Case {
        const char* name;
        bool withoutHead;  // the server refuses HEAD (405)
        bool reached;
    } cases[] = {
        {"Tallyra-Setup.exe", false, true}, {"Redirige.exe", false, true},  {"Cadena.exe", false, true},
        {"Insegura.exe", false, false},     {"Perdida.exe", false, false},  {"Falta.exe", false, false},
        {"Tallyra-Setup.exe", true, true},  {"Redirige.exe", true, true},   {"Insegura.exe", true, false},
        {"Falta.exe", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withoutHead ? " without HEAD" : ""));
        std::error_code ec;
        fs::remove(server.files / "sin-head", ec);
        if (c.withoutHead) {
            ASSERT_TRUE(writeFileAtomic(server.files / "sin-head", ""));
        }
        EXPECT_EQ(installerReachable(update, server.url + c.name), c.reached);
    }

    // The whole check: a record whose installer redirects, on a server that
    // refuses HEAD, offers the download.
    ASSERT_TRUE(writeFileAtomic(server.files / "answer",
                                R"({"rows":[{"Build":"101","URL":")" + server.url + R"(Redirige.exe"}]})"));
    ui.messages.clear();
    ui.answers = {false};
    checkForNewVersion(update, "100");
    ASSERT_EQ(ui.messages.size(), 1u) << ui.last();
    EXPECT_EQ(ui.messages[0].text, ansi(u8"Existe una nueva versión de Tallyra. ¿Desea descargarla?"));
    fs::remove(server.files / "sin-head");
}

TEST_F(MainWindowCommands, TheVersionCheckAsksWithTheBuildNumberOrSaysInTheLogWhyItCouldNot) {
    start();
    DownloadServer server(root.dir.path());
    ASSERT_GT(server.pid, 0);
    ASSERT_NE(server.url, "https://127.0.0.1:/") << "the test server did not start";
    // Built as scripts/run builds it (no number given): the build has one.
    const std::string build = programBuild();
    EXPECT_TRUE(buildNumberValid(build)) << build;
    UpdateServer update;
    update.server = server.url;
    update.key = "K3y-0f-13chr!";
    update.caFile = server.cert;
    update.timeoutSeconds = 10;
    const fs::path log = errorLogFile();

    // No newer build: the request carries the program's number; nothing shown, nothing logged.
    ASSERT_TRUE(writeFileAtomic(server.files / "answer", R"({"rows":[]})"));
    ui.messages.clear();
    checkForNewVersion(update, build);
    EXPECT_NE(slurp(server.files / "body").find(R"("params":[")" + build + R"("])"), std::string::npos)
        << slurp(server.files / "body");
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_FALSE(fs::exists(log));

    struct Case {
        const char* name;
        std::string build, answer, status;
        std::string logged;  // in the log's note
    };
    const std::vector<Case> cases = {
        {"a build without a number", "", R"({"rows":[]})", "200", ansi(u8"número de compilación")},
        {"an answer past 1 MB", build, std::string(2 << 20, ' ') + R"({"rows":[]})", "200", "1048576"},
        {"an answer that is no record", build, "<html>", "200", "no es la esperada"},
        {"a failing server", build, "error", "500", "HTTP status 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(log);
        ASSERT_TRUE(writeFileAtomic(server.files / "answer", c.answer));
        ASSERT_TRUE(writeFileAtomic(server.files / "status", c.status));
        ui.messages.clear();
        checkForNewVersion(update, c.build);
        EXPECT_TRUE(ui.messages.empty()) << ui.last();
        const std::string text = fromUtf8(slurp(log));
        EXPECT_NE(text.find(ansi(u8"Comprobación de nueva versión")), std::string::npos) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    }
    fs::remove(server.files / "status");
}

TEST_F(MainWindowCommands, TheInstallerGetsAShortNameAndAFolderEvenWithoutADesktop) {
    TFrmMain& w = start();
    DownloadServer server(root.dir.path());
    ASSERT_GT(server.pid, 0);
    ASSERT_NE(server.url, "https://127.0.0.1:/") << "the test server did not start";
    const std::string installer(50000, 'i');
    ASSERT_TRUE(writeFileAtomic(server.files / "Setup.exe", installer));
    const std::string enDesktop = ansi(u8"El fichero de instalación de la nueva versión de Tallyra se encuentra en ");
    const std::string salir = ansi(u8". Deberá salir de la aplicación para proceder a su instalación");
    auto download = [&](const std::string& url) {
        ui.messages.clear();
        ui.answers = {false};  // not installed now
        w.Descarga(url, {}, server.cert);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Descargando(); }, 30000));
    };

    // A desktop that is not there is made, and the installer lands in it.
    const fs::path missing = root.dir.path() / "SinEscritorio" / "Escritorio";
    setDesktopFolder(missing);
    download(server.url + "Setup.exe");
    EXPECT_EQ(ui.last(), enDesktop + "su escritorio" + salir);
    EXPECT_EQ(slurp(missing / "Setup.exe"), installer);
    setDesktopFolder(desktop);

    // A name longer than a file system takes keeps its start and its extension
    // (the test server answers such a name with its file "largo").
    ASSERT_TRUE(writeFileAtomic(server.files / "largo", installer));
    const std::string longName = std::string(120, 'x') + std::string(200, 'y') + ".exe";
    const std::string shortName = std::string(kLargoMaximoDescarga - 4, 'x') + ".exe";
    EXPECT_EQ(nombreDescarga(server.url + longName), shortName);
    download(server.url + longName);
    EXPECT_EQ(ui.last(), enDesktop + "su escritorio" + salir);
    EXPECT_EQ(slurp(desktop / shortName), installer);

    // Nowhere to make the desktop (a file in the way of its folder): the next folder, named.
    ASSERT_TRUE(writeFileAtomic(root.dir.path() / "Bloqueo", "x"));
    const std::vector<fs::path> folders = {root.dir.path() / "Bloqueo" / "Escritorio", root.dir.path() / "Descargas"};
    EXPECT_EQ(carpetaDescarga(folders), root.dir.path() / "Descargas");
    EXPECT_EQ(dondeQueda(root.dir.path() / "Descargas", folders[0]),
              "la carpeta " + pathToAnsi(root.dir.path() / "Descargas"));
    EXPECT_EQ(dondeQueda(desktop, desktop), "su escritorio");
    EXPECT_EQ(carpetaDescarga({root.dir.path() / "Bloqueo" / "a"}), fs::path());
}

TEST_F(MainWindowCommands, APictureOfEachMenuOfTheBar) {
    TFrmMain& w = start();
    w.resize(1000, 700);
    int n = 0;
    for (QAction* top : w.menuBar()->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        w.menuBar()->setActiveAction(top);
        QCoreApplication::processEvents();
        if (!menu->isVisible()) menu->popup(w.menuBar()->mapToGlobal(w.menuBar()->actionGeometry(top).bottomLeft()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu->isVisible()) << top->text().toStdString();
        QPixmap shot = w.grab();
        QPainter p(&shot);
        p.drawPixmap(w.mapFromGlobal(menu->pos()), menu->grab());
        p.end();
        ++n;
        if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
            shot.save(QString::fromLocal8Bit(out) + QStringLiteral("/shell_main_window_menu_%1.png").arg(n));
        menu->hide();
    }
    EXPECT_EQ(n, 6);
}

}  // namespace
}  // namespace tallyra

#include "mainwindow_commands_test.moc"
