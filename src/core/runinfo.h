// What the running program can tell about itself when an error happens: the
// live call stack (procedure names and lines) and the run-time work areas in
// use. The script engine installs its implementation; C++ code alone has no
// such stack, and the default answers an empty one.
#pragma once

#include <string>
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

// The installed implementation (never null).
RunInfo& runInfo();
// Installs `r` (null restores the empty default); returns the previous one.
RunInfo* setRunInfo(RunInfo* r);

}  // namespace tallyra
