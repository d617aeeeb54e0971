// The outputs of the reports of user processes, for tests without windows:
// each report sent out is laid out (with the estimated measures) and kept,
// with the file a PDF or spreadsheet would go to; a file whose name contains
// "sin-permiso" cannot be written. The company of the reports is `srv`.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "scripting/scrreport.h"
#include "shell/contashellservices.h"

namespace tallyra::scripting::test {

class CapturedReports {
public:
    explicit CapturedReports(TContaServicios& srv) {
        OSRV = &srv;
        ScriptReportOutput o;
        o.preview = [this](TReport& r) {
            docs.push_back(r.layout());
            return true;
        };
        o.pdf = [this](TReport& r, const std::string& path) {
            files.push_back("pdf " + path);
            docs.push_back(r.layout());
            return path.find("sin-permiso") == std::string::npos;
        };
        o.xlsx = [this](TReport& r, const std::string& path) {
            files.push_back("xlsx " + path);
            docs.push_back(r.ToExcel());
            return true;
        };
        previous_ = setScriptReportOutput(std::move(o));
    }
    ~CapturedReports() {
        setScriptReportOutput(std::move(previous_));
        OSRV = nullptr;
    }
    CapturedReports(const CapturedReports&) = delete;
    CapturedReports& operator=(const CapturedReports&) = delete;

    std::vector<ReportDocument> docs;
    std::vector<std::string> files;

private:
    ScriptReportOutput previous_;
};

// The texts of a laid-out page, in order.
inline std::vector<std::string> pageTexts(const ReportPage& p) {
    std::vector<std::string> out;
    for (const ReportItem& it : p.items)
        if (it.kind == ReportItem::Kind::Text) out.push_back(it.text);
    return out;
}
inline bool pageHas(const ReportPage& p, const std::string& text) {
    auto t = pageTexts(p);
    return std::find(t.begin(), t.end(), text) != t.end();
}

// The texts of the line of a page whose first text is `first` (items at the
// same height), left to right; empty when there is none.
inline std::vector<std::string> lineOf(const ReportDocument& d, const std::string& first) {
    for (const ReportPage& p : d.pages)
        for (const ReportItem& it : p.items) {
            if (it.kind != ReportItem::Kind::Text || it.text != first) continue;
            std::vector<const ReportItem*> line;
            for (const ReportItem& o : p.items)
                if (o.kind == ReportItem::Kind::Text && o.y == it.y) line.push_back(&o);
            std::sort(line.begin(), line.end(), [](const ReportItem* a, const ReportItem* b) { return a->x < b->x; });
            std::vector<std::string> out;
            for (const ReportItem* o : line) out.push_back(o->text);
            return out;
        }
    return {};
}

}  // namespace tallyra::scripting::test
