// Shared pieces of the ledger and report queries (see informesutil.h).
#include "services/informesutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/date.h"
#include "core/error.h"
#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "services/sqlconditions.h"

namespace tallyra::informes {

namespace {

// Throws a RuntimeError carrying the connection's last error text, with the failed SQL appended to
// the operation so the statement shows in the report.
[[noreturn]] void falla(DataConnection& cn, std::string_view sql) {
    ErrorInfo e;
    e.subSystem = "SQLITE";
    e.description = cn.lastError();
    e.operation = "SQLITE:" + std::string(sql);
    throw RuntimeError(std::move(e));
}

}  // namespace

void sinEmpresa() {
    ErrorInfo e;
    e.subSystem = "Tallyra";
    e.description = "No hay ninguna empresa activa";
    throw RuntimeError(std::move(e));
}

// Throws through sinEmpresa when the pointer is null or not connected, so callers can use the
// returned reference without checking it.
TMyDataSource& conexion(TMyDataSource* ds) {
    if (!ds || !ds->lConnected()) sinEmpresa();
    return *ds;
}

RowSet consulta(DataConnection& cn, std::string_view sql, const std::vector<Value>& params) {
    RowSet rs;
    if (!cn.query(sql, params, rs)) falla(cn, sql);
    return rs;
}

// Unlike falla, this takes no connection, so the error carries a fixed description instead of the
// driver's message.
void exige(bool ok, std::string_view operacion) {
    if (ok) return;
    ErrorInfo e;
    e.subSystem = "SQLITE";
    e.description = "La sentencia no se pudo ejecutar";
    e.operation = "SQLITE:" + std::string(operacion);
    throw RuntimeError(std::move(e));
}

void ejecuta(DataConnection& cn, std::string_view sql, const std::vector<Value>& params) {
    if (!cn.execute(sql, params)) falla(cn, sql);
}

// Replaces the dataset's structure before filling and leaves the cursor on the first row; the
// result is whatever Fill reports.
bool llena(DataSet& ds, Campos campos, RowSet rs) {
    ds.SetStructure(std::move(campos));
    bool any = ds.Fill(std::move(rs));
    ds.GoTop();
    return any;
}

// Rows keep the order given, and cells past the field count are still stored but never rounded;
// for example 3.14159 in an 'N' field with dec 2 becomes 3.14 with that field's length.
bool llenaEnOrden(DataSet& ds, Campos campos, Rows filas) {
    RowSet rs;
    for (const FieldDef& f : campos) rs.names.push_back(f.name);
    rs.rows->items.reserve(filas.size());
    for (Row& f : filas) {
        for (std::size_t i = 0; i < f.size() && i < campos.size(); ++i) {
            const Value& v = f[i].deref();
            if (campos[i].type == 'N' && campos[i].dec == 2 && v.isNumber())
                f[i] = Value::number(Round(v.asNumber(), 2), campos[i].len, 2);
        }
        rs.rows->items.push_back(Value::array(std::move(f)));
    }
    return llena(ds, std::move(campos), std::move(rs));
}

// A column with no declared type gets an empty type string, and a field the type can't resolve is
// marked '?'.
Campos camposDe(const RowSet& rs) {
    Campos out;
    for (std::size_t c = 0; c < rs.names.size(); ++c) {
        FieldDef f = fieldFromDeclaredType(rs.names[c], c < rs.types.size() ? rs.types[c] : "");
        if (f.type == '\0') f.type = '?';  // an expression: its values as they come
        out.push_back(std::move(f));
    }
    return out;
}

// ASCII case-insensitive; returns the first matching column, or -1 when none matches.
int columna(const RowSet& rs, std::string_view nombre) {
    std::string want = upperAscii(nombre);
    for (std::size_t c = 0; c < rs.names.size(); ++c)
        if (upperAscii(rs.names[c]) == want) return static_cast<int>(c);
    return -1;
}

// An empty day stands for the whole year: 1 January here, 31 December in hastaOFin.
std::int32_t desdeOInicio(std::int32_t day, int anio) { return day != kEmptyDay ? day : dayNumber(anio, 1, 1); }
std::int32_t hastaOFin(std::int32_t day, int anio) { return day != kEmptyDay ? day : dayNumber(anio, 12, 31); }

// Numbers are taken as integers; text is trimmed and read by its leading number; blank text and
// any other type give no limit.
std::optional<std::int64_t> limiteTercero(const Value& v) {
    const Value& d = v.deref();
    if (d.isNumber()) return d.asInteger();
    if (!d.isText()) return std::nullopt;
    std::string s = sqlcond::allTrim(d.asText());
    if (s.empty()) return std::nullopt;
    return sqlcond::leadingNumber(s);
}

// Each limit is added only when present, and params are pushed in the same order as the
// placeholders; the AND prefix means where must already hold a condition.
void filtroTerceros(std::string& where, std::vector<Value>& params, std::string_view columna, const Value& ini,
                    const Value& fin) {
    if (auto desde = limiteTercero(ini)) {
        where += " AND " + std::string(columna) + " >= ?";
        params.push_back(Value::integer(*desde));
    }
    if (auto hasta = limiteTercero(fin)) {
        where += " AND " + std::string(columna) + " <= ?";
        params.push_back(Value::integer(*hasta));
    }
}

// The rate is rounded before use, so base 200 at 21 gives 200 * 21 / 100 = 42.00.
double cuotaAutoRep(double base, double iva) { return Round(base * Round(iva, 2) / 100.0, 2); }

// Any l.n other than 1 or 2 falls to the third column, so "Base" picks f.Base1, f.Base2 or
// f.Base3.
std::string linea(std::string_view columna) {
    std::string c(columna);
    return "CASE l.n WHEN 1 THEN f." + c + "1 WHEN 2 THEN f." + c + "2 ELSE f." + c + "3 END";
}

std::string importe(std::int64_t centimos) {
    const std::string s =
        transform(Value::number(static_cast<double>(centimos) / 100), "@E 999,999,999,999.99", PictureSettings{});
    // If the picture yields only spaces, find_first_not_of gives npos and the min clamps it to
    // size, returning an empty string.
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

std::string texto(const Value& in) {
    const Value& v = in.deref();
    if (v.isText()) return v.asText();
    if (v.isNumber()) {
        double n = v.asNumber();
        // Whole values below 1e15 in magnitude print without decimals, so 42.0 becomes "42";
        // others use ten significant digits.
        if (n == std::floor(n) && std::fabs(n) < 1e15) return std::to_string(static_cast<long long>(n));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", n);
        return buf;
    }
    // An empty date gives an empty string rather than an ISO text.
    if (v.isDate() || v.isTimestamp()) return v.asDay() == kEmptyDay ? std::string() : toIso(v.asDay());
    if (v.isLogical()) return v.asLogical() ? "1" : "0";
    return {};
}

double numero(const Value& in) {
    const Value& v = in.deref();
    if (v.isNumber()) return v.asNumber();
    if (v.isLogical()) return v.asLogical() ? 1 : 0;
    // Commas become dots so "12,5" reads as 12.5; strtod stops at the first invalid character, so
    // non-numeric text gives 0.
    if (v.isText()) {
        std::string t = v.asText();
        for (char& c : t)
            if (c == ',') c = '.';
        return std::strtod(t.c_str(), nullptr);
    }
    return 0;
}

std::unordered_map<std::string, double> saldosActuales(DataConnection& cn, const std::vector<std::string>& cuentas) {
    std::unordered_map<std::string, double> out;
    // The view's account condition is pushed into it, so each account is read
    // from the covering index Saldos_Sumas (Cuenta, Periodo, ...) alone; a join
    // with the view would total every account first.
    constexpr std::size_t kTrozo = 500;
    // Accounts go in batches of 500 placeholders; 1200 accounts make queries of 500, 500 and 200.
    for (std::size_t i = 0; i < cuentas.size(); i += kTrozo) {
        std::size_t n = std::min(kTrozo, cuentas.size() - i);
        std::vector<Value> params;
        params.reserve(n);
        for (std::size_t k = 0; k < n; ++k) params.push_back(Value::text(cuentas[i + k]));
        std::string sql =
            "SELECT Cuenta, Debe - Haber FROM Saldos_Act WHERE Cuenta IN (" + sqlcond::placeholders(n) + ")";
        RowSet rs = consulta(cn, sql, params);
        for (auto& cell : rs.rows->items) {
            Fila& r = fila(cell);
            // Accounts with no row in the view are left out of the map, so callers must treat a
            // missing key as no balance.
            out[texto(r[0])] = Round(numero(r[1]), 2);
        }
    }
    return out;
}

Prefijo prefijo(std::string_view digitos) {
    Prefijo p{std::string(digitos), sqlcond::nextPrefix(digitos)};
    // When there is no next prefix, a single 0xFF byte serves as the upper bound so the range
    // stays open above the prefix.
    if (p.hasta.empty()) p.hasta = std::string(1, '\xFF');
    return p;
}

}  // namespace tallyra::informes
