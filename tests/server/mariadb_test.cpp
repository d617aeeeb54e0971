// The server variant against a real MariaDB server: connecting (no
// arguments, a wrong password named by its host only, the first super user
// of a fresh server), companies by code (creation, duplicates, unknown
// codes, each company seeing only its own rows, copies and defaults), the
// super user's credentials and their row check, sending a company and
// receiving it back (every table equal, users left behind, balances equal,
// awkward texts kept, the archive's file inside the data folder), what a
// received file may not bring (another schema version, a table or a column
// the server lacks), the upgrade of the server's schema, and two clients
// numbering third parties at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "core/date.h"
#include "core/error.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "framework/dataset.h"
#include "framework/platform.h"
#include "mariadb_fixture.h"
#include "server/comprobacionfilas.h"
#include "server/mariadbactualiza.h"
#include "services/ficheros.h"
#include "services/login.h"
#include "storage/sqlfunctions.h"
#include "test_support/files.h"

namespace tallyra {
namespace {

// Registered once: the test program's own server.
const auto* const kServidor = ::testing::AddGlobalTestEnvironment(new test::ServidorPruebas);

using test::MariaDbTest;

// Messages join their lines with CR LF, so every expected message text below is built with this
// constant between its parts; a plain "\n" would never match.
const std::string kCrLf = "\r\n";

// Every row of a company's tables, as texts, in a fixed order; the columns
// that stand for a row's place on the server (RowId) are left out.
std::map<std::string, std::vector<std::string>> volcado(TMariaDbDataSource& ds, int empresa) {
    // Sets the company whose rows the source's company tables answer for. It is set back to 0
    // before returning, so later queries on the same shared source start from company 0 again.
    ds.SetEmpresa(empresa);
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& t : ds.TablasEmpresa()) {
        // Users are skipped: a received company comes without them, so this table would always
        // differ between a sent company and its received copy.
        if (t == "Usuarios") continue;
        std::string lista;
        // The column list is built from Columnas and each name is double-quoted. For example,
        // columns Codigo and Nombre give "Codigo", "Nombre", so the SELECT reads exactly the
        // columns Columnas reports, in its order.
        for (const ColumnInfo& c : ds.Columnas(t)) lista += (lista.empty() ? "" : ", ") + ("\"" + c.name + "\"");
        auto& filas = out[t];
        // The table name is double-quoted too, like the columns, so names are passed as
        // identifiers.
        for (const Row& r : ds.QueryArray("SELECT " + lista + " FROM \"" + t + "\"")) {
            std::string linea;
            for (const Value& v : r) {
                // The value is followed through deref before its kind is tested, so every branch
                // below looks at the value it stands for.
                const Value& d = v.deref();
                // The order of tests matters. Nil and empty dates both print NULL and other dates
                // print in ISO form. Logicals print T or F. Integers are tested before numbers so
                // they print without the six decimals std::to_string gives a double (121.000000).
                // Timestamps keep only their day. Anything else prints as text.
                linea += d.isNil() ? "NULL" : d.isDate() ? (d.isEmptyDate() ? "NULL" : toIso(d.asDay()))
                         : d.isLogical() ? (d.asLogical() ? "T" : "F")
                         : d.isInteger() ? std::to_string(d.asInteger())
                         : d.isNumber() ? std::to_string(d.asNumber())
                         : d.isTimestamp() ? toIso(d.asDay()) : d.asText();
                // Each value ends with a bar, so a row of 1 and "x" reads "1|x|" and an empty text
                // still leaves its place visible.
                linea += "|";
            }
            // The rows stay grouped under their table name, so two dumps compare table by table.
            filas.push_back(linea);
        }
        // Rows are sorted because the SELECT has no ORDER BY. Two companies with the same rows
        // then compare equal whatever order the server returns them in.
        std::sort(filas.begin(), filas.end());
    }
    // Puts the source back on company 0, as the other tests expect to find it.
    ds.SetEmpresa(0);
    return out;
}

// Runs a query expected to give a single integer, such as a COUNT(*). The parameters default to
// none.
std::int64_t contar(TMariaDbDataSource& ds, const std::string& sql, const Params& p = {}) {
    return ds.QueryValue(sql, p).asInteger();
}

// Connecting --------------------------------------------------------------------------------

TEST_F(MariaDbTest, ConnectingNeedsTheServerAndNamesOnlyItsHost) {
    // A connect call without arguments fails and leaves the service unconnected.
    EXPECT_FALSE(srv->Conectar());
    EXPECT_FALSE(srv->EstaConectado());

    auto d = test::ServidorPruebas::datos();
    // A wrong password with the test server's real host, database, port and user must fail too.
    EXPECT_FALSE(srv->Conectar(d.host, d.database, d.port, d.user, "otra-clave"));
    // The message names the host only. The next check makes sure the user name does not appear
    // anywhere in it.
    EXPECT_EQ(srv->cErrorMsg,
              ansi(u8"Error en Tallyra: Conexión con base de datos") + kCrLf + kCrLf +
                  "Error al conectar con 127.0.0.1");
    EXPECT_EQ(srv->cErrorMsg.find(d.user), std::string::npos);
    EXPECT_FALSE(srv->EstaConectado());
    // CheckConexion tries a set of credentials and reports whether they connect: false with the
    // wrong password, true with the right one.
    EXPECT_FALSE(srv->CheckConexion(d.host, d.database, d.port, d.user, "otra-clave"));
    EXPECT_TRUE(srv->CheckConexion(d.host, d.database, d.port, d.user, d.password));

    // A fresh server has no super user: whoever connects is one, and is told to make one.
    ASSERT_TRUE(conecta(*srv));
    // After a connection on a fresh server, no company is open yet and the user has every right:
    // super user and administrator, not read-only.
    EXPECT_TRUE(srv->EstaConectado());
    EXPECT_FALSE(srv->HayEmpresaActiva());
    EXPECT_TRUE(srv->lUserSuper());
    EXPECT_TRUE(srv->lUserAdmin());
    EXPECT_FALSE(srv->lUserReadOnly());
    // The advice to create a super user account is the last message recorded during that
    // connection.
    EXPECT_EQ(recorder.last(), ansi(u8"Es importante que cree una cuenta de super usuario para limitar el acceso a la "
                                    u8"aplicación.") +
                                   kCrLf + kCrLf + ansi(u8"Utilice la opción de menú:") + kCrLf +
                                   "Herramientas->Utilidades->Super usuario");
    // Without arguments, CheckConexion checks the connection already open.
    EXPECT_TRUE(srv->CheckConexion());
    EXPECT_TRUE(srv->DesConectar());
    EXPECT_FALSE(srv->EstaConectado());

    // Once there is one, connecting makes nobody super user.
    ASSERT_TRUE(conecta(*srv));
    // Creating the super user changes what the next connection gets: the second service below,
    // connected the same way, is no longer a super user.
    ASSERT_TRUE(srv->SetSuperUsuario("admin", "secreto1"));
    auto otro = nuevo();
    ASSERT_TRUE(conecta(*otro));
    EXPECT_FALSE(otro->lUserSuper());
}

// The server's schema -------------------------------------------------------------------------

TEST_F(MariaDbTest, TheServerHasEveryTableAndColumnOfTheTemplate) {
    // Each table of the template, with its columns in their order, is a
    // company view or a shared table of the server (Actualizaciones stays local).
    auto plantilla = srv->NuevaConexion(pathToAnsi(general()));
    ASSERT_TRUE(plantilla->Connect());
    const std::vector<std::string> servidor = admin->GetTables();
    for (const std::string& t : plantilla->GetTables()) {
        // This table of the template is not expected on the server, as the comment above says.
        if (t == "Actualizaciones") continue;
        SCOPED_TRACE(t);
        // ASSERT stops this table's check when the server lacks it, before its columns are
        // compared.
        ASSERT_NE(std::find(servidor.begin(), servidor.end(), t), servidor.end());
        std::vector<std::string> local, remoto;
        for (const Row& c : plantilla->QueryArray("SELECT name FROM pragma_table_info(?)", {Value::text(t)}))
            local.push_back(c[0].asText());
        for (const ColumnInfo& c : admin->Columnas(t)) remoto.push_back(c.name);
        // The vectors are compared in full, so the column order must match as well as the names.
        EXPECT_EQ(remoto, local);
    }
    plantilla->Disconnect();
}

// Companies ------------------------------------------------------------------------------------

TEST_F(MariaDbTest, CompaniesByCode) {
    ASSERT_TRUE(conecta(*srv));
    // CrearEmpresa takes the code by reference. A nonzero code is used as given and left
    // unchanged.
    int cinco = 5;
    ASSERT_TRUE(srv->CrearEmpresa(cinco)) << srv->cErrorMsg;
    EXPECT_EQ(cinco, 5);
    // Creating the same code a second time fails, and the error message names the code.
    EXPECT_FALSE(srv->CrearEmpresa(cinco));
    EXPECT_EQ(srv->cErrorMsg, ansi(u8"Error en Tallyra: Creación de empresa") + kCrLf + kCrLf +
                                  ansi(u8"La empresa con código 5 ya existe."));
    // Destroying a code that does not exist fails with a message naming it.
    EXPECT_FALSE(srv->DestruirEmpresa(99));
    EXPECT_EQ(srv->cErrorMsg, ansi(u8"Error en Tallyra: Destrucción de empresa") + kCrLf + kCrLf +
                                  ansi(u8"No se encontró la empresa con código 99"));
    int otra = 0;
    // A code of 0 asks for the next free one: with 5 taken it becomes 6. The text overload works
    // the same way, so "0" becomes "7".
    ASSERT_TRUE(srv->CrearEmpresa(otra));
    EXPECT_EQ(otra, 6);
    std::string texto = "0";
    ASSERT_TRUE(srv->CrearEmpresa(texto));
    EXPECT_EQ(texto, "7");
    // Opening an unknown code fails with a connection error that names the code.
    EXPECT_FALSE(srv->AbrirEmpresa(99));
    EXPECT_EQ(srv->cErrorMsg, ansi(u8"Error en Tallyra: Apertura de empresa") + kCrLf + kCrLf +
                                  ansi(u8"Error al conectar con la empresa con código 99"));

    // A new company has the defaults; each sees only its own rows.
    ASSERT_TRUE(srv->AbrirEmpresa(5));
    EXPECT_TRUE(srv->HayEmpresaActiva());
    EXPECT_EQ(srv->nEmpCodigo, 5);
    EXPECT_EQ(srv->Titulo(), "Tallyra Local - " + srv->Empresa() + " (" + std::to_string(srv->Periodo()) + ")");
    // db is a reference that outlives switching companies. The queries made through it after
    // AbrirEmpresa(6) read company 6, not 5.
    TMyDataSource& db = *srv->GetDSEmpresa();
    // More than 100 accounts shows the new company received the default chart, and Config holds
    // exactly one row.
    const std::int64_t cuentas = db.QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger();
    EXPECT_GT(cuentas, 100);
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Config").asInteger(), 1);
    // Both changes go through company 5's own tables, so company 6 must not see them.
    db.Execute("UPDATE Config SET Nombre = 'Cinco'");
    db.Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000099', 'Banco de cinco', 'D')");
    // Config is refreshed so that Empresa() shows the new name written by the UPDATE.
    ASSERT_TRUE(srv->oRSConfig().Refresh());
    EXPECT_EQ(srv->Empresa(), "Cinco");
    ASSERT_TRUE(srv->AbrirEmpresa(6));
    // Company 6 has the same number of accounts as 5 had before the insert, and none of 5's new
    // account.
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger(), cuentas);
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Cuentas WHERE Codigo = '5720000099'").asInteger(), 0);
    EXPECT_NE(srv->Empresa(), "Cinco");

