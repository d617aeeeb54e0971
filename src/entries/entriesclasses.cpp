#include "entries/entriesclasses.h"

#include "entries/fldapuntes.h"
#include "entries/fldasiento.h"
#include "entries/fldsesion.h"
#include "entries/frmescaner.h"
#include "entries/frmobservedi.h"
#include "entries/frmreasigmov.h"
#include "framework/registry.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

void registerEntriesClasses() {
    // "Asiento" is also the page EDITASIENTO opens for an entry without an invoice.
    registerPage<TFldAsiento>("TFldAsiento");
    registerPage<TFldApuntes>("TFldApuntes");
    registerPage<TFldSesion>("TFldSesion");
    registerDialog<TFrmReasigMov>("TFrmReasigMov");
    registerDialog<TFrmObservEdi>("TFrmObservEdi");
    registerDialog<TFrmEscaner>("TFrmEscaner");
    setNotesWindowSaver([] { EDITOBSERVSAVESTATE(); });
}

}  // namespace tallyra
