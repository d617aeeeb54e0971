// Painting and printing of laid-out reports (see reportprint.h).
#include "framework/reportprint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <tuple>
#include <utility>
#include <vector>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/reportfonts.h"
#include "framework/reportpdf.h"

namespace tallyra {

namespace {

QString qstr(const std::string& ansiText) { return QString::fromStdString(toUtf8(ansiText)); }

}  // namespace

QTextLine layOutOneLine(QTextLayout& layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e7);
    layout.endLayout();
    return line;
}

QFont reportQFont(const ReportFont& f) {
    QFont font(reportFontFamily(f.name));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

// Measures at a large pixel size so the answer does not depend on any screen.
class QtMetrics : public ReportMetrics {
public:
    double lineHeight(const ReportFont& f) const override { return face(f).lineSpacing * f.size / kDesign; }
    double textWidth(const ReportFont& f, std::string_view text) const override {
        return face(f).width(text) * f.size / kDesign;
    }

private:
    static constexpr int kDesign = 200;
    // Amounts, dates, account codes and numbers: the texts of a book that are
    // seldom the same twice.
    static constexpr std::string_view kPlain = "0123456789.,- ";
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    struct Face {
        explicit Face(const QFont& font) : metrics(font), lineSpacing(metrics.lineSpacing()) {
            slot.fill(-1);
            for (std::size_t i = 0; i < kPlain.size(); ++i) {
                slot[static_cast<unsigned char>(kPlain[i])] = static_cast<std::int8_t>(i);
                advance[i] = metrics.horizontalAdvance(QString(QLatin1Char(kPlain[i])));
            }
            // What the font kerns between two of them ("11"), as shaping a
            // text would. Advances and kerning are whole 64ths, so their sum
            // is exactly the shaped width.
            for (std::size_t a = 0; a < kPlain.size(); ++a)
                for (std::size_t b = 0; b < kPlain.size(); ++b) {
                    const QString pair = QString(QLatin1Char(kPlain[a])) + QLatin1Char(kPlain[b]);
                    kern[a][b] = metrics.horizontalAdvance(pair) - advance[a] - advance[b];
                }
        }
        // The width of a text of plain characters from their advances; false
        // for any other text.
        bool plainWidth(std::string_view text, double& width) const {
            if (text.empty()) return false;
            int prev = -1;
            double w = 0;
            for (char c : text) {
                int k = slot[static_cast<unsigned char>(c)];
                if (k < 0) return false;
                w += advance[k];
                if (prev >= 0) w += kern[prev][k];
                prev = k;
            }
            width = w;
            return true;
        }
        // At kDesign pixels. A text of words is its words' widths and its
        // spaces', with what the font kerns between a space and its
        // neighbours: shaping does not reach across a space otherwise, so a
        // new description of known words needs no shaping.
        double width(std::string_view text) {
            double w = 0;
            if (plainWidth(text, w)) return w;
            if (text.find(' ') == std::string_view::npos) return shapedWidth(text);
            int prev = -1;
            for (std::size_t i = 0; i < text.size();) {
                if (text[i] == ' ') {
                    w += advanceOf(' ');
                    if (prev >= 0) w += spaceKern(static_cast<unsigned char>(prev), true);
                    prev = ' ';
                    ++i;
                    continue;
                }
                std::size_t end = std::min(text.find(' ', i), text.size());
                std::string_view word = text.substr(i, end - i);
                double ww = 0;
                w += plainWidth(word, ww) ? ww : shapedWidth(word);
                if (prev >= 0) w += spaceKern(static_cast<unsigned char>(word.front()), false);
                prev = static_cast<unsigned char>(word.back());
                i = end;
            }
            return w;
        }
        // One character's advance, asked once.
        double advanceOf(unsigned char c) {
            if (std::isnan(single[c])) single[c] = shape(std::string_view(reinterpret_cast<const char*>(&c), 1));
            return single[c];
        }
        // What the font kerns between c and a space after it (or before it).
        double spaceKern(unsigned char c, bool spaceAfter) {
            double& k = spaceAfter ? kernBeforeSpace[c] : kernAfterSpace[c];
            if (std::isnan(k)) {
                const char pair[2] = {spaceAfter ? static_cast<char>(c) : ' ', spaceAfter ? ' ' : static_cast<char>(c)};
                k = shape(std::string_view(pair, 2)) - advanceOf(c) - advanceOf(' ');
            }
            return k;
        }
        // Shaping a word is the dear part of laying a book out, and words
        // come again and again: widths are remembered, the short in one flat
        // table (one look into memory for each), the long in a map.
        double shapedWidth(std::string_view text) {
            if (text.size() > kShortText) {
                auto it = longWidths.find(text);
                if (it == longWidths.end()) {
                    if (longWidths.size() >= kMaxLong) longWidths.clear();
                    it = longWidths.emplace(std::string(text), shape(text)).first;
                }
                return it->second;
            }
            const std::uint64_t h = Hash()(text);
            if (shortCount * 2 >= table.size()) grow();
            const std::size_t mask = table.size() - 1;
            for (std::size_t i = h & mask;; i = (i + 1) & mask) {
                Short& e = table[i];
                if (e.size == kFree) {
                    e.hash = h;
                    e.size = static_cast<std::uint8_t>(text.size());
                    std::memcpy(e.text, text.data(), text.size());
                    e.width = shape(text);
                    ++shortCount;
                    return e.width;
                }
                if (e.hash == h && e.size == text.size() && std::memcmp(e.text, text.data(), text.size()) == 0)
                    return e.width;
            }
        }
        double shape(std::string_view text) const { return metrics.horizontalAdvance(qstr(std::string(text))); }
        void grow() {
            std::vector<Short> old;
            old.swap(table);
            // A table at its largest starts again empty rather than grow on.
            table.assign(old.empty() || old.size() >= kMaxSlots ? kMinSlots : old.size() * 2, Short{});
            shortCount = 0;
            if (table.size() == kMinSlots) return;
            const std::size_t mask = table.size() - 1;
            for (const Short& e : old) {
                if (e.size == kFree) continue;
                std::size_t i = e.hash & mask;
                while (table[i].size != kFree) i = (i + 1) & mask;
                table[i] = e;
                ++shortCount;
            }
        }
        static constexpr std::size_t kShortText = 46;
        static constexpr std::uint8_t kFree = 0xFF;
        static constexpr std::size_t kMinSlots = 1024, kMaxSlots = std::size_t{1} << 18;
        static constexpr std::size_t kMaxLong = 50000;
        struct Short {  // one cache line
            std::uint64_t hash = 0;
            double width = 0;  // at kDesign pixels
            std::uint8_t size = kFree;
            char text[kShortText];
        };
        QFontMetricsF metrics;
        double lineSpacing;
        std::array<std::int8_t, 256> slot{};
        std::array<double, kPlain.size()> advance{};
        std::array<std::array<double, kPlain.size()>, kPlain.size()> kern{};
        static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
        std::array<double, 256> single = filled(kUnknown), kernBeforeSpace = filled(kUnknown),
                                kernAfterSpace = filled(kUnknown);
        static std::array<double, 256> filled(double v) {
            std::array<double, 256> a;
            a.fill(v);
            return a;
        }
        std::vector<Short> table;
        std::size_t shortCount = 0;
        std::unordered_map<std::string, double, Hash, std::equal_to<>> longWidths;  // at kDesign pixels
    };
    // A report uses a few faces: a short list searched without building a key.
    Face& face(const ReportFont& f) const {
        for (const auto& [key, fc] : faces_)
            if (key.bold == f.bold && key.italic == f.italic && key.name == f.name) return *fc;
        QFont font = reportQFont(f);
        font.setPixelSize(kDesign);
        faces_.emplace_back(ReportFont{f.name, 0, f.bold, f.italic}, std::make_unique<Face>(font));
        return *faces_.back().second;
    }
    mutable std::vector<std::pair<ReportFont, std::unique_ptr<Face>>> faces_;
};

QColor fromColorref(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QPageLayout pageLayout(const ReportDocument& doc) {
    double w = std::min(doc.pageWidth, doc.pageHeight), h = std::max(doc.pageWidth, doc.pageHeight);
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

const ReportMetrics& qtReportMetrics() {
    static const QtMetrics m;
    return m;
}

namespace {

// A book repeats its dates, accounts and names on every page: each distinct
// text of a font is shaped once for the device and its glyphs drawn again,
// where drawing the text would shape it anew every time.
class GlyphCache {
public:
    struct Shaped {
        QList<QGlyphRun> runs;  // from the layout's origin, baseline at ascent
        double width = 0, height = 0;
    };
    const Shaped& get(const QFont& font, std::size_t fontIndex, QPaintDevice* device, const std::string& text) {
        if (fontIndex >= faces_.size()) faces_.resize(fontIndex + 1);
        auto& face = faces_[fontIndex];
        auto it = face.find(text);
        if (it != face.end()) return it->second;
        if (face.size() >= kMax) face.clear();
        QTextLayout layout(qstr(text), font, device);
        QTextLine line = layOutOneLine(layout);
        Shaped s;
        if (line.isValid()) {
            s.runs = layout.glyphRuns();
            s.width = line.naturalTextWidth();
            s.height = line.height();
        }
        return face.emplace(text, std::move(s)).first->second;
    }

private:
    static constexpr std::size_t kMax = 100000;
    std::vector<std::unordered_map<std::string, Shaped>> faces_;
};

void paintPage(QPainter& painter, const ReportDocument& doc, std::size_t pageIndex, GlyphCache* glyphs) {
    if (pageIndex >= doc.pages.size()) return;
    const double k = painter.device()->logicalDpiX() / 72.0;
    const double ky = painter.device()->logicalDpiY() / 72.0;
    std::vector<QFont> fonts;
    for (const ReportFont& f : doc.fonts) {
        QFont font = reportQFont(f);
        font.setPointSizeF(f.size);
        fonts.push_back(font);
    }
    painter.save();
    // Compressed so the columns fit: the layout measured the text at this
    // scale. A font's stretch is not honoured by every output (PDF among
    // them), a transform of the whole page is; positions are given back in
    // its units.
    const double hs = doc.hscale < 1 && doc.hscale > 0 ? doc.hscale : 1.0;
    if (hs < 1) painter.scale(hs, 1);
    const double kx = k / hs;
    // Font and pen are set only when they change: each change costs the PDF
    // writer its own operators, and a page of a book has thousands of texts.
    std::size_t currentFont = fonts.size();
    bool textPen = false;
    // Shaped texts of one face that follow each other go out as one run:
    // the writer pays per run for its state and text object.
    QGlyphRun pending;
    QList<quint32> pendingGlyphs;
    QList<QPointF> pendingPositions;
    auto flush = [&] {
        if (pendingGlyphs.isEmpty()) return;
        pending.setGlyphIndexes(pendingGlyphs);
        pending.setPositions(pendingPositions);
        painter.drawGlyphRun(QPointF(0, 0), pending);
        pendingGlyphs.clear();
        pendingPositions.clear();
    };
    for (const ReportItem& it : doc.pages[pageIndex].items) {
        QRectF r(it.x * kx, it.y * ky, it.w * kx, it.h * ky);
        if (it.kind != ReportItem::Kind::Text) flush();
        switch (it.kind) {
        case ReportItem::Kind::Fill:
            painter.fillRect(r, fromColorref(it.color));
            break;
        case ReportItem::Kind::Rule:
            painter.setPen(QPen(Qt::black, std::max(1.0, 0.5 * k)));
            textPen = false;
            painter.drawLine(QPointF(it.x * kx, it.y * ky), QPointF((it.x + it.w) * kx, (it.y + it.h) * ky));
            break;
        case ReportItem::Kind::Text: {
            std::size_t f = it.font >= 1 && it.font <= static_cast<int>(fonts.size()) ? it.font - 1 : 0;
            if (!fonts.empty() && f != currentFont) {
                painter.setFont(fonts[f]);
                currentFont = f;
            }
            if (!textPen) {
                painter.setPen(Qt::black);
                textPen = true;
            }
            int align = it.align == ReportAlign::Right    ? Qt::AlignRight
                        : it.align == ReportAlign::Center ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
            if (glyphs && !fonts.empty()) {
                if (it.text.empty()) break;
                const GlyphCache::Shaped& s = glyphs->get(fonts[f], f, painter.device(), it.text);
                // Placed as drawing the text in its box places it.
                double x = r.x(), y = r.y() + (r.height() - s.height) / 2;
                if (it.align == ReportAlign::Right) x += r.width() - s.width;
                else if (it.align == ReportAlign::Center) x += (r.width() - s.width) / 2;
                for (const QGlyphRun& run : s.runs) {
                    if (!(pending.rawFont() == run.rawFont())) {
                        flush();
                        pending.setRawFont(run.rawFont());
                    }
                    pendingGlyphs.append(run.glyphIndexes());
                    for (const QPointF& p : run.positions()) pendingPositions.append(p + QPointF(x, y));
                }
                break;
            }
            painter.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, qstr(it.text));
            break;
        }
        }
    }
    flush();
    painter.restore();
}

}  // namespace

void paintReportPage(QPainter& painter, const ReportDocument& doc, std::size_t pageIndex) {
    paintPage(painter, doc, pageIndex, nullptr);
}

bool printReportDocument(const ReportDocument& doc, QPrinter& printer) {
    printer.setDocName(qstr(doc.jobName));
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    GlyphCache glyphs;
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) return false;
        paintPage(painter, doc, i, &glyphs);
    }
    return painter.end();
}

