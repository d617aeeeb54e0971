// A company file for the portfolio: fiscal year 2024, customers, a debtor,
// a supplier, a bank with its ledger account and a customer third party,
// plus helpers that record an invoice's effect line and read back entries,
// history rows and balances.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "services/services_fixture.h"

namespace tallyra::test {

inline const std::int32_t k1Marzo = dayNumber(2024, 3, 1);
inline const std::int32_t k1Abril = dayNumber(2024, 4, 1);
inline const std::int32_t k2Mayo = dayNumber(2024, 5, 2);

class CarteraTest : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Config SET Periodo = 2024, AsientoID = 100;"
            "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente Uno', 'D'), "
            "('4300012345', 'ACME, S.L.', 'D'), ('4400000001', 'Deudor Uno', 'D'), "
            "('4000000001', 'Proveedor Uno', 'H'), ('5720000001', 'Banco Uno', 'D');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco Uno', 'ES91', '2100', '0418', '45', '0200051332', '5720000001');"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente Uno', 1, "
            "'4300000001');"));
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }

    // Sets Config fields and reads the row again.
    void config(const std::string& asignaciones, const Params& p = {}) {
        ASSERT_TRUE(db().Execute("UPDATE Config SET " + asignaciones, p));
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }

    // An invoice's effect line (receivables on the debit side of a 43/44
    // account, payables on the credit side of a 40/41 one) and its
    // counterpart; answers the line's id.
    std::int64_t efecto(const std::string& cuenta, double importe, std::int64_t fpago = 6, int estado = 0,
                        std::int32_t vence = k1Abril, std::int32_t fecha = k1Marzo) {
        const bool cobro = cuenta.rfind("43", 0) == 0 || cuenta.rfind("44", 0) == 0;
        const std::int64_t asiento = srv.GetSiguienteAsiento(true);
        EXPECT_GT(asiento, 0);
        const Value n = Value::integer(asiento), f = Value::date(fecha);
        db().Execute(
            "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, FPagoID, FecVencim, "
            "EstadoID) VALUES (?, '1', ?, ?, 'Factura', ?, ?, 1, ?, ?, ?)",
            {n, f, Value::text(cuenta), Value::text(cobro ? "D" : "H"), Value::number(importe),
             Value::integer(fpago), Value::date(vence), Value::integer(estado)});
        const std::int64_t id = db().LastInsertRowId();
        db().Execute(
            "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva) "
            "VALUES (?, '1', ?, ?, 'Factura', ?, ?, 1)",
            {n, f, Value::text(cobro ? "7000000000" : "6000000000"), Value::text(cobro ? "H" : "D"),
             Value::number(importe)});
        return id;
    }

    std::int64_t entero(const std::string& sql, const Params& p = {}) {
        return db().QueryValue(sql, p).deref().asInteger();
    }
    Value valor(const std::string& sql, const Params& p = {}) { return db().QueryValue(sql, p).deref(); }

    // The lines of an entry as "D 4310000000 1000.00", in line order.
    std::vector<std::string> lineas(std::int64_t asiento) {
        std::vector<std::string> out;
        for (const Row& r : db().QueryArray("SELECT Tipo, Cuenta, Importe FROM Apuntes WHERE Asiento = ? ORDER BY ID",
                                            {Value::integer(asiento)}))
            out.push_back(r[0].deref().asText() + " " + r[1].deref().asText() + " " +
                          importe(r[2].deref().asNumber()));
        return out;
    }

    // The history of a line as "old>new gen" rows ("-" for no entry), in record order.
    std::vector<std::string> historia(std::int64_t apunte) {
        std::vector<std::string> out;
        for (const Row& r : db().QueryArray(
                 "SELECT OldEstadoID, NewEstadoID, AsientoGen FROM Efectos WHERE ApunteID = ? ORDER BY EfectoID",
                 {Value::integer(apunte)}))
            out.push_back(std::to_string(r[0].deref().asInteger()) + ">" + std::to_string(r[1].deref().asInteger()) +
                          " " + (r[2].deref().isNil() ? std::string("-") : std::to_string(r[2].deref().asInteger())));
        return out;
    }

    int estado(std::int64_t apunte) {
        return static_cast<int>(entero("SELECT EstadoID FROM Apuntes WHERE ID = ?", {Value::integer(apunte)}));
    }

    // An account's balance (debit - credit) from Saldos and from the lines, in cents.
    double saldo(const std::string& cuenta) {
        return Round(db().QueryValue("SELECT IFNULL(SUM(Debe - Haber), 0) FROM Saldos WHERE Cuenta = ?",
                                     {Value::text(cuenta)})
                         .deref()
                         .asNumber(),
                     2);
    }
    double saldoLineas(const std::string& cuenta) {
        return Round(db().QueryValue("SELECT IFNULL(SUM(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END), 0) "
                                     "FROM Apuntes WHERE Cuenta = ?",
                                     {Value::text(cuenta)})
                         .deref()
                         .asNumber(),
                     2);
    }

    static std::string importe(double n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", Round(n, 2) + 0.0);
        return buf;
    }

    ScopedRecordingInteraction ui;
};

}  // namespace tallyra::test
