/*
 * Builds what the books share: a TReport with the three fonts, job name and first page, the
 * bracketed date range, amounts in export form, and typed reads of a report data set's field. Rows
 * are read by number and fields by 1-based position. Each read falls back to an empty value, empty
 * text, zero or kEmptyDay when the field, row or data set is missing or the value is of another
 * kind.
 */
#include "reports/libros.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/date.h"
#include "core/round.h"

namespace tallyra {

std::unique_ptr<TReport> nuevoLibro(const OpcionesLibro& o, std::string jobName) {
    auto rep = std::make_unique<TReport>(o.empresa, o.pijama);
    rep->fonts = {{"Arial Narrow", 10, false}, {"Arial Narrow", 12, true}, {"Arial Narrow", 8, false}};
    rep->jobName = std::move(jobName);
    // A first page below 1 (0 or negative) is raised to 1.
    rep->setFirstPage(std::max(1, o.primeraPagina));
    return rep;
}

std::string rangoFechas(std::int32_t desde, std::int32_t hasta) {
    return "(" + formatDate(desde) + " -- " + formatDate(hasta) + ")";
}

std::string importeExport(double v) {
    // The sign is printed apart from the magnitude so amounts under one unit keep it: -0.05 gives
    // c = -5, a = 5 and "-0,05", where dividing the signed cents would print "0".
    std::int64_t c = toCents(v);
    std::int64_t a = c < 0 ? -c : c;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%lld,%02lld", c < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return buf;
}

const Value& FilasInforme::valor(std::size_t fila, int pos) const {
    static const Value nada;
    // A missing data set, field position 0 (FieldPos's "missing") or a row past the end all give
    // the same empty Value.
    if (!ds_ || pos < 1 || fila >= size()) return nada;
    // Field positions count from 1, the view's columns from 0.
    return ds_->viewRow(static_cast<long>(fila))[static_cast<std::size_t>(pos - 1)].deref();
}

std::string FilasInforme::texto(std::size_t fila, int pos) const {
    const Value& v = valor(fila, pos);
    return v.isText() ? v.asText() : std::string();
}

double FilasInforme::numero(std::size_t fila, int pos) const {
    const Value& v = valor(fila, pos);
    return v.isNumber() ? v.asNumber() : 0.0;
}

std::int64_t FilasInforme::entero(std::size_t fila, int pos) const {
    const Value& v = valor(fila, pos);
    return v.isNumber() ? v.asInteger() : 0;
}

std::int32_t FilasInforme::fecha(std::size_t fila, int pos) const {
    const Value& v = valor(fila, pos);
    // Both dates and timestamps give the day; any other value gives kEmptyDay.
    return v.isDate() || v.isTimestamp() ? v.asDay() : kEmptyDay;
}

}  // namespace tallyra
