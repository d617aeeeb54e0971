// Saving a journal entry (see tasientocontable.h): validation, then in one
// transaction the number of a new entry, the withholding record, the
// cash-basis payment record, the reconciliation marks, the labels and one
// Apuntes row per line.
//
// A number taken for a new entry belongs to that save alone: when the save
// fails, or the caller's transaction it joined rolls back, the object goes
// back to number 0 and its next save takes a fresh one (the counter never
// hands the old one out again).
#include <algorithm>
#include <cstdio>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "services/cierres.h"
#include "services/contaservicios.h"
#include "services/punteos.h"
#include "entries/valores.h"

namespace tallyra {

namespace {

// The lines of the entry when it is the opening entry of a close that
// stands (what it carries: date, journal, account, side, cents, and the
// reconciled mark the close gave each line; the books and their checks tell
// it by its journal); none otherwise.
Rows lineasDeApertura(TMyDataSource& db, const Value& asiento) {
    if (aperturaDeCierre(db, "?", {asiento}).empty()) return {};
    return db.QueryArray("SELECT Fecha, Diario, Cuenta, Tipo, CAST(ROUND(Importe * 100) AS INTEGER), "
                         "IFNULL(Punteo, 0) <> 0 FROM Apuntes WHERE Asiento = ? ORDER BY 1, 2, 3, 4, 5, 6",
                         {asiento});
}

}  // namespace

using valores::recorta;
using valores::texto;

namespace {

const std::string kCrLf = "\r\n";

std::string tituloGrabar() { return "Grabar asiento contable"; }

bool empiezaPor(const std::string& s, std::string_view prefijo) { return s.rfind(prefijo, 0) == 0; }

// "15.00": two decimals, no blanks.
std::string dosDecimales(double n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", Round(n, 2) + 0.0);
    return buf;
}

// A line's amount as it is stored: at the cent.
double importe(const std::vector<Value>& r) { return Round(r[linea::IMPORTE].deref().asNumber(), 2); }

// Transform with a picture, leading blanks trimmed.
std::string conMascara(double n, std::string_view mascara) {
    return recorta(transform(Value::number(n), mascara, PictureSettings{}));
}

// A division by zero yields 0, as everywhere in the program.
double divide(double a, double b) { return b == 0 ? 0 : a / b; }

Value fechaONulo(const Value& v) {
    const Value& d = v.deref();
    if (!(d.isDate() || d.isTimestamp()) || d.asDay() == kEmptyDay) return Value();
    return Value::date(d.asDay());
}

Value enteroONulo(const Value& v) {
    std::int64_t n = v.deref().asInteger();
    return n == 0 ? Value() : Value::integer(n);
}

// The company connection of a write step; without one the step fails as a
// database error would.
TMyDataSource& conexion(TContaServicios& srv) {
    TMyDataSource* ds = srv.GetDSEmpresa();
    if (ds && ds->lConnected()) return *ds;
    ErrorInfo e;
    e.subSystem = "TALLYRA";
    e.description = "No hay ninguna empresa activa";
    throw RuntimeError(std::move(e));
}

}  // namespace

// The save ----------------------------------------------------------------------------

bool TAsientoContable::GrabaAsiento(bool lTrans) {
    // An entry leaves the books through its deletion, which undoes what hung
    // on it (settlements, amortization rows, bills, cash-basis records); a
    // save without lines would drop the lines and leave all that behind.
    if (NumLineas() == 0) {
        ShowError(tituloGrabar(),
                  nAsiento == 0 ? ansi(u8"El asiento no tiene ningún apunte: no hay nada que grabar.")
                                : "El asiento " + std::to_string(nAsiento) +
                                      ansi(u8" se quedaría sin apuntes. Para quitarlo de la contabilidad "
                                           u8"suprímalo: el borrado deshace también lo que depende de él."));
        return false;
    }
    // A label given twice is one label of the entry.
    dropRepeats(aEtiquet);
    std::string mensajes;
    if (!ValidaAsiento(mensajes)) {
        srv_.ShowError(tituloGrabar(), cError);
        return false;
    }
    const bool nuevo = nAsiento == 0;
    const bool retencionAntes = lRetencion;
    std::vector<std::int64_t> guardados;
    std::string aviso;
    bool ok = srv_.Escribe(tituloGrabar(), lTrans, [&](TMyDataSource& db) {
        if (nuevo) {
            // Taken inside the save (one commit per entry). The counter has
            // reported its own failure; nothing is written under 0.
            nAsiento = srv_.GetSiguienteAsiento(true, false);
            if (nAsiento == 0) return false;
        } else if (const std::string cambio = cambiadoDesdeCarga(db); !cambio.empty()) {
            // Another program (or another window) deleted or saved it since.
            srv_.ShowError(tituloGrabar(), cambio);
            return false;
        }
        numeroNuevo_ = nuevo;
        grabaLineas(nuevo, aviso);
        numeroNuevo_ = false;
        guardados = idsGuardados(db);
        return true;
    });
    numeroNuevo_ = false;
    if (!ok) {
        lError = true;
        cError = srv_.cErrorMsg;
        lRetencion = retencionAntes;
        if (nuevo) nAsiento = 0;
        return false;
    }
    std::vector<std::int64_t> antes = std::move(lineasCargadas_);
    lineasCargadas_ = std::move(guardados);
    if (!lTrans) vigilaTransaccion(nuevo, retencionAntes, std::move(antes));
    lError = false;
    if (!aviso.empty()) {
        if (OnAviso)
            OnAviso(aviso);
        else if (!avisoMostrado_)  // a withholding problem was shown as a warning while saving: not again
            interaction().info(aviso, ansi(u8"Información"));
    }
    return true;
}

// When the save joined the caller's transaction, a rollback of that
// transaction undoes it: the object forgets the number it took and the
// withholding state it wrote.
void TAsientoContable::vigilaTransaccion(bool nuevo, bool retencionAntes, std::vector<std::int64_t> lineasAntes) {
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds) return;
    std::weak_ptr<int> vida = vida_;
    const std::int64_t numero = nAsiento;
    ds->OnTransactionEnd([this, vida, nuevo, numero, retencionAntes,
                          antes = std::move(lineasAntes)](bool confirmada) mutable {
        if (confirmada || vida.expired()) return;
        if (nuevo && nAsiento == numero) nAsiento = 0;
        lRetencion = retencionAntes;
        lineasCargadas_ = std::move(antes);
    });
}

