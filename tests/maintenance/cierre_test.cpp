// The year-end processes of the data services on a real enciphered company
// file: the regularization of 2023 into the result account, the close of
// 2023 with the opening of 2024 and the deemed cash-basis payments, their
// undos, and failures that must leave the books untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "services/services_fixture.h"
#include "yearend_fixture.h"

using namespace tallyra;

namespace {

using test::Apunte;
using test::Apuntes;

class CierreTest : public test::YearEndTest {
protected:
    // The four entries of 2023: purchases with a return, a service paid by
    // the supplier's account, and a sale collected at the bank.
    void libros2023() {
        asiento(dayNumber(2023, 3, 1), {{"6000000000", "D", 500}, {"4000000000", "H", 500}});
        asiento(dayNumber(2023, 4, 1), {{"4000000000", "D", 100}, {"6000000000", "H", 100}});
        asiento(dayNumber(2023, 5, 1), {{"4000000000", "D", 50}, {"6290000000", "H", 50}});
        asiento(dayNumber(2023, 6, 1), {{"5720000000", "D", 900}, {"7000000000", "H", 900}});
    }
    const std::int32_t k31Dic = dayNumber(2023, 12, 31);
};

TEST_F(CierreTest, RegularizationBringsGroupsSixAndSevenToTheResultAccount) {
    libros2023();
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", ansi(u8"Regularización del ejercicio"))) << srv.cErrorMsg;

    EXPECT_EQ(lineas("R"), (Apuntes{{"6000000000", "H", 40000, false},
                                    {"6290000000", "H", -5000, false},
                                    {"7000000000", "D", 90000, false},
                                    {"1290000000", "H", 55000, false}}));
    EXPECT_EQ(entero("SELECT COUNT(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'R'"), 1);
    EXPECT_EQ(texto("SELECT group_concat(DISTINCT Fecha) FROM Apuntes WHERE Diario = 'R'"), "2023-12-31");
    EXPECT_EQ(texto("SELECT group_concat(DISTINCT Concepto) FROM Apuntes WHERE Diario = 'R'"), ansi(u8"Regularización del ejercicio"));
    // Groups 6 and 7 are at zero with every journal counted.
    auto balance = srv.BalComprobacion(2023, 12, false, false, "6", "7999999999");
    for (balance->GoTop(); !balance->Eof(); balance->Skip())
        EXPECT_EQ(toCents(balance->FieldGet("DEBE").asNumber()), toCents(balance->FieldGet("HABER").asNumber()))
            << balance->FieldGet("CUENTA").asText();

    // A second run would post the result again: refused, nothing written.
    const auto antes = foto();
    recorder.messages.clear();
    EXPECT_FALSE(srv.Regulariza(k31Dic, "1290000000", "Otra vez"));
    EXPECT_EQ(foto(), antes);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.last().find(ansi(u8"Regularización contable")), std::string::npos);
    EXPECT_NE(recorder.last().find(ansi(u8"ya está regularizado")), std::string::npos);
}

TEST_F(CierreTest, RegularizationEdgeCases) {
    // Groups that add up to exactly nothing, with amounts whose binary sums
    // are not exact: no result line.
    asiento(dayNumber(2023, 2, 1), {{"6000000000", "D", 0.1}, {"5720000000", "H", 0.1}});
    asiento(dayNumber(2023, 2, 2), {{"6000000000", "D", 0.2}, {"5720000000", "H", 0.2}});
    asiento(dayNumber(2023, 2, 3), {{"5720000000", "D", 0.3}, {"7000000000", "H", 0.3}});
    // An account whose movements cancel gets no line.
    asiento(dayNumber(2023, 2, 4), {{"6290000000", "D", 12.34}, {"5720000000", "H", 12.34}});
    asiento(dayNumber(2023, 2, 5), {{"5720000000", "D", 12.34}, {"6290000000", "H", 12.34}});
    // Lines outside groups 6 and 7, or in the next year, are not regularized.
    asiento(dayNumber(2024, 1, 5), {{"6000000000", "D", 7}, {"5720000000", "H", 7}});

    // Outside the open year: refused.
    EXPECT_FALSE(srv.Regulariza(dayNumber(2024, 12, 31), "1290000000", "Fuera"));
    EXPECT_NE(recorder.last().find("Fecha fuera de rango"), std::string::npos);
    EXPECT_FALSE(srv.Regulariza(kEmptyDay, "1290000000", "Sin fecha"));
    EXPECT_TRUE(lineas("R").empty());

    // The result account is not needed when there is no result.
    ASSERT_TRUE(srv.Regulariza(dayNumber(2023, 12, 30), "", "Sin resultado")) << srv.cErrorMsg;
    EXPECT_EQ(lineas("R"), (Apuntes{{"6000000000", "H", 30, false}, {"7000000000", "D", 30, false}}));
    EXPECT_EQ(texto("SELECT group_concat(DISTINCT Fecha) FROM Apuntes WHERE Diario = 'R'"), "2023-12-30");
}

