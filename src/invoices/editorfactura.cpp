/*
 * Holds what the invoice page decides, without widgets: it opens a new invoice, an existing one or
 * one from a bank movement, looks up the third party and accounts, computes VAT, withholding, due
 * dates and the split of the base, checks acceptance, and copies everything into the invoice
 * object to save it. Alta, Edit and DesdeBancos each start with reinicia and then fill the
 * CamposFactura fields that every handler reads and writes. CalculaImportes chains CalculaIva,
 * CalculaRetencion, CalculaVencimientos and CalculaTraspaso in that order, because each step reads
 * totals the previous one set, and ends with CheckFactura. BtnOkClick runs the checks,
 * LlenaFactura copies the fields into oFactura, and after a save the third party's proposals are
 * stored and NuevaAlta prepares the next invoice. FormInitialize must run before any opening,
 * since the type and payment-method lists it loads are what every lookup searches.
 */
#include "invoices/editorfactura.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/busquedas.h"
#include "masterdata/instalments.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/datefuncs.h"

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

// An empty string also counts as blank, since find_first_not_of then returns npos; only spaces are
// skipped, so a tab makes the text non-blank.
bool enBlanco(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
std::string recorta(std::string_view s) { return sqlcond::allTrim(s); }

// A value that is not text, such as a number or nil, reads as an empty string rather than being
// converted.
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? recorta(d.asText()) : std::string();
}
double numero(const Value& v) { return v.deref().asNumber(); }
// Text is accepted only when, once trimmed, it is made entirely of digits, so "-5" or "12.0" give
// 0. At most the first 18 digits are read, which keeps stoll within the 64-bit range;
// "12345678901234567890" gives 123456789012345678.
std::int64_t entero(const Value& v) {
    const Value& d = v.deref();
    if (d.isText()) {
        std::string t = recorta(d.asText());
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })
                   ? std::stoll(t.substr(0, 18))
                   : 0;
    }
    return d.asInteger();
}
// A logical value is taken as it is, a number is true when it is not zero, and text or nil is
// false.
bool logico(const Value& v) {
    const Value& d = v.deref();
    return d.isLogical() ? d.asLogical() : d.isNumber() && d.asNumber() != 0;
}

// A rate as the combos and headers show it: whole numbers without decimals,
// others with a decimal comma and at most `decimales` digits.
std::string tasa(double t, int decimales) {
    // Worked example with 2 decimals: 21 is whole and gives "21", while 5.5 prints as "5.50",
    // loses its trailing zero and becomes "5,5".
    double r = Round(t, decimales);
    if (r == std::floor(r)) return std::to_string(static_cast<long long>(r));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimales, r);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

double suma(std::initializer_list<double> importes) {
    std::int64_t c = 0;
    for (double i : importes) c += toCents(i);
    return fromCents(c);
}

// The number at the start of a text ("3: Transferencia" is 3); 0 without one.
std::int64_t numeroInicial(std::string_view s) {
    // Leading spaces are skipped. Digits stop being read once n reaches 100000000000, so a long
    // run of digits cannot overflow. "  12: Giro" gives 12, and "Contado" gives 0.
    std::int64_t n = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000000000LL; ++i) n = n * 10 + (s[i] - '0');
    return n;
}

// The cut counts bytes, and shorter text is returned unchanged.
std::string corta(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

}  // namespace

// Code 3, named "General", with rates 21 and 5.2 shows "3: General ( Iva %: 21- Rec %: 5,2)".
// Issued types with tax key 5 show no rate, because GetExCuotaIva takes the rates of those types
// from the customer's country.
std::string TipoIvaPagina::Item(bool repercutido) const {
    std::string s = std::to_string(codigo) + ": " + nombre;
    if (repercutido && claveHacienda == 5) return s + " (% variables)";
    return s + " ( Iva %: " + tasa(iva, 2) + "- Rec %: " + tasa(recargo, 2) + ")";
}

// Columns are read by position: code, name, VAT rate, surcharge rate, VAT account, surcharge
// account, self-charge flag, self-charge account, tax key and online reference. Rows with fewer
// than 10 columns are dropped, and the online reference, unlike the others, is kept untrimmed.
std::vector<TipoIvaPagina> tiposIvaPagina(const Rows& filas) {
    std::vector<TipoIvaPagina> out;
    for (const Row& r : filas) {
        if (r.size() < 10) continue;
        TipoIvaPagina t;
        t.codigo = entero(r[0]);
        t.nombre = texto(r[1]);
        t.iva = numero(r[2]);
        t.recargo = numero(r[3]);
        t.cuentaIva = texto(r[4]);
        t.cuentaRec = texto(r[5]);
        t.autoRep = logico(r[6]);
        t.cuentaIvaAuto = texto(r[7]);
        t.claveHacienda = entero(r[8]);
        t.online = r[9].deref().isText() ? r[9].deref().asText() : std::string();
        out.push_back(std::move(t));
    }
    return out;
}

// Lists -----------------------------------------------------------------------------------------------

EditorFactura::EditorFactura(TContaServicios& srv) : srv_(srv) {}
// The editor keeps only a reference to the services, so they must outlive it.
EditorFactura::~EditorFactura() = default;

// Tipos, SetTipo, SetSujeto and the payment-method lookups read these lists, so this runs before
// Alta, Edit or DesdeBancos; with empty lists every type code falls back to 0.
void EditorFactura::FormInitialize() {
    aIvaSop = tiposIvaPagina(srv_.ArrayTiposIvaSop());
    aIvaRep = tiposIvaPagina(srv_.ArrayTiposIvaRep());
    aEtiquetas = srv_.GetEtiquetas();
    aFormasPago = srv_.ArrayFormasDePago();
}

// "S" selects the received-invoice types, and any other value selects the issued ones.
const std::vector<TipoIvaPagina>& EditorFactura::tiposDe(std::string_view tipo) const {
    return tipo == "S" ? aIvaSop : aIvaRep;
}

// tipos_ is rebuilt on every call: the active list of the current kind, then each extra_ type
// whose code is not already in it. The reference returned, and every pointer TipoIva hands out,
// points into tipos_, so it stays valid only until the next call to Tipos.
const std::vector<TipoIvaPagina>& EditorFactura::Tipos() const {
    tipos_ = tiposDe(cTipo);
    for (const TipoIvaPagina& t : extra_)
        if (std::none_of(tipos_.begin(), tipos_.end(), [&](const TipoIvaPagina& x) { return x.codigo == t.codigo; }))
            tipos_.push_back(t);
    return tipos_;
}

