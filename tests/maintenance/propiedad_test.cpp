// Closing a year and undoing it leaves nothing behind. A company is
// generated from a seed: a year 2022 of random entries and invoices (issued
// and received, some under the cash-basis regime, part of them collected)
// regularized and closed, then a year 2023 of the same kind with collections
// of the older invoices. Regularizing 2023, closing it, undoing the close and
// undoing the regularization must give back Apuntes, Saldos, CriterioCaja
// and Config (all but the entry counter, which only moves on) exactly as
// they were; in between, the close must have brought every account to zero
// and opened 2024 with the closing entry reversed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/round.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "yearend_fixture.h"

using namespace tallyra;

namespace {

using Linea = TAsientoContable::Linea;

const char* const kCliente = "4300000001";
const char* const kProveedor = "4000000001";
const char* const kBanco = "5720000001";
const char* const kCuentas[] = {kBanco, "5700000000", "6290000000", "6000000000", "7000000000", "7590000000",
                                "1000000000", "2130000000"};

class PropiedadCierreTest : public test::YearEndTest {
protected:
    void SetUp() override {
        YearEndTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db().ExecuteScript(
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
            "('4000000001', 'Proveedor', 'H'), ('4300000001', 'Cliente', 'D'), ('5720000001', 'Banco', 'D'), "
            "('5700000000', 'Caja', 'D'), ('7590000000', 'Otros ingresos', 'H'), ('2130000000', 'Maquinaria', 'D');"
            "INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor) VALUES (7, 'Proveedor', 1, '4000000001');"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente', 1, '4300000001');"
            "INSERT INTO Diarios (Codigo, Nombre) VALUES ('4', 'Caja');"
            "INSERT INTO Etiquetas (Nombre) VALUES ('BANCO');"));
    }

    static double importe(std::mt19937_64& g) { return static_cast<double>(1 + g() % 500000) / 100; }
    static std::int32_t fecha(std::mt19937_64& g, int anio) {
        return dayNumber(anio, static_cast<int>(1 + g() % 12), static_cast<int>(1 + g() % 28));
    }

    // A balanced entry of two to five lines on any account, some amounts
    // with a third decimal that the cents take away.
    void asientoAleatorio(std::mt19937_64& g, int anio) {
        auto a = srv.NuevoAsiento();
        a->dFecha = fecha(g, anio);
        a->cDiario = g() % 3 ? "1" : "4";
        std::int64_t total = 0;
        const int debes = 1 + static_cast<int>(g() % 3);
        for (int i = 0; i < debes; ++i) {
            const double x = importe(g);
            total += toCents(x);
            a->AddLinea({kCuentas[g() % std::size(kCuentas)], "Apunte", "D", x + (g() % 2 ? 0.004 : 0)});
        }
        a->AddLinea({kCuentas[g() % std::size(kCuentas)], "Apunte", "H", fromCents(total)});
        if (g() % 5 == 0) a->aEtiquet = {"BANCO"};
        ASSERT_TRUE(a->GrabaAsiento()) << a->cError;
    }

    // An invoice of one or two VAT lines, paid at once or in one instalment;
    // answers its entry number and total when it is an issued cash-basis one.
    void facturaAleatoria(std::mt19937_64& g, int anio, int numero) {
        auto f = srv.NuevaFactura();
        const bool emitida = g() % 2;
        f->cTipo = emitida ? "R" : "S";
        f->cDocum = "F-" + std::to_string(anio) + "-" + std::to_string(numero);
        f->nSujeto = emitida ? 8 : 7;
        f->cCtaSujeto = emitida ? kCliente : kProveedor;
        f->cConcepto = "Factura " + f->cDocum;
        f->nFPagoID = 1;
        f->lCriterCaja = emitida && g() % 2 == 0;
        f->dFecha = fecha(g, anio);
        f->dFechaOp = f->dFecha;
        f->cTrasCta1 = emitida ? "7000000000" : "6000000000";
        const std::int64_t tipos[2][2] = {{6, 7}, {1, 2}};
        const double tasas[2] = {21, 10};
        std::int64_t bases = 0, total = 0;
        const int n = 1 + static_cast<int>(g() % 2);
        for (int i = 0; i < n; ++i) {
            const int t = static_cast<int>(g() % 2);
            const double base = importe(g);
            const double iva = Round(base * tasas[t] / 100, 2);
            (i == 0 ? f->nCodIva1 : f->nCodIva2) = tipos[emitida][t];
            (i == 0 ? f->nBase1 : f->nBase2) = base;
            (i == 0 ? f->nIva1 : f->nIva2) = iva;
            bases += toCents(base);
            total += toCents(base) + toCents(iva);
        }
        f->nTrasImp1 = fromCents(bases);
        if (g() % 2) {
            f->nContado = fromCents(total);
        } else {
            f->nPago1 = fromCents(total);
            f->dVto1 = f->dFecha + 30;
        }
        std::string m;
        ASSERT_TRUE(f->ValidaFactura(m)) << m;
        ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
        if (f->lCriterCaja) cobrables[f->nAsiento] = total;
    }

