// A year of a small company's VAT declared: every month's 340 file and the
// four quarterly 303 returns, with a cash-basis sale of 20-02 collected in
// March and May, a cash-basis purchase paid in December in three parts (two
// methods on one day), a credit note of March's sale dated in April, an
// intra-community acquisition and a domestic reverse charge, both of which
// charge themselves the VAT the invoice does not carry. The expected records
// and boxes are worked out here from the operations below and the agency's
// layouts, never read back from the program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "aeat_support.h"
#include "modelos_fixture.h"
#include "taxreturns/aeatdatos.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

using Cents = std::int64_t;

// Half away from zero of num / den (den positive).
Cents redondea(Cents num, Cents den) {
    return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
}

// What a line of each kind is to the returns.
enum class Clase { Venta, VentaCaja, Abono, AdqIntra, Inversion, Compra, CompraCaja };

struct Operacion {
    std::int64_t asiento;
    Clase clase;
    const char* fecha;
    int sujeto;
    const char* numDoc;
    int codIva;  // 1 sale at 21 %, 6 purchase at 21 %, 30 intra-community, 34 reverse charge
    Cents base, iva;  // as the invoice stores them: no VAT on the self-charged ones
    const char* abona = "";
};

bool emitida(Clase c) { return c == Clase::Venta || c == Clase::VentaCaja || c == Clase::Abono; }
bool caja(Clase c) { return c == Clase::VentaCaja || c == Clase::CompraCaja; }
bool autoRepercutida(Clase c) { return c == Clase::AdqIntra || c == Clase::Inversion; }
// The quota the books declare: the self-charged VAT is the base at 21 %.
Cents cuota(const Operacion& o) { return autoRepercutida(o.clase) ? redondea(o.base * 21, 100) : o.iva; }

const Operacion kOperaciones[] = {
    {1, Clase::AdqIntra, "2025-01-20", 6, "DE-77", 30, 300000, 0},
    {2, Clase::VentaCaja, "2025-02-20", 1, "E-1", 1, 500000, 105000},
    {3, Clase::Venta, "2025-03-10", 1, "E-2", 1, 200000, 42000},
    {4, Clase::Abono, "2025-04-05", 1, "A-1", 1, -50000, -10500, "E-2"},
    {5, Clase::Inversion, "2025-08-12", 4, "ISP-9", 34, 150000, 0},
    {6, Clase::CompraCaja, "2025-10-15", 4, "P-31", 6, 100000, 21000},
    {7, Clase::Compra, "2025-11-05", 4, "P-40", 6, 80000, 16800},
};

const Operacion& operacion(std::int64_t asiento) {
    for (const Operacion& o : kOperaciones)
        if (o.asiento == asiento) return o;
    throw std::logic_error("asiento");
}

const char* const kCuenta = "ES7620770024003102575766";

struct Pago {
    std::int64_t asiento;
    const char* fecha;
    Cents importe;
    int fPago;  // 2 transfer (agency key C), 14 cheque (T)
    const char* cuenta = "";
    const char* cheque = "";
};

const Pago kPagos[] = {
    {2, "2025-03-15", 242000, 2, kCuenta},
    {2, "2025-05-10", 363000, 2},
    {6, "2025-12-01", 30000, 2, kCuenta},
    {6, "2025-12-01", 30500, 14, "", "CHQ-7"},
    {6, "2025-12-20", 10000, 2},
};

// A payment split into base and VAT at 21 %.
std::pair<Cents, Cents> parte(const Pago& p) {
    const Cents base = redondea(p.importe * 100, 121);
    return {base, p.importe - base};
}

int mes(const char* iso) { return std::stoi(std::string(iso).substr(5, 2)); }
int trimestre(const char* iso) { return (mes(iso) - 1) / 3 + 1; }
std::string sinGuiones(const char* iso) {
    std::string s(iso);
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2);
}

// The agency's fields: text padded, digits zero-padded, signed amounts
// (blank or N) and unsigned ones.
std::string texto(const std::string& s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); }
std::string digitos(Cents v, std::size_t n) {
    std::string d = std::to_string(v < 0 ? -v : v);
    return std::string(n - d.size(), '0') + d;
}
std::string firmado(Cents v, std::size_t n) { return (v < 0 ? "N" : " ") + digitos(v, n - 1); }

