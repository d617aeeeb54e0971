// Shared pieces of the VAT, tax-return and cash-basis queries (see ivacomun.h).
#include "services/ivacomun.h"

#include "core/error.h"
#include "core/round.h"
#include "core/text.h"

namespace tallyra::iva {

// A null pointer and a source that is not connected both raise; otherwise the caller's own source
// is returned.
TMyDataSource& conexion(TMyDataSource* ds) {
    if (ds && ds->lConnected()) return *ds;
    ErrorInfo e;
    e.subSystem = "Tallyra";
    e.description = "No hay ninguna empresa activa";
    throw RuntimeError(std::move(e));
}

Value fecha(std::int32_t day) { return Value::date(day); }

// "12A" gives 12, "A12" gives 0, and "  " or nil give no bound. Only spaces are trimmed.
std::optional<std::int64_t> limiteTercero(const Value& v) {
    const Value& d = v.deref();
    if (d.isNumber()) return d.asInteger();
    if (!d.isText()) return std::nullopt;
    std::string_view s = d.asText();
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Each bound given adds its condition and then its value, after any placeholders already in
// params.
void filtroTerceros(std::string& where, Params& params, std::string_view columna, const Value& ini, const Value& fin) {
    if (auto desde = limiteTercero(ini)) {
        where += " AND " + std::string(columna) + " >= ?";
        params.push_back(Value::integer(*desde));
    }
    if (auto hasta = limiteTercero(fin)) {
        where += " AND " + std::string(columna) + " <= ?";
        params.push_back(Value::integer(*hasta));
    }
}

// Any l.n other than 1 or 2 reads the third column.
std::string linea(std::string_view columna) {
    std::string c(columna);
    return "CASE l.n WHEN 1 THEN f." + c + "1 WHEN 2 THEN f." + c + "2 ELSE f." + c + "3 END";
}

std::unique_ptr<DataSet> memoria(std::string nombre, std::vector<FieldDef> campos) {
    auto ds = std::make_unique<DataSet>(std::move(nombre));
    ds->SetStructure(std::move(campos));
    ds->Open();
    return ds;
}

// Values keep their column positions. Only numbers in fields with 2 decimals are rounded, and
// columns beyond the fields are passed on unchanged. The set is left on its first row.
void llena(DataSet& ds, const Rows& filas) {
    const auto& campos = ds.Structure();
    for (const Row& fila : filas) {
        std::vector<Value> valores(fila.begin(), fila.end());
        for (std::size_t i = 0; i < valores.size() && i < campos.size(); ++i) {
            const Value& v = valores[i].deref();
            if (campos[i].type == 'N' && campos[i].dec == 2 && v.isNumber())
                valores[i] = Value::number(Round(v.asNumber(), 2), campos[i].len, 2);
        }
        ds.AddRow(std::move(valores));
    }
    ds.GoTop();
}

// Pairs stop at the shorter of the names and the row.
Value registro(const std::vector<std::string>& nombres, const Row& fila) {
    Value r = Value::hash();
    for (std::size_t i = 0; i < nombres.size() && i < fila.size(); ++i)
        r.hashData()->set(Value::text(nombres[i]), fila[i]);
    return r;
}

// The record is scanned in order and the first case-insensitive match wins; a value that is not a
// hash gives nil.
Value campo(const Value& registro, std::string_view nombre) {
    const Value& r = registro.deref();
    if (!r.isHash()) return {};
    std::string buscado = upperAscii(nombre);
    for (const auto& [clave, valor] : r.hashData()->items)
        if (clave.isText() && upperAscii(clave.asText()) == buscado) return valor;
    return {};
}

}  // namespace tallyra::iva
