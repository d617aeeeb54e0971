// Saving an invoice (see tfacturacontable.h): in one transaction the number of
// a new invoice, its Facturas row, the cash-basis record of a direct payment,
// the generated entry with its labels, and the withholding register row.
//
// A number taken for a new invoice belongs to that save alone: when the save
// fails, or the caller's transaction it joined rolls back, the object goes
// back to number 0 and nothing of it stays written (the counter never hands
// the old number out again). An invoice whose lines would not balance is
// refused before anything is touched.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/date.h"
#include "core/error.h"
#include "core/errorblock.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "invoices/tfacturacontable.h"
#include "services/contaservicios.h"
#include "services/criteriocaja.h"
#include "services/punteos.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

std::string tituloGrabar() { return ansi(u8"Grabación de factura"); }

bool enBlanco(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

Value fechaONulo(std::int32_t d) { return d == kEmptyDay ? Value() : Value::date(d); }
Value enteroONulo(std::int64_t n) { return n == 0 ? Value() : Value::integer(n); }
Value textoONulo(const std::string& s) { return enBlanco(s) ? Value() : Value::text(s); }

// Raised inside the save; the save reports it under its own title.
[[noreturn]] void falla(std::string descripcion) {
    ErrorInfo e;
    e.subSystem = "TALLYRA";
    e.operation = tituloGrabar();
    e.description = std::move(descripcion);
    throw RuntimeError(std::move(e));
}

TMyDataSource& conexion(TContaServicios& srv) {
    TMyDataSource* ds = srv.GetDSEmpresa();
    if (ds && ds->lConnected()) return *ds;
    falla("No hay ninguna empresa activa");
}

// The columns of the Facturas row, in the order filaFactura gives their values.
const char* const kColumnasFila[] = {
    "Tipo",     "Fecha",    "FechaOP",  "NumDoc",   "AbonaDoc", "Sujeto",     "Etiquetas", "CtaSujeto",
    "Concepto", "CodIva1",  "Base1",    "Iva1",     "Rec1",     "CodIva2",    "Base2",     "Iva2",
    "Rec2",     "CodIva3",  "Base3",    "Iva3",     "Rec3",     "TrasCta1",   "TrasCta2",  "TrasCta3",
    "TrasImp1", "TrasImp2", "TrasImp3", "FPagoID",  "Vto1",     "Vto2",       "Vto3",      "Contado",
    "Pago1",    "Pago2",    "Pago3",    "PagoDirect", "CtaDirect", "TiqIni",  "TiqFin",    "ClaveOp",
    "CriterioCaja"};

Params filaFactura(const DatosFactura& f) {
    return {Value::text(f.cTipo),
            fechaONulo(f.dFecha),
            fechaONulo(f.dFechaOp),
            Value::text(f.cDocum),
            Value::text(f.cAbono),
            Value::integer(f.nSujeto),
            Value::integer(static_cast<std::int64_t>(f.aEtiquet.size())),
            Value::text(f.cCtaSujeto),
            Value::text(f.cConcepto),
            Value::integer(f.nCodIva1),
            Value::number(f.nBase1),
            Value::number(f.nIva1),
            Value::number(f.nRec1),
            Value::integer(f.nCodIva2),
            Value::number(f.nBase2),
            Value::number(f.nIva2),
            Value::number(f.nRec2),
            Value::integer(f.nCodIva3),
            Value::number(f.nBase3),
            Value::number(f.nIva3),
            Value::number(f.nRec3),
            Value::text(f.cTrasCta1),
            Value::text(f.cTrasCta2),
            Value::text(f.cTrasCta3),
            Value::number(f.nTrasImp1),
            Value::number(f.nTrasImp2),
            Value::number(f.nTrasImp3),
            Value::integer(f.nFPagoID),
            fechaONulo(f.dVto1),
            fechaONulo(f.dVto2),
            fechaONulo(f.dVto3),
            Value::number(f.nContado),
            Value::number(f.nPago1),
            Value::number(f.nPago2),
            Value::number(f.nPago3),
            Value::logical(f.lPagoDirect),
            Value::text(f.cPagoDirect),
            enteroONulo(f.nTiqIni),
            enteroONulo(f.nTiqFin),
            textoONulo(f.cClaveOp),
            Value::logical(f.lCriterCaja)};
}

// Whether the stored row of the invoice differs from `fila` (filaFactura's
// values) in what its payment on the spot is made of: the date, the amount
// paid at once, the direct payment and the VAT lines, amounts in cents.
bool cambiaImportes(TMyDataSource& db, std::int64_t asiento, const Params& fila) {
    static const char* const kCampos[] = {"Fecha",   "Contado", "PagoDirect", "CtaDirect", "CriterioCaja",
                                          "CodIva1", "Base1",   "Iva1",       "Rec1",      "CodIva2",
                                          "Base2",   "Iva2",    "Rec2",       "CodIva3",   "Base3",
                                          "Iva3",    "Rec3"};
    std::string sql = "SELECT ";
    for (const char* c : kCampos) sql += std::string(c == kCampos[0] ? "" : ", ") + c;
    const Row antes = db.QueryRow(sql + " FROM Facturas WHERE Asiento = ?", {Value::integer(asiento)});
    if (antes.empty()) return false;
    auto posicion = [](const char* campo) {
        for (std::size_t i = 0; i < std::size(kColumnasFila); ++i)
            if (std::strcmp(kColumnasFila[i], campo) == 0) return i;
        return std::size(kColumnasFila);
    };
    // Each value as one text: amounts and flags in cents, dates as ISO dates.
    auto canonico = [](const Value& v) -> std::string {
        const Value& d = v.deref();
        if (d.isLogical()) return std::to_string(d.asLogical() ? 100 : 0);
        if (d.isNumber()) return std::to_string(toCents(d.asNumber()));
        if (d.isDate() || d.isTimestamp()) return toIso(d.asDay());
        return sqlcond::allTrim(texto(d));
    };
    for (std::size_t k = 0; k < std::size(kCampos); ++k)
        if (canonico(antes[k]) != canonico(fila[posicion(kCampos[k])])) return true;
    return false;
}

void escribeEtiquetas(TMyDataSource& db, const Value& asiento, const std::vector<std::string>& etiquetas) {
    for (const std::string& e : etiquetas)
        db.Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (?, ?)", Params{asiento, Value::text(e)});
}

}  // namespace

