// The tax-return model pages offscreen on a real company file, driven as a
// user would: the models page opened from the menu, the model editor with
// its field dialog (offsets, moves, the unsaved-changes question, the save),
// the model file out and back in, the defaults, the deletion; the run dialog
// and the boxes form (a list field, recalculation, the check, the export and
// the printout), and the printed model read back from its PDF.
// The engine's script headers come before Qt's (which defines "slots").
#include "taxreturns/taeatmodelo.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportprint.h"
#include "framework/treport.h"
#include "framework/ui_helpers.h"
#include "test_support/files.h"
#include "test_support/readback.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "taxreturns/expvalor.h"
#include "taxreturns/fldaeatliquid.h"
#include "taxreturns/frmaeatliquid.h"
#include "taxreturns/frmaeatmodelo.h"
#include "taxreturns/frmrunaeatliquid.h"
#include "taxreturns/modelosui.h"
#include "taxreturns/runmodelo.h"
#include "taxreturns/taxreturnsclasses.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::outputDir;
using test::run;
using test::whenModal;

// Returns the first child of type T, in findChildren order, whose text() matches exactly. When
// none matches it records a non-fatal failure and returns nullptr, so the test goes on and the
// failure names the missing caption.
template <class T>
T* hijo(QWidget* w, const QString& texto) {
    for (T* c : w->findChildren<T*>())
        if (c->text() == texto) return c;
    ADD_FAILURE() << "no control " << texto.toStdString();
    return nullptr;
}

// Each test gets a new data root with a 2024 company file, opened by a real main window. The
// desktop hooks of EscritorioAeat are pointed at a temporary folder, and files the program asks to
// open are collected in abiertos rather than shown.
class Modelos : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before any widget is built.
        test::app();
        // Registering both class sets lets RunCommand, createDialog and createPage find the pages
        // and dialogs by their class names.
        registerShellClasses();
        registerTaxreturnsClasses();
        file = pathToAnsi(root.company("Empresa.db", 2024));
        fs::create_directories(root.dir.path() / "Procesos");
        {
            // The block closes this connection before the main window opens the same file.
            auto ds = conecta();
            // The bank parts are joined later into the account the boxes form shows: "ES91" +
            // "2100" + "0418" + "45" + "0200051332" gives "ES9121000418450200051332".
            ds->Execute("UPDATE Config SET Nombre = 'Inmobiliaria Prueba SL', Nif = 'B12345674', BancoIban = 'ES91', "
                        "BancoCod = '2100', BancoSuc = '0418', BancoDC = '45', BancoCuenta = '0200051332'");
            ds->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif, ClaveIrpf) VALUES (8, 'Arrendador', '44444444A', 'Z')");
            // This inserts three withholdings for supplier 8, on the 5th of January, February and
            // March 2024: base 1000 at 19 %, quota 190. Together they make the first quarter's 3 ×
            // 190 = 570.00 on a base of 3 × 1000 = 3,000.00, as the 115's boxes and printout show
            // below. The entry numbers are -1 to -3. The date text only works for one-digit
            // months.
            for (int mes = 1; mes <= 3; ++mes)
                ds->Execute("INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) "
                            "VALUES (?, 1, ?, 8, 1000, 19, 190)",
                            {Value::integer(-mes), Value::text("2024-0" + std::to_string(mes) + "-05")});
            ds->Disconnect();
        }
        // The setting has to be stored before the window is built, because FormInitialize opens
        // the company it names.
        UserSettings().setEmpresaFilename(file);
        window = std::make_unique<TFrmMain>([] {
            return std::make_unique<ContaShellServices>(std::make_unique<test::TestServicios>());
        });
        window->show();
        window->FormInitialize({});
        // The splash may be an about form; it is closed so that it does not stay on top of the
        // dialogs the tests drive.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        ASSERT_TRUE(window->IsEmpresaActiva());
        // Exported and checked files go to the temporary desktop, so every test finds them under
        // escritorio.
        EscritorioAeat::carpeta = [this] { return pathToAnsi(escritorio.path()); };
        // Instead of showing a file, the hook stores its path and reports success. A test then
        // reads the file that the check wrote.
        EscritorioAeat::abrirFichero = [this](const std::string& f) {
            abiertos.push_back(f);
            return true;
        };
    }
    // The window goes first, and then posted deferred deletions are run. This way, widgets that
    // were deleted later are gone before the data root's folder is removed and before the next
    // test starts.
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A second connection to the company file, separate from the window's. The caller has to
    // Disconnect it. A failed connect is a non-fatal failure, so the pointer is still returned.
    std::unique_ptr<TMyDataSource> conecta() {
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(file);
        EXPECT_TRUE(ds->Connect());
        return ds;
    }
    static void captura(QWidget* w, const char* nombre) {
        w->grab().save(QString::fromStdString((outputDir() / nombre).string()));
    }
    // Opens the models page the way the menu does, by running its command. The page must be the
    // folder's current widget afterwards; otherwise the result is null and a failure is recorded.
    TFldAeatLiquid* pagina() {
        window->RunCommand("LiquidAeat");
        auto* p = qobject_cast<TFldAeatLiquid*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        return p;
    }
    // Reads the name column of each row in view order. A test can compare a page's rows as a list.
    static std::vector<std::string> nombres(DataSet& ds) {
        std::vector<std::string> out;
        for (long i = 0; i < ds.viewSize(); ++i) out.push_back(valorComoTexto(ds.viewRow(i)[cNombre]));
        return out;
    }

    test::DataRoot root;
    TempDir escritorio;
    // These are the paths the opener hook got, in order. Tests clear the list or count its entries
    // to see whether a check wrote its file.
    std::vector<std::string> abiertos;
    // Each question takes its answer from answers, in order. last() is the most recent message
    // that was shown.
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    std::string file;
};

