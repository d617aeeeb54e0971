// The menus of the program as it is built: every entry of the menu table,
// driven through its guards with the classes and commands the program
// registers at start-up (no window is made), reaches what it names; none
// answers "Proceso pendiente de realización...". An entry whose page,
// dialog or command is not built yet goes into the pending list below,
// which must match exactly, so that none falls back into it unseen.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/programclasses.h"
#include "core/interaction.h"
#include "framework/registry.h"
#include "shell/frmmain.h"
#include "shell/menutable.h"
#include "shell/shell_test_support.h"

namespace tallyra {
namespace {

// The commands whose entries answer "pending" in this build, with what
// they wait for.
const std::set<std::string> kPendientes = {};

// A user with every right and a company open.
struct FullRights : RightsServices {
    FullRights() { admin = super = true; }
};

// The window's side with the program's registry: what is registered is
// recorded as reached instead of being opened; a page that is not is
// answered "pending", as the page dispatcher does.
class ProgramPort : public MenuPort {
public:
    FullRights srv;
    std::string reached;
    ShellServices* services() override { return &srv; }
    bool pageExists(std::string_view n) override { return isPageRegistered(n); }
    bool dialogExists(std::string_view n) override {
        std::string name(n);
        return isDialogRegistered(name.rfind("TFrm", 0) == 0 ? name.substr(4) : name);
    }
    bool commandExists(std::string_view n) override { return mainCommandExists(n); }
    bool closeCompany() override { return true; }
    void openPage(const MenuTarget& t) override {
        if (isPageRegistered(t.name)) reached = "TFld" + t.name;
        else Pendiente();
    }
    void openDialog(const MenuTarget& t) override { reached = t.name; }
    void runCommand(std::string_view c) override { reached = std::string(c); }
};

TEST(ProgramMenus, EveryEntryReachesWhatTheProgramRegistersButThePendingOnes) {
    registerProgramClasses();
    std::set<std::string> pendientes;
    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Kind::Item && e.kind != MenuEntry::Kind::Hidden) continue;
        SCOPED_TRACE(e.command);
        ProgramPort port;
        ScopedRecordingInteraction ui;
        runMenuEntry(e, port);
        if (ui.last() == msgPendiente()) {
            pendientes.insert(e.command);
            EXPECT_EQ(port.reached, "");
        } else {
            EXPECT_TRUE(ui.messages.empty()) << ui.last();
            EXPECT_FALSE(port.reached.empty());
        }
    }
    EXPECT_EQ(pendientes, kPendientes);
}

}  // namespace
}  // namespace tallyra
