// The data services hand out effect operations, effects and remittances.
// The objects live in the portfolio library above the services; it registers
// its makers here so that the services (and the scripts that reach them) can
// make them without depending on it.
#include "core/errorblock.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

TContaServicios::FabricaEfectoOper gFabricaOper = nullptr;
TContaServicios::FabricaEfecto gFabricaEfecto = nullptr;
TContaServicios::FabricaRemesa gFabricaRemesa = nullptr;

[[noreturn]] void sinFabrica(const char* operacion) {
    ErrorInfo e;
    e.subSystem = "TALLYRA";
    e.description = "No hay objetos de cartera de efectos en este programa";
    e.operation = operacion;
    throw RuntimeError(std::move(e));
}

}  // namespace

void TContaServicios::SetFabricaEfectoOper(FabricaEfectoOper f) { gFabricaOper = f; }
void TContaServicios::SetFabricaEfecto(FabricaEfecto f) { gFabricaEfecto = f; }
void TContaServicios::SetFabricaRemesa(FabricaRemesa f) { gFabricaRemesa = f; }

std::shared_ptr<TEfectoOper> TContaServicios::NuevoEfectoOper() {
    if (!gFabricaOper) sinFabrica("NuevoEfectoOper");
    return gFabricaOper(*this);
}

std::shared_ptr<TEfecto> TContaServicios::CargaEfecto(std::int64_t apunte) {
    if (!gFabricaEfecto) sinFabrica("CargaEfecto");
    return gFabricaEfecto(*this, apunte);
}

std::shared_ptr<TRemesa> TContaServicios::CargaRemesa(std::int64_t remesa) {
    if (!gFabricaRemesa) sinFabrica("CargaRemesa");
    return gFabricaRemesa(*this, remesa);
}

}  // namespace tallyra
