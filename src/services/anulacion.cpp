// Undoing the year-end processes: the regularization of the open year and
// the last close. (The processes themselves post through the entry object:
// see cierre.cpp.)
//
// An undo leaves the books as they were before the process: besides the
// entries, it takes away the balance rows that only those entries had filled
// (the triggers leave them with zero sums) and, for the close, the deemed
// cash-basis payments it recorded.
#include "core/date.h"
#include "core/text.h"
#include "services/borrado.h"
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
    TMyDataSource* ds = empresaAbierta();
    const int anio = ds ? Periodo() : 0;
    return Escribe("Borrado del asiento", true, [&](TMyDataSource& db) {
        borraAsientos(db, "SELECT DISTINCT Asiento FROM Apuntes WHERE Diario = 'R' AND Fecha BETWEEN ? AND ?",
                      {fecha(dayNumber(anio, 1, 1)), fecha(dayNumber(anio, 12, 31))});
        borraSaldosVacios(db, "R", anio);
        return true;
    });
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
    const Value aperturaIni = fecha(dayNumber(anio, 1, 1)), aperturaFin = fecha(dayNumber(anio, 12, 31));
    bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        // Without a closing entry of the year before there is no close to
        // undo: stepping the year back would take away an opening entry that
        // the user made by hand.
        if (db.QueryRow("SELECT 1 FROM Apuntes WHERE Diario = 'C' AND Fecha BETWEEN ? AND ? LIMIT 1",
                        {cierreIni, cierreFin})
                .empty()) {
            ShowError(titulo, ansi(u8"No hay ningún cierre del ejercicio ") + anio4(anterior) +
                                  ansi(u8" que anular: el ejercicio activo no cambia."));
            return false;
        }
        borraAsientos(db,
                      "SELECT DISTINCT Asiento FROM Apuntes WHERE (Diario = 'A' AND Fecha BETWEEN ? AND ?) OR "
                      "(Diario = 'C' AND Fecha BETWEEN ? AND ?)",
                      {aperturaIni, aperturaFin, cierreIni, cierreFin});
        // The deemed payments of the cash-basis invoices that the close
        // recorded on the last day of the year it closed.
        db.Execute("DELETE FROM CriterioCaja WHERE AsientoPag = -1 AND FecPago = ?", {cierreFin});
        borraSaldosVacios(db, "A", anio);
        borraSaldosVacios(db, "C", anterior);
        db.Execute("UPDATE Config SET Periodo = ?, FecRangoIni = ?, FecRangoFin = ?",
                   {Value::integer(anterior), cierreIni, cierreFin});
        return true;
    });
    oRSConfig_.Refresh();
    return ok;
}

}  // namespace tallyra
