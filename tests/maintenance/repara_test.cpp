// Data verification and repair on a real enciphered company file: a line
// on a deleted account, journals the catalogue lacks, entries off by less
// and by more than half a cent,
// balance rows that are wrong, missing or with no lines behind them, an invoice of
// a third party that does not exist, bills whose payment method or third
// party is gone, amortization rows whose entry is gone (and their repair),
// the rebuild of Saldos (and a rebuild
// that fails, leaving Saldos as it was), the compaction and the log file.
#include "maintenance/repara.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/date.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "services/services_fixture.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

class Repair : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        periodo(2024);
        for (const char* c : {"4300000001", "5720000001", "7000000001", "4300000099"})
            db().Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                         {Value::text(c), Value::text(std::string("Cuenta ") + c)});
    }
    void linea(int asiento, const char* fecha, const char* cuenta, const char* tipo, double importe,
               const char* diario = "1") {
        db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) VALUES (?, ?, ?, ?, ?, ?)",
                     {Value::integer(asiento), Value::text(diario), Value::text(fecha), Value::text(cuenta),
                      Value::text(tipo), Value::number(importe)});
    }
    // A balanced entry of two lines.
    void asiento(int n, const char* fecha, const char* debe, const char* haber, double importe) {
        linea(n, fecha, debe, "D", importe);
        linea(n, fecha, haber, "H", importe);
    }
    // Saldos of the year, and the lines summed the same way.
    Rows saldos() {
        return db().QueryArray(
            "SELECT Cuenta, Mes, Diario, round(Debe, 2), round(Haber, 2) FROM Saldos WHERE Periodo = 2024 "
            "ORDER BY 1, 2, 3");
    }
    Rows sumas() {
        return db().QueryArray(
            "SELECT Cuenta, CAST(substr(Fecha, 6, 2) AS INTEGER), Diario, "
            "round(SUM(CASE Tipo WHEN 'D' THEN Importe ELSE 0 END), 2), "
            "round(SUM(CASE Tipo WHEN 'H' THEN Importe ELSE 0 END), 2) FROM Apuntes "
            "WHERE Fecha BETWEEN '2024-01-01' AND '2024-12-31' GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
    }
    Reparacion rep() { return Reparacion(db(), 2024); }
};

TEST_F(Repair, CleanBooksGiveAnEmptyLogAndAForcedRebuildOnlyItsLine) {
    asiento(1, "2024-02-10", "4300000001", "7000000001", 1234.5);
    asiento(2, "2023-12-31", "4300000001", "7000000001", 50);  // another year: not checked
    Reparacion r = rep();
    EXPECT_FALSE(r.ApuntesHuerfanos());
    EXPECT_FALSE(r.DiariosIncompletos());
    EXPECT_FALSE(r.SaldosCuentas(false));
    EXPECT_FALSE(r.Terceros());
    EXPECT_FALSE(r.Compacta());
    EXPECT_EQ(r.cErrorLog, "");
    // Forced: rebuilt anyway, and still nothing found.
    EXPECT_FALSE(r.SaldosCuentas(true));
    EXPECT_EQ(r.cErrorLog, "Se han regenerado completamente los saldos de todas las cuentas con \xE9xito.\r\n");
    EXPECT_EQ(saldos(), sumas());
}

TEST_F(Repair, ALineOnADeletedAccountIsToldOncePerLine) {
    // As an earlier version left them: the account deleted under its lines
    // (which the company file now refuses), i.e. lines on a missing account.
    db().Execute("DELETE FROM Cuentas WHERE Codigo = '4300000099'");
    asiento(1, "2024-03-01", "4300000099", "7000000001", 10);
    asiento(2, "2024-03-02", "4300000099", "7000000001", 20);
    Reparacion r = rep();
    EXPECT_TRUE(r.ApuntesHuerfanos());
    EXPECT_EQ(r.cErrorLog,
              "No se encontr\xF3 la cuenta auxiliar 4300000099\r\nNo se encontr\xF3 la cuenta auxiliar 4300000099\r\n");
}

