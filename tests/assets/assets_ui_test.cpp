// The fixed-assets pages offscreen in the program's main window, driven as a
// user drives them: an asset typed in its dialog, its type chosen (bound to
// the type's code), its table computed on the "Tabla" page and saved with
// it; an asset with a posted row kept on the page, its posted row not
// edited and its table not recalculated; a posted row of the year deleted
// in the dialog, its entry gone at once and the row kept unposted with its
// amount whether the dialog is then cancelled or accepted; the year's
// amortization posted through its dialog (the date checked when it is
// left) and undone; the
// asset types page with a type in use kept and a new type's checks; the
// asset list read back from its PDF; the annual report's process opened in
// a user-processes page; and the help sections of every page and dialog.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>

#include "assets/assetsclasses.h"
#include "assets/fldactivos.h"
#include "assets/fldactivostipo.h"
#include "core/date.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/gridmodel.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportprint.h"
#include "masterdata/busquedas.h"
#include "masterdata/masterdata_ui_support.h"
#include "scripting/fldscript.h"
#include "scripting/scriptingclasses.h"
#include "test_support/files.h"
#include "test_support/readback.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the assets pages: the master-data fixture's setup, plus the assets and scripting
// classes registered and the main window sized and made active before any test drives it.
class AssetsUi : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        // A fatal failure in the base setup leaves no usable window or database, so the rest of
        // the setup is skipped.
        if (HasFatalFailure()) return;
        // The script page opened by the annual-report summary test needs the scripting classes as
        // well as the assets ones.
        registerAssetsClasses();
        registerScriptingClasses();
        window->resize(1100, 720);
        window->activateWindow();
        // Keys typed later go to the focused widget, so the window must really be active before a
        // test types into it.
        ASSERT_TRUE(test::waitActive(window.get()));
    }

    // Chooses the asset type as a user would: `setCurrentIndex` alone does not emit `activated`,
    // so the signal is emitted by hand to run the dialog's handler, and pending events are then
    // processed.
    static void eligeTipo(TFrmActivos& dlg, int indice) {
        dlg.oTipo->setCurrentIndex(indice);
        emit dlg.oTipo->activated(indice);
        settle();
    }
    static std::string texto(const QLineEdit* e) { return fromQString(e->text()); }
    // Runs a query and reads its first value as an integer.
    std::int64_t entero(const std::string& sql) { return db->QueryValue(sql).deref().asInteger(); }
    // An asset of type 5 (machinery) bought on 1 July 2018 for 10000 over
    // ten years, its 2018 row posted as entry 7 (answers its id).
    std::int64_t tornoConCuotaAmortizada() {
        // No row is given for entry 7 in Apuntes, so the later counts of Apuntes see only entries
        // the program posts itself.
        db->Execute("INSERT INTO Activos (Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) "
                    "VALUES ('Torno', '2018-07-01', 10000, 5, 1, 10)");
        const std::int64_t id = db->LastInsertRowId();
        // The 2018 row covers 184 days, 1 July to 31 December inclusive, and 504.11 is 1000 × 184
        // / 365 rounded.
        db->Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias, Asiento) VALUES (?, 2018, 504.11, "
                    "184, 7)",
                    {Value::integer(id)});
        // The nine full years 2019 to 2027 are stored at 1000 each, with no entry.
        for (int anio = 2019; anio <= 2027; ++anio)
            db->Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (?, ?, 1000, 365)",
                        {Value::integer(id), Value::integer(anio)});
        // The last row, 495.89, closes the table: 504.11 + 9 × 1000 + 495.89 = 10000, and 504.11 +
        // 495.89 make up one full year's 1000.
        db->Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (?, 2028, 495.89, 365)",
                    {Value::integer(id)});
        return id;
    }
};

