// The entry page's rules headless, on a real company file: the side and
// amount proposed for a line, the standard descriptions by number and from
// the list, Enter repeating the description, the keys of the side cell, the
// account looked up when its cell is left, the totals and when the entry
// may be accepted, the date window, opening entries (closed years, invoice
// entries), the steps of accepting and what the page gets ready next, the
// bank mode and the entry report.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/text.h"
#include "entries/editorasiento.h"
#include "masterdata/masterdata_fixture.h"

using namespace tallyra;

namespace {

// A date inside the editor's date window (1 January 2024 to 31 December 2025, as the date-window
// test shows), so Alta and Grabar accept it unless a test narrows the working range.
const std::int32_t k5Marzo = dayNumber(2024, 3, 5);

// Runs the entry editor on a company file prepared by MaestrosTest; srv, exec, entero, ui and
// selector used below come from that base fixture.
class EditorTest : public test::MaestrosTest {
protected:
    void SetUp() override {
        MaestrosTest::SetUp();
        if (HasFatalFailure()) return;
        // With the counter at 40 the next new entry is numbered 41, which the tests below expect
        // from Alta, Grabar and the report.
        exec("UPDATE Config SET AsientoID = 40");
        // The services read Config again here, so the editor built next sees counter 40 and not an
        // older cached value.
        ASSERT_TRUE(srv.oRSConfig().Refresh());
        editor = std::make_unique<EditorAsiento>(srv);
        // Fills the editor's lists, among them aConceptos, which the description tests index by
        // number.
        editor->CargaListas();
    }
    void TearDown() override {
        // The editor was built on srv, so it is destroyed first, before the base fixture tears
        // down the company.
        editor.reset();
        MaestrosTest::TearDown();
    }

    // Types a line as the grid does: a new row, its cells, then written.
    void linea(const char* cuenta, const char* descrip, const char* tipo, double importe) {
        // Append opens a new row, the cells are set, and Update writes it; only a written row
        // counts as a line for totals, proposals and LineaGrabada.
        DataSet& ds = editor->oRSMain;
        ASSERT_TRUE(ds.Append());
        ds.FieldPut("CUENTA", Value::text(cuenta));
        ds.FieldPut("DESCRIP", Value::text(descrip));
        ds.FieldPut("TIPO", Value::text(tipo));
        ds.FieldPut("IMPORTE", Value::number(importe));
        ASSERT_TRUE(ds.Update());
    }
    std::string campo(const char* c) {
        // deref gives the stored value; a null or non-text cell reads as "", so a cleared cell
        // compares equal to the empty string.
        const Value v = editor->oRSMain.FieldGet(c).deref();
        return v.isText() ? v.asText() : std::string();
    }
    // Same as entero; used for COUNT and SUM queries so the check reads as counting.
    std::int64_t cuenta(const std::string& sql) { return entero(sql); }