    // A copy carries everything; the copy and its original go their own ways.
    int copia = 0;
    // The copy gets the next free code: 5, 6 and 7 exist, so 8.
    ASSERT_TRUE(srv->CopiarEmpresa(5, copia)) << srv->cErrorMsg;
    EXPECT_EQ(copia, 8);
    // Every table except users must match row for row, using the dump helper on the admin source.
    EXPECT_EQ(volcado(*admin, 8), volcado(*admin, 5));
    int nadie = 0;
    // Copying an unknown company fails, and the error message carries the title for duplicating.
    EXPECT_FALSE(srv->CopiarEmpresa(99, nadie));
    EXPECT_EQ(srv->cErrorMsg, ansi(u8"Error en Tallyra: Duplicado de empresa") + kCrLf + kCrLf +
                                  ansi(u8"No se encontró la empresa con código 99"));

    // A table's rows made the defaults reach the next new company; restoring puts them back.
    ASSERT_TRUE(srv->AbrirEmpresa(5));
    // Journal 1 is deleted from company 5. EstablecerDefecto then makes company 5's Diarios the
    // defaults for new companies.
    db.Execute("DELETE FROM Diarios WHERE Codigo = '1'");
    ASSERT_TRUE(srv->EstablecerDefecto("Diarios"));
    // Only company tables that may become defaults are accepted. Usuarios is refused, and so is a
    // text that is not a table name at all.
    EXPECT_FALSE(srv->EstablecerDefecto("Usuarios"));
    EXPECT_FALSE(srv->EstablecerDefecto("Config; DROP TABLE emp_Cuentas"));
    int nueva = 0;
    ASSERT_TRUE(srv->CrearEmpresa(nueva));
    ASSERT_TRUE(srv->AbrirEmpresa(nueva));
    // The new company got the changed defaults, so it has no journal 1.
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Diarios WHERE Codigo = '1'").asInteger(), 0);
    ASSERT_TRUE(srv->AbrirEmpresa(6));
    // Restoring company 6's Diarios from the defaults leaves it without journal 1 as well, since
    // the defaults no longer have it.
    ASSERT_TRUE(srv->RestaurarDefecto("Diarios"));
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Diarios WHERE Codigo = '1'").asInteger(), 0);
    // The server's defaults as they were for the tests that follow: their
    // entries go to journal 1, which must be in the company's catalogue.
    db.Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('1', 'General')");
    ASSERT_TRUE(srv->EstablecerDefecto("Diarios"));

    // The list of companies, and destroying one (the open one closes).
    DataSet lista;
    // Codes 5, 6, 7, 8 and the one made just above give 5 rows. The first row is code 5.
    ASSERT_TRUE(srv->LoadEmpresas(lista));
    ASSERT_EQ(lista.RecCount(), 5);
    ASSERT_TRUE(lista.GoTop());
    EXPECT_EQ(lista.FieldGet("CODIGO").asInteger(), 5);
    EXPECT_EQ(lista.FieldGet("NOMBRE").asText(), "Cinco");
    // The date shows "-" for a company that has not been chosen yet. The selection below is what
    // records a date.
    EXPECT_EQ(lista.FieldGet("FECHA").asText(), "-");
    // Company 6 was open, so destroying it closes it. Its rows are gone from the shared tables.
    ASSERT_TRUE(srv->DestruirEmpresa(6));
    EXPECT_FALSE(srv->HayEmpresaActiva());
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Cuentas WHERE Empresa = 6"), 0);
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Config WHERE Empresa = 6"), 0);

    // Choosing a company records when it was chosen.
    ui.choice = 0;
    EXPECT_TRUE(srv->SeleccionarEmpresa());
    EXPECT_EQ(ui.chooserTitle, ansi(u8"Selección de empresa activa"));
    EXPECT_EQ(ui.offered.front()[0], "5");
    EXPECT_EQ(srv->nEmpCodigo, 5);
    // The selection wrote company 5's FechaReg, which was empty until now.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Config WHERE Empresa = 5 AND FechaReg IS NOT NULL"), 1);

    // A company whose schema version differs does not open.
    admin->Execute("UPDATE emp_Config SET Version = 12 WHERE Empresa = 7");
    EXPECT_FALSE(srv->AbrirEmpresa(7));
    // The error contains the incompatible-version text shared with the local service.
    EXPECT_NE(srv->cErrorMsg.find(TSqliteContaServicios::VersionIncompatible()), std::string::npos);
}

// Users ---------------------------------------------------------------------------------------

TEST_F(MariaDbTest, SuperUserCredentialsAndTheirRowCheck) {
    ASSERT_TRUE(conecta(*srv));
    ASSERT_TRUE(srv->SetSuperUsuario("admin", "secreto1"));
    EXPECT_TRUE(srv->IsSuperUsuario("admin", "secreto1"));
    EXPECT_FALSE(srv->IsSuperUsuario("admin", "secreto2"));
    // The name check is case-sensitive: "Admin" does not match "admin".
    EXPECT_FALSE(srv->IsSuperUsuario("Admin", "secreto1"));
    // The password is kept as the digest only.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Usuarios WHERE Empresa = 0 AND Codigo = '0' AND Clave = ?",
                     {Value::text(passwordDigest("admin", "secreto1"))}),
              1);
    // New credentials replace the first ones.
    ASSERT_TRUE(srv->SetSuperUsuario("jefa", "otra-clave"));
    // The new credentials replace the old row instead of adding a second one, so company 0 still
    // has one user row.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Usuarios WHERE Empresa = 0"), 1);
    EXPECT_TRUE(srv->IsSuperUsuario("jefa", "otra-clave"));
    EXPECT_FALSE(srv->IsSuperUsuario("admin", "secreto1"));

    // A row changed behind the program's back is refused.
    admin->Execute("UPDATE emp_Usuarios SET EsAdmin = 0 WHERE Empresa = 0");
    // Clearing the recorded messages makes last() below report only what this call records.
    recorder.messages.clear();
    EXPECT_FALSE(srv->IsSuperUsuario("jefa", "otra-clave"));
    EXPECT_EQ(recorder.last(), "Detectada inconsistencia de datos en registro de usuario");
    // The fixed accepted value passes; an installation without one accepts nothing else.
    admin->Execute("UPDATE emp_Usuarios SET CheckIntegrity = ? WHERE Empresa = 0",
                   {Value::text(registroAceptado())});
    // The accepted value must not be empty, or the check that follows would prove nothing.
    EXPECT_FALSE(registroAceptado().empty());
    EXPECT_TRUE(srv->IsSuperUsuario("jefa", "otra-clave"));
    setPassword("abcdefghijklm");  // settings without the key and the accepted value
    EXPECT_FALSE(srv->IsSuperUsuario("jefa", "otra-clave"));
    EXPECT_FALSE(srv->SetSuperUsuario("jefa", "otra-clave"));
    // The error names the ClaveRegistros setting that the new settings do not have.
    EXPECT_NE(srv->cErrorMsg.find("ClaveRegistros"), std::string::npos);
}

