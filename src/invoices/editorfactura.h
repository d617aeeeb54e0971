// What the invoice page decides, kept apart from its widgets so that it runs
// and is tested headless: the fields of the page as values, opening a new
// invoice, an existing one or one made for a bank movement, the type switch,
// the third party and what it proposes, every calculation the page makes
// while the user types (VAT and surcharge, the per-country rates, the
// withholding, the split over the posting accounts, cash and instalments),
// the description, when "Aceptar" may be pressed, the checks of accepting in
// their order with the field each one sends the user to, filling the invoice
// object, saving it and remembering the third party's defaults.
//
// The page copies what the user typed into these fields, calls the handler
// of the event and shows the fields again. Messages and questions go through
// the core interaction; lookups that may open a selector go through the
// master-data lookups (BUSCACUENTA, BUSCATERCERO).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.h"
#include "services/record.h"
#include "storage/datasource.h"

namespace tallyra {

class TContaServicios;
class TFacturaContable;

// A VAT type as the page lists it: a row of ArrayTiposIvaSop / ArrayTiposIvaRep.
struct TipoIvaPagina {
    std::int64_t codigo = 0;
    std::string nombre;
    double iva = 0;
    double recargo = 0;
    std::string cuentaIva, cuentaRec;
    bool autoRep = false;
    std::string cuentaIvaAuto;
    std::int64_t claveHacienda = 0;
    std::string online;  // "country;VAT %;surcharge %" lines

    // The combo's text: code + ": " + name + " ( Iva %: " + VAT % + "- Rec %: "
    // + surcharge % + ")"; an output type priced by country (agency key 5)
    // reads code + ": " + name + " (% variables)".
    std::string Item(bool repercutido) const;
};

// One of the three VAT lines: the type chosen (0: none), base, quota, surcharge.
struct LineaIvaPagina {
    std::int64_t codigo = 0;
    double base = 0;
    double iva = 0;
    double rec = 0;
};

// One of the three posting accounts with its name and amount.
struct TraspasoPagina {
    std::string cuenta;
    std::string nombre;
    double importe = 0;
};

// One of the three instalments.
struct VencimientoPagina {
    std::int32_t fecha = kEmptyDay;
    double importe = 0;
};

// A bank movement for which an invoice is made (the manual resolution of an
// imported statement).
struct MovimientoFactura {
    std::int32_t fechaOp = kEmptyDay;
    std::string documento;
    double importe = 0;
    bool ingreso = false;     // "E": an issued invoice
    std::string cuentaBanco;  // the bank's ledger account
};

// The fields of the page, with the values of an empty page.
struct CamposFactura {
    std::string cCaption;
    std::string cTipo = "S";  // "S" received ("&Recibida"), "R" issued ("&Emitida")
    std::string cEtiquetaSujeto = "&Proveedor:";
    std::int32_t dFecha = kEmptyDay;    // "&Fecha Expedición:"
    std::int32_t dFechaOp = kEmptyDay;  // "Fecha Operación:"
    std::string cDocum;                 // "&Documento:"
    std::string cAbono;                 // "Abona a:"
    std::string cSujeto;                // code of the third party as typed
    std::string cCtaSujeto, cNomSujeto, cCif, cPais;
    std::string cConcepto;
    std::array<LineaIvaPagina, 3> aLineas{};
    double nTotBase = 0, nTotIva = 0, nTotRec = 0, nTotal = 0;
    bool lEvitarIva = false;  // "Evitar cálculos automáticos" of the amounts
    std::string cCabCuota = "Cuota";
    std::string cCabRecargo = "Recargo";
    std::array<TraspasoPagina, 3> aTraspasos{};
    double nTotTraspaso = 0;
    double nRetBase = 0, nRetPor = 0, nRetCuota = 0;
    std::int64_t nNumero = 0;  // the number display
    bool lProbable = false;    // "Probable" beside it
    bool lSinAsiento = false;  // "&No crear asiento"
    bool lSinAsientoHabilitado = true;
    std::int64_t nFPagoID = 0;  // the payment method chosen (0: none)
    double nContado = 0;
    bool lDirecto = false;  // "Pago/Cobro directo:"
    bool lDirectoHabilitado = true;
    std::string cCtaDirecto, cNomDirecto;
    std::array<VencimientoPagina, 3> aVtos{};
    double nTotPagos = 0;
    bool lEvitarVto = false;  // "Evitar cálculos automáticos" of the due dates
    std::int64_t nTiqIni = 0, nTiqFin = 0;
    std::string cClaveOp;
    std::vector<std::string> aMarcadas;   // the labels checked
    bool lCriterioCaja = false;  // "Activo"
    bool lPagosHabilitado = false;
    bool lPuedeAceptar = false;  // "&Aceptar" enabled