    std::unique_ptr<EditorAsiento> editor;
};

TEST_F(EditorTest, ANewLineGetsTheSideAndAmountThatBalanceTheOthers) {
    std::int32_t fecha = k5Marzo;
    ASSERT_TRUE(editor->Alta(fecha));
    EXPECT_EQ(editor->nNumero, 41);
    EXPECT_TRUE(editor->lProbable);
    // Nothing to balance yet: the side cell keeps the cursor, the amount stays 0.
    ASSERT_TRUE(editor->oRSMain.Append());
    EXPECT_EQ(editor->TipoPropuesto(), "");
    EXPECT_EQ(editor->ImportePropuesto(), 0);
    editor->oRSMain.Cancel();

    linea("5720000000", "Cobro", "D", 100);
    ASSERT_TRUE(editor->oRSMain.Append());
    editor->oRSMain.FieldPut("CUENTA", Value::text("4300000000"));
    EXPECT_EQ(editor->TipoPropuesto(), "H");
    EXPECT_DOUBLE_EQ(editor->ImportePropuesto(), 100);
    editor->oRSMain.Update();

    // Editing an existing line: the other lines count, not the line itself.
    editor->oRSMain.GoTo(1);
    EXPECT_EQ(editor->TipoPropuesto(), "");  // line 2 has no side nor amount yet
    EXPECT_DOUBLE_EQ(editor->ImportePropuesto(), 0);
    editor->oRSMain.GoTo(2);
    EXPECT_EQ(editor->TipoPropuesto(), "H");
    EXPECT_DOUBLE_EQ(editor->ImportePropuesto(), 100);
    linea("4300000000", "Cobro", "H", 40.005);  // 40.01 at the cent
    editor->oRSMain.GoTo(2);
    EXPECT_DOUBLE_EQ(editor->ImportePropuesto(), 59.99);
}

// Numbers are 1-based and may carry spaces; each found text ends in a space. Zero, one past the
// end, a sign, letters or empty text give nothing. ConceptoElegido drops the "NN: " prefix of a
// list item.
TEST_F(EditorTest, StandardDescriptionsByNumberAndFromTheList) {
    ASSERT_GE(editor->aConceptos.size(), 3u);
    EXPECT_EQ(editor->aConceptos[2], "03: Cobro factura");
    EXPECT_EQ(editor->ConceptoPorNumero("3"), std::optional<std::string>("Cobro factura "));
    EXPECT_EQ(editor->ConceptoPorNumero(" 1 "), std::optional<std::string>("N/ Factura "));
    const std::string n = std::to_string(editor->aConceptos.size());
    EXPECT_TRUE(editor->ConceptoPorNumero(n).has_value());
    for (std::string t : {std::string("0"), std::to_string(editor->aConceptos.size() + 1), std::string("3a"),
                          std::string(""), std::string("-1"), std::string("Cobro")})
        EXPECT_FALSE(editor->ConceptoPorNumero(t).has_value()) << t;
    EXPECT_EQ(EditorAsiento::ConceptoElegido(ansi(u8"12: Liquidación de IVA")), ansi(u8"Liquidación de IVA "));
}

TEST_F(EditorTest, EnterRepeatsTheDescriptionOfTheLineANewLineStartedFrom) {
    std::int32_t fecha = k5Marzo;
    ASSERT_TRUE(editor->Alta(fecha));
    DataSet& ds = editor->oRSMain;
    ASSERT_TRUE(ds.Append());
    EXPECT_FALSE(editor->RepiteDescripcion().has_value());  // no lines yet
    ds.Cancel();
    linea("5720000000", "Cobro factura 7", "D", 100);
    linea("6000000000", "Compra", "D", 50);
    ds.GoTo(1);
    ASSERT_TRUE(ds.Append());  // started from line 1
    EXPECT_EQ(editor->RepiteDescripcion(), std::optional<std::string>("Cobro factura 7"));
    ds.FieldPut("DESCRIP", Value::text("Otro"));
    EXPECT_FALSE(editor->RepiteDescripcion().has_value());  // the cell is not empty
    ds.Cancel();
    ds.GoTo(2);
    ASSERT_TRUE(ds.Insert());
    EXPECT_EQ(editor->RepiteDescripcion(), std::optional<std::string>("Compra"));
    ds.Cancel();
    // A balanced entry repeats nothing.
    linea("4300000000", "Cobro", "H", 150);
    ASSERT_TRUE(ds.Append());
    EXPECT_FALSE(editor->RepiteDescripcion().has_value());
}

// Plus and either case of d give D; minus and either case of h give H; any other text, including
// empty or two letters, is refused.
TEST_F(EditorTest, TheSideCellTakesOnlyItsKeys) {
    struct Caso {
        const char* tecla;
        const char* lado;
    } casos[] = {{"+", "D"}, {"-", "H"}, {"d", "D"}, {"D", "D"}, {"h", "H"}, {"H", "H"},
                 {"x", nullptr}, {"1", nullptr}, {" ", nullptr}, {"", nullptr}, {"DH", nullptr}};
    for (const Caso& c : casos) {
        auto r = EditorAsiento::TeclaTipo(c.tecla);
        if (c.lado)
            EXPECT_EQ(r, std::optional<std::string>(c.lado)) << c.tecla;
        else
            EXPECT_FALSE(r.has_value()) << c.tecla;
    }
}

// Leaving the cell widens "5720" to the ten-digit code 5720000000 and fills its name and balance
// without the selector. "99" names no single account, so the selector opens with filter "99%". A
// choice made there is written into the line.
TEST_F(EditorTest, TheAccountCellIsWidenedAndLookedUp) {
    std::int32_t fecha = k5Marzo;
    ASSERT_TRUE(editor->Alta(fecha));
    // The only row of that account, a debit of 80, so the balance shown must be 80.
    exec("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
         "VALUES (3, '1', '2024-01-10', '5720000000', 'D', 80, 'x')");
    DataSet& ds = editor->oRSMain;
    ASSERT_TRUE(ds.Append());
    ds.FieldPut("CUENTA", Value::text("5720"));
    EXPECT_TRUE(editor->SalidaCuenta());
    EXPECT_EQ(campo("CUENTA"), "5720000000");
    EXPECT_EQ(campo("NOMBRE"), ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
    EXPECT_DOUBLE_EQ(ds.FieldGet("SALDO").asNumber(), 80);
    EXPECT_TRUE(selector.cuentasPedidas.empty());

    // A text that names no single account opens the selector; cancelled, the cell is cleared.
    ds.FieldPut("CUENTA", Value::text("99"));
    EXPECT_FALSE(editor->SalidaCuenta());
    ASSERT_EQ(selector.cuentasPedidas.size(), 1u);
    EXPECT_EQ(selector.cuentasPedidas[0].filtroCodigo, "99%");
    EXPECT_EQ(campo("CUENTA"), "");
    EXPECT_EQ(campo("NOMBRE"), "");
    // Chosen in the selector: the line takes it.
    selector.cuenta = std::make_pair(std::string("7000000000"), std::string("Ventas"));
    ds.FieldPut("CUENTA", Value::text("70"));
    EXPECT_TRUE(editor->BuscaCuenta());
    EXPECT_EQ(campo("CUENTA"), "7000000000");
}

// Accepting needs written lines whose sides agree at the cent and a user who may write. 100
// against 99.99 leaves 0.01; 99.995 is 100.00 at the cent, so it balances. A line marked X adds to
// neither Debe nor Haber.
TEST_F(EditorTest, OnlyABalancedEntryWithLinesMayBeAccepted) {
    std::int32_t fecha = k5Marzo;
    ASSERT_TRUE(editor->Alta(fecha));
    EXPECT_FALSE(editor->PuedeAceptar(false));  // no lines
    linea("5720000000", "Cobro", "D", 100);
    linea("4300000000", "Cobro", "H", 99.99);
    EXPECT_FALSE(editor->PuedeAceptar(false));
    EXPECT_DOUBLE_EQ(editor->ActualizaTotales().Diferencia(), 0.01);
    editor->oRSMain.GoTo(2);
    editor->oRSMain.FieldPut("IMPORTE", Value::number(99.995));
    editor->oRSMain.Update();
    EXPECT_TRUE(editor->PuedeAceptar(false));
    EXPECT_FALSE(editor->PuedeAceptar(true));  // read-only user
    // A line on another side counts on neither.
    linea("6000000000", "Otro", "X", 5);
    EXPECT_TRUE(editor->PuedeAceptar(false));
    SumasLineas s = editor->ActualizaTotales();
    EXPECT_DOUBLE_EQ(s.Debe(), 100);
    EXPECT_DOUBLE_EQ(s.Haber(), 100);
}

// Bounds are fiscal year 2024 and the year after. The message shows the date as dd-mm-yyyy. An
// empty day is always out of range.
TEST_F(EditorTest, TheDateWindowRunsFromTheFiscalYearToTheEndOfTheNext) {
    EXPECT_FALSE(editor->FechaFueraDeRango(dayNumber(2024, 1, 1)).has_value());
    EXPECT_FALSE(editor->FechaFueraDeRango(dayNumber(2025, 12, 31)).has_value());
    EXPECT_EQ(editor->FechaFueraDeRango(dayNumber(2026, 1, 1)),
              std::optional<std::string>("Fecha fuera de rango (01-01-2026)"));
    EXPECT_EQ(editor->FechaFueraDeRango(dayNumber(2023, 12, 31)),
              std::optional<std::string>("Fecha fuera de rango (31-12-2023)"));
    EXPECT_TRUE(editor->FechaFueraDeRango(kEmptyDay).has_value());
}

// Entry 5 lies in 2023, before the fiscal year: it opens read-only with its own journal and lines,
// and is never accepted even though it balances. Entry 6 is linked to an invoice (Iva = 1) and
// does not open; 77 does not exist.
TEST_F(EditorTest, OpeningEntriesOfClosedYearsAndOfInvoices) {
    exec("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) VALUES "
         "(5, '2', '2023-06-30', '5720000000', 'D', 10, 'Viejo'), (5, '2', '2023-06-30', '4300000000', 'H', 10, 'Viejo')");
    exec("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto, Iva) VALUES "
         "(6, '1', '2024-02-01', '4300000000', 'D', 121, 'Factura', 1)");

    ASSERT_TRUE(editor->Edit(5));
    EXPECT_EQ(ui.last(), "No se pueden modificar apuntes de periodos cerrados");
    EXPECT_TRUE(editor->lROnly);
    EXPECT_FALSE(editor->lAlta);
    EXPECT_FALSE(editor->lProbable);
    EXPECT_EQ(editor->nNumero, 5);
    EXPECT_EQ(editor->oRSMain.RecCount(), 2);
    EXPECT_EQ(editor->oAsiento->cDiario, "2");
    EXPECT_TRUE(editor->ActualizaTotales().Cuadra());
    EXPECT_FALSE(editor->PuedeAceptar(false));  // balanced, yet never

    ui.messages.clear();
    EXPECT_FALSE(editor->Edit(6));
    EXPECT_EQ(ui.last(), "Apunte contable con factura asociada, imposible editarlo directamente");
    EXPECT_FALSE(editor->Edit(77));
    EXPECT_EQ(ui.last(), "No se econtro el asiento");
}

// Journal 3 and label URGENTE must exist for Grabar to use them.
TEST_F(EditorTest, SavingANewEntryLeavesThePageReadyForTheNext) {
    exec("INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('URGENTE')");
    exec("INSERT INTO Diarios (Codigo, Nombre) VALUES ('3', 'Caja')");
    // Alta fills an empty date itself; the test checks only that the year is 2024.
    std::int32_t fecha = kEmptyDay;
    ASSERT_TRUE(editor->Alta(fecha));
    EXPECT_EQ(fromDayNumber(fecha).year, 2024);  // today, in the fiscal year
    fecha = k5Marzo;
    linea("5720000000", "Cobro", "D", 100);
    linea("4300000000", "Cobro", "H", 100);
    // Both lines get the journal, the date and Etiquetas = 1. One ApuntesEtiquetas row is written.
    // Siguiente means the page is cleared for entry 42.
    EXPECT_EQ(editor->Grabar("3", fecha, {"URGENTE"}), EditorAsiento::Resultado::Siguiente);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 41 AND Diario = '3' AND Fecha = '2024-03-05' "
                     "AND Etiquetas = 1"),
              2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM ApuntesEtiquetas WHERE Asiento = 41"), 1);
    EXPECT_EQ(editor->nNumero, 42);
    EXPECT_TRUE(editor->lProbable);
    EXPECT_FALSE(editor->lModify);
    EXPECT_EQ(editor->oRSMain.RecCount(), 0);
    EXPECT_EQ(editor->oAsiento->nAsiento, 0);
    EXPECT_EQ(editor->oAsiento->NumLineas(), 0);
}

// The working range is checked first: 5 March is before 1 April, so saving stops. Next, 31-12-2023
// is inside the range but before the company year. That gives one plain message and no yes/no
// question, so the prepared "true" answer is never read. Nothing is written and the lines stay.
TEST_F(EditorTest, TheChecksBeforeSaving) {
    std::int32_t fecha = k5Marzo;
    ASSERT_TRUE(editor->Alta(fecha));
    linea("5720000000", "Cobro", "D", 100);
    linea("4300000000", "Cobro", "H", 100);
    // Outside the working range: told, nothing written.
    exec("UPDATE Config SET FecRangoIni = '2024-04-01', FecRangoFin = '2024-12-31'");
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    EXPECT_EQ(editor->Grabar("1", fecha, {}), EditorAsiento::Resultado::Parado);
    EXPECT_EQ(ui.last(), ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:\r\n\r\n"
                              u8"'Fichero->Rango de trabajo'"));
    // An earlier year: the entry object would refuse it, so the reason is
    // told once, with no question whose "Yes" could never save; the lines stay.
    exec("UPDATE Config SET FecRangoIni = '2023-01-01'");
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    ui.messages.clear();
    ui.answers = {true};
    EXPECT_EQ(editor->Grabar("1", dayNumber(2023, 12, 31), {}), EditorAsiento::Resultado::Parado);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages.back().kind, "yesno");
    EXPECT_EQ(ui.last(), ansi(u8"Fecha inválida: el año ha de ser igual o mayor que el de la empresa"));
    EXPECT_EQ(editor->oRSMain.RecCount(), 2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes"), 0);
}

