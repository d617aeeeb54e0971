// Report output read back from the real files: the PDF through pdftotext,
// the spreadsheet by unzipping its sheet XML, the printer path through a
// PDF-writing printer, and the modal preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "core/text.h"
#include "framework/reportpreview.h"
#include "framework/reportpdf.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "report_fixture.h"
#include "framework/ui_helpers.h"
#include "test_support/readback.h"

namespace fs = std::filesystem;

namespace tallyra {
namespace {

const ReportCompany kAcme{"ACME S.L.", "B12345678", 2023};

using test::occurrences;
using test::outputDir;
using test::pdfPages;
using test::quote;
using test::readXlsx;
using test::run;
using test::u8s;
using test::XlsxCell;
using test::XlsxSheet;

class ReportOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_framework_ui";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

TEST_F(ReportOutput, LedgerPdfReadsBackWithHeadersTotalsAndContinuedNumbering) {
    test::Ledger ledger(300);
    TReport first(kAcme, /*pijama*/ true);
    test::defineLedgerReport(first, ledger);
    first.setFirstPage(1);
    fs::path pdf = outputDir() / "report_ledger.pdf";
    ASSERT_TRUE(reportToPdf(first, pdf.string()));
    const ReportDocument& doc = first.document();

    EXPECT_EQ(test::readerComplaints(pdf), "");
    std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), doc.pages.size());
    ASSERT_GT(pages.size(), 3u);
    int dateFooters = 0, monthFooters = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const std::string& p = pages[i];
        EXPECT_NE(p.find("ACME S.L. (2023)"), std::string::npos);
        EXPECT_NE(p.find(u8s(u8"Página: ") + std::to_string(i + 1)), std::string::npos);
        EXPECT_NE(p.find("*** LIBRO DIARIO GENERAL ***"), std::string::npos);
        EXPECT_NE(p.find(u8s(u8"Descripción / Nombre de la Cuenta")), std::string::npos);
        EXPECT_NE(p.find("* CIF: B12345678 *"), std::string::npos);
        EXPECT_EQ(occurrences(p, u8s(u8"Total página...")), 1);
        dateFooters += occurrences(p, "Total Fecha: ");
        monthFooters += occurrences(p, "Total mes ");
    }
    EXPECT_EQ(dateFooters, ledger.distinctDates());
    EXPECT_EQ(monthFooters, ledger.distinctMonths());
    EXPECT_NE(pages[0].find(u8s(u8"Clientes de prestación")), std::string::npos);

    // The grand total, on the last page, on the line of its label.
    const std::string& last = pages.back();
    std::size_t at = last.find("Total general...");
    ASSERT_NE(at, std::string::npos);
    std::string line = last.substr(at, last.find('\n', at) - at);
    EXPECT_NE(line.find(test::euro(ledger.totalDebit())), std::string::npos) << line;

    // The first page as an image for a person to look at.
    fs::path png = outputDir() / "report_ledger_page1";
    run("pdftoppm -png -r 110 -f 1 -l 1 -singlefile " + quote(pdf) + " " + quote(png));
    EXPECT_TRUE(fs::exists(png.string() + ".png"));

    // The next report continues the numbering.
    TReport second(kAcme);
    test::defineLedgerReport(second, ledger);
    second.setFirstPage(nextFirstPage(first.lastPage(), false));
    fs::path pdf2 = outputDir() / "report_ledger_continued.pdf";
    ASSERT_TRUE(reportToPdf(second, pdf2.string()));
    std::vector<std::string> pages2 = pdfPages(pdf2);
    ASSERT_FALSE(pages2.empty());
    int expected = static_cast<int>(pages.size()) + 1;
    EXPECT_NE(pages2[0].find(u8s(u8"Página: ") + std::to_string(expected)), std::string::npos);
    EXPECT_NE(pages2.back().find(u8s(u8"Página: ") + std::to_string(second.lastPage())), std::string::npos);
    EXPECT_EQ(second.lastPage(), expected - 1 + static_cast<int>(pages2.size()));
}

