/*
 * Preprocesses, compiles and runs script text, and registers the engine functions that scripts
 * call. `Compile` runs `PreProcess` when `lPreprocess` is set, which puts a line marker before
 * every output line, and then `compileText`. `compileText` reads those markers back, splits lines
 * into statements, opens a `TScrFun` at each header and passes every other statement to the open
 * function. `Run` finds the function, opens a `ScriptScope`, declares the publics, runs the
 * function and turns any error it raises into `cError`/`oError`. The functions table, the publics,
 * the current script and the frame chain all live in the shared `ScriptRuntime`, so every
 * `TScript` of one runtime sees them. `ScriptScope` nests through `runDepth`, and only the
 * outermost scope installs and later restores the engine's handlers.
 */
#include "scripting/tscript.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/interaction.h"
#include "core/text.h"
#include "scripting/scrclasses.h"
#include "scripting/scrscope.h"
#include "scripting/scrtext.h"
#include "scripting/vigilancia.h"
#include "xbase/errors.h"
#include "xbase/library.h"
#include "xbase/nodes.h"

namespace tallyra::scripting {

namespace fs = std::filesystem;

namespace {

// Line ending used to join preprocessed output lines and to lay out error texts.
const char* const kCrLf = "\r\n";

// Normalises a function name for the lookup tables, so "  run " and "Run" both become "RUN".
std::string upperTrim(std::string_view s) { return upperAscii(trim(s)); }

// Strips a leading LOCAL, PUBLIC, STATIC or PRIVATE and the blanks after it.
std::string stripDeclarationKeyword(const std::string& d) {
    // A name after the keyword is returned as `firstWord` left it; any other declaration comes
    // back trimmed.
    std::string rest;
    std::string w = firstWord(d, &rest);
    if (w == "LOCAL" || w == "PUBLIC" || w == "STATIC" || w == "PRIVATE") return rest;
    return trim(d);
}

// The first character must be a letter or underscore and the rest letters, digits or underscores:
// "_x1" passes, while "1x" and "" fail.
bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// The script-visible engine object (SCRIPTENGINE()); it forgets the engine
// object when that ends.
class EngineHandle final : public xbase::XObject {
public:
    // Holds a raw pointer back to its `TScript`; the script's destructor calls `forget`, so a
    // handle a script still holds never reaches a destroyed script.
    explicit EngineHandle(TScript* s) : s_(s) {}
    std::string className() const override { return "TSCRIPT"; }
    void forget() { s_ = nullptr; }

