// The offscreen platform the GUI tests run on, with one screen of 1366 x 768:
// the smallest screen the program is used on, so a window or page that does
// not fit it fails its test here.
#pragma once

#include <QByteArray>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tallyra::test {

inline constexpr int kScreenWidth = 1366;
inline constexpr int kScreenHeight = 768;

// Sets QT_QPA_PLATFORM for the QApplication about to be made; a test of a
// smaller screen gives its size.
inline void useOffscreenScreen(int width = kScreenWidth, int height = kScreenHeight) {
    namespace fs = std::filesystem;
    // One file for each test program, gone when it ends: test programs start
    // by the dozen at once, and a file they all shared was once missing for
    // one of them.
    static const fs::path file = fs::temp_directory_path() /
                                 ("tallyra-screen-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                                  std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(file, std::ios::trunc);
        out << R"({"synchronous": false, "windowFrameMargins": true, "screens": [{"name": "Tallyra", "x": 0, "y": 0, )"
            << R"("width": )" << width << R"(, "height": )" << height
            << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    }
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove(file, ec);
        });
        return true;
    }();
    (void)removedAtExit;
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file.string()));
}

}  // namespace tallyra::test
