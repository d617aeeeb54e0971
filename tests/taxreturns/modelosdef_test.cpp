// Model definitions: the editor's page operations, the save that merges the
// pages, the XML file both ways, the defaults of the general database, the
// deletion of a version and the copy of the models to the defaults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "modelos_fixture.h"
#include "taxreturns/modelosdef.h"
#include "taxreturns/modeloxml.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

// Builds one field row from the empty row that filaCampoNueva gives, setting only the name, the
// print length and the type; the type defaults to 1, so a call like fila("A", 9) makes an ordinary
// field of length 9.
FilaCampo fila(const std::string& nombre, int longitud, int tipo = 1) {
    FilaCampo f = filaCampoNueva();
    f[cNombre] = Value::text(nombre);
    f[cImpLong] = Value::integer(longitud);
    f[cTipo] = Value::integer(tipo);
    return f;
}

// Reads the print offset of each row in view order, turning the stored number into a long so the
// vector compares directly with expected lists.
std::vector<long> offsets(DataSet& ds) {
    std::vector<long> out;
    for (long i = 0; i < ds.viewSize(); ++i) out.push_back(static_cast<long>(ds.viewRow(i)[cImpOffset].asNumber()));
    return out;
}

// Collects the names of the rows in view order, so a test can check the order after inserts, moves
// and copies.
std::vector<std::string> nombres(DataSet& ds) {
    std::vector<std::string> out;
    for (long i = 0; i < ds.viewSize(); ++i) out.push_back(ds.viewRow(i)[cNombre].asText());
    return out;
}

TEST(PaginasModelo, OffsetsFollowTheRowsEndToEnd) {
    PaginasModelo p;
    p.Distribuye({fila("A", 9), fila("B", 13), fila("C", 0), fila("D", 4)});
    // Renumera gives the first row offset 1 and each later row the previous offset plus the
    // previous length: 1, then 1+9=10, then 10+13=23, then 23+0=23, so a field of length 0 shares
    // its offset with the next one.
    p.Renumera(0);
    EXPECT_EQ(offsets(p.Pagina(0)), (std::vector<long>{1, 10, 23, 23}));

    // A field of length 13 inserted after the first one moves the rest on by 13.
    p.Pagina(0).GoTo(1);
    p.InsertaTras(0, fila("N", 13));
    EXPECT_EQ(nombres(p.Pagina(0)), (std::vector<std::string>{"A", "N", "B", "C", "D"}));
    // Renumbering follows the insert: N starts at 10 after A's 9 characters, B at 23, and C and D
    // both at 36 because C has length 0.
    EXPECT_EQ(offsets(p.Pagina(0)), (std::vector<long>{1, 10, 23, 36, 36}));
    // The cursor lands on the inserted row, which is now row 2.
    EXPECT_EQ(p.Pagina(0).RecNo(), 2);
    EXPECT_TRUE(p.lModified);

    // Moves exchange rows and the cursor follows.
    EXPECT_TRUE(p.Subir(0));
    EXPECT_EQ(nombres(p.Pagina(0)), (std::vector<std::string>{"N", "A", "B", "C", "D"}));
    EXPECT_EQ(p.Pagina(0).RecNo(), 1);
    // At the first row there is nothing above, so PuedeSubir is false; at the last row PuedeBajar
    // is false for the same reason.
    EXPECT_FALSE(p.PuedeSubir(0));
    p.Pagina(0).GoBottom();
    EXPECT_FALSE(p.PuedeBajar(0));
    // Row 4 is C. Bajar swaps it with D, and the offsets become 1, 14 (1+13 for N), 23 (14+9 for
    // A), 36 (23+13 for B), 40 (36+4 for D).
    p.Pagina(0).GoTo(4);
    EXPECT_TRUE(p.Bajar(0));
    EXPECT_EQ(nombres(p.Pagina(0)), (std::vector<std::string>{"N", "A", "B", "D", "C"}));
    EXPECT_EQ(offsets(p.Pagina(0)), (std::vector<long>{1, 14, 23, 36, 40}));

    // The insertion section after the current row; a copy of a row.
    p.Pagina(0).GoTo(3);
    p.InsertaSeccion(0);
    EXPECT_EQ(p.Pagina(0).viewRow(3)[cNombre].asText(), nombreSeccionInsercion());
    EXPECT_EQ(p.Pagina(0).viewRow(3)[cTipo].asNumber(), 0);
    EXPECT_FALSE(p.Pagina(0).viewRow(3)[cVisible].asLogical());
    // The section takes offset 36 (B at 23 plus B's 13). It has type 0, is hidden, and its name
    // comes from nombreSeccionInsercion.
    EXPECT_EQ(p.Pagina(0).viewRow(3)[cImpOffset].asNumber(), 36);
    p.Pagina(0).GoTo(1);
    // The copy of N goes right after the original, so position 1 still holds N. BorraActual then
    // removes the current row, which brings the page from 7 rows back to 6.
    EXPECT_TRUE(p.CopiaActual(0));
    EXPECT_EQ(nombres(p.Pagina(0))[1], "N");
    p.BorraActual(0);
    EXPECT_EQ(p.Pagina(0).RecCount(), 6);

    // A page of rows of length 0 keeps every offset at 1.
    p.Distribuye({fila("X", 0), fila("Y", 0)});
    p.Renumera(0);
    EXPECT_EQ(offsets(p.Pagina(0)), (std::vector<long>{1, 1}));
}