    bool send(xbase::Engine& e, const xbase::Symbol& m, xbase::Args& a, Value& r) override {
        // A forgotten handle answers no message, and the engine then treats every send as unknown.
        if (!s_) return false;
        const std::string& n = m.name;
        if (n == "CERROR") r = Value::text(s_->cError);
        else if (n == "CLINE") r = Value::text(s_->cLine);
        else if (n == "NLINE") r = Value::integer(s_->nLine);
        else if (n == "CTEXT") r = Value::text(s_->cText);
        else if (n == "CPPO") r = Value::text(s_->cPPO);
        else if (n == "LPREPROCESS") r = Value::logical(s_->lPreprocess);
        else if (n == "ISERROR") r = Value::logical(s_->IsError());
        else if (n == "GETERROR") r = Value::text(s_->GetError());
        else if (n == "ADDERROR") r = Value::text(s_->AddError(a.isText(0) ? a.text(0) : "", a.logical(1, true)));
        else if (n == "ISFUNCTION") r = Value::logical(a.isText(0) && s_->IsFunction(a.text(0), a.logical(1, false)));
        else if (n == "GETFUNCTION") {
            auto fn = a.isText(0) ? s_->GetFunction(a.text(0)) : nullptr;
            r = fn ? Value::object(fn) : Value();
        } else if (n == "RUN") {
            // The first argument names the function and the rest are forwarded; `TScript::Run`
            // keeps at most ten of them.
            std::vector<Value> args;
            for (int i = 1; i < a.count(); ++i) args.push_back(a.raw(i));
            r = s_->Run(a.isText(0) ? a.text(0) : "", std::move(args));
        } else if (n == "CLASSNAME") r = Value::text("TSCRIPT");
        else return false;
        return true;
    }
    // Only CERROR can be assigned; every other property can only be read through `send`.
    bool assign(xbase::Engine&, const xbase::Symbol& m, const Value& v) override {
        if (!s_) return false;
        if (m.name == "CERROR") s_->cError = v.deref().asText();
        else return false;
        return true;
    }

private:
    TScript* s_;
};

// The shared preprocessor context as scripts hold it (Scr_GetPPP()).
class PreprocessorHandle final : public xbase::XObject {
public:
    // Keeps a reference to the runtime's preprocessor without owning it, so the handle must not
    // outlive that runtime.
    explicit PreprocessorHandle(xbase::Preprocessor& pp) : pp_(pp) {}
    std::string className() const override { return "PPCONTEXT"; }
    bool send(xbase::Engine&, const xbase::Symbol& m, xbase::Args& a, Value& r) override {
        // ADDRULE leaves the result untouched; TRANSLATE answers the rewritten text.
        if (m.name == "ADDRULE" && a.isText(0)) pp_.directive(a.text(0));
        else if (m.name == "TRANSLATE" && a.isText(0)) r = Value::text(pp_.translate(a.text(0)));
        else return false;
        return true;
    }
    xbase::Preprocessor& pp() { return pp_; }

private:
    xbase::Preprocessor& pp_;
};

// Declared here because the definition sits in the anonymous namespace at the end of the file, but
// the constructor below needs it.
void registerEngineFunctions(ScriptRuntime& rt);

}  // namespace

// Element order is name, value, initial value, declared flag, initializer text; SCR_VARLIST
// returns rows in this shape.
Value ScrVar::toArray() const {
    return Value::array({Value::text(name), value, initial, Value::logical(declared), Value::text(init)});
}

// Builds a semicolon list of include folders: the script folder first, then each INCLUDE entry,
// keeping only entries that are existing directories. With scriptDir "s" (existing) and INCLUDE
// "a;;b" where only "a" exists, the result is "s;a". If nothing survives, scriptDir is returned
// unchecked.
std::string rutaInclude(const std::string& scriptDir) {
    std::vector<std::string> carpetas{scriptDir};
    if (const char* env = std::getenv("INCLUDE"); env && *env) {
        std::string resto = env;
        // The `<=` bound and the break at npos also handle a trailing separator: "a;" yields "a"
        // and then "", and the empty entry is skipped below.
        for (std::size_t p = 0; p <= resto.size();) {
            std::size_t fin = resto.find(';', p);
            carpetas.push_back(resto.substr(p, fin == std::string::npos ? std::string::npos : fin - p));
            if (fin == std::string::npos) break;
            p = fin + 1;
        }
    }
    std::string include;
    for (const std::string& c : carpetas) {
        std::string os = c;
        // Backslashes are turned into slashes only for the existence test; the result keeps each
        // entry as it was written.
        std::replace(os.begin(), os.end(), '\\', '/');
        std::error_code ec;
        if (c.empty() || !std::filesystem::is_directory(ansiToPath(os), ec)) continue;
        include += (include.empty() ? "" : ";") + c;
    }
    return include.empty() ? scriptDir : include;
}

// One place that formats an error object as text, so every `cError` set from an error object reads
// alike.
std::string SCR_GETERROR(const ErrorInfo& e) { return xbase::errorText(e); }

std::string hrbLoadFailure(const std::string& path) {
    std::error_code ec;
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    // A missing file and a file that exists but did not load get different messages.
    if (!fs::exists(ansiToPath(p), ec)) return "Fichero inexistente: \r\n\r\n" + path;
    return "Error en carga de fichero: \r\n\r\n" + path;
}

// ScriptRuntime ------------------------------------------------------------------

ScriptRuntime::ScriptRuntime(xbase::Engine& engine) : oScrFun(engine.symbol("OSCRFUN")), engine_(engine) {
    // Registering in the constructor makes the engine functions available before any script
    // compiles.
    registerEngineFunctions(*this);
}

// Public bindings are released in the engine before the lists are cleared, because the publics and
// functions hold the engine's blocks and objects.
ScriptRuntime::~ScriptRuntime() {
    // Publics and functions hold blocks and objects of the engine.
    for (ScrVar& v : aPublics)
        if (v.symbol) engine_.variables().releasePublic(v.symbol);
    aPublics.clear();
    aFunctions.clear();
    classes.clear();
    declaring.reset();
    currentWith = Value();
    currentSelf = Value();
}

std::shared_ptr<xbase::XClass> ScriptRuntime::findClass(const std::string& name) const {
    std::string n = upperAscii(name);
    for (const auto& c : classes)
        if (c->name() == n) return c;
    return nullptr;
}

// Level 0 is the innermost frame. Levels deeper than the local frame chain go to the outer run
// info with the count already walked taken off: with two local frames, level 3 asks the outer info
// for level 1.
std::string ScriptRuntime::procName(int level) const {
    int l = 0;
    for (Frame* f = top; f; f = f->parent, ++l)
        if (l == level) return f->fn->cName;
    return outerRunInfo ? outerRunInfo->procName(level - l) : std::string();
}

int ScriptRuntime::procLine(int level) const {
    int l = 0;
    for (Frame* f = top; f; f = f->parent, ++l)
        if (l == level) return f->current ? f->current->nLine : 0;
    return outerRunInfo ? outerRunInfo->procLine(level - l) : 0;
}

// Without an outer run info the current work area is reported as 1 and there are no work areas.
int ScriptRuntime::currentArea() const { return outerRunInfo ? outerRunInfo->currentArea() : 1; }

std::vector<WorkAreaInfo> ScriptRuntime::workAreas() const {
    return outerRunInfo ? outerRunInfo->workAreas() : std::vector<WorkAreaInfo>{};
}

// ScriptScope ------------------------------------------------------------------

std::vector<std::string> readableFolders(const TScript& s) {
    // Unlike `includeFolders`, these folders are not checked for existence, and an already
    // resolved `aInclude` is used as is.
    if (s.aInclude) return *s.aInclude;
    std::string path = s.cIncludePath;
    if (path.empty()) {
        const char* env = std::getenv("INCLUDE");
        path = env ? env : "";
    }
    std::vector<std::string> out;
    std::string err;
    for (const std::string& p : line2List(path, ';', err)) {
        std::string t = trim(p);
        // `break`, not `continue`: "a;;b" yields only "a", and an empty list falls back to ".".
        if (t.empty()) break;
        out.push_back(t);
    }
    if (out.empty()) out.push_back(".");
    return out;
}

ScriptScope::ScriptScope(TScript& s)
    : rt_(s.runtime()), profile_(s.engine(), s.profile, readableFolders(s)) {
    // `runDepth` counts open scopes. Inner scopes return here, so only the outermost one installs
    // the handlers, and each scope still builds its own profile guard.
    if (rt_.runDepth++ > 0) return;
    outermost_ = true;
    xbase::Engine& e = rt_.engine();
    // The previous error block is kept so the destructor can put it back.
    savedBlock_ = e.errorBlock();
    // Zero division is answered with 0 when substitution is allowed. An open error with OS code
    // 32, or an append-lock error, is answered with .F. and sets `netErr` when a default is
    // allowed. Every other error, or a call with no error object, becomes an `ErrorBreak`.
    e.setErrorBlock(xbase::nativeBlock([&e](const Value* args, std::size_t n) -> Value {
        auto info = n ? xbase::errorOf(args[0]) : nullptr;
        if (!info) throw ErrorBreak(ErrorInfo{});
        if (info->genCode == gencode::ZeroDiv && info->canSubstitute) return Value::integer(0);
        if (((info->genCode == gencode::Open && info->osCode == 32) || info->genCode == gencode::AppendLock) &&
            info->canDefault) {
            e.netErr = true;
            return Value::logical(false);
        }
        throw ErrorBreak(info);
    }));
    savedUnresolved_ = e.unresolvedCall;
    ScriptRuntime* rt = &rt_;
    // A call the engine cannot resolve is looked up among the current script's functions (static
    // ones first, through `GetFunction`) and run as a nested call. Returning false lets the engine
    // raise its own undefined-function error.
    e.unresolvedCall = [rt](xbase::Engine&, const xbase::Symbol& sym, xbase::Args& a, Value& out) {
        TScript* cur = rt->current();
        if (!cur) return false;
        auto fn = cur->GetFunction(sym.name);
        if (!fn) return false;
        std::vector<Value> args;
        args.reserve(static_cast<std::size_t>(a.count()));
        for (int i = 0; i < a.count(); ++i) args.push_back(a.raw(i));
        out = fn->Run(args, {}, {}, true);
        return true;
    };
    // Errors the program's C++ code raises while serving a script are the
    // script's errors (a TRY catches them; otherwise they end the run).
    coreBlock_.emplace([&e](ErrorInfo& err) -> Value { return e.raise(err); });
    // `setRunInfo` hands back the previous run info; it is kept so that `procName`/`procLine` can
    // go past the script frames and so that the destructor can restore it.
    rt_.outerRunInfo = setRunInfo(&rt_);
}

ScriptScope::~ScriptScope() {
    // The depth is decremented for every scope, but only the outermost one undoes the handlers, in
    // the reverse order of setup.
    --rt_.runDepth;
    if (!outermost_) return;
    xbase::Engine& e = rt_.engine();
    coreBlock_.reset();
    e.setErrorBlock(savedBlock_);
    e.unresolvedCall = savedUnresolved_;
    setRunInfo(rt_.outerRunInfo);
    rt_.outerRunInfo = nullptr;
}

// TScript ------------------------------------------------------------------------

TScript::TScript(ScriptRuntime& runtime, std::string text) : cText(std::move(text)), rt_(runtime) {
    // Each script owns one handle object, which SCRIPTENGINE() returns while this script is
    // current.
    handle_ = Value::object(std::make_shared<EngineHandle>(this));
}

TScript::~TScript() {
    // Detaches the handle before the script goes away, because scripts may still hold the handle
    // object.
    static_cast<EngineHandle*>(handle_.asObject())->forget();
    if (rt_.current() == this) rt_.setCurrent(nullptr);
}

// `generation` is bumped and the shared function table cleared, so this affects every script of
// the runtime; publics are released from the engine as well.
void TScript::Reset() {
    ++rt_.generation;
    rt_.aFunctions.clear();
    aStaticFun.clear();
    EndPublics(true);
    cText.clear();
    cError.clear();
}

// The folders are resolved once and cached in `aInclude`; later calls reuse them even if the path
// changes. Reading stops at the first empty entry, and the first entry that is not a directory
// fails with its name in `cError`.
bool TScript::includeFolders() {
    if (aInclude) return true;
    std::string path = cIncludePath;
    if (path.empty()) {
        const char* env = std::getenv("INCLUDE");
        path = env ? env : "";
    }
    if (path.empty()) path = ".";
    std::vector<std::string> folders;
    std::string err;
    for (const std::string& p : line2List(path, ';', err)) {
        std::string t = trim(p);
        if (t.empty()) break;
        std::string os = t;
        std::replace(os.begin(), os.end(), '\\', '/');
        std::error_code ec;
        if (!fs::is_directory(ansiToPath(os), ec)) {
            cError = "Include Directory " + t + " not found";
            return false;
        }
        folders.push_back(t);
    }
    aInclude = std::move(folders);
    return true;
}

std::string TScript::PreProcess(const std::string& text) {
    cError.clear();
    aAvisos.clear();
    if (!includeFolders()) return {};
    xbase::Preprocessor& pp = rt_.preprocessor();
    std::string out;
    // The stop and the time bound of the run reach into the include files
    // and long statements; an include brings no more than a script may be.
    pp.interruptCheck = [this] { interrumpe(); };
    pp.maxIncludeBytes = kMaxTextoScript;
    pp.maxIncludeTotal = kMaxTextoIncluido;
    struct Suelta {
        xbase::Preprocessor& pp;
        ~Suelta() { pp.interruptCheck = nullptr; }
    } suelta{pp};
    try {
        // The context is reset and given its fixed define and search paths before the user rules,
        // so those rules can rely on them.
        pp.reset();
        pp.directive("#DEFINE HB_CLASS_CH_");
        for (const std::string& f : *aInclude) pp.addSearchPath(f);
        // For restricted profiles an #include may only name files inside the include folders.
        if (isRestricted(profile)) {
            std::vector<std::string> folders = *aInclude;
            pp.includeCheck = [folders](const std::string& p) { return pathInside(p, folders); };
        } else {
            pp.includeCheck = nullptr;
        }
        for (const std::string& r : aUserRules) pp.directive(r);

        std::string pending;
        bool inComment = false;
        bool rulesAdded = false;
        int lineNo = 0;
        std::size_t pos = 0;
        std::string raw;
        // The class, TRY and Self rules are added just before the first statement starting with
        // FUNCTION, so only statements from there on are rewritten by them. Every output line gets
        // a line marker that `compileText` reads back as the source line.
        auto statement = [&]() {
            if (!rulesAdded && startsWith(pending, "FUNCTION")) {
                AddRules();
                rulesAdded = true;
            }
            out += lineMarker(lineNo) + pp.translate(pending) + kCrLf;
        };
        while (readLine(text, pos, raw)) {
            interrumpe();
            // `compileText` reads at most five digits of a line marker, so a longer script could
            // not carry its line numbers.
            if (++lineNo > 99999) {
                cError = "Script too long: more than 99999 lines";
                return {};
            }
            // A failure names the source line it happened on.
            nLine = lineNo;
            cLine = trim(raw);
            std::string err;
            // `inComment` carries an open block comment from one physical line to the next.
            std::string clean = dropBlockComments(rtrim(raw), inComment, err);
            if (!err.empty()) {
                cError = err;
                return {};
            }
            pending += clean;
            std::string lt = ltrim(pending);
            // Comment and blank lines produce no output line at all; the markers on later lines
            // keep the numbering right.
            if (lt.empty() || startsWith(lt, "*") || startsWith(lt, "//")) {
                pending.clear();
                continue;
            }
            // A trailing ';' continues the statement on the next line, joined by one blank: "x
            // :=;" followed by "1" becomes "x := 1".
            if (!pending.empty() && pending.back() == ';') {
                pending.pop_back();
                if (pending.empty() || pending.back() != ' ') pending += ' ';
                continue;
            }
            if (startsWith(lt, "#")) {
                // An #include is checked here first so that a missing file gets this message. A
                // name containing a slash or backslash is tested as written; a bare name is looked
                // for in each include folder. The first and last characters are dropped when the
                // name starts with a quote or '<', so "\"defs.ch\"" becomes defs.ch.
                if (startsWithNoCase(lt, "#INCLUDE")) {
                    std::string rest;
                    std::size_t sp = lt.find_first_of(" \t");
                    rest = sp == std::string::npos ? "" : trim(lt.substr(sp));
                    std::size_t end = rest.find_first_of(" \t");
                    std::string name = rest.substr(0, end);
                    if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'' || name[0] == '<'))
                        name = name.substr(1, name.size() - 2);
                    std::string local = name;
                    std::replace(local.begin(), local.end(), '\\', '/');
                    bool found = false;
                    std::error_code ec;
                    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) {
                        found = fs::is_regular_file(ansiToPath(local), ec);
                    } else {
                        for (const std::string& f : *aInclude) {
                            std::string folder = f;
                            std::replace(folder.begin(), folder.end(), '\\', '/');
                            if (fs::is_regular_file(ansiToPath(folder + "/" + local), ec)) found = true;
                        }
                    }
                    if (!found) {
                        cError = "Can't open #include file: '" + name + "'";
                        return {};
                    }
                }
                pp.directive(lt);
                // A directive line leaves an empty marked line, so the output keeps one line per
                // source statement.
                out += lineMarker(lineNo) + kCrLf;
            } else if (!trim(pending).empty()) {
                statement();
            } else {
                out += lineMarker(lineNo) + kCrLf;
            }
            pending.clear();
        }
        // A last statement with no line ending after it is still translated.
        if (!trim(pending).empty()) statement();
        aAvisos = pp.warnings;
        // An #if still open at the end fails, and no source line is blamed.
        if (pp.openConditionals() > 0) {
            cLine.clear();
            cError = "Missing #endif";
            return {};
        }
    } catch (const RuntimeError& e) {
        // The error object is kept for the caller, and its description becomes `cError`.
        oError = e.shared();
        cError = e.info().description;
        return {};
    } catch (const xbase::BreakSignal&) {
        lBreak = true;
        cError = "BREAK";
        return {};
    } catch (const std::bad_alloc&) {
        sinMemoria("PREPROCESS");
        return {};
    } catch (const std::length_error&) {
        sinMemoria("PREPROCESS");
        return {};
    }
    // `cPPO` is only set when preprocessing succeeded.
    cPPO = out;
    return out;
}