// Code 0 means "no type", and a code missing from the offered list also gives nullptr; callers use
// the null result to treat a line as empty.
const TipoIvaPagina* EditorFactura::TipoIva(std::int64_t codigo) const {
    if (codigo == 0) return nullptr;
    const auto& tipos = Tipos();
    auto it = std::find_if(tipos.begin(), tipos.end(), [&](const TipoIvaPagina& t) { return t.codigo == codigo; });
    return it == tipos.end() ? nullptr : &*it;
}

// linea must be 0, 1 or 2, the index into the three VAT lines.
const TipoIvaPagina* EditorFactura::GetIvaInfo(int linea) const { return TipoIva(aLineas[linea].codigo); }

// GetCuentaInfo may rewrite the code it is given, so the name is returned only when the account
// found is exactly the one asked for; otherwise, and for a blank code, the result is empty.
std::string EditorFactura::nombreCuenta(const std::string& codigo) const {
    if (enBlanco(codigo)) return {};
    std::string c = codigo, nombre;
    double debe = 0, haber = 0;
    return srv_.GetCuentaInfo(c, nombre, debe, haber) && c == codigo ? nombre : std::string();
}

// Assigning a default CamposFactura resets every page field in one step. extra_, sujetoMostrado_
// and oFactura live outside that base, so they are cleared by hand. avisados_ is not cleared, so a
// warning about the configured default type is given once for the editor's whole life.
void EditorFactura::reinicia() {
    static_cast<CamposFactura&>(*this) = CamposFactura{};
    extra_.clear();
    sujetoMostrado_.clear();
    oFactura.reset();
}

void EditorFactura::nombreDirecto() { cNomDirecto = nombreCuenta(cCtaDirecto); }

// An invoice without an entry takes its number from the negative sequence, which is why Edit reads
// a negative number as "without entry".
void EditorFactura::numeroSiguiente() {
    nNumero = lSinAsiento ? srv_.GetSiguienteAsientoNeg() : srv_.GetSiguienteAsiento();
}

// Cash basis and operation key "Z" go together. Unchecking clears the key only when it is "Z", so
// a different key the user chose stays.
void EditorFactura::ponCriterioCaja(bool marcado) {
    lCriterioCaja = marcado;
    if (marcado)
        cClaveOp = "Z";
    else if (cClaveOp == "Z")
        cClaveOp.clear();
}

// Opening ----------------------------------------------------------------------------------------------

void EditorFactura::Alta(std::string_view tipo, std::int32_t fecha) {
    // Everything is reset first, so that nothing from a previous invoice reaches the new one. An
    // empty date is derived by FORCEYEAR from no value and the active period. SetTipo then
    // proposes the default type and clears the third party, and the invoice object is created only
    // when a positive number was obtained.
    reinicia();
    lAlta = true;
    cCaption = "Nueva factura";
    dFecha = fecha == kEmptyDay ? FORCEYEAR(Value(), srv_.Periodo()) : fecha;
    lProbable = true;
    lSinAsientoHabilitado = true;
    numeroSiguiente();
    cCtaDirecto = texto(srv_.oRSConfig().FieldGet("CtaDirecto"));
    nombreDirecto();
    SetTipo(tipo == "S" ? "S" : "R");
    ponCriterioCaja(logico(srv_.CriterioCaja()));
    lPagosHabilitado = false;
    if (nNumero > 0) oFactura = srv_.NuevaFactura();
    CheckFactura();
}

// Asiento 0 is refused after the reset, leaving the page empty; a negative number is an invoice
// without an entry.
bool EditorFactura::Edit(std::int64_t asiento) {
    reinicia();
    cCaption = ansi(u8"Edición de factura");
    lProbable = false;
    lSinAsientoHabilitado = false;
    if (asiento == 0) return false;
    lSinAsiento = asiento < 0;
    oFactura = srv_.CargaFactura(asiento);
    // When loading fails, the object's own error text is shown if there is an object, the object
    // is dropped, and the page cannot be accepted.
    if (!oFactura || oFactura->lError) {
        interaction().info(oFactura ? oFactura->cError : std::string(), "");
        oFactura.reset();
        return false;
    }
    nNumero = asiento;
    CargaFactura();
    // Cash-basis payments can be edited only for a saved invoice that CargaFactura found to be on
    // cash basis.
    lPagosHabilitado = lCriterioCaja;
    // The empty-date test comes first, so fromDayNumber never sees kEmptyDay. Invoices dated
    // before the active period are shown read-only.
    if (dFecha == kEmptyDay || fromDayNumber(dFecha).year < srv_.Periodo()) {
        interaction().info(msgModificarPeriodoCerrado(), "");
        lROnly = true;
    } else if (oFactura->lReadOnly) {
        // The object refuses to save it: the page says why at once.
        interaction().info(ansi(u8"Factura de sólo lectura por tener efectos en cartera asociados"), "");
        lROnly = true;
    }
    CheckFactura();
    return true;
}

void EditorFactura::DesdeBancos(const MovimientoFactura& m, std::shared_ptr<TFacturaContable> factura) {
    reinicia();
    cCaption = "Factura";
    lBanco = true;
    lDirectoHabilitado = false;
    lSinAsientoHabilitado = false;
    // A given invoice object is only loaded, and the movement's data is not applied to it. A
    // number of 0 marks it as new, so it gets the next free number and remains provisional.
    if (factura) {
        oFactura = std::move(factura);
        lAlta = oFactura->nAsiento == 0;
        lSinAsiento = oFactura->lSinAsiento;
        if (lAlta)
            numeroSiguiente();
        else
            nNumero = oFactura->nAsiento;
        lProbable = lAlta;
        CargaFactura();
        return;
    }
    lAlta = true;
    lProbable = true;
    numeroSiguiente();
    cCtaDirecto = m.cuentaBanco;
    lDirecto = true;
    nombreDirecto();
    // Money coming in makes an issued invoice ("R"); money going out makes a received one ("S").
    SetTipo(m.ingreso ? "R" : "S");
    if (nNumero > 0) oFactura = srv_.NuevaFactura();
    ponCriterioCaja(logico(srv_.CriterioCaja()));
    lPagosHabilitado = false;
    dFecha = dFechaOp = m.fechaOp;
    cDocum = recorta(m.documento);
    // The movement is the invoice's total at the rate of the proposed type.
    const TipoIvaPagina* t = GetIvaInfo(0);
    aLineas[0].base = Round(m.importe / (1 + (t ? t->iva : 0) / 100), 2);
    CalculaImportes();
}