struct Tercero {
    const char* nombre;  // as the agency writes it
    const char* nif;
    const char* pais;
    const char* clave;
};
Tercero declarado(int codigo) {
    switch (codigo) {
    case 1: return {"CLIENTE UNO SL", "B11111111", "ES", "1"};
    case 4: return {"PROVEEDOR CUATRO SL", "B44444444", "ES", "1"};
    default: return {"LIEFERANT SECHS GMBH", "DE123456789", "DE", "2"};
    }
}

// The book record of an operation (with a payment for the cash-basis rows
// of the month it was paid in), laid out from the layout's tables.
std::string libro(const Operacion& o, int numero, const Pago* pago) {
    const Tercero t = declarado(o.sujeto);
    const bool es = std::string(t.pais) == "ES";
    const Cents c = cuota(o);
    std::string r = "2340" "2025" "B12345678";
    r += texto(es ? t.nif : "", 9) + texto("", 9) + texto(t.nombre, 40) + t.pais + t.clave +
         texto(es ? "" : t.nif, 20);
    r += emitida(o.clase) ? "E" : "R";
    r += caja(o.clase) ? "Z" : " ";
    r += sinGuiones(o.fecha) + sinGuiones(o.fecha) + "02100";
    r += firmado(o.base, 14) + firmado(c, 14) + firmado(o.base + c, 14) + firmado(0, 14);
    r += texto(o.numDoc, 40);
    r += texto(std::string("IVA-") + (emitida(o.clase) ? "R" : "S") + "-" + digitos(numero, 10), 18);
    const std::string fecha = pago ? sinGuiones(pago->fecha) : "00000000";
    const std::string importe = digitos(pago ? pago->importe : 0, 13);
    const std::string medio = pago ? (pago->fPago == 14 ? "T" : "C") : " ";
    const std::string info = texto(pago ? (pago->fPago == 14 ? pago->cheque : pago->cuenta) : "", 34);
    if (emitida(o.clase)) {
        r += digitos(1, 8) + "01" + texto("", 120) + "00000" + firmado(0, 14) + "0" + texto("", 25) +
             std::string(34, '0') + fecha + importe + medio + info;
    } else {
        r += digitos(1, 18) + "01" + texto("", 80) + firmado(0, 14) + fecha + importe + medio + info + texto("", 95);
    }
    EXPECT_EQ(r.size(), 500u) << o.numDoc;
    return r;
}

struct Registro340 {
    const Operacion* o;
    const Pago* pago;
};

// Each month's book records in entry order, numbered per book from 1: an
// invoice in its month (a cash-basis one only when not paid in it), and a
// cash-basis invoice's payments in theirs, by date and method.
std::map<int, std::vector<std::string>> libros340() {
    std::map<int, std::vector<Registro340>> porMes;
    for (const Operacion& o : kOperaciones) {
        bool pagadaEnSuMes = false;
        for (const Pago& p : kPagos) pagadaEnSuMes |= p.asiento == o.asiento && mes(p.fecha) == mes(o.fecha);
        if (!pagadaEnSuMes) porMes[mes(o.fecha)].push_back({&o, nullptr});
        for (const Pago& p : kPagos)
            if (p.asiento == o.asiento) porMes[mes(p.fecha)].push_back({&o, &p});
    }
    std::map<int, std::vector<std::string>> out;
    for (auto& [m, registros] : porMes) {
        std::map<bool, int> numero;
        for (const Registro340& r : registros)
            out[m].push_back(libro(*r.o, ++numero[emitida(r.o->clase)], r.pago));
    }
    return out;
}

