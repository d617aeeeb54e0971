// What the portfolio page ("Cobros y pagos") decides, without widgets: its
// filters and how they map to the portfolio query (DatasetCartera), its
// rows reloaded in place, the current item, the hold-back switch, the quick
// acceptance of a drawn bill, the configuration check on opening, and the
// bulk creation of commercial effects with its result text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "framework/dataset.h"

namespace tallyra {

class Progress;
class TContaServicios;

// The page's filters as its controls hold them.
struct FiltroCartera {
    int nTipo = 1;  // 1 "Cobros", 2 "Pagos"
    std::int32_t dFecIni = kEmptyDay, dFecFin = kEmptyDay;
    std::int32_t dVtoIni = kEmptyDay, dVtoFin = kEmptyDay;
    // Positions (from 0) in the combos: 0 is "Todas" / "Todos".
    int nFormaPago = 0;
    int nEstado = 0;
    bool lPendientes = true;  // "Sólo pendientes de pago"

    // What the combos filter: item k (from 0, k >= 1) of "Forma de pago" is
    // the type of effect k, of "Estado" the state k - 1; "Todas" and "Todos"
    // filter nothing.
    std::optional<int> TipoEfecto() const;
    std::optional<int> Estado() const;
};

class CobrosPagos {
public:
    // The date ranges start as the fiscal year; the state names are read.
    explicit CobrosPagos(TContaServicios& srv);

    FiltroCartera oFiltro;
    // The page's rows (DatasetCartera's columns).
    DataSet oRSMain{"Cartera"};
    // The state names in id order.
    std::vector<std::string> aEstados;
    // The type-of-effect names in id order.
    std::vector<std::string> aTiposEfecto;

    // Reads the rows for the filters.
    bool Carga();
    // Reads them again and goes back to the record it was on.
    void SetData();

    bool Vacia() const { return oRSMain.RecCount() == 0 || oRSMain.Eof(); }
    std::int64_t Id() const;
    int EstadoId() const;
    // A state's name as the page shows it (state 4 of a payable is 'Gestión de pago').
    std::string NombreEstado(int estado) const;

    // "Aceptar el efecto" is offered only for an item 'Por aceptar'.
    bool PuedeAceptar() const { return !Vacia() && EstadoId() == 2; }
    // "Cambiar estado retención": switched on the line, then on the row.
    bool CambiaRetenido();
    // "Aceptar el efecto": the question, then the state change to 3 in its
    // own transaction; the row shows it. False when nothing changed.
    bool AceptaEfecto();
    // The configuration check run when the page opens: its problems in an
    // alert; answers whether there were none.
    bool ValidaConfiguracion();

private:
    TContaServicios& srv_;
};

// Bulk creation of commercial effects ("Creación de efectos comerciales").
struct AsignacionEfectos {
    int nTipo = 1;
    std::int32_t dFecIni = kEmptyDay, dFecFin = kEmptyDay;
    std::int32_t dVtoIni = kEmptyDay, dVtoFin = kEmptyDay;
    std::int32_t dFechaApuntes = kEmptyDay;  // date of the entries it posts
};

struct ResultadoAsignacion {
    int nAsignados = 0;
    bool lError = false;
    // The text the dialog shows at the end.
    std::string Texto() const;
};

// The pending items of the ranges still 'Por asignar' whose payment method is
// a commercial bill, not paid nor held back, move to 'Por gestionar' (or, for
// a drawn receivable, 'Por aceptar'), each in its own transaction, in date
// order; the first failure is shown and stops the rest (those done stay).
// The bar advances one step per row.
ResultadoAsignacion AsignaEfectos(TContaServicios& srv, const AsignacionEfectos& a, Progress* barra = nullptr);

}  // namespace tallyra