// Journals the catalogue lacks: each of the year's lines' once, with the
// entries that use it, and each of the settings that post invoices or bills.
TEST_F(Repair, JournalsTheCatalogueLacksAreToldOnceEach) {
    for (const char* d : {"2", "7"}) {
        linea(d[0] == '2' ? 1 : 3, "2024-05-02", "4300000001", "D", 10, d);
        linea(d[0] == '2' ? 1 : 3, "2024-05-02", "7000000001", "H", 10, d);
    }
    asiento(2, "2024-05-03", "4300000001", "7000000001", 5);
    db().Execute("UPDATE Apuntes SET Diario = '2' WHERE Asiento = 2");
    linea(4, "2023-05-02", "4300000001", "D", 10, "9");  // another year: not checked
    db().Execute("UPDATE Config SET DiarioFacRec = '5', DiarioEfeComCob = 'A', DiarioEfeComPag = ''");
    Reparacion r = rep();
    EXPECT_TRUE(r.ApuntesHuerfanos());
    EXPECT_EQ(r.cErrorLog,
              "No se encontr\xF3 el diario 2, usado en 2 asientos del ejercicio\r\n"
              "No se encontr\xF3 el diario 7, usado en 1 asiento del ejercicio\r\n"
              "No se encontr\xF3 el diario 5 que la configuraci\xF3n de la empresa propone para facturas recibidas\r\n");
    // Once in the catalogue, nothing is left to tell.
    db().Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('2', 'Diario 2'), ('5', 'Diario 5'), ('7', 'Diario 7')");
    Reparacion limpia = rep();
    EXPECT_FALSE(limpia.ApuntesHuerfanos());
    EXPECT_EQ(limpia.cErrorLog, "");
}

TEST_F(Repair, AnEntryOffByLessThanHalfACentPassesOneOffByACentIsTold) {
    linea(1, "2024-03-15", "4300000001", "D", 100.004);
    linea(1, "2024-03-15", "7000000001", "H", 100);
    linea(2, "2024-03-16", "4300000001", "D", 100.01, "3");
    linea(2, "2024-03-16", "7000000001", "H", 100, "3");
    Reparacion r = rep();
    EXPECT_TRUE(r.DiariosIncompletos());
    EXPECT_EQ(r.cErrorLog, "Diario incompleto en fecha 16-03-2024, diario: 3, asiento: 2\r\n");
}

TEST_F(Repair, WrongBalancesAreToldThenRebuiltFromTheLines) {
    asiento(1, "2024-03-05", "4300000001", "7000000001", 1000);
    asiento(2, "2024-03-20", "4300000001", "7000000001", 234.5);
    asiento(3, "2024-02-01", "5720000001", "7000000001", 80);
    asiento(4, "2024-04-01", "5720000001", "4300000001", 15);
    db().Execute("UPDATE Saldos SET Debe = 1000 WHERE Cuenta = '4300000001' AND Mes = 3");
    db().Execute("DELETE FROM Saldos WHERE Cuenta = '5720000001' AND Mes = 2");
    db().Execute("UPDATE Saldos SET Haber = 1.5 WHERE Cuenta = '7000000001' AND Mes = 2");
    // A row of a month without lines: told in its place, and gone after the rebuild.
    db().Execute("INSERT INTO Saldos (Cuenta, Periodo, Mes, Diario, Debe, Haber) "
                 "VALUES ('4300000001', 2024, 9, '1', 5, 0)");
    Reparacion r = rep();
    EXPECT_TRUE(r.SaldosCuentas(false));
    EXPECT_EQ(r.cErrorLog,
              "Error en saldo debe cuenta 4300000001, diario: 1, periodo: 2024, mes: 3, real: 1.234,50 saldo: "
              "1.000,00\r\n"
              "Error en saldo debe cuenta 4300000001, diario: 1, periodo: 2024, mes: 9, real: 0,00 saldo: 5,00\r\n"
              "No se encontr\xF3 saldo para cuenta 5720000001, diario: 1, periodo: 2024, mes: 2\r\n"
              "Error en saldo haber cuenta 7000000001, diario: 1, periodo: 2024, mes: 2, real: 80,00 saldo: 1,50\r\n"
              "Se han regenerado completamente los saldos de todas las cuentas con \xE9xito.\r\n");
    EXPECT_EQ(saldos(), sumas());
    // Checked again: nothing left to tell.
    Reparacion otra = rep();
    EXPECT_FALSE(otra.SaldosCuentas(false));
    EXPECT_EQ(otra.cErrorLog, "");
}

