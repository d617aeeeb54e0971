// The invoice object (see tfacturacontable.h): its data, loading, validation,
// the lines' data set and what it reads of VAT types and configuration. The
// save lives in facturagraba.cpp.
#include "invoices/tfacturacontable.h"

#include <array>
#include <initializer_list>
#include <tuple>

#include "core/date.h"
#include "core/error.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/datefuncs.h"

namespace tallyra {

namespace {

// Validation messages are each ended with CR LF.
const std::string kCrLf = "\r\n";

// True for an empty string or spaces only; any other character, a tab included, makes it
// non-blank.
bool enBlanco(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

// Logical values are taken as they are and numbers are true when nonzero; text and null are false.
bool logico(const Value& v) {
    const Value& d = v.deref();
    return d.isLogical() ? d.asLogical() : d.isNumber() && d.asNumber() != 0;
}

// The factory TContaServicios is given so it can create invoice objects, optionally loading an
// entry at once.
std::shared_ptr<TFacturaContable> fabrica(TContaServicios& srv, std::optional<std::int64_t> asiento, bool quiet) {
    return std::make_shared<TFacturaContable>(srv, asiento, quiet);
}

// Registered when this library is linked in: every program that uses
// invoice objects pulls in this file.
const bool registrado = (TContaServicios::SetFabricaFactura(&fabrica), true);

}  // namespace

// Does at call time the same registration the static initializer does at load.
void registraFacturaContable() { TContaServicios::SetFabricaFactura(&fabrica); }

// Lifecycle ------------------------------------------------------------------------------

TFacturaContable::TFacturaContable(TContaServicios& srv, std::optional<std::int64_t> asiento, bool quiet)
    : srv_(srv) {
    (void)registrado;
    // Both dates start as today; when an entry is given it is loaded at once, with quiet passed
    // through.
    dFecha = dFechaOp = todayDay();
    if (asiento) CargaFactura(*asiento, quiet);
}

TFacturaContable::~TFacturaContable() { cierraRS(); }

// Without an entry the object is left exactly as it was; with one, CargaFactura clears it first.
TFacturaContable& TFacturaContable::New(std::optional<std::int64_t> asiento, bool quiet) {
    if (asiento) CargaFactura(*asiento, quiet);
    return *this;
}

void TFacturaContable::cierraRS() {
    // Closes the lines data set and releases it; safe when none is open.
    if (oRS_) oRS_->Close();
    oRS_.reset();
}

void TFacturaContable::Init() {
    cierraRS();
    // Resets every DatosFactura field at once through the base-class part, leaving the service
    // reference alone.
    static_cast<DatosFactura&>(*this) = DatosFactura{};
    nCargado_ = 0;
    dFecha = dFechaOp = todayDay();
    // The cash-basis flag comes from the company setting each time the invoice is cleared.
    lCriterCaja = logico(srv_.CriterioCaja());
}

// Loading --------------------------------------------------------------------------------------

bool TFacturaContable::CargaFactura(std::int64_t asiento, bool quiet) {
    // Clears first, so a failed load leaves a blank invoice with lError and cError set.
    Init();
    const std::string titulo = "Carga de factura";
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds || !ds->lConnected()) {
        cError = "No hay ninguna empresa activa";
        lError = true;
        if (!quiet) srv_.ShowError(titulo, cError);
        return false;
    }
    Row f;
    std::int64_t efectos = 0;
    std::vector<std::string> etiquetas;
    try {
        const Params p{Value::integer(asiento)};
        // The count of portfolio bills on the entry decides read-only below.
        efectos = ds->QueryValue("SELECT COUNT(*) FROM Efectos WHERE Asiento = ?", p).deref().asInteger();
        f = ds->QueryRow(std::string(kSelectFactura) + " WHERE f.Asiento = ?", p);
        // Column 7 of the invoice row holds its tag count, and the tags are queried only when it
        // is positive.
        if (!f.empty() && f[7].deref().asInteger() > 0)  // Etiquetas
            for (const Row& r : ds->QueryArray("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = ?", p))
                etiquetas.push_back(texto(r[0]));
    } catch (const RuntimeError&) {
        cError = connectionErrorText(ds);
        lError = true;
        // When quiet, the connection's errors are cleared so they do not surface on a later call.
        if (quiet)
            ds->ClearErrors();
        else
            srv_.ShowError(titulo);
        return false;
    }
    if (f.empty()) {
        const std::string mensaje = ansi(u8"Factura con asiento nº ") + std::to_string(asiento) + " no econtrada";
        if (quiet) {
            cError = mensaje;
            lError = true;
        } else {
            // The member ShowError stores the message in cError and lError as well as showing it.
            ShowError(titulo, mensaje);
        }
        return false;
    }

