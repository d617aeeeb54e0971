// The rules of bills, remittances and settlements met on every road, on real
// enciphered company files: one table of {rule, road}. Each case builds its
// books through the program's own objects (invoices, the portfolio, the
// collections page's logic, remittances), then tries one road: the data
// services, a user process through oConta, the objects, the pages' logic
// (the daily journal, the collections page in the manual resolution of a
// bank movement with "Mostrar todos") or a Norma 43 statement posted with
// "Importar". A refused road changes nothing and names what stands in the
// way; after every case the customer, portfolio, bank and supplier balances
// are checked in cents, with the bill's and the remittance's state, and the
// books balance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/bancos.h"
#include "banks/importacion.h"
#include "banks/norma43.h"
#include "banks/norma43_fixture.h"
#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/listaapuntes.h"
#include "entries/tasientocontable.h"
#include "invoices/cobropago.h"
#include "invoices/cobros_fixture.h"
#include "maintenance/repara.h"
#include "maintenance/yearend_fixture.h"
#include "portfolio/tefecto.h"
#include "portfolio/tremesa.h"
#include "scripting/procesousuario.h"
#include "scripting/scrconta.h"
#include "scripting/scripting_fixture.h"
#include "services/contaservicios.h"
#include "test_support/libros.h"
#include "test_support/reglas.h"
#include "test_support/tempdir.h"

using namespace tallyra;

namespace {

// The customer of third party 8 in emitida, the other customer of third party 9, the supplier of
// third party 7 in recibida, and the bank the collections and payments go through.
const std::string kCliente = "4300000001";
const std::string kOtroCliente = "4300000002";
const std::string kProveedor = "4000000001";
const std::string kBanco = "5720000000";
// Days of the cases' steps as day numbers, all inside the 2024 range SetUp gives the company.
const std::int32_t k2Abril = dayNumber(2024, 4, 2);
const std::int32_t k10Abril = dayNumber(2024, 4, 10);
const std::int32_t k2Mayo = dayNumber(2024, 5, 2);
const std::int32_t k3Junio = dayNumber(2024, 6, 3);

// The accounts every case is checked against.
const std::vector<std::string> kCuentas = {kCliente,     kOtroCliente, "4310000000", "4311000000", "4312000000",
                                           "4315000000", "4317000000", "4360000000", "5208000000", "6260000000",
                                           "6653000000", kBanco,       kProveedor,   "4010000000", "4012000000"};

// Declared ahead because Caso's functions take a CarteraLibros& before the class is defined.
class CarteraLibros;

// One case: what the books are before (prepara), the road tried (intenta:
// "" when it went through, else what the program said), what it must say
// ("" when it must go through), and the balances in cents and the states after.
struct Caso {
    std::string regla;
    std::string camino;
    // Builds the books the road needs; a fatal failure in it ends the case before anything is
    // compared.
    std::function<void(CarteraLibros&)> prepara;
    std::function<std::string(CarteraLibros&)> intenta;
    // A function rather than a string because the messages name entry, line and remittance numbers
    // known only after prepara; an empty function means the road must go through.
    std::function<std::string(CarteraLibros&)> error;
    std::map<std::string, std::int64_t> saldos;  // accounts not named: 0
    int estadoEfecto = -1;                        // the case's bill (-1: not checked)
    int estadoRemesa = -1;                        // the case's remittance
};

// gtest finds this PrintTo by argument-dependent lookup in Caso's namespace, so a failing case
// prints its rule and road instead of raw bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.regla << " / " << c.camino; }

// The books of the cases: a company of customers, a supplier and a bank,
// with the portfolio's settings, and the roads the cases take.
class CarteraLibros : public test::CobrosTest {
public:
    // The cases' steps are free functions of the table.
    using test::CobrosTest::db;
    using test::CobrosTest::srv;
    using test::CobrosTest::ui;