TEST_F(CierreTest, RegularizationThatCannotBeSavedWritesNothing) {
    libros2023();
    const auto antes = foto();
    const std::int64_t contador = entero("SELECT AsientoID FROM Config");
    // A result account outside the chart: the entry is refused.
    EXPECT_FALSE(srv.Regulariza(k31Dic, "1299999999", "Sin cuenta"));
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(entero("SELECT AsientoID FROM Config"), contador);
    // One box, under the process's title, with the entry's reason.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.last().find(ansi(u8"Regularización contable")), std::string::npos);
    EXPECT_NE(recorder.last().find("Cuenta inexistente: 1299999999"), std::string::npos);
}

TEST_F(CierreTest, CloseWritesClosingAndOpeningAndMovesTheYear) {
    libros2023();
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    const auto antesR = lineas("R");
    ASSERT_TRUE(srv.Cierra("Cierre del ejercicio", "Apertura del ejercicio")) << srv.cErrorMsg;

    const Apuntes cierre{{"1290000000", "D", 55000, true},
                         {"4000000000", "D", 35000, true},
                         {"5720000000", "H", 90000, true}};
    EXPECT_EQ(lineas("C"), cierre);
    Apuntes apertura;
    for (const Apunte& a : cierre)
        apertura.push_back({std::get<0>(a), std::get<1>(a) == "D" ? "H" : "D", std::get<2>(a), true});
    EXPECT_EQ(lineas("A"), apertura);
    EXPECT_EQ(texto("SELECT group_concat(DISTINCT Fecha) FROM Apuntes WHERE Diario = 'C'"), "2023-12-31");
    EXPECT_EQ(texto("SELECT group_concat(DISTINCT Fecha) FROM Apuntes WHERE Diario = 'A'"), "2024-01-01");
    EXPECT_EQ(texto("SELECT group_concat(DISTINCT Concepto) FROM Apuntes WHERE Diario = 'A'"), "Apertura del ejercicio");
    EXPECT_EQ(entero("SELECT COUNT(DISTINCT Asiento) FROM Apuntes WHERE Diario IN ('A', 'C')"), 2);
    EXPECT_EQ(lineas("R"), antesR);

    // Every account is at zero once the closing entry is counted.
    auto balance = srv.BalComprobacion(2023, 12, false, false);
    for (balance->GoTop(); !balance->Eof(); balance->Skip())
        EXPECT_EQ(toCents(balance->FieldGet("DEBE").asNumber()), toCents(balance->FieldGet("HABER").asNumber()))
            << balance->FieldGet("CUENTA").asText();

    // The company is in 2024, the whole year its working range.
    EXPECT_EQ(srv.Periodo(), 2024);
    EXPECT_EQ(texto("SELECT Periodo || ' ' || FecRangoIni || ' ' || FecRangoFin FROM Config"),
              "2024 2024-01-01 2024-12-31");
    EXPECT_EQ(srv.FechaMin(), dayNumber(2024, 1, 1));
    EXPECT_EQ(srv.FechaMax(), dayNumber(2024, 12, 31));
    // The opening is the new year's current balance.
    EXPECT_EQ(toCents(srv.GetSaldoCuenta("5720000000").saldo()), 90000);
}

