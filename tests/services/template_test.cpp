// The template database the build makes, and a new company made from it:
// enciphered with the installation's password, holding the chart of accounts
// with the plan's natures, VAT and IGIC types whose accounts exist, and the
// rows other parts of the program use by number.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "services/cuentas.h"
#include "services_fixture.h"

using namespace tallyra;

namespace {

std::string text(const Value& v) { return v.deref().asText(); }
std::int64_t num(const Value& v) { return v.deref().asInteger(); }

class TemplateTest : public test::CompanyFileTest {
protected:
    Rows rows(std::string_view sql) { return db().QueryArray(sql); }
    std::int64_t count(std::string_view sql) { return num(db().QueryValue(sql)); }
    bool cuentaExiste(const std::string& c) {
        return num(db().QueryValue("SELECT COUNT(*) FROM Cuentas WHERE Codigo = ?", {Value::text(c)})) == 1;
    }
};

}  // namespace

TEST_F(TemplateTest, GeneralIsEncipheredWithTheInstallationPasswordAndEndsAtVersion13) {
    std::ifstream in(general(), std::ios::binary);
    std::string head(16, '\0');
    in.read(head.data(), 16);
    EXPECT_NE(head, std::string("SQLite format 3\0", 16));

    auto plain = NewDataSource(13, "", pathToAnsi(general()));
    ASSERT_TRUE(plain->Connect());
    EXPECT_THROW(plain->QueryValue("SELECT COUNT(*) FROM Cuentas"), RuntimeError);
    plain->Disconnect();

    auto ds = srv.NuevaConexion(pathToAnsi(general()));
    ASSERT_TRUE(ds->Connect());
    EXPECT_EQ(num(ds->QueryValue("SELECT Version FROM Actualizaciones ORDER BY rowid DESC LIMIT 1")),
              TContaServicios::kDBVersion);
    EXPECT_EQ(num(ds->QueryValue("SELECT COUNT(*) FROM Config")), 0);
    for (const char* t : {"FacturasClaveOperacion", "PerceptorClave", "Integridad"}) {
        SCOPED_TRACE(t);
        EXPECT_GT(num(ds->QueryValue(std::string("SELECT COUNT(*) FROM ") + t)), 0);
    }
}

