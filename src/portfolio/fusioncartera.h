// What the merge dialog ("Fusión de efectos a cobrar") decides, without
// widgets: the customer looked up, the returned and doubtful items of the
// customer's account with their selection flags, the total to renegotiate
// (charges plus the items flagged 1), its split by a payment method into
// cash and up to three instalments (the shared instalment rule), when
// "Aceptar" may be pressed, the check that cash and instalments add up to
// the total, and the merge itself (CarteraFusion).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "framework/dataset.h"
#include "masterdata/instalments.h"

namespace tallyra {

class TContaServicios;

class FusionCartera {
public:
    // The payment methods are read; the merge date is today.
    explicit FusionCartera(TContaServicios& srv);

    // The customer: its code, account and name; empty when none.
    std::int64_t nTercero = 0;
    std::string cCuenta;
    std::string cNombre;
    // Looks the text up as a customer (customers' range): with `selector`
    // through the selector (BUSCATERCERO forced), from the field without it;
    // a third party with a customer account sets the customer and loads its
    // items. Not found from the field: the customer is cleared. Answers
    // whether one was set.
    bool BuscaCliente(const std::string& texto, bool selector);

    // The candidates: Id, Asiento, Fecha, FecVencim, Importe, Concepto and
    // Estado (1 merge, 2 leave out), by date.
    DataSet oRSEfectos{"CarteraFusion"};
    // Switches the current row's flag between 1 and 2 and recalculates.
    void CambiaEstado();

    // "id: name" of every payment method, and the one chosen (-1 none).
    std::vector<std::string> aFormas;
    int nForma = -1;
    std::int64_t FormaId() const;

    std::int32_t dFecha = kEmptyDay;
    double nIngresos = 0;  // "Ingresos:": charges passed on to the customer

    // Calcula: the total and, from it, cash and instalments.
    void Calcula();
    void CalculaVencimientos();
    double nTotal = 0;
    // Cash and the three instalments; the dialog's edits are written here.
    Vencimientos oVtos;

    // "Aceptar" is enabled: a customer account, a payment method, a total
    // above 0 and at least one item flagged 1.
    bool PuedeAceptar() const;
    // On "Aceptar": cash and instalments must add up to the total; the
    // message keeps the dialog open.
    std::optional<std::string> Comprueba() const;
    // The merge (after Comprueba): every item flagged 1 renegotiated and
    // the new items posted in one transaction; false after the data
    // services' report.
    bool Fusiona();

    // The ids of the items flagged 1, in list order.
    std::vector<std::int64_t> Seleccionados() const;

private:
    void limpiaCliente();
    void cargaEfectos();

    TContaServicios& srv_;
};

}  // namespace tallyra
