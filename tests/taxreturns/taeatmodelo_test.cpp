// The model engine: the file formats of the values, the periods, the pages
// of the file, the calculation levels and their failures, the script
// members, the check, the export with its history, and the printout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/date.h"
#include "framework/treport.h"
#include "aeat_support.h"
#include "modelos_fixture.h"
#include "scripting/tscript.h"
#include "taxreturns/expvalor.h"
#include "taxreturns/modelosdef.h"
#include "taxreturns/runmodelo.h"
#include "services/sqlconditions.h"
#include "shell/settings.h"
#include "shell/smallfuncs.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

// Each case runs EXPVALOR on a value, a type and a length and compares the fixed-width text. Types
// 4 and 5 write two implied decimals with N for a negative, so -1234.5 in 13 becomes
// N000000123450. Type 3 writes two decimals and type 6 six. Type 2 rounds to a whole number and
// keeps a minus sign, so 6.6 gives 0007 and -7 gives -007. Type 1 cuts text or pads it with
// spaces.
TEST(Expvalor, ValuesAsTheFileWritesThem) {
    struct Case {
        Value valor;
        int tipo, longitud;
        std::string esperado;
    } cases[] = {
        {Value::number(-1234.5), 4, 13, "N000000123450"},
        {Value::integer(0), 4, 13, "0000000000000"},
        {Value::integer(7), 2, 4, "0007"},
        {Value::number(6.6), 2, 4, "0007"},
        {Value::integer(-7), 2, 4, "-007"},
        {Value::number(-123), 2, 4, "-123"},
        {Value::number(12.5), 3, 5, "01250"},
        {Value::number(1.234567), 6, 9, "001234567"},
        {Value::text(ansi(u8"A·B")), 1, 5, "A B  "},
        {Value::text("ABCDEF"), 1, 3, "ABC"},
        {Value::number(21), 3, 5, "02100"},
        {Value::number(-42), 5, 17, "N0000000000004200"},
        {Value::number(1234.56), 5, 17, "00000000000123456"},
        {Value::number(123456), 4, 5, "*****"},
        {Value::number(-0.001), 4, 5, "00000"},
        {Value::text("12.5"), 4, 6, "001250"},
    };
    for (const Case& c : cases) {
        // Labels a failing row with its expected text; 0007 is expected for two rows, so that
        // label alone does not single one out.
        SCOPED_TRACE(c.esperado);
        // 123456 as type 4 needs 12345600, eight digits, so the 5-wide field is filled with
        // asterisks. -0.001 rounds to zero and gets no N. The text 12.5 in a type 4 field is
        // written as the amount 001250.
        EXPECT_EQ(EXPVALOR(c.valor, c.tipo, c.longitud), c.esperado);
    }
    // What fits: a negative amount needs the leading zero the sign takes.
    EXPECT_TRUE(cabeEnCampo(Value::number(-999.99), 4, 6));
    // -1000 needs the six digits 100000 after the N, seven places for a 6-wide field, while
    // -999.99 needs 99999 plus the N, exactly six.
    EXPECT_FALSE(cabeEnCampo(Value::number(-1000), 4, 6));
    // 1000000 with two implied decimals is nine digits, over the six allowed.
    EXPECT_FALSE(cabeEnCampo(Value::number(1000000), 4, 6));
    // The fit test turns down a negative integer even of one digit, whatever the width.
    EXPECT_FALSE(cabeEnCampo(Value::integer(-1), 2, 4));
    // 10000 takes five digits in a four-wide integer field.
    EXPECT_FALSE(cabeEnCampo(Value::integer(10000), 2, 4));
    // Text that is too long still fits, since the file form cuts it to the length, as ABCDEF
    // became ABC above.
    EXPECT_TRUE(cabeEnCampo(Value::text("demasiado largo"), 1, 2));
}

// Motor adds nothing to ModeloTest; the tests below use its modelo to define models, carga to load
// them, db and srv for the data, and recorder for messages and answers.
class Motor : public ModeloTest {};

