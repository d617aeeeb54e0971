#include "scripting/programfunctions.h"

#include <set>

#include "scripting/tscript.h"
#include "services/cuentas.h"
#include "shell/utilbindings.h"
#include "taxreturns/taeatrecord.h"
#include "xbase/library.h"

namespace tallyra::scripting {

namespace {
ScriptConsole* console = nullptr;
}  // namespace

ScriptConsole* setScriptConsole(ScriptConsole* c) {
    ScriptConsole* prev = console;
    console = c;
    return prev;
}

ScriptConsole* scriptConsole() { return console; }

std::string consoleText(xbase::Engine& e, const Value& vr) {
    const Value& v = vr.deref();
    switch (v.type()) {
    case ValueType::Nil: return {};
    case ValueType::Text: return v.asText();
    case ValueType::Number:
    case ValueType::Date:
    case ValueType::Timestamp: return xbase::plainText(e, v);
    case ValueType::Logical: return v.asLogical() ? ".T." : ".F.";
    default: return xbase::literalForm(e, v);
    }
}

void registerConsoleFunctions(xbase::Engine& e) {
    e.registerFunction("QOUT", [](xbase::Args& a) -> Value {
        if (console) console->write(consoleText(a.engine(), a[0]) + "\r\n");
        return Value();
    });
    e.registerFunction("QQOUT", [](xbase::Args& a) -> Value {
        if (console) console->write(consoleText(a.engine(), a[0]));
        return Value();
    });
    e.registerFunction("SCROLL", [](xbase::Args&) -> Value {
        if (console) console->clear();
        return Value();
    });
}

void registerProgramFunctions(xbase::Engine& e) {
    // Functions that read or write a file named by their first argument; they
    // ask the engine's file check like the run-time file functions do.
    static const std::set<std::string_view> reads = {"LISDIR", "FILEINFO", "FILESIZE", "FILEDATE", "FILETIME", "FILEATTR"};
    static const std::set<std::string_view> writes = {"MEMOWRIT"};
    for (const UtilityFunction& f : utilityFunctions()) {
        bool r = reads.count(f.name) > 0, w = writes.count(f.name) > 0;
        auto call = f.call;
        unsigned flags = w ? xbase::kWritesFiles : r ? xbase::kReadsFiles : 0u;
        e.registerFunction(f.name, [call, r, w](xbase::Args& a) -> Value {
            std::vector<Value> args;
            args.reserve(static_cast<std::size_t>(a.count()));
            for (int i = 0; i < a.count(); ++i) args.push_back(a.raw(i));
            if ((r || w) && a.engine().fileAccessCheck) {
                std::string path = a.isText(0) ? a.text(0) : std::string();
                // Refused: the answer for a file that is not there.
                if (!a.engine().fileAccessCheck(path, w)) return w ? Value::logical(false) : call({});
            }
            return call(args);
        }, flags);
    }
    // The data services' module functions.
    e.registerFunction("FORMATCUENTA", [](xbase::Args& a) -> Value {
        return Value::text(FORMATCUENTA(a.isText(0) ? a.text(0) : std::string()));
    });
    e.registerFunction("GETTIPO", [](xbase::Args& a) -> Value {
        return Value::text(GETTIPO(a.isText(0) ? a.text(0) : std::string()));
    });
    e.registerFunction("ATOTAL", [](xbase::Args& a) -> Value {
        return Value::number(ATOTAL(a[0], static_cast<int>(a.integer(1, 0))));
    });
    // The tax agency's character rules, for the models' export scripts.
    e.registerFunction("AEATFORMAT", [](xbase::Args& a) -> Value {
        return Value::text(AEATFORMAT(a.isText(0) ? a.text(0) : std::string()));
    });
}

ScriptRuntime& programScripts() {
    static xbase::Engine engine;
    static bool ready = [] {
        registerConsoleFunctions(engine);
        registerProgramFunctions(engine);
        return true;
    }();
    static ScriptRuntime runtime(engine);
    (void)ready;
    return runtime;
}

}  // namespace tallyra::scripting
