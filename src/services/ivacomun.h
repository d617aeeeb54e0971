// Pieces shared by the VAT, tax-return and cash-basis queries of the data
// services (iva.cpp, aeat.cpp, criteriocaja.cpp): the company connection they
// need, dates and third-party bounds as bound values, the three VAT lines of
// an invoice row read as one column, memory data sets of a fixed structure
// filled from query rows with amounts rounded to the cent, and records.
// Internal to the services library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"
#include "services/mydatasource.h"

namespace tallyra::iva {

// The company connection; a call without an open company raises a run-time
// error ("No hay ninguna empresa activa") instead of reading nothing.
TMyDataSource& conexion(TMyDataSource* ds);

// A date as bound to SQL: 'YYYY-MM-DD', NULL for the empty date.
Value fecha(std::int32_t day);

// A third-party code as a caller gives a range bound: a number, or a text as
// typed (trimmed; its leading digits make the code, none makes 0). Nil and
// blank texts give no bound.
std::optional<std::int64_t> limiteTercero(const Value& v);

// Appends " AND column >= ?" and " AND column <= ?" for the bounds given.
void filtroTerceros(std::string& where, Params& params, std::string_view columna, const Value& ini, const Value& fin);

// Joined to an invoice row as "l", numbers its three VAT lines (l.n).
inline constexpr const char* kLineas = "(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) l";
// The column of line l.n of the invoice row "f": linea("Base") reads Base1,
// Base2 or Base3.
std::string linea(std::string_view columna);

// Fields of a memory data set: number, text, logical, date.
inline FieldDef num(const char* name, int len, int dec = 0) { return {name, 'N', len, dec}; }
inline FieldDef txt(const char* name, int len) { return {name, 'C', len, 0}; }
inline FieldDef lgc(const char* name) { return {name, 'L', 1, 0}; }
inline FieldDef dat(const char* name) { return {name, 'D', 10, 0}; }

// An open, empty memory data set of the structure.
std::unique_ptr<DataSet> memoria(std::string nombre, std::vector<FieldDef> campos);
// Appends query rows whose columns come in field order; values take their
// field's type and numbers of fields with 2 decimals are rounded to the cent.
void llena(DataSet& ds, const Rows& filas);

// A record: the columns of a row by name (a hash in column order).
Value registro(const std::vector<std::string>& nombres, const Row& fila);
// A field of a record, its name matched without regard to case; nil when absent.
Value campo(const Value& registro, std::string_view nombre);

// A number of a row (0 for NULL and non-numbers).
inline double numero(const Value& v) { return v.deref().asNumber(); }

}  // namespace tallyra::iva
