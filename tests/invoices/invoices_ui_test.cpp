// The invoice pages on the program's main window, driven as a user does: an
// issued invoice recorded with the keyboard from the list, saved, and found
// in the daily journal with its VAT lines; the list's actions (editing,
// deleting, the journal, the books and returns opened by name with what they
// are handed); EDITASIENTO; the help sections; screenshots of both pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <set>

#include "framework/browse.h"
#include "framework/qtext.h"
#include "entries/entriesclasses.h"
#include "entries/fldapuntes.h"
#include "framework/registry.h"
#include "invoices/fldfactura.h"
#include "invoices/fldfacturas.h"
#include "invoices/invoicesclasses.h"
#include "invoices/factura_fixture.h"
#include "masterdata/masterdata_ui_support.h"
#include "services/contaservicios.h"
#include "shell/menutable.h"
#include "shell/windowfuncs.h"
#include "test_support/files.h"
#include "test_support/offscreen.h"

using namespace tallyra;

namespace {

// A report dialog that notes what it was handed and closes.
class DialogoDePrueba : public TForm {
public:
    using TForm::TForm;
    void CreateForm() override {
        for (const char* n : {"nRadTipo", "dFecIni", "dFecFin", "nDataType", "nPeriodo"}) visto[n] = property(n);
        QTimer::singleShot(0, this, [this] { End(kResultOk); });
    }
    static inline QVariantMap visto;
};

class Facturas : public test::MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerEntriesClasses();
        registerInvoicesClasses();
        ASSERT_TRUE(db->ExecuteScript(
            "UPDATE Config SET DiarioFacEmi = '2', DiarioFacRec = '3', TipIvaEmi = 1, TipIvaRec = 6, "
            "AsientoID = 0;"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente Uno', 'D');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Cliente, CuentaCliente, CuentaContra, FPagoID, IvaDefecto) "
            "VALUES (8, 'Cliente Uno', 'B12345674', 1, '4300000001', '7000000000', 1, 1);"));
        ASSERT_TRUE(OSRV->oRSConfig().Refresh());
    }
    TFldFactura* facturaAbierta() { return qobject_cast<TFldFactura*>(window->oFolder->currentWidget()); }
    // "Nueva factura" opened from the list with Insert, as the person opens it.
    TFldFactura* nuevaFactura(TFldFacturas& lista) {
        activa();
        lista.oBrowse->setFocus();
        tecla(Qt::Key_Insert);
        return facturaAbierta();
    }
};

