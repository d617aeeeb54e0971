// The entry-notes, scanning and reassignment dialogs offscreen in the
// program's main window, driven on their real widgets: from the daily
// journal an entry's note typed, a label checked, a colour clicked, a PDF
// chosen in the file dialog and uploaded to a loopback FTP server, a page
// scanned from SANE's test backend at 75 dpi in grey (fitted to the window
// whatever form scale the settings store), saved and uploaded,
// a link checked (only web addresses are opened) and the document deleted,
// closing during an upload asking to cancel it; "Cancelar" after a deletion
// (the stored link is gone already) and after uploads of a file without
// extension, one with a Cyrillic name and a scanned page (each offered for
// deletion); the reassignment dialog
// from the menu refusing an empty origin and moving an account; and the
// help sections of the three dialogs. Screenshots go to the test output.
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "core/date.h"
#include "core/text.h"
#include "entries/documentos.h"
#include "entries/entriesclasses.h"
#include "entries/fldapuntes.h"
#include "entries/frmescaner.h"
#include "entries/frmobservedi.h"
#include "entries/frmreasigmov.h"
#include "framework/controls.h"
#include "framework/ftp.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "masterdata/ftpempresa.h"
#include "masterdata/masterdata_ui_support.h"
#include "shell/frmmainmaster.h"
#include "test_support/files.h"
#include "test_support/ftpserver.h"
#include "test_support/saneconfig.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

// Receives the addresses the desktop is asked to open.
class Abridor : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abiertas;
public slots:
    void abre(const QUrl& url) { abiertas << url; }
};

class NotasUi : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerEntriesClasses();
        window->resize(1100, 700);
        db->Execute("INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('REVISAR'), ('URGENTE')");
        db->Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente Uno', 'D'), "
                    "('4300000002', 'Cliente Dos', 'D')");
        db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                    "(1234, '1', '2024-03-05', '5720000000', 'Cobro', 'D', 100), "
                    "(1234, '1', '2024-03-05', '4300000001', 'Cobro', 'H', 100)");
        ASSERT_TRUE(server.running()) << "the loopback FTP server did not start";
        fs::create_directories(server.home() / "docs");
        std::optional<std::string> clave = protegeClaveFTP(server.password());
        ASSERT_TRUE(clave);
        db->Execute("UPDATE Config SET FTPServer = ?, FTPUser = ?, FTPPassword = ?, FTPFolder = '/docs', "
                    "WEBRoot = 'https://docs.example.com/empresa', Nif = 'B12345678'",
                    {Value::text(server.address()), Value::text(server.user()), Value::text(*clave)});
        OSRV->oRSConfig().Refresh();
        window->activateWindow();
        ASSERT_TRUE(test::waitActive(window.get()));
    }
    TFldApuntes& diario() {
        window->RunCommand("Apuntes");
        auto* p = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        p->oDatFecha->SetDate(dayNumber(2024, 3, 5));
        p->Carga();
        return *p;
    }
    fs::path pdf(const char* nombre, std::size_t bytes) {
        fs::path p = work.path() / nombre;
        std::string data(bytes, '\0');
        for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>('0' + i % 61);
        std::ofstream(p, std::ios::binary) << data;
        return p;
    }
    fs::path remoto(const std::string& nombre) const { return server.home() / "docs" / "B12345678" / nombre; }

    SaneTestConfig sane;
    FtpServer server;
    TempDir work;
};