TEST(PaginasModelo, APageCopiedFromAnotherLeavesTheSectionOut) {
    PaginasModelo p;
    // The section row and the plain rows carry no page number, so Distribuye puts them on page 0,
    // while en2 is sent to page 2.
    FilaCampo seccion = fila(nombreSeccionInsercion(), 0, 0);
    FilaCampo en2 = fila("Otra", 2);
    en2[cPagina] = Value::integer(2);
    p.Distribuye({fila("A", 3), seccion, fila("B", 2), en2});
    // Copying page 0 onto page 2 replaces Otra with copies of A and B. The insertion section is
    // skipped, and the copies take page number 2.
    p.ImportaDePagina(2, 0);
    EXPECT_EQ(nombres(p.Pagina(2)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(p.Pagina(2).viewRow(1)[cPagina].asNumber(), 2);
    // Fusion joins the pages in page order: the three rows of page 0 (A, the section, B) and then
    // the two copies, so index 3 is the first row of page 2.
    auto todas = p.Fusion();
    ASSERT_EQ(todas.size(), 5u);
    EXPECT_EQ(todas[3][cPagina].asNumber(), 2);
}

class Definiciones : public ModeloTest {};

TEST_F(Definiciones, SavingMergesThePagesAndNumbersTheirRows) {
    PaginasModelo p;
    FilaCampo b = fila("B", 2);
    b[cPagina] = Value::integer(1);
    FilaCampo c = fila("C", 2);
    c[cPagina] = Value::integer(1);
    p.Distribuye({fila("A", 3), b, c});
    p.lModified = true;
    // GuardaCampos writes every page under model 950, version 2024, and clears lModified.
    ASSERT_TRUE(p.GuardaCampos(srv, 950, 2024));
    EXPECT_FALSE(p.lModified);
    Rows r = db().QueryArray("SELECT Pagina, Orden, Nombre, Version FROM ModelosCampos WHERE Modelo = 950 "
                             "ORDER BY Pagina, Orden");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2][2].asText(), "C");
    // Orden counts from 1 within each page, so C, the second row of page 1, is stored with Orden
    // 2.
    EXPECT_EQ(r[2][1].asInteger(), 2);
    EXPECT_DOUBLE_EQ(r[0][3].asNumber(), 2024);
    PaginasModelo q;
    // Carga reads the saved rows back into pages by their Pagina column, so page 1 again holds B
    // then C.
    q.Carga(srv, 950, 2024);
    EXPECT_EQ(nombres(q.Pagina(1)), (std::vector<std::string>{"B", "C"}));
}

