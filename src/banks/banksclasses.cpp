#include "banks/banksclasses.h"

#include "banks/fldbancos.h"
#include "banks/fldbancosauto.h"
#include "banks/fldbancosimport.h"
#include "banks/fldconceptosbancos.h"
#include "banks/frmbancosimport.h"
#include "banks/frmbancosmanual.h"
#include "banks/frmlistmultiselect.h"
#include "framework/registry.h"

namespace tallyra {

void registerBanksClasses() {
    registerPage<TFldBancos>("TFldBancos");
    registerPage<TFldConceptosBancos>("TFldConceptosBancos");
    // The edit dialogs are given their data set by the page that opens them (oRS).
    registerDialogClass("TFrmBancos", [](QWidget* p) { return new TFrmBancos(p, nullptr); });
    registerDialog<TFrmBancosImport>("TFrmBancosImport");
    registerPage<TFldBancosImport>("TFldBancosImport");
    registerPage<TFldBancosAuto>("TFldBancosAuto");
    registerDialogClass("TFrmBancosAuto", [](QWidget* p) { return new TFrmBancosAuto(p, nullptr); });
    registerDialog<TFrmBancosManual>("TFrmBancosManual");
    registerDialog<TFrmPrioridades>("TFrmPrioridades");
    registerDialog<TFrmBancosAutoExport>("TFrmBancosAutoExport");
    registerDialog<TFrmListMultiSelect>("TFrmListMultiSelect");
}

}  // namespace tallyra
