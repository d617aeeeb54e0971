// Registers the master-data pages and dialogs by class name ("TFldEmpresas",
// "TFrmEmpresas", "TFldCuentas", "TFldCtasAgrup", "TFldTerceros", their
// dialogs and the selectors) and installs the selector windows behind
// BUSCACUENTA and BUSCATERCERO.
#pragma once

namespace tallyra {

void registerMasterdataClasses();

}  // namespace tallyra
