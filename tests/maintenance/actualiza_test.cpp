// The database upgrade on real enciphered files: the start-up check's four
// cases, the company list, a company at version 11 brought to the program's by a step
// that adds a column and one that rebuilds a table from the template (its
// rows, indexes and triggers), a column that is there already, a step that
// creates a trigger of two statements, a company whose step fails (it stays
// as it was, the others are upgraded and General.db is not touched), a
// template of another version, the general database replaced only after its
// copy, a disk that fills told as a failure that ends the upgrade, another
// copy of the program holding General.db or a company (the upgrade refused,
// saying so), the per-user data folder's newer template, GETDIRS, and the
// template's own steps that mend the layouts and bring the journals an older
// file uses into its catalogue.
#include "maintenance/actualiza.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/date.h"
#include "core/error.h"
#include "entries/tasientocontable.h"
#include "framework/platform.h"
#include "services/company_fixture.h"
#include "services/sqlconditions.h"
#include "storage/datasource.h"
#include "storage/fileio.h"
#include "test_support/child.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

// The program's schema version: the last step of a template.
constexpr int kVersion = TContaServicios::kDBVersion;

const char* const kPaso12 =
    "ALTER TABLE Terceros ADD COLUMN Web VARCHAR(40) DEFAULT '';\r\n"
    "UPDATE Terceros SET Web = 'sin web; pendiente' WHERE Web = '';";
const char* const kTriggerDosSentencias =
    "CREATE TRIGGER Etiquetas_Alta AFTER INSERT ON Etiquetas\r\nBEGIN\r\n"
    "  INSERT INTO Conceptos (Codigo, Nombre) VALUES ('98', NEW.Nombre || ';');\r\n"
    "  UPDATE Conceptos SET Nombre = Nombre || '!' WHERE Codigo = '98';\r\nEND;";

class Upgrade : public CompanyTest {
protected:
    fs::path defecto() const { return dataDir() / "Defecto.db"; }

    // The template of the new version: the general database with its own upgrade steps.
    void plantilla(const std::vector<PasoActualizacion>& pasos) {
        fs::copy_file(general(), defecto(), fs::copy_options::overwrite_existing);
        auto ds = conecta(pathToAnsi(defecto()));
        ds->Execute("DELETE FROM Actualizaciones");
        for (const PasoActualizacion& p : pasos)
            ds->Execute("INSERT INTO Actualizaciones (Version, Sustituir, SQL) VALUES (?, ?, ?)",
                        {Value::integer(p.version), Value::text(p.sustituir), Value::text(p.sql)});
        // What the rebuilt table must get back besides its rows.
        ds->Execute("CREATE INDEX IF NOT EXISTS EstadoEfectos_Nombre ON EstadoEfectos (Nombre)");
        ds->Execute("CREATE TRIGGER IF NOT EXISTS EstadoEfectos_Baja BEFORE DELETE ON EstadoEfectos BEGIN "
                    "SELECT RAISE(ABORT, 'estado fijo'); END");
        // It must not fire on the rows the rebuilt table comes with.
        ds->Execute("CREATE TRIGGER IF NOT EXISTS EstadoEfectos_Alta AFTER INSERT ON EstadoEfectos BEGIN "
                    "INSERT INTO Etiquetas (Nombre) VALUES ('E' || NEW.EstadoEfectoID); END");
        ds->Disconnect();
    }
    void plantillaEstandar() {
        plantilla({{12, "", kPaso12}, {TContaServicios::kDBVersion, "EstadoEfectos", ""}});
    }

    // A company of the older version whose state table has been damaged.
    std::string empresaV11(const std::string& nombre) {
        fs::path f = nuevaEmpresa(nombre);
        auto ds = conecta(pathToAnsi(f));
        ds->Execute("UPDATE Config SET Version = 11, Nombre = ?", {Value::text("Empresa " + nombre)});
        ds->Execute("UPDATE EstadoEfectos SET Nombre = 'roto' WHERE EstadoEfectoID = 4");
        ds->Execute("INSERT INTO EstadoEfectos (EstadoEfectoID, Nombre) VALUES (42, 'de sobra')");
        ds->Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (1, 'Cliente')");
        ds->Disconnect();
        return pathToAnsi(f);
    }

    Rows filas(const std::string& file, const std::string& sql) {
        auto ds = conecta(file);
        Rows r = ds->QueryArray(sql);
        ds->Disconnect();
        return r;
    }
    Value valor(const std::string& file, const std::string& sql) {
        auto ds = conecta(file);
        Value v = ds->QueryValue(sql);
        ds->Disconnect();
        return v;
    }
    std::string bak(const std::string& name) const {
        return carpetaRespaldo(srv->cDataDir(), sqlcond::today()) + name;
    }
};

