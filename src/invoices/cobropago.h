// What the collections and payments page decides, without widgets: the
// operation (a collection from customers or a payment to suppliers through a
// bank or cash account), the open items found by amount, by account or by the
// usual account groups, the items chosen and the part of each settled now,
// the bank expenses, the sums and the difference, the entry's description,
// the checks of accepting and the entry built from all of it: each chosen
// item closed for its full amount and reconciled (with the invoice entry it
// belongs to, so that a cash-basis invoice records what was paid), the unpaid
// rest reopened, the expenses and the bank movement.
//
// The page copies what the user typed into these fields, calls the handler
// of the event and shows the fields again. The candidates live in oRSMain,
// which the page's grid edits in place (the amount to settle and the chosen
// flag). Messages and questions go through the core interaction; lookups
// that may open a selector go through BUSCACUENTA.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/date.h"
#include "entries/editorasiento.h"
#include "framework/dataset.h"

namespace tallyra {

class TAsientoContable;
class TContaServicios;

// The 12 columns of the candidate list (as the reconciliation queries fill it).
namespace conc {
inline constexpr const char* ID = "ID";              // the Apuntes line
inline constexpr const char* FECHA = "FECHA";
inline constexpr const char* CUENTA = "CUENTA";
inline constexpr const char* CONCEPTO = "CONCEPTO";
inline constexpr const char* IMPORTE = "IMPORTE";    // amount to settle now
inline constexpr const char* PUNTEO = "PUNTEO";      // chosen for this operation
inline constexpr const char* IMPORTE2 = "IMPORTE2";  // the line's amount
inline constexpr const char* NOMCTA = "NOMCTA";
inline constexpr const char* SALDOCTA = "SALDOCTA";
inline constexpr const char* PUNTEO2 = "PUNTEO2";    // already reconciled
inline constexpr const char* FECVENCIM = "FECVENCIM";
inline constexpr const char* ASIENTO = "ASIENTO";    // the line's entry
}  // namespace conc

// The entry's description for the chosen rows of a candidate list, in list
// order: "N/ Cobro " or "N/ Pago ", then "Fra. " / "Fras. " and the invoice
// numbers (the word after the first "º" of each description, " (parcial)"
// when the row is settled only in part), then "de " and the accounts, each
// once; cut to 60 characters and trimmed.
std::string conceptoCobroPago(bool cobro, const DataSet& filas);

class CobroPago {
public:
    explicit CobroPago(TContaServicios& srv);
    ~CobroPago();
    CobroPago(const CobroPago&) = delete;
    CobroPago& operator=(const CobroPago&) = delete;

    TContaServicios& Servicios() const { return srv_; }

    // Fields --------------------------------------------------------------------------
    std::string cCaption = "Asiento de cobro o pago";
    std::string cDiario = "1";           // "&Tipo:"
    std::int32_t dFecha = kEmptyDay;     // "&Fecha:"
    std::int64_t nNumero = 0;            // the number display
    bool lProbable = true;
    bool lCobro = true;                  // "C&obro" / "&Pago"
    bool lTipoHabilitado = true;
    std::string cBanco, cNomBanco;       // "&Banco o caja:"
    double nSdoBanco = 0;
    bool lBancoHabilitado = true;
    double nImporte = 0;                 // "&Importe:"
    bool lTodos = false;                 // "Mostrar todos los movimientos (incluso los ya conciliados)"
    std::string cCtaGastos, cNomGastos;  // "Gastos o comisiones"
    double nGastos = 0;                  // "Impo&rte:"
    bool lGastosAparte = false;          // "No incluidos en el importe de la operación"
    std::string cConcepto;               // "&Descripción del apunte"
    double nSuma = 0;                    // "Suma:"
    double nDiferencia = 0;              // "Diferencia"
    bool lConciliarHabilitado = false;   // "Co&nciliar" and "&Editar"
    bool lPuedeAceptar = false;          // "&Aceptar"
    bool lBanco = false;                 // inside the manual resolution of a bank movement
    int nPorTipo = 0;                    // the last search: 0 amount, 1 account, 2 usual groups

