// The user process delivered for the annual VAT return
// (Procesos/Informes/Resumen390.prg), which the invoice list's "Aeat-390"
// opens: run on a year of issued and received invoices, it shows each VAT
// type used with its bases and quotas, leaves out invoices of another year
// and non-deductible input VAT from the result.
#include <gtest/gtest.h>

#include <filesystem>

#include "scripting/conta_fixture.h"
#include "test_support/files.h"

namespace tallyra::scripting::test {
namespace {

using Resumen390 = ContaTest;

TEST_F(Resumen390, TheYearsQuotasByVatTypeAndTheResult) {
    const std::filesystem::path prg =
        std::filesystem::path(TALLYRA_BUILD_DATA_ROOT) / "Procesos" / "Informes" / "Resumen390.prg";
    const std::string texto = tallyra::slurp(prg);
    ASSERT_FALSE(texto.empty()) << prg;
    // Issued: 21 % and 21 % with surcharge; received: 21 % and a
    // non-deductible type; an issued invoice of the year before.
    ASSERT_TRUE(srv.GetDSEmpresa()->ExecuteScript(
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, Rec2) VALUES "
        "(901, 'R', '2024-03-01', 1, 1000, 210, 0, 11, 100, 21, 5.2), "
        "(902, 'S', '2024-05-10', 6, 500, 105, 0, 14, 100, 21, 5.2), "
        "(903, 'R', '2023-12-31', 1, 7000, 1470, 0, 0, 0, 0, 0);"));

    auto r = run(texto);
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    const std::string& c = scripts.console.text;
    EXPECT_NE(c.find("Resumen anual de IVA (modelo 390). Ejercicio 2024"), std::string::npos) << c;
    auto cifras = [](const std::string& l) { return l.size() > 64 ? l.substr(64, 45) : std::string(); };
    auto fila = [](std::vector<const char*> v) {
        std::string s;
        for (const char* x : v) s += std::string(15 - std::string(x).size(), ' ') + x;
        return s;
    };
    EXPECT_EQ(cifras(linea("0     1 IVA repercutido 21%")), fila({"1.000,00", "210,00", "0,00"})) << c;
    EXPECT_EQ(cifras(linea("0     11 IVA repercutido 21% + R.E.")), fila({"100,00", "21,00", "5,20"})) << c;
    EXPECT_EQ(cifras(linea("0     6 IVA soportado 21%")), fila({"500,00", "105,00", "0,00"})) << c;
    EXPECT_EQ(linea("10 IVA repercutido 10%"), "");
    EXPECT_NE(linea("8     14 IVA sop. 21%").find("No"), std::string::npos) << c;
    EXPECT_EQ(linea("Total cuotas devengadas").substr(73), fila({"236,20"}));
    EXPECT_EQ(linea("Total cuotas deducibles").substr(73), fila({"105,00"}));
    EXPECT_EQ(linea("Resultado del ejercicio").substr(73), fila({"131,20"}));
}

}  // namespace
}  // namespace tallyra::scripting::test
