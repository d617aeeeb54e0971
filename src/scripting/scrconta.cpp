#include "scripting/scrconta.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "scripting/scrcontamiembros.h"
#include "scripting/scrconv.h"
#include "scripting/scrdataset.h"
#include "scripting/scrobjetos.h"
#include "services/contaservicios.h"
#include "shell/derechos.h"
#include "xbase/errors.h"
#include "xbase/nodes.h"

namespace tallyra::scripting {

// The object and the run it belongs to ----------------------------------------------------

namespace {
// The oConta of each data-services object while a run has it declared.
std::vector<std::pair<TContaServicios*, std::weak_ptr<ScrConta>>>& activos() {
    static std::vector<std::pair<TContaServicios*, std::weak_ptr<ScrConta>>> a;
    return a;
}
}  // namespace

ScrConta::ScrConta(TContaServicios& srv) : HostObject("TCONTASERVICIOS"), srv_(&srv) {}

void ScrConta::handOut(const std::shared_ptr<HostObject>& o) {
    // Forget the ones already gone, so a long loop of makers stays small.
    std::erase_if(handed_, [](const std::weak_ptr<HostObject>& w) { return w.expired(); });
    handed_.push_back(o);
}

void ScrConta::onEnd() {
    std::vector<std::weak_ptr<HostObject>> handed = std::move(handed_);
    for (auto& w : handed)
        if (auto o = w.lock()) o->End();
}

ScrConta* activeConta(TContaServicios& srv) {
    for (auto it = activos().rbegin(); it != activos().rend(); ++it)
        if (it->first == &srv)
            if (auto c = it->second.lock(); c && !c->ended()) return c.get();
    return nullptr;
}

bool escrituraDenegada(TContaServicios& srv) {
    if (!srv.lUserReadOnly()) return false;
    std::string msg = msgDerecho(Derecho::Escritura);
    srv.cErrorMsg = msg;
    interaction().stop(msg, "");
    return true;
}

ContaScope::ContaScope(xbase::Engine& engine, TContaServicios& srv)
    : engine_(engine), conta_(std::make_shared<ScrConta>(srv)) {
    registerContaBindings();
    activos().emplace_back(&srv, conta_);
    xbase::Binding& b = engine_.variables().declarePublic(engine_.symbol("OCONTA"));
    xbase::storageOf(b.value) = Value::object(conta_);
}

ContaScope::~ContaScope() {
    conta_->End();
    std::erase_if(activos(), [this](const auto& p) { return p.second.expired() || p.second.lock() == conta_; });
    engine_.variables().releasePublic(engine_.symbol("OCONTA"));
}

Value ContaScope::value() const { return Value::object(conta_); }

// The members, one file for each subject (scrconta*.cpp) ------------------------------------

void registerContaBindings() {
    static const bool done = [] {
        registraAsientoContable();
        registraFacturaContable();
        registraCartera();
        HostRegistry& reg = hostRegistry();
        registerObjectClasses(reg);
        miembros::Registro r(reg.defineFor<ScrConta>("TContaServicios"));
        miembros::datosEmpresa(r);
        miembros::empresas(r);
        miembros::numeracion(r);
        miembros::comprobaciones(r);
        miembros::consultas(r);
        miembros::saldos(r);
        miembros::listas(r);
        miembros::maestros(r);
        miembros::iva(r);
        miembros::criterioCaja(r);
        miembros::informes(r);
        miembros::modelos(r);
        miembros::objetos(r);
        miembros::cierre(r);
        miembros::activos(r);
        miembros::cartera(r);
        miembros::otrosProcesos(r);
        miembros::mensajes(r);
        return true;
    }();
    (void)done;
}

const HostClass& contaClass() {
    registerContaBindings();
    return *hostRegistry().find("TContaServicios");
}

}  // namespace tallyra::scripting