TEST_F(Facturas, AnIssuedInvoiceRecordedWithTheKeyboardReachesTheDailyJournal) {
    auto& lista = page<TFldFacturas>("Facturas");
    EXPECT_EQ(fromQString(lista.windowTitle()), "Facturas");
    activa();
    lista.oRadSoportado->setFocus();
    tecla(Qt::Key_Right);
    ASSERT_TRUE(lista.oRadRepercutido->isChecked());
    lista.oBrowse->setFocus();
    tecla(Qt::Key_Insert);

    TFldFactura* f = facturaAbierta();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fromQString(f->windowTitle()), "Nueva factura");
    EXPECT_TRUE(f->oRadEmitida->isChecked());
    EXPECT_EQ(fromQString(f->oLblSujeto->text()), "C&liente:");
    EXPECT_EQ(f->oCboIva[0]->Codigo(), 1);
    EXPECT_FALSE(f->oBtnOk->isEnabled());
    EXPECT_EQ(fromQString(f->oLblNumero->text()), "1");
    EXPECT_TRUE(f->oLblProbable->isVisible());
    ASSERT_EQ(test::currentFocus(), f->oDatFecha);

    escribe("15-03-2024");
    tecla(Qt::Key_Tab);
    ASSERT_EQ(test::currentFocus(), f->oEdDocum);
    escribe("F-2024-7");
    tecla(Qt::Key_Return);  // Enter moves on as Tab does
    ASSERT_EQ(test::currentFocus(), f->oEdAbono);
    tecla(Qt::Key_Tab);
    ASSERT_EQ(test::currentFocus(), f->oEdSujeto);
    escribe("8");
    tecla(Qt::Key_Tab);
    EXPECT_EQ(fromQString(f->oLblNomSujeto->text()), "Cliente Uno");
    EXPECT_EQ(fromQString(f->oLblCtaSujeto->text()), "4300000001");
    EXPECT_EQ(f->oEdConcepto->GetText(), ansi(u8"N/ Factura Nº F-2024-7 de Cliente Uno"));
    EXPECT_EQ(f->oEdTrasCta[0]->GetText(), "7000000000");
    EXPECT_EQ(f->oCboFPago->currentIndex(), 0);
    tecla(Qt::Key_Tab);  // past "..."
    ASSERT_EQ(test::currentFocus(), f->oEdConcepto);
    tecla(Qt::Key_Tab);
    ASSERT_EQ(test::currentFocus(), f->oCboIva[0]);
    tecla(Qt::Key_Tab);
    ASSERT_EQ(test::currentFocus(), f->oEdBase[0]);
    escribe("1000");
    tecla(Qt::Key_Tab);  // the quota is computed: Tab goes past it
    EXPECT_EQ(test::currentFocus(), f->oCboIva[1]);
    EXPECT_EQ(f->oEdIva[0]->GetValue(), 210.0);
    EXPECT_EQ(fromQString(f->oLblTotal->text()).find("1.210,00") != std::string::npos, true)
        << fromQString(f->oLblTotal->text());
    EXPECT_EQ(f->oEdContado->GetValue(), 1210.0);
    EXPECT_EQ(f->oEdTrasImp[0]->GetValue(), 1000.0);
    EXPECT_EQ(fromQString(f->oLblCabCuota->text()), "(21%) Cuota");
    EXPECT_TRUE(f->oBtnOk->isEnabled());
    f->resize(1200, 760);
    settle();
    screenshot(f, "invoices_factura.png");

    pulsa(Qt::Key_A);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Facturas"), "1");
    EXPECT_EQ(valor("SELECT Tipo || '|' || NumDoc || '|' || Sujeto || '|' || Fecha || '|' || CodIva1 || '|' || "
                    "Base1 || '|' || Iva1 FROM Facturas WHERE Asiento = 1"),
              "R|F-2024-7|8|2024-03-15|1|1000.0|210.0");
    // Ready for the next one, on the same date.
    EXPECT_EQ(f->oEdDocum->GetText(), "");
    EXPECT_EQ(f->oDatFecha->GetDate(), dayNumber(2024, 3, 15));
    EXPECT_EQ(fromQString(f->oLblNumero->text()), "2");
    EXPECT_EQ(test::currentFocus(), f->oDatFecha);
    // The list it came from shows it.
    EXPECT_EQ(lista.oLista->oRSMain.RecCount(), 1);

    // The daily journal of issued invoices on that date, from the list.
    f->Close();
    settle();
    lista.oBrowse->setFocus();
    ASSERT_TRUE(window->oExpBar->oOpManten->Click("Mostrar &diario"));
    auto* diario = qobject_cast<TFldApuntes*>(window->oFolder->currentWidget());
    ASSERT_NE(diario, nullptr);
    EXPECT_EQ(window->oFolder->indexOf(diario), window->oFolder->indexOf(&lista) + 1);
    EXPECT_EQ(diario->oCboTipo->GetText(), "2");
    EXPECT_EQ(diario->oDatFecha->GetDate(), dayNumber(2024, 3, 15));
    ASSERT_NE(diario->oRSMain, nullptr);
    std::multiset<std::string> lineas;
    DataSet& ds = *diario->oRSMain;
    for (ds.GoTop(); !ds.Eof(); ds.Skip())
        lineas.insert(ds.FieldGet("CUENTA").asText() + " " + ds.FieldGet("TIPO").asText() + " " +
                      std::to_string(std::llround(ds.FieldGet("IMPORTE").asNumber() * 100)));
    EXPECT_EQ(lineas, (std::multiset<std::string>{"4300000001 D 121000", "7000000000 H 100000",
                                                  "4770000021 H 21000"}));
    // Its "Añadir factura" opens a received invoice on its date.
    ASSERT_TRUE(window->oExpBar->oOpManten->Click(ansi(u8"Añadir &factura")));
    f = facturaAbierta();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->oRadRecibida->isChecked());
    EXPECT_EQ(f->oDatFecha->GetDate(), dayNumber(2024, 3, 15));
    f->Close();
    diario->Close();
    settle();

    lista.resize(1000, 500);
    screenshot(&lista, "invoices_facturas.png");
}

