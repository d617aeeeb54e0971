// Undoing bills and collections on a real enciphered company file, checked
// against hand figures: the trial balance (Saldos as the lines say), the
// customer's balance, the open items the matching page offers and the bank
// account. Undoing a bill's state in a closed year, inside a remittance
// already sent or after its merge is refused and changes nothing; bills of
// the portfolio are not offered for matching and neither a sending nor an
// expiry takes a bill a collection already settled; a partial collection
// whose rest was settled later is not deleted before that later collection.
// No line the portfolio settles itself (a bill's own, or one its operations
// posted: the intake, the sending, the discount, the return, the
// collection) is settled by any road, a bill whose line was settled so moves
// no further in the portfolio, and no entry goes while a collection, a merge
// or a bill's later state counts on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "entries/conciliacion.h"
#include "entries/tasientocontable.h"
#include "invoices/cobropago.h"
#include "invoices/listafacturas.h"
#include "maintenance/yearend_fixture.h"
#include "portfolio/tefecto.h"
#include "portfolio/tremesa.h"
#include "services/cartera_fixture.h"
#include "test_support/reglas.h"

using namespace tallyra;
using test::k1Abril;
using test::k2Mayo;

namespace {

using Vs = std::vector<std::string>;

const std::int32_t k15Abril = dayNumber(2024, 4, 15);
const std::int32_t k3Junio = dayNumber(2024, 6, 3);
const std::int32_t k1Julio = dayNumber(2024, 7, 1);
const std::int32_t k15Julio = dayNumber(2024, 7, 15);

const std::string kCliente = "4300000001";
const std::string kBanco = "5720000001";
const std::string kCerrado = "No se pueden borrar apuntes de periodos cerrados";

class AnulacionTest : public test::CarteraTest {
protected:
    void SetUp() override {
        CarteraTest::SetUp();
        if (HasFatalFailure()) return;
        srv.setUserReadOnly(false);
        config("CtaCobPag = ?, FecRangoIni = '2024-01-01', FecRangoFin = '2024-12-31'", {Value::text(kBanco)});
    }

    // A bill of the customer taken into the portfolio ('Por gestionar') on 1 April.
    std::int64_t enCartera(double importe) {
        const std::int64_t id = efecto(kCliente, importe);
        db().Execute("UPDATE Apuntes SET TerceroID = 8 WHERE ID = ?", {Value::integer(id)});
        TEfecto e(srv, id);
        EXPECT_TRUE(e.NuevoEstado(1, 0, k1Abril)) << e.cError;
        return id;
    }
    bool cambia(std::int64_t id, int nuevo, std::int32_t fecha) {
        TEfecto e(srv, id);
        const bool ok = e.NuevoEstado(nuevo, e.nEstadoID, fecha, Value::integer(1));
        EXPECT_TRUE(ok) << e.cError;
        return ok;
    }
    // The undo as the effect dialog runs it: a fresh object on the stored
    // history. Answers cError, "" when it was undone.
    std::string deshaz(std::int64_t id) {
        TEfecto e(srv, id);
        if (e.BorraUltimoEstado()) return "";
        EXPECT_FALSE(e.cError.empty());
        return e.cError;
    }

