// What the benchmarks on company files share: a data root made from the
// build tree's template, a generated company file kept for later runs, the
// data services opening a file without login (and reading its Config again
// after the benchmark has written one), and the median time of repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Makes `dir` the data root, with the installation settings and the template
// General.db of the build tree.
inline void preparaRaiz(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "Data");
    const fs::path built = TALLYRA_BUILD_DATA_ROOT;
    fs::copy_file(built / installation::kSettingsFileName, dir / installation::kSettingsFileName,
                  fs::copy_options::overwrite_existing);
    fs::copy_file(built / "Data" / "General.db", dir / "Data" / "General.db", fs::copy_options::overwrite_existing);
    setDataRoot(dir);
}

// The company file `file` of the data root, made from the template as a new
// company is (the general-only tables dropped) and filled by `genera`, unless
// an earlier run left it; then opened on `srv`. `que` tells what is generated.
inline bool abreEmpresaGenerada(Servicios& srv, const std::filesystem::path& file, const char* que,
                                const std::function<bool(Servicios&)>& genera) {
    namespace fs = std::filesystem;
    if (!fs::exists(file)) {
        std::printf("generating %s in %s ...\n", que, file.string().c_str());
        auto a = std::chrono::steady_clock::now();
        fs::copy_file(file.parent_path() / "General.db", file);
        if (!srv.abre(file)) return false;
        for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
            srv.empresa().Execute(std::string("DROP TABLE ") + t);
        if (!genera(srv)) return false;
        srv.empresa().Execute("VACUUM");
        std::printf("generated in %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
        srv.CerrarEmpresa();
    }
    return srv.abre(file);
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
