// The VAT queries of the data services: the VAT summary per type, the summary
// rows of the tax-return models, the withholdings summary, the VAT book and
// the VAT report, and the rate of a sale priced by the customer's country.
//
// Under the cash-basis regime an invoice's VAT counts when it is paid, so the
// summaries that ask for it leave those invoices out and add the payments of
// the range (CriterioCaja rows) instead.
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;

namespace {

// A logical column stored as 1 is true; anything else is false.
const char* kNoCriterioCaja = "ifnull(f.CriterioCaja, 0) <> 1";

// Tipo 1 selects the "S" invoices; any other value, 0 and 3 included, selects the "R" ones. The
// letter is bound as the value of f.Tipo.
std::string kindOf(int tipo) { return tipo == 1 ? "S" : "R"; }

}  // namespace

// VAT summary per type ----------------------------------------------------------

std::unique_ptr<DataSet> TContaServicios::ResumenIva(std::int32_t desde, std::int32_t hasta, int orden,
                                                     bool criterioCaja) {
    WaitCursor busy;
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    // These two dates fill the BETWEEN of the invoice part of sumandos. The outer query and the
    // reverse-charge query add no placeholders of their own, so this one list serves both.
    Params params{fecha(desde), fecha(hasta)};
    // Each amount says whether a credit note brought it: the invoice's own
    // for its lines, the paid invoice's for a cash-basis payment.
    const std::string abono = "CASE WHEN trim(ifnull(f.AbonaDoc, '')) <> '' THEN 1 ELSE 0 END";
    // Crossing each invoice with kLineas gives three rows per invoice, one per VAT line. All three
    // are summed by CodIva, so a line with an empty code lands in a group that matches no TiposIva
    // row unless a type with that code exists.
    std::string sumandos = "SELECT " + linea("CodIva") + " AS CodIva, " + linea("Base") + " AS Base, " +
                           linea("Iva") + " AS Iva, " + linea("Rec") + " AS Rec, " + abono +
                           " AS Abono FROM Facturas f CROSS JOIN " + kLineas + " WHERE f.Fecha BETWEEN ? AND ?";
    // Under the cash-basis flag, the lines of cash-basis invoices are left out and the payments
    // dated in the range are added instead. UNION ALL keeps two equal payments as two amounts. A
    // payment's credit-note flag comes from the invoice whose Asiento matches AsientoFac.
    if (criterioCaja) {
        sumandos += std::string(" AND ") + kNoCriterioCaja +
                    " UNION ALL SELECT c.CodIvaID, c.BasePago, c.IvaPago, c.RecPago, CASE WHEN EXISTS (SELECT 1 "
                    "FROM Facturas f WHERE f.Asiento = c.AsientoFac AND trim(ifnull(f.AbonaDoc, '')) <> '') THEN 1 "
                    "ELSE 0 END FROM CriterioCaja c WHERE c.FecPago BETWEEN ? AND ?";
        // The payment placeholders come after the invoice ones in the SQL text, so these dates
        // must be appended after the first two.
        params.push_back(fecha(desde));
        params.push_back(fecha(hasta));
    }
    // The LEFT JOIN keeps every type, with 0 amounts when nothing was summed. Abono is 0 or 1, so
    // Abono * Base sums only credit-note amounts. Orden 1 sorts by Clave and any other value by
    // ClaveHacienda. Columns come as 0 Codigo to 11 Rec, then 12 AutoRep, 13 EsIgic and 14 to 16
    // the credit-note sums.
    std::string sql =
        "SELECT t.Codigo, t.Tipo, t.Clave, t.ClaveHacienda, t.Nombre, t.Iva, t.Recargo, t.Deducible, "
        "t.IncluirEn347, ifnull(s.Base, 0), ifnull(s.Iva, 0), ifnull(s.Rec, 0), t.AutoRep, t.EsIgic, "
        "ifnull(s.BaseAbono, 0), ifnull(s.IvaAbono, 0), ifnull(s.RecAbono, 0) "
        "FROM TiposIva t LEFT JOIN (SELECT CodIva, SUM(Base) AS Base, SUM(Iva) AS Iva, SUM(Rec) AS Rec, "
        "SUM(Abono * Base) AS BaseAbono, SUM(Abono * Iva) AS IvaAbono, SUM(Abono * Rec) AS RecAbono FROM (" +
        sumandos + ") AS u GROUP BY CodIva) s ON s.CodIva = t.Codigo ORDER BY t.Tipo, t.Deducible, " +
        (orden == 1 ? "t.Clave" : "t.ClaveHacienda") + ", t.Codigo";
    Rows filas = db.QueryArray(sql, params);
    // The VAT a reverse-charge type declares itself, line by line (or payment
    // by payment) as the returns compute it, so that the sums agree to the cent.
    std::map<std::int64_t, double> autoRep, autoRepAbono;
    // The reverse-charge VAT is computed per line or payment, then summed. For example, two lines
    // of base 0.03 at 21% give 0.0063 each, so 0.01 each and 0.02 in all. Summing first gives 0.06
    // × 0.21 = 0.0126, which is 0.01. A credit-note row adds its quota to both maps.
    for (const Row& r : db.QueryArray("SELECT u.CodIva, u.Base, t.Iva, u.Abono FROM (" + sumandos +
                                          ") AS u JOIN TiposIva t ON t.Codigo = u.CodIva WHERE t.AutoRep <> 0",
                                      params)) {
        const double cuota = cuotaAutoRep(numero(r[1]), numero(r[2]));
        autoRep[r[0].asInteger()] += cuota;
        if (numero(r[3]) != 0) autoRepAbono[r[0].asInteger()] += cuota;
    }
    // A type with no reverse-charge rows gets 0; otherwise its sum is rounded to the cent.
    auto suma = [](const std::map<std::int64_t, double>& m, std::int64_t codigo) {
        auto it = m.find(codigo);
        return Value::number(it == m.end() ? 0 : Round(it->second, 2));
    };
    // The insert must come before the push_back. Inserting at 13 shifts EsIgic and the three
    // credit-note sums one place right, making 18 columns. The push_back then puts AUTOABONO last,
    // giving the 19 columns of the fields below.
    for (Row& r : filas) {
        const std::int64_t codigo = r[0].asInteger();
        // CUOTAAUTO stays beside AUTOREP, where it always was.
        r.insert(r.begin() + 13, suma(autoRep, codigo));
        r.push_back(suma(autoRepAbono, codigo));
    }
    auto ds = std::make_unique<DataSet>("ResumenIva");
    llenaEnOrden(*ds,
                 {num("CODIGO", 10), num("TIPO", 10), num("CLAVE", 10), num("CLAVEHACIENDA", 10), txt("NOMBRE", 40),
                  num("IVA", 5, 2), num("RECARGO", 5, 2), lgc("DEDUCIBLE"), lgc("INCLUIREN347"), num("BASE", 15, 2),
                  num("CUOTAIVA", 15, 2), num("CUOTAREC", 15, 2), lgc("AUTOREP"), num("CUOTAAUTO", 15, 2),
                  lgc("ESIGIC"), num("BASEABONO", 15, 2), num("IVAABONO", 15, 2), num("RECABONO", 15, 2),
                  num("AUTOABONO", 15, 2)},
                 std::move(filas));
    return ds;
}

