/*
 * Registers the shell's dialogs and its users page under their class names, so menu entries that
 * name these classes open them instead of answering the pending message.
 */
#include "shell/shellclasses.h"

#include "framework/registry.h"
#include "shell/calculator.h"
#include "shell/frmabout.h"
#include "shell/fldusuarios.h"
#include "shell/frmconfig.h"
#include "shell/genericdialogs.h"

namespace tallyra {

void registerShellClasses() {
    registerDialog<TFrmConfig>("TFrmConfig");
    registerDialog<TFrmEmpFecRango>("TFrmEmpFecRango");
    registerDialog<TFrmBrwSelect>("TFrmBrwSelect");
    registerDialog<TFrmAbout>("TFrmAbout");
    registerDialog<TFrmCalculadora>("TFrmCalculadora");
    registerPage<TFldUsuarios>("TFldUsuarios");
}

}  // namespace tallyra
