// The Conta Plus import on dBase tables the tests write from the field tables
// of the journal, the ledger and the company list, into a real enciphered
// company file: the reader (kinds of field, blanks, deleted records, a longer
// later layout, code page 850, a file cut short), the account transformation,
// the ledger and journal checks, and the import of plain entries and of
// invoices (received, issued with a surcharge); the checks that refuse
// before anything is written what the import could not make (fields of
// another kind, a VAT type of another rate, a record on both sides,
// invoices it cannot recognise), an import that is all or nothing, and the
// notices of the saves gathered in the report.
#include "maintenance/contaplus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dbfdataset.h"
#include "invoices/tfacturacontable.h"
#include "maintenance/dbf_fixture.h"
#include "services/services_fixture.h"
#include "test_support/tempdir.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

// Runs the same reads twice, once on the journal layout and once on the longer layout that adds
// TERNOM, to show that fields are found by name, a deleted record is skipped, and blank fields
// still read as values of their kind.
TEST(Dbf, ReadsFieldsByNameWhateverTheLayout) {
    TempDir dir;
    for (bool largo : {false, true}) {
        std::vector<DbfRegistro> regs;
        DbfRegistro a = apunteCPlus(7, "20240315", "4300000001", ansi(u8"Pago Ñoño"), 121.5, 0);
        a.valores["NOCONV"] = "T";
        regs.push_back(a);
        // Written as physical record 2 and flagged deleted, so the reader leaves it out of the
        // count but does not renumber the record that follows it.
        DbfRegistro borrado = apunteCPlus(8, "20240316", "x", "borrado", 1, 0);
        borrado.borrado = true;
        regs.push_back(borrado);
        DbfRegistro blanco;  // blank number, blank date, blank logical
        // Only ASIEN and SUBCTA are given, so FECHA, EURODEBE and NOCONV are written blank.
        blanco.valores = {{"ASIEN", "2"}, {"SUBCTA", "57200"}};
        regs.push_back(blanco);
        // TERNOM exists only in the longer layout, so it is set only on that pass.
        if (largo) regs[0].valores["TERNOM"] = "Proveedor largo";
        const fs::path f = dir.path() / (largo ? "largo.dbf" : "diario.dbf");
        escribeDbf(f, largo ? camposDiarioLargo() : camposDiario(), regs);

        TDbfDataSet t;
        std::string error;
        ASSERT_TRUE(t.Open(f, error)) << error;
        EXPECT_EQ(t.RecCount(), 2);  // the deleted record is left out
        // FieldPos is 1-based and ignores case; it gives the same 28 in both layouts, so the
        // longer layout adds its fields without moving EURODEBE, and 0 means there is no such
        // field.
        EXPECT_EQ(t.FieldPos("eurodebe"), 28);
        EXPECT_EQ(t.FieldPos("NOHAY"), 0);
        t.GoTop();
        EXPECT_EQ(t.RecNo(), 1);
        EXPECT_EQ(t.FieldGet("ASIEN").asInteger(), 7);
        EXPECT_EQ(t.FieldGet("FECHA").asDay(), dayNumber(2024, 3, 15));
        // Character fields keep their padding: "4300000001" is ten characters and comes back with
        // two trailing spaces, twelve in all.
        EXPECT_EQ(t.FieldGet("SUBCTA").asText(), "4300000001  ");
        // Code page 850 read as the program's text.
        EXPECT_EQ(t.FieldGet("CONCEPTO").asText(), "Pago \xD1o\xF1o" + std::string(16, ' '));
        EXPECT_DOUBLE_EQ(t.FieldGet("EURODEBE").asNumber(), 121.5);
        EXPECT_TRUE(t.FieldGet("NOCONV").asLogical());
        if (largo) {
            EXPECT_EQ(t.FieldGet("TERNOM").asText().substr(0, 15), "Proveedor largo");
        }
        // One Skip goes from record 1 straight to record 3 because record 2 is deleted; RecNo
        // keeps the physical number.
        t.Skip();
        EXPECT_EQ(t.RecNo(), 3);
        // A blank numeric field still reads as the number 0, not as nil.
        EXPECT_DOUBLE_EQ(t.FieldGet("EURODEBE").asNumber(), 0);
        EXPECT_TRUE(t.FieldGet("EURODEBE").isNumber());
        EXPECT_TRUE(t.FieldGet("FECHA").isEmptyDate());
        EXPECT_FALSE(t.FieldGet("NOCONV").asLogical());
        // Ordered by the entry number; the record number breaks ties.
        t.SetOrder({"ASIEN"});
        t.GoTop();
        EXPECT_EQ(t.FieldGet("ASIEN").asInteger(), 2);
        t.Skip();
        // The second Skip moves past the last record; at Eof every field reads as nil rather than
        // as a value of its kind.
        t.Skip();
        EXPECT_TRUE(t.Eof());
        EXPECT_TRUE(t.FieldGet("ASIEN").isNil());
    }
    // The raw bytes of the name: Ñ is 0xA5 and ñ 0xA4 in code page 850.
    EXPECT_EQ(ansiToCp850("\xD1\xF1"), "\xA5\xA4");
    // 0xB0 has no counterpart in the program's text and reads as '?'.
    EXPECT_EQ(cp850ToAnsi("\xA5\xA4\xB0"), "\xD1\xF1?");
}

