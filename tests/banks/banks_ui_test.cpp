// Banks offscreen, in the program's main window on a company file: the
// statement import dialog (the company's banks and the journals, the file
// chosen enabling "Aceptar" and "Info", the file's blocks in the array
// dialog, the movements loaded); the banks page and form (the checks of
// "Aceptar" with the focus on their field, the ledger account widened and
// named, the third party named, the save, edit and delete, the list); the
// bank concept codes page (codes zero-filled, repeated codes refused, the
// standard names kept whole, the defaults for new companies); the menu
// commands that open the pages; and the help sections.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>

#include "banks/bancos.h"
#include "banks/banksclasses.h"
#include "banks/fldbancos.h"
#include "banks/fldconceptosbancos.h"
#include "banks/frmbancosimport.h"
#include "banks/norma43.h"
#include "banks/norma43_fixture.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/gridmodel.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/treport.h"
#include "masterdata/masterdata_ui_support.h"
#include "shell/genericdialogs.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

// Each test starts from a company database with the banks classes registered and these rows: one
// ledger account, two banks on that account, an opening posting of 1500 on it, and third party 25.
// It also has a statement file written under the test root.
class BancosUi : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        // Returning on a fatal failure of the base setup keeps the inserts below from running
        // against a database or window that was never made.
        if (HasFatalFailure()) return;
        // Registration comes before any test creates "Bancos", "ConceptosBancos" or "BancosImport"
        // by name, whether through pages, dialogs or menu commands.
        registerBanksClasses();
        db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000001', 'Banco Sur', 'D')");
        // Bank 1 sorts first in the import dialog ("001: Banco Sur"). Code 4 is what the form test
        // types to get the repeated-code message.
        db->Execute("INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) "
                    "VALUES (1, 'Banco Sur', 'ES91', '2100', '0418', '45', '0200051332', '5720000001'), "
                    "(4, 'Banco Norte', 'ES91', '2100', '0418', '45', '0200051332', '5720000001')");
        // The debit of 1500 on the bank account is the balance the import test expects Run to hand
        // back (1500.00).
        db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                    "VALUES (1, '1', '2024-01-10', '5720000001', 'D', 1500, 'Apertura')");
        // Third party 25 is the one the form names "Banco Sur SA". No row has code 26, which is
        // why the form test must cancel a selector for it.
        db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (25, 'Banco Sur SA', 'A12345678')");
        // Kept in the form pathToAnsi gives, so it compares equal to the text the import dialog's
        // file field shows.
        extracto = pathToAnsi(root.dir.path() / "extracto.n43");
        // Binary mode writes the bytes from fichero(extractoLuz()) unchanged. The temporary stream
        // closes at the end of this statement, so the file is complete before any test opens it.
        std::ofstream(root.dir.path() / "extracto.n43", std::ios::binary) << fichero(extractoLuz());
    }
    // Cancels the next modal window that opens over `over` (a selector), once
    // it has become the active window (so that no late activation follows).
    static void cancelaEncima(QWidget* over) {
        // The timer has no parent. Its own lambda stops it and schedules its deletion once it
        // acts, so it polls every 10 ms only until a selector appears.
        auto* timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, [timer, over] {
            QWidget* w = QApplication::activeModalWidget();
            // Waits while there is no modal, while `over` itself is still the modal, or while the
            // new window is not yet active. Acting earlier could leave an activation arriving
            // after the cancel.
            if (!w || w == over || !w->isActiveWindow()) return;
            timer->stop();
            timer->deleteLater();
            // Only a TForm is ended. Any other kind of modal stays open, although the timer has
            // already stopped.
            if (auto* f = dynamic_cast<TForm*>(w)) f->End(kResultCancel);
        });
        timer->start(10);
    }
    // Back in the dialog once a selector over it has gone.
    static void vuelve(QWidget* dlg) {
        // Reactivating, waiting, then settling lets the events that follow the selector's close
        // run before the test reads the fields.
        dlg->activateWindow();
        EXPECT_TRUE(test::waitActive(dlg));
        QTest::qWait(20);
        settle();
    }
    // "Aceptar": the message it showed ("" none) and whether the focus is on `campo`.
    std::string acepta(TFrmBancos& dlg, QWidget* campo) {
        // Clearing first means ui.last() holds only what this click showed, so an empty result
        // means the click showed no message.
        ui.messages.clear();
        dlg.oBtnOk->click();
        settle();
        // A null `campo` skips the focus check; the test uses it for the final save, where the
        // dialog may already be closed.
        if (campo) {
            EXPECT_EQ(test::currentFocus(), campo) << ui.last();
        }
        return ui.last();
    }
    // Codigo|Nombre|SufRem|IBAN parts|CtaConta|Tercero of a bank.
    std::string banco(int codigo) {
        // The IBAN parts are joined with no separator, so bank 1 reads as the 24-character
        // "ES9121000418450200051332". The tests expect "" once the row is gone.
        return valor("SELECT Codigo || '|' || Nombre || '|' || SufRem || '|' || CodIban || CodBanco || CodSuc || "
                     "CodDC || CodCuenta || '|' || CtaConta || '|' || Tercero FROM Bancos WHERE Codigo = ?",
                     {Value::integer(codigo)});
    }

    // Path of the statement written in SetUp. It reaches the import dialog through EligeFichero or
    // SetFichero.
    std::string extracto;
};

