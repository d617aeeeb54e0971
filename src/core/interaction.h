// How core code asks or tells the user without knowing about windows: the GUI
// installs its implementation at start-up; tests install a recording one.
// Without any installed, messages are dropped and questions answer "no".
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class Interaction {
public:
    virtual ~Interaction() = default;
    virtual void info(std::string_view text, std::string_view title) = 0;
    virtual void stop(std::string_view text, std::string_view title) = 0;
    virtual void warning(std::string_view text, std::string_view title) = 0;
    virtual bool yesNo(std::string_view text, std::string_view title) = 0;
    // The same question with "No" as the default answer.
    virtual bool noYes(std::string_view text, std::string_view title) { return yesNo(text, title); }
    // "Reintentar" or "Cancelar": true to try again.
    virtual bool retryCancel(std::string_view, std::string_view) { return false; }
    // The application's busy state; calls nest.
    virtual void setWaitCursor(bool on) = 0;
    // Lets pending window messages run inside a long loop.
    virtual void processEvents() = 0;
    // Lets the windows redraw (a progress bar) without running what the user
    // types or clicks: for loops that hold a transaction open, where a
    // re-entered page could write into it.
    virtual void repaint() {}
    // The system's warning sound (e.g. nothing further to move to).
    virtual void beep() {}
};

// A progress bar that a long operation advances: a page or dialog hands its
// own; the operation sets the maximum, then the value after each step.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
};

// The progress of the long operation running now, for loops deep below the
// code that shows it (a file or database copy, writing an archive): they tell
// how far they are with reportProgress, and the bar of the innermost scope
// shows it, redrawn at once; without a scope nothing happens. A scope opened
// inside another stands for a share of its work (the steps of one
// operation). GUI thread only.
class OperationProgress {
public:
    // The bar of a new operation: its maximum becomes kProgressSteps.
    explicit OperationProgress(Progress* bar);
    // A step of the running operation, from `from` to `to` (0 to 1) of it.
    OperationProgress(double from, double to);
    ~OperationProgress();
    OperationProgress(const OperationProgress&) = delete;
    OperationProgress& operator=(const OperationProgress&) = delete;

    static constexpr int kProgressSteps = 1000;

private:
    Progress* prevBar_;
    double prevFrom_, prevTo_;
};
void reportProgress(std::uint64_t done, std::uint64_t total);

// The installed implementation (never null).
Interaction& interaction();
// Installs `i` (null restores the silent default); returns the previous one.
Interaction* setInteraction(Interaction* i);

// The time the program has spent waiting for the person: a box, a modal
// window or a file dialog open. A script's time bound does not count it.
// GUI thread only.
std::chrono::nanoseconds userWaitTime();
// Counts its life as waiting for the person (waits inside one count once).
class UserWait {
public:
    UserWait();
    ~UserWait();
    UserWait(const UserWait&) = delete;
    UserWait& operator=(const UserWait&) = delete;
};

// Shows the wait cursor for the life of the guard.
class WaitCursor {
public:
    WaitCursor() { interaction().setWaitCursor(true); }
    ~WaitCursor() { interaction().setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Records every call; questions are answered from a queue (default "no").
class RecordingInteraction : public Interaction {
public:
    struct Message {
        std::string kind;  // "info", "stop", "warning", "yesno", "noyes", "retry"
        std::string text;
        std::string title;
    };
    // What was shown, in order. A message read past the end (a test whose
    // dialog never came) reads as an empty one, so the test's own check fails
    // instead of reading outside the list.
    struct Messages : std::vector<Message> {
        using std::vector<Message>::vector;
        Message& operator[](std::size_t i) { return i < size() ? std::vector<Message>::operator[](i) : none(); }
        const Message& operator[](std::size_t i) const {
            return i < size() ? std::vector<Message>::operator[](i) : none();
        }
        Message& front() { return (*this)[0]; }
        const Message& front() const { return (*this)[0]; }
        Message& back() { return empty() ? none() : std::vector<Message>::back(); }
        const Message& back() const { return empty() ? none() : std::vector<Message>::back(); }

    private:
        static Message& none() {
            static Message empty;
            empty = {};
            return empty;
        }
    };
    Messages messages;
    std::deque<bool> answers;
    int waitDepth = 0;
    int maxWaitDepth = 0;
    int eventsProcessed = 0;
    int repaints = 0;
    int beeps = 0;

    void info(std::string_view text, std::string_view title) override { add("info", text, title); }
    void stop(std::string_view text, std::string_view title) override { add("stop", text, title); }
    void warning(std::string_view text, std::string_view title) override { add("warning", text, title); }
    bool yesNo(std::string_view text, std::string_view title) override { return ask("yesno", text, title); }
    bool noYes(std::string_view text, std::string_view title) override { return ask("noyes", text, title); }
    bool retryCancel(std::string_view text, std::string_view title) override { return ask("retry", text, title); }
    void setWaitCursor(bool on) override {
        waitDepth += on ? 1 : -1;
        if (waitDepth > maxWaitDepth) maxWaitDepth = waitDepth;
    }
    void processEvents() override { ++eventsProcessed; }
    void repaint() override { ++repaints; }
    void beep() override { ++beeps; }

    // The text of the last message, or "" when none.
    std::string last() const { return messages.empty() ? std::string() : messages.back().text; }

private:
    void add(const char* kind, std::string_view text, std::string_view title) {
        messages.push_back({kind, std::string(text), std::string(title)});
    }
    bool ask(const char* kind, std::string_view text, std::string_view title) {
        add(kind, text, title);
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Installs a recording interaction for the life of a test scope.
class ScopedRecordingInteraction : public RecordingInteraction {
public:
    ScopedRecordingInteraction() : previous_(setInteraction(this)) {}
    ~ScopedRecordingInteraction() override { setInteraction(previous_); }

private:
    Interaction* previous_;
};

}  // namespace tallyra
