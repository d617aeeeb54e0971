// The data of the information returns: operations with third parties above
// the yearly threshold (347), withholdings of payments to individuals (190)
// and the monthly book of invoices (340), taken from the invoices, their VAT
// lines, the withholdings register and the cash-basis payments.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/date.h"
#include "core/round.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;

namespace {

// Operations up to this yearly total per third party are not declared (347).
constexpr std::int64_t kUmbral347Centimos = 300506;

// Rents (payee key "Z") are declared in the 115 and 180; the 190 has no such
// key, and a record with it would be refused.
const std::string kSinAlquileres = "ifnull(t.ClaveIrpf, '') <> 'Z'";

// A line under reverse charge: the invoice's operation key I, or the
// agency's key of its type (received 6; issued 3, which also holds the
// operations not subject by place, kept out of the 347 by their types).
const std::string kInversionSujetoPasivo =
    "(upper(ifnull(f.ClaveOp, '')) = 'I' OR (f.Tipo = 'S' AND i.ClaveHacienda = 6) OR "
    "(f.Tipo = 'R' AND i.ClaveHacienda = 3))";

}  // namespace

std::unique_ptr<DataSet> TContaServicios::Aeat347(int anio) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    const std::string importe = "(" + linea("Base") + " + " + linea("Iva") + " + " + linea("Rec") + ")";
    auto trimestre = [&](int t) {
        return "SUM(CASE WHEN CAST(substr(f.Fecha, 6, 2) AS INTEGER) BETWEEN " + std::to_string(3 * t - 2) + " AND " +
               std::to_string(3 * t) + " THEN " + importe + " ELSE 0 END)";
    };
    // The cash-basis amount is what accrued under the cash basis in the year:
    // the party's cash-basis records (payments, or the deemed payment of the
    // close) dated in it, whatever the date of their invoice.
    const std::string cobradoEnCaja =
        "(SELECT ifnull(SUM(c.BasePago + c.IvaPago + c.RecPago), 0) FROM CriterioCaja c "
        "JOIN Facturas g ON g.Asiento = c.AsientoFac JOIN TiposIva k ON k.Codigo = c.CodIvaID AND k.IncluirEn347 = 1 "
        "WHERE g.Tipo = f.Tipo AND g.Sujeto = f.Sujeto AND ifnull(g.CriterioCaja, 0) = 1 AND c.FecPago BETWEEN ? AND ?)";
    std::string sql = "SELECT f.Tipo, f.Sujeto, t.Nombre, t.Cif, t.Provincia, t.CodPostal, t.CifPais, SUM(" + importe +
                      "), " + trimestre(1) + ", " + trimestre(2) + ", " + trimestre(3) + ", " + trimestre(4) +
                      ", " + cobradoEnCaja + ", MAX(CASE WHEN " + kInversionSujetoPasivo +
                      " THEN 1 ELSE 0 END) FROM Facturas f CROSS JOIN " + kLineas + " JOIN TiposIva i ON i.Codigo = " +
                      linea("CodIva") +
                      " AND i.IncluirEn347 = 1 LEFT JOIN Terceros t ON t.Codigo = f.Sujeto "
                      "WHERE f.Fecha BETWEEN ? AND ? GROUP BY f.Tipo, f.Sujeto ORDER BY f.Tipo, t.Nombre, f.Sujeto";
    const Value primero = fecha(dayNumber(anio, 1, 1)), ultimo = fecha(dayNumber(anio, 12, 31));
    Rows filas = db.QueryArray(sql, {primero, ultimo, primero, ultimo});
    // The threshold compared at the cent: sums of amounts carry binary residue.
    std::erase_if(filas, [](const Row& r) { return std::llround(Round(numero(r[7]), 2) * 100) <= kUmbral347Centimos; });
    auto ds = std::make_unique<DataSet>("Aeat347");
    llenaEnOrden(*ds,
                 {txt("Tipo", 1), num("Sujeto", 10), txt("Nombre", 40), txt("Cif", 20), txt("Provincia", 20),
                  txt("CodPostal", 10), txt("CifPais", 2), num("Total347", 15, 2), num("Total347_1", 15, 2),
                  num("Total347_2", 15, 2), num("Total347_3", 15, 2), num("Total347_4", 15, 2),
                  num("TotalCritCaja", 15, 2), lgc("InvSujPasivo")},
                 std::move(filas));
    return ds;
}

