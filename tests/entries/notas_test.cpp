// The other data of an entry, headless on a real company file: its note,
// links, labels and colour written back (a blank note deletes its row, a
// colour is changed only when chosen, an invoice's entry keeps its labels in
// the invoice); its documents on a real FTP server on loopback (the names,
// the company folder, the link, a wrong password, a cancel and a refused
// name leaving nothing under the real name; what an upload or a deletion
// would replace asked first, also a name in another letter case in a server
// folder that ignores case, and for a copy of the company, which shares the
// folder; a deletion emptying at once only the stored link of the deleted
// file, never one typed by hand; the uploads of a cancelled dialog); the scanner over SANE's test
// backend; the size line and the fitted zoom of the scanning dialog; and the
// movement reassignment's checks, run and message.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "core/date.h"
#include "core/secrets.h"
#include "core/text.h"
#include "entries/documentos.h"
#include "entries/escaner.h"
#include "entries/listaapuntes.h"
#include "entries/notasasiento.h"
#include "entries/reasigmov.h"
#include "entries/tasientocontable.h"
#include "framework/ftp.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/ftpempresa.h"
#include "services/maestros_fixture.h"
#include "test_support/files.h"
#include "test_support/ftpserver.h"
#include "test_support/saneconfig.h"
#include "test_support/tempdir.h"

using namespace tallyra;
namespace fs = std::filesystem;