TEST_F(AssetsUi, AnAssetIsComputedOnItsTablePageAndSaved) {
    auto& p = page<TFldActivos>("Activos");
    EXPECT_EQ(p.Caption(), "Activos");
    EXPECT_EQ(p.nImage, 7);
    // The menu is read again for each expected option, and each option is looked up by its ANSI
    // text.
    for (const char8_t* o : {u8"Resumen para Memoria", u8"&Generar dotación del ej.", u8"A&nular dotación del ej.",
                             u8"&Imprimir listado", u8"&Añadir"}) {
        std::vector<std::string> ops = opciones();
        EXPECT_NE(std::find(ops.begin(), ops.end(), ansi(o)), ops.end()) << ansi(o);
    }
    conDialogo<TFrmActivos>([&] { p.AddRecord(); }, [&](TFrmActivos& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Altas de Activos"));
        // A new asset shows `<Auto>` in place of a code until it is saved.
        EXPECT_EQ(texto(dlg.oCodigo), "<Auto>");
        EXPECT_EQ(dlg.oTipo->currentIndex(), 0);
        EXPECT_EQ(dlg.oMetodo->GetOption(), 1);
        EXPECT_EQ(dlg.oHorasDia->GetText(), "8");
        EXPECT_EQ(dlg.oPaginas->count(), 5);
        typeAndTab(dlg.oFechaCompra, QStringLiteral("01072018"));
        typeAndTab(dlg.oNombre, QStringLiteral("Torno CNC"));
        typeAndTab(dlg.oValorCompra, QStringLiteral("10000"));
        // Index 4 of the default type list is type 005, as the next check confirms.
        eligeTipo(dlg, 4);  // "005: Maquinaria"
        EXPECT_EQ(fromQString(dlg.oTipo->currentText()), "005: Maquinaria");
        EXPECT_EQ(texto(dlg.oTextoTipo), ansi(u8"Coef. Máx: 12,00 -- Per. Máx: 18 años"));
        // The bounds agree with the type's line above: 100 / 12 rounds up to 9 years, and 18 is
        // its maximum period.
        EXPECT_EQ(texto(dlg.oRango), "Rango posible: 9 -- 18");
        // Out of the type's range: told, the focus on the years.
        typeAndTab(dlg.oAnios, QStringLiteral("20"));
        dlg.oBtnCalcular->click();
        EXPECT_EQ(ui.last(), ansi(u8"Los años de vida del activo no están en el rango posible"));
        EXPECT_EQ(dlg.focusWidget(), dlg.oAnios);
        typeAndTab(dlg.oAnios, QStringLiteral("10"));
        screenshot(&dlg, "assets_frmactivos_amortizacion.png");
        // Not computed yet: the table does not balance.
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"No está cuadrada la tabla de amortizaciones. Imposible continuar"));
        // Calculating switches to the "Tabla" page.
        dlg.oBtnCalcular->click();
        EXPECT_EQ(dlg.oPaginas->currentWidget(), dlg.oPagTabla);
        EXPECT_EQ(texto(dlg.oCoef), "10,00");
        // Eleven rows: the partial year 2018, nine full years and the remainder in 2028.
        EXPECT_EQ(dlg.Ficha().oTabla.RecCount(), 11);
        // Row 0 is 2018: 184 days and 504,11, matching the stored fixture figures.
        EXPECT_EQ(dlg.oGrid->model()->index(0, 1).data().toString(), QStringLiteral("504,11"));
        EXPECT_EQ(dlg.oGrid->model()->index(0, 2).data().toString(), QStringLiteral("184"));
        EXPECT_EQ(dlg.oGrid->model()->index(10, 0).data().toString(), QStringLiteral("2028"));
        EXPECT_EQ(texto(dlg.oDiferencia), "0,00");
        // Nothing is posted yet, so the amortized amount is zero.
        EXPECT_EQ(texto(dlg.oAmortizado), "0,00");
        // A row typed over: the difference follows.
        dlg.oGrid->setFocus();
        dlg.oGrid->setCurrentIndex(dlg.oGrid->model()->index(10, 1));
        // The edit button opens an editor on the current cell. Key_Up then leaves the row and
        // commits the value.
        dlg.oBtnEdit->click();
        ASSERT_NE(dlg.oGrid->Editor(), nullptr);
        dlg.oGrid->Editor()->selectAll();
        typeText(dlg.oGrid->Editor(), QStringLiteral("400"));
        QTest::keyClick(dlg.oGrid->Editor(), Qt::Key_Up);
        settle();
        // The 2028 row changed from 495,89 to 400 leaves 95,89 unassigned.
        EXPECT_EQ(texto(dlg.oDiferencia), "95,89");
        // Typed straight into the cell at a person's pace: the key that opens it is its first digit.
        dlg.oGrid->setFocus();
        ASSERT_TRUE(dlg.oGrid->GoToCell(10, 1));
        // `GoToCell` only moves the grid's focus. Typing through the focused widget checks that
        // the first key opens the editor and is not lost.
        typeIntoFocus(QStringLiteral("400"));
        QTest::keyClick(test::currentFocus(), Qt::Key_Up);
        settle();
        // The same 400 again, now shown formatted as 400,00, so the difference stays at 95,89.
        EXPECT_EQ(dlg.oGrid->model()->index(10, 1).data().toString(), QStringLiteral("400,00"));
        EXPECT_EQ(texto(dlg.oDiferencia), "95,89");
        dlg.oBtnOk->click();
        // While the table is unbalanced the dialog stays open.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(ui.last(), ansi(u8"No está cuadrada la tabla de amortizaciones. Imposible continuar"));
        // A row of its own for what is left: its days default to a whole year.
        dlg.oBtnAdd->click();
        // Types one character at a time into whichever widget holds focus, then presses the given
        // key to finish and processes events.
        auto teclea = [](const QString& t, Qt::Key fin) {
            // Each key where the user's keys go: the first opens the cell's editor.
            for (QChar c : t) typeText(test::currentFocus(), QString(c));
            QTest::keyClick(test::currentFocus(), fin);
            settle();
        };
        // Return after the year moves on to the amount cell. The amount is typed with a decimal
        // comma.
        teclea(QStringLiteral("2029"), Qt::Key_Return);
        teclea(QStringLiteral("95,89"), Qt::Key_Return);
        EXPECT_EQ(dlg.oGrid->model()->index(11, 0).data().toString(), QStringLiteral("2029"));
        EXPECT_EQ(dlg.oGrid->model()->index(11, 1).data().toString(), QStringLiteral("95,89"));
        // The new 2029 row of 95,89 covers the gap, so the table balances again.
        EXPECT_EQ(texto(dlg.oDiferencia), "0,00");
        EXPECT_EQ(dlg.oGrid->model()->index(11, 2).data().toString(), QStringLiteral("365"));
        // Column 3, the entry number, is empty because the new row is not posted.
        EXPECT_EQ(dlg.oGrid->model()->index(11, 3).data().toString(), QString());
        screenshot(&dlg, "assets_frmactivos_tabla.png");
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible()) << ui.last();
    });
    // The chosen type is stored as its code 5. `HorasDia` keeps the default of 8 the dialog
    // showed.
    EXPECT_EQ(valor("SELECT Nombre || '|' || FechaCompra || '|' || ValorCompra || '|' || Tipo || '|' || Metodo || "
                    "'|' || Anios || '|' || HorasDia FROM Activos"),
              "Torno CNC|2018-07-01|10000.0|5|1|10|8");
    // Twelve rows totalling 10000, the last year 2029, no entries, and 184 as the smallest day
    // count (the 2018 row).
    EXPECT_EQ(valor("SELECT COUNT(*) || '|' || printf('%.2f', SUM(Importe)) || '|' || MAX(Periodo) || '|' || "
                    "SUM(IFNULL(Asiento, 0)) || '|' || MIN(Dias) FROM ActivosApuntes"),
              "12|10000.00|2029|0|184");
    // The page's record set shows the saved asset without a reload by the test.
    EXPECT_EQ(p.oRSActivos.RecCount(), 1);
    screenshot(window.get(), "assets_fldactivos.png");
}

