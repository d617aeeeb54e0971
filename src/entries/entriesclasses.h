// The entry pages the main window opens by name: the entry page, the daily
// journal and the working session.
#pragma once

namespace tallyra {

void registerEntriesClasses();

}  // namespace tallyra
