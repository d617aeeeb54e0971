/*
 * Builds the trial-balance reports in two steps: filasBalanceSumas picks the data-service query
 * that supplies the rows for the chosen kind, and informeBalanceSumas turns those rows into a
 * TReport. The report owns the rows through a shared EstadoBalance whose column positions are
 * looked up by name once. Every column lambda, the row filter and the group key read the row the
 * report is currently on. The debtor and creditor columns both come from the same rounded
 * debit-minus-credit value, and the titles vary by kind, adding a regularisation suffix only for
 * month 12.
 */
#include "reports/balancessumas.h"

#include <algorithm>

#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

const char* const kPicSumas = "@E 99,999,999.99";

// Holds the rows and the field positions found by name; the lambdas capture it by shared pointer,
// so it lives as long as the report keeps them.
struct EstadoBalance {
    explicit EstadoBalance(std::unique_ptr<DataSet> ds) : filas(std::move(ds)) {}
    FilasInforme filas;
    int pCuenta = 0, pNombre = 0, pDebe = 0, pHaber = 0, pSdoAnt = 0;
    // Debit minus credit rounded to two decimals: positive is a debtor balance, negative a
    // creditor one. For example debe 150.00 and haber 200.50 give -50.50, which prints as 50.50
    // under "Sdo. Acreedor" and 0 under "Sdo. Deudor".
    double saldo(std::size_t i) const { return Round(filas.numero(i, pDebe) - filas.numero(i, pHaber), 2); }
};

// " (antes de regularización)" / " (después de regularización)" for December.
std::string sufijoDiciembre(int mes, bool antes) {
    // Any month other than 12 gives an empty string, so the title is left unchanged.
    if (mes != 12) return {};
    return antes ? ansi(u8" (antes de regularización)") : ansi(u8" (después de regularización)");
}

}  // namespace