void TScript::sinMemoria(const std::string& operacion) {
    // A memory failure is reported like any other script error, with `oError` and `cError` both
    // set.
    auto e = std::make_shared<ErrorInfo>(xbase::memoryError(operacion));
    oError = e;
    cError = SCR_GETERROR(*e);
}

// The rules map CLASS, ENDCLASS, DATA, COMPONENT and METHOD onto function headers and calls of the
// Scr class functions, TRY/CATCH/FINALLY onto the _SCR keywords, and Self, :: and Super: onto
// ScrSelf(). They are static text and are added once per preprocessing run.
void TScript::AddRules() {
    static const char* const rules[] = {
        "#DEFINE __VXSCRIPT__",
        "#translate END WITH => END_WITH",
        "#xcommand CLASS <x> => FUNCTION <x>();ScrNewClass( <'x'> )",
        "#xcommand CLASS <x> FROM <y> => FUNCTION <x>();ScrNewClass( <'x'>, <'y'> )",
        "#xcommand ENDCLASS => ScrEndClass();RETURN ScrObject()",
        "#xcommand END CLASS => ScrEndClass();RETURN ScrObject()",
        "#xcommand DATA <x> [ INIT <y> ] => ScrDataClass( <'x'>, [ <y> ])",
        "#xcommand COMPONENT <x> [ INIT <y> ] => ScrDataClass( <'x'>, [ <y> ])",
        "#xcommand METHOD <x> => ScrMethodClass( <'x'> )",
        "#xcommand METHOD <x> INLINE <y> => ScrInLineClass( <'x'>, <'y'> )",
        "#xcommand METHOD <x> CLASS <y> => FUNCTION <y>_<x>",
        "#xcommand TRY => TRY_SCR",
        "#xcommand CATCH [ <x> ] => CATCH_SCR [ <x> ]",
        "#xcommand FINALLY => FINALLY_SCR",
        "#xtranslate Self => ScrSelf()",
        "#xtranslate :: => ScrSelf():",
        "#xtranslate Super: => ScrSelf():__Super():",
        "#xtranslate HB_QWITH() => ScrSetWith()",
    };
    for (const char* r : rules) rt_.preprocessor().directive(r);
}

