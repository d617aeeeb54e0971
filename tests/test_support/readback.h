// Reading back what a report wrote: a PDF's text per page through pdftotext,
// an .xlsx's first sheet by unzipping its XML, a shell command's output, and
// the folder that test outputs for people to look at go to.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tallyra::test {

// TALLYRA_TEST_OUTPUT, or test-output in the build tree; made when missing.
inline std::filesystem::path outputDir() {
    const char* env = std::getenv("TALLYRA_TEST_OUTPUT");
    std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::path(TALLYRA_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The standard output of a shell command.
inline std::string run(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}

// pdftotext's pages (UTF-8), split at form feeds.
inline std::vector<std::string> pdfPages(const std::filesystem::path& pdf) {
    std::string text = run("pdftotext -layout " + quote(pdf) + " -");
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(text.substr(start, ff - start));
    return pages;
}

inline int occurrences(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

inline std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A cell of the first sheet: its text (strings resolved) and whether it is a string.
struct XlsxCell {
    std::string text;
    bool isString = false;
};
struct XlsxSheet {
    std::map<std::pair<int, std::string>, XlsxCell> cells;  // (row, column letters)
    const XlsxCell* at(int row, const std::string& col) const {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it->second;
    }
};

inline std::string unescapeXml(std::string s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (auto [from, to] : entities)
        for (std::size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, std::strlen(from), to);
    return s;
}

inline XlsxSheet readXlsx(const std::filesystem::path& file) {
    std::vector<std::string> shared;
    std::string sst = run("unzip -p " + quote(file) + " xl/sharedStrings.xml");
    std::regex si("<si>(.*?)</si>"), t("<t[^>]*>([^<]*)</t>");
    for (auto it = std::sregex_iterator(sst.begin(), sst.end(), si); it != std::sregex_iterator(); ++it) {
        std::string inner = (*it)[1], text;
        for (auto jt = std::sregex_iterator(inner.begin(), inner.end(), t); jt != std::sregex_iterator(); ++jt)
            text += unescapeXml((*jt)[1]);
        shared.push_back(text);
    }
    XlsxSheet sheet;
    std::string xml = run("unzip -p " + quote(file) + " xl/worksheets/sheet1.xml");
    std::regex cell("<c r=\"([A-Z]+)([0-9]+)\"([^>]*)>(.*?)</c>"), v("<v>([^<]*)</v>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
        std::string attrs = (*it)[3], inner = (*it)[4];
        std::smatch m;
        if (!std::regex_search(inner, m, v)) continue;
        XlsxCell c;
        c.isString = attrs.find("t=\"s\"") != std::string::npos;
        c.text = c.isString ? shared.at(std::stoul(m[1])) : std::string(m[1]);
        sheet.cells[{std::stoi((*it)[2]), (*it)[1]}] = c;
    }
    return sheet;
}

}  // namespace tallyra::test