    // The candidates: the reconciliation queries' 12 columns.
    DataSet oRSMain{"Conciliacion"};

    // The side of the open items: receivables are debits ("D"), payables credits.
    std::string Lado() const { return lCobro ? "D" : "H"; }
    // "Cuenta activa": account + ": " + name of the current candidate, and its balance.
    std::string NombreCuentaActiva() const;
    double SaldoCuentaActiva() const;
    // Difference shown in blue (0 or more) or red.
    long ColorDiferencia() const { return nDiferencia >= 0 ? 16711680 : 255; }

    // Opening -------------------------------------------------------------------------
    // A new operation in that journal and date (an empty date is today in the
    // fiscal year): the next number, the configured bank and expense accounts.
    void Alta(std::string_view diario = "1", std::int32_t fecha = kEmptyDay);
    // For a bank movement: its kind, journal, date, bank account and amount
    // fixed; the open items of that amount are searched at once.
    void DesdeBancos(const MovimientoBanco& m);
    // Empties the operation; journal, date, bank and expense accounts stay.
    void Init();

    // Searches --------------------------------------------------------------------------
    void BuscaPorImporte();
    // The account selector, forced; false when cancelled.
    bool BuscaPorCuenta();
    void BuscaPorCuentasTipo();
    // "Mostrar todos...": the last search again with the new setting.
    void CambiaTodos(bool todos);
    // "C&obro" / "&Pago": the list emptied, then the search by amount.
    void CambiaTipo(bool cobro);

    // Choosing ----------------------------------------------------------------------------
    // Toggles the current row's chosen flag.
    void Conciliar();
    // "&Editar": the current row chosen (its amount is then typed).
    void MarcaParaEditar();
    // The amount to settle of the current row back to the line's amount.
    void RecuperaImporte();
    // After the user typed amounts: a negative one is refused (the message,
    // and the line's amount again in that row). False when one was refused.
    bool CompruebaImportes();
    // "Descartar": the current row reconciled at once in the database and
    // taken out of the list, after the question. False when nothing was done.
    bool Descartar();

    // Amounts and description ------------------------------------------------------------
    void CalculaImportes();
    void SetConcepto();

    // Account fields ----------------------------------------------------------------------
    // The bank account left (forzar false) or its "..." (forzar true). False
    // when the user refused an account outside group 57 (the field is emptied
    // and keeps the focus).
    bool SalidaBanco(bool forzar);
    // The expense account left, or its "..." (boton: an empty field opens
    // the selector, and a cancelled one leaves the field). Neither forces
    // the selector; it lists the expense accounts.
    void SalidaGastos(bool boton = false);

    // Accepting -----------------------------------------------------------------------------
    enum class Foco { Ninguno, Fecha, Gastos, Lista };
    enum class Resultado {
        Parado,     // a check or the user stopped it; foco says where to go
        Banco,      // bank mode: the entry (oAsiento) goes back to the bank dialog
        Siguiente,  // saved: the page is ready for the next operation
        Fallo,      // the save failed (the entry object told why)
    };
    struct Aceptar {
        Resultado resultado = Resultado::Parado;
        Foco foco = Foco::Ninguno;
    };
    Aceptar BtnOkClick();
    // The entry of the operation as it stands (not saved).
    std::shared_ptr<TAsientoContable> ConstruyeAsiento();
    // The last entry built (the bank dialog's result in bank mode).
    std::shared_ptr<TAsientoContable> oAsiento;

private:
    void buscaCuenta(const std::string& cuenta);
    // The invoice an item belongs to: the item's own entry, or, for the rest
    // of an item settled in part, the invoice that earlier collection paid.
    std::int64_t facturaDe(std::int64_t asiento, const std::string& cuenta, double importe) const;
    void llenaBanco();
    void llenaGastos();
    Aceptar para(const std::string& mensaje, Foco foco);
    bool filaActual() const { return oRSMain.IsOpen() && !oRSMain.Eof() && oRSMain.RecCount() > 0; }
    bool ponCampo(const char* campo, Value v);

    TContaServicios& srv_;
};

}  // namespace tallyra