TEST_F(Motor, PeriodsDatesAndPreviousPeriod) {
    modelo(900, 2024, 1, {{0, "A", 1, 4, 1, 13}});
    // History rows give box 1 a value for the fourth quarter and the year of 2023 and for the
    // first quarter of 2024; every other period finds no row.
    db().Execute("INSERT INTO ModelosHistorico (Modelo, Ejercicio, Periodo, Casilla, Tipo, Valor) VALUES "
                 "(900, 2023, '4T', 1, 4, '15.50'), (900, 2023, 'A', 1, 4, '99.00'), (900, 2024, '1T', 1, 4, '7.00')");
    struct Case {
        std::string periodo;
        const char *desde, *hasta, *anterior;
        int ejeAnt;
        double casillaAnt;
    } cases[] = {
        {"1T", "2024-01-01", "2024-03-31", "4T", 2023, 15.5},
        {"2T", "2024-04-01", "2024-06-30", "1T", 2024, 7},
        {"4T", "2024-10-01", "2024-12-31", "3T", 2024, 0},
        {"A", "2024-01-01", "2024-12-31", "A", 2023, 99},
        {"05", "2024-05-01", "2024-05-31", "", 0, 0},
        {"02", "2024-02-01", "2024-02-29", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodo);
        auto m = carga(900, 2024, 2024, c.periodo);
        EXPECT_EQ(toIso(m->dFecIni), c.desde);
        EXPECT_EQ(toIso(m->dFecFin), c.hasta);
        // 1T looks back across the year to 4T of 2023, reading 15.5. 2T looks back to 1T of the
        // same year, reading 7. The annual period looks back to the prior year's A, reading 99. A
        // month gets an empty previous period and year 0.
        EXPECT_EQ(m->cPerAnt, c.anterior);
        EXPECT_EQ(m->nEjeAnt, c.ejeAnt);
        // 4T finds no 3T row for 2024, so CasillaAnt answers 0 rather than failing.
        EXPECT_DOUBLE_EQ(m->CasillaAnt(1).asNumber(), c.casillaAnt);
        // Each loaded model is ended before the next pass loads another.
        m->End();
    }
}

TEST_F(Motor, PagesAreInsertedAtTheLastInsertionRow) {
    // On page 0, A writes 7 as 007 at position 1, the insertion row sits at 4 with length 0, and B
    // writes XY at 4; on page 1, C writes 5 as 05.
    std::vector<Campo> campos = {
        {0, "A", 0, 2, 1, 3, "7"},
        {0, nombreSeccionInsercion(), 0, 0, 4, 0},
        {0, "B", 0, 1, 4, 2, "XY"},
        {1, "C", 0, 2, 1, 2, "5"},
    };
    modelo(901, 2024, 1, campos);
    auto m = carga(901, 2024);
    ASSERT_TRUE(m->Calculate());
    // With the insertion row, page 1's 05 lands between A's 007 and B's XY.
    EXPECT_EQ(m->Contenido(), "00705XY");
    m->End();

    // Drops only the insertion row, leaving the other three fields unchanged.
    campos.erase(campos.begin() + 1);
    modelo(902, 2024, 1, campos);
    m = carga(902, 2024);
    ASSERT_TRUE(m->Calculate());
    // Without an insertion row the page 1 text is not part of the content at all.
    EXPECT_EQ(m->Contenido(), "007XY");
    long insercion = 0;
    // Asking for a page the model does not have yields an empty string.
    EXPECT_EQ(m->ExportPage(3, insercion), "");
    m->End();
}

TEST_F(Motor, LevelsFixedValuesScriptsAndFailures) {
    modelo(903, 2024, 1,
           {{0, "Fijo", 1, 4, 0, 0, "10", "RETURN 20", 2},
            {0, "Sin return numerico", 2, 4, 0, 0, "", "x := 1", 0},
            {0, "Sin return texto", 3, 1, 0, 0, "", "x := 1", 1},
            {0, "Lista", 4, 2, 0, 0, "", "", 0, false, false, "3 Tres\r\n4 Cuatro"},
            {0, "Suma", 5, 4, 0, 0, "", "RETURN MODELO:Casilla(1) + 1", 3}});
    auto m = carga(903, 2024);
    // Level 0 alone puts fixed values in place without running the level 2 script: box 1 holds its
    // default 10, box 2 nothing, and the list box its first item's code 3.
    ASSERT_TRUE(m->CalcLevel(0, false));
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), 10);
    EXPECT_DOUBLE_EQ(m->Casilla(2).asNumber(), 0);
    EXPECT_DOUBLE_EQ(m->Casilla(4).asNumber(), 3);
    ASSERT_TRUE(m->Calculate());
    // The full calculation runs box 1's level 2 script, replacing 10 with 20.
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), 20);
    EXPECT_TRUE(m->Casilla(2).isNumber());
    // A numeric script without RETURN leaves the box a number at 0 and reports nothing.
    EXPECT_DOUBLE_EQ(m->Casilla(2).asNumber(), 0);
    // A text script without RETURN stores the error text itself as the box value, naming the
    // ordinal.
    EXPECT_EQ(m->Casilla(3).asText(), ansi(u8"Sin <RETURN> en cálculo de ordinal 3'"));
    // Box 5 at level 3 reads box 1 after level 2 set it: 20 + 1 = 21.
    EXPECT_DOUBLE_EQ(m->Casilla(5).asNumber(), 21);
    EXPECT_TRUE(recorder.messages.empty());
    m->End();
}