// Unchanged, Grabar closes without rewriting: SUM(ID) stays the same, so no row was deleted and
// inserted again. A new date alone saves. New amounts of 12 on both lines give a total of 24, and
// the bank's Debe in Saldos becomes 12, replacing 10 rather than adding to it.
TEST_F(EditorTest, AnExistingEntryIsSavedOnlyWhenSomethingChanged) {
    exec("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) VALUES "
         "(5, '1', '2024-03-01', '5720000000', 'D', 10, 'Cobro'), (5, '1', '2024-03-01', '4300000000', 'H', 10, 'Cobro')");
    const std::int64_t ids = cuenta("SELECT SUM(ID) FROM Apuntes");
    ASSERT_TRUE(editor->Edit(5));
    EXPECT_EQ(editor->Grabar("1", dayNumber(2024, 3, 1), {}), EditorAsiento::Resultado::Cerrar);
    EXPECT_EQ(cuenta("SELECT SUM(ID) FROM Apuntes"), ids);  // nothing rewritten
    // Only the date changed: saved all the same.
    ASSERT_TRUE(editor->Edit(5));
    EXPECT_EQ(editor->Grabar("1", dayNumber(2024, 3, 2), {}), EditorAsiento::Resultado::Cerrar);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 5 AND Fecha = '2024-03-02'"), 2);
    // A line changed: posted lines with account and side count as a change.
    ASSERT_TRUE(editor->Edit(5));
    DataSet& ds = editor->oRSMain;
    ds.GoTo(1);
    ds.FieldPut("IMPORTE", Value::number(12));
    ds.Update();
    EXPECT_TRUE(editor->LineaGrabada(0));
    ds.GoTo(2);
    ds.FieldPut("IMPORTE", Value::number(12));
    ds.Update();
    EXPECT_EQ(editor->Grabar("1", dayNumber(2024, 3, 2), {}), EditorAsiento::Resultado::Cerrar);
    EXPECT_EQ(cuenta("SELECT SUM(Importe) FROM Apuntes WHERE Asiento = 5"), 24);
    EXPECT_EQ(cuenta("SELECT Debe FROM Saldos WHERE Cuenta = '5720000000'"), 12);
}

