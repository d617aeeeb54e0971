/*
 * Lets scripts reach C++ objects through a registry of named classes. Each HostClass maps
 * upper-case member names to getters, setters and methods and falls back to its parent, and the
 * single HostRegistry, made on first use with the data set classes, finds classes by name. A
 * HostObject answers the engine's send and assign by looking up its class, running the member
 * inside a CallScope and turning C++ exceptions into errors raised through the engine, while break
 * signals pass through. Once End has run, every member except CLASSNAME raises an error.
 */
#include "scripting/hostbinding.h"

#include "core/errorblock.h"
#include "core/text.h"
#include "scripting/scrdataset.h"
#include "services/scriptcontext.h"
#include "xbase/classes.h"
#include "xbase/errors.h"

namespace tallyra::scripting {

namespace {

// Counts member calls in progress on this thread; nested calls add up, so calledFromScript stays
// true until the outermost one returns.
thread_local int servingScript = 0;

class CallScope {
public:
    // The guard returned by callGuard, if one is set, lives as long as the scope.
    CallScope() : guard_(hostRegistry().callGuard ? hostRegistry().callGuard() : nullptr) { ++servingScript; }
    ~CallScope() { --servingScript; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    std::shared_ptr<void> guard_;
};

ErrorInfo endedError(const HostObject& o, const std::string& message) {
    ErrorInfo e = xbase::baseError(gencode::NoMethod, xbase::subcode::NoMethod, message, {}, false);
    e.description = ansi(u8"Objeto finalizado");
    e.args = {Value::text(o.className())};
    return e;
}

ErrorInfo hostError(const HostObject& o, const std::string& message, const char* what) {
    ErrorInfo e;
    e.genCode = gencode::Unsupported;
    e.subSystem = o.className();
    e.severity = ErrorSeverity::Error;
    // An exception with an empty message still gets a description.
    e.description = what && *what ? what : "Error";
    e.operation = message;
    return e;
}

// A member the script's profile does not allow (a bank rule deleting a company).
ErrorInfo deniedError(const HostObject& o, const std::string& message) {
    ErrorInfo e = xbase::baseError(gencode::ReadOnly, xbase::subcode::NoMethod, message, {Value::text(o.className())}, false);
    e.description = ansi(u8"Operación no permitida en este script");
    return e;
}

}  // namespace

bool calledFromScript() { return servingScript > 0; }

HostObject* hostPartOf(const Value& v) {
    Object* o = v.deref().asObject();
    if (auto* h = dynamic_cast<HostObject*>(o)) return h;
    // A script class object is searched through its native part, recursively.
    if (auto* c = dynamic_cast<xbase::ClassObject*>(o)) return hostPartOf(c->native());
    return nullptr;
}

HostClass& HostClass::property(std::string_view name, HostGetter get, HostSetter set, MemberDoc doc) {
    // Stored under the upper-case name while keeping the given spelling, and defining the same
    // name again replaces the entry.
    properties_[upperAscii(name)] = {std::move(get), std::move(set), std::string(name), std::move(doc)};
    return *this;
}

HostClass& HostClass::method(std::string_view name, HostMethod m, MemberDoc doc, unsigned flags) {
    methods_[upperAscii(name)] = {std::move(m), std::string(name), std::move(doc), flags};
    return *this;
}

const HostClass::Property* HostClass::findProperty(const std::string& n) const {
    auto it = properties_.find(n);
    if (it != properties_.end()) return &it->second;
    // The name must already be upper case; a miss goes on to the parent, so a subclass member
    // hides the parent's.
    return parent_ ? parent_->findProperty(n) : nullptr;
}

const HostClass::Method* HostClass::findMethod(const std::string& n) const {
    auto it = methods_.find(n);
    if (it != methods_.end()) return &it->second;
    return parent_ ? parent_->findMethod(n) : nullptr;
}

HostClass& HostRegistry::define(std::string_view name, std::string_view parent) {
    std::string n = upperAscii(name);
    auto it = classes_.find(n);
    // An existing class is returned as it is, and the parent given now is ignored.
    if (it != classes_.end()) return *it->second;
    // An unknown parent name leaves the class without a parent.
    const HostClass* p = parent.empty() ? nullptr : find(parent);
    auto c = std::make_unique<HostClass>(n, p);
    HostClass& ref = *c;
    classes_.emplace(n, std::move(c));
    return ref;
}

const HostClass* HostRegistry::find(std::string_view name) const {
    auto it = classes_.find(upperAscii(name));
    return it == classes_.end() ? nullptr : it->second.get();
}

HostRegistry& hostRegistry() {
    // Made once, on the first call, and never freed; the data set classes are registered before
    // any lookup can run.
    static HostRegistry* r = [] {
        auto* reg = new HostRegistry;
        registerDataSetClasses(*reg);
        return reg;
    }();
    return *r;
}

HostObject::HostObject(std::string className) : class_(upperAscii(className)) {}

void HostObject::End() {
    if (ended_) return;
    ended_ = true;
    onEnd();
}

bool HostObject::send(xbase::Engine& e, const xbase::Symbol& m, xbase::Args& a, Value& r) {
    const std::string& n = m.name;
    // Answered before the ended check, so an ended object still gives its class name.
    if (n == "CLASSNAME") {
        r = Value::text(class_);
        return true;
    }
    if (ended_) {
        r = e.raise(endedError(*this, n));
        return true;
    }
    const HostClass* c = hostRegistry().find(class_);
    const HostClass::Method* method = c ? c->findMethod(n) : nullptr;
    // A property is looked for only when no method has that name.
    const HostClass::Property* prop = c && !method ? c->findProperty(n) : nullptr;
    if (!method && !(prop && prop->get)) {
        // END is handled here only when no method or readable property of the class has that name.
        if (n == "END") {
            End();
            r = Value();
            return true;
        }
        return false;
    }
    if (method && (method->flags & e.deniedFlags())) {
        r = e.raise(deniedError(*this, n));
        return true;
    }
    // Keeps the object alive while the member runs, even if the call drops the script's last
    // reference; the object must be owned by a shared_ptr.
    std::shared_ptr<HostObject> keep = shared_from_this();
    try {
        CallScope scope;
        if (method) {
            HostArgs h(a);
            r = method->call(*this, h);
        } else {
            // A property read by a script: the data services' guarded getters
            // answer neutral values (a method's own reads stay unguarded).
            ScriptCall guarded;
            r = prop->get(*this);
        }
    } catch (const ErrorBreak&) {
        throw;  // already through an error handler
    } catch (const xbase::BreakSignal&) {
        throw;  // a stop, or a BREAK from a block the member ran
    } catch (const RuntimeError& err) {
        r = e.raise(err.info());
    } catch (const std::exception& x) {
        r = e.raise(hostError(*this, n, x.what()));
    }
    return true;
}

bool HostObject::assign(xbase::Engine& e, const xbase::Symbol& m, const Value& v) {
    if (ended_) {
        // A setter is reported as "_" followed by the member name.
        e.raise(endedError(*this, "_" + m.name));
        return true;
    }
    const HostClass* c = hostRegistry().find(class_);
    const HostClass::Property* prop = c ? c->findProperty(m.name) : nullptr;
    // A missing or read-only property returns false.
    if (!prop || !prop->set) return false;
    std::shared_ptr<HostObject> keep = shared_from_this();
    try {
        CallScope scope;
        prop->set(*this, v.deref());
    } catch (const ErrorBreak&) {
        throw;
    } catch (const xbase::BreakSignal&) {
        throw;
    } catch (const RuntimeError& err) {
        e.raise(err.info());
    } catch (const std::exception& x) {
        e.raise(hostError(*this, "_" + m.name, x.what()));
    }
    return true;
}

}  // namespace tallyra::scripting