// Summary rows of the tax-return models ---------------------------------------------

namespace {

// The parts of a TiposIva row that decide a summary row, keyed by Codigo in AcumuladorAeat.
struct TipoIva {
    int tipo = 0;
    int clave = 0;  // the agency's key
    double iva = 0, recargo = 0;
    bool deducible = false, autoRep = false;
    bool igic = false;  // the Canary Islands' tax: no VAT model takes it
};

// Accumulates the contributions into rows kept in the order of their first one.
class AcumuladorAeat {
public:
    explicit AcumuladorAeat(std::map<std::int64_t, TipoIva> tipos) : tipos_(std::move(tipos)) {}

    // Codes missing from the table, such as an empty line's code, add nothing. The rate rounded to
    // the cent is used both as the row's key and to compute a reverse-charge quota, replacing the
    // invoice's own quota for those types.
    void iva(const std::string& kind, std::int64_t codigo, double base, double cuota) {
        auto t = tipos_.find(codigo);
        if (t == tipos_.end()) return;
        double porcen = Round(t->second.iva, 2);
        // A reverse-charge type carries no VAT on the invoice; the return declares it.
        if (t->second.autoRep) cuota = cuotaAutoRep(base, porcen);
        Fila& f = fila(kind, t->second, porcen, false);
        f.base += base;
        f.cuota += cuota;
    }

