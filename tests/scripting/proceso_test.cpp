// User processes as the user-processes page runs them: a process that
// creates a third party, posts an entry and an invoice and reads a balance
// by reference leaves its rows in the company file with balances that agree;
// a text without FUNCTION runs as ProcMain; the console; a stop request;
// compiling only what changed; one process at a time; the shortcut entries
// of the settings file; the printed width of a process.
#include <gtest/gtest.h>

#include "conta_fixture.h"
#include "core/text.h"
#include "framework/ini.h"
#include "scripting/atajos.h"
#include "test_support/tempdir.h"

namespace tallyra::scripting::test {
namespace {

// NuevoTercero is called twice: the first call hands back a blank third party by reference, and
// the second saves it once filled. The entry balances 150 debit against 100 + 50 credit. The
// invoice is a base of 200 plus 42 of tax, paid as 242. The script returns the entry number, the
// invoice's entry number and the third party's code.
const char* kAlta = R"(FUNCTION Alta()
LOCAL oTer, oAsi, oDs, oFac, cMsg := "", nDebe := 0, nHaber := 0, nSaldo
LOCAL cIva := "", cRec := "", lDed := .F., cAuto := "", nFPago
// The third party: a blank record, filled and saved.
oConta:NuevoTercero(@oTer)
oTer:Nombre := "Talleres Prueba, S.L."
oTer:Cif := "B11111111"
oTer:Cliente := .T.
oTer:CuentaCliente := "4300000050"
IF !oConta:NuevoTercero(@oTer)
   RETURN "tercero"
ENDIF
oConta:NuevaCuenta("4300000050", oTer:Nombre)
IF !oConta:ExisteCuenta("7000000000")
   oConta:NuevaCuenta("7000000000", "Ventas de mercaderias")
ENDIF
oConta:GetIvaCuentas(1, @cIva, @cRec, @lDed, @cAuto)
IF !oConta:ExisteCuenta(cIva)
   oConta:NuevaCuenta(cIva, "H.P. IVA repercutido")
ENDIF
// A three-line entry: two lines on its array, one through its data set.
oAsi := oConta:NuevoAsiento()
oAsi:dFecha := 0d20240310
AAdd(oAsi:aApuntes, {"5720000001", "Cobro a cuenta", "D", 150, 0, "", 0, .F., 0, CToD(""), CToD(""), 0, 0, ""})
AAdd(oAsi:aApuntes, {"4300000050", "Cobro a cuenta", "H", 100, 0, "", 0, .F., 0, CToD(""), CToD(""), 0, 0, ""})
oDs := oAsi:oDataset
oDs:Append()
oDs:CUENTA := "7000000000"
oDs:DESCRIP := "Cobro a cuenta"
oDs:TIPO := "H"
oDs:IMPORTE := 50
IF oAsi:NumLineas() != 3 .OR. !oAsi:ValidaAsiento(@cMsg) .OR. !oAsi:GrabaAsiento()
   RETURN "asiento " + cMsg + oAsi:cError
ENDIF
// An issued invoice of 200 + 21 % to be paid in one instalment.
nFPago := Val(oConta:ArrayFormasDePago()[1])
oFac := oConta:NuevaFactura()
oFac:cTipo := "R"
oFac:cDocum := "A-2024-1"
oFac:nSujeto := oTer:Codigo
oFac:cCtaSujeto := "4300000050"
oFac:dFecha := 0d20240315
oFac:cConcepto := "Factura A-2024-1"
oFac:nCodIva1 := 1
oFac:nBase1 := 200
oFac:nIva1 := 42
oFac:cTrasCta1 := "7000000000"
oFac:nTrasImp1 := 200
oFac:nFPagoID := nFPago
oFac:nPago1 := 242
oFac:dVto1 := 0d20240415
IF !oFac:ValidaFactura(@cMsg) .OR. !oFac:GrabarFactura()
   RETURN "factura " + cMsg + oFac:cError
ENDIF
nSaldo := oConta:GetSaldoCuenta("4300000050", 0, 12, @nDebe, @nHaber)
? nSaldo, nDebe, nHaber
RETURN {oAsi:nAsiento, oFac:nAsiento, oTer:Codigo}
)";

TEST_F(ContaTest, AProcessCreatesAThirdPartyPostsAnEntryAndAnInvoiceAndReadsTheBalance) {
    auto r = run(kAlta);
    // GetError is shown only when the run did not end normally.
    ASSERT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    ASSERT_TRUE(r.valor.isArray()) << r.valor.asText();
    const std::int64_t asiento = r.valor.items()[0].asInteger(), factura = r.valor.items()[1].asInteger(),
                       tercero = r.valor.items()[2].asInteger();
    // Account 4300000050 gets 242 debit from the invoice and 100 credit from the entry, so the
    // script prints a balance of 142 with debit 242 and credit 100.
    EXPECT_EQ(scripts.console.text, "142.00 242.00 100.00\r\n");

    EXPECT_EQ(entero("SELECT COUNT(*) FROM Terceros WHERE Codigo = ? AND Cif = 'B11111111' AND "
                     "CuentaCliente = '4300000050'",
                     {Value::integer(tercero)}),
              1);
    // lineas gives each line of an entry as side, account and amount, in line order.
    EXPECT_EQ(lineas(asiento), (std::vector<std::string>{"D 5720000001 150.00", "H 4300000050 100.00",
                                                          "H 7000000000 50.00"}));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Facturas WHERE Asiento = ? AND NumDoc = 'A-2024-1' AND Sujeto = ?",
                     {Value::integer(factura), Value::integer(tercero)}),
              1);
    // The invoice posts three lines: the customer for 242, sales for 200 and tax for 42.
    EXPECT_EQ(lineas(factura).size(), 3u);
    // What the script read, the balances table and the lines agree to the cent.
    EXPECT_EQ(saldo("4300000050"), 142.0);
    EXPECT_EQ(saldoLineas("4300000050"), 142.0);
    EXPECT_EQ(saldo("7000000000"), saldoLineas("7000000000"));
    // Sales get 50 credit from the entry and 200 credit from the invoice; the balance is debit
    // minus credit, so it is -250.
    EXPECT_EQ(saldo("7000000000"), -250.0);
}

