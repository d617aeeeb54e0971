// What the maintenance tools cost on a big book: an enciphered company file
// with 1,000,000 journal lines (500,000 entries over 2,000 accounts and the
// twelve months of the year) and 20,000 invoices. Times the five checks of
// the verification (lines on missing accounts, unbalanced entries, Saldos
// against the lines, missing third parties, compaction), the rebuild of
// Saldos, the books' checker of every rule, the local backup copy in blocks
// of 8 KB, and the upgrade of that company (a column added and a table
// rebuilt, with the copy of its file first). Goal: every check and the rebuild in seconds, not minutes, on such
// a book; the copy near the disk's speed. Prints the median of the runs.
// One line on an account outside the chart (its entry thereby unbalanced) is
// planted for the checks to find, and the invoices name no third party;
// checks that each finding is made, that the rebuilt balances agree with the
// lines, that the copy is whole and that the company is upgraded.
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
#include "services/comprobacion.h"
#include "bench_checks.h"
#include "bench_company.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
using bench::Servicios;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-maintenance-bench";
    const long lineas = argc > 2 ? std::atol(argv[2]) : bench::tamano(1000000, 100);
    const long cuentas = bench::tamano(2000, 10), facturas = bench::tamano(20000, 10);
    bench::objetivo("every check and the rebuild of 1,000,000 lines in seconds, not minutes; the copy near the "
                    "disk's speed");
    bench::nuevaRaiz(dir, TALLYRA_BUILD_DATA_ROOT);
    fs::create_directories(dir / "copias");
    const fs::path file = dir / "Data" / "Grande.db";
    fs::copy_file(dir / "Data" / "General.db", file);

    Servicios srv;
    if (!srv.abre(file)) return 1;
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo) VALUES (?, 2024)", {Value::integer(TContaServicios::kDBVersion)});
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) SELECT printf('%d', 4300000000 + i), "
               "'Cuenta ' || i, 'D' FROM n",
               {Value::integer(cuentas)});
    // Two lines per entry; the balance triggers keep Saldos as they go in.
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
               "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) "
               "SELECT i / 2 + 1, '1', printf('2024-%02d-%02d', (i / 2) % 12 + 1, (i / 2) % 28 + 1), "
               "printf('%d', 4300000001 + (i * 7) % ?), CASE i % 2 WHEN 0 THEN 'D' ELSE 'H' END, "
               "((i / 2) % 997) + 0.25 FROM n",
               {Value::integer(lineas), Value::integer(cuentas)});
    // What the checks must find: a line on an account outside the chart,
    // alone in its entry.
    db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) "
               "VALUES (?, '1', '2024-06-30', '9999999999', 'D', 10)",
               {Value::integer(lineas / 2 + 2)});
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto) SELECT i, 'R', "
               "printf('2024-%02d-10', i % 12 + 1), i % 50 FROM n",
               {Value::integer(facturas)});
    db.CommitTrans();
    srv.releeConfig();
    auto cuenta = [&](const char* sql) { return static_cast<long long>(db.QueryValue(sql).asInteger()); };
    const long long saldos = cuenta("SELECT COUNT(*) FROM Saldos");
    std::printf("lines: %lld, balance rows: %lld, file: %.1f MB\n", cuenta("SELECT COUNT(*) FROM Apuntes"), saldos,
                static_cast<double>(fs::file_size(file)) / 1e6);

    // Each step timed; what it answered the last time against what it must.
    auto paso = [&](const char* nombre, bool debe, const std::function<bool(Reparacion&)>& f) {
        bool hallado = !debe;
        double t = mide(3, [&] {
            Reparacion r(db, 2024);
            hallado = f(r);
        });
        std::printf("%-58s %10.1f ms\n", nombre, t);
        comprueba(hallado == debe, std::string(nombre) + (debe ? ": nothing found" : ": something found"));
    };
    paso("orphan lines", true, [](Reparacion& r) { return r.ApuntesHuerfanos(); });
    paso("unbalanced entries", true, [](Reparacion& r) { return r.DiariosIncompletos(); });
    paso("Saldos against the lines", false, [](Reparacion& r) { return r.SaldosCuentas(false); });
    paso("missing third parties", true, [](Reparacion& r) { return r.Terceros(); });
    paso("Saldos rebuilt", true, [](Reparacion& r) { return r.RegeneraSaldos(); });
    comprueba(cuenta("SELECT COUNT(*) FROM Saldos") == saldos, "the rebuilt Saldos has a row per account and month");
    paso("  then against the lines", false, [](Reparacion& r) { return r.SaldosCuentas(false); });
    paso("compaction", false, [](Reparacion& r) { return r.Compacta(); });
    // The books' checker, which the table import and the reassignment run
    // twice (before and after their work): the planted line is among what
    // it names.
    {
        std::vector<FaltaLibros> faltas;
        const double tc = mide(3, [&] { faltas = compruebaReglas(db); });
        std::printf("%-58s %10.1f ms  (%zu breaches)\n", "the books' checker, whole book", tc, faltas.size());
        bool cuadre = false;
        for (const FaltaLibros& f : faltas) cuadre = cuadre || f.regla == ReglaLibros::Cuadre;
        comprueba(cuadre, "the books' checker names the unbalanced entry");
    }

    srv.CerrarEmpresa(false);
    CopiasSeguridad cs(srv);
    const std::string copia = pathToAnsi(dir / "copias" / "Grande.db");
    bool copiada = false;
    double t = mide(3, [&] { copiada = cs.CopiaLocal(pathToAnsi(file), copia, CopiasSeguridad::Sentido::Salvar); });
    std::printf("%-58s %10.1f ms  (%.0f MB/s)\n", "local backup copy, 8 KB blocks", t,
                static_cast<double>(fs::file_size(file)) / 1e6 / (t / 1000));
    comprueba(copiada && fs::file_size(ansiToPath(copia)) == fs::file_size(file), "the copy is the whole file");

    // The upgrade of that company from the version before the program's.
    const int version = TContaServicios::kDBVersion;
    fs::copy_file(dir / "Data" / "General.db", dir / "Data" / "Defecto.db");
    {
        auto d = srv.NuevaConexion(pathToAnsi(dir / "Data" / "Defecto.db"));
        d->Connect();
        d->Execute("DELETE FROM Actualizaciones");
        d->Execute("INSERT INTO Actualizaciones (Version, Sustituir, SQL) VALUES "
                   "(?, 'EstadoEfectos', 'ALTER TABLE Terceros ADD COLUMN Web VARCHAR(40)')",
                   {Value::integer(version)});
    }
    {
        auto c = srv.NuevaConexion(pathToAnsi(file));
        c->Connect();
        c->Execute("UPDATE Config SET Version = ?", {Value::integer(version - 1)});
    }
    srv.Conectar();
    Actualizacion a(srv);
    a.ControlEmpresas();
    auto antes = std::chrono::steady_clock::now();
    bool ok = a.ActualizaEmpresas();
    double tu = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - antes).count();
    std::printf("%-58s %10.1f ms  (%s)\n", "upgrade of the company, its backup copy included", tu,
                ok ? "upgraded" : a.cError.c_str());
    comprueba(ok, "the company is upgraded: " + a.cError);
    {
        auto c = srv.NuevaConexion(pathToAnsi(file));
        c->Connect();
        comprueba(c->QueryValue("SELECT Version FROM Config").asInteger() == version &&
                      c->QueryValue("SELECT COUNT(*) FROM pragma_table_info('Terceros') WHERE name = 'Web'")
                              .asInteger() == 1,
                  "the company is at the program's version, with the upgrade's column");
    }
    fs::remove_all(dir);
    return bench::resultado();
}
