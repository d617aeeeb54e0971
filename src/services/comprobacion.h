// The books' checker: every rule that must hold between the tables of a
// company, answered over the whole file. The data verification reports what
// it finds, writers that change many tables at once run it inside their
// transaction, and the tests run it after every step of their work.
//
// It only reads. Each breach names its rule, the year it concerns (0 when
// none) and a sentence in Spanish naming the entry, bill, remittance, asset
// or year and what is wrong, in the program's text encoding. A database error
// raises the connection's run-time error.
#pragma once

#include <string>
#include <vector>

#include "storage/datasource.h"

namespace tallyra {

enum class ReglaLibros {
    Cuadre,           // every entry balances to the cent
    Saldos,           // Saldos holds the monthly sums of the lines
    Facturas,         // an invoice has its entry, the entry is the one its row makes, and back
    Efectos,          // a bill's state is the one its history left it in
    OperacionesEfecto,  // the entry each operation of a bill made stands and moves the bill
    CuentasCartera,   // the portfolio sub-accounts hold the bills of their states
    Remesas,          // a remittance's items and step entries agree with its state
    Punteos,          // a settlement names a standing entry that settles it, once
    CriterioCaja,     // cash-basis payments name their invoice and entry, and pay it once
    Amortizacion,     // posted amortization rows and the accumulated amortization
    Cierres,          // a closed year's lines are those its close was made from
    CuentasYDiarios,  // the accounts and journals the lines name exist (told per year)
    Catalogos,        // the labels, VAT types and payment methods named exist
};

// What a few breaches are, for a reader that tells some of them its own way.
enum class ClaseFalta {
    Otra,
    AsientoInexistente,  // a row names an entry that does not exist
    CobradoYSaldado,     // a bill the portfolio collected or paid that an entry settled too
    CierreCambiado,      // a closed year's lines differ from its close (services/cierres.h)
    CuotaDescuadrada,    // a posted amortization row its entry does not post (services/cierres.h)
};

struct FaltaLibros {
    ReglaLibros regla;
    int anio = 0;
    std::string texto;
    ClaseFalta clase = ClaseFalta::Otra;
};

// Every breach of the books on the connection's file, by rule and then in
// the order of what it names.
std::vector<FaltaLibros> compruebaReglas(XSQLiteDataSource& db);

// The breaches of `despues` that `antes` did not have (a sentence there
// more times than before counts), in the order of `despues`: what a writer
// that runs the checker before and after its work broke.
std::vector<FaltaLibros> faltasNuevas(const std::vector<FaltaLibros>& antes, std::vector<FaltaLibros> despues);

// A short name of the rule ("cuadre", "saldos", ...), for reports and tests.
const char* nombreRegla(ReglaLibros regla);

// The breaches one per line (rule name, then the sentence), for a log or a
// test's message; "" when there is none.
std::string textoFaltas(const std::vector<FaltaLibros>& faltas);

}  // namespace tallyra