void EditorFactura::CargaFactura() {
    if (!oFactura) return;
    const TFacturaContable& f = *oFactura;
    // recalcula false keeps SetTipo from computing anything before the stored amounts are loaded.
    // The third-party and description fields it clears are filled again below.
    SetTipo(f.cTipo == "R" ? "R" : "S", false);
    // A type the invoice names that is no longer active stays on its line.
    extra_.clear();
    // Each stored code that is neither empty nor offered is read from the VAT types table and kept
    // in extra_, so TipoIva finds it and the line keeps its code. A code that no longer exists at
    // all is left out.
    for (std::int64_t codigo : {f.nCodIva1, f.nCodIva2, f.nCodIva3}) {
        if (codigo == 0 || TipoIva(codigo)) continue;
        Record r = srv_.GetIvaInfo(codigo);
        if (r.empty()) continue;
        TipoIvaPagina t;
        t.codigo = codigo;
        t.nombre = recorta(r.text("Nombre"));
        t.iva = r.number("Iva");
        t.recargo = r.number("Recargo");
        t.cuentaIva = recorta(r.text("CuentaIva"));
        t.cuentaRec = recorta(r.text("CuentaRec"));
        t.autoRep = logico(r.FieldGet("AutoRep"));
        t.cuentaIvaAuto = recorta(r.text("CuentaIvaAuto"));
        t.claveHacienda = r.integer("ClaveHacienda");
        t.online = r.text("OnLine");
        extra_.push_back(std::move(t));
    }
    dFecha = f.dFecha;
    dFechaOp = f.dFechaOp;
    cDocum = f.cDocum;
    cSujeto = f.nSujeto ? std::to_string(f.nSujeto) : std::string();
    cCtaSujeto = f.cCtaSujeto;
    cConcepto = f.cConcepto;
    cAbono = f.cAbono;
    const std::int64_t codigos[] = {f.nCodIva1, f.nCodIva2, f.nCodIva3};
    const double bases[] = {f.nBase1, f.nBase2, f.nBase3}, ivas[] = {f.nIva1, f.nIva2, f.nIva3},
                 recs[] = {f.nRec1, f.nRec2, f.nRec3};
    // A code TipoIva cannot find is loaded as 0, but its base and quotas are kept as they were
    // stored.
    for (int i = 0; i < 3; ++i) aLineas[i] = {TipoIva(codigos[i]) ? codigos[i] : 0, bases[i], ivas[i], recs[i]};
    nRetBase = f.nRetBase;
    nRetPor = f.nRetPor;
    nRetCuota = f.nRetCuota;
    const std::string* cuentas[] = {&f.cTrasCta1, &f.cTrasCta2, &f.cTrasCta3};
    const double importes[] = {f.nTrasImp1, f.nTrasImp2, f.nTrasImp3};
    for (int i = 0; i < 3; ++i) aTraspasos[i] = {*cuentas[i], nombreCuenta(*cuentas[i]), importes[i]};
    nFPagoID = f.nFPagoID;
    nContado = f.nContado;
    const std::int32_t vtos[] = {f.dVto1, f.dVto2, f.dVto3};
    const double pagos[] = {f.nPago1, f.nPago2, f.nPago3};
    for (int i = 0; i < 3; ++i) aVtos[i] = {vtos[i], pagos[i]};
    lDirecto = f.lPagoDirect;
    // The invoice's direct account replaces the field only when it has one or when direct payment
    // is checked; otherwise the field keeps what it already shows.
    if (!enBlanco(f.cPagoDirect) || lDirecto) cCtaDirecto = f.cPagoDirect;
    nombreDirecto();
    cNomSujeto.clear();
    cCif.clear();
    cPais.clear();
    if (f.nSujeto) {
        // By code, as the lookup does with a number; a loaded invoice opens no selector.
        Record r = srv_.GetTerceroInfo(Value::integer(f.nSujeto), 1);
        if (!r.empty()) {
            cNomSujeto = recorta(r.text("Nombre"));
            cCif = recorta(r.text("Cif"));
            cPais = recorta(r.text("CifPais"));
            lSujetoaIva = logico(r.FieldGet("Iva"));
            lSujetoaRec = logico(r.FieldGet("Recargo"));
        }
    }
    nTiqIni = f.nTiqIni;
    nTiqFin = f.nTiqFin;
    cClaveOp = f.cClaveOp;
    lCriterioCaja = f.lCriterCaja;
    aMarcadas = f.aEtiquet;
    // The invoice shows what was stored: its quotas, withholding, split and
    // due dates stay until the user changes something.
    nLastFpagoID = nFPagoID;
    // mantener true recomputes only the totals, so stored quotas, withholding, split and due
    // amounts stay as they were saved.
    CalculaIva(true);
    CalculaVencimientos(true);
    CalculaTraspaso(true);
    CheckFactura();
}

// Type switch, third party, description -----------------------------------------------------------------

std::string EditorFactura::tipoNoOfrecido(std::int64_t codigo) const {
    // Explains why a code is not offered: it does not exist, it is marked StandBy, or otherwise it
    // belongs to the other kind of invoice.
    const Record r = srv_.GetIvaInfo(codigo);
    if (r.empty()) return "no existe";
    if (r.logical("StandBy")) return ansi(u8"está en desuso");
    return std::string("no es de facturas ") + (cTipo == "S" ? "recibidas" : "emitidas");
}

// The type proposed is the configured default for this kind when it is offered, otherwise the
// first offered type, or 0 when the list is empty. The (kind, code) pair goes into avisados_, so
// the warning is given only the first time.
void EditorFactura::seleccionaTipoDefecto() {
    const auto& tipos = Tipos();
    const bool recibida = cTipo == "S";
    std::int64_t defecto = srv_.oRSConfig().FieldGet(recibida ? "TipIvaRec" : "TipIvaEmi").deref().asInteger();
    std::int64_t codigo = tipos.empty() ? 0 : tipos.front().codigo;
    if (TipoIva(defecto)) {
        codigo = defecto;
    } else if (defecto != 0 && avisados_.insert({cTipo, defecto}).second) {
        // Said once for each kind: the settings name a type the list cannot offer.
        interaction().warning(ansi(u8"El tipo de IVA ") + std::to_string(defecto) +
                                  ansi(u8" que la configuración de la empresa propone para las facturas ") +
                                  (recibida ? "recibidas " : "emitidas ") + tipoNoOfrecido(defecto) +
                                  (codigo != 0 ? ansi(u8": se propone el ") + std::to_string(codigo) : std::string()) +
                                  ". " + ansi(u8"Revise la configuración de la empresa."),
                              "");
    }
    CambiaTipoIva(0, codigo);
}

