// What the maintenance tools cost on a big book: an enciphered company file
// with 1,000,000 journal lines (500,000 entries over 2,000 accounts and the
// twelve months of the year) and 20,000 invoices. Times the five checks of
// the verification (lines on missing accounts, unbalanced entries, Saldos
// against the lines, missing third parties, compaction), the rebuild of
// Saldos, the local backup copy in blocks of 8 KB, and the upgrade of that
// company (a column added and a table rebuilt, with the copy of its file
// first). Goal: every check and the rebuild in seconds, not minutes, on such
// a book; the copy near the disk's speed. Prints the median of the runs.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_maintenance
//   build/release/bench/bench_maintenance [folder] [lines]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/interaction.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "maintenance/actualiza.h"
#include "maintenance/copias.h"
#include "maintenance/repara.h"
#include "bench_company.h"

using namespace tallyra;
using bench::mide;
using bench::Servicios;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-maintenance-bench";
    const long lineas = argc > 2 ? std::atol(argv[2]) : 1000000;
    bench::nuevaRaiz(dir, TALLYRA_BUILD_DATA_ROOT);
    fs::create_directories(dir / "copias");
    const fs::path file = dir / "Data" / "Grande.db";
    fs::copy_file(dir / "Data" / "General.db", file);

    Servicios srv;
    if (!srv.abre(file)) return 1;
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo) VALUES (13, 2024)");
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) SELECT printf('%d', 4300000000 + i), "
               "'Cuenta ' || i, 'D' FROM n");
    // Two lines per entry; the balance triggers keep Saldos as they go in.
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
               "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) "
               "SELECT i / 2 + 1, '1', printf('2024-%02d-%02d', (i / 2) % 12 + 1, (i / 2) % 28 + 1), "
               "printf('%d', 4300000001 + (i * 7) % 2000), CASE i % 2 WHEN 0 THEN 'D' ELSE 'H' END, "
               "((i / 2) % 997) + 0.25 FROM n",
               {Value::integer(lineas)});
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
               "INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto) SELECT i, 'R', "
               "printf('2024-%02d-10', i % 12 + 1), i % 50 FROM n");
    db.CommitTrans();
    srv.releeConfig();
    std::printf("lines: %lld, balance rows: %lld, file: %.1f MB\n",
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger()),
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Saldos").asInteger()),
                static_cast<double>(fs::file_size(file)) / 1e6);

    auto paso = [&](const char* nombre, const std::function<bool(Reparacion&)>& f) {
        double t = mide(3, [&] {
            Reparacion r(db, 2024);
            f(r);
        });
        std::printf("%-58s %10.1f ms\n", nombre, t);
    };
    paso("orphan lines", [](Reparacion& r) { return r.ApuntesHuerfanos(); });
    paso("unbalanced entries", [](Reparacion& r) { return r.DiariosIncompletos(); });
    paso("Saldos against the lines", [](Reparacion& r) { return r.SaldosCuentas(false); });
    paso("missing third parties", [](Reparacion& r) { return r.Terceros(); });
    paso("Saldos rebuilt", [](Reparacion& r) { return r.RegeneraSaldos(); });
    paso("compaction", [](Reparacion& r) { return r.Compacta(); });

    srv.CerrarEmpresa(false);
    CopiasSeguridad cs(srv);
    const std::string copia = pathToAnsi(dir / "copias" / "Grande.db");
    double t = mide(3, [&] { cs.CopiaLocal(pathToAnsi(file), copia, CopiasSeguridad::Sentido::Salvar); });
    std::printf("%-58s %10.1f ms  (%.0f MB/s)\n", "local backup copy, 8 KB blocks", t,
                static_cast<double>(fs::file_size(file)) / 1e6 / (t / 1000));

    // The upgrade of that company from version 12.
    fs::copy_file(dir / "Data" / "General.db", dir / "Data" / "Defecto.db");
    {
        auto d = srv.NuevaConexion(pathToAnsi(dir / "Data" / "Defecto.db"));
        d->Connect();
        d->Execute("DELETE FROM Actualizaciones");
        d->Execute("INSERT INTO Actualizaciones (Version, Sustituir, SQL) VALUES "
                   "(13, 'EstadoEfectos', 'ALTER TABLE Terceros ADD COLUMN Web VARCHAR(40)')");
    }
    {
        auto c = srv.NuevaConexion(pathToAnsi(file));
        c->Connect();
        c->Execute("UPDATE Config SET Version = 12");
    }
    srv.Conectar();
    Actualizacion a(srv);
    a.ControlEmpresas();
    auto antes = std::chrono::steady_clock::now();
    bool ok = a.ActualizaEmpresas();
    double tu = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - antes).count();
    std::printf("%-58s %10.1f ms  (%s)\n", "upgrade of the company, its backup copy included", tu,
                ok ? "upgraded" : a.cError.c_str());
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
