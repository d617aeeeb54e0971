// The VAT queries over a small company: the summary per type and the summary
// rows of the tax-return models to the cent (with and without cash basis,
// surcharge, IGIC, reverse charge), the VAT book and report (selection,
// orders, third-party and key ranges), the withholdings, the data of the
// 347, 190 and 340 returns, and the rate of a sale priced by country.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/text.h"
#include "iva_fixture.h"

using namespace tallyra;
using test::dia;

namespace {

std::int64_t cents(const Value& v) { return std::llround(v.deref().asNumber() * 100); }
std::int64_t cents(double d) { return std::llround(d * 100); }

// A column of every row, in view order.
std::vector<Value> columna(DataSet& ds, std::string_view campo) {
    std::vector<Value> out;
    int pos = ds.FieldPos(campo);
    EXPECT_GT(pos, 0) << campo;
    for (long i = 0; i < ds.viewSize(); ++i) out.push_back(ds.viewRow(i)[pos - 1]);
    return out;
}

std::vector<std::int64_t> enteros(DataSet& ds, std::string_view campo) {
    std::vector<std::int64_t> out;
    for (const Value& v : columna(ds, campo)) out.push_back(v.asInteger());
    return out;
}

class IvaTest : public test::EmpresaIvaTest {
protected:
    void SetUp() override {
        EmpresaIvaTest::SetUp();
        empresaDePrueba();
    }
};

}  // namespace

TEST_F(IvaTest, ResumenIvaSumsEveryTypeToTheCent) {
    struct Esperado {
        std::int64_t base, iva, rec;
    };
    // First quarter. With cash basis the cash-basis invoices E-6 and R-4 are
    // left out and their payments of March (E-6 in full, its surcharge with
    // it, half of R-4) added.
    std::map<int, Esperado> conCaja = {
        {1, {350352, 73574, 0}},  {2, {50000, 5000, 0}},  {11, {210000, 44100, 10920}},
        {42, {280848, 19659, 0}}, {6, {350000, 73500, 0}}, {7, {45000, 4500, 0}},
        {17, {10000, 2100, 0}},   {19, {5000, 1050, 0}},  {34, {100000, 0, 0}},
        {52, {40000, 2800, 0}}};
    // Without it, every invoice's full lines by their dates and no payments.
    std::map<int, Esperado> sinCaja = conCaja;
    sinCaja[11] = {210000, 44100, 10920};
    sinCaja[6] = {400000, 84000, 0};
    sinCaja[7] = {70000, 7000, 0};

    for (bool caja : {true, false}) {
        SCOPED_TRACE(caja ? "cash basis" : "invoice dates");
        auto ds = srv.ResumenIva(dia("2024-01-01"), dia("2024-03-31"), 1, caja);
        const auto& esperado = caja ? conCaja : sinCaja;
        std::int64_t tipos = srv.empresa().QueryValue("SELECT COUNT(*) FROM TiposIva").asInteger();
        ASSERT_EQ(ds->RecCount(), tipos);  // every type, used or not
        int usados = 0;
        for (ds->GoTop(); !ds->Eof(); ds->Skip()) {
            int codigo = static_cast<int>(ds->FieldGet("CODIGO").asInteger());
            auto it = esperado.find(codigo);
            Esperado e = it == esperado.end() ? Esperado{0, 0, 0} : it->second;
            EXPECT_EQ(cents(ds->FieldGet("BASE")), e.base) << codigo;
            EXPECT_EQ(cents(ds->FieldGet("CUOTAIVA")), e.iva) << codigo;
            EXPECT_EQ(cents(ds->FieldGet("CUOTAREC")), e.rec) << codigo;
            // The reverse charge of R-3 carries no VAT; the VAT it charges itself is apart.
            EXPECT_EQ(cents(ds->FieldGet("CUOTAAUTO")), codigo == 34 ? 21000 : 0) << codigo;
            if (e.base != 0) ++usados;
        }
        EXPECT_EQ(usados, 10);
    }

    // Ordered by kind, deductible flag, internal key, code.
    auto ds = srv.ResumenIva(dia("2024-01-01"), dia("2024-03-31"), 1);
    ds->GoTop();
    EXPECT_EQ(ds->FieldGet("TIPO").asInteger(), 1);
    EXPECT_FALSE(ds->FieldGet("DEDUCIBLE").asLogical());
    std::vector<std::int64_t> orden = enteros(*ds, "CODIGO");
    auto at = [&](int codigo) { return std::find(orden.begin(), orden.end(), codigo) - orden.begin(); };
    EXPECT_LT(at(14), at(6));   // not deductible first
    EXPECT_LT(at(9), at(17));   // internal key 0 before 2
    EXPECT_LT(at(36), at(1));   // input before output
    EXPECT_LT(at(5), at(11));   // output key 0 before key 1
    // By the agency's key: output key 0 (code 11) before key 4 (code 5).
    auto hac = srv.ResumenIva(dia("2024-01-01"), dia("2024-03-31"), 2);
    orden = enteros(*hac, "CODIGO");
    EXPECT_LT(at(11), at(5));
}

