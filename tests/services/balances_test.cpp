// The balances the database keeps itself: whatever journal lines are
// inserted, changed (account, date, journal, side, amount) or deleted,
// Saldos holds the monthly sums of Apuntes per account, year, month and
// journal to the cent; and the two balance views read them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "services_fixture.h"

using namespace tallyra;

namespace {

// A journal line as the test models it. centimos holds the amount in whole cents, so the expected
// sums stay exact integers.
struct Line {
    std::string cuenta;
    std::string fecha;
    std::string diario;
    std::string tipo;
    std::int64_t centimos = 0;
};

using Key = std::tuple<std::string, int, int, std::string>;  // account, year, month, journal
// Debit and credit totals, in cents, for one Key.
struct Sums {
    std::int64_t debe = 0, haber = 0;
};

// Rounds to the nearest cent, so binary residue disappears. For example, 0.1 + 0.2 gives
// 0.30000000000000004 and rounds to 30.
std::int64_t cents(double amount) { return std::llround(amount * 100.0); }

class BalancesTest : public test::CompanyFileTest {
protected:

    // Every line goes into entry 1, and the amount is sent as cents / 100 (12345 becomes 123.45).
    // The answer is the new row id, which the test's own map uses as its key.
    std::int64_t insert(const Line& l) {
        db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) VALUES (1, ?, ?, ?, ?, ?)",
                     Params{Value::text(l.diario), Value::text(l.fecha), Value::text(l.cuenta), Value::text(l.tipo),
                            Value::number(l.centimos / 100.0)});
        return db().LastInsertRowId();
    }

    // The expected sums from the lines themselves, in whole cents.
    static std::map<Key, Sums> expected(const std::map<std::int64_t, Line>& lines) {
        std::map<Key, Sums> out;
        for (const auto& [id, l] : lines) {
            // Year and month are cut from the "YYYY-MM-DD" text, so "2024-02-29" gives (2024, 2).
            Key k{l.cuenta, std::stoi(l.fecha.substr(0, 4)), std::stoi(l.fecha.substr(5, 2)), l.diario};
            (l.tipo == "D" ? out[k].debe : out[k].haber) += l.centimos;
        }
        return out;
    }

    // Every combination with lines has exactly its sums; any other row is zero.
    void checkInvariant(const std::map<std::int64_t, Line>& lines) {
        std::map<Key, Sums> want = expected(lines);
        std::map<Key, int> seen;
        // Every Saldos row is compared with the sums expected for its key. Rows with no expected
        // key must be zero, because deleting lines can leave a zero row in place rather than
        // removing it.
        for (const Row& r : db().QueryArray("SELECT Cuenta, Periodo, Mes, Diario, Debe, Haber FROM Saldos")) {
            Key k{r[0].asText(), static_cast<int>(r[1].asInteger()), static_cast<int>(r[2].asInteger()),
                  r[3].asText()};
            // seen counts rows per key, so a duplicated key is caught by the final loop.
            ++seen[k];
            double debe = r[4].asNumber(), haber = r[5].asNumber();
            // Stored at whole cents: no floating-point residue.
            EXPECT_EQ(debe, cents(debe) / 100.0);
            EXPECT_EQ(haber, cents(haber) / 100.0);
            auto it = want.find(k);
            Sums s = it == want.end() ? Sums{} : it->second;
            EXPECT_EQ(cents(debe), s.debe) << std::get<0>(k) << " " << std::get<1>(k) << "-" << std::get<2>(k);
            EXPECT_EQ(cents(haber), s.haber) << std::get<0>(k) << " " << std::get<1>(k) << "-" << std::get<2>(k);
        }
        // Each expected key must appear exactly once. A key that never appeared reads 0 here,
        // because operator[] inserts it at zero.
        for (const auto& [k, s] : want) EXPECT_EQ(seen[k], 1) << std::get<0>(k);
    }
};

}  // namespace