TEST_F(TemplateTest, NewCompanyHasNoGeneralOnlyTablesAndTheConfigDefaults) {
    for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM sqlite_master WHERE name = '") + t + "'"), 0);
    }
    EXPECT_EQ(srv.Periodo(), num(srv.empresa().QueryValue("SELECT CAST(strftime('%Y', 'now') AS INTEGER)")));
    for (const char* f : {"CtaRetenRec", "CtaRetenEmi", "CtaPyG", "CtaCobPag", "CtaDirecto", "CtaGtosCobPag",
                          "CtaIngExtDevEfe", "CtaIntDtoEfe", "CtaSerBcoSim", "CtaDeuEfeDes"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(cuentaExiste(text(srv.oRSConfig().FieldGet(f))));
    }
    // Default VAT types: output for issued invoices, input for received and bank invoices.
    auto tipo = [&](const char* f) {
        return num(srv.empresa().QueryValue("SELECT Tipo FROM TiposIva WHERE Codigo = ?", {srv.oRSConfig().FieldGet(f)}));
    };
    EXPECT_EQ(tipo("TipIvaEmi"), 2);
    EXPECT_EQ(tipo("TipIvaRec"), 1);
    EXPECT_EQ(tipo("TipIvaBco"), 1);
    for (const char* f : {"DiarioFacEmi", "DiarioFacRec", "DiarioEfeComCob", "DiarioEfeComPag"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Diarios WHERE Codigo = '" + text(srv.oRSConfig().FieldGet(f)) + "'"), 1);
    }
}

TEST_F(TemplateTest, ChartHasEveryGroupAndAccountsWithThePlansNatures) {
    for (const char* g : {"1", "2", "3", "4", "5", "6", "7"}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM CtasAgrup WHERE Codigo = '") + g + "'"), 1);
    }
    EXPECT_GT(count("SELECT COUNT(*) FROM CtasAgrup WHERE length(Codigo) = 3"), 250);
    EXPECT_GT(count("SELECT COUNT(*) FROM Cuentas"), 150);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Cuentas WHERE Tipo NOT IN ('D', 'H') OR Tipo IS NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CtasAgrup WHERE Tipo NOT IN ('D', 'H') OR Tipo IS NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Cuentas WHERE length(Codigo) <> 10 OR Codigo GLOB '*[^0-9]*'"), 0);
    // Every account's first three digits name a grouping account, and every
    // grouping account hangs from the one a digit shorter.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Cuentas WHERE substr(Codigo, 1, 3) NOT IN (SELECT Codigo FROM CtasAgrup)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CtasAgrup WHERE length(Codigo) > 1 AND "
                    "substr(Codigo, 1, length(Codigo) - 1) NOT IN (SELECT Codigo FROM CtasAgrup)"),
              0);

    // The plan's natures, where the rule for accounts created without one differs.
    const std::map<std::string, std::string> naturaleza = {
        {"472", "D"},        {"4720000021", "D"}, {"473", "D"},        {"470", "D"},        {"281", "H"},
        {"2811000000", "H"}, {"280", "H"},        {"477", "H"},        {"4770000021", "H"}, {"475", "H"},
        {"129", "H"},        {"1290000000", "H"}, {"100", "H"},        {"121", "D"},        {"430", "D"},
        {"4300000000", "D"}, {"438", "H"},        {"400", "H"},        {"4000000000", "H"}, {"407", "D"},
        {"460", "D"},        {"465", "H"},        {"520", "H"},        {"5208000000", "H"}, {"572", "D"},
        {"5720000000", "D"}, {"600", "D"},        {"606", "H"},        {"608", "H"},        {"700", "H"},
        {"7000000000", "H"}, {"708", "D"},        {"706", "D"},        {"39", "H"},         {"490", "H"},
        {"6260000000", "D"}, {"7620000000", "H"}, {"596", "H"},
    };
    for (const auto& [code, tipo] : naturaleza) {
        SCOPED_TRACE(code);
        const char* table = code.size() == 10 ? "Cuentas" : "CtasAgrup";
        EXPECT_EQ(text(srv.empresa().QueryValue(std::string("SELECT Tipo FROM ") + table + " WHERE Codigo = ?",
                                                {Value::text(code)})),
                  tipo);
    }

    // Accounts agree with their most specific grouping account.
    Rows disagree = rows(
        "SELECT c.Codigo FROM Cuentas c WHERE c.Tipo <> COALESCE("
        "(SELECT Tipo FROM CtasAgrup WHERE Codigo = substr(c.Codigo, 1, 4)), "
        "(SELECT Tipo FROM CtasAgrup WHERE Codigo = substr(c.Codigo, 1, 3)))");
    EXPECT_TRUE(disagree.empty()) << text(disagree.front().front());

    // The grouping accounts of the portfolio's sub-accounts.
    for (const char* g : {"4310", "4311", "4312", "4315", "4316", "4317", "4360", "4410", "4411", "4412", "4415",
                          "4416", "4460", "4010", "4012", "4110", "4112"}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM CtasAgrup WHERE Codigo = '") + g + "'"), 1);
    }
}