TEST_F(Modelos, ThePageListsEditsAndSavesTheModels) {
    TFldAeatLiquid* p = pagina();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), "Liquidaciones con AEAT");
    // The five models shipped with a new company. Records are counted from 1, as RecNo shows, so
    // GoTo(4) is the fourth one.
    ASSERT_EQ(p->oRSModelos.RecCount(), 5);
    EXPECT_EQ(valorNumerico(p->oRSModelos.FieldGet("Modelo")), 111);
    p->oRSModelos.GoTo(4);
    EXPECT_EQ(valorNumerico(p->oRSModelos.FieldGet("Version")), 2026);
    // Origin 2 is the withholdings origin. A new model gets it below from index 1 of the origin
    // list.
    EXPECT_EQ(textoOrigen(Value::integer(2)), "Retenciones");
    window->resize(1000, 600);
    // Events are processed so the layout is settled before the screenshot is taken.
    QCoreApplication::processEvents();
    captura(window.get(), "taxreturns_modelos_page.png");

    // The editor on the 115: a row moved down, the question on cancelling,
    // then the save.
    p->oRSModelos.GoTo(2);
    // Shows that the handler really ran. A modal that never opens would otherwise pass without any
    // check.
    bool visto = false;
    // The handler runs when EditRecord, below, opens the editor modally. Everything inside it
    // happens while the editor is open.
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmAeatLiquid*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg->Caption(), ansi(u8"Edición de Liquidación con AEAT"));
        // The model number and version identify an existing model's rows, so they cannot be
        // edited.
        EXPECT_FALSE(dlg->oModelo->isEnabled());
        EXPECT_FALSE(dlg->oVersion->isEnabled());
        EXPECT_EQ(dlg->oNombre->GetText(), "Retenciones. Arrendamiento de inmuebles urbanos");
        EXPECT_EQ(dlg->PaginaActual().RecCount(), 16);
        // The section button is enabled on page 0 only, as the check after the page change shows.
        EXPECT_TRUE(dlg->oBtnSeccion->isEnabled());
        EXPECT_FALSE(dlg->oBtnImportarPagina->isEnabled());
        dlg->oPagina->setValue(1);
        EXPECT_FALSE(dlg->oBtnSeccion->isEnabled());
        EXPECT_EQ(dlg->PaginaActual().RecCount(), 22);
        dlg->PaginaActual().GoTo(1);
        QCoreApplication::processEvents();
        // The first row of a page cannot move up.
        EXPECT_FALSE(dlg->oBtnSubir->isEnabled());
        dlg->PaginaActual().GoTo(4);
        QCoreApplication::processEvents();
        // Moves the fourth row down one place. The cursor follows it to 5, and the saved row at
        // Orden 5 has this name.
        QTest::mouseClick(dlg->oBtnBajar, Qt::LeftButton);
        EXPECT_EQ(dlg->PaginaActual().RecNo(), 5);
        EXPECT_EQ(nombres(dlg->PaginaActual())[4], "Fin de identificador");
        captura(dlg, "taxreturns_editor.png");
        // A field opened and confirmed unchanged keeps its script's lines as they were.
        dlg->PaginaActual().GoTo(6);
        QCoreApplication::processEvents();
        whenModal([&](QWidget* c) {
            auto* f = qobject_cast<TFrmAeatLiqCampos*>(c);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->oNombre->GetText(), ansi(u8"Tipo de declaración"));
            // The edit shows the four lines of the script with bare line feeds. After an unchanged
            // OK, the stored text still has "\r\n" between the lines.
            EXPECT_EQ(f->oCalculo->toPlainText().count(QLatin1Char('\n')), 3);
            QTest::mouseClick(f->oBtnOk, Qt::LeftButton);
        });
        QTest::mouseClick(dlg->oBtnEditar, Qt::LeftButton);
        EXPECT_EQ(valorComoTexto(dlg->PaginaActual().FieldGet("Calculo")),
                  "IF MODELO:Casilla( 5 ) > 0\r\n   RETURN \"I\"\r\nENDIF\r\nRETURN \"N\"");
        // Cancel with the change unsaved: "No" keeps the editor open.
        ui.answers = {false};
        QTest::mouseClick(hijo<QPushButton>(dlg, QStringLiteral("&Cancelar")), Qt::LeftButton);
        EXPECT_EQ(ui.last(), ansi(u8"No ha grabado los cambios. ¿Desea cancelar?"));
        EXPECT_TRUE(dlg->isVisible());
        // OK saves the move. The queries after EditRecord read it back from a separate connection.
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    p->EditRecord();
    EXPECT_TRUE(visto);
    // This connection stays open for the rest of the test and is closed at the end.
    auto ds = conecta();
    EXPECT_EQ(ds->QueryValue("SELECT Nombre FROM ModelosCampos WHERE Modelo = 115 AND Pagina = 1 AND Orden = 5")
                  .asText(),
              "Fin de identificador");
    EXPECT_EQ(ds->QueryValue("SELECT ImpOffset FROM ModelosCampos WHERE Modelo = 115 AND Pagina = 1 AND Orden = 5")
                  .asInteger(),
              9);

    // A new model: two fields through the field dialog and the insertion
    // section on page 0.
    visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmAeatLiquid*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        // A new model starts with the version of the company's year, 2024.
        EXPECT_EQ(dlg->Version(), 2024);
        // Typed as a user does, over what the field shows.
        QApplication::setActiveWindow(dlg);
        dlg->oModelo->setFocus();
        // Selecting everything first makes the typed digits replace the proposed number instead of
        // being added to it.
        dlg->oModelo->selectAll();
        QTest::keyClicks(dlg->oModelo, "950");
        EXPECT_EQ(dlg->Modelo(), 950);
        dlg->oNombre->setFocus();
        QTest::keyClicks(dlg->oNombre, "Nuevo");
        QTest::mouseClick(dlg->oExportable, Qt::LeftButton);
        dlg->oOrigen->setCurrentIndex(1);
        // setCurrentIndex does not emit activated; only a user's choice does. The signal is
        // emitted by hand so the dialog reacts as it would to a click.
        emit dlg->oOrigen->activated(1);
        dlg->oPagina->setValue(1);
        // Registers the handler for the field dialog before clicking Insertar, because the click
        // opens that dialog modally and only returns after it closes.
        auto campo = [&](const char* nombre, int tipo, const char* calculo) {
            whenModal([=](QWidget* c) {
                auto* f = qobject_cast<TFrmAeatLiqCampos*>(c);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->oTipo->currentIndex(), 0);
                // The withholding members only.
                EXPECT_GE(f->oMiembros->findText(QStringLiteral("RetPagarNum( cClave, cSubClave )")), 0);
                EXPECT_LT(f->oMiembros->findText(QStringLiteral("RepBase( nPorcen, nClave, lRec, lDed )")), 0);
                f->oNombre->setFocus();
                QTest::keyClicks(f->oNombre, nombre);
                // Types are counted from 1 and the list from 0, so type 4 is index 3.
                f->oTipo->setCurrentIndex(tipo - 1);
                emit f->oTipo->activated(tipo - 1);
                // The chosen member becomes the field's script. "Ejercicio" turns into "RETURN
                // Modelo:Ejercicio", as checked after both insertions.
                f->oMiembros->setCurrentIndex(f->oMiembros->findText(QString::fromUtf8(calculo)));
                emit f->oMiembros->activated(f->oMiembros->currentIndex());
                // Typing 5 in the calculation order leaves the digit before.
                f->oCalcOrden->setFocus();
                f->oCalcOrden->selectAll();
                QTest::keyClicks(f->oCalcOrden, "5");
                EXPECT_EQ(f->oCalcOrden->value(), 0);
                QTest::mouseClick(f->oBtnOk, Qt::LeftButton);
            });
            QTest::mouseClick(dlg->oBtnInsertar, Qt::LeftButton);
        };
        campo("Base", 4, "Ejercicio");
        dlg->PaginaActual().GoTop();
        campo("Otra", 4, "RetPagarNum( cClave, cSubClave )");
        EXPECT_EQ(nombres(dlg->PaginaActual()), (std::vector<std::string>{"Base", "Otra"}));
        // Base, of type 4, is stored with length 13, as the query after the save shows. Otra
        // starts at offset 14.
        EXPECT_EQ(valorNumerico(dlg->PaginaActual().viewRow(1)[cImpOffset]), 14);
        EXPECT_EQ(valorComoTexto(dlg->PaginaActual().viewRow(0)[cCalculo]), "RETURN Modelo:Ejercicio");
        dlg->oPagina->setValue(0);
        // The section button adds one row to page 0. With the two fields of page 1, that makes the
        // three rows counted after the save.
        QTest::mouseClick(dlg->oBtnSeccion, Qt::LeftButton);
        EXPECT_EQ(dlg->PaginaActual().RecCount(), 1);
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    p->AddRecord();
    EXPECT_TRUE(visto);
    // Index 1 of the origin list stored as origin 2.
    EXPECT_EQ(ds->QueryValue("SELECT OrigenDatos FROM Modelos WHERE Modelo = 950").asInteger(), 2);
    EXPECT_EQ(ds->QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo = 950").asInteger(), 3);
    EXPECT_EQ(ds->QueryValue("SELECT ImpLong FROM ModelosCampos WHERE Modelo = 950 AND Nombre = 'Base'").asInteger(),
              13);

    // Out to a model file and into a new model.
    ASSERT_TRUE(p->oRSModelos.Locate("Modelo", Value::integer(950)));
    std::string xml = pathToAnsi(escritorio.path() / "950.xml");
    std::string propuesto;
    // Records the name the program proposes and answers with a path on the temporary desktop.
    EscritorioAeat::guardarComo = [&](const FileDialogOptions& o, QWidget*) {
        propuesto = o.cFileName;
        return xml;
    };
    p->Exportar();
    EXPECT_EQ(propuesto, "950.xml");
    EXPECT_EQ(ui.last(), ansi(u8"Exportación realizada con éxito"));
    // The model file carries a comment naming its model. The import below reads this same file.
    EXPECT_NE(slurp(escritorio.path() / "950.xml").find("<!--Modelo: 950-->"), std::string::npos);
    EscritorioAeat::abrir = [&](const FileDialogOptions&, QWidget*) { return xml; };
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmAeatLiquid*>(w);
        ASSERT_NE(dlg, nullptr);
        // Typed as a user does, over what the field shows.
        QApplication::setActiveWindow(dlg);
        dlg->oModelo->setFocus();
        dlg->oModelo->selectAll();
        QTest::keyClicks(dlg->oModelo, "951");
        EXPECT_EQ(dlg->Modelo(), 951);
        // Loading the file fills in the name, the origin and the fields of 950, but under the
        // number 951 that was typed before. Page 1 gets its two fields back, and the save stores
        // three rows.
        QTest::mouseClick(dlg->oBtnXml, Qt::LeftButton);
        EXPECT_EQ(dlg->oNombre->GetText(), "Nuevo");
        EXPECT_EQ(dlg->Origen(), 2);
        dlg->oPagina->setValue(1);
        EXPECT_EQ(dlg->PaginaActual().RecCount(), 2);
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    p->AddRecord();
    EXPECT_EQ(ds->QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo = 951").asInteger(), 3);

    // All the models become the defaults; then 950 goes.
    ui.answers = {true};
    p->SetDefault();
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    {
        // The defaults live in General.db under the data root. Seven models are there: the five
        // shipped ones plus 950 and 951, with 951's three field rows.
        auto g = test::TestServicios().NuevaConexion(pathToAnsi(root.dir.path() / "Data" / "General.db"));
        ASSERT_TRUE(g->Connect());
        EXPECT_EQ(g->QueryValue("SELECT COUNT(*) FROM Modelos").asInteger(), 7);
        EXPECT_EQ(g->QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo = 951").asInteger(), 3);
        g->Disconnect();
    }
    // The list is reloaded so that Locate can find 950.
    p->SetData();
    ASSERT_TRUE(p->oRSModelos.Locate("Modelo", Value::integer(950)));
    ui.answers = {true};
    p->DeleteRecord();
    // Deleting a model removes its field rows as well as its header row.
    EXPECT_EQ(ds->QueryValue("SELECT COUNT(*) FROM Modelos WHERE Modelo = 950").asInteger(), 0);
    EXPECT_EQ(ds->QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo = 950").asInteger(), 0);
    ds->Disconnect();
}

TEST_F(Modelos, TheRunDialogProposesTheDesignOfThePeriodsYear) {
    std::unique_ptr<TForm> d{createDialog("RunAeatLiquid", window.get())};
    auto* run = dynamic_cast<TFrmRunAeatLiquid*>(d.get());
    ASSERT_NE(run, nullptr);
    // Under origin 1 the 303 is listed. In each case the proposed design is the one whose version
    // suits the year.
    run->SetDataType(1);
    const struct {
        int anio;
        const char* diseno;
    } casos[] = {{2025, "303#2025"}, {2026, "303#2026"}, {2027, "303#2026"}, {2024, "303#2025"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.anio);
        run->SetEjercicio(c.anio);
        EXPECT_TRUE(run->oModelos->currentText().startsWith(QString::fromLatin1(c.diseno)))
            << run->oModelos->currentText().toStdString();
    }
}

// The period list holds the chosen model's periods; a period the next
// model has too stays chosen.
TEST_F(Modelos, TheRunDialogOffersOnlyTheModelsPeriods) {
    std::unique_ptr<TForm> d{createDialog("RunAeatLiquid", window.get())};
    auto* run = dynamic_cast<TFrmRunAeatLiquid*>(d.get());
    ASSERT_NE(run, nullptr);
    run->SetEjercicio(2025);
    auto periodos = [run] {
        std::vector<std::string> out;
        for (int i = 0; i < run->oPeriodo->count(); ++i) out.push_back(fromQString(run->oPeriodo->itemText(i)));
        return out;
    };
    auto elige = [run](const char* modelo) {
        int i = run->oModelos->findText(QString::fromLatin1(modelo), Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << modelo;
        run->oModelos->setCurrentIndex(i);
    };
    // This relies on periodosLiquidacion listing the four quarters first. yMeses is every entry
    // but the last.
    std::vector<std::string> trimestres(periodosLiquidacion().begin(), periodosLiquidacion().begin() + 4);
    std::vector<std::string> yMeses(periodosLiquidacion().begin(), periodosLiquidacion().end() - 1);
    const struct {
        int origen;
        const char* modelo;
        std::vector<std::string> periodos;
    } casos[] = {{2, "111", yMeses}, {2, "115", yMeses}, {2, "130", trimestres}, {1, "303", yMeses}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        run->SetDataType(c.origen);
        elige(c.modelo);
        EXPECT_EQ(periodos(), c.periodos);
    }
    // When the model changes, the chosen period is kept if the new model offers it. Otherwise the
    // first period is chosen: May survives 111 → 115 but not 130. The fourth quarter, index 3 in
    // the 130's list, survives the way back to 111.
    run->SetDataType(2);
    elige("111");
    run->oPeriodo->setCurrentIndex(run->oPeriodo->findText(QStringLiteral("05 - Mayo")));
    elige("115");
    EXPECT_EQ(run->oPeriodo->currentText(), QStringLiteral("05 - Mayo"));
    elige("130");
    EXPECT_EQ(run->oPeriodo->currentText(), QStringLiteral("1T - Primer trimestre"));
    run->oPeriodo->setCurrentIndex(3);
    elige("111");
    EXPECT_EQ(run->oPeriodo->currentText(), QStringLiteral("4T - Cuarto trimestre"));
}

// In the boxes form the type follows what the person typed on "Recalcular";
// once the person chose it, it stays, and "Validar" checks it against the
// result as the form shows it.
TEST_F(Modelos, TheTypeFollowsTheTypedBoxesUntilThePersonChoosesIt) {
    // The 111 of the third quarter has no withholdings, so its result is nothing to pay and the
    // type starts at "N".
    auto m = TAeatModelo::New(*OSRV, 111, 2025);
    m->LoadData(2024, "3T");
    ASSERT_TRUE(m->Calculate());
    TFrmAeatModelo form(window.get());
    form.Construye(*m);
    form.show();
    // Box 900 is the type list, 6 a numeric edit and 30 the result.
    auto* tipo = qobject_cast<QComboBox*>(form.ControlDe(900));
    auto* especie = qobject_cast<TNumEdit*>(form.ControlDe(6));
    auto* resultado = qobject_cast<QLineEdit*>(form.ControlDe(30));
    ASSERT_TRUE(tipo && especie && resultado);
    EXPECT_EQ(tipo->currentText(), QStringLiteral("N Negativa"));

    especie->setFocus();
    especie->selectAll();
    QTest::keyClicks(especie, QStringLiteral("150"));
    // Recalcular asks before it recalculates and gets "Yes". The result 150.00 then moves the
    // type, which the person has not touched, to "I".
    ui.answers = {true};
    QTest::mouseClick(form.oBtnRecalcular, Qt::LeftButton);
    EXPECT_EQ(resultado->text().trimmed(), QStringLiteral("150,00"));
    EXPECT_EQ(tipo->currentText(), QStringLiteral("I Ingreso"));
    ui.answers = {true};
    QTest::mouseClick(form.oBtnValidar, Qt::LeftButton);
    EXPECT_EQ(ui.last(), "Modelo correcto");

    // The person chooses "Negativa": "Validar" refuses it at once (without
    // a recalculation), and a recalculation keeps the choice.
    tipo->setCurrentIndex(tipo->findText(QStringLiteral("N Negativa")));
    ui.answers = {true};
    QTest::mouseClick(form.oBtnValidar, Qt::LeftButton);
    // Validar writes its findings to a file and opens it through the hook. That one file holds the
    // error, compared byte for byte.
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(slurp(ansiToPath(abiertos[0])),
              "El tipo de declaraci\xF3n N no corresponde al resultado [30] de 150,00: debe ser I, U o G.\r\n");
    ui.answers = {true};
    // The person chose "N", so a recalculation leaves it as it is even though the result is still
    // 150.00.
    QTest::mouseClick(form.oBtnRecalcular, Qt::LeftButton);
    EXPECT_EQ(tipo->currentText(), QStringLiteral("N Negativa"));
    // The withholding typed away: nothing to pay, and the choice agrees.
    especie->selectAll();
    // With 0 typed, the result becomes 0.00 and the chosen "N" now agrees with it.
    QTest::keyClicks(especie, QStringLiteral("0"));
    ui.answers = {true};
    QTest::mouseClick(form.oBtnRecalcular, Qt::LeftButton);
    EXPECT_EQ(resultado->text().trimmed(), QStringLiteral("0,00"));
    ui.answers = {true};
    QTest::mouseClick(form.oBtnValidar, Qt::LeftButton);
    EXPECT_EQ(ui.last(), "Modelo correcto");
    m->End();
}

// "Validar" and "Exportar" see the boxes the file would hold: what was
// typed after the last "Recalcular" is calculated first, so a result it
// makes impossible is refused and nothing is written, and a correct return
// goes out with its results up to date.
TEST_F(Modelos, ValidarAndExportarRecalculateWhatWasTyped) {
    // The 130's income of the first quarter.
    ASSERT_TRUE(OSRV->GetDSEmpresa()->Execute(
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
        "(1, '1', '2024-02-10', '7050000000', 'Venta', 'H', 10000), "
        "(1, '1', '2024-02-10', '4300000001', 'Venta', 'D', 10000)"));
    std::string fichero = pathToAnsi(escritorio.path() / "modelo.txt");
    // Every export in the cases writes to the same desktop file. It is removed after each case.
    EscritorioAeat::guardarComo = [&](const FileDialogOptions&, QWidget*) { return fichero; };
    using Tecleo = std::vector<std::pair<int, const char*>>;
    const struct {
        int modelo;
        const char* periodo;
        Tecleo antes;     // typed, then "Recalcular"
        Tecleo tecleado;  // typed, then "Validar" and "Exportar" at once
        const char* error;
        // The history stores boxes as text with a dot as the decimal separator: 150.00, -5000.00.
        std::vector<std::pair<int, const char*>> exportado = {};  // when it passes: boxes of the history
    } casos[] = {
        {111, "1T", {{901, "X"}, {6, "150"}}, {{29, "200"}},
         "El resultado [30] no puede ser negativo: lo que se deduce en [29] no puede pasar de [28]."},
        {111, "2T", {}, {{6, "150"}}, "", {{28, "150.00"}, {30, "150.00"}, {900, "I"}}},
        {115, "1T", {{901, "X"}}, {{4, "600"}},
         "El resultado [05] no puede ser negativo: lo que se deduce en [04] no puede pasar de [03]."},
        {130, "1T", {{903, "X"}}, {{18, "20000"}},
         "Una autoliquidaci\xF3n complementaria no puede tener resultado [19] negativo."},
        {303, "1T", {{900, "U"}}, {{43, "5000"}},
         "El tipo de declaraci\xF3n U no corresponde al resultado [71] de -5.000,00: debe ser C."},
        {303, "2T", {}, {{43, "5000"}}, "", {{45, "5000.00"}, {71, "-5000.00"}, {900, "C"}}},
    };
    // Each box's control gets focus and the keys. A line edit's text is selected first, so the
    // keys replace it; other controls take the keys as they are.
    auto teclea = [](TFrmAeatModelo& form, const Tecleo& tecleo) {
        for (const auto& [casilla, texto] : tecleo) {
            QWidget* w = form.ControlDe(casilla);
            ASSERT_NE(w, nullptr) << casilla;
            w->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
            QTest::keyClicks(w, QString::fromLatin1(texto));
        }
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.modelo) + " " + c.periodo + " " + c.error);
        auto m = TAeatModelo::New(*OSRV, c.modelo, 2025);
        m->LoadData(2024, c.periodo);
        ASSERT_TRUE(m->Calculate());
        TFrmAeatModelo form(window.get());
        form.Construye(*m);
        form.show();
        QApplication::setActiveWindow(&form);
        // "Recalcular" is clicked only when something was typed before it. In every case the typed
        // boxes are then left unrecalculated for Validar and Exportar.
        if (!c.antes.empty()) {
            teclea(form, c.antes);
            ui.answers = {true};
            QTest::mouseClick(form.oBtnRecalcular, Qt::LeftButton);
        }
        teclea(form, c.tecleado);
        // Cleared so that only this case's check file is counted.
        abiertos.clear();
        ui.answers = {true};
        QTest::mouseClick(form.oBtnValidar, Qt::LeftButton);
        QTest::mouseClick(form.oBtnExportar, Qt::LeftButton);
        auto historico = OSRV->GetDSEmpresa()->QueryArray(
            "SELECT Casilla, Valor FROM ModelosHistorico WHERE Modelo = ? AND Ejercicio = 2024 AND Periodo = ?",
            {Value::integer(c.modelo), Value::text(c.periodo)});
        // A failing check leaves no trace: no exported file and no history rows for the model and
        // period.
        if (*c.error) {
            ASSERT_EQ(abiertos.size(), 1u);
            EXPECT_EQ(slurp(ansiToPath(abiertos[0])), std::string(c.error) + "\r\n");
            EXPECT_EQ(ui.last(), msgErroresModelo());
            EXPECT_FALSE(fs::exists(ansiToPath(fichero)));
            EXPECT_TRUE(historico.empty());
        } else {
            EXPECT_TRUE(abiertos.empty());
            EXPECT_EQ(ui.last(), ansi(u8"Exportación realizada con éxito"));
            EXPECT_TRUE(fs::exists(ansiToPath(fichero)));
            for (const auto& [casilla, valor] : c.exportado) {
                SCOPED_TRACE(casilla);
                auto fila = std::find_if(historico.begin(), historico.end(),
                                         [casilla](const Row& r) { return r[0].asInteger() == casilla; });
                ASSERT_NE(fila, historico.end());
                EXPECT_EQ((*fila)[1].asText(), valor);
            }
        }
        // Removed so the next case's existence check starts from no file.
        fs::remove(ansiToPath(fichero));
        m->End();
    }
}

// "Imprimir" prints the boxes the file would hold, as "Validar" and
// "Exportar" see them: what was typed after the last "Recalcular" is
// calculated first, and stays as typed.
TEST_F(Modelos, ImprimirRecalculatesWhatWasTyped) {
    auto m = TAeatModelo::New(*OSRV, 115, 2025);
    m->LoadData(2024, "1T");
    ASSERT_TRUE(m->Calculate());
    TFrmAeatModelo form(window.get());
    form.Construye(*m);
    form.show();
    QApplication::setActiveWindow(&form);
    auto* deducido = qobject_cast<QLineEdit*>(form.ControlDe(4));
    auto* resultado = qobject_cast<QLineEdit*>(form.ControlDe(5));
    ASSERT_TRUE(deducido && resultado);
    // 570.00 is the three withholdings of the fixture.
    EXPECT_EQ(resultado->text().trimmed(), QStringLiteral("570,00"));
    deducido->setFocus();
    deducido->selectAll();
    // The 100 is typed but not recalculated, so only Imprimir can bring the result to 570 − 100 =
    // 470.
    QTest::keyClicks(deducido, QStringLiteral("100"));
    double impreso = 0;
    bool vista = false;
    whenModal([&](QWidget* pv) {
        // The report reads the model's boxes as the preview shows them.
        vista = true;
        // Read while the preview is open, so it is the value the report prints.
        impreso = m->Casilla(5).asNumber();
        pv->close();
    });
    QTest::mouseClick(form.oBtnImprimir, Qt::LeftButton);
    EXPECT_TRUE(vista);
    EXPECT_NEAR(impreso, 470, 0.001);
    EXPECT_NEAR(m->Casilla(4).asNumber(), 100, 0.001);
    // After printing, the form shows the recalculated result, and the typed deduction stays as
    // typed.
    EXPECT_EQ(resultado->text().trimmed(), QStringLiteral("470,00"));
    EXPECT_EQ(deducido->text().trimmed(), QStringLiteral("100,00"));
    m->End();
}

TEST_F(Modelos, RunningAModelShowsCalculatesChecksExportsAndPrints) {
    std::string fichero = pathToAnsi(escritorio.path() / "B12345674.115");
    std::string propuesto;
    // The proposed name is the company's tax id followed by the model number.
    EscritorioAeat::guardarComo = [&](const FileDialogOptions& o, QWidget*) {
        propuesto = o.cFileName;
        return fichero;
    };
    std::unique_ptr<TForm> d{createDialog("RunAeatLiquid", window.get())};
    auto* run = dynamic_cast<TFrmRunAeatLiquid*>(d.get());
    ASSERT_NE(run, nullptr);
    run->SetDataType(2);
    run->SetEjercicio(2024);
    // Under origin 2 three models are listed.
    ASSERT_EQ(run->oModelos->count(), 3);
    run->oModelos->setCurrentIndex(run->oModelos->findText(QStringLiteral("115"), Qt::MatchStartsWith));
    EXPECT_EQ(run->oPeriodo->currentText(), QStringLiteral("1T - Primer trimestre"));
    bool visto = false;
    // The outer handler drives the run dialog and the inner one the boxes form. The inner handler
    // is registered before Aceptar is clicked, because that click opens the form modally.
    whenModal([&](QWidget* w) {
        // The run dialog: OK opens the boxes form.
        whenModal([&](QWidget* f) {
            auto* form = qobject_cast<TFrmAeatModelo*>(f);
            ASSERT_NE(form, nullptr);
            visto = true;
            EXPECT_EQ(form->oTitulo->text(),
                      QStringLiteral("Modelo 115 - Retenciones. Arrendamiento de inmuebles urbanos - Ejercicio: 2024 - "
                                     "Periodo: 1T"));
            auto* tipo = qobject_cast<QComboBox*>(form->ControlDe(900));
            ASSERT_NE(tipo, nullptr);
            EXPECT_EQ(tipo->currentText(), QStringLiteral("I Ingreso"));
            auto* cuota = qobject_cast<QLineEdit*>(form->ControlDe(3));
            ASSERT_NE(cuota, nullptr);
            EXPECT_EQ(cuota->text().trimmed(), QStringLiteral("570,00"));
            // [03] is calculated from the withholdings and cannot be typed over.
            EXPECT_TRUE(cuota->isReadOnly());
            form->resize(900, 700);
            QCoreApplication::processEvents();
            captura(form, "taxreturns_boxes_form.png");

            // Direct debit, recalculated: the bank account appears.
            tipo->setCurrentIndex(1);
            ui.answers = {true};
            QTest::mouseClick(form->oBtnRecalcular, Qt::LeftButton);
            EXPECT_EQ(form->oModelo->Casilla(900).asText(), "U");
            bool cuenta = false;
            for (const auto& c : form->aControles)
                if (c.lectura && c.lectura->text() == QStringLiteral("ES9121000418450200051332")) cuenta = true;
            EXPECT_TRUE(cuenta);

            ui.answers = {true};
            QTest::mouseClick(form->oBtnValidar, Qt::LeftButton);
            EXPECT_EQ(ui.last(), "Modelo correcto");

            QTest::mouseClick(form->oBtnExportar, Qt::LeftButton);
            EXPECT_EQ(ui.last(), ansi(u8"Exportación realizada con éxito"));
            EXPECT_EQ(propuesto, "B12345674.115");
            std::string contenido = slurp(escritorio.path() / "B12345674.115");
            // The exported file is fixed-width. The type and the account are read at fixed
            // positions from byte 328 on.
            EXPECT_EQ(contenido.size(), 848u);
            EXPECT_EQ(contenido.substr(328 + 12, 1), "U");
            EXPECT_EQ(contenido.substr(328 + 205, 24), "ES9121000418450200051332");
            // Again, and "No" to the question.
            ui.answers = {false};
            QTest::mouseClick(form->oBtnExportar, Qt::LeftButton);
            EXPECT_EQ(ui.last(), ansi(u8"Error en exportación del modelo"));

            // The company's tax id gone: the recalculation that "Validar"
            // makes leaves a mandatory field empty, and the check lists it in
            // its file on the desktop.
            ASSERT_TRUE(OSRV->GetDSEmpresa()->Execute("UPDATE Config SET Nif = ''"));
            ASSERT_TRUE(OSRV->oRSConfig().Refresh());
            ui.answers = {true};
            QTest::mouseClick(form->oBtnValidar, Qt::LeftButton);
            ASSERT_EQ(abiertos.size(), 1u);
            EXPECT_EQ(slurp(ansiToPath(abiertos[0])), "Campo obligatorio sin valor: NIF del declarante (1, 7)\r\n");
            // The check writes to a fixed file name on the desktop.
            EXPECT_EQ(fs::path(ansiToPath(abiertos[0])).filename(), "Tallyra - Check Modelo.txt");
            QTest::mouseClick(form->oBtnExportar, Qt::LeftButton);
            EXPECT_EQ(ui.last(), ansi(u8"Se han encontrado errores en el módelo. Imposible continuar"));

            // The printout in its preview.
            bool vista = false;
            // The preview is closed from its handler, so that Imprimir returns.
            whenModal([&](QWidget* pv) {
                vista = true;
                pv->close();
            });
            QTest::mouseClick(form->oBtnImprimir, Qt::LeftButton);
            EXPECT_TRUE(vista);
            QTest::mouseClick(form->oBtnSalir, Qt::LeftButton);
        });
        QTest::mouseClick(hijo<QPushButton>(w, QStringLiteral("Aceptar")), Qt::LeftButton);
    });
    run->ShowModal();
    EXPECT_TRUE(visto);
    // The first export, the one that succeeded, saved box 3 to the history as "570.00".
    auto ds = conecta();
    EXPECT_EQ(ds->QueryValue("SELECT Valor FROM ModelosHistorico WHERE Modelo = 115 AND Ejercicio = 2024 AND "
                             "Periodo = '1T' AND Casilla = 3")
                  .asText(),
              "570.00");

    // A model that is not exportable.
    ds->Execute("UPDATE Modelos SET Exportable = 0 WHERE Modelo = 111");
    ds->Disconnect();
    run->SetDataType(2);
    run->oModelos->setCurrentIndex(run->oModelos->findText(QStringLiteral("111"), Qt::MatchStartsWith));
    run->oPeriodo->setCurrentIndex(run->oPeriodo->findText(QStringLiteral("05 - Mayo")));
    whenModal([&](QWidget* w) {
        whenModal([&](QWidget* f) {
            auto* form = qobject_cast<TFrmAeatModelo*>(f);
            ASSERT_NE(form, nullptr);
            // The model gets the code at the start of the period's text, "05" from "05 - Mayo".
            EXPECT_EQ(form->oModelo->cPeriodo, "05");
            QTest::mouseClick(form->oBtnExportar, Qt::LeftButton);
            // The export is refused before anything is written, because the model is not
            // exportable.
            EXPECT_EQ(ui.last(), "Este modelo no es exportable. Imposible continuar");
            QTest::mouseClick(form->oBtnSalir, Qt::LeftButton);
        });
        QTest::mouseClick(hijo<QPushButton>(w, QStringLiteral("Aceptar")), Qt::LeftButton);
    });
    run->ShowModal();
}

// A calculation long enough for its box to show (under the sanitizers every
// one is): the box goes when the calculation ends, before the boxes form
// opens, and never comes back over the form, where it would block it.
TEST_F(Modelos, TheCalculationsBoxIsGoneWhenTheBoxesFormOpens) {
    auto ds = conecta();
    // A one-field model of origin 1. Its script busy-waits 0.8 seconds and returns 7, so the
    // calculation runs long enough for the progress box.
    ds->Execute("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, Exportable) VALUES (961, 2024, 'Lento', 1, 1)");
    ds->Execute("INSERT INTO ModelosCampos (Modelo, Version, Pagina, Orden, Nombre, Casilla, Tipo, Visible, Editable, "
                "ImpOffset, ImpLong, CalcOrden, Calculo) VALUES (961, 2024, 0, 1, 'Lenta', 1, 2, 1, 0, 1, 5, 1, ?)",
                {Value::text("LOCAL nFin := Seconds() + 0.8\r\nDO WHILE Seconds() < nFin\r\nENDDO\r\nRETURN 7")});
    ds->Disconnect();
    std::unique_ptr<TForm> d{createDialog("RunAeatLiquid", window.get())};
    auto* run = dynamic_cast<TFrmRunAeatLiquid*>(d.get());
    ASSERT_NE(run, nullptr);
    run->SetDataType(1);
    run->SetEjercicio(2024);
    run->oModelos->setCurrentIndex(run->oModelos->findText(QStringLiteral("961"), Qt::MatchStartsWith));
    ASSERT_GE(run->oModelos->currentIndex(), 0);
    // Counts the progress dialogs that are shown among the top-level widgets.
    const auto cajas = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<QProgressDialog*>(w) && w->isVisible();
        return n;
    };
    // The box seen while the calculation runs.
    bool cajaVista = false;
    // Every 20 ms, including inside the nested event loops of the modals, the timer notes whether
    // a progress box has ever been shown. cajaVista proves that the box did appear.
    QTimer mira;
    QObject::connect(&mira, &QTimer::timeout, [&] { cajaVista = cajaVista || cajas() > 0; });
    mira.start(20);
    bool visto = false;
    whenModal([&](QWidget* w) {
        whenModal([&](QWidget* f) {
            auto* form = qobject_cast<TFrmAeatModelo*>(f);
            ASSERT_NE(form, nullptr);
            visto = true;
            // The form opens only after the calculation ended, since box 1 already holds the
            // script's 7.
            EXPECT_EQ(form->oModelo->Casilla(1).asNumber(), 7);
            EXPECT_EQ(cajas(), 0);
            // Longer than a progress dialog waits before it shows itself.
            QTest::qWait(4500);
            EXPECT_EQ(cajas(), 0);
            // The form is still the active modal widget, so nothing shows over it.
            EXPECT_EQ(QApplication::activeModalWidget(), form);
            QTest::mouseClick(form->oBtnSalir, Qt::LeftButton);
        });
        QTest::mouseClick(hijo<QPushButton>(w, QStringLiteral("Aceptar")), Qt::LeftButton);
    });
    run->ShowModal();
    EXPECT_TRUE(visto);
    EXPECT_TRUE(cajaVista);
}

TEST_F(Modelos, ListFieldsTakeTheChosenLine) {
    auto ds = conecta();
    ds->Execute("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, Exportable) VALUES (960, 2024, 'L', 1, 1)");
    // Field 1 is fixed at "2", so its list starts on the second line. Field 2 has no fixed value
    // and no length, and its list starts on the first line.
    ds->Execute(
        "INSERT INTO ModelosCampos (Modelo, Version, Pagina, Orden, Nombre, Casilla, Tipo, Visible, Editable, "
        "ImpOffset, ImpLong, ValorFijo, ValoresPosibles) VALUES "
        "(960, 2024, 0, 1, 'Texto', 1, 1, 1, 1, 1, 1, '2', ?), "
        "(960, 2024, 0, 2, 'Sin longitud', 2, 1, 1, 1, 2, 0, '', ?)",
        {Value::text(ansi(u8"1 Sí\r\n2 No")), Value::text("AB Primera\r\nCD Segunda")});
    ds->Disconnect();
    auto m = TAeatModelo::New(*OSRV, 960, 2024);
    m->LoadData(2024, "1T");
    ASSERT_TRUE(m->Calculate());
    TFrmAeatModelo form(window.get());
    form.Construye(*m);
    auto* texto = qobject_cast<QComboBox*>(form.ControlDe(1));
    auto* sinLongitud = qobject_cast<QComboBox*>(form.ControlDe(2));
    ASSERT_TRUE(texto && sinLongitud);
    EXPECT_EQ(texto->currentIndex(), 1);
    EXPECT_EQ(sinLongitud->currentIndex(), 0);
    texto->setCurrentIndex(0);
    sinLongitud->setCurrentIndex(1);
    ui.answers = {true};
    // A calculation stores the code before the first space of the chosen line: "1" from the first
    // line, and all of "CD" even though field 2 has length 0.
    form.Calcular();
    EXPECT_EQ(m->Casilla(1).asText(), "1");
    EXPECT_EQ(m->Casilla(2).asText(), "CD");
    m->End();
}

TEST_F(Modelos, ThePrintedModelReadsBackFromItsPdf) {
    auto m = TAeatModelo::New(*OSRV, 115, 2025);
    m->LoadData(2024, "1T");
    ASSERT_TRUE(m->Calculate());
    auto rep = m->Informe();
    fs::path pdf = outputDir() / "taxreturns_modelo115.pdf";
    ASSERT_TRUE(reportToPdf(*rep, pathToAnsi(pdf)));
    // The report has to fit on one page. Its text is then searched for what the form would show.
    std::vector<std::string> paginas = test::pdfPages(pdf);
    ASSERT_EQ(paginas.size(), 1u);
    const std::string& texto = paginas[0];
    EXPECT_NE(texto.find("Modelo 115 - Retenciones. Arrendamiento de inmuebles urbanos - Ejercicio: 2024 - Periodo: 1T"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("Inmobiliaria Prueba SL (2024)"), std::string::npos);
    // The u8 literal is char8_t under C++20, so it is cast to search a std::string.
    EXPECT_NE(texto.find(reinterpret_cast<const char*>(u8"Página: 1")), std::string::npos);
    EXPECT_NE(texto.find("[03] Retenciones e ingresos a cuenta"), std::string::npos);
    EXPECT_NE(texto.find("570,00"), std::string::npos);
    // 570,00 is the quota, 3.000,00 the base of the three withholdings.
    EXPECT_NE(texto.find("3.000,00"), std::string::npos);
    EXPECT_NE(texto.find("I Ingreso"), std::string::npos);
    EXPECT_EQ(texto.find("Inicio del registro"), std::string::npos);  // not visible
    EXPECT_NE(texto.find("* CIF: B12345674 *"), std::string::npos);
    // The first page is rasterized at 80 dpi with an external tool, into a PNG beside the PDF.
    run("pdftoppm -png -r 80 -f 1 -l 1 -singlefile " + test::quote(pdf) + " " +
        test::quote(outputDir() / "taxreturns_modelo115_pdf"));
    EXPECT_TRUE(fs::exists(outputDir() / "taxreturns_modelo115_pdf.png"));
    m->End();
}

TEST_F(Modelos, EveryPageAndDialogHasItsHelpSection) {
    // Points the delivered files at the build's data root while the help is read. The empty value
    // afterwards puts back the usual location for later tests.
    setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);  // the help beside the built program
    std::string html = slurp(deliveredPath("help/Tallyra.html"));
    setDeliveredDir({});
    ASSERT_FALSE(html.empty());
    for (const char* cls : {"AeatLiquid"}) {
        // Each page and dialog is created without a parent. It needs a help id other than 0, and
        // the help has to hold an anchor with that number.
        std::unique_ptr<TTabsFolderPage> p{createPage(cls, nullptr)};
        ASSERT_TRUE(p && p->nHelpId);
        EXPECT_NE(html.find("<a name=\"" + std::to_string(p->nHelpId) + "\""), std::string::npos) << cls;
    }
    for (const char* cls : {"AeatLiquid", "AeatLiqCampos", "RunAeatLiquid", "AeatModelo"}) {
        std::unique_ptr<TForm> d{createDialog(cls, nullptr)};
        ASSERT_TRUE(d && d->nHelpId) << cls;
        EXPECT_NE(html.find("<a name=\"" + std::to_string(d->nHelpId) + "\""), std::string::npos) << cls;
    }
}

}  // namespace
}  // namespace tallyra
