// The asset list ("*** Listado de Activos ***"): one line per asset with its
// cost, residual value, the amortization posted so far and the net value,
// a group per asset type headed by the type's name, totals in bold. Built
// over the data services' ListadoActivos rows; printed, previewed or
// exported by the assets page.
#pragma once

#include <memory>
#include <optional>

#include "framework/treport.h"

namespace tallyra {

class DataSet;

inline constexpr const char* kPicImporteActivo = "@E 999,999,999.99";

// The report over `filas` (the data set must outlive the report).
std::unique_ptr<TReport> informeActivos(DataSet& filas, std::optional<ReportCompany> empresa, bool pijama,
                                        int primeraPagina = 1);

}  // namespace tallyra
