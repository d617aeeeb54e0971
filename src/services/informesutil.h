// Small pieces shared by the ledger and report queries of the data services:
// running a query into a row set (raising on error), giving a data set its
// fixed structure, placeholders for lists, default dates of the open year
// and the accounts' current balances. Internal to src/services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value.h"
#include "framework/dataconnection.h"
#include "framework/dataset.h"

namespace tallyra::informes {

using Campos = std::vector<FieldDef>;
using Fila = std::vector<Value>;

// The rows of a query with its values bound; a failure raises the
// connection's error (the program's connections raise by themselves).
RowSet consulta(DataConnection& cn, std::string_view sql, const std::vector<Value>& params = {});

// Runs one statement with its values bound; a failure raises.
void ejecuta(DataConnection& cn, std::string_view sql, const std::vector<Value>& params);

// Raises when a statement of a write answered false without raising itself.
void exige(bool ok, std::string_view operacion);

// Gives `ds` the structure and the rows (matched to the fields by name and
// converted to their types); answers whether there is any row. The data set
// is left on its first row.
bool llena(DataSet& ds, Campos campos, RowSet rs);

// The structure a result declares (every column of a table as it is typed).
Campos camposDe(const RowSet& rs);

// The rows of a result as arrays, for work on them before filling.
inline Fila& fila(Value& cell) { return cell.items(); }

// Position of a result column by name (case-insensitive), -1 when none.
int columna(const RowSet& rs, std::string_view nombre);

// "?, ?, ?" for a list of n values (n > 0).
std::string marcas(std::size_t n);

// A date value to bind; the empty date binds as NULL.
inline Value fecha(std::int32_t day) { return Value::date(day); }
// The date, or 1 January / 31 December of `anio` when it is empty.
std::int32_t desdeOInicio(std::int32_t day, int anio);
std::int32_t hastaOFin(std::int32_t day, int anio);

// Text of a value as the program writes it ("" for nil, numbers without
// needless decimals, dates as 'YYYY-MM-DD').
std::string texto(const Value& v);
double numero(const Value& v);

// The current balance (debit minus credit of Saldos_Act, to the cent) of
// each of the accounts; accounts without balance rows are left out.
std::unordered_map<std::string, double> saldosActuales(DataConnection& cn, const std::vector<std::string>& cuentas);

// Text bounds of an account prefix: codes c with desde <= c < hasta are
// exactly those beginning with the prefix (all digits), so the account
// index serves the search.
struct Prefijo {
    std::string desde, hasta;
};
Prefijo prefijo(std::string_view digitos);

}  // namespace tallyra::informes
