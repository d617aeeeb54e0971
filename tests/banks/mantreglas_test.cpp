// The rules' maintenance on real company files: the rule form's checks in
// their order; priorities renumbered and swapped; a rule duplicated; the XML
// file (escapes, NULL, numbers, YYYYMMDD dates, S/N logical values) written
// and read back byte for byte, a record naming no column undoing the whole
// import, files without their root or records refused; and the rules copied
// to another company's file in one transaction, into one protected by users
// only with a login of it that may write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <tuple>

#include <filesystem>
#include <fstream>

#include "banks/mantreglas.h"
#include "banks/reglas.h"
#include "banks/reglasxml.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/sqliteconnection.h"
#include "services/company_fixture.h"
#include "services/login.h"
#include "services/maestros_fixture.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

// Each case starts from a copy of a rule that passes every check, changes it, and expects
// revisaRegla to stop at the first check that fails, giving its message and field. For example,
// "empty alias before the rest" blanks the alias, the name and the priority, yet only "Alias en
// blanco" comes back, so the alias is checked before the name and the priority.
TEST(MantReglas, TheFormsChecksInTheirOrder) {
    using C = RevisionRegla::Campo;
    // A direct rule with both counter-accounts and both descriptions; its unset members must make
    // an acceptable rule, since the "good" case expects no message.
    ReglaTecleada buena;
    buena.alias = "LUZ";
    buena.nombre = "Recibos de la luz";
    buena.cptoComun = "02";
    buena.contraDebe = "6280000000";
    buena.descripDebe = "Recibo <DOCUMENTO>";
    buena.contraHaber = "7590000000";
    buena.descripHaber = "Cobro <DOCUMENTO>";
    // Only "AGUA" counts as taken, so that alias is refused when the rule is new (alta true) and
    // allowed when editing (alta false).
    auto existe = [](std::string_view a) { return a == "AGUA"; };
    // campo is compared only when mensaje is non-empty, so the field given for accepted cases is
    // never checked.
    struct Caso {
        const char* que;
        std::function<void(ReglaTecleada&)> cambia;
        bool alta;
        std::string mensaje;
        C campo;
    };
    // Lambdas with several changes chain them with the comma operator. Operation 2 (money in)
    // drops the debit-account need but then wants the debit description, and operation 3 mirrors
    // it on the credit side. The script bound is exact: 1024 * 1024 bytes pass, one byte more is
    // refused with the alias in the message.
    const std::vector<Caso> casos = {
        {"good", [](ReglaTecleada&) {}, true, "", C::Alias},
        {"empty alias before the rest", [](ReglaTecleada& r) { r.alias = " ", r.nombre = "", r.prioridad = 0; }, true,
         "Alias en blanco", C::Alias},
        {"existing alias", [](ReglaTecleada& r) { r.alias = "AGUA"; }, true, "Alias existente, seleccione otro", C::Alias},
        {"existing alias when editing", [](ReglaTecleada& r) { r.alias = "AGUA"; }, false, "", C::Alias},
        {"empty name", [](ReglaTecleada& r) { r.nombre = ""; }, true, "Nombre en blanco", C::Nombre},
        {"priority 0", [](ReglaTecleada& r) { r.prioridad = 0; }, true, ansi(u8"prioridad no válida"), C::Prioridad},
        {"no common concept", [](ReglaTecleada& r) { r.cptoComun = " ", r.importeOp = kMayor; }, true,
         ansi(u8"Concepto común en blanco"), C::CptoComun},
        {"> with amount 0", [](ReglaTecleada& r) { r.importeOp = kMayor; }, true, ansi(u8"Importe inválido"), C::Importe},
        {"= with an amount", [](ReglaTecleada& r) { r.importeOp = kIgual, r.importe = 10; }, true, "", C::Alias},
        {"document operator without one", [](ReglaTecleada& r) { r.documentoOp = kMenor; }, true,
         ansi(u8"Documento en blanco inválido"), C::Documento},
        {"reference 1 operator without one", [](ReglaTecleada& r) { r.referencia1Op = kIgual; }, true,
         ansi(u8"Referencia 1 inválida"), C::Referencia1},
        {"concept 1 operator without text", [](ReglaTecleada& r) { r.comentario1Op = kContiene, r.comentario1 = " "; },
         true, ansi(u8"Comentario 1 inválido"), C::Comentario1},
        {"concept 2 operator without text", [](ReglaTecleada& r) { r.comentario2Op = kTextoIgual; }, true,
         ansi(u8"Comentario 2 inválido"), C::Comentario2},
        {"direct rule without debit account", [](ReglaTecleada& r) { r.contraDebe = "", r.contraHaber = ""; }, true,
         "Debe asignar la cuenta contable cuando el tipo es directo", C::ContraDebe},
        {"direct rule without debit description", [](ReglaTecleada& r) { r.descripDebe = ""; }, true,
         ansi(u8"Debe asignar la descripción del apunte cuando es directo"), C::DescripDebe},
        {"money in needs no debit account", [](ReglaTecleada& r) { r.operacion = 2, r.contraDebe = ""; }, true, "",
         C::Alias},
        {"money in needs the bank line's description",
         [](ReglaTecleada& r) { r.operacion = 2, r.contraDebe = "", r.descripDebe = " "; }, true,
         ansi(u8"Debe asignar la descripción del Debe, la del apunte del banco en las entradas"), C::DescripDebe},
        {"money in needs the credit account", [](ReglaTecleada& r) { r.operacion = 2, r.contraHaber = ""; }, true,
         "Debe asignar la cuenta contable cuando el tipo es directo", C::ContraHaber},
        {"money out needs no credit account", [](ReglaTecleada& r) { r.operacion = 3, r.contraHaber = ""; }, true, "",
         C::Alias},
        {"money out needs the bank line's description",
         [](ReglaTecleada& r) { r.operacion = 3, r.contraHaber = "", r.descripHaber = ""; }, true,
         ansi(u8"Debe asignar la descripción del Haber, la del apunte del banco en las salidas"), C::DescripHaber},
        {"a script rule needs no accounts", [](ReglaTecleada& r) { r.tipo = 2, r.contraDebe = "", r.contraHaber = ""; },
         true, "", C::Alias},
        {"a script of 1 MB", [](ReglaTecleada& r) { r.tipo = 2, r.script = std::string(1024 * 1024, 'x'); }, true, "",
         C::Alias},
        {"a script past 1 MB", [](ReglaTecleada& r) { r.tipo = 2, r.script = std::string(1024 * 1024 + 1, 'x'); }, true,
         ansi(u8"El script del automatismo 'LUZ' ocupa más de 1 MB: no se admite"), C::Script},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A fresh copy for each case, so one case's changes never reach the next.
        ReglaTecleada r = buena;
        c.cambia(r);
        RevisionRegla rev = revisaRegla(r, c.alta, existe);
        // A rule is accepted exactly when no message is expected.
        EXPECT_EQ(rev.aceptada, c.mensaje.empty());
        EXPECT_EQ(rev.mensaje, c.mensaje);
        if (!c.mensaje.empty()) {
            EXPECT_EQ(rev.campo, c.campo);
        }
    }
    // The leading blanks are dropped and the rest is cut to eight characters: "NUEVOALIASLARGO"
    // becomes "NUEVOALI".
    EXPECT_EQ(aliasDuplicado("  NUEVOALIASLARGO"), "NUEVOALI");
    // revisaAliasNuevo returns the refusal text, or nullopt when the alias may be used.
    EXPECT_EQ(revisaAliasNuevo("  ", existe), std::optional<std::string>("Alias en blanco"));
    EXPECT_EQ(revisaAliasNuevo("AGUA", existe), std::optional<std::string>("Alias existente, seleccione otro"));
    EXPECT_EQ(revisaAliasNuevo("GAS", existe), std::nullopt);
}

