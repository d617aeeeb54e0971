// The books' checker on a small company: books made through the program's
// own roads (invoices, bills through the portfolio, a collection and a
// discount remittance, a payment, a settlement by matching, a cash-basis
// invoice, amortization, regularization and close) break no rule; then one
// case per rule breaks them as a faulty road or an older file would, and
// the checker names what is broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "libros/libros_fixture.h"
#include "portfolio/tefecto.h"
#include "services/comprobacion.h"

using namespace tallyra;
using namespace tallyra::libros;

namespace {

// Fixture whose helpers build books through the program's own objects; srv, db(), dia and the
// account constants come from LibrosTest. documentos_ numbers each test's invoices.
class Comprobacion : public LibrosTest {
protected:
    // Reads one integer from a query, such as an ID, an entry number or a COUNT.
    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }

    // An invoice of one VAT line at 21 %: issued to customer `tercero` (1,
    // 2) or received from supplier `tercero` (3, 4); paid at once through
    // the bank when `directo`, else one instalment of `fpago` due `vence`.
    std::int64_t factura(bool emitida, std::int64_t tercero, double base, std::int64_t fpago, std::int32_t fecha,
                         std::int32_t vence, bool directo = false, bool caja = false) {
        // Issued invoices are type R and numbered F-, received ones type S and numbered A-, from
        // one shared counter. A test's first invoice, issued, is F-1, and a second one, received,
        // is A-2.
        auto f = srv.NuevaFactura();
        f->cTipo = emitida ? "R" : "S";
        f->cDocum = (emitida ? "F-" : "A-") + std::to_string(++documentos_);
        f->dFecha = fecha;
        f->nSujeto = tercero;
        // Any tercero other than 1, 2 or 3 falls to kProveedor2.
        f->cCtaSujeto = tercero == 1 ? kCliente1 : tercero == 2 ? kCliente2 : tercero == 3 ? kProveedor1 : kProveedor2;
        f->cConcepto = (emitida ? "N/ Factura " : "S/ Factura ") + f->cDocum;
        f->cTrasCta1 = emitida ? kVentas : kCompras;
        f->nTrasImp1 = base;
        f->nCodIva1 = emitida ? 1 : 6;
        f->nBase1 = base;
        // VAT is rounded to cents, then the total is rounded too. Base 300 gives 63.00 and 363.00;
        // base 250 gives 52.50 and 302.50.
        f->nIva1 = Round(base * 0.21, 2);
        f->nFPagoID = fpago;
        f->lCriterCaja = caja;
        const double total = Round(base + f->nIva1, 2);
        // When paid at once, the whole total goes as cash through kBanco1 and no instalment is
        // set; otherwise the total is a single instalment due on vence.
        if (directo) {
            f->nContado = total;
            f->lPagoDirect = true;
            f->cPagoDirect = kBanco1;
        } else {
            f->nPago1 = total;
            f->dVto1 = vence;
        }
        std::string mensajes;
        // Both checks are non-fatal, so a refused invoice still returns its nAsiento. The tests
        // look at HasFailure once librosSanos is done.
        EXPECT_TRUE(f->ValidaFactura(mensajes)) << toUtf8(mensajes);
        EXPECT_TRUE(f->GrabarFactura()) << toUtf8(f->cError);
        return f->nAsiento;
    }

