// The companies page's rules and flows on real enciphered company files:
// the file name of a company, creation (free names, the defaults of a new
// company, nothing left behind when cancelled), the save checks, renaming an
// edited company without ever replacing another one, deleting and copying
// (a copy is told that it shares the documents on the server), and the FTP
// connection: the password kept protected (a clear legacy value
// still read and protected at the next save) and the connection test against
// a real FTP server on loopback.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/secrets.h"
#include "framework/dataset.h"
#include "masterdata/empresas.h"
#include "masterdata/ftpempresa.h"
#include "services/company_fixture.h"
#include "services/ficheros.h"
#include "services/login.h"
#include "shell/datefuncs.h"
#include "shell/derechos.h"
#include "shell/idcheck.h"
#include "test_support/ftpserver.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {

// Helpers on top of the company fixture that create companies through the edit flow and read their
// files back, so each test checks file names and Config values rather than screens.
class Empresas : public test::CompanyTest {
protected:
    // Creates a company through the flow with the given values set before "Aceptar".
    std::string alta(const std::string& nombre, const std::string& claveFTP = {},
                     const std::vector<std::pair<const char*, Value>>& valores = {}) {
        // gtest's ASSERT macros only work in functions returning void, so this value-returning
        // helper uses EXPECT and still returns what Termina gives; a failed creation then shows up
        // as a wrong path in the caller.
        EdicionEmpresa e(*srv);
        EXPECT_TRUE(e.Alta());
        e.oTable().FieldPut("Nombre", Value::text(nombre));
        // The extra values are written after the name, so a pair for "Nombre" in the list would
        // override the name argument.
        for (const auto& [campo, v] : valores) e.oTable().FieldPut(campo, v);
        // Guarda returns an empty optional on success and a rejection otherwise; its message is
        // streamed into the failure so the reason is visible.
        auto no = e.Guarda(claveFTP, todayDay());
        EXPECT_FALSE(no.has_value()) << (no ? no->mensaje : "");
        // Termina yields the company's final file path, which callers compare with data(...).
        return e.Termina();
    }
    Value config(const std::string& file, const std::string& campo) {
        // The column text is spliced into the SQL as is, so callers may pass an expression such as
        // the typeof check on FechaReg; the value of the single Config row comes back.
        return conecta(file)->QueryValue("SELECT " + campo + " FROM Config");
    }
    std::vector<std::string> companies() {
        std::vector<std::string> out;
        // General.db is left out because it is the program's own file, not a company.
        for (const auto& e : fs::directory_iterator(dataDir()))
            if (e.path().filename() != "General.db") out.push_back(pathToAnsi(e.path().filename()));
        // Sorted because directory_iterator gives no defined order, which keeps the list
        // comparisons stable.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Each name must be accepted or refused in the same way by VALIDDBNAME, which builds the file
// path, and by compruebaEmpresa, which checks the record.
TEST_F(Empresas, ANameGivesAFileOfTheDataFolderOrIsRefused) {
    struct Case {
        std::u8string nombre;
        std::u8string fichero;  // "" : refused
    } cases[] = {
        {u8"Pérez & Hijos, S.L.", u8"Perez  Hijos SL.db"},
        {u8"a/b", u8"ab.db"},
        {u8"../..\\x", u8"x.db"},
        {u8".oculta", u8"oculta.db"},
        {u8"...", u8""},
        {u8"   ", u8""},
    };
    const std::string carpeta = srv->cDataDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(ansi(c.nombre)));
        // The expected result is the data folder plus the file name, or an empty string when the
        // name is refused.
        std::string esperado = c.fichero.empty() ? std::string() : carpeta + ansi(c.fichero);
        // Separators and leading dots are dropped from the name rather than followed: "a/b" gives
        // carpeta+"ab.db" and "../..\\x" gives carpeta+"x.db", while "..." and blanks leave
        // nothing and give "".
        EXPECT_EQ(VALIDDBNAME(ansi(c.nombre), carpeta), esperado);

        // A one-row DataSet with only the Nombre column is enough for compruebaEmpresa; GoTop
        // places it on that row before the check.
        DataSet row;
        row.SetStructure({{"Nombre", 'C', 50, 0}});
        row.Open();
        row.AddRow({Value::text(ansi(c.nombre))});
        row.GoTop();
        auto no = compruebaEmpresa(row);
        // A rejection comes exactly when the file name is refused, and it is the blank-name
        // message aimed at the Nombre field.
        EXPECT_EQ(no.has_value(), c.fichero.empty());
        if (no) {
            EXPECT_EQ(no->mensaje, "No puede dejar el nombre de la empresa en blanco");
            EXPECT_EQ(no->campo, RechazoEmpresa::Campo::Nombre);
        }
    }
}

