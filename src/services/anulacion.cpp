// Undoing the year-end processes: the regularization of the open year and
// the last close. (The processes themselves post through the entry object:
// see cierre.cpp.)
//
// An undo leaves the books as they were before the process: besides the
// entries, it takes away the balance rows that only those entries had filled
// (the triggers leave them with zero sums) and, for the close, the deemed
// cash-basis payments it recorded.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "services/borrado.h"
#include "services/cierres.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;

namespace {

// The balance rows of a journal and year that the deleted entries emptied.
// A row of zero sums adds nothing to any balance, so taking it away changes
// no figure either.
void borraSaldosVacios(TMyDataSource& db, const char* diario, int anio) {
    db.Execute("DELETE FROM Saldos WHERE Diario = ? AND Periodo = ? AND Debe = 0 AND Haber = 0",
               {Value::text(diario), Value::integer(anio)});
}

std::string anio4(int anio) {
    std::string y = std::to_string(anio);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    return y;
}

}  // namespace

bool TContaServicios::AnulaRegul() {
    const std::string titulo = "Borrado del asiento";
    TMyDataSource* ds = empresaAbierta();
    const int anio = ds ? Periodo() : 0;
    const Value desde = fecha(dayNumber(anio, 1, 1)), hasta = fecha(dayNumber(anio, 12, 31));
    const bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        if (const std::string cambio = ejercicioCambiado(db, anio); !cambio.empty()) {
            ShowError(titulo, cambio);
            return false;
        }
        if (db.QueryRow("SELECT 1 FROM Apuntes WHERE Diario = 'R' AND Fecha BETWEEN ? AND ? LIMIT 1", {desde, hasta})
                .empty()) {
            ShowError(titulo, ansi(u8"No hay ninguna regularización del ejercicio ") + anio4(anio) +
                                  " que anular.");
            return false;
        }
        borraAsientos(db, "SELECT DISTINCT Asiento FROM Apuntes WHERE Diario = 'R' AND Fecha BETWEEN ? AND ?",
                      {desde, hasta});
        borraSaldosVacios(db, "R", anio);
        return true;
    });
    oRSConfig_.Refresh();
    return ok;
}

namespace {

// The accounts of groups 6 and 7 whose lines of the year, every journal
// counted (the regularization's too), leave a balance: code and debit minus
// credit in cents, by code. Whatever a regularization left out, or what was
// posted or deleted after it, shows here.
std::vector<std::pair<std::string, std::int64_t>> saldosSinRegularizar(TMyDataSource& db, int anio) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    const Rows filas = db.QueryArray(
        "SELECT Cuenta, SUM(CASE WHEN Tipo = 'D' THEN 1 ELSE -1 END * CAST(ROUND(Importe * 100) AS INTEGER)) AS S "
        "FROM Apuntes WHERE Fecha BETWEEN ? AND ? AND (Cuenta LIKE '6%' OR Cuenta LIKE '7%') GROUP BY Cuenta "
        "HAVING S <> 0 ORDER BY Cuenta",
        {fecha(dayNumber(anio, 1, 1)), fecha(dayNumber(anio, 12, 31))});
    for (const Row& r : filas) out.emplace_back(r[0].deref().asText(), r[1].deref().asInteger());
    return out;
}

bool hayRegularizacion(TMyDataSource& db, int anio) {
    return !db.QueryRow("SELECT 1 FROM Apuntes WHERE Diario = 'R' AND Fecha BETWEEN ? AND ? LIMIT 1",
                        {fecha(dayNumber(anio, 1, 1)), fecha(dayNumber(anio, 12, 31))})
                .empty();
}

}  // namespace

bool TContaServicios::EjercicioRegularizado() {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return false;
    // The balances themselves: an entry of journal "R" proves nothing once
    // the year's income or expenses changed after it.
    return saldosSinRegularizar(*ds, Periodo()).empty();
}

