// A remittance: portfolio items of one kind handed to one bank (bills to
// collect or to discount, payments to make), with the steps that move it
// through its four states. Each step changes the items' states through the
// effect objects and posts the remittance's own entry (bank charges,
// discount, returned bills) or the bank's charges invoice, all in one
// transaction: a failing item, entry or write leaves nothing of the step.
//
// The state is not stored: it is the highest of the row's sending,
// collection and expiry dates that is set. Remittances are created by the
// data services (NuevaRemesa) and handed out loaded by CargaRemesa.
//
// The items data set (oEfectos) carries a selection flag per item, ESTADO:
// 1 included, 2 left out. In state 1 a left-out item leaves the remittance
// when it is sent or saved; in state 3 of a receivable remittance it is a
// bill returned unpaid at expiry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"
#include "services/record.h"

namespace tallyra {

class TContaServicios;
class TMyDataSource;
class TReport;

class TRemesa : public Object {
public:
    // New: reads the operation names and the configuration accounts, then
    // loads the remittance when an id is given.
    explicit TRemesa(TContaServicios& srv, std::int64_t remesa = 0);
    // End: resets.
    ~TRemesa() override;
    TRemesa(const TRemesa&) = delete;
    TRemesa& operator=(const TRemesa&) = delete;

    std::string className() const override { return "TREMESA"; }
    TContaServicios& Servicios() const { return srv_; }

    // Properties ---------------------------------------------------------------
    // The items (null when nothing is loaded); read on first use and kept
    // until a reload.
    DataSet* oEfectos(bool lReload = false) { return GetEfectos(lReload); }
    // Note, date and bank: saved by Grabar while the remittance is "Creada".
    std::string cObserv;
    std::int32_t dFecha;
    std::int64_t nBancoID = 0;
    // Setting the id loads the remittance (cError says when it cannot).
    std::int64_t nRemesaID() const { return nRemesaID_; }
    void SetRemesaID(std::optional<std::int64_t> id = std::nullopt);
    // 1 Creada, 2 Enviada, 3 Cobrada/Pagada, 4 Vencida; 0 when nothing is loaded.
    int nEstado() const { return nEstado_; }
    // 1 receivables (operations 1 and 2), 2 payables.
    int nTipo() const { return nOperacion_ < 3 ? 1 : 2; }
    // The operation names by id (from 1).
    const std::vector<std::string>& aOpers() const { return aOpers_; }

    // Read-only -------------------------------------------------------------------
    int nOperacion() const { return nOperacion_; }
    std::int32_t dFecEnviada() const { return dFecEnviada_; }
    std::int32_t dFecCobrada() const { return dFecCobrada_; }
    std::int32_t dFecVencida() const { return dFecVencida_; }
    std::int64_t nAsiEnviada() const { return nAsiEnviada_; }
    std::int64_t nAsiCobrada() const { return nAsiCobrada_; }
    std::int64_t nAsiVencida() const { return nAsiVencida_; }
    // Bank services, discount interest, debts for discounted bills and the
    // VAT type of bank services, as the configuration had them when the
    // object was made.
    const std::string& cCtaServBco() const { return cCtaServBco_; }
    const std::string& cCtaIntDto() const { return cCtaIntDto_; }
    const std::string& cCtaDeudDto() const { return cCtaDeudDto_; }
    std::int64_t nIvaSopBco() const { return nIvaSopBco_; }
    // The bank's row (empty when the bank is missing).
    const Record& oRecBco() const { return oRecBco_; }
    std::int64_t nTerceroBco = 0;

    std::string cError;
    // Kept with the object; no step reads them.
    std::string cFacturaBco;
    double nImpServBco = 0;

    // Operations --------------------------------------------------------------------
    void End() { Init(); }
    // The state's name ("Cobrada" or "Pagada" by type for 3), with its date
    // as " (dd-mm-yyyy)" when lFecha.
    std::string Estado(std::optional<int> estado = std::nullopt, bool lFecha = true) const;
    // Estado of every state from 1 to the current one, joined by CR LF.
    std::string Historia() const;
    // The operation's name; "" outside the list.
    std::string Operacion(std::optional<int> operacion = std::nullopt) const;

