// Writing a data set back to its table through the program's connection on
// an enciphered file: UPDATE of the changed columns, INSERT with the
// database numbering the key, DELETE by key or row id, values always bound,
// and failures that leave the row as it was.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/error.h"
#include "framework/dataset.h"
#include "framework/sqliteconnection.h"
#include "storage/storage_fixture.h"

namespace tallyra {
namespace {

class DataSetWrite : public testing::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        testing::configureLikeProgram(source, "clave");
        ASSERT_TRUE(source.Connect(path("empresa.db")));
        source.OnExecute = [this](XSQLiteDataSource&, const std::string& sql) { log.push_back(sql); };
        exec(
            "CREATE TABLE Terceros (Codigo INTEGER PRIMARY KEY, Nombre VARCHAR(60) NOT NULL, "
            "  Cif VARCHAR(10) UNIQUE, Alta DATE, Activo BOOLEAN DEFAULT 1);"
            "INSERT INTO Terceros VALUES (1, 'Uno', 'A1', '2024-01-02', 1);"
            "INSERT INTO Terceros VALUES (2, 'Dos', 'B2', NULL, 0);"
            "CREATE TABLE Notas (Texto TEXT, Orden INTEGER);"
            "INSERT INTO Notas VALUES ('igual', 1);"
            "INSERT INTO Notas VALUES ('igual', 1);");
    }
    void exec(const std::string& script) { ASSERT_TRUE(source.ExecuteScript(script)) << source.cLastError(); }
    std::string scalar(const std::string& sql) {
        RowSet rs;
        EXPECT_TRUE(db.query(sql, {}, rs)) << db.lastError();
        if (rs.rows->items.empty()) return "<none>";
        const Value& v = rs.rows->items[0].items()[0];
        if (v.isNil()) return "NULL";
        if (v.isDate()) return toIso(v.asDay());
        if (v.isLogical()) return v.asLogical() ? "1" : "0";
        return v.isText() ? v.asText() : std::to_string(v.asInteger());
    }
    XSQLiteDataSource source;
    SQLiteConnection db{source};
    std::vector<std::string> log;  // statements executed
};

TEST_F(DataSetWrite, TableDataSetUpdatesInsertsAndDeletesByKey) {
    DataSet ds;
    ASSERT_TRUE(ds.OpenTable(db, "terceros")) << ds.LastError();
    EXPECT_EQ(ds.RecCount(), 2);
    EXPECT_EQ(ds.FieldInfo(ds.FieldPos("Alta"))->type, 'D');
    EXPECT_EQ(ds.FieldGet("Alta"), Value::date(dayNumber(2024, 1, 2)));
    EXPECT_EQ(ds.FieldGet("ACTIVO"), Value::logical(true));

    // Only the changed column is written, with its value bound.
    ds.GoTo(2);
    ds.Edit();
    ds.FieldPut("Nombre", Value::text("Dos y O'Brien"));
    log.clear();
    ASSERT_TRUE(ds.Update()) << ds.LastError();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "UPDATE \"terceros\" SET \"Nombre\" = ? WHERE \"Codigo\" IS ?");
    EXPECT_EQ(scalar("SELECT Nombre FROM Terceros WHERE Codigo = 2"), "Dos y O'Brien");

    // Nothing changed: nothing written.
    ds.Edit();
    log.clear();
    ASSERT_TRUE(ds.Update());
    EXPECT_TRUE(log.empty());

    // A new row without its key: the database numbers it and the row learns it;
    // columns left unset take the table's defaults.
    ds.Append();
    ds.FieldPut("Nombre", Value::text("Tres"));
    ds.FieldPut("Alta", Value::date(dayNumber(2024, 5, 31)));
    ASSERT_TRUE(ds.Update()) << ds.LastError();
    EXPECT_EQ(ds.FieldGet("Codigo"), Value::integer(3));
    EXPECT_EQ(scalar("SELECT Alta FROM Terceros WHERE Codigo = 3"), "2024-05-31");
    EXPECT_EQ(scalar("SELECT Activo FROM Terceros WHERE Codigo = 3"), "1");

    ds.GoTop();
    ASSERT_TRUE(ds.Delete());
    EXPECT_EQ(scalar("SELECT count(*) FROM Terceros"), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM Terceros WHERE Codigo = 1"), "0");

    // Refresh reads the table again and keeps the record number.
    exec("UPDATE Terceros SET Nombre = 'Cambiado' WHERE Codigo = 3");
    ds.GoTo(2);
    ASSERT_TRUE(ds.Refresh());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldGet("Nombre"), Value::text("Cambiado"));
}

TEST_F(DataSetWrite, TableWithoutKeyIsWrittenByRowId) {
    DataSet ds;
    ASSERT_TRUE(ds.OpenTable(db, "Notas"));
    EXPECT_EQ(ds.FCount(), 2);  // the row id is not a field
    ds.GoTo(2);
    ds.FieldPut("Texto", Value::text("distinto"));
    ASSERT_TRUE(ds.Update()) << ds.LastError();
    EXPECT_EQ(scalar("SELECT Texto FROM Notas WHERE rowid = 2"), "distinto");
    EXPECT_EQ(scalar("SELECT Texto FROM Notas WHERE rowid = 1"), "igual");

    ds.Append();
    ds.FieldPut("Texto", Value::text("nueva"));
    ASSERT_TRUE(ds.Update());
    ds.GoTop();
    ASSERT_TRUE(ds.Delete());
    ds.GoBottom();
    ds.FieldPut("Orden", Value::integer(5));
    ASSERT_TRUE(ds.Update());
    EXPECT_EQ(scalar("SELECT Orden FROM Notas WHERE Texto = 'nueva'"), "5");
    EXPECT_EQ(scalar("SELECT count(*) FROM Notas"), "2");
}