TEST_F(IvaTest, ResumenIvaAeatAccumulatesContributionsInOrder) {
    struct Fila {
        const char* tipo;
        int clave;
        std::int64_t porcen;
        bool recargo, deduc, autoRep;
        std::int64_t base, cuota;
        bool igic = false;
    };
    const std::vector<Fila> esperado = {
        // Issued: E-1, E-2, E-3, E-4 (IGIC, rows of its own), E-7 and the payment of E-6.
        {"R", 0, 2100, false, true, false, 560352, 117674},
        {"R", 0, 0, true, true, false, 0, 0},  // the surcharge row of a type without one
        {"R", 0, 1000, false, true, false, 50000, 5000},
        {"R", 0, 520, true, true, false, 210000, 10920},  // E-2 and the surcharge paid with E-6
        {"R", 0, 700, false, true, false, 280848, 19659, true},
        {"R", 0, 0, true, true, false, 0, 0, true},
        // Received: R-1, R-2, R-3 (its VAT computed), R-5 (IGIC) and the payment of R-4.
        {"S", 0, 2100, false, true, false, 350000, 73500},
        {"S", 0, 0, true, true, false, 0, 0},
        {"S", 0, 1000, false, true, false, 45000, 4500},
        {"S", 1, 2100, false, true, false, 10000, 2100},
        {"S", 1, 0, true, true, false, 0, 0},
        {"S", 8, 2100, false, false, false, 5000, 1050},
        {"S", 8, 0, true, false, false, 0, 0},
        {"S", 6, 2100, false, true, true, 100000, 21000},
        {"S", 6, 0, true, true, true, 0, 0},
        {"S", 0, 700, false, true, false, 40000, 2800, true},
        {"S", 0, 0, true, true, false, 0, 0, true},
    };
    auto ds = srv.ResumenIvaAeat(dia("2024-01-01"), dia("2024-03-31"));
    ASSERT_EQ(ds->RecCount(), static_cast<long>(esperado.size()));
    long i = 0;
    for (ds->GoTop(); !ds->Eof(); ds->Skip(), ++i) {
        SCOPED_TRACE(i);
        const Fila& e = esperado[i];
        EXPECT_EQ(ds->FieldGet("TIPO").asText(), e.tipo);
        EXPECT_EQ(ds->FieldGet("CLAVE").asInteger(), e.clave);
        EXPECT_EQ(cents(ds->FieldGet("PORCEN")), e.porcen);
        EXPECT_EQ(ds->FieldGet("RECARGO").asLogical(), e.recargo);
        EXPECT_EQ(ds->FieldGet("DEDUC").asLogical(), e.deduc);
        EXPECT_EQ(ds->FieldGet("AUTOREP").asLogical(), e.autoRep);
        EXPECT_EQ(ds->FieldGet("ESIGIC").asLogical(), e.igic);
        EXPECT_EQ(cents(ds->FieldGet("BASE")), e.base);
        EXPECT_EQ(cents(ds->FieldGet("CUOTA")), e.cuota);
    }
}

