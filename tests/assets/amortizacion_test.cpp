// The amortization tables of the four methods (prorated first years, the
// last row taking what is left, the daily-hours coefficient), the allowed
// range of years and its texts, the checks in their order, the tiny base
// that would never be used up, and the totals beside the table.
#include <gtest/gtest.h>

#include <numeric>

#include "assets/amortizacion.h"
#include "core/round.h"
#include "core/text.h"

namespace tallyra::test {
namespace {

using Cuotas = std::vector<CuotaAmortizacion>;

// Rows from a first year on: amounts, with the first row's days and 365 after.
Cuotas filas(int desde, int diasPrimero, std::vector<double> importes) {
    Cuotas out;
    for (double i : importes) {
        out.push_back({desde++, i, out.empty() ? diasPrimero : 365});
    }
    return out;
}

DatosAmortizacion datos(int metodo, double compra, double residual, std::int32_t fecha, int anios, int horas = 8,
                        double coefMax = 10, int perMax = 20) {
    DatosAmortizacion d;
    d.metodo = metodo;
    d.valorCompra = compra;
    d.valorResidual = residual;
    d.fechaCompra = fecha;
    d.anios = anios;
    d.horasDia = horas;
    d.coefMax = coefMax;
    d.perMax = perMax;
    return d;
}

std::int64_t suma(const Cuotas& c) {
    std::int64_t s = 0;
    for (const auto& f : c) s += toCents(f.importe);
    return s;
}

struct Caso {
    const char* nombre;
    DatosAmortizacion d;
    Cuotas esperadas;
};

TEST(Amortizacion, TheFourMethods) {
    const std::int32_t enero = dayNumber(2018, 1, 1), julio = dayNumber(2018, 7, 1);
    std::vector<double> lineal(11, 1000.0);
    lineal.front() = 504.11;
    lineal.back() = 495.89;
    const Caso casos[] = {
        {"lineal desde julio", datos(1, 10000, 0, julio, 10), filas(2018, 184, lineal)},
        {"degresivo desde enero", datos(2, 10000, 1000, enero, 5, 8, 20, 10),
         filas(2018, 365, {3690.43, 2328.50, 1469.18, 926.99, 584.90})},
        {"degresivo desde julio", datos(2, 10000, 1000, julio, 5, 8, 20, 10),
         filas(2018, 184, {1860.38, 3003.87, 1895.31, 1195.86, 754.54, 290.04})},
        {"digitos crecientes desde enero", datos(3, 1500, 0, enero, 5, 8, 20, 10),
         filas(2018, 365, {100, 200, 300, 400, 500})},
        {"digitos crecientes desde julio", datos(3, 1500, 0, julio, 5, 8, 20, 10),
         filas(2018, 184, {50.41, 200, 300, 400, 500, 49.59})},
        {"digitos decrecientes desde enero", datos(4, 1500, 0, enero, 5, 8, 20, 10),
         filas(2018, 365, {500, 400, 300, 200, 100})},
        {"digitos decrecientes desde julio", datos(4, 1500, 0, julio, 5, 8, 20, 10),
         filas(2018, 184, {252.05, 400, 300, 200, 100, 247.95})},
        // A residual value of 0: the rate is 1, the first row takes the cost prorated.
        {"degresivo sin residual", datos(2, 1000, 0, julio, 5, 8, 20, 10), filas(2018, 184, {504.11, 495.89})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TablaAmortizacion t = calculaAmortizacion(c.d);
        ASSERT_TRUE(t.ok()) << t.rechazo->mensaje;
        EXPECT_EQ(t.cuotas, c.esperadas);
        EXPECT_EQ(suma(t.cuotas), toCents(c.d.valorCompra - c.d.valorResidual));
    }
}

TEST(Amortizacion, CoefficientAndFirstYearDays) {
    const std::int32_t julio = dayNumber(2018, 7, 1);
    EXPECT_EQ(calculaAmortizacion(datos(1, 10000, 0, julio, 10)).coeficiente, 10.00);
    // Above 8 daily hours the type's limits make the coefficient, whatever the years say.
    EXPECT_EQ(coeficienteLineal(10, 16, 12, 18), 18.44);
    TablaAmortizacion t = calculaAmortizacion(datos(1, 10000, 0, julio, 10, 16, 12, 18));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.coeficiente, 18.44);
    EXPECT_EQ(t.cuotas[1].importe, 1844.00);

    EXPECT_EQ(diasPrimerAnio(dayNumber(2018, 12, 31)), 1);
    EXPECT_EQ(diasPrimerAnio(dayNumber(2018, 1, 1)), 365);
    EXPECT_EQ(diasPrimerAnio(dayNumber(2020, 1, 1)), 365);  // a leap year counts 365 at most
    EXPECT_EQ(diasPrimerAnio(dayNumber(2020, 2, 29)), 307);
    TablaAmortizacion fin = calculaAmortizacion(datos(1, 3650, 0, dayNumber(2018, 12, 31), 10));
    ASSERT_TRUE(fin.ok());
    EXPECT_EQ(fin.cuotas.front(), (CuotaAmortizacion{2018, 1.00, 1}));
    EXPECT_EQ(fin.cuotas[1], (CuotaAmortizacion{2019, 365.00, 365}));
}

TEST(Amortizacion, RangeOfYearsAndTexts) {
    EXPECT_EQ(aniosMinimos(12), 9);
    EXPECT_EQ(aniosMinimos(10), 10);
    EXPECT_EQ(aniosMinimos(15), 7);
    EXPECT_EQ(aniosMinimos(33), 4);
    EXPECT_EQ(aniosMinimos(0), 0);  // no coefficient: no lower bound
    EXPECT_TRUE(aniosEnRango(9, 12, 18));
    EXPECT_FALSE(aniosEnRango(8, 12, 18));
    EXPECT_FALSE(aniosEnRango(19, 12, 18));
    EXPECT_EQ(textoRango(12, 18), "Rango posible: 9 -- 18");
    EXPECT_EQ(textoTipo(12, 18), ansi(u8"Coef. Máx: 12,00 -- Per. Máx: 18 años"));
    EXPECT_EQ(textoTipo(2.5, 100), ansi(u8"Coef. Máx: 2,50 -- Per. Máx: 100 años"));
}

TEST(Amortizacion, ChecksInTheirOrder) {
    const std::int32_t julio = dayNumber(2018, 7, 1);
    struct Rechazado {
        const char* nombre;
        DatosAmortizacion d;
        SituacionTabla s;
        const char8_t* mensaje;
        CampoActivo campo;
    };
    const DatosAmortizacion bueno = datos(1, 10000, 0, julio, 10);
    auto con = [&](auto cambia) {
        DatosAmortizacion d = bueno;
        cambia(d);
        return d;
    };
    // Each case also fails every later check, so only the order can pick its message.
    const DatosAmortizacion todoMal = con([](DatosAmortizacion& d) {
        d.valorCompra = 0;
        d.valorResidual = -1;
        d.anios = 0;
        d.fechaCompra = kEmptyDay;
    });
    const Rechazado casos[] = {
        {"tipo", todoMal, {false, true, true},
         u8"No se puede recalcular la tabla de amortizaciones por exisitir un error en el tipo de activo",
         CampoActivo::Ninguno},
        {"baja", todoMal, {true, true, true},
         u8"No se puede recalcular la tabla de amortizaciones por estar dado de baja el activo", CampoActivo::Ninguno},
        {"compra 0", todoMal, {true, false, true}, u8"Valor de compra inválido", CampoActivo::ValorCompra},
        {"residual -1", con([](auto& d) { d.valorResidual = -1, d.anios = 0; }), {true, false, true},
         u8"Valor residual inválido", CampoActivo::ValorResidual},
        {"residual igual", con([](auto& d) { d.valorResidual = 10000, d.anios = 0; }), {true, false, true},
         u8"El valor de compra menos el valor residual ha de ser mayor que cero", CampoActivo::ValorCompra},
        {"anios 0", con([](auto& d) { d.anios = 0; }), {true, false, true},
         u8"Debe de introducir los años del vida del activo", CampoActivo::Anios},
        {"anios fuera", con([](auto& d) { d.anios = 21; }), {true, false, true},
         u8"Los años de vida del activo no están en el rango posible", CampoActivo::Anios},
        // With more than 8 hours the years do not count, but they are still checked.
        {"anios fuera con horas", con([](auto& d) { d.anios = 9, d.horasDia = 16; }), {true, false, false},
         u8"Los años de vida del activo no están en el rango posible", CampoActivo::Anios},
        {"cuota amortizada", con([](auto& d) { d.fechaCompra = kEmptyDay; }), {true, false, true},
         u8"No se puede recalcular la tabla de amortizaciones por existir cuotas amortizadas", CampoActivo::Ninguno},
        {"sin fecha", con([](auto& d) { d.fechaCompra = kEmptyDay; }), {}, u8"Fecha de compra inválida",
         CampoActivo::FechaCompra},
    };
    for (const Rechazado& c : casos) {
        SCOPED_TRACE(c.nombre);
        TablaAmortizacion t = calculaAmortizacion(c.d, c.s);
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.rechazo->mensaje, ansi(c.mensaje));
        EXPECT_EQ(t.rechazo->campo, c.campo);
        EXPECT_TRUE(t.cuotas.empty());
    }
    EXPECT_TRUE(puedeRecalcular({}));
    EXPECT_FALSE(puedeRecalcular({false, false, false}));
    EXPECT_FALSE(puedeRecalcular({true, true, false}));
    EXPECT_FALSE(puedeRecalcular({true, false, true}));
}

TEST(Amortizacion, AFullYearOfNothingStopsInsteadOfLoopingForEver) {
    const std::int32_t enero = dayNumber(2018, 1, 1);
    // A full year that rounds to 0.00: 0.04 at 10 % (0.004), 0.04 over the
    // 55 parts of 10 years, 0.05 declining towards 0.04 at 2.2 % a year.
    const DatosAmortizacion nada[] = {datos(1, 0.04, 0, enero, 10), datos(2, 0.05, 0.04, enero, 10),
                                      datos(3, 0.04, 0, enero, 10), datos(4, 0.04, 0, enero, 10)};
    for (const DatosAmortizacion& d : nada) {
        SCOPED_TRACE(d.metodo);
        TablaAmortizacion t = calculaAmortizacion(d);
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.rechazo->mensaje, ansi(u8"Porcenatje de amortización inválido. Imposible continuar"));
        EXPECT_TRUE(t.cuotas.empty());
    }
    // A cent without residual value: the rate is 1, the cent goes in a year.
    TablaAmortizacion t = calculaAmortizacion(datos(2, 0.01, 0, enero, 10));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.cuotas, filas(2018, 365, {0.01}));
}

TEST(Amortizacion, Totals) {
    // 10000 - 500 residual: two posted rows of 1000, one unposted of 1000.
    TotalesTabla t = totalesTabla(10000, 500, {{1000, true}, {1000, true}, {1000.005, false}});
    EXPECT_EQ(t.amortizado, 2000.00);
    EXPECT_EQ(t.diferencia, 6499.99);
    EXPECT_EQ(t.valorActual, 7500.00);
    // Sums in cents: many rows of 0.10 add up exactly.
    std::vector<ImporteCuota> decimas(100, {0.10, false});
    EXPECT_EQ(totalesTabla(10, 0, decimas).diferencia, 0.0);
}

}  // namespace
}  // namespace tallyra::test