    // The row is found or created before the zero test. A known type therefore always gets its
    // surcharge row, with zeros when the line has no surcharge, and the base counts only where the
    // surcharge quota is not 0.
    void recargo(const std::string& kind, std::int64_t codigo, double base, double cuota) {
        auto t = tipos_.find(codigo);
        if (t == tipos_.end()) return;
        Fila& f = fila(kind, t->second, Round(t->second.recargo, 2), true);
        if (cuota == 0) return;
        f.base += base;
        f.cuota += cuota;
    }

    // Points into tipos_, so the pointer is valid while the accumulator lives; nullptr for an
    // unknown code.
    const TipoIva* tipo(std::int64_t codigo) const {
        auto t = tipos_.find(codigo);
        return t == tipos_.end() ? nullptr : &t->second;
    }

    // Amounts are summed in full precision and rounded to the cent only here, one AddRow per row
    // in the order of first contribution.
    void vuelca(DataSet& ds) const {
        for (const Fila& f : filas_)
            ds.AddRow({Value::text(f.kind), Value::integer(f.clave), Value::number(f.porcen),
                       Value::number(Round(f.base, 2)), Value::number(Round(f.cuota, 2)), Value::logical(f.recargo),
                       Value::logical(f.deduc), Value::logical(f.autoRep), Value::logical(f.igic)});
        ds.GoTop();
    }

private:
    // One output row: its key parts plus the running base and quota.
    struct Fila {
        std::string kind;
        int clave = 0;
        double porcen = 0;
        bool recargo = false, deduc = false, autoRep = false, igic = false;
        double base = 0, cuota = 0;
    };
    using Clave = std::tuple<std::string, int, std::int64_t, bool, bool, bool, bool>;

    // The key holds the rate in hundredths (21.00 gives 2100), so equal rates group however they
    // were typed. A new key is indexed at the current size of filas_, the position its row takes.
    // The reference returned is invalidated by the next push_back, so each caller uses it before
    // any further call.
    Fila& fila(const std::string& kind, const TipoIva& t, double porcen, bool recargo) {
        Clave k{kind, t.clave, std::llround(porcen * 100), recargo, t.deducible, t.autoRep, t.igic};
        auto [it, nueva] = indice_.try_emplace(k, filas_.size());
        if (nueva) filas_.push_back({kind, t.clave, porcen, recargo, t.deducible, t.autoRep, t.igic});
        return filas_[it->second];
    }

    std::map<std::int64_t, TipoIva> tipos_;
    std::vector<Fila> filas_;
    // Key to position in filas_; filas_ keeps the output order.
    std::map<Clave, std::size_t> indice_;
};

}  // namespace

