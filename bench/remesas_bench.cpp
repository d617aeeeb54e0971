// What remittances cost on a big company: an enciphered company file with
// 500,000 journal lines of 2024 and 2,000 customer receipts waiting in the
// portfolio plus 2,000 supplier transfers. Then, a few rounds on a fresh copy
// of it: creating and loading a collection remittance of the 2,000 receipts
// and sending it (2,000 effect changes, each with its entry, in one
// transaction; goal: under 10 s), and a transfer remittance of the 2,000
// payments sent and written as a Norma 34-14 file (goal for the file: under
// 1 s). Prints the median of the rounds. Checks that both remittances are
// sent with every item in them and that the transfer file is written.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_remesas
//   build/release/bench/bench_remesas [folder]
// The company file is kept in the folder (default: the system's temporary
// folder) and reused by later runs; delete it to generate it again.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_checks.h"
#include "bench_company.h"
#include "core/date.h"
#include "core/interaction.h"
#include "portfolio/tefectooper.h"
#include "portfolio/tremesa.h"

using namespace tallyra;
using bench::Servicios;
namespace fs = std::filesystem;

namespace {

const int kLines = static_cast<int>(bench::tamano(500000, 1000));
const int kEfectos = static_cast<int>(bench::tamano(2000, 4));

bool genera(Servicios& srv) {
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo, FecRangoIni, FecRangoFin, AsientoID) "
               "VALUES (?, 2024, '2024-01-01', '2024-12-31', 0)",
               {Value::integer(TContaServicios::kDBVersion)});
    bench::Libro libro;
    libro.lineas = kLines;
    libro.desde = dayNumber(2024, 1, 1);
    libro.hasta = dayNumber(2024, 12, 31);
    int asiento = bench::generaLibro(db, libro);
    db.Execute("INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta, SufRem) "
               "VALUES (1, 'Banco', 'ES91', '2100', '0418', '45', '0200051332', '5720000001', '001')");
    db.Execute("INSERT INTO Terceros (Codigo, Nombre, Cif, Direccion, Poblacion, CodPostal, Provincia, BcoIban, "
               "BcoCod, BcoSuc, BcoDC, BcoCta, Swift) VALUES (1, 'Proveedor de prueba, S.L.', 'B12345678', "
               "'Calle Mayor, 1', 'Madrid', '28001', 'Madrid', 'ES76', '2077', '0024', '00', '3102575766', "
               "'CVALESVVXXX')");
    for (int i = 0; i < kEfectos; ++i) {
        for (bool cobro : {true, false}) {
            ++asiento;
            const std::string cuenta = std::to_string((cobro ? 4300000001L : 4000000001L) + i % (cobro ? 1000 : 200));
            const Params p{Value::integer(asiento), Value::text(cuenta), Value::text(cobro ? "D" : "H"),
                           Value::number(100 + i), Value::integer(cobro ? 6 : 2), Value::integer(cobro ? 1 : 0),
                           Value::integer(cobro ? 0 : 1)};
            db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, FPagoID, "
                       "FecVencim, EstadoID, TerceroID) VALUES (?1, '1', '2024-03-01', ?2, 'Factura', ?3, ?4, 1, ?5, "
                       "'2024-04-01', ?6, NULLIF(?7, 0))",
                       p);
            db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva) "
                       "VALUES (?, '1', '2024-03-01', ?, 'Factura', ?, ?, 1)",
                       {Value::integer(asiento), Value::text(cobro ? "7000000001" : "6000000001"),
                        Value::text(cobro ? "H" : "D"), Value::number(100 + i)});
        }
    }
    db.Execute("UPDATE Config SET AsientoID = ?", {Value::integer(asiento)});
    return db.CommitTrans();
}

}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("a collection remittance of 2,000 receipts created and sent in under 10000 ms; the transfer file "
                    "of 2,000 payments in under 1000 ms");
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "tallyra-bench-remesas";
    bench::preparaRaiz(TALLYRA_BUILD_DATA_ROOT, dir);
    registraCartera();
    const fs::path base =
        dir / "Data" / (bench::reducido() ? "Remesas-" + std::to_string(kEfectos) + ".db" : std::string("Remesas.db"));
    {
        Servicios srv;
        if (!bench::abreOGenera(srv, base, genera)) {
            std::fprintf(stderr, "cannot open or generate %s\n", base.string().c_str());
            return 1;
        }
    }
    const fs::path trabajo = dir / "Data" / "Trabajo.db";
    const int rondas = 3;
    std::vector<double> envios, ficheros;
    for (int i = 0; i < rondas; ++i) {
        fs::copy_file(base, trabajo, fs::copy_options::overwrite_existing);
        Servicios srv;
        if (!srv.abre(trabajo)) return 1;
        bool enviada = false, escrita = false;
        envios.push_back(bench::mide(1, [&] {
            srv.NuevaRemesa(1, dayNumber(2024, 4, 1), 1);
            auto r = srv.CargaRemesa(1);
            enviada = r->Enviar(dayNumber(2024, 5, 2));
            if (!enviada) std::fprintf(stderr, "Enviar: %s\n", r->cError.c_str());
        }));
        auto enRemesa = [&](int remesa) {
            return static_cast<long>(
                srv.empresa().QueryValue("SELECT COUNT(*) FROM Apuntes WHERE RemesaID = ?", {Value::integer(remesa)})
                    .asInteger());
        };
        bench::comprueba(enviada && enRemesa(1) == kEfectos, "the collection remittance is sent with every receipt");
        srv.NuevaRemesa(5, dayNumber(2024, 4, 1), 1);
        auto t = srv.CargaRemesa(2);
        const bool transferida = t->Enviar(dayNumber(2024, 5, 2));
        if (!transferida) std::fprintf(stderr, "Enviar: %s\n", t->cError.c_str());
        bench::comprueba(transferida && enRemesa(2) == kEfectos, "the transfer remittance is sent with every payment");
        const fs::path remesa = dir / "Remesa.txt";
        fs::remove(remesa);
        ficheros.push_back(bench::mide(1, [&] {
            escrita = t->ExportTransfer(remesa.string(), dayNumber(2024, 6, 3), false);
            if (!escrita) std::fprintf(stderr, "ExportTransfer: %s\n", t->cError.c_str());
        }));
        bench::comprueba(escrita && fs::exists(remesa) && fs::file_size(remesa) > 0, "the transfer file is written");
    }
    std::sort(envios.begin(), envios.end());
    std::sort(ficheros.begin(), ficheros.end());
    const double envio = envios[rondas / 2], fichero = ficheros[rondas / 2];
    std::printf("collection remittance of %d receipts created, loaded and sent: %.0f ms (goal < 10000)\n", kEfectos,
                envio);
    std::printf("transfer file of %d payments: %.1f ms (goal < 1000)\n", kEfectos, fichero);
    fs::remove(trabajo);
    return bench::resultado();
}
