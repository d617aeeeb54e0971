#include "maintenance/maintenanceclasses.h"

#include "core/interaction.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "framework/registry.h"
#include "invoices/tfacturacontable.h"
#include "maintenance/actualiza.h"
#include "maintenance/cierreejercicio.h"
#include "maintenance/frmactualiza.h"
#include "maintenance/frmcierre.h"
#include "maintenance/frmcontaplus.h"
#include "maintenance/frmcopiasseg.h"
#include "maintenance/frmimpexp.h"
#include "maintenance/frmregul.h"
#include "maintenance/frmrepara.h"
#include "shell/contashellservices.h"
#include "shell/frmmain.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {

AsistenteActualizacion asistente(TContaServicios& srv) {
    return [&srv](std::string& mensaje) { return ACTUALIZA(srv, mensaje); };
}

}  // namespace

void registerMaintenanceClasses() {
    // The year-end processes post through entry objects.
    registraAsientoContable();
    // The Conta Plus import saves invoices.
    registraFacturaContable();
    registerDialog<TFrmRegul>("TFrmRegul");
    registerDialog<TFrmCierre>("TFrmCierre");
    // The undos are questions of the main window (its menu checks the
    // company and the read-only right first).
    registerMainCommand("ProcAnulRegul", [](TFrmMain&) {
        if (OSRV) ProcAnulRegul(*OSRV);
    });
    registerMainCommand("ProcAnulaCierre", [](TFrmMain&) {
        if (OSRV) ProcAnulaCierre(*OSRV);
    });
    registerDialog<TFrmRepara>("TFrmRepara");
    registerDialog<TFrmCopiasSeg>("TFrmCopiasSeg");
    // The table exchange and the Conta Plus import work on the open company.
    registerDialogClass("TFrmImpExp", [](QWidget* parent) -> TForm* {
        return OSRV ? new TFrmImpExp(parent) : nullptr;
    });
    registerDialogClass("TFrmContaPlus", [](QWidget* parent) -> TForm* {
        return OSRV ? new TFrmContaPlus(*OSRV, parent) : nullptr;
    });
    registerDialogClass("TFrmActualiza", [](QWidget* parent) -> TForm* {
        return OSRV ? new TFrmActualiza(*OSRV, parent) : nullptr;
    });
    // At start-up, before the last company opens.
    setInstallationCheck([](TContaServicios& srv, std::string& error) {
        return CHECKACTUALIZA(srv, error, asistente(srv));
    });
    // The menu lets only super users here; no company stays open.
    registerMainCommand("ForzarActualizacion", [](TFrmMain& w) {
        if (!OSRV) return;
        w.CloseTabs();
        if (w.oFolder && w.oFolder->count() > 0) return;
        if (w.services()) w.services()->CerrarEmpresa();
        w.updateTitle();
        std::string error;
        if (!ForzarActualizacion(*OSRV, error, asistente(*OSRV)))
            interaction().stop(ansi(u8"Error de instalación/actualización: ") + "\r\n\r\n" + error, "");
        w.updateTitle();
    });
}

}  // namespace tallyra