TEST_F(AssetsUi, AnAssetWithAPostedRowIsKeptAndItsYearIsPostedAndUndone) {
    const std::int64_t id = tornoConCuotaAmortizada();
    auto& p = page<TFldActivos>("Activos");
    ASSERT_EQ(p.oRSActivos.RecCount(), 1);
    // Deletion is refused because the asset has a posted row (entry 7).
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), "Ya existen apuntes contables asignados a dicho activo, imposible borrar");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Activos"), 1);

    conDialogo<TFrmActivos>([&] { p.EditRecord(); }, [&](TFrmActivos& dlg) {
        EXPECT_EQ(dlg.windowTitle(), u8q(u8"Edición de Activos"));
        EXPECT_EQ(texto(dlg.oCodigo), std::to_string(id));
        // The amortized amount is the posted 2018 row alone.
        EXPECT_EQ(texto(dlg.oAmortizado), "504,11");
        EXPECT_EQ(texto(dlg.oDiferencia), "0,00");
        dlg.oPaginas->setCurrentWidget(dlg.oPagTabla);
        dlg.oGrid->setFocus();
        // Row 0 is the 2018 row, which carries entry 7 in column 3.
        dlg.oGrid->setCurrentIndex(dlg.oGrid->model()->index(0, 1));
        EXPECT_EQ(dlg.oGrid->model()->index(0, 3).data().toString(), QStringLiteral("7"));
        dlg.oBtnEdit->click();
        EXPECT_EQ(ui.last(), ansi(u8"Sólo se pueden editar las cuotas no amortizadas"));
        ui.messages.clear();
        // Typing over the posted cell gives the same refusal, and no editor opens.
        typeText(dlg.oGrid, QStringLiteral("1"));  // typing over the posted row
        EXPECT_EQ(ui.last(), ansi(u8"Sólo se pueden editar las cuotas no amortizadas"));
        EXPECT_EQ(dlg.oGrid->Editor(), nullptr);
        dlg.oBtnCalcular->click();
        EXPECT_EQ(ui.last(), "No se puede recalcular la tabla de amortizaciones por existir cuotas amortizadas");
        // The removal page: the amount and notes only with a date.
        EXPECT_FALSE(dlg.oValorBaja->isEnabled());
        dlg.oChkBaja->click();
        EXPECT_TRUE(dlg.oValorBaja->isEnabled());
        // The current value is 10000 − 504,11.
        EXPECT_EQ(texto(dlg.oValorActual), "9.495,89");
        dlg.oChkBaja->click();
        EXPECT_FALSE(dlg.oValorBaja->isEnabled());
    });

    // The posting date is kept within the fiscal year.
    conDialogo<TFrmActivosDot>([&] { p.Dotacion(); }, [&](TFrmActivosDot& dlg) {
        EXPECT_EQ(dlg.windowTitle(), u8q(u8"Dotación del ejrecicio"));
        // The date is filled in as 31-12-2024, and the progress bar's maximum is 1, with one asset
        // stored.
        EXPECT_EQ(dlg.oFecha->GetText(), "31-12-2024");
        EXPECT_EQ(dlg.oBarra->maximum(), 1);
        // A 2025 date is rejected as soon as the field is left, and focus stays on the date.
        typeAndTab(dlg.oFecha, QStringLiteral("01012025"));
        EXPECT_EQ(ui.last(), "Fecha fuera de rango");
        EXPECT_EQ(dlg.focusWidget(), dlg.oFecha);
        dlg.oBtnOk->click();  // checked again
        EXPECT_TRUE(dlg.isVisible());
        // The field is selected first so the typed date replaces the wrong one instead of being
        // appended.
        dlg.oFecha->selectAll();
        typeText(dlg.oFecha, QStringLiteral("31122024"));
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(ui.last(), ansi(u8"Proceso realizado con éxito"));
    // Only the 2024 row receives an entry, although the 2019 to 2023 rows are also unposted.
    const std::int64_t asiento = entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2024");
    ASSERT_GT(asiento, 0);
    // One entry with two lines, both in journal M: 1000 debited (D) to 6810000000 and 1000
    // credited (H) to 2813000000.
    EXPECT_EQ(valor("SELECT group_concat(Diario || Cuenta || Tipo || printf('%.2f', Importe), ' ') FROM Apuntes "
                    "WHERE Asiento = " + std::to_string(asiento)),
              "M6810000000D1000.00 M2813000000H1000.00");
    // A second run has nothing left to post and says so, not as a success.
    ui.messages.clear();
    conDialogo<TFrmActivosDot>([&] { p.Dotacion(); }, [&](TFrmActivosDot& dlg) {
        QTest::mouseClick(dlg.oBtnOk, Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
    });
    // Exactly one message is shown, and it is a warning rather than the success message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.last(), "No hay dotaciones pendientes hasta 31-12-2024");
    // The two lines from the first run are still the only ones.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), 2);

    // The queued yes answers the confirmation question, which is the second-to-last message and is
    // followed by the result.
    ui.answers = {true};
    p.AnularDotacion();
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
              ansi(u8"¿Desea suprimir la amortización practicada en el presente ejercicio?"));
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), 0);
    // With its entry removed, the 2024 row's entry number reads as 0.
    EXPECT_EQ(entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2024"), 0);
}