// Per the table, a name that begins with "General" or "Defecto", in any case, gets the file prefix
// "Empresa ", while "Obras Generales", which only contains the word, keeps its own file name.
TEST_F(Empresas, ACompanyMayBeCalledAsTheProgramsOwnFilesButItsFileIsNot) {
    const struct {
        const char* nombre;
        const char* fichero;
    } cases[] = {{"General", "Empresa General.db"},
                 {"GENERAL DE OBRAS SL", "Empresa GENERAL DE OBRAS SL.db"},
                 {"GENERALES SL", "Empresa GENERALES SL.db"},
                 {"Defecto Hnos.", "Empresa Defecto Hnos.db"},
                 {"Obras Generales", "Obras Generales.db"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        const std::string file = alta(c.nombre);
        EXPECT_EQ(file, data(c.fichero));
        // Only the file name gains the prefix; Config keeps the name as typed.
        EXPECT_EQ(config(file, "Nombre").asText(), c.nombre);
        // Its settings save as any other company's.
        EdicionEmpresa e(*srv);
        // Edicion takes the bare file name inside the data folder.
        ASSERT_TRUE(e.Edicion(c.fichero));
        e.oTable().FieldPut("Email", Value::text("obras@example.com"));
        auto no = e.Guarda("", todayDay());
        EXPECT_FALSE(no.has_value()) << (no ? no->mensaje : "");
        // Saving a change to another field keeps the same file, so Termina returns the path from
        // the creation.
        EXPECT_EQ(e.Termina(), file);
        EXPECT_EQ(config(file, "Email").asText(), "obras@example.com");
    }
    // An existing company renamed so takes the file name beside it.
    const std::string acme = alta("Acme");
    EdicionEmpresa e(*srv);
    ASSERT_TRUE(e.Edicion("Acme.db"));
    // The rename goes through the same prefix rule, so the file becomes "Empresa Defecto y
    // Cia.db".
    e.oTable().FieldPut("Nombre", Value::text("Defecto y Cia"));
    EXPECT_FALSE(e.Guarda("", todayDay()).has_value());
    EXPECT_EQ(e.Termina(), data("Empresa Defecto y Cia.db"));
    EXPECT_FALSE(fs::exists(acme));
    // The list holds the five created files plus the renamed one, and no "Acme.db".
    EXPECT_EQ(companies(), (std::vector<std::string>{"Empresa Defecto Hnos.db", "Empresa Defecto y Cia.db",
                                                     "Empresa GENERAL DE OBRAS SL.db", "Empresa GENERALES SL.db",
                                                     "Empresa General.db", "Obras Generales.db"}));
}

TEST_F(Empresas, CreatingTwiceTakesTheNextFreeNameWithTheDefaultsOfANewCompany) {
    EXPECT_EQ(alta("Mi Empresa"), data("Mi Empresa.db"));
    // Trailing blanks do not change the file name, so the second company finds "Mi Empresa.db"
    // taken and gets the next free name, "Mi Empresa (1).db".
    EXPECT_EQ(alta("Mi Empresa  "), data("Mi Empresa (1).db"));
    EXPECT_EQ(companies(), (std::vector<std::string>{"Mi Empresa (1).db", "Mi Empresa.db"}));
    // After creation through Termina, no company stays active.
    EXPECT_FALSE(srv->HayEmpresaActiva());

    std::string file = data("Mi Empresa (1).db");
    // The stored name is trimmed: the second company, typed with two trailing blanks, holds "Mi
    // Empresa".
    EXPECT_EQ(config(file, "Nombre").asText(), "Mi Empresa");
    const std::pair<const char*, const char*> cuentas[] = {
        {"CtaRetenRec", "4751000000"}, {"CtaRetenEmi", "4730000000"},     {"CtaPyG", "1290000000"},
        {"CtaCobPag", "5720000000"},   {"CtaDirecto", "5720000000"},      {"CtaIngExtDevEfe", "7620000000"},
        {"CtaIntDtoEfe", "6653000000"}, {"CtaSerBcoSim", "6260000000"},   {"CtaDeuEfeDes", "5208000000"},
    };
    // Streaming the field name shows which default account failed.
    for (auto [campo, cuenta] : cuentas) EXPECT_EQ(config(file, campo).asText(), cuenta) << campo;
    EXPECT_EQ(config(file, "TipBalSit").asInteger(), 3);
    EXPECT_EQ(config(file, "TipPyG").asInteger(), 3);
    EXPECT_EQ(config(file, "Version").asInteger(), TContaServicios::kDBVersion);
    // typeof makes sure FechaReg is stored as text holding today's ISO date, and not as a value
    // that merely compares equal.
    EXPECT_EQ(config(file, "typeof(FechaReg) || ':' || FechaReg").asText(), "text:" + toIso(todayDay()));
    // A new company has exactly one Config row.
    EXPECT_EQ(conecta(file)->QueryValue("SELECT COUNT(*) FROM Config").asInteger(), 1);
}

TEST_F(Empresas, TheSaveChecksKeepTheFormOpenAndACancelledCreationLeavesNothing) {
    {
        EdicionEmpresa e(*srv);
        ASSERT_TRUE(e.Alta());
        // While the creation form is open, the new company is the active one.
        EXPECT_TRUE(srv->HayEmpresaActiva());
        // The creation loads both VAT type lists.
        EXPECT_FALSE(e.aTiposIvaSop.empty());
        EXPECT_FALSE(e.aTiposIvaRep.empty());
        DataSet& t = e.oTable();

        // A save with an empty name is refused, and the table stays in Edit so the form can be
        // corrected.
        auto no = e.Guarda("", todayDay());
        ASSERT_TRUE(no.has_value());
        EXPECT_EQ(no->mensaje, "No puede dejar el nombre de la empresa en blanco");
        EXPECT_EQ(t.State(), DataSetState::Edit);

        t.FieldPut("Nombre", Value::text("Acme"));
        // An IBAN holding only "ES12" is refused with the bank as the field to fix.
        t.FieldPut("BancoIban", Value::text("ES12"));
        no = e.Guarda("", todayDay());
        ASSERT_TRUE(no.has_value());
        EXPECT_EQ(no->mensaje, ansi(u8"Banco en blanco no válido"));
        EXPECT_EQ(no->campo, RechazoEmpresa::Campo::Banco);

        // A whole, valid account passes; a server typed as an address does not.
        const std::string cuenta = "0200051332";
        t.FieldPut("BancoCod", Value::text("2100"));
        t.FieldPut("BancoSuc", Value::text("0418"));
        t.FieldPut("BancoDC", Value::text(CALCULADC("2100", "0418", cuenta)));
        t.FieldPut("BancoCuenta", Value::text(cuenta));
        t.FieldPut("BancoIban", Value::text("ES" + IBANDIG("2100", "0418", cuenta)));
        // A URL with a scheme, a user and a folder is refused; only a server name is expected in
        // this field.
        t.FieldPut("FTPServer", Value::text("ftp://usuario@servidor/carpeta"));
        no = e.Guarda("", todayDay());
        ASSERT_TRUE(no.has_value());
        EXPECT_EQ(no->campo, RechazoEmpresa::Campo::ServidorFTP);
        EXPECT_EQ(no->mensaje, msgServidorFTPNoValido());
        // lGuardado stays false after any rejected save.
        EXPECT_FALSE(e.lGuardado);
        // Cancelled (the flow ends without Termina): nothing stays behind.
    }
    // Once the editor leaves its scope without Termina, no company is active and no company file
    // remains in the folder.
    EXPECT_FALSE(srv->HayEmpresaActiva());
    EXPECT_TRUE(companies().empty());
}

TEST_F(Empresas, TheFtpPasswordIsStoredProtectedAndReadBack) {
    // The password holds a non-ASCII letter, so protection and reading back must keep it through
    // the ansi conversion.
    const std::string clave = ansi(u8"clave-ñ-secreta");
    std::string file = alta("Nube", clave, {{"FTPFolder", Value::text("docs")}});
    std::string guardada = config(file, "FTPPassword").asText();
    // The stored value is neither the password nor contains it, carries the protected mark, and is
    // at most 100 characters long.
    EXPECT_NE(guardada, clave);
    EXPECT_EQ(guardada.find(clave), std::string::npos);
    EXPECT_TRUE(esClaveFTPProtegida(guardada));
    EXPECT_LE(guardada.size(), 100u);
    EXPECT_EQ(leeClaveFTP(guardada), clave);
    // The clear password is known to redactSecrets, which replaces it in log text with kRedacted.
    EXPECT_EQ(redactSecrets("clave: " + clave), "clave: " + std::string(kRedacted));
    // The folder typed as "docs" is stored with a leading slash.
    EXPECT_EQ(config(file, "FTPFolder").asText(), "/docs");
    // Each save enciphers anew.
    EXPECT_NE(protegeClaveFTP(clave), guardada);

    // Editing shows it in clear; saving unchanged keeps it readable.
    {
        EdicionEmpresa e(*srv);
        ASSERT_TRUE(e.Edicion("Nube.db"));
        // In the edit form, cClaveFTP holds the clear text read from the protected value.
        EXPECT_EQ(e.cClaveFTP, clave);
        EXPECT_FALSE(e.Guarda(e.cClaveFTP, todayDay()).has_value());
        e.Termina();
    }
    EXPECT_EQ(leeClaveFTP(config(file, "FTPPassword").asText()), clave);

    // A value written in clear before is read as it is and protected at the next save.
    conecta(file)->Execute("UPDATE Config SET FTPPassword = 'vieja'");
    {
        EdicionEmpresa e(*srv);
        ASSERT_TRUE(e.Edicion("Nube.db"));
        EXPECT_EQ(e.cClaveFTP, "vieja");
        EXPECT_FALSE(e.Guarda(e.cClaveFTP, todayDay()).has_value());
        e.Termina();
    }
    guardada = config(file, "FTPPassword").asText();
    EXPECT_TRUE(esClaveFTPProtegida(guardada));
    EXPECT_EQ(leeClaveFTP(guardada), "vieja");

    // One protected under another key cannot be read; left empty, it stays as stored.
    const std::string ajena = std::string(kPrefijoClaveFTP) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    conecta(file)->Execute("UPDATE Config SET FTPPassword = ?", {Value::text(ajena)});
    {
        EdicionEmpresa e(*srv);
        ASSERT_TRUE(e.Edicion("Nube.db"));
        // lClaveIlegible is set and the password field is shown empty.
        EXPECT_TRUE(e.lClaveIlegible);
        EXPECT_EQ(e.cClaveFTP, "");
        EXPECT_FALSE(e.Guarda("", todayDay()).has_value());
        e.Termina();
    }
    EXPECT_EQ(config(file, "FTPPassword").asText(), ajena);
    EXPECT_FALSE(leeClaveFTP(ajena).has_value());
    // An empty password protects to an empty string, so a blank password stays blank in Config.
    EXPECT_EQ(protegeClaveFTP(""), "");
}

TEST_F(Empresas, RenamingAnEditedCompanyNeverReplacesAnotherOne) {
    std::string acme = alta("Acme");
    std::string beta = alta("Beta");
    // The first file's bytes are kept to prove that a later rename onto its name leaves it
    // untouched.
    const std::string acmeBytes = slurp(acme);
    auto renombra = [&](const std::string& fichero, const std::string& nombre) {
        EdicionEmpresa e(*srv);
        EXPECT_TRUE(e.Edicion(fichero));
        e.oTable().FieldPut("Nombre", Value::text(nombre));
        EXPECT_FALSE(e.Guarda("", todayDay()).has_value());
        return e.Termina();
    };
    // Renaming the second company to the first one's name keeps the second file where it is and
    // reports that the name is taken.
    EXPECT_EQ(renombra("Beta.db", "Acme"), beta);
    EXPECT_EQ(slurp(acme), acmeBytes);
    EXPECT_EQ(recorder.last(), msgFicheroOcupado("Acme.db", "Beta.db"));
    EXPECT_EQ(config(beta, "Nombre").asText(), "Acme");  // the data is saved all the same

    // A free name moves the file: the new path comes back and the old one is gone.
    EXPECT_EQ(renombra("Beta.db", "Gamma"), data("Gamma.db"));
    EXPECT_FALSE(fs::exists(beta));

    // A file the free-name search named keeps its name, silently.
    std::string otra = alta("Acme");
    EXPECT_EQ(otra, data("Acme (1).db"));
    // The messages are cleared so the emptiness check covers only the next save.
    recorder.messages.clear();
    EXPECT_EQ(renombra("Acme (1).db", "Acme"), otra);
    EXPECT_TRUE(recorder.messages.empty());

    // Cancelling an edit writes nothing and renames nothing.
    {
        EdicionEmpresa e(*srv);
        ASSERT_TRUE(e.Edicion("Gamma.db"));
        e.oTable().FieldPut("Nombre", Value::text("Delta"));
        // Termina without Guarda returns the file unchanged, and the next line shows the typed
        // name was not written.
        EXPECT_EQ(e.Termina(), data("Gamma.db"));
    }
    EXPECT_EQ(config(data("Gamma.db"), "Nombre").asText(), "Gamma");

    // Another copy of the program has it open: the data is saved, the file
    // keeps its name for now, and the person is told both in one message.
    {
        // A second service opens the same file as another running program would; with lShowErrors
        // off, it adds no messages of its own.
        TSqliteContaServicios otra;
        otra.lShowErrors = false;
        ASSERT_TRUE(otra.AbrirEmpresa(data("Gamma.db"), false));
        recorder.messages.clear();
        EXPECT_EQ(renombra("Gamma.db", "Delta"), data("Gamma.db"));
        // Exactly one message, of kind "info", tells both outcomes.
        ASSERT_EQ(recorder.messages.size(), 1u) << recorder.last();
        EXPECT_EQ(recorder.messages[0].kind, "info");
        EXPECT_EQ(recorder.last(), msgRenombreEnUso("Gamma.db", "Delta.db"));
        EXPECT_EQ(config(data("Gamma.db"), "Nombre").asText(), "Delta");
        EXPECT_FALSE(fs::exists(data("Delta.db")));
        // The refused rename leaves the main service's lShowErrors as it was.
        EXPECT_TRUE(srv->lShowErrors);
    }
    // Saved again once the other copy has let it go, it takes the name.
    EXPECT_EQ(renombra("Gamma.db", "Delta"), data("Delta.db"));

    // A file that is gone is told with its path.
    EdicionEmpresa e(*srv);
    EXPECT_FALSE(e.Edicion("Nadie.db"));
    EXPECT_EQ(recorder.messages.back().kind, "stop");
    // The opening error is followed by two CR LF pairs and then the full path.
    EXPECT_EQ(recorder.last(), "Error en apertura de empresa: \r\n\r\n" + data("Nadie.db"));
}

TEST_F(Empresas, DeletingAsksAfterTheLoginAndCopyingTellsTheOutcome) {
    std::string acme = alta("Acme");
    // Answers are used in order by the yes/no questions; false answers No.
    recorder.answers = {false};
    EXPECT_FALSE(suprimeEmpresa(*srv, "Acme.db"));
    EXPECT_EQ(recorder.last(), msgSuprimirEmpresa());
    EXPECT_TRUE(fs::exists(acme));

    // Copies keep the file's bytes, still enciphered.
    std::string copia = data("Copia.db");
    EXPECT_TRUE(copiaEmpresa(*srv, "Acme.db", copia));
    EXPECT_EQ(recorder.last(), "Empresa copiada correctamente");
    EXPECT_EQ(slurp(copia), slurp(acme));
    // Copying a company onto its own file fails with a "stop" message that starts with the copy
    // error text.
    EXPECT_FALSE(copiaEmpresa(*srv, "Acme.db", acme));
    EXPECT_EQ(recorder.messages.back().kind, "stop");
    EXPECT_EQ(recorder.last().rfind("Error en el proceso de copia", 0), 0u);

    recorder.answers = {true};
    EXPECT_TRUE(suprimeEmpresa(*srv, "Copia.db"));
    EXPECT_FALSE(fs::exists(copia));

    // A company whose entries link documents on the server: the copy is told
    // that it shares them (blank links are none).
    conecta(acme)->Execute("INSERT INTO Notas (AsientoID, Nota, Url1, Url2, Url3) VALUES "
                           "(1, '', 'https://w/B1/1-1.pdf', ' ', 'https://w/B1/1-3.jpg'), (2, 'x', '', '', NULL), "
                           "(3, '', '', 'https://w/B1/3-2', '')");
    // -1 proves that pruebaCopiaEmpresa writes the count.
    std::int64_t documentos = -1;
    ASSERT_TRUE(pruebaCopiaEmpresa(*srv, "Acme.db", &documentos));
    EXPECT_EQ(documentos, 3);
    // Passing the count makes the outcome message add the shared-documents notice after a blank
    // line.
    EXPECT_TRUE(copiaEmpresa(*srv, "Acme.db", copia, documentos));
    EXPECT_EQ(recorder.last(), msgEmpresaCopiada() + "\r\n\r\n" + msgDocumentosCompartidos(3));
    EXPECT_EQ(msgDocumentosCompartidos(3).rfind("La copia enlaza los mismos 3 documentos del servidor FTP", 0), 0u);

    // A company whose login is refused is neither asked about nor deleted.
    addUser(acme, "1", "JEFE", "x", true, false, false);
    recorder.messages.clear();
    recorder.answers = {true};
    EXPECT_FALSE(suprimeEmpresa(*srv, "Acme.db"));
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_TRUE(fs::exists(acme));
    for (const auto& m : recorder.messages) EXPECT_NE(m.kind, "yesno");
}

TEST_F(Empresas, TheActivePeriodIsAYearOfFourFigures) {
    EdicionEmpresa e(*srv);
    ASSERT_TRUE(e.Alta());
    DataSet& t = e.oTable();
    t.FieldPut("Nombre", Value::text("Acme"));
    struct Case {
        Value periodo;
        bool ok;
    } cases[] = {
        {Value::integer(0), false},    {Value::integer(999), false}, {Value::integer(1899), false},
        {Value::integer(-2024), false}, {Value(), false},             {Value::integer(1900), true},
        {Value::integer(2024), true},
    };
    for (const Case& c : cases) {
        // Nil is labelled by hand because it has no integer to print.
        SCOPED_TRACE(c.periodo.isNil() ? std::string("NIL") : std::to_string(c.periodo.asInteger()));
        t.FieldPut("Periodo", c.periodo);
        auto no = compruebaEmpresa(t);
        EXPECT_EQ(!no.has_value(), c.ok);
        if (no) {
            EXPECT_EQ(no->campo, RechazoEmpresa::Campo::Periodo);
            EXPECT_EQ(no->mensaje, msgPeriodoNoValido());
        }
    }
    t.FieldPut("Periodo", Value::integer(0));
    // Guarda runs the same check, so a year of 0 refuses the save.
    ASSERT_TRUE(e.Guarda("", todayDay()).has_value());
    EXPECT_FALSE(e.lGuardado);
}

// A company with its three kinds of users; the session has accepted no login yet.
class EmpresaConUsuarios : public Empresas {
protected:
    void SetUp() override {
        Empresas::SetUp();
        // Each test in this fixture starts with a company that has three users differing in their
        // rights flags.
        acme = alta("Acme");
        addUser(acme, "1", "JEFE", "jefe", true, false, false);
        addUser(acme, "2", "LECTOR", "ver", false, true, false);
        addUser(acme, "3", "NOEXP", "nada", false, false, true);
    }
    // Forgets the session's login, as a new run.
    void olvida() {
        // With both cleared, the next flow that needs the company asks for the login again.
        srv->setLoginName("");
        srv->setLoginPassword("");
    }
    std::string acme;
};

TEST_F(EmpresaConUsuarios, AReadOnlyUserNeitherChangesTheSettingsNorDeletesNorCopies) {
    // A dump of the file taken now is compared at the end to prove that no refused action wrote to
    // it.
    const auto antes = dumpFile(acme);
    // The settings: the form's file flow refuses after the login.
    {
        EdicionEmpresa e(*srv);
        // The login answers are queued as user and password pairs, used in order.
        ui.typed = {{"LECTOR", "ver"}};
        EXPECT_FALSE(e.Edicion("Acme.db"));
        EXPECT_EQ(recorder.messages.back().kind, "stop");
        EXPECT_EQ(recorder.last(), msgSinDerechoEscritura());
        // The refused edit leaves no company active.
        EXPECT_FALSE(srv->HayEmpresaActiva());
    }
    // Deleting: refused before the question.
    olvida();
    recorder.messages.clear();
    recorder.answers = {true};
    ui.typed = {{"LECTOR", "ver"}};
    // The read-only login is refused before any yes/no question is asked.
    EXPECT_FALSE(suprimeEmpresa(*srv, "Acme.db"));
    EXPECT_EQ(recorder.last(), msgSinDerechoEscritura());
    for (const auto& m : recorder.messages) EXPECT_NE(m.kind, "yesno");
    // Copying: neither the read-only user nor the one denied exports.
    struct Case {
        const char* usuario;
        const char* clave;
        bool puede;
        std::string mensaje;
    } cases[] = {
        {"LECTOR", "ver", false, msgDerecho(Derecho::Escritura)},
        {"NOEXP", "nada", false, msgDerecho(Derecho::Exportacion)},
        {"JEFE", "jefe", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usuario);
        // Each case forgets the previous login so its own user is the one asked.
        olvida();
        ui.typed = {{c.usuario, c.clave}};
        // Without a count pointer, the trial only reports whether the copy may go ahead.
        EXPECT_EQ(pruebaCopiaEmpresa(*srv, "Acme.db"), c.puede);
        if (!c.puede) {
            EXPECT_EQ(recorder.last(), c.mensaje);
        }
        EXPECT_FALSE(srv->HayEmpresaActiva());
    }
    EXPECT_EQ(dumpFile(acme), antes);
    // A writer edits, and is asked for the login once (not again to open the form).
    olvida();
    ui.dialogs = 0;
    // This user is denied exports but may write, so the edit is allowed after a single login
    // dialog.
    ui.typed = {{"NOEXP", "nada"}};
    EdicionEmpresa e(*srv);
    EXPECT_TRUE(e.Edicion("Acme.db"));
    EXPECT_EQ(ui.dialogs, 1);
}

TEST_F(EmpresaConUsuarios, CopyingOntoAnotherCompanyNeedsItsLoginAndKeepsADatedCopy) {
    const std::string beta = alta("Beta");
    // Any .bak file in the data folder means a dated copy of the target was kept.
    auto hayFechadas = [&] {
        for (const auto& f : fs::directory_iterator(dataDir()))
            if (f.path().extension() == ".bak") return true;
        return false;
    };
    // Beta's users now; Acme, the copy's source, has its own.
    addUser(beta, "1", "DUENO", "beta", true, false, false);
    addUser(beta, "2", "LECTOR", "ver", false, true, false);
    const auto betaAntes = dumpFile(beta);
    struct Case {
        const char* what;
        std::deque<std::pair<std::string, std::string>> typed;
        std::deque<bool> answers;
    } refused[] = {
        {"login cancelled", {}, {true}},
        {"wrong password", {{"DUENO", "1"}, {"DUENO", "2"}, {"DUENO", "3"}, {"DUENO", "4"}}, {true}},
        {"read-only user of the target", {{"LECTOR", "ver"}}, {true}},
        {"question answered no", {{"DUENO", "beta"}}, {false}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        olvida();
        ui.typed = c.typed;
        recorder.answers = c.answers;
        // In every refused case, the target keeps its content and no dated copy appears.
        EXPECT_FALSE(copiaEmpresa(*srv, "Acme.db", beta));
        EXPECT_EQ(dumpFile(beta), betaAntes);
        EXPECT_FALSE(hayFechadas());
    }
    // Confirmed with Beta's login and the question.
    olvida();
    recorder.messages.clear();
    ui.typed = {{"DUENO", "beta"}};
    recorder.answers = {true};
    ASSERT_TRUE(copiaEmpresa(*srv, "Acme.db", beta));
    // The first message is the replacement question, naming the target and the source file.
    EXPECT_EQ(recorder.messages.front().kind, "yesno");
    EXPECT_EQ(recorder.messages.front().text, preguntaReemplazo(ansiToPath(beta), "por una copia de Acme.db"));
    EXPECT_EQ(slurp(beta), slurp(acme));
    ASSERT_FALSE(srv->CopiaReemplazada().empty());
    // CopiaReemplazada holds a file with the target's old content.
    EXPECT_EQ(dumpFile(srv->CopiaReemplazada()), betaAntes);
    EXPECT_EQ(recorder.last(), msgEmpresaCopiada() + "\r\n\r\n" +
                                   ansi(u8"La empresa reemplazada se ha guardado en ") + srv->CopiaReemplazada());
}

TEST_F(Empresas, TheFtpTestChecksItsFieldsAndConnectsToARealServer) {
    using Campo = RechazoFTP::Campo;
    struct Case {
        DatosFTP datos;
        const char* mensaje;
        Campo campo;
    } cases[] = {
        {{"", "u", "c", "/d"}, "Debe de introducir el nombre del servidor", Campo::Servidor},
        {{"s", "", "c", "/d"}, "Debe de introducir el nombre del usuario", Campo::Usuario},
        {{"s", "u", "", "/d"}, "Debe de introducir la clave del usuario", Campo::Clave},
        {{"s", "u", "c", ""}, "Debe de introducir el nombre de la carpeta en el servidor", Campo::Carpeta},
    };
    for (Case& c : cases) {
        auto no = compruebaFTP(c.datos);
        ASSERT_TRUE(no.has_value()) << c.mensaje;
        EXPECT_EQ(no->mensaje, c.mensaje);
        EXPECT_EQ(no->campo, c.campo);
    }
    // A server written with a user part, "u@host", is refused.
    DatosFTP malo{"u@host", "u", "c", "d"};
    ASSERT_TRUE(compruebaFTP(malo).has_value());

    test::FtpServer server;
    ASSERT_TRUE(server.running());
    DatosFTP d{server.address(), server.user(), server.password(), "documentos"};
    // compruebaFTP takes the data by reference and adds the leading slash to the folder.
    EXPECT_FALSE(compruebaFTP(d).has_value());
    EXPECT_EQ(d.carpeta, "/documentos");
    EXPECT_TRUE(pruebaConexionFTP(d, 5000));
    EXPECT_EQ(recorder.last(), msgConexionFTPCorrecta());
    // One wait indicator was open during the test and all were closed afterwards.
    EXPECT_EQ(recorder.maxWaitDepth, 1);
    EXPECT_EQ(recorder.waitDepth, 0);

    d.clave = "equivocada";
    EXPECT_FALSE(pruebaConexionFTP(d, 5000));
    EXPECT_EQ(recorder.last().rfind("No se pudo conectar con el servidor FTP, proceso abortado", 0), 0u);
    // The failure message never repeats the wrong password.
    EXPECT_EQ(recorder.last().find("equivocada"), std::string::npos);
}

}  // namespace
