// The data-services object: its error text, the write pattern, the guarded
// members under a script's read, the company data with and without a company,
// and the schema-version check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/date.h"
#include "core/errorblock.h"
#include "core/interaction.h"
#include "core/text.h"
#include "services/scriptcontext.h"
#include "services/sqlitecontaservicios.h"
#include "services_fixture.h"
#include "test_support/files.h"

using namespace tallyra;

namespace {

// Fixture over test::CompanyFileTest, whose srv, root, password() and db() the tests use; it adds
// a row counter and a recording interaction so every message shown to the user can be counted and
// compared.
class ServiciosTest : public test::CompanyFileTest {
protected:
    // Reads the first column of the first row as an integer; the tests use it with SELECT COUNT(*)
    // to see what a commit or rollback left behind.
    std::int64_t count(std::string_view sql) { return db().QueryValue(sql).asInteger(); }

    // Each test gets a new fixture object, so the recorded message list starts empty in every test
    // and assertions like size() == 1 count only that test's messages.
    ScopedRecordingInteraction ui;
};

// Composed error texts put two of these after the title line and between the caller's text and the
// error detail.
const std::string kCrLf = "\r\n";

}  // namespace

// ShowError builds the user text from the title and the connection's pending errors, writes the
// database detail to Error.log, and empties the list.
TEST_F(ServiciosTest, ShowErrorComposesTheConnectionsLastErrorOnce) {
    const std::string sql = "DELETE FROM NoSuchTable WHERE Asiento = 7";
    // The failed Execute throws and also leaves its error on the connection's list, which is what
    // ShowError reads next.
    EXPECT_THROW(srv.empresa().Execute(sql), RuntimeError);
    srv.ShowError("Borrado del asiento");
    // A person reads Spanish and the operation; the database's own words
    // and code are in the error log.
    const std::string expected = ansi(u8"Error en Tallyra: Borrado del asiento") + kCrLf + kCrLf +
                                 ansi(u8"La base de datos no pudo realizar la operación: ") + sql;
    EXPECT_EQ(srv.cErrorMsg, expected);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), expected);
    // Read back through fromUtf8 because the expected fragments are built with ansi(), the same
    // encoding as cErrorMsg.
    const std::string log = fromUtf8(slurp(root.path() / "Error.log"));
    EXPECT_NE(log.find(ansi(u8"Operación: SQLITE:") + sql), std::string::npos) << log;
    EXPECT_NE(log.find("Mensaje: no such table: NoSuchTable"), std::string::npos) << log;
    EXPECT_NE(log.find(ansi(u8"Código de error: 1")), std::string::npos) << log;

    // The list was emptied: a second call shows the title line only.
    srv.ShowError("Borrado del asiento");
    // The list was already consumed by the first call, so only the title and its two separators
    // remain.
    EXPECT_EQ(srv.cErrorMsg, ansi(u8"Error en Tallyra: Borrado del asiento") + kCrLf + kCrLf);

    // The default title, a text of the caller's, an error object, and no display.
    srv.lShowErrors = false;
    // An error object is formatted as "Error SUBSYSTEM/CODE  description: operation", here
    // BASE/1004.
    ErrorInfo e;
    e.subSystem = "BASE";
    e.subCode = 1004;
    e.description = "No exported method";
    e.operation = "FOO";
    // An empty title falls back to "Operación con la base de datos"; the caller's text comes
    // before the error object's line.
    srv.ShowError("", "Texto propio", &e);
    EXPECT_EQ(srv.cErrorMsg, ansi(u8"Error en Tallyra: Operación con la base de datos") + kCrLf + kCrLf +
                                 "Texto propio" + kCrLf + kCrLf + "Error BASE/1004  No exported method: FOO");
    // Still two: the first two calls displayed, and this one only set cErrorMsg because
    // lShowErrors was turned off.
    EXPECT_EQ(ui.messages.size(), 2u);
}

