// Table export and import on a real enciphered company file: the XML round
// trip of accounts and third parties (NULLs, empty texts, control bytes,
// markup characters), the fixed-width lines (two tables in one file, a value
// cut to its width, the memo placeholder, NULL), the integrity rules of the
// general database (a validation, a missing reference, a value that is only
// data, a rule that would expand a macro), the three merge modes and the
// balances after replacing journal lines, the refusals before a start, files
// that are not what they claim, a cancelled export, and the layout report.
#include "maintenance/impexp.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/report.h"
#include "framework/treport.h"
#include "invoices/tfacturacontable.h"
#include "maintenance/yearend_fixture.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "services/services_fixture.h"
#include "test_support/files.h"
#include "test_support/libros.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;
using Campo = ImpExp::Rechazo::Campo;

class TableExchange : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        // When the base fixture has already failed, SetUp stops here, so TEMP is left alone and
        // tempCambiado stays false for TearDown.
        if (HasFatalFailure()) return;
        periodo(2024);
        // The scratch database's folder is made inside TEMP.
        if (const char* antes = std::getenv("TEMP")) tempAntes = antes;
        // The flag goes up before setenv, so TearDown restores TEMP whenever SetUp got this far.
        tempCambiado = true;
        // The third argument 1 overwrites any TEMP already set. TEMP then points at the fixture's
        // own temp folder, which lets the round-trip test check that this folder ends up empty.
        setenv("TEMP", pathToAnsi(temp.path()).c_str(), 1);
        // Emptying Terceros first makes codes 1 to 3 below the only third parties, so every count
        // and snapshot in the tests starts from these three rows.
        db().Execute("DELETE FROM Terceros");
        // Two customer accounts exist so that the CuentaCliente references of rows 1 and 3 resolve
        // when the integrity check runs. Row 2 leaves its account as an empty text.
        db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente uno', 'D'), "
                     "('4300000002', 'Cliente dos', 'D')");
        // The rows cover the awkward cases. Row 1 has markup characters and a NULL Email. Row 2
        // has an empty name, a NULL Cif, an empty Email and an address with tab, CR LF and a
        // backslash. Row 3's name is bound through ansi(), so it is stored as code-page bytes with
        // one byte per character.
        db().Execute(
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Email, CuentaCliente, Cliente, PorcentIrpf, Direccion) VALUES "
            "(1, 'Acme & <Hijos>', 'B12345678', NULL, '4300000001', 1, 15, ''), "
            "(2, '', NULL, '', '', 0, 0, 'C/ Mayor\t3\r\nbajo \\ izda'), "
            "(3, ?, 'X', 'a@b.es', '4300000002', 1, 7.5, 'con blancos')",
            {Value::text(ansi(u8"Ñoño \"el de 'siempre'\""))});
        // Prueba has one column of each kind the exchange handles. Their fixed widths (10, 30, 50,
        // 8, 1 and 15) add up to the 114 the layout report shows.
        db().Execute("CREATE TABLE Prueba (Id INTEGER PRIMARY KEY, Texto VARCHAR(30), Memo TEXT, Fecha DATE, "
                     "Activo BOOLEAN, Importe REAL)");
    }
    // TEMP is put back before the base TearDown runs. An empty tempAntes means the variable was
    // unset before SetUp.
    void TearDown() override {
        // As it was: unset when it was unset, for the tests that follow in this program.
        if (tempCambiado) {
            if (tempAntes)
                setenv("TEMP", tempAntes->c_str(), 1);
            else
                unsetenv("TEMP");
        }
        CompanyFileTest::TearDown();
    }

    // Output files go to `out`, a folder separate from `temp`. That keeps exported files out of
    // the folder whose emptiness is checked after an import.
    std::string fichero(const char* nombre) const { return pathToAnsi(out.path() / nombre); }
    // A Foto is compared before and after a refused import to show that the company was not
    // touched.
    Foto foto(const std::vector<std::string>& tablas) { return fotoDe(db(), tablas); }
    // A rule of the general database.
    void regla(const char* tabla, const char* campo, const std::string& validar, const char* clave = "",
               const char* validarClave = "") {
        // The rule is written through a connection of its own to the general database, opened and
        // closed on each call. The ASSERT returns from this void helper when the connection fails.
        auto g = srv.NuevaConexion(pathToAnsi(general()));
        ASSERT_TRUE(g->Connect());
        g->Execute("INSERT INTO Integridad (Tabla, Campo, ValidarCampo, ClaveForanea, ValidarClave) VALUES (?, ?, ?, ?, ?)",
                   {Value::text(tabla), Value::text(campo), Value::text(validar), Value::text(clave),
                    Value::text(validarClave)});
        g->Disconnect();
    }
    // The log line must end with the given text, because the text is searched together with the CR
    // LF that closes each log line. A text that only appears in the middle of a line does not
    // match.
    bool contiene(const ImpExp& ie, const std::string& linea) const {
        return ie.cLog.find(linea + "\r\n") != std::string::npos;
    }
    // An XML record of the table with every column: the values given, the
    // others "" (0 for numbers, N for logicals).
    std::string registroXml(const std::string& tabla, const std::map<std::string, std::string>& valores) {
        std::string out = "<Registro>";
        for (const CampoImpExp& c : CamposImpExp(db(), tabla)) {
            auto v = valores.find(c.nombre);
            std::string texto = v != valores.end() ? v->second : c.tipo == 'N' ? "0" : c.tipo == 'L' ? "N" : "";
            out += "<" + c.nombre + ">" + texto + "</" + c.nombre + ">";
        }
        return out + "</Registro>";
    }

    TempDir temp, out;
    std::optional<std::string> tempAntes;
    bool tempCambiado = false;
    // The recording interaction counts beeps, so the round-trip test can require exactly one at
    // the end of a successful import.
    ScopedRecordingInteraction ui;
};

TEST_F(TableExchange, EscapesGiveBackEveryByte) {
    // All 256 byte values, including NUL and the controls, go through the escape.
    std::string todos;
    for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
    todos += "\\n\\x4";  // what looks like an escape is data too
    const std::string e = EscapaC(todos);
    // No escaped byte is below 0x20, so an escaped value can never split a fixed-width line or
    // carry a raw control into XML text.
    for (char c : e) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << static_cast<int>(c);
    EXPECT_EQ(DesescapaC(e), todos);
    // A backslash that starts no escape of ours stays (files written by others).
    EXPECT_EQ(DesescapaC("C:\\datos\\q"), "C:\\datos\\q");
    // Traced: "\t" becomes a tab, "\x41" becomes 'A', and "\\" becomes a single backslash, giving
    // "a<TAB>bA\".
    EXPECT_EQ(DesescapaC("a\\tb\\x41\\\\"), "a\tbA\\");
}