TEST_F(IvaTest, ListadoIvaSelectsAndOrdersTheBook) {
    const Value nada;
    // Received invoices of March: with cash basis also R-4, dated in February
    // and half paid in March.
    auto ds = srv.ListadoIva(1, dia("2024-03-01"), dia("2024-03-31"), nada, nada, 1);
    EXPECT_EQ(enteros(*ds, "ASIENTO"), (std::vector<std::int64_t>{13, 12, 14}));
    ds->GoTop();
    EXPECT_EQ(ds->FieldGet("TERNOM").asText(), "Proveedor Cuatro");
    EXPECT_EQ(ds->FieldGet("TERCIF").asText(), "B44444444");
    EXPECT_EQ(ds->FieldGet("TERPAIS").asText(), "ES");
    EXPECT_TRUE(ds->FieldGet("CRITCAJA").asLogical());
    EXPECT_EQ(ds->FieldGet("FECHA").asDay(), dia("2024-02-10"));
    EXPECT_EQ(cents(ds->FieldGet("BASE1")), 100000);
    EXPECT_EQ(cents(ds->FieldGet("IVA2")), 5000);
    EXPECT_EQ(ds->FieldGet("CODIVA3").asInteger(), 0);

    EXPECT_EQ(enteros(*srv.ListadoIva(1, dia("2024-03-01"), dia("2024-03-31"), nada, nada, 1, false), "ASIENTO"),
              (std::vector<std::int64_t>{12, 14}));
    // By third party (4, 6, 7) and in recording order.
    EXPECT_EQ(enteros(*srv.ListadoIva(1, dia("2024-03-01"), dia("2024-03-31"), nada, nada, 2), "ASIENTO"),
              (std::vector<std::int64_t>{13, 12, 14}));
    EXPECT_EQ(enteros(*srv.ListadoIva(1, dia("2024-01-01"), dia("2024-12-31"), nada, nada, 3), "ASIENTO"),
              (std::vector<std::int64_t>{10, 11, 12, 13, 14}));
    // Third-party bounds as typed; each applies only when given.
    EXPECT_EQ(enteros(*srv.ListadoIva(1, dia("2024-03-01"), dia("2024-03-31"), Value::text(" 5 "), nada, 1), "ASIENTO"),
              (std::vector<std::int64_t>{12, 14}));
    EXPECT_EQ(enteros(*srv.ListadoIva(1, dia("2024-03-01"), dia("2024-03-31"), Value::text(""), Value::integer(6), 1),
                      "ASIENTO"),
              (std::vector<std::int64_t>{13, 12}));
    // Any kind other than 1 lists the issued invoices; the foreign customer's country.
    auto emitidas = srv.ListadoIva(2, dia("2024-03-01"), dia("2024-03-31"), nada, nada, 1, false);
    EXPECT_EQ(enteros(*emitidas, "ASIENTO"), (std::vector<std::int64_t>{6, 3}));
    EXPECT_EQ(columna(*emitidas, "TERPAIS")[1].asText(), "FR");
}

