// Third parties: the company tax-id check, the identifier made of the name,
// the checks of "Aceptar" with the role accounts they ask for, and the role
// accounts reused or created inside the caller's transaction.
#include <gtest/gtest.h>

#include "core/text.h"
#include "masterdata/terceros.h"
#include "masterdata_fixture.h"

namespace tallyra::test {
namespace {

// Each case runs the check silently and expects a true result only when the expected message is
// empty. The message variable is preset to "previo", so a passing id must clear it and a failing
// one must replace it.
TEST(Chkcif, ChecksTheControlDigitOrLetter) {
    // This prefix is shared by the control errors; each case appends the expected digit or letter
    // and a closing quote. For example, "A58818502" expects "1'" and "A5881850B" expects "A'".
    const std::string ultima = ansi(u8"CIF erroneo, la última cifra debe ser '");
    struct Caso {
        const char* cif;
        std::string mensaje;  // "" valid
    };
    // A control may be a digit or a letter, and lowercase is accepted. For the eight-character
    // "A5881850", the missing control is reported as the expected letter. The extra "0" in
    // "A588185010" makes the control read as 10, so it fails against 1.
    const Caso casos[] = {
        {"A58818501", ""},
        {"A5881850A", ""},
        {"A5881850a", ""},
        {"A58818502", ultima + "1'"},
        {"A58818501X", ""},             // the rest after position 8 read as a number
        {"A588185010", ultima + "1'"},
        {"A5881850B", ultima + "A'"},
        {"A5881850", ultima + "A'"},
        {"Q2826000H", ""},
        {"Q28260008", ultima + "H'"},  // P, Q and S take a letter
        {"B00000000", ""},             // a sum that is a multiple of 10: control 0
        {"B0000000J", ""},
        {"K1234567", ""},  // T, X, L, M and K: the digits only
        {"X1234567ZZZ", ""},
        {"Z1234567X", ansi(u8"CIF erroneo, letra 'Z' de Sociedad no es válida")},
        {"A12B45678", ansi(u8"CIF erroneo, las posiciones desde 2 a 7 deben ser numéricas")},
        {"A123", ansi(u8"CIF erroneo, las posiciones desde 2 a 7 deben ser numéricas")},
        {"", ansi(u8"CIF erroneo, las posiciones desde 2 a 7 deben ser numéricas")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cif);
        std::string mensaje = "previo";
        // With false as the third argument nothing is shown, so only the return value and the
        // message variable are compared.
        EXPECT_EQ(CHKCIF(c.cif, &mensaje, false), c.mensaje.empty());
        EXPECT_EQ(mensaje, c.mensaje);
    }
    // Shown: a warning titled by the message variable's text.
    ScopedRecordingInteraction ui;
    std::string titulo = "CIF de la empresa";
    EXPECT_FALSE(CHKCIF("A58818502", &titulo));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.messages[0].title, "CIF de la empresa");
    // The shown text is the same message the silent form returns for this id.
    EXPECT_EQ(ui.messages[0].text, ultima + "1'");
    // A valid id with no message variable shows nothing, so the count stays at one.
    EXPECT_TRUE(CHKCIF("A58818501"));
    EXPECT_EQ(ui.messages.size(), 1u);
}

// The identifier is "#" followed by the name in upper case, with spaces and punctuation dropped.
// The second case keeps accented letters, upper-cased, and stops at twenty characters counting the
// "#".
TEST(Chkcif, AnIdentifierIsMadeOfTheNameWhenNoneIsGiven) {
    EXPECT_EQ(cifPorNombre("Hnos. Garcia, S.L."), "#HNOSGARCIASL");
    EXPECT_EQ(cifPorNombre(ansi(u8"Pérez y Compañía de Transportes")), ansi(u8"#PÉREZYCOMPAÑÍADETRA"));
    // An empty name still yields the bare "#".
    EXPECT_EQ(cifPorNombre(""), "#");
}

// Every test here starts with third party 1, "Existente", holding tax id B00000000, so both that
// code and that id count as taken.
class Terceros : public MaestrosTest {
protected:
    void SetUp() override {
        MaestrosTest::SetUp();
        // A fatal failure in the base setup stops here, so no rows are written to a database that
        // was not prepared.
        if (HasFatalFailure()) return;
        tercero(1, "Existente");
        exec("UPDATE Terceros SET Cif = 'B00000000' WHERE Codigo = 1");
    }
    // This party would be accepted as an append: code 2 is unused, the id passes the check, and no
    // role asks for an account.
    TerceroTecleado nuevo() {
        TerceroTecleado t;
        t.codigo = 2;
        t.nombre = "ACME";
        t.cif = "A58818501";
        return t;
    }
};

// Each case changes the valid party in one way and expects a refusal, the field to focus, and no
// account creation. The edit at the end shows that the duplicate checks skip the record's own code
// and tax id.
TEST_F(Terceros, AceptarRefusesWithTheFieldToFocus) {
    using Campo = RevisionTercero::Campo;
    struct Caso {
        const char* que;
        std::function<void(TerceroTecleado&)> cambia;
        // True checks as an append. The supplier case checks as an edit, which shows the account
        // check also applies when editing.
        bool alta;
        std::string mensaje;
        Campo campo;
    };
    const Caso casos[] = {
        {"no code", [](TerceroTecleado& t) { t.codigo = 0; }, true, "", Campo::Codigo},
        {"code in use", [](TerceroTecleado& t) { t.codigo = 1; }, true,
         ansi(u8"Ya existe un tercero con ese mismo número de código"), Campo::Codigo},
        {"tax id in use", [](TerceroTecleado& t) { t.cif = " B00000000 "; }, true,
         ansi(u8"Ya existe un tercero con ese mismo número de CIF"), Campo::Codigo},
        {"customer account missing",
         [](TerceroTecleado& t) {
             t.cliente = true;
             t.cuentaCliente = "4300999999";
         },
         true, "cuenta contable de cliente inexistente", Campo::CuentaCliente},
        {"supplier account missing",
         [](TerceroTecleado& t) {
             t.proveedor = true;
             t.cuentaProveedor = "4000999999";
         },
         false, "cuenta contable de proveedor/acreedor inexistente", Campo::CuentaProveedor},
        {"worker account missing",
         [](TerceroTecleado& t) {
             t.trabajador = true;
             t.cuentaTrabajador = "4650999999";
         },
         true, "cuenta contable de trabajador inexistente", Campo::CuentaTrabajador},
        {"partner account missing",
         [](TerceroTecleado& t) {
             t.socio = true;
             t.cuentaSocio = "5510999999";
         },
         true, "cuenta contable de socio inexistente", Campo::CuentaSocio},
        {"bad bank account",
         [](TerceroTecleado& t) {
             t.bcoCod = "2100";
             t.bcoSuc = "0418";
             t.bcoDC = "44";
             t.bcoCta = "0200051332";
         },
         true, "", Campo::Banco},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        TerceroTecleado t = nuevo();
        c.cambia(t);
        RevisionTercero r = revisaTercero(srv, t, c.alta);
        EXPECT_FALSE(r.aceptado);
        // The bank case's wording is not pinned down; the test only requires that some reason is
        // given.
        if (c.campo != Campo::Banco) {
            EXPECT_EQ(r.mensaje, c.mensaje);
        } else {
            EXPECT_FALSE(r.mensaje.empty());
        }
        EXPECT_EQ(r.campo, c.campo);
        // A refused party never asks for role accounts to be created.
        EXPECT_FALSE(r.crea.alguna());
    }
    // Editing keeps its own code and tax id.
    TerceroTecleado t = nuevo();
    t.codigo = 1;
    t.cif = "B00000000";
    EXPECT_TRUE(revisaTercero(srv, t, false).aceptado);
    // Since setup nothing has been shown, so every refusal in the loop was reported only through
    // the result.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Terceros, EmptyRoleAccountsAreToBeCreated) {
    TerceroTecleado t = nuevo();
    t.cliente = t.proveedor = t.trabajador = t.socio = true;
    t.cuentaSocio = "5510000000";  // in the template's chart
    // An empty id is replaced by the identifier built from the name, returned in the result's cif.
    t.cif = "";
    t.nombre = "Hnos. Garcia, S.L.";
    RevisionTercero r = revisaTercero(srv, t, true);
    ASSERT_TRUE(r.aceptado);
    EXPECT_EQ(r.cif, "#HNOSGARCIASL");
    EXPECT_TRUE(r.crea.lCreaCliente && r.crea.lCreaProveedor && r.crea.lCreaTrabajador);
    EXPECT_FALSE(r.crea.lCreaDeudor || r.crea.lCreaAcreedor || r.crea.lCreaSocio);
    // The underlined links ask for a debtor and a creditor instead.
    t.deudor = t.acreedor = true;
    r = revisaTercero(srv, t, true);
    EXPECT_TRUE(r.crea.lCreaDeudor && r.crea.lCreaAcreedor);
    EXPECT_FALSE(r.crea.lCreaCliente || r.crea.lCreaProveedor);
    // A generated identifier is not checked, and no question is asked.
    EXPECT_TRUE(ui.messages.empty());
}

// A bad company id is refused with focus on the tax id and no message of its own, after a yes/no
// question. The question joins the check's error to "continue anyway", and answering yes accepts
// the party.
TEST_F(Terceros, AFailedTaxIdCheckAsksWhetherToGoOn) {
    const std::string pregunta =
        ansi(u8"CIF erroneo, la última cifra debe ser '1'\r\n\r\n¿Desea continuar de todas formas?");
    TerceroTecleado t = nuevo();
    t.cif = "A58818502";
    RevisionTercero r = revisaTercero(srv, t, true);
    EXPECT_FALSE(r.aceptado);
    EXPECT_EQ(r.campo, RevisionTercero::Campo::Cif);
    EXPECT_TRUE(r.mensaje.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "yesno");
    EXPECT_EQ(ui.messages[0].text, pregunta);
    // The queued answer is used by the next question asked.
    ui.answers = {true};
    EXPECT_TRUE(revisaTercero(srv, t, true).aceptado);

    // A natural person's id is a NIF; other kinds of id are not checked.
    ui.messages.clear();
    // A natural person's id is checked differently. "12345678Z" passes, while the company id asks
    // once more (one new message) and is not accepted.
    t.personaFisica = true;
    t.cif = "12345678Z";
    EXPECT_TRUE(revisaTercero(srv, t, true).aceptado);
    t.cif = "A58818501";
    EXPECT_FALSE(revisaTercero(srv, t, true).aceptado);
    EXPECT_EQ(ui.messages.size(), 1u);
    // Id kind 3 is not checked: the party is accepted and no message is added.
    t.cifTipo = 3;
    EXPECT_TRUE(revisaTercero(srv, t, true).aceptado);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(Terceros, RoleAccountsAreReusedByNameOrCreatedInTheCallersTransaction) {
    sinCuentas();
    cuenta("4300000017", "Otro cliente");
    cuenta("4000000004", "ACME");
    cuenta("4650000000", "acme");  // names compare exactly
    CreaCuentas crea;
    crea.lCreaCliente = crea.lCreaProveedor = crea.lCreaTrabajador = crea.lCreaSocio = true;
    CuentasRol c;
    ASSERT_TRUE(db().BeginTrans());
    // For customer, the only 430 account has another name, so 4300000018 follows 4300000017. For
    // supplier, 4000000004 carries the exact name and is reused. For worker, "acme" differs in
    // case, so 4650000001 follows 4650000000. For partner, the 551 series is empty and starts at
    // 5510000000.
    ASSERT_TRUE(cuentasTercero(srv, "ACME", crea, c));
    EXPECT_EQ(c.cliente, "4300000018");
    EXPECT_EQ(c.proveedor, "4000000004");
    EXPECT_EQ(c.trabajador, "4650000001");
    EXPECT_EQ(c.socio, "5510000000");
    // Each created account is named after the party and typed D or H by role: customer and partner
    // D, worker H.
    EXPECT_EQ(nombreCuenta("4300000018"), "ACME|D");
    EXPECT_EQ(nombreCuenta("4650000001"), "ACME|H");
    EXPECT_EQ(nombreCuenta("5510000000"), "ACME|D");
    // They belong to the caller's transaction.
    db().RollBackTrans();
    EXPECT_EQ(nombreCuenta("4300000018"), "");

    // A debtor and a creditor: 44 and 41, reusing 43 and 40 accounts of the name first.
    CreaCuentas deudor;
    deudor.lCreaDeudor = deudor.lCreaAcreedor = true;
    CuentasRol d;
    // "Nuevo" has no accounts, so each series starts at its first code.
    ASSERT_TRUE(cuentasTercero(srv, "Nuevo", deudor, d));
    EXPECT_EQ(d.cliente, "4400000000");
    EXPECT_EQ(d.proveedor, "4100000000");
    CuentasRol e;
    // The ACME supplier account, made before the transaction, survives the rollback and is reused
    // ahead of a 41 account.
    ASSERT_TRUE(cuentasTercero(srv, "ACME", deudor, e));
    EXPECT_EQ(e.proveedor, "4000000004");

    // Nothing asked: nothing read or written.
    CuentasRol nada;
    EXPECT_TRUE(cuentasTercero(srv, "ACME", CreaCuentas{}, nada));
    EXPECT_EQ(nada.cliente + nada.proveedor + nada.trabajador + nada.socio, "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Terceros, AnAccountThatCannotBeCreatedFailsWithTheReason) {
    // Without grouping account 430 no customer account can be made. The whole call fails and shows
    // which grouping is missing.
    exec("DELETE FROM CtasAgrup WHERE Codigo = '430'");
    CreaCuentas crea;
    crea.lCreaProveedor = crea.lCreaCliente = true;
    CuentasRol c;
    EXPECT_FALSE(cuentasTercero(srv, "ACME", crea, c));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.last().find(ansi(u8"No se encontró la cuenta de agrupación 430")), std::string::npos);
}

TEST_F(Terceros, AThirdPartyThatTheBooksStillNameIsKept) {
    // Party 1 has an invoice; 2 a bill of the portfolio with no invoice; 3 a
    // withholding; 4 is the third party of a bank; 5 only proposes accounts.
    for (std::int64_t c : {2, 3, 4, 5}) tercero(c, "Tercero " + std::to_string(c));
    exec("INSERT INTO Facturas (Asiento, Tipo, Sujeto) VALUES (1, 'R', 1)");
    // Both lines are then assigned to party 2 with payment id 6, which gives the "(2)" in its
    // message; the single withholding gives "(1)".
    linea(2, "2024-02-01", "4300000000", "D", 10);
    linea(3, "2023-12-01", "4300000000", "D", 20);
    exec("UPDATE Apuntes SET TerceroID = 2, FPagoID = 6");
    exec("INSERT INTO Retenciones (Asiento, Sujeto) VALUES (4, 3)");
    exec("INSERT INTO Bancos (Codigo, Nombre, Tercero) VALUES (2, 'Banco', 4)");

    struct Caso {
        std::int64_t codigo;
        const char* mensaje;  // "" for none
    };
    const Caso casos[] = {
        {1, "Ya existen facturas asignadas a dicho tercero, imposible borrar"},
        {2, "Ya existen apuntes o efectos de cartera asignados a dicho tercero (2), imposible borrar"},
        {3, "Ya existen retenciones asignadas a dicho tercero (1), imposible borrar"},
        {4, "El banco 2 tiene asignado dicho tercero, imposible borrar"},
        {5, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // An empty optional, meaning nothing prevents deletion, compares as "".
        EXPECT_EQ(impideBorrarTercero(srv, c.codigo).value_or(""), c.mensaje);
    }
}

}  // namespace
}  // namespace tallyra::test
