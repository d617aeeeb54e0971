#include "core/runinfo.h"

namespace tallyra {

namespace {
class EmptyRunInfo : public RunInfo {
public:
    std::string procName(int) const override { return {}; }
    int procLine(int) const override { return 0; }
    // The classic run time starts with area 1 selected.
    int currentArea() const override { return 1; }
    std::vector<WorkAreaInfo> workAreas() const override { return {}; }
};

EmptyRunInfo empty;
RunInfo* current = &empty;
}  // namespace

RunInfo& runInfo() { return *current; }

RunInfo* setRunInfo(RunInfo* r) {
    RunInfo* prev = current == &empty ? nullptr : current;
    current = r ? r : &empty;
    return prev;
}

}  // namespace tallyra
