#include "banks/banksclasses.h"

#include "banks/fldbancos.h"
#include "banks/fldconceptosbancos.h"
#include "banks/frmbancosimport.h"
#include "framework/registry.h"

namespace tallyra {

void registerBanksClasses() {
    registerPage<TFldBancos>("TFldBancos");
    registerPage<TFldConceptosBancos>("TFldConceptosBancos");
    // The edit dialogs are given their data set by the page that opens them (oRS).
    registerDialogClass("TFrmBancos", [](QWidget* p) { return new TFrmBancos(p, nullptr); });
    registerDialog<TFrmBancosImport>("TFrmBancosImport");
}

}  // namespace tallyra
