// The catalogues offscreen, driven through their pages and dialogs as a user
// does: VAT and IGIC types (code checks when the code is left, the accounts
// of a deductible type, the self-charge and online controls, a type put out
// of use, the figures a type in use keeps, the warning before deleting a
// type the company proposes), journals (system journals kept), standard
// descriptions (zero filled codes), labels (kept while used, renamed in every
// entry, names taken), payment methods (at most three instalments, codes
// taken, kept while an invoice or a bill uses them, a read-only user
// refused, the defaults made of every row whatever the grid shows), their
// list reports and their help sections.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <set>

#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/registry.h"
#include "masterdata/fldconceptos.h"
#include "masterdata/flddiarios.h"
#include "masterdata/fldetiquetas.h"
#include "masterdata/fldformasdepago.h"
#include "masterdata/fldtiposiva.h"
#include "masterdata_ui_support.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

// The helpers add a membership test on string lists and the texts of a combo's items in order.
class Catalogos : public MasterdataUi {
protected:
    bool tiene(const std::vector<std::string>& lista, const std::string& s) {
        return std::find(lista.begin(), lista.end(), s) != lista.end();
    }
    std::vector<std::string> items(QComboBox* c) {
        std::vector<std::string> out;
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
        return out;
    }
};

// The VAT page opens from its registered name with its caption and both extra menu options. The
// type column shows its kind as text. The add dialog is then driven field by field, down to the
// row it saves.
TEST_F(Catalogos, AVatTypeIsCheckedAsItIsTyped) {
    auto& p = page<TFldTiposIva>("TiposIva");
    EXPECT_EQ(p.Caption(), "Tipos de IVA e IGIC");
    EXPECT_EQ(p.nImage, 15);
    // The payment methods page offers the first option but not the refresh one, so each page has
    // its own menu.
    EXPECT_TRUE(tiene(opciones(), "Establecer como defecto"));
    EXPECT_TRUE(tiene(opciones(), "&Refrescar datos"));
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(6)));
    // RecNo counts from 1 and model rows from 0, hence the minus one. Column 1 shows the kind as
    // "Soportado" rather than its stored number.
    EXPECT_EQ(p.oBrowse->model()->index(static_cast<int>(p.oRSCatalogo.RecNo() - 1), 1).data().toString(),
              QStringLiteral("Soportado"));
    screenshot(window.get(), "masterdata_tiposiva.png");

    conDialogo<TFrmTiposIva>([&] { p.AddRecord(); }, [&](TFrmTiposIva& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Altas de Tipos de IVA e IGIC"));
        // A new type: input, deductible, the input keys of the agency.
        EXPECT_EQ(dlg.oTipo->GetOption(), 1);
        EXPECT_TRUE(dlg.oDeducible->isChecked());
        // The combo lists only the input key codes, while clavesHacienda returns "0: description"
        // texts for the "..." message.
        EXPECT_EQ(items(dlg.oClaveHacienda), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_TRUE(dlg.oAutoRep->isEnabled());
        EXPECT_FALSE(dlg.oCuentaIvaAuto->isEnabled());
        EXPECT_FALSE(dlg.oOnLine->isEnabled());

        // The code is checked when it is left; the focus stays.
        typeAndTab(dlg.oCodigo, QStringLiteral("0"));
        // The code is checked on leaving it rather than on OK, and after either refusal the focus
        // stays on the code.
        EXPECT_EQ(ui.last(), ansi(u8"El código ha se ser un número mayor de 0"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        typeAndTab(dlg.oCodigo, QStringLiteral("6"));
        EXPECT_EQ(ui.last(), ansi(u8"Ya existe un tipo de IVA con ese código"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        // The message count is kept so the free code 60 can prove no message was added and the
        // focus moved on.
        const std::size_t avisos = ui.messages.size();
        typeAndTab(dlg.oCodigo, QStringLiteral("60"));
        EXPECT_EQ(ui.messages.size(), avisos);
        EXPECT_NE(dlg.focusWidget(), dlg.oCodigo);

        typeText(dlg.oNombre, QStringLiteral("IVA soportado 21% servicios"));
        typeAndTab(dlg.oIva, QStringLiteral("21"));

        // Self-charged only while deductible.
        dlg.oAutoRep->click();
        EXPECT_TRUE(dlg.oCuentaIvaAuto->isEnabled());
        dlg.oDeducible->click();
        EXPECT_FALSE(dlg.oAutoRep->isChecked());
        EXPECT_FALSE(dlg.oAutoRep->isEnabled());
        EXPECT_FALSE(dlg.oCuentaIvaAuto->isEnabled());
        dlg.oDeducible->click();
        EXPECT_TRUE(dlg.oAutoRep->isEnabled());

        // A deductible type needs both accounts, the surcharge one even at 0 %.
        dlg.oBtnOk->click();
        // With no VAT account the refusal's field puts the focus on the VAT account.
        EXPECT_EQ(ui.last(), ansi(u8"Cuenta contable inválida"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCuentaIva);
        typeAndTab(dlg.oCuentaIva, QStringLiteral("47221"));
        // A short account is expanded to ten digits. In 47221 the last digit goes to the end and
        // zeros fill the middle: 4722, then 00000, then 1.
        EXPECT_EQ(dlg.oCuentaIva->GetText(), "4722000001");
        typeAndTab(dlg.oCuentaIva, QStringLiteral("4720000021"));
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"Cuenta contable inválida"));
        // The next OK blames the surcharge account, although no surcharge rate was typed.
        EXPECT_EQ(dlg.focusWidget(), dlg.oCuentaRec);
        typeAndTab(dlg.oCuentaRec, QStringLiteral("4720000021"));
        dlg.oClave->setCurrentIndex(2);
        // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to run
        // the dialog's handler for the internal key.
        emit dlg.oClave->activated(2);
        screenshot(&dlg, "masterdata_frmtiposiva.png");
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    // The expected row reads: kind 1, internal key 2 from the combo index, rate stored as 21.0,
    // and Deducible then AutoRep joined as "10". Self-charge was left unticked after deductible
    // was toggled.
    EXPECT_EQ(valor("SELECT Tipo || '|' || Clave || '|' || Nombre || '|' || Iva || '|' || CuentaIva || '|' || "
                    "CuentaRec || '|' || Deducible || AutoRep FROM TiposIva WHERE Codigo = 60"),
              "1|2|IVA soportado 21% servicios|21.0|4720000021|4720000021|10");
}

TEST_F(Catalogos, AnOutputTypeForOnlineSalesCanBePutOutOfUse) {
    // The row starts as a self-charged input type with its self-charge account, so the switch to
    // output has something to clear.
    db->Execute("INSERT INTO TiposIva (Codigo, Tipo, Nombre, Iva, CuentaIva, CuentaRec, AutoRep, CuentaIvaAuto) "
                "VALUES (61, 1, 'Autorepercutido', 21, '4720000021', '4720000021', 1, '4770000021')");
    auto& p = page<TFldTiposIva>("TiposIva");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(61)));
    conDialogo<TFrmTiposIva>([&] { p.EditRecord(); }, [&](TFrmTiposIva& dlg) {
        EXPECT_EQ(dlg.windowTitle(), u8q(u8"Edición de Tipos de IVA e IGIC"));
        EXPECT_FALSE(dlg.oCodigo->isEnabled());
        EXPECT_TRUE(dlg.oAutoRep->isChecked());
        EXPECT_TRUE(dlg.oCuentaIvaAuto->isEnabled());
        // The "..." beside the agency key lists the keys of the kind.
        dlg.oBtnClaves->click();
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().title, "Claves de Hacienda para tipo de IVA soportado");
        // 38 is the 36 characters of the first key's text plus the CRLF after it. The text thus
        // holds the input keys one per line, and the title names the kind.
        EXPECT_EQ(ui.messages.back().text.substr(0, 38), "0: Operaciones interiores corrientes\r\n");

        // Output: never self-charged, its account emptied; key 5 opens the online rates.
        dlg.oTipo->button(2)->click();
        // Choosing output unchecks and disables self-charge and empties its account. The key list
        // switches to the output keys ending at 6.
        EXPECT_FALSE(dlg.oAutoRep->isChecked());
        EXPECT_FALSE(dlg.oAutoRep->isEnabled());
        EXPECT_EQ(dlg.oCuentaIvaAuto->GetText(), "");
        EXPECT_FALSE(dlg.oCuentaIvaAuto->isEnabled());
        EXPECT_EQ(items(dlg.oClaveHacienda).back(), "6");
        EXPECT_FALSE(dlg.oOnLine->isEnabled());
        dlg.oClaveHacienda->setCurrentIndex(5);
        emit dlg.oClaveHacienda->activated(5);
        // Index 5 of the output keys is key 5, the only state that enables the online rates.
        EXPECT_TRUE(dlg.oOnLine->isEnabled());
        dlg.oOnLine->setFocus();
        typeText(dlg.oOnLine, QStringLiteral("FR;20;0"));
        QTest::keyClick(dlg.oOnLine, Qt::Key_Return);
        // Two lines are typed with Return between them. The second has a lowercase country, spaces
        // and a decimal comma, to show the reader copes with them.
        typeText(dlg.oOnLine, QStringLiteral("de ; 19,5"));
        dlg.oStandBy->click();
        screenshot(&dlg, "masterdata_frmtiposiva_online.png");
        dlg.oBtnOk->click();
    });
    EXPECT_EQ(valor("SELECT Tipo || '|' || ClaveHacienda || '|' || AutoRep || '|' || CuentaIvaAuto || '|' || StandBy "
                    "FROM TiposIva WHERE Codigo = 61"),
              "2|5|0||1");
    EXPECT_EQ(valor("SELECT OnLine FROM TiposIva WHERE Codigo = 61"), "FR;20;0\r\nde ; 19,5");
    // Stored as typed, read by the invoices all the same.
    double recargo = -1;
    EXPECT_EQ(OSRV->GetExCuotaIva(OSRV->GetIvaInfo(61), "DE", recargo), 19.5);
    // The "de ; 19,5" line is found for "DE": the rate is 19.5, and the surcharge, which has no
    // third field, comes back as 0.
    EXPECT_EQ(recargo, 0);
    // Out of use: still on this page, no longer offered to invoices.
    p.SetData();
    // A type out of use still appears on its own page.
    EXPECT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(61)));
    for (const Row& r : OSRV->ArrayTiposIvaRep()) EXPECT_NE(r[0].asInteger(), 61);
    bool ofrecido = false;
    // Clearing StandBy makes the type offered again, which shows StandBy alone hid it.
    db->Execute("UPDATE TiposIva SET StandBy = 0 WHERE Codigo = 61");
    for (const Row& r : OSRV->ArrayTiposIvaRep()) ofrecido |= r[0].asInteger() == 61;
    EXPECT_TRUE(ofrecido);
}

