// The main window's menu and tool-bar tables without a window: every entry
// run through the dispatch with the user's rights and the company state it
// meets, checking the guards' order and messages, the target it reaches (or
// the pending message for what this build does not have), and that tool
// bars and keys reach entries that exist.
#include "shell/menutable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "shell/pagefuncs.h"
#include "shell/shell_test_support.h"

namespace tallyra {
namespace {

// The window's side, recording what the entries ask of it.
class RecordingPort : public MenuPort {
public:
    // Admin and super start true, so a port built with no further setup passes the Admin, Super
    // and Recepcion guards. The main test overwrites all five rights flags for each state.
    RecordingPort() { srv.admin = srv.super = true; }
    // The rights and company state that every guard consults through services().
    RightsServices srv;
    // These sets start empty, and the three exists checks answer true only for names inserted
    // here. Nothing is inserted in the pending test, so every target there counts as missing.
    std::set<std::string> pages, dialogs, commands;
    // An ordered log of what the dispatch asked for. The tests join it with "|" and compare it
    // with the expected text, e.g. "close company|page Empresas (no company needed)".
    std::vector<std::string> calls;
    ShellServices* services() override { return &srv; }
    // The name is copied into a std::string because count on a std::set<std::string> with the
    // default comparator takes a std::string, not a string_view.
    bool pageExists(std::string_view n) override { return pages.count(std::string(n)) > 0; }
    bool dialogExists(std::string_view n) override { return dialogs.count(std::string(n)) > 0; }
    bool commandExists(std::string_view n) override { return commands.count(std::string(n)) > 0; }
    // This port always returns true, so a dispatch that closes the company first is never refused
    // here. The close is logged before the company flag is cleared.
    bool closeCompany() override {
        calls.push_back("close company");
        srv.CerrarEmpresa();
        return true;
    }
    // A reusable target records as "page X" and a fresh one as "new page X". A page not needing a
    // company gets a suffix, e.g. Empresas gives "page Empresas (no company needed)".
    void openPage(const MenuTarget& t) override {
        calls.push_back(std::string(t.reuse ? "page " : "new page ") + t.name +
                        (t.needsCompany ? "" : " (no company needed)"));
    }
    // The year text is fixed here. It marks only that the target asked for a preset year; no year
    // is read from the target.
    void openDialog(const MenuTarget& t) override {
        calls.push_back("dialog " + t.name + (t.presetYear ? " (year 2024)" : ""));
    }
    void runCommand(std::string_view c) override { calls.push_back("command " + std::string(c)); }
};

// This message is plain ASCII and is used as is. The accented ones below go through ansi so they
// match what the recording interaction holds.
const std::string kCompany = "Debe seleccionar primero una empresa";
const std::string kReadOnly = ansi(u8"No tiene derechos suficientes para realizar esa acción");
const std::string kAdmin = ansi(u8"Sólo los administradores pueden acceder a esta opción");
const std::string kSuper = ansi(u8"Sólo los super usuarios pueden acceder a esta opción");
// This differs from kReadOnly only in word order, so each guard's expected message must be picked
// exactly.
const std::string kExport = ansi(u8"No tiene suficientes derechos para realizar esta acción");
// Recepcion checks the super flag but refuses with this message, not kSuper.
const std::string kReception = ansi(u8"Debe ser super usuario para poder utilizar esta opción");

// Every command of the menu table with the checks it makes, in their order,
// and what it reaches when they pass.
struct Row {
    const char* command;
    // The guards in the order the entry must check them. They are compared for equality with the
    // entry's own list, so order matters.
    std::vector<Guard> guards;
    // The calls joined by "|" that are expected once every guard passes and every target exists.
    const char* reached;
};
using G = Guard;
// A function-local static, built on the first call and returned by reference. Its row order is
// irrelevant because the test compares sets and looks rows up by command.
const std::vector<Row>& partTable() {
    static const std::vector<Row> rows = {
        {"SeleccionarEmpresa", {}, "command SeleccionarEmpresa"},
        {"Empresas", {G::Super}, "close company|page Empresas (no company needed)"},
        {"RangoTrabajo", {G::Empresa}, "dialog TFrmEmpFecRango"},
        {"CtasAgrup", {}, "page CtasAgrup"},
        {"Cuentas", {}, "page Cuentas"},
        {"TiposIva", {}, "page TiposIva"},
        {"Terceros", {}, "page Terceros"},
        {"Bancos", {}, "page Bancos"},
        {"BancosAuto", {}, "page BancosAuto"},
        {"LiquidAeat", {}, "new page AeatLiquid"},
        {"Etiquetas", {}, "page Etiquetas"},
        {"Conceptos", {}, "page Conceptos"},
        {"ConceptosBancos", {}, "page ConceptosBancos"},
        {"Diarios", {}, "page Diarios"},
        {"ActivosTipos", {}, "new page ActivosTipo"},
        {"FormasDePago", {}, "page FormasDePago"},
        {"Usuarios", {G::Admin}, "page Usuarios"},
        {"Config", {}, "dialog TFrmConfig"},
        {"EspecificarImpresora", {}, "command EspecificarImpresora"},
        {"Salir", {}, "command Salir"},
        {"Apuntes", {}, "new page Apuntes"},
        {"Facturas", {}, "new page Facturas"},
        {"Retenciones", {}, "new page Retenciones"},
        {"Activos", {}, "page Activos"},
        {"Cartera", {}, "new page CobrosPagos"},
        {"Remesas", {}, "page Remesas"},
        {"Sesion", {}, "page Sesion"},
        {"Extractos", {}, "new page Extracto"},
        {"LstPyG", {}, "page PyG"},
        {"LstBalSit", {}, "page BalSit"},
        {"LstBalSumas", {G::Empresa}, "dialog TFrmBalSumas (year 2024)"},
        {"LstBalComprobacion", {G::Empresa}, "dialog TFrmBalComprobacion (year 2024)"},
        {"LstBalMovimPeriodo", {G::Empresa}, "dialog TFrmBalMovPeriodo (year 2024)"},
        {"LstInfAnal", {}, "page InfAnal"},
        {"Graficos", {}, "new page Graficos"},
        {"ExportMod200", {G::Empresa}, "command ExportMod200"},
        {"ProcRegul", {G::Empresa, G::SoloLectura}, "dialog TFrmRegul"},
        {"ProcAnulRegul", {G::Empresa, G::SoloLectura}, "command ProcAnulRegul"},
        {"ProcCierre", {G::Empresa, G::SoloLectura}, "dialog TFrmCierre"},
        {"ProcAnulaCierre", {G::Empresa, G::SoloLectura}, "command ProcAnulaCierre"},
        {"ProcUsuario", {}, "new page Script"},
        {"ProcExternos", {}, "command ProcExternos"},
        {"BancosImport", {}, "page BancosImport"},
        {"Importacion", {G::Empresa, G::SoloLectura, G::Exportacion}, "dialog TFrmImpExp"},
        {"EmailEnvio", {G::Empresa, G::Exportacion}, "command EnvioEmpresa"},
        {"EmailRecepcion", {G::Recepcion}, "command RecepcionEmpresa"},
        {"CopiasSeguridad", {G::Empresa, G::SoloLectura, G::Exportacion}, "dialog TFrmCopiasSeg"},
        {"CopiaEmpresa", {G::Empresa}, "command CopiaEmpresa"},
        {"VerificarDatos", {G::Empresa, G::SoloLectura}, "dialog TFrmRepara"},
        {"ReasigApuntes", {G::Empresa, G::SoloLectura}, "dialog TFrmReasigMov"},
        {"ContaPlus", {G::Empresa, G::SoloLectura, G::Admin}, "dialog TFrmContaPlus"},
        {"ForzarActualizacion", {G::Super}, "command ForzarActualizacion"},
        {"Calculadora", {}, "command Calculadora"},
        {"Ayuda", {}, "command Ayuda"},
        {"Manual", {}, "command Manual"},
        {"Licencia", {}, "command Licencia"},
        {"Soporte", {}, "command Soporte"},
        {"Acerca", {}, "command Acerca"},
        // The tool bars' own: the "Internal" button and its menu, the process menu's editor.
        {"BtnDebugClick", {G::Empresa}, "command BtnDebugClick"},
        {"Desencriptar", {G::Empresa, G::Exportacion}, "command Desencriptar"},
        {"ProcMenuItem1Click", {}, "dialog TFrmProcMenu"},
    };
    // Duplicate commands in this list are caught by the insert check in the first test, not here.
    return rows;
}

// The user's situations: each takes one right away (or all of them).
struct State {
    const char* name;
    // noExport runs opposite to admin and super: true means the right is missing. readOnly true
    // likewise means a refusal.
    bool company, readOnly, admin, super, noExport;
};
// "all rights" passes every guard, and each of the next five removes exactly one right. "nothing
// at all" removes everything, so the first guard of each guarded row refuses.
const State kStates[] = {
    {"all rights", true, false, true, true, false},  {"no company", false, false, true, true, false},
    {"read-only", true, true, true, true, false},    {"not admin", true, false, false, true, false},
    {"not super", true, false, true, false, false},  {"no export", true, false, true, true, true},
    {"nothing at all", false, true, false, false, true},
};

// The refusal a guard makes in a situation ("" when it lets the user on).
std::string refusal(Guard g, const State& s) {
    // Example: EmailRecepcion in "not super" gives kReception, while ForzarActualizacion in the
    // same state gives kSuper.
    switch (g) {
        case G::Empresa: return s.company ? "" : kCompany;
        case G::SoloLectura: return s.readOnly ? kReadOnly : "";
        case G::Admin: return s.admin ? "" : kAdmin;
        case G::Super: return s.super ? "" : kSuper;
        case G::Exportacion: return s.noExport ? kExport : "";
        case G::Recepcion: return s.super ? "" : kReception;
    }
    // A value outside the listed guards yields no refusal.
    return "";
}

TEST(MenuTable, EveryCommandChecksItsGuardsInOrderThenReachesItsTarget) {
    // The table names every command of the menus and tool bars once.
    std::set<std::string> listed;
    // insert().second is false for a name already present, so a command listed twice fails with
    // its name.
    for (const Row& r : partTable()) EXPECT_TRUE(listed.insert(r.command).second) << r.command;
    std::set<std::string> commands;
    // Only Item and Hidden entries count. Menus and separators carry no command the table must
    // cover.
    for (const MenuEntry& e : menuTable())
        if (e.kind == MenuEntry::Kind::Item || e.kind == MenuEntry::Kind::Hidden) commands.insert(e.command);
    // Set equality works both ways: no menu command lacks a row, and no row names a command absent
    // from the menus.
    EXPECT_EQ(commands, listed);

    for (const Row& r : partTable()) {
        // findMenuEntry gives nullptr for an unknown command, and the ASSERT then ends the test
        // rather than dereferencing it.
        const MenuEntry* e = findMenuEntry(r.command);
        ASSERT_NE(e, nullptr) << r.command;
        EXPECT_EQ(e->guards, r.guards) << r.command;
        // Each row meets all seven states with a fresh port and recorder, so no calls, messages or
        // company state leak between cases.
        for (const State& s : kStates) {
            SCOPED_TRACE(std::string(r.command) + " / " + s.name);
            RecordingPort port;
            port.srv.company = s.company;
            port.srv.readOnly = s.readOnly;
            port.srv.admin = s.admin;
            port.srv.super = s.super;
            port.srv.noExport = s.noExport;
            // Everything the entries reach is there.
            port.pages.insert(e->target.name);
            port.dialogs.insert(e->target.name);
            port.commands.insert(e->target.name);
            ScopedRecordingInteraction ui;
            runMenuEntry(*e, port);
            std::string said;
            std::string kind;
            for (Guard g : r.guards) {
                // Only the first refusing guard speaks. Its kind is kept because the break comes
                // at the top of the next pass. Example: ProcRegul "read-only" passes Empresa, then
                // SoloLectura gives kReadOnly with kind "stop"; "nothing at all" stops at Empresa
                // with "info".
                if (!said.empty()) break;
                said = refusal(g, s);
                // The company check informs; a missing right stops.
                kind = g == G::Empresa ? "info" : "stop";
            }
            std::string reached;
            for (const std::string& call : port.calls) reached += (reached.empty() ? "" : "|") + call;
            EXPECT_EQ(ui.last(), said);
            // At most one message: guards stop at the first refusal, and a passing entry says
            // nothing here.
            EXPECT_LE(ui.messages.size(), 1u);
            if (!said.empty()) {
                // A refused entry reaches nothing, not even the company close that Empresas makes
                // before its page.
                EXPECT_EQ(reached, "");
                EXPECT_EQ(ui.messages.front().kind, kind);
            } else {
                EXPECT_EQ(reached, r.reached);
            }
        }
    }
}

TEST(MenuTable, WhatThisBuildLacksAnswersPending) {
    // The expected text for targets this build lacks.
    const std::string pending = msgPendiente();
    struct Case {
        const char* command;
        std::string said;
        std::string reached;
    };
    // Nothing registered: dialogs and commands answer pending themselves; a
    // page goes to the dispatcher, which checks the company first and then
    // answers pending; the companies page leaves the open company open.
    std::vector<Case> cases = {
        {"RangoTrabajo", pending, ""},
        {"ProcCierre", pending, ""},
        {"ProcAnulRegul", pending, ""},
        {"BtnDebugClick", pending, ""},
        {"ProcMenuItem1Click", pending, ""},
        {"Cuentas", "", "page Cuentas"},
        {"Empresas", "", "page Empresas (no company needed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        RecordingPort port;
        ScopedRecordingInteraction ui;
        // The default port has no names registered, so dialogs and commands find nothing. Empresas
        // here records no "close company", unlike in the main table.
        runMenuEntry(*findMenuEntry(c.command), port);
        std::string reached;
        for (const std::string& call : port.calls) reached += (reached.empty() ? "" : "|") + call;
        EXPECT_EQ(ui.last(), c.said);
        EXPECT_EQ(reached, c.reached);
        // The company flag stays true after every case, so no entry on this path closed the
        // company.
        EXPECT_TRUE(port.srv.company);
    }
}

TEST(MenuTable, PagesFollowTheirReuseRuleAndOnlyTheCompaniesPageNeedsNoCompany) {
    const std::set<std::string> reused = {"Empresas", "CtasAgrup",   "Cuentas",  "TiposIva",        "Terceros",
                                          "Bancos",   "BancosAuto",  "Etiquetas", "Conceptos",      "ConceptosBancos",
                                          "Diarios",  "FormasDePago", "Usuarios", "Activos",        "Remesas",
                                          "Sesion",   "PyG",         "BalSit",   "InfAnal",         "BancosImport"};
    const std::set<std::string> fresh = {"Apuntes",  "Facturas", "Retenciones", "CobrosPagos", "Extracto",
                                         "Graficos", "Script",   "AeatLiquid",  "ActivosTipo"};
    std::set<std::string> seen;
    for (const MenuEntry& e : menuTable()) {
        if (e.target.kind != MenuTarget::Kind::Page) continue;
        SCOPED_TRACE(e.target.name);
        seen.insert(e.target.name);
        // Together with the next check, each page name must sit in exactly one set. A name in
        // neither set, or in both, makes one of the two checks fail.
        EXPECT_EQ(e.target.reuse, reused.count(e.target.name) > 0);
        EXPECT_EQ(e.target.reuse, fresh.count(e.target.name) == 0);
        // Only the companies page may open with no company active.
        EXPECT_EQ(e.target.needsCompany, e.target.name != "Empresas");
    }
    std::set<std::string> all = reused;
    all.insert(fresh.begin(), fresh.end());
    // Every listed name must belong to some page entry; a name with no entry makes the sets
    // differ.
    EXPECT_EQ(seen, all);
}

TEST(MenuTable, TheBarHoldsEveryMenuInOrderAndToolBarsAndKeysReachEntries) {
    std::vector<std::string> bar, fichero;
    // Holds the deepest level the next entry may take, minus one. Starting at 0, the first entry
    // may sit at depth 0 or 1.
    int depth = 0;
    for (const MenuEntry& e : menuTable()) {
        // Hidden entries are not on the bar. Their commands were already counted in the first
        // test.
        if (e.kind == MenuEntry::Kind::Hidden) continue;
        // Each entry sits inside the menu above it.
        EXPECT_LE(e.depth, depth + 1) << e.caption;
        // After a menu at depth d, the next entry may open at d+1. After an item at depth d, the
        // next must be at d or shallower. So a depth-2 entry is allowed only straight under a
        // submenu.
        depth = e.kind == MenuEntry::Kind::Menu ? e.depth : e.depth - 1;
        if (e.kind == MenuEntry::Kind::Menu && e.depth == 0) bar.push_back(e.caption);
        // bar.size() == 1 means the walk is still inside the first menu. Only its depth-1 captions
        // are kept, so submenu titles appear but their children do not.
        if (e.depth == 1 && e.kind != MenuEntry::Kind::Separator && bar.size() == 1)
            fichero.push_back(plainCaption(e.caption));
        if (e.kind == MenuEntry::Kind::Item) {
            EXPECT_FALSE(e.command.empty());
            EXPECT_NE(e.target.kind, MenuTarget::Kind::None) << e.caption;
            // Every item caption carries an '&' for its access key.
            EXPECT_NE(e.caption.find('&'), std::string::npos) << e.caption;
        }
    }
    EXPECT_EQ(bar, (std::vector<std::string>{"&Fichero", "&Registro", "Resul&tados", "&Procesos", "&Herramientas",
                                             "&?"}));
    EXPECT_EQ(fichero, (std::vector<std::string>{ansi(u8"Selección de empresa"), "Empresas", "Rango de trabajo",
                                                 "Tablas principales", "Tablas auxiliares", ansi(u8"Configuración"),
                                                 "Especificar impresora", "Salir"}));

    // A command names one entry.
    std::set<std::string> commands;
    for (const MenuEntry& e : menuTable()) {
        if (!e.command.empty()) {
            // Uniqueness is checked over every entry with a command, Hidden ones included.
            EXPECT_TRUE(commands.insert(e.command).second) << e.command;
        }
    }

    for (const ToolBarEntry& b : toolBarTable()) {
        SCOPED_TRACE(b.caption);
        EXPECT_NE(findMenuEntry(b.command), nullptr);
        for (const ToolBarEntry::Drop& d : b.dropDown) {
            // An empty drop-down command is skipped; any other must resolve to a menu entry.
            if (!d.command.empty()) {
                EXPECT_NE(findMenuEntry(d.command), nullptr) << d.caption;
            }
        }
    }
    for (const ToolBarEntry::Drop& d : procMenuHead()) {
        if (!d.command.empty()) {
            EXPECT_NE(findMenuEntry(d.command), nullptr);
        }
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string_view cmd = controlLetterCommand(c);
        // An empty result or "-" means that letter has no command and is skipped.
        if (cmd.empty() || cmd == "-") continue;
        EXPECT_NE(findMenuEntry(cmd), nullptr) << c;
    }

    // Shortcuts shown are the keys the window handles.
    const MenuEntry* cuentas = findMenuEntry("Cuentas");
    ASSERT_NE(cuentas, nullptr);
    EXPECT_EQ(cuentas->shortcut, "Ctrl+U");
    EXPECT_EQ(cuentas->hint, "Cuentas que reciben directamente los apuntes contables");
    // The caption is compared byte for byte, spelling included, after ansi conversion.
    EXPECT_EQ(findMenuEntry("ProcAnulaCierre")->caption, ansi(u8"A&nular úlitmo cierre"));
    // A single '&' is dropped and "&&" becomes one '&'. The \xE1 byte passes through unchanged.
    EXPECT_EQ(plainCaption("Cobros &y pagos && m\xE1s"), "Cobros y pagos & m\xE1s");
}

}  // namespace
}  // namespace tallyra
