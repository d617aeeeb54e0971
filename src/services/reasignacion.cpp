// Account reassignment across journal lines, invoices and third parties, and
// the remembered account for collection and payment expenses.
#include "core/interaction.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"

namespace tallyra {

using namespace informes;

bool TContaServicios::ReasignaCuenta(std::string_view origen, std::string_view destino, std::int32_t desde,
                                     std::int32_t hasta, bool borraOrigen, bool terceros, int lado, int facturas) {
    cErrorMsg.clear();
    WaitCursor ocupado;
    const std::string titulo = ansi(u8"Reasignación de cuenta contable");
    const std::string o = sqlcond::allTrim(origen), d = sqlcond::allTrim(destino);
    const Value vo = Value::text(o), vd = Value::text(d);
    const Value ini = fecha(desdeOInicio(desde, Periodo())), fin = fecha(hastaOFin(hasta, Periodo()));
    std::string motivo;
    bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        // Moving lines to an account that is not in the chart, or onto
        // themselves, would only lose track of them; lines of an origin
        // missing from the chart are a repair, not a reassignment.
        if (d == o) {
            ShowError(titulo, ansi(u8"La cuenta destino ha de ser distinta de la cuenta origen ") + o);
            return false;
        }
        if (!ExisteCuenta(o)) {
            ShowError(titulo, "No existe la cuenta origen " + o);
            return false;
        }
        if (!ExisteCuenta(d)) {
            ShowError(titulo, "No existe la cuenta destino " + d);
            return false;
        }
        std::string sql = "UPDATE Apuntes SET Cuenta = ? WHERE Cuenta = ? AND Fecha BETWEEN ? AND ?";
        if (lado == 2) sql += " AND Tipo = 'D'";
        if (lado == 3) sql += " AND Tipo = 'H'";
        db.Execute(sql, {vd, vo, ini, fin});

        const char* filtroFacturas = facturas == 2 ? " AND Tipo = 'R'" : facturas == 3 ? " AND Tipo = 'S'" : "";
        for (const char* col : {"CtaSujeto", "TrasCta1", "TrasCta2", "TrasCta3", "CtaDirect"})
            db.Execute(std::string("UPDATE Facturas SET ") + col + " = ? WHERE " + col +
                           " = ? AND Fecha BETWEEN ? AND ?" + filtroFacturas,
                       {vd, vo, ini, fin});

        if (terceros)
            for (const char* col :
                 {"CuentaCliente", "CuentaProveedor", "CuentaSocio", "CuentaContra", "CuentaTrabajador"})
                db.Execute(std::string("UPDATE Terceros SET ") + col + " = ? WHERE " + col + " = ?", {vd, vo});

        // An origin still used outside the range stays; the reassignment commits all the same.
        if (borraOrigen && !BorraCuenta(o, false)) motivo = cErrorMsg;
        return true;
    });
    if (ok) cErrorMsg = motivo;
    return ok;
}

std::string TContaServicios::CuentaGtosCobPag(std::string_view cuenta) {
    const std::string anterior = oRSConfig_.IsOpen() ? texto(oRSConfig_.FieldGet("CtaGtosCobPag")) : std::string();
    const std::string nueva = sqlcond::allTrim(cuenta);
    if (!nueva.empty() && nueva != anterior) {
        bool ok = Escribe("Cuenta de gastos de cobros y pagos", true, [&](TMyDataSource& db) {
            return db.Execute("UPDATE Config SET CtaGtosCobPag = ?", {Value::text(nueva)});
        });
        if (ok) oRSConfig_.Refresh();
    }
    return anterior;
}

// Bank automation rules ------------------------------------------------------------------------

bool TContaServicios::BancosAutoPrioridad(int paso) {
    return Escribe("Cambio de prioridad en automatismos bancarios", true, [&](TMyDataSource& db) {
        // Equal priorities by alias: the renumbering is the same on every run.
        const Rows reglas = db.QueryArray("SELECT Alias FROM BancosAuto ORDER BY Prioridad, Alias");
        std::int64_t n = 0;
        for (const Row& r : reglas)
            db.Execute("UPDATE BancosAuto SET Prioridad = ? WHERE Alias = ?", {Value::integer(++n * paso), r[0]});
        return true;
    });
}

Record TContaServicios::BancosAutoInfo(std::string_view alias) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return {};
    return leeRegistro(*ds, "SELECT * FROM BancosAuto WHERE Alias = ? LIMIT 1", {Value::text(alias)});
}

bool TContaServicios::BancosAutoSetPrioridad(std::string_view alias, int prioridad, bool lTrans) {
    return Escribe("Cambio de prioridad en automatismos bancarios", lTrans, [&](TMyDataSource& db) {
        return db.Execute("UPDATE BancosAuto SET Prioridad = ? WHERE Alias = ?",
                          {Value::integer(prioridad), Value::text(alias)});
    });
}

}  // namespace tallyra