namespace {

class NotasTest : public test::EmpresaTest {
protected:
    // Runs the base fixture first and stops if it failed fatally, so nothing is seeded into a
    // company that did not open. The two registration calls come before any row is inserted.
    void SetUp() override {
        EmpresaTest::SetUp();
        if (HasFatalFailure()) return;
        registraAsientoContable();
        registraFacturaContable();
        // INSERT OR IGNORE lets the seed run even when the company already holds these labels or
        // accounts. Later tests expect the label list to read REVISAR then URGENTE.
        exec("INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('REVISAR'), ('URGENTE')");
        exec("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente Uno', 'D'), "
             "('4300000002', 'Cliente Dos', 'D'), ('5720000000', 'Banco', 'D')");
        // Entries 10 and 11 each debit the bank 100 and credit client 4300000001 by 100. That
        // gives every entry two lines on 5 March, which is why the column checks expect two
        // values. It also leaves the client with a balance of -200 before any reassignment.
        for (std::int64_t a : {10, 11}) {
            linea(a, "2024-03-05", "5720000000", "D", 100);
            linea(a, "2024-03-05", "4300000001", "H", 100);
        }
    }
    // The daily journal of 5 March, as the page lists it.
    DiarioModelo& diario() {
        // Uses EXPECT rather than ASSERT because the function returns a reference. It hands back
        // the member m, so a later Acepta on &m.oRSMain updates the very list that columna reads.
        m.dFecha = dayNumber(2024, 3, 5);
        EXPECT_TRUE(m.Carga());
        return m;
    }
    // Walks every record of the loaded list and keeps only the rows of the given entry, in list
    // order. A logical field is turned into 0 or 1 so that flags like NOTA compare as integers.
    std::vector<std::int64_t> columna(const char* campo, std::int64_t asiento) {
        std::vector<std::int64_t> out;
        for (long n = 1; n <= m.oRSMain.RecCount(); ++n) {
            m.oRSMain.GoTo(n);
            if (m.oRSMain.FieldGet("ASIENTO").deref().asInteger() != asiento) continue;
            const Value v = m.oRSMain.FieldGet(campo).deref();
            out.push_back(v.isLogical() ? v.asLogical() : v.asInteger());
        }
        return out;
    }
    // One journal model shared by the whole test, so its list survives between Acepta calls and
    // can be checked after each one.
    DiarioModelo m{srv};
};

// A note on entry 10 flags only that entry's lines, both in the database and in the loaded list. A
// note made only of blanks removes the Notas row again.
TEST_F(NotasTest, ANoteIsWrittenAndABlankOneDeletesItsRow) {
    NotasAsiento n(srv);
    n.Carga(10, false);
    EXPECT_FALSE(n.HayNota());
    n.cNota = "Revisar con el asesor";
    // Index 1 is the second of the three link slots. The next dialog must read the link back from
    // that same slot.
    n.aUrl[1] = "https://docs.example.com/B12345678/10-2.PDF";
    ASSERT_TRUE(n.Acepta(&diario().oRSMain));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Notas WHERE AsientoID = 10"), 1);
    // A sum of 2 means both lines of entry 10 carry the flag. Entry 11, on the same day, stays at
    // 0.
    EXPECT_EQ(entero("SELECT SUM(Nota) FROM Apuntes WHERE Asiento = 10"), 2);
    EXPECT_EQ(entero("SELECT SUM(Nota) FROM Apuntes WHERE Asiento = 11"), 0);
    EXPECT_EQ(columna("NOTA", 10), (std::vector<std::int64_t>{1, 1}));
    EXPECT_EQ(columna("NOTA", 11), (std::vector<std::int64_t>{0, 0}));

    NotasAsiento otra(srv);
    otra.Carga(10, false);
    EXPECT_EQ(otra.cNota, "Revisar con el asesor");
    EXPECT_EQ(otra.aUrl[1], "https://docs.example.com/B12345678/10-2.PDF");
    EXPECT_TRUE(otra.HayNota());
    // Blanks only: the row goes and the lines lose their flag.
    otra.cNota = "  \r\n ";
    otra.aUrl = {" ", "", ""};
    EXPECT_FALSE(otra.HayNota());
    ASSERT_TRUE(otra.Acepta(&m.oRSMain));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Notas"), 0);
    EXPECT_EQ(entero("SELECT SUM(Nota) FROM Apuntes WHERE Asiento = 10"), 0);
    EXPECT_EQ(columna("NOTA", 10), (std::vector<std::int64_t>{0, 0}));
}

TEST_F(NotasTest, TheColourChangesOnlyWhenChosenAndTheLabelsOnlyWhenTouched) {
    // Entry 11 gets colour 5 through the service before the dialog opens. This lets the test show
    // that an untouched colour survives Acepta.
    ASSERT_TRUE(srv.CambiaEstadoColor(11, 5));
    NotasAsiento n(srv);
    n.Carga(10, false);
    // Entry 10 has no colour yet, so it loads as 0.
    EXPECT_EQ(n.nColor, 0);
    EXPECT_EQ(n.aTodas, (std::vector<std::string>{"REVISAR", "URGENTE"}));
    // EligeColor both sets the colour and marks it as chosen. That is what makes Acepta write 3 on
    // both lines.
    n.EligeColor(3);
    ASSERT_TRUE(n.Acepta(&diario().oRSMain));
    EXPECT_EQ(entero("SELECT MIN(Color) FROM Apuntes WHERE Asiento = 10"), 3);
    EXPECT_EQ(columna("COLOR", 10), (std::vector<std::int64_t>{3, 3}));

    // The same dialog on another entry, accepted without touching the colour.
    n.Carga(11, false);
    // Reloading the same dialog for entry 11 picks up its colour 5 and clears the chosen mark.
    // Accepting with only a new note therefore leaves the colours of both entries as they were.
    EXPECT_EQ(n.nColor, 5);
    EXPECT_FALSE(n.lColorModify);
    n.cNota = "Otra";
    ASSERT_TRUE(n.Acepta(&m.oRSMain));
    EXPECT_EQ(entero("SELECT MIN(Color) FROM Apuntes WHERE Asiento = 11"), 5);
    EXPECT_EQ(entero("SELECT MAX(Color) FROM Apuntes WHERE Asiento = 11"), 5);
    EXPECT_EQ(entero("SELECT MIN(Color) FROM Apuntes WHERE Asiento = 10"), 3);

    // Labels taken from the tree are written only when the user changed them.
    n.Carga(11, false);
    // Labels taken with TomaEtiquetas but without lEtiqModify are not written, so ApuntesEtiquetas
    // stays empty.
    n.TomaEtiquetas({"URGENTE"});
    ASSERT_TRUE(n.Acepta(&m.oRSMain));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ApuntesEtiquetas"), 0);
    n.Carga(11, false);
    n.TomaEtiquetas({"URGENTE", "REVISAR"});
    // With the modified mark set, both labels are stored for entry 11. Each of its lines then
    // reads 2 in Etiquetas, in the database and in the loaded list.
    n.lEtiqModify = true;
    ASSERT_TRUE(n.Acepta(&m.oRSMain));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ApuntesEtiquetas WHERE Asiento = 11"), 2);
    EXPECT_EQ(entero("SELECT MIN(Etiquetas) FROM Apuntes WHERE Asiento = 11"), 2);
    EXPECT_EQ(columna("ETIQUETAS", 11), (std::vector<std::int64_t>{2, 2}));
    n.Carga(11, false);
    EXPECT_EQ(n.Etiquetas().size(), 2u);
    // Colour 0 takes the colour away.
    n.EligeColor(0);
    ASSERT_TRUE(n.Acepta(&m.oRSMain));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 11 AND Color IS NOT NULL"), 0);
    // None of these steps may have shown a message. If one did, its text is printed.
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
}

// An entry made by an invoice keeps its labels on the invoice. This holds whichever iva flag the
// dialog is loaded with, and writing them updates both Facturas and ApuntesEtiquetas.
TEST_F(NotasTest, TheLabelsOfAnInvoicesEntryAreTheInvoices) {
    // INSERT OR REPLACE makes sure the supplier's account exists with a known name, whatever the
    // company file already held.
    exec("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4000000001', 'Asesores SL', 'H')");
    // Third party 7 is a supplier whose account is the one just written. The invoice below uses
    // both.
    exec("INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor) VALUES (7, 'Asesores SL', 1, '4000000001')");
    auto f = srv.NuevaFactura();
    f->cTipo = "S";
    f->cDocum = "A-7";
    f->nSujeto = 7;
    f->cCtaSujeto = "4000000001";
    f->cConcepto = "S/ Factura A-7";
    f->dFecha = dayNumber(2024, 3, 1);
    // The cash amount 121 equals base plus tax, 100 + 21, for the single base line.
    f->cTrasCta1 = "6230000000";
    f->nTrasImp1 = 100;
    f->nCodIva1 = 6;
    f->nBase1 = 100;
    f->nIva1 = 21;
    f->nFPagoID = 1;
    f->nContado = 121;
    // The invoice carries one label, REVISAR. It is what both dialog loads below must find.
    f->aEtiquet = {"REVISAR"};
    std::string mensajes;
    // ValidaFactura fills mensajes with its complaints, which are printed if validation fails.
    ASSERT_TRUE(f->ValidaFactura(mensajes)) << mensajes;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    // GrabarFactura assigns the entry number. The dialog needs that number to reach the invoice.
    const std::int64_t asiento = f->nAsiento;

    // A line that does not say it belongs to an invoice still reaches it.
    for (bool iva : {true, false}) {
        NotasAsiento n(srv);
        // Both values of the iva flag must reach the invoice's labels, including from a line that
        // does not say it belongs to one.
        n.Carga(asiento, iva);
        ASSERT_TRUE(n.HayEtiquetas());
        EXPECT_EQ(n.Etiquetas(), std::vector<std::string>{"REVISAR"});
    }
    NotasAsiento n(srv);
    n.Carga(asiento, true);
    n.TomaEtiquetas({"URGENTE", "REVISAR"});
    n.lEtiqModify = true;
    // No list is passed, so there is nothing to refresh. The two labels still land in
    // Facturas.Etiquetas and in two ApuntesEtiquetas rows.
    ASSERT_TRUE(n.Acepta(nullptr));
    EXPECT_EQ(entero("SELECT Etiquetas FROM Facturas WHERE Asiento = ?", {Value::integer(asiento)}), 2);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ApuntesEtiquetas WHERE Asiento = ?", {Value::integer(asiento)}), 2);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
}

// Documents --------------------------------------------------------------------------------------

ServidorDocumentos servidor(std::string carpeta, std::string web, std::string nif) {
    // Builds a ServidorDocumentos from the folder, web root and tax id, moving each string in.
    ServidorDocumentos s;
    s.carpeta = std::move(carpeta);
    s.webRoot = std::move(web);
    s.nif = std::move(nif);
    return s;
}

TEST(Documentos, NamesPathsAndLinks) {
    using D = DocumentosAsiento;
    // The remote name joins entry and slot with "-". It adds "." plus the extension only when the
    // extension is not empty.
    EXPECT_EQ(D::NombreRemoto(1234, 2, "PDF"), "1234-2.PDF");
    EXPECT_EQ(D::NombreRemoto(1234, 2, ""), "1234-2");
    const ServidorDocumentos s = servidor("/docs", "https://docs.example.com/empresa", "B12345678");
    // The remote path is folder, tax id and name. The link is web root, tax id and name.
    EXPECT_EQ(D::RutaRemota(s, 1234, 2, "PDF"), "/docs/B12345678/1234-2.PDF");
    EXPECT_EQ(D::Enlace(s, 1234, 2, "PDF"), "https://docs.example.com/empresa/B12345678/1234-2.PDF");
    // A "/" is added only when the folder or the root lacks it.
    const ServidorDocumentos barra = servidor("/docs/", "https://docs.example.com/", "B12345678");
    // When the folder or root already ends in "/", no second one is added.
    EXPECT_EQ(D::RutaRemota(barra, 7, 1, "jpg"), "/docs/B12345678/7-1.jpg");
    EXPECT_EQ(D::Enlace(barra, 7, 1, "jpg"), "https://docs.example.com/B12345678/7-1.jpg");
    // In the link the tax id is percent-escaped: the space becomes %20 and ñ becomes its UTF-8
    // bytes %C3%B1.
    EXPECT_EQ(D::Enlace(servidor("", "http://w", ansi(u8"B 1ñ")), 7, 1, "jpg"), "http://w/B%201%C3%B1/7-1.jpg");

    // Extension takes the text after the last dot and drops a query string, so "1-2.png?v=1" gives
    // "png". A name without a dot gives "". ExtensionValida refuses "", eleven characters, a space
    // and CR LF, and accepts ten letters and digits.
    struct Ext {
        const char* ruta;
        const char* extension;
        bool valida;
    } extensiones[] = {
        {"/home/ana/Factura.PDF", "PDF", true},   {"C:\\docs\\a.b.jpeg", "jpeg", true},
        {"https://w/x/1-2.png?v=1", "png", true}, {"sin-extension", "", false},
        {"a.abcdefghijk", "abcdefghijk", false},  {"a.p df", "p df", false},
        {"a.pd\r\nDELE x", "pd\r\nDELE x", false}, {"a.ext0123456", "ext0123456", true},
    };
    for (const Ext& e : extensiones) {
        // SCOPED_TRACE labels any failure with the path being checked.
        SCOPED_TRACE(e.ruta);
        EXPECT_EQ(D::Extension(e.ruta), e.extension);
        EXPECT_EQ(D::ExtensionValida(e.extension), e.valida);
    }

    // A local file's extension comes from its name as the system holds it.
    for (auto [nombre, extension] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/tmp/Привет.pdf", "pdf"}, {"/tmp/contrato", ""}, {"/tmp/.perfil", ""},
             {"/tmp/a.b.JPEG", "JPEG"}, {"/tmp/factura#3?.pdf", "pdf"}, {"/tmp/v1.0/contrato", ""}})
        EXPECT_EQ(D::ExtensionLocal(fs::path(nombre)), extension) << nombre;

