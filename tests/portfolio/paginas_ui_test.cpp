// The portfolio's pages offscreen in the program's main window, driven as a
// user drives them: a drawn bill accepted from the page, the effect dialog
// with its next-state chooser (a collection at a bank, the due date then
// closed to edits), the chooser refusing a collection without a bank, the
// merge of a returned bill typed from the customer's code, the remittances
// page with a transfer remittance whose bank is changed, sent, then paid and
// expired in one step, deletions and a missing bank, and the portfolio
// report read back from its spreadsheet and its PDF.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportprint.h"
#include "masterdata/busquedas.h"
#include "masterdata/masterdata_ui_support.h"
#include "portfolio/fldcobrospagos.h"
#include "portfolio/fldremesas.h"
#include "portfolio/frmremesasnorma34.h"
#include "portfolio/portfolioclasses.h"
#include "portfolio/tefecto.h"
#include "portfolio/tremesa.h"
#include "test_support/files.h"
#include "test_support/readback.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

const std::int32_t k1Marzo = dayNumber(2024, 3, 1);
const std::int32_t k1Abril = dayNumber(2024, 4, 1);

// Counts the selectors that would have opened; each is left without a choice.
struct SelectorContado : Selectores {
    int veces = 0;
    // Answers no account, so a caller that fell back on the selector gets nothing chosen.
    std::optional<std::pair<std::string, std::string>> SelCuenta(TContaServicios&, const SelCuentaPeticion&) override {
        ++veces;
        return std::nullopt;
    }
    // The empty Record stands for no third party picked.
    Record SelTercero(TContaServicios&, const SelTerceroPeticion&) override {
        ++veces;
        return {};
    }
};

// Each test gets the portfolio classes registered and a small ledger seeded, then builds its own
// entries with efecto and moves them with pasa before opening a page.
class PaginasCarteraUi : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        // A fatal failure in the base setup leaves db or window unusable, so nothing below may
        // run.
        if (HasFatalFailure()) return;
        // Called before any test opens a portfolio page or creates a portfolio dialog by name.
        registerPortfolioClasses();
        // Seeds customer account 4300000001, supplier account 4000000001 and bank account
        // 5720000001. Banks 1 and 2 differ only in name and account number, and both post to
        // 5720000001. Third party 8 is both customer and supplier, with its own bank details.
        // Payment form 50 has one due date and EfectoGirado 1. Form 52 has two due dates 30 days
        // apart. One script, so the whole setup fails on any error.
        ASSERT_TRUE(db->ExecuteScript(
            "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente Uno', 'D'), "
            "('4000000001', 'Proveedor Uno', 'H'), ('5720000001', 'Banco Uno', 'D');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco Uno', 'ES91', '2100', '0418', '45', '0200051332', '5720000001'), "
            "(2, 'Banco Dos', 'ES91', '2100', '0418', '45', '0200051333', '5720000001');"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente, Proveedor, CuentaProveedor, BcoIban, "
            "BcoCod, BcoSuc, BcoDC, BcoCta, Swift) VALUES (8, 'Cliente Uno', 1, '4300000001', 1, '4000000001', "
            "'ES76', '2077', '0024', '00', '3102575766', 'CVALESVVXXX');"
            "INSERT INTO FormasDePago (FPagoID, Nombre, TipoEfectoID, Vencimientos, Desplazamiento, Intervalo, "
            "Entrada, EfectoComercial, EfectoGirado) VALUES (50, 'Letra girada', 1, 1, 0, 0, 0, 1, 1), "
            "(52, 'Dos plazos', 3, 2, 30, 30, 0, 1, 0);"));
        // The window gets a fixed size before activa, so the pages open at the same size on every
        // run.
        window->resize(1200, 720);
        activa();
    }

    // An invoice's effect line on the account (third party 8) and its
    // counterpart; answers the line's id.
    std::int64_t efecto(const std::string& cuenta, double importe, std::int64_t fpago, int estado = 0) {
        // An account starting with 43 is treated as a collection: the line is debited and its
        // counterpart 7000000000 credited. Any other account, such as 4000000001, is a payment:
        // credited, with 6000000000 debited.
        const bool cobro = cuenta.rfind("43", 0) == 0;
        // The next entry number after the highest in Apuntes, or 1 on an empty table, so each call
        // makes its own two-line entry.
        const std::int64_t asiento = db->QueryValue("SELECT IFNULL(MAX(Asiento), 0) + 1 FROM Apuntes").asInteger();
        const Value n = Value::integer(asiento), f = Value::date(k1Marzo);
        // Only this line carries a payment form, due date k1Abril, state and third party 8, which
        // is what the portfolio lists.
        db->Execute(
            "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, FPagoID, FecVencim, "
            "EstadoID, TerceroID) VALUES (?, '1', ?, ?, 'Factura', ?, ?, 1, ?, ?, ?, 8)",
            {n, f, Value::text(cuenta), Value::text(cobro ? "D" : "H"), Value::number(importe),
             Value::integer(fpago), Value::date(k1Abril), Value::integer(estado)});
        // Read before the counterpart insert, which would move LastInsertRowId to the second line.
        const std::int64_t id = db->LastInsertRowId();
        // The balancing line has the same amount on the opposite side, with no payment form, due
        // date or state.
        db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva) "
                    "VALUES (?, '1', ?, ?, 'Factura', ?, ?, 1)",
                    {n, f, Value::text(cobro ? "7000000000" : "6000000000"), Value::text(cobro ? "H" : "D"),
                     Value::number(importe)});
        return id;
    }
    // Applies each (from, to) pair in order. NuevoEstado takes the new state before the old, dated
    // k1Abril with 1 as its last argument. For example, {{0,1},{1,4},{4,6}} takes an effect from 0
    // to 6 by way of 1 and 4. The ASSERT returns from pasa on the first refused change and reports
    // the effect's cError; the remaining pairs are left undone.
    void pasa(std::int64_t id, std::initializer_list<std::pair<int, int>> cambios) {
        TEfecto e(*OSRV, id);
        for (auto [viejo, nuevo] : cambios) ASSERT_TRUE(e.NuevoEstado(nuevo, viejo, k1Abril, Value::integer(1))) << e.cError;
    }
    int estado(std::int64_t id) {
        // Reads EstadoID straight from Apuntes, so a check sees what a dialog stored, not what a
        // page shows.
        return static_cast<int>(
            db->QueryValue("SELECT EstadoID FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asInteger());
    }
    static std::string celda(TBrowse* b, int fila, int columna) {
        // The text the browse model displays, e.g. amounts with a comma decimal such as "100,00".
        return fromQString(b->model()->index(fila, columna).data().toString());
    }
    // Looks the caption up in the expansion bar's "other" options list. A caption not found
    // records a non-fatal failure and reads as disabled.
    bool opcionActiva(const std::string& caption) {
        TOptionList* o = window->oExpBar->oOpOther;
        const std::vector<std::string> c = o->Captions();
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i] == caption) return o->item(static_cast<int>(i))->flags() & Qt::ItemIsEnabled;
        ADD_FAILURE() << caption;
        return false;
    }
    // True if any message shown so far carried the text, not only the last one.
    bool vio(const std::string& texto) const { return shown(texto) > 0; }
};