TEST_F(BancosUi, TheImportDialogLoadsTheMovementsOfTheBankChosen) {
    // With these two, the journal list holds three entries. Index 1 is journal "2", which Run
    // returns below.
    db->Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('2', 'Bancos'), ('3', 'Caja')");
    TFrmBancosImport dlg(window.get());
    // EligeFichero is replaced so the click on the file field returns the fixture's path instead
    // of opening a file dialog.
    dlg.EligeFichero = [this] { return extracto; };
    int infos = 0;
    // The callback runs once dlg.Run, further down, shows the dialog modally. It drives the dialog
    // from inside that modal loop.
    whenModal([&](QWidget* w) {
        ASSERT_EQ(w, &dlg);
        EXPECT_EQ(dlg.windowTitle(), toQString(ansi(u8"Importación de archivos bancarios")));
        ASSERT_EQ(dlg.oCbxBanco->count(), 2);
        EXPECT_EQ(dlg.oCbxBanco->GetText(), "001: Banco Sur");
        EXPECT_EQ(dlg.oCbxDiario->count(), 3);  // the user's journals of the catalogue
        EXPECT_EQ(dlg.oCbxDiario->GetText(), "1");
        EXPECT_FALSE(dlg.oBtnOk->isEnabled());
        EXPECT_FALSE(dlg.oBtnInfo->isEnabled());
        // A click on the read-only file field opens the file dialog.
        QTest::mouseClick(dlg.oEdFichero, Qt::LeftButton);
        EXPECT_EQ(dlg.oEdFichero->GetText(), extracto);
        EXPECT_TRUE(dlg.oBtnOk->isEnabled());
        EXPECT_TRUE(dlg.oBtnInfo->isEnabled());
        screenshot(&dlg, "banks_import.png");
        // "Info": the file's blocks in the array dialog.
        whenModal([&](QWidget* info) {
            auto* a = dynamic_cast<TFrmMsgArray*>(info);
            ASSERT_NE(a, nullptr);
            ++infos;
            EXPECT_EQ(a->windowTitle(),
                      toQString(ansi(u8"Información del fichero de importación de registros bancarios")));
            // FieldGet is 1-based here (FCount 11, FieldGet(11)), while the grid columns are
            // 0-based. Field 11 is therefore column 10: 1.500,00 − 123,45 + 0,00 = 1.376,55.
            EXPECT_EQ(a->oData.RecCount(), 1);
            EXPECT_EQ(a->oData.FCount(), 11);
            EXPECT_EQ(a->oData.FieldGet(11).asNumber(), 1376.55);
            // The amounts as the program shows amounts; the counts as counts.
            const DataSetModel* m = a->oBrowse->gridModel();
            // Reads the trimmed display text of row 0 in the given column, which is the formatting
            // the user sees.
            const auto celda = [m](int columna) {
                return m->data(m->index(0, columna), Qt::DisplayRole).toString().trimmed();
            };
            EXPECT_EQ(celda(5), QStringLiteral("1.500,00"));
            EXPECT_EQ(celda(6), QStringLiteral("1"));
            EXPECT_EQ(celda(7), QStringLiteral("123,45"));
            EXPECT_EQ(celda(9), QStringLiteral("0,00"));
            EXPECT_EQ(celda(10), QStringLiteral("1.376,55"));
            // Wide enough for every column, the balances at the right end included.
            EXPECT_LE(a->oBrowse->horizontalHeader()->length(), a->oBrowse->viewport()->width());
            screenshot(a, "banks_import_info.png");
            a->End(kResultCancel);
        });
        dlg.oBtnInfo->click();
        // Index 1 is journal "2", so the movements and the returned journal both carry "2".
        dlg.oCbxDiario->setCurrentIndex(1);
        dlg.oBtnOk->click();
    });
    std::string nombre, diario, cuenta;
    double saldo = 0;
    DataSet movs;
    // Run returns true only after "Aceptar". It fills the bank's name, its balance, the journal,
    // the account and the movements.
    ASSERT_TRUE(dlg.Run(&movs, nombre, saldo, diario, cuenta)) << ui.last();
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(nombre, "Banco Sur");
    // The balance is the opening posting from SetUp, not the statement's closing 1376.55.
    EXPECT_EQ(saldo, 1500.00);
    EXPECT_EQ(diario, "2");
    EXPECT_EQ(cuenta, "5720000001");
    ASSERT_EQ(movs.RecCount(), 1);
    EXPECT_EQ(movs.FieldGet("IMPORTE").asNumber(), 123.45);
    EXPECT_EQ(movs.FieldGet("DIARIO").asText(), "2");

    // Cancelled: nothing loaded; a file already posted: the reader's text.
    TFrmBancosImport otro(window.get());
    // Cancel returns false. A null DataSet is accepted on that path.
    whenModal([&](QWidget*) { otro.oBtnCancel->click(); });
    EXPECT_FALSE(otro.Run(nullptr, nombre, saldo, diario, cuenta));
    // This credit of 123.45 on the bank account matches the statement's movement. The next import
    // then loads nothing and reports msgSinApuntes().
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                "VALUES (2, '1', '2024-03-05', '5720000001', 'H', 123.45, 'Luz')");
    TFrmBancosImport tercero(window.get());
    whenModal([&](QWidget*) {
        // SetFichero sets the file directly, without going through EligeFichero.
        tercero.SetFichero(extracto);
        tercero.oBtnOk->click();
    });
    ui.messages.clear();
    EXPECT_FALSE(tercero.Run(nullptr, nombre, saldo, diario, cuenta));
    EXPECT_EQ(ui.last(), msgSinApuntes());
    EXPECT_EQ(tercero.oMovimientos.RecCount(), 0);

    // No bank defined: said at once, instead of a dialog with an empty list.
    db->Execute("DELETE FROM Bancos");
    TFrmBancosImport sinBancos(window.get());
    ui.messages.clear();
    EXPECT_FALSE(sinBancos.Run(nullptr, nombre, saldo, diario, cuenta));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), msgSinBancos());
}

