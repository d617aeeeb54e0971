// Puts laid-out reports on paper: the real fonts' metrics for the layout,
// painting of a page with QPainter, printing on a printer chosen by name,
// PDF files and the printer's duplex setting. The layout itself is the
// report model's (report.h); this layer only draws what it laid out.
#pragma once

#include <string>

#include "framework/report.h"

class QFont;
class QPainter;
class QTextLayout;
class QTextLine;
class QPrinter;
class QWidget;

namespace tallyra {

// The printer choice's entry that prints to a PDF file the user names.
inline constexpr const char* kPdfPrinter = "Imprimir a archivo (PDF)";

// The Qt font of a report font, without its size: the names of the fonts
// the program carries drawn with those (reportfonts.h).
QFont reportQFont(const ReportFont& f);

// Lays the layout's text out as one line that never wraps.
QTextLine layOutOneLine(QTextLayout& layout);

// Metrics of the installed fonts (needs a QGuiApplication).
const ReportMetrics& qtReportMetrics();

// Draws one laid-out page; the painter's device gives the resolution.
void paintReportPage(QPainter& painter, const ReportDocument& doc, std::size_t pageIndex);

// Prints every page of the document on a set-up printer (name, output file).
bool printReportDocument(const ReportDocument& doc, QPrinter& printer);

// Lays the report out and prints it on the named printer (empty or unknown:
// the system's default). With kPdfPrinter, or on a machine without printers,
// the pages go to a PDF file the user names. Answers false when the user
// cancels the file or printing fails (after telling the user).
bool printReport(XReport& report, const std::string& printerName, QWidget* parent = nullptr);

// Whether printing on that printer writes a PDF file instead: kPdfPrinter,
// or a machine without printers.
bool printsToPdf(const std::string& printerName);
// Asks the user for the PDF file a report goes to (the job name proposed);
// "" when cancelled.
std::string askPdfFile(const std::string& jobName, QWidget* parent = nullptr);

// Asks the user for a PDF file (the job name proposed) and writes the
// document's pages to it. Answers false when cancelled or not written.
bool saveDocumentAsPdf(const ReportDocument& doc, QWidget* parent = nullptr);

// Writes the document's pages to a PDF file (path in Windows-1252): the
// report's own writer, or the painter's PDF output for a face that writer
// cannot embed. False when the file could not be written.
bool writeDocumentPdf(const ReportDocument& doc, const std::string& path);

// Lays the report out and writes it as a PDF file (path in Windows-1252).
bool reportToPdf(XReport& report, const std::string& path);

// Whether the named printer (empty: the default) prints on both sides.
bool printerDuplex(const std::string& printerName);

}  // namespace tallyra
