// A remittance and its steps (see tremesa.h).
#include "portfolio/tremesa.h"

#include <cstdio>
#include <cstdlib>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "entries/valores.h"
#include "framework/sqliteconnection.h"
#include "framework/treport.h"
#include "invoices/tfacturacontable.h"
#include "portfolio/bancoexport.h"
#include "portfolio/configuracion.h"
#include "portfolio/tefecto.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

using cartera::textoConfig;
using valores::dia;
using valores::texto;

// Separator put before each listed item in the error text of ExportTransfer, so every item without
// beneficiary data begins on a line of its own.
const std::string kCrLf = "\r\n";

// Reads through a reference (deref) and yields the integer of a number, and 0 for null, text or
// any other non-number. So a NULL id, entry or state column reads as 0 wherever this is used.
std::int64_t entero(const Value& v) {
    const Value& d = v.deref();
    return d.isNumber() ? d.asInteger() : 0;
}

// The empty day and entry 0 are written as SQL NULL, so a step with no date or no posted entry
// leaves the column null. For example, ActualizaEstado with asiento 0 (a step that posted nothing)
// stores NULL in AsiEnviada.
Value fechaONulo(std::int32_t d) { return d == kEmptyDay ? Value() : Value::date(d); }
Value asientoONulo(std::int64_t n) { return n == 0 ? Value() : Value::integer(n); }

// Shared error texts. noEncontrada(0) is used where no remittance is loaded at all, sinBanco where
// the bank code has no record in the services.
std::string noEncontrada(std::int64_t id) { return "Remesa: " + std::to_string(id) + " no encontrada"; }
std::string sinBanco(std::int64_t codigo) { return ansi(u8"No se encontró el banco ") + std::to_string(codigo); }
std::string sinEfectos() { return "Debe de tener al menos un efecto en la remesa. Imposible continuar"; }
std::string sinFecha() { return ansi(u8"La fecha de la remesa no puede quedar en blanco."); }

// A function-local static, so the preview handler set through SetVistaPrevia is one for every
// TRemesa object and is built on first use. It stays empty until set, and then PrintTransfer does
// nothing.
TRemesa::VistaPrevia& vistaPrevia() {
    static TRemesa::VistaPrevia v;
    return v;
}

// Maker handed to the services. Remittance 0 gives an empty object; any other id is loaded at once
// by the constructor, with cError set when it is not found.
std::shared_ptr<TRemesa> fabricaRemesa(TContaServicios& srv, std::int64_t remesa) {
    return std::make_shared<TRemesa>(srv, remesa);
}

// The items' columns: the line, its account's name and its third party's
// bank account, name, address and tax id, and the selection flag.
std::vector<FieldDef> estructuraEfectos() {
    // The names match the aliases of the SELECT in GetEfectos, and rows are read by name through
    // FieldPos. ESTADO is not a stored column: it is the selection flag, 1 for included and 2 for
    // left out, and the query always fills it with 1.
    return {{"ID", 'N', 10, 0},         {"CUENTA", 'C', 10, 0},      {"Nombre", 'C', 60, 0},
            {"TerBcoIban", 'C', 4, 0},  {"TerSwift", 'C', 11, 0},    {"TerBcoCod", 'C', 4, 0},
            {"TerBcoSuc", 'C', 4, 0},   {"TerBcoDC", 'C', 2, 0},     {"TerBcoCta", 'C', 10, 0},
            {"TerNombre", 'C', 40, 0},  {"TerDirec", 'C', 40, 0},    {"TerPoblac", 'C', 40, 0},
            {"TerCodPostal", 'C', 10, 0}, {"TerProvin", 'C', 20, 0}, {"TerCif", 'C', 20, 0},
            {"FECHA", 'D', 10, 0},      {"ASIENTO", 'N', 10, 0},     {"TIPO", 'C', 1, 0},
            {"CONCEPTO", 'C', 60, 0},   {"IMPORTE", 'N', 13, 2},     {"FPAGOID", 'N', 10, 0},
            {"FECVENCIM", 'D', 10, 0},  {"FECPAGO", 'D', 10, 0},     {"ESTADOID", 'N', 2, 0},
            {"RETENIDO", 'L', 1, 0},    {"TERCEROID", 'N', 10, 0},   {"ESTADO", 'N', 1, 0}};
}

}  // namespace

// Installs fabricaRemesa with the services, so that they can create remittance objects.
void registraRemesas() { TContaServicios::SetFabricaRemesa(&fabricaRemesa); }

// Replaces the shared handler for all objects, including ones already made.
void TRemesa::SetVistaPrevia(VistaPrevia vista) { vistaPrevia() = std::move(vista); }

// Lifecycle ------------------------------------------------------------------------------------

TRemesa::TRemesa(TContaServicios& srv, std::int64_t remesa) : srv_(srv) {
    // The operation names by their id ("1: Ef. com. a cobrar: ...").
    for (const std::string& o : srv_.ArrayTipoRemesas(true)) {
        // Entries without ": " are skipped. A non-numeric prefix makes strtol return 0, which the
        // range check below also skips.
        const auto sep = o.find(": ");
        if (sep == std::string::npos) continue;
        const long id = std::strtol(o.substr(0, sep).c_str(), nullptr, 10);
        if (id < 1 || id > 99) continue;
        // The vector grows to the highest id seen, so an id in between that is never listed keeps
        // an empty name, and Operacion returns "" for it. Example: "3: X" alone gives aOpers_ =
        // {"", "", "X"}.
        if (aOpers_.size() < static_cast<std::size_t>(id)) aOpers_.resize(static_cast<std::size_t>(id));
        aOpers_[static_cast<std::size_t>(id) - 1] = o.substr(sep + 2);
    }
    // The accounts are read once, when the object is made; a configuration change made afterwards
    // does not reach an object that already exists.
    cCtaServBco_ = textoConfig(srv_, "CtaSerBcoSim");
    cCtaIntDto_ = textoConfig(srv_, "CtaIntDtoEfe");
    cCtaDeudDto_ = textoConfig(srv_, "CtaDeuEfeDes");
    const DataSet& c = srv_.oRSConfig();
    // Stays 0 when the configuration record is not open. The invoice path of CobrarGestionCobro
    // reads TipIvaBco again from the database instead of using this field.
    nIvaSopBco_ = c.IsOpen() ? entero(c.FieldGet("TipIvaBco")) : 0;
    // Reset before loading, so an unknown id leaves a cleared object whose only content is cError.
    Init();
    if (remesa != 0) SetRemesaID(remesa);
}

