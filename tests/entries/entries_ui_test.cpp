// The entry pages offscreen in the program's main window, driven by the
// keyboard on the real widgets: a three-line entry typed on the entry page
// opened from the daily journal (accounts widened and looked up, a standard
// description by number, the description repeated by Enter, the sides by
// "+" and "-", the last side and amount proposed, a new line after each
// unbalanced one), saved with Alt+A and found in the daily journal, in the
// balances and in the session; editing an entry from the journal and by
// EDITASIENTO, a closed year's entry shown read-only, Escape undoing a cell,
// the journal's keys A and S, and the help sections of the three pages.
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include "core/date.h"
#include "core/text.h"
#include "entries/entriesclasses.h"
#include "entries/fldapuntes.h"
#include "entries/fldasiento.h"
#include "entries/fldsesion.h"
#include "entries/tasientocontable.h"
#include "framework/browseedit.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "masterdata/masterdata_ui_support.h"
#include "shell/windowfuncs.h"
#include "framework/reportprint.h"
#include "test_support/files.h"
#include "test_support/process.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

class EntriesUi : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerEntriesClasses();
        window->resize(1200, 760);
        db->Execute("INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('REVISAR'), ('URGENTE')");
        window->activateWindow();
        ASSERT_TRUE(test::waitActive(window.get()));
    }

    // Keys go where the user's keys go: to the widget with the focus.
    static QWidget* foco() {
        QWidget* w = test::currentFocus();
        EXPECT_NE(w, nullptr);
        return w;
    }
    static void pulsa(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        if (QWidget* w = foco()) QTest::keyClick(w, key, m);
        settle();
    }
    static void teclea(const QString& text) {
        for (QChar c : text) {
            if (QWidget* w = foco()) typeText(w, QString(c));
        }
        settle();
    }
    // A cell typed and left with Enter.
    static void celda(const QString& text) {
        teclea(text);
        pulsa(Qt::Key_Return);
    }

    TFldApuntes& diario(std::int32_t fecha) {
        window->RunCommand("Apuntes");
        auto* p = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        p->oDatFecha->SetDate(fecha);
        p->Carga();
        return *p;
    }
    TFldAsiento* paginaAsiento() { return dynamic_cast<TFldAsiento*>(window->oFolder->currentWidget()); }
    std::string celdaTexto(TFldAsiento& p, int fila, int col) {
        return fromQString(p.oGrid->model()->index(fila, col).data().toString());
    }
    std::string diferencia(TFldListaApuntes& p) { return fromQString(p.oDiferencia->text()); }
};