TEST_F(BancosUi, TheBankFormChecksInOrderAndSaves) {
    auto& p = page<TFldBancos>("Bancos");
    EXPECT_EQ(p.Caption(), "Bancos");
    EXPECT_EQ(p.nHelpId, 103040);
    // Unlike the concept codes page, the banks page offers no "Establecer como defecto".
    const std::vector<std::string> opc = opciones();
    EXPECT_EQ(std::find(opc.begin(), opc.end(), "Establecer como defecto"), opc.end());
    EXPECT_NE(std::find(opc.begin(), opc.end(), "&Refrescar datos"), opc.end());
    EXPECT_EQ(p.oRSBancos.RecCount(), 2);

    bool visto = false;
    // Each "Aceptar" stops at the first bad field, names it and puts the focus there. The test
    // fixes one field per click, in the order the form checks them.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancos*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Altas de Bancos"));
        EXPECT_EQ(acepta(*dlg, dlg->oCodigo), ansi(u8"Código inválido"));
        typeAndTab(dlg->oCodigo, QStringLiteral("4"));
        EXPECT_EQ(acepta(*dlg, dlg->oCodigo), ansi(u8"Código existente, seleccione otro"));
        typeAndTab(dlg->oCodigo, QStringLiteral("7"));
        // The list behind the dialog shows the new row's code as a code.
        std::vector<std::string> codigos;
        const DataSetModel* m = p.oBrowse->gridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            codigos.push_back(fromQString(m->data(m->index(r, 0), Qt::DisplayRole).toString().trimmed()));
        EXPECT_NE(std::find(codigos.begin(), codigos.end(), "7"), codigos.end()) << ::testing::PrintToString(codigos);
        EXPECT_EQ(acepta(*dlg, dlg->oNombre), ansi(u8"Nombre inválido"));
        typeAndTab(dlg->oNombre, QStringLiteral("Caja Rural"));
        EXPECT_EQ(acepta(*dlg, dlg->oCodIban), ansi(u8"Código de pais inválido"));
        typeAndTab(dlg->oCodIban, QStringLiteral("es90"));
        // The country code is turned to upper case as it is typed.
        EXPECT_EQ(dlg->oCodIban->GetText(), "ES90");
        EXPECT_EQ(acepta(*dlg, dlg->oCodBanco), ansi(u8"Código de entidad inválido"));
        typeAndTab(dlg->oCodBanco, QStringLiteral("2100"));
        EXPECT_EQ(acepta(*dlg, dlg->oCodSuc), ansi(u8"Código de oficina inválido"));
        typeAndTab(dlg->oCodSuc, QStringLiteral("0418"));
        EXPECT_EQ(acepta(*dlg, dlg->oCodDC), ansi(u8"Dígito de control inválido"));
        // "44" passes the format check here. Only once the account number is valid is it checked
        // against the computed digit "45", with the focus sent back to it.
        typeAndTab(dlg->oCodDC, QStringLiteral("44"));
        EXPECT_EQ(acepta(*dlg, dlg->oCodCuenta), ansi(u8"Número de cuenta inválido"));
        typeAndTab(dlg->oCodCuenta, QStringLiteral("0200051332"));
        EXPECT_EQ(acepta(*dlg, dlg->oCodDC), ansi(u8"Dígito de control bancario erroneo, debería ser '45'"));
        typeAndTab(dlg->oCodDC, QStringLiteral("45"));
        // The IBAN check digits come last. For these parts they must be 91, not the 90 typed.
        EXPECT_EQ(acepta(*dlg, dlg->oCodIban), ansi(u8"Dígito de control IBAN inválido. Deberia ser: 91"));
        typeAndTab(dlg->oCodIban, QStringLiteral("ES91"));
        EXPECT_EQ(acepta(*dlg, dlg->oCtaConta), ansi(u8"Cuenta contable inválida"));
        // An account that is not in the chart clears the field and its name.
        cancelaEncima(dlg);
        typeAndTab(dlg->oCtaConta, QStringLiteral("5799999999"));
        vuelve(dlg);
        EXPECT_EQ(dlg->oCtaConta->GetText(), "");
        // Four digits widen to ten and show the account's name.
        typeAndTab(dlg->oCtaConta, QStringLiteral("5720"));
        EXPECT_EQ(dlg->oCtaConta->GetText(), "5720000000");
        EXPECT_EQ(fromQString(dlg->oNomCuenta->text()), ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
        typeAndTab(dlg->oTercero, QStringLiteral("25"));
        EXPECT_EQ(dlg->oNomTercero->text(), QStringLiteral("Banco Sur SA"));
        // A code that names no third party (the selector cancelled): 0 and no name.
        cancelaEncima(dlg);
        typeAndTab(dlg->oTercero, QStringLiteral("26"));
        vuelve(dlg);
        EXPECT_EQ(dlg->oTercero->GetValue().value_or(-1), 0);
        EXPECT_TRUE(dlg->oNomTercero->text().isEmpty());
        typeAndTab(dlg->oTercero, QStringLiteral("25"));
        EXPECT_EQ(dlg->oNomTercero->text(), QStringLiteral("Banco Sur SA"));
        // Changing other fields leaves the third party's name as it is. The remittance suffix 5 is
        // stored as "005".
        typeAndTab(dlg->oSufRem, QStringLiteral("5"));
        EXPECT_EQ(dlg->oNomTercero->text(), QStringLiteral("Banco Sur SA"));
        typeAndTab(dlg->oSwift, QStringLiteral("caixesbbxxx"));
        EXPECT_EQ(dlg->oNomTercero->text(), QStringLiteral("Banco Sur SA"));
        screenshot(dlg, "banks_form.png");
        // An empty message means it saved. The dialog may have closed already, hence the
        // visibility check.
        EXPECT_EQ(acepta(*dlg, nullptr), "");
        if (dlg->isVisible()) dlg->End(kResultCancel);
    });
    p.AddRecord();
    EXPECT_TRUE(visto);
    // The row is code, name, zero-filled suffix, the 24-character IBAN from
    // ES91+2100+0418+45+0200051332, the widened account and third party 25.
    EXPECT_EQ(banco(7), "7|Caja Rural|005|ES9121000418450200051332|5720000000|25");
    EXPECT_EQ(valor("SELECT Swift FROM Bancos WHERE Codigo = 7"), "CAIXESBBXXX");
    // After the save the page's record set also counts the new bank.
    EXPECT_EQ(p.oRSBancos.RecCount(), 3);

    // Editing shows the names first and keeps the code.
    p.oRSBancos.Locate("Codigo", Value::integer(7));
    visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBancos*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg->windowTitle(), toQString(ansi(u8"Edición de Bancos")));
        // The code cannot be edited, so an edit never moves the row to another code.
        EXPECT_FALSE(dlg->oCodigo->isEnabled());
        EXPECT_EQ(fromQString(dlg->oNomCuenta->text()), ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
        EXPECT_EQ(dlg->oNomTercero->text(), QStringLiteral("Banco Sur SA"));
        typeAndTab(dlg->oPlaza, QStringLiteral("Sevilla"));
        EXPECT_EQ(acepta(*dlg, nullptr), "");
    });
    p.EditRecord();
    EXPECT_TRUE(visto);
    EXPECT_EQ(valor("SELECT Plaza FROM Bancos WHERE Codigo = 7"), "Sevilla");

    // The list.
    std::string lista = reportText(*p.Informe());
    EXPECT_NE(lista.find("Listado de Bancos"), std::string::npos) << lista;
    EXPECT_NE(lista.find("ES9121000418450200051332"), std::string::npos) << lista;
    EXPECT_NE(lista.find("Caja Rural"), std::string::npos) << lista;

    // A bank that remittances use is kept, saying how many.
    db->Execute("INSERT INTO Remesas (Operacion, Fecha, BancoID) VALUES (1, '2024-03-01', 7), (5, '2024-03-02', 7)");
    p.oRSBancos.Locate("Codigo", Value::integer(7));
    ui.messages.clear();
    ui.answers = {true};
    p.DeleteRecord();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.last(), "Ya existen remesas asignadas a dicho banco (2), imposible borrar");
    EXPECT_EQ(banco(7).substr(0, 2), "7|");
    db->Execute("DELETE FROM Remesas");

    // Deleting asks first.
    p.oRSBancos.Locate("Codigo", Value::integer(7));
    // Answering "no" leaves the bank and makes the question the last message. A second call with
    // "yes" deletes it.
    ui.answers = {false};
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el banco seleccionado?"));
    EXPECT_EQ(banco(7).substr(0, 2), "7|");
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_EQ(banco(7), "");
}

