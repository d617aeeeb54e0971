// Crash trials: a process doing one operation over and over (saving entries,
// saving invoices, re-keying the company, receiving a company archive,
// importing a Norma 43 statement, the year-end cycle) is killed with SIGKILL
// at a random moment. After each kill the company opens through the
// program's own layer, the database is whole, every operation the process
// reported done is there whole, nothing is there in part, and Saldos holds
// the monthly sums of the lines.
//
// TALLYRA_CRASH_TRIALS sets the trials of each operation (default 10, 200
// with TALLYRA_RELIABILITY_LONG=1).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "core/round.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "framework/installation.h"
#include "reliability/conductor.h"
#include "reliability/fixture.h"
#include "reliability/operaciones.h"
#include "services/company_fixture.h"
#include "services/ficheros.h"
#include "services/mydatasource.h"
#include "storage/cipher.h"
#include "test_support/child.h"
#include "test_support/libros.h"

namespace tallyra::fiabilidad {
namespace {

namespace fs = std::filesystem;

class CrashTrials : public ReliabilityTest {
protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        if (HasFatalFailure()) return;
        fichero = empresaPreparada();
        ensayos = static_cast<int>(cantidad("TALLYRA_CRASH_TRIALS", 10, 200));
    }

    // Runs the trials: the process in `rol` started afresh each time, the
    // reports it made before the kill handed to `recoge`, then `comprueba`.
    void prueba(const std::string& rol, int retardoMaximoMs, const std::string& extra,
                const std::function<void(const Aviso&)>& recoge, const std::function<void()>& comprueba) {
        std::mt19937 azar(20240501u + static_cast<unsigned>(rol.size()));
        long avisos = 0;
        int ensayo = 0;
        for (; ensayo < ensayos; ++ensayo) {
            SCOPED_TRACE(rol + " trial " + std::to_string(ensayo));
            int tubo[2];
            ASSERT_TRUE(abreTubo(tubo));
            pid_t pid = lanzaConductor(rol, root.path(), fichero, tubo[1], extra);
            ::close(tubo[1]);
            // The first report shows the process at work; the kill comes a
            // little later, at a moment the test does not choose.
            Aviso aviso;
            bool empezo = leeAviso(tubo[0], aviso);
            if (empezo) {
                ++avisos;
                recoge(aviso);
                std::this_thread::sleep_for(std::chrono::microseconds(azar() % (retardoMaximoMs * 1000)));
            }
            ::kill(pid, SIGKILL);
            int senal = 0;
            int salida = test::waitChild(pid, &senal);
            ASSERT_TRUE(empezo) << "the process did not start its work (exit " << salida << ")";
            ASSERT_EQ(senal, SIGKILL) << "the process ended by itself: exit " << salida;
            // Everything written before the kill.
            while (leeAviso(tubo[0], aviso)) {
                ++avisos;
                recoge(aviso);
            }
            ::close(tubo[0]);
            comprueba();
            if (HasFailure()) break;
        }
        std::printf("[ crash    ] %s: %d kills, %ld operations reported done before them\n", rol.c_str(),
                    ensayo, avisos);
    }

    // The company as the program opens it, with the books' invariants.
    void abreYComprueba(test::Servicios& v) {
        ASSERT_TRUE(v.abre(fichero)) << "the company does not open";
        test::compruebaLibros(v.empresa());
    }

    fs::path fichero;
    int ensayos = 10;
};

// Entries and invoices -------------------------------------------------------------------

TEST_F(CrashTrials, SavingEntries) {
    std::map<std::int64_t, std::int64_t> grabados;  // entry number -> which entry
    prueba("asientos", 40, {}, [&](const Aviso& a) { grabados[a.a] = a.b; },
           [&] {
               test::Servicios v;
               abreYComprueba(v);
               TMyDataSource& ds = v.empresa();
               // No entry in part: each has its four lines.
               EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM (SELECT Asiento FROM Apuntes GROUP BY Asiento "
                                       "HAVING count(*) <> 4)")
                             .asInteger(),
                         0);
               for (const auto& [numero, i] : grabados) {
                   Rows lineas = ds.QueryArray("SELECT Cuenta, Concepto, Tipo, Importe, Fecha FROM Apuntes "
                                               "WHERE Asiento = ? ORDER BY ID",
                                               {Value::integer(numero)});
                   auto esperadas = lineasAsiento(i);
                   ASSERT_EQ(lineas.size(), esperadas.size()) << "entry " << numero;
                   for (std::size_t k = 0; k < lineas.size(); ++k) {
                       EXPECT_EQ(lineas[k][0].asText(), esperadas[k].cuenta) << "entry " << numero;
                       EXPECT_EQ(lineas[k][1].asText(), esperadas[k].descrip) << "entry " << numero;
                       EXPECT_EQ(lineas[k][2].asText(), esperadas[k].tipo) << "entry " << numero;
                       EXPECT_EQ(Round(lineas[k][3].asNumber(), 2), Round(esperadas[k].importe, 2)) << "entry " << numero;
                       EXPECT_EQ(lineas[k][4].deref().asDay(), fechaAsiento(i)) << "entry " << numero;
                   }
               }
           });
    EXPECT_GE(grabados.size(), static_cast<std::size_t>(ensayos));
}

