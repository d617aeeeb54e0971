// The bank rules offscreen, in the program's main window on a company file:
// the movements page loading a statement, its lights and tabs, a movement
// resolved by hand on the entry page inside the manual resolution dialog,
// posting the first movement and the balance after it; a script rule's
// invoice corrected on the invoice page of that dialog, a cancel from the
// collections page leaving it as it was, and the invoice posted; the rules page with the rule
// form typed by keyboard and its checks, priorities moved and renumbered, a
// duplicate, the XML export and import through the check list, the copy to
// another company; and every page and dialog's help section.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <set>

#include "banks/bancos.h"
#include "banks/banksclasses.h"
#include "banks/fldbancosauto.h"
#include "banks/fldbancosimport.h"
#include "banks/frmautombcoasist.h"
#include "banks/frmbancosimport.h"
#include "banks/frmbancosmanual.h"
#include "banks/frmlistmultiselect.h"
#include "banks/mantreglas.h"
#include "banks/norma43.h"
#include "banks/movimientos_fixture.h"
#include "banks/norma43_fixture.h"
#include "banks/prototipos.h"
#include "core/text.h"
#include "entries/entriesclasses.h"
#include "entries/fldasiento.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "invoices/fldcobropago.h"
#include "invoices/fldfactura.h"
#include "invoices/invoicesclasses.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/masterdata_ui_support.h"
#include "shell/menutable.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

// A main window on a company file, with bank 1 and a statement whose last movement is replaced by
// a 50.00 "INTERESES" income that the tests resolve or match by a rule.
class BancosAutoUi : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        // The banks, entries and invoices classes are registered so that RunCommand and the
        // dialogs can create their pages by name.
        registerBanksClasses();
        registerEntriesClasses();
        registerInvoicesClasses();
        bancoSur(*db);
        const std::string cuenta = "0200051332";
        std::vector<std::string> registros = extractoLuz();
        // The two closing records come off so a movement and its concept can go in before a new
        // footer.
        registros.pop_back();  // the "88"
        registros.pop_back();  // the "33"
        // The 50.00 income dated 2024-03-07; the next record is its concept, which the "intereses"
        // rules look for.
        registros.push_back(movimiento("2", "00000000005000", "240307", "0000000077"));
        registros.push_back(concepto("INTERESES", ""));
        // A new footer for the changed statement, followed by no "88" record.
        registros.push_back(pie(cuenta, "0000100000000012345", "0000100000000005000", "00000000142655"));
        extracto = pathToAnsi(root.dir.path() / "extracto.n43");
        std::ofstream(root.dir.path() / "extracto.n43", std::ios::binary) << fichero(registros);
    }
    // A direct rule (Tipo 1) for the given operation, whose first-concept filter uses operator 4
    // with the given text, posting against 6280000000 on the debit and 7590000000 on the credit.
    void regla(const char* alias, int prioridad, int operacion, const char* contiene) {
        db->Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Operacion, Comentario1Op, "
                    "Comentario1, ContraDebe, ContraHaber, DescripDebe, DescripHaber) VALUES "
                    "(?, ?, 1, ?, '02', ?, 4, ?, '6280000000', '7590000000', 'Recibo <DOCUMENTO>', '<CONCEPTO1[1]>')",
                    {Value::text(alias), Value::text(std::string("Regla ") + alias), Value::integer(prioridad),
                     Value::integer(operacion), Value::text(contiene)});
    }
    // Every rule's alias and priority in alias order, each followed by a space, as in "AGUA=5
    // GAS=1 LUZ=5 ".
    std::string prioridades() {
        std::string s;
        for (const Row& r : db->QueryArray("SELECT Alias, Prioridad FROM BancosAuto ORDER BY Alias"))
            s += r[0].asText() + "=" + std::to_string(r[1].asInteger()) + " ";
        return s;
    }
    // A list's item chosen as the user chooses it (the control writes its field).
    static void elige(QComboBox* c, int i) {
        c->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, and the control writes its field only on
        // activated, as a user's choice does.
        emit c->activated(i);
    }
    // Moves the import to row n, counting from 1, and returns that movement's state; in these
    // tests 3 is a movement ready to post, 1 one with no rule (the red one), 2 a rule that stopped
    // and 0 one not yet searched.
    static int estado(TFldBancosImport& p, long n) {
        p.oImport->oRsMain.GoTo(n);
        return static_cast<int>(p.oImport->Estado());
    }

    std::string extracto;
};