TEST_F(Upgrade, TheStartUpCheckDecidesWhatToDo) {
    int wizards = 0;
    AsistenteActualizacion wizard = [&](std::string& m) {
        ++wizards;
        m = "desde el asistente";
        return false;
    };
    std::string msg;
    // Only General.db: nothing to do.
    EXPECT_TRUE(CHECKACTUALIZA(*srv, msg, wizard));
    // Both: the wizard decides.
    fs::copy_file(general(), defecto());
    EXPECT_FALSE(CHECKACTUALIZA(*srv, msg, wizard));
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(msg, "desde el asistente");
    // Only the template: it becomes General.db, without the wizard, and the
    // services are connected to it again.
    std::string bytes = slurp(general());
    fs::remove(general());
    std::ofstream(defecto(), std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_TRUE(CHECKACTUALIZA(*srv, msg, wizard));
    EXPECT_EQ(wizards, 1);
    EXPECT_FALSE(fs::exists(defecto()));
    EXPECT_EQ(slurp(general()), bytes);
    ASSERT_NE(srv->oDSGeneral(), nullptr);
    EXPECT_TRUE(srv->oDSGeneral()->lConnected());
    // Neither.
    srv->DesConectar();
    fs::remove(general());
    EXPECT_FALSE(CHECKACTUALIZA(*srv, msg, wizard));
    EXPECT_EQ(msg, "No se encontr\xF3 \\Data\\General.db. Imposible continuar.");
}

TEST_F(Upgrade, TheForcedUpgradeRunsTheWizardOnACopyOfTheGeneralDatabase) {
    std::string generalBytes = slurp(general());
    std::string visto;
    std::string msg;
    EXPECT_FALSE(ForzarActualizacion(*srv, msg, [&](std::string& m) {
        // The wizard's logic sees the copy as the template, with the services disconnected.
        visto = slurp(defecto());
        EXPECT_EQ(srv->oDSGeneral(), nullptr);
        return false;
    }));
    EXPECT_EQ(msg, "Proceso interrumpido por el usuario");
    EXPECT_TRUE(visto == generalBytes);
    ASSERT_NE(srv->oDSGeneral(), nullptr);
    EXPECT_TRUE(srv->oDSGeneral()->lConnected());
}

TEST_F(Upgrade, ListsTheCompaniesBelowTheVersionButNotGeneralOrTemplates) {
    plantillaEstandar();
    std::string vieja = empresaV11("Vieja.db");
    nuevaEmpresa("Nueva.db");
    fs::copy_file(general(), dataDir() / "General copia.db");
    fs::copy_file(defecto(), dataDir() / "DEFECTO antiguo.db");
    std::ofstream(dataDir() / "Notas.txt") << "no es una empresa";
    Actualizacion a(*srv);
    std::vector<std::string> estados;
    a.OnEstado = [&](const std::string& s) { estados.push_back(s); };
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_EQ(a.aEmpresas.size(), 1u);
    EXPECT_EQ(a.aEmpresas[0].fichero, vieja);
    EXPECT_EQ(a.aEmpresas[0].nombre, "Empresa Vieja.db");
    EXPECT_EQ(a.aEmpresas[0].estado, 1);
    ASSERT_EQ(estados.size(), 2u);
    EXPECT_EQ(estados[0], "Procesando, espere por favor ...");
    EXPECT_EQ(a.cEstado, "Empresas actualizables. Puede continuar.");

    EXPECT_EQ(ficherosActualizables(srv->cDataDir()), (std::vector<std::string>{"Nueva.db", "Vieja.db"}));

    // A file that is no database under the installation's password stops the list.
    std::ofstream(dataDir() / "Rota.db") << std::string(4096, 'x');
    EXPECT_FALSE(a.ControlEmpresas());
    EXPECT_EQ(a.cEstado, "Error al conectar con " + data("Rota.db") + ". Imposible continuar.");
    fs::remove(dataDir() / "Rota.db");
    fs::remove(vieja);
    ASSERT_TRUE(a.ControlEmpresas());
    EXPECT_EQ(a.cEstado, "No es necesario actualizar ninguna empresa. Puede continuar.");
}

TEST_F(Upgrade, BringsACompanyFromElevenToThirteenAndReplacesTheGeneralDatabase) {
    plantillaEstandar();
    std::string vieja = empresaV11("Vieja.db");
    std::string original = slurp(vieja);
    // This one has the new column already: the error is ignored, the next statement runs.
    std::string conColumna = empresaV11("ConColumna.db");
    conecta(conColumna)->Execute("ALTER TABLE Terceros ADD COLUMN Web VARCHAR(40) DEFAULT ''");
    // This one was left by a crash with a change still in its write-ahead log.
    std::string caida = empresaV11("Caida.db");
    {
        auto ds = conecta(caida);
        ASSERT_TRUE(ds->UseWriteAheadLog());
        ds->Execute("PRAGMA wal_autocheckpoint = 0");
        ds->Execute("UPDATE Terceros SET Nombre = 'Cambio en el log' WHERE Codigo = 1");
        fs::copy_file(caida, caida + ".c");
        fs::copy_file(caida + "-wal", caida + "-wal.c");
    }
    fs::rename(caida + ".c", caida);
    fs::rename(caida + "-wal.c", caida + "-wal");
    std::string plantillaBytes = slurp(defecto()), generalBytes = slurp(general());

    Actualizacion a(*srv);
    std::vector<std::size_t> avance;
    a.OnEmpresa = [&](std::size_t i) { avance.push_back(i); };
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_EQ(a.aEmpresas.size(), 3u);
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(a.nEmpresas, 3);
    EXPECT_EQ(avance, (std::vector<std::size_t>{0, 1, 2}));
    for (const EmpresaActualizable& e : a.aEmpresas) EXPECT_EQ(e.estado, 2) << e.fichero;
    EXPECT_TRUE(a.cError.empty());
    EXPECT_FALSE(a.lWorking);
    EXPECT_EQ(a.cEstado, "Proceso terminado con \xE9xito.");

    for (const std::string& f : {vieja, conColumna, caida}) {
        EXPECT_EQ(valor(f, "SELECT Version FROM Config").asInteger(), TContaServicios::kDBVersion) << f;
        EXPECT_EQ(valor(f, "SELECT Web FROM Terceros WHERE Codigo = 1").asText(), "sin web; pendiente") << f;
        EXPECT_EQ(filas(f, "SELECT * FROM EstadoEfectos ORDER BY 1"),
                  filas(pathToAnsi(general()), "SELECT * FROM EstadoEfectos ORDER BY 1"))
            << f;
        EXPECT_EQ(valor(f, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('EstadoEfectos_Nombre', "
                           "'EstadoEfectos_Baja', 'EstadoEfectos_Alta')")
                      .asInteger(),
                  3);
        EXPECT_EQ(valor(f, "SELECT COUNT(*) FROM Etiquetas").asInteger(), 0);
        // The balance triggers of the journal were not touched.
        EXPECT_EQ(valor(f, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Apuntes' "
                           "AND name LIKE 'Apuntes_Saldos_%'")
                      .asInteger(),
                  3);
    }
    // The rebuilt table's trigger works.
    auto ds = conecta(vieja);
    EXPECT_THROW(ds->Execute("DELETE FROM EstadoEfectos WHERE EstadoEfectoID = 1"), RuntimeError);
    ds->Disconnect();

    // The copy of the crashed one holds what its log held, and stands alone.
    EXPECT_FALSE(fs::exists(ansiToPath(bak("Caida.db") + "-wal")));
    EXPECT_EQ(valor(bak("Caida.db"), "SELECT Nombre FROM Terceros WHERE Codigo = 1").asText(), "Cambio en el log");
    EXPECT_EQ(valor(bak("Caida.db"), "PRAGMA journal_mode").asText(), "delete");
    EXPECT_EQ(valor(caida, "SELECT Nombre FROM Terceros WHERE Codigo = 1").asText(), "Cambio en el log");

    // The copies of the day, and the template in General.db's place.
    EXPECT_EQ(slurp(bak("Vieja.db")), original);
    EXPECT_EQ(slurp(bak("General.db")), generalBytes);
    EXPECT_EQ(slurp(general()), plantillaBytes);
    EXPECT_FALSE(fs::exists(defecto()));
    ASSERT_NE(srv->oDSGeneral(), nullptr);
    EXPECT_TRUE(srv->oDSGeneral()->lConnected());
    EXPECT_EQ(recorder.messages.size(), 0u);
}

TEST_F(Upgrade, AStepCreatingATriggerOfTwoStatementsRuns) {
    plantilla({{12, "", kTriggerDosSentencias}, {TContaServicios::kDBVersion, "", ""}});
    std::string vieja = empresaV11("Vieja.db");
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    auto ds = conecta(vieja);
    ds->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('URGENTE')");
    EXPECT_EQ(ds->QueryValue("SELECT Nombre FROM Conceptos WHERE Codigo = '98'").asText(), "URGENTE;!");
    ds->Disconnect();
}

// The rules the file's triggers keep are the template's after any upgrade:
// an older rule is replaced, one the template dropped goes, a new one comes,
// and the file's other triggers stay.
TEST_F(Upgrade, TheRulesOfTheBooksBecomeTheTemplatesAfterTheSteps) {
    plantilla({{12, "", kPaso12}, {TContaServicios::kDBVersion, "", ""}});
    {
        auto ds = conecta(pathToAnsi(defecto()));
        // Reads the column the step brings: it can only come in after the steps.
        ds->Execute("CREATE TRIGGER Regla_Terceros_Web BEFORE INSERT ON Terceros WHEN NEW.Web = 'x' BEGIN "
                    "SELECT rechaza('Web ' || NEW.Web || ' no admitida'); END");
        ds->Disconnect();
    }
    const std::string vieja = empresaV11("Vieja.db");
    {
        auto ds = conecta(vieja);
        ds->Execute("CREATE TRIGGER Regla_Etiquetas_Vieja BEFORE INSERT ON Etiquetas BEGIN "
                    "SELECT rechaza('regla retirada'); END");
        ds->Execute("CREATE TRIGGER Etiquetas_Propio AFTER INSERT ON Etiquetas BEGIN "
                    "INSERT INTO Conceptos (Codigo, Nombre) VALUES ('97', NEW.Nombre); END");
        ds->Disconnect();
    }
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    const char* reglas = "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'Regla%' ORDER BY 1";
    // The template has become the general database.
    const Rows deLaPlantilla = filas(pathToAnsi(general()), reglas);
    EXPECT_EQ(filas(vieja, reglas), deLaPlantilla);
    EXPECT_NE(std::find(deLaPlantilla.begin(), deLaPlantilla.end(), Row{Value::text("Regla_Terceros_Web")}),
              deLaPlantilla.end());
    EXPECT_EQ(std::find(deLaPlantilla.begin(), deLaPlantilla.end(), Row{Value::text("Regla_Etiquetas_Vieja")}),
              deLaPlantilla.end());
    auto ds = conecta(vieja);
    ds->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('URGENTE')");
    EXPECT_EQ(ds->QueryValue("SELECT Nombre FROM Conceptos WHERE Codigo = '97'").asText(), "URGENTE");
    EXPECT_THROW(ds->Execute("INSERT INTO Terceros (Codigo, Nombre, Web) VALUES (7, 'Otro', 'x')"), RuntimeError);
    ASSERT_FALSE(ds->aErrors().empty());
    EXPECT_EQ(ds->aErrors().back().message, "Web x no admitida");
    ds->ClearErrors();
    ds->Disconnect();
}

// Sub-key B03 of the 190 changed meaning in 2025: the upgrade that brings
// the new keys names the third parties that carry it, company by company.
TEST_F(Upgrade, ThirdPartiesCodedB03AreListedInTheUpgradesLog) {
    plantilla({{12, "", ""}, {TContaServicios::kDBVersion, "", ""}});
    std::string vieja = empresaV11("Vieja.db");
    {
        auto ds = conecta(vieja);
        ds->Execute("INSERT INTO Terceros (Codigo, Nombre, ClaveIrpf, SubClaveIrpf) VALUES "
                    "(7, 'Mutualista Siete', 'B', '03'), (8, 'Pensionista Ocho', 'B', '01'), "
                    "(9, 'Otro Nueve', 'G', '03')");
        ds->Disconnect();
    }
    empresaV11("Limpia.db");
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    // UTF-8, as every file the program writes for people to read.
    const std::string log = slurp(ansiToPath(bak(kLogActualizacion)));
    EXPECT_EQ(log, "Empresa Vieja.db: el tercero 7 (Mutualista Siete) tiene la clave de percepci\xC3\xB3n B03, que desde "
                   "2025 significa \"prestaciones de mutualidades generales obligatorias de funcionarios\": revise su "
                   "clave.\r\n");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, "info");
    EXPECT_NE(recorder.messages[0].text.find(bak(kLogActualizacion)), std::string::npos);
}

// The template's own steps on a company of version 13 with the layouts of
// then: each layout ends as the template's, but for a formula the user
// changed (it stays) and the notes (kept).
TEST_F(Upgrade, TheLayoutsOfVersionThirteenBecomeTheTemplatesKeepingWhatTheUserChanged) {
    fs::copy_file(general(), defecto(), fs::copy_options::overwrite_existing);
    const std::string f = pathToAnsi(nuevaEmpresa("Capas.db"));
    const char* const tablas[][2] = {{"BalanceNormal", "balancenormal"}, {"BalanceAbreviado", "balanceabreviado"},
                                     {"BalancePyme", "balancepyme"},     {"PygNormal", "pygnormal"},
                                     {"PygAbreviado", "pygabreviado"},   {"PygPyme", "pygpyme"}};
    {
        auto ds = conecta(f);
        ds->Execute("UPDATE Config SET Version = 16");
        for (const auto& t : tablas) {
            ds->Execute(std::string("DELETE FROM ") + t[0]);
            ds->Execute(fromUtf8(slurp(fs::path(TALLYRA_SOURCE_DIR) / "tests/fixtures/layouts-13" /
                                       (std::string(t[1]) + ".sql"))));
        }
        ds->Execute("UPDATE BalanceNormal SET Nota = '7' WHERE Id = 'P.1.VII'");
        ds->Execute("UPDATE PygAbreviado SET Nota = '12' WHERE Id = '19'");
        ds->Execute("UPDATE BalancePyme SET Cuentas = '5103, 5104' WHERE Id = 'P.C.III'");
        ASSERT_NE(ds->QueryValue("SELECT Cuentas FROM BalanceNormal WHERE Id = 'P.2.II'").asText(), "1340");
        ds->Disconnect();
    }
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(valor(f, "SELECT Version FROM Config").asInteger(), TContaServicios::kDBVersion);
    for (const auto& t : tablas) {
        SCOPED_TRACE(t[0]);
        const std::string columnas = std::string("Codigo, Id, Calculo, Descrip, Cuentas, CodOficial FROM ") + t[0];
        Rows empresa = filas(f, "SELECT " + columnas + " WHERE Id <> 'P.C.III' ORDER BY Codigo");
        Rows plantilla = filas(pathToAnsi(general()), "SELECT " + columnas + " WHERE Id <> 'P.C.III' ORDER BY Codigo");
        EXPECT_EQ(empresa, plantilla);
    }
    EXPECT_EQ(valor(f, "SELECT Nota FROM BalanceNormal WHERE Id = 'P.1.VII'").asText(), "7");
    // The taxes line is 20 now, with its note.
    EXPECT_EQ(valor(f, "SELECT Nota FROM PygAbreviado WHERE Id = '20'").asText(), "12");
    EXPECT_EQ(valor(f, "SELECT Cuentas FROM BalancePyme WHERE Id = 'P.C.III'").asText(), "5103, 5104");
}

TEST_F(Upgrade, AFailingStepLeavesThatCompanyAsItWasAndGeneralUntouched) {
    plantilla({{12, "", kPaso12}, {TContaServicios::kDBVersion, "EstadoEfectos", ""}});
    std::string buena = empresaV11("A buena.db");
    std::string mala = empresaV11("B mala.db");
    // This company lacks the table of the step: the statement would reach the template.
    conecta(mala)->Execute("DROP TABLE Terceros");
    ASSERT_EQ(valor(mala, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Terceros'").asInteger(), 0);
    auto antes = dumpFile(mala);
    std::string generalBytes = slurp(general());

    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    EXPECT_FALSE(a.ActualizaEmpresas());
    EXPECT_EQ(a.aEmpresas[0].estado, 2);
    EXPECT_EQ(a.aEmpresas[1].estado, 3);
    EXPECT_EQ(a.nEmpresas, 1);
    EXPECT_EQ(a.cEstado, "Proceso terminado con errores.");
    const std::string alerta = "Error al intentar ejecutar la sentencia ALTER TABLE Terceros ADD COLUMN Web "
                               "VARCHAR(40) DEFAULT '' en empresa " +
                               mala + "\r\n(Error SQLITE/8  attempt to write a readonly database: SQLITE:ALTER TABLE";
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, "warning");
    EXPECT_EQ(recorder.messages[0].text.rfind(alerta, 0), 0u) << recorder.messages[0].text;
    EXPECT_EQ(a.cError, recorder.messages[0].text + "\r\n");

    EXPECT_EQ(dumpFile(mala), antes);
    EXPECT_EQ(valor(pathToAnsi(defecto()), "SELECT COUNT(*) FROM pragma_table_info('Terceros') WHERE name = 'Web'")
                  .asInteger(),
              0);
    EXPECT_EQ(valor(buena, "SELECT Version FROM Config").asInteger(), TContaServicios::kDBVersion);
    EXPECT_EQ(slurp(general()), generalBytes);
    EXPECT_TRUE(fs::exists(defecto()));
    EXPECT_FALSE(fs::exists(bak("General.db")));
}

// The template's own steps on a file from before the cash-basis records
// carried the surcharge: each record gets its invoice's surcharge in
// proportion to its base, and a type paid in full exactly its surcharge.
TEST_F(Upgrade, CashBasisRecordsOfAnOlderFileGetTheSurchargeOfTheirInvoice) {
    fs::copy_file(general(), defecto());
    std::string vieja = pathToAnsi(nuevaEmpresa("Caja.db"));
    {
        auto ds = conecta(vieja);
        // A file of then: none of the rules the company file keeps now.
        for (const Row& r : ds->QueryArray("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                           "'Regla\\_%' ESCAPE '\\'"))
            ds->Execute("DROP TRIGGER " + quoteIdentifier(r[0].asText()));
        ds->Execute("ALTER TABLE CriterioCaja DROP COLUMN RecPago");
        ds->Execute("UPDATE Config SET Version = 14");
        ds->Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, CodIva1, Base1, Iva1, Rec1, CodIva2, Base2, Iva2, "
                    "Rec2, CriterioCaja) VALUES "
                    "(1, 'R', '2024-01-10', 11, 1000, 210, 52, 0, 0, 0, 0, 1), "
                    "(2, 'R', '2024-01-10', 11, 1000, 210, 52, 1, 100, 21, 0, 1), "
                    "(3, 'R', '2024-01-10', 11, -100, -21, -5.20, 0, 0, 0, 0, 1)");
        ds->Execute("INSERT INTO CriterioCaja (AsientoFac, CodIvaID, FecPago, BasePago, IvaPago) VALUES "
                    "(1, 11, '2024-02-01', 333.33, 70), (1, 11, '2024-03-01', 333.33, 70), "
                    "(1, 11, '2024-04-01', 333.34, 70), (2, 11, '2024-02-01', 500, 105), "
                    "(2, 1, '2024-02-01', 50, 10.50), (3, 11, '2024-02-01', -100, -21)");
        ds->Disconnect();
    }
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(valor(vieja, "SELECT Version FROM Config").asInteger(), TContaServicios::kDBVersion);
    std::vector<std::string> recargos;
    for (const Row& r : filas(vieja, "SELECT printf('%.2f', RecPago) FROM CriterioCaja ORDER BY CriterioCajaID"))
        recargos.push_back(r[0].asText());
    EXPECT_EQ(recargos, (std::vector<std::string>{"17.33", "17.33", "17.34", "26.00", "0.00", "-5.20"}));
}

TEST_F(Upgrade, ATemplateOfAnotherVersionStopsBeforeAnything) {
    plantilla({{12, "", kPaso12}, {TContaServicios::kDBVersion + 1, "", ""}});
    std::string vieja = empresaV11("Vieja.db");
    auto antes = dumpFile(vieja);
    std::string generalBytes = slurp(general());
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    EXPECT_FALSE(a.ActualizaEmpresas());
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, "stop");
    EXPECT_EQ(recorder.messages[0].text,
              "No coinciden la versi\xF3n de BD de Tallyra con la de su actualizador. Imposible continuar.");
    EXPECT_EQ(dumpFile(vieja), antes);
    EXPECT_EQ(slurp(general()), generalBytes);
    EXPECT_FALSE(fs::exists(ansiToPath(bak("Vieja.db"))));
    // Nor does it replace the general database when no company needs the upgrade.
    EXPECT_FALSE(a.ActualizaGeneral());
    EXPECT_EQ(slurp(general()), generalBytes);
}

TEST_F(Upgrade, TheTemplatesOwnStepsBringACompanyOfTheVersionBeforeToItsSchema) {
    // The delivered template, its steps as they are.
    fs::copy_file(general(), defecto(), fs::copy_options::overwrite_existing);
    const std::string vieja = pathToAnsi(nuevaEmpresa("Vieja.db"));
    {
        // What the version before knew of the journal and the closes: no
        // rules of the books kept by the file either.
        auto ds = conecta(vieja);
        for (const Row& r : ds->QueryArray("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'Regla%'"))
            ds->Execute("DROP TRIGGER \"" + r[0].asText() + "\"");
        ds->Execute("DROP INDEX Apuntes_PunteoAsiento");
        ds->Execute("DROP INDEX Apuntes_Extracto");
        ds->Execute("ALTER TABLE Apuntes DROP COLUMN PunteoAsiento");
        ds->Execute("DROP TABLE Cierres");
        ds->Execute("UPDATE Config SET Version = ?", {Value::integer(13)});
        ds->Disconnect();
    }
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_EQ(a.aEmpresas.size(), 1u);
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(valor(vieja, "SELECT Version FROM Config").asInteger(), kVersion);
    for (const char* t : {"Apuntes", "Cierres"})
        EXPECT_EQ(filas(vieja, std::string("SELECT name, type FROM pragma_table_info('") + t + "')"),
                  filas(pathToAnsi(general()), std::string("SELECT name, type FROM pragma_table_info('") + t + "')"))
            << t;
    for (const char* i : {"Apuntes_PunteoAsiento", "Apuntes_Extracto"})
        EXPECT_EQ(filas(vieja, std::string("SELECT seqno, name FROM pragma_index_info('") + i + "')"),
                  filas(pathToAnsi(general()), std::string("SELECT seqno, name FROM pragma_index_info('") + i + "')"))
            << i;
    // The copy kept first holds the books: its owner's alone.
    EXPECT_EQ(fs::status(ansiToPath(bak("Vieja.db"))).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A file of a version whose pages offered journals 1 to 9 without them
// being in the catalogue: every journal its lines and settings name comes
// into the catalogue, and its entries save again.
TEST_F(Upgrade, TheJournalsAnOlderFileUsesJoinItsCatalogueAndItsEntriesSaveAgain) {
    fs::copy_file(general(), defecto(), fs::copy_options::overwrite_existing);
    const std::string vieja = pathToAnsi(nuevaEmpresa("Diarios.db"));
    {
        auto ds = conecta(vieja);
        ds->Execute("UPDATE Config SET Version = 20, Periodo = 2024, DiarioFacEmi = '3', DiarioFacRec = '1', "
                    "DiarioEfeComCob = ' 2 ', DiarioEfeComPag = ''");
        // The amortization journal lost too (a table brought from elsewhere).
        ds->Execute("DELETE FROM Diarios WHERE Codigo = 'M'");
        ds->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000001', 'Banco', 'D'), "
                    "('7000000001', 'Ventas', 'H'), ('6810000001', 'Amortizacion', 'D'), "
                    "('2810000001', 'Amort. acumulada', 'H')");
        const char* const lineas[][4] = {{"1", "2", "5720000001", "D"}, {"1", "2", "7000000001", "H"},
                                         {"2", "7", "5720000001", "D"}, {"2", "7", "7000000001", "H"},
                                         {"3", "M", "6810000001", "D"}, {"3", "M", "2810000001", "H"}};
        for (const auto& l : lineas)
            ds->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) "
                        "VALUES (?, ?, '2024-03-01', ?, 'Anterior', ?, 100)",
                        {Value::integer(std::stoi(l[0])), Value::text(l[1]), Value::text(l[2]), Value::text(l[3])});
        ds->Disconnect();
    }
    // Saved again before the upgrade, the entry is refused.
    const auto grabaDeNuevo = [&](std::int64_t asiento) {
        Servicios s;
        EXPECT_TRUE(s.abre(ansiToPath(vieja)));
        auto a = s.CargaAsiento(asiento);
        EXPECT_FALSE(a->lError) << a->cError;
        for (Value& l : a->aApuntes.items()) l.items()[linea::DESCRIP] = Value::text("Cambiado");
        const bool ok = a->GrabaAsiento();
        const std::string error = a->cError;
        a.reset();
        s.cierra();
        return ok ? std::string() : error;
    };
    EXPECT_NE(grabaDeNuevo(1).find("Diario inexistente: 2"), std::string::npos);

    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(valor(vieja, "SELECT Version FROM Config").asInteger(), kVersion);
    std::vector<std::string> diarios;
    for (const Row& r : filas(vieja, "SELECT Codigo || '|' || Nombre || '|' || Sistema FROM Diarios ORDER BY Codigo"))
        diarios.push_back(r[0].asText());
    EXPECT_EQ(diarios, (std::vector<std::string>{"1|General|0", "2|Diario 2|0", "3|Diario 3|0", "7|Diario 7|0",
                                                 "A|Apertura|1", "C|Cierre|1", "M|Amortizaciones|1",
                                                 "R|Regularizaci\xF3n|1"}));
    for (std::int64_t asiento : {1, 2}) EXPECT_EQ(grabaDeNuevo(asiento), "") << asiento;
    EXPECT_EQ(valor(vieja, "SELECT Concepto FROM Apuntes WHERE Asiento = 1 AND Tipo = 'D'").asText(), "Cambiado");
}

// A file of the version before what the books use: it had none of those
// rules, and a label its entries carry that its catalogue lacks (a rename
// or a restore of that version). The upgrade adds the label to the
// catalogue, so that the entry saves again, and brings the rules: the label
// and a used VAT type are kept from then on.
TEST_F(Upgrade, TheLabelsAnOlderFileUsesJoinItsCatalogueAndItsRulesHoldAfterwards) {
    fs::copy_file(general(), defecto(), fs::copy_options::overwrite_existing);
    const std::string vieja = pathToAnsi(nuevaEmpresa("Etiquetas.db"));
    {
        auto ds = conecta(vieja);
        for (const Row& r : ds->QueryArray("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                           "'Regla\\_%' ESCAPE '\\'"))
            ds->Execute("DROP TRIGGER \"" + r[0].asText() + "\"");
        ds->Execute("UPDATE Config SET Version = 25, Periodo = 2024");
        ds->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Etiquetas) VALUES "
                    "(1, '1', '2024-03-01', '5720000000', 'Anterior', 'D', 100, 1), "
                    "(1, '1', '2024-03-01', '7000000000', 'Anterior', 'H', 100, 1)");
        ds->Execute("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (1, 'PERDIDA')");
        ds->Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, CodIva1) VALUES (1, 'R', '2024-03-01', 2)");
        ds->Disconnect();
    }
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(valor(vieja, "SELECT Version FROM Config").asInteger(), kVersion);
    EXPECT_EQ(valor(vieja, "SELECT count(*) FROM Etiquetas WHERE Nombre = 'PERDIDA'").asInteger(), 1);
    Servicios s;
    ASSERT_TRUE(s.abre(ansiToPath(vieja)));
    auto asiento = s.CargaAsiento(1);
    EXPECT_TRUE(asiento->GrabaAsiento()) << asiento->cError;
    asiento.reset();
    EXPECT_EQ(s.GetDSEmpresa()->QueryValue("SELECT Etiqueta FROM ApuntesEtiquetas WHERE Asiento = 1").asText(), "PERDIDA");
    for (const char* sql : {"DELETE FROM Etiquetas WHERE Nombre = 'PERDIDA'", "UPDATE TiposIva SET Iva = 21 WHERE Codigo = 2"})
        EXPECT_THROW(s.GetDSEmpresa()->Execute(sql), RuntimeError) << sql;
    s.GetDSEmpresa()->ClearErrors();
    s.cierra();
}

