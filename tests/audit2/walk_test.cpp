// Roads an accountant takes through a year, on real enciphered company files,
// each figure checked to the cent against what the test computes: a
// cash-basis invoice collected in parts from the collections page's logic,
// with its VAT accrual and the balances; an asset bought mid-year, its table
// and the year's posting; and the year-end: regularization, close, undo and
// close again, the new year's opening equal to the balances it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "assets/activos.h"
#include "banks/bancos.h"
#include "banks/importacion.h"
#include "banks/norma43.h"
#include "banks/norma43_fixture.h"
#include "banks/reglas.h"
#include "core/date.h"
#include "core/round.h"
#include "invoices/cobropago.h"
#include "invoices/cobros_fixture.h"
#include "invoices/retenciones.h"
#include "framework/reportprint.h"
#include "maintenance/yearend_fixture.h"
#include "portfolio/cobrospagos.h"
#include "portfolio/tremesa.h"
#include "reports/balancessumas.h"
#include "reports/librodiario.h"
#include "reports/libroiva.h"
#include "scripting/scrconta.h"
#include "services/contaservicios.h"
#include "test_support/files.h"
#include "test_support/libros.h"
#include "test_support/readback.h"
#include "test_support/tempdir.h"

// After the program's headers: Qt's keyword macros would clash with their names.
#include <QApplication>

using namespace tallyra;

namespace {

std::int64_t cents(double d) { return toCents(d); }

// The report fonts need a GUI application (offscreen).
void app() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_audit2";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    new QApplication(argc, argv);
}

// A report written as PDF into the test output and read back as text.
std::string pdf(TReport& r, const std::string& nombre) {
    const std::filesystem::path f = test::outputDir() / (nombre + ".pdf");
    EXPECT_TRUE(reportToPdf(r, f.string())) << nombre;
    std::string out;
    for (const std::string& p : test::pdfPages(f)) out += p + "\n";
    return out;
}

// The amounts (1.234,56) of the first line of `texto` containing `que`, in cents.
std::vector<std::int64_t> importes(const std::string& texto, const std::string& que) {
    std::vector<std::int64_t> out;
    std::size_t at = texto.find(que);
    if (at == std::string::npos) return out;
    const std::size_t fin = texto.find('\n', at);
    const std::string linea = texto.substr(at + que.size(), fin == std::string::npos ? std::string::npos : fin - at - que.size());
    static const std::regex numero("(-?)([0-9.]+),([0-9]{2})");
    for (auto it = std::sregex_iterator(linea.begin(), linea.end(), numero); it != std::sregex_iterator(); ++it) {
        std::string entero = (*it)[2];
        std::erase(entero, '.');
        const std::int64_t c = std::stoll(entero) * 100 + std::stoll((*it)[3]);
        out.push_back((*it)[1] == "-" ? -c : c);
    }
    return out;
}

// Collections and payments --------------------------------------------------------------------------------

