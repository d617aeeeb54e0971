// The automation rules of bank movements on a real company file: the
// matcher over the reader's movement (a table of rules, priorities), the
// merge fields and the direct rule's entry both ways, what a script's
// outcome leaves on the movement (a bank line short, NIL, LogError, a
// compile error, a function of another rule's script), the manual result
// checked against the bank, posting the first movement and the balance
// after it, and the sample payment script reconciling a supplier's line
// with the bank's charges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "banks/importacion.h"
#include "banks/mantreglas.h"
#include "banks/norma43.h"
#include "banks/movimientos_fixture.h"
#include "banks/norma43_fixture.h"
#include "banks/reglas.h"
#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "scripting/scrconta.h"
#include "scripting/tscript.h"
#include "services/maestros_fixture.h"
#include "shell/settings.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

// A direct rule on common concept 02 by default; for money out the bank takes the place of
// contraHaber on the credit line, keeping descripHaber, and for money in it replaces contraDebe on
// the debit line, keeping descripDebe, as TheDirectRulesEntryAndItsMirrorForMoneyIn shows.
ReglaBancaria directa(const char* alias, std::int64_t prioridad, const char* cpto = "02") {
    ReglaBancaria r;
    r.alias = alias;
    r.prioridad = prioridad;
    r.cptoComun = cpto;
    r.contraDebe = "6280000000";
    r.contraHaber = "7590000000";
    r.descripDebe = "Recibo <DOCUMENTO>";
    r.descripHaber = "<CONCEPTO1[1]> <REFERENCIA2>";
    return r;
}

// Priority 10 and Tipo 2; the direct rule's accounts and descriptions stay in the struct but the
// script builds the entry.
ReglaBancaria script(const char* alias, const std::string& texto) {
    ReglaBancaria r = directa(alias, 10);
    r.tipo = 2;
    r.script = texto;
    return r;
}

