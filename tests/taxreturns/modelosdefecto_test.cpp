// The default models of the template (303 in its 2025 and 2026 designs, 111,
// 115 and 130): each run on the worked example of its public layout gives
// the same boxes and a file equal, position by position, to the one the
// layout describes. The expected files are laid out here from the layouts'
// own tables (positions, lengths, fixed values), independently of the models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "aeat_support.h"
#include "modelos_fixture.h"
#include "taxreturns/expvalor.h"
#include "taxreturns/modeloxml.h"
#include "taxreturns/runmodelo.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

// A record of blanks with values written at 1-based positions.
class Registro {
public:
    explicit Registro(std::size_t largo) : s_(largo, ' ') {}
    Registro& pon(std::size_t pos, const std::string& v) {
        EXPECT_LE(pos - 1 + v.size(), s_.size()) << pos;
        s_.replace(pos - 1, v.size(), v);
        return *this;
    }
    // Amount fields of 17 positions, zero unless set later.
    Registro& ceros(std::initializer_list<std::size_t> posiciones, std::size_t largo = 17) {
        for (std::size_t p : posiciones) pon(p, std::string(largo, '0'));
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

std::string importe(long long centimos) {
    std::string d = std::to_string(centimos < 0 ? -centimos : centimos);
    std::string s = std::string(17 - d.size(), '0') + d;
    if (centimos < 0) s[0] = 'N';
    return s;
}

std::string sobre(const std::string& modelo, const std::string& ejercicio, const std::string& periodo) {
    Registro r(328);
    r.pon(1, "<T" + modelo + "0" + ejercicio + periodo + "0000><AUX>").pon(93, "0100").pon(323, "</AUX>");
    return r.str();
}

std::string cierre(const std::string& modelo, const std::string& ejercicio, const std::string& periodo) {
    return "</T" + modelo + "0" + ejercicio + periodo + "0000>";
}

Value txt(const char* s) { return Value::text(s); }
Value num(double n) { return Value::number(n); }

class ModelosDefecto : public ModeloTest {
protected:
    void SetUp() override {
        ModeloTest::SetUp();
        if (HasFatalFailure()) return;
        db().Execute("UPDATE Config SET Nombre = ?, Nif = 'B12345674', BancoIban = 'ES91', BancoCod = '2100', "
                     "BancoSuc = '0418', BancoDC = '45', BancoCuenta = '0200051332'",
                     Params{Value::text(ansi(u8"Compañía Ébano, S.L."))});
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }

    // Calculates and exports a model; answers the file's content.
    std::string ejecuta(int numero, double version, int anio, const std::string& periodo,
                        std::shared_ptr<TAeatModelo>* fuera = nullptr) {
        auto m = TAeatModelo::New(srv, numero, version);
        EXPECT_GT(m->NumCampos(), 0);
        m->LoadData(anio, periodo);
        EXPECT_TRUE(m->Calculate());
        for (const auto& msg : recorder.messages) ADD_FAILURE() << msg.text;
        EXPECT_EQ(m->Check(), "");
        TempDir dir;
        std::filesystem::path f = dir.path() / "modelo.txt";
        EXPECT_TRUE(m->Export(pathToAnsi(f)));
        std::string contenido = slurp(f);
        if (fuera) *fuera = m;
        else m->End();
        return contenido;
    }

    void historico(int modelo, int anio, const std::string& periodo, int casilla, int tipo, const std::string& valor) {
        db().Execute("INSERT INTO ModelosHistorico (Modelo, Ejercicio, Periodo, Casilla, Tipo, Valor) VALUES "
                     "(?, ?, ?, ?, ?, ?)",
                     Params{Value::integer(modelo), Value::integer(anio), Value::text(periodo), Value::integer(casilla),
                            Value::integer(tipo), Value::text(valor)});
    }

    // The worked example of the VAT return: one quarter of a company in the
    // general regime, in common territory, with 300.00 to compensate.
    void ejemploIva(int anio) {
        periodo(anio);
        tercero(1, "Cliente Uno SL", "B11111111");
        tercero(2, "Client Deux SARL", "FR12345678901", "FR", "75001");
        tercero(4, "Proveedor Cuatro", "B44444444");
        tercero(6, "Lieferant Sechs GmbH", "DE123456789", "DE", "10115");
        tercero(7, "Supplier Seven Inc", "US123", "US", "10001");
        std::string a = std::to_string(anio);
        auto d = [&a](const char* md) { return a + "-" + md; };
        factura(1, "R", d("01-15").c_str(), 1, "E-1", {{1, 10000, 2100}});
        factura(2, "R", d("02-10").c_str(), 1, "E-2", {{2, 2000, 200}});
        factura(3, "R", d("03-01").c_str(), 1, "A-1", {{1, -200, -42}});
        db().Execute("UPDATE Facturas SET AbonaDoc = 'E-1' WHERE Asiento = 3");
        factura(4, "R", d("03-05").c_str(), 2, "E-4", {{20, 1500, 0}});
        factura(10, "S", d("01-20").c_str(), 6, "R-1", {{30, 1000, 0}});
        factura(11, "S", d("02-15").c_str(), 7, "R-2", {{34, 500, 0}});
        factura(12, "S", d("03-10").c_str(), 4, "R-3", {{6, 4000, 840}});
        factura(13, "S", d("03-20").c_str(), 4, "R-4", {{17, 3000, 630}});
        // The Canary Islands' tax has no place in the VAT return.
        factura(14, "S", d("03-21").c_str(), 4, "R-5", {{52, 500, 35}});
        factura(5, "R", d("03-22").c_str(), 1, "E-5", {{42, 800, 56}});
        historico(303, anio - 1, "4T", 87, 5, "300.00");
    }

    // The rows of a query, one text each.
    std::vector<std::string> filas(const std::string& sql) {
        std::vector<std::string> out;
        for (const Row& r : db().QueryArray(sql)) {
            std::string linea;
            for (const Value& v : r) linea += valorComoTexto(v) + "|";
            out.push_back(linea);
        }
        return out;
    }

    // Runs an upgrade step of the template on the company, as the upgrade
    // does: one statement a line that starts an UPDATE (a script's own lines
    // may end in a semicolon). Answers the number of statements.
    int aplicaPaso(int version) {
        auto g = srv.NuevaConexion(pathToAnsi(general()));
        EXPECT_TRUE(g->Connect());
        const std::string paso =
            g->QueryValue("SELECT SQL FROM Actualizaciones WHERE Version = ?", {Value::integer(version)}).asText();
        g->Disconnect();
        std::size_t inicio = 0, fin;
        int sentencias = 0;
        do {
            fin = paso.find(";\r\nUPDATE ", inicio);
            EXPECT_TRUE(db().Execute(paso.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio)));
            ++sentencias;
            inicio = fin + 3;
        } while (fin != std::string::npos);
        return sentencias;
    }

    // The withholdings of the second quarter of 2025 of the 111 tests: three
    // employees, and two professionals of whom one is a farmer too.
    void datos111();

    // A calculated model (the run dialog's first calculation), not exported.
    std::shared_ptr<TAeatModelo> calcula(int numero, int anio, const std::string& periodo) {
        auto m = TAeatModelo::New(srv, numero, 2025);
        m->LoadData(anio, periodo);
        EXPECT_TRUE(m->Calculate());
        return m;
    }

    // What the boxes form does on "Recalcular": the values the person typed,
    // then the recalculation that keeps them.
    static void recalcula(TAeatModelo& m, const std::vector<std::pair<int, Value>>& tecleado) {
        for (const auto& [c, v] : tecleado) m.Casilla(c, &v);
        EXPECT_TRUE(m.Calculate(true));
    }

    // The 130's income of a quarter: a sale with no withholding.
    void venta130(int asiento, const char* fecha, double importe) {
        db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                     "(?, '1', ?, '7050000000', 'Venta', 'H', ?), (?, '1', ?, '4300000001', 'Venta', 'D', ?)",
                     Params{Value::integer(asiento), Value::text(fecha), Value::number(importe),
                            Value::integer(asiento), Value::text(fecha), Value::number(importe)});
    }