class Cobros : public test::CobrosTest {
protected:
    // Whatever the road, the books hold at its end: entries balanced, Saldos the lines' sums.
    void TearDown() override {
        if (!HasFatalFailure()) test::compruebaLibros(db());
        CobrosTest::TearDown();
    }
    struct Plazo {
        double importe;
        std::int32_t vence;
    };
    // An invoice of one VAT line dated 1 March ("R" issued on 7000000000,
    // "S" received on 6000000000), with its instalments; saved, or null.
    std::shared_ptr<TFacturaContable> nueva(const char* tipo, const char* docum, std::int64_t sujeto,
                                            const char* cuenta, double base, std::int64_t codIva, double iva,
                                            std::int64_t fpago, std::vector<Plazo> plazos, bool caja = false) {
        auto f = srv.NuevaFactura();
        const bool emitida = std::string(tipo) == "R";
        f->cTipo = tipo;
        f->cDocum = docum;
        f->nSujeto = sujeto;
        f->cCtaSujeto = cuenta;
        f->cConcepto = std::string(emitida ? "N/ Factura " : "S/ Factura ") + docum;
        f->dFecha = test::k1Marzo;
        f->cTrasCta1 = emitida ? "7000000000" : "6000000000";
        f->nTrasImp1 = base;
        f->nCodIva1 = codIva;
        f->nBase1 = base;
        f->nIva1 = iva;
        f->nFPagoID = fpago;
        plazos.resize(3, {0, kEmptyDay});
        f->nPago1 = plazos[0].importe, f->dVto1 = plazos[0].vence;
        f->nPago2 = plazos[1].importe, f->dVto2 = plazos[1].vence;
        f->nPago3 = plazos[2].importe, f->dVto3 = plazos[2].vence;
        f->lCriterCaja = caja;
        return f;
    }
    // Chooses the open item of `asiento` on the customer's account, settling `importe`, and saves.
    std::int64_t cobra(std::int64_t asiento, double importe) {
        CobroPago c(srv);
        c.Alta("1", test::k15Abril);
        c.nImporte = importe;
        c.BuscaPorCuentasTipo();
        DataSet& ds = c.oRSMain;
        bool hallado = false;
        for (ds.GoTop(); !ds.Eof(); ds.Skip())
            if (ds.FieldGet("ASIENTO").deref().asInteger() == asiento &&
                ds.FieldGet("CUENTA").deref().asText() == "4300000001") {
                hallado = true;
                break;
            }
        EXPECT_TRUE(hallado) << asiento;
        if (!hallado) return 0;
        EXPECT_TRUE(ds.FieldPut("IMPORTE", Value::number(importe)));
        EXPECT_TRUE(ds.Update());
        c.Conciliar();
        EXPECT_TRUE(c.lPuedeAceptar) << c.nDiferencia;
        const std::int64_t numero = c.nNumero;
        EXPECT_EQ(c.BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
        return numero;
    }
};

// 99.99 (82.64 + 17.35 at 21 %) collected in three parts of 33.33: the
// customer's account ends at nothing, the bank at 99.99, every item is
// reconciled, and the VAT accrued by the collections is the invoice's own.
TEST_F(Cobros, ACashBasisInvoiceCollectedInThreeParts) {
    const std::int64_t fac = factura("77", 8, "4300000001", "ACME", true, 82.64, 17.35);
    const std::int64_t uno = cobra(fac, 33.33);
    ASSERT_GT(uno, 0);
    const std::int64_t dos = cobra(uno, 33.33);  // the rest lies on the collection before
    ASSERT_GT(dos, 0);
    ASSERT_GT(cobra(dos, 33.33), 0);

    EXPECT_EQ(cents(srv.GetSaldoCuenta("4300000001").saldo()), 0);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("5720000000").saldo()), 9999);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '4300000001' AND NOT Punteo"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoFac = ?", {Value::integer(fac)}), 3);
    double base = 0, cuota = 0;
    srv.CriterioCajaSumasEntreFechas(dayNumber(2024, 1, 1), dayNumber(2024, 12, 31), "R", &base, &cuota);
    EXPECT_EQ(cents(base), 8264);
    EXPECT_EQ(cents(cuota), 1735);
    // Nothing accrues on the invoice's own date under the cash basis.
    srv.CriterioCajaSumasEntreFechas(test::k1Marzo, test::k1Marzo, "R", &base, &cuota);
    EXPECT_EQ(cents(base + cuota), 0);
}

