// What the file cipher costs: 200,000 rows inserted in one transaction and
// read back, on a plain and on an enciphered file, in rollback-journal and
// in write-ahead-log mode. Prints the times and their ratio (goal: at most
// 1.3). Checks that every row is read back each time. Run by hand, from a
// release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target bench_storage && build/release/bench/bench_storage [folder]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_checks.h"
#include "core/date.h"
#include "storage/datasource.h"

using namespace tallyra;
using Clock = std::chrono::steady_clock;

namespace {

const int kRows = static_cast<int>(tallyra::bench::tamano(200000, 100));

struct Times {
    double insert = 0;
    double read = 0;
    double total() const { return insert + read; }
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

Times once(const std::filesystem::path& file, const std::string& password, bool wal) {
    std::filesystem::remove(file);
    XSQLiteDataSource ds;
    ds.lDateAsString = true;
    ds.lAllowProcessMessages = false;
    ds.lDisplayErrors = false;
    ds.SetPassword(password);
    Times t;
    auto start = Clock::now();
    if (!bench::comprueba(ds.Connect(file.string()), "the file is made")) return t;
    if (wal) ds.UseWriteAheadLog();
    ds.Execute("CREATE TABLE Apuntes(Id INTEGER PRIMARY KEY, Asiento INTEGER, Fecha DATE, Cuenta TEXT, "
               "Concepto TEXT, Importe REAL)");
    ds.BeginTrans();
    const std::int32_t first = dayNumber(2024, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        ds.Execute("INSERT INTO Apuntes(Asiento, Fecha, Cuenta, Concepto, Importe) VALUES(?, ?, ?, ?, ?)",
                   Params{Value::integer(i / 4), Value::date(first + i % 366), Value::text(std::to_string(4300000000 + i % 997)),
                          Value::text("Factura n. " + std::to_string(i)), Value::number((i % 10007) * 1.25)});
    }
    ds.CommitTrans();
    auto inserted = Clock::now();
    ds.Disconnect();
    if (!ds.Connect()) return t;
    Rows rows = ds.QueryArray("SELECT * FROM Apuntes");
    auto read = Clock::now();
    bench::comprueba(rows.size() == static_cast<std::size_t>(kRows),
                     "every row is read back (" + std::to_string(rows.size()) + " of " + std::to_string(kRows) + ")");
    t.insert = seconds(start, inserted);
    t.read = seconds(inserted, read);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("the enciphered file at most 1.3 times the plain file's time");
    std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "tallyra-bench.db";
    for (bool wal : {false, true}) {
        // Alternating rounds, best of three each, so both see the same machine.
        Times plain, ciphered;
        for (int round = 0; round < 3; ++round) {
            Times p = once(file, "", wal);
            Times c = once(file, "Bench-Clave13", wal);
            if (round == 0 || p.total() < plain.total()) plain = p;
            if (round == 0 || c.total() < ciphered.total()) ciphered = c;
        }
        std::printf("%s, rows: %d (best of 3)\n", wal ? "write-ahead log" : "rollback journal", kRows);
        std::printf("  plain:       insert %.3f s  read %.3f s  total %.3f s\n", plain.insert, plain.read, plain.total());
        std::printf("  enciphered:  insert %.3f s  read %.3f s  total %.3f s\n", ciphered.insert, ciphered.read,
                    ciphered.total());
        std::printf("  ratio:       insert %.2fx  read %.2fx  total %.2fx (goal <= 1.3)\n", ciphered.insert / plain.insert,
                    ciphered.read / plain.read, ciphered.total() / plain.total());
    }
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + s);
    return bench::resultado();
}
