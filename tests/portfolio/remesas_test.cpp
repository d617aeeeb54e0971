// Remittances on a real enciphered company file: loading and the state
// names, sending with items left out, each collection, discount, payment and
// expiry step with the entries or the bank's invoice it posts, a step that
// fails half way leaving nothing, saving and deleting, and the transfer file
// of a payment remittance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "portfolio/tremesa.h"
#include "services/cartera_fixture.h"
#include "services/sqlconditions.h"
#include "test_support/tempdir.h"

using namespace tallyra;
using test::k1Abril;
using test::k1Marzo;
using test::k2Mayo;

namespace {

using Vs = std::vector<std::string>;
namespace fs = std::filesystem;

// Collection and expiry dates of 2024, both later than the sending date k2Mayo; the tests pass
// them to the steps after sending, in that order.
const std::int32_t k3Junio = dayNumber(2024, 6, 3);
const std::int32_t k1Julio = dayNumber(2024, 7, 1);

// Adds to the portfolio company file a bank third party (9) with its own supplier account, a
// second supplier account, bank details and an address for third party 8, and a place and
// remittance suffix for bank 1. The invoice and transfer-file tests read these values back.
class RemesaTest : public test::CarteraTest {
protected:
    void SetUp() override {
        CarteraTest::SetUp();
        // If the base SetUp failed fatally the company file may not be usable, so the script is
        // not run on top of it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db().ExecuteScript(
            "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4100000009', 'Banco Uno (servicios)', 'H'), "
            "('4000000002', 'Proveedor Dos', 'H');"
            "INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor) VALUES (9, 'Banco Uno', 1, "
            "'4100000009');"
            "UPDATE Terceros SET BcoIban = 'ES76', BcoCod = '2077', BcoSuc = '0024', BcoDC = '00', "
            "BcoCta = '3102575766', Swift = 'CVALESVVXXX', Direccion = 'Calle Mayor, 1', Poblacion = 'Valencia', "
            "CodPostal = '46001', Provincia = 'Valencia', Cif = 'b 12345678' WHERE Codigo = 8;"
            "UPDATE Bancos SET Plaza = 'Madrid', SufRem = '002' WHERE Codigo = 1;"));
    }

    // Effect lines of a remittance (third party 8 unless told otherwise);
    // answers their ids in order.
    std::vector<std::int64_t> efectos(const std::string& cuenta, std::vector<double> importes, std::int64_t fpago = 6,
                                      int estado = 1, std::int64_t tercero = 8) {
        // Each amount becomes one effect line through efecto. When tercero is nonzero the line's
        // TerceroID is then overwritten; passing 0 skips that update.
        std::vector<std::int64_t> ids;
        for (double i : importes) {
            ids.push_back(efecto(cuenta, i, fpago, estado));
            if (tercero != 0)
                db().Execute("UPDATE Apuntes SET TerceroID = ? WHERE ID = ?",
                             {Value::integer(tercero), Value::integer(ids.back())});
        }
        return ids;
    }

    // Creates a remittance of the given operation on bank 1, dated k1Abril, then loads it by the
    // highest RemesaID, which is the one just made only while no other remittance is created in
    // between.
    std::shared_ptr<TRemesa> nueva(int operacion) {
        const int n = srv.NuevaRemesa(operacion, k1Abril, 1);
        EXPECT_GT(n, 0);
        auto r = srv.CargaRemesa(entero("SELECT MAX(RemesaID) FROM Remesas"));
        EXPECT_EQ(r->cError, "");
        return r;
    }

    // Sets the ESTADO flag of one row in the loaded list, not in the database. GoTo counts from 1,
    // so fila 0 is the first row. The tests write 2 to leave an item out, which a later Validar,
    // step or Grabar acts on.
    void marca(TRemesa& r, std::size_t fila, int flag) {
        DataSet* ds = r.oEfectos();
        ASSERT_NE(ds, nullptr);
        ASSERT_TRUE(ds->GoTo(static_cast<long>(fila) + 1));
        ASSERT_TRUE(ds->FieldPut("ESTADO", Value::integer(flag)));
    }

    // Entry posted for an item by its latest step: rows are ordered by EfectoID descending, so
    // after expiry it finds the expiry's entry rather than the sending's.
    std::int64_t generado(std::int64_t apunte) {
        return entero("SELECT AsientoGen FROM Efectos WHERE ApunteID = ? ORDER BY EfectoID DESC LIMIT 1",
                      {Value::integer(apunte)});
    }
    // Reads the saved column straight from Remesas, so it checks what reached the database, not
    // the object's fields.
    Value campoRemesa(const TRemesa& r, const std::string& campo) {
        return valor("SELECT " + campo + " FROM Remesas WHERE RemesaID = ?", {Value::integer(r.nRemesaID())});
    }
    // The column is NULL in the remittance's row.
    bool nulo(const TRemesa& r, const std::string& campo) {
        // SQL's IS NULL yields 1 or 0, so a column holding an empty string or zero is not reported
        // as NULL.
        return entero("SELECT " + campo + " IS NULL FROM Remesas WHERE RemesaID = ?", {Value::integer(r.nRemesaID())}) ==
               1;
    }
    // IFNULL turns a released line's NULL RemesaID into 0, the value the tests compare with.
    std::int64_t enRemesa(std::int64_t apunte) {
        return entero("SELECT IFNULL(RemesaID, 0) FROM Apuntes WHERE ID = ?", {Value::integer(apunte)});
    }
};

