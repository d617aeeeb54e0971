// The year-end processes of the data services on a real enciphered company
// file: the regularization of 2023 into the result account, the close of
// 2023 with the opening of 2024 and the deemed cash-basis payments, their
// undos, and failures that must leave the books untouched.
#include <gtest/gtest.h>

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
    // refused, the year does not step back.
    db().Execute("DELETE FROM Apuntes WHERE Diario = 'C'");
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
        db().Execute("DELETE FROM Apuntes");
        db().Execute("DELETE FROM Cierres");
        db().Execute("UPDATE Config SET FecRangoIni = '2023-01-01', FecRangoFin = '2023-12-31'");
        periodo(2023);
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

}  // namespace