// Every damaged or foreign input must make Open return false with a message, and must leave the
// dataset empty instead of half read.
TEST(Dbf, AFileCutShortOrNotADbfIsAnErrorNotACrash) {
    TempDir dir;
    std::vector<DbfRegistro> regs{apunteCPlus(1, "20240101", "5720000000", "a", 1, 0),
                                  apunteCPlus(1, "20240101", "4300000000", "b", 0, 1)};
    // The last argument of escribeDbf shortens the written file; every length tried must fail,
    // with the file name in the error and no records counted.
    for (std::size_t corte : {std::size_t{2}, std::size_t{60}, std::size_t{400}, std::size_t{1100}}) {
        const fs::path f = dir.path() / "corto.dbf";
        escribeDbf(f, camposDiario(), regs, corte);
        TDbfDataSet t;
        std::string error;
        EXPECT_FALSE(t.Open(f, error)) << corte;
        EXPECT_NE(error.find("corto.dbf"), std::string::npos) << error;
        EXPECT_EQ(t.RecCount(), 0);
    }
    const fs::path f = dir.path() / "nada.dbf";
    // Plain text, which is not a dBase table at all.
    std::ofstream(f, std::ios::binary) << "no soy una tabla";
    TDbfDataSet t;
    std::string error;
    EXPECT_FALSE(t.Open(f, error));
    // A missing file is refused the same way, through the same error out-parameter.
    EXPECT_FALSE(t.Open(dir.path() / "no-existe.dbf", error));
    // A whole file without the end-of-file mark is read.
    escribeDbf(f, camposDiario(), regs, 1);
    EXPECT_TRUE(t.Open(f, error)) << error;
    // Both records are read even though the closing mark is gone.
    EXPECT_EQ(t.RecCount(), 2);

    // A header that counts fewer records than the file holds is refused
    // with both figures, instead of dropping the rest.
    for (std::uint32_t cuenta : {0u, 1u}) {
        SCOPED_TRACE(cuenta);
        std::string b = dbfBytes(camposDiario(), regs);
        // Writes the count little-endian into header bytes 4 to 7; for cuenta 1 these become 01 00
        // 00 00 while two records follow.
        for (int i = 0; i < 4; ++i) b[4 + static_cast<std::size_t>(i)] = static_cast<char>((cuenta >> (8 * i)) & 0xFF);
        const fs::path miente = dir.path() / "miente.dbf";
        std::ofstream(miente, std::ios::binary | std::ios::trunc) << b;
        TDbfDataSet m;
        EXPECT_FALSE(m.Open(miente, error));
        // The message carries both the declared count and the real one, for example "declara 1
        // registros y el fichero contiene 2".
        EXPECT_NE(error.find("declara " + std::to_string(cuenta) + " registros y el fichero contiene 2"),
                  std::string::npos)
            << error;
    }
}

// Codes shorter than ten digits are widened to ten with zeros inside the code and surrounding
// spaces dropped, e.g. "6000001" (seven digits) becomes "6000000001". Ten-digit codes stay as they
// are, and an eleven-digit code comes back unchanged; the ledger check then reports it as invalid.
TEST(ContaPlus, TransformCuenta) {
    struct Caso {
        const char* de;
        const char* a;
    };
    for (const Caso& c : {Caso{"430000001", "4300000001"}, Caso{"57200", "5720000000"}, Caso{"4300001", "4300000001"},
                          Caso{"43000001", "4300000001"}, Caso{"  6000001   ", "6000000001"},
                          Caso{"4300", "4300000000"}, Caso{"43001234567", "43001234567"},
                          Caso{"4000123456", "4000123456"}})
        EXPECT_EQ(TRANSFORMCUENTA(c.de), c.a) << c.de;
}

// A Conta Plus installation with company "01" of 2024 and a company file
// open in 2024.
class ContaPlusImport : public CompanyFileTest {
public:
    // Builds a company file for period 2024 with no third parties, plus a Conta Plus folder
    // holding a company list of three companies. It also prepares nine ledger accounts in memory;
    // nothing of the ledger or journal is on disk until escribe runs.
    void SetUp() override {
        CompanyFileTest::SetUp();
        // If the base fixture failed, nothing else here can run against its database.
        if (HasFatalFailure()) return;
        periodo(2024);
        // Suppliers and customers are counted by the tests, so they start from none.
        db().Execute("DELETE FROM Terceros");
        raiz = cp.path() / "ContaPlus";
        DbfRegistro e1, e2, e3;
        e1.valores = {{"COD", "01"}, {"NOMBRE", ansi(u8"Ferretería Ñandú")}, {"EJERCICIO", "2024"}};
        e2.valores = {{"COD", "02"}, {"NOMBRE", "Vieja"}, {"EJERCICIO", "2023"}};
        e3.valores = {{"COD", "./"}, {"NOMBRE", "Rara"}, {"EJERCICIO", "2024"}};
        // Written out of code order. The list is read sorted by code, so index 0 is "./", index 1
        // is "01" and index 2 is "02", the indexes AbreEmpresa takes below.
        escribeDbf(raiz / "EMP" / "EMPRESA.DBF", camposEmpresa(), {e2, e3, e1});
        // Exactly nine accounts: tests that add more trim back with resize(9). The third argument
        // is a tax id, used to create or find the third party of an invoice.
        cuentas = {subCta("430000001", "Cliente uno"), subCta("4000003", "Suministros Norte", "B11111111"),
                   subCta("6000001", "Compras"), subCta("4720000021", "IVA soportado"),
                   subCta("7000001", "Ventas"), subCta("4770000021", "IVA repercutido"),
                   subCta("4770500052", "Recargo"), subCta("4300005", "Tienda Sur", "B22222222"),
                   subCta("57200", "Banco")};
        cuentas[1].valores["DOMICILIO"] = "C/ Real 1";
        cuentas[1].valores["POBLACION"] = "Sevilla";
    }

    // Writes the ledger and journal into EMP01, the folder of company "01". It must run after the
    // test has added its lines and before a company is opened.
    void escribe() {
        escribeDbf(raiz / "EMP01" / "SUBCTA.DBF", camposSubCta(), cuentas);
        escribeDbf(raiz / "EMP01" / "Diario.dbf", camposDiario(), diario);
    }
    // Registers the lines of a balanced entry.
    void linea(int asien, const char* fecha, const char* cuenta, double debe, double haber, const char* concepto = "Apunte") {
        // Adds one record; the entry balances only if the caller's lines add up.
        diario.push_back(apunteCPlus(asien, fecha, cuenta, concepto, debe, haber));
    }
    // A reference into diario that stays valid only until the next push_back, which may reallocate
    // the vector.
    DbfRegistro& ultima() { return diario.back(); }
    // A VAT quota line.
    void cuota(int asien, const char* cuenta, double debe, double haber, int factura, double iva, double base,
               double rec = 0, const char* documento = "") {
        linea(asien, "20240310", cuenta, debe, haber, "IVA");
        ultima().valores["FACTURA"] = std::to_string(factura);
        ultima().valores["IVA"] = std::to_string(iva);
        ultima().valores["RECEQUIV"] = std::to_string(rec);
        ultima().valores["BASEEURO"] = std::to_string(base);
        ultima().valores["DOCUMENTO"] = documento;
        ultima().valores["SERIE"] = "A";
    }