TEST_F(TableExchange, XmlRoundTripGivesTheSameRowsNullsAndEmptyTextsIncluded) {
    // Blanks at both ends are part of a value; the euro sign is a character of the code page.
    db().Execute("UPDATE Terceros SET Direccion = ' 5 \x80 con blancos \t' WHERE Codigo = 3");
    const Foto antes = foto({"Cuentas", "Terceros"});
    ImpExp ie(srv);
    const std::string xml = fichero("datos.xml");
    // The value true asks for one file holding every table. A nullopt result means no refusal
    // before the start; success is then read from lExito and the log.
    ASSERT_EQ(ie.Exporta({"Terceros", "Cuentas"}, FormatoImpExp::Xml, true, xml), std::nullopt);
    EXPECT_TRUE(contiene(ie, "Inicio exportaci\xF3n tabla: Terceros"));
    // The end line carries the row count, which here is the three rows of the fixture.
    EXPECT_TRUE(contiene(ie, "Fin exportaci\xF3n tabla: Terceros (3 registros)"));
    EXPECT_TRUE(contiene(ie, "Proceso de exportaci\xF3n concluido."));

    // The file: ANSI text under the declared encoding, three comments, the
    // tables in the order given, one element per column.
    const std::string bytes = slurp(xml);
    // rfind(..., 0) == 0 works as a starts-with check. Only the header up to "Fecha: " is fixed;
    // the date that follows changes from run to run.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<!--Tallyra-->\r\n<!--Empresa.db-->\r\n"
                          "<!--Fecha: ",
                          0),
              0u);
    // Column elements sit three tabs deep. Double and single quotes are left as they are in
    // element text; only &, < and > are escaped, as the next line shows.
    EXPECT_NE(bytes.find("\t\t\t<Nombre>\xD1o\xF1o \"el de 'siempre'\"</Nombre>"), std::string::npos);
    EXPECT_NE(bytes.find("<Nombre>Acme &amp; &lt;Hijos&gt;</Nombre>"), std::string::npos);
    // Controls and the backslash are written as C escapes inside XML. The backslash itself is
    // doubled so that reading it back is unambiguous.
    EXPECT_NE(bytes.find("<Direccion>C/ Mayor\\t3\\r\\nbajo \\\\ izda</Direccion>"), std::string::npos);
    // A NULL becomes the #NULL# marker. Row 2's empty Email is written as an empty element, so the
    // file keeps the difference between the two.
    EXPECT_NE(bytes.find("<Email>#NULL#</Email>"), std::string::npos);
    // The REAL 7.5 is written with two decimals. The logical 1 on the next line is written as S.
    EXPECT_NE(bytes.find("<PorcentIrpf>7.50</PorcentIrpf>"), std::string::npos);
    EXPECT_NE(bytes.find("<Cliente>S</Cliente>"), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(ansiToPath(xml).c_str()));
    pugi::xml_node empresa = doc.child("Empresa");
    // Tables appear in the order passed to Exporta, not in alphabetical order.
    EXPECT_STREQ(empresa.first_child().name(), "Terceros");
    EXPECT_STREQ(empresa.last_child().name(), "Cuentas");

    db().Execute("DELETE FROM Terceros");
    db().Execute("DELETE FROM Cuentas");
    // The import lists the tables in a different order from the file. Both tables are empty, so
    // Reemplazar simply inserts every row.
    ASSERT_EQ(ie.Importa({"Cuentas", "Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml),
              std::nullopt)
        << ie.cLog;
    EXPECT_TRUE(ie.lExito) << ie.cLog;
    // Equal snapshots mean each value came back, including the blanks at both ends and the
    // code-page byte of row 3.
    EXPECT_EQ(foto({"Cuentas", "Terceros"}), antes);
    // NULL and empty stay distinct: typeof gives "null" for row 1 and an empty text for row 2.
    EXPECT_EQ(db().QueryValue("SELECT typeof(Email) FROM Terceros WHERE Codigo = 1").asText(), "null");
    EXPECT_EQ(db().QueryValue("SELECT Email FROM Terceros WHERE Codigo = 2").asText(), "");
    // A successful import logs three phases: reading into the scratch database, the integrity
    // check, then the merge into the company.
    for (const char* l : {"FASE 1/3: Lectura de archivo de importaci\xF3n", "Abriendo archivo XML. Espere por favor ...",
                          "Importando tabla Terceros ...", "FASE 2/3: Control de integridad",
                          "Controlando integridad en tabla Terceros ...", "FASE 3/3: Fusi\xF3n de archivo de importaci\xF3n",
                          "Fusionando tabla Cuentas ...", "Proceso terminado con \xE9xito"})
        EXPECT_TRUE(contiene(ie, l)) << l << "\n" << ie.cLog;
    EXPECT_EQ(ui.beeps, 1);
    // The scratch database's folder is gone.
    EXPECT_TRUE(fs::is_empty(temp.path()));

    // A file that declares UTF-8 is read as such, into the code page.
    const std::string utf8 = fichero("utf8.xml");
    // The file starts with a byte order mark and stores its non-ASCII letters as two- and
    // three-byte UTF-8 sequences. The expected value has each of them as one code-page byte.
    std::ofstream(ansiToPath(utf8), std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Empresa><Terceros>" +
               registroXml("Terceros", {{"Codigo", "9"}, {"Nombre", "Ca\xC3\xB1" "a \xE2\x82\xAC"}}) +
               "</Terceros></Empresa>";
    ImpExp iu(srv);
    ASSERT_EQ(iu.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, utf8), std::nullopt);
    EXPECT_TRUE(iu.lExito) << iu.cLog;
    EXPECT_EQ(db().QueryValue("SELECT Nombre FROM Terceros WHERE Codigo = 9").asText(), "Ca\xF1" "a \x80");
}

TEST_F(TableExchange, FixedWidthLinesCutPadAndLeaveMemosOut) {
    // Row 1 has 40 characters for a VARCHAR(30), a memo with CR LF, a leap day, true and a
    // negative amount. Row 2 is NULL in the memo, the date and the amount.
    db().Execute("INSERT INTO Prueba VALUES (1, ?, ?, '2024-02-29', 1, -12.5), (2, 'corto', NULL, NULL, 0, NULL)",
                 {Value::text(std::string(40, 'x')), Value::text("un memo\r\nlargo")});
    ImpExp ie(srv);
    const std::string txt = fichero("datos.txt");
    // The three tables share one file, and each line is tagged with its table's name.
    ASSERT_EQ(ie.Exporta({"Cuentas", "Prueba", "Terceros"}, FormatoImpExp::Texto, true, txt), std::nullopt);
    const std::string bytes = slurp(txt);
    // Layout traced: the table name padded to 25, then Id right-aligned in 10, then Texto cut to
    // 30. Next come 50 characters of memo placeholder, the date as YYYYMMDD in 8 and the logical
    // in 1. Importe is right-aligned in 15 with two decimals. That makes 139 characters before CR
    // LF.
    const std::string linea1 = std::string("Prueba") + std::string(19, ' ') + "         1" + std::string(30, 'x') +
                               "NO TRASPASADO POR SER DE LONGITUD VARIABLE        " + "20240229" + "S" +
                               "         -12.50\r\n";
    EXPECT_NE(bytes.find(linea1), std::string::npos) << bytes;
    // "corto" is padded to 30. #NULL# fills the start of its field and is padded on the right: 6 +
    // 44 for the memo, 6 + 2 for the date and 6 + 9 for Importe. Numbers are right-aligned, but
    // the marker is left-aligned.
    const std::string linea2 = std::string("Prueba") + std::string(19, ' ') + "         2" + "corto" +
                               std::string(25, ' ') + "#NULL#" + std::string(44, ' ') + "#NULL#  " + "N" +
                               "#NULL#         \r\n";
    EXPECT_NE(bytes.find(linea2), std::string::npos) << bytes;
    // A control byte inside a text would break the line: it goes as a blank.
    EXPECT_NE(bytes.find("C/ Mayor 3  bajo \\ izda"), std::string::npos);

    // Only the ticked table is read back; the other lines are passed over.
    const Foto cuentas = foto({"Cuentas"});
    db().Execute("DELETE FROM Terceros");
    db().Execute("DELETE FROM Prueba");
    // Descartar is enough here, because both ticked tables were emptied and no key can clash.
    ASSERT_EQ(ie.Importa({"Terceros", "Prueba"}, FormatoImpExp::Texto, ActualizacionImpExp::Descartar, txt),
              std::nullopt);
    EXPECT_TRUE(ie.lExito) << ie.cLog;
    EXPECT_TRUE(contiene(ie, "Abriendo archivo TXT. Espere por favor ..."));
    EXPECT_FALSE(contiene(ie, "Importando tabla Cuentas ..."));
    EXPECT_EQ(foto({"Cuentas"}), cuentas);
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Terceros").asInteger(), 3);
    // Texts come back without the line's padding; the memo is the
    // placeholder; NULLs stay NULL.
    EXPECT_EQ(db().QueryValue("SELECT Nombre FROM Terceros WHERE Codigo = 1").asText(), "Acme & <Hijos>");
    EXPECT_EQ(db().QueryValue("SELECT Email FROM Terceros WHERE Codigo = 2").asText(), "");
    // `Fecha || ''` reads the date as text and `Activo + 0` reads the logical as a number, so the
    // checks do not depend on how the columns are declared.
    Row p = db().QueryRow("SELECT Texto, Memo, Fecha || '', Activo + 0, Importe FROM Prueba WHERE Id = 1");
    // Thirty characters, not 40: the part cut at export is gone for good.
    EXPECT_EQ(p[0].asText(), std::string(30, 'x'));
    // The placeholder is no value: the new row's memo has the column's default.
    EXPECT_TRUE(p[1].isNil());
    EXPECT_TRUE(contiene(ie, "Los campos de longitud variable de la tabla Prueba (Memo) no viajan en este formato: "
                             "los registros que ya existen conservan los suyos."))
        << ie.cLog;
    EXPECT_EQ(p[2].asText(), "2024-02-29");
    EXPECT_EQ(p[3].asInteger(), 1);
    EXPECT_DOUBLE_EQ(p[4].asNumber(), -12.5);
    // Row 2's NULLs were written as #NULL# and are read back as SQL NULL, not as the marker text.
    Row q = db().QueryRow("SELECT typeof(Memo), typeof(Fecha), typeof(Importe) FROM Prueba WHERE Id = 2");
    EXPECT_EQ(q, (Row{Value::text("null"), Value::text("null"), Value::text("null")}));

    // XML keeps the whole value.
    db().Execute("UPDATE Prueba SET Texto = ?, Memo = ? WHERE Id = 1",
                 {Value::text(std::string(40, 'x')), Value::text("un memo\r\nlargo")});
    ImpExp ix(srv);
    ASSERT_EQ(ix.Exporta({"Prueba"}, FormatoImpExp::Xml, true, fichero("p.xml")), std::nullopt);
    EXPECT_NE(slurp(fichero("p.xml")).find("<Texto>" + std::string(40, 'x') + "</Texto>"), std::string::npos);
    // The memo's CR LF travels as the escaped sequence, not as a line break.
    EXPECT_NE(slurp(fichero("p.xml")).find("<Memo>un memo\\r\\nlargo</Memo>"), std::string::npos);
}

TEST_F(TableExchange, OneFilePerTableInAFolder) {
    ImpExp ie(srv);
    const std::string carpeta = pathToAnsi(out.path());
    // false makes the target a folder, and each table gets a file named after it with the format's
    // extension.
    ASSERT_EQ(ie.Exporta({"Terceros", "Cuentas"}, FormatoImpExp::Xml, false, carpeta), std::nullopt);
    EXPECT_TRUE(fs::exists(out.path() / "Terceros.xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((out.path() / "Cuentas.xml").c_str()));
    EXPECT_STREQ(doc.child("Empresa").first_child().name(), "Cuentas");
    // Cuentas.xml holds only Cuentas; no other table leaks into it.
    EXPECT_TRUE(doc.child("Empresa").child("Terceros").empty());
    ASSERT_EQ(ie.Exporta({"Terceros"}, FormatoImpExp::Texto, false, carpeta), std::nullopt);
    // Traced: "Terceros" (8) plus 17 blanks fills the 25-character name field. Nine more blanks
    // and "1" fill Codigo's 10 columns, right-aligned. Nombre follows directly after.
    EXPECT_EQ(slurp(out.path() / "Terceros.txt").rfind("Terceros" + std::string(26, ' ') + "1Acme", 0), 0u);
}

TEST_F(TableExchange, RefusalsBeforeAStartAndACancelledExport) {
    ImpExp ie(srv);
    const std::string xml = fichero("x.xml");
    auto no = ie.Exporta({}, FormatoImpExp::Xml, true, xml);
    ASSERT_TRUE(no);
    EXPECT_EQ(no->mensaje, "No hay ninguna tabla seleccionada");
    // Names that are not tables of the company count as nothing ticked.
    EXPECT_EQ(ie.Exporta({"Config", "Saldos", "x\"; DROP TABLE Cuentas"}, FormatoImpExp::Xml, true, xml)->mensaje,
              "No hay ninguna tabla seleccionada");
    // The value false makes the path a folder, so a folder that does not exist is reported against
    // Campo::Carpeta.
    no = ie.Exporta({"Cuentas"}, FormatoImpExp::Xml, false, pathToAnsi(out.path() / "no-existe"));
    EXPECT_EQ(no->mensaje, "Directorio inv\xE1lido");
    EXPECT_EQ(no->campo, Campo::Carpeta);
    // With true, the path is a file, and a file under a missing folder is reported against
    // Campo::Fichero.
    no = ie.Exporta({"Cuentas"}, FormatoImpExp::Xml, true, pathToAnsi(out.path() / "no-existe" / "x.xml"));
    EXPECT_EQ(no->mensaje, "Fichero inv\xE1lido");
    EXPECT_EQ(no->campo, Campo::Fichero);
    no = ie.Importa({"Cuentas"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml);
    EXPECT_EQ(no->mensaje, "No se encontr\xF3 el fichero de importaci\xF3n");
    // Each refusal above came before the start, so the log is still empty.
    EXPECT_EQ(ie.cLog, "");

    // "Cancelar" during an export: the tables written so far stay, the file is whole.
    ie.OnLog = [&ie](const std::string& l) {
        if (l.rfind("Fin exportaci", 0) == 0) ie.lCancel = true;
    };
    // A cancelled export is still no refusal: the result is nullopt.
    ASSERT_EQ(ie.Exporta({"Cuentas", "Terceros"}, FormatoImpExp::Xml, true, xml), std::nullopt);
    EXPECT_TRUE(contiene(ie, "Procseso abortado por el propio usuario."));
    EXPECT_TRUE(contiene(ie, "Proceso de exportaci\xF3n concluido."));
    pugi::xml_document doc;
    // The file still parses, so the closing tags were written after the cancel.
    ASSERT_TRUE(doc.load_file(ansiToPath(xml).c_str()));
    EXPECT_TRUE(doc.child("Empresa").child("Cuentas"));
    EXPECT_FALSE(doc.child("Empresa").child("Terceros"));
}

TEST_F(TableExchange, BrokenXmlFilesAreRefusedAndLeaveTheCompany) {
    const Foto antes = foto({"Terceros"});
    struct Caso {
        std::string contenido;
        const char* linea;
    };
    // The cases fail at different points: wrong root element, no table, a truncated document, a
    // repeated key (caught by the UNIQUE constraint while reading), an unknown column, and a
    // decimal comma.
    for (const Caso& c : {Caso{"<?xml version=\"1.0\"?><Otra/>", "Archivo XML inv\xE1lido. No se encontr\xF3 la etiqueta <Empresa>."},
                          Caso{"<Empresa>\r\n</Empresa>", "Archivo XML inv\xE1lido. No se encontr\xF3 ninguna tabla a importar."},
                          Caso{"<Empresa><Terceros><Registro><Codigo>9</Codigo>", nullptr},
                          Caso{"<Empresa><Terceros>" + registroXml("Terceros", {{"Codigo", "9"}}) +
                                   registroXml("Terceros", {{"Codigo", "9"}}) + "</Terceros></Empresa>",
                               "UNIQUE constraint failed: Terceros.Codigo"},
                          Caso{"<Empresa><Terceros><Registro><Codigo>9</Codigo><Clave>x</Clave></Registro></Terceros>"
                               "</Empresa>",
                               "Campo no encontrado: Clave"},
                          Caso{"<Empresa><Terceros><Registro><Codigo>9</Codigo><PorcentIrpf>15,5</PorcentIrpf>"
                               "</Registro></Terceros></Empresa>",
                               "Valor num\xE9rico incorrecto en campo PorcentIrpf en el registro 1 de la tabla "
                               "Terceros: 15,5"}}) {
        const std::string f = fichero("roto.xml");
        std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc) << c.contenido;
        ImpExp ie(srv);
        ASSERT_EQ(ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, f), std::nullopt);
        EXPECT_FALSE(ie.lExito) << c.contenido;
        // The truncated document gives no expected line of its own; only the general failure is
        // checked.
        if (c.linea) {
            EXPECT_TRUE(contiene(ie, c.linea)) << ie.cLog;
        }
        EXPECT_TRUE(contiene(ie, "Proceso terminado con errores"));
        // The absence of phase 3 shows that the refusal came before anything was merged into the
        // company.
        EXPECT_FALSE(contiene(ie, "FASE 3/3: Fusi\xF3n de archivo de importaci\xF3n")) << ie.cLog;
        EXPECT_EQ(foto({"Terceros"}), antes);
    }
    // A document type could make the reader expand entities of its own (a
    // file of the system, or a few bytes grown to gigabytes): refused.
    for (const char* dtd : {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>",
                            "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY e \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"}) {
        const std::string f = fichero("dtd.xml");
        std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>" << dtd
            << "<Empresa><Terceros>" + registroXml("Terceros", {{"Codigo", "9"}, {"Nombre", "&e; &#241;"}}) +
                   "</Terceros></Empresa>";
        ImpExp ie(srv);
        ASSERT_EQ(ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, f), std::nullopt);
        EXPECT_FALSE(ie.lExito);
        EXPECT_TRUE(contiene(ie, "Archivo XML inv\xE1lido. No se admiten declaraciones de tipo de documento "
                                 "(<!DOCTYPE>) ni de entidades."))
            << ie.cLog;
        EXPECT_EQ(foto({"Terceros"}), antes);
    }
    // Without one, an entity reference is no XML; a character reference is.
    const std::string f = fichero("referencias.xml");
    std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc)
        << "<Empresa><Terceros>" + registroXml("Terceros", {{"Codigo", "9"}, {"Nombre", "&e; &#241;"}}) +
               "</Terceros></Empresa>";
    ImpExp ie(srv);
    ASSERT_EQ(ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, f), std::nullopt);
    EXPECT_FALSE(ie.lExito);
    EXPECT_NE(ie.cLog.find("Archivo XML inv\xE1lido. Error de formato en la l\xEDnea 1, columna "), std::string::npos)
        << ie.cLog;
    EXPECT_EQ(foto({"Terceros"}), antes);
    // &lt;, &gt; and the numeric reference &#241; are standard XML and decode; the result is
    // stored as code-page bytes.
    std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc)
        << "<Empresa><Terceros>" + registroXml("Terceros", {{"Codigo", "9"}, {"Nombre", "&lt;e&gt; &#241;"}}) +
               "</Terceros></Empresa>";
    ImpExp bien(srv);
    ASSERT_EQ(bien.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, f), std::nullopt);
    EXPECT_TRUE(bien.lExito) << bien.cLog;
    EXPECT_EQ(db().QueryValue("SELECT Nombre FROM Terceros WHERE Codigo = 9").asText(), "<e> \xF1");
}