TEST_F(MariaDbTest, CompanyUsersLogIn) {
    // empresaAbierta gives the code of a company the fixture created and opened.
    int codigo = empresaAbierta(*srv);
    // The row key is needed to compute the CheckIntegrity of the user rows written by hand below.
    auto llave = claveRegistros();
    ASSERT_TRUE(llave);
    // Writes a user row straight to the server. EsAdmin is admin_ and SoloLectura its opposite.
    // CheckIntegrity is computed over the same seven values in the same order as they are
    // inserted, so the row passes the check the login makes.
    auto usuario = [&](const std::string& cod, const std::string& nombre, const std::string& clave, bool admin_) {
        std::vector<Value> campos{Value::integer(codigo),           Value::text(cod),         Value::text(nombre),
                                  Value::text(passwordDigest(nombre, clave)), Value::logical(admin_),
                                  Value::logical(!admin_),          Value::logical(true)};
        admin->Execute("INSERT INTO emp_Usuarios (Empresa, Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion, "
                       "CheckIntegrity) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       {campos[0], campos[1], campos[2], campos[3], campos[4], campos[5], campos[6],
                        Value::integer(DATASETINTEGRITYCHECK(campos, *llave))});
    };
    // The second user is the system's: the silent login tries that name.
    const std::string yo = userName();
    usuario("1", "ana", "clave-ana", true);
    usuario("2", yo, "clave-mia", false);
    // Codes 1 and 2 are taken, so the next user code is 3.
    EXPECT_EQ(srv->GetSiguienteUsuario(), 3);

    // Not a super user: the company's login, through the dialog.
    auto otro = nuevo();
    ASSERT_TRUE(conecta(*otro));
    // Clearing the super user flag makes opening the company go through the company's own login.
    otro->setUserSuper(false);
    // Two attempts are queued: a wrong password, then the right one. Both are used within the
    // single dialog the next check counts.
    ui.typed = {{yo, "mal"}, {yo, "clave-mia"}};
    ASSERT_TRUE(otro->AbrirEmpresa(codigo)) << otro->cErrorMsg;
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_EQ(otro->cLoginName(), yo);
    // The logged-in user was written with admin_ false, so the user is read-only, not an
    // administrator, and marked no-export.
    EXPECT_TRUE(otro->lUserReadOnly());
    EXPECT_TRUE(otro->lUserNoExport());
    EXPECT_FALSE(otro->lUserAdmin());
    // The same user opens it again without the dialog; a refused dialog closes it.
    const int dialogos = ui.dialogs;
    // Reopening with the stored credentials does not show the dialog again, so the count stays the
    // same.
    ASSERT_TRUE(otro->AbrirEmpresa(codigo));
    EXPECT_EQ(ui.dialogs, dialogos);
    // Clearing the stored password forces the dialog. It is given only a wrong password, so the
    // open fails and no company stays active.
    otro->setLoginPassword("");
    ui.typed = {{yo, "mal"}};
    EXPECT_FALSE(otro->AbrirEmpresa(codigo));
    EXPECT_FALSE(otro->HayEmpresaActiva());
    EXPECT_NE(otro->cErrorMsg.find(ansi(u8"Credenciales inválidas. Imposible continuar")), std::string::npos);
}

// Sending and receiving ---------------------------------------------------------------------------

class TransferTest : public MariaDbTest {
protected:
    // A company with entries, an invoice and third parties with awkward texts.
    int empresaConAsientos(const std::string& nombre) {
        // The company is created and opened by the fixture. Its data is then filled through the
        // company's own tables.
        int codigo = empresaAbierta(*srv);
        TMyDataSource& db = *srv->GetDSEmpresa();
        // AsientoID is set to 3 to match the three entries inserted below.
        db.Execute("UPDATE Config SET Nombre = ?, Nif = 'B12345678', Periodo = 2024, AsientoID = 3",
                   {Value::text(nombre)});
        // The texts include double and single quotes, backslashes, a trailing backslash and a byte
        // above 127. The literal is split after \xF1 because 'a' is a hex digit and would
        // otherwise become part of the escape.
        db.Execute("INSERT INTO Terceros (Codigo, Nombre, Cif, Direccion) VALUES (1, ?, 'B1', ?), (2, ?, 'B2', '')",
                   {Value::text(ansi(u8"Peña \"La Ñ\" O'Donnell")), Value::text("C:\\Datos\\pe\xF1" "a"),
                    Value::text("Barra \\ final\\")});
        // Seven lines make three balanced entries. Entry 1 is 121 debit against 100 + 21 credit,
        // entry 2 is 121 against 121, and entry 3 is 0.10 against 0.10.
        const char* lineas[][6] = {{"1", "2024-01-10", "4300000001", "D", "121.00", "Factura 1"},
                                   {"1", "2024-01-10", "7000000000", "H", "100.00", "Factura 1"},
                                   {"1", "2024-01-10", "4770000000", "H", "21.00", "Factura 1"},
                                   {"2", "2024-02-01", "5720000000", "D", "121.00", "Cobro 'uno'"},
                                   {"2", "2024-02-01", "4300000001", "H", "121.00", "Cobro 'uno'"},
                                   {"3", "2024-03-05", "6290000000", "D", "0.10", "Comisi\xF3n \\n"},
                                   {"3", "2024-03-05", "5720000000", "H", "0.10", "Comisi\xF3n \\n"}};
        for (auto& l : lineas)
            db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto, Iva) "
                       "VALUES (?, '1', ?, ?, ?, ?, ?, ?)",
                       {Value::integer(std::stoi(l[0])), Value::text(l[1]), Value::text(l[2]), Value::text(l[3]),
                        Value::number(std::stod(l[4])), Value::text(l[5]), Value::logical(l[0][0] == '1')});
        db.Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, NumDoc, Sujeto, CtaSujeto, CodIva1, Base1, Iva1) "
                   "VALUES (1, 'R', '2024-01-10', 'F-1', 1, '4300000001', 1, 100, 21)");
        // A company user is added so the test can check that users are not carried across.
        db.Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin) VALUES ('1', 'ana', 'x', 1)");
        // Config is refreshed so the service sees the name, period and entry counter just written.
        EXPECT_TRUE(srv->oRSConfig().Refresh());
        return codigo;
    }

    std::filesystem::path escritorio() {
        // The folder lives under the test's temporary root, and it is created if it is not there
        // yet.
        auto d = root.path() / "Escritorio";
        std::filesystem::create_directories(d);
        return d;
    }
};

TEST_F(TransferTest, ACompanySentAndReceivedComesBackWhole) {
    const int origen = empresaConAsientos("Empresa a/b");
    // The result is the path of the packed file, and it is empty on failure, with cErrorMsg saying
    // why.
    const std::string dbz = srv->EnviaEmpresa(pathToAnsi(escritorio()));
    ASSERT_FALSE(dbz.empty()) << srv->cErrorMsg;
    // The name's slash is dropped: the plain copy was a file of the data folder.
    EXPECT_EQ(ansiToPath(dbz).filename(), "Empresa ab.dbz");
    // The plain copy made on the way does not stay in the data folder.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "Empresa ab.dbe"));

    recorder.messages.clear();
    // The one queued answer is "no" to the replace question, so the received company is added next
    // to the original.
    recorder.answers = {false};  // the company of that name stays; the received one is new
    ASSERT_TRUE(srv->RecepcionEmpresa(dbz)) << srv->cErrorMsg;
    EXPECT_EQ(recorder.messages.front().text,
              "Ya existe una Empresa con ese nombre: Empresa a/b" + kCrLf + kCrLf + ansi(u8"¿Desea reemplazarla?"));
    EXPECT_EQ(recorder.last(), ansi(u8"Recepción de empresa realizada con éxito.") + kCrLf + kCrLf +
                                   ansi(u8"Nota importante: La información de 'Usuarios' no ha sido traspasada."));
    // The received company gets the newest code, so it is the largest Empresa in Config.
    const int recibida =
        static_cast<int>(admin->QueryValue("SELECT MAX(Empresa) FROM emp_Config").asInteger());
    ASSERT_NE(recibida, origen);
    // No rows with negative company codes are left in Config after receiving.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Config WHERE Empresa < 0"), 0);

    auto antes = volcado(*admin, origen), despues = volcado(*admin, recibida);
    // Every table of the original, users excluded, must come back identical, including the awkward
    // texts.
    for (const auto& [tabla, filas] : antes) EXPECT_EQ(despues[tabla], filas) << tabla;
    EXPECT_EQ(despues["Saldos"].size(), 7u);
    // Users stay behind: the received company has no user rows, as the final message says.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Usuarios WHERE Empresa = ?", {Value::integer(recibida)}), 0);
    EXPECT_EQ(admin->QueryValue("SELECT Nombre FROM emp_Terceros WHERE Empresa = ? AND Codigo = 1",
                                {Value::integer(recibida)})
                  .asText(),
              ansi(u8"Peña \"La Ñ\" O'Donnell"));
    EXPECT_EQ(admin->QueryValue("SELECT Direccion FROM emp_Terceros WHERE Empresa = ? AND Codigo = 1",
                                {Value::integer(recibida)})
                  .asText(),
              "C:\\Datos\\pe\xF1" "a");
    EXPECT_EQ(admin->QueryValue("SELECT Nombre FROM emp_Terceros WHERE Empresa = ? AND Codigo = 2",
                                {Value::integer(recibida)})
                  .asText(),
              "Barra \\ final\\");
    // The company name keeps its slash in the data. Only the file name dropped it.
    EXPECT_EQ(admin->QueryValue("SELECT Nombre FROM emp_Config WHERE Empresa = ?", {Value::integer(recibida)}).asText(),
              "Empresa a/b");

    // Answering yes replaces the company of that name.
    recorder.answers = {true};
    ASSERT_TRUE(srv->RecepcionEmpresa(dbz)) << srv->cErrorMsg;
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Config WHERE Empresa > 0"), 2);
}

