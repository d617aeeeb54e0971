// A script runtime of its own for each test (engine, console and program
// functions), and the host classes the cases use: an account object with
// properties, a live array, a by-reference method, optional arguments and a
// failing method; a subclass of it; and a small data set.
#pragma once

#include <memory>
#include <string>

#include "core/error.h"
#include "scripting/hostbinding.h"
#include "scripting/programfunctions.h"
#include "scripting/scrdataset.h"
#include "scripting/tscript.h"
#include "xbase/engine.h"

namespace tallyra::scripting::test {

// A host object whose script class name comes from the constructor. It defaults to "TTESTCUENTA",
// the name registerTestHostClasses defines its members under, and TestBanco passes "TTESTBANCO"
// instead.
class TestCuenta : public HostObject {
public:
    explicit TestCuenta(std::string codigo, std::string cls = "TTESTCUENTA")
        : HostObject(std::move(cls)), cCodigo(std::move(codigo)) {}
    std::string cCodigo;
    double nSaldo = 0;
    // Starts as an empty array. NumApuntes counts its items, and answers -1 once it is no longer
    // an array, as after onEnd replaces it with an empty Value.
    Value aApuntes = Value::array();
    // Counts the onEnd calls, so a case can check that the end hook ran and how often.
    int ends = 0;

protected:
    void onEnd() override {
        ++ends;
        aApuntes = Value();
    }
};

class TestBanco : public TestCuenta {
public:
    explicit TestBanco(std::string codigo) : TestCuenta(std::move(codigo), "TTESTBANCO") {}
    std::string cBanco = "0049";
};

// Classes go into the process-wide hostRegistry, while the three constructor functions go only
// into engine e. Each TestScripts fixture calls this again with its own engine.
inline void registerTestHostClasses(xbase::Engine& e) {
    HostRegistry& r = hostRegistry();
    // Only cCodigo gets a setter. nSaldo and aApuntes have a getter alone, and nSaldo reads as a
    // number with two decimals.
    r.defineFor<TestCuenta>("TTESTCUENTA")
        .property("cCodigo", [](TestCuenta& o) { return Value::text(o.cCodigo); },
                  [](TestCuenta& o, const Value& v) { o.cCodigo = v.asText(); })
        .property("nSaldo", [](TestCuenta& o) { return Value::number(o.nSaldo, 0, 2); })
        .property("aApuntes", [](TestCuenta& o) { return o.aApuntes; })
        .method("Cargar",
                [](TestCuenta& o, HostArgs& a) {
                    // Adds argument 0 to the balance and writes a text back through by-reference
                    // argument 1. For example, Cargar(5, @c) on account "430" leaves nSaldo at 5
                    // and c as "Cargado en 430", and answers .T.
                    o.nSaldo += a.number(0);
                    a.setRef(1, Value::text("Cargado en " + o.cCodigo));
                    return Value::logical(true);
                })
        .method("NumApuntes",
                [](TestCuenta& o, HostArgs&) {
                    return Value::integer(o.aApuntes.isArray() ? static_cast<long long>(o.aApuntes.items().size()) : -1);
                })
        .method("Opcional",
                [](TestCuenta&, HostArgs& a) {
                    // Both arguments fall back to defaults: Opcional() answers "defecto/7" and
                    // Opcional("x", 3) answers "x/3".
                    return Value::text(a.text(0, "defecto") + "/" + std::to_string(a.integer(1, 7)));
                })
        .method("Falla", [](TestCuenta&, HostArgs&) -> Value {
            // Throws a RuntimeError carrying a full ErrorInfo, so a case can see how a host
            // failure reaches the script.
            ErrorInfo err;
            err.genCode = gencode::Arg;
            err.subCode = 9001;
            err.subSystem = "TALLYRA";
            err.severity = ErrorSeverity::Error;
            err.description = "Fallo de prueba";
            throw RuntimeError(std::move(err));
        });
    // Defined with TTESTCUENTA as its parent, so the subclass gets the account members and adds a
    // read-only cBanco.
    r.defineFor<TestBanco>("TTESTBANCO", "TTESTCUENTA").property("cBanco", [](TestBanco& o) { return Value::text(o.cBanco); });

    e.registerFunction("TESTCUENTA", [](xbase::Args& a) -> Value {
        // The code is the first argument when it is text, and the empty string otherwise,
        // including when there is no argument.
        return Value::object(std::make_shared<TestCuenta>(a.isText(0) ? a.text(0) : ""));
    });
    e.registerFunction("TESTBANCO", [](xbase::Args& a) -> Value {
        return Value::object(std::make_shared<TestBanco>(a.isText(0) ? a.text(0) : ""));
    });
    e.registerFunction("TESTDATASET", [](xbase::Args&) -> Value {
        // Three rows under the columns Concepto and Importe, with amounts 10.50, 20.00 and 5.25
        // that sum to 35.75.
        ScrDataSet::Rows rows = {{Value::text("Luz"), Value::number(10.5, 0, 2)},
                                 {Value::text("Agua"), Value::number(20, 0, 2)},
                                 {Value::text("Gas"), Value::number(5.25, 0, 2)}};
        return Value::object(std::make_shared<ScrDataSet>(std::vector<std::string>{"Concepto", "Importe"}, std::move(rows)));
    });
}

// Members initialise in declaration order, so engine is built before runtime, which is constructed
// from it.
struct TestScripts {
    xbase::Engine engine;
    ScriptRuntime runtime{engine};
    TextConsole console;
    ScriptConsole* previous;
    TestScripts() {
        registerConsoleFunctions(engine);
        registerProgramFunctions(engine);
        registerTestHostClasses(engine);
        // Keeps the console that was current so the destructor can put it back, leaving the next
        // fixture's output separate.
        previous = setScriptConsole(&console);
    }
    ~TestScripts() { setScriptConsole(previous); }
};

}  // namespace tallyra::scripting::test