    // Names that could leave the company's folder are refused before anything is sent.
    struct Nombre {
        // empieza is how the refusal message must begin. An empty string means the pair must be
        // accepted.
        const char* carpeta;
        const char* nif;
        const char* extension;
        const char* empieza;  // "" when accepted
    } nombres[] = {
        {"/docs", "B12345678", "PDF", ""},
        {"/docs", "../B1", "PDF", "El CIF de la empresa ('../B1')"},
        {"/docs", "B1\\x", "PDF", "El CIF de la empresa ('B1\\x')"},
        {"/docs", "..", "PDF", "El CIF de la empresa ('..')"},
        {"/docs", "", "PDF", "El CIF de la empresa ('')"},
        {"/docs/../otra", "B1", "PDF", "La carpeta del servidor FTP ('/docs/../otra')"},
        {"./docs", "B1", "PDF", "La carpeta del servidor FTP ('./docs')"},
        {"/docs", "B1", "", ""},  // a file without extension keeps none
        {"/docs", "B1", "exe\r\n", "La extensi"},
    };
    for (const Nombre& n : nombres) {
        SCOPED_TRACE(std::string(n.carpeta) + " " + n.nif);
        // CompruebaNombres returns nothing when the folder, tax id and extension are acceptable.
        // Otherwise it returns the refusal text.
        std::optional<std::string> no =
            D::CompruebaNombres(servidor(n.carpeta, "https://w", n.nif), n.extension);
        // An accepted case prints the message if one came back. A refused case uses rfind at
        // position 0 as a starts-with check.
        if (!*n.empieza)
            EXPECT_FALSE(no) << *no;
        else
            EXPECT_EQ(no.value_or("").rfind(n.empieza, 0), 0u) << no.value_or("");
    }
    // An empty web root is refused as well, even with a valid folder and tax id.
    EXPECT_TRUE(D::CompruebaNombres(servidor("/docs", "", "B1"), "PDF").has_value());

    // Only web and FTP addresses are opened.
    for (auto [url, abre] : std::initializer_list<std::pair<const char*, bool>>{
             {"https://docs.example.com/B1/1-1.pdf", true}, {" HTTP://w/x ", true}, {"ftp://w/x", true},
             {"file:///etc/passwd", false}, {"/etc/passwd", false}, {"javascript:alert(1)", false},
             {"C:\\docs\\a.pdf", false}, {"http://", false}, {"", false}, {"smb://w/x", false}})
        EXPECT_EQ(D::EnlaceAbrible(url), abre) << url;
}

// A progress bar that records its values and may ask to stop at a value.
struct Barra : Progress {
    // maximo stays -1 until setMaximum is called. valores keeps every value in order, and alValor
    // lets a test act at a given value.
    int maximo = -1;
    std::vector<int> valores;
    std::function<void(int)> alValor;
    void setMaximum(int m) override { maximo = m; }
    void setValue(int v) override {
        valores.push_back(v);
        if (alValor) alValor(v);
    }
};

