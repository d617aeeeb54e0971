// The printed and exported balance sheet and profit-and-loss statement: the
// rows of the page's data set as the report shows them, the year's result
// taken from the difference row ("DIF") with the two ways of showing it (moved
// into the rows flagged to take it, or as an extra "*) PERDIDA" / "*) GANANCIA"
// line before the side it balances), and the report definitions. Headless:
// the dialogs print, preview or export what these build.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/treport.h"

namespace tallyra {

class DataSet;

// One row of the page's data set as the report reads it.
struct FilaInforme {
    std::string id;
    std::string descrip;
    std::string nota;
    int calculo = 0;
    bool rtdoEjer = false;
    double act = 0;
    double ant = 0;
};
// Every row of the data set in Codigo order (whatever its view shows).
std::vector<FilaInforme> filasInforme(const DataSet& ds);

// The difference equity and liabilities minus assets, N and N-1, from the
// row whose Id is exactly "DIF" (0 when there is none). Above 0 a loss,
// below 0 a profit.
struct DiferenciaBalance {
    double d1 = 0;
    double d2 = 0;
};
DiferenciaBalance diferenciaBalance(const std::vector<FilaInforme>& filas);

// The amount printed for a balance-sheet row (BALIMPACT with D1 and the N
// amount, BALIMPANT with D2 and the N-1 amount): with the transfer the
// flagged rows take the result; without it total assets take a loss and
// total equity and liabilities a profit.
double importeBalance(std::string_view id, bool rtdoEjer, double importe, double d, bool traspaso);

// The extra line printed before the next row, without the transfer.
struct LineaResultado {
    std::string texto;  // "*) PERDIDA" or "*) GANANCIA"
    std::optional<double> act;
    std::optional<double> ant;
};
std::optional<LineaResultado> lineaResultado(std::string_view descripSiguiente, DiferenciaBalance d, bool traspaso,
                                             bool conAnterior);

// The report dialog's choices.
struct OpcionesInforme {
    std::string cMes;      // the month list's text
    int nPer = 0;          // the selected year
    int primeraPagina = 1;
    bool traspaso = true;      // "Traspasar el beneficio o perdida a la cuenta de resultados del ejercicio"
    bool sinAnterior = false;  // "No imprimir columna del año anterior"
    bool excel = false;        // the spreadsheet's variant
    std::optional<ReportCompany> empresa;
    bool pijama = false;
};

// The reports over a copy of the data set's rows (the data set is left as it is).
std::unique_ptr<TReport> informeBalance(const DataSet& ds, const OpcionesInforme& o);
std::unique_ptr<TReport> informePyG(const DataSet& ds, const OpcionesInforme& o);

}  // namespace tallyra
