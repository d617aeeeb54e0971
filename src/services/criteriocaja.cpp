// The cash-basis VAT records (CriterioCaja rows): under the cash-basis regime
// an invoice's VAT counts when it is paid, so each payment of a cash-basis
// invoice is recorded split by the invoice's VAT lines into base and VAT. The
// entry and invoice objects record payments as they save, the cash-basis
// dialog edits an invoice's records, and the close of a year records the
// payments deemed made of the invoices still unpaid.
//
// Writes answer quietly (their callers report); a failed write is never taken
// for "nothing to record".
#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "services/cierres.h"
#include "services/contaservicios.h"
#include "services/criteriocaja.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;
using Resultado = TContaServicios::ResultadoCaja;

namespace {

std::string titulo() { return ansi(u8"Grabación de pagos por criterio de caja"); }

struct LineaIva {
    std::int64_t codigo = 0;
    double base = 0, iva = 0, rec = 0;
};

struct Parte {
    std::int64_t codigo = 0;
    double base = 0, iva = 0, rec = 0;
};

bool vacia(const Parte& p) { return p.base == 0 && p.iva == 0 && p.rec == 0; }

// The split of a payment over the invoice's VAT lines. Each line takes the
// share of its base + VAT in the invoice (T, the bases and VAT amounts), and
// its part is split into base and VAT at its type's rate. The surcharge
// accrues with the VAT: each line takes the same proportion of its surcharge
// as the payment is of the whole invoice (bases, VAT and surcharges). The
// cents left by the rounding go to the first base, those of the surcharges to
// the first line that has one, so the records add up to the payment. A line
// whose part comes to nothing (its share of a small payment rounds to 0.00)
// has no record. Amounts here are of an invoice (a credit note's are turned
// round by the caller).
std::vector<Parte> reparte(const std::array<LineaIva, 3>& lineas, double importe,
                           const std::map<std::int64_t, double>& tasas) {
    double total = 0, recargos = 0;
    for (const LineaIva& l : lineas) {
        total += l.base + l.iva;
        recargos += l.rec;
    }
    std::vector<Parte> partes;
    if (total <= 0) return partes;
    double divisor = total + (recargos > 0 ? recargos : 0);
    double objetivo = Round(importe * total / divisor, 2);
    double objetivoRec = recargos > 0 ? Round(importe - objetivo, 2) : 0;
    for (const LineaIva& l : lineas) {
        auto tasa = tasas.find(l.codigo);
        if (l.base + l.iva <= 0 || tasa == tasas.end()) continue;
        double bruto = Round(importe * (l.base + l.iva) / divisor, 2);
        double base = Round(bruto / (1 + Round(tasa->second, 2) / 100), 2);
        double rec = l.rec > 0 ? Round(importe * l.rec / divisor, 2) : 0;
        partes.push_back({l.codigo, base, Round(bruto - base, 2), rec});
    }
    if (partes.empty()) return partes;
    double suma = 0, sumaRec = 0;
    for (const Parte& p : partes) {
        suma += p.base + p.iva;
        sumaRec += p.rec;
    }
    double diferencia = Round(suma - objetivo, 2);
    if (diferencia != 0) partes.front().base = Round(partes.front().base - diferencia, 2);
    auto conRecargo = std::find_if(partes.begin(), partes.end(), [](const Parte& p) { return p.rec != 0; });
    double diferenciaRec = Round(sumaRec - objetivoRec, 2);
    if (diferenciaRec != 0 && conRecargo != partes.end())
        conRecargo->rec = Round(conRecargo->rec - diferenciaRec, 2);
    std::erase_if(partes, vacia);
    return partes;
}

// What is left of each VAT type of the invoice (base, VAT, surcharge in
// cents) after the records written so far; `signo` turns a credit note's
// amounts round. Empty when a record names a type the invoice no longer has.
struct Resto {
    std::int64_t base = 0, iva = 0, rec = 0;
};
std::optional<std::map<std::int64_t, Resto>> restoPorTipo(TMyDataSource& db, std::int64_t asientoFac,
                                                          const std::array<LineaIva, 3>& lineas,
                                                          const std::map<std::int64_t, double>& tasas,
                                                          int signo) {
    std::map<std::int64_t, Resto> resto;
    for (const LineaIva& l : lineas) {
        if (l.base + l.iva <= 0 || !tasas.contains(l.codigo)) continue;
        resto[l.codigo].base += toCents(l.base);
        resto[l.codigo].iva += toCents(l.iva);
        resto[l.codigo].rec += toCents(l.rec);
    }
    for (const Row& r : db.QueryArray(
             "SELECT CodIvaID, ifnull(SUM(BasePago), 0), ifnull(SUM(IvaPago), 0), ifnull(SUM(RecPago), 0) "
             "FROM CriterioCaja WHERE AsientoFac = ? GROUP BY CodIvaID",
             {Value::integer(asientoFac)})) {
        auto it = resto.find(r[0].asInteger());
        if (it == resto.end()) return std::nullopt;
        it->second.base -= signo * toCents(numero(r[1]));
        it->second.iva -= signo * toCents(numero(r[2]));
        it->second.rec -= signo * toCents(numero(r[3]));
    }
    return resto;
}

// The payment that settles the invoice (its parts add up to what is still
// unrecorded) takes what is left of each VAT type, so that an invoice paid in
// parts ends with exactly its bases, VAT and surcharges recorded: the rounding
// of each share alone would leave cents over or short.
void ajustaAlSaldar(std::optional<std::map<std::int64_t, Resto>> resto, std::vector<Parte>& partes) {
    if (!resto) return;  // records of a type the invoice no longer has: leave the shares
    std::int64_t pendiente = 0, pago = 0;
    for (const auto& [codigo, r] : *resto) pendiente += r.base + r.iva + r.rec;
    for (const Parte& p : partes) pago += toCents(p.base) + toCents(p.iva) + toCents(p.rec);
    if (pendiente != pago) return;
    for (auto& [clave, r] : *resto) {
        const auto codigo = clave;  // a name a lambda can capture
        auto p = std::find_if(partes.begin(), partes.end(), [&](const Parte& x) { return x.codigo == codigo; });
        if (p == partes.end()) p = partes.insert(partes.end(), Parte{codigo, 0, 0, 0});
        for (const Parte& x : partes)
            if (x.codigo == codigo) {
                r.base -= toCents(x.base);
                r.iva -= toCents(x.iva);
                r.rec -= toCents(x.rec);
            }
        p->base = fromCents(toCents(p->base) + r.base);
        p->iva = fromCents(toCents(p->iva) + r.iva);
        p->rec = fromCents(toCents(p->rec) + r.rec);
    }
    std::erase_if(partes, vacia);
}

// The bank account of the remittance that holds a line of the payment entry.
std::string cuentaDeRemesa(TMyDataSource& db, std::int64_t asientoPag) {
    Value v = db.QueryValue(
        "SELECT ifnull(b.CodIban, '') || ifnull(b.CodBanco, '') || ifnull(b.CodSuc, '') || ifnull(b.CodDC, '') || "
        "ifnull(b.CodCuenta, '') FROM Apuntes a JOIN Remesas r ON r.RemesaID = a.RemesaID "
        "JOIN Bancos b ON b.Codigo = r.BancoID WHERE a.Asiento = ? ORDER BY a.ID LIMIT 1",
        {Value::integer(asientoPag)}, Value::text(""));
    return v.deref().isText() ? v.deref().asText() : std::string();
}

// Records one payment of a cash-basis invoice or credit note. A credit note
// (every base 0 or less, the first below 0) accrues negative amounts as it is
// paid back; its payment may be given with either sign. An invoice mixing
// signs records nothing.
Resultado grabaPago(TContaServicios& srv, std::int64_t asientoFac, std::int32_t fecPago, double importe,
                    std::int64_t asientoPag, std::string cuenta, bool lTrans) {
    importe = Round(importe, 2);  // a payment is made in cents
    if (importe == 0 || fecPago == kEmptyDay || fromDayNumber(fecPago).year < srv.Periodo())
        return Resultado::NadaQueGrabar;
    bool nada = false;
    bool ok = srv.Escribe(
        titulo(), lTrans,
        [&](TMyDataSource& db) {
            Row f = db.QueryRow(
                "SELECT CriterioCaja, FPagoID, CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2, "
                "CodIva3, Base3, Iva3, Rec3, (SELECT ifnull(SUM(r.CuotaIrpf), 0) FROM Retenciones r "
                "WHERE r.Asiento = Facturas.Asiento) FROM Facturas WHERE Asiento = ?",
                {Value::integer(asientoFac)});
            const bool factura = !f.empty() && numero(f[3]) > 0 && numero(f[7]) >= 0 && numero(f[11]) >= 0;
            const bool abono = !f.empty() && numero(f[3]) < 0 && numero(f[7]) <= 0 && numero(f[11]) <= 0;
            if (!(factura || abono) || !f[0].deref().asLogical() || (factura && importe < 0)) {
                nada = true;
                return false;
            }
            const int signo = abono ? -1 : 1;
            auto firmado = [signo](double v) { return Value::number(v == 0 ? 0.0 : signo * v); };
            std::array<LineaIva, 3> lineas;
            std::int64_t totalCentimos = 0;
            for (int n = 0; n < 3; ++n) {
                lineas[n] = {f[2 + 4 * n].asInteger(), signo * numero(f[3 + 4 * n]), signo * numero(f[4 + 4 * n]),
                             signo * numero(f[5 + 4 * n])};
                totalCentimos += toCents(lineas[n].base) + toCents(lineas[n].iva) + toCents(lineas[n].rec);
            }
            std::map<std::int64_t, double> tasas;
            for (const Row& t : db.QueryArray("SELECT Codigo, Iva FROM TiposIva WHERE Codigo IN (?, ?, ?)",
                                              {Value::integer(lineas[0].codigo), Value::integer(lineas[1].codigo),
                                               Value::integer(lineas[2].codigo)}))
                tasas[t[0].asInteger()] = numero(t[1]);

            std::int64_t pagoCentimos = toCents(importe < 0 ? -importe : importe);
            // The amount withheld is paid to the tax agency on the other
            // party's behalf when the net is paid: a payment that settles the
            // net settles the whole invoice.
            const std::int64_t retenido = toCents(signo * numero(f[14]));
            if (retenido > 0) {
                std::int64_t pagado = signo * toCents(numero(db.QueryValue(
                                                  "SELECT ifnull(SUM(BasePago + IvaPago + RecPago), 0) FROM "
                                                  "CriterioCaja WHERE AsientoFac = ?",
                                                  {Value::integer(asientoFac)}, Value::number(0))));
                const std::int64_t resto = totalCentimos - pagado;
                if (pagoCentimos >= resto - retenido && pagoCentimos < resto) pagoCentimos = resto;
            }

            // What is recorded already (the year-end deemed payment of an
            // invoice still unpaid among it) is not recorded again: a payment
            // beyond what is left records what is left, and none when nothing is.
            const std::int64_t pendiente =
                totalCentimos - signo * toCents(numero(db.QueryValue("SELECT ifnull(SUM(BasePago + IvaPago + "
                                                                     "RecPago), 0) FROM CriterioCaja WHERE "
                                                                     "AsientoFac = ?",
                                                                     {Value::integer(asientoFac)}, Value::number(0))));
            if (pendiente <= 0) {
                nada = true;
                return false;
            }
            pagoCentimos = std::min(pagoCentimos, pendiente);
            const auto resto = restoPorTipo(db, asientoFac, lineas, tasas, signo);
            std::vector<Parte> partes = reparte(lineas, fromCents(pagoCentimos), tasas);
            if (partes.empty()) {
                nada = true;
                return false;
            }
            ajustaAlSaldar(resto, partes);
            if (cuenta.empty() && asientoPag != 0) cuenta = cuentaDeRemesa(db, asientoPag);
            for (const Parte& p : partes)
                db.Execute(
                    "INSERT INTO CriterioCaja (AsientoFac, AsientoPag, CodIvaID, FPagoID, CuentaBancaria, FecPago, "
                    "BasePago, IvaPago, RecPago) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    Params{Value::integer(asientoFac), Value::integer(asientoPag), Value::integer(p.codigo),
                           Value::integer(f[1].asInteger()), Value::text(cuenta), fecha(fecPago),
                           firmado(p.base), firmado(p.iva), firmado(p.rec)});
            return true;
        },
        true);
    if (ok) return Resultado::Grabado;
    return nada ? Resultado::NadaQueGrabar : Resultado::Error;
}