// Releases the cached item list along with every other field.
TRemesa::~TRemesa() { Init(); }

// Clears every field, cError included. nRemesaID_ 0 is the "nothing loaded" mark that paso,
// Suprimir, ExportTransfer and GetEfectos test for.
void TRemesa::Init() {
    efectos_.reset();
    oRecBco_ = Record();
    nRemesaID_ = 0;
    nEstado_ = 0;
    nOperacion_ = 0;
    dFecha = kEmptyDay;
    nBancoID = 0;
    dFecEnviada_ = dFecCobrada_ = dFecVencida_ = kEmptyDay;
    nAsiEnviada_ = nAsiCobrada_ = nAsiVencida_ = 0;
    cObserv.clear();
    cError.clear();
    cFacturaBco.clear();
    nImpServBco = 0;
    nTerceroBco = 0;
}

// Shows cError under the given title through the services.
void TRemesa::ShowError(std::string_view titulo) { srv_.ShowError(titulo, cError); }

// Loading ---------------------------------------------------------------------------------------

void TRemesa::SetRemesaID(std::optional<std::int64_t> id) {
    // Read before Init zeroes nRemesaID_, so SetRemesaID() with no argument reloads the current
    // remittance. Swapping these two lines would always load remittance 0.
    const std::int64_t remesa = id.value_or(nRemesaID_);
    Init();
    TMyDataSource* db = srv_.GetDSEmpresa();
    Row fila;
    if (db && db->lConnected()) {
        try {
            fila = db->QueryRow(
                "SELECT RemesaID, Operacion, Fecha, BancoID, FecEnviada, AsiEnviada, FecCobrada, AsiCobrada, "
                "FecVencida, AsiVencida, Observ FROM Remesas WHERE RemesaID = ?",
                {Value::integer(remesa)});
        } catch (const RuntimeError&) {
            // A failing query is treated like a missing row: the connection's error is cleared and
            // cError reports the remittance as not found.
            fila.clear();
            db->ClearErrors();
        }
    }
    // Also reached with no company data source, or one that is not connected.
    if (fila.empty()) {
        cError = noEncontrada(remesa);
        return;
    }
    CargaRemesa(fila);
}

// The indexes 0 to 10 follow the column order of the SELECT in SetRemesaID, and must change with
// it.
void TRemesa::CargaRemesa(const std::vector<Value>& fila) {
    nRemesaID_ = entero(fila[0]);
    nOperacion_ = static_cast<int>(entero(fila[1]));
    dFecha = dia(fila[2]);
    nBancoID = entero(fila[3]);
    dFecEnviada_ = dia(fila[4]);
    nAsiEnviada_ = entero(fila[5]);
    dFecCobrada_ = dia(fila[6]);
    nAsiCobrada_ = entero(fila[7]);
    dFecVencida_ = dia(fila[8]);
    nAsiVencida_ = entero(fila[9]);
    cObserv = texto(fila[10]);
    // The state is not stored; it is the latest step whose date is filled. For example, FecEnviada
    // and FecCobrada set with FecVencida null gives 3. Here 1 means created, 2 sent, 3 collected
    // or paid, and 4 expired.
    nEstado_ = dFecVencida_ != kEmptyDay   ? 4
               : dFecCobrada_ != kEmptyDay ? 3
               : dFecEnviada_ != kEmptyDay ? 2
                                           : 1;
    // An unknown bank sets cError but keeps the remittance loaded; paso refuses every step while
    // oRecBco_ is empty.
    oRecBco_ = srv_.GetBancoInfo(nBancoID);
    if (oRecBco_.empty()) cError = sinBanco(nBancoID);
}

// Cached list of the items. It returns null with nothing loaded or no connection (cError
// untouched) and on a failed query (cError set). lReload drops the cache and queries again.
DataSet* TRemesa::GetEfectos(bool lReload) {
    if (nRemesaID_ == 0) return nullptr;
    if (efectos_ && !lReload) return efectos_.get();
    efectos_.reset();
    TMyDataSource* db = srv_.GetDSEmpresa();
    if (!db || !db->lConnected()) return nullptr;
    auto ds = std::make_unique<DataSet>("Efectos");
    ds->SetStructure(estructuraEfectos());
    // The data view the dataset is filled from, kept alive until the end of the function.
    auto vista = srv_.VistaDeDatos(*db);
    DataConnection& cn = *vista;
    try {
        // Every line of the remittance is listed: one whose third party or
        // account is gone is still part of it and goes through the steps.
        ds->Fill(cn,
                 "SELECT a.ID, a.Cuenta AS CUENTA, c.Nombre, t.BcoIban AS TerBcoIban, t.Swift AS TerSwift, "
                 "t.BcoCod AS TerBcoCod, t.BcoSuc AS TerBcoSuc, t.BcoDC AS TerBcoDC, t.BcoCta AS TerBcoCta, "
                 "t.Nombre AS TerNombre, t.Direccion AS TerDirec, t.Poblacion AS TerPoblac, "
                 "t.CodPostal AS TerCodPostal, t.Provincia AS TerProvin, t.Cif AS TerCif, a.Fecha AS FECHA, "
                 "a.Asiento AS ASIENTO, a.Tipo AS TIPO, a.Concepto AS CONCEPTO, a.Importe AS IMPORTE, "
                 "a.FPagoID AS FPAGOID, a.FecVencim AS FECVENCIM, a.FecPago AS FECPAGO, a.EstadoID AS ESTADOID, "
                 "a.Retenido AS RETENIDO, a.TerceroID AS TERCEROID, 1 AS ESTADO "
                 "FROM Apuntes a LEFT JOIN Cuentas c ON c.Codigo = a.Cuenta "
                 "LEFT JOIN Terceros t ON t.Codigo = a.TerceroID "
                 "WHERE a.RemesaID = ? ORDER BY a.Fecha, a.ID",
                 {Value::integer(nRemesaID_)});
    } catch (const RuntimeError&) {
        cError = connectionErrorText(db);
        db->ClearErrors();
        return nullptr;
    }
    // Once expired, an item that was not collected shows as left out.
    if (nEstado_ == 4)
        for (ds->GoTop(); !ds->Eof(); ds->Skip())
            if (entero(ds->FieldGet("ESTADOID")) != 7) {
                ds->FieldPut("ESTADO", Value::integer(2));
                ds->Update();
            }
    // Leaves the cursor on the first row for callers that browse the dataset.
    ds->GoTop();
    efectos_ = std::move(ds);
    return efectos_.get();
}