TEST_F(AssetsUi, APostedRowDeletedInTheDialogLosesItsPostingButNotItsAmount) {
    const std::int64_t id = tornoConCuotaAmortizada();
    // Binds the asset's id to the `?` in the checks after the dialog.
    const Params activo{Value::integer(id)};
    auto& p = page<TFldActivos>("Activos");
    // Cancel is tried first, then Aceptar. Each pass posts 2024 again because the previous pass
    // unposted it.
    for (const bool acepta : {false, true}) {
        SCOPED_TRACE(acepta ? "Aceptar" : "Cancelar");
        ASSERT_TRUE(OSRV->ActivoGeneraDotEj(dayNumber(2024, 12, 31)));
        const std::string asiento = valor("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2024");
        // The 2024 row must hold a real entry before the dialog deletes it.
        ASSERT_NE(asiento, "0");
        conDialogo<TFrmActivos>([&] { p.EditRecord(); }, [&](TFrmActivos& dlg) {
            // Amortized is 504,11 (2018) + 1000 (2024).
            EXPECT_EQ(texto(dlg.oAmortizado), "1.504,11");
            dlg.oPaginas->setCurrentWidget(dlg.oPagTabla);
            dlg.oGrid->setFocus();
            // Row 6 is 2024, counting from 2018 at row 0.
            dlg.oGrid->setCurrentIndex(dlg.oGrid->model()->index(6, 1));
            ASSERT_EQ(dlg.oGrid->model()->index(6, 0).data().toString(), QStringLiteral("2024"));
            ASSERT_EQ(fromQString(dlg.oGrid->model()->index(6, 3).data().toString()), asiento);
            // The queued yes confirms the deletion question, titled "Borrado de cuota de
            // amortización".
            ui.answers = {true};
            QTest::mouseClick(dlg.oBtnDel, Qt::LeftButton);
            settle();
            EXPECT_EQ(ui.messages.back().kind, "yesno");
            EXPECT_EQ(ui.messages.back().title, ansi(u8"Borrado de cuota de amortización"));
            // The entry is gone at once; the row stays with its amount, unposted.
            EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = " + asiento), 0);
            EXPECT_EQ(dlg.oGrid->model()->index(6, 1).data().toString(), QStringLiteral("1.000,00"));
            EXPECT_EQ(dlg.oGrid->model()->index(6, 3).data().toString(), QString());
            // 1.504,11 − 1.000 leaves only the 2018 amount.
            EXPECT_EQ(texto(dlg.oAmortizado), "504,11");
            EXPECT_EQ(texto(dlg.oDiferencia), "0,00");
            if (acepta) {
                QTest::mouseClick(dlg.oBtnOk, Qt::LeftButton);
                EXPECT_FALSE(dlg.isVisible()) << ui.last();
                return;
            }
            // Another row dropped before "Cancelar": only what the question said stays done.
            dlg.oGrid->setCurrentIndex(dlg.oGrid->model()->index(10, 1));
            QTest::mouseClick(dlg.oBtnDel, Qt::LeftButton);
            settle();
            // Eleven rows minus the one dropped.
            EXPECT_EQ(dlg.Ficha().oTabla.RecCount(), 10);
            // The cancel button is found by its label. If several matched, the last one found
            // would be used.
            QPushButton* cancelar = nullptr;
            for (QPushButton* b : dlg.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("&Cancelar")) cancelar = b;
            ASSERT_NE(cancelar, nullptr);
            QTest::mouseClick(cancelar, Qt::LeftButton);
            EXPECT_FALSE(dlg.isVisible());
        });
        // The stored table still balances, its year unposted, and may be posted again.
        EXPECT_EQ(valor("SELECT COUNT(*) || '|' || printf('%.2f', SUM(Importe)) || '|' || SUM(IFNULL(Asiento, 0)) "
                        "FROM ActivosApuntes WHERE Activo = ?",
                        activo),
                  "11|10000.00|7");
        EXPECT_EQ(valor("SELECT IFNULL(Asiento, 0) || '|' || printf('%.2f', Importe) FROM ActivosApuntes "
                        "WHERE Periodo = 2024"),
                  "0|1000.00");
        // The entry was deleted when the row was, even on the cancel path.
        EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), 0);
    }
    // The unposted 2024 row posts again to the same accounts.
    ASSERT_TRUE(OSRV->ActivoGeneraDotEj(dayNumber(2024, 12, 31)));
    EXPECT_EQ(valor("SELECT group_concat(Cuenta || Tipo || printf('%.2f', Importe), ' ') FROM Apuntes WHERE Asiento = "
                    "(SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2024)"),
              "6810000000D1000.00 2813000000H1000.00");
}