// Loading ---------------------------------------------------------------------------------------

TEST_F(RemesaTest, LoadingAndItsFailures) {
    efectos("4300000001", {100, 200});
    auto r = nueva(1);
    // Operation 1 gives type 1 and starts in state 1.
    EXPECT_EQ(r->nEstado(), 1);
    EXPECT_EQ(r->nTipo(), 1);
    EXPECT_EQ(r->nOperacion(), 1);
    EXPECT_EQ(r->Operacion(), ansi(u8"Gestión de cobro"));
    EXPECT_EQ(r->Operacion(5), "Carta de pago para transferencias");
    // Operacion(n) names any operation; an operation number with no name gives an empty string.
    EXPECT_EQ(r->Operacion(6), "");
    EXPECT_EQ(r->dFecha, k1Abril);
    // Estado joins the state's name with its date as dd-mm-yyyy; Estado(3, false) gives the name
    // alone.
    EXPECT_EQ(r->Estado(), "Creada (01-04-2024)");
    EXPECT_EQ(r->Estado(3, false), "Cobrada");
    EXPECT_EQ(r->Historia(), "Creada (01-04-2024)");
    EXPECT_EQ(r->cCtaServBco(), "6260000000");
    EXPECT_EQ(r->cCtaDeudDto(), "5208000000");
    EXPECT_EQ(r->oRecBco().text("Nombre"), "Banco Uno");
    ASSERT_NE(r->oEfectos(), nullptr);
    EXPECT_EQ(r->oEfectos()->RecCount(), 2);
    EXPECT_EQ(r->oEfectos()->FieldGet("TerNombre").asText(), "Cliente Uno");
    EXPECT_EQ(r->oEfectos()->FieldGet("ESTADO").asInteger(), 1);

    // An id with no row gives an object with an error, a zero id and no list; a step on it returns
    // false.
    auto nada = srv.CargaRemesa(99);
    EXPECT_EQ(nada->cError, "Remesa: 99 no encontrada");
    EXPECT_EQ(nada->nRemesaID(), 0);
    EXPECT_EQ(nada->oEfectos(), nullptr);
    EXPECT_FALSE(nada->Enviar(k2Mayo));

    // A bank that is gone: loaded, but no step runs.
    db().Execute("UPDATE Remesas SET BancoID = 7 WHERE RemesaID = ?", {Value::integer(r->nRemesaID())});
    // With a bank that is gone the remittance and its items still load, but cError is set and
    // Enviar refuses with that same message, leaving the item in state 1.
    auto sinBanco = srv.CargaRemesa(r->nRemesaID());
    EXPECT_EQ(sinBanco->cError, ansi(u8"No se encontró el banco 7"));
    EXPECT_EQ(sinBanco->nRemesaID(), r->nRemesaID());
    EXPECT_FALSE(sinBanco->Enviar(k2Mayo));
    EXPECT_EQ(sinBanco->cError, ansi(u8"No se encontró el banco 7"));
    EXPECT_EQ(estado(sinBanco->oEfectos()->FieldGet("ID").asInteger()), 1);
}

// Sending ---------------------------------------------------------------------------------------