// A balance row with no lines behind it gives the account a balance its
// lines do not have: it is told (unless it holds nothing) and the rebuild
// takes it away, in another journal or year too.
TEST_F(Repair, ABalanceRowWithNoLinesBehindItIsToldAndRebuilt) {
    struct Caso {
        const char* nombre;
        const char* fila;  // Cuenta, Periodo, Mes, Diario, Debe, Haber
        const char* dice;  // "" when nothing is told
    };
    const Caso casos[] = {
        {"otro mes", "'7000000001', 2024, 3, '1', 0, 5000",
         "Error en saldo haber cuenta 7000000001, diario: 1, periodo: 2024, mes: 3, real: 0,00 saldo: 5.000,00\r\n"},
        {"otro diario", "'4300000001', 2024, 2, '7', 5000, 0",
         "Error en saldo debe cuenta 4300000001, diario: 7, periodo: 2024, mes: 2, real: 0,00 saldo: 5.000,00\r\n"},
        {"una cuenta sin apuntes", "'5720000001', 2024, 12, '1', 0.01, 0.02",
         "Error en saldo debe cuenta 5720000001, diario: 1, periodo: 2024, mes: 12, real: 0,00 saldo: 0,01\r\n"
         "Error en saldo haber cuenta 5720000001, diario: 1, periodo: 2024, mes: 12, real: 0,00 saldo: 0,02\r\n"},
        {"una fila a cero", "'5720000001', 2024, 5, '1', 0, 0", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        db().Execute("DELETE FROM Apuntes");
        db().Execute("DELETE FROM Saldos");
        asiento(1, "2024-02-05", "4300000001", "7000000001", 23138.56);
        db().Execute(std::string("INSERT INTO Saldos (Cuenta, Periodo, Mes, Diario, Debe, Haber) VALUES (") + c.fila +
                     ")");
        Reparacion r = rep();
        const bool dice = *c.dice != 0;
        EXPECT_EQ(r.SaldosCuentas(false), dice);
        if (dice) {
            EXPECT_EQ(r.cErrorLog,
                      c.dice + std::string("Se han regenerado completamente los saldos de todas las cuentas con "
                                           "\xE9xito.\r\n"));
            EXPECT_EQ(saldos(), sumas());
        } else {
            EXPECT_EQ(r.cErrorLog, "");
        }
        EXPECT_FALSE(rep().SaldosCuentas(false));
    }
}

TEST_F(Repair, AFailedRebuildLeavesSaldosAsItWas) {
    asiento(1, "2024-03-05", "4300000001", "7000000001", 1000);
    db().Execute("UPDATE Saldos SET Debe = 999 WHERE Cuenta = '4300000001'");
    db().Execute("CREATE TRIGGER Bloqueo BEFORE INSERT ON Saldos BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    Rows antes = saldos();
    Reparacion r = rep();
    EXPECT_TRUE(r.SaldosCuentas(false));
    EXPECT_EQ(saldos(), antes);
    EXPECT_NE(r.cErrorLog.find("Se intento regenerar los saldos de las cuentas pero no fue posible. \r\n"),
              std::string::npos);
}

TEST_F(Repair, AnInvoiceOfAThirdPartyThatDoesNotExistIsTold) {
    db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (5, 'Existe')");
    db().Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto) VALUES (1, 'R', '2024-05-01', 5)");
    db().Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto) VALUES (2, 'R', '2024-05-02', 77)");
    db().Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto) VALUES (3, 'R', '2023-05-02', 78)");
    Reparacion r = rep();
    EXPECT_TRUE(r.Terceros());
    EXPECT_EQ(r.cErrorLog, "No se encontr\xF3 la cuenta de tercero 77\r\n");
}