// The save ----------------------------------------------------------------------------------

bool TFacturaContable::GrabarFactura(bool lTrans) {
    lError = false;
    cError.clear();
    const std::string titulo = tituloGrabar();
    if (lReadOnly) {
        ShowError(titulo, ansi(u8"Factura de sólo lectura por tener efectos en cartera asociados u operaciones de "
                               u8"criterio de caja imputadas."));
        return false;
    }
    if (dFechaOp == kEmptyDay) dFechaOp = dFecha;
    // What is stored, and what the entry is made from, is the amounts at the
    // cent; the object keeps them so, as a reload would give them. A label
    // given twice is one label of the invoice.
    redondeaImportes(*this);
    dropRepeats(aEtiquet);

    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds || !ds->lConnected()) {
        ShowError(titulo, "No hay ninguna empresa activa");
        return false;
    }
    const bool nuevo = nAsiento == 0;
    const bool retencionAntes = lRetencion;
    bool begun = false;
    std::string descripcion;
    bool informado = false;  // the failure has been reported already
    try {
        // Nor one of a journal or with labels the catalogues lack.
        if (const std::string faltan = catalogosQueFaltan(); !faltan.empty()) {
            ShowError(titulo, faltan);
            return false;
        }
        // An entry that would not balance is never written.
        if (!lSinAsiento) {
            std::string descuadre = mensajeDescuadre(sumasLineas(lineasFactura(*this, TiposIva(), Configuracion())));
            if (!descuadre.empty()) {
                ShowError(titulo, descuadre);
                return false;
            }
        }
        if (lTrans && !(begun = ds->BeginTrans())) falla(connectionErrorText(ds));
        avisoPunteos_.clear();
        compruebaAlGrabar(nuevo);
        if (grabar(nuevo)) {
            if (begun) ds->CommitTrans();
            begun = false;
            nCargado_ = nAsiento;
            if (!lTrans) vigilaTransaccion(nuevo, retencionAntes);
            if (!avisoPunteos_.empty()) interaction().info(avisoPunteos_, ansi(u8"Información"));
            return true;
        }
        informado = true;  // the number counter has said why
    } catch (const ErrorBreak&) {
        informado = true;
    } catch (const RuntimeError& e) {
        descripcion = e.info().description;
    } catch (const std::exception& e) {
        descripcion = e.what();
    }
    if (begun) {
        try {
            ds->RollBackTrans();
        } catch (const RuntimeError&) {
        }
    }
    if (nuevo) nAsiento = 0;
    lRetencion = retencionAntes;
    lPagoCCaja = false;
    if (informado) {
        lError = true;
        cError = srv_.cErrorMsg;
    } else {
        ShowError(titulo, descripcion);
    }
    ds->ClearErrors();
    return false;
}