// A statement with two movements of 1,004.00 and a rule whose script
// settles the customer's open line of the movement's amount: searched before
// anything is posted, both are green; "Importar" posts the first, and the
// second, against the same bill, is refused naming the entry that settled
// it, stays in the list and leaves the bank as it was.
TEST_F(BancosAutoUi, TwoEqualMovementsAgainstOneBillPostOnce) {
    // The customer's account for the sale's open debit line of 1,004.00.
    db->Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente uno', 'D')");
    auto venta = OSRV->NuevoAsiento();
    venta->cDiario = "1";
    venta->dFecha = dayNumber(2024, 3, 1);
    venta->AddLinea({"4300000001", "Factura 8", "D", 1004});
    venta->AddLinea({"7000000000", "Factura 8", "H", 1004});
    // The sale has to be posted before the statement loads, so the script finds its open line.
    ASSERT_TRUE(venta->GrabaAsiento()) << OSRV->cErrorMsg;
    // cCuenta starts as the prefix '43' and goes by reference, so Puntea can hand back the account
    // whose line it settles; on failure the script logs and returns NIL, so no entry is made.
    const std::string script =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
        "   LOCAL oAsi := oConta:NuevoAsiento(), cCuenta := '43', cError := ''\r\n"
        "   oAsi:cDiario := oReg:Diario\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   IF !oAsi:Puntea( @cCuenta, oReg:Importe, 'D', oReg:FechaOp, oReg, lAsistido, @cError )\r\n"
        "      LogError( 'sin efecto ' + cError )\r\n"
        "      RETURN NIL\r\n"
        "   ENDIF\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Cobro', 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), "
        "CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { cCuenta, 'Cobro', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, "
        "'' } )\r\n"
        "RETURN oAsi\r\n";
    // A script rule (Tipo 2) with priority 10 and operation 2, holding only the script.
    db->Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Operacion, Script) "
                "VALUES ('COBROS', 'Cobros', 2, 10, '02', 2, ?)",
                {Value::text(script)});
    const std::string cuenta = "0200051332";
    const std::string ruta = pathToAnsi(root.dir.path() / "cobros.n43");
    // Header, two movements of the same amount on consecutive days with different documents,
    // footer and closing record.
    std::ofstream(root.dir.path() / "cobros.n43", std::ios::binary)
        << fichero({cabecera(cuenta, "00000000150000"), movimiento("2", "00000000100400", "240305", "0000000021"),
                    movimiento("2", "00000000100400", "240306", "0000000022"),
                    pie(cuenta, "0000000000000000000", "0000200000000200800", "00000000350800"),
                    reg({"88", "999999999999999999", "000004"})});
    ASSERT_TRUE(window->RunCommand("BancosImport"));
    auto* p = dynamic_cast<TFldBancosImport*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    // The page's file dialog is replaced by a direct load of bank 1 and journal "1" from this
    // file.
    p->DialogoImportacion = [&](DataSet& movs, CargaBancaria& carga) {
        return cargaMovimientos(*OSRV, 1, ruta, "1", movs, carga);
    };
    // Opening loads the movements and searches the rules; the search posts nothing, so both
    // movements find the same open line and both come out ready.
    ASSERT_TRUE(window->oExpBar->oOpManten->Click("&Abrir archivo"));
    ASSERT_EQ(p->oImport->oRsMain.RecCount(), 2);
    EXPECT_EQ(estado(*p, 1), 3) << textoMov(p->oImport->Actual(), mov::MSGERROR);
    EXPECT_EQ(estado(*p, 2), 3) << textoMov(p->oImport->Actual(), mov::MSGERROR);
    // "Importar" posts the first row and removes it from the list.
    p->oBtnImporta->click();
    settle();
    ASSERT_EQ(p->oImport->oRsMain.RecCount(), 1);
    // The collection's entry number, which the refusal below must name.
    const std::string cobro = valor("SELECT MAX(Asiento) FROM Apuntes WHERE Concepto = 'Cobro'");
    // 1,500.00 + 1,004.00.
    EXPECT_EQ(p->oLblSaldo->text().trimmed(), QStringLiteral("2.504,00"));
    ui.messages.clear();
    // The remaining movement's script now finds the line settled when it posts, so the import is
    // refused.
    p->oBtnImporta->click();
    settle();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.front().text.find("El apunte de la cuenta 4300000001 del asiento " +
                                            std::to_string(venta->nAsiento) +
                                            ansi(u8" ya está saldado por el asiento ") + cobro +
                                            ": no se puede saldar otra vez."),
              std::string::npos)
        << ui.messages.front().text;
    EXPECT_EQ(ui.last(), ansi(u8"Error en grabación de apunte. Importación cancelada"));
    // The refused movement stays, the balance is unchanged and only one collection entry exists.
    EXPECT_EQ(p->oImport->oRsMain.RecCount(), 1);
    EXPECT_EQ(p->oLblSaldo->text().trimmed(), QStringLiteral("2.504,00"));
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT Asiento) FROM Apuntes WHERE Concepto = 'Cobro'"), "1");
}