TEST_F(IvaTest, InformeIvaGivesOneRowPerLine) {
    const Value nada;
    auto ds = srv.InformeIva(2, dia("2024-01-01"), dia("2024-03-31"), nada, nada, 0, 9, 0, 9, 1);
    // E-1 has two lines; E-7's two equal lines are both kept.
    EXPECT_EQ(enteros(*ds, "Asiento"), (std::vector<std::int64_t>{1, 1, 4, 2, 7, 7, 6, 3}));
    std::int64_t base = 0, iva = 0, rec = 0;
    for (ds->GoTop(); !ds->Eof(); ds->Skip()) {
        base += cents(ds->FieldGet("Base"));
        iva += cents(ds->FieldGet("Iva"));
        rec += cents(ds->FieldGet("Rec"));
    }
    EXPECT_EQ(base, 100000 + 50000 + 280848 + 200000 + 2000 + 10000 + 248352);
    EXPECT_EQ(iva, 21000 + 5000 + 19659 + 42000 + 420 + 2100 + 52154);
    EXPECT_EQ(rec, 10400 + 520);
    ds->GoTop();
    ds->Skip(2);  // E-4: IGIC
    EXPECT_EQ(ds->FieldGet("Ternom").asText(), "Cliente Canarias");
    EXPECT_EQ(ds->FieldGet("CodIva").asInteger(), 42);
    EXPECT_EQ(ds->FieldGet("Clave").asInteger(), 7);
    EXPECT_EQ(cents(ds->FieldGet("IvaPor")), 700);
    EXPECT_EQ(ds->FieldGet("IvaNom").asText(), "IGIC repercutido 7%");
    EXPECT_FALSE(ds->FieldGet("CritCaja").asLogical());

    // Key ranges: the internal key 1 (surcharge types), the agency's key 6 (reverse charge).
    EXPECT_EQ(enteros(*srv.InformeIva(2, dia("2024-01-01"), dia("2024-03-31"), nada, nada, 1, 1, 0, 9, 1), "Asiento"),
              (std::vector<std::int64_t>{2, 6}));
    auto inv = srv.InformeIva(1, dia("2024-01-01"), dia("2024-03-31"), nada, nada, 0, 9, 6, 6, 1);
    ASSERT_EQ(inv->RecCount(), 1);
    EXPECT_TRUE(inv->FieldGet("AutoRep").asLogical());
    EXPECT_EQ(inv->FieldGet("Ternom").asText(), "Lieferant Sechs GmbH");
    // Orders: by third party, by internal key, by agency key.
    EXPECT_EQ(enteros(*srv.InformeIva(1, dia("2024-01-01"), dia("2024-03-31"), nada, nada, 0, 9, 0, 9, 2), "Sujeto"),
              (std::vector<std::int64_t>{3, 3, 3, 3, 4, 4, 6, 7}));
    EXPECT_EQ(enteros(*srv.InformeIva(1, dia("2024-01-01"), dia("2024-03-31"), nada, nada, 0, 9, 0, 9, 3), "Clave"),
              (std::vector<std::int64_t>{0, 0, 0, 0, 0, 2, 4, 7}));
    EXPECT_EQ(enteros(*srv.InformeIva(1, dia("2024-01-01"), dia("2024-03-31"), nada, nada, 0, 9, 0, 9, 4),
                      "ClaveHacienda"),
              (std::vector<std::int64_t>{0, 0, 0, 0, 0, 1, 6, 8}));

    // Dates only, or also the invoices paid in the range: R-4 (February) paid in March.
    EXPECT_EQ(enteros(*srv.InformeIva(1, dia("2024-03-01"), dia("2024-03-31"), nada, nada, 0, 9, 0, 9, 1), "Asiento"),
              (std::vector<std::int64_t>{12, 14}));
    EXPECT_EQ(enteros(*srv.InformeIva(1, dia("2024-03-01"), dia("2024-03-31"), nada, nada, 0, 9, 0, 9, 1, false),
                      "Asiento"),
              (std::vector<std::int64_t>{13, 13, 12, 14}));
}

TEST_F(IvaTest, Aeat347GroupsThirdPartiesAboveTheThreshold) {
    auto ds = srv.Aeat347(2024);
    const auto esperado = test::esperado347();
    ASSERT_EQ(ds->RecCount(), 3);
    long i = 0;
    for (ds->GoTop(); !ds->Eof(); ds->Skip(), ++i) {
        SCOPED_TRACE(i);
        const test::Fila347Esperada& e = esperado[static_cast<std::size_t>(i)];
        EXPECT_EQ(ds->FieldGet("Tipo").asText(), e.tipo);
        EXPECT_EQ(ds->FieldGet("Sujeto").asInteger(), e.sujeto);
        EXPECT_EQ(ds->FieldGet("Nombre").asText(), e.nombre);
        EXPECT_EQ(cents(ds->FieldGet("Total347")), e.total);
        EXPECT_EQ(cents(ds->FieldGet("Total347_1")), e.t1);
        EXPECT_EQ(cents(ds->FieldGet("Total347_2")), e.t2);
        EXPECT_EQ(cents(ds->FieldGet("Total347_3")), e.t3);
        EXPECT_EQ(cents(ds->FieldGet("Total347_4")), e.t4);
        EXPECT_EQ(cents(ds->FieldGet("TotalCritCaja")), e.caja);
    }
    ds->GoTo(3);
    EXPECT_EQ(ds->FieldGet("CodPostal").asText(), "08001");
    EXPECT_EQ(ds->FieldGet("CifPais").asText(), "ES");
    EXPECT_EQ(srv.Aeat347(2023)->RecCount(), 0);
}

