// Reading a laid-out report back as text: the text items of a page joined
// into lines by their height on the page, left to right, and the cells of
// the spreadsheet rows.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/report.h"

namespace tallyra::test {

// The lines of a page: texts at the same height joined by " | ".
inline std::vector<std::string> lineasPagina(const ReportDocument& doc, std::size_t page) {
    std::map<long, std::vector<const ReportItem*>> porAltura;
    for (const ReportItem& it : doc.pages.at(page).items)
        if (it.kind == ReportItem::Kind::Text) porAltura[std::lround(it.y * 2)].push_back(&it);
    std::vector<std::string> out;
    for (auto& [y, items] : porAltura) {
        std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->x < b->x; });
        std::string s;
        for (const ReportItem* it : items) s += (s.empty() ? "" : " | ") + it->text;
        out.push_back(s);
    }
    return out;
}

inline std::vector<std::string> lineasDocumento(const ReportDocument& doc) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        std::vector<std::string> l = lineasPagina(doc, p);
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

// The first line containing `what` ("" when none).
inline std::string busca(const std::vector<std::string>& lineas, const std::string& what) {
    for (const std::string& l : lineas)
        if (l.find(what) != std::string::npos) return l;
    return {};
}

inline int cuenta(const std::vector<std::string>& lineas, const std::string& what) {
    int n = 0;
    for (const std::string& l : lineas)
        if (l.find(what) != std::string::npos) ++n;
    return n;
}

// A spreadsheet row's cells as texts (numbers with two decimals).
inline std::vector<std::string> celdas(const SheetRow& row) {
    std::vector<std::string> out;
    for (const SheetCell& c : row.cells) {
        const Value& v = c.value;
        std::string s;
        if (v.isText()) s = v.asText();
        else if (v.isNumber()) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.2f", v.asNumber());
            s = buf;
        }
        out.push_back(std::to_string(c.column) + "=" + s);
    }
    return out;
}

}  // namespace tallyra::test