TEST_F(RemesaTest, SendingReleasesTheItemsLeftOutAndPostsEachItemsEntry) {
    std::vector<std::int64_t> ids = efectos("4300000001", {100, 200, 300});
    // The first line has no third party: listed and sent like the others.
    db().Execute("UPDATE Apuntes SET TerceroID = NULL WHERE ID = ?", {Value::integer(ids[0])});
    auto r = nueva(1);
    ASSERT_EQ(r->oEfectos()->RecCount(), 3);
    // The second row (ids[1]) is left out.
    marca(*r, 1, 2);
    EXPECT_TRUE(r->Validar()) << r->cError;
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;

    // Sent items reach state 4; the left-out item keeps state 1, loses its RemesaID and gets no
    // history.
    EXPECT_EQ(estado(ids[0]), 4);
    EXPECT_EQ(estado(ids[1]), 1);
    EXPECT_EQ(estado(ids[2]), 4);
    EXPECT_EQ(enRemesa(ids[1]), 0);
    EXPECT_EQ(enRemesa(ids[0]), r->nRemesaID());
    // Each sent item gets its own entry, moving its amount from the customer account to
    // 4312000000.
    EXPECT_EQ(lineas(generado(ids[0])), (Vs{"D 4312000000 100.00", "H 4300000001 100.00"}));
    EXPECT_EQ(lineas(generado(ids[2])), (Vs{"D 4312000000 300.00", "H 4300000001 300.00"}));
    EXPECT_TRUE(historia(ids[1]).empty());
    EXPECT_EQ(campoRemesa(*r, "FecEnviada").asDay(), k2Mayo);
    // Sending for collection records its date but posts no entry of the remittance.
    EXPECT_TRUE(nulo(*r, "AsiEnviada"));
    EXPECT_TRUE(nulo(*r, "FecCobrada"));
    EXPECT_EQ(r->nEstado(), 2);
    EXPECT_EQ(r->dFecEnviada(), k2Mayo);
    // The list is read again after the release, so it holds only the two sent items.
    EXPECT_EQ(r->oEfectos()->RecCount(), 2);
    // Historia lists every state reached with its date, joined by CRLF.
    EXPECT_EQ(r->Historia(), "Creada (01-04-2024)\r\nEnviada (02-05-2024)");

    // Loaded again it says the same; a step out of turn is refused.
    auto otra = srv.CargaRemesa(r->nRemesaID());
    EXPECT_EQ(otra->nEstado(), 2);
    EXPECT_EQ(otra->Estado(), "Enviada (02-05-2024)");
    // From state 2 only the collection steps are allowed; each step out of turn returns false and
    // the state stays 2.
    EXPECT_FALSE(otra->Enviar(k2Mayo));
    EXPECT_FALSE(otra->VencerGestionCobro(k2Mayo));
    EXPECT_FALSE(otra->CobrarGestionDto(k2Mayo, 400, 0, 0));
    EXPECT_EQ(otra->nEstado(), 2);
    EXPECT_TRUE(otra->Grabar());  // in state 2 nothing is saved
}

// With every row left out, Validar and Enviar give the same message. Items keep state 1 and stay
// bound to the remittance, and FecEnviada stays NULL, so the refusal comes before any release.
TEST_F(RemesaTest, EveryItemLeftOutIsRefused) {
    std::vector<std::int64_t> ids = efectos("4300000001", {100, 200});
    auto r = nueva(1);
    marca(*r, 0, 2);
    marca(*r, 1, 2);
    const std::string mensaje = "Debe de tener al menos un efecto en la remesa. Imposible continuar";
    EXPECT_FALSE(r->Validar());
    EXPECT_EQ(r->cError, mensaje);
    EXPECT_FALSE(r->Enviar(k2Mayo));
    EXPECT_EQ(r->cError, mensaje);
    for (std::int64_t id : ids) {
        EXPECT_EQ(estado(id), 1);
        EXPECT_EQ(enRemesa(id), r->nRemesaID());
    }
    EXPECT_TRUE(nulo(*r, "FecEnviada"));
}

// The trigger aborts only the Efectos insert of the second item, after the first item's step has
// been written. The test then shows the whole step rolled back: no state, history or line is left,
// 4312000000 is at 0, and both the row and the object still say unsent.
TEST_F(RemesaTest, AFailureOnTheSecondItemLeavesNothingOfTheStep) {
    std::vector<std::int64_t> ids = efectos("4300000001", {100, 200, 300});
    auto r = nueva(1);
    const std::int64_t lineasAntes = entero("SELECT COUNT(*) FROM Apuntes");
    db().Execute("CREATE TRIGGER falla BEFORE INSERT ON Efectos WHEN NEW.ApunteID = " + std::to_string(ids[1]) +
                 " BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
    EXPECT_FALSE(r->Enviar(k2Mayo));
    EXPECT_NE(r->cError.find(ansi(u8"La base de datos no pudo realizar la operación")), std::string::npos) << r->cError;
    for (std::int64_t id : ids) {
        EXPECT_EQ(estado(id), 1);
        EXPECT_TRUE(historia(id).empty());
    }
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), lineasAntes);
    EXPECT_EQ(saldo("4312000000"), 0);
    EXPECT_TRUE(nulo(*r, "FecEnviada"));
    EXPECT_EQ(r->nEstado(), 1);
    EXPECT_EQ(r->dFecEnviada(), kEmptyDay);

    // Once the cause is gone the same object sends.
    db().Execute("DROP TRIGGER falla");
    // After the trigger is dropped the same object sends all three items: 100 + 200 + 300 = 600 in
    // 4312000000.
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    for (std::int64_t id : ids) EXPECT_EQ(estado(id), 4);
    EXPECT_EQ(saldo("4312000000"), 600);
}

