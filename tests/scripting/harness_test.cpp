// The developer harness run as a program on a company file: a process with
// oConta prints its console output; the login is the program's (none
// without users, the user and password given otherwise, a wrong one refused);
// a read-only user's writes are refused on standard error.
#include <fstream>

#include "conta_fixture.h"
#include "services/login.h"
#include "test_support/process.h"
#include "test_support/tempdir.h"

namespace tallyra::scripting::test {
namespace {

using ToolRun = tallyra::test::CommandRun;

class ScriptHarness : public tallyra::test::CompanyFileTest {
protected:
    ToolRun run(const std::string& args) {
        return tallyra::test::runCommand("TALLYRA_HOME='" + pathToAnsi(root.path()) + "' '" TALLYRA_SCRIPT_TOOL "' " + args,
                                         pathToAnsi(root.path() / "stderr.txt"));
    }
    std::string script(const std::string& text) {
        std::string f = pathToAnsi(root.path() / "p.prg");
        std::ofstream(f, std::ios::binary) << text;
        return "'" + f + "'";
    }
    std::string company() const { return "--company '" + pathToAnsi(root.path() / "Data" / "Empresa.db") + "' "; }
};

TEST_F(ScriptHarness, RunsAProcessWithOContaOnACompanyFile) {
    periodo(2024);
    srv.cierra();
    // Script files are Windows-1252; the output is UTF-8.
    ToolRun r = run(company() + script("? oConta:Periodo, oConta:ExisteCuenta('4300009999')\r\n? \"A\xF1o\""));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2024 .F.\nA\xC3\xB1o\n");

    // A function by name with its arguments.
    r = run(company() + script("FUNCTION Uno(c)\r\n? c + '!'\r\nRETURN NIL\r\n") + " Uno hola");
    EXPECT_EQ(r.out, "hola!\n");
    r = run(company() + script("FUNCTION Mal()\r\nRETURN y\r\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(" on line: 2:"), std::string::npos) << r.err;
}

TEST_F(ScriptHarness, LogsInAsTheProgramDoesAndKeepsReadOnlyUsersFromWriting) {
    db().Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) VALUES "
                 "('1', 'ANA', ?, 1, 0, 0), ('2', 'LUIS', ?, 0, 1, 1)",
                 {Value::text(passwordDigest("ANA", "clave")), Value::text(passwordDigest("LUIS", "otra"))});
    srv.cierra();
    const std::string write = script("? oConta:NuevaCuenta('4300000077', 'Nueva')");
    ToolRun r = run(company() + "--user ANA --password mala " + write);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Usuario y/o clave incorrectos: ANA"), std::string::npos) << r.err;
    r = run(company() + "--user LUIS --password otra " + write);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ".F.\n");
    EXPECT_NE(r.err.find("No tiene derechos suficientes para realizar esa acci\xC3\xB3n"), std::string::npos) << r.err;
    r = run(company() + "--user ANA --password clave " + write);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ".T.\n");
}

}  // namespace
}  // namespace tallyra::scripting::test
