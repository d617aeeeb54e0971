// The checks of the books (see faltaslibros.h).
#include "services/faltaslibros.h"

#include <cstdio>
#include <cstdlib>

#include "core/date.h"
#include "core/text.h"
#include "services/cierres.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"

namespace tallyra {

using informes::numero;
using informes::texto;

namespace {

// Truncates toward zero, so it expects values the queries have already rounded to whole cents.
std::int64_t centimos(const Value& v) { return static_cast<std::int64_t>(numero(v)); }

// A date as an aggregate gives it back: a date, or its 'YYYY-MM-DD' text.
std::string fechaVisible(const Value& v) {
    const Value& d = v.deref();
    // Text that does not parse as an ISO date is shown as the formatting of kEmptyDay.
    if (d.isText()) return formatDate(parseIso(d.asText()).value_or(kEmptyDay));
    return formatDate(d.asDay());
}

// The monthly sums of the lines in cents, and Saldos as stored, in the
// same shape (rows of zero sums are no balance).
const char* const kSumasMensuales =
    "SELECT Cuenta, CAST(substr(Fecha, 1, 4) AS INTEGER) AS P, CAST(substr(Fecha, 6, 2) AS INTEGER) AS M, Diario, "
    "CAST(round(sum(CASE Tipo WHEN 'D' THEN round(Importe, 2) ELSE 0 END) * 100) AS INTEGER) AS D, "
    "CAST(round(sum(CASE Tipo WHEN 'H' THEN round(Importe, 2) ELSE 0 END) * 100) AS INTEGER) AS H "
    "FROM Apuntes WHERE Fecha IS NOT NULL AND Tipo IN ('D', 'H') GROUP BY 1, 2, 3, 4";
// Same six columns in the same order as kSumasMensuales, so that EXCEPT can compare them row by
// row.
const char* const kSaldosGuardados =
    "SELECT Cuenta, Periodo, Mes, Diario, CAST(round(Debe * 100) AS INTEGER), CAST(round(Haber * 100) AS INTEGER) "
    "FROM Saldos WHERE Debe <> 0 OR Haber <> 0";

void asientosDescuadrados(TMyDataSource& db, std::vector<std::string>& out) {
    // Debit lines add and credit lines subtract their amount in cents, each line rounded on its
    // own. Only entries whose total is not zero come back, in entry order.
    for (const Row& r : db.QueryArray(
             "SELECT Asiento, MIN(Fecha), SUM(CASE Tipo WHEN 'D' THEN 1 WHEN 'H' THEN -1 ELSE 0 END * "
             "ROUND(Importe * 100)) AS S FROM Apuntes GROUP BY Asiento HAVING S <> 0 ORDER BY Asiento")) {
        // A positive sum means the Debe side is larger. For example, Debe 100.00 and Haber 99.50
        // give S = 50, reported as the Debe exceeding the Haber by 50 cents.
        const std::int64_t s = centimos(r[2]);
        out.push_back("El asiento " + std::to_string(r[0].deref().asInteger()) + " (" +
                      fechaVisible(r[1]) + ") no cuadra: el " + (s > 0 ? "Debe" : "Haber") +
                      " supera al " + (s > 0 ? "Haber" : "Debe") + " en " + importeVisible(std::llabs(s)) + ".");
    }
}

void saldosDistintos(TMyDataSource& db, std::vector<std::string>& out) {
    // Takes the keys of computed rows missing from Saldos and of stored rows missing from the
    // sums. A month whose amounts differ shows up on both sides, and UNION keeps it once.
    const std::string distintos = std::string("SELECT Cuenta, P, M, Diario FROM (") + kSumasMensuales + " EXCEPT " +
                                  kSaldosGuardados + ") UNION SELECT Cuenta, Periodo, Mes, Diario FROM (" +
                                  kSaldosGuardados + " EXCEPT " + kSumasMensuales + ") ORDER BY 1, 2, 3, 4";
    for (const Row& r : db.QueryArray(distintos)) {
        char mes[8];
        // The month is zero-padded, so 3 is written "03", followed by the year.
        std::snprintf(mes, sizeof mes, "%02d", static_cast<int>(r[2].deref().asInteger()));
        out.push_back("Los saldos de la cuenta " + texto(r[0]) + " de " + mes + "-" +
                      std::to_string(r[1].deref().asInteger()) + " (diario " + texto(r[3]) +
                      ") no coinciden con sus apuntes.");
    }
}

void facturasYAsientos(TMyDataSource& db, std::vector<std::string>& out) {
    // The invoice's total is what its entry charges the third party (the
    // instalments and the cash part) and the withholding kept.
    for (const Row& r : db.QueryArray(
             "SELECT f.Asiento, f.NumDoc, "
             "ROUND((f.Base1 + f.Base2 + f.Base3 + f.Iva1 + f.Iva2 + f.Iva3 + f.Rec1 + f.Rec2 + f.Rec3) * 100), "
             "(SELECT COUNT(*) FROM Apuntes a WHERE a.Asiento = f.Asiento), "
             "(SELECT IFNULL(SUM(ROUND(a.Importe * 100)), 0) FROM Apuntes a WHERE a.Asiento = f.Asiento AND "
             "a.Cuenta = f.CtaSujeto AND a.Tipo = CASE f.Tipo WHEN 'R' THEN 'D' ELSE 'H' END), "
             "(SELECT IFNULL(SUM(ROUND(t.CuotaIrpf * 100)), 0) FROM Retenciones t WHERE t.Asiento = f.Asiento) "
             "FROM Facturas f WHERE f.Asiento > 0 ORDER BY f.Asiento")) {
        const std::string factura = "La factura " + sqlcond::allTrim(texto(r[1])) + " (asiento " +
                                    std::to_string(r[0].deref().asInteger()) + ")";
        // An invoice whose entry has no lines gets only this sentence, and its totals are not
        // compared.
        if (r[3].deref().asInteger() == 0) {
            out.push_back(factura + " no tiene asiento.");
            continue;
        }
        // The charged amount is the third party's lines on the side the invoice type picks, plus
        // the withholding. For example, a total of 121000 cents against 115000 charged and 6000
        // withheld raises no sentence.
        const std::int64_t total = centimos(r[2]), cargado = centimos(r[4]) + centimos(r[5]);
        if (total != cargado)
            out.push_back(factura + " suma " + importeVisible(total) + " y su asiento carga al tercero " +
                          importeVisible(cargado) + ".");
    }
    // Entries with a line flagged Iva = 1 but no row in Facturas, each named once.
    for (const Row& r : db.QueryArray("SELECT DISTINCT a.Asiento FROM Apuntes a WHERE a.Iva = 1 AND NOT EXISTS "
                                      "(SELECT 1 FROM Facturas f WHERE f.Asiento = a.Asiento) ORDER BY a.Asiento"))
        out.push_back("El asiento " + std::to_string(r[0].deref().asInteger()) +
                      ansi(u8" es de una factura que no está en el registro de facturas."));
}

}  // namespace

std::vector<std::string> faltasDeLosLibros(TMyDataSource& db) {
    // An empty result means no check found a breach.
    std::vector<std::string> out;
    asientosDescuadrados(db, out);
    saldosDistintos(db, out);
    facturasYAsientos(db, out);
    // The sentences keep the order of the checks, so the amortization breaches come last.
    for (std::string& s : cuotasAmortizacionDescuadradas(db)) out.push_back(std::move(s));
    return out;
}

}  // namespace tallyra
