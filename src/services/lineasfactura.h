// The journal lines an invoice generates, worked out from the invoice alone:
// its data, the VAT types it names and the company's accounts. Nothing here
// touches the database, so the invoice object, its tests and anything that
// wants to show an invoice's entry before saving it get the same lines.
//
// Sides: a received invoice ("S") debits the bases and the deductible VAT and
// credits the third party; an issued one ("R") does the opposite.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"
#include "storage/datasource.h"

namespace tallyra {

// What an invoice is: the members of the invoice object that scripts, pages
// and imports fill, with the values of a new object.
struct DatosFactura {
    std::vector<std::string> aEtiquet;  // label names
    std::string cTipo = "S";            // "S" received (input VAT), "R" issued (output VAT)
    std::string cDocum;                 // invoice number (NumDoc)
    std::string cAbono;                 // number of the invoice this one rectifies (AbonaDoc)
    std::string cCtaSujeto;             // the third party's account
    std::string cTrasCta1, cTrasCta2, cTrasCta3;  // posting accounts (expense or income)
    std::string cConcepto;              // description of every generated line
    std::string cPagoDirect;            // account of a direct payment
    std::string cClaveOp;               // operation key letter of the 340 return
    std::string cError;                 // last error text
    std::int32_t dFecha = kEmptyDay;    // issue date, also the entry's date
    std::int32_t dFechaOp = kEmptyDay;  // operation date
    std::int32_t dVto1 = kEmptyDay, dVto2 = kEmptyDay, dVto3 = kEmptyDay;  // due dates of the instalments
    std::int64_t nSujeto = 0;           // third party (Codigo of Terceros)
    std::int64_t nCodIva1 = 0, nCodIva2 = 0, nCodIva3 = 0;  // VAT types of the three VAT lines; 0 unused
    double nBase1 = 0, nBase2 = 0, nBase3 = 0;
    double nIva1 = 0, nIva2 = 0, nIva3 = 0;
    double nRec1 = 0, nRec2 = 0, nRec3 = 0;
    double nRetPor = 0, nRetBase = 0, nRetCuota = 0;  // withholding percentage, base and quota
    double nContado = 0;                // amount paid at once
    double nPago1 = 0, nPago2 = 0, nPago3 = 0;        // instalments
    double nTrasImp1 = 0, nTrasImp2 = 0, nTrasImp3 = 0;  // amounts of the posting accounts
    std::int64_t nFPagoID = 0;          // payment method
    std::int64_t nTiqIni = 0, nTiqFin = 0;  // ticket range of a summary invoice
    bool lSinAsiento = false;           // recorded without an entry (negative number)
    bool lError = false;                // the last operation failed
    bool lPagoDirect = false;           // the amount paid at once goes through cPagoDirect
    bool lReadOnly = false;             // portfolio effects exist for the invoice's entry
    bool lCriterCaja = false;           // cash-basis VAT invoice
    bool lPagoCCaja = false;            // the last save recorded the cash-basis payment of the direct payment
    int nEtiquet = 0;                   // label count stored when loaded
    std::int64_t nAsiento = 0;          // entry number; 0 for a new invoice
    bool lAlta = false;                 // the current save created the invoice
    bool lRetencion = false;            // a Retenciones row exists for the invoice
};

// Every amount of the invoice (bases, quotas, surcharges, withholding,
// payments, instalments, posting amounts) at the cent, as it is stored: the
// entry, the VAT books and the checks all work from these figures.
void redondeaImportes(DatosFactura& f);

// What the lines need of a VAT type (a TiposIva row).
struct TipoIvaFactura {
    int tipo = 0;  // 1 input, 2 output
    double iva = 0;
    std::string cuentaIva, cuentaRec, cuentaIvaAuto;
    bool deducible = false;
    bool autoRep = false;
};
// The types an invoice names, by code; a code missing here has no type.
using TiposIvaFactura = std::map<std::int64_t, TipoIvaFactura>;

// What the lines need of the company's configuration.
struct ConfigFactura {
    std::string ctaDirecto;   // direct payments when the invoice names no account
    std::string ctaRetenRec;  // withholdings the company applies (received invoices)
    std::string ctaRetenEmi;  // withholdings applied to the company (issued invoices)
};

// One generated line; the columns of the lines' data set.
struct LineaFactura {
    std::string cuenta;
    std::string descrip;
    std::string tipo;  // "D" or "H"
    double importe = 0;
    std::int64_t fpago = 0;
    std::int32_t vencim = kEmptyDay;
    std::int32_t pago = kEmptyDay;
    bool punteo = false;
    std::int64_t tercero = 0;
    bool operator==(const LineaFactura&) const = default;
};

// The kinds of line, in the order they are generated.
void lineasBases(const DatosFactura& f, std::vector<LineaFactura>& out);
void lineasPagos(const DatosFactura& f, const ConfigFactura& c, std::vector<LineaFactura>& out);
void lineasIvas(const DatosFactura& f, const TiposIvaFactura& tipos, std::vector<LineaFactura>& out);
void lineasRetencion(const DatosFactura& f, const ConfigFactura& c, std::vector<LineaFactura>& out);

// Every line of the invoice's entry.
std::vector<LineaFactura> lineasFactura(const DatosFactura& f, const TiposIvaFactura& tipos, const ConfigFactura& c);

// Debit and credit totals of the lines, summed in cents.
struct SumasFactura {
    double debe = 0;
    double haber = 0;
    bool cuadran() const { return debe == haber; }
};
SumasFactura sumasLineas(const std::vector<LineaFactura>& lineas);
// The refusal of an entry that would not balance, or "" when it balances.
std::string mensajeDescuadre(const SumasFactura& s);

// What an invoice is as the file stores it: kSelectFactura reads the
// Facturas row "f" with its withholding "r" (a WHERE or ORDER BY may
// follow), and datosDeFila takes one of its rows into an invoice (number,
// data, labels count; not the labels themselves).
extern const char* const kSelectFactura;
void datosDeFila(const Row& fila, DatosFactura& f);
// Every VAT type of the file, and the configuration's accounts, as the
// lines need them.
TiposIvaFactura tiposIvaFactura(XSQLiteDataSource& db);
ConfigFactura configFactura(XSQLiteDataSource& db);

// The lines' data set: CUENTA, DESCRIP, TIPO, IMPORTE, FPAGOID, FECVENCIM,
// FECPAGO, PUNTEO, TERCEROID.
std::vector<FieldDef> estructuraLineasFactura();
std::vector<Value> filaLineaFactura(const LineaFactura& l);
LineaFactura lineaDeFila(const std::vector<Value>& fila);

}  // namespace tallyra
