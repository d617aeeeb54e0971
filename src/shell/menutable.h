// The main window's menus, tool bars and explorer-bar groups as data: every
// entry with its caption (the "&" marks the mnemonic), shortcut, hint, image,
// the guards it checks first and its target: a page opened by name, a modal
// dialog by class name, or a command of the main window by name. The window
// builds its menu bar and tool bars from these tables and runs every entry
// through runMenuEntry; a page or dialog class that is not registered yet, or
// a command that does not exist yet, answers the pending message. Later pages
// and dialogs only register their classes (and commands) to come alive here.
// No window code: the tables and the dispatch are tested headless.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class ShellServices;

// The checks an entry makes before its target, in its order; each refusal
// tells its own message and stops the entry.
enum class Guard {
    Empresa,      // "Debe seleccionar primero una empresa" (information box)
    SoloLectura,  // read-only users: "No tiene derechos suficientes para realizar esa acción"
    Super,        // "Sólo los super usuarios pueden acceder a esta opción"
    Admin,        // "Sólo los administradores pueden acceder a esta opción"
    Exportacion,  // "No tiene suficientes derechos para realizar esta acción"
    Recepcion,    // "Debe ser super usuario para poder utilizar esta opción"
};

struct MenuTarget {
    enum class Kind { None, Page, Dialog, Command };
    Kind kind = Kind::None;
    // Page: the name after "TFld" ("Cuentas"); dialog: the class ("TFrmConfig");
    // command: the main window's command ("SeleccionarEmpresa").
    std::string name;
    // Pages: one instance selected again (reuse) or a new one each time;
    // whether a company must be open; whether the open company is closed first.
    bool reuse = true;
    bool needsCompany = true;
    bool closesCompany = false;
    // Dialogs: the dialog's year field starts at the company's fiscal year
    // (the dialog finds it in its property "nPeriodo" before it is built).
    bool presetYear = false;
};

struct MenuEntry {
    enum class Kind {
        Menu,       // a menu of the bar (depth 0) or a sub-menu (depth 1): the entries below it, one level deeper
        Item,       // a command of a menu
        Separator,  // a line between items
        Hidden,     // a command reached only from a tool bar or a key
    };
    Kind kind = Kind::Item;
    int depth = 0;
    std::string caption;   // program text, with the "&" of the mnemonic
    std::string shortcut;  // shown after the caption ("Ctrl+E"); the keys are the window's own
    std::string hint;      // program text (the status bar's)
    std::string image;     // an image of the program's set ("" for none)
    // The name by which tool bars and keys reach the entry (the main window's method).
    std::string command;
    std::vector<Guard> guards;
    MenuTarget target;
};

// The menu bar, in order: each menu, then its items (sub-menus nested by depth).
const std::vector<MenuEntry>& menuTable();
// The entry of a command name; null when no entry has it.
const MenuEntry* findMenuEntry(std::string_view command);

// One button of a tool bar; a click runs its command. A drop-down lists
// further commands beside it, or names one of the window's own menus.
struct ToolBarEntry {
    struct Drop {
        std::string caption;  // "" for a separator
        std::string command;
    };
    int bar = 1;  // 1 to 4
    std::string caption;
    std::string tooltip;
    std::string image;
    std::string command;
    std::vector<Drop> dropDown;
    std::string dropMenu;  // "oProcMenu" or "oDebugMenu": the window's menu as drop-down
    bool hidden = false;   // shown only when asked (the "Internal" button)
};
const std::vector<ToolBarEntry>& toolBarTable();

// The explorer bar's groups, each one option list the shown page fills.
// Pages name an item's image by its index in the list's own images.
struct ExplorerGroup {
    std::string title;
    std::string list;                 // the member name: "oOpManten", "oOpProcs", "oOpOther"
    std::vector<std::string> images;  // by index; "" for an index without one of its own
};
const std::vector<ExplorerGroup>& explorerGroups();

// The items of the process menu before the user's processes: "Editar este
// menú" (its editor), then a separator.
const std::vector<ToolBarEntry::Drop>& procMenuHead();

// "Proceso pendiente de realización, disculpe las molestias."
std::string msgPendiente();
void Pendiente();

// What running an entry needs of the main window.
class MenuPort {
public:
    virtual ~MenuPort() = default;
    virtual ShellServices* services() = 0;
    virtual bool pageExists(std::string_view name) = 0;       // "TFld" + name registered
    virtual bool dialogExists(std::string_view className) = 0;
    virtual bool commandExists(std::string_view command) = 0;
    // Closes every page and the open company (false when a page stays open).
    virtual bool closeCompany() = 0;
    virtual void openPage(const MenuTarget& target) = 0;  // OpenFolderPage with the target's rules
    virtual void openDialog(const MenuTarget& target) = 0;
    virtual void runCommand(std::string_view command) = 0;
};

// Checks the guards in order; the first refusal tells its message and
// answers false.
bool passesGuards(const std::vector<Guard>& guards, ShellServices* services);

// Runs an entry: its guards, then its target; a target that does not exist
// yet answers the pending message.
void runMenuEntry(const MenuEntry& entry, MenuPort& port);

// The caption without its mnemonic mark ("&&" stays one "&").
std::string plainCaption(std::string_view caption);

}  // namespace tallyra
