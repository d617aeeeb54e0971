// Running a model, without widgets: what the run dialog reads from its
// choices, the run itself (engine made, data loaded, calculated, shown,
// ended), and what the boxes form shows and takes back for each field (the
// list's selection, the typed value, the display picture), the check file
// and the export's refusals.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"

namespace tallyra {

class TAeatModelo;
class TContaServicios;

// "303#2024.00: IVA" -> 303 and 2024.00 (the integer value of the text and
// the number after "#", rounded to two decimals); 0 and 0 for no choice.
struct ModeloElegido {
    std::int64_t modelo = 0;
    double version = 0;
};
ModeloElegido modeloDeTexto(const std::string& texto);
// "02 - Febrero " -> "02": the text up to its first blank.
std::string periodoDeTexto(const std::string& texto);
// The run dialog's period items, the first selected.
const std::vector<std::string>& periodosLiquidacion();
// The items of the periods the model has (its Periodos()), in the same
// order; every item when the model does not say or there is no model.
std::vector<std::string> periodosDeModelo(TContaServicios& srv, const ModeloElegido& m);

// The run of the dialog's OK: New, dFecha, LoadData, Calculate (all fields;
// `cancelado` stops its scripts, `calculado` is told when it ended), Edit
// (the boxes form) and End. Answers the model (ended) for the caller's checks.
std::shared_ptr<TAeatModelo> ejecutaModelo(TContaServicios& srv, const ModeloElegido& m, int ejercicio,
                                           const std::string& periodo, std::int32_t fecha,
                                           std::function<bool()> cancelado = {},
                                           const std::function<void()>& calculado = {});

// The boxes form ------------------------------------------------------------------------

// The item (from 1; 0 none) a list shows for a value: the item numbered by
// the value for a type 1 text whose numeric value is above 0 or a type 2
// value above 0; else the first item beginning with the value's trimmed
// text; else the value itself as the item number.
int seleccionLista(const std::vector<std::string>& lineas, const Value& valor, int tipo);
// The value a chosen line gives: its first ImpLong characters (the first
// word when ImpLong is 0), numeric for types 2 and above.
Value valorDeSeleccion(const std::string& linea, int impLong, int tipo);
// A typed text as the field's value: numeric for types 2 and above.
Value valorTecleado(const std::string& texto, int tipo);
// The display picture of a field (type 2 ImpLong digits, 3 six with two
// decimals, 4 fourteen, 5 eighteen; none for types 1 and 6).
std::string pictureCasilla(int tipo, int impLong);
// The text a read-only field shows: numbers under the picture, a text trimmed.
std::string textoCasilla(const Value& valor, int tipo, int impLong);

// The messages of the form.
std::string msgNoExportable();     // "Este modelo no es exportable. Imposible continuar"
std::string msgErroresModelo();    // "Se han encontrado errores en el módelo. Imposible continuar"
// The check file on the desktop, replaced by each check; its path.
std::string nombreFicheroCheck();  // "Tallyra - Check Modelo.txt"
bool escribeCheck(const std::string& carpeta, const std::string& texto, std::string& ruta);
// The export's file dialog: filter and proposed name ("B12345678.303").
std::string filtroExportacion(std::int64_t modelo);
std::string nombreExportacion(const std::string& nif, std::int64_t modelo);

}  // namespace tallyra