TEST_F(EntriesUi, AnEntryTypedWithTheKeyboardIsSavedAndShownInTheJournal) {
    const std::int32_t k5Marzo = dayNumber(2024, 3, 5);
    TFldApuntes& d = diario(k5Marzo);
    EXPECT_EQ(d.Caption(), "Diario");
    EXPECT_EQ(d.oDiario->oRSMain.RecCount(), 0);
    d.oBrowse->setFocus();
    pulsa(Qt::Key_Insert);  // "Añadir asiento"
    TFldAsiento* p = paginaAsiento();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), "Nuevo asiento");
    EXPECT_EQ(fromQString(p->oEdAsiento->text()), "1");
    EXPECT_TRUE(p->oLblProbable->isVisible());
    EXPECT_EQ(p->Fecha(), k5Marzo);
    EXPECT_EQ(foco(), p->oDatFecha);
    EXPECT_FALSE(p->oBtnOk->isEnabled());

    // A date outside the fiscal year and the next is told when the date is left, and kept.
    p->oDatFecha->selectAll();
    teclea(QStringLiteral("01012026"));
    pulsa(Qt::Key_Tab);
    EXPECT_EQ(ui.last(), "Fecha fuera de rango (01-01-2026)");
    EXPECT_EQ(foco(), p->oDatFecha);
    ui.messages.clear();
    p->oDatFecha->selectAll();
    teclea(QStringLiteral("05-03-2024"));

    pulsa(Qt::Key_Return);  // from the date to the lines
    EXPECT_EQ(foco(), p->oGrid);
    pulsa(Qt::Key_Return);  // an empty grid: a new line

    // Line 1: the bank widened from 5720, the third standard description and
    // an invoice number, "+" for the debit, the amount.
    celda(QStringLiteral("5720"));
    EXPECT_EQ(celdaTexto(*p, 0, 0), "5720000000");
    EXPECT_EQ(fromQString(p->oNomCta->text()), ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
    celda(QStringLiteral("3"));  // replaced, and the cell stays open after the blank
    ASSERT_NE(p->oGrid->Editor(), nullptr);
    EXPECT_EQ(p->oGrid->Editor()->text(), QStringLiteral("Cobro factura "));
    celda(QStringLiteral("12"));
    teclea(QStringLiteral("x+"));  // only the side keys count
    pulsa(Qt::Key_Return);
    celda(QStringLiteral("121"));
    // Written, and a new line started for the rest.
    EXPECT_EQ(p->oEditor->oRSMain.RecCount(), 1);
    EXPECT_EQ(p->oEditor->oRSMain.State(), DataSetState::Append);
    EXPECT_EQ(fromQString(p->oDiferencia->text()), "121,00");
    EXPECT_TRUE(p->oNomCta->text().isEmpty());

    // Line 2: sales, the description repeated by Enter, "-" for the credit.
    celda(QStringLiteral("7000"));
    pulsa(Qt::Key_Return);
    EXPECT_EQ(celdaTexto(*p, 1, 1), "Cobro factura 12");
    celda(QStringLiteral("-"));
    celda(QStringLiteral("100"));
    EXPECT_EQ(p->oEditor->oRSMain.RecCount(), 2);
    EXPECT_FALSE(p->oBtnOk->isEnabled());

    // Line 3: VAT; Enter everywhere else: description, side and amount proposed.
    celda(QStringLiteral("477021"));
    EXPECT_EQ(celdaTexto(*p, 2, 0), "4770000021");
    pulsa(Qt::Key_Return);
    pulsa(Qt::Key_Return);
    EXPECT_EQ(celdaTexto(*p, 2, 2), "H");
    pulsa(Qt::Key_Return);
    EXPECT_EQ(p->oEditor->oRSMain.RecCount(), 3);
    EXPECT_EQ(p->oEditor->oRSMain.State(), DataSetState::Browse);  // balanced: no fourth line
    EXPECT_EQ(celdaTexto(*p, 2, 3), "21,00");
    EXPECT_EQ(fromQString(p->oDebe->text()), "121,00");
    EXPECT_EQ(fromQString(p->oHaber->text()), "121,00");
    EXPECT_TRUE(p->oBtnOk->isEnabled());
    p->oTreeEtiq->topLevelItem(0)->setCheckState(0, Qt::Checked);
    screenshot(window.get(), "entries_asiento.png");

    pulsa(Qt::Key_A, Qt::AltModifier);  // "&Aceptar", which clicks after its animation
    QTest::qWait(250);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    ASSERT_EQ(paginaAsiento(), p);  // ready for the next entry
    EXPECT_EQ(fromQString(p->oEdAsiento->text()), "2");
    EXPECT_TRUE(p->oLblProbable->isVisible());
    EXPECT_EQ(p->oEditor->oRSMain.RecCount(), 0);
    EXPECT_EQ(p->oTreeEtiq->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(p->Fecha(), k5Marzo);
    EXPECT_EQ(p->Diario(), "1");
    EXPECT_EQ(foco(), p->oDatFecha);
    EXPECT_EQ(p->oDatFecha->cursorPosition(), 0);

    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 1 AND Fecha = '2024-03-05' AND Diario = '1'"), "3");
    EXPECT_EQ(valor("SELECT group_concat(Cuenta || Tipo || Importe, ' ') FROM (SELECT * FROM Apuntes ORDER BY ID)"),
              "5720000000D121.0 7000000000H100.0 4770000021H21.0");
    EXPECT_EQ(valor("SELECT Concepto FROM Apuntes WHERE Cuenta = '7000000000'"), "Cobro factura 12");
    EXPECT_EQ(valor("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 1"), "REVISAR");
    EXPECT_EQ(valor("SELECT CAST(SUM(Debe) AS INTEGER) FROM Saldos WHERE Cuenta = '5720000000' AND Periodo = 2024"),
              "121");
    EXPECT_EQ(valor("SELECT CAST(SUM(Haber) AS INTEGER) FROM Saldos WHERE Cuenta = '4770000021' AND Periodo = 2024"),
              "21");

    // The daily journal that opened the page shows the entry, balanced.
    ASSERT_TRUE(d.lOpen);
    EXPECT_EQ(d.oDiario->oRSMain.RecCount(), 3);
    EXPECT_EQ(fromQString(d.oTotDebe->text()), "121,00");
    EXPECT_EQ(fromQString(d.oTotHaber->text()), "121,00");
    EXPECT_EQ(diferencia(d), "0,00");
    EXPECT_EQ(d.oDiferencia->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // And so does the session.
    window->RunCommand("Sesion");
    auto* s = dynamic_cast<TFldSesion*>(window->oFolder->currentWidget());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Caption(), ansi(u8"Sesión"));
    {
        std::vector<std::string> o = opciones();
        EXPECT_NE(std::find(o.begin(), o.end(), ansi(u8"Añadir &asiento")), o.end());
        EXPECT_NE(std::find(o.begin(), o.end(), "&Refrescar datos"), o.end());
    }
    EXPECT_EQ(s->oSesion->oRSMain.RecCount(), 3);
    EXPECT_EQ(fromQString(s->oTotHaber->text()), "121,00");
    EXPECT_EQ(fromQString(s->oFecha->text()), "05-03-2024");
    settle();
    screenshot(window.get(), "entries_sesion.png");

    window->oFolder->setCurrentWidget(&d);
    settle();
    screenshot(window.get(), "entries_diario.png");

    // The session's report, read back from its PDF (its first page also as a picture).
    TempDir tmp;
    const char* out = std::getenv("TALLYRA_TEST_OUTPUT");
    std::filesystem::path dir = out ? std::filesystem::path(out) : tmp.path();
    std::filesystem::path pdf = dir / "entries_sesion.pdf";
    auto rep = s->oSesion->Informe(ReportCompany{"Acme SL", "B12345678", 2024}, false);
    ASSERT_TRUE(reportToPdf(*rep, pathToAnsi(pdf)));
    CommandRun texto = runCommand("pdftotext -layout '" + pdf.string() + "' -", (tmp.path() / "err").string());
    ASSERT_EQ(texto.status, 0) << texto.err;
    EXPECT_NE(texto.out.find("*** LIBRO DIARIO DE LA SESION ACTIVA ***"), std::string::npos) << texto.out;
    EXPECT_NE(texto.out.find("Acme SL (2024)"), std::string::npos);
    EXPECT_NE(texto.out.find("Cobro factura 12"), std::string::npos);
    EXPECT_NE(texto.out.find(reinterpret_cast<const char*>(u8"Bancos e instituciones de crédito")), std::string::npos);
    EXPECT_NE(texto.out.find("* CIF: B12345678 *"), std::string::npos);
    EXPECT_GE(std::count(texto.out.begin(), texto.out.end(), '\n'), 8);
    std::size_t total = texto.out.find("Total general");
    ASSERT_NE(total, std::string::npos);
    EXPECT_NE(texto.out.find("121,00", total), std::string::npos);
    runCommand("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + (dir / "entries_sesion_pdf").string() +
                   "'",
               (tmp.path() / "err").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "entries_sesion_pdf.png"));
}