    // After the base fixture's company, registers the entry class and the scripting bindings the
    // roads use, turns off portfolio detail, sets the 2024 date range and reloads the
    // configuration.
    void SetUp() override {
        CobrosTest::SetUp();
        // A fatal failure of the base leaves no company to change, so the rest is skipped.
        if (HasFatalFailure()) return;
        registraAsientoContable();
        scripting::registerContaBindings();
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Config SET CarteraConDetalle = 0, FecRangoIni = '2024-01-01', FecRangoFin = '2024-12-31';"));
        // Reloaded so srv works with the Config row as updated above.
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
    void TearDown() override {
        // The books are checked after every case unless it failed fatally or librosRotos says they
        // were broken on purpose.
        if (!HasFatalFailure() && !librosRotos) test::compruebaLibros(db());
        CobrosTest::TearDown();
    }
    // An older file's books staged behind the rules stay broken: what the
    // checker names of them is the test's own business.
    bool librosRotos = false;

    // Books -----------------------------------------------------------------------------------

    // An issued invoice of `total` (21 % inside) to customer 8 (or 9), due
    // in one instalment by `fpago`; answers the bill's line.
    std::int64_t emitida(const std::string& numero, double total, std::int64_t fpago = 6, bool otro = false,
                         bool caja = false, bool contado = false) {
        auto f = srv.NuevaFactura();
        // The base is the total divided by 1.21 rounded to cents, and the VAT is what is left, so
        // base and VAT add up to the total exactly: 1001.00 gives 827.27 and 173.73.
        const std::int64_t centimos = toCents(total);
        const std::int64_t base = toCents(Round(total / 1.21, 2));
        f->cTipo = "R";
        f->cDocum = numero;
        f->nSujeto = otro ? 9 : 8;
        f->cCtaSujeto = otro ? kOtroCliente : kCliente;
        f->cConcepto = ansi(u8"N/ Factura Nº ") + numero;
        f->dFecha = test::k1Marzo;
        f->cTrasCta1 = "7000000000";
        f->nTrasImp1 = fromCents(base);
        f->nCodIva1 = 1;
        f->nBase1 = fromCents(base);
        f->nIva1 = fromCents(centimos - base);
        f->nFPagoID = fpago;
        // Cash sale: the whole total is paid straight into the bank and no instalment is set;
        // otherwise one instalment of the total falls due on 31 March.
        if (contado) {
            f->nContado = total;
            f->lPagoDirect = true;
            f->cPagoDirect = kBanco;
        } else {
            f->nPago1 = total;
            f->dVto1 = dayNumber(2024, 3, 31);
        }
        f->lCriterCaja = caja;
        // EXPECT rather than ASSERT, so a refused save still reaches the lookup; srv.cErrorMsg
        // explains it.
        EXPECT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
        // The invoice's entry number, kept for the roads and for messages that name it.
        factura = f->nAsiento;
        // The bill's line is the entry's debit line carrying a payment method; recibida takes the
        // credit one instead.
        return entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND FPagoID IS NOT NULL AND Tipo = 'D'",
                      {Value::integer(f->nAsiento)});
    }
    // A received invoice of `total` from supplier 7 by transfer; its bill line.
    std::int64_t recibida(const std::string& numero, double total) {
        auto f = srv.NuevaFactura();
        // Same split as in emitida, with VAT code 6 and payment method 2 in place of emitida's.
        const std::int64_t base = toCents(Round(total / 1.21, 2));
        f->cTipo = "S";
        f->cDocum = numero;
        f->nSujeto = 7;
        f->cCtaSujeto = kProveedor;
        f->cConcepto = "S/ Factura " + numero;
        f->dFecha = test::k1Marzo;
        f->cTrasCta1 = "6000000000";
        f->nTrasImp1 = fromCents(base);
        f->nCodIva1 = 6;
        f->nBase1 = fromCents(base);
        f->nIva1 = fromCents(toCents(total) - base);
        f->nFPagoID = 2;
        f->nPago1 = total;
        f->dVto1 = dayNumber(2024, 3, 31);
        EXPECT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
        return entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND FPagoID IS NOT NULL AND Tipo = 'H'",
                      {Value::integer(f->nAsiento)});
    }
    // A change of state as the effect dialog makes it; answers the entry it made.
    std::int64_t cambia(std::int64_t id, int nuevo, std::int32_t fecha) {
        // Loads the bill by its line and moves it from its current state to nuevo on fecha; a
        // refusal fails the case with the object's cError.
        TEfecto e(srv, id);
        EXPECT_TRUE(e.NuevoEstado(nuevo, e.nEstadoID, fecha, Value::integer(1))) << e.cError;
        // Answers the entry generated by the change, read from the bill's newest Efectos row.
        return ultimoGenerado(id);
    }
    std::int64_t ultimoGenerado(std::int64_t id) {
        // IFNULL turns a change that generated no entry into 0.
        return entero("SELECT IFNULL(AsientoGen, 0) FROM Efectos WHERE ApunteID = ? ORDER BY EfectoID DESC LIMIT 1",
                      {Value::integer(id)});
    }
    // A collection (or payment) of the collections page into the bank,
    // settling each (line, part); answers the entry.
    std::int64_t cobraPagina(std::int32_t fecha, double importe, const std::vector<std::pair<std::int64_t, double>>& partes,
                             bool cobro = true) {
        // The page's steps in order: Alta on journal "1" and the date, direction and amount, then
        // the search by accounts and type, which fills oRSMain with the lines it offers.
        CobroPago c(srv);
        c.Alta("1", fecha);
        c.lCobro = cobro;
        c.nImporte = importe;
        c.BuscaPorCuentasTipo();
        for (const auto& [id, parte] : partes) {
            // A line not offered fails the case and answers 0 without accepting anything.
            if (!elige(c, id)) {
                ADD_FAILURE() << "line " << id << " not offered";
                return 0;
            }
            // Each part writes the amount to settle on that row before Conciliar; a part below the
            // line's amount leaves the rest open, as the case settling 500.00 of 1,004.00 shows.
            c.oRSMain.FieldPut("IMPORTE", Value::number(parte));
            c.oRSMain.Update();
            c.Conciliar();
        }
        const CobroPago::Aceptar r = c.BtnOkClick();
        // Siguiente is the answer expected here; the manual resolution started from a bank
        // movement expects Banco instead.
        EXPECT_EQ(r.resultado, CobroPago::Resultado::Siguiente) << ui.last();
        // The entry just made is taken as the highest entry number in the books.
        return entero("SELECT MAX(Asiento) FROM Apuntes");
    }
    // Static so cases can use it on a CobroPago of their own; it leaves the cursor on the row
    // found, ready to edit, and answers false at Eof.
    static bool elige(CobroPago& c, std::int64_t id) {
        for (c.oRSMain.GoTop(); !c.oRSMain.Eof(); c.oRSMain.Skip())
            if (c.oRSMain.FieldGet("ID").deref().asInteger() == id) return true;
        return false;
    }
    std::shared_ptr<TRemesa> remesa(int operacion) {
        // NuevaRemesa must answer above 0; the remittance just made is loaded as the highest
        // RemesaID, and remesaId keeps it for estadoRemesa and the messages.
        EXPECT_GT(srv.NuevaRemesa(operacion, test::k1Marzo, 1), 0);
        auto r = srv.CargaRemesa(entero("SELECT MAX(RemesaID) FROM Remesas"));
        remesaId = r->nRemesaID();
        return r;
    }
    // An entry of the bank against `cuenta` that settles `ids`, as a
    // process or a bank rule's script builds it; "" when saved.
    std::string cobroAMano(const std::string& cuenta, double importe, std::vector<std::int64_t> ids,
                           bool cobro = true) {
        // Two lines of the same amount on journal "1" on 2 May: bank debit and account credit for
        // a collection, the reverse for a payment; aPunteos names the lines it claims to settle.
        auto a = srv.NuevoAsiento();
        a->cDiario = "1";
        a->dFecha = k2Mayo;
        a->AddLinea({kBanco, "Cobro", cobro ? "D" : "H", importe});
        a->AddLinea({cuenta, "Cobro", cobro ? "H" : "D", importe});
        a->aPunteos = std::move(ids);
        return a->GrabaAsiento() ? std::string() : a->cError;
    }
    // A user process run as the user-processes page runs it; "" when its
    // function answered true, else the last message shown.
    std::string proceso(const std::string& texto) {
        // Messages are dropped first so the answer can only be one this process showed.
        ui.messages.clear();
        scripting::test::TestScripts scripts;
        scripting::ProcesoUsuario p(scripts.runtime, ".");
        const auto r = p.ejecuta(texto, &srv, &scripts.console);
        // A process that did not end as Terminado answers its script's error behind a fixed
        // prefix.
        if (r.fin != scripting::ProcesoUsuario::Fin::Terminado) return "error del proceso: " + p.oScript().cError;
        // Only a logical true counts as success; false, NIL or any other value falls to the last
        // message, or "falso" when there was none.
        if (r.valor.deref().isLogical() && r.valor.deref().asLogical()) return {};
        return ui.messages.empty() ? std::string("falso") : ui.last();
    }
    // A deletion of the data services; "" when done, else what was shown.
    std::string borra(std::int64_t asiento) {
        ui.messages.clear();
        // A refusal that showed no message answers "falso", which matches none of the table's
        // expected texts.
        if (srv.BorraAsiento(asiento)) return {};
        return ui.messages.empty() ? std::string("falso") : ui.last();
    }
    std::string ultimo() const { return ui.messages.empty() ? std::string("falso") : ui.last(); }
    // An older file's entry deleted behind the program's back: its rules
    // stood aside, as before they existed.
    void borraSinReglas(std::int64_t asiento) {
        // librosRotos is set before the delete, so TearDown leaves the book check to the test that
        // broke them.
        librosRotos = true;
        test::sinReglas(db(), [&] { db().Execute("DELETE FROM Apuntes WHERE Asiento = ?", {Value::integer(asiento)}); });
    }

    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }
    std::int64_t saldo(const std::string& cuenta) {
        // Debit minus credit over the account's Saldos rows, in cents; IFNULL makes an account
        // without rows 0. A negative value is a credit balance, as the bank's -1250 after 12.50 of
        // remittance charges.
        return toCents(db().QueryValue("SELECT IFNULL(SUM(Debe - Haber), 0) FROM Saldos WHERE Cuenta = ?",
                                       {Value::text(cuenta)})
                           .deref()
                           .asNumber());
    }
    int estado(std::int64_t id) {
        return static_cast<int>(entero("SELECT EstadoID FROM Apuntes WHERE ID = ?", {Value::integer(id)}));
    }
    int estadoRemesa() {
        // Loaded again on each call, so the state read is the one in the file now.
        auto r = srv.CargaRemesa(remesaId);
        return r->nEstado();
    }
    test::Foto foto() {
        // The six tables a refused road must leave as they were.
        return test::fotoDe(db(), {"Apuntes", "Efectos", "Saldos", "Remesas", "CriterioCaja", "Facturas"});
    }

    // What the case built, for its road and its messages.
    std::int64_t efecto = 0, factura = 0, remesaId = 0;
    // The two entries a preparer names, for example the portfolio intake and the collection in
    // cobradoEnCartera.
    std::int64_t asiento1 = 0, asiento2 = 0;
    // A second line: the other customer's bill in devueltosDeDos, the 4360 line in dudosoCobrado,
    // the merge's 4317 credit in fusionado.
    std::int64_t linea2 = 0;
    // Kept on the fixture so the import begun in prepara can post its second movement in intenta.
    std::unique_ptr<ImportacionBancaria> imp;
    // An invoice object loaded in prepara, before its bill's state changed, and saved later in
    // intenta.
    std::shared_ptr<TFacturaContable> cargada;
    // The folder the Norma 43 statement file is written to.
    TempDir dir;
};

// The fixture made parametric over Caso for the table of cases.
class ReglasCartera : public CarteraLibros, public ::testing::WithParamInterface<Caso> {};

std::string n(std::int64_t v) { return std::to_string(v); }

// Books the cases share -----------------------------------------------------------------------------------

// A bill of 1,001.00 taken into the portfolio (asiento1) and collected from
// it into the bank (asiento2).
void cobradoEnCartera(CarteraLibros& t) {
    // The bill goes through state 1 and then 7, whose steps the cases' messages call 'Por
    // gestionar' and 'Cobrado/Pagado'; afterwards only the bank holds the 1,001.00.
    t.efecto = t.emitida("F-1", 1001.00);
    t.asiento1 = t.cambia(t.efecto, 1, k2Abril);
    t.asiento2 = t.cambia(t.efecto, 7, k10Abril);
}

// A bill of 1,004.00 in a collection remittance, sent (asiento1: its sending)
// and collected with 12.50 of charges (asiento2).
void remesaCobrada(CarteraLibros& t) {
    // After the intake, a collection remittance of operation 1 takes the bill; the sending's entry
    // is the newest one generated for the bill. Afterwards 4312000000 holds 1,004.00, 6260000000
    // the 12.50 of charges and the bank a 12.50 credit.
    t.efecto = t.emitida("F-2", 1004.00);
    t.cambia(t.efecto, 1, k2Abril);
    auto r = t.remesa(1);
    ASSERT_TRUE(r->Enviar(k10Abril)) << r->cError;
    t.asiento1 = t.ultimoGenerado(t.efecto);
    ASSERT_TRUE(r->CobrarGestionCobro(k2Mayo, 12.50, "")) << r->cError;
    t.asiento2 = r->nAsiCobrada();
}