TEST_F(CierreTest, CloseSettlesUnpaidCashBasisInvoicesAndItsUndoTakesThatBack) {
    libros2023();
    // Cash-basis invoices of 2022: one half paid in 2022, one unpaid; one of
    // 2023 is not due yet. A payment of the year after is no business of the close.
    factura(900, "2022-03-01", 100, 21, true);
    factura(901, "2022-06-01", 200, 42, true);
    factura(902, "2023-06-01", 300, 63, true);
    pago(900, 77, "2022-09-01", 50, 10.5);
    pago(902, -1, "2022-12-31", 1, 1);  // a record that only looks like a deemed one of another year
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    const auto antes = foto();

    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
    EXPECT_EQ(texto("SELECT group_concat(AsientoFac || ':' || FecPago || ':' || BasePago || ':' || IvaPago, ' ') "
                    "FROM (SELECT * FROM CriterioCaja WHERE AsientoPag = -1 AND FecPago = '2023-12-31' "
                    "ORDER BY AsientoFac)"),
              "900:2023-12-31:50.0:10.5 901:2023-12-31:200.0:42.0");

    ASSERT_TRUE(srv.AnulaCierre()) << srv.cErrorMsg;
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(srv.Periodo(), 2023);
}

TEST_F(CierreTest, CloseThatFailsLeavesTheBooksAndTheYear) {
    libros2023();
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    const auto antes = foto();
    const std::int64_t siguiente = srv.GetSiguienteAsiento();

    // The closing entry fails validation (no description): nothing written.
    EXPECT_FALSE(srv.Cierra("", "Apertura"));
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(srv.Periodo(), 2023);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_NE(recorder.last().find("Cierre contable"), std::string::npos);
    EXPECT_NE(recorder.last().find(ansi(u8"Grabación de asiento de cierre")), std::string::npos);
    EXPECT_NE(recorder.last().find(ansi(u8"Descripción en blanco en línea 1")), std::string::npos);
    EXPECT_EQ(srv.GetSiguienteAsiento(), siguiente);

    // The opening entry fails after the closing one took its number: both
    // go, and that number is never given to another entry.
    EXPECT_FALSE(srv.Cierra("Cierre", ""));
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(srv.Periodo(), 2023);
    EXPECT_NE(recorder.last().find(ansi(u8"Grabación de asiento de apertura")), std::string::npos);
    const std::int64_t tomado = siguiente;
    EXPECT_GT(srv.GetSiguienteAsiento(), tomado);

    // A close that then succeeds numbers its entries past it.
    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
    EXPECT_GT(entero("SELECT MIN(Asiento) FROM Apuntes WHERE Diario IN ('A', 'C')"), tomado);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM (SELECT Asiento FROM Apuntes GROUP BY Asiento "
                     "HAVING COUNT(DISTINCT Diario || Fecha) > 1)"),
              0);
}