TEST_F(Repair, BillsWhosePaymentMethodOrThirdPartyIsGoneAreTold) {
    db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (5, 'Existe')");
    asiento(1, "2024-05-01", "4300000001", "7000000001", 100);
    asiento(2, "2024-06-01", "4300000001", "7000000001", 200);
    asiento(3, "2023-11-01", "4300000001", "7000000001", 300);
    asiento(4, "2023-12-01", "4300000001", "7000000001", 400);
    asiento(5, "2025-01-10", "4300000001", "7000000001", 500);
    // The bills (debit lines): 1 and 2 of the year, 3 unpaid and 4 paid of
    // the year before, 5 of the next year; methods 6 and 99, parties 5 and 77.
    struct Efecto {
        int asiento;
        int fpago, tercero;
        const char* pagado;  // NULL: unpaid
    };
    const Efecto efectos[] = {
        {1, 6, 5, nullptr}, {2, 99, 77, "2024-07-01"}, {3, 98, 78, nullptr}, {4, 97, 79, "2023-12-20"}, {5, 96, 80, nullptr},
    };
    for (const Efecto& e : efectos)
        db().Execute("UPDATE Apuntes SET FPagoID = ?, TerceroID = ?, FecPago = ? WHERE Asiento = ? AND Tipo = 'D'",
                     {Value::integer(e.fpago), Value::integer(e.tercero),
                      e.pagado ? Value::text(e.pagado) : Value(), Value::integer(e.asiento)});
    // Lines with no method or party are no bills.
    db().Execute("UPDATE Apuntes SET FPagoID = 0, TerceroID = NULL WHERE Tipo = 'H'");

    Reparacion r = rep();
    EXPECT_TRUE(r.ApuntesHuerfanos());
    EXPECT_EQ(r.cErrorLog, ansi(u8"No se encontró la forma de pago 98 del efecto del asiento 3, cuenta 4300000001\r\n"
                                u8"No se encontró la forma de pago 99 del efecto del asiento 2, cuenta 4300000001\r\n"));
    r.cErrorLog.clear();
    EXPECT_TRUE(r.Terceros());
    EXPECT_EQ(r.cErrorLog, ansi(u8"No se encontró el tercero 78 del efecto del asiento 3, cuenta 4300000001\r\n"
                                u8"No se encontró el tercero 77 del efecto del asiento 2, cuenta 4300000001\r\n"));
    // Checks only: nothing changed.
    EXPECT_EQ(db().QueryValue("SELECT count(*) FROM Apuntes WHERE FPagoID IN (96, 97, 98, 99)").asInteger(), 4);

    // With the method and the party back, nothing is told.
    db().Execute("UPDATE Apuntes SET FPagoID = 6, TerceroID = 5 WHERE Tipo = 'D'");
    Reparacion limpia = rep();
    EXPECT_FALSE(limpia.ApuntesHuerfanos());
    EXPECT_FALSE(limpia.Terceros());
    EXPECT_EQ(limpia.cErrorLog, "");
}