TEST_F(Upgrade, WithNothingToUpgradeTheTemplateReplacesGeneralAfterItsCopy) {
    plantillaEstandar();
    nuevaEmpresa("Al dia.db");
    std::string plantillaBytes = slurp(defecto()), generalBytes = slurp(general());
    Actualizacion a(*srv);
    a.cError = "Proceso interrumpido por el usuario";
    ASSERT_TRUE(a.ControlEmpresas());
    EXPECT_TRUE(a.aEmpresas.empty());
    EXPECT_TRUE(a.ActualizaGeneral());
    EXPECT_TRUE(a.cError.empty());
    EXPECT_EQ(slurp(general()), plantillaBytes);
    EXPECT_EQ(slurp(bak("General.db")), generalBytes);
    EXPECT_FALSE(fs::exists(defecto()));
    EXPECT_TRUE(srv->oDSGeneral()->lConnected());

    // A backup that cannot be written keeps General.db where it is.
    plantillaEstandar();
    fs::remove_all(ansiToPath(carpetaRespaldo(srv->cDataDir(), a.dia)));
    std::ofstream(ansiToPath(carpetaRespaldo(srv->cDataDir(), a.dia)).parent_path()) << "un fichero";
    generalBytes = slurp(general());
    EXPECT_FALSE(a.ActualizaGeneral());
    EXPECT_EQ(recorder.last(), "No se pudo realizar copia de respaldo del fichero General.db");
    EXPECT_EQ(a.cError, "No se pudo realizar copia de respaldo del fichero General.db\r\n");
    EXPECT_EQ(a.cEstado, "Proceso terminado con errores.");
    EXPECT_EQ(slurp(general()), generalBytes);
    EXPECT_TRUE(fs::exists(defecto()));
}