// The books of that year read back from their PDF agree with each other and
// with the balances: the journal book's grand totals are the journal's
// debits and credits, the issued VAT book's totals the invoices' bases and
// VAT, and the trial balance adds up to the journal with each account's
// balance the one Saldos holds.
TEST_F(Cobros, TheBooksOfTheYearAgreeToTheCent) {
    app();
    const std::int64_t fac = factura("77", 8, "4300000001", "ACME", true, 82.64, 17.35);
    const std::int64_t uno = cobra(fac, 33.33);
    ASSERT_GT(uno, 0);
    const std::int64_t dos = cobra(uno, 33.33);
    ASSERT_GT(dos, 0);
    ASSERT_GT(cobra(dos, 33.33), 0);
    factura("78", 9, "4300000002", "Beta", false, 1000, 210);
    const ReportCompany empresa{"Empresa de Prueba SL", "B12345678", 2024};
    const std::int32_t desde = dayNumber(2024, 1, 1), hasta = dayNumber(2024, 12, 31);
    const std::int64_t debe = cents(db().QueryValue("SELECT SUM(Importe) FROM Apuntes WHERE Tipo = 'D'").asNumber());
    const std::int64_t haber = cents(db().QueryValue("SELECT SUM(Importe) FROM Apuntes WHERE Tipo = 'H'").asNumber());
    ASSERT_EQ(debe, haber);

    // The journal book of every journal.
    OpcionesDiario od;
    od.empresa = empresa;
    od.todos = true;
    od.desde = desde;
    od.hasta = hasta;
    std::int64_t totalD = 0, totalH = 0;
    int libros = 0;
    imprimeLibroDiario(srv, od, [&](TReport& r) {
        const std::string t = pdf(r, "audit2_diario_" + std::to_string(++libros));
        const auto v = importes(t, "Total general...");
        EXPECT_EQ(v.size(), 2u) << t;
        if (v.size() == 2) {
            totalD += v[0];
            totalH += v[1];
        }
        return true;
    }, false);
    EXPECT_EQ(libros, 2);  // collections (1) and issued invoices (2)
    EXPECT_EQ(totalD, debe);
    EXPECT_EQ(totalH, haber);

    // The issued VAT book.
    OpcionesLibroIva oi;
    oi.empresa = empresa;
    oi.lado = 2;
    oi.desde = desde;
    oi.hasta = hasta;
    const std::string iva = pdf(*informeLibroIva(srv, oi), "audit2_libroiva");
    const auto t = importes(iva, "Total general...");
    ASSERT_GE(t.size(), 3u) << iva;
    EXPECT_EQ(t.front(), 108264);
    EXPECT_EQ(t[1], 22735);
    EXPECT_EQ(t.back(), 130999);

    // The trial balance.
    OpcionesBalanceSumas ob;
    ob.empresa = empresa;
    ob.tipo = TipoBalanceSumas::Comprobacion;
    ob.anio = 2024;
    const std::string bal = pdf(*informeBalanceSumas(filasBalanceSumas(srv, ob), ob), "audit2_comprobacion");
    const auto g = importes(bal, "Total general...");
    ASSERT_EQ(g.size(), 4u) << bal;
    EXPECT_EQ(g[0], debe);
    EXPECT_EQ(g[1], haber);
    EXPECT_EQ(g[2] - g[3], 0);
    for (const char* c : {"4300000001", "4300000002", "5720000000", "7000000000"}) {
        const auto fila = importes(bal, c);
        // Sums, then the debit and the credit balance (both positive).
        ASSERT_EQ(fila.size(), 4u) << c << "\n" << bal;
        EXPECT_EQ(fila[0] - fila[1], cents(srv.GetSaldoCuenta(c).saldo())) << c;
        EXPECT_EQ(fila[2] - fila[3], cents(srv.GetSaldoCuenta(c).saldo())) << c;
    }
    EXPECT_EQ(cents(srv.GetSaldoCuenta("4300000002").saldo()), 121000);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("5720000000").saldo()), 9999);
}

// The portfolio ----------------------------------------------------------------------------------------------