TEST_F(TransferTest, AReceivedFileOfAnotherVersionWritesNothingAndUnknownTablesAreSkipped) {
    empresaConAsientos("Origen");
    // A plain copy changed before it is packed: another version, then more than the server knows.
    auto prepara = [&](const std::function<void(TMyDataSource&)>& cambia) {
        // EnvioEmpresa gives the plain, unpacked copy. It is changed through its own connection
        // and only then packed into a .dbz for receiving.
        std::string dbe = srv->EnvioEmpresa();
        EXPECT_FALSE(dbe.empty()) << srv->cErrorMsg;
        auto f = NewDataSource(13, "", dbe);
        EXPECT_TRUE(f->Connect());
        cambia(*f);
        f->Disconnect();
        std::filesystem::path dbz = escritorio() / "Origen.dbz";
        EXPECT_TRUE(archivaDbe(ansiToPath(dbe), dbz));
        return pathToAnsi(dbz);
    };
    // The number of entry lines before any receive, used to show that nothing is written and then
    // that exactly one company's lines are added.
    const std::int64_t filas = contar(*admin, "SELECT COUNT(*) FROM emp_Apuntes");

    // A file reporting version 12 is refused. The message names the version the program needs.
    std::string doce = prepara([](TMyDataSource& f) { f.Execute("UPDATE Config SET Version = 12"); });
    recorder.messages.clear();
    EXPECT_FALSE(srv->RecepcionEmpresa(doce));
    EXPECT_EQ(recorder.last(), ansi(u8"Versión de la base de datos incompatible. Debería ser versión: ") +
                                   std::to_string(TContaServicios::kDBVersion) + kCrLf + kCrLf +
                                   "Imposible continuar. Proceso aboratado.");
    // Config still has only the defaults' row and the original company, and no entry lines were
    // added.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Config"), 2);
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Apuntes"), filas);

    std::string mas = prepara([](TMyDataSource& f) {
        // The extra table's name holds SQL text. Receiving must skip the table and the extra
        // column and still bring in the rest.
        f.Execute("CREATE TABLE \"Extra; DROP TABLE emp_Cuentas\" (x INTEGER)");
        f.Execute("INSERT INTO \"Extra; DROP TABLE emp_Cuentas\" VALUES (1)");
        f.Execute("ALTER TABLE Terceros ADD COLUMN \"Sobrante\" TEXT");
        f.Execute("UPDATE Config SET Nombre = 'Recibida'");
    });
    ASSERT_TRUE(srv->RecepcionEmpresa(mas)) << srv->cErrorMsg;
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Config WHERE Nombre = 'Recibida'"), 1);
    // One more company with the same lines doubles the count. emp_Cuentas still has rows, so
    // nothing dropped that table.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Apuntes"), 2 * filas);
    EXPECT_GT(contar(*admin, "SELECT COUNT(*) FROM emp_Cuentas"), 0);

    // A file without a company name is refused and leaves nothing behind.
    std::string sinNombre = prepara([](TMyDataSource& f) { f.Execute("UPDATE Config SET Nombre = ''"); });
    // An empty company name is refused. No rows with negative codes remain, and Config stays at
    // three rows: defaults, original and the one received before.
    EXPECT_FALSE(srv->RecepcionEmpresa(sinNombre));
    EXPECT_EQ(recorder.last(),
              ansi(u8"No se encontro el nombre de la empresa en el archivo de importación, Imposible continuar"));
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Apuntes WHERE Empresa < 0"), 0);
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Config"), 3);
}

// The server's schema upgrade ----------------------------------------------------------------------

class UpgradeTest : public MariaDbTest {
protected:
    // The version before the program's. The test steps are written for it and for the program's
    // own version.
    static constexpr int kAnterior = TContaServicios::kDBVersion - 1;
    // The test tables made by the steps are dropped while the admin source still exists, so later
    // tests start without them.
    void TearDown() override {
        if (admin) {
            admin->Execute("DROP TABLE IF EXISTS Prueba12");
            admin->Execute("DROP TABLE IF EXISTS Prueba13");
        }
        MariaDbTest::TearDown();
    }
    // A new template with the server's steps of the two versions up to the program's.
    void plantilla(const std::string& paso13) {
        // Defecto.db in the data folder is the template that holds the upgrade steps. It starts as
        // a copy of the general database.
        std::filesystem::path defecto = dataDir() / "Defecto.db";
        std::filesystem::copy_file(general(), defecto, std::filesystem::copy_options::overwrite_existing);
        auto f = srv->NuevaConexion(pathToAnsi(defecto));
        ASSERT_TRUE(f->Connect());
        // All steps of the copy are replaced by the two test steps. The step for kAnterior holds
        // two statements separated by CR LF.
        f->Execute("DELETE FROM Actualizaciones");
        f->Execute("INSERT INTO Actualizaciones (Version, MySQL) VALUES (?, ?), (?, ?)",
                   {Value::integer(kAnterior), Value::text("CREATE TABLE Prueba12 (x INT);\r\nINSERT INTO Prueba12 VALUES (12)"),
                    Value::integer(TContaServicios::kDBVersion), Value::text(paso13)});
        f->Disconnect();
    }
    // The lowest version over all companies, company 0 included, so one company left behind shows
    // up.
    int version() { return static_cast<int>(admin->QueryValue("SELECT MIN(Version) FROM emp_Config").asInteger()); }
};

// The template's own step of the layouts, on the server: the defaults
// (company 0) of version 13 end as the template's.
TEST_F(UpgradeTest, TheTemplatesStepOfTheLayoutsRunsOnTheServer) {
    ASSERT_TRUE(conecta(*srv));
    const char* const tablas[][2] = {{"BalanceNormal", "balancenormal"}, {"BalanceAbreviado", "balanceabreviado"},
                                     {"BalancePyme", "balancepyme"},     {"PygNormal", "pygnormal"},
                                     {"PygAbreviado", "pygabreviado"},   {"PygPyme", "pygpyme"}};
    // The session variable is set to 0 before the layout scripts run.
    admin->Execute("SET @tallyra_empresa = 0");
    for (const auto& t : tablas) {
        admin->Execute(std::string("DELETE FROM emp_") + t[0] + " WHERE Empresa = 0");
        std::string sql = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "tests/fixtures/layouts-13" /
                                (std::string(t[1]) + ".sql"));
        // Comments up to the end of the line are removed from the script before it is sent.
        sql = std::regex_replace(sql, std::regex("--[^\n]*"), "");
        // Everything from the last semicolon on is cut off, and the text is converted from UTF-8
        // before it is executed.
        admin->Execute(fromUtf8(sql.substr(0, sql.rfind(';'))));
    }
    // Precondition: at least one layout row differs from the template before the upgrade runs.
    ASSERT_NE(admin->QueryValue("SELECT Cuentas FROM emp_BalanceNormal WHERE Empresa = 0 AND Id = 'P.2.II'").asText(),
              "1340");
    // Every company is set to version 16, so the upgrade runs each step after it.
    admin->Execute("UPDATE emp_Config SET Version = 16");
    // A fresh template copy holds the steps for the upgrade to run.
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    auto g = srv->NuevaConexion(pathToAnsi(general()));
    ASSERT_TRUE(g->Connect());
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    for (const auto& t : tablas) {
        SCOPED_TRACE(t[0]);
        const std::string columnas = "Codigo, Id, Calculo, Descrip, Cuentas, CodOficial";
        Rows servidor =
            admin->QueryArray("SELECT " + columnas + " FROM emp_" + t[0] + " WHERE Empresa = 0 ORDER BY Codigo");
        Rows plantilla = g->QueryArray("SELECT " + columnas + " FROM " + t[0] + " ORDER BY Codigo");
        ASSERT_EQ(servidor.size(), plantilla.size());
        // Cells are compared as text, since the two sources may type them differently. A failure
        // names the row Id and the column index.
        for (std::size_t i = 0; i < servidor.size(); ++i)
            for (std::size_t c = 0; c < servidor[i].size(); ++c)
                EXPECT_EQ(servidor[i][c].asText(), plantilla[i][c].asText()) << servidor[i][1].asText() << " " << c;
    }
    g->Disconnect();
}