TEST_F(Motor, AFailingScriptStopsTheCalculationWithItsPlace) {
    modelo(904, 2024, 1,
           {{1, "Uno", 1, 4, 0, 0, "", "RETURN 1"},
            {1, "Dos", 2, 4, 0, 0, "", "RETURN 2"},
            {1, "Falla", 3, 4, 0, 0, "", "RETURN NoExiste()"},
            {1, "Luego", 4, 4, 0, 0, "", "RETURN 4"}});
    auto m = carga(904, 2024);
    EXPECT_FALSE(m->Calculate());
    ASSERT_EQ(recorder.messages.size(), 1u);
    const std::string& t = recorder.messages[0].text;
    // Comparing rfind at position 0 with 0 checks that the message begins with this text; the
    // script error's own wording follows and is not matched.
    EXPECT_EQ(t.rfind(ansi(u8"Error de ejecución en página 1, ordinal 3 :") + "\r\n\r\nRETURN NoExiste()\r\n\r\nError: ", 0),
              0u)
        << t;
    // Fields before the failing one keep what they computed.
    EXPECT_DOUBLE_EQ(m->Casilla(2).asNumber(), 2);
    // The field after it never runs, so box 4 stays 0.
    EXPECT_DOUBLE_EQ(m->Casilla(4).asNumber(), 0);
    m->End();
}

TEST_F(Motor, PreAndPostCalculation) {
    // The pre-calculation defines what the fields use; the post-calculation
    // runs once after the last level.
    modelo(905, 2024, 1, {{0, "Base", 1, 4, 0, 0, "", "RETURN Doble(nBase)", 0}}, "Prueba",
           "PUBLIC nBase := 21\r\nRETURN nil\r\nFUNCTION Doble(n)\r\nRETURN n * 2",
           "x := 1");
    auto m = carga(905, 2024);
    EXPECT_TRUE(m->Calculate());
    // The field script calls Doble and reads nBase, both defined only by the pre-calculation: 21 *
    // 2 = 42.
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), 42);
    m->End();

    // A post-calculation that does not compile stops before level 0.
    modelo(906, 2024, 1, {{0, "Base", 1, 4, 0, 0, "", "RETURN 5", 0}}, "Prueba", "", "IF .T.\r\nRETURN nil");
    m = carga(906, 2024);
    EXPECT_FALSE(m->Calculate());
    // Box 1 reads 0, not the 5 its script returns.
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), 0);
    ASSERT_FALSE(recorder.messages.empty());
    // The message names the post-calculation event; the compiler's error text follows and is not
    // matched.
    EXPECT_EQ(recorder.last().rfind(ansi(u8"Error de ejecución en evento de post-cálculo ") + "\r\n\r\nError: ", 0), 0u);
    m->End();
}

TEST_F(Motor, OnlyNonEditableKeepsTheTypedValues) {
    modelo(907, 2024, 1,
           {{0, "Editable", 1, 4, 0, 0, "50", "RETURN 60", 1, true}, {0, "Calculado", 2, 4, 0, 0, "", "RETURN 7", 0}});
    auto m = carga(907, 2024);
    ASSERT_TRUE(m->Calculate());
    // A full calculation runs the editable field's script too, so 60 replaces the default 50.
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), 60);
    Value tecleado = Value::number(12.5);
    // Passing a value pointer to Casilla stores the value as if it had been typed.
    m->Casilla(1, &tecleado);
    // Calculate(true) leaves the editable box as typed at 12.5 while still running field 2's
    // script.
    ASSERT_TRUE(m->Calculate(true));
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), 12.5);
    EXPECT_DOUBLE_EQ(m->Casilla(2).asNumber(), 7);
    m->End();
}

TEST_F(Motor, BoxesFromScriptsAndTheTypeCheck) {
    modelo(908, 2024, 1,
           {{0, "Importe", 5, 4, 0, 0, "", "RETURN MODELO:Casilla(5, 'abc')", 0},
            {0, "Texto", 6, 1, 0, 0, "", "MODELO:Casilla(6, 'xy')\r\nRETURN MODELO:Casilla(6) + '!'", 1},
            {0, "Tipos", 7, 2, 0, 0, "",
             "RETURN MODELO:CasillaTipo(5) * 100 + MODELO:CasillaTipo(6) * 10 + MODELO:CasillaTipo(99)", 1},
            {0, "Posicion", 8, 4, 0, 0, "", "MODELO:Posicion(1, 3.5)\r\nRETURN MODELO:PosicionTipo(2)", 2}});
    auto m = carga(908, 2024);
    ASSERT_TRUE(m->Calculate());
    // The type message, nothing stored, and the box's default answered.
    ASSERT_FALSE(recorder.messages.empty());
    // Setting 'abc' into the numeric box 5 is refused with a message naming the expected type N.
    EXPECT_EQ(recorder.messages[0].text,
              ansi(u8"Error al establecer valor 'abc' en la casilla 5. Debería ser del tipo N."));
    EXPECT_EQ(m->Casilla(6).asText(), "xy!");
    // CasillaTipo answers 4 for box 5, 1 for box 6 and 0 for the unknown box 99: 4 * 100 + 1 * 10
    // + 0 = 410.
    EXPECT_DOUBLE_EQ(m->Casilla(7).asNumber(), 410);
    // Box 5 holds 3.5 because the level 2 field set position 1, which is box 5's field, after
    // level 0 had computed it.
    EXPECT_DOUBLE_EQ(m->Casilla(5).asNumber(), 3.5);
    // PosicionTipo(2) gives the type of the second field, which is text, so box 8 returns 1.
    EXPECT_DOUBLE_EQ(m->Casilla(8).asNumber(), 1);
    // An unknown box reads as 0.
    EXPECT_DOUBLE_EQ(m->Casilla(99).asNumber(), 0);
    m->End();
}

