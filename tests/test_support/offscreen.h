// The offscreen platform the GUI tests run on, with one screen of 1366 x 768:
// the smallest screen the program is used on, so a window or page that does
// not fit it fails its test here.
#pragma once

#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tallyra::test {

inline constexpr int kScreenWidth = 1366;
inline constexpr int kScreenHeight = 768;

// Sets QT_QPA_PLATFORM for the QApplication about to be made.
inline void useOffscreenScreen() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path();
    const fs::path file = dir / ("tallyra-screen-" + std::to_string(kScreenWidth) + "x" +
                                 std::to_string(kScreenHeight) + ".json");
    // Written beside and renamed: test programs start at once and read it.
    const fs::path part = dir / (file.filename().string() + "." + std::to_string(::getpid()));
    {
        std::ofstream out(part, std::ios::trunc);
        out << R"({"synchronous": false, "windowFrameMargins": true, "screens": [{"name": "Tallyra", "x": 0, "y": 0, )"
            << R"("width": )" << kScreenWidth << R"(, "height": )" << kScreenHeight
            << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    }
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) fs::remove(part, ec);
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file.string()));
}

}  // namespace tallyra::test
