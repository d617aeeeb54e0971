// The information returns' dialogs offscreen, on the program's main window
// and a real company file: the 347 dialog (its outputs enabling their
// options, the save dialog proposing the company's tax id in the agency
// folder and storing the folder back, the file written; the report read
// back from its PDF and its spreadsheet, and the preview continuing the
// page numbering), the 190 dialog (its refusals, the file, the report that
// follows), the 340 dialog (the file of a month) and the list of the 340
// operation keys from the general database.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "aeat_support.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportprint.h"
#include "framework/ui_helpers.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/settings.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "taxreturns/aeatdatos.h"
#include "taxreturns/aeatdialogos.h"
#include "taxreturns/frmaeat190.h"
#include "taxreturns/frmaeat340.h"
#include "taxreturns/frmaeat347print.h"
#include "taxreturns/taxreturnsclasses.h"
#include "test_support/files.h"
#include "test_support/readback.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::pos;
using test::u8s;
using test::whenModal;

// Each test gets a new data root holding a 2024 company file filled by datos(), an "Aeat" folder
// stored as the agency folder, and the main window open on that company. `ui` records every
// message the program shows, and `saveTitle`/`proposed` keep what the last answered save dialog
// offered.
class TaxReturnsUi : public ::testing::Test {
protected:
    void SetUp() override {
        // The class registrations run before the window is built and before dialog<T>() asks
        // createDialog for a dialog by name.
        test::app();
        registerShellClasses();
        registerTaxreturnsClasses();
        file = pathToAnsi(root.company("Empresa.db", 2024));
        // The rows go in through a connection of their own before the window opens the file, so
        // the window reads the finished company.
        datos();
        folder = root.dir.path() / "Aeat";
        fs::create_directories(folder);
        // The 347 test checks that this folder is proposed and is then replaced by the folder the
        // user picks.
        ProgramSettings().setAeatDirectorio(pathToAnsi(folder));
        // The window opens this file during FormInitialize; the assertion on IsEmpresaActiva below
        // fails the test when it could not.
        UserSettings().setEmpresaFilename(file);
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        window->show();
        window->FormInitialize({});
        // The splash, when it is the about box, is closed so that no extra window stays over the
        // dialogs.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        ASSERT_TRUE(window->IsEmpresaActiva());
        // The report tests call OSRV directly for their rows, so it must exist once the company is
        // open.
        ASSERT_NE(OSRV, nullptr);
    }
    void TearDown() override {
        window.reset();
        // Widgets deleted with deleteLater only go once their DeferredDelete events are processed,
        // so they are flushed here, after the window, and none outlives the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The company: its declarant data, third parties above and below the
    // threshold, issued and received invoices, withholdings made in 2024
    // and only suffered ones in 2023.
    void datos() {
        TSqliteContaServicios srv;
        auto db = srv.NuevaConexion(file);
        ASSERT_TRUE(db->Connect());
        db->Execute("UPDATE Config SET Nombre = ?, Nif = 'B12345678', TfFijo = '912345678', Contacto = ?, "
                    "Email = 'ana@ejemplo.es'",
                    {Value::text(ansi(u8"Compañía Demo SL")), Value::text("Lopez Perez, Ana")});
        // Each third party gets the province Madrid; the 347 file takes the province code from the
        // postal code instead, as "D08" for 08001 and "D28" for 28001, and gives "D99FR" to the
        // French one.
        auto tercero = [&](int codigo, const std::string& nombre, const char* cif, const char* pais, const char* cp,
                           const char* clave = "", const char* sub = "") {
            db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif, CifPais, Provincia, CodPostal, ClaveIrpf, "
                        "SubClaveIrpf) VALUES (?, ?, ?, ?, 'Madrid', ?, ?, ?)",
                        {Value::integer(codigo), Value::text(nombre), Value::text(cif), Value::text(pais),
                         Value::text(cp), Value::text(clave), Value::text(sub)});
        };
        // Key G and subkey 01 come out as "08G01" in Peña's 190 record.
        tercero(1, ansi(u8"Peña Garcia, Jose"), "12345678Z", "ES", "08001", "G", "01");
        tercero(2, "Client Deux SARL", "12345678901", "FR", "75001");
        // Key A without a subkey comes out as "28A00" in the supplier's 190 record.
        tercero(3, "Proveedor Tres SL", "B33333333", "ES", "28001", "A");
        tercero(4, "Cliente Menor SL", "B44444444", "ES", "41001");
        // The operation date repeats the invoice date (both ?3), and the third VAT line, the
        // cash-basis flag and Rec2 are always zero.
        auto factura = [&](int asiento, const char* tipo, const char* fecha, int sujeto, const char* doc, int cod1,
                           double base1, double iva1, double rec1 = 0, int cod2 = 0, double base2 = 0,
                           double iva2 = 0) {
            db->Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, FechaOP, NumDoc, Sujeto, Concepto, CodIva1, "
                        "Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2, CodIva3, Base3, Iva3, Rec3, CriterioCaja, "
                        "FPagoID) VALUES (?1, ?2, ?3, ?3, ?4, ?5, 'Factura', ?6, ?7, ?8, ?9, ?10, ?11, ?12, 0, 0, 0, "
                        "0, 0, 0, 2)",
                        {Value::integer(asiento), Value::text(tipo), Value::text(fecha), Value::text(doc),
                         Value::integer(sujeto), Value::integer(cod1), Value::number(base1), Value::number(iva1),
                         Value::number(rec1), Value::integer(cod2), Value::number(base2), Value::number(iva2)});
        };
        // Peña: four quarters of 1000.00 (826.45 + 173.55 VAT).
        factura(1, "R", "2024-02-10", 1, "F2024-0001", 1, 826.45, 173.55);
        factura(2, "R", "2024-05-10", 1, "F2024-0002", 1, 826.45, 173.55);
        factura(3, "R", "2024-08-10", 1, "F2024-0003", 1, 826.45, 173.55);
        factura(4, "R", "2024-11-10", 1, "F2024-0004", 1, 826.45, 173.55);
        // The French client: 5000.00 in March (with surcharge and a second line).
        factura(5, "R", "2024-03-12", 2, "F2024-0017", 11, 1000, 210, 52, 2, 100, 10);
        factura(6, "R", "2024-03-20", 2, "F2024-0018", 1, 3000, 628);
        // A supplier: 6050.00 received in June.
        factura(7, "S", "2024-06-15", 3, "P-77", 6, 5000, 1050);
        // Below the threshold.
        factura(8, "R", "2024-03-25", 4, "F2024-0019", 1, 100, 21);
        // The rate is always 15, so each quota is 15% of its base.
        auto retencion = [&](int asiento, int tipo, const char* fecha, int sujeto, double base, double cuota) {
            db->Execute("INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) "
                        "VALUES (?, ?, ?, ?, ?, 15, ?)",
                        {Value::integer(asiento), Value::integer(tipo), Value::text(fecha), Value::integer(sujeto),
                         Value::number(base), Value::number(cuota)});
        };
        // Type 1 withholdings of 2024: Peña 1000/150 and the supplier 2000/300, so the 190 totals
        // are two recipients, base 3000.00 and quota 450.00.
        retencion(-1, 1, "2024-04-30", 1, 1000, 150);
        retencion(-2, 1, "2024-06-30", 3, 2000, 300);
        // Type 2 and dated 2023, so the 190 for 2023 finds nothing to declare and refuses.
        retencion(-3, 2, "2023-06-30", 1, 500, 75);
        db->Disconnect();
    }

    // Uses EXPECT rather than ASSERT, so a failed cast returns null and the caller decides; each
    // test deletes the dialogs it gets.
    template <class T>
    T* dialog(const char* name) {
        TForm* f = createDialog(name, window.get());
        auto* d = dynamic_cast<T*>(f);
        EXPECT_NE(d, nullptr) << name;
        return d;
    }
    static void screenshot(QWidget* w, const char* name) {
        w->grab().save(QString::fromStdString((test::outputDir() / name).string()));
    }
    // Answers the next save dialog with `path`, after recording what it proposed.
    void saveAs(const fs::path& path) { test::answerSaveDialog(path, &saveTitle, &proposed); }
    // Counts only messages whose text is exactly `text`.
    int shown(const std::string& text) const {
        return static_cast<int>(std::count_if(ui.messages.begin(), ui.messages.end(),
                                              [&](const auto& m) { return m.text == text; }));
    }

    // Destroyed last, once the window and the recorder are gone, taking the company file and the
    // agency folder with it.
    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    std::string file;
    fs::path folder;
    std::string saveTitle, proposed;
};

