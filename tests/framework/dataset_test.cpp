// The memory data set: structure and conversions, navigation, the edit
// states, rows shared with an array, locate, filter and order, and what a
// grid is told.
#include <gtest/gtest.h>

#include <functional>

#include "core/date.h"
#include "framework/dataset.h"

namespace tallyra {
namespace {

// The daily-journal shape, trimmed: typed fields of each kind.
void journalStructure(DataSet& ds) {
    ds.AddField("ID", 'N', 10);
    ds.AddField("CUENTA", 'C', 10);
    ds.AddField("FECHA", 'D', 8);
    ds.AddField("IMPORTE", 'N', 13, 2);
    ds.AddField("PUNTEO", 'L', 1);
}

Value d(int y, int m, int day) { return Value::date(dayNumber(y, m, day)); }

void threeRows(DataSet& ds) {
    journalStructure(ds);
    ds.Open();
    ds.AddRow({Value::integer(1), Value::text("4300000001"), d(2024, 1, 10), Value::number(100), Value::logical(false)});
    ds.AddRow({Value::integer(2), Value::text("5720000001"), d(2024, 1, 10), Value::number(30.5), Value::logical(true)});
    ds.AddRow({Value::integer(3), Value::text("7000000000"), d(2024, 2, 1), Value::number(69.5), Value::logical(false)});
    ds.GoTop();
}

TEST(DataSet, TypedFieldsConvertWhatTheyAreGiven) {
    DataSet ds;
    journalStructure(ds);
    // A query result whose columns come in another order, with one missing
    // and one the structure does not know.
    auto rs = RowSet::make({"importe", "Cuenta", "FECHA", "PUNTEO", "EXTRA"}, {},
                           {{Value(), Value(), Value(), Value(), Value::integer(9)},
                            {Value::text("12.5"), Value::integer(4300), Value::text("2024-03-01"), Value::integer(1), Value()}});
    ASSERT_TRUE(ds.Fill(std::move(rs)));
    ASSERT_EQ(ds.RecCount(), 2);
    ASSERT_EQ(ds.FCount(), 5);

    ds.GoTop();  // NULLs read as the typed empties
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(0));
    EXPECT_EQ(ds.FieldGet("CUENTA"), Value::text(""));
    EXPECT_TRUE(ds.FieldGet("FECHA").isEmptyDate());
    EXPECT_EQ(ds.FieldGet("IMPORTE"), Value::number(0));
    EXPECT_EQ(ds.FieldGet("PUNTEO"), Value::logical(false));

    ds.Skip();
    EXPECT_EQ(ds.FieldGet("importe").asNumber(), 12.5);
    EXPECT_EQ(ds.FieldGet("IMPORTE").width(), 13);
    EXPECT_EQ(ds.FieldGet("IMPORTE").decimals(), 2);
    EXPECT_EQ(ds.FieldGet("cuenta"), Value::text("4300"));
    EXPECT_EQ(ds.FieldGet("Fecha"), d(2024, 3, 1));
    EXPECT_EQ(ds.FieldGet(5), Value::logical(true));
    EXPECT_TRUE(ds.FieldGet("EXTRA").isNil());
    EXPECT_EQ(ds.FieldPos("extra"), 0);
}

TEST(DataSet, StructureFromDeclaredTypes) {
    struct Case {
        const char* declared;
        char type;
        int len, dec;
    } cases[] = {
        {"VARCHAR(60)", 'C', 60, 0}, {"NUMERIC(13,2)", 'N', 13, 2}, {"INTEGER", 'N', 10, 0},
        {"DATE", 'D', 10, 0},        {"BOOLEAN", 'L', 1, 0},        {"LOGICAL", 'L', 1, 0},
        {"TEXT", 'C', 0, 0},         {"REAL", 'N', 15, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.declared);
        FieldDef f = fieldFromDeclaredType("X", c.declared);
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.len, c.len);
        EXPECT_EQ(f.dec, c.dec);
    }
    // Expressions have no declared type: the first value that is not NULL tells.
    DataSet ds;
    ds.Fill(RowSet::make({"N", "T", "U"}, {"", "", ""},
                         {{Value(), Value::text("a"), Value()}, {Value::number(2.5), Value::text("b"), Value()}}));
    EXPECT_EQ(ds.FieldInfo(1)->type, 'N');
    EXPECT_EQ(ds.FieldInfo(2)->type, 'C');
    EXPECT_EQ(ds.FieldInfo(3)->type, '?');
    // An untyped data set keeps values as the query gave them.
    ds.GoTop();
    EXPECT_TRUE(ds.FieldGet("N").isNil());
}