// Collection management -------------------------------------------------------------------------------

TEST_F(RemesaTest, CollectionWithoutChargesThenExpiryWithAReturnedBill) {
    std::vector<std::int64_t> ids = efectos("4300000001", {100, 250});
    auto r = nueva(1);
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    const std::int64_t antes = entero("SELECT COUNT(*) FROM Apuntes");
    // With no charges and no invoice number, collection posts no entry and leaves AsiCobrada NULL,
    // but sets state 3 and FecCobrada. Items keep state 4.
    ASSERT_TRUE(r->CobrarGestionCobro(k3Junio, 0, "")) << r->cError;
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), antes);
    EXPECT_EQ(r->nEstado(), 3);
    EXPECT_EQ(r->Estado(), "Cobrada (03-06-2024)");
    EXPECT_EQ(campoRemesa(*r, "FecCobrada").asDay(), k3Junio);
    EXPECT_TRUE(nulo(*r, "AsiCobrada"));
    EXPECT_EQ(estado(ids[0]), 4);

    ASSERT_TRUE(r->Validar()) << r->cError;  // both fell due in April
    // The second item is left out, so expiry treats it as returned.
    marca(*r, 1, 2);
    ASSERT_TRUE(r->VencerGestionCobro(k1Julio)) << r->cError;
    // The collected item reaches state 7 with an entry to the bank account 5720000001; the
    // returned one reaches state 6 with an entry to 4315000000. Both credit 4312000000, bringing
    // it from 350 back to 0.
    EXPECT_EQ(estado(ids[0]), 7);
    EXPECT_EQ(estado(ids[1]), 6);
    EXPECT_EQ(lineas(generado(ids[0])), (Vs{"D 5720000001 100.00", "H 4312000000 100.00"}));
    EXPECT_EQ(lineas(generado(ids[1])), (Vs{"D 4315000000 250.00", "H 4312000000 250.00"}));
    EXPECT_EQ(saldo("4312000000"), 0);
    EXPECT_EQ(r->nEstado(), 4);
    // Expiry of a collection remittance posts no entry of its own.
    EXPECT_EQ(r->nAsiVencida(), 0);
    // Once expired, the returned bill shows as left out.
    auto vencida = srv.CargaRemesa(r->nRemesaID());
    DataSet* ds = vencida->oEfectos();
    ASSERT_EQ(ds->RecCount(), 2);
    ds->GoTop();
    EXPECT_EQ(ds->FieldGet("ESTADO").asInteger(), 1);
    ds->Skip();
    EXPECT_EQ(ds->FieldGet("ESTADO").asInteger(), 2);
    EXPECT_EQ(vencida->Historia(),
              "Creada (01-04-2024)\r\nEnviada (02-05-2024)\r\nCobrada (03-06-2024)\r\nVencida (01-07-2024)");
}

TEST_F(RemesaTest, ItemsNotYetDueKeepTheRemittanceFromExpiring) {
    // The item falls due on the real current day. The last date of NuevaRemesa is set 30 days past
    // it.
    const std::int32_t hoy = sqlcond::today();
    const std::int64_t id = efectos("4300000001", {100}).front();
    db().Execute("UPDATE Apuntes SET FecVencim = ? WHERE ID = ?", {Value::date(hoy), Value::integer(id)});
    ASSERT_GT(srv.NuevaRemesa(1, k1Abril, 1, k1Marzo, k1Marzo, k1Marzo, hoy + 30), 0);
    auto r = srv.CargaRemesa(entero("SELECT MAX(RemesaID) FROM Remesas"));
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    ASSERT_TRUE(r->CobrarGestionCobro(k3Junio)) << r->cError;
    // An item due on the current day still counts as not yet due, so Validar refuses and the
    // remittance cannot expire.
    EXPECT_FALSE(r->Validar());
    EXPECT_EQ(r->cError, ansi(u8"Existen efectos que aún no han vencido. Imposible continuar"));
}

