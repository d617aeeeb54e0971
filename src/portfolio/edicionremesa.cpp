// The remittance pages' decisions (see edicionremesa.h).
#include "portfolio/edicionremesa.h"

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/valores.h"
#include "framework/treport.h"
#include "portfolio/edicionefecto.h"
#include "portfolio/tremesa.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"

namespace tallyra {

using valores::dia;

namespace {

// Line break pair for the state-change question in SubeEstado; two in a row leave a blank line
// between the announcement and "¿Desea continuar?".
constexpr const char* kCrLf = "\r\n";

// Turns a day into title text; the empty-day marker becomes an empty string, so an unset bound
// prints as nothing rather than as a formatted date.
std::string fechaTexto(std::int32_t d) { return d == kEmptyDay ? std::string() : formatDate(d); }

}  // namespace

// ListaRemesas -------------------------------------------------------------------------------------

ListaRemesas::ListaRemesas(TContaServicios& srv) : srv_(srv) {
    // The range defaults to the whole calendar year of the service's period: from day one of
    // January to the last of December of that year.
    const int periodo = srv_.Periodo();
    dFecIni = dayNumber(periodo, 1, 1);
    dFecFin = dayNumber(periodo, 12, 31);
    // Operation names; nOperacion indexes them from 1, as Informe does when it titles the listing.
    aOperaciones = srv_.ArrayTipoRemesas(false);
}

bool ListaRemesas::Carga() {
    // The banks' names as they are now: one may have gone since.
    bancos_.clear();
    // Each bank item is "code: name". The code comes from codigoDeItem, and the name is everything
    // after the first ": ". An item without that separator keeps an empty name; for "12: Caja" the
    // name is "Caja".
    for (const std::string& b : srv_.ArrayBancos(true)) {
        const std::size_t dos = b.find(": ");
        bancos_.emplace_back(codigoDeItem(b), dos == std::string::npos ? std::string() : b.substr(dos + 2));
    }
    // Whether there was a current row decides where the cursor lands. A reload returns to the same
    // record number when it still exists, else to the last row. A first load starts on the first
    // row.
    const bool habia = !Vacia();
    const long recNo = oRSMain.RecNo();
    // This result is what Carga returns, whatever the repositioning below does.
    const bool ok = srv_.DatasetRemesa(oRSMain, nOperacion, dFecIni, dFecFin, lVivas);
    if (habia && !oRSMain.GoTo(recNo)) oRSMain.GoBottom();
    if (!habia) oRSMain.GoTop();
    return ok;
}

std::int64_t ListaRemesas::RemesaId() const {
    // 0 means no remittance: the list is empty or its cursor is past the end.
    return Vacia() ? 0 : oRSMain.FieldGet("REMESAID").deref().asInteger();
}

std::string ListaRemesas::NombreBanco(std::int64_t banco) const {
    // Linear search of the banks cached by the last Carga; a code not found, such as a bank
    // removed since, gives an empty name.
    for (const auto& [codigo, nombre] : bancos_)
        if (codigo == banco) return nombre;
    return {};
}

void ListaRemesas::Nueva(int operacion, std::int32_t fecha, std::int64_t banco, std::int32_t fecIni,
                         std::int32_t fecFin, std::int32_t vtoIni, std::int32_t vtoFin) {
    // The count NuevaRemesa returns picks the message. A positive value is the number of items
    // assigned, and zero means none could be. A negative value is an error, shown with the company
    // data source's connection text; that source's errors are then cleared.
    const int n = srv_.NuevaRemesa(operacion, fecha, banco, fecIni, fecFin, vtoIni, vtoFin);
    if (n > 0) {
        interaction().info(ansi(u8"Remesa creada con éxito. Se han asignado un total de ") + std::to_string(n) +
                               " efectos a la remesa.",
                           "");
    } else if (n == 0) {
        interaction().info(ansi(u8"No se pudo crear la remesa por no poder asignar ningún efecto."), "");
    } else {
        TMyDataSource* db = srv_.GetDSEmpresa();
        interaction().warning(db ? connectionErrorText(db) : std::string(), ansi(u8"Error en creación de remesa"));
        if (db) db->ClearErrors();
    }
    // Reloaded whatever the outcome, so a remittance created with items shows in the page at once.
    Carga();
}

bool ListaRemesas::Suprime() {
    if (Vacia()) return false;
    // Only remittances with an empty FECENVIADA may be deleted; this is checked before the user is
    // asked anything.
    if (dia(oRSMain.FieldGet("FECENVIADA")) != kEmptyDay) {
        interaction().warning(ansi(u8"Sólo se puede suprimir remesas que aún no hayan sido enviadas"), "");
        return false;
    }
    if (!interaction().yesNo(ansi(u8"¿Desea borrar la remesa seleccionada?"), "")) return false;
    // Loaded afresh by the current row's id; its cError is what a failed deletion shows.
    std::shared_ptr<TRemesa> r = srv_.CargaRemesa(RemesaId());
    if (!r->Suprimir()) {
        interaction().warning(r->cError, ansi(u8"Error en supresión de remesa"));
        return false;
    }
    Carga();
    interaction().info("Remesa borrada correctamente", "");
    return true;
}

std::unique_ptr<TReport> ListaRemesas::Informe(const std::optional<ReportCompany>& empresa, int primeraPagina) {
    // With no rows there is no report, and the caller receives null.
    if (oRSMain.RecCount() == 0) return nullptr;
    auto rep = std::make_unique<TReport>(empresa);
    rep->fonts = {ReportFont{"Arial Narrow", 10}, ReportFont{"Arial Narrow", 12, true}, ReportFont{"Arial Narrow", 8}};
    rep->jobName = "Tallyra: Listado de Remesas";
    rep->setFirstPage(primeraPagina);
    rep->addTitle("*** Listado de Remesas ***", 2);
    rep->addTitle(std::string());
    // nOperacion is 1-based. A value outside 1..size gives an empty operation name instead of
    // reading past the vector.
    const std::string operacion =
        nOperacion >= 1 && nOperacion <= static_cast<int>(aOperaciones.size()) ? aOperaciones[nOperacion - 1] : "";
    rep->addTitle(ansi(u8"Operación: ") + operacion + " # Fechas: " + fechaTexto(dFecIni) + " - " +
                  fechaTexto(dFecFin) + (lVivas ? ansi(u8" # Sólo remesas vivas") : std::string()));
    rep->addHeader(rep->ReportHeader());
    rep->pageTotals = rep->grandTotals = false;
    DataSet& ds = oRSMain;
    // Each column reads the current row of oRSMain when the report prints. setRows walks that same
    // dataset from top to Eof, so it must outlive the report, and printing moves its cursor.
    auto campo = [&ds](const char* nombre) { return [&ds, nombre] { return ds.FieldGet(nombre).deref(); }; };
    rep->addColumn({ansi(u8"Código")}, campo("REMESAID"), {}, 6).align = ReportAlign::Center;
    rep->addColumn({"Fecha Op."}, campo("FECHA"), {}, 10);
    // The bank column maps BANCOID to a name through bancos_, as loaded by the last Carga.
    rep->addColumn({"Banco"}, [this, &ds] { return Value::text(NombreBanco(ds.FieldGet("BANCOID").deref().asInteger())); },
                   {}, 40);
    rep->addColumn({"Enviada"}, campo("FECENVIADA"), {}, 10);
    rep->addColumn({"Cobrada"}, campo("FECCOBRADA"), {}, 10);
    rep->addColumn({"Vencida"}, campo("FECVENCIDA"), {}, 10);
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

// Step dialogs ----------------------------------------------------------------------------------------

bool ConfirmaCobroGC(const DatosPaso& d) {
    // Each empty amount asks its own yes/no question. Any "No" returns false, which keeps the step
    // dialog open; both questions may be asked in turn.
    if (toCents(d.nBase) == 0 &&
        !interaction().yesNo(ansi(u8"Si deja el campo 'Base imponible' en blanco significa que la operación no ha "
                                  u8"tenido ningún gasto para la empresa.\r\n\r\n¿Desea continuar?"),
                             ""))
        return false;
    // The invoice is trimmed first, so one made only of blanks counts as empty.
    if (valores::recorta(d.cFactura).empty() &&
        !interaction().yesNo(ansi(u8"Si deja el campo 'Factura' en blanco significa que la operación se ha realizado "
                                  u8"sin factura y por tanto sin IVA.\r\n\r\n¿Desea continuar?"),
                             ""))
        return false;
    return true;
}

bool ConfirmaCobroDto(const DatosPaso& d) {
    if (toCents(d.nIntereses) == 0 &&
        !interaction().yesNo(ansi(u8"Si deja el campo 'Intereses' en blanco significa que el Banco no le ha cobrado "
                                  u8"nada por el desucuento de los efectos.\r\n\r\n¿Desea continuar?"),
                             ""))
        return false;
    if (toCents(d.nGastos) == 0 &&
        !interaction().yesNo(ansi(u8"Si deja el campo 'Servicios bancarios' en blanco significa que la operación no "
                                  u8"tiene ningún gasto adicional excepto los intereses.\r\n\r\n¿Desea continuar?"),
                             ""))
        return false;
    return true;
}

double TotalIngresado(double total, double intereses, double gastos) {
    // Works in whole cents so that each term is rounded before subtracting: 1000.00 − 12.35 − 3.10
    // becomes 100000 − 1235 − 310 = 98455 cents, which is 984.55.
    return fromCents(toCents(total) - toCents(intereses) - toCents(gastos));
}

// EdicionRemesa ------------------------------------------------------------------------------------------

EdicionRemesa::EdicionRemesa(TContaServicios& srv, std::int64_t remesa) : srv_(srv), id_(remesa) {
    // aBancos and codigos_ are parallel: item i's code is codigos_[i], the index BancoActual
    // returns.
    aBancos = srv_.ArrayBancos(true);
    for (const std::string& b : aBancos) codigos_.push_back(codigoDeItem(b));
}

EdicionRemesa::~EdicionRemesa() {
    // End is called on the loaded remittance, and only when Abre has loaded one.
    if (remesa_) remesa_->End();
}

bool EdicionRemesa::Abre() {
    remesa_ = srv_.CargaRemesa(id_);
    // An id of 0 or an error refuses the dialog with the remittance's own text; remesa_ stays set
    // in that case too.
    if (remesa_->nRemesaID() == 0 || remesa_->IsError()) {
        interaction().warning(remesa_->cError, ansi(u8"Edición de remesa"));
        return false;
    }
    return true;
}

// Without a loaded remittance, the state and operation read as 0, so every state test fails except
// PuedeSubir.
int EdicionRemesa::nEstado() const { return remesa_ ? remesa_->nEstado() : 0; }
int EdicionRemesa::nOperacion() const { return remesa_ ? remesa_->nOperacion() : 0; }

bool EdicionRemesa::FlagsEditables() const {
    const int e = nEstado();
    // In state 1 any type may change flags; in states 3 and 4 only a remittance whose nTipo is 1
    // may.
    return e == 1 || (remesa_ && remesa_->nTipo() == 1 && (e == 3 || e == 4));
}

bool EdicionRemesa::CambiaFlag() {
    if (!FlagsEditables()) return false;
    // Flips the current item's ESTADO: 1 becomes 2, and any other value becomes 1. Update writes
    // the change at once.
    DataSet* ds = remesa_->oEfectos();
    if (!ds || ds->RecCount() == 0 || ds->Eof()) return false;
    const std::int64_t flag = ds->FieldGet("ESTADO").deref().asInteger();
    ds->FieldPut("ESTADO", Value::integer(flag == 1 ? 2 : 1));
    ds->Update();
    return true;
}

double EdicionRemesa::TotalIncluido() const {
    DataSet* ds = remesa_ ? remesa_->oEfectos() : nullptr;
    // Sums over the view rows by index instead of moving the cursor, so the browse keeps its
    // position. FieldPos is 1-based, and a missing field gives a total of 0.
    if (!ds || ds->viewSize() == 0) return 0;
    const int estado = ds->FieldPos("ESTADO") - 1, importe = ds->FieldPos("IMPORTE") - 1;
    if (estado < 0 || importe < 0) return 0;
    std::int64_t centimos = 0;
    for (long i = 0; i < ds->viewSize(); ++i) {
        const Row& r = ds->viewRow(i);
        // Each amount is turned into cents before it is added, so 0.10 and 0.20 add to exactly 30
        // cents.
        if (r[estado].deref().asInteger() == 1) centimos += toCents(r[importe].deref().asNumber());
    }
    return fromCents(centimos);
}

int EdicionRemesa::BancoActual() const {
    // Returns the index into aBancos, or -1 when nothing is loaded or the remittance's bank is not
    // in the list.
    if (!remesa_) return -1;
    for (std::size_t i = 0; i < codigos_.size(); ++i)
        if (codigos_[i] == remesa_->nBancoID) return static_cast<int>(i);
    return -1;
}

PasoRemesa EdicionRemesa::Paso() const {
    const int op = nOperacion();
    // In state 2, operation 1 gets the collection dialog, 2 the discount dialog, and 3 to 5 the
    // charges-and-date dialog. In state 3, operations 1, 3 and 4 share the date-only dialog and 2
    // gets charges and date. Operation 5 in state 3, and every other state, get no dialog.
    if (nEstado() == 2) {
        switch (op) {
            case 1: return {DialogoPaso::CobroGC, ansi(u8"Cobro de efectos comerciales en gestión de cobro")};
            case 2: return {DialogoPaso::CobroDto, "Descuento de efectos comerciales"};
            case 3: return {DialogoPaso::VencerDto, ansi(u8"Gestión de pago por Confirming")};
            case 4: return {DialogoPaso::VencerDto, "Carta de pago de recibos"};
            case 5: return {DialogoPaso::VencerDto, "Carta de orden de pago por transferencia"};
            default: return {};
        }
    }
    if (nEstado() == 3) {
        switch (op) {
            case 1:
            case 3:
            case 4: return {DialogoPaso::VencerGC, ansi(u8"Vencimiento de efectos comerciales en gestión de cobro")};
            case 2: return {DialogoPaso::VencerDto, "Vencimiento de efectos descontados"};
            default: return {};
        }
    }
    return {};
}

bool EdicionRemesa::ejecutaPaso(std::int32_t fecha, const PideDatos& pide) {
    TRemesa& r = *remesa_;
    const int estado = r.nEstado();
    // A created remittance goes up by being sent with the date passed in; no step dialog is shown.
    if (estado == 1) return r.Enviar(fecha);
    const PasoRemesa paso = Paso();
    std::optional<DatosPaso> d;
    if (paso.dialogo) {
        // The dialog is shown with the included total. A missing callback or a cancel aborts with
        // an error text, which SubeEstado shows.
        d = pide ? pide(*paso.dialogo, paso.cTitulo, TotalIncluido()) : std::nullopt;
        if (!d) {
            r.cError = "Proceso cancelado por el usuario";
            return false;
        }
    }
    const int op = r.nOperacion();
    if (estado == 2) {
        switch (op) {
            case 1: return r.CobrarGestionCobro(d->dFecha, d->nBase, d->cFactura);
            // The discount collection is given the included total computed again here.
            case 2: return r.CobrarGestionDto(d->dFecha, TotalIncluido(), d->nIntereses, d->nGastos);
            case 3: return r.PagarConfirming(d->dFecha, d->nGastos);
            case 4: return r.PagarRecibos(d->dFecha, d->nGastos);
            case 5:
                // A transfer is paid and its items settled in one go.
                return r.PagarTransfer(d->dFecha, d->nGastos) && r.VencerPagos(d->dFecha);
            default: break;
        }
    } else if (estado == 3) {
        switch (op) {
            case 1: return r.VencerGestionCobro(d->dFecha);
            case 2: return r.VencerGestionDto(d->dFecha, d->nGastos);
            case 3:
            case 4: return r.VencerPagos(d->dFecha);
            // State 3 of operation 5 has no dialog in Paso, so it expires with the date passed in.
            case 5: return r.VencerPagos(fecha);
            default: break;
        }
    }
    // Every state and operation pair without a case above ends here.
    r.cError = ansi(u8"Operación de remesa desconocida");
    return false;
}

bool EdicionRemesa::FechaValida(std::int32_t fecha) const {
    // The check passes unless a loaded remittance in state 1 would get an empty date.
    if (!remesa_ || remesa_->nEstado() != 1 || fecha != kEmptyDay) return true;
    interaction().warning(ansi(u8"La fecha de la remesa no puede quedar en blanco."), ansi(u8"Edición de remesa"));
    return false;
}

bool EdicionRemesa::SubeEstado(const std::string& nota, std::int32_t fecha, std::int64_t banco,
                               const PideDatos& pide) {
    if (!remesa_ || !PuedeSubir()) return false;
    if (!FechaValida(fecha)) return false;
    TRemesa& r = *remesa_;
    // The next state's name is read before the step changes nEstado. It is used in both the
    // question and the success message.
    const std::string nombre = r.Estado(r.nEstado() + 1, false);
    if (!interaction().yesNo(ansi(u8"Este proceso pasará inmediatamente la remesa a estado ") + nombre + "." + kCrLf +
                                 kCrLf + ansi(u8"¿Desea continuar?"),
                             ""))
        return false;
    // Validation runs before anything is saved, so a failure leaves the remittance untouched.
    if (!r.Validar()) {
        interaction().warning(r.cError, ansi(u8"Error de validación"));
        return false;
    }
    // A save that succeeds here stays even if the step below fails.
    if (r.nEstado() == 1) {
        // What the dialog shows (a bank chosen, a date, a note) is what is
        // sent: saved before the step.
        r.cObserv = nota;
        r.dFecha = fecha;
        r.nBancoID = banco;
        if (!r.Grabar()) {
            interaction().warning(r.cError, ansi(u8"Error en cambio de estado de Remesa"));
            return false;
        }
    }
    if (!ejecutaPaso(fecha, pide)) {
        interaction().warning(r.cError, ansi(u8"Error en cambio de estado de Remesa"));
        return false;
    }
    interaction().info("Remesa traspasada a estado " + nombre + ansi(u8" con éxito."), "");
    return true;
}

bool EdicionRemesa::PuedeCerrar() {
    // Only state 1 must validate. The error is shown and then cleared, so a later message does not
    // carry it again.
    if (!remesa_ || remesa_->nEstado() != 1) return true;
    if (remesa_->Validar()) return true;
    interaction().warning(remesa_->cError, ansi(u8"Edición de remesa"));
    remesa_->cError.clear();
    return false;
}

bool EdicionRemesa::Graba(const std::string& nota, std::int32_t fecha, std::int64_t banco) {
    if (!remesa_) return false;
    TRemesa& r = *remesa_;
    r.cObserv = nota;
    // Date and bank are written only in state 1, matching FechaBancoEditables; in later states
    // only the note changes.
    if (r.nEstado() == 1) {
        r.dFecha = fecha;
        r.nBancoID = banco;
    }
    if (!r.Grabar()) {
        interaction().warning(r.cError, ansi(u8"Edición de remesa"));
        return false;
    }
    return true;
}

}  // namespace tallyra
