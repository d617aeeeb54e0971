// What the running program can tell about itself when an error happens: the
// live call stack (procedure names and lines) and the run-time work areas in
// use. The script engine installs its implementation, whose outer levels are
// the default's; the default answers the program's own C++ call sites (the
// actions of pages, dialogs and the main window that are running, marked by
// CallSite), innermost first.
#pragma once

#include <source_location>
#include <string>
#include <utility>
#include <vector>

namespace tallyra {

struct WorkAreaInfo {
    int area = 0;
    std::string alias;
    long recNo = 0;
    std::string filter;
    std::string relation;
    int indexOrder = 0;
    std::string indexKey;
};

class RunInfo {
public:
    virtual ~RunInfo() = default;
    // Level 0 is the innermost active procedure; "" past the outermost one.
    virtual std::string procName(int level) const = 0;
    virtual int procLine(int level) const = 0;
    // The selected work area and the areas with a table open.
    virtual int currentArea() const = 0;
    virtual std::vector<WorkAreaInfo> workAreas() const = 0;
};

// A named place of the program's C++ code ("TFldUsuarios:AddRecord") on the
// call stack while it runs, so that an error can say where it happened when
// no script runs. Only on the GUI thread's actions, never in hot loops.
class CallSite {
public:
    explicit CallSite(std::string name, std::source_location at = std::source_location::current());
    ~CallSite();
    CallSite(const CallSite&) = delete;
    CallSite& operator=(const CallSite&) = delete;

private:
    std::size_t depth_;
    int uncaught_;
};

// The sites the last exception unwound through, innermost first ({name,
// line}); the list is emptied by the call. An exception caught in an event
// handler's wrapper has left the sites it passed: this tells where it came from.
std::vector<std::pair<std::string, int>> takeUnwoundSites();

// The installed implementation (never null).
RunInfo& runInfo();
// Installs `r` (null restores the default); returns the previous one.
RunInfo* setRunInfo(RunInfo* r);

}  // namespace tallyra