std::vector<std::int64_t> TAsientoContable::idsGuardados(TMyDataSource& db) const {
    std::vector<std::int64_t> ids;
    for (const Row& r :
         db.QueryArray("SELECT ID FROM Apuntes WHERE Asiento = ? ORDER BY ID", {Value::integer(nAsiento)}))
        ids.push_back(r[0].deref().asInteger());
    return ids;
}

std::string TAsientoContable::cambiadoDesdeCarga(TMyDataSource& db) const {
    const std::vector<std::int64_t> guardados = idsGuardados(db);
    if (guardados == lineasCargadas_) return {};
    const std::string asiento = "El asiento " + std::to_string(nAsiento);
    if (guardados.empty())
        return asiento + ansi(u8" ya no existe: se suprimió después de cargarlo aquí (otro programa u otra ventana). "
                              u8"No se ha grabado.");
    if (lineasCargadas_.empty())
        return asiento + ansi(u8" ya existe y no se cargó aquí: un asiento nuevo toma su número al grabarse. "
                              u8"No se ha grabado.");
    return asiento + ansi(u8" ha cambiado desde que se cargó aquí: otro programa u otra ventana lo ha grabado. "
                          u8"Vuelva a cargarlo antes de cambiarlo; no se ha grabado.");
}

void TAsientoContable::grabaLineas(bool nuevo, std::string& aviso) {
    TMyDataSource& db = conexion(srv_);
    const Value asiento = Value::integer(nAsiento);
    const bool existe = !nuevo;

    // The lines say whether the withholding record exists: one left in place
    // (two or six lines, or no automatic check) must stay visible to a later save.
    GrabarRetencion(aviso);
    const bool retencion = lRetencion;
    const bool criterioCaja = GrabarCriterioCaja();

    // Columns this object does not manage but must not lose on a re-save.
    Value color;
    std::vector<PunteoLinea> punteos;
    std::vector<LineaSaldadora> saldadoras;
    Rows aperturaAntes;
    if (existe) {
        color = db.QueryValue("SELECT Color FROM Apuntes WHERE Asiento = ? AND Color IS NOT NULL LIMIT 1", {asiento});
        punteos = leePunteos(db, nAsiento);
        saldadoras = lineasSaldadoras(db, nAsiento);
        aperturaAntes = lineasDeApertura(db, asiento);
        db.Execute("DELETE FROM Apuntes WHERE Asiento = ?", Params{asiento});
    }
    // Always for an entry saved before (whatever nEtiquet says): a label
    // list saved twice must not meet its own earlier rows.
    if (existe) db.Execute("DELETE FROM ApuntesEtiquetas WHERE Asiento = ?", Params{asiento});
    const bool nota = db.QueryValue("SELECT COUNT(*) FROM Notas WHERE AsientoID = ?", {asiento}).deref().asInteger() > 0;

    const Value fecha = dFecha == kEmptyDay ? Value() : Value::date(dFecha);
    for (const std::string& e : aEtiquet)
        db.Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (?, ?)", Params{asiento, Value::text(e)});

    const Value diario = Value::text(cDiario);
    const Value etiquetas = Value::integer(static_cast<std::int64_t>(aEtiquet.size()));
    const Value usuario = Value::text(srv_.cUserName);
    const Value vRetencion = Value::logical(retencion);
    const Value vCaja = Value::logical(criterioCaja);
    const Value vNota = Value::logical(nota);
    const Value vColor = color.deref().isNumber() ? Value::integer(color.deref().asInteger()) : Value();
    // Several lines per statement: the statement (with the balance triggers it
    // carries) is prepared once per block instead of once per line.
    constexpr long kPorBloque = 200;
    const std::string cabecera =
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, Retencion, Punteo, "
        "Etiquetas, Username, FPagoID, FecVencim, FecPago, TerceroID, CriterioCaja, Color, Nota) VALUES ";
    const char* fila1 = "(?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    for (long desde = 0; desde < NumLineas(); desde += kPorBloque) {
        const long hasta = std::min(NumLineas(), desde + kPorBloque);
        std::string sql = cabecera;
        Params p;
        p.reserve(static_cast<std::size_t>(hasta - desde) * 18);
        for (long i = desde; i < hasta; ++i) {
            const std::vector<Value>& r = fila(i);
            if (i > desde) sql += ", ";
            sql += fila1;
            for (Value v : {asiento, diario, fecha, Value::text(texto(r[linea::CUENTA])),
                            Value::text(texto(r[linea::DESCRIP])), Value::text(texto(r[linea::TIPO])),
                            Value::number(importe(r)), vRetencion,
                            Value::logical(r[linea::PUNTEO].deref().asLogical()), etiquetas, usuario,
                            enteroONulo(r[linea::FPAGOID]), fechaONulo(r[linea::FECVENCIM]),
                            fechaONulo(r[linea::FECPAGO]), enteroONulo(r[linea::TERCEROID]), vCaja, vColor, vNota})
                p.push_back(std::move(v));
        }
        db.Execute(sql, p);
    }
    // The lines keep the mark and date they carry; which entry reconciled them
    // would be lost with the old rows, and a line another entry settled
    // keeps that settlement or the save is refused.
    sinPerderSaldados(db, nAsiento, reponePunteos(db, nAsiento, punteos, true));
    sinCambiarLoSaldado(db, nAsiento, saldadoras);
    if (!aperturaAntes.empty() && lineasDeApertura(db, asiento) != aperturaAntes)
        rechazaEscritura(db, aperturaDeCierre(db, "?", {asiento}));
    // The entry of a posted amortization row keeps posting it: the row and
    // "V. Amort." count on it.
    if (existe) {
        const std::string deshaz = ansi(u8" Para cambiar el asiento, anule antes la amortización del ejercicio o "
                                        u8"suprímalo.");
        if (const auto cuotas = cuotasAmortizacionDescuadradas(db, true, nAsiento); !cuotas.empty())
            rechazaEscritura(db, cuotas.front() + deshaz);
        // And stays in the row's year.
        const Row fuera = db.QueryRow(
            "SELECT Periodo, Activo FROM ActivosApuntes WHERE Asiento = ? AND Periodo <> CAST(substr((SELECT "
            "MIN(Fecha) FROM Apuntes WHERE Asiento = ?), 1, 4) AS INTEGER) LIMIT 1",
            {asiento, asiento});
        if (!fuera.empty())
            rechazaEscritura(db, "El asiento " + std::to_string(nAsiento) + " contabiliza la cuota de " +
                                     std::to_string(fuera[0].deref().asInteger()) + " del activo " +
                                     std::to_string(fuera[1].deref().asInteger()) +
                                     ansi(u8": su fecha ha de ser de ese ejercicio.") + deshaz);
    }
    // Recorded with the entry that reconciled them: deleting it opens them
    // again. Only open items the entry covers, each whole.
    if (!aPunteos.empty()) compruebaPunteos(db, nAsiento, aPunteos);
    for (std::int64_t id : aPunteos)
        db.Execute("UPDATE Apuntes SET Punteo = 1, FecPago = ?, PunteoAsiento = ? WHERE ID = ?",
                   Params{fecha, asiento, Value::integer(id)});
    for (const EstadoLinea& e : aEstados)
        db.Execute("UPDATE Apuntes SET EstadoID = ? WHERE Asiento = ? AND Cuenta = ? AND Concepto = ? AND Tipo = ? "
                   "AND Punteo = 0",
                   Params{Value::integer(e.estado), asiento, Value::text(e.cuenta), Value::text(e.descrip),
                          Value::text(e.tipo)});
}