// Runs each text on the shared test runtime and console. ui records interaction with the user,
// such as the beeps counted in OneProcessAtATime.
class Procesos : public ::testing::Test {
protected:
    ProcesoUsuario::Resultado run(const std::string& text) { return proceso.ejecuta(text, nullptr, &scripts.console); }
    TestScripts scripts;
    ProcesoUsuario proceso{scripts.runtime, "."};
    ScopedRecordingInteraction ui;
};

TEST_F(Procesos, TextWithoutFunctionRunsAsProcMainAndTheConsoleShowsWhatItWrites) {
    auto r = run("? \"Hola\"");
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::Terminado);
    EXPECT_TRUE(r.envuelto);
    // A wrapped text gets each line indented with a tab and ends with RETURN NIL.
    EXPECT_EQ(r.texto, "FUNCTION ProcMain()\r\n\t? \"Hola\"\r\nRETURN NIL");
    EXPECT_EQ(scripts.console.text, "Hola\r\n");

    scripts.console.clear();
    run("?? \"a\"\r\n?? \"b\"");
    EXPECT_EQ(scripts.console.text, "ab");
    // SCROLL() clears the console, so only what is written after it remains.
    run("? \"borrado\"\r\nSCROLL()\r\n? \"y\"");
    EXPECT_EQ(scripts.console.text, "y\r\n");

    // Written with PROCEDURE only: not wrapped again.
    scripts.console.clear();
    r = run("PROCEDURE Main()\r\n? \"p\"\r\nRETURN");
    EXPECT_FALSE(r.envuelto);
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().GetError();
    EXPECT_EQ(scripts.console.text, "p\r\n");
    // "functional" inside a comment does not count as the keyword, while a lower-case "function"
    // does.
    EXPECT_TRUE(ProcesoUsuario::necesitaEnvolver("x := 1 // functional"));
    EXPECT_FALSE(ProcesoUsuario::necesitaEnvolver("function Uno()\r\nreturn 1"));
}

