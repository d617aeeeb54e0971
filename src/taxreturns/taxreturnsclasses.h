// Registers the tax returns' pages and dialogs by class name ("TFldAeatLiquid",
// "TFrmAeatLiquid", "TFrmAeatLiqCampos", "TFrmRunAeatLiquid",
// "TFrmAeatModelo"), so that the main window's menu and the invoice and
// withholding pages open them, and installs the model engine's boxes form
// and print preview.
#pragma once

namespace tallyra {

void registerTaxreturnsClasses();

}  // namespace tallyra