bool TScript::Compile() { return Compile(cText); }

bool TScript::Compile(const std::string& text) {
    // A new generation marks whatever was compiled before as out of date; the script becomes
    // current before preprocessing so that engine functions called meanwhile find it.
    ++rt_.generation;
    cError.clear();
    lBreak = false;
    rt_.setCurrent(this);
    cText = text;
    std::string src = cText;
    if (lPreprocess) {
        src = PreProcess(cText);
        if (!cError.empty()) return false;
    }
    // The scope is opened only after preprocessing succeeded, so the error block and
    // unresolved-call routing cover the compiling itself.
    ScriptScope scope(*this);
    xbase::Settings& set = engine().settings();
    bool exact = set.exact;
    // SET EXACT is switched off while compiling and restored after a normal return or one of the
    // caught failures.
    set.exact = false;
    bool ok = false;
    try {
        ok = compileText(src);
    } catch (const xbase::BreakSignal&) {
        lBreak = true;
        cError = "BREAK";
    } catch (const std::bad_alloc&) {
        sinMemoria("COMPILE");
    } catch (const std::length_error&) {
        sinMemoria("COMPILE");
    }
    set.exact = exact;
    // A function may record an error in `cError` without `compileText` returning false, so both
    // are checked.
    return ok && cError.empty();
}