TEST_F(Motor, SourceDataOfTheRightOrigin) {
    // Fills the sample company whose invoices and withholdings the source functions below read.
    empresaDePrueba();
    modelo(909, 2024, 2, {{0, "Fact", 1, 4, 0, 0, "", "RETURN MODELO:RepBase(21, 0)", 0}});
    auto m = carga(909, 2024);
    // Model 909 is created with 2 where the invoice models use 1, and RepBase will not read
    // invoices there, which fails the calculation.
    EXPECT_FALSE(m->Calculate());
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_NE(recorder.last().find(ansi(u8"Origen de datos incorrecto, este modelo no contiene datos de facturación.")),
              std::string::npos);
    m->End();

    // Withholdings: count, base and quota by type and key.
    modelo(910, 2024, 2,
           {{0, "Num", 1, 2, 0, 0, "", "RETURN MODELO:RetPagarNum('', '')", 0},
            {0, "Base", 2, 4, 0, 0, "", "RETURN MODELO:RetPagarBase('G', '')", 0},
            {0, "Cobrar", 3, 4, 0, 0, "", "RETURN MODELO:RetCobrar('')[3]", 0}});
    // Loaded for the annual period, so the withholdings of the whole year count.
    m = carga(910, 2024, 2024, "A");
    ASSERT_TRUE(m->Calculate());
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), 2);     // two payees of type 1
    EXPECT_DOUBLE_EQ(m->Casilla(2).asNumber(), 3000);  // key G only
    // The third element of RetCobrar's array; the 15 comes from the sample data.
    EXPECT_DOUBLE_EQ(m->Casilla(3).asNumber(), 15);
    m->End();

    // Invoices of the first quarter, credit notes apart: the kind "R" still
    // sums them, "RA" holds them alone.
    modelo(911, 2024, 1,
           {{0, "R21", 1, 4, 0, 0, "", "RETURN MODELO:RepBase(21, 0, .F.)", 0},
            {0, "Abonos", 2, 4, 0, 0, "", "RETURN MODELO:GetFactData('RA', 21, 0, .F.)[1]", 0},
            {0, "Recargo", 3, 4, 0, 0, "", "RETURN MODELO:RepCuota(5.2, 0, .T.)", 0},
            {0, "ISP", 4, 4, 0, 0, "", "RETURN MODELO:AutoRepCuota(6)", 0}});
    m = carga(911, 2024, 2024, "1T");
    ASSERT_TRUE(m->Calculate());
    double r21 = m->Casilla(1).asNumber();
    // Only a lower bound is checked, since the exact base depends on the sample company's
    // invoices.
    EXPECT_GT(r21, 5483);
    EXPECT_DOUBLE_EQ(m->Casilla(2).asNumber(), 0);
    EXPECT_DOUBLE_EQ(m->Casilla(3).asNumber(), 109.20);  // E-2's and the one paid with E-6
    EXPECT_DOUBLE_EQ(m->Casilla(4).asNumber(), 210);
    m->End();
    // Marks the invoice of entry 7 as a credit note against E-1.
    db().Execute("UPDATE Facturas SET AbonaDoc = 'E-1' WHERE Asiento = 7");
    m = carga(911, 2024, 2024, "1T");
    ASSERT_TRUE(m->Calculate());
    // The R kind's base is unchanged after the marking, since it sums credit notes with the rest.
    EXPECT_DOUBLE_EQ(m->Casilla(1).asNumber(), r21);
    // The RA kind now holds the marked credit note alone: 20.
    EXPECT_DOUBLE_EQ(m->Casilla(2).asNumber(), 20);
    m->End();
}