TEST_F(CierreTest, UndoingTheCloseRemovesExactlyWhatTheCloseWrote) {
    // The opening of 2023 from an earlier close, which must stay.
    asiento(dayNumber(2023, 1, 1), {{"5720000000", "D", 1000}, {"1000000000", "H", 1000}}, "A");
    asiento(dayNumber(2022, 12, 31), {{"1000000000", "D", 1000}, {"5720000000", "H", 1000}}, "C", 2022);
    libros2023();
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    const auto regularizado = foto();
    const std::int64_t contador = entero("SELECT AsientoID FROM Config");

    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura"));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'A' AND Fecha = '2024-01-01'"), 4);
    // An entry of the new year stays too.
    const std::int64_t nuevo = asiento(dayNumber(2024, 2, 1), {{"6000000000", "D", 5}, {"5720000000", "H", 5}});

    recorder.messages.clear();
    ASSERT_TRUE(srv.AnulaCierre()) << srv.cErrorMsg;
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(srv.Periodo(), 2023);
    EXPECT_EQ(texto("SELECT Periodo || ' ' || FecRangoIni || ' ' || FecRangoFin FROM Config"),
              "2023 2023-01-01 2023-12-31");
    // Everything but the new year's entry as it was after the regularization
    // (the entry counter only ever moves on).
    auto despues = foto();
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(nuevo)}), 2);
    db().Execute("DELETE FROM Apuntes WHERE Asiento = ?", {Value::integer(nuevo)});
    db().Execute("DELETE FROM Saldos WHERE Periodo = 2024 AND Debe = 0 AND Haber = 0");
    EXPECT_EQ(foto(), regularizado);
    EXPECT_GT(entero("SELECT AsientoID FROM Config"), contador);

    // Without a closing entry of the year before (an opening typed by hand):
    // refused, the year does not step back. (Staged with 2022 open.)
    periodo(2022);
    db().Execute("DELETE FROM Apuntes WHERE Diario = 'C'");
    periodo(2023);
    const auto sinCierre = foto();
    recorder.messages.clear();
    EXPECT_FALSE(srv.AnulaCierre());
    EXPECT_EQ(srv.Periodo(), 2023);
    EXPECT_EQ(foto(), sinCierre);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.last().find(ansi(u8"Anulación cierre")), std::string::npos);
    EXPECT_NE(recorder.last().find(ansi(u8"No hay ningún cierre del ejercicio 2022")), std::string::npos);
}

