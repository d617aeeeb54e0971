// Two copies of the program on one company: this test's program (A) loads
// something, a second program (B, another process on the same file) changes
// or deletes it, and A then saves what it loaded. Every save checks that what
// it replaces is still what it loaded and otherwise refuses, saying what
// changed: an entry, an asset's amortization rows, a remittance at each of
// its steps, an invoice's cash-basis payments; and every write that depends
// on the open year reads it as it stands when it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/activos.h"
#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "entries/editorasiento.h"
#include "entries/tasientocontable.h"
#include "invoices/pagoscaja.h"
#include "invoices/tfacturacontable.h"
#include "portfolio/tefectooper.h"
#include "portfolio/tremesa.h"
#include "services/cartera_fixture.h"
#include "test_support/child.h"
#include "test_support/libros.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

std::int32_t dia(int y, int m, int d) { return dayNumber(y, m, d); }

// The number before ':' and the amount after it in a role's argument.
std::int64_t numero(const std::string& arg) { return std::atoll(arg.c_str()); }
double importe(const std::string& arg) {
    const auto p = arg.find(':');
    return p == std::string::npos ? 0 : std::atof(arg.c_str() + p + 1);
}

// What the second program does; 0 when the write was taken, 1 when it was
// refused.
int segundo(const std::string& rol, const std::string& arg, Servicios& srv) {
    auto si = [](bool ok) { return ok ? 0 : 1; };
    const int anio = srv.Periodo();
    if (rol == "borra-asiento") return si(srv.BorraAsiento(numero(arg)));
    if (rol == "importe-asiento") {
        auto a = srv.CargaAsiento(numero(arg));
        for (Value& l : a->aApuntes.items()) l.items()[linea::IMPORTE] = Value::number(importe(arg));
        return si(a->GrabaAsiento());
    }
    if (rol == "dotacion") return si(srv.ActivoGeneraDotEj(dia(anio, 12, 31)));
    if (rol == "anula-dotacion") return si(srv.ActivoAnulaDotEj());
    if (rol == "cobra-remesa")
        return si(srv.CargaRemesa(numero(arg))->CobrarGestionCobro(dia(2024, 5, 2), importe(arg)));
    if (rol == "descuenta-remesa")
        return si(srv.CargaRemesa(numero(arg))->CobrarGestionDto(dia(2024, 5, 2), importe(arg), 0, 0));
    if (rol == "envia-remesa") return si(srv.CargaRemesa(numero(arg))->Enviar(dia(2024, 4, 2)));
    if (rol == "borra-remesa") return si(srv.CargaRemesa(numero(arg))->Suprimir());
    if (rol == "pago-caja")
        return si(srv.NuevoCriterioCaja(numero(arg), dia(2024, 6, 1), importe(arg)) ==
                  TContaServicios::ResultadoCaja::Grabado);
    if (rol == "anula-cierre") return si(srv.AnulaCierre());
    if (rol == "cierra")
        return si(srv.Regulariza(dia(anio, 12, 31), "1290000000", "Regularizacion") &&
                  srv.Cierra("Cierre", "Apertura"));
    return 3;
}

TEST(SegundoProgramaHijo, Hace) {
    const char* rol = std::getenv("TALLYRA_SEGUNDO_ROL");
    if (!rol) GTEST_SKIP() << "runs only as the second program of the tests of stale copies";
    setDataRoot(std::getenv("TALLYRA_SEGUNDO_RAIZ"));
    registraAsientoContable();
    registraFacturaContable();
    registraRemesas();
    registraCartera();
    ScopedRecordingInteraction callada;
    int r = 2;
    {
        Servicios srv;
        srv.lShowErrors = srv.lShowWarnings = srv.lShowInfo = false;
        if (srv.abre(std::getenv("TALLYRA_SEGUNDO_FICHERO"))) {
            const char* arg = std::getenv("TALLYRA_SEGUNDO_ARG");
            r = segundo(rol, arg ? arg : "", srv);
        }
    }
    std::fflush(stdout);
    _exit(r);
}

