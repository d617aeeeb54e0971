/*
 * Implements script-declared classes and their instances. An XClass holds its own data members (in
 * order, each with an initial value) and its methods, and climbs to its parent for both.
 * ClassObject gets cloned initial values from the whole chain when made. It resolves each message
 * in turn through methods, data, data added after it was made, CLASSNAME, __SUPER and finally its
 * native part. Method calls push the class that owns the method onto `running_`, so __SUPER is
 * taken relative to the innermost running method; SuperObject then re-sends from that parent with
 * the same instance.
 */
#include "xbase/classes.h"

#include "core/hashdata.h"
#include "xbase/engine.h"

namespace tallyra::xbase {

namespace {

Value cloneDepth(const Value& vr, int depth) {
    // References are followed first, so a copy never keeps a reference into the original.
    const Value& v = vr.deref();
    // A copy shares nothing with its original, so nesting beyond the limit is
    // an error rather than a shallow tail.
    checkNesting(static_cast<std::size_t>(depth) + 1, "ACLONE");
    if (v.isArray()) {
        std::vector<Value> items;
        items.reserve(v.items().size());
        for (const Value& x : v.items()) items.push_back(cloneDepth(x, depth + 1));
        return Value::array(std::move(items));
    }
    // The hash is copied whole (keys and order) and then each value is replaced by its own clone.
    // Objects and scalars fall through and are answered as they are.
    if (HashData* h = v.hashData()) {
        Value out = Value::hash();
        HashData* o = out.hashData();
        *o = *h;
        for (std::size_t i = 0; i < o->size(); ++i) o->valueAt(i) = cloneDepth(o->pairs()[i].second, depth + 1);
        return out;
    }
    return v;
}

// The object seen from its parent class: Super:Method() runs the parent's
// method with the object itself as Self.
class SuperObject final : public XObject {
public:
    SuperObject(std::shared_ptr<ClassObject> self, std::shared_ptr<XClass> from)
        : self_(std::move(self)), from_(std::move(from)) {}
    std::string className() const override { return from_->name(); }
    bool send(Engine& engine, const Symbol& message, Args& args, Value& result) override {
        // Lookup starts at the parent class but runs on the same instance, so data changes and
        // further __SUPER calls act on the real object.
        return self_->sendFrom(from_.get(), engine, message, args, result);
    }
    bool assign(Engine& engine, const Symbol& member, const Value& value) override {
        return self_->assign(engine, member, value);
    }

private:
    std::shared_ptr<ClassObject> self_;
    std::shared_ptr<XClass> from_;
};

}  // namespace

Value cloneValue(const Value& v) { return cloneDepth(v, 0); }

XClass::XClass(std::string name, std::shared_ptr<XClass> parent, NativeParent native, std::string nativeName)
    : name_(std::move(name)), parent_(std::move(parent)), native_(std::move(native)), nativeName_(std::move(nativeName)) {}

// Only the top of the chain can name a native parent, so every class reads it from there.
const std::string& XClass::nativeName() const { return root().nativeName_; }

bool XClass::hasData(const std::string& name) const {
    for (const auto& [n, v] : data_)
        if (n == name) return true;
    return parent_ && parent_->hasData(name);
}

void XClass::addData(const std::string& name, Value init) {
    // A data member replaces a method of the same name in this class only; redeclaring it just
    // changes its initial value, in place.
    methods_.erase(name);
    for (auto& [n, v] : data_)
        if (n == name) {
            v = std::move(init);
            return;
        }
    data_.emplace_back(name, std::move(init));
}

void XClass::setDataInit(const std::string& name, Value init) {
    for (auto& [n, v] : data_)
        if (n == name) {
            v = std::move(init);
            return;
        }
    // A name unknown in this class and all its parents is ignored. For an inherited name, this
    // class gets its own entry, which initialData later lets win over the parent's value.
    if (parent_ && parent_->hasData(name)) data_.emplace_back(name, std::move(init));
}

void XClass::setMethod(const std::string& name, Value block) {
    removeMember(name);
    methods_[name] = std::move(block);
}

const Value* XClass::method(const std::string& name, const XClass** owner) const {
    auto it = methods_.find(name);
    if (it != methods_.end()) {
        if (owner) *owner = this;
        return &it->second;
    }
    return parent_ ? parent_->method(name, owner) : nullptr;
}

void XClass::removeMember(const std::string& name) {
    methods_.erase(name);
    for (auto it = data_.begin(); it != data_.end(); ++it)
        if (it->first == name) {
            data_.erase(it);
            break;
        }
}

void XClass::initialData(std::map<std::string, Value>& out) const {
    // Parents go first, so a subclass's value for the same name overwrites the inherited one, and
    // every value is cloned per instance.
    if (parent_) parent_->initialData(out);
    for (const auto& [n, v] : data_) out[n] = cloneValue(v);
}

Value XClass::newObject(const std::shared_ptr<XClass>& self) const {
    auto o = std::make_shared<ClassObject>(self);
    // The native part is made after the instance exists, so that it can be given the instance.
    if (const NativeParent& make = root().native_) o->setNative(make(o));
    return Value::object(o);
}

ClassObject::ClassObject(std::shared_ptr<XClass> cls) : cls_(std::move(cls)) { cls_->initialData(data_); }

bool ClassObject::send(Engine& engine, const Symbol& message, Args& args, Value& result) {
    return sendFrom(cls_.get(), engine, message, args, result);
}

bool ClassObject::sendFrom(const XClass* from, Engine& engine, const Symbol& message, Args& args, Value& result) {
    const std::string& m = message.name;
    const XClass* owner = nullptr;
    if (const Value* found = from->method(m, &owner)) {
        Value block = *found;  // the method may redefine itself while it runs
        std::vector<Value> call;
        call.reserve(static_cast<std::size_t>(args.count()) + 1);
        // The instance is passed as the block's first argument, followed by the caller's
        // arguments.
        call.push_back(Value::object(shared_from_this()));
        for (int i = 0; i < args.count(); ++i) call.push_back(args.raw(i));
        running_.push_back(owner);
        // This pops the owner even when the block throws, so `running_` always matches the methods
        // still running.
        struct Pop {
            std::vector<const XClass*>& r;
            ~Pop() { r.pop_back(); }
        } pop{running_};
        result = engine.evalBlock(block, call.data(), call.size());
        return true;
    }
    auto it = data_.find(m);
    if (it != data_.end()) {
        result = it->second;
        return true;
    }
    // Only the missing member is stored; the rest of the freshly computed initial values are
    // discarded, so existing members keep their current values.
    if (from->hasData(m)) {
        // A member added to the class after this object was made.
        std::map<std::string, Value> init;
        from->initialData(init);
        result = data_[m] = init[m];
        return true;
    }
    if (m == "CLASSNAME") {
        result = Value::text(cls_->name());
        return true;
    }
    if (m == "__SUPER") {
        // Outside any method, __SUPER is taken from the class the lookup started at.
        const XClass* base = running_.empty() ? from : running_.back();
        if (base->parent()) {
            result = Value::object(std::make_shared<SuperObject>(shared_from_this(), base->parent()));
            return true;
        }
        // Above the class that names a native parent: the native part itself.
        if (!native_.deref().isObject()) return false;
        result = native_.deref();
        return true;
    }
    return sendNative(engine, message, args, result);
}

bool ClassObject::sendNative(Engine& engine, const Symbol& message, Args& args, Value& result) {
    auto* part = dynamic_cast<XObject*>(native_.deref().asObject());
    if (!part) return false;
    // The shared pointer keeps the native part alive even if the message replaces the instance's
    // native value.
    std::shared_ptr<Object> keep = native_.deref().objectShared();
    if (!part->send(engine, message, args, result)) return false;
    // A member that answers its object (New, a setter that chains) answers this one.
    if (result.deref().asObject() == part) result = Value::object(shared_from_this());
    return true;
}

bool ClassObject::assign(Engine& engine, const Symbol& member, const Value& value) {
    auto it = data_.find(member.name);
    if (it != data_.end()) {
        it->second = value.deref();
        return true;
    }
    // For a name the class never declared, the assignment goes to the native part, failing when
    // there is none. A declared member that this instance does not hold yet is created here.
    if (!cls_->hasData(member.name)) {
        auto* part = dynamic_cast<XObject*>(native_.deref().asObject());
        return part && part->assign(engine, member, value);
    }
    data_[member.name] = value.deref();
    return true;
}

}  // namespace tallyra::xbase