TEST_F(CierreTest, AYearIsClosedOnlyOnceGroupsSixAndSevenAreAtZero) {
    const std::string sinRegularizar =
        ansi(u8"El ejercicio 2023 no está regularizado: las cuentas de los grupos 6 y 7 tienen saldo.");
    struct Caso {
        const char* nombre;
        std::vector<std::vector<test::LineaSimple>> asientos;
        bool regulariza;
        bool cierra;
    };
    const std::vector<Caso> casos = {
        {"income and expenses not regularized", {{{"6000000000", "D", 400}, {"4000000000", "H", 400}},
                                                  {{"5720000000", "D", 900}, {"7000000000", "H", 900}}},
         false, false},
        {"regularized", {{{"6000000000", "D", 400}, {"4000000000", "H", 400}}}, true, true},
        {"groups 6 and 7 at zero", {{{"6000000000", "D", 5}, {"4000000000", "H", 5}},
                                    {{"4000000000", "D", 5}, {"6000000000", "H", 5}}},
         false, true},
        {"no income or expense at all", {{{"5720000000", "D", 100}, {"1000000000", "H", 100}}}, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // 2023 open again first: a close of the case before closed it.
        periodo(2023);
        db().Execute("DELETE FROM Apuntes");
        db().Execute("DELETE FROM Cierres");
        db().Execute("UPDATE Config SET FecRangoIni = '2023-01-01', FecRangoFin = '2023-12-31'");
        for (const auto& lineas : c.asientos) asiento(dayNumber(2023, 3, 1), lineas);
        if (c.regulariza) { ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion")); }
        EXPECT_EQ(srv.EjercicioRegularizado(), c.cierra);
        const auto antes = foto();
        recorder.messages.clear();
        EXPECT_EQ(srv.Cierra("Cierre", "Apertura"), c.cierra) << srv.cErrorMsg;
        if (c.cierra) {
            EXPECT_EQ(srv.Periodo(), 2024);
            EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'A' AND substr(Cuenta, 1, 1) IN ('6', '7')"),
                      0);
        } else {
            // Refused before anything is written: the next year would open with income and expenses.
            EXPECT_EQ(srv.Periodo(), 2023);
            EXPECT_EQ(foto(), antes);
            ASSERT_EQ(recorder.messages.size(), 1u);
            EXPECT_NE(recorder.last().find("Cierre contable"), std::string::npos);
            EXPECT_NE(recorder.last().find(sinRegularizar), std::string::npos) << recorder.last();
        }
    }
}

TEST_F(CierreTest, AYearChangedAfterItsRegularizationIsClosedOnlyOnceRegularizedAgain) {
    // An asset of type 5 (machinery: 6810000000 / 2813000000) with 1,000.00
    // to amortize in 2023.
    db().Execute("INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) "
                 "VALUES (1, 'Torno', '2023-01-01', 10000, 5, 1, 10)");
    db().Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (1, 2023, 1000, 365)");
    std::int64_t venta = 0;  // libros2023's sale of 900.00
    struct Caso {
        const char* nombre;
        bool amortiza;                   // the year's amortization posted before the regularization
        std::function<void()> despues;   // what changes the year after it
        std::string saldo;               // the account the refusal names, with its balance
        std::int64_t resultado;          // the result then carried to 1290000000 (credit > 0), in cents
    };
    const std::vector<Caso> casos = {
        {"an expense posted after it", false,
         [&] { asiento(dayNumber(2023, 12, 15), {{"6000000000", "D", 250}, {"5720000000", "H", 250}}); },
         "6000000000 saldo deudor 250,00", 55000 - 25000},
        {"the year's amortization undone after it", true, [&] { ASSERT_TRUE(srv.ActivoAnulaDotEj()); },
         "6810000000 saldo acreedor 1.000,00", 55000},
        {"an income entry deleted after it", false, [&] { ASSERT_TRUE(srv.BorraAsiento(venta)); },
         "7000000000 saldo deudor 900,00", 55000 - 90000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        periodo(2023);
        db().Execute("UPDATE ActivosApuntes SET Asiento = 0");
        for (const char* t : {"Apuntes", "Saldos", "Cierres"}) db().Execute(std::string("DELETE FROM ") + t);
        db().Execute("UPDATE Config SET FecRangoIni = '2023-01-01', FecRangoFin = '2023-12-31'");
        libros2023();
        venta = entero("SELECT Asiento FROM Apuntes WHERE Cuenta = '7000000000'");
        if (c.amortiza) { ASSERT_TRUE(srv.ActivoGeneraDotEj(k31Dic)); }
        ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion")) << srv.cErrorMsg;
        c.despues();

        // Refused, naming the account and the way out; nothing written.
        EXPECT_FALSE(srv.EjercicioRegularizado());
        const auto antes = foto();
        recorder.messages.clear();
        EXPECT_FALSE(srv.Cierra("Cierre", "Apertura"));
        EXPECT_EQ(srv.Periodo(), 2023);
        EXPECT_EQ(foto(), antes);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.last().find("\r\n" + c.saldo + "\r\n"), std::string::npos) << recorder.last();
        EXPECT_NE(recorder.last().find(ansi(u8"Anule la regularización contable y hágala de nuevo")),
                  std::string::npos);

        // Undone and made again: closed, and 2024 opens with 2023's balances.
        ASSERT_TRUE(srv.AnulaRegul()) << srv.cErrorMsg;
        ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion")) << srv.cErrorMsg;
        EXPECT_EQ(entero("SELECT ROUND(SUM(CASE WHEN Tipo = 'H' THEN Importe ELSE -Importe END) * 100) FROM Apuntes "
                         "WHERE Diario = 'R' AND Cuenta = '1290000000'"),
                  c.resultado);
        ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
        EXPECT_EQ(srv.Periodo(), 2024);
        // Debit minus credit per account, in cents: 2023's lines before the
        // close against the opening entry's.
        const char* porCuenta =
            "SELECT group_concat(Cuenta || ':' || S, ' ') FROM (SELECT Cuenta, SUM(CASE WHEN Tipo = 'D' THEN 1 ELSE "
            "-1 END * CAST(ROUND(Importe * 100) AS INTEGER)) AS S FROM Apuntes WHERE %s GROUP BY Cuenta HAVING S <> 0 "
            "ORDER BY Cuenta)";
        auto saldos = [&](const std::string& donde) {
            char sql[512];
            std::snprintf(sql, sizeof sql, porCuenta, donde.c_str());
            return texto(sql);
        };
        const std::string balance = saldos("Fecha BETWEEN '2023-01-01' AND '2023-12-31' AND Diario <> 'C'");
        EXPECT_EQ(saldos("Diario = 'A' AND Fecha = '2024-01-01'"), balance);
        EXPECT_NE(balance.find("1290000000:" + std::to_string(-c.resultado)), std::string::npos) << balance;
        EXPECT_EQ(balance.find(" 6"), std::string::npos) << balance;
        EXPECT_EQ(balance.find(" 7"), std::string::npos) << balance;
    }
}

TEST_F(CierreTest, UndoingARegularizationThatIsNotThereIsRefused) {
    libros2023();
    const auto antes = foto();
    recorder.messages.clear();
    EXPECT_FALSE(srv.AnulaRegul());
    EXPECT_EQ(foto(), antes);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.last().find(ansi(u8"No hay ninguna regularización del ejercicio 2023 que anular.")),
              std::string::npos)
        << recorder.last();
    // Once regularized, undone; a second undo has nothing left.
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    ASSERT_TRUE(srv.AnulaRegul()) << srv.cErrorMsg;
    EXPECT_FALSE(srv.AnulaRegul());
    EXPECT_EQ(foto(), antes);
}

