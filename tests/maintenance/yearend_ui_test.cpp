// The year-end dialogs offscreen, opened from the main window's process menu
// on a real company file of 2023 with the program's own data services: the
// regularization dialog with its date and account fields, the closing
// dialog (each writes a screenshot), and both undos with their questions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/ui_helpers.h"
#include "maintenance/cierreejercicio.h"
#include "maintenance/frmcierre.h"
#include "maintenance/frmregul.h"
#include "maintenance/maintenanceclasses.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"

namespace tallyra {
namespace {

using test::screenshot;
using test::u8q;
using test::whenModal;

class YearEndUi : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        // The help delivered with the program in the build tree.
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
        registerShellClasses();
        registerMaintenanceClasses();
        file = pathToAnsi(root.company("Empresa.db", 2023));
        // The year's books: purchases, a return, a service and a sale.
        auto ds = connect();
        ds->Execute("UPDATE Config SET FecRangoIni = '2023-01-01', FecRangoFin = '2023-12-31'");
        ds->Execute(
            "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
            "(1, '1', '2023-03-01', '6000000000', 'Compra', 'D', 500), (1, '1', '2023-03-01', '4000000000', 'Compra', 'H', 500), "
            "(2, '1', '2023-04-01', '4000000000', 'Abono', 'D', 100), (2, '1', '2023-04-01', '6000000000', 'Abono', 'H', 100), "
            "(3, '1', '2023-05-01', '4000000000', 'Servicio', 'D', 50), (3, '1', '2023-05-01', '6290000000', 'Servicio', 'H', 50), "
            "(4, '1', '2023-06-01', '5720000000', 'Venta', 'D', 900), (4, '1', '2023-06-01', '7000000000', 'Venta', 'H', 900)");
        ds->Execute("UPDATE Config SET AsientoID = 4");
    }
    void TearDown() override {
        setDeliveredDir({});
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void start() {
        window = test::startProgram(file);
        ASSERT_TRUE(window->IsEmpresaActiva());
    }
    std::unique_ptr<TMyDataSource> connect() {
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(file);
        EXPECT_TRUE(ds->Connect());
        return ds;
    }
    std::string texto(const std::string& sql) {
        const Value v = connect()->QueryValue(sql);
        return v.deref().isText() ? v.deref().asText() : std::to_string(v.deref().asInteger());
    }
    // Types into a field as a user does: focus, select what is there, type, Tab.
    static void teclea(QWidget* dlg, QLineEdit* campo, const char* texto) {
        QApplication::setActiveWindow(dlg);
        campo->setFocus(Qt::OtherFocusReason);
        campo->selectAll();
        QTest::keyClicks(campo, QString::fromLatin1(texto));
        QTest::keyClick(campo, Qt::Key_Tab);
    }

    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    std::string file;
};

TEST_F(YearEndUi, RegularizeCloseAndUndoFromTheProcessMenu) {
    start();
    const std::string exito = ansi(u8"Proceso realizado con éxito");

    // The regularization dialog, its proposals and its fields.
    bool visto = false;
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmRegul*>(w);
        ASSERT_NE(d, nullptr);
        visto = true;
        EXPECT_EQ(d->windowTitle(), u8q(u8"Regularización contable"));
        EXPECT_EQ(d->nHelpId, 4000);
        EXPECT_EQ(d->oFecha->text(), QStringLiteral("31-12-2023"));
        EXPECT_EQ(d->oCuenta->text(), QStringLiteral("1290000000"));
        EXPECT_EQ(d->oNombre->text(), QStringLiteral("Resultado del ejercicio"));
        EXPECT_EQ(d->oDescrip->text(), u8q(u8"Regularización del ejercicio"));
        EXPECT_EQ(d->oBtnCuenta->toolTip(), QStringLiteral("Cuenta final a filtar. Dejelo en blanco para todas"));

        // 31-12 of the next year: said, and the focus stays.
        teclea(d, d->oFecha, "31-12-2024");
        EXPECT_EQ(ui.last(), "Fecha fuera de rango");
        EXPECT_TRUE(test::hasFocusIn(d->oFecha));
        teclea(d, d->oFecha, "30-12-2023");
        EXPECT_TRUE(test::hasFocusIn(d->oCuenta));
        // A short code stays as typed; four digits are widened and looked up.
        teclea(d, d->oCuenta, "129");
        EXPECT_EQ(d->oCuenta->text(), QStringLiteral("129"));
        EXPECT_EQ(d->oNombre->text(), QStringLiteral("Resultado del ejercicio"));
        teclea(d, d->oCuenta, "1290");
        EXPECT_EQ(d->oCuenta->text(), QStringLiteral("1290000000"));
        EXPECT_EQ(d->oNombre->text(), QStringLiteral("Resultado del ejercicio"));
        screenshot(d, "maintenance_regul.png");
        d->oBtnOk->click();
    });
    window->RunCommand("ProcRegul");
    ASSERT_TRUE(visto);
    EXPECT_EQ(ui.last(), exito);
    EXPECT_EQ(texto("SELECT group_concat(Cuenta || ' ' || Tipo || ' ' || Importe, ', ') FROM "
                    "(SELECT * FROM Apuntes WHERE Diario = 'R' AND Fecha = '2023-12-30' ORDER BY ID)"),
              "6000000000 H 400.0, 6290000000 H -50.0, 7000000000 D 900.0, 1290000000 H 550.0");

    // The closing dialog.
    visto = false;
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmCierre*>(w);
        ASSERT_NE(d, nullptr);
        visto = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Cierre contable"));
        EXPECT_EQ(d->nHelpId, 4020);
        EXPECT_EQ(d->oDescCierre->text(), QStringLiteral("Cierre del ejercicio"));
        EXPECT_EQ(d->oDescApertura->text(), QStringLiteral("Apertura del ejercicio"));
        screenshot(d, "maintenance_cierre.png");
        // "Ayuda": the dialog's own section of the help.
        d->oBtnAyuda->click();
        EXPECT_EQ(window->helpTopic(), 4020);
        d->oBtnOk->click();
    });
    window->RunCommand("ProcCierre");
    ASSERT_TRUE(visto);
    EXPECT_EQ(ui.last(), exito);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra Local - Empresa.db (2024)"));
    EXPECT_EQ(texto("SELECT Periodo FROM Config"), "2024");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'A' AND Fecha = '2024-01-01' AND Punteo = 1"), "3");

    // The undo of the close asks first; "No" changes nothing.
    window->RunCommand("ProcAnulaCierre");
    EXPECT_EQ(ui.last(), preguntaAnulaCierre());
    EXPECT_EQ(ui.messages.back().kind, "yesno");
    EXPECT_EQ(texto("SELECT Periodo FROM Config"), "2024");
    ui.answers = {true};
    window->RunCommand("ProcAnulaCierre");
    EXPECT_EQ(ui.last(), exito);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra Local - Empresa.db (2023)"));
    EXPECT_EQ(texto("SELECT Periodo FROM Config"), "2023");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM Apuntes WHERE Diario IN ('A', 'C')"), "0");

    // The undo of the regularization.
    ui.answers = {true};
    window->RunCommand("ProcAnulRegul");
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, preguntaAnulaRegul());
    EXPECT_EQ(ui.last(), exito);
    EXPECT_EQ(texto("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'R'"), "0");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM Apuntes"), "8");
}