// Adds a real FTP server on loopback and a temporary folder for local files. SetUp fails if the
// server is not running, creates its docs folder, and points the company at it.
class DocumentosFtp : public NotasTest {
protected:
    void SetUp() override {
        NotasTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.running()) << "the loopback FTP server did not start";
        fs::create_directories(server.home() / "docs");
        configura(server.password());
    }
    void configura(const std::string& clave, const std::string& carpeta = "/docs", const std::string& nif = "B12345678") {
        // The password is protected before it is stored in Config. A failure to protect it stops
        // the test.
        std::optional<std::string> protegida = protegeClaveFTP(clave);
        ASSERT_TRUE(protegida);
        exec("UPDATE Config SET FTPServer = ?, FTPUser = ?, FTPPassword = ?, FTPFolder = ?, "
             "WEBRoot = 'https://docs.example.com/empresa', Nif = ?",
             {Value::text(server.address()), Value::text(server.user()), Value::text(*protegida), Value::text(carpeta),
              Value::text(nif)});
        // Refresh makes the cached configuration see the new server, folder and tax id before the
        // next upload reads them.
        srv.oRSConfig().Refresh();
    }
    // Writes a local file of the given size. Its bytes cycle through 23 characters starting at
    // semilla, so files made with different seeds have different contents and show which one
    // reached the server.
    fs::path local(const std::string& nombre, std::size_t bytes, char semilla = 'a') {
        fs::path p = work.path() / nombre;
        std::string data(bytes, '\0');
        for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(semilla + i % 23);
        std::ofstream(p, std::ios::binary) << data;
        return p;
    }
    // Where a remote file lands on the server's disk: docs, then the tax id, then the name.
    fs::path remoto(const std::string& nombre) const { return server.home() / "docs" / "B12345678" / nombre; }

    test::FtpServer server;
    TempDir work;
};

TEST_F(DocumentosFtp, ADocumentTravelsToTheCompanyFolderAndIsDeletedFromThere) {
    // Three whole blocks plus 100 bytes. The bar's maximum is expected to be 3, the count of whole
    // blocks.
    const std::size_t bytes = 3 * TFTP::kBlockSize + 100;
    const fs::path pdf = local("contrato.PDF", bytes);
    DocumentosAsiento d(srv);
    d.nAsiento = 1234;
    d.nTimeOut = 5000;
    Barra barra;
    d.barra = &barra;
    std::vector<bool> subiendo;
    d.OnSubiendo = [&](bool s) { subiendo.push_back(s); };
    // A successful upload returns the web link of slot 2 of entry 1234.
    std::optional<std::string> enlace = d.UploadFile(pdf, 2);
    ASSERT_TRUE(enlace) << ui.last();
    EXPECT_EQ(*enlace, "https://docs.example.com/empresa/B12345678/1234-2.PDF");
    EXPECT_EQ(slurp(remoto("1234-2.PDF")), slurp(pdf));
    // No temporary .part file may remain beside the final name once the upload ends.
    EXPECT_FALSE(fs::exists(remoto(".1234-2.PDF.part")));
    // The bar runs to the whole blocks of the file and is back at 0.
    EXPECT_EQ(barra.maximo, 3);
    EXPECT_EQ(barra.valores.front(), 0);
    EXPECT_NE(std::find(barra.valores.begin(), barra.valores.end(), 3), barra.valores.end());
    EXPECT_EQ(barra.valores.back(), 0);
    // OnSubiendo fires once on entering the upload and once on leaving it.
    EXPECT_EQ(subiendo, (std::vector<bool>{true, false}));
    // Events were processed during the transfer, and every wait state opened was closed again.
    EXPECT_GT(ui.eventsProcessed, 0);
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();

    // Another file to the same slot replaces it, once the person said yes.
    const fs::path otro = local("otro.PDF", 500, 'k');
    // The slot already holds a file on the server, so the replace question comes up. It is
    // answered yes here.
    ui.answers = {true};
    ASSERT_TRUE(d.UploadFile(otro, 2));
    EXPECT_EQ(slurp(remoto("1234-2.PDF")), slurp(otro));

    ui.answers = {true};
    // A deletion returns the link it removed.
    EXPECT_EQ(d.DelFile(2, *enlace), enlace);
    EXPECT_EQ(ui.last(), "Fichero borrado correctamente");
    EXPECT_FALSE(fs::exists(remoto("1234-2.PDF")));
    ui.answers = {true};
    // The file is already gone, so the second deletion fails and the message names the remote
    // path.
    EXPECT_FALSE(d.DelFile(2, *enlace));
    EXPECT_EQ(ui.last(), "Error al intentar borrar el fichero: /docs/B12345678/1234-2.PDF");
    // A blank link is refused with nothing to delete.
    EXPECT_FALSE(d.DelFile(2, "  "));
}

TEST_F(DocumentosFtp, AWrongPasswordACancelOrAMissingFolderLeaveTheNameAsItWas) {
    // Six blocks long, so the bar passes value 1 well before the end.
    const fs::path pdf = local("factura.pdf", 6 * TFTP::kBlockSize, 'a');
    DocumentosAsiento d(srv);
    d.nAsiento = 1234;
    d.nTimeOut = 5000;
    ASSERT_TRUE(d.UploadFile(pdf, 1)) << ui.last();
    const std::string antes = slurp(remoto("1234-1.pdf"));

    // A cancel between blocks: the file already there stays, nothing else is left.
    Barra barra;
    // Setting lStop when the bar reaches 1 cancels between blocks.
    barra.alValor = [&](int v) {
        if (v == 1) d.lStop = true;
    };
    d.barra = &barra;
    // Answers yes to the replace question, so the cancel happens during the transfer and not at
    // the question.
    ui.answers = {true};
    EXPECT_FALSE(d.UploadFile(local("nueva.pdf", 6 * TFTP::kBlockSize, 'k'), 1));
    EXPECT_EQ(ui.last(), "Proceso cancelado por el usuario");
    EXPECT_EQ(slurp(remoto("1234-1.pdf")), antes);
    EXPECT_FALSE(fs::exists(remoto(".1234-1.pdf.part")));
    // After the cancel, lStop is cleared and the upload state is off again, ready for the next
    // call.
    EXPECT_FALSE(d.lStop);
    EXPECT_FALSE(d.Subiendo());
    d.barra = nullptr;

    // With a password the server does not know, both upload and deletion stop at connecting, and
    // the remote file stays.
    configura("otra-clave");
    EXPECT_FALSE(d.UploadFile(pdf, 3));
    EXPECT_EQ(ui.last(), "No se pudo conectar con el servidor FTP, proceso abortado");
    ui.answers = {true};
    EXPECT_FALSE(d.DelFile(1, "https://docs.example.com/empresa/B12345678/1234-1.pdf"));
    EXPECT_EQ(ui.last(), "No se pudo conectar con el servidor FTP, proceso abortado");
    EXPECT_TRUE(fs::exists(remoto("1234-1.pdf")));
    // Drops the secret that configura stored for the wrong password.
    forgetSecret("otra-clave");

    // A folder missing on the server stops the upload when it tries to change into it.
    configura(server.password(), "/no-existe");
    EXPECT_FALSE(d.UploadFile(pdf, 3));
    EXPECT_EQ(ui.last(), "No se pudo establecer el directorio por defecto: '/no-existe', proceso abortado");

    // A tax id that would climb out of the folder: refused before connecting.
    configura(server.password(), "/docs", "../fuera");
    EXPECT_FALSE(d.UploadFile(pdf, 3));
    EXPECT_EQ(ui.last().rfind("El CIF de la empresa ('../fuera')", 0), 0u) << ui.last();
    EXPECT_FALSE(d.UploadFile(work.path() / "no-hay.pdf", 3));
    EXPECT_EQ(ui.last().rfind(ansi(u8"No se encontró el fichero "), 0), 0u) << ui.last();
    // The server's home still holds only docs. None of the refused attempts wrote anything
    // elsewhere.
    EXPECT_EQ(std::distance(fs::directory_iterator(server.home()), fs::directory_iterator()), 1);
}

