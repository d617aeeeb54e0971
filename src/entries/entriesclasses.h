// The entry pages and dialogs the main window opens by name: the entry
// page, the daily journal, the working session, the movement reassignment
// and the entry-notes and scanning dialogs; and the keeper of the notes
// window's place.
#pragma once

namespace tallyra {

void registerEntriesClasses();

}  // namespace tallyra
