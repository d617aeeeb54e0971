// The cash-basis VAT records: a payment split by the invoice's VAT lines (to
// the cent, the surcharge accruing with them, the bank account of the
// remittance), credit notes paid back, withheld invoices paid net, the
// refusals that record nothing, a failed write told apart from both, the
// year-end deemed payments, and the reading, replacing and lookups of records.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "core/hashdata.h"
#include "core/interaction.h"
#include "core/text.h"
#include "iva_fixture.h"
#include "test_support/files.h"

using namespace tallyra;
using test::dia;
using test::Linea;
using Resultado = TContaServicios::ResultadoCaja;

namespace {

std::int64_t cents(double d) { return std::llround(d * 100); }

struct Registro {
    std::int64_t asientoPag;
    int codIva;
    std::string fecha;
    std::int64_t base, iva;
    std::string cuenta;
    int fPago;
};

class CriterioCajaTest : public test::EmpresaIvaTest {
protected:
    // The records of an invoice in the order they were written.
    std::vector<Registro> registros(std::int64_t asientoFac) {
        std::vector<Registro> out;
        for (const Row& r : db().QueryArray(
                 "SELECT AsientoPag, CodIvaID, FecPago, BasePago, IvaPago, CuentaBancaria, FPagoID FROM CriterioCaja "
                 "WHERE AsientoFac = ? ORDER BY CriterioCajaID",
                 {Value::integer(asientoFac)}))
            out.push_back({r[0].asInteger(), static_cast<int>(r[1].asInteger()), toIso(r[2].asDay()),
                           cents(r[3].asNumber()), cents(r[4].asNumber()), r[5].asText(),
                           static_cast<int>(r[6].asInteger())});
        return out;
    }
    std::int64_t cuantos() { return db().QueryValue("SELECT COUNT(*) FROM CriterioCaja").asInteger(); }
    // What the records of an invoice add up to: base, VAT and surcharge in cents.
    std::tuple<std::int64_t, std::int64_t, std::int64_t> sumas(std::int64_t asientoFac) {
        Row r = db().QueryRow("SELECT ifnull(SUM(BasePago), 0), ifnull(SUM(IvaPago), 0), ifnull(SUM(RecPago), 0) "
                              "FROM CriterioCaja WHERE AsientoFac = ?",
                              {Value::integer(asientoFac)});
        return {cents(r[0].asNumber()), cents(r[1].asNumber()), cents(r[2].asNumber())};
    }
    void bloqueaEscrituras() {
        db().Execute("CREATE TRIGGER NoCaja BEFORE INSERT ON CriterioCaja BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    }
};

void expectRegistros(const std::vector<Registro>& got, const std::vector<Registro>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].asientoPag, want[i].asientoPag);
        EXPECT_EQ(got[i].codIva, want[i].codIva);
        EXPECT_EQ(got[i].fecha, want[i].fecha);
        EXPECT_EQ(got[i].base, want[i].base);
        EXPECT_EQ(got[i].iva, want[i].iva);
        EXPECT_EQ(got[i].cuenta, want[i].cuenta);
        EXPECT_EQ(got[i].fPago, want[i].fPago);
    }
}

}  // namespace

