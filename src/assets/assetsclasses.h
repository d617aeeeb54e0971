// Registers the fixed-assets pages and dialogs by name ("TFldActivos",
// "TFldActivosTipo", "TFrmActivos", "TFrmActivosDot", "TFrmActivosTipo"), so
// that the main window's menus open them.
#pragma once

namespace tallyra {

void registerAssetsClasses();

}  // namespace tallyra
