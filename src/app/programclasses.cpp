/*
 * Registers the page, dialog and command classes of every module of the program by name, in one
 * fixed sequence that starts with the shell's. The call has to come before anything looks a class
 * up by name, as main does it right after applyProgramDefaults.
 */
#include "app/programclasses.h"

#include "assets/assetsclasses.h"
#include "banks/banksclasses.h"
#include "entries/entriesclasses.h"
#include "invoices/invoicesclasses.h"
#include "maintenance/maintenanceclasses.h"
#include "masterdata/masterdataclasses.h"
#include "portfolio/portfolioclasses.h"
#include "reports/reportsclasses.h"
#include "scripting/scriptingclasses.h"
#include "services/mariadbclasses.h"
#include "shell/shellclasses.h"
#include "taxreturns/taxreturnsclasses.h"

namespace tallyra {

void registerProgramClasses() {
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