// The surcharge of records written by hand follows their base: the invoice's
// surcharge of the type in proportion to the base, and the last record of a
// type whose bases are all recorded takes what is left of it. (The upgrade of
// older company files fills the column the same way.)
void recargosDesdeFactura(TMyDataSource& db, std::int64_t asientoFac) {
    auto deLaFactura = [](const char* col) {
        std::string s;
        for (char n : {'1', '2', '3'})
            s += std::string(s.empty() ? "" : " + ") + "CASE WHEN f.CodIva" + n + " = CriterioCaja.CodIvaID THEN f." +
                 col + n + " ELSE 0 END";
        return "(" + s + ")";
    };
    const std::string base = deLaFactura("Base"), rec = deLaFactura("Rec");
    const std::string grupo =
        "FROM CriterioCaja o WHERE o.AsientoFac = CriterioCaja.AsientoFac AND o.CodIvaID = CriterioCaja.CodIvaID";
    db.Execute("UPDATE CriterioCaja SET RecPago = ifnull((SELECT round(CriterioCaja.BasePago * " + rec + " / nullif(" +
                   base + ", 0), 2) FROM Facturas f WHERE f.Asiento = CriterioCaja.AsientoFac), 0) "
                   "WHERE AsientoFac = ?",
               Params{Value::integer(asientoFac)});
    db.Execute("UPDATE CriterioCaja SET RecPago = (SELECT round(" + rec + " - (SELECT ifnull(sum(o.RecPago), 0) " +
                   grupo + " AND o.CriterioCajaID <> CriterioCaja.CriterioCajaID), 2) FROM Facturas f "
                   "WHERE f.Asiento = CriterioCaja.AsientoFac) WHERE AsientoFac = ? AND CriterioCajaID = "
                   "(SELECT max(o.CriterioCajaID) " + grupo + ") AND EXISTS (SELECT 1 FROM Facturas f "
                   "WHERE f.Asiento = CriterioCaja.AsientoFac AND " + rec + " <> 0 AND round(" + base +
                   ", 2) = (SELECT round(sum(o.BasePago), 2) " + grupo + "))",
               Params{Value::integer(asientoFac)});
}