void EditorFactura::SetTipo(std::string_view tipo, bool recalcula) {
    const std::string nuevo = tipo == "S" ? "S" : "R";
    // extra_ holds types that belong to an invoice of the old kind, so they must not be offered
    // for the new one.
    if (nuevo != cTipo) extra_.clear();
    cTipo = nuevo;
    const bool recibida = cTipo == "S";
    cEtiquetaSujeto = recibida ? "&Proveedor:" : "C&liente:";
    cSujeto.clear();
    cCtaSujeto.clear();
    cNomSujeto.clear();
    cCif.clear();
    cPais.clear();
    cConcepto = corta(ansi(recibida ? u8"S/ Factura Nº " : u8"N/ Factura Nº ") + cDocum, 60);
    LimpiaTraspaso();
    seleccionaTipoDefecto();
    CambiaTipoIva(1, 0);
    CambiaTipoIva(2, 0);
    if (recalcula) CalculaImportes();
}

// Third parties are looked up with mode 3 for received invoices and 2 for issued ones. When none
// is found, the typed text is cleared only when the user left the field, while a cancelled button
// leaves it as it was; every value the old party had proposed, including the withholding
// percentage, is dropped either way.
bool EditorFactura::BuscaSujeto(bool forzar, bool alSalir) {
    // Leaving the field as it was shown changes nothing: the proposals of the
    // third party (posting account, VAT type, payment method) would otherwise
    // overwrite what the user chose since.
    if (alSalir && !forzar && !enBlanco(cSujeto) && !enBlanco(cCtaSujeto) && cSujeto == sujetoMostrado_) return true;
    Record r = buscaTercero(srv_, Value::text(cSujeto), forzar, cTipo == "S" ? 3 : 2);
    if (r.empty()) {
        if (alSalir) cSujeto.clear();
        cCtaSujeto.clear();
        cNomSujeto.clear();
        cCif.clear();
        cPais.clear();
        sujetoMostrado_.clear();
        nRetPor = 0;
        CheckFactura();
        return false;
    }
    SetSujeto(r);
    SetDocum();
    CalculaImportes();
    return true;
}

// A record without Codigo changes nothing. sujetoMostrado_ keeps the code now shown, which lets
// BuscaSujeto skip repeating the lookup when the field is left unchanged.
void EditorFactura::SetSujeto(const Record& r) {
    if (r.empty() || r.FieldGet("Codigo").deref().isNil()) return;
    const bool recibida = cTipo == "S";
    cSujeto = std::to_string(r.integer("Codigo"));
    sujetoMostrado_ = cSujeto;
    cCtaSujeto = recorta(r.text(recibida ? "CuentaProveedor" : "CuentaCliente"));
    cNomSujeto = recorta(r.text("Nombre"));
    cCif = recorta(r.text("Cif"));
    cPais = recorta(r.text("CifPais"));
    // The party's payment method is used only when the loaded list has an item whose leading
    // number matches it; otherwise the method already chosen stays.
    if (std::int64_t fp = entero(r.FieldGet("FPagoID")); fp > 0) {
        if (std::any_of(aFormasPago.begin(), aFormasPago.end(),
                        [fp](const std::string& item) { return numeroInicial(item) == fp; }))
            nFPagoID = fp;
    }
    std::string contra = recorta(r.text("CuentaContra"));
    // The contra account is proposed only when its first digit fits the invoice kind, '6' for
    // received and '7' for issued. SalidaTraspaso then checks it and fills in its name.
    if (!contra.empty() && contra.front() == (recibida ? '6' : '7')) {
        aTraspasos[0].cuenta = contra;
        SalidaTraspaso(0, false);
    }
    // An empty direct account in the party's record leaves both the checkbox and the field as they
    // were.
    if (std::string directo = recorta(r.text("CuentaDirecto")); !directo.empty()) {
        lDirecto = true;
        cCtaDirecto = directo;
    }
    nombreDirecto();
    // Withholding is proposed only when the party's Irpf flag is set and its percentage is above
    // 0; otherwise it is 0.
    nRetPor = logico(r.FieldGet("Irpf")) && r.number("PorcentIrpf") > 0 ? r.number("PorcentIrpf") : 0;
    // The type whose code is the stored one: "1" must not pick type 10. A
    // type of the other kind stays unsaid (a party that buys and sells keeps
    // its last invoice's); one deleted or out of use is said, and the type
    // shown stays.
    if (std::int64_t iva = entero(r.FieldGet("IvaDefecto")); iva > 0) {
        if (TipoIva(iva)) {
            CambiaTipoIva(0, iva);
        } else if (const Record t = srv_.GetIvaInfo(iva); t.empty() || t.logical("StandBy")) {
            interaction().warning(ansi(u8"El tipo de IVA ") + std::to_string(iva) + " que propone el tercero " +
                                      cSujeto + " " + tipoNoOfrecido(iva) + ": se mantiene el " +
                                      std::to_string(aLineas[0].codigo) + ".",
                                  "");
        }
    }
    lSujetoaIva = logico(r.FieldGet("Iva"));
    lSujetoaRec = logico(r.FieldGet("Recargo"));
    if (cCtaSujeto.empty())
        interaction().warning("El tercero seleccionado no tiene asignada ninguna cuenta contable como " +
                                  std::string(recibida ? "proveedor" : "cliente"),
                              "");
    // When the company works on cash basis, that setting prevails and the party's flag is ignored.
    if (!logico(srv_.CriterioCaja())) ponCriterioCaja(logico(r.FieldGet("CriterioCaja")));
}

// Document "A-15" from "Sol SL" on a received invoice gives "S/ Factura Nº A-15 de Sol SL", cut to
// 60 characters. Without a name, the " de" part is left out.
void EditorFactura::SetDocum() {
    std::string t = ansi(cTipo == "S" ? u8"S/ Factura Nº" : u8"N/ Factura Nº") + " " + recorta(cDocum);
    if (std::string nombre = recorta(cNomSujeto); !nombre.empty()) t += " de " + nombre;
    cConcepto = corta(std::move(t), 60);
}

// Calculations -------------------------------------------------------------------------------------------