// Rows are accumulated from the types table, then the invoices of the range outside the cash-basis
// regime, then the cash-basis payments of the range. The accumulator holds all the rows until they
// are written out.
std::unique_ptr<DataSet> TContaServicios::ResumenIvaAeat(std::int32_t desde, std::int32_t hasta) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    std::map<std::int64_t, TipoIva> tipos;
    // The braces follow TipoIva's member order: tipo, clave, iva, recargo, deducible, autoRep,
    // igic.
    for (const Row& r :
         db.QueryArray("SELECT Codigo, Tipo, ClaveHacienda, Iva, Recargo, Deducible, AutoRep, EsIgic FROM TiposIva"))
        tipos[r[0].asInteger()] = {static_cast<int>(r[1].asInteger()), static_cast<int>(r[2].asInteger()),
                                   numero(r[3]),
                                   numero(r[4]),
                                   r[5].asLogical(),
                                   r[6].asLogical(),
                                   r[7].asLogical()};
    AcumuladorAeat acum(std::move(tipos));

    // ORDER BY rowid fixes the order in which rows first appear, and so the output order.
    std::string facturas =
        "SELECT Tipo, CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2, CodIva3, Base3, Iva3, Rec3 "
        "FROM Facturas f WHERE Fecha BETWEEN ? AND ? AND " + std::string(kNoCriterioCaja) + " ORDER BY rowid";
    for (const Row& r : db.QueryArray(facturas, {fecha(desde), fecha(hasta)})) {
        std::string kind = r[0].deref().asText();
        // Line n reads columns 1+4n to 4+4n. For n = 1 that is CodIva2 at 5, Base2 at 6, Iva2 at 7
        // and Rec2 at 8.
        for (int n = 0; n < 3; ++n) {
            std::int64_t codigo = r[1 + 4 * n].asInteger();
            double base = numero(r[2 + 4 * n]);
            acum.iva(kind, codigo, base, numero(r[3 + 4 * n]));
            acum.recargo(kind, codigo, base, numero(r[4 + 4 * n]));
        }
    }
    std::string pagos =
        "SELECT CodIvaID, BasePago, IvaPago, RecPago FROM CriterioCaja WHERE FecPago BETWEEN ? AND ? "
        "ORDER BY CriterioCajaID";
    for (const Row& r : db.QueryArray(pagos, {fecha(desde), fecha(hasta)})) {
        std::int64_t codigo = r[0].asInteger();
        const TipoIva* t = acum.tipo(codigo);
        // A payment takes its kind from its type: "S" for Tipo 1, "R" otherwise or for an unknown
        // code, which iva then ignores.
        const std::string kind = t && t->tipo == 1 ? "S" : "R";
        acum.iva(kind, codigo, numero(r[1]), numero(r[2]));
        // Unlike invoice lines, a payment without a surcharge creates no surcharge row.
        if (numero(r[3]) != 0) acum.recargo(kind, codigo, numero(r[1]), numero(r[3]));
    }

    auto ds = std::make_unique<DataSet>("ResumenIvaAeat");
    // Passing no rows only gives the data set its structure; vuelca adds the rows and leaves it on
    // the first one.
    llenaEnOrden(*ds,
                 {txt("TIPO", 1), num("CLAVE", 2), num("PORCEN", 5, 2), num("BASE", 15, 2), num("CUOTA", 15, 2),
                  lgc("RECARGO"), lgc("DEDUC"), lgc("AUTOREP"), lgc("ESIGIC")},
                 {});
    acum.vuelca(*ds);
    return ds;
}

std::unique_ptr<DataSet> TContaServicios::ResumenRetenAeat(std::int32_t desde, std::int32_t hasta) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    auto ds = std::make_unique<DataSet>("ResumenRetenAeat");
    // Rows are grouped by r.Sujeto. The Perceptor text is the trimmed, upper-cased tax id, so
    // codes 7 and 9 with tax id " b123 " both show "B123". A party with no tax id shows "#" and
    // its code, such as "#42". The inner join drops retentions whose Sujeto has no Terceros row.
    llenaEnOrden(*ds,
                 {num("Tipo", 10), txt("Clave", 1), txt("SubClave", 2), num("Base", 15, 2), num("Cuota", 15, 2),
                  txt("Perceptor", 20)},
                 // The payee is the person: two third parties of one tax id are one.
                 db.QueryArray("SELECT r.Tipo, t.ClaveIrpf, t.SubClaveIrpf, SUM(r.BaseIrpf), SUM(r.CuotaIrpf), "
                               "CASE WHEN trim(ifnull(t.Cif, '')) = '' THEN '#' || r.Sujeto "
                               "ELSE upper(trim(t.Cif)) END "
                               "FROM Retenciones r JOIN Terceros t ON t.Codigo = r.Sujeto "
                               "WHERE r.Fecha BETWEEN ? AND ? "
                               "GROUP BY r.Tipo, t.ClaveIrpf, t.SubClaveIrpf, r.Sujeto "
                               "ORDER BY r.Tipo, t.ClaveIrpf, t.SubClaveIrpf, r.Sujeto",
                               {fecha(desde), fecha(hasta)}));
    return ds;
}

// VAT book and VAT report -------------------------------------------------------------

