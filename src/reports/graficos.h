// The management charts (TFldGraficos) without widgets: the monthly
// movements of an account or a grouping account for a year and the year
// before, with the natural balance side shown positive and the amounts in
// thousands when they are large; and the weight of the expense groups 60-69
// or the income groups 70-79 of a year, one slice per group with a positive
// amount. The page draws what these answer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class TContaServicios;

// The values joined with "*", each with two decimals, a point and no
// thousands separator ("1000.00*200.00") (ARRAY2GRAPHDATA).
std::string ARRAY2GRAPHDATA(const std::vector<double>& valores);

// "Ene" ... "Dic".
const std::array<const char*, 12>& mesesGrafico();

enum class TipoGrafico { Cuenta = 1, Agrupacion = 2, Gastos = 3, Ingresos = 4 };

struct GraficoMensual {
    std::string titulo;  // code + ": " + name, or the grouping account's text
    int anio = 0;
    bool incluyeAnterior = false;
    std::array<double, 12> actual{}, anterior{};  // as shown: sign and unit applied
    bool miles = false;
    std::string unidad() const { return miles ? "Miles de Euros" : "Euros"; }
    // "Año 2024*Año 2023".
    std::string leyenda() const;
    std::string datos(bool delAnterior) const;
};

// The number a grouping account's text starts with ("70: Ventas (H)" -> "70").
std::string prefijoAgrupacion(std::string_view texto);

// The monthly movements of the accounts beginning with `prefijo` (all
// journals but regularization), negated for a credit nature. None: "No se
// encontró ningún dato de dicha cuenta" (told). Amounts switch to thousands
// when the largest shown is 1,000,000 or more in absolute value.
std::optional<GraficoMensual> graficoMensual(TContaServicios& srv, const std::string& prefijo, bool acreedora,
                                             int anio, bool incluyeAnterior, std::string titulo);
// Kind 1: the account's nature decides the sign; kind 2: "(H)" in the text.
std::optional<GraficoMensual> graficoCuenta(TContaServicios& srv, const std::string& codigo,
                                            const std::string& nombre, int anio, bool incluyeAnterior);
std::optional<GraficoMensual> graficoAgrupacion(TContaServicios& srv, const std::string& texto, int anio,
                                                bool incluyeAnterior);

struct GraficoTarta {
    std::string titulo;
    std::vector<std::string> nombres;  // the groups with a positive amount, in group order
    std::vector<double> valores;
    std::string leyenda() const;  // the names joined with "*"
    std::string datos() const { return ARRAY2GRAPHDATA(valores); }
};

// The group names of the expense (60-69) or income (70-79) charts.
const std::vector<std::string>& gruposGrafico(bool gastos);

// The year's movements per group of two digits (without regularization and
// closing); income negated. No rows: "No hay datos sobre dicho periodo" (told).
std::optional<GraficoTarta> graficoGrupos(TContaServicios& srv, int anio, bool gastos);

}  // namespace tallyra
