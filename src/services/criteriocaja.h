// What the cash-basis records of one invoice must keep, checked by the
// writers that change them or the invoice.
#pragma once

#include <cstdint>
#include <string>

#include "services/mydatasource.h"

namespace tallyra {

// Why the records of the invoice of entry `asientoFac` cannot stand: they
// add up to more than the invoice's total (each record's split rounded on
// its own, a cent of it allowed per record); empty when they can.
std::string pagosDeMas(TMyDataSource& db, std::int64_t asientoFac);

}  // namespace tallyra