// ganchoNormal turns the callback into the per-statement hook. The second call asks for a stop,
// the endless loop ends as Abortado, and calls stays at 2, so the hook runs no more after the
// stop.
TEST_F(Procesos, AStopRequestEndsTheRunAsAbortedBetweenStatements) {
    int calls = 0;
    auto hook = proceso.ganchoNormal([&] {
        if (++calls == 2) proceso.pideParada();
    });
    auto r = proceso.ejecuta("n := 0\r\nDO WHILE .T.\r\n   n++\r\nENDDO", nullptr, &scripts.console, hook);
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::Abortado);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(proceso.trabajando());
    EXPECT_FALSE(ProcesoUsuario::hayProcesoEnCurso());
    // The next run starts without the old request.
    EXPECT_EQ(run("? 1").fin, ProcesoUsuario::Fin::Terminado);
}

TEST_F(Procesos, HostileProcessesEndInARunTimeErrorAndTheProgramLives) {
    struct Caso {
        const char* que;
        std::string texto;
        const char* error;  // the start of the run-time error shown
    };
    // Builds an array nested 30000 levels deep, each level a one-element array holding the one
    // before. hNido does the same with hashes under key 'k'.
    const std::string nido = "a := {}\r\nFOR i := 1 TO 30000\r\n   a := {a}\r\nNEXT\r\n";
    const std::string hNido = "h := {=>}\r\nFOR i := 1 TO 30000\r\n   h := {'k' => h}\r\nNEXT\r\n";
    const std::vector<Caso> casos = {
        {"a macro that names itself", "PUBLIC cM := \"&(cM)\"\r\n? &cM", "Error BASE/1450"},
        {"Str of a huge width", "? Str(1, 10^10)", "Error BASE/1234"},
        {"Str of huge decimals", "? Str(1, 10, 10^10)", "Error BASE/1234"},
        {"a huge StrTran", "c := Replicate('a', 10^6)\r\n? Len(StrTran(c, 'a', Replicate('b', 1000)))", "Error BASE/1234"},
        {"a text doubling", "c := 'ab'\r\nDO WHILE .T.\r\n   c := c + c\r\nENDDO", "Error BASE/1081"},
        {"hb_ValToExp of a deep array", (nido + "? Len(hb_ValToExp(a))"), "Error BASE/1450"},
        {"hb_jsonEncode of a deep array", (nido + "? Len(hb_jsonEncode(a))"), "Error BASE/1450"},
        {"hb_jsonEncode of a deep hash", (hNido + "? Len(hb_jsonEncode(h))"), "Error BASE/1450"},
        {"AClone of a deep array", (nido + "? Len(AClone(a))"), "Error BASE/1450"},
    };
    // Each hostile text must end in a run-time error whose message starts with its code. Straight
    // after it, a trivial run must still answer 2.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        auto r = run(c.texto);
        EXPECT_EQ(r.fin, ProcesoUsuario::Fin::ErrorEjecucion) << proceso.oScript().GetError();
        EXPECT_EQ(proceso.oScript().cError.rfind(c.error, 0), 0u) << proceso.oScript().cError;
        // The engine runs the next process as before.
        EXPECT_EQ(run("RETURN 1 + 1").valor.asNumber(), 2);
    }
    // A value nested a million deep is built and freed (one level at a time).
    for (const char* anida : {"a := {a}", "a := {'k' => a}"}) {
        SCOPED_TRACE(anida);
        auto hondo = run(std::string("a := {}\r\nFOR i := 1 TO 1000000\r\n   ") + anida +
                         "\r\nNEXT\r\na := NIL\r\nRETURN 1");
        EXPECT_EQ(hondo.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().cError;
        EXPECT_EQ(hondo.valor.asNumber(), 1);
    }
    // Type of a text that names itself: the innermost Type fails ("U") and
    // every outer one answers a text.
    auto r = run("PUBLIC cM := \"Type(cM)\"\r\nRETURN Type(cM)");
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::Terminado) << proceso.oScript().cError;
    EXPECT_EQ(r.valor.asText(), "C");
}