// The plan's own names, shortened only where the 60 characters of the column
// force it, and never by leaving the end of the name out.
TEST_F(TemplateTest, ChartNamesAreThePlansShortenedOnlyToFit) {
    const std::map<std::string, std::u8string> nombres = {
        {"11", u8"RESERVAS Y OTROS INSTRUMENTOS DE PATRIMONIO NETO"},
        {"17", u8"DEUDAS A L/P POR PRÉSTAMOS RECIB., EMPRÉSTITOS Y OTROS CONC."},
        {"50", u8"EMPRÉSTITOS, DEUDAS CARACT. ESP. Y OTRAS EMIS. ANÁLOGAS C/P"},
        {"56", u8"FIANZAS Y DEPÓSITOS RECIB. Y CONSTIT. C/P Y AJ. PERIODIFIC."},
        {"59", u8"DETERIORO DEL VALOR DE INVERSIONES FINANCIERAS A CORTO PLAZO"},
        {"4742", u8"Derechos por deducciones y bonificaciones ptes. de aplicar"},
        {"596", u8"Deterioro de valor de participaciones a corto plazo"},
        {"696", u8"Pérdidas por deterioro particip. y valores repr. deuda l/p"},
        {"798", u8"Reversión del deterioro particip. y valores repr. deuda c/p"},
    };
    for (const auto& [code, nombre] : nombres) {
        SCOPED_TRACE(code);
        EXPECT_EQ(text(srv.empresa().QueryValue("SELECT Nombre FROM CtasAgrup WHERE Codigo = ?", {Value::text(code)})),
                  ansi(nombre));
    }
}

TEST_F(TemplateTest, EveryVatTypesAccountsExistAndRatesAreTheCurrentOnes) {
    Rows tipos = rows("SELECT Codigo, CuentaIva, CuentaRec, AutoRep, CuentaIvaAuto, Tipo, EsIgic FROM TiposIva");
    ASSERT_GT(tipos.size(), 20u);
    for (const Row& t : tipos) {
        SCOPED_TRACE(num(t[0]));
        EXPECT_TRUE(cuentaExiste(text(t[1])));
        EXPECT_TRUE(cuentaExiste(text(t[2])));
        if (t[3].deref().asLogical()) {
            EXPECT_TRUE(cuentaExiste(text(t[4])));
        }
        EXPECT_TRUE(num(t[5]) == 1 || num(t[5]) == 2);
        // The agency key of every type is in the agency's list of its side.
        EXPECT_EQ(num(srv.empresa().QueryValue(
                      "SELECT COUNT(*) FROM IvaClavesHacienda k JOIN TiposIva t ON k.Clave = t.ClaveHacienda "
                      "AND k.Tipo = CASE t.Tipo WHEN 1 THEN 'S' ELSE 'R' END WHERE t.Codigo = ?",
                      {t[0]})),
                  1);
    }
    // The rates in force in 2026, each offered to new invoices: VAT 21/10/4 (0 %
    // only for exempt operations) with the surcharges 5.2/1.4/0.5 and 1.75 on
    // tobacco; IGIC 0/3/7/9.5/15/20.
    struct Rate {
        int tipo;
        double iva, recargo;
        bool igic;
    } rates[] = {{2, 21, 0, false},    {2, 10, 0, false},    {2, 4, 0, false},   {2, 0, 0, false},
                 {1, 21, 0, false},    {1, 10, 0, false},    {1, 4, 0, false},   {2, 21, 5.2, false},
                 {2, 10, 1.4, false},  {2, 4, 0.5, false},   {2, 21, 1.75, false}, {1, 21, 1.75, false},
                 {2, 0, 0, true},      {1, 0, 0, true},      {2, 3, 0, true},    {1, 3, 0, true},
                 {2, 7, 0, true},      {1, 7, 0, true},      {2, 9.5, 0, true},  {1, 9.5, 0, true},
                 {2, 15, 0, true},     {1, 15, 0, true},     {2, 20, 0, true},   {1, 20, 0, true}};
    for (const Rate& r : rates) {
        SCOPED_TRACE(std::to_string(r.tipo) + " " + std::to_string(r.iva) + " " + std::to_string(r.recargo));
        EXPECT_GE(num(srv.empresa().QueryValue(
                      "SELECT COUNT(*) FROM TiposIva WHERE Tipo = ? AND Iva = ? AND Recargo = ? AND EsIgic = ? "
                      "AND StandBy = 0",
                      {Value::integer(r.tipo), Value::number(r.iva), Value::number(r.recargo),
                       Value::logical(r.igic)})),
                  1);
    }
    // Intra-community acquisitions and reverse charge are self-charged input types.
    EXPECT_GE(count("SELECT COUNT(*) FROM TiposIva WHERE Tipo = 1 AND AutoRep = 1 AND ClaveHacienda = 4"), 2);
    EXPECT_GE(count("SELECT COUNT(*) FROM TiposIva WHERE Tipo = 1 AND AutoRep = 1 AND ClaveHacienda = 6"), 1);
    // Sales priced by the customer's country carry their rates by country.
    Rows online = rows("SELECT OnLine FROM TiposIva WHERE Tipo = 2 AND ClaveHacienda = 5");
    ASSERT_EQ(online.size(), 1u);
    EXPECT_NE(text(online[0][0]).find("FR;20;0\r\n"), std::string::npos);
}

