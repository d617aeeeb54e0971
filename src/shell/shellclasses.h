// Registers the shell's dialog and page classes by name ("TFrmConfig",
// "TFldUsuarios", ...), so that menus and scripts can open them as the main
// window opens its pages.
#pragma once

namespace tallyra {

void registerShellClasses();

}  // namespace tallyra