class SegundoPrograma : public CarteraTest {
protected:
    void SetUp() override {
        CarteraTest::SetUp();
        if (HasFatalFailure()) return;
        registraAsientoContable();
        registraFacturaContable();
        registraRemesas();
        registraCartera();
        fichero = srv.Fichero();
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Terceros SET BcoIban = 'ES76', BcoCod = '2077', BcoSuc = '0024', BcoDC = '00', "
            "BcoCta = '3102575766' WHERE Codigo = 8;"));
    }

    // B does `rol`: whether it took its write.
    bool otro(const std::string& rol, const std::string& arg = {}) {
        const pid_t pid = spawnChildTest("SegundoProgramaHijo.Hace", {{"TALLYRA_SEGUNDO_ROL", rol},
                                                                  {"TALLYRA_SEGUNDO_ARG", arg},
                                                                  {"TALLYRA_SEGUNDO_RAIZ", root.path().string()},
                                                                  {"TALLYRA_SEGUNDO_FICHERO", fichero}});
        const int r = waitChild(pid);
        EXPECT_TRUE(r == 0 || r == 1) << "the second program ended with " << r;
        return r == 0;
    }

    std::int64_t asiento(std::int32_t fecha, const char* debe, const char* haber, double cantidad) {
        auto a = srv.NuevoAsiento();
        a->dFecha = fecha;
        a->AddLinea({debe, "Apunte", "D", cantidad});
        a->AddLinea({haber, "Apunte", "H", cantidad});
        EXPECT_TRUE(a->GrabaAsiento()) << a->cError;
        return a->nAsiento;
    }

    // An issued invoice to the customer at 21 %, due in a month, not saved.
    std::shared_ptr<TFacturaContable> factura(const char* numero, std::int32_t fecha, double base, bool caja) {
        auto f = srv.NuevaFactura();
        f->cTipo = "R";
        f->cDocum = numero;
        f->nSujeto = 8;
        f->cCtaSujeto = "4300000001";
        f->cConcepto = std::string("N/ Factura ") + numero;
        f->dFecha = f->dFechaOp = fecha;
        f->cTrasCta1 = "7000000000";
        f->nTrasImp1 = f->nBase1 = base;
        f->nCodIva1 = 1;
        f->nIva1 = Round(base * 0.21, 2);
        f->nFPagoID = 1;
        f->nPago1 = Round(base * 1.21, 2);
        f->dVto1 = fecha + 30;
        f->lCriterCaja = caja;
        return f;
    }

    // A remittance of the operation over bills of the customer, sent when asked.
    std::int64_t remesa(int operacion, const std::vector<double>& importes, bool enviada) {
        for (double i : importes) {
            const std::int64_t id = efecto("4300000001", i, 6, 1);
            db().Execute("UPDATE Apuntes SET TerceroID = 8 WHERE ID = ?", {Value::integer(id)});
        }
        EXPECT_GT(srv.NuevaRemesa(operacion, k1Abril, 1), 0);
        const std::int64_t id = entero("SELECT MAX(RemesaID) FROM Remesas");
        if (enviada) {
            EXPECT_TRUE(srv.CargaRemesa(id)->Enviar(dia(2024, 4, 2))) << ui.last();
        }
        return id;
    }

    std::string fichero;
};

// Entries -------------------------------------------------------------------------------------

