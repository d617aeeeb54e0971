// One portfolio effect (an Apuntes line with a payment method) with the
// history of its state changes (its Efectos rows). Changing the state goes
// one step at a time through an effect operation (NuevoEstado); the latest
// change can be undone (BorraUltimoEstado). After every change made through
// the object the line is read again, so the members show the stored state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "framework/dataset.h"

namespace tallyra {

class TContaServicios;

class TEfecto : public Object {
public:
    // New: resets, then loads the effect of the line when an id is given.
    explicit TEfecto(TContaServicios& srv, std::int64_t apunte = 0);
    // End: resets.
    ~TEfecto() override;
    TEfecto(const TEfecto&) = delete;
    TEfecto& operator=(const TEfecto&) = delete;

    std::string className() const override { return "TEFECTO"; }

    // The line (ID of Apuntes); setting it loads the effect.
    std::int64_t nApunte() const { return nApunte_; }
    void SetApunte(std::int64_t id);
    // The history: every Efectos column plus EstadoNewDes and EstadoOldDes
    // (the states' names), by operation date; read on first use and kept
    // until a reload. Null when no line is loaded.
    DataSet* oOpers(bool lReload = false) { return GetOpers(lReload); }

    // Set by the object from the stored line -----------------------------------
    std::string cCuenta;     // the item's account
    std::string cNombre;     // that account's name
    std::string cFPagoDes;   // the payment method's name
    std::string cEstadoDes;  // the state's name (state 4 of a payable: 'Gestión de pago')
    std::string cError;      // the last error; empty when none
    std::int32_t dFechaOp = kEmptyDay;      // the line's date
    std::int32_t dFechaVencim = kEmptyDay;  // due date
    std::int32_t dFechaPago = kEmptyDay;    // payment date
    int nTipo = 0;                          // 1 to collect (accounts 43, 44), else 2 to pay
    std::int64_t nAsiento = 0;              // the line's entry
    std::int64_t nFPagoID = 0;              // payment method
    int nEstadoID = -1;                     // current state; -1 when nothing is loaded
    double nImporte = 0;                    // amount
    bool lRetenido = false;                 // held back

    // Records one change from nViejo to nNuevo dated dFecha (default today).
    // xBanco is a ledger account (text) used as the bank of a collection or
    // payment, or a bank code (number). With lTrans false the change joins
    // the caller's transaction.
    bool NuevoEstado(int nNuevo, int nViejo, std::optional<std::int32_t> dFecha = std::nullopt,
                     const Value& xBanco = Value::text(""), bool lTrans = true);
    // The remittance whose own step makes the next change (TRemesa): a bill
    // in a remittance sent and not yet expired moves only by its steps.
    std::int64_t nRemesaEnPaso = 0;
    // Undoes the latest change: its entry, its history row, the state (and a
    // collection's payment date) on the line. Refused, changing nothing, when
    // the change lies in a closed year, when it is the sending or the expiry
    // of a remittance already sent (the remittance's own entries count on
    // it), or when it is a renegotiation whose new items still exist.
    bool BorraUltimoEstado(bool lTrans = true);
    // The state before the latest change; -1 when there is none.
    int AnteriorEstado();
    bool IsError() const { return !cError.empty(); }
    void ShowError(std::string_view titulo);

protected:
    void Init();
    DataSet* GetOpers(bool lReload = false);

private:
    struct Ultimo {
        std::int64_t efecto = 0;
        std::int64_t generado = 0;
        int anterior = -1;
        int nuevo = -1;
        std::int32_t fecha = kEmptyDay;  // the operation date
    };
    // The most recently recorded change of the line; efecto 0 when none.
    Ultimo ultimoCambio();
    // Why that change may not be undone; empty when it may.
    std::string motivoSinDeshacer(const Ultimo& u);

    TContaServicios& srv_;
    std::int64_t nApunte_ = 0;
    std::unique_ptr<DataSet> opers_;
};

}  // namespace tallyra