// An issued cash-basis invoice of 121.01 (100.01 + 21.00) by "Recibo 30-60 días": two
// receipts of 60.51 and 60.50. Made effects, remitted for collection, sent,
// collected with 2.50 of charges and expired: the customer and the
// collection-management account end at nothing, the bank at 118.51. A
// received invoice of 605.00 by transfer in two instalments goes out in a
// transfer remittance whose Norma 34-14 file carries each instalment and
// the totals.
TEST_F(Cobros, ReceiptsRemittedAndCollectedAndATransferFile) {
    auto f = nueva("R", "90", 8, "4300000001", 100.01, 1, 21.00, 10,
                   {{60.51, dayNumber(2024, 3, 31)}, {60.50, dayNumber(2024, 4, 30)}}, true);
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_EQ(volcado("SELECT Importe, FecVencim, FPagoID FROM Apuntes WHERE Cuenta = '4300000001' ORDER BY ID"),
              "60.51|2024-03-31|10|\n60.50|2024-04-30|10|\n");

    const std::int32_t desde = dayNumber(2024, 1, 1), hasta = dayNumber(2024, 12, 31);
    ResultadoAsignacion a = AsignaEfectos(srv, {1, desde, hasta, desde, hasta, dayNumber(2024, 3, 2)});
    EXPECT_EQ(a.nAsignados, 2) << a.Texto();
    ASSERT_EQ(srv.NuevaRemesa(1, dayNumber(2024, 5, 1), 1, desde, hasta, desde, hasta), 2);
    auto r = srv.CargaRemesa(entero("SELECT MAX(RemesaID) FROM Remesas"));
    ASSERT_EQ(r->cError, "");
    ASSERT_TRUE(r->Enviar(dayNumber(2024, 5, 2))) << r->cError;
    ASSERT_TRUE(r->CobrarGestionCobro(dayNumber(2024, 5, 10), 2.50, "")) << r->cError;
    ASSERT_TRUE(r->Validar()) << r->cError;
    ASSERT_TRUE(r->VencerGestionCobro(dayNumber(2024, 5, 20))) << r->cError;
    EXPECT_EQ(cents(srv.GetSaldoCuenta("4300000001").saldo()), 0);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("4312000000").saldo()), 0);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("5720000000").saldo()), 11851);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("6260000000").saldo()), 250);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '4300000001' AND EstadoID = 7"), 2);
    // Under the cash basis each receipt collected records its part of the VAT, on the day it expired.
    EXPECT_EQ(volcado("SELECT COUNT(*), FecPago, round(SUM(BasePago), 2), round(SUM(IvaPago), 2) FROM CriterioCaja "
                      "WHERE AsientoFac = ? GROUP BY FecPago", {Value::integer(f->nAsiento)}),
              "2|2024-05-20|100.01|21.00|\n");

    // The transfer remittance.
    ASSERT_TRUE(db().ExecuteScript(
        "UPDATE Terceros SET BcoIban = 'ES76', BcoCod = '2077', BcoSuc = '0024', BcoDC = '00', "
        "BcoCta = '3102575766', Swift = 'CVALESVVXXX' WHERE Codigo = 7;"
        "UPDATE Config SET Nif = 'B12345678';"));
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    auto s = nueva("S", "P-7", 7, "4000000001", 500, 6, 105, 2,
                   {{302.51, dayNumber(2024, 4, 1)}, {302.49, dayNumber(2024, 5, 1)}});
    ASSERT_TRUE(s->GrabarFactura()) << srv.cErrorMsg;
    ASSERT_EQ(srv.NuevaRemesa(5, dayNumber(2024, 5, 1), 1, desde, hasta, desde, hasta), 2);
    auto t = srv.CargaRemesa(entero("SELECT MAX(RemesaID) FROM Remesas"));
    ASSERT_EQ(t->cError, "");
    ASSERT_TRUE(t->Enviar(dayNumber(2024, 5, 2))) << t->cError;
    TempDir dir;
    const std::filesystem::path ruta = dir.path() / "transferencias.txt";
    ASSERT_TRUE(t->ExportTransfer(ruta.string(), dayNumber(2024, 5, 3), false)) << t->cError;
    std::ifstream in(ruta, std::ios::binary);
    const std::string fichero((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(fichero.size() % 602, 0u);
    std::vector<std::string> regs;
    for (std::size_t at = 0; at < fichero.size(); at += 602) {
        EXPECT_EQ(fichero.substr(at + 600, 2), "\r\n");
        regs.push_back(fichero.substr(at, 600));
    }
    ASSERT_EQ(regs.size(), 10u);
    // 01 ORD: version, NIF and suffix, dates, the ordering IBAN.
    EXPECT_EQ(regs[0].substr(0, 13), "01ORD34145001");
    EXPECT_EQ(regs[0].substr(13, 9), "B12345678");
    EXPECT_EQ(regs[0].substr(33, 8), "20240503");
    EXPECT_EQ(regs[0].substr(41, 25), "AES7600491500051234567892");
    EXPECT_EQ(regs[1].substr(0, 10), "02SCT34145");
    // One 03 SCT per instalment: the supplier's IBAN, the amount in cents, shared charges, the BIC.
    std::vector<std::string> importes03;
    for (int n : {2, 3}) {
        EXPECT_EQ(regs[n].substr(0, 13), "03SCT34145002");
        EXPECT_EQ(regs[n].substr(48, 25), "AES7620770024003102575766");
        importes03.push_back(regs[n].substr(83, 11));
        EXPECT_EQ(regs[n].substr(94, 12), "3CVALESVVXXX");
        EXPECT_EQ(regs[n].substr(106, 13), "Proveedor Uno");
    }
    std::sort(importes03.begin(), importes03.end());
    EXPECT_EQ(importes03, (std::vector<std::string>{"00000030249", "00000030251"}));
    // 04 SCT: 605.00, two transfers, four records; the empty OTR and CHQ blocks; 99 ORD: ten records.
    EXPECT_EQ(regs[4].substr(0, 40), "04SCT00000000000060500000000020000000004");
    EXPECT_EQ(regs[9].substr(0, 40), "99ORD00000000000060500000000020000000010");
    EXPECT_EQ(regs[9].find_first_not_of(' ', 40), std::string::npos);
}

// A professional's invoice of 1,000.00 + 21 % VAT with 15 % withheld: the
// supplier is owed 1,060.00, the withholding account holds 150.00, the
// register has its row, the book and the 190 summary say the same, and
// paying the supplier from the collections page brings its account to
// nothing.
TEST_F(Cobros, AWithholdingFromTheInvoiceToTheBookAndThePayment) {
    db().Execute("UPDATE Terceros SET ClaveIrpf = 'G', SubClaveIrpf = '01' WHERE Codigo = 7");
    auto f = nueva("S", "A-15", 7, "4000000001", 1000, 6, 210, 2, {{1060, dayNumber(2024, 3, 31)}});
    f->nRetBase = 1000;
    f->nRetPor = 15;
    f->nRetCuota = 150;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    const std::int64_t fac = f->nAsiento;
    EXPECT_EQ(cents(srv.GetSaldoCuenta("4000000001").saldo()), -106000);
    EXPECT_EQ(entero("SELECT round(SUM(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END) * 100) FROM Apuntes "
                     "WHERE Asiento = ? AND Cuenta LIKE '475%'", {Value::integer(fac)}),
              -15000);
    EXPECT_EQ(volcado("SELECT Tipo, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf FROM Retenciones"), "1|7|1000.00|15.00|150.00|\n");

    CriteriosLibroRetenciones c;
    c.dDesde = dayNumber(2024, 1, 1);
    c.dHasta = dayNumber(2024, 3, 31);
    const auto filas = FilasLibroRetenciones(srv, c);
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].asiento, fac);
    EXPECT_EQ(cents(filas[0].base), 100000);
    EXPECT_EQ(cents(filas[0].cuota), 15000);
    EXPECT_EQ(filas[0].clave + "-" + filas[0].subclave, "G-01");
    auto total = srv.Aeat190Total(c.dDesde, c.dHasta);
    ASSERT_TRUE(total && total->RecCount() == 1);
    EXPECT_EQ(total->FieldGet("Personas").asInteger(), 1);
    EXPECT_EQ(cents(total->FieldGet("Base").asNumber()), 100000);
    EXPECT_EQ(cents(total->FieldGet("Cuota").asNumber()), 15000);

    CobroPago p(srv);
    p.Alta("1", test::k15Abril);
    p.CambiaTipo(false);
    p.nImporte = 1060;
    p.BuscaPorImporte();
    bool hallado = false;
    for (p.oRSMain.GoTop(); !p.oRSMain.Eof(); p.oRSMain.Skip())
        if (p.oRSMain.FieldGet("ASIENTO").deref().asInteger() == fac) {
            hallado = true;
            break;
        }
    ASSERT_TRUE(hallado);
    p.Conciliar();
    ASSERT_TRUE(p.lPuedeAceptar) << p.nDiferencia;
    ASSERT_EQ(p.BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
    EXPECT_EQ(cents(srv.GetSaldoCuenta("4000000001").saldo()), 0);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("5720000000").saldo()), -106000);
    // The payment leaves the register as it was.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Retenciones"), 1);
}