// Each cell takes the key that opens it as its first character, with the
// keys typed at a person's pace: "1210" is 1.210,00, not 210,00.
TEST_F(EntriesUi, EveryCellStartsWithTheKeyThatOpensIt) {
    db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente uno', 'D')");
    TFldApuntes& d = diario(dayNumber(2024, 3, 5));
    d.oBrowse->setFocus();
    pulsa(Qt::Key_Insert);
    TFldAsiento* p = paginaAsiento();
    ASSERT_NE(p, nullptr);
    p->oDatFecha->selectAll();
    typeIntoFocus(QStringLiteral("07032024"));
    pulsa(Qt::Key_Return);
    EXPECT_EQ(p->Fecha(), dayNumber(2024, 3, 7));
    ASSERT_EQ(foco(), p->oGrid);
    pulsa(Qt::Key_Return);  // a new line
    const struct {
        const char* typed;
        int column;
        const char* shown;
    } celdas[] = {{"4300000001", 0, "4300000001"}, {"Factura 7", 1, "Factura 7"}, {"d", 2, "D"}, {"1210", 3, "1.210,00"}};
    for (const auto& c : celdas) {
        SCOPED_TRACE(c.typed);
        typeIntoFocus(QString::fromLatin1(c.typed));
        pulsa(Qt::Key_Return);
        EXPECT_EQ(celdaTexto(*p, 0, c.column), c.shown);
    }
    EXPECT_EQ(fromQString(p->oDiferencia->text()), "1.210,00");
    // The second line: 10000 on the other side, written whole.
    typeIntoFocus(QStringLiteral("7000"));
    pulsa(Qt::Key_Return);
    pulsa(Qt::Key_Return);
    typeIntoFocus(QStringLiteral("h"));
    pulsa(Qt::Key_Return);
    typeIntoFocus(QStringLiteral("10000"));
    pulsa(Qt::Key_Return);
    EXPECT_EQ(celdaTexto(*p, 1, 3), "10.000,00");
}

