// The page and dialog bases and the generic dialogs on a company file: an
// edit dialog's save inside its own transaction with the PostEdit hook (a
// failing write or hook rolls back and leaves the page's row as the database
// has it), the read-only guard, report page numbering, the selection grids,
// the working date range, the settings dialog, the value prompt, label trees,
// the calculator and the ways the about box closes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/interaction.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/dataset.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportprint.h"
#include "framework/ui_helpers.h"
#include "shell/calculator.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmconfig.h"
#include "shell/frmfolder.h"
#include "shell/frminput.h"
#include "shell/frmmain.h"
#include "shell/frmprint.h"
#include "shell/genericdialogs.h"
#include "shell/shell_ui_support.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {
namespace {

using test::whenModal;

// The standard descriptions' page and its edit dialog.
class TFldConceptos : public TFormFolder {
public:
    using TFormFolder::TFormFolder;
    // oRSMain and cRSMainTable tie the page's data set to the Conceptos table that the edit
    // dialogs save into.
    void CreateForm() override {
        SetCaption("Conceptos contables");
        oRSMain = &ds;
        cRSMainTable = "Conceptos";
        oBrowse = new TDBBrowse(this);
        oBrowse->SetDataSet(&ds);
    }
    // ds is the page's own data set; the dialogs get its address, and after a failed save the test
    // checks that its row again matches the database.
    DataSet ds;
};

class TFrmConcepto : public TFormInput {
public:
    using TFormInput::TFormInput;
    // Both edits are bound by field name; AddOkCancelButtons creates oBtnOk, which the tests
    // press.
    void CreateForm() override {
        SetCaption("Concepto");
        auto* v = new QVBoxLayout(this);
        codigo = new TEdit(this, "Codigo");
        nombre = new TEdit(this, "Nombre");
        v->addWidget(codigo);
        v->addWidget(nombre);
        v->addWidget(AddOkCancelButtons());
    }
    // Runs the test's hook if one is set and otherwise agrees; the tests expect a false answer to
    // undo both the save and the hook's own writes.
    bool PostEdit() override { return postEdit ? postEdit() : true; }
    TEdit* codigo = nullptr;
    TEdit* nombre = nullptr;
    std::function<bool()> postEdit;
};

class Dialogs : public ::testing::Test {
protected:
    // The window's services are built by the factory, which reads readOnly when it runs, so a
    // subclass must set the flag before calling this SetUp.
    void SetUp() override {
        test::app();
        registerPage<TFldConceptos>("TFldConceptos");
        UserSettings().setEmpresaFilename(pathToAnsi(root.company()));
        window = std::make_unique<TFrmMain>([this] {
            auto srv = std::make_unique<test::TestServicios>();
            srv->readOnly = readOnly;
            return std::make_unique<ContaShellServices>(std::move(srv));
        });
        window->show();
        window->FormInitialize({});
        // The splash screen is closed straight away so it does not stay open over the dialogs.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        ASSERT_TRUE(window->IsEmpresaActiva());
        // Conceptos is reset to exactly two rows, 01 and 02, that every test relies on.
        company().Execute("DELETE FROM Conceptos");
        company().Execute("INSERT INTO Conceptos (Codigo, Nombre) VALUES ('01', 'Compras')");
        company().Execute("INSERT INTO Conceptos (Codigo, Nombre) VALUES ('02', 'Ventas')");
    }
    void TearDown() override {
        // The window is destroyed first, and then pending deferred deletes are run so no widget
        // outlives the test.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TMyDataSource& company() { return *OSRV->GetDSEmpresa(); }
    std::string scalar(const std::string& sql) {
        Rows rows = company().QueryArray(sql);
        if (rows.empty()) return "<none>";
        const Value& v = rows[0][0];
        if (v.isDate()) return toIso(v.asDay());
        return v.isText() ? v.asText() : std::to_string(v.asInteger());
    }
    TFldConceptos& page() {
        // OpenFolderPage finds the page registered in SetUp; the cast fails, and the test fails
        // with it, if another page type opens.
        auto* p = dynamic_cast<TFldConceptos*>(window->OpenFolderPage("Conceptos"));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Types a name into the open dialog and presses "Aceptar".
    void typeAndAccept(const char* name) {
        // whenModal runs the action once the next modal dialog shows; selectAll makes the typed
        // keys replace the old name instead of adding to it.
        whenModal([name](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmConcepto*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->nombre->selectAll();
            QTest::keyClicks(dlg->nombre, QString::fromLatin1(name));
            dlg->oBtnOk->click();
        });
    }

    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    bool readOnly = false;
};

TEST_F(Dialogs, SavingInsideItsOwnTransactionWithThePostEditHook) {
    TFldConceptos& p = page();
    ASSERT_EQ(p.ds.RecCount(), 2);
    // Row 2 is "02 Ventas"; Edit works on the data set's current row.
    p.ds.GoTo(2);

    // The hook writes too and agrees: both are kept.
    {
        TFrmConcepto dlg(&p, &p.ds);
        EXPECT_EQ(dlg.oFolderPage, &p);
        dlg.postEdit = [this] {
            company().Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('Z', 'Hook')");
            return true;
        };
        typeAndAccept("Ventas nacionales");
        // In edit mode the caption gets its prefix and the key field is disabled.
        EXPECT_TRUE(dlg.Edit());
        EXPECT_EQ(dlg.Caption(), "Edici\xF3n de Concepto");
        EXPECT_FALSE(dlg.codigo->isEnabled());  // the key is not edited
    }
    EXPECT_EQ(scalar("SELECT Nombre FROM Conceptos WHERE Codigo = '02'"), "Ventas nacionales");
    EXPECT_EQ(scalar("SELECT Nombre FROM Diarios WHERE Codigo = 'Z'"), "Hook");

    // The hook writes and refuses: nothing stays, and the page's row is the database's.
    {
        TFrmConcepto dlg(&p, &p.ds);
        dlg.postEdit = [this] {
            company().Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('Y', 'Hook')");
            return false;
        };
        typeAndAccept("Otra cosa");
        // The refusing hook undoes both the name change and its own insert; the page's data set
        // goes back to Browse holding the database's value.
        EXPECT_FALSE(dlg.Edit());
    }
    EXPECT_EQ(scalar("SELECT Nombre FROM Conceptos WHERE Codigo = '02'"), "Ventas nacionales");
    EXPECT_EQ(scalar("SELECT Nombre FROM Diarios WHERE Codigo = 'Y'"), "<none>");
    EXPECT_EQ(p.ds.State(), DataSetState::Browse);
    EXPECT_EQ(p.ds.FieldGet("Nombre"), Value::text("Ventas nacionales"));
    EXPECT_EQ(p.ds.RecCount(), 2);

    // A failing write (a key that exists) is told and leaves nothing behind.
    {
        // Appending with the existing key 01 fails inside the transaction; the user gets a Spanish
        // message beginning "Error de grabación" and never the raw UNIQUE text.
        TFrmConcepto dlg(&p, &p.ds);
        whenModal([](QWidget* w) {
            auto* d = dynamic_cast<TFrmConcepto*>(w);
            QTest::keyClicks(d->codigo, QStringLiteral("01"));
            QTest::keyClicks(d->nombre, QStringLiteral("Repetido"));
            d->oBtnOk->click();
        });
        EXPECT_FALSE(dlg.Append());
        EXPECT_EQ(dlg.Caption(), "Altas de Concepto");
    }
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.last().rfind("Error de grabaci\xF3n:\r\n\r\n", 0), 0u) << ui.last();
    // In Spanish: the database's own words go to Error.log.
    EXPECT_NE(ui.last().find("La base de datos no pudo realizar la operaci\xF3n (un dato repetido"), std::string::npos)
        << ui.last();
    EXPECT_EQ(ui.last().find("UNIQUE"), std::string::npos) << ui.last();
    EXPECT_EQ(p.ds.RecCount(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Conceptos"), "2");

    // A new row that saves; a hook that refuses before appending leaves no row.
    {
        TFrmConcepto dlg(&p, &p.ds);
        whenModal([](QWidget* w) {
            auto* d = dynamic_cast<TFrmConcepto*>(w);
            QTest::keyClicks(d->codigo, QStringLiteral("03"));
            QTest::keyClicks(d->nombre, QStringLiteral("Bancos"));
            d->oBtnOk->click();
        });
        // A new key saves, and the page's data set grows to 3 rows.
        EXPECT_TRUE(dlg.Append());
    }
    EXPECT_EQ(scalar("SELECT Nombre FROM Conceptos WHERE Codigo = '03'"), "Bancos");
    EXPECT_EQ(p.ds.RecCount(), 3);
    struct Refusing : TFrmConcepto {
        using TFrmConcepto::TFrmConcepto;
        // PreAppend refusing stops Append before any row is added, so the count stays at 3 and the
        // state at Browse.
        bool PreAppend() override { return false; }
    } refusing(&p, &p.ds);
    EXPECT_FALSE(refusing.Append());
    EXPECT_EQ(p.ds.RecCount(), 3);
    EXPECT_EQ(p.ds.State(), DataSetState::Browse);

    // Cancelling changes nothing; editing an empty data set does nothing.
    {
        TFrmConcepto dlg(&p, &p.ds);
        // End with kResultCancel closes the dialog as cancelled, so Edit returns false.
        whenModal([](QWidget* w) { static_cast<TForm*>(w)->End(kResultCancel); });
        EXPECT_FALSE(dlg.Edit());
    }
    DataSet empty;
    empty.AddField("Codigo", 'C', 2);
    empty.Open();
    TFrmConcepto none(&p, &empty);
    // An empty data set has no current row, and Edit returns false for it.
    EXPECT_FALSE(none.Edit());
}

class ReadOnlyDialogs : public Dialogs {
protected:
    void SetUp() override {
        // Set before the base SetUp, so the services are built read-only.
        readOnly = true;
        Dialogs::SetUp();
    }
};

TEST_F(ReadOnlyDialogs, AReadOnlyUserCannotAppendAndEditsWithoutOk) {
    TFldConceptos& p = page();
    TFrmConcepto dlg(&p, &p.ds);
    // A read-only user's Append is refused with a message and adds no row; Edit still opens the
    // dialog but with Ok disabled.
    EXPECT_FALSE(dlg.Append());
    EXPECT_EQ(ui.last(), "No tiene derechos suficientes para realizar esa acci\xF3n");
    EXPECT_EQ(p.ds.RecCount(), 2);
    bool okEnabled = true;
    whenModal([&](QWidget* w) {
        okEnabled = dynamic_cast<TFrmConcepto*>(w)->oBtnOk->isEnabled();
        static_cast<TForm*>(w)->End(kResultCancel);
    });
    TFrmConcepto edit(&p, &p.ds);
    EXPECT_FALSE(edit.Edit());
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(SOLOLECTURA(false));
}

TEST_F(Dialogs, ReportDialogsContinueThePageNumbering) {
    struct TFrmInforme : TFormPrint {
        using TFormPrint::TFormPrint;
        void CreateForm() override {
            oEdNumPag = new QSpinBox(this);
            oEdNumPag->setRange(1, 99999);
        }
    };
    // With nPrnPage at 0, the first report proposes page 1; LastPagePrinted(12) then makes the
    // next report propose 13.
    window->nPrnPage = 0;
    {
        TFrmInforme first(window.get());
        first.Show();
        EXPECT_EQ(first.oEdNumPag->value(), 1);
        TFormPrint::LastPagePrinted(12);
    }
    TFrmInforme second(window.get());
    second.Show();
    EXPECT_EQ(second.oEdNumPag->value(), 13);
    second.oEdNumPag->setValue(40);
    second.hide();
    // The page is proposed only on the first showing, so the 40 typed by hand stays.
    second.Show();  // only the first showing proposes the page
    EXPECT_EQ(second.oEdNumPag->value(), 40);

    // Each book goes on from its own last printed page, whatever printed in between.
    window->nPrnPages.clear();
    TFormPrint::LastPagePrinted(2, kLibroDiario);
    TFormPrint::LastPagePrinted(4, kLibroIvaSoportado);
    TFormPrint::LastPagePrinted(7, kLibroBalances);
    const struct {
        const char* libro;
        int primera;
    } casos[] = {{kLibroDiario, 3}, {kLibroIvaSoportado, 5}, {kLibroIvaRepercutido, 1}, {kLibroBalances, 8}, {"", 13}};
    for (const auto& c : casos) {
        TFrmInforme libro(window.get());
        libro.cLibro = c.libro;
        libro.Show();
        EXPECT_EQ(libro.oEdNumPag->value(), c.primera) << c.libro;
    }
}

TEST_F(Dialogs, GridsOverArraysAndDataSets) {
    // A list of texts: one column; the answer is the row chosen.
    Value rows = Value::array({Value::text("Uno"), Value::text("Dos"), Value::text("Tres")});
    // title, columns and the other captured values are read inside the dialog and checked after
    // MSGARRAY returns.
    QString okText, title;
    int columns = 0;
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmMsgArray*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        columns = d->oBrowse->model()->columnCount();
        d->oData.GoTo(2);
        if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
            d->grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/shell_msgarray.png"));
        d->oBtnOk->click();
    });
    // MSGARRAY returns the chosen row counting from 1, so GoTo(2) followed by Ok gives 2.
    EXPECT_EQ(MSGARRAY(rows, {"N\xFAmero"}), 2);
    EXPECT_EQ(title, QStringLiteral("Tallyra: MsgArray function"));
    EXPECT_EQ(columns, 1);
    // A flat list is turned in place into rows of one item each.
    EXPECT_TRUE(rows.items()[0].isArray());  // turned into rows in place

    // Read-only: only "Cerrar"; the answer is 0.
    bool okShown = true;
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmMsgArray*>(w);
        okShown = d->oBtnOk->isVisible();
        okText = d->oBtnCancel->text();
        d->oBtnCancel->click();
    });
    // The fourth argument true makes the grid read-only: Ok is hidden, Cancel reads "Cerrar", and
    // the answer is 0.
    EXPECT_EQ(MSGARRAY(rows, {}, "Lista", true), 0);
    EXPECT_FALSE(okShown);
    EXPECT_EQ(okText, QStringLiteral("Cerrar"));

