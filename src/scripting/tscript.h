// The script engine object (TScript): preprocessing, the compilation of a
// source text into functions, the public variables, the function tables,
// running a function by name and error reporting. Nothing is thrown to the
// caller: every failure lands in cError (and oError where there is an error
// object), and GetError/MsgError give the text users see.
//
// The tables the engine objects share (public functions, public variables,
// the preprocessor context, the run state) belong to a ScriptRuntime: one per
// xBase engine, so one for the program (programScripts()); tests make their
// own. Scripts run one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/runinfo.h"
#include "core/value.h"
#include "scripting/profiles.h"
#include "scripting/tscrfun.h"
#include "xbase/classes.h"
#include "xbase/engine.h"
#include "xbase/preprocessor.h"

namespace tallyra::scripting {

class TScript;

// The run state of one call of a script function.
struct Frame {
    TScrFun* fn = nullptr;
    TScrLin* current = nullptr;
    Frame* parent = nullptr;
    Value with;  // the open WITH OBJECT objects (an array, oScrFun:aWithObj)
    struct ActiveTry {
        int tryOrder;
        int handler;  // first statement of the CATCH, or past the END
        int catchOrder;
        std::size_t enumDepth;
        std::size_t withDepth;
    };
    std::vector<ActiveTry> tries;
    std::size_t enumBase = 0;
    bool falseJump = false;
    bool hooked = false;  // a statement hook is set: every statement goes through it
    Value xReturn;
    const std::vector<Value>* args = nullptr;  // as passed (PCount, PValue)
};

using FunctionTable = std::vector<std::pair<std::string, std::shared_ptr<TScrFun>>>;

class ScriptRuntime : public RunInfo {
public:
    // Registers the engine's script functions (SCRIPTENGINE, the class
    // functions, SB_EnumIndex, ...) into `engine`.
    explicit ScriptRuntime(xbase::Engine& engine);
    ~ScriptRuntime() override;
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    xbase::Engine& engine() { return engine_; }

    // Shared by every engine object of this runtime.
    FunctionTable aFunctions;
    std::vector<ScrVar> aPublics;
    std::string cPublics;
    // Moves on at every reset, compile or load of any engine object: a
    // caller that compiled a text can tell whether the tables still hold it.
    std::uint64_t generation = 0;

    // The engine object that last started a compile or a run.
    TScript* current() const { return current_; }
    void setCurrent(TScript* s) { current_ = s; }
    // The program-wide preprocessor context.
    xbase::Preprocessor& preprocessor() { return pp_; }

    // Run state ------------------------------------------------------------
    std::vector<int> enumIndex;  // loop positions (SB_EnumIndex)
    Value currentWith;           // ScrSetWith
    Value currentSelf;           // ScrSelf
    Frame* top = nullptr;        // innermost running call
    int runDepth = 0;            // compiles and runs under way
    xbase::Symbol* oScrFun;      // the private naming the running function

    // Script classes ------------------------------------------------------
    std::shared_ptr<xbase::XClass> findClass(const std::string& name) const;
    std::vector<std::shared_ptr<xbase::XClass>> classes;
    std::shared_ptr<xbase::XClass> declaring;
    void resetClasses() {
        classes.clear();
        declaring.reset();
    }

    // An error escaping a call: where it happened (the innermost statement).
    struct Pending {
        std::shared_ptr<ErrorInfo> error;
        std::string line;
        int lineNo = 0;
    };
    Pending pending;

    // RunInfo: the script procedures under way, innermost first, then
    // whatever was installed before the run.
    std::string procName(int level) const override;
    int procLine(int level) const override;
    int currentArea() const override;
    std::vector<WorkAreaInfo> workAreas() const override;
    RunInfo* outerRunInfo = nullptr;

private:
    xbase::Engine& engine_;
    TScript* current_ = nullptr;
    xbase::Preprocessor pp_;
};

// The program's runtime, on the program's engine (made at first use, with
// the run-time library, the program functions and the console functions).
ScriptRuntime& programScripts();

class TScript {
public:
    // New: a text to compile later (optional).
    explicit TScript(ScriptRuntime& runtime, std::string text = {});
    ~TScript();
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    ScriptRuntime& runtime() { return rt_; }
    xbase::Engine& engine() { return rt_.engine(); }