    // The import made ready as the wizard makes it: folder, company, checks.
    ImportacionContaPlus& prepara() {
        // Rewrites the files each time, so changes made to cuentas or diario between calls are
        // seen.
        escribe();
        // Replaces any previous import, so a reference returned earlier refers to a destroyed
        // object; each returned reference is used only until the next call.
        imp = std::make_unique<ImportacionContaPlus>(srv);
        imp->cCarpeta = pathToAnsi(raiz);
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot return from a function that
        // returns a reference.
        EXPECT_EQ(imp->LeeEmpresas(), "");
        EXPECT_EQ(imp->AbreEmpresa(1), "");
        return *imp;
    }
    // Appends a mapping row in the order the tests' braced rows use: Conta Plus rate, surcharge,
    // then the company's VAT type code.
    void mapea(std::vector<MapeoIva>& tabla, double iva, double rec, std::int64_t tipo) {
        tabla.push_back({iva, rec, tipo});
    }

    // Runs a query that yields one value and reads it as an integer.
    std::int64_t entero(const std::string& sql, const Params& p = {}) { return db().QueryValue(sql, p).asInteger(); }

    TempDir cp;
    fs::path raiz;
    std::vector<DbfRegistro> cuentas, diario;
    std::unique_ptr<ImportacionContaPlus> imp;
    // Records the messages the import would show in boxes; last() is the latest one.
    ScopedRecordingInteraction ui;
};

TEST_F(ContaPlusImport, TheFirstPageFindsTheCompaniesAndRefusesWhatDoesNotFit) {
    escribe();
    ImportacionContaPlus i(srv);
    // A folder that does not exist gives one message; an existing folder without the company list
    // gives another.
    i.cCarpeta = pathToAnsi(cp.path() / "no-existe");
    EXPECT_EQ(i.LeeEmpresas(), "Directorio inv\xE1lido");
    i.cCarpeta = pathToAnsi(cp.path());
    EXPECT_EQ(i.LeeEmpresas(), "Directorio incorrecto. No se encontr\xF3 Conta Plus en dicho directorio");
    i.cCarpeta = pathToAnsi(raiz);
    ASSERT_EQ(i.LeeEmpresas(), "");
    // All three companies are listed, including the two that cannot be opened.
    ASSERT_EQ(i.aEmpresas.size(), 3u);
    // In the order of their code; file names found whatever their case.
    EXPECT_EQ(i.aEmpresas[0].texto(), "./: Rara (2024)");
    EXPECT_EQ(i.aEmpresas[1].texto(), "01: Ferreter\xED" "a \xD1" "and\xFA (2024)");
    // -1 means nothing is selected.
    EXPECT_EQ(i.AbreEmpresa(-1), "Debe de seleccionar una empresa a importar");
    // Index 2 is company "02", whose year is 2023 while the company file is open in 2024.
    EXPECT_EQ(i.AbreEmpresa(2),
              "El periodo de la empresa de Conta Plus (2023) no coincide con el periodo de la empresa actual");
    // A code that is not two letters or digits never becomes a folder name.
    EXPECT_EQ(i.AbreEmpresa(0), "Error en apertura de ficheros de empresa");
    EXPECT_EQ(i.AbreEmpresa(1), "");
    // The nine accounts of SUBCTA.DBF are read as soon as the company opens.
    EXPECT_EQ(i.aSubCta.size(), 9u);
    // A journal cut short is refused with what is wrong with it.
    escribeDbf(raiz / "EMP01" / "Diario.dbf", camposDiario(), {apunteCPlus(1, "20240101", "57200", "x", 1, 0)}, 30);
    // rfind with position 0 tests only that the message starts with this text.
    EXPECT_EQ(i.AbreEmpresa(1).rfind("Error en apertura de ficheros de empresa\r\n\r\nFichero dBase da\xF1" "ado", 0), 0u);
}

// "4300001" and "43000001" both become "4300000001", the code "430000001" already has. Each later
// arrival is reported, and with two reported the result is -2.
TEST_F(ContaPlusImport, TheLedgerCheckFindsCodesThatBecomeOne) {
    cuentas.push_back(subCta("4300001", "Uno corto"));
    cuentas.push_back(subCta("43000001", "Uno largo"));
    ImportacionContaPlus& i = prepara();
    EXPECT_EQ(i.CompruebaMayor(), -2);
    // Read in the order of their code: 43000001 comes before 4300001 (and
    // 430000001, already there, before both).
    EXPECT_EQ(i.cInformeMayor,
              "Cuenta duplicada despu\xE9s de transformaci\xF3n: Desde 43000001 a 4300000001\r\n"
              "Cuenta duplicada despu\xE9s de transformaci\xF3n: Desde 4300001 a 4300000001\r\n");
    // Drops the extra accounts, back to the nine of SetUp.
    cuentas.resize(9);
    // Eleven digits stay as they are after the transformation and are reported as invalid (-1).
    cuentas.push_back(subCta("43001234567", "Demasiado largo"));
    ImportacionContaPlus& j = prepara();
    EXPECT_EQ(j.CompruebaMayor(), -1);
    EXPECT_EQ(j.cInformeMayor,
              "Cuenta inv\xE1lida despu\xE9s de transformaci\xF3n: Desde 43001234567 a 43001234567\r\n");
    cuentas.resize(9);
    ImportacionContaPlus& k = prepara();
    // A ledger with nothing to report gives 1 and the count of accounts checked.
    EXPECT_EQ(k.CompruebaMayor(), 1);
    EXPECT_EQ(k.cInformeMayor, "Comprobadas 9 cuentas con \xE9xito");
}