TEST_F(CriterioCajaTest, PaymentsAreSplitByTheInvoiceLines) {
    empresaDePrueba();
    // Half of R-4 (lines of 1210 and 550): the remittance's bank account.
    expectRegistros(registros(13), {{20, 6, "2024-03-15", 50000, 10500, "ES9121000418450200051332", 3},
                                    {20, 7, "2024-03-15", 25000, 2500, "ES9121000418450200051332", 3}});
    // E-6 paid in full, surcharge included: exactly its base and VAT.
    expectRegistros(registros(6), {{21, 11, "2024-03-20", 10000, 2100, "ES7620770024003102575766", 2}});

    struct Caso {
        const char* nombre;
        Linea l1, l2, l3;
        double pago;
        std::vector<std::pair<std::int64_t, std::int64_t>> partes;  // base, VAT in cents
    };
    const Caso casos[] = {
        {"base 100 at 21 % paid 60.50", {6, 100, 21}, {}, {}, 60.50, {{5000, 1050}}},
        {"three equal lines paid in full", {6, 100, 21}, {6, 100, 21}, {6, 100, 21}, 363, {{10000, 2100}, {10000, 2100}, {10000, 2100}}},
        {"three rates: the cent left by rounding goes to the first base",
         {6, 100, 21}, {7, 100, 10}, {8, 100, 4}, 10.01, {{298, 63}, {299, 30}, {299, 12}}},
        {"an exempt line keeps all as base", {6, 100, 21}, {10, 79, 0}, {}, 100, {{5000, 1050}, {3950, 0}}},
        {"a surcharge line paid in part", {14, 1000, 210, 52}, {}, {}, 631, {{50000, 10500}}},
        {"a line of an unknown type is left out", {6, 100, 21}, {98, 100, 0}, {}, 221, {{20000, 2100}}},
        // A line whose share rounds to nothing records nothing for it.
        {"a share of nothing", {6, 100, 21}, {7, 0.10, 0.01}, {}, 1, {{83, 17}}},
        {"a cent over two lines", {6, 100, 21}, {6, 100, 21}, {}, 0.01, {{1, 0}}},
    };
    std::int64_t asiento = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++asiento;
        factura(asiento, "S", "2024-04-01", 4, "C", {c.l1, c.l2, c.l3}, true);
        ASSERT_EQ(srv.NuevoCriterioCaja(asiento, dia("2024-04-15"), c.pago), Resultado::Grabado);
        auto got = registros(asiento);
        ASSERT_EQ(got.size(), c.partes.size());
        std::int64_t suma = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].base, c.partes[i].first) << i;
            EXPECT_EQ(got[i].iva, c.partes[i].second) << i;
            EXPECT_EQ(got[i].asientoPag, 0);
            EXPECT_EQ(got[i].cuenta, "");
            suma += got[i].base + got[i].iva;
        }
        // The records add up to the payment (its base + VAT part with a surcharge).
        double recargos = c.l1.rec + c.l2.rec + c.l3.rec;
        double total = c.l1.base + c.l1.iva + c.l2.base + c.l2.iva + c.l3.base + c.l3.iva;
        EXPECT_EQ(suma, cents(Round(c.pago * total / (total + recargos), 2)));
    }
}

// Paid in parts, the invoice ends with exactly its bases and VAT recorded:
// the payment that settles it takes what is left of each type, not its own
// rounded share (three payments of 33.33 would record 82.65 + 17.34).
TEST_F(CriterioCajaTest, ThePaymentThatSettlesTheInvoiceRecordsWhatIsLeft) {
    struct Caso {
        const char* nombre;
        Linea l1, l2;
        std::vector<double> pagos;
    };
    const Caso casos[] = {
        {"one rate in thirds", {6, 82.64, 17.35}, {}, {33.33, 33.33, 33.33}},
        {"two rates in thirds", {6, 82.64, 17.35}, {7, 10.01, 1.00}, {37, 37, 37.00}},
        {"a small part then the rest", {6, 0.99, 0.21}, {}, {0.01, 1.19}},
    };
    std::int64_t asiento = 300;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++asiento;
        factura(asiento, "S", "2024-04-01", 4, "P", {c.l1, c.l2}, true);
        for (double pago : c.pagos)
            ASSERT_EQ(srv.NuevoCriterioCaja(asiento, dia("2024-04-15"), pago), Resultado::Grabado);
        std::map<int, std::pair<std::int64_t, std::int64_t>> porTipo;
        for (const Registro& r : registros(asiento)) {
            porTipo[r.codIva].first += r.base;
            porTipo[r.codIva].second += r.iva;
        }
        EXPECT_EQ(porTipo[6], std::make_pair(cents(c.l1.base), cents(c.l1.iva)));
        if (c.l2.codIva) { EXPECT_EQ(porTipo[7], std::make_pair(cents(c.l2.base), cents(c.l2.iva))); }
    }
}