TEST_F(PaginasCarteraUi, ADrawnBillAcceptedFromThePageThenCollectedInTheEffectDialog) {
    // A 100 drawn bill on form 50 for the customer, starting at state 0.
    const std::int64_t letra = efecto("4300000001", 100, 50);
    // Moved to the state the browse then shows as "Por aceptar", where "Aceptar el efecto" is
    // enabled.
    pasa(letra, {{0, 2}});
    // An income account for returned bills that the seeded Cuentas lacks; the page's configuration
    // check on opening must name it.
    db->Execute("UPDATE Config SET CtaIngExtDevEfe = '7699999999'");
    // Without the refresh, the cached configuration would still hold the old account when the page
    // opens.
    ASSERT_TRUE(OSRV->oRSConfig().Refresh());
    auto& p = page<TFldCobrosPagos>("CobrosPagos");
    settle();
    EXPECT_EQ(p.Caption(), "Cobros y pagos");
    EXPECT_EQ(p.nImage, 27);
    EXPECT_EQ(p.nHelpId, 2040);
    // The configuration check on opening: told, and the page opens anyway.
    bool alerta = false;
    // The alert may not be the last message, so every message is scanned for both the title and
    // the account.
    for (const auto& m : ui.messages)
        alerta |= m.title == ansi(u8"Errores a solucionar para gestión de cartera") &&
                  m.text.find("7699999999") != std::string::npos;
    EXPECT_TRUE(alerta);
    std::vector<std::string> ops = opciones();
    // Each option only has to be present in the bar; their order is not checked.
    for (const char8_t* o : {u8"&Creación de efectos", u8"&Fusión de efectos", u8"&Editar", u8"Exportar a E&xcel",
                             u8"Cambiar estado retención", u8"Aceptar el efecto", u8"Cerrar pesta&ña"})
        EXPECT_NE(std::find(ops.begin(), ops.end(), ansi(o)), ops.end()) << ansi(o);
    // The counterpart line has no payment form and is not listed, so only the bill's line appears.
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    // Column 6 is the state and column 8 the amount.
    EXPECT_EQ(celda(p.oBrowse, 0, 6), "Por aceptar");
    EXPECT_EQ(celda(p.oBrowse, 0, 8), "100,00");
    EXPECT_TRUE(opcionActiva("Aceptar el efecto"));

    // The confirmation that "Aceptar el efecto" asks for is answered yes.
    ui.answers = {true};
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("Aceptar el efecto"));
    settle();
    // Accepting stores state 3, shown as "Aceptado", and the option then goes disabled for this
    // row.
    EXPECT_EQ(estado(letra), 3);
    EXPECT_EQ(celda(p.oBrowse, 0, 6), "Aceptado");
    EXPECT_FALSE(opcionActiva("Aceptar el efecto"));
    screenshot(window.get(), "portfolio_cobrospagos.png");

    // EditRecord opens the editor on the selected bill; the checks below run while it is up.
    conDialogo<TFrmCarteraEdit>([&] { p.EditRecord(); }, [&](TFrmCarteraEdit& d) {
        EXPECT_EQ(fromQString(d.windowTitle()), ansi(u8"Edición de efectos"));
        EXPECT_EQ(d.oPaginas->count(), 3);
        EXPECT_EQ(fromQString(d.oEstado->text()), "Aceptado");
        EXPECT_FALSE(d.oVencim->isReadOnly());  // 'Aceptado': the due date may change
        // The posting date stays locked even while the due date is editable.
        EXPECT_TRUE(d.oFecha->isReadOnly());
        EXPECT_TRUE(d.oBtnBorra->isEnabled());
        screenshot(&d, "portfolio_frmcarteraedit.png");
        // The history page, where "Nuevo" opens the next-state chooser.
        d.oPaginas->setCurrentIndex(1);
        // Registered before the click on "Nuevo", so it runs on the chooser once that is modal;
        // its Ok returns control to the editor.
        whenModal([&](QWidget* w) {
            auto* c = dynamic_cast<TFrmCarteraNewEstado*>(w);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(fromQString(c->windowTitle()), "Nuevo estado para efecto en cartera");
            // From "Aceptado" only two next states are offered.
            ASSERT_EQ(c->oCboEstado->count(), 2);
            EXPECT_EQ(fromQString(c->oCboEstado->itemText(0)), "Cobrado/Pagado");
            EXPECT_EQ(fromQString(c->oCboEstado->itemText(1)), "Incobrable");
            c->oCboEstado->setCurrentIndex(0);
            // A collection needs a bank, so the bank combo is enabled and proposes bank 1.
            EXPECT_TRUE(c->oCboBanco->isEnabled());
            EXPECT_EQ(fromQString(c->oCboBanco->currentText()), "1: Banco Uno");
            screenshot(c, "portfolio_frmcarteranewestado.png");
            c->oBtnOk->click();
        });
        d.oBtnNuevo->click();
        settle();
        // The collection stores state 7, shown as "Cobrado/Pagado". The due date then locks and a
        // payment date is filled in.
        EXPECT_EQ(estado(letra), 7);
        EXPECT_EQ(fromQString(d.oEstado->text()), "Cobrado/Pagado");
        EXPECT_TRUE(d.oVencim->isReadOnly());
        EXPECT_FALSE(d.oFecPago->IsEmpty());
        // The edits below come after the state change, so Ok must save them on top of it.
        d.oPaginas->setCurrentIndex(0);
        d.oChkRetenido->click();
        d.oPaginas->setCurrentIndex(2);
        d.oNota->setFocus();
        typeText(d.oNota, QStringLiteral("Cobrado por banco"));
        d.oBtnOk->click();
    });
    // "Retenido" is saved on the bill's line. The note is keyed by the entry number (Asiento), not
    // by the line ID.
    EXPECT_TRUE(db->QueryValue("SELECT Retenido FROM Apuntes WHERE ID = ?", {Value::integer(letra)}).asLogical());
    EXPECT_EQ(valor("SELECT Nota FROM Notas WHERE AsientoID = (SELECT Asiento FROM Apuntes WHERE ID = ?)",
                    {Value::integer(letra)}),
              "Cobrado por banco");
    // Pending only: the collected bill has left the page.
    EXPECT_EQ(p.oBrowse->model()->rowCount(), 1);
    // Clearing "Pendientes" brings the collected bill back, still as the only row.
    p.oChkPendientes->setChecked(false);
    EXPECT_EQ(celda(p.oBrowse, 0, 6), "Cobrado/Pagado");
}

