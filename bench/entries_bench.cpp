// What saving entries and reading the ledger cost on an enciphered company
// file in the folder given (its file system: a disk, or tmpfs such as
// /dev/shm), side by side with plain SQLite on the same file system in the
// same run. Figures:
//  1. plain SQLite (no cipher, the company connection's settings) in the
//     company files' journal mode (write-ahead log), in rounds that
//     alternate with those of 2, two ways: four-row transactions into a
//     bare table (no index, no trigger; and, for information, in
//     rollback-journal mode), and transactions doing a save's SQL work on
//     the company's own schema (same rows, indexes and balance triggers):
//     transactions per second;
//  2. 10,000 four-line entries saved through the entry object, each in its
//     own transaction (validation, number, withholding and cash-basis
//     steps, lines): entries per second and their ratio to both of 1
//     (goals: at least 80 % of plain SQLite; at least 1,500 entries/s on
//     tmpfs);
//  3. 10,000 entries saved in one transaction: lines per second (goal: at
//     least 20,000);
//  4. the file filled up to 1,000,000 journal lines through Execute in one
//     transaction: microseconds per line;
//  5. with those lines, a trial balance of every account from the monthly
//     balances (BalComprobacion; goal: under 0.1 s) and one account's
//     statement for the year (DatasetExtracto; goal: under 0.05 s) for a
//     customer account and, for information, for the busiest bank account;
// and, for information, loading one entry with its accounts' balances.
// Checks that every entry is saved with its lines, that the file holds the
// lines it was filled to, and that the reads answer them.
// With TALLYRA_BENCH_SOLO_GRABAR set it stops after 1 and 2.
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target bench_entries && build/release/bench/bench_entries [folder [PRAGMA...]]
// Statements given after the folder (such as "PRAGMA synchronous=NORMAL")
// run on the company connection first, to weigh other storage settings.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "framework/dataset.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "bench_checks.h"
#include "bench_company.h"
#include "services/sqlitecontaservicios.h"

using namespace tallyra;
using bench::comprueba;
using bench::Servicios;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const int kEntradas = static_cast<int>(bench::tamano(10000, 40));
const int kLineasTotales = static_cast<int>(bench::tamano(1000000, 1000));
const int kClientes = static_cast<int>(bench::tamano(1000, 20));
constexpr int kBancos = 5;
constexpr int kRepeticiones = 20;

double segundos(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string cliente(int i) { return std::to_string(4300000001LL + i % kClientes); }
std::string banco(int i) { return std::to_string(5720000001LL + i % kBancos); }

// A company file made from the template as company creation makes it, with
// a thousand customers and five banks.
fs::path nuevaEmpresa(const fs::path& root) {
    fs::path file = root / "Data" / "Bench.db";
    fs::copy_file(root / "Data" / "General.db", file, fs::copy_options::overwrite_existing);
    TSqliteContaServicios srv;
    auto ds = srv.NuevaConexion(pathToAnsi(file));
    if (!ds->Connect()) return {};
    ds->BeginTrans();
    for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
        ds->Execute(std::string("DROP TABLE ") + t);
    ds->Execute("INSERT INTO Config (Version, TipPyG, TipBalSit, Periodo, AsientoID, CtaRetenRec, CtaRetenEmi) "
                "VALUES (?, 3, 3, 2024, 0, '4751000000', '4730000000')",
                {Value::integer(TContaServicios::kDBVersion)});
    for (int i = 0; i < kClientes; ++i)
        ds->Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                    Params{Value::text(cliente(i)), Value::text("Cliente " + std::to_string(i + 1))});
    for (int i = 0; i < kBancos; ++i)
        ds->Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                    Params{Value::text(banco(i)), Value::text("Banco " + std::to_string(i + 1))});
    ds->CommitTrans();
    ds->Execute("VACUUM");
    ds->Disconnect();
    return file;
}

