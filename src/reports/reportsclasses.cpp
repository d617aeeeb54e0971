/*
 * Registers the report pages and dialogs, each under a string equal to its own class name. Five
 * page classes go through registerPage and eleven dialog classes through registerDialog.
 */
#include "reports/reportsclasses.h"

#include "framework/registry.h"
#include "reports/fldbalsit.h"
#include "reports/fldextracto.h"
#include "reports/fldgraficos.h"
#include "reports/fldinfanal.h"
#include "reports/fldpyg.h"
#include "reports/frmbalances.h"
#include "reports/frmdiarioprint.h"
#include "reports/frmfacturasprint.h"
#include "reports/frminformesiva.h"

namespace tallyra {

// Each call is separate from the others, so adding a page or dialog here takes one more line of
// the matching kind, with its class name as the string.
void registerReportsClasses() {
    registerPage<TFldBalSit>("TFldBalSit");
    registerPage<TFldPyG>("TFldPyG");
    registerPage<TFldExtracto>("TFldExtracto");
    registerPage<TFldInfAnal>("TFldInfAnal");
    registerPage<TFldGraficos>("TFldGraficos");
    registerDialog<TFrmBalConfig>("TFrmBalConfig");
    registerDialog<TFrmBalImprimir>("TFrmBalImprimir");
    registerDialog<TFrmPyGImprimir>("TFrmPyGImprimir");
    registerDialog<TFrmExtractoPrint>("TFrmExtractoPrint");
    registerDialog<TFrmDiarioPrint>("TFrmDiarioPrint");
    registerDialog<TFrmFacturasPrint>("TFrmFacturasPrint");
    registerDialog<TFrmResumenIvaPrint>("TFrmResumenIvaPrint");
    registerDialog<TFrmInformeIva>("TFrmInformeIva");
    registerDialog<TFrmBalSumas>("TFrmBalSumas");
    registerDialog<TFrmBalComprobacion>("TFrmBalComprobacion");
    registerDialog<TFrmBalMovPeriodo>("TFrmBalMovPeriodo");
}

}  // namespace tallyra