TEST_F(CierreTest, UndoingTheCloseKeepsEntriesTypedInItsJournals) {
    libros2023();
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
    // Opening entries of 2024 typed by hand: one on the close's own date,
    // one later (a capital contribution booked in the opening journal).
    const std::int64_t mano1 = asiento(dayNumber(2024, 1, 1), {{"5720000000", "D", 70}, {"1000000000", "H", 70}}, "A");
    const std::int64_t mano2 = asiento(dayNumber(2024, 3, 1), {{"5720000000", "D", 30}, {"1000000000", "H", 30}}, "A");
    ASSERT_TRUE(srv.AnulaCierre()) << srv.cErrorMsg;
    EXPECT_EQ(srv.Periodo(), 2023);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'C'"), 0);
    EXPECT_EQ(texto("SELECT group_concat(Asiento || ':' || Importe, ' ') FROM "
                    "(SELECT * FROM Apuntes WHERE Diario = 'A' AND Tipo = 'D' ORDER BY Asiento)"),
              std::to_string(mano1) + ":70.0 " + std::to_string(mano2) + ":30.0");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Cierres"), 0);
}

TEST_F(CierreTest, UndoingTheRegularizationRemovesOnlyTheOpenYears) {
    libros2023();
    // A regularization of 2022, closed since.
    asiento(dayNumber(2022, 12, 31), {{"7000000000", "D", 10}, {"1290000000", "H", 10}}, "R", 2022);
    const auto conAnterior = foto();
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    ASSERT_EQ(entero("SELECT COUNT(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'R'"), 2);

    ASSERT_TRUE(srv.AnulaRegul()) << srv.cErrorMsg;
    EXPECT_EQ(foto(), conAnterior);
    EXPECT_EQ(texto("SELECT group_concat(DISTINCT Fecha) FROM Apuntes WHERE Diario = 'R'"), "2022-12-31");
    // And the year can be regularized again.
    ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion"));
    ASSERT_TRUE(srv.AnulaRegul());
    EXPECT_EQ(foto(), conAnterior);
}

TEST_F(CierreTest, WithoutACompanyEveryProcessRefuses) {
    test::Servicios sinEmpresa;
    EXPECT_FALSE(sinEmpresa.Regulariza(k31Dic, "1290000000", "x"));
    EXPECT_FALSE(sinEmpresa.AnulaRegul());
    EXPECT_FALSE(sinEmpresa.Cierra("x", "y"));
    EXPECT_FALSE(sinEmpresa.AnulaCierre());
}


// Account reassignment over a closed year --------------------------------------------------------