TEST_F(CrashTrials, SavingInvoices) {
    std::map<std::int64_t, std::int64_t> grabadas;  // entry number -> which invoice
    std::size_t muertes = 0;
    prueba("facturas", 60, {}, [&](const Aviso& a) { grabadas[a.a] = a.b; },
           [&] {
               ++muertes;
               test::Servicios v;
               abreYComprueba(v);
               TMyDataSource& ds = v.empresa();
               // Every invoice there (reported or not) is whole: its row and
               // exactly the lines it generates.
               Rows facturas = ds.QueryArray("SELECT Asiento, NumDoc FROM Facturas ORDER BY Asiento");
               std::set<std::int64_t> vistas;
               for (const Row& f : facturas) {
                   const std::int64_t numero = f[0].asInteger();
                   const std::string doc = f[1].asText();
                   const std::int64_t i = std::atoll(doc.substr(2).c_str());
                   EXPECT_EQ(doc, docFactura(i));
                   vistas.insert(numero);
                   Rows lineas = ds.QueryArray("SELECT Cuenta, Tipo, Importe FROM Apuntes WHERE Asiento = ? ORDER BY ID",
                                               {Value::integer(numero)});
                   auto esperadas = lineasEsperadas(v, i);
                   ASSERT_EQ(lineas.size(), esperadas.size()) << doc;
                   for (std::size_t k = 0; k < lineas.size(); ++k) {
                       EXPECT_EQ(lineas[k][0].asText(), esperadas[k].cuenta) << doc;
                       EXPECT_EQ(lineas[k][1].asText(), esperadas[k].tipo) << doc;
                       EXPECT_EQ(Round(lineas[k][2].asNumber(), 2), Round(esperadas[k].importe, 2)) << doc;
                   }
               }
               for (const auto& [numero, i] : grabadas)
                   EXPECT_TRUE(vistas.count(numero)) << "invoice " << docFactura(i) << " reported saved is missing";
               // Beyond those reported, at most the one being saved at each kill.
               EXPECT_LE(vistas.size(), grabadas.size() + muertes);
           });
}

// Re-keying --------------------------------------------------------------------------------

TEST_F(CrashTrials, ReKeyingTheCompany) {
    // A few thousand lines, so that the file takes more than one chunk.
    {
        test::Servicios s;
        ASSERT_TRUE(s.abre(fichero));
        ASSERT_TRUE(s.empresa().BeginTrans());
        for (std::int64_t i = 1; i <= 1500; ++i) ASSERT_NE(grabaAsiento(s, i, false), 0) << s.cErrorMsg;
        ASSERT_TRUE(s.empresa().CommitTrans());
        s.cierra();
    }
    const auto original = dumpFile(pathToAnsi(fichero));
    const std::string instalacion = password();
    long hechos = 0;             // re-keys reported done
    long posibles[2] = {0, 0};   // the key last reported, and the one the re-key under way leads to
    prueba("rekey", 150, {},
           [&](const Aviso& a) {
               posibles[0] = static_cast<long>(a.a);
               posibles[1] = static_cast<long>(a.b);
               ++hechos;
           },
           [&] {
               const std::string ruta = pathToAnsi(fichero);
               // Opening (with any key) puts back what an interrupted re-key left.
               {
                   auto ds = NewDataSource(TContaServicios::kDBVersion, instalacion, ruta);
                   ds->lAbortOnErrors = false;
                   ASSERT_TRUE(ds->Connect());
                   ds->Disconnect();
               }
               EXPECT_FALSE(fs::exists(rekeyCopyName(ruta)));
               EXPECT_TRUE(takeCipherNotices().empty()) << "a safety copy was set aside";
               // Whole under the key last reported or the next one, with the content it had.
               long k = 0;
               while (k < 3 && claveDelFichero(fichero, claveRekey(k, instalacion)) != ClaveFichero::Coincide) ++k;
               ASSERT_TRUE(k == posibles[0] || k == posibles[1])
                   << "the file is under key " << k << " after reporting key " << posibles[0];
               auto ds = NewDataSource(TContaServicios::kDBVersion, claveRekey(k, instalacion), ruta);
               ASSERT_TRUE(ds->Connect());
               test::compruebaLibros(*ds);
               EXPECT_TRUE(dump(*ds) == original) << "the content changed";
               ds->Disconnect();
           });
    EXPECT_GE(hechos, ensayos);
}