TEST_F(TaxReturnsUi, The347DialogWritesTheFileWhereTheUserChooses) {
    // The dialog's page number field should start at 7, one past this.
    window->nPrnPage = 6;
    auto* dlg = dialog<TFrmAeat347Print>("Aeat347Print");
    ASSERT_NE(dlg, nullptr);
    dlg->Show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Modelo AEAT - 347"));
    EXPECT_EQ(dlg->nHelpId, 201060);
    EXPECT_NE(slurp(fs::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html").find("<a name=\"201060\""),
              std::string::npos);
    EXPECT_EQ(dlg->Anio(), 2024);
    EXPECT_EQ(dlg->oEdNumPag->value(), 7);  // continues the last report's numbering
    EXPECT_TRUE(dlg->oRbSalida[TFrmAeat347Print::Previsualizacion]->isChecked());
    EXPECT_FALSE(dlg->oRbDvd->isEnabled());
    EXPECT_TRUE(dlg->oEdNumPag->isEnabled());

    // Excel output disables both the page number and the DVD option; the AEAT file enables only
    // the DVD option.
    QTest::mouseClick(dlg->oRbSalida[TFrmAeat347Print::Excel], Qt::LeftButton);
    EXPECT_FALSE(dlg->oEdNumPag->isEnabled());
    EXPECT_FALSE(dlg->oRbDvd->isEnabled());
    QTest::mouseClick(dlg->oRbSalida[TFrmAeat347Print::FicheroAeat], Qt::LeftButton);
    EXPECT_TRUE(dlg->oRbDvd->isEnabled());
    EXPECT_FALSE(dlg->oEdNumPag->isEnabled());
    QTest::mouseClick(dlg->oRbDvd, Qt::LeftButton);
    screenshot(dlg, "taxreturns_aeat347.png");

    // Cancelling the save dialog leaves the dialog open.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());

    fs::path elegida = root.dir.path() / "Elegida";
    fs::create_directories(elegida);
    // The answer is a folder other than the proposed one, so that the stored agency folder can be
    // seen to change to it.
    saveAs(elegida / "modelo.347");
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_EQ(saveTitle, "Archivo a exportar");
    EXPECT_EQ(proposed, (folder / "B12345678.347").string());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(shown(msgAeatGrabado()), 1);
    EXPECT_EQ(ProgramSettings().aeatDirectorio(), pathToAnsi(elegida));

    // Peña (4000.00), the French client (5000.00) and the supplier (6050.00).
    std::string s = slurp(elegida / "modelo.347");
    // Four 500-byte records: the declarant, then the French client at 500, Peña at 1000 and the
    // supplier at 1500.
    ASSERT_EQ(s.size(), 2000u);
    // pos takes 1-based inclusive positions: 1..58 gives 8 + 9 + 16 + 24 + 1 = 58 characters. The
    // name is uppercased and loses its accent on the I, while Ñ stays.
    EXPECT_EQ(pos(s, 1, 58), "13472024B12345678" + ansi(u8"COMPAÑIA DEMO SL") + std::string(24, ' ') + "C");
    // Three parties totalling 4000.00 + 5000.00 + 6050.00 = 15050.00.
    EXPECT_EQ(pos(s, 136, 160), "000000003 000000001505000");
    // Abroad: province 99 and the country.
    EXPECT_EQ(pos(s.substr(500), 36, 82), "CLIENT DEUX SARL" + std::string(24, ' ') + "D99FR B");
    EXPECT_EQ(pos(s.substr(500), 264, 280), "FR12345678901    ");
    // Peña: key B for the sales, 4000.00; the supplier below gets key A for 6050.00.
    EXPECT_EQ(pos(s.substr(1000), 76, 98), "D08   B 000000000400000");
    EXPECT_EQ(pos(s.substr(1500), 76, 98), "D28   A 000000000605000");
    delete dlg;
}

