// The portfolio's windows offscreen on a real company file: the transfer-file
// dialog driven as a user would (the save dialog it proposes, OK enabled
// once a file is chosen, a bad date refused) and the file written with its
// answers; the transfer order letter read back from its PDF, over two pages,
// and shown in the preview the program installs; each dialog's help section.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <set>
#include <sstream>

#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/treport.h"
#include "framework/ui_helpers.h"
#include "portfolio/frmremesasnorma34.h"
#include "portfolio/portfolioclasses.h"
#include "portfolio/tremesa.h"
#include "services/cartera_fixture.h"
#include "services/sqlconditions.h"
#include "shell/shell_ui_support.h"
#include "test_support/files.h"
#include "test_support/readback.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::k1Abril;
using test::whenModal;

// Day number for 3 June 2024. The test types this date into the dialog, expects it back from
// Fecha(), and dates the transfer letter with it.
const std::int32_t k3Junio = dayNumber(2024, 6, 3);

class PortfolioUi : public test::CarteraTest {
protected:
    void SetUp() override {
        test::app();
        CarteraTest::SetUp();
        // Stops on a fatal failure in the base setup, so the registrations and updates below never
        // run against a half-built database.
        if (HasFatalFailure()) return;
        // Lets createDialog build the portfolio dialogs by their registered names, as every test
        // here does.
        registerPortfolioClasses();
        // The company name is bound as an ANSI parameter so the ñ survives. The transfer file
        // later carries it as "Compania Demo SL", and the PDF carries its UTF-8 form.
        config("Nombre = ?, Nif = 'B87654321', Domicilio = 'Calle Real, 5', Poblacion = 'Sevilla', "
               "CPostal = '41001', Provincia = 'Sevilla'",
               {Value::text(ansi(u8"Compañía Demo SL"))});
        // Gives bank 1 a city and makes third party 8 a supplier with bank details. The letter
        // later shows these as "Madrid" and "2077 0024 00 3102575766".
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Bancos SET Plaza = 'Madrid' WHERE Codigo = 1;"
            "UPDATE Terceros SET BcoIban = 'ES76', BcoCod = '2077', BcoSuc = '0024', BcoDC = '00', "
            "BcoCta = '3102575766', Proveedor = 1, CuentaProveedor = '4000000001' WHERE Codigo = 8;"));
    }

    // A transfer remittance of `n` payments of 100.00 and one of 1234.50,
    // sent on 2 May.
    std::shared_ptr<TRemesa> transferencias(int n) {
        // Runs n + 1 times, with the first payment being the 1234.50 one. transferencias(60)
        // therefore makes 61 payments totalling 1234.50 + 6000.00 = 7234.50.
        for (int i = 0; i <= n; ++i) {
            const std::int64_t id = efecto("4000000001", i == 0 ? 1234.50 : 100, 2, 0);
            // Ties each payment to third party 8, the supplier given bank details in SetUp.
            db().Execute("UPDATE Apuntes SET TerceroID = 8 WHERE ID = ?", {Value::integer(id)});
        }
        EXPECT_GT(srv.NuevaRemesa(5, k1Abril, 1), 0);
        // Loads the remittance just created by taking the highest RemesaID.
        auto r = srv.CargaRemesa(db().QueryValue("SELECT MAX(RemesaID) FROM Remesas").asInteger());
        // Sending must succeed before the file or the letter can be produced; cError carries the
        // reason if it fails.
        EXPECT_TRUE(r->Enviar(test::k2Mayo)) << r->cError;
        return r;
    }

    // Answers the next save dialog with `path`, after recording what it proposed.
    void saveAs(const fs::path& path) { test::answerSaveDialog(path, &saveTitle, &proposed); }

    // Renders one laid-out page onto a white image and saves it to the output directory, so the
    // letter can be checked by eye.
    static void png(const ReportDocument& doc, std::size_t page, const char* name) {
        QImage image(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
        image.fill(Qt::white);
        QPainter painter(&image);
        paintReportPage(painter, doc, page);
        // Painting is ended before the image is saved, so the saved file holds the finished page.
        painter.end();
        image.save(QString::fromStdString((test::outputDir() / name).string()));
    }

    // Filled by answerSaveDialog with the save dialog's title and the path it proposed.
    std::string saveTitle, proposed;
};

