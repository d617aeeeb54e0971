#include "reports/reportsclasses.h"

#include "framework/registry.h"
#include "reports/fldbalsit.h"
#include "reports/fldextracto.h"
#include "reports/fldpyg.h"
#include "reports/frmbalances.h"
#include "reports/frmdiarioprint.h"
#include "reports/frmfacturasprint.h"

namespace tallyra {

void registerReportsClasses() {
    registerPage<TFldBalSit>("TFldBalSit");
    registerPage<TFldPyG>("TFldPyG");
    registerPage<TFldExtracto>("TFldExtracto");
    registerDialog<TFrmBalConfig>("TFrmBalConfig");
    registerDialog<TFrmBalImprimir>("TFrmBalImprimir");
    registerDialog<TFrmPyGImprimir>("TFrmPyGImprimir");
    registerDialog<TFrmExtractoPrint>("TFrmExtractoPrint");
    registerDialog<TFrmDiarioPrint>("TFrmDiarioPrint");
    registerDialog<TFrmFacturasPrint>("TFrmFacturasPrint");
    registerDialog<TFrmBalSumas>("TFrmBalSumas");
    registerDialog<TFrmBalComprobacion>("TFrmBalComprobacion");
    registerDialog<TFrmBalMovPeriodo>("TFrmBalMovPeriodo");
}

}  // namespace tallyra