// A bill of 2,005.00 in a discount remittance, sent and discounted
// (asiento2: the discount, 10.00 of interest).
void remesaDescontada(CarteraLibros& t) {
    // Discounted for the full 2,005.00 with 10.00 of interest: the bank gets 1,995.00, 6653000000
    // holds 10.00, 5208000000 a 2,005.00 credit and 4311000000 the 2,005.00 bill.
    t.efecto = t.emitida("F-3", 2005.00);
    t.cambia(t.efecto, 1, k2Abril);
    auto r = t.remesa(2);
    ASSERT_TRUE(r->Enviar(k10Abril)) << r->cError;
    t.asiento1 = t.ultimoGenerado(t.efecto);
    ASSERT_TRUE(r->CobrarGestionDto(k2Mayo, 2005.00, 10.00, 0)) << r->cError;
    t.asiento2 = r->nAsiCobrada();
}

// An invoice of 1,002.00 collected by matching on the collections page (asiento2).
void cobradoPorPunteo(CarteraLibros& t) {
    // Payment method 2 in place of the default 6; the collections page settles the whole 1,002.00
    // line into the bank, and the table expects the line's state 0 afterwards.
    t.efecto = t.emitida("F-4", 1002.00, 2);
    t.asiento2 = t.cobraPagina(k10Abril, 1002.00, {{t.efecto, 1002.00}});
}

// A bill of 484.00 returned and then doubtful; its 4360 debit collected by
// matching (asiento2). linea2 is that 4360 line.
void dudosoCobrado(CarteraLibros& t) {
    // The bill goes through states 1, 4, 6 and 8; the entry of the last one holds the 4360 line,
    // which a bank entry then collects, leaving 484.00 in the bank.
    t.efecto = t.emitida("F-5", 484.00);
    t.cambia(t.efecto, 1, k2Abril);
    t.cambia(t.efecto, 4, k2Abril);
    t.cambia(t.efecto, 6, k10Abril);
    t.asiento1 = t.cambia(t.efecto, 8, k10Abril);
    t.linea2 = t.entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4360000000'", {Value::integer(t.asiento1)});
    ASSERT_EQ(t.cobroAMano("4360000000", 484.00, {t.linea2}), "");
    t.asiento2 = t.entero("SELECT MAX(Asiento) FROM Apuntes");
}

// Two returned bills of two customers.
void devueltosDeDos(CarteraLibros& t) {
    // F-6 of customer 8 and F-7 of customer 9 (otro = true), each taken through states 1, 4 and 6;
    // together 1,002.00 + 600.50 = 1,602.50 on 4315000000.
    t.efecto = t.emitida("F-6", 1002.00);
    t.linea2 = t.emitida("F-7", 600.50, 6, true);
    for (std::int64_t id : {t.efecto, t.linea2}) {
        t.cambia(id, 1, k2Abril);
        t.cambia(id, 4, k2Abril);
        t.cambia(id, 6, k10Abril);
    }
}

// A returned bill of 1,101.25 merged into a new one: the merge's entry
// takes it out of 4317 with a line of its own (linea2).
void fusionado(CarteraLibros& t) {
    // The returned bill is merged for third party 8 into one new instalment of 1,101.25 falling
    // due on 1 July; linea2 is picked by account and side alone, with no entry named.
    t.efecto = t.emitida("F-15", 1101.25);
    t.cambia(t.efecto, 1, k2Abril);
    t.cambia(t.efecto, 4, k2Abril);
    t.cambia(t.efecto, 6, k10Abril);
    ASSERT_TRUE(t.srv.CarteraFusion(8, {t.efecto}, k2Mayo, 0, 0, 6, {dayNumber(2024, 7, 1)}, {1101.25}))
        << t.srv.cErrorMsg;
    t.linea2 = t.entero("SELECT ID FROM Apuntes WHERE Cuenta = '4317000000' AND Tipo = 'H'");
}

// A Norma 43 statement of the bank with two movements of `importe` in (or
// out), and a rule whose script settles a customer's (or a supplier's)
// open line of the movement's amount; searched before anything is posted,
// both are green. The first is posted (asiento2); the import waits with
// the second. Payments go out of a bank that had their money.
void extractoDoble(CarteraLibros& t, double importe, bool entrada) {
    // Cents of one movement, for example 1004.00 gives 100400.
    const std::int64_t centimos = toCents(importe);
    if (!entrada) {
        // For payments an opening entry first puts twice the amount in the bank against
        // 1000000000: for 501.00 that is 1,002.00, and after the first payment is posted the bank
        // holds 501.00.
        auto a = t.srv.NuevoAsiento();
        a->dFecha = test::k1Marzo;
        a->AddLinea({kBanco, "Apertura", "D", 2 * importe});
        a->AddLinea({"1000000000", "Apertura", "H", 2 * importe});
        ASSERT_TRUE(a->GrabaAsiento()) << a->cError;
    }
    const std::string lado = entrada ? "D" : "H";
    // cCuenta starts as the group prefix and goes to Puntea with @, so the account of the line the
    // search settles on can come back into the second line; a failed search logs its error and
    // answers NIL, posting nothing.
    const std::string script =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
        "   LOCAL oAsi := oConta:NuevoAsiento(), cCuenta := '" + std::string(entrada ? "43" : "40") +
        "', cError := ''\r\n"
        "   oAsi:cDiario := oReg:Diario\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   IF !oAsi:Puntea( @cCuenta, oReg:Importe, '" + lado + "', oReg:FechaOp, oReg, lAsistido, @cError )\r\n"
        "      LogError( 'sin efecto ' + cError )\r\n"
        "      RETURN NIL\r\n"
        "   ENDIF\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Banco', '" + std::string(entrada ? "D" : "H") +
        "', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { cCuenta, 'Efecto', '" + std::string(entrada ? "H" : "D") +
        "', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "RETURN oAsi\r\n";
    // The rule's script is bound as a parameter; its Operacion is 2 for money in and 3 for money
    // out.
    t.db().Execute("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Operacion, Script) "
                   "VALUES ('EFECTOS', 'Efectos', 2, 10, '02', ?, ?)",
                   {Value::integer(entrada ? 2 : 3), Value::text(script)});
    // The statement's account is the bank's.
    const std::string cuenta = "0200051332";
    // Codigo 1 is the bank that cargaMovimientos loads the statement for below.
    t.db().Execute("UPDATE Bancos SET CodBanco = '2100', CodSuc = '0418', CodCuenta = ? WHERE Codigo = 1",
                   {Value::text(cuenta)});
    // The value is cast to long long to match %lld.
    auto cifra = [](const char* formato, std::int64_t v) {
        char b[32];
        std::snprintf(b, sizeof b, formato, static_cast<long long>(v));
        return std::string(b);
    };
    // %014lld zero-pads to 14 digits: 100400 becomes "00000000100400"; dos puts a fixed prefix
    // before the doubled amount, 200800.
    const std::string uno = cifra("%014lld", centimos);
    const std::string dos = cifra("00002%014lld", 2 * centimos);
    const std::string nada = "0000000000000000000";
    // Money in starts at 0 and ends at twice the amount; money out starts at twice the amount and
    // ends at 0, matching the opening entry.
    const std::string inicio = cifra("%014lld", entrada ? 0 : 2 * centimos);
    const std::string fin = cifra("%014lld", entrada ? 2 * centimos : 0);
    // Two movements of the same amount on consecutive days with different references; the footer
    // carries the doubled amount in one of its two totals and zeros in the other, swapped by
    // direction.
    const std::string texto = test::fichero({test::cabecera(cuenta, inicio.c_str()),
                                             test::movimiento(entrada ? "2" : "1", uno.c_str(), "240502", "0000000021"),
                                             test::movimiento(entrada ? "2" : "1", uno.c_str(), "240503", "0000000022"),
                                             test::pie(cuenta, entrada ? nada.c_str() : dos.c_str(),
                                                       entrada ? dos.c_str() : nada.c_str(), fin.c_str()),
                                             test::reg({"88", "999999999999999999", "000004"})});
    const std::string ruta = (t.dir.path() / "extracto.n43").string();
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is loaded.
    std::ofstream(ruta, std::ios::binary) << texto;
    t.imp = std::make_unique<ImportacionBancaria>(t.srv);
    CargaBancaria carga;
    // Loads bank 1's statement on journal "1" into the import's oRsMain, and Cargado then takes
    // the load in.
    ASSERT_TRUE(cargaMovimientos(t.srv, 1, ruta, "1", t.imp->oRsMain, carga)) << t.ultimo();
    t.imp->Cargado(carga);
    ASSERT_EQ(t.imp->oRsMain.RecCount(), 2);
    for (long k = 1; k <= 2; ++k) {
        t.imp->oRsMain.GoTo(k);
        EXPECT_EQ(t.imp->Estado(), EstadoMov(3)) << k << " " << textoMov(t.imp->Actual(), mov::MSGERROR);
    }
    ASSERT_TRUE(t.imp->Importa()) << t.ultimo();
    // The entry of the first movement is taken as the highest entry number after Importa.
    t.asiento2 = t.entero("SELECT MAX(Asiento) FROM Apuntes");
}
// Runs the import again for the waiting movement; on refusal it answers the first message shown,
// not the last.
std::string importaSegundo(CarteraLibros& t) {
    t.ui.messages.clear();
    if (t.imp->Importa()) return {};
    return t.ui.messages.empty() ? std::string("falso") : t.ui.messages.front().text;
}