// A party's cash-basis amount is what accrued under the cash basis in the
// year (its payments, whatever the invoice's date), not its invoices' totals.
TEST_F(IvaTest, Aeat347CashBasisAmountIsWhatWasCollectedInTheYear) {
    tercero(20, "Cliente Caja SL", "B20000000");
    factura(40, "R", "2024-06-01", 20, "C-1", {{1, 5000, 1050}}, true);     // 6050.00
    ASSERT_EQ(srv.NuevoCriterioCaja(40, dia("2024-07-01"), 3025), TContaServicios::ResultadoCaja::Grabado);
    factura(41, "R", "2023-11-02", 20, "C-0", {{11, 1000, 210, 52}}, true);  // the year before
    ASSERT_EQ(srv.NuevoCriterioCaja(41, dia("2024-02-01"), 631), TContaServicios::ResultadoCaja::Grabado);
    factura(42, "R", "2024-12-01", 20, "C-2", {{1, 100, 21}}, true);         // collected the year after
    db().Execute("INSERT INTO CriterioCaja (AsientoFac, CodIvaID, FPagoID, FecPago, BasePago, IvaPago) "
                 "VALUES (42, 1, 2, '2025-01-10', 100, 21)");
    auto ds = srv.Aeat347(2024);
    ASSERT_TRUE(ds->Locate("Sujeto", Value::integer(20)));
    EXPECT_EQ(cents(ds->FieldGet("Total347")), 617100);
    EXPECT_EQ(cents(ds->FieldGet("TotalCritCaja")), 302500 + 63100);
}

TEST_F(IvaTest, WithholdingSummaries) {
    auto total = srv.Aeat190Total(dia("2024-01-01"), dia("2024-12-31"));
    ASSERT_EQ(total->RecCount(), 1);
    EXPECT_EQ(total->FieldGet("Personas").asInteger(), 2);
    EXPECT_EQ(cents(total->FieldGet("Base")), 400000);
    EXPECT_EQ(cents(total->FieldGet("Cuota")), 60000);
    auto vacio = srv.Aeat190Total(dia("2023-01-01"), dia("2023-12-31"));
    EXPECT_EQ(vacio->FieldGet("Personas").asInteger(), 0);
    EXPECT_EQ(cents(vacio->FieldGet("Base")), 0);

    auto detalle = srv.Aeat190Detalle(dia("2024-01-01"), dia("2024-12-31"));
    ASSERT_EQ(detalle->RecCount(), 2);
    EXPECT_EQ(columna(*detalle, "Nombre")[0].asText(), "Profesional Nueve");
    EXPECT_EQ(columna(*detalle, "Clave")[0].asText(), "A");
    EXPECT_EQ(columna(*detalle, "Cif")[1].asText(), "12345678Z");
    EXPECT_EQ(columna(*detalle, "SubClave")[1].asText(), "01");
    EXPECT_EQ(cents(columna(*detalle, "Cuota")[1]), 45000);

    // Per kind, key and sub-key; the withholding of an unknown third party is left out.
    auto res = srv.ResumenRetenAeat(dia("2024-01-01"), dia("2024-12-31"));
    ASSERT_EQ(res->RecCount(), 3);
    EXPECT_EQ(enteros(*res, "Tipo"), (std::vector<std::int64_t>{1, 1, 2}));
    EXPECT_EQ(columna(*res, "Clave")[1].asText(), "G");
    EXPECT_EQ(cents(columna(*res, "Base")[1]), 300000);
    EXPECT_EQ(cents(columna(*res, "Cuota")[2]), 1500);
}

TEST_F(IvaTest, TheRentsOfKeyZStayOutOfThe190) {
    // A landlord's withholdings go to the 115 and 180: the 190 has no key "Z".
    test::terceroIva(db(), 10, "Arrendador Diez", "11111111H", "ES", "28001", "Z");
    test::retencionIva(db(), -3, 1, "2024-04-01", 10, 1200, 19);
    auto total = srv.Aeat190Total(dia("2024-01-01"), dia("2024-12-31"));
    EXPECT_EQ(total->FieldGet("Personas").asInteger(), 2);
    EXPECT_EQ(cents(total->FieldGet("Base")), 400000);
    EXPECT_EQ(cents(total->FieldGet("Cuota")), 60000);
    auto detalle = srv.Aeat190Detalle(dia("2024-01-01"), dia("2024-12-31"));
    EXPECT_EQ(detalle->RecCount(), 2);
    for (const Value& c : columna(*detalle, "Clave")) EXPECT_NE(c.asText(), "Z");
    // The summary of every withholding still has it.
    auto res = srv.ResumenRetenAeat(dia("2024-01-01"), dia("2024-12-31"));
    const auto claves = columna(*res, "Clave");
    EXPECT_NE(std::find_if(claves.begin(), claves.end(), [](const Value& c) { return c.asText() == "Z"; }), claves.end());
}

