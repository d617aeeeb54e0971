// The catalogues' rules on a company file: the VAT type code and account
// checks, the dialog's enabled controls and the figures a type in use keeps,
// the journal and description codes, what may not be deleted and who
// proposes it, the codes and names already taken, and the renaming of a
// label in use.
#include <gtest/gtest.h>

#include <functional>

#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/sqliteconnection.h"
#include "masterdata/catalogos.h"
#include "masterdata_fixture.h"
#include "reports/libroiva.h"
#include "services/iva_fixture.h"

namespace tallyra::test {
namespace {

using Catalogos = MaestrosTest;

// Codes 0 and -3 both get the "greater than 0" message, so zero is refused as well as negatives.
// Code 1 exists in the fixture company and gets the duplicate message, while the free 90 passes.
TEST_F(Catalogos, AVatTypeNeedsANewPositiveCodeAndExistingAccounts) {
    const std::string mayor = ansi(u8"El código ha se ser un número mayor de 0");
    const std::string existe = ansi(u8"Ya existe un tipo de IVA con ese código");
    EXPECT_EQ(revisaCodigoTipoIva(srv, 0).value_or(""), mayor);
    EXPECT_EQ(revisaCodigoTipoIva(srv, -3).value_or(""), mayor);
    EXPECT_EQ(revisaCodigoTipoIva(srv, 1).value_or(""), existe);
    EXPECT_FALSE(revisaCodigoTipoIva(srv, 90));

    using Campo = RechazoTipoIva::Campo;
    // Each case pairs the accounts a type would be saved with and the field the check should
    // blame, or nullopt when it is accepted.
    struct Caso {
        const char* nombre;
        CuentasTipoIva cuentas;
        std::optional<Campo> campo;
    };
    // Read from the case names, the fields are: deductible, self-charged, VAT account, surcharge
    // account, self-charge account. A lone blank counts as no account, and a non-deductible type
    // passes with all three empty.
    const Caso casos[] = {
        {"good", {true, false, "4720000021", "4720000021", ""}, std::nullopt},
        {"no VAT account", {true, false, "", "4720000021", ""}, Campo::CuentaIva},
        {"unknown VAT account", {true, false, "4729999999", "4720000021", ""}, Campo::CuentaIva},
        {"no surcharge account", {true, false, "4720000021", " ", ""}, Campo::CuentaRec},
        {"unknown surcharge account", {true, false, "4720000021", "4729999999", ""}, Campo::CuentaRec},
        {"self-charged without its account", {true, true, "4720000021", "4720000021", ""}, Campo::CuentaIvaAuto},
        {"self-charged", {true, true, "4720000021", "4720000021", "4770000021"}, std::nullopt},
        {"not deductible needs none", {false, false, "", "", ""}, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::optional<RechazoTipoIva> r = revisaCuentasTipoIva(srv, c.cuentas);
        // ASSERT stops the case when acceptance differs, so *c.campo below is only read when both
        // sides have a value.
        ASSERT_EQ(r.has_value(), c.campo.has_value());
        if (!r) continue;
        EXPECT_EQ(r->campo, *c.campo);
        // Every refusal has the same message. The field alone tells the dialog which control gets
        // the focus, as the dialog tests show.
        EXPECT_EQ(r->mensaje, ansi(u8"Cuenta contable inválida"));
    }
}

TEST_F(Catalogos, TheVatTypeDialogEnablesWhatTheTypeAllows) {
    struct Caso {
        const char* nombre;
        int tipo;
        bool deducible, autoRep;
        int clave;
        EstadoTipoIva esperado;  // autoRepActivo, autoRep, cuentaAutoActiva, vaciaCuentaAuto, onLineActivo
    };
    // In the "input not deductible" case a ticked self-charge comes back unticked, so the state
    // clears it rather than only disabling it. Output always disables self-charge and asks to
    // empty its account. Online rates open only for output with key 5.
    const Caso casos[] = {
        {"input deductible", 1, true, false, 0, {true, false, false, false, false}},
        {"input self-charged", 1, true, true, 0, {true, true, true, false, false}},
        {"input not deductible unchecks", 1, false, true, 0, {false, false, false, false, false}},
        {"input key 5 has no online rates", 1, true, false, 5, {true, false, false, false, false}},
        {"output", 2, true, true, 0, {false, false, false, true, false}},
        {"output key 5", 2, true, false, 5, {false, false, false, true, true}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EstadoTipoIva e = estadoTipoIva(c.tipo, c.deducible, c.autoRep, c.clave);
        EXPECT_EQ(e.autoRepActivo, c.esperado.autoRepActivo);
        EXPECT_EQ(e.autoRep, c.esperado.autoRep);
        EXPECT_EQ(e.cuentaAutoActiva, c.esperado.cuentaAutoActiva);
        EXPECT_EQ(e.vaciaCuentaAuto, c.esperado.vaciaCuentaAuto);
        EXPECT_EQ(e.onLineActivo, c.esperado.onLineActivo);
    }

    // The agency's keys of each kind, and what the list and the "..." show.
    const std::vector<std::string> sop = clavesHacienda(srv, 1);
    // Input has nine agency keys, 0 to 8, each shown as "code: description".
    ASSERT_EQ(sop.size(), 9u);
    EXPECT_EQ(sop[0], "0: Operaciones interiores corrientes");
    EXPECT_EQ(primerosCaracteres(sop), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    // The output keys end at 6.
    EXPECT_EQ(primerosCaracteres(clavesHacienda(srv, 2)).back(), "6");
    EXPECT_EQ(tituloClavesHacienda(1), "Claves de Hacienda para tipo de IVA soportado");
    EXPECT_EQ(tituloClavesHacienda(2), "Claves de Hacienda para tipo de IVA repercutido");
    // Entries are joined with CRLF, with no separator after the last one.
    EXPECT_EQ(textoClavesHacienda({"0: a", "1: b"}), "0: a\r\n1: b");
}

// The invoices store a type's code, not its rates: what the first quarter
// declared (the return's summary, the VAT book's rates) stays to the cent
// whatever is tried on a type in use. Each edit is either refused or saved
// as the dialog would save it.
TEST_F(Catalogos, AVatTypeInUseKeepsTheFiguresOfTheDeclaredQuarter) {
    // The snapshot check further down requires this company to yield a "21.00 + 0.00" rate text.
    empresaIvaDePrueba(srv, db());
    // Type 8 only a cash-basis payment recorded by hand uses.
    exec("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID) "
         "VALUES (13, 0, '2024-03-28', 10, 0.40, 8, 3)");
    // The first quarter of 2024 is the declared period whose figures must stay.
    const std::int32_t desde = test::dia("2024-01-01"), hasta = test::dia("2024-03-31");
    // cifras turns the quarter into one string. Each summary row is kind|key|rate|base|quota in
    // cents, followed by the three flags as T or F. The text of every invoice's three type codes
    // up to the quarter's end follows. A change of one cent or one flag changes the string.
    auto cifras = [&] {
        std::string t;
        std::unique_ptr<DataSet> r = srv.ResumenIvaAeat(desde, hasta);
        for (r->GoTop(); !r->Eof(); r->Skip()) {
            // TIPO and CLAVE may come as text or as an integer, so both are turned into text.
            for (const char* c : {"TIPO", "CLAVE"}) t += r->FieldGet(c).isText() ? r->FieldGet(c).asText() + "|" : std::to_string(r->FieldGet(c).asInteger()) + "|";
            // Amounts are compared in cents, so 21 is 2100 and a floating-point difference below a
            // cent leaves the snapshot unchanged.
            for (const char* c : {"PORCEN", "BASE", "CUOTA"}) t += std::to_string(toCents(r->FieldGet(c).asNumber())) + "|";
            for (const char* c : {"RECARGO", "DEDUC", "AUTOREP"}) t += r->FieldGet(c).asLogical() ? "T" : "F";
            t += "\n";
        }
        const Rows tipos = todosTiposIva(srv);
        // Ordering by Asiento keeps the invoice part of the snapshot in the same order on every
        // call. f[0] is Tipo and f[1] to f[3] are the codes. The last argument is whether Tipo is
        // 'R'.
        for (const Row& f : db().QueryArray("SELECT Tipo, CodIva1, CodIva2, CodIva3 FROM Facturas WHERE Fecha <= ? "
                                            "ORDER BY Asiento",
                                            {Value::text("2024-03-31")}))
            for (int i = 1; i <= 3; ++i) t += tipoIvaTexto(tipos, f[i].asInteger(), "ES", f[0].asText() == "R") + ";";
        return t;
    };
    const std::string antes = cifras();
    // This guards against an empty or rate-less snapshot, which would make the later equality
    // checks pass without testing anything.
    ASSERT_NE(antes.find("21.00 + 0.00"), std::string::npos) << antes;

    auto guardadas = [&](std::int64_t codigo) {
        const Record r = srv.GetIvaInfo(codigo);
        // The figures start as the stored row, as the dialog would load them. The agency key is
        // left unset, so only the "tax key" case tests it.
        return CifrasTipoIva{static_cast<int>(r.integer("Tipo")), r.number("Iva"), r.number("Recargo"),
                             r.logical("Deducible"), r.logical("AutoRep"), r.logical("EsIgic"), std::nullopt};
    };
    struct Caso {
        const char* nombre;
        std::int64_t codigo;
        std::function<void(CifrasTipoIva&)> cambia;  // what the dialog's figures become
        const char* guarda;                          // the columns saved when it may
        bool rechazado;
    };
    // The refused cases cover each figure the message names, on types in use: 6, 2, 11, 1 and 8.
    // Type 8 is used only by the hand-made cash-basis payment. 21.0001 counts as the same rate,
    // and a name, internal key, 347 flag or StandBy may change. Unused type 3 may change anything.
    const Caso casos[] = {
        {"input rate of a used type", 6, [](CifrasTipoIva& c) { c.iva = 10; }, "Iva = 10", true},
        {"output rate of a used type", 2, [](CifrasTipoIva& c) { c.iva = 21; }, "Iva = 21", true},
        {"kind of a type a cash-basis invoice uses", 11, [](CifrasTipoIva& c) { c.tipo = 1; }, "Tipo = 1", true},
        {"surcharge", 11, [](CifrasTipoIva& c) { c.recargo = 1.4; }, "Recargo = 1.4", true},
        {"deductible", 1, [](CifrasTipoIva& c) { c.deducible = false; }, "Deducible = 0", true},
        {"IGIC", 1, [](CifrasTipoIva& c) { c.esIgic = true; }, "EsIgic = 1", true},
        {"self-charged", 6, [](CifrasTipoIva& c) { c.autoRep = true; }, "AutoRep = 1, CuentaIvaAuto = '4770000021'",
         true},
        {"a type only a payment uses", 8, [](CifrasTipoIva& c) { c.iva = 5; }, "Iva = 5", true},
        {"tax key", 6, [](CifrasTipoIva& c) { c.claveHacienda = 2; }, "ClaveHacienda = 2", true},
        {"the same rate typed again", 6, [](CifrasTipoIva& c) { c.iva = 21.0001; }, "Iva = 21", false},
        {"name", 6, [](CifrasTipoIva&) {}, "Nombre = 'IVA 21 compras'", false},
        {"internal key and 347", 6, [](CifrasTipoIva&) {}, "Clave = 2, IncluirEn347 = 0", false},
        {"out of use", 1, [](CifrasTipoIva&) {}, "StandBy = 1", false},
        {"unused type's rate and kind", 3, [](CifrasTipoIva& c) { c.iva = 5, c.tipo = 1; }, "Iva = 5, Tipo = 1", false},
    };
    // The company file's rule, with what uses the type.
    auto mensaje = [&](std::int64_t codigo) {
        // The expected text takes its counts from usosTipoIva, so it follows whatever invoices and
        // cash-basis payments the fixture holds for the code.
        const UsoTipoIva uso = usosTipoIva(srv, codigo);
        return "Existen facturas (" + std::to_string(uso.facturas) + ") o pagos por criterio de caja (" +
               std::to_string(uso.cobrosCaja) + ") utilizando el tipo de IVA " + std::to_string(codigo) +
               ansi(u8": no se puede cambiar su código, si es soportado o repercutido, sus porcentajes de cuota y "
                    u8"recargo, si es deducible, autorepercutido o IGIC, ni su clave de Hacienda, pues cambiarían las "
                    u8"cifras de periodos ya declarados.\r\n\r\nCree un tipo de IVA nuevo con los valores nuevos y "
                    u8"marque este como \"En desuso\".");
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        CifrasTipoIva nuevas = guardadas(c.codigo);
        c.cambia(nuevas);
        // Each case starts from the stored figures and applies only its change, so a refusal can
        // be blamed on that change alone.
        const std::optional<std::string> no = impideCambiarTipoIva(srv, c.codigo, nuevas);
        EXPECT_EQ(no.value_or(""), c.rechazado ? mensaje(c.codigo) : "");
        // The dialog asks the rule that every other road meets.
        if (c.rechazado) {
            // The same change sent straight to the table must throw as well, which shows the rule
            // holds outside the dialog too.
            EXPECT_THROW(db().Execute(std::string("UPDATE TiposIva SET ") + c.guarda + " WHERE Codigo = ?",
                                      {Value::integer(c.codigo)}),
                         RuntimeError);
            // The connection's error state is cleared so the next statement does not fail on the
            // previous refusal.
            db().ClearErrors();
        }
        if (!no) exec(std::string("UPDATE TiposIva SET ") + c.guarda + " WHERE Codigo = ?", {Value::integer(c.codigo)});
        // The snapshot must match after every case, including the allowed edits that were saved.
        EXPECT_EQ(cifras(), antes);
    }
    // What was free is saved.
    EXPECT_EQ(texto("SELECT Nombre FROM TiposIva WHERE Codigo = 6"), "IVA 21 compras");
    // Tipo 1 times 100 plus Iva 5 gives 105, which confirms both columns of type 3 were written.
    EXPECT_EQ(entero("SELECT Tipo * 100 + Iva FROM TiposIva WHERE Codigo = 3"), 105);
}

// A cash-basis invoice of 1,000 at 10 %: its type cannot become 21 %, so a
// payment of 330 is 300 of base and 30 of VAT, and the rest closes it.
TEST_F(Catalogos, ACashBasisPaymentIsSplitAtTheRateTheInvoiceWasPostedWith) {
    // A single line on type 2 with 1,000 base and 100 VAT fixes the invoice's rate at 10 %.
    test::facturaIva(db(), 1, "R", "2024-02-01", 1, "E-1", {{2, 1000, 100}}, /*criterioCaja=*/true);
    CifrasTipoIva cifras{2, 21, 0, true, false, false, std::nullopt};
    // Raising type 2 to 21 % is refused because this invoice uses it.
    ASSERT_TRUE(impideCambiarTipoIva(srv, 2, cifras));
    using Resultado = TContaServicios::ResultadoCaja;
    // The 330 payment is split at the posted 10 %: 330 / 1.10 is 300 of base and 30 of VAT.
    ASSERT_EQ(srv.NuevoCriterioCaja(1, test::dia("2024-03-01"), 330, 2), Resultado::Grabado);
    // The remaining 770 splits into 700 and 70, so the two payments add up to the invoice's 1,000
    // and 100.
    ASSERT_EQ(srv.NuevoCriterioCaja(1, test::dia("2024-04-01"), 770, 3), Resultado::Grabado);
    std::vector<std::pair<std::int64_t, std::int64_t>> pagos;
    for (const Row& r : db().QueryArray("SELECT BasePago, IvaPago FROM CriterioCaja ORDER BY CriterioCajaID"))
        pagos.emplace_back(toCents(r[0].asNumber()), toCents(r[1].asNumber()));
    // In cents the split reads 30000 and 3000, then 70000 and 7000.
    EXPECT_EQ(pagos, (std::vector<std::pair<std::int64_t, std::int64_t>>{{30000, 3000}, {70000, 7000}}));
}

TEST_F(Catalogos, WhatInvoicesOrEntriesUseIsNotDeleted) {
    // The invoice uses type 7 only in its second slot and method 3, which is enough to keep both.
    exec("INSERT INTO Facturas (Asiento, Tipo, CodIva2, FPagoID) VALUES (1, 'S', 7, 3)");
    exec("INSERT INTO Etiquetas (Nombre) VALUES ('OBRA1')");
    exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (1, 'OBRA1')");
    // Bills of the portfolio with no invoice behind them, and a cash-basis
    // payment: their methods are kept too, the message says how many use them.
    linea(2, "2024-02-01", "4300000000", "D", 10);
    linea(2, "2024-02-01", "4300000000", "D", 12);
    linea(3, "2023-11-01", "4300000000", "D", 5);
    // Three entry lines across two entries now carry method 4, and the message counts them as 3,
    // so lines are what is counted.
    exec("UPDATE Apuntes SET FPagoID = 4 WHERE Asiento IN (2, 3)");
    // One cash-basis row carries method 5, giving the count 1 in its message.
    exec("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FPagoID) VALUES (9, 10, 5)");
    // A third party that proposes a method does not keep it.
    tercero(50, "Propone el 8");
    exec("UPDATE Terceros SET FPagoID = 8 WHERE Codigo = 50");

    EXPECT_EQ(impideBorrarTipoIva(srv, 7).value_or(""), "Existen facturas utilizando ese tipo de iva, imposible borrarlo.");
    // Type 6 has no use in this setup, so deleting it is allowed.
    EXPECT_FALSE(impideBorrarTipoIva(srv, 6));
    struct Caso {
        std::int64_t fpago;
        const char* mensaje;  // "" for none
    };
    // The invoice message carries no count, while the entry and cash-basis messages do. Method 8
    // is only proposed by a third party, so it may go.
    const Caso formas[] = {
        {3, "Existen facturas utilizando esa forma de pago, imposible borrarla."},
        {4, "Existen apuntes o efectos de cartera utilizando esa forma de pago (3), imposible borrarla."},
        {5, "Existen cobros o pagos por criterio de caja utilizando esa forma de pago (1), imposible borrarla."},
        {8, ""},
    };
    for (const Caso& c : formas) {
        SCOPED_TRACE(c.fpago);
        EXPECT_EQ(impideBorrarFormaDePago(srv, c.fpago).value_or(""), c.mensaje);
    }
    EXPECT_EQ(impideBorrarEtiqueta(srv, "OBRA1").value_or(""),
              ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte, imposible de borrar."));
    // A label with no use gives no refusal, even though it does not exist.
    EXPECT_FALSE(impideBorrarEtiqueta(srv, "OBRA2"));
    // Journal edit and delete depend only on the flag passed in, with no database lookup.
    EXPECT_EQ(impideEditarDiario(true).value_or(""), ansi(u8"Registro no editable, proceso abortado"));
    EXPECT_EQ(impideBorrarDiario(true).value_or(""), ansi(u8"Registro no borrable, proceso abortado"));
    EXPECT_FALSE(impideEditarDiario(false));
    EXPECT_FALSE(impideBorrarDiario(false));
}

TEST_F(Catalogos, WhoProposesAnItemIsNamedAndTakenNamesAreRefused) {
    exec("UPDATE Config SET TipIvaEmi = 2, TipIvaBco = 2, DiarioFacRec = 'B', DiarioEfeComPag = 'B'");
    for (int t = 1; t <= 12; ++t) tercero(t, "T" + std::to_string(t));
    // Third parties 1 to 11 propose type 2 and method 4. Party 12 alone proposes type 7 and method
    // 1.
    exec("UPDATE Terceros SET IvaDefecto = 2, FPagoID = 4 WHERE Codigo <= 11");
    exec("UPDATE Terceros SET IvaDefecto = 7, FPagoID = 1 WHERE Codigo = 12");
    using V = std::vector<std::string>;
    // The company settings come first. Then the third parties are listed up to ten codes, and the
    // eleventh is folded into "y 1 más".
    EXPECT_EQ(propuestasTipoIva(srv, 2),
              (V{ansi(u8"la configuración de la empresa (tipo de IVA para facturas emitidas)"),
                 ansi(u8"la configuración de la empresa (tipo de IVA para facturas bancarias)"),
                 ansi(u8"los terceros 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 y 1 más")}));
    // A single third party is named in the singular.
    EXPECT_EQ(propuestasTipoIva(srv, 7), V{"el tercero 12"});
    EXPECT_EQ(propuestasTipoIva(srv, 3), V{});
    // Method 1 is also proposed by the remittance expense invoices setting, which is listed before
    // the third party.
    EXPECT_EQ(propuestasFormaDePago(srv, 1), (V{"las facturas de gastos de las remesas", "el tercero 12"}));
    // Method 5 has no proposer, and neither does type 3 above, so both give an empty list.
    EXPECT_EQ(propuestasFormaDePago(srv, 5), V{});
    EXPECT_EQ(propuestasDiario(srv, "B"),
              (V{ansi(u8"la configuración de la empresa (diario de facturas recibidas)"),
                 ansi(u8"la configuración de la empresa (diario de pagos de efectos)")}));
    // The items are joined with "; " and closed with a period. A CRLF follows, then the line about
    // new records.
    EXPECT_EQ(avisoPropuestas({"a", "b"}), ansi(u8"Atención, lo tienen como valor por defecto: a; b.\r\nSi lo "
                                                u8"suprime, dejará de proponerse en las altas nuevas."));
    // An empty list gives an empty string, so a caller can show no warning.
    EXPECT_EQ(avisoPropuestas({}), "");

    // Codes and names the company has, in Spanish before the table refuses them.
    exec("INSERT INTO Etiquetas (Nombre) VALUES ('OBRA1')");
    const std::string etiqueta = "Ya existe una etiqueta con ese nombre";
    // The second argument is the label's current name: empty for a new label, and another label's
    // name when editing it. Both are refused.
    EXPECT_EQ(revisaNombreEtiqueta(srv, "OBRA1", "").value_or(""), etiqueta);
    EXPECT_EQ(revisaNombreEtiqueta(srv, "OBRA1", "OTRA").value_or(""), etiqueta);
    EXPECT_FALSE(revisaNombreEtiqueta(srv, "OBRA1", "OBRA1"));  // its own name
    EXPECT_FALSE(revisaNombreEtiqueta(srv, "obra1", ""));       // the key tells case apart
    EXPECT_EQ(revisaCodigoFormaDePago(srv, 1).value_or(""), ansi(u8"Ya existe una forma de pago con ese código"));
    // Payment method code 1 exists and 99 is free.
    EXPECT_FALSE(revisaCodigoFormaDePago(srv, 99));
}

TEST_F(Catalogos, JournalAndDescriptionCodesAreCheckedAgainstThePageRows) {
    // Both datasets are opened over the same connection, and the checks look codes up in these
    // rows rather than in the tables.
    SQLiteConnection c(db());
    DataSet diarios;
    ASSERT_TRUE(diarios.OpenQuery(c, "SELECT * FROM Diarios ORDER BY Codigo"));
    DataSet conceptos;
    ASSERT_TRUE(conceptos.OpenQuery(c, "SELECT * FROM conceptos ORDER BY Codigo"));
    const std::string invalido = ansi(u8"Código inválido");
    const std::string existente = ansi(u8"Código existente, seleccione otro");
    struct Caso {
        const char* codigo;
        bool alta;
        std::string diario, concepto;
    };
    // Empty or blank codes are invalid for both. Letters, the quote, 0 and 00 are invalid
    // descriptions, though X, 0, 00 and the quote are valid new journals. 1 exists as journal 1
    // and, padded, as description 01. 21 is free for both.
    const Caso casos[] = {
        {"", true, invalido, invalido},
        {" ", true, invalido, invalido},
        {"1", true, existente, existente},  // journal 1; description 01
        {"1", false, "", ""},  // editing: the code is the row's own
        {"R", true, existente, invalido},
        {"X", true, "", invalido},
        {"00", true, "", invalido},
        {"0", true, "", invalido},
        {"21", true, "", ""},
        {"'", true, "", invalido},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + (c.alta ? " new" : " edited"));
        EXPECT_EQ(revisaCodigoDiario(c.codigo, c.alta, diarios).value_or(""), c.diario);
        // Description codes are checked here only for new records. Editing is checked once below
        // with its stored code 01.
        if (c.alta) { EXPECT_EQ(revisaCodigoConcepto(c.codigo, c.alta, conceptos).value_or(""), c.concepto); }
    }
    EXPECT_FALSE(revisaCodigoConcepto("01", false, conceptos));
    // A single digit is padded to two and surrounding blanks are dropped, so " 7 " becomes 07.
    // Empty and non-numeric codes stay as typed.
    const std::pair<const char*, const char*> rellenos[] = {{"7", "07"}, {" 7 ", "07"}, {"07", "07"}, {"12", "12"},
                                                          {"", ""},     {"A", "A"}};
    for (const auto& [tecleado, guardado] : rellenos) EXPECT_EQ(codigoConcepto(tecleado), guardado) << tecleado;
}

TEST_F(Catalogos, RenamingALabelInUseChangesEveryEntryOnceTheUserAgrees) {
    exec("INSERT INTO Etiquetas (Nombre) VALUES ('OBRA1'), ('OTRA')");
    for (int asiento : {1, 2, 3}) exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (?, 'OBRA1')", {Value::integer(asiento)});
    // Entry 3 carries both labels, so a rename must leave its OTRA untouched.
    exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (3, 'OTRA')");
    auto usos = [&](const char* e) {
        return entero("SELECT count(*) FROM ApuntesEtiquetas WHERE Etiqueta = ?", {Value::text(e)});
    };
    const std::string pregunta = ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte. ¿Desea continuar?");

    // Not in use, or the same name: no question.
    EXPECT_TRUE(renombraEtiqueta(srv, "NUEVA", "NUEVA2", false));
    EXPECT_TRUE(renombraEtiqueta(srv, "OBRA1", "OBRA1", true));
    EXPECT_TRUE(ui.messages.empty());

    // The dialog's save writes the row first: the catalogue's rule takes the
    // entries along, and the question decides whether the save stands.
    const std::string renombra = "UPDATE Etiquetas SET Nombre = 'OBRA2' WHERE Nombre = 'OBRA1'";
    // No: nothing changes, and the caller is told to undo its save.
    ui.answers = {false};
    // The row is renamed in the caller's transaction before the call, as the dialog's save does.
    ASSERT_TRUE(db().BeginTrans());
    exec(renombra);
    // Answering No returns false, and the rollback then undoes the caller's own save.
    EXPECT_FALSE(renombraEtiqueta(srv, "OBRA1", "OBRA2", true));
    ASSERT_TRUE(db().RollBackTrans());
    EXPECT_EQ(ui.last(), pregunta);
    // The No left all three entries on OBRA1.
    EXPECT_EQ(usos("OBRA1"), 3);

    // Yes: inside the caller's transaction.
    ui.answers = {true};
    ASSERT_TRUE(db().BeginTrans());
    exec(renombra);
    // With Yes the entries follow inside the same transaction, and the commit keeps the row and
    // the entries together.
    EXPECT_TRUE(renombraEtiqueta(srv, "OBRA1", "OBRA2", true));
    ASSERT_TRUE(db().CommitTrans());
    EXPECT_EQ(usos("OBRA1"), 0);
    EXPECT_EQ(usos("OBRA2"), 3);
    // Entry 3's OTRA is untouched, so only uses of the old name were renamed.
    EXPECT_EQ(usos("OTRA"), 1);
}

}  // namespace
}  // namespace tallyra::test