namespace {

// A file name from the job's name: the characters a file name may not hold dropped.
std::string pdfFileName(const std::string& jobName) {
    std::string name;
    for (char c : jobName.empty() ? std::string("Informe") : jobName)
        if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) name += c;
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return (name.empty() ? std::string("Informe") : name) + ".pdf";
}

}  // namespace

bool writeDocumentPdf(const ReportDocument& doc, const std::string& path) {
    const QRectF page = pageLayout(doc).fullRectPoints();
    switch (writeReportPdf(doc, ansiToPath(path), page.width(), page.height())) {
    case PdfWriteResult::Written: return true;
    case PdfWriteResult::Failed: return false;
    case PdfWriteResult::Unsupported: break;  // a face only the painter can embed
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(ansiToPath(path).string()));
    printer.setCreator("Tallyra");
    return printReportDocument(doc, printer);
}

bool printsToPdf(const std::string& printerName) {
    return printerName == kPdfPrinter || QPrinterInfo::availablePrinterNames().isEmpty();
}

std::string askPdfFile(const std::string& jobName, QWidget* parent) {
    FileDialogOptions o;
    o.cTitle = "Guardar como PDF";
    o.cFilter = "Documentos PDF (*.pdf)|*.pdf";
    o.cDefExt = "pdf";
    o.cFolder = desktopFolder();
    o.cFileName = pdfFileName(jobName);
    return GetSaveFileName(o, parent);
}

