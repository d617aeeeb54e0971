// Objects that answer messages (obj:member, obj:member := v, obj:method(...)).
// The engine knows only this interface: the error object here, and the
// program's host objects and script classes registered from above.
#pragma once

#include "core/value.h"
#include "xbase/symbol.h"

namespace tallyra::xbase {

class Args;
class Engine;

class XObject : public Object {
public:
    // A member read (no arguments) or a method call. Answers false when the
    // object does not understand the message (the engine then raises the
    // run time's no-method error).
    virtual bool send(Engine& engine, const Symbol& message, Args& args, Value& result) = 0;
    // obj:member := value. Answers false when there is no such member.
    virtual bool assign(Engine& engine, const Symbol& member, const Value& value) { return false; }
};

}  // namespace tallyra::xbase