    // A collection of part of a cash-basis invoice: its VAT counts as paid.
    void cobroAleatorio(std::mt19937_64& g, int anio) {
        auto it = std::next(cobrables.begin(), static_cast<long>(g() % cobrables.size()));
        const double x = fromCents(std::max<std::int64_t>(1, it->second * static_cast<std::int64_t>(1 + g() % 60) / 100));
        auto a = srv.NuevoAsiento();
        a->dFecha = fecha(g, anio);
        a->AddLinea({kBanco, "Cobro", "D", x});
        a->AddLinea({kCliente, "Cobro", "H", x, 0, kEmptyDay, kEmptyDay, it->first});
        ASSERT_TRUE(a->GrabaAsiento()) << a->cError;
    }

    void anio(std::mt19937_64& g, int y, int pasos) {
        for (int i = 0; i < pasos; ++i) {
            const int accion = static_cast<int>(g() % 10);
            if (accion < 5)
                asientoAleatorio(g, y);
            else if (accion < 8 || cobrables.empty())
                facturaAleatoria(g, y, i);
            else
                cobroAleatorio(g, y);
            if (HasFatalFailure()) return;
        }
    }

    // Every account's balance of a year (all journals), in cents, without zeros.
    std::map<std::string, std::int64_t> saldos(int y) {
        std::map<std::string, std::int64_t> out;
        auto b = srv.BalComprobacion(y, 12, false, false);
        for (b->GoTop(); !b->Eof(); b->Skip()) {
            const std::int64_t s = toCents(b->FieldGet("DEBE").asNumber()) - toCents(b->FieldGet("HABER").asNumber());
            if (s != 0) out[b->FieldGet("CUENTA").asText()] = s;
        }
        return out;
    }

    void corre(std::uint64_t semilla) {
        SCOPED_TRACE("semilla " + std::to_string(semilla));
        std::mt19937_64 g(semilla);
        periodo(2022);
        anio(g, 2022, 60);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(srv.Regulariza(dayNumber(2022, 12, 31), "1290000000", "Regularizacion 2022")) << srv.cErrorMsg;
        ASSERT_TRUE(srv.Cierra("Cierre 2022", "Apertura 2023")) << srv.cErrorMsg;
        ASSERT_EQ(srv.Periodo(), 2023);
        anio(g, 2023, 60);
        if (HasFatalFailure()) return;

        const test::Foto antes = foto();
        const std::int64_t contador = entero("SELECT AsientoID FROM Config");
        const std::map<std::string, std::int64_t> saldos2023 = saldos(2023);

        ASSERT_TRUE(srv.Regulariza(dayNumber(2023, 12, 31), "1290000000", "Regularizacion 2023")) << srv.cErrorMsg;
        ASSERT_TRUE(srv.Cierra("Cierre 2023", "Apertura 2024")) << srv.cErrorMsg;
        EXPECT_EQ(srv.Periodo(), 2024);
        // Closed: nothing left in 2023; the opening carries 2023's balances
        // after the regularization (groups 6 and 7 in the result account).
        EXPECT_TRUE(saldos(2023).empty());
        std::map<std::string, std::int64_t> esperado;
        std::int64_t resultado = 0;
        for (const auto& [cuenta, s] : saldos2023) {
            if (cuenta[0] == '6' || cuenta[0] == '7')
                resultado += s;
            else
                esperado[cuenta] += s;
        }
        if (resultado != 0) esperado["1290000000"] += resultado;
        std::erase_if(esperado, [](const auto& e) { return e.second == 0; });
        EXPECT_EQ(saldos(2024), esperado);
        EXPECT_GT(entero("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoPag = -1 AND FecPago = '2023-12-31'"), 0);

        ASSERT_TRUE(srv.AnulaCierre()) << srv.cErrorMsg;
        ASSERT_TRUE(srv.AnulaRegul()) << srv.cErrorMsg;
        const test::Foto despues = foto();
        for (const char* tabla : {"Apuntes", "Saldos", "CriterioCaja", "Config", "Facturas", "ApuntesEtiquetas"})
            EXPECT_EQ(despues.at(tabla), antes.at(tabla)) << tabla;
        EXPECT_GE(entero("SELECT AsientoID FROM Config"), contador);
        EXPECT_EQ(srv.Periodo(), 2023);
    }

    std::map<std::int64_t, std::int64_t> cobrables;  // issued cash-basis invoices and their totals in cents
};

TEST_F(PropiedadCierreTest, CloseAndUndoGiveTheBooksBack) {
    for (std::uint64_t semilla : {11u, 2024u}) {
        corre(semilla);
        if (HasFatalFailure()) return;
        // The next seed on a clean company (the deletion of every movement,
        // the only one that empties a closed year).
        ASSERT_TRUE(srv.BorraMovimientos()) << srv.cErrorMsg;
        cobrables.clear();
    }
}

}  // namespace
