// What the portfolio's pages and dialogs decide, on a real company file: the
// next states the chooser offers, the bulk creation of commercial effects
// with its result texts, the page's filters, the effect dialog's save and
// its state changes, the merge's total and instalments, the remittance
// dialog's steps by operation and state, and the portfolio report's filters,
// titles and groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "framework/report.h"
#include "portfolio/cobrospagos.h"
#include "portfolio/edicionefecto.h"
#include "portfolio/edicionremesa.h"
#include "portfolio/fusioncartera.h"
#include "portfolio/informecartera.h"
#include "portfolio/tefecto.h"
#include "portfolio/tremesa.h"
#include "services/cartera_fixture.h"
#include "services/sqlconditions.h"

using namespace tallyra;
using test::k1Abril;
using test::k1Marzo;
using test::k2Mayo;

namespace {

using Vi = std::vector<int>;
using Vs = std::vector<std::string>;

// Fixture for the page and dialog tests; it adds payment methods for drawn bills and for
// instalment splits.
class PaginasCartera : public test::CarteraTest {
protected:
    // If the base set-up failed fatally, returning early keeps the inserts away from a company
    // file that may not exist.
    void SetUp() override {
        CarteraTest::SetUp();
        if (HasFatalFailure()) return;
        // A drawn bill, and methods to split a merge by.
        ASSERT_TRUE(db().ExecuteScript(
            "INSERT INTO FormasDePago (FPagoID, Nombre, TipoEfectoID, Vencimientos, Desplazamiento, Intervalo, "
            "Entrada, EfectoComercial, EfectoGirado) VALUES (50, 'Letra girada', 1, 1, 0, 0, 0, 1, 1), "
            "(51, 'Tres plazos', 3, 3, 30, 30, 0, 1, 0), (52, 'Dos plazos', 3, 2, 30, 30, 0, 1, 0), "
            "(53, 'Un plazo', 3, 1, 30, 0, 0, 1, 0), (54, 'Entrada y dos', 3, 2, 30, 30, 10, 1, 0), "
            "(55, 'Sin plazos', 3, 0, 0, 0, 0, 1, 0);"));
    }

    std::vector<std::string> textos() {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.text);
        return out;
    }
};

// The next-state chooser ---------------------------------------------------------------------------

TEST(ElectorEstados, StatesOfferedByTypeBillAndState) {
    // One case: the type, whether the bill is commercial and drawn, the current state, and the
    // states the chooser must offer.
    struct Caso {
        int tipo;
        bool comercial, girado;
        int actual;
        Vi esperados;
    } casos[] = {
        {1, true, true, 0, {2, 7, 8}},  {1, true, false, 0, {1, 7, 8}}, {1, true, false, 2, {3, 7, 8}},
        {1, true, false, 4, {6, 7, 8}}, {1, true, true, 5, {6, 7, 8}},  {1, true, false, 1, {7, 8}},
        {1, false, false, 0, {7, 8}},   {1, false, false, 6, {7, 8}},   {2, true, false, 0, {1, 7}},
        {2, true, false, 4, {7}},       {2, false, false, 0, {7}},      {1, true, false, 7, {}},
        {1, false, false, 8, {}},       {2, true, false, 9, {}},        {0, true, false, 0, {}},
    };
    // A drawn bill leaves 0 for 2 ('Por aceptar') where an undrawn one goes to 1. Non-commercial
    // items are offered only 7 and 8, and payables only 1 and 7, or 7 alone. The final states 7, 8
    // and 9, and type 0, offer nothing.
    for (const Caso& c : casos)
        EXPECT_EQ(EstadosPosibles(c.tipo, c.comercial, c.girado, c.actual), c.esperados)
            << c.tipo << " " << c.comercial << c.girado << " from " << c.actual;

    // Moving to state 7 needs a bank; once nBanco is set the check returns no message.
    EleccionEstado e;
    e.nEstado = 7;
    EXPECT_EQ(CompruebaEleccion(e), ansi(u8"Debe de asignar el banco para esta operación"));
    e.nBanco = 1;
    EXPECT_FALSE(CompruebaEleccion(e));
    // The code is the number in front of the colon, and an empty item gives 0.
    EXPECT_EQ(codigoDeItem("12: Banco Doce"), 12);
    EXPECT_EQ(codigoDeItem(""), 0);
}

// The page and the bulk creation -----------------------------------------------------------------

