// What the benchmarks on company files share: the data services opening a
// file without login (and reading its Config again after the benchmark has
// written one), and the median time of repeated runs.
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

// A data root of the benchmark's own, `nombre` under `base` (the temporary
// folder when empty), made afresh with the built template and installation
// settings, and made the program's data root.
inline std::filesystem::path raizDeDatos(const std::filesystem::path& base, const char* nombre) {
    namespace fs = std::filesystem;
    fs::path dir = (base.empty() ? fs::temp_directory_path() : base) / nombre;
    fs::remove_all(dir);
    fs::create_directories(dir / "Data");
    const fs::path built = TALLYRA_BUILD_DATA_ROOT;
    fs::copy_file(built / installation::kSettingsFileName, dir / installation::kSettingsFileName);
    fs::copy_file(built / "Data" / "General.db", dir / "Data" / "General.db");
    setDataRoot(dir);
    return dir;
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
