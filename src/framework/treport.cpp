// The program's report conventions (see treport.h).
#include "framework/treport.h"

#include <cstdio>

#include "core/text.h"

namespace tallyra {

namespace {

// The year as four characters, right-aligned as Str(year, 4) writes it.
std::string year4(int year) {
    // "%4d" pads years below 1000 with spaces (year 0 becomes "   0"), and 16 bytes hold any int.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d", year);
    return buf;
}

}  // namespace

std::string companyHeaderText(const std::string& name, int year, int page) {
    // For example, name "ACME", year 2023 and page 3 give "ACME (2023)||Página: 3".
    return name + " (" + year4(year) + ")||" + ansi(u8"Página: ") + std::to_string(page);
}

std::string companyFooterText(const std::string& taxId) { return "* CIF: " + taxId + " *"; }

TReport::TReport(std::optional<ReportCompany> company, bool pijama) : company_(std::move(company)) {
    // The starting colour is kept in nDefClrLined so that ChangeLineColor can return to it.
    nClrLinEd = pijama ? kClrPijama : kClrWhite;
    nDefClrLined = nClrLinEd;
}

void TReport::ChangeLineColor(int index) {
    // Only indexes 1 to 6 pick an entry colour; any other value restores the default colour.
    if (index >= 1 && index <= 6)
        nClrLinEd = -kEntryColors[static_cast<std::size_t>(index)];
    else
        nClrLinEd = nDefClrLined;
}

ReportValue TReport::ReportHeader(int year) {
    return [this, year] {
        // The lambda runs when the line is printed, so it reads company_ and the current page at
        // that moment. It captures this, so the TReport must outlive the returned value.
        const ReportCompany c = company_.value_or(ReportCompany{"Tallyra", "", 0});
        return Value::text(companyHeaderText(c.name, year != 0 ? year : c.year, currentPage()));
    };
}

void TReport::Create() {
    // A report whose header is one line that comes out empty gets the company header.
    if (company_ && header.size() == 1) {
        const ReportLine& l = header.front();
        Value v = l.text ? l.text() : Value();
        // A nil value, an empty text or a text of only spaces all count as empty.
        bool empty = v.isNil() || (v.isText() && v.asText().find_first_not_of(' ') == std::string::npos);
        if (empty) header.front().text = ReportHeader();
    }
    // The footer is rebuilt from scratch, so running Create again never stacks a second footer.
    footer.clear();
    if (company_) footer.push_back({[t = companyFooterText(company_->taxId)] { return Value::text(t); }, 1,
                                    ReportAlign::Center});
}

const ReportDocument& TReport::ToExcel(const ReportMetrics& metrics) {
    // The first header line is changed after ensureCreated, so the spreadsheet text is the last
    // one written to it.
    ensureCreated();
    if (company_) {
        // Unlike the printed header, there is no page number, and the year is always the company's
        // fiscal year.
        std::string text = company_->name + " (" + year4(company_->year) + ")";
        if (header.empty())
            addHeader(text);
        else
            header.front().text = [text] { return Value::text(text); };
    }
    footer.clear();
    reset();
    return layout(metrics);
}

}  // namespace tallyra
