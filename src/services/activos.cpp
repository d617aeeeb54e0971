// Fixed assets in the data services: the amortization tables' rows, the
// undo of the year's amortization entries, the deletion of assets and the
// asset data sets. (The posting of the year's entries goes through the entry
// object: see procesosasientos.cpp.)
#include <map>
#include <set>

#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;

namespace {

// An empty entry column of a table row: nil, 0 or a blank text.
bool sinAsiento(const Value& v) {
    const Value& d = v.deref();
    if (d.isNumber()) return d.asInteger() == 0;
    if (d.isText()) return d.asText().find_first_not_of(' ') == std::string::npos;
    return d.isNil();
}

}  // namespace

bool TContaServicios::ActivoAnulaDotEj() {
    return Escribe(ansi(u8"Anular amortización del ejercicio en curso"), true, [&](TMyDataSource& db) {
        const Rows filas = db.QueryArray("SELECT Id, Asiento FROM ActivosApuntes WHERE Periodo = ? AND Asiento > 0",
                                         {Value::integer(Periodo())});
        for (const Row& r : filas) {
            // The deletion has shown its own reason when it fails.
            if (!BorraAsiento(r[1].deref().asInteger(), false)) return false;
            db.Execute("UPDATE ActivosApuntes SET Asiento = 0 WHERE Id = ?", {r[0]});
        }
        return true;
    });
}

bool TContaServicios::ActivoUtilizado(std::int64_t activo, int anio) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return false;
    std::string sql = "SELECT 1 FROM ActivosApuntes WHERE Activo = ? AND Asiento > 0";
    Params p{Value::integer(activo)};
    if (anio != 0) {
        sql += " AND Periodo = ?";
        p.push_back(Value::integer(anio));
    }
    return !ds->QueryRow(sql + " LIMIT 1", p).empty();
}

bool TContaServicios::BorraActivo(std::int64_t activo, bool lTrans) {
    return Escribe(
        "Borrado de activo", lTrans,
        [&](TMyDataSource& db) {
            if (ActivoUtilizado(activo)) return false;  // posted rows: refused without a message
            db.Execute("DELETE FROM ActivosApuntes WHERE Activo = ?", {Value::integer(activo)});
            return db.Execute("DELETE FROM Activos WHERE Id = ?", {Value::integer(activo)});
        },
        /*silencioso=*/true);
}

bool TContaServicios::BorraActivoApunte(std::int64_t id, bool lTrans) {
    return Escribe("Borra apunte de activo", lTrans, [&](TMyDataSource& db) {
        return db.Execute("DELETE FROM ActivosApuntes WHERE Id = ?", {Value::integer(id)});
    });
}