// A company file from before deleting an entry unposted its amortization
// rows: rows of any year still naming entries deleted since are told, asset
// and year, and left unposted with their amount; a repair that fails leaves
// them as they were and says so.
TEST_F(Repair, AmortizationRowsOfDeletedEntriesAreToldAndUnposted) {
    db().Execute("INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) VALUES "
                 "(3, 'Furgoneta', '2022-01-01', 4000, 1, 1, 4), (4, 'Ordenador', '2023-01-01', 900, 1, 1, 3)");
    asiento(10, "2022-12-31", "6810000000", "2811000000", 1000);  // the 2022 posting, standing
    asiento(14, "2024-12-31", "4300000001", "7000000001", 300);   // another entry
    // Entries 11, 12 and 13 were deleted; row 25 has never been posted.
    struct Cuota {
        int id, activo, periodo;
        double importe;
        const char* asiento;  // SQL
    };
    const Cuota cuotas[] = {{20, 3, 2022, 1000, "10"}, {21, 3, 2023, 1000, "11"}, {22, 3, 2024, 1000, "13"},
                            {23, 3, 2025, 1000, "0"},  {24, 4, 2023, 300, "12"},  {25, 4, 2024, 300, "NULL"},
                            {26, 4, 2025, 300.50, "0"}};
    for (const Cuota& c : cuotas)
        db().Execute("INSERT INTO ActivosApuntes (Id, Activo, Periodo, Importe, Dias, Asiento) VALUES (?, ?, ?, ?, "
                     "365, " + std::string(c.asiento) + ")",
                     {Value::integer(c.id), Value::integer(c.activo), Value::integer(c.periodo),
                      Value::number(c.importe)});
    auto filas = [this] {
        return db().QueryArray("SELECT Id, ifnull(Asiento, -1), Importe FROM ActivosApuntes ORDER BY Id");
    };
    const Rows antes = filas();
    const std::string dichas =
        ansi(u8"No se encontró el asiento 11 de la cuota de 2023 del activo 3, Furgoneta\r\n"
             u8"No se encontró el asiento 13 de la cuota de 2024 del activo 3, Furgoneta\r\n"
             u8"No se encontró el asiento 12 de la cuota de 2023 del activo 4, Ordenador\r\n");

    // The repair refused by the file: nothing changes.
    db().Execute("CREATE TRIGGER Bloqueo BEFORE UPDATE ON ActivosApuntes BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    Reparacion fallida = rep();
    EXPECT_TRUE(fallida.ApuntesHuerfanos());
    EXPECT_EQ(fallida.cErrorLog, dichas + ansi(u8"Se intentó dejar como no amortizadas las cuotas de activos cuyo "
                                               u8"asiento no existe pero no fue posible.\r\n"));
    EXPECT_EQ(filas(), antes);
    db().Execute("DROP TRIGGER Bloqueo");

    EXPECT_TRUE(srv.ActivoUtilizado(4));
    Reparacion r = rep();
    EXPECT_TRUE(r.ApuntesHuerfanos());
    EXPECT_EQ(r.cErrorLog, dichas + ansi(u8"Se han dejado como no amortizadas, con su importe, las cuotas de activos "
                                         u8"cuyo asiento no existe.\r\n"));
    Rows esperado = antes;
    for (Row& f : esperado)
        if (f[0].asInteger() == 21 || f[0].asInteger() == 22 || f[0].asInteger() == 24) f[1] = Value::integer(0);
    EXPECT_EQ(filas(), esperado);
    // The asset whose only posting is gone may be deleted; the other keeps the one that stands.
    EXPECT_FALSE(srv.ActivoUtilizado(4));
    EXPECT_TRUE(srv.ActivoUtilizado(3));
    // Checked again: nothing left to tell.
    Reparacion otra = rep();
    EXPECT_FALSE(otra.ApuntesHuerfanos());
    EXPECT_EQ(otra.cErrorLog, "");
}

// A company file changed by an earlier version after its year was closed:
// the entries of the closed year that are not those it was closed with, the
// accounts its closing entry no longer brings to zero, and an amortization
// row whose entry no longer posts it, each named.
TEST_F(Repair, ClosedYearsChangedAfterTheirCloseAndRowsTheirEntryNoLongerPostsAreTold) {
    registraAsientoContable();
    periodo(2023);
    auto entrada = [&](std::int32_t fecha, const char* debe, const char* haber, double importe) {
        auto a = srv.NuevoAsiento();
        a->dFecha = fecha;
        a->AddLinea({debe, "Apunte", "D", importe});
        a->AddLinea({haber, "Apunte", "H", importe});
        EXPECT_TRUE(a->GrabaAsiento()) << a->cError;
        return a->nAsiento;
    };
    const std::int64_t uno = entrada(dayNumber(2023, 3, 1), "4300000001", "7000000001", 1000);
    const std::int64_t dos = entrada(dayNumber(2023, 4, 1), "5720000001", "4300000001", 200);
    const std::int64_t tres = entrada(dayNumber(2023, 5, 1), "5720000001", "4300000001", 300);
    db().Execute("INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) VALUES "
                 "(1, 'Torno', '2023-01-01', 3000, 5, 1, 3)");
    db().Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (1, 2023, 1000, 365), "
                 "(1, 2024, 1000, 366)");
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2023, 12, 31)));
    ASSERT_TRUE(srv.Regulariza(dayNumber(2023, 12, 31), "1290000000", "Regularizacion"));
    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura"));
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2024, 12, 31)));
    ASSERT_EQ(srv.Periodo(), 2024);
    {
        Reparacion limpia = rep();
        EXPECT_FALSE(limpia.DiariosIncompletos());
        EXPECT_FALSE(limpia.ApuntesHuerfanos());
        EXPECT_EQ(limpia.cErrorLog, "");
    }

    // What an earlier version let through: 2023 changed after its close.
    for (const char* t : {"Regla_Apuntes_EjercicioCerrado_Alta", "Regla_Apuntes_EjercicioCerrado_Baja",
                          "Regla_Apuntes_EjercicioCerrado_Cambio"})
        db().Execute(std::string("DROP TRIGGER ") + t);
    db().Execute("UPDATE Apuntes SET Concepto = 'Otro' WHERE Asiento = ? AND Tipo = 'D'", {Value::integer(uno)});
    db().Execute("UPDATE Apuntes SET Importe = 250 WHERE Asiento = ?", {Value::integer(dos)});
    db().Execute("DELETE FROM Apuntes WHERE Asiento = ?", {Value::integer(tres)});
    linea(900, "2023-06-01", "5720000001", "D", 40);
    linea(900, "2023-06-01", "7000000001", "H", 40);
    // And the amortization entry of 2024 no longer posts its row.
    const std::int64_t dotacion = db().QueryValue("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2024").asInteger();
    db().Execute("UPDATE Apuntes SET Importe = 900 WHERE Asiento = ?", {Value::integer(dotacion)});

    Reparacion r = rep();
    EXPECT_TRUE(r.DiariosIncompletos());
    const std::string cerrado = "Ejercicio cerrado 2023: ";
    EXPECT_EQ(r.cErrorLog,
              cerrado + "el asiento " + std::to_string(uno) + " (01-03-2023) ha cambiado despu\xE9s del cierre.\r\n" +
                  cerrado + "el asiento " + std::to_string(dos) + " (01-04-2023) ha cambiado despu\xE9s del cierre.\r\n" +
                  cerrado + "el asiento 900 (01-06-2023) se a\xF1" "adi\xF3 despu\xE9s del cierre.\r\n" + cerrado +
                  "el asiento " + std::to_string(tres) + ", que ten\xED" "a al cerrarse, ya no est\xE1.\r\n" + cerrado +
                  "la cuenta 4300000001 queda con saldo deudor 250,00 despu\xE9s de su asiento de cierre.\r\n" +
                  cerrado + "la cuenta 5720000001 queda con saldo acreedor 210,00 despu\xE9s de su asiento de cierre.\r\n" +
                  cerrado + "la cuenta 7000000001 queda con saldo acreedor 40,00 despu\xE9s de su asiento de cierre.\r\n");
    r.cErrorLog.clear();
    EXPECT_TRUE(r.ApuntesHuerfanos());
    EXPECT_EQ(r.cErrorLog, "La cuota de 2024 del activo 1 (Torno), de 1.000,00, no coincide con su asiento " +
                               std::to_string(dotacion) +
                               ": ha de cargar 1.000,00 en la cuenta 6810000000 y abonarlos en la cuenta 2813000000.\r\n");
}