TEST_F(ReportOutput, SpreadsheetHoldsTypedRowsWithoutPrintOnlyLines) {
    test::Ledger ledger(300);
    TReport rep(kAcme);
    test::defineLedgerReport(rep, ledger);
    // A printed-only line and an export-only text after the first row.
    rep.afterRow = [&rep] {
        if (rep.currentRow() != 0) return;
        rep.startLine();
        rep.say(1, Value::text("Pagos:"));
        rep.endLine();
        rep.appendExport("\t'2.023\t1234,56\tA-1\r\n");
    };
    std::string opened;
    std::string path = excelReport(rep, [&opened](const std::string& p) {
        opened = p;
        return true;
    });
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(opened, path);
    fs::path kept = outputDir() / "report_ledger.xlsx";
    fs::copy_file(ansiToPath(path), kept, fs::copy_options::overwrite_existing);
    fs::remove(ansiToPath(path));

    XlsxSheet sheet = readXlsx(kept);
    ASSERT_NE(sheet.at(1, "A"), nullptr);
    EXPECT_EQ(sheet.at(1, "A")->text, "ACME S.L. (2023)");
    double debit = 0;
    int dateFooters = 0, dataRows = 0;
    bool grand = false, exportText = false;
    for (const auto& [key, c] : sheet.cells) {
        EXPECT_EQ(c.text.find("CIF"), std::string::npos);
        EXPECT_EQ(c.text.find("Pagos:"), std::string::npos);
        EXPECT_EQ(c.text.find(u8s(u8"Total página")), std::string::npos);
        if (c.isString && c.text.rfind("Total Fecha: ", 0) == 0) ++dateFooters;
        if (key.second == "A" && !c.isString) {  // a data row: the date as a serial number
            ++dataRows;
            if (const XlsxCell* e = sheet.at(key.first, "E")) debit += std::stod(e->text);
        }
        if (key.second == "A" && c.text == "Total general...") {
            grand = true;
            ASSERT_NE(sheet.at(key.first, "E"), nullptr);
            EXPECT_NEAR(std::stod(sheet.at(key.first, "E")->text), ledger.totalDebit(), 0.005);
        }
        if (key.second == "B" && c.text == "2.023") {
            exportText = c.isString;
            const XlsxCell* amount = sheet.at(key.first, "C");
            ASSERT_NE(amount, nullptr);
            EXPECT_FALSE(amount->isString);
            EXPECT_EQ(std::stod(amount->text), 1234.56);
            ASSERT_NE(sheet.at(key.first, "D"), nullptr);
            EXPECT_EQ(sheet.at(key.first, "D")->text, "A-1");
        }
    }
    EXPECT_EQ(dataRows, 300);
    EXPECT_NEAR(debit, ledger.totalDebit(), 0.005);
    EXPECT_EQ(dateFooters, ledger.distinctDates());
    EXPECT_TRUE(grand);
    EXPECT_TRUE(exportText);

    struct Case {
        const char* picture;
        Value v;
        const char* format;
    } cases[] = {{"@E 99,999,999.99", Value::number(1), "#,##0.00"},
                 {"@Z 999,999,999.99", Value::number(1), "#,##0.00;-#,##0.00;;@"},
                 {"@E 9,999,999", Value::integer(1), "#,##0"},
                 {"999", Value::integer(1), "0"},
                 {"", Value::integer(1), "0"},
                 {"", Value::number(1.5), "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(excelNumberFormat(c.picture, c.v), c.format);
    }
}

// Words of a PDF with their boxes, in reading order.
std::vector<std::pair<std::string, std::array<double, 4>>> pdfWords(const fs::path& pdf) {
    std::string html = run("pdftotext -bbox " + quote(pdf) + " -");
    static const std::regex word(
        R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
    std::vector<std::pair<std::string, std::array<double, 4>>> words;
    for (auto m = std::sregex_iterator(html.begin(), html.end(), word); m != std::sregex_iterator(); ++m)
        words.push_back({(*m)[5].str(), {std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4])}});
    return words;
}

