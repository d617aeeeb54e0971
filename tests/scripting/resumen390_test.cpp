// The user process delivered for the annual VAT return
// (Procesos/Informes/Resumen390.prg), which the invoice list's "Aeat-390"
// opens: it asks the year, then shows each VAT type used with its bases and
// quotas, leaves out invoices of another year and non-deductible input VAT
// from the result, and counts the VAT a reverse-charge acquisition charges
// itself on both sides, so that its totals are those of the year's four
// quarterly returns, also for a year already closed; credit notes go on
// lines of their own, and each box of the quarterly return gets the sum of
// its four quarters. The Canary Islands' tax stays out; the quota of sales
// taxed in another member state shows without counting.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "scripting/conta_fixture.h"
#include "scripting/scriptdialogs.h"
#include "services/iva_fixture.h"
#include "taxreturns/taeatmodelo.h"
#include "test_support/files.h"

namespace tallyra::scripting::test {
namespace {

using tallyra::test::dia;
using tallyra::test::Linea;

// The year prompt answered as a person answers it: keeps what it offered
// (the value and its bounds) and accepts `anio`, or cancels with 0.
class Pregunta {
public:
    explicit Pregunta(int anio) : anio_(anio) {
        ScriptDialogs d;
        d.msgInput = [this](Value& v, std::string_view prompt, std::string_view title, std::string_view,
                            std::string_view picture) {
            ++veces;
            titulo = std::string(title) + " / " + std::string(prompt) + " / " + std::string(picture);
            std::vector<Value>& items = v.deref().items();
            for (const Value& i : items) ofrecido.push_back(static_cast<int>(i.deref().asInteger()));
            if (anio_ == 0) return false;
            items[0] = Value::integer(anio_);
            return true;
        };
        previo_ = setScriptDialogs(std::move(d));
    }
    ~Pregunta() { setScriptDialogs(std::move(previo_)); }
    Pregunta(const Pregunta&) = delete;
    Pregunta& operator=(const Pregunta&) = delete;

    int veces = 0;
    std::string titulo;
    std::vector<int> ofrecido;  // default, minimum, maximum

private:
    int anio_;
    ScriptDialogs previo_;
};

class Resumen390 : public ContaTest {
protected:
    std::string proceso390() {
        const std::filesystem::path prg =
            std::filesystem::path(TALLYRA_BUILD_DATA_ROOT) / "Procesos" / "Informes" / "Resumen390.prg";
        std::string texto = tallyra::slurp(prg);
        EXPECT_FALSE(texto.empty()) << prg;
        return texto;
    }

    void factura(std::int64_t asiento, const char* tipo, const char* fecha, int sujeto, const char* numDoc,
                 std::vector<Linea> lineas, bool criterioCaja = false) {
        tallyra::test::facturaIva(db(), asiento, tipo, fecha, sujeto, numDoc, std::move(lineas), criterioCaja);
    }

    // The amounts of a line from its 65th column, 15 characters each.
    static std::string fila(std::vector<const char*> v) {
        std::string s;
        for (const char* x : v) s += std::string(15 - std::string(x).size(), ' ') + x;
        return s;
    }
    // An amount as the summary writes it ("-1.234,56"), in cents.
    static std::int64_t centimos(std::string s) {
        std::string n;
        for (char c : s)
            if (c == ',') n += '.';
            else if (c != '.' && c != ' ') n += c;
        return std::llround(std::stod(n) * 100);
    }
};

TEST_F(Resumen390, TheYearsQuotasByVatTypeAndTheResult) {
    // Issued: 21 % and 21 % with surcharge; received: 21 % and a
    // non-deductible type; an issued invoice of the year before.
    ASSERT_TRUE(srv.GetDSEmpresa()->ExecuteScript(
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2) VALUES "
        "(901, 'R', '2024-03-01', 1, 1000, 210, 0, 11, 100, 21, 5.2), "
        "(902, 'S', '2024-05-10', 6, 500, 105, 0, 14, 100, 21, 5.2), "
        "(903, 'R', '2023-12-31', 1, 7000, 1470, 0, 0, 0, 0, 0);"));

