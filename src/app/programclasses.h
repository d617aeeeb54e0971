// Every page, dialog and main-window command of the program registered by
// name, as the program starts them: the menus open what is registered and
// answer the pending message for the rest. The program entry and the menu
// table's test call this one list.
#pragma once

namespace tallyra {

void registerProgramClasses();

}  // namespace tallyra