TEST_F(Procesos, TheStopButtonEndsALongStatement) {
    int calls = 0;
    auto hook = proceso.ganchoNormal([&] {
        if (++calls == 2) proceso.pideParada();
    });
    {
        // One statement that calls a block four million times.
        auto r = proceso.ejecuta("PUBLIC nVisto := 0\r\nAEval(Array(4000000), {|x, i| nVisto := i})", nullptr,
                                 &scripts.console, hook);
        EXPECT_EQ(r.fin, ProcesoUsuario::Fin::Abortado);
        // The public is looked up by its upper-case name. A value strictly between 0 and 4000000
        // shows the loop stopped partway.
        const Value* visto = scripts.runtime.engine().variable("NVISTO");
        ASSERT_NE(visto, nullptr);
        EXPECT_GT(visto->asNumber(), 0);
        EXPECT_LT(visto->asNumber(), 4000000);
        EXPECT_FALSE(proceso.trabajando());
    }
}

TEST_F(Procesos, OnlyAChangedTextOrOneThatFailedOrWasReplacedIsCompiledAgain) {
    const std::string text = "FUNCTION Uno()\r\nRETURN 1\r\n";
    ASSERT_EQ(run(text).fin, ProcesoUsuario::Fin::Terminado);
    // The runtime's generation counter changes with every compile. An unchanged text runs again
    // without compiling, so the counter stays the same.
    std::uint64_t g = scripts.runtime.generation;
    EXPECT_FALSE(proceso.necesitaCompilar(text));
    EXPECT_EQ(run(text).valor.asInteger(), 1);
    EXPECT_EQ(scripts.runtime.generation, g);

    // Another engine object compiling (or resetting) the shared tables.
    TScript other(scripts.runtime);
    // Another TScript compiling on the same runtime changes the shared tables, so this process
    // must compile again. Running still gives 1, its own Uno.
    other.Compile("FUNCTION Uno()\r\nRETURN 2\r\n");
    EXPECT_TRUE(proceso.necesitaCompilar(text));
    EXPECT_EQ(run(text).valor.asInteger(), 1);

    // An unchanged text that failed to compile is compiled (and refused) every time.
    const std::string bad = "FUNCTION Mal()\r\nIF .T.\r\nRETURN 1\r\n";
    EXPECT_EQ(run(bad).fin, ProcesoUsuario::Fin::ErrorCompilacion);
    g = scripts.runtime.generation;
    // A text that failed is compiled again even when unchanged, so the counter moves and the same
    // error comes back.
    EXPECT_EQ(run(bad).fin, ProcesoUsuario::Fin::ErrorCompilacion);
    EXPECT_GT(scripts.runtime.generation, g);
    EXPECT_EQ(proceso.oScript().cError, "IF-ENDIF unbalanced structures");
}

TEST_F(Procesos, OneProcessAtATime) {
    ProcesoUsuario otro(scripts.runtime, ".");
    ProcesoUsuario::Fin dentro = ProcesoUsuario::Fin::Terminado;
    // Inside the first process's hook, the second process tries to run; the check on dentro makes
    // that attempt happen once. It is refused as Ocupado with one beep, and only the first
    // process's output reaches the console.
    auto hook = [&](TScrLin&, int) {
        if (dentro == ProcesoUsuario::Fin::Terminado) dentro = otro.ejecuta("? 2", nullptr, &scripts.console).fin;
        return true;
    };
    auto r = proceso.ejecuta("? 1", nullptr, &scripts.console, hook);
    EXPECT_EQ(r.fin, ProcesoUsuario::Fin::Terminado);
    EXPECT_EQ(dentro, ProcesoUsuario::Fin::Ocupado);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(scripts.console.text, "1\r\n");
}

