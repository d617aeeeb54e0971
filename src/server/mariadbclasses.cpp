/*
 * Registers the server variant's two dialogs by class name, registers the progress window, and
 * installs the progress-window factory for the server's transfers. The dialog factories return
 * null when the run's data services are not the server variant, because both dialogs need one to
 * work on. The progress factory creates a TFrmProgress, sets its text and shows it.
 */
#include "server/mariadbclasses.h"

#include "framework/registry.h"
#include "server/frmactualizamariadb.h"
#include "server/frmprogress.h"
#include "server/frmsuperuser.h"
#include "server/mariadbcontaservicios.h"
#include "shell/contashellservices.h"

namespace tallyra {

namespace {

// The dialogs that work on the server need the server variant as the run's data services.
TMariaDbContaServicios* servidor() { return dynamic_cast<TMariaDbContaServicios*>(OSRV); }

}  // namespace

void registerServicesMariaDbClasses() {
    registerDialogClass("TFrmSuperUser", [](QWidget* parent) -> TForm* {
        auto* s = servidor();
        return s ? new TFrmSuperUser(*s, parent) : nullptr;
    });
    registerDialogClass("TFrmActualizaMariaDB", [](QWidget* parent) -> TForm* {
        auto* s = servidor();
        return s ? new TFrmActualizaMariaDB(*s, parent) : nullptr;
    });
    registerDialog<TFrmProgress>("TFrmProgress");
    TMariaDbContaServicios::SetVentanaProgreso([](const std::string& texto) -> std::unique_ptr<VentanaProgreso> {
        auto w = std::make_unique<TFrmProgress>();
        w->setText(texto);
        w->Show(true);
        return w;
    });
}

}  // namespace tallyra