    // The matching page: a collection into the bank on `fecha` of `importe`,
    // settling each (line, part) among the customers' open items; a payment
    // among the suppliers' with `cobro` false.
    std::int64_t cobra(std::int32_t fecha, double importe, const std::vector<std::pair<std::int64_t, double>>& partes,
                       bool cobro = true) {
        CobroPago c(srv);
        c.Alta("1", fecha);
        c.lCobro = cobro;
        c.nImporte = importe;
        c.BuscaPorCuentasTipo();
        for (const auto& [id, parte] : partes) {
            if (!elige(c, id)) {
                ADD_FAILURE() << "line " << id << " not offered";
                return 0;
            }
            c.oRSMain.FieldPut("IMPORTE", Value::number(parte));
            c.oRSMain.Update();
            c.Conciliar();
        }
        const CobroPago::Aceptar r = c.BtnOkClick();
        EXPECT_EQ(r.resultado, CobroPago::Resultado::Siguiente) << ui.last();
        return entero("SELECT MAX(Asiento) FROM Apuntes");
    }
    static bool elige(CobroPago& c, std::int64_t id) {
        for (c.oRSMain.GoTop(); !c.oRSMain.Eof(); c.oRSMain.Skip())
            if (c.oRSMain.FieldGet("ID").deref().asInteger() == id) return true;
        return false;
    }
    // Whether the matching page offers the line, to a collection when it is
    // a debit and to a payment when a credit: by the usual accounts, by its
    // amount, and with "show all" ticked.
    bool ofrecido(std::int64_t id) {
        CobroPago c(srv);
        c.Alta("1", k15Abril);
        c.lCobro = valor("SELECT Tipo FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asText() == "D";
        c.BuscaPorCuentasTipo();
        bool visto = elige(c, id);
        c.nImporte = Round(valor("SELECT Importe FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asNumber(), 2);
        c.BuscaPorImporte();
        visto = elige(c, id) || visto;
        c.CambiaTodos(true);
        return elige(c, id) || visto;
    }

    // The customer's open items as the matching page lists them.
    Vs abiertos() {
        DataSet ds("Conc");
        srv.DatasetConcCuenta(ds, kCliente, "D");  // false when there is none
        Vs out;
        for (ds.GoTop(); !ds.Eof(); ds.Skip()) out.push_back(importe(ds.FieldGet("IMPORTE2").deref().asNumber()));
        return out;
    }

    // The books agree: Saldos holds, account by account, what the lines
    // say, and debits equal credits.
    void cuadran() {
        auto porCuenta = [&](const std::string& sql) {
            std::map<std::string, std::int64_t> m;
            for (const Row& r : db().QueryArray(sql))
                if (r[1].deref().asInteger() != 0) m[r[0].deref().asText()] = r[1].deref().asInteger();
            return m;
        };
        const auto lineas = porCuenta(
            "SELECT Cuenta, SUM(CASE Tipo WHEN 'D' THEN round(Importe * 100) ELSE -round(Importe * 100) END) "
            "FROM Apuntes GROUP BY Cuenta");
        EXPECT_EQ(porCuenta("SELECT Cuenta, SUM(round(Debe * 100) - round(Haber * 100)) FROM Saldos GROUP BY Cuenta"),
                  lineas);
        std::int64_t total = 0;
        for (const auto& [cuenta, centimos] : lineas) total += centimos;
        EXPECT_EQ(total, 0);
    }
    // The figures a case is checked against: the customer, the bank, the
    // customer's open items.
    struct Cifras {
        double cliente, banco;
        Vs abiertos;
    };
    void cifras(const Cifras& c) {
        cuadran();
        EXPECT_EQ(saldo(kCliente), c.cliente);
        EXPECT_EQ(saldo(kBanco), c.banco);
        EXPECT_EQ(abiertos(), c.abiertos);
    }

    test::Foto foto() { return test::fotoDe(db(), {"Apuntes", "Efectos", "Saldos", "Remesas", "CriterioCaja"}); }

    // A collection of the line into the bank that an earlier version let
    // through while the portfolio held the bill: the entry, and the line
    // marked as its save marked it.
    std::int64_t cobroAnterior(std::int32_t fecha, std::int64_t id) {
        const Row l = db().QueryRow("SELECT Cuenta, Importe FROM Apuntes WHERE ID = ?", {Value::integer(id)});
        auto e = srv.NuevoAsiento();
        e->cDiario = "1";
        e->dFecha = fecha;
        e->AddLinea({kBanco, "Cobro", "D", l[1].asNumber()});
        e->AddLinea({l[0].asText(), "Cobro", "H", l[1].asNumber()});
        EXPECT_TRUE(e->GrabaAsiento()) << e->cError;
        db().Execute("UPDATE Apuntes SET Punteo = 1, FecPago = ?, PunteoAsiento = ? WHERE ID = ?",
                     {Value::date(fecha), Value::integer(e->nAsiento), Value::integer(id)});
        return e->nAsiento;
    }

    std::shared_ptr<TRemesa> remesa(int operacion) {
        EXPECT_GT(srv.NuevaRemesa(operacion, k1Abril, 1), 0);
        return srv.CargaRemesa(entero("SELECT MAX(RemesaID) FROM Remesas"));
    }
};

// A closed year -------------------------------------------------------------------------------

TEST_F(AnulacionTest, UndoInAClosedYearIsRefusedAndChangesNothing) {
    const std::int64_t a = enCartera(838.67), b = enCartera(282.70);
    cambia(a, 4, k1Abril);
    cambia(a, 7, k2Mayo);  // collected into the bank
    cambia(b, 4, k1Abril);
    ASSERT_TRUE(srv.Regulariza(dayNumber(2024, 12, 31), "1290000000", "Regularizacion")) << srv.cErrorMsg;
    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
    ASSERT_EQ(srv.Periodo(), 2025);
    // B comes back unpaid in the open year.
    cambia(b, 6, dayNumber(2025, 1, 15));

    // Every account of the closed year nets to zero with its closing entry.
    auto cerrado = [&] {
        return entero("SELECT COUNT(*) FROM (SELECT Cuenta FROM Saldos WHERE Periodo = 2024 GROUP BY Cuenta "
                      "HAVING SUM(round(Debe * 100) - round(Haber * 100)) <> 0)");
    };
    ASSERT_EQ(cerrado(), 0);

    struct Paso {
        std::int64_t efecto;
        std::string error;  // "" when undone
        int estado;         // the bill's state afterwards
        double gestionCobro, impagados;
    };
    const std::vector<Paso> pasos = {
        {a, kCerrado, 7, 0, 282.70},       // its collection of May 2024
        {b, "", 4, 282.70, 0},             // its return of 2025 goes
        {b, kCerrado, 4, 282.70, 0},       // its sending of April 2024 stays
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.efecto);
        const test::Foto antes = foto();
        EXPECT_EQ(deshaz(p.efecto), p.error);
        if (!p.error.empty()) {
            EXPECT_EQ(foto(), antes);
        }
        EXPECT_EQ(estado(p.efecto), p.estado);
        EXPECT_EQ(cerrado(), 0);
        EXPECT_EQ(saldo("4312000000"), p.gestionCobro);
        EXPECT_EQ(saldo("4315000000"), p.impagados);
        // B is the portfolio's to collect: not offered for matching.
        cifras({0, 838.67, {}});
        EXPECT_EQ(Round(valor("SELECT SUM(Debe - Haber) FROM Saldos WHERE Cuenta = ? AND Periodo = 2025",
                              {Value::text(kBanco)})
                            .asNumber(),
                        2),
                  838.67);
    }
}

// Remittances already sent ---------------------------------------------------------------------

TEST_F(AnulacionTest, ASentBillIsNotMatchedAndAnExpiryNeverCollectsTwice) {
    const std::int64_t a = enCartera(282.70), b = enCartera(100.00);
    auto r = remesa(1);
    ASSERT_EQ(r->oEfectos()->RecCount(), 2);
    // In the portfolio, sent or not, the bills are its to collect: neither
    // matching nor the bank's automatic matching offers them.
    EXPECT_FALSE(ofrecido(a));
    EXPECT_FALSE(ofrecido(b));
    EXPECT_TRUE(srv.BuscaCuentaParaPunteo("43", 100, "D", kEmptyDay).empty());
    cifras({0, 0, {}});

    // A collected by matching, as earlier versions let it be: sent, the bank
    // would collect it a second time. Refused, naming it and its collection.
    const std::string saldadoA =
        "El efecto de la cuenta 4300000001 del asiento " +
        std::to_string(entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(a)})) +
        ansi(u8" ya está saldado por el asiento ");
    std::int64_t cobro = cobroAnterior(k15Abril, a);
    cifras({-282.70, 282.70, {}});
    {
        const test::Foto antes = foto();
        EXPECT_FALSE(r->Enviar(k2Mayo));
        EXPECT_EQ(r->cError, saldadoA + std::to_string(cobro) + ": suprima antes ese asiento\r\n");
        EXPECT_EQ(foto(), antes);
    }

