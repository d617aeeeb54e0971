// What must hold of a company's books at any moment, whatever happened to
// the process that wrote them: the database whole, every entry balanced to
// the cent, every invoice with its entry and every invoice line with its
// invoice, and Saldos holding the monthly sums of the journal lines to the
// cent. Used after a crash, a failed write or concurrent work.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "storage/datasource.h"

namespace tallyra::test {

// The monthly sums of the lines, in cents, as Saldos keeps them.
inline const char* kSumasMensuales =
    "SELECT Cuenta, CAST(substr(Fecha, 1, 4) AS INTEGER), CAST(substr(Fecha, 6, 2) AS INTEGER), Diario, "
    "CAST(round(sum(CASE Tipo WHEN 'D' THEN round(Importe, 2) ELSE 0 END) * 100) AS INTEGER), "
    "CAST(round(sum(CASE Tipo WHEN 'H' THEN round(Importe, 2) ELSE 0 END) * 100) AS INTEGER) "
    "FROM Apuntes GROUP BY 1, 2, 3, 4";
inline const char* kSaldosGuardados =
    "SELECT Cuenta, Periodo, Mes, Diario, CAST(round(Debe * 100) AS INTEGER), CAST(round(Haber * 100) AS INTEGER) "
    "FROM Saldos WHERE Debe <> 0 OR Haber <> 0";

// Counts of what breaks the rules; all zero for sound books.
struct FaltasLibros {
    std::string integridad;     // "ok" when the database is whole
    long asientosDescuadrados = 0;
    long facturasSinAsiento = 0;
    long lineasSinFactura = 0;  // lines of an invoice's entry (Iva) without its invoice
    long saldosDistintos = 0;   // Saldos rows and monthly sums that differ, both ways
};

inline FaltasLibros faltasLibros(XSQLiteDataSource& ds) {
    FaltasLibros f;
    auto n = [&](const std::string& sql) { return static_cast<long>(ds.QueryValue(sql).deref().asInteger()); };
    f.integridad = ds.QueryValue("PRAGMA integrity_check").deref().asText();
    f.asientosDescuadrados =
        n("SELECT count(*) FROM (SELECT Asiento FROM Apuntes GROUP BY Asiento "
          "HAVING round(sum(CASE Tipo WHEN 'D' THEN round(Importe, 2) ELSE -round(Importe, 2) END), 2) <> 0)");
    f.facturasSinAsiento =
        n("SELECT count(*) FROM Facturas f WHERE f.Asiento > 0 AND NOT EXISTS "
          "(SELECT 1 FROM Apuntes a WHERE a.Asiento = f.Asiento)");
    f.lineasSinFactura =
        n("SELECT count(*) FROM Apuntes a WHERE a.Iva = 1 AND NOT EXISTS (SELECT 1 FROM Facturas f WHERE f.Asiento = a.Asiento)");
    f.saldosDistintos = n(std::string("SELECT count(*) FROM (") + kSumasMensuales + " EXCEPT " + kSaldosGuardados + ")") +
                        n(std::string("SELECT count(*) FROM (") + kSaldosGuardados + " EXCEPT " + kSumasMensuales + ")");
    return f;
}

// The same as test expectations.
inline void compruebaLibros(XSQLiteDataSource& ds) {
    FaltasLibros f = faltasLibros(ds);
    EXPECT_EQ(f.integridad, "ok");
    EXPECT_EQ(f.asientosDescuadrados, 0) << "entries that do not balance";
    EXPECT_EQ(f.facturasSinAsiento, 0) << "invoices without their entry";
    EXPECT_EQ(f.lineasSinFactura, 0) << "invoice lines without their invoice";
    EXPECT_EQ(f.saldosDistintos, 0) << "Saldos differs from the monthly sums of Apuntes";
}

}  // namespace tallyra::test
