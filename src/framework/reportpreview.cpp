// The report preview dialog (see reportpreview.h).
#include "framework/reportpreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/form.h"
#include "framework/reportprint.h"

namespace tallyra {

namespace {

// Turns a UTF-8 literal into a QString; the cast is needed because fromUtf8 takes plain char
// pointers.
QString u8q(const char8_t* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }

}  // namespace

// Only a reference to the document is kept, so the laid-out document must outlive the dialog.
ReportPreviewDialog::ReportPreviewDialog(const ReportDocument& doc, std::function<bool()> print, QWidget* parent)
    : QDialog(parent), doc_(doc), print_(std::move(print)) {
    setWindowTitle(doc.jobName.empty() ? u8q(u8"Previsualización") : QString::fromStdString(toUtf8(doc.jobName)));
    auto* bar = new QHBoxLayout;
    first_ = new QPushButton(u8q(u8"Primera"), this);
    prev_ = new QPushButton(u8q(u8"Anterior"), this);
    next_ = new QPushButton(u8q(u8"Siguiente"), this);
    last_ = new QPushButton(u8q(u8"Última"), this);
    pageLabel_ = new QLabel(this);
    zoomBox_ = new QComboBox(this);
    // Each entry carries its factor as item data, for example "125%" carries 1.25, which the
    // index-changed handler passes to setZoom.
    for (int z : {50, 75, 100, 125, 150, 200}) zoomBox_->addItem(QString::number(z) + "%", z / 100.0);
    // Index 2 is 100%, matching zoom_'s starting 1.0; it is chosen before the signal is connected,
    // so it does not render.
    zoomBox_->setCurrentIndex(2);
    auto* printButton = new QPushButton(u8q(u8"Imprimir"), this);
    auto* pdfButton = new QPushButton(u8q(u8"Guardar como PDF"), this);
    pdfButton->setObjectName(QStringLiteral("guardarPdf"));
    auto* closeButton = new QPushButton(u8q(u8"Cerrar"), this);
    printButton->setVisible(static_cast<bool>(print_));
    for (QWidget* w : std::initializer_list<QWidget*>{first_, prev_, next_, last_, pageLabel_, zoomBox_})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(printButton);
    bar->addWidget(pdfButton);
    bar->addWidget(closeButton);

    view_ = new QLabel;
    view_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    resize(900, 1000);
    fitToScreen(this);

    connect(first_, &QPushButton::clicked, this, [this] { goToPage(0); });
    connect(prev_, &QPushButton::clicked, this, [this] { goToPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { goToPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { goToPage(pageCount() - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
    connect(printButton, &QPushButton::clicked, this, [this] {
        // printed_ turns true only when the callback answers true; a failed or cancelled print
        // leaves it unchanged.
        if (print_ && print_()) printed_ = true;
    });
    connect(pdfButton, &QPushButton::clicked, this, [this] { saveDocumentAsPdf(doc_, this); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    render();
}

void ReportPreviewDialog::goToPage(int index) {
    // An empty document keeps page_ at 0 and draws nothing; otherwise the index is clamped, so
    // "Anterior" on the first page simply redraws it.
    if (pageCount() == 0) return;
    page_ = std::clamp(index, 0, pageCount() - 1);
    render();
}

void ReportPreviewDialog::setZoom(double zoom) {
    // The combo's factors (0.5 to 2.0) lie inside this range; setZoom called directly can go from
    // a quarter to four times.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    render();
}

QString ReportPreviewDialog::pageText() const {
    if (doc_.pages.empty()) return QString();
    // Printed numbers, not indices: the total is the last page's number, so ten pages numbered
    // from 11 show "Página 11 de 20" first.
    return u8q(u8"Página ") + QString::number(doc_.pages[page_].number) + " de " +
           QString::number(doc_.pages.back().number);
}

void ReportPreviewDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fitToScreen(this);
}

void ReportPreviewDialog::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageDown: goToPage(page_ + 1); return;
    case Qt::Key_PageUp: goToPage(page_ - 1); return;
    case Qt::Key_Home: goToPage(0); return;
    case Qt::Key_End: goToPage(pageCount() - 1); return;
    default: QDialog::keyPressEvent(e);
    }
}

void ReportPreviewDialog::render() {
    first_->setEnabled(page_ > 0);
    prev_->setEnabled(page_ > 0);
    // On the last page, and with no pages at all, page_ + 1 is not below the count, so forward
    // navigation is disabled.
    next_->setEnabled(page_ + 1 < pageCount());
    last_->setEnabled(page_ + 1 < pageCount());
    pageLabel_->setText(pageText());
    if (doc_.pages.empty()) return;
    // Page sizes are in points (1/72 inch) and the screen is taken as 96 dpi, so a 595-point-wide
    // page at 100% is 595 * 96 / 72 = 793 pixels.
    const double dpi = 96.0 * zoom_;
    QImage img(static_cast<int>(doc_.pageWidth * dpi / 72.0), static_cast<int>(doc_.pageHeight * dpi / 72.0),
               QImage::Format_RGB32);
    // The image's resolution is what the page painter reads as the device dpi to turn points into
    // pixels; 96 dpi is 96 / 0.0254 = 3779 dots per metre.
    img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintReportPage(painter, doc_, static_cast<std::size_t>(page_));
    painter.end();
    image_ = img;
    view_->setPixmap(QPixmap::fromImage(image_));
}

bool previewReport(XReport& report, const std::string& printerName, QWidget* parent) {
    // Laid out with the same metrics printing uses, so the preview shows the printed pages.
    const ReportDocument& doc = report.layout(qtReportMetrics());
    QWidget* owner = parent;
    // The callback takes owner by reference: it is pointed at the dialog before exec, so any
    // dialog that printing opens sits over the preview.
    ReportPreviewDialog dialog(doc, [&report, printerName, &owner] { return printReport(report, printerName, owner); },
                               parent);
    owner = &dialog;
    dialog.setModal(true);
    dialog.exec();
    return dialog.printed();
}

}  // namespace tallyra