// The table ----------------------------------------------------------------------------------------------------

const std::string kNoSuprime = "No se puede suprimir el asiento ";

// paso is the state whose step made the entry and ahora the bill's current state; ultimo picks the
// advice to undo that one state, false the advice to undo the states up to it.
std::string generadoPor(CarteraLibros& t, std::int64_t asiento, const std::string& paso, const std::string& ahora,
                        bool ultimo = true) {
    return kNoSuprime + n(asiento) + ansi(u8": lo generó el paso al estado '") + paso +
           "' del efecto de la cuenta " + kCliente + " del asiento " + n(t.factura) + ansi(u8", que está en estado '") +
           ahora + "'. " +
           (ultimo ? std::string("Anule antes ese estado del efecto en Cartera.")
                   : std::string("Anule antes en Cartera los estados del efecto hasta ese."));
}
// otraVez picks the text for settling again against the one for un-ticking; both end by naming the
// entry to delete first.
std::string saldadoPor(std::int64_t linea, const std::string& cuenta, std::int64_t asiento, std::int64_t por,
                       bool otraVez) {
    (void)linea;
    return "El apunte de la cuenta " + cuenta + " del asiento " + n(asiento) + ansi(u8" ya está saldado por el asiento ") +
           n(por) +
           (otraVez ? std::string(": no se puede saldar otra vez.")
                    : std::string(": no se puede desmarcar mientras ese asiento exista.")) +
           " Suprima antes el asiento " + n(por) + ".";
}