TEST_F(TableExchange, FilesWithOverWideValuesNoRecordsOrAHugeSizeAreRefused) {
    const Foto antes = foto({"Terceros"});
    // A good record, then one with that number.
    auto numero = [&](const std::string& campo, const std::string& valor) {
        std::map<std::string, std::string> v = {{"Codigo", "9"}};
        v[campo] = valor;
        return "<Empresa><Terceros>" + registroXml("Terceros", {{"Codigo", "8"}}) + registroXml("Terceros", v) +
               "</Terceros></Empresa>";
    };
    const std::string largo(5000, 'N');
    std::string aleatorio;
    // A fixed seed and a linear congruential step make the random bytes the same on every run. A
    // newline every 60th byte (i % 60 == 59) cuts them into 333 lines.
    std::uint32_t semilla = 12345;
    for (int i = 0; i < 20000; ++i) {
        semilla = semilla * 1103515245u + 12345u;
        aleatorio += i % 60 == 59 ? '\n' : static_cast<char>((semilla >> 16) & 0xFF);
    }
    struct Caso {
        const char* que;
        FormatoImpExp formato;
        std::string contenido;
        // resize_file pads the short content with zero bytes up to the size given.
        std::uintmax_t tamano;  // grown to this size (with zeros) when not 0
        std::string mensaje;    // part of the log
    };
    // These numbers follow PorcentIrpf's fixed width of 15: 12 integer digits, the point and 2
    // decimals. A minus sign takes one of the integer places, leaving 11. Codigo's width of 10
    // allows no decimals. Any third decimal, exponent, infinity or lone point is refused.
    const std::vector<Caso> casos = {
        {"a name wider than its column", FormatoImpExp::Xml,
         "<Empresa><Terceros>" + registroXml("Terceros", {{"Codigo", "8"}}) +
             registroXml("Terceros", {{"Codigo", "9"}, {"Nombre", largo}}) + "</Terceros></Empresa>",
         0, "Valor demasiado largo en la fila 2 de la tabla Terceros, campo Nombre"},
        {"random bytes as text", FormatoImpExp::Texto, aleatorio, 0,
         "El fichero no contiene ning\xFAn registro v\xE1lido de las tablas seleccionadas."},
        {"random bytes in one long line", FormatoImpExp::Texto, "Terceros" + std::string(200000, 'x'), 0,
         "del fichero es m\xE1s larga que cualquier registro"},
        {"a table without records", FormatoImpExp::Xml, "<Empresa><Terceros></Terceros></Empresa>", 0,
         "El fichero no contiene ning\xFAn registro v\xE1lido de las tablas seleccionadas."},
        // Numbers as the fixed-width format carries them, within the
        // column's width and to its last decimal.
        {"an amount wider than its column", FormatoImpExp::Xml,
         numero("PorcentIrpf", "99999999999999999999"), 0,
         "Valor num\xE9rico fuera de rango en campo PorcentIrpf en el registro 2 de la tabla Terceros: "
         "99999999999999999999 (admite hasta 12 cifras enteras y 2 decimales)."},
        {"a negative amount one figure too wide", FormatoImpExp::Xml, numero("PorcentIrpf", "-999999999999.99"), 0,
         "(admite hasta 11 cifras enteras y 2 decimales)."},
        {"an amount below the cent", FormatoImpExp::Xml, numero("PorcentIrpf", "1.005"), 0,
         "Valor num\xE9rico fuera de rango en campo PorcentIrpf en el registro 2 de la tabla Terceros: 1.005"},
        {"a whole number wider than its column", FormatoImpExp::Xml, numero("Codigo", "12345678901"), 0,
         "(admite hasta 10 cifras enteras y ning\xFAn decimal)."},
        {"an exponent", FormatoImpExp::Xml, numero("PorcentIrpf", "1e2"), 0,
         "Valor num\xE9rico incorrecto en campo PorcentIrpf en el registro 2 de la tabla Terceros: 1e2"},
        {"an infinity", FormatoImpExp::Xml, numero("PorcentIrpf", "inf"), 0,
         "Valor num\xE9rico incorrecto en campo PorcentIrpf en el registro 2 de la tabla Terceros: inf"},
        {"a point alone", FormatoImpExp::Xml, numero("PorcentIrpf", "."), 0,
         "Valor num\xE9rico incorrecto en campo PorcentIrpf en el registro 2 de la tabla Terceros: ."},
        {"a big file of zeros", FormatoImpExp::Xml, "<Empresa>", std::uintmax_t{33} * 1024 * 1024,
         "Archivo XML inv\xE1lido. Error de formato en la l\xEDnea 1, columna "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string f = fichero("malo.dat");
        std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc) << c.contenido;
        // The file is written first and grown afterwards, so a 33 MB file keeps its "<Empresa>"
        // start.
        if (c.tamano) std::filesystem::resize_file(ansiToPath(f), c.tamano);
        ImpExp ie(srv);
        ASSERT_EQ(ie.Importa({"Terceros"}, c.formato, ActualizacionImpExp::Reemplazar, f), std::nullopt);
        EXPECT_FALSE(ie.lExito);
        EXPECT_NE(ie.cLog.find(c.mensaje), std::string::npos) << ie.cLog.substr(0, 2000);
        EXPECT_TRUE(contiene(ie, "Proceso terminado con errores"));
        // Each refusal leaves Terceros exactly as it was before the import.
        EXPECT_EQ(foto({"Terceros"}), antes);
    }
    // The widest amounts the column holds go in to the cent.
    const std::string f = fichero("ancho.xml");
    // These are the extremes that fit: 12 + 2 digits for a positive value and 11 + 2 for a
    // negative one.
    std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc)
        << "<Empresa><Terceros>" + registroXml("Terceros", {{"Codigo", "8"}, {"PorcentIrpf", "999999999999.99"}}) +
               registroXml("Terceros", {{"Codigo", "9"}, {"PorcentIrpf", "-99999999999.99"}}) + "</Terceros></Empresa>";
    ImpExp ie(srv);
    ASSERT_EQ(ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, f), std::nullopt);
    EXPECT_TRUE(ie.lExito) << ie.cLog;
    // printf with '%.2f' shows the stored values are exact to the cent at the widest width.
    EXPECT_EQ(db().QueryValue("SELECT printf('%.2f', PorcentIrpf) FROM Terceros WHERE Codigo = 8").asText(),
              "999999999999.99");
    EXPECT_EQ(db().QueryValue("SELECT printf('%.2f', PorcentIrpf) FROM Terceros WHERE Codigo = 9").asText(),
              "-99999999999.99");
}