// Every byte value from 0 to 255 must come back unchanged, and the escaped text must hold no byte
// below 0x20.
TEST(MantReglas, MemoEscapesGoBothWays) {
    std::string todo;
    for (int c = 0; c < 256; ++c) todo += static_cast<char>(c);
    const std::string escapado = escapaMemo(todo);
    for (char c : escapado) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    EXPECT_EQ(desescapaMemo(escapado), todo);
    // Backslash doubles, CR, LF and TAB take their letter escapes, and other control bytes become
    // \x with two hex digits.
    EXPECT_EQ(escapaMemo("a\\b\r\n\tc\x01"), "a\\\\b\\r\\n\\tc\\x01");
    // An unknown escape (\q) and an incomplete one (\x with a single digit) are kept as they are
    // rather than dropped.
    EXPECT_EQ(desescapaMemo("\\q\\x4"), "\\q\\x4");
}

// A company with three rules: LUZ and AGUA at priority 5 and GAS at 30. LUZ and GAS carry scripts,
// and AGUA is a direct rule whose Script is NULL.
class MantRegla : public EmpresaTest {
protected:
    void SetUp() override {
        EmpresaTest::SetUp();
        if (HasFatalFailure()) return;
        srv.setUserReadOnly(false);
        // This script holds every escape kind, a control byte and non-ASCII characters converted
        // by ansi, so the XML tests cover them all.
        regla("LUZ", 5, "Recibo\r\n\tde luz \\ \x01 " + ansi(u8"añadido €"));
        regla("AGUA", 5, "");
        regla("GAS", 30, "script");
        // The helper stores an empty text, so the NULL is set afterwards; the XML then has a real
        // NULL to write as #NULL#.
        exec("UPDATE BancosAuto SET Script = NULL WHERE Alias = 'AGUA'");
        // A two-decimal amount and a description with angle brackets, checked later as
        // <Importe>123.45</Importe> and as &lt; and &gt; entities.
        exec("UPDATE BancosAuto SET Importe = 123.45, ImporteOp = 4, DescripDebe = 'Recibo <DOCUMENTO>' "
             "WHERE Alias = 'LUZ'");
    }
    // Tipo is 2 (script) when a script is given, else 1; every rule gets common concept '02'.
    void regla(const char* alias, int prioridad, const std::string& script) {
        // A rule with a script is a script rule.
        exec("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Script) VALUES (?, ?, ?, ?, '02', ?)",
             {Value::text(alias), Value::text(std::string("Regla ") + alias), Value::integer(script.empty() ? 1 : 2),
              Value::integer(prioridad), Value::text(script)});
    }
    // "ALIAS=priority " pairs in alias order, so a whole table's priorities compare as one string.
    std::string prioridades() {
        std::string s;
        for (const Row& r : db().QueryArray("SELECT Alias, Prioridad FROM BancosAuto ORDER BY Alias"))
            s += r[0].asText() + "=" + std::to_string(r[1].asInteger()) + " ";
        return s;
    }
    // Every rule's columns, by alias.
    std::string reglas() {
        std::string out;
        // Dumps every column of every rule, NULL as "(nulo)" and numbers through asNumber, so a
        // before/after comparison catches any change, including NULL turning into an empty text.
        for (const Row& r : db().QueryArray("SELECT * FROM BancosAuto ORDER BY Alias")) {
            for (const Value& v : r) out += (v.isNil() ? std::string("(nulo)") : v.isText() ? v.asText() : std::to_string(v.asNumber())) + "|";
            out += "\n";
        }
        return out;
    }
    // A fixed date and time make the header comments of the written XML predictable.
    std::string xmlReglas() {
        SQLiteConnection c(db());
        DataSet ds;
        EXPECT_TRUE(ds.OpenQuery(c, kSqlReglas));
        return escribeXml(ds, kRaizReglas, "05-03-2024", "10:11:12");
    }
};