// The withholding record ------------------------------------------------------------------

bool TAsientoContable::GrabarRetencion(std::string& mensaje) {
    mensaje.clear();
    avisoMostrado_ = false;
    if (!lCheckReten) return false;
    const long lineas = NumLineas();
    if (lineas < 3 || lineas > 5) return false;

    const std::string ctaRec = recorta(texto(srv_.oRSConfig().FieldGet("CtaRetenRec")));
    const std::string ctaEmi = recorta(texto(srv_.oRSConfig().FieldGet("CtaRetenEmi")));
    auto cuentaDe = [&](long i) { return recorta(texto(fila(i)[linea::CUENTA])); };
    auto importeDe = [&](long i) { return importe(fila(i)); };
    auto primera = [&](auto&& cumple) -> long {
        for (long i = 0; i < lineas; ++i)
            if (cumple(cuentaDe(i))) return i;
        return -1;
    };

    long w = primera([&](const std::string& c) {
        return (!ctaRec.empty() && c == ctaRec) || (!ctaEmi.empty() && c == ctaEmi);
    });
    int tipo = 0;
    double base = 0, cuota = 0, porcentaje = 0, porTercero = 0;
    std::int64_t sujeto = 0;
    std::string nombre, problema;
    bool conTercero = false;
    if (w >= 0) {
        cuota = importeDe(w);
        const std::string lado = texto(fila(w)[linea::TIPO]);
        const char* raizBase = nullptr;
        if (cuentaDe(w) == ctaRec && lado == "H") {
            tipo = 1;
            raizBase = "6";
        } else if (cuentaDe(w) == ctaEmi && lado == "D") {
            tipo = 2;
            raizBase = "7";
        }
        if (raizBase) {
            long b = primera([&](const std::string& c) { return empiezaPor(c, raizBase); });
            base = b >= 0 ? importeDe(b) : 0;
            long t = primera([](const std::string& c) { return empiezaPor(c, "4") && !empiezaPor(c, "47"); });
            if (t >= 0) {
                Record tercero = srv_.GetTerceroInfoPorCuenta(cuentaDe(t));
                if (!tercero.empty()) {
                    conTercero = true;
                    sujeto = tercero.integer("Codigo");
                    nombre = tercero.text("Nombre");
                    porTercero = Round(tercero.number("PorcentIrpf"), 2);
                }
            }
        }
        if (conTercero) {
            if (base == 0) {
                problema = ansi(u8"No se encontró la base de la retención en el apunte.");
                base = Round(divide(cuota * 100, porTercero), 2);  // stored at the cent
            }
            porcentaje = Round(divide(cuota * 100, base), 2);
            if (porcentaje != porTercero)
                problema = ansi(u8"Posible error en base y/o porcentaje de IRPF ya que el porcentaje no coincide con "
                                u8"el del tercero. (Real: ") +
                           dosDecimales(porcentaje) + ", Tercero: " + dosDecimales(porTercero) + ")";
        } else {
            problema = "No se pudo hacer el asiento de retenciones por no encontrase el tercero en el apunte";
        }
    }

    TMyDataSource& db = conexion(srv_);
    const Value asiento = Value::integer(nAsiento);
    if (lRetencion && !conTercero) {
        db.Execute("DELETE FROM Retenciones WHERE Asiento = ?", Params{asiento});
        lRetencion = false;
    } else if (conTercero) {
        // Keyed by the entry: written whole whether or not a row is there.
        db.Execute(
            "INSERT OR REPLACE INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            Params{asiento, Value::integer(tipo), dFecha == kEmptyDay ? Value() : Value::date(dFecha),
                   Value::integer(sujeto), Value::number(Round(base, 2)), Value::number(porcentaje),
                   Value::number(Round(cuota, 2))});
        lRetencion = true;
    }

    std::string resumen;
    if (conTercero)
        resumen = ansi(u8"Se ha realizado de forma automática el siguiente apunte de retenciones:") + kCrLf + kCrLf +
                  "(" + std::to_string(sujeto) + ") " + nombre + kCrLf +
                  ansi(u8"Base retención: ") + conMascara(base, "@E 999,999,999.99") + kCrLf +
                  "Porcentaje %: " + conMascara(porcentaje, "@E 99.99") + kCrLf +
                  ansi(u8"Cuota retención: ") + conMascara(cuota, "@E 999,999,999.99");
    if (!problema.empty()) {
        mensaje = conTercero ? resumen + kCrLf + kCrLf +
                                   "No obstante, se ha encontrado la siguiente incongruencia que " +
                                   ansi(u8"debería revisar:") + kCrLf + kCrLf + problema
                             : problema;
        srv_.ShowWarning(mensaje);
        avisoMostrado_ = true;
    } else if (conTercero && srv_.lShowInfo) {
        mensaje = resumen;
    }
    return conTercero;
}

