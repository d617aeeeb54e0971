// The inputs the fuzzers found (scripts/fuzz copies them into fuzzcases/<target>/)
// run again through the same readers: each must now be read, or refused,
// without a crash and with the rules the fuzz target checks holding. And
// every fuzz target starts and reads its kept corpus, so that one that
// cannot start fails the normal run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace tallyra::fiabilidad {
namespace {

namespace fs = std::filesystem;

using Lector = int (*)(const std::uint8_t*, std::size_t);

const std::map<std::string, Lector>& lectores() {
    static const std::map<std::string, Lector> m = {
        {"norma43", fuzz::norma43}, {"modeloxml", fuzz::modeloxml}, {"dbf", fuzz::dbf},
        {"ini", fuzz::ini},         {"xbase", fuzz::xbase},         {"recepcion", fuzz::recepcion},
        {"recepciondb", fuzz::recepciondb},
        {"impexp", fuzz::impexp},   {"reglas", fuzz::reglas}};
    return m;
}

TEST(FuzzCases, EveryInputFoundIsReadOrRefusedSafely) {
    const fs::path casos = fs::path(TALLYRA_SOURCE_DIR) / "tests" / "reliability" / "fuzzcases";
    int n = 0;
    for (const auto& [nombre, lector] : lectores()) {
        const fs::path dir = casos / nombre;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file() || e.path().filename() == "README.md") continue;
            SCOPED_TRACE(nombre + "/" + e.path().filename().string());
            std::ifstream in(e.path(), std::ios::binary);
            const std::string datos((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(lector(reinterpret_cast<const std::uint8_t*>(datos.data()), datos.size()), 0);
            ++n;
        }
    }
    std::printf("[ fuzzcases] %d inputs run again\n", n);
}

// Every target runs over its kept corpus: the empty input first (on which
// the targets that make their own seeds write them), the seeds kept in the
// repository or made so, then the inputs the fuzzers found. A target that
// cannot start (a setup that fails, a company it cannot open) fails here,
// in the normal run, instead of filling a fuzzing run with false findings.
std::vector<fs::path> semillas(const std::string& target, const fs::path& hechas) {
    const fs::path fuente(TALLYRA_SOURCE_DIR);
    std::vector<fs::path> dirs = {hechas, fuente / "tests" / "reliability" / "fuzzcases" / target};
    std::vector<fs::path> sueltos;
    if (target == "norma43") dirs.push_back(fuente / "tests" / "fixtures" / "norma43");
    if (target == "modeloxml") dirs.push_back(fuente / "data" / "modelos");
    if (target == "ini") sueltos.push_back(fuente / "data" / "Instalacion.cfg");
    std::vector<fs::path> out = sueltos;
    for (const fs::path& d : dirs)
        if (fs::is_directory(d))
            for (const auto& e : fs::directory_iterator(d))
                if (e.is_regular_file() && e.path().filename() != "README.md") out.push_back(e.path());
    if (target == "xbase")
        for (const fs::path& d : {fuente / "tests" / "scripting" / "cases", fuente / "data" / "Procesos"})
            for (const auto& e : fs::recursive_directory_iterator(d))
                if (e.is_regular_file() && (e.path().extension() == ".prg" || e.path().extension() == ".ch"))
                    out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class FuzzTargets : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzTargets, StartAndReadTheirKeptCorpus) {
    const std::string target = GetParam();
    const char* salida = std::getenv("TALLYRA_TEST_OUTPUT");
    const fs::path hechas = fs::path(salida ? salida : TALLYRA_BINARY_DIR) / "fuzzseeds" / target;
    fs::remove_all(hechas);
    fs::create_directories(hechas);
    ::setenv("TALLYRA_FUZZ_SEEDS", hechas.c_str(), 1);
    const Lector lector = lectores().at(target);
    EXPECT_EQ(lector(reinterpret_cast<const std::uint8_t*>(""), 0), 0);
    int n = 0;
    for (const fs::path& f : semillas(target, hechas)) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        const std::string datos((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(lector(reinterpret_cast<const std::uint8_t*>(datos.data()), datos.size()), 0);
        ++n;
    }
    // Every target has a seed to start from.
    EXPECT_GT(n, 0);
    ::unsetenv("TALLYRA_FUZZ_SEEDS");
}

INSTANTIATE_TEST_SUITE_P(Todos, FuzzTargets,
                         ::testing::Values("norma43", "modeloxml", "dbf", "ini", "xbase", "recepcion", "recepciondb",
                                           "impexp", "reglas"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace tallyra::fiabilidad