// Five groups of cases; each push_back lists a Caso's fields in declaration order, and fields left
// out take their defaults.
std::vector<Caso> casos() {
    std::vector<Caso> c;
    using M = std::map<std::string, std::int64_t>;
    // 1. An entry a bill's operation or a remittance's step made ---------------------------------------------
    const M cobrado{{kBanco, 100100}};
    // Every road on the collection entry must give this one message, naming asiento2 as made by
    // the step to 'Cobrado/Pagado' with the bill still in that state.
    const auto cobradoMsg = [](CarteraLibros& t) { return generadoPor(t, t.asiento2, "Cobrado/Pagado", "Cobrado/Pagado"); };
    c.push_back({"entry of a bill's collection", "BorraAsiento", cobradoEnCartera,
                 [](CarteraLibros& t) { return t.borra(t.asiento2); }, cobradoMsg, cobrado, 7});
    c.push_back({"entry of a bill's collection", "oConta BorraAsiento", cobradoEnCartera,
                 [](CarteraLibros& t) {
                     return t.proceso("FUNCTION Main()\r\nRETURN oConta:BorraAsiento(" + n(t.asiento2) + ")\r\n");
                 },
                 cobradoMsg, cobrado, 7});
    // The day is the collection entry's, so deleting the day's journal reaches it.
    c.push_back({"entry of a bill's collection", "BorraDiario of its day", cobradoEnCartera,
                 [](CarteraLibros& t) {
                     t.ui.messages.clear();
                     return t.srv.BorraDiario("1", k10Abril) ? std::string() : t.ultimo();
                 },
                 cobradoMsg, cobrado, 7});
    c.push_back({"entry of a bill's collection", "daily journal Suprimir", cobradoEnCartera,
                 [](CarteraLibros& t) {
                     // The journal model is loaded for journal 1 on that day; two answers are
                     // queued for confirmations the deletion may ask.
                     DiarioModelo d(t.srv);
                     d.cDiario = "1";
                     d.dFecha = k10Abril;
                     d.Carga();
                     t.ui.messages.clear();
                     t.ui.answers = {true, true};
                     return d.BorraAsiento() ? std::string() : t.ultimo();
                 },
                 cobradoMsg, cobrado, 7});
    // Loading the collection entry and saving it unchanged is refused like deleting it.
    c.push_back({"entry of a bill's collection", "entry object re-save (oConta)", cobradoEnCartera,
                 [](CarteraLibros& t) {
                     return t.proceso("FUNCTION Main()\r\nLOCAL oA := oConta:CargaAsiento(" + n(t.asiento2) +
                                      ")\r\nRETURN oA:GrabaAsiento()\r\n");
                 },
                 cobradoMsg, cobrado, 7});
    c.push_back({"entries of a bill's operations", "ReasignaCuenta of their sub-account to the bank", cobradoEnCartera,
                 [](CarteraLibros& t) {
                     t.ui.messages.clear();
                     return t.srv.ReasignaCuenta("4310000000", kBanco, kEmptyDay, kEmptyDay, false, false)
                                ? std::string()
                                : t.ultimo();
                 },
                 [](CarteraLibros&) {
                     return ansi(u8"La cuenta 4310000000 es una subcuenta de cartera: sus apuntes los hace la cartera, "
                                 u8"y sólo se reasignan entre subcuentas 4310.");
                 },
                 cobrado, 7});
    c.push_back({"a bill's line", "ReasignaCuenta of the customer's debit lines to the bank", cobradoEnCartera,
                 [](CarteraLibros& t) {
                     t.ui.messages.clear();
                     // Reassigning the customer's debit lines moves the bill's own line; the
                     // message names the rule that line's place breaks.
                     return t.srv.ReasignaCuenta(kCliente, kBanco, kEmptyDay, kEmptyDay, false, false, 2)
                                ? std::string()
                                : t.ultimo();
                 },
                 [](CarteraLibros&) {
                     return ansi(u8"es un efecto a cobrar y su apunte no está en el Debe de una cuenta 43 o 44.");
                 },
                 cobrado, 7});
    // The intake entry while the collection still stands: with ultimo false the advice is to undo
    // the bill's states up to that one.
    c.push_back({"entry of a bill's intake", "BorraAsiento while its collection stands", cobradoEnCartera,
                 [](CarteraLibros& t) { return t.borra(t.asiento1); },
                 [](CarteraLibros& t) {
                     return generadoPor(t, t.asiento1, "Por gestionar", "Cobrado/Pagado", false);
                 },
                 cobrado, 7});
    c.push_back({"a bill in the portfolio", "its invoice deleted", cobradoEnCartera,
                 [](CarteraLibros& t) { return t.borra(t.factura); },
                 [](CarteraLibros& t) {
                     return kNoSuprime + n(t.factura) + ": su efecto de la cuenta " + kCliente +
                            ansi(u8" pasó después al estado 'Cobrado/Pagado' con el asiento ") + n(t.asiento2) +
                            ". Anule antes en Cartera los estados del efecto.";
                 },
                 cobrado, 7});
    // Undone in Cartera the road must go through: the 1,001.00 leaves the bank for 4310000000 and
    // the bill is back in state 1.
    c.push_back({"entry of a bill's collection", "undone in Cartera", cobradoEnCartera,
                 [](CarteraLibros& t) {
                     TEfecto e(t.srv, t.efecto);
                     return e.BorraUltimoEstado() ? std::string() : e.cError;
                 },
                 {}, {{"4310000000", 100100}}, 1});
    // The remittance's books: bank 12.50 credit for charges, 6260000000 12.50 debit, 4312000000
    // 1,004.00.
    const M cobradaRemesa{{kBanco, -1250}, {"6260000000", 1250}, {"4312000000", 100400}};
    c.push_back({"entry of a remittance's collection", "BorraAsiento", remesaCobrada,
                 [](CarteraLibros& t) { return t.borra(t.asiento2); },
                 [](CarteraLibros& t) {
                     return kNoSuprime + n(t.asiento2) + ansi(u8": lo generó el cobro de la remesa ") + n(t.remesaId) +
                            ansi(u8", que está en estado 'Cobrada'. Los pasos de una remesa no se anulan");
                 },
                 cobradaRemesa, 4, 3});
    // Ten April is the day of the sending's entry, asiento1, which the message names.
    c.push_back({"entry of a remittance's sending", "oConta BorraDiario of its day", remesaCobrada,
                 [](CarteraLibros& t) {
                     return t.proceso("FUNCTION Main()\r\nRETURN oConta:BorraDiario('1', SToD('20240410'))\r\n");
                 },
                 [](CarteraLibros& t) {
                     return kNoSuprime + n(t.asiento1) + ansi(u8": lo generó el paso al estado 'Gestión de cobro'");
                 },
                 cobradaRemesa, 4, 3});
    const M descontada{{kBanco, 199500}, {"6653000000", 1000}, {"5208000000", -200500}, {"4311000000", 200500}};
    c.push_back({"entry of a remittance's discount", "BorraAsiento", remesaDescontada,
                 [](CarteraLibros& t) { return t.borra(t.asiento2); },
                 [](CarteraLibros& t) {
                     return kNoSuprime + n(t.asiento2) + ansi(u8": lo generó el cobro de la remesa ") + n(t.remesaId);
                 },
                 descontada, 5, 3});
    // Moving the discount's 5208000000 lines to sales is refused, naming the discount entry.
    c.push_back({"entry of a remittance's discount", "ReasignaCuenta of its debt account to sales", remesaDescontada,
                 [](CarteraLibros& t) {
                     t.ui.messages.clear();
                     return t.srv.ReasignaCuenta("5208000000", "7000000000", kEmptyDay, kEmptyDay, false, false)
                                ? std::string()
                                : t.ultimo();
                 },
                 [](CarteraLibros& t) {
                     return "El asiento " + n(t.asiento2) +
                            ansi(u8" lo hizo la cartera (una operación de un efecto, un paso de una remesa o una "
                                 u8"fusión): sus apuntes de la cuenta 5208000000 sólo se reasignan a otra cuenta de "
                                 u8"su grupo 5208.");
                 },
                 descontada, 5, 3});
    // A received invoice of 502.00 in a transfer remittance of operation 5, sent, paid and past
    // its payments; the bank ends 502.00 in credit.
    c.push_back({"entry of a transfer remittance's payment", "BorraAsiento",
                 [](CarteraLibros& t) {
                     t.efecto = t.recibida("P-2", 502.00);
                     auto r = t.remesa(5);
                     ASSERT_TRUE(r->Enviar(k10Abril)) << r->cError;
                     ASSERT_TRUE(r->PagarTransfer(k2Mayo, 0)) << r->cError;
                     ASSERT_TRUE(r->VencerPagos(k2Mayo)) << r->cError;
                     t.asiento2 = t.ultimoGenerado(t.efecto);
                 },
                 [](CarteraLibros& t) { return t.borra(t.asiento2); },
                 [](CarteraLibros& t) {
                     return kNoSuprime + n(t.asiento2) + ansi(u8": lo generó el paso al estado 'Cobrado/Pagado' del "
                                                              u8"efecto de la cuenta ") +
                            kProveedor;
                 },
                 {{kBanco, -50200}}, 7, 4});
    // An older file whose remittance lost an entry: the next step stops.
    c.push_back({"previous operation's entry missing", "remittance expiry after its sending entry went",
                 [](CarteraLibros& t) {
                     // The sending entry is deleted with the rules aside; in these books
                     // 4310000000 holds the 1,004.00 in place of 4312000000, and the charges stay.
                     remesaCobrada(t);
                     t.borraSinReglas(t.asiento1);
                 },
                 [](CarteraLibros& t) {
                     auto r = t.srv.CargaRemesa(t.remesaId);
                     return r->VencerGestionCobro(k3Junio) ? std::string() : r->cError;
                 },
                 [](CarteraLibros& t) {
                     return ansi(u8"No se encontró el asiento ") + n(t.asiento1) +
                            ansi(u8" del paso al estado 'Gestión de cobro' del efecto de la cuenta ") + kCliente;
                 },
                 {{kBanco, -1250}, {"6260000000", 1250}, {"4310000000", 100400}}, 4, 3});
    // The discount entry is deleted with the rules aside, leaving only the bill on 4311000000.
    c.push_back({"previous step's entry missing", "discount remittance expiry after its discount went",
                 [](CarteraLibros& t) {
                     remesaDescontada(t);
                     t.borraSinReglas(t.asiento2);
                 },
                 [](CarteraLibros& t) {
                     auto r = t.srv.CargaRemesa(t.remesaId);
                     return r->VencerGestionDto(k3Junio, 0) ? std::string() : r->cError;
                 },
                 [](CarteraLibros& t) {
                     return ansi(u8"No se encontró el asiento ") + n(t.asiento2) + " del paso 'Cobrada' de la remesa " +
                            n(t.remesaId);
                 },
                 {{"4311000000", 200500}}, 5, 3});

    // 2. Settlements ---------------------------------------------------------------------------------------------
    const M cobradoPunteo{{kBanco, 100200}};
    // 1,239.67 + 260.33 = 1,500.00 against a line already settled for 1,002.00; the message writes
    // amounts as 1.002,00.
    c.push_back({"settled line kept", "invoice object re-saved with another amount", cobradoPorPunteo,
                 [](CarteraLibros& t) {
                     auto f = t.srv.CargaFactura(t.factura);
                     f->nBase1 = 1239.67, f->nIva1 = 260.33, f->nTrasImp1 = 1239.67, f->nPago1 = 1500.00;
                     t.ui.messages.clear();
                     return f->GrabarFactura() ? std::string() : t.ultimo();
                 },
                 [](CarteraLibros& t) {
                     return "El apunte de la cuenta " + kCliente + " por 1.002,00 del asiento " + n(t.factura) +
                            ansi(u8" está saldado por el asiento ") + n(t.asiento2);
                 },
                 cobradoPunteo, 0});
    c.push_back({"settled line kept", "invoice object re-saved with another description", cobradoPorPunteo,
                 [](CarteraLibros& t) {
                     auto f = t.srv.CargaFactura(t.factura);
                     f->cConcepto = "Otra descripcion";
                     t.ui.messages.clear();
                     if (!f->GrabarFactura()) return t.ultimo();
                     // The save must go through and the bill's line still name the collection
                     // entry in PunteoAsiento.
                     return t.entero("SELECT PunteoAsiento FROM Apuntes WHERE Asiento = ? AND FPagoID IS NOT NULL",
                                     {Value::integer(t.factura)}) == t.asiento2
                                ? std::string()
                                : std::string("settlement lost");
                 },
                 {}, cobradoPunteo, 0});
    // Un-ticking text: otraVez false.
    const auto desmarca = [](CarteraLibros& t) {
        return saldadoPor(t.efecto, kCliente, t.factura, t.asiento2, false);
    };
    c.push_back({"un-tick of a settled line", "CambiaEstadoConc", cobradoPorPunteo,
                 [](CarteraLibros& t) {
                     t.ui.messages.clear();
                     // false asks to un-tick the bill's line.
                     return t.srv.CambiaEstadoConc(t.efecto, false) ? std::string() : t.ultimo();
                 },
                 desmarca, cobradoPunteo, 0});
    c.push_back({"un-tick of a settled line", "oConta CambiaEstadoConc", cobradoPorPunteo,
                 [](CarteraLibros& t) {
                     return t.proceso("FUNCTION Main()\r\nRETURN oConta:CambiaEstadoConc(" + n(t.efecto) + ", .F.)\r\n");
                 },
                 desmarca, cobradoPunteo, 0});
    c.push_back({"un-tick of a settled line", "daily journal Cambiar estado conciliado", cobradoPorPunteo,
                 [](CarteraLibros& t) {
                     // Journal "2" is loaded on the invoice's date and the cursor left on the
                     // bill's line before EstadoConciliado acts on it.
                     DiarioModelo d(t.srv);
                     d.cDiario = "2";
                     d.dFecha = test::k1Marzo;
                     d.Carga();
                     for (d.oRSMain.GoTop(); !d.oRSMain.Eof(); d.oRSMain.Skip())
                         if (d.oRSMain.FieldGet("ID").deref().asInteger() == t.efecto) break;
                     t.ui.messages.clear();
                     return d.EstadoConciliado() ? std::string() : t.ultimo();
                 },
                 desmarca, cobradoPunteo, 0});
    // Settling-again text: otraVez true.
    const auto otraVez = [](CarteraLibros& t) { return saldadoPor(t.efecto, kCliente, t.factura, t.asiento2, true); };
    c.push_back({"a settled line settled again", "entry object (process, rule script)", cobradoPorPunteo,
                 [](CarteraLibros& t) { return t.cobroAMano(kCliente, 1002.00, {t.efecto}); }, otraVez,
                 cobradoPunteo, 0});
    c.push_back({"a settled line settled again", "oConta entry with aPunteos", cobradoPorPunteo,
                 [](CarteraLibros& t) {
                     return t.proceso(
                         "FUNCTION Main()\r\nLOCAL oA := oConta:NuevoAsiento()\r\noA:cDiario := '1'\r\n"
                         "oA:dFecha := SToD('20240502')\r\n"
                         "AAdd( oA:aApuntes, { '" + kBanco + "', 'Cobro', 'D', 1002, 0, '', 0, .F., 0, CToD(''), "
                         "CToD(''), 0, 0, '' } )\r\n"
                         "AAdd( oA:aApuntes, { '" + kCliente + "', 'Cobro', 'H', 1002, 0, '', 0, .F., 0, CToD(''), "
                         "CToD(''), 0, 0, '' } )\r\n"
                         "oA:aPunteos := { " + n(t.efecto) + " }\r\nRETURN oA:GrabaAsiento()\r\n");
                 },
                 otraVez, cobradoPunteo, 0});
    c.push_back({"a settled line settled again", "manual resolution's Cobro with Mostrar todos, amount edited",
                 cobradoPorPunteo,
                 [](CarteraLibros& t) {
                     // A bank movement of 1,002.00 in on 2 May, the same amount as the settled
                     // line.
                     CobroPago p(t.srv);
                     MovimientoBanco m;
                     m.fecha = k2Mayo;
                     m.cuenta = kBanco;
                     m.importe = 1002.00;
                     m.ingreso = true;
                     p.DesdeBancos(m);
                     p.CambiaTodos(true);
                     if (!CarteraLibros::elige(p, t.efecto)) return std::string("not shown");
                     p.oRSMain.FieldPut("IMPORTE", Value::number(1002.00));
                     p.oRSMain.Update();
                     p.Conciliar();
                     // The dialog must accept with Banco and hand back an entry; its save, as
                     // Importar makes it, is where the rule must stop.
                     if (p.BtnOkClick().resultado != CobroPago::Resultado::Banco || !p.oAsiento)
                         return std::string("not accepted");
                     // "Importar" saves what the dialog handed back.
                     t.ui.messages.clear();
                     return p.oAsiento->GrabaAsiento() ? std::string() : t.ultimo();
                 },
                 otraVez, cobradoPunteo, 0});
    // Payment method 2 and two equal movements: the first settles the bill and the second must be
    // refused.
    c.push_back({"a settled line settled again", "Norma 43 statement with two equal movements, second Importar",
                 [](CarteraLibros& t) {
                     t.efecto = t.emitida("F-8", 1004.00, 2);
                     extractoDoble(t, 1004.00, true);
                 },
                 importaSegundo,
                 [](CarteraLibros& t) { return saldadoPor(t.efecto, kCliente, t.factura, t.asiento2, true); },
                 {{kBanco, 100400}}, 0});
    c.push_back({"a settled line settled again", "Norma 43 statement, a supplier's two equal payments",
                 [](CarteraLibros& t) {
                     t.efecto = t.recibida("P-1", 501.00);
                     extractoDoble(t, 501.00, false);
                 },
                 importaSegundo,
                 [](CarteraLibros& t) {
                     // recibida sets no factura, so the invoice's entry is read from the bill's
                     // line.
                     return saldadoPor(t.efecto, kProveedor,
                                       t.entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(t.efecto)}),
                                       t.asiento2, true);
                 },
                 {{kBanco, 50100}}, 0});
    // A second collection of the 4360 line; the bank holds the 484.00 once.
    c.push_back({"a settled line settled again", "a doubtful bill's 4360 line collected twice", dudosoCobrado,
                 [](CarteraLibros& t) { return t.cobroAMano("4360000000", 484.00, {t.linea2}); },
                 [](CarteraLibros& t) { return saldadoPor(t.linea2, "4360000000", t.asiento1, t.asiento2, true); },
                 {{kBanco, 48400}}, 8});
    // The entry claims all 1,004.00 but credits only 500.00 to the customer, so it is refused and
    // the customer still owes 1,004.00.
    c.push_back({"a part settled", "a process matches 500.00 against a 1,004.00 bill",
                 [](CarteraLibros& t) { t.efecto = t.emitida("F-9", 1004.00, 2); },
                 [](CarteraLibros& t) { return t.cobroAMano(kCliente, 500.00, {t.efecto}); },
                 [](CarteraLibros&) {
                     return ansi(u8"El asiento salda 1.004,00 de la cuenta ") + kCliente +
                            ansi(u8" y sólo lleva 500,00 de esa cuenta al Haber");
                 },
                 {{kCliente, 100400}}, 0});
    // Through the collections page the part goes through: 1,004.00 − 500.00 leaves 504.00 on the
    // pending report and on the customer, with 500.00 in the bank.
    c.push_back({"a part settled", "the collections page: the bill settled, the rest open",
                 [](CarteraLibros& t) { t.efecto = t.emitida("F-9", 1004.00, 2); },
                 [](CarteraLibros& t) {
                     t.asiento2 = t.cobraPagina(k10Abril, 500.00, {{t.efecto, 500.00}});
                     // The pending report has the 504.00 still owed.
                     TContaServicios::CriteriosCartera k;
                     k.tipo = 1;
                     auto ds = t.srv.ListadoCartera(k);
                     std::int64_t pendiente = 0;
                     for (ds->GoTop(); !ds->Eof(); ds->Skip()) pendiente += toCents(ds->FieldGet("IMPORTE").deref().asNumber());
                     return pendiente == 50400 ? std::string() : "pending " + n(pendiente);
                 },
                 {}, {{kCliente, 50400}, {kBanco, 50000}}, 0});
    // 121.00 splits into 100.00 of base and 21.00 of VAT; naming the VAT line as the one settled
    // is refused.
    c.push_back({"a settlement of the wrong account", "a collection whose aPunteos names the output VAT line",
                 [](CarteraLibros& t) { t.efecto = t.emitida("F-10", 121.00, 2); },
                 [](CarteraLibros& t) {
                     const std::int64_t iva = t.entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4770000021'",
                                                       {Value::integer(t.factura)});
                     return t.cobroAMano(kCliente, 121.00, {iva});
                 },
                 [](CarteraLibros&) { return std::string(ansi(u8"El asiento salda 21,00 de la cuenta 4770000021")); },
                 {{kCliente, 12100}}, 0});

    // 3. The invoice object's save --------------------------------------------------------------------------------
    c.push_back({"invoice save meets its validation", "a new invoice in a year before the company's",
                 [](CarteraLibros&) {},
                 [](CarteraLibros& t) {
                     // A complete invoice dated in December 2023, before the company's year;
                     // nothing was built, so every balance must stay 0.
                     auto f = t.srv.NuevaFactura();
                     f->cTipo = "R", f->cDocum = "V-1", f->nSujeto = 8, f->cCtaSujeto = kCliente;
                     f->cConcepto = "Vieja", f->dFecha = dayNumber(2023, 12, 15), f->cTrasCta1 = "7000000000";
                     f->nTrasImp1 = 300, f->nCodIva1 = 1, f->nBase1 = 300, f->nIva1 = 63, f->nFPagoID = 2;
                     f->nPago1 = 363, f->dVto1 = dayNumber(2023, 12, 31);
                     t.ui.messages.clear();
                     return f->GrabarFactura() ? std::string() : t.ultimo();
                 },
                 [](CarteraLibros&) { return std::string("La fecha ha de ser igual o mayor que la de la empresa"); },
                 {}});
    // A new invoice object pointed with nAsiento at the existing invoice's entry is refused; the
    // customer keeps the 403.33.
    c.push_back({"invoice save meets its validation", "oConta: a new invoice object given an existing number",
                 [](CarteraLibros& t) { t.efecto = t.emitida("F-11", 403.33, 2); },
                 [](CarteraLibros& t) {
                     return t.proceso("FUNCTION Main()\r\nLOCAL oF := oConta:NuevaFactura()\r\n"
                                      "oF:cTipo := 'R'\r\noF:cDocum := 'X-1'\r\noF:nSujeto := 9\r\n"
                                      "oF:cCtaSujeto := '" + kOtroCliente + "'\r\noF:cConcepto := 'Otra'\r\n"
                                      "oF:dFecha := SToD('20240301')\r\noF:cTrasCta1 := '7000000000'\r\n"
                                      "oF:nTrasImp1 := 100\r\noF:nCodIva1 := 1\r\noF:nBase1 := 100\r\noF:nIva1 := 21\r\n"
                                      "oF:nFPagoID := 2\r\noF:nPago1 := 121\r\noF:dVto1 := SToD('20240331')\r\n"
                                      "oF:nAsiento := " + n(t.factura) + "\r\nRETURN oF:GrabarFactura()\r\n");
                 },
                 [](CarteraLibros& t) { return ansi(u8"La factura del asiento ") + n(t.factura) + ansi(u8" no es la que se cargó"); },
                 {{kCliente, 40333}}, 0});
    c.push_back({"invoice save meets its validation", "a bill that entered the portfolio after the invoice was loaded",
                 [](CarteraLibros& t) {
                     // The object is loaded before the bill enters the portfolio, and saved only
                     // afterwards.
                     t.efecto = t.emitida("F-12", 403.33);
                     t.cargada = t.srv.CargaFactura(t.factura);
                     t.cambia(t.efecto, 1, k2Abril);
                 },
                 [](CarteraLibros& t) {
                     t.cargada->cConcepto = "Cambiada";
                     t.ui.messages.clear();
                     return t.cargada->GrabarFactura() ? std::string() : t.ultimo();
                 },
                 [](CarteraLibros&) {
                     return ansi(u8"Factura de sólo lectura por tener efectos en cartera asociados");
                 },
                 {{"4310000000", 40333}}, 1});
    // Cash basis and paid straight into the bank: its payment records exist, so clearing the
    // scheme is refused and the bank keeps 1,210.00.
    c.push_back({"cash-basis payments", "clearing the scheme of an invoice with payment records",
                 [](CarteraLibros& t) { t.efecto = t.emitida("F-13", 1210.00, 1, false, true, true); },
                 [](CarteraLibros& t) {
                     auto f = t.srv.CargaFactura(t.factura);
                     f->lCriterCaja = false;
                     t.ui.messages.clear();
                     return f->GrabarFactura() ? std::string() : t.ultimo();
                 },
                 [](CarteraLibros& t) {
                     return "La factura F-13 del asiento " + n(t.factura) +
                            ansi(u8" incorpora pagos por criterio de caja, que deberán borrarse antes de quitarle el "
                                 u8"criterio de caja.");
                 },
                 {{kBanco, 121000}}, 0});
    c.push_back({"cash-basis payments", "a collected cash-basis invoice saved again with a new amount",
                 [](CarteraLibros& t) { t.efecto = t.emitida("F-14", 1210.00, 1, false, true, true); },
                 [](CarteraLibros& t) {
                     auto f = t.srv.CargaFactura(t.factura);
                     // 2,000 + 420 = 2,420 collected in cash; the one payment record must follow
                     // to 2,000.00 and 420.00.
                     f->nBase1 = 2000, f->nIva1 = 420, f->nTrasImp1 = 2000, f->nContado = 2420;
                     t.ui.messages.clear();
                     if (!f->GrabarFactura()) return t.ultimo();
                     // The record follows the invoice: the returns read 2,000.00 / 420.00.
                     const Row r = t.db().QueryRow("SELECT COUNT(*), SUM(BasePago), SUM(IvaPago) FROM CriterioCaja "
                                                   "WHERE AsientoFac = ?",
                                                   {Value::integer(t.factura)});
                     return r[0].asInteger() == 1 && toCents(r[1].asNumber()) == 200000 && toCents(r[2].asNumber()) == 42000
                                ? std::string()
                                : "records " + n(r[0].asInteger()) + " " + n(toCents(r[1].asNumber())) + "/" +
                                      n(toCents(r[2].asNumber()));
                 },
                 {}, {{kBanco, 242000}}, 0});
    c.push_back({"cash-basis payments", "an invoice saved again below the payments recorded by hand",
                 [](CarteraLibros& t) {
                     t.efecto = t.emitida("F-16", 1210.00, 1, false, true, true);
                     // Its payment made a record by hand, as the payments list or the table import can.
                     t.db().Execute("UPDATE CriterioCaja SET AsientoPag = 0 WHERE AsientoFac = ?",
                                    {Value::integer(t.factura)});
                 },
                 [](CarteraLibros& t) {
                     auto f = t.srv.CargaFactura(t.factura);
                     // 800 + 168 = 968, below the 1,210.00 recorded as paid, so the save is
                     // refused.
                     f->nBase1 = 800, f->nIva1 = 168, f->nTrasImp1 = 800, f->nContado = 968;
                     t.ui.messages.clear();
                     return f->GrabarFactura() ? std::string() : t.ultimo();
                 },
                 [](CarteraLibros&) {
                     return ansi(u8"Los pagos por criterio de caja de la factura F-16 (asiento ");
                 },
                 {{kBanco, 121000}}, 0});

    // 4. The merge and the pending report ------------------------------------------------------------------------
    c.push_back({"a merge takes one customer's bills", "CarteraFusion of two customers' returned bills",
                 devueltosDeDos,
                 [](CarteraLibros& t) {
                     t.ui.messages.clear();
                     // Both bills given for third party 8 while one is customer 9's: refused,
                     // leaving 1,002.00 + 600.50 = 1,602.50 on 4315000000.
                     return t.srv.CarteraFusion(8, {t.efecto, t.linea2}, k3Junio, 0, 0, 6, {dayNumber(2024, 7, 1)},
                                                {1602.50})
                                ? std::string()
                                : t.ultimo();
                 },
                 [](CarteraLibros&) { return ansi(u8"Sólo se fusionan efectos de una misma cuenta"); },
                 {{"4315000000", 160250}}, 6});
    // After merging the 1,101.25 bill, the pending report up to year end must count 1,101.25 once.
    c.push_back({"the pending report counts a renegotiated bill once", "ListadoCartera",
                 [](CarteraLibros& t) {
                     t.efecto = t.emitida("F-15", 1101.25);
                     t.cambia(t.efecto, 1, k2Abril);
                     t.cambia(t.efecto, 4, k2Abril);
                     t.cambia(t.efecto, 6, k10Abril);
                     ASSERT_TRUE(t.srv.CarteraFusion(8, {t.efecto}, k2Mayo, 0, 0, 6, {dayNumber(2024, 7, 1)}, {1101.25}))
                         << t.srv.cErrorMsg;
                 },
                 [](CarteraLibros& t) {
                     TContaServicios::CriteriosCartera k;
                     k.tipo = 1;
                     k.vtoFin = dayNumber(2024, 12, 31);
                     auto ds = t.srv.ListadoCartera(k);
                     std::int64_t total = 0;
                     for (ds->GoTop(); !ds->Eof(); ds->Skip()) total += toCents(ds->FieldGet("IMPORTE").deref().asNumber());
                     return total == 110125 ? std::string() : "total " + n(total);
                 },
                 {}, {{kCliente, 110125}}, 9});

    // 5. A merge's line off the customer's account is the portfolio's ------------------------------------------
    const auto deFusion = [](CarteraLibros& t) {
        return "El apunte de la cuenta 4317000000 del asiento " +
               n(t.entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(t.linea2)})) +
               ansi(u8" es de la fusión de efectos de ese asiento");
    };
    // cobro false makes it a payment: 4317000000 debited and the bank credited.
    c.push_back({"a merge's line is not an open item", "entry object (process, rule script)", fusionado,
                 [](CarteraLibros& t) { return t.cobroAMano("4317000000", 1101.25, {t.linea2}, false); }, deFusion,
                 {{kCliente, 110125}}, 9});
    c.push_back({"a merge's line is not an open item", "oConta entry with aPunteos", fusionado,
                 [](CarteraLibros& t) {
                     return t.proceso(
                         "FUNCTION Main()\r\nLOCAL oA := oConta:NuevoAsiento()\r\noA:cDiario := '1'\r\n"
                         "oA:dFecha := SToD('20240502')\r\n"
                         "AAdd( oA:aApuntes, { '4317000000', 'Cobro', 'D', 1101.25, 0, '', 0, .F., 0, CToD(''), "
                         "CToD(''), 0, 0, '' } )\r\n"
                         "AAdd( oA:aApuntes, { '" + kBanco + "', 'Cobro', 'H', 1101.25, 0, '', 0, .F., 0, CToD(''), "
                         "CToD(''), 0, 0, '' } )\r\n"
                         "oA:aPunteos := { " + n(t.linea2) + " }\r\nRETURN oA:GrabaAsiento()\r\n");
                 },
                 deFusion, {{kCliente, 110125}}, 9});
    // The expected answer is reached only when neither search offers the merge's line.
    c.push_back({"a merge's line is not an open item",
                 "the searches: manual resolution by amount with Mostrar todos, a rule's BuscaCuentaParaPunteo",
                 fusionado,
                 [](CarteraLibros& t) {
                     CobroPago p(t.srv);
                     MovimientoBanco m;
                     m.fecha = k3Junio;
                     m.cuenta = kBanco;
                     m.importe = 1101.25;
                     m.ingreso = false;
                     p.DesdeBancos(m);
                     p.CambiaTodos(true);
                     if (CarteraLibros::elige(p, t.linea2)) return std::string("offered by the manual resolution");
                     if (!t.srv.BuscaCuentaParaPunteo("4317", 1101.25, "H", kEmptyDay).empty())
                         return std::string("offered to a rule");
                     return std::string("not offered");
                 },
                 [](CarteraLibros&) { return std::string("not offered"); }, {{kCliente, 110125}}, 9});
    c.push_back({"a merge's entry keeps what it carries", "entry object re-saved with its 4317 line on another account",
                 fusionado,
                 [](CarteraLibros& t) {
                     auto a = t.srv.CargaAsiento(
                         t.entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(t.linea2)}));
                     for (auto& fila : a->aApuntes.items()) {
                         auto& f = fila.items();
                         // Every 4317000000 line of the merge's entry is moved to the bank before
                         // the save.
                         if (f[linea::CUENTA].deref().asText() == "4317000000") f[linea::CUENTA] = Value::text(kBanco);
                     }
                     return a->GrabaAsiento() ? std::string() : a->cError;
                 },
                 [](CarteraLibros& t) {
                     return "El asiento " +
                            n(t.entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(t.linea2)})) +
                            ansi(u8" es el de una fusión de efectos: lo que lleva a cada cuenta (la 4317000000 entre "
                                 u8"ellas) no puede cambiar mientras exista");
                 },
                 {{kCliente, 110125}}, 9});
    return c;
}

