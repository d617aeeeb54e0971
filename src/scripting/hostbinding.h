// How C++ objects become script objects. A host class is registered once by
// name, with case-insensitive properties (a getter and an optional setter) and
// methods; a class may name a parent whose members it inherits. Objects are
// held by shared reference (script values and C++ code may both hold one);
// after End a message answers a run-time error instead of touching a
// finished object. An exception thrown by a host member becomes an engine
// error, which a script's TRY catches. An array a property answers is the
// object's own, so AAdd(oAsi:aApuntes, {...}) in a script changes the object.
//
// Every member served to a script runs inside the "called from a script"
// context (calledFromScript()); a property read also holds the data services'
// ScriptCall, so their guarded getters (login data, rights, the database
// password, the company connection) answer neutral values to scripts. The
// program can add its own guard per call (HostRegistry::callGuard).
//
// A member may carry its documentation (description, parameters and what it
// answers): the routine help of a class is written from the registry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "xbase/engine.h"
#include "xbase/object.h"

namespace tallyra::scripting {

class HostObject;

// The arguments of a host method: an omitted or NIL argument takes the
// default given; by-reference arguments can be written back.
class HostArgs {
public:
    explicit HostArgs(xbase::Args& a) : a_(a) {}
    xbase::Engine& engine() const { return a_.engine(); }
    int count() const { return a_.count(); }
    const Value& operator[](int i) const { return a_[i]; }
    bool given(int i) const { return !a_[i].isNil(); }
    std::string text(int i, std::string_view def = "") const { return a_.isText(i) ? a_.text(i) : std::string(def); }
    double number(int i, double def = 0) const { return a_.number(i, def); }
    long long integer(int i, long long def = 0) const { return a_.integer(i, def); }
    bool logical(int i, bool def = false) const { return a_.logical(i, def); }
    Value value(int i, Value def = {}) const { return given(i) ? a_[i] : def; }
    bool byRef(int i) const { return a_.isRef(i); }
    // An out-parameter: written when the script passed @variable.
    void setRef(int i, Value v) const { a_.setRef(i, std::move(v)); }

private:
    xbase::Args& a_;
};

// What the routine help says of a member (Windows-1252 text): its
// description, its parameters in order (name and description) and what it
// answers.
struct MemberDoc {
    std::string description;
    std::vector<std::pair<std::string, std::string>> params;
    std::string returns;
};

using HostGetter = std::function<Value(HostObject&)>;
using HostSetter = std::function<void(HostObject&, const Value&)>;
using HostMethod = std::function<Value(HostObject&, HostArgs&)>;

class HostClass {
public:
    HostClass(std::string name, const HostClass* parent) : name_(std::move(name)), parent_(parent) {}
    const std::string& name() const { return name_; }
    const HostClass* parent() const { return parent_; }

    // Names are kept as written for the help and found without regard to case.
    HostClass& property(std::string_view name, HostGetter get, HostSetter set = {}, MemberDoc doc = {});
    // `flags`: the capabilities (xbase::FunctionFlag) the method needs; a
    // script whose engine denies one gets a run-time error instead.
    HostClass& method(std::string_view name, HostMethod m, MemberDoc doc = {}, unsigned flags = 0);

    struct Property {
        HostGetter get;
        HostSetter set;
        std::string name;
        MemberDoc doc;
    };
    struct Method {
        HostMethod call;
        std::string name;
        MemberDoc doc;
        unsigned flags = 0;
    };
    // Own members first, then the parent's.
    const Property* findProperty(const std::string& upperName) const;
    const Method* findMethod(const std::string& upperName) const;
    // The class's own members, by upper-case name.
    const std::map<std::string, Property>& properties() const { return properties_; }
    const std::map<std::string, Method>& methods() const { return methods_; }

private:
    std::string name_;
    const HostClass* parent_;
    std::map<std::string, Property> properties_;
    std::map<std::string, Method> methods_;
};

// Typed registration: members receive the object as T&.
template <class T>
class HostClassOf {
public:
    explicit HostClassOf(HostClass& c) : c_(c) {}
    HostClassOf& property(std::string_view name, std::function<Value(T&)> get, std::function<void(T&, const Value&)> set = {},
                          MemberDoc doc = {}) {
        HostSetter s;
        if (set) s = [set](HostObject& o, const Value& v) { set(cast(o), v); };
        c_.property(name, [get](HostObject& o) { return get(cast(o)); }, std::move(s), std::move(doc));
        return *this;
    }
    HostClassOf& method(std::string_view name, std::function<Value(T&, HostArgs&)> m, MemberDoc doc = {},
                        unsigned flags = 0) {
        c_.method(name, [m](HostObject& o, HostArgs& a) { return m(cast(o), a); }, std::move(doc), flags);
        return *this;
    }
    HostClass& cls() { return c_; }

private:
    static T& cast(HostObject& o);
    HostClass& c_;
};

class HostRegistry {
public:
    // The class of that name (created when new; the parent must exist).
    HostClass& define(std::string_view name, std::string_view parent = {});
    template <class T>
    HostClassOf<T> defineFor(std::string_view name, std::string_view parent = {}) {
        return HostClassOf<T>(define(name, parent));
    }
    const HostClass* find(std::string_view name) const;
    // Made around every member served to a script (the program's own script
    // context, for instance); null: nothing more.
    std::function<std::shared_ptr<void>()> callGuard;

private:
    std::map<std::string, std::unique_ptr<HostClass>> classes_;
};

HostRegistry& hostRegistry();

// True while a host member is being served to a script.
bool calledFromScript();

class HostObject : public xbase::XObject, public std::enable_shared_from_this<HostObject> {
public:
    // `className` names a registered class.
    explicit HostObject(std::string className);
    std::string className() const override { return class_; }
    bool send(xbase::Engine& engine, const xbase::Symbol& message, xbase::Args& args, Value& result) override;
    bool assign(xbase::Engine& engine, const xbase::Symbol& member, const Value& value) override;

    // Ends the object; scripts get an error from it afterwards.
    void End();
    bool ended() const { return ended_; }
    // The object as scripts hold it: the script object derived from its class
    // (CLASS ... FROM) when it is that object's native part, so what it hands
    // out (itself from New, the argument of its event blocks) is the derived one.
    Value value() {
        if (auto o = outer_.lock()) return Value::object(std::move(o));
        return Value::object(shared_from_this());
    }
    void setOuter(std::weak_ptr<Object> outer) { outer_ = std::move(outer); }

protected:
    // Releases what the object holds (called once, by End).
    virtual void onEnd() {}

private:
    std::string class_;
    bool ended_ = false;
    std::weak_ptr<Object> outer_;
};

// The host object of a script value: the object itself, or the native part of
// a script object whose class derives from a program class. Null when the
// value is neither, or of another class.
HostObject* hostPartOf(const Value& v);
template <class T>
T* hostPart(const Value& v) {
    return dynamic_cast<T*>(hostPartOf(v));
}

template <class T>
T& HostClassOf<T>::cast(HostObject& o) {
    auto* t = dynamic_cast<T*>(&o);
    if (!t) {
        ErrorInfo e;
        e.genCode = gencode::DataType;
        e.subSystem = "BASE";
        e.severity = ErrorSeverity::Error;
        e.description = "Host object of the wrong class";
        e.operation = o.className();
        throw RuntimeError(std::move(e));
    }
    return *t;
}

}  // namespace tallyra::scripting