namespace {

// The invoices of the VAT book: of the kind, dated in the range (or, with
// the cash-basis flag, paid in it), in the third-party range.
std::string seleccionLibroIva(int tipo, std::int32_t desde, std::int32_t hasta, const Value& terIni,
                              const Value& terFin, bool criterioCaja, Params& params) {
    // The list is replaced, not appended to. Placeholders run in this order: kind, dates, payment
    // dates under the flag, then the third-party bounds filtroTerceros adds. With the flag, an
    // invoice dated outside the range but paid inside it is also selected.
    params = {Value::text(kindOf(tipo)), fecha(desde), fecha(hasta)};
    std::string where = "f.Tipo = ? AND (f.Fecha BETWEEN ? AND ?";
    if (criterioCaja) {
        where += " OR f.Asiento IN (SELECT AsientoFac FROM CriterioCaja WHERE FecPago BETWEEN ? AND ?)";
        params.push_back(fecha(desde));
        params.push_back(fecha(hasta));
    }
    where += ")";
    filtroTerceros(where, params, "f.Sujeto", terIni, terFin);
    return where;
}

}  // namespace

std::unique_ptr<DataSet> TContaServicios::ListadoCriterioCaja(int tipo, std::int32_t desde, std::int32_t hasta,
                                                              const Value& terIni, const Value& terFin,
                                                              bool criterioCaja) {
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    Params params;
    // The invoices are those of seleccionLibroIva. All their payments are listed, not only those
    // dated in the range. The inner joins leave out payments whose VAT type or payment form has no
    // row.
    std::string where = seleccionLibroIva(tipo, desde, hasta, terIni, terFin, criterioCaja, params);
    auto ds = std::make_unique<DataSet>("ListadoCriterioCaja");
    llenaEnOrden(*ds,
                 {num("AsientoFac", 10), num("AsientoPag", 10), dat("FecPago"), num("BasePago", 15, 2),
                  num("IvaPago", 15, 2), txt("CuentaBancaria", 28), txt("FpaDes", 20), num("CodIva", 10),
                  num("RecPago", 15, 2)},
                 db.QueryArray("SELECT c.AsientoFac, c.AsientoPag, c.FecPago, c.BasePago, c.IvaPago, "
                               "c.CuentaBancaria, p.Nombre, c.CodIvaID, c.RecPago FROM Facturas f "
                               "JOIN CriterioCaja c ON c.AsientoFac = f.Asiento "
                               "JOIN TiposIva t ON t.Codigo = c.CodIvaID "
                               "JOIN FormasDePago p ON p.FPagoID = c.FPagoID "
                               "WHERE f.CriterioCaja <> 0 AND " + where +
                                   " ORDER BY c.AsientoFac, c.FecPago, c.CriterioCajaID",
                               params));
    return ds;
}

std::unique_ptr<DataSet> TContaServicios::ListadoIva(int tipo, std::int32_t desde, std::int32_t hasta,
                                                     const Value& terIni, const Value& terFin, int orden,
                                                     bool criterioCaja) {
    WaitCursor busy;
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    Params params;
    // Orden 1 to 3 picks the order; any other value adds no ORDER BY, so the row order is whatever
    // the database gives. Each selected invoice is one row, with NULL third-party fields when
    // Terceros has no matching row.
    std::string where = seleccionLibroIva(tipo, desde, hasta, terIni, terFin, criterioCaja, params);
    const char* orderBy = orden == 1   ? " ORDER BY f.Fecha, f.rowid"
                          : orden == 2 ? " ORDER BY f.Sujeto, f.Fecha, f.rowid"
                          : orden == 3 ? " ORDER BY f.rowid"
                                       : "";
    std::string sql =
        "SELECT f.Asiento, f.Fecha, f.NumDoc, f.AbonaDoc, f.Sujeto, f.CtaSujeto, f.Concepto, "
        "f.CodIva1, f.Base1, f.Iva1, f.Rec1, f.CodIva2, f.Base2, f.Iva2, f.Rec2, f.CodIva3, f.Base3, f.Iva3, f.Rec3, "
        "f.CriterioCaja, t.Nombre, t.Cif, t.CifPais FROM Facturas f LEFT JOIN Terceros t ON t.Codigo = f.Sujeto "
        "WHERE " + where + orderBy;
    auto ds = std::make_unique<DataSet>("ListadoIva");
    llenaEnOrden(*ds,
                 {num("ASIENTO", 10), dat("FECHA"), txt("NUMDOC", 15), txt("ABONADOC", 15), num("SUJETO", 10),
                  txt("CTASUJETO", 10), txt("CONCEPTO", 60), num("CODIVA1", 10), num("BASE1", 13, 2),
                  num("IVA1", 13, 2), num("REC1", 13, 2), num("CODIVA2", 10), num("BASE2", 13, 2),
                  num("IVA2", 13, 2), num("REC2", 13, 2), num("CODIVA3", 10), num("BASE3", 13, 2),
                  num("IVA3", 13, 2), num("REC3", 13, 2), lgc("CRITCAJA"), txt("TERNOM", 60), txt("TERCIF", 10),
                  txt("TERPAIS", 2)},
                 db.QueryArray(sql, params));
    return ds;
}