class ReasignaCerrado : public CierreTest {
protected:
    // 2023, closed: customer 3 owes 1,000.00 from March and 4,126.68 from
    // October, and paid 300.00 in November; customer 4 owes 500.00 from May.
    // 2024, open: a sale of 200.00 to customer 3 and a collection of 100.00.
    void SetUp() override {
        CierreTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* c : {"4300000003", "4300000004", "7050000000"})
            db().Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                         {Value::text(c), Value::text(std::string("Cuenta ") + c)});
        asiento(dayNumber(2023, 3, 1), {{"4300000003", "D", 1000}, {"7000000000", "H", 1000}});
        asiento(dayNumber(2023, 5, 1), {{"4300000004", "D", 500}, {"7000000000", "H", 500}});
        asiento(dayNumber(2023, 10, 15), {{"4300000003", "D", 4126.68}, {"7000000000", "H", 4126.68}});
        asiento(dayNumber(2023, 11, 20), {{"5720000000", "D", 300}, {"4300000003", "H", 300}});
        ASSERT_TRUE(srv.Regulariza(k31Dic, "1290000000", "Regularizacion")) << srv.cErrorMsg;
        ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
        ASSERT_EQ(srv.Periodo(), 2024);
        asiento(dayNumber(2024, 2, 1), {{"4300000003", "D", 200}, {"7000000000", "H", 200}});
        asiento(dayNumber(2024, 3, 1), {{"5720000000", "D", 100}, {"4300000003", "H", 100}});
    }

    // Debit minus credit of the account's lines in the year, in cents: all
    // of them, or without the closing entry (what the year leaves to carry).
    std::int64_t saldo(const char* cuenta, int anio, bool sinCierre = false) {
        std::string sql =
            "SELECT ROUND(SUM(CASE WHEN Tipo = 'D' THEN Importe ELSE -Importe END) * 100) FROM Apuntes "
            "WHERE Cuenta = ? AND Fecha BETWEEN ? AND ?";
        if (sinCierre) sql += " AND Diario <> 'C'";
        return entero(sql, {Value::text(cuenta), Value::text(std::to_string(anio) + "-01-01"),
                            Value::text(std::to_string(anio) + "-12-31")});
    }
    // Saldos against the lines, and every entry balanced.
    void librosCuadran() {
        EXPECT_EQ(entero("SELECT COUNT(*) FROM (SELECT Asiento FROM Apuntes GROUP BY Asiento HAVING "
                         "ROUND(SUM(CASE WHEN Tipo = 'D' THEN Importe ELSE -Importe END) * 100) <> 0)"),
                  0);
        const char* lineas =
            "SELECT Cuenta, CAST(substr(Fecha, 1, 4) AS INTEGER) AS P, CAST(substr(Fecha, 6, 2) AS INTEGER) AS M, "
            "Diario, ROUND(SUM(CASE WHEN Tipo = 'D' THEN Importe ELSE 0 END), 2) AS D, "
            "ROUND(SUM(CASE WHEN Tipo = 'H' THEN Importe ELSE 0 END), 2) AS H FROM Apuntes GROUP BY 1, 2, 3, 4";
        EXPECT_EQ(entero(std::string("SELECT COUNT(*) FROM (") + lineas +
                         ") l LEFT JOIN Saldos s ON s.Cuenta = l.Cuenta AND s.Periodo = l.P AND s.Mes = l.M AND "
                         "s.Diario = l.Diario WHERE s.Cuenta IS NULL OR ROUND(s.Debe, 2) <> l.D OR "
                         "ROUND(s.Haber, 2) <> l.H"),
                  0);
    }
    // The account's line in the closing or the opening entry, as side and cents ("" when none).
    std::string lineaDe(const char* diario, const char* cuenta) {
        const Row r = db().QueryRow("SELECT Tipo, ROUND(Importe * 100), COUNT(*) FROM Apuntes WHERE Diario = ? AND "
                                    "Cuenta = ? GROUP BY Tipo",
                                    {Value::text(diario), Value::text(cuenta)});
        if (r.empty()) return "";
        return r[0].asText() + std::to_string(r[1].asInteger()) + (r[2].asInteger() > 1 ? " repetida" : "");
    }
};