TEST_F(Catalogos, AVatTypeUsedByAnInvoiceIsKept) {
    // The invoice uses type 2 only in its third slot, which is enough to keep it.
    db->Execute("INSERT INTO Facturas (Asiento, Tipo, CodIva3) VALUES (1, 'R', 2)");
    auto& p = page<TFldTiposIva>("TiposIva");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(2)));
    ui.answers = {true};
    p.DeleteRecord();
    // The queued yes is not needed: the refusal comes as a message and the row stays.
    EXPECT_EQ(ui.last(), "Existen facturas utilizando ese tipo de iva, imposible borrarlo.");
    EXPECT_EQ(valor("SELECT count(*) FROM TiposIva WHERE Codigo = 2"), "1");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(3)));
    // No new answer is queued here; the refused delete did not ask, so the earlier yes is left for
    // this question.
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el tipo de IVA seleccionado?"));
    EXPECT_EQ(valor("SELECT count(*) FROM TiposIva WHERE Codigo = 3"), "0");

    std::string all = reportText(*p.Informe());
    EXPECT_NE(all.find("Listado de tipos de IVA e IGIC"), std::string::npos);
    // Each report cell is on its own line. The rates print with a decimal comma and two decimals:
    // 10 becomes 10,00 and the surcharge 0 becomes 0,00.
    EXPECT_NE(all.find("\n2\nRep.\n0\n0\nIVA repercutido 10%\n10,00\n0,00\n"), std::string::npos) << all.substr(0, 600);
    ui.answers = {true};
    p.SetDefault();
    // The confirmation is the second-to-last message and the success notice the last, so the yes
    // was read before the process ran.
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
              ansi(u8"A través de esta opción se establecen los actuales tipos de IVA e IGIC como tipos de IVA e IGIC "
                   u8"por defecto para nuevas empresas\r\n\r\n¿Desea continuar?"));
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
}