QImage renderPdfPage(const fs::path& pdf, int page) {
    fs::path png = outputDir() / (pdf.stem().string() + "_" + std::to_string(page));
    run("pdftoppm -png -r 150 -gray -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
        quote(pdf) + " " + quote(png));
    return QImage(QString::fromStdString(png.string() + ".png"));
}

// The PDF file draws each text once shaped and then reused; its words stand
// where the screen's way of drawing a text in its box puts them.
TEST_F(ReportOutput, PdfTextsStandWhereTheirBoxesPutThem) {
    struct Case {
        const char8_t* text;
        int font;
        ReportAlign align;
        double x, y, w, h;
    };
    const Case cases[] = {
        {u8"Fecha", 1, ReportAlign::Left, 20, 20, 80, 12},
        {u8"1.234,56 \u20AC", 1, ReportAlign::Right, 100, 20, 90, 12},
        {u8"Año contable", 2, ReportAlign::Center, 200, 20, 150, 12},
        {u8"Fecha", 1, ReportAlign::Right, 20, 40, 80, 12},  // the same text again, placed otherwise
        {u8"Cuenta 4300000001 Clientes de prestación", 3, ReportAlign::Left, 20, 60, 400, 20},
        {u8"", 1, ReportAlign::Left, 20, 80, 80, 12},
        {u8"Total página...", 2, ReportAlign::Right, 300, 100, 200, 12},
    };
    ReportDocument doc;
    doc.pageWidth = 595;
    doc.pageHeight = 842;
    doc.hscale = 0.8765;  // more digits than a point's hundredths
    doc.jobName = "Cajas";
    doc.fonts = {{"Arial", 9, false, false}, {"Arial", 9, true, false}, {"Arial", 14, false, true}};
    for (int page = 0; page < 2; ++page) {
        ReportPage p;
        p.number = page + 1;
        for (const Case& c : cases) {
            ReportItem it;
            it.text = ansi(c.text);
            it.font = c.font;
            it.align = c.align;
            it.x = c.x;
            it.y = c.y + page * 5;
            it.w = c.w;
            it.h = c.h;
            p.items.push_back(it);
        }
        doc.pages.push_back(p);
    }

    fs::path drawn = outputDir() / "report_boxes_drawn.pdf";
    {
        QPdfWriter writer(QString::fromStdString(drawn.string()));
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(595, 842), QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        paintReportPage(painter, doc, 0);
        writer.newPage();
        paintReportPage(painter, doc, 1);
    }
    fs::path written = outputDir() / "report_boxes_written.pdf";
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setOutputFileName(QString::fromStdString(written.string()));
        ASSERT_TRUE(printReportDocument(doc, printer));
    }
    // The report's own PDF writer, with its faces embedded as subsets.
    fs::path direct = outputDir() / "report_boxes_direct.pdf";
    ASSERT_EQ(writeReportPdf(doc, direct, 595, 842), PdfWriteResult::Written);
    EXPECT_EQ(test::pdfPages(direct).size(), 2u);
    EXPECT_EQ(occurrences(run("pdffonts " + quote(direct)), " yes yes yes "), 3);  // embedded, subset, with its characters
    for (const fs::path& pdf : {written, direct}) EXPECT_EQ(test::readerComplaints(pdf), "") << pdf.filename();

    auto expected = pdfWords(drawn);
    ASSERT_FALSE(expected.empty());
    const std::size_t perPage = expected.size() / 2;  // both pages hold the same texts
    // Where the text of a word is anchored: its box's left, right or centre.
    auto anchor = [&](std::size_t word) {
        const auto& b = expected[word].second;
        const double cy = (b[1] + b[3]) / 2 - (word < perPage ? 0 : 5), cx = (b[0] + b[2]) / 2;
        for (const Case& c : cases)
            if (cy >= c.y && cy <= c.y + c.h && cx >= c.x && cx <= c.x + c.w)
                return c.align == ReportAlign::Left ? c.x : c.align == ReportAlign::Right ? c.x + c.w : c.x + c.w / 2;
        ADD_FAILURE() << "no box holds " << expected[word].first;
        return 0.0;
    };
    for (const fs::path& pdf : {written, direct}) {
        SCOPED_TRACE(pdf.filename().string());
        // The painter sizes a font in its device's whole pixels (10 points at
        // 600 dpi: 83 pixels, not 83.33); the writer at its exact size, so
        // along a text its words may drift by a few thousandths of their
        // distance from the text's anchor.
        const double drift = pdf == direct ? 0.004 : 0;
        auto got = pdfWords(pdf);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(expected[i].first);
            EXPECT_EQ(got[i].first, expected[i].first);
            const double from = anchor(i);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[i].second[k], expected[i].second[k],
                            0.1 + (k % 2 == 0 ? drift * std::abs(expected[i].second[k] - from) : 0));
        }
    }
    // Each word is drawn with the same glyphs: as much ink in its box.
    for (int page : {1, 2}) {
        QImage a = renderPdfPage(drawn, page), b = renderPdfPage(direct, page);
        ASSERT_EQ(a.size(), b.size());
        auto ink = [](const QImage& img, const std::array<double, 4>& box) {
            long sum = 0;
            const double k = img.width() / 595.0;
            for (int y = static_cast<int>(box[1] * k) - 1; y <= static_cast<int>(box[3] * k) + 1; ++y)
                for (int x = static_cast<int>(box[0] * k) - 2; x <= static_cast<int>(box[2] * k) + 2; ++x)
                    if (img.valid(x, y)) sum += 255 - qGray(img.pixel(x, y));
            return sum;
        };
        for (std::size_t i = (page - 1) * perPage; i < page * perPage; ++i) {
            const auto& [word, box] = expected[i];
            SCOPED_TRACE(word);
            const long inkA = ink(a, box), inkB = ink(b, box);
            EXPECT_GT(inkA, 1000);
            EXPECT_NEAR(static_cast<double>(inkB), static_cast<double>(inkA), 0.1 * static_cast<double>(inkA)) << "page " << page;
        }
    }
}