// Fixed assets and the year-end ----------------------------------------------------------------------------

class Anio : public test::YearEndTest {
protected:
    // Whatever the road, the books hold at its end: entries balanced, Saldos the lines' sums.
    void TearDown() override {
        if (!HasFatalFailure()) test::compruebaLibros(db());
        YearEndTest::TearDown();
    }
    void SetUp() override {
        YearEndTest::SetUp();
        if (HasFatalFailure()) return;
        registraAsientoContable();
    }
    // The balances of every account of `anio` from Saldos, in cents, zero ones left out.
    std::map<std::string, std::int64_t> saldos(int anio, bool sinCierre) {
        std::map<std::string, std::int64_t> out;
        auto b = srv.BalComprobacion(anio, 12, false, sinCierre);
        for (b->GoTop(); !b->Eof(); b->Skip()) {
            const std::int64_t s = cents(b->FieldGet("DEBE").asNumber()) - cents(b->FieldGet("HABER").asNumber());
            if (s != 0) out[b->FieldGet("CUENTA").asText()] = s;
        }
        return out;
    }
    // The lines of the opening entry as balances.
    std::map<std::string, std::int64_t> apertura() {
        std::map<std::string, std::int64_t> out;
        for (const auto& [cuenta, tipo, importe, punteo] : lineas("A")) out[cuenta] += tipo == "D" ? importe : -importe;
        return out;
    }
};

