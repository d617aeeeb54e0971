// The analytic search page, the VAT report dialogs and the charts page
// offscreen on a real company file: an amount typed and left with Tab, the
// search and its totals, a query saved and loaded through its dialog, the
// report read back from its PDF; the VAT summary and report from the invoice
// list's presets; the charts of each kind drawn and printed on one landscape
// page. Each writes a screenshot to the test output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <regex>

#include "core/date.h"
#include "core/text.h"
#include "entries/entriesclasses.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportprint.h"
#include "masterdata/masterdata_ui_support.h"
#include "reports/reports_ui_support.h"
#include "reports/fldgraficos.h"
#include "reports/fldinfanal.h"
#include "reports/frminformesiva.h"
#include "reports/reportsclasses.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/windowfuncs.h"
#include "test_support/readback.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;

// A report dialog's output as a PDF in the output folder; answers its text.
struct Pdf {
    // Set by funcion; texto reads the PDF back from this same path.
    fs::path fichero;
    std::function<bool(TReport&, int)> funcion(const char* nombre) {
        fichero = test::outputDir() / nombre;
        // The callback captures this, so the Pdf has to outlive the dialog that calls it; each
        // test keeps it in the test's own scope.
        return [this](TReport& rep, int) { return reportToPdf(rep, fichero.string()); };
    }
    std::string texto() const {
        std::string all;
        // Pages are joined with a form feed, so a search never matches text across a page break.
        for (const std::string& p : test::pdfPages(fichero)) all += p + "\f";
        return all;
    }
};

class AnaliticaUi : public test::ReportsUi {
protected:
    // Seeds the ledger: an opening entry, a sale of 121 and its collection (which gets colour 2),
    // a purchase of 300, services of 80 and a sale from 2023, so the charts have a previous year.
    void lineas() override {
        linea(1, "A", "2024-01-01", "5720000000", "D", 1000, "Asiento de apertura");
        linea(1, "A", "2024-01-01", "1000000000", "H", 1000, "Asiento de apertura");
        linea(2, "1", "2024-03-10", "4300000000", "D", 121, "Factura 7 con IVA");
        linea(2, "1", "2024-03-10", "7000000000", "H", 121, "Factura 7 con IVA");
        linea(3, "1", "2024-08-05", "5720000000", "D", 121, "Cobro factura 7");
        linea(3, "1", "2024-08-05", "4300000000", "H", 121, "Cobro factura 7");
        linea(4, "2", "2024-09-01", "6000000000", "D", 300, "Compra");
        linea(4, "2", "2024-09-01", "5720000000", "H", 300, "Compra");
        linea(5, "1", "2024-11-20", "6290000000", "D", 80, "Servicios");
        linea(5, "1", "2024-11-20", "5720000000", "H", 80, "Servicios");
        linea(6, "1", "2023-05-20", "7000000000", "H", 400, "Venta anterior");
        linea(6, "1", "2023-05-20", "4300000000", "D", 400, "Venta anterior");
        db->Execute("UPDATE Apuntes SET Color = 2 WHERE Asiento = 3");
    }
};