// The lines of entries 3, 1 and 2 are interleaved; the import must group them and number them in
// the order of their Conta Plus numbers.
TEST_F(ContaPlusImport, ThreeEntriesOutOfOrderImportAsThreeInOrder) {
    linea(3, "20240320", "57200", 0, 30);
    linea(1, "20240101", "57200", 10, 0, "Primero");
    linea(3, "20240320", "6000001", 30, 0);
    linea(2, "20240215", "430000001", 20, 0);
    linea(1, "20240101", "7000001", 0, 10);
    linea(2, "20240215", "7000001", 0, 20);
    ImportacionContaPlus& i = prepara();
    ASSERT_EQ(i.CompruebaMayor(), 1);
    ASSERT_EQ(i.CompruebaDiario(), 1) << i.cInformeDiario;
    EXPECT_EQ(i.cInformeDiario, "Comprobados 6 registros con \xE9xito");
    // The journal the form offers is one of the company's.
    db().Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('2', 'Importado')");
    i.cDiario = "2";
    EXPECT_TRUE(i.Importa());
    EXPECT_EQ(ui.last(), "Proceso de importaci\xF3n realizado con \xE9xito.");
    // When every entry goes in, the report holds only the line about the accounts.
    EXPECT_EQ(i.cInforme, "Concluida con \xE9xito la importaci\xF3n de cuentas.\r\n\r\n");
    // Every account of the ledger, under its transformed code, with its nature.
    EXPECT_EQ(db().QueryValue("SELECT Nombre FROM Cuentas WHERE Codigo = '4000000003'").asText(), "Suministros Norte");
    // The account is created under its transformed code, "4000003" becoming "4000000003".
    EXPECT_EQ(db().QueryValue("SELECT Tipo FROM Cuentas WHERE Codigo = '4000000003'").asText(), "H");
    // Fecha || '' reads the date as text. Ordering by Asiento and ID gives rows 0 and 1 for entry
    // 1, rows 2 and 3 for entry 2, and rows 4 and 5 for entry 3.
    const Rows r = db().QueryArray("SELECT Asiento, Fecha || '', Cuenta, Tipo, Importe, Concepto, Diario FROM Apuntes "
                                   "ORDER BY Asiento, ID");
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0][1].asText(), "2024-01-01");
    EXPECT_EQ(r[0][2].asText(), "5720000000");
    EXPECT_EQ(r[0][5].asText(), "Primero");
    EXPECT_EQ(r[0][6].asText(), "2");
    EXPECT_EQ(r[2][1].asText(), "2024-02-15");
    EXPECT_EQ(r[2][2].asText(), "4300000001");
    EXPECT_EQ(r[4][1].asText(), "2024-03-20");
    EXPECT_EQ(r[4][2].asText(), "5720000000");
    // Row 4 is the first line written for entry 3, the bank credit of 30, so the lines keep their
    // journal order within the entry.
    EXPECT_EQ(r[4][3].asText(), "H");
    EXPECT_LT(r[0][0].asInteger(), r[2][0].asInteger());
    EXPECT_LT(r[2][0].asInteger(), r[4][0].asInteger());
}

// Entry 2 has only zero amounts: it is left out and reported, and entries 1 and 3 take consecutive
// numbers, so the counter shows no gap.
TEST_F(ContaPlusImport, AnEntryOfZerosIsToldAndLeavesNoGapInTheNumbers) {
    linea(1, "20240101", "57200", 10, 0);
    linea(1, "20240101", "7000001", 0, 10);
    linea(2, "20240102", "57200", 0, 0, "Anulado");
    linea(2, "20240102", "7000001", 0, 0, "Anulado");
    linea(3, "20240103", "6000001", 30, 0);
    linea(3, "20240103", "57200", 0, 30);
    ImportacionContaPlus& i = prepara();
    ASSERT_EQ(i.CompruebaMayor(), 1);
    ASSERT_EQ(i.CompruebaDiario(), 1) << i.cInformeDiario;
    EXPECT_TRUE(i.Importa());
    EXPECT_EQ(ui.last(), "Proceso de importaci\xF3n realizado con \xE9xito.");
    EXPECT_NE(i.cInforme.find("Asiento 2 no traspasado por ser todos sus importes cero: no se le asigna n\xFAmero.\r\n"),
              std::string::npos)
        << i.cInforme;
    const Rows r = db().QueryArray("SELECT DISTINCT Asiento FROM Apuntes ORDER BY Asiento");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1][0].asInteger(), r[0][0].asInteger() + 1);
    // The company's next number follows the last imported entry.
    EXPECT_EQ(srv.GetSiguienteAsiento(), r[1][0].asInteger() + 1);
}