    Pregunta pregunta(2024);
    auto r = run(proceso390());
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    // The open year is offered, and no year after it.
    EXPECT_EQ(pregunta.veces, 1);
    EXPECT_EQ(pregunta.ofrecido, (std::vector<int>{2024, 2000, 2024}));
    EXPECT_EQ(pregunta.titulo, "Resumen anual de IVA (modelo 390) / Ejercicio que desea resumir: / 9999");
    const std::string& c = scripts.console.text;
    EXPECT_NE(c.find("Resumen anual de IVA (modelo 390). Ejercicio 2024"), std::string::npos) << c;
    auto cifras = [](const std::string& l) { return l.size() > 64 ? l.substr(64, 45) : std::string(); };
    EXPECT_EQ(cifras(linea("0     1 IVA repercutido 21%")), fila({"1.000,00", "210,00", "0,00"})) << c;
    EXPECT_EQ(cifras(linea("0     11 IVA repercutido 21% + R.E.")), fila({"100,00", "21,00", "5,20"})) << c;
    EXPECT_EQ(cifras(linea("0     6 IVA soportado 21%")), fila({"500,00", "105,00", "0,00"})) << c;
    EXPECT_EQ(linea("10 IVA repercutido 10%"), "");
    EXPECT_NE(linea("8     14 IVA sop. 21%").find("No"), std::string::npos) << c;
    EXPECT_EQ(linea("Total cuotas devengadas").substr(73), fila({"236,20"}));
    EXPECT_EQ(linea("Total cuotas deducibles").substr(73), fila({"105,00"}));
    EXPECT_EQ(linea("Resultado del ejercicio").substr(73), fila({"131,20"}));