// Prepares, snapshots, tries the road, then compares the answer, the tables, the balances and the
// states.
TEST_P(ReglasCartera, EveryRoadMeetsTheRule) {
    const Caso& c = GetParam();
    c.prepara(*this);
    // A fatal failure in prepara ends the case before the snapshot.
    if (HasFatalFailure()) return;
    const test::Foto antes = foto();
    const std::string r = c.intenta(*this);
    // A case without an error function must go through.
    const std::string esperado = c.error ? c.error(*this) : std::string();
    if (esperado.empty()) {
        EXPECT_EQ(r, "");
    } else {
        // A substring match: the program's message may carry more after what the table names.
        EXPECT_NE(r.find(esperado), std::string::npos) << r;
        // A refused road must leave the six snapshot tables exactly as they were.
        EXPECT_EQ(foto(), antes);
    }
    // All 15 accounts of kCuentas are checked; those absent from saldos must be at 0.
    for (const std::string& cuenta : kCuentas) {
        auto it = c.saldos.find(cuenta);
        EXPECT_EQ(saldo(cuenta), it == c.saldos.end() ? 0 : it->second) << cuenta;
    }
    if (c.estadoEfecto >= 0) {
        EXPECT_EQ(estado(efecto), c.estadoEfecto);
    }
    if (c.estadoRemesa >= 0) {
        EXPECT_EQ(estadoRemesa(), c.estadoRemesa);
    }
}

