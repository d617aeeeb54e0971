// What the cash-basis payment dialogs decide, without widgets. An invoice
// under the cash-basis VAT scheme accrues its VAT as it is paid: each payment
// is kept as CriterioCaja rows (base and VAT per VAT type). The list dialog
// shows an invoice's rows in memory and, only when the user accepts a
// changed list, writes what it changed in one transaction; the
// record editor proposes a new row, lists the VAT types of the invoice's kind
// and the payment methods (chosen by their code, whatever gaps the codes
// have) and works out the VAT quota from the base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/dataset.h"
#include "invoices/editorfactura.h"

namespace tallyra {

class TContaServicios;

// TFrmCriterioCaja: the invoice's rows, with the VAT type's and the payment
// method's names (IvaDes, FpaDes).
class PagosCriterioCaja {
public:
    explicit PagosCriterioCaja(TContaServicios& srv);

    std::int64_t nAsientoFac = 0;  // the invoice's entry
    std::string cIvaTipo = "S";    // "S" received, "R" issued
    bool lModificado = false;
    DataSet oRS{"DatasetCriterioCaja"};

    // Reads the invoice's rows.
    bool Carga(std::int64_t asientoFac, std::string_view ivaTipo);
    // The current row taken out of the list after the question; true when it went.
    bool Suprime();
    // "Aceptar cambios": what the list changed since it was read is written
    // (one transaction): a payment another program recorded meanwhile
    // stays, one it changed that the list changed too stops the save. An
    // unchanged list writes nothing. False when the write failed (told to
    // the user; the stored rows are as they were).
    bool Graba();

private:
    TContaServicios& srv_;
};

// TFrmEdiCriterioCaja: one row of the list, edited in place in the list's
// data set (its pending row).
class EditorCriterioCaja {
public:
    EditorCriterioCaja(TContaServicios& srv, std::string_view ivaTipo, std::int64_t asientoFac);

    // "Tipo de IVA:": the active types of the invoice's kind, in code order
    // (and a stored row's own type, when it has since been put on stand-by).
    std::vector<TipoIvaPagina> aTiposIva;
    // "Forma de pago:": {code, "code: name"}, in code order.
    std::vector<std::pair<std::int64_t, std::string>> aFormasPago;

    std::vector<std::string> ItemsTipos() const;
    std::vector<std::string> ItemsFormasPago() const;
    // The list positions of a VAT type and of a payment method (-1: not listed).
    int IndiceTipo(std::int64_t codigo) const;
    int IndiceFormaPago(std::int64_t fpago) const;

    // A new row: the first type, the first payment method, the invoice's
    // entry, no payment entry (a record made by hand) and today.
    void PreAppend(DataSet& ds) const;
    // An existing row: its type listed even when no longer active.
    void PreEdit(const DataSet& ds);
    // The base or the type changed: quota := base x the type's VAT % / 100,
    // rounded to the cent (0 for a type not listed).
    double Cuota(std::int64_t tipoIva, double base) const;
    void CalculaCuota(DataSet& ds) const;
    // "Total:": base + quota.
    static double Total(const DataSet& ds);
    // "Aceptar": the row's IvaDes and FpaDes take the names of the type and
    // of the payment method chosen.
    void Aceptar(DataSet& ds) const;

private:
    const TipoIvaPagina* tipo(std::int64_t codigo) const;
    TContaServicios& srv_;
    std::int64_t nAsientoFac_ = 0;
};

}  // namespace tallyra
