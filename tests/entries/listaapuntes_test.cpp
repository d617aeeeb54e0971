// The daily journal and the working session headless, on a real company
// file: the day's lines and totals (every side but "D" counts as credit),
// moving to the nearest date with lines, the entry ordinal of the day, the
// deletions with their refusals and questions (a whole day taking its
// cash-basis records along), reconciling lines, colouring entries, and the
// session: only this user's lines since the company was opened, its
// deletions and its report.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/text.h"
#include "entries/listaapuntes.h"
#include "services/maestros_fixture.h"

using namespace tallyra;

namespace {

class DiarioTest : public test::EmpresaTest {
protected:
    // A line with everything the lists show.
    std::int64_t apunte(std::int64_t asiento, const char* fecha, const char* cuenta, const char* tipo, double importe,
                        const char* usuario = "", const char* diario = "1", const char* vencim = nullptr) {
        exec("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto, Username, FecVencim) "
             "VALUES (?, ?, ?, ?, ?, ?, 'x', ?, ?)",
             {Value::integer(asiento), Value::text(diario), Value::text(fecha), Value::text(cuenta), Value::text(tipo),
              Value::number(importe), Value::text(usuario), vencim ? Value::text(vencim) : Value()});
        return db().LastInsertRowId();
    }
    std::vector<std::int64_t> columna(DataSet& ds, const char* campo) {
        std::vector<std::int64_t> out;
        for (long n = 1; n <= ds.RecCount(); ++n) {
            ds.GoTo(n);
            out.push_back(ds.FieldGet(campo).deref().asInteger());
        }
        return out;
    }
    std::string texto(const std::string& sql) {
        Value v = db().QueryValue(sql).deref();
        if (v.isNil() || v.isEmptyDate()) return "NULL";
        if (v.isDate()) return toIso(v.asDay());
        if (v.isLogical()) return v.asLogical() ? "1" : "0";
        return v.isText() ? v.asText() : std::to_string(v.asInteger());
    }
};

TEST_F(DiarioTest, TheDayWithItsTotalsAndTheOrdinalOfItsEntries) {
    apunte(5, "2024-03-05", "5720000000", "D", 100);
    apunte(5, "2024-03-05", "4300000000", "H", 60);
    apunte(8, "2024-03-05", "4300000000", "X", 40);  // another side: credit
    apunte(8, "2024-03-05", "6000000000", "D", 10.005);
    apunte(8, "2024-03-05", "4000000000", "H", 10.01);
    apunte(9, "2024-03-05", "5720000000", "D", 1, "", "2");  // another journal
    DiarioModelo m(srv);
    m.dFecha = dayNumber(2024, 3, 5);
    ASSERT_TRUE(m.Carga());
    EXPECT_EQ(columna(m.oRSMain, "ASIENTO"), (std::vector<std::int64_t>{5, 5, 8, 8, 8}));
    EXPECT_EQ(columna(m.oRSMain, "DOCUM"), (std::vector<std::int64_t>{1, 1, 2, 2, 2}));
    ListaApuntes::Totales t = m.CalculaTotales();
    EXPECT_DOUBLE_EQ(t.Debe(), 110.01);
    EXPECT_DOUBLE_EQ(t.Haber(), 110.01);
    EXPECT_EQ(t.Color(), 16711680);  // blue
    apunte(8, "2024-03-05", "6000000000", "D", 0.01);
    m.SetData();
    EXPECT_DOUBLE_EQ(m.CalculaTotales().Diferencia(), 0.01);
    EXPECT_EQ(m.CalculaTotales().Color(), 255);  // red
}

TEST_F(DiarioTest, MovingToTheNearestDateWithLines) {
    apunte(1, "2024-01-10", "5720000000", "D", 1);
    apunte(2, "2024-02-20", "5720000000", "D", 1);
    apunte(3, "2024-03-30", "5720000000", "D", 1, "", "2");
    DiarioModelo m(srv);
    m.dFecha = dayNumber(2024, 2, 1);
    EXPECT_TRUE(m.Mueve(1));
    EXPECT_EQ(m.dFecha, dayNumber(2024, 2, 20));
    EXPECT_EQ(ui.beeps, 0);
    // "S" on the last date: a beep, the same date again.
    EXPECT_TRUE(m.Mueve(1));
    EXPECT_EQ(m.dFecha, dayNumber(2024, 2, 20));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(m.Mueve(-1));
    EXPECT_EQ(m.dFecha, dayNumber(2024, 1, 10));
    m.FechaInicial();
    EXPECT_EQ(fromDayNumber(m.dFecha).year, 2024);
}

TEST_F(DiarioTest, DeletingAnEntryAndADay) {
    apunte(3, "2023-12-30", "5720000000", "D", 5);
    apunte(5, "2024-03-05", "5720000000", "D", 100);
    apunte(5, "2024-03-05", "4300000000", "H", 100);
    apunte(8, "2024-03-05", "4300000000", "D", 40);
    apunte(8, "2024-03-05", "5720000000", "H", 40);
    exec("UPDATE Apuntes SET EstadoID = 2 WHERE Asiento = 8 AND Tipo = 'D'");
    exec("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, BasePago) VALUES (77, 8, 33)");
    DiarioModelo m(srv);

    // Closed year: refused before any question.
    m.dFecha = dayNumber(2023, 12, 30);
    ASSERT_TRUE(m.Carga());
    EXPECT_FALSE(m.BorraAsiento());
    EXPECT_FALSE(m.BorraDiario());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, "info");
    EXPECT_EQ(ui.messages[0].text, "No se pueden borrar apuntes de periodos cerrados");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 3"), 1);