TEST_F(DocumentosFtp, WhatAnUploadOrADeletionWouldReplaceIsAskedNamingIt) {
    DocumentosAsiento d(srv);
    d.nAsiento = 1234;
    d.nTimeOut = 5000;
    // Different seeds give each source file its own contents, so reading the remote file tells
    // which upload won.
    const fs::path antes = local("antes.pdf", 700, 'a'), nuevo = local("nuevo.pdf", 900, 'k');
    const fs::path mayusculas = local("escaneo.PDF", 400, 'q');
    ASSERT_TRUE(d.UploadFile(antes, 1)) << ui.last();
    ASSERT_TRUE(ui.messages.empty()) << ui.last();
    const std::string enlace1 = "https://docs.example.com/empresa/B12345678/1234-1.pdf";
    const std::string enlace2 = "https://docs.example.com/empresa/B12345678/1234-2.pdf";
    const std::string ruta1 = "/docs/B12345678/1234-1.pdf";
    const std::string aMano = "https://otra.example.com/factura-a-mano.pdf";
    // This marker is created only for the cases that ignore letter case, and removed before every
    // case.
    const fs::path sinMayusculas = remoto(".sin-mayusculas");
    // The cases run in order on one server folder, and each starts from what the previous one
    // left. For example, after "yes" 1234-1.pdf holds nuevo, and the case-ignoring "yes" later
    // replaces it with the upper-case file under the lower-case name.
    struct Caso {
        const char* que;
        bool borrar;
        int hueco;
        std::string enlace;  // the slot's link now
        bool si;
        std::string pregunta;  // "" when nothing is asked
        const char* hecho;     // the remote name and what it holds after ("" gone)
        const fs::path* contenido;
        const fs::path* sube = nullptr;  // the file uploaded (nuevo when none)
        bool ignoraMayusculas = false;   // a server folder where names ignore letter case
        std::string guardado = {};       // the slot's stored link before a deletion
        std::string queda = {};          // and after it, before the dialog is answered
    } casos[] = {
        {"over a name on the server, no", false, 1, enlace1, false, msgReemplazarFichero(ruta1), "1234-1.pdf", &antes},
        {"over a name on the server, yes", false, 1, enlace1, true, msgReemplazarFichero(ruta1), "1234-1.pdf", &nuevo},
        {"over another link of the slot, no", false, 2, "https://otra.example.com/x.jpg", false,
         msgReemplazarEnlace("https://otra.example.com/x.jpg", "1234-2.pdf"), "1234-2.pdf", nullptr},
        {"over another link of the slot, yes", false, 2, " https://otra.example.com/x.jpg", true,
         msgReemplazarEnlace("https://otra.example.com/x.jpg", "1234-2.pdf"), "1234-2.pdf", &nuevo},
        {"a new name into an empty slot", false, 3, "", false, "", "1234-3.pdf", &nuevo},
        {"deleting, no", true, 1, enlace1, false, msgBorrarFichero(ruta1), "1234-1.pdf", &nuevo},
        // 1234-1.PDF reaches 1234-1.pdf: the question names the file there.
        {"the name in other letter case where case is ignored, no", false, 1, enlace1, false,
         msgReemplazarFichero(ruta1), "1234-1.pdf", &nuevo, &mayusculas, true},
        {"the name in other letter case where case is ignored, yes", false, 1, enlace1, true,
         msgReemplazarFichero(ruta1), "1234-1.pdf", &mayusculas, &mayusculas, true},
        {"deleting the file of a slot that stores a link typed by hand", true, 1, enlace1, true,
         msgBorrarFichero(ruta1), "1234-1.pdf", nullptr, nullptr, false, aMano, aMano},
        {"deleting the file the slot stores the link of", true, 2, enlace2, true,
         msgBorrarFichero("/docs/B12345678/1234-2.pdf"), "1234-2.pdf", nullptr, nullptr, false, enlace2, ""},
    };
    // Before each case the note stores only that slot's saved link, with the others empty. It
    // gives a single answer to whatever question comes up.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::error_code ec;
        fs::remove(sinMayusculas, ec);
        if (c.ignoraMayusculas) std::ofstream(sinMayusculas) << "";
        std::array<std::string, 3> guardados;
        guardados[static_cast<std::size_t>(c.hueco - 1)] = c.guardado;
        ASSERT_TRUE(srv.GuardaNota(1234, "", guardados[0], guardados[1], guardados[2]));
        ui.messages.clear();
        ui.answers = {c.si};
        std::optional<std::string> borrado;
        bool hecho = false;
        if (c.borrar) {
            borrado = d.DelFile(c.hueco, c.enlace);
            hecho = borrado.has_value();
        } else {
            hecho = d.UploadFile(c.sube ? *c.sube : nuevo, c.hueco, c.enlace).has_value();
        }
        // The operation succeeds when nothing was asked or the answer was yes.
        EXPECT_EQ(hecho, c.pregunta.empty() || c.si) << ui.last();
        if (c.pregunta.empty()) {
            EXPECT_TRUE(ui.messages.empty()) << ui.last();
        } else {
            // A replace or delete question is the first message, of kind "noyes", and names the
            // path or link it concerns.
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_EQ(ui.messages.front().kind, "noyes");
            EXPECT_EQ(ui.messages.front().text, c.pregunta);
        }
        if (c.contenido)
            EXPECT_EQ(slurp(remoto(c.hecho)), slurp(*c.contenido));
        else
            EXPECT_FALSE(fs::exists(remoto(c.hecho)));
        // The server wrote over the file there, under no second name.
        EXPECT_FALSE(fs::exists(remoto("1234-1.PDF")));
        // OlvidaEnlace empties the stored link only when it equals the deleted file's link. A link
        // typed by hand to another site stays in the slot.
        if (borrado) {
            EXPECT_EQ(*borrado, c.hueco == 1 ? enlace1 : enlace2);
            // What the dialog does at once with the slot's stored link.
            NotasAsiento n(srv);
            n.nAsiento = 1234;
            ASSERT_TRUE(n.OlvidaEnlace(c.hueco, *borrado, nullptr));
            EXPECT_EQ(srv.RecuperaNota(1234).text("Url" + std::to_string(c.hueco)), c.queda);
        }
    }
}