// A machine of 10,000.00 bought on 1 July 2023 (type 5: 6810000000 and
// 2813000000), ten years straight line: 184 days in 2023 give 504.11. The
// year also has the capital and a sale; regularized, closed, the close
// undone and closed again, the opening of 2024 carries the same balances,
// and 2024's amortization posts the full year's 1,000.00.
TEST_F(Anio, AnAssetBoughtMidYearThroughTheClose) {
    asiento(dayNumber(2023, 1, 2), {{"5720000000", "D", 20000}, {"1000000000", "H", 20000}});
    asiento(dayNumber(2023, 7, 1), {{"2130000000", "D", 10000}, {"5720000000", "H", 10000}});
    asiento(dayNumber(2023, 9, 1), {{"5720000000", "D", 3000}, {"7000000000", "H", 3000}});

    DatosActivo d;
    d.valorCompra = 10000;
    d.fechaCompra = dayNumber(2023, 7, 1);
    d.tipo = 5;
    d.metodo = 1;
    d.anios = 10;
    db().Execute("INSERT INTO Activos (Nombre, FechaCompra, ValorCompra, ValorResidual, Tipo, Metodo, Anios, HorasDia) "
                 "VALUES ('Torno', ?, 10000, 0, 5, 1, 10, 8)",
                 {Value::date(d.fechaCompra)});
    const std::int64_t id = db().LastInsertRowId();
    auto tipos = srv.DatasetActivosTipo();
    FichaActivo ficha(srv, leeTiposActivo(*tipos));
    ficha.Carga(id, false);
    ASSERT_TRUE(ficha.Calcula(d).ok());
    const auto cuotas = ficha.Cuotas();
    ASSERT_EQ(cuotas.size(), 11u);
    EXPECT_EQ(cuotas.front(), (CuotaAmortizacion{2023, 504.11, 184}));
    for (std::size_t i = 1; i + 1 < cuotas.size(); ++i) EXPECT_EQ(cuotas[i], (CuotaAmortizacion{int(2023 + i), 1000, 365}));
    EXPECT_EQ(cuotas.back(), (CuotaAmortizacion{2033, 495.89, 365}));
    EXPECT_EQ(cents(ficha.Totales(10000, 0).diferencia), 0);
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(ficha.GuardaTabla(id));
    ASSERT_TRUE(db().CommitTrans());

    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2023, 12, 31))) << srv.cErrorMsg;
    EXPECT_EQ(cents(srv.GetSaldoCuenta("6810000000").saldo()), 50411);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("2813000000").saldo()), -50411);

    ASSERT_TRUE(srv.Regulariza(dayNumber(2023, 12, 31), "1290000000", "Regularizacion")) << srv.cErrorMsg;
    // Result: 3,000.00 of sales less 504.11 of amortization.
    EXPECT_EQ(cents(srv.GetSaldoCuenta("1290000000").saldo()), -249589);
    const std::map<std::string, std::int64_t> cierre{{"1000000000", -2000000}, {"1290000000", -249589},
                                                     {"2130000000", 1000000},  {"2813000000", -50411},
                                                     {"5720000000", 1300000}};
    EXPECT_EQ(saldos(2023, false), cierre);

    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
    ASSERT_EQ(srv.Periodo(), 2024);
    EXPECT_EQ(apertura(), cierre);
    EXPECT_EQ(saldos(2024, false), cierre);
    EXPECT_TRUE(saldos(2023, false).empty());  // the closing entry brings 2023 to nothing
    const auto primera = lineas("A");

    const auto antes = foto();
    ASSERT_TRUE(srv.Cierra("Otra", "Otra")) << srv.cErrorMsg;  // 2024 has no regularization: closes to 2025
    ASSERT_TRUE(srv.AnulaCierre()) << srv.cErrorMsg;
    EXPECT_EQ(srv.Periodo(), 2024);
    EXPECT_EQ(foto(), antes);

    ASSERT_TRUE(srv.AnulaCierre()) << srv.cErrorMsg;
    EXPECT_EQ(srv.Periodo(), 2023);
    EXPECT_TRUE(lineas("A").empty());
    EXPECT_TRUE(lineas("C").empty());
    EXPECT_EQ(saldos(2023, false), cierre);
    EXPECT_TRUE(saldos(2024, false).empty());

    ASSERT_TRUE(srv.Cierra("Cierre", "Apertura")) << srv.cErrorMsg;
    EXPECT_EQ(srv.Periodo(), 2024);
    EXPECT_EQ(lineas("A"), primera);
    EXPECT_EQ(saldos(2024, false), cierre);

    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2024, 12, 31))) << srv.cErrorMsg;
    EXPECT_EQ(cents(srv.GetSaldoCuenta("6810000000").saldo()), 100000);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("2813000000").saldo()), -150411);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Activo = ? AND Asiento > 0", {Value::integer(id)}), 2);
}