// Three seeds run 1500 random operations each inside one transaction. The invariant is checked at
// operations 499, 999 and 1499 and again after the commit.
TEST_F(BalancesTest, RandomInsertsUpdatesAndDeletesKeepSaldosEqualToTheMonthlySums) {
    const char* cuentas[] = {"5720000000", "4300000000", "6000000000", "7000000000"};
    const char* fechas[] = {"2023-12-31", "2024-01-01", "2024-01-31", "2024-02-01", "2024-02-29", "2025-01-15"};
    const char* diarios[] = {"1", "2", "R", "A"};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // Both tables are emptied so that each seed starts with no lines and no sums.
        db().Execute("DELETE FROM Apuntes");
        db().Execute("DELETE FROM Saldos");
        std::mt19937 rnd(seed);
        // pick answers a random element of whichever fixed array it is given.
        auto pick = [&](auto& arr) { return std::string(arr[rnd() % std::size(arr)]); };
        // Amounts in cents, among them ones whose binary sums drift (0.10 + 0.20).
        auto amount = [&]() -> std::int64_t {
            switch (rnd() % 4) {
                // Gives 10, 20 or 30 cents, the small amounts whose binary sums drift.
                case 0: return 10 + 10 * (rnd() % 3);
                // Large amounts, up to 99,999,999 cents.
                case 1: return static_cast<std::int64_t>(rnd() % 100000000);
                // Negative amounts, down to -49,999 cents.
                case 2: return -static_cast<std::int64_t>(rnd() % 50000);
                default: return static_cast<std::int64_t>(rnd() % 1000);
            }
        };
        // The dates straddle year ends, month ends and a leap day, so a change of date can move an
        // amount between periods as well as months.
        auto line = [&] { return Line{pick(cuentas), pick(fechas), pick(diarios), rnd() % 2 ? "D" : "H", amount()}; };

        std::map<std::int64_t, Line> lines;
        db().BeginTrans();
        for (int op = 0; op < 1500; ++op) {
            unsigned kind = rnd() % 10;
            // Roughly 40% inserts, 40% updates, 10% replaces and 10% deletes. An empty map always
            // inserts, so the other branches always have a line to pick.
            if (kind < 4 || lines.empty()) {
                Line l = line();
                lines[insert(l)] = l;
            } else if (kind < 8) {
                // Advancing a random count from begin() picks an existing line by its position in
                // the map.
                auto it = std::next(lines.begin(), rnd() % lines.size());
                Line n = line();
                Line& l = it->second;
                // Change one field (the statement sets that column only), or all at once.
                std::string set;
                Params values;
                switch (rnd() % 6) {
                    case 0: l.cuenta = n.cuenta; set = "Cuenta = ?"; values = {Value::text(l.cuenta)}; break;
                    case 1: l.fecha = n.fecha; set = "Fecha = ?"; values = {Value::text(l.fecha)}; break;
                    case 2: l.diario = n.diario; set = "Diario = ?"; values = {Value::text(l.diario)}; break;
                    case 3: l.tipo = n.tipo; set = "Tipo = ?"; values = {Value::text(l.tipo)}; break;
                    case 4:
                        l.centimos = n.centimos;
                        set = "Importe = ?";
                        values = {Value::number(l.centimos / 100.0)};
                        break;
                    default:
                        l = n;
                        set = "Cuenta = ?, Fecha = ?, Diario = ?, Tipo = ?, Importe = ?";
                        values = {Value::text(l.cuenta), Value::text(l.fecha), Value::text(l.diario),
                                  Value::text(l.tipo), Value::number(l.centimos / 100.0)};
                }
                // The line's id goes last, for WHERE ID = ?.
                values.push_back(Value::integer(it->first));
                db().Execute("UPDATE Apuntes SET " + set + " WHERE ID = ?", values);
            } else if (kind < 9) {
                // The table import merges with INSERT OR REPLACE.
                auto it = std::next(lines.begin(), rnd() % lines.size());
                Line n = line();
                // Writes a whole new line under an existing ID. The model's entry is overwritten
                // the same way, so the old amount must leave its sums and the new one enter.
                db().Execute("INSERT OR REPLACE INTO Apuntes (ID, Asiento, Diario, Fecha, Cuenta, Tipo, Importe) "
                             "VALUES (?, 1, ?, ?, ?, ?, ?)",
                             Params{Value::integer(it->first), Value::text(n.diario), Value::text(n.fecha),
                                    Value::text(n.cuenta), Value::text(n.tipo), Value::number(n.centimos / 100.0)});
                it->second = n;
            } else {
                auto it = std::next(lines.begin(), rnd() % lines.size());
                db().Execute("DELETE FROM Apuntes WHERE ID = ?", Params{Value::integer(it->first)});
                lines.erase(it);
            }
            // This check runs inside the still-open transaction.
            if (op % 500 == 499) checkInvariant(lines);
        }
        db().CommitTrans();
        checkInvariant(lines);
        // Later seeds are skipped once one fails, so a single fault is not reported three times.
        if (HasFailure()) return;
    }
}

