// The lookups of the data services on a company file: existence and use
// checks, records and values of the master tables, balances from Saldos and
// from the journal, the account searches, prefix searches in which a typed
// "%" or "_" stands for itself, and the selection lists.
#include <gtest/gtest.h>

#include <functional>

#include "core/text.h"
#include "maestros_fixture.h"

using namespace tallyra;
using test::EmpresaTest;

namespace {

// Runs on EmpresaTest's company file, using its srv and the helpers exec, linea and entero.
class ConsultasTest : public EmpresaTest {};

std::int32_t dia(int y, int m, int d) { return dayNumber(y, m, d); }

}  // namespace

// Each case runs one check against the rows inserted here or against the template's own rows
// (accounts, groupings, asset type 14, VAT type 56). SCOPED_TRACE names the failing case.
TEST_F(ConsultasTest, ExistenceAndUseChecks) {
    exec("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (1, 'Uno', 'B11111111'), (2, 'Dos', 'B22222222')");
    // Payment method 3, and VAT type 7 in the second VAT column, give the "used" cases. The other
    // codes must read as free.
    exec("INSERT INTO Facturas (Asiento, Tipo, Fecha, NumDoc, Sujeto, FPagoID, CodIva2) "
         "VALUES (10, 'S', '2024-05-01', 'F-1', 1, 3, 7)");
    // This line in entry 10 gives 4000000000 movements, while 5700000000 has none.
    linea(10, "2024-05-01", "4000000000", "H", 121);
    // Ties an Efectos row to entry 10, so HayEfectosEnAsiento(10) holds.
    exec("INSERT INTO Efectos (ApunteID, Asiento) VALUES (1, 10)");
    exec("INSERT INTO Etiquetas (Nombre) VALUES ('URGENTE')");
    exec("INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (10, 'URGENTE')");
    exec("INSERT INTO Activos (Nombre, Tipo) VALUES ('Torno', 5)");
    exec("INSERT INTO Usuarios (Codigo, Nombre) VALUES ('A', 'ANA')");

    struct Caso {
        const char* que;
        bool esperado;
        std::function<bool()> consulta;
    } casos[] = {
        {"cuenta", true, [&] { return srv.ExisteCuenta("5700000000"); }},
        {"cuenta ajena", false, [&] { return srv.ExisteCuenta("5700000009"); }},
        {"agrupacion", true, [&] { return srv.ExisteCuentaAgrupacion("430"); }},
        {"agrupacion ajena", false, [&] { return srv.ExisteCuentaAgrupacion("439"); }},
        {"tipo de activo", true, [&] { return srv.ExisteActivoTipo(14); }},
        {"tipo de activo ajeno", false, [&] { return srv.ExisteActivoTipo(15); }},
        {"asiento", true, [&] { return srv.ExisteAsiento(10); }},
        {"asiento ajeno", false, [&] { return srv.ExisteAsiento(11); }},
        {"tercero por cif", true, [&] { return srv.ExisteTercero(Value::text("B22222222")); }},
        {"tercero por cif ajeno", false, [&] { return srv.ExisteTercero(Value::text("B3")); }},
        {"tercero por codigo", true, [&] { return srv.ExisteTercero(Value::integer(2)); }},
        {"tercero por codigo ajeno", false, [&] { return srv.ExisteTercero(Value::integer(3)); }},
        {"factura en asiento", true, [&] { return srv.ExisteFacturaEnAsiento(10); }},
        {"factura en asiento ajeno", false, [&] { return srv.ExisteFacturaEnAsiento(11); }},
        {"tipo de iva", true, [&] { return srv.ExisteTipoIva(56); }},
        {"tipo de iva ajeno", false, [&] { return srv.ExisteTipoIva(99); }},
        {"usuario", true, [&] { return srv.ExisteUsuario("A"); }},
        {"usuario ajeno", false, [&] { return srv.ExisteUsuario("B"); }},
        {"movimientos", true, [&] { return srv.HayMovimientosEnCuenta("4000000000"); }},
        {"sin movimientos", false, [&] { return srv.HayMovimientosEnCuenta("5700000000"); }},
        {"forma de pago usada", true, [&] { return srv.HayFacturasConFPago(3); }},
        {"forma de pago libre", false, [&] { return srv.HayFacturasConFPago(1); }},
        {"tipo de iva usado en la segunda linea", true, [&] { return srv.HayFacturasConTipoIva(7); }},
        {"tipo de iva libre", false, [&] { return srv.HayFacturasConTipoIva(6); }},
        {"activos del tipo", true, [&] { return srv.HayActivosConTipo(5); }},
        {"sin activos del tipo", false, [&] { return srv.HayActivosConTipo(4); }},
        {"efectos", true, [&] { return srv.HayEfectosEnAsiento(10); }},
        {"sin efectos", false, [&] { return srv.HayEfectosEnAsiento(11); }},
        {"tercero utilizado", true, [&] { return srv.TerceroUtilizado(1); }},
        {"tercero sin facturas", false, [&] { return srv.TerceroUtilizado(2); }},
        {"etiqueta usada", true, [&] { return srv.EtiquetaUsada("URGENTE"); }},
        {"etiqueta libre", false, [&] { return srv.EtiquetaUsada("OTRA"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(c.consulta(), c.esperado);
    }
}

// Several accounts in one read answer each as ExisteCuenta would, past the
// size of one statement's block too.
TEST_F(ConsultasTest, SeveralAccountsCheckedTogether) {
    // The list holds a duplicate, an empty code and a code with a leading blank, each of which
    // must answer as ExisteCuenta does. The loop adds 150 more: odd i gives 4770000000, even i
    // gives "47700000" + (10 + i), e.g. i = 0 gives "4770000010". That makes 156 codes, more than
    // one statement's block.
    std::vector<std::string> cuentas = {"5700000000", "5700000009", "", "5700000000", " 5700000000"};
    for (int i = 0; i < 150; ++i) cuentas.push_back(i % 2 ? "4770000000" : "47700000" + std::to_string(10 + i));
    cuentas.push_back("7000000000");
    const std::vector<bool> existen = existenCuentas(srv, cuentas);
    ASSERT_EQ(existen.size(), cuentas.size());
    // Each answer is compared with the single-account check, in the same order as the input.
    for (std::size_t i = 0; i < cuentas.size(); ++i) EXPECT_EQ(existen[i], srv.ExisteCuenta(cuentas[i])) << cuentas[i];
    EXPECT_TRUE(existen.front());
    EXPECT_TRUE(existen.back());
    // 5700000009 is not an account of the template.
    EXPECT_FALSE(existen[1]);
    // No codes in gives no answers.
    EXPECT_TRUE(existenCuentas(srv, {}).empty());
}

TEST_F(ConsultasTest, AnInvoiceNumberRepeatedInTheFiscalYear) {
    // Third party 1 has F-1 in 2024 and F-2 in 2023. Only the 2024 invoice lies in the fiscal year
    // being checked.
    exec("INSERT INTO Facturas (Asiento, Tipo, Fecha, NumDoc, Sujeto) VALUES "
         "(10, 'S', '2024-05-01', 'F-1', 1), (11, 'S', '2023-05-01', 'F-2', 1)");
    EXPECT_TRUE(srv.ExisteFacturaConMismoNumero(1, "F-1"));
    // The number is trimmed before comparing.
    EXPECT_TRUE(srv.ExisteFacturaConMismoNumero(1, "  F-1  "));
    // The third argument excludes an entry: 12 is not F-1's entry, so F-1 is still found, while 10
    // excludes it.
    EXPECT_TRUE(srv.ExisteFacturaConMismoNumero(1, "F-1", 12));
    EXPECT_FALSE(srv.ExisteFacturaConMismoNumero(1, "F-1", 10));  // the invoice itself
    EXPECT_FALSE(srv.ExisteFacturaConMismoNumero(2, "F-1"));      // another third party
    EXPECT_FALSE(srv.ExisteFacturaConMismoNumero(1, "F-2"));      // another fiscal year
}

TEST_F(ConsultasTest, RecordLookups) {
    // Third party 4300001 has a code that looks like a shortened account. Third party 5 has an
    // account for each role.
    exec("INSERT INTO Terceros (Codigo, Nombre, Cif, CuentaCliente, CuentaProveedor, CuentaTrabajador, CuentaSocio) "
         "VALUES (4300001, 'Por codigo', 'X1', '', '', '', ''), "
         "(5, 'Acme Sociedad', 'B12345678', '4300000001', '4000000007', '4650000003', '5510000002')");
    struct Caso {
        const char* que;
        Value valor;
        int tipo;
        std::int64_t codigo;  // 0: none
    } casos[] = {
        {"cliente", Value::text("4300001"), 2, 5},
        {"cliente por numero", Value::integer(4300001), 2, 5},
        {"fuera de la serie del cliente: codigo", Value::text("4000001"), 2, 0},
        {"proveedor", Value::text("4000007"), 3, 5},
        {"trabajador", Value::text("4650003"), 4, 5},
        {"socio", Value::text("5510002"), 5, 5},
        {"codigo", Value::integer(5), 1, 5},
        {"codigo como texto", Value::text(" 4300001 "), 1, 4300001},
        {"codigo de clase 1 con aspecto de cuenta", Value::text("4300001"), 1, 4300001},
        {"ninguno", Value::integer(6), 1, 0},
    };
    // tipo 1 looks up by code, and 2 to 5 by the customer, supplier, worker and partner accounts.
    // A seven-digit value such as "4000007" finds the ten-digit account 4000000007. "4000001" with
    // tipo 2 finds nothing, since 4000000001 is no customer account. A failed lookup gives an
    // empty record whose Codigo reads 0.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Record r = srv.GetTerceroInfo(c.valor, c.tipo);
        EXPECT_EQ(r.integer("Codigo"), c.codigo);
        EXPECT_EQ(r.empty(), c.codigo == 0);
    }

    // The CIF is trimmed and matched without regard to case.
    Record t = srv.GetTerceroInfoPorCIF("  b12345678 ");
    ASSERT_TRUE(t);
    EXPECT_EQ(t.text("Nombre"), "Acme Sociedad");
    // The insert set neither CIFPAIS nor Iva, so "ES" and true are the column defaults.
    EXPECT_EQ(t.FCount(), 42);  // every column of Terceros
    EXPECT_EQ(t.FieldName(1), "Codigo");
    EXPECT_EQ(t.text("CIFPAIS"), "ES");
    EXPECT_TRUE(t.logical("Iva"));
    // Names are found whatever the case they were stored in.
    EXPECT_EQ(srv.GetTerceroInfoPorNombre(" ACME sociedad ").integer("Codigo"), 5);
    // Only a whole name matches; "Acme" alone does not find "Acme Sociedad".
    EXPECT_FALSE(srv.GetTerceroInfoPorNombre("Acme"));
    for (const char* cuenta : {"4300000001", "4000000007", "4650000003", "5510000002"}) {
        SCOPED_TRACE(cuenta);
        EXPECT_EQ(srv.GetTerceroInfoPorCuenta(cuenta).integer("Codigo"), 5);
    }
    EXPECT_FALSE(srv.GetTerceroInfoPorCuenta("4300000002"));

    Record iva = srv.GetIvaInfo(30);
    EXPECT_EQ(iva.text("Nombre"), "Adq. intracomunitarias bienes 21%");
    EXPECT_EQ(iva.number("Iva"), 21.0);
    EXPECT_TRUE(iva.logical("AutoRep"));
    // Unknown codes, such as VAT type 99 or payment method 0, give a record that tests false.
    EXPECT_FALSE(srv.GetIvaInfo(99));
    EXPECT_EQ(srv.GetFormaDePagoInfo(3).text("Nombre"), ansi(u8"Transf. 30 días"));
    EXPECT_FALSE(srv.GetFormaDePagoInfo(0));
    exec("INSERT INTO Bancos (Codigo, Nombre, CtaConta) VALUES (7, 'Banco', '5720000001')");
    EXPECT_EQ(srv.GetBancoInfo(7).text("CtaConta"), "5720000001");
    EXPECT_EQ(srv.GetBancoInfoPorCuenta("5720000001").integer("Codigo"), 7);
    EXPECT_FALSE(srv.GetBancoInfoPorCuenta("5720000002"));
}

TEST_F(ConsultasTest, ValueLookups) {
    // The account's Tipo column, or "" for an account that does not exist.
    EXPECT_EQ(srv.GetCuentaTipo("4000000000"), "H");
    EXPECT_EQ(srv.GetCuentaTipo("4000000009"), "");
    EXPECT_EQ(srv.GetDiarioTipo("A"), "Apertura");
    EXPECT_EQ(srv.GetDiarioTipo("Z"), "");
    exec("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('4300000002', 'Acme'), ('4000000002', 'Acme'), "
         "('4100000002', 'ACME')");
    // Exact case here: 'ACME' (4100000002) is not returned. The matches come ordered by code.
    EXPECT_EQ(srv.GetCuentasConNombre("Acme"), (std::vector<std::string>{"4000000002", "4300000002"}));
    EXPECT_TRUE(srv.GetCuentasConNombre("Nadie").empty());
    EXPECT_TRUE(srv.GetEtiquetas().empty());
    exec("INSERT INTO Etiquetas (Nombre) VALUES ('ZETA'), ('ALFA')");
    // The tags come sorted by name, not in insertion order.
    EXPECT_EQ(srv.GetEtiquetas(), (std::vector<std::string>{"ALFA", "ZETA"}));

    // The "?" starting values show each output is overwritten. For VAT type 1, cuentaAuto becomes
    // "".
    std::string cuentaIva = "?", cuentaRec = "?", cuentaAuto = "?";
    bool deducible = false;
    ASSERT_TRUE(srv.GetIvaCuentas(30, cuentaIva, cuentaRec, deducible, cuentaAuto));
    EXPECT_EQ(cuentaIva, "4720100021");
    EXPECT_EQ(cuentaRec, "4720100021");
    EXPECT_TRUE(deducible);
    EXPECT_EQ(cuentaAuto, "4770100021");
    ASSERT_TRUE(srv.GetIvaCuentas(1, cuentaIva, cuentaRec, deducible, cuentaAuto));
    EXPECT_EQ(cuentaIva, "4770000021");
    EXPECT_EQ(cuentaAuto, "");
    EXPECT_FALSE(srv.GetIvaCuentas(99, cuentaIva, cuentaRec, deducible, cuentaAuto));
}

TEST_F(ConsultasTest, OneAccountFromATypedFragment) {
    // Only the 2024 lines count toward the answer, so the debit is 100.5, not 1099.5.
    linea(1, "2024-02-01", "5700000000", "D", 100.5);
    linea(1, "2024-02-01", "5700000000", "H", 20);
    linea(2, "2023-02-01", "5700000000", "D", 999);  // another year
    exec("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('5700000001', '50% descuento'), "
         "('5700000002', '50x descuento'), ('5700000003', '500 descuento'), ('5700000004', 'a_b cuenta'), "
         "('5700000005', 'axb cuenta')");

    std::string codigo = "57", nombre = "algo";
    double debe = 1, haber = 1;
    // "57" matches several accounts. The outputs are then cleared to an empty name and a zero
    // debit.
    EXPECT_FALSE(srv.GetCuentaInfo(codigo, nombre, debe, haber));  // several
    EXPECT_EQ(nombre, "");
    EXPECT_EQ(debe, 0);

    codigo = "570000000";  // still several: 5700000000 to 5700000005
    EXPECT_FALSE(srv.GetCuentaInfo(codigo, nombre, debe, haber));
    exec("DELETE FROM Cuentas WHERE Codigo BETWEEN '5700000001' AND '5700000005'");
    codigo = "570";
    // With 5700000001 to 5700000005 deleted, "570" is unique and is completed to the full code.
    ASSERT_TRUE(srv.GetCuentaInfo(codigo, nombre, debe, haber));
    EXPECT_EQ(codigo, "5700000000");
    EXPECT_EQ(nombre, "Caja, euros");
    EXPECT_DOUBLE_EQ(debe, 100.5);
    EXPECT_DOUBLE_EQ(haber, 20);

    codigo = "";
    nombre = "caja";  // by name, without regard to case
    // With the code empty, the name is searched instead.
    ASSERT_TRUE(srv.GetCuentaInfo(codigo, nombre, debe, haber));
    EXPECT_EQ(codigo, "5700000000");
    codigo = "";
    nombre = "";
    // With both code and name empty, nothing is found.
    EXPECT_FALSE(srv.GetCuentaInfo(codigo, nombre, debe, haber));
}

TEST_F(ConsultasTest, APercentOrUnderscoreTypedInAPrefixMatchesItself) {
    exec("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('5700000001', '50% descuento'), "
         "('5700000002', '50x descuento'), ('5700000003', '500 descuento'), ('5700000004', 'a_b cuenta'), "
         "('5700000005', 'axb cuenta'), ('5700000006', 'c\\d')");
    struct Caso {
        const char* nombre;
        const char* codigo;  // "" when no single account matches
    } casos[] = {
        {"50%", "5700000001"}, {"50", ""}, {"a_b", "5700000004"}, {"a_", "5700000004"},
        {"%", ""},             {"_", ""},  {"c\\", "5700000006"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string codigo, nombre = c.nombre;
        double debe = 0, haber = 0;
        EXPECT_EQ(srv.GetCuentaInfo(codigo, nombre, debe, haber), *c.codigo != '\0');
        if (*c.codigo) {
            EXPECT_EQ(codigo, c.codigo);
        }
    }
    // As code fragments, "5%" and "57_" match no code, because codes hold only digits.
    for (const char* fragmento : {"5%", "57_", "%", "_"}) {
        SCOPED_TRACE(fragmento);
        std::string codigo = fragmento, nombre;
        double debe = 0, haber = 0;
        EXPECT_FALSE(srv.GetCuentaInfo(codigo, nombre, debe, haber));
    }

    linea(1, "2024-02-01", "5700000000", "D", 10);
    linea(1, "2024-02-01", "4300000000", "H", 10);
    // "57" sums the 10 debit, while "5%" and "5_" are taken literally and match no account.
    EXPECT_EQ(srv.GetMovCuenta("57").debe, 10);
    EXPECT_EQ(srv.GetMovCuenta("5%").debe, 0);
    EXPECT_EQ(srv.GetMovCuenta("5_").debe, 0);
    EXPECT_TRUE(srv.GetSaldosCuenta("57"));
    EXPECT_FALSE(srv.GetSaldosCuenta("%"));
    EXPECT_EQ(srv.BuscaCuentaParaPunteo("57", 10).size(), 1u);
    // "_7" finds nothing, because the underscore does not match any character.
    EXPECT_TRUE(srv.BuscaCuentaParaPunteo("_7", 10).empty());
}

TEST_F(ConsultasTest, BalancesFromSaldosAndFromTheJournal) {
    // 2024 is the current year. The lines span 2023 and 2024 and the A, C and R journals; lines
    // without a journal argument use the helper's default.
    linea(1, "2023-06-01", "5700000000", "D", 100);
    linea(2, "2024-01-01", "5700000000", "D", 50, "A");
    linea(3, "2024-02-10", "5700000000", "D", 30);
    linea(3, "2024-02-10", "5720000000", "H", 30);
    linea(4, "2024-03-05", "5700000000", "H", 20);
    linea(5, "2024-12-31", "5700000000", "H", 60, "C");
    linea(6, "2024-12-31", "5700000000", "D", 5, "R");

    // Debits 50 + 30 + 5 = 85 and credits 20 + 60 = 80, so the balance is 5. The 2023 line is left
    // out.
    auto s = srv.GetSaldoCuenta("5700000000");
    EXPECT_DOUBLE_EQ(s.debe, 85);
    EXPECT_DOUBLE_EQ(s.haber, 80);
    EXPECT_DOUBLE_EQ(s.saldo(), 5);
    // Months up to February: 50 + 30 = 80 debit, no credit.
    s = srv.GetSaldoCuenta("5700000000", 0, 2);
    EXPECT_DOUBLE_EQ(s.debe, 80);
    EXPECT_DOUBLE_EQ(s.haber, 0);
    // -1 means the previous year, which holds only the 100 debit.
    EXPECT_DOUBLE_EQ(srv.GetSaldoCuenta("5700000000", -1).debe, 100);
    // The 2023 line is in June, so month 5 of that year sums nothing.
    EXPECT_DOUBLE_EQ(srv.GetSaldoCuenta("5700000000", 2023, 5).debe, 0);
    EXPECT_DOUBLE_EQ(srv.GetSaldoCuenta("57").debe, 0);  // an exact account, not a prefix

    // A list starting with "NOT" excludes the journals that follow. "not" alone means all
    // journals, and an empty list sums nothing. For prefix 57 with A and C excluded: debits 30 + 5
    // = 35, and credits 20 plus 5720000000's 30 = 50.
    struct Caso {
        const char* que;
        int mes;
        std::vector<std::string> diarios;
        double debe, haber;
    } casos[] = {
        {"sin apertura ni cierre", 12, {"NOT", "A", "C"}, 35, 50},
        {"hasta febrero", 2, {"NOT", "A", "C"}, 30, 30},
        {"solo apertura", 12, {"A"}, 50, 0},
        {"todos", 12, {"not"}, 85, 110},
        {"una lista", 12, {"1", "R"}, 35, 50},
        {"lista vacia", 12, {}, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        auto m = srv.GetMovCuenta("57", 0, c.mes, c.diarios);
        EXPECT_DOUBLE_EQ(m.debe, c.debe);
        EXPECT_DOUBLE_EQ(m.haber, c.haber);
    }
    // The previous year for prefix "57" is the 100 debit.
    EXPECT_DOUBLE_EQ(srv.GetMovCuenta("57", -1).debe, 100);
    // Every line is in group 5, so an empty prefix sums the same as "5".
    EXPECT_DOUBLE_EQ(srv.GetMovCuenta("").saldo(), srv.GetMovCuenta("5").saldo());

    // Only lines before the date in the current year count. Before 2024-03-05 the balance is 50 +
    // 30 = 80. Before 2024-12-31 it is 80 - 20 = 60, since both same-day lines are left out. The
    // empty day gives 0.
    EXPECT_DOUBLE_EQ(srv.GetSaldoAnteriorCuenta("5700000000", dia(2024, 1, 1)), 0);
    EXPECT_DOUBLE_EQ(srv.GetSaldoAnteriorCuenta("5700000000", dia(2024, 3, 5)), 80);
    EXPECT_DOUBLE_EQ(srv.GetSaldoAnteriorCuenta("5700000000", dia(2024, 12, 31)), 60);
    EXPECT_DOUBLE_EQ(srv.GetSaldoAnteriorCuenta("5700000000", kEmptyDay), 0);

    // Net monthly balances for prefix 57. January holds the opening 50. February nets to 0 because
    // 5700000000's 30 debit meets 5720000000's 30 credit. March is -20, and December is -60 from
    // the closing line. anterior[5] is June of 2023, which is 100.
    auto meses = srv.GetSaldosCuenta("57");
    ASSERT_TRUE(meses);
    EXPECT_DOUBLE_EQ(meses->anio[0], 50);
    EXPECT_DOUBLE_EQ(meses->anio[1], 0);
    EXPECT_DOUBLE_EQ(meses->anio[2], -20);
    EXPECT_DOUBLE_EQ(meses->anio[11], -60);
    EXPECT_DOUBLE_EQ(meses->anterior[5], 100);
    // true adds the R journal's 5 to December: -60 + 5 = -55.
    EXPECT_DOUBLE_EQ(srv.GetSaldosCuenta("57", true)->anio[11], -55);
    // Asking for 2025 finds 2024 as that year's previous one, so there is data. 2026 finds none,
    // and group 6 has no lines.
    EXPECT_TRUE(srv.GetSaldosCuenta("57", false, 2025));  // 2024 is the year before
    EXPECT_FALSE(srv.GetSaldosCuenta("57", false, 2026));
    EXPECT_FALSE(srv.GetSaldosCuenta("6"));
}

TEST_F(ConsultasTest, StepsThroughAccountsWithLinesInTheRange) {
    linea(1, "2023-05-01", "4300000000", "D", 1);
    linea(2, "2024-02-01", "5700000000", "D", 1);
    linea(3, "2024-03-01", "5720000000", "H", 1);
    linea(4, "2025-01-10", "6000000000", "D", 1);

    // Steps to the next account after the given one that has lines in the current year by default.
    // The answer is its code and name.
    Row r = srv.BuscaCuentaConSaldo("5700000000");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].asText(), "5720000000");
    EXPECT_EQ(r[1].asText(), ansi(u8"Bancos e instituciones de crédito c/c vista, euros"));
    EXPECT_TRUE(srv.BuscaCuentaConSaldo("5720000000").empty());  // 6000000000 is in 2025
    // -1 steps backward. From 5700000000 the only earlier account, 4300000000, has its line in
    // 2023, so nothing is found until the date range takes in 2023.
    EXPECT_EQ(srv.BuscaCuentaConSaldo("5720000000", -1)[0].asText(), "5700000000");
    EXPECT_TRUE(srv.BuscaCuentaConSaldo("5700000000", -1).empty());
    EXPECT_EQ(srv.BuscaCuentaConSaldo("5700000000", -1, dia(2023, 1, 1), dia(2024, 12, 31))[0].asText(),
              "4300000000");
    // Starting from "" forward gives the first account with lines.
    EXPECT_EQ(srv.BuscaCuentaConSaldo("", 1)[0].asText(), "5700000000");
}

TEST_F(ConsultasTest, LinesToReconcileAPayment) {
    exec("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('4300000001', 'A'), ('4300000002', 'B'), "
         "('4300000003', 'C'), ('4300000004', 'D')");
    std::int64_t a = linea(1, "2024-02-01", "4300000001", "D", 121);
    std::int64_t b = linea(2, "2024-03-01", "4300000002", "D", 121);
    linea(3, "2024-03-02", "4300000003", "D", 121);
    exec("UPDATE Apuntes SET Punteo = 1 WHERE Asiento = 3");
    linea(4, "2024-03-03", "4300000004", "D", 121);
    linea(5, "2024-03-04", "4300000004", "H", 121);  // settled: balance zero
    linea(6, "2024-03-05", "4300000001", "D", 99);

    Rows r = srv.BuscaCuentaParaPunteo("430", 121.0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].asInteger(), b);
    EXPECT_EQ(r[0][1].asText(), "4300000002");
    EXPECT_EQ(r[1][0].asInteger(), a);
    EXPECT_EQ(srv.BuscaCuentaParaPunteo("430", 121.0, "D", dia(2024, 2, 15)).size(), 1u);
    // Only debit lines exist for these amounts, so asking for credits ("H") finds none.
    EXPECT_TRUE(srv.BuscaCuentaParaPunteo("430", 121.0, "H").empty());
    // The amount must match to the cent.
    EXPECT_TRUE(srv.BuscaCuentaParaPunteo("4300000002", 120.99).empty());
}

TEST_F(ConsultasTest, SelectionLists) {
    std::vector<std::string> conceptos = srv.ArrayConceptos();
    // One entry per row of Conceptos, each formatted as "code: name".
    ASSERT_EQ(static_cast<std::int64_t>(conceptos.size()), entero("SELECT COUNT(*) FROM Conceptos"));
    EXPECT_EQ(conceptos[0], "01: N/ Factura");
    EXPECT_EQ(srv.ArrayConceptosBancarios()[1], ansi(u8"02: Abonarés - Entregas - Ingresos"));
    EXPECT_EQ(srv.ArrayIvaClavesHacienda()[0], ansi(u8"0: Régimen general: operaciones interiores sujetas"));
    EXPECT_EQ(srv.ArrayIvaClavesHacienda("s")[1], ansi(u8"1: Operaciones interiores con bienes de inversión"));
    EXPECT_EQ(srv.ArrayFormasDePago()[2], ansi(u8"3: Transf. 30 días"));
    EXPECT_EQ(srv.ArrayCuentasAgrupacion()[0], ansi(u8"1: FINANCIACIÓN BÁSICA (H)"));
    EXPECT_EQ(srv.ArrayActivosFamilias()[3], "4: Arrendamiento financiero");
    EXPECT_EQ(srv.ArrayEstadoEfectos()[9], "9: Renegociado");
    // false leaves out the "code: " prefix.
    EXPECT_EQ(srv.ArrayEstadoEfectos(false)[0], "Por asignar");
    EXPECT_EQ(srv.ArrayTipoRemesas()[2], "3: Confirming");
    EXPECT_EQ(srv.ArrayTipoRemesas(false).size(), 5u);
    EXPECT_EQ(srv.ArrayTipoEfectos()[0].rfind("1: ", 0), 0u);

    exec("INSERT INTO Bancos (Codigo, Nombre, CtaConta) VALUES (2, '  Banco B  ', '5720000002'), "
         "(1, 'Banco A', '5720000001')");
    // The vector's old content is replaced by the accounts, in the same order as the banks. Banks
    // come sorted by code, with their names trimmed.
    std::vector<std::string> cuentas{"basura"};
    EXPECT_EQ(srv.ArrayBancos(true, &cuentas), (std::vector<std::string>{"1: Banco A", "2: Banco B"}));
    EXPECT_EQ(cuentas, (std::vector<std::string>{"5720000001", "5720000002"}));
    EXPECT_EQ(srv.ArrayBancos(false), (std::vector<std::string>{"Banco A", "Banco B"}));

    // A type on stand-by is left out of the list, so after 6 comes 8.
    exec("UPDATE TiposIva SET StandBy = 1 WHERE Codigo = 7");
    Rows soportado = srv.ArrayTiposIvaSop();
    ASSERT_FALSE(soportado.empty());
    // Each VAT row carries 10 columns.
    EXPECT_EQ(soportado[0].size(), 10u);
    EXPECT_EQ(soportado[0][0].asInteger(), 6);
    EXPECT_EQ(soportado[1][0].asInteger(), 8);  // 7 is on stand-by
    EXPECT_EQ(srv.ArrayTiposIva("s").size(), soportado.size());
    EXPECT_EQ(srv.ArrayTiposIvaRep()[0][1].asText(), "IVA repercutido 21%");
    EXPECT_EQ(static_cast<std::int64_t>(srv.ArrayTiposIvaRep().size()),
              entero("SELECT COUNT(*) FROM TiposIva WHERE Tipo = 2 AND StandBy = 0"));

    // The template's models are removed so that the list holds only the five below.
    exec("DELETE FROM Modelos");  // the template's default models
    exec("INSERT INTO Modelos (Modelo, Version, Nombre, OrigenDatos, Inactivo) VALUES "
         "(303, 2023, 'IVA', 1, 0), (111, 2024, 'Retenciones', 2, 0), (303, 2024, 'IVA', 1, 0), "
         "(390, 2024, 'Resumen', 1, 1), (130, 2024, 'Pago fraccionado', 1, 0)");
    // The default leaves out inactive 390 and 111, whose OrigenDatos is 2. The rest come as
    // 130#2024, 303#2024, 303#2023. Passing 2 selects that origin alone.
    std::vector<std::string> modelos = srv.ArrayAeatModelos();
    ASSERT_EQ(modelos.size(), 3u);
    EXPECT_EQ(modelos[0].rfind("130#2024", 0), 0u);
    EXPECT_EQ(modelos[1].rfind("303#2024", 0), 0u);
    EXPECT_EQ(modelos[2].rfind("303#2023", 0), 0u);
    EXPECT_NE(modelos[2].find(": IVA"), std::string::npos);
    EXPECT_EQ(srv.ArrayAeatModelos(2).size(), 1u);

    exec("INSERT INTO ConsultasAnaliticas (Nombre, CtaIni) VALUES ('Zeta', '57'), ('Alfa', '43')");
    // Sorted by name, so 'Alfa' comes before 'Zeta'. Each row has 12 columns.
    Rows consultas = srv.ArrayConsultasAnaliticas();
    ASSERT_EQ(consultas.size(), 2u);
    EXPECT_EQ(consultas[0].size(), 12u);
    EXPECT_EQ(consultas[0][0].asText(), "Alfa");
}