TEST_F(Definiciones, ExportAndImportKeepTheFieldsByteForByte) {
    const std::string script = ansi(u8"// Cálculo con eñe y «comillas» & <marcas>\r\nRETURN MODELO:Casilla(7) * 2");
    modelo(951, 2024.5, 1,
           {{0, "Cabecera", 0, 1, 1, 5, "<T303"},
            {0, nombreSeccionInsercion(), 0, 0, 6, 0},
            {1, ansi(u8"Régimen general"), 7, 5, 1, 17, "", script, 2, true, true,
             ansi(u8" No\r\nX Sí")}},
           ansi(u8"IVA Trimestral"), ansi(u8"PUBLIC nÍndice := 1"), "");
    DefinicionModelo def = definicionModelo(srv, 951, 2024.5);
    TempDir dir;
    std::string fichero = pathToAnsi(dir.path() / "951.xml");
    std::string error;
    ASSERT_TRUE(guardaModeloXml(def, fichero, error)) << error;
    std::string bytes = slurp(dir.path() / "951.xml");
    // The file must begin with the ISO-8859-1 XML declaration, then a Tallyra comment, then a
    // comment holding the date.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<!--Tallyra-->\n<!--Fecha: ", 0), 0u);
    EXPECT_NE(bytes.find("<!--Modelo: 951-->"), std::string::npos);
    EXPECT_NE(bytes.find("\t\t<Nombre Tipo=\"C\">" + ansi(u8"IVA Trimestral") + "</Nombre>"), std::string::npos);
    // Logical values are written as .T. with type L. The model's version (2024.5) is not written
    // as an element at all.
    EXPECT_NE(bytes.find("<Visible Tipo=\"L\">.T.</Visible>"), std::string::npos);
    EXPECT_EQ(bytes.find("<Version"), std::string::npos);

    auto leido = cargaModeloXml(fichero, error);
    ASSERT_TRUE(leido) << error;
    EXPECT_EQ(leido->nombre, ansi(u8"IVA Trimestral"));
    EXPECT_EQ(leido->preCalc, ansi(u8"PUBLIC nÍndice := 1"));
    EXPECT_EQ(leido->origenDatos.value_or(0), 1);
    ASSERT_EQ(leido->campos.size(), 3u);

    // Into a new model of another number: the same fields.
    PaginasModelo p;
    // The fields read from the file are saved as model 952, version 2025, so the rows of 951 and
    // 952 can be compared column by column.
    p.Distribuye(leido->campos);
    ASSERT_TRUE(p.GuardaCampos(srv, 952, 2025));
    auto campos = [this](int m) {
        return db().QueryArray("SELECT Pagina, Orden, Nombre, Casilla, Tipo, Visible, Editable, Obligatorio, ImpOffset, "
                               "ImpLong, ValorFijo, ValoresPosibles, Calculo, CalcOrden FROM ModelosCampos WHERE "
                               "Modelo = ? ORDER BY Pagina, Orden",
                               {Value::integer(m)});
    };
    Rows a = campos(951), b = campos(952);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t c = 0; c < a[i].size(); ++c) {
            SCOPED_TRACE(std::to_string(i) + "/" + std::to_string(c));
            // Text columns are compared as text and every other column through std::to_string of
            // its number, so a number and a text holding the same digits still count as different.
            EXPECT_EQ(a[i][c].deref().isText() ? a[i][c].asText() : std::to_string(a[i][c].asNumber()),
                      b[i][c].deref().isText() ? b[i][c].asText() : std::to_string(b[i][c].asNumber()));
        }
    // Column 12 is Calculo: the script keeps its line break, its accented characters and its & and
    // <> exactly.
    EXPECT_EQ(b[2][12].asText(), script);
}

