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

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;
using Resultado = TContaServicios::ResultadoCaja;

namespace {

std::string titulo() { return ansi(u8"Grabación de pagos por criterio de caja"); }

struct LineaIva {
    std::int64_t codigo = 0;
    double base = 0, iva = 0;
};

struct Parte {
    std::int64_t codigo = 0;
    double base = 0, iva = 0;
};

// The split of a payment over the invoice's VAT lines. Each line takes the
// share of its base + VAT in the invoice (T, the bases and VAT amounts), and
// its part is split into base and VAT at its type's rate. The surcharges are
// paid with the invoice but are neither base nor VAT: a payment that includes
// them (`recargos` above 0) counts only for its base + VAT part, so that the
// whole invoice paid records exactly its bases and VAT. The cents left by the
// rounding go to the first base. A line whose part comes to nothing (its share
// of a small payment rounds to 0.00) has no record.
std::vector<Parte> reparte(const std::array<LineaIva, 3>& lineas, double recargos, double importe,
                           const std::map<std::int64_t, double>& tasas) {
    double total = 0;
    for (const LineaIva& l : lineas) total += l.base + l.iva;
    std::vector<Parte> partes;
    if (total <= 0) return partes;
    double divisor = total + (recargos > 0 ? recargos : 0);
    double objetivo = Round(importe * total / divisor, 2);
    for (const LineaIva& l : lineas) {
        auto tasa = tasas.find(l.codigo);
        if (l.base + l.iva <= 0 || tasa == tasas.end()) continue;
        double bruto = Round(importe * (l.base + l.iva) / divisor, 2);
        double base = Round(bruto / (1 + Round(tasa->second, 2) / 100), 2);
        partes.push_back({l.codigo, base, Round(bruto - base, 2)});
    }
    if (partes.empty()) return partes;
    double suma = 0;
    for (const Parte& p : partes) suma += p.base + p.iva;
    double diferencia = Round(suma - objetivo, 2);
    if (diferencia != 0) partes.front().base = Round(partes.front().base - diferencia, 2);
    std::erase_if(partes, [](const Parte& p) { return p.base == 0 && p.iva == 0; });
    return partes;
}

// The payment that settles the invoice (its parts add up to what is still
// unrecorded) takes what is left of each VAT type, so that an invoice paid in
// parts ends with exactly its bases and VAT recorded: the rounding of each
// share alone would leave cents over or short.
void ajustaAlSaldar(TMyDataSource& db, std::int64_t asientoFac, const std::array<LineaIva, 3>& lineas,
                    const std::map<std::int64_t, double>& tasas, std::vector<Parte>& partes) {
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> resto;  // type: base, VAT in cents
    for (const LineaIva& l : lineas) {
        if (l.base + l.iva <= 0 || !tasas.contains(l.codigo)) continue;
        resto[l.codigo].first += toCents(l.base);
        resto[l.codigo].second += toCents(l.iva);
    }
    for (const Row& r : db.QueryArray(
             "SELECT CodIvaID, ifnull(SUM(BasePago), 0), ifnull(SUM(IvaPago), 0) FROM CriterioCaja "
             "WHERE AsientoFac = ? GROUP BY CodIvaID",
             {Value::integer(asientoFac)})) {
        auto it = resto.find(r[0].asInteger());
        if (it == resto.end()) return;  // records of a type the invoice no longer has: leave the shares
        it->second.first -= toCents(numero(r[1]));
        it->second.second -= toCents(numero(r[2]));
    }
    std::int64_t pendiente = 0, pago = 0;
    for (const auto& [codigo, r] : resto) pendiente += r.first + r.second;
    for (const Parte& p : partes) pago += toCents(p.base) + toCents(p.iva);
    if (pendiente != pago) return;
    for (auto& [clave, r] : resto) {
        const auto codigo = clave;  // a name a lambda can capture
        auto p = std::find_if(partes.begin(), partes.end(), [&](const Parte& x) { return x.codigo == codigo; });
        if (p == partes.end()) p = partes.insert(partes.end(), Parte{codigo, 0, 0});
        for (const Parte& x : partes)
            if (x.codigo == codigo) {
                r.first -= toCents(x.base);
                r.second -= toCents(x.iva);
            }
        p->base = fromCents(toCents(p->base) + r.first);
        p->iva = fromCents(toCents(p->iva) + r.second);
    }
    std::erase_if(partes, [](const Parte& p) { return p.base == 0 && p.iva == 0; });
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

// Records one payment. `sinRecargo`: the amount is already a part of the
// bases and VAT (the year-end remainder), not a payment of the invoice total.
Resultado grabaPago(TContaServicios& srv, std::int64_t asientoFac, std::int32_t fecPago, double importe,
                    std::int64_t asientoPag, std::string cuenta, bool lTrans, bool sinRecargo) {
    importe = Round(importe, 2);  // a payment is made in cents
    if (importe <= 0 || fecPago == kEmptyDay || fromDayNumber(fecPago).year < srv.Periodo())
        return Resultado::NadaQueGrabar;
    bool nada = false;
    bool ok = srv.Escribe(
        titulo(), lTrans,
        [&](TMyDataSource& db) {
            Row f = db.QueryRow(
                "SELECT CriterioCaja, FPagoID, CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2, "
                "CodIva3, Base3, Iva3, Rec3 FROM Facturas WHERE Asiento = ?",
                {Value::integer(asientoFac)});
            if (f.empty() || !f[0].deref().asLogical() || numero(f[3]) <= 0 || numero(f[7]) < 0 ||
                numero(f[11]) < 0) {
                nada = true;
                return false;
            }
            std::array<LineaIva, 3> lineas;
            double recargos = 0;
            for (int n = 0; n < 3; ++n) {
                lineas[n] = {f[2 + 4 * n].asInteger(), numero(f[3 + 4 * n]), numero(f[4 + 4 * n])};
                recargos += numero(f[5 + 4 * n]);
            }
            std::map<std::int64_t, double> tasas;
            for (const Row& t : db.QueryArray("SELECT Codigo, Iva FROM TiposIva WHERE Codigo IN (?, ?, ?)",
                                              {Value::integer(lineas[0].codigo), Value::integer(lineas[1].codigo),
                                               Value::integer(lineas[2].codigo)}))
                tasas[t[0].asInteger()] = numero(t[1]);
            std::vector<Parte> partes = reparte(lineas, sinRecargo ? 0 : recargos, importe, tasas);
            if (partes.empty()) {
                nada = true;
                return false;
            }
            ajustaAlSaldar(db, asientoFac, lineas, tasas, partes);
            if (cuenta.empty() && asientoPag != 0) cuenta = cuentaDeRemesa(db, asientoPag);
            for (const Parte& p : partes)
                db.Execute(
                    "INSERT INTO CriterioCaja (AsientoFac, AsientoPag, CodIvaID, FPagoID, CuentaBancaria, FecPago, "
                    "BasePago, IvaPago) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    Params{Value::integer(asientoFac), Value::integer(asientoPag), Value::integer(p.codigo),
                           Value::integer(f[1].asInteger()), Value::text(cuenta), fecha(fecPago),
                           Value::number(p.base), Value::number(p.iva)});
            return true;
        },
        true);
    if (ok) return Resultado::Grabado;
    return nada ? Resultado::NadaQueGrabar : Resultado::Error;
}

}  // namespace