// The disk fills before the first company's copy, or once the companies are
// upgraded, before General.db's copy: the step that fails is told, the
// upgrade ends there as a failure, and General.db and the template stay.
TEST_F(Upgrade, AnUpgradeOnADiskThatFillsIsToldAsAFailureAndEndsThere) {
    struct Caso {
        const char* que;
        bool trasLasEmpresas;
        int estado;           // the company's, at the end
        std::string motivo;   // cError begins so
    };
    const std::vector<Caso> casos = {
        {"before the companies", false, 3, "Error al hacer copia de seguridad de "},
        {"after the companies", true, 2, "No se pudo realizar copia de respaldo del fichero General.db\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        plantillaEstandar();
        fs::remove_all(ansiToPath(carpetaRespaldo(srv->cDataDir(), sqlcond::today())));
        const std::string vieja = empresaV11("Vieja.db");
        const std::string plantillaBytes = slurp(defecto()), generalBytes = slurp(general());
        recorder.messages.clear();
        Actualizacion a(*srv);
        ASSERT_TRUE(a.ControlEmpresas());
        ASSERT_EQ(a.aEmpresas.size(), 1u);
        if (c.trasLasEmpresas)
            a.OnEmpresa = [](std::size_t) { startFileFaults({FileOp::Write, 1, true}); };
        else
            startFileFaults({FileOp::Write, 1, true});
        const bool hecho = a.ActualizaEmpresas();
        stopFileFaults();
        EXPECT_FALSE(hecho);
        EXPECT_EQ(a.cEstado, "Proceso terminado con errores.");
        EXPECT_EQ(a.cError.rfind(c.motivo, 0), 0u) << a.cError;
        EXPECT_EQ(a.aEmpresas[0].estado, c.estado);
        EXPECT_FALSE(a.lWorking);
        if (c.trasLasEmpresas) {
            ASSERT_FALSE(recorder.messages.empty());
            EXPECT_EQ(recorder.messages.back().kind, "warning");
            EXPECT_EQ(recorder.last(), "No se pudo realizar copia de respaldo del fichero General.db");
        }
        EXPECT_EQ(slurp(general()), generalBytes);
        EXPECT_EQ(slurp(defecto()), plantillaBytes);
        EXPECT_FALSE(fs::exists(ansiToPath(bak("General.db"))));
        EXPECT_TRUE(srv->oDSGeneral()->lConnected());
        fs::remove(ansiToPath(vieja));
    }
    // Nothing to upgrade, and the disk full: General.db stays, and it is told.
    plantillaEstandar();
    const std::string generalBytes = slurp(general());
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    startFileFaults({FileOp::Write, 1, true});
    const bool hecho = a.ActualizaGeneral();
    stopFileFaults();
    EXPECT_FALSE(hecho);
    EXPECT_EQ(a.cEstado, "Proceso terminado con errores.");
    EXPECT_EQ(slurp(general()), generalBytes);
    EXPECT_TRUE(fs::exists(defecto()));
}

// Another copy of the program in a process of its own: with the data
// services connected it holds General.db; or it holds one company as the
// program does (in the log's mode). It says "L" on its pipe once it holds
// it, and ends when the pipe closes.
TEST(OtraCopia, Sostiene) {
    const char* raiz = std::getenv("TALLYRA_TEST_OTRA_RAIZ");
    if (!raiz) GTEST_SKIP() << "runs only as a child of the upgrade tests with another copy of the program";
    setDataRoot(raiz);
    const int fd = std::atoi(std::getenv("TALLYRA_TEST_OTRA_FD"));
    const std::string empresa = std::getenv("TALLYRA_TEST_OTRA_EMPRESA");
    ScopedRecordingInteraction callada;
    TSqliteContaServicios srv;
    srv.lShowErrors = false;
    std::unique_ptr<TMyDataSource> ds;
    if (empresa.empty()) {
        if (!srv.Conectar()) _exit(2);
    } else {
        ds = srv.NuevaConexion(empresa);
        if (!ds->Connect() || !ds->UseWriteAheadLog() || ds->QueryValue("SELECT COUNT(*) FROM Config").asInteger() != 1)
            _exit(2);
    }
    if (::write(fd, "L", 1) != 1) _exit(3);
    char c = 0;
    while (::read(fd, &c, 1) == 1) {
    }
    _exit(0);
}

class OtraCopiaDelPrograma {
public:
    OtraCopiaDelPrograma(const fs::path& raiz, const std::string& empresa) {
        int par[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) return;
        fd_ = par[0];
        pid_ = spawnChildTest("OtraCopia.Sostiene", {{"TALLYRA_TEST_OTRA_RAIZ", raiz.string()},
                                                     {"TALLYRA_TEST_OTRA_EMPRESA", empresa},
                                                     {"TALLYRA_TEST_OTRA_FD", std::to_string(par[1])}},
                               par[1]);
        ::close(par[1]);
        pollfd p{fd_, POLLIN, 0};
        char c = 0;
        lista = ::poll(&p, 1, 120000) == 1 && ::read(fd_, &c, 1) == 1 && c == 'L';
    }
    ~OtraCopiaDelPrograma() { termina(); }
    void termina() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (pid_ > 0) waitChild(pid_);
        pid_ = -1;
    }
    bool lista = false;

private:
    int fd_ = -1;
    pid_t pid_ = -1;
};