TEST_F(RemesaTest, BankChargesAsAnEntryOrAsTheBanksInvoice) {
    efectos("4300000001", {100});
    auto r = nueva(1);
    ASSERT_TRUE(r->Enviar(k2Mayo));
    // Charges of 10 with no invoice number post one entry, 6260000000 against the bank, and its
    // number is saved in AsiCobrada.
    ASSERT_TRUE(r->CobrarGestionCobro(k3Junio, 10, "")) << r->cError;
    EXPECT_NE(r->nAsiCobrada(), 0);
    EXPECT_EQ(campoRemesa(*r, "AsiCobrada").asInteger(), r->nAsiCobrada());
    EXPECT_EQ(lineas(r->nAsiCobrada()), (Vs{"D 6260000000 10.00", "H 5720000001 10.00"}));
    EXPECT_EQ(valor("SELECT Concepto FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(r->nAsiCobrada())})
                  .asText(),
              "Servicios bancarios por remesa " + std::to_string(r->nRemesaID()));

    // With an invoice number, but the bank has no third party.
    efectos("4300000001", {50});
    auto f = nueva(1);
    ASSERT_TRUE(f->Enviar(k2Mayo));
    const std::int64_t lineasAntes = entero("SELECT COUNT(*) FROM Apuntes");
    // An invoice number with no third party on the bank is refused before anything is written:
    // state 2, no FecCobrada, no invoice and no new line.
    EXPECT_FALSE(f->CobrarGestionCobro(k3Junio, 10, "F-77"));
    EXPECT_EQ(f->cError, ansi(u8"El banco Banco Uno no tiene tercero para su factura de gastos: indíquelo en el "
                              u8"campo \"Tercero\" de su ficha (Mantenimiento de bancos) o deje vacío el número "
                              u8"de factura."));
    EXPECT_EQ(f->nEstado(), 2);
    EXPECT_TRUE(nulo(*f, "FecCobrada"));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Facturas"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), lineasAntes);

    // The bank's third party, and a VAT type that is not there.
    db().Execute("UPDATE Bancos SET Tercero = 9");
    // A VAT type missing from the file makes the step fail with the lookup's message.
    config("TipIvaBco = 99");
    auto g = srv.CargaRemesa(f->nRemesaID());
    EXPECT_FALSE(g->CobrarGestionCobro(k3Junio, 10, "F-77"));
    EXPECT_EQ(g->cError, ansi(u8"Error en búsqueda de Tipo de IVA 99"));

    // 21 %: a received invoice of the bank's third party.
    config("TipIvaBco = 6");
    // Worked invoice at 21 %: base 10, VAT 2.10, total 12.10. The total is credited to the third
    // party's supplier account 4100000009, and the VAT goes to 4720000021.
    ASSERT_TRUE(g->CobrarGestionCobro(k3Junio, 10, "F-77")) << g->cError;
    const Value asiento = Value::integer(g->nAsiCobrada());
    Row fac = db().QueryRow(
        "SELECT Tipo, NumDoc, Sujeto, CtaSujeto, Concepto, CodIva1, Base1, Iva1, Contado, FPagoID, Fecha, FechaOP "
        "FROM Facturas WHERE Asiento = ?",
        {asiento});
    ASSERT_FALSE(fac.empty());
    EXPECT_EQ(fac[0].asText(), "S");
    EXPECT_EQ(fac[1].asText(), "F-77");
    EXPECT_EQ(fac[2].asInteger(), 9);
    EXPECT_EQ(fac[3].asText(), "4100000009");
    EXPECT_EQ(fac[4].asText(), ansi(u8"S/ FRA Nº F-77"));
    EXPECT_EQ(fac[5].asInteger(), 6);
    EXPECT_EQ(importe(fac[6].asNumber()), "10.00");
    EXPECT_EQ(importe(fac[7].asNumber()), "2.10");
    EXPECT_EQ(importe(fac[8].asNumber()), "12.10");
    EXPECT_EQ(fac[9].asInteger(), 1);
    EXPECT_EQ(fac[10].asDay(), k3Junio);
    EXPECT_EQ(fac[11].asDay(), k3Junio);
    EXPECT_EQ(lineas(g->nAsiCobrada()),
              (Vs{"D 6260000000 10.00", "H 4100000009 12.10", "D 4720000021 2.10"}));
    EXPECT_EQ(g->nEstado(), 3);
}

// Discount ----------------------------------------------------------------------------------------------

TEST_F(RemesaTest, DiscountCollectedAndExpiredWithAReturnedBill) {
    std::vector<std::int64_t> ids = efectos("4300000001", {300, 300, 300});
    // Operation 2 (discount) is still type 1.
    auto r = nueva(2);
    EXPECT_EQ(r->nTipo(), 1);
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    // Sending for discount moves the items to state 5 and posts each one to 4311000000.
    for (std::int64_t id : ids) EXPECT_EQ(estado(id), 5);
    EXPECT_EQ(lineas(generado(ids[0])), (Vs{"D 4311000000 300.00", "H 4300000001 300.00"}));

    // Worked discount: nominal 900 minus interest 25 and charges 5 leaves 870 to the bank. The
    // full 900 is credited to the discount debt account 5208000000.
    ASSERT_TRUE(r->CobrarGestionDto(k3Junio, 900.00, 25.00, 5.00)) << r->cError;
    EXPECT_EQ(lineas(r->nAsiCobrada()),
              (Vs{"D 5720000001 870.00", "D 6653000000 25.00", "D 6260000000 5.00", "H 5208000000 900.00"}));
    EXPECT_EQ(valor("SELECT Diario FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(r->nAsiCobrada())})
                  .asText(),
              "1");

    // The first item is left out, so it expires as returned.
    marca(*r, 0, 2);
    ASSERT_TRUE(r->VencerGestionDto(k1Julio, 6.00)) << r->cError;
    EXPECT_EQ(estado(ids[0]), 6);
    EXPECT_EQ(estado(ids[1]), 7);
    EXPECT_EQ(estado(ids[2]), 7);
    // The returned 300 plus the charges 6 leave the bank as 306, debited to the debt account and
    // to 6260000000.
    EXPECT_EQ(lineas(r->nAsiVencida()), (Vs{"D 5208000000 300.00", "D 6260000000 6.00", "H 5720000001 306.00"}));
    EXPECT_EQ(lineas(generado(ids[1])), (Vs{"D 5208000000 300.00", "H 4311000000 300.00"}));
    EXPECT_EQ(lineas(generado(ids[0])), (Vs{"D 4315000000 300.00", "H 4311000000 300.00"}));
    // The debt for discounted bills and the discounted portfolio are settled.
    EXPECT_EQ(saldo("5208000000"), 0);
    EXPECT_EQ(saldo("4311000000"), 0);
    EXPECT_EQ(saldo("5720000001"), 564);
    EXPECT_EQ(saldo("5720000001"), saldoLineas("5720000001"));
    EXPECT_EQ(campoRemesa(*r, "AsiVencida").asInteger(), r->nAsiVencida());
}

TEST_F(RemesaTest, DiscountExpiryWithEverythingCollectedPostsNoEntry) {
    // With everything collected and no charges, expiry posts no entry and AsiVencida stays NULL.
    efectos("4300000001", {300});
    auto r = nueva(2);
    ASSERT_TRUE(r->Enviar(k2Mayo));
    ASSERT_TRUE(r->CobrarGestionDto(k3Junio, 300, 0, 0)) << r->cError;
    EXPECT_EQ(lineas(r->nAsiCobrada()), (Vs{"D 5720000001 300.00", "H 5208000000 300.00"}));
    ASSERT_TRUE(r->VencerGestionDto(k1Julio, 0)) << r->cError;
    EXPECT_EQ(r->nAsiVencida(), 0);
    EXPECT_TRUE(nulo(*r, "AsiVencida"));
}

// Payments and the transfer file -----------------------------------------------------------------------

TEST_F(RemesaTest, TransferRemittancePaidAtOnceAndItsFile) {
    db().Execute("UPDATE Terceros SET Proveedor = 1, CuentaProveedor = '4000000001', "
                 "Nombre = ? WHERE Codigo = 8",
                 {Value::text(ansi(u8"Peña Ibáñez, S.L."))});
    config("Nif = 'b87654321'");
    // Two supplier effects with payment method 2 in state 0, which the transfer remittance lists.
    std::vector<std::int64_t> ids = efectos("4000000001", {1234.50, 99.99}, 2, 0);
    efectos("4000000002", {10}, 12, 0);  // a promissory note: not a transfer
    auto r = nueva(5);
    // Operation 5 gives type 2; only the two method 2 lines are listed.
    EXPECT_EQ(r->nTipo(), 2);
    ASSERT_EQ(r->oEfectos()->RecCount(), 2);
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    // Sending a payment item moves it from the supplier account to 4012000000.
    EXPECT_EQ(lineas(generado(ids[0])), (Vs{"D 4000000001 1234.50", "H 4012000000 1234.50"}));

    TempDir dir;
    const std::string fichero = pathToAnsi(dir.path() / "Remesa.txt");
    ASSERT_TRUE(r->ExportTransfer(fichero, k3Junio, false)) << r->cError;
    std::ifstream in(dir.path() / "Remesa.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string contenido = s.str();
    // The file holds ten records, each 600 characters followed by two bytes; registro(n) takes the
    // nth record's 600 characters.
    ASSERT_EQ(contenido.size(), 10u * 602u);
    auto registro = [&](int n) { return contenido.substr(static_cast<std::size_t>(n) * 602, 600); };
    // The company NIF is upper-cased and followed by the bank's remittance suffix.
    EXPECT_EQ(registro(0).substr(13, 12), "B87654321002");  // the bank's suffix
    // The remittance date and then the execution date, each as yyyymmdd.
    EXPECT_EQ(registro(0).substr(25, 16), "2024040120240603");
    EXPECT_EQ(registro(0).substr(42, 34), "ES9121000418450200051332" + std::string(10, ' '));
    const std::string tercero = registro(2);
    EXPECT_EQ(tercero.substr(13, 35), std::to_string(r->nRemesaID()) + std::string(35 - std::to_string(r->nRemesaID()).size(), ' '));
    EXPECT_EQ(tercero.substr(49, 34), "ES7620770024003102575766" + std::string(10, ' '));
    // 1234.50 is written as cents, zero-padded to 11 digits: 123450.
    EXPECT_EQ(tercero.substr(83, 11), "00000123450");
    EXPECT_EQ(tercero.substr(95, 11), "CVALESVVXXX");
    // Accented letters are plain-lettered and the name is padded to 20.
    EXPECT_EQ(tercero.substr(106, 20), "Pena Ibanez, S.L.   ");
    EXPECT_EQ(tercero.substr(226, 14), "46001 Valencia");
    EXPECT_EQ(tercero.substr(318, 8), "Factura ");
    // Both totals add the two items: 1234.50 + 99.99 = 1334.49, written as 133449.
    EXPECT_EQ(registro(4).substr(0, 40), "04SCT00000000000133449000000020000000004");
    EXPECT_EQ(registro(9).substr(0, 40), "99ORD00000000000133449000000020000000010");

    // Where the file cannot be made: the writer's answer and its reason.
    const std::string malo = pathToAnsi(dir.path() / "no" / "Remesa.txt");
    // A path whose directory does not exist makes ExportTransfer return false with a message
    // naming the path.
    EXPECT_FALSE(r->ExportTransfer(malo, k3Junio, false));
    EXPECT_EQ(r->cError, ansi(u8"Error de creación del fichero de exportación ") + malo);

    // Paying with charges of 3 posts one entry, 6260000000 against the bank.
    ASSERT_TRUE(r->PagarTransfer(k3Junio, 3.00)) << r->cError;
    EXPECT_EQ(lineas(r->nAsiCobrada()), (Vs{"D 6260000000 3.00", "H 5720000001 3.00"}));
    EXPECT_EQ(r->Estado(), "Pagada (03-06-2024)");
    // Transfers expire at once, whatever their due dates.
    db().Execute("UPDATE Apuntes SET FecVencim = '2099-01-01' WHERE ID = ?", {Value::integer(ids[1])});
    EXPECT_TRUE(r->Validar()) << r->cError;
    // Expiry of payments moves both items to state 7. The second item's entry takes 99.99 from
    // 4012000000 to the bank, leaving 4012000000 and the supplier account at 0.
    ASSERT_TRUE(r->VencerPagos(k3Junio)) << r->cError;
    for (std::int64_t id : ids) EXPECT_EQ(estado(id), 7);
    EXPECT_EQ(lineas(generado(ids[1])), (Vs{"D 4012000000 99.99", "H 5720000001 99.99"}));
    EXPECT_EQ(saldo("4012000000"), 0);
    EXPECT_EQ(saldo("4000000001"), 0);
    EXPECT_EQ(r->nEstado(), 4);
}

TEST_F(RemesaTest, ATransferFileNamesEveryItemWithoutAccountOrNameAndIsNotWritten) {
    ASSERT_TRUE(db().ExecuteScript(
        "UPDATE Terceros SET Proveedor = 1, CuentaProveedor = '4000000001' WHERE Codigo = 8;"
        "INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor) VALUES (10, 'Sin Banco SL', 1, "
        "'4000000002');"));
    // Three items: one complete, one of third party 10 with no bank account, and one whose third
    // party update is skipped.
    const std::int64_t bien = efectos("4000000001", {100}, 2, 0).front();
    const std::int64_t sinCuenta = efectos("4000000002", {20.5}, 2, 0, 10).front();
    const std::int64_t sinTercero = efectos("4000000001", {30}, 2, 0, 0).front();
    auto r = nueva(5);
    ASSERT_EQ(r->oEfectos()->RecCount(), 3);
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    auto asiento = [&](std::int64_t id) {
        return std::to_string(entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(id)}));
    };
    TempDir dir;
    const fs::path fichero = dir.path() / "Remesa.txt";
    // The export is refused and no file is made. The message lists each faulty item by entry, name
    // or account, amount with a decimal comma, and reason, joined by CRLF; the complete item is
    // not listed.
    EXPECT_FALSE(r->ExportTransfer(pathToAnsi(fichero), k3Junio, false));
    EXPECT_EQ(r->cError,
              ansi(u8"No se ha generado el fichero de transferencias. Efectos sin los datos del beneficiario:") +
                  "\r\n- Asiento " + asiento(sinCuenta) + ", Sin Banco SL (20,50): sin cuenta bancaria" +
                  "\r\n- Asiento " + asiento(sinTercero) + ", cuenta 4000000001 (30,00): " +
                  ansi(u8"sin tercero ni cuenta bancaria"));
    EXPECT_FALSE(fs::exists(fichero));
    EXPECT_NE(r->cError.find("Asiento " + asiento(sinCuenta)), std::string::npos);
    EXPECT_EQ(r->cError.find("Asiento " + asiento(bien) + ","), std::string::npos);
}

TEST_F(RemesaTest, PaymentLetterChargesWithoutAmountPostNothing) {
    std::vector<std::int64_t> ids = efectos("4000000001", {80}, 12, 0);
    // Operation 4 with payment method 12 lines.
    auto r = nueva(4);
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    // Payment with zero charges posts no entry, so nAsiCobrada stays 0.
    ASSERT_TRUE(r->PagarRecibos(k3Junio, 0)) << r->cError;
    EXPECT_EQ(r->nAsiCobrada(), 0);
    ASSERT_TRUE(r->VencerPagos(k1Julio)) << r->cError;
    EXPECT_EQ(estado(ids[0]), 7);
    // The collection export only shows a message box here.
    r->ExportGestionCobro();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.last(), "Desarrollo a medida. Consulte con su distribuidor");
}

