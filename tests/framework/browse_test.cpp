// The browse over a data set: filter bar, sorting by the header, layout kept
// as text, one current row with the data set, seek, the page's keys, in-place
// checks, a pending row, 100,000 rows, and a screenshot of a sample form.
#include <gtest/gtest.h>

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/browseedit.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "framework/ui_helpers.h"

namespace tallyra {
namespace {

void accounts(DataSet& ds) {
    ds.AddField("CODIGO", 'C', 10);
    ds.AddField("NOMBRE", 'C', 60);
    ds.AddField("SALDO", 'N', 13, 2);
    ds.AddField("PUNTEO", 'L', 1);
    ds.AddField("COLOR", 'N', 2);
    ds.Open();
    struct R {
        const char* code;
        std::string name;
        double balance;
        bool checked;
        int colour;
    } rows[] = {
        {"4300000001", "Cliente Uno", 1250.5, false, 0}, {"4000000001", "Proveedor Caja Rural", -300, true, 2},
        {"5700000000", "Caja", 80.25, false, 0},         {"5720000001", "Banco Central", 15000, false, 5},
        {"7000000000", ansi(u8"Ventas de mercaderías"), -16030.75, true, 0},
    };
    for (auto& r : rows)
        ds.AddRow({Value::text(r.code), Value::text(r.name), Value::number(r.balance), Value::logical(r.checked),
                   Value::integer(r.colour)});
    ds.GoTop();
}

std::vector<BrowseColumn> accountColumns() {
    std::vector<BrowseColumn> c(5);
    c[0].cHeading = ansi(u8"Código");
    c[0].cField = "CODIGO";
    c[1].cHeading = "Nombre";
    c[1].cField = "NOMBRE";
    c[1].nWidth = 220;
    c[2].cHeading = "Saldo";
    c[2].cField = "SALDO";
    c[2].cPicture = "@E 999,999,999.99";
    c[3].cHeading = "C";
    c[3].cField = "PUNTEO";
    c[3].lEditable = true;
    c[4].cHeading = "Color";
    c[4].cField = "COLOR";
    c[4].kind = BrowseColumn::Kind::EntryColor;
    return c;
}

std::vector<std::string> codes(DataSet& ds) {
    std::vector<std::string> out;
    KeepPosition keep(ds);
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) out.push_back(ds.FieldGet("CODIGO").asText());
    return out;
}

class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        accounts(ds);
        browse.SetDataSet(&ds);
        browse.SetColumns(accountColumns());
        browse.resize(640, 300);
        browse.show();
        QApplication::setActiveWindow(&browse);
        browse.setFocus();
    }
    QModelIndex cell(int row, int column) { return browse.gridModel()->index(row, column); }
    QString shown(int row, int column) { return cell(row, column).data().toString(); }

    DataSet ds;
    TDBBrowse browse;
};