// Receiving a company ------------------------------------------------------------------------

TEST_F(CrashTrials, ReceivingACompanyArchive) {
    // Three archives of the company, of different content, sent as the program sends.
    constexpr int kArchivos = 3;
    const fs::path carpeta = root.path() / "archivos";
    std::string archivos[kArchivos], lista;
    std::map<std::string, std::vector<std::string>> contenidos[kArchivos];
    for (int k = 0; k < kArchivos; ++k) {
        test::Servicios s;
        s.lShowErrors = s.lShowInfo = false;
        ASSERT_TRUE(s.abre(fichero));
        for (std::int64_t i = 1; i <= 20; ++i) ASSERT_NE(grabaAsiento(s, 100 * k + i), 0) << s.cErrorMsg;
        s.cierra();
        ASSERT_TRUE(srv->AbrirEmpresa(pathToAnsi(fichero), false));
        fs::create_directories(carpeta / std::to_string(k));
        archivos[k] = srv->EnviaEmpresa(pathToAnsi(carpeta / std::to_string(k)));
        ASSERT_FALSE(archivos[k].empty()) << srv->cErrorMsg;
        srv->CerrarEmpresa();
        lista += archivos[k] + "\n";
    }
    // The content each gives, as received.
    srv->lShowInfo = false;
    for (int k = 0; k < kArchivos; ++k) {
        ASSERT_TRUE(srv->RecepcionEmpresa(archivos[k])) << srv->cErrorMsg;
        contenidos[k] = dumpFile(pathToAnsi(fichero));
    }
    long hechas = 0;
    long posibles[2] = {kArchivos - 1, kArchivos - 1};  // the archive received last, and the one under way
    prueba("recepcion", 400, lista,
           [&](const Aviso& a) {
               posibles[0] = static_cast<long>(a.a);
               posibles[1] = static_cast<long>(a.b);
               ++hechas;
           },
           [&] {
               const fs::path datos = root.path() / "Data";
               // A work folder of the killed run goes at the next start.
               limpiaCarpetasPrivadas(datos);
               std::vector<std::string> empresas, otros;
               for (const auto& e : fs::directory_iterator(datos)) {
                   const std::string n = e.path().filename().string();
                   if (esFicheroEmpresa(n)) empresas.push_back(n);
                   if (n.rfind(".tallyra-", 0) == 0 || e.path().extension() == ".dbe") otros.push_back(n);
               }
               EXPECT_EQ(empresas, std::vector<std::string>{fichero.filename().string()}) << "the company list";
               EXPECT_TRUE(otros.empty()) << "a plain copy or work folder is left: " << otros.front();
               test::Servicios v;
               abreYComprueba(v);
               auto contenido = dump(v.empresa());
               v.cierra();
               EXPECT_TRUE(contenido == contenidos[posibles[0]] || contenido == contenidos[posibles[1]])
                   << "the company holds neither the archive received last nor the one under way";
               // The dated copies of replaced companies are whole companies too.
               for (const auto& e : fs::directory_iterator(datos)) {
                   if (e.path().extension() != ".bak") continue;
                   auto ds = conecta(pathToAnsi(e.path()));
                   EXPECT_EQ(ds->QueryValue("PRAGMA integrity_check").asText(), "ok") << e.path();
                   ds->Disconnect();
               }
           });
    EXPECT_GE(hechas, ensayos);
}

// Importing a statement --------------------------------------------------------------------

