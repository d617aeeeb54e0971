// The effect dialog's decisions (see edicionefecto.h).
#include "portfolio/edicionefecto.h"

#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "entries/valores.h"
#include "framework/dataset.h"
#include "portfolio/tefecto.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"

namespace tallyra {

using valores::dia;
using valores::recorta;
using valores::texto;

// An item at 7 or above, or of type 0, gets nothing. A drawn commercial receivable at 0 gets {2,
// 7, 8}; a commercial payable at 0 gets {1, 7}; a non-commercial receivable at 3 gets {7, 8}.
// State 8 is offered only to receivables.
std::vector<int> EstadosPosibles(int tipo, bool comercial, bool girado, int actual) {
    std::vector<int> estados;
    if (actual >= 7 || tipo == 0) return estados;
    if (comercial && tipo == 1) {
        if (actual == 0) estados.push_back(girado ? 2 : 1);
        if (actual == 2) estados.push_back(3);
        if (actual == 4 || actual == 5) estados.push_back(6);
    } else if (comercial && actual == 0) {
        estados.push_back(1);
    }
    estados.push_back(7);
    if (tipo == 1) estados.push_back(8);
    return estados;
}

std::optional<std::string> CompruebaEleccion(const EleccionEstado& e) {
    // Only state 7 needs a bank; every other choice passes this check.
    if (e.nEstado == 7 && e.nBanco == 0) return ansi(u8"Debe de asignar el banco para esta operación");
    return std::nullopt;
}

// "3: Banco Tres" keeps "3" and gives 3. Without a colon the whole item is tested, so "Banco"
// gives 0, and so does an empty number.
std::int64_t codigoDeItem(const std::string& item) {
    const std::size_t dos = item.find(':');
    const std::string numero = recorta(item.substr(0, dos));
    if (numero.empty() || numero.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(numero);
}

// EdicionEfecto ---------------------------------------------------------------------------------------------

EdicionEfecto::EdicionEfecto(TContaServicios& srv, DataSet& filas, int tipo)
    : srv_(srv), filas_(filas), nTipo_(tipo) {}

EdicionEfecto::~EdicionEfecto() = default;

bool EdicionEfecto::Abre() {
    if (filas_.RecCount() == 0 || filas_.Eof()) return false;
    // The row number is kept so later writes to the page row go back to this record wherever the
    // page has moved.
    recNo_ = filas_.RecNo();
    nApunte_ = filas_.FieldGet("ID").deref().asInteger();
    TMyDataSource* db = srv_.GetDSEmpresa();
    if (nApunte_ == 0 || !db || !db->lConnected()) return false;
    Row r;
    try {
        r = db->QueryRow(
            "SELECT a.Fecha, a.FecVencim, a.Retenido, a.Asiento, IFNULL(a.RemesaID, 0), "
            "f.EfectoComercial, f.EfectoGirado "
            "FROM Apuntes a LEFT JOIN FormasDePago f ON f.FPagoID = a.FPagoID WHERE a.ID = ?",
            {Value::integer(nApunte_)});
    } catch (const RuntimeError&) {
        // A failed query is treated like a missing line: errors are cleared and the dialog does
        // not open.
        db->ClearErrors();
        r.clear();
    }
    if (r.empty()) return false;
    dFecha_ = dia(r[0]);
    dFecVencim_ = dia(r[1]);
    // Flags read as logical values, or as numbers when the column type is lost.
    auto logico = [](const Value& v) { return v.deref().asLogical() || v.deref().asNumber() != 0; };
    lRetenido_ = logico(r[2]);
    nAsiento_ = r[3].deref().asInteger();
    nRemesa_ = r[4].deref().asInteger();
    lComercial_ = logico(r[5]);
    lGirado_ = logico(r[6]);
    // State and payment date as the page row has them.
    nEstado_ = static_cast<int>(filas_.FieldGet("ESTADOID").deref().asInteger());
    dFecPago_ = dia(filas_.FieldGet("FECPAGO"));
    // The effect object and the note come after the line's fields, with the entry number just read
    // as the key to the note.
    efecto_ = srv_.CargaEfecto(nApunte_);
    const Record nota = srv_.RecuperaNota(nAsiento_);
    cNota = nota.text("Nota");
    url1_ = nota.text("Url1");
    url2_ = nota.text("Url2");
    url3_ = nota.text("Url3");
    return true;
}

// These three are read from the page row, not from the query.
std::string EdicionEfecto::cCuenta() const { return recorta(texto(filas_.FieldGet("CUENTA"))); }
std::string EdicionEfecto::cNombre() const { return recorta(texto(filas_.FieldGet("NOMBRE"))); }
std::string EdicionEfecto::cTipoEfecto() const { return recorta(texto(filas_.FieldGet("TIPOEFECTO"))); }
std::string EdicionEfecto::cEstado() const { return efecto_ ? efecto_->cEstadoDes : std::string(); }

void EdicionEfecto::ponEnFila(const char* campo, const Value& v) {
    // Repositions the page rows to the dialog's record; when it no longer exists nothing is
    // written, though the caller's member has already changed.
    if (!filas_.GoTo(recNo_)) return;
    filas_.FieldPut(campo, v);
    filas_.Update();
}

void EdicionEfecto::SetEstado(int estado) {
    nEstado_ = estado;
    ponEnFila("ESTADOID", Value::integer(estado));
}

void EdicionEfecto::SetFecPago(std::int32_t fecha) {
    dFecPago_ = fecha;
    ponEnFila("FECPAGO", Value::date(fecha));
}

DataSet* EdicionEfecto::oHistoria() const { return efecto_ ? efecto_->oOpers() : nullptr; }

bool EdicionEfecto::HayHistoria() const {
    DataSet* h = oHistoria();
    return h && h->RecCount() > 0;
}

std::optional<std::string> EdicionEfecto::PuedeNuevoEstado() const {
    if (nEstado_ >= 7)
        return ansi(u8"No es posible añadir ningún estado más a este efecto. Si quiere renegociarlo utilice la opción "
                    u8"de fusión de efectos.");
    return std::nullopt;
}

bool EdicionEfecto::NuevoEstado(const EleccionEstado& e) {
    // The checks run in order (no state, empty date, state 7 without a bank account) and each one
    // returns before the effect is touched. The state written back is the one the effect reports.
    if (!efecto_) return false;
    const char* titulo = "";
    if (e.nEstado == 0) {
        interaction().warning(ansi(u8"Error en creación de estado por no indicarse nuevo estado"), titulo);
        return false;
    }
    if (e.dFecha == kEmptyDay) {
        interaction().warning(ansi(u8"Error en creación de estado por ser la fecha inválida"), titulo);
        return false;
    }
    if (e.nEstado == 7 && recorta(e.cCuentaBanco).empty()) {
        interaction().warning(
            ansi(u8"Error en creación de estado por no encontrarse la cuenta contable del banco"), titulo);
        return false;
    }
    if (!efecto_->NuevoEstado(e.nEstado, e.nEstadoOld, e.dFecha, Value::integer(e.nBanco))) {
        interaction().warning(efecto_->cError, ansi(u8"Creación de nuevo estado"));
        return false;
    }
    SetEstado(efecto_->nEstadoID);
    if (e.nEstado == 7) SetFecPago(efecto_->dFechaPago);
    return true;
}

bool EdicionEfecto::BorraUltimoEstado() {
    if (!efecto_) return false;
    // Taken before the undo, because afterwards nEstado_ is the previous state; undoing a 7 clears
    // the payment date on the row.
    const bool cobrado = nEstado_ == 7;
    if (!efecto_->BorraUltimoEstado()) {
        interaction().warning(efecto_->cError, ansi(u8"Borrado del último estado"));
        return false;
    }
    SetEstado(efecto_->nEstadoID);
    if (cobrado) SetFecPago(kEmptyDay);
    return true;
}

std::int64_t EdicionEfecto::AsientoSeleccionado() const {
    DataSet* h = oHistoria();
    // 0 when the history is missing, empty, or past its last row.
    if (!h || h->RecCount() == 0 || h->Eof()) return 0;
    return h->FieldGet("AsientoGen").deref().asInteger();
}

std::optional<std::string> EdicionEfecto::CompruebaVencimiento(std::int32_t vencimiento) const {
    // Only while the date is editable; past that, Acepta keeps the stored date anyway.
    if (VencimientoEditable() && vencimiento == kEmptyDay) return std::string("Debe indicar la fecha de vencimiento");
    return std::nullopt;
}

bool EdicionEfecto::guardaLinea(bool retenido, std::int32_t vencimiento) {
    // The connection is taken before the write so its error text can be shown. Escribe is asked to
    // stay silent and the message is built here. An empty due date is stored as NULL.
    TMyDataSource* db = srv_.GetDSEmpresa();
    const bool ok = srv_.Escribe(
        ansi(u8"Edición de efectos"), true,
        [&](TMyDataSource& cn) {
            cn.Execute("UPDATE Apuntes SET Retenido = ?, FecVencim = ? WHERE ID = ?",
                       {Value::logical(retenido), vencimiento == kEmptyDay ? Value() : Value::date(vencimiento),
                        Value::integer(nApunte_)});
            return true;
        },
        /*silencioso=*/true);
    if (!ok) {
        interaction().warning(ansi(u8"Error de grabación:\r\n\r\n") + (db ? connectionErrorText(db) : std::string()), "");
        if (db) db->ClearErrors();
        return false;
    }
    // Members and page row change only after the write succeeded.
    lRetenido_ = retenido;
    dFecVencim_ = vencimiento;
    ponEnFila("RETENIDO", Value::logical(retenido));
    ponEnFila("FECVENCIM", Value::date(vencimiento));
    return true;
}

bool EdicionEfecto::Acepta(bool retenido, std::int32_t vencimiento, const std::string& nota) {
    // The due date stays as stored once the item is past 'Aceptado'.
    if (!VencimientoEditable()) vencimiento = dFecVencim_;
    const bool ok = guardaLinea(retenido, vencimiento);
    // The note goes whatever the line's save did.
    if (nAsiento_ != 0 && nota != cNota) {
        srv_.GuardaNota(nAsiento_, nota, url1_, url2_, url3_);
        cNota = nota;
    }
    return ok;
}

}  // namespace tallyra