    // The withholdings on rents of the 115 tests: 570.00 withheld in the first quarter.
    void datos115() {
        periodo(2025);
        tercero(8, "Arrendador", "44444444A", "ES", "28001", "Z");
        for (int mes = 1; mes <= 3; ++mes)
            retencion(-mes, 1, ("2025-0" + std::to_string(mes) + "-05").c_str(), 8, 1000, 19);
    }

    void esperaCasillas(TAeatModelo& m, const std::map<int, double>& casillas) {
        for (auto [c, v] : casillas) {
            SCOPED_TRACE("casilla " + std::to_string(c));
            EXPECT_NEAR(m.Casilla(c).asNumber(), v, 0.001);
        }
    }
};

// The company name as the agency wants it: upper case, no accents.
const char* const kNombre = "COMPA\xD1IA EBANO, S.L.";

TEST_F(ModelosDefecto, Iva303Design2025) {
    ejemploIva(2025);
    std::shared_ptr<TAeatModelo> m;
    std::string f = ejecuta(303, 2025, 2025, "1T", &m);
    esperaCasillas(*m, {{7, 10000}, {9, 2100}, {4, 2000}, {6, 200}, {10, 1000}, {11, 210}, {12, 500}, {13, 105},
                        {14, -200}, {15, -42}, {27, 2573}, {28, 4500}, {29, 945}, {30, 3000}, {31, 630},
                        {36, 1000}, {37, 210}, {45, 1785}, {46, 788}, {59, 1500}, {64, 788}, {65, 100}, {66, 788},
                        {110, 300}, {78, 300}, {87, 0}, {69, 488}, {70, 0}, {71, 488}});
    EXPECT_EQ(m->Casilla(900).asText(), "I");
    m->End();

    Registro p01(1581);
    p01.pon(1, "<T30301000> I").pon(14, "B12345674").pon(23, kNombre).pon(103, "20251T").pon(109, "223222222");
    p01.pon(127, "200");
    p01.ceros({130, 152, 169, 191, 208, 230, 247, 269, 286, 308, 325, 342, 359, 376, 393, 410, 427, 449, 466, 488,
               505, 527, 544, 566, 583, 600, 617, 634, 651, 668, 685, 702, 719, 736, 753, 770, 787, 804, 821, 838,
               855, 872, 889, 906, 923, 940, 957, 979, 996, 1018});
    p01.pon(147, "00000").pon(186, "00400").pon(225, "00000").pon(264, "01000").pon(303, "02100");
    p01.pon(444, "00175").pon(483, "00000").pon(522, "00140").pon(561, "00520").pon(974, "00000").pon(1013, "00050");
    p01.pon(1570, "</T30301000>");
    // The worked example's figures.
    p01.pon(247, importe(200000)).pon(269, importe(20000)).pon(286, importe(1000000)).pon(308, importe(210000));
    p01.pon(325, importe(100000)).pon(342, importe(21000)).pon(359, importe(50000)).pon(376, importe(10500));
    p01.pon(393, "N0000000000020000").pon(410, "N0000000000004200").pon(617, importe(257300));
    p01.pon(634, importe(450000)).pon(651, importe(94500)).pon(668, importe(300000)).pon(685, importe(63000));
    p01.pon(770, importe(100000)).pon(787, importe(21000)).pon(923, importe(178500)).pon(940, importe(78800));

    Registro p03(1017);
    p03.pon(1, "<T30303000>");
    p03.ceros({12, 29, 46, 63, 80, 97, 114, 131, 148, 165, 182, 199, 221, 238, 255, 272, 289, 306, 323, 340, 357,
               374, 407, 424});
    p03.pon(216, "10000").pon(1006, "</T30303000>");
    p03.pon(12, importe(150000)).pon(199, importe(78800)).pon(221, importe(78800)).pon(255, importe(30000));
    p03.pon(272, importe(30000)).pon(323, importe(48800)).pon(374, importe(48800));

    Registro did(823);
    did.pon(1, "<T303DID00>").pon(194, "0").pon(812, "</T303DID00>");

    std::string esperado = sobre("303", "2025", "1T") + p01.str() + p03.str() + did.str() + cierre("303", "2025", "1T");
    ASSERT_EQ(f.size(), esperado.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        if (f[i] != esperado[i]) {
            ADD_FAILURE() << "position " << i + 1 << ": [" << f.substr(i, 20) << "] expected [" << esperado.substr(i, 20)
                          << "]";
            break;
        }
}

TEST_F(ModelosDefecto, Iva303Design2026MovesTheFields) {
    ejemploIva(2026);
    std::string f = ejecuta(303, 2026, 2026, "1T");
    ASSERT_EQ(f.size(), 328u + 1581 + 1017 + 823 + 18);
    std::string p01 = f.substr(328, 1581), p03 = f.substr(328 + 1581, 1017);
    EXPECT_EQ(pos(p01, 103, 110), "20261T22");
    EXPECT_EQ(pos(p01, 127, 130), "2000");  // the new flag at 130: quarterly
    EXPECT_EQ(pos(p01, 148, 152), "00000");
    EXPECT_EQ(pos(p01, 226, 230), "00400");
    EXPECT_EQ(pos(p01, 287, 303), importe(200000));
    EXPECT_EQ(pos(p01, 326, 342), importe(1000000));
    EXPECT_EQ(pos(p01, 343, 347), "02100");
    EXPECT_EQ(pos(p01, 433, 449), "N0000000000020000");
    EXPECT_EQ(pos(p01, 523, 527), "00050");
    EXPECT_EQ(pos(p01, 696, 712), importe(257300));
    EXPECT_EQ(pos(p01, 713, 729), importe(450000));
    EXPECT_EQ(pos(p01, 849, 865), importe(100000));
    EXPECT_EQ(pos(p01, 1002, 1018), importe(178500));
    EXPECT_EQ(pos(p01, 1019, 1035), importe(78800));
    EXPECT_EQ(pos(p01, 1036, 1556), std::string(521, ' '));
    EXPECT_EQ(pos(p01, 1570, 1581), "</T30301000>");
    EXPECT_EQ(pos(p03, 255, 271), importe(30000));
    EXPECT_EQ(pos(p03, 323, 339), importe(0));
    EXPECT_EQ(pos(p03, 340, 356), importe(48800));
    EXPECT_EQ(pos(p03, 391, 407), importe(0));
    EXPECT_EQ(pos(p03, 408, 424), importe(48800));
    EXPECT_EQ(pos(p03, 425, 440), std::string(16, ' '));
    EXPECT_EQ(pos(p03, 441, 457), importe(0));
    EXPECT_EQ(pos(p03, 1006, 1017), "</T30303000>");
}

TEST_F(ModelosDefecto, Iva303CarriesTheCompensationAndPaysByDirectDebit) {
    // A negative quarter asks for compensation; the next one applies it.
    periodo(2025);
    tercero(4, "Proveedor Cuatro", "B44444444");
    factura(12, "S", "2025-02-10", 4, "R-3", {{6, 1000, 210}});
    std::shared_ptr<TAeatModelo> m;
    ejecuta(303, 2025, 2025, "1T", &m);
    EXPECT_NEAR(m->Casilla(71).asNumber(), -210, 0.001);
    EXPECT_EQ(m->Casilla(900).asText(), "C");
    m->End();

    tercero(1, "Cliente Uno SL", "B11111111");
    factura(1, "R", "2025-05-15", 1, "E-1", {{1, 1000, 210}, {2, 1000, 100}});
    m = TAeatModelo::New(srv, 303, 2025);
    m->LoadData(2025, "2T");
    ASSERT_TRUE(m->Calculate());
    esperaCasillas(*m, {{110, 210}, {78, 210}, {87, 0}, {71, 100}});
    // The user chooses direct debit and recalculates: the bank account goes to the file.
    Value u = Value::text("U");
    m->Casilla(900, &u);
    ASSERT_TRUE(m->Calculate(true));
    EXPECT_EQ(m->Casilla(900).asText(), "U");
    EXPECT_EQ(m->Casilla(901).asText(), "ES9121000418450200051332");
    std::string f = m->Contenido();
    EXPECT_EQ(f.substr(328 + 12, 1), "U");
    std::size_t did = 328 + 1581 + 1017;
    EXPECT_EQ(f.substr(did + 22, 34), "ES9121000418450200051332" + std::string(10, ' '));
    EXPECT_EQ(f.substr(did + 193, 1), "1");
    m->End();
}

// Cash-basis sales count by their payments: the surcharge paid with a sale
// and a credit note paid back reach their boxes, the credit note among the
// modifications as any other.
TEST_F(ModelosDefecto, Iva303CashBasisSurchargeAndCreditNote) {
    periodo(2025);
    tercero(1, "Cliente Uno SL", "B11111111");
    factura(1, "R", "2025-02-10", 1, "E-1", {{11, 1000, 210, 52}}, true);
    factura(2, "R", "2025-03-10", 1, "A-1", {{11, -100, -21, -5.20}}, true);
    db().Execute("UPDATE Facturas SET AbonaDoc = 'E-1' WHERE Asiento = 2");
    ASSERT_EQ(srv.NuevoCriterioCaja(1, dia("2025-02-10"), 1262), TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(2, dia("2025-03-10"), -126.20), TContaServicios::ResultadoCaja::Grabado);
    std::shared_ptr<TAeatModelo> m;
    ejecuta(303, 2025, 2025, "1T", &m);
    esperaCasillas(*m, {{7, 1000}, {9, 210}, {14, -100}, {15, -21}, {22, 1000}, {24, 52}, {25, -100}, {26, -5.20},
                        {27, 235.80}});
    m->End();
}

// Credit notes that no modification box takes stay in the return: those of
// the agricultural compensations (key 7) in the rectification of deductions,
// those of exempt intra-community deliveries netted in [59].
TEST_F(ModelosDefecto, Iva303KeepsTheCreditNotesOfEveryKey) {
    periodo(2025);
    db().Execute("INSERT INTO TiposIva (Codigo, Tipo, Clave, ClaveHacienda, Nombre, Iva, CuentaIva, Recargo, "
                 "CuentaRec, Deducible, AutoRep, CuentaIvaAuto, IncluirEn347, IncluirEn340, StandBy, EsIgic, OnLine) "
                 "VALUES (60, 1, 0, 7, 'Compensacion REAGP 12%', 12, '4720000012', 0, '4720000012', 1, 0, '', 1, 1, "
                 "0, 0, '')");
    tercero(2, "Client Deux SARL", "FR12345678901", "FR", "75001");
    tercero(9, "Granja Nueve", "87654321X");
    factura(1, "R", "2025-01-10", 2, "E-1", {{20, 2000, 0}});
    factura(2, "R", "2025-02-10", 2, "A-1", {{20, -500, 0}});
    factura(3, "S", "2025-01-20", 9, "R-1", {{60, 1000, 120}});
    factura(4, "S", "2025-03-20", 9, "A-2", {{60, -100, -12}});
    db().Execute("UPDATE Facturas SET AbonaDoc = 'E-1' WHERE Asiento = 2");
    db().Execute("UPDATE Facturas SET AbonaDoc = 'R-1' WHERE Asiento = 4");
    auto m = calcula(303, 2025, "1T");
    esperaCasillas(*m, {{59, 1500}, {14, 0}, {15, 0}, {42, 120}, {40, -100}, {41, -12}, {45, 108}, {71, -108}});
    m->End();
}

// Sales of the general regime at 0, 2 and 5 % reach their boxes, quarter by
// quarter, as the books hold them: each rate's base and quota are the sums of
// its lines in cents, the credit notes among the modifications; an exempt
// sale and the Canary Islands' tax at 0 % stay out of [150]. The rate boxes
// say the rate where there is a base, and the file carries them all.
TEST_F(ModelosDefecto, Iva303DeclaresTheSalesAtEveryRateOfTheGeneralRegime) {
    periodo(2025);
    db().Execute("INSERT INTO TiposIva (Codigo, Tipo, Clave, ClaveHacienda, Nombre, Iva, CuentaIva, Recargo, "
                 "CuentaRec, Deducible, AutoRep, CuentaIvaAuto, IncluirEn347, IncluirEn340, StandBy, EsIgic, OnLine) "
                 "VALUES (70, 2, 0, 0, 'IVA repercutido 2%', 2, '4770000002', 0, '4770000002', 1, 0, '', 1, 1, 0, 0, "
                 "''), (71, 2, 0, 0, 'IVA repercutido 5%', 5, '4770000005', 0, '4770000005', 1, 0, '', 1, 1, 0, 0, '')");
    tercero(1, "Cliente Uno SL", "B11111111");
    tercero(5, "Cliente Canarias", "B35000000", "ES", "35001");
    // Type 4 is the 0 %, 5 the exempt sale (key 4), 40 the IGIC at 0 %.
    factura(1, "R", "2025-01-10", 1, "E-1", {{4, 1000, 0}, {70, 500, 10}, {71, 300, 15}});
    factura(2, "R", "2025-02-11", 1, "E-2", {{1, 100, 21}, {5, 700, 0}});
    factura(3, "R", "2025-03-12", 5, "E-3", {{40, 900, 0}});
    factura(4, "R", "2025-05-05", 1, "E-4", {{71, 2000.07, 100}, {4, 33.33, 0}});
    factura(5, "R", "2025-06-06", 1, "A-1", {{71, -200, -10}});
    factura(6, "R", "2025-08-07", 1, "E-5", {{70, 1234.56, 24.69}, {70, 0.01, 0}, {3, 50, 2}});
    factura(7, "R", "2025-11-08", 1, "A-2", {{4, -100, 0}, {70, -34.56, -0.69}});
    factura(8, "R", "2025-12-09", 1, "E-6", {{70, 99.99, 2}});
    db().Execute("UPDATE Facturas SET AbonaDoc = 'E-1' WHERE Asiento IN (5, 7)");

    // The output lines of the general regime at a rate, in cents: the
    // invoices (or only the credit notes) of the quarter.
    auto sumas = [this](const char* desde, const char* hasta, double tasa, bool abonos) {
        std::string lineas;
        for (const char* n : {"1", "2", "3"})
            lineas += std::string(lineas.empty() ? "" : " UNION ALL ") + "SELECT Fecha, AbonaDoc, CodIva" + n +
                      " AS c, Base" + n + " AS b, Iva" + n + " AS i FROM Facturas WHERE Tipo = 'R'";
        Row r = db().QueryRow("SELECT CAST(round(ifnull(sum(l.b), 0) * 100) AS INTEGER), "
                              "CAST(round(ifnull(sum(l.i), 0) * 100) AS INTEGER) FROM (" +
                                  lineas +
                                  ") l JOIN TiposIva t ON t.Codigo = l.c WHERE t.ClaveHacienda = 0 AND "
                                  "t.EsIgic = 0 AND (? < 0 OR t.Iva = ?) AND "
                                  "(ifnull(trim(l.AbonaDoc), '') <> '') = ? AND l.Fecha BETWEEN ? AND ?",
                              {Value::number(tasa), Value::number(tasa), Value::logical(abonos), Value::text(desde),
                               Value::text(hasta)});
        return std::pair<std::int64_t, std::int64_t>{r[0].asInteger(), r[1].asInteger()};
    };
    const struct {
        int base, tipo, cuota;
        double tasa;
    } casillas[] = {{150, 151, 152, 0}, {165, 166, 167, 2}, {1, 2, 3, 4},
                    {153, 154, 155, 5}, {4, 5, 6, 10},      {7, 8, 9, 21}};
    const struct {
        const char* periodo;
        const char* desde;
        const char* hasta;
    } trimestres[] = {{"1T", "2025-01-01", "2025-03-31"}, {"2T", "2025-04-01", "2025-06-30"},
                      {"3T", "2025-07-01", "2025-09-30"}, {"4T", "2025-10-01", "2025-12-31"}};
    auto centimos = [](TAeatModelo& m, int casilla) { return std::llround(m.Casilla(casilla).asNumber() * 100); };
    for (const auto& t : trimestres) {
        SCOPED_TRACE(t.periodo);
        auto m = calcula(303, 2025, t.periodo);
        std::int64_t cuotas = 0;
        for (const auto& c : casillas) {
            SCOPED_TRACE("casilla " + std::to_string(c.base));
            const auto [base, cuota] = sumas(t.desde, t.hasta, c.tasa, false);
            EXPECT_EQ(centimos(*m, c.base), base);
            EXPECT_EQ(centimos(*m, c.cuota), cuota);
            // The rate the agency reads beside a base; the fixed ones always.
            const bool fija = c.tasa == 4 || c.tasa == 10 || c.tasa == 21;
            EXPECT_EQ(centimos(*m, c.tipo), fija || base != 0 ? std::llround(c.tasa * 100) : 0);
            cuotas += cuota;
        }
        const auto [baseAbonos, cuotaAbonos] = sumas(t.desde, t.hasta, -1, true);
        EXPECT_EQ(centimos(*m, 14), baseAbonos);
        EXPECT_EQ(centimos(*m, 15), cuotaAbonos);
        EXPECT_EQ(centimos(*m, 27), cuotas + cuotaAbonos);
        m->End();
    }
    // The sales of every rate are in the data, and they reach the file.
    EXPECT_EQ(sumas("2025-01-01", "2025-03-31", 0, false).first, 100000);
    EXPECT_EQ(sumas("2025-04-01", "2025-06-30", 5, true).first, -20000);
    EXPECT_EQ(sumas("2025-07-01", "2025-09-30", 2, false).first, 123457);
    std::string f = ejecuta(303, 2025, 2025, "1T");
    ASSERT_EQ(f.size(), 328u + 1581 + 1017 + 823 + 18);
    const std::string p01 = f.substr(328, 1581);
    EXPECT_EQ(pos(p01, 130, 146), importe(100000));
    EXPECT_EQ(pos(p01, 147, 151), "00000");
    EXPECT_EQ(pos(p01, 152, 168), importe(0));
    EXPECT_EQ(pos(p01, 208, 224), importe(30000));
    EXPECT_EQ(pos(p01, 225, 229), "00500");
    EXPECT_EQ(pos(p01, 230, 246), importe(1500));
    EXPECT_EQ(pos(p01, 617, 633), importe(1000 + 2100 + 1500));
    EXPECT_EQ(pos(p01, 957, 973), importe(50000));
    EXPECT_EQ(pos(p01, 974, 978), "00200");
    EXPECT_EQ(pos(p01, 979, 995), importe(1000));
    // The 2026 design, at its own positions.
    auto m = TAeatModelo::New(srv, 303, 2026);
    m->LoadData(2025, "1T");
    ASSERT_TRUE(m->Calculate());
    const std::string p26 = m->Contenido().substr(328, 1581);
    m->End();
    EXPECT_EQ(pos(p26, 131, 147), importe(100000));
    EXPECT_EQ(pos(p26, 170, 186), importe(50000));
    EXPECT_EQ(pos(p26, 187, 191), "00200");
    EXPECT_EQ(pos(p26, 192, 208), importe(1000));
    EXPECT_EQ(pos(p26, 248, 264), importe(30000));
    EXPECT_EQ(pos(p26, 265, 269), "00500");
    EXPECT_EQ(pos(p26, 270, 286), importe(1500));
}

TEST_F(ModelosDefecto, Retenciones111) {
    datos111();
    std::shared_ptr<TAeatModelo> m;
    std::string f = ejecuta(111, 2025, 2025, "2T", &m);
    esperaCasillas(*m, {{1, 3}, {2, 18000}, {3, 2160}, {7, 2}, {8, 4500}, {9, 465}, {28, 2625}, {29, 0}, {30, 2625}});
    m->End();

    Registro p01(1000);
    p01.pon(1, "<T11101000> I").pon(14, "B12345674").pon(23, kNombre).pon(103, "20252T");
    for (std::size_t c : {109, 151, 193, 235, 277, 319, 361, 403, 445}) p01.pon(c, "00000000");
    p01.ceros({117, 134, 159, 176, 201, 218, 243, 260, 285, 302, 327, 344, 369, 386, 411, 428, 453, 470, 487, 504,
               521});
    p01.pon(109, "00000003").pon(117, importe(1800000)).pon(134, importe(216000));
    p01.pon(193, "00000002").pon(201, importe(450000)).pon(218, importe(46500));
    p01.pon(487, importe(262500)).pon(521, importe(262500)).pon(989, "</T11101000>");
    std::string esperado = sobre("111", "2025", "2T") + p01.str() + cierre("111", "2025", "2T") + "\r\n";
    EXPECT_EQ(f.size(), 1348u);
    EXPECT_EQ(f, esperado);
}

// A company made before the 111 counted payees once gets its line mended by
// the upgrade step of version 16.
TEST_F(ModelosDefecto, TheUpgradeMendsThe111OfAnOlderCompany) {
    const std::string ahora = "FUNCTION Perceptores( cClaves, cSubClave )\r\n"
                              "RETURN MODELO:GetRetenData( 1, cClaves, hb_DefaultValue( cSubClave, \"\" ) )[ 1 ]";
    const std::string antes = "FUNCTION Perceptores( cClaves, cSubClave )\r\n   LOCAL nTotal := 0, nI\r\n"
                              "   FOR nI := 1 TO Len( cClaves )\r\n      nTotal += MODELO:GetRetenData( 1, SubStr( "
                              "cClaves, nI, 1 ), hb_DefaultValue( cSubClave, \"\" ) )[ 1 ]\r\n   NEXT\r\nRETURN nTotal";
    db().Execute("UPDATE Modelos SET PreCalc = replace(PreCalc, ?, ?) WHERE Modelo = 111",
                 {Value::text(ahora), Value::text(antes)});
    auto precalc = [&] { return db().QueryValue("SELECT PreCalc FROM Modelos WHERE Modelo = 111").asText(); };
    ASSERT_NE(precalc().find(antes), std::string::npos);
    datos111();
    auto calcula = [&] {
        auto m = TAeatModelo::New(srv, 111, 2025);
        m->LoadData(2025, "2T");
        EXPECT_TRUE(m->Calculate());
        return m;
    };
    auto m = calcula();
    EXPECT_NEAR(m->Casilla(7).asNumber(), 3, 0.001);  // the payee of two keys twice
    m->End();

    auto g = srv.NuevaConexion(pathToAnsi(general()));
    ASSERT_TRUE(g->Connect());
    const std::string paso = g->QueryValue("SELECT SQL FROM Actualizaciones WHERE Version = 16").asText();
    g->Disconnect();
    db().Execute(paso);
    EXPECT_EQ(precalc().find(antes), std::string::npos);
    m = calcula();
    esperaCasillas(*m, {{7, 2}, {8, 4500}, {9, 465}});
    m->End();
}

// A company made before the models said their periods and rules gets them
// from the upgrade step of version 20, but where the user changed them.
TEST_F(ModelosDefecto, TheUpgradeGivesTheModelsOfAnOlderCompanyTheirPeriodsAndRules) {
    const std::string modelos = "SELECT Modelo, Version, PreCalc FROM Modelos ORDER BY Modelo, Version";
    const std::string campos =
        "SELECT Modelo, Version, Pagina, Orden, Casilla, Calculo FROM ModelosCampos ORDER BY Modelo, Version, Pagina, "
        "Orden";
    const std::vector<std::string> modelosAhora = filas(modelos), camposAhora = filas(campos);

    // The definitions as they were shipped before.
    const std::string marca = "\r\n\r\n// Los periodos del modelo";
    db().Execute("UPDATE Modelos SET PreCalc = substr(PreCalc, 1, instr(PreCalc, ?) - 1) WHERE instr(PreCalc, ?) > 0",
                 {Value::text(marca), Value::text(marca)});
    db().Execute("UPDATE ModelosCampos SET Calculo = replace(Calculo, 'PadR( MODELO:Periodo, 2 )', 'MODELO:Periodo') "
                 "WHERE Pagina = 0 AND Calculo LIKE 'RETURN \"</T%'");
    db().Execute("UPDATE ModelosCampos SET Calculo = replace(Calculo, ?, '') WHERE Modelo = 130 AND Casilla = 5",
                 {Value::text("AvisoTrimestres()\r\n")});
    db().Execute("UPDATE ModelosCampos SET Casilla = 0 WHERE Modelo = 130 AND Casilla = 903");
    // The user's own 115: left as it is.
    db().Execute("UPDATE Modelos SET PreCalc = PreCalc || ? WHERE Modelo = 115", {Value::text("\r\n// Propio")});
    const std::string propio = db().QueryValue("SELECT PreCalc FROM Modelos WHERE Modelo = 115").asText();
    ASSERT_NE(filas(modelos), modelosAhora);
    ASSERT_NE(filas(campos), camposAhora);
    auto m = TAeatModelo::New(srv, 130, 2025);
    EXPECT_TRUE(m->Periodos().empty());
    m->End();

    EXPECT_GT(aplicaPaso(20), 1);

    std::vector<std::string> esperado = modelosAhora;
    for (std::string& f : esperado)
        if (f.rfind("115|", 0) == 0) f = "115|2025|" + propio + "|";
    EXPECT_EQ(filas(modelos), esperado);
    EXPECT_EQ(filas(campos), camposAhora);

    // The 130 as the template's: its quarters, its rules, its closing tag.
    m = calcula(130, 2025, "1T");
    EXPECT_EQ(m->Periodos(), (std::vector<std::string>{"1T", "2T", "3T", "4T"}));
    recalcula(*m, {{13, num(10000)}});
    EXPECT_NE(m->Check().find("La minoraci\xF3n [13]"), std::string::npos);
    m->End();
    m = TAeatModelo::New(srv, 115, 2025);
    EXPECT_TRUE(m->Periodos().empty());
    m->End();
}

// A company whose 303 stands as shipped before version 21 (with its periods,
// or without them when it was made before version 20) gets the template's
// 303 from the upgrade. One the user changed keeps its own text, with the
// rectification of deductions mended and the function of the 0 % added where
// those functions stand as shipped; a box the user calculates keeps its
// calculation, and the boxes of the 0 % wait for their function.
TEST_F(ModelosDefecto, TheUpgradeGivesThe303OfAnOlderCompanyItsRulesAndItsCreditNotes) {
    const std::string modelos = "SELECT Version, PreCalc FROM Modelos WHERE Modelo = 303 ORDER BY Version";
    const std::string campos =
        "SELECT Version, Pagina, Orden, Casilla, Calculo, Visible, CalcOrden FROM ModelosCampos WHERE Modelo = 303 "
        "ORDER BY Version, Pagina, Orden";
    const std::vector<std::string> modelosAhora = filas(modelos), camposAhora = filas(campos);
    const Rows textos = db().QueryArray("SELECT PreCalc, Version FROM Modelos WHERE Modelo = 303");
    auto restaura = [&] {
        for (const Row& r : textos) db().Execute("UPDATE Modelos SET PreCalc = ? WHERE Modelo = 303 AND Version = ?", r);
    };
    const std::string tipoCero = "// Base (nElem 1) o cuota (nElem 2) de las ventas",
                      sigue = "// Modificaci\xF3n de bases (nElem 1)";
    // The 303 as it was shipped: cut before the part a later version added,
    // its credit notes of key 7 left out, its exempt sales without theirs,
    // its sales at 0, 2 and 5 % nowhere.
    auto comoAntes = [&](const std::string& marca) {
        db().Execute("UPDATE Modelos SET PreCalc = replace(substr(PreCalc, 1, instr(PreCalc, ?) - 1), "
                     "'FOR nClave := 0 TO 7', 'FOR nClave := 0 TO 6') WHERE Modelo = 303",
                     {Value::text(marca)});
        db().Execute("UPDATE Modelos SET PreCalc = replace(PreCalc, substr(PreCalc, instr(PreCalc, ?), "
                     "instr(PreCalc, ?) - instr(PreCalc, ?)), '') WHERE Modelo = 303 AND instr(PreCalc, ?) > 0",
                     {Value::text(tipoCero), Value::text(sigue), Value::text(tipoCero), Value::text(tipoCero)});
        db().Execute("UPDATE ModelosCampos SET Calculo = 'RETURN Neto( \"R\", 0, ' || CASE Casilla WHEN 59 THEN 1 "
                     "WHEN 60 THEN 2 WHEN 120 THEN 3 ELSE 5 END || ', .F., 1 )' WHERE Modelo = 303 AND Casilla IN "
                     "(59, 60, 120, 123)");
        db().Execute("UPDATE ModelosCampos SET Calculo = '', Visible = 0, CalcOrden = 0 WHERE Modelo = 303 AND "
                     "Casilla IN (150, 152, 153, 154, 155, 165, 166, 167)");
    };
    const std::string reglas = "\r\n\r\n// Reglas de validaci\xF3n", periodos = "\r\n\r\n// Los periodos del modelo";
    for (int desde : {20, 19}) {
        SCOPED_TRACE(desde);
        comoAntes(desde == 20 ? reglas : periodos);
        ASSERT_NE(filas(modelos), modelosAhora);
        ASSERT_NE(filas(campos), camposAhora);
        ASSERT_EQ(filas(modelos)[0].find("TipoCero"), std::string::npos);
        for (int paso = desde + 1; paso <= 21; ++paso) aplicaPaso(paso);
        EXPECT_EQ(filas(modelos), modelosAhora);
        EXPECT_EQ(filas(campos), camposAhora);
    }

    // The user's own lines at its end.
    const std::vector<std::string> propio =
        filas("SELECT Version, substr(PreCalc, 1, instr(PreCalc, char(13, 10, 13, 10) || '// Reglas de validaci') - 1) "
              "|| char(13, 10) || '// Propio' FROM Modelos WHERE Modelo = 303 ORDER BY Version");
    comoAntes(reglas);
    db().Execute("UPDATE Modelos SET PreCalc = PreCalc || ? WHERE Modelo = 303", {Value::text("\r\n// Propio")});
    aplicaPaso(21);
    EXPECT_EQ(filas(modelos), propio);
    EXPECT_EQ(filas(campos), camposAhora);

    // The user's own sums, and a box of the 5 % of the user's.
    restaura();
    comoAntes(reglas);
    db().Execute("UPDATE Modelos SET PreCalc = replace(PreCalc, ?, ?) WHERE Modelo = 303",
                 {Value::text("RETURN aTodo[ nElem ] - aAbono[ nElem ]"),
                  Value::text("RETURN Round( aTodo[ nElem ] - aAbono[ nElem ], 2 )")});
    db().Execute("UPDATE ModelosCampos SET Calculo = 'RETURN 7' WHERE Modelo = 303 AND Casilla = 153");
    aplicaPaso(21);
    EXPECT_EQ(filas(modelos)[0].find("TipoCero"), std::string::npos);
    auto calculo = [this](int casilla) {
        return db()
            .QueryValue("SELECT Calculo FROM ModelosCampos WHERE Modelo = 303 AND Version = 2025 AND Casilla = ?",
                        {Value::integer(casilla)})
            .asText();
    };
    EXPECT_EQ(calculo(150), "");
    EXPECT_EQ(calculo(152), "");
    EXPECT_EQ(calculo(153), "RETURN 7");
    EXPECT_EQ(calculo(155), "RETURN Neto( \"R\", 5, 0, .F., 2 )");
    EXPECT_EQ(calculo(165), "RETURN Neto( \"R\", 2, 0, .F., 1 )");
    // Its return still calculates.
    auto m = calcula(303, 2025, "1T");
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_NEAR(m->Casilla(153).asNumber(), 7, 0.001);
    m->End();
}

// A company whose 303 stands as shipped before version 23 gets the
// template's cash-basis boxes ([62], [63], [74], [75]) from the upgrade; a
// box the user calculates, or gives a fixed value, keeps what it has.
TEST_F(ModelosDefecto, TheUpgradeGivesThe303OfAnOlderCompanyItsCashBasisBoxes) {
    const std::string campos =
        "SELECT Version, Pagina, Orden, Casilla, Calculo, Editable, CalcOrden, ValorFijo FROM ModelosCampos "
        "WHERE Modelo = 303 ORDER BY Version, Pagina, Orden";
    const std::vector<std::string> ahora = filas(campos);
    const std::string comoAntes =
        "UPDATE ModelosCampos SET Calculo = '', Editable = 1 WHERE Modelo = 303 AND Casilla IN (62, 63, 74, 75)";
    db().Execute(comoAntes);
    ASSERT_NE(filas(campos), ahora);
    EXPECT_EQ(aplicaPaso(23), 8);
    EXPECT_EQ(filas(campos), ahora);

    db().Execute(comoAntes);
    db().Execute(
        "UPDATE ModelosCampos SET Calculo = 'RETURN 7' WHERE Modelo = 303 AND Version = 2025 AND Casilla = 62");
    db().Execute("UPDATE ModelosCampos SET ValorFijo = '9' WHERE Modelo = 303 AND Version = 2025 AND Casilla = 74");
    aplicaPaso(23);
    const std::vector<std::string> propias =
        filas("SELECT Casilla, Calculo, Editable FROM ModelosCampos WHERE Modelo = 303 AND Version = 2025 AND "
              "Casilla IN (62, 74) ORDER BY Casilla");
    EXPECT_EQ(propias, (std::vector<std::string>{"62|RETURN 7|.T.|", "74||.T.|"}));
    // The return calculates with them: the boxes of the user and the template's.
    periodo(2025);
    tercero(1, "Cliente Uno SL", "B11111111");
    factura(1, "R", "2025-02-20", 1, "E-1", {{1, 5000, 1050}}, true);
    tercero(4, "Proveedor Cuatro", "B44444444");
    factura(2, "S", "2025-03-03", 4, "P-1", {{6, 100, 21}}, true);
    auto m = calcula(303, 2025, "1T");
    esperaCasillas(*m, {{62, 7}, {63, 1050}, {74, 9}, {75, 21}});
    m->End();
}

void ModelosDefecto::datos111() {
    periodo(2025);
    for (int i = 1; i <= 3; ++i)
        tercero(i, ("Empleado " + std::to_string(i)).c_str(), ("1111111" + std::to_string(i)).c_str(), "ES", "28001",
                "A");
    tercero(4, "Profesional Cuatro", "22222222J", "ES", "28001", "G", "01");
    tercero(5, "Profesional Cinco", "33333333P", "ES", "28001", "G", "03");
    // The payee of 4 again, as a farmer under key H: still one payee.
    tercero(6, "Profesional Cuatro (granja)", "22222222J", "ES", "28001", "H", "01");
    retencion(-1, 1, "2025-04-30", 1, 6000, 12);
    retencion(-2, 1, "2025-05-31", 2, 6000, 12);
    retencion(-3, 1, "2025-06-30", 3, 6000, 12);
    retencion(-4, 1, "2025-05-10", 4, 2500, 15);
    retencion(-5, 1, "2025-06-10", 5, 1000, 7);
    retencion(-6, 1, "2025-06-11", 6, 1000, 2);
}

TEST_F(ModelosDefecto, Arrendamientos115) {
    periodo(2025);
    tercero(8, "Arrendador", "44444444A", "ES", "28001", "Z");
    for (int mes = 1; mes <= 3; ++mes) retencion(-mes, 1, ("2025-0" + std::to_string(mes) + "-05").c_str(), 8, 1000, 19);
    std::shared_ptr<TAeatModelo> m;
    std::string f = ejecuta(115, 2025, 2025, "1T", &m);
    esperaCasillas(*m, {{1, 1}, {2, 3000}, {3, 570}, {4, 0}, {5, 570}});
    m->End();

    Registro p01(500);
    p01.pon(1, "<T11501000> I").pon(14, "B12345674").pon(23, kNombre).pon(103, "20251T");
    p01.pon(109, "000000000000001").pon(124, importe(300000)).pon(141, importe(57000)).pon(158, importe(0));
    p01.pon(175, importe(57000)).pon(489, "</T11501000>");
    std::string esperado = sobre("115", "2025", "1T") + p01.str() + cierre("115", "2025", "1T") + "\r\n";
    EXPECT_EQ(f.size(), 848u);
    EXPECT_EQ(f, esperado);
}

TEST_F(ModelosDefecto, PagoFraccionado130) {
    periodo(2025);
    // The books from 1 January to 30 June: income, expenses and the withholdings borne.
    auto apunte = [this](int asiento, const char* fecha, const char* cuenta, const char* lado, double importe,
                         const char* diario = "1") {
        db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) "
                     "VALUES (?, ?, ?, ?, 'Prueba', ?, ?)",
                     Params{Value::integer(asiento), Value::text(diario), Value::text(fecha), Value::text(cuenta),
                            Value::text(lado), Value::number(importe)});
    };
    apunte(1, "2025-02-10", "7050000000", "H", 12000);
    apunte(1, "2025-02-10", "4300000001", "D", 10200);
    apunte(1, "2025-02-10", "4730000000", "D", 1800);
    apunte(2, "2025-05-10", "7050000000", "H", 18000);
    apunte(2, "2025-05-10", "4730000000", "D", 200);
    apunte(2, "2025-05-10", "4300000001", "D", 17800);
    apunte(3, "2025-03-31", "6290000000", "D", 4000);
    apunte(3, "2025-03-31", "5720000000", "H", 4000);
    apunte(4, "2025-06-30", "6210000000", "D", 6000);
    apunte(4, "2025-06-30", "5720000000", "H", 6000);
    // A year-end regularization does not count.
    apunte(5, "2025-06-30", "6290000000", "H", 1, "R");
    historico(130, 2025, "1T", 7, 5, "1500.00");
    historico(130, 2025, "1T", 16, 5, "0.00");
    historico(130, 2025, "1T", 19, 5, "1500.00");
    std::shared_ptr<TAeatModelo> m;
    std::string f = ejecuta(130, 2025, 2025, "2T", &m);
    esperaCasillas(*m, {{1, 30000}, {2, 11000}, {3, 19000}, {4, 3800}, {5, 1500}, {6, 2000}, {7, 300}, {12, 300},
                        {13, 0}, {14, 300}, {15, 0}, {16, 0}, {17, 300}, {18, 0}, {19, 300}});
    EXPECT_EQ(m->Casilla(900).asText(), "I");
    m->End();

    Registro p01(600);
    p01.pon(1, "<T13001000> I").pon(14, "B12345674").pon(23, kNombre).pon(103, "20252T");
    p01.ceros({109, 126, 143, 160, 177, 194, 211, 228, 245, 262, 279, 296, 313, 330, 347, 364, 381, 398, 415});
    p01.pon(109, importe(3000000)).pon(126, importe(1100000)).pon(143, importe(1900000)).pon(160, importe(380000));
    p01.pon(177, importe(150000)).pon(194, importe(200000)).pon(211, importe(30000)).pon(296, importe(30000));
    p01.pon(330, importe(30000)).pon(381, importe(30000)).pon(415, importe(30000)).pon(589, "</T13001000>");
    std::string esperado = sobre("130", "2025", "2T") + p01.str() + cierre("130", "2025", "2T");
    EXPECT_EQ(f, esperado);
}