TEST_F(MantRegla, PrioritiesRenumberedSwappedAndARuleDuplicated) {
    // Renumbering in steps of 10 keeps the relative order: the two rules at 5 take 10 and 20 by
    // alias, and GAS, the highest, takes 30.
    ASSERT_TRUE(srv.BancosAutoPrioridad(10));
    EXPECT_EQ(prioridades(), "AGUA=10 GAS=30 LUZ=20 ");
    // The two given priorities are exchanged between GAS and LUZ.
    ASSERT_TRUE(intercambiaPrioridades(srv, "GAS", 30, "LUZ", 20));
    EXPECT_EQ(prioridades(), "AGUA=10 GAS=20 LUZ=30 ");
    // One transaction: a failing second change leaves the first undone too.
    exec("CREATE TRIGGER NoLuz BEFORE UPDATE ON BancosAuto WHEN OLD.Alias = 'LUZ' BEGIN SELECT RAISE(ABORT, 'no'); END");
    ui.messages.clear();
    // The failed swap returns false and rolls back AGUA's change too, so the priorities read as
    // before.
    EXPECT_FALSE(intercambiaPrioridades(srv, "AGUA", 10, "LUZ", 30));
    EXPECT_EQ(prioridades(), "AGUA=10 GAS=20 LUZ=30 ");
    exec("DROP TRIGGER NoLuz");

    EXPECT_TRUE(existeRegla(srv, "LUZ"));
    // The copy must match the source in name, priority, amount and script.
    ASSERT_TRUE(duplicaRegla(srv, "LUZ", "LUZ2"));
    EXPECT_EQ(texto("SELECT Nombre || '|' || Prioridad || '|' || Importe || '|' || Script FROM BancosAuto "
                    "WHERE Alias = 'LUZ2'"),
              texto("SELECT Nombre || '|' || Prioridad || '|' || Importe || '|' || Script FROM BancosAuto "
                    "WHERE Alias = 'LUZ'"));
    ui.messages.clear();
    // LUZ2 already exists, so duplicating GAS onto it fails and shows a message.
    EXPECT_FALSE(duplicaRegla(srv, "GAS", "LUZ2"));
    EXPECT_FALSE(ui.messages.empty());
}

