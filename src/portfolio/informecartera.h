// The portfolio report ("Informes de Cartera") without widgets: the ticks
// of the dialog's two lists turned into filters and title texts, the
// criteria for the data services' ListadoCartera, the title lines, and the
// report itself over its rows (optionally subtotalled by account or by
// payment method).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "framework/treport.h"
#include "services/contaservicios.h"

namespace tallyra {

class DataSet;

// The ticked items of a list: the ids they filter (the item at position p,
// from 0, is the id p + `primerId`) and their names joined by ", ". With
// none or all ticked: no filter and "todos".
struct SeleccionLista {
    std::vector<std::int64_t> ids;
    std::string cTexto;
};
SeleccionLista seleccionLista(const std::vector<std::string>& nombres, const std::vector<bool>& marcas, int primerId);

// What the dialog holds when "Aceptar" is pressed.
struct OpcionesCartera {
    int nTipo = 1;   // 1 "Cobros", 2 "Pagos"
    int nOrden = 1;  // 1 operation date, 2 due date
    std::int32_t dFecIni = kEmptyDay, dFecFin = kEmptyDay;
    std::int32_t dVtoIni = kEmptyDay, dVtoFin = kEmptyDay;
    std::vector<std::string> aTipos, aEstados;  // the lists' names
    std::vector<bool> aTiposMarca, aEstadosMarca;
    bool lPagados = false;
    bool lRetenidos = false;
    int nSubtotal = 0;  // 0 none, 1 account, 2 payment method

    SeleccionLista Tipos() const { return seleccionLista(aTipos, aTiposMarca, 1); }
    SeleccionLista Estados() const { return seleccionLista(aEstados, aEstadosMarca, 0); }
    TContaServicios::CriteriosCartera Criterios() const;
    // The title lines of the report.
    std::vector<std::string> Titulos() const;
};

// The report over `filas` (ListadoCartera's rows; they must outlive it).
std::unique_ptr<TReport> informeCartera(DataSet& filas, const OpcionesCartera& o, std::optional<ReportCompany> empresa,
                                        bool pijama, int primeraPagina = 1);

}  // namespace tallyra