// No 0 % VAT rate is in force in 2026: those types stay, out of use, for the
// invoices that name them.
TEST_F(TemplateTest, VatTypesOfferedAreThoseInForce) {
    // Ordinary domestic VAT at 0 % is no longer offered, but its types are kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TiposIva WHERE EsIgic = 0 AND Iva = 0 AND ClaveHacienda = 0 AND StandBy = 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TiposIva WHERE Codigo IN (4, 9) AND Iva = 0 AND StandBy = 1"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TiposIva WHERE StandBy = 1 AND (Iva <> 0 OR EsIgic = 1)"), 0);
    // Every surcharge rate in use is one of article 161.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TiposIva WHERE Recargo NOT IN (0, 5.2, 1.4, 0.5, 1.75)"), 0);
    // Exempt operations go into the 347 alike, in VAT and in IGIC, bought or sold.
    Rows exentos = rows("SELECT Codigo, EsIgic, IncluirEn347 FROM TiposIva WHERE Iva = 0 AND "
                        "((Tipo = 1 AND ClaveHacienda = 8) OR (Tipo = 2 AND ClaveHacienda = 4))");
    ASSERT_EQ(exentos.size(), 4u);
    for (const Row& e : exentos) {
        SCOPED_TRACE(num(e[0]));
        EXPECT_TRUE(e[2].deref().asLogical());
    }
    // Capital goods bought under IGIC: the 340 marks them by the agency key.
    EXPECT_GE(count("SELECT COUNT(*) FROM TiposIva WHERE Tipo = 1 AND EsIgic = 1 AND ClaveHacienda IN (1, 3, 5) "
                    "AND StandBy = 0 AND Iva = 7"),
              1);
}

