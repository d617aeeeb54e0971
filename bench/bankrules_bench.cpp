// What the bank rules cost on an enciphered company file in the folder given
// (its file system: a disk, or tmpfs such as /dev/shm): a Norma 43 statement
// of 10,000 movements of the bank's account, and 30 rules, 25 direct ones
// and 5 scripts that take about a fifth of the movements between them.
// Figures:
//  1. reading the file plus the rule search over every movement (the match,
//     the entry each rule builds and its checks: the entry object's
//     validation, its accounts' names and balances, the bank check), as
//     the bank-movements page does after loading, without a window; the
//     median of 5 runs (goal: under a second);
//  2. posting all 10,000, each the first of the list in a transaction of
//     its own, as "Importar" does; once, with the balance checked after.
// Checks that every movement is ready (a fifth by scripts), that every one is
// posted and that the bank's balance ends at the statement's final one.
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target bench_bankrules && build/release/bench/bench_bankrules [folder]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "banks/bancos.h"
#include "banks/importacion.h"
#include "banks/norma43.h"
#include "core/round.h"
#include "core/text.h"
#include "scripting/scrconta.h"
#include "bench_checks.h"
#include "bench_company.h"
#include "norma43_writer.h"

using namespace tallyra;
using bench::Servicios;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDirectas = 25;
constexpr int kScripts = 5;
constexpr long long kSaldoInicial = 100000000;  // 1,000,000.00 in cents
const char* const kCuentaBanco = "0200051332";
const char* const kBanco = "5720000001";

// Every fifth movement goes to one of the script rules (bank concepts 101 to
// 105); the others to one of the direct rules (001 to 025).
std::string conceptoDe(long i) {
    return i % 5 == 0 ? bench::EscritorN43::cifras(101 + (i / 5) % kScripts, 3)
                      : bench::EscritorN43::cifras(1 + i % kDirectas, 3);
}

// Answers the balance after the last movement, in cents.
long long escribeExtracto(const fs::path& file, long movimientos) {
    std::ofstream out(file, std::ios::binary);
    bench::EscritorN43 n43(out);
    n43.cabecera("2100", "0418", kCuentaBanco, kSaldoInicial, "TITULAR");
    for (long i = 0; i < movimientos; ++i) {
        const bool sale = i % 3 != 0;
        const long long c = 100 + (i * 37) % 50000;
        const long dia = 1 + i % 28, mes = 1 + (i / 28) % 12;
        const std::string fecha = "24" + bench::EscritorN43::cifras(mes, 2) + bench::EscritorN43::cifras(dia, 2);
        n43.movimiento(fecha, fecha, "02", conceptoDe(i), sale, c,
                       bench::EscritorN43::cifras(i + 1, 10) + bench::EscritorN43::cifras(5678, 12) + "REF " +
                           std::to_string(i));
        n43.concepto("01", "RECIBO " + std::to_string(i) + std::string(30, ' ') + "PROVEEDOR DE PRUEBA SA");
    }
    n43.pie();
    n43.fin();
    return n43.saldo();
}

const char* const kScript =
    "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
    "   LOCAL oAsi := oConta:NuevoAsiento(), cDescrip\r\n"
    "   cDescrip := 'Script ' + AllTrim( Str( oReg:Docum ) )\r\n"
    "   oAsi:cDiario := oReg:Diario\r\n"
    "   oAsi:dFecha := oReg:FechaOp\r\n"
    "   IF oReg:EntSal == 'S'\r\n"
    "      AAdd( oAsi:aApuntes, { '6290000000', cDescrip, 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
    "      AAdd( oAsi:aApuntes, { oReg:CtaContaBco, cDescrip, 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
    "   ELSE\r\n"
    "      AAdd( oAsi:aApuntes, { oReg:CtaContaBco, cDescrip, 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
    "      AAdd( oAsi:aApuntes, { '7590000000', cDescrip, 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
    "   ENDIF\r\n"
    "RETURN oAsi\r\n";