// The scripts of bank rules and tax models are held to the bound the rule
// form, the model editor and their files hold them to, whatever table brings them.
TEST_F(TableExchange, ScriptsPastTheScriptBoundAreRefused) {
    // Shift binds tighter than |, so the length is 2^20 + 1 = 1048577 bytes, one byte over 1 MB.
    const std::string grande(std::size_t{1} << 20 | 1, 'x');
    struct Caso {
        const char* tabla;
        std::map<std::string, std::string> valores;
        const char* campo;
    };
    // Each case puts one oversized script in a different script column. Every other column takes
    // registroXml's defaults.
    const Caso casos[] = {
        {"BancosAuto", {{"Alias", "GRANDE"}, {"Script", grande}}, "Script"},
        {"Modelos", {{"Modelo", "999"}, {"Version", "1"}, {"PreCalc", grande}}, "PreCalc"},
        {"Modelos", {{"Modelo", "999"}, {"Version", "1"}, {"PostCalc", grande}}, "PostCalc"},
        {"ModelosCampos", {{"Modelo", "999"}, {"Version", "1"}, {"Calculo", grande}}, "Calculo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        const Foto antes = foto({c.tabla});
        const std::string f = fichero("scripts.xml");
        std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc)
            << "<Empresa><" << c.tabla << ">" << registroXml(c.tabla, c.valores) << "</" << c.tabla << "></Empresa>";
        ImpExp ie(srv);
        ASSERT_EQ(ie.Importa({c.tabla}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, f), std::nullopt);
        EXPECT_FALSE(ie.lExito);
        EXPECT_NE(ie.cLog.find(ansi(u8"El script del campo ") + c.campo + " en el registro 1 de la tabla " + c.tabla +
                               ansi(u8" ocupa más de 1 MB: no se admite")),
                  std::string::npos)
            << ie.cLog.substr(0, 2000);
        EXPECT_EQ(foto({c.tabla}), antes);
    }
}

