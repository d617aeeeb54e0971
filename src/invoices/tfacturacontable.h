// The invoice object: an issued or received invoice together with the journal
// entry it generates. The invoice page, the bank import, remittances, the
// Conta Plus import and scripts fill its members, call ValidaFactura and then
// GrabarFactura; the entry object and the entry-notes dialog load invoices
// through it.
//
// An invoice is one Facturas row keyed by its entry number, the Apuntes lines
// of that entry (all with Iva = 1; lineasfactura.h says which), its label
// rows, its Retenciones row when it carries a withholding and, for a
// cash-basis invoice paid on the spot, its first CriterioCaja row. An invoice
// recorded without an entry takes a negative number and has no lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "framework/dataset.h"
#include "services/lineasfactura.h"

namespace tallyra {

class TContaServicios;

class TFacturaContable : public Object, public DatosFactura {
public:
    // New: a new invoice (today's dates, not cash basis), or the invoice
    // loaded when a number is given.
    explicit TFacturaContable(TContaServicios& srv, std::optional<std::int64_t> asiento = std::nullopt,
                              bool quiet = false);
    ~TFacturaContable() override;
    TFacturaContable(const TFacturaContable&) = delete;
    TFacturaContable& operator=(const TFacturaContable&) = delete;

    std::string className() const override { return "TFACTURACONTABLE"; }
    TContaServicios& Servicios() const { return srv_; }

    // The last data set built by oDataset (null before the first).
    DataSet* oRS() const { return oRS_.get(); }

    // Operations ------------------------------------------------------------
    // Resets the object for a new invoice.
    void NuevaFactura() { Init(); }
    // Loads the invoice of the entry; false (reported unless quiet) when
    // there is none or it cannot be read.
    bool CargaFactura(std::int64_t asiento, bool quiet = false);
    // Saves the invoice with its entry, withholding and cash-basis records.
    // It does not validate: callers run ValidaFactura first. With lTrans
    // false the save joins the caller's open transaction.
    bool GrabarFactura(bool lTrans = true);
    // True when the invoice may be saved; `mensajes` receives the messages,
    // each followed by CR LF. Sets neither cError nor lError.
    bool ValidaFactura(std::string& mensajes);
    // A memory data set of the lines the invoice would generate, kept as
    // oRS. A missing account raises the run-time error CheckCuentas raises.
    DataSet& oDataset();
    // Loads the invoice when a number is given; answers the object.
    TFacturaContable& New(std::optional<std::int64_t> asiento = std::nullopt, bool quiet = false);
    void End() { Init(); }
    // Resets the members; the cash-basis flag takes the company's setting.
    void Init();

    // Steps of the save, run inside its transaction.
    void GrabarBases(DataSet& ds);
    void GrabarPagos(DataSet& ds);
    void GrabarIvas(DataSet& ds);
    void GrabarRetApu(DataSet& ds);
    void GrabarAsiento();
    void GrabarRetencion();
    // Raises the save's run-time error naming the first line's account that
    // does not exist.
    void CheckCuentas(DataSet& ds);
    // Rewrites only the labels.
    bool GrabaEtiquetas(bool lTrans = true);

    // Sets cError and lError and reports through the data services.
    void ShowError(std::string_view titulo, std::string_view texto);
    // Why its entry may not be written: the journal of its kind in the
    // company's settings, or labels, that the catalogues lack; one line each
    // ending with CR LF, "" for none.
    std::string catalogosQueFaltan() const;

    // What the lines need of the VAT types the invoice names and of the
    // company's configuration, read from the database.
    TiposIvaFactura TiposIva() const;
    ConfigFactura Configuracion() const;

private:
    void cierraRS();
    void lineasA(DataSet& ds, const std::vector<LineaFactura>& lineas);
    bool grabar(bool nuevo);
    void vigilaTransaccion(bool nuevo, bool retencionAntes);

    // Inside the save's transaction: what a save must meet, read from the file as it is.
    void compruebaAlGrabar(bool nuevo);

    TContaServicios& srv_;
    std::unique_ptr<DataSet> oRS_;
    // The invoice this object loaded or saved (0: none); a number set by
    // hand on an object that did not load it names another's invoice.
    std::int64_t nCargado_ = 0;
    // Told to the user once the save holds: reconciled lines whose amount changed.
    std::string avisoPunteos_;
    // Alive while the object is: a rollback listener checks it first.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

// The 24-character bank account (IBAN country and check digits, bank, branch,
// check digits, number) of the bank whose ledger account is `cuentaContable`,
// as a cash-basis payment records it; "" when no bank has that account.
std::string cuentaBancaria(TContaServicios& srv, std::string_view cuentaContable);

// The invoices library's maker of invoice objects, registered with the data
// services. The registration happens when this library is linked in; a
// program may call it again at start-up to make sure.
void registraFacturaContable();

}  // namespace tallyra