// Snapshot of the listed rows in view order. FieldPos is 1-based, hence the "- 1". Any flag other
// than 2 counts as 1 (included), and the amount is rounded to cents.
std::vector<TRemesa::Item> TRemesa::items() {
    std::vector<Item> out;
    DataSet* ds = GetEfectos();
    if (!ds) return out;
    // A flag still being changed in a grid counts.
    if (ds->State() != DataSetState::Browse) ds->Update();
    const int id = ds->FieldPos("ID"), estado = ds->FieldPos("ESTADOID"), flag = ds->FieldPos("ESTADO"),
              importe = ds->FieldPos("IMPORTE");
    for (long i = 0; i < ds->viewSize(); ++i) {
        const DataSet::Row& r = ds->viewRow(i);
        out.push_back({entero(r[id - 1]), static_cast<int>(entero(r[estado - 1])),
                       entero(r[flag - 1]) == 2 ? 2 : 1, Round(r[importe - 1].deref().asNumber(), 2)});
    }
    return out;
}

// Texts -----------------------------------------------------------------------------------------

std::string TRemesa::Estado(std::optional<int> estado, bool lFecha) const {
    // Any state outside 1 to 4 gives an empty string; the optional argument defaults to the loaded
    // state. With lFecha, the date of that step is appended in parentheses.
    const int n = estado.value_or(nEstado_);
    std::string nombre;
    std::int32_t fecha = kEmptyDay;
    switch (n) {
        case 1: nombre = "Creada", fecha = dFecha; break;
        case 2: nombre = "Enviada", fecha = dFecEnviada_; break;
        // The wording follows nTipo(): 1 gives the collection word, any other value the payment
        // word.
        case 3: nombre = nTipo() == 1 ? "Cobrada" : "Pagada", fecha = dFecCobrada_; break;
        case 4: nombre = "Vencida", fecha = dFecVencida_; break;
        default: return {};
    }
    if (lFecha) nombre += " (" + formatDate(fecha) + ")";
    return nombre;
}

// One line per state reached, separated by CRLF, each with its date. nEstado_ 3 gives three lines
// (created, sent, collected or paid); with nothing loaded (0) the text is empty.
std::string TRemesa::Historia() const {
    std::string h;
    for (int n = 1; n <= nEstado_; ++n) h += (n > 1 ? "\r\n" : "") + Estado(n, true);
    return h;
}

std::string TRemesa::Operacion(std::optional<int> operacion) const {
    const int n = operacion.value_or(nOperacion_);
    // 1-based index into the names built in the constructor; 0, a negative id or one past the list
    // gives "".
    return n >= 1 && static_cast<std::size_t>(n) <= aOpers_.size() ? aOpers_[static_cast<std::size_t>(n) - 1]
                                                                    : std::string();
}

// Saving and deleting -------------------------------------------------------------------------------

bool TRemesa::Suprimir() {
    // Cleared first, so after a success cError is empty.
    cError.clear();
    if (nRemesaID_ == 0) {
        cError = noEncontrada(0);
        return false;
    }
    // Items already sent carry the remittance's entries; it goes only before.
    if (nEstado_ > 1) {
        cError = ansi(u8"Sólo se puede suprimir remesas que aún no hayan sido enviadas");
        return false;
    }
    const Value id = Value::integer(nRemesaID_);
    TMyDataSource* ds = srv_.GetDSEmpresa();
    // Every change goes through the services' write with this body. A body that returns false has
    // already set cError, so the fallback texts below are used only when the body gave no reason.
    const bool ok = srv_.Escribe(
        "Borrado de remesa", true,
        [&](TMyDataSource& db) {
            // Checked inside the same write as the changes, so that the stored state is compared
            // right before it is altered.
            if (std::string cambio = cambiadaDesdeCarga(db); !cambio.empty()) {
                cError = std::move(cambio);
                return false;
            }
            // Every line of the remittance, listed or not.
            db.Execute("UPDATE Apuntes SET RemesaID = NULL WHERE RemesaID = ?", {id});
            db.Execute("DELETE FROM Remesas WHERE RemesaID = ?", {id});
            return true;
        },
        /*silencioso=*/true);
    if (!ok) {
        // Fallback order: the body's reason, then the connection's error text, then the no-company
        // text when neither gave one.
        if (cError.empty() && ds) cError = connectionErrorText(ds);
        if (ds) ds->ClearErrors();
        if (cError.empty()) cError = "No hay ninguna empresa activa";
        return false;
    }
    // After a deletion the object is empty, like one made with remittance 0.
    Init();
    return true;
}

