// The objects the data services hand to scripts: journal entries
// (TAsientoContable), invoices (TFacturaContable), effect operations
// (TEfectoOper), effects (TEfecto) and remittances (TRemesa), each as a
// script object with the members of its class. The entry's lines are its own array (aApuntes) and
// its data set is live over that array (oDataset): a line a script adds
// either way is a line of the entry. Saving through an object refuses a
// read-only user as oConta's writing members do.
#pragma once

#include <functional>
#include <memory>

#include "core/value.h"
#include "framework/dataset.h"
#include "scripting/hostbinding.h"

namespace tallyra {
class TAsientoContable;
class TContaServicios;
class TEfecto;
class TEfectoOper;
class TFacturaContable;
class TRemesa;
}  // namespace tallyra

namespace tallyra::scripting {

class ScrAsiento : public HostObject {
public:
    explicit ScrAsiento(std::shared_ptr<TAsientoContable> a);
    TAsientoContable& obj() const { return *obj_; }
    const std::shared_ptr<TAsientoContable>& shared() const { return obj_; }

protected:
    void onEnd() override;

private:
    std::shared_ptr<TAsientoContable> obj_;
};

class ScrFactura : public HostObject {
public:
    explicit ScrFactura(std::shared_ptr<TFacturaContable> f);
    TFacturaContable& obj() const { return *obj_; }
    const std::shared_ptr<TFacturaContable>& shared() const { return obj_; }

protected:
    void onEnd() override;

private:
    std::shared_ptr<TFacturaContable> obj_;
};

class ScrEfectoOper : public HostObject {
public:
    explicit ScrEfectoOper(std::shared_ptr<TEfectoOper> o);
    TEfectoOper& obj() const { return *obj_; }

protected:
    void onEnd() override;

private:
    std::shared_ptr<TEfectoOper> obj_;
};

class ScrEfecto : public HostObject {
public:
    ScrEfecto(std::shared_ptr<TEfecto> e, TContaServicios& srv);
    TEfecto& obj() const { return *obj_; }
    TContaServicios& srv() const { return *srv_; }

protected:
    void onEnd() override;

private:
    std::shared_ptr<TEfecto> obj_;
    TContaServicios* srv_;
};

class ScrRemesa : public HostObject {
public:
    explicit ScrRemesa(std::shared_ptr<TRemesa> r);
    TRemesa& obj() const { return *obj_; }
    const std::shared_ptr<TRemesa>& shared() const { return obj_; }

protected:
    void onEnd() override;

private:
    std::shared_ptr<TRemesa> obj_;
};

// A data set of the program seen live by a script (the entry's lines): the
// navigation and field members of the data-set objects, working on the data
// set itself. `owner` keeps what holds the data set alive; `get` finds it
// at every use (null: the object holding it is gone).
class ScrLiveDataSet : public HostObject {
public:
    ScrLiveDataSet(std::shared_ptr<void> owner, std::function<DataSet*()> get);
    DataSet* ds() const { return get_ ? get_() : nullptr; }
    bool send(xbase::Engine& engine, const xbase::Symbol& message, xbase::Args& args, Value& result) override;
    bool assign(xbase::Engine& engine, const xbase::Symbol& member, const Value& value) override;

protected:
    void onEnd() override;

private:
    std::shared_ptr<void> owner_;
    std::function<DataSet*()> get_;
};

// Registers the five classes and the live data set.
void registerObjectClasses(HostRegistry& r);

// The script objects of the C++ ones (NIL for none).
Value asientoValue(std::shared_ptr<TAsientoContable> a);
Value facturaValue(std::shared_ptr<TFacturaContable> f);
Value efectoOperValue(std::shared_ptr<TEfectoOper> o);
Value efectoValue(std::shared_ptr<TEfecto> e, TContaServicios& srv);
Value remesaValue(std::shared_ptr<TRemesa> r);

}  // namespace tallyra::scripting