TEST_F(AssetsUi, TypesAreBoundToTheirCodesAndATypeInUseIsKept) {
    // Only the two types inserted next exist, so the combo holds code 3 at index 0 and code 7 at
    // index 1.
    db->Execute("DELETE FROM ActivosTipo");
    db->Execute("INSERT INTO ActivosTipo (ActivoID, Nombre, Familia, CoefMax, PerMax, CuentaDot, CuentaAcum) VALUES "
                "(3, 'Almacenes', 2, 7, 30, '6810000000', '2811000000'), "
                "(7, 'Mobiliario', 2, 10, 20, '6810000000', '2816000000')");
    auto& p = page<TFldActivos>("Activos");
    conDialogo<TFrmActivos>([&] { p.AddRecord(); }, [&](TFrmActivos& dlg) {
        // Codes are shown with three digits: 7 appears as "007".
        EXPECT_EQ(fromQString(dlg.oTipo->itemText(1)), "007: Mobiliario");
        typeAndTab(dlg.oFechaCompra, QStringLiteral("01012024"));
        typeAndTab(dlg.oNombre, QStringLiteral("Mesa"));
        typeAndTab(dlg.oValorCompra, QStringLiteral("1000"));
        // Index 1 is chosen, and the check after the dialog expects code 7 stored, not the index.
        eligeTipo(dlg, 1);
        // Coefficient 10 and period 20 give 10 -- 20, by the same rule as 9 -- 18 above.
        EXPECT_EQ(texto(dlg.oRango), "Rango posible: 10 -- 20");
        typeAndTab(dlg.oAnios, QStringLiteral("10"));
        dlg.oBtnCalcular->click();
        // Bought on 1 January 2024, so ten full years and no partial first year.
        EXPECT_EQ(dlg.Ficha().oTabla.RecCount(), 10);
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(valor("SELECT Tipo FROM Activos"), "7");

    auto& t = page<TFldActivosTipo>("ActivosTipo");
    EXPECT_EQ(t.Caption(), "Tipos de activos");
    std::vector<std::string> ops = opciones();
    EXPECT_NE(std::find(ops.begin(), ops.end(), "Establecer como defecto"), ops.end());
    screenshot(window.get(), "assets_fldactivostipo.png");
    // `Locate` moves the types record set onto the row that `DeleteRecord` acts on.
    ASSERT_TRUE(t.oRSCatalogo.Locate("ActivoID", Value::integer(7)));
    ui.answers = {true};
    t.DeleteRecord();
    // Type 7 is used by the "Mesa" asset just saved, so it is kept.
    EXPECT_EQ(ui.last(), "Existen activos que utilizan este tipo. Imposible de borrar.");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosTipo WHERE ActivoID = 7"), 1);
    ASSERT_TRUE(t.oRSCatalogo.Locate("ActivoID", Value::integer(3)));
    // Type 3 has no assets: the confirmation is shown and the type is deleted.
    t.DeleteRecord();
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el tipo de activo seleccionado?"));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosTipo WHERE ActivoID = 3"), 0);

    conDialogo<TFrmActivosTipo>([&] { t.AddRecord(); }, [&](TFrmActivosTipo& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Altas de Tipos de activos"));
        EXPECT_EQ(fromQString(dlg.oFamilia->currentText()), "2: Inmovilizado material");
        EXPECT_TRUE(dlg.oGbValores->isEnabled());
        // Code 7 already exists. "Aceptar" reports it and puts the focus back on the code.
        typeAndTab(dlg.oCodigo, QStringLiteral("7"));
        typeAndTab(dlg.oNombre, QStringLiteral("Drones"));
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"Ya existe un tipo de activo con este código."));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCodigo);
        typeAndTab(dlg.oCodigo, QStringLiteral("20"));
        // The list behind the dialog shows the new row's code as a code.
        std::vector<std::string> codigos;
        const DataSetModel* m = t.oBrowse->gridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            codigos.push_back(fromQString(m->data(m->index(r, 0), Qt::DisplayRole).toString().trimmed()));
        EXPECT_NE(std::find(codigos.begin(), codigos.end(), "20"), codigos.end()) << ::testing::PrintToString(codigos);
        dlg.oBtnOk->click();
        // A missing maximum coefficient is the next check, with the focus sent to that field.
        EXPECT_EQ(ui.last(), ansi(u8"Debe indicar un coeficiente máximo."));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCoefMax);
        typeAndTab(dlg.oCoefMax, QStringLiteral("20"));
        typeAndTab(dlg.oPerMax, QStringLiteral("10"));
        // An account that does not exist: widened, no name (the selector
        // left with Escape), told at once with the focus kept there, and
        // refused on "Aceptar" when it is accepted without leaving the field.
        bool selector = false;
        // Any modal window opening from now on (the account selector) is noted and closed with
        // Escape.
        whenModal([&](QWidget* w) {
            selector = true;
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ui.messages.clear();
        // The four digits typed, 6812, are padded to ten: 6812000000.
        typeAndTab(dlg.oCuentaDot, QStringLiteral("6812"));
        EXPECT_TRUE(selector);
        EXPECT_EQ(dlg.oCuentaDot->GetText(), "6812000000");
        EXPECT_TRUE(dlg.oNomCuentaDot->text().isEmpty());
        EXPECT_EQ(ui.last(), ansi(u8"La cuenta de dotación 6812000000 no existe."));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCuentaDot);
        // The field is emptied so the accumulated account can be filled next.
        typeAndTab(dlg.oCuentaDot, QString());
        typeAndTab(dlg.oCuentaAcum, QStringLiteral("2819"));
        EXPECT_EQ(fromQString(dlg.oNomCuentaAcum->text()),
                  ansi(u8"Amortización acumulada de otro inmovilizado material"));
        dlg.oCuentaDot->setFocus();
        // The full number is typed without leaving the field, so no exit check runs and only
        // "Aceptar" can catch it.
        typeText(dlg.oCuentaDot, QStringLiteral("6812000000"));
        ui.messages.clear();
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"La cuenta de dotación 6812000000 no existe."));
        EXPECT_EQ(dlg.focusWidget(), dlg.oCuentaDot);
        EXPECT_TRUE(dlg.isVisible());
        // Emptied in code and stored to its field, with no typing. After the dotación account is
        // fixed, the next "Aceptar" stops at the missing accumulated account.
        dlg.oCuentaAcum->SetText({});
        dlg.oCuentaAcum->StoreToField();
        // 681 is widened to 6810000000, an existing account, so its name is shown.
        typeAndTab(dlg.oCuentaDot, QStringLiteral("681"));
        EXPECT_EQ(dlg.oCuentaDot->GetText(), "6810000000");
        EXPECT_EQ(fromQString(dlg.oNomCuentaDot->text()), ansi(u8"Amortización del inmovilizado material"));
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.last(), "Debe indicar la cuenta de acumulado.");
        EXPECT_EQ(dlg.focusWidget(), dlg.oCuentaAcum);
        // A financial lease needs neither.
        dlg.oFamilia->setCurrentIndex(3);
        emit dlg.oFamilia->activated(3);
        EXPECT_FALSE(dlg.oGbValores->isEnabled());
        EXPECT_FALSE(dlg.oGbCuentas->isEnabled());
        // Index 1 is family 2 again, as the stored Familia confirms.
        dlg.oFamilia->setCurrentIndex(1);
        emit dlg.oFamilia->activated(1);
        typeAndTab(dlg.oCuentaAcum, QStringLiteral("2819000000"));
        screenshot(&dlg, "assets_frmactivostipo.png");
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    // `CoefMax` reads back as a real (20.0) and `PerMax` as an integer.
    EXPECT_EQ(valor("SELECT Nombre || '|' || Familia || '|' || CoefMax || '|' || PerMax || '|' || CuentaDot || '|' || "
                    "CuentaAcum FROM ActivosTipo WHERE ActivoID = 20"),
              "Drones|2|20.0|10|6810000000|2819000000");
    // The yes answers the question shown before the result message.
    ui.answers = {true};
    t.SetDefault();
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
              ansi(u8"A través de esta opción se establecen los actuales tipos de activo como activos por defecto "
                   u8"para nuevas empresas\r\n\r\n¿Desea continuar?"));
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    ASSERT_NE(OSRV->oDSGeneral(), nullptr);
    // The general dataset now holds types 7 and 20. Type 3 was deleted above.
    EXPECT_EQ(OSRV->oDSGeneral()->QueryValue("SELECT group_concat(ActivoID) FROM ActivosTipo").deref().asText(), "7,20");
    std::string listado = reportText(*t.Informe());
    EXPECT_NE(listado.find("Listado de tipos de Activos"), std::string::npos);
    // In the report the row's fields come one per line, with the coefficient formatted as 20,00.
    EXPECT_NE(listado.find("Drones\n2: Inmovilizado material\n20,00\n10\n6810000000\n2819000000"), std::string::npos)
        << listado;
}