TEST_F(Motor, CheckListsEmptyMandatoryRepeatedBoxesAndOverflows) {
    // Page 0 holds four mandatory fields, two of them lists. Page 1 repeats box 12, puts 123456 in
    // a 5-wide amount and puts -4 in an integer.
    modelo(912, 2024, 1,
           {{0, "Nombre", 0, 1, 1, 5, "", "", 0, false, true},
            {0, "Base", 0, 4, 6, 13, "", "", 0, false, true},
            {0, "Lista sin vacio", 0, 1, 19, 1, "", "", 0, false, true, "1 Si\r\n2 No"},
            {0, "Lista con vacio", 0, 1, 20, 1, "", "", 0, false, true, " Ninguno\r\nX Marcado"},
            {1, "Total", 12, 4, 1, 13, "5"},
            {1, "Total", 12, 4, 14, 13, "6"},
            {1, "Ancho", 13, 4, 27, 5, "123456"},
            {1, "Negativo", 14, 2, 32, 3, "-4"}});
    auto m = carga(912, 2024);
    ASSERT_TRUE(m->Calculate());
    // The lists start on their first value; empty them to check.
    Value vacio = Value::text("");
    m->Posicion(3, &vacio);
    m->Posicion(4, &vacio);
    // The list with a blank code is not reported once emptied, since empty is one of its values.
    // Only the second Total is named, with box 12, because the first already used that number.
    EXPECT_EQ(m->Check(),
              "Campo obligatorio sin valor: Nombre (0, 1)\r\n"
              "Campo obligatorio sin valor: Base (0, 2)\r\n"
              "Campo obligatorio sin valor: Lista sin vacio (0, 3)\r\n"
              "Campo con casilla duplicada: Total (1, 2,12)\r\n"
              "Campo con valor mayor que su longitud: Ancho (1, 3)\r\n"
              "Campo entero con valor negativo: Negativo (1, 4)\r\n");

    // The export refuses: no file and no history.
    TempDir dir;
    std::filesystem::path f = dir.path() / "B11111111.912";
    EXPECT_FALSE(m->Export(pathToAnsi(f)));
    EXPECT_FALSE(std::filesystem::exists(f));
    // No history rows exist for 912 in 1T, the period the model was loaded for.
    EXPECT_FALSE(srv.HayDatosEnModelo(912, 2024, "1T"));
    m->End();
}

TEST_F(Motor, ExportWritesTheFileAndTheHistoryOnce) {
    modelo(913, 2024, 1,
           {{0, "Nif", 0, 1, 1, 9, "", "RETURN MODELO:Nif", 0},
            {0, "Importe", 7, 4, 10, 13, "", "RETURN -1234.5", 0},
            {0, "Clave", 8, 1, 23, 2, "", "RETURN 'AB'", 0}});
    // Sets the company NIF that MODELO:Nif reads, then refreshes the config record so the script
    // sees it.
    db().Execute("UPDATE Config SET Nif = 'B12345678'");
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    TempDir dir;
    std::filesystem::path f = dir.path() / "B12345678.913";
    auto m = carga(913, 2024, 2024, "2T");
    ASSERT_TRUE(m->Calculate());
    ASSERT_TRUE(m->Export(pathToAnsi(f)));
    // Nine NIF characters, -1234.5 as N000000123450 in 13 places, and AB: 24 characters with no
    // separator.
    EXPECT_EQ(slurp(f), "B12345678N000000123450AB");
    // Only the exported file is in the folder, so no other file is left there.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"B12345678.913"});
    Rows h = db().QueryArray("SELECT Casilla, Tipo, Valor FROM ModelosHistorico WHERE Modelo = 913 AND Ejercicio = 2024 "
                             "AND Periodo = '2T' ORDER BY Casilla");
    // Only boxes 7 and 8 are kept; the NIF field has box 0 and is not stored.
    ASSERT_EQ(h.size(), 2u);
    // Amounts are stored as text with two decimals.
    EXPECT_EQ(h[0][2].asText(), "-1234.50");
    EXPECT_EQ(h[1][2].asText(), "AB");

    // Again: the question; No writes nothing.
    std::filesystem::remove(f);
    // The recorder answers the next question No.
    recorder.answers = {false};
    EXPECT_FALSE(m->Export(pathToAnsi(f)));
    EXPECT_EQ(recorder.last(), ansi(u8"Ya se ha realizado la exportación de este modelo. ¿Desea continuar?"));
    EXPECT_FALSE(std::filesystem::exists(f));

    // A file that cannot be written leaves nothing behind.
    recorder.answers = {true};
    // The folder does not exist, so the file cannot be opened for writing.
    std::filesystem::path enCarpeta = dir.path() / "no-existe" / "x.913";
    EXPECT_FALSE(m->Export(pathToAnsi(enCarpeta)));
    // Export does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-existe"));
    m->End();
}

TEST_F(Motor, ThePrintoutShowsTheVisibleFields) {
    modelo(914, 2024, 1,
           {{0, "Oculto", 1, 4, 0, 0, "5", "", 0, false, false, "", false},
            {0, "Importe", 2, 4, 0, 0, "1234.5"},
            {0, "Entero", 3, 2, 0, 0, "12345"},
            {0, "Tipo", 4, 1, 0, 0, "U", "", 0, true, false, "I Ingreso\r\nU Domiciliacion"}});
    auto m = carga(914, 2024);
    ASSERT_TRUE(m->Calculate());
    auto rep = m->Informe();
    const ReportDocument& doc = rep->layout();
    std::string todo;
    // Joins the text of every item on every page so the checks can search one string.
    for (const ReportPage& p : doc.pages)
        for (const ReportItem& i : p.items) todo += i.text + "\n";
    EXPECT_EQ(todo.find("Oculto"), std::string::npos);
    // Amounts print with dots between thousands and a comma before two decimals.
    EXPECT_NE(todo.find("1.234,50"), std::string::npos);
    // Integers print with thousands grouping and no decimals.
    EXPECT_NE(todo.find("12.345"), std::string::npos);
    // A list box prints its whole item text, code and label.
    EXPECT_NE(todo.find("U Domiciliacion"), std::string::npos);
    // The heading joins model, name, year and period; the model was loaded without a period and
    // shows 1T.
    EXPECT_NE(todo.find("Modelo 914 - Prueba - Ejercicio: 2024 - Periodo: 1T"), std::string::npos);
    m->End();
}

}  // namespace
}  // namespace tallyra::test

