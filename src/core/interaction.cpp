/*
 * Keeps the installed Interaction, with a silent one standing in when none is installed, and two
 * scoped trackers. UserWait adds up the time that nested waits span, measured once from the
 * outermost wait. OperationProgress keeps a thread-local bar and the from-to share of it that the
 * innermost step owns; reportProgress maps done/total into that share. Scopes must end in reverse
 * order of opening, since each destructor restores what its constructor saved.
 */
#include "core/interaction.h"

namespace tallyra {

namespace {
class SilentInteraction : public Interaction {
public:
    void info(std::string_view, std::string_view) override {}
    void stop(std::string_view, std::string_view) override {}
    void warning(std::string_view, std::string_view) override {}
    // The silent default answers every question "no"; noYes and retryCancel fall through to false
    // as well.
    bool yesNo(std::string_view, std::string_view) override { return false; }
    void setWaitCursor(bool) override {}
    void processEvents() override {}
};

SilentInteraction silent;
Interaction* current = &silent;
}  // namespace

Interaction& interaction() { return *current; }

namespace {
int userWaitDepth = 0;
std::chrono::steady_clock::time_point userWaitStart;
std::chrono::nanoseconds userWaitDone{0};
}  // namespace

std::chrono::nanoseconds userWaitTime() {
    if (userWaitDepth > 0) return userWaitDone + (std::chrono::steady_clock::now() - userWaitStart);
    return userWaitDone;
}

UserWait::UserWait() {
    // Only the outermost wait starts the clock; inner waits just raise the depth.
    if (userWaitDepth++ == 0) userWaitStart = std::chrono::steady_clock::now();
}

UserWait::~UserWait() {
    if (--userWaitDepth == 0) userWaitDone += std::chrono::steady_clock::now() - userWaitStart;
}

namespace {
// The bar of the running operation and the share of it the current step is.
thread_local Progress* progressBar = nullptr;
thread_local double progressFrom = 0, progressTo = 1;
thread_local int progressShown = -1;
}  // namespace

OperationProgress::OperationProgress(Progress* bar)
    : prevBar_(progressBar), prevFrom_(progressFrom), prevTo_(progressTo) {
    progressBar = bar;
    progressFrom = 0;
    progressTo = 1;
    progressShown = -1;
    if (bar) {
        bar->setMaximum(kProgressSteps);
        bar->setValue(0);
    }
}

OperationProgress::OperationProgress(double from, double to)
    : prevBar_(progressBar), prevFrom_(progressFrom), prevTo_(progressTo) {
    // A step maps into its parent's range: inside a step covering 0.5 to 1, a step from 0 to 0.5
    // covers 0.5 to 0.75 of the bar.
    progressFrom = prevFrom_ + (prevTo_ - prevFrom_) * from;
    progressTo = prevFrom_ + (prevTo_ - prevFrom_) * to;
}

OperationProgress::~OperationProgress() {
    progressBar = prevBar_;
    progressFrom = prevFrom_;
    progressTo = prevTo_;
}

void reportProgress(std::uint64_t done, std::uint64_t total) {
    if (!progressBar || total == 0) return;
    double share = done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    // For example, in a step covering 0.25 to 0.75 with done 1 of 2: (0.25 + 0.5 * 0.5) * 1000 +
    // 0.5 rounds to 500.
    int value = static_cast<int>(
        (progressFrom + (progressTo - progressFrom) * share) * OperationProgress::kProgressSteps + 0.5);
    // Redrawing costs: only a step the bar shows.
    if (value == progressShown) return;
    progressShown = value;
    progressBar->setValue(value);
    interaction().repaint();
}

Interaction* setInteraction(Interaction* i) {
    // Answers null rather than the silent default, so passing the answer back to setInteraction
    // restores the same state.
    Interaction* prev = current == &silent ? nullptr : current;
    current = i ? i : &silent;
    return prev;
}

}  // namespace tallyra