TEST_F(BancosUi, ConceptCodesAreZeroFilledAndBecomeTheDefaults) {
    // Removing '08' leaves 18 rows and frees the code that typing "8" then adds.
    db->Execute("DELETE FROM ConceptosBancarios WHERE Codigo = '08'");
    auto& p = page<TFldConceptosBancos>("ConceptosBancos");
    EXPECT_EQ(p.Caption(), "Conceptos bancarios");
    EXPECT_EQ(p.nHelpId, 104020);
    const std::vector<std::string> opc = opciones();
    EXPECT_NE(std::find(opc.begin(), opc.end(), "Establecer como defecto"), opc.end());
    EXPECT_EQ(p.oRSCatalogo.RecCount(), 18);

    // Each call opens the add dialog, types a code and a name, and presses OK. If the dialog stays
    // open, the focus must be on the code field before it is cancelled.
    auto alta = [&](const QString& codigo, const std::string& esperado) {
        bool visto = false;
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmConceptosBancos*>(w);
            ASSERT_NE(dlg, nullptr);
            visto = true;
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Alta de conceptos bancarios"));
            typeAndTab(dlg->oCodigo, codigo);
            typeAndTab(dlg->oNombre, QStringLiteral("Cheques gasolina y peajes"));
            ui.messages.clear();
            dlg->oBtnOk->click();
            settle();
            EXPECT_EQ(ui.last(), esperado);
            if (dlg->isVisible()) {
                EXPECT_EQ(test::currentFocus(), dlg->oCodigo);
                dlg->End(kResultCancel);
            }
        });
        p.AddRecord();
        EXPECT_TRUE(visto);
    };
    // "7" is refused as existing: once zero-filled it names a code already in the catalogue, just
    // as "8" is saved below as '08'.
    alta(QStringLiteral("7"), ansi(u8"Código existente, seleccione otro"));
    // "00" is rejected outright as an invalid code, not as a duplicate.
    alta(QStringLiteral("00"), ansi(u8"Código inválido"));
    alta(QStringLiteral("8"), "");
    EXPECT_EQ(valor("SELECT Nombre FROM ConceptosBancarios WHERE Codigo = '08'"), "Cheques gasolina y peajes");

    // Editing keeps a standard name longer than a description whole.
    const std::string largo = "Domiciliados - Recibos - Letras - Pagos por su cuenta";
    p.oRSCatalogo.Locate("Codigo", Value::text("03"));
    bool visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmConceptosBancos*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg->windowTitle(), toQString(ansi(u8"Edición de conceptos bancarios")));
        EXPECT_FALSE(dlg->oCodigo->isEnabled());
        EXPECT_EQ(dlg->oNombre->GetText(), largo);
        screenshot(dlg, "banks_concepto.png");
        dlg->oBtnOk->click();
    });
    p.EditRecord();
    EXPECT_TRUE(visto);
    EXPECT_EQ(valor("SELECT Nombre FROM ConceptosBancarios WHERE Codigo = '03'"), largo);

    std::string lista = reportText(*p.Informe());
    EXPECT_NE(lista.find("Listado de conceptos bancarios"), std::string::npos) << lista;
    EXPECT_NE(lista.find("Cheques gasolina y peajes"), std::string::npos) << lista;

    // The page's rows replace the defaults of the general database.
    ui.answers = {true};
    ui.messages.clear();
    p.SetDefault();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text,
              ansi(u8"A través de esta opción se establecen los actuales conceptos bancarios como conceptos por "
                   u8"defecto para nuevas empresas\r\n\r\n¿Desea continuar?"));
    EXPECT_EQ(ui.messages[1].text, "Proceso realizado correctamente");
    // The general database is opened on its own connection. It now holds the 18 rows plus '08',
    // which makes 19.
    auto general = OSRV->NuevaConexion(pathToAnsi(root.dir.path() / "Data" / "General.db"));
    ASSERT_TRUE(general->Connect());
    EXPECT_EQ(general->QueryValue("SELECT Nombre FROM ConceptosBancarios WHERE Codigo = '08'").asText(),
              "Cheques gasolina y peajes");
    EXPECT_EQ(general->QueryValue("SELECT COUNT(*) FROM ConceptosBancarios").asInteger(), 19);
    // Resetting closes that connection before the fixture tears down the test root.
    general.reset();

    p.oRSCatalogo.Locate("Codigo", Value::text("08"));
    ui.answers = {true};
    p.DeleteRecord();
    // The confirmation question is shown, and with "yes" the row '08' is removed from the company
    // database.
    EXPECT_EQ(ui.messages.back().text, ansi(u8"¿Desea suprimir el concepto bancario seleccionado?"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ConceptosBancarios WHERE Codigo = '08'"), "0");
}

TEST_F(BancosUi, TheMenuOpensThePagesAndEachHasItsHelpSection) {
    // Each command opens its page as the current tab of the main window's folder.
    ASSERT_TRUE(window->RunCommand("Bancos"));
    EXPECT_NE(dynamic_cast<TFldBancos*>(window->oFolder->currentWidget()), nullptr);
    ASSERT_TRUE(window->RunCommand("ConceptosBancos"));
    EXPECT_NE(dynamic_cast<TFldConceptosBancos*>(window->oFolder->currentWidget()), nullptr);

    // The help file is read from the source tree, so the check works on the HTML as it is kept
    // with the code.
    std::string html = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    std::set<int> ids;
    for (const char* pg : {"Bancos", "ConceptosBancos"}) {
        // Pages and dialogs are created by name with no parent and owned by unique_ptr, only to
        // read their help ids.
        std::unique_ptr<TTabsFolderPage> p{createPage(pg, nullptr)};
        ASSERT_NE(p, nullptr) << pg;
        ids.insert(p->nHelpId);
    }
    for (const char* d : {"Bancos", "BancosImport"}) {
        std::unique_ptr<TForm> f{createDialog(d, nullptr)};
        ASSERT_NE(f, nullptr) << d;
        ids.insert(f->nHelpId);
    }
    // The set drops repeats: the two dialogs add only 103045 to the pages' 103040 and 104020.
    EXPECT_EQ(ids, (std::set<int>{103040, 103045, 104020}));
    // Each id must have an anchor `<a name="id"` in the help HTML, so the help button can jump to
    // its section.
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
}

}  // namespace
}  // namespace tallyra::test