bool saveDocumentAsPdf(const ReportDocument& doc, QWidget* parent) {
    std::string path = askPdfFile(doc.jobName, parent);
    if (path.empty()) return false;
    if (!writeDocumentPdf(doc, path)) {
        interaction().stop("No se pudo guardar el informe en el fichero " + path + ".", "Guardar como PDF");
        return false;
    }
    return true;
}

bool printReport(XReport& report, const std::string& printerName, QWidget* parent) {
    const char* title = "Imprimir informe";
    QPrinter printer(QPrinter::HighResolution);
    QString name = qstr(printerName);
    // Without a printer the report still goes out, as a PDF the user names.
    if (printsToPdf(printerName)) return saveDocumentAsPdf(report.layout(qtReportMetrics()), parent);
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (!name.isEmpty() && installed.contains(name)) printer.setPrinterName(name);
    else if (printer.printerName().isEmpty()) printer.setPrinterName(installed.front());
    if (!printer.isValid() || printer.printerName().isEmpty()) {
        interaction().stop("No hay ninguna impresora disponible.", title);
        return false;
    }
    const ReportDocument& doc = report.layout(qtReportMetrics());
    if (!printReportDocument(doc, printer)) {
        interaction().stop(ansi(u8"No se pudo imprimir el informe en la impresora ") + fromUtf8(printer.printerName().toStdString()) + ".", title);
        return false;
    }
    return true;
}

bool reportToPdf(XReport& report, const std::string& path) { return writeDocumentPdf(report.layout(qtReportMetrics()), path); }

bool printerDuplex(const std::string& printerName) {
    QPrinterInfo info = printerName.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(qstr(printerName));
    if (info.isNull()) return false;
    QPrinter::DuplexMode mode = info.defaultDuplexMode();
    return mode == QPrinter::DuplexLongSide || mode == QPrinter::DuplexShortSide || mode == QPrinter::DuplexAuto;
}

}  // namespace tallyra
