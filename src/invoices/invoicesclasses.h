// Registers the invoice pages and dialogs by class name (the invoice and its
// list, collections and payments, the cash-basis payments, the withholdings
// register with its dialog, book and payee keys), so that the menus,
// EDITASIENTO and other pages open them.
#pragma once

namespace tallyra {

void registerInvoicesClasses();

}  // namespace tallyra
