// A full disk and failing syncs: each operation (saving an entry, saving an
// invoice, re-keying, receiving a company, importing a statement, closing
// the year) is run once to count the writes and syncs it makes, then once
// for each of them with that one failing: from that write on the disk stays
// full, or that sync fails. Where the operation fails, the user is told and
// the file is as it was before it (a second connection sees it so, and the
// file opens so afterwards); the program goes on, and the operation done
// again succeeds. Where the failure came too late to matter (after the
// commit), the result is the operation's whole result.
//
// The short run tries a spread of the points; TALLYRA_RELIABILITY_LONG=1
// tries every one, and also writes failing only once.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "reliability/fixture.h"
#include "reliability/operaciones.h"
#include "services/company_fixture.h"
#include "services/ficheros.h"
#include "services/mydatasource.h"
#include "storage/cipher.h"
#include "storage/fileio.h"
#include "test_support/libros.h"

namespace tallyra::fiabilidad {
namespace {

namespace fs = std::filesystem;

using Volcado = std::map<std::string, std::vector<std::string>>;

bool largo() { return ejecucionLarga(); }

// The points to fail at, out of `total` operations of a kind: all in the long
// run, else about `muestra` spread over them, the first and the last included.
std::vector<std::int64_t> puntos(std::int64_t total, std::int64_t muestra) {
    std::vector<std::int64_t> out;
    if (total <= 0) return out;
    if (largo() || total <= muestra) {
        for (std::int64_t n = 1; n <= total; ++n) out.push_back(n);
        return out;
    }
    for (std::int64_t k = 0; k < muestra; ++k) out.push_back(1 + k * (total - 1) / (muestra - 1));
    return out;
}

std::string nombrePunto(const FileFaultPlan& p) {
    return std::string(p.op == FileOp::Write ? "write " : "sync ") + std::to_string(p.at) +
           (p.persistent ? " (disk full from there on)" : " (once)");
}

// The journal as it reads, without entry numbers and line ids, which a save
// done again after a failure takes afresh.
std::vector<std::string> libro(XSQLiteDataSource& ds) {
    std::vector<std::string> out;
    for (const Row& r : ds.QueryArray("SELECT Diario, Fecha, Cuenta, Concepto, Tipo, round(Importe, 2) FROM Apuntes "
                                      "ORDER BY Diario, Fecha, Concepto, Cuenta, Tipo, Importe")) {
        std::string s;
        for (const Value& v : r) {
            const Value& d = v.deref();
            s += (d.isDate() ? toIso(d.asDay()) : d.isText() ? d.asText() : std::to_string(d.asNumber())) + "|";
        }
        out.push_back(s);
    }
    for (const Row& r : ds.QueryArray(std::string(test::kSaldosGuardados) + " ORDER BY 1, 2, 3, 4")) {
        std::string s = "Saldos|";
        for (const Value& v : r) s += v.deref().isText() ? v.deref().asText() : std::to_string(v.deref().asInteger());
        out.push_back(s);
    }
    return out;
}

class DiskFaults : public ReliabilityTest {
protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        if (HasFatalFailure()) return;
        base = empresaPreparada("Base.db");
        trabajo = dataDir() / "Trabajo.db";
    }
    void TearDown() override {
        stopFileFaults();
        ReliabilityTest::TearDown();
    }

    // The base company with `f` done on it, kept as the new base.
    void amplia(const std::function<void(TContaServicios&)>& f) {
        ASSERT_TRUE(srv->AbrirEmpresa(pathToAnsi(base), false));
        f(*srv);
        srv->CerrarEmpresa(false);
    }

    // A fresh copy of the base as the working company, open as the program opens it.
    void copiaBase() {
        srv->CerrarEmpresa(false);
        borraAnexos(trabajo);
        std::string error;
        ASSERT_TRUE(copiaFichero(base, trabajo, true, 0600, error)) << error;
        ASSERT_TRUE(srv->AbrirEmpresa(pathToAnsi(trabajo), false));
        recorder.messages.clear();
    }

