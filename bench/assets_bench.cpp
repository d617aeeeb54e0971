// What the fixed assets cost on a company with 1,000 assets of the four
// methods (types of the delivered table, bought from 2015 to 2024; a tenth
// used more than 8 hours a day, bought from 2021): computing every table, as
// the pure calculation and as the asset dialog fills its table (goal: all of
// them under 50 ms); saving them, each asset with its table in one
// transaction as the dialog saves it; and posting the 2024 amortization, one
// entry per asset in one transaction (goal: under 2 s), then its undo.
// Checks that every table adds up to its base and that the posted entries
// balance.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_assets
//   build/release/bench/bench_assets [folder]
// The company file is made afresh in the folder (default: the system's
// temporary folder) on every run.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/activos.h"
#include "bench_checks.h"
#include "bench_company.h"
#include "core/interaction.h"
#include "core/round.h"
#include "entries/tasientocontable.h"

using namespace tallyra;
using bench::Servicios;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

const int kActivos = static_cast<int>(bench::tamano(1000, 4));

double ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("every table of 1,000 assets calculated in under 50 ms; the year's amortization posted in under "
                    "2000 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-assets-bench";
    bench::nuevaRaiz(dir, TALLYRA_BUILD_DATA_ROOT);
    RecordingInteraction callado;  // a failure is printed below, not shown
    setInteraction(&callado);
    registraAsientoContable();

    const fs::path file = dir / "Data" / "Activos.db";
    fs::copy_file(dir / "Data" / "General.db", file);
    Servicios srv;
    if (!srv.abre(file)) return 1;
    TMyDataSource& db = srv.empresa();
    for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
        db.Execute(std::string("DROP TABLE ") + t);
    db.Execute("INSERT INTO Config (Version, Periodo, FecRangoIni, FecRangoFin) "
               "VALUES (?, 2024, '2024-01-01', '2024-12-31')",
               {Value::integer(TContaServicios::kDBVersion)});
    srv.releeConfig();

    auto tiposDs = srv.DatasetActivosTipo();
    std::vector<TipoActivo> tipos = leeTiposActivo(*tiposDs);
    // The types whose longest life still reaches 2024 from 2015.
    std::vector<TipoActivo> usados;
    for (const TipoActivo& t : tipos)
        if (!t.arrendamiento() && t.perMax >= 10) usados.push_back(t);

    std::mt19937 rnd(44);
    std::vector<DatosActivo> activos;
    std::vector<DatosAmortizacion> datos;
    for (int i = 0; i < kActivos; ++i) {
        const TipoActivo& t = usados[rnd() % usados.size()];
        DatosActivo d;
        d.metodo = 1 + i % 4;
        d.tipo = t.id;
        d.valorCompra = 1000 + (rnd() % 9900000) / 100.0;
        d.valorResidual = d.metodo == 2 ? Round(d.valorCompra / 10, 2) : 0;
        // Twice the hours shorten the life to a few years: those are recent.
        d.horasDia = i % 10 == 0 ? 16 : 8;
        const int desde = d.horasDia > 8 ? 2021 : 2015;
        d.fechaCompra = dayNumber(desde + static_cast<int>(rnd() % static_cast<unsigned>(2025 - desde)),
                                  1 + static_cast<int>(rnd() % 12), 1 + static_cast<int>(rnd() % 28));
        d.anios = t.perMax;
        activos.push_back(d);
        DatosAmortizacion a{d.valorCompra, d.valorResidual, d.fechaCompra, d.metodo, d.anios, d.horasDia,
                            t.coefMax,     t.perMax};
        datos.push_back(a);
    }

    // 1. Every table, as the pure calculation.
    long filas = 0;
    bool cuadra = true;
    auto a = Clock::now();
    for (const DatosAmortizacion& d : datos) {
        TablaAmortizacion t = calculaAmortizacion(d);
        if (!t.ok()) {
            std::printf("refused: %s\n", t.rechazo->mensaje.c_str());
            return 1;
        }
        std::int64_t suma = 0;
        for (const CuotaAmortizacion& c : t.cuotas) suma += toCents(c.importe);
        cuadra &= suma == toCents(d.valorCompra) - toCents(d.valorResidual);
        filas += static_cast<long>(t.cuotas.size());
    }
    const double calculo = ms(a);
    bench::comprueba(cuadra && filas > 0, "every table adds up to its base");

    // 2. Every table as the dialog computes it into its own table; then
    // saved with its asset in one transaction, as the dialog saves it.
    FichaActivo ficha(srv, tipos);
    double enFicha = 0, guardado = 0;
    for (const DatosActivo& d : activos) {
        ficha.Carga(0, false);
        a = Clock::now();
        if (!ficha.Calcula(d).ok()) return 1;
        enFicha += ms(a);
        a = Clock::now();
        if (!db.BeginTrans()) return 1;
        db.Execute("INSERT INTO Activos (Nombre, FechaCompra, ValorCompra, ValorResidual, Tipo, Metodo, Anios, "
                   "HorasDia) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {Value::text("Activo"), Value::date(d.fechaCompra), Value::number(d.valorCompra),
                    Value::number(d.valorResidual), Value::integer(d.tipo), Value::integer(d.metodo),
                    Value::integer(d.anios), Value::integer(d.horasDia)});
        if (!ficha.GuardaTabla(db.LastInsertRowId()) || !db.CommitTrans()) {
            std::printf("save failed\n");
            return 1;
        }
        guardado += ms(a);
    }

    // 3. The year's amortization, and its undo.
    a = Clock::now();
    if (!srv.ActivoGeneraDotEj(dayNumber(2024, 12, 31))) {
        std::printf("posting failed: %s\n", callado.last().c_str());
        return 1;
    }
    const double dotacion = ms(a);
    auto cuenta = [&](const char* sql) { return static_cast<long long>(db.QueryValue(sql).deref().asInteger()); };
    const long long asientos = cuenta("SELECT COUNT(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'M'");
    const long long descuadre = cuenta(
        "SELECT SUM(CASE Tipo WHEN 'D' THEN ROUND(Importe * 100) ELSE -ROUND(Importe * 100) END) FROM Apuntes");
    a = Clock::now();
    if (!srv.ActivoAnulaDotEj()) return 1;
    const double anulacion = ms(a);

    std::printf("assets: %d, table rows: %ld (%lld stored), enciphered: %s\n", kActivos, filas,
                cuenta("SELECT COUNT(*) FROM ActivosApuntes"),
                installation::databasePassword().value_or("").empty() ? "no" : "yes");
    std::printf("%-52s %8.1f ms  (goal 50 ms)\n", "every table, calculated", calculo);
    std::printf("%-52s %8.1f ms\n", "every table, into the dialog's table", enFicha);
    std::printf("%-52s %8.1f ms\n", "every asset and table saved (1,000 transactions)", guardado);
    std::printf("%-52s %8.1f ms  (%lld entries, difference %lld cents; goal 2000 ms)\n",
                "the 2024 amortization posted", dotacion, asientos, descuadre);
    std::printf("%-52s %8.1f ms  (%lld lines left)\n", "its undo", anulacion,
                cuenta("SELECT COUNT(*) FROM Apuntes"));
    bench::comprueba(asientos == kActivos && descuadre == 0, "one balanced amortization entry per asset");
    bench::comprueba(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'M'") == 0, "the undo takes the entries away");
    setInteraction(nullptr);
    return bench::resultado();
}