// A copy of the company shares the same server folder. It must ask before replacing or deleting
// files that the original links.
TEST_F(DocumentosFtp, ACopyOfTheCompanyIsAskedBeforeTouchingTheOriginalsDocuments) {
    // The original links two documents of entry 1.
    DocumentosAsiento d(srv);
    d.nAsiento = 1;
    d.nTimeOut = 5000;
    const fs::path uno = local("uno.pdf", 600, 'a'), dos = local("dos.pdf", TFTP::kBlockSize + 3, 'f');
    std::optional<std::string> enlace1 = d.UploadFile(uno, 1), enlace2 = d.UploadFile(dos, 2);
    ASSERT_TRUE(enlace1 && enlace2) << ui.last();
    // Both links are stored in entry 1's note, so the company counts two linked documents.
    ASSERT_TRUE(srv.GuardaNota(1, "", *enlace1, *enlace2));
    EXPECT_EQ(documentosEnlazados(srv), 2);

    const std::string destino = pathToAnsi(work.path() / "Copia.db");
    // The copy keeps the note, so it also reports two linked documents.
    ASSERT_TRUE(srv.CopiarEmpresa(srv.Fichero(), destino)) << srv.cErrorMsg;
    test::Servicios copia;
    ASSERT_TRUE(copia.abre(ansiToPath(destino)));
    EXPECT_EQ(documentosEnlazados(copia), 2);
    DocumentosAsiento c(copia);
    c.nAsiento = 1;
    c.nTimeOut = 5000;
    ui.messages.clear();
    // Two "no" answers: the copy's upload and deletion both ask and both stop. The original's
    // files keep their contents.
    ui.answers = {false, false};
    EXPECT_FALSE(c.UploadFile(local("otro.pdf", 50, 'x'), 1, *enlace1));
    EXPECT_FALSE(c.DelFile(2, *enlace2));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, msgReemplazarFichero("/docs/B12345678/1-1.pdf"));
    EXPECT_EQ(ui.messages[1].text, msgBorrarFichero("/docs/B12345678/1-2.pdf"));
    EXPECT_EQ(slurp(remoto("1-1.pdf")), slurp(uno));
    EXPECT_EQ(slurp(remoto("1-2.pdf")), slurp(dos));
    // Closes the copy's own services before the fixture ends.
    copia.cierra();
}