// Deleting an entry takes the records of the payments it recorded, an
// invoice's entry included (another invoice's records left naming it would
// name a missing entry and still count in the VAT returns); records made by
// hand stay.
TEST_F(CriterioCajaTest, DeletingAnInvoicesEntryTakesThePaymentsItRecorded) {
    factura(401, "R", "2024-04-01", 4, "F-401", {{6, 100.00, 21.00}}, true);
    factura(402, "R", "2024-04-02", 4, "F-402", {{6, 50.00, 10.50}}, true);
    ASSERT_EQ(srv.NuevoCriterioCaja(401, dia("2024-04-10"), 60.50, 402), Resultado::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(401, dia("2024-04-12"), 30.25), Resultado::Grabado);
    ASSERT_EQ(srv.NuevoCriterioCaja(402, dia("2024-04-12"), 60.50, 402), Resultado::Grabado);
    ASSERT_TRUE(srv.BorraAsiento(402)) << srv.cErrorMsg;
    const auto quedan = registros(401);
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_EQ(quedan[0].asientoPag, 0);
    EXPECT_EQ(cuantos(), 1);
}

// The equivalence surcharge accrues with the VAT: each payment records the
// part of the surcharge in the proportion it is of the invoice, and paid in
// parts the invoice ends with exactly its surcharge recorded.
TEST_F(CriterioCajaTest, TheSurchargeAccruesWithEachPayment) {
    struct Caso {
        const char* nombre;
        std::vector<Linea> lineas;
        std::vector<double> pagos;
        std::int64_t base, iva, rec;  // recorded in all, in cents
    };
    const Caso casos[] = {
        {"paid in full", {{11, 1000, 210, 52}}, {1262}, 100000, 21000, 5200},
        {"paid in half", {{11, 1000, 210, 52}}, {631}, 50000, 10500, 2600},
        {"paid in thirds", {{11, 1000, 210, 52}}, {420.67, 420.67, 420.66}, 100000, 21000, 5200},
        {"a cent then the rest", {{11, 1000, 210, 52}}, {0.01, 1261.99}, 100000, 21000, 5200},
        {"a line with surcharge and one without", {{11, 100, 21, 5.20}, {1, 100, 21}}, {123.60}, 10000, 2100, 260},
    };
    std::int64_t asiento = 400;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++asiento;
        factura(asiento, "R", "2024-04-01", 1, "RE", c.lineas, true);
        std::int64_t pagado = 0;
        for (double pago : c.pagos) {
            ASSERT_EQ(srv.NuevoCriterioCaja(asiento, dia("2024-04-15"), pago), Resultado::Grabado);
            pagado += cents(pago);
        }
        auto [base, iva, rec] = sumas(asiento);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(iva, c.iva);
        EXPECT_EQ(rec, c.rec);
        EXPECT_EQ(base + iva + rec, pagado);
    }
    // The surcharge of the type without one is nothing.
    EXPECT_EQ(cents(db().QueryValue("SELECT SUM(RecPago) FROM CriterioCaja WHERE CodIvaID = 1").asNumber()), 0);

    // The cash-basis summary carries it with the base and VAT of the payment.
    auto ds = srv.ResumenIva(dia("2024-04-01"), dia("2024-04-30"), 1);
    ASSERT_TRUE(ds->Locate("CODIGO", Value::integer(11)));
    EXPECT_EQ(cents(ds->FieldGet("CUOTAREC").asNumber()), 5200 + 2600 + 5200 + 5200 + 260);

    // Read and saved by hand, a record's surcharge follows its base.
    DataSet pagos;
    ASSERT_TRUE(srv.DatasetCriterioCaja(pagos, 402));
    EXPECT_EQ(cents(pagos.FieldGet("RecPago").asNumber()), 2600);
    pagos.FieldPut("BasePago", Value::number(400));
    pagos.FieldPut("IvaPago", Value::number(84));
    ASSERT_TRUE(pagos.Update());
    ASSERT_TRUE(srv.DatasetCriterioCaja(pagos, 402, true));
    EXPECT_EQ(sumas(402), std::make_tuple(std::int64_t{40000}, std::int64_t{8400}, std::int64_t{2080}));
    // Saved whole, the thirds keep their surcharge to the cent.
    ASSERT_TRUE(srv.DatasetCriterioCaja(pagos, 403));
    ASSERT_TRUE(pagos.Append());
    pagos.FieldPut("AsientoPag", Value::integer(0));
    pagos.FieldPut("CodIvaID", Value::integer(11));
    pagos.FieldPut("FPagoID", Value::integer(2));
    pagos.FieldPut("FecPago", Value::date(dia("2024-04-30")));
    pagos.FieldPut("BasePago", Value::number(0));
    pagos.FieldPut("IvaPago", Value::number(0));
    ASSERT_TRUE(pagos.Update());
    ASSERT_TRUE(srv.DatasetCriterioCaja(pagos, 403, true));
    EXPECT_EQ(sumas(403), std::make_tuple(std::int64_t{100000}, std::int64_t{21000}, std::int64_t{5200}));
}

