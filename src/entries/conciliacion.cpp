// The installed reconciliation assistant (see conciliacion.h).
#include "entries/conciliacion.h"

namespace tallyra {

namespace {
AsistenteConciliacion* gAsistente = nullptr;
}

AsistenteConciliacion* asistenteConciliacion() { return gAsistente; }

AsistenteConciliacion* setAsistenteConciliacion(AsistenteConciliacion* a) {
    AsistenteConciliacion* previo = gAsistente;
    gAsistente = a;
    return previo;
}

}  // namespace tallyra
