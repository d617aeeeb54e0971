// The engine's script headers come before Qt's (which defines "slots").
#include "taxreturns/taeatmodelo.h"
#include "taxreturns/taxreturnsclasses.h"

#include <QApplication>

#include "framework/registry.h"
#include "framework/reportpreview.h"
#include "framework/treport.h"
#include "shell/frmmainmaster.h"
#include "taxreturns/fldaeatliquid.h"
#include "taxreturns/frmaeat190.h"
#include "taxreturns/frmaeat340.h"
#include "taxreturns/frmaeat347print.h"
#include "taxreturns/frmaeatliquid.h"
#include "taxreturns/frmaeatmodelo.h"
#include "taxreturns/frmrunaeatliquid.h"
#include "taxreturns/modelosui.h"

namespace tallyra {

namespace {

// A modal dialog that is open is preferred as parent, so forms and previews open over the box the
// user is working in rather than behind it.
QWidget* ventanaActiva() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return mainForm();
}

}  // namespace

// Each name is bound to a constructor so that the class can be opened by name.
void registerTaxreturnsClasses() {
    registerDialog<TFrmAeat347Print>("TFrmAeat347Print");
    registerDialog<TFrmAeat190>("TFrmAeat190");
    registerDialog<TFrmAeat340>("TFrmAeat340");
    registerDialog<TFrmClaveOpInfo>("TFrmClaveOpInfo");

    registerPage<TFldAeatLiquid>("TFldAeatLiquid");
    registerDialogClass("TFrmAeatLiquid", [](QWidget* parent) { return new TFrmAeatLiquid(parent, nullptr); });
    // This dialog is made with no parent, ignoring the one offered.
    registerDialogClass("TFrmAeatLiqCampos", [](QWidget*) { return new TFrmAeatLiqCampos(nullptr, nullptr); });
    registerDialog<TFrmRunAeatLiquid>("TFrmRunAeatLiquid");
    registerDialog<TFrmAeatModelo>("TFrmAeatModelo");

    // The model engine's boxes form is modal: Run returns once the user closes it, and the form
    // then goes out of scope.
    TAeatModelo::editor = [](TAeatModelo& modelo) {
        TFrmAeatModelo form(ventanaActiva());
        form.Run(modelo);
    };
    TAeatModelo::previsualizar = [](TReport& informe) {
        // With the user's striped-line preference set, both the report's line colour and its
        // default take the striped colour before preview.
        if (pijamaUsuario()) informe.nClrLinEd = informe.nDefClrLined = kClrPijama;
        previewReport(informe, impresoraUsuario(), ventanaActiva());
    };
}

}  // namespace tallyra
