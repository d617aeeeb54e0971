// Every editing dialog keeps the person's work: each is opened from its
// page (or its menu item) as a user opens it, one field of one kind is
// changed with the keyboard (text, tick, list, spin box, date, password),
// and the dialog is left by Escape, by a real close of its window (the close
// box) and by Alt+F4. Each time the question shows: No keeps the dialog and
// the value, Sí closes it and stores nothing.
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <functional>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>

#include "app/programclasses.h"
#include "banks/bancos.h"
#include "banks/fldbancosimport.h"
#include "banks/frmautombcoasist.h"
#include "banks/frmbancosmanual.h"
#include "banks/norma43_fixture.h"
#include "entries/fldapuntes.h"
#include "entries/fldasiento.h"
#include "entries/frmobservedi.h"
#include "entries/paginasapuntes.h"
#include "entries/tasientocontable.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "invoices/fldfactura.h"
#include "invoices/factura_fixture.h"
#include "invoices/frmcriteriocaja.h"
#include "masterdata/fldempresas.h"
#include "masterdata/masterdata_ui_support.h"
#include "portfolio/fldcobrospagos.h"
#include "portfolio/fldremesas.h"
#include "reports/fldbalsit.h"
#include "scripting/atajos.h"
#include "scripting/fldscript.h"
#include "scripting/frmprocmenu.h"
#include "services/contaservicios.h"
#include "shell/fldusuarios.h"
#include "shell/frmconfig.h"
#include "shell/frmfolder.h"
#include "shell/genericdialogs.h"
#include "shell/settings.h"
#include "shell/windowfuncs.h"
#include "taxreturns/frmaeatliquid.h"

