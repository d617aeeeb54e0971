// The collections and payments page, the cash-basis payment dialogs and the
// withholdings register on the program's main window, driven as a user does:
// a partial collection of a cash-basis invoice typed from the daily journal;
// the invoice's "Pagos" with a record added and one whose payment method has
// a gap before its code; a withholding typed by hand, the book previewed and
// its PDF read back; the payee keys; the bank mode; the help sections; and
// screenshots of every page and dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <set>

#include "entries/entriesclasses.h"
#include "entries/fldapuntes.h"
#include "entries/tasientocontable.h"
#include "framework/browse.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "invoices/fldcobropago.h"
#include "invoices/fldfactura.h"
#include "invoices/fldretenciones.h"
#include "invoices/frmcriteriocaja.h"
#include "invoices/invoicesclasses.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/masterdata_ui_support.h"
#include "services/contaservicios.h"
#include "shell/menutable.h"
#include "shell/windowfuncs.h"
#include "test_support/files.h"
#include "test_support/readback.h"

using namespace tallyra;

namespace {

// Invoice description given to the invoice built by factura(); it is kept as a constant so every
// test compares the same string.
const std::string kFactura123 = ansi(u8"N/ Factura Nº 123 de ACME");

// Fixture for these tests. It builds on the master-data window fixture and registers the entries
// and invoices classes, so their pages and dialogs can later be created by name. It then writes
// the company settings, third parties and bank that every test here relies on.
class Cobros : public test::MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        // A fatal failure in the base SetUp leaves no usable window or database, so the script
        // below is skipped.
        if (HasFatalFailure()) return;
        registerEntriesClasses();
        registerInvoicesClasses();
        // Sets journals 2 and 3 for issued and received invoices and sets the collection account
        // 5720000000 and expenses account 6260000000; the cobro/pago dialog proposes these two
        // accounts. Customer 8 (ACME) and supplier 7 (Asesores) are added; supplier 7 has
        // withholding key G and subkey 01, which the book prints as "G-01". Bank 1 has account
        // 5720000000 and the IBAN pieces that the payment dialog formats.
        ASSERT_TRUE(db->ExecuteScript(
            "UPDATE Config SET DiarioFacEmi = '2', DiarioFacRec = '3', TipIvaEmi = 1, TipIvaRec = 6, AsientoID = 0, "
            "CtaCobPag = '5720000000', CtaGtosCobPag = '6260000000';"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'ACME SL', 'D'), "
            "('4000000007', 'Asesores SL', 'H');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Cliente, CuentaCliente, ClaveIrpf, SubClaveIrpf) VALUES "
            "(8, 'ACME SL', 'B11111111', 1, '4300000001', '', '');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Proveedor, CuentaProveedor, ClaveIrpf, SubClaveIrpf) VALUES "
            "(7, 'Asesores SL', 'B33333333', 1, '4000000007', 'G', '01');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco Uno', 'ES76', '0049', '1500', '05', '1234567892', '5720000000');"));
        // The script changed the Config row behind the service's recordset, so the recordset is
        // re-read before any test uses the new values.
        ASSERT_TRUE(OSRV->oRSConfig().Refresh());
    }
    // An issued cash-basis invoice of 1,000.00 (826.45 + 21 %) of ACME dated 1 March.
    std::int64_t factura() {
        // Bases and VAT add up: 826.45 + 173.55 = 1,000.00, the single instalment due on 31 March.
        auto f = OSRV->NuevaFactura();
        f->cTipo = "R";
        f->cDocum = "123";
        f->nSujeto = 8;
        f->cCtaSujeto = "4300000001";
        f->cConcepto = kFactura123;
        f->dFecha = dayNumber(2024, 3, 1);
        f->cTrasCta1 = "7000000000";
        f->nTrasImp1 = 826.45;
        f->nCodIva1 = 1;
        f->nBase1 = 826.45;
        f->nIva1 = 173.55;
        f->nFPagoID = 2;
        f->nPago1 = 1000;
        f->dVto1 = dayNumber(2024, 3, 31);
        // Marks the invoice as cash basis. The collection test relies on this when it expects a
        // CriterioCaja row, and the payments test relies on it when it expects the "Pagos" button
        // to be enabled.
        f->lCriterCaja = true;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(f->GrabarFactura()) << OSRV->cErrorMsg;
        return f->nAsiento;
    }
    template <class Page>
    Page* actual() {
        // qobject_cast yields nullptr when the current tab is another kind of page, which the
        // callers assert against.
        return qobject_cast<Page*>(window->oFolder->currentWidget());
    }
};