TEST_F(Facturas, TheListEditsDeletesAndOpensTheBooksByName) {
    // An invoice saved as the page saves one.
    {
        EditorFactura ed(*OSRV);
        ed.FormInitialize();
        ed.Alta("R", dayNumber(2024, 5, 2));
        ed.cSujeto = "8";
        ASSERT_TRUE(ed.BuscaSujeto(false, true));
        ed.cDocum = "F-9";
        ed.aLineas[0].base = 100;
        ed.CalculaImportes();
        ed.aLineas[0].iva = 21.01;  // as the supplier's invoice says
        ed.CalculaAsignacion();
        ASSERT_EQ(ed.BtnOkClick().resultado, EditorFactura::Resultado::Siguiente) << ui.last();
    }
    auto& lista = page<TFldFacturas>("Facturas");
    EXPECT_EQ(opciones(),
              (std::vector<std::string>{ansi(u8"&Añadir"), "&Editar", "&Suprimir", "&Buscar", "Ir al primer registro",
                                        ansi(u8"Ir al último registro"), "", "Mostrar e&xtracto", "Mostrar &diario",
                                        "&Listado", "&Informe", "Resu&men", ansi(u8"Aeat-Liquidación"),
                                        "Aeat-Resumen", "Aeat-340", "Aeat-347", "Aeat-390", "&Refrescar datos",
                                        "A&yuda", ansi(u8"Cerrar pesta&ña")}));
    EXPECT_EQ(lista.oLista->oRSMain.RecCount(), 0);  // received invoices
    lista.oRadRepercutido->click();
    settle();
    ASSERT_EQ(lista.oLista->oRSMain.RecCount(), 1);
    EXPECT_EQ(lista.oLista->oRSMain.FieldGet("CODIVAS").asText(), "1");

    // Books and returns that this build lacks answer the pending message.
    TOptionList* procesos = window->oExpBar->oOpProcs;
    for (const std::string& item :
         {std::string("&Informe"), std::string("Resu&men"), ansi(u8"Aeat-Liquidación"), std::string("Aeat-340"),
          std::string("Aeat-347")}) {
        ui.messages.clear();
        ASSERT_TRUE(procesos->Click(item)) << item;
        EXPECT_EQ(ui.last(), msgPendiente()) << item;
    }
    // One that exists finds the list's side and dates.
    registerDialog<DialogoDePrueba>("TFrmFacturasPrint");
    ui.messages.clear();
    ASSERT_TRUE(procesos->Click("&Listado"));
    unregisterClass("TFrmFacturasPrint");
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(DialogoDePrueba::visto["nRadTipo"].toInt(), 2);
    EXPECT_EQ(DialogoDePrueba::visto["dFecIni"].toInt(), dayNumber(2024, 1, 1));
    EXPECT_EQ(DialogoDePrueba::visto["dFecFin"].toInt(), dayNumber(2024, 12, 31));
    // The 390 explains itself, then looks for its report process.
    ui.messages.clear();
    ASSERT_TRUE(procesos->Click("Aeat-390"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "AEAT - 390");
    EXPECT_EQ(ui.messages[1].text.rfind(ansi(u8"No se encontró el fichero: \r\n\r\n"), 0), 0u);
    EXPECT_NE(ui.messages[1].text.find("Informes/Resumen390.prg"), std::string::npos);

    // Enter edits the invoice in the invoice page, after the list.
    activa();
    lista.oBrowse->setFocus();
    tecla(Qt::Key_Return);
    TFldFactura* f = facturaAbierta();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fromQString(f->windowTitle()), ansi(u8"Edición de factura"));
    EXPECT_EQ(f->oEdDocum->GetText(), "F-9");
    EXPECT_FALSE(f->oChkSinAsiento->isEnabled());
    EXPECT_FALSE(f->oLblProbable->isVisible());
    EXPECT_EQ(window->oFolder->indexOf(f), window->oFolder->indexOf(&lista) + 1);
    EXPECT_EQ(f->oEdIva[0]->GetValue(), 21.01);
    // Passing through the base recalculates nothing.
    f->oEdBase[0]->setFocus();
    tecla(Qt::Key_Tab);
    EXPECT_EQ(f->oEdIva[0]->GetValue(), 21.01);
    // Changed and accepted: saved in place and closed.
    f->oEdAbono->setFocus();
    escribe("F-1");
    pulsa(Qt::Key_A);
    EXPECT_EQ(valor("SELECT AbonaDoc || '|' || Iva1 FROM Facturas WHERE Asiento = 1"), "F-1|21.01");
    EXPECT_EQ(window->oFolder->indexOf(f), -1);

    // EDITASIENTO opens an invoice's entry in the invoice page.
    ASSERT_TRUE(EDITASIENTO(1));
    f = facturaAbierta();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->oEdAbono->GetText(), "F-1");
    f->Close();
    settle();

    // Delete asks, then takes the invoice and its entry.
    lista.Select();
    lista.oBrowse->setFocus();
    ui.answers = {true};
    tecla(Qt::Key_Delete);
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la factura seleccionada?"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Facturas"), "0");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes"), "0");
    EXPECT_EQ(lista.oLista->oRSMain.RecCount(), 0);
}

