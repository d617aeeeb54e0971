// The balances read from the monthly sums that the database keeps in Saldos:
// the trial balance per account (with the previous year's balance when
// asked), the same per group of leading digits, the movements of a range of
// months, and the balance-sheet and profit-and-loss layouts with the storing
// of their rows' accounts.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"

namespace tallyra {

using namespace informes;

namespace {

struct Suma {
    std::string cuenta, nombre;
    double debe = 0, haber = 0, sdoant = 0;
};

struct FiltroSaldos {
    int anio = 0, mesIni = 1, mesFin = 12;
    bool sinApertura = false;  // leave out the opening journal "A"
    bool sinCierre = false;    // leave out the regularization and closing journals
    bool conPlan = true;       // only accounts of the chart (with their names)
    std::string primera, ultima;
};

// Debit and credit per account, in account order. Saldos_Sumas (Cuenta,
// Periodo, Mes, Diario, Debe, Haber) covers the query: it is read in account
// order without touching the table, so the grouping needs no sort, and each
// account's name is one look-up by the key of Cuentas. Rows of zeros (left
// when lines are deleted) add nothing and are skipped; the condition on the
// sums also keeps the planner on the covering index rather than the narrower
// Saldos_Clave, which would fetch every row from the table.
std::vector<Suma> sumasPorCuenta(DataConnection& cn, const FiltroSaldos& f) {
    std::string sql = f.conPlan ? "SELECT s.Cuenta, c.Nombre, round(SUM(s.Debe), 2), round(SUM(s.Haber), 2) "
                                  "FROM Saldos s JOIN Cuentas c ON c.Codigo = s.Cuenta"
                                : "SELECT s.Cuenta, '', round(SUM(s.Debe), 2), round(SUM(s.Haber), 2) FROM Saldos s";
    sql += " WHERE s.Periodo = ? AND s.Mes BETWEEN ? AND ?";
    std::vector<Value> params{Value::integer(f.anio), Value::integer(f.mesIni), Value::integer(f.mesFin)};
    if (f.sinApertura) sql += " AND s.Diario <> 'A'";
    if (f.sinCierre) sql += " AND s.Diario NOT IN ('R', 'C')";
    if (!f.primera.empty()) {
        sql += " AND s.Cuenta >= ?";
        params.push_back(Value::text(f.primera));
    }
    if (!f.ultima.empty()) {
        sql += " AND s.Cuenta <= ?";
        params.push_back(Value::text(f.ultima));
    }
    sql += " AND (s.Debe <> 0 OR s.Haber <> 0)";
    sql += " GROUP BY s.Cuenta ORDER BY s.Cuenta";
    RowSet rs = consulta(cn, sql, params);
    std::vector<Suma> out;
    out.reserve(rs.rows->items.size());
    for (auto& cell : rs.rows->items) {
        Fila& r = fila(cell);
        out.push_back({texto(r[0]), texto(r[1]), Round(numero(r[2]), 2), Round(numero(r[3]), 2), 0});
    }
    return out;
}

Campos camposBalance() {
    return {{"CUENTA", 'C', 10, 0}, {"NOMBRE", 'C', 60, 0}, {"DEBE", 'N', 13, 2}, {"HABER", 'N', 13, 2},
            {"SDOANT", 'N', 13, 2}};
}

std::unique_ptr<DataSet> dataSetBalance(const char* nombre, const std::vector<Suma>& sumas) {
    RowSet rs;
    rs.names = {"CUENTA", "NOMBRE", "DEBE", "HABER", "SDOANT"};
    rs.rows->items.reserve(sumas.size());
    for (const Suma& s : sumas)
        rs.rows->items.push_back(Value::array({Value::text(s.cuenta), Value::text(s.nombre), Value::number(s.debe),
                                               Value::number(s.haber), Value::number(s.sdoant)}));
    auto ds = std::make_unique<DataSet>(nombre);
    llena(*ds, camposBalance(), std::move(rs));
    return ds;
}

// The rows summed per group of their first `nivel` characters, named after
// the grouping account of exactly that code, in code order.
std::vector<Suma> agrupa(DataConnection& cn, const std::vector<Suma>& filas, int nivel) {
    std::size_t n = static_cast<std::size_t>(std::max(nivel, 0));
    std::unordered_map<std::string, std::string> nombres;
    RowSet rs = consulta(cn, "SELECT Codigo, Nombre FROM CtasAgrup WHERE length(Codigo) = ?",
                         {Value::integer(static_cast<std::int64_t>(n))});
    for (auto& cell : rs.rows->items) nombres[texto(fila(cell)[0])] = texto(fila(cell)[1]);
    std::map<std::string, Suma> grupos;
    for (const Suma& s : filas) {
        std::string codigo = s.cuenta.substr(0, std::min(n, s.cuenta.size()));
        auto [it, nuevo] = grupos.try_emplace(codigo);
        Suma& g = it->second;
        if (nuevo) {
            g.cuenta = codigo;
            auto nom = nombres.find(codigo);
            g.nombre = nom != nombres.end() ? nom->second : ansi(u8"Cuenta de agrupación no definida");
        }
        g.debe += s.debe;
        g.haber += s.haber;
        g.sdoant += s.sdoant;
    }
    std::vector<Suma> out;
    out.reserve(grupos.size());
    for (auto& [codigo, g] : grupos) {
        g.debe = Round(g.debe, 2);
        g.haber = Round(g.haber, 2);
        g.sdoant = Round(g.sdoant, 2);
        out.push_back(std::move(g));
    }
    return out;
}

bool esCero(double v) { return Round(v, 2) == 0; }

std::vector<Suma> comprobacion(DataConnection& cn, int anio, int mes, bool anterior, bool sinCierre,
                               std::string_view primera, std::string_view ultima) {
    FiltroSaldos f;
    f.anio = anio;
    f.mesFin = mes;
    f.sinCierre = sinCierre;
    f.primera = std::string(primera);
    f.ultima = std::string(ultima);
    std::vector<Suma> filas = sumasPorCuenta(cn, f);
    if (!anterior) return filas;

    // The previous year, same months and restrictions. An account whose only
    // rows are zeros would be removed below anyway, so skipping zero rows in
    // either year changes nothing.
    f.anio = anio - 1;
    std::unordered_map<std::string, std::size_t> pos;
    for (std::size_t i = 0; i < filas.size(); ++i) pos[filas[i].cuenta] = i;
    bool anadidas = false;
    for (const Suma& p : sumasPorCuenta(cn, f)) {
        double sdo = Round(p.debe - p.haber, 2);
        if (auto it = pos.find(p.cuenta); it != pos.end()) {
            filas[it->second].sdoant = sdo;
        } else {
            filas.push_back({p.cuenta, p.nombre, 0, 0, sdo});
            anadidas = true;
        }
    }
    std::erase_if(filas, [](const Suma& s) { return esCero(s.debe) && esCero(s.haber) && esCero(s.sdoant); });
    if (anadidas)
        std::sort(filas.begin(), filas.end(), [](const Suma& a, const Suma& b) { return a.cuenta < b.cuenta; });
    return filas;
}

}  // namespace

// Trial balances ------------------------------------------------------------------------------

std::unique_ptr<DataSet> TContaServicios::BalComprobacion(int anio, int mes, bool anterior, bool sinCierre,
                                                          std::string_view primera, std::string_view ultima) {
    DataConnection& cn = conexionInformes();
    return dataSetBalance("BalComprobacion", comprobacion(cn, anio, mes, anterior, sinCierre, primera, ultima));
}

std::unique_ptr<DataSet> TContaServicios::BalSumas(int anio, int mes, bool anterior, bool sinCierre,
                                                   std::string_view primera, std::string_view ultima, int nivel) {
    DataConnection& cn = conexionInformes();
    return dataSetBalance("BalSumas",
                          agrupa(cn, comprobacion(cn, anio, mes, anterior, sinCierre, primera, ultima), nivel));
}

std::unique_ptr<DataSet> TContaServicios::BalMovPeriodo(int anio, int mesIni, int mesFin, bool sinCierre, int nivel) {
    DataConnection& cn = conexionInformes();
    FiltroSaldos f;
    f.anio = anio;
    f.mesIni = mesIni;
    f.mesFin = mesFin;
    f.sinApertura = true;
    f.sinCierre = sinCierre;
    f.conPlan = false;
    return dataSetBalance("BalMovPeriodo", agrupa(cn, sumasPorCuenta(cn, f), nivel));
}

// Balance-sheet and profit-and-loss layouts ---------------------------------------------------------

namespace {

// The layout tables, in the order of TipBalSit and TipPyG (1, 2, 3). Only
// these names ever reach the SQL text.
constexpr const char* kLayoutsBalance[] = {"BalanceNormal", "BalanceAbreviado", "BalancePyme"};
constexpr const char* kLayoutsPyG[] = {"PygNormal", "PygAbreviado", "PygPyme"};

[[noreturn]] void layoutDesconocido(const std::string& detalle) {
    ErrorInfo e;
    e.subSystem = "Tallyra";
    e.genCode = gencode::NoTable;
    e.description = ansi(u8"Tabla de configuración de balance no válida");
    e.operation = detalle;
    throw RuntimeError(std::move(e));
}

// The known table a caller's name stands for (compared without regard to
// case), or "" when it is none of them.
std::string layoutConocido(std::string_view nombre, bool balance) {
    for (const char* t : balance ? kLayoutsBalance : kLayoutsPyG)
        if (upperAscii(nombre) == upperAscii(t)) return t;
    return {};
}

std::string layoutConfigurado(const DataSet& config, bool balance) {
    std::int64_t tip = config.FieldGet(balance ? "TipBalSit" : "TipPyG").deref().asInteger();
    if (tip < 1 || tip > 3) return {};
    return (balance ? kLayoutsBalance : kLayoutsPyG)[tip - 1];
}

}  // namespace

bool TContaServicios::llenaLayout(DataSet& ds, std::string& tabla, bool balance) {
    DataConnection& cn = conexionInformes();
    std::string nombre;
    if (tabla.empty()) {
        nombre = layoutConfigurado(oRSConfig_, balance);
        if (nombre.empty())
            layoutDesconocido(std::string(balance ? "TipBalSit" : "TipPyG") + " = " +
                              texto(oRSConfig_.FieldGet(balance ? "TipBalSit" : "TipPyG")));
    } else {
        nombre = layoutConocido(tabla, balance);
        if (nombre.empty()) layoutDesconocido(tabla);
    }
    tabla = nombre;
    Campos campos{{"CODIGO", 'N', 10, 0},  {"ID", 'C', 10, 0},     {"CALCULO", 'N', 2, 0},
                  {"DESCRIP", 'C', 100, 0}, {"CUENTAS", 'C', 250, 0}, {"IMPACT", 'N', 13, 2},
                  {"IMPANT", 'N', 13, 2}};
    std::string sql = "SELECT Codigo AS CODIGO, Id AS ID, Calculo AS CALCULO, Descrip AS DESCRIP, "
                      "Cuentas AS CUENTAS, 0 AS IMPACT, 0 AS IMPANT, ";
    if (balance) {
        campos.push_back({"RTDOEJER", 'L', 1, 0});
        sql += "RtdoEjer AS RTDOEJER, ";
    }
    campos.push_back({"NOTA", 'C', 10, 0});
    campos.push_back({"CODOFICIAL", 'C', 10, 0});
    sql += "Nota AS NOTA, CodOficial AS CODOFICIAL";
    if (balance) {
        campos.push_back({"DETACT", 'C', 999, 0});
        campos.push_back({"DETANT", 'C', 999, 0});
        sql += ", '' AS DETACT, '' AS DETANT";
    }
    sql += " FROM " + quoteIdentifier(nombre) + " ORDER BY Codigo";
    return llena(ds, std::move(campos), consulta(cn, sql));
}

bool TContaServicios::DatasetBalSituacion(DataSet& ds) {
    std::string tabla;
    return llenaLayout(ds, tabla, true);
}

bool TContaServicios::DatasetBalSituacion(DataSet& ds, std::string& tabla) { return llenaLayout(ds, tabla, true); }

bool TContaServicios::DatasetPyG(DataSet& ds) {
    std::string tabla;
    return llenaLayout(ds, tabla, false);
}

bool TContaServicios::DatasetPyG(DataSet& ds, std::string& tabla) { return llenaLayout(ds, tabla, false); }

bool TContaServicios::setLayoutConfig(bool balance, std::int64_t codigo, std::string_view cuentas,
                                      std::string_view nota) {
    std::string titulo =
        balance ? ansi(u8"Establecimiento de la configuración de cuentas del balance de situación")
                : ansi(u8"Establecimiento de la configuración de cuentas del Perdidas y ganancias");
    return Escribe(titulo, true, [&](TMyDataSource& db) {
        std::string tabla = layoutConfigurado(oRSConfig_, balance);
        if (tabla.empty()) {
            ShowError(titulo, ansi(u8"Tabla de configuración de balance no válida"));
            return false;
        }
        std::string sql = "UPDATE " + quoteIdentifier(tabla) + " SET Cuentas = ?, Nota = ? WHERE Codigo = ?";
        exige(db.Execute(sql, Params{Value::text(cuentas), Value::text(nota), Value::integer(codigo)}), sql);
        return true;
    });
}

bool TContaServicios::SetBalSitConfig(std::int64_t codigo, std::string_view cuentas, std::string_view nota) {
    return setLayoutConfig(true, codigo, cuentas, nota);
}

bool TContaServicios::SetPyGConfig(std::int64_t codigo, std::string_view cuentas, std::string_view nota) {
    return setLayoutConfig(false, codigo, cuentas, nota);
}

}  // namespace tallyra