TEST_F(CrashTrials, ImportingANorma43Statement) {
    const long movimientos = 50L * ensayos + 100;
    const fs::path n43 = root.path() / "extracto.n43";
    {
        std::ofstream out(n43, std::ios::binary);
        out << extractoN43(movimientos);
    }
    std::map<long, std::int64_t> contabilizados;  // movement -> its entry
    prueba("norma43", 40, n43.string(), [&](const Aviso& a) { contabilizados[static_cast<long>(a.a)] = a.b; },
           [&] {
               test::Servicios v;
               abreYComprueba(v);
               TMyDataSource& ds = v.empresa();
               // Each movement posted once, whole, and the posted ones are the
               // first of the statement: the next import goes on from there.
               Rows filas = ds.QueryArray(
                   "SELECT Concepto, count(DISTINCT Asiento), count(*) FROM Apuntes GROUP BY Concepto ORDER BY Concepto");
               std::set<long> hechos;
               for (const Row& f : filas) {
                   const std::string c = f[0].asText();
                   const long i = std::atol(c.substr(c.rfind(' ') + 1).c_str());
                   ASSERT_EQ(c, conceptoMovimiento(i));
                   EXPECT_EQ(f[1].asInteger(), 1) << c << " posted more than once";
                   EXPECT_EQ(f[2].asInteger(), 2) << c;
                   hechos.insert(i);
               }
               const long p = static_cast<long>(hechos.size());
               EXPECT_TRUE(p == 0 || *hechos.rbegin() == p) << "the posted movements are not the first " << p;
               for (const auto& [i, asiento] : contabilizados) {
                   EXPECT_TRUE(hechos.count(i)) << "movement " << i << " reported posted is missing";
                   EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM Apuntes WHERE Asiento = ? AND Concepto = ?",
                                           {Value::integer(asiento), Value::text(conceptoMovimiento(i))})
                                 .asInteger(),
                             2);
               }
               std::int64_t saldo = 0;
               for (long i = 1; i <= p; ++i) saldo += esEntrada(i) ? centimosMovimiento(i) : -centimosMovimiento(i);
               EXPECT_EQ(std::llround(v.GetSaldoCuenta(kCtaBanco).saldo() * 100), saldo);
           });
}

// The year-end cycle ---------------------------------------------------------------------------

TEST_F(CrashTrials, ClosingTheYear) {
    {
        test::Servicios s;
        ASSERT_TRUE(s.abre(fichero));
        for (std::int64_t i = 1; i <= 40; ++i) {
            ASSERT_NE(grabaAsiento(s, i), 0) << s.cErrorMsg;
            ASSERT_NE(grabaGasto(s, i), 0) << s.cErrorMsg;
        }
        s.cierra();
    }
    int posibles[2] = {0, 0};  // the state last reported, and the one the step under way leads to
    long pasos = 0;
    prueba("cierre", 150, {},
           [&](const Aviso& a) {
               posibles[0] = static_cast<int>(a.a);
               posibles[1] = static_cast<int>(a.b);
               ++pasos;
           },
           [&] {
               test::Servicios v;
               abreYComprueba(v);
               TMyDataSource& ds = v.empresa();
               const int estado = estadoCierre(ds);
               ASSERT_NE(estado, -1) << resumenCierre(ds);
               EXPECT_TRUE(estado == posibles[0] || estado == posibles[1])
                   << "state " << estado << " after reporting " << posibles[0] << ": " << resumenCierre(ds);
               // The entries of the year stay as they were.
               EXPECT_EQ(ds.QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes WHERE Diario = '1'").asInteger(), 80);
               auto cuentasConSaldo = [&](const std::string& donde) {
                   return ds.QueryValue("SELECT count(*) FROM (SELECT Cuenta FROM Apuntes WHERE " + donde +
                                        " GROUP BY Cuenta HAVING round(sum(CASE Tipo WHEN 'D' THEN Importe "
                                        "ELSE -Importe END), 2) <> 0)")
                       .asInteger();
               };
               if (estado >= 1) {  // groups 6 and 7 brought to zero
                   EXPECT_EQ(cuentasConSaldo("Fecha <= '2024-12-31' AND substr(Cuenta, 1, 1) IN ('6', '7')"), 0);
               }
               if (estado == 2) {
                   // The close brings every account to zero; the opening reopens the same balances.
                   EXPECT_EQ(cuentasConSaldo("Fecha <= '2024-12-31'"), 0);
                   EXPECT_EQ(cuentasConSaldo("Diario IN ('C', 'A')"), 0);
               }
           });
    EXPECT_GE(pasos, ensayos);
}

}  // namespace
}  // namespace tallyra::fiabilidad
