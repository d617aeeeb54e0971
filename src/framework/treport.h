// The program's report: the engine's report with the conventions every
// report of the program follows: the company header and the "* CIF: " footer,
// alternate-line shading by the user's "Pijama" setting, the entry colours
// on lines, and the company header of the spreadsheet export. The company
// data and the setting come in as plain values from the caller.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "framework/entrycolors.h"
#include "framework/report.h"

namespace tallyra {

// Alternate-line shading (light grey).
inline constexpr std::int32_t kClrPijama = 13882323;


// The open company as reports show it. With no company open the data
// services answer the name "Tallyra", an empty tax id and year 0.
struct ReportCompany {
    std::string name;
    std::string taxId;
    int year = 0;  // fiscal year
};

// "ACME (2023)||Página: 3": the company header line of a page.
std::string companyHeaderText(const std::string& name, int year, int page);
// "* CIF: B1234567 *".
std::string companyFooterText(const std::string& taxId);

class TReport : public XReport {
public:
    // No company: reports keep their own header and get an empty footer.
    explicit TReport(std::optional<ReportCompany> company = std::nullopt, bool pijama = false);

    std::int32_t nDefClrLined = kClrWhite;  // the line colour ChangeLineColor(0) goes back to

    // Index 1 to 6 fills every following line with that entry colour; 0 (or
    // any other) returns to the default line colour.
    void ChangeLineColor(int index);

    // The company header line for the given year (0: the fiscal year), with
    // the page number of the page being printed.
    ReportValue ReportHeader(int year = 0);

    // Prepares the report for the spreadsheet (the first header line becomes
    // the company name and fiscal year, no footer) and lays it out; the UI
    // layer writes the file from the document's sheet rows.
    const ReportDocument& ToExcel(const ReportMetrics& metrics = defaultReportMetrics());

    const std::optional<ReportCompany>& company() const { return company_; }

protected:
    void Create() override;

private:
    std::optional<ReportCompany> company_;
};

}  // namespace tallyra
