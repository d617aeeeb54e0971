// What the books use (see usos.h).
#include "services/usos.h"

#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

namespace {

// A savepoint of its own around one statement; `deshace` takes it back
// whatever happened, else it is kept when the statement ran.
std::string enPuntoDeGuardado(TMyDataSource& db, std::string_view sql, const Params& p, bool deshace) {
    // A fixed name is enough: the savepoint is opened and closed within this one call.
    static const std::string kNombre = "ReglaDeLosLibros";
    db.Execute("SAVEPOINT " + kNombre);
    // ROLLBACK TO leaves the savepoint on the stack, so it is also released and the caller's
    // transaction is left as it was before the call.
    auto vuelve = [&] {
        db.Execute("ROLLBACK TO SAVEPOINT " + kNombre);
        db.Execute("RELEASE SAVEPOINT " + kNombre);
    };
    try {
        db.Execute(sql, p);
    } catch (const RuntimeError&) {
        // The last recorded error is examined before any other statement runs on the connection.
        const std::string rechazo = rechazoDeRegla(db);
        if (rechazo.empty()) {
            // If the failure is not a refusal by a rule, the undo is attempted, but a failure of
            // the undo is swallowed so that `throw;` rethrows the statement's own error.
            try {
                vuelve();
            } catch (const RuntimeError&) {
            }
            throw;
        }
        // The recorded refusal is cleared, and its sentence is returned instead of being raised.
        db.ClearErrors();
        vuelve();
        return rechazo;
    }
    // If `deshace` is true, even a statement that succeeded is taken back, which makes the call a
    // trial run. If false, releasing the savepoint folds the change into the caller's transaction.
    if (deshace)
        vuelve();
    else
        db.Execute("RELEASE SAVEPOINT " + kNombre);
    return {};
}

}  // namespace

std::string rechazoDeRegla(const TMyDataSource& db) {
    // Only the last recorded error counts. With no errors, or any other kind of error, the result
    // is "".
    if (db.aErrors().empty() || !esRechazoDeRegla(db.aErrors().back())) return {};
    return db.aErrors().back().message;
}

std::string reglaQueRechaza(TMyDataSource& db, std::string_view sql, const Params& p) {
    return enPuntoDeGuardado(db, sql, p, /*deshace=*/true);
}

std::string escribeSiLaReglaDeja(TMyDataSource& db, std::string_view sql, const Params& p) {
    return enPuntoDeGuardado(db, sql, p, /*deshace=*/false);
}

std::int64_t asientosDelDiario(TContaServicios& srv, std::string_view codigo) {
    TMyDataSource* ds = srv.GetDSEmpresa();
    // With no connected company, or when the query fails (its error cleared), the count is 0.
    if (!ds || !ds->lConnected()) return 0;
    try {
        return ds->QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes WHERE Diario = ?", {Value::text(codigo)})
            .deref()
            .asInteger();
    } catch (const RuntimeError&) {
        ds->ClearErrors();
        return 0;
    }
}

std::string diarioUsadoQueFalta(TMyDataSource& db, const std::vector<std::string>& codigos) {
    // Each journal of the catalogue the defaults lack, one seek in
    // Apuntes_Diario (Diario, Fecha) for whether lines use it.
    for (const Row& d : db.QueryArray("SELECT Codigo, Nombre FROM Diarios ORDER BY Codigo")) {
        const std::string codigo = informes::texto(d[0]);
        bool queda = false;
        // A linear scan over the journals that remain; a repeated code does no harm.
        for (const std::string& c : codigos) queda |= c == codigo;
        if (queda) continue;
        const std::int64_t n =
            db.QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes WHERE Diario = ?", {Value::text(codigo)})
                .deref()
                .asInteger();
        // Journals no entry uses are skipped, so the first used journal in Codigo order is
        // reported. For example, with `codigos` {"A"} and entries in B, the sentence reads "El
        // diario B (...) lo usan 2 asientos...".
        if (n == 0) continue;
        const bool uno = n == 1;
        return "El diario " + codigo + " (" + informes::texto(d[1]) + (uno ? ") lo usa " : ") lo usan ") +
               std::to_string(n) +
               ansi(uno ? u8" asiento: no se suprime sin preguntarlo, pues no podría volver a grabarse hasta que el "
                          u8"diario exista de nuevo. Suprímalo antes desde su página si así lo desea."
                        : u8" asientos: no se suprime sin preguntarlo, pues no podrían volver a grabarse hasta que el "
                          u8"diario exista de nuevo. Suprímalo antes desde su página si así lo desea.");
    }
    return {};
}

}  // namespace tallyra