// A cash-basis credit note accrues as it is paid back, with negative amounts:
// given as the invoice object gives it (negative, as the credit note's total)
// or as an entry does (the money moved).
TEST_F(CriterioCajaTest, ACreditNoteAccruesAsItIsPaidBack) {
    factura(501, "R", "2024-05-02", 1, "F-1", {{11, 1000, 210, 52}}, true);
    ASSERT_EQ(srv.NuevoCriterioCaja(501, dia("2024-05-02"), 1262), Resultado::Grabado);
    factura(502, "R", "2024-05-20", 1, "A-1", {{11, -100, -21, -5.20}}, true);
    ASSERT_EQ(srv.NuevoCriterioCaja(502, dia("2024-05-20"), -126.20, 502), Resultado::Grabado);
    EXPECT_EQ(sumas(502), std::make_tuple(std::int64_t{-10000}, std::int64_t{-2100}, std::int64_t{-520}));

    // The quarter: the sale net of its credit note.
    auto ds = srv.ResumenIva(dia("2024-04-01"), dia("2024-06-30"), 1);
    ASSERT_TRUE(ds->Locate("CODIGO", Value::integer(11)));
    EXPECT_EQ(cents(ds->FieldGet("BASE").asNumber()), 90000);
    EXPECT_EQ(cents(ds->FieldGet("CUOTAIVA").asNumber()), 18900);
    EXPECT_EQ(cents(ds->FieldGet("CUOTAREC").asNumber()), 4680);
    auto aeat = srv.ResumenIvaAeat(dia("2024-04-01"), dia("2024-06-30"));
    std::map<bool, std::pair<std::int64_t, std::int64_t>> filas;  // surcharge row: base, amount
    for (aeat->GoTop(); !aeat->Eof(); aeat->Skip())
        filas[aeat->FieldGet("RECARGO").asLogical()] = {cents(aeat->FieldGet("BASE").asNumber()),
                                                        cents(aeat->FieldGet("CUOTA").asNumber())};
    EXPECT_EQ(filas[false], std::make_pair(std::int64_t{90000}, std::int64_t{18900}));
    EXPECT_EQ(filas[true], std::make_pair(std::int64_t{90000}, std::int64_t{4680}));

    struct Caso {
        const char* nombre;
        std::vector<double> pagos;
        std::int64_t base, iva, rec;
    };
    const Caso casos[] = {
        {"through an entry", {126.20}, -10000, -2100, -520},
        {"in two parts", {63.10, -63.10}, -10000, -2100, -520},
        {"in part", {25.24}, -2000, -420, -104},
    };
    std::int64_t asiento = 510;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++asiento;
        factura(asiento, "R", "2024-07-01", 1, "A-2", {{11, -100, -21, -5.20}}, true);
        for (double pago : c.pagos)
            ASSERT_EQ(srv.NuevoCriterioCaja(asiento, dia("2024-07-15"), pago), Resultado::Grabado);
        EXPECT_EQ(sumas(asiento), std::make_tuple(c.base, c.iva, c.rec));
    }

    // Unpaid at the close of the next year, the rest accrues then.
    periodo(2025);
    ASSERT_TRUE(srv.VencidasCriterioCaja(2025));
    EXPECT_EQ(sumas(513), std::make_tuple(std::int64_t{-10000}, std::int64_t{-2100}, std::int64_t{-520}));
    EXPECT_EQ(sumas(512), std::make_tuple(std::int64_t{-10000}, std::int64_t{-2100}, std::int64_t{-520}));
}