namespace tallyra::test {
namespace {

TEST(RunModelo, ChoicesOfTheRunDialog) {
    // modeloDeTexto reads the number before # and the version between # and the colon; an empty
    // text gives 0 for both.
    ModeloElegido m = modeloDeTexto("303#2024.00: IVA");
    EXPECT_EQ(m.modelo, 303);
    EXPECT_DOUBLE_EQ(m.version, 2024);
    m = modeloDeTexto("111#2025.5: Retenciones");
    EXPECT_DOUBLE_EQ(m.version, 2025.5);
    m = modeloDeTexto("");
    EXPECT_EQ(m.modelo, 0);
    EXPECT_DOUBLE_EQ(m.version, 0);
    // periodoDeTexto keeps the code before " - ", dropping the label and any trailing spaces.
    EXPECT_EQ(periodoDeTexto("02 - Febrero "), "02");
    EXPECT_EQ(periodoDeTexto(ansi(u8"A - Año completo")), "A");
    // The first entry of the period list is the first quarter.
    EXPECT_EQ(periodoDeTexto(periodosLiquidacion().front()), "1T");
    EXPECT_EQ(periodosLiquidacion().size(), 17u);
}

TEST(RunModelo, ListsAndTypedValuesOfTheBoxesForm) {
    std::vector<std::string> siNo = {ansi(u8"1 Sí"), "2 No"};
    struct Case {
        Value valor;
        int tipo;
        int item;
    } cases[] = {
        {Value::text("2"), 1, 2},   // the text's number names the item
        {Value::text("1"), 1, 1},
        {Value::integer(2), 2, 2},
        {Value::text("2 "), 1, 2},
        {Value::text(""), 1, 1},    // the first item begins with nothing
        {Value::text("X"), 1, 0},
        {Value::integer(0), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(valorComoTexto(c.valor));
        // seleccionLista returns the 1-based item whose code matches the value, or 0. The text and
        // integer forms of 2 pick item 2, as does "2 " with its trailing space. X and the integer
        // 0 match no item, and the empty text picks item 1.
        EXPECT_EQ(seleccionLista(siNo, c.valor, c.tipo), c.item);
    }
    std::vector<std::string> letras = {"I Ingreso", "U Domiciliacion"};
    // Letter codes match too: U is the second item.
    EXPECT_EQ(seleccionLista(letras, Value::text("U"), 1), 2);
    // valorDeSeleccion keeps the code before the first space, as a number for type 2, so "12 Doce"
    // gives 12.
    EXPECT_EQ(valorDeSeleccion("U Domiciliacion", 1, 1).asText(), "U");
    EXPECT_EQ(valorDeSeleccion("AB Primera", 0, 1).asText(), "AB");
    EXPECT_DOUBLE_EQ(valorDeSeleccion("12 Doce", 0, 2).asNumber(), 12);
    EXPECT_DOUBLE_EQ(valorTecleado("1234.5", 4).asNumber(), 1234.5);
    // An amount of length 17 gets a picture 18 wide with 2 decimals, an integer of length 8 one 8
    // wide, and text none.
    EXPECT_EQ(pictureCasilla(5, 17), SMARTPICT(18, 2));
    EXPECT_EQ(pictureCasilla(2, 8), SMARTPICT(8));
    EXPECT_EQ(pictureCasilla(1, 9), "");
    // textoCasilla shows the amount with dot thousands and comma decimals, padded to the width, so
    // it is trimmed before comparing.
    EXPECT_EQ(sqlcond::allTrim(textoCasilla(Value::number(-1234.5), 4, 13)), "-1.234,50");
    EXPECT_EQ(textoCasilla(Value::text("  ABC  "), 1, 9), "ABC");
    EXPECT_EQ(filtroExportacion(303), "Modelos exportados Aeat (*.303)|*.303");
    // The export name is the NIF, a dot and the model number, matching the filter's pattern.
    EXPECT_EQ(nombreExportacion("B12345674", 303), "B12345674.303");
}

TEST_F(Motor, EachCalculationStartsFromAnEmptyEngine) {
    // A model's pre-calculation defines a function; the next model cannot use it.
    modelo(920, 2024, 1, {{0, "Uno", 1, 4, 0, 0, "", "RETURN Ayuda920()", 0}}, "A",
           "RETURN nil\r\nFUNCTION Ayuda920()\r\nRETURN 920");
    // Model 921 has no pre-calculation of its own.
    modelo(921, 2024, 1, {{0, "Dos", 1, 4, 0, 0, "", "RETURN Ayuda920()", 0}});
    auto a = carga(920, 2024);
    ASSERT_TRUE(a->Calculate());
    EXPECT_DOUBLE_EQ(a->Casilla(1).asNumber(), 920);
    auto b = carga(921, 2024);
    // Ayuda920 is unknown to 921's calculation, even while model 920 is still loaded.
    EXPECT_FALSE(b->Calculate());
    a->End();
    b->End();
}

TEST_F(Motor, FieldScriptsRunUnderTheTaxModelProfile) {
    // No file writing and no environment for scripts that come in model files.
    TempDir dir;
    std::string fuera = pathToAnsi(dir.path() / "escrito.txt");
    modelo(922, 2024, 1,
           {{0, "Escribe", 1, 4, 0, 0, "", "MemoWrit('" + fuera + "', 'x')\r\nRETURN 1", 0},
            {0, "Entorno", 2, 1, 0, 0, "", "RETURN GetEnv('HOME')", 1}});
    auto m = carga(922, 2024);
    // The MemoWrit call fails the calculation, and the file is not created.
    EXPECT_FALSE(m->Calculate());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escrito.txt"));
    m->End();
    // GetEnv alone, at level 0, also fails a model that writes no file.
    modelo(923, 2024, 1, {{0, "Entorno", 2, 1, 0, 0, "", "RETURN GetEnv('HOME')", 0}});
    m = carga(923, 2024);
    EXPECT_FALSE(m->Calculate());
    m->End();
}

TEST_F(Motor, AModelScriptThatLoopsIsStoppedByTheTimeBoundOrByCancelar) {
    // 0.1 seconds becomes the 100 ms bound that each loaded model carries in Limite.maximo.
    ASSERT_TRUE(ProgramSettings().setTiempoMaximoScripts(0.1));
    const std::string bucle = "DO WHILE .T.\r\nENDDO\r\n";
    struct Caso {
        const char* que;
        std::string pre, campo, post;
    };
    const Caso casos[] = {
        {"pre-calculation", bucle, "RETURN 1", ""},
        {"a field", "", bucle + "RETURN 1", ""},
        {"post-calculation", "", "RETURN 1", bucle},
    };
    int numero = 930;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        modelo(numero, 2024, 1, {{0, "Uno", 1, 4, 0, 0, "", c.campo, 0}}, "Bucle", c.pre, c.post);
        auto m = carga(numero, 2024);
        EXPECT_EQ(m->Limite.maximo, std::chrono::milliseconds(100));
        // Clears earlier messages so that exactly one message from this calculation is counted.
        recorder.messages.clear();
        EXPECT_FALSE(m->Calculate());
        ASSERT_EQ(recorder.messages.size(), 1u);
        // The message names the model's number and name and gives the bound in seconds with a
        // decimal comma.
        EXPECT_EQ(recorder.last(), ansi(u8"El cálculo del modelo ") + std::to_string(numero) +
                                       ansi(u8" (Bucle) superó el tiempo máximo de ejecución de los scripts "
                                            u8"(0,1 segundos) y se ha detenido"));
        m->End();
        ++numero;
    }
    // "Cancelar" stops the calculation without a bound.
    int preguntas = 0;
    modelo(936, 2024, 1, {{0, "Uno", 1, 4, 0, 0, "", bucle + "RETURN 1", 0}}, "Sin fin");
    auto m = carga(936, 2024);
    // A zero maximum leaves no time bound, so only cancelado can stop the loop.
    m->Limite.maximo = std::chrono::milliseconds(0);
    // cancelado answers true from its sixth call on, so the loop stops after a few polls.
    m->Limite.cancelado = [&preguntas] { return ++preguntas > 5; };
    recorder.messages.clear();
    EXPECT_FALSE(m->Calculate());
    EXPECT_EQ(recorder.last(),
              ansi(u8"El cálculo del modelo 936 (Sin fin) se ha detenido a petición del usuario"));
    m->End();
}

TEST_F(Motor, AModelScriptWhoseCompileOutlastsTheBoundIsStopped) {
    // Thousands of lines that take far longer to preprocess and compile than
    // the bound, in each place a model holds a script.
    std::string largo;
    // Each line is n := 0 followed by 40 additions, 198 bytes with its CRLF, so 3000 lines make
    // 594,000 bytes, under the 1 MB limit tested last.
    for (int i = 0; i < 3000; ++i) {
        largo += "n := 0";
        for (int k = 0; k < 40; ++k) largo += " + " + std::to_string(k);
        largo += "\r\n";
    }
    struct Caso {
        const char* que;
        std::string pre, campo, post;
    };
    const Caso casos[] = {
        {"pre-calculation", "LOCAL n\r\n" + largo, "RETURN 1", ""},
        {"a field", "", "LOCAL n\r\n" + largo + "RETURN 1", ""},
        {"post-calculation", "", "RETURN 1", "LOCAL n\r\n" + largo},
    };
    int numero = 940;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        modelo(numero, 2024, 1, {{0, "Uno", 1, 4, 0, 0, "", c.campo, 0}}, "Largo", c.pre, c.post);
        auto m = carga(numero, 2024);
        // A 1 ms bound that compiling this script exceeds.
        m->Limite.maximo = std::chrono::milliseconds(1);
        recorder.messages.clear();
        EXPECT_FALSE(m->Calculate());
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.last(), ansi(u8"El cálculo del modelo ") + std::to_string(numero) +
                                       ansi(u8" (Largo) superó el tiempo máximo de ejecución de los scripts "
                                            u8"(0,001 segundos) y se ha detenido"));
        // "Cancelar" stops it too.
        m->Limite.maximo = std::chrono::milliseconds(0);
        // A cancelado that always answers true stops the same model on its next calculation.
        m->Limite.cancelado = [] { return true; };
        recorder.messages.clear();
        EXPECT_FALSE(m->Calculate());
        EXPECT_EQ(recorder.last(), ansi(u8"El cálculo del modelo ") + std::to_string(numero) +
                                       ansi(u8" (Largo) se ha detenido a petición del usuario"));
        // Without a bound it calculates.
        m->Limite = {};
        EXPECT_TRUE(m->Calculate()) << recorder.last();
        m->End();
        ++numero;
    }
    // The validation rules' compile is bound too.
    modelo(950, 2024, 1, {{0, "Uno", 1, 4, 0, 0, "", "RETURN 1", 0}}, "Largo",
           "LOCAL n\r\n" + largo + "RETURN NIL\r\nFUNCTION Validar()\r\nRETURN {'mal'}");
    auto m = carga(950, 2024);
    m->Limite.maximo = std::chrono::milliseconds(1);
    // Check returns the bound message as its only line, ending in CRLF.
    EXPECT_EQ(m->Check(), ansi(u8"El cálculo del modelo 950 (Largo) superó el tiempo máximo de ejecución de los "
                               u8"scripts (0,001 segundos) y se ha detenido\r\n"));
    m->Limite = {};
    // With the bound reset, Check lists the single entry Validar returns.
    EXPECT_EQ(m->Check(), "mal\r\n");
    m->End();
}