TEST_F(IvaTest, Aeat340RowsOfTheMonth) {
    // February 2024: the 29th comes in, 1 March (R-3) does not; R-4 is cash
    // basis, paid in March, and is declared in its own month too.
    auto feb = srv.Aeat340(2024, 2);
    EXPECT_EQ(enteros(*feb, "NumReg"), (std::vector<std::int64_t>{1, 2, 1, 2}));
    EXPECT_EQ(columna(*feb, "Numdoc")[0].asText(), "E-2");
    EXPECT_EQ(columna(*feb, "Fecha")[1].asDay(), dia("2024-02-29"));
    EXPECT_EQ(columna(*feb, "Tipo")[2].asText(), "S");
    EXPECT_EQ(feb->RecNo(), 1);
    EXPECT_EQ(cents(feb->FieldGet("PorRec1")), 520);
    EXPECT_EQ(cents(feb->FieldGet("Rec1")), 10400);
    EXPECT_EQ(feb->FieldGet("ClaveOp").asText(), "");
    EXPECT_EQ(feb->FieldGet("TiqIni").asInteger(), 0);
    feb->GoTo(3);  // R-2: capital goods
    EXPECT_EQ(feb->FieldGet("Esbi").asInteger(), 1);
    EXPECT_EQ(cents(feb->FieldGet("PorIva2")), 2100);
    EXPECT_EQ(feb->FieldGet("CodIva2").asInteger(), 19);
    EXPECT_EQ(feb->FieldGet("Cif").asText(), "12345678Z");
    EXPECT_EQ(cents(feb->FieldGet("CCImporte")), 0);
    feb->GoTo(4);  // R-4 as issued, without its payment
    EXPECT_EQ(feb->FieldGet("Numdoc").asText(), "R-4");
    EXPECT_TRUE(feb->FieldGet("CriterioCaja").asLogical());
    EXPECT_EQ(feb->FieldGet("FecPago").asDay(), kEmptyDay);
    EXPECT_EQ(cents(feb->FieldGet("CCImporte")), 0);
    EXPECT_EQ(cents(feb->FieldGet("Base1")), 100000);

    // March: E-6 with its payment (base + VAT), the reverse charge of R-3
    // with the VAT it charges itself, the payment of R-4 dated in February,
    // and the IGIC book counted apart.
    auto mar = srv.Aeat340(2024, 3);
    EXPECT_EQ(enteros(*mar, "NumReg"), (std::vector<std::int64_t>{1, 2, 1, 2, 1}));
    EXPECT_EQ(columna(*mar, "Numdoc")[1].asText(), "E-6");
    mar->GoTo(2);
    EXPECT_TRUE(mar->FieldGet("CriterioCaja").asLogical());
    EXPECT_EQ(mar->FieldGet("FecPago").asDay(), dia("2024-03-20"));
    EXPECT_EQ(cents(mar->FieldGet("CCImporte")), 12100);
    EXPECT_EQ(mar->FieldGet("FPagoID").asInteger(), 2);
    EXPECT_EQ(mar->FieldGet("FPagoHacienda").asText(), "C");
    EXPECT_EQ(mar->FieldGet("CuentaBancaria").asText(), "ES7620770024003102575766");
    mar->GoTo(3);
    EXPECT_EQ(mar->FieldGet("Numdoc").asText(), "R-3");
    EXPECT_EQ(cents(mar->FieldGet("Base1")), 100000);
    EXPECT_EQ(cents(mar->FieldGet("Iva1")), 21000);
    mar->GoTo(4);
    EXPECT_EQ(mar->FieldGet("Numdoc").asText(), "R-4");
    EXPECT_EQ(mar->FieldGet("Fecha").asDay(), dia("2024-02-10"));
    EXPECT_EQ(mar->FieldGet("FecPago").asDay(), dia("2024-03-15"));
    EXPECT_EQ(cents(mar->FieldGet("CCImporte")), 88000);
    EXPECT_EQ(mar->FieldGet("FPagoID").asInteger(), 3);
    EXPECT_EQ(mar->FieldGet("CuentaBancaria").asText(), "ES9121000418450200051332");
    mar->GoTo(5);
    EXPECT_TRUE(mar->FieldGet("EsIgic").asLogical());
    EXPECT_EQ(mar->FieldGet("Numdoc").asText(), "R-5");
    EXPECT_EQ(mar->FieldGet("Esbi").asInteger(), 0);
    // January: issued VAT, issued IGIC and received books each start at 1.
    auto ene = srv.Aeat340(2024, 1);
    EXPECT_EQ(enteros(*ene, "NumReg"), (std::vector<std::int64_t>{1, 1, 1}));
    EXPECT_EQ(columna(*ene, "Nombre")[2].asText(), "Proveedor Tres");
}

