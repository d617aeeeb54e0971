#include "maintenance/maintenanceclasses.h"

#include "entries/tasientocontable.h"
#include "framework/registry.h"
#include "maintenance/frmcierre.h"
#include "maintenance/frmregul.h"

namespace tallyra {

void registerMaintenanceClasses() {
    // The year-end processes post through entry objects.
    registraAsientoContable();
    registerDialog<TFrmRegul>("TFrmRegul");
    registerDialog<TFrmAnulRegul>("TFrmAnulRegul");
    registerDialog<TFrmCierre>("TFrmCierre");
    registerDialog<TFrmAnulaCierre>("TFrmAnulaCierre");
}

}  // namespace tallyra
