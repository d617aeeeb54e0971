// Small pieces shared by the query modules of the data services (ledger and
// reports, balances, tax-return models, VAT, information returns and cash
// basis): the company connection they need, running a query into a row set
// (raising on error), giving a data set its fixed structure and rows, dates
// as bound values and the default dates of the open year, third-party bounds,
// the three VAT lines of an invoice row read as one column, and the
// accounts' current balances. Internal to src/services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value.h"
#include "framework/dataconnection.h"
#include "framework/dataset.h"
#include "services/mydatasource.h"

namespace tallyra::informes {

using Campos = std::vector<FieldDef>;
using Fila = std::vector<Value>;

// The company connection; a call without an open company raises a run-time
// error ("No hay ninguna empresa activa") instead of reading nothing;
// sinEmpresa raises that error.
TMyDataSource& conexion(TMyDataSource* ds);
[[noreturn]] void sinEmpresa();

// Fields of a data set: number, text, logical, date.
inline FieldDef num(const char* name, int len, int dec = 0) { return {name, 'N', len, dec}; }
inline FieldDef txt(const char* name, int len) { return {name, 'C', len, 0}; }
inline FieldDef lgc(const char* name) { return {name, 'L', 1, 0}; }
inline FieldDef dat(const char* name) { return {name, 'D', 10, 0}; }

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

// The same for rows whose columns come in field order; numbers of fields
// with 2 decimals are rounded to the cent first.
bool llenaEnOrden(DataSet& ds, Campos campos, Rows filas);

// The structure a result declares (every column of a table as it is typed).
Campos camposDe(const RowSet& rs);

// The rows of a result as arrays, for work on them before filling.
inline Fila& fila(Value& cell) { return cell.items(); }

// Position of a result column by name (case-insensitive), -1 when none.
int columna(const RowSet& rs, std::string_view nombre);

// A date value to bind; the empty date binds as NULL.
inline Value fecha(std::int32_t day) { return Value::date(day); }
// The date, or 1 January / 31 December of `anio` when it is empty.
std::int32_t desdeOInicio(std::int32_t day, int anio);
std::int32_t hastaOFin(std::int32_t day, int anio);

// A third-party code as a caller gives a range bound: a number, or a text as
// typed (trimmed; its leading digits make the code, none makes 0). Nil and
// blank texts give no bound.
std::optional<std::int64_t> limiteTercero(const Value& v);
// Appends " AND column >= ?" and " AND column <= ?" for the bounds given.
void filtroTerceros(std::string& where, std::vector<Value>& params, std::string_view columna, const Value& ini,
                    const Value& fin);

// Joined to an invoice row as "l", numbers its three VAT lines (l.n).
inline constexpr const char* kLineas = "(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) l";
// The column of line l.n of the invoice row "f": linea("Base") reads Base1,
// Base2 or Base3.
std::string linea(std::string_view columna);

// The VAT a reverse-charge line charges itself (the invoice carries none):
// its base at the type's rate, to the cent, as the returns declare it.
double cuotaAutoRep(double base, double iva);

// Whole cents as an amount is shown ("1.234,56").
std::string importe(std::int64_t centimos);

// Text of a value as the program writes it ("" for nil, numbers without
// needless decimals, dates as 'YYYY-MM-DD').
std::string texto(const Value& v);
// A number of a row: numbers as they are, logicals as 1 or 0, texts read
// with a decimal point or comma; 0 for NULL and anything else.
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