TEST_F(ModelosDefecto, NegativeFractionalPayment130) {
    // The loss variant: the quarter's payment is negative and nothing is due.
    periodo(2025);
    db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                 "(1, '1', '2025-02-10', '7050000000', 'Venta', 'H', 1000), "
                 "(1, '1', '2025-02-10', '4730000000', 'Ret', 'D', 450)");
    std::shared_ptr<TAeatModelo> m;
    std::string f = ejecuta(130, 2025, 2025, "1T", &m);
    // 1000 - 50 provision = 950; 20 % = 190; - 450 = -260.
    EXPECT_NEAR(m->Casilla(7).asNumber(), -260, 0.001);
    EXPECT_NEAR(m->Casilla(19).asNumber(), 0, 0.001);
    EXPECT_EQ(m->Casilla(900).asText(), "N");
    EXPECT_EQ(f.substr(328 + 210, 17), "N0000000000026000");
    m->End();
}

// The declaration type follows the result on every recalculation, unless
// the person chose it after the last one.
TEST_F(ModelosDefecto, TheDeclarationTypeFollowsTheResultOnRecalculation) {
    datos115();
    venta130(1, "2025-05-10", 1000);
    venta130(2, "2025-11-10", 1000);
    const struct {
        int modelo;
        const char* periodo;
        const char* antes;
        std::vector<std::pair<int, Value>> tecleado;
        int resultado;
        double esperado;
        const char* despues;
    } casos[] = {
        // An empty quarter of the 111, then a withholding in kind to pay.
        {111, "3T", "N", {{6, num(150)}}, 30, 150, "I"},
        // The 115's withholdings cancelled by a complementary return.
        {115, "1T", "I", {{901, txt("X")}, {4, num(570)}}, 5, 0, "N"},
        // The 130's reduction above a nothing to pay: negative, to deduct later.
        {130, "1T", "N", {{13, num(100)}}, 19, -100, "B"},
        // A complementary 130 whose earlier return paid more: B before the
        // last quarter, N in it.
        {130, "2T", "I", {{903, txt("X")}, {18, num(5537.03)}}, 19, -5347.03, "B"},
        {130, "4T", "I", {{903, txt("X")}, {18, num(5727.03)}}, 19, -5347.03, "N"},
        // The person's own choice stays while it is the person's.
        {115, "1T", "I", {{900, txt("G")}, {901, txt("X")}, {4, num(70)}}, 5, 500, "G"},
        {111, "3T", "N", {{900, txt("U")}, {6, num(150)}}, 30, 150, "U"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.modelo) + " " + c.periodo + " " + c.despues);
        auto m = calcula(c.modelo, 2025, c.periodo);
        EXPECT_EQ(m->Casilla(900).asText(), c.antes);
        recalcula(*m, c.tecleado);
        EXPECT_NEAR(m->Casilla(c.resultado).asNumber(), c.esperado, 0.001);
        EXPECT_EQ(m->Casilla(900).asText(), c.despues);
        // And again: a second recalculation changes nothing.
        recalcula(*m, {});
        EXPECT_EQ(m->Casilla(900).asText(), c.despues);
        m->End();
    }
    // The type the person chose, set back to the calculated one, follows the result again.
    auto m = calcula(115, 2025, "1T");
    recalcula(*m, {{900, txt("U")}});
    EXPECT_EQ(m->Casilla(900).asText(), "U");
    recalcula(*m, {{900, txt("I")}, {901, txt("X")}, {4, num(570)}});
    EXPECT_EQ(m->Casilla(900).asText(), "N");
    m->End();
}

