// Registers the tax returns' dialogs by class name ("TFrmAeat347Print",
// "TFrmAeat190", "TFrmAeat340", "TFrmClaveOpInfo"), so that the invoice and
// withholding pages and scripts open them as the main window opens its pages.
#pragma once

namespace tallyra {

void registerTaxreturnsClasses();

}  // namespace tallyra