// What is withheld is paid to the tax agency on the other party's behalf
// when the net is paid: the payment that settles the net settles the invoice.
TEST_F(CriterioCajaTest, APaymentOfTheNetSettlesAWithheldInvoice) {
    struct Caso {
        const char* nombre;
        std::vector<double> pagos;
        std::int64_t base, iva;
    };
    const Caso casos[] = {
        {"the net at once", {2550}, 250000, 52500},
        {"the net in two parts", {1275, 1275}, 250000, 52500},
        {"part of the net", {1210}, 100000, 21000},
    };
    std::int64_t asiento = 600;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++asiento;
        factura(asiento, "R", "2024-06-01", 1, "AL", {{1, 2500, 525}}, true);
        retencion(asiento, 2, "2024-06-01", 1, 2500, 19);  // 475.00
        for (double pago : c.pagos)
            ASSERT_EQ(srv.NuevoCriterioCaja(asiento, dia("2024-06-01"), pago), Resultado::Grabado);
        EXPECT_EQ(sumas(asiento), std::make_tuple(c.base, c.iva, std::int64_t{0}));
    }
}

TEST_F(CriterioCajaTest, RefusalsRecordNothingAndFailuresAreErrors) {
    factura(1, "S", "2024-02-01", 4, "A", {{6, 100, 21}}, true);
    factura(2, "S", "2024-02-01", 4, "B", {{6, 100, 21}});                      // ordinary regime
    factura(3, "S", "2024-02-01", 4, "C", {{6, 0, 0}, {7, -10, -1}}, true);
    factura(4, "S", "2024-02-01", 4, "D", {{6, 100, 21}, {7, -10, -1}}, true);
    struct Caso {
        const char* nombre;
        std::int64_t asiento;
        const char* fecha;
        double importe;
    };
    const Caso casos[] = {
        {"amount 0", 1, "2024-03-01", 0},
        {"negative amount", 1, "2024-03-01", -5},
        {"a year before the open year", 1, "2023-12-31", 50},
        {"no date", 1, "", 50},
        {"no such invoice", 99, "2024-03-01", 50},
        {"not a cash-basis invoice", 2, "2024-03-01", 50},
        {"first base 0", 3, "2024-03-01", 50},
        {"a negative base", 4, "2024-03-01", 50},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(srv.NuevoCriterioCaja(c.asiento, dia(c.fecha), c.importe), Resultado::NadaQueGrabar);
    }
    EXPECT_EQ(cuantos(), 0);

    // A write that fails is an error, never "nothing to record"; inside the
    // caller's transaction nothing is rolled back for it and no message shows.
    ScopedRecordingInteraction ui;
    bloqueaEscrituras();
    EXPECT_EQ(srv.NuevoCriterioCaja(1, dia("2024-03-01"), 60.50), Resultado::Error);
    ASSERT_TRUE(db().BeginTrans());
    db().Execute("UPDATE Facturas SET Concepto = 'cambiado' WHERE Asiento = 1");
    EXPECT_EQ(srv.NuevoCriterioCaja(1, dia("2024-03-01"), 60.50, 5, "", false), Resultado::Error);
    EXPECT_EQ(connectionErrorText(&db()).rfind(ansi(u8"La base de datos no pudo realizar la operación"), 0), 0u);
    EXPECT_NE(slurp(root.path() / "Error.log").find("bloqueado"), std::string::npos);
    ASSERT_TRUE(db().CommitTrans());
    EXPECT_EQ(db().QueryValue("SELECT Concepto FROM Facturas WHERE Asiento = 1").asText(), "cambiado");
    EXPECT_EQ(cuantos(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CriterioCajaTest, YearEndRecordsTheUnpaidRemainderOfTheYearBefore) {
    auto pagado = [&](std::int64_t asiento, const char* fecha, double base, double iva) {
        db().Execute("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, CodIvaID, FPagoID, FecPago, BasePago, IvaPago) "
                     "VALUES (?, 7, 6, 2, ?, ?, ?)",
                     Params{Value::integer(asiento), Value::text(fecha), Value::number(base), Value::number(iva)});
    };
    factura(50, "S", "2023-06-01", 4, "V1", {{6, 100, 21}}, true);
    pagado(50, "2023-07-01", 50, 10.50);
    factura(51, "S", "2022-05-01", 4, "V2", {{6, 100, 21}}, true);  // two years back: not this close's
    factura(52, "R", "2023-09-01", 1, "V3", {{1, 100, 21}}, true);
    pagado(52, "2023-09-30", 100, 21);                                         // paid in full
    factura(53, "R", "2023-10-01", 1, "V4", {{11, 100, 21, 5.20}}, true);  // unpaid, with surcharge
    factura(54, "S", "2023-11-01", 4, "V5", {{6, 100, 21}}, true);
    pagado(54, "2023-12-01", 99.67, 20.93);                                    // 0.40 still unpaid
    factura(55, "S", "2023-11-01", 4, "V6", {{6, 100, 21}});                   // ordinary regime
    factura(56, "S", "2024-02-01", 4, "V7", {{6, 100, 21}}, true);     // this year's

    // A close whose writes fail answers false and leaves nothing behind.
    bloqueaEscrituras();
    EXPECT_FALSE(srv.VencidasCriterioCaja(2024));
    db().Execute("DROP TRIGGER NoCaja");
    EXPECT_EQ(cuantos(), 3);

    ASSERT_TRUE(srv.VencidasCriterioCaja());  // the open year, 2024
    const std::string cuenta;
    expectRegistros(registros(50), {{7, 6, "2023-07-01", 5000, 1050, cuenta, 2}, {-1, 6, "2024-12-31", 5000, 1050, cuenta, 2}});
    EXPECT_TRUE(registros(51).empty());
    EXPECT_EQ(registros(52).size(), 1u);
    expectRegistros(registros(53), {{-1, 11, "2024-12-31", 10000, 2100, cuenta, 2}});
    expectRegistros(registros(54), {{7, 6, "2023-12-01", 9967, 2093, cuenta, 2}, {-1, 6, "2024-12-31", 33, 7, cuenta, 2}});
    EXPECT_TRUE(registros(55).empty());
    EXPECT_TRUE(registros(56).empty());

    // Once settled, a second close records nothing more.
    std::int64_t antes = cuantos();
    ASSERT_TRUE(srv.VencidasCriterioCaja(2024));
    EXPECT_EQ(cuantos(), antes);

    // Inside the caller's transaction, which keeps the decision.
    db().Execute("DELETE FROM CriterioCaja WHERE AsientoPag = -1");
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(srv.VencidasCriterioCaja(2024, false));
    ASSERT_TRUE(db().RollBackTrans());
    EXPECT_EQ(cuantos(), 3);
}

// The list does not record more paid than the invoice's total.
TEST_F(CriterioCajaTest, APaymentsListAddingUpToMoreThanTheInvoiceIsRefused) {
    empresaDePrueba();
    const auto antes = registros(13);
    DataSet ds;
    ASSERT_TRUE(srv.DatasetCriterioCaja(ds, 13));
    ASSERT_TRUE(ds.Append());
    ds.FieldPut("AsientoPag", Value::integer(0));
    ds.FieldPut("CodIvaID", Value::integer(6));
    ds.FieldPut("FPagoID", Value::integer(1));
    ds.FieldPut("FecPago", Value::date(dia("2024-04-30")));
    ds.FieldPut("BasePago", Value::number(100000));
    ds.FieldPut("IvaPago", Value::number(21000));
    ASSERT_TRUE(ds.Update());
    EXPECT_FALSE(srv.DatasetCriterioCaja(ds, 13, true));
    EXPECT_NE(srv.cErrorMsg.find(ansi(u8"más que su total")), std::string::npos) << srv.cErrorMsg;
    expectRegistros(registros(13), antes);
}

TEST_F(CriterioCajaTest, RecordsAreReadReplacedAndLookedUp) {
    empresaDePrueba();
    DataSet ds;
    ASSERT_TRUE(srv.DatasetCriterioCaja(ds, 13));
    EXPECT_EQ(ds.Name(), "DatasetCriterioCaja");
    ASSERT_EQ(ds.RecCount(), 2);
    EXPECT_EQ(ds.FieldGet("IvaDes").asText(), "IVA soportado 21%");
    EXPECT_EQ(ds.FieldGet("FpaDes").asText(), ansi(u8"Transf. 30 días"));
    EXPECT_EQ(cents(ds.FieldGet("BasePago").asNumber()), 50000);
    EXPECT_EQ(ds.FieldGet("FecPago").asDay(), dia("2024-03-15"));

    // The user edits the first, deletes the second and adds one by hand.
    ds.FieldPut("BasePago", Value::number(400));
    ds.FieldPut("IvaPago", Value::number(84));
    ASSERT_TRUE(ds.Update());
    ds.GoTo(2);
    ASSERT_TRUE(ds.Delete());
    ASSERT_TRUE(ds.Append());
    ds.FieldPut("AsientoPag", Value::integer(0));
    ds.FieldPut("CodIvaID", Value::integer(7));
    ds.FieldPut("FPagoID", Value::integer(1));
    ds.FieldPut("FecPago", Value::date(dia("2024-04-30")));
    ds.FieldPut("BasePago", Value::number(100));
    ds.FieldPut("IvaPago", Value::number(10));
    ds.FieldPut("ChequeBancario", Value::text("CH-0001"));
    ASSERT_TRUE(ds.Update());
    ds.GoTo(1);
    ASSERT_TRUE(srv.DatasetCriterioCaja(ds, 13, true));
    EXPECT_EQ(ds.RecNo(), 1);
    expectRegistros(registros(13), {{20, 6, "2024-03-15", 40000, 8400, "ES9121000418450200051332", 3},
                                    {0, 7, "2024-04-30", 10000, 1000, "", 1}});
    EXPECT_EQ(db().QueryValue("SELECT ChequeBancario FROM CriterioCaja WHERE AsientoPag = 0").asText(), "CH-0001");
    // Other invoices keep theirs.
    EXPECT_EQ(registros(6).size(), 1u);

    // Lookups.
    EXPECT_TRUE(srv.ExisteCriterioCajaEnFactura(13));
    EXPECT_FALSE(srv.ExisteCriterioCajaEnFactura(10));
    EXPECT_TRUE(srv.CriterioCajaEnFactura(6));
    EXPECT_FALSE(srv.CriterioCajaEnFactura(1));
    EXPECT_FALSE(srv.CriterioCajaEnFactura(999));
    EXPECT_TRUE(srv.ExisteCriterioCajaEnFecha(dia("2024-04-01"), dia("2024-04-30")));   // a payment
    EXPECT_TRUE(srv.ExisteCriterioCajaEnFecha(dia("2024-02-01"), dia("2024-02-29")));   // a cash-basis invoice
    EXPECT_FALSE(srv.ExisteCriterioCajaEnFecha(dia("2024-07-01"), dia("2024-07-31")));

    double base = -1, cuota = -1;
    auto r = srv.CriterioCajaSumasEntreFechas(dia("2024-03-01"), dia("2024-03-31"), "r", &base, &cuota);
    EXPECT_EQ(cents(base), 10000);
    EXPECT_EQ(cents(cuota), 2100);
    EXPECT_EQ(cents(r.first), 10000);
    r = srv.CriterioCajaSumasEntreFechas(dia("2024-01-01"), dia("2024-12-31"), "S", &base, &cuota);
    EXPECT_EQ(cents(base), 50000);
    EXPECT_EQ(cents(cuota), 9400);
    r = srv.CriterioCajaSumasEntreFechas(dia("2025-01-01"), dia("2025-12-31"), "S", &base, &cuota);
    EXPECT_EQ(base, 0);
    EXPECT_EQ(cuota, 0);

    Record info = srv.GetCriterioCajaInfo(Value::integer(6), 2);
    ASSERT_TRUE(info);
    EXPECT_EQ(cents(info.FieldGet("BasePago").asNumber()), 10000);
    EXPECT_EQ(info.FieldGet("AsientoPag").asInteger(), 21);
    Record porPago = srv.GetCriterioCajaInfo(Value::integer(20), 3);
    EXPECT_EQ(porPago.FieldGet("AsientoFac").asInteger(), 13);
    Record porId = srv.GetCriterioCajaInfo(porPago.FieldGet("CriterioCajaID"));
    EXPECT_EQ(porId.FieldGet("CodIvaID").asInteger(), 6);
    EXPECT_TRUE(srv.GetCriterioCajaInfo(Value::integer(999)).empty());
    // Callers that keep a plain value get a hash of the columns, nil for none.
    Value comoValor = info;
    ASSERT_TRUE(comoValor.isHash());
    EXPECT_EQ(comoValor.hashData()->size(), static_cast<std::size_t>(info.FCount()));
    ASSERT_NE(comoValor.hashData()->get(Value::text("AsientoPag")), nullptr);
    EXPECT_EQ(comoValor.hashData()->get(Value::text("AsientoPag"))->asInteger(), 21);
    EXPECT_TRUE(Value(srv.GetCriterioCajaInfo(Value::integer(999))).isNil());

    // Deleting by payment entry, by invoice, and an empty entry.
    EXPECT_FALSE(srv.BorraCriterioCaja(0));
    EXPECT_TRUE(srv.BorraCriterioCaja(20, false));
    EXPECT_EQ(registros(13).size(), 1u);
    EXPECT_TRUE(srv.BorraCriterioCaja(6));
    EXPECT_TRUE(registros(6).empty());
    EXPECT_EQ(cuantos(), 1);
}

TEST_F(CriterioCajaTest, WithoutACompanyQueriesRaiseAndWritesFail) {
    test::Servicios sinEmpresa;
    ScopedRecordingInteraction ui;
    EXPECT_THROW(sinEmpresa.ResumenIva(dia("2024-01-01"), dia("2024-12-31"), 1), RuntimeError);
    EXPECT_THROW(sinEmpresa.ExisteCriterioCajaEnFactura(1), RuntimeError);
    EXPECT_EQ(sinEmpresa.NuevoCriterioCaja(1, dia("2024-03-01"), 10), Resultado::Error);
    EXPECT_FALSE(sinEmpresa.VencidasCriterioCaja(2024));
    EXPECT_TRUE(ui.messages.empty());
}
