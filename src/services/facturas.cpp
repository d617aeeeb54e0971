// The data services hand out invoice objects. The object itself lives in the
// invoices library above the services; it registers its maker here so that
// the services (and the scripts that reach them) can make invoices without
// depending on it.
#include "services/contaservicios.h"

namespace tallyra {

namespace {

TContaServicios::FabricaFactura gFabrica = nullptr;

std::shared_ptr<TFacturaContable> fabrica(TContaServicios& srv, std::optional<std::int64_t> asiento, bool quiet) {
    if (!gFabrica) {
        ErrorInfo e;
        e.subSystem = "TALLYRA";
        e.description = "No hay objetos de factura en este programa";
        e.operation = asiento ? "CargaFactura" : "NuevaFactura";
        throw RuntimeError(std::move(e));
    }
    return gFabrica(srv, asiento, quiet);
}

}  // namespace

void TContaServicios::SetFabricaFactura(FabricaFactura f) { gFabrica = f; }

std::shared_ptr<TFacturaContable> TContaServicios::NuevaFactura() { return fabrica(*this, std::nullopt, false); }

std::shared_ptr<TFacturaContable> TContaServicios::CargaFactura(std::int64_t asiento, bool quiet) {
    return fabrica(*this, asiento, quiet);
}

}  // namespace tallyra