namespace tallyra::test {
namespace {

// Each kind picks, in cambia, the keys that alter a field and, in deshaz, the keys that put it
// back. Memo differs from Texto only in moving the cursor to the end of the note before typing.
enum class Tipo { Texto, Memo, Casilla, Lista, Giro, Fecha, Clave };
// Every case of the first test is tried once with each of these exits, and sal turns each into its
// key or window close.
enum class Salida { Escape, CierreVentana, AltF4 };

// The text typed into password fields. The checks after each exit require that neither the
// question's text nor its title contains it.
constexpr const char* kClave = "Secreta7";

// One dialog of the first test: how to open it, which field to change, what kind of field that is,
// and a reading of what is stored, taken before and after so that any write shows as a difference.
struct Caso {
    const char* nombre;
    std::function<void()> abre;                  // the dialog's real entry point
    std::function<QWidget*(QWidget*)> campo;     // the field changed
    Tipo tipo;
    std::function<std::string()> guardado;       // what is stored, unchanged by Sí
    // Defaults to the shared discard question. Only the AEAT case gives its own text, because that
    // dialog asks in other words.
    std::string pregunta = msgDescartarCambios();
};

// The field bound to a column of the dialog's data set.
std::function<QWidget*(QWidget*)> porDato(const char* columna) {
    // The column name is captured and the dialog's data controls are searched only when the lambda
    // runs, so it works on whatever dialog whenModal hands over. The first control bound to the
    // column wins. When none is bound it returns nullptr, which the callers assert against.
    return [columna](QWidget* dlg) -> QWidget* {
        for (DataControl* c : dataControls(dlg))
            if (c->cDataField == columna) return c->widget();
        return nullptr;
    };
}

// The tab that holds a field comes to the front, as the user clicks it.
void alFrente(QWidget* campo) {
    // Walks up from the field to its window. A QTabWidget keeps its pages inside an internal
    // stack, so a page's grandparent is the tab widget; indexOf is -1 for anything that is not a
    // page. Nested tabs are each brought forward, innermost first.
    for (QWidget* w = campo; w && !w->isWindow(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (int i = tabs->indexOf(w); i >= 0) tabs->setCurrentIndex(i);
}

// The row a list shows chosen (a combo's or a list box's), and how many it offers.
std::pair<int, int> filaDeLista(QWidget* campo) {
    // Returns a combo's current index and its item count.
    if (auto* c = qobject_cast<QComboBox*>(campo)) return {c->currentIndex(), c->count()};
    if (auto* l = qobject_cast<QListWidget*>(campo)) return {l->currentRow(), l->count()};
    // Any other widget gives -1 and 0. In cambia, a widget with 0 rows sends Up, because -1 + 1 <
    // 0 is false.
    return {-1, 0};
}

// The tab comes forward and the field takes focus first, so the simulated keys reach it and not
// whatever held focus before.
void cambia(QWidget* campo, Tipo tipo) {
    alFrente(campo);
    campo->setFocus();
    switch (tipo) {
        // Adds two characters to whatever the field holds, so the text always differs from before.
        case Tipo::Texto: typeText(campo, QStringLiteral("Xy")); break;
        case Tipo::Memo:
            // Without moving the cursor, the typed text could land at the start of an existing
            // note. Moving it puts the text after the note's content.
            static_cast<QPlainTextEdit*>(campo)->moveCursor(QTextCursor::End);
            typeText(campo, QStringLiteral("Xy"));
            break;
        case Tipo::Clave: typeText(campo, QString::fromLatin1(kClave)); break;
        case Tipo::Fecha:
            // Selecting everything makes the typed date replace the whole field instead of being
            // inserted into the existing date.
            static_cast<QLineEdit*>(campo)->selectAll();
            typeText(campo, QStringLiteral("15-02-2024"));
            break;
        // Space toggles a focused check box.
        case Tipo::Casilla: QTest::keyClick(campo, Qt::Key_Space); break;
        case Tipo::Lista: {
            const auto [fila, filas] = filaDeLista(campo);
            // Moves one row down unless the choice is already the last row; then it moves one row
            // up. Example: row 4 of 5 gives 5 < 5, which is false, so Up chooses row 3. Either way
            // the choice always changes.
            QTest::keyClick(campo, fila + 1 < filas ? Qt::Key_Down : Qt::Key_Up);
            break;
        }
        case Tipo::Giro: {
            auto* s = static_cast<QSpinBox*>(campo);
            // Steps up unless the value is at the spin box's maximum, so the value always changes
            // by one step.
            QTest::keyClick(campo, s->value() < s->maximum() ? Qt::Key_Up : Qt::Key_Down);
            break;
        }
    }
    // Three rounds of event processing let the queued signals of the edit run before the caller
    // reads the field's state or the dialog's unsaved-changes flag.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Puts a field back as it was (`antes`: the text it showed, the row it chose),
// with the keys a person would use.
void deshaz(QWidget* campo, Tipo tipo, const QString& antes, int filaAntes) {
    // Undoes one call of cambia; it relies on cambia having moved a list or spin box by exactly
    // one step.
    campo->setFocus();
    switch (tipo) {
        case Tipo::Texto:
        case Tipo::Fecha:
        case Tipo::Clave:
        case Tipo::Memo:
            // Whichever widget the field is, all its text is selected so the next key replaces it.
            // An empty previous value is restored with Backspace on the selection, since typing an
            // empty string would press no key.
            if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
            if (auto* m = qobject_cast<QPlainTextEdit*>(campo)) m->selectAll();
            if (antes.isEmpty())
                QTest::keyClick(campo, Qt::Key_Backspace);
            else
                typeText(campo, antes);
            break;
        // A second Space toggles the box back.
        case Tipo::Casilla: QTest::keyClick(campo, Qt::Key_Space); break;
        case Tipo::Lista:
            // One key back toward the earlier row. Example: filaAntes 2 and the list now at 3
            // gives Up, back to 2.
            QTest::keyClick(campo, filaDeLista(campo).first > filaAntes ? Qt::Key_Up : Qt::Key_Down);
            break;
        // For spin boxes filaAntes carries the old value, not a row, because the recording lambda
        // in `de` stores the spin value in that slot.
        case Tipo::Giro: {
            auto* g = static_cast<QSpinBox*>(campo);
            // Example: the value was 1 and cambia made it 2, so 2 > 1 sends Down, back to 1.
            QTest::keyClick(campo, g->value() > filaAntes ? Qt::Key_Down : Qt::Key_Up);
            break;
        }
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Leaves the dialog: the keys go to the field being typed in.
void sal(QWidget* dlg, QWidget* campo, Salida s) {
    // Escape and Alt+F4 go to the field the person was typing in, as a real keyboard would send
    // them.
    switch (s) {
        case Salida::Escape: QTest::keyClick(campo, Qt::Key_Escape); break;
        // What the window manager does for the close box.
        case Salida::CierreVentana: dlg->windowHandle()->close(); break;
        case Salida::AltF4:
            // A window's keys reach it once it is the active one.
            dlg->activateWindow();
            // EXPECT rather than ASSERT, so the key is still sent and the rest of the case reports
            // what happened.
            EXPECT_TRUE(test::waitActive(dlg));
            // Alt+F4 sent to the focused field of the now active dialog.
            QTest::keyClick(campo, Qt::Key_F4, Qt::AltModifier);
            break;
    }
    // Lets the question and the dialog's close run before the caller checks the messages and
    // whether the dialog is still visible.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A line of an entry page, as its grid writes it while the person types it.
void tecleaLinea(TFldAsiento& asiento, const char* cuenta, const char* descripcion, const char* tipo, double importe) {
    // Pending events are processed first so the entry page is settled before its data set is
    // touched.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    // The lines of the entry are rows of the editor's main data set; the grid shows that data set.
    DataSet& ds = asiento.oEditor->oRSMain;
    // A row is appended only when the data set is not already appending. A line the grid started
    // is filled instead of a second one being added.
    if (ds.State() != DataSetState::Append) ds.Append();
    // FieldPut positions are one more than the linea:: constants, hence the + 1 on each.
    ds.FieldPut(linea::CUENTA + 1, Value::text(cuenta));
    ds.FieldPut(linea::DESCRIP + 1, Value::text(descripcion));
    ds.FieldPut(linea::TIPO + 1, Value::text(tipo));
    ds.FieldPut(linea::IMPORTE + 1, Value::number(importe));
    // Update commits the row to the data set. On failure the ASSERT only returns from this helper,
    // not from the test.
    ASSERT_TRUE(ds.Update());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Labels for SCOPED_TRACE, so a failure names the exit it happened on.
const char* nombreSalida(Salida s) {
    switch (s) {
        case Salida::Escape: return "Escape";
        case Salida::CierreVentana: return "close box";
        case Salida::AltF4: return "Alt+F4";
    }
    // Reached only for a value outside the enum.
    return "";
}

// A company with accounts, two banks, a third party, two open bills and a remittance, so that each
// editing dialog has a record to open.
class TrabajoSinGuardar : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerProgramClasses();
        window->resize(1300, 740);
        // March dates the entries; April is the bills' due date.
        const Value marzo = Value::date(dayNumber(2024, 3, 1)), abril = Value::date(dayNumber(2024, 4, 1));
        // Both banks post to the same ledger account. Third party 8 is both a client and a
        // supplier, each with its own account. Payment form 50 is the drawn bill used below.
        ASSERT_TRUE(db->ExecuteScript(
            "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente Uno', 'D'), "
            "('4000000001', 'Proveedor Uno', 'H'), ('5720000001', 'Banco Uno', 'D');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco Uno', 'ES91', '2100', '0418', '45', '0200051332', '5720000001'), "
            "(2, 'Banco Dos', 'ES91', '2100', '0418', '45', '0200051333', '5720000001');"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente, Proveedor, CuentaProveedor) "
            "VALUES (8, 'Cliente Uno', 1, '4300000001', 1, '4000000001');"
            "INSERT INTO FormasDePago (FPagoID, Nombre, TipoEfectoID, Vencimientos, Desplazamiento, Intervalo, "
            "Entrada, EfectoComercial, EfectoGirado) VALUES (50, 'Letra girada', 1, 1, 0, 0, 0, 1, 1);"));
        // A bill to collect and a transfer to pay, each with its counterpart.
        const std::pair<const char*, std::int64_t> efectos[] = {{"4300000001", 50}, {"4000000001", 2}};
        // Payment form 50 becomes entry 50 and form 2 becomes entry 2. The second digit of the
        // account chooses the side: "4300000001" has '3', so it is a collection, debited, with
        // 7000000000 credited. "4000000001" has '0', so it is a payment, credited, with 6000000000
        // debited.
        for (auto [cuenta, fpago] : efectos) {
            const bool cobro = cuenta[1] == '3';
            const Value n = Value::integer(fpago);
            // Only the client or supplier line carries the payment form, due date, state 0 and
            // third party, so that line is the one that shows in the portfolio.
            db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, FPagoID, "
                        "FecVencim, EstadoID, TerceroID) VALUES (?, '1', ?, ?, 'Factura', ?, 100, 1, ?, ?, 0, 8)",
                        {n, marzo, Value::text(cuenta), Value::text(cobro ? "D" : "H"), n, abril});
            // The counterpart line keeps each entry balanced at 100 on both sides.
            db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva) "
                        "VALUES (?, '1', ?, ?, 'Factura', ?, 100, 1)",
                        {n, marzo, Value::text(cobro ? "7000000000" : "6000000000"), Value::text(cobro ? "H" : "D")});
        }
        // The Remesas case needs an existing remittance to edit; the call must return 1.
        ASSERT_EQ(OSRV->NuevaRemesa(5, dayNumber(2024, 4, 1), 1), 1);
        // A second company file that the Empresas case edits and reads back, so the open company
        // is not the one changed.
        otra = root.company("Otra.db");
        activa();
        // Clears whatever the setup showed, so each check counts only the messages of its own try.
        ui.messages.clear();
    }

    // Runs the page's command and settles the folder, then hands back the page it now shows.
    TFormFolder& pagina(const char* orden) {
        EXPECT_TRUE(window->RunCommand(orden)) << orden;
        settle();
        auto* p = dynamic_cast<TFormFolder*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr) << orden;
        return *p;
    }
    // Deferred so that the dialog opens only after whenModal has been armed for it.
    std::function<void()> alta(const char* orden) {
        return [this, orden] { pagina(orden).AddRecord(); };
    }
    // The record is found by column and key before EditRecord. A failed ASSERT here returns only
    // from the lambda, and the missing dialog then fails the `visto` check.
    std::function<void()> edicion(const char* orden, const char* columna, Value clave) {
        return [this, orden, columna, clave] {
            TFormFolder& p = pagina(orden);
            ASSERT_NE(p.oRSMain, nullptr);
            ASSERT_TRUE(p.oRSMain->Locate(columna, clave)) << orden;
            p.EditRecord();
        };
    }
    // Deferred so the same query can be read before and after each try.
    std::function<std::string()> sql(std::string consulta) {
        return [this, consulta] { return valor(consulta); };
    }

    // The path of the second company created in SetUp.
    std::filesystem::path otra;
};

TEST_F(TrabajoSinGuardar, EveryEditingDialogAsksBeforeAnyKindOfChangeIsLost) {
    // For new records `guardado` counts rows; for edits it reads the changed column. Either an
    // added row or a changed value therefore shows as a difference.
    const Caso casos[] = {
        {"Terceros, new", alta("Terceros"), porDato("Nombre"), Tipo::Texto, sql("SELECT COUNT(*) FROM Terceros")},
        {"Terceros, edited", edicion("Terceros", "Codigo", Value::integer(8)), porDato("Irpf"), Tipo::Casilla,
         sql("SELECT Irpf FROM Terceros WHERE Codigo = 8")},
        {"Cuentas contables", alta("Cuentas"), porDato("Nombre"), Tipo::Texto, sql("SELECT COUNT(*) FROM Cuentas")},
        {"Tipos de IVA", edicion("TiposIva", "Codigo", Value::integer(1)), porDato("StandBy"), Tipo::Casilla,
         sql("SELECT StandBy FROM TiposIva WHERE Codigo = 1")},
        {"Tipos de diario", alta("Diarios"), porDato("Nombre"), Tipo::Texto, sql("SELECT COUNT(*) FROM Diarios")},
        {"Formas de pago", edicion("FormasDePago", "FPagoID", Value::integer(2)), porDato("Vencimientos"),
         Tipo::Giro, sql("SELECT Vencimientos FROM FormasDePago WHERE FPagoID = 2")},
        {"Bancos", alta("Bancos"), porDato("Nombre"), Tipo::Texto, sql("SELECT COUNT(*) FROM Bancos")},
        {"Automatismos bancarios", alta("BancosAuto"), porDato("Script"), Tipo::Texto,
         sql("SELECT COUNT(*) FROM BancosAuto")},
        {"Tipos de activos", edicion("ActivosTipos", "ActivoID", Value::integer(1)), porDato("Familia"),
         Tipo::Lista, sql("SELECT Familia FROM ActivosTipo WHERE ActivoID = 1")},
        {"Activos", alta("Activos"), porDato("FechaCompra"), Tipo::Fecha, sql("SELECT COUNT(*) FROM Activos")},
        {"Retenciones", alta("Retenciones"), porDato("Fecha"), Tipo::Fecha, sql("SELECT COUNT(*) FROM Retenciones")},
        {"Conceptos contables", alta("Conceptos"), porDato("Nombre"), Tipo::Texto,
         sql("SELECT COUNT(*) FROM Conceptos")},
        {"Etiquetas", alta("Etiquetas"), porDato("Nombre"), Tipo::Texto, sql("SELECT COUNT(*) FROM Etiquetas")},
        {"Conceptos bancarios", alta("ConceptosBancos"), porDato("Nombre"), Tipo::Texto,
         sql("SELECT COUNT(*) FROM ConceptosBancarios")},
        {"Cuentas de agrupacion", alta("CtasAgrup"), porDato("Nombre"), Tipo::Texto,
         sql("SELECT COUNT(*) FROM CtasAgrup")},
        {"Usuarios", alta("Usuarios"), [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmUsuarios&>(*d).oClave; },
         Tipo::Clave, sql("SELECT COUNT(*) FROM Usuarios")},
        {"Configuracion", [this] { window->RunCommand("Config"); },
         [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmConfig&>(*d).oChkPijama; }, Tipo::Casilla,
         [this] { return std::to_string(window->lReportPijama); }},
        {"Liquidaciones AEAT", edicion("LiquidAeat", "Modelo", Value::integer(303)), porDato("Inactivo"),
         Tipo::Casilla, sql("SELECT group_concat(Inactivo) FROM Modelos WHERE Modelo = 303"),
         ansi(u8"No ha grabado los cambios. ¿Desea cancelar?")},
        {"Cartera", [this] { pagina("Cartera").EditRecord(); },
         [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmCarteraEdit&>(*d).oVencim; }, Tipo::Fecha,
         sql("SELECT FecVencim || '' FROM Apuntes WHERE Cuenta = '4300000001'")},
        {"Remesas",
         [this] {
             // The page's operation list is set to index 4 before the edit, so EditRecord acts on
             // what the page shows with that choice.
             auto& p = dynamic_cast<TFldRemesas&>(pagina("Remesas"));
             p.oCboOperacion->setCurrentIndex(4);
             p.EditRecord();
         },
         [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmRemesaEdit&>(*d).oCboBanco; }, Tipo::Lista,
         sql("SELECT BancoID FROM Remesas")},
        // Last: the companies page closes the open company.
        {"Empresas",
         [this] {
             // Selecciona picks the other company's row, so the dialog edits Otra.db and not the
             // open company.
             auto& p = dynamic_cast<TFldEmpresas&>(pagina("Empresas"));
             ASSERT_TRUE(p.Selecciona("Otra.db"));
             p.EditRecord();
         },
         [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmEmpresas&>(*d).oFTPPassword; }, Tipo::Clave,
         [this] {
             // A new connection reads the other file directly. IFNULL turns a null password into
             // empty text, and a value that is not text also reads as empty, so both before and
             // after compare as strings.
             auto c = OSRV->NuevaConexion(pathToAnsi(otra));
             EXPECT_TRUE(c->Connect());
             const Value v = c->QueryValue("SELECT IFNULL(FTPPassword, '') FROM Config");
             return v.isText() ? v.asText() : std::string();
         }},
    };

    // Each case is tried three times, once per exit, and the dialog is opened afresh each time.
    for (const Caso& c : casos) {
        for (Salida s : {Salida::Escape, Salida::CierreVentana, Salida::AltF4}) {
            SCOPED_TRACE(std::string(c.nombre) + ", " + nombreSalida(s));
            // Read before the dialog opens; after Sí it must still be the same.
            const std::string antes = c.guardado();
            bool visto = false;
            // Armed before c.abre(), because the callback is what works the dialog once it shows;
            // `visto` proves it ran.
            whenModal([&](QWidget* dlg) {
                visto = true;
                QWidget* campo = c.campo(dlg);
                ASSERT_NE(campo, nullptr);
                // States are read before and after the change, and the assert proves the keys
                // really altered the field, so the question that follows is due to a real change.
                const QVariant original = fieldState(campo);
                cambia(campo, c.tipo);
                const QVariant cambiado = fieldState(campo);
                ASSERT_NE(cambiado, original) << "the field did not change";
                ui.messages.clear();
                // The first exit is answered No: the dialog must stay open and keep the changed
                // value.
                ui.answers = {false};
                sal(dlg, campo, s);
                ASSERT_EQ(ui.messages.size(), 1u) << ui.last();
                EXPECT_EQ(ui.messages[0].kind, "yesno");
                EXPECT_EQ(ui.messages[0].text, c.pregunta);
                // The password typed into the field must appear in neither the question's text nor
                // its title.
                EXPECT_EQ(ui.messages[0].text.find(kClave), std::string::npos);
                EXPECT_EQ(ui.messages[0].title.find(kClave), std::string::npos);
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_EQ(fieldState(campo), cambiado);
                // The same exit again, now answered Sí, must close the dialog.
                ui.answers = {true};
                sal(dlg, campo, s);
                EXPECT_FALSE(dlg->isVisible());
            });
            c.abre();
            settle();
            EXPECT_TRUE(visto);
            // Sí discards the change: nothing was stored.
            EXPECT_EQ(c.guardado(), antes);
        }
    }
}

// The dialogs that show more than the fields they bind: what they show is
// the person's work too, on every tab and wizard step, in the rows of their
// grids and in the pages they embed. Each dialog is opened as a person opens
// it; left untouched it closes (by its close box) without a word. A field of each kind it
// shows is changed with the keyboard or the mouse: put back, nothing is left
// to ask about; changed, the way out asks (No keeps the dialog and the
// value, Sí closes it), and nothing is stored.
TEST_F(TrabajoSinGuardar, WhatADialogShowsBeyondItsBoundFieldsIsWorkItAsksAbout) {
    // Two labels for the notes, entry 1234 for the notes dialog, the invoice journals and VAT
    // types the invoice needs, and an opening balance for the bank statement.
    ASSERT_TRUE(db->ExecuteScript(
        "INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('REVISAR'), ('URGENTE');"
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
        "(1234, '1', '2024-03-05', '4300000001', 'Venta', 'D', 100), "
        "(1234, '1', '2024-03-05', '7000000000', 'Venta', 'H', 100);"
        "UPDATE Config SET DiarioFacEmi = '2', DiarioFacRec = '3', TipIvaEmi = 1, TipIvaRec = 6;"
        "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
        "('3', 'Facturas recibidas');"
        // The statement's opening balance in the books.
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) VALUES "
        "(9001, '1', '2024-01-10', '5720000001', 'D', 1500, 'Apertura'), "
        "(9001, '1', '2024-01-10', '1000000000', 'H', 1500, 'Apertura');"));
    // The configuration record set is refreshed so that the program sees the journals and VAT
    // types changed by the UPDATE.
    ASSERT_TRUE(OSRV->oRSConfig().Refresh());
    const std::string extracto = pathToAnsi(root.dir.path() / "extracto.n43");
    // Writes the statement file that the import page loads below.
    std::ofstream(root.dir.path() / "extracto.n43", std::ios::binary) << fichero(extractoLuz());
    // A cash-basis invoice of Cliente Uno, for its payments.
    const std::int64_t factura = facturaEmitida(*OSRV, "77", 100, true);
    ASSERT_GT(factura, 0);
    activa();
    ui.messages.clear();