// A payment as a list of the invoice's payments holds it.
struct PagoCaja {
    std::int64_t asientoPag = 0, codIva = 0, fpago = 0;
    std::string cuenta, cheque;
    std::int32_t fecha = kEmptyDay;
    std::int64_t base = 0, iva = 0;  // cents
    bool operator==(const PagoCaja&) const = default;
};
using PagosCaja = std::map<std::int64_t, PagoCaja>;  // by CriterioCajaID

const char* const kColumnasPago = "CriterioCajaID, AsientoPag, CodIvaID, FPagoID, CuentaBancaria, ChequeBancario, "
                                  "FecPago, BasePago, IvaPago";

// Every payment of the invoice as stored now.
PagosCaja pagosGuardados(TMyDataSource& db, std::int64_t asientoFac) {
    PagosCaja out;
    const std::string sql = std::string("SELECT ") + kColumnasPago + " FROM CriterioCaja WHERE AsientoFac = ?";
    for (const Row& r : db.QueryArray(sql, {Value::integer(asientoFac)}))
        out[r[0].deref().asInteger()] = {r[1].deref().asInteger(), r[2].deref().asInteger(), r[3].deref().asInteger(),
                                         texto(r[4]),             texto(r[5]),             r[6].deref().asDay(),
                                         toCents(numero(r[7])),   toCents(numero(r[8]))};
    return out;
}