// When the uploads are discarded, only a file that took a new name is offered for deletion. A file
// that replaced one already there is only reported as staying.
TEST_F(DocumentosFtp, DiscardingTheUploadsOffersToDeleteOnlyWhatTookANewName) {
    const fs::path pdf = local("a.pdf", 300), jpg = local("b.jpg", 400, 'm');
    ASSERT_TRUE(fs::create_directories(server.home() / "docs" / "B12345678"));
    // A file already sits at slot 1, so the upload there replaces it. Subidas records that it
    // existed.
    std::ofstream(remoto("7-1.pdf"), std::ios::binary) << "de antes";
    struct Caso {
        const char* que;
        bool borrarAntes;  // the dialog deleted its new file itself
        bool si;           // to deleting the new file
        std::vector<std::string> tipos;
        bool quedaNueva;
    } casos[] = {
        {"yes to deleting what took a new name", false, true, {"info", "yesno", "info"}, false},
        {"no to deleting it", false, false, {"info", "yesno"}, true},
        {"deleted before cancelling", true, true, {"info"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::error_code ec;
        // Slot 2's file is removed before every case, so its upload always takes a new name.
        fs::remove(remoto("7-2.jpg"), ec);
        DocumentosAsiento d(srv);
        d.nAsiento = 7;
        d.nTimeOut = 5000;
        // Yes to the replace question of slot 1.
        ui.answers = {true};
        ASSERT_TRUE(d.UploadFile(pdf, 1)) << ui.last();  // over a file already there
        std::optional<std::string> nueva = d.UploadFile(jpg, 2);
        ASSERT_TRUE(nueva) << ui.last();
        ASSERT_EQ(d.Subidas().size(), 2u);
        EXPECT_TRUE(d.Subidas()[0].existia);
        EXPECT_FALSE(d.Subidas()[1].existia);
        if (c.borrarAntes) {
            ui.answers = {true};
            ASSERT_TRUE(d.DelFile(2, *nueva));
            // Deleting the new file from the dialog removes it from Subidas. Discarding then has
            // nothing left to offer.
            EXPECT_EQ(d.Subidas().size(), 1u);
        }
        ui.messages.clear();
        ui.answers = {c.si};
        // Discarding first reports the replaced file as staying. It then asks about the new one,
        // and reports the result after a yes.
        d.DescartaSubidas();
        std::vector<std::string> tipos;
        for (const auto& m : ui.messages) tipos.push_back(m.kind);
        EXPECT_EQ(tipos, c.tipos);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages[0].text, msgSubidaQueda("/docs/B12345678/7-1.pdf"));
        if (tipos.size() > 1) {
            EXPECT_EQ(ui.messages[1].text, msgBorrarSubida("/docs/B12345678/7-2.jpg"));
        }
        EXPECT_EQ(fs::exists(remoto("7-2.jpg")), c.quedaNueva);
        EXPECT_EQ(slurp(remoto("7-1.pdf")), slurp(pdf));
        // Subidas is empty after discarding, whatever was answered.
        EXPECT_TRUE(d.Subidas().empty());
    }
}

// Scanning ----------------------------------------------------------------------------------------

TEST(Escaner, TheSizeLineAndTheFittedZoom) {
    // Sizes use a comma decimal and a dot for thousands, and drop trailing zeros. 2,500,000 /
    // 1,048,576 ≈ 2.38 MB; 512,000 / 1024 = 500 KB; 999,999 rounds to 977 KB; 1,200 MiB stays in
    // MB; 3 GiB shows as GB.
    const std::string t = ansi(u8"Tamaño estimado (sin comprimir): ");
    for (auto [bytes, texto] : std::initializer_list<std::pair<std::uint64_t, const char*>>{
             {2500000, "2,38 MB"},  {2097152, "2 MB"},       {512000, "500 KB"},       {999999, "977 KB"},
             {2621440, "2,5 MB"},   {1000000, "0,95 MB"},     {10485760, "10 MB"},     {1258291200, "1.200 MB"},
             {3221225472ULL, "3 GB"}, {2684354560ULL, "2,5 GB"}})
        EXPECT_EQ(TextoTamanoEstimado(bytes), t + texto) << bytes;

    // The results are the smaller ratio between the two size pairs, as a percent, scaled by 100
    // over the last argument. 400/800 = 0.5 gives 50; with 125, 50 × 100 / 125 = 40. A zero image
    // size gives 100.
    EXPECT_EQ(ZoomAjustado(400, 600, 800, 600, 100), 50);
    EXPECT_EQ(ZoomAjustado(400, 300, 400, 600, 100), 50);
    EXPECT_EQ(ZoomAjustado(400, 600, 800, 600, 125), 40);
    EXPECT_EQ(ZoomAjustado(400, 600, 0, 0, 100), 100);
}

TEST(Escaner, SanesTestBackendScansAGreyPageAt75Dpi) {
    // Sets up SANE's test backend so exactly one device is listed.
    test::SaneTestConfig sane;
    EscanerSane e;
    std::vector<EscanerSane::Dispositivo> d = e.Dispositivos();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].id, test::SaneTestConfig::kDevice);
    EXPECT_FALSE(d[0].nombre.empty());
    ASSERT_TRUE(e.Abre(d[0].id)) << e.cError;
    EXPECT_TRUE(e.SetModo(EscanerSane::kGrises));
    std::vector<int> r = e.Resoluciones();
    EXPECT_NE(std::find(r.begin(), r.end(), 75), r.end());
    EXPECT_NE(std::find(r.begin(), r.end(), 300), r.end());
    ASSERT_TRUE(e.SetResolucion(75));
    EXPECT_EQ(e.Resolucion(), 75);
    const int w = test::SaneTestConfig::kAncho75, h = test::SaneTestConfig::kAlto75;
    // Grey at 8 bits holds one byte per pixel, so the estimate is width times height.
    EXPECT_EQ(e.TamanoEstimado(), static_cast<std::uint64_t>(w * h));

    std::vector<int> progreso;
    ImagenEscaneada img = e.Escanea([&](int p) { progreso.push_back(p); });
    ASSERT_FALSE(img.Vacia()) << e.cError;
    EXPECT_EQ(img.ancho, w);
    EXPECT_EQ(img.alto, h);
    EXPECT_EQ(img.canales, 1);
    EXPECT_EQ(img.bits, 8);
    EXPECT_EQ(img.datos.size(), static_cast<std::size_t>(w * h));
    // The progress callback ends at 100.
    EXPECT_EQ(progreso.back(), 100);
    // The grid: black and white squares.
    EXPECT_NE(std::find(img.datos.begin(), img.datos.end(), 0), img.datos.end());
    EXPECT_NE(std::find(img.datos.begin(), img.datos.end(), 255), img.datos.end());

    // Colour three samples a pixel; black and white one bit.
    EXPECT_TRUE(e.SetModo(EscanerSane::kColor));
    // Colour holds three bytes per pixel. Black and white holds one bit, with each row padded to
    // whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes.
    EXPECT_EQ(e.TamanoEstimado(), static_cast<std::uint64_t>(3 * w * h));
    img = e.Escanea();
    EXPECT_EQ(img.canales, 3);
    EXPECT_EQ(img.datos.size(), static_cast<std::size_t>(3 * w * h));
    EXPECT_TRUE(e.SetModo(EscanerSane::kBlancoNegro));
    img = e.Escanea();
    EXPECT_EQ(img.bits, 1);
    EXPECT_EQ(img.bytesLinea, (w + 7) / 8);
    EXPECT_EQ(img.alto, h);

    // An unknown device fails and sets cError. Scanning afterwards returns an empty image.
    EXPECT_FALSE(e.Abre("test:9"));
    EXPECT_FALSE(e.cError.empty());
    EXPECT_TRUE(e.Escanea().Vacia());
}

// Movement reassignment -------------------------------------------------------------------------------

class ReasignaTest : public NotasTest {
protected:
    // Balance from Saldos as debit minus credit, rounded to cents. A missing account gives 0.
    // Client 4300000001 starts at -200 from entries 10 and 11.
    double saldo(const char* cuenta) {
        return db().QueryValue("SELECT ROUND(IFNULL(SUM(Debe - Haber), 0), 2) FROM Saldos WHERE Cuenta = ?",
                               {Value::text(cuenta)})
            .deref()
            .asNumber();
    }
};

