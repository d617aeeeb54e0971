// The GUI side of the core's ask/tell interface: message boxes with the
// program's titles and Spanish buttons, the nestable wait cursor and letting
// pending events run. Installed by the program at start-up.
#pragma once

#include "core/interaction.h"

class QWidget;

namespace tallyra {

class QtInteraction : public Interaction {
public:
    // The title a box gets when the caller gives none.
    static constexpr const char* kDefaultTitle = "Tallyra";

    void info(std::string_view text, std::string_view title) override;
    void stop(std::string_view text, std::string_view title) override;
    void warning(std::string_view text, std::string_view title) override;
    bool yesNo(std::string_view text, std::string_view title) override;
    bool noYes(std::string_view text, std::string_view title) override;
    bool retryCancel(std::string_view text, std::string_view title) override;
    // Nested calls: the busy cursor shows from the first "on" to the matching last "off".
    void setWaitCursor(bool on) override;
    void processEvents() override;
    void repaint() override;
    void beep() override;

    int waitDepth() const noexcept { return waitDepth_; }

private:
    int waitDepth_ = 0;
};

// The window a box or dialog opens over: the active window, else the first visible top-level one.
QWidget* dialogParent();

}  // namespace tallyra