TEST_F(MantRegla, TheXmlFileReadsBackByteForByte) {
    const std::string xml = xmlReglas();
    // rfind with position 0 checks that the text starts with the ISO-8859-1 declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 0), 0u) << xml.substr(0, 80);
    EXPECT_NE(xml.find("<!--Tallyra-->"), std::string::npos);
    EXPECT_NE(xml.find("<!--Fecha: 05-03-2024 Hora: 10:11:12-->"), std::string::npos);
    EXPECT_NE(xml.find("<!--Modelo: AutomatismosBancarios-->"), std::string::npos);
    // The script is written escaped (CR LF as \r\n, the backslash doubled, the control byte as
    // \x01), while the non-ASCII characters stay as they are.
    EXPECT_NE(xml.find("<Script>Recibo\\r\\n\\tde luz \\\\ \\x01 " + ansi(u8"añadido €") + "</Script>"),
              std::string::npos);
    EXPECT_NE(xml.find("<Script>#NULL#</Script>"), std::string::npos);
    EXPECT_NE(xml.find("<Importe>123.45</Importe>"), std::string::npos);
    EXPECT_NE(xml.find("<DescripDebe>Recibo &lt;DOCUMENTO&gt;</DescripDebe>"), std::string::npos);
    // The rules in the page's order: GAS (30) first, then AGUA and LUZ (5) by alias.
    EXPECT_LT(xml.find("<Alias>GAS</Alias>"), xml.find("<Alias>AGUA</Alias>"));
    EXPECT_LT(xml.find("<Alias>AGUA</Alias>"), xml.find("<Alias>LUZ</Alias>"));

    // The dump taken before the round trip that must be matched afterwards.
    const std::string antes = reglas();
    LecturaXml l = leeXml(xml, kRaizReglas);
    ASSERT_EQ(l.error, "");
    ASSERT_EQ(l.registros.size(), 3u);
    // lineaRegistro shows a record as "alias (name)"; the first record is GAS, the highest
    // priority.
    EXPECT_EQ(lineaRegistro(l.registros[0]), "GAS (Regla GAS)");
    exec("DELETE FROM BancosAuto");
    // All three records are ticked, so the emptied table is rebuilt from the file.
    ASSERT_TRUE(importaReglas(srv, l.registros, {true, true, true}));
    // The NULL script took the column's default.
    EXPECT_EQ(entero("SELECT count(*) FROM BancosAuto WHERE Alias = 'AGUA' AND Script = ''"), 1);
    // The #NULL# script was imported as the column's default '', so it is set back to NULL before
    // comparing the whole table.
    exec("UPDATE BancosAuto SET Script = NULL WHERE Alias = 'AGUA'");
    EXPECT_EQ(reglas(), antes);

    // An existing alias is replaced; only the records ticked are written.
    exec("UPDATE BancosAuto SET Nombre = 'Cambiada', Prioridad = 99 WHERE Alias = 'GAS'");
    exec("DELETE FROM BancosAuto WHERE Alias = 'LUZ'");
    ASSERT_TRUE(importaReglas(srv, l.registros, {true, false, false}));
    EXPECT_EQ(texto("SELECT Nombre || '|' || Prioridad FROM BancosAuto WHERE Alias = 'GAS'"), "Regla GAS|30");
    EXPECT_EQ(entero("SELECT count(*) FROM BancosAuto WHERE Alias = 'LUZ'"), 0);
}

