// The rules of the chart of accounts that its pages and dialogs apply, kept
// apart from the widgets: the check of a typed account code (widened to ten
// digits, new, under an existing grouping account), the proposals of the
// new-account dialog, the checks of a grouping account and the texts the
// pages show. Reads and writes go through the data services.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyra {

class TContaServicios;

// What a typed account code comes to when the code field is left: the code
// widened (FORMATCUENTA) and, when it cannot be a new account, why ("Ya
// existe una cuenta con dicho código", "No se encontró la cuenta de
// agrupación " + its first three digits).
struct CodigoCuentaRevisado {
    std::string codigo;
    std::optional<std::string> error;
};
CodigoCuentaRevisado revisaCodigoCuenta(TContaServicios& srv, std::string_view tecleado);

// The kinds the new-account dialog proposes, in its menu's order.
enum class ClaseCuenta { Cliente, Proveedor, Deudor, Acreedor, Trabajador, Socio };
inline constexpr const char* kClasesCuenta[] = {"Cliente", "Proveedor", "Deudor", "Acreedor", "Trabajador", "Socio"};
// The next free code of the kind and its nature ("D" or "H").
struct PropuestaCuenta {
    std::string codigo;
    std::string tipo;
};
PropuestaCuenta propuestaCuenta(TContaServicios& srv, ClaseCuenta clase);

// The grouping-account dialog's "Aceptar": the message and the field to
// focus, or nothing when the row may be written.
struct RechazoAgrupacion {
    enum class Campo { Codigo, Nombre };
    std::string mensaje;
    Campo campo = Campo::Codigo;
};
std::optional<RechazoAgrupacion> revisaCuentaAgrupacion(TContaServicios& srv, bool alta, std::string_view codigo,
                                                        std::string_view nombre);

// "Debe" for "D", "Haber" for anything else (the lists' nature column).
std::string nombreTipo(std::string_view tipo);

// Why the account may not be deleted from the chart: it has lines, or a
// bank, rule, default, VAT type, asset type or third party names it.
std::optional<std::string> impideBorrarCuenta(TContaServicios& srv, std::string_view codigo);

// Texts of the pages.
std::string msgCuentaExiste();          // "Ya existe una cuenta con dicho código"
std::string msgSinAgrupacion();         // "No se encontró la cuenta de agrupación " (+ the code)
std::string msgCuentaConMovimientos();  // "Cuenta con movimientos. No se puede borrar."
std::string msgCodigoInvalido();        // "Código de cuenta inválido"

}  // namespace tallyra