TEST_F(UpgradeTest, StepsFromTheServersVersionUpToTheProgramsRunAndEachLeavesItsVersion) {
    int codigo = empresaAbierta(*srv);
    plantilla("CREATE TABLE Prueba13 (x INT)");
    // Starting one below kAnterior makes both test steps run, in version order.
    admin->Execute("UPDATE emp_Config SET Version = ?", {Value::integer(kAnterior - 1)});
    ActualizacionServidor act(*srv);
    std::vector<std::string> estados;
    act.OnEstado = [&](const std::string& t) { estados.push_back(t); };
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    // Each step reports its number, and the run ends with "Proceso terminado".
    EXPECT_EQ(estados, (std::vector<std::string>{ansi(u8"Procesando actualiazación de BD número: ") +
                                                     std::to_string(kAnterior),
                                                 ansi(u8"Procesando actualiazación de BD número: ") +
                                                     std::to_string(TContaServicios::kDBVersion),
                                                 "Proceso terminado"}));
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    // The first step both created its table and inserted into it. The second step's table exists
    // and is empty.
    EXPECT_EQ(contar(*admin, "SELECT x FROM Prueba12"), 12);
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM Prueba13"), 0);
    // The company was closed for it; the new template is the general database now.
    EXPECT_FALSE(srv->HayEmpresaActiva());
    // After a successful run, Defecto.db is no longer in the data folder.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "Defecto.db"));
    EXPECT_TRUE(srv->AbrirEmpresa(codigo));

    // Nothing left to do.
    plantilla("CREATE TABLE Prueba13 (x INT)");
    ASSERT_FALSE(act.Ejecuta());
    EXPECT_EQ(act.cError, ansi(u8"Ninguna actualización ha sido realmente procesada"));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "Defecto.db"));
}

// The template's own step of the 190 keys, on the server: its table of keys
// ends as the template's, whatever it held, and the third parties coded B03
// are listed for the user to review.
TEST_F(UpgradeTest, TheTemplatesStepOfThe190KeysRunsOnTheServer) {
    const int codigo = empresaAbierta(*srv);
    // The company name is what the warning text below starts with.
    admin->Execute("UPDATE emp_Config SET Nombre = 'Mutua SA' WHERE Empresa = ?", {Value::integer(codigo)});
    // Only third party 7 has B03. Third party 8 has B01 and must not be listed.
    admin->Execute("INSERT INTO emp_Terceros (Empresa, Codigo, Nombre, ClaveIrpf, SubClaveIrpf) VALUES "
                   "(?, 7, 'Mutualista Siete', 'B', '03'), (?, 8, 'Pensionista Ocho', 'B', '01')",
                   {Value::integer(codigo), Value::integer(codigo)});
    // The old line of the model's PreCalc. The upgrade is expected to rewrite it into the form
    // checked below.
    const std::string vieja =
        "      nTotal += MODELO:GetRetenData( 1, SubStr( cClaves, nI, 1 ), hb_DefaultValue( cSubClave, \"\" ) )[ 1 ]";
    admin->Execute("DELETE FROM emp_Modelos WHERE Empresa = ? AND Modelo = 111", {Value::integer(codigo)});
    admin->Execute("INSERT INTO emp_Modelos (Empresa, Modelo, Version, PreCalc) VALUES (?, 111, 2025, ?)",
                   {Value::integer(codigo), Value::text("x\r\n" + vieja)});
    Rows plantilla;
    {
        auto g = srv->NuevaConexion(pathToAnsi(general()));
        ASSERT_TRUE(g->Connect());
        // The template's keys, read before the server's are altered, are what the server must end
        // with.
        plantilla = g->QueryArray("SELECT Clave, SubClave, Nombre FROM PerceptorClave ORDER BY Clave, SubClave");
        g->Disconnect();
    }
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    admin->Execute("DELETE FROM PerceptorClave WHERE Clave = 'I'");
    admin->Execute("UPDATE PerceptorClave SET Nombre = 'Pensionistas: subclave 03' WHERE Clave = 'B' AND SubClave = '03'");
    admin->Execute("UPDATE emp_Config SET Version = 15");
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    EXPECT_EQ(admin->QueryArray("SELECT Clave, SubClave, Nombre FROM PerceptorClave ORDER BY Clave, SubClave"),
              plantilla);
    EXPECT_EQ(admin->QueryValue("SELECT PreCalc FROM emp_Modelos WHERE Empresa = ? AND Modelo = 111",
                                {Value::integer(codigo)})
                  .asText(),
              "x\r\n      nTotal := MODELO:GetRetenData( 1, cClaves, hb_DefaultValue( cSubClave, \"\" ) )[ 1 ]");
    // The warning lists only third party 7, with one CR LF-ended line.
    EXPECT_EQ(act.cAvisos, "Mutua SA: el tercero 7 (Mutualista Siete) tiene la clave de percepci\xF3n B03, que desde "
                           "2025 significa \"prestaciones de mutualidades generales obligatorias de funcionarios\": "
                           "revise su clave.\r\n");
}

// The 303 of a server company as shipped before version 21 (its credit
// notes of key 7 and of exempt sales left out, its sales at 0, 2 and 5 %
// nowhere, no rules) ends as the template's.
TEST_F(UpgradeTest, TheTemplatesStepOfThe303RunsOnTheServer) {
    const Value empresa = Value::integer(empresaAbierta(*srv));
    // Each row's columns joined: version, box (0 for the header), texts and numbers.
    auto texto = [](const Rows& filas) {
        std::vector<std::string> out;
        for (const Row& r : filas) {
            std::string linea;
            for (const Value& v : r) linea += (v.isText() ? v.asText() : std::to_string(v.asInteger())) + "|";
            out.push_back(linea);
        }
        return out;
    };
    Rows modelosPlantilla, camposPlantilla;
    {
        auto g = srv->NuevaConexion(pathToAnsi(general()));
        ASSERT_TRUE(g->Connect());
        // The constant 0 stands in the box column, so model rows and box rows have the same shape.
        modelosPlantilla = g->QueryArray("SELECT CAST(Version AS INTEGER), 0, PreCalc FROM Modelos WHERE Modelo = 303 "
                                         "ORDER BY Version");
        camposPlantilla = g->QueryArray(
            "SELECT CAST(Version AS INTEGER), Casilla, Calculo, Visible, CalcOrden, Pagina, Orden FROM ModelosCampos "
            "WHERE Modelo = 303 AND Casilla IN (59, 60, 120, 123, 150, 152, 153, 154, 155, 165, 166, 167) ORDER BY "
            "Version, Casilla");
        g->Disconnect();
    }
    // Two versions of the 303, and 12 boxes for each: 12 × 2 = 24 rows.
    ASSERT_EQ(modelosPlantilla.size(), 2u);
    ASSERT_EQ(camposPlantilla.size(), 24u);
    // The company's 303 as shipped with version 20: its credit notes of key 7
    // and of exempt sales left out, no function nor boxes for the 0 %, 2 %
    // and 5 %, no rules.
    for (const Row& m : modelosPlantilla) {
        std::string antes = m[2].asText();
        // The old PreCalc is built from the template's: the rules section is cut off from its
        // heading on.
        antes = antes.substr(0, antes.find("\r\n\r\n// Reglas de validaci\xF3n"));
        // The 20 replaced characters are exactly "FOR nClave := 0 TO 7", so the loop ends at key
        // 6.
        antes.replace(antes.find("FOR nClave := 0 TO 7"), 20, "FOR nClave := 0 TO 6");
        const std::size_t cero = antes.find("// Base (nElem 1) o cuota (nElem 2) de las ventas");
        ASSERT_NE(cero, std::string::npos);
        // The block from the sales comment up to the comment on base changes is erased.
        antes.erase(cero, antes.find("// Modificaci\xF3n de bases (nElem 1)") - cero);
        admin->Execute("INSERT INTO emp_Modelos (Empresa, Modelo, Version, Nombre, PreCalc) VALUES (?, 303, ?, 'IVA', ?)",
                       {empresa, m[0], Value::text(antes)});
    }
    // Boxes 59, 60, 120 and 123 get the old Neto formula, with keys 1, 2, 3 and 5, and are
    // visible. Every other box gets an empty calculation and is hidden.
    const std::map<std::int64_t, int> claves{{59, 1}, {60, 2}, {120, 3}, {123, 5}};
    for (const Row& c : camposPlantilla) {
        const auto clave = claves.find(c[1].asInteger());
        admin->Execute(
            "INSERT INTO emp_ModelosCampos (Empresa, Modelo, Version, Pagina, Orden, Casilla, Tipo, Calculo, Visible) "
            "VALUES (?, 303, ?, ?, ?, ?, 5, ?, ?)",
            {empresa, c[0], c[5], c[6], c[1],
             Value::text(clave == claves.end()
                             ? std::string()
                             : "RETURN Neto( \"R\", 0, " + std::to_string(clave->second) + ", .F., 1 )"),
             Value::integer(clave == claves.end() ? 0 : 1)});
    }
    // MariaDB takes SIGNED where the template query used INTEGER. Both give whole versions that
    // print the same way.
    const std::string modelos = "SELECT CAST(Version AS SIGNED), 0, PreCalc FROM emp_Modelos WHERE Empresa = ? AND "
                                "Modelo = 303 ORDER BY Version";
    const std::string campos = "SELECT CAST(Version AS SIGNED), Casilla, Calculo, Visible, CalcOrden FROM "
                               "emp_ModelosCampos WHERE Empresa = ? AND Modelo = 303 ORDER BY Version, Casilla";
    // Pagina and Orden are dropped from the template rows so they line up with the five columns
    // the server query reads.
    for (Row& c : camposPlantilla) c.resize(5);
    // Precondition: both the models and the boxes differ from the template before the upgrade.
    ASSERT_NE(texto(admin->QueryArray(modelos, {empresa})), texto(modelosPlantilla));
    ASSERT_NE(texto(admin->QueryArray(campos, {empresa})), texto(camposPlantilla));

    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    // Version 20 makes the step of the following version run.
    admin->Execute("UPDATE emp_Config SET Version = 20");
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    EXPECT_EQ(texto(admin->QueryArray(modelos, {empresa})), texto(modelosPlantilla));
    EXPECT_EQ(texto(admin->QueryArray(campos, {empresa})), texto(camposPlantilla));
}

