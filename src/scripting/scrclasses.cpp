/*
 * Registers the SCR* functions that script CLASS declarations compile to. All of them share the
 * runtime's class list, its `declaring` class and its `currentSelf` through a captured pointer, so
 * the runtime must outlive the engine's functions. A class function runs ScrNewClass, then
 * ScrDataClass, ScrMethodClass and ScrInLineClass against `declaring`, then ScrEndClass and
 * ScrObject. Each method is a native block that takes Self as its first argument, installs it
 * through SelfScope for the call and passes the remaining arguments on.
 */
#include "scripting/scrclasses.h"

#include "core/text.h"
#include "scripting/hostbinding.h"
#include "scripting/scrtext.h"
#include "scripting/tscript.h"
#include "xbase/classes.h"
#include "xbase/errors.h"

namespace tallyra::scripting {

namespace {

using xbase::Args;

// Sets Self for a method call and gives the caller's back afterwards.
class SelfScope {
public:
    // Saves the caller's Self and installs the new one. The destructor puts the saved value back
    // even when the method raises, so nested method calls unwind correctly.
    SelfScope(ScriptRuntime& rt, Value self) : rt_(rt), saved_(rt.currentSelf) { rt.currentSelf = std::move(self); }
    ~SelfScope() { rt_.currentSelf = std::move(saved_); }
    SelfScope(const SelfScope&) = delete;
    SelfScope& operator=(const SelfScope&) = delete;

private:
    ScriptRuntime& rt_;
    Value saved_;
};

// Keeps only the text before "(", trimmed and upper-cased: "Add( nX )" becomes "ADD".
std::string methodName(const std::string& text) {
    std::size_t p = text.find('(');
    return upperAscii(trim(p == std::string::npos ? text : text.substr(0, p)));
}

// Raises a NoFunc error from the TSCRIPT subsystem and answers whatever the engine's raise
// answers.
Value classError(xbase::Engine& e, const std::string& description, const std::string& operation) {
    ErrorInfo err;
    err.genCode = gencode::NoFunc;
    err.subSystem = "TSCRIPT";
    err.severity = ErrorSeverity::Error;
    err.description = description;
    err.operation = operation;
    return e.raise(std::move(err));
}

// A program class scripts can create (a class of the host registry made by a
// function of its own name that this script may call) as a script class's
// parent: each instance gets a new object of it as its native part.
xbase::NativeParent nativeParent(ScriptRuntime& rt, const std::string& name) {
    // Answers an empty parent unless the registry knows the class and the engine has a function of
    // that name; only then can instances get a native part.
    if (!hostRegistry().find(name) || !rt.engine().function(name)) return {};
    ScriptRuntime* r = &rt;
    // The returned callable holds the runtime by pointer. For each instance it calls the class
    // function with no arguments, then links the host object back to the script instance through
    // setOuter.
    return [r, name](const std::shared_ptr<xbase::ClassObject>& instance) -> Value {
        xbase::Engine& e = r->engine();
        Value part = e.call(name, {});
        if (auto* h = dynamic_cast<HostObject*>(part.deref().asObject())) {
            h->setOuter(instance);
            return part.deref();
        }
        // If the function did not answer a HostObject, it raises and leaves the instance with a
        // NIL native part.
        classError(e, "Parent class not found", name);
        return Value();
    };
}

}  // namespace

void registerClassFunctions(ScriptRuntime& rt) {
    xbase::Engine& e = rt.engine();
    ScriptRuntime* r = &rt;

    // Calling a class function again finds the class already declared and only makes it current,
    // so its data and methods are not declared twice.
    e.registerFunction("SCRNEWCLASS", [r](Args& a) -> Value {
        if (!a.isText(0)) return Value();
        std::string name = upperAscii(trim(a.text(0)));
        if (auto c = r->findClass(name)) {
            r->declaring = c;
            return Value();
        }
        std::shared_ptr<xbase::XClass> parent;
        xbase::NativeParent native;
        std::string nativeName;
        // Looks for the parent in this order: a script class already declared, then a native
        // program class, then a script class declared by running its class function.
        if (a.isText(1) && !trim(a.text(1)).empty()) {
            std::string pname = upperAscii(trim(a.text(1)));
            parent = r->findClass(pname);
            if (!parent && (native = nativeParent(*r, pname))) nativeName = pname;
            if (!parent && !native) {
                // The parent is declared by calling its class function once.
                auto saved = r->declaring;
                a.engine().call(pname, {});
                r->declaring = saved;
                parent = r->findClass(pname);
            }
            if (!parent && !native) return classError(a.engine(), "Parent class not found", pname);
        }
        // The class is registered and made current before any members are added, so the following
        // ScrDataClass and ScrMethodClass calls attach to it.
        auto c = std::make_shared<xbase::XClass>(name, parent, std::move(native), std::move(nativeName));
        r->classes.push_back(c);
        r->declaring = c;
        return Value();
    });
    // Does nothing when no class is being declared.
    e.registerFunction("SCRENDCLASS", [r](Args&) -> Value {
        if (r->declaring) r->declaring->create();
        return Value();
    });
    // The first declaration of a name adds it with the second argument as its initial value. A
    // later one changes the initial value only when that argument is not NIL.
    e.registerFunction("SCRDATACLASS", [r](Args& a) -> Value {
        if (!r->declaring || !a.isText(0)) return Value();
        std::string name = upperAscii(trim(a.text(0)));
        if (!r->declaring->hasData(name)) r->declaring->addData(name, a[1]);
        else if (!a.isNil(1)) r->declaring->setDataInit(name, a[1]);
        return Value();
    });
    // The block calls the script function `<CLASS>_<METHOD>`: method "Add(x)" in class TFOO calls
    // TFOO_ADD. The symbol is looked up on every call, so the method function may be compiled
    // after the declaration.
    e.registerFunction("SCRMETHODCLASS", [r](Args& a) -> Value {
        if (!r->declaring || !a.isText(0)) return Value();
        std::string method = methodName(a.text(0));
        std::string function = r->declaring->name() + "_" + method;
        Value block = xbase::nativeBlock([r, function](const Value* args, std::size_t n) -> Value {
            xbase::Engine& eng = r->engine();
            SelfScope self(*r, n > 0 ? args[0] : Value());
            std::vector<Value> rest(args + (n > 0 ? 1 : 0), args + n);
            return eng.call(eng.symbol(function), rest.data(), static_cast<int>(rest.size()));
        });
        r->declaring->setMethod(method, std::move(block));
        return Value();
    });
    // Parameters come from the text between the first "(" and the last ")"; when there are none,
    // one parameter named p1 is declared.
    e.registerFunction("SCRINLINECLASS", [r](Args& a) -> Value {
        if (!r->declaring || !a.isText(0)) return Value();
        const std::string& text = a.text(0);
        std::string method = methodName(text);
        std::string params;
        std::size_t open = text.find('('), close = text.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close > open)
            params = trim(text.substr(open + 1, close - open - 1));
        if (params.empty()) params = "p1";
        std::string code = a.isText(1) ? a.text(1) : "NIL";
        // Each "::" becomes "ScrSelf():", and the next search starts 10 characters on, just past
        // the inserted text, so it is never rescanned: "::nTotal + 1" becomes "ScrSelf():nTotal +
        // 1".
        for (std::size_t p = code.find("::"); p != std::string::npos; p = code.find("::", p + 10))
            code.replace(p, 2, "ScrSelf():");
        // The code is compiled once, at declaration, into a block whose first parameter p0
        // receives the object and is installed as Self before the code's value is answered.
        Value inner = a.engine().evaluate("{|p0," + params + "|" + "( ScrSelf( p0 )," + code + ") }");
        // SelfScope wraps the block too, so Self is restored after the inline code even though the
        // block itself set it.
        Value block = xbase::nativeBlock([r, inner](const Value* args, std::size_t n) -> Value {
            SelfScope self(*r, n > 0 ? args[0] : Value());
            return r->engine().evalBlock(inner, args, n);
        });
        r->declaring->setMethod(method, std::move(block));
        return Value();
    });
    // A text argument selects the class by name and also makes it `declaring`. Without any class
    // the answer is NIL.
    e.registerFunction("SCROBJECT", [r](Args& a) -> Value {
        if (a.isText(0)) r->declaring = r->findClass(a.text(0));
        if (!r->declaring) return Value();
        return r->declaring->newObject(r->declaring);
    });
    // With an argument it replaces Self; it always answers the current Self.
    e.registerFunction("SCRSELF", [r](Args& a) -> Value {
        if (a.count() > 0) r->currentSelf = a[0];
        return r->currentSelf;
    });
    // Forwards to the runtime, which owns the class list.
    e.registerFunction("SCRRESETCLASSES", [r](Args&) -> Value {
        r->resetClasses();
        return Value();
    });
}

}  // namespace tallyra::scripting