// A new row is wanted after a written line (1) of a new entry that does not balance. A deleted
// line (0), a row already open for typing, a balanced entry or an edited existing entry get none.
// A line written with no side does not count as saved.
TEST_F(EditorTest, TheDeferredRecalculationAddsALineToANewUnbalancedEntry) {
    std::int32_t fecha = k5Marzo;
    ASSERT_TRUE(editor->Alta(fecha));
    linea("5720000000", "Cobro", "D", 100);
    EXPECT_TRUE(editor->LineaGrabada(0));
    EXPECT_TRUE(editor->lModify);
    EXPECT_TRUE(editor->DebeAnadirLinea(1));
    EXPECT_FALSE(editor->DebeAnadirLinea(0));  // a deleted line: no new one
    ASSERT_TRUE(editor->oRSMain.Append());
    EXPECT_FALSE(editor->DebeAnadirLinea(1));  // one is being typed already
    editor->oRSMain.Cancel();
    linea("4300000000", "Cobro", "H", 100);
    EXPECT_FALSE(editor->DebeAnadirLinea(1));  // balanced
    // A line without its side is not a change.
    linea("6000000000", "x", "", 0);
    EXPECT_FALSE(editor->LineaGrabada(2));
    // An existing entry never gets one.
    exec("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) VALUES "
         "(5, '1', '2024-03-01', '5720000000', 'D', 10, 'Cobro')");
    ASSERT_TRUE(editor->Edit(5));
    EXPECT_FALSE(editor->DebeAnadirLinea(1));
}