// What the page and the object's validation refuse, the save refuses too,
// against the file as it is now: another's invoice under a number set by
// hand, a bill of the invoice that entered the portfolio since it was
// loaded, and every rule of ValidaFactura.
void TFacturaContable::compruebaAlGrabar(bool nuevo) {
    TMyDataSource& db = conexion(srv_);
    if (!nuevo && nAsiento != nCargado_)
        rechazaEscritura(db, ansi(u8"La factura del asiento ") + std::to_string(nAsiento) +
                                 ansi(u8" no es la que se cargó: cárguela antes de modificarla (una factura nueva "
                                      u8"se graba con el asiento 0)."));
    if (!nuevo)
        lReadOnly = db.QueryValue("SELECT COUNT(*) FROM Efectos WHERE Asiento = ?", {Value::integer(nAsiento)})
                        .deref()
                        .asInteger() != 0;
    std::string mensajes;
    if (!ValidaFactura(mensajes)) {
        while (!mensajes.empty() && (mensajes.back() == '\n' || mensajes.back() == '\r')) mensajes.pop_back();
        rechazaEscritura(db, mensajes);
    }
}

// Steps 5 to 9 of the save, inside its transaction. False when the number
// counter failed (it has reported why); errors raise.
bool TFacturaContable::grabar(bool nuevo) {
    TMyDataSource& db = conexion(srv_);
    lAlta = nuevo;
    if (nuevo) {
        // Taken inside the save: a failed save gives nothing back but the number.
        nAsiento = lSinAsiento ? srv_.GetSiguienteAsientoNeg(true, false) : srv_.GetSiguienteAsiento(true, false);
        if (nAsiento == 0) return false;
    }
    const Value asiento = Value::integer(nAsiento);
    Params p = filaFactura(*this);
    // The payment on the spot that the invoice itself recorded follows its
    // amounts: changed, it is recorded again (the VAT returns read it).
    const bool cambiaPago = !nuevo && cambiaImportes(db, nAsiento, p);
    if (nuevo) {
        std::string columnas = "Asiento", marcas = "?";
        for (const char* c : kColumnasFila) {
            columnas += std::string(", ") + c;
            marcas += ", ?";
        }
        p.insert(p.begin(), asiento);
        db.Execute("INSERT INTO Facturas (" + columnas + ") VALUES (" + marcas + ")", p);
    } else {
        std::string asignaciones;
        for (const char* c : kColumnasFila) asignaciones += std::string(asignaciones.empty() ? "" : ", ") + c + " = ?";
        p.push_back(asiento);
        db.Execute("UPDATE Facturas SET " + asignaciones + " WHERE Asiento = ?", p);
        // An invoice deleted meanwhile is not brought back over whatever
        // else its number may name now.
        if (db.nAffectedRows() == 0)
            falla(ansi(u8"Factura con asiento nº ") + std::to_string(nAsiento) + " no econtrada");
    }

    // The withholding is written first: a cash-basis payment of the net
    // settles what was withheld too.
    GrabarRetencion();
    // A cash-basis invoice paid on the spot records that payment once, and
    // again when its amounts change.
    lPagoCCaja = false;
    if (cambiaPago) db.Execute("DELETE FROM CriterioCaja WHERE AsientoFac = ? AND AsientoPag = ?", {asiento, asiento});
    if (lCriterCaja && lPagoDirect && (cambiaPago || !srv_.ExisteCriterioCajaEnFactura(nAsiento))) {
        const std::string cuenta = enBlanco(cPagoDirect) ? Configuracion().ctaDirecto : cPagoDirect;
        switch (srv_.NuevoCriterioCaja(nAsiento, dFecha, nContado, nAsiento, cuentaBancaria(srv_, cuenta), false)) {
            case TContaServicios::ResultadoCaja::Grabado: lPagoCCaja = true; break;
            case TContaServicios::ResultadoCaja::NadaQueGrabar: break;
            case TContaServicios::ResultadoCaja::Error: {
                std::string detalle = connectionErrorText(&db);
                falla(ansi(u8"No se pudo grabar el pago por criterio de caja") +
                      (detalle.empty() ? std::string() : kCrLf + kCrLf + detalle));
            }
        }
    }
    // Payments recorded by hand or by entries stay: the invoice may not
    // fall below them.
    if (std::string m = pagosDeMas(db, nAsiento); !m.empty()) falla(m);
    GrabarAsiento();
    return true;
}

