#include "assets/assetsclasses.h"

#include "assets/fldactivos.h"
#include "assets/fldactivostipo.h"
#include "entries/tasientocontable.h"
#include "framework/registry.h"

namespace tallyra {

void registerAssetsClasses() {
    // The year's amortization entries are made through the entry object.
    registraAsientoContable();
    registerPage<TFldActivos>("TFldActivos");
    registerPage<TFldActivosTipo>("TFldActivosTipo");
    // Edit dialogs are given their data set by whoever opens them (oRS).
    registerDialogClass("TFrmActivos", [](QWidget* p) { return new TFrmActivos(p, nullptr); });
    registerDialogClass("TFrmActivosTipo", [](QWidget* p) { return new TFrmActivosTipo(p, nullptr); });
    registerDialog<TFrmActivosDot>("TFrmActivosDot");
}

}  // namespace tallyra
