/*
 * Maps class names to the factories of the invoice pages and dialogs, so other code can open them
 * by name.
 */
#include "invoices/invoicesclasses.h"

#include "framework/registry.h"
#include "invoices/fldcobropago.h"
#include "invoices/fldfactura.h"
#include "invoices/fldfacturas.h"
#include "invoices/fldretenciones.h"
#include "invoices/frmcriteriocaja.h"

namespace tallyra {

void registerInvoicesClasses() {
    registerPage<TFldFactura>("TFldFactura");
    registerPage<TFldFacturas>("TFldFacturas");
    registerPage<TFldCobroPago>("TFldCobroPago");
    registerPage<TFldRetenciones>("TFldRetenciones");
    registerDialog<TFrmCriterioCaja>("TFrmCriterioCaja");
    // The edit dialogs are opened on their list's rows; by name they come without.
    registerDialogClass("TFrmEdiCriterioCaja", [](QWidget* p) { return new TFrmEdiCriterioCaja(p, nullptr); });
    registerDialogClass("TFrmRetencion", [](QWidget* p) { return new TFrmRetencion(p, nullptr); });
    registerDialog<TFrmRetencionesPrint>("TFrmRetencionesPrint");
    registerDialog<TFrmPercepInfo>("TFrmPercepInfo");
}

}  // namespace tallyra