    // "Cancelar" on the prompt: nothing is summarised.
    scripts.console.text.clear();
    Pregunta cancelada(0);
    r = run(proceso390());
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(cancelada.veces, 1);
    EXPECT_EQ(scripts.console.text.find("Resumen anual"), std::string::npos) << scripts.console.text;
}

// A year of intra-community acquisitions (goods, services, capital goods, at
// 21 % and 10 %, a credit note among them), reverse-charge purchases whose
// self-charged VAT rounds line by line, ordinary and non-deductible input
// VAT, output VAT with surcharge and a cash-basis sale half collected; then
// the year is closed. Its summary, asked for that closed year, gives the
// sums of its four quarterly returns as the program's own model computes
// them, to the cent.
TEST_F(Resumen390, AClosedYearAgreesWithItsFourQuarterlyReturns) {
    tallyra::test::terceroIva(db(), 1, "Cliente Uno SL", "B11111111");
    tallyra::test::terceroIva(db(), 4, "Proveedor Cuatro", "B44444444");
    tallyra::test::terceroIva(db(), 6, "Lieferant Sechs GmbH", "DE123456789", "DE", "10115");
    // Issued.
    factura(901, "R", "2024-01-15", 1, "E-1", {{1, 1000, 210}, {11, 200, 42, 10.40}});
    factura(902, "R", "2024-05-20", 1, "E-2", {{2, 300, 30}});
    factura(903, "R", "2024-10-02", 1, "E-3", {{1, 1000, 210}}, true);
    factura(904, "R", "2023-12-31", 1, "E-0", {{1, 7000, 1470}});  // the year before
    // Received: intra-community acquisitions (30, 31, 32, 33) and reverse
    // charge (34), each line of 34 self-charging 21,0147 -> 21,01.
    factura(911, "S", "2024-02-10", 6, "R-1", {{30, 1234.56, 0}, {6, 100, 21}});
    factura(912, "S", "2024-03-05", 4, "R-2", {{34, 100.07, 0}});
    factura(913, "S", "2024-04-11", 6, "R-3", {{31, 500, 0}, {33, 10000.07, 0}});
    factura(914, "S", "2024-06-30", 4, "R-4", {{6, 400, 84}, {19, 100, 21}});
    factura(915, "S", "2024-07-01", 6, "R-5", {{32, 100.07, 0}});
    factura(916, "S", "2024-09-15", 4, "R-6", {{34, 100.07, 0}});
    factura(917, "S", "2024-09-20", 6, "A-1", {{30, -234.56, 0}});
    ASSERT_TRUE(db().Execute("UPDATE Facturas SET AbonaDoc = 'R-1' WHERE Asiento = 917"));
    factura(918, "S", "2024-12-31", 4, "R-7", {{34, 100.07, 0}});
    factura(919, "S", "2025-01-02", 4, "R-8", {{34, 5000, 0}});  // the year after
    ASSERT_EQ(srv.NuevoCriterioCaja(903, dia("2024-11-20"), 605), TContaServicios::ResultadoCaja::Grabado);

    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
    ASSERT_EQ(srv.Periodo(), 2025);

    Pregunta pregunta(2024);
    auto r = run(proceso390());
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(pregunta.ofrecido, (std::vector<int>{2025, 2000, 2025}));
    const std::string& c = scripts.console.text;
    ASSERT_NE(c.find("Resumen anual de IVA (modelo 390). Ejercicio 2024"), std::string::npos) << c;

    // The four quarters of 2024 through the model engine.
    std::filesystem::create_directories(ansiToPath(srv.cScriptDir()));
    std::int64_t devengado = 0, deducible = 0, resultado = 0;
    for (const char* trimestre : {"1T", "2T", "3T", "4T"}) {
        SCOPED_TRACE(trimestre);
        auto m = TAeatModelo::New(srv, 303, 2025);
        ASSERT_GT(m->NumCampos(), 0);
        m->LoadData(2024, trimestre);
        ASSERT_TRUE(m->Calculate());
        devengado += std::llround(m->Casilla(27).asNumber() * 100);
        deducible += std::llround(m->Casilla(45).asNumber() * 100);
        resultado += std::llround(m->Casilla(46).asNumber() * 100);
        m->End();
    }
    // The self-charged VAT: 259,26 + 50,00 + 2.100,01 + 21,01 - 49,26 on
    // intra-community acquisitions, 3 x 21,01 on reverse charge (63,04 had
    // the year's base been charged at once).
    const std::int64_t autorepercutido = 25926 + 5000 + 210001 + 2101 - 4926 + 3 * 2101;
    // Output: E-1 with its surcharge, E-2, the half of E-3 collected.
    EXPECT_EQ(devengado, 21000 + 4200 + 1040 + 3000 + 10500 + autorepercutido);
    // Input: R-1 and R-4 (its non-deductible line left out).
    EXPECT_EQ(deducible, 2100 + 8400 + autorepercutido);
    EXPECT_EQ(centimos(linea("Total cuotas devengadas").substr(73)), devengado) << c;
    EXPECT_EQ(centimos(linea("Total cuotas deducibles").substr(73)), deducible) << c;
    EXPECT_EQ(centimos(linea("Resultado del ejercicio").substr(73)), resultado) << c;

    // The reverse-charge type on both sides, with the quota of its lines.
    const std::string devengada = linea("6     34 ");
    EXPECT_EQ(devengada.substr(64), fila({"300,21", "63,03", "0,00"}) + "  Si") << c;
    const std::size_t deducibles = c.find("IVA deducible");
    ASSERT_NE(deducibles, std::string::npos);
    const std::size_t p = c.find("\r\n6     34 ", deducibles);
    ASSERT_NE(p, std::string::npos) << c;
    EXPECT_EQ(c.substr(p + 2 + 64, 45 + 4), fila({"300,21", "63,03", "0,00"}) + "  Si") << c;
}

// A year with credit notes of every kind the quarterly return declares:
// issued ones (with surcharge, and one paid back under the cash basis), of an
// exempt intra-community delivery, of intra-community and reverse-charge
// acquisitions, of ordinary input VAT and of an agricultural compensation;
// besides, sales at 0, 2 and 5 %, an intra-community acquisition of capital
// goods, a sale taxed in the customer's state, non-deductible input VAT and
// the Canary Islands' tax.
// Every box of the summary's list is the sum of that box over the four
// quarterly returns the model engine computes, to the cent.
TEST_F(Resumen390, EveryBoxOfTheQuarterlyReturnIsTheSumOfItsFourQuarters) {
    tallyra::test::anioDeCadaCasilla(db());
    // Half of E-4 collected, all of A-3 paid back.
    ASSERT_EQ(srv.NuevoCriterioCaja(906, dia("2024-11-20"), 605), TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(907, dia("2024-12-20"), -242), TContaServicios::ResultadoCaja::Grabado);

    Pregunta pregunta(2024);
    auto r = run(proceso390());
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    const std::string& c = scripts.console.text;

    // The summary's boxes, in cents.
    const std::string titulo = "Casillas del modelo 303: sumas del ejercicio\r\n";
    const std::size_t seccion = c.find(titulo);
    ASSERT_NE(seccion, std::string::npos) << c;
    std::map<int, std::int64_t> resumen;
    for (std::size_t p = c.find("\r\n[", seccion); p != std::string::npos; p = c.find("\r\n[", p + 2)) {
        const std::string l = c.substr(p + 2, c.find("\r\n", p + 2) - p - 2);
        ASSERT_GT(l.size(), 73u) << l;
        resumen[std::stoi(l.substr(1))] = centimos(l.substr(73));
    }
    // The same boxes of the four quarterly returns.
    std::filesystem::create_directories(ansiToPath(srv.cScriptDir()));
    const std::vector<int> casillas{150, 152, 165, 167, 1,  3,  153, 155, 4,  6,   7,   9,   10, 11, 12, 13,
                                    14,  15,  156, 158, 168, 170, 19, 21,  22,  24, 25,  26,  27, 28, 29, 30,
                                    31,  32,  33,  34,  35,  36,  37, 38,  39,  40, 41,  42,  45, 46, 59, 60,
                                    120, 123};
    std::map<int, std::int64_t> trimestres;
    for (const char* trimestre : {"1T", "2T", "3T", "4T"}) {
        auto m = TAeatModelo::New(srv, 303, 2025);
        ASSERT_GT(m->NumCampos(), 0);
        m->LoadData(2024, trimestre);
        ASSERT_TRUE(m->Calculate()) << trimestre;
        for (int n : casillas) trimestres[n] += std::llround(m->Casilla(n).asNumber() * 100);
        m->End();
    }
    for (int n : casillas) {
        SCOPED_TRACE("casilla " + std::to_string(n));
        EXPECT_EQ(resumen.count(n) ? resumen[n] : 0, trimestres[n]) << c;
    }
    // Every kind of credit note is there.
    for (int n : {14, 15, 25, 26, 40, 41, 42, 59, 123}) EXPECT_NE(trimestres[n], 0) << n;
    // And the sales at 0, 2 and 5 %, in their boxes.
    EXPECT_EQ(trimestres[150], 40000);
    EXPECT_EQ(trimestres[165], 125000);
    EXPECT_EQ(trimestres[167], 2500);
    EXPECT_EQ(trimestres[153], 20010);
    EXPECT_EQ(trimestres[155], 1001);
    EXPECT_EQ(trimestres[41], -840 - 4926 - 1050 - 1200);
    EXPECT_EQ(resumen.size(), std::count_if(casillas.begin(), casillas.end(), [&](int n) { return trimestres[n] != 0; }) +
                                  (trimestres[27] == 0) + (trimestres[45] == 0) + (trimestres[46] == 0));
    EXPECT_EQ(centimos(linea("Total cuotas devengadas").substr(73)), trimestres[27]);
    EXPECT_EQ(centimos(linea("Total cuotas deducibles").substr(73)), trimestres[45]);
    EXPECT_EQ(centimos(linea("Resultado del ejercicio").substr(73)), trimestres[46]);

    // The credit notes on lines of their own, under their heading: the
    // issued ones of type 1 (-100,00 and the -200,00 paid back) apart from
    // its invoices (1.000,00 and the 500,00 collected).
    const std::size_t modificaciones = c.find("\r\nModificaci\xF3n de bases y cuotas (facturas rectificativas)\r\n");
    const std::size_t rectificacion = c.find("\r\nRectificaci\xF3n de deducciones (facturas rectificativas)\r\n");
    ASSERT_NE(modificaciones, std::string::npos) << c;
    ASSERT_NE(rectificacion, std::string::npos) << c;
    const std::string tipo1 = "\r\n0     1 IVA repercutido 21%";
    const std::size_t factura1 = c.find(tipo1), abono1 = c.find(tipo1, modificaciones);
    ASSERT_LT(factura1, modificaciones);
    ASSERT_NE(abono1, std::string::npos);
    EXPECT_EQ(c.substr(factura1 + 2 + 64, 45), fila({"1.500,00", "315,00", "0,00"})) << c;
    EXPECT_EQ(c.substr(abono1 + 2 + 64, 45), fila({"-300,00", "-63,00", "0,00"})) << c;
    const std::size_t abonoReagp = c.find("\r\n7     60 Compensacion REAGP 12%", rectificacion);
    ASSERT_NE(abonoReagp, std::string::npos) << c;
    EXPECT_EQ(c.substr(abonoReagp + 2 + 64, 45), fila({"-100,00", "-12,00", "0,00"})) << c;

    // IGIC out; the quota of the sale taxed in France shown, not counted.
    EXPECT_NE(c.find("El IGIC de Canarias no es IVA: sus tipos no entran en este resumen."), std::string::npos) << c;
    EXPECT_EQ(c.find("IGIC repercutido"), std::string::npos) << c;
    EXPECT_EQ(c.find("IGIC soportado"), std::string::npos) << c;
    EXPECT_EQ(linea("5     24 ").substr(64, 30), fila({"1.000,00", "200,00"})) << c;
    EXPECT_NE(c.find("se declaran en el modelo 369 y no suman en el total."), std::string::npos) << c;
}

}  // namespace
}  // namespace tallyra::scripting::test
