// Registers the master-data pages and dialogs by class name ("TFldEmpresas",
// "TFrmEmpresas", "TFldCuentas", "TFldCtasAgrup", "TFldTerceros", the
// catalogues "TFldTiposIva", "TFldDiarios", "TFldConceptos", "TFldEtiquetas",
// "TFldFormasDePago", their dialogs and the selectors) and installs the
// selector windows behind BUSCACUENTA and BUSCATERCERO.
#pragma once

namespace tallyra {

void registerMasterdataClasses();

}  // namespace tallyra
