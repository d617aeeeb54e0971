/*
 * Wraps the program's accounting objects as script host objects: entries, invoices, effect
 * operations, effects and remittances. It also adds a data set wrapper that stays bound to the
 * live lines of an entry or the items of a remittance. Each wrapper holds a shared_ptr to its C++
 * object and drops it in onEnd. The *Value functions build a wrapper and, when an oConta object is
 * active for the object's services, hand it over so it ends with oConta. registerObjectClasses
 * defines every class: properties bind script names to data members through the
 * textProp/numProp/intProp/logProp/dateProp/textsProp helpers, and methods are lambdas over the
 * wrapped object.
 */
#include "scripting/scrobjetos.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "portfolio/tremesa.h"
#include "scripting/scrconta.h"
#include "scripting/scrconv.h"
#include "scripting/scrdataset.h"
#include "services/contaservicios.h"
#include "xbase/errors.h"

namespace tallyra::scripting {

namespace {

// Members of plain C++ fields, read and written by scripts ----------------------------

std::string textOf(const Value& vr) {
    // Text passes through unchanged. A number that is not NaN is truncated toward zero into
    // integer text, so 12.7 gives "12" and -3.9 gives "-3". NIL, dates, logicals and NaN give an
    // empty string.
    const Value& v = vr.deref();
    if (v.isText()) return v.asText();
    if (v.isNumber() && !std::isnan(v.asNumber())) return std::to_string(static_cast<long long>(v.asNumber()));
    return {};
}

// With writable false the setter stays an empty std::function and only the getter is installed.
template <class W, class O>
void textProp(HostClassOf<W>& c, std::string_view n, std::string O::*m, bool writable = true) {
    std::function<void(W&, const Value&)> set;
    if (writable) set = [m](W& w, const Value& v) { w.obj().*m = textOf(v); };
    c.property(n, [m](W& w) { return Value::text(w.obj().*m); }, set);
}

template <class W, class O>
void numProp(HostClassOf<W>& c, std::string_view n, double O::*m) {
    // The setter stores whatever asNumber yields for the dereferenced value. It makes no type
    // check.
    c.property(
        n, [m](W& w) { return Value::number(w.obj().*m, 0, 2); },
        [m](W& w, const Value& v) { w.obj().*m = v.deref().asNumber(); });
}

template <class W, class O, class I>
void intProp(HostClassOf<W>& c, std::string_view n, I O::*m, bool writable = true) {
    std::function<void(W&, const Value&)> set;
    if (writable) set = [m](W& w, const Value& v) { w.obj().*m = static_cast<I>(v.deref().asInteger()); };
    c.property(n, [m](W& w) { return Value::integer(static_cast<std::int64_t>(w.obj().*m)); }, set);
}

template <class W, class O>
void logProp(HostClassOf<W>& c, std::string_view n, bool O::*m, bool writable = true) {
    std::function<void(W&, const Value&)> set;
    if (writable) set = [m](W& w, const Value& v) { w.obj().*m = v.deref().asLogical(); };
    c.property(n, [m](W& w) { return Value::logical(w.obj().*m); }, set);
}

template <class W, class O>
void dateProp(HostClassOf<W>& c, std::string_view n, std::int32_t O::*m) {
    c.property(
        n, [m](W& w) { return dateValue(w.obj().*m); },
        [m](W& w, const Value& v) {
            const Value& d = v.deref();
            // A date or a timestamp stores its day. Anything else, NIL included, stores kEmptyDay,
            // so assigning NIL clears the date.
            w.obj().*m = d.isDate() || d.isTimestamp() ? d.asDay() : kEmptyDay;
        });
}

template <class W, class O>
void textsProp(HostClassOf<W>& c, std::string_view n, std::vector<std::string> O::*m) {
    c.property(
        n, [m](W& w) { return textsValue(w.obj().*m); },
        [m](W& w, const Value& v) {
            // A value that is not an array empties the list. Each element goes through textOf, so
            // {"A", 5, NIL} is stored as "A", "5", "".
            std::vector<std::string> out;
            if (v.deref().isArray())
                for (const Value& e : v.deref().items()) out.push_back(textOf(e));
            w.obj().*m = std::move(out);
        });
}

// Objects made while oConta is declared are ended with it.
template <class T>
Value handOut(const std::shared_ptr<T>& o, TContaServicios& srv) {
    // Without an active ScrConta for these services, the object lives only as long as the script
    // holds references to it.
    if (ScrConta* c = activeConta(srv)) c->handOut(o);
    return Value::object(o);
}

}  // namespace

// The wrappers -----------------------------------------------------------------------------

// Ending a script object lets go of the C++ one (which the program may
// still hold: an effect operation's entry) without touching it.
ScrAsiento::ScrAsiento(std::shared_ptr<TAsientoContable> a) : HostObject("TASIENTOCONTABLE"), obj_(std::move(a)) {}
// reset drops only this wrapper's reference. The entry itself is untouched.
void ScrAsiento::onEnd() { obj_.reset(); }

ScrFactura::ScrFactura(std::shared_ptr<TFacturaContable> f) : HostObject("TFACTURACONTABLE"), obj_(std::move(f)) {}
void ScrFactura::onEnd() { obj_.reset(); }

ScrEfectoOper::ScrEfectoOper(std::shared_ptr<TEfectoOper> o) : HostObject("TEFECTOOPER"), obj_(std::move(o)) {}
void ScrEfectoOper::onEnd() { obj_.reset(); }

// This is the only wrapper that stores the services. Its write checks use srv() instead of asking
// the wrapped object.
ScrEfecto::ScrEfecto(std::shared_ptr<TEfecto> e, TContaServicios& srv)
    : HostObject("TEFECTO"), obj_(std::move(e)), srv_(&srv) {}
void ScrEfecto::onEnd() { obj_.reset(); }

ScrRemesa::ScrRemesa(std::shared_ptr<TRemesa> r) : HostObject("TREMESA"), obj_(std::move(r)) {}
void ScrRemesa::onEnd() { obj_.reset(); }

// owner_ keeps the entry or remittance alive while the wrapper is open. get_ looks the data set up
// again on each use, so a replaced data set is the one the script sees.
ScrLiveDataSet::ScrLiveDataSet(std::shared_ptr<void> owner, std::function<DataSet*()> get)
    : HostObject("TSCRDATASETVIVO"), owner_(std::move(owner)), get_(std::move(get)) {}

void ScrLiveDataSet::onEnd() {
    // Clears the lookup and releases the owner, so the entry or remittance can go even while
    // scripts still hold this object.
    get_ = nullptr;
    owner_.reset();
}

bool ScrLiveDataSet::send(xbase::Engine& e, const xbase::Symbol& m, xbase::Args& a, Value& r) {
    // Before normal dispatch, any message whose name is a field of the data set reads that field
    // of the current row. Positions start at 1, so FieldPos > 0 means the field exists. Field
    // names therefore take precedence over the class's methods.
    if (!ended())
        if (DataSet* d = ds(); d && d->FieldPos(m.name) > 0) {
            r = d->FieldGet(m.name);
            return true;
        }
    return HostObject::send(e, m, a, r);
}

bool ScrLiveDataSet::assign(xbase::Engine& e, const xbase::Symbol& m, const Value& v) {
    if (!ended())
        if (DataSet* d = ds(); d && d->FieldPos(m.name) > 0) {
            // Fails when FieldPut refuses the value. Outside Browse state it also fails when the
            // following Update fails. Either failure raises a bound error naming the field.
            if (!d->FieldPut(m.name, v.deref()) || (d->State() != DataSetState::Browse && !d->Update()))
                e.raise(xbase::baseError(gencode::Bound, xbase::subcode::BoundAccess, "FIELDPUT", {Value::text(m.name)}));
            return true;
        }
    return HostObject::assign(e, m, v);
}

Value asientoValue(std::shared_ptr<TAsientoContable> a) {
    // A null entry becomes NIL, which a script can test.
    if (!a) return Value();
    // The services are read before std::move(a) empties the pointer.
    TContaServicios& srv = a->Servicios();
    return handOut(std::make_shared<ScrAsiento>(std::move(a)), srv);
}

Value facturaValue(std::shared_ptr<TFacturaContable> f) {
    if (!f) return Value();
    TContaServicios& srv = f->Servicios();
    return handOut(std::make_shared<ScrFactura>(std::move(f)), srv);
}

Value efectoOperValue(std::shared_ptr<TEfectoOper> op) {
    if (!op) return Value();
    TContaServicios& srv = op->Servicios();
    return handOut(std::make_shared<ScrEfectoOper>(std::move(op)), srv);
}

// Effects do not supply their services here, so the caller passes them.
Value efectoValue(std::shared_ptr<TEfecto> e, TContaServicios& srv) {
    if (!e) return Value();
    return handOut(std::make_shared<ScrEfecto>(std::move(e), srv), srv);
}

Value remesaValue(std::shared_ptr<TRemesa> r) {
    if (!r) return Value();
    TContaServicios& srv = r->Servicios();
    return handOut(std::make_shared<ScrRemesa>(std::move(r)), srv);
}

namespace {

// The data set of the entry's lines, live while the entry lives.
Value lineasValue(const std::shared_ptr<TAsientoContable>& a) {
    // The owner is the strong pointer and the lookup uses a weak copy. Each lookup calls
    // GetDataset again, so after a SetDataset the wrapper follows the new set.
    std::weak_ptr<TAsientoContable> w = a;
    auto o = std::make_shared<ScrLiveDataSet>(a, [w]() -> DataSet* {
        auto e = w.lock();
        return e ? &e->GetDataset() : nullptr;
    });
    return handOut(o, a->Servicios());
}

// The lines an invoice generates, as the invoice object builds them, starting
// with the rows of the data set a script passed.
std::unique_ptr<DataSet> lineasFacturaDs(const Value& dadas) {
    // The set is new and typed with the invoice line structure. The rows of the given set's view
    // are copied in view order, from 0 to viewSize - 1.
    auto ds = std::make_unique<DataSet>("Lineas");
    ds->SetStructure(estructuraLineasFactura());
    ds->Open();
    auto given = dataSetOf(dadas);
    for (long i = 0; i < given->viewSize(); ++i) ds->AddRow(given->viewRow(i));
    return ds;
}

void registerAsiento(HostRegistry& r) {
    auto c = r.defineFor<ScrAsiento>("TAsientoContable");
    textsProp(c, "aEtiquet", &TAsientoContable::aEtiquet);
    textProp(c, "cDiario", &TAsientoContable::cDiario);
    dateProp(c, "dFecha", &TAsientoContable::dFecha);
    intProp(c, "nAsiento", &TAsientoContable::nAsiento);
    textProp(c, "cError", &TAsientoContable::cError);
    logProp(c, "lError", &TAsientoContable::lError);
    logProp(c, "lCheckReten", &TAsientoContable::lCheckReten);
    // The properties registered with false are read-only for scripts.
    logProp(c, "lIva", &TAsientoContable::lIva, false);
    intProp(c, "nEtiquet", &TAsientoContable::nEtiquet, false);
    logProp(c, "lRetencion", &TAsientoContable::lRetencion, false);
    logProp(c, "lOwnDataset", &TAsientoContable::lOwnDataset, false);
    logProp(c, "lReadOnly", &TAsientoContable::lReadOnly, false);
    // The lines: the entry's own array (AAdd on it adds a line).
    c.property(
        "aApuntes", [](ScrAsiento& o) { return o.obj().aApuntes; },
        [](ScrAsiento& o, const Value& v) {
            // A value that is not an array is ignored, and the old lines stay.
            if (!v.deref().isArray()) return;
            TAsientoContable& a = o.obj();
            a.aApuntes = v.deref();
            // When the entry has a data set, that same set is passed to SetDataset again after the
            // lines are replaced.
            if (a.oDataset()) a.SetDataset(a.oDataset());
        });
    c.property(
        "aPunteos",
        [](ScrAsiento& o) {
            std::vector<Value> ids;
            for (std::int64_t id : o.obj().aPunteos) ids.push_back(Value::integer(id));
            return Value::array(std::move(ids));
        },
        [](ScrAsiento& o, const Value& v) {
            // The old list is cleared first, so assigning a value that is not an array empties it.
            // Elements that are not numbers are skipped.
            o.obj().aPunteos.clear();
            if (v.deref().isArray())
                for (const Value& e : v.deref().items())
                    if (e.deref().isNumber()) o.obj().aPunteos.push_back(e.deref().asInteger());
        });
    // Each read builds a new live wrapper over the entry's lines, and hands it to oConta when one
    // is active.
    c.property("oDataset", [](ScrAsiento& o) { return lineasValue(o.shared()); });
    c.method("GetDataset", [](ScrAsiento& o, HostArgs&) { return lineasValue(o.shared()); });
    c.method("SetDataset", [](ScrAsiento& o, HostArgs&) {
        // Calls the no-argument SetDataset, then answers a live wrapper over the resulting lines.
        o.obj().SetDataset();
        return lineasValue(o.shared());
    });
    c.method("NuevoAsiento", [](ScrAsiento& o, HostArgs&) {
        o.obj().NuevoAsiento();
        return Value();
    });
    c.method("CargaAsiento", [](ScrAsiento& o, HostArgs& a) {
        o.obj().CargaAsiento(intArg(a, 0));
        return Value();
    }, {}, xbase::kDeletesBooks);
    c.method("GrabaAsiento", [](ScrAsiento& o, HostArgs& a) {
        // When writing is denied the method answers false without calling GrabaAsiento. Every
        // method flagged kWritesBooks here follows the same pattern.
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        // The first argument defaults to true when the script omits it.
        return Value::logical(o.obj().GrabaAsiento(logArg(a, 0, true)));
    }, {}, xbase::kWritesBooks);
    c.method("GrabaEtiquetas", [](ScrAsiento& o, HostArgs& a) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        return Value::logical(o.obj().GrabaEtiquetas(logArg(a, 0, true)));
    }, {}, xbase::kWritesBooks);
    c.method("ValidaAsiento", [](ScrAsiento& o, HostArgs& a) {
        std::string mensajes;
        bool ok = o.obj().ValidaAsiento(mensajes);
        // The validation messages go back through argument 0, which the script passes by
        // reference.
        a.setRef(0, Value::text(mensajes));
        return Value::logical(ok);
    });
    c.method("Puntea", [](ScrAsiento& o, HostArgs& a) {
        std::string cuenta = textArg(a, 0), error;
        // Arguments: 0 the account (by reference), 1 a number, 2 a text, 3 a date, 4 passed as
        // given, 5 a logical that defaults to false, and 6 the error text (by reference).
        bool ok = o.obj().Puntea(cuenta, numArg(a, 1), textArg(a, 2), dateArg(a, 3), a[4], logArg(a, 5, false), &error);
        // Only what this search found or has to say goes back: a script tries
        // several searches in a row and keeps the message of the one that spoke.
        if (ok) a.setRef(0, Value::text(cuenta));
        if (!error.empty()) a.setRef(6, Value::text(error));
        return Value::logical(ok);
    });
    c.method("NumLineas", [](ScrAsiento& o, HostArgs&) { return Value::integer(o.obj().NumLineas()); });
    // The clone is wrapped like any other entry, so it is also ended with oConta.
    c.method("Clone", [](ScrAsiento& o, HostArgs&) { return asientoValue(o.obj().Clone()); });
    c.method("ActualizaCuentas", [](ScrAsiento& o, HostArgs&) {
        o.obj().ActualizaCuentas();
        return Value();
    });
    c.method("New", [](ScrAsiento& o, HostArgs& a) {
        // With an argument, its integer goes to New. Without one, the no-argument overload runs.
        if (a.given(0)) o.obj().New(intArg(a, 0));
        else o.obj().New();
        return o.value();
    });
    c.method("Init", [](ScrAsiento& o, HostArgs&) {
        o.obj().Init();
        return Value();
    });
    c.method("End", [](ScrAsiento& o, HostArgs&) {
        // The C++ entry is ended first, while obj_ is still set. Ending the wrapper runs onEnd,
        // which resets obj_, so the reverse order would end an empty pointer.
        o.obj().End();
        o.End();
        return Value();
    });
    c.method("GrabarRetencion", [](ScrAsiento& o, HostArgs& a) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        std::string mensaje;
        bool ok = o.obj().GrabarRetencion(mensaje);
        a.setRef(0, Value::text(mensaje));
        return Value::logical(ok);
    }, {}, xbase::kWritesBooks);
    c.method("GrabarCriterioCaja", [](ScrAsiento& o, HostArgs&) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        return Value::logical(o.obj().GrabarCriterioCaja());
    }, {}, xbase::kWritesBooks);
    c.method("ShowError", [](ScrAsiento& o, HostArgs& a) {
        o.obj().ShowError(textArg(a, 0), textArg(a, 1));
        return Value();
    });
}

