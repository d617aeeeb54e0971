// The instalment rule of a payment method: how an amount due splits into the
// part paid in cash and up to three deferred instalments with their due dates.
// The invoice page proposes its "Contado" and three due dates and amounts
// with it, and the portfolio merge the new items of a renegotiation; both
// call calculaVencimientos, so the split is the same everywhere.
//
// The rule, for a total T and a method M (Entrada %, Vencimientos n,
// Desplazamiento and Intervalo days) on a date F:
//   - no method, or T = 0: everything in cash, no instalments;
//   - cash C = round(T x Entrada / 100, 2); rest R = round(T - C, 2);
//   - when n > 0 and R > 0: each instalment I = round(R / n + 0.0049, 2)
//     (rounded up to the cent unless the quotient is within a hundredth of a
//     cent above one), the remainder X = R - I x n (zero or negative) goes to
//     the last one; the first falls due F + Desplazamiento, each further one
//     Intervalo days after the one before.
// At most three instalments are used (the pages have three rows): a method
// stored with more is split in three, so cash and instalments still add up
// to T. An Entrada outside 0 to 100 is taken as its nearest bound, for the
// same reason. A negative rest (a credit note) gets no instalments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/date.h"

namespace tallyra {

class Record;

// The fields of a payment method (FormasDePago) the rule reads.
struct PlazosFormaPago {
    int entrada = 0;         // % paid in cash
    int vencimientos = 0;    // deferred instalments
    int desplazamiento = 0;  // days from the date to the first one
    int intervalo = 0;       // days between one and the next
    // From a FormasDePago record (GetFormaDePagoInfo); nothing for an empty record.
    static std::optional<PlazosFormaPago> de(const Record& formaDePago);
};

inline constexpr int kMaxVencimientos = 3;

struct Vencimientos {
    double contado = 0;
    int numero = 0;  // instalments used, 0 to 3; the others are 0 with no date
    std::array<double, kMaxVencimientos> importe{};
    std::array<std::int32_t, kMaxVencimientos> fecha{kEmptyDay, kEmptyDay, kEmptyDay};
    // Cash plus the instalments, rounded to the cent.
    double total() const;
};

// The split of `total` by the method (none: all in cash) from `fecha` (the
// invoice's issue date or the merge date; an empty date leaves the due
// dates empty).
Vencimientos calculaVencimientos(double total, const std::optional<PlazosFormaPago>& forma, std::int32_t fecha);

}  // namespace tallyra
