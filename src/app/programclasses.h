// Every page, dialog and command class of the program, registered by name as
// the program starts (the main window finds them through the menu tables).
// Header only: the program and the tests that drive the whole program share it.
#pragma once

#include "assets/assetsclasses.h"
#include "banks/banksclasses.h"
#include "entries/entriesclasses.h"
#include "invoices/invoicesclasses.h"
#include "maintenance/maintenanceclasses.h"
#include "masterdata/masterdataclasses.h"
#include "portfolio/portfolioclasses.h"
#include "reports/reportsclasses.h"
#include "scripting/scriptingclasses.h"
#include "server/mariadbclasses.h"
#include "shell/shellclasses.h"
#include "taxreturns/taxreturnsclasses.h"

namespace tallyra {

inline void registerProgramClasses() {
    registerShellClasses();
    registerMasterdataClasses();
    registerEntriesClasses();
    registerBanksClasses();
    registerReportsClasses();
    registerInvoicesClasses();
    registerScriptingClasses();
    registerMaintenanceClasses();
    registerTaxreturnsClasses();
    registerPortfolioClasses();
    registerAssetsClasses();
    registerServicesMariaDbClasses();
}

}  // namespace tallyra
