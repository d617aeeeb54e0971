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

#include "app/programclasses.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "masterdata/fldempresas.h"
#include "masterdata/masterdata_ui_support.h"
#include "portfolio/fldcobrospagos.h"
#include "portfolio/fldremesas.h"
#include "shell/fldusuarios.h"
#include "shell/frmconfig.h"
#include "shell/frmfolder.h"
#include "taxreturns/frmaeatliquid.h"

namespace tallyra::test {
namespace {

enum class Tipo { Texto, Casilla, Lista, Giro, Fecha, Clave };
enum class Salida { Escape, CierreVentana, AltF4 };

constexpr const char* kClave = "Secreta7";

struct Caso {
    const char* nombre;
    std::function<void()> abre;                  // the dialog's real entry point
    std::function<QWidget*(QWidget*)> campo;     // the field changed
    Tipo tipo;
    std::function<std::string()> guardado;       // what is stored, unchanged by Sí
    std::string pregunta = msgDescartarCambios();
};

// The field bound to a column of the dialog's data set.
std::function<QWidget*(QWidget*)> porDato(const char* columna) {
    return [columna](QWidget* dlg) -> QWidget* {
        for (DataControl* c : dataControls(dlg))
            if (c->cDataField == columna) return c->widget();
        return nullptr;
    };
}

// The tab that holds a field comes to the front, as the user clicks it.
void alFrente(QWidget* campo) {
    for (QWidget* w = campo; w && !w->isWindow(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (int i = tabs->indexOf(w); i >= 0) tabs->setCurrentIndex(i);
}

void cambia(QWidget* campo, Tipo tipo) {
    alFrente(campo);
    campo->setFocus();
    switch (tipo) {
        case Tipo::Texto: typeText(campo, QStringLiteral("Xy")); break;
        case Tipo::Clave: typeText(campo, QString::fromLatin1(kClave)); break;
        case Tipo::Fecha:
            static_cast<QLineEdit*>(campo)->selectAll();
            typeText(campo, QStringLiteral("15-02-2024"));
            break;
        case Tipo::Casilla: QTest::keyClick(campo, Qt::Key_Space); break;
        case Tipo::Lista: {
            auto* c = static_cast<QComboBox*>(campo);
            QTest::keyClick(campo, c->currentIndex() + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
            break;
        }
        case Tipo::Giro: {
            auto* s = static_cast<QSpinBox*>(campo);
            QTest::keyClick(campo, s->value() < s->maximum() ? Qt::Key_Up : Qt::Key_Down);
            break;
        }
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Leaves the dialog: the keys go to the field being typed in.
void sal(QWidget* dlg, QWidget* campo, Salida s) {
    switch (s) {
        case Salida::Escape: QTest::keyClick(campo, Qt::Key_Escape); break;
        // What the window manager does for the close box.
        case Salida::CierreVentana: dlg->windowHandle()->close(); break;
        case Salida::AltF4:
            // A window's keys reach it once it is the active one.
            dlg->activateWindow();
            EXPECT_TRUE(test::waitActive(dlg));
            QTest::keyClick(campo, Qt::Key_F4, Qt::AltModifier);
            break;
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

const char* nombreSalida(Salida s) {
    switch (s) {
        case Salida::Escape: return "Escape";
        case Salida::CierreVentana: return "close box";
        case Salida::AltF4: return "Alt+F4";
    }
    return "";
}

class TrabajoSinGuardar : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerProgramClasses();
        window->resize(1300, 740);
        const Value marzo = Value::date(dayNumber(2024, 3, 1)), abril = Value::date(dayNumber(2024, 4, 1));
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
        for (auto [cuenta, fpago] : efectos) {
            const bool cobro = cuenta[1] == '3';
            const Value n = Value::integer(fpago);
            db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, FPagoID, "
                        "FecVencim, EstadoID, TerceroID) VALUES (?, '1', ?, ?, 'Factura', ?, 100, 1, ?, ?, 0, 8)",
                        {n, marzo, Value::text(cuenta), Value::text(cobro ? "D" : "H"), n, abril});
            db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva) "
                        "VALUES (?, '1', ?, ?, 'Factura', ?, 100, 1)",
                        {n, marzo, Value::text(cobro ? "7000000000" : "6000000000"), Value::text(cobro ? "H" : "D")});
        }
        ASSERT_EQ(OSRV->NuevaRemesa(5, dayNumber(2024, 4, 1), 1), 1);
        otra = root.company("Otra.db");
        activa();
        ui.messages.clear();
    }

    TFormFolder& pagina(const char* orden) {
        EXPECT_TRUE(window->RunCommand(orden)) << orden;
        settle();
        auto* p = dynamic_cast<TFormFolder*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr) << orden;
        return *p;
    }
    std::function<void()> alta(const char* orden) {
        return [this, orden] { pagina(orden).AddRecord(); };
    }
    std::function<void()> edicion(const char* orden, const char* columna, Value clave) {
        return [this, orden, columna, clave] {
            TFormFolder& p = pagina(orden);
            ASSERT_NE(p.oRSMain, nullptr);
            ASSERT_TRUE(p.oRSMain->Locate(columna, clave)) << orden;
            p.EditRecord();
        };
    }
    std::function<std::string()> sql(std::string consulta) {
        return [this, consulta] { return valor(consulta); };
    }

    std::filesystem::path otra;
};

TEST_F(TrabajoSinGuardar, EveryEditingDialogAsksBeforeAnyKindOfChangeIsLost) {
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
             auto& p = dynamic_cast<TFldRemesas&>(pagina("Remesas"));
             p.oCboOperacion->setCurrentIndex(4);
             p.EditRecord();
         },
         [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmRemesaEdit&>(*d).oCboBanco; }, Tipo::Lista,
         sql("SELECT BancoID FROM Remesas")},
        // Last: the companies page closes the open company.
        {"Empresas",
         [this] {
             auto& p = dynamic_cast<TFldEmpresas&>(pagina("Empresas"));
             ASSERT_TRUE(p.Selecciona("Otra.db"));
             p.EditRecord();
         },
         [](QWidget* d) -> QWidget* { return dynamic_cast<TFrmEmpresas&>(*d).oFTPPassword; }, Tipo::Clave,
         [this] {
             auto c = OSRV->NuevaConexion(pathToAnsi(otra));
             EXPECT_TRUE(c->Connect());
             const Value v = c->QueryValue("SELECT IFNULL(FTPPassword, '') FROM Config");
             return v.isText() ? v.asText() : std::string();
         }},
    };

