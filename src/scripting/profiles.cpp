/*
 * Defines which capability flags each script profile denies, tests whether a path lies inside a
 * set of folders, and applies both to an engine for the lifetime of a ProfileScope. The
 * constructor saves the engine's denied flags and file check before widening them, and the
 * destructor puts both back, so scopes must end in the reverse order they began.
 */
#include "scripting/profiles.h"

#include <algorithm>
#include <filesystem>

#include "core/text.h"

namespace tallyra::scripting {

namespace fs = std::filesystem;

// Every profile denies kRunsCommands; only restricted profiles add the eight further flags.
unsigned deniedFlags(ScriptProfile p) {
    unsigned always = xbase::kRunsCommands;
    if (!isRestricted(p)) return always;
    return always | xbase::kWritesFiles | xbase::kReadsEnvironment | xbase::kSendsMail | xbase::kManagesCompanies |
           xbase::kDeletesBooks | xbase::kWritesBooks | xbase::kPrints;
}

// Only UserProcess is unrestricted; any other profile, including one added to the enum later,
// counts as restricted.
bool isRestricted(ScriptProfile p) { return p != ScriptProfile::UserProcess; }

namespace {
// Turns backslashes into slashes, makes the path absolute and resolves links. If that fails, it
// falls back to the lexically normal absolute path, which does not follow links.
fs::path normal(const std::string& ansiPath) {
    std::string p = ansiPath;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::error_code ec;
    fs::path abs = fs::absolute(ansiToPath(p), ec);
    // Symbolic links are followed, so a link inside the folder cannot lead out.
    fs::path canon = fs::weakly_canonical(abs, ec);
    return ec ? abs.lexically_normal() : canon;
}
}  // namespace

// Compares whole components, not text prefixes. With root "scripts/", "scripts/bank/a.prg" matches
// because every root component equals the target component in the same place. "scriptsold/a.prg"
// fails on its first component, and "scripts" alone fails only if the target runs out first. An
// empty path, and empty folder entries, never match.
bool pathInside(const std::string& path, const std::vector<std::string>& folders) {
    if (path.empty()) return false;
    fs::path target = normal(path);
    for (const std::string& f : folders) {
        if (f.empty()) continue;
        fs::path root = normal(f);
        auto t = target.begin();
        auto r = root.begin();
        bool inside = true;
        for (; r != root.end(); ++r, ++t) {
            if (r->empty()) continue;  // a trailing separator
            if (t == target.end() || *t != *r) {
                inside = false;
                break;
            }
        }
        if (inside) return true;
    }
    return false;
}

// ORs the profile's flags into the saved ones, so a nested scope can only deny more. A restricted
// profile replaces the file check with one that refuses every write and allows reads only inside
// `readable`. UserProcess leaves the existing check in place.
ProfileScope::ProfileScope(xbase::Engine& engine, ScriptProfile profile, std::vector<std::string> readable)
    : engine_(engine), savedFlags_(engine.deniedFlags()), savedCheck_(engine.fileAccessCheck) {
    engine.setDeniedFlags(savedFlags_ | deniedFlags(profile));
    if (isRestricted(profile)) {
        engine.fileAccessCheck = [readable = std::move(readable)](const std::string& path, bool write) {
            return !write && pathInside(path, readable);
        };
    }
}

// Restores exactly what the constructor saved, including an empty check.
ProfileScope::~ProfileScope() {
    engine_.setDeniedFlags(savedFlags_);
    engine_.fileAccessCheck = std::move(savedCheck_);
}

}  // namespace tallyra::scripting
