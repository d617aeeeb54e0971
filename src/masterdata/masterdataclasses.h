// Registers the master-data pages and dialogs by class name ("TFldEmpresas",
// "TFrmEmpresas", ...), so that the main window's menus open them.
#pragma once

namespace tallyra {

void registerMasterdataClasses();

}  // namespace tallyra