TEST(DataSet, NavigatesLikeAnXBaseWorkArea) {
    DataSet ds;
    threeRows(ds);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(ds.Skip(-1), 0);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.Skip(5), 3);  // up to Eof only
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.FieldGet("CUENTA"), Value::text(""));  // Eof reads empty
    EXPECT_TRUE(ds.GoBottom());
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(3));
    EXPECT_FALSE(ds.GoTo(0));
    EXPECT_FALSE(ds.GoTo(4));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_TRUE(ds.GoTo(2));
    EXPECT_EQ(ds.FieldGet(2), Value::text("5720000001"));

    // Walking every row the usual way.
    double sum = 0;
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) sum += ds.FieldGet("IMPORTE").asNumber();
    EXPECT_DOUBLE_EQ(sum, 200);

    DataSet empty;
    journalStructure(empty);
    empty.Open();
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_FALSE(empty.Edit());
    EXPECT_FALSE(empty.FieldPut("ID", Value::integer(1)));
}

TEST(DataSet, AppendEditUpdateCancel) {
    DataSet ds;
    threeRows(ds);

    // Appending: the row is in the buffer until Update.
    ASSERT_TRUE(ds.Append());
    EXPECT_EQ(ds.State(), DataSetState::Append);
    EXPECT_EQ(ds.FieldGet("CUENTA"), Value::text(""));
    ds.FieldPut("CUENTA", Value::text("4000000001"));
    EXPECT_EQ(ds.RecCount(), 3);
    ds.Cancel();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecCount(), 3);

    ds.Append();
    ds.FieldPut("ID", Value::integer(4));
    ds.FieldPut("cuenta", Value::text("4000000001"));
    ASSERT_TRUE(ds.Update());
    EXPECT_EQ(ds.RecCount(), 4);
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.FieldGet("CUENTA"), Value::text("4000000001"));

    // Editing: the stored row keeps its value until Update; Cancel drops the change.
    ds.GoTop();
    ASSERT_TRUE(ds.Edit());
    ds.FieldPut("IMPORTE", Value::number(1.25));
    EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), 1.25);
    EXPECT_EQ(ds.viewRow(0)[3].asNumber(), 100);
    ds.Cancel();
    EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), 100);

    // A put in browse state starts an edit; moving writes it.
    ds.FieldPut("PUNTEO", Value::logical(true));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ds.Skip();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    ds.GoTop();
    EXPECT_EQ(ds.FieldGet("PUNTEO"), Value::logical(true));

    // Insert places the new row before the current one.
    ds.GoTo(2);
    ds.Insert();
    ds.FieldPut("ID", Value::integer(9));
    ds.Update();
    EXPECT_EQ(ds.RecNo(), 2);
    std::vector<std::int64_t> ids;
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) ids.push_back(ds.FieldGet("ID").asInteger());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 9, 2, 3, 4}));

    // Delete: the next row becomes current; deleting the last goes back one.
    ds.GoTo(2);
    ASSERT_TRUE(ds.Delete());
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(2));
    ds.GoBottom();
    ds.Delete();
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(3));
    EXPECT_EQ(ds.RecCount(), 3);

    EXPECT_FALSE(ds.FieldPut("NOPE", Value::integer(1)));
    EXPECT_EQ(ds.LastError(), "Campo inexistente: NOPE");
}