void registerFactura(HostRegistry& r) {
    auto c = r.defineFor<ScrFactura>("TFacturaContable");
    using F = DatosFactura;
    // These members belong to DatosFactura, and they are reached on the wrapped TFacturaContable
    // through member pointers.
    textsProp(c, "aEtiquet", &F::aEtiquet);
    // Each loop's initializer list needs pairs of one type, so every loop groups members with the
    // same type and the same helper.
    for (auto [n, m] : {std::pair{"cTipo", &F::cTipo}, {"cDocum", &F::cDocum}, {"cAbono", &F::cAbono},
                        {"cCtaSujeto", &F::cCtaSujeto}, {"cTrasCta1", &F::cTrasCta1}, {"cTrasCta2", &F::cTrasCta2},
                        {"cTrasCta3", &F::cTrasCta3}, {"cConcepto", &F::cConcepto}, {"cPagoDirect", &F::cPagoDirect},
                        {"cClaveOp", &F::cClaveOp}, {"cError", &F::cError}})
        textProp(c, n, m);
    for (auto [n, m] : {std::pair{"dFecha", &F::dFecha}, {"dFechaOp", &F::dFechaOp}, {"dVto1", &F::dVto1},
                        {"dVto2", &F::dVto2}, {"dVto3", &F::dVto3}})
        dateProp(c, n, m);
    for (auto [n, m] : {std::pair{"nSujeto", &F::nSujeto}, {"nCodIva1", &F::nCodIva1}, {"nCodIva2", &F::nCodIva2},
                        {"nCodIva3", &F::nCodIva3}, {"nFPagoID", &F::nFPagoID}, {"nTiqIni", &F::nTiqIni},
                        {"nTiqFin", &F::nTiqFin}, {"nAsiento", &F::nAsiento}})
        intProp(c, n, m);
    for (auto [n, m] : {std::pair{"nBase1", &F::nBase1}, {"nBase2", &F::nBase2}, {"nBase3", &F::nBase3},
                        {"nIva1", &F::nIva1}, {"nIva2", &F::nIva2}, {"nIva3", &F::nIva3}, {"nRec1", &F::nRec1},
                        {"nRec2", &F::nRec2}, {"nRec3", &F::nRec3}, {"nRetPor", &F::nRetPor},
                        {"nRetBase", &F::nRetBase}, {"nRetCuota", &F::nRetCuota}, {"nContado", &F::nContado},
                        {"nPago1", &F::nPago1}, {"nPago2", &F::nPago2}, {"nPago3", &F::nPago3},
                        {"nTrasImp1", &F::nTrasImp1}, {"nTrasImp2", &F::nTrasImp2}, {"nTrasImp3", &F::nTrasImp3}})
        numProp(c, n, m);
    for (auto [n, m] : {std::pair{"lSinAsiento", &F::lSinAsiento}, {"lError", &F::lError},
                        {"lPagoDirect", &F::lPagoDirect}, {"lCriterCaja", &F::lCriterCaja}})
        logProp(c, n, m);
    // Read-only logical members.
    for (auto [n, m] : {std::pair{"lReadOnly", &F::lReadOnly}, {"lPagoCCaja", &F::lPagoCCaja}, {"lAlta", &F::lAlta},
                        {"lRetencion", &F::lRetencion}})
        logProp(c, n, m, false);
    intProp(c, "nEtiquet", &F::nEtiquet, false);
    // Answers NIL when the invoice has no record set.
    c.property("oRS", [](ScrFactura& o) { return o.obj().oRS() ? dataSetValue(*o.obj().oRS()) : Value(); });

    c.method("NuevaFactura", [](ScrFactura& o, HostArgs&) {
        o.obj().NuevaFactura();
        return Value();
    });
    c.method("CargaFactura", [](ScrFactura& o, HostArgs& a) {
        // Argument 0 is the number; argument 1 defaults to false.
        return Value::logical(o.obj().CargaFactura(intArg(a, 0), logArg(a, 1, false)));
    }, {}, xbase::kDeletesBooks);
    c.method("GrabarFactura", [](ScrFactura& o, HostArgs& a) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        return Value::logical(o.obj().GrabarFactura(logArg(a, 0, true)));
    }, {}, xbase::kWritesBooks);
    c.method("ValidaFactura", [](ScrFactura& o, HostArgs& a) {
        std::string mensajes;
        bool ok = o.obj().ValidaFactura(mensajes);
        a.setRef(0, Value::text(mensajes));
        return Value::logical(ok);
    });
    // Here the invoice's data set is a method, not a property as it is on the entry.
    c.method("oDataset", [](ScrFactura& o, HostArgs&) { return dataSetValue(o.obj().oDataset()); });
    c.method("New", [](ScrFactura& o, HostArgs& a) {
        // With an argument, New gets its integer and argument 1, which defaults to false. Without
        // one, the no-argument overload runs.
        if (a.given(0)) o.obj().New(intArg(a, 0), logArg(a, 1, false));
        else o.obj().New();
        return o.value();
    });
    c.method("Init", [](ScrFactura& o, HostArgs&) {
        o.obj().Init();
        return Value();
    });
    c.method("End", [](ScrFactura& o, HostArgs&) {
        o.obj().End();
        o.End();
        return Value();
    });
    // The steps that build the generated lines append them to a data set
    // (a new one when the variable passed by reference holds none).
    using Paso = void (TFacturaContable::*)(DataSet&);
    for (auto [n, paso] : {std::pair<const char*, Paso>{"GrabarBases", &TFacturaContable::GrabarBases},
                           {"GrabarPagos", &TFacturaContable::GrabarPagos},
                           {"GrabarIvas", &TFacturaContable::GrabarIvas},
                           {"GrabarRetApu", &TFacturaContable::GrabarRetApu}})
        c.method(n, [paso = paso](ScrFactura& o, HostArgs& a) {
            auto ds = lineasFacturaDs(a[0]);
            (o.obj().*paso)(*ds);
            dataSetOut(a, 0, *ds);
            return Value::logical(true);
        });
    c.method("CheckCuentas", [](ScrFactura& o, HostArgs& a) {
        // The check runs on a copy, and nothing is written back into argument 0.
        auto ds = lineasFacturaDs(a[0]);
        o.obj().CheckCuentas(*ds);
        return Value::logical(true);
    });
    c.method("GrabarAsiento", [](ScrFactura& o, HostArgs&) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        // Once writing is allowed the method answers true; the call itself returns nothing to
        // report.
        o.obj().GrabarAsiento();
        return Value::logical(true);
    }, {}, xbase::kWritesBooks);
    c.method("GrabarRetencion", [](ScrFactura& o, HostArgs&) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        o.obj().GrabarRetencion();
        return Value::logical(true);
    }, {}, xbase::kWritesBooks);
    c.method("GrabaEtiquetas", [](ScrFactura& o, HostArgs& a) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        return Value::logical(o.obj().GrabaEtiquetas(logArg(a, 0, true)));
    }, {}, xbase::kWritesBooks);
    c.method("ShowError", [](ScrFactura& o, HostArgs& a) {
        o.obj().ShowError(textArg(a, 0), textArg(a, 1));
        return Value();
    });
}