TEST_F(BrowseTest, ShowsCellsThroughTheColumns) {
    EXPECT_EQ(browse.gridModel()->rowCount(), 5);
    EXPECT_EQ(shown(0, 1), QStringLiteral("Cliente Uno"));
    EXPECT_EQ(shown(0, 2), QStringLiteral("1.250,50"));
    EXPECT_EQ(shown(4, 2), QStringLiteral("-16.030,75"));
    EXPECT_EQ(cell(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(cell(1, 3).data(DataSetModel::CheckRole).toBool(), true);
    EXPECT_EQ(cell(1, 4).data(DataSetModel::EntryColorRole).toInt(), 2);
    EXPECT_EQ(browse.gridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Código"));

    // Shading: alternate rows, then a row colour callback over both.
    browse.SetAlternateColor(kClrAlternate);
    EXPECT_EQ(cell(1, 0).data(Qt::BackgroundRole).value<QColor>(), fromColorRef(kClrAlternate));
    EXPECT_EQ(cell(0, 0).data(Qt::BackgroundRole).value<QColor>(), defaultGridPane());
    browse.SetRowColors([](const DataSet::Row& r) { return r[4].asInteger() > 0 ? kEntryColors[r[4].asInteger()] : -1; });
    EXPECT_EQ(cell(3, 0).data(Qt::BackgroundRole).value<QColor>(), entryColor(5));
}

TEST_F(BrowseTest, FiltersSortsAndRestoresItsLayout) {
    // Filter bar: case-insensitive parts of the shown text, all columns together.
    browse.SetColumnFilter(1, "caja");
    EXPECT_EQ(ds.RecCount(), 2);
    EXPECT_EQ(browse.gridModel()->rowCount(), 2);
    browse.SetColumnFilter(0, "57");
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"5700000000"}));
    browse.ClearColumnFilters();
    EXPECT_EQ(ds.RecCount(), 5);
    // A trailing "%" keeps the texts that begin with the rest; "_" is itself.
    browse.SetColumnFilter(0, "57%");
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"5700000000", "5720000001"}));
    browse.SetColumnFilter(0, "0%");
    EXPECT_EQ(ds.RecCount(), 0);
    browse.SetColumnFilter(0, "");
    browse.SetColumnFilter(1, "caja r%");
    EXPECT_EQ(ds.RecCount(), 0);
    browse.SetColumnFilter(1, "proveedor caja%");
    EXPECT_EQ(codes(ds), (std::vector<std::string>{"4000000001"}));
    browse.SetColumnFilter(1, "cliente_%");
    EXPECT_EQ(ds.RecCount(), 0);
    browse.ClearColumnFilters();
    browse.SetFilterBar(false);
    EXPECT_FALSE(browse.FilterBar());

    // A click on a header sorts by that column; a second click turns the order.
    auto clickHeader = [&](int section) {
        QHeaderView* h = browse.horizontalHeader();
        QPoint p(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    };
    clickHeader(2);
    EXPECT_EQ(codes(ds).front(), "7000000000");
    clickHeader(2);
    EXPECT_EQ(codes(ds).front(), "5720000001");
    EXPECT_EQ(shown(0, 0), QStringLiteral("5720000001"));

    // Layout: order, widths and hidden columns come back from the text.
    QHeaderView* h = browse.horizontalHeader();
    h->moveSection(2, 0);
    h->resizeSection(1, 150);
    h->setSectionHidden(4, true);
    std::string state = browse.SaveState();
    TDBBrowse other;
    other.SetDataSet(&ds);
    other.SetColumns(accountColumns());
    ASSERT_TRUE(other.RestoreState(state));
    EXPECT_EQ(other.SaveState(), state);
    EXPECT_EQ(other.horizontalHeader()->logicalIndex(0), 2);
    EXPECT_EQ(other.horizontalHeader()->sectionSize(1), 150);
    EXPECT_TRUE(other.horizontalHeader()->isSectionHidden(4));
    // Texts that do not fit the columns change nothing.
    for (const char* bad : {"", "1;4;0:10:0,1:10:0,2:10:0,3:10:0", "2;5;x", "1;5;0:1:0,1:1:0,2:1:0,3:1:0,9:1:0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(other.RestoreState(bad));
        EXPECT_EQ(other.SaveState(), state);
    }
}

TEST_F(BrowseTest, KeepsOneCurrentRowWithTheDataSet) {
    int changes = 0;
    browse.OnChange = [&] { ++changes; };
    browse.setCurrentIndex(cell(3, 1));
    EXPECT_EQ(ds.RecNo(), 4);
    ds.GoTo(2);
    EXPECT_EQ(browse.currentIndex().row(), 1);
    EXPECT_GE(changes, 2);

    // Typing seeks in the current column; a pause starts a new search.
    browse.setCurrentIndex(cell(0, 1));
    QTest::keyClicks(&browse, QStringLiteral("ban"));
    EXPECT_EQ(ds.FieldGet("CODIGO"), Value::text("5720000001"));
    QTest::qWait(1100);
    test::typeText(&browse, test::u8q(u8"VENTAS DE MERCADERÍAS"));
    EXPECT_EQ(ds.RecNo(), 5);

    // The page gets its keys and the double click.
    std::vector<std::pair<int, int>> keys;
    browse.OnKeyDown = [&](int key, Qt::KeyboardModifiers m) {
        bool page = key == Qt::Key_Insert || key == Qt::Key_Delete || key == Qt::Key_Return || key == Qt::Key_F5 ||
                    (key == Qt::Key_F4 && (m & Qt::ControlModifier));
        if (page) keys.emplace_back(key, static_cast<int>(m));
        return page;
    };
    int edits = 0;
    browse.OnDblClick = [&] { ++edits; };
    for (int k : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return, Qt::Key_F5}) QTest::keyClick(&browse, static_cast<Qt::Key>(k));
    QTest::keyClick(&browse, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(keys.size(), 5u);
    EXPECT_EQ(ds.RecCount(), 5);  // nothing deleted by the grid itself
    QRect r = browse.visualRect(cell(2, 1));
    // A real double click starts with a press (the test library sends only the second click).
    QTest::mouseClick(browse.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(browse.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(ds.RecNo(), 3);
}

TEST_F(BrowseTest, EditsAmountsInPlaceUnderTheirPicture) {
    auto columns = accountColumns();
    columns[2].lEditable = true;
    browse.SetColumns(columns);
    browse.setCurrentIndex(cell(1, 2));
    QTest::keyClick(&browse, Qt::Key_F2);
    QWidget* editor = test::currentFocus();
    ASSERT_NE(dynamic_cast<TNumEdit*>(editor), nullptr);
    EXPECT_EQ(static_cast<QLineEdit*>(editor)->text(), QStringLiteral("-300,00"));
    static_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1234,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the grid commits an edit once the key is done
    EXPECT_EQ(ds.viewRow(1)[2].asNumber(), 1234.5);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(shown(1, 2), QStringLiteral("1.234,50"));
}

TEST_F(BrowseTest, EditsChecksInPlaceAndShowsAPendingRow) {
    // A click on an editable check stores the opposite value at once.
    QRect r = browse.visualRect(cell(2, 3));
    QTest::mouseClick(browse.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(ds.viewRow(2)[3], Value::logical(true));
    EXPECT_EQ(ds.State(), DataSetState::Browse);

    // A row being appended shows after the last and follows the buffer.
    ds.Append();
    EXPECT_EQ(browse.gridModel()->rowCount(), 6);
    EXPECT_EQ(browse.currentIndex().row(), 5);
    ds.FieldPut("NOMBRE", Value::text("Nueva"));
    EXPECT_EQ(shown(5, 1), QStringLiteral("Nueva"));
    ds.Cancel();
    EXPECT_EQ(browse.gridModel()->rowCount(), 5);
    ds.Append();
    ds.FieldPut("CODIGO", Value::text("6000000000"));
    ds.Update();
    EXPECT_EQ(browse.gridModel()->rowCount(), 6);
    EXPECT_EQ(shown(5, 0), QStringLiteral("6000000000"));
}

// The key that opens a cell's editor is the first character of the new text,
// whatever the cell holds, with the keys after it typed at a person's pace
// (the editor's own deferred work runs between them).
TEST(EditBrowse, TheKeyThatOpensACellIsItsFirstCharacter) {
    DataSet ds;
    ds.AddField("CUENTA", 'C', 10);
    ds.AddField("FECHA", 'D', 8);
    ds.AddField("IMPORTE", 'N', 13, 2);
    ds.AddField("UNIDADES", 'N', 5);
    ds.Open();
    ds.AddRow({Value::text("5720000000"), Value::date(dayNumber(2024, 1, 2)), Value::number(77.5), Value::number(3)});
    ds.GoTop();
    std::vector<BrowseColumn> c(4);
    const char* fields[] = {"CUENTA", "FECHA", "IMPORTE", "UNIDADES"};
    for (int i = 0; i < 4; ++i) {
        c[i].cHeading = fields[i];
        c[i].cField = fields[i];
        c[i].lEditable = true;
    }
    c[0].lUpper = true;
    c[2].cPicture = "@E 999,999,999.99";
    c[3].cPicture = "99999";
    TEditBrowse grid;
    grid.SetDataSet(&ds);
    grid.SetColumns(c);
    grid.resize(640, 200);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(test::waitActive(&grid));
    struct Case {
        int column;
        const char* typed;
        Value stored;
        const char* shown;
    } cases[] = {
        {0, "4300000001", Value::text("4300000001"), "4300000001"},
        {0, "a1", Value::text("A1"), "A1"},
        {1, "05032024", Value::date(dayNumber(2024, 3, 5)), "05-03-2024"},
        {1, "9-10-24", Value::date(dayNumber(2024, 10, 9)), "09-10-2024"},
        {2, "1210", Value::number(1210), "1.210,00"},
        {2, "10000", Value::number(10000), "10.000,00"},
        {2, "7,25", Value::number(7.25), "7,25"},
        {3, "42", Value::number(42), "42"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        ASSERT_TRUE(grid.GoToCell(0, k.column));
        grid.setFocus();
        test::typeIntoFocus(QString::fromLatin1(k.typed));
        ASSERT_NE(grid.Editor(), nullptr);
        EXPECT_EQ(grid.Editor()->cursorPosition(), grid.Editor()->text().size());
        QTest::keyClick(test::currentFocus(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(ds.FieldGet(k.column + 1), k.stored);
        EXPECT_EQ(grid.gridModel()->index(0, k.column).data().toString(), QString::fromLatin1(k.shown));
    }
}

// Escape undoes the cell being typed, then the row: a row with something
// typed in it goes only after a question, an empty new one at once.
TEST(EditBrowse, EscapeAsksBeforeItDropsATypedRow) {
    ScopedRecordingInteraction ui;
    DataSet ds;
    ds.AddField("CUENTA", 'C', 10);
    ds.AddField("IMPORTE", 'N', 13, 2);
    ds.Open();
    std::vector<BrowseColumn> c(2);
    c[0].cField = "CUENTA";
    c[1].cField = "IMPORTE";
    c[1].cPicture = "@E 999,999,999.99";
    for (auto& col : c) col.lEditable = true;
    TEditBrowse grid;
    grid.SetDataSet(&ds);
    grid.SetColumns(c);
    grid.resize(400, 200);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(test::waitActive(&grid));
    grid.setFocus();
    auto escape = [] {
        QTest::keyClick(test::currentFocus(), Qt::Key_Escape);
        QApplication::processEvents();
    };
    ASSERT_TRUE(grid.AppendRow());
    escape();  // nothing typed: gone without a question
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_LT(ds.pendingIndex(), 0);

    ASSERT_TRUE(grid.AppendRow());
    test::typeIntoFocus(QStringLiteral("5720"));
    QTest::keyClick(test::currentFocus(), Qt::Key_Return);  // the cell is in the row, the next one opens
    test::typeIntoFocus(QStringLiteral("3"));
    escape();  // the amount being typed is undone
    EXPECT_TRUE(ui.messages.empty());
    ui.answers = {false};
    escape();  // the row: asked, and kept
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "yesno");
    ASSERT_GE(ds.pendingIndex(), 0);
    EXPECT_EQ(ds.FieldGet(1), Value::text("5720"));
    ui.answers = {true};
    escape();
    EXPECT_LT(ds.pendingIndex(), 0);
    EXPECT_EQ(ds.RecCount(), 0);
}

TEST(BigBrowse, AHundredThousandRowsOpenAtOnce) {
    constexpr long n = 100000;
    std::vector<std::vector<Value>> rows;
    rows.reserve(n);
    for (long i = 0; i < n; ++i)
        rows.push_back({Value::integer(i + 1), Value::text("Apunte " + std::to_string(i + 1)),
                        Value::number((i % 977) * 1.25)});
    DataSet ds;
    ds.SetStructure({{"ID", 'N', 10, 0}, {"CONCEPTO", 'C', 60, 0}, {"IMPORTE", 'N', 13, 2}});
    ds.Fill(RowSet::make({"ID", "CONCEPTO", "IMPORTE"}, {}, std::move(rows)));
    TDBBrowse browse;
    browse.SetDataSet(&ds);
    browse.ColumnsFromFields();
    browse.resize(500, 400);
    browse.show();
    QApplication::processEvents();
    ASSERT_EQ(browse.gridModel()->rowCount(), n);
    browse.GoBottom();
    QApplication::processEvents();
    EXPECT_EQ(browse.currentIndex().row(), n - 1);
    QModelIndex last = browse.gridModel()->index(n - 1, 1);
    EXPECT_EQ(last.data().toString(), QStringLiteral("Apunte 100000"));
    // The grid reads the rows where the data set keeps them.
    ds.FieldPut("CONCEPTO", Value::text("cambiado"));
    EXPECT_EQ(last.data().toString(), QStringLiteral("cambiado"));
    ds.Update();
    EXPECT_EQ(ds.viewRow(n - 1)[1], Value::text("cambiado"));
}

TEST(BigBrowse, ALongListReadsOnAsTheGridScrolls) {
    // A hundred rows now and a hundred more each time, up to a thousand.
    auto filas = [](long desde) {
        std::vector<DataSet::Row> rows;
        for (long i = desde; i < desde + 100; ++i)
            rows.push_back({Value::integer(i + 1), Value::text("Apunte " + std::to_string(i + 1))});
        return rows;
    };
    DataSet ds;
    ds.SetStructure({{"ID", 'N', 10, 0}, {"CONCEPTO", 'C', 60, 0}});
    ds.Open();
    ds.AppendRows(filas(0));
    ds.SetMore([&](DataSet& d) {
        d.AppendRows(filas(d.RecCount()));
        return d.RecCount() < 1000;
    });
    TDBBrowse browse;
    browse.SetDataSet(&ds);
    browse.ColumnsFromFields();
    browse.resize(500, 400);
    browse.show();
    QApplication::setActiveWindow(&browse);
    browse.setFocus();
    QApplication::processEvents();
    std::vector<std::pair<int, int>> insertadas;
    QObject::connect(browse.gridModel(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { insertadas.emplace_back(first, last); });
    ASSERT_EQ(browse.gridModel()->rowCount(), 100);
    // Scrolled to the end of what was read: the next rows come as one block.
    browse.verticalScrollBar()->setValue(browse.verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_FALSE(insertadas.empty());
    EXPECT_EQ(insertadas.front(), std::make_pair(100, 199));
    EXPECT_EQ(browse.gridModel()->rowCount(), ds.RecCount());
    EXPECT_LT(ds.RecCount(), 1000);
    // The last row: everything read, the grid on it.
    browse.GoBottom();
    QApplication::processEvents();
    EXPECT_EQ(browse.gridModel()->rowCount(), 1000);
    EXPECT_EQ(browse.currentIndex().row(), 999);
    EXPECT_EQ(browse.gridModel()->index(999, 1).data().toString(), QStringLiteral("Apunte 1000"));
}

// A sample form with bound controls over a browse, saved for a person to look at.
TEST(Screenshot, SampleFormWithABrowse) {
    DataSet ds;
    accounts(ds);
    TForm form;
    form.SetCaption("Cuentas");
    auto* layout = new QVBoxLayout(&form);
    auto* group = new QGroupBox(toQString("Cuenta activa"), &form);
    auto* fields = new QFormLayout(group);
    auto* code = new TEdit(group, "CODIGO");
    auto* name = new TEdit(group, "NOMBRE");
    auto* since = new TDateEdit(group, "FECHA");
    fields->addRow(toQString(ansi(u8"Código:")), code);
    fields->addRow(QStringLiteral("Nombre:"), name);
    fields->addRow(QStringLiteral("Fecha:"), since);
    layout->addWidget(group);
    auto* browse = new TDBBrowse(&form);
    browse->SetDataSet(&ds);
    browse->SetColumns(accountColumns());
    browse->SetAlternateColor(kClrAlternate);
    browse->SetFilterBar(true);
    layout->addWidget(browse, 1);
    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), &form);
    layout->addWidget(ok, 0, Qt::AlignRight);
    form.AsignaDataset(&ds);
    form.resize(720, 420);
    form.show();
    ds.GoTo(2);
    QApplication::processEvents();

    QByteArray dir = qgetenv("TALLYRA_TEST_OUTPUT");
    if (dir.isEmpty()) dir = QByteArray(TALLYRA_BINARY_DIR) + "/test-output";
    QDir().mkpath(QString::fromUtf8(dir));
    QString file = QString::fromUtf8(dir) + QStringLiteral("/framework_sample_form.png");
    ASSERT_TRUE(form.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 1000);
    EXPECT_EQ(name->GetText(), "Proveedor Caja Rural");
}

}  // namespace
}  // namespace tallyra