TEST_F(MantRegla, ARuleFromAFileRunsItsScriptOnlyOnceTheUserAcceptsIt) {
    // The file holds GAS (a script), AGUA (none) and LUZ (a script); aceptaScripts asks one yes/no
    // question per chosen record that has a script.
    LecturaXml l = leeXml(xmlReglas(), kRaizReglas);
    ASSERT_EQ(l.error, "");
    ASSERT_EQ(l.registros.size(), 3u);  // GAS (a script), AGUA (none), LUZ (a script)
    struct Caso {
        const char* que;
        std::vector<bool> elegidos;
        std::deque<bool> respuestas;
        std::vector<bool> quedan;
        bool alguno;
        std::size_t preguntas;
    };
    // Answers are taken in order. A "no" unticks that record, and the result says whether any
    // record stays chosen: refusing the only chosen one gives false.
    for (const Caso& c : std::vector<Caso>{
             {"both scripts accepted", {true, true, true}, {true, true}, {true, true, true}, true, 2},
             {"GAS refused", {true, true, true}, {false, true}, {false, true, true}, true, 2},
             {"no script, nothing asked", {false, true, false}, {}, {false, true, false}, true, 0},
             {"the only one refused", {true, false, false}, {false}, {false, false, false}, false, 1},
         }) {
        SCOPED_TRACE(c.que);
        ui.messages.clear();
        ui.answers = c.respuestas;
        std::vector<bool> e = c.elegidos;
        EXPECT_EQ(aceptaScripts(l.registros, e), c.alguno);
        EXPECT_EQ(e, c.quedan);
        ASSERT_EQ(ui.messages.size(), c.preguntas);
        // The first question names GAS and mentions its script.
        if (c.preguntas) {
            EXPECT_EQ(ui.messages[0].kind, "yesno");
            EXPECT_NE(ui.messages[0].text.find("GAS"), std::string::npos);
            EXPECT_NE(ui.messages[0].text.find("script"), std::string::npos);
        }
        // The second question shows LUZ's script with its escapes undone, as real CR, LF and TAB.
        if (c.preguntas == 2) { EXPECT_NE(ui.messages[1].text.find("Recibo\r\n\tde luz"), std::string::npos); }
    }
    // A direct rule runs no script, whatever its column holds: nothing is asked.
    std::vector<RegistroXml> directas = l.registros;
    // Every record's Tipo is forced to 1 (direct); only AGUA, the second record, had 1 already.
    int tipos = 0;
    for (RegistroXml& r : directas)
        for (auto& [n, v] : r)
            if (n == "Tipo") {
                EXPECT_EQ(v, &r == &directas[1] ? "1" : "2");
                v = "1";
                ++tipos;
            }
    ASSERT_EQ(tipos, 3);
    ui.messages.clear();
    std::vector<bool> todas(3, true);
    // With no script rule among the chosen records, nothing is asked and all stay chosen.
    EXPECT_TRUE(aceptaScripts(directas, todas));
    EXPECT_EQ(todas, std::vector<bool>(3, true));
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // A record with two scripts: the user would be shown one and the other
    // kept. The file is refused before anything is asked or written.
    std::string doble = xmlReglas();
    // A second Script column is put into the first record (GAS).
    const std::size_t fin = doble.find("</Registro>");
    ASSERT_NE(fin, std::string::npos);
    doble.insert(fin, "<Script>oConta:BorraTodo()</Script>");
    ui.messages.clear();
    const std::string antes = reglas();
    LecturaXml d = leeXml(doble, kRaizReglas);
    // The error names the record's position and alias, no record is returned, nothing is asked and
    // the table is untouched.
    EXPECT_EQ(d.error, ansi(u8"Archivo XML inválido. El registro 1 (GAS) repite la columna <Script>."));
    EXPECT_TRUE(d.registros.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(reglas(), antes);
}

TEST_F(MantRegla, AnImportThatFailsLeavesTheTableAsItWas) {
    const std::string antes = volcado({"BancosAuto"});
    // The first record is valid and the second names a column the table lacks.
    const std::string malo =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<AutomatismosBancarios>"
        "<Registro><Alias>NUEVA</Alias><Nombre>Primera</Nombre></Registro>"
        "<Registro><Alias>OTRA</Alias><Nombre>Segunda</Nombre><Desconocida>1</Desconocida></Registro>"
        "</AutomatismosBancarios>";
    LecturaXml l = leeXml(malo, kRaizReglas);
    ASSERT_EQ(l.registros.size(), 2u);
    ui.messages.clear();
    // The import fails without showing a message, and the valid first record is undone with the
    // rest.
    EXPECT_FALSE(importaReglas(srv, l.registros, {true, true}));
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(volcado({"BancosAuto"}), antes);
    // A column name is never pasted into the statement.
    l = leeXml("<AutomatismosBancarios><Registro><Alias>X</Alias><Nombre_x0022_>y</Nombre_x0022_></Registro>"
               "</AutomatismosBancarios>",
               kRaizReglas);
    EXPECT_FALSE(importaReglas(srv, l.registros, {true}));
    EXPECT_EQ(volcado({"BancosAuto"}), antes);

    struct Caso {
        const char* que;
        std::string texto;
        std::string error;
    };
    // A root inside another element is still found, and its record element (<R> here) is accepted.
    // Any DOCTYPE is refused, whether or not it declares entities. Column names are compared
    // without regard to letter case when checking for repeats.
    for (const Caso& c : std::vector<Caso>{
             {"no root", "<Otra><Registro><Alias>X</Alias></Registro></Otra>",
              ansi(u8"Archivo XML inválido. No se encontró la etiqueta <AutomatismosBancarios>.")},
             {"not XML", "Alias;Nombre", ansi(u8"Archivo XML inválido. No se encontró la etiqueta <AutomatismosBancarios>.")},
             {"no record", "<AutomatismosBancarios/>", ansi(u8"Archivo XML inválido. No se encontró la etiqueta <Registro>.")},
             {"a nested root", "<x><AutomatismosBancarios><R><Alias>X</Alias></R></AutomatismosBancarios></x>", ""},
             {"an entity declared", "<!DOCTYPE a [<!ENTITY e \"peligro\">]><AutomatismosBancarios><R><Alias>&e;</Alias></R>"
              "</AutomatismosBancarios>",
              msgXmlConDoctype()},
             {"an outside entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><AutomatismosBancarios><R>"
              "<Alias>&e;</Alias></R></AutomatismosBancarios>",
              msgXmlConDoctype()},
             {"a document type alone", "<?xml version=\"1.0\"?>\n<!DOCTYPE AutomatismosBancarios SYSTEM \"reglas.dtd\">"
              "<AutomatismosBancarios><R><Alias>X</Alias></R></AutomatismosBancarios>",
              msgXmlConDoctype()},
             {"a record that repeats a column",
              "<AutomatismosBancarios><Registro><Alias>A</Alias></Registro><Registro><Alias>LUZ</Alias>"
              "<Script>RETURN NIL</Script><Nombre>x</Nombre><Script>oConta:BorraTodo()</Script></Registro>"
              "</AutomatismosBancarios>",
              ansi(u8"Archivo XML inválido. El registro 2 (LUZ) repite la columna <Script>.")},
             {"the same column in another letter case",
              "<AutomatismosBancarios><Registro><SCRIPT/><Alias>GAS</Alias><Script>x</Script></Registro>"
              "</AutomatismosBancarios>",
              ansi(u8"Archivo XML inválido. El registro 1 (GAS) repite la columna <Script>.")},
         }) {
        SCOPED_TRACE(c.que);
        LecturaXml r = leeXml(c.texto, kRaizReglas);
        EXPECT_EQ(r.error, c.error);
        // On error no record is returned; without one exactly one record is expected.
        if (c.error.empty()) ASSERT_EQ(r.registros.size(), 1u);
        else EXPECT_TRUE(r.registros.empty());
    }

    // From a file: past 32 MB, or with a rule's script past 1 MB, refused.
    TempDir dir;
    const std::string fichero = pathToAnsi(dir.path() / "reglas.xml");
    auto escribe = [&](const std::string& texto) {
        std::ofstream(ansiToPath(fichero), std::ios::binary) << texto;
    };
    const std::string cabeza = "<AutomatismosBancarios><Registro><Alias>LUZ</Alias><Script>";
    const std::string pie = "</Script></Registro></AutomatismosBancarios>";
    // A script of exactly 1 MB inside a file is accepted, one byte more is refused, and the file's
    // records are dropped.
    escribe(cabeza + std::string(1024 * 1024, 'x') + pie);
    EXPECT_EQ(leeFicheroXml(fichero, kRaizReglas).error, "");
    escribe(cabeza + std::string(1024 * 1024 + 1, 'x') + pie);
    l = leeFicheroXml(fichero, kRaizReglas);
    EXPECT_EQ(l.error, ansi(u8"El script del automatismo 'LUZ' ocupa más de 1 MB: no se admite"));
    EXPECT_TRUE(l.registros.empty());
    // Padding past 32 MB refuses the file by its size alone, although its record is valid.
    escribe(cabeza + "RETURN NIL" + pie + std::string(32 * 1024 * 1024, ' '));
    l = leeFicheroXml(fichero, kRaizReglas);
    EXPECT_EQ(l.error, ansi(u8"El fichero ocupa más de 32 MB: no es un fichero de automatismos"));
    EXPECT_TRUE(l.registros.empty());
    // A device or a FIFO is no file of rules: neither read without end nor waited on.
    const std::filesystem::path fifo = dir.path() / "tuberia.xml";
    // Opening a FIFO for reading with no writer blocks under POSIX, so this case shows the file is
    // refused without waiting, like /dev/zero, which never ends.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& f : {std::string("/dev/zero"), pathToAnsi(fifo)}) {
        SCOPED_TRACE(f);
        l = leeFicheroXml(f, kRaizReglas);
        EXPECT_EQ(l.error, "No es un fichero de automatismos");
        EXPECT_TRUE(l.registros.empty());
    }
}