// The cash-basis boxes of a server company's 303 as shipped before version
// 23 ([62], [63], [74], [75] typed, without calculation) end as the
// template's; one the user calculates keeps its calculation.
TEST_F(UpgradeTest, TheTemplatesStepOfThe303CashBasisBoxesRunsOnTheServer) {
    const Value empresa = Value::integer(empresaAbierta(*srv));
    Rows plantilla;
    {
        auto g = srv->NuevaConexion(pathToAnsi(general()));
        ASSERT_TRUE(g->Connect());
        plantilla = g->QueryArray("SELECT CAST(Version AS INTEGER), Casilla, Calculo, CASE WHEN Editable THEN 1 ELSE 0 "
                                  "END, CalcOrden, Pagina, Orden FROM ModelosCampos WHERE Modelo = 303 AND Casilla IN "
                                  "(62, 63, 74, 75) ORDER BY Version, Casilla");
        g->Disconnect();
    }
    // Four boxes, two versions each: 8 rows.
    ASSERT_EQ(plantilla.size(), 8u);
    admin->Execute("DELETE FROM emp_ModelosCampos WHERE Empresa = ? AND Modelo = 303 AND Casilla IN (62, 63, 74, 75)",
                   {empresa});
    for (const Row& c : plantilla) {
        // Only box 62 of version 2025 gets a calculation of the user's own, and it must survive
        // the upgrade.
        const bool propia = c[0].asInteger() == 2025 && c[1].asInteger() == 62;
        admin->Execute("INSERT INTO emp_ModelosCampos (Empresa, Modelo, Version, Pagina, Orden, Casilla, Tipo, "
                       "Calculo, Editable) VALUES (?, 303, ?, ?, ?, ?, 5, ?, 1)",
                       {empresa, c[0], c[5], c[6], c[1], Value::text(propia ? "RETURN 7" : "")});
    }
    std::vector<std::string> esperado;
    for (const Row& c : plantilla) {
        const bool propia = c[0].asInteger() == 2025 && c[1].asInteger() == 62;
        // The user's box is expected to keep "RETURN 7", be editable and have a CalcOrden of 0.
        // Every other box is expected to end with the template's calculation, editable flag and
        // CalcOrden.
        esperado.push_back(std::to_string(c[0].asInteger()) + "|" + std::to_string(c[1].asInteger()) + "|" +
                           (propia ? "RETURN 7|1|0" : c[2].asText() + "|" + std::to_string(c[3].asInteger()) + "|" +
                                                          std::to_string(c[4].asInteger())));
    }
    auto campos = [&] {
        std::vector<std::string> out;
        for (const Row& r : admin->QueryArray("SELECT CAST(Version AS SIGNED), Casilla, Calculo, CAST(Editable AS "
                                              "SIGNED), CalcOrden FROM emp_ModelosCampos WHERE Empresa = ? AND "
                                              "Modelo = 303 AND Casilla IN (62, 63, 74, 75) ORDER BY Version, Casilla",
                                              {empresa}))
            out.push_back(std::to_string(r[0].asInteger()) + "|" + std::to_string(r[1].asInteger()) + "|" +
                          r[2].asText() + "|" + std::to_string(r[3].asInteger()) + "|" +
                          std::to_string(r[4].asInteger()));
        return out;
    };
    // Precondition: the boxes as written differ from what is expected.
    ASSERT_NE(campos(), esperado);
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    admin->Execute("UPDATE emp_Config SET Version = 22");
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    EXPECT_EQ(campos(), esperado);
}

// The template's own step of the journals, on the server: every journal a
// company's lines and settings name comes into its catalogue, the other
// companies' left as they are, and an entry in such a journal saves.
TEST_F(UpgradeTest, TheTemplatesStepOfTheJournalsRunsOnTheServer) {
    const int codigo = empresaAbierta(*srv);
    const Value empresa = Value::integer(codigo);
    admin->Execute("INSERT INTO emp_Cuentas (Empresa, Codigo, Nombre, Tipo) VALUES (?, '5720000001', 'Banco', 'D'), "
                   "(?, '7000000001', 'Ventas', 'H')",
                   {empresa, empresa});
    // Three journals, each with a debit and a credit line of 100, make entry 1 balanced in each
    // journal.
    for (const char* diario : {"2", "7", "M"})
        for (const char* tipo : {"D", "H"})
            admin->Execute("INSERT INTO emp_Apuntes (Empresa, Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) "
                           "VALUES (?, 1, ?, '2024-03-01', ?, 'Anterior', ?, 100)",
                           {empresa, Value::text(diario), Value::text(*tipo == 'D' ? "5720000001" : "7000000001"),
                            Value::text(tipo)});
    // Config names journals 3 and 2. The empty one adds nothing to the catalogue.
    admin->Execute("UPDATE emp_Config SET Periodo = 2024, DiarioFacEmi = '3', DiarioEfeComCob = '2', "
                   "DiarioEfeComPag = '' WHERE Empresa = ?",
                   {empresa});
    // M is removed from the catalogue while lines still use it. The step must bring it back, with
    // its name and system flag.
    admin->Execute("DELETE FROM emp_Diarios WHERE Empresa = ? AND Codigo = 'M'", {empresa});
    const auto diarios = [&](int e) {
        std::vector<std::string> out;
        for (const Row& r : admin->QueryArray("SELECT CONCAT(Codigo, '|', Nombre, '|', Sistema) FROM emp_Diarios "
                                              "WHERE Empresa = ? ORDER BY Codigo",
                                              {Value::integer(e)}))
            out.push_back(r[0].asText());
        return out;
    };
    // The defaults' journals, read before the upgrade, must come out unchanged.
    const std::vector<std::string> defecto = diarios(0);
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    admin->Execute("UPDATE emp_Config SET Version = 21");
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    // 2, 3 and 7 come in as "Diario N" with Sistema 0, and the system journals A, C, M and R with
    // Sistema 1, next to General.
    EXPECT_EQ(diarios(codigo), (std::vector<std::string>{"1|General|0", "2|Diario 2|0", "3|Diario 3|0", "7|Diario 7|0",
                                                         "A|Apertura|1", "C|Cierre|1", "M|Amortizaciones|1",
                                                         "R|Regularizaci\xF3n|1"}));
    EXPECT_EQ(diarios(0), defecto);

    ASSERT_TRUE(srv->AbrirEmpresa(codigo)) << srv->cErrorMsg;
    // An entry in journal 2, with two balanced lines of 10 on the accounts made above, must save
    // now that the journal is in the catalogue.
    auto a = srv->NuevoAsiento();
    a->cDiario = "2";
    a->dFecha = dayNumber(2024, 3, 2);
    a->lCheckReten = false;
    a->AddLinea({"5720000001", "Cobro", "D", 10});
    a->AddLinea({"7000000001", "Venta", "H", 10});
    EXPECT_TRUE(a->GrabaAsiento()) << a->cError;
}