    // Data ------------------------------------------------------------------
    std::shared_ptr<ErrorInfo> oError;
    std::optional<std::vector<std::string>> aInclude;
    FunctionTable aStaticFun;
    std::vector<std::string> aUserRules;
    // Called with (statement text, line) before a line is split; its answer replaces the text.
    std::function<std::string(const std::string&, int)> bCompile;
    // Called before every statement that runs; false stops the function.
    std::function<bool(TScrLin&, int)> bRun;
    std::string cText;
    std::string cLine;
    std::string cError;
    std::string cPPO;
    std::string cIncludePath;
    // What the last preprocessing warns of (an include read from UTF-8 with
    // characters outside the program's text).
    std::vector<std::string> aAvisos;
    int nLine = 0;
    bool lPreprocess = false;
    bool lCheckFunctionExists = true;
    // The last run, or compile, ended by a BREAK (cError says "BREAK"): a
    // compile asks the engine's interrupt check before every line, so the
    // stop and the time bound of a run also end its preprocessing and compile.
    bool lBreak = false;
    // What the scripts of this object may do (see profiles.h).
    ScriptProfile profile = ScriptProfile::UserProcess;

    // Methods ----------------------------------------------------------------
    void End() { Reset(); }
    // Empties the public functions (of every engine object of the runtime),
    // this object's static functions and the public variables.
    void Reset();
    std::string PreProcess(const std::string& text);
    bool Compile();
    bool Compile(const std::string& text);
    // Runs a function (the first public one without a name) with up to ten
    // arguments; NIL on failure with cError set. By-reference arguments
    // (Value::ref cells) receive the values the function left in them.
    Value Run(std::string_view name = {}, std::vector<Value> args = {});
    bool IsFunction(std::string_view name, bool lStatic = false) const;
    std::shared_ptr<TScrFun> GetFunction(std::string_view name) const;
    bool DelFunction(std::string_view name, bool lStatic = false);
    bool AddPublic(const std::string& declaration);
    void IniPublics();
    void EndPublics(bool release = false);
    bool MsgError();
    std::string GetError() const;
    bool IsError() const { return !cError.empty(); }
    std::string AddError(const std::string& text, bool clear = true);
    std::string SavePCode(const std::string& fileName = {});
    std::string LoadPCode(const std::string& fileOrText);
    void AddRules();
    void AddRule(std::string rule) { aUserRules.push_back(std::move(rule)); }

    // SCR_VARLIST: one entry per variable of a declaration list.
    std::vector<ScrVar> varList(const std::string& declaration, bool evaluate);
    // SCR_MACEVAL as a compiled expression; null (with cError set) on error, or for "".
    std::shared_ptr<const xbase::Expression> compileExpression(const std::string& text);
    // The object scripts see (SCRIPTENGINE()).
    Value handle() const { return handle_; }
    // Registers a closed function in this object's static table or the public one.
    void addFunction(const std::shared_ptr<TScrFun>& fn);

private:
    friend class ProfileScope;
    bool includeFolders();
    void interrumpe();
    // An allocation failed: the error of the script, never the program's end.
    void sinMemoria(const std::string& operacion);
    bool compileText(const std::string& src);
    std::string readSource(const std::string& fileOrText, bool& isFile) const;

    ScriptRuntime& rt_;
    Value handle_;
};

// The include path of the program's engines: the script folder, then the
// folders of the INCLUDE environment variable, joined by ";". A folder that
// does not exist would make every compile fail, so only existing ones are
// kept (the script folder alone when none exists).
std::string rutaInclude(const std::string& scriptDir);

// SCR_GETERROR: "Error BASE/1003  No existe la variable: X".
std::string SCR_GETERROR(const ErrorInfo& e);

// The message of a compiled module that cannot be loaded (there is no
// compiler that makes them here): "Error en carga de fichero: " + path, or
// "Fichero inexistente: " + path when it does not exist.
std::string hrbLoadFailure(const std::string& path);

}  // namespace tallyra::scripting