TEST_F(AnaliticaUi, TheSearchPageFindsSavesLoadsAndPrints) {
    ASSERT_TRUE(window->RunCommand("LstInfAnal"));
    auto* p = dynamic_cast<TFldInfAnal*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), ansi(u8"Búsqueda e Inf. analíticos"));
    EXPECT_EQ(texto(p->oTitulo), "Sin nombre asignado");
    // The date range starts as the whole fiscal year 2024.
    EXPECT_EQ(p->oDtFecIni->GetDate(), dayNumber(2024, 1, 1));
    EXPECT_EQ(p->oDtFecFin->GetDate(), dayNumber(2024, 12, 31));
    EXPECT_EQ(opciones(), (std::vector<std::string>{"&Abrir consulta", "&Guardar consulta", "&Eliminar consulta",
                                                    "&Mostrar diario", "Ir al primer registro",
                                                    ansi(u8"Ir al último registro"), "&Imprimir listado",
                                                    "Pre&visualizar listado", "Exportar a E&xcel", "A&yuda",
                                                    ansi(u8"Cerrar pesta&ña")}));

    // Short codes stay range bounds as typed; longer ones are widened and looked up.
    test::typeAndTab(p->oCtaFin.oEdCodigo, QStringLiteral("6"));
    EXPECT_EQ(p->oCtaFin.Codigo(), "6");
    test::typeAndTab(p->oCtaIni.oEdCodigo, QStringLiteral("4300"));
    EXPECT_EQ(p->oCtaIni.Codigo(), "4300000000");
    EXPECT_EQ(texto(p->oCtaIni.oNoNombre), "Clientes");
    // Both bounds are cleared so the account range does not narrow the amount search that follows.
    p->oCtaIni.Pon("", "");
    p->oCtaFin.Pon("", "");

    // One typed amount, left with Tab, searches exactly that amount.
    test::typeAndTab(p->oEdImpIni, QStringLiteral("121"));
    // Leaving the lower amount with Tab copies it into the upper one.
    EXPECT_DOUBLE_EQ(p->oEdImpFin->GetValue().value_or(0), 121);
    QTest::mouseClick(p->oBtnCalcular, Qt::LeftButton);
    settle();
    // Four lines of 121: both lines of the sale (entry 2) and both of its collection (entry 3),
    // giving 242 on each side and a difference of 0.
    EXPECT_EQ(p->oRSMain->RecCount(), 4);
    EXPECT_EQ(texto(p->oTotDebe), "242,00");
    EXPECT_EQ(texto(p->oTotHaber), "242,00");
    EXPECT_EQ(texto(p->oDiferencia), "0,00");
    // Buscar turns off after a search and turns back on when a criterion changes, as it does after
    // the description is typed.
    EXPECT_FALSE(p->oBtnCalcular->isEnabled());
    screenshot(window.get(), "reports_infanal.png");

    // A text with nothing found: told, and "&Buscar" stays on.
    test::typeAndTab(p->oEdDescrip, QStringLiteral("zzz"));
    EXPECT_TRUE(p->oBtnCalcular->isEnabled());
    QTest::mouseClick(p->oBtnCalcular, Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(ansi(u8"Ningún apunte encontrado con dicho criterio")), 1);
    EXPECT_TRUE(p->oBtnCalcular->isEnabled());
    // Printing nothing.
    p->PrintReport();
    EXPECT_EQ(shown("Nada a imprimir. Proceso abortado"), 1);

    // Saved under a name: an empty one is refused and the dialog stays.
    p->oEdDescrip->SetText("IVA");
    p->oRadTipo->SetOption(3);
    p->oCboColor->setCurrentIndex(0);
    // The first callback opens the modal dialog; the second acts on it while it is open.
    conDialogo<TFrmConAnal>([p] { p->GuardaConsulta(); }, [this](TFrmConAnal& d) {
        EXPECT_EQ(d.Caption(), ansi(u8"Consultas analíticas - Guardar consulta"));
        EXPECT_EQ(d.oEdNombre->GetText(), "");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        EXPECT_EQ(shown(ansi(u8"Nombre inválido")), 1);
        EXPECT_TRUE(d.isVisible());
        d.oEdNombre->SetText("Facturas con IVA");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(texto(p->oTitulo), "Facturas con IVA");
    // The side radio's option is stored as it is, 3.
    EXPECT_EQ(valor("SELECT Tipo FROM ConsultasAnaliticas WHERE Nombre = 'Facturas con IVA'"), "3");

    // Loaded back after the criteria changed: criteria and title, the search not run.
    p->oEdDescrip->SetText("");
    p->oRadTipo->SetOption(1);
    p->oEdImpIni->SetValue(0);
    p->oEdImpFin->SetValue(0);
    conDialogo<TFrmConAnal>([p] { p->CargaConsulta(); }, [](TFrmConAnal& d) {
        EXPECT_EQ(d.Caption(), ansi(u8"Consultas analíticas - Cargar consulta"));
        ASSERT_EQ(d.oBrowse->count(), 1);
        // When loading, the name cannot be typed; it shows the selected query.
        EXPECT_FALSE(d.oEdNombre->isEnabled());
        EXPECT_EQ(d.oEdNombre->GetText(), "Facturas con IVA");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(p->oEdDescrip->GetText(), "IVA");
    EXPECT_EQ(p->oRadTipo->GetOption(), 3);
    // 121 was still in the lower amount when the query was saved, so it comes back with the rest.
    EXPECT_DOUBLE_EQ(p->oEdImpIni->GetValue().value_or(0), 121);
    EXPECT_TRUE(p->oBtnCalcular->isEnabled());
    QTest::mouseClick(p->oBtnCalcular, Qt::LeftButton);
    settle();
    // Description "IVA", Haber side and amount 121 leave only the sale's credit line on
    // 7000000000, which is why its account total appears in the PDF.
    ASSERT_EQ(p->oRSMain->RecCount(), 1);  // the credit line of entry 2

    // The report by account, read back from its PDF; the page counter stays.
    Pdf pdf;
    conDialogo<TFrmInfAnalPrint>([p] { p->PreviewReport(); }, [&pdf](TFrmInfAnalPrint& d) {
        EXPECT_EQ(d.Caption(), ansi(u8"Previsualización de consultas analíticas"));
        EXPECT_GE(d.width(), captionWidth(&d));
        screenshot(&d, "reports_infanalprint.png");
        EXPECT_TRUE(d.oChkSubMes->isEnabled());
        // Ordering by account (option 2) turns off the monthly subtotal box.
        d.oRadOrden->SetOption(2);
        EXPECT_FALSE(d.oChkSubMes->isEnabled());
        d.oChkSubCuenta->setChecked(true);
        d.oSalida.salida = pdf.funcion("reports_infanal.pdf");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
    });
    std::string t = pdf.texto();
    EXPECT_NE(t.find("*** INFORME DE CONSULTA ANALITICA ***"), std::string::npos) << t;
    EXPECT_NE(t.find("(Facturas con IVA)"), std::string::npos) << t;
    EXPECT_NE(t.find("Total 7000000000 ..."), std::string::npos) << t;
    // Printing this report does not move the shared first-page counter.
    EXPECT_EQ(TFormPrint::FirstPage(), 1);

    // Deleted.
    conDialogo<TFrmConAnal>([p] { p->BorraConsulta(); }, [](TFrmConAnal& d) {
        EXPECT_EQ(d.Caption(), ansi(u8"Consultas analíticas - Borrar consulta"));
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
    });
    // Deleting the only saved query leaves the table empty.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ConsultasAnaliticas"), "0");
}

TEST_F(AnaliticaUi, TheVatDialogsFromTheInvoiceListsPresets) {
    Pdf resumen;
    conDialogo<TFrmResumenIvaPrint>(
        [] { runDialog("ResumenIvaPrint", {{"dFecIni", dayNumber(2024, 4, 1)}, {"dFecFin", dayNumber(2024, 6, 30)}}); },
        [&resumen](TFrmResumenIvaPrint& d) {
            EXPECT_EQ(d.oDtFecIni->GetDate(), dayNumber(2024, 4, 1));
            // Cash basis is checked by default, and the PDF heading carries its phrase.
            EXPECT_TRUE(d.oChkCritCaja->isChecked());
            // Output option 3 turns off the page-number field; option 1 is then set back before
            // printing.
            d.oRadSalida->SetOption(3);
            EXPECT_FALSE(d.oEdNumPag->isEnabled());
            d.oRadSalida->SetOption(1);
            // Order 2 gives the CLAVE HACIENDA title checked in the PDF.
            d.oRadOrden->SetOption(2);
            screenshot(&d, "reports_resumeniva.png");
            d.oSalida.salida = resumen.funcion("reports_resumeniva.pdf");
            QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        });
    std::string t = resumen.texto();
    EXPECT_NE(t.find("*** RESUMEN DE IVA ORDENADO POR CLAVE HACIENDA ***"), std::string::npos) << t;
    EXPECT_NE(t.find("( Fechas: 01-04-2024 -- 30-06-2024 ) / Utilizando criterio de caja"), std::string::npos) << t;

    Pdf informe;
    conDialogo<TFrmInformeIva>(
        [] {
            runDialog("InformeIva", {{"nRadTipo", 2}, {"dFecIni", dayNumber(2024, 1, 1)},
                                     {"dFecFin", dayNumber(2024, 3, 31)}});
        },
        [&informe](TFrmInformeIva& d) {
            EXPECT_EQ(d.oRadTipo->GetOption(), 2);
            // The quarter links set the fiscal year's quarter.
            d.SetRangoFechas(2);
            EXPECT_EQ(d.oDtFecIni->GetDate(), dayNumber(2024, 4, 1));
            EXPECT_EQ(d.oDtFecFin->GetDate(), dayNumber(2024, 6, 30));
            // Only the internal key range is set, so the heading shows that range and no agency
            // key range.
            d.oEdClaveIni->setValue(1);
            d.oEdClaveFin->setValue(3);
            screenshot(&d, "reports_informeiva.png");
            d.oSalida.salida = informe.funcion("reports_informeiva.pdf");
            QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        });
    t = informe.texto();
    EXPECT_NE(t.find("*** INFORME DE IVA REPERCUTIDO ORDENADO POR FECHA ***"), std::string::npos) << t;
    EXPECT_NE(t.find("# Clave Interna: 1 -- 3"), std::string::npos) << t;
    EXPECT_EQ(t.find("# Clave Hacienda"), std::string::npos) << t;
}

TEST_F(AnaliticaUi, ChartsOfEachKindAndOneLandscapePage) {
    ASSERT_TRUE(window->RunCommand("Graficos"));
    auto* p = dynamic_cast<TFldGraficos*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), "Graficos contables");
    EXPECT_EQ(p->oEdAnio[0]->value(), 2024);
    EXPECT_EQ(opciones(), (std::vector<std::string>{"&Imprimir listado", "Pre&visualizar listado", "&Refrescar datos",
                                                    "A&yuda", ansi(u8"Cerrar pesta&ña")}));
    // Printing before any chart is drawn gives exactly one message.
    p->PrintReport();
    EXPECT_EQ(shown(ansi(u8"Gráfico aún no instanciado. Imposible continuar.")), 1);

    // An account typed and left: drawn as lines, with the year before.
    p->oChkAnterior[0]->setChecked(true);
    // INSERT OR IGNORE makes sure the account exists without changing it if it is already there.
    db->Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('7000000000', 'Ventas', 'H')");
    test::typeAndTab(p->oEdCodigo1, QStringLiteral("7000"));
    EXPECT_EQ(p->oEdCodigo1->GetText(), "7000000000");
    ASSERT_TRUE(p->Dibujado());
    EXPECT_TRUE(p->oChartView->isVisible());
    // Two line series, 2024 and 2023, because the previous-year box is checked.
    EXPECT_EQ(p->Chart()->series().size(), 2);
    settle();
    screenshot(window.get(), "reports_chart_line.png");
    p->oRadEstilo[0]->SetOption(2);
    settle();
    ASSERT_TRUE(p->Dibujado());
    EXPECT_EQ(p->Chart()->series().size(), 1);  // one bar series of two sets
    screenshot(window.get(), "reports_chart_bar.png");

    // Printed: one landscape page.
    fs::path pdf = test::outputDir() / "reports_chart.pdf";
    // The old file is removed so pdfinfo reads only this run's output.
    fs::remove(pdf);
    p->cFicheroPdf = pdf.string();
    p->PrintReport();
    std::string info = test::run("pdfinfo " + test::quote(pdf));
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+)"))) << info;
    // Width greater than height means a landscape page.
    EXPECT_GT(std::stod(m[1]), std::stod(m[2]));

    // A kind change hides the chart; the expense pie is drawn by "&Calcular".
    p->oCbTipo->setCurrentIndex(2);
    EXPECT_FALSE(p->Dibujado());
    QTest::mouseClick(p->oBtnCalcular, Qt::LeftButton);
    settle();
    ASSERT_TRUE(p->Dibujado());
    EXPECT_EQ(p->Chart()->title(), toQString(ansi(u8"Peso de las distintas áreas de gasto del periodo: 2024")));
    screenshot(window.get(), "reports_chart_pie.png");

    // A year without movements: told, and the chart hidden.
    p->oEdAnio[2]->setValue(2019);
    QTest::mouseClick(p->oBtnCalcular, Qt::LeftButton);
    EXPECT_EQ(shown("No hay datos sobre dicho periodo"), 1);
    EXPECT_FALSE(p->Dibujado());
}

}  // namespace
}  // namespace tallyra