TEST_F(TemplateTest, RowsUsedByNumberArePresent) {
    // Journals: the system ones marked, journal 1 the user's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diarios WHERE Codigo IN ('A', 'C', 'M', 'R') AND Sistema = 1"), 4);
    EXPECT_FALSE(srv.empresa().QueryValue("SELECT Sistema FROM Diarios WHERE Codigo = '1'").asLogical());
    EXPECT_EQ(text(srv.empresa().QueryValue("SELECT Nombre FROM Diarios WHERE Codigo = 'R'")),
              ansi(u8"Regularización"));
    // Catalogues indexed by id: no gaps.
    struct Catalogue {
        const char* table;
        const char* key;
        int first, last;
    } catalogues[] = {{"EstadoEfectos", "EstadoEfectoID", 0, 9},
                      {"TipoRemesas", "TipoRemesaID", 1, 5},
                      {"TipoEfectos", "TipoEfectoID", 1, 0},
                      {"ActivosFamilia", "Codigo", 1, 0},
                      {"ActivosTipo", "ActivoID", 1, 0}};
    for (const Catalogue& c : catalogues) {
        SCOPED_TRACE(c.table);
        std::string t = c.table, k = c.key;
        std::int64_t n = count("SELECT COUNT(*) FROM " + t);
        EXPECT_EQ(num(srv.empresa().QueryValue("SELECT MIN(" + k + ") FROM " + t)), c.first);
        EXPECT_EQ(num(srv.empresa().QueryValue("SELECT MAX(" + k + ") FROM " + t)), c.first + n - 1);
        if (c.last) {
            EXPECT_EQ(c.first + n - 1, c.last);
        }
    }
    // Kinds 2, 3 and 5 select the effects of the payment remittances.
    EXPECT_EQ(text(srv.empresa().QueryValue("SELECT Nombre FROM TipoEfectos WHERE TipoEfectoID = 2")), "Transferencias");
    EXPECT_EQ(text(srv.empresa().QueryValue("SELECT Nombre FROM TipoEfectos WHERE TipoEfectoID = 5")), "Confirming");
    EXPECT_NE(text(srv.empresa().QueryValue("SELECT Nombre FROM TipoEfectos WHERE TipoEfectoID = 3")).find("Recibos"),
              std::string::npos);
    EXPECT_EQ(text(srv.empresa().QueryValue("SELECT Nombre FROM ActivosFamilia WHERE Codigo = 4")),
              "Arrendamiento financiero");
    // Payment method 1 pays at once (bank-charge invoices); every method's kind exists.
    EXPECT_EQ(num(srv.empresa().QueryValue("SELECT Entrada FROM FormasDePago WHERE FPagoID = 1")), 100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FormasDePago WHERE TipoEfectoID NOT IN (SELECT TipoEfectoID FROM TipoEfectos)"), 0);
    EXPECT_GE(count("SELECT COUNT(*) FROM FormasDePago WHERE Desplazamiento IN (30, 60, 90)"), 3);
    // Asset types: accounts exist; the leasing type needs none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ActivosTipo WHERE Familia <> 4 AND "
                    "(CuentaDot NOT IN (SELECT Codigo FROM Cuentas) OR CuentaAcum NOT IN (SELECT Codigo FROM Cuentas))"),
              0);
    // Norma 43 common concepts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ConceptosBancarios"), 19);
    EXPECT_EQ(text(srv.empresa().QueryValue("SELECT Nombre FROM ConceptosBancarios WHERE Codigo = '99'")), "Varios");
}

TEST_F(TemplateTest, TextsFitTheWidthsThePagesAllow) {
    struct Width {
        const char* table;
        const char* column;
        int max;
    } widths[] = {{"Cuentas", "Nombre", 60},      {"CtasAgrup", "Nombre", 60},   {"TiposIva", "Nombre", 40},
                  {"FormasDePago", "Nombre", 20}, {"Conceptos", "Nombre", 20},   {"Diarios", "Nombre", 20},
                  {"ActivosTipo", "Nombre", 20},  {"CtasAgrup", "Codigo", 6},    {"Conceptos", "Codigo", 2}};
    for (const Width& w : widths) {
        SCOPED_TRACE(std::string(w.table) + "." + w.column);
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + w.table + " WHERE length(" + w.column + ") > " +
                        std::to_string(w.max)),
                  0);
    }
}