std::unique_ptr<DataSet> TContaServicios::InformeIva(int tipo, std::int32_t desde, std::int32_t hasta,
                                                     const Value& terIni, const Value& terFin, int claveIni,
                                                     int claveFin, int claveHacIni, int claveHacFin, int orden,
                                                     bool soloFechas) {
    WaitCursor busy;
    TMyDataSource& db = conexion(oDSEmpresa_.get());
    const std::string codIva = linea("CodIva");
    Params params{Value::text(kindOf(tipo)), fecha(desde), fecha(hasta)};
    // One row per VAT line whose code is above 0. Unlike the cash-basis flag, soloFechas set
    // leaves out the invoices paid in the range, and soloFechas clear adds them.
    std::string where = "f.Tipo = ? AND " + codIva + " > 0 AND (f.Fecha BETWEEN ? AND ?";
    if (!soloFechas) {
        where += " OR f.Asiento IN (SELECT AsientoFac FROM CriterioCaja WHERE FecPago BETWEEN ? AND ?)";
        params.push_back(fecha(desde));
        params.push_back(fecha(hasta));
    }
    where += ")";
    filtroTerceros(where, params, "f.Sujeto", terIni, terFin);
    // The full range 0 to 9 adds no filter. Any narrower range, such as 2 to 9, binds both ends.
    // Because the filter tests i.Clave, lines whose code matches no type drop out once it is
    // applied.
    if (claveIni > 0 || claveFin < 9) {
        where += " AND i.Clave BETWEEN ? AND ?";
        params.push_back(Value::integer(claveIni));
        params.push_back(Value::integer(claveFin));
    }
    // The same rule for ClaveHacienda; its placeholders follow the Clave ones in both the text and
    // params.
    if (claveHacIni > 0 || claveHacFin < 9) {
        where += " AND i.ClaveHacienda BETWEEN ? AND ?";
        params.push_back(Value::integer(claveHacIni));
        params.push_back(Value::integer(claveHacFin));
    }
    // Every line is a row of its own: two equal lines of one invoice are both
    // amounts of the period.
    const char* orderBy = orden == 1   ? " ORDER BY f.Fecha, f.Asiento, l.n"
                          : orden == 2 ? " ORDER BY f.Sujeto, f.Fecha, f.Asiento, l.n"
                          : orden == 3 ? " ORDER BY i.Clave, f.Fecha, f.Asiento, l.n"
                          : orden == 4 ? " ORDER BY i.ClaveHacienda, f.Fecha, f.Asiento, l.n"
                                       : " ORDER BY f.rowid, l.n";
    std::string sql = "SELECT f.Fecha, f.Sujeto, f.NumDoc, f.Concepto, f.CriterioCaja, f.Asiento, " + codIva + ", " +
                      linea("Base") + ", " + linea("Iva") + ", " + linea("Rec") +
                      ", t.Nombre, t.Cif, t.CifPais, i.Clave, i.ClaveHacienda, i.Iva, i.Recargo, i.Nombre, i.AutoRep, "
                      "i.OnLine FROM Facturas f CROSS JOIN " + kLineas +
                      " LEFT JOIN Terceros t ON t.Codigo = f.Sujeto LEFT JOIN TiposIva i ON i.Codigo = " + codIva +
                      " WHERE " + where + orderBy;
    auto ds = std::make_unique<DataSet>("InformeIva");
    llenaEnOrden(*ds,
                 {dat("Fecha"), num("Sujeto", 10), txt("Numdoc", 15), txt("Concepto", 60), lgc("CritCaja"),
                  num("Asiento", 10), num("CodIva", 10), num("Base", 15, 2), num("Iva", 15, 2), num("Rec", 15, 2),
                  txt("Ternom", 40), txt("TerCif", 20), txt("TerPais", 2), num("Clave", 10),
                  num("ClaveHacienda", 10), num("IvaPor", 5, 2), num("IvaRec", 5, 2), txt("IvaNom", 40),
                  lgc("AutoRep"), {"IvaOnLine", 'M', 0, 0}},
                 db.QueryArray(sql, params));
    return ds;
}

