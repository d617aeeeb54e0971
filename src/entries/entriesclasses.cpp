#include "entries/entriesclasses.h"

#include "entries/fldapuntes.h"
#include "entries/fldasiento.h"
#include "entries/fldsesion.h"
#include "framework/registry.h"

namespace tallyra {

void registerEntriesClasses() {
    // "Asiento" is also the page EDITASIENTO opens for an entry without an invoice.
    registerPage<TFldAsiento>("TFldAsiento");
    registerPage<TFldApuntes>("TFldApuntes");
    registerPage<TFldSesion>("TFldSesion");
}

}  // namespace tallyra