// The rules between the tables, over every year: each breach one line
// naming what is broken; an unbalanced entry or a wrong balance of the
// open year is told once, by its own step; nothing is repaired.
TEST_F(Repair, TheRulesBetweenTablesAreToldOnceEachAndNothingIsRepaired) {
    asiento(1, "2024-02-10", "4300000001", "7000000001", 100);
    // A bill in 'Gestión de cobro' with no operation that took it there.
    db().Execute("UPDATE Apuntes SET FPagoID = 6, EstadoID = 4 WHERE Asiento = 1 AND Tipo = 'D'");
    // An entry of 2023 that does not balance, and one of the open year.
    linea(2, "2023-06-01", "4300000001", "D", 10);
    linea(3, "2024-06-01", "4300000001", "D", 10);
    // A line settled by an entry that does not exist.
    db().Execute("UPDATE Apuntes SET Punteo = 1, PunteoAsiento = 77 WHERE Asiento = 1 AND Tipo = 'H'");
    auto libro = [this] { return db().QueryArray("SELECT * FROM Apuntes ORDER BY ID"); };
    const Rows antes = libro();
    Reparacion r = rep();
    EXPECT_TRUE(r.ReglasLibros());
    EXPECT_EQ(r.cErrorLog,
              ansi(u8"El asiento 2 del 01-06-2023 (diario 1) no cuadra: debe 10,00 y haber 0,00.\r\n"
                   u8"El efecto de la cuenta 4300000001 del asiento 1 (100,00) está en el estado 'Gestión de cobro' "
                   u8"sin ninguna operación en su historia.\r\n"
                   u8"Las cuentas 4312 tienen saldo 0,00 y los efectos que les corresponden ('Gestión de cobro') "
                   u8"suman deudor 100,00.\r\n"
                   u8"El apunte de la cuenta 7000000001 del asiento 1 está saldado por el asiento 77, que no "
                   u8"existe.\r\n"));
    EXPECT_EQ(libro(), antes);
    // Sound books: nothing to tell.
    db().Execute("DELETE FROM Apuntes WHERE Asiento IN (2, 3)");
    db().Execute("UPDATE Apuntes SET FPagoID = NULL, EstadoID = 0, Punteo = 0, PunteoAsiento = NULL");
    Reparacion limpia = rep();
    EXPECT_FALSE(limpia.ReglasLibros());
    EXPECT_EQ(limpia.cErrorLog, "");
}

TEST_F(Repair, TheLogIsWrittenForTheEditorReplacingTheLastOne) {
    Reparacion r = rep();
    r.cErrorLog = "No se encontr\xF3 la cuenta auxiliar 1\r\n";
    std::string ruta = rutaReparaLog(srv.cDataDir());
    EXPECT_EQ(ruta, srv.cDataDir() + "Repara.log");
    std::ofstream(ansiToPath(ruta)) << "anterior, mucho mas largo que el nuevo";
    ASSERT_TRUE(r.GrabaLog(ruta));
    EXPECT_EQ(slurp(ansiToPath(ruta)), "No se encontr\xC3\xB3 la cuenta auxiliar 1\r\n");
}

}  // namespace
}  // namespace tallyra::test