TEST_F(IvaTest, Aeat347MarksThePartiesWithReverseCharge) {
    tercero(20, "Obras Norte SL", "B20000000");
    tercero(21, "Chatarras Sur SL", "B21000000");
    tercero(22, "Cliente Clave I", "B22000000");
    factura(30, "S", "2024-05-02", 20, "R-30", {{34, 4000, 0}});   // received: agency key 6
    factura(31, "R", "2024-06-03", 21, "E-31", {{22, 3500, 0}});   // issued: agency key 3
    factura(32, "R", "2024-06-04", 22, "E-32", {{1, 3000, 630}});  // operation key I
    db().Execute("UPDATE Facturas SET ClaveOp = 'i' WHERE Asiento = 32");
    auto ds = srv.Aeat347(2024);
    std::map<std::int64_t, bool> marca;
    for (ds->GoTop(); !ds->Eof(); ds->Skip()) {
        const Value v = ds->FieldGet("InvSujPasivo").deref();
        marca[ds->FieldGet("Sujeto").asInteger()] = v.isLogical() ? v.asLogical() : v.asInteger() != 0;
    }
    EXPECT_EQ(marca,
              (std::map<std::int64_t, bool>{{1, false}, {3, false}, {5, false}, {20, true}, {21, true}, {22, true}}));
}

// A cash-basis invoice paid in its own month: a row for each payment date
// and method of the month, none besides them; the next month's payment in
// that month.
TEST_F(IvaTest, Aeat340DeclaresACashBasisInvoiceByPaymentDateAndMethod) {
    factura(40, "R", "2024-04-02", 1, "E-40", {{1, 1000, 210}}, true);  // 1210.00
    ASSERT_EQ(srv.NuevoCriterioCaja(40, dia("2024-04-10"), 500), TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(40, dia("2024-04-25"), 300, 0, "ES7620770024003102575766"),
              TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(40, dia("2024-04-25"), 100), TContaServicios::ResultadoCaja::Grabado);
    db().Execute("UPDATE CriterioCaja SET FPagoID = 14, ChequeBancario = 'CHQ-1' WHERE CriterioCajaID = "
                 "(SELECT MAX(CriterioCajaID) FROM CriterioCaja)");
    ASSERT_EQ(srv.NuevoCriterioCaja(40, dia("2024-05-05"), 310), TContaServicios::ResultadoCaja::Grabado);
    // The month's rows of E-40: payment date, method, amount, account,
    // cheque and the method's agency key.
    auto filas = [&](int mes) {
        auto ds = srv.Aeat340(2024, mes);
        std::vector<std::string> out;
        for (ds->GoTop(); !ds->Eof(); ds->Skip())
            if (ds->FieldGet("Numdoc").asText() == "E-40")
                out.push_back(toIso(ds->FieldGet("FecPago").asDay()) + "|" +
                              std::to_string(ds->FieldGet("FPagoID").asInteger()) + "|" +
                              std::to_string(cents(ds->FieldGet("CCImporte"))) + "|" +
                              ds->FieldGet("CuentaBancaria").asText() + "|" + ds->FieldGet("ChequeBancario").asText() +
                              "|" + ds->FieldGet("FPagoHacienda").asText());
        return out;
    };
    EXPECT_EQ(filas(4), (std::vector<std::string>{"2024-04-10|2|50000|||C",
                                                  "2024-04-25|2|30000|ES7620770024003102575766||C",
                                                  "2024-04-25|14|10000||CHQ-1|T"}));
    EXPECT_EQ(filas(5), (std::vector<std::string>{"2024-05-05|2|31000|||C"}));
}