// Collections and payments ------------------------------------------------------------------------------------

TEST_F(Cobros, APartialCollectionTypedFromTheDailyJournal) {
    const std::int64_t fac = factura();
    auto& diario = page<TFldApuntes>("Apuntes");
    activa();
    // The option is clicked on the daily journal's maintenance list, so the new page is opened
    // from that journal.
    ASSERT_TRUE(window->oExpBar->oOpManten->Click(ansi(u8"Añadir &cobro/pago")));
    TFldCobroPago* p = actual<TFldCobroPago>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fromQString(p->windowTitle()), "Asiento de cobro o pago");
    // The collection page opens in the tab right after the journal it was launched from.
    EXPECT_EQ(window->oFolder->indexOf(p), window->oFolder->indexOf(&diario) + 1);
    EXPECT_EQ(p->oEdBanco->GetText(), "5720000000");
    EXPECT_EQ(p->oEdCtaGastos->GetText(), "6260000000");
    // OK stays disabled until the marked amounts match the typed amount, and so does Conciliar.
    EXPECT_FALSE(p->oBtnOk->isEnabled());
    EXPECT_FALSE(p->oBtnConciliar->isEnabled());
    ASSERT_EQ(test::currentFocus(), p->oCboTipo);

    tecla(Qt::Key_Tab);
    ASSERT_EQ(test::currentFocus(), p->oDatFecha);
    escribe("15-04-2024");
    p->oEdImporte->setFocus();
    escribe("600");
    // Leaving the amount field searches the pending due dates by that amount. The only one is
    // 1,000, so a search for 600 finds no rows.
    tecla(Qt::Key_Tab);  // the search by amount: nothing of 600
    EXPECT_EQ(p->oCobro->oRSMain.RecCount(), 0);
    // Listing by the account type instead brings up ACME's single 1,000 due date.
    p->oBtnCuentasTipo->click();
    settle();
    ASSERT_EQ(p->oCobro->oRSMain.RecCount(), 1);
    EXPECT_EQ(fromQString(p->oNomCta->text()), "4300000001: ACME SL");
    // Chosen with the space bar, then "&Editar" types the part settled.
    p->oGrid->setFocus();
    // Space toggles PUNTEO on the row. Sum 1,000 against the typed 600 gives a difference of 600 −
    // 1,000 = −400.
    tecla(Qt::Key_Space);
    EXPECT_TRUE(p->oCobro->oRSMain.FieldGet("PUNTEO").deref().asLogical());
    EXPECT_EQ(fromQString(p->oSuma->text()), "1.000,00");
    EXPECT_EQ(fromQString(p->oDiferencia->text()), "-400,00");
    EXPECT_FALSE(p->oBtnOk->isEnabled());
    // "Editar" opens the amount cell of the marked row. Typing 600 there makes the settled part
    // equal the typed amount, so OK becomes enabled and the description says "(parcial)".
    p->oBtnEditar->click();
    settle();
    ASSERT_TRUE(p->oGrid->IsEditing());
    escribe("600");
    tecla(Qt::Key_Return);
    EXPECT_EQ(fromQString(p->oSuma->text()), "600,00");
    EXPECT_EQ(fromQString(p->oDiferencia->text()), "0,00");
    EXPECT_EQ(p->oEdConcepto->GetText(), "N/ Cobro Fra. 123 (parcial) de 4300000001");
    EXPECT_TRUE(p->oBtnOk->isEnabled());
    p->resize(1100, 700);
    settle();
    screenshot(p, "invoices_cobropago.png");

    pulsa(Qt::Key_A);
    // No message may have been shown by the time the entry is saved.
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // The collection entry takes the number right after the invoice's own entry.
    const std::string cobro = std::to_string(fac + 1);
    EXPECT_EQ(valor("SELECT group_concat(Cuenta || ' ' || Tipo || ' ' || round(Importe, 2) || ' ' || Punteo, '; ') "
                    "FROM Apuntes WHERE Asiento = " + cobro),
              "4300000001 H 1000.0 1; 4300000001 D 400.0 0; 5720000000 D 600.0 0");
    // The cash-basis split is proportional to the part paid, 600 of 1,000: base 826.45 × 0.6 =
    // 495.87 and VAT 173.55 × 0.6 = 104.13, which add up to 600.
    EXPECT_EQ(valor("SELECT BasePago || '|' || IvaPago FROM CriterioCaja WHERE AsientoPag = " + cobro),
              "495.87|104.13");
    // Ready for the next one; the daily journal it came from was refreshed.
    EXPECT_EQ(p->oEdImporte->GetValue(), 0.0);
    EXPECT_EQ(p->oCobro->oRSMain.RecCount(), 0);
    EXPECT_EQ(test::currentFocus(), p->oDatFecha);
    // The date is kept for the next collection, while the amount and the rows are cleared.
    EXPECT_EQ(p->oDatFecha->GetDate(), dayNumber(2024, 4, 15));
    p->Close();
    settle();
}

