/*
 * Splits an amount into a cash part and up to kMaxVencimientos instalments, using a payment
 * method's terms. The arithmetic is done in cents so the parts add up exactly to the total.
 */
#include "masterdata/instalments.h"

#include <algorithm>

#include "core/round.h"
#include "services/record.h"

namespace tallyra {

std::optional<PlazosFormaPago> PlazosFormaPago::de(const Record& formaDePago) {
    // An empty record means no payment method, so the whole amount stays cash.
    if (formaDePago.empty()) return std::nullopt;
    PlazosFormaPago p;
    p.entrada = static_cast<int>(formaDePago.integer("Entrada"));
    p.vencimientos = static_cast<int>(formaDePago.integer("Vencimientos"));
    p.desplazamiento = static_cast<int>(formaDePago.integer("Desplazamiento"));
    p.intervalo = static_cast<int>(formaDePago.integer("Intervalo"));
    return p;
}

double Vencimientos::total() const {
    std::int64_t c = toCents(contado);
    for (double i : importe) c += toCents(i);
    return fromCents(c);
}

Vencimientos calculaVencimientos(double total, const std::optional<PlazosFormaPago>& forma, std::int32_t fecha) {
    Vencimientos v;
    v.contado = Round(total, 2);
    if (!forma || toCents(total) == 0) return v;
    // entrada is a percentage, clamped to 0–100.
    const int entrada = std::clamp(forma->entrada, 0, 100);
    v.contado = Round(total * entrada / 100.0, 2);
    const std::int64_t resto = toCents(total) - toCents(v.contado);
    const int n = std::min(forma->vencimientos, kMaxVencimientos);
    if (n <= 0 || resto <= 0) return v;
    // Adding 0.0049 before rounding lifts each instalment to the next cent and leaves the smaller
    // remainder to the last. For example, 100.00 in 3 gives 33.34, 33.34 and 33.32.
    const std::int64_t cada = toCents(Round(fromCents(resto) / n + 0.0049, 2));
    const std::int64_t ultimo = resto - cada * (n - 1);
    std::int32_t dia = fecha;
    for (int i = 0; i < n; ++i) {
        v.importe[i] = fromCents(i == n - 1 ? ultimo : cada);
        // Without a date, instalments carry only amounts. Otherwise the first is fecha plus
        // desplazamiento, and each later one adds intervalo to the one before.
        if (fecha != kEmptyDay) {
            dia += i == 0 ? forma->desplazamiento : forma->intervalo;
            v.fecha[i] = dia;
        }
    }
    v.numero = n;
    return v;
}

}  // namespace tallyra