TEST_F(TableExchange, RecordsThatWouldWriteBlanksOverValuesAreRefused) {
    ImpExp ie(srv);
    const std::string xml = fichero("t.xml"), txt = fichero("t.txt");
    // Both formats are exported before the change below, so each file holds the earlier values.
    ASSERT_EQ(ie.Exporta({"Terceros"}, FormatoImpExp::Xml, true, xml), std::nullopt);
    ASSERT_EQ(ie.Exporta({"Terceros"}, FormatoImpExp::Texto, true, txt), std::nullopt);
    // The company has moved on since: a file taken whole would change it.
    db().Execute("UPDATE Terceros SET PorcentIrpf = 21, Cliente = 1, Cif = 'B99999999'");
    const Foto antes = foto({"Terceros"});
    const std::string bytesXml = slurp(xml), bytesTxt = slurp(txt);
    // Only the first occurrence is replaced. A missing pattern fails the expectation and returns
    // the text unchanged, so the case then fails visibly.
    auto cambia = [](std::string t, const std::string& de, const std::string& a) {
        const std::size_t at = t.find(de);
        EXPECT_NE(at, std::string::npos) << de;
        return at == std::string::npos ? t : t.replace(at, de.size(), a);
    };
    // The first line with one column's characters blanked, and the second cut short.
    const std::string linea1 = bytesTxt.substr(0, bytesTxt.find("\r\n"));
    // The offset starts after the 25-character name field and adds the widths of the columns
    // before PorcentIrpf. For Prueba, the same sum to Importe is 25 + 10 + 30 + 50 + 8 + 1 = 124,
    // zero-based.
    std::size_t offset = 25, ancho = 0;
    for (const CampoImpExp& c : CamposImpExp(db(), "Terceros")) {
        if (c.nombre == "PorcentIrpf") {
            ancho = static_cast<std::size_t>(c.ancho());
            break;
        }
        offset += static_cast<std::size_t>(c.ancho());
    }
    ASSERT_GT(ancho, 0u);
    const std::size_t fin2 = bytesTxt.find("\r\n", linea1.size() + 2);
    struct Caso {
        const char* que;
        FormatoImpExp formato;
        std::string contenido;
        std::string mensaje;
    };
    const std::vector<Caso> casos = {
        {"a line cut short", FormatoImpExp::Texto, bytesTxt.substr(0, fin2 - 30) + bytesTxt.substr(fin2),
         "La l\xEDnea 2 del fichero est\xE1 incompleta: tiene " + std::to_string(fin2 - 30 - linea1.size() - 2) +
             " caracteres y un registro de la tabla Terceros ocupa " + std::to_string(linea1.size()) + "."},
        {"a blank number in a line", FormatoImpExp::Texto,
         std::string(bytesTxt).replace(offset, ancho, std::string(ancho, ' ')),
         "Campo PorcentIrpf vac\xEDo en la l\xEDnea 1 del fichero."},
        {"an empty number element", FormatoImpExp::Xml,
         cambia(bytesXml, "<PorcentIrpf>15.00</PorcentIrpf>", "<PorcentIrpf></PorcentIrpf>"),
         "Campo PorcentIrpf vac\xEDo en el registro 1 de la tabla Terceros."},
        {"an empty logical element", FormatoImpExp::Xml, cambia(bytesXml, "<Cliente>S</Cliente>", "<Cliente/>"),
         "Campo Cliente vac\xEDo en el registro 1 de la tabla Terceros."},
        {"a record without a column", FormatoImpExp::Xml, cambia(bytesXml, "<Cif>B12345678</Cif>", ""),
         "Falta el campo Cif en el registro 1 de la tabla Terceros."},
        {"a record with a column twice", FormatoImpExp::Xml,
         cambia(bytesXml, "<Cif>B12345678</Cif>", "<Cif>B12345678</Cif><Cif>X</Cif>"),
         "El campo Cif aparece dos veces en el registro 1 de la tabla Terceros."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string f = fichero("malo.dat");
        std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc) << c.contenido;
        ImpExp imp(srv);
        ASSERT_EQ(imp.Importa({"Terceros"}, c.formato, ActualizacionImpExp::Reemplazar, f), std::nullopt);
        EXPECT_FALSE(imp.lExito);
        EXPECT_TRUE(contiene(imp, c.mensaje)) << imp.cLog;
        EXPECT_TRUE(contiene(imp, "Proceso terminado con errores"));
        EXPECT_EQ(foto({"Terceros"}), antes);
    }
    // A line longer than its own table's record (though not than another's
    // of the file): its tail would be dropped.
    std::size_t facturas = 25;
    for (const CampoImpExp& c : CamposImpExp(db(), "Facturas")) facturas += static_cast<std::size_t>(c.ancho());
    ASSERT_GT(facturas, linea1.size() + 3);
    const std::string f = fichero("larga.txt");
    std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc) << linea1 + "XYZ" + bytesTxt.substr(linea1.size());
    ImpExp imp(srv);
    ASSERT_EQ(imp.Importa({"Terceros", "Facturas"}, FormatoImpExp::Texto, ActualizacionImpExp::Reemplazar, f),
              std::nullopt);
    EXPECT_FALSE(imp.lExito);
    EXPECT_TRUE(contiene(imp, "La l\xEDnea 1 del fichero es demasiado larga: tiene " +
                                  std::to_string(linea1.size() + 3) + " caracteres y un registro de la tabla Terceros "
                                  "ocupa " + std::to_string(linea1.size()) + "."))
        << imp.cLog;
    EXPECT_EQ(foto({"Terceros"}), antes);
}

TEST_F(TableExchange, IntegrityRulesRefuseTheWholeImport) {
    // Row 2 has an empty name, so this rule fails for it.
    regla("Terceros", "Nombre", "!Empty(Valor)");
    ImpExp ie(srv);
    const std::string xml = fichero("t.xml");
    ASSERT_EQ(ie.Exporta({"Terceros"}, FormatoImpExp::Xml, true, xml), std::nullopt);
    // Row 3 now points at an account that does not exist. t2.xml carries both faults.
    db().Execute("UPDATE Terceros SET CuentaCliente = '4309999999' WHERE Codigo = 3");
    ASSERT_EQ(ie.Exporta({"Terceros"}, FormatoImpExp::Xml, true, fichero("t2.xml")), std::nullopt);
    db().Execute("DELETE FROM Terceros");
    const Foto antes = foto({"Terceros", "Cuentas"});
    ASSERT_EQ(ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, fichero("t2.xml")),
              std::nullopt);
    EXPECT_FALSE(ie.lExito);
    // The two blanks after "Valor:" come from the empty value between "Valor: " and " - ".
    EXPECT_TRUE(contiene(ie, "Error de validaci\xF3n en campo Nombre. Valor:  - Validaci\xF3n: !Empty(Valor)")) << ie.cLog;
    EXPECT_TRUE(contiene(ie, "Error de clave foranea en campo CuentaCliente. Valor: 4309999999 - Clave: Cuentas:Codigo"))
        << ie.cLog;
    EXPECT_TRUE(contiene(ie, "Proceso terminado con errores"));
    // Both faults are logged from one run, and neither table changes.
    EXPECT_EQ(foto({"Terceros", "Cuentas"}), antes);
}

TEST_F(TableExchange, EveryRowOfABigTableIsChecked) {
    // More rows than the check reads at a time, with the fault in the last one.
    auto fichero1500 = [this](const char* ultima) {
        std::string xml = "<Empresa><Terceros>";
        for (int i = 10; i < 1510; ++i)
            xml += registroXml("Terceros", {{"Codigo", std::to_string(i)},
                                            {"Nombre", "Tercero " + std::to_string(i)},
                                            {"CuentaCliente", i == 1509 ? ultima : "4300000001"}});
        const std::string f = fichero("grande.xml");
        std::ofstream(ansiToPath(f), std::ios::binary | std::ios::trunc) << xml + "</Terceros></Empresa>";
        return f;
    };
    const Foto antes = foto({"Terceros"});
    ImpExp ie(srv);
    ASSERT_EQ(ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, fichero1500("4309999999")),
              std::nullopt);
    EXPECT_FALSE(ie.lExito);
    EXPECT_TRUE(contiene(ie, "Error de clave foranea en campo CuentaCliente. Valor: 4309999999 - Clave: Cuentas:Codigo"))
        << ie.cLog.substr(0, 2000);
    EXPECT_EQ(foto({"Terceros"}), antes);
    ImpExp bien(srv);
    ASSERT_EQ(bien.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, fichero1500("4300000002")),
              std::nullopt);
    EXPECT_TRUE(bien.lExito) << bien.cLog.substr(0, 2000);
    // The total of 1503 is the 3 rows already there plus the 1500 imported.
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Terceros").asInteger(), 1503);
}