TEST_F(ReasignaCerrado, ARangeThatTouchesAClosedYearWithoutTheOpenOneIsRefused) {
    const std::string cerrado = "No se pueden modificar apuntes de periodos cerrados";
    struct Caso {
        const char* nombre;
        const char* origen;
        const char* destino;
        std::int32_t desde, hasta;
        std::string mensaje;
    };
    const Caso casos[] = {
        {"October of the closed year", "4300000003", "4300000004", dayNumber(2023, 10, 1), dayNumber(2023, 10, 31),
         cerrado},
        {"to its last day", "4300000003", "4300000004", dayNumber(2023, 10, 1), dayNumber(2023, 12, 31), cerrado},
        {"income through both years", "7000000000", "7050000000", dayNumber(2023, 10, 1), dayNumber(2024, 12, 31),
         cerrado},
        // The opening entry would no longer be the closing one's reverse.
        {"the open year alone, its opening line with it", "4300000003", "4300000004", kEmptyDay, kEmptyDay,
         "El asiento de apertura"},
        {"first date after the last", "4300000003", "4300000004", dayNumber(2024, 6, 1), dayNumber(2024, 5, 1),
         "La fecha inicial no puede ser posterior a la final"},
        {"nothing in the range", "4300000003", "4300000004", dayNumber(2024, 6, 1), dayNumber(2024, 6, 30),
         "Nada que reasignar"},
    };
    const auto antes = foto();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        recorder.messages.clear();
        EXPECT_FALSE(srv.ReasignaCuenta(c.origen, c.destino, c.desde, c.hasta, true, true));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.last().find(c.mensaje), std::string::npos) << recorder.last();
        EXPECT_EQ(foto(), antes);
        EXPECT_TRUE(srv.ExisteCuenta(c.origen));
    }
    // 2024 still opens with what 2023 left.
    EXPECT_EQ(saldo("4300000003", 2024), 482668 + 10000);
    EXPECT_EQ(saldo("4300000004", 2024), 50000);
}

TEST_F(ReasignaCerrado, ARangeThroughTheOpenYearCarriesTheClosingAndOpeningEntries) {
    // From October 2023: the October debt and the November payment move;
    // 2023 closes and 2024 opens with what each customer then held.
    ASSERT_TRUE(srv.ReasignaCuenta("4300000003", "4300000004", dayNumber(2023, 10, 1), dayNumber(2024, 12, 31), false,
                                   false))
        << recorder.last();
    EXPECT_EQ(srv.cErrorMsg, "");
    EXPECT_EQ(saldo("4300000003", 2023, true), 100000);
    EXPECT_EQ(saldo("4300000004", 2023, true), 50000 + 412668 - 30000);
    EXPECT_EQ(saldo("4300000003", 2023), 0);
    EXPECT_EQ(saldo("4300000004", 2023), 0);
    EXPECT_EQ(lineaDe("C", "4300000003"), "H100000");
    EXPECT_EQ(lineaDe("C", "4300000004"), "H432668");
    EXPECT_EQ(lineaDe("A", "4300000003"), "D100000");
    EXPECT_EQ(lineaDe("A", "4300000004"), "D432668");
    // 2024's own lines all moved: the origin keeps only its opening.
    EXPECT_EQ(saldo("4300000003", 2024), 100000);
    EXPECT_EQ(saldo("4300000004", 2024), 432668 + 20000 - 10000);
    librosCuadran();

    // Everything back onto 3 from the start of 2023: 4 is left with no line,
    // not even in the closing and opening entries, and can go.
    ASSERT_TRUE(srv.ReasignaCuenta("4300000004", "4300000003", dayNumber(2023, 1, 1), dayNumber(2024, 12, 31), true,
                                   false))
        << recorder.last();
    EXPECT_EQ(srv.cErrorMsg, "");
    EXPECT_FALSE(srv.ExisteCuenta("4300000004"));
    EXPECT_EQ(lineaDe("C", "4300000003"), "H532668");
    EXPECT_EQ(lineaDe("A", "4300000003"), "D532668");
    EXPECT_EQ(lineaDe("C", "4300000004"), "");
    EXPECT_EQ(lineaDe("A", "4300000004"), "");
    EXPECT_EQ(saldo("4300000003", 2023), 0);
    EXPECT_EQ(saldo("4300000003", 2024), 532668 + 20000 - 10000);
    // The closing and opening lines stay reconciled, as the close leaves them.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Diario IN ('C', 'A') AND Punteo = 0"), 0);
    librosCuadran();
}

}  // namespace
