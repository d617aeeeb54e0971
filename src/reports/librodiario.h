// The journal book (TFrmDiarioPrint): one journal's lines between two dates
// with the entries numbered per day ("Doc."), optional subtotals per date
// and per entry, the entry colours, page totals and the grand total; "Todos"
// prints one book per journal with lines, each its own report, and on a
// printer that prints both sides every journal starts on a front page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/libros.h"

namespace tallyra {

class TContaServicios;

struct OpcionesDiario : OpcionesLibro {
    std::string diario = "1";    // the journal code
    bool todos = false;          // every journal with lines instead ("Todos")
    std::string nombreDiario;    // the journal's name (GetDiarioTipo)
    std::int32_t desde = 0, hasta = 0;
    bool subAsiento = false;     // "Subtotal por asiento"
    bool subFecha = false;       // "Subtotal por fecha"
    bool saltoFecha = false;     // "Salto de página entre fechas" (with the date subtotal only)
    bool conAsiento = false;     // "Incluir columna de nº de asiento"
    bool colores = true;         // "Mostrar colores de apuntes"
};

// The journals "Todos" prints, in its order: every journal of the
// catalogue or of the lines (diariosConApuntes), the opening "A" first and
// "M", "R", "C" last, the others by code between.
std::vector<std::string> diariosTodos(TContaServicios& srv);

// One journal's book over its rows (ListadoDiario).
std::unique_ptr<TReport> informeDiario(std::unique_ptr<DataSet> filas, const OpcionesDiario& o);

// Every book the choice asks for, in order: a single journal gives one
// (with titles and zero totals when it has no lines); "Todos" one per
// journal with lines. `salida` prints, previews or exports each and answers
// whether it did; after each printed one (not for the spreadsheet) the next
// starts on the page after its last, raised to an odd number on a duplex
// printer. Answers the next report's first page.
int imprimeLibroDiario(TContaServicios& srv, OpcionesDiario o, const std::function<bool(TReport&)>& salida,
                       bool duplex);

}  // namespace tallyra
