// The amortization table of a fixed asset: one row per calendar year with
// the amount to amortize and the days it covers, computed from the asset's
// cost, residual value, purchase date, method, years of life and daily hours
// and from its type's maximum coefficient and period. Pure functions: the
// checks that precede a calculation answer the first failing one's message
// and the field it concerns; the calculation answers the rows. Also the
// allowed range of years, the texts the asset dialog shows for it, the rule
// that decides whether a table may be recalculated, and its totals.
//
// Amounts are rounded with the program's half-away-from-zero rounding; the
// running remainders are kept in whole cents, so a table always adds up to
// its base to the cent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"

namespace tallyra {

class DataSet;

// The methods, numbered as the asset stores them (`Metodo`).
enum class MetodoAmortizacion : int {
    Lineal = 1,              // straight line (by coefficient)
    Degresivo = 2,           // fixed rate on a declining base
    DigitosCreciente = 3,    // sum of the years' digits, year k weighs k
    DigitosDecreciente = 4,  // sum of the years' digits, year k weighs years - k + 1
};
// Their captions, in method order (Windows-1252).
const std::vector<std::string>& metodosAmortizacion();

// Family 4 of the asset types is the financial lease: no table, no accounts.
inline constexpr int kFamiliaArrendamiento = 4;

struct CuotaAmortizacion {
    int periodo = 0;     // the year
    double importe = 0;  // rounded to the cent
    int dias = 0;
    bool operator==(const CuotaAmortizacion&) const = default;
};

// What a calculation starts from: the asset's fields and its type's limits.
struct DatosAmortizacion {
    double valorCompra = 0;
    double valorResidual = 0;
    std::int32_t fechaCompra = kEmptyDay;
    int metodo = 1;
    int anios = 0;
    int horasDia = 8;
    double coefMax = 0;  // percent
    int perMax = 0;      // years
};

// What decides, besides the figures, whether the table may be recalculated.
struct SituacionTabla {
    bool tipoExiste = true;
    bool deBaja = false;             // the asset has a removal date
    bool cuotasAmortizadas = false;  // some row carries an entry number
};

// The field a refusal concerns (the focus goes there).
enum class CampoActivo { Ninguno, FechaCompra, ValorCompra, ValorResidual, Anios };

struct Rechazo {
    std::string mensaje;
    CampoActivo campo = CampoActivo::Ninguno;
};

struct TablaAmortizacion {
    std::vector<CuotaAmortizacion> cuotas;
    double coeficiente = 0;  // method 1: the resulting coefficient in percent
    std::optional<Rechazo> rechazo;
    bool ok() const { return !rechazo.has_value(); }
};

// Days from the purchase date to 31 December, both included, at most 365.
int diasPrimerAnio(std::int32_t fechaCompra);
// The fewest years of life the type allows: 100 / CoefMax rounded up unless
// its fraction is below 0.01 (12 gives 9, 10 gives 10, 15 gives 7).
int aniosMinimos(double coefMax);
bool aniosEnRango(int anios, double coefMax, int perMax);
// "Rango posible: 9 -- 18".
std::string textoRango(double coefMax, int perMax);
// "Coef. Máx: 12,00 -- Per. Máx: 18 años".
std::string textoTipo(double coefMax, int perMax);
// The straight-line coefficient in percent: by the maximum period and the
// type's coefficient when the daily hours are above 8 (the years do not
// count then), else 100 / years.
double coeficienteLineal(int anios, int horasDia, double coefMax, int perMax);

// A table may be recalculated only while the asset is in use, its type
// exists and no row has been posted; a recalculation empties the table.
bool puedeRecalcular(const SituacionTabla& s);

// The checks, in order, then the method. A refusal leaves `cuotas` empty.
TablaAmortizacion calculaAmortizacion(const DatosAmortizacion& d, const SituacionTabla& s = {});

// The totals shown beside the table: the posted amounts ("V. Amort."), what
// remains unassigned (cost - all rows - residual; 0.00 for the asset to be
// saved) and the current value on the removal page (cost - posted - residual).
struct TotalesTabla {
    double amortizado = 0;
    double diferencia = 0;
    double valorActual = 0;
};
struct ImporteCuota {
    double importe = 0;
    bool amortizada = false;  // the row carries an entry number
};
TotalesTabla totalesTabla(double valorCompra, double valorResidual, const std::vector<ImporteCuota>& cuotas);

}  // namespace tallyra