// Typed lines are not thrown away without a question: not by Escape, the
// tab's close button, a change of company or closing the main window; "No"
// keeps everything, and an Escape never goes on to close another tab.
TEST_F(EntriesUi, UnsavedLinesAreAskedAboutBeforeThePageGoes) {
    TFldApuntes& d = diario(dayNumber(2024, 3, 5));
    d.oBrowse->setFocus();
    pulsa(Qt::Key_Insert);
    TFldAsiento* p = paginaAsiento();
    ASSERT_NE(p, nullptr);
    QPointer<TFldAsiento> vivo(p);
    EXPECT_FALSE(p->HasUnsavedChanges());
    pulsa(Qt::Key_Return);
    pulsa(Qt::Key_Return);
    celda(QStringLiteral("5720"));
    celda(QStringLiteral("Cobro"));
    celda(QStringLiteral("+"));
    typeIntoFocus(QStringLiteral("50"));
    EXPECT_TRUE(p->HasUnsavedChanges());  // a cell being typed counts
    pulsa(Qt::Key_Return);
    ASSERT_EQ(p->oEditor->oRSMain.RecCount(), 1);
    const int pestanas = window->oFolder->count();
    const QString cuenta = QString::fromStdString(celdaTexto(*p, 0, 0));

    const char* formas[] = {"escape", "tab", "company", "window"};
    for (const char* forma : formas) {
        SCOPED_TRACE(forma);
        ui.messages.clear();
        ui.answers = {false};
        const std::string f = forma;
        if (f == "escape") {
            p->oGrid->setFocus();
            pulsa(Qt::Key_Escape);  // the new blank line goes
            pulsa(Qt::Key_Escape);  // the question
        } else if (f == "tab") {
            emit window->oFolder->tabCloseRequested(window->oFolder->indexOf(p));
        } else if (f == "company") {
            window->RunCommand("SeleccionarEmpresa");
        } else {
            window->close();
        }
        settle();
        ASSERT_TRUE(vivo);
        int preguntas = 0;
        for (const auto& m : ui.messages) preguntas += m.kind == "yesno";
        EXPECT_EQ(preguntas, 1);
        EXPECT_EQ(window->oFolder->count(), pestanas);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->IsEmpresaActiva());
        EXPECT_EQ(p->oEditor->oRSMain.RecCount(), 1);
        EXPECT_EQ(QString::fromStdString(celdaTexto(*p, 0, 0)), cuenta);
    }
    // "Yes" lets it go, unsaved; the journal stays.
    ui.answers = {true};
    p->oGrid->setFocus();
    pulsa(Qt::Key_Escape);
    settle();
    EXPECT_EQ(window->oFolder->indexOf(p), -1);
    EXPECT_EQ(window->oFolder->currentWidget(), &d);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes"), "0");
}

// A page that will not close (a search or a process still running) stops
// the change of company before the selector shows.
TEST_F(EntriesUi, ABusyPageStopsAChangeOfCompany) {
    TFldApuntes& d = diario(dayNumber(2024, 3, 5));
    d.OnClose = [](TTabsFolderPage&) { return false; };
    const std::string antes = OSRV->Fichero();
    bool selector = false;
    whenModal([&](QWidget* w) {
        selector = true;
        w->close();
    });
    window->RunCommand("SeleccionarEmpresa");
    settle();
    EXPECT_FALSE(selector);
    EXPECT_TRUE(window->IsEmpresaActiva());
    EXPECT_EQ(OSRV->Fichero(), antes);
    EXPECT_EQ(window->oFolder->currentWidget(), &d);
    d.OnClose = nullptr;
    // Let the waiting helper go: a modal of its own closes at once.
    QWidget dummy;
    dummy.setWindowModality(Qt::ApplicationModal);
    dummy.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dummy.isVisible(); }, 30000));
    dummy.close();
}

