// The data-services object: its error text, the write pattern, the guarded
// members under a script's read, the company data with and without a company,
// and the schema-version check.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/errorblock.h"
#include "core/interaction.h"
#include "core/text.h"
#include "services/scriptcontext.h"
#include "services_fixture.h"

using namespace tallyra;

namespace {

class ServiciosTest : public test::CompanyFileTest {
protected:
    std::int64_t count(std::string_view sql) { return db().QueryValue(sql).asInteger(); }

    ScopedRecordingInteraction ui;
};

const std::string kCrLf = "\r\n";

}  // namespace

TEST_F(ServiciosTest, ShowErrorComposesTheConnectionsLastErrorOnce) {
    const std::string sql = "DELETE FROM NoSuchTable WHERE Asiento = 7";
    EXPECT_THROW(srv.empresa().Execute(sql), RuntimeError);
    srv.ShowError("Borrado del asiento");
    const std::string expected = ansi(u8"Error en Tallyra: Borrado del asiento") + kCrLf + kCrLf + "SQLITE:" + sql +
                                 kCrLf + "no such table: NoSuchTable [# 1]";
    EXPECT_EQ(srv.cErrorMsg, expected);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), expected);

    // The list was emptied: a second call shows the title line only.
    srv.ShowError("Borrado del asiento");
    EXPECT_EQ(srv.cErrorMsg, ansi(u8"Error en Tallyra: Borrado del asiento") + kCrLf + kCrLf);

    // The default title, a text of the caller's, an error object, and no display.
    srv.lShowErrors = false;
    ErrorInfo e;
    e.subSystem = "BASE";
    e.subCode = 1004;
    e.description = "No exported method";
    e.operation = "FOO";
    srv.ShowError("", "Texto propio", &e);
    EXPECT_EQ(srv.cErrorMsg, ansi(u8"Error en Tallyra: Operación con la base de datos") + kCrLf + kCrLf +
                                 "Texto propio" + kCrLf + kCrLf + "Error BASE/1004  No exported method: FOO");
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(ServiciosTest, ShowErrorCutsALongStatementAt4096Characters) {
    std::string sql = "SELECT * FROM NoSuchTable WHERE Nombre = '" + std::string(5000, 'x') + "'";
    EXPECT_THROW(srv.empresa().Execute(sql), RuntimeError);
    srv.ShowError("Consulta");
    const std::string head = ansi(u8"Error en Tallyra: Consulta") + kCrLf + kCrLf + "SQLITE:";
    ASSERT_EQ(srv.cErrorMsg.rfind(head, 0), 0u);
    std::string rest = srv.cErrorMsg.substr(head.size());
    EXPECT_EQ(rest, sql.substr(0, 4096) + "..." + kCrLf + "no such table: NoSuchTable [# 1]");
}