TEST(ReglasBancarias, TheMatcherOnTheReadersMovement) {
    // The movement is money out of 123.45 with concept 02, bank concept 017, entity 2100, branch
    // 0418, account 0200051332, document 1234, reference 1 5678, reference 2 "FACTURA 2024-17",
    // concept 1 "RECIBO LUZ MARZO" and concept 2 "ELECTRICA SUR SA", as the cases and merge fields
    // below show.
    const DataSet::Row m = movimientoLuz();
    struct Caso {
        const char* que;
        std::function<void(ReglaBancaria&)> cambia;
        bool toma;
    };
    // Operacion 2 takes money in only and 3 money out only; reference 1 < 5678 fails because the
    // reference equals 5678; kTextoIgual is case sensitive, while kComienzaPor and kContiene
    // ignore case and the blanks around the rule's text, as " recibo" shows.
    const std::vector<Caso> casos = {
        {"common concept 02", [](ReglaBancaria&) {}, true},
        {"common concept 03", [](ReglaBancaria& r) { r.cptoComun = "03"; }, false},
        {"empty common concept", [](ReglaBancaria& r) { r.cptoComun = ""; }, false},
        {"money in only", [](ReglaBancaria& r) { r.operacion = 2; }, false},
        {"money out only", [](ReglaBancaria& r) { r.operacion = 3; }, true},
        {"amount > 123.45", [](ReglaBancaria& r) { r.importeOp = kMayor, r.importe = 123.45; }, false},
        {"amount = 123.45", [](ReglaBancaria& r) { r.importeOp = kIgual, r.importe = 123.45; }, true},
        {"amount < 123.46", [](ReglaBancaria& r) { r.importeOp = kMenor, r.importe = 123.46; }, true},
        // Whole cents: a stored 123.449999 is the movement's amount.
        {"amount = 123.449999", [](ReglaBancaria& r) { r.importeOp = kIgual, r.importe = 123.449999; }, true},
        {"bank concept 017", [](ReglaBancaria& r) { r.cptoPropio = "017"; }, true},
        {"bank concept 018", [](ReglaBancaria& r) { r.cptoPropio = "018"; }, false},
        {"entity and branch", [](ReglaBancaria& r) { r.entidad = "2100", r.oficina = "0418"; }, true},
        {"another account", [](ReglaBancaria& r) { r.cuenta = "0200051333"; }, false},
        {"document = 1234", [](ReglaBancaria& r) { r.documentoOp = kIgual, r.documento = 1234; }, true},
        {"reference 1 < 5678", [](ReglaBancaria& r) { r.referencia1Op = kMenor, r.referencia1 = 5678; }, false},
        {"reference 2 equal", [](ReglaBancaria& r) { r.referencia2Op = kTextoIgual, r.referencia2 = "FACTURA 2024-17"; }, true},
        {"reference 2 equal, other case", [](ReglaBancaria& r) { r.referencia2Op = kTextoIgual, r.referencia2 = "factura 2024-17"; }, false},
        {"concept 1 begins with recibo", [](ReglaBancaria& r) { r.comentario1Op = kComienzaPor, r.comentario1 = " recibo"; }, true},
        {"concept 1 contains luz", [](ReglaBancaria& r) { r.comentario1Op = kContiene, r.comentario1 = "luz"; }, true},
        {"concept 1 contains agua", [](ReglaBancaria& r) { r.comentario1Op = kContiene, r.comentario1 = "agua"; }, false},
        {"concept 1 equal, its line end aside", [](ReglaBancaria& r) { r.comentario1Op = kTextoIgual, r.comentario1 = "RECIBO LUZ MARZO"; }, true},
        {"concept 2 begins with electrica", [](ReglaBancaria& r) { r.comentario2Op = kComienzaPor, r.comentario2 = "el"; }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ReglaBancaria r = directa("R", 1);
        c.cambia(r);
        // Each case starts from a fresh rule that matches, so only the one change decides.
        EXPECT_EQ(cumpleRegla(r, m), c.toma);
    }
    // A movement without a common concept passes every rule's concept test but an empty one's only... both.
    DataSet::Row sinConcepto = m;
    // Fields are indexed from 1 in mov, hence the − 1 on the row.
    sinConcepto[mov::CPTOCOMUN - 1] = Value::text("");
    EXPECT_TRUE(cumpleRegla(directa("R", 1, ""), sinConcepto));
    EXPECT_TRUE(cumpleRegla(directa("R", 1, "02"), sinConcepto));
    // The case-blind comparison holds for accented letters too, once both texts are in the
    // program's ANSI encoding.
    EXPECT_TRUE(pruebaTexto(kContiene, ansi(u8"CAFÉ DEL MES"), ansi(u8" café ")));
}

TEST(ReglasBancarias, MergeFieldsAndTheDirectRuleBothWays) {
    DataSet::Row m = movimientoLuz();
    EXPECT_EQ(BCOCOMBINA("Recibo <DOCUMENTO>", m), "Recibo 1234");
    EXPECT_EQ(BCOCOMBINA("<CONCEPTO1[1]> <REFERENCIA2>", m), "RECIBO LUZ MARZO FACTURA 2024-17");
    // The movement's concept 1 has no second line, so <CONCEPTO1[2]> merges to nothing and the
    // brackets stay empty.
    EXPECT_EQ(BCOCOMBINA("<CPTO_COMUN>/<CPTO_BANCO> <ENTIDAD>-<OFICINA>-<CUENTA> <REFERENCIA1> [<CONCEPTO1[2]>]", m),
              "02/017 2100-0418-0200051332 5678 []");
    // Fields are joined with no separator of their own.
    EXPECT_EQ(BCOCOMBINA("<CONCEPTO2[1]><DOCUMENTO>", m), "ELECTRICA SUR SA1234");
    // An empty last field leaves no blank behind.
    EXPECT_EQ(BCOCOMBINA("Comision <DOCUMENTO> <CONCEPTO1[3]>", m), "Comision 1234");
    EXPECT_EQ(lineaConcepto("UNO  \r\nDOS\r\n", 2), "DOS");
    EXPECT_EQ(lineaConcepto(std::string(85, 'A') + "\r\n", 2), "AAAAA");
}

class Reglas : public EmpresaTest {
protected:
    void SetUp() override {
        EmpresaTest::SetUp();
        if (HasFatalFailure()) return;
        srv.setUserReadOnly(false);
        scripting::registerContaBindings();
        for (const char* c : {"5720000001", "6280000000", "7590000000", "4000000001", "6000000000", "6690000000"})
            exec("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                 {Value::text(c), Value::text(std::string("Cuenta ") + c)});
        // Entries put in by hand take numbers the counter never reaches.
        linea(9001, "2024-01-10", kBanco, "D", 1500.00);
        linea(9001, "2024-01-10", "6000000000", "H", 1500.00);
        imp = std::make_unique<ImportacionBancaria>(srv);
        imp->cCuenta = kBanco;
        // Entries built by the rules take this journal, as cDiario "1" shows below.
        imp->cDiario = "1";
    }
    void TearDown() override {
        imp.reset();
        EmpresaTest::TearDown();
    }
    // Only these columns are written; the others keep the table's defaults, and the rule's name
    // repeats its alias.
    void regla(const ReglaBancaria& r) {
        exec("INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, Operacion, Comentario1Op, Comentario1, "
             "ContraDebe, ContraHaber, DescripDebe, DescripHaber, Script) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {Value::text(r.alias), Value::text(r.alias), Value::integer(r.tipo), Value::integer(r.prioridad),
              Value::text(r.cptoComun), Value::integer(r.operacion), Value::integer(r.comentario1Op), Value::text(r.comentario1),
              Value::text(r.contraDebe), Value::text(r.contraHaber), Value::text(r.descripDebe),
              Value::text(r.descripHaber), Value::text(r.script)});
    }
    static std::vector<std::string> lineas(const Object* o) { return lineasAsiento(o); }
    // Appends without clearing, then goes to the first row so Actual and Importa start there.
    void carga(std::vector<DataSet::Row> movs) {
        for (DataSet::Row& m : movs) imp->oRsMain.AddRow(std::move(m));
        imp->oRsMain.GoTop();
    }
    // The movements alone, those of a search before gone.
    void nuevaCarga(std::vector<DataSet::Row> movs) {
        // The account and journal are set again after Vacia so the search has them whatever Vacia
        // left.
        imp->Vacia();
        imp->cCuenta = kBanco;
        imp->cDiario = "1";
        carga(std::move(movs));
    }
    // Moves the cursor to record n (the first being 1) before reading, so later calls on Actual
    // see that movement.
    std::string msg(long n) {
        imp->oRsMain.GoTo(n);
        return textoMov(imp->Actual(), mov::MSGERROR);
    }
    // As these tests use it, 3 is a movement ready to post, 2 one with an error message, 1 one no
    // rule took and 0 one the search did not reach.
    int estado(long n) {
        imp->oRsMain.GoTo(n);
        return static_cast<int>(imp->Estado());
    }

    std::unique_ptr<ImportacionBancaria> imp;
};

TEST_F(Reglas, TheHigherPriorityWinsAndEqualOnesGoByAlias) {
    ReglaBancaria luz = directa("LUZ", 20);
    luz.comentario1Op = kContiene;
    luz.comentario1 = "luz";
    regla(directa("RECIBOS", 10));
    regla(luz);
    // OTRO outranks both but asks for concept 03, which the movement lacks, so LUZ at 20 wins over
    // RECIBOS at 10.
    regla(directa("OTRO", 30, "03"));
    carga({movimientoLuz()});
    ASSERT_TRUE(imp->FiltroAuto());
    EXPECT_EQ(imp->oRsBcosAuto.FieldGet("Alias").asText(), "LUZ");
    // With every priority at 20 the tie goes by alias: LUZ before RECIBOS.
    exec("UPDATE BancosAuto SET Prioridad = 20");
    imp->AbreReglas();
    ASSERT_TRUE(imp->FiltroAuto());
    EXPECT_EQ(imp->oRsBcosAuto.FieldGet("Alias").asText(), "LUZ");
    exec("UPDATE BancosAuto SET Alias = 'AAA' WHERE Alias = 'RECIBOS'");
    // BuscaAuto reads the rules itself: the renamed AAA now comes first without AbreReglas.
    imp->BuscaAuto();
    EXPECT_EQ(textoMov(imp->Actual(), mov::AUTO), "AAA");
    exec("UPDATE BancosAuto SET CptoComun = '09'");
    // Clears the earlier assignments so the search decides afresh; with concept 09 on every rule
    // none matches, leaving state 1 and no alias.
    imp->BorrarAutoTodos();
    imp->BuscaAuto();
    EXPECT_EQ(estado(1), 1);
    EXPECT_EQ(textoMov(imp->Actual(), mov::AUTO), "");
}

TEST_F(Reglas, TheDirectRulesEntryAndItsMirrorForMoneyIn) {
    regla(directa("RECIBOS", 10));
    carga({movimientoLuz(), movimiento("E", 50.00, 1376.55, 77)});
    imp->BuscaAuto();
    ASSERT_EQ(estado(1), 3) << msg(1);
    EXPECT_EQ(lineas(imp->Objeto().get()),
              (std::vector<std::string>{"6280000000 D 123.45 Recibo 1234",
                                        "5720000001 H 123.45 RECIBO LUZ MARZO FACTURA 2024-17"}));
    auto* a = dynamic_cast<TAsientoContable*>(imp->Objeto().get());
    EXPECT_EQ(a->cDiario, "1");
    // The date is the movement's own.
    EXPECT_EQ(toIso(a->dFecha), "2024-03-05");
    // The lines get their accounts' names and balances when shown.
    ImportacionBancaria::ActualizaCuentas(imp->Objeto());
    EXPECT_EQ(a->Campo(2, linea::NOMBRE).asText(), "Cuenta 5720000001");
    EXPECT_EQ(a->Campo(2, linea::SALDO).asNumber(), 1500.00);
    ASSERT_EQ(estado(2), 3) << msg(2);
    EXPECT_EQ(lineas(imp->Objeto().get()),
              (std::vector<std::string>{"5720000001 D 50.00 Recibo 77",
                                        "7590000000 H 50.00 RECIBO LUZ MARZO FACTURA 2024-17"}));
    // A rule whose account does not exist leaves the entry's own message.
    exec("UPDATE BancosAuto SET ContraDebe = '6280000099'");
    imp->BorrarAutoTodos();
    imp->BuscaAuto();
    EXPECT_EQ(estado(1), 2);
    // The entry's own check gives the message, naming the account and the register, with two CRLF.
    EXPECT_EQ(msg(1), "Cuenta inexistente: 6280000099 en registro 1\r\n\r\n");
}

TEST_F(Reglas, WhatAScriptsOutcomeLeavesOnTheMovement) {
    // Both lines are 0.29 below the movement: the entry balances, but the bank line no longer
    // equals the movement's amount.
    const std::string corto =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
        "   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
        "   oAsi:cDiario := oReg:Diario\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   AAdd( oAsi:aApuntes, { '6280000000', 'Luz', 'D', oReg:Importe - 0.29, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe - 0.29, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "RETURN oAsi\r\n";
    const std::string bueno =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
        "   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
        "   oAsi:cDiario := oReg:Diario\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   AAdd( oAsi:aApuntes, { '6280000000', iif( lAsistido, 'A mano', 'Solo' ), 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "RETURN oAsi\r\n";
    struct Caso {
        const char* que;
        std::string texto;
        std::string mensaje;  // "" when the movement is ready to post
    };
    const std::vector<Caso> casos = {
        {"the bank line 0.29 short", corto, msgImporteBanco() + "\r\n"},
        {"no object", "FUNCTION ScriptBancos( oReg, lAsistido )\r\nRETURN NIL\r\n", msgSinScript() + "\r\n"},
        {"LogError with an entry", "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LogError( 'x' )\r\nRETURN oConta:NuevoAsiento()\r\n",
         "x\r\n"},
        {"a compile error", "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL n := 1\r\n   n := ( n + 1\r\nRETURN NIL\r\n",
         "Unclosed pharentesis" + msgEnLinea() + "3\r\n"},
        {"a good script", bueno, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::string mensaje;
        // Construye returns the built object and writes any problem into mensaje; the false is the
        // assisted flag.
        std::shared_ptr<Object> o = imp->Construye(script("S", c.texto), movimientoLuz(), false, mensaje);
        EXPECT_EQ(mensaje, c.mensaje);
        // An object comes back only when there is no message.
        EXPECT_EQ(o != nullptr, c.mensaje.empty());
    }
    // A chain of 100,000 operators is too complex to compile, not a crash;
    // the message shows the start of the text.
    std::string cadena = "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL n := 1";
    // 100,000 additions on one line.
    for (int i = 0; i < 100000; ++i) cadena += " + n";
    std::string mensaje;
    EXPECT_EQ(imp->Construye(script("S", cadena + "\r\nRETURN NIL\r\n"), movimientoLuz(), false, mensaje), nullptr);
    EXPECT_EQ(mensaje.substr(0, 45), ansi(u8"Error BASE/1449  Operación demasiado compleja"));
    // The message quotes only the start of the text, so it stays short however long the script is.
    EXPECT_LT(mensaje.size(), 300u);
    EXPECT_EQ(mensaje.substr(mensaje.size() - 13), msgEnLinea() + "2\r\n");
    // The assisted flag reaches the script.
    auto o = imp->Construye(script("S", bueno), movimientoLuz(), true, mensaje);
    ASSERT_NE(o, nullptr) << mensaje;
    EXPECT_EQ(lineas(o.get())[0], "6280000000 D 123.45 A mano");

    // Each script is compiled alone: a function of another rule's script is not there.
    const std::string ayuda = "FUNCTION Ayuda()\r\nRETURN NIL\r\nFUNCTION ScriptBancos( oReg, lAsistido )\r\nRETURN Ayuda()\r\n";
    const std::string usa = "FUNCTION ScriptBancos( oReg, lAsistido )\r\nRETURN Ayuda()\r\n";
    EXPECT_EQ(imp->Construye(script("A", ayuda), movimientoLuz(), false, mensaje), nullptr);
    EXPECT_EQ(mensaje, msgSinScript() + "\r\n");
    // Rule B runs after A yet cannot call Ayuda: the error differs from msgSinScript and is not
    // empty.
    EXPECT_EQ(imp->Construye(script("B", usa), movimientoLuz(), false, mensaje), nullptr);
    EXPECT_NE(mensaje, msgSinScript() + "\r\n");
    EXPECT_FALSE(mensaje.empty());
    // And the engine is left empty after a run.
    EXPECT_TRUE(imp->Script().runtime().aFunctions.empty());
    // Every run starts as from a new compile: a script's static and public
    // variables begin again, whatever ran before.
    for (const char* decl : {"   STATIC nVeces := 0\r\n", "   PUBLIC nVeces := 0\r\n"}) {
        SCOPED_TRACE(decl);
        const std::string cuenta = std::string("FUNCTION ScriptBancos( oReg, lAsistido )\r\n") + decl +
                                   "   nVeces := nVeces + 1\r\n"
                                   "   IF nVeces > 1\r\n      LogError( 'otra vez' )\r\n   ENDIF\r\nRETURN NIL\r\n";
        for (int vez = 0; vez < 3; ++vez) {
            EXPECT_EQ(imp->Construye(script("C", cuenta), movimientoLuz(), false, mensaje), nullptr);
            EXPECT_EQ(mensaje, msgSinScript() + "\r\n");
        }
    }
}

TEST_F(Reglas, ARuleScriptCannotDeleteCopyOrReplaceCompaniesNorWriteTheBooks) {
    namespace fs = std::filesystem;
    const fs::path datos = root.path() / "Data";
    // A second company file: the calls below that destroy, copy or open one aim at it, and it must
    // still be there after each.
    nuevaEmpresa("Otra.db");
    // The copy and reception target, which must never appear.
    const fs::path fuera = root.path() / "fuera.db";
    // A rule row, so BancosAutoSetPrioridad on OTRA has a row to change and libros would show the
    // change.
    regla(directa("OTRA", 10));
    // Every table of the company, as it was.
    auto libros = [this] {
        std::string out;
        for (const Row& t : db().QueryArray("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            const std::string tabla = t[0].asText();
            out += "[" + tabla + "]";
            for (const Row& r : db().QueryArray("SELECT * FROM " + tabla + " ORDER BY rowid")) {
                for (const Value& v : r) out += (v.isNil() ? std::string("NULL") : v.asText()) + "|";
                out += "\n";
            }
        }
        return out;
    };
    const std::string antes = libros();
    // An entry of two lines of 1.00 on the bank, for the calls that save one.
    const std::string unEuro =
        "oAsi := oConta:NuevoAsiento()\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   AAdd( oAsi:aApuntes, { '6280000000', 'Uno', 'D', 1, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Uno', 'H', 1, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n   ";
    const std::vector<std::string> llamadas = {
        "oConta:BorraMovimientos()",
        "oConta:BorraTodo()",
        "oConta:BorraAsiento( 9001 )",
        "oConta:CargaAsiento( 9001 ):GrabaAsiento()",
        "oConta:BorraDiario( '1' )",
        "oConta:BorraCuenta( '6000000000' )",
        "oConta:ReasignaCuenta( '6000000000', '6280000000', CToD(''), CToD(''), .T., .F. )",
        "oConta:DestruirEmpresa( 'Otra.db' )",
        "oConta:CopiarEmpresa( 'Otra.db', '" + pathToAnsi(fuera) + "' )",
        "oConta:EnvioEmpresa()",
        "oConta:RecepcionEmpresa( '" + pathToAnsi(fuera) + "' )",
        "oConta:CrearEmpresa( 'Nueva.db' )",
        "oConta:AbrirEmpresa( 'Otra.db', .F. )",
        "oConta:CerrarEmpresa( .F. )",
        "oConta:DesConectar()",
        "oConta:RestaurarDefecto( 'Cuentas' )",
        // An entry is not saved by a rule, nor replaced through an object of its own.
        unEuro + "oAsi:GrabaAsiento()",
        unEuro + "oAsi:nAsiento := 9001\r\n   oAsi:GrabaAsiento()",
        "oAsi := oConta:NuevoAsiento()\r\n   oAsi:CargaAsiento( 9001 )\r\n   oAsi:GrabaAsiento()",
        unEuro + "oAsi:GrabaEtiquetas()",
        "oFac := oConta:NuevaFactura()\r\n   oFac:CargaFactura( 9001, .T. )",
        "oConta:NuevaFactura():GrabarFactura()",
        "oConta:NuevoEfectoOper():GrabaEfecto()",
        // Nor the year-end processes, the layouts and settings, the states
        // and notes of lines, parties, rules or remittances.
        "oConta:Regulariza( 0d20241231, '1290000000', 'Regularizacion' )",
        "oConta:Cierra( 'Cierre', 'Apertura' )",
        "oConta:SetBalSitConfig( 1, '', '' )",
        "oConta:SetPyGConfig( 1, '', '' )",
        "oConta:CambiaEstadoConc( 1, .T., 0d20240501 )",
        "oConta:GuardaNota( 9001, 'Nota' )",
        "oConta:NuevoTercero( hb_Hash( 'Nombre', 'Tercero nuevo', 'Cif', 'B99999999' ) )",
        "oConta:SetTerceroFPago( 1, 6 )",
        "oConta:BancosAutoSetPrioridad( 'OTRA', 99 )",
        "oConta:NuevaRemesa( 1, 0d20240601 )",
        "oConta:ActivoGeneraDotEj( 0d20241231 )",
    };
    for (const std::string& l : llamadas) {
        SCOPED_TRACE(l);
        // Each call runs inside a ScriptBancos returning NIL; what is checked is the refusal
        // message, not the NIL.
        const std::string texto = "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   " + l + "\r\nRETURN NIL\r\n";
        std::string mensaje;
        EXPECT_EQ(imp->Construye(script("S", texto), movimientoLuz(), false, mensaje), nullptr);
        // The refusal text must be in the message whatever else the run reports.
        EXPECT_NE(mensaje.find(ansi(u8"Operación no permitida en este script")), std::string::npos) << mensaje;
        // The current company stays open even after the close, disconnect and open calls.
        EXPECT_TRUE(srv.HayEmpresaActiva());
        EXPECT_EQ(libros(), antes);
        EXPECT_TRUE(fs::exists(datos / "Otra.db"));
        EXPECT_FALSE(fs::exists(fuera));
        EXPECT_FALSE(fs::exists(datos / "Nueva.db"));
        std::vector<std::string> ficheros;
        for (const auto& f : fs::directory_iterator(datos))
            if (f.path().extension() == ".db") ficheros.push_back(f.path().filename().string());
        std::sort(ficheros.begin(), ficheros.end());
        // Exactly the three company files remain in Data.
        EXPECT_EQ(ficheros, (std::vector<std::string>{"Empresa.db", "General.db", "Otra.db"}));
    }
    // What a rule needs still works: building the entry, reading accounts,
    // creating the sub-account it lacks.
    std::string mensaje;
    // Reading an account and creating the missing 6280000001 are allowed, and the entry then uses
    // it.
    const std::string lee =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
        "   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
        "   IF !oConta:ExisteCuenta( '6280000000' )\r\n      LogError( 'sin cuenta' )\r\n   ENDIF\r\n"
        "   IF !oConta:ExisteCuenta( '6280000001' )\r\n      oConta:NuevaCuenta( '6280000001', 'Luz' )\r\n   ENDIF\r\n"
        "   oAsi:cDiario := oReg:Diario\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   AAdd( oAsi:aApuntes, { '6280000001', 'Luz', 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "RETURN oAsi\r\n";
    EXPECT_NE(imp->Construye(script("S", lee), movimientoLuz(), false, mensaje), nullptr) << mensaje;
    // The sub-account the rule created stays, since the rule built its entry.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Cuentas WHERE Codigo = '6280000001'"), 1);

    // An entry answered with the number of one in the books would be posted
    // over it: it is refused, and the search leaves the movement to correct.
    const std::string numerado =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL oAsi\r\n   " + unEuro +
        "oAsi:nAsiento := 9001\r\nRETURN oAsi\r\n";
    ReglaBancaria r = script("NUMERADO", numerado);
    // Above OTRA's 10, so the search takes this rule first.
    r.prioridad = 50;
    regla(r);
    carga({movimientoLuz()});
    imp->BuscaAuto();
    EXPECT_EQ(estado(1), 2);
    // The search keeps the movement with msgAsientoExistente for 9001.
    EXPECT_EQ(msg(1), msgAsientoExistente(9001) + "\r\n");
    EXPECT_FALSE(imp->Importa());
    // Entry 9001 still holds only the SetUp lines: bank debit and 6000000000 credit of 1500.
    EXPECT_EQ(texto("SELECT group_concat(Cuenta || ' ' || Tipo || ' ' || Importe, '|') FROM Apuntes WHERE Asiento = 9001"),
              "5720000001 D 1500.0|6000000000 H 1500.0");
}

TEST_F(Reglas, ARuleThatLoopsIsStoppedByTheTimeBoundOrByCancelar) {
    // The bound comes from the program's settings, in seconds.
    ASSERT_TRUE(ProgramSettings().setTiempoMaximoScripts(0.1));
    // Made after the setting is written, so this import reads the new bound.
    imp = std::make_unique<ImportacionBancaria>(srv);
    imp->cCuenta = kBanco;
    imp->cDiario = "1";
    EXPECT_EQ(imp->Limite.maximo, std::chrono::milliseconds(100));
    const std::string cabeza = "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL n := 0, i\r\n";
    const std::vector<std::pair<const char*, std::string>> bucles = {
        {"DO WHILE", "   DO WHILE .T.\r\n      n++\r\n   ENDDO\r\n"},
        {"FOR", "   FOR i := 1 TO 10^15\r\n      n := n + 1\r\n   NEXT\r\n"},
        // A script that catches the stop is stopped again at its next statement.
        {"TRY", "   DO WHILE .T.\r\n      TRY\r\n         DO WHILE .T.\r\n         ENDDO\r\n      CATCH\r\n"
                "      END\r\n   ENDDO\r\n"},
        {"AEval", "   DO WHILE .T.\r\n      AEval( Array( 100000 ), {|x| n++ } )\r\n   ENDDO\r\n"},
    };
    const std::string antes = volcado({"Apuntes", "Cuentas"});
    for (const auto& [que, bucle] : bucles) {
        SCOPED_TRACE(que);
        exec("DELETE FROM BancosAuto");
        // The rule first creates a sub-account, then loops; that sub-account must not survive the
        // stop.
        ReglaBancaria r = script("BUCLE", cabeza + "   oConta:NuevaCuenta( '6280000009', 'Nueva' )\r\n" + bucle +
                                              "RETURN oConta:NuevoAsiento()\r\n");
        // BUCLE takes money out and ENTRADA money in, so each movement has its own rule.
        r.operacion = 3;
        regla(r);
        ReglaBancaria entrada = directa("ENTRADA", 5);
        entrada.operacion = 2;
        regla(entrada);
        nuevaCarga({movimientoLuz(), movimiento("E", 50.00, 1376.55, 77)});
        imp->BuscaAuto();
        EXPECT_EQ(estado(1), 2);
        // The message names the rule and the bound, written with a decimal comma: 0,1 segundos.
        EXPECT_EQ(msg(1), ansi(u8"El automatismo 'BUCLE' superó el tiempo máximo de ejecución de los scripts "
                               u8"(0,1 segundos) y se ha detenido\r\n"));
        // The search goes on with the next movement.
        EXPECT_EQ(estado(2), 3) << msg(2);
        // Nothing is half-posted, nor the sub-account the stopped rule created.
        EXPECT_EQ(volcado({"Apuntes", "Cuentas"}), antes);
    }

    // Without a bound, "Cancelar" stops the script under way and the search.
    imp->Limite.maximo = std::chrono::milliseconds(0);
    int preguntas = 0;
    // Counts the times it is asked and answers true from the 21st on, so the loop runs a while
    // before Cancelar.
    imp->Limite.cancelado = [&preguntas] { return ++preguntas > 20; };
    nuevaCarga({movimientoLuz(), movimiento("E", 50.00, 1376.55, 77)});
    imp->BuscaAuto();
    EXPECT_EQ(estado(1), 2);
    EXPECT_EQ(msg(1), ansi(u8"El automatismo 'BUCLE' se ha detenido a petición del usuario\r\n"));
    // The second movement is left at 0: Cancelar ends the whole search, not only the script.
    EXPECT_EQ(estado(2), 0);
    EXPECT_EQ(volcado({"Apuntes", "Cuentas"}), antes);
    // The engine is free for the next run.
    imp->Limite.cancelado = nullptr;
    ReglaBancaria entrada = directa("ENTRADA", 5);
    entrada.operacion = 2;
    std::string mensaje;
    // A direct rule still builds after the cancelled run.
    EXPECT_NE(imp->Construye(entrada, movimiento("E", 50.00, 1376.55, 77), false, mensaje), nullptr) << mensaje;
    const std::string bueno =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   AAdd( oAsi:aApuntes, { '6280000000', 'Luz', 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "RETURN oAsi\r\n";
    EXPECT_NE(imp->Construye(script("BUENO", bueno), movimientoLuz(), false, mensaje), nullptr) << mensaje;
}

TEST_F(Reglas, ALongCompileIsStoppedByTheTimeBoundOrByCancelar) {
    // A fresh import with the bound the program's settings give.
    imp = std::make_unique<ImportacionBancaria>(srv);
    imp->cCuenta = kBanco;
    imp->cDiario = "1";
    // A rule that would build a good entry, behind thousands of lines that
    // take far longer to preprocess and compile than the bound.
    std::string largo = "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL n := 0, oAsi\r\n";
    // 3000 lines of 40 additions each, before the lines that build a good entry.
    for (int i = 0; i < 3000; ++i) {
        largo += "   n := n";
        for (int k = 0; k < 40; ++k) largo += " + " + std::to_string(k);
        largo += "\r\n";
    }
    largo += "   oAsi := oConta:NuevoAsiento()\r\n   oAsi:dFecha := oReg:FechaOp\r\n"
             "   AAdd( oAsi:aApuntes, { '6280000000', 'Luz', 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
             "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
             "RETURN oAsi\r\n";
    ReglaBancaria r = script("LARGO", largo);
    // Only money out, which movimientoLuz is.
    r.operacion = 3;
    regla(r);
    const std::string antes = volcado({"Apuntes", "Cuentas"});
    struct Caso {
        const char* que;
        std::chrono::milliseconds maximo;
        bool cancela;
        std::string mensaje;
    };
    const Caso casos[] = {
        {"the time bound", std::chrono::milliseconds(1), false,
         ansi(u8"El automatismo 'LARGO' superó el tiempo máximo de ejecución de los scripts (0,001 segundos) y se ha "
              u8"detenido\r\n")},
        {"Cancelar", std::chrono::milliseconds(0), true,
         ansi(u8"El automatismo 'LARGO' se ha detenido a petición del usuario\r\n")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        imp->Limite.maximo = c.maximo;
        // The time-bound case has no cancel callback; Cancelar's case has no bound and a callback
        // that always answers true.
        imp->Limite.cancelado = c.cancela ? std::function<bool()>([] { return true; }) : nullptr;
        nuevaCarga({movimientoLuz()});
        imp->BuscaAuto();
        EXPECT_EQ(estado(1), 2);
        EXPECT_EQ(msg(1), c.mensaje);
        // The movement stopped with state 2 cannot be posted, and the books are as before.
        EXPECT_FALSE(imp->Importa());
        EXPECT_EQ(volcado({"Apuntes", "Cuentas"}), antes);
    }
    // Without a bound the same rule builds its entry.
    imp->Limite = {};
    nuevaCarga({movimientoLuz()});
    imp->BuscaAuto();
    EXPECT_EQ(estado(1), 3) << msg(1);
}

// The lines of a good entry for the movement, on the given expense account.
std::string asientoBueno(const std::string& cuenta, const std::string& descripcion = "'Luz'") {
    // The description is pasted in as script code, so callers pass a quoted literal or an
    // expression; the lines assign oAsi, which the caller declares.
    return "   oAsi := oConta:NuevoAsiento()\r\n   oAsi:dFecha := oReg:FechaOp\r\n"
           "   AAdd( oAsi:aApuntes, { '" + cuenta + "', " + descripcion +
           ", 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
           "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n";
}

TEST_F(Reglas, WhatAFailedRuleWroteIsUndoneWithIt) {
    // Every rule here first creates 6280000009; only a rule that ends with a usable entry may keep
    // it.
    const std::string cabeza = "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL oAsi\r\n"
                               "   oConta:NuevaCuenta( '6280000009', 'Nueva' )\r\n";
    struct Caso {
        const char* que;
        std::string fin;      // what follows the sub-account's creation
        std::string mensaje;  // "" when the rule builds its entry
    };
    // The run-time error's message is not compared, only the state 2 it leaves; setting both
    // amounts to 1 gives a balanced entry whose bank line differs from the movement's 123.45.
    const Caso casos[] = {
        {"LogError", "   LogError( 'mal' )\r\n" + asientoBueno("6280000009") + "RETURN oAsi\r\n", "mal\r\n"},
        {"no entry", "RETURN NIL\r\n", msgSinScript() + "\r\n"},
        {"a run-time error", "RETURN 1 + 'x'\r\n", ""},
        {"an entry the bank check refuses",
         asientoBueno("6280000009") + "   oAsi:aApuntes[1][4] := 1\r\n   oAsi:aApuntes[2][4] := 1\r\nRETURN oAsi\r\n",
         "El importe del apunte sobre el banco no coincide con el del registro a importar\r\n"},
        {"a good entry", asientoBueno("6280000009") + "RETURN oAsi\r\n", ""},
    };
    const std::string antes = volcado({"Apuntes", "Cuentas"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        exec("DELETE FROM BancosAuto");
        ReglaBancaria r = script("CREA", cabeza + c.fin);
        r.operacion = 3;
        regla(r);
        nuevaCarga({movimientoLuz()});
        imp->BuscaAuto();
        // Only the last case expects a movement ready to post.
        const bool bueno = std::string(c.que) == "a good entry";
        EXPECT_EQ(estado(1), bueno ? 3 : 2) << msg(1);
        if (!c.mensaje.empty()) {
            EXPECT_EQ(msg(1), c.mensaje);
        }
        // The sub-account stays for the good entry alone.
        EXPECT_EQ(entero("SELECT count(*) FROM Cuentas WHERE Codigo = '6280000009'"), bueno ? 1 : 0);
        // Removing it, the dump must match the start: the search itself posted nothing.
        exec("DELETE FROM Cuentas WHERE Codigo = '6280000009'");
        EXPECT_EQ(volcado({"Apuntes", "Cuentas"}), antes);
    }
}

TEST_F(Reglas, ALongLineDescriptionIsCutToItsColumn) {
    ReglaBancaria r = script("LARGA", "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL oAsi\r\n" +
                                          asientoBueno("6280000000", "Replicate('x', 10000000)") + "RETURN oAsi\r\n");
    r.operacion = 3;
    regla(r);
    nuevaCarga({movimientoLuz()});
    imp->BuscaAuto();
    ASSERT_EQ(estado(1), 3) << msg(1);
    // The entry is posted despite the description's length.
    EXPECT_TRUE(imp->Importa());
    // The stored description is the first 60 characters.
    EXPECT_EQ(texto("SELECT Concepto FROM Apuntes WHERE Cuenta = '6280000000' AND Concepto <> 'x'"), std::string(60, 'x'));
}

TEST_F(Reglas, EachRuleRunsWithTheProgramsValuesAndLeavesThem) {
    // A user process left the engine with its own SET values.
    xbase::Settings& set = scripting::programScripts().engine().settings();
    const xbase::Settings inicio = set;
    // A user process's own values: 4 decimals and EXACT on.
    set.decimals = 4;
    set.exact = true;
    const xbase::Settings proceso = set;
    // The script logs the values it starts with, then changes the date format, decimals, EXACT,
    // epoch, the show flags and both messages.
    ReglaBancaria r = script("CAMBIA",
                             "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
                             "   LogError( DToC(0d20240305) + '|' + AllTrim(Str(1/3)) + '|' + IIf(Set(_SET_EXACT), 'S', 'N') + '|' +"
                             " IIf(oConta:lShowErrors .AND. oConta:lShowWarnings .AND. oConta:lShowInfo, 'S', 'N') + '|' +"
                             " oConta:cErrorMsg )\r\n"
                             "   SET DATE ANSI\r\n   SET DECIMALS TO 6\r\n   SET EXACT ON\r\n   SET EPOCH TO 2000\r\n"
                             "   oConta:lShowErrors := .F.\r\n   oConta:lShowWarnings := .F.\r\n   oConta:lShowInfo := .F.\r\n"
                             "   oConta:cErrorMsg := 'silencio'\r\n   oConta:cWarningMsg := 'silencio'\r\nRETURN NIL\r\n");
    r.operacion = 3;
    regla(r);
    // The message a run should find in oConta and leave as it was.
    srv.cErrorMsg = "antes";
    // Two movements, so the second run shows whether the first run's changes stayed.
    nuevaCarga({movimientoLuz(), movimientoLuz()});
    imp->BuscaAuto();
    // Both runs see the program's start-up values and its flags, the second as the first.
    for (long n = 1; n <= 2; ++n) EXPECT_EQ(msg(n), "05-03-2024|0.33|N|S|antes\r\n") << n;
    EXPECT_TRUE(srv.lShowErrors && srv.lShowWarnings && srv.lShowInfo);
    EXPECT_EQ(srv.cErrorMsg, "antes");
    EXPECT_EQ(srv.cWarningMsg, "");
    // After the search the engine holds the process's values again, not the script's.
    EXPECT_EQ(set.decimals, proceso.decimals);
    EXPECT_EQ(set.exact, proceso.exact);
    EXPECT_EQ(set.date.format, proceso.date.format);
    EXPECT_EQ(set.date.epoch, proceso.date.epoch);
    // Restores the start-up values for the tests that follow.
    set = inicio;
}

TEST_F(Reglas, TheBoundIsTimePassedTooButNotTheWaitForThePerson) {
    xbase::Engine& e = scripting::programScripts().engine();
    // Time passes without the processor: a disk that syncs, a server that answers late.
    e.registerFunction("PRUEBA_DUERME", [](xbase::Args&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Value();
    });
    // A box the person takes long to answer.
    e.registerFunction("PRUEBA_ESPERAPERSONA", [](xbase::Args&) {
        // The UserWait object spans the sleep, which is meant as time spent waiting for the
        // person.
        UserWait espera;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return Value();
    });
    imp->Limite.maximo = std::chrono::milliseconds(400);
    const std::string cabeza = "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL oAsi\r\n";
    // Loops on the sleep, so only wall time can reach the 400 ms bound.
    regla(script("DUERME", cabeza + "   DO WHILE .T.\r\n      Prueba_Duerme()\r\n   ENDDO\r\nRETURN NIL\r\n"));
    nuevaCarga({movimientoLuz()});
    // Processor time alone would let it sleep for ever.
    const auto inicio = std::chrono::steady_clock::now();
    imp->BuscaAuto();
    // Well past 400 ms yet far under 3 s: the bound stopped it.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
    EXPECT_EQ(msg(1), ansi(u8"El automatismo 'DUERME' superó el tiempo máximo de ejecución de los scripts (0,4 "
                           u8"segundos) y se ha detenido\r\n"));
    exec("DELETE FROM BancosAuto");
    // The 1.5 s wait is longer than the 600 ms bound, yet the rule finishes with state 3.
    imp->Limite.maximo = std::chrono::milliseconds(600);
    ReglaBancaria espera = script("ESPERA", cabeza + "   Prueba_EsperaPersona()\r\n" + asientoBueno("6280000000") +
                                                "RETURN oAsi\r\n");
    espera.operacion = 3;
    regla(espera);
    nuevaCarga({movimientoLuz()});
    imp->BuscaAuto();
    EXPECT_EQ(estado(1), 3) << msg(1);
    // The engine is program-wide, so the test functions are removed for the tests that follow.
    e.unregisterFunction("PRUEBA_DUERME");
    e.unregisterFunction("PRUEBA_ESPERAPERSONA");
}

TEST_F(Reglas, AnUnreadableTimeBoundIsTheDefault) {
    struct Caso {
        const char* texto;
        long long ms;
    };
    // Commas and blanks are accepted: " 2,5 " is 2500 ms; 0 and negatives give 0; text, an empty
    // value, 1e12, a unit or two points give the default 10000.
    const Caso casos[] = {{"5", 5000},    {" 2,5 ", 2500}, {"0.25", 250}, {"0", 0},       {"-1", 0},
                          {"abc", 10000}, {"", 10000},     {"1e12", 10000}, {"5 s", 10000}, {"1.2.3", 10000}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("'") + c.texto + "'");
        ASSERT_TRUE(ProgramSettings().ini().writeText("Scripts", "TiempoMaximo", c.texto));
        EXPECT_EQ(scripting::tiempoMaximoScripts().count(), c.ms);
    }
    // With the key gone the default comes back.
    ASSERT_TRUE(ProgramSettings().ini().deleteKey("Scripts", "TiempoMaximo"));
    EXPECT_EQ(scripting::tiempoMaximoScripts().count(), 10000);
}

TEST_F(Reglas, ARuleWithVariablesOrAnIncludeCompilesOnceASearch) {
    // The include is read at each search, once.
    const std::filesystem::path carpeta = ansiToPath(srv.cScriptDir());
    std::filesystem::create_directories(carpeta);
    // Writes the include with the given LIMITE into the script folder, so each search can read
    // what was last written.
    auto limite = [&](int n) { std::ofstream(carpeta / "limite.ch", std::ios::binary) << "#define LIMITE " << n << "\r\n"; };
    limite(1);
    // Made after the first include is written.
    imp = std::make_unique<ImportacionBancaria>(srv);
    int compilados = 0;
    // Counts each compile of this rule's text and hands the text back unchanged.
    imp->Script().bCompile = [&](const std::string& t, int) {
        if (t.find("nVeces := nVeces + 1") != std::string::npos) ++compilados;
        return t;
    };
    // Each movement starts from the variables' first values, as a new compile would give.
    ReglaBancaria r = script("VARIAS",
                             "#include \"limite.ch\"\r\nSTATIC nFichero := 0\r\n"
                             "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   STATIC nVeces := 0\r\n"
                             "   PUBLIC aVisto := {}\r\n   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
                             "   nVeces := nVeces + 1\r\n   nFichero := nFichero + 1\r\n   AAdd( aVisto, 1 )\r\n"
                             "   IF nVeces > LIMITE .OR. nFichero > 1 .OR. Len( aVisto ) > 1\r\n"
                             "      LogError( 'otra vez' )\r\n   ENDIF\r\n   oAsi:dFecha := oReg:FechaOp\r\n"
                             "   AAdd( oAsi:aApuntes, { '6280000000', 'Luz', 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
                             "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
                             "RETURN oAsi\r\n");
    r.operacion = 3;
    regla(r);
    nuevaCarga({movimientoLuz(), movimientoLuz(), movimientoLuz()});
    imp->BuscaAuto();
    for (long n = 1; n <= 3; ++n) EXPECT_EQ(estado(n), 3) << n << ": " << msg(n);
    // Three movements, one compile.
    EXPECT_EQ(compilados, 1);
    // The next search reads the include again.
    limite(0);
    nuevaCarga({movimientoLuz(), movimientoLuz()});
    imp->BuscaAuto();
    for (long n = 1; n <= 2; ++n) EXPECT_EQ(msg(n), "otra vez\r\n") << n;
    EXPECT_EQ(compilados, 2);
}

TEST_F(Reglas, PostingTheFirstMovementOnlyWhenItIsReady) {
    const std::string corto =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
        "   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
        "   oAsi:cDiario := oReg:Diario\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   AAdd( oAsi:aApuntes, { '6280000000', 'Luz', 'D', 1, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', 1, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "RETURN oAsi\r\n";
    ReglaBancaria salida = script("CORTO", corto);
    salida.operacion = 3;
    regla(salida);
    // Money in, taken by the direct rule.
    ReglaBancaria entrada = directa("ENTRADA", 5);
    entrada.operacion = 2;
    regla(entrada);
    carga({movimientoLuz(), movimiento("E", 50.00, 1376.55, 77)});
    imp->BuscaAuto();
    ASSERT_EQ(estado(1), 2);
    ASSERT_EQ(estado(2), 3) << msg(2);
    const std::int64_t antes = entero("SELECT count(*) FROM Apuntes");
    ui.messages.clear();
    // The first movement is not ready, so nothing is posted and both movements stay.
    EXPECT_FALSE(imp->Importa());
    EXPECT_EQ(ui.last(), msgRegistroIncorrecto());
    EXPECT_EQ(entero("SELECT count(*) FROM Apuntes"), antes);
    EXPECT_EQ(imp->oRsMain.RecCount(), 2);

    // Resolved by hand: the entry the manual dialog hands back is checked against the bank.
    imp->oRsMain.GoTop();
    // The manual dialog gets no copy, since no entry was built; it returns one written by hand.
    imp->ResolucionManual = [this](std::shared_ptr<Object> copia) -> std::shared_ptr<Object> {
        EXPECT_EQ(copia, nullptr);
        auto a = srv.NuevoAsiento();
        a->dFecha = *parseIso("2024-03-05");
        a->AddLinea({"6280000000", "Luz a mano", "D", 123.45});
        a->AddLinea({kBanco, "Luz a mano", "H", 123.45});
        return a;
    };
    // Answers yes to the manual resolution question.
    ui.answers = {true};
    imp->Resuelve();
    EXPECT_EQ(ui.messages.back().text, msgResolverManual());
    ASSERT_EQ(estado(1), 3) << msg(1);
    // A movement resolved by hand carries no rule alias.
    EXPECT_EQ(textoMov(imp->Actual(), mov::AUTO), "");
    ui.messages.clear();
    ASSERT_TRUE(imp->Importa()) << ui.last();
    EXPECT_EQ(imp->oRsMain.RecCount(), 1);
    // "Saldo:" is the balance the posted movement's "Saldo" column showed.
    EXPECT_DOUBLE_EQ(imp->nSaldo, 1500.00 - 123.45);
    // Entries below 9000 are the counter's, not the hand entries from SetUp.
    EXPECT_EQ(texto("SELECT group_concat(Cuenta || ' ' || Tipo || ' ' || Importe || ' ' || Concepto, '|') FROM "
                    "Apuntes WHERE Asiento < 9000"),
              "6280000000 D 123.45 Luz a mano|5720000001 H 123.45 Luz a mano");
    ASSERT_TRUE(imp->Importa());
    // The next movement, money in of 50.00, brings it to 1376.55 + 50.00 = 1426.55.
    EXPECT_DOUBLE_EQ(imp->nSaldo, 1376.55 + 50.00);
    EXPECT_EQ(imp->oRsMain.RecCount(), 0);
    // Nothing is left to post.
    EXPECT_FALSE(imp->Importa());
}

TEST_F(Reglas, TheSamplePaymentScriptReconcilesTheSupplierAndChargesTheBank) {
    // An open supplier line of 100.00.
    linea(9002, "2024-03-01", "6000000000", "D", 100.00);
    const std::int64_t abierta = linea(9002, "2024-03-01", "4000000001", "H", 100.00);
    const std::string fuente =
        slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "src" / "banks" / "scripts" / "BancosAutoApunte.prg");
    ASSERT_FALSE(fuente.empty());
    // textoPrototipo takes the script from the source file; its lines must end in CRLF with no
    // doubled CR.
    const std::string pago = textoPrototipo(fuente);
    EXPECT_NE(pago.find("\r\n"), std::string::npos);
    EXPECT_EQ(pago.find("\r\r"), std::string::npos);
    std::string mensaje;
    // A charge of 100.29 against the open 100.00 line.
    auto o = imp->Construye(script("PAGO", pago), movimiento("S", 100.29, 1500.00), false, mensaje);
    ASSERT_NE(o, nullptr) << mensaje;
    // The supplier is debited 100.00, the bank credited 100.29, and the 0.29 difference goes to
    // 6690000000.
    EXPECT_EQ(lineas(o.get()), (std::vector<std::string>{"4000000001 D 100.00 N/ Pago 1234",
                                                         "5720000001 H 100.29 N/ Pago 1234",
                                                         "6690000000 D 0.29 N/ Pago 1234"}));
    auto* a = dynamic_cast<TAsientoContable*>(o.get());
    // The open line's id is listed for reconciling, and the supplier line is marked.
    EXPECT_EQ(a->aPunteos, (std::vector<std::int64_t>{abierta}));
    EXPECT_TRUE(a->Campo(1, linea::PUNTEO).asLogical());
    ASSERT_TRUE(a->GrabaAsiento());
    // Saving the entry marks the open line as reconciled.
    EXPECT_EQ(entero("SELECT CAST(Punteo AS INTEGER) FROM Apuntes WHERE ID = ?", {Value::integer(abierta)}), 1);

    // Nothing to reconcile: the script's own message, no entry.
    o = imp->Construye(script("PAGO", pago), movimiento("S", 55.00, 1500.00), false, mensaje);
    EXPECT_EQ(o, nullptr);
    // No open line of 55.00: the script's message gives the amount with a decimal comma and the
    // movement's date.
    EXPECT_EQ(mensaje, "ERROR: No se encontro ninguna cuenta para punteo por importe de 55,00 antes de la fecha "
                       "05-03-2024\r\n");

    // The invoice sample builds a received invoice paid through the bank.
    const std::string factura =
        slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "src" / "banks" / "scripts" / "BancosAutoFactura.prg");
    exec("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4100000007', 'Acreedor', 'H'), "
         "('6290000000', 'Otros servicios', 'D'), ('4720000021', 'IVA soportado', 'D')");
    exec("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (29, 'Acreedor', 'B12345674')");
    // 121.00 out splits into a base of 100.00 and 21.00 of tax.
    o = imp->Construye(script("FACT", textoPrototipo(factura)), movimiento("S", 121.00, 1500.00), false, mensaje);
    auto* f = dynamic_cast<TFacturaContable*>(o.get());
    ASSERT_NE(f, nullptr) << mensaje;
    EXPECT_EQ(f->nBase1, 100.00);
    EXPECT_EQ(f->nIva1, 21.00);
    EXPECT_EQ(f->cTipo, "S");
    // The invoice document is the movement's reference 2.
    EXPECT_EQ(f->cDocum, "FACTURA 2024-17");
    EXPECT_EQ(f->cConcepto, ansi(u8"S/ REF Nº FACTURA 2024-17 de ..."));
    EXPECT_EQ(f->cPagoDirect, kBanco);
    // A copy for the manual resolution is an invoice of its own with the same data.
    auto copia = std::dynamic_pointer_cast<TFacturaContable>(ImportacionBancaria::Copia(o));
    ASSERT_NE(copia, nullptr);
    EXPECT_NE(copia.get(), f);
    EXPECT_EQ(copia->nContado, 121.00);
    ASSERT_TRUE(f->GrabarFactura());
    // Sorted by account and side: the creditor is charged and paid 121.00, tax 21.00 and expense
    // 100.00 on the debit, and the bank credited 121.00.
    EXPECT_EQ(texto("SELECT group_concat(l, '|') FROM (SELECT Cuenta || ' ' || Tipo || ' ' || Importe AS l FROM "
                    "Apuntes WHERE Asiento = ? ORDER BY Cuenta, Tipo)",
                    {Value::integer(f->nAsiento)}),
              "4100000007 D 121.0|4100000007 H 121.0|4720000021 D 21.0|5720000001 H 121.0|6290000000 D 100.0");
}

}  // namespace
}  // namespace tallyra::test