TEST_F(IvaTest, Aeat190TotalsAreTheSumOfItsRecords) {
    // A withholding of a third party that no longer exists, and a third
    // party under two keys' worth of withholdings.
    retencion(-10, 1, "2024-08-01", 77, 2000, 15);
    retencion(-11, 1, "2024-09-01", 3, 500, 15);
    auto total = srv.Aeat190Total(dia("2024-01-01"), dia("2024-12-31"));
    auto detalle = srv.Aeat190Detalle(dia("2024-01-01"), dia("2024-12-31"));
    std::int64_t base = 0, cuota = 0;
    std::set<std::string> cifs;
    for (detalle->GoTop(); !detalle->Eof(); detalle->Skip()) {
        base += cents(detalle->FieldGet("Base"));
        cuota += cents(detalle->FieldGet("Cuota"));
        cifs.insert(detalle->FieldGet("Cif").asText());
    }
    EXPECT_EQ(cents(total->FieldGet("Base")), base);
    EXPECT_EQ(cents(total->FieldGet("Cuota")), cuota);
    EXPECT_EQ(total->FieldGet("Personas").asInteger(), static_cast<std::int64_t>(cifs.size()));
    EXPECT_EQ(base, 450000);
}

TEST_F(IvaTest, GetExCuotaIvaByCountry) {
    // The type record as the invoice object reads it.
    auto tipo = [&](int codigo) {
        Record r = srv.GetIvaInfo(codigo);
        EXPECT_TRUE(r);
        return r;
    };
    struct Caso {
        int codigo;
        const char* pais;
        std::int64_t iva, rec;
        bool error;
    };
    const Caso casos[] = {
        {24, "fr", 2000, 0, false},  // distance sales: the customer's country
        {24, "FI", 2550, 0, false},
        {24, "ES", 2100, 0, false},  // at home: the type's own rates
        {24, "", 2100, 0, false},
        {24, "JP", 0, 0, true},      // no line for the country
        {1, "FR", 2100, 0, false},   // other keys never look at the country
        {11, "ES", 2100, 520, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.codigo) + " " + c.pais);
        srv.cErrorMsg.clear();
        double rec = -1;
        double iva = srv.GetExCuotaIva(tipo(c.codigo), c.pais, rec);
        EXPECT_EQ(cents(iva), c.iva);
        EXPECT_EQ(cents(rec), c.rec);
        if (c.error)
            EXPECT_EQ(srv.cErrorMsg,
                      ansi(u8"No se encontró la cuota de Iva para el pais: JP en el registro de IVA de ID: 24"));
        else
            EXPECT_EQ(srv.cErrorMsg, "");
    }
    EXPECT_EQ(cents(srv.GetExCuotaIva(tipo(24), "DE")), 1900);
}

TEST(TasasOnLine, TheRatesAreReadAsTypedPassingOverBadLines) {
    struct Caso {
        const char* online;
        const char* pais;
        std::optional<std::pair<double, double>> tasas;
    };
    const Caso casos[] = {
        {"FR;20;0", "FR", std::pair{20.0, 0.0}},
        {" fr ; 20,5 ; 1,4 \r\nDE;19;0", "FR", std::pair{20.5, 1.4}},
        {"DE;19;0\nFR;20;5.2\n", "fr", std::pair{20.0, 5.2}},
        {"FR;veinte;0\r\nFR;20", "FR", std::pair{20.0, 0.0}},  // a bad line, then one without surcharge
        {"basura\r\n\r\n;;\r\n\tIT\t;22;x", "IT", std::pair{22.0, 0.0}},
        {"FR;20;0", "JP", std::nullopt},
        {"FR;;0", "FR", std::nullopt},
        {"", "FR", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.online);
        std::optional<TasasPais> t = tasasOnLine(c.online, c.pais);
        ASSERT_EQ(t.has_value(), c.tasas.has_value());
        if (!t) continue;
        EXPECT_DOUBLE_EQ(t->iva, c.tasas->first);
        EXPECT_DOUBLE_EQ(t->recargo, c.tasas->second);
    }
}
