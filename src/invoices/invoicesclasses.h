// Registers the invoice pages by class name ("TFldFactura", "TFldFacturas"),
// so that the menus, EDITASIENTO and other pages open them.
#pragma once

namespace tallyra {

void registerInvoicesClasses();

}  // namespace tallyra