// A type's figures stay while an invoice uses it: the dialog refuses the new
// rate and says what to do; its name still changes.
TEST_F(Catalogos, AVatTypeInUseKeepsItsRate) {
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, CuentaCliente) VALUES (50, 'Cliente', '4300000001')");
    // One cash-basis invoice on type 2 at 1,000 base and 100 VAT, so the refusal reports 1 invoice
    // and 0 cash-basis payments.
    db->Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto, CodIva1, Base1, Iva1, FPagoID, CriterioCaja) "
                "VALUES (1, 'R', '2024-02-01', 50, 2, 1000, 100, 1, 1)");
    auto& p = page<TFldTiposIva>("TiposIva");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(2)));
    conDialogo<TFrmTiposIva>([&] { p.EditRecord(); }, [&](TFrmTiposIva& dlg) {
        typeAndTab(dlg.oIva, QStringLiteral("21"));
        dlg.oBtnOk->click();
        // rfind at position 0 checks that the message starts with the counts. The search below
        // checks that it ends with the advice to create a new type.
        EXPECT_EQ(ui.last().rfind("Existen facturas (1) o pagos por criterio de caja (0) utilizando el tipo de IVA 2:", 0),
                  0u)
            << ui.last();
        EXPECT_NE(ui.last().find(ansi(u8"Cree un tipo de IVA nuevo con los valores nuevos y marque este como \"En "
                                      u8"desuso\".")),
                  std::string::npos);
        // A refused save leaves the dialog open with what was typed.
        EXPECT_TRUE(dlg.isVisible());
        // Its name may change all the same.
        typeAndTab(dlg.oIva, QStringLiteral("10"));
        dlg.oNombre->clear();
        typeText(dlg.oNombre, QStringLiteral("IVA reducido"));
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    // The name changed and the rate stayed at 10.0.
    EXPECT_EQ(valor("SELECT Nombre || '|' || Iva FROM TiposIva WHERE Codigo = 2"), "IVA reducido|10.0");
}

// Deleting a type that new invoices are proposed warns who proposes it; the
// invoices themselves are told (invoices tests) when it is gone.
TEST_F(Catalogos, DeletingAVatTypeTheCompanyProposesWarnsFirst) {
    // Type 8 is proposed by the received-invoice setting and by two third parties.
    db->Execute("UPDATE Config SET TipIvaRec = 8");
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, IvaDefecto) VALUES (50, 'Uno', 8), (51, 'Dos', 8)");
    auto& p = page<TFldTiposIva>("TiposIva");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::integer(8)));
    // With No the warning and the delete question come as one message, and nothing is deleted.
    ui.answers = {false};
    p.DeleteRecord();
    // The setting comes before the third parties. Two codes need no "y N más" tail, and the
    // question follows after a blank line.
    EXPECT_EQ(ui.last(), ansi(u8"Atención, lo tienen como valor por defecto: la configuración de la empresa (tipo de "
                              u8"IVA para facturas recibidas); los terceros 50, 51.\r\nSi lo suprime, dejará de "
                              u8"proponerse en las altas nuevas.\r\n\r\n¿Desea suprimir el tipo de IVA "
                              u8"seleccionado?"));
    EXPECT_EQ(valor("SELECT count(*) FROM TiposIva WHERE Codigo = 8"), "1");
    ui.answers = {true};
    // Yes to the same question deletes the type even though it is still proposed.
    p.DeleteRecord();
    EXPECT_EQ(valor("SELECT count(*) FROM TiposIva WHERE Codigo = 8"), "0");
}