    // Nothing written through the program's connection, nor any shortcut kept.
    const auto guardado = [this] {
        std::string atajos;
        for (const UserProc& p : scripting::leeAtajos(UserSettings().ini())) atajos += p.caption + ";";
        return std::to_string(window->oDSEmp()->totalChanges()) + " " + atajos;
    };
    // The bank statement loaded in its page, its movement chosen.
    const auto movimientos = [this, &extracto]() -> TFldBancosImport& {
        EXPECT_TRUE(window->RunCommand("BancosImport"));
        auto* p = dynamic_cast<TFldBancosImport*>(window->oFolder->currentWidget());
        if (p->oImport->oRsMain.RecCount() == 0) {
            p->DialogoImportacion = [&extracto](DataSet& movs, CargaBancaria& carga) {
                return cargaMovimientos(*OSRV, 1, extracto, "1", movs, carga);
            };
            EXPECT_TRUE(window->oExpBar->oOpManten->Click("&Abrir archivo"));
        }
        // The statement must give exactly one movement.
        EXPECT_EQ(p->oImport->oRsMain.RecCount(), 1) << ui.last();
        // That movement is chosen, since the buttons below act on the chosen movement.
        p->oImport->oRsMain.GoTo(1);
        settle();
        return *p;
    };

    // A field and how a person changes it and puts it back (no way back: null).
    using Accion = std::function<void(QWidget* dlg, QWidget* campo)>;
    // A change with no way back has a null `deshace`; for it only the change-and-ask part of the
    // loop runs.
    struct Cambio {
        const char* nombre;
        std::function<QWidget*(QWidget*)> campo;
        Accion cambia, deshace;
    };
    // The shared pointer links the two lambdas of one Cambio. `cambia` records the field's old
    // text and row or value, and `deshace` uses them. Each call of `de` gets its own pair.
    const auto de = [](const char* nombre, std::function<QWidget*(QWidget*)> campo, Tipo tipo) {
        auto antes = std::make_shared<std::pair<QString, int>>();
        return Cambio{nombre, std::move(campo),
                      [tipo, antes](QWidget*, QWidget* c) {
                          if (auto* e = qobject_cast<QLineEdit*>(c)) antes->first = e->text();
                          if (auto* m = qobject_cast<QPlainTextEdit*>(c)) antes->first = m->toPlainText();
                          // Because of the else, a spin box keeps its value in `second`. Any other
                          // field keeps its chosen row there, which is -1 when it is not a list.
                          if (auto* g = qobject_cast<QSpinBox*>(c)) antes->second = g->value();
                          else antes->second = filaDeLista(c).first;
                          cambia(c, tipo);
                      },
                      [tipo, antes](QWidget*, QWidget* c) { deshaz(c, tipo, antes->first, antes->second); }};
    };
    // One dialog of the second test and the changes tried on it, each change on a fresh opening.
    struct Dialogo {
        const char* nombre;
        // Opens it as a person does; `act` runs while it is the open dialog.
        std::function<void(const std::function<void(QWidget*)>& act)> abre;
        std::vector<Cambio> cambios;
    };
    // Clicks the wizard's Next button and lets the next step appear.
    const auto siguiente = [](QWidget* dlg) {
        auto& a = dynamic_cast<TFrmAutomBcoAsist&>(*dlg);
        QTest::mouseClick(a.oBtnSiguiente, Qt::LeftButton);
        settle();
    };
    // Ticking the dialog's own-concept box and going on must lead to the generation step. An
    // ASSERT failure returns only from this lambda.
    const auto aPagina2 = [this, siguiente](QWidget* dlg) {
        auto& a = dynamic_cast<TFrmAutomBcoAsist&>(*dlg);
        QTest::mouseClick(a.oChkCptoPropio, Qt::LeftButton);
        siguiente(dlg);
        ASSERT_EQ(a.Pagina(), TFrmAutomBcoAsist::kGeneracion) << ui.last();
    };
    const Dialogo dialogos[] = {
        {"Notas del asiento",
         [this](const std::function<void(QWidget*)>& act) {
             // The entry page loads the day of entry 1234; SetOtrosDatos opens the notes dialog,
             // and the page is closed afterwards.
             window->RunCommand("Apuntes");
             auto* d = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
             ASSERT_NE(d, nullptr);
             d->oDatFecha->SetDate(dayNumber(2024, 3, 5));
             d->Carga();
             whenModal(act);
             d->SetOtrosDatos();
             settle();
             d->Close();
         },
         {de("la nota", [](QWidget* d) { return dynamic_cast<TFrmObservEdi&>(*d).oMemo; }, Tipo::Memo),
          de("un enlace", [](QWidget* d) { return dynamic_cast<TFrmObservEdi&>(*d).oUrl[0]; }, Tipo::Texto),
          {"una etiqueta", [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmObservEdi&>(*d).oTree; },
           [](QWidget*, QWidget* c) {
               // The first label of the tree is chosen and Space toggles its tick; a second Space
               // undoes it.
               auto* t = static_cast<QTreeWidget*>(c);
               t->setFocus();
               t->setCurrentItem(t->topLevelItem(0));
               QTest::keyClick(t, Qt::Key_Space);
           },
           [](QWidget*, QWidget* c) { QTest::keyClick(c, Qt::Key_Space); }},
          de("el color", [](QWidget* d) { return dynamic_cast<TFrmObservEdi&>(*d).oBrwColors; }, Tipo::Lista)}},
        {"Rango de trabajo",
         [this](const std::function<void(QWidget*)>& act) {
             // The range dialog is modal, so the callback is armed before the command opens it.
             whenModal(act);
             window->RunCommand("RangoTrabajo");
         },
         {de("desde", [](QWidget* d) { return dynamic_cast<TFrmEmpFecRango&>(*d).oFecIni; }, Tipo::Fecha),
          de("hasta", [](QWidget* d) { return dynamic_cast<TFrmEmpFecRango&>(*d).oFecFin; }, Tipo::Fecha)}},
        {"Configuracion de una fila de la cuenta de resultados",
         [this](const std::function<void(QWidget*)>& act) {
             // The row with ID "4" of the income statement layout is chosen so that
             // EditRecordConfig opens that row's settings.
             window->OpenFolderPage("PyG");
             auto* p = dynamic_cast<TFldLayout*>(window->oFolder->currentWidget());
             ASSERT_NE(p, nullptr);
             ASSERT_TRUE(p->oRSBal.Locate("ID", Value::text("4")));
             settle();
             whenModal(act);
             p->EditRecordConfig();
         },
         {de("las cuentas", [](QWidget* d) { return dynamic_cast<TFrmBalConfig&>(*d).oCuentas; }, Tipo::Memo),
          de("la nota", [](QWidget* d) { return dynamic_cast<TFrmBalConfig&>(*d).oNota; }, Tipo::Texto)}},
        {"Edicion de proceso de usuario",
         [this](const std::function<void(QWidget*)>& act) {
             // Two dialogs deep: the outer callback works the process menu and arms `act` before
             // Add opens the editing dialog. After that dialog closes, Save is clicked on the
             // menu.
             whenModal([act](QWidget* w) {
                 auto* menu = dynamic_cast<scripting::TFrmProcMenu*>(w);
                 ASSERT_NE(menu, nullptr);
                 whenModal(act);
                 menu->oBtnAdd->click();
                 menu->oBtnSave->click();
             });
             window->RunCommand("ProcMenuItem1Click");
         },
         {de("el nombre", [](QWidget* d) { return dynamic_cast<scripting::TFrmUserProcEdit&>(*d).oEdName; },
             Tipo::Texto),
          de("el archivo", [](QWidget* d) { return dynamic_cast<scripting::TFrmUserProcEdit&>(*d).oEdFile; },
             Tipo::Texto),
          de("la ejecucion inmediata",
             [](QWidget* d) { return dynamic_cast<scripting::TFrmUserProcEdit&>(*d).oChkExec; }, Tipo::Casilla)}},
        {"Pagos por criterio de caja",
         [this, factura](const std::function<void(QWidget*)>& act) {
             // The cash-basis invoice must open on its invoice page with the cash-basis button
             // enabled.
             ASSERT_TRUE(EDITASIENTO(factura));
             auto* f = qobject_cast<TFldFactura*>(window->oFolder->currentWidget());
             ASSERT_NE(f, nullptr);
             ASSERT_TRUE(f->oBtnCriterioCaja->isEnabled());
             whenModal(act);
             f->oBtnCriterioCaja->click();
             settle();
             f->Close();
         },
         {{"un pago añadido", [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmCriterioCaja&>(*d).oBrowse; },
           [](QWidget*, QWidget* c) {
               // Insert on the payments grid opens the payment editor modally; this callback fills
               // a base of 50 and accepts, so a row is added to the grid.
               whenModal([](QWidget* e) {
                   auto* ed = dynamic_cast<TFrmEdiCriterioCaja*>(e);
                   ASSERT_NE(ed, nullptr);
                   ed->activateWindow();
                   ASSERT_TRUE(test::waitActive(ed));
                   ed->oEdBase->setFocus();
                   ed->oEdBase->selectAll();
                   typeText(ed->oEdBase, QStringLiteral("50"));
                   ed->oBtnOk->click();
               });
               c->setFocus();
               QTest::keyClick(c, Qt::Key_Insert);
               settle();
           },
           [this](QWidget*, QWidget* c) {
               // Delete asks for confirmation; the queued Sí removes the added row again.
               ui.answers = {true};  // "¿Desea suprimir el registro seleccionado?"
               c->setFocus();
               QTest::keyClick(c, Qt::Key_Delete);
               settle();
           }}}},
        {"Resolucion manual de movimientos bancarios",
         [&movimientos](const std::function<void(QWidget*)>& act) {
             // Resolving the chosen movement opens the manual resolution dialog.
             TFldBancosImport& p = movimientos();
             whenModal(act);
             p.oBtnResuelve->click();
             settle();
         },
         {{"el asiento estandar",
           [](QWidget* d) -> QWidget* {
               // The dialog embeds an entry page; its unsaved lines count as the dialog's work.
               return dynamic_cast<TFrmBancosManual&>(*d).oPagina(TFrmBancosManual::kAsiento);
           },
           [](QWidget*, QWidget* c) {
               // What the grid writes as the person types the other line of the entry.
               auto& asiento = dynamic_cast<TFldAsiento&>(*c);
               // The line is added to the embedded entry page, then ActualizaDatos is called as
               // the page's grid does after an edit.
               tecleaLinea(asiento, "6280000000", "Luz marzo", "D", 123.45);
               asiento.ActualizaDatos();
           },
           nullptr}}},
        {"Asistente de automatismos bancarios",
         [this, &movimientos](const std::function<void(QWidget*)>& act) {
             TFldBancosImport& p = movimientos();
             // The wizard first shows a yes/no introduction; Sí lets it open.
             ui.answers = {true};  // "Este proceso permite construir un automatismo ..."
             whenModal(act);
             p.oBtnCreaAuto->click();
             settle();
         },
         {de("un criterio marcado", [](QWidget* d) { return dynamic_cast<TFrmAutomBcoAsist&>(*d).oChkEntidad; },
             Tipo::Casilla),
          de("un operador", [](QWidget* d) { return dynamic_cast<TFrmAutomBcoAsist&>(*d).oImporteOp; }, Tipo::Lista),
          {"el sistema", [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmAutomBcoAsist&>(*d).oSistema; },
           [aPagina2](QWidget* dlg, QWidget* c) {
               // Clicks whichever of the two radio options is not chosen, so the system always
               // changes.
               aPagina2(dlg);
               auto* r = static_cast<TRadioGroup*>(c);
               QTest::mouseClick(r->button(r->GetOption() == 1 ? 2 : 1), Qt::LeftButton);
           },
           nullptr},
          {"la descripcion del apunte",
           [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmAutomBcoAsist&>(*d).oDescripApunte; },
           [this, aPagina2, siguiente](QWidget* dlg, QWidget* c) {
               // Alias and description are filled so that Next leads on to the direct step, where
               // the field is changed.
               auto& a = dynamic_cast<TFrmAutomBcoAsist&>(*dlg);
               aPagina2(dlg);
               a.oAlias->setFocus();
               typeText(a.oAlias, QStringLiteral("LUZ"));
               a.oDescripcion->setFocus();
               typeText(a.oDescripcion, QStringLiteral("Recibos de la luz"));
               siguiente(dlg);
               ASSERT_EQ(a.Pagina(), TFrmAutomBcoAsist::kDirecto) << ui.last();
               cambia(c, Tipo::Texto);
           },
           nullptr}}},
        {"Nuevo estado para efecto en cartera",
         [this](const std::function<void(QWidget*)>& act) {
             // The bill's edit dialog opens first; its New button opens the new-state dialog that
             // `act` works, and End(kResultCancel) then closes the edit dialog without saving.
             whenModal([act](QWidget* w) {
                 auto* e = dynamic_cast<TFrmCarteraEdit*>(w);
                 ASSERT_NE(e, nullptr);
                 whenModal(act);
                 e->oBtnNuevo->click();
                 e->End(kResultCancel);
             });
             pagina("Cartera").EditRecord();
         },
         {de("la fecha", [](QWidget* d) { return dynamic_cast<TFrmCarteraNewEstado&>(*d).oFecha; }, Tipo::Fecha),
          de("el estado", [](QWidget* d) { return dynamic_cast<TFrmCarteraNewEstado&>(*d).oCboEstado; },
             Tipo::Lista)}},
    };

