// What the table exchange and the Conta Plus import cost on a big book. An
// enciphered company file with 300,000 journal lines (about 110,000 entries
// over 1,200 accounts): the export of Apuntes as XML and as fixed-width
// text, and its import back over the same rows with "Actualizar registros
// existentes" (file read into the scratch database, integrity rules with
// their references, merge with the balance triggers). Then a Conta Plus
// journal of 20,000 entries (50,000 records, half of the entries invoices) written
// as dBase tables: reading them, the journal check and the import through
// the entry and invoice objects. Goal: each step in seconds, not minutes;
// the XML import of the 300,000 lines in under 30 s and 300 MB of peak
// memory (the process's, from the import's start). Prints the median of
// the runs. Checks that each export writes every line, that both imports
// succeed with the lines and balances as they were, that the peak memory
// of the XML import stays within its bound, and that the Conta Plus
// journal passes its checks and comes in whole.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_impexp
//   build/release/bench/bench_impexp [folder] [lines] [entries]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_checks.h"
#include "bench_company.h"
#include "core/interaction.h"
#include "framework/dbfdataset.h"
#include "maintenance/contaplus.h"
#include "maintenance/impexp.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
using bench::Servicios;
namespace fs = std::filesystem;

namespace {

struct Campo {
    const char* nombre;
    char tipo;
    int len, dec;
};

// A dBase table of the fields and rows given (values already as text).
void dbf(const fs::path& f, const std::vector<Campo>& campos, const std::vector<std::vector<std::string>>& filas) {
    std::size_t recLen = 1;
    for (const Campo& c : campos) recLen += static_cast<std::size_t>(c.len);
    const std::size_t headerLen = 32 + 32 * campos.size() + 1;
    std::string b(32, '\0');
    b[0] = 3;
    auto put = [&b](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(4, static_cast<std::uint32_t>(filas.size()), 4);
    put(8, static_cast<std::uint32_t>(headerLen), 2);
    put(10, static_cast<std::uint32_t>(recLen), 2);
    for (const Campo& c : campos) {
        std::string d(32, '\0');
        std::string n = c.nombre;
        std::copy(n.begin(), n.end(), d.begin());
        d[11] = c.tipo;
        d[16] = static_cast<char>(c.len);
        d[17] = static_cast<char>(c.dec);
        b += d;
    }
    b += '\x0D';
    for (const auto& fila : filas) {
        b += ' ';
        for (std::size_t i = 0; i < campos.size(); ++i) {
            std::string v = i < fila.size() ? fila[i] : std::string();
            if (campos[i].tipo == 'N') v.insert(0, static_cast<std::size_t>(campos[i].len) - std::min(v.size(), static_cast<std::size_t>(campos[i].len)), ' ');
            v.resize(static_cast<std::size_t>(campos[i].len), ' ');
            b += v;
        }
    }
    b += '\x1A';
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << b;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-impexp-bench";
    const int lineas = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(bench::tamano(300000, 2500));
    const int asientos = argc > 3 ? std::atoi(argv[3]) : static_cast<int>(bench::tamano(20000, 10));
    constexpr double kPicoMb = 300;
    bench::objetivo("each step in seconds, not minutes; the XML import of 300,000 lines in under 30000 ms and " +
                    std::to_string(static_cast<int>(kPicoMb)) + " MB of peak memory");
    bench::nuevaRaiz(dir, TALLYRA_BUILD_DATA_ROOT);
    const fs::path file = dir / "Data" / "Grande.db";
    Servicios srv;
    if (!bench::abreOGenera(srv, file, [&](Servicios& s) {
            TMyDataSource& db = s.empresa();
            db.BeginTrans();
            db.Execute("INSERT INTO Config (Version, Periodo) VALUES (?, 2024)",
                       {Value::integer(TContaServicios::kDBVersion)});
            bench::Libro l;
            l.lineas = lineas;
            l.desde = dayNumber(2024, 1, 1);
            l.hasta = dayNumber(2024, 12, 31);
            bench::generaLibro(db, l);
            db.CommitTrans();
            return true;
        }))
        return 1;
    setenv("TEMP", (dir / "tmp").c_str(), 1);
    fs::create_directories(dir / "tmp");
    TMyDataSource& db = srv.empresa();
    auto cuenta = [&](const char* sql) { return static_cast<long long>(db.QueryValue(sql).deref().asInteger()); };
    const long long filas = cuenta("SELECT COUNT(*) FROM Apuntes");
    // The books as they must stay: the lines' sums per account and the balances.
    const char* kSumas = "SELECT SUM(CAST(round(Importe * 100) AS INTEGER) * (CASE Tipo WHEN 'D' THEN 1 ELSE -1 END) "
                         "* (length(Cuenta) + ID % 7)) FROM Apuntes";
    const char* kSaldos = "SELECT SUM(CAST(round(Debe * 100) AS INTEGER)) * 3 + SUM(CAST(round(Haber * 100) AS INTEGER)) "
                          "FROM Saldos";
    const long long sumas = cuenta(kSumas), saldos = cuenta(kSaldos);
    auto igual = [&](const char* que) {
        comprueba(cuenta("SELECT COUNT(*) FROM Apuntes") == filas && cuenta(kSumas) == sumas &&
                      cuenta(kSaldos) == saldos,
                  std::string(que) + ": the lines and balances are as they were");
    };

    ImpExp ie(srv);
    const std::string xml = (dir / "apuntes.xml").string(), txt = (dir / "apuntes.txt").string();
    const std::string escritas = "Fin exportaci\xF3n tabla: Apuntes (" + std::to_string(filas) + " registros)";
    auto exporta = [&](const char* nombre, FormatoImpExp formato, const std::string& f) {
        const double t = mide(3, [&] {
            ie.cLog.clear();
            ie.Exporta({"Apuntes"}, formato, true, f);
        });
        std::printf("export Apuntes %s: %.0f ms\n", nombre, t);
        comprueba(ie.cLog.find(escritas) != std::string::npos, std::string("the ") + nombre + " export writes every line");
    };
    exporta("XML", FormatoImpExp::Xml, xml);
    exporta("text", FormatoImpExp::Texto, txt);

    bench::reiniciaPico();
    const double tXml = mide(1, [&] {
        ie.cLog.clear();
        ie.Importa({"Apuntes"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml);
    });
    const double pico = bench::picoMemoriaMb();
    std::printf("import Apuntes XML (replace): %.0f ms, peak memory %.0f MB (goal %.0f MB)\n", tXml, pico, kPicoMb);
    if (!ie.lExito) std::printf("%s\n", ie.cLog.substr(0, 4000).c_str());
    comprueba(ie.lExito, "the XML import succeeds");
    // A sanitizer's own bookkeeping is most of an instrumented build's memory.
    comprueba(pico > 0 && (bench::instrumentado() || pico < kPicoMb), "the XML import's peak memory is within its bound");
    igual("after the XML import");
    const double tTxt = mide(1, [&] {
        ie.cLog.clear();
        ie.Importa({"Apuntes"}, FormatoImpExp::Texto, ActualizacionImpExp::Descartar, txt);
    });
    std::printf("import Apuntes text (ignore): %.0f ms\n", tTxt);
    if (!ie.lExito) std::printf("%s\n", ie.cLog.substr(0, 4000).c_str());
    comprueba(ie.lExito, "the text import succeeds");
    igual("after the text import");
    std::printf("XML %.1f MB, text %.1f MB\n", static_cast<double>(fs::file_size(xml)) / 1e6,
                static_cast<double>(fs::file_size(txt)) / 1e6);

    // Conta Plus: a journal of plain entries and received invoices.
    const fs::path cp = dir / "contaplus";
    dbf(cp / "Emp" / "Empresa.dbf", {{"COD", 'C', 2, 0}, {"NOMBRE", 'C', 40, 0}, {"EJERCICIO", 'N', 4, 0}},
        {{"01", "Bench", "2024"}});
    std::vector<std::vector<std::string>> sub{{"6000001", "Compras"}, {"4720000021", "IVA"}, {"57200", "Banco"}};
    for (int i = 1; i <= 200; ++i) sub.push_back({std::to_string(4000000 + i), "Proveedor " + std::to_string(i)});
    dbf(cp / "Emp01" / "SubCta.dbf",
        {{"COD", 'C', 12, 0}, {"TITULO", 'C', 40, 0}, {"NIF", 'C', 15, 0}, {"DOMICILIO", 'C', 40, 0},
         {"POBLACION", 'C', 30, 0}, {"PROVINCIA", 'C', 20, 0}, {"CODPOSTAL", 'C', 5, 0}},
        sub);
    std::vector<std::vector<std::string>> dia;
    for (int a = 1; a <= asientos; ++a) {
        char fecha[16];
        std::snprintf(fecha, sizeof fecha, "2024%02d%02d", a % 12 + 1, a % 28 + 1);
        const std::string n = std::to_string(a), prov = std::to_string(4000000 + a % 200 + 1);
        if (a % 2) {
            dia.push_back({n, fecha, "6000001", "Compra", "100.00", "0.00", "0", "0.00", "0.00", "0.00"});
            dia.push_back({n, fecha, "4720000021", "IVA", "21.00", "0.00", n, "21.00", "0.00", "100.00"});
            dia.push_back({n, fecha, prov, "Compra", "0.00", "121.00", "0", "0.00", "0.00", "0.00"});
        } else {
            dia.push_back({n, fecha, prov, "Pago", "121.00", "0.00", "0", "0.00", "0.00", "0.00"});
            dia.push_back({n, fecha, "57200", "Pago", "0.00", "121.00", "0", "0.00", "0.00", "0.00"});
        }
    }
    dbf(cp / "Emp01" / "Diario.dbf",
        {{"ASIEN", 'N', 6, 0}, {"FECHA", 'D', 8, 0}, {"SUBCTA", 'C', 12, 0}, {"CONCEPTO", 'C', 25, 0},
         {"EURODEBE", 'N', 16, 2}, {"EUROHABER", 'N', 16, 2}, {"FACTURA", 'N', 8, 0}, {"IVA", 'N', 5, 2},
         {"RECEQUIV", 'N', 5, 2}, {"BASEEURO", 'N', 16, 2}, {"SERIE", 'C', 1, 0}, {"DOCUMENTO", 'C', 10, 0}},
        dia);
    ImportacionContaPlus imp(srv);
    imp.cCarpeta = cp.string();
    std::string leida;
    std::printf("read the journal (%zu records): %.0f ms\n", dia.size(), mide(3, [&] {
                    leida = imp.LeeEmpresas();
                    if (leida.empty()) leida = imp.AbreEmpresa(0);
                }));
    comprueba(leida.empty() && imp.aDiario.size() == dia.size(), "the Conta Plus journal is read whole: " + leida);
    imp.aIvaSopTab.push_back({21, 0, 6});
    std::printf("ledger and journal checks: %.0f ms\n", mide(3, [&] {
                    imp.CompruebaMayor();
                    imp.CompruebaDiario();
                }));
    comprueba(imp.nCheckMayor == 1 && imp.nCheckDiario == 1, "the Conta Plus ledger and journal pass their checks");
    ScopedRecordingInteraction ui;
    const long long antes = cuenta("SELECT COUNT(*) FROM Apuntes"), facturas = cuenta("SELECT COUNT(*) FROM Facturas");
    bool importado = false;
    const double tImporta = mide(1, [&] { importado = imp.Importa(); });
    std::printf("import %d entries: %.0f ms\n", asientos, tImporta);
    if (!ui.last().empty()) std::printf("  it said: %s\n", ui.last().c_str());
    comprueba(importado && cuenta("SELECT COUNT(*) FROM Apuntes") == antes + static_cast<long long>(dia.size()) &&
                  cuenta("SELECT COUNT(*) FROM Facturas") == facturas + (asientos + 1) / 2,
              "every Conta Plus entry comes in, the purchases as invoices");
    return bench::resultado();
}