TEST_F(Catalogos, SystemJournalsAreKeptAndCodesAreNew) {
    auto& p = page<TFldDiarios>("Diarios");
    EXPECT_EQ(p.Caption(), "Tipos de diario");
    EXPECT_EQ(p.nImage, 26);
    screenshot(window.get(), "masterdata_diarios.png");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::text("R")));
    // The system journal R refuses both edit and delete before any dialog or question, and its row
    // stays.
    p.EditRecord();
    EXPECT_EQ(ui.last(), "Registro no editable, proceso abortado");
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), ansi(u8"Registro no borrable, proceso abortado"));
    EXPECT_EQ(valor("SELECT count(*) FROM Diarios WHERE Codigo = 'R'"), "1");

    conDialogo<TFrmDiarios>([&] { p.AddRecord(); }, [&](TFrmDiarios& dlg) {
        // An empty code is refused as invalid, with the focus kept on the code.
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"Código inválido"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        typeText(dlg.oCodigo, QStringLiteral("1"));
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"Código existente, seleccione otro"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        dlg.oCodigo->clear();
        typeText(dlg.oCodigo, QStringLiteral("b"));
        // A lowercase code is turned to uppercase as it is typed.
        EXPECT_EQ(dlg.oCodigo->GetText(), "B");
        typeText(dlg.oNombre, QStringLiteral("Bancos"));
        screenshot(&dlg, "masterdata_frmdiarios.png");
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    // A journal added here is saved with Sistema 0, so it can later be deleted.
    EXPECT_EQ(valor("SELECT Nombre || '|' || Sistema FROM Diarios WHERE Codigo = 'B'"), "Bancos|0");

    // A journal of the user goes even when entries use it, the person told
    // how many and that they cannot be saved again until it exists.
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                "VALUES (1, 'B', '2024-01-15', '5720000000', 'D', 10, 'x')");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::text("B")));
    ui.answers = {true};
    p.DeleteRecord();
    // The warning counts entries ("1 asiento") and says they cannot be saved again until the
    // journal exists. It then asks, and the yes deletes it.
    EXPECT_EQ(ui.last(), ansi(u8"Atención, el diario B lo usa 1 asiento: no podrá volver a grabarse hasta que el "
                              u8"diario exista de nuevo.\r\n\r\n¿Desea suprimir el tipo de diario seleccionado?"));
    EXPECT_EQ(valor("SELECT count(*) FROM Diarios WHERE Codigo = 'B'"), "0");

    std::string all = reportText(*p.Informe());
    EXPECT_NE(all.find("Listado de tipos de diario"), std::string::npos);
    // Report rows print a system journal's flag as text, here "No" for journal 1.
    EXPECT_NE(all.find("1\nGeneral\nNo\n"), std::string::npos) << all.substr(0, 400);
    EXPECT_NE(all.find("R\nRegularizaci"), std::string::npos);
}