std::string TContaServicios::TextoSinRegularizar() const {
    const int anio = Periodo();
    std::string texto = ansi(u8"El ejercicio ") + anio4(anio) +
                        ansi(u8" no está regularizado: las cuentas de los grupos 6 y 7 tienen saldo.");
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return texto;
    const auto saldos = saldosSinRegularizar(*ds, anio);
    // Enough to find them; the trial balance shows the rest.
    constexpr std::size_t kMaxCuentas = 10;
    if (!saldos.empty()) texto += "\r\n";
    for (std::size_t i = 0; i < saldos.size() && i < kMaxCuentas; ++i) {
        const auto& [cuenta, centimos] = saldos[i];
        texto += "\r\n" + cuenta + (centimos > 0 ? " saldo deudor " : " saldo acreedor ") +
                 importeVisible(std::llabs(centimos));
    }
    if (saldos.size() > kMaxCuentas)
        texto += "\r\ny " + std::to_string(saldos.size() - kMaxCuentas) + ansi(u8" cuentas más");
    if (hayRegularizacion(*ds, anio))
        return texto + "\r\n\r\n" +
               ansi(u8"Los apuntes del ejercicio han cambiado después de su regularización. Anule la "
                    u8"regularización contable y hágala de nuevo antes de cerrar el ejercicio.");
    return texto + "\r\n\r\n" + ansi(u8"Haga la regularización contable antes de cerrar el ejercicio.");
}

bool TContaServicios::AnulaCierre() {
    const std::string titulo = ansi(u8"Anulación cierre");
    TMyDataSource* ds = empresaAbierta();
    if (!ds) {
        ShowError(titulo, "No hay ninguna empresa activa");
        return false;
    }
    const int anio = Periodo();
    const int anterior = anio - 1;
    const Value cierreIni = fecha(dayNumber(anterior, 1, 1)), cierreFin = fecha(dayNumber(anterior, 12, 31));
    const Value aperturaIni = fecha(dayNumber(anio, 1, 1));
    bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        // Undone on the year the file holds open now: after another program
        // undid the close already, this one would undo the year before.
        if (const std::string cambio = ejercicioCambiado(db, anio); !cambio.empty()) {
            ShowError(titulo, cambio);
            return false;
        }
        // The year it closed is open again first: its closing entry and what
        // the close recorded in it can then go (nothing else touches a
        // closed year).
        db.Execute("UPDATE Config SET Periodo = ?, FecRangoIni = ?, FecRangoFin = ?",
                   {Value::integer(anterior), cierreIni, cierreFin});
        const Row registro = db.QueryRow("SELECT AsientoCierre, AsientoApertura FROM Cierres WHERE Periodo = ?",
                                         {Value::integer(anterior)});
        if (!registro.empty()) {
            // Only what the close wrote: an entry typed in those journals stays.
            borraAsientos(db, "?, ?", {registro[0].deref(), registro[1].deref()});
            db.Execute("DELETE FROM Cierres WHERE Periodo = ?", {Value::integer(anterior)});
        } else {
            // A close made before its entries were recorded: without a
            // closing entry of the year before there is no close to undo.
            if (db.QueryRow("SELECT 1 FROM Apuntes WHERE Diario = 'C' AND Fecha BETWEEN ? AND ? LIMIT 1",
                            {cierreIni, cierreFin})
                    .empty()) {
                ShowError(titulo, ansi(u8"No hay ningún cierre del ejercicio ") + anio4(anterior) +
                                      ansi(u8" que anular: el ejercicio activo no cambia."));
                return false;
            }
            // The close dated its opening entry 1 January.
            borraAsientos(db,
                          "SELECT DISTINCT Asiento FROM Apuntes WHERE (Diario = 'A' AND Fecha = ?) OR "
                          "(Diario = 'C' AND Fecha BETWEEN ? AND ?)",
                          {aperturaIni, cierreIni, cierreFin});
        }
        // The deemed payments of the cash-basis invoices that the close
        // recorded on the last day of the year it closed.
        db.Execute("DELETE FROM CriterioCaja WHERE AsientoPag = -1 AND FecPago = ?", {cierreFin});
        borraSaldosVacios(db, "A", anio);
        borraSaldosVacios(db, "C", anterior);
        return true;
    });
    oRSConfig_.Refresh();
    return ok;
}

}  // namespace tallyra
