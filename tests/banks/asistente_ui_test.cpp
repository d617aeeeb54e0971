// The rule wizard, the reconciliation assistant and the entry window
// offscreen, in the program's main window on a company file: a rule made by
// clicks through the wizard's pages from the movements page ("Crear Auto.")
// and found for the movement afterwards, then changed ("&Editar Auto."),
// each time listed by the rules page open beside it; the
// script page with its position label and test; the assistant asked by the
// entry object's reconciliation search in assisted mode (moving, confirming,
// cancelling), never in automatic mode; SHOWAPUNTE from a script.
// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "banks/banksclasses.h"
#include "banks/cuentanombre.h"
#include "banks/editorscript.h"
#include "banks/fldbancosauto.h"
#include "banks/fldbancosimport.h"
#include "banks/frmautombcoasist.h"
#include "banks/frmconcasist.h"
#include "banks/frmshowapunte.h"
#include "banks/importacion.h"
#include "banks/mantreglas.h"
#include "banks/norma43.h"
#include "banks/movimientos_fixture.h"
#include "banks/norma43_fixture.h"
#include "banks/reglaasistida.h"
#include "core/text.h"
#include "entries/conciliacion.h"
#include "entries/entriesclasses.h"
#include "entries/tasientocontable.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "masterdata/masterdata_ui_support.h"
#include "scripting/scrconta.h"
#include "scripting/scrconv.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

// Fixture for the banks tests: on top of the masterdata window and company file it registers the
// banks and entries classes and the scripting bindings, adds the bank data and two supplier
// accounts, and writes the one-movement statement file that paginaCargada loads.
class AsistenteUi : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        // The base SetUp may have stopped with a fatal failure, leaving the window or database
        // unusable, so nothing more is built on it.
        if (HasFatalFailure()) return;
        registerBanksClasses();
        registerEntriesClasses();
        // The scripting bindings are registered here because the rule scripts, the payment
        // prototype and the SHOWAPUNTE test all reach the company through them.
        scripting::registerContaBindings();
        bancoSur(*db);
        // INSERT OR REPLACE keeps this from failing if the codes already exist. These are the two
        // suppliers whose open lines tresCandidatos creates and whose names the reconciliation
        // assistant shows.
        db->Execute("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4000000001', 'Proveedor uno', 'H'), "
                    "('4000000002', 'Proveedor dos', 'H')");
        // The path is kept in the program's text encoding because cargaMovimientos receives it.
        // The file is written in binary mode so its bytes, line ends included, are exactly what
        // fichero produced.
        extracto = pathToAnsi(root.dir.path() / "extracto.n43");
        std::ofstream(root.dir.path() / "extracto.n43", std::ios::binary) << fichero(extractoLuz());
    }
    // Opens the import page by its command and loads the statement into it through a replaced file
    // dialog. It expects exactly one movement and leaves that movement current. The returned
    // reference points at the page owned by the window's folder.
    TFldBancosImport& paginaCargada() {
        EXPECT_TRUE(window->RunCommand("BancosImport"));
        auto* p = dynamic_cast<TFldBancosImport*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        // The page's file dialog is replaced by a direct load of the fixture's statement into
        // journal "1", so no file chooser opens. The lambda captures this, so it is only valid
        // while the fixture lives.
        p->DialogoImportacion = [this](DataSet& movs, CargaBancaria& carga) {
            return cargaMovimientos(*OSRV, 1, extracto, "1", movs, carga);
        };
        EXPECT_TRUE(window->oExpBar->oOpManten->Click("&Abrir archivo"));
        EXPECT_EQ(p->oImport->oRsMain.RecCount(), 1);
        // GoTop and settle let the page react to the current row before callers read
        // oImport->Actual() or Estado().
        p->oBrowse->GoTop();
        settle();
        return *p;
    }
    // A page's tab clicked, as the user brings it to the front.
    void pestana(QWidget* page) {
        // The click lands on the centre of the page's own tab, found by its index in the folder,
        // so the folder's tab-change handling runs as it does for a user.
        QTabBar* barra = window->oFolder->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(window->oFolder->indexOf(page)).center());
        settle();
        EXPECT_EQ(window->oFolder->currentWidget(), page);
    }
    // Types into any widget. For a QLineEdit the existing text is selected first, so the typed
    // text replaces it; other widgets receive the text at their cursor.
    static void escribeEn(QWidget* w, const QString& texto) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        typeText(w, texto);
        settle();
    }
    // Three open supplier lines of 50.00: two of one supplier, one of another.
    std::vector<std::int64_t> tresCandidatos() {
        std::vector<std::int64_t> ids;
        const char* filas[][3] = {{"9002", "2024-02-01", "4000000001"},
                                  {"9003", "2024-02-10", "4000000001"},
                                  {"9004", "2024-02-20", "4000000002"}};
        for (auto& f : filas) {
            db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                        "VALUES (?, '1', ?, ?, 'H', 50, 'Factura')",
                        {Value::integer(std::stoll(f[0])), Value::text(f[1]), Value::text(f[2])});
            // The id is read right after the supplier insert, before the balancing line, so it
            // names the supplier line.
            ids.push_back(db->LastInsertRowId());
            db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                        "VALUES (?, '1', ?, '6000000000', 'D', 50, 'Factura')",
                        {Value::integer(std::stoll(f[0])), Value::text(f[1])});
        }
        return ids;
    }

    // Path of the statement file written in SetUp, used by paginaCargada's load.
    std::string extracto;
};

