#include "reports/reportsclasses.h"

#include "framework/registry.h"
#include "reports/fldbalsit.h"
#include "reports/fldpyg.h"

namespace tallyra {

void registerReportsClasses() {
    registerPage<TFldBalSit>("TFldBalSit");
    registerPage<TFldPyG>("TFldPyG");
    registerDialog<TFrmBalConfig>("TFrmBalConfig");
    registerDialog<TFrmBalImprimir>("TFrmBalImprimir");
    registerDialog<TFrmPyGImprimir>("TFrmPyGImprimir");
}

}  // namespace tallyra
