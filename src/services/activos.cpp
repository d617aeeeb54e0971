// Fixed assets in the data services: the amortization tables' rows, the
// undo of the year's amortization entries, the deletion of assets and the
// asset data sets. (The posting of the year's entries goes through the entry
// object: see procesosasientos.cpp.)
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

bool TContaServicios::ActualizaActivosDetalle(DataSet& tabla, std::int64_t activo, bool lTrans) {
    const Value id = Value::integer(activo);
    return Escribe(ansi(u8"Actualización del detalle de activo"), lTrans, [&](TMyDataSource& db) {
        db.Execute("DELETE FROM ActivosApuntes WHERE Activo = ? AND IFNULL(Asiento, 0) = 0", {id});
        const long actual = tabla.RecNo();
        tabla.GoTop();
        for (; !tabla.Eof(); tabla.Skip()) {
            if (!sinAsiento(tabla.FieldGet("ASIENTO"))) continue;  // posted rows stay as they are
            db.Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (?, ?, ?, ?)",
                       {id, Value::integer(tabla.FieldGet("PERIODO").deref().asInteger()),
                        Value::number(Round(numero(tabla.FieldGet("IMPORTE")), 2)),
                        Value::integer(tabla.FieldGet("DIAS").deref().asInteger())});
        }
        tabla.GoTo(actual);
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