TEST_F(SegundoPrograma, AnEntryDeletedOrChangedByTheOtherProgramIsNotWrittenBack) {
    const std::int64_t n = asiento(dia(2024, 5, 10), "6000000000", "5720000001", 100);

    // The entry page has the entry open; B deletes it; A changes a line and accepts.
    EditorAsiento pagina(srv);
    ASSERT_TRUE(pagina.Edit(n));
    ASSERT_TRUE(otro("borra-asiento", std::to_string(n)));
    pagina.oRSMain.GoTop();
    pagina.oRSMain.FieldPut("DESCRIP", Value::text("Cambiada"));
    pagina.oRSMain.Update();
    pagina.LineaGrabada(0);
    EXPECT_EQ(pagina.Grabar("1", dia(2024, 5, 10), {}), EditorAsiento::Resultado::Fallo);
    EXPECT_NE(ui.last().find("asiento " + std::to_string(n)), std::string::npos) << ui.last();
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(n)}), 0);

    // Loaded by a process; B saves it again with another amount; A's save is refused.
    const std::int64_t m = asiento(dia(2024, 5, 11), "6000000000", "5720000001", 100);
    auto a = srv.CargaAsiento(m);
    ASSERT_TRUE(otro("importe-asiento", std::to_string(m) + ":150"));
    for (Value& l : a->aApuntes.items()) l.items()[linea::IMPORTE] = Value::number(120);
    EXPECT_FALSE(a->GrabaAsiento());
    EXPECT_NE(ui.last().find("asiento " + std::to_string(m)), std::string::npos) << ui.last();
    EXPECT_EQ(saldoLineas("6000000000"), 150);
    // Loaded again, the object saves.
    a = srv.CargaAsiento(m);
    for (Value& l : a->aApuntes.items()) l.items()[linea::IMPORTE] = Value::number(120);
    EXPECT_TRUE(a->GrabaAsiento()) << a->cError;
    EXPECT_TRUE(a->GrabaAsiento()) << a->cError;  // and again, being its own latest
    EXPECT_EQ(saldoLineas("6000000000"), 120);
    compruebaLibros(db());
}

// Assets -------------------------------------------------------------------------------------

TEST_F(SegundoPrograma, TheAssetDialogDoesNotWriteBackRowsTheOtherProgramPostedOrUnposted) {
    ASSERT_TRUE(db().ExecuteScript(
        "INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo, Metodo, Anios) "
        "VALUES (1, 'Torno', '2024-01-01', 3000, 5, 1, 3);"
        "INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (1, 2024, 1000, 365), "
        "(1, 2025, 1000, 365), (1, 2026, 1000, 365);"));
    auto tipos = srv.DatasetActivosTipo();
    auto guarda = [&](FichaActivo& f) {
        EXPECT_TRUE(db().BeginTrans());
        const bool ok = f.GuardaTabla(1);
        if (ok)
            db().CommitTrans();
        else
            db().RollBackTrans();
        return ok;
    };
    auto filas = [&] {
        return entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Activo = 1 AND Periodo = 2024");
    };

    // Loaded unposted; B posts the year; A's table would bring the row back unposted.
    FichaActivo a(srv, leeTiposActivo(*tipos));
    a.Carga(1, false);
    ASSERT_TRUE(otro("dotacion"));
    EXPECT_FALSE(guarda(a));
    EXPECT_NE(ui.last().find("activo 1"), std::string::npos) << ui.last();
    EXPECT_EQ(filas(), 1);
    EXPECT_GT(entero("SELECT Asiento FROM ActivosApuntes WHERE Activo = 1 AND Periodo = 2024"), 0);

    // Loaded posted; B undoes the year's posting; A's table would drop the row.
    FichaActivo b(srv, leeTiposActivo(*tipos));
    b.Carga(1, false);
    ASSERT_TRUE(otro("anula-dotacion"));
    EXPECT_FALSE(guarda(b));
    EXPECT_EQ(filas(), 1);
    EXPECT_EQ(entero("SELECT IFNULL(Asiento, 0) FROM ActivosApuntes WHERE Activo = 1 AND Periodo = 2024"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'M'"), 0);

    // Loaded as it stands, the table is saved.
    FichaActivo c(srv, leeTiposActivo(*tipos));
    c.Carga(1, false);
    EXPECT_TRUE(guarda(c)) << ui.last();
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Activo = 1"), 3);
}

// Remittances --------------------------------------------------------------------------------

TEST_F(SegundoPrograma, EachStepOfARemittanceChecksTheStateStoredWhenItRuns) {
    // A collection with 12.50 of charges, run by both.
    const std::int64_t cobro = remesa(1, {100, 200}, true);
    auto a = srv.CargaRemesa(cobro);
    ASSERT_EQ(a->nEstado(), 2);
    ASSERT_TRUE(otro("cobra-remesa", std::to_string(cobro) + ":12.50"));
    EXPECT_FALSE(a->CobrarGestionCobro(dia(2024, 5, 2), 12.50));
    EXPECT_NE(a->cError.find("remesa " + std::to_string(cobro)), std::string::npos) << a->cError;
    EXPECT_EQ(saldoLineas("6260000000"), 12.50);

    // A discount of 2,005.00, run by both.
    const std::int64_t descuento = remesa(2, {1000, 1005}, true);
    auto d = srv.CargaRemesa(descuento);
    ASSERT_TRUE(otro("descuenta-remesa", std::to_string(descuento) + ":2005"));
    EXPECT_FALSE(d->CobrarGestionDto(dia(2024, 5, 2), 2005, 0, 0));
    EXPECT_NE(d->cError.find("remesa " + std::to_string(descuento)), std::string::npos) << d->cError;
    EXPECT_EQ(saldoLineas("5208000000"), -2005);

    // Deleted from a copy loaded while it was still unsent.
    const std::int64_t enviada = remesa(1, {300, 301, 302}, false);
    auto s = srv.CargaRemesa(enviada);
    ASSERT_EQ(s->nEstado(), 1);
    ASSERT_TRUE(otro("envia-remesa", std::to_string(enviada)));
    EXPECT_FALSE(s->Suprimir());
    EXPECT_NE(s->cError.find("remesa " + std::to_string(enviada)), std::string::npos) << s->cError;
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Remesas WHERE RemesaID = ?", {Value::integer(enviada)}), 1);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE RemesaID = ? AND EstadoID = 4", {Value::integer(enviada)}),
              3);

    // Saved after the other program deleted it.
    const std::int64_t borrada = remesa(1, {400}, false);
    auto g = srv.CargaRemesa(borrada);
    ASSERT_TRUE(otro("borra-remesa", std::to_string(borrada)));
    g->cObserv = "Nota";
    EXPECT_FALSE(g->Grabar());
    EXPECT_NE(g->cError.find("remesa " + std::to_string(borrada)), std::string::npos) << g->cError;
}