bool TRemesa::Grabar() {
    cError.clear();
    // Only a created remittance is editable. In any other state this returns true without writing
    // anything.
    if (nEstado_ != 1) return true;
    // Without a date it would leave the list while its items stay bound to it.
    if (dFecha == kEmptyDay) {
        cError = sinFecha();
        return false;
    }
    // A remittance that names a bank no longer there could not be opened again.
    Record banco = srv_.GetBancoInfo(nBancoID);
    if (banco.empty()) {
        cError = sinBanco(nBancoID);
        return false;
    }
    // Taken before the write, so that the flags as shown in the grid, including an edit still
    // pending, decide which lines are released.
    std::vector<Item> lista = items();
    TMyDataSource* ds = srv_.GetDSEmpresa();
    const Value id = Value::integer(nRemesaID_);
    const bool ok = srv_.Escribe(
        "Grabar remesa", true,
        [&](TMyDataSource& db) {
            if (std::string cambio = cambiadaDesdeCarga(db); !cambio.empty()) {
                cError = std::move(cambio);
                return false;
            }
            db.Execute("UPDATE Remesas SET Observ = ?, Fecha = ?, BancoID = ? WHERE RemesaID = ?",
                       {cObserv.empty() ? Value() : Value::text(cObserv), fechaONulo(dFecha),
                        Value::integer(nBancoID), id});
            for (const Item& i : lista)
                if (i.flag == 2)
                    db.Execute("UPDATE Apuntes SET RemesaID = NULL WHERE ID = ? AND RemesaID = ?",
                               {Value::integer(i.id), id});
            return true;
        },
        /*silencioso=*/true);
    if (!ok) {
        if (cError.empty() && ds) cError = connectionErrorText(ds);
        if (ds) ds->ClearErrors();
        return false;
    }
    // The new bank record is kept only after the write succeeded. The reload drops the released
    // lines from the list.
    oRecBco_ = std::move(banco);
    GetEfectos(true);
    return true;
}

bool TRemesa::Validar() {
    cError.clear();
    // A created remittance needs at least one item flagged 1.
    if (nEstado_ == 1) {
        bool alguno = false;
        for (const Item& i : items()) alguno = alguno || i.flag == 1;
        if (!alguno) cError = sinEfectos();
    } else if (nEstado_ == 3 && nOperacion_ != 5) {
        // Checked against today, whatever date the expiry is given.
        const std::int32_t hoy = sqlcond::today();
        if (DataSet* ds = GetEfectos()) {
            const int pos = ds->FieldPos("FECVENCIM");
            for (long i = 0; i < ds->viewSize() && cError.empty(); ++i) {
                const std::int32_t vence = dia(ds->viewRow(i)[pos - 1]);
                if (vence != kEmptyDay && vence >= hoy)
                    cError = ansi(u8"Existen efectos que aún no han vencido. Imposible continuar");
            }
        }
    }
    return cError.empty();
}

// The frame of the steps ------------------------------------------------------------------------------