TEST_F(PortfolioUi, TheTransferFileDialogChoosesTheFileAndTheFileFollows) {
    auto r = transferencias(1);
    std::unique_ptr<TForm> form{createDialog("RemesasNorma34", nullptr)};
    // The cast fails the test if the registered name builds some other form class.
    auto* dlg = dynamic_cast<TFrmRemesasNorma34*>(form.get());
    ASSERT_NE(dlg, nullptr);
    dlg->nRemesa = r->nRemesaID();
    dlg->Show();
    EXPECT_EQ(fromQString(dlg->windowTitle()), ansi(u8"Exportación de remesa por transferencia a fichero"));
    EXPECT_EQ(dlg->nHelpId, 2050);
    // OK stays disabled until a file is chosen. Because the file field is read-only, only the file
    // button can set it.
    EXPECT_FALSE(dlg->oBtnOk->isEnabled());
    EXPECT_TRUE(dlg->oEdiFile->isReadOnly());
    EXPECT_EQ(dlg->oDatFecha->GetDate(), sqlcond::today());
    EXPECT_FALSE(dlg->oChkDetalle->isChecked());

    // Cancelling the save dialog chooses nothing.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QTest::mouseClick(dlg->oBtnFile, Qt::LeftButton);
    EXPECT_FALSE(dlg->oBtnOk->isEnabled());
    EXPECT_TRUE(dlg->Fichero().empty());

    TempDir dir;
    const fs::path destino = dir.path() / "orden.txt";
    saveAs(destino);
    QTest::mouseClick(dlg->oBtnFile, Qt::LeftButton);
    EXPECT_EQ(saveTitle, ansi(u8"Exportación de remesa a formato AEB"));
    // The proposed name is "Remesa <id>.txt", built from the remittance number.
    EXPECT_EQ(fs::path(proposed).filename().string(), "Remesa " + std::to_string(r->nRemesaID()) + ".txt");
    EXPECT_TRUE(dlg->oBtnOk->isEnabled());
    EXPECT_EQ(dlg->Fichero(), pathToAnsi(destino));

    // A date that is not one keeps the dialog open.
    dlg->oDatFecha->setFocus();
    dlg->oDatFecha->selectAll();
    // 31 February does not exist, so pressing OK must raise a warning and leave the dialog open.
    QTest::keyClicks(dlg->oDatFecha, "31-02-2024");
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().kind, "warning");

    dlg->oDatFecha->selectAll();
    QTest::keyClicks(dlg->oDatFecha, "03-06-2024");
    QTest::mouseClick(dlg->oChkDetalle, Qt::LeftButton);
    // Screenshot of the filled-in dialog, saved for inspection.
    dlg->grab().save(QString::fromStdString((test::outputDir() / "portfolio_remesasnorma34.png").string()));
    QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->nModalResult, kResultOk);
    EXPECT_EQ(dlg->Fecha(), k3Junio);
    EXPECT_TRUE(dlg->Detalle());

    // What the remittance dialog does with the answers.
    ASSERT_TRUE(r->ExportTransfer(dlg->Fichero(), dlg->Fecha(), dlg->Detalle())) << r->cError;
    std::ifstream in(destino, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string contenido = s.str();
    // Two payments give ten records of 602 bytes each.
    ASSERT_EQ(contenido.size(), 10u * 602u);
    // The date chosen in the dialog appears at offset 33 as YYYYMMDD.
    EXPECT_EQ(contenido.substr(33, 8), "20240603");
    EXPECT_EQ(contenido.substr(76, 1), "1");
    EXPECT_EQ(contenido.substr(77, 16), "Compania Demo SL");

    // "Cancelar" closes with cancel.
    std::unique_ptr<TForm> otro{createDialog("RemesasNorma34", nullptr)};
    auto* cancelado = dynamic_cast<TFrmRemesasNorma34*>(otro.get());
    cancelado->Show();
    QTest::mouseClick(cancelado->oBtnCancel, Qt::LeftButton);
    EXPECT_FALSE(cancelado->isVisible());
    EXPECT_EQ(cancelado->nModalResult, kResultCancel);
}

