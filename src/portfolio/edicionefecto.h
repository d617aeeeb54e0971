// What the effect dialog and its next-state chooser decide, without widgets:
// the states the chooser offers an item, the checks of its "Aceptar", and the
// dialog's own flow over one portfolio item (a row of the portfolio page):
// the item's line and effect object loaded, the due date editable up to
// 'Aceptado', a new state or the undo of the last one committed at once (the
// dialog's "Cancelar" does not take them back), and "Aceptar" saving the
// hold-back flag and the due date, then the entry's note.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/value.h"

namespace tallyra {

class DataSet;
class TContaServicios;
class TEfecto;

// The states the chooser offers, in order, for an item of type `tipo` (1 to
// collect, 2 to pay, 0 none) whose payment method is a commercial bill
// (`comercial`), drawn (`girado`), now in `actual`.
std::vector<int> EstadosPosibles(int tipo, bool comercial, bool girado, int actual);

// What the chooser answers.
struct EleccionEstado {
    int nEstado = 0;  // the chosen state; 0 when none
    int nEstadoOld = 0;
    std::int32_t dFecha = kEmptyDay;
    std::int64_t nBanco = 0;   // the code before ": " in the bank's item; 0 without one
    std::string cCuentaBanco;  // the bank's ledger account; "" without a bank
};

// The chooser's own check on "Aceptar": the message that keeps it open.
std::optional<std::string> CompruebaEleccion(const EleccionEstado& e);
// The number before ": " of a combo item ("3: Banco Tres" -> 3); 0 for none.
std::int64_t codigoDeItem(const std::string& item);

class EdicionEfecto {
public:
    // Over the current row of the portfolio page's rows (`filas`), of type
    // `tipo`.
    EdicionEfecto(TContaServicios& srv, DataSet& filas, int tipo);
    ~EdicionEfecto();
    EdicionEfecto(const EdicionEfecto&) = delete;
    EdicionEfecto& operator=(const EdicionEfecto&) = delete;

    // Loads the row's line, its effect and its entry's note; false (the
    // dialog does not open) when the line is gone.
    bool Abre();

    int nTipo() const { return nTipo_; }
    std::int64_t nApunte() const { return nApunte_; }
    std::int64_t nAsiento() const { return nAsiento_; }
    std::int64_t nRemesa() const { return nRemesa_; }
    bool lComercial() const { return lComercial_; }
    bool lGirado() const { return lGirado_; }
    // The state and payment date; setting them also sets the page row.
    int nEstado() const { return nEstado_; }
    std::int32_t dFecPago() const { return dFecPago_; }
    void SetEstado(int estado);
    void SetFecPago(std::int32_t fecha);
    // As the line is stored.
    std::int32_t dFecha() const { return dFecha_; }
    std::int32_t dFecVencim() const { return dFecVencim_; }
    bool lRetenido() const { return lRetenido_; }
    std::string cCuenta() const;
    std::string cNombre() const;
    std::string cTipoEfecto() const;
    // The state's name as the page shows it.
    std::string cEstado() const;
    // The entry's note as loaded, and its three document links.
    std::string cNota;

    // The item's effect object and its history (null before Abre).
    TEfecto* oEfecto() const { return efecto_.get(); }
    DataSet* oHistoria() const;
    bool HayHistoria() const;

    // The due date can change while the item is at most 'Aceptado'.
    bool VencimientoEditable() const { return nEstado_ <= 3; }

    // "Nuevo estado": the refusal of an item at 7 or above (a message, no
    // chooser), else nothing and the chooser opens.
    std::optional<std::string> PuedeNuevoEstado() const;
    // The chooser's answer: checked, then recorded in its own transaction.
    // False after a message (a check, or the effect's error).
    bool NuevoEstado(const EleccionEstado& e);
    // "Eliminar última operación" once the user said yes.
    bool BorraUltimoEstado();
    // The entry of the history's current row; 0 when none.
    std::int64_t AsientoSeleccionado() const;

    // The due date typed on "Aceptar": an empty one is refused (the item
    // would drop out of every list and remittance); the message keeps the
    // dialog open.
    std::optional<std::string> CompruebaVencimiento(std::int32_t vencimiento) const;
    // "Aceptar": the hold-back flag and the due date saved on the line in
    // one transaction and copied into the page row (false after "Error de
    // grabación:"), then the note stored whatever the outcome.
    bool Acepta(bool retenido, std::int32_t vencimiento, const std::string& nota);

private:
    bool guardaLinea(bool retenido, std::int32_t vencimiento);
    void ponEnFila(const char* campo, const Value& v);

    TContaServicios& srv_;
    DataSet& filas_;
    long recNo_ = 0;
    int nTipo_ = 0;
    std::int64_t nApunte_ = 0;
    std::int64_t nAsiento_ = 0;
    std::int64_t nRemesa_ = 0;
    bool lComercial_ = false;
    bool lGirado_ = false;
    int nEstado_ = 0;
    std::int32_t dFecPago_ = kEmptyDay;
    std::int32_t dFecha_ = kEmptyDay;
    std::int32_t dFecVencim_ = kEmptyDay;
    bool lRetenido_ = false;
    std::string url1_, url2_, url3_;
    std::shared_ptr<TEfecto> efecto_;
};

}  // namespace tallyra
