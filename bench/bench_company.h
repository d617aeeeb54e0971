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
