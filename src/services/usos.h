// What the books use: the VAT types, labels, payment methods and accounts
// that invoices, payments and entries name are kept by the rules of the
// company file (data/reglas.sql); these helpers let the writers of the data
// services and the pages meet those rules as the one place that decides,
// and tell the journals entries use, which the person is told of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/mydatasource.h"

namespace tallyra {

class TContaServicios;

// The sentence of the rule of the books that refused the connection's last
// failed statement; "" when it failed for another reason.
std::string rechazoDeRegla(const TMyDataSource& db);

// Runs `sql` inside a savepoint and undoes it whatever happens: the sentence
// of the rule that refuses it, "" when the rules let it through. The pages
// ask so before they write, so that what they tell the person is what the
// write itself would meet. Any other failure raises.
std::string reglaQueRechaza(TMyDataSource& db, std::string_view sql, const Params& p = {});

// Runs `sql` inside a savepoint of the caller's transaction: "" when it was
// written, else the sentence of the rule that refused it (the row is left
// as it was). Any other failure raises.
std::string escribeSiLaReglaDeja(TMyDataSource& db, std::string_view sql, const Params& p = {});

// How many entries carry the journal.
std::int64_t asientosDelDiario(TContaServicios& srv, std::string_view codigo);

// The first journal that entries use and `codigos` (the journals that are to
// remain) lacks, said in a sentence ("El diario B lo usan 2 asientos ...");
// "" when there is none. A journal is the person's to delete, told of the
// entries that use it; nothing deletes one unasked.
std::string diarioUsadoQueFalta(TMyDataSource& db, const std::vector<std::string>& codigos);

}  // namespace tallyra