// The scanning dialog: grey at 75 dpi, a page scanned, then "Subir archivo".
void escaneaGris(QWidget* w, bool& hecho) {
    auto* e = dynamic_cast<TFrmEscaner*>(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Escanear documentos"));
    ASSERT_EQ(e->aDevices.size(), 1u);
    EXPECT_FALSE(e->oBtnSave->isEnabled());
    e->oCboModo->setCurrentIndex(1);  // "Escala de grises"
    const int i75 = e->oCboResolucion->findText(QStringLiteral("75"));
    ASSERT_GE(i75, 0);
    e->oCboResolucion->setCurrentIndex(i75);
    EXPECT_EQ(fromQString(e->oImageSize->text()), ansi(u8"Tamaño estimado (sin comprimir): 68 KB"));
    // The page fits the window whatever scale the settings store (below
    // 100 % the program shows at 100 %).
    TFrmMainMaster* main = mainForm();
    ASSERT_NE(main, nullptr);
    const double guardada = main->nAutoScale;
    for (double escala : {75.0, 100.0, 150.0}) {
        SCOPED_TRACE(escala);
        main->nAutoScale = escala;
        QTest::mouseClick(e->oBtnScan, Qt::LeftButton);
        const QSize vista = e->oArea->viewport()->size(), pagina = e->oEditor->size();
        EXPECT_TRUE(pagina.width() <= vista.width() && pagina.height() <= vista.height()) << pagina.width() << "x"
                                                                                           << pagina.height();
        EXPECT_TRUE(pagina.width() * 100 >= vista.width() * 98 || pagina.height() * 100 >= vista.height() * 98)
            << pagina.width() << "x" << pagina.height() << " in " << vista.width() << "x" << vista.height();
    }
    main->nAutoScale = guardada;
    EXPECT_EQ(e->oEditor->Imagen().size(), QSize(SaneTestConfig::kAncho75, SaneTestConfig::kAlto75));
    EXPECT_TRUE(e->oBtnSave->isEnabled());
    EXPECT_FALSE(e->oProgress->isVisible());
    e->oSldBrillo->setValue(20);
    EXPECT_DOUBLE_EQ(e->oEditor->Brillo(), 1.2);
    e->oSldBrillo->setValue(0);
    screenshot(e, "entries_escaner.png");
    hecho = true;
    QTest::mouseClick(e->oBtnSave, Qt::LeftButton);
}

TEST_F(NotasUi, TheOtherDataOfAnEntryWithItsDocumentsUploadedAndScanned) {
    TFldApuntes& d = diario();
    ASSERT_EQ(d.oDiario->oRSMain.RecCount(), 2);
    const fs::path contrato = pdf("contrato.pdf", 2 * TFTP::kBlockSize + 10);
    Abridor abridor;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &abridor, "abre");
    bool driven = false, escaneado = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmObservEdi*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Otros datos del Asiento"));
        EXPECT_EQ(dlg->oFld->currentIndex(), 0);
        // The offscreen platform does not always activate a modal window by itself.
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::currentFocus() == dlg->oMemo; }, 30000));
        typeText(dlg->oMemo, u8q(u8"Pagado por transferencia, pendiente de justificante"));

        dlg->oFld->setCurrentIndex(2);
        ASSERT_EQ(dlg->oTree->topLevelItemCount(), 2);
        dlg->oTree->topLevelItem(1)->setCheckState(0, Qt::Checked);  // "URGENTE"
        dlg->oFld->setCurrentIndex(3);
        QListWidget* colores = dlg->oBrwColors;
        QTest::mouseClick(colores->viewport(), Qt::LeftButton, {}, colores->visualItemRect(colores->item(2)).center());
        EXPECT_EQ(colores->currentRow(), 2);
        screenshot(dlg, "entries_notas_color.png");

        // Slot 2: a PDF chosen in the file dialog.
        dlg->oFld->setCurrentIndex(1);
        whenModal([&](QWidget* f) {
            auto* fd = qobject_cast<QFileDialog*>(f);
            ASSERT_NE(fd, nullptr);
            EXPECT_EQ(fd->windowTitle(), QStringLiteral("Archivo a subir"));
            // Typed whole into the name box, as a person does.
            auto* nombre = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nombre, nullptr);
            nombre->setText(QString::fromStdString(contrato.string()));
            static_cast<QDialog*>(fd)->accept();
        });
        QTest::mouseClick(dlg->oBtnUpload[1], Qt::LeftButton);
        EXPECT_EQ(fromQString(dlg->oUrl[1]->text()), "https://docs.example.com/empresa/B12345678/1234-2.pdf")
            << ui.last();
        EXPECT_FALSE(dlg->oProgress->isVisible());
        EXPECT_TRUE(dlg->oFld->isEnabled());

        // Slot 3: a page scanned, saved and uploaded; the scanned file goes.
        whenModal([&](QWidget* e) { escaneaGris(e, escaneado); });
        QTest::mouseClick(dlg->oBtnScan[2], Qt::LeftButton);
        EXPECT_EQ(fromQString(dlg->oUrl[2]->text()), "https://docs.example.com/empresa/B12345678/1234-3.jpg")
            << ui.last();
        ASSERT_NE(dialogoEscaner(), nullptr);
        EXPECT_FALSE(dialogoEscaner()->cTempFile.empty());
        EXPECT_FALSE(fs::exists(ansiToPath(dialogoEscaner()->cTempFile)));

        // Checking a link: web addresses go to the desktop, others are refused.
        QTest::mouseClick(dlg->oBtnCheck[1], Qt::LeftButton);
        ASSERT_EQ(abridor.abiertas.size(), 1);
        EXPECT_EQ(abridor.abiertas[0].toString(), QStringLiteral("https://docs.example.com/empresa/B12345678/1234-2.pdf"));
        dlg->oUrl[0]->setText(QStringLiteral("file:///etc/passwd"));
        QTest::mouseClick(dlg->oBtnCheck[0], Qt::LeftButton);
        EXPECT_EQ(ui.last().rfind(ansi(u8"Sólo se pueden abrir direcciones http, https o ftp"), 0), 0u) << ui.last();
        EXPECT_EQ(abridor.abiertas.size(), 1);
        dlg->oUrl[0]->clear();
        screenshot(dlg, "entries_notas.png");
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    d.SetOtrosDatos();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_TRUE(driven);
    EXPECT_TRUE(escaneado);

    EXPECT_EQ(slurp(remoto("1234-2.pdf")), slurp(contrato));
    QImage subida(QString::fromStdString(remoto("1234-3.jpg").string()));
    EXPECT_EQ(subida.size(), QSize(SaneTestConfig::kAncho75, SaneTestConfig::kAlto75));
    EXPECT_EQ(valor("SELECT Nota FROM Notas WHERE AsientoID = 1234"),
              ansi(u8"Pagado por transferencia, pendiente de justificante"));
    EXPECT_EQ(valor("SELECT Url1 FROM Notas WHERE AsientoID = 1234"), "");
    EXPECT_EQ(valor("SELECT Url2 FROM Notas WHERE AsientoID = 1234"),
              "https://docs.example.com/empresa/B12345678/1234-2.pdf");
    EXPECT_EQ(valor("SELECT MIN(Nota) FROM Apuntes WHERE Asiento = 1234"), "1");
    EXPECT_EQ(valor("SELECT MIN(Color) FROM Apuntes WHERE Asiento = 1234"), "2");
    EXPECT_EQ(valor("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 1234"), "URGENTE");
    d.oDiario->oRSMain.GoTop();
    EXPECT_TRUE(d.oDiario->oRSMain.FieldGet("NOTA").deref().asLogical());
    EXPECT_EQ(d.oDiario->oRSMain.FieldGet("COLOR").deref().asInteger(), 2);
    EXPECT_EQ(d.oDiario->oRSMain.FieldGet("ETIQUETAS").deref().asInteger(), 1);

    // Again: the same dialog shows what was saved; the document is deleted
    // and closing while an upload runs asks to stop it.
    bool otra = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmObservEdi*>(w);
        ASSERT_NE(dlg, nullptr);
        otra = true;
        EXPECT_EQ(dlg->oBrwColors->currentRow(), 2);
        EXPECT_EQ(dlg->oTree->topLevelItem(1)->checkState(0), Qt::Checked);
        EXPECT_EQ(fromQString(dlg->oUrl[1]->text()), "https://docs.example.com/empresa/B12345678/1234-2.pdf");
        dlg->oFld->setCurrentIndex(1);
        ui.answers.push_back(true);
        QTest::mouseClick(dlg->oBtnDelete[1], Qt::LeftButton);
        ASSERT_GE(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, msgBorrarFichero("/docs/B12345678/1234-2.pdf"));
        EXPECT_EQ(ui.last(), "Fichero borrado correctamente");
        EXPECT_TRUE(dlg->oUrl[1]->text().isEmpty());
        EXPECT_FALSE(fs::exists(remoto("1234-2.pdf")));

        struct Cierre : Progress {
            TFrmObservEdi* dlg = nullptr;
            bool cerrado = true;
            void setMaximum(int) override {}
            void setValue(int v) override {
                if (v == 1) cerrado = dlg->FormClose();
            }
        } cierre;
        cierre.dlg = dlg;
        dlg->oDocs->barra = &cierre;
        ui.answers.push_back(true);
        EXPECT_FALSE(dlg->UploadFile(pdf("grande.pdf", 8 * TFTP::kBlockSize), 1));
        EXPECT_FALSE(cierre.cerrado);
        EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, ansi(u8"¿Desea cancelar la operación?"));
        EXPECT_EQ(ui.last(), "Proceso cancelado por el usuario");
        EXPECT_TRUE(dlg->oUrl[0]->text().isEmpty());
        EXPECT_FALSE(fs::exists(remoto("1234-1.pdf")));
        EXPECT_TRUE(dlg->isVisible());
        dlg->oDocs->barra = dlg->oProgress;
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    d.SetOtrosDatos();
    ASSERT_TRUE(otra);
    EXPECT_EQ(valor("SELECT Url2 FROM Notas WHERE AsientoID = 1234"), "");
    EXPECT_EQ(valor("SELECT MIN(Color) FROM Apuntes WHERE Asiento = 1234"), "2");

    // Both windows keep their place: the scanner's when it closes, the
    // notes' when the main window closes.
    UserSettings& ajustes = window->lifecycle().userSettings();
    EXPECT_FALSE(ajustes.scannerCoors().empty());
    EXPECT_TRUE(ajustes.observCoors().empty());
    window->saveNotesWindow();
    EXPECT_FALSE(ajustes.observCoors().empty());
}

