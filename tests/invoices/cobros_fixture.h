// A company file for the collections, cash-basis and withholdings tests:
// customers ACME SL (4300000001) and Beta SA (4300000002), a supplier
// (4000000001), the bank of 5720000000 with its account number, selectors
// that answer what the test says, and helpers that post open items (issued
// invoices, cash basis or not, or plain journal lines) and read tables back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/masterdata_fixture.h"
#include "services/services_fixture.h"

namespace tallyra::test {

inline const std::int32_t k1Marzo = dayNumber(2024, 3, 1);
inline const std::int32_t k15Abril = dayNumber(2024, 4, 15);

class CobrosTest : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        previos_ = setSelectores(&selector);
        srv.setUserReadOnly(false);
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Config SET Periodo = 2024, AsientoID = 40, DiarioFacEmi = '2', DiarioFacRec = '3', "
            "CtaCobPag = '5720000000', CtaGtosCobPag = '6260000000', CriterioCaja = 0;"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
            "('4300000001', 'ACME SL', 'D'), ('4300000002', 'Beta SA', 'D'), ('4000000001', 'Proveedor Uno', 'H');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Cliente, CuentaCliente) VALUES "
            "(8, 'ACME SL', 'B11111111', 1, '4300000001'), (9, 'Beta SA', 'B22222222', 1, '4300000002');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Proveedor, CuentaProveedor) VALUES "
            "(7, 'Proveedor Uno', 'B33333333', 1, '4000000001');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco Uno', 'ES76', '0049', '1500', '05', '1234567892', '5720000000');"));
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
    void TearDown() override {
        setSelectores(previos_);
        CompanyFileTest::TearDown();
    }

    // An issued invoice of 1,000.00 (826.45 + 21 %) due in one instalment,
    // described "N/ Factura Nº " + number + " de " + name; its entry number.
    std::int64_t factura(const std::string& numero, std::int64_t sujeto, const std::string& cuenta,
                         const std::string& nombre, bool criterioCaja, double base = 826.45, double iva = 173.55) {
        auto f = srv.NuevaFactura();
        f->cTipo = "R";
        f->cDocum = numero;
        f->nSujeto = sujeto;
        f->cCtaSujeto = cuenta;
        f->cConcepto = ansi(u8"N/ Factura Nº ") + numero + " de " + nombre;
        f->dFecha = k1Marzo;
        f->cTrasCta1 = "7000000000";
        f->nTrasImp1 = base;
        f->nCodIva1 = 1;
        f->nBase1 = base;
        f->nIva1 = iva;
        f->nFPagoID = 2;
        f->nPago1 = fromCents(toCents(base) + toCents(iva));
        f->dVto1 = dayNumber(2024, 3, 31);
        f->lCriterCaja = criterioCaja;
        EXPECT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
        return f->nAsiento;
    }

    // A plain entry: the item's line on `cuenta` and its counterpart.
    std::int64_t apunte(const std::string& cuenta, const std::string& tipo, double importe, const std::string& desc,
                        bool punteado = false) {
        auto a = srv.NuevoAsiento();
        a->dFecha = k1Marzo;
        a->lCheckReten = false;
        a->AddLinea({cuenta, desc, tipo, importe});
        a->AddLinea({tipo == "D" ? "7000000000" : "6000000000", desc, tipo == "D" ? "H" : "D", importe});
        EXPECT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
        if (punteado)
            db().Execute("UPDATE Apuntes SET Punteo = 1 WHERE Asiento = ? AND Cuenta = ?",
                         {Value::integer(a->nAsiento), Value::text(cuenta)});
        return a->nAsiento;
    }

    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }

    // Every row of a query as one text: values joined by "|", rows ended by a line break.
    std::string volcado(const std::string& sql, const Params& p = {}) {
        std::string out;
        for (const Row& r : db().QueryArray(sql, p)) {
            for (const Value& v : r) {
                const Value& d = v.deref();
                if (d.isText())
                    out += d.asText();
                else if (d.isDate())
                    out += toIso(d.asDay());
                else if (d.isLogical())
                    out += d.asLogical() ? "T" : "F";
                else if (d.isInteger())
                    out += std::to_string(d.asInteger());
                else if (d.isNumber()) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.2f", d.asNumber());
                    out += buf;
                }
                out += "|";
            }
            out += "\n";
        }
        return out;
    }

    int mostrados(const std::string& texto) const {
        int n = 0;
        for (const auto& m : ui.messages) n += m.text == texto;
        return n;
    }

    SelectorFalso selector;
    ScopedRecordingInteraction ui;

private:
    Selectores* previos_ = nullptr;
};

}  // namespace tallyra::test
