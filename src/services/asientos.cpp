// The data services hand out journal entry objects. The object itself lives
// in the entries library above the services; it registers its maker here so
// that the services (and the scripts that reach them) can make entries
// without depending on it.
#include "core/errorblock.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

TContaServicios::FabricaAsiento gFabrica = nullptr;

std::shared_ptr<TAsientoContable> fabrica(TContaServicios& srv, std::optional<std::int64_t> asiento) {
    if (!gFabrica) {
        ErrorInfo e;
        e.subSystem = "TALLYRA";
        e.description = "No hay objetos de asiento contable en este programa";
        e.operation = asiento ? "CargaAsiento" : "NuevoAsiento";
        throw RuntimeError(std::move(e));
    }
    return gFabrica(srv, asiento);
}

}  // namespace

void TContaServicios::SetFabricaAsiento(FabricaAsiento f) { gFabrica = f; }

std::shared_ptr<TAsientoContable> TContaServicios::NuevoAsiento() { return fabrica(*this, std::nullopt); }

std::shared_ptr<TAsientoContable> TContaServicios::CargaAsiento(std::int64_t asiento) {
    return fabrica(*this, asiento);
}

}  // namespace tallyra