TEST_F(EntriesUi, EditingAnEntryFromTheJournalAndByNumber) {
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) VALUES "
                "(7, '1', '2024-03-05', '5720000000', 'D', 50, 'Cobro'), "
                "(7, '1', '2024-03-05', '4300000000', 'H', 50, 'Cobro'), "
                "(8, '1', '2023-12-31', '5720000000', 'D', 5, 'Viejo'), "
                "(8, '1', '2023-12-31', '4300000000', 'H', 5, 'Viejo')");
    TFldApuntes& d = diario(dayNumber(2024, 3, 5));
    ASSERT_EQ(d.oDiario->oRSMain.RecCount(), 2);
    d.oBrowse->setFocus();
    pulsa(Qt::Key_Return);  // "Editar"
    TFldAsiento* p = paginaAsiento();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), ansi(u8"Edición de asiento"));
    EXPECT_FALSE(p->oLblProbable->isVisible());
    EXPECT_EQ(p->oEditor->oRSMain.RecCount(), 2);
    EXPECT_TRUE(p->oBtnOk->isEnabled());  // balanced as it was saved
    // Unchanged it has nothing to lose; moved to another day, it has.
    EXPECT_FALSE(p->HasUnsavedChanges());
    p->oDatFecha->SetDate(dayNumber(2024, 3, 6));
    EXPECT_TRUE(p->HasUnsavedChanges());
    p->oDatFecha->SetDate(dayNumber(2024, 3, 5));
    EXPECT_FALSE(p->HasUnsavedChanges());
    // The second line's amount: Escape undoes what was typed, then a new amount on both lines.
    p->oGrid->GoToCell(1, TFldAsiento::kColImporte);
    teclea(QStringLiteral("99"));
    pulsa(Qt::Key_Escape);
    EXPECT_EQ(paginaAsiento(), p);  // the page is still there
    EXPECT_EQ(celdaTexto(*p, 1, 3), "50,00");
    celda(QStringLiteral("60"));
    p->oGrid->GoToCell(0, TFldAsiento::kColImporte);
    celda(QStringLiteral("60"));
    settle();
    EXPECT_TRUE(p->oBtnOk->isEnabled());
    QTest::mouseClick(p->oBtnOk, Qt::LeftButton);
    settle();
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(valor("SELECT CAST(SUM(Importe) AS INTEGER) FROM Apuntes WHERE Asiento = 7"), "120");
    EXPECT_EQ(window->oFolder->currentWidget() == p, false);  // an edited entry closes its page
    EXPECT_EQ(fromQString(d.oTotDebe->text()), "60,00");

    // Opened from a journal that is closed meanwhile: saved all the same, nothing refreshed.
    TFldApuntes& d2 = diario(dayNumber(2024, 3, 5));
    d2.oBrowse->setFocus();
    pulsa(Qt::Key_Return);
    p = paginaAsiento();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(d2.Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p->oFolderPage, nullptr);
    // A line deleted with Supr, then a description from the list (F4).
    p->oGrid->GoToCell(1, TFldAsiento::kColCuenta);
    pulsa(Qt::Key_Delete);
    EXPECT_EQ(p->oEditor->oRSMain.RecCount(), 1);
    EXPECT_EQ(fromQString(p->oDiferencia->text()), "60,00");
    EXPECT_FALSE(p->oBtnOk->isEnabled());
    p->oGrid->GoToCell(0, TFldAsiento::kColDescrip);
    pulsa(Qt::Key_F4);
    QCompleter* lista = p->oGrid->Editor() ? p->oGrid->Editor()->findChild<QCompleter*>() : nullptr;
    ASSERT_NE(lista, nullptr);
    emit lista->activated(QStringLiteral("04: Pago factura"));
    EXPECT_EQ(p->oGrid->Editor()->text(), QStringLiteral("Pago factura "));
    pulsa(Qt::Key_Return);
    EXPECT_EQ(celdaTexto(*p, 0, 1), "Pago factura");
    p->AddRecord();
    celda(QStringLiteral("4300"));
    pulsa(Qt::Key_Return);
    pulsa(Qt::Key_Return);
    pulsa(Qt::Key_Return);
    ASSERT_TRUE(p->oBtnOk->isEnabled());
    QTest::mouseClick(p->oBtnOk, Qt::LeftButton);
    settle();
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(valor("SELECT group_concat(Concepto, '|') FROM Apuntes WHERE Asiento = 7"), "Pago factura |Pago factura ");

    // By number: a closed year's entry opens read-only.
    ASSERT_TRUE(EDITASIENTO(8));
    p = paginaAsiento();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ui.last(), "No se pueden modificar apuntes de periodos cerrados");
    EXPECT_FALSE(p->oBtnOk->isEnabled());
    EXPECT_TRUE(p->oEditor->lROnly);
    EXPECT_FALSE(p->oGrid->model()->index(0, 0).flags() & Qt::ItemIsEditable);
    QTest::mouseClick(p->oBtnCancel, Qt::LeftButton);
    settle();
    EXPECT_NE(window->oFolder->currentWidget(), p);
}

