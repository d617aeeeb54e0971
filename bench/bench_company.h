// What the benchmarks on company files share: a data root of their own, the
// data services opening a file without login (and reading its Config again
// after the benchmark has written one), and the median time of repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/text.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/sqlitecontaservicios.h"

namespace tallyra::bench {

class Servicios : public TSqliteContaServicios {
public:
    bool abre(const std::filesystem::path& file) {
        auto ds = NuevaConexion(pathToAnsi(file));
        if (!ds->Connect()) return false;
        setEmpresa(std::move(ds));
        return abreConfig();
    }
    TMyDataSource& empresa() { return *oDSEmpresa_; }
    bool releeConfig() { return abreConfig(); }
};

// A fresh data root in `dir` (what was there goes) with the build's
// installation settings and template, made the program's data root.
inline void nuevaRaiz(const std::filesystem::path& dir, const std::filesystem::path& built) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir / "Data");
    fs::copy_file(built / installation::kSettingsFileName, dir / installation::kSettingsFileName);
    fs::copy_file(built / "Data" / "General.db", dir / "Data" / "General.db");
    setDataRoot(dir);
}

// The median of `runs` runs of `f`, in milliseconds.
inline double mide(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace tallyra::bench