// Cash-basis payments --------------------------------------------------------------------------

TEST_F(SegundoPrograma, ThePaymentsListSavesWhatItChangedAndKeepsTheOtherProgramsPayments) {
    auto f = factura("F-9", dia(2024, 5, 2), 1000, true);
    ASSERT_TRUE(f->GrabarFactura()) << ui.last();
    ASSERT_EQ(srv.NuevoCriterioCaja(f->nAsiento, dia(2024, 5, 20), 121), TContaServicios::ResultadoCaja::Grabado);

    PagosCriterioCaja lista(srv);
    ASSERT_TRUE(lista.Carga(f->nAsiento, "R"));
    ASSERT_EQ(lista.oRS.RecCount(), 1);
    // B records a payment of 500.00 meanwhile.
    ASSERT_TRUE(otro("pago-caja", std::to_string(f->nAsiento) + ":500"));
    // A adds one by hand and saves.
    ASSERT_TRUE(lista.oRS.Append());
    lista.oRS.FieldPut("AsientoFac", Value::integer(f->nAsiento));
    lista.oRS.FieldPut("AsientoPag", Value::integer(0));
    lista.oRS.FieldPut("CodIvaID", Value::integer(1));
    lista.oRS.FieldPut("FPagoID", Value::integer(1));
    lista.oRS.FieldPut("FecPago", Value::date(dia(2024, 6, 15)));
    lista.oRS.FieldPut("BasePago", Value::number(100));
    lista.oRS.FieldPut("IvaPago", Value::number(21));
    ASSERT_TRUE(lista.oRS.Update());
    lista.lModificado = true;
    EXPECT_TRUE(lista.Graba()) << ui.last();
    const Value n = Value::integer(f->nAsiento);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoFac = ?", {n}), 3);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoFac = ? AND ROUND(IvaPago * 100) = 8678", {n}),
              1);

    // A payment the other program changed after A loaded it is not written over.
    PagosCriterioCaja otraLista(srv);
    ASSERT_TRUE(otraLista.Carga(f->nAsiento, "R"));
    db().Execute("UPDATE CriterioCaja SET ChequeBancario = 'CH-1' WHERE AsientoFac = ? AND FecPago = '2024-05-20'",
                 {n});
    ASSERT_TRUE(otraLista.oRS.GoTop());
    otraLista.oRS.FieldPut("BasePago", Value::number(90));
    otraLista.oRS.FieldPut("IvaPago", Value::number(18.90));
    ASSERT_TRUE(otraLista.oRS.Update());
    otraLista.lModificado = true;
    EXPECT_FALSE(otraLista.Graba());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoFac = ? AND ChequeBancario = 'CH-1' AND "
                     "ROUND(BasePago * 100) = 10000",
                     {n}),
              1);
}

