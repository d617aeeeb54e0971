// The year-end and maintenance dialogs, registered by class name, the main
// window's commands of the maintenance menu (the year-end undos among them),
// and the start-up's installation and upgrade check with its wizard.
#pragma once

namespace tallyra {

void registerMaintenanceClasses();

}  // namespace tallyra
