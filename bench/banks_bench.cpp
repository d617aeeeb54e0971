// What reading a big statement costs: a Norma 43 file of 100,000 movements
// (each with two concept records) of one account among another account's
// block, read whole (every movement new) and read with the ledger balance
// met at the last movement (all but one skipped), plus the summary of its
// blocks. Goal: under a second for the whole file, so that a year of a busy
// account imports at once. Prints the median of repeated runs.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target bench_banks
//   build/release/bench/bench_banks [folder]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "banks/norma43.h"
#include "core/text.h"
#include "bench_company.h"

using namespace tallyra;
using bench::mide;
namespace fs = std::filesystem;

namespace {

constexpr int kMovimientos = 100000;

std::string reg(std::string r) {
    r.resize(80, ' ');
    return r + "\r\n";
}

std::string importe(long long centimos) {
    char b[16];
    std::snprintf(b, sizeof b, "%014lld", centimos);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-banks-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "extracto.n43";
    long long saldo = 100000000, antesUltimo = 0;
    {
        std::ofstream out(file, std::ios::binary);
        out << reg("11" "0049" "0001" "9999999999" "240101" "241231" "2" + importe(0) + "9783OTRA");
        out << reg("33" "0049" "0001" "9999999999");
        out << reg("11" "2100" "0418" "0200051332" "240101" "241231" "2" + importe(saldo) + "9783TITULAR");
        for (int i = 0; i < kMovimientos; ++i) {
            const bool sale = i % 3 != 0;
            const long long c = 100 + (i * 37) % 50000;
            antesUltimo = saldo;
            saldo += sale ? -c : c;
            out << reg("22" "    " "0418" "240305" "240306" "03" "204" + std::string(sale ? "1" : "2") + importe(c) +
                       "0000001234" "000000005678" "REFERENCIA " + std::to_string(i % 100000));
            out << reg("2301RECIBO " + std::to_string(i) + std::string(30, ' ') + "PROVEEDOR DE PRUEBA SA");
            out << reg("2302COMPLEMENTO DEL CONCEPTO");
        }
        out << reg("33" "2100" "0418" "0200051332");
        out << reg("88" "999999999999999999");
    }
    const std::string f = pathToAnsi(file);
    std::printf("file: %.1f MB, %d movements\n", static_cast<double>(fs::file_size(file)) / 1e6, kMovimientos);

    DataSet ds;
    long filas = 0;
    double todo = mide(5, [&] {
        leeMovimientosN43({f, "0200051332", 1000000.00, "1", "5720000001", 20}, ds);
        filas = ds.RecCount();
    });
    std::printf("all new:            %8.1f ms (%ld kept)\n", todo, filas);
    double casiNada = mide(5, [&] {
        leeMovimientosN43({f, "0200051332", static_cast<double>(antesUltimo) / 100, "1", "5720000001", 20}, ds);
        filas = ds.RecCount();
    });
    std::printf("all but one posted: %8.1f ms (%ld kept)\n", casiNada, filas);
    DataSet resumen;
    double info = mide(5, [&] { leeResumenN43(f, 20, resumen); });
    std::printf("summary:            %8.1f ms (%ld blocks)\n", info, resumen.RecCount());
    fs::remove_all(dir);
    return todo < 1000 ? 0 : 1;
}
