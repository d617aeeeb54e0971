// An entry's reconciled lines across a save that rewrites its lines: read
// before the lines are deleted and put back on the new line of the same
// account, side and amount (the same due date first), so that a re-save
// neither reopens a collected item nor forgets which entry collected it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/mydatasource.h"

namespace tallyra {

struct PunteoLinea {
    std::string cuenta;
    std::string tipo;
    std::int64_t centimos = 0;
    Value fecVencim;
    Value fecPago;
    Value punteoAsiento;  // the entry that reconciled it; null by hand
};

// The reconciled lines of the entry, in line order.
std::vector<PunteoLinea> leePunteos(TMyDataSource& db, std::int64_t asiento);

// Marks the entry's new lines as `punteos` were, each on one line; answers
// those that found no line of the same account, side and amount. A line its
// writer reconciled itself keeps its date and only gets the entry that
// reconciled it; with `soloOrigen` only such lines are looked at (the
// writer keeps the marks itself).
std::vector<PunteoLinea> reponePunteos(TMyDataSource& db, std::int64_t asiento, const std::vector<PunteoLinea>& punteos,
                                       bool soloOrigen = false);

// Refuses (rechazaEscritura) the settlements the entry `asiento`, whose
// lines are written, would make of the lines `ids`: a line that does not
// exist, one already reconciled (by hand, or by another entry: the file's
// own rule names that entry), and lines an entry does not cover: on each
// account, what it settles of one side is at most what it carries to the
// other. A line is settled whole; an entry that pays part of it settles it
// and leaves the rest open in a line of its own (as the collections page
// does), or settles nothing.
void compruebaPunteos(TMyDataSource& db, std::int64_t asiento, const std::vector<std::int64_t>& ids);

// What the entry `asiento` carries on the accounts of the lines of other
// entries it settled (account, side and cents of each line, sorted): read
// before a save rewrites its lines, and compared after by
// sinCambiarLoSaldado.
struct LineaSaldadora {
    std::string cuenta;
    std::string tipo;
    std::int64_t centimos = 0;
    auto operator<=>(const LineaSaldadora&) const = default;
};
std::vector<LineaSaldadora> lineasSaldadoras(TMyDataSource& db, std::int64_t asiento);
// Refuses (rechazaEscritura) a save that changed them: those lines were
// settled for what the entry carried, and a part left over or missing would
// be nobody's open item.
void sinCambiarLoSaldado(TMyDataSource& db, std::int64_t asiento, const std::vector<LineaSaldadora>& antes);

// Refuses a save that rewrote the entry `asiento` and left a line another
// standing entry settled without its match (`perdidos`, as reponePunteos
// answers them); answers those it may lose (reconciled by hand).
std::vector<PunteoLinea> sinPerderSaldados(TMyDataSource& db, std::int64_t asiento,
                                           const std::vector<PunteoLinea>& perdidos);

}  // namespace tallyra