// An expense of 100, a VAT quota of 21 on a base of 100 and a supplier credit of 121 together form
// one received invoice, but only once the 21% rate without surcharge is mapped to a VAT type.
TEST_F(ContaPlusImport, AReceivedInvoiceNeedsItsMappingAndBecomesOneInvoice) {
    linea(7, "20240310", "6000001", 100, 0, "Compra material");
    cuota(7, "4720000021", 21, 0, 15, 21, 100, 0, "F-15/24");
    linea(7, "20240310", "4000003", 0, 121, "Compra material");
    ImportacionContaPlus& i = prepara();
    ASSERT_EQ(i.CompruebaMayor(), 1);
    EXPECT_EQ(i.CompruebaDiario(), -1);
    // "S." marks input VAT; the rate and surcharge are shown with two decimals.
    EXPECT_EQ(i.cInformeDiario, "Asiento 7 no traspado por no estar asignado tipo de Iva  (S. 21,00%,  0,00%)\r\n");
    // Mapped to the input type of 21 %.
    i.aIvaSopTab.push_back({21, 0, 6});
    ASSERT_EQ(i.CompruebaDiario(), 1) << i.cInformeDiario;
    // TipoIva looks the type up by kind and code; its text is "code: name (rate, surcharge)".
    EXPECT_EQ(ImportacionContaPlus::TextoTipoIva(*i.TipoIva("S", 6)), "6: IVA soportado 21% (21,00%,  0,00%)");
    EXPECT_TRUE(i.Importa()) << i.cInforme;

    ASSERT_EQ(entero("SELECT COUNT(*) FROM Facturas"), 1);
    const std::int64_t asiento = db().QueryValue("SELECT Asiento FROM Facturas").asInteger();
    auto f = srv.CargaFactura(asiento);
    ASSERT_FALSE(f->lError);
    EXPECT_EQ(f->cTipo, "S");
    EXPECT_EQ(f->cDocum, "F-15/24");
    // The concept is built from the document number of the quota line.
    EXPECT_EQ(f->cConcepto, "S/ FRA N\xBA F-15/24");
    // The supplier account comes from the credit line, transformed: "4000003" to "4000000003".
    EXPECT_EQ(f->cCtaSujeto, "4000000003");
    EXPECT_EQ(f->cTrasCta1, "6000000001");
    EXPECT_DOUBLE_EQ(f->nBase1, 100);
    EXPECT_DOUBLE_EQ(f->nIva1, 21);
    EXPECT_EQ(f->nCodIva1, 6);
    // 121 is base plus quota, 100 + 21.
    EXPECT_DOUBLE_EQ(f->nContado, 121);
    EXPECT_EQ(f->nFPagoID, 1);
    // The supplier: created from the ledger with its tax id and account.
    const Row t = db().QueryRow("SELECT Nombre, Cif, Proveedor + 0, Cliente + 0, CuentaProveedor, Direccion, Poblacion, "
                                "Pais, Iva + 0 FROM Terceros WHERE Codigo = ?",
                                {Value::integer(f->nSujeto)});
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0].asText(), "Suministros Norte");
    EXPECT_EQ(t[1].asText(), "B11111111");
    EXPECT_EQ(t[2].asInteger(), 1);
    EXPECT_EQ(t[3].asInteger(), 0);
    EXPECT_EQ(t[4].asText(), "4000000003");
    EXPECT_EQ(t[5].asText(), "C/ Real 1");
    EXPECT_EQ(t[6].asText(), "Sevilla");
    EXPECT_EQ(t[7].asText(), "Espa\xF1" "a");
    EXPECT_EQ(t[8].asInteger(), 1);
    // The entry the invoice generated balances, and the books agree with it.
    EXPECT_EQ(entero("SELECT SUM(CASE Tipo WHEN 'D' THEN round(Importe * 100) ELSE -round(Importe * 100) END) "
                     "FROM Apuntes WHERE Asiento = ?",
                     {Value::integer(asiento)}),
              0);
    // All three lines of the invoice's entry carry Iva = 1.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ? AND Iva = 1", {Value::integer(asiento)}), 3);
}

// A third party with code 40 already has the tax id of ledger account "4000003", so the invoice
// must use it instead of creating another.
TEST_F(ContaPlusImport, AnExistingSupplierIsFoundByItsTaxId) {
    Record t;
    ASSERT_TRUE(srv.NuevoTercero(t));
    t.FieldPut("Codigo", Value::integer(40));
    t.FieldPut("Nombre", Value::text("Ya estaba"));
    t.FieldPut("Cif", Value::text("B11111111"));
    ASSERT_TRUE(srv.NuevoTercero(t));
    linea(7, "20240310", "6000001", 100, 0);
    cuota(7, "4720000021", 21, 0, 15, 21, 100);
    linea(7, "20240310", "4000003", 0, 121);
    ImportacionContaPlus& i = prepara();
    i.aIvaSopTab.push_back({21, 0, 6});
    ASSERT_EQ(i.CompruebaDiario(), 1);
    ASSERT_TRUE(i.Importa()) << i.cInforme;
    EXPECT_EQ(entero("SELECT Sujeto FROM Facturas"), 40);
    // Still one third party: nothing new was created.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Terceros"), 1);
    // Without a document, the series and the invoice number.
    EXPECT_EQ(db().QueryValue("SELECT NumDoc FROM Facturas").asText(), "A-15");
}

TEST_F(ContaPlusImport, AnIssuedInvoiceKeepsItsSurcharge) {
    linea(9, "20240310", "4300005", 126.2, 0, "Venta");
    linea(9, "20240310", "7000001", 0, 100, "Venta");
    // Quota of 21 with a 5.2 surcharge on a base of 100; the customer's debit of 126.2 is 100 + 21
    // + 5.2.
    cuota(9, "4770000021", 0, 21, 20, 21, 100, 5.2);
    linea(9, "20240310", "4770500052", 0, 5.2, "Recargo");
    ImportacionContaPlus& i = prepara();
    // The mapping row carries the surcharge too; type 11 must match both figures.
    i.aIvaRepTab.push_back({21, 5.2, 11});
    ASSERT_EQ(i.CompruebaDiario(), 1) << i.cInformeDiario;
    ASSERT_TRUE(i.Importa()) << i.cInforme;
    auto f = srv.CargaFactura(db().QueryValue("SELECT Asiento FROM Facturas").asInteger());
    // "R" is the issued kind, against "S" for a received invoice.
    EXPECT_EQ(f->cTipo, "R");
    EXPECT_EQ(f->nCodIva1, 11);
    EXPECT_DOUBLE_EQ(f->nIva1, 21);
    EXPECT_DOUBLE_EQ(f->nRec1, 5.2);
    EXPECT_DOUBLE_EQ(f->nContado, 126.2);
    EXPECT_EQ(f->cCtaSujeto, "4300000005");
    EXPECT_EQ(db().QueryValue("SELECT Cliente + 0 FROM Terceros WHERE Codigo = ?", {Value::integer(f->nSujeto)})
                  .asInteger(),
              1);
    // The surcharge line stays on its own account, on the credit side, for 5.2.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '4770500052' AND Tipo = 'H' AND Importe = 5.2"), 1);
}