// When the save joined the caller's transaction, a rollback of that
// transaction undoes it: the object forgets the number it took and the
// withholding state it wrote.
void TFacturaContable::vigilaTransaccion(bool nuevo, bool retencionAntes) {
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds) return;
    std::weak_ptr<int> vida = vida_;
    const std::int64_t numero = nAsiento;
    ds->OnTransactionEnd([this, vida, nuevo, numero, retencionAntes](bool confirmada) {
        if (confirmada || vida.expired()) return;
        if (nuevo && nAsiento == numero) nAsiento = nCargado_ = 0;
        lRetencion = retencionAntes;
        lPagoCCaja = false;
    });
}

// The entry ------------------------------------------------------------------------------------

void TFacturaContable::GrabarAsiento() {
    TMyDataSource& db = conexion(srv_);
    const Value asiento = Value::integer(nAsiento);
    if (lSinAsiento) {
        // No lines, but the labels the user chose are kept all the same.
        if (!lAlta) db.Execute("DELETE FROM ApuntesEtiquetas WHERE Asiento = ?", Params{asiento});
        escribeEtiquetas(db, asiento, aEtiquet);
        return;
    }
    const DataSet& cfg = srv_.oRSConfig();
    const char* campoDiario = cTipo == "R" ? "DiarioFacEmi" : "DiarioFacRec";
    const std::string diario = cfg.IsOpen() ? sqlcond::allTrim(texto(cfg.FieldGet(campoDiario))) : std::string();

    DataSet lineas("Factura");
    lineas.SetStructure(estructuraLineasFactura());
    lineas.OpenArray(Value::array());
    GrabarBases(lineas);
    GrabarPagos(lineas);
    GrabarIvas(lineas);
    GrabarRetApu(lineas);
    CheckCuentas(lineas);

    // Columns the invoice does not manage but must not lose on a re-save.
    Value color;
    std::vector<PunteoLinea> punteos;
    if (!lAlta) {
        color = db.QueryValue("SELECT Color FROM Apuntes WHERE Asiento = ? AND Color IS NOT NULL LIMIT 1", {asiento});
        punteos = leePunteos(db, nAsiento);
        db.Execute("DELETE FROM Apuntes WHERE Asiento = ?", Params{asiento});
        // Whatever nEtiquet says: labels saved twice must not meet their earlier rows.
        db.Execute("DELETE FROM ApuntesEtiquetas WHERE Asiento = ?", Params{asiento});
    }
    const bool nota =
        db.QueryValue("SELECT COUNT(*) FROM Notas WHERE AsientoID = ?", {asiento}).deref().asInteger() > 0;
    escribeEtiquetas(db, asiento, aEtiquet);

    const Value vDiario = Value::text(diario);
    const Value vFecha = fechaONulo(dFecha);
    const Value vRetencion = Value::logical(nRetCuota != 0);
    const Value vEtiquetas = Value::integer(static_cast<std::int64_t>(aEtiquet.size()));
    const Value vUsuario = Value::text(srv_.cUserName);
    const Value vCaja = Value::logical(lPagoCCaja);
    const Value vColor = color.deref().isNumber() ? Value::integer(color.deref().asInteger()) : Value();
    const Value vNota = Value::logical(nota);
    std::string sql =
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, Retencion, Punteo, "
        "Etiquetas, Username, FPagoID, FecVencim, FecPago, TerceroID, CriterioCaja, Color, Nota) VALUES ";
    Params p;
    for (long i = 0; i < lineas.viewSize(); ++i) {
        const LineaFactura l = lineaDeFila(lineas.viewRow(i));
        if (i > 0) sql += ", ";
        sql += "(?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        for (Value v : {asiento, vDiario, vFecha, Value::text(l.cuenta), Value::text(l.descrip), Value::text(l.tipo),
                        Value::number(l.importe), vRetencion, Value::logical(l.punteo), vEtiquetas, vUsuario,
                        enteroONulo(l.fpago), fechaONulo(l.vencim), fechaONulo(l.pago), enteroONulo(l.tercero), vCaja,
                        vColor, vNota})
            p.push_back(std::move(v));
    }
    if (!p.empty()) db.Execute(sql, p);
    lineas.Close();
    // A collected line keeps its reconciliation while its account and amount
    // stand; one whose amount changed is open again, and the user is told.
    for (const PunteoLinea& l : sinPerderSaldados(db, nAsiento, reponePunteos(db, nAsiento, punteos))) {
        char importe[64];
        std::snprintf(importe, sizeof importe, "%.2f", fromCents(l.centimos));
        if (char* punto = std::strchr(importe, '.')) *punto = ',';
        avisoPunteos_ += ansi(u8"El apunte ya conciliado (cobrado o pagado) de la cuenta ") + l.cuenta + " por " +
                         importe + ansi(u8" ha cambiado de importe: queda pendiente y el cobro o pago que lo "
                                        u8"concilió no se modifica. Revíselo.") +
                         kCrLf;
    }
}