    // Without it the remittance goes out; sent, the bills are the bank's.
    ASSERT_TRUE(srv.BorraAsiento(cobro)) << srv.cErrorMsg;
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    EXPECT_FALSE(ofrecido(b));
    EXPECT_TRUE(srv.BuscaCuentaParaPunteo("43", 100, "D", kEmptyDay).empty());
    ASSERT_TRUE(r->CobrarGestionCobro(k3Junio, 0, "")) << r->cError;
    // Collected so again while the bank has it.
    cobro = cobroAnterior(k3Junio, a);
    cifras({-282.70, 282.70, {}});

    // The expiry would collect A a second time: refused, naming it and its collection.
    const test::Foto antes = foto();
    EXPECT_FALSE(r->VencerGestionCobro(k1Julio));
    EXPECT_EQ(r->cError, saldadoA + std::to_string(cobro) + ": suprima antes ese asiento\r\n");
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(entero("SELECT PunteoAsiento FROM Apuntes WHERE ID = ?", {Value::integer(a)}), cobro);

    // With that collection gone the remittance expires and the bank has each bill once.
    ASSERT_TRUE(srv.BorraAsiento(cobro)) << srv.cErrorMsg;
    cifras({0, 0, {}});
    EXPECT_EQ(saldo("4312000000"), 382.70);
    ASSERT_TRUE(r->VencerGestionCobro(k1Julio)) << r->cError;
    EXPECT_EQ(estado(a), 7);
    EXPECT_EQ(estado(b), 7);
    cifras({0, 382.70, {}});
    EXPECT_EQ(saldo("4312000000"), 0);
}

TEST_F(AnulacionTest, UndoInsideASentRemittanceIsRefusedNamingIt) {
    const std::int64_t a = enCartera(282.70), b = enCartera(100.00);
    auto r = remesa(2);
    ASSERT_TRUE(r->Enviar(k2Mayo)) << r->cError;
    ASSERT_TRUE(r->CobrarGestionDto(k3Junio, 382.70, 10.00, 2.00)) << r->cError;
    const std::string enRemesa = "El efecto pertenece a la remesa " + std::to_string(r->nRemesaID());
    const std::string noSeAnula = ansi(u8"): su último estado lo dio la remesa y no se puede anular.");

    // Discounted and paid by the bank: the bills' states are the discount's.
    const std::vector<std::int64_t> descontados = {a, b};
    for (std::int64_t id : descontados) {
        const test::Foto antes = foto();
        EXPECT_EQ(deshaz(id), enRemesa + ", ya enviada (estado Cobrada" + noSeAnula);
        EXPECT_EQ(foto(), antes);
        EXPECT_EQ(estado(id), 5);
    }
    cifras({0, 370.70, {}});
    EXPECT_EQ(saldo("5208000000"), -382.70);
    EXPECT_EQ(saldo("4311000000"), 382.70);

    // Expired with A returned: the bank takes A back once.
    r->oEfectos()->GoTop();
    ASSERT_TRUE(r->oEfectos()->FieldPut("ESTADO", Value::integer(2)));
    ASSERT_TRUE(r->VencerGestionDto(k1Julio, 0)) << r->cError;
    for (std::int64_t id : descontados) {
        const test::Foto antes = foto();
        EXPECT_EQ(deshaz(id), enRemesa + ", ya enviada (estado Vencida" + noSeAnula);
        EXPECT_EQ(foto(), antes);
    }
    // Returned, A is the portfolio's to collect: not offered for matching.
    cifras({0, 88.00, {}});
    EXPECT_EQ(saldo("5208000000"), 0);
    EXPECT_EQ(saldo("4311000000"), 0);
    EXPECT_EQ(saldo("4315000000"), 282.70);

    // What the company did afterwards is its own: A collected from the
    // customer, and that collection undone.
    cambia(a, 7, k15Julio);
    cifras({0, 370.70, {}});
    EXPECT_EQ(deshaz(a), "");
    EXPECT_EQ(estado(a), 6);
    cifras({0, 88.00, {}});  // the undo leaves the bill's reconciled mark
    EXPECT_EQ(saldo("4315000000"), 282.70);
}

// Collections -----------------------------------------------------------------------------------

TEST_F(AnulacionTest, APartialCollectionWhoseRestWasSettledLaterGoesOnlyAfterIt) {
    const std::int64_t factura = efecto(kCliente, 1031.39);
    const std::int64_t primero = cobra(k15Abril, 600, {{factura, 600}});
    const std::int64_t resto =
        entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = ? AND Tipo = 'D'",
               {Value::integer(primero), Value::text(kCliente)});
    cifras({431.39, 600, {"431.39"}});
    const std::int64_t segundo = cobra(k2Mayo, 431.39, {{resto, 431.39}});
    cifras({0, 1031.39, {}});