// What passes the checks and still fails at import (here a VAT type gone
// between the check and the import) takes back the whole import: the
// deletion asked for, the accounts, the entries before and after it. Every
// failing entry is in the report.
TEST_F(ContaPlusImport, AnEntryThatFailsAtImportLeavesTheCompanyAsItWas) {
    // A third party that must still be there after the failed import, even though the import was
    // asked to delete first.
    db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (5, 'Antiguo')");
    // A plain entry that would go in.
    linea(2, "20240311", "57200", 50, 0);
    linea(2, "20240311", "430000001", 0, 50);
    // Two invoices whose VAT type is gone by the time they are saved: what
    // they wrote before (a new supplier) goes back with them.
    linea(4, "20240313", "6000001", 100, 0);
    cuota(4, "4720000021", 10, 0, 18, 10, 100);
    linea(4, "20240313", "4000003", 0, 110);
    linea(5, "20240314", "6000001", 200, 0);
    cuota(5, "4720000021", 20, 0, 19, 10, 200);
    linea(5, "20240314", "4000003", 0, 220);
    // Another plain entry after them.
    linea(6, "20240315", "57200", 7, 0);
    linea(6, "20240315", "430000001", 0, 7);
    ImportacionContaPlus& i = prepara();
    ASSERT_EQ(i.CompruebaMayor(), 1);
    // Looks for the company's input type of 10% without surcharge. Columns 2 and 3 hold rate and
    // surcharge and column 0 the code; comparing in cents makes 10.0 match 1000 exactly.
    std::int64_t diez = 0;
    for (const Row& t : i.aIvaSopDef)
        if (toCents(t[2].asNumber()) == 1000 && toCents(t[3].asNumber()) == 0) diez = t[0].asInteger();
    ASSERT_NE(diez, 0);
    i.aIvaSopTab.push_back({10, 0, diez});
    ASSERT_EQ(i.CompruebaDiario(), 1) << i.cInformeDiario;
    // Removed only after the check passed, so the failure appears during the import itself.
    db().Execute("DELETE FROM TiposIva WHERE Codigo = ?", {Value::integer(diez)});
    // Taken after the check and before the import, to compare with what is left afterwards.
    const std::int64_t cuentasAntes = entero("SELECT COUNT(*) FROM Cuentas");
    const std::int64_t contadorAntes = entero("SELECT AsientoID FROM Config");
    // The deletion asked for must be undone along with everything else.
    i.lBorrar = true;
    EXPECT_FALSE(i.Importa());
    // The import is no longer marked as working, even though it failed.
    EXPECT_FALSE(i.lWorking);
    EXPECT_EQ(ui.last(), "Se produjo alg\xFAn error en la importaci\xF3n de asientos. Compruebe el informe de actividad");
    const std::string noEncontrado = "No se encontr\xF3 el tipo de Iva " + std::to_string(diez);
    // Both failing invoices are in the report, not just the first.
    EXPECT_NE(i.cInforme.find("Asiento 4 no traspado:\r\n" + noEncontrado), std::string::npos) << i.cInforme;
    EXPECT_NE(i.cInforme.find("Asiento 5 no traspado:\r\n" + noEncontrado), std::string::npos) << i.cInforme;
    EXPECT_NE(i.cInforme.find("No se ha importado nada: la empresa queda como estaba antes de la importaci\xF3n.\r\n"),
              std::string::npos)
        << i.cInforme;
    // Not even entries 2 and 6, which had nothing wrong, remain.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Facturas"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Cuentas"), cuentasAntes);
    // "Antiguo" survives the requested deletion, and the supplier created for entry 4 is gone.
    EXPECT_EQ(db().QueryValue("SELECT Nombre FROM Terceros").asText(), "Antiguo");
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Terceros"), 1);
    // The entry counter is back where it was, so no numbers were used up.
    EXPECT_EQ(entero("SELECT AsientoID FROM Config"), contadorAntes);
}