void registerEfectoOper(HostRegistry& r) {
    auto c = r.defineFor<ScrEfectoOper>("TEfectoOper");
    // Unlike the plain fields, these setters go through the object's Set* methods.
    c.property(
        "nTipo", [](ScrEfectoOper& o) { return Value::integer(o.obj().nTipo()); },
        [](ScrEfectoOper& o, const Value& v) { o.obj().SetTipo(static_cast<int>(v.deref().asInteger())); });
    // Each read wraps the operation's entry anew. It answers NIL when there is none.
    c.property("oAsiento", [](ScrEfectoOper& o) { return asientoValue(o.obj().oAsiento()); });
    c.property(
        "nApunte", [](ScrEfectoOper& o) { return Value::integer(o.obj().nApunte()); },
        [](ScrEfectoOper& o, const Value& v) { o.obj().SetApunte(v.deref().asInteger()); });
    c.property(
        "nEstadoNew", [](ScrEfectoOper& o) { return Value::integer(o.obj().nEstadoNew()); },
        [](ScrEfectoOper& o, const Value& v) { o.obj().SetEstadoNew(static_cast<int>(v.deref().asInteger())); });
    c.property(
        "nEstadoOld", [](ScrEfectoOper& o) { return Value::integer(o.obj().nEstadoOld()); },
        [](ScrEfectoOper& o, const Value& v) { o.obj().SetEstadoOld(static_cast<int>(v.deref().asInteger())); });
    c.property(
        "nBancoID", [](ScrEfectoOper& o) { return Value::integer(o.obj().nBancoID()); },
        [](ScrEfectoOper& o, const Value& v) { o.obj().SetBanco(v.deref().asInteger()); });
    for (auto [n, m] : {std::pair{"cDiario", &TEfectoOper::cDiario}, {"cApuDescrip", &TEfectoOper::cApuDescrip},
                        {"cApuCuenta", &TEfectoOper::cApuCuenta}, {"cApuTipo", &TEfectoOper::cApuTipo},
                        {"cBcoCuenta", &TEfectoOper::cBcoCuenta}, {"cBcoCCC", &TEfectoOper::cBcoCCC},
                        {"cLastCuenta", &TEfectoOper::cLastCuenta}, {"cError", &TEfectoOper::cError}})
        textProp(c, n, m);
    c.property("cCtaDeudDto", [](ScrEfectoOper& o) { return Value::text(o.obj().cCtaDeudDto()); });
    dateProp(c, "dFechaApu", &TEfectoOper::dFechaApu);
    dateProp(c, "dFechaPago", &TEfectoOper::dFechaPago);
    intProp(c, "nEfecto", &TEfectoOper::nEfecto);
    c.property("nAsiento", [](ScrEfectoOper& o) { return Value::integer(o.obj().nAsiento()); });
    intProp(c, "nAsientoGen", &TEfectoOper::nAsientoGen);
    numProp(c, "nApuImporte", &TEfectoOper::nApuImporte);
    intProp(c, "nFPagoID", &TEfectoOper::nFPagoID);
    logProp(c, "lConDetalle", &TEfectoOper::lConDetalle);
    logProp(c, "lEsEfecto", &TEfectoOper::lEsEfecto);
    logProp(c, "lEsEfGirado", &TEfectoOper::lEsEfGirado);

    // Answers the same object without changing anything.
    c.method("New", [](ScrEfectoOper& o, HostArgs&) { return o.value(); });
    c.method("End", [](ScrEfectoOper& o, HostArgs&) {
        // Ends only the wrapper. The C++ operation's own End is not called.
        o.End();
        return Value();
    });
    c.method("NuevoEfecto", [](ScrEfectoOper& o, HostArgs&) {
        o.obj().NuevoEfecto();
        return Value();
    });
    c.method("GrabaEfecto", [](ScrEfectoOper& o, HostArgs& a) {
        if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
        return Value::logical(o.obj().GrabaEfecto(logArg(a, 0, true)));
    }, {}, xbase::kWritesBooks);
    c.method("ValidaEfecto", [](ScrEfectoOper& o, HostArgs&) { return Value::logical(o.obj().ValidaEfecto()); });
    c.method("MezClaCuenta", [](ScrEfectoOper& o, HostArgs& a) {
        // May create the sub-account.
        if (escrituraDenegada(o.obj().Servicios())) return Value::text("");
        return Value::text(o.obj().MezClaCuenta(textArg(a, 0), textArg(a, 1)));
    });
    c.method("IsError", [](ScrEfectoOper& o, HostArgs&) { return Value::logical(o.obj().IsError()); });
    c.method("ShowError", [](ScrEfectoOper& o, HostArgs& a) {
        o.obj().ShowError(textArg(a, 0));
        return Value();
    });
}