// The open year ---------------------------------------------------------------------------------

class SegundoProgramaCierre : public SegundoPrograma {
protected:
    void SetUp() override {
        SegundoPrograma::SetUp();
        if (HasFatalFailure()) return;
        asiento(dia(2024, 3, 1), "4300000001", "7000000000", 1000);
        asiento(dia(2024, 6, 1), "6000000000", "5720000001", 400);
    }
    std::int64_t lineas(const char* diario, int anio) {
        return entero("SELECT COUNT(*) FROM Apuntes WHERE Diario = ? AND substr(Fecha, 1, 4) = ?",
                      {Value::text(diario), Value::text(std::to_string(anio))});
    }
    std::int64_t periodoGuardado() { return entero("SELECT Periodo FROM Config"); }
};

TEST_F(SegundoProgramaCierre, ACloseOrItsUndoAfterTheOtherProgramMovedTheYearIsRefused) {
    ASSERT_TRUE(srv.Regulariza(dia(2024, 12, 31), "1290000000", "Regularizacion"));
    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura"));
    asiento(dia(2025, 2, 1), "4300000001", "7000000000", 300);
    ASSERT_TRUE(srv.Regulariza(dia(2025, 12, 31), "1290000000", "Regularizacion"));
    ASSERT_EQ(srv.Periodo(), 2025);

    // A is open on 2025; B undoes the close of 2024.
    ASSERT_TRUE(otro("anula-cierre"));
    ASSERT_EQ(periodoGuardado(), 2024);
    EXPECT_FALSE(srv.Cierra("Cierre", "Apertura"));
    EXPECT_NE(ui.last().find("2024"), std::string::npos) << ui.last();
    EXPECT_EQ(periodoGuardado(), 2024);
    EXPECT_EQ(lineas("C", 2025), 0);
    EXPECT_EQ(lineas("A", 2026), 0);
    EXPECT_EQ(srv.Periodo(), 2024);  // A now shows the year as it stands
    compruebaLibros(db());
}

TEST_F(SegundoProgramaCierre, AnEntryOrInvoiceOfTheYearTheOtherProgramClosedIsRefused) {
    ASSERT_EQ(srv.Periodo(), 2024);
    ASSERT_TRUE(otro("cierra"));
    ASSERT_EQ(periodoGuardado(), 2025);
    const std::int64_t antes = entero("SELECT COUNT(*) FROM Apuntes");

    // A, still showing 2024 open, saves an expense of 20-12-2024.
    auto a = srv.NuevoAsiento();
    a->dFecha = dia(2024, 12, 20);
    a->AddLinea({"6000000000", "Gasto", "D", 80});
    a->AddLinea({"5720000001", "Gasto", "H", 80});
    EXPECT_FALSE(a->GrabaAsiento());
    EXPECT_NE(ui.last().find("2024"), std::string::npos) << ui.last();

    EXPECT_FALSE(factura("F-10", dia(2024, 12, 20), 100, false)->GrabarFactura());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), antes);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Facturas WHERE NumDoc = 'F-10'"), 0);
    compruebaLibros(db());
}

}  // namespace
}  // namespace tallyra::test