    // The bill is the line of the invoice's entry that carries a payment method and is not ticked.
    std::int64_t efecto(std::int64_t asiento) {
        return entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND FPagoID IS NOT NULL AND Punteo = 0",
                      {Value::integer(asiento)});
    }

    // An ASSERT here only leaves this helper; the caller carries on, and the failure surfaces
    // through HasFailure after librosSanos.
    void estado(std::int64_t id, int nuevo, int viejo, std::int32_t fecha, const Value& banco = Value::text("")) {
        auto e = srv.CargaEfecto(id);
        ASSERT_TRUE(e->NuevoEstado(nuevo, viejo, fecha, banco)) << toUtf8(e->cError);
    }

    std::shared_ptr<TRemesa> remesa(int operacion, std::int32_t fecha) {
        // The remittance just made is taken to be the one with the highest RemesaID.
        EXPECT_GT(srv.NuevaRemesa(operacion, fecha, 1), 0);
        return srv.CargaRemesa(entero("SELECT MAX(RemesaID) FROM Remesas"));
    }

    // Marks the remittance's item of that line left out (2).
    static void deja(TRemesa& r, std::int64_t linea) {
        // Walks every item of the loaded remittance and marks the one whose line matches. In
        // librosSanos this runs between a remittance's collection and its expiry, on the same
        // object.
        DataSet* ds = r.oEfectos();
        for (ds->GoTop(); !ds->Eof(); ds->Skip())
            if (ds->FieldGet("ID").deref().asInteger() == linea) ds->FieldPut("ESTADO", Value::integer(2));
    }

    // What the cases below refer to.
    struct Libros {
        std::int64_t cobrado = 0;       // a bill collected on its own (0 -> 1 -> 4 -> 7)
        std::int64_t cobroCobrado = 0;  // the entry of that collection
        std::int64_t devuelto = 0;      // a bill returned by the collection remittance
        // The collection remittance's ID and the entry its collection with charges made
        // (nAsiCobrada).
        std::int64_t remesaCobro = 0, gastosRemesa = 0;
        // The discount remittance's ID and its discount entry.
        std::int64_t remesaDto = 0, asientoDto = 0;
        std::int64_t pagado = 0;        // a payable paid (0 -> 4 -> 7)
        std::int64_t facturaSaldada = 0, saldada = 0, cobroPunteo = 0;  // a bill settled in part by matching
        std::int64_t facturaCaja = 0;   // a cash-basis invoice paid at once
        std::int64_t enCartera = 0;     // a bill taken into the portfolio, still there
        std::int64_t amortizacion = 0;  // the entry of the Torno's 2025 row
        std::int64_t asientoVario = 0;  // a plain entry of 2026
    };

    // Builds one year of books in date order, one block per road, then amortizes, regularizes and
    // closes it so the open year becomes 2026. It then posts one plain entry there and returns the
    // IDs the cases touch in Libros.
    Libros librosSanos() {
        Libros l;
        // A bill collected on its own.
        const std::int64_t f1 = factura(true, 1, 1000, 6, dia(2, 1), dia(3, 31));
        l.cobrado = efecto(f1);
        // Each change passes the new and the old state on a later date; the last one also names
        // bank 1.
        estado(l.cobrado, 1, 0, dia(2, 2));
        estado(l.cobrado, 4, 1, dia(2, 3));
        estado(l.cobrado, 7, 4, dia(3, 31), Value::integer(1));
        // The newest operation row for the line is the one that moved it to 7, so its AsientoGen
        // is the collection's entry.
        l.cobroCobrado = entero("SELECT AsientoGen FROM Efectos WHERE ApunteID = ? ORDER BY EfectoID DESC LIMIT 1",
                                {Value::integer(l.cobrado)});

        // A collection remittance of two bills, one returned, with charges.
        const std::int64_t b2 = efecto(factura(true, 2, 800, 6, dia(3, 1), dia(4, 30)));
        l.devuelto = efecto(factura(true, 1, 500, 6, dia(3, 2), dia(5, 31)));
        estado(b2, 1, 0, dia(3, 3));
        estado(l.devuelto, 1, 0, dia(3, 3));
        auto r = remesa(1, dia(3, 4));
        l.remesaCobro = r->nRemesaID();
        EXPECT_TRUE(r->Enviar(dia(3, 5))) << toUtf8(r->cError);
        // Collected with 12.50 of charges; the entry this makes is kept as gastosRemesa.
        EXPECT_TRUE(r->CobrarGestionCobro(dia(3, 6), 12.50)) << toUtf8(r->cError);
        l.gastosRemesa = r->nAsiCobrada();
        // This bill is the one the Remesas case later puts back to the remittance state.
        deja(*r, l.devuelto);
        EXPECT_TRUE(r->VencerGestionCobro(dia(6, 10))) << toUtf8(r->cError);

        // A discount remittance of two bills, one returned.
        const std::int64_t b4 = efecto(factura(true, 1, 1000, 6, dia(4, 1), dia(7, 31)));
        const std::int64_t b5 = efecto(factura(true, 2, 800, 6, dia(4, 2), dia(8, 31)));
        estado(b4, 1, 0, dia(4, 3));
        estado(b5, 1, 0, dia(4, 3));
        auto d = remesa(2, dia(4, 4));
        l.remesaDto = d->nRemesaID();
        EXPECT_TRUE(d->Enviar(dia(4, 5))) << toUtf8(d->cError);
        // 2178 is the sum of the two bills: 1000 and 800 plus 21 % VAT are 1210 and 968.
        EXPECT_TRUE(d->CobrarGestionDto(dia(4, 6), 2178, 25, 5)) << toUtf8(d->cError);
        l.asientoDto = d->nAsiCobrada();
        deja(*d, b5);
        EXPECT_TRUE(d->VencerGestionDto(dia(9, 5), 6)) << toUtf8(d->cError);

        // A payable sent to the bank and paid.
        l.pagado = efecto(factura(false, 3, 400, 2, dia(5, 1), dia(6, 30)));
        estado(l.pagado, 4, 0, dia(5, 2));
        estado(l.pagado, 7, 4, dia(6, 30), Value::integer(1));

        // A bill settled in part by a collection found by matching: the
        // item closed for its whole amount, the rest reopened.
        l.facturaSaldada = factura(true, 2, 300, 2, dia(5, 10), dia(6, 10));
        l.saldada = efecto(l.facturaSaldada);
        {
            auto c = srv.NuevoAsiento();
            c->cDiario = "5";
            c->dFecha = dia(6, 10);
            // The credit closes the invoice's whole 363.00 on the customer and is ticked. The
            // 163.00 reopened on the same customer and the 200.00 into the bank make up the debit
            // side.
            c->AddLinea({kCliente2, "N/ Cobro", "H", 363, 0, kEmptyDay, kEmptyDay, l.facturaSaldada});
            c->aApuntes.items().back().items()[linea::PUNTEO] = Value::logical(true);
            c->AddLinea({kCliente2, "Resto N/ Cobro", "D", 163, 2, dia(7, 10)});
            c->AddLinea({kBanco1, "N/ Cobro", "D", 200});
            // aPunteos names the bill's line this entry settles.
            c->aPunteos.push_back(l.saldada);
            EXPECT_TRUE(c->GrabaAsiento()) << toUtf8(c->cError);
            l.cobroPunteo = c->nAsiento;
        }

        // A cash-basis invoice paid at once.
        l.facturaCaja = factura(true, 1, 200, 1, dia(6, 1), kEmptyDay, true, true);

        // A bill taken into the portfolio and left there.
        l.enCartera = efecto(factura(true, 1, 250, 6, dia(7, 1), dia(10, 31)));
        estado(l.enCartera, 1, 0, dia(7, 2));

        // The year's amortization, regularization and close.
        EXPECT_TRUE(srv.ActivoGeneraDotEj(dia(12, 31)));
        // Asset 1's 2025 row, posted by the call above.
        l.amortizacion = entero("SELECT Asiento FROM ActivosApuntes WHERE Activo = 1 AND Periodo = 2025");
        EXPECT_TRUE(srv.Regulariza(dia(12, 31), "1290000000", ansi(u8"Regularización")));
        EXPECT_TRUE(srv.Cierra("Cierre", "Apertura"));
        // The close leaves 2026 open; the entry below is posted in it.
        EXPECT_EQ(srv.Periodo(), 2026);

        auto a = srv.NuevoAsiento();
        a->cDiario = "5";
        a->dFecha = dia(1, 15, 2026);
        // The OBRA label gives the Catalogos case a label in use.
        a->aEtiquet = {"OBRA"};
        a->AddLinea({kServicios, "Gastos", "D", 90});
        a->AddLinea({kBanco1, "Gastos", "H", 90});
        EXPECT_TRUE(a->GrabaAsiento()) << toUtf8(a->cError);
        l.asientoVario = a->nAsiento;
        return l;
    }

    // Runs the checker on the current books; an empty string means no rule is broken.
    std::string faltas() { return toUtf8(textoFaltas(compruebaReglas(db()))); }

    int documentos_ = 0;
};