void registerEfecto(HostRegistry& r) {
    auto c = r.defineFor<ScrEfecto>("TEfecto");
    c.property(
        "nApunte", [](ScrEfecto& o) { return Value::integer(o.obj().nApunte()); },
        [](ScrEfecto& o, const Value& v) { o.obj().SetApunte(v.deref().asInteger()); });
    c.property("oOpers", [](ScrEfecto& o) {
        DataSet* ds = o.obj().oOpers();
        return ds ? dataSetValue(*ds) : Value();
    });
    // These texts are read-only. cError, registered next, stays writable.
    for (auto [n, m] : {std::pair{"cCuenta", &TEfecto::cCuenta}, {"cNombre", &TEfecto::cNombre},
                        {"cFPagoDes", &TEfecto::cFPagoDes}, {"cEstadoDes", &TEfecto::cEstadoDes}})
        textProp(c, n, m, false);
    textProp(c, "cError", &TEfecto::cError);
    for (auto [n, m] : {std::pair{"dFechaOp", &TEfecto::dFechaOp}, {"dFechaVencim", &TEfecto::dFechaVencim},
                        {"dFechaPago", &TEfecto::dFechaPago}})
        c.property(n, [m = m](ScrEfecto& o) { return dateValue(o.obj().*m); });
    intProp(c, "nTipo", &TEfecto::nTipo, false);
    intProp(c, "nAsiento", &TEfecto::nAsiento, false);
    intProp(c, "nFPagoID", &TEfecto::nFPagoID, false);
    intProp(c, "nEstadoID", &TEfecto::nEstadoID, false);
    c.property("nImporte", [](ScrEfecto& o) { return Value::number(o.obj().nImporte, 0, 2); });
    logProp(c, "lRetenido", &TEfecto::lRetenido, false);

    c.method("OOpers", [](ScrEfecto& o, HostArgs& a) {
        DataSet* ds = o.obj().oOpers(logArg(a, 0, false));
        return ds ? dataSetValue(*ds) : Value();
    });
    c.method("NuevoEstado", [](ScrEfecto& o, HostArgs& a) {
        if (escrituraDenegada(o.srv())) return Value::logical(false);
        std::optional<std::int32_t> fecha;
        // An omitted date stays nullopt, not a date value.
        if (a.given(2)) fecha = dateArg(a, 2);
        // An omitted bank becomes an empty text; argument 4 defaults to true.
        Value banco = a.given(3) ? a[3] : Value::text("");
        return Value::logical(o.obj().NuevoEstado(static_cast<int>(intArg(a, 0)), static_cast<int>(intArg(a, 1)),
                                                  fecha, banco, logArg(a, 4, true)));
    }, {}, xbase::kWritesBooks);
    c.method("BorraUltimoEstado", [](ScrEfecto& o, HostArgs& a) {
        if (escrituraDenegada(o.srv())) return Value::logical(false);
        return Value::logical(o.obj().BorraUltimoEstado(logArg(a, 0, true)));
    }, {}, xbase::kDeletesBooks);
    c.method("AnteriorEstado", [](ScrEfecto& o, HostArgs&) { return Value::integer(o.obj().AnteriorEstado()); });
    c.method("IsError", [](ScrEfecto& o, HostArgs&) { return Value::logical(o.obj().IsError()); });
    c.method("ShowError", [](ScrEfecto& o, HostArgs& a) {
        o.obj().ShowError(textArg(a, 0));
        return Value();
    });
    c.method("End", [](ScrEfecto& o, HostArgs&) {
        o.End();
        return Value();
    });
}