// The company: accounts, the bank, the opening balance that the statement
// starts from, and the rules.
bool genera(Servicios& srv) {
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, TipPyG, TipBalSit, Periodo, AsientoID) VALUES (?, 3, 3, 2024, 0)",
               {Value::integer(TContaServicios::kDBVersion)});
    for (const char* c : {kBanco, "6280000000", "6290000000", "7590000000", "1000000000"})
        db.Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                   Params{Value::text(c), Value::text(std::string("Cuenta ") + c)});
    db.Execute("INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) "
               "VALUES (1, 'Banco', 'ES91', '2100', '0418', '45', ?, ?)",
               Params{Value::text(kCuentaBanco), Value::text(kBanco)});
    db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
               "(900000, '1', '2024-01-01', ?, 'Apertura', 'D', ?), (900000, '1', '2024-01-01', '1000000000', "
               "'Apertura', 'H', ?)",
               Params{Value::text(kBanco), Value::number(kSaldoInicial / 100.0), Value::number(kSaldoInicial / 100.0)});
    for (int i = 1; i <= kDirectas; ++i)
        db.Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, CptoPropio, ContraDebe, "
                   "ContraHaber, DescripDebe, DescripHaber) VALUES (?, ?, 1, ?, '02', ?, '6280000000', '7590000000', "
                   "'Recibo <DOCUMENTO>', '<CONCEPTO1[1]> <REFERENCIA2>')",
                   Params{Value::text("D" + std::to_string(i)), Value::text("Directa " + std::to_string(i)),
                          Value::integer(i), Value::text(bench::EscritorN43::cifras(i, 3))});
    for (int i = 1; i <= kScripts; ++i)
        db.Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, CptoPropio, Script) "
                   "VALUES (?, ?, 2, ?, '02', ?, ?)",
                   Params{Value::text("S" + std::to_string(i)), Value::text("Script " + std::to_string(i)),
                          Value::integer(100 + i), Value::text(bench::EscritorN43::cifras(100 + i, 3)),
                          Value::text(kScript)});
    return db.CommitTrans();
}

double segundos(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    const long movimientos = bench::tamano(10000, 10);
    bench::objetivo("reading 10,000 movements and the rule search over them in under 1000 ms; every one ready "
                    "and posted, the bank's balance then the statement's final one");
    const fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-bankrules-bench";
    bench::nuevaRaiz(dir, TALLYRA_BUILD_DATA_ROOT);
    const fs::path extracto = dir / "extracto.n43";
    const long long saldoFinal = escribeExtracto(extracto, movimientos);
    Servicios srv;
    srv.cUserName = "BENCH";
    srv.setUserReadOnly(false);
    if (!bench::abreOGenera(srv, dir / "Data" / "Bench.db", genera)) {
        std::fprintf(stderr, "cannot make the company\n");
        return 2;
    }
    scripting::registerContaBindings();
    std::printf("statement: %.1f MB, %ld movements; rules: %d direct, %d scripts\n",
                static_cast<double>(fs::file_size(extracto)) / 1e6, movimientos, kDirectas, kScripts);

    ImportacionBancaria imp(srv);
    long correctos = 0, scripts = 0;
    bool cargado = false;
    const double buscar = bench::mide(5, [&] {
        CargaBancaria carga;
        cargado = cargaMovimientos(srv, 1, pathToAnsi(extracto), "1", imp.oRsMain, carga);
        if (!cargado) return;
        imp.Cargado(carga);
        correctos = scripts = 0;
        for (long i = 0; i < imp.oRsMain.RecCount(); ++i) {
            const DataSet::Row& m = imp.oRsMain.viewRow(i);
            correctos += numeroMov(m, mov::ESTADO) == 3;
            scripts += textoMov(m, mov::AUTO)[0] == 'S';
        }
    });
    std::printf("reading + rule search: %8.1f ms (%ld ready, %ld by scripts; %s the goal)\n", buscar, correctos, scripts,
                bench::frente(buscar, 1000));
    bench::comprueba(cargado, "the statement is read");
    bench::comprueba(correctos == movimientos, "every movement is ready to post (" + std::to_string(correctos) + " of " +
                                                   std::to_string(movimientos) + ")");
    bench::comprueba(scripts == (movimientos + 4) / 5, "every fifth movement goes to a script rule");

    const auto a = Clock::now();
    long posted = 0;
    while (imp.oRsMain.RecCount() > 0 && imp.Importa()) ++posted;
    const double post = segundos(a, Clock::now());
    std::printf("posting %ld movements:  %8.1f s (%.0f per second); balance %.2f, the statement's final %.2f\n",
                posted, post, posted / post, imp.nSaldo, saldoFinal / 100.0);
    bench::comprueba(posted == movimientos, "every movement is posted (" + std::to_string(posted) + ")");
    bench::comprueba(toCents(imp.nSaldo) == saldoFinal, "the bank's balance is the statement's final one");
    srv.CerrarEmpresa();
    fs::remove_all(dir);
    return bench::resultado();
}