// The 190 keys and sub-keys of the design of the return filed in January
// 2026: every key that has sub-keys has all of them and no other, so the file
// never carries a sub-key the agency rejects (00 above all).
TEST_F(TemplateTest, PayeeKeysAndSubKeysAreThoseOfTheCurrentDesign) {
    struct Clave {
        char clave;
        int primera, ultima;
        bool con99;
    } diseno[] = {{'A', 0, 0, false}, {'B', 1, 4, true},  {'C', 1, 9, false},  {'D', 0, 0, false},
                  {'E', 1, 4, false}, {'F', 1, 7, false}, {'G', 1, 8, false},  {'H', 1, 4, false},
                  {'I', 1, 2, false}, {'J', 0, 0, false}, {'K', 1, 5, false},  {'L', 1, 31, true}};
    std::set<std::string> esperadas;
    for (const Clave& c : diseno) {
        esperadas.insert(std::string(1, c.clave));
        for (int n = c.primera; n >= 1 && n <= c.ultima; ++n)
            esperadas.insert(std::string(1, c.clave) + (n < 10 ? "0" : "") + std::to_string(n));
        if (c.con99) esperadas.insert(std::string(1, c.clave) + "99");
    }

    auto ds = srv.NuevaConexion(pathToAnsi(general()));
    ASSERT_TRUE(ds->Connect());
    std::set<std::string> hay;
    for (const Row& r : ds->QueryArray("SELECT Clave || ifnull(SubClave, ''), Nombre FROM PerceptorClave")) {
        EXPECT_TRUE(hay.insert(text(r[0])).second) << text(r[0]);
        EXPECT_FALSE(text(r[1]).empty()) << text(r[0]);
    }
    EXPECT_EQ(hay, esperadas);

    // The meanings that were misplaced: G02/G03 swapped, H01-H04 shifted, I01/I02.
    const std::map<std::string, std::u8string> sentido = {
        {"G02", u8"recaudadores municipales"},  {"G03", u8"inicio de actividad"},
        {"H01", u8"agrícolas y ganaderas en general"}, {"H02", u8"porcino"},
        {"H03", u8"forestales"},                {"H04", u8"estimación objetiva"},
        {"I01", u8"que constituyen ingresos de actividades económicas"},
        {"I02", u8"que no constituyen ingresos de actividades económicas"},
    };
    for (const auto& [clave, palabras] : sentido) {
        SCOPED_TRACE(clave);
        std::string nombre = text(ds->QueryValue("SELECT Nombre FROM PerceptorClave WHERE Clave = ? AND SubClave = ?",
                                                 {Value::text(clave.substr(0, 1)), Value::text(clave.substr(1))}));
        EXPECT_NE(nombre.find(ansi(palabras)), std::string::npos) << nombre;
    }

    // The 340 operation keys, K as the design words it.
    EXPECT_EQ(text(ds->QueryValue("SELECT Descrip FROM FacturasClaveOperacion WHERE Letra = 'K'")),
              ansi(u8"Rectificación de errores registrales"));
    ds->Disconnect();
}

// Company files travel between installations, some with SQLite as old as
// 3.22: the template's SQL uses nothing that came later.
TEST(TemplateSources, UseNothingNewerThanSqlite322) {
    namespace fs = std::filesystem;
    const char* newer[] = {"RETURNING",      " OVER ",    " OVER(",      "FILTER (",     "GENERATED ALWAYS",
                           " STRICT",        "->",        "NULLS FIRST", "NULLS LAST",   "DO UPDATE",
                           "DO NOTHING",     "RENAME COLUMN", "DROP COLUMN", "IIF(",       "MATERIALIZED",
                           "UNIXEPOCH",      "DISTINCT FROM", "WINDOW "};
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TALLYRA_SOURCE_DIR) / "data")) {
        if (entry.path().extension() != ".sql") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            std::string code = upperAscii(line.substr(0, line.find("--")));
            for (const char* word : newer)
                EXPECT_EQ(code.find(word), std::string::npos) << entry.path().filename() << ":" << n << ": " << word;
        }
    }
    EXPECT_GT(files, 5);
}

// The VAT book can list invoices in the order they were recorded (row id
// order), whatever their entry numbers: the key is not the row id.
TEST_F(TemplateTest, InvoicesKeepTheOrderTheyWereRecordedIn) {
    for (int asiento : {5, -3, 2, -1})
        srv.empresa().Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha) VALUES (?, 'R', '2024-01-01')",
                              Params{Value::integer(asiento)});
    Rows r = rows("SELECT Asiento FROM Facturas ORDER BY rowid");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(num(r[0][0]), 5);
    EXPECT_EQ(num(r[1][0]), -3);
    EXPECT_EQ(num(r[2][0]), 2);
    EXPECT_EQ(num(r[3][0]), -1);
    EXPECT_THROW(srv.empresa().Execute("INSERT INTO Facturas (Asiento) VALUES (2)"), RuntimeError);
}
