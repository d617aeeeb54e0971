// The pages and dialogs of user processes, registered by class name: the
// user-processes page ("TFldScript"), the shortcuts editor and its entry
// dialog, the routine help builder and the step window.
#pragma once

namespace tallyra {

void registerScriptingClasses();

}  // namespace tallyra
