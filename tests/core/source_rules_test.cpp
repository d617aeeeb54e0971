// House rule: plain narrow literals in src/ are ASCII; a non-ASCII literal is
// written u8"..." and converted explicitly, since the program's text is
// Windows-1252 and the source is UTF-8.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/files.h"

namespace fs = std::filesystem;

namespace {
// Finds plain "..." literals (not u8/u/U/L/R prefixed) holding a byte >= 0x80.
std::vector<std::string> violations(const std::string& src) {
    std::vector<std::string> out;
    int line = 1;
    for (std::size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        if (c == '\n') ++line;
        // A line comment is skipped up to its newline, which is counted here because the loop's
        // increment then steps over it.
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            ++line;
            continue;
        }
        // A block comment's newlines are counted, and an unclosed one ends the scan. i stops on
        // the closing slash so the loop steps past it.
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            std::size_t e = src.find("*/", i + 2);
            for (std::size_t k = i; k < e && k < src.size(); ++k)
                if (src[k] == '\n') ++line;
            i = e == std::string::npos ? src.size() : e + 1;
            continue;
        }
        // Skipping character literals keeps a quoted double-quote character from opening a string.
        if (c == '\'') {  // character literal
            ++i;
            while (i < src.size() && src[i] != '\'') {
                if (src[i] == '\\') ++i;
                ++i;
            }
            continue;
        }
        if (c != '"') continue;
        // The literal's prefix: the identifier characters just before the quote.
        std::size_t p = i;
        while (p > 0 && (std::isalnum(static_cast<unsigned char>(src[p - 1])) || src[p - 1] == '_')) --p;
        // The prefix is the identifier characters just before the quote. A trailing R marks a raw
        // literal and is dropped before the comparison, so R alone still counts as plain.
        std::string prefix = src.substr(p, i - p);
        bool raw = !prefix.empty() && prefix.back() == 'R';
        if (raw) prefix.pop_back();
        bool skip = prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L";
        std::size_t start = i;
        // A raw literal ends only at a closing parenthesis followed by its delimiter and a quote;
        // i is left on that quote.
        if (raw) {
            std::size_t open = src.find('(', i);
            std::string delim = ")" + src.substr(i + 1, open - i - 1) + "\"";
            std::size_t end = src.find(delim, open);
            i = end == std::string::npos ? src.size() : end + delim.size() - 1;
        } else {
            ++i;
            while (i < src.size() && src[i] != '"') {
                // A backslash skips the next character, so an escaped quote does not end the
                // literal.
                if (src[i] == '\\') ++i;
                ++i;
            }
        }
        if (skip) continue;
        // Every byte from the opening to the closing quote is checked. A literal is reported once,
        // with the line count reached so far.
        for (std::size_t k = start; k <= i && k < src.size(); ++k)
            if (static_cast<unsigned char>(src[k]) >= 0x80) {
                out.push_back("line " + std::to_string(line));
                break;
            }
    }
    return out;
}
}  // namespace

// Three cases: a plain literal with high bytes; the same bytes in a u8 literal and in a comment;
// and an escaped quote beside a quote character literal.
TEST(SourceRules, DetectorFindsPlainNonAsciiLiterals) {
    EXPECT_EQ(violations("auto a = \"P\xC3\xA1gina\";").size(), 1u);
    EXPECT_TRUE(violations("auto a = u8\"P\xC3\xA1gina\"; // \xC3\xA1").empty());
    EXPECT_TRUE(violations("auto a = \"\\\"x\"; char c = '\"';").empty());
}

TEST(SourceRules, PlainLiteralsInSourcesAreAscii) {
    fs::path root = fs::path(TALLYRA_SOURCE_DIR) / "src";
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        for (const auto& v : violations(tallyra::slurp(e.path()))) found.push_back(e.path().string() + ": " + v);
    }
    // Each finding is a separate failure, so one run lists them all.
    for (const auto& f : found) ADD_FAILURE() << f;
}

namespace {
// The layer of each folder of src/, from the lines "- `folder/` layer N: ..."
// of the developer notes.
std::map<std::string, int> capas() {
    std::map<std::string, int> out;
    std::istringstream in(tallyra::slurp(fs::path(TALLYRA_SOURCE_DIR) / "docs" / "developing.md"));
    // For a line such as - `ui/` layer 3: ..., group 1 is the folder and group 2 its layer, which
    // maps ui to 3.
    const std::regex linea(R"(^- `([a-z_0-9]+)/` layer ([0-9]+):)");
    std::smatch m;
    for (std::string l; std::getline(in, l);)
        if (std::regex_search(l, m, linea)) out[m[1]] = std::stoi(m[2]);
    return out;
}
}  // namespace

TEST(SourceRules, NoFolderIncludesAHigherOne) {
    const std::map<std::string, int> capa = capas();
    // An empty map would let every include check pass unseen, so reading no layers fails the test.
    ASSERT_FALSE(capa.empty());
    const fs::path root = fs::path(TALLYRA_SOURCE_DIR) / "src";
    // Matches quoted includes that start with a lowercase folder name; angle-bracket includes
    // never match.
    const std::regex incluye(R"(^\s*#\s*include\s+"([a-z_0-9]+)/)");
    // Only the top folders of src/ are layered. A folder with no layer line fails, and its files
    // are then not checked.
    for (const auto& carpeta : fs::directory_iterator(root)) {
        if (!carpeta.is_directory()) continue;
        const std::string nombre = carpeta.path().filename().string();
        auto propia = capa.find(nombre);
        if (propia == capa.end()) {
            ADD_FAILURE() << "src/" << nombre << " has no line in the map of docs/developing.md";
            continue;
        }
        for (const auto& e : fs::recursive_directory_iterator(carpeta.path())) {
            auto ext = e.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::istringstream in(tallyra::slurp(e.path()));
            std::smatch m;
            for (std::string l; std::getline(in, l);) {
                if (!std::regex_search(l, m, incluye)) continue;
                auto otra = capa.find(m[1]);
                if (otra == capa.end()) continue;  // a third-party header
                // A file may include from its own layer or any lower one.
                EXPECT_LE(otra->second, propia->second) << e.path().string() << ": " << l;
            }
        }
    }
}
