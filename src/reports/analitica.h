// The analytic search (TFldInfAnal) without its widgets: the criteria as the
// page's controls hold them, the search with its totals, the saved queries of
// ConsultasAnaliticas (TFrmConAnal) and the report of a result
// (TFrmInfAnalPrint), by date with month subtotals or by account with
// account subtotals, every line shaded with its entry's colour.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/dataset.h"
#include "reports/extracto.h"
#include "reports/libros.h"

namespace tallyra {

class TContaServicios;

// The page's criteria, positions as its lists show them.
struct CriteriosPagina {
    std::string ctaIni, ctaFin;
    std::int32_t fecIni = 0, fecFin = 0;
    double impIni = 0, impFin = 0;
    int tipo = 1;    // 1 "Todos", 2 "Debe", 3 "Haber"
    int diario = 1;  // 1 "Todos", 2-10 "1"-"9", 11 "A", 12 "C", 13 "M", 14 "R"
    std::vector<std::string> etiquetas;  // the checked labels
    std::string descrip;                 // up to 10 characters
    int color = 1;                       // 1 none, 2-7 entry colours 1-6
    bool operator==(const CriteriosPagina&) const = default;
};

// The journal list's texts: "Todos", "1" ... "9", "A", "C", "M", "R".
const std::vector<std::string>& diariosAnalitica();

class AnaliticaModelo {
public:
    explicit AnaliticaModelo(TContaServicios& srv);

    static constexpr const char* kSinNombre = "Sin nombre asignado";

    DataSet oRSMain{"Analitica"};
    CriteriosPagina oCrit;
    std::string cTitulo = kSinNombre;

    // 1 January and 31 December of the fiscal year.
    void FechasIniciales();
    // Leaving the first amount: the second takes its value, so that one
    // typed amount searches that exact amount.
    void ImpIniExit() { oCrit.impFin = oCrit.impIni; }
    // The search; no rows: "Ningún apunte encontrado con dicho criterio" (told).
    bool SetData();
    ExtractoModelo::Totales CalculaTotales() const { return totalesApuntes(oRSMain); }

    // Saved queries -----------------------------------------------------------------
    std::vector<std::string> Consultas() const;
    // The row's criteria into the page, its name as the title; false when there is no such query.
    bool CargaConsulta(const std::string& nombre);
    // The page's criteria under the name: a new query when the name is not
    // the selected one's (an existing query of that name is overwritten),
    // else the selected query overwritten. An empty name: "Nombre inválido"
    // (told) and false.
    bool GuardaConsulta(const std::string& nombre, const std::string& seleccionada);
    bool BorraConsulta(const std::string& nombre);
    // The first saved name beginning with the typed text (any case), "" when none.
    std::string BuscaConsulta(const std::string& comienzo) const;

private:
    TContaServicios& srv_;
};

struct OpcionesAnalitica : OpcionesLibro {
    std::string titulo;
    bool porCuenta = false;    // "Por cuenta contable", else "Por fecha"
    bool subtotales = false;   // "Subtotal por mes" or "Subtotal por cuenta"
};

// The report of the rows (left as they are: the report reads them in its own order).
// "Nada a imprimir. Proceso abortado" (told) and null without rows.
std::unique_ptr<TReport> informeAnalitica(const DataSet& filas, const OpcionesAnalitica& o);

}  // namespace tallyra