std::string nombreMes(int mes) {
    static const char* const kMeses[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                         "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    // A month outside 1..12 (0, 13, negative) gives an empty name instead of reading outside the
    // table.
    return mes >= 1 && mes <= 12 ? kMeses[mes - 1] : std::string();
}

std::unique_ptr<DataSet> filasBalanceSumas(TContaServicios& srv, const OpcionesBalanceSumas& o) {
    // Sumas passes the account range and grado, Comprobacion neither of them; Movimientos leaves
    // the switch and uses mesIni and grado but ignores anterior.
    switch (o.tipo) {
    case TipoBalanceSumas::Sumas:
        return srv.BalSumas(o.anio, o.mes, o.anterior, o.antesRegularizacion, o.cuentaIni, o.cuentaFin, o.grado);
    case TipoBalanceSumas::Comprobacion:
        return srv.BalComprobacion(o.anio, o.mes, o.anterior, o.antesRegularizacion);
    case TipoBalanceSumas::Movimientos:
        break;
    }
    // Also reached when tipo holds a value that is none of the three enumerators.
    return srv.BalMovPeriodo(o.anio, o.mesIni, o.mes, o.antesRegularizacion, o.grado);
}

std::unique_ptr<TReport> informeBalanceSumas(std::unique_ptr<DataSet> ds, const OpcionesBalanceSumas& o) {
    // A shared pointer, because each column, filter and group lambda keeps its own copy and the
    // rows must outlive this function.
    auto e = std::make_shared<EstadoBalance>(std::move(ds));
    FilasInforme& f = e->filas;
    e->pCuenta = f.pos("CUENTA");
    e->pNombre = f.pos("NOMBRE");
    e->pDebe = f.pos("DEBE");
    e->pHaber = f.pos("HABER");
    e->pSdoAnt = f.pos("SDOANT");

    const bool movimientos = o.tipo == TipoBalanceSumas::Movimientos;
    const bool comprobacion = o.tipo == TipoBalanceSumas::Comprobacion;
    // The previous-balance column and its part in the row filter apply only to Sumas and
    // Comprobacion, even when o.anterior is set for movements.
    const bool anterior = o.anterior && !movimientos;
    std::string job = comprobacion  ? ansi(u8"Tallyra: Balance de comprobación")
                      : movimientos ? std::string("Tallyra: Balance de movimientos del periodo")
                                    : std::string("Tallyra: Balance de sumas y saldos");
    auto rep = nuevoLibro(o, job);
    TReport& r = *rep;
    r.addHeader(r.ReportHeader(o.anio));
    if (movimientos) {
        r.addTitle(std::string("*** BALANCE DE MOVIMIENTOS DEL PERIODO ***"), 2);
        r.addTitle(std::string(" "), 3);
        r.addTitle("Desde mes " + upperAscii(nombreMes(o.mesIni)) + " hasta mes " + upperAscii(nombreMes(o.mes)) +
                       sufijoDiciembre(o.mes, o.antesRegularizacion),
                   3);
    } else {
        r.addTitle(comprobacion ? ansi(u8"*** BALANCE DE COMPROBACIÓN ***") : std::string("*** BALANCE DE SUMAS Y SALDOS ***"),
                   2);
        r.addTitle(std::string(" "), 3);
        r.addTitle("Hasta mes de " + nombreMes(o.mes) + sufijoDiciembre(o.mes, o.antesRegularizacion), 3);
    }

    // Only the balance and previous-balance columns switch to the Z picture; the debit and credit
    // sums keep kPicSumas.
    const std::string picSaldo = o.sinCeros ? "@EZ 99,999,999.99" : kPicSumas;
    // Captures the report by reference; this stays valid because the TReport is on the heap, owned
    // by rep, which is handed to the caller.
    auto fila = [&r] { return r.currentRow(); };
    r.addColumn({"Cuenta"}, ReportValue([e, fila] { return Value::text(e->filas.texto(fila(), e->pCuenta)); }), {}, 9)
        .align = ReportAlign::Left;
    r.addColumn({"Nombre de la Cuenta"},
                ReportValue([e, fila] { return Value::text(e->filas.texto(fila(), e->pNombre)); }), {}, 40)
        .align = ReportAlign::Left;
    r.addColumn({movimientos ? "Total Debe" : "Acum. Debe"},
                ReportValue([e, fila] { return Value::number(Round(e->filas.numero(fila(), e->pDebe), 2)); }),
                kPicSumas, 10, true)
        .align = ReportAlign::Right;
    r.addColumn({movimientos ? "Total Haber" : "Acum. Haber"},
                ReportValue([e, fila] { return Value::number(Round(e->filas.numero(fila(), e->pHaber), 2)); }),
                kPicSumas, 10, true)
        .align = ReportAlign::Right;
    // Only the positive part goes here; together with the creditor column, at most one of the two
    // is non-zero on any row.
    r.addColumn({"Sdo. Deudor"}, ReportValue([e, fila] {
                    double s = e->saldo(fila());
                    return Value::number(s > 0 ? s : 0.0);
                }),
                picSaldo, 10, true)
        .align = ReportAlign::Right;
    // A creditor balance is shown as the amount it is, in its own column.
    r.addColumn({"Sdo. Acreedor"}, ReportValue([e, fila] {
                    double s = e->saldo(fila());
                    return Value::number(s < 0 ? -s : 0.0);
                }),
                picSaldo, 10, true)
        .align = ReportAlign::Right;
    if (anterior)
        r.addColumn({"Sdo. Anterior"},
                    ReportValue([e, fila] { return Value::number(Round(e->filas.numero(fila(), e->pSdoAnt), 2)); }),
                    picSaldo, 10, true)
            .align = ReportAlign::Right;

    // Movements print every row; the other kinds skip a row whose debit, credit, balance and (when
    // shown) previous balance all round to 0.
    if (!movimientos) {
        // REPFILTERFILAVACIA: a row prints when one of its amounts is not 0.
        r.rowFilter = [e, fila, anterior] {
            std::size_t i = fila();
            return Round(e->filas.numero(i, e->pDebe), 2) != 0 || Round(e->filas.numero(i, e->pHaber), 2) != 0 ||
                   e->saldo(i) != 0 || (anterior && Round(e->filas.numero(i, e->pSdoAnt), 2) != 0);
        };
    }
    // Subtotals group on the first grado-1 characters of the account code; with grado 3 the key of
    // "4300001" is "43". A grado of 1 or less gives no group, and Comprobacion never groups.
    if (!comprobacion && o.subtotal && o.grado > 1) {
        const std::size_t largo = static_cast<std::size_t>(o.grado - 1);
        // substr with a length beyond the code returns the whole code, so short codes form their
        // own group.
        r.addGroup([e, fila, largo] { return Value::text(e->filas.texto(fila(), e->pCuenta).substr(0, largo)); },
                   [](const Value& grupo) { return Value::text("Total grupo " + sqlcond::allTrim(grupo.asText()) + " ..."); });
    }
    // The row count comes from the rows the report copied, so the report walks every one of them.
    r.setRows(f.size());
    return rep;
}

}  // namespace tallyra