    datosDeFila(f, *this);
    // Any bill in the portfolio makes the invoice read-only, and validation then refuses it.
    lReadOnly = efectos != 0;
    lPagoCCaja = false;
    nCargado_ = asiento;
    if (nEtiquet > 0) aEtiquet = std::move(etiquetas);
    return true;
}

// Validation -------------------------------------------------------------------------------------

bool TFacturaContable::ValidaFactura(std::string& mensajes) {
    // Collects every failure, one per line, instead of stopping at the first; mensajes is
    // overwritten and true means no message.
    std::string t;
    auto mensaje = [&](const std::string& m) { t += m + kCrLf; };
    const char8_t* ordinalA[] = {u8"1ª", u8"2ª", u8"3ª"};
    const char8_t* ordinalO[] = {u8"1º", u8"2º", u8"3º"};
    auto ordinal = [](const char8_t* u) { return ansi(u); };

    if (cTipo != "R" && cTipo != "S") mensaje("Tipo de factura (S/R) no definido");
    if (enBlanco(cDocum)) mensaje(ansi(u8"Número de documento inexistente"));
    if (nSujeto == 0) mensaje(ansi(u8"Código del sujeto pasivo inexistente"));
    if (enBlanco(cCtaSujeto))
        mensaje("Cuenta contable del sujeto pasivo inexistente");
    else if (!srv_.ExisteCuenta(cCtaSujeto))
        mensaje("Cuenta contable del sujeto pasivo " + cCtaSujeto + " no encontrada");
    if (lPagoDirect) {
        if (enBlanco(cPagoDirect))
            mensaje("Cuenta contable de pago directo inexistente");
        else if (!srv_.ExisteCuenta(cPagoDirect))
            mensaje("Cuenta contable de pago directo " + cPagoDirect + " no encontrada");
    }
    if (dFecha == kEmptyDay) mensaje(ansi(u8"Fecha de expedición de factura no asignada"));
    // An unset date counts as year 0, so it also fails the company-period check.
    if ((dFecha == kEmptyDay ? 0 : fromDayNumber(dFecha).year) < srv_.Periodo())
        mensaje("La fecha ha de ser igual o mayor que la de la empresa");
    if (nFPagoID == 0)
        mensaje(ansi(u8"Debe de establecer el código de forma de pago"));
    else if (srv_.GetFormaDePagoInfo(nFPagoID).empty())
        mensaje("Forma de pago " + std::to_string(nFPagoID) + "no econtrada");

    // The amounts as they will be stored (at the cent), summed in cents: an
    // invoice that passes is one whose row, entry and VAT books agree.
    DatosFactura v = *this;
    // Rounding is done on a copy, so validation leaves the invoice's own amounts untouched.
    redondeaImportes(v);
    auto centimos = [](std::initializer_list<double> importes) {
        std::int64_t suma = 0;
        for (double i : importes) suma += toCents(i);
        return suma;
    };
    const double bases[] = {v.nBase1, v.nBase2, v.nBase3};
    const std::int64_t codigos[] = {nCodIva1, nCodIva2, nCodIva3};
    const std::int64_t sumaBases = centimos({v.nBase1, v.nBase2, v.nBase3});
    if (sumaBases == 0) mensaje("Debe establecer la base imponible de la factura");
    for (int i = 0; i < 3; ++i) {
        // Empty base slots are skipped, so a VAT code left on one is not checked.
        if (bases[i] == 0) continue;
        if (codigos[i] == 0)
            mensaje(ansi(u8"Debe establecer el código de tipo de Iva para la base imponible ") + ordinal(ordinalA[i]));
        else if (!srv_.ExisteTipoIva(codigos[i]))
            mensaje(ansi(u8"No se encontró el tipo de Iva ") + std::to_string(codigos[i]));
    }

    const double traspasos[] = {v.nTrasImp1, v.nTrasImp2, v.nTrasImp3};
    const std::string* cuentas[] = {&cTrasCta1, &cTrasCta2, &cTrasCta3};
    const std::int64_t sumaTraspasos = centimos({v.nTrasImp1, v.nTrasImp2, v.nTrasImp3});
    if (sumaTraspasos == 0) mensaje(ansi(u8"Ningún importe asignado a cuentas contables de traspaso"));
    for (int i = 0; i < 3; ++i) {
        if (traspasos[i] == 0) continue;
        if (enBlanco(*cuentas[i]))
            mensaje("Cuenta contable de traspaso " + ordinal(ordinalA[i]) + " no asignada");
        else if (!srv_.ExisteCuenta(*cuentas[i]))
            mensaje("Cuenta contable de traspaso " + ordinal(ordinalA[i]) + " " + *cuentas[i] + " no encontrada");
    }

    const double pagos[] = {v.nPago1, v.nPago2, v.nPago3};
    const std::int32_t vencimientos[] = {dVto1, dVto2, dVto3};
    for (int i = 0; i < 3; ++i)
        if (pagos[i] != 0 && vencimientos[i] == kEmptyDay)
            mensaje("Debe indicar la fecha para el vencimiento " + ordinal(ordinalO[i]));

    if (v.nRetPor != 0 && v.nRetBase != 0 && v.nRetCuota == 0) mensaje(ansi(u8"Cuota de retención inválida"));
    // Example: bases 100.00 and 21.50 make 12150 cents, so the transfers must also total 121.50.
    if (sumaTraspasos != sumaBases) mensaje("No coincide la suma de traspasos con la suma de bases imponibles");
    const std::int64_t total = sumaBases + centimos({v.nIva1, v.nIva2, v.nIva3, v.nRec1, v.nRec2, v.nRec3});
    // Example: base 100.00 with 21.00 VAT totals 121.00, met by 106.00 in cash plus a 15.00
    // withholding quota.
    if (centimos({v.nContado, v.nPago1, v.nPago2, v.nPago3, v.nRetCuota}) != total)
        mensaje("No coincide la suma de pagos con el total de la factura");
    if (lReadOnly) mensaje(ansi(u8"Factura de sólo lectura por tener efectos en cartera asociados"));
    t += catalogosQueFaltan();

    // The rules above balance the entry unless a line escapes them (a
    // self-charged quota typed in, a quota of a VAT type that does not exist).
    if (t.empty() && !lSinAsiento) {
        std::string descuadre = mensajeDescuadre(sumasLineas(lineasFactura(v, TiposIva(), Configuracion())));
        if (!descuadre.empty()) mensaje(descuadre);
    }
    mensajes = t;
    return t.empty();
}

// VAT types and configuration ---------------------------------------------------------------------

TiposIvaFactura TFacturaContable::TiposIva() const {
    TiposIvaFactura tipos;
    for (std::int64_t codigo : {nCodIva1, nCodIva2, nCodIva3}) {
        // Each nonzero code is read once, even if repeated across slots; codes the service does
        // not know are left out.
        if (codigo == 0 || tipos.count(codigo)) continue;
        Record r = srv_.GetIvaInfo(codigo);
        if (r.empty()) continue;
        TipoIvaFactura t;
        t.tipo = static_cast<int>(r.integer("Tipo"));
        t.iva = r.number("Iva");
        t.cuentaIva = texto(r.FieldGet("CuentaIva"));
        t.cuentaRec = texto(r.FieldGet("CuentaRec"));
        t.cuentaIvaAuto = texto(r.FieldGet("CuentaIvaAuto"));
        t.deducible = logico(r.FieldGet("Deducible"));
        t.autoRep = logico(r.FieldGet("AutoRep"));
        tipos.emplace(codigo, std::move(t));
    }
    return tipos;
}

ConfigFactura TFacturaContable::Configuracion() const {
    const DataSet& cfg = srv_.oRSConfig();
    auto campo = [&](std::string_view nombre) {
        // With the configuration closed every account comes back empty.
        return cfg.IsOpen() ? sqlcond::allTrim(texto(cfg.FieldGet(nombre))) : std::string();
    };
    return {campo("CtaDirecto"), campo("CtaRetenRec"), campo("CtaRetenEmi")};
}

// The lines' data set ------------------------------------------------------------------------------

void TFacturaContable::lineasA(DataSet& ds, const std::vector<LineaFactura>& lineas) {
    for (const LineaFactura& l : lineas) ds.AddRow(filaLineaFactura(l));
}

// oDataset appends bases, then payments, then VAT, then withholding, each through the shared
// builders.
void TFacturaContable::GrabarBases(DataSet& ds) {
    std::vector<LineaFactura> l;
    lineasBases(*this, l);
    lineasA(ds, l);
}

void TFacturaContable::GrabarPagos(DataSet& ds) {
    std::vector<LineaFactura> l;
    lineasPagos(*this, Configuracion(), l);
    lineasA(ds, l);
}

void TFacturaContable::GrabarIvas(DataSet& ds) {
    std::vector<LineaFactura> l;
    lineasIvas(*this, TiposIva(), l);
    lineasA(ds, l);
}

void TFacturaContable::GrabarRetApu(DataSet& ds) {
    std::vector<LineaFactura> l;
    lineasRetencion(*this, Configuracion(), l);
    lineasA(ds, l);
}

void TFacturaContable::CheckCuentas(DataSet& ds) {
    // Column 0 of each view row is an account. The first one that does not exist throws, ending
    // the save before anything is written.
    for (long i = 0; i < ds.viewSize(); ++i) {
        const std::string cuenta = texto(ds.viewRow(i)[0]);
        if (srv_.ExisteCuenta(cuenta)) continue;
        ErrorInfo e;
        e.subSystem = "TALLYRA";
        e.operation = ansi(u8"Grabación de factura");
        e.description = "No existe la cuenta " + cuenta;
        throw RuntimeError(std::move(e));
    }
}

DataSet& TFacturaContable::oDataset() {
    // Each call rebuilds from scratch and destroys the previous data set, so a reference from an
    // earlier call must not be used.
    cierraRS();
    oRS_ = std::make_unique<DataSet>("Factura");
    oRS_->SetStructure(estructuraLineasFactura());
    oRS_->OpenArray(Value::array());
    GrabarBases(*oRS_);
    GrabarPagos(*oRS_);
    GrabarIvas(*oRS_);
    GrabarRetApu(*oRS_);
    // Checked after all four groups are in; when it throws, oRS_ still holds the unchecked lines.
    CheckCuentas(*oRS_);
    oRS_->GoTop();
    return *oRS_;
}

// Messages -------------------------------------------------------------------------------------------

std::string TFacturaContable::catalogosQueFaltan() const {
    std::string t;
    // The journal is checked only for invoices that make an entry: "R" uses DiarioFacEmi and
    // anything else DiarioFacRec. Tags are always checked.
    if (!lSinAsiento) {
        const bool emitida = cTipo == "R";
        const DataSet& cfg = srv_.oRSConfig();
        const std::string diario =
            cfg.IsOpen() ? sqlcond::allTrim(texto(cfg.FieldGet(emitida ? "DiarioFacEmi" : "DiarioFacRec"))) : "";
        if (!msgDiarioInexistente(srv_, diario).empty())
            t += std::string("Diario de facturas ") + (emitida ? "emitidas" : "recibidas") + " inexistente: " + diario +
                 ansi(u8" (revise la configuración de la empresa)") + kCrLf;
    }
    return t + msgEtiquetasInexistentes(srv_, aEtiquet);
}

void TFacturaContable::ShowError(std::string_view titulo, std::string_view texto) {
    // The error is recorded in cError and lError before it is shown, so callers can read it
    // afterwards.
    cError = std::string(texto);
    lError = true;
    srv_.ShowError(titulo, texto);
}

}  // namespace tallyra