TEST_F(AssetsUi, TheAssetListReadBackFromItsPdf) {
    auto& p = page<TFldActivos>("Activos");
    // Previewing with no assets stored stops with a message.
    p.PreviewReport();
    EXPECT_EQ(ui.last(), ansi(u8"Ningún dato a imprimir, proceso abortado"));

    tornoConCuotaAmortizada();
    // The computer (type 9) has a residual value of 100. The milling machine (type 5) has no
    // amortization rows.
    db->Execute("INSERT INTO Activos (Nombre, FechaCompra, ValorCompra, ValorResidual, Tipo) VALUES "
                "('Ordenador', '2023-03-15', 1500, 100, 9), ('Fresadora', '2020-01-01', 20000, 0, 5)");
    std::unique_ptr<TReport> rep = p.Informe();
    ASSERT_NE(rep, nullptr);
    const fs::path pdf = outputDir() / "assets_listado.pdf";
    ASSERT_TRUE(reportToPdf(*rep, pathToAnsi(pdf)));
    std::vector<std::string> paginas = pdfPages(pdf);
    // Three assets fit on a single page.
    ASSERT_EQ(paginas.size(), 1u);
    const std::string& t = paginas[0];
    EXPECT_NE(t.find("*** Listado de Activos ***"), std::string::npos) << t;
    EXPECT_NE(t.find("* CIF:"), std::string::npos);
    for (const char* s : {"Valor compra", "Valor residual", "Valor Amortizado", "Valor Neto", "Fec. Compra"})
        EXPECT_NE(t.find(s), std::string::npos) << s;
    // Machinery first (type 5), then computers (type 9), each under its name.
    const std::size_t maquinaria = t.find("Maquinaria"), equipos = t.find(u8s(u8"Equipos informáticos"));
    ASSERT_NE(maquinaria, std::string::npos);
    ASSERT_NE(equipos, std::string::npos);
    EXPECT_LT(maquinaria, equipos);
    const std::size_t torno = t.find("Torno");
    ASSERT_NE(torno, std::string::npos);
    // Takes the asset's line up to the next newline. If none follows, `substr` takes the rest of
    // the text.
    const std::string lineaTorno = t.substr(torno, t.find('\n', torno) - torno);
    EXPECT_NE(lineaTorno.find("01-07-2018"), std::string::npos) << lineaTorno;
    EXPECT_NE(lineaTorno.find("10.000,00"), std::string::npos) << lineaTorno;
    EXPECT_NE(lineaTorno.find("504,11"), std::string::npos) << lineaTorno;
    // Net value is 10.000,00 − 504,11.
    EXPECT_NE(lineaTorno.find("9.495,89"), std::string::npos) << lineaTorno;
    const std::size_t ordenador = t.find("Ordenador");
    const std::string lineaOrdenador = t.substr(ordenador, t.find('\n', ordenador) - ordenador);
    EXPECT_NE(lineaOrdenador.find("1.500,00"), std::string::npos);
    EXPECT_NE(lineaOrdenador.find("100,00"), std::string::npos);
    // The machinery group's totals, then the grand total.
    EXPECT_NE(t.find("30.000,00"), std::string::npos);
    EXPECT_NE(t.find("29.495,89"), std::string::npos);
    const std::size_t general = t.find("Total general");
    ASSERT_NE(general, std::string::npos);
    // The grand total, 30000 + 1500, is searched only after the "Total general" label.
    EXPECT_NE(t.find("31.500,00", general), std::string::npos);
    // Renders page 1 of the PDF as a single PNG at 70 dpi.
    run("pdftoppm -png -r 70 -f 1 -l 1 -singlefile " + quote(pdf) + " " + quote(outputDir() / "assets_listado"));
}

