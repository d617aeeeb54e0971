// The server variant's dialogs, registered by class name; and the progress
// window its transfers show.
#pragma once

namespace tallyra {

void registerServicesMariaDbClasses();

}  // namespace tallyra