// The bank import --------------------------------------------------------------------------------------------

// A Norma 43 statement of Banco Sur from 1,500.00: a debit of 123.45, a
// credit of 2,000.00 and a debit of 76.55, closing at 3,300.00. One direct
// rule on the common concept 02 takes all three; posted one by one, the
// bank's ledger account ends at the statement's closing balance, and the
// same file read again keeps nothing.
class Banco : public test::CompanyFileTest {
protected:
    // Whatever the road, the books hold at its end: entries balanced, Saldos the lines' sums.
    void TearDown() override {
        if (!HasFatalFailure()) test::compruebaLibros(db());
        CompanyFileTest::TearDown();
    }
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        periodo(2024);
        registraAsientoContable();
        scripting::registerContaBindings();
        srv.setUserReadOnly(false);
        db().ExecuteScript(
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000001', 'Banco Sur', 'D'), "
            "('6280000000', 'Suministros', 'D'), ('7590000000', 'Ingresos', 'H');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) "
            "VALUES (1, 'Banco Sur', 'ES91', '2100', '0418', '45', '0200051332', '5720000001');"
            "INSERT INTO BancosAuto (Alias, Nombre, Tipo, Prioridad, CptoComun, ContraDebe, ContraHaber, DescripDebe, "
            "DescripHaber) VALUES ('RECIBOS', 'Recibos', 1, 10, '02', '6280000000', '7590000000', 'Recibo <DOCUMENTO>', "
            "'Abono <DOCUMENTO>');");
        auto a = srv.NuevoAsiento();
        a->dFecha = dayNumber(2024, 1, 10);
        a->AddLinea({"5720000001", "Apertura", "D", 1500});
        a->AddLinea({"1000000000", "Apertura", "H", 1500});
        ASSERT_TRUE(a->GrabaAsiento()) << a->cError;
    }
    TempDir dir;
};