TEST_F(MantRegla, DatesLogicalValuesAndNumbersOfAnyTable) {
    // A table of other column kinds, to show the XML writer and reader follow each column's type.
    exec("CREATE TABLE Prueba (Codigo INTEGER PRIMARY KEY, Fecha DATE, Activo BOOLEAN, Importe REAL, Nota TEXT, "
         "Corto VARCHAR(10))");
    exec("INSERT INTO Prueba VALUES (1, '2024-03-05', 1, 1.5, 'dos\r\nlineas', '  con blancos '), "
         "(2, NULL, 0, -0.25, NULL, '')");
    SQLiteConnection c(db());
    DataSet ds;
    ASSERT_TRUE(ds.OpenQuery(c, "SELECT * FROM Prueba ORDER BY Codigo"));
    const std::string xml = escribeXml(ds, "Pruebas", "01-01-2024", "00:00:00");
    // Dates are written as YYYYMMDD, booleans as S/N and REAL with two decimals. A NULL text
    // becomes #NULL#, a NULL date an empty element, and a VARCHAR is trimmed.
    for (const char* trozo : {"<Fecha>20240305</Fecha>", "<Activo>S</Activo>", "<Activo>N</Activo>",
                              "<Importe>1.50</Importe>", "<Importe>-0.25</Importe>", "<Nota>dos\\r\\nlineas</Nota>",
                              "<Nota>#NULL#</Nota>", "<Fecha />", "<Corto>con blancos</Corto>"})
        EXPECT_NE(xml.find(trozo), std::string::npos) << trozo << "\n" << xml;
    LecturaXml l = leeXml(xml, "Pruebas");
    ASSERT_EQ(l.registros.size(), 2u);
    exec("DELETE FROM Prueba");
    // Each record is written back with the types of the open dataset's columns.
    for (const RegistroXml& r : l.registros) ASSERT_TRUE(GRABARREC(db(), "Prueba", r, ds));
    // The NULL date and the NULL memo come back as NULL, the memo's CR LF is restored, the VARCHAR
    // stays trimmed and the empty one stays empty.
    EXPECT_EQ(texto("SELECT group_concat(Codigo || '|' || ifnull(Fecha, 'nulo') || '|' || Activo || '|' || Importe "
                    "|| '|' || ifnull(Nota, 'nulo') || '|' || Corto, ';') FROM Prueba"),
              "1|2024-03-05|1|1.5|dos\r\nlineas|con blancos;2|nulo|0|-0.25|nulo|");
}