    // Runs the operation counting, then failing at each point in turn.
    // `prepara` sets up the state before; `juzga` judges one run given
    // whether the operation succeeded.
    void enCadaPunto(const std::function<void()>& prepara, const std::function<bool()>& operacion,
                     const std::function<void(bool ok)>& juzga, std::int64_t muestra = 10) {
        prepara();
        if (HasFatalFailure()) return;
        startFileFaults({FileOp::Write, 0, false});
        bool ok = operacion();
        stopFileFaults();
        const FileOpCounts cuenta = fileOpCounts();
        ASSERT_TRUE(ok) << "the operation fails without a fault";
        juzga(true);
        ASSERT_GT(cuenta.writes, 0);
        std::vector<FileFaultPlan> planes;
        for (std::int64_t n : puntos(cuenta.writes, muestra)) planes.push_back({FileOp::Write, n, true});
        for (std::int64_t n : puntos(cuenta.syncs, muestra / 2 + 1)) planes.push_back({FileOp::Sync, n, false});
        if (largo())
            for (std::int64_t n : puntos(cuenta.writes, muestra)) planes.push_back({FileOp::Write, n, false});
        for (const FileFaultPlan& plan : planes) {
            SCOPED_TRACE(nombrePunto(plan) + " of " + std::to_string(plan.op == FileOp::Write ? cuenta.writes : cuenta.syncs));
            prepara();
            if (HasFatalFailure()) return;
            startFileFaults(plan);
            ok = operacion();
            stopFileFaults();
            ++probados;
            if (!ok) ++fallidos;
            juzga(ok);
            if (HasFailure()) return;
        }
        std::printf("[ faults   ] %s: %lld writes, %lld syncs; %d points tried, %d failed the operation\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), static_cast<long long>(cuenta.writes), static_cast<long long>(cuenta.syncs), probados, fallidos);
    }

    // The user was told.
    void informado() {
        EXPECT_FALSE(recorder.messages.empty()) << "the failure was not reported";
        recorder.messages.clear();
    }

    // The judge of an operation on the open company: on success the file is
    // what the operation gives without a fault; on failure the user was told,
    // the file is as it was (also to another connection meanwhile), and the
    // operation done again gives the same books. `ademas` checks more of the
    // books after that.
    std::function<void(bool)> juezEscritura(const std::function<bool()>& otraVez,
                                            const std::function<void(TMyDataSource&)>& ademas = {}) {
        struct Referencia {
            Volcado antes, despues;
            std::vector<std::string> libro;
        };
        auto ref = std::make_shared<Referencia>();
        ref->antes = volcado(base);
        return [this, ref, otraVez, ademas](bool ok) {
            if (ok) {
                srv->CerrarEmpresa(false);
                if (ref->despues.empty()) {
                    ref->despues = volcado(trabajo);
                    auto ds = conecta(pathToAnsi(trabajo));
                    ref->libro = libro(*ds);
                }
                EXPECT_TRUE(volcado(trabajo) == ref->despues);
                return;
            }
            informado();
            EXPECT_TRUE(volcado(trabajo) == ref->antes) << "the failed operation left something";
            EXPECT_TRUE(otraVez()) << "doing it again after the failure";
            srv->CerrarEmpresa(false);
            auto ds = conecta(pathToAnsi(trabajo));
            test::compruebaLibros(*ds);
            EXPECT_EQ(libro(*ds), ref->libro);
            if (ademas) ademas(*ds);
        };
    }

    Volcado volcado(const fs::path& f) { return dumpFile(pathToAnsi(f)); }

    fs::path base, trabajo;
    int probados = 0, fallidos = 0;
};

TEST_F(DiskFaults, SavingAnEntry) {
    amplia([](TContaServicios& s) {
        for (int i = 1; i <= 10; ++i) ASSERT_NE(grabaAsiento(s, i), 0);
    });
    auto otraVez = [&] { return grabaAsiento(*srv, 11) != 0; };
    enCadaPunto([&] { copiaBase(); }, otraVez, juezEscritura(otraVez));
}

TEST_F(DiskFaults, ClosingTheCompanyAfterASave) {
    // The log is copied into the file when the company closes: a disk that
    // fills up meanwhile loses nothing saved, the file opens whole with it.
    amplia([](TContaServicios& s) {
        for (int i = 1; i <= 10; ++i) ASSERT_NE(grabaAsiento(s, i), 0);
    });
    Volcado despues;
    enCadaPunto(
        [&] {
            copiaBase();
            ASSERT_NE(grabaAsiento(*srv, 11), 0) << srv->cErrorMsg;
        },
        [&] { return srv->CerrarEmpresa(false); },
        [&](bool) {
            if (despues.empty()) despues = volcado(trabajo);
            EXPECT_TRUE(volcado(trabajo) == despues) << "what was saved before the close changed";
            auto ds = conecta(pathToAnsi(trabajo));
            test::compruebaLibros(*ds);
            EXPECT_EQ(ds->QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes").asInteger(), 11);
        });
}

TEST_F(DiskFaults, SavingAnInvoice) {
    amplia([](TContaServicios& s) {
        for (int i = 1; i <= 6; ++i) ASSERT_NE(grabaFactura(s, i), 0);
    });
    // An issued invoice: withholding, surcharge, a label, an instalment.
    auto otraVez = [&] { return grabaFactura(*srv, 8) != 0; };
    enCadaPunto([&] { copiaBase(); }, otraVez, juezEscritura(otraVez, [](TMyDataSource& ds) {
                    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM Facturas WHERE NumDoc = 'F-8'").asInteger(), 1);
                    EXPECT_EQ(ds.QueryValue("SELECT count(*) FROM Retenciones").asInteger(), 4);
                }));
}

TEST_F(DiskFaults, ReKeying) {
    // More than a megabyte, so that the copy and the rewrite take several chunks.
    amplia([](TContaServicios& s) {
        auto& ds = *s.GetDSEmpresa();
        ASSERT_TRUE(ds.BeginTrans());
        for (int i = 1; i <= 1500; ++i) ASSERT_NE(grabaAsiento(s, i, false), 0);
        ASSERT_TRUE(ds.CommitTrans());
    });
    const Volcado antes = volcado(base);
    const std::string vieja = password(), nueva = "Otra-Clave-13";
    std::unique_ptr<TMyDataSource> ds;
    auto abreCon = [&](const std::string& clave) {
        auto c = NewDataSource(TContaServicios::kDBVersion, clave, pathToAnsi(trabajo));
        EXPECT_TRUE(c->Connect());
        return c;
    };
    auto contenido = [&](const std::string& clave) {
        auto c = abreCon(clave);
        test::compruebaLibros(*c);
        Volcado v = dump(*c);
        c->Disconnect();
        return v;
    };
    enCadaPunto(
        [&] {
            if (ds) ds->Disconnect();
            borraAnexos(trabajo);
            std::string error;
            ASSERT_TRUE(copiaFichero(base, trabajo, true, 0600, error)) << error;
            ds = abreCon(vieja);
        },
        [&] { return ds->Encrypt(nueva); },
        [&](bool ok) {
            if (!ok) {
                // The caller reports the false answer. The file is under the
                // old key, as it was, also to another connection meanwhile.
                EXPECT_EQ(ds->cPassword(), vieja);
                EXPECT_TRUE(contenido(vieja) == antes) << "the failed re-key changed the file";
                EXPECT_TRUE(ds->Encrypt(nueva)) << "re-keying again after the failure";
            }
            ds->Disconnect();
            EXPECT_FALSE(fs::exists(rekeyCopyName(pathToAnsi(trabajo))));
            EXPECT_EQ(claveDelFichero(trabajo, nueva), ClaveFichero::Coincide);
            EXPECT_TRUE(contenido(nueva) == antes);
            EXPECT_TRUE(takeCipherNotices().empty());
        },
        16);
    if (ds) ds->Disconnect();
}

TEST_F(DiskFaults, ReceivingACompany) {
    // The archive of the company after ten entries; the company before them is replaced.
    const fs::path empresa = dataDir() / "Empresa.db";
    std::string error;
    ASSERT_TRUE(copiaFichero(base, empresa, true, 0600, error));
    ASSERT_TRUE(srv->AbrirEmpresa(pathToAnsi(empresa), false));
    for (int i = 1; i <= 10; ++i) ASSERT_NE(grabaAsiento(*srv, i), 0);
    fs::create_directories(root.path() / "envio");
    const std::string archivo = srv->EnviaEmpresa(pathToAnsi(root.path() / "envio"));
    ASSERT_FALSE(archivo.empty()) << srv->cErrorMsg;
    srv->CerrarEmpresa(false);
    const Volcado antes = volcado(base);
    Volcado recibida;
    auto nadaSuelto = [&] {
        for (const auto& e : fs::directory_iterator(dataDir())) {
            const std::string n = e.path().filename().string();
            EXPECT_FALSE(n.rfind(".tallyra-", 0) == 0 || e.path().extension() == ".dbe") << n << " left behind";
        }
    };
    srv->lShowInfo = false;
    enCadaPunto(
        [&] {
            std::string e;
            // The dated copies of earlier receptions.
            for (const auto& f : fs::directory_iterator(dataDir()))
                if (f.path().extension() == ".bak") fs::remove(f.path());
            borraAnexos(empresa);
            ASSERT_TRUE(copiaFichero(base, empresa, true, 0600, e)) << e;
            recorder.messages.clear();
        },
        [&] { return srv->RecepcionEmpresa(archivo); },
        [&](bool ok) {
            nadaSuelto();
            if (!ok) {
                informado();
                EXPECT_TRUE(volcado(empresa) == antes) << "the failed receipt changed the company";
                EXPECT_TRUE(srv->RecepcionEmpresa(archivo)) << "receiving again after the failure";
                nadaSuelto();
            }
            Volcado v = volcado(empresa);
            if (recibida.empty()) recibida = v;
            EXPECT_TRUE(v == recibida);
            EXPECT_FALSE(v == antes);
            EXPECT_TRUE(volcado(ansiToPath(srv->CopiaRecibida())) == antes) << "the backup is not the old company";
        },
        16);
}

TEST_F(DiskFaults, ImportingAStatement) {
    const fs::path n43 = root.path() / "extracto.n43";
    {
        std::ofstream out(n43, std::ios::binary);
        out << extractoN43(6);
    }
    std::vector<std::string> completo;
    enCadaPunto([&] { copiaBase(); }, [&] { return importaN43(*srv, n43.string()) == 6; },
                [&](bool ok) {
                    if (!ok) {
                        // The movements posted before the failure are whole, the
                        // failed one left nothing, and the import goes on from there.
                        informado();
                        {
                            auto ds = conecta(pathToAnsi(trabajo));
                            test::compruebaLibros(*ds);
                            const std::int64_t hechos =
                                ds->QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes").asInteger();
                            EXPECT_EQ(ds->QueryValue("SELECT count(*) FROM Apuntes").asInteger(), 2 * hechos);
                            EXPECT_EQ(ds->QueryValue("SELECT count(DISTINCT Concepto) FROM Apuntes").asInteger(), hechos);
                        }
                        EXPECT_GE(importaN43(*srv, n43.string()), 1) << "importing again after the failure";
                    }
                    srv->CerrarEmpresa(false);
                    auto ds = conecta(pathToAnsi(trabajo));
                    test::compruebaLibros(*ds);
                    if (completo.empty()) completo = libro(*ds);
                    EXPECT_EQ(libro(*ds), completo);
                },
                24);
}

TEST_F(DiskFaults, ClosingTheYear) {
    amplia([](TContaServicios& s) {
        for (int i = 1; i <= 12; ++i) {
            ASSERT_NE(grabaAsiento(s, i), 0);
            ASSERT_NE(grabaGasto(s, i), 0);
        }
        ASSERT_TRUE(pasoCierre(s, 0));  // regularized
    });
    auto otraVez = [&] { return pasoCierre(*srv, 1); };
    enCadaPunto([&] { copiaBase(); }, otraVez,
                juezEscritura(otraVez, [](TMyDataSource& ds) { EXPECT_EQ(estadoCierre(ds), 2); }));
}

}  // namespace
}  // namespace tallyra::fiabilidad