// Each entry is "caption#|#file" with an optional "#|#flag". Entries are read in numeric key order
// (1, 2, 10), an entry without the separator is dropped, and a missing flag reads as false.
TEST(Atajos, EntriesAreReadInKeyOrderAndRewrittenInThreeParts) {
    TempDir dir;
    TIni ini(dir.path() / "usuario.ini");
    ASSERT_TRUE(ini.writeText("Atajos Script", "2", "Dos#|#/p/dos.prg#|#.T."));
    ASSERT_TRUE(ini.writeText("Atajos Script", "10", "Diez#|#/p/diez.hrb"));
    ASSERT_TRUE(ini.writeText("Atajos Script", "1", "Uno#|#/p/uno.prg"));
    ASSERT_TRUE(ini.writeText("Atajos Script", "3", "sin separador"));
    std::vector<UserProc> a = leeAtajos(ini);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].caption, "Uno");
    EXPECT_FALSE(a[0].runAtOnce);
    EXPECT_EQ(a[1].caption, "Dos");
    EXPECT_TRUE(a[1].runAtOnce);
    EXPECT_EQ(a[2].file, "/p/diez.hrb");

    // Adding keeps the others' flags; the section comes back numbered from 1.
    ASSERT_TRUE(anadeAtajo(ini, "/q/Resumen.prg"));
    auto e = ini.entries("Atajos Script");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], (std::pair<std::string, std::string>{"1", "Uno#|#/p/uno.prg#|#.F."}));
    EXPECT_EQ(e[1], (std::pair<std::string, std::string>{"2", "Dos#|#/p/dos.prg#|#.T."}));
    EXPECT_EQ(e[2], (std::pair<std::string, std::string>{"3", "Diez#|#/p/diez.hrb#|#.F."}));
    EXPECT_EQ(e[3], (std::pair<std::string, std::string>{"4", "Resumen.prg#|#/q/Resumen.prg#|#.F."}));

    // A caption holding the separator would break the entry: refused, file unchanged.
    std::vector<UserProc> mal = leeAtajos(ini);
    mal.push_back({"a#|#b", "/p/x.prg", false});
    // A caption holding the separator makes escribeAtajos refuse, and nothing is written.
    // atajoValido also refuses an empty caption.
    EXPECT_FALSE(escribeAtajos(ini, mal));
    EXPECT_EQ(ini.entries("Atajos Script").size(), 4u);
    EXPECT_FALSE(atajoValido({"", "/p/x.prg", false}));
}

TEST(Atajos, AnEntryWithoutCaptionTakesItsFilesNameAndSavingGoesOn) {
    TempDir dir;
    TIni ini(dir.path() / "usuario.ini");
    // An empty or blank caption is replaced by the file's name, and an entry with no file is
    // dropped, so three entries read as two.
    ASSERT_TRUE(ini.writeText("Atajos Script", "1", "#|#/p/Cierre.prg#|#.T."));
    ASSERT_TRUE(ini.writeText("Atajos Script", "2", "  #|#/p/otro.hrb"));
    ASSERT_TRUE(ini.writeText("Atajos Script", "3", "Sin fichero#|#"));
    std::vector<UserProc> a = leeAtajos(ini);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].caption, "Cierre.prg");
    EXPECT_TRUE(a[0].runAtOnce);
    EXPECT_EQ(a[1].caption, "otro.hrb");
    ASSERT_TRUE(anadeAtajo(ini, "/q/Resumen.prg"));
    auto e = ini.entries("Atajos Script");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].second, "Cierre.prg#|#/p/Cierre.prg#|#.T.");
    EXPECT_EQ(e[2].second, "Resumen.prg#|#/q/Resumen.prg#|#.F.");
}

TEST(Impresion, WidthAndLinesOfAPrintedProcess) {
    std::string l120(120, 'x');
    // With a longest line of 120 characters the width is 150; a single line of 100 gives 100.
    EXPECT_EQ(anchoImpresion("corta\r\n" + l120 + "\r\nfin"), 150);
    EXPECT_EQ(lineasImpresion("corta\r\n" + l120 + "\r\nfin", 150), (std::vector<std::string>{"corta", l120, "fin"}));
    EXPECT_EQ(anchoImpresion(std::string(100, 'y')), 100);
    // Tabs every 5 columns; a long line wraps at a blank.
    EXPECT_EQ(lineasImpresion("\tIF x\r\n", 100), (std::vector<std::string>{"     IF x"}));
    std::string words;
    // 30 words of 8 characters make 240 characters. At width 100 they wrap into 3 lines, each at
    // most 100 long, broken at a blank that is not kept at the line's end.
    for (int i = 0; i < 30; ++i) words += "palabra ";
    auto lines = lineasImpresion(words, 100);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LE(lines[0].size(), 100u);
    EXPECT_EQ(lines[0].substr(0, 8), "palabra ");
    EXPECT_NE(lines[0].back(), ' ');
}

}  // namespace
}  // namespace tallyra::scripting::test