TEST_F(MantRegla, RulesCopiedToAnotherCompanyInOneTransaction) {
    const std::filesystem::path otra = nuevaEmpresa("Otra.db");
    nuevaEmpresa("GENERAL copia.db");
    // Only Otra.db is offered as a destination; "GENERAL copia.db" is not listed.
    EXPECT_EQ(empresasDestino(srv), std::vector<std::string>{"Otra.db"});
    auto reglasDe = [&] {
        auto ds = srv.NuevaConexion(pathToAnsi(otra));
        EXPECT_TRUE(ds->Connect());
        std::string s;
        for (const Row& r : ds->QueryArray("SELECT Alias, Prioridad, Script FROM BancosAuto ORDER BY Alias"))
            s += r[0].asText() + "=" + std::to_string(r[1].asInteger()) + (r[2].isNil() ? "(nulo)" : "") + " ";
        return s;
    };
    ui.messages.clear();
    // LUZ and AGUA are copied; AGUA keeps its NULL script in the other company.
    ASSERT_TRUE(copiaReglas(srv, "Otra.db", {"LUZ", "AGUA"}));
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    EXPECT_EQ(ui.messages.back().title, tituloExportacion());
    EXPECT_EQ(reglasDe(), "AGUA=5(nulo) LUZ=5 ");
    // LUZ is there already: nothing is copied, GAS neither.
    ui.messages.clear();
    // LUZ already exists there, so the UNIQUE failure rolls back the whole copy, GAS included. The
    // user sees a general message and the database's error goes to Error.log.
    EXPECT_FALSE(copiaReglas(srv, "Otra.db", {"GAS", "LUZ"}));
    EXPECT_NE(ui.last().find(ansi(u8"La base de datos no pudo realizar la operación (un dato repetido, que falta o que no corresponde)")), std::string::npos) << ui.last();
    EXPECT_NE(slurp(root.path() / "Error.log").find("UNIQUE"), std::string::npos);
    EXPECT_EQ(reglasDe(), "AGUA=5(nulo) LUZ=5 ");

    // An empty company name, a missing file (the message gives its full path in the data folder),
    // a path climbing out of the folder and a file that is not a database are all refused.
    EXPECT_FALSE(copiaReglas(srv, "", {"GAS"}));
    EXPECT_EQ(ui.last(), msgSinEmpresa());
    EXPECT_FALSE(copiaReglas(srv, "Nada.db", {"GAS"}));
    EXPECT_EQ(ui.last(), ansi(u8"No se encontró el fichero de empresa: ") + srv.cDataDir() + "Nada.db");
    // A name is a file of the data folder, never a path elsewhere.
    EXPECT_FALSE(copiaReglas(srv, "../Data/Otra.db/../../x.db", {"GAS"}));
    std::ofstream(root.path() / "Data" / "Roto.db") << "esto no es una base de datos";
    EXPECT_FALSE(copiaReglas(srv, "Roto.db", {"GAS"}));
    EXPECT_EQ(ui.last(), "No se pudo abrir el fichero de empresa, proceso abortado");
}