    // A read-only user: the refusal, no question.
    m.dFecha = dayNumber(2024, 3, 5);
    ASSERT_TRUE(m.Carga());
    int negado = 0;
    m.SoloLectura = [&](bool) { return ++negado > 0; };
    ui.messages.clear();
    EXPECT_FALSE(m.BorraAsiento());
    EXPECT_EQ(negado, 1);
    EXPECT_TRUE(ui.messages.empty());
    m.SoloLectura = [](bool) { return false; };

    // No: nothing deleted.
    ui.answers = {false};
    EXPECT_FALSE(m.BorraAsiento());
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el asiento seleccionado?"));
    // A line with portfolio effects asks again; "No" to the second keeps it.
    m.oRSMain.GoTo(3);
    ui.messages.clear();
    ui.answers = {true, false};
    EXPECT_FALSE(m.BorraAsiento());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.last(), ansi(u8"El apunte incluye operaciones con efectos en Cartera. Es muy recomendable que "
                              u8"primeramente anule todas las operaciones relacionadas con este apunte en Cartera, "
                              u8"¿Desea continuar? "));
    // Entry 5 (no effects): one question, deleted, the list reloaded.
    m.oRSMain.GoTo(1);
    ui.messages.clear();
    ui.answers = {true};
    EXPECT_TRUE(m.BorraAsiento());
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 5"), 0);
    EXPECT_EQ(m.oRSMain.RecCount(), 2);

    // The whole day, its cash-basis records too.
    ui.answers = {true};
    EXPECT_TRUE(m.BorraDiario());
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el diario completamente?"));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Fecha = '2024-03-05'"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoPag = 8"), 0);
    EXPECT_EQ(m.oRSMain.RecCount(), 0);
    EXPECT_EQ(entero("SELECT COALESCE(SUM(Debe), 0) FROM Saldos WHERE Cuenta = '4300000000'"), 0);
}

TEST_F(DiarioTest, ReconcilingLinesStoresTheDueDateAsPaymentDate) {
    std::int64_t sinVto = apunte(5, "2024-03-05", "5720000000", "D", 100);
    std::int64_t conVto = apunte(5, "2024-03-05", "4300000000", "H", 100, "", "1", "2024-04-30");
    DiarioModelo m(srv);
    m.dFecha = dayNumber(2024, 3, 5);
    ASSERT_TRUE(m.Carga());
    ASSERT_TRUE(m.EstadoConciliado());
    EXPECT_EQ(texto("SELECT Punteo FROM Apuntes WHERE ID = " + std::to_string(sinVto)), "1");
    EXPECT_EQ(texto("SELECT FecPago FROM Apuntes WHERE ID = " + std::to_string(sinVto)), "NULL");
    EXPECT_TRUE(m.oRSMain.FieldGet("PUNTEO").asLogical());
    EXPECT_TRUE(m.oRSMain.FieldGet("FECPAGO").isEmptyDate());
    // Back: not reconciled, no payment date.
    ASSERT_TRUE(m.EstadoConciliado());
    EXPECT_EQ(texto("SELECT Punteo FROM Apuntes WHERE ID = " + std::to_string(sinVto)), "0");
    // The whole day: the rest reconciled, the line with a due date paid on it.
    ui.answers = {true};
    ASSERT_TRUE(m.ConciliarDiario());
    EXPECT_EQ(ui.last(), ansi(u8"¿Esta seguro de querer conciliar completamente todo el diario?"));
    EXPECT_EQ(ui.maxWaitDepth, 1);
    EXPECT_EQ(texto("SELECT FecPago FROM Apuntes WHERE ID = " + std::to_string(conVto)), "2024-04-30");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Punteo = 1"), 2);
    m.oRSMain.GoTo(2);
    EXPECT_EQ(m.oRSMain.FieldGet("FECPAGO").asDay(), dayNumber(2024, 4, 30));
    // A read-only user changes nothing.
    m.SoloLectura = [](bool) { return true; };
    EXPECT_FALSE(m.EstadoConciliado());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Punteo = 1"), 2);
}