// The amount cell takes the key that opens it: "600" typed straight into
// it, at a person's pace, settles 600,00.
TEST_F(Cobros, AnAmountTypedStraightIntoTheGridKeepsItsFirstDigit) {
    factura();
    page<TFldApuntes>("Apuntes");
    activa();
    ASSERT_TRUE(window->oExpBar->oOpManten->Click(ansi(u8"Añadir &cobro/pago")));
    TFldCobroPago* p = actual<TFldCobroPago>();
    ASSERT_NE(p, nullptr);
    p->oDatFecha->setFocus();
    escribe("15-04-2024");
    p->oEdImporte->setFocus();
    escribe("600");
    tecla(Qt::Key_Tab);
    p->oBtnCuentasTipo->click();
    settle();
    ASSERT_EQ(p->oCobro->oRSMain.RecCount(), 1);
    p->oGrid->setFocus();
    tecla(Qt::Key_Space);
    // Column 3 is the amount cell; the same index is read back below.
    ASSERT_TRUE(p->oGrid->GoToCell(0, 3));
    // Typed at a person's pace straight into the closed cell. If the key that opens the editor
    // were lost, the cell would end up with 00 instead of 600.
    test::typeIntoFocus(QStringLiteral("600"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(p->oGrid->model()->index(0, 3).data().toString(), QStringLiteral("600,00"));
    EXPECT_EQ(fromQString(p->oSuma->text()), "600,00");
    EXPECT_EQ(fromQString(p->oDiferencia->text()), "0,00");
}

TEST_F(Cobros, InBankModeTheEntryGoesToTheHostingDialog) {
    factura();
    // Built on its own without the main window; EnsureCreated builds its widgets before
    // DesdeBancos fills them.
    TFldCobroPago p;
    p.EnsureCreated();
    std::shared_ptr<TAsientoContable> recibido;
    bool cancelado = false;
    // The callbacks capture these locals by reference; both live as long as p in this scope.
    p.OnBancoAceptar = [&](std::shared_ptr<TAsientoContable> a) { recibido = std::move(a); };
    p.OnBancoCancelar = [&] { cancelado = true; };
    MovimientoBanco m;
    m.fecha = dayNumber(2024, 4, 15);
    m.cuenta = "5720000000";
    m.importe = 1000;
    m.ingreso = true;
    ASSERT_TRUE(p.DesdeBancos(m));
    EXPECT_EQ(fromQString(p.windowTitle()), "Cobro");
    // In bank mode the movement fixes the direction and the bank account, so those controls are
    // locked.
    EXPECT_FALSE(p.oRadCobro->isEnabled());
    EXPECT_FALSE(p.oEdBanco->isEnabled());
    ASSERT_EQ(p.oCobro->oRSMain.RecCount(), 1);
    p.BtnConciliarClick();
    ASSERT_TRUE(p.oBtnOk->isEnabled());
    const std::string antes = valor("SELECT COUNT(*) FROM Apuntes");
    p.oBtnOk->click();
    ASSERT_NE(recibido, nullptr);
    EXPECT_EQ(recibido->NumLineas(), 2);
    // In bank mode accepting only hands the two-line entry to OnBancoAceptar; no journal line is
    // written.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes"), antes);
    p.oBtnCancel->click();
    EXPECT_TRUE(cancelado);
}

// Cash-basis payments -------------------------------------------------------------------------------------------

TEST_F(Cobros, TheInvoicesPaymentsAreKeptInTheirDialogs) {
    const std::int64_t fac = factura();
    // Stores one payment of 121 dated 1 April. It is read back below as base 100 and VAT 21.
    ASSERT_EQ(OSRV->NuevoCriterioCaja(fac, dayNumber(2024, 4, 1), 121, 0, ""), TContaServicios::ResultadoCaja::Grabado);
    // Payment methods with gaps in their codes; the stored payment is of method 5.
    db->Execute("DELETE FROM FormasDePago WHERE FPagoID NOT IN (1, 2, 5)");
    db->Execute("UPDATE CriterioCaja SET FPagoID = 5");
    activa();
    ASSERT_TRUE(EDITASIENTO(fac));
    TFldFactura* f = actual<TFldFactura>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->oBtnCriterioCaja->isEnabled());

    bool visto = false;
    // Each whenModal handler is registered before the action that opens the modal, since that
    // modal's exec blocks until the handler closes it. The nested handlers follow the same order.
    test::whenModal([&](QWidget* w) {
        auto* lista = qobject_cast<TFrmCriterioCaja*>(w);
        ASSERT_NE(lista, nullptr);
        visto = true;
        EXPECT_EQ(fromQString(lista->windowTitle()), "Pagos por criterio de caja");
        ASSERT_EQ(lista->oPagos->oRS.RecCount(), 1);
        EXPECT_EQ(lista->oPagos->nAsientoFac, fac);
        EXPECT_EQ(lista->oPagos->cIvaTipo, "R");
        // The stored method, third in a list of 1, 2 and 5, is shown and kept.
        test::whenModal([](QWidget* e) {
            auto* ed = qobject_cast<TFrmEdiCriterioCaja*>(e);
            ASSERT_NE(ed, nullptr);
            // The stored method 5 is shown by its code even though it is third in the list.
            EXPECT_EQ(fromQString(ed->oCboFPago->currentText()), ansi(u8"5: Transf. 90 días"));
            EXPECT_EQ(ed->oCboTipoIva->currentIndex(), 0);
            ed->oBtnOk->click();
        });
        lista->oActEditar->trigger();
        // Accepting the edit marks the payments list as modified even though nothing was changed.
        EXPECT_TRUE(lista->oPagos->lModificado);
        // A payment added by hand: 100 at 21 %.
        test::whenModal([](QWidget* e) {
            auto* ed = qobject_cast<TFrmEdiCriterioCaja*>(e);
            ASSERT_NE(ed, nullptr);
            EXPECT_EQ(fromQString(ed->windowTitle()), "Altas de Pago por criterio de caja");
            EXPECT_EQ(ed->oEdAsientoPag->GetValue(), 0.0);
            ed->activateWindow();
            // The editor must be the active window before keystrokes can reach its fields.
            ASSERT_TRUE(test::waitActive(ed));
            ed->oEdBase->setFocus();
            ed->oEdBase->selectAll();
            // Typing base 100 at the invoice's 21 % fills VAT 21 and a total of 100 + 21 = 121,00.
            test::typeText(ed->oEdBase, QStringLiteral("100"));
            EXPECT_EQ(ed->oEdIva->GetValue(), 21.0);
            EXPECT_EQ(fromQString(ed->oLblTotal->text()), "121,00");
            // The IBAN is typed in lowercase without spaces, then shown uppercased in groups and
            // stored without spaces, as the query below reads it.
            test::typeAndTab(ed->oEdCuenta, QStringLiteral("es7600491500051234567892"));
            EXPECT_EQ(ed->oEdCuenta->GetText(), "ES76 0049 1500 05 1234567892");
            screenshot(ed, "invoices_edicriteriocaja.png");
            ed->oBtnOk->click();
        });
        lista->oActAnadir->trigger();
        EXPECT_EQ(lista->oPagos->oRS.RecCount(), 2);
        lista->resize(1000, 420);
        screenshot(lista, "invoices_criteriocaja.png");
        lista->oActAceptar->trigger();
    });
    f->oBtnCriterioCaja->click();
    settle();
    EXPECT_TRUE(visto);
    EXPECT_EQ(valor("SELECT group_concat(FPagoID || ' ' || round(BasePago, 2) || ' ' || round(IvaPago, 2) || ' ' || "
                    "CuentaBancaria, '; ') FROM CriterioCaja ORDER BY CriterioCajaID"),
              "5 100.0 21.0 ; 1 100.0 21.0 ES7600491500051234567892");

    // Cancelled after a deletion: the stored rows stay.
    test::whenModal([](QWidget* w) {
        auto* lista = qobject_cast<TFrmCriterioCaja*>(w);
        ASSERT_NE(lista, nullptr);
        lista->oBrowse->setFocus();
        // Delete removes the row only from the dialog's list; Cancel then discards it.
        QTest::keyClick(lista->oBrowse, Qt::Key_Delete);
        EXPECT_EQ(lista->oPagos->oRS.RecCount(), 1);
        lista->oActCancelar->trigger();
    });
    // The queued yes answers the confirmation that the deletion asks for.
    ui.answers = {true};
    f->oBtnCriterioCaja->click();
    settle();
    // Both stored payments remain because the dialog was cancelled.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CriterioCaja"), "2");
    f->Close();
}

// Withholdings -----------------------------------------------------------------------------------------------

TEST_F(Cobros, AWithholdingTypedByHandAndTheBook) {
    auto& p = page<TFldRetenciones>("Retenciones");
    EXPECT_EQ(fromQString(p.windowTitle()), "Retenciones");
    EXPECT_EQ(opciones(),
              (std::vector<std::string>{ansi(u8"&Añadir"), "&Editar", "&Suprimir", "&Buscar", "Ir al primer registro",
                                        ansi(u8"Ir al último registro"), "&Imprimir listado",
                                        "&Previsualizar listado", "Exportar a E&xcel", ansi(u8"Aeat-Liquidación"),
                                        "Aeat-190", "Aeat-180", "&Refrescar datos", "A&yuda",
                                        ansi(u8"Cerrar pesta&ña")}));
    activa();
    // The browse must have focus for Insert to open the new-record dialog.
    p.oBrowse->setFocus();
    bool visto = false;
    test::whenModal([&](QWidget* w) {
        auto* d = qobject_cast<TFrmRetencion*>(w);
        ASSERT_NE(d, nullptr);
        visto = true;
        EXPECT_EQ(fromQString(d->windowTitle()), "Altas de Retenciones");
        EXPECT_TRUE(d->oLblAuto->isVisible());
        EXPECT_EQ(d->oRadTipo->GetOption(), 1);
        // Accepted empty: the number is taken, the third party is asked for.
        d->oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"Sujeto inválido"));
        EXPECT_EQ(d->oEdAsiento->GetValue(), -1.0);
        EXPECT_FALSE(d->oLblAuto->isVisible());
        test::typeAndTab(d->oDatFecha, QStringLiteral("20-02-2024"));
        test::typeAndTab(d->oEdSujeto, QStringLiteral("7"));
        settle();
        EXPECT_EQ(fromQString(d->oLblNombre->text()), "Asesores SL");
        test::typeAndTab(d->oEdBase, QStringLiteral("1000"));
        test::typeAndTab(d->oEdPorcen, QStringLiteral("15"));
        settle();
        // The quota is base × percentage: 1,000 × 15 % = 150.
        EXPECT_EQ(d->oEdCuota->GetValue(), 150.0);
        screenshot(d, "invoices_retencion.png");
        d->oBtnOk->click();
    });
    // Insert opens the dialog handled by the whenModal above.
    tecla(Qt::Key_Insert);
    ASSERT_TRUE(visto);
    EXPECT_EQ(valor("SELECT Asiento || '|' || Tipo || '|' || Fecha || '|' || Sujeto || '|' || BaseIrpf || '|' || "
                    "PorIrpf || '|' || CuotaIrpf FROM Retenciones"),
              "-1|1|2024-02-20|7|1000.0|15.0|150.0");
    ASSERT_EQ(p.oLista->oRSMain.RecCount(), 1);
    // Only the first 11 characters, the length of "Asesores SL", are compared.
    EXPECT_EQ(p.oLista->oRSMain.FieldGet("Nombre").deref().asText().substr(0, 11), "Asesores SL");
    // The key G comes from supplier 7's ClaveIrpf.
    EXPECT_EQ(p.oLista->oRSMain.FieldGet("Clave").deref().asText(), "G");
    p.resize(1000, 450);
    screenshot(&p, "invoices_retenciones.png");

    // Aeat-180 is for a later version; Aeat-190 opens the model's dialog by name.
    TOptionList* procesos = window->oExpBar->oOpProcs;
    ui.messages.clear();
    ASSERT_TRUE(procesos->Click("Aeat-180"));
    EXPECT_EQ(ui.last(), ansi(u8"Disponible en próxima revisión de Tallyra"));
    ASSERT_TRUE(procesos->Click("Aeat-190"));
    // Aeat-190 only shows the pending message here.
    EXPECT_EQ(ui.last(), msgPendiente());

    // The book: previewed from the page with its type and dates, the third
    // quarter chosen by its link, then the first; the PDF read back.
    visto = false;
    test::whenModal([&](QWidget* w) {
        auto* d = qobject_cast<TFrmRetencionesPrint*>(w);
        ASSERT_NE(d, nullptr);
        visto = true;
        EXPECT_EQ(fromQString(d->windowTitle()), ansi(u8"Previsualización de retenciones"));
        EXPECT_TRUE(d->oRadPagar->isChecked());
        // The key range defaults from "A " to "Y". The book echoes it as "Claves: A -- Y".
        EXPECT_EQ(fromQString(d->oCboClaveIni->currentText()), "A ");
        EXPECT_EQ(fromQString(d->oCboClaveFin->currentText()), "Y");
        // The third-quarter link sets 1 July to 30 September. The first quarter is chosen next, so
        // the 20 February withholding falls inside the range.
        d->oLnkTrimestre[2]->linkActivated(QStringLiteral("3"));
        EXPECT_EQ(d->oDatIni->GetDate(), dayNumber(2024, 7, 1));
        EXPECT_EQ(d->oDatFin->GetDate(), dayNumber(2024, 9, 30));
        d->oLnkTrimestre[0]->linkActivated(QStringLiteral("1"));
        screenshot(d, "invoices_retencionesprint.png");

        // The book is also built straight from the dialog's criteria and written to PDF,
        // independently of the preview.
        const CriteriosLibroRetenciones c = d->Criterios();
        auto rep = InformeRetenciones(FilasLibroRetenciones(*OSRV, c), c, empresaInforme(), false);
        const auto pdf = test::outputDir() / "invoices_libro_retenciones.pdf";
        ASSERT_TRUE(reportToPdf(*rep, pathToAnsi(pdf)));
        std::vector<std::string> paginas = test::pdfPages(pdf);
        ASSERT_EQ(paginas.size(), 1u);
        const std::string& t = paginas[0];
        // The book's header, key totals and the supplier's line. The line shows base 1.000,00 and
        // quota 150,00.
        for (const char* s : {"*** LIBRO DE RETENCIONES A PAGAR ***", "Claves: A -- Y", "Clave: G (Perceptores: 1)",
                              "Clave-SubClave: G-01", "7: Asesores SL (B33333333)", "1.000,00", "150,00"})
            EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
        EXPECT_NE(t.find(test::u8s(u8"Sujetos: Primero -- Último )")), std::string::npos) << t;
        // Renders the PDF's page as a PNG next to the other screenshots.
        test::run("pdftoppm -png -r 60 -singlefile " + test::quote(pdf) + " " +
                  test::quote(test::outputDir() / "invoices_libro_retenciones"));

        // "Aceptar" previews it; the preview is closed again.
        test::whenModal([](QWidget* v) {
            // Other modals may appear too, so only a report preview is checked and closed.
            if (auto* pv = dynamic_cast<ReportPreviewDialog*>(v)) {
                EXPECT_EQ(pv->pageCount(), 1);
                pv->reject();
            }
        });
        d->oBtnOk->click();
    });
    // The print dialog is opened from the page's process options.
    ASSERT_TRUE(window->oExpBar->oOpProcs->Click("&Previsualizar listado"));
    EXPECT_TRUE(visto);

    // Deleting asks first.
    activa();
    p.oBrowse->setFocus();
    // Answers yes to the deletion question checked below.
    ui.answers = {true};
    QTest::keyClick(p.oBrowse, Qt::Key_Delete);
    settle();
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la retención seleccionada?"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Retenciones"), "0");
    EXPECT_EQ(p.oLista->oRSMain.RecCount(), 0);
}

