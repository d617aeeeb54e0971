// What the official books and the trial balances share: the choices every
// report dialog hands its report (first page, spreadsheet variant, company,
// shading), the three fonts, the "(01-01-2024 -- 31-12-2024)" range text, and
// reading a report data set's rows by field name at the report's speed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/dataset.h"
#include "framework/treport.h"

namespace tallyra {

struct OpcionesLibro {
    int primeraPagina = 1;
    bool excel = false;  // the spreadsheet's variant
    std::optional<ReportCompany> empresa;
    bool pijama = false;
};

// A report with the books' fonts (1 "Arial Narrow" 10, 2 "Arial Narrow" 12
// bold, 3 "Arial Narrow" 8), job name and first page.
std::unique_ptr<TReport> nuevoLibro(const OpcionesLibro& o, std::string jobName);

// "(dd-mm-yyyy -- dd-mm-yyyy)".
std::string rangoFechas(std::int32_t desde, std::int32_t hasta);

// "1234,56": two decimals, no thousands separator, a decimal comma.
std::string importeExport(double v);

// The rows of a report data set read in place: the report walks them by
// number (XReport::setRows) and reads a field of the current one.
class FilasInforme {
public:
    explicit FilasInforme(std::unique_ptr<DataSet> ds) : ds_(std::move(ds)) {}
    std::size_t size() const { return ds_ ? static_cast<std::size_t>(ds_->viewSize()) : 0; }
    DataSet& dataSet() { return *ds_; }
    // The field's position (from 1; 0 when missing).
    int pos(std::string_view campo) const { return ds_ ? ds_->FieldPos(campo) : 0; }
    const Value& valor(std::size_t fila, int pos) const;
    std::string texto(std::size_t fila, int pos) const;
    double numero(std::size_t fila, int pos) const;
    std::int64_t entero(std::size_t fila, int pos) const;
    std::int32_t fecha(std::size_t fila, int pos) const;

private:
    std::unique_ptr<DataSet> ds_;
};

}  // namespace tallyra