double EditorFactura::GetExCuotaIva(const TipoIvaPagina& tipo, std::string_view pais, double& recargo) {
    // Returns the VAT rate and, through recargo, the surcharge rate. Only issued invoices whose
    // type has tax key 5 and whose customer is outside "ES" take their rates from tasasOnLine for
    // that country; when it finds none, both rates are 0 and a warning is given. The column
    // headers are rewritten on every call, so they show the rates of the last line computed, for
    // example "(21%) Cuota" or "(5,2%) Recargo".
    std::string p = upperAscii(recorta(pais));
    // A third party without a country is Spanish (as the data services read it).
    if (p.empty()) p = "ES";
    double v = tipo.iva, s = tipo.recargo;
    if (cTipo == "R" && tipo.claveHacienda == 5 && p != "ES") {
        if (std::optional<TasasPais> t = tasasOnLine(tipo.online, p)) {
            v = t->iva;
            s = t->recargo;
        } else {
            interaction().warning(ansi(u8"No se encontró la cuota de Iva para el pais: ") + p, "");
            v = s = 0;
        }
    }
    cCabCuota = v == 0 ? std::string("Cuota") : "(" + tasa(v, 1) + "%) Cuota";
    cCabRecargo = s == 0 ? std::string("Recargo") : "(" + tasa(s, 1) + "%) Recargo";
    recargo = s;
    return v;
}

// Quotas are left alone when lEvitarIva is set or mantener is true, and lines without an offered
// type are skipped. A party not subject to VAT, or a self-charged type, gets zero quotas. With
// base 100 and 21 % the quota is 21.00, and the surcharge is computed only when lSujetoaRec is
// set. The totals are recomputed in every case.
void EditorFactura::CalculaIva(bool mantener) {
    if (!lEvitarIva && !mantener) {
        for (int i = 0; i < 3; ++i) {
            const TipoIvaPagina* t = GetIvaInfo(i);
            if (!t) continue;
            LineaIvaPagina& l = aLineas[i];
            if (lSujetoaIva && !t->autoRep) {
                double s = 0;
                double v = GetExCuotaIva(*t, cPais, s);
                l.iva = Round(l.base * v / 100, 2);
                l.rec = lSujetoaRec ? Round(l.base * s / 100, 2) : 0;
            } else {
                l.iva = l.rec = 0;
            }
        }
    }
    nTotBase = suma({aLineas[0].base, aLineas[1].base, aLineas[2].base});
    nTotIva = suma({aLineas[0].iva, aLineas[1].iva, aLineas[2].iva});
    nTotRec = suma({aLineas[0].rec, aLineas[1].rec, aLineas[2].rec});
    nTotal = suma({nTotBase, nTotIva, nTotRec});
}

// The withholding base follows the total base unless mantener is true. With 1000 at 15 % the
// withholding is 150.00. lEvitarIva does not stop this step.
void EditorFactura::CalculaRetencion(bool mantener) {
    if (!mantener) nRetBase = nTotBase;
    nRetCuota = Round(nRetBase * nRetPor / 100, 2);
}

// The amount to split is the total less the withholding, in cents: 1210 − 150 leaves 1060 for the
// cash part and the three due dates. Without a method an empty record is passed. Amounts are
// always replaced, while the dates are replaced only when the method changed since the dates were
// last set or the first date is empty.
void EditorFactura::CalculaVencimientos(bool mantener) {
    if (!lEvitarVto && !mantener) {
        Record forma = nFPagoID ? srv_.GetFormaDePagoInfo(nFPagoID) : Record();
        const double total = fromCents(toCents(nTotal) - toCents(nRetCuota));
        Vencimientos v = calculaVencimientos(total, PlazosFormaPago::de(forma), dFecha);
        nContado = v.contado;
        for (int i = 0; i < 3; ++i) aVtos[i].importe = v.importe[i];
        // Due dates the user typed stay while the method does.
        if (nFPagoID != nLastFpagoID || aVtos[0].fecha == kEmptyDay) {
            for (int i = 0; i < 3; ++i) aVtos[i].fecha = v.fecha[i];
            nLastFpagoID = nFPagoID;
        }
    }
    nTotPagos = suma({nContado, aVtos[0].importe, aVtos[1].importe, aVtos[2].importe});
}

// A split that already adds up to the base is kept. For example, 60 / 40 on a base of 100 stays,
// but if the base becomes 120 everything goes to the first account as 120 / 0 / 0.
void EditorFactura::CalculaTraspaso(bool mantener) {
    auto total = [&] { return suma({aTraspasos[0].importe, aTraspasos[1].importe, aTraspasos[2].importe}); };
    if (!mantener && toCents(total()) != toCents(nTotBase)) {
        aTraspasos[0].importe = nTotBase;
        aTraspasos[1].importe = aTraspasos[2].importe = 0;
    }
    nTotTraspaso = total();
}

// The order matters: the VAT totals set the withholding base, the total less withholding is what
// the due dates split, and the total base is what the accounts must add up to.
void EditorFactura::CalculaImportes() {
    CalculaIva();
    CalculaRetencion();
    CalculaVencimientos();
    CalculaTraspaso();
    CheckFactura();
}

// Same chain as CalculaImportes, except that the line quotas stay as they are and only their
// totals are recomputed.
void EditorFactura::CalculaAsignacion() {
    CalculaIva(true);
    CalculaRetencion();
    CalculaVencimientos();
    CalculaTraspaso();
    CheckFactura();
}

// These conditions must stay in step with FaltaParaAceptar, which gives the first one that fails
// as a message.
bool EditorFactura::CheckFactura() {
    lPuedeAceptar = !enBlanco(cSujeto) && toCents(nTotal) != 0 && aLineas[0].codigo != 0 && nFPagoID != 0 &&
                    !enBlanco(aTraspasos[0].cuenta) && !enBlanco(cCtaSujeto) && !enBlanco(cDocum) && !lROnly &&
                    !srv_.lUserReadOnly();
    return lPuedeAceptar;
}

// The read-only reasons are checked first, so the message explains why the page cannot be accepted
// before listing missing data. An empty result means CheckFactura would pass.
std::string EditorFactura::FaltaParaAceptar() const {
    if (lROnly) return ansi(u8"La factura se muestra sólo para consulta");
    if (srv_.lUserReadOnly()) return ansi(u8"El usuario sólo tiene permiso de consulta");
    if (enBlanco(cSujeto)) return "Falta el cliente o proveedor";
    if (toCents(nTotal) == 0) return "Falta el importe de la factura";
    if (aLineas[0].codigo == 0) return ansi(u8"Falta el tipo de IVA de la primera línea");
    if (nFPagoID == 0) return "Falta la forma de pago";
    if (enBlanco(aTraspasos[0].cuenta)) return "Falta la cuenta de contrapartida";
    if (enBlanco(cCtaSujeto)) return "Falta la cuenta del cliente o proveedor";
    if (enBlanco(cDocum)) return "Falta el documento";
    return {};
}