TEST_F(Definiciones, ReadingIgnoresUnknownElementsAndEntities) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo><Nombre Tipo=\"C\">Mod &x;</Nombre>"
        "<Version Tipo=\"N\">2026.00</Version><Raro Tipo=\"C\">nada</Raro></Estructura>"
        "<Campos><Campo><Pagina Tipo=\"N\">1</Pagina><Nombre Tipo=\"C\">Caf\xE9 &ext;</Nombre>"
        "<DROP_TABLE Tipo=\"C\">x</DROP_TABLE><Editable Tipo=\"L\">.T.</Editable><Casilla Tipo=\"X\">5</Casilla>"
        "</Campo></Campos></Root>";
    std::string error;
    // leeModeloXml reads from a string rather than a file. Unknown elements such as Raro and
    // DROP_TABLE are skipped.
    auto def = leeModeloXml(xml, error);
    ASSERT_TRUE(def) << error;
    EXPECT_EQ(def->modelo, 7);
    // Entity references like &x; are kept as literal text and never expanded.
    EXPECT_EQ(def->nombre, "Mod &x;");
    // Although it is never written, a Version element is still read, so 2026.00 becomes 2026.
    EXPECT_DOUBLE_EQ(def->version.value_or(0), 2026);
    ASSERT_EQ(def->campos.size(), 1u);
    EXPECT_EQ(def->campos[0][cNombre].asText(), "Caf\xE9 &ext;");
    EXPECT_TRUE(def->campos[0][cEditable].asLogical());
    EXPECT_EQ(def->campos[0][cPagina].asNumber(), 1);
    EXPECT_EQ(def->campos[0][cCasilla].asNumber(), 0);  // an unknown type reads as empty

    // A document cut off before its closing tags is refused.
    EXPECT_FALSE(leeModeloXml("<Root><Campos>", error));
    // A name wider than the table's column, a deep nesting and no model
    // number are refused with a reason, not read as an empty model 0.
    std::string anidado = "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo></Estructura><Campos><Campo>";
    // Five thousand nested a elements inside a Campo, far past the 16-level limit named in the
    // expected message.
    for (int i = 0; i < 5000; ++i) anidado += "<a>";
    anidado += "x";
    for (int i = 0; i < 5000; ++i) anidado += "</a>";
    anidado += "</Campo></Campos></Root>";
    struct Malo {
        const char* que;
        std::string xml;
        std::string error;
    };
    // Each bad input must fail with exactly the listed message. The limits covered are the
    // 60-character name, the 16 nesting levels, a required model number, no DOCTYPE or entity
    // declarations, no repeated column (the match on CALCULO ignores case), and at most 1 MB per
    // script.
    for (const Malo& m : std::vector<Malo>{
             {"a long name", "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo><Nombre Tipo=\"C\">" +
                                 std::string(100000, 'N') + "</Nombre></Estructura></Root>",
              ansi(u8"El nombre del modelo tiene 100000 caracteres; admite 60")},
             {"deep nesting", anidado, ansi(u8"El fichero anida elementos a más de 16 niveles: no es un modelo")},
             {"no model number", "<Root><Estructura><Nombre Tipo=\"C\">x</Nombre></Estructura></Root>",
              "El fichero no contiene un modelo"},
             {"entities declared",
              "<!DOCTYPE Root [<!ENTITY x \"EXPANDIDO\"><!ENTITY ext SYSTEM \"file:///etc/passwd\">]>\n"
              "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo><Nombre Tipo=\"C\">Mod &x;</Nombre></Estructura></Root>",
              ansi(u8"El fichero declara un tipo de documento o entidades: no es un modelo")},
             {"the pre-calculation twice",
              "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo><PreCalc Tipo=\"C\">RETURN 1</PreCalc>"
              "<PreCalc Tipo=\"C\">MemoWrit('x', 'y')</PreCalc></Estructura></Root>",
              "La estructura del modelo repite la columna PreCalc"},
             {"a field's calculation twice",
              "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo></Estructura><Campos>"
              "<Campo><Calculo Tipo=\"C\">RETURN 1</Calculo></Campo>"
              "<Campo><Calculo Tipo=\"C\">RETURN 2</Calculo><CALCULO Tipo=\"C\">RETURN 3</CALCULO></Campo>"
              "</Campos></Root>",
              "El campo 2 del modelo repite la columna CALCULO"},
             {"a pre-calculation past 1 MB",
              "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo><PreCalc Tipo=\"C\">" + std::string(1024 * 1024 + 1, 'x') +
                  "</PreCalc></Estructura></Root>",
              ansi(u8"El script de pre-cálculo ocupa más de 1 MB: no se admite")},
             {"a field's calculation past 1 MB",
              "<Root><Estructura><Modelo Tipo=\"N\">7</Modelo></Estructura><Campos>"
              "<Campo><Calculo Tipo=\"C\">RETURN 1</Calculo></Campo><Campo><Calculo Tipo=\"C\">" +
                  std::string(1024 * 1024 + 1, 'x') + "</Calculo></Campo></Campos></Root>",
              ansi(u8"El script de cálculo del campo 2 ocupa más de 1 MB: no se admite")},
         }) {
        SCOPED_TRACE(m.que);
        // The error string is cleared before each case, so the message compared is the one this
        // call produced.
        error.clear();
        EXPECT_FALSE(leeModeloXml(m.xml, error));
        EXPECT_EQ(error, m.error);
    }
    TempDir dir;
    std::string nada = pathToAnsi(dir.path() / "no.xml");
    EXPECT_FALSE(cargaModeloXml(nada, error));
    // A missing file is refused with the open error followed by its path.
    EXPECT_EQ(error, "Error de apertura del fichero " + nada);
    // What is not a regular file is not read, whatever size it claims: a
    // device without end, a FIFO that would wait for a writer.
    const std::filesystem::path fifo = dir.path() / "tuberia.xml";
    // mkfifo needs a POSIX system. Only the owner may read or write the pipe.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& f : {std::string("/dev/zero"), pathToAnsi(fifo)}) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(cargaModeloXml(f, error));
        EXPECT_EQ(error, "Error de apertura del fichero " + f + ": no es un fichero");
    }
}

