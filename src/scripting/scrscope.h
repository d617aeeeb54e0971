// What is in force while a script compiles or runs (installed by the
// outermost compile or run, nested ones reuse it): the script error handler
// (a division by zero answers 0, a sharing failure sets the network-error
// flag, everything else breaks out to the run loop, where a TRY may catch it),
// calls of undefined functions resolved to script functions, the program's own
// error block routed into the script's, the live call stack for the error
// log, and the object's profile.
#pragma once

#include <optional>

#include "core/errorblock.h"
#include "scripting/profiles.h"
#include "scripting/tscript.h"

namespace tallyra::scripting {

class ScriptScope {
public:
    explicit ScriptScope(TScript& script);
    ~ScriptScope();
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;

private:
    ScriptRuntime& rt_;
    ProfileScope profile_;
    Value savedBlock_;
    std::function<bool(xbase::Engine&, const xbase::Symbol&, xbase::Args&, Value&)> savedUnresolved_;
    std::optional<ScopedErrorBlock> coreBlock_;
    bool outermost_ = false;
};

// The folders a restricted script may read: its include folders.
std::vector<std::string> readableFolders(const TScript& script);

}  // namespace tallyra::scripting