TEST_F(BalancesTest, MovingALineBetweenJournalsMovesItsAmountAndDeletingLeavesZero) {
    Line l{"5720000000", "2024-03-10", "1", "D", 12345};
    std::int64_t id = insert(l);
    insert(Line{"5720000000", "2024-03-20", "1", "H", 45});
    db().Execute("UPDATE Apuntes SET Diario = 'R' WHERE ID = ?", Params{Value::integer(id)});
    Rows rows = db().QueryArray("SELECT Diario, Debe, Haber FROM Saldos WHERE Cuenta = '5720000000' ORDER BY Diario");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].asText(), "1");
    EXPECT_EQ(rows[0][1].asNumber(), 0.0);
    EXPECT_EQ(rows[0][2].asNumber(), 0.45);
    EXPECT_EQ(rows[1][0].asText(), "R");
    EXPECT_EQ(rows[1][1].asNumber(), 123.45);

    // A change of a column the balances do not depend on leaves them alone.
    db().Execute("UPDATE Apuntes SET Punteo = 1, Concepto = 'x'");
    // After every line is deleted, both rows stay in Saldos with zero sums instead of being
    // removed.
    db().Execute("DELETE FROM Apuntes");
    rows = db().QueryArray("SELECT Debe, Haber FROM Saldos");
    ASSERT_EQ(rows.size(), 2u);
    for (const Row& r : rows) {
        EXPECT_EQ(r[0].asNumber(), 0.0);
        EXPECT_EQ(r[1].asNumber(), 0.0);
    }
}

// The open year comes from srv.Periodo(). The previous year's line on journal C is left out of
// Saldos_Act, while journals A and 1 both count. That gives 5720000000 debit 1000 and credit
// 25.50.
TEST_F(BalancesTest, ViewsGiveTheOpenYearsTotalsOfEveryAccount) {
    int year = srv.Periodo();
    std::string y = std::to_string(year), prev = std::to_string(year - 1);
    insert(Line{"5720000000", y + "-01-01", "A", "D", 100000});
    insert(Line{"5720000000", y + "-05-31", "1", "H", 2550});
    insert(Line{"5720000000", prev + "-12-31", "C", "H", 99999});
    insert(Line{"7000000000", y + "-05-31", "1", "H", 7000});

    Rows act = db().QueryArray("SELECT Cuenta, Debe, Haber FROM Saldos_Act ORDER BY Cuenta");
    ASSERT_EQ(act.size(), 2u);
    EXPECT_EQ(act[0][0].asText(), "5720000000");
    EXPECT_EQ(act[0][1].asNumber(), 1000.0);
    EXPECT_EQ(act[0][2].asNumber(), 25.5);
    EXPECT_EQ(act[1][2].asNumber(), 70.0);

    // Cuentas_Saldos_Act has a row for every account, with or without lines, so 5700000000 appears
    // with zero debit.
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Cuentas_Saldos_Act").asInteger(),
              db().QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger());
    Row caja = db().QueryRow("SELECT Nombre, Debe, Haber FROM Cuentas_Saldos_Act WHERE Cuenta = '5700000000'");
    ASSERT_EQ(caja.size(), 3u);
    EXPECT_EQ(caja[0].asText(), "Caja, euros");
    EXPECT_EQ(caja[1].asNumber(), 0.0);
    Row banco = db().QueryRow("SELECT Debe - Haber FROM Cuentas_Saldos_Act WHERE Cuenta = '5720000000'");
    // 1000.00 - 25.50 = 974.50.
    EXPECT_DOUBLE_EQ(banco[0].asNumber(), 974.5);
}
