// A journal-like report of a few hundred rows in two group levels (month with
// a page break, date), shared by the layout and the output tests.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "framework/reportformat.h"
#include "framework/treport.h"

namespace tallyra::test {

struct LedgerRow {
    std::int32_t date;
    int doc;
    std::string account, accountName, text;
    // The side decides which column the amount appears in: 'D' under Debe, 'H' under Haber.
    char side;  // 'D' or 'H'
    double amount;
};

struct Ledger {
    std::vector<LedgerRow> rows;

    explicit Ledger(int count) {
        // Three months, a few entries a day, two lines per entry.
        std::uint32_t seed = 12345;
        auto rnd = [&seed] {
            // The unsigned 32-bit arithmetic wraps around, which is well defined.
            seed = seed * 1103515245u + 12345u;
            // Drops the low 8 bits and keeps 16, so each value is 0 to 65535.
            return (seed >> 8) & 0xFFFF;
        };
        std::int32_t day = dayNumber(2023, 1, 2);
        int doc = 1;
        while (static_cast<int>(rows.size()) < count) {
            // rnd() % 500000 + 100 ranges from 100 to 500099. Divided by 100, each amount falls
            // between 1.00 and 5000.99.
            double amount = static_cast<double>(rnd() % 500000 + 100) / 100.0;
            // Both lines of an entry get the same number, since rows.size() / 2 is the same for
            // each.
            std::string n = std::to_string(rows.size() / 2 + 1);
            rows.push_back({day, doc, "4300000" + std::to_string(rnd() % 9 + 1), ansi(u8"Clientes de prestación"),
                            "Factura " + n, 'D', amount});
            rows.push_back({day, doc, "7000000001", "Ventas de mercaderias", "Factura " + n, 'H', amount});
            // About one entry in three moves the day on by 1 or 2 days and restarts the document
            // number at 1.
            if (rnd() % 3 == 0) {
                day += 1 + static_cast<std::int32_t>(rnd() % 2);
                doc = 1;
            } else {
                ++doc;
            }
            // A day past the third month is held at that month's last day, so every row falls
            // within three months.
            if (fromDayNumber(day).month > 3) day = dayNumber(2023, 3, 31);
        }
        // Each pass adds two rows, so an odd count drops the second line of the last entry.
        rows.resize(static_cast<std::size_t>(count));
    }
    double totalDebit() const {
        double s = 0;
        for (const LedgerRow& r : rows)
            if (r.side == 'D') s += r.amount;
        return s;
    }
    int distinctDates() const {
        std::set<std::int32_t> d;
        for (const LedgerRow& r : rows) d.insert(r.date);
        return static_cast<int>(d.size());
    }
    int distinctMonths() const {
        std::set<int> m;
        for (const LedgerRow& r : rows) m.insert(fromDayNumber(r.date).month);
        return static_cast<int>(m.size());
    }
};

inline std::string euro(double v) {
    // Formats the amount the same way as the Debe and Haber cells, then strips the leading
    // padding.
    std::string s = reportTransform(Value::number(v), "@E 99,999,999.99");
    return s.substr(s.find_first_not_of(' '));
}

// Reverses euro(): '.' thousands separators are dropped and the ',' decimal becomes '.', so
// "1.234,56" is read as 1234.56.
inline double parseEuro(std::string s) {
    std::string t;
    for (char c : s)
        if (c == ',') t += '.';
        else if (c != '.') t += c;
    return std::stod(t);
}

inline void defineLedgerReport(TReport& rep, const Ledger& l) {
    rep.fonts = {{"Arial Narrow", 10}, {"Arial Narrow", 12, true}, {"Arial Narrow", 8}};
    rep.jobName = "Tallyra: Libro Diario";
    rep.addHeader("");
    rep.addTitle("*** LIBRO DIARIO GENERAL ***", 2);
    rep.addTitle("", 3);
    rep.addTitle("(02-01-2023 -- 31-03-2023)", 3);
    // Each column reads the row at rep.currentRow(). The lambdas hold references to rep and l, so
    // the Ledger must outlive any output the report makes.
    auto row = [&rep, &l]() -> const LedgerRow& { return l.rows[rep.currentRow()]; };
    rep.addColumn({"Fecha"}, [row] { return Value::date(row().date); }, "99-99-9999", 8).align = ReportAlign::Right;
    rep.addColumn({"Doc."}, [row] { return Value::integer(row().doc); }, "@E 999", 4);
    rep.addColumn({"Cuenta"}, [row] { return Value::text(row().account); }, "", 9);
    // This column prints two values on each row: the line's text and the account name.
    rep.addColumn({ansi(u8"Descripción / Nombre de la Cuenta")},
                  std::vector<ReportValue>{[row] { return Value::text(row().text); },
                                           [row] { return Value::text(row().accountName); }},
                  "", 40);
    rep.addColumn({"Debe"}, [row] { return Value::number(row().side == 'D' ? row().amount : 0.0); },
                  "@E 99,999,999.99", 10, true);
    rep.addColumn({"Haber"}, [row] { return Value::number(row().side == 'H' ? row().amount : 0.0); },
                  "@E 99,999,999.99", 10, true);
    static const char* const months[] = {"", "enero", "febrero", "marzo", "abril", "mayo", "junio",
                                         "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    // Outer group on the month number, with a page break on each change. The number indexes
    // months, whose first entry is empty so that 1 is January.
    ReportGroup& month = rep.addGroup(
        [row] { return Value::integer(fromDayNumber(row().date).month); },
        [](const Value& key) { return Value::text(std::string("Total mes ") + months[key.asInteger()]); }, true);
    month.footerFont = 2;
    // Inner group on the exact date, with a blank line after each date total.
    ReportGroup& date = rep.addGroup([row] { return Value::date(row().date); }, [](const Value& key) {
        return Value::text("Total Fecha: " + formatDate(key.asDay()));
    });
    date.blankAfter = true;
    rep.setRows(l.rows.size());
}

// The middle of the "Debe" column on the first page.
inline double debitColumnX(const ReportDocument& doc) {
    for (const ReportItem& it : doc.pages.at(0).items)
        if (it.kind == ReportItem::Kind::Text && it.text == "Debe") return it.x + it.w / 2;
    return -1;
}

// A data row's amount: no "Total" label on its line.
inline bool isRowAmount(const ReportPage& p, const ReportItem& cell) {
    for (const ReportItem& it : p.items)
        if (it.kind == ReportItem::Kind::Text && std::abs(it.y - cell.y) < 0.5 && it.text.rfind("Total", 0) == 0)
            return false;
    // Otherwise the cell counts as an amount only if it has a decimal comma.
    return cell.text.find(',') != std::string::npos;
}

// The dates printed in the first column of a page's rows.
inline std::vector<std::string> rowDates(const ReportPage& p) {
    std::vector<std::string> out;
    for (const ReportItem& it : p.items)
        if (it.kind == ReportItem::Kind::Text && it.text.size() == 10 && it.text[2] == '-' && it.text[5] == '-' &&
            it.font == 1)
            out.push_back(it.text);
    return out;
}

}  // namespace tallyra::test