// Recording and deleting payments -----------------------------------------------

TContaServicios::ResultadoCaja TContaServicios::NuevoCriterioCaja(std::int64_t asientoFac, std::int32_t fecPago,
                                                                  double importe, std::int64_t asientoPag,
                                                                  std::string cuentaBancaria, bool lTrans) {
    return grabaPago(*this, asientoFac, fecPago, importe, asientoPag, std::move(cuentaBancaria), lTrans, false);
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
        llenaEnOrden(ds,
                     {num("CriterioCajaID", 10), num("AsientoFac", 10), num("AsientoPag", 10), dat("FecPago"),
                      num("BasePago", 15, 2), num("IvaPago", 15, 2), num("CodIvaID", 10), num("FPagoID", 10),
                      txt("CuentaBancaria", 28), txt("ChequeBancario", 28), txt("IvaDes", 40), txt("FpaDes", 20)},
                     db.QueryArray("SELECT c.CriterioCajaID, c.AsientoFac, c.AsientoPag, c.FecPago, c.BasePago, "
                                   "c.IvaPago, c.CodIvaID, c.FPagoID, c.CuentaBancaria, c.ChequeBancario, t.Nombre, "
                                   "p.Nombre FROM CriterioCaja c JOIN TiposIva t ON t.Codigo = c.CodIvaID "
                                   "JOIN FormasDePago p ON p.FPagoID = c.FPagoID WHERE c.AsientoFac = ? "
                                   "ORDER BY c.FecPago, c.CriterioCajaID",
                                   {Value::integer(asientoFac)}));
        return true;
    }
    // A row being edited is part of what the user accepted.
    if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Append) ds.Update();
    auto valor = [&ds](long fila, std::string_view campo) {
        int pos = ds.FieldPos(campo);
        return pos > 0 ? ds.viewRow(fila)[pos - 1].deref() : Value();
    };
    auto texto = [](const Value& v) { return Value::text(v.isText() ? v.asText() : std::string()); };
    return Escribe(
        titulo(), true,
        [&](TMyDataSource& db) {
            db.Execute("DELETE FROM CriterioCaja WHERE AsientoFac = ?", Params{Value::integer(asientoFac)});
            for (long i = 0; i < ds.viewSize(); ++i)
                db.Execute(
                    "INSERT INTO CriterioCaja (AsientoFac, AsientoPag, CodIvaID, FPagoID, CuentaBancaria, "
                    "ChequeBancario, FecPago, BasePago, IvaPago) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    Params{Value::integer(asientoFac), Value::integer(valor(i, "AsientoPag").asInteger()),
                           Value::integer(valor(i, "CodIvaID").asInteger()),
                           Value::integer(valor(i, "FPagoID").asInteger()), texto(valor(i, "CuentaBancaria")),
                           texto(valor(i, "ChequeBancario")), fecha(valor(i, "FecPago").asDay()),
                           Value::number(Round(numero(valor(i, "BasePago")), 2)),
                           Value::number(Round(numero(valor(i, "IvaPago")), 2))});
            return true;
        },
        true);
}