// The payments each list was read with, by list: its save writes what the
// list changed since then, and leaves what another program recorded.
class PagosLeidos : public DataSetObserver {
public:
    static PagosLeidos& todos() {
        static PagosLeidos* p = new PagosLeidos;  // lives as long as any list may
        return *p;
    }
    void recuerda(DataSet& ds, std::int64_t factura, PagosCaja pagos) {
        ds.addObserver(this);
        leidos_[&ds] = {factura, std::move(pagos)};
    }
    const PagosCaja* de(const DataSet& ds, std::int64_t factura) const {
        auto it = leidos_.find(&ds);
        return it == leidos_.end() || it->second.first != factura ? nullptr : &it->second.second;
    }
    void dataSetDestroyed(DataSet& ds) override { leidos_.erase(&ds); }

private:
    std::map<const DataSet*, std::pair<std::int64_t, PagosCaja>> leidos_;
};

// "El pago por criterio de caja de 20-05-2024 (base 100,00)".
std::string pagoVisible(const PagoCaja& p) {
    return "El pago por criterio de caja de " + formatDate(p.fecha) + " (base " + importeVisible(p.base) + ")";
}

}  // namespace

std::string pagosDeMas(TMyDataSource& db, std::int64_t asientoFac) {
    const Row r = db.QueryRow(
        "SELECT f.Tipo, f.NumDoc, COUNT(c.CriterioCajaID), IFNULL(SUM(CAST(ROUND(c.BasePago * 100) AS INTEGER) + "
        "CAST(ROUND(c.IvaPago * 100) AS INTEGER) + CAST(ROUND(c.RecPago * 100) AS INTEGER)), 0), "
        "CAST(ROUND(f.Base1 * 100) AS INTEGER) + CAST(ROUND(f.Base2 * 100) AS INTEGER) + CAST(ROUND(f.Base3 * 100) "
        "AS INTEGER) + CAST(ROUND(f.Iva1 * 100) AS INTEGER) + CAST(ROUND(f.Iva2 * 100) AS INTEGER) + "
        "CAST(ROUND(f.Iva3 * 100) AS INTEGER) + CAST(ROUND(f.Rec1 * 100) AS INTEGER) + CAST(ROUND(f.Rec2 * 100) AS "
        "INTEGER) + CAST(ROUND(f.Rec3 * 100) AS INTEGER) FROM Facturas f JOIN CriterioCaja c ON c.AsientoFac = "
        "f.Asiento WHERE f.Asiento = ? GROUP BY f.Asiento",
        {Value::integer(asientoFac)});
    if (r.empty()) return {};
    const std::int64_t pagado = std::llabs(r[3].deref().asInteger()), total = std::llabs(r[4].deref().asInteger());
    if (pagado <= total + r[2].deref().asInteger()) return {};
    return ansi(u8"Los pagos por criterio de caja de la factura ") + r[1].deref().asText() + " (asiento " +
           std::to_string(asientoFac) + ") suman " + importe(pagado) + ansi(u8", más que su total ") +
           importe(total) + ansi(u8": corrija o suprima antes sus pagos.");
}

