// Entry numbers and next codes: the preview and the update of both counters,
// a number taken inside a caller's transaction that rolls back is never
// issued again, a failing counter answers 0 with its message, and the next
// third-party code and series accounts.
#include <gtest/gtest.h>

#include "core/text.h"
#include "maestros_fixture.h"

using namespace tallyra;
using test::EmpresaTest;
using test::kCrLf;

namespace {

class NumeracionTest : public EmpresaTest {
protected:
    std::int64_t contador() { return entero("SELECT AsientoID FROM Config"); }
    std::int64_t contadorNeg() { return entero("SELECT AsientoIDNeg FROM Config"); }
};

}  // namespace

TEST_F(NumeracionTest, PreviewWritesNothingAndUpdateCountsOn) {
    exec("UPDATE Config SET AsientoID = 41, AsientoIDNeg = 0");
    EXPECT_EQ(srv.GetSiguienteAsiento(), 42);
    EXPECT_EQ(srv.GetSiguienteAsiento(), 42);
    EXPECT_EQ(contador(), 41);
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 42);
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 43);
    EXPECT_EQ(contador(), 43);

    EXPECT_EQ(srv.GetSiguienteAsientoNeg(), -1);
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(true), -1);
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(true), -2);
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(), -3);
    EXPECT_EQ(contadorNeg(), -2);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(NumeracionTest, ANumberTakenInARolledBackTransactionIsNeverIssuedAgain) {
    exec("UPDATE Config SET AsientoID = 41, AsientoIDNeg = -5");
    db().BeginTrans();
    EXPECT_EQ(srv.GetSiguienteAsiento(true, false), 42);
    EXPECT_EQ(srv.GetSiguienteAsiento(true, false), 43);
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(true, false), -6);
    linea(43, "2024-03-01", "5700000000", "D", 10);
    db().RollBackTrans();
    // The counters fell back with the transaction; the numbers stay taken.
    EXPECT_EQ(contador(), 41);
    EXPECT_EQ(contadorNeg(), -5);
    EXPECT_EQ(srv.GetSiguienteAsiento(), 44);
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 44);
    EXPECT_EQ(contador(), 44);
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(true), -7);
    EXPECT_EQ(contadorNeg(), -7);

    // Inside a caller's transaction that commits, the counter keeps the number.
    db().BeginTrans();
    EXPECT_EQ(srv.GetSiguienteAsiento(true, false), 45);
    db().CommitTrans();
    EXPECT_EQ(contador(), 45);

    // Numbers issued by another program on the same file are respected too.
    exec("UPDATE Config SET AsientoID = 60");
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 61);

    // Another company file starts from its own counter.
    ASSERT_TRUE(srv.abre(nuevaEmpresa("Otra.db")));
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 1);
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(true), -1);
}

TEST_F(NumeracionTest, AFailingCounterAnswersZeroWithItsMessageAndChangesNothing) {
    exec("UPDATE Config SET AsientoID = 41");
    exec("CREATE TRIGGER falla BEFORE UPDATE ON Config BEGIN SELECT RAISE(ABORT, 'prueba'); END");
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 0);
    const std::string cabecera = "Error en Tallyra: Establecer siguiente asiento contable" + kCrLf + kCrLf +
                                 ansi(u8"La base de datos no pudo realizar la operación (un dato repetido, que falta "
                                      u8"o que no corresponde): ");
    EXPECT_TRUE(test::empiezaPor(ui.last(), cabecera)) << ui.last();
    EXPECT_EQ(srv.GetSiguienteAsientoNeg(true), 0);
    EXPECT_TRUE(test::empiezaPor(ui.last(), "Error en Tallyra: Establecer siguiente asiento contable negativo" + kCrLf));
    EXPECT_EQ(contador(), 41);
    // The failed attempt took no number: the next one is still 42.
    exec("DROP TRIGGER falla");
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 42);

    // Inside a caller's transaction the caller's transaction is left to it.
    exec("CREATE TRIGGER falla BEFORE UPDATE ON Config BEGIN SELECT RAISE(ABORT, 'prueba'); END");
    db().BeginTrans();
    linea(7, "2024-03-01", "5700000000", "D", 10);
    EXPECT_EQ(srv.GetSiguienteAsiento(true, false), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 7"), 1);
    db().CommitTrans();
    EXPECT_EQ(contador(), 42);

    // A file without its configuration row has no counter.
    exec("DROP TRIGGER falla");
    exec("DELETE FROM Config");
    EXPECT_EQ(srv.GetSiguienteAsiento(true), 0);
    EXPECT_EQ(ui.last(), "Error en Tallyra: Establecer siguiente asiento contable" + kCrLf + kCrLf);
}

TEST_F(NumeracionTest, TheLastEntryOfThisUser) {
    EXPECT_EQ(srv.GetUltimoAsiento(), 0);
    exec("INSERT INTO Apuntes (Asiento, Fecha, Cuenta, Tipo, Importe, Username) VALUES "
         "(5, '2024-01-02', '5700000000', 'D', 1, ?), (9, '2024-01-02', '5700000000', 'D', 1, 'OTRO'), "
         "(7, '2024-01-02', '5700000000', 'D', 1, ?)",
         {Value::text(srv.cUserName), Value::text(srv.cUserName)});
    EXPECT_EQ(srv.GetUltimoAsiento(), 7);
}

TEST_F(NumeracionTest, NextThirdPartyCodeAndNextAccountOfEachSeries) {
    EXPECT_EQ(srv.GetSiguienteTercero(), 1);
    exec("INSERT INTO Terceros (Codigo, Nombre) VALUES (3, 'A'), (17, 'B')");
    EXPECT_EQ(srv.GetSiguienteTercero(), 18);

    exec("DELETE FROM Cuentas WHERE Codigo LIKE '4300%' OR Codigo LIKE '5510%'");
    EXPECT_EQ(srv.GetSiguienteCliente(), "4300000000");
    EXPECT_EQ(srv.GetSiguienteSocio(), "5510000000");
    exec("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('4300000017', 'C'), ('4300000009', 'D'), ('4301000000', 'E')");
    EXPECT_EQ(srv.GetSiguienteCliente(), "4300000018");
    exec("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('4300999999', 'F')");
    EXPECT_EQ(srv.GetSiguienteCliente(), "4301000000");
    // A shorter code of the series is padded on the right.
    exec("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('5510', 'G')");
    EXPECT_EQ(srv.GetSiguienteSocio(), "5511000000");

    // The template's own accounts of the other series.
    EXPECT_EQ(srv.GetSiguienteProveedor(), "4000000001");
    EXPECT_EQ(srv.GetSiguienteDeudor(), "4400000001");
    EXPECT_EQ(srv.GetSiguienteAcreedor(), "4100000001");
    EXPECT_EQ(srv.GetSiguienteTrabajador(), "4650000001");
    // Nothing was reserved.
    EXPECT_EQ(srv.GetSiguienteTrabajador(), "4650000001");
}