// Cases are named caso0, caso1 and so on by their place in the table.
INSTANTIATE_TEST_SUITE_P(Tabla, ReglasCartera, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return "caso" + std::to_string(i.index); });

// An older file's books, with what the rules now forbid let in behind the
// program's back: the data verification names each breach, opens again the
// lines settled by an entry that is gone (as that entry's deletion would),
// and leaves the rest for the person to mend, who is told how.
using VerificacionCartera = CarteraLibros;

// Three kinds of breach in one file, then the verification run twice and the books rules step
// after it.
TEST_F(VerificacionCartera, TheVerificationNamesWhatTheRulesForbidAndOpensOrphanSettlements) {
    // A remittance whose sending and charges entries went.
    remesaCobrada(*this);
    // Copied now because the next preparers overwrite efecto, factura, asiento1, asiento2 and
    // remesaId.
    const std::int64_t remesaFactura = factura, envio = asiento1, gastos = asiento2, remesa = remesaId;
    borraSinReglas(envio);
    borraSinReglas(gastos);
    // An invoice collected by matching, whose collection went.
    cobradoPorPunteo(*this);
    const std::int64_t punteada = factura, lineaPunteada = efecto, cobro = asiento2;
    borraSinReglas(cobro);
    // A bill collected in the portfolio that an entry settled too.
    cobradoEnCartera(*this);
    const std::int64_t doble = efecto, dobleFactura = factura;
    // Saved through the program, then tied to the bill's line behind the rules with PunteoAsiento.
    auto otro = srv.NuevoAsiento();
    otro->dFecha = k2Mayo;
    otro->AddLinea({kBanco, "Cobro", "D", 1001});
    otro->AddLinea({kCliente, "Cobro", "H", 1001});
    ASSERT_TRUE(otro->GrabaAsiento()) << otro->cError;
    test::sinReglas(db(), [&] {
        db().Execute("UPDATE Apuntes SET PunteoAsiento = ? WHERE ID = ?",
                     {Value::integer(otro->nAsiento), Value::integer(doble)});
    });

    // The verification of the 2024 books; CarteraYPunteos must answer true even with breaches
    // found.
    Reparacion r(db(), 2024);
    EXPECT_TRUE(r.CarteraYPunteos());
    const std::vector<std::string> esperadas = {
        ansi(u8"No se encontró el asiento ") + n(envio) + " del paso al estado '" + ansi(u8"Gestión de cobro") +
            "' del efecto de la cuenta " + kCliente + " del asiento " + n(remesaFactura) + " (estado actual '" +
            ansi(u8"Gestión de cobro") + "'): anule ese estado en Cartera.",
        ansi(u8"No se encontró el asiento ") + n(gastos) + " del cobro o pago de la remesa " + n(remesa),
        "El efecto de la cuenta " + kCliente + " del asiento " + n(dobleFactura) +
            ansi(u8" está cobrado o pagado en Cartera y saldado además por el asiento ") + n(otro->nAsiento) +
            ansi(u8": anule su cobro o pago en Cartera o suprima ese asiento."),
        "El apunte de la cuenta " + kCliente + " del asiento " + n(punteada) + ansi(u8" está saldado por el asiento ") +
            n(cobro) + ", que no existe",
        ansi(u8"Se han dejado pendientes los apuntes saldados por asientos que no existen.")};
    // Each expected text must end a line of the log, followed by "\r\n".
    for (const std::string& l : esperadas) EXPECT_NE(r.cErrorLog.find(l + "\r\n"), std::string::npos) << l << "\n" << r.cErrorLog;
    // The invoice whose collection went is owed again, as the deletion would have left it.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE ID = ? AND Punteo = 0 AND FecPago IS NULL AND "
                     "PunteoAsiento IS NULL",
                     {Value::integer(lineaPunteada)}),
              1);
    // Run again: only what the person has to mend is named.
    Reparacion otra(db(), 2024);
    // On the second run the orphan settlement is already reopened, so "que no existe" is gone
    // while the missing sending entry is still named.
    EXPECT_TRUE(otra.CarteraYPunteos());
    EXPECT_EQ(otra.cErrorLog.find("que no existe"), std::string::npos) << otra.cErrorLog;
    EXPECT_NE(otra.cErrorLog.find(esperadas[0]), std::string::npos);
    // The step of every rule between the tables does not tell them again.
    const std::size_t dichas = otra.cErrorLog.size();
    // ReglasLibros appends to the same log, so only the part after the earlier size is searched.
    otra.ReglasLibros();
    const std::string reglas = otra.cErrorLog.substr(dichas);
    // None of the three breaches already told may be named again by the rules step.
    for (const std::string& otraVez : {"nombra el asiento " + n(envio) + ",", "nombra el asiento " + n(gastos) + " ",
                                       "saldado por el asiento " + n(otro->nAsiento) + " y sigue en cartera"})
        EXPECT_EQ(reglas.find(otraVez), std::string::npos) << otraVez << "\n" << reglas;
}

}  // namespace