TEST_F(UpgradeTest, TheTemplatesOwnStepBringsAServerOfTheVersionBeforeToItsSchema) {
    ASSERT_TRUE(conecta(*srv));
    // The server as the version before left it.
    ASSERT_TRUE(admin->ExecuteScript(
        "DROP TRIGGER emp_Cierres_Empresa;\n"
        "DROP VIEW Cierres;\n"
        "DROP TABLE emp_Cierres;\n"
        "CREATE OR REPLACE VIEW Apuntes AS SELECT ID, Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, "
        "Retencion, Punteo, Etiquetas, Username, FPagoID, FecVencim, FecPago, CriterioCaja, TerceroID, Color, "
        "EstadoID, Nota, RemesaID, Retenido FROM emp_Apuntes WHERE Empresa = EmpresaActiva();\n"
        "ALTER TABLE emp_Apuntes DROP KEY emp_Apuntes_Extracto;\n"
        "ALTER TABLE emp_Apuntes DROP KEY emp_Apuntes_PunteoAsiento, DROP COLUMN PunteoAsiento;\n"
        "ALTER TABLE emp_Terceros MODIFY Swift VARCHAR(10) DEFAULT '';\n"
        "ALTER TABLE emp_Bancos MODIFY Swift VARCHAR(10) DEFAULT '';\n"
        "UPDATE emp_Config SET Version = 13"));
    // The template copy carries the steps the upgrade runs.
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);

    // Every table and column of the template again, the wider BIC included.
    auto plantilla = srv->NuevaConexion(pathToAnsi(general()));
    ASSERT_TRUE(plantilla->Connect());
    // Only the two tables this step changes are compared, name by name and in order.
    for (const std::string t : {"Apuntes", "Cierres"}) {
        SCOPED_TRACE(t);
        std::vector<std::string> local, remoto;
        for (const Row& c : plantilla->QueryArray("SELECT name FROM pragma_table_info(?)", {Value::text(t)}))
            local.push_back(c[0].asText());
        for (const ColumnInfo& c : admin->Columnas(t)) remoto.push_back(c.name);
        EXPECT_EQ(remoto, local);
    }
    plantilla->Disconnect();
    // Both Swift columns must end up 11 characters long.
    for (const char* t : {"emp_Terceros", "emp_Bancos"})
        EXPECT_EQ(contar(*admin, std::string("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                                             "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '") +
                                     t + "' AND COLUMN_NAME = 'Swift'"),
                  11)
            << t;
    // The statement's covering index, column by column.
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                             "TABLE_NAME = 'emp_Apuntes' AND INDEX_NAME = 'emp_Apuntes_Extracto'"),
              16);
    // A close recorded through the company's view belongs to that company.
    const int codigo = empresaAbierta(*srv);
    // The insert goes through the open company's view, which sets the company code on the stored
    // row.
    ASSERT_TRUE(srv->GetDSEmpresa()->Execute(
        "INSERT INTO Cierres (Periodo, AsientoCierre, AsientoApertura) VALUES (2023, 7, 8)"));
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Cierres WHERE Empresa = " + std::to_string(codigo) +
                                 " AND AsientoApertura = 8"),
              1);
}

TEST_F(UpgradeTest, AFailingStepLeavesTheVersionOfTheLastGoodOne) {
    ASSERT_TRUE(conecta(*srv));
    // The step runs a valid statement and then an invalid one, so it fails partway through.
    plantilla("CREATE TABLE Prueba13 (x INT);\r\nESTO NO ES SQL");
    admin->Execute("UPDATE emp_Config SET Version = ?", {Value::integer(kAnterior - 1)});
    ActualizacionServidor act(*srv);
    EXPECT_FALSE(act.Ejecuta());
    // The step for kAnterior succeeded, so that is the version recorded. The failed step leaves it
    // there.
    EXPECT_EQ(version(), kAnterior);
    EXPECT_NE(act.cError.find("ESTO NO ES SQL"), std::string::npos) << act.cError;
    EXPECT_NE(act.cError.find("parcialmente"), std::string::npos);
    // After a failure, the template stays in the data folder.
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "Defecto.db"));
    // Without a template there is nothing to run.
    std::filesystem::remove(dataDir() / "Defecto.db");
    EXPECT_FALSE(act.Ejecuta());
    // The path is cDataDir() joined directly to the file name.
    EXPECT_EQ(act.cError, "Error al conectar con " + srv->cDataDir() + "Defecto.db");
}

// Steps added to the template out of order still run by version: the later
// one fills the table the earlier one makes, and the version recorded is the highest.
TEST_F(UpgradeTest, StepsAddedInReverseOrderRunByVersion) {
    ASSERT_TRUE(conecta(*srv));
    std::filesystem::path defecto = dataDir() / "Defecto.db";
    std::filesystem::copy_file(general(), defecto, std::filesystem::copy_options::overwrite_existing);
    auto f = srv->NuevaConexion(pathToAnsi(defecto));
    ASSERT_TRUE(f->Connect());
    // The later step is inserted first, and it fills a table only the earlier step creates. The
    // run must order steps by version to succeed.
    f->Execute("DELETE FROM Actualizaciones");
    f->Execute("INSERT INTO Actualizaciones (Version, MySQL) VALUES (?, 'INSERT INTO Prueba12 VALUES (13)')",
               {Value::integer(TContaServicios::kDBVersion)});
    f->Execute("INSERT INTO Actualizaciones (Version, MySQL) VALUES (12, 'CREATE TABLE Prueba12 (x INT)')");
    f->Disconnect();
    // All companies start at 11, so the step for 12 is the first to run.
    admin->Execute("UPDATE emp_Config SET Version = 11");
    ActualizacionServidor act(*srv);
    std::vector<std::string> estados;
    act.OnEstado = [&](const std::string& t) { estados.push_back(t); };
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(estados, (std::vector<std::string>{ansi(u8"Procesando actualiazación de BD número: 12"),
                                                 ansi(u8"Procesando actualiazación de BD número: ") +
                                                     std::to_string(TContaServicios::kDBVersion),
                                                 "Proceso terminado"}));
    // nVersionFinal reports the highest version run, and Config holds it too.
    EXPECT_EQ(act.nVersionFinal, TContaServicios::kDBVersion);
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    // The table has the row inserted by the later step, so the steps ran in version order.
    EXPECT_EQ(contar(*admin, "SELECT x FROM Prueba12"), 13);
}

// The template's own step brings the cash-basis records of an older server
// the surcharge of their invoice, and the company view shows the column.
TEST_F(UpgradeTest, TheCashBasisSurchargeStepRunsOnTheServer) {
    const int codigo = empresaAbierta(*srv);
    const Value empresa = Value::integer(codigo);
    // RecPago is dropped and the view rebuilt without it, as an older server had it.
    admin->Execute("ALTER TABLE emp_CriterioCaja DROP COLUMN RecPago");
    admin->Execute("CREATE OR REPLACE VIEW CriterioCaja AS SELECT CriterioCajaID, AsientoFac, AsientoPag, FecPago, "
                   "BasePago, IvaPago, CodIvaID, FPagoID, CuentaBancaria, ChequeBancario FROM emp_CriterioCaja "
                   "WHERE Empresa = EmpresaActiva()");
    admin->Execute("UPDATE emp_Config SET Version = 14");
    // Invoice 1 has a base of 1000 with a surcharge of 52 under code 11. Invoice 2 has the same,
    // plus a code-1 line with no surcharge.
    admin->Execute("INSERT INTO emp_Facturas (Empresa, Asiento, Tipo, Fecha, CodIva1, Base1, Iva1, Rec1, CodIva2, "
                   "Base2, Iva2, CriterioCaja) VALUES (?, 1, 'R', '2024-01-10', 11, 1000, 210, 52, 0, 0, 0, 1), "
                   "(?, 2, 'R', '2024-01-10', 11, 1000, 210, 52, 1, 100, 21, 1)",
                   {empresa, empresa});
    // Invoice 1 is paid in three thirds, invoice 2 in one half of its code-11 base plus its code-1
    // part.
    admin->Execute("INSERT INTO emp_CriterioCaja (Empresa, AsientoFac, CodIvaID, FecPago, BasePago, IvaPago) VALUES "
                   "(?, 1, 11, '2024-02-01', 333.33, 70), (?, 1, 11, '2024-03-01', 333.33, 70), "
                   "(?, 1, 11, '2024-04-01', 333.34, 70), (?, 2, 11, '2024-02-01', 500, 105), "
                   "(?, 2, 1, '2024-02-01', 50, 10.50)",
                   {empresa, empresa, empresa, empresa, empresa});
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    std::vector<std::string> recargos;
    for (const Row& r : admin->QueryArray(
             "SELECT CAST(RecPago AS CHAR) FROM emp_CriterioCaja WHERE Empresa = ? ORDER BY CriterioCajaID", {empresa}))
        recargos.push_back(r[0].asText());
    // 52 spread by paid base: 333.33 and 333.33 give 17.33 each, and the last third gets 17.34, so
    // the three add to 52. 500 of 1000 gives 26.00, and the code-1 line gets 0.00.
    EXPECT_EQ(recargos, (std::vector<std::string>{"17.33", "17.33", "17.34", "26.00", "0.00"}));
    std::vector<std::string> columnas;
    for (const ColumnInfo& c : admin->Columnas("CriterioCaja")) columnas.push_back(c.name);
    ASSERT_FALSE(columnas.empty());
    // The view shows RecPago as its last column.
    EXPECT_EQ(columnas.back(), "RecPago");
}

