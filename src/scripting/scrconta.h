// The data-services object as scripts see it: oConta in user processes and
// bank-rule scripts. Every public method and property of TContaServicios is
// a member of the script class TContaServicios (names without regard to
// case, optional arguments with the members' defaults, out-arguments written
// back when passed by reference), with its documentation for the routine
// help. Records reach scripts as record objects, data sets as data-set
// objects, lists of rows as arrays of arrays; the makers hand out entry,
// invoice and effect objects with their members (scrobjetos.h).
//
// What scripts never get: the company and general connections (answered as
// NIL), a connection of their own on a file, the rights and login data
// (neutral values, read-only), a login or a password check. A read-only user's
// script cannot write: every writing member answers the rights message and
// its failure value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "scripting/hostbinding.h"
#include "xbase/engine.h"

namespace tallyra {
class TContaServicios;
}

namespace tallyra::scripting {

class ScrConta : public HostObject {
public:
    explicit ScrConta(TContaServicios& srv);
    TContaServicios& srv() const { return *srv_; }
    // An object handed out by a maker: ended together with this one, so no
    // script object outlives the data services it works on.
    void handOut(const std::shared_ptr<HostObject>& o);

protected:
    void onEnd() override;

private:
    TContaServicios* srv_;
    std::vector<std::weak_ptr<HostObject>> handed_;
};

// The oConta of the run under way on these data services (null outside a
// ContaScope): the objects it hands out are ended with it.
ScrConta* activeConta(TContaServicios& srv);

// Registers the script classes of the data services and of the objects they
// hand out, and the entries, invoices and portfolio libraries' makers with
// the data services. Safe to call more than once.
void registerContaBindings();
// The script class of oConta (registered on first use).
const HostClass& contaClass();

// True (after telling the user "No tiene derechos suficientes para realizar
// esa acción" and keeping it in cErrorMsg) when the logged-in user may only
// read: the check every writing member makes first.
bool escrituraDenegada(TContaServicios& srv);

// oConta for the length of a run: declares the public variable OCONTA
// holding the data services; at the end the object (and every object it
// handed out) is ended and the variable released.
class ContaScope {
public:
    ContaScope(xbase::Engine& engine, TContaServicios& srv);
    ~ContaScope();
    ContaScope(const ContaScope&) = delete;
    ContaScope& operator=(const ContaScope&) = delete;
    Value value() const;

private:
    xbase::Engine& engine_;
    std::shared_ptr<ScrConta> conta_;
};

}  // namespace tallyra::scripting