TEST_F(Banco, AStatementPostedToItsClosingBalance) {
    using namespace test;
    const std::string cuenta = "0200051332";
    const std::string texto = fichero({cabecera(cuenta, "00000000150000"),
                                       movimiento("1", "00000000012345", "240305", "0000000011"),
                                       concepto("RECIBO LUZ", "ELECTRICA SUR SA"),
                                       movimiento("2", "00000000200000", "240306", "0000000012"),
                                       movimiento("1", "00000000007655", "240307", "0000000013"),
                                       pie(cuenta, "0000200000000020000", "0000100000000200000", "00000000330000"),
                                       reg({"88", "999999999999999999", "000007"})});
    const std::string ruta = (dir.path() / "extracto.n43").string();
    std::ofstream(ruta, std::ios::binary) << texto;

    ScopedRecordingInteraction ui;
    ImportacionBancaria imp(srv);
    CargaBancaria carga;
    ASSERT_TRUE(cargaMovimientos(srv, 1, ruta, "1", imp.oRsMain, carga)) << ui.last();
    EXPECT_EQ(cents(carga.saldo), 150000);
    imp.Cargado(carga);
    ASSERT_EQ(imp.oRsMain.RecCount(), 3);
    for (long n = 1; n <= 3; ++n) {
        imp.oRsMain.GoTo(n);
        EXPECT_EQ(imp.Estado(), EstadoMov(3)) << n << " " << textoMov(imp.Actual(), mov::MSGERROR);
    }
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(imp.Importa()) << n << " " << ui.last();
    EXPECT_EQ(imp.oRsMain.RecCount(), 0);
    EXPECT_EQ(cents(imp.nSaldo), 330000);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("5720000001").saldo()), 330000);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("6280000000").saldo()), 20000);
    EXPECT_EQ(cents(srv.GetSaldoCuenta("7590000000").saldo()), -200000);
    EXPECT_EQ(db().QueryValue("SELECT group_concat(Concepto, '|') FROM (SELECT Concepto FROM Apuntes "
                              "WHERE Cuenta IN ('6280000000', '7590000000') ORDER BY Fecha)").asText(),
              "Recibo 11|Abono 12|Recibo 13");

    // Read again, the statement has nothing left to post.
    ImportacionBancaria otra(srv);
    CargaBancaria segunda;
    const std::int64_t lineas = db().QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger();
    ui.messages.clear();
    EXPECT_FALSE(cargaMovimientos(srv, 1, ruta, "1", otra.oRsMain, segunda));
    EXPECT_NE(ui.last().find(msgSinSaldoParcial()), std::string::npos) << ui.last();
    EXPECT_FALSE(otra.Importa());
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger(), lineas);
}

}  // namespace