TEST_F(BancosAutoUi, MovementsAreMatchedResolvedByHandAndPosted) {
    // Payments (operation 3) whose first concept contains "luz", at priority 20.
    regla("LUZ", 20, 3, "luz");
    ASSERT_TRUE(window->RunCommand("BancosImport"));
    auto* p = dynamic_cast<TFldBancosImport*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    // This id must have an anchor in the help file, as the help test checks.
    EXPECT_EQ(p->nHelpId, 103046);
    EXPECT_EQ(p->windowTitle(), toQString(ansi(u8"Importación de registros bancarios")));
    EXPECT_EQ(p->oLblBanco->text(), QStringLiteral("Banco sin asignar"));
    EXPECT_EQ(opciones(), (std::vector<std::string>{"&Abrir archivo", "&Eliminar registro", "&Imprimir listado",
                                                     "&Previsualizar listado", "Exportar a E&xcel",
                                                     "&Buscar automatismos", "&Quitar automatismos", "A&yuda",
                                                     ansi(u8"Cerrar pestaña")}));
    p->DialogoImportacion = [this](DataSet& movs, CargaBancaria& carga) {
        return cargaMovimientos(*OSRV, 1, extracto, "1", movs, carga);
    };
    // With DialogoImportacion set, the option loads straight from the fixture's statement.
    ASSERT_TRUE(window->oExpBar->oOpManten->Click("&Abrir archivo"));
    ASSERT_EQ(p->oImport->oRsMain.RecCount(), 2);
    EXPECT_EQ(p->oLblBanco->text(), QStringLiteral("Banco Sur"));
    EXPECT_EQ(p->oLblSaldo->text().trimmed(), QStringLiteral("1.500,00"));
    EXPECT_EQ(p->oLblDiario->text(), QStringLiteral("Diario: 1"));
    // The light receipt matches LUZ; the interest income matches no rule.
    EXPECT_EQ(estado(*p, 1), 3);
    EXPECT_EQ(estado(*p, 2), 1);
    // The first movement's rule, its entry and its concepts in the tabs.
    p->oBrowse->GoTop();
    settle();
    EXPECT_EQ(p->oRsLineas.RecCount(), 2);
    EXPECT_EQ(p->oConcepto1->toPlainText(), QStringLiteral("RECIBO LUZ MARZO"));
    // The name of the rule's debit account 6280000000.
    EXPECT_EQ(p->oNomCta->text(), QStringLiteral("Suministros"));
    // The "Saldo" column: the balance after each movement.
    const DataSetModel* m = p->oBrowse->gridModel();
    // Column 10 runs the balance: 1,500.00 - 123.45 = 1,376.55, then + 50.00 = 1,426.55.
    EXPECT_EQ(m->data(m->index(0, 10), Qt::DisplayRole).toString().trimmed(), QStringLiteral("1.376,55"));
    EXPECT_EQ(m->data(m->index(1, 10), Qt::DisplayRole).toString().trimmed(), QStringLiteral("1.426,55"));
    // Column 4 is dark red for the payment and blue for the income.
    EXPECT_EQ(m->data(m->index(0, 4), Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0, 0));
    EXPECT_EQ(m->data(m->index(1, 4), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0xFF));
    // The entry tab is shown before the screenshot.
    p->oTabs->setCurrentIndex(TFldBancosImport::kApunte);
    screenshot(window.get(), "banks_movements.png");
    // The list of the movements, with the amounts' total.
    const std::string lista = reportText(*p->Informe());
    for (const char* t : {"Listado de registros bancarios", "Fecha", "CC", "CB", "E/S", "Importe", "Documento",
                          "Referencia 1", "Referencia 2", "FACTURA 2024-17", "123,45", "50,00", "173,45"})
        EXPECT_NE(lista.find(t), std::string::npos) << t << "\n" << lista;

    // "Importar" with the second movement first would refuse; resolve the red one by hand.
    p->oImport->oRsMain.GoTo(2);
    settle();
    // Cleared so ui.last() inside the dialog reflects only its own checks.
    ui.messages.clear();
    // The handler runs when the next modal dialog opens, which the click at the end sets off; it
    // has to be registered before that click.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancosManual*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), toQString(ansi(u8"Resolución manual de movimientos bancarios")));
        ASSERT_EQ(dlg->oTabs->count(), 3);
        EXPECT_EQ(dlg->oTabs->currentIndex(), 0);
        // Each of the three tabs is a full page of its own kind inside the dialog.
        auto* asiento = dynamic_cast<TFldAsiento*>(dlg->oPagina(TFrmBancosManual::kAsiento));
        ASSERT_NE(asiento, nullptr);
        // The invoice page starts a new invoice for the movement; the collections page a payment.
        EXPECT_NE(dynamic_cast<TFldFactura*>(dlg->oPagina(TFrmBancosManual::kFactura)), nullptr);
        EXPECT_NE(dynamic_cast<TFldCobroPago*>(dlg->oPagina(TFrmBancosManual::kCobroPago)), nullptr);
        // The entry starts with the bank's line for the movement; the user completes it.
        TAsientoContable& a = *asiento->oEditor->oAsiento;
        // The income's bank line: a debit of 50.00 on the bank's ledger account.
        ASSERT_EQ(a.NumLineas(), 1);
        EXPECT_EQ(a.Campo(1, linea::CUENTA).asText(), "5720000001");
        EXPECT_EQ(a.Campo(1, linea::TIPO).asText(), "D");
        EXPECT_EQ(a.Campo(1, linea::IMPORTE).asNumber(), 50.00);
        // What the grid writes as the user types: the new line the page started, then line 1's description.
        settle();
        // The page may already have started a new row; Append only if it has not, so no second
        // blank line is added.
        DataSet& ds = asiento->oEditor->oRSMain;
        if (ds.State() != DataSetState::Append) ds.Append();
        // The grid's fields are one position after the linea constants, hence the + 1.
        ds.FieldPut(linea::CUENTA + 1, Value::text("7590000000"));
        ds.FieldPut(linea::DESCRIP + 1, Value::text("Intereses marzo"));
        ds.FieldPut(linea::TIPO + 1, Value::text("H"));
        // 50.00 on the credit balances the bank's 50.00 debit.
        ds.FieldPut(linea::IMPORTE + 1, Value::number(50.00));
        ASSERT_TRUE(ds.Update());
        // The bank's line without a description is refused here, not by "Importar" later.
        settle();
        // The OK button's state is recomputed from the edited lines.
        asiento->ActualizaDatos();
        ASSERT_TRUE(asiento->oBtnOk->isEnabled());
        asiento->oBtnOk->click();
        EXPECT_NE(ui.last().find(ansi(u8"Descripción en blanco en línea 1")), std::string::npos) << ui.last();
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_TRUE(ds.GoTo(1));
        ds.FieldPut(linea::DESCRIP + 1, Value::text("Intereses marzo"));
        ASSERT_TRUE(ds.Update());
        settle();
        asiento->ActualizaDatos();
        screenshot(dlg, "banks_manual.png");
        ASSERT_TRUE(asiento->oBtnOk->isEnabled());
        asiento->oBtnOk->click();
    });
    // This opens the dialog the handler above waits for; the resolved movement becomes ready.
    p->oBtnResuelve->click();
    settle();
    EXPECT_EQ(estado(*p, 2), 3) << ui.last();

    // Posting: always the first movement; "Saldo:" follows the statement.
    p->oBtnImporta->click();
    settle();
    // Each press posts the first row only, so two presses empty the list, with the balance
    // stepping to 1,376.55 and then 1,426.55.
    ASSERT_EQ(p->oImport->oRsMain.RecCount(), 1) << ui.last();
    EXPECT_EQ(p->oLblSaldo->text().trimmed(), QStringLiteral("1.376,55"));
    p->oBtnImporta->click();
    settle();
    EXPECT_EQ(p->oImport->oRsMain.RecCount(), 0) << ui.last();
    EXPECT_EQ(p->oLblSaldo->text().trimmed(), QStringLiteral("1.426,55"));
    // Two entries of two lines each.
    EXPECT_EQ(valor("SELECT count(*) FROM Apuntes WHERE Asiento < 9000"), "4");
    // The only line on 7590000000 is the one typed by hand, with its description.
    EXPECT_EQ(valor("SELECT group_concat(Concepto, '|') FROM Apuntes WHERE Cuenta = '7590000000'"), "Intereses marzo");

    // The statement again: everything in it is posted now.
    ASSERT_TRUE(window->oExpBar->oOpManten->Click("&Abrir archivo"));
    // Every movement of the statement is posted now, so nothing loads, a message says so and the
    // bank label goes back to unassigned.
    EXPECT_EQ(p->oImport->oRsMain.RecCount(), 0);
    EXPECT_EQ(ui.last(), msgSinSaldoParcial());
    EXPECT_EQ(p->oLblBanco->text(), QStringLiteral("Banco sin asignar"));
}

