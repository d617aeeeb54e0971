// Two processes on one company file, as two users of a shared folder: one
// saves entries one transaction each, the other reads the trial balance, an
// account statement and the entries over and over meanwhile. Neither sees an
// error (a busy file is waited for, within the connection's time-out), the
// reader never finds the trial balance out of balance nor loses what it saw
// before, and every entry the writer saved is there, whole.
//
// TALLYRA_CONCURRENT_ENTRIES sets how many entries the writer saves (default
// 150, 3000 with TALLYRA_RELIABILITY_LONG=1).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "core/round.h"
#include "entries/tasientocontable.h"
#include "reliability/conductor.h"
#include "reliability/fixture.h"
#include "reliability/operaciones.h"
#include "services/company_fixture.h"
#include "test_support/child.h"
#include "test_support/libros.h"

namespace tallyra::fiabilidad {
namespace {

namespace fs = std::filesystem;

using Concurrency = ReliabilityTest;

TEST_F(Concurrency, OneSavesEntriesWhileAnotherReadsStatementsAndBalances) {
    const fs::path fichero = empresaPreparada();
    const long n = cantidad("TALLYRA_CONCURRENT_ENTRIES", 150, 3000);
    const fs::path fin = root.path() / "fin";
    int escrito[2], leido[2];
    ASSERT_TRUE(abreTubo(escrito));
    ASSERT_TRUE(abreTubo(leido));
    pid_t lector = lanzaConductor("lector", root.path(), fichero, leido[1], fin.string());
    ::close(leido[1]);
    // The reader is at work before the writer starts.
    Aviso aviso;
    ASSERT_TRUE(leeAviso(leido[0], aviso)) << "the reader did not start";
    pid_t escritor = lanzaConductor("escritor", root.path(), fichero, escrito[1], std::to_string(n));
    ::close(escrito[1]);

    std::map<std::int64_t, std::int64_t> grabados;
    while (leeAviso(escrito[0], aviso)) grabados[aviso.a] = aviso.b;
    ::close(escrito[0]);
    const int salidaEscritor = test::waitChild(escritor);
    {
        std::ofstream marca(fin);
    }
    std::int64_t lecturas = 0, vistos = 0;
    while (leeAviso(leido[0], aviso)) {
        lecturas = aviso.a;
        vistos = aviso.b;
    }
    ::close(leido[0]);
    const int salidaLector = test::waitChild(lector);

    EXPECT_EQ(salidaEscritor, 0) << "the writer failed (its reason is on standard error)";
    EXPECT_EQ(salidaLector, 0) << "the reader failed (its reason is on standard error)";
    EXPECT_EQ(static_cast<long>(grabados.size()), n);
    EXPECT_GT(lecturas, 1);
    std::printf("[ concur.  ] %ld entries saved while %lld reads ran (the last saw %lld entries)\n", n,
                static_cast<long long>(lecturas), static_cast<long long>(vistos));

    test::Servicios v;
    ASSERT_TRUE(v.abre(fichero));
    test::compruebaLibros(v.empresa());
    EXPECT_EQ(v.empresa().QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes").asInteger(), n);
    for (const auto& [numero, i] : grabados) {
        Rows lineas = v.empresa().QueryArray("SELECT Cuenta, Tipo, Importe FROM Apuntes WHERE Asiento = ? ORDER BY ID",
                                             {Value::integer(numero)});
        auto esperadas = lineasAsiento(i);
        ASSERT_EQ(lineas.size(), esperadas.size()) << "entry " << numero;
        for (std::size_t k = 0; k < lineas.size(); ++k)
            EXPECT_EQ(Round(lineas[k][2].asNumber(), 2), Round(esperadas[k].importe, 2)) << "entry " << numero;
    }
}

TEST_F(Concurrency, AccountsCreatedWhileAnotherProcessSavesEntriesSucceedOrSayTheCompanyIsInUse) {
    const fs::path fichero = empresaPreparada();
    const long n = 100;
    const fs::path fin = root.path() / "fin";
    int escrito[2], cuentas[2];
    ASSERT_TRUE(abreTubo(escrito));
    ASSERT_TRUE(abreTubo(cuentas));
    pid_t creador = lanzaConductor("cuentas", root.path(), fichero, cuentas[1], fin.string());
    ::close(cuentas[1]);
    Aviso aviso;
    ASSERT_TRUE(leeAviso(cuentas[0], aviso)) << "the account creator did not start";
    std::map<std::int64_t, std::int64_t> intentos{{aviso.a, aviso.b}};
    pid_t escritor = lanzaConductor("escritor", root.path(), fichero, escrito[1], std::to_string(n));
    ::close(escrito[1]);
    std::map<std::int64_t, std::int64_t> grabados;
    while (leeAviso(escrito[0], aviso)) grabados[aviso.a] = aviso.b;
    ::close(escrito[0]);
    const int salidaEscritor = test::waitChild(escritor);
    {
        std::ofstream marca(fin);
    }
    while (leeAviso(cuentas[0], aviso)) intentos[aviso.a] = aviso.b;
    ::close(cuentas[0]);
    const int salidaCreador = test::waitChild(creador);

    EXPECT_EQ(salidaEscritor, 0) << "the writer failed (its reason is on standard error)";
    EXPECT_EQ(salidaCreador, 0) << "an account failed otherwise than as busy (its reason is on standard error)";
    EXPECT_EQ(static_cast<long>(grabados.size()), n);
    test::Servicios v;
    ASSERT_TRUE(v.abre(fichero));
    test::compruebaLibros(v.empresa());
    EXPECT_EQ(v.empresa().QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes").asInteger(), n);
    // Each account said created is there; none said busy is.
    for (const auto& [i, creada] : intentos) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "629%07lld", static_cast<long long>(i));
        EXPECT_EQ(v.empresa().QueryValue("SELECT count(*) FROM Cuentas WHERE Codigo = ?", {Value::text(codigo)})
                      .asInteger(),
                  creada)
            << codigo;
    }
}

}  // namespace
}  // namespace tallyra::fiabilidad