// The items of the remittance, live while it lives: the flags a script puts
// are the ones the steps read.
Value efectosValue(const std::shared_ptr<TRemesa>& r, bool recarga) {
    // This first call loads the items, reloading them when recarga is true. Without a set the
    // answer is NIL. Later lookups call oEfectos() without arguments.
    if (!r->oEfectos(recarga)) return Value();
    std::weak_ptr<TRemesa> w = r;
    auto o = std::make_shared<ScrLiveDataSet>(r, [w]() -> DataSet* {
        auto e = w.lock();
        return e ? e->oEfectos() : nullptr;
    });
    return handOut(o, r->Servicios());
}

// A date argument; none (NIL) is today, as every step's default.
std::optional<std::int32_t> fechaArg(const HostArgs& a, int i) {
    if (!a.given(i)) return std::nullopt;
    return dateArg(a, i);
}

void registerRemesa(HostRegistry& r) {
    auto c = r.defineFor<ScrRemesa>("TRemesa");
    // A method, so that reading the items runs as the program's own read
    // (a property read by a script sees no company connection).
    c.method("oEfectos", [](ScrRemesa& o, HostArgs& a) { return efectosValue(o.shared(), logArg(a, 0, false)); });
    textProp(c, "cObserv", &TRemesa::cObserv);
    dateProp(c, "dFecha", &TRemesa::dFecha);
    intProp(c, "nBancoID", &TRemesa::nBancoID);
    c.property(
        "nRemesaID", [](ScrRemesa& o) { return Value::integer(o.obj().nRemesaID()); },
        [](ScrRemesa& o, const Value& v) { o.obj().SetRemesaID(v.deref().asInteger()); });
    c.property("nEstado", [](ScrRemesa& o) { return Value::integer(o.obj().nEstado()); });
    c.property("nTipo", [](ScrRemesa& o) { return Value::integer(o.obj().nTipo()); });
    // A fixed list with four elements; the third is itself a two-text array.
    c.property("aEstados", [](ScrRemesa&) {
        return Value::array({Value::text("Creada"), Value::text("Enviada"),
                             Value::array({Value::text("Cobrada"), Value::text("Pagada")}), Value::text("Vencida")});
    });
    c.property("aOpers", [](ScrRemesa& o) { return textsValue(o.obj().aOpers()); });
    c.property("nOperacion", [](ScrRemesa& o) { return Value::integer(o.obj().nOperacion()); });
    c.property("dFecEnviada", [](ScrRemesa& o) { return dateValue(o.obj().dFecEnviada()); });
    c.property("dFecCobrada", [](ScrRemesa& o) { return dateValue(o.obj().dFecCobrada()); });
    c.property("dFecVencida", [](ScrRemesa& o) { return dateValue(o.obj().dFecVencida()); });
    c.property("nAsiEnviada", [](ScrRemesa& o) { return Value::integer(o.obj().nAsiEnviada()); });
    c.property("nAsiCobrada", [](ScrRemesa& o) { return Value::integer(o.obj().nAsiCobrada()); });
    c.property("nAsiVencida", [](ScrRemesa& o) { return Value::integer(o.obj().nAsiVencida()); });
    c.property("cCtaServBco", [](ScrRemesa& o) { return Value::text(o.obj().cCtaServBco()); });
    c.property("cCtaIntDto", [](ScrRemesa& o) { return Value::text(o.obj().cCtaIntDto()); });
    c.property("cCtaDeudDto", [](ScrRemesa& o) { return Value::text(o.obj().cCtaDeudDto()); });
    c.property("nIvaSopBco", [](ScrRemesa& o) { return Value::integer(o.obj().nIvaSopBco()); });
    intProp(c, "nTerceroBco", &TRemesa::nTerceroBco);
    textProp(c, "cError", &TRemesa::cError);
    textProp(c, "cFacturaBco", &TRemesa::cFacturaBco);
    numProp(c, "nImpServBco", &TRemesa::nImpServBco);

    c.method("New", [](ScrRemesa& o, HostArgs& a) {
        // An optional argument sets the remittance id before the object is answered.
        if (a.given(0)) o.obj().SetRemesaID(intArg(a, 0));
        return o.value();
    });
    c.method("End", [](ScrRemesa& o, HostArgs&) {
        o.obj().End();
        o.End();
        return Value();
    });
    c.method("Estado", [](ScrRemesa& o, HostArgs& a) {
        std::optional<int> n;
        // An omitted state number stays nullopt; argument 1 defaults to true.
        if (a.given(0)) n = static_cast<int>(intArg(a, 0));
        return Value::text(o.obj().Estado(n, logArg(a, 1, true)));
    });
    c.method("Historia", [](ScrRemesa& o, HostArgs&) { return Value::text(o.obj().Historia()); });
    c.method("Operacion", [](ScrRemesa& o, HostArgs& a) {
        std::optional<int> n;
        if (a.given(0)) n = static_cast<int>(intArg(a, 0));
        return Value::text(o.obj().Operacion(n));
    });
    c.method("Validar", [](ScrRemesa& o, HostArgs&) { return Value::logical(o.obj().Validar()); });
    // The members that write to the books refuse a read-only user.
    using Paso = std::function<bool(TRemesa&, HostArgs&)>;
    // Wraps a step in a method that answers false without running it when writing is denied.
    // Otherwise it answers the step's result. Steps carry kWritesBooks unless flags says
    // otherwise.
    auto escribe = [&c](std::string_view n, Paso f, unsigned flags = xbase::kWritesBooks) {
        c.method(
            n,
            [f](ScrRemesa& o, HostArgs& a) {
                if (escrituraDenegada(o.obj().Servicios())) return Value::logical(false);
                return Value::logical(f(o.obj(), a));
            },
            {}, flags);
    };
    // Deleting carries both the delete flag and the write flag.
    escribe("Suprimir", [](TRemesa& t, HostArgs&) { return t.Suprimir(); }, xbase::kDeletesBooks | xbase::kWritesBooks);
    escribe("Grabar", [](TRemesa& t, HostArgs&) { return t.Grabar(); });
    escribe("Enviar", [](TRemesa& t, HostArgs& a) { return t.Enviar(fechaArg(a, 0)); });
    escribe("CobrarGestionCobro", [](TRemesa& t, HostArgs& a) {
        return t.CobrarGestionCobro(fechaArg(a, 0), numArg(a, 1), textArg(a, 2));
    });
    escribe("CobrarGestionDto", [](TRemesa& t, HostArgs& a) {
        return t.CobrarGestionDto(fechaArg(a, 0), numArg(a, 1), numArg(a, 2), numArg(a, 3));
    });
    escribe("Pagar", [](TRemesa& t, HostArgs& a) { return t.Pagar(fechaArg(a, 0), numArg(a, 1), textArg(a, 2)); });
    escribe("PagarConfirming", [](TRemesa& t, HostArgs& a) { return t.PagarConfirming(fechaArg(a, 0), numArg(a, 1)); });
    escribe("PagarRecibos", [](TRemesa& t, HostArgs& a) { return t.PagarRecibos(fechaArg(a, 0), numArg(a, 1)); });
    escribe("PagarTransfer", [](TRemesa& t, HostArgs& a) { return t.PagarTransfer(fechaArg(a, 0), numArg(a, 1)); });
    escribe("VencerGestionCobro", [](TRemesa& t, HostArgs& a) { return t.VencerGestionCobro(fechaArg(a, 0)); });
    escribe("VencerGestionDto", [](TRemesa& t, HostArgs& a) {
        return t.VencerGestionDto(fechaArg(a, 0), numArg(a, 1));
    });
    escribe("VencerPagos", [](TRemesa& t, HostArgs& a) { return t.VencerPagos(fechaArg(a, 0)); });
    c.method(
        "ExportGestionCobro",
        [](ScrRemesa& o, HostArgs&) {
            // Takes no file name. It only carries the kWritesFiles flag and answers NIL.
            o.obj().ExportGestionCobro();
            return Value();
        },
        {}, xbase::kWritesFiles);
    // Writing the file asks what the script may write, as the run-time
    // file functions do.
    c.method("ExportTransfer", [](ScrRemesa& o, HostArgs& a) {
        const std::string fichero = textArg(a, 0);
        xbase::Engine& e = a.engine();
        // Refused when the engine denies kWritesFiles. It is also refused when a fileAccessCheck
        // is installed and turns down writing (true) to this path. A refused export stores the
        // message in cError and answers false without writing.
        if ((e.deniedFlags() & xbase::kWritesFiles) != 0 || (e.fileAccessCheck && !e.fileAccessCheck(fichero, true))) {
            o.obj().cError = "No se permite escribir el fichero " + fichero;
            return Value::logical(false);
        }
        return Value::logical(o.obj().ExportTransfer(fichero, fechaArg(a, 1), logArg(a, 2, false)));
    });
    c.method("PrintTransfer", [](ScrRemesa& o, HostArgs& a) {
        o.obj().PrintTransfer(fechaArg(a, 0));
        return Value();
    });
    c.method("IsError", [](ScrRemesa& o, HostArgs&) { return Value::logical(o.obj().IsError()); });
    c.method("ShowError", [](ScrRemesa& o, HostArgs& a) {
        o.obj().ShowError(textArg(a, 0));
        return Value();
    });
}