    // Deleted alone the first would open the invoice whole while nothing is owed.
    const std::string motivo = "No se puede suprimir el asiento " + std::to_string(primero) +
                               ansi(u8": lo que dejó pendiente fue saldado después por el asiento ") +
                               std::to_string(segundo) + ". Suprima antes el asiento " + std::to_string(segundo) + ".";
    const std::vector<std::pair<const char*, std::function<bool()>>> borrados = {
        {"entry", [&] { return srv.BorraAsiento(primero); }},
        {"day", [&] { return srv.BorraDiario("1", k15Abril); }},
    };
    for (const auto& [como, borra] : borrados) {
        SCOPED_TRACE(como);
        const test::Foto antes = foto();
        ui.messages.clear();
        EXPECT_FALSE(borra());
        EXPECT_EQ(foto(), antes);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.last().find(motivo), std::string::npos) << ui.last();
        cifras({0, 1031.39, {}});
    }

    // In order, each deletion opens exactly what it settled.
    ASSERT_TRUE(srv.BorraAsiento(segundo)) << srv.cErrorMsg;
    cifras({431.39, 600, {"431.39"}});
    ASSERT_TRUE(srv.BorraAsiento(primero)) << srv.cErrorMsg;
    cifras({1031.39, 0, {"1031.39"}});
}

// Merged bills ----------------------------------------------------------------------------------

TEST_F(AnulacionTest, AMergedBillIsNotUndoneWhileItsNewItemsExist) {
    const std::int64_t a = enCartera(500.00), b = enCartera(338.67);
    for (std::int64_t id : {a, b}) {
        cambia(id, 4, k1Abril);
        cambia(id, 6, k2Mayo);
    }
    ASSERT_TRUE(srv.CarteraFusion(8, {a, b}, k3Junio, 0, 0, 6,
                                  {k1Julio, dayNumber(2024, 8, 1), dayNumber(2024, 9, 1)}, {279.56, 279.56, 279.55}))
        << srv.cErrorMsg;
    const std::int64_t fusion = entero("SELECT MAX(Asiento) FROM Apuntes");
    const Vs plazos = {"279.56", "279.56", "279.55"};
    cifras({838.67, 0, plazos});
    EXPECT_EQ(saldo("4317000000"), 0);

    // Undone alone, the customer would owe A and its new items.
    const std::string renegociado = ansi(u8"El efecto fue renegociado en el asiento ") + std::to_string(fusion) +
                                    ansi(u8", cuyos nuevos efectos lo sustituyen: suprima antes ese asiento.");
    for (std::int64_t id : {a, b}) {
        const test::Foto antes = foto();
        EXPECT_EQ(deshaz(id), renegociado);
        EXPECT_EQ(foto(), antes);
        EXPECT_EQ(estado(id), 9);
    }

    // Nor does the merge go while one of its new items is collected.
    const std::int64_t plazo1 = entero("SELECT MIN(ID) FROM Apuntes WHERE Asiento = ?", {Value::integer(fusion)});
    const std::int64_t cobro = cobra(k15Julio, 279.56, {{plazo1, 279.56}});
    cifras({559.11, 279.56, {"279.56", "279.55"}});
    EXPECT_FALSE(srv.BorraAsiento(fusion));
    cifras({559.11, 279.56, {"279.56", "279.55"}});

    // Collection, then merge, then each renegotiation: back to two returned bills.
    ASSERT_TRUE(srv.BorraAsiento(cobro)) << srv.cErrorMsg;
    cifras({838.67, 0, plazos});
    ASSERT_TRUE(srv.BorraAsiento(fusion)) << srv.cErrorMsg;
    EXPECT_EQ(saldo("4317000000"), 838.67);
    for (std::int64_t id : {a, b}) EXPECT_EQ(deshaz(id), "");
    EXPECT_EQ(estado(a), 6);
    EXPECT_EQ(estado(b), 6);
    cifras({0, 0, {}});  // returned, both are the portfolio's to collect
    EXPECT_EQ(saldo("4317000000"), 0);
    EXPECT_EQ(saldo("4315000000"), 838.67);
}

// The same money never taken twice -------------------------------------------------------------

// The reconciliation assistant as a person uses it: it proposes the first
// line and the user confirms it.
class AsistentePrimero : public AsistenteConciliacion {
public:
    std::vector<std::int64_t> vistos;
    bool Run(const Rows& candidatos, const Value&, std::string& cCuenta, std::int64_t& nId) override {
        for (const Row& r : candidatos) vistos.push_back(r[0].asInteger());
        nId = candidatos.front()[0].asInteger();
        cCuenta = candidatos.front()[1].asText();
        return true;
    }
};

