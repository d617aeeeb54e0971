// The inputs the fuzzers found (scripts/fuzz copies them into fuzzcases/<target>/)
// run again through the same readers: each must now be read, or refused,
// without a crash and with the rules the fuzz target checks holding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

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

}  // namespace
}  // namespace tallyra::fiabilidad