    // The exits are shared out over a dialog's changes in turn.
    const Salida salidas[] = {Salida::Escape, Salida::CierreVentana, Salida::AltF4};
    for (const Dialogo& d : dialogos) {
        SCOPED_TRACE(d.nombre);
        {
            // A dialog left untouched must close by its close box without any question and without
            // writing anything.
            SCOPED_TRACE("untouched");
            const std::string antes = guardado();
            bool visto = false;
            d.abre([&](QWidget* dlg) {
                visto = true;
                ui.messages.clear();
                dlg->windowHandle()->close();
                settle();
                EXPECT_TRUE(ui.messages.empty()) << ui.last();
                EXPECT_FALSE(dlg->isVisible());
            });
            settle();
            EXPECT_TRUE(visto);
            EXPECT_EQ(guardado(), antes);
        }
        // `n` rotates the exits per dialog: the first change leaves by Escape, the second by the
        // close box, the third by Alt+F4 and a fourth by Escape again.
        std::size_t n = 0;
        for (const Cambio& c : d.cambios) {
            const Salida s = salidas[n++ % std::size(salidas)];
            SCOPED_TRACE(std::string(c.nombre) + ", " + nombreSalida(s));
            const std::string antes = guardado();
            bool visto = false;
            d.abre([&](QWidget* dlg) {
                visto = true;
                auto* form = dynamic_cast<TForm*>(dlg);
                ASSERT_NE(form, nullptr);
                QWidget* campo = c.campo(dlg);
                ASSERT_NE(campo, nullptr);
                alFrente(campo);
                // When a way back exists, the change must be seen and undoing it must clear the
                // dialog's unsaved state, so that a field put back by hand raises no question.
                if (c.deshace) {
                    c.cambia(dlg, campo);
                    ASSERT_TRUE(form->HasUnsavedChanges()) << "the change is not seen";
                    c.deshace(dlg, campo);
                    EXPECT_FALSE(form->HasUnsavedChanges()) << "put back, it still counts as a change";
                }
                // Changed again, the field must make every exit ask.
                c.cambia(dlg, campo);
                ASSERT_TRUE(form->HasUnsavedChanges()) << "the change is not seen";
                const QVariant cambiado = fieldState(campo);
                ui.messages.clear();
                ui.answers = {false};
                sal(dlg, campo, s);
                ASSERT_EQ(ui.messages.size(), 1u) << ui.last();
                EXPECT_EQ(ui.messages[0].kind, "yesno");
                // These dialogs all ask the shared discard question.
                EXPECT_EQ(ui.messages[0].text, msgDescartarCambios());
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_EQ(fieldState(campo), cambiado);
                ui.answers = {true};
                sal(dlg, campo, s);
                EXPECT_FALSE(dlg->isVisible());
            });
            settle();
            EXPECT_TRUE(visto);
            EXPECT_EQ(guardado(), antes);
        }
    }
}

// Leaving the program asks every page that holds work before it closes any:
// "Sí" at the entry page's question and "No" at the process page's keeps
// every page, the entry's line too. The process page's question has "No"
// for its default answer.
TEST_F(TrabajoSinGuardar, LeavingTheProgramAsksEveryPageBeforeItClosesAny) {
    // Two pages with work: an entry with one line and a user process with unsaved text.
    ASSERT_TRUE(window->RunCommand("Apuntes"));
    auto* diario = dynamic_cast<TFormFolder*>(window->oFolder->currentWidget());
    ASSERT_NE(diario, nullptr);
    // QPointer lets the checks below see whether the page was deleted, since a deleted page reads
    // as null.
    QPointer<TFldAsiento> asiento = nuevoAsiento(diario, "1", dayNumber(2024, 3, 1));
    ASSERT_NE(asiento, nullptr);
    // One typed line is enough for the entry page to hold unsaved changes.
    tecleaLinea(*asiento, "5720000001", "Cobro", "D", 50);
    DataSet& lineas = asiento->oEditor->oRSMain;
    ASSERT_TRUE(asiento->HasUnsavedChanges());
    ASSERT_TRUE(window->RunCommand("ProcUsuario"));
    QPointer<scripting::TFldScript> proceso = dynamic_cast<scripting::TFldScript*>(window->oFolder->currentWidget());
    ASSERT_NE(proceso, nullptr);
    proceso->oEdProc->setFocus();
    // Typing into the process editor sets lNeedSave.
    typeText(proceso->oEdProc, QStringLiteral("? 1"));
    ASSERT_TRUE(proceso->lNeedSave);
    // The number of open pages, compared after each attempt to close.
    const int paginas = window->oFolder->count();

    ui.messages.clear();
    // Sí answers the entry page's question and No the process page's. Both questions are asked
    // before any page is closed, so the No keeps the entry page too.
    ui.answers = {true, false};
    EXPECT_FALSE(window->close());
    settle();
    // Exactly two questions, one per page holding work.
    ASSERT_EQ(ui.messages.size(), 2u) << ui.last();
    EXPECT_EQ(ui.messages[0].kind, "yesno");
    EXPECT_EQ(ui.messages[0].text, msgDescartarCambios());
    EXPECT_EQ(ui.messages[1].kind, "noyes");
    EXPECT_EQ(ui.messages[1].text, ansi(u8"No ha guardado el proceso actual, ¿Desea continuar? "));
    // Both pages still exist, with the entry's line and the process text as they were.
    ASSERT_TRUE(asiento);
    ASSERT_TRUE(proceso);
    EXPECT_EQ(window->oFolder->count(), paginas);
    EXPECT_GE(window->oFolder->indexOf(asiento), 0);
    EXPECT_EQ(lineas.RecCount(), 1);
    EXPECT_EQ(proceso->EditorText(), "? 1");
    EXPECT_TRUE(window->isVisible());
    // Asked again the next time: both questions, every page still there.
    ui.messages.clear();
    // Only No is queued now. The first question answered No ends the attempt, so one message is
    // shown and no page is closed.
    ui.answers = {false};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(ui.messages.size(), 1u) << ui.last();
    EXPECT_EQ(window->oFolder->count(), paginas);
}

}  // namespace
}  // namespace tallyra::test