// "Ver asiento contable seleccionado" leaves the dialog as Escape does: with
// a changed note, due date or "Retenido" it asks first, No keeps the dialog
// and the value, Si drops them; unchanged, it goes at once.
TEST_F(PaginasCarteraUi, SeeingTheEntryOfAStateAsksBeforeTheChangesGo) {
    const std::int64_t letra = efecto("4300000001", 100, 50);
    // Accepted as in the first test, 0 to 2 to 3. That step leaves a generated entry in
    // Efectos.AsientoGen.
    pasa(letra, {{0, 2}, {2, 3}});
    const std::int64_t generado =
        db->QueryValue("SELECT MAX(AsientoGen) FROM Efectos WHERE ApunteID = ?", {Value::integer(letra)}).asInteger();
    // The entry button must select this entry, so it has to exist.
    ASSERT_NE(generado, 0);
    auto& p = page<TFldCobrosPagos>("CobrosPagos");
    settle();
    // Counts the notes on the bill's entry. It must stay 0 after every case, because a confirmed
    // leave discards the typed note.
    const std::string nota = "SELECT COUNT(*) FROM Notas WHERE AsientoID = (SELECT Asiento FROM Apuntes WHERE ID = " +
                             std::to_string(letra) + ")";
    // Retenido and the due date are joined, so one string compares both before and after.
    const std::string guardado = "SELECT Retenido || '|' || FecVencim FROM Apuntes WHERE ID = " + std::to_string(letra);
    const std::string antes = valor(guardado);
    // Each case edits one field and returns it, so its on-screen state can be compared after "No".
    // A null cambia leaves the dialog unchanged.
    struct Caso {
        const char* nombre;
        std::function<QWidget*(TFrmCarteraEdit&)> cambia;  // the field changed, none for no change
    };
    const Caso casos[] = {
        {"unchanged", nullptr},
        {"note",
         [](TFrmCarteraEdit& d) -> QWidget* {
             d.oPaginas->setCurrentIndex(2);
             d.oNota->setFocus();
             typeText(d.oNota, QStringLiteral("Revisar"));
             return d.oNota;
         }},
        {"due date",
         [](TFrmCarteraEdit& d) -> QWidget* {
             d.oPaginas->setCurrentIndex(0);
             d.oVencim->setFocus();
             d.oVencim->selectAll();
             typeText(d.oVencim, QStringLiteral("15-05-2024"));
             return d.oVencim;
         }},
        {"Retenido",
         [](TFrmCarteraEdit& d) -> QWidget* {
             d.oChkRetenido->setFocus();
             QTest::keyClick(d.oChkRetenido, Qt::Key_Space);
             return d.oChkRetenido;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        bool cerrado = false;
        conDialogo<TFrmCarteraEdit>([&] { p.EditRecord(); }, [&](TFrmCarteraEdit& d) {
            // Typing needs the dialog active; otherwise the key events would not reach its fields.
            ASSERT_TRUE(waitActive(&d));
            QWidget* campo = c.cambia ? c.cambia(d) : nullptr;
            // Captured now so that answering "No" can be shown to keep exactly this edit.
            const QVariant cambiado = campo ? fieldState(campo) : QVariant();
            d.oPaginas->setCurrentIndex(1);
            ASSERT_TRUE(d.oBtnAsiento->isEnabled());
            d.oHistoria->setFocus();
            // Ctrl+End moves to the history's last row, the step whose generated entry must be the
            // one selected.
            QTest::keyClick(d.oHistoria, Qt::Key_End, Qt::ControlModifier);
            ASSERT_EQ(d.oEdicion->AsientoSeleccionado(), generado);
            // Presses the entry button by keyboard with focus on it, as a user does, so leaving
            // the edited field runs first. The focus assert stops the key from going to another
            // widget.
            const auto pulsa = [&] {
                d.oBtnAsiento->setFocus();
                ASSERT_EQ(d.focusWidget(), d.oBtnAsiento);
                QTest::keyClick(d.oBtnAsiento, Qt::Key_Space);
                settle();
            };
            // Cleared so the counts below hold only this press's questions.
            ui.messages.clear();
            if (campo) {
                // With a change, the first press is answered No. One yes/no question appears, the
                // dialog stays, nothing is marked to view (nAsientoVer 0), and the field keeps its
                // edit.
                ui.answers = {false};
                pulsa();
                ASSERT_EQ(ui.messages.size(), 1u) << ui.last();
                EXPECT_EQ(ui.messages[0].kind, "yesno");
                EXPECT_EQ(ui.messages[0].text, msgDescartarCambios());
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.nAsientoVer, 0);
                EXPECT_EQ(fieldState(campo), cambiado);
                ui.messages.clear();
                // The second press is answered Yes.
                ui.answers = {true};
            }
            pulsa();
            // Unchanged, there is no question at all; changed, only the Yes question from this
            // press.
            EXPECT_EQ(ui.messages.size(), campo ? 1u : 0u) << ui.last();
            EXPECT_FALSE(d.isVisible());
            // nAsientoVer holds the generated entry, the one to show once the dialog has gone.
            EXPECT_EQ(d.nAsientoVer, generado);
            cerrado = !d.isVisible();
        });
        settle();
        EXPECT_TRUE(cerrado);
        // Nothing is saved in any case: leaving for the entry drops edits as Escape does.
        EXPECT_EQ(valor(guardado), antes);
        EXPECT_EQ(valor(nota), "0");
    }
}

TEST_F(PaginasCarteraUi, TheChooserKeepsACollectionWithoutABankOpen) {
    efecto("4300000001", 40, 2);  // a transfer: not a commercial bill
    // With no bank stored at all, a collection cannot be given one.
    db->Execute("DELETE FROM Bancos");
    auto& p = page<TFldCobrosPagos>("CobrosPagos");
    settle();
    conDialogo<TFrmCarteraEdit>([&] { p.EditRecord(); }, [&](TFrmCarteraEdit& d) {
        // For this unassigned transfer, the editor offers neither delete nor the entry button.
        EXPECT_FALSE(d.oBtnBorra->isEnabled());
        EXPECT_FALSE(d.oBtnAsiento->isEnabled());
        whenModal([&](QWidget* w) {
            auto* c = dynamic_cast<TFrmCarteraNewEstado*>(w);
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(c->oCboEstado->count(), 2);  // 'Cobrado/Pagado' and 'Incobrable'
            // "Cobrado/Pagado" is proposed first, so Ok asks for the collection.
            EXPECT_EQ(c->oCboEstado->currentIndex(), 0);
            // Ok is refused with the bank message and the chooser stays open, so Cancel is needed
            // to leave it.
            c->oBtnOk->click();
            EXPECT_EQ(ui.last(), ansi(u8"Debe de asignar el banco para esta operación"));
            EXPECT_TRUE(c->isVisible());
            c->oBtnCancel->click();
        });
        d.oBtnNuevo->click();
        settle();
        // The refused collection left the state as it was.
        EXPECT_EQ(fromQString(d.oEstado->text()), "Por asignar");
    });
}

TEST_F(PaginasCarteraUi, AReturnedBillMergedFromTheCustomersCode) {
    const std::int64_t id = efecto("4300000001", 80, 50);
    // An 80 bill on form 50 taken 0 to 1 to 4 to 6, the state the merge lists for this customer.
    pasa(id, {{0, 1}, {1, 4}, {4, 6}});
    auto& p = page<TFldCobrosPagos>("CobrosPagos");
    settle();
    conDialogo<TFrmCarteraFusion>([&] { window->oExpBar->oOpManten->Click(ansi(u8"&Fusión de efectos")); },
                                  [&](TFrmCarteraFusion& d) {
                                      EXPECT_EQ(fromQString(d.windowTitle()), ansi(u8"Fusión de efectos a cobrar"));
                                      // Ok stays disabled until a customer with something to merge
                                      // is chosen.
                                      EXPECT_FALSE(d.oBtnOk->isEnabled());
                                      // Left towards "...", the code is looked up without the
                                      // selector; nothing found clears the customer.
                                      SelectorContado selector;
                                      // setSelectores hands back the current selectors, which are
                                      // restored after the loop.
                                      Selectores* antes = setSelectores(&selector);
                                      // Code typed, then account expected. "8" and ".1" both
                                      // resolve to third party 8 and its account. "999" and
                                      // "CLIENTE" find nothing and clear the customer. The final
                                      // "8" leaves the customer set for the merge.
                                      const std::pair<const char*, const char*> casos[] = {
                                          {"8", "4300000001"}, {"999", ""}, {".1", "4300000001"},
                                          {"CLIENTE", ""},     {"8", "4300000001"}};
                                      for (auto [codigo, cuenta] : casos) {
                                          SCOPED_TRACE(codigo);
                                          typeAndTab(d.oCodigo, QString::fromLatin1(codigo));
                                          // An empty expected account marks a failed lookup, where
                                          // code, name and list must all be empty.
                                          const bool hay = *cuenta != 0;
                                          EXPECT_EQ(fromQString(d.oCodigo->text()), hay ? "8" : "");
                                          EXPECT_EQ(fromQString(d.oCuenta->text()), cuenta);
                                          EXPECT_EQ(d.oNombre->text().isEmpty(), !hay);
                                          EXPECT_EQ(d.oEfectos->model()->rowCount(), hay ? 1 : 0);
                                      }
                                      setSelectores(antes);
                                      // No selector opened in any of the five lookups.
                                      EXPECT_EQ(selector.veces, 0);
                                      EXPECT_EQ(fromQString(d.oCuenta->text()), "4300000001");
                                      EXPECT_EQ(fromQString(d.oNombre->text()), "Cliente Uno");
                                      ASSERT_EQ(d.oEfectos->model()->rowCount(), 1);
                                      // Form 52 splits the total over two due dates.
                                      d.oCboForma->setCurrentIndex(d.oCboForma->findText(QStringLiteral("52: Dos plazos")));
                                      // Income of 20 on the 80 bill gives the 100 total, split
                                      // 50,00 and 50,00 over form 52's two due dates.
                                      typeAndTab(d.oIngresos, QStringLiteral("20"));
                                      EXPECT_EQ(fromQString(d.oTotal->text()), "100,00");
                                      EXPECT_EQ(d.oVtoImporte[0]->GetText(), "50,00");
                                      EXPECT_EQ(d.oVtoImporte[1]->GetText(), "50,00");
                                      EXPECT_TRUE(d.oBtnOk->isEnabled());
                                      // Left out, nothing to merge; its "Estado" shows a cross
                                      // where a row taken in shows its tick.
                                      auto estadoPintado = [&d] {
                                          // Grabs the on-screen pixels of row 0's "Estado" cell,
                                          // column 3.
                                          const QModelIndex i = d.oEfectos->model()->index(0, 3);
                                          return d.oEfectos->viewport()->grab(d.oEfectos->visualRect(i)).toImage();
                                      };
                                      // A strongly red pixel (red above 150, green and blue below
                                      // 90) marks the cross; the tick has none.
                                      auto hayRojo = [](const QImage& im) {
                                          for (int y = 0; y < im.height(); ++y)
                                              for (int x = 0; x < im.width(); ++x) {
                                                  const QColor c = im.pixelColor(x, y);
                                                  if (c.red() > 150 && c.green() < 90 && c.blue() < 90) return true;
                                              }
                                          return false;
                                      };
                                      const QImage dentro = estadoPintado();
                                      // Toggled out, the only row leaves nothing to merge, so Ok
                                      // goes disabled.
                                      d.oBtnEstado->click();
                                      EXPECT_FALSE(d.oBtnOk->isEnabled());
                                      const QImage fuera = estadoPintado();
                                      EXPECT_FALSE(hayRojo(dentro));
                                      EXPECT_TRUE(hayRojo(fuera));
                                      EXPECT_NE(dentro, fuera);
                                      // Toggled back in, which enables Ok again for the merge.
                                      d.oBtnEstado->click();
                                      EXPECT_TRUE(d.oBtnOk->isEnabled());
                                      screenshot(&d, "portfolio_frmcarterafusion.png");
                                      d.oBtnOk->click();
                                  });
    (void)p;
    // The returned bill ends at state 9, and form 52 produced two new effect lines.
    EXPECT_EQ(estado(id), 9);
    EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE FPagoID = 52").asInteger(), 2);
}

TEST_F(PaginasCarteraUi, ATransferRemittanceSentToAnotherBankThenPaidInOneStep) {
    // Two supplier payments, 100 and 250, on form 2, the transfer form noted in the chooser test.
    for (double i : {100.0, 250.0}) efecto("4000000001", i, 2);
    auto& p = page<TFldRemesas>("Remesas");
    EXPECT_EQ(p.Caption(), "Remesas bancarias");
    EXPECT_EQ(p.nHelpId, 2050);
    p.oCboOperacion->setCurrentIndex(4);
    conDialogo<TFrmRemesaNueva>([&] { p.AddRecord(); }, [&](TFrmRemesaNueva& d) {
        EXPECT_EQ(fromQString(d.windowTitle()), ansi(u8"Creación de nueva remesa"));
        screenshot(&d, "portfolio_frmremesanueva.png");
        // The note whole at 1366 x 768, down to its last line.
        for (const QLabel* l : d.findChildren<QLabel*>())
            if (l->wordWrap()) {
                // A wrapped label shorter than the height it needs at its width would cut off its
                // last lines.
                EXPECT_GE(l->height(), l->heightForWidth(l->width())) << fromQString(l->text());
            }
        // Option 5 with date k1Abril; Ok creates the remittance with both payments.
        d.oRadOperacion->SetOption(5);
        d.oFecha->SetDate(k1Abril);
        d.oBtnOk->click();
    });
    // Checked among all the messages shown, not only the last.
    EXPECT_TRUE(vio(ansi(u8"Remesa creada con éxito. Se han asignado un total de 2 efectos a la remesa.")));
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    // Column 2 shows the bank the new remittance got, bank 1.
    EXPECT_EQ(celda(p.oBrowse, 0, 2), "Banco Uno");
    // The newest remittance, the one just created.
    const std::int64_t id = db->QueryValue("SELECT MAX(RemesaID) FROM Remesas").asInteger();

    conDialogo<TFrmRemesaEdit>([&] { p.EditRecord(); }, [&](TFrmRemesaEdit& d) {
        // The state text only has to start with "Creada": rfind at 0 is a prefix test.
        EXPECT_EQ(fromQString(d.oEstado->text()).rfind("Creada", 0), 0u);
        EXPECT_EQ(d.oEfectos->model()->columnCount(), 7);  // the flag means something
        screenshot(&d, "portfolio_frmremesaedit_creada.png");
        // Every column in view, the "Estado" the user toggles at the right end among them.
        EXPECT_LE(d.oEfectos->horizontalHeader()->length(), d.oEfectos->viewport()->width());
        for (const QLabel* l : d.findChildren<QLabel*>())
            if (l->wordWrap() && l->isVisible()) {
                EXPECT_GE(l->height(), l->heightForWidth(l->width()));
            }
        // The bank can change only while the remittance is created; the document button waits
        // until it is sent.
        EXPECT_TRUE(d.oCboBanco->isEnabled());
        EXPECT_FALSE(d.oBtnDocumento->isEnabled());
        // Row 1 is Banco Dos, stored as BancoID 2 when the remittance is sent.
        d.oCboBanco->setCurrentIndex(1);
        ui.answers = {true};
        // "Subir" advances one step after its yes confirmation.
        d.oBtnSubir->click();
        settle();
        EXPECT_EQ(ui.last(), ansi(u8"Remesa traspasada a estado Enviada con éxito."));
        EXPECT_EQ(db->QueryValue("SELECT BancoID FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}).asInteger(), 2);
        EXPECT_EQ(d.oEfectos->model()->columnCount(), 6);  // no flag once sent
        EXPECT_FALSE(d.oCboBanco->isEnabled());
        EXPECT_TRUE(d.oBtnDocumento->isEnabled());

        // The next "Subir" is confirmed and opens the transfer letter dialog, which whenModal
        // accepts.
        ui.answers = {true};
        whenModal([&](QWidget* w) {
            auto* paso = dynamic_cast<TFrmRemesasPaso*>(w);
            ASSERT_NE(paso, nullptr);
            EXPECT_EQ(fromQString(paso->windowTitle()), "Carta de orden de pago por transferencia");
            screenshot(paso, "portfolio_frmremesaspaso.png");
            paso->oBtnOk->click();
        });
        d.oBtnSubir->click();
        settle();
        EXPECT_EQ(ui.last(), ansi(u8"Remesa traspasada a estado Pagada con éxito."));
        // Paid in one step leaves the remittance at "Vencida", with no further step and the entry
        // button enabled.
        EXPECT_EQ(fromQString(d.oEstado->text()).rfind("Vencida", 0), 0u);
        EXPECT_FALSE(d.oBtnSubir->isEnabled());
        EXPECT_TRUE(d.oBtnApunte->isEnabled());
        screenshot(&d, "portfolio_frmremesaedit.png");
        d.oBtnCancel->click();
    });
    // Both payments are stored in state 7 and still tied to the remittance.
    EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE RemesaID = ? AND EstadoID = 7", {Value::integer(id)})
                  .asInteger(),
              2);
    // With "Vivas" unchecked, the remittance is still the single row, and it is the one the delete
    // acts on.
    p.oChkVivas->setChecked(false);
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    screenshot(window.get(), "portfolio_remesas.png");
    // The sent remittance cannot be deleted; the refusal is the last message.
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), ansi(u8"Sólo se puede suprimir remesas que aún no hayan sido enviadas"));
}

