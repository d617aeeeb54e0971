// An operation on a portfolio effect: one change of state of a receivable or
// payable journal line (an Apuntes row with a payment method). The object
// checks that the change is allowed, builds the two-line entry that moves
// the item's amount from the portfolio sub-account that holds it now to the
// one of the new state (or to or from the bank), and in one transaction
// posts that entry, appends the history row (Efectos) and writes the new
// state on the line. Sub-accounts are made from the item's own account and
// created when missing.
//
// Callers set nTipo first (it chooses the journal), then the line, the
// operation date, the previous and the new state, for state 7 the bank and
// the payment date, and call GrabaEfecto. An error (cError) blocks the
// object until NuevoEfecto.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/value.h"

namespace tallyra {

class TAsientoContable;
class TContaServicios;
class TMyDataSource;

class TEfectoOper : public Object {
public:
    // New: reads the discounted-bill debt account of the configuration, then resets.
    explicit TEfectoOper(TContaServicios& srv);
    // End: resets.
    ~TEfectoOper() override;
    TEfectoOper(const TEfectoOper&) = delete;
    TEfectoOper& operator=(const TEfectoOper&) = delete;

    std::string className() const override { return "TEFECTOOPER"; }
    TContaServicios& Servicios() const { return srv_; }

    // Properties ---------------------------------------------------------------
    // 1 to collect, 2 to pay; setting it chooses the journal.
    int nTipo() const { return nTipo_; }
    void SetTipo(int tipo);
    // The generated entry, built on the first read after the type, the line
    // or a state changed; null when it cannot be built (cError says why).
    std::shared_ptr<TAsientoContable> oAsiento() { return GetAsiento(); }
    // The item's line (ID of Apuntes); setting it loads the line.
    std::int64_t nApunte() const { return nApunte_; }
    void SetApunte(std::int64_t id);
    // The new and the previous state (0 to 9); setting either drops a built entry.
    int nEstadoNew() const { return nEstadoNew_; }
    void SetEstadoNew(int estado);
    int nEstadoOld() const { return nEstadoOld_; }
    void SetEstadoOld(int estado);
    // The bank (Codigo of Bancos) of a collection or payment; setting it
    // fills cBcoCuenta and cBcoCCC (empty, and 0, for an unknown bank).
    std::int64_t nBancoID() const { return nBancoID_; }
    void SetBanco(std::int64_t codigo);

    // Members ----------------------------------------------------------------
    std::string cDiario;      // journal of the generated entry
    std::string cApuDescrip;  // description of the item's line
    std::string cApuCuenta;   // account of the item's line
    std::string cApuTipo;     // side of the item's line, "D" or "H"
    std::string cBcoCuenta;   // the bank's ledger account (state 7)
    std::string cBcoCCC;      // the bank's account number: IBAN prefix, bank, branch, check digits, account
    // Debts for discounted bills (CtaDeuEfeDes), read when the object is made.
    const std::string& cCtaDeudDto() const { return cCtaDeudDto_; }
    std::string cLastCuenta;  // the account that holds the item now
    std::int32_t dFechaApu = kEmptyDay;   // operation date, also the entry's
    std::int32_t dFechaPago = kEmptyDay;  // collection or payment date (state 7)
    std::int64_t nEfecto = 0;             // EfectoID of a history row to rewrite; 0 for a new one
    // The entry of the item's line.
    std::int64_t nAsiento() const { return nAsiento_; }
    std::int64_t nAsientoGen = 0;  // the generated entry once posted (set beforehand for a rewrite)
    double nApuImporte = 0;        // the item's amount
    std::int64_t nFPagoID = 0;     // its payment method
    std::string cError;            // the last error; empty when none
    bool lConDetalle = false;      // sub-accounts keep the detail of the item's account
    bool lEsEfecto = false;        // the payment method is a commercial bill
    bool lEsEfGirado = false;      // a drawn bill that needs acceptance

    // Operations -------------------------------------------------------------
    void NuevoEfecto() { Init(); }
    // Validates, posts and records the operation. With lTrans false it runs
    // inside the caller's transaction (no begin, commit or rollback here).
    // A bill a collection or payment entry settled by matching (its line or
    // a line of its operations) moves no further: cError names that entry.
    // Nor does a bill in a remittance sent and not yet expired, but by that
    // remittance's own steps (nRemesaEnPaso).
    bool GrabaEfecto(bool lTrans = true);
    // The remittance whose own step makes this operation (TRemesa).
    std::int64_t nRemesaEnPaso = 0;
    bool ValidaEfecto();
    // The portfolio sub-account of a two-digit suffix for an item's
    // account, created (inside whatever transaction is open) when missing.
    std::string MezClaCuenta(std::string_view cSufijo, std::string_view cCuenta);
    bool IsError() const { return !cError.empty(); }
    // Reports cError under the title through the data services.
    void ShowError(std::string_view titulo);

protected:
    void Init();
    std::shared_ptr<TAsientoContable> GetAsiento();
    bool GrabaAsiento();

private:
    void limpiaApunte();  // the line's fields, as without a line
    std::shared_ptr<TAsientoContable> construyeAsiento();
    // The holding account; "" with sinAsientoPrevio_ set when the entry of
    // the last operation that posted one is gone.
    std::string leeCuentaActual();
    std::string saldadoPorCobro(TMyDataSource& db);
    std::string enRemesaEnviada(TMyDataSource& db);
    void vigilaTransaccion(std::int64_t generadoAntes);

    TContaServicios& srv_;
    int nTipo_ = 0;
    std::int64_t nApunte_ = 0;
    int nEstadoNew_ = 0;
    int nEstadoOld_ = 0;
    std::int64_t nBancoID_ = 0;
    std::string cCtaDeudDto_;
    std::int64_t nAsiento_ = 0;
    std::shared_ptr<TAsientoContable> asiento_;
    // Why the entry cannot be built when the previous operation's entry is missing.
    std::string sinAsientoPrevio_;
    // Alive while the object is: a rollback listener checks it first.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

// The portfolio library's makers, registered with the data services when the
// library is linked in; a program may call it again at start-up to make sure.
void registraCartera();

}  // namespace tallyra
