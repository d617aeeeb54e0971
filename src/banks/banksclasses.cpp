// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include "banks/banksclasses.h"

#include <QApplication>

#include "banks/fldbancos.h"
#include "banks/fldbancosauto.h"
#include "banks/fldbancosimport.h"
#include "banks/fldconceptosbancos.h"
#include "banks/frmbancosimport.h"
#include "banks/frmautombcoasist.h"
#include "banks/frmbancosmanual.h"
#include "banks/frmconcasist.h"
#include "banks/frmlistmultiselect.h"
#include "banks/frmshowapunte.h"
#include "banks/importacion.h"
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
    registerDialog<TFrmAutomBcoAsist>("TFrmAutomBcoAsist");
    registerDialog<TFrmConcAsist>("TFrmConcAsist");
    registerDialog<TFrmShowApunte>("TFrmShowApunte");
    // The entry object's reconciliation search asks the user through it.
    instalaAsistenteConciliacion();
    // SHOWAPUNTE( oApunteOFactura [, oVentana] ): the entry window over the active window.
    scripting::programScripts().engine().registerFunction("SHOWAPUNTE", [](xbase::Args& a) -> Value {
        std::shared_ptr<Object> objeto = a.count() > 0 ? ImportacionBancaria::objetoDe(a[0]) : nullptr;
        if (objeto) SHOWAPUNTE(objeto, QApplication::activeWindow());
        return Value();
    });
}

}  // namespace tallyra