// Chooses a file in the "Archivo a subir" dialog with the filter of every file.
void eligeFichero(QWidget* w, const fs::path& fichero) {
    auto* fd = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(fd, nullptr);
    ASSERT_EQ(fd->nameFilters().size(), 2);
    EXPECT_EQ(fd->nameFilters()[1], QStringLiteral("Cualquier archivo (*)"));
    fd->selectNameFilter(fd->nameFilters()[1]);
    // Typed whole into the name box, as a person does: the dialog reads the
    // box, which keeps its text over a selection while it has the focus.
    auto* nombre = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nombre, nullptr);
    nombre->setText(QFile::decodeName(QByteArray::fromStdString(fichero.native())));
    static_cast<QDialog*>(fd)->accept();
}

TEST_F(NotasUi, CancellingKeepsTheLinksInStepWithTheServer) {
    // The entry links a document in slot 1.
    fs::create_directories(remoto("x").parent_path());
    std::ofstream(remoto("1234-1.pdf"), std::ios::binary) << "factura";
    ASSERT_TRUE(OSRV->GuardaNota(1234, "", "https://docs.example.com/empresa/B12345678/1234-1.pdf"));
    TFldApuntes& d = diario();
    const fs::path sinExtension = pdf("contrato", 700);
    const fs::path cirilico = pdf("Привет.pdf", 900);
    bool driven = false, escaneado = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmObservEdi*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        dlg->oFld->setCurrentIndex(1);
        // Deleted: the stored link goes at once.
        ui.answers = {true};
        QTest::mouseClick(dlg->oBtnDelete[0], Qt::LeftButton);
        EXPECT_EQ(ui.last(), "Fichero borrado correctamente");
        EXPECT_FALSE(fs::exists(remoto("1234-1.pdf")));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM Notas WHERE AsientoID = 1234"), "0");
        EXPECT_EQ(valor("SELECT MAX(Nota) FROM Apuntes WHERE Asiento = 1234"), "0");

        // A file without extension, one with a Cyrillic name and a scanned page.
        whenModal([&](QWidget* f) { eligeFichero(f, sinExtension); });
        QTest::mouseClick(dlg->oBtnUpload[0], Qt::LeftButton);
        EXPECT_EQ(fromQString(dlg->oUrl[0]->text()), "https://docs.example.com/empresa/B12345678/1234-1") << ui.last();
        whenModal([&](QWidget* f) { eligeFichero(f, cirilico); });
        QTest::mouseClick(dlg->oBtnUpload[1], Qt::LeftButton);
        EXPECT_EQ(fromQString(dlg->oUrl[1]->text()), "https://docs.example.com/empresa/B12345678/1234-2.pdf")
            << ui.last();
        whenModal([&](QWidget* e) { escaneaGris(e, escaneado); });
        QTest::mouseClick(dlg->oBtnScan[2], Qt::LeftButton);
        EXPECT_EQ(fromQString(dlg->oUrl[2]->text()), "https://docs.example.com/empresa/B12345678/1234-3.jpg")
            << ui.last();
        EXPECT_EQ(slurp(remoto("1234-1")), slurp(sinExtension));
        EXPECT_EQ(slurp(remoto("1234-2.pdf")), slurp(cirilico));
        EXPECT_TRUE(fs::exists(remoto("1234-3.jpg")));

        // Cancelled: each upload is offered for deletion.
        ui.messages.clear();
        ui.answers = {true, false, true};
        QTest::mouseClick(dlg->oBtnCancel, Qt::LeftButton);
    });
    d.SetOtrosDatos();
    ASSERT_TRUE(driven);
    EXPECT_TRUE(escaneado);
    std::vector<std::string> preguntas;
    for (const auto& m : ui.messages)
        if (m.kind == "yesno") preguntas.push_back(m.text);
    EXPECT_EQ(preguntas, (std::vector<std::string>{msgBorrarSubida("/docs/B12345678/1234-1"),
                                                   msgBorrarSubida("/docs/B12345678/1234-2.pdf"),
                                                   msgBorrarSubida("/docs/B12345678/1234-3.jpg")}));
    EXPECT_FALSE(fs::exists(remoto("1234-1")));
    EXPECT_TRUE(fs::exists(remoto("1234-2.pdf")));
    EXPECT_FALSE(fs::exists(remoto("1234-3.jpg")));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Notas WHERE AsientoID = 1234"), "0");
    // The page shows the entry without its note.
    d.oDiario->oRSMain.GoTop();
    EXPECT_FALSE(d.oDiario->oRSMain.FieldGet("NOTA").deref().asLogical());
}