TEST_F(YearEndUi, CancelAndFailuresLeaveTheBooks) {
    start();
    // "Cancelar" with a wrong date typed: nothing is checked, nothing written.
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmRegul*>(w);
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        d->oFecha->setFocus();
        d->oFecha->selectAll();
        QTest::keyClicks(d->oFecha, QStringLiteral("01-01-2030"));
        QTest::mouseClick(d->oBtnCancel, Qt::LeftButton);
    });
    window->RunCommand("ProcRegul");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(texto("SELECT COUNT(*) FROM Apuntes"), "8");

    // The year is not regularized: the close is refused with the dialog
    // still open, then "Cancelar" leaves everything.
    bool refusado = false;
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmCierre*>(w);
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        d->oBtnOk->setFocus();
        QTest::keyClick(d->oBtnOk, Qt::Key_Space);
        EXPECT_TRUE(d->isVisible());
        refusado = ui.last().find(ansi(u8"El ejercicio 2023 no está regularizado")) == 0;
        QTest::mouseClick(d->oBtnCancel, Qt::LeftButton);
    });
    window->RunCommand("ProcCierre");
    EXPECT_TRUE(refusado) << ui.last();
    EXPECT_EQ(texto("SELECT Periodo FROM Config"), "2023");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM Apuntes"), "8");

    // Regularized (as the process would), a close whose opening description
    // is empty: refused, the dialog closes, the year stays.
    connect()->Execute(
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
        "(5, 'R', '2023-12-31', '6000000000', 'Reg', 'H', 400), (5, 'R', '2023-12-31', '6290000000', 'Reg', 'D', 50), "
        "(5, 'R', '2023-12-31', '7000000000', 'Reg', 'D', 900), (5, 'R', '2023-12-31', '1290000000', 'Reg', 'H', 550)");
    ui.messages.clear();
    whenModal([&](QWidget* w) {
        auto* d = dynamic_cast<TFrmCierre*>(w);
        ASSERT_NE(d, nullptr);
        d->oDescApertura->clear();
        d->oBtnOk->click();
    });
    window->RunCommand("ProcCierre");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(texto("SELECT Periodo FROM Config"), "2023");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM Apuntes"), "12");
    // The reason, told once.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.last().find(ansi(u8"Grabación de asiento de apertura")), std::string::npos) << ui.last();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra Local - Empresa.db (2023)"));
}

}  // namespace
}  // namespace tallyra
