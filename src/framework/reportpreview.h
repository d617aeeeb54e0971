// The modal preview of a laid-out report: one page at a time, page by page
// or to the first and last, with zoom, a button that prints the same pages
// on the user's printer and one that saves them as a PDF proof.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QImage>

#include "framework/report.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tallyra {

class ReportPreviewDialog : public QDialog {
public:
    // `print` runs when the user presses "Imprimir"; none hides the button.
    ReportPreviewDialog(const ReportDocument& doc, std::function<bool()> print, QWidget* parent = nullptr);

    bool printed() const { return printed_; }  // "Imprimir" went through
    int pageIndex() const { return page_; }
    int pageCount() const { return static_cast<int>(doc_.pages.size()); }
    void goToPage(int index);
    void setZoom(double zoom);  // 1.0: the page at screen size
    QString pageText() const;   // "Página 3 de 10" (printed numbers)
    QImage pageImage() const { return image_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // After the dialog has placed itself over its parent: kept on the screen.
    void showEvent(QShowEvent* e) override;

private:
    void render();

    const ReportDocument& doc_;
    std::function<bool()> print_;
    bool printed_ = false;
    int page_ = 0;
    double zoom_ = 1.0;
    QImage image_;
    QLabel* pageLabel_ = nullptr;
    QLabel* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QPushButton *first_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *last_ = nullptr;
};

// Lays the report out and shows it in the modal preview; its print button
// prints on the named printer. Answers, when the preview closes, whether the
// report was printed from it (a preview alone uses up no page numbers).
bool previewReport(XReport& report, const std::string& printerName, QWidget* parent = nullptr);

}  // namespace tallyra