std::string declarante340(int m, const std::vector<std::string>& libros) {
    Cents base = 0, cuotas = 0;
    for (const std::string& l : libros) {
        auto importe = [&l](std::size_t desde) {
            const Cents v = std::stoll(l.substr(desde, 13));
            return l[desde - 1] == 'N' ? -v : v;
        };
        base += importe(122);
        cuotas += importe(136);
    }
    std::string r = "1340" "2025" "B12345678" + texto("TALLERES EJEMPLO SL", 40) + "T" + "912345678" +
                    texto("LOPEZ PEREZ, ANA", 40);
    r += "340" + digitos(0, 4) + digitos(m, 2) + "0001" + "  " + digitos(0, 13) + digitos(m, 2);
    r += digitos(static_cast<Cents>(libros.size()), 9) + firmado(base, 18) + firmado(cuotas, 18) +
         firmado(base + cuotas, 18) + texto("", 300);
    return r;
}

// The 303's boxes of a quarter: sales at 21 % (07/09), intra-community
// acquisitions (10/11, deducted in 36/37), reverse charge (12/13, deducted
// in 28/29), credit notes (14/15), purchases (28/29); cash-basis operations
// accrue as paid, and are told by their invoice date in 62/63 (sales) and
// 74/75 (purchases).
std::map<int, Cents> casillas303(int q) {
    std::map<int, Cents> c;
    for (const Operacion& o : kOperaciones) {
        if (trimestre(o.fecha) != q) continue;
        const Cents v = cuota(o);
        switch (o.clase) {
        case Clase::Venta: c[7] += o.base, c[9] += v; break;
        case Clase::Abono: c[14] += o.base, c[15] += v; break;
        case Clase::AdqIntra: c[10] += o.base, c[11] += v, c[36] += o.base, c[37] += v; break;
        case Clase::Inversion: c[12] += o.base, c[13] += v, c[28] += o.base, c[29] += v; break;
        case Clase::Compra: c[28] += o.base, c[29] += v; break;
        case Clase::VentaCaja: c[62] += o.base, c[63] += v; break;
        case Clase::CompraCaja: c[74] += o.base, c[75] += v; break;
        }
    }
    for (const Pago& p : kPagos) {
        if (trimestre(p.fecha) != q) continue;
        const auto [base, iva] = parte(p);
        const bool venta = emitida(operacion(p.asiento).clase);
        c[venta ? 7 : 28] += base;
        c[venta ? 9 : 29] += iva;
    }
    c[27] = c[9] + c[11] + c[13] + c[15];
    c[45] = c[29] + c[37];
    c[46] = c[27] - c[45];
    c[64] = c[66] = c[69] = c[71] = c[46];
    c[65] = 10000;
    return c;
}

// Every amount box of pages 01 and 03.
const int kImportes[] = {150, 152, 1,   3,   153, 155, 4,   6,   7,   9,   10,  11,  12,  13,  14,  15, 156, 158,
                         16,  18,  19,  21,  22,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34, 35,  36,
                         37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  165, 167, 168, 170, 59,  60, 120, 122,
                         123, 124, 62,  63,  74,  75,  76,  64,  65,  66,  77,  110, 78,  87,  68,  69, 70,  109,
                         71};

class DeclaracionesAnio : public ModeloTest {
protected:
    void SetUp() override {
        ModeloTest::SetUp();
        if (HasFatalFailure()) return;
        periodo(2025);
        db().Execute("UPDATE Config SET Nombre = 'Talleres Ejemplo SL', Nif = 'B12345678'");
        ASSERT_TRUE(srv.oRSConfig().Refresh());
        tercero(1, "Cliente Uno SL", "B11111111");
        tercero(4, "Proveedor Cuatro SL", "B44444444");
        tercero(6, "Lieferant Sechs GmbH", "DE123456789", "DE", "10115");
        db().Execute("UPDATE Terceros SET CifTipo = 2 WHERE Codigo = 6");
        for (const Operacion& o : kOperaciones) {
            factura(o.asiento, emitida(o.clase) ? "R" : "S", o.fecha, o.sujeto, o.numDoc,
                    {{o.codIva, o.base / 100.0, o.iva / 100.0}}, caja(o.clase));
            db().Execute("UPDATE Facturas SET AbonaDoc = ?, ClaveOp = ? WHERE Asiento = ?",
                         Params{Value::text(o.abona), Value::text(caja(o.clase) ? "Z" : ""),
                                Value::integer(o.asiento)});
        }
        for (const Pago& p : kPagos) {
            ASSERT_EQ(srv.NuevoCriterioCaja(p.asiento, dia(p.fecha), p.importe / 100.0, 0, p.cuenta),
                      TContaServicios::ResultadoCaja::Grabado)
                << p.fecha;
            db().Execute("UPDATE CriterioCaja SET FPagoID = ?, ChequeBancario = ? WHERE CriterioCajaID = "
                         "(SELECT MAX(CriterioCajaID) FROM CriterioCaja)",
                         Params{Value::integer(p.fPago), Value::text(p.cheque)});
        }
    }
};

