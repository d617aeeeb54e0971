// Registers the banks subsystem's pages and dialogs by class name, so that
// the main window's menus open them.
#pragma once

namespace tallyra {

void registerBanksClasses();

}  // namespace tallyra