// "Validar" refuses what each model's own rules say its boxes cannot hold,
// and a type that contradicts the result.
TEST_F(ModelosDefecto, ValidarRefusesWhatTheModelsRulesForbid) {
    datos115();
    venta130(1, "2025-11-10", 1000);
    const struct {
        int modelo;
        const char* periodo;
        std::vector<std::pair<int, Value>> tecleado;
        const char* error;  // "" passes
        // Typed after the first recalculation (the type, once it showed).
        std::vector<std::pair<int, Value>> luego = {};
    } casos[] = {
        {115, "1T", {{4, num(100)}},
         "La casilla [04] solo admite importe en una autoliquidaci\xF3n complementaria."},
        {115, "1T", {{901, txt("X")}, {4, num(600)}},
         "El resultado [05] no puede ser negativo: lo que se deduce en [04] no puede pasar de [03]."},
        {115, "1T", {{901, txt("X")}, {4, num(-1)}}, "La casilla [04] no puede ser negativa."},
        {115, "1T", {{901, txt("X")}, {4, num(100)}}, ""},
        {111, "4T", {{6, num(150)}, {29, num(100)}},
         "La casilla [29] solo admite importe en una autoliquidaci\xF3n complementaria."},
        {111, "4T", {{6, num(150)}},
         "El tipo de declaraci\xF3n N no corresponde al resultado [30] de 150,00: debe ser I, U o G.",
         {{900, txt("N")}}},
        {111, "4T", {{6, num(2625.5)}}, "", {{900, txt("U")}}},
        {130, "4T", {{13, num(10000)}},
         "La minoraci\xF3n [13] del art\xED" "culo 110.3 del Reglamento del IRPF no puede pasar de 100,00 por "
         "trimestre."},
        {130, "4T", {{13, num(-5)}}, "La casilla [13] no puede ser negativa."},
        {130, "4T", {{13, num(100)}}, ""},
        {130, "4T", {{18, num(50)}},
         "La casilla [18] solo admite importe en una autoliquidaci\xF3n complementaria."},
        {130, "4T", {{16, num(700)}},
         "La deducci\xF3n por vivienda [16] no puede pasar de 660,14 por trimestre.\r\nLa deducci\xF3n por vivienda "
         "[16] no puede pasar de [14] menos [15]."},
        {130, "4T", {{16, num(150)}}, ""},
        {130, "4T", {{903, txt("X")}, {18, num(5537.03)}},
         "Una autoliquidaci\xF3n complementaria no puede tener resultado [19] negativo.\r\nEl tipo de "
         "declaraci\xF3n I no corresponde al resultado [19] de -5.347,03: debe ser N.",
         {{900, txt("I")}}},
        {130, "4T", {{13, num(100)}},
         "El tipo de declaraci\xF3n N no corresponde al resultado [19] de 90,00: debe ser I, U o G.",
         {{900, txt("N")}}},
        {130, "1T", {{13, num(100)}},
         "El tipo de declaraci\xF3n I no corresponde al resultado [19] de -100,00: debe ser B.", {{900, txt("I")}}},
        {130, "1T", {{13, num(100)}}, "", {{900, txt("B")}}},
        // The 303's result [71] negative through a regularization of capital
        // goods: to compensate, or refunded in the last period only.
        {303, "1T", {{43, num(5000)}}, ""},
        {303, "1T", {{43, num(5000)}},
         "El tipo de declaraci\xF3n D no corresponde al resultado [71] de -5.000,00: debe ser C.", {{900, txt("D")}}},
        {303, "4T", {{43, num(5000)}}, "", {{900, txt("D")}}},
        {303, "4T", {{43, num(-5000)}},
         "El tipo de declaraci\xF3n C no corresponde al resultado [71] de 5.000,00: debe ser I, U o G.",
         {{900, txt("C")}}},
        {303, "1T", {{70, num(-1)}, {109, num(-1)}},
         "La casilla [70] no puede ser negativa.\r\nLa casilla [109] no puede ser negativa."},
        {303, "1T", {{65, num(120)}},
         "El porcentaje [65] atribuible a la Administraci\xF3n del Estado debe estar entre 0 y 100."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.modelo) + " " + c.error);
        auto m = calcula(c.modelo, 2025, c.periodo);
        recalcula(*m, c.tecleado);
        if (!c.luego.empty()) recalcula(*m, c.luego);
        const std::string esperado = *c.error ? std::string(c.error) + "\r\n" : "";
        EXPECT_EQ(m->Check(), esperado);
        m->End();
    }
}