// Faces of the writer's tests that no report uses (scripts/setup unpacks
// them outside the machine's font configuration).
const fs::path kTestFonts = "/usr/local/share/tallyra/test-fonts";

// A face loaded from its file for one test, and gone after it.
class TestFace {
public:
    explicit TestFace(const fs::path& file)
        : id_(QFontDatabase::addApplicationFont(QString::fromStdString(file.string()))) {}
    ~TestFace() {
        if (id_ >= 0) QFontDatabase::removeApplicationFont(id_);
    }
    TestFace(const TestFace&) = delete;
    TestFace& operator=(const TestFace&) = delete;
    bool loaded() const { return id_ >= 0; }

private:
    int id_;
};

// The page painted on an image at dpi, as the screen's preview paints it.
QImage paintedPage(const ReportDocument& doc, int dpi) {
    QImage img(static_cast<int>(doc.pageWidth * dpi / 72), static_cast<int>(doc.pageHeight * dpi / 72),
               QImage::Format_Grayscale8);
    img.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter painter(&img);
    paintReportPage(painter, doc, 0);
    return img;
}

// The ink of a band of an image: how much, and where it starts and ends.
struct Ink {
    long amount = 0;
    int left = -1, right = -1;
};
Ink inkIn(const QImage& img, int top, int bottom) {
    Ink ink;
    for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int v = 255 - qGray(img.pixel(x, y));
            if (v < 64) continue;
            ink.amount += v;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            ink.right = std::max(ink.right, x);
        }
    return ink;
}