TEST(DataSet, OpenedOverAnArraySharesItsRows) {
    // An entry's lines: the data set works on the array itself.
    Value lines = Value::array();
    lines.items().push_back(Value::array({Value::text("4300000001"), Value::number(10)}));
    DataSet ds;
    ds.AddField("CUENTA", 'C', 10);
    ds.AddField("IMPORTE", 'N', 13, 2);
    ds.AddField("PUNTEO", 'L', 1);
    ds.OpenArray(lines);
    ASSERT_EQ(ds.RecCount(), 1);
    EXPECT_EQ(lines.items()[0].items().size(), 3u);  // padded to the structure

    Value firstLine = lines.items()[0];
    ds.Edit();
    ds.FieldPut("IMPORTE", Value::number(12));
    ds.Update();
    EXPECT_EQ(firstLine.items()[1].asNumber(), 12);  // changed in place

    ds.Append();
    ds.FieldPut("CUENTA", Value::text("5720000001"));
    ds.Update();
    ASSERT_EQ(lines.items().size(), 2u);
    EXPECT_EQ(lines.items()[1].items()[0], Value::text("5720000001"));

    // A line added to the array directly shows after Refresh.
    lines.items().push_back(Value::array({Value::text("7000000000")}));
    ds.Refresh();
    EXPECT_EQ(ds.RecCount(), 3);
    ds.GoBottom();
    EXPECT_EQ(ds.FieldGet("PUNTEO"), Value::logical(false));
}

TEST(DataSet, LocateFilterAndSort) {
    DataSet ds;
    threeRows(ds);
    ds.GoTo(2);
    EXPECT_FALSE(ds.Locate("CUENTA", Value::text("6")));
    EXPECT_EQ(ds.RecNo(), 2);  // not found: stays
    EXPECT_TRUE(ds.Locate("CUENTA", Value::text("70"), {.partial = true}));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_TRUE(ds.Locate("FECHA", d(2024, 1, 10)));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Locate("FECHA", d(2024, 1, 10), {.next = true}));
    EXPECT_EQ(ds.RecNo(), 2);

    // Texts match without regard to case, accented letters included.
    DataSet names;
    names.AddField("NOMBRE", 'C', 60);
    names.Open();
    names.AddRow({Value::text("Compa\xF1ia Espa\xF1ola")});
    EXPECT_TRUE(names.Locate("nombre", Value::text("COMPA\xD1IA"), {.partial = true}));
    EXPECT_FALSE(names.Locate("nombre", Value::text("COMPA\xD1IA"), {.partial = true, .noCase = false}));

    // Filter: navigation and counts see only the rows that pass.
    int fecha = ds.FieldPos("FECHA");
    ds.SetFilter([fecha](const DataSet::Row& r) { return r[fecha - 1].asDay() == dayNumber(2024, 1, 10); });
    EXPECT_EQ(ds.RecCount(), 2);
    EXPECT_EQ(ds.RecNo(), 1);
    ds.GoBottom();
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(2));
    // The grid's filter bar narrows further.
    ds.SetViewFilter([](const DataSet::Row& r) { return r[1].asText().starts_with("43"); });
    EXPECT_EQ(ds.RecCount(), 1);
    ds.SetViewFilter(nullptr);
    ds.ClearFilter();
    EXPECT_EQ(ds.RecCount(), 3);

    // Sort keeps the current row current.
    ds.GoTo(2);
    ds.Sort(ds.FieldPos("IMPORTE"), true);
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(2));
    EXPECT_EQ(ds.RecNo(), 3);
    std::vector<std::int64_t> ids;
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) ids.push_back(ds.FieldGet("ID").asInteger());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 2}));
    // Editing through a sorted view changes the right stored row.
    ds.GoTop();
    ds.Edit();
    ds.FieldPut("IMPORTE", Value::number(1));
    ds.Update();
    ds.ClearSort();
    ds.GoTop();
    EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), 1);

    // A new row in a filtered view appears and is stored.
    ds.SetFilter([](const DataSet::Row& r) { return r[0].asInteger() > 1; });
    ds.Append();
    ds.FieldPut("ID", Value::integer(7));
    ds.Update();
    EXPECT_EQ(ds.RecCount(), 3);
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(7));
    ds.ClearFilter();
    EXPECT_EQ(ds.RecCount(), 4);
}