// The cash-basis payment record ------------------------------------------------------------

bool TAsientoContable::GrabarCriterioCaja() {
    if (lIva) return false;
    TMyDataSource& db = conexion(srv_);
    const Value asiento = Value::integer(nAsiento);

    // The payments this entry recorded before are recorded again from its
    // lines (a number just issued has recorded none): per invoice, its third
    // party's account, bank account and the amount paid.
    struct Anterior {
        std::int64_t factura;
        std::string cuenta, banco;
        std::int64_t centimos;
    };
    std::vector<Anterior> anteriores;
    if (!numeroNuevo_) {
        for (const Row& f : db.QueryArray(
                 "SELECT c.AsientoFac, ifnull(f.CtaSujeto, ''), ifnull(min(c.CuentaBancaria), ''), "
                 "abs(sum(c.BasePago + c.IvaPago + c.RecPago)) FROM CriterioCaja c "
                 "LEFT JOIN Facturas f ON f.Asiento = c.AsientoFac "
                 "WHERE c.AsientoPag = ? GROUP BY c.AsientoFac ORDER BY min(c.CriterioCajaID)",
                 {asiento}))
            anteriores.push_back({f[0].deref().asInteger(), recorta(texto(f[1])), texto(f[2]),
                                  toCents(f[3].deref().asNumber())});
        if (!anteriores.empty()) db.Execute("DELETE FROM CriterioCaja WHERE AsientoPag = ?", Params{asiento});
    }

    // What each invoice is paid by this entry: the lines that name it (an
    // item closed for its whole amount and the rest left open net to the
    // part settled), in the order the invoices first appear.
    struct Pago {
        std::int64_t factura;
        std::string banco;
        std::int64_t neto = 0;  // debits minus credits, in cents
        std::int64_t recuperado = 0;
    };
    std::vector<Pago> pagos;
    auto pago = [&pagos](std::int64_t factura, const std::string& banco) -> Pago& {
        auto it = std::find_if(pagos.begin(), pagos.end(), [&](const Pago& p) { return p.factura == factura; });
        if (it == pagos.end()) it = pagos.insert(pagos.end(), Pago{factura, banco});
        if (it->banco.empty()) it->banco = banco;
        return *it;
    };
    // Lines loaded from the database name no invoice: the net of each
    // account that was some earlier payment's third party.
    std::vector<std::pair<std::string, std::int64_t>> porCuenta;
    for (long i = 0; i < NumLineas(); ++i) {
        const std::vector<Value>& r = fila(i);
        const std::int64_t factura = r[linea::CONCILID].deref().asInteger();
        const std::int64_t centimos = (recorta(texto(r[linea::TIPO])) == "H" ? -1 : 1) * toCents(importe(r));
        if (factura != 0) {
            pago(factura, texto(r[linea::CTABANCO])).neto += centimos;
            continue;
        }
        const std::string cuenta = recorta(texto(r[linea::CUENTA]));
        const bool deAntes = std::any_of(anteriores.begin(), anteriores.end(),
                                         [&](const Anterior& a) { return !a.cuenta.empty() && a.cuenta == cuenta; });
        if (!deAntes) continue;
        auto it = std::find_if(porCuenta.begin(), porCuenta.end(), [&](const auto& p) { return p.first == cuenta; });
        if (it == porCuenta.end()) it = porCuenta.insert(porCuenta.end(), {cuenta, 0});
        it->second += centimos;
    }
    // An account's net goes to its earlier invoices in their order, each up
    // to what it had been paid, the last one taking what remains.
    for (const auto& [cuenta, neto] : porCuenta) {
        std::vector<const Anterior*> suyas;
        for (const Anterior& a : anteriores)
            if (a.cuenta == cuenta) suyas.push_back(&a);
        std::int64_t queda = neto < 0 ? -neto : neto;
        for (std::size_t k = 0; k < suyas.size(); ++k) {
            const std::int64_t parte = k + 1 == suyas.size() ? queda : std::min(queda, suyas[k]->centimos);
            pago(suyas[k]->factura, suyas[k]->banco).recuperado += parte;
            queda -= parte;
        }
    }

    bool grabado = false;
    for (const Pago& p : pagos) {
        const std::int64_t centimos = (p.neto < 0 ? -p.neto : p.neto) + p.recuperado;
        if (centimos <= 0) continue;
        switch (srv_.NuevoCriterioCaja(p.factura, dFecha, fromCents(centimos), nAsiento, p.banco, false)) {
            case TContaServicios::ResultadoCaja::Grabado: grabado = true; break;
            case TContaServicios::ResultadoCaja::NadaQueGrabar: break;
            case TContaServicios::ResultadoCaja::Error: {
                ErrorInfo e;
                e.subSystem = "TALLYRA";
                e.description = ansi(u8"No se pudo grabar el pago por criterio de caja");
                e.operation = "GrabarCriterioCaja";
                throw RuntimeError(std::move(e));
            }
        }
    }
    return grabado;
}

// Labels only -------------------------------------------------------------------------------

bool TAsientoContable::GrabaEtiquetas(bool lTrans) {
    dropRepeats(aEtiquet);
    if (const std::string faltan = msgEtiquetasInexistentes(srv_, aEtiquet); !faltan.empty()) {
        ShowError("Grabar etiquetas del asiento contable", faltan);
        return false;
    }
    bool ok = srv_.Escribe("Grabar etiquetas del asiento contable", lTrans, [&](TMyDataSource& db) {
        const Value asiento = Value::integer(nAsiento);
        // Always: labels written twice must not meet their own earlier rows.
        db.Execute("DELETE FROM ApuntesEtiquetas WHERE Asiento = ?", Params{asiento});
        for (const std::string& e : aEtiquet)
            db.Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (?, ?)",
                       Params{asiento, Value::text(e)});
        db.Execute("UPDATE Apuntes SET Etiquetas = ? WHERE Asiento = ?",
                   Params{Value::integer(static_cast<std::int64_t>(aEtiquet.size())), asiento});
        return true;
    });
    if (!ok) {
        lError = true;
        cError = srv_.cErrorMsg;
    }
    return ok;
}

}  // namespace tallyra