// "Aceptar" says what keeps it disabled; a typed invoice is not lost to an
// Escape or a tab's close button without a question.
TEST_F(Facturas, TheDisabledAcceptSaysWhyAndTypedWorkIsAskedAbout) {
    auto& lista = page<TFldFacturas>("Facturas");
    activa();
    lista.oRadSoportado->setFocus();
    tecla(Qt::Key_Right);  // issued invoices
    lista.oBrowse->setFocus();
    tecla(Qt::Key_Insert);
    TFldFactura* f = facturaAbierta();
    ASSERT_NE(f, nullptr);
    QPointer<TFldFactura> viva(f);
    EXPECT_FALSE(f->HasUnsavedChanges());
    EXPECT_FALSE(f->oBtnOk->isEnabled());
    EXPECT_EQ(fromQString(f->oBtnOk->toolTip()), "Falta el cliente o proveedor");
    EXPECT_EQ(f->oLblFalta->text(), f->oBtnOk->toolTip());
    escribe("15-03-2024");
    tecla(Qt::Key_Tab);
    escribe("F-2024-8");
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab);
    escribe("8");
    tecla(Qt::Key_Tab);
    EXPECT_EQ(fromQString(f->oBtnOk->toolTip()), "Falta el importe de la factura");
    f->oEdBase[0]->setFocus();
    escribe("1000");
    tecla(Qt::Key_Tab);
    EXPECT_TRUE(f->oBtnOk->isEnabled()) << fromQString(f->oBtnOk->toolTip());
    EXPECT_TRUE(f->oBtnOk->toolTip().isEmpty());
    EXPECT_TRUE(f->oLblFalta->text().isEmpty());
    // The payment method taken away: the reason shows again.
    f->oEditor->nFPagoID = 0;
    f->oEditor->CheckFactura();
    f->oEdConcepto->setFocus();
    escribe("Otra cosa");
    EXPECT_FALSE(f->oBtnOk->isEnabled());
    EXPECT_EQ(fromQString(f->oLblFalta->text()), "Falta la forma de pago");
    EXPECT_TRUE(f->HasUnsavedChanges());

    const int pestanas = window->oFolder->count();
    for (const char* forma : {"escape", "tab", "company"}) {
        SCOPED_TRACE(forma);
        ui.messages.clear();
        ui.answers = {false};
        const std::string c = forma;
        if (c == "escape") {
            f->oEdConcepto->setFocus();
            tecla(Qt::Key_Escape);
        } else if (c == "tab") {
            emit window->oFolder->tabCloseRequested(window->oFolder->indexOf(f));
        } else {
            window->RunCommand("SeleccionarEmpresa");
        }
        settle();
        ASSERT_TRUE(viva);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, "yesno");
        EXPECT_EQ(window->oFolder->count(), pestanas);
        EXPECT_EQ(window->oFolder->currentWidget(), f);
        EXPECT_EQ(f->oEdDocum->GetText(), "F-2024-8");
        EXPECT_TRUE(window->IsEmpresaActiva());
    }
    ui.answers = {true};
    f->oEdConcepto->setFocus();
    tecla(Qt::Key_Escape);
    settle();
    EXPECT_EQ(window->oFolder->indexOf(f), -1);
    EXPECT_EQ(window->oFolder->count(), pestanas - 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Facturas"), "0");
}