TEST_F(PortfolioUi, TheTransferLetterReadBackFromItsPdf) {
    // Sixty-one payments are enough to push the letter onto a second page.
    auto r = transferencias(60);
    std::unique_ptr<TReport> rep = r->InformeTransfer(k3Junio);
    TempDir dir;
    const fs::path pdf = dir.path() / "carta.pdf";
    ASSERT_TRUE(reportToPdf(*rep, pathToAnsi(pdf)));
    EXPECT_EQ(rep->jobName, "Tallyra: Remesas");
    std::vector<std::string> pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    const std::string& p1 = pages[0];
    const std::string nombre = test::u8s(u8"Compañía Demo SL");
    for (const std::string& t :
         {nombre, std::string("Calle Real, 5"), std::string("41001 Sevilla"), std::string("Banco Uno"),
          std::string("Madrid"), std::string("2100 0418 45 0200051332"), "Remesa: " + std::to_string(r->nRemesaID()),
          std::string("Fecha: 03-06-2024"), std::string("Muy Sres. nuestros,"),
          std::string("Rogamos a Vds. se sirvan ordenar con cargo a nuestra cuenta 2100 0418 45 0200051332 las "
                      "siguientes transferencias:"),
          std::string("Importe"), std::string("Beneficiario"), std::string("Cuenta corriente"),
          std::string("1.234,50"), std::string("Cliente Uno"), std::string("2077 0024 00 3102575766")})
        EXPECT_NE(p1.find(t), std::string::npos) << t;
    // The date must come before the salutation, and the company before the bank.
    EXPECT_LT(p1.find("Fecha: 03-06-2024"), p1.find("Muy Sres. nuestros,"));
    EXPECT_LT(p1.find(nombre), p1.find("Banco Uno"));
    // The second page: the company again, no letter heading, the total and the close.
    const std::string& p2 = pages[1];
    EXPECT_NE(p2.find(nombre), std::string::npos);
    EXPECT_EQ(p2.find("Muy Sres."), std::string::npos);
    EXPECT_EQ(p2.find("Remesa:"), std::string::npos);
    EXPECT_NE(p2.find("7.234,50"), std::string::npos);  // 1234.50 + 60 x 100.00
    EXPECT_NE(p2.find("Atentamente,"), std::string::npos);
    EXPECT_EQ(p1.find("Atentamente,"), std::string::npos);
    EXPECT_EQ(p1.find("CIF"), std::string::npos);  // no footer
    png(rep->document(), 0, "portfolio_carta_transferencias.png");

    // Laid out again, the heading is back on the first page.
    rep->reset();
    const ReportDocument& doc = rep->layout(qtReportMetrics());
    ASSERT_EQ(doc.pages.size(), 2u);
    bool encabezado = false;
    for (const ReportItem& i : doc.pages[0].items) encabezado = encabezado || i.text == "Muy Sres. nuestros,";
    EXPECT_TRUE(encabezado);

    // Through the object: the program's preview.
    int paginas = 0;
    // The preview is modal, so the handler reads its page count and then rejects it, letting
    // PrintTransfer return.
    whenModal([&](QWidget* w) {
        auto* vista = dynamic_cast<ReportPreviewDialog*>(w);
        ASSERT_NE(vista, nullptr);
        paginas = vista->pageCount();
        vista->reject();
    });
    r->PrintTransfer(k3Junio);
    EXPECT_EQ(paginas, 2);
}

TEST_F(PortfolioUi, EveryDialogHasItsHelpSection) {
    // The help file is read from the source tree; an empty read fails the test before the anchors
    // are searched.
    const std::string html = slurp(fs::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    std::set<int> ids;
    for (const std::string& cls : registeredDialogs())
        if (std::unique_ptr<TForm> d{createDialog(cls.substr(4), nullptr)}; d && d->nHelpId) ids.insert(d->nHelpId);
    // Makes sure the transfer dialog's section is among those checked, so an empty set cannot pass
    // unnoticed.
    EXPECT_TRUE(ids.count(2050));
    // Each id needs an anchor of the form <a name="id" in the help page.
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
}

}  // namespace
}  // namespace tallyra