// Today lies past the company's year: the dialogs propose the range's last
// day, refuse a date outside the range, and a step dated before the one it
// follows is refused.
TEST_F(PaginasCarteraUi, PortfolioDatesStayInsideTheWorkingRange) {
    // The working range is 2024; today lies past it, so every dialog below proposes its last day.
    ASSERT_TRUE(db->ExecuteScript(
        "UPDATE Config SET Periodo = 2024, FecRangoIni = '2024-01-01', FecRangoFin = '2024-12-31'"));
    ASSERT_TRUE(OSRV->oRSConfig().Refresh());
    const std::int32_t k31Dic = dayNumber(2024, 12, 31);
    // The range message, with CRLF pairs before the menu path.
    const std::string fuera = ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:") +
                              "\r\n\r\n'Fichero->Rango de trabajo'";
    // Typed outside the range and accepted: refused, the dialog stays.
    auto rechaza = [&](TDateEdit* campo, QPushButton* ok) {
        typeAndTab(campo, QStringLiteral("15-12-2026"));
        ok->click();
        EXPECT_EQ(ui.last(), fuera);
        EXPECT_TRUE(campo->window()->isVisible());
    };
    // A 100 bill on form 6, already at state 1.
    const std::int64_t letra = efecto("4300000001", 100, 6, 1);

    auto& c = page<TFldCobrosPagos>("CobrosPagos");
    settle();
    // Bulk creation proposes 31-12-2024 for its entries and refuses the 2026 date.
    conDialogo<TFrmEfectosAsignar>([&] { c.CreacionEfectos(); }, [&](TFrmEfectosAsignar& d) {
        EXPECT_EQ(d.oFecApuntes->GetDate(), k31Dic);
        rechaza(d.oFecApuntes, d.oBtnOk);
    });
    // The chooser proposes 31-12-2024 and refuses 2026; it is cancelled, so the bill keeps state
    // 1.
    conDialogo<TFrmCarteraEdit>([&] { c.EditRecord(); }, [&](TFrmCarteraEdit& d) {
        whenModal([&](QWidget* w) {
            auto* n = dynamic_cast<TFrmCarteraNewEstado*>(w);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->oFecha->GetDate(), k31Dic);
            rechaza(n->oFecha, n->oBtnOk);
            n->oBtnCancel->click();
        });
        d.oPaginas->setCurrentIndex(1);
        d.oBtnNuevo->click();
        settle();
    });
    EXPECT_EQ(estado(letra), 1);
    conDialogo<TFrmCarteraFusion>([&] { window->oExpBar->oOpManten->Click(ansi(u8"&Fusión de efectos")); },
                                  [&](TFrmCarteraFusion& d) { EXPECT_EQ(d.oFecha->GetDate(), k31Dic); });

    auto& p = page<TFldRemesas>("Remesas");
    // Refused at 2026, then dated k1Abril, inside the range, so the remittance is created.
    conDialogo<TFrmRemesaNueva>([&] { p.AddRecord(); }, [&](TFrmRemesaNueva& d) {
        EXPECT_EQ(d.oFecha->GetDate(), k31Dic);
        rechaza(d.oFecha, d.oBtnOk);
        d.oFecha->SetDate(k1Abril);
        d.oBtnOk->click();
    });
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    const std::int64_t id = db->QueryValue("SELECT MAX(RemesaID) FROM Remesas").asInteger();
    conDialogo<TFrmRemesaEdit>([&] { p.EditRecord(); }, [&](TFrmRemesaEdit& d) {
        ui.answers = {true};
        d.oBtnSubir->click();
        settle();
        EXPECT_EQ(ui.last(), ansi(u8"Remesa traspasada a estado Enviada con éxito."));
        // The collection: proposed inside the year, refused outside it, and
        // refused before the sending.
        ui.answers = {true, true, true};
        whenModal([&](QWidget* w) {
            auto* paso = dynamic_cast<TFrmRemesasPaso*>(w);
            ASSERT_NE(paso, nullptr);
            EXPECT_EQ(paso->oFecha->GetDate(), k31Dic);
            rechaza(paso->oFecha, paso->oBtnOk);
            // 1 March is before the sending step's 1 April, so the step is refused with both dates
            // in dd-mm-yyyy.
            paso->oFecha->SetDate(k1Marzo);
            paso->oBtnOk->click();
        });
        d.oBtnSubir->click();
        settle();
        EXPECT_EQ(ui.last(), ansi(u8"La fecha 01-03-2024 es anterior a la del paso previo de la remesa (01-04-2024)"));
        EXPECT_EQ(fromQString(d.oEstado->text()).rfind("Enviada", 0), 0u);
        d.oBtnCancel->click();
    });
    // FecCobrada is still NULL, so no collection step was stored.
    EXPECT_EQ(valor("SELECT FecCobrada IS NULL FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}), "1");
    // No entry was posted past the range's last day.
    EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Fecha > '2024-12-31'").asInteger(), 0);

    // Created by name and owned here. It is shown to read the proposed date, then ended with
    // cancel.
    std::unique_ptr<TForm> form{createDialog("RemesasNorma34", nullptr)};
    auto* norma = dynamic_cast<TFrmRemesasNorma34*>(form.get());
    ASSERT_NE(norma, nullptr);
    norma->Show();
    EXPECT_EQ(norma->oDatFecha->GetDate(), k31Dic);
    norma->End(kResultCancel);
}

TEST_F(PaginasCarteraUi, ACreatedRemittanceDeletedAndOneWithItsBankGone) {
    // Two collections, 100 and 250, on form 6 at state 1. NuevaRemesa answers the number of
    // effects assigned, 2.
    for (double i : {100.0, 250.0}) efecto("4300000001", i, 6, 1);
    ASSERT_EQ(OSRV->NuevaRemesa(1, k1Abril, 1), 2);
    auto& p = page<TFldRemesas>("Remesas");
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    // The delete asks once; yes removes the remittance and frees both effects.
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), "Remesa borrada correctamente");
    EXPECT_EQ(p.oBrowse->model()->rowCount(), 0);
    EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE RemesaID IS NOT NULL").asInteger(), 0);

    ASSERT_EQ(OSRV->NuevaRemesa(1, k1Abril, 1), 2);
    // Bank 1 is removed after the second remittance was made on it.
    db->Execute("DELETE FROM Bancos WHERE Codigo = 1");
    // Reloads the browse so the missing bank shows.
    p.SetData();
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    // With bank 1 gone, the bank name column is empty.
    EXPECT_EQ(celda(p.oBrowse, 0, 2), "");
    p.EditRecord();  // no dialog: told why
    EXPECT_EQ(ui.last(), ansi(u8"No se encontró el banco 1"));
    EXPECT_EQ(ui.messages.back().title, ansi(u8"Edición de remesa"));
}