// A sale collected at once: customer, sales, VAT and bank.
void lineas(TAsientoContable& a, int i) {
    double base = 100 + (i % 977);
    double iva = base * 0.21;
    a.AddLinea({cliente(i), "Factura " + std::to_string(i), "D", base + iva - 0.01});
    a.AddLinea({"7000000000", "Factura " + std::to_string(i), "H", base});
    a.AddLinea({"4770000000", "Factura " + std::to_string(i), "H", iva});
    a.AddLinea({banco(i), "Cobro factura " + std::to_string(i), "D", 0.01});
}

std::int32_t fechaDe(int i) { return dayNumber(2024, 1, 1) + (i * 7) % 366; }

template <class F>
double mejor(F&& f) {
    double best = 1e9;
    for (int r = 0; r < kRepeticiones; ++r) {
        auto a = Clock::now();
        f();
        best = std::min(best, segundos(a, Clock::now()));
    }
    return best;
}

// The settings the program gives a company connection (besides its journal
// mode): plain SQLite runs with the same ones.
constexpr const char* kAjustes =
    "PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; PRAGMA recursive_triggers=ON; "
    "PRAGMA cache_size=-65536; PRAGMA journal_size_limit=67108864;";

// A plain SQLite file (no cipher) in `dir`, in the journal mode given and
// with the company connection's settings; removed with its companions at
// the end. `cronometra` times `n` transactions made by `una(i)`, numbered on
// from the last call's.
class FicheroPlano {
public:
    FicheroPlano(const fs::path& file, const std::string& journalMode) : file_(file) {
        borra();
        sqlite3_open(file_.c_str(), &db_);
        const std::string pragmas = "PRAGMA journal_mode=" + journalMode + "; " + kAjustes;
        sqlite3_exec(db_, pragmas.c_str(), nullptr, nullptr, nullptr);
    }
    FicheroPlano(const FicheroPlano&) = delete;
    FicheroPlano& operator=(const FicheroPlano&) = delete;
    ~FicheroPlano() {
        for (sqlite3_stmt* st : sentencias_) sqlite3_finalize(st);
        sqlite3_close(db_);
        borra();
    }

protected:
    sqlite3_stmt* prepara(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "plain prepare: %s\n", sqlite3_errmsg(db_));
        sentencias_.push_back(st);
        return st;
    }
    template <class F>
    double cronometra(int n, F&& una) {
        auto t0 = Clock::now();
        for (int end = hechas_ + n; hechas_ < end; ++hechas_) una(hechas_);
        return segundos(t0, Clock::now());
    }
    sqlite3* db_ = nullptr;

private:
    void borra() {
        for (const char* s : {"", "-wal", "-shm", "-journal"}) fs::remove(file_.string() + s);
    }
    fs::path file_;
    std::vector<sqlite3_stmt*> sentencias_;
    int hechas_ = 0;
};