    for (const Caso& c : casos) {
        for (Salida s : {Salida::Escape, Salida::CierreVentana, Salida::AltF4}) {
            SCOPED_TRACE(std::string(c.nombre) + ", " + nombreSalida(s));
            const std::string antes = c.guardado();
            bool visto = false;
            whenModal([&](QWidget* dlg) {
                visto = true;
                QWidget* campo = c.campo(dlg);
                ASSERT_NE(campo, nullptr);
                const QVariant original = fieldState(campo);
                cambia(campo, c.tipo);
                const QVariant cambiado = fieldState(campo);
                ASSERT_NE(cambiado, original) << "the field did not change";
                ui.messages.clear();
                ui.answers = {false};
                sal(dlg, campo, s);
                ASSERT_EQ(ui.messages.size(), 1u) << ui.last();
                EXPECT_EQ(ui.messages[0].kind, "yesno");
                EXPECT_EQ(ui.messages[0].text, c.pregunta);
                EXPECT_EQ(ui.messages[0].text.find(kClave), std::string::npos);
                EXPECT_EQ(ui.messages[0].title.find(kClave), std::string::npos);
                EXPECT_TRUE(dlg->isVisible());
                EXPECT_EQ(fieldState(campo), cambiado);
                ui.answers = {true};
                sal(dlg, campo, s);
                EXPECT_FALSE(dlg->isVisible());
            });
            c.abre();
            settle();
            EXPECT_TRUE(visto);
            EXPECT_EQ(c.guardado(), antes);
        }
    }
}

}  // namespace
}  // namespace tallyra::test
