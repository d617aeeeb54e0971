#include "maintenance/maintenanceclasses.h"

#include "entries/tasientocontable.h"
#include "framework/registry.h"
#include "maintenance/cierreejercicio.h"
#include "maintenance/frmcierre.h"
#include "maintenance/frmregul.h"
#include "shell/contashellservices.h"
#include "shell/frmmain.h"

namespace tallyra {

void registerMaintenanceClasses() {
    // The year-end processes post through entry objects.
    registraAsientoContable();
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
}

}  // namespace tallyra