TEST_F(MantRegla, RulesGoIntoACompanyProtectedByUsersOnlyWithItsLogin) {
    // A company with two users of its own: one who may write and one read-only, their passwords
    // stored as a digest of name and key.
    const std::filesystem::path otra = nuevaEmpresa("Protegida.db");
    {
        auto ds = srv.NuevaConexion(pathToAnsi(otra));
        ASSERT_TRUE(ds->Connect());
        for (auto [nombre, clave, soloLectura] : {std::tuple{"ANA GERENTE", "clave-ana", false},
                                                  std::tuple{"LUIS LECTOR", "clave-luis", true}})
            ds->Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) "
                        "VALUES (?, ?, ?, 0, ?, 0)",
                        {Value::text(nombre), Value::text(nombre), Value::text(passwordDigest(nombre, clave)),
                         Value::logical(soloLectura)});
    }
    auto copiadas = [&] {
        auto ds = srv.NuevaConexion(pathToAnsi(otra));
        EXPECT_TRUE(ds->Connect());
        return ds->QueryValue("SELECT COUNT(*) FROM BancosAuto WHERE Alias IN ('LUZ', 'AGUA')").asInteger();
    };
    const std::int64_t antes = copiadas();
    // Login dialogs go to this ScriptedUi, which answers with the typed name and password pairs in
    // order; when none are left, the login is cancelled.
    ScriptedUi login;
    srv.SetCompanyUi(&login);
    struct Caso {
        const char* que;
        std::deque<std::pair<std::string, std::string>> tecleado;
        bool copia;
        std::string mensaje;
    } casos[] = {
        {"the login cancelled", {}, false, ""},
        {"a wrong password, then cancelled", {{"ANA GERENTE", "otra"}}, false, ""},
        {"a read-only user of it", {{"LUIS LECTOR", "clave-luis"}}, false, msgSinDerechoEscritura()},
        {"a user of it who may write", {{"ANA GERENTE", "clave-ana"}}, true, "Proceso realizado correctamente"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ui.messages.clear();
        login.dialogs = 0;
        login.typed = c.tecleado;
        EXPECT_EQ(copiaReglas(srv, "Protegida.db", {"LUZ", "AGUA"}), c.copia);
        // Each copy opens the login dialog once, even when a wrong password is typed before
        // cancelling.
        EXPECT_EQ(login.dialogs, 1);
        if (!c.mensaje.empty()) {
            EXPECT_EQ(ui.last(), c.mensaje);
        }
        // Only the user who may write adds the two rules; every other case leaves the count
        // unchanged.
        EXPECT_EQ(copiadas(), antes + (c.copia ? 2 : 0));
    }
    // The company UI is reset, so later tests do not use this login.
    srv.SetCompanyUi(nullptr);
}

}  // namespace
}  // namespace tallyra::test