// The withholding register row -------------------------------------------------------------------

void TFacturaContable::GrabarRetencion() {
    TMyDataSource& db = conexion(srv_);
    const Value asiento = Value::integer(nAsiento);
    const Value tipo = Value::integer(cTipo == "R" ? 2 : 1);
    if (lRetencion && nRetCuota == 0) {
        db.Execute("DELETE FROM Retenciones WHERE Asiento = ?", Params{asiento});
        lRetencion = false;
    } else if (lRetencion) {
        db.Execute("UPDATE Retenciones SET Tipo = ?, Fecha = ?, Sujeto = ?, BaseIrpf = ?, PorIrpf = ?, CuotaIrpf = ? "
                   "WHERE Asiento = ?",
                   Params{tipo, fechaONulo(dFecha), Value::integer(nSujeto), Value::number(nRetBase),
                          Value::number(nRetPor), Value::number(nRetCuota), asiento});
    } else if (nRetCuota != 0) {
        // Keyed by the entry: written whole whether or not a row is there.
        db.Execute("INSERT OR REPLACE INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   Params{asiento, tipo, fechaONulo(dFecha), Value::integer(nSujeto), Value::number(nRetBase),
                          Value::number(nRetPor), Value::number(nRetCuota)});
        lRetencion = true;
    }
}

// Labels only -------------------------------------------------------------------------------------

bool TFacturaContable::GrabaEtiquetas(bool lTrans) {
    dropRepeats(aEtiquet);
    if (const std::string faltan = msgEtiquetasInexistentes(srv_, aEtiquet); !faltan.empty()) {
        ShowError("Grabar etiquetas del asiento contable", faltan);
        return false;
    }
    bool ok = srv_.Escribe("Grabar etiquetas del asiento contable", lTrans, [&](TMyDataSource& db) {
        const Value asiento = Value::integer(nAsiento);
        const Value cuantas = Value::integer(static_cast<std::int64_t>(aEtiquet.size()));
        // Always: labels written twice must not meet their own earlier rows.
        db.Execute("DELETE FROM ApuntesEtiquetas WHERE Asiento = ?", Params{asiento});
        escribeEtiquetas(db, asiento, aEtiquet);
        db.Execute("UPDATE Apuntes SET Etiquetas = ? WHERE Asiento = ?", Params{cuantas, asiento});
        db.Execute("UPDATE Facturas SET Etiquetas = ? WHERE Asiento = ?", Params{cuantas, asiento});
        return true;
    });
    if (!ok) {
        lError = true;
        cError = srv_.cErrorMsg;
    }
    return ok;
}

std::string cuentaBancaria(TContaServicios& srv, std::string_view cuentaContable) {
    std::string k;
    Record banco = srv.GetBancoInfoPorCuenta(cuentaContable);
    if (!banco.empty())
        for (const char* campo : {"CodIban", "CodBanco", "CodSuc", "CodDC", "CodCuenta"})
            k += texto(banco.FieldGet(campo));
    return k;
}

}  // namespace tallyra
