/*
 * Drives the collection or payment screen. Alta or DesdeBancos sets up the operation, and the user
 * fills oRSMain with open items by amount, by account or by account type, then ticks them and may
 * lower their amounts. After each change, CalculaImportes recomputes the sum, the difference, the
 * description and whether the entry may be accepted. BtnOkClick checks the date, the expenses and
 * the amounts, and ConstruyeAsiento turns the ticked items, any open rests, the expenses and the
 * bank into one entry. All amount checks work in whole cents, so floating-point residue never
 * blocks a zero difference.
 */
#include "invoices/cobropago.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/busquedas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/datefuncs.h"

namespace tallyra {

namespace {

// Line break used between paragraphs of the message texts.
const char* const kCrLf = "\r\n";

// Trims both ends of the text.
std::string recorta(std::string_view s) { return sqlcond::allTrim(s); }

// A non-text value reads as an empty string.
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

std::string corta(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// The empty day gives year 0.
int anioDe(std::int32_t dia) { return dia == kEmptyDay ? 0 : fromDayNumber(dia).year; }

// One row of the candidate list read by name.
class Fila {
public:
    Fila(const DataSet& ds, const DataSet::Row& r) : ds_(ds), r_(r) {}
    // FieldPos is 1-based. An unknown field, or a row shorter than the structure, yields the
    // shared empty nada instead of reading past the row.
    const Value& campo(const char* nombre) const {
        static const Value nada;
        const int pos = ds_.FieldPos(nombre);
        return pos > 0 && pos <= static_cast<int>(r_.size()) ? r_[pos - 1].deref() : nada;
    }
    std::string cuenta() const { return recorta(texto(campo(conc::CUENTA))); }
    std::string concepto() const { return recorta(texto(campo(conc::CONCEPTO))); }
    // importe is what this operation settles; importeLinea, from IMPORTE2, is the item's own
    // amount.
    double importe() const { return Round(campo(conc::IMPORTE).asNumber(), 2); }
    // resto works in cents: an item of 100.00 settled for 60.00 leaves 40.00.
    double importeLinea() const { return Round(campo(conc::IMPORTE2).asNumber(), 2); }
    bool elegida() const { return campo(conc::PUNTEO).asLogical(); }
    std::int64_t id() const { return campo(conc::ID).asInteger(); }
    std::int64_t asiento() const { return campo(conc::ASIENTO).asInteger(); }
    std::int32_t vencimiento() const { return campo(conc::FECVENCIM).asDay(); }
    // What stays open after this operation (above 0 when settled only in part).
    double resto() const { return fromCents(toCents(importeLinea()) - toCents(importe())); }

private:
    const DataSet& ds_;
    // Holds a reference to the row, so a Fila is built fresh for each row visited and never kept.
    const DataSet::Row& r_;
};

// Joins the parts with ", ".
std::string une(const std::vector<std::string>& partes) {
    std::string s;
    for (const std::string& p : partes) s += (s.empty() ? "" : ", ") + p;
    return s;
}

}  // namespace

// For example, two ticked rows of account 430000001 described "Factura Nº 12 ACME" and "Factura Nº
// 15", the second one partial, give "N/ Cobro Fras. 12, 15 (parcial) de 430000001".
std::string conceptoCobroPago(bool cobro, const DataSet& filas) {
    std::vector<std::string> cuentas, numeros;
    int elegidas = 0;
    for (long i = 0; i < filas.viewSize(); ++i) {
        Fila f(filas, filas.viewRow(i));
        if (!f.elegida()) continue;
        ++elegidas;
        const std::string cuenta = f.cuenta();
        // Accounts are de-duplicated in the order first seen; invoice numbers are not
        // de-duplicated.
        if (std::find(cuentas.begin(), cuentas.end(), cuenta) == cuentas.end()) cuentas.push_back(cuenta);
        // The invoice number follows the "º" of "Factura Nº" in the item's description.
        const std::string desc = texto(f.campo(conc::CONCEPTO));
        const auto grado = desc.find('\xBA');
        if (grado == std::string::npos) continue;
        std::string numero = desc.substr(grado + 1);
        numero.erase(0, numero.find_first_not_of(' '));
        numero = numero.substr(0, numero.find(' '));
        if (numero.empty()) continue;
        if (f.resto() > 0) numero += " (parcial)";
        numeros.push_back(numero);
    }
    std::string c = cobro ? "N/ Cobro " : "N/ Pago ";
    // "Fras." or "Fra." depends on how many rows are ticked, not on how many numbers were found.
    if (!numeros.empty()) c += (elegidas > 1 ? "Fras. " : "Fra. ") + une(numeros) + " ";
    if (!cuentas.empty()) c += "de " + une(cuentas);
    // The text is cut to 60 characters before trimming, so a cut mid-text leaves no trailing
    // space.
    return recorta(corta(c, 60));
}

// CobroPago -------------------------------------------------------------------------------------------

CobroPago::CobroPago(TContaServicios& srv) : srv_(srv) {
    // The reconciliation queries' columns, so that an empty list has them too.
    oRSMain.SetStructure({{conc::ID, 'N', 10, 0},
                          {conc::FECHA, 'D', 8, 0},
                          {conc::CUENTA, 'C', 10, 0},
                          {conc::CONCEPTO, 'C', 60, 0},
                          {conc::IMPORTE, 'N', 13, 2},
                          {conc::PUNTEO, 'L', 1, 0},
                          {conc::IMPORTE2, 'N', 13, 2},
                          {conc::NOMCTA, 'C', 60, 0},
                          {conc::SALDOCTA, 'N', 13, 2},
                          {conc::PUNTEO2, 'L', 1, 0},
                          {conc::FECVENCIM, 'D', 8, 0},
                          {conc::ASIENTO, 'N', 10, 0}});
    // The list is opened empty, so fields and counts can be read before any search.
    oRSMain.Open();
}

CobroPago::~CobroPago() = default;

std::string CobroPago::NombreCuentaActiva() const {
    // With no current row, the text is empty.
    if (!filaActual()) return {};
    return recorta(texto(oRSMain.FieldGet(conc::CUENTA))) + ": " + recorta(texto(oRSMain.FieldGet(conc::NOMCTA)));
}

double CobroPago::SaldoCuentaActiva() const {
    return filaActual() ? oRSMain.FieldGet(conc::SALDOCTA).deref().asNumber() : 0;
}

bool CobroPago::ponCampo(const char* campo, Value v) {
    // After FieldPut, a data set still in Browse needs nothing more; otherwise Update posts the
    // change and its result is returned.
    if (!filaActual() || !oRSMain.FieldPut(campo, std::move(v))) return false;
    return oRSMain.State() == DataSetState::Browse || oRSMain.Update();
}

// Opening -------------------------------------------------------------------------------------------

void CobroPago::Alta(std::string_view diario, std::int32_t fecha) {
    // A manual operation: type and bank stay editable. The journal defaults to "1", and an empty
    // date falls back to FORCEYEAR for the active period.
    lBanco = false;
    cCaption = "Asiento de cobro o pago";
    cDiario = diario.empty() ? std::string("1") : std::string(diario);
    dFecha = fecha != kEmptyDay ? fecha : FORCEYEAR(Value(), srv_.Periodo());
    nNumero = srv_.GetSiguienteAsiento(false);
    lProbable = true;
    lTipoHabilitado = true;
    lBancoHabilitado = true;
    // The bank account comes from the CtaCobPag setting, and the expense account from the service.
    cBanco = recorta(texto(srv_.oRSConfig().FieldGet("CtaCobPag")));
    cCtaGastos = recorta(srv_.CuentaGtosCobPag());
    llenaBanco();
    llenaGastos();
    // Init clears the amounts and the list; CalculaImportes then sets the flags for that empty
    // state.
    Init();
    CalculaImportes();
}

void CobroPago::DesdeBancos(const MovimientoBanco& m) {
    lBanco = true;
    lCobro = m.ingreso;
    cCaption = m.ingreso ? "Cobro" : "Pago";
    cDiario = m.diario.empty() ? std::string("1") : m.diario;
    dFecha = m.fecha;
    lTipoHabilitado = false;
    cBanco = recorta(m.cuenta);
    lBancoHabilitado = false;
    nNumero = srv_.GetSiguienteAsiento(false);
    lProbable = true;
    cCtaGastos = recorta(srv_.CuentaGtosCobPag());
    llenaBanco();
    llenaGastos();
    Init();
    // The amount is set after Init, because Init zeroes nImporte.
    nImporte = Round(m.importe, 2);
    // The items of the movement's amount are what the user settles first.
    BuscaPorImporte();
}

void CobroPago::Init() {
    lConciliarHabilitado = false;
    // Init leaves the accounts, date, type and journal alone; it resets only the per-operation
    // amounts, the list and the description.
    nImporte = 0;
    nSuma = 0;
    nDiferencia = 0;
    oRSMain.Zap();
    nGastos = 0;
    cConcepto.clear();
    lPuedeAceptar = false;
}

void CobroPago::llenaBanco() {
    cNomBanco.clear();
    nSdoBanco = 0;
    if (cBanco.empty()) return;
    std::string codigo = cBanco, nombre;
    double debe = 0, haber = 0;
    // The name and balance are filled only for an existing account, with the balance as debit
    // minus credit rounded to cents.
    if (srv_.ExisteCuenta(codigo) && srv_.GetCuentaInfo(codigo, nombre, debe, haber)) {
        cNomBanco = nombre;
        nSdoBanco = Round(debe - haber, 2);
    }
}

void CobroPago::llenaGastos() {
    cNomGastos.clear();
    if (cCtaGastos.empty()) return;
    std::string codigo = cCtaGastos, nombre;
    double debe = 0, haber = 0;
    if (srv_.ExisteCuenta(codigo) && srv_.GetCuentaInfo(codigo, nombre, debe, haber)) cNomGastos = nombre;
}

// Searches ------------------------------------------------------------------------------------------

void CobroPago::BuscaPorImporte() {
    // nPorTipo records the search mode (0 amount, 1 account, 2 account type) so that CambiaTodos
    // can repeat it.
    nPorTipo = 0;
    srv_.DatasetConcImporte(oRSMain, Round(nImporte, 2), Lado(), lTodos);
    oRSMain.GoTop();
    CalculaImportes();
}

bool CobroPago::BuscaPorCuenta() {
    std::string codigo, nombre;
    double saldo = 0;
    // If the user cancels the account search, the list is left as it was.
    if (!tallyra::buscaCuenta(srv_, codigo, nombre, saldo, true)) return false;
    nPorTipo = 1;
    buscaCuenta(recorta(codigo));
    return true;
}

void CobroPago::buscaCuenta(const std::string& cuenta) {
    srv_.DatasetConcCuenta(oRSMain, cuenta, Lado(), lTodos);
    oRSMain.GoTop();
    CalculaImportes();
}

void CobroPago::BuscaPorCuentasTipo() {
    nPorTipo = 2;
    // An empty account asks the service for the items of every account of the type.
    buscaCuenta({});
}

void CobroPago::CambiaTodos(bool todos) {
    lTodos = todos;
    // The current search is repeated with the new lTodos. An account search reuses the current
    // row's account, a type search runs only when the list has rows, and an amount search runs
    // only for a non-zero amount.
    switch (nPorTipo) {
        case 1:
            if (filaActual()) buscaCuenta(recorta(texto(oRSMain.FieldGet(conc::CUENTA))));
            break;
        case 2:
            if (oRSMain.RecCount() > 0) buscaCuenta({});
            break;
        default:
            if (toCents(nImporte) != 0) BuscaPorImporte();
            break;
    }
}

void CobroPago::CambiaTipo(bool cobro) {
    lCobro = cobro;
    // Changing the type empties the list and searches again by the amount.
    oRSMain.Zap();
    CalculaImportes();
    BuscaPorImporte();
}

// Choosing ------------------------------------------------------------------------------------------

void CobroPago::Conciliar() {
    if (!filaActual()) return;
    // Flips the current row's tick.
    ponCampo(conc::PUNTEO, Value::logical(!oRSMain.FieldGet(conc::PUNTEO).deref().asLogical()));
    CalculaImportes();
}

void CobroPago::MarcaParaEditar() {
    if (!filaActual()) return;
    // Only ticks the row; an already ticked row stays ticked.
    if (!oRSMain.FieldGet(conc::PUNTEO).deref().asLogical()) ponCampo(conc::PUNTEO, Value::logical(true));
    CalculaImportes();
}

void CobroPago::RecuperaImporte() {
    if (!filaActual()) return;
    // Puts the item's full amount back as the amount to settle, with width 13 and 2 decimals as in
    // the structure.
    ponCampo(conc::IMPORTE, Value::number(oRSMain.FieldGet(conc::IMPORTE2).deref().asNumber(), 13, 2));
    CalculaImportes();
}

bool CobroPago::CompruebaImportes() {
    bool bien = true;
    for (long i = 0; i < oRSMain.viewSize(); ++i) {
        // Each negative row gets its full amount back, but the warning is shown only for the first
        // one. GoTo is 1-based, hence i + 1.
        if (toCents(Fila(oRSMain, oRSMain.viewRow(i)).importe()) >= 0) continue;
        // A negative amount would turn the settlement into a charge of the item.
        if (bien) interaction().warning(ansi(u8"El importe a conciliar no puede ser negativo"), "");
        bien = false;
        oRSMain.GoTo(i + 1);
        RecuperaImporte();
    }
    return bien;
}

bool CobroPago::Descartar() {
    if (!filaActual()) return false;
    // Only unticked rows may be discarded.
    if (oRSMain.FieldGet(conc::PUNTEO).deref().asLogical()) {
        interaction().info(ansi(u8"Sólo puede descartar registros que no estén conciliados"), "");
        return false;
    }
    if (!interaction().yesNo(ansi(u8"A través de este proceso se marca el registro activo como conciliado pero no "
                                  u8"afecta a la operación actual. Dicho registro será eliminado de la vista "
                                  u8"actual.") +
                                 kCrLf + kCrLf + ansi(u8"¿Desea continuar?"),
                             ""))
        return false;
    const std::int64_t id = oRSMain.FieldGet(conc::ID).deref().asInteger();
    const std::int32_t vencimiento = oRSMain.FieldGet(conc::FECVENCIM).deref().asDay();
    // The item is marked reconciled in the database, with its due date. Only when that succeeds is
    // the row removed, and from the view only.
    if (!srv_.CambiaEstadoConc(id, true, vencimiento)) return false;
    oRSMain.Delete();
    CalculaImportes();
    return true;
}

// Amounts and description --------------------------------------------------------------------------

void CobroPago::CalculaImportes() {
    // Ticking is enabled whenever the list has rows, ticked or not.
    lConciliarHabilitado = oRSMain.RecCount() > 0;
    SetConcepto();
    std::int64_t suma = 0;
    for (long i = 0; i < oRSMain.viewSize(); ++i) {
        Fila f(oRSMain, oRSMain.viewRow(i));
        // Sums only the ticked rows' amounts to settle, in cents.
        if (f.elegida()) suma += toCents(f.importe());
    }
    nSuma = fromCents(suma);
    // Expenses taken out of a collection, added to a payment, unless kept apart.
    if (!lGastosAparte) suma += (lCobro ? -1 : 1) * toCents(nGastos);
    // For example, a collection of 100.00 with 2.00 expenses needs 102.00 of ticked items: 10200 -
    // 200 = 10000, so the difference is 0. A payment of 100.00 with the same expenses needs 98.00.
    nDiferencia = fromCents(toCents(nImporte) - suma);
    // Accepting needs a user who may write, a non-zero amount, a zero difference, and an expense
    // account whenever there are expenses.
    lPuedeAceptar = !srv_.lUserReadOnly() && toCents(nImporte) != 0 && toCents(nDiferencia) == 0 &&
                    !(toCents(nGastos) != 0 && recorta(cCtaGastos).empty());
}

void CobroPago::SetConcepto() { cConcepto = conceptoCobroPago(lCobro, oRSMain); }

// Account fields -----------------------------------------------------------------------------------

bool CobroPago::SalidaBanco(bool forzar) {
    std::string codigo = recorta(cBanco);
    // An empty bank code starts the search at "57".
    if (codigo.empty()) codigo = "57";
    // A code outside group 57 needs confirmation unless forced; declining clears the bank and
    // returns false.
    if (!forzar && codigo.rfind("57", 0) != 0 &&
        !interaction().yesNo(ansi(u8"Atención no ha seleccionado una cuenta del grupo 57. Es correcto"), "")) {
        cBanco.clear();
        cNomBanco.clear();
        nSdoBanco = 0;
        CalculaImportes();
        return false;
    }
    codigo = cuentaTecleada(codigo);
    std::string nombre;
    double saldo = 0;
    // If the account is found, the bank is set. If it is not found and the call is not forced, the
    // bank is cleared; if forced, the previous bank is kept.
    if (tallyra::buscaCuenta(srv_, codigo, nombre, saldo, forzar)) {
        cBanco = codigo;
        cNomBanco = nombre;
        nSdoBanco = Round(saldo, 2);
    } else if (!forzar) {
        cBanco.clear();
        cNomBanco.clear();
        nSdoBanco = 0;
    }
    CalculaImportes();
    return true;
}

void CobroPago::SalidaGastos(bool boton) {
    std::string codigo = recorta(cCtaGastos);
    // Leaving the field empty clears the expense account, but the button still searches with an
    // empty code.
    if (codigo.empty() && !boton) {
        cCtaGastos.clear();
        cNomGastos.clear();
    } else {
        codigo = cuentaTecleada(codigo);
        std::string nombre;
        double saldo = 0;
        if (tallyra::buscaCuenta(srv_, codigo, nombre, saldo, false, 4)) {
            cCtaGastos = codigo;
            cNomGastos = nombre;
        } else if (!boton) {
            cCtaGastos.clear();
            cNomGastos.clear();
        }
    }
    CalculaImportes();
}

// Accepting ----------------------------------------------------------------------------------------

CobroPago::Aceptar CobroPago::para(const std::string& mensaje, Foco foco) {
    // Warns the user and stops the accept, putting the focus on the field at fault.
    interaction().warning(mensaje, "");
    return {Resultado::Parado, foco};
}

CobroPago::Aceptar CobroPago::BtnOkClick() {
    // The button is pressed from the keyboard too: it acts only when it may.
    CalculaImportes();
    // The accept stops without a message when it is not allowed.
    if (!lPuedeAceptar) return {Resultado::Parado, Foco::Ninguno};
    const int periodo = srv_.Periodo();
    const int anio = anioDe(dFecha);
    // The checks run in this order: the company's date range, the one-year window, an earlier
    // year, the expense account, confirmation for a later year, then negative amounts.
    if (!srv_.FechaEnRango(dFecha))
        return para(ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:") + kCrLf + kCrLf +
                        "'Fichero->Rango de trabajo'",
                    Foco::Fecha);
    // For example, with period 2023, 2021 is refused here, 2022 by the next check, and 2024 asks
    // for confirmation.
    if (std::abs(anio - periodo) > 1)
        return para(ansi(u8"No se permiten apuntes fuera del año actual, anterior o posterior al periodo activo"),
                    Foco::Fecha);
    // The entry object refuses a year before the active one.
    if (anio < periodo) return para(TAsientoContable::MsgAnioAnterior(), Foco::Fecha);
    if (toCents(nGastos) != 0 && !srv_.ExisteCuenta(recorta(cCtaGastos)))
        return para("Cuenta de gastos o comisiones incorrecta", Foco::Gastos);
    if (anio > periodo &&
        !interaction().yesNo(ansi(u8"¡Atención! La fecha del apunte es posterior al periodo activo.Sólo se tendrá "
                                  u8"en cuenta en el próximo periodo.") +
                                 kCrLf + kCrLf + ansi(u8"¿Desea continuar?"),
                             ""))
        return {Resultado::Parado, Foco::Ninguno};
    // A negative amount to settle would charge the item instead of settling it.
    for (long i = 0; i < oRSMain.viewSize(); ++i) {
        Fila f(oRSMain, oRSMain.viewRow(i));
        if (f.elegida() && toCents(f.importe()) < 0) {
            oRSMain.GoTo(i + 1);
            return para(ansi(u8"El importe a conciliar no puede ser negativo"), Foco::Lista);
        }
    }

    oAsiento = ConstruyeAsiento();
    // An operation started from a bank movement leaves the entry in oAsiento for the caller to
    // save; any other is saved here.
    if (lBanco) return {Resultado::Banco, Foco::Ninguno};
    const bool ok = oAsiento->GrabaAsiento();
    oAsiento.reset();
    if (!ok) return {Resultado::Fallo, Foco::Ninguno};
    // After saving, a new operation begins with the next number. llenaBanco rereads the balance so
    // it includes the entry just saved.
    nNumero = srv_.GetSiguienteAsiento(false);
    lProbable = true;
    Init();
    CalculaImportes();
    llenaBanco();
    return {Resultado::Siguiente, Foco::Fecha};
}

std::int64_t CobroPago::facturaDe(std::int64_t asiento, const std::string& cuenta, double importe) const {
    // Returned unchanged when the entry is zero or already holds an invoice.
    if (asiento == 0 || srv_.ExisteFacturaEnAsiento(asiento)) return asiento;
    // The rest of an item settled in part lies on the entry of that earlier
    // collection, which may have paid several invoices of the account: its
    // invoice is the one whose part still open is that rest (with what was
    // withheld, which the net's payment settles), else one with that much
    // open. None: the rest is of an invoice that records no payments.
    TMyDataSource* db = srv_.GetDSEmpresa();
    // Without the company database, the entry itself is used.
    if (!db) return asiento;
    // Reads the invoices of the account paid in part by that earlier entry, oldest payment first.
    // Each row holds the invoice entry, its total, the amount paid and the amount withheld, all in
    // absolute cents.
    const Rows candidatas = db->QueryArray(
        "SELECT f.Asiento, ABS(ROUND((f.Base1 + f.Iva1 + f.Rec1 + f.Base2 + f.Iva2 + f.Rec2 + f.Base3 + f.Iva3 + "
        "f.Rec3) * 100)), ABS(ROUND((SELECT IFNULL(SUM(p.BasePago + p.IvaPago + p.RecPago), 0) FROM CriterioCaja p "
        "WHERE p.AsientoFac = f.Asiento) * 100)), ABS(ROUND(IFNULL((SELECT SUM(r.CuotaIrpf) FROM Retenciones r WHERE "
        "r.Asiento = f.Asiento), 0) * 100)) FROM Facturas f JOIN (SELECT AsientoFac, MIN(CriterioCajaID) AS primero "
        "FROM CriterioCaja WHERE AsientoPag = ? GROUP BY AsientoFac) c ON c.AsientoFac = f.Asiento "
        "WHERE f.CtaSujeto = ? ORDER BY c.primero",
        {Value::integer(asiento), Value::text(cuenta)});
    // The rest is compared as absolute cents.
    const std::int64_t resto = std::llabs(toCents(importe));
    std::int64_t conEso = 0;
    for (const Row& r : candidatas) {
        const std::int64_t abierto = r[1].deref().asInteger() - r[2].deref().asInteger();
        // For example, an invoice of 121.00 with 60.50 paid has 6050 open, which matches a rest of
        // 60.50. With 15.00 withheld, 7550 open also matches a rest of 60.50.
        if (abierto == resto || abierto == resto + r[3].deref().asInteger()) return r[0].deref().asInteger();
        // If nothing matches exactly, the first invoice with at least the rest still open is used.
        if (conEso == 0 && abierto >= resto) conEso = r[0].deref().asInteger();
    }
    return conEso != 0 ? conEso : asiento;
}

std::shared_ptr<TAsientoContable> CobroPago::ConstruyeAsiento() {
    auto a = srv_.NuevoAsiento();
    const std::string banco = recorta(cBanco);
    // The value from cuentaBancaria for this bank goes on every item line and rest line.
    const std::string k = cuentaBancaria(srv_, banco);
    // Items are credited on a collection and debited on a payment; their rest the other way.
    const std::string lado = lCobro ? "H" : "D";
    const std::string contrario = lCobro ? "D" : "H";
    for (long i = 0; i < oRSMain.viewSize(); ++i) {
        Fila f(oRSMain, oRSMain.viewRow(i));
        if (!f.elegida()) continue;
        // Every ticked item is queued for reconciliation, even at zero, but a zero amount adds no
        // line.
        a->aPunteos.push_back(f.id());
        if (toCents(f.importe()) == 0) continue;
        // The item is closed for its whole amount and reconciled; the invoice
        // it belongs to learns what was paid (the rest line, on the same
        // invoice, nets it to the part settled now).
        const std::int64_t factura = facturaDe(f.asiento(), f.cuenta(), f.importeLinea());
        // The item line takes the item's full amount. For example, an item of 100.00 collected for
        // 60.00 gives H 100.00 on the item, D 40.00 of rest and D 60.00 to the bank, which
        // balances.
        a->AddLinea({f.cuenta(), cConcepto, lado, f.importeLinea(), 0, kEmptyDay, kEmptyDay, factura, k});
        // Marks the line just added as reconciled.
        a->aApuntes.items().back().items()[linea::PUNTEO] = Value::logical(true);
        if (f.resto() > 0) {
            // The rest stays an open item like the one it comes from: same
            // due date, payment method and third party, so the collections
            // page, the remittances and the ageing still find it.
            std::int64_t fpago = 0, tercero = 0, estado = 0;
            if (TMyDataSource* db = srv_.GetDSEmpresa()) {
                const Row o = db->QueryRow("SELECT FPagoID, TerceroID, EstadoID FROM Apuntes WHERE ID = ?",
                                           {Value::integer(f.id())});
                // Only a full row is used; otherwise the payment method, third party and status
                // stay 0.
                if (o.size() == 3) {
                    fpago = o[0].deref().asInteger();
                    tercero = o[1].deref().asInteger();
                    estado = o[2].deref().asInteger();
                }
            }
            const std::string descrip = corta("Resto " + f.concepto(), 60);
            a->AddLinea({f.cuenta(), descrip, contrario, f.resto(), fpago, f.vencimiento(), kEmptyDay, factura, k});
            // The rest line carries the third party of the item it comes from.
            a->aApuntes.items().back().items()[linea::TERCEROID] = Value::integer(tercero, 10);
            // A pending effect outside any remittance ('Por gestionar', 'Por
            // aceptar', 'Aceptado') stays so; the others start again.
            if (estado >= 1 && estado <= 3)
                a->aEstados.push_back({f.cuenta(), descrip, contrario, static_cast<int>(estado)});
        }
    }
    const bool hayGastos = toCents(nGastos) != 0;
    const std::string conceptoGastos = corta("Gastos " + cConcepto, 60);
    // With expenses included, a collection of items totalling 102.00 gives H 102.00, D 2.00 of
    // expenses and D 100.00 to the bank. The expense account is stored as the default for next
    // time.
    if (hayGastos && !lGastosAparte) {
        a->AddLinea({recorta(cCtaGastos), conceptoGastos, "D", Round(nGastos, 2)});
        srv_.CuentaGtosCobPag(recorta(cCtaGastos));
    }
    a->AddLinea({banco, cConcepto, lCobro ? "D" : "H", Round(nImporte, 2)});
    // With expenses kept apart, the bank line takes the full amount, and a separate pair debits
    // expenses and credits the bank.
    if (hayGastos && lGastosAparte) {
        a->AddLinea({recorta(cCtaGastos), conceptoGastos, "D", Round(nGastos, 2)});
        a->AddLinea({banco, conceptoGastos, "H", Round(nGastos, 2)});
        srv_.CuentaGtosCobPag(recorta(cCtaGastos));
    }
    a->cDiario = cDiario;
    a->dFecha = dFecha;
    a->lCheckReten = false;
    return a;
}

}  // namespace tallyra