TEST_F(Motor, ACalculationHasTheProgramsValuesAndItsIncludesWarnings) {
    // An include saved in UTF-8 with a character the program's text lacks.
    std::ofstream(ansiToPath(srv.cScriptDir()) / "griego.ch", std::ios::binary) << "#define OMEGA \"\xCE\xA9\"\r\n";
    xbase::Settings& set = scripting::programScripts().engine().settings();
    // Copies the engine settings so they can be compared and restored at the end.
    const xbase::Settings inicio = set;
    set.decimals = 4;  // as a user process may have left it
    modelo(960, 2024, 1,
           {{0, "Fecha", 1, 1, 0, 0, "",
             "#include \"griego.ch\"\r\nRETURN DToC(0d20240305) + ' ' + AllTrim(Str(1/3)) + ' ' + OMEGA", 0}},
           "Valores", "SET DECIMALS TO 3\r\nSET EPOCH TO 2000");
    auto m = carga(960, 2024);
    recorder.messages.clear();
    ASSERT_TRUE(m->Calculate()) << recorder.last();
    // The field sees the start-up date form and the decimals its pre-calculation set.
    EXPECT_EQ(m->Casilla(1).asText(), "05-03-2024 0.333 ?");
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The UTF-8 include yields one warning, not an error, and the calculation still succeeds.
    EXPECT_EQ(recorder.messages[0].kind, "warning");
    EXPECT_NE(recorder.last().find(ansi(u8"El fichero griego.ch está escrito en UTF-8")), std::string::npos)
        << recorder.last();
    // The program's values are back.
    EXPECT_EQ(set.decimals, 4);
    // The epoch is also back to its value from before the calculation.
    EXPECT_EQ(set.date.epoch, inicio.date.epoch);
    // Restores the settings so later tests start from the same values.
    set = inicio;
    m->End();
}

TEST_F(Motor, AScriptPastTheBoundIsNotCalculated) {
    // As a table import may bring it; the editor and model files refuse it before.
    const std::string grande = "x := 1\r\n" + std::string(std::size_t{1} << 20, '*') + "\r\n";
    struct Caso {
        const char* que;
        std::string pre, campo, post;
    };
    const Caso casos[] = {
        {"pre-calculation", grande, "RETURN 1", ""},
        {"a field", "", grande + "RETURN 1", ""},
        {"post-calculation", "", "RETURN 1", grande},
    };
    int numero = 970;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        modelo(numero, 2024, 1, {{0, "Uno", 1, 4, 0, 0, "", c.campo, 0}}, "Grande", c.pre, c.post);
        auto m = carga(numero, 2024);
        recorder.messages.clear();
        // The oversized script fails the calculation wherever it sits, with a message naming the
        // model's number and name.
        EXPECT_FALSE(m->Calculate());
        EXPECT_EQ(recorder.last(), ansi(u8"El script del modelo ") + std::to_string(numero) +
                                       ansi(u8" (Grande) ocupa más de 1 MB: no se admite"));
        m->End();
        ++numero;
    }
}

}  // namespace
}  // namespace tallyra::test
