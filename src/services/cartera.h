// Pieces of the portfolio of effects that the data services share with the
// effect objects above them: the portfolio sub-accounts the effect
// operations post to (and the configuration check requires as grouping
// accounts), and the name a state is shown with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "services/mydatasource.h"

namespace tallyra {

// A portfolio sub-account: its four-digit prefix and the prefix of the name
// an account created under it gets.
struct CuentaCartera {
    std::string prefijo;
    std::string nombre;
};

// The 17 portfolio sub-accounts, in their fixed order.
const std::vector<CuentaCartera>& TEFECTOOPERCUENTAS();

// The name prefix of a four-digit prefix; "" when it is not in the table.
std::string nombreCuentaCartera(std::string_view prefijo);

// Why a collection or payment entry may not settle the line `id`: the
// portfolio settles it itself (see sqlcond::fueraDeCartera): a line of a
// bill held by a remittance already sent and not yet expired, which the
// remittance settles, or of a bill in the portfolio, named with its state;
// empty when it may.
std::string apunteDeCartera(TMyDataSource& db, std::int64_t id);

// The description of the lines of a portfolio merge's entry.
std::string conceptoFusion();

// The name a state is shown with: the catalogue's name (`catalogo`), except
// state 4 of a payable (tipo 2), which is 'Gestión de pago'.
std::string nombreEstadoEfecto(std::string_view catalogo, int estado, int tipo);
std::string gestionDePago();
// The same as a select column named EstadoEfecto, for the lines "a" joined
// with their EstadoEfectos row "e", of receivables (tipo 1) or payables; the
// value it binds is appended to `params`.
std::string columnaEstadoEfecto(int tipo, std::vector<Value>& params);

}  // namespace tallyra
