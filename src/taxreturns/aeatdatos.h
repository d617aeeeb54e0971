// The bridge between the data services and the writers of the returns: the
// rows of Aeat347, Aeat190Total/Aeat190Detalle and Aeat340 as the plain rows
// the writers take, and the open company as the declarant.
#pragma once

#include <vector>

#include "taxreturns/aeat190.h"
#include "taxreturns/aeat340.h"
#include "taxreturns/aeat347.h"

namespace tallyra {

class DataSet;
class TContaServicios;

std::vector<Fila347> filasAeat347(DataSet& ds);
Total190 totalAeat190(DataSet& ds);
std::vector<Fila190> filasAeat190(DataSet& ds);
std::vector<Fila340> filasAeat340(DataSet& ds);

// The company's tax id, name, landline, contact and e-mail.
DeclaranteAeat declaranteAeat(const TContaServicios& srv, bool dvd);

}  // namespace tallyra