TEST_F(PaginasCarteraUi, AnEmptiedRemittanceDateIsRefusedWithTheDialogOpen) {
    for (double i : {100.0, 250.0}) efecto("4300000001", i, 6, 1);
    ASSERT_EQ(OSRV->NuevaRemesa(1, k1Abril, 1), 2);
    const std::int64_t id = db->QueryValue("SELECT MAX(RemesaID) FROM Remesas").asInteger();
    auto& p = page<TFldRemesas>("Remesas");
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    conDialogo<TFrmRemesaEdit>([&] { p.EditRecord(); }, [&](TFrmRemesaEdit& d) {
        // Made active so the keyboard events reach the offscreen dialog.
        QApplication::setActiveWindow(&d);
        d.oFecha->setFocus();
        d.oFecha->selectAll();
        // Select all and Backspace empties the date as a user would.
        QTest::keyClick(d.oFecha, Qt::Key_Backspace);
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        settle();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ui.last(), ansi(u8"La fecha de la remesa no puede quedar en blanco."));
        // The refusal returns the focus to the date, where the next typing goes.
        EXPECT_TRUE(test::hasFocusIn(d.oFecha));
        QTest::keyClicks(d.oFecha, QStringLiteral("02-05-2024"));
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(db->QueryValue("SELECT Fecha FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}).asDay(),
              dayNumber(2024, 5, 2));
    EXPECT_EQ(p.oBrowse->model()->rowCount(), 1);
    // Saving the new date leaves both effects assigned.
    EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE RemesaID = ?", {Value::integer(id)}).asInteger(), 2);
}

// Where a portfolio object is made (a remittance, the effects in bulk, a
// merge) an emptied date is refused with the dialog open and the focus on
// it, and nothing is stored; a date typed afterwards goes through.
TEST_F(PaginasCarteraUi, AnEmptiedDateIsRefusedWhereAPortfolioObjectIsMade) {
    // Three form-6 bills at state 1, which the remittance takes. There is also a returned bill for
    // the merge and a state-0 bill for bulk creation.
    for (double i : {1000.0, 500.0, 436.0}) efecto("4300000001", i, 6, 1);
    const std::int64_t devuelta = efecto("4300000001", 80, 50);
    pasa(devuelta, {{0, 1}, {1, 4}, {4, 6}});
    const std::int64_t sinAsignar = efecto("4300000001", 60, 50);
    // Emptied with the keyboard, then "Aceptar": refused, told, focus on the date.
    auto vacia = [&](TDateEdit* fecha, QPushButton* ok, const char* mensaje) {
        // Made active so the focus and key events reach the offscreen dialog.
        QApplication::setActiveWindow(fecha->window());
        fecha->setFocus();
        fecha->selectAll();
        QTest::keyClick(fecha, Qt::Key_Backspace);
        // Cleared so ui.last is this press's message.
        ui.messages.clear();
        QTest::mouseClick(ok, Qt::LeftButton);
        settle();
        EXPECT_TRUE(fecha->window()->isVisible()) << mensaje;
        // The message literal is UTF-8, so it is cast to char8_t for ansi.
        EXPECT_EQ(ui.last(), ansi(reinterpret_cast<const char8_t*>(mensaje)));
        EXPECT_TRUE(test::hasFocusIn(fecha)) << mensaje;
    };

    auto& p = page<TFldRemesas>("Remesas");
    conDialogo<TFrmRemesaNueva>([&] { p.AddRecord(); }, [&](TFrmRemesaNueva& d) {
        vacia(d.oFecha, d.oBtnOk, "La fecha de la remesa no puede quedar en blanco.");
        // Nothing is stored while the date is empty.
        EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Remesas").asInteger(), 0);
        EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE RemesaID IS NOT NULL").asInteger(), 0);
        QTest::keyClicks(d.oFecha, QStringLiteral("02-04-2024"));
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
    });
    // The remittance created once a date was typed holds three effects.
    EXPECT_TRUE(vio(ansi(u8"Remesa creada con éxito. Se han asignado un total de 3 efectos a la remesa.")));
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    // Column 1 shows the date typed after the refusal.
    EXPECT_EQ(celda(p.oBrowse, 0, 1), "02-04-2024");

    auto& c = page<TFldCobrosPagos>("CobrosPagos");
    settle();
    conDialogo<TFrmEfectosAsignar>([&] { c.CreacionEfectos(); }, [&](TFrmEfectosAsignar& d) {
        vacia(d.oFecApuntes, d.oBtnOk, "La fecha de los apuntes contables no puede quedar en blanco.");
    });
    // The refused bulk creation left the state-0 bill untouched.
    EXPECT_EQ(estado(sinAsignar), 0);
    conDialogo<TFrmCarteraFusion>([&] { window->oExpBar->oOpManten->Click(ansi(u8"&Fusión de efectos")); },
                                  [&](TFrmCarteraFusion& d) {
                                      // Customer 8 and form 52 are set first, so Ok is enabled and
                                      // only the empty date can stop it.
                                      typeAndTab(d.oCodigo, QStringLiteral("8"));
                                      d.oCboForma->setCurrentIndex(d.oCboForma->findText(QStringLiteral("52: Dos plazos")));
                                      ASSERT_TRUE(d.oBtnOk->isEnabled());
                                      vacia(d.oFecha, d.oBtnOk, "La fecha de la fusión no puede quedar en blanco.");
                                  });
    // The refused merge left the returned bill at 6 and made no form-52 lines.
    EXPECT_EQ(estado(devuelta), 6);
    EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE FPagoID = 52").asInteger(), 0);
}

// A remittance an earlier version stored without a date, its three bills
// held by it: listed under the page's filters, so it can be dated, and
// deleted, which frees its bills for another remittance.
TEST_F(PaginasCarteraUi, ARemittanceStoredWithoutADateIsListedDatedAndDeleted) {
    for (double i : {1000.0, 500.0, 436.0}) efecto("4300000001", i, 6, 1);
    // Three form-6 bills assigned; the remittance's date is then nulled below.
    ASSERT_EQ(OSRV->NuevaRemesa(1, k1Abril, 1), 3);
    const std::int64_t id = db->QueryValue("SELECT MAX(RemesaID) FROM Remesas").asInteger();
    // Only one remittance exists, so this nulls its date alone.
    db->Execute("UPDATE Remesas SET Fecha = NULL");
    auto& p = page<TFldRemesas>("Remesas");
    // Listed under both settings of "Vivas", with its id in column 0 and an empty date in column
    // 1.
    for (bool vivas : {true, false}) {
        p.oChkVivas->setChecked(vivas);
        settle();
        ASSERT_EQ(p.oBrowse->model()->rowCount(), 1) << vivas;
        EXPECT_EQ(celda(p.oBrowse, 0, 0), std::to_string(id));
        EXPECT_EQ(celda(p.oBrowse, 0, 1), "");
    }
    conDialogo<TFrmRemesaEdit>([&] { p.EditRecord(); }, [&](TFrmRemesaEdit& d) {
        QApplication::setActiveWindow(&d);
        ASSERT_EQ(d.oEfectos->model()->rowCount(), 3);
        // Ok without a date is refused, with the dialog still up.
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        settle();
        EXPECT_EQ(ui.last(), ansi(u8"La fecha de la remesa no puede quedar en blanco."));
        EXPECT_TRUE(d.isVisible());
        d.oFecha->setFocus();
        QTest::keyClicks(d.oFecha, QStringLiteral("03-04-2024"));
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(db->QueryValue("SELECT Fecha FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}).asDay(),
              dayNumber(2024, 4, 3));

    // Nulled again to check that an undated remittance can be deleted.
    db->Execute("UPDATE Remesas SET Fecha = NULL");
    p.SetData();
    ASSERT_EQ(p.oBrowse->model()->rowCount(), 1);
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), "Remesa borrada correctamente");
    EXPECT_EQ(p.oBrowse->model()->rowCount(), 0);
    EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM Apuntes WHERE RemesaID IS NOT NULL").asInteger(), 0);
    // The freed bills are assignable again: all three go to the new remittance.
    EXPECT_EQ(OSRV->NuevaRemesa(1, k1Abril, 1), 3);
}

TEST_F(PaginasCarteraUi, ThePortfolioReportBySpreadsheetAndPdf) {
    // Two bills on form 50 (100 and 25.5) and a 50 transfer on form 2.
    efecto("4300000001", 100, 50);
    efecto("4300000001", 50, 2);
    efecto("4300000001", 25.5, 50);
    auto& p = page<TFldCobrosPagos>("CobrosPagos");
    settle();
    TempDir dir;
    std::string escrito;
    conDialogo<TFrmCarteraPrint>([&] { p.ExcelReport(); }, [&](TFrmCarteraPrint& d) {
        EXPECT_EQ(fromQString(d.windowTitle()), ansi(u8"Exporación a Excel de Informes de Cartera"));
        EXPECT_TRUE(d.oRadCobros->isChecked());
        EXPECT_FALSE(d.oChkPagados->isChecked());
        // Subgrouped by payment form, giving the "Forma:" lines checked below.
        d.oRadSubForma->setChecked(true);
        // Captures the written path instead of opening the spreadsheet; answering true lets the
        // dialog finish.
        d.oExcelOpener = [&](const std::string& path) {
            escrito = path;
            return true;
        };
        screenshot(&d, "portfolio_frmcarteraprint.png");
        d.oBtnOk->click();
    });
    ASSERT_FALSE(escrito.empty());
    const XlsxSheet hoja = readXlsx(ansiToPath(escrito));
    std::string todo;
    // Cells are joined with "|" so one search covers the whole sheet.
    for (const auto& [k, c] : hoja.cells) todo += c.text + "|";
    EXPECT_NE(todo.find("*** CARTERA DE EFECTOS A COBRAR ***"), std::string::npos) << todo;
    EXPECT_NE(todo.find("Forma: Letra girada"), std::string::npos) << todo;
    EXPECT_NE(todo.find("Forma: Transferencia"), std::string::npos);
    EXPECT_NE(todo.find("EFECTOS: todos"), std::string::npos);

    // Printed from page 5, types 1 and 3, held back and paid ones: read back from the PDF.
    TFrmCarteraPrint d(&p);
    // Builds the widgets without showing the dialog, so its options can be set and read directly.
    d.EnsureCreated();
    d.oEdNumPag->setValue(5);
    // Checks items 0 and 2, which the criteria must turn into effect types 1 and 3.
    for (int i = 0; i < d.oLstTipos->count(); ++i)
        d.oLstTipos->item(i)->setCheckState(i == 0 || i == 2 ? Qt::Checked : Qt::Unchecked);
    d.oChkPagados->setChecked(true);
    d.oChkRetenidos->setChecked(true);
    // Marks every effect line as held back, so the "only retained" filter keeps them.
    db->Execute("UPDATE Apuntes SET Retenido = 1 WHERE FPagoID IS NOT NULL");
    const OpcionesCartera o = d.Opciones();
    EXPECT_EQ(o.Criterios().tiposEfecto, (std::vector<std::int64_t>{1, 3}));
    std::unique_ptr<DataSet> filas = OSRV->ListadoCartera(o.Criterios());
    // The two form-50 bills remain, 100 plus 25.5, which gives the 125,50 read from the PDF.
    ASSERT_EQ(filas->RecCount(), 2);  // the transfer is not of those types
    // The numbering starts at the dialog's page number, 5.
    std::unique_ptr<TReport> rep = informeCartera(*filas, o, empresaInforme(), false, d.oEdNumPag->value());
    const fs::path pdf = dir.path() / "cartera.pdf";
    ASSERT_TRUE(reportToPdf(*rep, pathToAnsi(pdf)));
    const std::vector<std::string> pages = pdfPages(pdf);
    // Two rows fit on a single page, which must carry every text checked.
    ASSERT_EQ(pages.size(), 1u);
    for (const std::string& t : {std::string("*** CARTERA DE EFECTOS A COBRAR ***"),
                                 u8s(u8" (sólo retenidos e incluidos pagados)"), u8s(u8"EFECTOS: Letras de cambio, Recibos y pagarés"),
                                 u8s(u8"Página: 5"), std::string("125,50"), std::string("Si")})
        EXPECT_NE(pages[0].find(t), std::string::npos) << t << "\n" << pages[0];
}

}  // namespace
}  // namespace tallyra::test