// Entries the import could not make are refused by the journal check, each
// naming why, before anything is written.
TEST_F(ContaPlusImport, TheJournalCheckRefusesInvoicesTheImportCouldNotMake) {
    // Each case builds its journal through the fixture and gives the report CompruebaDiario must
    // produce.
    struct Caso {
        const char* nombre;
        std::function<void(ContaPlusImport&)> asiento;
        const char* dice;
    };
    const Caso casos[] = {
        {"dos n\xFAmeros de factura",
         [](ContaPlusImport& t) {
             // Invoices 15 and 16 in the same entry.
             t.linea(1, "20240310", "6000001", 200, 0);
             t.cuota(1, "4720000021", 21, 0, 15, 21, 100);
             t.cuota(1, "4720000021", 21, 0, 16, 21, 100);
             t.linea(1, "20240310", "4000003", 0, 242);
         },
         "M\xE1s de un n\xFAmero de factura en un mismo asiento. Asiento 1. Factura no traspasable.\r\n"},
        {"sumas que no casan",
         [](ContaPlusImport& t) {
             t.linea(1, "20240312", "6000001", 100, 0);
             t.cuota(1, "4720000021", 21, 0, 17, 21, 100);
             t.linea(1, "20240312", "4000003", 0, 122);
             // An extra bank debit of 1: the entry balances (122 = 122), but base plus quota is
             // 121, so both lines are reported.
             t.linea(1, "20240312", "57200", 1, 0);
         },
         "Existen movimientos adicionales que no corresponden con la factura en asiento 1. Factura no "
         "traspasable.\r\nNo coinciden las sumas de Bases+Cuotas = Cargo/Abono en asiento 1. Factura no "
         "traspasable.\r\n"},
        {"cuatro bases",
         [](ContaPlusImport& t) {
             // Four bases of 25; their total of 100 matches the quota's base, so only the count is
             // refused.
             for (const char* c : {"6000001", "6000002", "6000003", "6000004"}) t.linea(1, "20240310", c, 25, 0);
             t.cuota(1, "4720000021", 21, 0, 15, 21, 100);
             t.linea(1, "20240310", "4000003", 0, 121);
         },
         "M\xE1s de tres bases o cuotas en asiento 1. Factura no traspasable.\r\n"},
        {"cuota sin base imponible",
         [](ContaPlusImport& t) {
             t.linea(1, "20240310", "6000001", 100, 0);
             // The quota declares a base of 0 while the bases add up to 100.
             t.cuota(1, "4720000021", 21, 0, 15, 21, 0);
             t.linea(1, "20240310", "4000003", 0, 121);
         },
         "Asiento 1 no traspado por no coincidir la base imponible de sus cuotas (BASEEURO 0,00) con la suma de sus "
         "bases (100,00)\r\n"},
        {"un registro con debe y haber",
         [](ContaPlusImport& t) {
             t.linea(1, "20240310", "57200", 10, 0);
             // Debit 5 and credit 15 on one record. The entry balances at 15, yet the record is
             // refused; the message uses the account as written, not transformed.
             t.linea(1, "20240310", "430000001", 5, 15);
         },
         "Asiento 1 no traspado por tener importe en el Debe y en el Haber el registro 2 de Diario (cuenta "
         "430000001)\r\n"},
    };
    // Each case starts from an empty journal and adds the three extra expense accounts the
    // four-bases case needs. resize(9) removes them again before the next case.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        diario.clear();
        for (const char* extra : {"6000002", "6000003", "6000004"}) cuentas.push_back(subCta(extra, "Gasto"));
        c.asiento(*this);
        ImportacionContaPlus& i = prepara();
        // The 21% mapping is given, so what is refused is never the lack of a mapping.
        i.aIvaSopTab.push_back({21, 0, 6});
        // Each case yields -1 even when two lines are reported for its single entry.
        EXPECT_EQ(i.CompruebaDiario(), -1);
        EXPECT_EQ(i.cInformeDiario, c.dice);
        cuentas.resize(9);
    }
    // The checks alone have written no entries.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), 0);
}

// A mapping row whose VAT type has another rate would put every invoice of
// that rate under the other: refused, naming both; as is a type that does
// not exist.
TEST_F(ContaPlusImport, AVatRowMappedToATypeOfAnotherRateIsRefused) {
    // Entry 7 is a received invoice at 10% and entry 8 an issued one at 21%.
    linea(7, "20240310", "6000001", 100, 0);
    cuota(7, "4720000021", 10, 0, 15, 10, 100);
    linea(7, "20240310", "4000003", 0, 110);
    linea(8, "20240310", "7000001", 0, 100);
    cuota(8, "4770000021", 0, 21, 16, 21, 100);
    linea(8, "20240310", "4300005", 121, 0);
    ImportacionContaPlus& i = prepara();
    i.aIvaSopTab.push_back({10, 0, 6});  // 6 is the input type of 21 %
    // Type 999 does not exist in the company.
    i.aIvaRepTab.push_back({21, 0, 999});
    // Two rows are reported and the result is -2.
    EXPECT_EQ(i.CompruebaDiario(), -2);
    EXPECT_EQ(i.cInformeDiario,
              "La fila de IVA soportado (10,00%,  0,00%) est\xE1 asignada a un tipo de Iva de otro porcentaje: 6: IVA "
              "soportado 21% (21,00%,  0,00%)\r\n"
              "La fila de IVA repercutido (21,00%,  0,00%) est\xE1 asignada al tipo de Iva 999, que no existe\r\n");
    // A surcharge counts too.
    i.aIvaSopTab.back() = {21, 5.2, 6};
    // With the output mapping cleared, entry 8 has no mapping either, so the test checks only the
    // sign and the start of the report.
    i.aIvaRepTab.clear();
    EXPECT_LT(i.CompruebaDiario(), 0);
    EXPECT_EQ(i.cInformeDiario.rfind("La fila de IVA soportado (21,00%,  5,20%) est\xE1 asignada a un tipo de Iva de "
                                     "otro porcentaje: 6: IVA soportado 21% (21,00%,  0,00%)\r\n",
                                     0),
              0u)
        << i.cInformeDiario;
}