// The pages that list the books follow what is done elsewhere: entries
// deleted on one daily journal leave the session and another journal page
// of the same day when their tabs are shown again, and so do entries another
// connection deletes; an entry that goes behind the shown page's back is
// told on "Editar", opens nothing and leaves the list; an
// entry page that could load nothing closes without asking about changes.
TEST_F(EntriesUi, ListsOfTheBooksFollowEntriesDeletedElsewhere) {
    const std::string usuario = OSRV->cUserName;
    for (int asiento : {7, 8, 9})
        db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto, Username) VALUES "
                    "(?1, '1', '2024-03-05', '5720000000', 'D', ?2, 'Cobro', ?3), "
                    "(?1, '1', '2024-03-05', '4300000000', 'H', ?2, 'Cobro', ?3)",
                    {Value::integer(asiento), Value::integer(asiento * 10), Value::text(usuario)});
    window->RunCommand("Sesion");
    auto* s = dynamic_cast<TFldSesion*>(window->oFolder->currentWidget());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->oSesion->oRSMain.RecCount(), 6);
    EXPECT_EQ(fromQString(s->oTotDebe->text()), "240,00");
    TFldApuntes& otro = diario(dayNumber(2024, 3, 5));
    ASSERT_EQ(otro.oDiario->oRSMain.RecCount(), 6);
    TFldApuntes& d = diario(dayNumber(2024, 3, 5));
    ASSERT_NE(&d, &otro);

    auto pestana = [this](QWidget* page) {
        QTabBar* barra = window->oFolder->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(window->oFolder->indexOf(page)).center());
        settle();
        EXPECT_EQ(window->oFolder->currentWidget(), page);
    };
    // Entry 7 deleted on the journal with Supr.
    d.oBrowse->setFocus();
    d.oBrowse->GoTop();
    ui.answers = {true};
    pulsa(Qt::Key_Delete);
    ASSERT_EQ(d.oDiario->oRSMain.RecCount(), 4);
    struct Caso {
        QWidget* page;
        std::function<long()> lineas;
        long esperadas;
    };
    const Caso casos[] = {
        {s, [s] { return s->oSesion->oRSMain.RecCount(); }, 4},
        {&otro, [&otro] { return otro.oDiario->oRSMain.RecCount(); }, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.page->metaObject()->className());
        pestana(c.page);
        EXPECT_EQ(c.lineas(), c.esperadas);
    }
    EXPECT_EQ(fromQString(s->oTotDebe->text()), "170,00");
    EXPECT_EQ(s->oDiferencia->text(), QStringLiteral("0,00"));

    // Entry 8 goes behind the session's back while it is shown (another
    // copy of the program on the file): "Editar" on its line says so, opens
    // nothing, and the list lets it go.
    pestana(s);
    db->Execute("DELETE FROM Apuntes WHERE Asiento = 8");
    ASSERT_EQ(s->oSesion->oRSMain.RecCount(), 4);
    s->oBrowse->setFocus();
    s->oBrowse->GoTop();
    settle();
    ASSERT_EQ(s->oSesion->Asiento(), 8);
    const int pestanas = window->oFolder->count();
    ui.messages.clear();
    pulsa(Qt::Key_Return);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.last(), "Asiento no econtrado. Es posible que haya sido borrado");
    EXPECT_EQ(window->oFolder->count(), pestanas);
    EXPECT_EQ(window->oFolder->currentWidget(), s);
    EXPECT_EQ(s->oSesion->oRSMain.RecCount(), 2);
    EXPECT_EQ(fromQString(s->oTotDebe->text()), "90,00");
    screenshot(window.get(), "entries_sesion_refrescada.png");

    // Entry 9 deleted through another connection while another tab is shown:
    // the pages see it on their next show, as they see the program's own deletions.
    pestana(&otro);
    EXPECT_EQ(otro.oDiario->oRSMain.RecCount(), 2);
    db->Execute("DELETE FROM Apuntes WHERE Asiento = 9");
    pestana(s);
    EXPECT_EQ(s->oSesion->oRSMain.RecCount(), 0);
    EXPECT_EQ(fromQString(s->oTotDebe->text()), "0,00");
    pestana(&otro);
    EXPECT_EQ(otro.oDiario->oRSMain.RecCount(), 0);

    // An entry page asked for an entry that is not there closes by itself,
    // with the reason and no question about changes nobody made.
    ui.messages.clear();
    auto* p = dynamic_cast<TFldAsiento*>(window->OpenFolderPage("Asiento", false));
    ASSERT_NE(p, nullptr);
    QPointer<TFldAsiento> vivo(p);
    EXPECT_FALSE(p->Edit(8));
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vivo);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), "No se econtro el asiento");
    EXPECT_EQ(window->oFolder->count(), pestanas);
}

