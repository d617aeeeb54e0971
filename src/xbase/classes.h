// The class builder: classes made at run time (the classes scripts declare),
// with one parent, data members with initial values and methods held as code
// blocks called with the object first. An instance answers its data members,
// its methods (climbing to the parent's), ClassName and __Super (the same
// object seen from the parent class, for Super: calls).
//
// The parent may also be one of the program's own classes (a native parent):
// each instance then carries an object of that class, made with it, which
// answers the messages the script classes do not, and is what Super: reaches
// from the class that names it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"
#include "xbase/object.h"

namespace tallyra::xbase {

class ClassObject;

// Makes the native part of a new instance, given the instance it belongs to.
using NativeParent = std::function<Value(const std::shared_ptr<ClassObject>& instance)>;

class XClass {
public:
    XClass(std::string name, std::shared_ptr<XClass> parent, NativeParent native = {},
           std::string nativeName = {});

    const std::string& name() const { return name_; }  // upper case
    const std::shared_ptr<XClass>& parent() const { return parent_; }
    // The program's class this class derives from (its own or its parents'), "" when none.
    const std::string& nativeName() const;

    // Data members, in declaration order; an instance gets a copy of each
    // initial value (arrays and hashes cloned, so instances never share one).
    bool hasData(const std::string& name) const;  // own or inherited
    void addData(const std::string& name, Value init = {});
    void setDataInit(const std::string& name, Value init);
    // A method: a block evaluated with (object, arguments...). Replaces any
    // member (data or method) of that name in this class.
    void setMethod(const std::string& name, Value block);
    // Climbs to the parents; `owner` receives the class that holds it.
    const Value* method(const std::string& name, const XClass** owner = nullptr) const;
    void removeMember(const std::string& name);

    // The declaration is complete.
    void create() { created_ = true; }
    bool created() const { return created_; }

    Value newObject(const std::shared_ptr<XClass>& self) const;
    // Initial values of every data member, parents' first.
    void initialData(std::map<std::string, Value>& out) const;

private:
    const XClass& root() const { return parent_ ? parent_->root() : *this; }

    std::string name_;
    std::shared_ptr<XClass> parent_;
    NativeParent native_;
    std::string nativeName_;
    std::vector<std::pair<std::string, Value>> data_;
    std::map<std::string, Value> methods_;
    bool created_ = false;
};

class ClassObject : public XObject, public std::enable_shared_from_this<ClassObject> {
public:
    explicit ClassObject(std::shared_ptr<XClass> cls);
    std::string className() const override { return cls_->name(); }
    bool send(Engine& engine, const Symbol& message, Args& args, Value& result) override;
    bool assign(Engine& engine, const Symbol& member, const Value& value) override;
    const std::shared_ptr<XClass>& cls() const { return cls_; }

    // A message resolved from `from` (the object's class, or a parent for Super:).
    bool sendFrom(const XClass* from, Engine& engine, const Symbol& message, Args& args, Value& result);

    // The native part (NIL without a native parent).
    const Value& native() const { return native_; }
    void setNative(Value v) { native_ = std::move(v); }

private:
    bool sendNative(Engine& engine, const Symbol& message, Args& args, Value& result);

    std::shared_ptr<XClass> cls_;
    Value native_;
    std::map<std::string, Value> data_;
    // The classes holding the methods running on this object, innermost
    // last: Super: is the parent of the innermost one, so a parent's method
    // that calls Super: reaches the grandparent, not itself again.
    std::vector<const XClass*> running_;
};

// Deep copy of arrays and hashes (instance initial values, local initialisers).
Value cloneValue(const Value& v);

}  // namespace tallyra::xbase