    // Releases every item and deletes the remittance (refused once sent).
    bool Suprimir();
    // In state 1: note, date and bank saved, the items left out released (an
    // empty date is refused).
    // In any other state nothing is saved and the answer is true.
    bool Grabar();
    // The check before the next step.
    bool Validar();
    // State 1 -> 2: included items to 'Gestión de cobro/pago' (4) or to
    // 'Gestión de descuento' (5, operation 2), each with its entry; left-out
    // items released.
    bool Enviar(std::optional<std::int32_t> fecha = std::nullopt);
    // State 2 -> 3 of a collection remittance: the bank's charges as an entry,
    // or as the bank's invoice when an invoice number is given.
    bool CobrarGestionCobro(std::optional<std::int32_t> fecha = std::nullopt, double nGastos = 0,
                            std::string_view cFactura = {});
    // State 2 -> 3 of a discount remittance: the bank pays the total less
    // interest and charges.
    bool CobrarGestionDto(std::optional<std::int32_t> fecha, double nTotal, double nIntereses, double nGastos);
    // State 2 -> 3 of a payment remittance, with the charges entry.
    bool Pagar(std::optional<std::int32_t> fecha, double nGastos, std::string_view cTexto);
    bool PagarConfirming(std::optional<std::int32_t> fecha = std::nullopt, double nGastos = 0) {
        return Pagar(fecha, nGastos, "Confirming");
    }
    bool PagarRecibos(std::optional<std::int32_t> fecha = std::nullopt, double nGastos = 0) {
        return Pagar(fecha, nGastos, "Carta de pago");
    }
    bool PagarTransfer(std::optional<std::int32_t> fecha = std::nullopt, double nGastos = 0) {
        return Pagar(fecha, nGastos, "Transferencias");
    }
    // State 3 -> 4: included items collected, left-out ones returned.
    bool VencerGestionCobro(std::optional<std::int32_t> fecha = std::nullopt);
    // State 3 -> 4 of a discount remittance: returned bills and charges
    // taken from the bank.
    bool VencerGestionDto(std::optional<std::int32_t> fecha = std::nullopt, double nGastos = 0);
    // State 3 -> 4 of a payment remittance: every item paid.
    bool VencerPagos(std::optional<std::int32_t> fecha = std::nullopt);

    // No file is written for collection remittances: says so.
    void ExportGestionCobro();
    // The Norma 34-14 file of the items; the writer's answer, with its
    // reason in cError when it fails.
    bool ExportTransfer(const std::string& cFile, std::optional<std::int32_t> fecha = std::nullopt,
                        bool lDetalle = false);
    // The transfer order letter, shown in the preview the program installs.
    void PrintTransfer(std::optional<std::int32_t> fecha = std::nullopt);
    // The letter as a report (the preview's and the tests' way to it).
    std::unique_ptr<TReport> InformeTransfer(std::optional<std::int32_t> fecha = std::nullopt);

    bool IsError() const { return !cError.empty(); }
    void ShowError(std::string_view titulo);

    // How the program shows a report in its modal preview; without one
    // installed PrintTransfer shows nothing.
    using VistaPrevia = std::function<void(TReport&)>;
    static void SetVistaPrevia(VistaPrevia vista);

protected:
    void Init();
    void CargaRemesa(const std::vector<Value>& fila);
    DataSet* GetEfectos(bool lReload = false);
    // Writes the state's date and entry into the row (inside the step).
    void ActualizaEstado(TMyDataSource& db, int estado, std::int32_t fecha, std::int64_t asiento);

private:
    struct Item {
        std::int64_t id = 0;
        int estado = 0;     // the item's portfolio state as listed
        int flag = 1;       // ESTADO: 1 included, 2 left out
        double importe = 0;
    };
    std::vector<Item> items();
    // The common frame of a writing step: refused unless the remittance is
    // in `desde` and of one of `operaciones`; the body runs in one
    // transaction; the row takes the new state, its date and entry.
    bool paso(std::string_view titulo, int desde, std::initializer_list<int> operaciones, std::int32_t fecha,
              const std::function<bool(TMyDataSource&, std::int64_t& asiento)>& cuerpo);
    // One item's change of state inside the step; cError on failure.
    bool cambiaEstado(const Item& item, int nuevo, std::int32_t fecha, const Value& banco);
    // Posts the lines as an entry of the portfolio journal inside the step;
    // answers its number (0 with no lines), -1 with cError on failure.
    std::int64_t asiento(std::int32_t fecha, const std::string& descripcion,
                         const std::vector<std::pair<std::string, std::pair<std::string, double>>>& lineas);
    std::string cuentaBanco() const;
    std::string diario() const;
    // Why the stored remittance is not the one loaded here (another program
    // deleted it, or took it to another state); empty when it is. Every
    // write reads it inside its own transaction.
    std::string cambiadaDesdeCarga(TMyDataSource& db) const;

    TContaServicios& srv_;
    std::int64_t nRemesaID_ = 0;
    int nEstado_ = 0;
    int nOperacion_ = 0;
    std::int32_t dFecEnviada_, dFecCobrada_, dFecVencida_;
    std::int64_t nAsiEnviada_ = 0, nAsiCobrada_ = 0, nAsiVencida_ = 0;
    std::vector<std::string> aOpers_;
    std::string cCtaServBco_, cCtaIntDto_, cCtaDeudDto_;
    std::int64_t nIvaSopBco_ = 0;
    Record oRecBco_;
    std::unique_ptr<DataSet> efectos_;
};

// The portfolio library's maker of remittance objects, registered with the
// data services together with the effect objects' (registraCartera).
void registraRemesas();

}  // namespace tallyra