TEST_F(Cobros, ThePayeeKeysAndTheirSubkeys) {
    // The dialog is created through the name registry, the same way the help-section test creates
    // it.
    std::unique_ptr<TForm> d{createDialog("PercepInfo", window.get())};
    auto* info = dynamic_cast<TFrmPercepInfo*>(d.get());
    ASSERT_NE(info, nullptr);
    info->EnsureCreated();
    EXPECT_EQ(fromQString(info->windowTitle()), ansi(u8"Información sobre tipo de perceptores"));
    ASSERT_GT(info->oClaves->rowCount(), 10);
    EXPECT_EQ(fromQString(info->oClaves->item(0, 0)->text()), "A");
    // The first key, A, is current and has no subkeys.
    EXPECT_EQ(info->oSubClaves->rowCount(), 0);  // key A has no subkeys
    int g = -1;
    for (int i = 0; i < info->oClaves->rowCount(); ++i)
        if (info->oClaves->item(i, 0)->text() == QStringLiteral("G")) g = i;
    ASSERT_GE(g, 0);
    // Selecting G's row fills the subkey table, whose first entry is "01".
    info->oClaves->setCurrentCell(g, 1);
    ASSERT_GE(info->oSubClaves->rowCount(), 3);
    EXPECT_EQ(fromQString(info->oSubClaves->item(0, 0)->text()), "01");
    info->resize(800, 600);
    info->show();
    settle();
    screenshot(info, "invoices_percepinfo.png");
    info->close();
}

TEST_F(Cobros, EveryPageAndDialogHasItsHelpSection) {
    // Reads the help file from the source tree; an empty read fails the test before the anchors
    // are searched.
    std::string html = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    std::set<int> ids;
    for (const char* p : {"CobroPago", "Retenciones"}) {
        std::unique_ptr<TTabsFolderPage> page{createPage(p, nullptr)};
        ASSERT_NE(page, nullptr) << p;
        ids.insert(page->nHelpId);
    }
    for (const char* f : {"CriterioCaja", "EdiCriterioCaja", "Retencion", "RetencionesPrint", "PercepInfo"}) {
        std::unique_ptr<TForm> dlg{createDialog(f, window.get())};
        ASSERT_NE(dlg, nullptr) << f;
        ids.insert(dlg->nHelpId);
    }
    // A set is used, so any two pages or dialogs sharing a help id would leave fewer than the
    // seven distinct ids expected.
    EXPECT_EQ(ids, (std::set<int>{201220, 201025, 201026, 201230, 201231, 201232, 201233}));
    // Each id must appear as an anchor name in the help HTML.
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
}

}  // namespace
