/*
 * Registers the portfolio's two pages and seven dialogs under string names. It also installs the
 * callback that TRemesa uses to show its report in the shared preview, with the main form as the
 * preview's parent and its printer as the target. registerPortfolioClasses must run before
 * anything is looked up by those names.
 */
#include "portfolio/portfolioclasses.h"

#include "framework/registry.h"
#include "framework/reportpreview.h"
#include "framework/treport.h"
#include "portfolio/fldcobrospagos.h"
#include "portfolio/fldremesas.h"
#include "portfolio/frmremesasnorma34.h"
#include "portfolio/tremesa.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

void registerPortfolioClasses() {
    registerPage<TFldCobrosPagos>("TFldCobrosPagos");
    registerPage<TFldRemesas>("TFldRemesas");
    registerDialog<TFrmCarteraFusion>("TFrmCarteraFusion");
    registerDialog<TFrmCarteraPrint>("TFrmCarteraPrint");
    registerDialog<TFrmRemesasCobroGC>("TFrmRemesasCobroGC");
    registerDialog<TFrmRemesasVencerGC>("TFrmRemesasVencerGC");
    registerDialog<TFrmRemesasCobroDto>("TFrmRemesasCobroDto");
    registerDialog<TFrmRemesasVencerDto>("TFrmRemesasVencerDto");
    registerDialog<TFrmRemesasNorma34>("TFrmRemesasNorma34");
    // The letter goes to the modal preview, whose button prints it on the
    // user's printer.
    TRemesa::SetVistaPrevia([](TReport& informe) {
        // Without a main form, the preview gets an empty printer name and no parent.
        TFrmMainMaster* main = mainForm();
        previewReport(informe, main ? main->cPrinter : std::string(), main);
    });
}

}  // namespace tallyra