namespace {

std::int64_t asientoDe(const Value& v) { return sinAsiento(v) ? 0 : v.deref().asInteger(); }

// Why the asset's stored rows are no longer those the table was read with:
// a row the table holds (by its id) gone, or posted or unposted since, or a
// posted row the table does not hold. The table's unposted rows may differ
// as they like: they replace the stored ones. Empty when nothing changed.
std::string cambiadaDesdeCarga(TMyDataSource& db, DataSet& tabla, std::int64_t activo) {
    struct Guardada {
        std::int64_t asiento, periodo, centimos;
    };
    std::map<std::int64_t, Guardada> guardadas;
    for (const Row& r : db.QueryArray(
             "SELECT Id, IFNULL(Asiento, 0), Periodo, ROUND(Importe * 100) FROM ActivosApuntes WHERE Activo = ?",
             {Value::integer(activo)}))
        guardadas[r[0].deref().asInteger()] = {r[1].deref().asInteger(), r[2].deref().asInteger(),
                                               static_cast<std::int64_t>(numero(r[3]))};
    std::set<std::int64_t> enTabla;
    std::string motivo;
    auto cuota = [](std::int64_t periodo) { return "la cuota de " + std::to_string(periodo); };
    for (long i = 0; i < tabla.viewSize() && motivo.empty(); ++i) {
        const DataSet::Row& f = tabla.viewRow(i);
        auto campo = [&](const char* nombre) { return f[static_cast<std::size_t>(tabla.FieldPos(nombre) - 1)]; };
        const std::int64_t id = campo("ID").deref().asInteger();
        if (id == 0) continue;
        enTabla.insert(id);
        const std::int64_t asiento = asientoDe(campo("ASIENTO"));
        const std::int64_t periodo = campo("PERIODO").deref().asInteger();
        const auto g = guardadas.find(id);
        if (g == guardadas.end())
            motivo = cuota(periodo) + ansi(u8" ya no está guardada como se leyó");
        else if (g->second.asiento != asiento)
            motivo = cuota(periodo) +
                     (g->second.asiento != 0
                          ? ansi(u8" se ha contabilizado en el asiento ") + std::to_string(g->second.asiento)
                          : ansi(u8" ha dejado de estar contabilizada en el asiento ") + std::to_string(asiento));
        else if (asiento != 0 && (g->second.periodo != periodo ||
                                  g->second.centimos != toCents(numero(campo("IMPORTE")))))
            motivo = cuota(periodo) + " contabilizada ha cambiado";
    }
    for (const auto& [id, g] : guardadas)
        if (motivo.empty() && g.asiento != 0 && !enTabla.count(id))
            motivo = cuota(g.periodo) + ansi(u8" se ha contabilizado en el asiento ") + std::to_string(g.asiento);
    if (motivo.empty()) return {};
    return ansi(u8"La tabla de amortización del activo ") + std::to_string(activo) +
           ansi(u8" ha cambiado desde que se abrió (otro programa u otra ventana): ") + motivo +
           ansi(u8". No se ha grabado: vuelva a abrir el activo.");
}

}  // namespace

bool TContaServicios::ActualizaActivosDetalle(DataSet& tabla, std::int64_t activo, bool lTrans) {
    const Value id = Value::integer(activo);
    const std::string titulo = ansi(u8"Actualización del detalle de activo");
    if (tabla.State() == DataSetState::Edit || tabla.State() == DataSetState::Append) tabla.Update();
    return Escribe(titulo, lTrans, [&](TMyDataSource& db) {
        // Rows another program posted or unposted since the table was read
        // would come back unposted (the year amortized twice) or be lost.
        if (const std::string cambio = cambiadaDesdeCarga(db, tabla, activo); !cambio.empty()) {
            ShowError(titulo, cambio);
            return false;
        }
        db.Execute("DELETE FROM ActivosApuntes WHERE Activo = ? AND IFNULL(Asiento, 0) = 0", {id});
        KeepPosition keep(tabla);
        for (long n = 1; n <= tabla.RecCount(); ++n) {
            tabla.GoTo(n);
            if (!sinAsiento(tabla.FieldGet("ASIENTO"))) continue;  // posted rows stay as they are
            db.Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (?, ?, ?, ?)",
                       {id, Value::integer(tabla.FieldGet("PERIODO").deref().asInteger()),
                        Value::number(Round(numero(tabla.FieldGet("IMPORTE")), 2)),
                        Value::integer(tabla.FieldGet("DIAS").deref().asInteger())});
            // The table names its rows as they are stored now.
            if (tabla.FieldPos("ID") > 0) {
                tabla.FieldPut("ID", Value::integer(db.LastInsertRowId()));
                tabla.Update();
            }
        }
        return true;
    });
}

bool TContaServicios::DatasetActivosDetalle(DataSet& ds, std::int64_t activo) {
    // ActivosApuntes_Activo (Activo, Periodo): the asset's rows by year.
    Rows filas = conexion(oDSEmpresa_.get())
                     .QueryArray("SELECT Asiento, Periodo, Importe, Dias, Id FROM ActivosApuntes WHERE Activo = ? "
                                 "ORDER BY Periodo, Id",
                                 {Value::integer(activo)});
    return llenaEnOrden(ds,
                        {num("ASIENTO", 10), num("PERIODO", 4), num("IMPORTE", 13, 2), num("DIAS", 3), num("ID", 10)},
                        std::move(filas));
}

std::unique_ptr<DataSet> TContaServicios::DatasetActivosTipo() {
    auto ds = std::make_unique<DataSet>("ActivosTipo");
    ds->OpenTable(conexionInformes(), "ActivosTipo");
    return ds;
}

}  // namespace tallyra
