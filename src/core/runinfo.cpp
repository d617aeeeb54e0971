#include "core/runinfo.h"

#include <exception>

namespace tallyra {

namespace {

struct Site {
    std::string name;
    int line = 0;
};

thread_local std::vector<Site> sites;
thread_local std::vector<Site> unwound;
thread_local std::size_t unwoundDepth = 0;

class NativeRunInfo : public RunInfo {
public:
    std::string procName(int level) const override {
        if (level < 0 || level >= static_cast<int>(sites.size())) return {};
        return sites[sites.size() - 1 - static_cast<std::size_t>(level)].name;
    }
    int procLine(int level) const override {
        if (level < 0 || level >= static_cast<int>(sites.size())) return 0;
        return sites[sites.size() - 1 - static_cast<std::size_t>(level)].line;
    }
    // The classic run time starts with area 1 selected.
    int currentArea() const override { return 1; }
    std::vector<WorkAreaInfo> workAreas() const override { return {}; }
};

NativeRunInfo native;
RunInfo* current = &native;
}  // namespace

CallSite::CallSite(std::string name, std::source_location at)
    : depth_(sites.size()), uncaught_(std::uncaught_exceptions()) {
    unwound.clear();
    sites.push_back({std::move(name), static_cast<int>(at.line())});
}

CallSite::~CallSite() {
    if (sites.size() <= depth_) return;
    Site site = std::move(sites[depth_]);
    sites.resize(depth_);
    if (std::uncaught_exceptions() <= uncaught_) return;
    // Unwinding: the sites come innermost first; a site that does not
    // continue the list belongs to another exception.
    if (!unwound.empty() && unwoundDepth != depth_ + 1) unwound.clear();
    unwound.push_back(std::move(site));
    unwoundDepth = depth_;
}

std::vector<std::pair<std::string, int>> takeUnwoundSites() {
    std::vector<std::pair<std::string, int>> out;
    for (Site& s : unwound) out.emplace_back(std::move(s.name), s.line);
    unwound.clear();
    return out;
}

RunInfo& runInfo() { return *current; }

RunInfo* setRunInfo(RunInfo* r) {
    // The previous one is answered as it is, the default too, so that an
    // implementation installed on top (the script engine's) can go on to it.
    RunInfo* prev = current;
    current = r ? r : &native;
    return prev;
}

}  // namespace tallyra