// What a grid is told, in order.
struct Recorder : DataSetObserver {
    std::vector<std::string> events;
    void dataSetAboutToReset(DataSet&) override { events.push_back("before reset"); }
    void dataSetReset(DataSet&) override { events.push_back("reset"); }
    void dataSetAboutToInsert(DataSet& ds, long i) override {
        events.push_back("before insert " + std::to_string(i) + " of " + std::to_string(ds.RecCount()));
    }
    void dataSetAboutToRemove(DataSet&, long i) override { events.push_back("before remove " + std::to_string(i)); }
    void dataSetRowChanged(DataSet&, long i) override { events.push_back("changed " + std::to_string(i)); }
    void dataSetRowInserted(DataSet&, long i) override { events.push_back("inserted " + std::to_string(i)); }
    void dataSetRowRemoved(DataSet&, long i) override { events.push_back("removed " + std::to_string(i)); }
};

TEST(DataSet, TellsObserversWhereRowsChange) {
    DataSet ds;
    threeRows(ds);
    Recorder rec;
    ds.addObserver(&rec);
    ds.Append();               // the pending row shows after the last
    ds.FieldPut(1, Value::integer(4));
    ds.Update();               // and becomes a stored row in the same place
    ds.GoTo(2);
    ds.Insert();
    ds.Cancel();
    ds.Delete();
    ds.Sort(1, true);
    ds.removeObserver(&rec);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"before insert 3 of 3", "inserted 3", "changed 3", "changed 3",
                                                    "before insert 1 of 4", "inserted 1", "before remove 1",
                                                    "removed 1", "before remove 1", "removed 1", "before reset",
                                                    "reset"}));
}

// Three rows now and two more each time it is asked, up to ten; what it was asked.
struct Fuente {
    int pedidas = 0;
    std::function<bool(DataSet&)> operator()() {
        return [this](DataSet& ds) {
            ++pedidas;
            std::vector<DataSet::Row> rows;
            for (long id = ds.RecCount() + 1; id <= ds.RecCount() + 2 && id <= 10; ++id) {
                // Raw values as a query gives them: converted on the way in.
                rows.push_back({Value::integer(id), Value::text("4300"), Value::text("2024-01-10"), Value::text("1.5"),
                                Value()});
            }
            ds.AppendRows(std::move(rows));
            return ds.RecCount() < 10;
        };
    }
};