// On a 1366 x 768 screen the invoice and entry pages fit beside the explorer
// bar of a maximized window: no horizontal scroll bar, nothing cut.
TEST_F(Facturas, TheInvoiceAndEntryPagesFitTheScreenBesideTheExplorerBar) {
    window->showMaximized();
    settle();
    const QRect area = window->screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(test::kScreenWidth, test::kScreenHeight));
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
        << "x" << window->frameGeometry().height();
    auto sinBarraHorizontal = [](QWidget* pagina) {
        for (QAbstractScrollArea* a : pagina->findChildren<QAbstractScrollArea*>())
            if (a->isVisible() && qobject_cast<QScrollArea*>(a)) { EXPECT_FALSE(a->horizontalScrollBar()->isVisible()); }
    };
    // The direct payment's account with a long name, shown whole.
    const std::string largo = "Bancos e instituciones de credito, cuenta operativa";
    db->Execute("UPDATE Cuentas SET Nombre = ? WHERE Codigo = '5720000000'", {Value::text(largo)});
    db->Execute("UPDATE Config SET CtaDirecto = '5720000000'");
    ASSERT_TRUE(OSRV->oRSConfig().Refresh());
    TFldFactura* f = nuevaFactura(page<TFldFacturas>("Facturas"));
    ASSERT_NE(f, nullptr);
    settle();
    EXPECT_TRUE(window->oExpBar->isVisible());
    sinBarraHorizontal(f);
    EXPECT_TRUE(f->oBtnOk->isVisible());
    ASSERT_EQ(fromQString(f->oLblNomDirecto->text()), largo);
    EXPECT_LE(f->oLblNomDirecto->fontMetrics().horizontalAdvance(f->oLblNomDirecto->text()),
              f->oLblNomDirecto->contentsRect().width());
    screenshot(window.get(), "invoices_factura_1366x768.png");

    window->RunCommand("Apuntes");
    settle();
    auto* diario = qobject_cast<TFldApuntes*>(window->oFolder->currentWidget());
    ASSERT_NE(diario, nullptr);
    diario->oBrowse->setFocus();
    tecla(Qt::Key_Insert);
    auto* asiento = qobject_cast<TFormFolder*>(window->oFolder->currentWidget());
    ASSERT_NE(asiento, nullptr);
    EXPECT_NE(asiento, diario);
    settle();
    sinBarraHorizontal(asiento);
    for (QAbstractItemView* grid : asiento->findChildren<QAbstractItemView*>())
        if (grid->isVisible()) { EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()); }
    screenshot(window.get(), "entries_asiento_1366x768.png");
}

// A new invoice's number is only the next free one: shown again after
// another page saved an entry, the page shows the next one then.
TEST_F(Facturas, ANewInvoicesProbableNumberFollowsWhatOtherPagesSaved) {
    auto& lista = page<TFldFacturas>("Facturas");
    TFldFactura* f = nuevaFactura(lista);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fromQString(f->oLblNumero->text()), "1");
    EXPECT_TRUE(f->oLblProbable->isVisible());
    // Another page saves an invoice meanwhile.
    window->oFolder->setCurrentWidget(&lista);
    settle();
    ASSERT_EQ(test::facturaEmitida(*OSRV, "F-1", 100), 1);
    window->oFolder->setCurrentWidget(f);
    settle();
    EXPECT_EQ(fromQString(f->oLblNumero->text()), "2");
    EXPECT_TRUE(f->oLblProbable->isVisible());
}

// A supplier typed and then the "..." button clicked: the field's lookup and
// the button's are one, so one selector opens, never one inside another.
TEST_F(Facturas, OneClickOnTheThirdPartysButtonOpensOneSelector) {
    static std::vector<std::string> avisos;
    avisos.clear();
    const QtMessageHandler antes = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        avisos.push_back(m.toStdString());
    });
    TFldFactura* f = nuevaFactura(page<TFldFacturas>("Facturas"));
    ASSERT_NE(f, nullptr);
    f->oEdSujeto->setFocus();
    test::typeIntoFocus(QStringLiteral("Zeta"));
    int selectores = 0;
    test::whenModal([&](QWidget* w) {
        ++selectores;
        // A second one, were it asked for while this one is open.
        test::whenModal([&](QWidget* otro) {
            ++selectores;
            static_cast<QDialog*>(otro)->done(QDialog::Rejected);
        });
        settle();
        static_cast<QDialog*>(w)->done(QDialog::Rejected);
    });
    QTest::mouseClick(f->oBtnSujeto, Qt::LeftButton);
    settle();
    settle();
    qInstallMessageHandler(antes);
    EXPECT_EQ(selectores, 1);
    for (const std::string& a : avisos) EXPECT_EQ(a.find("Recursive"), std::string::npos) << a;
}

TEST_F(Facturas, EveryPageHasItsHelpSection) {
    std::string html = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    std::set<int> ids;
    for (const char* p : {"Factura", "Facturas"}) {
        std::unique_ptr<TTabsFolderPage> page{createPage(p, nullptr)};
        ASSERT_NE(page, nullptr) << p;
        EXPECT_EQ(page->nImage, 8);
        ids.insert(page->nHelpId);
    }
    EXPECT_EQ(ids, (std::set<int>{201011, 201015}));
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
}

}  // namespace
