// The instalment rule of the payment methods: the cash part, up to three
// instalments rounded up to the cent with the difference on the last, and
// their due dates from the shift and the interval.
#include <gtest/gtest.h>

#include <optional>

#include "core/date.h"
#include "core/round.h"
#include "masterdata/instalments.h"
#include "services/record.h"

namespace tallyra::test {
namespace {

// fecha turns kEmptyDay into "" so that an unset due date matches an empty expectation without
// going through formatDate. Any other day number becomes dd-mm-yyyy text, for example
// "14-02-2024".
std::string fecha(std::int32_t d) { return d == kEmptyDay ? "" : formatDate(d); }

TEST(Instalments, TheTotalSplitsIntoCashAndUpToThreeInstalments) {
    const std::int32_t enero15 = dayNumber(2024, 1, 15);
    struct Caso {
        const char* nombre;
        double total;
        // nullopt stands for a document with no payment method. The table expects such a document
        // to be paid entirely in cash.
        std::optional<PlazosFormaPago> forma;  // entrada, vencimientos, desplazamiento, intervalo
        std::int32_t dia;
        double contado;
        std::vector<double> plazos;
        std::vector<const char*> fechas;
    };
    // Worked case "three": 121.00 / 3 = 40.333… rounds up to 40.34. The first two make 80.68, so
    // the last gets 121.00 − 80.68 = 40.32. Its dates are 15 Jan + 30 = 14 Feb, then + 30 each: 15
    // Mar (2024 is a leap year) and 14 Apr. In "cash rounded", 33% of 100.01 gives 33.00 cash. The
    // remaining 67.01 / 2 = 33.505 rounds up to 33.51, leaving 33.50 for the last.
    const Caso casos[] = {
        {"three", 121.00, PlazosFormaPago{0, 3, 30, 30}, enero15, 0, {40.34, 40.34, 40.32},
         {"14-02-2024", "15-03-2024", "14-04-2024"}},
        {"half in cash", 121.00, PlazosFormaPago{50, 2, 30, 30}, enero15, 60.50, {30.25, 30.25},
         {"14-02-2024", "15-03-2024"}},
        {"all in cash", 121.00, PlazosFormaPago{100, 3, 30, 30}, enero15, 121.00, {}, {}},
        {"100 in three", 100.00, PlazosFormaPago{0, 3, 0, 0}, enero15, 0, {33.34, 33.34, 33.32},
         {"15-01-2024", "15-01-2024", "15-01-2024"}},
        {"100 in two", 100.00, PlazosFormaPago{0, 2, 0, 30}, enero15, 0, {50.00, 50.00}, {"15-01-2024", "14-02-2024"}},
        {"100 in one", 100.00, PlazosFormaPago{0, 1, 60, 30}, enero15, 0, {100.00}, {"15-03-2024"}},
        {"ten in cash", 100.00, PlazosFormaPago{10, 2, 30, 30}, enero15, 10.00, {45.00, 45.00},
         {"14-02-2024", "15-03-2024"}},
        {"cash rounded", 100.01, PlazosFormaPago{33, 2, 30, 30}, enero15, 33.00, {33.51, 33.50},
         {"14-02-2024", "15-03-2024"}},
        // Stored with more than three: split in three, nothing lost.
        {"five stored", 121.00, PlazosFormaPago{0, 5, 30, 30}, enero15, 0, {40.34, 40.34, 40.32},
         {"14-02-2024", "15-03-2024", "14-04-2024"}},
        {"no instalments", 121.00, PlazosFormaPago{0, 0, 30, 30}, enero15, 0, {}, {}},
        {"no method", 121.00, std::nullopt, enero15, 121.00, {}, {}},
        {"nothing due", 0, PlazosFormaPago{0, 3, 30, 30}, enero15, 0, {}, {}},
        {"more than all in cash", 121.00, PlazosFormaPago{150, 3, 30, 30}, enero15, 121.00, {}, {}},
        {"credit note", -121.00, PlazosFormaPago{0, 3, 30, 30}, enero15, 0, {}, {}},
        {"no date", 90.00, PlazosFormaPago{0, 2, 30, 30}, kEmptyDay, 0, {45.00, 45.00}, {"", ""}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Vencimientos v = calculaVencimientos(c.total, c.forma, c.dia);
        // Amounts are compared through toCents, not as raw doubles.
        EXPECT_EQ(toCents(v.contado), toCents(c.contado));
        // ASSERT stops the case here when the counts differ, so the loop below never indexes
        // c.plazos or c.fechas past their end.
        ASSERT_EQ(v.numero, static_cast<int>(c.plazos.size()));
        // All kMaxVencimientos slots are checked, not only the used ones. An unused slot must hold
        // a zero amount and no date.
        for (int i = 0; i < kMaxVencimientos; ++i) {
            const bool usado = i < v.numero;
            EXPECT_EQ(toCents(v.importe[i]), usado ? toCents(c.plazos[i]) : 0) << i;
            EXPECT_EQ(fecha(v.fecha[i]), usado ? c.fechas[i] : "") << i;
        }
        // Whenever the method splits a positive total, cash and instalments add up to it.
        if (c.forma && c.total > 0 && (c.forma->vencimientos > 0 || c.forma->entrada >= 100)) {
            EXPECT_EQ(toCents(v.total()), toCents(c.total));
        }
    }
}

TEST(Instalments, TheMethodIsReadFromItsRecord) {
    // A Record with no columns yields no method.
    EXPECT_FALSE(PlazosFormaPago::de(Record()));
    // FPagoID is read by nothing checked here. Only the four plazo columns are expected back.
    Record r({"FPagoID", "Entrada", "Vencimientos", "Desplazamiento", "Intervalo"},
             {Value::integer(7), Value::integer(20), Value::integer(2), Value::integer(30), Value::integer(15)});
    std::optional<PlazosFormaPago> p = PlazosFormaPago::de(r);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->entrada, 20);
    EXPECT_EQ(p->vencimientos, 2);
    EXPECT_EQ(p->desplazamiento, 30);
    EXPECT_EQ(p->intervalo, 15);
    // Worked: 20% of 250.00 is 50.00 cash, and 200.00 / 2 is 100.00 per instalment. 20 Dec 2024 +
    // 30 days gives 19 Jan 2025, and + 15 more gives 3 Feb 2025.
    Vencimientos v = calculaVencimientos(250.00, p, dayNumber(2024, 12, 20));
    EXPECT_EQ(toCents(v.contado), 5000);
    EXPECT_EQ(toCents(v.importe[0]), 10000);
    EXPECT_EQ(toCents(v.importe[1]), 10000);
    EXPECT_EQ(fecha(v.fecha[0]), "19-01-2025");
    EXPECT_EQ(fecha(v.fecha[1]), "03-02-2025");
}

}  // namespace
}  // namespace tallyra::test
