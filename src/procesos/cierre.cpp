// The year-end processes that post through the entry object: the
// regularization of the open year and its close. Each runs in one
// transaction; the entries join it, so a failure anywhere leaves no entry,
// no cash-basis record and the year as it was (the numbers the entries took
// are never issued again). The undos are in anulacion.cpp.
//
// Balances are taken in whole cents: every difference and every running
// total is exact before it is tested or posted.
#include <cstdlib>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "procesos/procesos.h"
#include "services/cierres.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;
using namespace procesos;

namespace {

const char* const kCrLf2 = "\r\n\r\n";

// One account's balance (debit - credit) from a trial balance row, in cents.
struct SaldoCuenta {
    std::string cuenta;
    std::int64_t saldo;
};

std::vector<SaldoCuenta> saldos(DataSet& balance) {
    std::vector<SaldoCuenta> out;
    for (balance.GoTop(); !balance.Eof(); balance.Skip())
        out.push_back({texto(balance.FieldGet("CUENTA")), toCents(numero(balance.FieldGet("DEBE"))) -
                                                              toCents(numero(balance.FieldGet("HABER")))});
    return out;
}

// The year-end lines are reconciled: nothing is left to match against them.
void punteada(TAsientoContable& a) { a.aApuntes.items().back().items()[linea::PUNTEO] = Value::logical(true); }

std::string anio4(int anio) {
    std::string y = std::to_string(anio);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    return y;
}

}  // namespace

// Regularization ------------------------------------------------------------------------------

bool TContaServicios::Regulariza(std::int32_t fecha, std::string_view cuenta, std::string_view descripcion) {
    const std::string titulo = ansi(u8"Regularización contable");
    if (!empresaAbierta()) {
        ShowError(titulo, "No hay ninguna empresa activa");
        return false;
    }
    const int anio = Periodo();
    // Dated in another year the entry would empty this year's accounts in
    // that year's books.
    if (fecha == kEmptyDay || fromDayNumber(fecha).year != anio) {
        ShowError(titulo, ansi(u8"Fecha fuera de rango: la regularización ha de fecharse dentro del ejercicio ") +
                              anio4(anio));
        return false;
    }
    const bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        // Another program may have closed the year, or undone a close, since.
        if (const std::string cambio = ejercicioCambiado(db, anio); !cambio.empty()) {
            ShowError(titulo, cambio);
            return false;
        }
        // Its balances leave journal "R" out: a second one would post the
        // result again.
        if (!db.QueryRow("SELECT 1 FROM Apuntes WHERE Diario = 'R' AND Fecha BETWEEN ? AND ? LIMIT 1",
                         {informes::fecha(dayNumber(anio, 1, 1)), informes::fecha(dayNumber(anio, 12, 31))})
                 .empty()) {
            ShowError(titulo, ansi(u8"El ejercicio ") + anio4(anio) +
                                  ansi(u8" ya está regularizado. Anule la regularización antes de repetirla."));
            return false;
        }
        auto balance = BalComprobacion(anio, 12, false, true, "6", "7999999999");
        auto a = NuevoAsiento();
        a->cDiario = "R";
        a->dFecha = fecha;
        a->lCheckReten = false;
        const std::string desc(descripcion);
        std::int64_t total = 0;
        for (const SaldoCuenta& s : saldos(*balance)) {
            total += s.saldo;
            if (s.saldo == 0) continue;
            // An account with a balance of the unusual sign gets a negative
            // amount on its usual side.
            const bool gasto = s.cuenta.rfind('6', 0) == 0;
            a->AddLinea({s.cuenta, desc, gasto ? "H" : "D", fromCents(gasto ? s.saldo : -s.saldo)});
        }
        if (total != 0) a->AddLinea({std::string(cuenta), desc, total < 0 ? "H" : "D", fromCents(std::llabs(total))});
        // Nothing to bring to zero: nothing is posted.
        if (a->NumLineas() == 0) return true;
        return grabaEnProceso(*this, *a, titulo);
    });
    oRSConfig_.Refresh();
    return ok;
}

// Close -----------------------------------------------------------------------------------------

bool TContaServicios::Cierra(std::string_view descCierre, std::string_view descApertura) {
    const std::string titulo = "Cierre contable";
    if (!empresaAbierta()) {
        ShowError(titulo, "No hay ninguna empresa activa");
        return false;
    }
    const int anio = Periodo();
    const std::int32_t cierre = dayNumber(anio, 12, 31);
    const std::int32_t apertura = cierre + 1;
    bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        // Closed on the year the file holds open now, or not at all: after
        // another program undid a close this one would close a year without
        // its opening entry (or the year after it).
        if (const std::string cambio = ejercicioCambiado(db, anio); !cambio.empty()) {
            ShowError(titulo, cambio);
            return false;
        }
        // Income and expense accounts would open the next year.
        if (!EjercicioRegularizado()) {
            ShowError(titulo, TextoSinRegularizar());
            return false;
        }
        // Every journal counts: the regularization and any earlier closing lines.
        auto balance = BalComprobacion(anio, 12, false, false);
        const std::vector<SaldoCuenta> cuentas = saldos(*balance);

        auto c = NuevoAsiento();
        c->cDiario = "C";
        c->dFecha = cierre;
        c->lCheckReten = false;
        auto a = NuevoAsiento();
        a->cDiario = "A";
        a->dFecha = apertura;
        a->lCheckReten = false;
        for (const SaldoCuenta& s : cuentas) {
            if (s.saldo == 0) continue;
            const double importe = fromCents(std::llabs(s.saldo));
            c->AddLinea({s.cuenta, std::string(descCierre), s.saldo > 0 ? "H" : "D", importe});
            punteada(*c);
            a->AddLinea({s.cuenta, std::string(descApertura), s.saldo > 0 ? "D" : "H", importe});
            punteada(*a);
        }
        // A year without balances is closed without entries.
        if (c->NumLineas() > 0) {
            if (!grabaEnProceso(*this, *c, titulo, ansi(u8"Grabación de asiento de cierre"))) return false;
            if (!grabaEnProceso(*this, *a, titulo, ansi(u8"Grabación de asiento de apertura"))) return false;
        }
        // What the close wrote, so that undoing it takes away nothing else.
        db.Execute("DELETE FROM Cierres WHERE Periodo = ?", {Value::integer(anio)});
        db.Execute("INSERT INTO Cierres (Periodo, AsientoCierre, AsientoApertura) VALUES (?, ?, ?)",
                   {Value::integer(anio), Value::integer(c->NumLineas() > 0 ? c->nAsiento : 0),
                    Value::integer(c->NumLineas() > 0 ? a->nAsiento : 0)});
        if (!VencidasCriterioCaja(anio, false)) {
            const std::string detalle = connectionErrorText(&db);
            db.ClearErrors();
            ShowError(titulo, ansi(u8"Grabación de vencidas por criterio de caja") +
                                  (detalle.empty() ? std::string() : kCrLf2 + detalle));
            return false;
        }
        // The year's lines as they are closed, before the year closes.
        guardaHuellaCierre(db, anio);
        const int nuevo = anio + 1;
        db.Execute("UPDATE Config SET Periodo = ?, FecRangoIni = ?, FecRangoFin = ?",
                   {Value::integer(nuevo), informes::fecha(dayNumber(nuevo, 1, 1)),
                    informes::fecha(dayNumber(nuevo, 12, 31))});
        return true;
    });
    oRSConfig_.Refresh();
    return ok;
}

}  // namespace tallyra
