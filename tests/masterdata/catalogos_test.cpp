// The catalogues' rules on a company file: the VAT type code and account
// checks and the dialog's enabled controls, the journal and description
// codes, what may not be deleted, and the renaming of a label in use.
#include <gtest/gtest.h>

#include "core/text.h"
#include "framework/dataset.h"
#include "framework/sqliteconnection.h"
#include "masterdata/catalogos.h"
#include "masterdata_fixture.h"

namespace tallyra::test {
namespace {

using Catalogos = MaestrosTest;

TEST_F(Catalogos, AVatTypeNeedsANewPositiveCodeAndExistingAccounts) {
    const std::string mayor = ansi(u8"El código ha se ser un número mayor de 0");
    const std::string existe = ansi(u8"Ya existe un tipo de IVA con ese código");
    EXPECT_EQ(revisaCodigoTipoIva(srv, 0).value_or(""), mayor);
    EXPECT_EQ(revisaCodigoTipoIva(srv, -3).value_or(""), mayor);
    EXPECT_EQ(revisaCodigoTipoIva(srv, 1).value_or(""), existe);
    EXPECT_FALSE(revisaCodigoTipoIva(srv, 90));

    using Campo = RechazoTipoIva::Campo;
    struct Caso {
        const char* nombre;
        CuentasTipoIva cuentas;
        std::optional<Campo> campo;
    };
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
        ASSERT_EQ(r.has_value(), c.campo.has_value());
        if (!r) continue;
        EXPECT_EQ(r->campo, *c.campo);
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
    ASSERT_EQ(sop.size(), 9u);
    EXPECT_EQ(sop[0], "0: Operaciones interiores corrientes");
    EXPECT_EQ(primerosCaracteres(sop), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(primerosCaracteres(clavesHacienda(srv, 2)).back(), "6");
    EXPECT_EQ(tituloClavesHacienda(1), "Claves de Hacienda para tipo de IVA soportado");
    EXPECT_EQ(tituloClavesHacienda(2), "Claves de Hacienda para tipo de IVA repercutido");
    EXPECT_EQ(textoClavesHacienda({"0: a", "1: b"}), "0: a\r\n1: b");
}

TEST_F(Catalogos, WhatInvoicesOrEntriesUseIsNotDeleted) {
    exec("INSERT INTO Facturas (Asiento, Tipo, CodIva2, FPagoID) VALUES (1, 'S', 7, 3)");
    exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (1, 'OBRA1')");
    // Bills of the portfolio with no invoice behind them, and a cash-basis
    // payment: their methods are kept too, the message says how many use them.
    linea(2, "2024-02-01", "4300000000", "D", 10);
    linea(2, "2024-02-01", "4300000000", "D", 12);
    linea(3, "2023-11-01", "4300000000", "D", 5);
    exec("UPDATE Apuntes SET FPagoID = 4 WHERE Asiento IN (2, 3)");
    exec("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FPagoID) VALUES (9, 10, 5)");
    // A third party that proposes a method does not keep it.
    tercero(50, "Propone el 8");
    exec("UPDATE Terceros SET FPagoID = 8 WHERE Codigo = 50");

    EXPECT_EQ(impideBorrarTipoIva(srv, 7).value_or(""), "Existen facturas utilizando ese tipo de iva, imposible borrarlo.");
    EXPECT_FALSE(impideBorrarTipoIva(srv, 6));
    struct Caso {
        std::int64_t fpago;
        const char* mensaje;  // "" for none
    };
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
    EXPECT_FALSE(impideBorrarEtiqueta(srv, "OBRA2"));
    EXPECT_EQ(impideEditarDiario(true).value_or(""), ansi(u8"Registro no editable, proceso abortado"));
    EXPECT_EQ(impideBorrarDiario(true).value_or(""), ansi(u8"Registro no borrable, proceso abortado"));
    EXPECT_FALSE(impideEditarDiario(false));
    EXPECT_FALSE(impideBorrarDiario(false));
}

TEST_F(Catalogos, JournalAndDescriptionCodesAreCheckedAgainstThePageRows) {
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
        if (c.alta) { EXPECT_EQ(revisaCodigoConcepto(c.codigo, c.alta, conceptos).value_or(""), c.concepto); }
    }
    EXPECT_FALSE(revisaCodigoConcepto("01", false, conceptos));
    const std::pair<const char*, const char*> rellenos[] = {{"7", "07"}, {" 7 ", "07"}, {"07", "07"}, {"12", "12"},
                                                          {"", ""},     {"A", "A"}};
    for (const auto& [tecleado, guardado] : rellenos) EXPECT_EQ(codigoConcepto(tecleado), guardado) << tecleado;
}

TEST_F(Catalogos, RenamingALabelInUseChangesEveryEntryOnceTheUserAgrees) {
    for (int asiento : {1, 2, 3}) exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (?, 'OBRA1')", {Value::integer(asiento)});
    exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (3, 'OTRA')");
    auto usos = [&](const char* e) {
        return entero("SELECT count(*) FROM ApuntesEtiquetas WHERE Etiqueta = ?", {Value::text(e)});
    };
    const std::string pregunta = ansi(u8"Dicha etiqueta ya ha sido usada en algún apunte. ¿Desea continuar?");

    // Not in use, or the same name: no question.
    EXPECT_TRUE(renombraEtiqueta(srv, "NUEVA", "NUEVA2", false));
    EXPECT_TRUE(renombraEtiqueta(srv, "OBRA1", "OBRA1", true));
    EXPECT_TRUE(ui.messages.empty());

    // No: nothing changes, and the caller is told to undo its save.
    ui.answers = {false};
    EXPECT_FALSE(renombraEtiqueta(srv, "OBRA1", "OBRA2", true));
    EXPECT_EQ(ui.last(), pregunta);
    EXPECT_EQ(usos("OBRA1"), 3);

    // Yes: inside the caller's transaction.
    ui.answers = {true};
    ASSERT_TRUE(db().BeginTrans());
    EXPECT_TRUE(renombraEtiqueta(srv, "OBRA1", "OBRA2", true));
    ASSERT_TRUE(db().CommitTrans());
    EXPECT_EQ(usos("OBRA1"), 0);
    EXPECT_EQ(usos("OBRA2"), 3);
    EXPECT_EQ(usos("OTRA"), 1);
}

}  // namespace
}  // namespace tallyra::test