TEST_F(AssetsUi, TheAnnualReportSummaryOpensItsUserProcess) {
    auto& p = page<TFldActivos>("Activos");
    // With no process file present, the call shows its explanation first and then the missing-file
    // message.
    p.ResumenMemoria();
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "Memoria Activos");
    // 44 characters is exactly the length of the expected prefix.
    EXPECT_EQ(ui.messages[0].text.substr(0, 44), ansi(u8"Tallyra partiendo de la información contable"));
    const fs::path destino = root.dir.path() / "Procesos" / "Informes" / "MemoriaActivos.prg";
    EXPECT_EQ(ui.last(), ansi(u8"No se encontró el fichero: \r\n\r\n") + pathToAnsi(destino));
    // After the missing file is reported, the assets page stays current.
    EXPECT_EQ(window->oFolder->currentWidget(), &p);

    // The process the program delivers.
    fs::create_directories(destino.parent_path());
    // The process file copied from the build's data is the one the program ships.
    fs::copy_file(fs::path(TALLYRA_BUILD_DATA_ROOT) / "Procesos" / "Informes" / "MemoriaActivos.prg", destino);
    ui.messages.clear();
    p.ResumenMemoria();
    // With the file present, only the explanation is shown.
    EXPECT_EQ(ui.messages.size(), 1u);
    // Null if the current page is not a script page. The assert below stops the test in that case.
    auto* script = dynamic_cast<scripting::TFldScript*>(window->oFolder->currentWidget());
    ASSERT_NE(script, nullptr);
    // The script page edits the copied file and shows its function.
    EXPECT_EQ(script->cPrgFile, pathToAnsi(destino));
    EXPECT_NE(script->EditorText().find("FUNCTION MemoriaActivos()"), std::string::npos);
}

