// A bank movement for which an entry or an invoice is made (the manual
// resolution of an imported statement): its operation date, the import
// page's journal, the bank's ledger account, the amount, whether it is an
// income, and its document number as trimmed text. The pages that open in
// bank mode take it.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"

namespace tallyra {

struct MovimientoBanco {
    std::int32_t fecha = kEmptyDay;
    std::string diario = "1";
    std::string cuenta;
    double importe = 0;
    bool ingreso = true;
    std::string documento;
};

}  // namespace tallyra