TEST_F(PaginasCartera, FiltersMapToThePortfolioQuery) {
    // A default filter has no type and no state: both return no value.
    FiltroCartera f;
    EXPECT_FALSE(f.TipoEfecto());
    EXPECT_FALSE(f.Estado());
    // The list index maps to a type: index 3 gives type 3, because 0 is "Todas".
    f.nFormaPago = 3;  // the third type after "Todas"
    // States are shifted by one: index 1 is state 0, since the list starts with an "all" entry.
    f.nEstado = 1;     // 'Por asignar'
    EXPECT_EQ(f.TipoEfecto(), 3);
    EXPECT_EQ(f.Estado(), 0);

    efecto("4300000001", 100, 6);
    efecto("4400000001", 50, 2);
    efecto("4000000001", 70, 6);
    // The 4400 line gets a payment date, so it counts as paid.
    db().Execute("UPDATE Apuntes SET FecPago = '2024-04-02' WHERE Cuenta = '4400000001'");
    CobrosPagos p(srv);
    // The date ranges default to the company year.
    EXPECT_EQ(p.oFiltro.dFecIni, dayNumber(2024, 1, 1));
    EXPECT_EQ(p.oFiltro.dVtoFin, dayNumber(2024, 12, 31));
    EXPECT_EQ(p.aEstados.front(), "Por asignar");
    p.Carga();
    // By default only receivables are shown, and only pending ones; the 4400 line is paid, so only
    // 4300 is left.
    EXPECT_EQ(p.oRSMain.RecCount(), 1);  // the paid line is not pending
    p.oFiltro.lPendientes = false;
    p.Carga();
    EXPECT_EQ(p.oRSMain.RecCount(), 2);
    // Index 2 selects type 2, so only the 4400 item, with method 2, is left.
    p.oFiltro.nFormaPago = 2;  // transfers
    p.Carga();
    EXPECT_EQ(p.oRSMain.RecCount(), 1);
    // Type 2 lists only the payable on 4000000001, which cannot be accepted.
    p.oFiltro = FiltroCartera{2, dayNumber(2024, 1, 1), dayNumber(2024, 12, 31), dayNumber(2024, 1, 1),
                              dayNumber(2024, 12, 31)};
    p.Carga();
    ASSERT_EQ(p.oRSMain.RecCount(), 1);
    EXPECT_EQ(p.oRSMain.FieldGet("CUENTA").asText(), "4000000001");
    EXPECT_FALSE(p.PuedeAceptar());
}

