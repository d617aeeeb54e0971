// Data set over 100,000 journal-like rows: filling from a query result,
// walking with FieldGet, locating, filtering and ordering.
// Run: build/release/bench/framework/bench_dataset (any build type works).
#include <benchmark/benchmark.h>

#include <string>

#include "core/date.h"
#include "framework/dataset.h"

using namespace tallyra;

namespace {
constexpr long kRows = 100000;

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

void typedStructure(DataSet& ds) {
    ds.SetStructure({{"ID", 'N', 10, 0}, {"ASIENTO", 'N', 10, 0}, {"DIARIO", 'C', 1, 0}, {"FECHA", 'D', 8, 0},
                     {"CUENTA", 'C', 10, 0}, {"CONCEPTO", 'C', 60, 0}, {"TIPO", 'C', 1, 0},
                     {"IMPORTE", 'N', 13, 2}, {"PUNTEO", 'L', 1, 0}});
}

void FillTyped(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        RowSet rs = journalRows();
        DataSet ds;
        typedStructure(ds);
        state.ResumeTiming();
        ds.Fill(std::move(rs));
        benchmark::DoNotOptimize(ds.RecCount());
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
    }
}
BENCHMARK(FillAdopted)->Unit(benchmark::kMillisecond);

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
        for (l.ds.GoTop(); !l.ds.Eof(); l.ds.Skip()) sum += l.ds.FieldGet("IMPORTE").asNumber();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(WalkFieldGet)->Unit(benchmark::kMillisecond);

void LocateLast(benchmark::State& state) {
    Loaded l;
    for (auto _ : state) benchmark::DoNotOptimize(l.ds.Locate("CONCEPTO", Value::text("factura 99999")));
}
BENCHMARK(LocateLast)->Unit(benchmark::kMillisecond);

void FilterAndSort(benchmark::State& state) {
    Loaded l;
    for (auto _ : state) {
        l.ds.SetFilter([](const DataSet::Row& r) { return r[6].asText() == "D"; });
        l.ds.Sort(5);
        benchmark::DoNotOptimize(l.ds.RecCount());
        l.ds.ClearSort();
        l.ds.ClearFilter();
    }
}
BENCHMARK(FilterAndSort)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
