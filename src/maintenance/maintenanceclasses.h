// The year-end and maintenance dialogs, registered by class name, and the
// main window's commands that undo the year-end processes.
#pragma once

namespace tallyra {

void registerMaintenanceClasses();

}  // namespace tallyra