TEST_F(PaginasCartera, QuickAcceptanceAndHoldBack) {
    // Method 50 is the drawn bill, so state 2 is reachable from 0.
    const std::int64_t id = efecto("4300000001", 100, 50);
    {
        TEfecto e(srv, id);
        ASSERT_TRUE(e.NuevoEstado(2, 0, k1Abril)) << e.cError;
    }
    CobrosPagos p(srv);
    p.Carga();
    ASSERT_TRUE(p.PuedeAceptar());
    // With no answers queued the UI answers no, so nothing changes.
    EXPECT_FALSE(p.AceptaEfecto());  // answered no
    EXPECT_EQ(estado(id), 2);
    ui.answers = {true};
    EXPECT_TRUE(p.AceptaEfecto());
    EXPECT_EQ(ui.messages.back().text, ansi(u8"Este proceso cambiar el estado del efecto a Aceptado.\r\n\r\n¿Desea "
                                            u8"continuar?"));
    EXPECT_EQ(estado(id), 3);
    // The page row follows the new state, and an accepted item cannot be accepted again.
    EXPECT_EQ(p.EstadoId(), 3);
    EXPECT_FALSE(p.PuedeAceptar());

    // CambiaRetenido flips the hold-back flag both in the database and in the page's row; a second
    // call flips it back.
    EXPECT_TRUE(p.CambiaRetenido());
    EXPECT_EQ(valor("SELECT Retenido FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asLogical(), true);
    EXPECT_TRUE(p.oRSMain.FieldGet("RETENIDO").asLogical());
    EXPECT_TRUE(p.CambiaRetenido());
    EXPECT_EQ(valor("SELECT Retenido FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asLogical(), false);
}

TEST_F(PaginasCartera, BulkCreationSkipsAndCountsAndStopsAtTheFirstFailure) {
    const std::int64_t pagado = efecto("4300000001", 10, 6);
    const std::int64_t retenido = efecto("4300000001", 20, 6);
    const std::int64_t transferencia = efecto("4300000001", 30, 2);
    const std::int64_t girado = efecto("4300000001", 40, 50);
    const std::int64_t ordinario = efecto("4300000001", 50, 6);
    db().Execute("UPDATE Apuntes SET FecPago = '2024-03-02' WHERE ID = ?", {Value::integer(pagado)});
    db().Execute("UPDATE Apuntes SET Retenido = 1 WHERE ID = ?", {Value::integer(retenido)});
    // Receivables with both date ranges set to 2024; the last field, 02-05-2024, is the operation
    // date each change is recorded with.
    AsignacionEfectos a{1, dayNumber(2024, 1, 1), dayNumber(2024, 12, 31), dayNumber(2024, 1, 1),
                        dayNumber(2024, 12, 31), k2Mayo};
    // Paid items are not pending, so they are not even listed.
    ResultadoAsignacion r = AsignaEfectos(srv, a);
    // Two are assigned: the drawn bill goes to 2 and the ordinary item to 1. The held-back item
    // and the transfer stay in state 0.
    EXPECT_EQ(r.nAsignados, 2);
    EXPECT_FALSE(r.lError);
    EXPECT_EQ(r.Texto(), ansi(u8"Asignación realiza con éxito. Se han asignado un total de 2 efectos."));
    EXPECT_EQ(estado(girado), 2);
    EXPECT_EQ(estado(ordinario), 1);
    for (std::int64_t id : {pagado, retenido, transferencia}) EXPECT_EQ(estado(id), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Efectos WHERE FechaOp = '2024-05-02'"), 2);
    // Four event passes, one for each listed item; the paid item is not listed.
    EXPECT_EQ(ui.eventsProcessed, 4);

    // Nothing left to assign.
    EXPECT_EQ(AsignaEfectos(srv, a).Texto(), ansi(u8"No se pudo asignar ningún efecto."));

    // A failure on the second: the first stays done.
    const std::int64_t uno = efecto("4300000001", 60, 6), dos = efecto("4300000001", 70, 6),
                       tres = efecto("4300000001", 80, 6);
    // The trigger makes the database refuse the Efectos row of the second item only.
    db().Execute("CREATE TRIGGER falla BEFORE INSERT ON Efectos WHEN NEW.ApunteID = " + std::to_string(dos) +
                 " BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
    ui.messages.clear();
    r = AsignaEfectos(srv, a);
    // The run stops at the failure: uno was saved, and tres was never tried, so it stays in state
    // 0.
    EXPECT_EQ(r.nAsignados, 1);
    EXPECT_TRUE(r.lError);
    // Plain ASCII, so no ansi() conversion is needed.
    EXPECT_EQ(r.Texto(), "Se han asignado un total de 1 efectos. Pero se han producido errores en el proceso.");
    EXPECT_EQ(estado(uno), 1);
    EXPECT_EQ(estado(dos), 0);
    EXPECT_EQ(estado(tres), 0);
    ASSERT_FALSE(ui.messages.empty());
    // The failure told in Spanish; the database's own text goes to the error log.
    EXPECT_NE(ui.messages.back().text.find(ansi(u8"La base de datos no pudo realizar la operación")), std::string::npos)
        << ui.messages.back().text;
}

// The effect dialog ---------------------------------------------------------------------------------

TEST_F(PaginasCartera, EffectDialogSavesHoldBackDueDateAndNoteAndChangesStatesAtOnce) {
    const std::int64_t id = efecto("4300000001", 100, 50);
    CobrosPagos p(srv);
    p.Carga();
    ASSERT_EQ(p.oRSMain.RecCount(), 1);
    {
        // The dialog edits row 1 of the page's record set and writes changes back to it.
        EdicionEfecto d(srv, p.oRSMain, 1);
        ASSERT_TRUE(d.Abre());
        // The drawn bill offers 2, 7 and 8 from state 0, and its due date can still be edited.
        EXPECT_EQ(d.nEstado(), 0);
        EXPECT_TRUE(d.lGirado());
        EXPECT_TRUE(d.VencimientoEditable());
        EXPECT_FALSE(d.HayHistoria());
        EXPECT_EQ(EstadosPosibles(d.nTipo(), d.lComercial(), d.lGirado(), d.nEstado()), (Vi{2, 7, 8}));
        // The checks before the effect is touched.
        EleccionEstado e{0, 0, k1Abril, 0, ""};
        EXPECT_FALSE(d.NuevoEstado(e));
        EXPECT_EQ(ui.last(), ansi(u8"Error en creación de estado por no indicarse nuevo estado"));
        e = {7, 0, kEmptyDay, 1, "5720000001"};
        EXPECT_FALSE(d.NuevoEstado(e));
        EXPECT_EQ(ui.last(), ansi(u8"Error en creación de estado por ser la fecha inválida"));
        e = {7, 0, k1Abril, 1, ""};
        EXPECT_FALSE(d.NuevoEstado(e));
        EXPECT_EQ(ui.last(), ansi(u8"Error en creación de estado por no encontrarse la cuenta contable del banco"));
        EXPECT_EQ(estado(id), 0);

        // State changes are saved at once, without waiting for Acepta, and the page row follows
        // them.
        ASSERT_TRUE(d.NuevoEstado({2, 0, k1Abril, 0, ""}));
        ASSERT_TRUE(d.NuevoEstado({3, 2, k1Abril, 0, ""}));
        EXPECT_EQ(d.nEstado(), 3);
        EXPECT_EQ(p.oRSMain.FieldGet("ESTADOID").asInteger(), 3);
        EXPECT_TRUE(d.HayHistoria());
        EXPECT_TRUE(d.VencimientoEditable());
        // Acepta saves the hold-back flag, the due date and the note.
        ASSERT_TRUE(d.Acepta(true, dayNumber(2024, 6, 30), "Llamar antes"));
    }
    // Closing the dialog kept both the saved states and the fields.
    EXPECT_EQ(estado(id), 3);  // nothing took the states back
    EXPECT_EQ(valor("SELECT Retenido FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asLogical(), true);
    EXPECT_EQ(valor("SELECT FecVencim FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asDay(), dayNumber(2024, 6, 30));
    EXPECT_EQ(p.oRSMain.FieldGet("FECVENCIM").asDay(), dayNumber(2024, 6, 30));
    EXPECT_TRUE(p.oRSMain.FieldGet("RETENIDO").asLogical());
    const std::int64_t asiento = entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(id)});
    // The note is stored against the item's accounting entry.
    EXPECT_EQ(srv.RecuperaNota(asiento).text("Nota"), "Llamar antes");

    // Collected at a bank: the payment date shows; past 'Aceptado' the due
    // date stays as stored; the undo clears the payment date again.
    EdicionEfecto d(srv, p.oRSMain, 1);
    ASSERT_TRUE(d.Abre());
    EXPECT_EQ(d.cNota, "Llamar antes");
    // Bank 1 and its ledger account, so the collection can post.
    ASSERT_TRUE(d.NuevoEstado({7, 3, k2Mayo, 1, "5720000001"})) << ui.last();
    EXPECT_EQ(d.dFecPago(), k2Mayo);
    EXPECT_EQ(p.oRSMain.FieldGet("FECPAGO").asDay(), k2Mayo);
    // Once collected the due date is no longer editable and no further state can be added.
    EXPECT_FALSE(d.VencimientoEditable());
    EXPECT_EQ(d.PuedeNuevoEstado(),
              ansi(u8"No es posible añadir ningún estado más a este efecto. Si quiere renegociarlo utilice la opción "
                   u8"de fusión de efectos."));
    // The new due date is not saved, since the field is locked after collection; the stored
    // 30-06-2024 stays.
    ASSERT_TRUE(d.Acepta(false, dayNumber(2024, 12, 1), "Llamar antes"));
    EXPECT_EQ(valor("SELECT FecVencim FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asDay(), dayNumber(2024, 6, 30));
    // Undoing the collection goes back to 3 and clears the payment date in the dialog.
    ASSERT_TRUE(d.BorraUltimoEstado());
    EXPECT_EQ(d.nEstado(), 3);
    EXPECT_EQ(d.dFecPago(), kEmptyDay);
    EXPECT_EQ(estado(id), 3);
}

// The merge ---------------------------------------------------------------------------------------------

TEST_F(PaginasCartera, MergeTotalInstalmentsAndEnabling) {
    FusionCartera f(srv);
    // Selects the list entry whose code is the method's id, then recomputes the total and the
    // instalments.
    auto forma = [&](std::int64_t id) {
        for (std::size_t i = 0; i < f.aFormas.size(); ++i)
            if (codigoDeItem(f.aFormas[i]) == id) f.nForma = static_cast<int>(i);
        f.Calcula();
    };
    f.dFecha = k2Mayo;
    f.nTotal = 0;
    // With no items loaded, the total is just the 100 of extra income.
    f.nIngresos = 100;
    struct Caso {
        std::int64_t forma;
        double contado;
        std::vector<double> importes;
    } casos[] = {{51, 0, {33.34, 33.34, 33.32}}, {52, 0, {50, 50, 0}}, {53, 0, {100, 0, 0}},
                 {54, 10, {45, 45, 0}},           {55, 0, {0, 0, 0}}};
    for (const Caso& c : casos) {
        forma(c.forma);
        EXPECT_EQ(f.nTotal, 100);
        EXPECT_EQ(f.oVtos.contado, c.contado) << c.forma;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.oVtos.importe[i], c.importes[i]) << c.forma << " " << i;
    }
    forma(54);
    // The instalments fall 30 and 60 days after the merge date, following the method's offset and
    // interval.
    EXPECT_EQ(f.oVtos.fecha[0], k2Mayo + 30);
    EXPECT_EQ(f.oVtos.fecha[1], k2Mayo + 60);
    EXPECT_FALSE(f.Comprueba());
    forma(55);
    // With no instalments the amounts add up to 0 against a total of 100, so the check fails.
    EXPECT_EQ(f.Comprueba(), ansi(u8"No coinciden los importes por vencimientos y contado con el total de efectos "
                                  u8"fusionados más sus gastos."));
    // Typed by hand it adds up.
    f.oVtos.importe[0] = 100;
    f.oVtos.fecha[0] = k2Mayo;
    EXPECT_FALSE(f.Comprueba());
    // No customer yet: "Aceptar" stays off.
    EXPECT_FALSE(f.PuedeAceptar());
}

TEST_F(PaginasCartera, MergeOfAReturnedItemFromTheCustomersCode) {
    // The item is walked to returned (6), the state a merge takes it from.
    const std::int64_t id = efecto("4300000001", 80);
    {
        TEfecto e(srv, id);
        ASSERT_TRUE(e.NuevoEstado(1, 0, k1Abril)) << e.cError;
        ASSERT_TRUE(e.NuevoEstado(4, 1, k1Abril)) << e.cError;
        ASSERT_TRUE(e.NuevoEstado(6, 4, k1Abril)) << e.cError;
    }
    FusionCartera f(srv);
    f.dFecha = k2Mayo;
    // An unknown third-party code finds no customer and sets no account.
    EXPECT_FALSE(f.BuscaCliente("999", false));
    EXPECT_TRUE(f.cCuenta.empty());
    // Code 8 finds the customer and loads its single returned item.
    ASSERT_TRUE(f.BuscaCliente("8", false));
    EXPECT_EQ(f.cCuenta, "4300000001");
    EXPECT_EQ(f.cNombre, "Cliente Uno");
    ASSERT_EQ(f.oRSEfectos.RecCount(), 1);
    // The 20 of income plus the 80 item make 100, split by method 52 into two instalments of 50.
    f.nIngresos = 20;
    f.nForma = 0;
    while (codigoDeItem(f.aFormas[static_cast<std::size_t>(f.nForma)]) != 52) ++f.nForma;
    f.Calcula();
    EXPECT_EQ(f.nTotal, 100);
    EXPECT_TRUE(f.PuedeAceptar());
    // CambiaEstado toggles whether the current item is in the merge; without it the total is only
    // the 20 of income and the merge cannot be accepted.
    f.CambiaEstado();  // left out
    EXPECT_EQ(f.nTotal, 20);
    EXPECT_FALSE(f.PuedeAceptar());
    f.CambiaEstado();
    ASSERT_FALSE(f.Comprueba());
    // The item ends merged (9). The entry debits the customer for each instalment, credits
    // 7620000000 with the income and credits the item's 4317000000 holding account.
    ASSERT_TRUE(f.Fusiona()) << srv.cErrorMsg;
    EXPECT_EQ(estado(id), 9);
    const std::int64_t fusion = entero("SELECT MAX(Asiento) FROM Apuntes");
    EXPECT_EQ(lineas(fusion), (Vs{"D 4300000001 50.00", "D 4300000001 50.00", "H 7620000000 20.00",
                                  "H 4317000000 80.00"}));
}

// Remittances ------------------------------------------------------------------------------------------

class RemesasPagina : public PaginasCartera {
protected:
    // Adds a second bank, and also makes third party 8 a supplier on 4000000001 so that payment
    // remittances can be made.
    void SetUp() override {
        PaginasCartera::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db().ExecuteScript(
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(2, 'Banco Dos', 'ES91', '2100', '0418', '45', '0200051333', '5720000001');"
            "UPDATE Terceros SET Proveedor = 1, CuentaProveedor = '4000000001' WHERE Codigo = 8;"));
    }
    // The newest remittance, the one NuevaRemesa just made.
    std::int64_t ultima() { return entero("SELECT MAX(RemesaID) FROM Remesas"); }
    // Makes two items of 100 and 200 for third party 8 with the given payment method, then a
    // remittance of the given operation from bank 1.
    std::int64_t remesa(int operacion, const std::string& cuenta, std::int64_t fpago) {
        for (double i : {100.0, 200.0}) {
            const std::int64_t id = efecto(cuenta, i, fpago, 1);
            db().Execute("UPDATE Apuntes SET TerceroID = 8 WHERE ID = ?", {Value::integer(id)});
        }
        EXPECT_GT(srv.NuevaRemesa(operacion, k1Abril, 1), 0);
        return ultima();
    }
};

TEST_F(RemesasPagina, ControlsAndStepsByOperationAndState) {
    struct Caso {
        int operacion, estado;
        std::optional<DialogoPaso> dialogo;
        std::string titulo;
    } casos[] = {
        {1, 2, DialogoPaso::CobroGC, ansi(u8"Cobro de efectos comerciales en gestión de cobro")},
        {2, 2, DialogoPaso::CobroDto, "Descuento de efectos comerciales"},
        {3, 2, DialogoPaso::VencerDto, ansi(u8"Gestión de pago por Confirming")},
        {4, 2, DialogoPaso::VencerDto, "Carta de pago de recibos"},
        {5, 2, DialogoPaso::VencerDto, "Carta de orden de pago por transferencia"},
        {1, 3, DialogoPaso::VencerGC, ansi(u8"Vencimiento de efectos comerciales en gestión de cobro")},
        {2, 3, DialogoPaso::VencerDto, "Vencimiento de efectos descontados"},
        {4, 3, DialogoPaso::VencerGC, ansi(u8"Vencimiento de efectos comerciales en gestión de cobro")},
        {5, 3, std::nullopt, ""},
        {1, 1, std::nullopt, ""},
    };
    const std::int64_t cobro = remesa(1, "4300000001", 6);
    const std::int64_t pago = remesa(5, "4000000001", 2);
    for (const Caso& c : casos) {
        const std::int64_t id = c.operacion <= 2 ? cobro : pago;
        // The dates decide the state: no sent date is state 1, a sent date is 2, and a collected
        // date as well is 3.
        db().Execute("UPDATE Remesas SET Operacion = ?, FecEnviada = ?, FecCobrada = ? WHERE RemesaID = ?",
                     {Value::integer(c.operacion), c.estado >= 2 ? Value::date(k2Mayo) : Value(),
                      c.estado >= 3 ? Value::date(k2Mayo) : Value(), Value::integer(id)});
        EdicionRemesa e(srv, id);
        ASSERT_TRUE(e.Abre());
        ASSERT_EQ(e.nEstado(), c.estado);
        const PasoRemesa p = e.Paso();
        EXPECT_EQ(p.dialogo, c.dialogo) << c.operacion << "/" << c.estado;
        EXPECT_EQ(p.cTitulo, c.titulo);
        // Flags can be changed in state 1, and for operations 1 and 2 also from state 3 on.
        EXPECT_EQ(e.FlagsEditables(), c.estado == 1 || (c.operacion <= 2 && c.estado >= 3));
        EXPECT_EQ(e.FechaBancoEditables(), c.estado == 1);
        EXPECT_EQ(e.ApunteActivo(), c.estado > 2);
        EXPECT_EQ(e.DocumentoActivo(), c.estado > 1);
    }
    // The gross amount less both charges: 300 − 12.5 − 3.01 = 284.49.
    EXPECT_EQ(TotalIngresado(300, 12.5, 3.01), 284.49);
    ui.answers = {false};
    // A base of 0 asks a question; answered no, the collection is refused. With a base of 10 no
    // question is asked.
    EXPECT_FALSE(ConfirmaCobroGC({k2Mayo, 0, "F1"}));
    EXPECT_EQ(ui.last(), ansi(u8"Si deja el campo 'Base imponible' en blanco significa que la operación no ha tenido "
                              u8"ningún gasto para la empresa.\r\n\r\n¿Desea continuar?"));
    EXPECT_TRUE(ConfirmaCobroGC({k2Mayo, 10, "F1"}));
    // The discount step asks twice here, and the second answer, no, refuses it; that makes three
    // messages with the first question from ConfirmaCobroGC.
    ui.answers = {true, false};
    EXPECT_FALSE(ConfirmaCobroDto({k2Mayo, 0, "", 0, 0}));
    EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(RemesasPagina, TransferPaidAndExpiredInOneStep) {
    const std::int64_t id = remesa(5, "4000000001", 2);
    // Sent first, so the editor opens in state 2.
    ASSERT_TRUE(srv.CargaRemesa(id)->Enviar(k2Mayo));
    EdicionRemesa e(srv, id);
    ASSERT_TRUE(e.Abre());
    ASSERT_EQ(e.nEstado(), 2);
    EXPECT_FALSE(e.FlagsEditables());
    EXPECT_FALSE(e.CambiaFlag());
    EXPECT_EQ(e.TotalIncluido(), 300);
    std::string titulo;
    double total = 0;
    // The step callback records the title and amount it is shown and returns data with a charge of
    // 1.5.
    auto pide = [&](DialogoPaso, const std::string& t, double importe) -> std::optional<DatosPaso> {
        titulo = t;
        total = importe;
        return DatosPaso{k2Mayo, 0, "", 0, 1.5};
    };
    // Cancelled by the step dialog first.
    ui.answers = {true};
    // The confirmation is answered yes, but the step dialog returns nothing, so the change is
    // cancelled and the state stays 2.
    EXPECT_FALSE(e.SubeEstado("", k2Mayo, 1, [](DialogoPaso, const std::string&, double) {
        return std::optional<DatosPaso>();
    }));
    EXPECT_EQ(ui.messages.back().text, "Proceso cancelado por el usuario");
    EXPECT_EQ(ui.messages.back().title, "Error en cambio de estado de Remesa");
    EXPECT_EQ(e.nEstado(), 2);

    ui.answers = {true};
    ASSERT_TRUE(e.SubeEstado("", k2Mayo, 1, pide)) << ui.last();
    // The confirmation is the second-last message and the success notice the last.
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
              ansi(u8"Este proceso pasará inmediatamente la remesa a estado Pagada.\r\n\r\n¿Desea continuar?"));
    EXPECT_EQ(ui.last(), ansi(u8"Remesa traspasada a estado Pagada con éxito."));
    EXPECT_EQ(titulo, "Carta de orden de pago por transferencia");
    EXPECT_EQ(total, 300);
    // A transfer goes from sent straight to Pagada (4), and both of its lines become paid (state
    // 7).
    EXPECT_EQ(e.nEstado(), 4);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE RemesaID = ? AND EstadoID = 7", {Value::integer(id)}), 2);
    EXPECT_FALSE(e.PuedeSubir());
}

TEST_F(RemesasPagina, ABankChangedBeforeSendingIsTheOneStored) {
    const std::int64_t id = remesa(1, "4300000001", 6);
    EdicionRemesa e(srv, id);
    ASSERT_TRUE(e.Abre());
    // Both banks are offered, and the stored bank 1 is at index 0.
    ASSERT_EQ(e.aBancos.size(), 2u);
    EXPECT_EQ(e.BancoActual(), 0);
    EXPECT_TRUE(e.FlagsEditables());
    // Every item left out: refused before anything is saved.
    DataSet* ds = e.Remesa().oEfectos();
    // Each CambiaFlag takes the current item out; the loop leaves every item out.
    for (ds->GoTop(); !ds->Eof(); ds->Skip()) ASSERT_TRUE(e.CambiaFlag());
    EXPECT_EQ(e.TotalIncluido(), 0);
    ui.answers = {true};
    // With nothing included, sending with bank 2 is refused before anything is saved: the bank
    // stays 1 and both lines stay in the remittance.
    EXPECT_FALSE(e.SubeEstado("Nota", k2Mayo, 2, {}));
    EXPECT_EQ(ui.messages.back().title, ansi(u8"Error de validación"));
    EXPECT_EQ(entero("SELECT BancoID FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}), 1);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE RemesaID = ?", {Value::integer(id)}), 2);
    EXPECT_FALSE(e.PuedeCerrar());

    ds->GoTop();
    ASSERT_TRUE(e.CambiaFlag());
    // Including the first item again gives a total of 100.
    EXPECT_EQ(e.TotalIncluido(), 100);
    ui.answers = {true};
    ASSERT_TRUE(e.SubeEstado("Nota", k2Mayo, 2, {})) << ui.last();
    EXPECT_EQ(ui.last(), ansi(u8"Remesa traspasada a estado Enviada con éxito."));
    // Sending saves the bank chosen in the dialog and the note, and releases the line that was
    // left out.
    EXPECT_EQ(entero("SELECT BancoID FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}), 2);
    EXPECT_EQ(valor("SELECT Observ FROM Remesas WHERE RemesaID = ?", {Value::integer(id)}).asText(), "Nota");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE RemesaID = ?", {Value::integer(id)}), 1);
    EXPECT_EQ(e.nEstado(), 2);
    EXPECT_TRUE(e.PuedeCerrar());
}

TEST_F(RemesasPagina, PageDeletesOnlyUnsentRemittancesAndTellsAMissingBank) {
    const std::int64_t creada = remesa(1, "4300000001", 6);
    const std::int64_t enviada = remesa(5, "4000000001", 2);
    ASSERT_TRUE(srv.CargaRemesa(enviada)->Enviar(k2Mayo));
    ListaRemesas l(srv);
    // The page offers five operations.
    EXPECT_EQ(l.aOperaciones.size(), 5u);
    l.nOperacion = 5;
    l.Carga();
    ASSERT_EQ(l.oRSMain.RecCount(), 1);
    EXPECT_EQ(l.NombreBanco(l.oRSMain.FieldGet("BANCOID").asInteger()), "Banco Uno");
    // A sent remittance cannot be deleted.
    EXPECT_FALSE(l.Suprime());
    EXPECT_EQ(ui.last(), ansi(u8"Sólo se puede suprimir remesas que aún no hayan sido enviadas"));

    l.nOperacion = 1;
    l.Carga();
    ASSERT_EQ(l.RemesaId(), creada);
    // With no answer queued the deletion is declined.
    EXPECT_FALSE(l.Suprime());  // answered no
    ui.answers = {true};
    ASSERT_TRUE(l.Suprime());
    EXPECT_EQ(ui.last(), "Remesa borrada correctamente");
    EXPECT_EQ(l.oRSMain.RecCount(), 0);
    // Deleting releases the remittance's receivable lines.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE RemesaID IS NOT NULL AND Cuenta LIKE '43%'"), 0);

    // Created again, then its bank goes.
    l.Nueva(1, k1Abril, 1, kEmptyDay, kEmptyDay, kEmptyDay, kEmptyDay);
    EXPECT_EQ(ui.last(), ansi(u8"Remesa creada con éxito. Se han asignado un total de 2 efectos a la remesa."));
    EXPECT_EQ(l.oRSMain.RecCount(), 1);
    l.Nueva(1, k1Abril, 1, kEmptyDay, kEmptyDay, kEmptyDay, kEmptyDay);
    EXPECT_EQ(ui.last(), ansi(u8"No se pudo crear la remesa por no poder asignar ningún efecto."));
    // Without bank 1 the editor will not open, and it says which bank is missing.
    db().Execute("DELETE FROM Bancos WHERE Codigo = 1");
    EdicionRemesa e(srv, l.RemesaId());
    EXPECT_FALSE(e.Abre());
    EXPECT_EQ(ui.last(), ansi(u8"No se encontró el banco 1"));
    EXPECT_EQ(ui.messages.back().title, ansi(u8"Edición de remesa"));

    // A report of the page's list, with no option given, fits on one page.
    std::unique_ptr<TReport> rep = l.Informe(std::nullopt);
    ASSERT_TRUE(rep);
    const ReportDocument& doc = rep->layout();
    EXPECT_EQ(doc.pages.size(), 1u);
}

// The portfolio report -------------------------------------------------------------------------------

TEST(InformeCarteraOpciones, TicksToFiltersAndTitles) {
    OpcionesCartera o;
    o.aTipos = {"Letra de cambio", "Transferencia", "Recibo"};
    o.aEstados = {"Por asignar", "Por gestionar", "Cobrado/Pagado"};
    o.dFecIni = o.dVtoIni = dayNumber(2024, 1, 1);
    o.dFecFin = o.dVtoFin = dayNumber(2024, 12, 31);
    for (const std::vector<bool>& marcas : {std::vector<bool>{false, false, false}, std::vector<bool>{true, true, true}}) {
        o.aTiposMarca = o.aEstadosMarca = marcas;
        EXPECT_TRUE(o.Criterios().tiposEfecto.empty());
        EXPECT_TRUE(o.Criterios().estados.empty());
        EXPECT_EQ(o.Titulos()[4], "EFECTOS: todos");
        EXPECT_EQ(o.Titulos()[5], "ESTADOS: todos");
    }
    o.aTiposMarca = {true, false, true};
    o.aEstadosMarca = {false, true, false};
    // Types are numbered from 1 (list indexes 0 and 2 give 1 and 3), and states from 0 (index 1
    // gives state 1).
    EXPECT_EQ(o.Criterios().tiposEfecto, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(o.Criterios().estados, (std::vector<std::int64_t>{1}));
    const Vs t = o.Titulos();
    EXPECT_EQ(t, (Vs{"", "*** CARTERA DE EFECTOS A COBRAR ***", " ",
                     "Vencimiento: 01-01-2024--31-12-2024 # Fecha factura: 01-01-2024--31-12-2024",
                     "EFECTOS: Letra de cambio, Recibo", "ESTADOS: Por gestionar"}));
    // Type 2 changes the heading to payables; the invoice date range now starts on 01-03-2024.
    o.nTipo = 2;
    o.dFecIni = dayNumber(2024, 3, 1);
    struct {
        bool retenidos, pagados;
        const char8_t* cola;
    } colas[] = {{true, true, u8" (sólo retenidos e incluidos pagados)"},
                 {true, false, u8" (sólo retenidos)"},
                 {false, true, u8" (incluidos pagados)"},
                 {false, false, u8""}};
    // The held-back-only and include-paid options each add a tail to the date line, and both also
    // reach the query criteria.
    for (const auto& c : colas) {
        o.lRetenidos = c.retenidos;
        o.lPagados = c.pagados;
        EXPECT_EQ(o.Titulos()[3], "Vencimiento: 01-01-2024--31-12-2024 # Fecha factura: 01-03-2024--31-12-2024" +
                                      ansi(c.cola));
        EXPECT_EQ(o.Criterios().soloRetenidos, c.retenidos);
        EXPECT_EQ(o.Criterios().incluirPagados, c.pagados);
    }
    EXPECT_EQ(o.Titulos()[1], "*** CARTERA DE EFECTOS A PAGAR ***");
}

TEST_F(PaginasCartera, ReportSubtotalsByPaymentMethodFromPageFive) {
    efecto("4300000001", 100, 6);
    efecto("4300000001", 50, 2);
    efecto("4300000001", 25, 6);
    OpcionesCartera o;
    o.aTipos = srv.ArrayTipoEfectos(false);
    o.aEstados = srv.ArrayEstadoEfectos(false);
    o.aTiposMarca.assign(o.aTipos.size(), true);
    o.aEstadosMarca.assign(o.aEstados.size(), true);
    // Subtotal option 2 groups the rows by payment method.
    o.nSubtotal = 2;
    std::unique_ptr<DataSet> filas = srv.ListadoCartera(o.Criterios());
    ASSERT_EQ(filas->RecCount(), 3);
    // The report starts numbering at page 5.
    std::unique_ptr<TReport> rep = informeCartera(*filas, o, ReportCompany{"Demo", "B1", 2024}, false, 5);
    const ReportDocument& doc = rep->layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    std::string todo;
    // The texts of every item on the page, joined with "|", so the checks below can search and
    // compare positions.
    for (const ReportItem& i : doc.pages[0].items) todo += i.text + "|";
    EXPECT_NE(todo.find("Forma: Transferencia"), std::string::npos) << todo;
    EXPECT_NE(todo.find("Forma: Recibo domiciliado"), std::string::npos);
    // In payment-method id order: transfers (2) before direct debits (6).
    EXPECT_LT(todo.find("Forma: Transferencia"), todo.find("Forma: Recibo domiciliado"));
    EXPECT_NE(todo.find(ansi(u8"Página: 5")), std::string::npos) << todo;
    EXPECT_EQ(doc.pages[0].number, 5);
}

}  // namespace