// The totals come from the rows of the recipient records (Aeat190Detalle):
// the withholdings of a third party that no longer exists are in neither.
std::unique_ptr<DataSet> TContaServicios::Aeat190Total(std::int32_t desde, std::int32_t hasta) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    auto ds = std::make_unique<DataSet>("Aeat190Total");
    llenaEnOrden(*ds, {num("Personas", 10), num("Base", 15, 2), num("Cuota", 15, 2)},
                 db.QueryArray("SELECT COUNT(DISTINCT r.Sujeto), ifnull(SUM(r.BaseIrpf), 0), ifnull(SUM(r.CuotaIrpf), 0) "
                               "FROM Retenciones r JOIN Terceros t ON t.Codigo = r.Sujeto "
                               "WHERE r.Tipo = 1 AND r.Fecha BETWEEN ? AND ? AND " + kSinAlquileres,
                               {fecha(desde), fecha(hasta)}));
    return ds;
}

std::unique_ptr<DataSet> TContaServicios::Aeat190Detalle(std::int32_t desde, std::int32_t hasta) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    auto ds = std::make_unique<DataSet>("Aeat190Detalle");
    llenaEnOrden(*ds,
                 {txt("Cif", 20), txt("Nombre", 40), txt("CodPostal", 10), txt("Clave", 1), txt("SubClave", 2),
                  num("Base", 15, 2), num("Cuota", 15, 2)},
                 db.QueryArray(
                     "SELECT t.Cif, t.Nombre, t.CodPostal, t.ClaveIrpf, t.SubClaveIrpf, SUM(r.BaseIrpf), "
                     "SUM(r.CuotaIrpf) FROM Retenciones r JOIN Terceros t ON t.Codigo = r.Sujeto "
                     "WHERE r.Tipo = 1 AND r.Fecha BETWEEN ? AND ? AND " + kSinAlquileres +
                     " GROUP BY r.Sujeto, t.ClaveIrpf, t.SubClaveIrpf ORDER BY t.Nombre, r.Sujeto",
                     {fecha(desde), fecha(hasta)}));
    return ds;
}