TEST_F(ServiciosTest, WritePatternCommitsOrRollsBackAndReports) {
    const char* insert = "INSERT INTO Etiquetas (Nombre) VALUES (?)";
    EXPECT_TRUE(srv.Escribe("Alta", true, [&](TMyDataSource& ds) {
        return ds.Execute(insert, Params{Value::text("UNO")});
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    EXPECT_TRUE(ui.messages.empty());

    // A failing statement after a good one: nothing stays, the error is shown.
    EXPECT_FALSE(srv.Escribe("Alta de etiquetas", true, [&](TMyDataSource& ds) {
        ds.Execute(insert, Params{Value::text("DOS")});
        return ds.Execute(insert, Params{Value::text("UNO")});
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), ansi(u8"Error en Tallyra: Alta de etiquetas") + kCrLf + kCrLf + "SQLITE:" + insert + kCrLf +
                             "UNIQUE constraint failed: Etiquetas.Nombre [# 19]");
    EXPECT_TRUE(srv.empresa().aErrors().empty());

    // A body that refuses rolls back without a report.
    EXPECT_FALSE(srv.Escribe("Alta", true, [&](TMyDataSource& ds) {
        ds.Execute(insert, Params{Value::text("TRES")});
        return false;
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    EXPECT_EQ(ui.messages.size(), 1u);

    // An error already handled by an error block is not reported again.
    EXPECT_FALSE(srv.Escribe("Alta", true, [&](TMyDataSource& ds) -> bool {
        ds.Execute(insert, Params{Value::text("CINCO")});
        throw ErrorBreak(ErrorInfo{});
    }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
    EXPECT_EQ(ui.messages.size(), 1u);

    // Joining the caller's transaction: no begin, commit or rollback of its own.
    srv.empresa().BeginTrans();
    EXPECT_TRUE(srv.Escribe("Alta", false, [&](TMyDataSource& ds) {
        return ds.Execute(insert, Params{Value::text("CUATRO")});
    }));
    EXPECT_FALSE(srv.Escribe("Alta", false, [&](TMyDataSource& ds) {
        return ds.Execute(insert, Params{Value::text("CUATRO")});
    }, /*silencioso=*/true));
    EXPECT_EQ(ui.messages.size(), 1u);  // quiet: the caller reports
    srv.empresa().RollBackTrans();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Etiquetas"), 1);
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
    EXPECT_TRUE(srv.lUserSuper());
    EXPECT_NE(srv.GetDSEmpresa(), nullptr);
}

TEST_F(ServiciosTest, CompanyDataWithAndWithoutACompany) {
    srv.empresa().Execute(
        "UPDATE Config SET Nombre = 'ACME', Nif = 'B12345678', Periodo = 2023, FecRangoIni = NULL, "
        "FecRangoFin = '2023-06-30'");
    ASSERT_TRUE(srv.abre(root.path() / "Data" / "Empresa.db"));
    EXPECT_EQ(srv.Empresa(), "ACME");
    EXPECT_EQ(srv.Periodo(), 2023);
    EXPECT_EQ(srv.ReportHeader(3), ansi(u8"ACME (2023)||Página: 3"));
    EXPECT_EQ(srv.ReportHeader(1, 2022), ansi(u8"ACME (2022)||Página: 1"));
    EXPECT_EQ(srv.ReportFooter(), "* CIF: B12345678 *");
    EXPECT_EQ(srv.FechaMin(), dayNumber(2023, 1, 1));
    EXPECT_EQ(srv.FechaMax(), dayNumber(2023, 6, 30));
    EXPECT_TRUE(srv.FechaEnRango(dayNumber(2023, 1, 1)));
    EXPECT_TRUE(srv.FechaEnRango(dayNumber(2023, 6, 30)));
    EXPECT_FALSE(srv.FechaEnRango(dayNumber(2023, 7, 1)));
    EXPECT_TRUE(srv.EstaConectado());
    EXPECT_TRUE(srv.HayEmpresaActiva());
    EXPECT_EQ(srv.Fichero(), pathToAnsi(root.path() / "Data" / "Empresa.db"));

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
    EXPECT_EQ(srv.cDataDir(), pathToAnsi(root.path()) + "/Data/");
    EXPECT_FALSE(srv.Escribe("Alta", true, [](TMyDataSource&) { return true; }));
}

TEST_F(ServiciosTest, ACompanyOfAnotherSchemaVersionIsRefusedWithTheMessage) {
    EXPECT_TRUE(srv.CompruebaVersion(srv.empresa()));
    srv.empresa().Execute("UPDATE Config SET Version = 12");
    EXPECT_FALSE(srv.CompruebaVersion(srv.empresa()));
    EXPECT_EQ(ui.last(), ansi(u8"Error en Tallyra: Apertura de empresa") + kCrLf + kCrLf +
                             ansi(u8"Esta versión de Tallyra es incompatible con la base datos de empresa"));
    // A Config without rows passes.
    srv.empresa().Execute("DELETE FROM Config");
    EXPECT_TRUE(srv.CompruebaVersion(srv.empresa()));
}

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
