// What must hold of a company's books at any moment, whatever happened to
// the process that wrote them: the database whole, and every rule of the
// books' checker (services/comprobacion.h): entries balanced to the cent,
// Saldos holding the monthly sums of the lines, invoices with the entries
// they generate, bills, remittances, settlements, cash-basis payments,
// amortization and closed years in agreement. Used after a crash, a failed
// write, concurrent work or random steps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "services/comprobacion.h"
#include "storage/datasource.h"

namespace tallyra::test {

// The balances Saldos keeps, in cents (rows of nothing left out).
inline const char* kSaldosGuardados =
    "SELECT Cuenta, Periodo, Mes, Diario, CAST(round(Debe * 100) AS INTEGER), CAST(round(Haber * 100) AS INTEGER) "
    "FROM Saldos WHERE Debe <> 0 OR Haber <> 0";

// What breaks the rules; "ok" and nothing for sound books.
struct FaltasLibros {
    std::string integridad;  // "ok" when the database is whole
    std::vector<FaltaLibros> reglas;
};

inline FaltasLibros faltasLibros(XSQLiteDataSource& ds) {
    FaltasLibros f;
    f.integridad = ds.QueryValue("PRAGMA integrity_check").deref().asText();
    f.reglas = compruebaReglas(ds);
    return f;
}

// The same as test expectations; the breaches are told as the checker
// words them.
inline void compruebaLibros(XSQLiteDataSource& ds) {
    FaltasLibros f = faltasLibros(ds);
    EXPECT_EQ(f.integridad, "ok");
    EXPECT_TRUE(f.reglas.empty()) << toUtf8(textoFaltas(f.reglas));
}

}  // namespace tallyra::test
