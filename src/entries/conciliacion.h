// How the entry object asks the user which of several open journal lines a
// bank movement settles. The banks' GUI installs the reconciliation
// assistant dialog; tests install their own. Without one installed the
// question counts as not answered.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"
#include "storage/datasource.h"

namespace tallyra {

class AsistenteConciliacion {
public:
    virtual ~AsistenteConciliacion() = default;
    // Shows the movement and the candidate lines (rows {ID, Cuenta}); true
    // when the user confirmed one, whose account and id are then given back.
    virtual bool Run(const Rows& candidatos, const Value& movimiento, std::string& cCuenta, std::int64_t& nId) = 0;
};

// The installed assistant, or null.
AsistenteConciliacion* asistenteConciliacion();
// Installs one (null removes it); answers the previous one.
AsistenteConciliacion* setAsistenteConciliacion(AsistenteConciliacion* a);

}  // namespace tallyra
