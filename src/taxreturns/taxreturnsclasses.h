// Registers the tax returns' pages and dialogs by class name
// ("TFrmAeat347Print", "TFrmAeat190", "TFrmAeat340", "TFrmClaveOpInfo",
// "TFldAeatLiquid", "TFrmAeatLiquid", "TFrmAeatLiqCampos", "TFrmRunAeatLiquid",
// "TFrmAeatModelo"), so that the main window's menu, the invoice and
// withholding pages and scripts open them as the main window opens its
// pages; and installs the model engine's boxes form and print preview.
#pragma once

namespace tallyra {

void registerTaxreturnsClasses();

}  // namespace tallyra