TEST_F(BancosAutoUi, ARuleThatLoopsIsStoppedWithCancelarOnTheLoadsBox) {
    // A script rule that never returns, matching the light receipt at priority 20.
    db->Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Operacion, Comentario1Op, "
                "Comentario1, Script) VALUES ('BUCLE', 'Sin fin', 2, 20, '02', 3, 4, 'luz', ?)",
                {Value::text("FUNCTION ScriptBancos( oReg, lAsistido )\r\n   DO WHILE .T.\r\n   ENDDO\r\n"
                             "RETURN NIL\r\n")});
    // A direct rule for the interest income at priority 10.
    regla("INTERES", 10, 2, "intereses");
    ASSERT_TRUE(window->RunCommand("BancosImport"));
    auto* p = dynamic_cast<TFldBancosImport*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    p->DialogoImportacion = [this](DataSet& movs, CargaBancaria& carga) {
        return cargaMovimientos(*OSRV, 1, extracto, "1", movs, carga);
    };
    // The box comes up while the rule runs; Escape is its "Cancelar".
    QString titulo;
    // anyModal lets the handler take the progress box, which is no form of the program.
    whenModal([&](QWidget* w) {
        auto* caja = qobject_cast<QProgressDialog*>(w);
        ASSERT_NE(caja, nullptr);
        titulo = caja->labelText();
        // Escape cancels the box, stopping the running rule.
        QTest::keyClick(caja, Qt::Key_Escape);
    }, anyModal);
    ASSERT_TRUE(window->oExpBar->oOpManten->Click("&Abrir archivo"));
    EXPECT_EQ(titulo, QStringLiteral("Buscando automatismos..."));
    ASSERT_EQ(p->oImport->oRsMain.RecCount(), 2);
    // The stopped rule leaves its movement in state 2 with the message below.
    EXPECT_EQ(estado(*p, 1), 2);
    EXPECT_EQ(textoMov(p->oImport->Actual(), mov::MSGERROR),
              ansi(u8"El automatismo 'BUCLE' se ha detenido a petición del usuario\r\n"));
    // The search stopped there; searching again finds the second movement's rule.
    EXPECT_EQ(estado(*p, 2), 0);
    EXPECT_EQ(valor("SELECT count(*) FROM Apuntes WHERE Asiento < 9000"), "0");
    // With a 50 ms limit the looping rule runs out of time instead of waiting for a cancel.
    p->oImport->Limite.maximo = std::chrono::milliseconds(50);
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("&Buscar automatismos"));
    // This search reaches the second movement, and INTERES makes it ready.
    EXPECT_EQ(estado(*p, 2), 3);
    // The first row gets the time-limit message instead of hanging the search.
    EXPECT_NE(textoMov(p->oImport->oRsMain.viewRow(0), mov::MSGERROR).find(ansi(u8"superó el tiempo máximo")),
              std::string::npos);
    // The page works on: the box is gone and the page is enabled.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(p->oBtnResuelve->isEnabled());
}