TEST_F(Upgrade, AnotherCopyOfTheProgramHoldingGeneralOrACompanyIsSaidAndNothingIsReplaced) {
    plantillaEstandar();
    const std::string vieja = empresaV11("Vieja.db");
    const std::string plantillaBytes = slurp(defecto()), generalBytes = slurp(general());
    // A second holder in this run counts as well; this run's own connection does not.
    EXPECT_FALSE(srv->GeneralEnUsoPorOtro());
    {
        TSqliteContaServicios otra;
        ASSERT_TRUE(otra.Conectar());
        EXPECT_TRUE(srv->GeneralEnUsoPorOtro());
        EXPECT_TRUE(otra.GeneralEnUsoPorOtro());
    }
    EXPECT_FALSE(srv->GeneralEnUsoPorOtro());
    {
        OtraCopiaDelPrograma otra(root.path(), "");
        ASSERT_TRUE(otra.lista);
        Actualizacion a(*srv);
        EXPECT_FALSE(a.ControlEmpresas());
        EXPECT_EQ(a.cEstado, msgGeneralEnUso() + ". Imposible continuar.");
        EXPECT_FALSE(a.ActualizaEmpresas());
        EXPECT_FALSE(a.ActualizaGeneral());
        EXPECT_EQ(a.cError, msgGeneralEnUso());
        EXPECT_EQ(valor(vieja, "SELECT Version FROM Config").asInteger(), 11);
        EXPECT_EQ(slurp(general()), generalBytes);
        EXPECT_EQ(slurp(defecto()), plantillaBytes);
        // Disconnected, as it is while General.db is replaced: still held.
        srv->DesConectar();
        EXPECT_TRUE(srv->GeneralEnUsoPorOtro());
        srv->Conectar();
    }
    {
        OtraCopiaDelPrograma otra(root.path(), vieja);
        ASSERT_TRUE(otra.lista);
        Actualizacion a(*srv);
        ASSERT_TRUE(a.ControlEmpresas()) << a.cEstado;
        EXPECT_FALSE(a.ActualizaEmpresas());
        EXPECT_EQ(a.aEmpresas[0].estado, 3);
        EXPECT_EQ(a.cError, "Error al hacer copia de seguridad de " + vieja + ": " + msgEmpresaOcupada() + "\r\n");
        EXPECT_EQ(a.cEstado, "Proceso terminado con errores.");
        EXPECT_EQ(slurp(general()), generalBytes);
    }
    // Once the other copy has gone, the upgrade goes through.
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(valor(vieja, "SELECT Version FROM Config").asInteger(), TContaServicios::kDBVersion);
    EXPECT_EQ(slurp(general()), plantillaBytes);
}