// Recording and deleting payments -----------------------------------------------

TContaServicios::ResultadoCaja TContaServicios::NuevoCriterioCaja(std::int64_t asientoFac, std::int32_t fecPago,
                                                                  double importe, std::int64_t asientoPag,
                                                                  std::string cuentaBancaria, bool lTrans) {
    return grabaPago(*this, asientoFac, fecPago, importe, asientoPag, std::move(cuentaBancaria), lTrans);
}

bool TContaServicios::BorraCriterioCaja(std::int64_t asiento, bool lFactura) {
    if (asiento == 0) return false;
    return Escribe(
        titulo(), true,
        [&](TMyDataSource& db) {
            db.Execute(lFactura ? "DELETE FROM CriterioCaja WHERE AsientoFac = ?"
                                : "DELETE FROM CriterioCaja WHERE AsientoPag = ?",
                       Params{Value::integer(asiento)});
            return true;
        },
        true);
}

bool TContaServicios::DatasetCriterioCaja(DataSet& ds, std::int64_t asientoFac, bool lGrabar) {
    if (!lGrabar) {
        TMyDataSource& db = conexion(oDSEmpresa_.get());
        ds.SetName("DatasetCriterioCaja");
        const Rows filas =
            db.QueryArray("SELECT c.CriterioCajaID, c.AsientoFac, c.AsientoPag, c.FecPago, c.BasePago, "
                          "c.IvaPago, c.CodIvaID, c.FPagoID, c.CuentaBancaria, c.ChequeBancario, t.Nombre, "
                          "p.Nombre, c.RecPago FROM CriterioCaja c JOIN TiposIva t ON t.Codigo = c.CodIvaID "
                          "JOIN FormasDePago p ON p.FPagoID = c.FPagoID WHERE c.AsientoFac = ? "
                          "ORDER BY c.FecPago, c.CriterioCajaID",
                          {Value::integer(asientoFac)});
        // What the list shows, as its save will compare it.
        PagosCaja leidos;
        const PagosCaja guardados = pagosGuardados(db, asientoFac);
        for (const Row& r : filas)
            if (auto g = guardados.find(r[0].deref().asInteger()); g != guardados.end()) leidos.insert(*g);
        llenaEnOrden(ds,
                     {num("CriterioCajaID", 10), num("AsientoFac", 10), num("AsientoPag", 10), dat("FecPago"),
                      num("BasePago", 15, 2), num("IvaPago", 15, 2), num("CodIvaID", 10), num("FPagoID", 10),
                      txt("CuentaBancaria", 28), txt("ChequeBancario", 28), txt("IvaDes", 40), txt("FpaDes", 20),
                      num("RecPago", 15, 2)},
                     filas);
        PagosLeidos::todos().recuerda(ds, asientoFac, std::move(leidos));
        return true;
    }
    cErrorMsg.clear();
    // A row being edited is part of what the user accepted.
    if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Append) ds.Update();
    auto valor = [&ds](long fila, std::string_view campo) {
        int pos = ds.FieldPos(campo);
        return pos > 0 ? ds.viewRow(fila)[pos - 1].deref() : Value();
    };
    auto pagoDe = [&](long i) {
        auto t = [](const Value& v) { return v.isText() ? v.asText() : std::string(); };
        return PagoCaja{valor(i, "AsientoPag").asInteger(),  valor(i, "CodIvaID").asInteger(),
                        valor(i, "FPagoID").asInteger(),     t(valor(i, "CuentaBancaria")),
                        t(valor(i, "ChequeBancario")),       valor(i, "FecPago").asDay(),
                        toCents(numero(valor(i, "BasePago"))), toCents(numero(valor(i, "IvaPago")))};
    };
    auto params = [&](const PagoCaja& p) {
        return Params{Value::integer(p.asientoPag), Value::integer(p.codIva),         Value::integer(p.fpago),
                      Value::text(p.cuenta),        Value::text(p.cheque),            fecha(p.fecha),
                      Value::number(fromCents(p.base)), Value::number(fromCents(p.iva))};
    };
    const Value factura = Value::integer(asientoFac);
    PagosCaja escritos;
    std::vector<std::pair<long, std::int64_t>> nuevos;  // list row, id it was given
    const bool ok = Escribe(
        titulo(), true,
        [&](TMyDataSource& db) {
            // The list writes what it changed since it was read (a list given
            // without being read replaces every payment); a payment another
            // program recorded meanwhile stays, and one it changed or
            // deleted that the list changed too stops the save.
            const PagosCaja guardados = pagosGuardados(db, asientoFac);
            const PagosCaja* leidos = PagosLeidos::todos().de(ds, asientoFac);
            const PagosCaja& antes = leidos ? *leidos : guardados;
            auto cambiado = [&](const PagoCaja& p) {
                cErrorMsg = pagoVisible(p) + ansi(u8" de esta factura ha cambiado desde que se leyó la lista: otro "
                                                  u8"programa lo ha modificado o suprimido. No se ha grabado nada; "
                                                  u8"vuelva a abrir la lista.");
                return false;
            };
            std::map<std::int64_t, long> enLista;
            for (long i = 0; i < ds.viewSize(); ++i)
                if (const std::int64_t id = valor(i, "CriterioCajaID").asInteger(); id != 0) enLista[id] = i;
            for (const auto& [id, p] : antes) {
                if (enLista.count(id)) continue;
                const auto g = guardados.find(id);
                if (g == guardados.end()) continue;  // gone already
                if (!(g->second == p)) return cambiado(p);
                db.Execute("DELETE FROM CriterioCaja WHERE CriterioCajaID = ?", {Value::integer(id)});
            }
            for (long i = 0; i < ds.viewSize(); ++i) {
                const PagoCaja p = pagoDe(i);
                const std::int64_t id = valor(i, "CriterioCajaID").asInteger();
                const auto a = antes.find(id);
                const auto g = guardados.find(id);
                if (id != 0 && a != antes.end() && a->second == p) {
                    if (g != guardados.end()) escritos[id] = g->second;
                    continue;  // not changed here
                }
                if (id != 0 && g != guardados.end()) {
                    if (a != antes.end() && !(g->second == a->second)) return cambiado(a->second);
                    Params v = params(p);
                    v.push_back(Value::integer(id));
                    db.Execute("UPDATE CriterioCaja SET AsientoPag = ?, CodIvaID = ?, FPagoID = ?, CuentaBancaria = ?, "
                               "ChequeBancario = ?, FecPago = ?, BasePago = ?, IvaPago = ? WHERE CriterioCajaID = ?",
                               v);
                    escritos[id] = p;
                    continue;
                }
                if (id != 0 && a != antes.end()) return cambiado(a->second);
                Params v{factura};
                for (Value& x : params(p)) v.push_back(std::move(x));
                db.Execute("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, CodIvaID, FPagoID, CuentaBancaria, "
                           "ChequeBancario, FecPago, BasePago, IvaPago) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           v);
                const std::int64_t nuevo = db.LastInsertRowId();
                nuevos.emplace_back(i, nuevo);
                escritos[nuevo] = p;
            }
            recargosDesdeFactura(db, asientoFac);
            if (std::string m = pagosDeMas(db, asientoFac); !m.empty()) {
                cErrorMsg = m;
                return false;
            }
            return true;
        },
        true);
    if (!ok) return false;
    // The list names its new rows as stored, and is read again as saved.
    if (!nuevos.empty() && ds.FieldPos("CriterioCajaID") > 0) {
        KeepPosition keep(ds);
        for (const auto& [fila, id] : nuevos)
            if (ds.GoTo(fila + 1)) {
                ds.FieldPut("CriterioCajaID", Value::integer(id));
                ds.Update();
            }
    }
    PagosLeidos::todos().recuerda(ds, asientoFac, std::move(escritos));
    return true;
}

