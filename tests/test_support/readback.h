// Reading back what a report wrote: a PDF's text per page through pdftotext,
// an .xlsx's first sheet by unzipping its XML, a shell command's output, and
// the folder that test outputs for people to look at go to.
#pragma once

#include <cstdint>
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

// What the readers say of a PDF: the messages pdftoppm, pdffonts and
// qpdf --check print on their error output (and qpdf's verdict when it finds
// a fault), and what is wrong with the font programs embedded in it; "" for
// a file every reader takes without a word.
inline std::string embeddedFontFaults(const std::filesystem::path& pdf);
inline std::string readerComplaints(const std::filesystem::path& pdf) {
    std::string out = run("pdftoppm -r 20 " + quote(pdf) + " 2>&1 >/dev/null");
    out += run("pdffonts " + quote(pdf) + " 2>&1 >/dev/null");
    out += run("qpdf --check " + quote(pdf) + " 2>&1 >/dev/null; r=$?; [ $r -eq 0 ] || echo \"qpdf --check: exit $r\"");
    return out + embeddedFontFaults(pdf);
}

// The faults of the TrueType and OpenType programs a PDF embeds (FontFile2,
// FontFile3): a table missing that the glyphs need, a table outside the
// file, a table's checksum or the whole file's that does not add up.
// Renderers take such a font quietly or put the installed one of its name in
// its place, so the page still looks right.
inline std::string embeddedFontFaults(const std::filesystem::path& pdf) {
    std::string text;
    {
        std::FILE* f = std::fopen(pdf.c_str(), "rb");
        if (!f) return "cannot read " + pdf.string() + "\n";
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    std::string faults;
    for (std::size_t p = text.find("/FontFile"); p != std::string::npos; p = text.find("/FontFile", p + 1)) {
        std::size_t digits = p + 9;
        if (digits < text.size() && (text[digits] == '2' || text[digits] == '3')) ++digits;
        while (digits < text.size() && text[digits] == ' ') ++digits;
        std::size_t end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == digits) continue;
        const std::string object = text.substr(digits, end - digits);
        const std::string font = run("qpdf --show-object=" + object + " --filtered-stream-data " + quote(pdf));
        const std::string where = "font object " + object + ": ";
        auto u16 = [&](std::size_t at) -> std::uint32_t {
            return at + 2 <= font.size() ? (std::uint32_t{static_cast<unsigned char>(font[at])} << 8) |
                                               static_cast<unsigned char>(font[at + 1])
                                         : 0;
        };
        auto u32 = [&](std::size_t at) { return (u16(at) << 16) | u16(at + 2); };
        auto sum = [&](std::size_t from, std::size_t length) {
            std::uint32_t s = 0;
            for (std::size_t i = 0; i < length; i += 4) {
                std::uint32_t word = 0;
                for (std::size_t k = 0; k < 4; ++k)
                    word = (word << 8) | (i + k < length ? static_cast<unsigned char>(font[from + i + k]) : 0);
                s += word;
            }
            return s;
        };
        if (font.size() < 12) {
            faults += where + "no font program\n";
            continue;
        }
        const std::size_t count = u16(4);
        std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> tables;  // offset, length
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = 12 + 16 * i;
            const std::string tag = font.substr(at, 4);
            const std::uint32_t offset = u32(at + 8), length = u32(at + 12);
            if (offset + std::uint64_t{length} > font.size()) {
                faults += where + "table " + tag + " outside the file\n";
                continue;
            }
            std::uint32_t expected = sum(offset, length);
            if (tag == "head" && length >= 12) expected -= u32(offset + 8);  // the adjustment is not counted
            if (u32(at + 4) != expected) faults += where + "table " + tag + " checksum\n";
            tables[tag] = {offset, length};
        }
        const bool cff = tables.count("CFF ") || tables.count("CFF2");
        for (const char* tag : {"head", "hhea", "hmtx", "maxp"})
            if (!tables.count(tag)) faults += where + "no " + tag + " table\n";
        if (!cff)
            for (const char* tag : {"loca", "glyf"})
                if (!tables.count(tag)) faults += where + "no " + tag + " table\n";
        if (tables.count("head") && tables["head"].second >= 12 && sum(0, font.size()) != 0xB1B0AFBA)
            faults += where + "whole-file checksum\n";
    }
    return faults;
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
