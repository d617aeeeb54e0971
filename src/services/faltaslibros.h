// What must hold between the tables of the books, checked over the whole
// company, one sentence in Spanish per breach naming the entry, invoice,
// account, asset or year: every entry balanced to the cent, Saldos equal to
// the monthly sums of the lines, every invoice with its entry and the
// invoice's total equal to what its entry charges the third party, every
// entry of an invoice with its invoice, and every posted amortization row
// with its entry. (The closed years, which the company file's rules keep
// whoever writes, are compared with their closes by the data verification.)
// The table import runs it inside its transaction and refuses what its merge
// broke.
#pragma once

#include <string>
#include <vector>

#include "services/mydatasource.h"

namespace tallyra {

std::vector<std::string> faltasDeLosLibros(TMyDataSource& db);

}  // namespace tallyra