// Plain SQLite on the same file system: transactions of four inserts into a
// table of a journal line's columns, through one prepared statement.
class SqlitePlano : FicheroPlano {
public:
    SqlitePlano(const fs::path& dir, const std::string& journalMode) : FicheroPlano(dir / "plano.db", journalMode) {
        sqlite3_exec(db_,
                     "CREATE TABLE Apuntes (ID INTEGER PRIMARY KEY, Asiento INTEGER, Diario TEXT, Fecha DATE, "
                     "Cuenta TEXT, Concepto TEXT, Tipo TEXT, Importe REAL, Username TEXT)",
                     nullptr, nullptr, nullptr);
        ins_ = prepara("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Username) "
                       "VALUES (?, '1', ?, ?, ?, ?, ?, 'BENCH')");
        begin_ = prepara("BEGIN");
        commit_ = prepara("COMMIT");
    }
    // Runs `n` transactions; answers the seconds they took.
    double corre(int n) {
        return cronometra(n, [&](int i) {
            sqlite3_step(begin_);
            sqlite3_reset(begin_);
            const std::string fecha = toIso(fechaDe(i)), concepto = "Factura " + std::to_string(i);
            const std::string cuentas[4] = {cliente(i), "7000000000", "4770000000", banco(i)};
            for (int k = 0; k < 4; ++k) {
                sqlite3_bind_int(ins_, 1, i + 1);
                sqlite3_bind_text(ins_, 2, fecha.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(ins_, 3, cuentas[k].c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(ins_, 4, concepto.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(ins_, 5, k == 0 || k == 3 ? "D" : "H", -1, SQLITE_STATIC);
                sqlite3_bind_double(ins_, 6, 100.0 + k);
                sqlite3_step(ins_);
                sqlite3_reset(ins_);
            }
            if (sqlite3_step(commit_) != SQLITE_DONE) std::fprintf(stderr, "plain commit failed\n");
            sqlite3_reset(commit_);
        });
    }

private:
    sqlite3_stmt *ins_ = nullptr, *begin_ = nullptr, *commit_ = nullptr;
};

// Plain SQLite doing the SQL work of a save: a file with the company's own
// schema (tables, indexes, balance triggers), accounts and counter, and per
// transaction the statements a save of a four-line entry runs - the accounts'
// check, the counter, the note check, the lines with every column - each
// prepared once. What separates the entry object from this is the program's
// own work above SQLite plus the cipher.
class SqliteMismoTrabajo : FicheroPlano {
public:
    SqliteMismoTrabajo(const fs::path& dir, const std::string& journalMode, TMyDataSource& empresa)
        : FicheroPlano(dir / "mismo.db", journalMode) {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        for (const Row& r : empresa.QueryArray(
                 "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                 "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 WHEN 'view' THEN 2 ELSE 3 END"))
            if (sqlite3_exec(db_, r[0].deref().asText().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "plain schema: %s\n", sqlite3_errmsg(db_));
        sqlite3_stmt* cta = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, ?)", -1, &cta, nullptr);
        for (const Row& r : empresa.QueryArray("SELECT Codigo, Nombre, Tipo FROM Cuentas")) {
            for (int k = 0; k < 3; ++k) {
                const std::string t = r[k].deref().asText();
                sqlite3_bind_text(cta, k + 1, t.c_str(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_step(cta);
            sqlite3_reset(cta);
        }
        sqlite3_finalize(cta);
        const std::string config =
            "INSERT INTO Config (Version, TipPyG, TipBalSit, Periodo, AsientoID, CtaRetenRec, CtaRetenEmi) VALUES (" +
            std::to_string(TContaServicios::kDBVersion) + ", 3, 3, 2024, 0, '4751000000', '4730000000')";
        sqlite3_exec(db_, config.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        std::string ins =
            "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, Retencion, Punteo, "
            "Etiquetas, Username, FPagoID, FecVencim, FecPago, CriterioCaja, Color, Nota) VALUES ";
        for (int k = 0; k < 4; ++k)
            ins += std::string(k ? ", " : "") + "(?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        existe_ = prepara(
            "SELECT EXISTS (SELECT 1 FROM Cuentas WHERE Codigo = ?), EXISTS (SELECT 1 FROM Cuentas WHERE Codigo = ?), "
            "EXISTS (SELECT 1 FROM Cuentas WHERE Codigo = ?), EXISTS (SELECT 1 FROM Cuentas WHERE Codigo = ?)");
        begin_ = prepara("BEGIN");
        contador_ = prepara("UPDATE Config SET AsientoID = MAX(AsientoID, IFNULL(?, AsientoID)) + 1");
        numero_ = prepara("SELECT AsientoID FROM Config LIMIT 1");
        nota_ = prepara("SELECT COUNT(*) FROM Notas WHERE AsientoID = ?");
        ins_ = prepara(ins.c_str());
        commit_ = prepara("COMMIT");
    }
    double corre(int n) {
        return cronometra(n, [&](int i) {
            const double base = 100 + (i % 977), iva = base * 0.21;
            const std::string fecha = toIso(fechaDe(i)), concepto = "Factura " + std::to_string(i),
                              cobro = "Cobro factura " + std::to_string(i);
            const std::string cuentas[4] = {cliente(i), "7000000000", "4770000000", banco(i)};
            const double importes[4] = {Round(base + iva - 0.01, 2), base, Round(iva, 2), 0.01};
            for (int k = 0; k < 4; ++k) sqlite3_bind_text(existe_, k + 1, cuentas[k].c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(existe_) != SQLITE_ROW || sqlite3_column_int(existe_, 0) + sqlite3_column_int(existe_, 1) +
                                                               sqlite3_column_int(existe_, 2) +
                                                               sqlite3_column_int(existe_, 3) != 4)
                std::fprintf(stderr, "plain: an account is missing\n");
            sqlite3_reset(existe_);
            paso(begin_);
            sqlite3_bind_null(contador_, 1);
            paso(contador_);
            sqlite3_step(numero_);
            const std::int64_t asiento = sqlite3_column_int64(numero_, 0);
            sqlite3_reset(numero_);
            sqlite3_bind_int64(nota_, 1, asiento);
            sqlite3_step(nota_);
            sqlite3_reset(nota_);
            for (int k = 0; k < 4; ++k) {
                int c = k * 17;
                sqlite3_bind_int64(ins_, c + 1, asiento);
                sqlite3_bind_text(ins_, c + 2, "1", -1, SQLITE_STATIC);
                sqlite3_bind_text(ins_, c + 3, fecha.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(ins_, c + 4, cuentas[k].c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(ins_, c + 5, (k == 3 ? cobro : concepto).c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(ins_, c + 6, k == 0 || k == 3 ? "D" : "H", -1, SQLITE_STATIC);
                sqlite3_bind_double(ins_, c + 7, importes[k]);
                for (int b = 8; b <= 17; ++b)
                    if (b == 8 || b == 9 || b == 10 || b == 15 || b == 17)
                        sqlite3_bind_int(ins_, c + b, 0);
                    else if (b == 11)
                        sqlite3_bind_text(ins_, c + b, "BENCH", -1, SQLITE_STATIC);
                    else
                        sqlite3_bind_null(ins_, c + b);
            }
            paso(ins_);
            paso(commit_);
        });
    }

private:
    void paso(sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db_));
        sqlite3_reset(st);
    }
    sqlite3_stmt *existe_ = nullptr, *begin_ = nullptr, *contador_ = nullptr, *numero_ = nullptr, *nota_ = nullptr,
                 *ins_ = nullptr, *commit_ = nullptr;
};

// The trial balance of every account for the year, from the balance table.
long balanceSumas(TContaServicios& srv) { return srv.BalComprobacion(2024)->RecCount(); }

// One account's statement for the year, with its running balance.
long extracto(TContaServicios& srv, const std::string& cuenta) {
    DataSet ds;
    srv.DatasetExtracto(ds, cuenta, dayNumber(2024, 1, 1), dayNumber(2024, 12, 31));
    return ds.RecCount();
}

}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("entries saved one by one at 80 % or more of plain SQLite doing the same SQL work (1,500 or more "
                    "a second on tmpfs); 20,000 lines a second in one transaction; at 1,000,000 lines the trial "
                    "balance under 100 ms and a customer's statement under 50 ms");
    const fs::path built = TALLYRA_BUILD_DATA_ROOT;
    fs::path root = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "tallyra-bench-entries";
    fs::remove_all(root);
    fs::create_directories(root / "Data");
    fs::copy_file(built / installation::kSettingsFileName, root / installation::kSettingsFileName);
    fs::copy_file(built / "Data" / "General.db", root / "Data" / "General.db");
    setDataRoot(root);
    registraAsientoContable();

    fs::path file = nuevaEmpresa(root);
    Servicios srv;
    srv.lShowErrors = srv.lShowWarnings = srv.lShowInfo = false;
    if (file.empty() || !srv.abre(file)) {
        std::fprintf(stderr, "cannot open the company file\n");
        return 1;
    }

    for (int i = 2; i < argc; ++i)
        if (!srv.empresa().Execute(argv[i])) std::fprintf(stderr, "failed: %s\n", argv[i]);

    TMyDataSource& db = srv.empresa();
    const std::string modo = db.JournalMode();
    const std::string sincronia = db.QueryValue("PRAGMA synchronous").asInteger() == 2 ? "FULL" : "not FULL";

    // 1 and 2. Entries saved one by one, in rounds alternating with plain
    // SQLite's transactions, so that both see the file system in the same
    // state (a shared disk's speed drifts within a minute).
    const int kRondas = std::min(40, kEntradas);
    double tGrabar = 0, tPlano = 0, tMismo = 0;
    {
        SqlitePlano plano(root, modo);
        SqliteMismoTrabajo mismo(root, modo, db);
        for (int ronda = 0, i = 0; ronda < kRondas; ++ronda) {
            // The rounds share out every entry, whatever the size.
            const int n = kEntradas * (ronda + 1) / kRondas - kEntradas * ronda / kRondas;
            tPlano += plano.corre(n);
            tMismo += mismo.corre(n);
            auto t0 = Clock::now();
            for (int hasta = i + n; i < hasta; ++i) {
                auto a = srv.NuevoAsiento();
                a->dFecha = fechaDe(i);
                lineas(*a, i);
                if (!a->GrabaAsiento()) {
                    std::fprintf(stderr, "save %d failed: %s\n", i, srv.cErrorMsg.c_str());
                    return 1;
                }
            }
            tGrabar += segundos(t0, Clock::now());
        }
    }
    const double porSegundo = kEntradas / tGrabar, plano = kEntradas / tPlano, mismo = kEntradas / tMismo;
    const std::int64_t grabadas = db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger();
    comprueba(grabadas == 4LL * kEntradas, "every entry saved one by one is in the file with its four lines");
    if (std::getenv("TALLYRA_BENCH_SOLO_GRABAR")) {
        std::printf("plain %.0f/s, same SQL work %.0f/s, entries %.0f/s = %.0f %% / %.0f %%\n", plano, mismo, porSegundo,
                    100 * porSegundo / plano, 100 * porSegundo / mismo);
        fs::remove_all(root);
        return bench::resultado();
    }
    double tRollback = 0;
    {
        SqlitePlano plano(root, "DELETE");
        tRollback = plano.corre(kEntradas / 10);
    }

    // 3. Entries saved in one transaction.
    auto t2 = Clock::now();
    db.BeginTrans();
    for (int i = kEntradas; i < 2 * kEntradas; ++i) {
        auto a = srv.NuevoAsiento();
        a->dFecha = fechaDe(i);
        lineas(*a, i);
        if (!a->GrabaAsiento(false)) {
            std::fprintf(stderr, "save %d failed: %s\n", i, srv.cErrorMsg.c_str());
            return 1;
        }
    }
    db.CommitTrans();
    double tUnaTransaccion = segundos(t2, Clock::now());
    comprueba(db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger() == 8LL * kEntradas,
              "every entry saved in one transaction is in the file with its four lines");

    // Up to a million lines: the rest written straight, in one transaction
    // (the balance triggers keep Saldos as a save would).
    auto t1 = Clock::now();
    db.BeginTrans();
    std::int64_t numero = db.QueryValue("SELECT MAX(Asiento) FROM Apuntes").asInteger();
    const int lineasGrabadas = kEntradas * 2 * 4;
    for (int n = lineasGrabadas, i = 2 * kEntradas; n < kLineasTotales; ++i) {
        ++numero;
        double base = 100 + (i % 977), iva = base * 0.21;
        const std::string fecha = toIso(fechaDe(i));
        const std::string concepto = "Factura " + std::to_string(i);
        struct {
            std::string cuenta;
            const char* tipo;
            double importe;
        } ls[4] = {{cliente(i), "D", base + iva - 0.01},
                   {"7000000000", "H", base},
                   {"4770000000", "H", iva},
                   {banco(i), "D", 0.01}};
        for (auto& l : ls) {
            if (n++ >= kLineasTotales) break;
            db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Username) "
                       "VALUES (?, '1', ?, ?, ?, ?, ?, 'BENCH')",
                       Params{Value::integer(numero), Value::text(fecha), Value::text(l.cuenta), Value::text(concepto),
                              Value::text(l.tipo), Value::number(l.importe)});
        }
    }
    db.CommitTrans();
    double tRelleno = segundos(t1, Clock::now());
    std::int64_t total = db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger();
    comprueba(total == std::max(kLineasTotales, 8 * kEntradas), "the file holds the lines it was filled to");

    long cuentas = 0, lineasCliente = 0, lineasBanco = 0;
    double tBalance = mejor([&] { cuentas = balanceSumas(srv); });
    double tCliente = mejor([&] { lineasCliente = extracto(srv, cliente(17)); });
    double tBanco = mejor([&] { lineasBanco = extracto(srv, banco(0)); });
    long lineasCargadas = 0;
    double tCarga = mejor([&] { lineasCargadas = srv.CargaAsiento(kEntradas / 2)->NumLineas(); });

    std::printf("file system of %s; journal mode %s, synchronous %s\n", root.string().c_str(), modo.c_str(),
                sincronia.c_str());
    std::printf("plain SQLite, four-row transactions: %.0f transactions/s (rollback journal: %.0f)\n", plano,
                kEntradas / 10 / tRollback);
    std::printf("plain SQLite, the same SQL work as a save (company schema with its indexes and balance "
                "triggers, account checks, counter, lines): %.0f transactions/s\n",
                mismo);
    std::printf("entries saved one by one: %d in %.2f s = %.0f entries/s = %.0f %% of plain SQLite's four-row "
                "transactions, %.0f %% of plain SQLite doing the same SQL work (goals >= 80 %%; >= 1500 on tmpfs)\n",
                kEntradas, tGrabar, porSegundo, 100 * porSegundo / plano, 100 * porSegundo / mismo);
    std::printf("entries saved in one transaction: %d in %.2f s = %.0f lines/s (goal >= 20000)\n", kEntradas,
                tUnaTransaccion, kEntradas * 4 / tUnaTransaccion);
    std::printf("journal lines in the file: %lld (filled through Execute in %.1f s = %.1f us a line)\n",
                static_cast<long long>(total), tRelleno, 1e6 * tRelleno / (kLineasTotales - lineasGrabadas));
    std::printf("trial balance, %ld accounts: %.4f s (goal < 0.1; best of %d)\n", cuentas, tBalance, kRepeticiones);
    std::printf("statement of a customer for the year, %ld lines: %.4f s (goal < 0.05)\n", lineasCliente, tCliente);
    std::printf("statement of the busiest bank for the year, %ld lines: %.4f s\n", lineasBanco, tBanco);
    std::printf("one entry loaded (%ld lines, with account names and balances): %.4f s\n", lineasCargadas, tCarga);
    const auto lineasDe = [&](const std::string& c) {
        return static_cast<long>(
            db.QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = ?", {Value::text(c)}).asInteger());
    };
    comprueba(cuentas > 0, "the trial balance has the accounts");
    comprueba(lineasCliente >= lineasDe(cliente(17)) && lineasDe(cliente(17)) > 0,
              "the customer's statement has its lines");
    comprueba(lineasBanco >= lineasDe(banco(0)) && lineasDe(banco(0)) > 0, "the bank's statement has its lines");
    comprueba(lineasCargadas == 4, "the entry is loaded with its four lines");
    fs::remove_all(root);
    return bench::resultado();
}
