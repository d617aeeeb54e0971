// The trial balances: sums and balances per grouping level (TFrmBalSumas),
// the trial balance per account (TFrmBalComprobacion) and the balance of
// the movements of a range of months per grouping level
// (TFrmBalMovPeriodo): the rows the data services sum from the monthly
// balances, the titles with the December suffix, the debit and credit
// balance columns, the zero-row filter and the subtotals per group.
#pragma once

#include <memory>
#include <string>

#include "reports/libros.h"

namespace tallyra {

class TContaServicios;

enum class TipoBalanceSumas { Sumas, Comprobacion, Movimientos };

struct OpcionesBalanceSumas : OpcionesLibro {
    TipoBalanceSumas tipo = TipoBalanceSumas::Sumas;
    int anio = 0;
    int mesIni = 1;  // movements only
    int mes = 12;    // "Hasta mes:" / "Mes final:"
    std::string cuentaIni, cuentaFin;  // sums and balances only; "" open
    int grado = 3;                     // sums and balances, movements
    bool subtotal = true;              // "Subtotal por nivel"
    bool anterior = false;             // "Incluir (columna) saldo año anterior"
    bool antesRegularizacion = true;   // without journals "R" and "C"
    bool sinCeros = false;             // "No mostrar ceros en saldos"
};

// "enero" ... "diciembre".
std::string nombreMes(int mes);

// The rows of the report (BalSumas, BalComprobacion or BalMovPeriodo).
std::unique_ptr<DataSet> filasBalanceSumas(TContaServicios& srv, const OpcionesBalanceSumas& o);
// The report over those rows.
std::unique_ptr<TReport> informeBalanceSumas(std::unique_ptr<DataSet> filas, const OpcionesBalanceSumas& o);

}  // namespace tallyra
