// Data set over 100,000 journal-like rows: filling from a query result,
// walking with FieldGet, locating, filtering and ordering. Goal: each in
// milliseconds, not seconds. Checks that each one works on every row.
// Run: build/release/bench/framework/bench_dataset (any build type works).
#include <benchmark/benchmark.h>

#include <string>

#include "../bench_checks.h"
#include "core/date.h"
#include "framework/dataset.h"

using namespace tallyra;

namespace {
// Row count that every check compares against; with an even count the filter check expects exactly
// half, since odd and even rows alternate between D and H.
const long kRows = bench::tamano(100000, 10);

// Nine columns per row: ASIENTO is i / 4 + 1, so four consecutive rows share an entry; CUENTA
// cycles over 5000 codes; TIPO is H for even i and D for odd; IMPORTE is (i % 10000) / 4.0, e.g. i
// = 5 gives 1.25.
RowSet journalRows() {
    std::vector<std::vector<Value>> rows;
    rows.reserve(kRows);
    for (long i = 0; i < kRows; ++i)
        rows.push_back({Value::integer(i + 1), Value::integer(i / 4 + 1), Value::text("1"),
                        Value::text("2024-" + std::to_string(1 + i % 12) + "-15"),
                        Value::text("43" + std::to_string(10000000 + i % 5000)),
                        Value::text("Factura " + std::to_string(i)), Value::text(i % 2 ? "D" : "H"),
                        Value::number((i % 10000) / 4.0), Value::integer(i % 2)});
    return RowSet::make({"ID", "ASIENTO", "DIARIO", "FECHA", "CUENTA", "CONCEPTO", "TIPO", "IMPORTE", "PUNTEO"},
                        {"INTEGER", "INTEGER", "VARCHAR(1)", "DATE", "VARCHAR(10)", "VARCHAR(60)", "VARCHAR(1)",
                         "NUMERIC(13,2)", "BOOLEAN"},
                        std::move(rows));
}

// Field types and widths in the same order as the nine result columns; only FillTyped and Loaded
// set them, so FillAdopted measures a fill with no structure declared.
void typedStructure(DataSet& ds) {
    ds.SetStructure({{"ID", 'N', 10, 0}, {"ASIENTO", 'N', 10, 0}, {"DIARIO", 'C', 1, 0}, {"FECHA", 'D', 8, 0},
                     {"CUENTA", 'C', 10, 0}, {"CONCEPTO", 'C', 60, 0}, {"TIPO", 'C', 1, 0},
                     {"IMPORTE", 'N', 13, 2}, {"PUNTEO", 'L', 1, 0}});
}

void FillTyped(benchmark::State& state) {
    for (auto _ : state) {
        // Building the rows and the empty data set is kept out of the timing, so each iteration
        // times only the Fill.
        state.PauseTiming();
        RowSet rs = journalRows();
        DataSet ds;
        typedStructure(ds);
        state.ResumeTiming();
        ds.Fill(std::move(rs));
        benchmark::DoNotOptimize(ds.RecCount());
        bench::comprueba(ds.RecCount() == kRows, "a typed fill holds every row");
    }
}
BENCHMARK(FillTyped)->Unit(benchmark::kMillisecond);

void FillAdopted(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        RowSet rs = journalRows();
        DataSet ds;
        state.ResumeTiming();
        ds.Fill(std::move(rs));
        benchmark::DoNotOptimize(ds.RecCount());
        bench::comprueba(ds.RecCount() == kRows, "an adopted fill holds every row");
    }
}
BENCHMARK(FillAdopted)->Unit(benchmark::kMillisecond);

// Filled once per benchmark, before its loop, so the walking, locating and filtering loops do not
// pay for the fill.
struct Loaded {
    DataSet ds;
    Loaded() {
        typedStructure(ds);
        ds.Fill(journalRows());
    }
};

void WalkFieldGet(benchmark::State& state) {
    Loaded l;
    for (auto _ : state) {
        double sum = 0;
        long n = 0;
        // n counts the rows visited, and sum stays positive because only rows with i a multiple of
        // 10000 carry a zero amount.
        for (l.ds.GoTop(); !l.ds.Eof(); l.ds.Skip(), ++n) sum += l.ds.FieldGet("IMPORTE").asNumber();
        benchmark::DoNotOptimize(sum);
        bench::comprueba(n == kRows && sum > 0, "the walk reads every row");
    }
}
BENCHMARK(WalkFieldGet)->Unit(benchmark::kMillisecond);

void LocateLast(benchmark::State& state) {
    Loaded l;
    // The stored text starts with an upper-case F, so the check passes only if Locate matches
    // regardless of case; RecNo() equal to kRows means the last row, counting from 1.
    const std::string ultima = "factura " + std::to_string(kRows - 1);
    for (auto _ : state) {
        const bool hallada = l.ds.Locate("CONCEPTO", Value::text(ultima));
        benchmark::DoNotOptimize(hallada);
        bench::comprueba(hallada && l.ds.RecNo() == kRows, "the last row is located");
    }
}
BENCHMARK(LocateLast)->Unit(benchmark::kMillisecond);

void FilterAndSort(benchmark::State& state) {
    Loaded l;
    for (auto _ : state) {
        // Column 6 is TIPO; the filter and sort are cleared at the end of each iteration, so every
        // iteration starts again from all rows.
        l.ds.SetFilter([](const DataSet::Row& r) { return r[6].asText() == "D"; });
        l.ds.Sort(5);
        benchmark::DoNotOptimize(l.ds.RecCount());
        bench::comprueba(l.ds.RecCount() == kRows / 2, "the filter keeps the debit half");
        l.ds.ClearSort();
        l.ds.ClearFilter();
    }
}
BENCHMARK(FilterAndSort)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("each operation over 100,000 rows in milliseconds");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return bench::resultado();
}