TEST_F(BancosAutoUi, AnInvoiceOfAScriptRuleIsCorrectedOnTheInvoicePage) {
    // The creditor, expense and input VAT accounts the invoice script posts to.
    db->Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4100000007', 'Acreedor', 'H'), "
                "('6290000000', 'Otros servicios', 'D'), ('4720000021', 'IVA soportado', 'D')");
    // The third party the invoice names.
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (29, 'Acreedor', 'B12345674')");
    // A script rule built from the invoice sample, for payments.
    db->Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Operacion, Script) VALUES "
                "('FACT', 'Facturas', 2, 10, '02', 3, ?)",
                {Value::text(scriptPrototipo(kPrototipoFactura))});
    ASSERT_TRUE(window->RunCommand("BancosImport"));
    auto* p = dynamic_cast<TFldBancosImport*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    p->DialogoImportacion = [this](DataSet& movs, CargaBancaria& carga) {
        return cargaMovimientos(*OSRV, 1, extracto, "1", movs, carga);
    };
    ASSERT_TRUE(window->oExpBar->oOpManten->Click("&Abrir archivo"));
    // The script built an invoice for the light receipt, so the movement is ready.
    ASSERT_EQ(estado(*p, 1), 3) << textoMov(p->oImport->Actual(), mov::MSGERROR);
    // The movement's object is an invoice; kept to check it survives the dialog.
    const auto original = std::dynamic_pointer_cast<TFacturaContable>(p->oImport->Objeto());
    ASSERT_NE(original, nullptr);

    // A movement ready to post opens the dialog at once, on the invoice page with a copy of its invoice.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancosManual*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->oTabs->currentIndex(), static_cast<int>(TFrmBancosManual::kFactura));
        auto* factura = dynamic_cast<TFldFactura*>(dlg->oPagina(TFrmBancosManual::kFactura));
        ASSERT_NE(factura, nullptr);
        ASSERT_NE(factura->oFactura(), nullptr);
        EXPECT_NE(factura->oFactura().get(), original.get());
        EXPECT_EQ(factura->oEdDocum->GetText(), "FACTURA 2024-17");
        // Base 102.02 plus VAT 21.43 is the movement's 123.45.
        EXPECT_EQ(factura->oEdBase[0]->GetValue().value_or(0), 102.02);
        EXPECT_EQ(factura->oEdIva[0]->GetValue().value_or(0), 21.43);
        EXPECT_TRUE(factura->oChkDirecto->isChecked());
        typeAndTab(factura->oEdConcepto, QStringLiteral("Luz de marzo"));
        screenshot(dlg, "banks_manual_invoice.png");
        factura->oBtnOk->click();
    });
    p->oBtnResuelve->click();
    settle();
    // OK replaces the movement's invoice by the edited copy and it stays ready.
    ASSERT_EQ(estado(*p, 1), 3) << textoMov(p->oImport->Actual(), mov::MSGERROR);
    const auto corregida = std::dynamic_pointer_cast<TFacturaContable>(p->oImport->Objeto());
    ASSERT_NE(corregida, nullptr);
    EXPECT_NE(corregida, original);
    EXPECT_EQ(corregida->cConcepto, "Luz de marzo");
    // The original invoice is untouched by what the page edited.
    EXPECT_EQ(original->cConcepto, ansi(u8"S/ REF Nº FACTURA 2024-17 de ..."));

    // Cancelled from the collections page: the movement keeps its invoice.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancosManual*>(w);
        ASSERT_NE(dlg, nullptr);
        auto* cobro = dynamic_cast<TFldCobroPago*>(dlg->oPagina(TFrmBancosManual::kCobroPago));
        ASSERT_NE(cobro, nullptr);
        dlg->oTabs->setCurrentIndex(TFrmBancosManual::kCobroPago);
        EXPECT_TRUE(cobro->oCobro->lBanco);
        EXPECT_FALSE(cobro->oEdBanco->isEnabled());
        cobro->oBtnCancel->click();
    });
    p->oBtnResuelve->click();
    settle();
    // Cancelling leaves the movement's state and its corrected invoice as they were.
    EXPECT_EQ(estado(*p, 1), 3);
    EXPECT_EQ(p->oImport->Objeto(), corregida);

    // Posted: the invoice with its entry, and the bank's balance after the movement.
    p->oBtnImporta->click();
    settle();
    ASSERT_EQ(p->oImport->oRsMain.RecCount(), 1) << ui.last();
    EXPECT_EQ(valor("SELECT Concepto FROM Facturas WHERE NumDoc = 'FACTURA 2024-17'"), "Luz de marzo");
    // 1,500.00 - 123.45.
    EXPECT_EQ(p->oLblSaldo->text().trimmed(), QStringLiteral("1.376,55"));
}