TEST_F(NotasUi, TheReassignmentDialogRefusesAnEmptyOriginAndMovesAnAccount) {
    bool driven = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmReasigMov*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->windowTitle(), u8q(u8"Reasignación de movimientos"));
        EXPECT_EQ(dlg->nHelpId, 505010);
        EXPECT_EQ(dlg->oDatInicial->GetDate(), std::optional<std::int32_t>(dayNumber(2024, 1, 1)));
        EXPECT_EQ(dlg->oDatFinal->GetDate(), std::optional<std::int32_t>(dayNumber(2024, 12, 31)));
        EXPECT_EQ(dlg->oRadLado->GetOption(), 1);
        EXPECT_EQ(dlg->oRadFacturas->GetOption(), 1);
        EXPECT_TRUE(dlg->oBtnOk->isEnabled());
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
        EXPECT_EQ(ui.last(), "Debe de indicar la cuenta origen");
        EXPECT_TRUE(dlg->isVisible());

        typeAndTab(dlg->oEdOrigen, QStringLiteral("43001"));
        EXPECT_EQ(fromQString(dlg->oEdOrigen->text()), "4300000001");
        EXPECT_EQ(fromQString(dlg->oNomOrigen->text()), "Cliente Uno");
        typeAndTab(dlg->oEdDestino, QStringLiteral("4300000001"));
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
        EXPECT_EQ(ui.last(), "La cuenta origen y destino no pueden ser la misma");
        typeAndTab(dlg->oEdDestino, QStringLiteral("43002"));
        EXPECT_EQ(fromQString(dlg->oNomDestino->text()), "Cliente Dos");
        dlg->oChkBorrar->setChecked(true);
        screenshot(dlg, "entries_reasigmov.png");
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    window->RunCommand("ReasigApuntes");
    ASSERT_TRUE(driven);
    EXPECT_EQ(ui.last(), ansi(u8"Proceso de reasignación realizado con éxito."));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '4300000002'"), "1");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Cuentas WHERE Codigo = '4300000001'"), "0");
    EXPECT_EQ(valor("SELECT ROUND(SUM(Haber - Debe), 2) FROM Saldos WHERE Cuenta = '4300000002'"), "100");

    // A read-only user sees the dialog with its "Aceptar" disabled.
    OSRV->setUserReadOnly(true);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmReasigMov*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->oBtnOk->isEnabled());
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    std::unique_ptr<TForm> f{createDialog("ReasigMov", window.get())};
    ASSERT_NE(f, nullptr);
    f->ShowModal();
    OSRV->setUserReadOnly(false);
}

TEST_F(NotasUi, EveryDialogHasItsHelpSection) {
    std::string html = slurp(fs::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    for (const char* cls : {"TFrmReasigMov", "TFrmObservEdi", "TFrmEscaner"}) {
        std::unique_ptr<TForm> d{createDialog(std::string(cls).substr(4), nullptr)};
        ASSERT_NE(d, nullptr) << cls;
        ASSERT_NE(d->nHelpId, 0) << cls;
        EXPECT_NE(html.find("<a name=\"" + std::to_string(d->nHelpId) + "\""), std::string::npos) << cls;
    }
}

}  // namespace
}  // namespace tallyra::test

#include "notas_ui_test.moc"