// Worked example: "57.1" keeps "57" and "1" and fills the dot with zeros up to ten digits: 2 + 7 +
// 1 = 5700000001. Text without a dot, starting with one, with two dots or with a letter stays as
// typed. "4300000001." is already ten digits, so only the dot goes.
TEST(CuentaConPunto, TheDotStandsForTheZerosOfTenDigits) {
    const std::pair<const char*, const char*> casos[] = {
        {"626.", "6260000000"}, {"57.1", "5700000001"}, {"4.12345", "4000012345"}, {"430.00001", "4300000001"},
        {"626", "626"},         {".25", ".25"},         {"6.2.6", "6.2.6"},         {"62a.", "62a."},
        {"4300000001.", "4300000001"},
    };
    for (const auto& [texto, cuenta] : casos) EXPECT_EQ(cuentaConPunto(texto), cuenta) << texto;
}

TEST_F(AsistenteUi, ARuleMadeByClicksIsFoundForTheMovementAndChangedAfterwards) {
    // The rules page open beside the movements: it lists what the wizard saves.
    ASSERT_TRUE(window->RunCommand("BancosAuto"));
    auto* reglas = dynamic_cast<TFldBancosAuto*>(window->oFolder->currentWidget());
    ASSERT_NE(reglas, nullptr);
    // The rules page starts empty, so the single record seen later is the one the wizard saved.
    EXPECT_EQ(reglas->oRSBancosAuto.RecCount(), 0);
    TFldBancosImport& p = paginaCargada();
    // The loaded movement has no rule yet. Once the rule is saved and the movement searched again,
    // its state becomes 3.
    ASSERT_EQ(static_cast<int>(p.oImport->Estado()), 1);
    // The queued answer is taken by the introductory question shown before the wizard opens.
    ui.answers.push_back(true);  // "Este proceso permite construir un automatismo ..."
    bool visto = false, mostrado = false;
    // The handler runs once the wizard's modal loop starts. An ASSERT inside it only leaves the
    // lambda, so visto records that it ran and is asserted after the click.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmAutomBcoAsist*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg->windowTitle(), toQString(ansi(u8"Asistente para la creación ade automatismos bancarios")));
        // Page 1: the movement's values, every operator "--".
        EXPECT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kCriterios);
        EXPECT_FALSE(dlg->oBtnAnterior->isVisible());
        EXPECT_EQ(dlg->oOperacion->text(), QStringLiteral("Salidas"));
        EXPECT_EQ(dlg->oLblCptoPropio->text(), QStringLiteral("017"));
        EXPECT_EQ(dlg->oImporteOp->currentText(), QStringLiteral("--"));
        EXPECT_FALSE(dlg->oImporte->isEnabled());
        EXPECT_EQ(dlg->oConcepto1->text(), QStringLiteral("RECIBO LUZ MARZO"));
        EXPECT_TRUE(dlg->oCptoComun->currentText().startsWith(QStringLiteral("02")));
        // Nothing chosen: it stays.
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(ui.last(), msgCriteriosInsuficientes());
        EXPECT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kCriterios);
        dlg->oChkCptoPropio->click();
        screenshot(dlg, "banks_wizard_1.png");
        dlg->oBtnSiguiente->click();
        // Page 2: creating, "Alta" or "Baja".
        ASSERT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kGeneracion);
        EXPECT_TRUE(dlg->oBtnAnterior->isVisible());
        // While creating, the priority is chosen with oPrioridadAB. The typed spin box oPrioridad
        // only appears when editing.
        EXPECT_TRUE(dlg->oPrioridadAB->isVisible());
        EXPECT_FALSE(dlg->oPrioridad->isVisible());
        escribeEn(dlg->oAlias, QStringLiteral("LUZ"));
        escribeEn(dlg->oDescripcion, QStringLiteral("Recibos de la luz"));
        screenshot(dlg, "banks_wizard_2.png");
        dlg->oBtnSiguiente->click();
        // Page 3: money out, the bank is the fixed credit account.
        ASSERT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kDirecto) << ui.last();
        EXPECT_EQ(dlg->oBtnSiguiente->text(), QStringLiteral("Terminar"));
        EXPECT_EQ(dlg->oHaber->text(), QStringLiteral("5720000001"));
        EXPECT_TRUE(dlg->oHaber->isReadOnly());
        EXPECT_EQ(dlg->oNomHaber->text(), QStringLiteral("Banco Sur"));
        // Taken as the entry page takes it: the one account a beginning names,
        // the dot standing for zeros, the whole code.
        for (const QString& t : {QStringLiteral("628"), QStringLiteral("628."), QStringLiteral("6280000000")}) {
            typeAndTab(dlg->oDebe, t);
            EXPECT_EQ(dlg->oDebe->text(), QStringLiteral("6280000000")) << t.toStdString();
            EXPECT_EQ(dlg->oNomDebe->text(), QStringLiteral("Suministros")) << t.toStdString();
        }
        escribeEn(dlg->oDescripApunte, QStringLiteral("Luz "));
        dlg->oCombinacion->setCurrentIndex(8);  // <CONCEPTO1[?]>
        dlg->oBtnInserta->click();
        // The combination chosen with index 8 still carries a "[?]" line number. Terminar refuses
        // it with msgNumeroLinea and stays on the page, so the description is typed again with the
        // <DOCUMENTO> combination.
        EXPECT_EQ(dlg->oDescripApunte->text(), QStringLiteral("Luz <CONCEPTO1[?]>"));
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(ui.last(), msgNumeroLinea());
        ASSERT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kDirecto);
        escribeEn(dlg->oDescripApunte, QStringLiteral("Pago "));
        dlg->oCombinacion->setCurrentIndex(5);  // <DOCUMENTO>
        dlg->oBtnInserta->click();
        screenshot(dlg, "banks_wizard_3.png");
        // "Terminar" shows the test entry, then saves.
        whenModal([&](QWidget* w2) {
            auto* ver = dynamic_cast<TFrmShowApunte*>(w2);
            ASSERT_NE(ver, nullptr);
            mostrado = true;
            EXPECT_EQ(ver->windowTitle(), QStringLiteral("Mostrar apunte"));
            ASSERT_EQ(ver->oRsLineas.RecCount(), 2);
            ver->oRsLineas.GoTo(1);
            EXPECT_EQ(ver->oRsLineas.FieldGet("CUENTA").asText(), "6280000000");
            // In the shown entry, <DOCUMENTO> has been replaced by the movement's document 1234,
            // and the amount is the movement's 123.45.
            EXPECT_EQ(ver->oRsLineas.FieldGet("DESCRIP").asText(), "Pago 1234");
            EXPECT_EQ(ver->oRsLineas.FieldGet("IMPORTE").asNumber(), 123.45);
            // GoTop with settle moves the window's current line, which the account-name label
            // follows.
            ver->oBrwLineas->GoTop();
            settle();
            EXPECT_EQ(ver->oNomCta->text(), QStringLiteral("Suministros"));
            screenshot(ver, "banks_showapunte.png");
            ver->oBtnCerrar->click();
        });
        dlg->oBtnSiguiente->click();
    });
    p.oBtnCreaAuto->click();
    settle();
    ASSERT_TRUE(visto);
    EXPECT_TRUE(mostrado);
    // The stored fields are joined with '|' to check them in one comparison. The priority stored
    // on creation is 10, which the edit below reads back.
    EXPECT_EQ(valor("SELECT Nombre || '|' || Tipo || '|' || Prioridad || '|' || Operacion || '|' || CptoPropio || "
                    "'|' || ContraDebe || '|' || ContraHaber || '|' || DescripDebe FROM BancosAuto WHERE Alias = 'LUZ'"),
              "Recibos de la luz|1|10|3|017|6280000000|5720000001|Pago <DOCUMENTO>");
    // The page searched the movement again: the new rule takes it.
    EXPECT_EQ(textoMov(p.oImport->Actual(), mov::AUTO), "LUZ");
    EXPECT_EQ(static_cast<int>(p.oImport->Estado()), 3) << textoMov(p.oImport->Actual(), mov::MSGERROR);
    // Bringing the rules page to the front shows the saved rule: its count goes from 0 to 1.
    pestana(reglas);
    ASSERT_EQ(reglas->oRSBancosAuto.RecCount(), 1);
    EXPECT_EQ(reglas->oRSBancosAuto.FieldGet("Alias").asText(), "LUZ");
    pestana(&p);

    // "&Editar Auto.": the rule's values, the alias fixed, the typed priority stored.
    visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmAutomBcoAsist*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        // The wizard opens filled with the rule's values: the criterion is checked and the alias
        // is read-only, so editing cannot rename the rule.
        EXPECT_TRUE(dlg->oChkCptoPropio->isChecked());
        dlg->oBtnSiguiente->click();
        ASSERT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kGeneracion);
        EXPECT_TRUE(dlg->oAlias->isReadOnly());
        EXPECT_EQ(dlg->oAlias->text(), QStringLiteral("LUZ"));
        EXPECT_FALSE(dlg->oPrioridadAB->isVisible());
        ASSERT_TRUE(dlg->oPrioridad->isVisible());
        EXPECT_EQ(dlg->oPrioridad->value(), 10);
        dlg->oPrioridad->setValue(1234);
        // To the script page and back.
        dlg->oSistema->SetOption(2);
        dlg->oBtnSiguiente->click();
        ASSERT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kScript);
        // The position label starts as "Fila" and, once text has been typed, reads "Línea" with
        // the cursor's line and column.
        EXPECT_EQ(dlg->oLblPosicion->text(), QStringLiteral("Fila: 0 - Col: 0"));
        dlg->oScript->setFocus();
        dlg->oScript->selectAll();
        QTest::keyClicks(dlg->oScript, QStringLiteral("FUNCTION ScriptBancos( oReg, lAsistido )"));
        QTest::keyClick(dlg->oScript, Qt::Key_Return);
        QTest::keyClick(dlg->oScript, Qt::Key_Tab);
        QTest::keyClicks(dlg->oScript, QStringLiteral("RETURN NIL"));
        EXPECT_EQ(dlg->oLblPosicion->text(), toQString(ansi(u8"Línea: 2 - Col: 14")));
        screenshot(dlg, "banks_wizard_4.png");
        dlg->oBtnTestScript->click();
        // A script with no usable ScriptBancos is refused with msgSinScript plus CRLF, under the
        // execution-error title.
        EXPECT_EQ(ui.last(), msgSinScript() + "\r\n");
        EXPECT_EQ(ui.messages.back().title, tituloErrorEjecucion());
        dlg->oBtnAnterior->click();
        ASSERT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kGeneracion);
        EXPECT_EQ(dlg->oBtnSiguiente->text(), QStringLiteral("Siguiente"));
        // Back on the generation page, option 1 returns to the direct page, whose fields still
        // hold the saved rule's account and description.
        dlg->oSistema->SetOption(1);
        dlg->oBtnSiguiente->click();
        ASSERT_EQ(dlg->Pagina(), TFrmAutomBcoAsist::kDirecto);
        EXPECT_EQ(dlg->oDebe->text(), QStringLiteral("6280000000"));
        EXPECT_EQ(dlg->oDescripApunte->text(), QStringLiteral("Pago <DOCUMENTO>"));
        // Only closes the test-entry window. The entry itself was checked on creation.
        whenModal([](QWidget* w2) {
            if (auto* d = dynamic_cast<TFrmShowApunte*>(w2)) d->oBtnCerrar->click();
        });
        dlg->oBtnSiguiente->click();
    });
    p.oBtnEditAuto->click();
    settle();
    ASSERT_TRUE(visto);
    // Still one rule, so the edit updated LUZ instead of adding a rule. The typed priority 1234
    // replaced 10.
    EXPECT_EQ(valor("SELECT count(*) FROM BancosAuto"), "1");
    EXPECT_EQ(valor("SELECT Prioridad FROM BancosAuto WHERE Alias = 'LUZ'"), "1234");
    EXPECT_EQ(static_cast<int>(p.oImport->Estado()), 3);
    pestana(reglas);
    EXPECT_EQ(reglas->oRSBancosAuto.FieldGet("Prioridad").asInteger(), 1234);
}