TEST_F(TaxReturnsUi, The347ReportReadsBackFromItsPdfAndSpreadsheet) {
    // Three rows: the 121.00 client stays under the threshold.
    std::vector<Fila347> filas = filasAeat347(*OSRV->Aeat347(2024));
    ASSERT_EQ(filas.size(), 3u);
    std::unique_ptr<TReport> rep = InformeAeat347(filas, 2024, empresaInforme(), false);
    // The page footer should then read "Página: 3".
    rep->setFirstPage(3);
    fs::path pdf = test::outputDir() / "taxreturns_aeat347.pdf";
    ASSERT_TRUE(reportToPdf(*rep, pdf.string()));
    std::vector<std::string> pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& p = pages[0];
    for (const std::string& text :
         {std::string("*** AEAT - MODELO 347 (Operaciones mayores de 3.005,06 euros) ***"),
          std::string("( Periodo: 2.024 )"), u8s(u8"Compañía Demo SL (2024)"), u8s(u8"Página: 3"),
          std::string("* CIF: B12345678 *"), u8s(u8"Trim 1º"), std::string("Crit. Caja"),
          u8s(u8"Peña Garcia, Jose"), std::string("Client Deux SARL"), std::string("Proveedor Tres SL"),
          std::string("Rep."), std::string("Sop."), std::string("9.000,00"), std::string("6.050,00"),
          std::string("15.050,00"), std::string("Total general...")})
        EXPECT_NE(p.find(text), std::string::npos) << text << "\n" << p;
    // A quarter without operations shows blank: the supplier's row shows
    // its one quarter and its year, Peña's its four quarters.
    auto line = [&p](const std::string& name) {
        std::size_t at = p.find(name);
        return at == std::string::npos ? std::string() : p.substr(at, p.find('\n', at) - at);
    };
    EXPECT_EQ(test::occurrences(line(u8s(u8"Peña Garcia")), "1.000,00"), 4);
    // The supplier's line holds three amounts: its second quarter, its year and its cash-basis
    // column; its empty quarters print nothing.
    EXPECT_EQ(test::occurrences(line("Proveedor Tres"), ",00"), 3);  // Q2, total, cash basis
    EXPECT_EQ(p.find("Cliente Menor"), std::string::npos);
    // 842 by 595 is an A4 landscape page in points.
    QImage page(842, 595, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    paintReportPage(painter, rep->document(), 0);
    painter.end();
    page.save(QString::fromStdString((test::outputDir() / "taxreturns_aeat347_page1.png").string()));

    // The spreadsheet, through the dialog.
    auto* dlg = dialog<TFrmAeat347Print>("Aeat347Print");
    std::string xlsx;
    // The opener only keeps the path of the written spreadsheet, so no spreadsheet program is
    // started.
    dlg->oExcelOpener = [&](const std::string& path) {
        xlsx = path;
        return true;
    };
    dlg->Show();
    dlg->ElegirSalida(TFrmAeat347Print::Excel);
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_FALSE(xlsx.empty());
    fs::path kept = test::outputDir() / "taxreturns_aeat347.xlsx";
    // The path comes back in ANSI, so it is converted before copying.
    fs::copy_file(ansiToPath(xlsx), kept, fs::copy_options::overwrite_existing);
    test::XlsxSheet sheet = test::readXlsx(kept);
    bool pena = false, total = false;
    for (const auto& [key, cell] : sheet.cells) {
        if (cell.text == u8s(u8"Peña Garcia, Jose")) {
            pena = true;
            const test::XlsxCell* year = sheet.at(key.first, "I");  // the "Total" column
            ASSERT_NE(year, nullptr);
            EXPECT_FALSE(year->isString);
            EXPECT_DOUBLE_EQ(std::stod(year->text), 4000);
        }
        // The grand total must be stored as a number, not as text.
        if (!cell.isString && cell.text == "15050") total = true;
    }
    EXPECT_TRUE(pena);
    EXPECT_TRUE(total);
    delete dlg;
}

TEST_F(TaxReturnsUi, The347PreviewUsesUpNoPageNumbers) {
    window->nPrnPage = 4;
    auto* dlg = dialog<TFrmAeat347Print>("Aeat347Print");
    dlg->Show();
    // A 5 here, differing from the window's 4, must not reach nPrnPage after a preview.
    dlg->oEdNumPag->setValue(5);
    bool previewed = false;
    whenModal([&](QWidget* w) {
        previewed = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_TRUE(previewed);
    // Only a printed report advances the window's numbering; a preview leaves it unchanged.
    EXPECT_EQ(window->nPrnPage, 4);  // as before the preview
    EXPECT_FALSE(dlg->isVisible());
    delete dlg;
}

TEST_F(TaxReturnsUi, The190DialogRefusesThenWritesTheFileAndItsReport) {
    auto* dlg = dialog<TFrmAeat190>("Aeat190");
    dlg->Show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Modelo AEAT - 190"));
    EXPECT_EQ(dlg->Anio(), 2024);
    // The file name is read-only, so it can only be filled through the file button and its save
    // dialog.
    EXPECT_TRUE(dlg->oEdFile->isReadOnly());
    screenshot(dlg, "taxreturns_aeat190.png");

    // No file name yet: refused with a message and the dialog stays open.
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_EQ(ui.last(), ansi(u8"Debe indicar el nombre del fichero de exportación"));
    EXPECT_TRUE(dlg->isVisible());

    saveAs(folder / "B12345678.190");
    QTest::mouseClick(dlg->oBtnFile, Qt::LeftButton);
    EXPECT_EQ(fromQString(dlg->oEdFile->text()), pathToAnsi(folder / "B12345678.190"));

    // 2023 has only withholdings suffered by the company.
    dlg->oEdAnio->setValue(2023);
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    // Refused for 2023 before any file is written, since only a type 2 withholding falls in that
    // year.
    EXPECT_EQ(ui.last(), msgAeat190SinRetenciones());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(fs::exists(folder / "B12345678.190"));

    dlg->oEdAnio->setValue(2024);
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_EQ(ui.last(), msgAeatGrabado());
    EXPECT_FALSE(dlg->isVisible());
    std::string s = slurp(folder / "B12345678.190");
    // Three 500-byte records: the declarant, Peña at 500 and the supplier at 1000.
    ASSERT_EQ(s.size(), 1500u);
    EXPECT_EQ(pos(s, 136, 175), "000000002 000000000300000000000000045000");
    EXPECT_EQ(pos(s, 176, 190), "ANA@EJEMPLO.ES ");
    EXPECT_EQ(pos(s.substr(500), 76, 94), "08G01 0000000100000");
    EXPECT_EQ(pos(s.substr(1000), 76, 94), "28A00 0000000200000");
    delete dlg;

    // Ticked, the report follows even without a file, and the dialog closes.
    auto* other = dialog<TFrmAeat190>("Aeat190");
    other->Show();
    QTest::mouseClick(other->oChkInforme, Qt::LeftButton);
    std::string job;
    whenModal([&](QWidget* w) {
        job = "previewed";
        qobject_cast<QDialog*>(w)->reject();
    });
    std::size_t before = ui.messages.size();
    QTest::mouseClick(other->oBtnOk, Qt::LeftButton);
    EXPECT_EQ(job, "previewed");
    // With the report ticked, the missing file name brings no message; the report preview is shown
    // and the dialog closes.
    EXPECT_EQ(ui.messages.size(), before);  // no complaint about the missing file
    EXPECT_FALSE(other->isVisible());
    delete other;
}

TEST_F(TaxReturnsUi, The190ReportListsTheRecipientsOfTheYear) {
    // The range covers the whole year in the program's day numbers; the 2023 withholding falls
    // outside it.
    std::int32_t desde = dayNumber(2024, 1, 1), hasta = dayNumber(2024, 12, 31);
    std::unique_ptr<TReport> rep =
        InformeAeat190(filasAeat190(*OSRV->Aeat190Detalle(desde, hasta)), desde, hasta, empresaInforme(), false);
    fs::path pdf = test::outputDir() / "taxreturns_aeat190.pdf";
    ASSERT_TRUE(reportToPdf(*rep, pdf.string()));
    std::vector<std::string> pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const std::string& text : {std::string("*** INFORME DE RETENCIONES AEAT 190 ***"),
                                    std::string("Fechas: 01-01-2024 -- 31-12-2024"), std::string("SubClave"),
                                    std::string("Proveedor Tres SL"), std::string("3.000,00"), std::string("450,00")})
        EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
    // The job name is expected exactly as written, spelling included.
    EXPECT_EQ(rep->document().jobName, "Tallyra: Informe de retencionea Aeat 190");
}

TEST_F(TaxReturnsUi, The340DialogWritesTheMonthsBooks) {
    auto* dlg = dialog<TFrmAeat340>("Aeat340");
    dlg->Show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Modelo AEAT - 340"));
    // Month 1 is shown as the combo's first entry, so index 1 holds February, trailing space
    // included.
    EXPECT_EQ(dlg->Mes(), 1);
    EXPECT_EQ(dlg->oCbMes->itemText(1), QStringLiteral("02 - Febrero "));
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_EQ(ui.last(), "Debe indicar el nombre del archivo");
    EXPECT_TRUE(dlg->isVisible());

    // Index 2 is March, the month of F2024-0017, F2024-0018 and F2024-0019.
    dlg->oCbMes->setCurrentIndex(2);
    dlg->oEdPresentacion->setValue(2);
    fs::path target = folder / "marzo.340";
    dlg->oEdFile->setText(QString::fromStdString(target.string()));
    screenshot(dlg, "taxreturns_aeat340.png");
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_EQ(ui.last(), msgAeatGrabado());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->oProgress->value(), dlg->oProgress->maximum());
    // March: F2024-0017 (two lines), F2024-0018 and F2024-0019.
    std::string s = slurp(target);
    // Five records: the header, the two lines of F2024-0017 at 500 and 1000, F2024-0018 at 1500
    // and F2024-0019 at 2000.
    ASSERT_EQ(s.size(), 2500u);
    EXPECT_EQ(pos(s, 108, 146), "3400000030002  000000000000003000000004");
    std::string l1 = s.substr(500, 500);
    EXPECT_EQ(pos(l1, 76, 100), "FR1FR12345678901       E ");
    // The first line of F2024-0017 has base 1000.00 and 262.00, the 210 of VAT plus the 52 of
    // surcharge.
    EXPECT_EQ(pos(l1, 117, 149), "02100 0000000100000 0000000026200");
    EXPECT_EQ(pos(l1, 178, 235), "F2024-0017" + std::string(30, ' ') + "IVA-R-0000000001  ");
    EXPECT_EQ(pos(l1, 445, 452), "00000000");
    // F2024-0018, the fourth record, gets register number 2, so both lines of F2024-0017 share
    // number 1.
    EXPECT_EQ(pos(s.substr(1500, 500), 218, 235), "IVA-R-0000000002  ");
    delete dlg;
}

TEST_F(TaxReturnsUi, TheOperationKeysListComesFromTheGeneralDatabase) {
    auto* dlg = dialog<TFrmClaveOpInfo>("ClaveOpInfo");
    dlg->Show();
    EXPECT_TRUE(dlg->windowTitle().startsWith(QString::fromUtf8(u8s(u8"Información sobre claves opcionales"))));
    // 25 keys read from the general database, running from A first to Z last.
    EXPECT_EQ(dlg->oRSClaves.RecCount(), 25);
    EXPECT_EQ(dlg->oRSClaves.FieldGet("Letra").asText(), "A");
    dlg->oRSClaves.GoBottom();
    EXPECT_EQ(dlg->oRSClaves.FieldGet("Letra").asText(), "Z");
    dlg->oRSClaves.GoTop();
    // Each row must be taller than three lines of text.
    EXPECT_GT(dlg->oBrowse->verticalHeader()->defaultSectionSize(), 3 * dlg->oBrowse->fontMetrics().lineSpacing());
    screenshot(dlg, "taxreturns_claveopinfo.png");
    // Escape on the grid alone closes the dialog.
    QTest::keyClick(dlg->oBrowse, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    delete dlg;
}

}  // namespace
}  // namespace tallyra
