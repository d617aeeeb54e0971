/*
 * Builds an asset's amortization table and its totals. calculaAmortizacion runs its checks in a
 * fixed order, and the first one that fails gives the message and the field to focus. It then
 * passes cost minus residual, in whole cents, to one of four methods. Each method appends rows
 * through Filas, which starts at the purchase year with its first-year days and then adds one year
 * of 365 days per row.
 */
#include "assets/amortizacion.h"

#include <algorithm>
#include <cmath>

#include "core/round.h"
#include "core/text.h"
#include "framework/reportformat.h"

namespace tallyra {

namespace {

// Division as the program divides: by zero gives 0.
double divide(double a, double b) { return b == 0 ? 0 : a / b; }

// The refusal when a method's rate or first full-year amount is not positive, and also when the
// method number is outside 1 to 4.
std::string msgPorcentaje() { return ansi(u8"Porcenatje de amortización inválido. Imposible continuar"); }

// Rows are added year after year: the purchase year with its first-year
// days, every later one with 365.
class Filas {
public:
    // The purchase date must not be empty; calculaAmortizacion refuses that before any method
    // runs. The rows go straight into the caller's vector.
    Filas(std::int32_t fechaCompra, std::vector<CuotaAmortizacion>& out)
        : anio_(fromDayNumber(fechaCompra).year), dias_(diasPrimerAnio(fechaCompra)), out_(out) {}
    int dias() const { return dias_; }
    int anio() const { return anio_; }
    void add(std::int64_t centimos) {
        out_.push_back({anio_, fromCents(centimos), dias_});
        ++anio_;
        dias_ = 365;
    }

private:
    int anio_;
    int dias_;
    std::vector<CuotaAmortizacion>& out_;
};

// Method 1: the coefficient on the base, prorated by the row's days, until
// the base is used up (the last row takes what remains).
bool lineal(const DatosAmortizacion& d, std::int64_t base, TablaAmortizacion& t) {
    const double coef = coeficienteLineal(d.anios, d.horasDia, d.coefMax, d.perMax);
    t.coeficiente = coef;
    const double b = fromCents(base);
    // A full year of nothing would never use the base up.
    if (coef <= 0 || toCents(b * coef / 100) <= 0) return false;
    Filas filas(d.fechaCompra, t.cuotas);
    // Example: base 1000.00, coefficient 25, purchase on 1 October (92 days): 250 × 92 / 365 =
    // 63.01, then three rows of 250.00, then the 186.99 left, five rows in all. The cap below
    // makes the last row absorb rounding.
    for (std::int64_t resto = base; resto > 0;) {
        std::int64_t c = toCents(b * coef / 100 * filas.dias() / 365);
        c = std::min(c, resto);
        filas.add(c);
        resto -= c;
    }
    return true;
}

// Method 2: a fixed rate on the book value, prorated by the row's days; the
// year that ends the life (or a row that would pass the residual value)
// takes what is left above the residual value.
bool degresivo(const DatosAmortizacion& d, TablaAmortizacion& t) {
    const double tasa = 1 - std::pow(divide(d.valorResidual, d.valorCompra), divide(1, d.anios));
    if (tasa <= 0 || toCents(d.valorCompra * tasa) <= 0) return false;
    const int primero = fromDayNumber(d.fechaCompra).year;
    const std::int64_t residual = toCents(d.valorResidual);
    Filas filas(d.fechaCompra, t.cuotas);
    // Cost 1000, residual 250, 2 years: the rate is 1 − 0.25^(1/2) = 0.5. From 1 January the rows
    // are 500.00 and 250.00, which leaves exactly the residual and ends the loop.
    for (std::int64_t libros = toCents(d.valorCompra); libros - residual > 0;) {
        std::int64_t c = toCents(fromCents(libros) * tasa * filas.dias() / 365);
        // From the year the life ends, the row takes everything above the residual, so a table has
        // at most years + 1 rows.
        if (c > libros - residual || filas.anio() - primero >= d.anios) c = libros - residual;
        filas.add(c);
        libros -= c;
    }
    return true;
}

// Methods 3 and 4: the base shared by the years' weights over their sum;
// the first year prorated, so a last row the year after takes what is left.
bool digitos(const DatosAmortizacion& d, std::int64_t base, bool decreciente, TablaAmortizacion& t) {
    const double b = fromCents(base);
    const double suma = static_cast<double>(d.anios) * (d.anios + 1) / 2;
    // Weight 1 is the smallest full year either way.
    if (toCents(divide(b, suma)) <= 0) return false;
    Filas filas(d.fechaCompra, t.cuotas);
    std::int64_t resto = base;
    // Only the first row is prorated. With 4 years decreasing, base 1000.00 and purchase on 1
    // October: 400 × 92 / 365 = 100.82, then 300, 200 and 100, leaving 299.18 for a fifth row.
    for (int k = 1; k <= d.anios && resto > 0; ++k) {
        const int peso = decreciente ? d.anios - k + 1 : k;
        std::int64_t c = toCents(divide(b * peso, suma) * filas.dias() / 365);
        c = std::min(c, resto);
        filas.add(c);
        resto -= c;
    }
    if (resto > 0) filas.add(resto);
    return true;
}

}  // namespace

const std::vector<std::string>& metodosAmortizacion() {
    static const std::vector<std::string> m{
        ansi(u8"Lineal o de cuotas fijas según tablas"),
        "Del tanto fijo sobre una base amortizable decreciente",
        ansi(u8"De los números dígitos creciente"),
        ansi(u8"De los números dígitos decreciente"),
    };
    return m;
}

// An empty date gives 0, and 1 October gives 92. 1 January of a leap year gives 366, which is
// capped to 365.
int diasPrimerAnio(std::int32_t fechaCompra) {
    if (fechaCompra == kEmptyDay) return 0;
    const int anio = fromDayNumber(fechaCompra).year;
    return std::min(365, dayNumber(anio, 12, 31) - fechaCompra + 1);
}

// A coefficient of 0 divides to 0 here, so the minimum is 0 and only the maximum period limits the
// years.
int aniosMinimos(double coefMax) { return static_cast<int>(Round(divide(100, coefMax) + 0.49, 0)); }

bool aniosEnRango(int anios, double coefMax, int perMax) { return anios >= aniosMinimos(coefMax) && anios <= perMax; }

std::string textoRango(double coefMax, int perMax) {
    return "Rango posible: " + std::to_string(aniosMinimos(coefMax)) + " -- " + std::to_string(perMax);
}

// The picture leaves leading blanks on short numbers; they are stripped.
std::string textoTipo(double coefMax, int perMax) {
    std::string coef = reportTransform(Value::number(coefMax, 0, 2), "@E 999.99");
    coef.erase(0, coef.find_first_not_of(' '));
    return ansi(u8"Coef. Máx: ") + coef + ansi(u8" -- Per. Máx: ") +
           std::to_string(perMax) + ansi(u8" años");
}

// Above 8 hours, with period 18 and coefficient 12, 16 hours give 5.56 + (12 − 5.56) × 16 / 8 =
// 18.44, which is above the maximum. Otherwise 8 years give 12.5.
double coeficienteLineal(int anios, int horasDia, double coefMax, int perMax) {
    if (horasDia > 8) {
        const double c = Round(divide(100, perMax), 2);
        return Round(c + (coefMax - c) * horasDia / 8, 2);
    }
    return Round(divide(100, anios), 2);
}

bool puedeRecalcular(const SituacionTabla& s) { return s.tipoExiste && !s.deBaja && !s.cuotasAmortizadas; }

TablaAmortizacion calculaAmortizacion(const DatosAmortizacion& d, const SituacionTabla& s) {
    TablaAmortizacion t;
    auto rechaza = [&t](std::string mensaje, CampoActivo campo) {
        t.rechazo = Rechazo{std::move(mensaje), campo};
        t.cuotas.clear();
        return t;
    };
    const std::int64_t compra = toCents(d.valorCompra), residual = toCents(d.valorResidual);
    // Only the first failing check is reported: type and removal first, then the figures and
    // years, then posted rows, and the purchase date last.
    if (!s.tipoExiste)
        return rechaza(ansi(u8"No se puede recalcular la tabla de amortizaciones por exisitir un error en el tipo de "
                            u8"activo"),
                       CampoActivo::Ninguno);
    if (s.deBaja)
        return rechaza("No se puede recalcular la tabla de amortizaciones por estar dado de baja el activo",
                       CampoActivo::Ninguno);
    if (compra <= 0) return rechaza(ansi(u8"Valor de compra inválido"), CampoActivo::ValorCompra);
    if (residual < 0) return rechaza(ansi(u8"Valor residual inválido"), CampoActivo::ValorResidual);
    if (compra - residual <= 0)
        return rechaza("El valor de compra menos el valor residual ha de ser mayor que cero", CampoActivo::ValorCompra);
    if (d.anios <= 0) return rechaza(ansi(u8"Debe de introducir los años del vida del activo"), CampoActivo::Anios);
    if (!aniosEnRango(d.anios, d.coefMax, d.perMax))
        return rechaza(ansi(u8"Los años de vida del activo no están en el rango posible"), CampoActivo::Anios);
    if (s.cuotasAmortizadas)
        return rechaza("No se puede recalcular la tabla de amortizaciones por existir cuotas amortizadas",
                       CampoActivo::Ninguno);
    // Without a date there is no first year to prorate.
    if (d.fechaCompra == kEmptyDay) return rechaza(ansi(u8"Fecha de compra inválida"), CampoActivo::FechaCompra);

    const std::int64_t base = compra - residual;
    bool hecho = false;
    switch (static_cast<MetodoAmortizacion>(d.metodo)) {
        case MetodoAmortizacion::Lineal: hecho = lineal(d, base, t); break;
        case MetodoAmortizacion::Degresivo: hecho = degresivo(d, t); break;
        case MetodoAmortizacion::DigitosCreciente: hecho = digitos(d, base, false, t); break;
        case MetodoAmortizacion::DigitosDecreciente: hecho = digitos(d, base, true, t); break;
    }
    // The coefficient the method computed is kept, so method 1 still shows it.
    if (!hecho) {
        const double coef = t.coeficiente;
        rechaza(msgPorcentaje(), CampoActivo::Ninguno);
        t.coeficiente = coef;
    }
    return t;
}

// Summed in cents. Cost 1000, residual 100, a posted row of 300 and an unposted one of 600 give
// amortized 300.00, difference 0.00 and current value 600.00.
TotalesTabla totalesTabla(double valorCompra, double valorResidual, const std::vector<ImporteCuota>& cuotas) {
    std::int64_t todas = 0, amortizadas = 0;
    for (const ImporteCuota& c : cuotas) {
        todas += toCents(c.importe);
        if (c.amortizada) amortizadas += toCents(c.importe);
    }
    const std::int64_t compra = toCents(valorCompra), residual = toCents(valorResidual);
    return {fromCents(amortizadas), fromCents(compra - todas - residual), fromCents(compra - amortizadas - residual)};
}

}  // namespace tallyra