// A file whose closes were made before they were recorded: each close (its
// closing entry on 31 December of a year before the open one) gets its
// Cierres row, so the year is closed and its undo takes away its two entries.
TEST_F(Upgrade, ClosesMadeBeforeTheyWereRecordedCloseTheirYears) {
    fs::copy_file(general(), defecto(), fs::copy_options::overwrite_existing);
    const std::string vieja = pathToAnsi(nuevaEmpresa("Cierres.db"));
    {
        auto ds = conecta(vieja);
        for (const Row& r : ds->QueryArray("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                           "'Regla\\_%' ESCAPE '\\'"))
            ds->Execute("DROP TRIGGER " + quoteIdentifier(r[0].asText()));
        ds->Execute("UPDATE Config SET Version = 22, Periodo = 2024");
        // 2022 closed and reopened (its Cierres row kept), 2023 closed long ago.
        ds->Execute("INSERT INTO Cierres (Periodo, AsientoCierre, AsientoApertura) VALUES (2022, 3, 4)");
        const char* const lineas[][4] = {{"1", "1", "2023-03-01", "D"}, {"1", "1", "2023-03-01", "H"},
                                         {"5", "C", "2023-12-31", "H"}, {"5", "C", "2023-12-31", "D"},
                                         {"6", "A", "2024-01-01", "D"}, {"6", "A", "2024-01-01", "H"}};
        for (const auto& l : lineas)
            ds->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) "
                        "VALUES (?, ?, ?, '5720000000', 'Anterior', ?, 100)",
                        {Value::integer(std::stoi(l[0])), Value::text(l[1]), Value::text(l[2]), Value::text(l[3])});
        ds->Disconnect();
    }
    Actualizacion a(*srv);
    ASSERT_TRUE(a.ControlEmpresas());
    ASSERT_TRUE(a.ActualizaEmpresas()) << a.cError;
    EXPECT_EQ(valor(vieja, "SELECT Version FROM Config").asInteger(), kVersion);
    EXPECT_EQ(filas(vieja, "SELECT Periodo, AsientoCierre, AsientoApertura FROM Cierres ORDER BY Periodo"),
              (Rows{{Value::integer(2022), Value::integer(3), Value::integer(4)},
                    {Value::integer(2023), Value::integer(5), Value::integer(6)}}));
    auto ds = conecta(vieja);
    EXPECT_THROW(ds->Execute("DELETE FROM Apuntes WHERE Asiento = 1"), RuntimeError);
    ds->Disconnect();
    Servicios s;
    ASSERT_TRUE(s.abre(ansiToPath(vieja)));
    s.lShowErrors = false;
    ASSERT_TRUE(s.AnulaCierre()) << s.cErrorMsg;
    EXPECT_EQ(s.Periodo(), 2023);
    EXPECT_EQ(s.empresa().QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Diario IN ('A', 'C')").asInteger(), 0);
    s.cierra();
}

TEST_F(Upgrade, StatementsAreCutWhereSQLiteSaysTheyEnd) {
    EXPECT_EQ(sentenciasSql(kPaso12),
              (std::vector<std::string>{"ALTER TABLE Terceros ADD COLUMN Web VARCHAR(40) DEFAULT ''",
                                        "UPDATE Terceros SET Web = 'sin web; pendiente' WHERE Web = ''"}));
    EXPECT_EQ(sentenciasSql(kTriggerDosSentencias).size(), 1u);
    EXPECT_EQ(sentenciasSql(" ; ;\r\n"), std::vector<std::string>{});
    EXPECT_EQ(sentenciasSql("DELETE FROM A; DELETE FROM B"),
              (std::vector<std::string>{"DELETE FROM A", "DELETE FROM B"}));
}

TEST_F(Upgrade, GetDirsListsEveryFolderBelowDepthFirst) {
    fs::path base = root.path() / "arbol";
    for (const char* d : {"b/b1", "a/a2", "a/a1/x", ".oculta/dentro"}) fs::create_directories(base / d);
    std::ofstream(base / "a" / "fichero.prg") << "*";
    fs::create_directory_symlink(base / "b", base / "enlace");
    std::vector<std::string> esperado;
    for (const char* d : {"a", "a/a1", "a/a1/x", "a/a2", "b", "b/b1"}) esperado.push_back(pathToAnsi(base / d));
    EXPECT_EQ(GETDIRS(pathToAnsi(base)), esperado);
    EXPECT_TRUE(GETDIRS(pathToAnsi(base / "no existe")).empty());
}

TEST_F(Upgrade, ThePerUserFolderGetsANewerTemplateAsDefectoAndTheWizardRuns) {
    // A delivered template folder of its own, newer than the data root's General.db.
    TempDir entregado;
    fs::path plantillas = entregado.path() / "template";
    fs::create_directories(plantillas);
    fs::copy_file(root.path() / installation::kSettingsFileName, plantillas / installation::kSettingsFileName);
    fs::copy_file(general(), plantillas / "General.db");
    fs::create_directories(entregado.path() / "Procesos" / "Bancos");
    std::ofstream(entregado.path() / "Procesos" / "Bancos" / "regla.prg") << "RETURN .T.";
    std::ofstream(entregado.path() / "Procesos" / "Bancos" / "mia.prg") << "RETURN .F.";
    fs::last_write_time(general(), fs::last_write_time(plantillas / "General.db") - std::chrono::hours(24));
    setDeliveredDir(entregado.path());
    srv->lUseAppData = true;
    // The user's own process of that name is kept.
    fs::create_directories(root.path() / "Procesos" / "Bancos");
    std::ofstream(root.path() / "Procesos" / "Bancos" / "mia.prg") << "* mia";

    int wizards = 0;
    std::string msg;
    EXPECT_FALSE(CHECKACTUALIZA(*srv, msg, [&](std::string& m) {
        ++wizards;
        m = "abortado";
        return false;
    }));
    setDeliveredDir({});
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(slurp(defecto()), slurp(plantillas / "General.db"));
    EXPECT_EQ(slurp(root.path() / "Procesos" / "Bancos" / "regla.prg"), "RETURN .T.");
    EXPECT_EQ(slurp(root.path() / "Procesos" / "Bancos" / "mia.prg"), "* mia");
}

}  // namespace
}  // namespace tallyra::test