TEST_F(EntriesUi, TheJournalWalksDayByDayWithAAndS) {
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) VALUES "
                "(1, '1', '2024-01-10', '5720000000', 'D', 1, 'a'), (2, '1', '2024-02-20', '5720000000', 'D', 2, 'b')");
    TFldApuntes& d = diario(dayNumber(2024, 2, 1));
    d.oBrowse->setFocus();
    pulsa(Qt::Key_S);
    EXPECT_EQ(d.oDatFecha->GetDate(), std::optional<std::int32_t>(dayNumber(2024, 2, 20)));
    EXPECT_EQ(d.oDiario->oRSMain.RecCount(), 1);
    EXPECT_EQ(diferencia(d), "2,00");
    EXPECT_EQ(d.oDiferencia->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    pulsa(Qt::Key_S);  // the last date: a beep, the same date
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(d.oDatFecha->GetDate(), std::optional<std::int32_t>(dayNumber(2024, 2, 20)));
    pulsa(Qt::Key_A);
    EXPECT_EQ(d.oDatFecha->GetDate(), std::optional<std::int32_t>(dayNumber(2024, 1, 10)));
    // Enter in the date shows that day and goes on to its lines; no entry opens.
    const int pestanas = window->oFolder->count();
    d.oDatFecha->setFocus();
    d.oDatFecha->selectAll();
    teclea(QStringLiteral("20022024"));
    pulsa(Qt::Key_Return);
    EXPECT_EQ(window->oFolder->count(), pestanas);
    EXPECT_EQ(window->oFolder->currentWidget(), &d);
    EXPECT_EQ(d.oDiario->oRSMain.RecCount(), 1);
    EXPECT_EQ(foco(), d.oBrowse);
    // The explorer bar's actions of the page.
    std::vector<std::string> o = opciones();
    for (const char8_t* esperado : {u8"Añadir &asiento", u8"B&orrar el diario activo", u8"Cambiar es&tado conciliado"})
        EXPECT_NE(std::find(o.begin(), o.end(), ansi(esperado)), o.end()) << ansi(esperado);
}