TEST_F(Catalogos, ADescriptionCodeIsStoredWithTwoDigits) {
    // 07 is removed first so a typed 7 can be added as new.
    db->Execute("DELETE FROM Conceptos WHERE Codigo = '07'");
    auto& p = page<TFldConceptos>("Conceptos");
    EXPECT_EQ(p.Caption(), "Conceptos contables");
    screenshot(window.get(), "masterdata_conceptos.png");
    conDialogo<TFrmConceptos>([&] { p.AddRecord(); }, [&](TFrmConceptos& dlg) {
        typeText(dlg.oCodigo, QStringLiteral("00"));
        dlg.oBtnOk->click();
        // 00 is refused as invalid even though it is two digits.
        EXPECT_EQ(ui.last(), ansi(u8"Código inválido"));
        dlg.oCodigo->clear();
        typeText(dlg.oCodigo, QStringLiteral("3"));
        dlg.oBtnOk->click();
        // A typed 3 is found as existing; per codigoConcepto, 3 is padded to 03 before the lookup.
        EXPECT_EQ(ui.last(), ansi(u8"Código existente, seleccione otro"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        dlg.oCodigo->clear();
        typeText(dlg.oCodigo, QStringLiteral("7"));
        typeText(dlg.oNombre, QStringLiteral("Dietas"));
        screenshot(&dlg, "masterdata_frmconceptos.png");
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    // The typed 7 was stored with two digits, 07.
    EXPECT_EQ(valor("SELECT Nombre FROM Conceptos WHERE Codigo = '07'"), "Dietas");
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::text("07")));
    conDialogo<TFrmConceptos>([&] { p.EditRecord(); }, [&](TFrmConceptos& dlg) {
        // In edit the code is disabled, so only the name changes.
        EXPECT_FALSE(dlg.oCodigo->isEnabled());
        dlg.oNombre->clear();
        typeText(dlg.oNombre, QStringLiteral("Dietas y viajes"));
        dlg.oBtnOk->click();
    });
    EXPECT_EQ(valor("SELECT Nombre FROM Conceptos WHERE Codigo = '07'"), "Dietas y viajes");
    std::string all = reportText(*p.Informe());
    EXPECT_NE(all.find("Listado de conceptos contables"), std::string::npos);
    EXPECT_NE(all.find("07\nDietas y viajes\n"), std::string::npos);
}

TEST_F(Catalogos, ALabelInUseIsKeptAndRenamedInEveryEntry) {
    db->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('OBRA1'), ('LIBRE'), ('OTRA')");
    // OBRA1 is used by entries 1 and 2, OTRA by entry 2, and LIBRE by none.
    db->Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (1, 'OBRA1'), (2, 'OBRA1'), (2, 'OTRA')");
    auto usos = [&](const char* e) {
        return valor("SELECT count(*) FROM ApuntesEtiquetas WHERE Etiqueta = ?", {Value::text(e)});
    };
    auto& p = page<TFldEtiquetas>("Etiquetas");
    EXPECT_EQ(p.Caption(), "Etiquetas contables");
    screenshot(window.get(), "masterdata_etiquetas.png");

    ASSERT_TRUE(p.oRSCatalogo.Locate("Nombre", Value::text("OBRA1")));
    ui.answers = {true};
    p.DeleteRecord();
    // A used label is refused with a stop message, even though a yes was queued.
    EXPECT_EQ(ui.messages.back().kind, "stop");
    EXPECT_EQ(ui.last(), ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte, imposible de borrar."));
    ASSERT_TRUE(p.oRSCatalogo.Locate("Nombre", Value::text("LIBRE")));
    p.DeleteRecord();
    // The unused label is deleted after its question, using the same queued yes.
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la etiqueta seleccionada?"));
    EXPECT_EQ(valor("SELECT count(*) FROM Etiquetas WHERE Nombre = 'LIBRE'"), "0");

    // The name may change; a used label asks first. No: nothing changes.
    const std::string pregunta = ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte. ¿Desea continuar?");
    // renombra always starts from OBRA1 and queues the given answer for the question. It then
    // renames through the edit dialog and presses OK.
    auto renombra = [&](const QString& nuevo, bool respuesta) {
        ASSERT_TRUE(p.oRSCatalogo.Locate("Nombre", Value::text("OBRA1")));
        ui.answers = {respuesta};
        conDialogo<TFrmEtiquetas>([&] { p.EditRecord(); }, [&](TFrmEtiquetas& dlg) {
            EXPECT_TRUE(dlg.oNombre->isEnabled());
            dlg.oNombre->clear();
            typeText(dlg.oNombre, nuevo);
            screenshot(&dlg, "masterdata_frmetiquetas.png");
            dlg.oBtnOk->click();
        });
    };
    renombra(QStringLiteral("OBRA2"), false);
    EXPECT_EQ(ui.last(), pregunta);
    // With No both label names stay as they were.
    EXPECT_EQ(valor("SELECT group_concat(Nombre) FROM (SELECT Nombre FROM Etiquetas ORDER BY Nombre)"), "OBRA1,OTRA");
    EXPECT_EQ(usos("OBRA1"), "2");
    // The page still shows two rows: the refused save neither added nor removed one.
    EXPECT_EQ(p.oRSCatalogo.RecCount(), 2);

    // To a name another label has: refused, nothing changes.
    ui.messages.clear();
    renombra(QStringLiteral("OTRA"), true);
    ASSERT_FALSE(ui.messages.empty());
    // Renaming to a name another label has is refused before any entry changes. OBRA1's two uses
    // and OTRA's one stay.
    EXPECT_EQ(ui.last(), "Ya existe una etiqueta con ese nombre");
    EXPECT_EQ(usos("OBRA1"), "2");
    EXPECT_EQ(usos("OTRA"), "1");

    // Yes: the label and every entry's use of it.
    renombra(QStringLiteral("OBRA2"), true);
    EXPECT_EQ(ui.last(), pregunta);
    // With Yes the label and both entries move to OBRA2. OTRA on entry 2 is kept, since only
    // OBRA1's uses are renamed.
    EXPECT_EQ(valor("SELECT group_concat(Nombre) FROM (SELECT Nombre FROM Etiquetas ORDER BY Nombre)"), "OBRA2,OTRA");
    EXPECT_EQ(usos("OBRA1"), "0");
    EXPECT_EQ(usos("OBRA2"), "2");
    EXPECT_EQ(usos("OTRA"), "1");

    // A new label is saved without the question; an empty name is not taken.
    ui.messages.clear();
    conDialogo<TFrmEtiquetas>([&] { p.AddRecord(); }, [&](TFrmEtiquetas& dlg) {
        const int beeps = ui.beeps;
        dlg.oBtnOk->click();
        // An empty name beeps once and keeps the dialog open instead of saving.
        EXPECT_EQ(ui.beeps, beeps + 1);
        EXPECT_TRUE(dlg.isVisible());
        typeText(dlg.oNombre, QStringLiteral("OBRA 3"));  // no blanks in a label
        // The blank is dropped as it is typed, so "OBRA 3" becomes OBRA3.
        EXPECT_EQ(dlg.oNombre->GetText(), "OBRA3");
        dlg.oBtnOk->click();
    });
    // A new label saves without the usage question or any other message.
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(valor("SELECT count(*) FROM Etiquetas WHERE Nombre = 'OBRA3'"), "1");
    EXPECT_NE(reportText(*p.Informe()).find("Listado de etiquetas"), std::string::npos);
}

TEST_F(Catalogos, APaymentMethodHasAtMostThreeInstalments) {
    auto& p = page<TFldFormasDePago>("FormasDePago");
    EXPECT_EQ(p.Caption(), "Formas de pago");
    EXPECT_EQ(p.nImage, 27);
    EXPECT_TRUE(tiene(opciones(), "Establecer como defecto"));
    EXPECT_FALSE(tiene(opciones(), "&Refrescar datos"));
    screenshot(window.get(), "masterdata_formasdepago.png");
    conDialogo<TFrmFormasDePago>([&] { p.AddRecord(); }, [&](TFrmFormasDePago& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Altas de Formas de pago"));
        // Leaving the code or the key empty beeps and keeps the focus.
        int beeps = ui.beeps;
        typeAndTab(dlg.oCodigo, QString());
        // An empty code beeps and keeps the focus. A valid 20 then moves the focus to the agency
        // key.
        EXPECT_EQ(ui.beeps, beeps + 1);
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        typeAndTab(dlg.oCodigo, QStringLiteral("20"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oClaveHacienda);
        QTest::keyClick(dlg.oClaveHacienda, Qt::Key_Tab);
        settle();
        // Leaving the key empty is the second beep, and the focus stays on the key.
        EXPECT_EQ(ui.beeps, beeps + 2);
        EXPECT_EQ(dlg.focusWidget(), dlg.oClaveHacienda);
        typeText(dlg.oClaveHacienda, QStringLiteral("c"));
        // The key is uppercased as it is typed.
        EXPECT_EQ(dlg.oClaveHacienda->GetText(), "C");
        typeText(dlg.oNombre, QStringLiteral("Giro 30-60-90"));
        dlg.oTipo->setCurrentIndex(0);
        // Index 0 of the type combo is saved as TipoEfectoID 1, printed as "Letras de cambio" in
        // the report.
        emit dlg.oTipo->activated(0);
        // More than three instalments cannot be typed.
        dlg.oVencimientos->setFocus();
        for (int i = 0; i < 5; ++i) QTest::keyClick(dlg.oVencimientos, Qt::Key_Up);
        // Five Up presses stop at 3, the most instalments a method may have.
        EXPECT_EQ(dlg.oVencimientos->value(), 3);
        typeAndTab(dlg.oDesplazamiento, QStringLiteral("30"));
        typeAndTab(dlg.oIntervalo, QStringLiteral("30"));
        dlg.oEfectoComercial->click();
        dlg.oEfectoGirado->click();
        screenshot(&dlg, "masterdata_frmformasdepago.png");
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(valor("SELECT ClaveHacienda || '|' || Nombre || '|' || TipoEfectoID || '|' || Vencimientos || '|' || "
                    "Desplazamiento || '|' || Intervalo || '|' || Entrada || EfectoComercial || EfectoGirado "
                    "FROM FormasDePago WHERE FPagoID = 20"),
              "C|Giro 30-60-90|1|3|30|30|011");

    // A code that exists is refused in Spanish, the dialog kept open.
    conDialogo<TFrmFormasDePago>([&] { p.AddRecord(); }, [&](TFrmFormasDePago& dlg) {
        typeText(dlg.oCodigo, QStringLiteral("20"));
        typeText(dlg.oClaveHacienda, QStringLiteral("O"));
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"Ya existe una forma de pago con ese código"));
        // The duplicate code is refused in Spanish before the insert, and the focus goes back to
        // the code.
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        EXPECT_TRUE(dlg.isVisible());
    });
    // The refused add leaves the existing method 20 as it was.
    EXPECT_EQ(valor("SELECT Nombre FROM FormasDePago WHERE FPagoID = 20"), "Giro 30-60-90");
    // Any other refusal of the database is said in Spanish too; its own words go to Error.log.
    db->Execute("CREATE TRIGGER NoFormas BEFORE INSERT ON FormasDePago BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    conDialogo<TFrmFormasDePago>([&] { p.AddRecord(); }, [&](TFrmFormasDePago& dlg) {
        typeText(dlg.oCodigo, QStringLiteral("21"));
        typeText(dlg.oClaveHacienda, QStringLiteral("O"));
        dlg.oBtnOk->click();
    });
    EXPECT_EQ(ui.last().rfind(ansi(u8"Error de grabación:\r\n\r\nLa base de datos no pudo realizar la operación"), 0),
              0u)
        << ui.last();
    // The user sees the Spanish prefix but not the database's own text, which is written to
    // Error.log under the root directory.
    EXPECT_EQ(ui.last().find("bloqueado"), std::string::npos) << ui.last();
    EXPECT_NE(slurp(root.dir.path() / "Error.log").find("bloqueado"), std::string::npos);
    // The trigger is dropped so the later report and tests can write. Method 21 was never added.
    db->Execute("DROP TRIGGER NoFormas");
    EXPECT_EQ(valor("SELECT count(*) FROM FormasDePago WHERE FPagoID = 21"), "0");

    std::string all = reportText(*p.Informe());
    EXPECT_NE(all.find("Listado de formas de pago"), std::string::npos);
    // Two title lines: "Nombre" over "Tipo", and so on.
    EXPECT_NE(all.find("Nombre\nVencimientos\nIntervalo\nTipo\nDesplazamiento\n% Entrada\n"), std::string::npos)
        << all.substr(0, 400);
    // Method 20's row reads: code, name, type text, 3 instalments, 30 and 30 days, and 0 % down
    // payment.
    EXPECT_NE(all.find("20\nGiro 30-60-90\nLetras de cambio\n3\n30\n30\n0\n"), std::string::npos) << all;
}

TEST_F(Catalogos, APaymentMethodAnInvoiceOrABillUsesIsKept) {
    // Method 3 is used by an invoice, and method 4 only by an entry line with no invoice.
    db->Execute("INSERT INTO Facturas (Asiento, Tipo, FPagoID) VALUES (1, 'R', 3)");
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto, FPagoID) "
                "VALUES (2, '1', '2024-01-15', '4300000000', 'D', 10, 'x', 4)");
    auto& p = page<TFldFormasDePago>("FormasDePago");

    // A read-only user: nothing added, deleted or made the default.
    OSRV->setUserReadOnly(true);
    const std::string sinDerechos = ansi(u8"No tiene derechos suficientes para realizar esa acción");
    ASSERT_TRUE(p.oRSCatalogo.Locate("FPagoID", Value::integer(4)));
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), sinDerechos);
    ui.messages.clear();
    p.SetDefault();
    EXPECT_EQ(ui.last(), sinDerechos);
    ui.messages.clear();
    p.AddRecord();
    EXPECT_EQ(ui.last(), sinDerechos);
    conDialogo<TFrmFormasDePago>([&] { p.EditRecord(); }, [&](TFrmFormasDePago& dlg) {
        // Edit still opens the dialog, but with OK disabled, so nothing can be saved.
        EXPECT_FALSE(dlg.oBtnOk->isEnabled());
    });
    OSRV->setUserReadOnly(false);
    // None of the read-only attempts removed method 4.
    EXPECT_EQ(valor("SELECT count(*) FROM FormasDePago WHERE FPagoID = 4"), "1");

    ASSERT_TRUE(p.oRSCatalogo.Locate("FPagoID", Value::integer(3)));
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), "Existen facturas utilizando esa forma de pago, imposible borrarla.");
    EXPECT_EQ(valor("SELECT count(*) FROM FormasDePago WHERE FPagoID = 3"), "1");
    // A bill of the portfolio with no invoice keeps it too: no question, the
    // bill still reads its method.
    ASSERT_TRUE(p.oRSCatalogo.Locate("FPagoID", Value::integer(4)));
    ui.messages.clear();
    p.DeleteRecord();
    // Exactly one message: the bill's refusal comes without a delete question before it.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), "Existen apuntes o efectos de cartera utilizando esa forma de pago (1), imposible borrarla.");
    EXPECT_EQ(valor("SELECT count(*) FROM FormasDePago WHERE FPagoID = 4"), "1");
    // The entry still joins to its method, so the bill keeps reading method 4.
    EXPECT_EQ(valor("SELECT count(*) FROM Apuntes a JOIN FormasDePago f ON f.FPagoID = a.FPagoID"), "1");
    // One nothing uses goes after the question.
    ASSERT_TRUE(p.oRSCatalogo.Locate("FPagoID", Value::integer(5)));
    p.DeleteRecord();
    // Method 5 has no use here, so its question is asked and the queued yes deletes it.
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la forma de pago seleccionada?"));
    EXPECT_EQ(valor("SELECT count(*) FROM FormasDePago WHERE FPagoID = 5"), "0");
}