Value boundError(xbase::Engine& e, const char* op, const Value& arg) {
    // Raises a Bound/BoundAccess error for the operation, with one argument, and answers what
    // raise returns.
    return e.raise(xbase::baseError(gencode::Bound, xbase::subcode::BoundAccess, op, {arg}));
}

void registerLiveDataSet(HostRegistry& r) {
    auto c = r.defineFor<ScrLiveDataSet>("TScrDataSetVivo");
    // Every member needs the data set; a gone one is an ended object.
    auto m = [&c](std::string_view n, std::function<Value(DataSet&, HostArgs&)> f) {
        c.method(n, [f](ScrLiveDataSet& o, HostArgs& a) -> Value {
            DataSet* ds = o.ds();
            if (!ds) {
                o.End();
                return boundError(a.engine(), "DATASET", Value());
            }
            return f(*ds, a);
        });
    };
    m("GoTop", [](DataSet& d, HostArgs&) { return Value::logical(d.GoTop()); });
    m("GoBottom", [](DataSet& d, HostArgs&) { return Value::logical(d.GoBottom()); });
    m("GoTo", [](DataSet& d, HostArgs& a) { return Value::logical(d.GoTo(static_cast<long>(intArg(a, 0)))); });
    // Skip moves one row when no count is given.
    m("Skip", [](DataSet& d, HostArgs& a) { return Value::integer(d.Skip(static_cast<long>(intArg(a, 0, 1)))); });
    m("Eof", [](DataSet& d, HostArgs&) { return Value::logical(d.Eof()); });
    m("Bof", [](DataSet& d, HostArgs&) { return Value::logical(d.Bof()); });
    m("RecNo", [](DataSet& d, HostArgs&) { return Value::integer(d.RecNo()); });
    m("RecCount", [](DataSet& d, HostArgs&) { return Value::integer(d.RecCount()); });
    // Answers the same count as RecCount.
    m("LastRec", [](DataSet& d, HostArgs&) { return Value::integer(d.RecCount()); });
    m("FCount", [](DataSet& d, HostArgs&) { return Value::integer(d.FCount()); });
    m("FieldName", [](DataSet& d, HostArgs& a) { return Value::text(d.FieldName(static_cast<int>(intArg(a, 0)))); });
    m("FieldPos", [](DataSet& d, HostArgs& a) { return Value::integer(d.FieldPos(textArg(a, 0))); });
    m("FieldGet", [](DataSet& d, HostArgs& a) {
        // A text argument selects the field by name, any other by its position, counted from 1 as
        // in GetRecord.
        return a[0].isText() ? d.FieldGet(a[0].asText()) : d.FieldGet(static_cast<int>(intArg(a, 0)));
    });
    m("FieldPut", [](DataSet& d, HostArgs& a) -> Value {
        bool ok = a[0].isText() ? d.FieldPut(a[0].asText(), a[1]) : d.FieldPut(static_cast<int>(intArg(a, 0)), a[1]);
        if (!ok) return boundError(a.engine(), "FIELDPUT", a[0]);
        // Outside Browse the row is saved with Update, and its result is not checked here. The
        // method answers the value that was put.
        if (d.State() != DataSetState::Browse) d.Update();
        return a[1];
    });
    // && stops early, so Update runs only when Append succeeds, and both must succeed for true.
    m("Append", [](DataSet& d, HostArgs&) { return Value::logical(d.Append() && d.Update()); });
    m("Delete", [](DataSet& d, HostArgs&) { return Value::logical(d.Delete()); });
    m("GetRecord", [](DataSet& d, HostArgs&) -> Value {
        std::vector<std::string> names;
        std::vector<Value> values;
        // Fields are numbered from 1 to FCount, in the data set's order.
        for (int i = 1; i <= d.FCount(); ++i) {
            names.push_back(d.FieldName(i));
            values.push_back(d.FieldGet(i));
        }
        // The record is built from the names and values read at this moment.
        return Value::object(std::make_shared<ScrRecord>(std::move(names), std::move(values)));
    });
}

}  // namespace

// Defines all six script classes on r.
void registerObjectClasses(HostRegistry& r) {
    registerAsiento(r);
    registerFactura(r);
    registerEfectoOper(r);
    registerEfecto(r);
    registerRemesa(r);
    registerLiveDataSet(r);
}

}  // namespace tallyra::scripting