TEST_F(DiarioTest, AColourGoesOnEveryLineOfTheEntryAndZeroTakesItAway) {
    apunte(5, "2024-03-05", "5720000000", "D", 100);
    apunte(6, "2024-03-05", "5720000000", "D", 7);
    apunte(5, "2024-03-05", "4300000000", "H", 100);
    apunte(5, "2024-04-01", "4300000000", "H", 0);  // a line of the entry on another day
    DiarioModelo m(srv);
    m.dFecha = dayNumber(2024, 3, 5);
    ASSERT_TRUE(m.Carga());
    ASSERT_TRUE(m.CambiaColor(3));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 5 AND Color = 3"), 3);
    EXPECT_EQ(columna(m.oRSMain, "COLOR"), (std::vector<std::int64_t>{3, 0, 3}));
    m.oRSMain.GoTo(3);
    ASSERT_TRUE(m.CambiaColor(0));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 5 AND Color IS NULL"), 3);
    EXPECT_EQ(columna(m.oRSMain, "COLOR"), (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(DiarioTest, TheSessionListsOnlyThisUsersLinesSinceTheCompanyWasOpened) {
    srv.cUserName = "YO";
    apunte(4, "2024-03-01", "5720000000", "D", 1, "YO");  // before the company was opened
    srv.nUltAsiento = 4;
    SesionModelo s(srv);
    EXPECT_FALSE(s.Carga());  // nothing saved yet
    EXPECT_EQ(s.CalculaTotales().Debe(), 0);
    EXPECT_EQ(s.CalculaTotales().Color(), 16711680);

    apunte(7, "2024-03-02", "5720000000", "D", 100, "YO");
    apunte(7, "2024-03-02", "4300000000", "H", 100, "YO");
    apunte(8, "2024-03-02", "5720000000", "D", 50, "OTRO");  // another user, numbered after
    apunte(9, "2023-12-31", "6000000000", "D", 25, "YO");
    apunte(9, "2023-12-31", "4000000000", "H", 25, "YO");
    ASSERT_TRUE(s.Carga());
    EXPECT_EQ(columna(s.oRSMain, "ASIENTO"), (std::vector<std::int64_t>{7, 7, 9, 9}));
    EXPECT_EQ(columna(s.oRSMain, "DOCUM"), (std::vector<std::int64_t>{1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(s.CalculaTotales().Debe(), 125);
    EXPECT_DOUBLE_EQ(s.CalculaTotales().Haber(), 125);

    // Its report: one column per side, totalled.
    auto rep = s.Informe(ReportCompany{"Acme", "B1", 2024}, false);
    const ReportDocument& doc = rep->layout();
    EXPECT_EQ(doc.jobName, ansi(u8"Tallyra: Sesión"));
    double debe = 0, haber = 0, totalDebe = 0, totalHaber = 0;
    for (const SheetRow& r : doc.sheet)
        for (const SheetCell& c : r.cells) {
            double* d = r.kind == SheetRowKind::Data ? (c.column == 5 ? &debe : c.column == 6 ? &haber : nullptr)
                        : r.kind == SheetRowKind::GrandTotal ? (c.column == 5 ? &totalDebe : c.column == 6 ? &totalHaber : nullptr)
                                                             : nullptr;
            if (d) *d += c.value.asNumber();
        }
    EXPECT_DOUBLE_EQ(debe, 125);
    EXPECT_DOUBLE_EQ(haber, 125);
    EXPECT_DOUBLE_EQ(totalDebe, 125);
    EXPECT_DOUBLE_EQ(totalHaber, 125);
    std::string todo;
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& it : p.items) todo += it.text + "\n";
    EXPECT_NE(todo.find("*** LIBRO DIARIO DE LA SESION ACTIVA ***"), std::string::npos);
    EXPECT_NE(todo.find("Clientes"), std::string::npos);  // the account's name under the description

    // Deleting: a closed year's entry is refused as in the daily journal.
    s.oRSMain.GoTo(3);
    EXPECT_FALSE(s.BorraAsiento());
    EXPECT_EQ(ui.last(), "No se pueden borrar apuntes de periodos cerrados");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 9"), 2);
    s.oRSMain.GoTo(1);
    ui.answers = {true};
    EXPECT_TRUE(s.BorraAsiento());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 7"), 0);
    EXPECT_EQ(s.oRSMain.RecCount(), 2);
}

}  // namespace