// "Establecer como defecto" writes every method of the company, whatever
// the grid's search shows.
TEST_F(Catalogos, TheDefaultsAreEveryRowWhateverTheGridShows) {
    auto& p = page<TFldFormasDePago>("FormasDePago");
    const std::string todas = valor("SELECT count(*) FROM FormasDePago");
    // A filter on column 1 narrows the grid. The two checks below make sure rows are really hidden
    // and some remain.
    p.oBrowse->SetColumnFilter(1, "a");
    ASSERT_LT(p.oRSCatalogo.RecCount(), std::stol(todas));
    ASSERT_GT(p.oRSCatalogo.RecCount(), 0);
    // A row added after the page loaded must be written too, so the defaults come from the table
    // and not from the grid's rows.
    db->Execute("INSERT INTO FormasDePago (FPagoID, Nombre) VALUES (90, 'Nueva')");
    ui.answers = {true};
    p.SetDefault();
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    auto general = OSRV->NuevaConexion(pathToAnsi(root.dir.path() / "Data" / "General.db"));
    ASSERT_TRUE(general->Connect());
    // General.db under Data gets every method plus the new one, and method 1 keeps its name
    // "Contado".
    EXPECT_EQ(general->QueryValue("SELECT count(*) FROM FormasDePago").asInteger(), std::stol(todas) + 1);
    EXPECT_EQ(general->QueryValue("SELECT Nombre FROM FormasDePago WHERE FPagoID = 1").asText(), "Contado");
}

TEST_F(Catalogos, EveryPageAndDialogHasItsHelpSection) {
    // The manual is read from the source tree, and an empty read fails at once.
    std::string html = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    std::set<int> ids;
    // The first four characters of each registered name are dropped before it is created. Pages
    // and dialogs with help id 0 add nothing.
    for (const std::string& cls : registeredPages())
        if (std::unique_ptr<TTabsFolderPage> p{createPage(cls.substr(4), nullptr)}; p && p->nHelpId) ids.insert(p->nHelpId);
    for (const std::string& cls : registeredDialogs())
        if (std::unique_ptr<TForm> d{createDialog(cls.substr(4), nullptr)}; d && d->nHelpId) ids.insert(d->nHelpId);
    // These five ids must be among those the pages and dialogs carry.
    for (int id : {103020, 104000, 104010, 104030, 104050}) EXPECT_TRUE(ids.count(id)) << id;
    // Every collected id needs an anchor with that name in the manual.
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
}

}  // namespace
}  // namespace tallyra::test