// Saving and deleting -------------------------------------------------------------------------------------

TEST_F(RemesaTest, SavingKeepsTheNoteDateAndBankAndReleasesTheItemsLeftOut) {
    std::vector<std::int64_t> ids = efectos("4300000001", {100, 200});
    // A second bank so a valid change of bank can be saved.
    db().Execute("INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) "
                 "VALUES (2, 'Banco Dos', 'ES00', '0000', '0000', '00', '0000000000', '5720000001')");
    auto r = nueva(1);
    marca(*r, 0, 2);
    r->cObserv = "Nota";
    r->dFecha = k2Mayo;
    r->nBancoID = 7;
    // An unknown bank is refused before the left-out item is released.
    EXPECT_FALSE(r->Grabar());
    EXPECT_EQ(r->cError, ansi(u8"No se encontró el banco 7"));
    EXPECT_EQ(enRemesa(ids[0]), r->nRemesaID());
    r->nBancoID = 2;
    // Saving with bank 2 writes the note, the date and the bank, releases the left-out item, and
    // reloads both the list and the bank record.
    ASSERT_TRUE(r->Grabar()) << r->cError;
    EXPECT_EQ(campoRemesa(*r, "Observ").asText(), "Nota");
    EXPECT_EQ(campoRemesa(*r, "Fecha").asDay(), k2Mayo);
    EXPECT_EQ(campoRemesa(*r, "BancoID").asInteger(), 2);
    EXPECT_EQ(enRemesa(ids[0]), 0);
    EXPECT_EQ(r->oEfectos()->RecCount(), 1);
    EXPECT_EQ(r->oRecBco().text("Nombre"), "Banco Dos");
    // Without a date it would leave the list with its items bound to it: refused, nothing saved.
    r->dFecha = kEmptyDay;
    r->cObserv = "Otra nota";
    EXPECT_FALSE(r->Grabar());
    EXPECT_EQ(r->cError, ansi(u8"La fecha de la remesa no puede quedar en blanco."));
    // After the refusal neither the date nor the note changed in the database.
    EXPECT_EQ(campoRemesa(*r, "Fecha").asDay(), k2Mayo);
    EXPECT_EQ(campoRemesa(*r, "Observ").asText(), "Nota");
    r->dFecha = k2Mayo;
    // An empty note is saved as NULL, not as an empty string.
    r->cObserv.clear();
    ASSERT_TRUE(r->Grabar());
    EXPECT_TRUE(nulo(*r, "Observ"));
}

