// The user process delivered for the annual report's notes
// (Procesos/Informes/MemoriaActivos.prg), run as the user-processes page runs
// it on a company with an opening entry, a purchase, a disposal and the
// year's amortization: a report, in the preview, with each group's opening
// balance, additions, disposals and closing balance, the cost and the
// accumulated amortization each with its totals.
#include <gtest/gtest.h>

#include <filesystem>

#include "entries/tasientocontable.h"
#include "scripting/conta_fixture.h"
#include "scripting/report_capture.h"
#include "test_support/files.h"

namespace tallyra::scripting::test {
namespace {

class Memoria : public ContaTest {
protected:
    void SetUp() override {
        ContaTest::SetUp();
        if (HasFatalFailure()) return;
        registraAsientoContable();
    }
    void asiento(const char* diario, std::int32_t fecha, std::vector<std::tuple<const char*, const char*, double>> l) {
        auto a = srv.NuevoAsiento();
        a->cDiario = diario;
        a->dFecha = fecha;
        for (auto [cuenta, tipo, importe] : l) a->AddLinea({cuenta, "Prueba", tipo, importe});
        ASSERT_TRUE(a->GrabaAsiento()) << a->cError;
    }
};

TEST_F(Memoria, TheSummaryOfFixedAssetMovementsFromTheBooks) {
    const std::filesystem::path prg =
        std::filesystem::path(TALLYRA_BUILD_DATA_ROOT) / "Procesos" / "Informes" / "MemoriaActivos.prg";
    const std::string texto = tallyra::slurp(prg);
    ASSERT_FALSE(texto.empty()) << prg;
    // Opening: machinery 10000 with 2000 amortized. In the year: a purchase
    // of 5000, a disposal of 1000 and the year's amortization of 1500.
    asiento("A", dayNumber(2024, 1, 1),
            {{"2130000000", "D", 10000}, {"2813000000", "H", 2000}, {"1000000000", "H", 8000}});
    asiento("1", dayNumber(2024, 3, 1), {{"2130000000", "D", 5000}, {"5720000001", "H", 5000}});
    asiento("1", dayNumber(2024, 6, 1), {{"5720000001", "D", 1000}, {"2130000000", "H", 1000}});
    asiento("M", dayNumber(2024, 12, 31), {{"6810000000", "D", 1500}, {"2813000000", "H", 1500}});

    CapturedReports out(srv);
    auto r = run(texto);
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    ASSERT_EQ(out.docs.size(), 1u) << "the report goes to the preview";
    const ReportDocument& d = out.docs[0];
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_TRUE(pageHas(d.pages[0], "Movimientos del inmovilizado. Ejercicio 2024"));
    using Linea = std::vector<std::string>;
    EXPECT_EQ(lineOf(d, "21 Inmovilizado material"),
              (Linea{"21 Inmovilizado material", "10.000,00", "5.000,00", "1.000,00", "14.000,00"}));
    EXPECT_EQ(lineOf(d, ansi(u8"281 Amortización acumulada del inmovilizado material")),
              (Linea{ansi(u8"281 Amortización acumulada del inmovilizado material"), "2.000,00", "1.500,00", "0,00",
                     "3.500,00"}));
    EXPECT_EQ(lineOf(d, "20 Inmovilizado intangible"),
              (Linea{"20 Inmovilizado intangible", "0,00", "0,00", "0,00", "0,00"}));
    // Each block with its own sums; the cost and its amortization are not added up.
    EXPECT_EQ(lineOf(d, "Total valor de coste"),
              (Linea{"Total valor de coste", "10.000,00", "5.000,00", "1.000,00", "14.000,00"}));
    EXPECT_EQ(lineOf(d, ansi(u8"Total amortización acumulada")),
              (Linea{ansi(u8"Total amortización acumulada"), "2.000,00", "1.500,00", "0,00", "3.500,00"}));
    EXPECT_TRUE(lineOf(d, "Total general...").empty());
    EXPECT_TRUE(scripts.console.text.empty()) << scripts.console.text;
}

}  // namespace
}  // namespace tallyra::scripting::test
