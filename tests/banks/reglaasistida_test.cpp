// The rule wizard's logic and the reconciliation assistant's model on a real
// company file: the priority a new rule takes, the criteria against the
// reader's movement, the identification and direct checks with their
// messages, the direct test entry and the row a direct rule writes (and an
// edit keeps), the script checks on the wizard's own engine; the candidates
// reduced to ids and the statement read again only when the account changes.
#include <gtest/gtest.h>

#include "banks/conciliacionasistida.h"
#include "banks/importacion.h"
#include "banks/movimientos_fixture.h"
#include "banks/reglaasistida.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "scripting/scrconta.h"
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include "services/maestros_fixture.h"

namespace tallyra::test {
namespace {

// Each test gets a company file with five detail accounts and an import set on kBanco; nuevo
// builds the wizard over that import's rule data set, so the import must outlive the wizard.
class Asistente : public EmpresaTest {
protected:
    void SetUp() override {
        EmpresaTest::SetUp();
        // If the company could not be opened, the later steps would run on no database, so the
        // fixture stops and the fatal failure ends the test.
        if (HasFatalFailure()) return;
        srv.setUserReadOnly(false);
        scripting::registerContaBindings();
        // Each code becomes a detail account named "Cuenta <code>"; the candidates test reads that
        // name back as cNombre, and the direct checks need 6280000000 to exist while 5729999999
        // stays absent.
        for (const char* c : {kBanco.c_str(), "6280000000", "4000000001", "4000000002", "6000000000"})
            exec("INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                 {Value::text(c), Value::text(std::string("Cuenta ") + c)});
        imp = std::make_unique<ImportacionBancaria>(srv);
        imp->cCuenta = kBanco;
    }
    // The wizard goes first: its oRs points into imp's rule data set, so releasing imp before it
    // would leave that pointer dangling while the wizard is torn down.
    void TearDown() override {
        asis.reset();
        imp.reset();
        EmpresaTest::TearDown();
    }
    // Adds one rule per priority, aliased R1, R2 and so on in the given order, with common concept
    // '99', which the test movements (concept 02) do not have: these rows move a new rule's
    // priority but are not what the engine takes for those movements.
    void prioridades(std::initializer_list<int> ps) {
        int n = 0;
        for (int p : ps)
            exec("INSERT INTO BancosAuto (Alias, Nombre, Prioridad, CptoComun) VALUES (?, 'x', ?, '99')",
                 {Value::text("R" + std::to_string(++n)), Value::integer(p)});
    }
    // A wizard on the rules' data set for the movement, creating.
    ReglaAsistida& nuevo(const DataSet::Row& m) {
        // Rereads the rules so rows inserted since the last call count for the priority and alias
        // checks.
        imp->AbreReglas();
        // Each call replaces the previous wizard, so after a loop asis is its last case's wizard.
        asis = std::make_unique<ReglaAsistida>(srv);
        asis->oRs = &imp->oRsBcosAuto;
        // The movement seeds the wizard's fields: for money out the bank becomes the credit
        // account and the debit is left empty.
        asis->SetRegBancoInfo(m, "Banco Sur", kBanco);
        // Catches the entry a check would show, so a test can tell whether a check built one or
        // stopped first.
        asis->MuestraObjeto = [this](const std::shared_ptr<Object>& o) { mostrado = o; };
        return *asis;
    }
    // Each line reads as account, side, amount and description, e.g. "6280000000 D 40.00 Pago
    // 1234".
    static std::vector<std::string> lineas(const Object* o) { return lineasAsiento(o); }
    // Evaluates one SQL expression on the row with that alias; callers join columns with '|' so
    // one comparison covers many fields, an empty field showing as nothing between two bars.
    std::string fila(const char* columnas, const char* alias) {
        return texto(std::string("SELECT ") + columnas + " FROM BancosAuto WHERE Alias = ?", {Value::text(alias)});
    }

    std::unique_ptr<ImportacionBancaria> imp;
    std::unique_ptr<ReglaAsistida> asis;
    std::shared_ptr<Object> mostrado;
};

TEST_F(Asistente, ThePriorityANewRuleTakes) {
    struct Caso {
        std::initializer_list<int> reglas;
        bool alta;
        std::int64_t espera;
    };
    // The expectations fit ten above the highest stored priority for a high rule and ten below the
    // lowest for a low one, never under 1: nothing stored gives 10 or 1, {5, 20, 40} gives 50 high
    // and 1 low (5 − 10 would be −5), and {25, 30} gives 15 low.
    for (const Caso& c : std::initializer_list<Caso>{
             {{}, true, 10}, {{}, false, 1}, {{5, 20, 40}, true, 50}, {{5, 20, 40}, false, 1}, {{25, 30}, false, 15}}) {
        // Each case starts from its own rules alone, or the previous case's rows would move the
        // highest and lowest.
        exec("DELETE FROM BancosAuto");
        prioridades(c.reglas);
        ReglaAsistida& a = nuevo(movimientoLuz());
        a.lPrioridadAlta = c.alta;
        EXPECT_EQ(a.Prioridad(), c.espera) << c.reglas.size() << (c.alta ? " Alta" : " Baja");
    }
    // Editing stores the typed value.
    asis->lAlta = false;
    // With lAlta false the typed nPrioridad comes back unchanged, not the 15 the last case's low
    // rule over {25, 30} would take.
    asis->nPrioridad = 777;
    EXPECT_EQ(asis->Prioridad(), 777);
}

TEST_F(Asistente, TheCriteriaAgainstTheReadersMovement) {
    struct Caso {
        const char* que;
        std::function<void(ReglaAsistida&)> pon;
        std::string mensaje;  // of the criteria check, then of the criteria test ("" passes)
    };
    // movimientoLuz is money out of 123.45 with document 1234 and concept lines starting RECIBO
    // LUZ MARZO and ELECTRICA SUR SA, so "> its own" and "begins with agua" leave it out; the
    // bank's boxes alone, or nothing set, are too few criteria.
    const std::vector<Caso> casos = {
        {"only the bank concept", [](ReglaAsistida& a) { a.lCptoPropio = true; }, ""},
        {"amount > its own", [](ReglaAsistida& a) { a.nImporteOp = kMayor; }, msgFiltroNoIncluye()},
        {"amount = its own", [](ReglaAsistida& a) { a.nImporteOp = kIgual; }, ""},
        {"amount < 123.46", [](ReglaAsistida& a) { a.nImporteOp = kMenor, a.nImporte = 123.46; }, ""},
        {"document = 1234", [](ReglaAsistida& a) { a.nDocumentoOp = kIgual; }, ""},
        {"concept 1 contains luz", [](ReglaAsistida& a) { a.nConcepto1Op = kContiene, a.cConcepto1 = "luz"; }, ""},
        {"concept 2 begins with agua",
         [](ReglaAsistida& a) { a.nConcepto2Op = kComienzaPor, a.cConcepto2 = "agua"; }, msgFiltroNoIncluye()},
        {"the boxes of the bank alone", [](ReglaAsistida& a) { a.lEntidad = a.lOficina = a.lCuenta = true; },
         msgCriteriosInsuficientes()},
        {"no box and every operator --", [](ReglaAsistida&) {}, msgCriteriosInsuficientes()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ReglaAsistida& a = nuevo(movimientoLuz());
        c.pon(a);
        ui.messages.clear();
        // Only too few criteria stop page 1; criteria that leave the movement out pass it and are
        // caught by ProbarFiltro.
        const bool paso1 = a.VALIDA_1a2();
        EXPECT_EQ(paso1, c.mensaje != msgCriteriosInsuficientes());
        const bool incluye = a.ProbarFiltro();
        EXPECT_EQ(incluye, c.mensaje.empty());
        if (!paso1) { EXPECT_EQ(ui.last(), c.mensaje); }
        // The script page's check tells the same.
        if (paso1 && !incluye) {
            EXPECT_FALSE(a.VALIDA_4aFin());
            EXPECT_EQ(ui.last(), c.mensaje);
        }
    }
}

TEST_F(Asistente, IdentificationAndDirectChecksStopWithTheirMessages) {
    // Stores R1, so "an alias that exists" has a row to collide with.
    prioridades({10});
    struct Caso {
        const char* que;
        std::function<void(ReglaAsistida&)> pon;
        bool pagina2;  // which check
        std::string mensaje;
    };
    // pagina2 cases go through VALIDA_2a3o4 (alias and description), the rest through
    // VALIDA_3aFin; blanks alone count as empty, and <CONCEPTO1[?]> lacks the line number a
    // concept field needs.
    const std::vector<Caso> casos = {
        {"an empty alias", [](ReglaAsistida& a) { a.cAlias = "  "; }, true, msgAliasEnBlanco()},
        {"an alias that exists", [](ReglaAsistida& a) { a.cAlias = "R1"; }, true, msgAliasExiste()},
        {"an empty description", [](ReglaAsistida& a) { a.cDescripcion = ""; }, true, msgDescripcionEnBlanco()},
        {"no debit account", [](ReglaAsistida& a) { a.cDebe = ""; }, false, msgCuentaDebe()},
        {"a credit account that does not exist", [](ReglaAsistida& a) { a.cHaber = "5729999999"; }, false,
         msgCuentaHaber()},
        {"an empty entry description", [](ReglaAsistida& a) { a.cDescripApunte = " "; }, false,
         msgDescripcionEnBlanco()},
        {"a merge field without its line", [](ReglaAsistida& a) { a.cDescripApunte = "Luz <CONCEPTO1[?]>"; }, false,
         msgNumeroLinea()},
        {"criteria that leave the movement out", [](ReglaAsistida& a) { a.nImporteOp = kMenor; }, false,
         msgFiltroNoIncluye()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // The lines below fill a wizard that passes every check; each case then breaks one field,
        // so the message seen is that field's.
        ReglaAsistida& a = nuevo(movimientoLuz());
        // The movement's own bank concept is a criterion that includes it, so the filter check
        // passes unless a case changes the amount operator.
        a.lCptoPropio = true;
        a.cAlias = "LUZ";
        a.cDescripcion = "Recibos de la luz";
        a.cDebe = "6280000000";
        a.cDescripApunte = "Luz <CONCEPTO1[1]>";
        c.pon(a);
        ui.messages.clear();
        // Reset so an entry shown in the previous case cannot pass for one shown now.
        mostrado.reset();
        EXPECT_FALSE(c.pagina2 ? a.VALIDA_2a3o4() : a.VALIDA_3aFin());
        EXPECT_EQ(ui.last(), c.mensaje);
        EXPECT_EQ(mostrado, nullptr);
    }
    // Editing, the rule's own alias is no obstacle.
    ReglaAsistida& a = nuevo(movimientoLuz());
    // With lAlta false the alias R1, refused above when creating, passes the identification check.
    a.lAlta = false;
    a.cAlias = "R1";
    a.cDescripcion = "x";
    EXPECT_TRUE(a.VALIDA_2a3o4());
}

TEST_F(Asistente, TheDirectTestEntryAndTheRowItWrites) {
    // R1 at 30 makes the low new rule take 20, ten below; its concept '99' keeps the engine from
    // taking it later although it ranks higher.
    prioridades({30});
    ReglaAsistida& a = nuevo(movimiento("S", 40.00, 1500.00));
    EXPECT_EQ(a.cHaber, kBanco);  // money out: the bank is the credit account
    EXPECT_EQ(a.cDebe, "");
    a.lCptoPropio = true;
    a.lOficina = true;
    a.nImporteOp = kIgual;
    a.cConcepto1 = "cambiado";  // operator "--": stored nowhere
    a.cAlias = "PAGO";
    a.cDescripcion = "Pagos con documento";
    a.cDebe = "6280000000";
    a.cDescripApunte = "Pago <DOCUMENTO>";
    a.lPrioridadAlta = false;
    // The pages are checked in order; the last builds the test entry and hands it to
    // MuestraObjeto.
    ASSERT_TRUE(a.VALIDA_1a2());
    ASSERT_TRUE(a.VALIDA_2a3o4());
    ASSERT_TRUE(a.VALIDA_3aFin()) << ui.last();
    ASSERT_NE(mostrado, nullptr);
    EXPECT_EQ(lineas(mostrado.get()),
              (std::vector<std::string>{"6280000000 D 40.00 Pago 1234", "5720000001 H 40.00 Pago 1234"}));
    ASSERT_TRUE(a.Guarda());
    EXPECT_TRUE(a.lExito);
    // Tipo 1 is the direct rule, 20 the low priority under R1, 02 and Operacion 3 (money out) come
    // from the movement, 017 and 0418 from the ticked boxes, while unticked Entidad and Cuenta
    // stay empty.
    EXPECT_EQ(fila("Nombre || '|' || Tipo || '|' || Prioridad || '|' || CptoComun || '|' || Operacion || '|' || "
                   "CptoPropio || '|' || Entidad || '|' || Oficina || '|' || Cuenta",
                   "PAGO"),
              "Pagos con documento|1|20|02|3|017||0418|");
    // Only the amount holds a criterion, stored as 4 with 40.0; each operator left at "--" is
    // stored as 1 with zero or empty text, which is where "cambiado" is lost.
    EXPECT_EQ(fila("ImporteOp || '|' || Importe || '|' || DocumentoOp || '|' || Documento || '|' || Referencia1Op || "
                   "'|' || Referencia1 || '|' || Referencia2Op || '|' || Referencia2 || '|' || Comentario1Op || '|' || "
                   "Comentario1 || '|' || Comentario2Op || '|' || Comentario2",
                   "PAGO"),
              "4|40.0|1|0|1|0|1||1||1|");
    EXPECT_EQ(fila("ContraDebe || '|' || ContraHaber || '|' || DescripDebe || '|' || DescripHaber", "PAGO"),
              "6280000000|5720000001|Pago <DOCUMENTO>|Pago <DOCUMENTO>");
    // A direct rule keeps no script, only a commented note with CRLF line ends in the program's
    // ANSI encoding.
    EXPECT_EQ(fila("Script", "PAGO"), "/*\r\n" + ansi(u8"Apunte automático directo. Script no definido") + "\r\n*/");
    // The rule engine makes of it the entry the wizard tested.
    imp->AbreReglas();
    // FiltroAuto leaves the data set on the rule it takes: PAGO, since R1's concept does not
    // match.
    ASSERT_TRUE(FiltroAuto(imp->oRsBcosAuto, movimiento("S", 40.00, 1500.00)));
    EXPECT_EQ(imp->oRsBcosAuto.FieldGet("Alias").asText(), "PAGO");
    std::string mensaje;
    // ReglaBancaria::de reads the current row, so the engine builds from what Guarda stored.
    auto o = imp->Construye(ReglaBancaria::de(imp->oRsBcosAuto), movimiento("S", 40.00, 1500.00), false, mensaje);
    EXPECT_EQ(lineas(o.get()), lineas(mostrado.get())) << mensaje;

    // Editing: the fields come from the row, the alias stays, the typed priority is stored.
    ReglaAsistida& e = nuevo(movimiento("S", 40.00, 1500.00));
    // CargaRegla reads the row the data set stands on, so the cursor is put on PAGO first.
    ASSERT_TRUE(imp->oRsBcosAuto.Locate("Alias", Value::text("PAGO")));
    e.lAlta = false;
    e.CargaRegla();
    EXPECT_TRUE(e.lCptoPropio);
    EXPECT_FALSE(e.lEntidad);
    EXPECT_TRUE(e.lOficina);
    EXPECT_EQ(e.nImporteOp, kIgual);
    EXPECT_EQ(e.nPrioridad, 20);
    EXPECT_EQ(e.cDescripApunte, "Pago <DOCUMENTO>");
    EXPECT_EQ(e.cConcepto1, "RECIBO LUZ MARZO");  // the movement's, its operator being "--"
    // Saving an edit rewrites PAGO's row with the name and the typed 45, but the typed alias OTRO
    // is not stored.
    e.nPrioridad = 45;
    e.cAlias = "OTRO";
    e.cDescripcion = "Pagos";
    ASSERT_TRUE(e.Guarda());
    EXPECT_EQ(entero("SELECT count(*) FROM BancosAuto WHERE Alias = 'OTRO'"), 0);
    EXPECT_EQ(fila("Nombre || '|' || Prioridad", "PAGO"), "Pagos|45");
}

TEST_F(Asistente, TheScriptIsTriedOnTheWizardsOwnEngine) {
    // lAsistido picks the first line's description, so the wizard's test run, which passes it
    // true, shows "Asistido".
    const std::string bueno =
        "FUNCTION ScriptBancos( oReg, lAsistido )\r\n"
        "   LOCAL oAsi := oConta:NuevoAsiento()\r\n"
        "   oAsi:cDiario := oReg:Diario\r\n"
        "   oAsi:dFecha := oReg:FechaOp\r\n"
        "   AAdd( oAsi:aApuntes, { '6280000000', iif( lAsistido, 'Asistido', 'Solo' ), 'D', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "   AAdd( oAsi:aApuntes, { oReg:CtaContaBco, 'Luz', 'H', oReg:Importe, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, '' } )\r\n"
        "RETURN oAsi\r\n";
    struct Caso {
        const char* que;
        std::string script;
        std::string mensaje;
    };
    const std::vector<Caso> casos = {
        {"empty", " \r\n ", msgScriptEnBlanco()},
        {"a compile error", "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LOCAL n := 1\r\n   n := ( n + 1\r\nRETURN NIL\r\n",
         "Unclosed pharentesis" + msgEnLinea() + "3\r\n"},
        {"NIL", "FUNCTION ScriptBancos( oReg, lAsistido )\r\nRETURN NIL\r\n", msgSinScript() + "\r\n"},
        {"LogError", "FUNCTION ScriptBancos( oReg, lAsistido )\r\n   LogError( 'mal' )\r\nRETURN oConta:NuevoAsiento()\r\n",
         "mal\r\n"},
        {"a good script", bueno, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ReglaAsistida& a = nuevo(movimientoLuz());
        // A program rule: PruebaScript compiles and runs cScript on the movement instead of
        // building a direct entry.
        a.nSistema = ReglaAsistida::kPrograma;
        a.lCptoPropio = true;
        a.cScript = c.script;
        ui.messages.clear();
        mostrado.reset();
        EXPECT_EQ(a.PruebaScript(), c.mensaje.empty());
        if (!c.mensaje.empty()) {
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_EQ(ui.last(), c.mensaje);
            EXPECT_EQ(ui.messages.back().title, tituloErrorEjecucion());
            EXPECT_EQ(mostrado, nullptr);
        } else {
            // Assisted, shown; silently on "Terminar".
            EXPECT_EQ(lineas(mostrado.get())[0], "6280000000 D 123.45 Asistido");
            // VALIDA_4aFin runs the script again without showing the entry already seen.
            mostrado.reset();
            EXPECT_TRUE(a.VALIDA_4aFin());
            EXPECT_EQ(mostrado, nullptr);
        }
        // oConta lives only while the script runs, and the engine is left empty.
        EXPECT_TRUE(a.Script().runtime().aFunctions.empty());
        EXPECT_EQ(a.Script().engine().variable("OCONTA"), nullptr);
    }
    // A script rule stores its script and no accounts.
    asis->cAlias = "GUION";
    asis->cDescripcion = "Con script";
    // Though a debit is typed, the stored row keeps an empty ContraDebe, Tipo 2 and the script as
    // given.
    asis->cDebe = "6280000000";
    ASSERT_TRUE(asis->Guarda());
    EXPECT_EQ(entero("SELECT count(*) FROM BancosAuto WHERE Alias = 'GUION' AND Tipo = 2 AND ContraDebe = '' AND "
                     "Script = ?",
                     {Value::text(bueno)}),
              1);
}

TEST_F(Asistente, TheAssistantsCandidatesAndTheStatementOfTheirAccount) {
    // Three open lines of 50.00: two of one supplier, one of another.
    const std::int64_t a1 = linea(9001, "2024-02-01", "4000000001", "H", 50.00);
    const std::int64_t a2 = linea(9002, "2024-02-10", "4000000001", "H", 50.00);
    const std::int64_t b1 = linea(9003, "2024-02-20", "4000000002", "H", 50.00);
    linea(9003, "2024-02-20", "6000000000", "D", 150.00);
    // idsCandidatos keeps each row's first value when it is an integer, or the first element of an
    // array; rows starting with text or nothing are dropped, and the order stays: b1, 7, a1.
    EXPECT_EQ(ConciliacionAsistida::idsCandidatos(
                  {{Value::integer(b1), Value::text("4000000002")}, {Value::integer(7)},
                   {Value::array({Value::integer(a1), Value::text("4000000001")})}, {Value::text("no")}, {}}),
              (std::vector<std::int64_t>{b1, 7, a1}));

    ConciliacionAsistida c(srv);
    // No candidates: Carga refuses and reads no statement.
    EXPECT_FALSE(c.Carga({}));
    EXPECT_EQ(c.nExtractos, 0);
    // As the search answers them (newest first), listed by date: the first
    // line of the list, the oldest, is proposed.
    Rows candidatos = srv.BuscaCuentaParaPunteo("400", 50.00, "H");
    ASSERT_EQ(candidatos.size(), 3u);
    ASSERT_TRUE(c.Carga(candidatos));
    EXPECT_EQ(c.oRsMovim.RecCount(), 3);
    EXPECT_EQ(c.oRsMovim.RecNo(), 1);
    EXPECT_EQ(c.nId, a1);
    EXPECT_EQ(c.cCuenta, "4000000001");
    EXPECT_EQ(c.cNombre, "Cuenta 4000000001");
    // The two 50.00 credits on 4000000001 give −100.00, and the statement holds the opening line
    // plus those two.
    EXPECT_EQ(c.nSaldo, -100.00);
    EXPECT_EQ(c.nExtractos, 1);
    EXPECT_EQ(c.oRsExtracto.RecCount(), 3);  // "Saldo anterior ..." and the two lines
    // Within one account the statement stays; to the other it is read again.
    ASSERT_TRUE(c.oRsMovim.Locate("ID", Value::integer(a2)));
    // Same account: Selecciona takes a2's id but keeps the statement, so nExtractos stays 1.
    c.Selecciona();
    EXPECT_EQ(c.nExtractos, 1);
    EXPECT_EQ(c.nId, a2);
    EXPECT_EQ(c.cCuenta, "4000000001");
    ASSERT_TRUE(c.oRsMovim.Locate("ID", Value::integer(b1)));
    // Another account: the statement is read again (nExtractos 2), its single 50.00 credit giving
    // −50.00 over two rows.
    c.Selecciona();
    EXPECT_EQ(c.nExtractos, 2);
    EXPECT_EQ(c.nId, b1);
    EXPECT_EQ(c.cCuenta, "4000000002");
    EXPECT_EQ(c.nSaldo, -50.00);
    EXPECT_EQ(c.oRsExtracto.RecCount(), 2);
}

}  // namespace
}  // namespace tallyra::test