// The journal as a person uses it meets the rules of bills and
// settlements: "Suprimir" (Supr) of the entry that took a bill into the
// portfolio, and "Cambiar estado conciliado" of a line a standing
// collection settled, are refused naming what stands in the way; nothing
// changes.
TEST_F(EntriesUi, TheJournalKeepsThePortfoliosEntriesAndTheSettlements) {
    db->Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente uno', 'D'), "
                "('4310000000', 'Ef. Com. en cartera:', 'D')");
    auto graba = [&](std::int32_t fecha, const std::vector<TAsientoContable::Linea>& lineas,
                     std::vector<std::int64_t> punteos = {}) {
        auto a = OSRV->NuevoAsiento();
        a->cDiario = "1";
        a->dFecha = fecha;
        a->lCheckReten = false;
        for (const auto& l : lineas) a->AddLinea(l);
        a->aPunteos = std::move(punteos);
        EXPECT_TRUE(a->GrabaAsiento()) << OSRV->cErrorMsg;
        return a->nAsiento;
    };
    // A bill of 1,001.00 taken into the portfolio on 6 March, as the
    // portfolio records it; a line of 50.00 collected on 8 March.
    const std::int64_t factura = graba(dayNumber(2024, 3, 5), {{"4300000001", "Factura 1", "D", 1001, 6, dayNumber(2024, 4, 5)},
                                                               {"7000000000", "Factura 1", "H", 1001}});
    const std::int64_t ingreso = graba(dayNumber(2024, 3, 6), {{"4310000000", "Factura 1", "D", 1001},
                                                               {"4300000001", "Factura 1", "H", 1001}});
    const Value efecto = db->QueryValue("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000001'",
                                        {Value::integer(factura)});
    db->Execute("INSERT INTO Efectos (ApunteID, Asiento, Tipo, NewEstadoID, OldEstadoID, FechaOp, AsientoGen) "
                "VALUES (?, ?, 1, 1, 0, '2024-03-06', ?)",
                {efecto, Value::integer(factura), Value::integer(ingreso)});
    db->Execute("UPDATE Apuntes SET EstadoID = 1 WHERE ID = ?", {efecto});
    const std::int64_t venta = graba(dayNumber(2024, 3, 7), {{"4300000001", "Venta 2", "D", 50}, {"7000000000", "Venta 2", "H", 50}});
    const Value item = db->QueryValue("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000001'",
                                      {Value::integer(venta)});
    const std::int64_t cobro = graba(dayNumber(2024, 3, 8), {{"5720000000", "Cobro 2", "D", 50}, {"4300000001", "Cobro 2", "H", 50}},
                                     {item.asInteger()});
    const std::string lineas = "SELECT group_concat(ID || Cuenta || Tipo || Importe || Punteo || IFNULL(PunteoAsiento, '-'), "
                               "'|') FROM Apuntes";
    const std::string antes = valor(lineas);

    TFldApuntes& d = diario(dayNumber(2024, 3, 6));
    ASSERT_EQ(d.oDiario->oRSMain.RecCount(), 2);
    d.oBrowse->setFocus();
    d.oBrowse->GoTop();
    ui.messages.clear();
    ui.answers = {true, true};
    pulsa(Qt::Key_Delete);
    EXPECT_NE(ui.last().find("No se puede suprimir el asiento " + std::to_string(ingreso) +
                             ansi(u8": lo generó el paso al estado 'Por gestionar' del efecto de la cuenta 4300000001 "
                                  u8"del asiento ") +
                             std::to_string(factura)),
              std::string::npos)
        << ui.last();
    EXPECT_EQ(d.oDiario->oRSMain.RecCount(), 2);

    TFldApuntes& v = diario(dayNumber(2024, 3, 7));
    v.oBrowse->setFocus();
    v.oBrowse->GoTop();
    ASSERT_EQ(v.oDiario->oRSMain.FieldGet("ID").deref().asInteger(), item.asInteger());
    ui.messages.clear();
    ASSERT_TRUE(window->oExpBar->oOpOther->Click(ansi(u8"Cambiar es&tado conciliado")));
    settle();
    EXPECT_NE(ui.last().find("El apunte de la cuenta 4300000001 del asiento " + std::to_string(venta) +
                             ansi(u8" ya está saldado por el asiento ") + std::to_string(cobro) +
                             ": no se puede desmarcar mientras ese asiento exista."),
              std::string::npos)
        << ui.last();
    EXPECT_TRUE(v.oDiario->oRSMain.FieldGet("PUNTEO").deref().asLogical());
    EXPECT_EQ(valor(lineas), antes);
}

TEST_F(EntriesUi, EveryEntryPageHasItsHelpSection) {
    std::string html = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    for (const char* cls : {"TFldAsiento", "TFldApuntes", "TFldSesion"}) {
        std::unique_ptr<TTabsFolderPage> p{createPage(std::string(cls).substr(4), nullptr)};
        ASSERT_NE(p, nullptr) << cls;
        ASSERT_NE(p->nHelpId, 0) << cls;
        EXPECT_NE(html.find("<a name=\"" + std::to_string(p->nHelpId) + "\""), std::string::npos) << cls;
    }
}

}  // namespace
}  // namespace tallyra::test