// A server installed before the date functions gets them from the
// template's own step, as a new server has them, and they answer as a
// company file's under each date format.
TEST_F(UpgradeTest, TheDateFunctionsStepGivesAnOlderServerDtocAndCtod) {
    ASSERT_TRUE(conecta(*srv));
    // The three routines are read from information_schema, with their SQL mode, so the reinstalled
    // ones can be compared exactly.
    const std::string rutinas =
        "SELECT ROUTINE_NAME, SQL_MODE, ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
        "DATABASE() AND ROUTINE_NAME IN ('FechaDePartes', 'dtoc', 'ctod') ORDER BY ROUTINE_NAME";
    auto definiciones = [&] {
        std::vector<std::string> out;
        for (const Row& r : admin->QueryArray(rutinas))
            out.push_back(r[0].asText() + " " + r[1].asText() + "\n" + r[2].asText());
        return out;
    };
    const std::vector<std::string> instaladas = definiciones();
    ASSERT_EQ(instaladas.size(), 3u);
    // Put back as installed whatever the upgrade does, for the tests after this one.
    std::vector<std::string> crear;
    for (const char* f : {"dtoc", "ctod", "FechaDePartes"})
        crear.push_back(admin->QueryRow(std::string("SHOW CREATE FUNCTION ") + f)[2].asText());
    // Restores the functions when the test ends, even through an early ASSERT return, because the
    // destructor runs on scope exit.
    struct Repone {
        TMariaDbDataSource& ds;
        const std::vector<std::string>& crear;
        ~Repone() {
            for (const std::string& c : crear) {
                // The function name is taken from after "FUNCTION " (9 characters) up to the
                // opening parenthesis.
                std::string nombre = c.substr(c.find("FUNCTION ") + 9);
                nombre = nombre.substr(0, nombre.find('('));
                // Errors are caught and reported as test failures, so a destructor never throws.
                try {
                    ds.Execute("DROP FUNCTION IF EXISTS " + nombre);
                    ds.Execute(c);
                } catch (const RuntimeError&) {
                    ADD_FAILURE() << "cannot put back " << nombre;
                }
            }
        }
    } repone{*admin, crear};

    // The server as one installed without them left it.
    for (const char* f : {"dtoc", "ctod", "FechaDePartes"}) admin->Execute(std::string("DROP FUNCTION ") + f);
    // Version 17 makes the steps after it run, the date functions' step among them.
    admin->Execute("UPDATE emp_Config SET Version = 17");
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    // The recreated routines must match the installed ones exactly, SQL mode included.
    EXPECT_EQ(definiciones(), instaladas);

    auto fichero = srv->NuevaConexion(pathToAnsi(general()));
    ASSERT_TRUE(fichero->Connect());
    auto texto = [](const Value& v) {
        const Value& d = v.deref();
        return d.isText() ? d.asText() : d.isNil() ? std::string("NULL") : std::to_string(d.asInteger());
    };
    // The current date format is saved here and set back after the cases.
    const DateFormat formato = sqlDateFormat();
    // Each case sets a date format and runs the same SQL on the template file and on the server.
    // Both must print the expected text, including the blank-shaped text for an impossible date.
    const std::tuple<DateFormat, const char*, Value, const char*> casos[] = {
        {{"dd-mm-yyyy", 1960}, "SELECT dtoc(ctod(?))", Value::text("31-12-18"), "31-12-1918"},
        {{"dd-mm-yyyy", 1960}, "SELECT dtoc(ctod(?))", Value::text("29-02-2023"), "  -  -    "},
        {{"mm/dd/yy", 2000}, "SELECT dtoc(ctod(?))", Value::text("12/31/18"), "12/31/18"},
        {{"dd/mm/yyyy", 1960}, "SELECT ctod(?)", Value::text("31/03/2018"), "43190"},
        {{"dd/mm/yyyy", 1960}, "SELECT ctod(?)", Value::text("31/02/2018"), "-2415019"},
        {{"dd/mm/yyyy", 1960}, "SELECT dtoc(?)", Value::integer(43190), "31/03/2018"},
        {{"yyyy.mm.dd", 1960}, "SELECT dtoc(?)", Value::text("2024-02-29"), "2024.02.29"},
    };
    for (const auto& [f, sql, valor, esperado] : casos) {
        setSqlDateFormat(f);
        // A failure names the format, the SQL and the input.
        EXPECT_EQ(texto(fichero->QueryValue(sql, {valor})), esperado) << f.format << " " << sql << " " << texto(valor);
        EXPECT_EQ(texto(admin->QueryValue(sql, {valor})), esperado) << f.format << " " << sql << " " << texto(valor);
    }
    // Puts back the date format that was in force before the cases.
    setSqlDateFormat(formato);
    fichero->Disconnect();
}

// The template's step of what the books use, on a server of the version
// before: its rules and its defaults routines become exactly those a new
// server is installed with, and a label entries carried that the catalogue
// lacked is added to the catalogue.
TEST_F(UpgradeTest, TheTemplatesStepOfWhatTheBooksUseRunsOnTheServer) {
    const int codigo = empresaAbierta(*srv);
    const std::string reglas =
        "SELECT TRIGGER_NAME, EVENT_MANIPULATION, ACTION_TIMING, EVENT_OBJECT_TABLE, ACTION_STATEMENT FROM "
        "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME IN ('Regla_TiposIva_cambio', "
        "'Regla_TiposIva_borrado', 'Regla_Etiquetas_borrado', 'Regla_Etiquetas_renombre', "
        "'Regla_ApuntesEtiquetas_alta', 'Regla_ApuntesEtiquetas_cambio', 'Regla_FormasDePago_borrado', "
        "'Regla_FormasDePago_codigo', 'Regla_Cuentas_borrado', 'Regla_Cuentas_codigo') ORDER BY TRIGGER_NAME";
    const std::string rutinas =
        "SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
        "AND ROUTINE_NAME IN ('TablaDefecto', 'RestaurarDefecto') ORDER BY ROUTINE_NAME";
    auto definiciones = [&](const std::string& sql) {
        std::vector<std::string> out;
        for (const Row& r : admin->QueryArray(sql)) {
            std::string fila;
            for (const Value& v : r) fila += v.asText() + "\n";
            out.push_back(fila);
        }
        return out;
    };
    // The installed rules and routines are read first, as what the upgrade must rebuild.
    const std::vector<std::string> instaladas = definiciones(reglas), routines = definiciones(rutinas);
    // Ten rules and two routines must exist before the test starts removing them.
    ASSERT_EQ(instaladas.size(), 10u);
    ASSERT_EQ(routines.size(), 2u);

    // The server as the version before left it: no rules, the defaults
    // routine that refused a few tables, and a label the catalogue lacks.
    for (const std::string& t : instaladas) admin->Execute("DROP TRIGGER " + t.substr(0, t.find('\n')));
    admin->Execute("DROP FUNCTION TablaDefecto");
    // The older routine returned the prefixed table name as it stood.
    admin->Execute("CREATE FUNCTION TablaDefecto(pTabla VARCHAR(64)) RETURNS VARCHAR(70) READS SQL DATA "
                   "RETURN CONCAT('emp_', pTabla)");
    // Entry 7 carries a label that the catalogue lacks. The step must add it.
    admin->Execute("INSERT INTO emp_ApuntesEtiquetas (Empresa, Asiento, Etiqueta) VALUES (?, 7, 'GHOST')",
                   {Value::integer(codigo)});
    // Version 25 makes the step after it run.
    admin->Execute("UPDATE emp_Config SET Version = 25");
    std::filesystem::copy_file(general(), dataDir() / "Defecto.db", std::filesystem::copy_options::overwrite_existing);
    ActualizacionServidor act(*srv);
    ASSERT_TRUE(act.Ejecuta()) << act.cError;
    EXPECT_EQ(version(), TContaServicios::kDBVersion);
    EXPECT_EQ(definiciones(reglas), instaladas);
    EXPECT_EQ(definiciones(rutinas), routines);
    EXPECT_EQ(contar(*admin, "SELECT COUNT(*) FROM emp_Etiquetas WHERE Empresa = ? AND Nombre = 'GHOST'",
                     {Value::integer(codigo)}),
              1);
    // With the rules back, deleting the label an entry still uses raises a RuntimeError.
    EXPECT_THROW(admin->Execute("DELETE FROM emp_Etiquetas WHERE Empresa = ? AND Nombre = 'GHOST'",
                                {Value::integer(codigo)}),
                 RuntimeError);
    // The error is cleared so that the admin source can be used by the teardown.
    admin->ClearErrors();
}

// Two clients at once ---------------------------------------------------------------------------------

TEST_F(MariaDbTest, TwoClientsAddingThirdPartiesGetTwoCodes) {
    const int codigo = empresaAbierta(*srv);
    auto otro = nuevo();
    ASSERT_TRUE(conecta(*otro));
    ASSERT_TRUE(otro->AbrirEmpresa(codigo));
    // The clients run on threads of their own: nothing is shown or recorded meanwhile.
    Interaction* antes = setInteraction(nullptr);
    std::vector<std::int64_t> codigos[2];
    auto alta = [&](TMariaDbContaServicios& s, std::vector<std::int64_t>& out) {
        for (int i = 0; i < 25; ++i) {
            // A third party with code 0. NuevoTercero assigns the code and writes it back into the
            // record.
            Record t({"Codigo", "Nombre"}, {Value::integer(0), Value::text("Tercero")});
            if (s.NuevoTercero(t)) out.push_back(t.integer("Codigo"));
        }
    };
    // Each thread uses its own service and its own vector of codes, so the threads share only the
    // server.
    std::thread a(alta, std::ref(*srv), std::ref(codigos[0]));
    std::thread b(alta, std::ref(*otro), std::ref(codigos[1]));
    a.join();
    b.join();
    setInteraction(antes);
    EXPECT_EQ(codigos[0].size(), 25u);
    EXPECT_EQ(codigos[1].size(), 25u);
    std::set<std::int64_t> todos(codigos[0].begin(), codigos[0].end());
    todos.insert(codigos[1].begin(), codigos[1].end());
    // Fifty distinct codes running from 1 to 50 means no code was given twice and none was
    // skipped. The next code is therefore 51.
    EXPECT_EQ(todos.size(), 50u);
    EXPECT_EQ(*todos.begin(), 1);
    EXPECT_EQ(*todos.rbegin(), 50);
    EXPECT_EQ(srv->GetSiguienteTercero(), 51);
}

}  // namespace
}  // namespace tallyra