// Year-end deemed payments ---------------------------------------------------------

bool TContaServicios::VencidasCriterioCaja(int anio, bool lTrans) {
    int y = anio != 0 ? anio : Periodo();
    std::int32_t fin = dayNumber(y, 12, 31);
    // The VAT of an unpaid cash-basis invoice accrues at the latest on 31
    // December of the year after the operation: the close of y settles the
    // invoices of y - 1 (and credit notes likewise, with negative amounts).
    return Escribe(
        titulo(), lTrans,
        [&](TMyDataSource& db) {
            Rows facturas = db.QueryArray(
                "SELECT f.Asiento, f.Base1 + f.Base2 + f.Base3 + f.Iva1 + f.Iva2 + f.Iva3 + f.Rec1 + f.Rec2 + f.Rec3, "
                "(SELECT ifnull(SUM(c.BasePago + c.IvaPago + c.RecPago), 0) FROM CriterioCaja c "
                "WHERE c.AsientoFac = f.Asiento) "
                "FROM Facturas f WHERE ifnull(f.CriterioCaja, 0) = 1 AND f.Fecha BETWEEN ? AND ? ORDER BY f.Asiento",
                {fecha(dayNumber(y - 1, 1, 1)), fecha(dayNumber(y - 1, 12, 31))});
            for (const Row& f : facturas) {
                double total = numero(f[1]);
                double resto = Round(total - numero(f[2]), 2);
                if (total < 0) resto = -resto;
                if (resto <= 0) continue;
                if (grabaPago(*this, f[0].asInteger(), fin, resto, -1, {}, false) == Resultado::Error) return false;
            }
            return true;
        },
        true);
}