// Year-end deemed payments ---------------------------------------------------------

bool TContaServicios::VencidasCriterioCaja(int anio, bool lTrans) {
    int y = anio != 0 ? anio : Periodo();
    std::int32_t fin = dayNumber(y, 12, 31);
    // The VAT of an unpaid cash-basis invoice accrues at the latest on 31
    // December of the year after the operation: the close of y settles the
    // invoices of y - 1. The remainder counts bases and VAT, as the records do.
    return Escribe(
        titulo(), lTrans,
        [&](TMyDataSource& db) {
            Rows facturas = db.QueryArray(
                "SELECT f.Asiento, f.Base1 + f.Base2 + f.Base3 + f.Iva1 + f.Iva2 + f.Iva3, "
                "(SELECT ifnull(SUM(c.BasePago + c.IvaPago), 0) FROM CriterioCaja c WHERE c.AsientoFac = f.Asiento) "
                "FROM Facturas f WHERE ifnull(f.CriterioCaja, 0) = 1 AND f.Fecha BETWEEN ? AND ? ORDER BY f.Asiento",
                {fecha(dayNumber(y - 1, 1, 1)), fecha(dayNumber(y - 1, 12, 31))});
            for (const Row& f : facturas) {
                double resto = Round(numero(f[1]) - numero(f[2]), 2);
                if (resto <= 0) continue;
                if (grabaPago(*this, f[0].asInteger(), fin, resto, -1, {}, false, true) == Resultado::Error)
                    return false;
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

Record TContaServicios::GetCriterioCajaInfo(const Value& valor, int tipo) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    const char* columna = tipo == 2 ? "AsientoFac" : tipo == 3 ? "AsientoPag" : "CriterioCajaID";
    return leeRegistro(db, std::string("SELECT * FROM CriterioCaja WHERE ") + columna +
                               " = ? ORDER BY CriterioCajaID LIMIT 1",
                       {valor});
}

}  // namespace tallyra