// Each kind of face through the PDF writers, read back: the file passes every
// reader without a word, embeds its faces whole enough that no reader puts
// an installed font in their place, gives back its text, and draws the same
// ink at the same places as the painter on the screen.
TEST_F(ReportOutput, EveryKindOfFaceIsEmbeddedAndDrawnAsPainted) {
    ASSERT_TRUE(fs::exists(kTestFonts / "Inter-Regular.otf")) << "run scripts/setup";
    struct Case {
        const char* name;
        fs::path file;  // a face loaded for the case
        ReportFont font;
        const char8_t* text;
        PdfWriteResult direct;  // what the report's own writer makes of it
        int faces;              // the faces the file embeds
    };
    const Case cases[] = {
        {"truetype", {}, {"Arial", 14}, u8"Año contable 1.234,56 € (ffi)", PdfWriteResult::Written, 1},
        {"truetype_bold_italic", {}, {"Arial Narrow", 14, true, true}, u8"Total página... 99.999,99", PdfWriteResult::Written, 1},
        {"cff", kTestFonts / "Inter-Regular.otf", {"Inter", 14}, u8"Año contable 1.234,56 € (ffi)", PdfWriteResult::Written, 1},
        // Characters the face lacks come from a second face.
        {"second_face", {}, {"DejaVu Math TeX Gyre", 14}, u8"Nave de 120 m² (½ planta)", PdfWriteResult::Written, 2},
        // Styles the face lacks, made up as the painter makes them up.
        {"made_up_bold", {}, {"DejaVu Math TeX Gyre", 14, true}, u8"Total general 1.234,56", PdfWriteResult::Written, 1},
        {"made_up_italic", {}, {"DejaVu Math TeX Gyre", 14, false, true}, u8"Total general 1.234,56", PdfWriteResult::Written, 1},
        {"made_up_bold_italic", {}, {"DejaVu Math TeX Gyre", 14, true, true}, u8"Total general 1.234,56", PdfWriteResult::Written, 1},
        // A variable face at its default instance, bold made up from it.
        {"variable_made_up_bold", kTestFonts / "Inter.var.ttf", {"Inter", 14, true}, u8"Año contable 1.234,56 €", PdfWriteResult::Written, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TestFace> face;
        if (!c.file.empty()) {
            face.emplace(c.file);
            ASSERT_TRUE(face->loaded());
        }
        ReportDocument doc;
        doc.pageWidth = 420;
        doc.pageHeight = 120;
        doc.landscape = true;
        doc.jobName = c.name;
        doc.fonts = {c.font};
        ReportPage page;
        page.number = 1;
        ReportItem it;
        it.text = ansi(c.text);
        it.x = 20;
        it.y = 40;
        it.w = 380;
        it.h = 24;
        page.items.push_back(it);
        doc.pages.push_back(page);

        const fs::path direct = outputDir() / (std::string("report_face_") + c.name + "_direct.pdf");
        fs::remove(direct);
        EXPECT_EQ(writeReportPdf(doc, direct, doc.pageWidth, doc.pageHeight), c.direct);
        const fs::path pdf = outputDir() / (std::string("report_face_") + c.name + ".pdf");
        ASSERT_TRUE(writeDocumentPdf(doc, pdf.string()));
        EXPECT_EQ(test::readerComplaints(pdf), "");
        const std::string fonts = run("pdffonts " + quote(pdf));
        EXPECT_EQ(occurrences(fonts, " yes yes yes "), c.faces) << fonts;  // embedded, subset, with its characters
        std::vector<std::string> pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].find(u8s(c.text)), std::string::npos) << pages[0];

        const int dpi = 150;
        const QImage painted = paintedPage(doc, dpi);
        painted.save(QString::fromStdString((outputDir() / (std::string("report_face_") + c.name + "_painted.png")).string()));
        const QImage written = renderPdfPage(pdf, 1).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(written.size(), painted.size());
        const int top = 40 * dpi / 72, bottom = 64 * dpi / 72;
        const Ink a = inkIn(painted, top, bottom), b = inkIn(written, top, bottom);
        EXPECT_GT(a.amount, 10000);
        // The reader draws a CFF face's stems a little darker than the screen.
        const bool cff = c.file.extension() == ".otf";
        EXPECT_NEAR(static_cast<double>(b.amount), static_cast<double>(a.amount),
                    (cff ? 0.2 : 0.12) * static_cast<double>(a.amount));
        EXPECT_NEAR(b.left, a.left, 2);
        EXPECT_NEAR(b.right, a.right, cff ? 3 : 2);
    }
}

