#include "core/interaction.h"

namespace tallyra {

namespace {
class SilentInteraction : public Interaction {
public:
    void info(std::string_view, std::string_view) override {}
    void stop(std::string_view, std::string_view) override {}
    void warning(std::string_view, std::string_view) override {}
    bool yesNo(std::string_view, std::string_view) override { return false; }
    void setWaitCursor(bool) override {}
    void processEvents() override {}
};

SilentInteraction silent;
Interaction* current = &silent;
}  // namespace

Interaction& interaction() { return *current; }

Interaction* setInteraction(Interaction* i) {
    Interaction* prev = current == &silent ? nullptr : current;
    current = i ? i : &silent;
    return prev;
}

}  // namespace tallyra
