// Deleting whole entries, shared by the deletions of the master-data writes
// and the undos of the year-end processes. Internal to src/services.
#pragma once

#include <string>

#include "services/mydatasource.h"

namespace tallyra {

// Deletes the entries that `seleccion` names (a list of "?" or a subquery
// giving entry numbers, with its values in `p`) with what hangs on them.
// Refused (a rule refusal, see rechazaEscritura) when an entry's line is
// settled by another entry that stays, or left a rest another entry settled;
// the file's rules refuse the entry of a bill's operation or a remittance's
// step, and the line of a bill the portfolio holds. Cash-basis records go
// with them: an invoice's records by its entry, and the records of a payment
// by the (positive) entry that recorded it; left behind they would still
// count in the VAT returns. The amortization rows those entries posted are
// unposted (entry 0). The lines they settled are open again once their
// lines are gone. Runs inside the caller's transaction; a failing statement
// raises.
void borraAsientos(TMyDataSource& db, const std::string& seleccion, const Params& p);

}  // namespace tallyra