// The layout measures with the real fonts; amounts, dates and codes are
// summed from their characters' advances and kerning, other texts from
// their words shaped once and their spaces: either way the width is the
// shaped text's own, to the last bit.
// A file that cannot be written is reported and leaves nothing behind; one
// that exists is replaced only by a whole new file; a document without pages
// still makes a file a reader opens.
TEST_F(ReportOutput, PdfWriterFailsCleanlyAndWritesEmptyDocuments) {
    ReportDocument doc;
    doc.pageWidth = 595;
    doc.pageHeight = 842;
    doc.jobName = "Vacio";
    const fs::path missing = outputDir() / "no-such-folder" / "x.pdf";
    EXPECT_EQ(writeReportPdf(doc, missing, 595, 842), PdfWriteResult::Failed);
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    const fs::path empty = outputDir() / "report_empty.pdf";
    { std::ofstream(empty) << "not a pdf"; }
    ASSERT_EQ(writeReportPdf(doc, empty, 595, 842), PdfWriteResult::Written);
    EXPECT_TRUE(std::regex_search(run("pdfinfo " + quote(empty)), std::regex("Pages: +1\n")));
    EXPECT_EQ(test::readerComplaints(empty), "");
    EXPECT_FALSE(fs::exists(outputDir() / "report_empty.pdf.part"));
}

TEST_F(ReportOutput, MeasuredWidthsAreTheShapedTextsWidths) {
    const std::vector<ReportFont> fonts{{"Arial Narrow", 10, false},
                                        {"Arial Narrow", 12, true},
                                        {"Arial Narrow", 8, false},
                                        {"Arial", 9, false, true},
                                        {"Courier New", 9, false}};
    std::vector<std::string> texts{"",
                                   "0",
                                   "11",
                                   "1.111,11",
                                   "-1.234.567,89",
                                   "99.999.999,99",
                                   "1,234.56",
                                   "01-03-2024",
                                   "4300000123",
                                   " 12 ",
                                   "  ",
                                   "7-",
                                   "AVATAR",
                                   "Total Doc: 12",
                                   "Total p\xE1gina...",
                                   "Factura 2024/0001 Garc\xED" "a P\xE9rez",
                                   "10.5x"};
    // Texts of the summed characters in every order, pairs the font may kern among them.
    const std::string plain = "0123456789.,- ";
    std::uint32_t seed = 12345;
    for (int i = 0; i < 400; ++i) {
        std::string t;
        for (int n = 1 + i % 14; n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            t += plain[(seed >> 16) % plain.size()];
        }
        texts.push_back(t);
    }
    // Descriptions enough to make the remembered widths' table grow, and long
    // names kept apart.
    for (int i = 0; i < 1500; ++i) {
        texts.push_back("Cobro Factura " + std::to_string(i * 7919));
        if (i % 50 == 0) texts.push_back("Proveedores de Material de Oficina y Consumibles, S.A. n\xBA " + std::to_string(i));
    }
    // Words of letters, accents, ligatures and signs between single, double,
    // leading and trailing spaces.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzAVTWYLPF0123456789\xE1\xE9\xED\xF3\xFA\xF1\xD1\xE7\xBA/.,-:;()&'\"";
    for (int i = 0; i < 1500; ++i) {
        std::string t;
        for (int n = 1 + i % 31; n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t r = seed >> 16;
            t += r % 5 == 0 ? std::string(" ") : r % 17 == 1 ? std::string("ffi") : std::string(1, letters[r % letters.size()]);
        }
        texts.push_back(t);
    }
    const ReportMetrics& m = qtReportMetrics();
    for (const ReportFont& f : fonts) {
        QFont font = reportQFont(f);
        font.setPixelSize(200);
        const QFontMetricsF shaped(font);
        EXPECT_EQ(m.lineHeight(f), shaped.lineSpacing() * f.size / 200);
        for (int round = 0; round < 2; ++round)  // measured, then remembered
            for (const std::string& t : texts) {
                SCOPED_TRACE(f.name + " \"" + t + "\"");
                EXPECT_EQ(m.textWidth(f, t), shaped.horizontalAdvance(QString::fromStdString(toUtf8(t))) * f.size / 200);
            }
    }
}