TEST_F(BancosAutoUi, TheRulesPageAndFormByKeyboard) {
    // Two rules at the same priority for the neighbour checks below.
    regla("AGUA", 5, 3, "agua");
    regla("GAS", 5, 3, "gas");
    ASSERT_TRUE(window->RunCommand("BancosAuto"));
    auto* p = dynamic_cast<TFldBancosAuto*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nHelpId, 103050);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Automatismos bancarios"));
    std::vector<std::string> o = opciones();
    for (const char* c : {"&Reorganizar prioridades", "&Duplicar registro", "Exportar a otra e&mpresa",
                          "Exportar a XML", "Importar desde XML", "&Refrescar datos"})
        EXPECT_NE(std::find(o.begin(), o.end(), c), o.end()) << c;

    // A new rule: the checks stop at the first failure with the focus on its field.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancosAuto*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Altas de Automatismos bancarios norma 43"));
        EXPECT_FALSE(dlg->oBtnSave->isVisible());
        EXPECT_EQ(dlg->oScript->GetText(), scriptNuevaRegla());
        EXPECT_FALSE(dlg->oImporte->isEnabled());
        // Presses OK and returns the refusal, checking that the focus went to the field that
        // failed.
        auto acepta = [&](QWidget* campo) {
            ui.messages.clear();
            dlg->oBtnOk->click();
            settle();
            EXPECT_EQ(test::currentFocus(), campo);
            return ui.last();
        };
        EXPECT_EQ(acepta(dlg->oAlias), "Alias en blanco");
        typeAndTab(dlg->oAlias, QStringLiteral("LUZ"));
        typeAndTab(dlg->oNombre, QStringLiteral("Recibos de la luz"));
        // Choosing operator 1 enables the amount, and an empty amount is then refused.
        elige(dlg->oImporteOp, 1);
        EXPECT_TRUE(dlg->oImporte->isEnabled());
        EXPECT_EQ(acepta(dlg->oImporte), ansi(u8"Importe inválido"));
        // Back to no amount condition, so the amount check no longer applies.
        elige(dlg->oImporteOp, 0);
        elige(dlg->oOperacion, 2);  // "Salidas"
        // A direct rule needs its debit account.
        EXPECT_EQ(acepta(dlg->oContraDebe), "Debe asignar la cuenta contable cuando el tipo es directo");
        // A beginning names the one account it begins, as on the entry page.
        typeAndTab(dlg->oContraDebe, QStringLiteral("628"));
        // "628" expands to the one account it begins.
        EXPECT_EQ(dlg->oContraDebe->GetText(), "6280000000");
        typeAndTab(dlg->oContraDebe, QStringLiteral("6280"));
        EXPECT_EQ(dlg->oContraDebe->GetText(), "6280000000");
        EXPECT_EQ(dlg->oNomDebe->text(), QStringLiteral("Suministros"));
        // An account typed and then emptied leaves no name beside the empty code.
        typeAndTab(dlg->oContraHaber, QStringLiteral("7590"));
        EXPECT_FALSE(dlg->oNomHaber->text().isEmpty());
        typeAndTab(dlg->oContraHaber, QString());
        EXPECT_EQ(dlg->oContraHaber->GetText(), "");
        EXPECT_TRUE(dlg->oNomHaber->text().isEmpty());
        typeAndTab(dlg->oDescripDebe, QStringLiteral("Recibo <DOCUMENTO>"));
        // A payment's bank line is on the credit side: without its
        // description the rule could never post.
        EXPECT_EQ(acepta(dlg->oDescripHaber),
                  ansi(u8"Debe asignar la descripción del Haber, la del apunte del banco en las salidas"));
        typeAndTab(dlg->oDescripHaber, QStringLiteral("Pago <DOCUMENTO>"));
        // Index 3 of the operator list, stored as 4.
        elige(dlg->oComentario1Op, 3);
        typeAndTab(dlg->oComentario1, QStringLiteral("luz"));
        screenshot(dlg, "banks_rule_form_filter.png");
        dlg->oTabs->setCurrentIndex(1);
        // Fills the script from the sample, on the second tab.
        dlg->oBtnApunte->click();
        EXPECT_NE(dlg->oScript->GetText().find("FUNCTION ScriptBancos"), std::string::npos);
        screenshot(dlg, "banks_rule_form.png");
        // A script rule turns the direct group off; going back to 0 keeps the rule direct.
        elige(dlg->oTipo, 1);
        EXPECT_FALSE(dlg->oGrpDirecto->isEnabled());
        elige(dlg->oTipo, 0);
        dlg->oBtnOk->click();
    });
    // Opens the add form, which the handler above fills and accepts.
    p->AddRecord();
    // Each stored code is the list's index plus one: Tipo 1 from index 0, Operacion 3 from index
    // 2, Comentario1Op 4 from index 3; the new rule has priority 1 and common concept "01" with
    // none chosen.
    EXPECT_EQ(valor("SELECT Nombre || '|' || Tipo || '|' || Prioridad || '|' || Operacion || '|' || ContraDebe || '|' "
                    "|| DescripDebe || '|' || DescripHaber || '|' || Comentario1Op || '|' || Comentario1 || '|' || "
                    "CptoComun FROM BancosAuto WHERE Alias = 'LUZ'"),
              "Recibos de la luz|1|1|3|6280000000|Recibo <DOCUMENTO>|Pago <DOCUMENTO>|4|luz|01");
    EXPECT_NE(valor("SELECT Script FROM BancosAuto WHERE Alias = 'LUZ'").find("ScriptBancos"), std::string::npos);

    // Priorities: AGUA 5, GAS 5, LUZ 1. Equal neighbours keep theirs; others swap.
    p->SetData();
    ASSERT_TRUE(p->oRSBancosAuto.Locate("Alias", Value::text("LUZ")));
    // LUZ's upper neighbour is GAS at 5, so the two swap, and the current row stays on LUZ.
    p->oBtnUpPrior->click();
    EXPECT_EQ(prioridades(), "AGUA=5 GAS=1 LUZ=5 ");
    EXPECT_EQ(p->oRSBancosAuto.FieldGet("Alias").asText(), "LUZ");
    p->oBtnUpPrior->click();  // AGUA has 5 as well: nothing changes
    EXPECT_EQ(prioridades(), "AGUA=5 GAS=1 LUZ=5 ");
    // AGUA is the first row and has no row above.
    p->oBrowse->GoTop();
    p->oBtnUpPrior->click();  // the first row: nothing
    EXPECT_EQ(prioridades(), "AGUA=5 GAS=1 LUZ=5 ");
    // The step starts at 10; 100 is chosen.
    whenModal([](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmPrioridades*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Paso(), 10);
        dlg->oValor->setValue(100);
        dlg->oBtnOk->click();
    });
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("&Reorganizar prioridades"));
    // Renumbered from 100 in steps of 100: GAS, at 1, first; then AGUA and LUZ, both at 5.
    EXPECT_EQ(prioridades(), "AGUA=200 GAS=100 LUZ=300 ");

    // A duplicate under a new alias; a used one is refused.
    ASSERT_TRUE(p->oRSBancosAuto.Locate("Alias", Value::text("LUZ")));
    whenModal([](QWidget* w) {
        auto* e = w->findChild<QLineEdit*>();
        ASSERT_NE(e, nullptr);
        // Stored as LUZCOPIA: the leading spaces and everything past the eighth character are
        // gone.
        typeText(e, QStringLiteral("  LUZCOPIAMASLARGO"));
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Aceptar")) b->click();
    });
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("&Duplicar registro"));
    // The copy keeps LUZ's priority and accounts, and becomes the current row.
    EXPECT_EQ(valor("SELECT Prioridad || '|' || ContraDebe FROM BancosAuto WHERE Alias = 'LUZCOPIA'"), "300|6280000000");
    EXPECT_EQ(p->oRSBancosAuto.FieldGet("Alias").asText(), "LUZCOPIA");
    whenModal([](QWidget* w) {
        // GAS is already taken, so this duplicate is refused.
        typeText(w->findChild<QLineEdit*>(), QStringLiteral("GAS"));
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Aceptar")) b->click();
    });
    ui.messages.clear();
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("&Duplicar registro"));
    EXPECT_EQ(ui.last(), "Alias existente, seleccione otro");
    screenshot(window.get(), "banks_rules.png");
    const std::string lista = reportText(*p->Informe());
    for (const char* t : {"Listado de automatismos bancarios", "Alias", "Nombre", "Prioridad", "LUZCOPIA", "Regla GAS"})
        EXPECT_NE(lista.find(t), std::string::npos) << t << "\n" << lista;

    // XML out and back in through the check list.
    const std::string xml = pathToAnsi(root.dir.path() / "reglas.xml");
    p->EligeFicheroExportar = [&] { return xml; };
    p->EligeFicheroImportar = [&] { return xml; };
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("Exportar a XML"));
    EXPECT_EQ(ui.last(), ansi(u8"Exportación realizada con éxito"));
    // Two rules are deleted so the import has something to bring back.
    db->Execute("DELETE FROM BancosAuto WHERE Alias IN ('GAS', 'AGUA')");
    whenModal([](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmListMultiSelect*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), toQString(ansi(u8"Selecciones los regisros a importar")));
        // Four rules in the file, all checked at first.
        ASSERT_EQ(dlg->Count(), 4);
        EXPECT_TRUE(dlg->Checked(3));
        dlg->oBtnNinguno->click();
        EXPECT_FALSE(dlg->Checked(0));
        dlg->oBtnTodos->click();
        EXPECT_TRUE(dlg->Checked(2));
        dlg->Ninguno();
        for (int i = 0; i < dlg->Count(); ++i)
            if (dlg->oTree->topLevelItem(i)->text(0) == QStringLiteral("GAS (Regla GAS)")) dlg->SetChecked(i, true);
        screenshot(dlg, "banks_check_list.png");
        dlg->oBtnOk->click();
    });
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("Importar desde XML"));
    // GAS is back with the priority the file held.
    EXPECT_EQ(prioridades(), "GAS=100 LUZ=300 LUZCOPIA=300 ");

    // Copied to another company: every rule selected.
    root.company("Otra.db");
    whenModal([](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancosAutoExport*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->oEmpresa->currentText(), QStringLiteral("Otra.db"));
        // The three rules left in this company, all copied.
        EXPECT_EQ(dlg->oReglas->topLevelItemCount(), 3);
        dlg->oBtnTodos->click();
        EXPECT_EQ(dlg->Elegidas().size(), 3u);
        screenshot(dlg, "banks_rules_export.png");
        dlg->oBtnOk->click();
    });
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("Exportar a otra e&mpresa"));
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    auto otra = OSRV->NuevaConexion(pathToAnsi(root.dir.path() / "Data" / "Otra.db"));
    ASSERT_TRUE(otra->Connect());
    EXPECT_EQ(otra->QueryValue("SELECT count(*) FROM BancosAuto").asInteger(), 3);

    // Editing: the page stays while the form is open. A rule kept without a
    // common concept (as a file may bring it) gets one before it is saved.
    db->Execute("UPDATE BancosAuto SET CptoComun = '' WHERE Alias = 'GAS'");
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("&Refrescar datos"));
    // While the form is open the page is marked as editing and refuses to close; the edit form
    // shows the save button and locks the alias.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancosAuto*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(p->lOnEdit);
        EXPECT_FALSE(p->Close());
        EXPECT_TRUE(dlg->oBtnSave->isVisible());
        EXPECT_FALSE(dlg->oAlias->isEnabled());
        EXPECT_EQ(dlg->oNomDebe->text(), QStringLiteral("Suministros"));
        typeAndTab(dlg->oNombre, QStringLiteral("Gas natural"));
        ui.messages.clear();
        // A blank common concept is refused with the focus on it, and nothing is written.
        dlg->oBtnSave->click();
        settle();
        EXPECT_EQ(ui.last(), ansi(u8"Concepto común en blanco"));
        EXPECT_EQ(test::currentFocus(), dlg->oCptoComun);
        EXPECT_EQ(valor("SELECT Nombre FROM BancosAuto WHERE Alias = 'GAS'"), "Regla GAS");
        elige(dlg->oCptoComun, 1);
        // Index 1 stores "02", together with the new name.
        dlg->oBtnSave->click();
        EXPECT_EQ(valor("SELECT Nombre || '|' || CptoComun FROM BancosAuto WHERE Alias = 'GAS'"), "Gas natural|02");
        // Cancel after a save keeps what was saved.
        dlg->oBtnCancel->click();
    });
    ASSERT_TRUE(p->oRSBancosAuto.Locate("Alias", Value::text("GAS")));
    // Opens the edit form; the page is out of edit mode once the form closes.
    p->EditRecord();
    EXPECT_FALSE(p->lOnEdit);
    EXPECT_EQ(valor("SELECT Nombre FROM BancosAuto WHERE Alias = 'GAS'"), "Gas natural");
}