// A field declared of another kind would read as empty (every entry then
// blamed for its year or its sums), a missing one as nothing: the company is
// refused at its first page, naming each field and its kind.
TEST_F(ContaPlusImport, TheFieldsReadMustBeThereWithTheirKinds) {
    linea(1, "20240101", "57200", 10, 0);
    linea(1, "20240101", "7000001", 0, 10);
    // Writes the files once; each case below rewrites them with its own layouts.
    escribe();
    // Keeps the field's name and position but changes its kind, length and decimals.
    auto conCampo = [](std::vector<DbfCampo> campos, const std::string& nombre, char tipo, int len, int dec) {
        for (DbfCampo& c : campos)
            if (c.nombre == nombre) c = {nombre, tipo, len, dec};
        return campos;
    };
    // Removes the field from the layout altogether.
    auto sinCampo = [](std::vector<DbfCampo> campos, const std::string& nombre) {
        campos.erase(std::remove_if(campos.begin(), campos.end(), [&](const DbfCampo& c) { return c.nombre == nombre; }),
                     campos.end());
        return campos;
    };
    struct Caso {
        const char* nombre;
        std::vector<DbfCampo> diario, subcta;
        const char* dice;  // "" when the company opens
    };
    const std::string error = "Error en apertura de ficheros de empresa\r\n\r\n";
    const Caso casos[] = {
        {"FECHA de texto", conCampo(camposDiario(), "FECHA", 'C', 8, 0), camposSubCta(),
         "El campo FECHA de Diario.dbf es de tipo C (car\xE1" "cter) y debe ser de tipo D (fecha)\r\n"},
        {"EURODEBE de texto", conCampo(camposDiario(), "EURODEBE", 'C', 16, 0), camposSubCta(),
         "El campo EURODEBE de Diario.dbf es de tipo C (car\xE1" "cter) y debe ser de tipo N (num\xE9rico)\r\n"},
        {"sin BASEEURO ni SERIE", sinCampo(sinCampo(camposDiario(), "BASEEURO"), "SERIE"), camposSubCta(),
         "Falta el campo SERIE en Diario.dbf\r\nFalta el campo BASEEURO en Diario.dbf\r\n"},
        {"COD l\xF3gico", camposDiario(), conCampo(camposSubCta(), "COD", 'L', 1, 0),
         "El campo COD de SUBCTA.DBF es de tipo L (l\xF3gico) y debe ser de tipo C (car\xE1" "cter)\r\n"},
        {"EUROHABER de coma flotante", conCampo(camposDiario(), "EUROHABER", 'F', 16, 2), camposSubCta(), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case writes both files with its layouts but the same accounts and lines.
        escribeDbf(raiz / "EMP01" / "SUBCTA.DBF", c.subcta, cuentas);
        escribeDbf(raiz / "EMP01" / "Diario.dbf", c.diario, diario);
        ImportacionContaPlus i(srv);
        i.cCarpeta = pathToAnsi(raiz);
        ASSERT_EQ(i.LeeEmpresas(), "");
        // An empty expected text means the company must open.
        if (*c.dice) {
            EXPECT_EQ(i.AbreEmpresa(1), error + c.dice);
        } else {
            ASSERT_EQ(i.AbreEmpresa(1), "");
            EXPECT_EQ(i.CompruebaDiario(), 1) << i.cInformeDiario;
        }
    }
}

// What saving an entry would show in a box (a withholding it cannot
// record) goes to the import's report; the import shows its end alone.
TEST_F(ContaPlusImport, WithholdingNoticesGoToTheReportNotToBoxes) {
    // The withholding account is configured, and Refresh makes the import see the change.
    db().Execute("UPDATE Config SET CtaRetenRec = '4751000001'");
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    cuentas.push_back(subCta("4751000001", "HP retenciones practicadas"));
    // Two entries, each an expense of 100 with a withholding of 15 and a payment of 85, with no
    // third party's account among the lines.
    for (int n : {1, 2}) {
        linea(n, "20240310", "6000001", 100, 0, "Servicios");
        linea(n, "20240310", "4751000001", 0, 15, "Retenci\xF3n");
        linea(n, "20240310", "57200", 0, 85, "Pago");
    }
    ImportacionContaPlus& i = prepara();
    ASSERT_EQ(i.CompruebaMayor(), 1);
    ASSERT_EQ(i.CompruebaDiario(), 1) << i.cInformeDiario;
    // Clears the earlier messages, so only what the import shows is counted.
    ui.messages.clear();
    ASSERT_TRUE(i.Importa()) << i.cInforme;
    // One message in all: the closing notice, with no box for each entry.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), "Proceso de importaci\xF3n realizado con \xE9xito.");
    const std::string aviso = ": No se pudo hacer el asiento de retenciones por no encontrase el tercero en el apunte\r\n";
    EXPECT_NE(i.cInforme.find("Asiento 1" + aviso), std::string::npos) << i.cInforme;
    EXPECT_NE(i.cInforme.find("Asiento 2" + aviso), std::string::npos) << i.cInforme;
    // Both entries still go in despite their notices.
    EXPECT_EQ(entero("SELECT COUNT(DISTINCT Asiento) FROM Apuntes"), 2);
}

TEST_F(ContaPlusImport, TheJournalCheckRefusesWhatWouldNotBalanceOrBelong) {
    // Entry 4 is out by one cent (10 against 9.99), entry 5 is dated 2023, and entry 6 uses an
    // account not in the ledger; each is reported, giving -3.
    linea(4, "20240105", "57200", 10, 0);
    linea(4, "20240105", "7000001", 0, 9.99);
    linea(5, "20230105", "57200", 10, 0);
    linea(5, "20230105", "7000001", 0, 10);
    linea(6, "20240106", "5720099", 10, 0);
    linea(6, "20240106", "7000001", 0, 10);
    ImportacionContaPlus& i = prepara();
    EXPECT_EQ(i.CompruebaDiario(), -3);
    EXPECT_EQ(i.cInformeDiario,
              "Asiento 4 no traspado por no coincidir Debe y Haber\r\n"
              "Asiento 5 no traspado por no coincidir con el periodo actual de la empresa\r\n"
              "Asiento 6 no traspado por no encontrarse en el mayor la cuenta: 5720099\r\n");
}

// Deleting first removes the third parties too. The only accounts left afterwards are the nine of
// the ledger.
TEST_F(ContaPlusImport, DeletingFirstEmptiesTheCompanyAndAFailedAccountStepStops) {
    db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (5, 'Antiguo')");
    linea(1, "20240101", "57200", 10, 0);
    linea(1, "20240101", "7000001", 0, 10);
    ImportacionContaPlus& i = prepara();
    ASSERT_EQ(i.CompruebaDiario(), 1);
    i.lBorrar = true;
    ASSERT_TRUE(i.Importa()) << i.cInforme;
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Terceros"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Cuentas"), 9);

    // An account whose grouping account is missing: nothing of the accounts stays.
    db().Execute("DELETE FROM Apuntes");
    db().Execute("DELETE FROM Cuentas");
    db().Execute("DELETE FROM CtasAgrup WHERE Codigo = '700'");
    // Replaces the earlier import; Importa runs here without the checks being called first.
    ImportacionContaPlus& j = prepara();
    EXPECT_FALSE(j.Importa());
    EXPECT_EQ(ui.last(), "Se produjo un error en la importaci\xF3n de cuentas contables. Imposible continuar");
    EXPECT_NE(j.cInforme.find("No se encontr\xF3 la cuenta de agrupaci\xF3n 700"), std::string::npos) << j.cInforme;
    // The accounts that had already been added before the failure are gone, and no entry is
    // attempted.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Cuentas"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), 0);
    EXPECT_FALSE(j.lWorking);
}

}  // namespace
}  // namespace tallyra::test
