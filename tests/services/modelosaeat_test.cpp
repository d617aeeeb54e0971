// Storage of the tax-return models: a version's boxes read with their added
// columns and the model's header, their rewrite with Orden renumbered per
// run of pages, and the values kept per model, year and period.
#include <gtest/gtest.h>

#include "core/interaction.h"
#include "services_fixture.h"

using namespace tallyra;

namespace {

// Model 999 has a header and three boxes for version 2024, inserted out of page order. It also has
// one box for version 2023, which must never be touched.
class ModelosTest : public test::CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        db().Execute("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, PreCalc, PostCalc, Exportable) "
                     "VALUES (999, 2024, 'Prueba', 2, 'antes', 'despues', 1)");
        db().Execute("INSERT INTO ModelosCampos (Modelo, Version, Pagina, Orden, Nombre, Casilla, Tipo) VALUES "
                     "(999, 2024, 2, 1, 'Cuota', 3, 4), (999, 2024, 1, 2, 'Base', 2, 4), "
                     "(999, 2024, 1, 1, 'NIF', 1, 1), (999, 2023, 1, 1, 'Antigua', 1, 1)");
    }
};

TEST_F(ModelosTest, BoxesOfAVersionWithValueAndControlColumnsAndTheHeader) {
    DataSet ds;
    TContaServicios::CabeceraModelo cab;
    // The version 2024.001 still selects the 2024 boxes and fills the header from Modelos.
    ASSERT_TRUE(srv.DatasetModeloAeat(ds, 999, 2024.001, &cab));
    EXPECT_EQ(ds.Name(), "DatasetModeloAeat");
    EXPECT_EQ(ds.FCount(), 18);
    // FieldName counts from 1, while viewRow indexes from 0. So column 6 "Casilla" is r[5], and
    // Valor and oControl, added after the table's sixteen columns, are r[16] and r[17].
    EXPECT_EQ(ds.FieldName(6), "Casilla");  // the table's columns first, in their order
    EXPECT_EQ(ds.FieldName(17), "Valor");
    EXPECT_EQ(ds.FieldName(18), "oControl");
    EXPECT_EQ(ds.RecCount(), 3);
    EXPECT_EQ(ds.RecNo(), 1);
    // The rows come ordered by Pagina, then Orden: NIF (page 1, order 1), Base (1, 2), Cuota (2,
    // 1).
    const char* nombres[] = {"NIF", "Base", "Cuota"};
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& r = ds.viewRow(i);
        EXPECT_EQ(r[4].asText(), nombres[i]);
        // A text box starts with an empty text, the others with 0.
        if (i == 0)
            EXPECT_EQ(r[16], Value::text(""));
        else
            EXPECT_EQ(r[16].asNumber(), 0);
        EXPECT_EQ(r[17].asNumber(), 0);
    }
    EXPECT_EQ(cab.Nombre, "Prueba");
    EXPECT_EQ(cab.OrigenDatos, 2);
    EXPECT_EQ(cab.PreCalc, "antes");
    EXPECT_EQ(cab.PostCalc, "despues");
    EXPECT_TRUE(cab.Exportable);

    // A version with no boxes answers false and leaves the data set's structure as it was.
    EXPECT_FALSE(srv.DatasetModeloAeat(ds, 999, 2025));
    EXPECT_EQ(ds.FCount(), 18);
}