std::unique_ptr<DataSet> TContaServicios::Aeat340(int anio, int mes) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    const Value primero = fecha(dayNumber(anio, mes, 1));
    const Value ultimo = fecha(dayNumber(anio, mes, daysInMonth(anio, mes)));
    // A cash-basis invoice is declared in its own month, and again in each
    // month it is paid in, once for every payment date and method; in its own
    // month the payments of that month stand for it. Each row also carries
    // its entry and the reverse-charge marks of its lines, taken off below.
    auto consulta = [](const std::string& pago, const std::string& desde) {
        return "SELECT f.Tipo, f.Fecha, f.FechaOP, f.NumDoc, f.AbonaDoc, f.Base1, f.Base2, f.Base3, f.Iva1, f.Iva2, "
               "f.Iva3, f.Rec1, f.Rec2, f.Rec3, f.CodIva1, f.CodIva2, f.CodIva3, ifnull(f.TiqIni, 0), "
               "ifnull(f.TiqFin, 0), ifnull(f.ClaveOp, ''), i1.EsIgic, i1.Iva, i1.Recargo, i2.Iva, i2.Recargo, "
               "i3.Iva, i3.Recargo, t.Nombre, t.Cif, t.CifPais, t.CifTipo, "
               "CASE WHEN f.Tipo = 'S' AND i1.ClaveHacienda IN (1, 3, 5) THEN 1 ELSE 0 END, 0, f.CriterioCaja, " +
               pago + ", f.Asiento, i1.AutoRep, i2.AutoRep, i3.AutoRep FROM " + desde +
               " JOIN TiposIva i1 ON i1.Codigo = f.CodIva1 AND i1.IncluirEn340 = 1 "
               "LEFT JOIN TiposIva i2 ON i2.Codigo = f.CodIva2 LEFT JOIN TiposIva i3 ON i3.Codigo = f.CodIva3 "
               "LEFT JOIN Terceros t ON t.Codigo = f.Sujeto ";
    };
    const std::string pagadaEnElMes =
        "ifnull(f.CriterioCaja, 0) = 1 AND EXISTS (SELECT 1 FROM CriterioCaja k WHERE k.AsientoFac = f.Asiento AND "
        "k.FecPago BETWEEN ? AND ?)";
    // The payments of the month by invoice, date and method: their base and
    // VAT summed, the account and cheque of the last record of the group.
    std::string sql =
        consulta("NULL, NULL, 0, NULL, NULL, NULL", "Facturas f") + "WHERE f.Fecha BETWEEN ? AND ? AND NOT (" +
        pagadaEnElMes + ") UNION ALL " +
        consulta("c.FecPago, c.FPagoID, c.Importe, u.CuentaBancaria, u.ChequeBancario, p.ClaveHacienda",
                 "(SELECT AsientoFac, FecPago, FPagoID, SUM(BasePago + IvaPago) AS Importe, "
                 "MAX(CriterioCajaID) AS Ultimo FROM CriterioCaja WHERE FecPago BETWEEN ? AND ? "
                 "GROUP BY AsientoFac, FecPago, FPagoID) c "
                 "JOIN Facturas f ON f.Asiento = c.AsientoFac AND ifnull(f.CriterioCaja, 0) = 1") +
        "LEFT JOIN CriterioCaja u ON u.CriterioCajaID = c.Ultimo LEFT JOIN FormasDePago p ON p.FPagoID = c.FPagoID";
    Rows filas = db.QueryArray(sql, {primero, ultimo, primero, ultimo, primero, ultimo});

    constexpr std::size_t kTipo = 0, kBase = 5, kIva = 8, kEsIgic = 20, kPorIva = 21, kNumReg = 32, kFecPago = 34,
                          kFPago = 35, kAsiento = 40, kAutoRep = 41;
    auto verdad = [](const Value& v) {
        const Value& d = v.deref();
        return d.isLogical() ? d.asLogical() : d.isNumber() && d.asNumber() != 0;
    };
    // In entry order; an invoice's payments by date and method.
    std::stable_sort(filas.begin(), filas.end(), [](const Row& a, const Row& b) {
        auto clave = [](const Row& r) {
            return std::tuple(r[kAsiento].asInteger(), texto(r[kFecPago]), r[kFPago].asInteger());
        };
        return clave(a) < clave(b);
    });
    // Register numbers run from 1 in each book: issued VAT, issued IGIC,
    // received VAT, received IGIC.
    std::int64_t contador[2][2] = {{0, 0}, {0, 0}};
    for (Row& r : filas) {
        // The VAT a line charges itself is declared as the returns declare
        // it: its base at its rate (the invoice stores none).
        for (std::size_t n = 0; n < 3; ++n)
            if (verdad(r[kAutoRep + n]))
                r[kIva + n] = Value::number(cuotaAutoRep(numero(r[kBase + n]), numero(r[kPorIva + 2 * n])));
        bool emitida = r[kTipo].deref().asText() == "R";
        r[kNumReg] = Value::integer(++contador[emitida ? 0 : 1][verdad(r[kEsIgic]) ? 1 : 0]);
        r.resize(kAsiento);
    }
    auto ds = std::make_unique<DataSet>("Aeat340");
    llenaEnOrden(
        *ds,
        {txt("Tipo", 1),          dat("Fecha"),          dat("FechaOP"),         txt("Numdoc", 15),
         txt("AbonaDoc", 15),     num("Base1", 15, 2),   num("Base2", 15, 2),    num("Base3", 15, 2),
         num("Iva1", 15, 2),      num("Iva2", 15, 2),    num("Iva3", 15, 2),     num("Rec1", 15, 2),
         num("Rec2", 15, 2),      num("Rec3", 15, 2),    num("CodIva1", 10),     num("CodIva2", 10),
         num("CodIva3", 10),      num("TiqIni", 10),     num("TiqFin", 10),      txt("ClaveOp", 1),
         lgc("EsIgic"),           num("PorIva1", 5, 2),  num("PorRec1", 5, 2),   num("PorIva2", 5, 2),
         num("PorRec2", 5, 2),    num("PorIva3", 5, 2),  num("PorRec3", 5, 2),   txt("Nombre", 40),
         txt("Cif", 20),          txt("CifPais", 2),     num("CifTipo", 10),     num("Esbi", 10),
         num("NumReg", 10),       lgc("CriterioCaja"),   dat("FecPago"),         num("FPagoID", 10),
         num("CCImporte", 15, 2), txt("CuentaBancaria", 28), txt("ChequeBancario", 28), txt("FPagoHacienda", 1)},
        std::move(filas));
    return ds;
}

}  // namespace tallyra