TEST(DataSet, ReadsTheRestOfItsRowsWhenTheyAreNeeded) {
    struct Case {
        const char* what;
        std::function<void(DataSet&)> op;
        long rows;  // read after the operation
    };
    const Case cases[] = {
        {"nothing asked", [](DataSet&) {}, 3},
        {"a move within the rows read", [](DataSet& ds) { ds.Skip(1); }, 3},
        {"a move past them reads on", [](DataSet& ds) { ds.GoTo(3); ds.Skip(1); }, 5},
        {"a record number further on", [](DataSet& ds) { EXPECT_TRUE(ds.GoTo(8)); }, 9},
        {"a record number past every row", [](DataSet& ds) { EXPECT_FALSE(ds.GoTo(11)); }, 10},
        {"the last row", [](DataSet& ds) { ds.GoBottom(); EXPECT_EQ(ds.RecNo(), 10); }, 10},
        {"a walk to the end", [](DataSet& ds) { while (!ds.Eof()) ds.Skip(); }, 10},
        {"a search", [](DataSet& ds) { EXPECT_TRUE(ds.Locate("ID", Value::integer(9))); }, 10},
        {"a filter", [](DataSet& ds) { ds.SetFilter([](const DataSet::Row& r) { return r[0].asInteger() > 8; }); }, 2},
        {"the grid's filter", [](DataSet& ds) { ds.SetViewFilter([](const DataSet::Row&) { return true; }); }, 10},
        {"an order", [](DataSet& ds) { ds.Sort(1, true); ds.GoTop(); EXPECT_EQ(ds.FieldGet("ID"), Value::integer(10)); }, 10},
        {"a refill drops the source", [](DataSet& ds) { ds.Fill(RowSet::make({"ID"}, {}, {{Value::integer(1)}})); ds.GoBottom(); }, 1},
        {"emptied", [](DataSet& ds) { ds.Zap(); ds.GoBottom(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet ds;
        threeRows(ds);
        Fuente f;
        ds.SetMore(f());
        EXPECT_TRUE(ds.HasMore());
        c.op(ds);
        EXPECT_EQ(ds.RecCount(), c.rows);
        if (c.rows == 10) {
            EXPECT_FALSE(ds.HasMore());
            EXPECT_EQ(f.pedidas, 4);
        }
    }
    // The rows read are converted like every other.
    DataSet ds;
    threeRows(ds);
    Fuente f;
    ds.SetMore(f());
    ds.GoBottom();
    EXPECT_EQ(ds.FieldGet("FECHA"), d(2024, 1, 10));
    EXPECT_EQ(ds.FieldGet("IMPORTE"), Value::number(1.5));
    EXPECT_EQ(ds.FieldGet("PUNTEO"), Value::logical(false));
    // An ordered view reads everything as soon as the source is set.
    DataSet ordenado;
    threeRows(ordenado);
    ordenado.Sort(1);
    ordenado.SetMore(f());
    EXPECT_EQ(ordenado.RecCount(), 10);
    // A source that adds nothing is given up instead of asked for ever.
    DataSet seca;
    threeRows(seca);
    int veces = 0;
    seca.SetMore([&veces](DataSet&) { return ++veces < 100; });
    seca.GoBottom();
    EXPECT_EQ(veces, 1);
    EXPECT_FALSE(seca.HasMore());
}

TEST(DataSet, HoldsAHundredThousandRows) {
    constexpr long n = 100000;
    std::vector<std::vector<Value>> rows;
    rows.reserve(n);
    for (long i = 0; i < n; ++i)
        rows.push_back({Value::integer(i + 1), Value::text("43" + std::to_string(10000000 + i % 5000)),
                        Value::date(dayNumber(2024, 1, 1) + static_cast<int>(i % 366)), Value::number((i % 1000) / 4.0),
                        Value::logical(i % 2 == 0)});
    DataSet ds;
    journalStructure(ds);
    ASSERT_TRUE(ds.Fill(RowSet::make({"ID", "CUENTA", "FECHA", "IMPORTE", "PUNTEO"}, {}, std::move(rows))));
    EXPECT_EQ(ds.RecCount(), n);
    ds.GoBottom();
    EXPECT_EQ(ds.FieldGet("ID"), Value::integer(n));
    EXPECT_TRUE(ds.Locate("ID", Value::integer(76543)));
    EXPECT_EQ(ds.RecNo(), 76543);
    ds.SetFilter([](const DataSet::Row& r) { return r[4].asLogical(); });
    EXPECT_EQ(ds.RecCount(), n / 2);
    ds.Sort(ds.FieldPos("CUENTA"));
    ds.GoTop();
    EXPECT_EQ(ds.FieldGet("CUENTA"), Value::text("4310000000"));
}

}  // namespace
}  // namespace tallyra