TEST_F(EditorTest, BankModeHandsACopyBackAndSavesNothing) {
    // The bank's journal, which the import checks as a save does.
    exec("INSERT INTO Diarios (Codigo, Nombre) VALUES ('2', 'Bancos')");
    MovimientoBanco m;
    m.fecha = k5Marzo;
    m.diario = "2";
    m.cuenta = "5720000000";
    m.importe = 250.5;
    m.ingreso = false;
    ASSERT_TRUE(editor->DesdeBancos(m));
    EXPECT_TRUE(editor->lBanco);
    EXPECT_TRUE(editor->lProbable);
    ASSERT_EQ(editor->oRSMain.RecCount(), 1);
    EXPECT_EQ(campo("TIPO"), "H");
    EXPECT_EQ(campo("NOMBRE"), ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
    linea("4000000000", "Pago", "D", 250.5);
    // The bank's line still has no description: refused as a save refuses it,
    // before the import would.
    ui.messages.clear();
    EXPECT_EQ(editor->Grabar("2", k5Marzo, {}), EditorAsiento::Resultado::Parado);
    EXPECT_EQ(editor->oCopia, nullptr);
    EXPECT_NE(ui.last().find(ansi(u8"Descripción en blanco en línea 1")), std::string::npos) << ui.last();
    ASSERT_TRUE(editor->oRSMain.GoTo(1));
    editor->oRSMain.FieldPut("DESCRIP", Value::text("Pago"));
    ASSERT_TRUE(editor->oRSMain.Update());
    EXPECT_EQ(editor->Grabar("2", k5Marzo, {}), EditorAsiento::Resultado::Copia) << ui.last();
    ASSERT_NE(editor->oCopia, nullptr);
    EXPECT_EQ(editor->oCopia->NumLineas(), 2);
    EXPECT_EQ(editor->oCopia->cDiario, "2");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes"), 0);
}

// The report's page text carries a header with the entry number and date, amounts with thousands
// separators such as "1,234.50", and the company's CIF. Its sheet's Data rows put Debe in column 2
// and Haber in column 3, and each side sums to 1234.5.
TEST_F(EditorTest, TheEntryReportShowsEachSideWithTotals) {
    std::int32_t fecha = k5Marzo;
    ASSERT_TRUE(editor->Alta(fecha));
    linea("5720000000", "Cobro", "D", 1234.5);
    linea("4300000000", "Cobro", "H", 1234.5);
    auto rep = editor->Informe(k5Marzo, ReportCompany{"Acme", "B1", 2024}, false);
    const ReportDocument& doc = rep->layout();
    std::string todo;
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& it : p.items) todo += it.text + "\n";
    EXPECT_NE(todo.find(ansi(u8"*** Asiento Nº 41 de fecha 05-03-2024 ***")), std::string::npos) << todo;
    EXPECT_NE(todo.find("1,234.50"), std::string::npos) << todo;
    EXPECT_NE(todo.find("* CIF: B1 *"), std::string::npos);
    double debe = 0, haber = 0;
    for (const SheetRow& r : doc.sheet)
        if (r.kind == SheetRowKind::Data)
            for (const SheetCell& c : r.cells) {
                if (c.column == 2) debe += c.value.asNumber();
                if (c.column == 3) haber += c.value.asNumber();
            }
    EXPECT_DOUBLE_EQ(debe, 1234.5);
    EXPECT_DOUBLE_EQ(haber, 1234.5);
}

}  // namespace