// The close reconciled its own lines; neither the mark's own command (the
// daily journal's, a process's) nor the entry object (pages, oConta) takes
// the mark off one while the close stands. The table import meets the
// checker above.
TEST_F(Comprobacion, TheLinesOfAStandingCloseKeepTheirReconciledMark) {
    // The helpers' checks are non-fatal, so the test stops here if building the books failed.
    librosSanos();
    if (HasFailure()) return;
    const std::int64_t apertura = entero("SELECT AsientoApertura FROM Cierres");
    const std::int64_t cierre = entero("SELECT AsientoCierre FROM Cierres");
    // Takes the first line of the close entry and of the opening entry. Clearing the mark through
    // the direct command must fail, with a message naming why.
    for (std::int64_t asiento : {cierre, apertura}) {
        const std::int64_t id = entero("SELECT MIN(ID) FROM Apuntes WHERE Asiento = " + std::to_string(asiento));
        EXPECT_FALSE(srv.CambiaEstadoConc(id, false));
        EXPECT_NE(srv.cErrorMsg.find("lo concili"), std::string::npos) << toUtf8(srv.cErrorMsg);
    }
    auto a = srv.CargaAsiento(apertura);
    // The same through the entry object: un-ticking the opening entry's first line and saving must
    // be refused.
    a->aApuntes.items().front().items()[linea::PUNTEO] = Value::logical(false);
    EXPECT_FALSE(a->GrabaAsiento());
    // No line of either entry was left unmarked, so neither refusal wrote anything.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento IN (" + std::to_string(cierre) + ", " +
                     std::to_string(apertura) + ") AND IFNULL(Punteo, 0) = 0"),
              0);
    // The refused attempts leave no fault behind.
    EXPECT_EQ(faltas(), "");
}

