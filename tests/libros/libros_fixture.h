// A small company for the books' checker and the random work: year 2025
// open, two customers and two suppliers with their bank details, two banks
// (the first with the bank's own third party, for its charges invoices),
// the invoice journals, a label, two assets with their amortization tables,
// and the accounts all of it posts to. Opened on the data services with
// every right, with the entry, invoice, portfolio and remittance objects
// registered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/date.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "portfolio/tefectooper.h"
#include "portfolio/tremesa.h"
#include "services/services_fixture.h"

namespace tallyra::libros {

// The open year. It is the Periodo and the 2025-01-01 to 2025-12-31 range that preparaLibros
// writes into Config, and it is the year dia uses when none is given.
inline constexpr int kAnio = 2025;
// The customers' ledger accounts, the CuentaCliente of third parties 1 and 2 in preparaLibros'
// script.
inline const std::string kCliente1 = "4300000001", kCliente2 = "4300000002";
// The suppliers' ledger accounts, the CuentaProveedor of third parties 3 and 4. Their payment
// terms differ: FPagoID 2 and 3.
inline const std::string kProveedor1 = "4000000001", kProveedor2 = "4000000002";
// The CtaConta of banks 1 and 2. kBanco1 is also Config's CtaDirecto and CtaCobPag.
inline const std::string kBanco1 = "5720000001", kBanco2 = "5720000002";
// Sales (credit side, 'H'), purchases and services (debit side, 'D'), all created by the script
// with those types.
inline const std::string kVentas = "7000000000", kCompras = "6000000000", kServicios = "6230000000";

// Takes the month first, then the day, and passes year, month and day to dayNumber. For example,
// dia(3, 15) is dayNumber(2025, 3, 15), and dia(12, 31, 2024) falls in the year before the open
// one.
inline std::int32_t dia(int mes, int d, int anio = kAnio) { return dayNumber(anio, mes, d); }

// The company's data, on a file made from the template.
inline void preparaLibros(XSQLiteDataSource& ds) {
    // ASSERT_TRUE in a void function returns only from preparaLibros, so callers must check
    // HasFatalFailure afterwards. Journals and labels use INSERT OR IGNORE, so rows the template
    // already has stay as they are. Accounts use INSERT OR REPLACE, so template accounts with
    // these codes take these names and types. Third party 9 holds account 4100000009 and is bank
    // 1's Tercero. Bank 2 has Tercero 0. The amortization rows follow straight-line figures: 12000
    // over 8 years gives 1500 a year, and 4000 over 4 years gives 1000 a year, with 500 for the
    // 184 days of 2024 from 1 July.
    ASSERT_TRUE(ds.ExecuteScript(
        "UPDATE Config SET Periodo = 2025, AsientoID = 0, FecRangoIni = '2025-01-01', FecRangoFin = '2025-12-31', "
        "DiarioFacEmi = '2', DiarioFacRec = '3', DiarioEfeComCob = '4', DiarioEfeComPag = '4', "
        "CtaDirecto = '5720000001', CtaCobPag = '5720000001', TipIvaBco = 6, CriterioCaja = 0;"
        "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
        "('3', 'Facturas recibidas'), ('4', 'Cartera'), ('5', 'Varios');"
        "INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('VENTAS'), ('OBRA');"
        "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
        "('4300000001', 'Cliente Uno', 'D'), ('4300000002', 'Cliente Dos', 'D'), "
        "('4000000001', 'Proveedor Uno', 'H'), ('4000000002', 'Proveedor Dos', 'H'), "
        "('4100000009', 'Banco Uno (servicios)', 'H'), "
        "('5720000001', 'Banco Uno', 'D'), ('5720000002', 'Banco Dos', 'D'), "
        "('7000000000', 'Ventas', 'H'), ('6000000000', 'Compras', 'D'), ('6230000000', 'Servicios', 'D'), "
        "('6260000000', 'Servicios bancarios', 'D'), ('6653000000', 'Intereses descuento', 'D'), "
        "('5208000000', 'Deudas por efectos descontados', 'H'), ('7620000000', 'Ingresos de créditos', 'H'), "
        "('6810000000', 'Amortización del inmovilizado material', 'D'), "
        "('2813000000', 'Amort. acumulada maquinaria', 'H'), ('2817000000', 'Amort. acumulada equipos', 'H'), "
        "('1290000000', 'Resultado del ejercicio', 'H');"
        "INSERT INTO Terceros (Codigo, Nombre, Cif, Cliente, CuentaCliente, FPagoID, BcoIban, BcoCod, BcoSuc, BcoDC, "
        "BcoCta, Swift, Direccion, Poblacion, CodPostal, Provincia) VALUES "
        "(1, 'Cliente Uno', 'B12345678', 1, '4300000001', 6, 'ES76', '2077', '0024', '00', '3102575766', "
        "'CVALESVVXXX', 'Calle Mayor, 1', 'Valencia', '46001', 'Valencia'), "
        "(2, 'Cliente Dos', 'B87654321', 1, '4300000002', 6, 'ES91', '2100', '0418', '45', '0200051332', "
        "'CAIXESBBXXX', 'Calle Menor, 2', 'Madrid', '28001', 'Madrid');"
        "INSERT INTO Terceros (Codigo, Nombre, Cif, Proveedor, CuentaProveedor, FPagoID, BcoIban, BcoCod, BcoSuc, "
        "BcoDC, BcoCta, Swift, Direccion, Poblacion, CodPostal, Provincia) VALUES "
        "(3, 'Proveedor Uno', 'A11111111', 1, '4000000001', 2, 'ES76', '2077', '0024', '00', '3102575766', "
        "'CVALESVVXXX', 'Calle Alta, 3', 'Sevilla', '41001', 'Sevilla'), "
        "(4, 'Proveedor Dos', 'A22222222', 1, '4000000002', 3, 'ES91', '2100', '0418', '45', '0200051332', "
        "'CAIXESBBXXX', 'Calle Baja, 4', 'Bilbao', '48001', 'Vizcaya'), "
        "(9, 'Banco Uno', 'A08000000', 1, '4100000009', 1, '', '', '', '', '', '', '', '', '', '');"
        "INSERT INTO Bancos (Codigo, Nombre, Plaza, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta, SufRem, "
        "Tercero) VALUES (1, 'Banco Uno', 'Madrid', 'ES91', '2100', '0418', '45', '0200051332', '5720000001', "
        "'001', 9), (2, 'Banco Dos', 'Valencia', 'ES76', '2077', '0024', '00', '3102575766', '5720000002', '002', 0);"
        "INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, ValorResidual, Tipo, Metodo, Anios) VALUES "
        "(1, 'Torno', '2024-01-01', 12000, 0, 5, 1, 8), (2, 'Ordenadores', '2024-07-01', 4000, 0, 9, 1, 4);"
        "INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias, Asiento) VALUES "
        "(1, 2024, 1500, 366, 0), (1, 2025, 1500, 365, 0), (1, 2026, 1500, 365, 0), "
        "(2, 2024, 500, 184, 0), (2, 2025, 1000, 365, 0), (2, 2026, 1000, 365, 0);"));
    // A bank rule for customers' collections: the open item of the amount,
    // settled, against the bank (as the payments prototype does for suppliers).
    ASSERT_TRUE(ds.Execute(
        "INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Operacion, Script) VALUES ('COBROS', "
        "'Cobros de clientes', 2, 10, '02', 2, ?)",
        {Value::text("FUNCTION ScriptBancos( oRegistro, lAsistido )\r\n"
                     "   LOCAL oAsiento, cCuenta := '43', cError := '', nImporte := Round( oRegistro:Importe, 2 )\r\n"
                     "   oAsiento := oConta:NuevoAsiento()\r\n"
                     "   oAsiento:cDiario := oRegistro:Diario\r\n"
                     "   oAsiento:dFecha := oRegistro:FechaOp\r\n"
                     "   IF !oAsiento:Puntea( @cCuenta, nImporte, 'D', oRegistro:FechaOp, oRegistro, lAsistido, "
                     "@cError )\r\n"
                     "      LogError( 'ERROR: ' + cError )\r\n"
                     "      RETURN NIL\r\n"
                     "   ENDIF\r\n"
                     "   AAdd( oAsiento:aApuntes, { oRegistro:CtaContaBco, 'N/ Cobro', 'D', nImporte, 0, '', 0, .F., 0, "
                     "CToD( '' ), CToD( '' ), 0, 0, '' } )\r\n"
                     "   AAdd( oAsiento:aApuntes, { cCuenta, 'N/ Cobro', 'H', nImporte, 0, '', 0, .T., 0, CToD( '' ), "
                     "CToD( '' ), 0, 0, '' } )\r\n"
                     "RETURN oAsiento\r\n")}));
}

// A company of the checker's own (see above) open on the data services.
class LibrosTest : public test::CompanyFileTest {
protected:
    // The order matters. The base opens the company, then the object kinds are registered, the
    // user's rights are set, the data is written, and Config is reloaded last.
    void SetUp() override {
        CompanyFileTest::SetUp();
        // A fatal failure in the base setup ends SetUp here, before anything is registered or
        // written to db().
        if (HasFatalFailure()) return;
        // The entry, invoice, portfolio and remittance kinds are each registered before any
        // company data is prepared.
        registraAsientoContable();
        registraFacturaContable();
        registraCartera();
        registraRemesas();
        // These four calls give the user every right: writing, exporting, super and admin.
        srv.setUserReadOnly(false);
        srv.setUserNoExport(false);
        srv.setUserSuper(true);
        srv.setUserAdmin(true);
        // preparaLibros runs on the company already open, so its writes go to the same file the
        // services use.
        preparaLibros(db());
        // A failed assertion inside preparaLibros only left that function. This check stops SetUp,
        // so Refresh does not run on half-written data.
        if (HasFatalFailure()) return;
        // The script changed Config under the open services. Refreshing makes them read the new
        // Periodo, journals, bank accounts and VAT settings before any test runs.
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
};

}  // namespace tallyra::libros