// Clearing ------------------------------------------------------------------------------------------------

void EditorFactura::LimpiaIva(bool limpiaPrimero) {
    for (int i = 0; i < 3; ++i) {
        if (i > 0 || limpiaPrimero) aLineas[i].codigo = 0;
        aLineas[i].base = aLineas[i].iva = aLineas[i].rec = 0;
    }
    nTotBase = nTotIva = nTotRec = nTotal = 0;
    lEvitarIva = lEvitarVto = false;
}

// With limpiaPrimero false, the first account stays and only the amounts are cleared.
void EditorFactura::LimpiaTraspaso(bool limpiaPrimero) {
    for (int i = 0; i < 3; ++i) {
        if (i > 0 || limpiaPrimero) aTraspasos[i].cuenta.clear(), aTraspasos[i].nombre.clear();
        aTraspasos[i].importe = 0;
    }
    nTotTraspaso = 0;
}

// With limpiaPrimero false, the percentage stays, so the next invoice keeps the same withholding
// rate.
void EditorFactura::LimpiaRetencion(bool limpiaPrimero) {
    if (limpiaPrimero) nRetPor = 0;
    nRetBase = nRetCuota = 0;
}

// Direct payment is unchecked and the field goes back to the company's configured account,
// whatever the flag.
void EditorFactura::LimpiaVencimientos(bool limpiaPrimero) {
    if (limpiaPrimero) nFPagoID = 0;
    nContado = 0;
    lDirecto = false;
    cCtaDirecto = texto(srv_.oRSConfig().FieldGet("CtaDirecto"));
    nombreDirecto();
    aVtos = {};
    nTotPagos = 0;
}

void EditorFactura::LimpiaImportes(bool limpiaPrimero) {
    LimpiaIva(limpiaPrimero);
    LimpiaRetencion(limpiaPrimero);
    LimpiaVencimientos(limpiaPrimero);
    LimpiaTraspaso(limpiaPrimero);
}

// Prepares the page after a save. The dates, the without-entry flag, the payment method and the
// withholding percentage stay, while the third party, the document and all amounts are cleared.
void EditorFactura::NuevaAlta() {
    cDocum.clear();
    cSujeto.clear();
    sujetoMostrado_.clear();
    cCtaSujeto.clear();
    cNomSujeto.clear();
    cCif.clear();
    cPais.clear();
    cConcepto.clear();
    cAbono.clear();
    nLastFpagoID = 0;
    lSujetoaIva = true;
    lSujetoaRec = false;
    nTiqIni = nTiqFin = 0;
    cClaveOp.clear();
    dFechaOp = kEmptyDay;
    const bool criterio = logico(srv_.CriterioCaja());
    lCriterioCaja = criterio;
    aMarcadas.clear();
    SetTipo(cTipo, false);
    // cClaveOp was cleared above and is set back to "Z" only when the company works on cash basis.
    if (criterio) cClaveOp = "Z";
    LimpiaImportes(false);
    CalculaImportes();
    // Cleared after the recalculation, so that values computed here do not count as changes made
    // by the user.
    lModify = false;
    numeroSiguiente();
    // The object just saved already has its entry number, so the next invoice needs a new one.
    oFactura = srv_.NuevaFactura();
    CheckFactura();
}

// Field handlers ----------------------------------------------------------------------------------------------

bool EditorFactura::SalidaFecha(bool emision, std::int32_t fecha) {
    // An empty date is accepted without checking the range.
    std::int32_t& campo = emision ? dFecha : dFechaOp;
    if (fecha != kEmptyDay) {
        const int periodo = srv_.Periodo();
        // Accepted dates run from 1 January of the active period to 31 December of the following
        // year. A date outside that range empties the field and still recomputes the due dates, so
        // they do not rest on the rejected date.
        if (fecha < dayNumber(periodo, 1, 1) || fecha > dayNumber(periodo + 1, 12, 31)) {
            interaction().warning("Fecha fuera de rango", "");
            campo = kEmptyDay;
            CalculaVencimientos();
            CheckFactura();
            return false;
        }
    }
    // Changing the issue date moves the operation date to the same day, which drops any operation
    // date typed before.
    if (emision && fecha != campo) dFechaOp = fecha;
    campo = fecha;
    CalculaVencimientos();
    CheckFactura();
    return true;
}

// An unknown code is stored as 0, and the line's amounts are cleared with it.
void EditorFactura::CambiaTipoIva(int linea, std::int64_t codigo) {
    LineaIvaPagina& l = aLineas[linea];
    l.codigo = TipoIva(codigo) ? codigo : 0;
    // A line without type has nothing to add to the invoice.
    if (l.codigo == 0) l.base = l.iva = l.rec = 0;
}

// When a blank field is left, it is emptied without a lookup, but the button opens the selector
// even for a blank field. Accounts are looked up with mode 4 for received invoices and 5 for
// issued ones.
void EditorFactura::SalidaTraspaso(int linea, bool forzar) {
    TraspasoPagina& t = aTraspasos[linea];
    if (!forzar && enBlanco(t.cuenta)) {
        t.cuenta.clear();
        t.nombre.clear();
        CheckFactura();
        return;
    }
    std::string codigo = recorta(t.cuenta), nombre;
    codigo = cuentaTecleada(codigo);
    double saldo = 0;
    if (buscaCuenta(srv_, codigo, nombre, saldo, forzar, cTipo == "S" ? 4 : 5)) {
        t.cuenta = codigo;
        t.nombre = nombre;
    } else if (!forzar) {
        // A cancelled selector from the button leaves the field as it was.
        t.cuenta.clear();
        t.nombre.clear();
    }
    CheckFactura();
}

// Works like SalidaTraspaso but with no lookup mode and no CheckFactura, because the direct
// account is not among the acceptance conditions.
void EditorFactura::SalidaDirecto(bool forzar) {
    if (!forzar && enBlanco(cCtaDirecto)) {
        cCtaDirecto.clear();
        cNomDirecto.clear();
        return;
    }
    std::string codigo = recorta(cCtaDirecto), nombre;
    codigo = cuentaTecleada(codigo);
    double saldo = 0;
    if (buscaCuenta(srv_, codigo, nombre, saldo, forzar)) {
        cCtaDirecto = codigo;
        cNomDirecto = nombre;
    } else if (!forzar) {
        cCtaDirecto.clear();
        cNomDirecto.clear();
    }
}