TEST_F(Comprobacion, BooksMadeThroughTheProgramsRoadsBreakNoRule) {
    librosSanos();
    if (HasFailure()) return;
    EXPECT_EQ(faltas(), "");
    // The roads above reached what the rules look at.
    EXPECT_GT(entero("SELECT COUNT(*) FROM Efectos"), 12);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Remesas WHERE FecVencida IS NOT NULL"), 2);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE PunteoAsiento IS NOT NULL"), 1);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja"), 1);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Asiento > 0"), 2);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Cierres"), 1);
}

// Each case breaks the books as a road that misses a rule would (or an
// older file, or another tool), inside a transaction rolled back afterwards;
// the rules the file keeps itself are set aside first, as such a file would
// not have them.
TEST_F(Comprobacion, EachRuleNamesWhatBreaksIt) {
    // The books must be clean first, or a case could pass on a fault that was already there.
    const Libros l = librosSanos();
    if (HasFailure()) return;
    ASSERT_EQ(faltas(), "");
    auto n = [](std::int64_t i) { return std::to_string(i); };
    // The entry of the operation that moved the bill collected on its own to state 4.
    const std::int64_t gen4 = entero(
        "SELECT AsientoGen FROM Efectos WHERE ApunteID = ? AND NewEstadoID = 4", {Value::integer(l.cobrado)});
    // A case: SQL written straight to the tables, the rule expected to fire and a UTF-8 fragment
    // its text must contain.
    struct Rotura {
        const char* caso;
        std::string sql;
        ReglaLibros regla;
        std::string nombra;  // UTF-8
    };
    // The expected numbers follow from librosSanos. +1 on the 90 debit gives 91 against 90, and
    // the 4310 accounts hold the 302.50 bill left there plus the 50 posted by hand. Doubling the
    // cash-basis payment gives 484 against its 242 total, and +100 on the discount entry's credits
    // and bank line gives 2278 against the bills' 2178. 50 more credited to 2813000000 gives 1550
    // against the 1500 row.
    const std::vector<Rotura> roturas = {
        {"a line's amount changed alone",
         "UPDATE Apuntes SET Importe = Importe + 1 WHERE Asiento = " + n(l.asientoVario) + " AND Tipo = 'D'",
         ReglaLibros::Cuadre, "El asiento " + n(l.asientoVario) + " del 15-01-2026 (diario 5) no cuadra: debe 91,00 y "
                                                                    "haber 90,00."},
        {"a balance row written by hand",
         "UPDATE Saldos SET Debe = Debe + 5 WHERE Cuenta = '6230000000' AND Periodo = 2026",
         ReglaLibros::Saldos, "Los saldos de la cuenta 6230000000 de 01-2026, diario 5, no son los de sus apuntes: "
                              "debe 90,00 y haber 0,00 según los apuntes; 95,00 y 0,00 en los saldos."},
        {"an invoice's base changed in its row",
         "UPDATE Facturas SET Base1 = 9999.99 WHERE Asiento = " + n(l.facturaCaja),
         ReglaLibros::Facturas, "cuentas de traspaso por 200,00"},
        {"an invoice's VAT and instalment changed without its entry",
         "UPDATE Facturas SET Iva1 = Iva1 + 10, Pago1 = Pago1 + 10 WHERE Asiento = " + n(l.facturaSaldada),
         ReglaLibros::Facturas, "El asiento " + n(l.facturaSaldada) + " no es el que genera la factura emitida"},
        {"an invoice deleted without its entry",
         "DELETE FROM Facturas WHERE Asiento = " + n(l.facturaCaja), ReglaLibros::Facturas,
         "El asiento " + n(l.facturaCaja) + " tiene apuntes de factura y no hay ninguna factura con ese asiento."},
        {"a bill's state written without an operation",
         "UPDATE Apuntes SET EstadoID = 4 WHERE ID = " + n(l.enCartera), ReglaLibros::Efectos,
         "está en el estado 'Gestión de cobro' y su última operación lo dejó en 'Por gestionar'."},
        {"a bill's line moved to a bank account, as a reassignment of lines would",
         "UPDATE Apuntes SET Cuenta = '5720000001' WHERE ID = " + n(l.enCartera), ReglaLibros::Efectos,
         "es un efecto a cobrar y su apunte no está en el Debe de una cuenta 43 o 44."},
        {"the entry of a bill's operation deleted alone",
         "DELETE FROM Apuntes WHERE Asiento = " + n(gen4), ReglaLibros::OperacionesEfecto,
         "nombra el asiento " + n(gen4) + ", que no existe."},
        {"a portfolio sub-account posted by hand",
         "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) VALUES (9001, '5', '2026-02-01', "
         "'4310000000', 'D', 50), (9001, '5', '2026-02-01', '5720000001', 'H', 50)",
         ReglaLibros::CuentasCartera, "Las cuentas 4310 tienen saldo deudor 352,50 y los efectos que les "
                                      "corresponden ('Por gestionar') suman deudor 302,50."},
        {"a remittance's charges entry deleted alone",
         "DELETE FROM Apuntes WHERE Asiento = " + n(l.gastosRemesa), ReglaLibros::Remesas,
         "La remesa " + n(l.remesaCobro) + " (vencida) nombra el asiento " + n(l.gastosRemesa) +
             " de su cobro, que no existe."},
        {"a returned bill of an expired remittance put back to its remittance state",
         "UPDATE Apuntes SET EstadoID = 4 WHERE ID = " + n(l.devuelto), ReglaLibros::Remesas,
         "La remesa " + n(l.remesaCobro) + " (vencida) incluye el efecto de la cuenta 4300000001"},
        {"a discount entry posted for another amount",
         "UPDATE Apuntes SET Importe = Importe + 100 WHERE Asiento = " + n(l.asientoDto) +
             " AND Tipo IN ('H') ; UPDATE Apuntes SET Importe = Importe + 100 WHERE Asiento = " + n(l.asientoDto) +
             " AND Cuenta = '5720000001'",
         ReglaLibros::Remesas, "El asiento " + n(l.asientoDto) + " del descuento de la remesa " + n(l.remesaDto) +
                                   " (vencida) abona 2.278,00 y sus efectos suman 2.178,00."},
        {"the entry that settled a line deleted alone",
         "DELETE FROM Apuntes WHERE Asiento = " + n(l.cobroPunteo), ReglaLibros::Punteos,
         "está saldado por el asiento " + n(l.cobroPunteo) + ", que no existe."},
        {"a settled bill taken into the portfolio",
         "UPDATE Apuntes SET PunteoAsiento = " + n(l.cobroPunteo) + ", Punteo = 1 WHERE ID = " + n(l.enCartera),
         ReglaLibros::Punteos, "está saldado por el asiento " + n(l.cobroPunteo) +
                                   " y sigue en cartera en el estado 'Por gestionar'."},
        {"a settlement of less than the line it closes",
         "UPDATE Apuntes SET Importe = 200 WHERE Asiento = " + n(l.cobroPunteo) +
             " AND Tipo = 'H'; DELETE FROM Apuntes WHERE Asiento = " + n(l.cobroPunteo) + " AND Importe = 163",
         ReglaLibros::Punteos, "El asiento " + n(l.cobroPunteo) + " salda 363,00 de la cuenta 4300000002"},
        {"a cash-basis payment recorded twice",
         "INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID) "
         "SELECT AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID FROM CriterioCaja",
         ReglaLibros::CriterioCaja, "suman 484,00, más que su total 242,00."},
        {"the cash-basis flag cleared while the invoice has payments",
         "UPDATE Facturas SET CriterioCaja = 0 WHERE Asiento = " + n(l.facturaCaja), ReglaLibros::CriterioCaja,
         "no es de criterio de caja y tiene pagos por criterio de caja."},
        {"the entry of a posted amortization row deleted alone",
         "DELETE FROM Apuntes WHERE Asiento = " + n(l.amortizacion), ReglaLibros::Amortizacion,
         "La cuota de 2025 del activo 1 (Torno) nombra el asiento " + n(l.amortizacion) + ", que no existe."},
        {"the entry of a posted amortization row changed to another amount",
         "UPDATE Apuntes SET Importe = Importe + 10 WHERE Asiento = " + n(l.amortizacion), ReglaLibros::Amortizacion,
         "La cuota de 2025 del activo 1 (Torno), de 1.500,00, no coincide con su asiento " + n(l.amortizacion) +
             ": ha de cargar 1.500,00 en la cuenta 6810000000 y abonarlos en la cuenta 2813000000."},
        {"the accumulated amortization posted by hand",
         "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) VALUES (9002, '5', '2026-02-01', "
         "'2813000000', 'H', 50), (9002, '5', '2026-02-01', '6810000000', 'D', 50)",
         ReglaLibros::Amortizacion, "La cuenta 2813000000 de amortización acumulada suma acreedor 1.550,00 y las "
                                    "cuotas contabilizadas de sus activos 1.500,00."},
        {"a line of the closed year changed",
         "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) VALUES (9003, '5', '2025-06-01', "
         "'6230000000', 'D', 10), (9003, '5', '2025-06-01', '5720000001', 'H', 10)",
         ReglaLibros::Cierres, "Ejercicio cerrado 2025: el asiento 9003 (01-06-2025) se añadió después del cierre."},
        {"a line of the opening entry of a standing close un-ticked",
         "UPDATE Apuntes SET Punteo = 0 WHERE ID = (SELECT MIN(a.ID) FROM Apuntes a JOIN Cierres c ON a.Asiento = "
         "c.AsientoApertura)",
         ReglaLibros::Cierres, ", del cierre del ejercicio 2025, no está conciliado"},
        {"a label the entries carry taken out of the catalogue",
         "DELETE FROM Etiquetas WHERE Nombre = 'OBRA'", ReglaLibros::Catalogos,
         "La etiqueta OBRA, que llevan 1 asiento, no existe."},
        {"a journal the entries use taken out of the catalogue",
         "DELETE FROM Diarios WHERE Codigo = '3'", ReglaLibros::CuentasYDiarios,
         "El diario 3, que usan 1 asiento de 2025, no existe."},
        {"a VAT type invoices use taken out of the catalogue",
         "DELETE FROM TiposIva WHERE Codigo = 6", ReglaLibros::Catalogos,
         "El tipo de IVA 6, que usan 1 factura o pago, no existe."},
    };
    // Each case breaks the books inside its own transaction, first dropping every trigger whose
    // name begins with Regla_. The ESCAPE makes the underscore literal rather than a LIKE
    // wildcard.
    for (const Rotura& r : roturas) {
        SCOPED_TRACE(r.caso);
        ASSERT_TRUE(db().BeginTrans());
        for (const Row& t : db().QueryArray("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                            "'Regla\\_%' ESCAPE '\\'"))
            db().Execute("DROP TRIGGER " + t[0].deref().asText());
        // ExecuteScript runs several statements, as some cases need two separated by ';'.
        EXPECT_TRUE(db().ExecuteScript(r.sql));
        // The checker runs before the rollback, while the damage is still there.
        const std::vector<FaltaLibros> f = compruebaReglas(db());
        // SQLite keeps DDL in the transaction, so rolling back also restores the dropped triggers.
        // A failed rollback stops the test rather than run later cases on broken books.
        ASSERT_TRUE(db().RollBackTrans());
        bool nombrada = false;
        // Other rules may fire as well; the case passes only if some finding has the expected rule
        // and contains the fragment.
        for (const FaltaLibros& x : f) nombrada |= x.regla == r.regla && toUtf8(x.texto).find(r.nombra) != std::string::npos;
        EXPECT_TRUE(nombrada) << "rule " << nombreRegla(r.regla) << " naming \"" << r.nombra << "\"; found:\n"
                              << toUtf8(textoFaltas(f));
    }
    // After every rollback the books are as librosSanos left them.
    EXPECT_EQ(faltas(), "");
}

}  // namespace