TEST_F(BancosAutoUi, EveryPageAndDialogHasItsHelpSectionAndTheSamplesAreThere) {
    std::string html = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    std::set<int> ids;
    // Each registered page and dialog is created by its name past the first four characters, and
    // its help id collected if it has one.
    for (const std::string& cls : registeredPages())
        if (std::unique_ptr<TTabsFolderPage> p{createPage(cls.substr(4), nullptr)}; p && p->nHelpId) ids.insert(p->nHelpId);
    for (const std::string& cls : registeredDialogs())
        if (std::unique_ptr<TForm> d{createDialog(cls.substr(4), nullptr)}; d && d->nHelpId) ids.insert(d->nHelpId);
    // The bank pages' and dialogs' ids must be among those collected.
    for (int id : {103046, 103047, 103050, 103051, 103052, 103053, 103054}) EXPECT_TRUE(ids.count(id)) << id;
    // Each id collected needs a named anchor in the help file.
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
    // The menu opens both pages.
    ASSERT_TRUE(window->RunCommand("BancosAuto"));
    EXPECT_NE(dynamic_cast<TFldBancosAuto*>(window->oFolder->currentWidget()), nullptr);
    ASSERT_TRUE(window->RunCommand("BancosImport"));
    EXPECT_NE(dynamic_cast<TFldBancosImport*>(window->oFolder->currentWidget()), nullptr);
    // The sample scripts are resources of the program, in its code page with CR LF.
    for (const char* n : {kPrototipoApunte, kPrototipoFactura}) {
        std::string s = scriptPrototipo(n);
        EXPECT_NE(s.find("FUNCTION ScriptBancos( oRegistro, lAsistido )\r\n"), std::string::npos) << n;
    }
    EXPECT_NE(scriptPrototipo(kPrototipoFactura).find(ansi(u8"Nº")), std::string::npos);
    // A sample name that does not exist gives an empty script.
    EXPECT_EQ(scriptPrototipo("Ninguno"), "");
}