TEST_F(ReasignaTest, TheChecksBeforeAnythingMoves) {
    ReasignacionMovimientos r(srv);
    EXPECT_EQ(r.dInicial, dayNumber(2024, 1, 1));
    EXPECT_EQ(r.dFinal, dayNumber(2024, 12, 31));
    // Defaults: the whole company year, with nLado and nFacturas both at 1.
    EXPECT_EQ(r.nLado, 1);
    EXPECT_EQ(r.nFacturas, 1);
    using C = ReasignacionMovimientos::Rechazo::Campo;
    // Each refusal comes with the field to focus. Blanks are trimmed, so "   " counts as empty and
    // "4300000001  " equals the origin.
    struct Caso {
        const char* origen;
        const char* destino;
        std::int32_t final;
        const char* mensaje;
        C campo;
    } casos[] = {
        {"", "4300000002", 0, "Debe de indicar la cuenta origen", C::Origen},
        {"   ", "4300000002", 0, "Debe de indicar la cuenta origen", C::Origen},
        {"4300000001", "", 0, "Debe de indicar la cuenta destino", C::Destino},
        {"4300000001", "4300000001  ", 0, "La cuenta origen y destino no pueden ser la misma", C::Origen},
        {"4300000001", "4300000009", 0, "No existe la cuenta destino 4300000009", C::Destino},
        {"4300000009", "4300000001", 0, "No existe la cuenta origen 4300000009", C::Origen},
        {"4300000001", "4300000002", dayNumber(2023, 12, 31), "La fecha inicial no puede ser posterior a la final",
         C::Fechas},
    };
    const double antes = saldo("4300000001");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        r.cOrigen = c.origen;
        r.cDestino = c.destino;
        // A zero in the case means the year's last day.
        r.dFinal = c.final ? c.final : dayNumber(2024, 12, 31);
        std::optional<ReasignacionMovimientos::Rechazo> no = r.Valida();
        ASSERT_TRUE(no);
        EXPECT_EQ(no->mensaje, c.mensaje);
        EXPECT_EQ(no->campo, c.campo);
    }
    r.cOrigen = "4300000001";
    r.cDestino = "4300000002";
    r.dFinal = dayNumber(2024, 12, 31);
    // A valid pair returns nothing, and checking it moves no balance.
    EXPECT_FALSE(r.Valida());
    EXPECT_EQ(saldo("4300000001"), antes);

    // The data services refuse the same, whoever calls them.
    EXPECT_FALSE(srv.ReasignaCuenta("4300000009", "4300000002", kEmptyDay, kEmptyDay, false, false));
    EXPECT_NE(ui.last().find("No existe la cuenta origen 4300000009"), std::string::npos);
    EXPECT_EQ(saldo("4300000001"), antes);
}

TEST_F(ReasignaTest, AnAccountFieldIsWidenedAndLookedUp) {
    // SaleCuenta widens a typed code to full length and fills in the name. "43001" becomes
    // 4300000001 and "9999" becomes 9999000000. With no match the name is emptied; empty input
    // leaves both strings untouched.
    ReasignacionMovimientos r(srv);
    struct Caso {
        const char* tecleado;
        const char* codigo;
        const char* nombre;
    } casos[] = {
        {"43001", "4300000001", "Cliente Uno"},
        {"4300000002", "4300000002", "Cliente Dos"},
        {"9999", "9999000000", ""},  // none: the selector is cancelled, the name emptied
        {"", "", "se queda"},         // empty: nothing happens
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        std::string codigo = c.tecleado, nombre = "se queda";
        r.SaleCuenta(codigo, nombre);
        EXPECT_EQ(codigo, c.codigo);
        EXPECT_EQ(nombre, c.nombre);
    }
}

TEST_F(ReasignaTest, AMoveUpdatesTheBalancesAndKeepsAnOriginStillInUse) {
    // Entry 20 debits the client 40 in November. This brings its balance from -200 to -160.
    linea(20, "2024-11-10", "4300000001", "D", 40);  // outside the range below
    linea(20, "2024-11-10", "5720000000", "H", 40);
    EXPECT_EQ(saldo("4300000001"), -160);
    ReasignacionMovimientos r(srv);
    r.cOrigen = "4300000001";
    r.cDestino = "4300000002";
    r.dInicial = dayNumber(2024, 3, 1);
    r.dFinal = dayNumber(2024, 3, 31);
    r.lBorrar = true;
    ASSERT_FALSE(r.Valida());
    // Moving March carries the two 100 credits: the origin keeps 40 and the destination reaches
    // -200. The origin still has the November line, so it is not deleted and the message says so.
    ASSERT_TRUE(r.Ejecuta());
    EXPECT_EQ(ui.last(), ansi(u8"Proceso de reasignación realizado con éxito. No obstante, no se pudo borrar la "
                              u8"cuenta por tener aún movimientos."));
    EXPECT_EQ(saldo("4300000001"), 40);
    EXPECT_EQ(saldo("4300000002"), -200);
    EXPECT_TRUE(srv.ExisteCuenta("4300000001"));

    // The whole year: nothing is left on the origin, which goes.
    r.dInicial = dayNumber(2024, 1, 1);
    r.dFinal = dayNumber(2024, 12, 31);
    // Over the whole year the 40 moves as well: the origin reaches 0 and is deleted, and
    // 4300000002 ends at -160.
    ASSERT_TRUE(r.Ejecuta());
    EXPECT_EQ(ui.last(), ansi(u8"Proceso de reasignación realizado con éxito."));
    EXPECT_EQ(saldo("4300000001"), 0);
    EXPECT_EQ(saldo("4300000002"), -160);
    EXPECT_FALSE(srv.ExisteCuenta("4300000001"));

    // An origin left without lines that a bank still names stays, and the
    // note says why.
    db().Execute("INSERT INTO Bancos (Codigo, Nombre, CtaConta) VALUES (4, 'Banco', '4300000002')");
    db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000003', 'Cliente Tres', 'D')");
    r.cOrigen = "4300000002";
    r.cDestino = "4300000003";
    ASSERT_TRUE(r.Ejecuta());
    EXPECT_EQ(ui.last(), ansi(u8"Proceso de reasignación realizado con éxito. No obstante, no se pudo borrar la "
                              u8"cuenta: Cuenta 4300000002 utilizada por el banco 4. No se puede borrar."));
    EXPECT_TRUE(srv.ExisteCuenta("4300000002"));
    EXPECT_EQ(saldo("4300000003"), -160);
}

}  // namespace