TEST_F(TableExchange, ValuesReachTheRulesOnlyAsData) {
    // The name holds a macro form, quotes and a plus sign. It must reach the rule as a value, not
    // as code.
    db().Execute("UPDATE Terceros SET Nombre = ? WHERE Codigo = 1", {Value::text("&(QUIT()) \" + '")});
    // "Dos" has 3 characters, so Len(Valor) > 2 passes where the empty name would fail.
    db().Execute("UPDATE Terceros SET Nombre = 'Dos' WHERE Codigo = 2");
    regla("Terceros", "Nombre", "!Empty(Valor) .and. Len(Valor) > 2");
    // A reference checked only for customers' accounts that begin with 43.
    regla("Terceros", "Contacto", "", "Cuentas:Codigo", "Left(Valor, 2) == \"43\"");
    db().Execute("UPDATE Terceros SET Contacto = '5720000099' WHERE Codigo = 2");
    ImpExp ie(srv);
    const std::string xml = fichero("t.xml");
    ASSERT_EQ(ie.Exporta({"Terceros"}, FormatoImpExp::Xml, true, xml), std::nullopt);
    db().Execute("DELETE FROM Terceros");
    ASSERT_EQ(ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml), std::nullopt);
    EXPECT_TRUE(ie.lExito) << ie.cLog;
    EXPECT_EQ(db().QueryValue("SELECT Nombre FROM Terceros WHERE Codigo = 1").asText(), "&(QUIT()) \" + '");

    // A rule that would compile the value as code is not run; nor one that does not compile.
    for (const char* mala : {"&(Valor) == 1", "Valor =="}) {
        regla("Terceros", "Cif", mala);
        ImpExp otra(srv);
        ASSERT_EQ(otra.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml), std::nullopt);
        EXPECT_FALSE(otra.lExito);
        EXPECT_TRUE(contiene(otra, std::string("Error al compilar la expresi\xF3n ") + mala)) << otra.cLog;
        EXPECT_FALSE(contiene(otra, "Controlando integridad en tabla Terceros ..."));
        // The Cif rule is removed after each pass, so the next pass runs with only its own bad
        // rule.
        auto g = srv.NuevaConexion(pathToAnsi(general()));
        ASSERT_TRUE(g->Connect());
        g->Execute("DELETE FROM Integridad WHERE Campo = 'Cif'");
    }
    // A reference to a table that does not exist is told as such.
    regla("Terceros", "Email", "", "NoHay:Codigo");
    ImpExp ref(srv);
    ASSERT_EQ(ref.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml), std::nullopt);
    EXPECT_TRUE(contiene(ref, "Expresi\xF3n incorrecta en control de claves foraneas: SELECT 1 FROM \"NoHay\" WHERE "
                              "\"Codigo\" = 'a@b.es' LIMIT 1"))
        << ref.cLog;
    EXPECT_TRUE(contiene(ref, "Error de clave foranea en campo Email. Valor: a@b.es - Clave: NoHay:Codigo"));
}