TEST_F(ModelosTest, RewriteRenumbersOrdenPerRunOfPagesInsideTheCallersTransaction) {
    DataSet ds;
    // The data set has no Modelo, Version or Orden columns. The call supplies these from its
    // arguments and its own numbering.
    ds.SetStructure({{"Pagina", 'N', 1, 0}, {"Nombre", 'C', 20, 0}, {"Casilla", 'N', 3, 0}, {"Tipo", 'N', 1, 0},
                     {"Valor", '?', 0, 0}, {"Visible", 'L', 1, 0}});
    ds.Open();
    int pagina[] = {1, 1, 2, 1};
    for (int i = 0; i < 4; ++i)
        ds.AddRow({Value::integer(pagina[i]), Value::text("Casilla " + std::to_string(i)), Value::integer(i + 1),
                   Value::integer(4), Value::number(1.5), Value::logical(i % 2 == 0)});
    // The record pointer is set to 3 here so the next check can show the rewrite puts it back.
    ASSERT_TRUE(ds.GoTo(3));

    ASSERT_TRUE(db().BeginTrans());
    EXPECT_TRUE(srv.UpdCamposModeloAeat(&ds, 999, 2024));
    ASSERT_TRUE(db().CommitTrans());
    EXPECT_EQ(ds.RecNo(), 3);
    Rows rows = db().QueryArray(
        "SELECT Pagina, Orden, Nombre, Casilla, Visible, Version FROM ModelosCampos WHERE Modelo = 999 "
        "AND Version = 2024 ORDER BY rowid");
    ASSERT_EQ(rows.size(), 4u);
    // Orden counts up while the page stays the same and restarts whenever it changes. Pages 1, 1,
    // 2, 1 give 1, 2, 1, 1, so the last page-1 row starts again at 1.
    std::int64_t orden[] = {1, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][0].asInteger(), pagina[i]);
        EXPECT_EQ(rows[i][1].asInteger(), orden[i]);
        EXPECT_EQ(rows[i][2].asText(), "Casilla " + std::to_string(i));
        EXPECT_EQ(rows[i][4].asLogical(), i % 2 == 0);
    }
    // The other version stays.
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Version = 2023").asInteger(), 1);

    // Without a data set the version's boxes go; a rollback by the caller keeps them.
    ASSERT_TRUE(db().BeginTrans());
    // A null data set deletes the version's boxes and inserts nothing. Because it runs in the
    // caller's transaction, the rollback restores all four.
    EXPECT_TRUE(srv.UpdCamposModeloAeat(nullptr, 999, 2024));
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Version = 2024").asInteger(), 0);
    ASSERT_TRUE(db().RollBackTrans());
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Version = 2024").asInteger(), 4);
}

TEST_F(ModelosTest, StoredValuesOfAnExport) {
    ScopedRecordingInteraction ui;
    DataSet casillas;
    casillas.SetStructure({{"Casilla", 'N', 3, 0}, {"Tipo", 'N', 1, 0}, {"Valor", '?', 0, 0}});
    casillas.Open();
    // The box 0 row is not stored, so four of the five rows reach the history under box numbers 1
    // to 4.
    casillas.AddRow({Value::integer(1), Value::integer(4), Value::number(1234.5)});
    casillas.AddRow({Value::integer(2), Value::integer(1), Value::text(" B12345678 ")});
    casillas.AddRow({Value::integer(0), Value::integer(4), Value::number(99)});
    casillas.AddRow({Value::integer(3), Value::integer(5), Value::number(-0.001)});
    casillas.AddRow({Value::integer(4), Value::integer(3), Value::number(2.675)});

    EXPECT_FALSE(srv.HayDatosEnModelo(999, 2024, "1T"));
    ASSERT_TRUE(srv.GuardaDatosModelo(casillas, 999, 2024, "1T"));
    EXPECT_TRUE(srv.HayDatosEnModelo(999, 2024, "1T"));
    EXPECT_FALSE(srv.HayDatosEnModelo(999, 2024, "2T"));
    auto ds = srv.DatasetModelosHistorico(999, 2024, "1T");
    EXPECT_EQ(ds->Name(), "DatasetModeloHistorico");
    ASSERT_EQ(ds->RecCount(), 4);
    // Numeric values are stored with two decimals: 1234.5 becomes "1234.50", -0.001 becomes "0.00"
    // and 2.675 becomes "2.68". The text value keeps its spaces.
    const char* valores[] = {"1234.50", " B12345678 ", "0.00", "2.68"};
    const std::int64_t numeros[] = {1, 2, 3, 4};
    for (long i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ds->viewRow(i)[0].asInteger(), numeros[i]);
        EXPECT_EQ(ds->viewRow(i)[2].asText(), valores[i]);
    }

    // A new export replaces the period's values only.
    ASSERT_TRUE(srv.GuardaDatosModelo(casillas, 999, 2024, "2T"));
    casillas.GoTop();
    casillas.Delete();
    ASSERT_TRUE(srv.GuardaDatosModelo(casillas, 999, 2024, "1T"));
    DataSet h;
    ASSERT_TRUE(srv.DatasetModelosHistorico(h, 999, 2024, "1T"));
    EXPECT_EQ(h.RecCount(), 3);
    EXPECT_EQ(srv.DatasetModelosHistorico(999, 2024, "2T")->RecCount(), 4);

    // Rows without box numbers cannot be stored: reported, nothing changed.
    DataSet mal;
    // The data set has no Casilla column. The save fails with its title in cErrorMsg, one shown
    // message, and the stored 1T values untouched.
    mal.SetStructure({{"Valor", 'N', 10, 2}});
    mal.Open();
    EXPECT_FALSE(srv.GuardaDatosModelo(mal, 999, 2024, "1T"));
    EXPECT_NE(srv.cErrorMsg.find("Guardar datos modelo Aeat"), std::string::npos);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(srv.HayDatosEnModelo(999, 2024, "1T"));
}

}  // namespace
