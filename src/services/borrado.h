// Deleting whole entries, shared by the deletions of the master-data writes
// and the undos of the year-end processes. Internal to src/services.
#pragma once

#include <string>

#include "services/mydatasource.h"

namespace tallyra {

// Deletes what hangs on the entries that `seleccion` names (a "?" or a
// subquery giving entry numbers, with its values in `p`), then their lines.
// Cash-basis records go with them: an invoice's records by its entry, and
// the records of a payment by the (positive) entry that recorded it; left
// behind they would still count in the VAT returns. The amortization rows
// those entries posted are unposted (entry 0). Runs inside the caller's
// transaction; a failing statement raises.
void borraAsientos(TMyDataSource& db, const std::string& seleccion, const Params& p);

}  // namespace tallyra