    // An empty array shows its message and returns 0 without opening a dialog.
    EXPECT_EQ(MSGARRAY(Value::array()), 0);
    EXPECT_EQ(ui.last(), "Matriz sin datos, imposible continuar");

    // Rows shorter than the first show empty cells; the caller's rows stay as they were.
    Value uneven = Value::array({Value::array({Value::text("a"), Value::text("b")}), Value::array({Value::text("c")})});
    // Two columns are shown, taken from the first row; the short row is not padded in the caller's
    // value.
    int shownColumns = 0;
    whenModal([&](QWidget* w) {
        shownColumns = dynamic_cast<TFrmMsgArray*>(w)->oBrowse->model()->columnCount();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(MSGARRAY(uneven), 0);
    EXPECT_EQ(shownColumns, 2);
    EXPECT_EQ(uneven.items()[1].items().size(), 1u);

    DataSet ds;
    ds.AddField("Codigo", 'C', 2);
    ds.Open();
    ds.AddRow({Value::text("01")});
    whenModal([](QWidget* w) { dynamic_cast<TFrmMsgDataset*>(w)->oBtnOk->click(); });
    // MSGDATASET returns true for Ok and false when the dialog is closed.
    EXPECT_TRUE(MSGDATASET(ds));
    whenModal([](QWidget* w) { static_cast<TForm*>(w)->close(); });
    EXPECT_FALSE(MSGDATASET(ds, "Datos"));

    // The selection grid: a double click chooses the row.
    TFrmBrwSelect sel(window.get());
    // EnsureCreated builds the widgets without showing them, so the data set and the columns can
    // be set up before ShowModal.
    sel.EnsureCreated();
    sel.oMemDataset.SetStructure({{"Codigo", 'C', 2, 0}, {"Nombre", 'C', 20, 0}});
    sel.oMemDataset.Open();
    sel.oMemDataset.AddRow({Value::text("01"), Value::text("Compras")});
    sel.oMemDataset.AddRow({Value::text("02"), Value::text("Ventas")});
    sel.oBrowse->ColumnsFromFields();
    sel.oMemDataset.GoTo(2);
    whenModal([&](QWidget* w) { dynamic_cast<TFrmBrwSelect*>(w)->oBrowse->OnDblClick(); });
    // A double click accepts the dialog with the current row, here row 2, "Ventas".
    EXPECT_EQ(sel.ShowModal(), kResultOk);
    EXPECT_EQ(sel.oMemDataset.FieldGet("Nombre"), Value::text("Ventas"));
    EXPECT_TRUE(sel.oBrowse->FilterBar());

    // Enter in a filter cell applies the filter and goes back to the grid; the dialog stays open.
    int shownRows = -1;
    // The captured values are read while the dialog is still open, after Enter in the filter cell.
    bool open = false, inGrid = false;
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmBrwSelect*>(w);
        auto* header = qobject_cast<FilterHeader*>(d->oBrowse->horizontalHeader());
        ASSERT_NE(header, nullptr);
        QLineEdit* cell = header->filterEdit(1);
        cell->setFocus();
        QTest::keyClicks(cell, "Comp");
        // Return applies "Comp" to the name column, which leaves one row ("Compras"); the dialog
        // stays open and focus goes back to the grid.
        QTest::keyClick(cell, Qt::Key_Return);
        shownRows = d->oBrowse->model()->rowCount();
        open = d->isVisible();
        inGrid = d->focusWidget() == d->oBrowse;
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    // The Escape press that follows closes the dialog without kResultOk.
    EXPECT_NE(sel.ShowModal(), kResultOk);
    EXPECT_TRUE(open);
    EXPECT_TRUE(inGrid);
    EXPECT_EQ(shownRows, 1);
}

TEST_F(Dialogs, WorkingRangeProposesTheYearAndStoresWhatWasTyped) {
    TFrmEmpFecRango dlg(window.get());
    dlg.EnsureCreated();
    // For this company the dialog proposes the whole of 2024; the two buttons move the start to
    // July 1 and to October 1.
    EXPECT_EQ(dlg.oFecIni->GetDate(), dayNumber(2024, 1, 1));
    EXPECT_EQ(dlg.oFecFin->GetDate(), dayNumber(2024, 12, 31));
    dlg.ExcluirPrimerSemestre();
    EXPECT_EQ(dlg.oFecIni->GetDate(), dayNumber(2024, 7, 1));
    dlg.SoloCuartoTrimestre();
    EXPECT_EQ(dlg.oFecIni->GetDate(), dayNumber(2024, 10, 1));
    // Start after end: stored as typed.
    dlg.oFecIni->SetDate(dayNumber(2024, 11, 30));
    dlg.oFecFin->SetDate(dayNumber(2024, 3, 1));
    // Aceptar stores both dates in Config without checking their order, and a new dialog reads the
    // stored start.
    dlg.Aceptar();
    EXPECT_EQ(scalar("SELECT FecRangoIni FROM Config"), "2024-11-30");
    EXPECT_EQ(scalar("SELECT FecRangoFin FROM Config"), "2024-03-01");
    TFrmEmpFecRango again(window.get());
    again.EnsureCreated();
    EXPECT_EQ(again.oFecIni->GetDate(), dayNumber(2024, 11, 30));
}

TEST_F(Dialogs, SettingsDialogTakesAndGivesTheWindowsValues) {
    window->nAutoScale = 120;
    window->lAutoScale = true;
    window->lReportPijama = true;
    TFrmConfig dlg(window.get());
    // The dialog takes the window's values; with automatic scaling on, the slider is disabled, and
    // the test also expects tab 1 to be disabled.
    dlg.EnsureCreated();
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(u8"Configuración Tallyra"));
    EXPECT_EQ(dlg.oSlider->value(), 120);
    EXPECT_FALSE(dlg.oSlider->isEnabled());  // automatic scaling
    EXPECT_TRUE(dlg.oChkPijama->isChecked());
    EXPECT_FALSE(dlg.oFolder->isTabEnabled(1));
    dlg.oChkAuto->setChecked(false);
    EXPECT_TRUE(dlg.oSlider->isEnabled());
    EXPECT_FALSE(dlg.oLblMinimo->isVisibleTo(&dlg));
    dlg.oSlider->setValue(90);
    // Below 100 % the dialog says the program shows at 100 %.
    EXPECT_TRUE(dlg.oLblMinimo->isVisibleTo(&dlg));
    // Aceptar writes the scale, the automatic flag and the refresh flag back to the window, then
    // shows the restart message.
    dlg.oChkRefresh->setChecked(true);
    dlg.Aceptar();
    EXPECT_EQ(window->nAutoScale, 90);
    EXPECT_FALSE(window->lAutoScale);
    EXPECT_TRUE(window->lAutoRefresh);
    EXPECT_EQ(ui.last(),
              "Deber\xE1 salir y volver a entrar al programa para que los cambios de 'Auto escalado' surtan efecto");

    // A printer that is not installed is not offered: the first entry stands in
    // (the PDF file, always there and the only one on a machine without printers).
    window->cPrinter = "Retirada";
    TFrmConfig other(window.get());
    other.EnsureCreated();
    // A printer name that is not installed is left out of the list, and index 0 is selected in its
    // place.
    EXPECT_EQ(other.oCbxPrinter->currentIndex(), 0);
    EXPECT_EQ(other.oCbxPrinter->findText(QStringLiteral("Retirada")), -1);
    if (window->printers().empty()) {
        EXPECT_EQ(fromQString(other.oCbxPrinter->currentText()), kPdfPrinter);
    }
}

TEST_F(Dialogs, ValuePromptChecksItsBounds) {
    // The array holds the value 5 and the bounds 1 and 10; the message expected below names 10 as
    // the upper limit.
    Value v = Value::array({Value::number(5), Value::number(1), Value::number(10)});
    int tries = 0;
    std::function<void(QWidget*)> act = [&](QWidget* w) {
        auto* num = w->findChild<TNumEdit*>();
        ASSERT_NE(num, nullptr);
        ++tries;
        num->selectAll();
        // 25 is over the upper limit, so the prompt stays open and the action calls itself again
        // to type "7,5", which is stored as 7.5 with the comma read as the decimal mark.
        QTest::keyClicks(num, tries == 1 ? QStringLiteral("25") : QStringLiteral("7,5"));
        QPushButton* ok = nullptr;
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Aceptar")) ok = b;
        ok->click();
        // tries reaches 2 only through this nested call, while the same dialog is still showing.
        if (tries == 1) {
            EXPECT_TRUE(w->isVisible());  // out of bounds: the prompt stays
            act(w);
        }
    };
    whenModal(act);
    EXPECT_TRUE(MSGINPUT(v, "Importe"));
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(ui.messages.front().text, "El l\xEDmite superior es 10");
    EXPECT_DOUBLE_EQ(v.items()[0].asNumber(), 7.5);

    // A logical value is edited with a check box.
    Value flag = Value::logical(false);
    whenModal([](QWidget* w) {
        w->findChild<TCheckBox*>()->setChecked(true);
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Aceptar")) b->click();
    });
    EXPECT_TRUE(MSGINPUT(flag, "Activo"));
    EXPECT_TRUE(flag.asLogical());

    // A value of array type cannot be edited, so MSGINPUT returns false with its message.
    Value wrapped = Value::array({Value::array()});
    EXPECT_FALSE(MSGINPUT(wrapped));
    EXPECT_EQ(ui.last(), "No se puede editar un valor de tipo A");
}

TEST(WindowFunctions, LabelTreesCalculatorAndNextButton) {
    test::app();
    QTreeWidget tree;
    for (const char* name : {"Caja", "Banco", "caja", "Caja"}) {
        auto* item = new QTreeWidgetItem(&tree, QStringList(QString::fromLatin1(name)));
        item->setCheckState(0, Qt::Checked);
    }
    // An empty list leaves the checks as they are, so all four items stay checked.
    SETETIQINTREE(&tree, {});  // nothing changes
    EXPECT_EQ(GETETIQINTREE(&tree).size(), 4u);
    // Only the first item whose text matches exactly stays checked: item 0 "Caja"; the lower-case
    // "caja" and the repeated "Caja" at item 3 are unchecked, and "Otra", which is not in the
    // tree, is ignored.
    SETETIQINTREE(&tree, {"Caja", "Otra"});
    EXPECT_EQ(GETETIQINTREE(&tree), (std::vector<std::string>{"Caja"}));
    EXPECT_EQ(tree.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree.topLevelItem(3)->checkState(0), Qt::Unchecked);

    // Keys are pressed one at a time: "200 + 10 %" takes 10 % of 200, giving 220; "C" clears the
    // Error; "+/-" makes 4 into -4, so 10 - -4 = 14; "<" drops the last digit; results show a
    // comma as the decimal mark.
    struct Case {
        std::vector<std::string> keys;
        std::string display;
    } cases[] = {
        {{"1", "2", "+", "3", "0", "="}, "42"},
        {{"7", ",", "5", "*", "2", "="}, "15"},
        {{"2", "0", "0", "+", "1", "0", "%", "="}, "220"},
        {{"5", "/", "0", "="}, "Error"},
        {{"5", "/", "0", "=", "C", "8"}, "8"},
        {{"1", "0", "-", "4", "+/-", "="}, "14"},
        {{"1", "2", "3", "<"}, "12"},
        {{"1", "/", "4", "="}, "0,25"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& k : c.keys) trace += k + " ";
        SCOPED_TRACE(trace);
        // A fresh calculator for each case, so one case's state cannot reach the next.
        PocketCalculator calc;
        for (const std::string& k : c.keys) calc.press(k);
        EXPECT_EQ(calc.display(), c.display);
    }

    // F2: the push button after the focused control is clicked, whatever
    // the focused control is; a control followed by no button clicks nothing.
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* button = new QPushButton(QStringLiteral("..."), &form);
    auto* second = new QPushButton(QStringLiteral("Otro"), &form);
    auto* last = new QLineEdit(&form);
    int clicks = 0, secondClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(second, &QPushButton::clicked, [&] { ++secondClicks; });
    form.show();
    QApplication::setActiveWindow(&form);
    struct F2Case {
        QWidget* focused;
        int clicks, secondClicks;
    } f2Cases[] = {{edit, 1, 0}, {button, 0, 1}, {last, 0, 0}};
    for (const F2Case& c : f2Cases) {
        SCOPED_TRACE(c.focused->metaObject()->className());
        clicks = secondClicks = 0;
        c.focused->setFocus();
        QCoreApplication::processEvents();
        // A case is skipped when the window system does not give focus to the control, since F2
        // acts on the focused control.
        if (QApplication::focusWidget() != c.focused) continue;
        CLICKNEXTBUTTON();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(secondClicks, c.secondClicks);
    }
}

TEST(AboutBox, ClosesByTimerClickOrKeyAndOnlyADismissalChecks) {
    test::app();
    ScopedRecordingInteraction ui;
    struct Case {
        const char* how;
        bool checks;
    } cases[] = {{"timer", false}, {"click", true}, {"key", true}, {"panel", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TFrmAbout about;
        int checks = 0;
        about.OnVersionCheck = [&] { ++checks; };
        about.Show();
        std::string how = c.how;
        if (how == "timer") {
            about.StartSplash(10);
            // A busy machine may run the timer late; wait for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isVisible(); }, 30000));
        } else if (how == "click") {
            QTest::mouseClick(about.findChild<QLabel*>(QStringLiteral("version")), Qt::LeftButton);
        } else if (how == "key") {
            QTest::keyClick(&about, Qt::Key_Space);
        } else {
            QTest::mouseClick(about.findChild<QFrame*>(QStringLiteral("panel")), Qt::LeftButton, {}, QPoint(2, 2));
        }
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(checks, c.checks ? 1 : 0);
    }
    TFrmAbout about;
    about.EnsureCreated();
    // The version label's text must begin with "Versión ".
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("version"))->text().left(8), QString::fromUtf8(u8"Versión "));
    // Centred on the screen, white inside a thin border, whatever its owner's place.
    QWidget owner;
    // The owner is placed at the screen's corner, yet the box must sit within 2 pixels (Manhattan
    // distance) of the centre of the available screen area.
    owner.setGeometry(0, 0, 300, 200);
    TFrmAbout boxed(&owner);
    boxed.Show();
    QCoreApplication::processEvents();
    const QRect screen = boxed.screen()->availableGeometry();
    EXPECT_LE((boxed.geometry().center() - screen.center()).manhattanLength(), 2);
    const QImage shot = boxed.grab().toImage();
    // The corner pixel and the middle of the right edge must both have the border colour, and a
    // point just inside the border must be white.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0x80, 0x90, 0xa0));
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() / 2), QColor(0x80, 0x90, 0xa0));
    EXPECT_EQ(shot.pixelColor(4, shot.height() - 4), QColor(Qt::white));
    boxed.MyClose(false);
    // It names the toolkit the program is really built with.
    bool qt = false;
    // Every label must leave out the other toolkit's name, and at least one must say "Construido
    // con Qt".
    for (QLabel* l : about.findChildren<QLabel*>()) {
        EXPECT_FALSE(l->text().contains(QStringLiteral("Fenwix"))) << l->text().toStdString();
        qt = qt || l->text().contains(QStringLiteral("Construido con Qt"));
    }
    EXPECT_TRUE(qt);
}

}  // namespace
}  // namespace tallyra
