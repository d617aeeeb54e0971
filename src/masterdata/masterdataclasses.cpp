#include "masterdata/masterdataclasses.h"

#include "framework/registry.h"
#include "masterdata/fldempresas.h"

namespace tallyra {

void registerMasterdataClasses() {
    registerPage<TFldEmpresas>("TFldEmpresas");
    // Opened by name the form creates a company (the page passes itself when it opens it).
    registerDialogClass("TFrmEmpresas", [](QWidget* parent) { return new TFrmEmpresas(parent, nullptr); });
}

}  // namespace tallyra