    std::int64_t nLastFpagoID = 0;  // the payment method whose due dates are shown
    bool lAlta = false;
    bool lModify = false;
    bool lROnly = false;
    bool lSujetoaIva = true;
    bool lSujetoaRec = false;
    bool lBanco = false;
};

class EditorFactura : public CamposFactura {
public:
    explicit EditorFactura(TContaServicios& srv);
    ~EditorFactura();
    EditorFactura(const EditorFactura&) = delete;
    EditorFactura& operator=(const EditorFactura&) = delete;

    TContaServicios& Servicios() const { return srv_; }

    // State ------------------------------------------------------------------------------
    std::shared_ptr<TFacturaContable> oFactura;
    std::vector<TipoIvaPagina> aIvaSop, aIvaRep;  // the active input and output types
    std::vector<std::string> aFormasPago;         // "id: name", in id order
    std::vector<std::string> aEtiquetas;          // the company's labels, in name order

    // The types the combos of the current kind list (with any type a loaded
    // invoice names that is no longer active, so that it keeps its lines).
    const std::vector<TipoIvaPagina>& Tipos() const;
    // The type chosen in line i (0 to 2); null when none.
    const TipoIvaPagina* GetIvaInfo(int linea) const;
    // A type of the current kind by code; null when the lists lack it.
    const TipoIvaPagina* TipoIva(std::int64_t codigo) const;

    // Opening --------------------------------------------------------------------------------
    // The lists of the page: VAT types, labels, payment methods.
    void FormInitialize();
    // A new invoice, received ("S") or issued (anything else). An empty date
    // becomes today's day and month in the fiscal year.
    void Alta(std::string_view tipo = "S", std::int32_t fecha = kEmptyDay);
    // An existing invoice. False when it cannot be loaded (told to the user).
    // One dated before the fiscal year, or carrying portfolio effects, opens
    // read-only.
    bool Edit(std::int64_t asiento);
    // For a bank movement: a new invoice proposed from the movement, or the
    // invoice given.
    void DesdeBancos(const MovimientoFactura& m, std::shared_ptr<TFacturaContable> factura = nullptr);
    // The invoice object into the fields.
    void CargaFactura();

    // Type switch, third party, description ----------------------------------------------------
    void SetSoportado(bool recalcula = true) { SetTipo("S", recalcula); }
    void SetRepercutido(bool recalcula = true) { SetTipo("R", recalcula); }
    void SetTipo(std::string_view tipo, bool recalcula = true);
    // The third party's code field left (forzar false, alSalir true) or its
    // "..." button (forzar true, alSalir false): BUSCATERCERO on the range of
    // the invoice's kind. Answers whether one was found.
    bool BuscaSujeto(bool forzar, bool alSalir);
    // The third party's record into the fields and what it proposes.
    void SetSujeto(const Record& tercero);
    void SetDocum();

    // Calculations (keep: leave what the user typed, recompute the totals) ------------------
    void CalculaIva(bool mantener = false);
    void CalculaRetencion(bool mantener = false);
    void CalculaVencimientos(bool mantener = false);
    void CalculaTraspaso(bool mantener = false);
    void CalculaImportes();
    // The same with the VAT calculation kept (a quota typed by hand).
    void CalculaAsignacion();
    // The VAT rate of a type for the invoice's third party: an issued invoice
    // of a type priced by country (agency key 5) to a country other than
    // Spain takes the country's line of the type's OnLine text (none: the
    // alert "No se encontró la cuota de Iva para el pais: " + country, and
    // 0); otherwise the type's own rates. Relabels the quota and surcharge
    // headers with the rates found.
    double GetExCuotaIva(const TipoIvaPagina& tipo, std::string_view pais, double& recargo);
    // "&Aceptar": third party, total, VAT type 1, payment method, posting
    // account 1, the third party's account and the document all given, the
    // page not read-only and the user allowed to write (sets lPuedeAceptar).
    bool CheckFactura();
    // What keeps "&Aceptar" disabled, the first missing item in that order
    // ("" when nothing does).
    std::string FaltaParaAceptar() const;

