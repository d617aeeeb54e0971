// What reading a big statement costs: a Norma 43 file of 100,000 movements
// (each with two concept records) of one account among another account's
// block, read whole (every movement new) and read with the ledger balance
// met at the last movement (all but one skipped), plus the summary of its
// blocks. Goal: under a second for the whole file, so that a year of a busy
// account imports at once. Prints the median of repeated runs.
//
// Checks that every movement is kept, then only the last one, and that the
// summary has both blocks with the statement's closing balance.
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
#include "bench_checks.h"
#include "bench_company.h"
#include "core/round.h"
#include "core/text.h"
#include "norma43_writer.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const long movimientos = bench::tamano(100000, 2);
    bench::objetivo("the whole file of 100,000 movements read in under 1000 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-banks-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "extracto.n43";
    const long long apertura = 100000000;
    long long antesUltimo = 0, final = 0;
    {
        std::ofstream out(file, std::ios::binary);
        bench::EscritorN43 n43(out);
        n43.cabecera("0049", "0001", "9999999999", 0, "OTRA");
        n43.pie();
        n43.cabecera("2100", "0418", "0200051332", apertura, "TITULAR");
        for (long i = 0; i < movimientos; ++i) {
            const bool sale = i % 3 != 0;
            const long long c = 100 + (i * 37) % 50000;
            antesUltimo = n43.saldo();
            n43.movimiento("240305", "240306", "03", "204", sale, c,
                           "0000001234" "000000005678" "REFERENCIA " + std::to_string(i % 100000));
            n43.concepto("01", "RECIBO " + std::to_string(i) + std::string(30, ' ') + "PROVEEDOR DE PRUEBA SA");
            n43.concepto("02", "COMPLEMENTO DEL CONCEPTO");
        }
        final = n43.saldo();
        n43.pie();
        n43.fin();
    }
    const std::string f = pathToAnsi(file);
    std::printf("file: %.1f MB, %ld movements\n", static_cast<double>(fs::file_size(file)) / 1e6, movimientos);

    DataSet ds;
    ResultadoN43 r;
    double todo = mide(5, [&] { r = leeMovimientosN43({f, "0200051332", apertura / 100.0, "1", "5720000001", 20}, ds); });
    std::printf("all new:            %8.1f ms (%ld kept; %s the goal)\n", todo, r.conservados, bench::frente(todo, 1000));
    comprueba(r.error.empty(), "the statement is read: " + r.error);
    comprueba(r.conservados == movimientos && ds.RecCount() == movimientos,
              "every movement is kept (" + std::to_string(ds.RecCount()) + " of " + std::to_string(movimientos) + ")");
    double casiNada = mide(5, [&] {
        r = leeMovimientosN43({f, "0200051332", static_cast<double>(antesUltimo) / 100, "1", "5720000001", 20}, ds);
    });
    std::printf("all but one posted: %8.1f ms (%ld kept)\n", casiNada, r.conservados);
    comprueba(r.conservados == 1 && ds.RecCount() == 1, "only the last movement is kept when the ledger has the rest");
    DataSet resumen;
    std::string rechazo;
    double info = mide(5, [&] { rechazo = leeResumenN43(f, 20, resumen); });
    std::printf("summary:            %8.1f ms (%ld blocks)\n", info, resumen.RecCount());
    comprueba(rechazo.empty() && resumen.RecCount() == 2, "the summary has both blocks: " + rechazo);
    if (resumen.RecCount() == 2) {
        resumen.GoBottom();
        comprueba(toCents(resumen.FieldGet("SDOFINAL").asNumber()) == final,
                  "the summary's closing balance is the statement's");
    }
    fs::remove_all(dir);
    return bench::resultado();
}
