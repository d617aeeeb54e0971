// Storage of the tax-return models: the boxes of a model version as the
// model engine and editor read them, their rewrite (inside the editor's own
// transaction), and the values of an export kept per model, year and period.
#include <cstdio>

#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"

namespace tallyra {

using namespace informes;

namespace {

// Versions are numbers with two decimals; a range of a thousandth finds the
// stored one whatever binary residue it carries, and keeps the index usable.
std::vector<Value> claveModelo(std::int64_t modelo, double version) {
    double v = Round(version, 2);
    return {Value::integer(modelo), Value::number(v - 0.001), Value::number(v + 0.001)};
}

// A stored value: a text box as it is, any other rounded to cents and written
// with two decimals and no blanks (1234.5 -> "1234.50").
std::string valorGuardado(std::int64_t tipo, const Value& valor) {
    if (tipo == 1) return texto(valor);
    double x = Round(numero(valor), 2);
    if (x == 0) x = 0;  // no "-0.00"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    return buf;
}

}  // namespace

bool TContaServicios::DatasetModeloAeat(DataSet& ds, std::int64_t modelo, double version, CabeceraModelo* cabecera) {
    DataConnection& cn = conexionInformes();
    // ModelosCampos_Modelo (Modelo, Version, Pagina, Orden).
    RowSet rs = consulta(cn,
                         "SELECT *, 0 AS Valor, 0 AS oControl FROM ModelosCampos "
                         "WHERE Modelo = ? AND Version BETWEEN ? AND ? ORDER BY Pagina, Orden",
                         claveModelo(modelo, version));
    int tipo = columna(rs, "Tipo"), valor = columna(rs, "Valor");
    for (auto& cell : rs.rows->items) {
        Fila& r = fila(cell);
        if (numero(r[tipo]) == 1) r[valor] = Value::text("");
    }
    ds.SetName("DatasetModeloAeat");
    Campos campos = camposDe(rs);
    bool any = llena(ds, std::move(campos), std::move(rs));
    if (cabecera) {
        RowSet m = consulta(cn,
                            "SELECT Nombre, OrigenDatos, PreCalc, PostCalc, Exportable FROM Modelos "
                            "WHERE Modelo = ? AND Version BETWEEN ? AND ?",
                            claveModelo(modelo, version));
        if (!m.rows->items.empty()) {
            Fila& r = fila(m.rows->items.front());
            cabecera->Nombre = texto(r[0]);
            cabecera->OrigenDatos = static_cast<std::int64_t>(numero(r[1]));
            cabecera->PreCalc = texto(r[2]);
            cabecera->PostCalc = texto(r[3]);
            cabecera->Exportable = r[4].deref().isLogical() ? r[4].deref().asLogical() : numero(r[4]) != 0;
        }
    }
    return any;
}

bool TContaServicios::UpdCamposModeloAeat(DataSet* ds, std::int64_t modelo, double version) {
    // No transaction of its own: the model editor saves the model and its
    // boxes in one, and an error raised here rolls it back.
    DataConnection& cn = conexionInformes();
    ejecuta(cn, "DELETE FROM ModelosCampos WHERE Modelo = ? AND Version BETWEEN ? AND ?",
            claveModelo(modelo, version));
    if (!ds) return true;

    // Every column of the table that the data set has, but the three set here.
    std::vector<std::string> columnas;
    std::vector<int> posiciones;
    for (const ColumnInfo& c : cn.tableColumns("ModelosCampos")) {
        std::string u = upperAscii(c.name);
        if (u == "MODELO" || u == "VERSION" || u == "ORDEN") continue;
        if (int pos = ds->FieldPos(c.name); pos > 0) {
            columnas.push_back(c.name);
            posiciones.push_back(pos);
        }
    }
    std::string sql = "INSERT INTO ModelosCampos (Modelo, Version, Orden";
    for (const auto& c : columnas) sql += ", " + quoteIdentifier(c);
    sql += ") VALUES (" + sqlcond::placeholders(columnas.size() + 3) + ")";

    int posPagina = ds->FieldPos("Pagina");
    KeepPosition keep(*ds);
    std::int64_t orden = 0;
    double paginaAnterior = 0;
    for (ds->GoTop(); !ds->Eof(); ds->Skip()) {
        double pagina = posPagina > 0 ? numero(ds->FieldGet(posPagina)) : 0;
        // Orden counts the rows of each run of the same page.
        orden = orden == 0 || pagina != paginaAnterior ? 1 : orden + 1;
        paginaAnterior = pagina;
        std::vector<Value> params{Value::integer(modelo), Value::number(Round(version, 2)), Value::integer(orden)};
        for (int pos : posiciones) params.push_back(ds->FieldGet(pos).deref());
        ejecuta(cn, sql, params);
    }
    return true;
}

bool TContaServicios::DatasetModelosHistorico(DataSet& ds, std::int64_t modelo, int anio, std::string_view periodo) {
    // ModelosHistorico_Modelo (Modelo, Ejercicio, Periodo, Casilla): in box order.
    RowSet rs = consulta(conexionInformes(),
                         "SELECT Casilla, Tipo, Valor FROM ModelosHistorico "
                         "WHERE Modelo = ? AND Ejercicio = ? AND Periodo = ? ORDER BY Casilla",
                         {Value::integer(modelo), Value::integer(anio), Value::text(periodo)});
    ds.SetName("DatasetModeloHistorico");
    Campos campos = camposDe(rs);
    return llena(ds, std::move(campos), std::move(rs));
}

std::unique_ptr<DataSet> TContaServicios::DatasetModelosHistorico(std::int64_t modelo, int anio,
                                                                  std::string_view periodo) {
    auto ds = std::make_unique<DataSet>();
    DatasetModelosHistorico(*ds, modelo, anio, periodo);
    return ds;
}

bool TContaServicios::HayDatosEnModelo(std::int64_t modelo, int anio, std::string_view periodo) {
    RowSet rs = consulta(conexionInformes(),
                         "SELECT 1 FROM ModelosHistorico WHERE Modelo = ? AND Ejercicio = ? AND Periodo = ? LIMIT 1",
                         {Value::integer(modelo), Value::integer(anio), Value::text(periodo)});
    return !rs.rows->items.empty();
}

bool TContaServicios::GuardaDatosModelo(DataSet& casillas, std::int64_t modelo, int anio, std::string_view periodo) {
    const std::string titulo = "Guardar datos modelo Aeat";
    return Escribe(titulo, true, [&](TMyDataSource& db) {
        int posCasilla = casillas.FieldPos("Casilla"), posTipo = casillas.FieldPos("Tipo"),
            posValor = casillas.FieldPos("Valor");
        if (posCasilla == 0 || posValor == 0) {
            ShowError(titulo, "Los datos del modelo no tienen casillas");
            return false;
        }
        Params clave{Value::integer(modelo), Value::integer(anio), Value::text(periodo)};
        const char* borra = "DELETE FROM ModelosHistorico WHERE Modelo = ? AND Ejercicio = ? AND Periodo = ?";
        exige(db.Execute(borra, clave), borra);
        const char* inserta =
            "INSERT INTO ModelosHistorico (Modelo, Ejercicio, Periodo, Casilla, Tipo, Valor) VALUES (?, ?, ?, ?, ?, ?)";
        KeepPosition keep(casillas);
        for (casillas.GoTop(); !casillas.Eof(); casillas.Skip()) {
            auto casilla = static_cast<std::int64_t>(numero(casillas.FieldGet(posCasilla)));
            if (casilla <= 0) continue;
            auto tipo = posTipo > 0 ? static_cast<std::int64_t>(numero(casillas.FieldGet(posTipo))) : 0;
            Params p = clave;
            p.push_back(Value::integer(casilla));
            p.push_back(Value::integer(tipo));
            p.push_back(Value::text(valorGuardado(tipo, casillas.FieldGet(posValor))));
            exige(db.Execute(inserta, p), inserta);
        }
        return true;
    });
}

}  // namespace tallyra