// The run offers only the periods a model has, and the file's closing tag
// repeats the period of its header, padded as there.
TEST_F(ModelosDefecto, EachModelHasItsPeriodsAndTheClosingTagMatchesTheHeader) {
    const std::vector<std::string> trimestres{"1T", "2T", "3T", "4T"};
    std::vector<std::string> yMeses = trimestres;
    for (const char* mes : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"})
        yMeses.push_back(mes);
    const struct {
        int modelo;
        double version;
        std::vector<std::string> periodos;
    } modelos[] = {{111, 2025, yMeses}, {115, 2025, yMeses}, {130, 2025, trimestres}, {303, 2025, yMeses},
                   {303, 2026, yMeses}};
    for (const auto& c : modelos) {
        SCOPED_TRACE(c.modelo);
        auto m = TAeatModelo::New(srv, c.modelo, c.version);
        EXPECT_EQ(m->Periodos(), c.periodos);
        m->End();
        // Whatever the period (even one the model does not offer), the
        // closing tag is the header's.
        for (const char* periodo : {"2T", "05", "A"}) {
            SCOPED_TRACE(periodo);
            m = TAeatModelo::New(srv, c.modelo, c.version);
            m->LoadData(static_cast<int>(c.version), periodo);
            ASSERT_TRUE(m->Calculate());
            std::string f = m->Contenido();
            m->End();
            if (f.size() >= 2 && f.substr(f.size() - 2) == "\r\n") f.resize(f.size() - 2);
            const std::string modelo = std::to_string(c.modelo);
            const std::string cabecera = f.substr(0, 17);
            const std::string p = std::string(periodo) + (std::strlen(periodo) == 1 ? " " : "");
            EXPECT_EQ(cabecera, "<T" + modelo + "0" + std::to_string(static_cast<int>(c.version)) + p + "0000>");
            ASSERT_GE(f.size(), 18u);
            EXPECT_EQ(f.substr(f.size() - 18), "</" + cabecera.substr(1));
        }
    }
    // A model that does not say has every period.
    modelo(940, 2025, 2, {{0, "Nada", 1, 2, 1, 4}}, "Sin periodos", "RETURN nil");
    auto m = TAeatModelo::New(srv, 940, 2025);
    EXPECT_TRUE(m->Periodos().empty());
    m->End();
    ModeloElegido elegido{940, 2025};
    EXPECT_EQ(periodosDeModelo(srv, elegido), periodosLiquidacion());
    elegido = {130, 2025};
    EXPECT_EQ(periodosDeModelo(srv, elegido),
              (std::vector<std::string>{"1T - Primer trimestre", "2T - Segundo trimestre", "3T - Tercer trimestre",
                                        "4T - Cuarto trimestre"}));
}

// The 130's [05] deducts the payments of the earlier quarters kept in the
// history of exports: a quarter never exported is named in a notice.
TEST_F(ModelosDefecto, The130NamesTheEarlierQuartersWithoutAnExportedReturn) {
    venta130(1, "2025-11-10", 1000);
    const struct {
        const char* periodo;
        std::vector<const char*> exportados;
        const char* aviso;  // "" none
    } casos[] = {
        {"4T", {},
         "Modelo 130 de 2025: no hay declaraci\xF3n exportada de 1T, 2T y 3T. La casilla [05] solo descuenta los pagos "
         "fraccionados de los trimestres exportados: calcule y exporte antes esos trimestres o revise el resultado."},
        {"4T", {"2T"},
         "Modelo 130 de 2025: no hay declaraci\xF3n exportada de 1T y 3T. La casilla [05] solo descuenta los pagos "
         "fraccionados de los trimestres exportados: calcule y exporte antes esos trimestres o revise el resultado."},
        {"2T", {},
         "Modelo 130 de 2025: no hay declaraci\xF3n exportada de 1T. La casilla [05] solo descuenta los pagos "
         "fraccionados de los trimestres exportados: calcule y exporte antes ese trimestre o revise el resultado."},
        {"4T", {"1T", "2T", "3T"}, ""},
        {"1T", {}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.periodo) + " " + c.aviso);
        db().Execute("DELETE FROM ModelosHistorico");
        for (const char* p : c.exportados) historico(130, 2025, p, 19, 5, "0.00");
        recorder.messages.clear();
        auto m = calcula(130, 2025, c.periodo);
        if (*c.aviso) {
            ASSERT_EQ(recorder.messages.size(), 1u);
            EXPECT_EQ(recorder.messages[0].kind, "warning");
            EXPECT_EQ(recorder.messages[0].text, c.aviso);
        } else {
            EXPECT_TRUE(recorder.messages.empty());
        }
        // Without them the whole year's 20 % is asked for.
        if (std::string(c.periodo) == "4T" && c.exportados.empty()) {
            EXPECT_NEAR(m->Casilla(19).asNumber(), 190, 0.001);
        }
        m->End();
    }
    // Another model year's returns do not count.
    db().Execute("DELETE FROM ModelosHistorico");
    for (const char* p : {"1T", "2T", "3T"}) historico(130, 2024, p, 19, 5, "0.00");
    recorder.messages.clear();
    calcula(130, 2025, "2T")->End();
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST_F(ModelosDefecto, TheTemplateFilesAreInTheProgramsFormat) {
    // Each file as the list page would export the stored model, but for the
    // date comment and the version (which the template build reads).
    for (const char* nombre : {"303-2025.xml", "303-2026.xml", "111-2025.xml", "115-2025.xml", "130-2025.xml"}) {
        SCOPED_TRACE(nombre);
        std::string bytes = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "data" / "modelos" / nombre);
        std::string error;
        auto def = leeModeloXml(bytes, error);
        ASSERT_TRUE(def) << error;
        std::string escrito = escribeModeloXml(*def, "01-01-2026", "00:00:00");
        std::size_t v = bytes.find("\t\t<Version");
        ASSERT_NE(v, std::string::npos);
        bytes.erase(v, bytes.find('\n', v) - v + 1);
        EXPECT_EQ(escrito, bytes);
        // And the template holds it.
        EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo = ? AND Version = ?",
                                  {Value::integer(def->modelo), Value::number(*def->version)})
                      .asInteger(),
                  static_cast<std::int64_t>(def->campos.size()));
    }
}

}  // namespace
}  // namespace tallyra::test