TEST_F(DeclaracionesAnio, EveryMonthsModel340) {
    const std::map<int, std::vector<std::string>> esperado = libros340();
    // The case's own figures: E-1 declared in February and in its two
    // months of collection, the purchase paid in December three times.
    ASSERT_EQ(esperado.at(2).size(), 1u);
    ASSERT_EQ(esperado.at(3).size(), 2u);
    ASSERT_EQ(esperado.at(5).size(), 1u);
    ASSERT_EQ(esperado.at(12).size(), 3u);
    TempDir dir;
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE("mes " + std::to_string(m));
        const std::filesystem::path f = dir.path() / ("B12345678-" + std::to_string(m) + ".340");
        ASSERT_TRUE(GrabaAeat340(pathToAnsi(f), 2025, m, 1, declarante(), filasAeat340(*srv.Aeat340(2025, m))));
        const std::string s = slurp(f);
        const std::vector<std::string> libros = esperado.contains(m) ? esperado.at(m) : std::vector<std::string>{};
        ASSERT_EQ(s.size(), 500 * (libros.size() + 1));
        std::vector<std::string> registros{declarante340(m, libros)};
        registros.insert(registros.end(), libros.begin(), libros.end());
        for (std::size_t i = 0; i < registros.size(); ++i)
            for (std::size_t p = 0; p < 500; ++p)
                EXPECT_EQ(s[500 * i + p], registros[i][p]) << "record " << i << ", position " << p + 1;
    }
    // Each file said it was written, and nothing else was said.
    ASSERT_EQ(recorder.messages.size(), 12u);
    for (const auto& msg : recorder.messages) EXPECT_EQ(msg.text, msgAeatGrabado());
}

TEST_F(DeclaracionesAnio, TheFourQuarterly303) {
    // The case's own figures: 5,000.00 / 1,050.00 told in the first quarter,
    // 2,000.00 / 420.00 of it accrued in March and 3,000.00 / 630.00 in May.
    ASSERT_EQ(casillas303(1).at(62), 500000);
    ASSERT_EQ(casillas303(1).at(7), 400000);
    ASSERT_EQ(casillas303(2).at(9), 63000);
    for (double version : {2025.0, 2026.0})
        for (int q = 1; q <= 4; ++q) {
            SCOPED_TRACE(std::to_string(static_cast<int>(version)) + " " + std::to_string(q) + "T");
            auto m = TAeatModelo::New(srv, 303, version);
            m->LoadData(2025, std::to_string(q) + "T");
            ASSERT_TRUE(m->Calculate());
            EXPECT_EQ(m->Check(), "");
            const std::map<int, Cents> esperado = casillas303(q);
            for (int c : kImportes) {
                const Cents e = esperado.contains(c) ? esperado.at(c) : 0;
                EXPECT_EQ(std::llround(m->Casilla(c).asNumber() * 100), e) << "[" << c << "]";
            }
            // Page 03 of the file: [62], [63], [74] and [75] from its 114th position.
            const std::string p03 = m->Contenido().substr(328 + 1581, 1017);
            ASSERT_EQ(pos(p03, 1, 11), "<T30303000>");
            auto campo = [&esperado](int c) {
                const Cents v = esperado.contains(c) ? esperado.at(c) : 0;
                return (v < 0 ? "N" : "0") + digitos(v, 16);
            };
            EXPECT_EQ(pos(p03, 114, 181), campo(62) + campo(63) + campo(74) + campo(75));
            m->End();
        }
    for (const auto& msg : recorder.messages) ADD_FAILURE() << msg.text;
}

}  // namespace
}  // namespace tallyra::test
