/*
 * Computes the data of the management charts without any widgets. ARRAY2GRAPHDATA turns numbers
 * into the "*"-joined two-decimal text the chart page reads. graficoCuenta and graficoAgrupacion
 * pick an account prefix and a sign, then hand over to graficoMensual. graficoMensual fetches the
 * monthly balances from TContaServicios, negates credit-nature amounts and switches to thousands
 * for large amounts. graficoGrupos adds up a trial-balance dataset into ten buckets by the
 * account's second digit and keeps only the positive buckets as slices.
 */
#include "reports/graficos.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

// At or above this the charts show thousands.
constexpr double kUmbralMiles = 1000000;

}  // namespace

std::string ARRAY2GRAPHDATA(const std::vector<double>& valores) {
    std::string out;
    char buf[48];
    for (double v : valores) {
        // Works in whole cents, with the sign written separately so that values between -1 and 0
        // keep their minus. -1234.5 gives c = -123450, a = 123450 and "-1234.50". An empty vector
        // gives "".
        std::int64_t c = toCents(v);
        std::int64_t a = c < 0 ? -c : c;
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", static_cast<long long>(a / 100),
                      static_cast<long long>(a % 100));
        if (!out.empty()) out += '*';
        out += buf;
    }
    return out;
}

const std::array<const char*, 12>& mesesGrafico() {
    static const std::array<const char*, 12> m{"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                               "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    return m;
}

std::string GraficoMensual::leyenda() const {
    return ansi(u8"Año ") + std::to_string(anio) + "*" + ansi(u8"Año ") + std::to_string(anio - 1);
}

std::string GraficoMensual::datos(bool delAnterior) const {
    // The chosen fixed array is copied into a vector for ARRAY2GRAPHDATA.
    const auto& a = delAnterior ? anterior : actual;
    return ARRAY2GRAPHDATA(std::vector<double>(a.begin(), a.end()));
}

std::string prefijoAgrupacion(std::string_view texto) {
    std::string out;
    std::size_t i = 0;
    while (i < texto.size() && texto[i] == ' ') ++i;
    for (; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i) out += texto[i];
    return out;
}

std::optional<GraficoMensual> graficoMensual(TContaServicios& srv, const std::string& prefijo, bool acreedora,
                                             int anio, bool incluyeAnterior, std::string titulo) {
    // An empty prefix skips the service call, and the resulting nullopt is reported like a missing
    // account.
    std::optional<TContaServicios::SaldosMensuales> s =
        prefijo.empty() ? std::nullopt : srv.GetSaldosCuenta(prefijo, false, anio);
    if (!s) {
        interaction().info(ansi(u8"No se encontró ningún dato de dicha cuenta"), "");
        return std::nullopt;
    }
    GraficoMensual g;
    g.titulo = std::move(titulo);
    g.anio = anio;
    g.incluyeAnterior = incluyeAnterior;
    g.actual = s->anio;
    g.anterior = s->anterior;
    // Credit-nature amounts are negated before the maximum is taken. The previous year counts
    // toward the maximum only when it is shown, so a hidden year cannot force thousands.
    double mayor = 0;
    for (int m = 0; m < 12; ++m) {
        if (acreedora) {
            g.actual[m] = -g.actual[m];
            g.anterior[m] = -g.anterior[m];
        }
        mayor = std::max(mayor, std::fabs(g.actual[m]));
        if (incluyeAnterior) mayor = std::max(mayor, std::fabs(g.anterior[m]));
    }
    // Both years are scaled together so they share a unit. For example, 1,234,567.89 becomes
    // 1234.57 thousands.
    if (mayor >= kUmbralMiles) {
        g.miles = true;
        for (int m = 0; m < 12; ++m) {
            g.actual[m] = Round(g.actual[m] / 1000, 2);
            g.anterior[m] = Round(g.anterior[m] / 1000, 2);
        }
    }
    return g;
}

std::optional<GraficoMensual> graficoCuenta(TContaServicios& srv, const std::string& codigo,
                                            const std::string& nombre, int anio, bool incluyeAnterior) {
    std::string c = sqlcond::allTrim(codigo);
    // A blank code returns nullopt without telling the user.
    if (c.empty()) return std::nullopt;
    // An account whose GetCuentaTipo is "H" is treated as credit nature.
    return graficoMensual(srv, c, srv.GetCuentaTipo(c) == "H", anio, incluyeAnterior, c + ": " + nombre);
}

std::optional<GraficoMensual> graficoAgrupacion(TContaServicios& srv, const std::string& texto, int anio,
                                                bool incluyeAnterior) {
    std::string prefijo = prefijoAgrupacion(texto);
    // Text without leading digits returns nullopt silently. "(H)" anywhere in the text marks
    // credit nature.
    if (prefijo.empty()) return std::nullopt;
    return graficoMensual(srv, prefijo, texto.find("(H)") != std::string::npos, anio, incluyeAnterior, texto);
}

std::string GraficoTarta::leyenda() const {
    std::string s;
    for (const std::string& n : nombres) s += (s.empty() ? "" : "*") + n;
    return s;
}

const std::vector<std::string>& gruposGrafico(bool gastos) {
    // Ten names per list, indexed by the account's second digit. Each list is built once, on first
    // use.
    static const std::vector<std::string> g{"60 Compras",
                                            ansi(u8"61 Variación de existencias"),
                                            "62 Servicios exteriores",
                                            "63 Tributos",
                                            "64 Sueldos y salarios",
                                            "65 Otros gastos",
                                            "66 Gastos financieros",
                                            "67 Perdidas extraordinarias",
                                            ansi(u8"68 Dotación amortizaciones"),
                                            "69 Dotaciones"};
    static const std::vector<std::string> i{"70 Ventas de mercaderias",
                                            ansi(u8"71 Variación de existencias"),
                                            "72 Dummy",
                                            "73 Trabajos realizados para la empresa",
                                            "74 Subvenciones, donaciones y legados",
                                            ansi(u8"75 Otros ingresos de gestión"),
                                            "76 Ingresos financieros",
                                            "77 Beneficios extraordinarios",
                                            "78 Dummy",
                                            ansi(u8"79 Exceso provisiones y reversión deterioro")};
    return gastos ? g : i;
}

std::optional<GraficoTarta> graficoGrupos(TContaServicios& srv, int anio, bool gastos) {
    // Accounts 6000000000 to 6999999999 for expenses, or 7000000000 to 7999999999 for income, up
    // to month 12 of anio.
    std::unique_ptr<DataSet> ds = srv.BalSumas(anio, 12, false, true, gastos ? "6000000000" : "7000000000",
                                               gastos ? "6999999999" : "7999999999", 2);
    if (!ds || ds->RecCount() == 0) {
        interaction().info("No hay datos sobre dicho periodo", "");
        return std::nullopt;
    }
    // FieldPos is 1-based, hence the "- 1" when indexing a row.
    const int pCuenta = ds->FieldPos("CUENTA"), pDebe = ds->FieldPos("DEBE"), pHaber = ds->FieldPos("HABER");
    std::array<std::int64_t, 10> centimos{};
    for (long i = 0; i < ds->viewSize(); ++i) {
        const DataSet::Row& r = ds->viewRow(i);
        const Value& c = r[static_cast<std::size_t>(pCuenta - 1)].deref();
        std::string cuenta = c.isText() ? sqlcond::allTrim(c.asText()) : std::string();
        // Accounts shorter than two characters, or whose second character is not a digit, are
        // skipped. "6230000000" goes into bucket 2, "62 Servicios exteriores".
        if (cuenta.size() < 2 || !std::isdigit(static_cast<unsigned char>(cuenta[1]))) continue;
        // Sums are kept in cents. For income the sign is flipped so that credit balances count as
        // positive: debe 100, haber 300 gives mov -20000, which adds +20000.
        std::int64_t mov = toCents(r[static_cast<std::size_t>(pDebe - 1)].deref().asNumber()) -
                           toCents(r[static_cast<std::size_t>(pHaber - 1)].deref().asNumber());
        centimos[static_cast<std::size_t>(cuenta[1] - '0')] += gastos ? mov : -mov;
    }
    GraficoTarta t;
    t.titulo = (gastos ? ansi(u8"Peso de las distintas áreas de gasto del periodo: ")
                       : ansi(u8"Peso de las distintas áreas de ingresos del periodo: ")) +
               std::to_string(anio);
    // Only positive groups take part, so that legend entries and slices match.
    for (std::size_t k = 0; k < centimos.size(); ++k)
        if (centimos[k] > 0) {
            // Names and values are pushed together, so index k of one matches index k of the
            // other. If no group is positive the chart comes back with no slices rather than as
            // nullopt.
            t.nombres.push_back(gruposGrafico(gastos)[k]);
            t.valores.push_back(fromCents(centimos[k]));
        }
    return t;
}

}  // namespace tallyra