TEST_F(AsistenteUi, TheAssistantAnswersTheReconciliationSearchInAssistedModeOnly) {
    const std::vector<std::int64_t> ids = tresCandidatos();
    ASSERT_NE(asistenteConciliacion(), nullptr);
    auto a = OSRV->NuevoAsiento();
    // The movement as rule scripts receive it: the reader's, paying 50.00.
    DataSet movs;
    // The movement is built the way the import reader builds it. Its amount is then set to 50, so
    // it matches each of the three open lines and the search finds more than one.
    movimientosN43(extractoLuz(), {"", "0200051332", 1500.00, "1", "5720000001", 20}, movs);
    DataSet::Row fila = movs.viewRow(0);
    // The mov constants count fields from 1, while the row is indexed from 0.
    fila[mov::IMPORTE - 1] = Value::number(50, 14, 2);
    const Value movimiento = scripting::recordValue(registroMov(fila));
    // The prefix "400" matches both suppliers' accounts. Puntea writes the chosen account back
    // into cuenta, which is why it is reset to "400" before each call.
    std::string cuenta = "400", error;

    // Automatic mode: no window, the search fails.
    bool abierto = false;
    // The argument false selects automatic mode: with three matches, no assistant opens and error
    // gets the text asking for assisted reconciliation.
    EXPECT_FALSE(a->Puntea(cuenta, 50, "H", kEmptyDay, movimiento, false, &error));
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(error, ansi(u8"ERROR: Más de un registro disponible. Realice la conciliación de forma asistida."));

    // Assisted, confirmed without moving: the first line of the list (the
    // oldest), marked at the top.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmConcAsist*>(w);
        ASSERT_NE(dlg, nullptr);
        abierto = true;
        EXPECT_EQ(dlg->windowTitle(), toQString(ansi(u8"Asistente de conciliación")));
        EXPECT_EQ(dlg->oModelo->oRsMovim.RecCount(), 3);
        // The list starts on the oldest line, ids[0], and both the current index and the selection
        // mark row 0.
        EXPECT_EQ(dlg->nId, ids[0]);
        EXPECT_EQ(dlg->oBrwMovim->currentIndex().row(), 0);
        EXPECT_TRUE(dlg->oBrwMovim->selectionModel()->isRowSelected(0, {}));
        // The dialog's own focus: the window may not be active yet on a busy machine.
        EXPECT_EQ(dlg->focusWidget(), dlg->oBrwMovim);
        EXPECT_EQ(dlg->oNombre->text(), QStringLiteral("Proveedor uno"));
        EXPECT_EQ(dlg->oModelo->oRsExtracto.RecCount(), 3);
        EXPECT_EQ(dlg->oFecha->text(), QStringLiteral("05-03-2024"));
        EXPECT_EQ(dlg->oDocumento->text(), QStringLiteral("1234"));
        EXPECT_EQ(dlg->oReferencia2->text(), QStringLiteral("FACTURA 2024-17"));
        EXPECT_EQ(dlg->oTipo->text(), QStringLiteral("S"));
        EXPECT_EQ(dlg->oImporte->text(), QStringLiteral("50,00"));
        EXPECT_EQ(dlg->oConcepto1->text(), QStringLiteral("RECIBO LUZ MARZO"));
        screenshot(dlg, "banks_conciliacion_inicial.png");
        dlg->oBtnOk->click();
    });
    cuenta = "400";
    EXPECT_TRUE(a->Puntea(cuenta, 50, "H", kEmptyDay, movimiento, true, &error));
    EXPECT_TRUE(abierto);
    EXPECT_EQ(cuenta, "4000000001");
    // aPunteos records the id of each reconciled line, here only the confirmed one.
    EXPECT_EQ(a->aPunteos, (std::vector<std::int64_t>{ids[0]}));

    // Moving: within one account the statement stays, to the other it is read again.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmConcAsist*>(w);
        ASSERT_NE(dlg, nullptr);
        // nExtractos counts the assistant's statement reads. It stays the same while moving within
        // 4000000001 and grows by one on reaching 4000000002.
        const int lecturas = dlg->oModelo->nExtractos;
        QTest::keyClick(dlg->oBrwMovim, Qt::Key_Down);  // the second line of 4000000001
        settle();
        EXPECT_EQ(dlg->cCuenta, "4000000001");
        EXPECT_EQ(dlg->nId, ids[1]);
        EXPECT_EQ(dlg->oModelo->nExtractos, lecturas);
        QTest::keyClick(dlg->oBrwMovim, Qt::Key_Down);  // the line of 4000000002
        settle();
        EXPECT_EQ(dlg->nId, ids[2]);
        EXPECT_EQ(dlg->cCuenta, "4000000002");
        EXPECT_EQ(dlg->oModelo->nExtractos, lecturas + 1);
        EXPECT_EQ(dlg->oModelo->oRsExtracto.RecCount(), 2);
        screenshot(dlg, "banks_conciliacion.png");
        dlg->oBtnOk->click();
    });
    cuenta = "400";
    EXPECT_TRUE(a->Puntea(cuenta, 50, "H", kEmptyDay, movimiento, true, &error));
    EXPECT_EQ(cuenta, "4000000002");
    EXPECT_EQ(a->aPunteos.back(), ids[2]);

    // Cancelled: the search fails with its text.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmConcAsist*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->oBtnCancel->click();
    });
    cuenta = "400";
    // Cancelling the assistant makes the search fail with the unresolved-ambiguity text.
    EXPECT_FALSE(a->Puntea(cuenta, 50, "H", kEmptyDay, movimiento, true, &error));
    EXPECT_EQ(error, ansi(u8"ERROR: No se resolvió la ambigüedad de la operación."));

    // An empty list answers false at once.
    TFrmConcAsist vacio;
    std::int64_t id = 0;
    EXPECT_FALSE(vacio.Run({}, movimiento, cuenta, id));
    EXPECT_FALSE(vacio.isVisible());
}