    // Clearing (limpiaPrimero false keeps the first field of each group) ------------------------
    void LimpiaIva(bool limpiaPrimero = true);
    void LimpiaTraspaso(bool limpiaPrimero = true);
    void LimpiaRetencion(bool limpiaPrimero = true);
    void LimpiaVencimientos(bool limpiaPrimero = true);
    void LimpiaImportes(bool limpiaPrimero = true);
    // Ready for the next invoice after a save.
    void NuevaAlta();

    // Field handlers ----------------------------------------------------------------------------
    // A date field left: outside 1 January of the fiscal year to 31 December
    // of the next, "Fecha fuera de rango" and the date is emptied (false).
    // A new issue date is copied to the operation date; then the instalments.
    // `fecha` is what the field holds now.
    bool SalidaFecha(bool emision, std::int32_t fecha);
    // A VAT combo changed: a line without type has no amounts.
    void CambiaTipoIva(int linea, std::int64_t codigo);
    // Whether the amounts of a line may be typed.
    bool LineaHabilitada(int linea) const { return aLineas[linea].codigo != 0; }
    // A posting account left (forzar false) or its "..." button (forzar true).
    void SalidaTraspaso(int linea, bool forzar);
    // The direct-payment account left (forzar false) or its "..." button.
    void SalidaDirecto(bool forzar);
    void CambiaDirecto(bool marcado);
    void CambiaSinAsiento(bool marcado);
    // A new invoice's number is only the next free one: read again (another
    // page may have saved since); true when it changed.
    bool ActualizaProbable();
    void CambiaCriterioCaja(bool marcado);
    // The account "Mostrar extracto" shows for a field's text (the third
    // party's code field gives its account): code and name, or nothing when
    // the text does not name exactly one account.
    std::optional<std::pair<std::string, std::string>> CuentaExtracto(const std::string& texto, bool esSujeto) const;

    // Accepting -----------------------------------------------------------------------------------
    // The field a check sends the user to.
    enum class Foco {
        Ninguno, Fecha, Documento, Sujeto, TipoIva1, Base1, Base2, Base3, Vencimiento1, FechaVto1, FechaVto2,
        FechaVto3, CtaDirecto, Traspaso1, Traspaso2, Traspaso3, ImporteTraspaso1
    };
    enum class Resultado {
        Parado,     // a check or the user stopped it; foco says where to go
        Cerrar,     // an edited invoice saved, or left unchanged: the page closes
        Banco,      // bank mode: the filled object goes back to the bank dialog
        Siguiente,  // a new invoice saved: the page is ready for the next one
        Fallo,      // the save failed (the invoice object told why); the page stays
    };
    struct Aceptar {
        Resultado resultado = Resultado::Parado;
        Foco foco = Foco::Ninguno;
    };
    // "&Aceptar": the checks in their order, filling the object, and (unless
    // in bank mode) the save and the third party's defaults.
    Aceptar BtnOkClick();
    // The fields into the invoice object (a new invoice into a fresh one).
    void LlenaFactura();

    // The payment method of a combo item ("3: Transferencia" is 3).
    static std::int64_t FPagoDeItem(std::string_view item);

private:
    const std::vector<TipoIvaPagina>& tiposDe(std::string_view tipo) const;
    // Every field back to an empty page's.
    void reinicia();
    // The company's type for this kind of invoice, or the list's first when
    // the list cannot offer that one (said once per kind and code).
    void seleccionaTipoDefecto();
    // Why a type is not in the list: "no existe", "está en desuso", or it
    // is of the other kind of invoice.
    std::string tipoNoOfrecido(std::int64_t codigo) const;
    void numeroSiguiente();
    void ponCriterioCaja(bool marcado);
    void nombreDirecto();
    std::string nombreCuenta(const std::string& codigo) const;
    Aceptar para(const std::string& mensaje, Foco foco);

    TContaServicios& srv_;
    // Types named by a loaded invoice that the active lists lack.
    std::vector<TipoIvaPagina> extra_;
    // The code of the third party whose data the fields show.
    std::string sujetoMostrado_;
    mutable std::vector<TipoIvaPagina> tipos_;
    // The company's default types already said to be missing, by kind.
    std::set<std::pair<std::string, std::int64_t>> avisados_;
};

// The VAT types of a data-services list (ArrayTiposIvaSop / ArrayTiposIvaRep).
std::vector<TipoIvaPagina> tiposIvaPagina(const Rows& filas);

}  // namespace tallyra
