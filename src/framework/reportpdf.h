// Writes laid-out report pages straight into a PDF file. A book of thousands
// of pages spends most of its time in a general painter's PDF output (a text
// object and state per glyph run, each page's stream grown and compressed);
// this writer shapes each distinct text once with the real fonts, writes a
// page's texts as short text operators and embeds the used glyphs of each
// face. It draws what the painter draws (reportprint.cpp): the same glyphs
// at the same places.
#pragma once

#include <filesystem>
#include <string>

#include "framework/report.h"

namespace tallyra {

enum class PdfWriteResult {
    Written,
    Failed,       // the file could not be written (nothing left behind)
    Unsupported,  // a face this writer cannot embed (no TrueType outlines): use the painter
};

// Writes every page of the document, each pageWidth x pageHeight points, to
// the file at path (replaced only when the whole file is written).
PdfWriteResult writeReportPdf(const ReportDocument& doc, const std::filesystem::path& path, double pageWidth,
                              double pageHeight);

}  // namespace tallyra