TEST_F(BancosAutoUi, TheInternalButtonTriesTheWizardOnTheFirstMovementOfTheDesktopStatement) {
    TempDir escritorio;
    // The desktop folder is pointed at a temporary folder holding only the statement.
    setDesktopFolder(escritorio.path());
    std::filesystem::copy_file(ansiToPath(extracto), escritorio.path() / "pellam.cmf");
    bool importado = false, asistente = false;
    // The import dialog must come up with the desktop's statement already chosen and OK enabled.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancosImport*>(w);
        ASSERT_NE(dlg, nullptr);
        importado = true;
        EXPECT_EQ(dlg->Fichero(), pathToAnsi(escritorio.path() / "pellam.cmf"));
        EXPECT_TRUE(dlg->oBtnOk->isEnabled());
        // Registered before OK is pressed, so it is waiting when the wizard opens.
        whenModal([&](QWidget* w2) {
            auto* wizard = dynamic_cast<TFrmAutomBcoAsist*>(w2);
            ASSERT_NE(wizard, nullptr);
            asistente = true;
            // A new rule from the statement's first movement.
            EXPECT_EQ(wizard->Pagina(), TFrmAutomBcoAsist::kCriterios);
            EXPECT_EQ(wizard->oConcepto1->text(), QStringLiteral("RECIBO LUZ MARZO"));
            // Rejecting the wizard creates no rule, as the count below checks.
            static_cast<QDialog*>(wizard)->reject();
        });
        dlg->oBtnOk->click();
    });
    ASSERT_TRUE(window->RunCommand("BtnDebugClick"));
    EXPECT_TRUE(importado);
    EXPECT_TRUE(asistente);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM BancosAuto"), "0");
    // The desktop folder is reset so later tests do not see the temporary one.
    setDesktopFolder({});
}

}  // namespace
}  // namespace tallyra::test