TEST_F(DataSetWrite, QueryDataSetWritesOnlyTheTablesColumns) {
    exec("CREATE TABLE Cuentas (Codigo VARCHAR(10) PRIMARY KEY, Nombre VARCHAR(60));"
            "INSERT INTO Cuentas VALUES ('4300000001', 'Cliente');");
    DataSet ds;
    ASSERT_TRUE(ds.OpenQuery(db, "SELECT t.*, c.Nombre AS NomCta FROM Terceros t, Cuentas c WHERE t.Codigo = ?",
                             {Value::integer(1)}));
    ASSERT_TRUE(ds.SetUpdateTable(db, "Terceros"));
    ds.FieldPut("NOMCTA", Value::text("no es de la tabla"));
    ds.FieldPut("Cif", Value::text("Z9"));
    log.clear();
    ASSERT_TRUE(ds.Update()) << ds.LastError();
    EXPECT_EQ(log.at(0), "UPDATE \"Terceros\" SET \"Cif\" = ? WHERE \"Codigo\" IS ?");

    // Table and key names from callers are checked before any SQL is built.
    DataSet other;
    EXPECT_FALSE(other.OpenTable(db, "Terceros\"; DROP TABLE Terceros; --"));
    EXPECT_EQ(other.LastError(), "No existe la tabla Terceros\"; DROP TABLE Terceros; --");
    EXPECT_FALSE(ds.SetUpdateTable(db, "Terceros", {"NomCta"}));
    EXPECT_FALSE(ds.SetUpdateTable(db, "Nada"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Terceros"), "2");

    // A typed value that looks like SQL is stored as text.
    ds.FieldPut("Nombre", Value::text("x'); DELETE FROM Terceros; --"));
    ASSERT_TRUE(ds.Update());
    EXPECT_EQ(scalar("SELECT Nombre FROM Terceros WHERE Codigo = 1"), "x'); DELETE FROM Terceros; --");
}

TEST_F(DataSetWrite, AbortingConnectionRaisesAndTheRowStaysPending) {
    // The program's connections raise a run-time error on a failing statement.
    DataSet ds;
    ASSERT_TRUE(ds.OpenTable(db, "Terceros"));
    source.lAbortOnErrors = true;
    ds.GoTo(2);
    ds.FieldPut("Cif", Value::text("A1"));
    EXPECT_THROW(ds.Update(), RuntimeError);
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.FieldGet("Cif"), Value::text("A1"));
    ds.Cancel();
    EXPECT_EQ(ds.FieldGet("Cif"), Value::text("B2"));
    EXPECT_EQ(scalar("SELECT Cif FROM Terceros WHERE Codigo = 2"), "B2");
}

TEST_F(DataSetWrite, AFailedWriteKeepsTheRowPending) {
    DataSet ds;
    ASSERT_TRUE(ds.OpenTable(db, "Terceros"));

    // Duplicate tax id: the database refuses; the data set keeps the edit.
    ds.GoTo(2);
    ds.FieldPut("Cif", Value::text("A1"));
    EXPECT_FALSE(ds.Update());
    EXPECT_NE(ds.LastError().find("UNIQUE"), std::string::npos) << ds.LastError();
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_FALSE(ds.Skip());  // a move cannot write it either
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Cancel();
    EXPECT_EQ(ds.FieldGet("Cif"), Value::text("B2"));

    // A new row missing a required column is not added to the rows.
    ds.Append();
    ds.FieldPut("Cif", Value::text("C3"));
    EXPECT_FALSE(ds.Update());
    EXPECT_EQ(ds.State(), DataSetState::Append);
    ds.Cancel();
    EXPECT_EQ(ds.RecCount(), 2);

    // A row deleted behind the data set's back is reported, not silently lost.
    exec("DELETE FROM Terceros WHERE Codigo = 2");
    ds.GoTo(2);
    ds.FieldPut("Nombre", Value::text("Otra"));
    EXPECT_FALSE(ds.Update());
    EXPECT_EQ(ds.LastError(), "El registro ya no existe en la tabla Terceros");
    ds.Cancel();
    EXPECT_FALSE(ds.Delete());
    EXPECT_EQ(ds.RecCount(), 2);
}

TEST_F(DataSetWrite, TypedMemoryDataSetWritesItsRowsToATable) {
    // The shape a query function gives its caller's data set, made writable.
    DataSet ds;
    ds.AddField("CODIGO", 'N', 10);
    ds.AddField("NOMBRE", 'C', 60);
    ds.AddField("ALTA", 'D', 8);
    ds.AddField("ACTIVO", 'L', 1);
    EXPECT_FALSE(ds.Fill(db, "SELECT Codigo FROM Nada"));
    EXPECT_NE(ds.LastError().find("no such table"), std::string::npos) << ds.LastError();
    ASSERT_TRUE(ds.Fill(db, "SELECT Codigo, Nombre, Alta, Activo FROM Terceros WHERE Codigo >= ? ORDER BY Codigo",
                        {Value::integer(1)}));
    ASSERT_TRUE(ds.SetUpdateTable(db, "Terceros"));
    EXPECT_TRUE(ds.FieldGet("ALTA").isDate());
    ds.GoTo(2);
    ds.FieldPut("ALTA", Value::date(dayNumber(2023, 12, 31)));
    ds.FieldPut("ACTIVO", Value::logical(true));
    ASSERT_TRUE(ds.Update()) << ds.LastError();
    EXPECT_EQ(scalar("SELECT Alta || '/' || Activo FROM Terceros WHERE Codigo = 2"), "2023-12-31/1");
}

}  // namespace
}  // namespace tallyra
