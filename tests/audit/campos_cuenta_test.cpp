// Every account field of the program takes a typed code the same way: the
// dot standing for the zeros of ten digits ("430.1", "57.1", "700."), a code
// of four characters or more widened ("5720"), and a short beginning naming
// the one account it begins ("681"). Each field is typed into with the
// keyboard and left with Tab, on the pages and dialogs a user opens.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/programclasses.h"
#include "assets/fldactivostipo.h"
#include "banks/fldbancos.h"
#include "banks/fldbancosauto.h"
#include "entries/fldapuntes.h"
#include "entries/fldasiento.h"
#include "framework/browse.h"
#include "framework/browseedit.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "invoices/fldfactura.h"
#include "invoices/fldfacturas.h"
#include "masterdata/busquedas.h"
#include "masterdata/fldterceros.h"
#include "masterdata/masterdata_ui_support.h"
#include "reports/fldextracto.h"

namespace tallyra::test {
namespace {

struct Caso {
    const char* tecleado;
    const char* cuenta;
};
constexpr Caso kCasos[] = {
    {"430.1", "4300000001"}, {"57.1", "5700000001"}, {"700.", "7000000000"},
    {"5720", "5720000000"},  {"681", "6810000000"},
};

class CamposCuenta : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerProgramClasses();
        window->resize(1300, 740);
        db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente uno', 'D'), "
                    "('5700000001', 'Caja dos', 'D')");
        // A code no account answers to leaves the field as the lookup does
        // without the selector, and the case fails instead of waiting.
        previos_ = setSelectores(nullptr);
        window->activateWindow();
        ASSERT_TRUE(test::waitActive(window.get()));
    }
    void TearDown() override {
        setSelectores(previos_);
        MasterdataUi::TearDown();
    }

    // Every case typed into the field and left with Tab; `leida` is the code
    // the field holds afterwards.
    static void revisa(const char* campo, QWidget* w, const std::function<std::string()>& leida) {
        for (const Caso& c : kCasos) {
            typeAndTab(w, QString::fromLatin1(c.tecleado));
            EXPECT_EQ(leida(), c.cuenta) << campo << ": " << c.tecleado;
        }
    }
    static std::string de(const QLineEdit* e) { return fromQString(e->text()); }

    Selectores* previos_ = nullptr;
};

TEST_F(CamposCuenta, EveryAccountFieldReadsTheShorthandAlike) {
    // The entry page's grid, its account cell opened by the first key.
    {
        window->RunCommand("Apuntes");
        auto* d = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
        ASSERT_NE(d, nullptr);
        d->oBrowse->setFocus();
        QTest::keyClick(d->oBrowse, Qt::Key_Insert);
        settle();
        auto* p = dynamic_cast<TFldAsiento*>(window->oFolder->currentWidget());
        ASSERT_NE(p, nullptr);
        QTest::keyClick(test::currentFocus(), Qt::Key_Return);  // from the date to the lines
        settle();
        QTest::keyClick(test::currentFocus(), Qt::Key_Return);  // a new line
        settle();
        for (const Caso& c : kCasos) {
            p->oGrid->GoToCell(0, TFldAsiento::kColCuenta);
            settle();
            typeIntoFocus(QString::fromLatin1(c.tecleado));
            QTest::keyClick(test::currentFocus(), Qt::Key_Return);
            settle();
            EXPECT_EQ(fromQString(p->oGrid->model()->index(0, TFldAsiento::kColCuenta).data().toString()), c.cuenta)
                << "asiento: " << c.tecleado;
        }
        ui.answers = {true};
        p->Close();
        settle();
        ui.messages.clear();
    }

    // The rules form of the bank movements.
    page<TFldBancosAuto>("BancosAuto");
    conDialogo<TFrmBancosAuto>(
        [&] { dynamic_cast<TFldBancosAuto*>(window->oFolder->currentWidget())->AddRecord(); },
        [&](TFrmBancosAuto& dlg) { revisa("regla", dlg.oContraDebe, [&] { return dlg.oContraDebe->GetText(); }); });

    // The bank form's ledger account.
    page<TFldBancos>("Bancos");
    conDialogo<TFrmBancos>([&] { dynamic_cast<TFldBancos*>(window->oFolder->currentWidget())->AddRecord(); },
                           [&](TFrmBancos& dlg) {
                               revisa("banco", dlg.oCtaConta, [&] { return dlg.oCtaConta->GetText(); });
                           });

    // The asset type's expense account.
    page<TFldActivosTipo>("ActivosTipo");
    conDialogo<TFrmActivosTipo>(
        [&] { dynamic_cast<TFldActivosTipo*>(window->oFolder->currentWidget())->AddRecord(); },
        [&](TFrmActivosTipo& dlg) { revisa("tipo de activo", dlg.oCuentaDot, [&] { return dlg.oCuentaDot->GetText(); }); });

    // A third party's account, which is taken without a lookup.
    page<TFldTerceros>("Terceros");
    conDialogo<TFrmTerceros>(
        [&] { dynamic_cast<TFldTerceros*>(window->oFolder->currentWidget())->AddRecord(); },
        [&](TFrmTerceros& dlg) {
            dlg.oTrabajador->click();
            revisa("tercero", dlg.oCtaTrabajador, [&] { return dlg.oCtaTrabajador->GetText(); });
        });

    // The account statement's account.
    window->RunCommand("Extractos");
    auto* extracto = dynamic_cast<TFldExtracto*>(window->oFolder->currentWidget());
    ASSERT_NE(extracto, nullptr);
    revisa("extracto", extracto->oEdCodigo, [&] { return extracto->oEdCodigo->GetText(); });

    // An invoice's posting account.
    window->RunCommand("Facturas");
    auto* lista = dynamic_cast<TFldFacturas*>(window->oFolder->currentWidget());
    ASSERT_NE(lista, nullptr);
    lista->oBrowse->setFocus();
    QTest::keyClick(lista->oBrowse, Qt::Key_Insert);
    settle();
    auto* f = dynamic_cast<TFldFactura*>(window->oFolder->currentWidget());
    ASSERT_NE(f, nullptr);
    revisa("factura", f->oEdTrasCta[0], [&] { return f->oEdTrasCta[0]->GetText(); });
    EXPECT_EQ(ui.messages.size(), 0u) << ui.last();
}

}  // namespace
}  // namespace tallyra::test
