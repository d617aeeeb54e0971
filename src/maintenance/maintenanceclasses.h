// The year-end and maintenance dialogs, registered by class name for the
// main window to open.
#pragma once

namespace tallyra {

void registerMaintenanceClasses();

}  // namespace tallyra