// Rate of a sale priced by the customer's country ----------------------------------------

namespace {

// Spaces and tabs are stripped at both ends, and a carriage return only at the end, so lines
// ending in CR LF compare cleanly.
std::string_view recorta(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A rate as typed ("20", "25,5", "5.2"); nothing when it is not a number.
std::optional<double> tasa(std::string_view s) {
    std::string t(recorta(s));
    if (t.empty()) return std::nullopt;
    // A comma becomes a point, so "25,5" reads as 25.5.
    for (char& c : t)
        if (c == ',') c = '.';
    char* fin = nullptr;
    double n = std::strtod(t.c_str(), &fin);
    // Trailing text is refused, so "5.2%" gives nothing. "inf" and "nan", which strtod accepts,
    // are refused by the finiteness test.
    if (fin != t.c_str() + t.size() || !std::isfinite(n)) return std::nullopt;
    return n;
}

}  // namespace

// Each line is country;rate[;surcharge]. The first line whose trimmed, upper-cased country matches
// and whose rate reads wins. Lines without ";" are skipped, and so is a matching line with an
// unreadable rate, so "FR;x\nFR;20,5;1" gives 20.5 and 1. An absent or unreadable surcharge is 0.
std::optional<TasasPais> tasasOnLine(std::string_view online, std::string_view pais) {
    const std::string buscado = upperAscii(recorta(pais));
    while (!online.empty()) {
        std::size_t fin = online.find('\n');
        std::string_view linea = online.substr(0, fin);
        // The last line may lack a newline; npos then empties what is left to read.
        online = fin == std::string_view::npos ? std::string_view() : online.substr(fin + 1);
        std::size_t sep = linea.find(';');
        if (sep == std::string_view::npos || upperAscii(recorta(linea.substr(0, sep))) != buscado) continue;
        std::string_view resto = linea.substr(sep + 1);
        std::size_t sep2 = resto.find(';');
        std::optional<double> iva = tasa(resto.substr(0, sep2));
        if (!iva) continue;
        TasasPais t;
        t.iva = *iva;
        // Everything after the second ";" is read as the surcharge, so "1;x" is unreadable and
        // gives 0.
        if (sep2 != std::string_view::npos) t.recargo = tasa(resto.substr(sep2 + 1)).value_or(0);
        return t;
    }
    return std::nullopt;
}

// The country is upper-cased and trimmed of spaces. The per-country table is read only for a type
// with Tipo 2, ClaveHacienda 5 and a country other than ES; every other case answers the type's
// own Iva and Recargo.
double TContaServicios::GetExCuotaIva(const Record& tipoIva, std::string_view pais, double& recargo) {
    std::string country = upperAscii(pais);
    while (!country.empty() && country.back() == ' ') country.pop_back();
    while (!country.empty() && country.front() == ' ') country.erase(0, 1);
    // A party without a country is Spanish.
    if (country.empty()) country = "ES";
    bool porPais = tipoIva.integer("Tipo") == 2 && tipoIva.integer("ClaveHacienda") == 5 && country != "ES";
    if (!porPais) {
        recargo = numero(tipoIva.FieldGet("Recargo"));
        return numero(tipoIva.FieldGet("Iva"));
    }
    if (std::optional<TasasPais> t = tasasOnLine(tipoIva.text("OnLine"), country)) {
        recargo = t->recargo;
        return t->iva;
    }
    // Only this path sets cErrorMsg. The answer is a rate of 0 and a surcharge of 0, so the
    // message is what tells a failure from a 0% rate.
    cErrorMsg = ansi(u8"No se encontró la cuota de Iva para el pais: ") + country +
                " en el registro de IVA de ID: " + std::to_string(tipoIva.integer("Codigo"));
    recargo = 0;
    return 0;
}

// The same rate with the surcharge discarded.
double TContaServicios::GetExCuotaIva(const Record& tipoIva, std::string_view pais) {
    double recargo = 0;
    return GetExCuotaIva(tipoIva, pais, recargo);
}

}  // namespace tallyra
