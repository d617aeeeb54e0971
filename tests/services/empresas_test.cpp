// Company files on real enciphered databases: connecting to the general
// database, creating from the template, opening with the schema-version
// check, listing, copying, renaming, destroying, choosing, and the default
// rows for new companies.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "company_fixture.h"
#include "services/ficheros.h"

using namespace tallyra;
using test::CompanyTest;
namespace fs = std::filesystem;

namespace {

// Error messages join their heading and body with carriage-return and line-feed pairs.
const std::string kCrLf = "\r\n";

using EmpresasTest = CompanyTest;

// Connecting leaves the general database open for a super user. Disconnecting removes it, and a
// reconnect under a wrong or empty installation password fails with a message that begins with the
// heading and the general file's path.
TEST_F(EmpresasTest, ConnectingReportsAMissingOrWrongInstallationPassword) {
    EXPECT_TRUE(srv->oDSGeneral() && srv->oDSGeneral()->lConnected());
    EXPECT_TRUE(srv->lUserSuper());
    EXPECT_TRUE(srv->DesConectar());
    EXPECT_EQ(srv->oDSGeneral(), nullptr);
    // Once disconnected there is nothing left to close, so a second DesConectar returns false.
    EXPECT_FALSE(srv->DesConectar());

    const std::string head =
        ansi(u8"Error en Tallyra: Apertura de base de datos") + kCrLf + kCrLf + "Error de apertura de " + data("General.db");
    // setPassword changes the password the next Conectar uses, so the general file no longer opens
    // with it.
    setPassword("otraClave1234");
    EXPECT_FALSE(srv->Conectar());
    EXPECT_EQ(srv->oDSGeneral(), nullptr);
    // rfind from position 0 checks that the message starts with the heading and two line breaks
    // before the cause.
    EXPECT_EQ(srv->cErrorMsg.rfind(head + kCrLf + kCrLf, 0), 0u) << srv->cErrorMsg;
    EXPECT_NE(srv->cErrorMsg.find("no abre este fichero"), std::string::npos);

    setPassword("");
    EXPECT_FALSE(srv->Conectar());
    EXPECT_EQ(srv->cErrorMsg.rfind(head + kCrLf + kCrLf, 0), 0u);
    EXPECT_NE(srv->cErrorMsg.find("No se encuentra la clave"), std::string::npos);
    // Each of the two failed connections put its message on screen.
    EXPECT_EQ(shown("Error de apertura de"), 2);
}

// Creating with an empty name makes a temporary company file in the data folder. Its name carries
// this process's id, only its owner may read and write it, and no company is left open.
TEST_F(EmpresasTest, CreatedCompanyIsTheTemplateWithoutGeneralTablesAndOneConfigRow) {
    std::string temp;
    ASSERT_TRUE(srv->CrearEmpresa(temp));
    // A file of the data folder under a name of this run's own, listed as no company.
    EXPECT_EQ(ansiToPath(temp).parent_path(), dataDir());
    EXPECT_EQ(pathToAnsi(ansiToPath(temp).filename()).rfind("_temp_" + std::to_string(::getpid()) + "-", 0), 0u);
    EXPECT_EQ(ansiToPath(temp).extension(), ".dat");
    // The books are their owner's alone.
    EXPECT_EQ((std::filesystem::status(ansiToPath(temp)).permissions() & std::filesystem::perms::all), (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
    EXPECT_FALSE(srv->HayEmpresaActiva());
    EXPECT_TRUE(srv->oDSGeneral()->lConnected());  // closed around the copy, then reconnected

    auto ds = conecta(temp);
    auto tables = ds->GetTables();
    // Tables kept only in the general database are dropped from the copy of the template.
    for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
        EXPECT_EQ(std::count(tables.begin(), tables.end(), t), 0) << t;
    // A single Config row holds the current schema version and 3 in both TipPyG and TipBalSit.
    Row cfg = ds->QueryRow("SELECT COUNT(*), MAX(Version), MAX(TipPyG), MAX(TipBalSit) FROM Config");
    EXPECT_EQ(cfg[0].asInteger(), 1);
    EXPECT_EQ(cfg[1].asInteger(), TContaServicios::kDBVersion);
    EXPECT_EQ(cfg[2].asInteger(), 3);
    EXPECT_EQ(cfg[3].asInteger(), 3);
    EXPECT_GT(ds->QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger(), 0);
    ds->Disconnect();
    // The new file is enciphered under the installation password.
    EXPECT_EQ(claveDelFichero(temp, password()), ClaveFichero::Coincide);

    // A second creation takes a file of its own; a named creation never
    // overwrites a file that exists.
    std::string again;
    ASSERT_TRUE(srv->CrearEmpresa(again));
    EXPECT_NE(again, temp);
    EXPECT_TRUE(fs::exists(ansiToPath(temp)));
    // The second file is renamed to Acme. CrearEmpresa, given that existing path, returns false
    // and leaves its bytes as they were.
    std::string otra = srv->RenombrarEmpresa(again, "Acme", true);
    const std::string before = slurp(otra);
    std::string named = otra;
    EXPECT_FALSE(srv->CrearEmpresa(named));
    EXPECT_EQ(slurp(otra), before);
}

TEST_F(EmpresasTest, OpeningChecksTheFileTheKeyAndTheSchemaVersion) {
    std::string acme = crea("Acme");
    {
        auto ds = conecta(acme);
        // The period set here shows in the window title after opening.
        ds->Execute("UPDATE Config SET Periodo = 2024");
        // This user's highest entry marks where the working session begins.
        ds->Execute("INSERT INTO Apuntes (Asiento, Fecha, Cuenta, Tipo, Importe, Username) VALUES "
                    "(5, '2024-01-02', '5700000000', 'D', 1, ?), (7, '2024-01-02', '5700000000', 'H', 1, ?), "
                    "(9, '2024-01-02', '5700000000', 'D', 1, 'OTRO')",
                    Params{Value::text(srv->cUserName), Value::text(srv->cUserName)});
    }
    ASSERT_TRUE(srv->AbrirEmpresa("Acme.db"));
    EXPECT_TRUE(srv->HayEmpresaActiva());
    // Entries 5 and 7 are this user's and 9 is another user's, so the last entry taken is 7.
    EXPECT_EQ(srv->nUltAsiento, 7);
    EXPECT_EQ(srv->Fichero(), acme);
    // The title joins the program name, the file name and the period in brackets. Closing brings
    // back the no-company title, and a second close fails.
    EXPECT_EQ(ui.title, "Tallyra Local - Acme.db (2024)");
    EXPECT_TRUE(srv->CerrarEmpresa());
    EXPECT_EQ(ui.title, "Tallyra Local - Ninguna empresa activa");
    EXPECT_FALSE(srv->CerrarEmpresa());

    const std::string head = ansi(u8"Error en Tallyra: Apertura de empresa") + kCrLf + kCrLf;
    // An empty name fails. A bare file name is looked for in the data folder, and the message
    // names it with its full path.
    EXPECT_FALSE(srv->AbrirEmpresa(""));
    EXPECT_FALSE(srv->AbrirEmpresa("Nadie.db"));
    EXPECT_EQ(srv->cErrorMsg, head + "No existe empresa: " + data("Nadie.db"));

    // Another schema version: refused with the exact message, left closed.
    {
        auto ds = conecta(acme);
        // A Config version other than kDBVersion blocks the opening with the exact incompatibility
        // message.
        ds->Execute("UPDATE Config SET Version = 12");
    }
    EXPECT_FALSE(srv->AbrirEmpresa(acme));
    EXPECT_FALSE(srv->HayEmpresaActiva());
    EXPECT_EQ(srv->cErrorMsg, head + ansi(u8"Esta versión de Tallyra es incompatible con la base datos de empresa"));

    // A Config without rows passes.
    {
        auto ds = conecta(acme);
        ds->Execute("DELETE FROM Config");
    }
    // With no Config row there is no version to compare, and the period reads 0.
    EXPECT_TRUE(srv->AbrirEmpresa(acme, false));
    EXPECT_EQ(srv->Periodo(), 0);
    srv->CerrarEmpresa(false);

    // A file under another key, and one that is no database at all.
    {
        auto ds = conecta(acme);
        // Re-enciphering under another key makes the file unreadable with the installation
        // password.
        ASSERT_TRUE(ds->Encrypt("otraClave1234"));
    }
    EXPECT_FALSE(srv->AbrirEmpresa(acme));
    // The connection error names the file, then gives the underlying cause after a blank line.
    EXPECT_EQ(srv->cErrorMsg.rfind(head + "Error al conectar con " + acme + kCrLf + kCrLf, 0), 0u) << srv->cErrorMsg;
    EXPECT_NE(srv->cErrorMsg.find("no abre este fichero"), std::string::npos);
    // A plain text file with the .db extension also fails at the connection step.
    std::ofstream(dataDir() / "Basura.db") << "esto no es una base de datos, ni lo pretende";
    EXPECT_FALSE(srv->AbrirEmpresa("Basura.db"));
    EXPECT_EQ(srv->cErrorMsg.rfind(head + "Error al conectar con " + data("Basura.db"), 0), 0u);
    EXPECT_FALSE(srv->HayEmpresaActiva());
}

TEST_F(EmpresasTest, ListingShowsCompanyFilesOnly) {
    // Only the two company files are listed. The copy of the general database, the text file and
    // the directory named like a database are left out.
    crea("Acme");
    crea("Beta");
    fs::copy_file(general(), dataDir() / "Generales.db");
    std::ofstream(dataDir() / "notas.txt") << "x";
    fs::create_directory(dataDir() / "Carpeta.db");
    DataSet ds;
    ASSERT_TRUE(srv->LoadEmpresas(ds));
    ASSERT_EQ(ds.RecCount(), 2);
    EXPECT_EQ(ds.FieldGet("NOMBRE").asText(), "Acme.db");
    // The date column holds nineteen characters with a space at index 10, between the date and the
    // time.
    EXPECT_EQ(ds.FieldGet("FECHA").asText().size(), 19u);
    EXPECT_EQ(ds.FieldGet("FECHA").asText()[10], ' ');
    ds.Skip(1);
    EXPECT_EQ(ds.FieldGet("NOMBRE").asText(), "Beta.db");
    // Loading again refills rather than adds.
    srv->LoadEmpresas(ds);
    EXPECT_EQ(ds.RecCount(), 2);
}

TEST_F(EmpresasTest, ReservedNamesAreNeverGivenAndCompaniesAlreadyUnderOneAreListedAndDeletable) {
    // A company may be called by a name the program keeps for its own files;
    // its file takes "Empresa " in front.
    for (auto [nombre, fichero] : std::initializer_list<std::pair<const char*, const char*>>{
             {"General", "Empresa General"}, {"general s.a.", "Empresa general sa"},
             {"GENERAL DE OBRAS SL", "Empresa GENERAL DE OBRAS SL"}, {"Defecto", "Empresa Defecto"},
             {"DEFECTO 2", "Empresa DEFECTO 2"}, {"Mi General", "Mi General"}, {" General", " General"}}) {
        SCOPED_TRACE(nombre);
        // Only a name whose first word is General or Defecto, in any letter case, takes the
        // prefix. "Mi General" and the name with a leading space keep their form, and the dots of
        // "s.a." are dropped.
        EXPECT_EQ(nombreFicheroEmpresa(nombre), fichero);
        // A prefixed file name is not itself counted as reserved.
        EXPECT_FALSE(esNombreReservado(std::string(fichero) + ".db"));
    }
    std::string acme = crea("Acme");
    // Renaming goes through the same prefixing, and renaming back returns the original path.
    const std::string obras = srv->RenombrarEmpresa("Acme.db", "GENERAL DE OBRAS SL", false);
    EXPECT_EQ(obras, data("Empresa GENERAL DE OBRAS SL.db"));
    EXPECT_EQ(srv->RenombrarEmpresa("Empresa GENERAL DE OBRAS SL.db", "Acme", false), acme);
    // Companies made before the names were refused, beside the template and a copy of the general database.
    fs::copy_file(acme, dataDir() / "General SA.db");
    fs::copy_file(acme, dataDir() / "Defecto.db");
    fs::copy_file(general(), dataDir() / "Generales.db");
    DataSet ds;
    ASSERT_TRUE(srv->LoadEmpresas(ds));
    std::vector<std::string> listadas;
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) listadas.push_back(ds.FieldGet("NOMBRE").asText());
    // Companies whose files already carry a reserved name are listed in name order and can be
    // deleted, while Generales.db stays out of the list.
    EXPECT_EQ(listadas, (std::vector<std::string>{"Acme.db", "Defecto.db", "General SA.db"}));
    EXPECT_TRUE(srv->DestruirEmpresa("General SA.db"));
    EXPECT_TRUE(srv->DestruirEmpresa("Defecto.db"));
    EXPECT_FALSE(fs::exists(dataDir() / "General SA.db"));
    EXPECT_FALSE(fs::exists(dataDir() / "Defecto.db"));
    // The general database and its copies stay.
    EXPECT_FALSE(srv->DestruirEmpresa("Generales.db"));
    EXPECT_FALSE(srv->DestruirEmpresa("General.db"));
    EXPECT_TRUE(fs::exists(dataDir() / "Generales.db"));
    EXPECT_TRUE(fs::exists(general()));
}

// CopiarEmpresa takes a company's file name and a destination path. The copy matches the source
// byte for byte and keeps owner-only permissions.
TEST_F(EmpresasTest, CopyIsABytesCopyAndNeverOntoItself) {
    std::string acme = crea("Acme");
    {
        auto ds = conecta(acme);
        ds->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('UNO')");
    }
    const std::string original = slurp(acme);
    const std::string copia = pathToAnsi(root.path() / "Copia.db");
    ASSERT_TRUE(srv->CopiarEmpresa("Acme.db", copia));
    EXPECT_EQ(slurp(copia), original);
    EXPECT_EQ(dumpFile(copia), dumpFile(acme));
    EXPECT_EQ((std::filesystem::status(ansiToPath(copia)).permissions() & std::filesystem::perms::all), (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));

    // Onto itself under other spellings, a symbolic link and a hard link.
    fs::create_symlink(acme, root.path() / "enlace.db");
    fs::create_hard_link(acme, root.path() / "duro.db");
    // Every spelling that reaches the source file is refused, whether through dots, a symbolic
    // link or a hard link, and the source bytes stay as they were.
    for (const std::string& target : {acme, pathToAnsi(dataDir() / "." / ".." / "Data" / "Acme.db"),
                                      pathToAnsi(root.path() / "enlace.db"), pathToAnsi(root.path() / "duro.db")}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(srv->CopiarEmpresa("Acme.db", target));
        EXPECT_EQ(slurp(acme), original);
    }
    // Onto the open company, or onto the general database: refused.
    std::string beta = crea("Beta");
    ASSERT_TRUE(srv->AbrirEmpresa(beta));
    const std::string betaBytes = slurp(beta);
    // The active company's file is refused as a destination with this exact message and keeps its
    // bytes; the general database is refused too.
    EXPECT_FALSE(srv->CopiarEmpresa("Acme.db", beta));
    EXPECT_EQ(srv->cErrorMsg, "Fichero coincidente con la empresa activa. Imposible de copiar");
    EXPECT_EQ(slurp(beta), betaBytes);
    EXPECT_FALSE(srv->CopiarEmpresa("Acme.db", data("General.db")));

    // The open company itself copies consistently, and stays open.
    ASSERT_TRUE(srv->CopiarEmpresa("Beta.db", copia));
    EXPECT_TRUE(srv->HayEmpresaActiva());
    EXPECT_EQ(dumpFile(copia), dumpFile(beta));
    EXPECT_EQ((std::filesystem::status(ansiToPath(copia)).permissions() & std::filesystem::perms::all), (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
}

TEST_F(EmpresasTest, ACopyIsNeverMadeUnderANameTheProgramKeepsForItsOwnFiles) {
    crea("Acme");
    // The symbolic link gives a second path into the data folder.
    fs::create_directory_symlink(dataDir(), root.path() / "datos");
    // Relative destinations are in the data folder, as the source is.
    for (const std::string& destino :
         {std::string("Defecto.db"), std::string("defecto.DB"), std::string("./DEFECTO.db"),
          std::string("../Data/Defecto.db"), pathToAnsi(dataDir() / "Defecto.db"),
          pathToAnsi(root.path() / "datos" / "Defecto.db"), std::string("Generales.db"), std::string("general.db"),
          std::string("Defecto copia.db"), pathToAnsi(root.path() / "General.db")}) {
        SCOPED_TRACE(destino);
        srv->cErrorMsg.clear();
        EXPECT_FALSE(srv->CopiarEmpresa("Acme.db", destino));
        EXPECT_NE(srv->cErrorMsg.find(ansi(u8"está reservado para los ficheros del programa")), std::string::npos)
            << srv->cErrorMsg;
    }
    std::vector<std::string> hay;
    for (const auto& e : fs::directory_iterator(dataDir())) hay.push_back(pathToAnsi(e.path().filename()));
    std::sort(hay.begin(), hay.end());
    // None of the refused copies left a file behind in either folder.
    EXPECT_EQ(hay, (std::vector<std::string>{"Acme.db", "General.db"}));
    EXPECT_FALSE(fs::exists(root.path() / "General.db"));
    // A relative name of a company lands beside its source.
    ASSERT_TRUE(srv->CopiarEmpresa("Acme.db", "Copia de Acme.db"));
    EXPECT_EQ(dumpFile(data("Copia de Acme.db")), dumpFile(data("Acme.db")));
}

TEST_F(EmpresasTest, CompanyFileNamesAreSafeAndNeverClobberAnotherCompany) {
    // File names fold accents to their base letters, drop punctuation, path separators and tabs,
    // and trim trailing blanks. In "Pérez & Hijos, S.L." the removed ampersand leaves two spaces.
    // A name made only of dots or blanks gives the empty name.
    struct Case {
        std::u8string nombre;
        std::u8string fichero;
    } cases[] = {
        {u8"Pérez & Hijos, S.L.", u8"Perez  Hijos SL"},
        {u8"Año 2024: ¿Ñu?  ", u8"Ano 2024 Nu"},
        {u8"../../etc/passwd", u8"etcpasswd"},
        {u8"a\\b/c", u8"abc"},
        {u8"...", u8""},
        {u8" \t ", u8""},
        {u8"Mi Empresa", u8"Mi Empresa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(ansi(c.nombre)));
        EXPECT_EQ(nombreFicheroEmpresa(ansi(c.nombre)), ansi(c.fichero));
    }
    // VALIDDBNAME appends .db to the cleaned name inside the given folder, and gives an empty
    // string when nothing of the name remains.
    EXPECT_EQ(VALIDDBNAME("Acme", "/datos/"), "/datos/Acme.db");
    EXPECT_EQ(VALIDDBNAME("...", "/datos/"), "");

    // Two companies of one name; a rename onto another's name keeps the old name.
    std::string first = crea("Mi Empresa");
    std::string second = crea("Mi Empresa");
    EXPECT_EQ(first, data("Mi Empresa.db"));
    EXPECT_EQ(second, data("Mi Empresa (1).db"));
    const std::string firstBytes = slurp(first);
    // Renaming onto a name another company holds returns the unchanged path and leaves that
    // company's bytes alone; a free name moves the file.
    EXPECT_EQ(srv->RenombrarEmpresa("Mi Empresa (1).db", "Mi Empresa", false), second);
    EXPECT_EQ(slurp(first), firstBytes);
    EXPECT_EQ(srv->RenombrarEmpresa("Mi Empresa (1).db", "Otra", false), data("Otra.db"));
    EXPECT_FALSE(fs::exists(dataDir() / "Mi Empresa (1).db"));
}

TEST_F(EmpresasTest, DestroyingRemovesOnlyACompanyOfTheDataFolder) {
    std::string acme = crea("Acme");
    // A leftover journal beside the open company goes with it when the company is destroyed, and
    // no company stays active.
    std::ofstream(acme + "-journal") << "resto";
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    EXPECT_TRUE(srv->DestruirEmpresa("Acme.db"));
    EXPECT_FALSE(srv->HayEmpresaActiva());
    EXPECT_FALSE(fs::exists(acme));
    EXPECT_FALSE(fs::exists(acme + "-journal"));

    std::ofstream(root.path() / "fuera.db") << "x";
    // These are all refused, and their files stay: the general database in any letter case, a path
    // leading out of the data folder, and a reserved name.
    for (const char* nombre : {"General.db", "general.DB", "../fuera.db", "Defecto.db"}) {
        SCOPED_TRACE(nombre);
        EXPECT_FALSE(srv->DestruirEmpresa(nombre));
    }
    EXPECT_TRUE(fs::exists(general()));
    EXPECT_TRUE(fs::exists(root.path() / "fuera.db"));
    std::string temp;
    ASSERT_TRUE(srv->CrearEmpresa(temp));
    // The temporary file from CrearEmpresa can be destroyed by its bare file name.
    EXPECT_TRUE(srv->DestruirEmpresa(pathToAnsi(ansiToPath(temp).filename())));
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(srv->DestruirEmpresa(""));  // no "_temp_.dat" there: nothing to do
}

// Another copy of the program holding a company open, as the program holds
// one: its own data services with the company open on them.
class OtraCopia {
public:
    // With errors kept off screen, only the fixture's services show messages; abierta records
    // whether the opening succeeded.
    explicit OtraCopia(const std::string& fichero) {
        srv.lShowErrors = false;
        abierta = srv.AbrirEmpresa(fichero, false);
    }
    // Data services separate from the fixture's srv, as a second running program would have.
    TSqliteContaServicios srv;
    bool abierta = false;
};

TEST_F(EmpresasTest, ACompanyAnotherCopyHasOpenIsNeitherDeletedRenamedNorReplaced) {
    const std::string acme = crea("Acme");
    const std::string beta = crea("Beta");
    // While the other copy holds Beta open, deleting it, renaming it and copying over it each fail
    // with the busy message. No file is removed, renamed or kept as a replaced copy.
    auto otra = std::make_unique<OtraCopia>(beta);
    ASSERT_TRUE(otra->abierta);
    const auto before = dumpFile(beta);
    // Each operation returns true only if it went through. The rename counts as done when it
    // returns a path other than Beta's.
    struct Case {
        const char* what;
        std::function<bool()> op;
    } cases[] = {
        {"delete", [&] { return srv->DestruirEmpresa("Beta.db"); }},
        {"rename", [&] { return srv->RenombrarEmpresa("Beta.db", "Gamma", true) != beta; }},
        {"copy over", [&] { return srv->CopiarEmpresa("Acme.db", beta); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.op());
        EXPECT_EQ(srv->cErrorMsg, msgEmpresaOcupada());
        EXPECT_TRUE(fs::exists(ansiToPath(beta)));
        EXPECT_FALSE(fs::exists(dataDir() / "Gamma.db"));
        EXPECT_TRUE(srv->CopiaReemplazada().empty());
    }
    EXPECT_EQ(shown(ansi(u8"La empresa está siendo utilizada por otro programa")), 2);  // the copy's caller tells
    // The other copy goes on working on the file that is still there.
    ASSERT_TRUE(otra->srv.GetDSEmpresa()->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('DE LA OTRA')"));
    otra.reset();
    auto after = dumpFile(beta);
    // Apart from the one row the other copy added, Beta's tables are as they were, and no .bak
    // copy is left in the data folder.
    EXPECT_EQ(after["Etiquetas"].size(), before.at("Etiquetas").size() + 1);
    after["Etiquetas"].pop_back();
    EXPECT_EQ(after, before);
    for (const auto& e : fs::directory_iterator(dataDir()))
        EXPECT_NE(e.path().extension(), ".bak") << e.path();

    // Closed there, it may go.
    EXPECT_TRUE(srv->DestruirEmpresa("Beta.db"));
    EXPECT_FALSE(fs::exists(ansiToPath(beta)));
    // Destroying also leaves none of the companion files that ficherosAnexos lists for it.
    for (const fs::path& anexo : ficherosAnexos(ansiToPath(beta))) EXPECT_FALSE(fs::exists(anexo)) << anexo;
}

// Copying over an existing company first keeps its former contents in a .bak file in the data
// folder, named after it with a date part, and CopiaReemplazada gives that path.
TEST_F(EmpresasTest, CopyingOverACompanyKeepsItAsADatedCopy) {
    const std::string acme = crea("Acme");
    const std::string beta = crea("Beta");
    {
        auto ds = conecta(beta);
        ds->Execute("INSERT INTO Etiquetas (Nombre) VALUES ('SOLO DE BETA')");
    }
    const auto beta0 = dumpFile(beta);
    ASSERT_TRUE(srv->CopiarEmpresa("Acme.db", beta));
    EXPECT_EQ(slurp(beta), slurp(acme));
    const fs::path fechada = ansiToPath(srv->CopiaReemplazada());
    ASSERT_FALSE(fechada.empty());
    EXPECT_EQ(fechada.parent_path(), dataDir());
    EXPECT_EQ(pathToAnsi(fechada.filename()).rfind("Beta 2", 0), 0u) << fechada;
    EXPECT_EQ(fechada.extension(), ".bak");
    EXPECT_EQ(dumpFile(pathToAnsi(fechada)), beta0);
    // A second replacement in the same second keeps both.
    ASSERT_TRUE(srv->CopiarEmpresa("Acme.db", beta));
    EXPECT_NE(srv->CopiaReemplazada(), pathToAnsi(fechada));
    EXPECT_TRUE(fs::exists(fechada));
    // A copy to a new file replaces nothing.
    ASSERT_TRUE(srv->CopiarEmpresa("Acme.db", data("Nueva.db")));
    EXPECT_TRUE(srv->CopiaReemplazada().empty());
}

TEST_F(EmpresasTest, TwoCreationsAtOnceNeverShareAFile) {
    // Another copy of the program creating a company while this one's form is open.
    std::string mio;
    // This process's new company is open when another, separately connected services object
    // creates one. The two temporary files differ, each renames to its own name, and both carry
    // the template's accounts.
    ASSERT_TRUE(srv->CrearEmpresa(mio));
    ASSERT_TRUE(srv->AbrirEmpresa(mio, false));
    TSqliteContaServicios otra;
    ASSERT_TRUE(otra.Conectar());
    std::string suyo;
    ASSERT_TRUE(otra.CrearEmpresa(suyo));
    EXPECT_NE(suyo, mio);
    ASSERT_TRUE(srv->HayEmpresaActiva());
    srv->GetDSEmpresa()->Execute("UPDATE Config SET Nombre = 'Mia'");
    srv->CerrarEmpresa(false);
    EXPECT_EQ(srv->RenombrarEmpresa(mio, "Mia", true), data("Mia.db"));
    EXPECT_EQ(otra.RenombrarEmpresa(suyo, "Suya", true), data("Suya.db"));
    EXPECT_EQ(conecta(data("Mia.db"))->QueryValue("SELECT Nombre FROM Config").asText(), "Mia");
    EXPECT_EQ(dumpFile(data("Suya.db"))["Cuentas"], dumpFile(data("Mia.db"))["Cuentas"]);

    // What runs that ended left half made goes at the next start; a live run's stays.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // Leftover temporary files are named _temp_<pid>-<n>.dat, and reconnecting removes only the
    // ended run's file.
    const fs::path muerto = dataDir() / ("_temp_" + std::to_string(child) + "-0.dat");
    const fs::path vivo = dataDir() / ("_temp_" + std::to_string(::getppid()) + "-0.dat");
    for (const fs::path& p : {muerto, vivo}) std::ofstream(p) << "a medias";
    srv->DesConectar();
    ASSERT_TRUE(srv->Conectar());
    EXPECT_FALSE(fs::exists(muerto));
    EXPECT_TRUE(fs::exists(vivo));
}

TEST_F(EmpresasTest, UsersConfigBalancesAndTheGeneralOnlyTablesAreNoDefaultsForNewCompanies) {
    std::string acme = crea("Acme");
    // A user with a password is added, and the typed answer lets the opening that follows pass its
    // login.
    addUser(acme, "1", "JEFE", "clave", true, false, false);
    ui.typed = {{"JEFE", "clave"}};
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    SQLiteConnection conn(*srv->GetDSEmpresa());
    // Counts a table's rows in the general database, to show afterwards that nothing changed
    // there.
    auto general = [&](const std::string& t) {
        return srv->oDSGeneral()->QueryValue("SELECT COUNT(*) FROM " + t).asInteger();
    };
    const char* const tablas[] = {"Usuarios", "Config",          "Saldos",          "Integridad",
                                  "Actualizaciones", "FacturasClaveOperacion", "PerceptorClave"};
    std::map<std::string, std::int64_t> antes;
    for (const char* t : tablas) antes[t] = general(t);
    // Integridad has rows in the general database, so any change there would show in the count.
    EXPECT_GT(antes["Integridad"], 0);
    // The company's own rows, and (as a process may hand it) an empty data
    // set under the table's name, in any letter case.
    for (const std::string tabla : {"Usuarios", "usuarios", "Config", "SALDOS", "Integridad", "integridad",
                                    "Actualizaciones", "FacturasClaveOperacion", "PERCEPTORCLAVE"}) {
        SCOPED_TRACE(tabla);
        // The general-only tables do not exist in a company, so for them an empty one-field data
        // set named after the table is built.
        DataSet page(tabla);
        if (!page.OpenTable(conn, tabla)) {
            page.AddField("Tabla", 'C', 40);
            page.Open();
        }
        srv->cErrorMsg.clear();
        // Each of these tables, in any letter case, is refused both ways with this message, and no
        // general count moves.
        EXPECT_FALSE(srv->EstablecerDefecto(page));
        EXPECT_EQ(srv->cErrorMsg, "No es una tabla de valores por defecto");
        EXPECT_FALSE(srv->RestaurarDefecto(tabla));
    }
    for (const char* t : tablas) EXPECT_EQ(general(t), antes[t]) << t;
    // The company keeps its users: the login stays.
    EXPECT_EQ(srv->GetDSEmpresa()->QueryValue("SELECT COUNT(*) FROM Usuarios").asInteger(), 1);
}

TEST_F(EmpresasTest, ChoosingACompanyClosesThePagesAndOpensTheChosenFile) {
    // With no company file, choosing fails with a message asking to create one first.
    EXPECT_FALSE(srv->SeleccionarEmpresa());
    EXPECT_EQ(recorder.last(), "Debe de crear primero una empresa");
    crea("Acme");
    crea("Beta");
    // The choice counts from zero, so 1 picks Beta.db from the two offered rows, whose third
    // column shows the size in kb; both open pages are closed.
    ui.choice = 1;
    EXPECT_TRUE(srv->SeleccionarEmpresa());
    EXPECT_EQ(ui.pagesClosed, 2);
    EXPECT_EQ(ui.chooserTitle, ansi(u8"Selección de empresa activa"));
    ASSERT_EQ(ui.offered.size(), 2u);
    EXPECT_EQ(ui.offered[1][0], "Beta.db");
    EXPECT_EQ(ui.offered[1][2].substr(ui.offered[1][2].size() - 3), " kb");
    EXPECT_EQ(srv->Fichero(), data("Beta.db"));
    // A choice of -1 cancels: the call fails and no company is left active.
    ui.choice = -1;
    EXPECT_FALSE(srv->SeleccionarEmpresa());
    EXPECT_FALSE(srv->HayEmpresaActiva());
}

TEST_F(EmpresasTest, DefaultsComeFromAPageAndGoBackIntoACompany) {
    std::string acme = crea("Acme");
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    {
        TMyDataSource& emp = *srv->GetDSEmpresa();
        emp.Execute("DELETE FROM Conceptos");
        emp.Execute("INSERT INTO Conceptos (Codigo, Nombre) VALUES ('01', 'Cobro'), ('02', ?)",
                    Params{Value::text(ansi(u8"Línea"))});
        SQLiteConnection conn(emp);
        DataSet page;
        ASSERT_TRUE(page.OpenTable(conn, "Conceptos"));
        page.GoBottom();
        // Both rows of the page's table go into the general database, not just the current row,
        // and the page stays on the row it was on.
        ASSERT_TRUE(srv->EstablecerDefecto(page));
        EXPECT_EQ(page.RecNo(), 2);  // the page keeps its position
    }
    EXPECT_TRUE(srv->oDSGeneral()->lConnected());
    auto general = [&] {
        return srv->oDSGeneral()->QueryArray("SELECT Codigo, Nombre FROM Conceptos ORDER BY Codigo");
    };
    ASSERT_EQ(general().size(), 2u);
    EXPECT_EQ(general()[1][1].asText(), ansi(u8"Línea"));

    // A new company takes them.
    std::string beta = crea("Beta");
    // A company created afterwards receives those rows.
    EXPECT_EQ(dumpFile(beta)["Conceptos"], dumpFile(acme)["Conceptos"]);

    // The company's own changes are undone from the defaults.
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    TMyDataSource& emp = *srv->GetDSEmpresa();
    emp.Execute("UPDATE Conceptos SET Nombre = 'Cambiado'");
    emp.Execute("INSERT INTO Conceptos (Codigo, Nombre) VALUES ('99', 'Sobra')");
    // RestaurarDefecto takes the table name in any letter case and replaces the company's rows
    // with the general ones, undoing the edit and dropping the added row.
    ASSERT_TRUE(srv->RestaurarDefecto("conceptos"));
    EXPECT_EQ(emp.QueryArray("SELECT Codigo, Nombre FROM Conceptos ORDER BY Codigo"), general());

    // Names that are no table of the schema change nothing.
    DataSet raro("Conceptos; DROP TABLE Cuentas");
    raro.AddField("Codigo", 'C', 2);
    raro.Open();
    EXPECT_FALSE(srv->EstablecerDefecto(raro));
    EXPECT_FALSE(srv->RestaurarDefecto("Cuentas\"; DROP TABLE Cuentas; --"));
    DataSet sinNombre;
    EXPECT_FALSE(srv->EstablecerDefecto(sinNombre));
    EXPECT_EQ(general().size(), 2u);
    EXPECT_GT(srv->oDSGeneral()->QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger(), 0);
    EXPECT_GT(emp.QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger(), 0);
}

TEST_F(EmpresasTest, ConnectingRemovesWorkFoldersOfEndedRunsOnly) {
    // Work folders named .tallyra-<pid>-... belong to the run with that id. On connecting, the
    // ended child's folder is removed with its file inside, and the live parent's folder stays.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    fs::path dead = dataDir() / (".tallyra-" + std::to_string(child) + "-abcdef");
    fs::path live = dataDir() / (".tallyra-" + std::to_string(::getppid()) + "-abcdef");
    fs::create_directories(dead);
    fs::create_directories(live);
    std::ofstream(dead / "Acme.dbe") << "plano";
    srv->DesConectar();
    ASSERT_TRUE(srv->Conectar());
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
}

}  // namespace
