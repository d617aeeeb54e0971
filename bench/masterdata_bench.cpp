// What a lookup costs on a big chart: an enciphered company file with 10,000
// accounts and 3,000 third parties, then the account and third-party
// selectors' lists loaded the first time and reloaded in place (the range,
// a column filter and the order kept), and BUSCACUENTA answering a unique
// code prefix and a unique name prefix without a dialog. Goal: a reload
// under 50 ms, so the selector opens at once on every lookup. Prints the
// median of repeated runs. Checks that the lists hold the chart and the
// third parties and that BUSCACUENTA finds both accounts.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_masterdata
//   build/release/bench/bench_masterdata [folder]
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/installation.h"
#include "framework/platform.h"
#include "masterdata/busquedas.h"
#include "masterdata/selectores.h"
#include "bench_checks.h"
#include "bench_company.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
using bench::Servicios;
namespace fs = std::filesystem;

namespace {

const int kCuentas = static_cast<int>(bench::tamano(10000, 50));
const int kTerceros = static_cast<int>(bench::tamano(3000, 3));

}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("a selector's list reloaded in place in under 50 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-masterdata-bench";
    bench::nuevaRaiz(dir, TALLYRA_BUILD_DATA_ROOT);
    fs::path file = dir / "Data" / "Chart.db";
    fs::copy_file(dir / "Data" / "General.db", file);
    Servicios srv;
    if (!srv.abre(file)) return 1;
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo) VALUES (?, 2024)", {Value::integer(TContaServicios::kDBVersion)});
    for (int i = 1; i <= kCuentas; ++i) {
        // Customers, suppliers, expenses and income, with names of their own.
        static const long bases[] = {4300000000, 4000000000, 6290000000, 7050000000};
        long codigo = bases[i % 4] + i;
        db.Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                   Params{Value::text(std::to_string(codigo)), Value::text("Cuenta numero " + std::to_string(i))});
    }
    for (int i = 1; i <= kTerceros; ++i)
        db.Execute("INSERT INTO Terceros (Codigo, Nombre, Cif, Cliente, CuentaCliente) VALUES (?, ?, ?, 1, ?)",
                   Params{Value::integer(i), Value::text("Tercero " + std::to_string(i)),
                          Value::text("#T" + std::to_string(i)), Value::text(std::to_string(4300000000 + i))});
    db.CommitTrans();
    srv.releeConfig();
    std::printf("accounts: %lld, third parties: %lld\n",
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger()),
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Terceros").asInteger()));

    long n = 0;
    double t = mide(11, [&] {
        SelCuentaModelo m;
        m.Recarga(srv);
        n = m.ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "account selector, first load", t, n);
    const long enPlan = static_cast<long>(db.QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger());
    comprueba(n > 0 && n <= enPlan && enPlan >= kCuentas, "the account selector lists the chart");
    SelCuentaModelo m;
    m.Recarga(srv);
    m.SetRango(2);
    m.ds.SetViewFilter([](const DataSet::Row& r) { return r[1].asText().find("1") != std::string::npos; });
    m.ds.Sort(2);
    t = mide(21, [&] {
        m.Recarga(srv);
        n = m.ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows shown; goal 50 ms)\n", "  reloaded in place (range, filter, order kept)", t, n);
    {
        SelCuentaModelo nuevo;
        nuevo.Recarga(srv);
        nuevo.SetRango(2);
        nuevo.ds.SetViewFilter([](const DataSet::Row& r) { return r[1].asText().find("1") != std::string::npos; });
        comprueba(n > 0 && n == nuevo.ds.RecCount(), "the list reloaded in place shows what a new one shows");
    }
    t = mide(11, [&] {
        SelTerceroModelo s;
        s.Recarga(srv);
        n = s.ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "third-party selector, first load", t, n);
    comprueba(n == kTerceros, "the third-party selector lists every third party");
    bool ok = false;
    t = mide(51, [&] {
        std::string c = std::to_string(4000000000LL + (kCuentas - 1) / 4 * 4 + 1), nombre;
        double saldo;
        ok = buscaCuenta(srv, c, nombre, saldo);
    });
    std::printf("%-58s %8.2f ms  (%s)\n", "BUSCACUENTA, unique code prefix", t, ok ? "found" : "not found");
    comprueba(ok, "BUSCACUENTA finds the account by its code");
    t = mide(51, [&] {
        std::string c = "Cuenta numero " + std::to_string(kCuentas - 1), nombre;
        double saldo;
        ok = buscaCuenta(srv, c, nombre, saldo);
    });
    std::printf("%-58s %8.2f ms  (%s)\n", "BUSCACUENTA, unique name prefix", t, ok ? "found" : "not found");
    comprueba(ok, "BUSCACUENTA finds the account by its name");
    srv.CerrarEmpresa();
    fs::remove_all(dir);
    return bench::resultado();
}
