// What a script may do, by where it comes from. User processes (which the
// user runs on purpose) get the full function set. Bank-rule scripts, tax
// model scripts and integrity expressions arrive in files from elsewhere:
// they get no file writing or deletion, no file reading outside the script
// folder, no environment variables, no mail and no printing, and of the host objects
// nothing that administers companies or users, deletes from the books or
// writes to them: they read, and build the entry or invoice the user will
// post, creating a missing sub-account at most. No profile may start an
// operating-system command.
//
// A profile is applied to the engine for the duration of a compile or a run
// (ProfileScope): functions whose capability flags it denies behave as
// undefined, and the run-time file functions ask the engine's file check.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "xbase/engine.h"

namespace tallyra::scripting {

enum class ScriptProfile {
    UserProcess,
    BankRule,
    TaxModel,
    Integrity,
};

// Capability flags the profile denies.
unsigned deniedFlags(ScriptProfile p);
bool isRestricted(ScriptProfile p);

// True when `path` (Windows-1252, "\" or "/" separators, relative to the
// current folder) lies inside one of `folders`.
bool pathInside(const std::string& path, const std::vector<std::string>& folders);

class ProfileScope {
public:
    // Files may be read inside `readable` (restricted profiles only).
    ProfileScope(xbase::Engine& engine, ScriptProfile profile, std::vector<std::string> readable);
    ~ProfileScope();
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    xbase::Engine& engine_;
    unsigned savedFlags_;
    std::function<bool(const std::string&, bool)> savedCheck_;
};

}  // namespace tallyra::scripting
