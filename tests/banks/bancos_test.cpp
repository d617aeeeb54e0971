// The rules of banks: the bank form's checks in their order, each input
// stopping at its message and field; and the statement import's steps on a
// real company file (the bank's row, its ledger balance of the fiscal year,
// the reader and its messages).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "banks/bancos.h"
#include "banks/norma43.h"
#include "banks/norma43_fixture.h"
#include "core/date.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "services/maestros_fixture.h"

namespace tallyra::test {
namespace {

// Each case starts from the same valid bank and changes only what it names, so the expected
// message is the first check that fails; the case list's order follows the form's order of checks.
TEST(Bancos, TheFormChecksInItsOrderEachStoppingAtItsMessage) {
    using C = RevisionBanco::Campo;
    // 2100 0418 45 0200051332 is a valid account; ES91 its IBAN prefix.
    const BancoTecleado bueno{7, "Banco Sur", "ES91", "2100", "0418", "45", "0200051332", "5720000001"};
    // Only code 3 counts as taken, so the valid bank's 7 passes and the "existing code" cases hit
    // the lookup.
    auto existeBanco = [](std::int64_t c) { return c == 3; };
    // Only the valid bank's ledger account exists, so any other code, such as 5720000099, fails
    // the last check.
    auto existeCuenta = [](std::string_view c) { return c == "5720000001"; };
    // A change to the valid bank, whether it is a new bank (alta) or an edit, and the message and
    // field the form must stop at.
    struct Caso {
        const char* que;
        std::function<void(BancoTecleado&)> cambia;
        bool alta;
        std::string mensaje;  // "" accepted
        // Compared only when the case expects a rejection; an accepted result's field is not
        // checked.
        C campo;
    };
    // "existing code when editing" passes with alta false, so the code lookup applies only to new
    // banks. "empty name" also clears the IBAN prefix and ledger account yet expects the name's
    // message, so the name is checked before both.
    const std::vector<Caso> casos = {
        {"valid", [](BancoTecleado&) {}, true, "", C::Codigo},
        {"code 0", [](BancoTecleado& b) { b.codigo = 0; }, true, ansi(u8"Código inválido"), C::Codigo},
        {"existing code", [](BancoTecleado& b) { b.codigo = 3; }, true, ansi(u8"Código existente, seleccione otro"),
         C::Codigo},
        {"existing code when editing", [](BancoTecleado& b) { b.codigo = 3; }, false, "", C::Codigo},
        {"empty name before anything else", [](BancoTecleado& b) { b.nombre = "  ", b.codIban.clear(), b.ctaConta.clear(); },
         true, ansi(u8"Nombre inválido"), C::Nombre},
        {"IBAN prefix", [](BancoTecleado& b) { b.codIban.clear(); }, true, ansi(u8"Código de pais inválido"), C::Iban},
        {"entity", [](BancoTecleado& b) { b.codBanco.clear(); }, true, ansi(u8"Código de entidad inválido"), C::Entidad},
        {"branch", [](BancoTecleado& b) { b.codSuc.clear(); }, true, ansi(u8"Código de oficina inválido"), C::Oficina},
        {"control digits", [](BancoTecleado& b) { b.codDC.clear(); }, true, ansi(u8"Dígito de control inválido"), C::DC},
        {"account number", [](BancoTecleado& b) { b.codCuenta.clear(); }, true, ansi(u8"Número de cuenta inválido"),
         C::Cuenta},
        {"wrong control digits", [](BancoTecleado& b) { b.codDC = "44"; }, true,
         ansi(u8"Dígito de control bancario erroneo, debería ser '45'"), C::DC},
        {"short entity", [](BancoTecleado& b) { b.codBanco = "210"; }, true,
         ansi(u8"El código de banco ha de tener 4 caracteres"), C::Entidad},
        {"letters in the account", [](BancoTecleado& b) { b.codCuenta = "02000513X2"; }, true,
         ansi(u8"Cuenta bancaria erronea, todas las posiciones han de ser numéricas"), C::Cuenta},
        {"wrong IBAN check digits", [](BancoTecleado& b) { b.codIban = "ES90"; }, true,
         ansi(u8"Dígito de control IBAN inválido. Deberia ser: 91"), C::Iban},
        {"no ledger account", [](BancoTecleado& b) { b.ctaConta.clear(); }, true, ansi(u8"Cuenta contable inválida"),
         C::CtaConta},
        {"unknown ledger account", [](BancoTecleado& b) { b.ctaConta = "5720000099"; }, true,
         ansi(u8"Cuenta contable inválida"), C::CtaConta},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A fresh copy each time, so one case's change never leaks into the next.
        BancoTecleado b = bueno;
        c.cambia(b);
        RevisionBanco r = revisaBanco(b, c.alta, existeBanco, existeCuenta);
        // Acceptance and an empty message go together: an accepted revision carries no text.
        EXPECT_EQ(r.aceptado, c.mensaje.empty());
        EXPECT_EQ(r.mensaje, c.mensaje);
        if (!c.mensaje.empty()) {
            EXPECT_EQ(r.campo, c.campo);
        }
    }
    // The remittance suffix is three digits padded with zeros on the left: "7" gives "007", " 12"
    // gives "012", and three digits stay as they are.
    EXPECT_EQ(sufijoRemesa("7"), "007");
    EXPECT_EQ(sufijoRemesa(" 12"), "012");
    EXPECT_EQ(sufijoRemesa("123"), "123");
}

// A company with one ledger account and three banks: bank 1 points at that account, bank 2 at
// 5720000077, which is not in Cuentas, and bank 3 at the short code "5720".
class Importacion : public EmpresaTest {
protected:
    void SetUp() override {
        EmpresaTest::SetUp();
        // A fatal failure in the base setup leaves no company to write to, so the rest is skipped.
        if (HasFatalFailure()) return;
        exec("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000001', 'Banco Sur', 'D')");
        exec("INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) "
             "VALUES (1, 'Banco Sur', 'ES91', '2100', '0418', '45', '0200051332', '5720000001'), "
             "(2, 'Sin cuenta', 'ES91', '2100', '0418', '45', '0200051332', '5720000077'), "
             "(3, 'Cuenta corta', 'ES91', '2100', '0418', '45', '0200051332', '5720')");
        // Bank 1's ledger lines: 1000.00 and 500.00 in 2024 make the 1500.00 balance the load
        // reports.
        linea(1, "2024-01-10", "5720000001", "D", 1000.00);
        linea(2, "2024-02-10", "5720000001", "D", 500.00);
        // Another year does not count.
        linea(3, "2023-12-31", "5720000001", "D", 77.00);
        // The statement's path in the program's code page, as cargaMovimientos takes it.
        fichero = pathToAnsi(root.path() / "extracto.n43");
        // Written in binary so the statement's records reach the reader byte for byte, with no
        // line-ending conversion.
        std::ofstream(root.path() / "extracto.n43", std::ios::binary) << test::fichero(extractoLuz());
    }
    std::string fichero;
    // Filled by cargaMovimientos with one row per movement kept.
    DataSet movs;
    // What the load found: bank name, balance, journal and ledger account.
    CargaBancaria carga;
};

TEST_F(Importacion, TheBankItsLedgerBalanceAndTheReader) {
    // Each label is the code padded to three digits, a colon and the name.
    EXPECT_EQ(listaBancos(srv), (std::vector<std::string>{"001: Banco Sur", "002: Sin cuenta", "003: Cuenta corta"}));
    // The code is read back from the front of the label: "002: Sin cuenta" gives 2.
    EXPECT_EQ(codigoBancoDe("002: Sin cuenta"), 2);
    // The user's journals of the catalogue, not the system's.
    EXPECT_EQ(listaDiarios(srv), std::vector<std::string>{"1"});
    // The new journals show up in code order after "1".
    exec("INSERT INTO Diarios (Codigo, Nombre) VALUES ('3', 'Bancos'), ('B', 'Caja')");
    EXPECT_EQ(listaDiarios(srv), (std::vector<std::string>{"1", "3", "B"}));

    ASSERT_TRUE(cargaMovimientos(srv, 1, fichero, "3", movs, carga));
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(carga.banco, "Banco Sur");
    // 1000.00 + 500.00; the 77.00 dated 2023 falls outside the fiscal year.
    EXPECT_EQ(carga.saldo, 1500.00);
    EXPECT_EQ(carga.diario, "3");
    EXPECT_EQ(carga.cuenta, "5720000001");
    ASSERT_EQ(movs.RecCount(), 1);
    EXPECT_EQ(movs.FieldGet("DIARIO").asText(), "3");
    EXPECT_EQ(movs.FieldGet("CTACONTABCO").asText(), "5720000001");
    // CUENTA is the bank's own account number, while CTACONTABCO is its ledger account.
    EXPECT_EQ(movs.FieldGet("CUENTA").asText(), "0200051332");
    // The century is the fiscal year's.
    EXPECT_EQ(toIso(movs.FieldGet("FECHAOP").asDay()), "2024-03-05");

    // Nothing chosen: false, nothing said.
    EXPECT_FALSE(cargaMovimientos(srv, 0, fichero, "1", movs, carga));
    // An empty file path is treated like no bank: false, and no message.
    EXPECT_FALSE(cargaMovimientos(srv, 1, "", "1", movs, carga));
    EXPECT_TRUE(ui.messages.empty());

    struct Caso {
        std::int64_t banco;
        std::string mensaje;
        std::string titulo;
    };
    // Bank 9 does not exist; banks 2 and 3 exist but their ledger accounts are not found (one is
    // absent, the other is only four digits), and both give the same message.
    for (const Caso& c : std::vector<Caso>{{9, msgBancoNoEncontrado(), ""},
                                           {2, msgCuentaNoEncontrada(), ""},
                                           {3, msgCuentaNoEncontrada(), ""}}) {
        SCOPED_TRACE(c.banco);
        // Cleared for each case, so exactly one message must come from each failed load.
        ui.messages.clear();
        EXPECT_FALSE(cargaMovimientos(srv, c.banco, fichero, "1", movs, carga));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.mensaje);
    }