TEST_F(AssetsUi, EveryAssetPageAndDialogHasItsHelpSection) {
    std::string html = slurp(fs::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    for (const char* cls : {"TFldActivos", "TFldActivosTipo"}) {
        // Dropping four characters removes "TFld" or "TFrm": "TFldActivos" becomes "Activos", the
        // name the page is created by.
        std::unique_ptr<TTabsFolderPage> pg{createPage(std::string(cls).substr(4), nullptr)};
        ASSERT_NE(pg, nullptr) << cls;
        // Each help id must match an anchor of the form `<a name="N"` in the help file.
        EXPECT_NE(html.find("<a name=\"" + std::to_string(pg->nHelpId) + "\""), std::string::npos) << cls;
    }
    for (const char* cls : {"TFrmActivos", "TFrmActivosTipo", "TFrmActivosDot"}) {
        std::unique_ptr<TForm> d{createDialog(std::string(cls).substr(4), nullptr)};
        ASSERT_NE(d, nullptr) << cls;
        // A dialog with help id 0 fails here, before any anchor is looked up.
        ASSERT_NE(d->nHelpId, 0) << cls;
        EXPECT_NE(html.find("<a name=\"" + std::to_string(d->nHelpId) + "\""), std::string::npos) << cls;
    }
}

}  // namespace
}  // namespace tallyra::test