TEST_F(ReportOutput, PrinterPathAndPreview) {
    test::Ledger ledger(120);
    TReport rep(kAcme, true);
    test::defineLedgerReport(rep, ledger);
    const ReportDocument& doc = rep.layout(qtReportMetrics());

    // A printer that writes PDF stands in for a real one.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    fs::path pdf = outputDir() / "report_printer.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(printReportDocument(doc, printer));
    std::vector<std::string> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), doc.pages.size());
    EXPECT_NE(pages[0].find("* CIF: B12345678 *"), std::string::npos);
    EXPECT_FALSE(printerDuplex("Tallyra-no-such-printer"));

    int printed = 0;
    ReportPreviewDialog dialog(doc, [&printed] { return ++printed > 0; });
    // The preview fits the screen it opens on (the test screen is smaller than its 900 x 1000).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(dialog.width(), area.width());
    EXPECT_LE(dialog.height(), area.height());
    int n = static_cast<int>(doc.pages.size());
    EXPECT_EQ(dialog.pageCount(), n);
    EXPECT_EQ(dialog.pageText(), QString::fromUtf8(u8s(u8"Página 1 de ") + std::to_string(n)));
    dialog.goToPage(99);
    EXPECT_EQ(dialog.pageIndex(), n - 1);
    dialog.goToPage(-3);
    EXPECT_EQ(dialog.pageIndex(), 0);
    QImage img = dialog.pageImage();
    ASSERT_FALSE(img.isNull());
    int dark = 0, grey = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            QRgb p = img.pixel(x, y);
            dark += qGray(p) < 100;
            grey += p == qRgb(0xD3, 0xD3, 0xD3);  // the alternate-line shading
        }
    EXPECT_GT(dark, 500);
    EXPECT_GT(grey, 500);
    dialog.setZoom(2.0);
    EXPECT_GT(dialog.pageImage().width(), img.width() * 3 / 2);

    // "Guardar como PDF": a proof of the same pages in the file the user names; nothing printed.
    auto* guardar = dialog.findChild<QPushButton*>(QStringLiteral("guardarPdf"));
    ASSERT_NE(guardar, nullptr);
    fs::path prueba = outputDir() / "report_preview_proof.pdf";
    fs::remove(prueba);
    test::answerSaveDialog(prueba);
    guardar->click();
    EXPECT_EQ(pdfPages(prueba).size(), doc.pages.size());
    EXPECT_EQ(printed, 0);
    EXPECT_FALSE(dialog.printed());

    // Shown over a window low on the screen it still lies wholly on it, title bar included.
    {
        QWidget owner;
        owner.setGeometry(area.left() + 100, area.bottom() - 300, 600, 250);
        owner.show();
        ReportPreviewDialog shown(doc, {}, &owner);
        shown.show();
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(shown.frameGeometry()))
            << shown.frameGeometry().x() << "," << shown.frameGeometry().y() << " " << shown.frameGeometry().width()
            << "x" << shown.frameGeometry().height();
        shown.close();
    }

    // The modal preview returns when it is closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<ReportPreviewDialog*>(w) && w->isVisible()) w->close();
    });
    closer.start(20);
    previewReport(rep, "", nullptr);
    closer.stop();
}

}  // namespace
}  // namespace tallyra
