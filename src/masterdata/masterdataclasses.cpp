/*
 * Registers every master-data page and dialog under its class name so it can be opened by name,
 * and installs a window-based implementation of the selectors. Pages are registered by type. The
 * edit dialogs are registered through a factory that builds them with a null data set, which
 * whoever opens them then sets. The selector windows are created over the main window on their
 * first lookup and reused after that. Their QPointer members let a lookup create a window again
 * once the previous one has been destroyed. The selectors behind BUSCACUENTA and BUSCATERCERO are
 * in place only after registerMasterdataClasses has run.
 */
#include "masterdata/masterdataclasses.h"

#include <QPointer>

#include "framework/registry.h"
#include "masterdata/busquedas.h"
#include "masterdata/fldconceptos.h"
#include "masterdata/fldctasagrup.h"
#include "masterdata/fldcuentas.h"
#include "masterdata/flddiarios.h"
#include "masterdata/fldempresas.h"
#include "masterdata/fldetiquetas.h"
#include "masterdata/fldformasdepago.h"
#include "masterdata/fldterceros.h"
#include "masterdata/fldtiposiva.h"
#include "masterdata/frmselcuenta.h"
#include "masterdata/frmseltercero.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// The selectors of the run: each made on first use over the main window and
// kept (hidden between lookups) until the window goes.
class SelectoresVentana : public Selectores {
public:
    // The account selector is created on the first lookup. cuentas_ is a QPointer, so it becomes
    // null if the dialog is destroyed, and the next lookup creates a new one.
    std::optional<std::pair<std::string, std::string>> SelCuenta(TContaServicios& srv,
                                                                  const SelCuentaPeticion& p) override {
        if (!cuentas_) cuentas_ = new TFrmSelCuenta(mainForm());
        return cuentas_->Busca(srv, p);
    }
    Record SelTercero(TContaServicios& srv, const SelTerceroPeticion& p) override {
        // The same lazy creation for the third-party selector, kept in terceros_.
        if (!terceros_) terceros_ = new TFrmSelTercero(mainForm());
        return terceros_->Busca(srv, p);
    }

private:
    // Guarded pointers to dialogs parented to the main window; this object does not delete them.
    QPointer<TFrmSelCuenta> cuentas_;
    QPointer<TFrmSelTercero> terceros_;
};

}  // namespace

void registerMasterdataClasses() {
    registerPage<TFldEmpresas>("TFldEmpresas");
    // Opened by name the form creates a company (the page passes itself when it opens it).
    registerDialogClass("TFrmEmpresas", [](QWidget* parent) { return new TFrmEmpresas(parent, nullptr); });
    registerPage<TFldCuentas>("TFldCuentas");
    registerPage<TFldCtasAgrup>("TFldCtasAgrup");
    registerPage<TFldTerceros>("TFldTerceros");
    // Edit dialogs are given their data set by whoever opens them (oRS).
    registerDialogClass("TFrmCuentas", [](QWidget* p) { return new TFrmCuentas(p, nullptr); });
    registerDialogClass("TFrmCtasAgrup", [](QWidget* p) { return new TFrmCtasAgrup(p, nullptr); });
    registerDialogClass("TFrmTerceros", [](QWidget* p) { return new TFrmTerceros(p, nullptr); });
    registerDialog<TFrmNuevaCuenta>("TFrmNuevaCuenta");
    registerPage<TFldTiposIva>("TFldTiposIva");
    registerPage<TFldDiarios>("TFldDiarios");
    registerPage<TFldConceptos>("TFldConceptos");
    registerPage<TFldEtiquetas>("TFldEtiquetas");
    registerPage<TFldFormasDePago>("TFldFormasDePago");
    registerDialogClass("TFrmTiposIva", [](QWidget* p) { return new TFrmTiposIva(p, nullptr); });
    registerDialogClass("TFrmDiarios", [](QWidget* p) { return new TFrmDiarios(p, nullptr); });
    registerDialogClass("TFrmConceptos", [](QWidget* p) { return new TFrmConceptos(p, nullptr); });
    registerDialogClass("TFrmEtiquetas", [](QWidget* p) { return new TFrmEtiquetas(p, nullptr); });
    registerDialogClass("TFrmFormasDePago", [](QWidget* p) { return new TFrmFormasDePago(p, nullptr); });
    registerDialog<TFrmSelCuenta>("TFrmSelCuenta");
    registerDialog<TFrmSelTercero>("TFrmSelTercero");
    // A function-local static, so the object lives for the rest of the run. setSelectores is given
    // its address, and a second call to registerMasterdataClasses installs the same object again.
    static SelectoresVentana ventanas;
    setSelectores(&ventanas);
}

}  // namespace tallyra