TEST_F(TableExchange, MergeModesOverAnExistingKey) {
    ImpExp ie(srv);
    const std::string xml = fichero("t.xml");
    // The file carries "Del fichero" for code 1, rows 2 and 3, and Prueba rows 1 and 2.
    db().Execute("UPDATE Terceros SET Nombre = 'Del fichero' WHERE Codigo = 1");
    db().Execute("INSERT INTO Prueba (Id, Texto) VALUES (1, 'uno'), (2, 'dos')");
    ASSERT_EQ(ie.Exporta({"Terceros", "Prueba"}, FormatoImpExp::Xml, true, xml), std::nullopt);
    // Each mode starts from the same state: only code 1 is left, with a different name, and Prueba
    // is empty.
    auto prepara = [this] {
        db().Execute("DELETE FROM Terceros WHERE Codigo <> 1");
        db().Execute("UPDATE Terceros SET Nombre = 'De la empresa' WHERE Codigo = 1");
        db().Execute("DELETE FROM Prueba");
    };
    auto nombre1 = [this] { return db().QueryValue("SELECT Nombre FROM Terceros WHERE Codigo = 1").asText(); };
    auto cuenta = [this](const char* t) {
        return db().QueryValue(std::string("SELECT COUNT(*) FROM ") + t).asInteger();
    };

    prepara();
    // Reemplazar overwrites code 1 with the file's row and adds codes 2 and 3.
    ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml);
    EXPECT_TRUE(ie.lExito) << ie.cLog;
    EXPECT_EQ(nombre1(), "Del fichero");
    EXPECT_EQ(cuenta("Terceros"), 3);

    prepara();
    // Descartar keeps the company's code 1 and still adds the two new codes.
    ie.Importa({"Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Descartar, xml);
    EXPECT_TRUE(ie.lExito);
    EXPECT_EQ(nombre1(), "De la empresa");
    EXPECT_EQ(cuenta("Terceros"), 3);

    // Cancel: the table with the existing key fails alone; the other one is merged.
    prepara();
    // The same object is reused across modes, and clearing makes the checks below see only this
    // run's lines.
    ie.cLog.clear();
    ie.Importa({"Prueba", "Terceros"}, FormatoImpExp::Xml, ActualizacionImpExp::Cancelar, xml);
    EXPECT_FALSE(ie.lExito);
    EXPECT_TRUE(contiene(ie, "Error fusionando tabla Terceros ...")) << ie.cLog;
    EXPECT_FALSE(contiene(ie, "Error fusionando tabla Prueba ..."));
    EXPECT_TRUE(contiene(ie, "Proceso terminado con errores"));
    EXPECT_EQ(nombre1(), "De la empresa");
    // Terceros stays at one row: none of the table's new rows went in when its existing key
    // refused it.
    EXPECT_EQ(cuenta("Terceros"), 1);
    EXPECT_EQ(cuenta("Prueba"), 2);
}

TEST_F(TableExchange, ReplacedJournalLinesLeaveTheBalancesEqualToTheirSums) {
    // Entry 1 in March has a debit and a credit of 100 on two customer accounts.
    db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                 "(1, '1', '2024-03-01', '4300000001', 'Venta', 'D', 100), "
                 "(1, '1', '2024-03-01', '4300000002', 'Venta', 'H', 100)");
    ImpExp ie(srv);
    const std::string xml = fichero("a.xml");
    ASSERT_EQ(ie.Exporta({"Apuntes"}, FormatoImpExp::Xml, true, xml), std::nullopt);
    // Amounts become 50 in the company. The import brings back 100, and the March balances must
    // follow the replaced lines.
    db().Execute("UPDATE Apuntes SET Importe = 50");
    ASSERT_EQ(ie.Importa({"Apuntes"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, xml), std::nullopt);
    EXPECT_TRUE(ie.lExito) << ie.cLog;
    const Rows saldos = db().QueryArray("SELECT Cuenta, round(Debe, 2), round(Haber, 2) FROM Saldos "
                                        "WHERE Periodo = 2024 AND Mes = 3 ORDER BY Cuenta");
    const Rows sumas = db().QueryArray(
        "SELECT Cuenta, round(SUM(CASE Tipo WHEN 'D' THEN Importe ELSE 0 END), 2), "
        "round(SUM(CASE Tipo WHEN 'H' THEN Importe ELSE 0 END), 2) FROM Apuntes GROUP BY Cuenta ORDER BY Cuenta");
    EXPECT_EQ(saldos, sumas);
    // Rows are sorted by account, so row 0 is 4300000001 with its debit of 100.
    EXPECT_DOUBLE_EQ(saldos.at(0)[1].asNumber(), 100);
}

TEST_F(TableExchange, TheLayoutReportHasAPagePerTableWithOffsetsAndRules) {
    ImpExp ie(srv);
    // Two tables give two pages, one for each.
    std::unique_ptr<TReport> rep = ie.DisenoTablas({"Cuentas", "Prueba"}, ReportCompany{"Acme", "B1", 2024});
    const ReportDocument& doc = rep->layout();
    ASSERT_EQ(doc.pages.size(), 2u);
    // Item texts are joined with '|' so that a cell can be matched whole, for example "|26|".
    auto textos = [&doc](std::size_t p) {
        std::string t;
        for (const ReportItem& i : doc.pages[p].items) t += i.text + "|";
        return t;
    };
    const std::string p1 = textos(0), p2 = textos(1);
    EXPECT_NE(p1.find("*** Dise\xF1o de la tabla Cuentas de Tallyra ***"), std::string::npos) << p1;
    EXPECT_NE(p2.find("*** Dise\xF1o de la tabla Prueba de Tallyra ***"), std::string::npos) << p2;
    // The Cuentas page shows the general database's rule in the readable form that ReglaLegible
    // gives.
    EXPECT_NE(p1.find("NoVacio(Valor)  y Valor"), std::string::npos) << p1;
    EXPECT_NE(p1.find("|26|"), std::string::npos);  // Codigo starts the columns
    EXPECT_NE(p1.find("|36|"), std::string::npos);  // Nombre after ten characters
    // The memo of Prueba as "B", 50 wide; the lengths totalled per table.
    EXPECT_NE(p2.find("Memo|B|50|"), std::string::npos) << p2;
    EXPECT_NE(p2.find("|125|"), std::string::npos) << p2;  // Importe after 10 + 30 + 50 + 8 + 1
    EXPECT_NE(p2.find("|114|"), std::string::npos) << p2;  // the table's total length
    // Traced: !Empty becomes NoVacio, .and. becomes y, $ becomes Incluido en and .or. becomes o.
    // Parts left untranslated, such as .F., stay as they are.
    EXPECT_EQ(ImpExp::ReglaLegible("!Empty(Valor) .and. Valor $ \"DH\" .or. .F."),
              "NoVacio(Valor)  y Valor Incluido en  \"DH\"  o .F.");
}

// A company with the books a user keeps: entries and invoices saved through
// their objects, a withholding entered by hand (a negative number), a
// portfolio item, a remittance, an asset and its amortization, a note and a
// label, stored model values and the template's tax models with their
// scripts; and what a picture of it leaves out when the file cannot carry it.
class CompanyExchange : public TableExchange {
protected:
    void SetUp() override {
        TableExchange::SetUp();
        if (HasFatalFailure()) return;
        // The books below are written through the application's objects, which need write access.
        srv.setUserReadOnly(false);
        // Prueba is dropped so that TablasImpExp lists only the company's own tables.
        db().Execute("DROP TABLE Prueba");
        // Control bytes do not travel in fixed-width lines.
        db().Execute("UPDATE Terceros SET Direccion = 'C/ Mayor 3, bajo' WHERE Codigo = 2");
        // The date range covers 2024. Supplier account 4000000001, supplier 7 and bank 1 on
        // account 5720000000 are what the invoices, withholding and remittance refer to.
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Config SET FecRangoIni = '2024-01-01', FecRangoFin = '2024-12-31';"
            "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4000000001', 'Proveedor uno', 'H');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Proveedor, CuentaProveedor) VALUES "
            "(7, 'Proveedor uno', 'B33333333', 1, '4000000001');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco uno', 'ES76', '0049', '1500', '05', '1234567892', '5720000000');"));
        // Config is reloaded after the direct UPDATE.
        ASSERT_TRUE(srv.oRSConfig().Refresh());
        // Four entries from 1 to 4 February: 1000.5 + i debited to 5720000000 and credited to
        // 1000000000.
        for (int i = 0; i < 4; ++i) {
            auto a = srv.NuevoAsiento();
            a->dFecha = dayNumber(2024, 2, 1 + i);
            a->AddLinea({"5720000000", "Aportación " + std::to_string(i), "D", 1000.5 + i});
            a->AddLinea({"1000000000", "Aportación " + std::to_string(i), "H", 1000.5 + i});
            ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
        }
        for (int i = 0; i < 3; ++i) {
            const std::int64_t emitida = factura(true, i), recibida = factura(false, i);
            ASSERT_NE(emitida, 0);
            ASSERT_NE(recibida, 0);
        }
        // The withholding is booked under a negative entry number taken from the negative counter.
        const std::int64_t negativo = srv.GetSiguienteAsientoNeg(true);
        ASSERT_LT(negativo, 0);
        // The customer's first journal line id is the key CargaEfecto uses below. `primera` is the
        // entry of the first issued invoice.
        const Value cliente = db().QueryValue("SELECT MIN(ID) FROM Apuntes WHERE Cuenta = '4300000001'");
        const Value primera = db().QueryValue("SELECT MIN(Asiento) FROM Facturas WHERE Tipo = 'R'");
        ASSERT_TRUE(db().ExecuteScript(
            "INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) VALUES (" +
            std::to_string(negativo) + ", 1, '2024-03-31', 7, 400, 15, 60);"
            "INSERT INTO Remesas (Operacion, Fecha, BancoID, Observ) VALUES (1, '2024-03-15', 1, 'Primera remesa');"
            "INSERT INTO Activos (Nombre, FechaCompra, ValorCompra, Tipo, Anios, Observ) "
            "SELECT 'Furgoneta', '2024-01-10', 24000, MIN(ActivoID), 8, 'Con rotulación' FROM ActivosTipo;"
            "INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) SELECT MAX(Id), 2024, 2905.21, 356 FROM Activos;"
            "INSERT INTO Notas (AsientoID, Nota) VALUES (1, 'Aportación de los socios');"
            "INSERT INTO Etiquetas (Nombre) VALUES ('SOCIOS');"
            "INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (1, 'SOCIOS');"
            "INSERT INTO ModelosHistorico (Modelo, Ejercicio, Periodo, Casilla, Tipo, Valor) VALUES "
            "(111, 2024, '1T', 1, 2, '3'), (111, 2024, '1T', 2, 2, '1200.00');"));
        // The template's models are present, with more than 100 boxes.
        ASSERT_GT(cuenta(db(), "ModelosCampos"), 100);
        // The first issued invoice's item taken into the portfolio.
        registraCartera();
        auto efecto = srv.CargaEfecto(cliente.asInteger());
        ASSERT_TRUE(efecto->NuevoEstado(1, 0, dayNumber(2024, 3, 1))) << efecto->cError;
        // The portfolio item is linked to the entry of the first issued invoice.
        ASSERT_EQ(entero(db(), "SELECT Asiento FROM Efectos"), primera.asInteger());
    }

    // An invoice of three lines, issued to the first customer or received
    // from the supplier; its entry number.
    std::int64_t factura(bool emitida, int i) {
        auto f = srv.NuevaFactura();
        const double base = 500 + 10 * i, iva = Round(base * 0.21, 2);
        f->cTipo = emitida ? "R" : "S";
        f->cDocum = (emitida ? "E-" : "R-") + std::to_string(i + 1);
        f->nSujeto = emitida ? 1 : 7;
        f->cCtaSujeto = emitida ? "4300000001" : "4000000001";
        f->cConcepto = (emitida ? "N/ Factura " : "S/ Factura ") + f->cDocum;
        f->dFecha = dayNumber(2024, 3, 1 + i);
        f->cTrasCta1 = emitida ? "7000000000" : "6000000000";
        f->nTrasImp1 = base;
        f->nCodIva1 = emitida ? 1 : 6;
        f->nBase1 = base;
        f->nIva1 = iva;
        f->nFPagoID = emitida ? 2 : 1;
        if (emitida) {
            f->nPago1 = Round(base + iva, 2);
            f->dVto1 = dayNumber(2024, 4, 1 + i);
        } else {
            f->nContado = Round(base + iva, 2);
        }
        EXPECT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
        return f->nAsiento;
    }

    static std::int64_t cuenta(TMyDataSource& ds, const std::string& tabla) {
        // The table name is quoted, since it comes from the company's table list.
        return ds.QueryValue("SELECT COUNT(*) FROM " + quoteIdentifier(tabla)).asInteger();
    }
    static std::int64_t entero(TMyDataSource& ds, const std::string& sql) {
        return ds.QueryValue(sql).deref().asInteger();
    }

    // Every row of every table the exchange offers, as text and sorted; the
    // long texts left out when the file is fixed-width (they do not travel).
    static Foto todo(TMyDataSource& ds, bool sinLargos) {
        Foto out;
        for (const std::string& t : TablasImpExp(ds)) {
            std::string expr;
            for (const CampoImpExp& c : CamposImpExp(ds, t)) {
                if (sinLargos && (c.tipo == 'M' || c.tipo == 'B')) continue;
                expr += (expr.empty() ? "" : " || '|' || ") + ("quote(" + quoteIdentifier(c.nombre) + ")");
            }
            auto& filas = out[t];
            for (const Row& r : ds.QueryArray("SELECT " + expr + " FROM " + quoteIdentifier(t)))
                filas.push_back(r.front().asText());
            std::sort(filas.begin(), filas.end());
        }
        return out;
    }
    // Boxes named twice in one model: none in a model that passes its check.
    static std::int64_t casillasRepetidas(TMyDataSource& ds) {
        // Box 0 is left out, so only numbered boxes count as duplicates.
        return entero(ds, "SELECT COUNT(*) FROM (SELECT 1 FROM ModelosCampos WHERE Casilla <> 0 "
                          "GROUP BY Modelo, Version, Casilla HAVING COUNT(*) > 1)");
    }
};