TEST_F(RemesaTest, DeletingReleasesEveryLineOfTheRemittance) {
    std::vector<std::int64_t> ids = efectos("4300000001", {100, 200});
    auto r = nueva(1);
    ASSERT_EQ(r->oEfectos()->RecCount(), 2);
    // A line added after the list was read (another user's), without third party, goes too.
    const std::int64_t suelta = efecto("4300000001", 5, 6, 1);
    db().Execute("UPDATE Apuntes SET RemesaID = ? WHERE ID = ?",
                 {Value::integer(r->nRemesaID()), Value::integer(suelta)});
    const std::int64_t id = r->nRemesaID();
    // Suprimir releases every line whose RemesaID matches, not only the listed ones, deletes the
    // row and sets the id to 0.
    ASSERT_TRUE(r->Suprimir()) << r->cError;
    EXPECT_EQ(r->nRemesaID(), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE RemesaID IS NOT NULL"), 0);
    EXPECT_EQ(enRemesa(suelta), 0);

    // Once sent it stays.
    efectos("4300000001", {100});
    auto enviada = nueva(1);
    ASSERT_TRUE(enviada->Enviar(k2Mayo));
    // A sent remittance is refused and its row stays.
    EXPECT_FALSE(enviada->Suprimir());
    EXPECT_EQ(enviada->cError, ansi(u8"Sólo se puede suprimir remesas que aún no hayan sido enviadas"));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Remesas WHERE RemesaID = ?", {Value::integer(enviada->nRemesaID())}), 1);
}

}  // namespace