void TScript::interrumpe() {
    if (engine().interruptCheck) engine().interruptCheck();
}

bool TScript::compileText(const std::string& src) {
    nLine = 1;
    std::shared_ptr<TScrFun> open;
    std::string pending;
    bool inComment = false;
    int counted = 0;
    std::size_t pos = 0;
    std::string raw;
    auto fail = [&]() { return !cError.empty(); };
    while (readLine(src, pos, raw)) {
        interrumpe();
        ++counted;
        std::string t = trim(raw);
        // Lines from the preprocessor start with '#' and up to five digits: "#00012 x := 1" sets
        // `nLine` to 12 and leaves "x := 1". No digits means a real directive reached the
        // compiler, which only happens with preprocessing off.
        if (startsWith(t, "#")) {
            int n = 0;
            for (std::size_t i = 1; i < 6 && i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
                n = n * 10 + (t[i] - '0');
            if (n == 0) {
                cLine = t;
                cError = "The pre-processor engine must be turned ON to compile this source line: " + t;
                return false;
            }
            nLine = n;
            t = trim(t.substr(std::min<std::size_t>(6, t.size())));
            if (t.empty()) continue;
        } else if (!lPreprocess) {
            nLine = counted;
        }
        // A line starting with ';' is a continuation of the statement in `pending`.
        if (startsWith(t, ";")) {
            pending += t.substr(1) + " ";
            continue;
        }
        std::string err;
        std::string clean = dropBlockComments(t, inComment, err);
        if (!err.empty()) {
            cLine = t;
            cError = err;
            return false;
        }
        pending += clean;
        std::string lt = ltrim(pending);
        // External declarations are ignored.
        if (lt.empty() || startsWith(lt, "*") || startsWith(lt, "//") || startsWithNoCase(lt, "EXTERN")) {
            pending.clear();
            continue;
        }
        if (!pending.empty() && pending.back() == ';') {
            pending.pop_back();
            pending += ' ';
            continue;
        }
        pending = trim(pending);
        if (pending.empty()) continue;
        // `bCompile`, when set, may rewrite every statement before it is split; an error it sets
        // stops compiling.
        if (bCompile) {
            pending = bCompile(pending, nLine);
            if (fail()) return false;
        }
        cLine = pending;
        std::vector<std::string> statements = line2List(pending, ';', err);
        pending.clear();
        if (!err.empty()) {
            cError = err;
            return false;
        }
        for (const std::string& st : statements) {
            // A line of many statements is as long to compile as many lines.
            interrumpe();
            std::string s = trim(st);
            if (s.empty()) continue;
            std::string rest;
            std::string w = firstWord(s, &rest);
            std::string u = upperAscii(s);
            // A header is a statement starting with FUNCTION, PROCEDURE or their STATIC forms; any
            // statement containing "->" is never taken as a header.
            bool header = (startsWith(u, "FUNCTION ") || startsWith(u, "PROCEDURE ") ||
                           startsWith(u, "STATIC FUNCTION ") || startsWith(u, "STATIC PROCEDURE ")) &&
                          u.find("->") == std::string::npos;
            if (header) {
                // A new header closes the open function first, and its failure stops compiling.
                if (open && !open->Close()) return false;
                open = std::make_shared<TScrFun>(*this, s);
                if (fail()) return false;
            } else if (w == "STATIC" && !open && !continuesExpression(rest)) {
                AddPublic(s);
            } else if (w == "PUBLIC" && !continuesExpression(rest)) {
                AddPublic(s);
            } else if (open) {
                open->AddLine(s);
            } else {
                cError = "Statement outside of procedure or function";
            }
            if (fail()) return false;
        }
    }
    // The last function has no following header, so it is closed here.
    if (open && !fail()) open->Close();
    return !fail();
}

void TScript::addFunction(const std::shared_ptr<TScrFun>& fn) {
    // Static functions go to this script's table and others to the runtime's shared one; an
    // existing entry of the same name is removed first, so the newest definition replaces the old
    // one.
    FunctionTable& table = fn->lStatic ? aStaticFun : rt_.aFunctions;
    table.erase(std::remove_if(table.begin(), table.end(), [&](const auto& p) { return p.first == fn->cName; }),
                table.end());
    table.emplace_back(fn->cName, fn);
    fn->oScript = nullptr;
}

Value TScript::Run(std::string_view name, std::vector<Value> args) {
    rt_.setCurrent(this);
    cError.clear();
    lBreak = false;
    // Arguments past the tenth are dropped.
    if (args.size() > 10) args.resize(10);
    std::shared_ptr<TScrFun> fn;
    std::string operation;
    if (name.empty()) {
        // With no name the first function of the shared table runs.
        if (!rt_.aFunctions.empty()) fn = rt_.aFunctions.front().second;
        else operation = "No functions available";
    } else {
        fn = GetFunction(name);
        operation = upperTrim(name);
    }
    if (!fn) {
        cError = "Function not found on script";
        // A missing function produces a NoFunc error object with the arguments and the operation
        // "NAME(...)", just as a raised error would.
        auto e = std::make_shared<ErrorInfo>();
        e->genCode = gencode::NoFunc;
        e->description = cError;
        e->args = args;
        e->subSystem = "TSCRIPT";
        e->severity = ErrorSeverity::Error;
        e->operation = operation + "(...)";
        oError = e;
        return Value();
    }
    ScriptScope scope(*this);
    // Publics not yet declared in the engine are declared with their stored values before the
    // function runs.
    IniPublics();
    Value result;
    // `pending` is cleared before the run and again after it, so the error location it may hold
    // only ever belongs to this run.
    rt_.pending = {};
    try {
        result = fn->Run(args);
    } catch (const RuntimeError& e) {
        result = Value();
        // An `oError` already set during the run is kept. Otherwise the location in `pending` is
        // preferred over the current line, because it names the statement the error came from.
        if (!oError) {
            ScriptRuntime::Pending p = rt_.pending.error ? rt_.pending : ScriptRuntime::Pending{e.shared(), cLine, nLine};
            cLine = p.line;
            nLine = p.lineNo;
            oError = p.error ? p.error : e.shared();
            cError = SCR_GETERROR(*oError);
        }
    } catch (const xbase::BreakSignal&) {
        result = Value();
        lBreak = true;
        cError = "BREAK";
        if (rt_.pending.lineNo > 0) {
            cLine = rt_.pending.line;
            nLine = rt_.pending.lineNo;
        }
    } catch (const std::bad_alloc&) {
        result = Value();
        sinMemoria(upperTrim(name) + "(...)");
    } catch (const std::length_error&) {
        result = Value();
        sinMemoria(upperTrim(name) + "(...)");
    }
    rt_.pending = {};
    // Without release, `EndPublics` copies the engine's current public values back into
    // `aPublics`.
    EndPublics();
    return result;
}

std::shared_ptr<TScrFun> TScript::GetFunction(std::string_view name) const {
    std::string n = upperTrim(name);
    if (n.empty()) return nullptr;
    // The script's static functions are searched first, so a static function hides a shared one of
    // the same name.
    for (const auto& [k, f] : aStaticFun)
        if (k == n) return f;
    for (const auto& [k, f] : rt_.aFunctions)
        if (k == n) return f;
    return nullptr;
}

bool TScript::IsFunction(std::string_view name, bool lStatic) const {
    std::string n = upperTrim(name);
    if (n.empty()) return false;
    auto has = [&](const FunctionTable& t) {
        return std::any_of(t.begin(), t.end(), [&](const auto& p) { return p.first == n; });
    };
    // The static table is consulted only when asked, unlike `GetFunction`, which always looks
    // there first.
    return has(rt_.aFunctions) || (lStatic && has(aStaticFun));
}

bool TScript::DelFunction(std::string_view name, bool lStatic) {
    std::string n = upperTrim(name);
    FunctionTable& t = lStatic ? aStaticFun : rt_.aFunctions;
    // Only the first entry with the name is removed, from the one table chosen by `lStatic`.
    auto it = std::find_if(t.begin(), t.end(), [&](const auto& p) { return p.first == n; });
    if (it == t.end()) return false;
    t.erase(it);
    return true;
}

std::shared_ptr<const xbase::Expression> TScript::compileExpression(const std::string& text) {
    std::string t = trim(text);
    // Empty text returns null without setting `cError`; `varList` counts that as success with a
    // NIL value.
    if (t.empty()) return nullptr;
    // Unbalanced brackets or quotes are reported before the engine compiler sees the text.
    std::string err = balanceError(t);
    if (!err.empty()) {
        cError = err;
        return nullptr;
    }
    try {
        return engine().compile(t);
    } catch (const RuntimeError& e) {
        oError = e.shared();
        cError = SCR_GETERROR(e.info());
        return nullptr;
    }
}

std::vector<ScrVar> TScript::varList(const std::string& declaration, bool evaluate) {
    std::vector<ScrVar> out;
    std::string d = stripDeclarationKeyword(trim(declaration));
    std::string err;
    std::vector<std::string> pieces = line2List(d, ',', err);
    if (!err.empty()) {
        cError = err;
        return {};
    }
    auto eval = [&](const std::string& text, Value& v) {
        auto e = compileExpression(text);
        // A null result with no error means an empty initializer; the value stays NIL.
        if (!e) return cError.empty();
        try {
            v = engine().eval(*e);
            return true;
        } catch (const RuntimeError& x) {
            oError = x.shared();
            cError = SCR_GETERROR(x.info());
        } catch (const xbase::BreakSignal&) {
            cError = "BREAK";
        }
        return false;
    };
    for (const std::string& piece : pieces) {
        std::string p = trim(piece);
        if (p.empty()) continue;
        ScrVar v;
        std::size_t as = std::string::npos;
        std::size_t assign = findTopLevel(p, ":=");
        std::string name = assign == std::string::npos ? p : trim(p.substr(0, assign));
        if (assign != std::string::npos) {
            v.init = trim(p.substr(assign + 2));
            // With `evaluate` false an initializer is kept only as text; the bracket form below is
            // evaluated either way.
            if (evaluate && !eval(v.init, v.value)) return out;
        } else if (p.find('[') != std::string::npos && p.find(']') != std::string::npos) {
            std::size_t b = p.find('['), e = p.rfind(']');
            name = trim(p.substr(0, b));
            // "aX[3]" declares AX with the initializer "Array(3)", which is evaluated at once.
            v.init = "Array(" + p.substr(b + 1, e - b - 1) + ")";
            if (!eval(v.init, v.value)) return out;
        }
        // A typed declaration: "nTotal AS NUMERIC".
        as = findWord(name, "AS");
        if (as != std::string::npos && as > 0) name = trim(name.substr(0, as));
        if (!isIdentifier(name)) {
            // A name that is not an identifier is compiled as an assignment so that the engine's
            // own syntax error fills `cError`; the generic message is used only if it sets none.
            compileExpression(name + " := NIL");
            if (cError.empty()) cError = "Syntax error in declaration: " + p;
            return out;
        }
        v.name = upperAscii(name);
        // `initial` keeps the evaluated starting value, while `value` follows the variable after
        // runs.
        v.initial = v.value;
        v.symbol = engine().symbol(v.name);
        out.push_back(std::move(v));
    }
    return out;
}

bool TScript::AddPublic(const std::string& declaration) {
    std::optional<ScriptScope> scope;
    // A scope is opened only when no run is in progress, so declarations compiled outside a run
    // still evaluate under the script's error handling.
    if (rt_.runDepth == 0) scope.emplace(*this);
    std::vector<ScrVar> vars = varList(declaration, true);
    if (!cError.empty() || vars.empty()) return false;
    // `cPublics` collects the declaration text without the keyword, each followed by a comma.
    rt_.cPublics += stripDeclarationKeyword(trim(declaration)) + ",";
    for (ScrVar& v : vars) {
        auto it = std::find_if(rt_.aPublics.begin(), rt_.aPublics.end(), [&](const ScrVar& p) { return p.name == v.name; });
        if (it == rt_.aPublics.end()) {
            rt_.aPublics.push_back(std::move(v));
        } else {
            // Compiling again starts the variable from its initializer again.
            it->value = v.value;
            // The entry is marked undeclared, so the next `IniPublics` stores the new value in the
            // engine again.
            it->initial = v.initial;
            it->init = v.init;
            it->declared = false;
        }
    }
    return true;
}

void TScript::IniPublics() {
    xbase::DynamicVariables& vars = engine().variables();
    for (ScrVar& v : rt_.aPublics) {
        // A public is declared once; later runs find its binding as the previous run left it.
        if (v.declared) continue;
        if (!v.symbol) v.symbol = engine().symbol(v.name);
        xbase::Binding& b = vars.declarePublic(v.symbol);
        xbase::storageOf(b.value) = v.value;
        v.declared = true;
    }
}

void TScript::EndPublics(bool release) {
    xbase::DynamicVariables& vars = engine().variables();
    if (release) {
        // Release drops the engine bindings and forgets the publics completely.
        for (ScrVar& v : rt_.aPublics)
            if (v.symbol) vars.releasePublic(v.symbol);
        rt_.aPublics.clear();
        rt_.cPublics.clear();
        return;
    }
    // Otherwise only values are copied back, so `aPublics` and GetVars show what the last run
    // left.
    for (ScrVar& v : rt_.aPublics)
        if (v.declared && v.symbol)
            if (xbase::Binding* b = vars.publicOf(v.symbol)) v.value = b->value.deref();
}

bool TScript::MsgError() {
    if (cError.empty()) return false;
    std::string text = cError;
    // Every '&' is removed from the shown text.
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    // The line number and text are added only when a line is known.
    if (nLine > 0) text += " on line: " + std::to_string(nLine) + ":" + kCrLf + kCrLf + cLine;
    interaction().warning(text, "vxScript Error");
    return true;
}

std::string TScript::GetError() const {
    if (cError.empty()) return {};
    std::string text = cError;
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    // Unlike `MsgError`, the line part is always appended, even when `nLine` is 0.
    return text + " on line: " + std::to_string(nLine) + ":" + kCrLf + kCrLf + cLine;
}

std::string TScript::AddError(const std::string& text, bool clear) {
    // By default the new text replaces `cError`; with `clear` false it is appended.
    if (clear) cError.clear();
    cError += text;
    return text;
}

// Engine functions ---------------------------------------------------------------

namespace {

using xbase::Args;

// The engine argument of the SCR_ functions is the current engine object
// anyway: one compiles or runs at a time.
TScript* currentScript(ScriptRuntime& rt) { return rt.current(); }

void registerEngineFunctions(ScriptRuntime& rt) {
    xbase::Engine& e = rt.engine();
    ScriptRuntime* r = &rt;
    // Answers the current script's handle, or NIL when no script is current.
    e.registerFunction("SCRIPTENGINE", [r](Args&) -> Value { return r->current() ? r->current()->handle() : Value(); });
    e.registerFunction("SCR_ADDCUSTOMERROR", [r](Args& a) -> Value {
        TScript* s = r->current();
        if (!s) return Value();
        // A non-text first argument is added in its literal form.
        return Value::text(s->AddError(a.isText(0) ? a.text(0) : xbase::literalForm(a.engine(), a[0]), a.logical(1, true)));
    });
    e.registerFunction("SCR_GETPPP", [r](Args&) -> Value {
        return Value::object(std::make_shared<PreprocessorHandle>(r->preprocessor()));
    });
    e.registerFunction("__PP_STDRULES", [r](Args&) -> Value {
        r->preprocessor().addStandardRules();
        return Value();
    });
    e.registerFunction("SCR_MACEVAL", [r](Args& a) -> Value {
        TScript* s = currentScript(*r);
        if (!s || !a.isText(0)) return Value();
        auto x = s->compileExpression(a.text(0));
        if (!x) return Value();
        // The third argument defaults to true, which returns a block built from the compiled text;
        // false evaluates it at once and turns a runtime error into `cError`.
        if (a.logical(2, true)) return a.engine().compileBlock(x->text());
        try {
            return a.engine().eval(*x);
        } catch (const RuntimeError& err) {
            s->oError = err.shared();
            s->cError = SCR_GETERROR(err.info());
            return Value();
        }
    });
    e.registerFunction("SCR_VARLIST", [r](Args& a) -> Value {
        TScript* s = currentScript(*r);
        if (!s || !a.isText(0)) return Value::array();
        std::vector<Value> out;
        // Initializers are evaluated unless the third argument is .F.; each variable becomes a
        // five-element array.
        for (const ScrVar& v : s->varList(a.text(0), a.logical(2, true))) out.push_back(v.toArray());
        return Value::array(std::move(out));
    });
    e.registerFunction("SCR_LINE2LIST", [r](Args& a) -> Value {
        TScript* s = currentScript(*r);
        // The separator is the first character of the third argument, and a comma when that is
        // missing or empty.
        char sep = a.isText(2) && !a.text(2).empty() ? a.text(2)[0] : ',';
        std::string err;
        std::vector<Value> out;
        for (const std::string& p : line2List(a.isText(0) ? a.text(0) : "", sep, err)) out.push_back(Value::text(p));
        if (!err.empty() && s) s->cError = err;
        return Value::array(std::move(out));
    });
    e.registerFunction("SCR_GETERROR", [](Args& a) -> Value {
        auto info = xbase::errorOf(a[0]);
        return Value::text(info ? SCR_GETERROR(*info) : "");
    });
    e.registerFunction("GETSCRTOKEN", [](Args& a) -> Value { return Value::text(GETSCRTOKEN(static_cast<int>(a.integer(0)))); });
    // Answers the n-th element (counted from 1) of an array, or the n-th character of a text:
    // ("abc", 2) gives "b". Out of range gives NIL for an array and "" for a text.
    e.registerFunction("SCR_FOREACHPOS", [](Args& a) -> Value {
        long long n = a.integer(1);
        if (a.isArray(0)) {
            const auto& items = a[0].items();
            return n >= 1 && n <= static_cast<long long>(items.size()) ? items[static_cast<std::size_t>(n) - 1] : Value();
        }
        if (a.isText(0)) {
            const std::string& t = a.text(0);
            return n >= 1 && n <= static_cast<long long>(t.size()) ? Value::text(t.substr(static_cast<std::size_t>(n) - 1, 1))
                                                                   : Value::text("");
        }
        return Value();
    });
    // A stack of loop positions: no argument reads the top, 0 pushes 1, 1 increments the top, and
    // -1 pops and returns the new top. The sequence 0, 1, -1 answers 1, 2, then 0 on an empty
    // stack.
    auto enumIndex = [r](Args& a) -> Value {
        std::vector<int>& st = r->enumIndex;
        if (a.count() == 0 || a.isNil(0)) return Value::integer(st.empty() ? 0 : st.back());
        long long op = a.integer(0);
        if (op == 0) {
            st.push_back(1);
            return Value::integer(1);
        }
        if (op == 1) {
            if (st.empty()) return Value::integer(0);
            return Value::integer(++st.back());
        }
        if (op == -1 && !st.empty()) st.pop_back();
        return Value::integer(st.empty() ? 0 : st.back());
    };
    e.registerFunction("SB_ENUMINDEX", enumIndex);
    e.registerFunction("HB_ENUMINDEX", enumIndex);
    // The parameters of the running script function: how many the caller
    // passed, and the value of each (a declared parameter as it stands now).
    e.registerFunction("PCOUNT", [r](Args&) -> Value {
        // Counts the arguments the caller passed, not the declared parameters; with no running
        // frame it is 0.
        return Value::integer(r->top && r->top->args ? static_cast<long long>(r->top->args->size()) : 0);
    });
    // A declared parameter is read, and with a second argument written, through its current
    // dynamic binding, so it shows assignments made in the body. Positions past the declared
    // parameters read the passed argument, and anything else is NIL.
    auto pvalue = [r](Args& a) -> Value {
        Frame* f = r->top;
        long long n = a.integer(0, 0);
        if (!f || !f->args || n < 1) return Value();
        std::size_t i = static_cast<std::size_t>(n) - 1;
        if (i < f->fn->aParams.size()) {
            xbase::Symbol* s = f->fn->aParams[i].symbol;
            // A parameter whose symbol has no binding answers NIL, even when a value was passed
            // for it.
            if (!s || !s->top) return Value();
            if (a.count() > 1) xbase::storageOf(s->top->value) = a[1];
            return s->top->value.deref();
        }
        if (i < f->args->size()) return (*f->args)[i].deref();
        return Value();
    };
    e.registerFunction("PVALUE", pvalue);
    e.registerFunction("HB_PVALUE", pvalue);
    // Calls `pvalue` once per passed argument, so declared parameters appear with their current
    // values.
    e.registerFunction("HB_APARAMS", [r, pvalue](Args& a) -> Value {
        std::vector<Value> out;
        Frame* f = r->top;
        std::size_t n = f && f->args ? f->args->size() : 0;
        for (std::size_t i = 1; i <= n; ++i) {
            Value arg = Value::integer(static_cast<long long>(i));
            xbase::Args one(a.engine(), &arg, 1, nullptr);
            out.push_back(pvalue(one));
        }
        return Value::array(std::move(out));
    });
    e.registerFunction("SCRSETWITH", [r](Args& a) -> Value {
        // With an argument it sets the object of the current WITH OBJECT; it always answers the
        // current one.
        if (a.count() > 0) r->currentWith = a[0];
        return r->currentWith;
    });
    // The class functions are registered after the engine functions.
    registerClassFunctions(rt);
}

}  // namespace

}  // namespace tallyra::scripting