TEST_F(CompanyExchange, ACompanyCarriedToAnotherKeepsItsBooksAndItsNumbersMoveOn) {
    // These are the highest entry number and the lowest (negative) withholding entry, which the
    // counters must reach after import.
    const std::int64_t ultimo = entero(db(), "SELECT MAX(Asiento) FROM Apuntes");
    const std::int64_t negativo = entero(db(), "SELECT MIN(Asiento) FROM Retenciones");
    ASSERT_GT(ultimo, 6);
    for (FormatoImpExp formato : {FormatoImpExp::Xml, FormatoImpExp::Texto}) {
        const bool texto = formato == FormatoImpExp::Texto;
        SCOPED_TRACE(texto ? "text" : "XML");
        const std::string f = fichero(texto ? "empresa.txt" : "empresa.xml");
        ImpExp ie(srv);
        // Every table the exchange offers goes into one file.
        ASSERT_EQ(ie.Exporta(TablasImpExp(db()), formato, true, f), std::nullopt);

        // The target is a fresh company with the same user name, so the import runs under the same
        // user.
        Servicios otra;
        ASSERT_TRUE(otra.abre(nuevaEmpresa(texto ? "Texto.db" : "Xml.db")));
        otra.setUserReadOnly(false);
        otra.cUserName = srv.cUserName;
        ImpExp imp(otra);
        // The tables ticked are the new company's own list.
        ASSERT_EQ(imp.Importa(TablasImpExp(otra.empresa()), formato, ActualizacionImpExp::Reemplazar, f),
                  std::nullopt);
        EXPECT_TRUE(imp.lExito) << imp.cLog;
        // Text files skip the long columns on both sides, because they do not travel.
        EXPECT_EQ(todo(otra.empresa(), texto), todo(db(), texto));
        // The models' scripts are whole (the other company had them already).
        EXPECT_EQ(fotoDe(otra.empresa(), {"Modelos", "ModelosCampos"}), fotoDe(db(), {"Modelos", "ModelosCampos"}));
        compruebaLibros(otra.empresa());
        EXPECT_EQ(casillasRepetidas(otra.empresa()), 0);
        // The open year is the company's own (the exchange leaves the settings).
        otra.empresa().Execute("UPDATE Config SET Periodo = 2024");
        ASSERT_TRUE(otra.oRSConfig().Refresh());

        // The counters stand at the highest numbers the file brought.
        EXPECT_EQ(entero(otra.empresa(), "SELECT AsientoID FROM Config"), ultimo);
        EXPECT_EQ(entero(otra.empresa(), "SELECT AsientoIDNeg FROM Config"), negativo);
        // An invoice saved afterwards takes a number of its own, its lines alone.
        auto fac = otra.NuevaFactura();
        fac->cTipo = "R";
        fac->cDocum = "E-9";
        fac->nSujeto = 1;
        fac->cCtaSujeto = "4300000001";
        fac->cConcepto = "N/ Factura E-9";
        fac->dFecha = dayNumber(2024, 5, 2);
        fac->cTrasCta1 = "7000000000";
        fac->nTrasImp1 = 100;
        fac->nCodIva1 = 1;
        fac->nBase1 = 100;
        fac->nIva1 = 21;
        fac->nFPagoID = 1;
        fac->nContado = 121;
        ASSERT_TRUE(fac->GrabarFactura()) << otra.cErrorMsg;
        EXPECT_EQ(fac->nAsiento, ultimo + 1);
        // The new entry has only the lines of invoice E-9, so no imported line took its number.
        EXPECT_EQ(entero(otra.empresa(), "SELECT COUNT(*) FROM Apuntes WHERE Asiento = " + std::to_string(ultimo + 1)),
                  entero(otra.empresa(), "SELECT COUNT(*) FROM Apuntes WHERE Concepto LIKE '%E-9%'"));
        // A new journal line takes an id no imported line had.
        EXPECT_GT(entero(otra.empresa(), "SELECT MIN(ID) FROM Apuntes WHERE Asiento = " + std::to_string(ultimo + 1)),
                  entero(db(), "SELECT MAX(ID) FROM Apuntes"));
        compruebaLibros(otra.empresa());
        // The other company is closed before the next format's loop.
        otra.CerrarEmpresa();
    }
}

TEST_F(CompanyExchange, TheSameFileImportedAgainChangesNothingUnderEveryOption) {
    for (FormatoImpExp formato : {FormatoImpExp::Xml, FormatoImpExp::Texto}) {
        const bool texto = formato == FormatoImpExp::Texto;
        // Each format writes the whole company and imports the same file back into it.
        const std::string f = fichero(texto ? "empresa.txt" : "empresa.xml");
        ImpExp ie(srv);
        ASSERT_EQ(ie.Exporta(TablasImpExp(db()), formato, true, f), std::nullopt);
        // Long texts included: those of the rows the company has stay whole.
        const Foto antes = todo(db(), false);
        // Any duplicated box would raise this count.
        const std::int64_t boxes = cuenta(db(), "ModelosCampos");
        for (ActualizacionImpExp opcion :
             {ActualizacionImpExp::Reemplazar, ActualizacionImpExp::Descartar, ActualizacionImpExp::Cancelar}) {
            // Each mode runs twice, so a second pass over rows that the first pass merged must
            // also change nothing.
            for (int vez = 1; vez <= 2; ++vez) {
                SCOPED_TRACE(std::string(texto ? "text, option " : "XML, option ") +
                             std::to_string(static_cast<int>(opcion)) + ", import " + std::to_string(vez));
                ImpExp imp(srv);
                ASSERT_EQ(imp.Importa(TablasImpExp(db()), formato, opcion, f), std::nullopt);
                // Every row is there already: cancelling refuses each table.
                EXPECT_EQ(imp.lExito, opcion != ActualizacionImpExp::Cancelar) << imp.cLog;
                if (opcion == ActualizacionImpExp::Cancelar) {
                    // ModelosCampos and Cuentas are among the tables that Cancelar refuses.
                    EXPECT_TRUE(contiene(imp, "Error fusionando tabla ModelosCampos ...")) << imp.cLog;
                    EXPECT_TRUE(contiene(imp, "Error fusionando tabla Cuentas ..."));
                }
                // The box count stays the same, so matched boxes were not appended as new rows.
                EXPECT_EQ(cuenta(db(), "ModelosCampos"), boxes);
                EXPECT_EQ(casillasRepetidas(db()), 0);
                EXPECT_EQ(todo(db(), false), antes);
                compruebaLibros(db());
            }
        }
    }
}

TEST_F(CompanyExchange, ModelBoxesMatchByModelAndBox) {
    // The file's model 111 has one box more and one box changed.
    db().Execute("UPDATE ModelosCampos SET Nombre = 'Del fichero' WHERE Modelo = 111 AND Casilla = "
                 "(SELECT MIN(Casilla) FROM ModelosCampos WHERE Modelo = 111 AND Casilla <> 0)");
    // Box 999 is added on page 9, order 1, for each version of model 111.
    db().Execute("INSERT INTO ModelosCampos (Modelo, Version, Pagina, Orden, Nombre, Casilla) "
                 "SELECT Modelo, Version, 9, 1, 'Nueva', 999 FROM Modelos WHERE Modelo = 111");
    ImpExp ie(srv);
    const std::string f = fichero("modelos.xml");
    ASSERT_EQ(ie.Exporta({"ModelosCampos"}, FormatoImpExp::Xml, true, f), std::nullopt);
    // The company now differs from the file: the name is changed back and box 999 is gone.
    db().Execute("UPDATE ModelosCampos SET Nombre = 'De la empresa' WHERE Nombre = 'Del fichero'");
    db().Execute("DELETE FROM ModelosCampos WHERE Casilla = 999");
    const std::int64_t boxes = cuenta(db(), "ModelosCampos");
    auto nombre = [this] {
        return db()
            .QueryValue("SELECT group_concat(Nombre) FROM ModelosCampos WHERE Nombre IN ('De la empresa', 'Del fichero')")
            .asText();
    };

    ImpExp imp(srv);
    // Descartar keeps the company's name and adds only box 999, for a count of boxes + 1.
    imp.Importa({"ModelosCampos"}, FormatoImpExp::Xml, ActualizacionImpExp::Descartar, f);
    EXPECT_TRUE(imp.lExito) << imp.cLog;
    EXPECT_EQ(nombre(), "De la empresa");
    EXPECT_EQ(cuenta(db(), "ModelosCampos"), boxes + 1);

    // Reemplazar takes the file's name, and the count stays boxes + 1 because boxes match by model
    // and box.
    imp.Importa({"ModelosCampos"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, f);
    EXPECT_TRUE(imp.lExito) << imp.cLog;
    EXPECT_EQ(nombre(), "Del fichero");
    EXPECT_EQ(cuenta(db(), "ModelosCampos"), boxes + 1);
    EXPECT_EQ(casillasRepetidas(db()), 0);

    // A file that names a box twice is refused before the company is touched.
    const std::string doble = fichero("doble.xml");
    std::string bytes = slurp(f);
    // b is the end of the first "</Registro>", which is 11 characters long. Inserting the copy
    // there repeats the first record.
    const std::size_t a = bytes.find("<Registro>"), b = bytes.find("</Registro>") + 11;
    bytes.insert(b, bytes.substr(a, b - a));
    std::ofstream(ansiToPath(doble), std::ios::binary | std::ios::trunc) << bytes;
    const Foto antes = foto({"ModelosCampos"});
    imp.Importa({"ModelosCampos"}, FormatoImpExp::Xml, ActualizacionImpExp::Reemplazar, doble);
    EXPECT_FALSE(imp.lExito);
    // Either unique index may be the first to refuse the repeated record.
    EXPECT_TRUE(contiene(imp, "UNIQUE constraint failed: ModelosCampos.Modelo, ModelosCampos.Version, "
                              "ModelosCampos.Pagina, ModelosCampos.Orden") ||
                contiene(imp, "UNIQUE constraint failed: ModelosCampos.Modelo, ModelosCampos.Version, "
                              "ModelosCampos.Casilla"))
        << imp.cLog;
    EXPECT_EQ(foto({"ModelosCampos"}), antes);
}

}  // namespace
}  // namespace tallyra::test