// Lookups ----------------------------------------------------------------------------

bool TContaServicios::ExisteCriterioCajaEnFactura(std::int64_t asiento) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    return !db.QueryRow("SELECT 1 FROM CriterioCaja WHERE AsientoFac = ? LIMIT 1", {Value::integer(asiento)}).empty();
}

bool TContaServicios::ExisteCriterioCajaEnFecha(std::int32_t desde, std::int32_t hasta) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    return !db.QueryRow("SELECT 1 WHERE EXISTS (SELECT 1 FROM Facturas WHERE ifnull(CriterioCaja, 0) = 1 AND "
                        "Fecha BETWEEN ? AND ?) OR EXISTS (SELECT 1 FROM CriterioCaja WHERE FecPago BETWEEN ? AND ?)",
                        {fecha(desde), fecha(hasta), fecha(desde), fecha(hasta)})
                .empty();
}

bool TContaServicios::CriterioCajaEnFactura(std::int64_t asiento) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    Row r = db.QueryRow("SELECT CriterioCaja FROM Facturas WHERE Asiento = ?", {Value::integer(asiento)});
    return !r.empty() && r[0].deref().asLogical();
}

std::pair<double, double> TContaServicios::CriterioCajaSumasEntreFechas(std::int32_t desde, std::int32_t hasta,
                                                                        std::string_view lado, double* base,
                                                                        double* cuota) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    int tipo = upperAscii(lado) == "R" ? 2 : 1;
    Row r = db.QueryRow(
        "SELECT ifnull(SUM(c.BasePago), 0), ifnull(SUM(c.IvaPago), 0) FROM CriterioCaja c "
        "JOIN TiposIva t ON t.Codigo = c.CodIvaID WHERE c.FecPago BETWEEN ? AND ? AND t.Tipo = ?",
        {fecha(desde), fecha(hasta), Value::integer(tipo)});
    std::pair<double, double> sumas{r.empty() ? 0.0 : Round(numero(r[0]), 2), r.empty() ? 0.0 : Round(numero(r[1]), 2)};
    if (base) *base = sumas.first;
    if (cuota) *cuota = sumas.second;
    return sumas;
}