    // Posted already: the reader's text under the import's title.
    ui.messages.clear();
    // A credit of 123.45 on the bank's account on the statement's movement date; the reader then
    // counts that movement as posted, so nothing is left to load.
    linea(4, "2024-03-05", "5720000001", "H", 123.45);
    EXPECT_FALSE(cargaMovimientos(srv, 1, fichero, "1", movs, carga));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, msgSinApuntes());
    EXPECT_EQ(ui.messages[0].title, tituloErrorImportacion());
    // The failed load leaves the movements' data set empty.
    EXPECT_EQ(movs.RecCount(), 0);
}

TEST_F(Importacion, SkippedMovementsAreToldWhenSomeAreKept) {
    std::ofstream(root.path() / "extracto.n43", std::ios::binary) << test::fichero(extractoCuatro());
    // Bank 1's account number is changed before loading the four-movement statement.
    exec("UPDATE Bancos SET CodCuenta = '0000000001' WHERE Codigo = 1");
    linea(4, "2024-03-05", "5720000001", "D", 60.00);  // 1560: after E 100, S 50, E 10
    linea(5, "2024-03-05", "5720000001", "H", 500.00);
    ASSERT_TRUE(cargaMovimientos(srv, 1, fichero, "1", movs, carga));
    // All of 2024's lines count: 1000 + 500 + 60 - 500 = 1060.00.
    EXPECT_EQ(carga.saldo, 1060.00);
    EXPECT_EQ(movs.RecCount(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Three of the four movements are skipped and one is kept; the load still succeeds and reports
    // the count in a single message with its own title.
    EXPECT_EQ(ui.messages[0].text, msgSaltados(3));
    EXPECT_EQ(ui.messages[0].title, tituloSaltados());
}

}  // namespace
}  // namespace tallyra::test