// The shown statement is cut for the user, while the log keeps a longer cut.
TEST_F(ServiciosTest, ShowErrorCutsALongStatement) {
    std::string sql = "SELECT * FROM NoSuchTable WHERE Nombre = '" + std::string(5000, 'x') + "'";
    EXPECT_THROW(srv.empresa().Execute(sql), RuntimeError);
    srv.ShowError("Consulta");
    const std::string head = ansi(u8"Error en Tallyra: Consulta") + kCrLf + kCrLf +
                             ansi(u8"La base de datos no pudo realizar la operación: ");
    // rfind with position 0 is a prefix test: it finds the head only at the start of cErrorMsg.
    ASSERT_EQ(srv.cErrorMsg.rfind(head, 0), 0u);
    // The statement here is 42 + 5000 + 1 = 5043 characters; the user sees its first 300 followed
    // by "...".
    EXPECT_EQ(srv.cErrorMsg.substr(head.size()), sql.substr(0, 300) + "...");
    // The log keeps the statement as the connection recorded it: 4096 characters.
    const std::string log = slurp(root.path() / "Error.log");
    EXPECT_NE(log.find(sql.substr(0, 4096) + "..."), std::string::npos);
}

// A second TContaServicios opens its own connection to the same company file and holds the write
// lock while srv tries to write.
TEST_F(ServiciosTest, ABusyCompanyIsToldInOneSpanishSentence) {
    // Another program holds the file for writing.
    TSqliteContaServicios otro;
    auto ds = otro.NuevaConexion(pathToAnsi(root.path() / "Data" / "Empresa.db"));
    ASSERT_TRUE(ds->Connect());
    // BEGIN EXCLUSIVE keeps the file locked until the ROLLBACK below, so the write attempt in
    // between meets the lock.
    ASSERT_TRUE(ds->Execute("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(srv.Escribe("Alta de etiquetas", true, [&](TMyDataSource& d) {
        return d.Execute("INSERT INTO Etiquetas (Nombre) VALUES ('UNO')");
    }));
    // The lock is dropped only after Escribe has returned, so the failure seen was caused by it.
    ds->Execute("ROLLBACK");
    ds->Disconnect();
    ASSERT_EQ(ui.messages.size(), 1u);
    // The user is shown msgEmpresaOcupada() under the title instead of the database's own text.
    EXPECT_EQ(ui.last(), ansi(u8"Error en Tallyra: Alta de etiquetas") + kCrLf + kCrLf + msgEmpresaOcupada());
    const std::string log = slurp(root.path() / "Error.log");
    // The log names BEGIN IMMEDIATE, the statement with which Escribe opens its transaction and
    // which met the lock.
    EXPECT_NE(log.find("SQLITE:BEGIN IMMEDIATE"), std::string::npos) << log;
}