TEST_F(AnulacionTest, NoRoadTakesTheSameMoneyTwice) {
    config("CarteraConDetalle = 0");
    const std::string kProveedor = "4000000001";
    auto n = [](std::int64_t v) { return std::to_string(v); };
    auto asientoDe = [&](std::int64_t id) {
        return entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(id)});
    };
    // A bill sent for collection and one discounted by the bank.
    const std::int64_t a = enCartera(242.00);
    auto cobro = remesa(1);
    ASSERT_TRUE(cobro->Enviar(k2Mayo)) << cobro->cError;
    const std::int64_t b = enCartera(150.00);
    auto descuento = remesa(2);
    ASSERT_TRUE(descuento->Enviar(k2Mayo)) << descuento->cError;
    ASSERT_TRUE(descuento->CobrarGestionDto(k3Junio, 150.00, 0, 0)) << descuento->cError;
    // A returned bill merged; its replacement collected as a bill. The merge
    // is one of earlier versions, which did not record itself on the bill.
    const std::int64_t m = enCartera(363.00);
    cambia(m, 4, k1Abril);
    cambia(m, 6, k2Mayo);
    ASSERT_TRUE(srv.CarteraFusion(8, {m}, k3Junio, 0, 0, 6, {k1Julio}, {363.00})) << srv.cErrorMsg;
    const std::int64_t fusion = entero("SELECT MAX(Asiento) FROM Apuntes");
    test::sinReglas(db(), [&] { db().Execute("UPDATE Apuntes SET PunteoAsiento = NULL WHERE ID = ?", {Value::integer(m)}); });
    const std::int64_t sustituto =
        entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND FPagoID IS NOT NULL", {Value::integer(fusion)});
    cambia(sustituto, 7, k15Julio);
    const std::int64_t cobroSustituto = entero("SELECT MAX(Asiento) FROM Apuntes");
    // An invoice collected in part; its rest collected as a bill.
    const std::int64_t p = efecto(kCliente, 847.00);
    const std::int64_t factura = asientoDe(p);
    db().Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, NumDoc, Sujeto, CtaSujeto, CodIva1, Base1) "
                 "VALUES (?, 'R', '2024-03-01', 'F26-7', 8, ?, 1, 847)",
                 {Value::integer(factura), Value::text(kCliente)});
    const std::int64_t parcial = cobra(k15Abril, 600.00, {{p, 600.00}});
    const std::int64_t resto = entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = ? AND Tipo = 'D'",
                                      {Value::integer(parcial), Value::text(kCliente)});
    cambia(resto, 7, k2Mayo);
    const std::int64_t cobroResto = entero("SELECT MAX(Asiento) FROM Apuntes");
    // Another customer's open invoice of A's amount, and two of C's below.
    const std::int64_t otra = efecto("4300012345", 242.00);
    const std::vector<std::int64_t> otras = {efecto("4300012345", 60.50), efecto("4300012345", 60.50)};
    // A remittance expired: E collected, F returned.
    const std::int64_t e = enCartera(121.00), f = enCartera(96.80);
    auto vencida = remesa(1);
    ASSERT_TRUE(vencida->Enviar(k2Mayo)) << vencida->cError;
    ASSERT_TRUE(vencida->CobrarGestionCobro(k3Junio, 0, "")) << vencida->cError;
    DataSet* lista = vencida->oEfectos();
    for (lista->GoTop(); !lista->Eof() && lista->FieldGet("ID").deref().asInteger() != f;) lista->Skip();
    ASSERT_TRUE(lista->FieldPut("ESTADO", Value::integer(2)));
    ASSERT_TRUE(vencida->VencerGestionCobro(k1Julio)) << vencida->cError;
    // C in the portfolio, never sent; D returned, then doubtful.
    const std::int64_t c = enCartera(60.50), d = enCartera(484.00);
    cambia(d, 4, k1Abril);
    cambia(d, 6, k2Mayo);
    cambia(d, 8, k3Junio);
    const std::int64_t dudoso = entero("SELECT ID FROM Apuntes WHERE Cuenta = '4360000000'");  // D's 4360 debit
    // A supplier's bill in a payment remittance not yet sent, and one in the portfolio.
    const std::int64_t q = efecto(kProveedor, 72.60);
    auto pagos = remesa(4);
    const std::int64_t s = efecto(kProveedor, 33.00);
    cambia(s, 1, k1Abril);
    ASSERT_EQ(estado(e), 7);
    ASSERT_EQ(estado(f), 6);
    ASSERT_EQ(estado(q), 0);

    // The accounts a case is checked against, in cents.
    struct Cartera {
        std::int64_t cliente, banco, cartera, descontados, gestion, impagados, renegociados, dudosos, proveedor,
            aPagar;
    };
    auto mira = [&](const Cartera& k) {
        cuadran();
        const std::vector<std::pair<std::string, std::int64_t>> cuentas = {
            {kCliente, k.cliente},        {kBanco, k.banco},           {"4310000000", k.cartera},
            {"4311000000", k.descontados}, {"4312000000", k.gestion},    {"4315000000", k.impagados},
            {"4317000000", k.renegociados}, {"4360000000", k.dudosos},  {kProveedor, k.proveedor},
            {"4010000000", k.aPagar}};
        for (const auto& [cuenta, centimos] : cuentas) EXPECT_EQ(toCents(saldo(cuenta)), centimos) << cuenta;
    };
    // The bank: the discount 150, the replacement 363, the invoice 600 + 247,
    // E 121. The portfolio: C 60.50 to manage, A 242 with the bank, F 96.80
    // returned, D 484 doubtful; the suppliers' Q 72.60 open and S 33 to pay.
    const Cartera inicio{0, 148100, 6050, 15000, 24200, 9680, 0, 48400, -7260, -3300};
    mira(inicio);

    // Every line of the two sent bills: their own, the portfolio's intake,
    // the sending, the discount.
    auto deLaRemesa = [&](std::int64_t id) -> std::vector<std::pair<std::int64_t, std::string>> {
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (const Row& r : db().QueryArray(
                 "SELECT a.ID, a.Cuenta, a.Asiento FROM Apuntes a WHERE a.Tipo = 'D' AND (a.ID = ? OR a.Asiento IN "
                 "(SELECT AsientoGen FROM Efectos WHERE ApunteID = ?)) ORDER BY a.ID",
                 {Value::integer(id), Value::integer(id)}))
            out.emplace_back(r[0].asInteger(),
                             "El apunte de la cuenta " + r[1].asText() + " del asiento " +
                                 std::to_string(r[2].asInteger()) + " es de un efecto de la remesa " +
                                 std::to_string(entero("SELECT RemesaID FROM Apuntes WHERE ID = ?",
                                                       {Value::integer(id)})) +
                                 ", ya enviada: lo salda la remesa al vencer\r\n");
        return out;
    };
    std::vector<std::pair<std::int64_t, std::string>> retenidas = deLaRemesa(a);
    for (const auto& l : deLaRemesa(b)) retenidas.push_back(l);
    ASSERT_EQ(retenidas.size(), 6u);
    const std::int64_t envio = retenidas[2].first;  // D 4312 242, the line the bank's search found
    ASSERT_EQ(lineas(asientoDe(envio)).front(), "D 4312000000 242.00");
    // Every line, on either side, of the bills the portfolio holds otherwise:
    // their own and those of their operations (the bank's included), but the
    // 4360 debit D now stands on.
    const std::vector<std::pair<std::int64_t, std::string>> enCarteraSegun = {
        {c, "Por gestionar"}, {e, "Cobrado/Pagado"}, {f, "Devuelto"}, {d, "Incobrable"},
        {m, "Renegociado"},   {s, "Por gestionar"}};
    for (const auto& [id, nombre] : enCarteraSegun) {
        const std::string efecto = "de la cuenta " +
                                   valor("SELECT Cuenta FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asText() +
                                   " del asiento " + n(asientoDe(id));
        const std::string estado = " en estado '" + nombre + "' en cartera: lo salda la cartera\r\n";
        for (const Row& r : db().QueryArray("SELECT a.ID, a.Cuenta, a.Asiento FROM Apuntes a WHERE a.ID = ? OR "
                                            "a.Asiento IN (SELECT AsientoGen FROM Efectos WHERE ApunteID = ?) "
                                            "ORDER BY a.ID",
                                            {Value::integer(id), Value::integer(id)}))
            if (r[0].asInteger() != dudoso)
                retenidas.emplace_back(r[0].asInteger(), r[0].asInteger() == id
                                                             ? "El apunte " + efecto + " es un efecto" + estado
                                                             : "El apunte de la cuenta " + r[1].asText() +
                                                                   " del asiento " + n(r[2].asInteger()) +
                                                                   " es del efecto " + efecto + "," + estado);
    }
    ASSERT_EQ(retenidas.size(), 6u + 3 + 7 + 7 + 8 + 9 + 3);

    // An entry that settles the line anyway, from the other side through the
    // bank, as a bank rule's script may build it.
    auto cobraApunte = [&](std::int64_t id) {
        const Row l = db().QueryRow("SELECT Cuenta, Importe, Tipo FROM Apuntes WHERE ID = ?", {Value::integer(id)});
        const bool debe = l[2].asText() == "D";
        auto asiento = srv.NuevoAsiento();
        asiento->cDiario = "1";
        asiento->dFecha = k15Julio;
        asiento->AddLinea({kBanco, "Cobro", debe ? "D" : "H", l[1].asNumber()});
        asiento->AddLinea({l[0].asText(), "Cobro", debe ? "H" : "D", l[1].asNumber()});
        asiento->aPunteos = {id};
        return asiento->GrabaAsiento() ? std::string() : asiento->cError;
    };
    auto borra = [&](std::int64_t asiento) {
        ui.messages.clear();
        if (srv.BorraAsiento(asiento)) return std::string();
        return ui.messages.empty() ? std::string("?") : ui.last();
    };
    auto suprimeFactura = [&] {
        ListaFacturas l(srv);
        l.cTipo = "R";
        l.Carga();
        for (l.oRSMain.GoTop(); !l.oRSMain.Eof() && l.Asiento() != factura;) l.oRSMain.Skip();
        ui.messages.clear();
        ui.answers = {true, true};
        if (l.Suprime()) return std::string();
        return ui.last();
    };
    // A bank movement of `importe` into the bank, matched among the customers'
    // lines by the bank's search, with the assistant or automatically.
    AsistentePrimero asistente;
    auto concilia = [&](bool asistido, double importe) {
        AsistenteConciliacion* previo = setAsistenteConciliacion(&asistente);
        auto asiento = srv.NuevoAsiento();
        std::string cuenta = "43", error;
        const bool hallado = asiento->Puntea(cuenta, importe, "D", kEmptyDay, Value(), asistido, &error);
        setAsistenteConciliacion(previo);
        if (!hallado) return error.empty() ? std::string("ninguno") : error;
        asiento->cDiario = "1";
        asiento->dFecha = k15Julio;
        asiento->AddLinea({kBanco, "Cobro", "D", importe});
        asiento->AddLinea({cuenta, "Cobro", "H", importe});
        return asiento->GrabaAsiento() ? std::string() : asiento->cError;
    };
    // A change of state as the effect dialog makes it; answers cError.
    auto nuevoEstado = [&](std::int64_t id, int nuevo) {
        TEfecto efecto(srv, id);
        return efecto.NuevoEstado(nuevo, efecto.nEstadoID, k15Julio, Value::integer(1)) ? std::string()
                                                                                          : efecto.cError;
    };
    auto ofrece = [&](std::int64_t id) { return ofrecido(id) ? std::string("ofrecido") : std::string(); };

    const std::string noSuprime = "No se puede suprimir el asiento ";
    const std::string saldado = ansi(u8" ya está saldado por el asiento ");
    // The entry that settled the line by matching.
    auto saldadoPor = [&](std::int64_t linea) {
        return entero("SELECT PunteoAsiento FROM Apuntes WHERE ID = ?", {Value::integer(linea)});
    };
    std::int64_t pago = 0;
    struct Intento {
        std::string como;
        std::function<std::string()> intenta;
        std::string error;  // what it is refused with (contained), "" when accepted
        Cartera despues;
        std::function<std::string()> errorTras = {};  // the error, when it names what an earlier attempt posted
    };
    std::vector<Intento> intentos;
    for (const auto& [id, motivo] : retenidas) {
        const std::string cual = "line " + n(id);
        intentos.push_back({"offered by matching, " + cual, [&, id = id] { return ofrece(id); }, "", inicio});
        intentos.push_back({"bank's automatic search, " + cual,
                            [&, id = id] {
                                const Row l = db().QueryRow("SELECT Cuenta, Importe, Tipo FROM Apuntes WHERE ID = ?",
                                                            {Value::integer(id)});
                                for (const Row& r : srv.BuscaCuentaParaPunteo(l[0].asText().substr(0, 2),
                                                                              l[1].asNumber(), l[2].asText()))
                                    if (r[0].asInteger() == id) return std::string("hallado");
                                return std::string();
                            },
                            "", inicio});
        intentos.push_back({"collected, " + cual, [&, id = id] { return cobraApunte(id); }, motivo, inicio});
    }
    intentos.push_back({"offered to a payment, the supplier's bill in the remittance not yet sent",
                        [&] { return ofrece(q); }, "ofrecido", inicio});
    intentos.push_back({"offered by matching, the 4360 debit of the doubtful bill", [&] { return ofrece(dudoso); },
                        "ofrecido", inicio});
    const Cartera trasAsistente{0, 172300, 6050, 15000, 24200, 9680, 0, 48400, -7260, -3300};
    intentos.push_back({"assistant by A's amount: the other customer's invoice, alone",
                        [&] { return concilia(true, 242.00); }, "", trasAsistente});
    intentos.push_back({"automatic search by A's amount: nothing left", [&] { return concilia(false, 242.00); },
                        "ninguno", trasAsistente});
    intentos.push_back({"assistant by C's amount: the other customer's two invoices, never C's lines",
                        [&] { return concilia(true, 60.50); }, "",
                        {0, 178350, 6050, 15000, 24200, 9680, 0, 48400, -7260, -3300}});
    const Cartera trasOtras{0, 184400, 6050, 15000, 24200, 9680, 0, 48400, -7260, -3300};
    intentos.push_back({"automatic search by C's amount: the other invoice left, alone",
                        [&] { return concilia(false, 60.50); }, "", trasOtras});
    intentos.push_back({"automatic search by C's amount: nothing left", [&] { return concilia(false, 60.50); },
                        "ninguno", trasOtras});
    // The portfolio no longer collects a doubtful bill: its 4360 debit is
    // collected by matching, and then the portfolio moves it no further.
    const Cartera trasDudoso{0, 232800, 6050, 15000, 24200, 9680, 0, 0, -7260, -3300};
    intentos.push_back({"automatic search by D's amount: the doubtful bill's 4360 debit, alone",
                        [&] { return concilia(false, 484.00); }, "", trasDudoso});
    intentos.push_back({"merging the doubtful bill collected so",
                        [&] {
                            ui.messages.clear();
                            return srv.CarteraFusion(8, {d}, k15Julio, 0, 484.00, 6, {}, {}) ? std::string()
                                                                                              : ui.last();
                        },
                        "", trasDudoso, [&] {
                            return "El efecto de la cuenta " + kCliente + " del asiento " + n(asientoDe(d)) +
                                   saldado + n(saldadoPor(dudoso)) + ansi(u8", que concilió su apunte de la cuenta ") +
                                   "4360000000 del asiento " + n(asientoDe(dudoso)) + ": suprima antes ese asiento";
                        }});
    intentos.push_back({"undoing the doubtful state collected so", [&] { return deshaz(d); }, "", trasDudoso, [&] {
                            return noSuprime + n(asientoDe(dudoso)) + ": su apunte de la cuenta 4360000000" +
                                   ansi(u8" está saldado por el asiento ") + n(saldadoPor(dudoso)) + ".";
                        }});
    // A supplier's bill out of the portfolio is paid by matching; its
    // remittance, created before, then does not send it.
    const Cartera trasPago{0, 225540, 6050, 15000, 24200, 9680, 0, 0, 0, -3300};
    intentos.push_back({"paying by matching the supplier's bill of the remittance not yet sent",
                        [&] {
                            pago = cobra(k15Julio, 72.60, {{q, 72.60}}, false);
                            return saldadoPor(q) == pago ? std::string() : std::string("sin pagar");
                        },
                        "", trasPago});
    intentos.push_back({"sending the payment remittance",
                        [&] { return pagos->Enviar(k15Julio) ? std::string() : pagos->cError; }, "", trasPago,
                        [&] {
                            return "El efecto de la cuenta " + kProveedor + " del asiento " + n(asientoDe(q)) +
                                   saldado + n(pago) + ": suprima antes ese asiento\r\n";
                        }});
    intentos.push_back({"taking into the portfolio the invoice the assistant collected",
                        [&] { return nuevoEstado(otra, 1); }, "", trasPago, [&] {
                            return "El efecto de la cuenta 4300012345 del asiento " + n(asientoDe(otra)) + saldado +
                                   n(saldadoPor(otra)) + ": suprima antes ese asiento\r\n";
                        }});
    intentos.push_back({"deleting the partial collection", [&] { return borra(parcial); },
                        noSuprime + n(parcial) + ": su efecto de la cuenta " + kCliente +
                            ansi(u8" pasó después al estado 'Cobrado/Pagado' con el asiento ") + n(cobroResto) +
                            ". Anule antes en Cartera los estados del efecto.",
                        trasPago});
    intentos.push_back({"deleting the merge", [&] { return borra(fusion); },
                        noSuprime + n(fusion) + ": su efecto de la cuenta " + kCliente +
                            ansi(u8" pasó después al estado 'Cobrado/Pagado' con el asiento ") + n(cobroSustituto) +
                            ". Anule antes en Cartera los estados del efecto.",
                        trasPago});
    intentos.push_back({"undoing the merged bill", [&] { return deshaz(m); },
                        ansi(u8"El efecto fue renegociado en el asiento ") + n(fusion), trasPago});
    intentos.push_back({"deleting the invoice", suprimeFactura,
                        noSuprime + n(factura) + ": su apunte de la cuenta " + kCliente +
                            ansi(u8" está saldado por el asiento ") + n(parcial) + ". Suprima antes el asiento " +
                            n(parcial) + ".",
                        trasPago});
    intentos.push_back({"deleting the sent bill's invoice", [&] { return borra(asientoDe(a)); },
                        ": su efecto de la cuenta " + kCliente + " pertenece a la remesa " + n(cobro->nRemesaID()) +
                            ", ya enviada.",
                        trasPago});

    for (const Intento& i : intentos) {
        SCOPED_TRACE(i.como);
        const test::Foto antes = foto();
        const std::string r = i.intenta();
        const std::string error = i.errorTras ? i.errorTras() : i.error;
        if (error.empty()) {
            EXPECT_EQ(r, "");
        } else {
            EXPECT_NE(r.find(error), std::string::npos) << r;
            EXPECT_EQ(foto(), antes);
        }
        mira(i.despues);
    }
    // The assistant was shown the other customer's two invoices, never a
    // line the portfolio settles.
    EXPECT_EQ(asistente.vistos, (std::vector<std::int64_t>{otras[1], otras[0]}));
    EXPECT_EQ(estado(otra), 0);
    EXPECT_EQ(saldo("4300012345"), 0);
    EXPECT_EQ(estado(q), 0);
    EXPECT_EQ(estado(d), 8);

    // In order everything goes, and the bank has each bill once.
    ASSERT_TRUE(cobro->CobrarGestionCobro(k3Junio, 0, "")) << cobro->cError;
    ASSERT_TRUE(cobro->VencerGestionCobro(k1Julio)) << cobro->cError;
    mira({0, 249740, 6050, 15000, 0, 9680, 0, 0, 0, -3300});
    EXPECT_EQ(deshaz(resto), "");
    EXPECT_EQ(borra(parcial), "");
    mira({84700, 165040, 6050, 15000, 0, 9680, 0, 0, 0, -3300});
    EXPECT_EQ(suprimeFactura(), "");
    EXPECT_EQ(deshaz(sustituto), "");
    EXPECT_EQ(borra(fusion), "");
    EXPECT_EQ(deshaz(m), "");
    EXPECT_EQ(estado(m), 6);
    mira({0, 128740, 6050, 15000, 0, 45980, 0, 0, 0, -3300});
    // Without their matching entries the supplier's bill is sent and the
    // doubtful one is returned again; the portfolio collects C, D and F.
    EXPECT_EQ(borra(pago), "");
    ASSERT_TRUE(pagos->Enviar(k15Julio)) << pagos->cError;
    EXPECT_EQ(estado(q), 4);
    EXPECT_EQ(toCents(saldo("4012000000")), -7260);
    EXPECT_EQ(borra(saldadoPor(dudoso)), "");
    EXPECT_EQ(deshaz(d), "");
    mira({0, 87600, 6050, 15000, 0, 94380, 0, 0, 0, -3300});
    for (std::int64_t id : {c, d, f}) EXPECT_EQ(nuevoEstado(id, 7), "") << id;
    mira({0, 151730, 0, 15000, 0, 36300, 0, 0, 0, -3300});
}

}  // namespace