std::pair<double, double> TContaServicios::CriterioCajaFacturasEntreFechas(std::int32_t desde, std::int32_t hasta,
                                                                            std::string_view lado) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    std::int64_t base = 0, cuota = 0;
    for (const Row& r : db.QueryArray("SELECT " + linea("Base") + ", " + linea("Iva") +
                                          ", t.Iva, t.AutoRep FROM Facturas f CROSS JOIN " + kLineas +
                                          " JOIN TiposIva t ON t.Codigo = " + linea("CodIva") +
                                          " WHERE ifnull(f.CriterioCaja, 0) = 1 AND f.Tipo = ? AND "
                                          "f.Fecha BETWEEN ? AND ? AND ifnull(t.EsIgic, 0) = 0",
                                      {Value::text(upperAscii(lado) == "R" ? "R" : "S"), fecha(desde), fecha(hasta)})) {
        const double b = numero(r[0]);
        base += toCents(b);
        cuota += toCents(numero(r[3]) != 0 ? cuotaAutoRep(b, numero(r[2])) : numero(r[1]));
    }
    return {fromCents(base), fromCents(cuota)};
}

Record TContaServicios::GetCriterioCajaInfo(const Value& valor, int tipo) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    const char* columna = tipo == 2 ? "AsientoFac" : tipo == 3 ? "AsientoPag" : "CriterioCajaID";
    return leeRegistro(db, std::string("SELECT * FROM CriterioCaja WHERE ") + columna +
                               " = ? ORDER BY CriterioCajaID LIMIT 1",
                       {valor});
}

}  // namespace tallyra