// The payment prototype tries four searches in a row (supplier and creditor,
// with and without the charges); the one that found several lines has the
// last word, whatever the later ones that found nothing.
TEST_F(AsistenteUi, ThePaymentPrototypeKeepsTheMessageOfTheSearchThatSpoke) {
    const std::vector<std::int64_t> ids = tresCandidatos();
    ImportacionBancaria imp(*OSRV);
    imp.cCuenta = "5720000001";
    imp.cDiario = "1";
    ReglaBancaria pago;
    pago.alias = "PAGO";
    pago.tipo = 2;
    // The prototype's text is taken from the script file in the source tree. The ASSERT stops the
    // test at once if nothing was extracted.
    pago.script = textoPrototipo(
        slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "src" / "banks" / "scripts" / "BancosAutoApunte.prg"));
    ASSERT_FALSE(pago.script.empty());
    struct Caso {
        const char* que;
        bool asistido;
        // With a null button no window is expected, and no modal handler is installed for that
        // case.
        const char* boton;  // what the user presses in the assistant; null: no window
        std::string mensaje;
    };
    const Caso casos[] = {
        {"automatic", false, nullptr,
         ansi(u8"ERROR: Más de un registro disponible. Realice la conciliación de forma asistida.") + "\r\n"},
        {"assisted, cancelled", true, "cancel", ansi(u8"ERROR: No se resolvió la ambigüedad de la operación.") + "\r\n"},
        {"assisted, confirmed", true, "ok", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        bool abierto = false;
        if (c.boton)
            whenModal([&](QWidget* w) {
                auto* dlg = dynamic_cast<TFrmConcAsist*>(w);
                ASSERT_NE(dlg, nullptr);
                abierto = true;
                (std::string(c.boton) == "ok" ? dlg->oBtnOk : dlg->oBtnCancel)->click();
            });
        std::string mensaje;
        // The payment movement is built in assisted or automatic mode. mensaje collects the
        // message of the search that found several lines, even when later searches found nothing.
        auto o = imp.Construye(pago, movimiento("S", 50.00, 1500.00), c.asistido, mensaje);
        settle();
        EXPECT_EQ(abierto, c.boton != nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(mensaje, c.mensaje);
        // An entry is built exactly when no message was left, which only happens in the confirmed
        // case.
        EXPECT_EQ(o != nullptr, c.mensaje.empty());
        if (!o) continue;
        // The line proposed at the top of the list is the one reconciled.
        EXPECT_EQ(lineasAsiento(o.get()), (std::vector<std::string>{"4000000001 D 50.00 N/ Pago 1234",
                                                                    "5720000001 H 50.00 N/ Pago 1234"}));
        EXPECT_EQ(dynamic_cast<TAsientoContable*>(o.get())->aPunteos, (std::vector<std::int64_t>{ids[0]}));
    }
}

TEST_F(AsistenteUi, ScriptsShowAnEntryInTheEntryWindow) {
    scripting::TScript s(scripting::programScripts());
    // ContaScope binds the company services to the engine while it lives. It must outlast Compile
    // and Run, since the script calls oConta:NuevoAsiento.
    scripting::ContaScope conta(s.engine(), *OSRV);
    ASSERT_TRUE(s.Compile("FUNCTION Ver()\r\n"
                          "   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
                          "   AAdd( oAsi:aApuntes, { '6280000000', 'Luz', 'D', 10, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
                          "   AAdd( oAsi:aApuntes, { '5720000001', 'Luz', 'H', 10, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
                          "   SHOWAPUNTE( oAsi )\r\n"
                          "RETURN .T.\r\n"))
        << s.cError;
    bool visto = false;
    whenModal([&](QWidget* w) {
        auto* ver = dynamic_cast<TFrmShowApunte*>(w);
        ASSERT_NE(ver, nullptr);
        visto = true;
        EXPECT_EQ(ver->oRsLineas.RecCount(), 2);
        ver->oBtnCerrar->click();
    });
    // Run blocks inside SHOWAPUNTE's modal window until the handler closes it. An empty cError
    // afterwards shows the script finished without error.
    s.Run("Ver", {});
    EXPECT_TRUE(visto);
    EXPECT_EQ(s.cError, "");
    // End is called after Run, which used the compiled script.
    s.End();
}

}  // namespace
}  // namespace tallyra::test
