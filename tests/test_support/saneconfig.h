// SANE's "test" backend as the only scanner a test sees: a private
// configuration folder whose dll.conf lists "test" alone and whose
// test.conf makes one device that draws a black and white grid. SANE reads
// SANE_CONFIG_DIR when it starts, so the object is made before the first
// scanner object of the test; the variable is restored when it goes. SANE
// keeps the folder it first read for the whole process, so every object of
// a process uses one folder, which lives as long as the process.
#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "test_support/tempdir.h"

namespace tallyra::test {

class SaneTestConfig {
public:
    SaneTestConfig() {
        if (const char* v = std::getenv("SANE_CONFIG_DIR")) previous_ = v;
        const TempDir& dir = carpeta();
        std::ofstream(dir.path() / "dll.conf") << "test\n";
        std::ofstream(dir.path() / "test.conf") << "number_of_devices 1\n"
                                                   "mode Gray\n"
                                                   "depth 8\n"
                                                   "resolution 50.0\n"
                                                   "test-picture \"Grid\"\n"
                                                   "br_x 80.0\n"
                                                   "br_y 100.0\n";
        ::setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    }
    ~SaneTestConfig() {
        if (previous_)
            ::setenv("SANE_CONFIG_DIR", previous_->c_str(), 1);
        else
            ::unsetenv("SANE_CONFIG_DIR");
    }
    SaneTestConfig(const SaneTestConfig&) = delete;
    SaneTestConfig& operator=(const SaneTestConfig&) = delete;

    // The device the backend offers.
    static constexpr const char* kDevice = "test:0";
    // A page of 80 x 100 mm at 75 dpi: whole pixels of 80 / 25.4 x 75 and 100 / 25.4 x 75.
    static constexpr int kAncho75 = 236;
    static constexpr int kAlto75 = 295;

private:
    static const TempDir& carpeta() {
        static const TempDir dir;
        return dir;
    }
    std::optional<std::string> previous_;
};

}  // namespace tallyra::test