void EditorFactura::CambiaDirecto(bool marcado) { lDirecto = marcado; }

// Only a new invoice is renumbered from the other sequence; an invoice being edited keeps its
// number.
void EditorFactura::CambiaSinAsiento(bool marcado) {
    lSinAsiento = marcado;
    if (lAlta) numeroSiguiente();
}

// Applies only to a new invoice whose number is still provisional. The result is true when the
// next number is no longer the one shown, so the page knows to show it again.
bool EditorFactura::ActualizaProbable() {
    if (!lAlta || !lProbable) return false;
    const std::int64_t antes = nNumero;
    numeroSiguiente();
    return nNumero != antes;
}

// Cash-basis payments can be edited only on a saved invoice with the box checked.
void EditorFactura::CambiaCriterioCaja(bool marcado) {
    ponCriterioCaja(marcado);
    lPagosHabilitado = !lAlta && marcado;
}

// For the party, the account comes from the party's own field, not the text passed in. The code
// returned is the one GetCuentaInfo found, which may differ from what was typed; a blank or
// unknown account gives nullopt.
std::optional<std::pair<std::string, std::string>> EditorFactura::CuentaExtracto(const std::string& textoCampo,
                                                                                 bool esSujeto) const {
    std::string codigo = recorta(esSujeto ? cCtaSujeto : textoCampo), nombre;
    if (codigo.empty()) return std::nullopt;
    double debe = 0, haber = 0;
    if (!srv_.GetCuentaInfo(codigo, nombre, debe, haber) || codigo.empty()) return std::nullopt;
    return std::make_pair(codigo, nombre);
}

// Accepting ---------------------------------------------------------------------------------------------------

EditorFactura::Aceptar EditorFactura::para(const std::string& mensaje, Foco foco) {
    // Gives the warning and stops acceptance, telling the page which field should get the focus.
    interaction().warning(mensaje, "");
    return {Resultado::Parado, foco};
}

// The checks run in a fixed order and stop at the first failure, each one moving the focus to the
// field concerned. The invoice is filled and saved only after all of them pass.
EditorFactura::Aceptar EditorFactura::BtnOkClick() {
    const bool recibida = cTipo == "S";
    const std::string quien = recibida ? "Proveedor" : "Cliente";
    const int periodo = srv_.Periodo();

    if (!srv_.FechaEnRango(dFecha))
        return para(ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:") + kCrLf + kCrLf +
                        "'Fichero->Rango de trabajo'",
                    Foco::Fecha);
    if (enBlanco(cDocum)) return para("No puede dejar el campo documento en blanco", Foco::Documento);
    if (enBlanco(cSujeto))
        return para("No puede dejar el campo " + std::string(recibida ? "proveedor" : "cliente") + " en en blanco",
                    Foco::Sujeto);
    if (enBlanco(cCtaSujeto))
        return para(quien + ansi(u8" inválido por no tener asignada su cuenta contable"), Foco::Sujeto);
    if (!srv_.ExisteCuenta(recorta(cCtaSujeto)))
        return para(quien + ansi(u8" inválido por no existir su cuenta contable"), Foco::Sujeto);
    // When editing, the invoice's own number is excluded so that it does not clash with itself; a
    // new invoice passes 0.
    if (srv_.ExisteFacturaConMismoNumero(entero(Value::text(cSujeto)), recorta(cDocum), lAlta ? 0 : nNumero))
        return para("Ya existe una factura de ese mismo " + quien + ansi(u8" con el mismo número de documento"),
                    Foco::Documento);
    if (aLineas[0].codigo == 0) return para("Debe asignar el tipo de IVA", Foco::TipoIva1);
    if (toCents(aLineas[0].base) == 0) return para("Debe indicar al menos la primera base imponible", Foco::Base1);
    if (toCents(aLineas[1].base) != 0 && aLineas[1].codigo == 0)
        return para("Debe indicar el tipo de IVA para la segunda base imponible", Foco::Base2);
    if (toCents(aLineas[2].base) != 0 && aLineas[2].codigo == 0)
        return para("Debe indicar el tipo de IVA para la tercera base imponible", Foco::Base3);
    // The year must lie within one year of the active period, and then must not be earlier than
    // it, so only the active year or the next one gets through.
    const int anio = fromDayNumber(dFecha).year;
    if (std::abs(anio - periodo) > 1)
        return para(ansi(u8"No se permiten facturas fuera del año actual, anterior o posterior al periodo activo"),
                    Foco::Fecha);
    // The invoice's entry refuses a year before the active one, as every entry does.
    if (anio < periodo) return para(TAsientoContable::MsgAnioAnterior(), Foco::Fecha);
    // Compared in cents: the cash part plus the three due amounts must equal the total less
    // withholding, for example 1060 for 1210 less 150.
    if (toCents(suma({nContado, aVtos[0].importe, aVtos[1].importe, aVtos[2].importe})) !=
        toCents(nTotal) - toCents(nRetCuota))
        return para(ansi(u8"Error en suma de vencimientos más contado, no coincide con el total factura"),
                    Foco::Vencimiento1);
    // An instalment without its due date would enter the portfolio undated.
    const Foco fechasVto[] = {Foco::FechaVto1, Foco::FechaVto2, Foco::FechaVto3};
    const char8_t* ordinales[] = {u8"1º", u8"2º", u8"3º"};
    for (int i = 0; i < 3; ++i)
        if (toCents(aVtos[i].importe) != 0 && aVtos[i].fecha == kEmptyDay)
            return para("Debe indicar la fecha para el vencimiento " + ansi(ordinales[i]), fechasVto[i]);
    if (lDirecto) {
        if (enBlanco(cCtaDirecto))
            return para(ansi(u8"No está definida la cuenta de pagos/cobros directos"), Foco::CtaDirecto);
        if (!srv_.ExisteCuenta(recorta(cCtaDirecto)))
            return para(ansi(u8"No se econtró la cuenta de cobros/pagos directos: ") + recorta(cCtaDirecto),
                        Foco::CtaDirecto);
    }
    // The first account is always required, while the second and third are required only when they
    // carry an amount.
    const Foco cuentasFoco[] = {Foco::Traspaso1, Foco::Traspaso2, Foco::Traspaso3};
    for (int i = 0; i < 3; ++i)
        if (enBlanco(aTraspasos[i].cuenta) && (i == 0 || toCents(aTraspasos[i].importe) != 0))
            return para("No ha indicado la cuenta contable para la base imponible", cuentasFoco[i]);
    if (toCents(suma({aTraspasos[0].importe, aTraspasos[1].importe, aTraspasos[2].importe})) != toCents(nTotBase))
        return para("Error en suma de cuentas de traspaso, no coincide con la base imponible", Foco::ImporteTraspaso1);
    for (int i = 0; i < 3; ++i)
        if (!enBlanco(aTraspasos[i].cuenta) && !srv_.ExisteCuenta(recorta(aTraspasos[i].cuenta)))
            return para(ansi(u8"No se encontró la cuenta contable ") + recorta(aTraspasos[i].cuenta), cuentasFoco[i]);
    // When a saved invoice already has cash-basis payments, unchecking cash basis stops
    // acceptance, and keeping it asks for confirmation because those payments are not updated.
    if (!lAlta && srv_.ExisteCriterioCajaEnFactura(nNumero)) {
        if (!lCriterioCaja) {
            interaction().stop(ansi(u8"La factura incopora pagos por criterio de caja que deberán borrarse con "
                                    u8"anterioridad."),
                               "");
            return {Resultado::Parado, Foco::Ninguno};
        }
        if (!interaction().yesNo(ansi(u8"¡Atención! La factura tiene pagos por criterio de caja que no se actualizan "
                                      u8"automáticamente. Debería revisar que los pagos existentes concuerdan con los "
                                      u8"valores de la factura.") +
                                     kCrLf + kCrLf + ansi(u8"¿Desea continuar?"),
                                 ""))
            return {Resultado::Parado, Foco::Ninguno};
    }
    // An invoice being edited with no changes is neither filled nor saved; the page simply closes,
    // or goes back to the bank dialog in bank mode.
    if (!lAlta && !lModify) return {lBanco ? Resultado::Banco : Resultado::Cerrar, Foco::Ninguno};
    LlenaFactura();
    // In bank mode the filled object goes back to the bank dialog without being saved here.
    if (lBanco) return {Resultado::Banco, Foco::Ninguno};
    if (!oFactura || !oFactura->GrabarFactura()) return {Resultado::Fallo, Foco::Ninguno};
    lModify = false;  // saved: nothing left to lose

    // What the third party used this time is proposed next time.
    const TFacturaContable& f = *oFactura;
    // Saved on the third party after a successful save, so that SetSujeto proposes the same contra
    // account, direct account, payment method and VAT type next time.
    srv_.SetTerceroCuentaContra(f.nSujeto, f.cTrasCta1);
    srv_.SetTerceroCuentaDirecto(f.nSujeto, f.lPagoDirect ? f.cPagoDirect : std::string());
    srv_.SetTerceroFPago(f.nSujeto, f.nFPagoID);
    srv_.SetTerceroIvaDefecto(f.nSujeto, f.nCodIva1);
    // Editing closes the page after the save, while a new invoice leaves the page ready for the
    // next one with the focus on the date.
    if (!lAlta) return {Resultado::Cerrar, Foco::Ninguno};
    NuevaAlta();
    return {Resultado::Siguiente, Foco::Fecha};
}