TEST_F(Definiciones, DefaultsOfTheGeneralDatabase) {
    {
        auto g = srv.NuevaConexion(pathToAnsi(general()));
        ASSERT_TRUE(g->Connect());
        // Deleting model 960 first lets the test run again on the same general database without
        // duplicate rows.
        g->Execute("DELETE FROM ModelosCampos WHERE Modelo = 960");
        g->Execute("DELETE FROM Modelos WHERE Modelo = 960");
        // Model 960 exists in two versions. The defaults must come from the higher one, 2025,
        // together with its two fields, not the 2023 field Antiguo.
        g->Execute("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, PreCalc, Exportable) VALUES "
                   "(960, 2023, 'Viejo', 1, '', 1), (960, 2025, 'Nuevo', 2, 'x := 1', 1)");
        g->Execute("INSERT INTO ModelosCampos (Modelo, Version, Pagina, Orden, Nombre, Tipo, ImpOffset, ImpLong) VALUES "
                   "(960, 2025, 0, 1, 'Uno', 1, 1, 3), (960, 2025, 1, 1, 'Dos', 4, 1, 13), "
                   "(960, 2023, 0, 1, 'Antiguo', 1, 1, 3)");
        g->Disconnect();
    }
    std::string error;
    auto d = leeDefectoModelo(db(), pathToAnsi(general()), 960, error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->nombre, "Nuevo");
    EXPECT_DOUBLE_EQ(d->version, 2025);
    EXPECT_EQ(d->origenDatos, 2);
    EXPECT_EQ(d->preCalc, "x := 1");
    ASSERT_EQ(d->campos.size(), 2u);
    EXPECT_EQ(d->campos[1][cNombre].asText(), "Dos");
    // The attachment is gone again.
    EXPECT_TRUE(db().QueryArray("SELECT name FROM pragma_database_list WHERE name = 'General'").empty());

    // A model number missing from the general database and a general database file that does not
    // exist each give their own message.
    EXPECT_FALSE(leeDefectoModelo(db(), pathToAnsi(general()), 961, error));
    EXPECT_EQ(error, ansi(u8"No se encontró el modelo. Imposible continuar."));
    EXPECT_FALSE(leeDefectoModelo(db(), pathToAnsi(root.path() / "Data" / "Ninguno.db"), 960, error));
    EXPECT_EQ(error, ansi(u8"Error en recuperación de los datos, Imposible continuar"));
}

TEST_F(Definiciones, DeletingAndMakingDefaults) {
    modelo(970, 2024, 1, {{0, "A", 1, 1, 1, 3}, {1, "B", 2, 4, 1, 13}});
    modelo(971, 2024, 2, {{0, "C", 1, 1, 1, 3}});
    // modelosComoDefecto copies the models of the working database into the general one, giving 2
    // model rows and 3 field rows for 970 and 971.
    ASSERT_TRUE(modelosComoDefecto(srv));
    {
        auto g = srv.NuevaConexion(pathToAnsi(general()));
        ASSERT_TRUE(g->Connect());
        EXPECT_EQ(g->QueryValue("SELECT COUNT(*) FROM Modelos WHERE Modelo IN (970, 971)").asInteger(), 2);
        EXPECT_EQ(g->QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo IN (970, 971)").asInteger(), 3);
        g->Disconnect();
    }
    std::string error;
    // borraModelo removes one model and version from both tables and leaves other models' fields
    // alone.
    ASSERT_TRUE(borraModelo(srv, 970, 2024, error)) << error;
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Modelos WHERE Modelo = 970").asInteger(), 0);
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo = 970").asInteger(), 0);
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM ModelosCampos WHERE Modelo = 971").asInteger(), 1);
}

}  // namespace
}  // namespace tallyra::test
