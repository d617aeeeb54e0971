// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/scrconta.h"
#include "scripting/scriptingclasses.h"

#include "framework/registry.h"
#include "scripting/fldscript.h"
#include "scripting/frmdebug.h"
#include "scripting/frmmisrutinas.h"
#include "scripting/frmprocmenu.h"
#include "scripting/scriptwindows.h"

namespace tallyra {

// The Conta bindings come first. Then the page and the dialogs are registered by class name, and
// installScriptWindows runs last to add the script forms, the dialog members and the report
// outputs.
void registerScriptingClasses() {
    scripting::registerContaBindings();
    registerPage<scripting::TFldScript>("TFldScript");
    registerDialog<scripting::TFrmProcMenu>("TFrmProcMenu");
    registerDialog<scripting::TFrmUserProcEdit>("TFrmUserProcEdit");
    registerDialog<scripting::TFrmMisRutinas>("TFrmMisRutinas");
    registerDialog<scripting::TFrmDebug>("TFrmDebug");
    scripting::installScriptWindows();
}

}  // namespace tallyra