void EditorFactura::LlenaFactura() {
    // Each new invoice goes into a fresh object.
    if (lAlta && (!oFactura || oFactura->nAsiento != 0)) oFactura = srv_.NuevaFactura();
    // Nothing is filled when no object could be created.
    if (!oFactura) return;
    TFacturaContable& f = *oFactura;
    f.cTipo = cTipo;
    f.cDocum = cDocum;
    f.cAbono = cAbono;
    f.dFecha = dFecha;
    f.dFechaOp = dFechaOp;
    f.nSujeto = entero(Value::text(cSujeto));
    f.aEtiquet = aMarcadas;
    f.cCtaSujeto = recorta(cCtaSujeto);
    f.cConcepto = cConcepto;
    std::int64_t* codigos[] = {&f.nCodIva1, &f.nCodIva2, &f.nCodIva3};
    double* bases[] = {&f.nBase1, &f.nBase2, &f.nBase3};
    double* ivas[] = {&f.nIva1, &f.nIva2, &f.nIva3};
    double* recs[] = {&f.nRec1, &f.nRec2, &f.nRec3};
    for (int i = 0; i < 3; ++i) {
        // A line whose type is not offered is written as empty, with a 0 code and zero amounts.
        const bool hay = GetIvaInfo(i) != nullptr;
        *codigos[i] = hay ? aLineas[i].codigo : 0;
        *bases[i] = hay ? aLineas[i].base : 0;
        *ivas[i] = hay ? aLineas[i].iva : 0;
        *recs[i] = hay ? aLineas[i].rec : 0;
    }
    std::string* cuentas[] = {&f.cTrasCta1, &f.cTrasCta2, &f.cTrasCta3};
    double* importes[] = {&f.nTrasImp1, &f.nTrasImp2, &f.nTrasImp3};
    for (int i = 0; i < 3; ++i) {
        *cuentas[i] = recorta(aTraspasos[i].cuenta);
        *importes[i] = aTraspasos[i].importe;
    }
    f.nFPagoID = nFPagoID;
    f.dVto1 = aVtos[0].fecha;
    f.dVto2 = aVtos[1].fecha;
    f.dVto3 = aVtos[2].fecha;
    f.nContado = nContado;
    f.nPago1 = aVtos[0].importe;
    f.nPago2 = aVtos[1].importe;
    f.nPago3 = aVtos[2].importe;
    f.nRetPor = nRetPor;
    f.nRetBase = nRetBase;
    f.nRetCuota = nRetCuota;
    f.lSinAsiento = lSinAsiento;
    f.lPagoDirect = lDirecto;
    f.cPagoDirect = recorta(cCtaDirecto);
    // 0 marks the invoice as new, which is also how DesdeBancos tells a new invoice object from a
    // saved one.
    f.nAsiento = lAlta ? 0 : nNumero;
    f.nTiqIni = nTiqIni;
    f.nTiqFin = nTiqFin;
    f.cClaveOp = cClaveOp;
    f.lCriterCaja = lCriterioCaja;
}

// The method's ID is the leading number of the item, so "12: Giro" gives 12, and an item without a
// leading number gives 0.
std::int64_t EditorFactura::FPagoDeItem(std::string_view item) { return numeroInicial(item); }

}  // namespace tallyra