TEST_F(ServiciosTest, AFileThatCannotServeIsToldWhyInSpanish) {
    namespace fs = std::filesystem;
    const fs::path basura = root.path() / "Data" / "Basura.db";
    // 4096 bytes of 'x' make a file that exists but holds no database.
    std::ofstream(basura, std::ios::binary) << std::string(4096, 'x');
    struct Caso {
        const char* nombre;
        fs::path fichero;
        std::string esperado;
    };
    const std::string base = ansi(u8"La base de datos no pudo realizar la operación");
    // A missing folder fails at opening and names that operation; the junk file opens, and its
    // first query fails with the cause and the statement.
    const Caso casos[] = {
        {"a folder that does not exist", root.path() / "NoHay" / "Empresa.db",
         base + " (no se pudo abrir el fichero): abrir la base de datos"},
        {"a file that is not a database", basura,
         base + ansi(u8" (el fichero está dañado o no es una base de datos del programa): ") +
             "SELECT COUNT(*) FROM sqlite_master"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto ds = srv.NuevaConexion(pathToAnsi(c.fichero));
        try {
            // Connect may succeed on the junk file; the query then throws, which is caught so the
            // error list can be checked.
            if (ds->Connect()) ds->QueryValue("SELECT COUNT(*) FROM sqlite_master");
        } catch (const RuntimeError&) {
        }
        ASSERT_FALSE(ds->aErrors().empty());
        EXPECT_EQ(connectionErrorText(ds.get()), c.esperado);
    }
}

TEST_F(ServiciosTest, TheErrorLogKeepsEachShownFailureOnceAndStaysBounded) {
    const std::filesystem::path fichero = root.path() / "Error.log";
    // Counts the "Error de base de datos" marker, which appears once per logged record.
    auto registros = [&] {
        const std::string log = slurp(fichero);
        std::size_t n = 0;
        for (std::size_t i = log.find("Error de base de datos"); i != std::string::npos;
             i = log.find("Error de base de datos", i + 1))
            ++n;
        return n;
    };
    auto falla = [&](const std::string& sql) {
        EXPECT_THROW(srv.empresa().Execute(sql), RuntimeError);
    };

    // A report the error handler left stays; a failure shown twice is one record.
    std::ofstream(fichero, std::ios::binary) << "Registro anterior\r\n";
    falla("SELECT * FROM Primera");
    const std::string texto = connectionErrorText(&srv.empresa());
    // Asking twice for the text gives the same answer, so composing the text neither consumes the
    // errors nor logs them.
    EXPECT_EQ(connectionErrorText(&srv.empresa()), texto);
    srv.ShowError("Consulta");
    EXPECT_EQ(registros(), 1u);
    // The line written before the failures is still at the very start, so records are appended
    // after existing content.
    EXPECT_EQ(slurp(fichero).rfind("Registro anterior\r\n", 0), 0u);
    falla("SELECT * FROM Segunda");
    srv.ShowError("Consulta");
    EXPECT_EQ(registros(), 2u);
    EXPECT_NE(slurp(fichero).find("no such table: Segunda"), std::string::npos);

    // A log that was never sent and grew past its bound starts over.
    std::ofstream(fichero, std::ios::binary | std::ios::trunc) << std::string(2 << 20, 'x');
    // The log was 2 << 20 = 2,097,152 bytes; after this failure is shown it is rewritten with only
    // the new record, under 1000 bytes.
    falla("SELECT * FROM Tercera");
    srv.ShowError("Consulta");
    const std::string log = slurp(fichero);
    EXPECT_LT(log.size(), 1000u);
    EXPECT_EQ(log.find('x'), std::string::npos) << log;
    EXPECT_NE(log.find("no such table: Tercera"), std::string::npos) << log;
}

TEST_F(ServiciosTest, WritePatternCommitsOrRollsBackAndReports) {
    const char* insert = "INSERT INTO Etiquetas (Nombre) VALUES (?)";
    // With true, Escribe opens and ends its own transaction, and the body's boolean decides
    // whether it commits.
    EXPECT_TRUE(srv.Escribe("Alta", true, [&](TMyDataSource& ds) {
        return ds.Execute(insert, Params{Value::text("UNO")});
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    EXPECT_TRUE(ui.messages.empty());

    // A failing statement after a good one: nothing stays, the error is shown.
    EXPECT_FALSE(srv.Escribe("Alta de etiquetas", true, [&](TMyDataSource& ds) {
        // DOS goes in, then UNO repeats the row already stored and fails, so the rollback also
        // removes DOS and the count stays 1.
        ds.Execute(insert, Params{Value::text("DOS")});
        return ds.Execute(insert, Params{Value::text("UNO")});
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), ansi(u8"Error en Tallyra: Alta de etiquetas") + kCrLf + kCrLf +
                             ansi(u8"La base de datos no pudo realizar la operación (un dato repetido, que falta o "
                                  u8"que no corresponde): ") +
                             insert);
    // Once reported, the failure's errors are removed from the connection's list.
    EXPECT_TRUE(srv.empresa().aErrors().empty());

    // A body that refuses rolls back without a report.
    EXPECT_FALSE(srv.Escribe("Alta", true, [&](TMyDataSource& ds) {
        ds.Execute(insert, Params{Value::text("TRES")});
        // Returning false rolls back TRES without showing anything, so the message count stays 1.
        return false;
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    EXPECT_EQ(ui.messages.size(), 1u);

    // An error already handled by an error block is not reported again.
    EXPECT_FALSE(srv.Escribe("Alta", true, [&](TMyDataSource& ds) -> bool {
        ds.Execute(insert, Params{Value::text("CINCO")});
        // An ErrorBreak means an error block has already dealt with the error: CINCO is rolled
        // back and no second message appears.
        throw ErrorBreak(ErrorInfo{});
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    EXPECT_EQ(ui.messages.size(), 1u);

    // Joining the caller's transaction: no begin, commit or rollback of its own.
    srv.empresa().BeginTrans();
    EXPECT_TRUE(srv.Escribe("Alta", false, [&](TMyDataSource& ds) {
        return ds.Execute(insert, Params{Value::text("CUATRO")});
    }));
    // The second CUATRO repeats the first and fails; silencioso keeps it from being shown, leaving
    // the report to the caller.
    EXPECT_FALSE(srv.Escribe("Alta", false, [&](TMyDataSource& ds) {
        return ds.Execute(insert, Params{Value::text("CUATRO")});
    }, /*silencioso=*/true));
    EXPECT_EQ(ui.messages.size(), 1u);  // quiet: the caller reports
    // The caller's rollback removes the first CUATRO too, which shows Escribe committed nothing
    // itself.
    srv.empresa().RollBackTrans();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
}

TEST_F(ServiciosTest, ARuleOfTheBooksRefusesWithItsOwnSentence) {
    // A trigger composes the sentence from the row; the write is undone whole.
    db().Execute("CREATE TRIGGER Regla_Prueba BEFORE INSERT ON Etiquetas WHEN NEW.Nombre LIKE 'X%' BEGIN "
                 "SELECT rechaza('La etiqueta ' || NEW.Nombre || ' no se admite'); END");
    const char* insert = "INSERT INTO Etiquetas (Nombre) VALUES (?)";
    // UNO goes in, then the trigger refuses XDOS through rechaza(); the whole write is undone, so
    // the count is 0.
    EXPECT_FALSE(srv.Escribe("Alta de etiquetas", true, [&](TMyDataSource& ds) {
        ds.Execute(insert, Params{Value::text("UNO")});
        return ds.Execute(insert, Params{Value::text("XDOS")});
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The trigger's own sentence replaces the generic database text under the title.
    EXPECT_EQ(ui.last(), ansi(u8"Error en Tallyra: Alta de etiquetas") + kCrLf + kCrLf + "La etiqueta XDOS no se admite");
    // Inside the caller's transaction only the refused statement is undone.
    srv.empresa().BeginTrans();
    db().Execute(insert, Params{Value::text("UNO")});
    // Inside the caller's transaction only XTRES fails; UNO stays and is committed below.
    EXPECT_THROW(db().Execute(insert, Params{Value::text("XTRES")}), RuntimeError);
    ASSERT_FALSE(srv.empresa().aErrors().empty());
    // esRechazoDeRegla recognises the error raised through rechaza().
    EXPECT_TRUE(esRechazoDeRegla(srv.empresa().aErrors().back()));
    srv.empresa().ClearErrors();
    srv.empresa().CommitTrans();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    // A constraint a trigger raises is still an ordinary failure.
    db().Execute("CREATE TRIGGER Falla BEFORE INSERT ON Etiquetas BEGIN SELECT RAISE(ABORT, 'prueba'); END");
    // RAISE(ABORT) from a trigger is not a rule refusal, so it is handled as an ordinary failure.
    EXPECT_THROW(db().Execute(insert, Params{Value::text("CUATRO")}), RuntimeError);
    EXPECT_FALSE(esRechazoDeRegla(srv.empresa().aErrors().back()));
    srv.empresa().ClearErrors();
}

TEST_F(ServiciosTest, GuardedMembersAnswerNeutralValuesToAScriptOnly) {
    srv.setLoginName("ANA");
    srv.setLoginPassword("secreto");
    srv.setUserAdmin(true);
    srv.setUserReadOnly(false);
    srv.setUserSuper(true);
    srv.setUserNoExport(false);
    EXPECT_EQ(srv.cLoginName(), "ANA");
    EXPECT_EQ(srv.cLoginPassword(), "secreto");
    EXPECT_TRUE(srv.lUserAdmin());
    EXPECT_FALSE(srv.lUserReadOnly());
    EXPECT_EQ(srv.DBPassword(), password());
    EXPECT_EQ(srv.DBVersion(), TContaServicios::kDBVersion);
    EXPECT_NE(srv.GetDSEmpresa(), nullptr);
    {
        // While a ScriptCall is alive, the guarded getters answer neutral values: other login
        // data, no admin, read-only, no super user, no export, version 0 and no company data
        // source.
        ScriptCall script;
        EXPECT_NE(srv.cLoginName(), "ANA");
        EXPECT_NE(srv.cLoginPassword(), "secreto");
        EXPECT_FALSE(srv.lUserAdmin());
        EXPECT_TRUE(srv.lUserReadOnly());
        EXPECT_FALSE(srv.lUserSuper());
        EXPECT_TRUE(srv.lUserNoExport());
        EXPECT_NE(srv.DBPassword(), password());
        EXPECT_EQ(srv.DBVersion(), 0);
        EXPECT_EQ(srv.GetDSEmpresa(), nullptr);
    }
    // Once the scope ends, the real values come back.
    EXPECT_TRUE(srv.lUserSuper());
    EXPECT_NE(srv.GetDSEmpresa(), nullptr);
}

TEST_F(ServiciosTest, CompanyDataWithAndWithoutACompany) {
    // With FecRangoIni NULL, FechaMin below becomes 1 January of Periodo, 2023-01-01.
    srv.empresa().Execute(
        "UPDATE Config SET Nombre = 'ACME', Nif = 'B12345678', Periodo = 2023, FecRangoIni = NULL, "
        "FecRangoFin = '2023-06-30'");
    ASSERT_TRUE(srv.abre(root.path() / "Data" / "Empresa.db"));
    EXPECT_EQ(srv.Empresa(), "ACME");
    EXPECT_EQ(srv.Periodo(), 2023);
    // The header is "name (period)||Página: page"; a second argument replaces the period, as 2022
    // does below.
    EXPECT_EQ(srv.ReportHeader(3), ansi(u8"ACME (2023)||Página: 3"));
    EXPECT_EQ(srv.ReportHeader(1, 2022), ansi(u8"ACME (2022)||Página: 1"));
    EXPECT_EQ(srv.ReportFooter(), "* CIF: B12345678 *");
    EXPECT_EQ(srv.FechaMin(), dayNumber(2023, 1, 1));
    EXPECT_EQ(srv.FechaMax(), dayNumber(2023, 6, 30));
    // The range includes both ends: 2023-01-01 and 2023-06-30 are inside, and 2023-07-01 is not.
    EXPECT_TRUE(srv.FechaEnRango(dayNumber(2023, 1, 1)));
    EXPECT_TRUE(srv.FechaEnRango(dayNumber(2023, 6, 30)));
    EXPECT_FALSE(srv.FechaEnRango(dayNumber(2023, 7, 1)));
    EXPECT_TRUE(srv.EstaConectado());
    EXPECT_TRUE(srv.HayEmpresaActiva());
    EXPECT_EQ(srv.Fichero(), pathToAnsi(root.path() / "Data" / "Empresa.db"));

    // After closing, name and company name fall back to "Tallyra", the period to 0 and the text
    // fields to empty.
    srv.cierra();
    EXPECT_FALSE(srv.EstaConectado());
    EXPECT_FALSE(srv.HayEmpresaActiva());
    EXPECT_EQ(srv.Empresa(), "Tallyra");
    EXPECT_EQ(srv.RazonSocial(), "Tallyra");
    EXPECT_EQ(srv.Periodo(), 0);
    EXPECT_EQ(srv.Nif(), "");
    EXPECT_EQ(srv.Fichero(), "");
    EXPECT_EQ(srv.RegDevIva().asText(), "");
    EXPECT_EQ(srv.ReportFooter(), "* CIF:  *");
    // The data folder stays known after closing: root followed by "/Data/".
    EXPECT_EQ(srv.cDataDir(), pathToAnsi(root.path()) + "/Data/");
    // With no company open, Escribe answers false even though its body would succeed.
    EXPECT_FALSE(srv.Escribe("Alta", true, [](TMyDataSource&) { return true; }));
}

TEST_F(ServiciosTest, ACompanyOfAnotherSchemaVersionIsRefusedWithTheMessage) {
    EXPECT_TRUE(srv.CompruebaVersion(srv.empresa()));
    // Version 12 makes the check fail and show the incompatibility message under the title
    // "Apertura de empresa".
    srv.empresa().Execute("UPDATE Config SET Version = 12");
    EXPECT_FALSE(srv.CompruebaVersion(srv.empresa()));
    EXPECT_EQ(ui.last(), ansi(u8"Error en Tallyra: Apertura de empresa") + kCrLf + kCrLf +
                             ansi(u8"Esta versión de Tallyra es incompatible con la base datos de empresa"));
    // A Config without rows passes.
    srv.empresa().Execute("DELETE FROM Config");
    // With no Config row there is no version to compare, and the check passes.
    EXPECT_TRUE(srv.CompruebaVersion(srv.empresa()));
}

// The plain TContaServicios connects and has no next user; company operations return false or
// empty and show a message that the method should be overridden.
TEST(TContaServiciosBase, CompanyOperationsAskForTheVariant) {
    ScopedRecordingInteraction ui;
    TContaServicios base;
    EXPECT_TRUE(base.Conectar());
    EXPECT_EQ(base.GetSiguienteUsuario(), 0);
    EXPECT_FALSE(base.AbrirEmpresa("x.db"));
    EXPECT_EQ(ui.last(), ansi(u8"TContaServicios:AbrirEmpresa(). Este método debería estar sobrecargado"));
    EXPECT_EQ(base.EnvioEmpresa(), "");
    EXPECT_EQ(ui.last(), ansi(u8"TContaServicios:EnvioEmpresa(). Este método debería estar sobrecargado"));
}