bool TRemesa::paso(std::string_view titulo, int desde, std::initializer_list<int> operaciones, std::int32_t fecha,
                   const std::function<bool(TMyDataSource&, std::int64_t&)>& cuerpo) {
    // Shared frame of every step. It checks that a remittance and its bank are loaded, the state
    // and operation, the date order, the stored state and the previous entry; it then runs cuerpo
    // and records the new state, all inside one write.
    cError.clear();
    if (nRemesaID_ == 0) {
        cError = noEncontrada(0);
        return false;
    }
    if (oRecBco_.empty()) {
        cError = sinBanco(nBancoID);
        return false;
    }
    // Each step belongs to one state and kind: run out of turn it would
    // post twice or skip the items' own changes.
    bool valida = false;
    // operaciones lists the operation kinds this step accepts.
    for (int o : operaciones) valida = valida || o == nOperacion_;
    if (nEstado_ != desde || !valida) {
        cError = ansi(u8"Operación no permitida en una remesa de ") + Operacion() + " en estado " +
                 Estado(std::nullopt, false);
        return false;
    }
    // A step dated before the one it follows would leave the history out of order.
    const std::int32_t previa = desde == 1 ? dFecha : desde == 2 ? dFecEnviada_ : dFecCobrada_;
    if (previa != kEmptyDay && fecha < previa) {
        cError = "La fecha " + formatDate(fecha) + ansi(u8" es anterior a la del paso previo de la remesa (") +
                 formatDate(previa) + ")";
        return false;
    }
    const int estado = desde + 1;
    // Set by cuerpo to the entry it posted; it stays 0 for a step with no entry and is stored as
    // NULL.
    std::int64_t generado = 0;
    TMyDataSource* ds = srv_.GetDSEmpresa();
    const bool ok = srv_.Escribe(
        titulo, true,
        [&](TMyDataSource& db) {
            // The step follows the state stored now: run from a copy loaded
            // before another program's step, it would post that step again.
            if (std::string cambio = cambiadaDesdeCarga(db); !cambio.empty()) {
                cError = std::move(cambio);
                return false;
            }
            // The entry the last step made is where its money is: without it
            // the next step would build on nothing.
            const std::int64_t previo = desde == 3 ? nAsiCobrada_ : desde == 2 ? nAsiEnviada_ : 0;
            if (previo != 0 &&
                db.QueryRow("SELECT 1 FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(previo)}).empty()) {
                cError = ansi(u8"No se encontró el asiento ") + std::to_string(previo) + " del paso '" +
                         Estado(desde, false) + "' de la remesa " + std::to_string(nRemesaID_) +
                         ansi(u8": no se puede continuar con la remesa.");
                return false;
            }
            // A body that fails leaves the state unchanged. The new state is written in the same
            // write as the body's changes.
            if (!cuerpo(db, generado)) return false;
            ActualizaEstado(db, estado, fecha, generado);
            return true;
        },
        /*silencioso=*/true);
    if (!ok) {
        if (cError.empty() && ds) cError = connectionErrorText(ds);
        if (ds) ds->ClearErrors();
        if (cError.empty()) cError = "No hay ninguna empresa activa";
        return false;
    }
    // The local fields change only after the write succeeded, so a failed step leaves the object
    // as it was and the step can be run again.
    nEstado_ = estado;
    switch (estado) {
        case 2: dFecEnviada_ = fecha, nAsiEnviada_ = generado; break;
        case 3: dFecCobrada_ = fecha, nAsiCobrada_ = generado; break;
        // State 4, the expiry step.
        default: dFecVencida_ = fecha, nAsiVencida_ = generado; break;
    }
    // Reload so the list shows the items' new states and, after expiry, the left-out flags.
    GetEfectos(true);
    return true;
}

// Derives the stored state the way CargaRemesa does, from the latest filled date, and returns ""
// when it matches nEstado_. For example, loaded at 2 while another program sent and collected it:
// r[1] is set, so estado is 3 and the text explains the difference. State 1 shows the local
// dFecha, since the creation date is not queried.
std::string TRemesa::cambiadaDesdeCarga(TMyDataSource& db) const {
    const Row r = db.QueryRow("SELECT FecEnviada, FecCobrada, FecVencida FROM Remesas WHERE RemesaID = ?",
                              {Value::integer(nRemesaID_)});
    const std::string remesa = "La remesa " + std::to_string(nRemesaID_);
    const std::string nada = ansi(u8"; no se ha hecho nada.");
    if (r.empty())
        return remesa + ansi(u8" ya no existe: otro programa la suprimió después de abrirla aquí") + nada;
    int estado = 1;
    std::int32_t fecha = dFecha;
    for (int n = 3; n >= 1; --n)
        if (const std::int32_t d = dia(r[static_cast<std::size_t>(n - 1)]); d != kEmptyDay) {
            estado = n + 1;
            fecha = d;
            break;
        }
    if (estado == nEstado_) return {};
    return remesa + ansi(u8" está ahora ") + Estado(estado, false) + " (" + formatDate(fecha) + "), no " +
           Estado(nEstado_, false) + ansi(u8": otro programa la cambió después de abrirla aquí. Vuelva a abrirla") +
           nada;
}

// Any estado other than 2 or 3 writes the expiry columns. An entry of 0 is stored as NULL.
void TRemesa::ActualizaEstado(TMyDataSource& db, int estado, std::int32_t fecha, std::int64_t asiento) {
    const char* sql = estado == 2   ? "UPDATE Remesas SET FecEnviada = ?, AsiEnviada = ? WHERE RemesaID = ?"
                      : estado == 3 ? "UPDATE Remesas SET FecCobrada = ?, AsiCobrada = ? WHERE RemesaID = ?"
                                    : "UPDATE Remesas SET FecVencida = ?, AsiVencida = ? WHERE RemesaID = ?";
    db.Execute(sql, {fechaONulo(fecha), asientoONulo(asiento), Value::integer(nRemesaID_)});
}

// Loads the item through the services; nApunte 0 means it could not be loaded. item.estado, the
// state as listed, is passed as the previous state.
bool TRemesa::cambiaEstado(const Item& item, int nuevo, std::int32_t fecha, const Value& banco) {
    auto e = srv_.CargaEfecto(item.id);
    if (e->nApunte() == 0) {
        cError = e->cError;
        return false;
    }
    // The state as listed: an item another user moved meanwhile stops the step.
    e->nRemesaEnPaso = nRemesaID_;
    if (!e->NuevoEstado(nuevo, item.estado, fecha, banco, false)) {
        cError = e->cError;
        if (cError.empty()) cError = ansi(u8"No se pudo cambiar el estado del efecto ") + std::to_string(item.id);
        return false;
    }
    return true;
}

// Posts a balanced entry on the configured journal, skipping lines of zero cents. It returns 0
// when every line is zero (nothing posted), -1 on failure with cError set, and otherwise the
// entry's number. Callers treat generado >= 0 as success. Example: Pagar with charges 0 drops both
// lines and returns 0.
std::int64_t TRemesa::asiento(std::int32_t fecha, const std::string& descripcion,
                              const std::vector<std::pair<std::string, std::pair<std::string, double>>>& lineas) {
    auto a = srv_.NuevoAsiento();
    a->cDiario = diario();
    a->dFecha = fecha;
    for (const auto& [cuenta, linea] : lineas)
        if (toCents(linea.second) != 0) a->AddLinea({cuenta, descripcion, linea.first, Round(linea.second, 2)});
    if (a->NumLineas() == 0) return 0;
    if (!a->GrabaAsiento(false)) {
        cError = !a->cError.empty() ? a->cError : srv_.cErrorMsg;
        if (cError.empty()) cError = "No se pudo crear el asiento contable";
        return -1;
    }
    return a->nAsiento;
}

// The bank's ledger account from its record, trimmed; it is used as the bank side of every step's
// entry.
std::string TRemesa::cuentaBanco() const { return sqlcond::allTrim(oRecBco_.text("CtaConta")); }

// The same configured journal serves every step's entry, whatever the operation.
std::string TRemesa::diario() const { return textoConfig(srv_, "DiarioEfeComCob"); }

// The steps ---------------------------------------------------------------------------------------------

bool TRemesa::Enviar(std::optional<std::int32_t> fecha) {
    const std::int32_t f = fecha.value_or(sqlcond::today());
    // Operation 2 moves included items to state 5, every other operation to state 4.
    const int objetivo = nOperacion_ == 2 ? 5 : 4;
    std::vector<Item> lista = items();
    // A remittance sent without any item would be left with nothing to collect.
    if (nEstado_ == 1 && nRemesaID_ != 0) {
        bool alguno = false;
        for (const Item& i : lista) alguno = alguno || i.flag == 1;
        if (!alguno) {
            cError = sinEfectos();
            return false;
        }
    }
    // Allowed from state 1 for operations 1 to 5. Included items change state with no bank, the
    // others are released. The first item that fails stops the step before the state is advanced.
    // No entry is posted, so AsiEnviada stays NULL.
    return paso("Enviar remesa", 1, {1, 2, 3, 4, 5}, f, [&](TMyDataSource& db, std::int64_t&) {
        for (const Item& i : lista) {
            if (i.flag == 1) {
                if (!cambiaEstado(i, objetivo, f, Value::text(""))) return false;
            } else {
                db.Execute("UPDATE Apuntes SET RemesaID = NULL WHERE ID = ? AND RemesaID = ?",
                           {Value::integer(i.id), Value::integer(nRemesaID_)});
            }
        }
        return true;
    });
}

// Allowed only from state 2 for operation 1. Zero charges post nothing. Charges without an invoice
// number post a two-line entry, charges to bank. With a number, they become a received invoice of
// the bank's third party, whose entry becomes AsiCobrada.
bool TRemesa::CobrarGestionCobro(std::optional<std::int32_t> fecha, double nGastos, std::string_view cFactura) {
    const std::int32_t f = fecha.value_or(sqlcond::today());
    const double gastos = Round(nGastos, 2);
    const std::string factura = sqlcond::allTrim(cFactura);
    return paso("Cobro de remesa", 2, {1}, f, [&](TMyDataSource& db, std::int64_t& generado) {
        if (toCents(gastos) == 0) return true;
        if (factura.empty()) {
            generado = asiento(f, "Servicios bancarios por remesa " + std::to_string(nRemesaID_),
                               {{cCtaServBco_, {"D", gastos}}, {cuentaBanco(), {"H", gastos}}});
            return generado >= 0;
        }
        // The bank invoices its charges: a received invoice of its third party.
        const std::int64_t tercero = oRecBco_.integer("Tercero");
        if (tercero == 0) {
            cError = ansi(u8"El banco ") + sqlcond::allTrim(oRecBco_.text("Nombre")) +
                     ansi(u8" no tiene tercero para su factura de gastos: indíquelo en el campo \"Tercero\" "
                          u8"de su ficha (Mantenimiento de bancos) o deje vacío el número de factura.");
            return false;
        }
        Record t = srv_.GetTerceroInfo(Value::integer(tercero));
        if (t.empty()) {
            cError = ansi(u8"Error en búsqueda de tercero ") + std::to_string(tercero);
            return false;
        }
        // The VAT type is read from Config inside the write, not from nIvaSopBco_.
        const std::int64_t tipoIva = entero(db.QueryValue("SELECT TipIvaBco FROM Config LIMIT 1"));
        Record iva = srv_.GetIvaInfo(tipoIva);
        if (iva.empty()) {
            cError = ansi(u8"Error en búsqueda de Tipo de IVA ") + std::to_string(tipoIva);
            return false;
        }
        // For example, charges of 10.00 at a rate of 21 give a fee of 2.10 and a cash amount of
        // 12.10.
        const double cuota = Round(gastos * iva.number("Iva") / 100, 2);
        auto fac = srv_.NuevaFactura();
        fac->cTipo = "S";
        fac->dFecha = f;
        fac->dFechaOp = f;
        fac->cDocum = factura;
        fac->cCtaSujeto = sqlcond::allTrim(t.text("CuentaProveedor"));
        fac->nSujeto = tercero;
        fac->cConcepto = ansi(u8"S/ FRA Nº ") + factura;
        fac->nFPagoID = 1;
        fac->cTrasCta1 = cCtaServBco_;
        fac->nTrasImp1 = gastos;
        fac->nCodIva1 = tipoIva;
        fac->nBase1 = gastos;
        fac->nIva1 = cuota;
        fac->nRec1 = 0;
        fac->nContado = Round(gastos + cuota, 2);
        std::string mensajes;
        // On failure, ValidaFactura's messages become cError and nothing is recorded.
        if (!fac->ValidaFactura(mensajes)) {
            cError = mensajes;
            return false;
        }
        if (!fac->GrabarFactura(false)) {
            cError = fac->cError;
            if (cError.empty()) cError = "No se pudo grabar la factura del banco";
            return false;
        }
        generado = fac->nAsiento;
        return true;
    });
}

// Amounts are turned into cents before subtracting, so the entry balances exactly. For example,
// total 1000.00, interest 12.34 and charges 5.00 give a net of 982.66. That posts bank D 982.66,
// interest D 12.34, charges D 5.00 and discount debt H 1000.00, with zero lines dropped.
bool TRemesa::CobrarGestionDto(std::optional<std::int32_t> fecha, double nTotal, double nIntereses, double nGastos) {
    const std::int32_t f = fecha.value_or(sqlcond::today());
    const std::int64_t total = toCents(nTotal), intereses = toCents(nIntereses), gastos = toCents(nGastos);
    const double neto = fromCents(total - intereses - gastos);
    return paso("Cobro de remesa", 2, {2}, f, [&](TMyDataSource&, std::int64_t& generado) {
        generado = asiento(f, "Descuento remesa " + std::to_string(nRemesaID_),
                           {{cuentaBanco(), {"D", neto}},
                            {cCtaIntDto_, {"D", fromCents(intereses)}},
                            {cCtaServBco_, {"D", fromCents(gastos)}},
                            {cCtaDeudDto_, {"H", fromCents(total)}}});
        return generado >= 0;
    });
}

// Allowed from state 2 for operations 3, 4 and 5. It posts only the charges entry, described with
// cTexto; zero charges post nothing and the state still advances.
bool TRemesa::Pagar(std::optional<std::int32_t> fecha, double nGastos, std::string_view cTexto) {
    const std::int32_t f = fecha.value_or(sqlcond::today());
    const double gastos = Round(nGastos, 2);
    return paso("Pago de remesa", 2, {3, 4, 5}, f, [&](TMyDataSource&, std::int64_t& generado) {
        generado = asiento(f, std::string(cTexto) + " remesa " + std::to_string(nRemesaID_),
                           {{cCtaServBco_, {"D", gastos}}, {cuentaBanco(), {"H", gastos}}});
        return generado >= 0;
    });
}

// Allowed from state 3 for operation 1. Included items go to state 7 with the bank, left-out ones
// to 6; no entry is posted.
bool TRemesa::VencerGestionCobro(std::optional<std::int32_t> fecha) {
    const std::int32_t f = fecha.value_or(sqlcond::today());
    std::vector<Item> lista = items();
    return paso("Vencimiento de remesa", 3, {1}, f, [&](TMyDataSource&, std::int64_t&) {
        for (const Item& i : lista)
            if (!cambiaEstado(i, i.flag == 1 ? 7 : 6, f, Value::integer(nBancoID))) return false;
        return true;
    });
}

// Allowed from state 3 for operation 2. The left-out items are the unpaid ones, and their sum goes
// back to the bank. For example, unpaid 300.00 and 200.00 with charges 8.00 post debt D 500.00,
// charges D 8.00 and bank H 508.00. The items change before the entry is posted.
bool TRemesa::VencerGestionDto(std::optional<std::int32_t> fecha, double nGastos) {
    const std::int32_t f = fecha.value_or(sqlcond::today());
    const std::int64_t gastos = toCents(nGastos);
    std::vector<Item> lista = items();
    return paso("Vencimiento de remesa", 3, {2}, f, [&](TMyDataSource&, std::int64_t& generado) {
        std::int64_t impagado = 0;
        for (const Item& i : lista) {
            if (i.flag == 2) impagado += toCents(i.importe);
            if (!cambiaEstado(i, i.flag == 1 ? 7 : 6, f, Value::integer(nBancoID))) return false;
        }
        generado = asiento(f, "Descuento remesa " + std::to_string(nRemesaID_),
                           {{cCtaDeudDto_, {"D", fromCents(impagado)}},
                            {cCtaServBco_, {"D", fromCents(gastos)}},
                            {cuentaBanco(), {"H", fromCents(impagado + gastos)}}});
        return generado >= 0;
    });
}

// Every item goes to state 7 with the bank, whatever its flag.
bool TRemesa::VencerPagos(std::optional<std::int32_t> fecha) {
    const std::int32_t f = fecha.value_or(sqlcond::today());
    std::vector<Item> lista = items();
    return paso("Vencimiento de remesa", 3, {3, 4, 5}, f, [&](TMyDataSource&, std::int64_t&) {
        for (const Item& i : lista)
            if (!cambiaEstado(i, 7, f, Value::integer(nBancoID))) return false;
        return true;
    });
}

// Documents -------------------------------------------------------------------------------------------

void TRemesa::ExportGestionCobro() {
    // Only shows an information message; nothing is written.
    interaction().info("Desarrollo a medida. Consulte con su distribuidor", ansi(u8"Información"));
}

bool TRemesa::ExportTransfer(const std::string& cFile, std::optional<std::int32_t> fecha, bool lDetalle) {
    cError.clear();
    if (nRemesaID_ == 0) {
        cError = noEncontrada(0);
        return false;
    }
    DataSet* ds = GetEfectos();
    if (!ds) {
        if (cError.empty()) cError = noEncontrada(nRemesaID_);
        return false;
    }
    // Commits a pending grid edit before the rows are read.
    if (ds->State() != DataSetState::Browse) ds->Update();
    // A transfer without the beneficiary's account or name cannot be made:
    // each such item is named and no file is written.
    std::string faltan;
    for (long n = 0; n < ds->viewSize(); ++n) {
        const DataSet::Row& r = ds->viewRow(n);
        auto campo = [&](const char* nombre) { return sqlcond::allTrim(texto(r[ds->FieldPos(nombre) - 1])); };
        // An account counts as missing only when all five bank parts are blank; the SWIFT code is
        // not part of this test.
        const bool sinCuenta = (campo("TerBcoIban") + campo("TerBcoCod") + campo("TerBcoSuc") + campo("TerBcoDC") +
                                campo("TerBcoCta"))
                                   .empty();
        const bool sinNombre = campo("TerNombre").empty();
        if (!sinCuenta && !sinNombre) continue;
        char importe[40];
        // The amount is rounded to two decimals with a comma for the point, e.g. 1234.5 gives
        // "1234,50". Adding 0.0 turns a negative zero into 0.
        std::snprintf(importe, sizeof importe, "%.2f", Round(r[ds->FieldPos("IMPORTE") - 1].deref().asNumber(), 2) + 0.0);
        std::string cifra = importe;
        if (auto punto = cifra.find('.'); punto != std::string::npos) cifra[punto] = ',';
        // Each entry reads "- Asiento N, name (amount): reason". Without a third party name, the
        // item's account is shown instead.
        faltan += kCrLf + "- Asiento " + std::to_string(entero(r[ds->FieldPos("ASIENTO") - 1])) + ", " +
                  (sinNombre ? ansi(u8"cuenta ") + campo("CUENTA") : campo("TerNombre")) + " (" + cifra + "): " +
                  (sinNombre && sinCuenta ? ansi(u8"sin tercero ni cuenta bancaria")
                   : sinNombre            ? ansi(u8"sin tercero (nombre del beneficiario)")
                                          : ansi(u8"sin cuenta bancaria"));
    }
    if (!faltan.empty()) {
        cError = ansi(u8"No se ha generado el fichero de transferencias. Efectos sin los datos del beneficiario:") +
                 faltan;
        return false;
    }
    // The company's own data and the bank's account fill the header, and every listed item adds
    // one transfer. Norma34 then writes the file to cFile.
    TBancoExport b;
    b.cCif(srv_.Nif());
    b.cNombre(srv_.Empresa());
    b.cDomicilio(srv_.Domicilio());
    b.cPoblacion(srv_.Poblacion());
    b.cPostal = sqlcond::allTrim(srv_.CPostal());
    b.cProvincia(srv_.Provincia());
    b.cIban = oRecBco_.text("CodIban");
    b.cBanco = oRecBco_.text("CodBanco");
    b.cOficina = oRecBco_.text("CodSuc");
    b.cDC = oRecBco_.text("CodDC");
    b.cCuenta = oRecBco_.text("CodCuenta");
    b.cSufijo = sqlcond::allTrim(oRecBco_.text("SufRem"));
    b.cReferencia = std::to_string(nRemesaID_);
    // The file's creation date is the remittance's date; the issue date is the given one, or
    // today.
    b.dFecGen = dFecha;
    b.dFecEmi = fecha.value_or(sqlcond::today());
    for (long n = 0; n < ds->viewSize(); ++n) {
        const DataSet::Row& r = ds->viewRow(n);
        auto campo = [&](const char* nombre) { return r[ds->FieldPos(nombre) - 1]; };
        TBancoExportItem& i = b.AddItem();
        // The amount goes in as stored, not rounded as in the check above.
        i.nImporte = campo("IMPORTE").deref().asNumber();
        i.cIban = texto(campo("TerBcoIban"));
        i.cBic = texto(campo("TerSwift"));
        i.cBanco = texto(campo("TerBcoCod"));
        i.cOficina = texto(campo("TerBcoSuc"));
        i.cDC = texto(campo("TerBcoDC"));
        i.cCuenta = texto(campo("TerBcoCta"));
        i.cNombre(texto(campo("TerNombre")));
        i.cDomicilio(texto(campo("TerDirec")));
        i.cPoblacion(texto(campo("TerPoblac")));
        i.cPostal = sqlcond::allTrim(texto(campo("TerCodPostal")));
        i.cProvincia(texto(campo("TerProvin")));
        i.cCif(texto(campo("TerCif")));
        i.cConcepto(texto(campo("CONCEPTO")));
    }
    if (!b.Norma34(cFile, lDetalle)) {
        cError = b.cError;
        return false;
    }
    return true;
}

std::unique_ptr<TReport> TRemesa::InformeTransfer(std::optional<std::int32_t> fecha) {
    struct Fila {
        double importe;
        std::string nombre;
        std::string cuenta;
    };
    // Shared, so the column callbacks keep the rows alive after this function returns the report.
    auto filas = std::make_shared<std::vector<Fila>>();
    // Joins the trimmed parts with single spaces, skipping blank ones, e.g. "0049", " " and "12"
    // give "0049 12".
    auto junta = [](std::initializer_list<std::string> partes) {
        std::string s;
        for (const std::string& p : partes) {
            const std::string t = sqlcond::allTrim(p);
            if (t.empty()) continue;
            s += (s.empty() ? "" : " ") + t;
        }
        return s;
    };
    if (DataSet* ds = GetEfectos()) {
        if (ds->State() != DataSetState::Browse) ds->Update();
        for (long n = 0; n < ds->viewSize(); ++n) {
            const DataSet::Row& r = ds->viewRow(n);
            auto campo = [&](const char* nombre) { return texto(r[ds->FieldPos(nombre) - 1]); };
            filas->push_back({Round(r[ds->FieldPos("IMPORTE") - 1].deref().asNumber(), 2), campo("TerNombre"),
                              junta({campo("TerBcoCod"), campo("TerBcoSuc"), campo("TerBcoDC"), campo("TerBcoCta")})});
        }
    }
    const std::string cuenta = junta({oRecBco_.text("CodBanco"), oRecBco_.text("CodSuc"), oRecBco_.text("CodDC"),
                                      oRecBco_.text("CodCuenta")});

    // No company: the letter has its own heading and no footer.
    auto rep = std::make_unique<TReport>(std::nullopt, false);
    TReport* r = rep.get();
    rep->fonts = {ReportFont{"Arial Narrow", 10}, ReportFont{"Arial Narrow", 12, true}, ReportFont{"Arial Narrow", 8}};
    rep->jobName = "Tallyra: Remesas";
    rep->nClrLinEd = kClrWhite;
    rep->pageTotals = false;

    // Every page begins with the company, written from the third column.
    const std::string sangria = "  ";
    // Three blank lines come before the company name, which uses the second font.
    for (int i = 0; i < 3; ++i) rep->addHeader(std::string());
    rep->addHeader(sangria + sqlcond::allTrim(srv_.Empresa()), 2);
    rep->addHeader(sangria + sqlcond::allTrim(srv_.Domicilio()));
    rep->addHeader(sangria + sqlcond::allTrim(srv_.Poblacion()));
    rep->addHeader(sangria + sqlcond::allTrim(sqlcond::allTrim(srv_.CPostal()) + " " + sqlcond::allTrim(srv_.Provincia())));

    // The letter's opening, on the first page only.
    std::vector<std::string> titulo(5, std::string());
    titulo.push_back(sqlcond::allTrim(oRecBco_.text("Nombre")));
    titulo.push_back(sqlcond::allTrim(oRecBco_.text("Plaza")));
    titulo.push_back(cuenta);
    titulo.push_back(std::string());
    titulo.push_back("Remesa: " + std::to_string(nRemesaID_));
    titulo.push_back("Fecha: " + formatDate(fecha.value_or(sqlcond::today())));
    titulo.push_back(std::string());
    titulo.push_back(std::string());
    titulo.push_back("Muy Sres. nuestros,");
    titulo.push_back(std::string());
    titulo.push_back("Rogamos a Vds. se sirvan ordenar con cargo a nuestra cuenta " + cuenta +
                     " las siguientes transferencias:");
    // Holds its own copy of the title lines. It runs now and again at every start, so a second
    // printing begins with the letter's opening once more.
    auto ponTitulos = [r, titulo] {
        r->titles.clear();
        for (const std::string& t : titulo) r->addTitle(t, 1, ReportAlign::Left);
    };
    ponTitulos();
    // Page counter shared by the start and page handlers. From the second page on, the titles are
    // replaced by a single blank line.
    auto paginas = std::make_shared<int>(0);
    rep->onStart = [paginas, ponTitulos] {
        *paginas = 0;
        ponTitulos();
    };
    rep->onPageStart = [r, paginas] {
        if (++*paginas == 2) {
            r->titles.clear();
            r->addTitle(std::string(), 1, ReportAlign::Left);
        }
    };

    // The row being printed, picked by the report's current row index into filas; setRows gives
    // the count.
    auto fila = [filas, r]() -> const Fila& { return (*filas)[r->currentRow()]; };
    rep->addColumn({"Importe"}, [fila] { return Value::number(fila().importe, 0, 2); }, "@E 999,999,999.99", 0, true)
        .align = ReportAlign::Right;
    rep->addColumn({"Beneficiario"}, [fila] { return Value::text(fila().nombre); }, {}, 50);
    rep->addColumn({"Cuenta corriente"}, [fila] { return Value::text(fila().cuenta); }, {}, 25).align =
        ReportAlign::Right;
    rep->setRows(filas->size());
    // After the last row: two blank lines and the closing.
    rep->onEnd = [r] {
        r->newLine();
        r->newLine();
        r->sayAcross("Atentamente,");
    };
    return rep;
}

void TRemesa::PrintTransfer(std::optional<std::int32_t> fecha) {
    // With no preview handler set, no report is built.
    if (!vistaPrevia()) return;
    std::unique_ptr<TReport> rep = InformeTransfer(fecha);
    vistaPrevia()(*rep);
}

}  // namespace tallyra
