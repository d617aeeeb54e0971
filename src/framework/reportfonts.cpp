// The report fonts carried with the program (see reportfonts.h).
#include "framework/reportfonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "framework/platform.h"

namespace tallyra {

namespace {

namespace fs = std::filesystem;

// The names the reports use and the carried family of the same metrics.
struct StandIn {
    std::string_view name;
    const char* family;
};
constexpr StandIn kStandIns[] = {
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    // The framework font's default name: no free face has its metrics, but a
    // fixed face keeps a report that leaves it unchanged the same everywhere.
    {"Microsoft Sans Serif", "Liberation Sans"},
};

std::once_flag loaded;
std::set<QString> families;  // of the faces loaded, written once under `loaded`

bool holdsFaces(const fs::path& dir) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".ttf") return true;
    return false;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

}  // namespace

fs::path reportFontsDir() {
    fs::path delivered = deliveredPath("fonts");
    if (holdsFaces(delivered)) return delivered;
#ifdef TALLYRA_BUILD_FONTS_DIR
    // The tests and benchmarks of the build tree run from other folders than
    // the program's: they take the build tree's copy.
    if (holdsFaces(TALLYRA_BUILD_FONTS_DIR)) return TALLYRA_BUILD_FONTS_DIR;
#endif
    return {};
}

void loadReportFonts() {
    std::call_once(loaded, [] {
        const fs::path dir = reportFontsDir();
        if (dir.empty()) return;
        std::vector<fs::path> files;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".ttf") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        // The machine's fonts are read first: a face added after them takes
        // the place of an installed one of the same family and style (another
        // version of it), where one added before would give way to it.
        QFontDatabase::families();
        for (const fs::path& f : files) {
            const int id = QFontDatabase::addApplicationFont(QString::fromStdString(f.string()));
            if (id >= 0)
                for (const QString& family : QFontDatabase::applicationFontFamilies(id)) families.insert(family);
        }
    });
}

QString reportFontFamily(std::string_view name) {
    loadReportFonts();
    for (const StandIn& s : kStandIns)
        if (sameName(name, s.name) && families.count(QString::fromLatin1(s.family))) return QString::fromLatin1(s.family);
    return QString::fromStdString(toUtf8(name));
}

}  // namespace tallyra
