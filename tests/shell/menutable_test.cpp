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
    RecordingPort() { srv.admin = srv.super = true; }
    RightsServices srv;
    std::set<std::string> pages, dialogs, commands;
    std::vector<std::string> calls;
    ShellServices* services() override { return &srv; }
    bool pageExists(std::string_view n) override { return pages.count(std::string(n)) > 0; }
    bool dialogExists(std::string_view n) override { return dialogs.count(std::string(n)) > 0; }
    bool commandExists(std::string_view n) override { return commands.count(std::string(n)) > 0; }
    bool closeCompany() override {
        calls.push_back("close company");
        srv.CerrarEmpresa();
        return true;
    }
    void openPage(const MenuTarget& t) override {
        calls.push_back(std::string(t.reuse ? "page " : "new page ") + t.name +
                        (t.needsCompany ? "" : " (no company needed)"));
    }
    void openDialog(const MenuTarget& t) override {
        calls.push_back("dialog " + t.name + (t.presetYear ? " (year 2024)" : ""));
    }
    void runCommand(std::string_view c) override { calls.push_back("command " + std::string(c)); }
};

const std::string kCompany = "Debe seleccionar primero una empresa";
const std::string kReadOnly = ansi(u8"No tiene derechos suficientes para realizar esa acción");
const std::string kAdmin = ansi(u8"Sólo los administradores pueden acceder a esta opción");
const std::string kSuper = ansi(u8"Sólo los super usuarios pueden acceder a esta opción");
const std::string kExport = ansi(u8"No tiene suficientes derechos para realizar esta acción");
const std::string kReception = ansi(u8"Debe ser super usuario para poder utilizar esta opción");

TEST(MenuTable, EachEntryChecksItsGuardsInOrderThenReachesItsTarget) {
    struct Case {
        const char* command;
        const char* state;  // what differs from a full-rights user with a company open
        const char* registered;  // the class or command this build has, "" for none
        std::string said;        // the message shown ("" for none)
        std::string reached;     // what the window was asked ("" for nothing)
    };
    const std::string pending = msgPendiente();
    std::vector<Case> cases = {
        // Pages: the dispatcher checks the company, then answers pending for a class it lacks.
        {"Cuentas", "no company", "", "", "page Cuentas"},
        {"Apuntes", "", "", "", "new page Apuntes"},
        {"Cartera", "", "", "", "new page CobrosPagos"},
        {"Extractos", "", "", "", "new page Extracto"},
        {"LiquidAeat", "", "", "", "new page AeatLiquid"},
        {"ActivosTipos", "", "", "", "new page ActivosTipo"},
        {"LstPyG", "", "", "", "page PyG"},
        // The companies page: super users only; the company closes only for a page that exists.
        {"Empresas", "not super", "Empresas", kSuper, ""},
        {"Empresas", "", "", "", "page Empresas (no company needed)"},
        {"Empresas", "", "Empresas", "", "close company|page Empresas (no company needed)"},
        {"Usuarios", "not admin", "", kAdmin, ""},
        {"Usuarios", "no company", "", "", "page Usuarios"},
        // Dialogs.
        {"RangoTrabajo", "no company", "TFrmEmpFecRango", kCompany, ""},
        {"RangoTrabajo", "", "", pending, ""},
        {"RangoTrabajo", "", "TFrmEmpFecRango", "", "dialog TFrmEmpFecRango"},
        {"Config", "no company", "TFrmConfig", "", "dialog TFrmConfig"},
        {"LstBalSumas", "", "TFrmBalSumas", "", "dialog TFrmBalSumas (year 2024)"},
        {"LstBalMovimPeriodo", "no company", "TFrmBalMovPeriodo", kCompany, ""},
        {"ProcRegul", "read-only", "TFrmRegul", kReadOnly, ""},
        {"ProcRegul", "no company, read-only", "TFrmRegul", kCompany, ""},
        {"ProcCierre", "", "", pending, ""},
        {"Importacion", "no export", "TFrmImpExp", kExport, ""},
        {"Importacion", "read-only, no export", "TFrmImpExp", kReadOnly, ""},
        {"ContaPlus", "not admin", "TFrmContaPlus", kAdmin, ""},
        {"ContaPlus", "read-only, not admin", "TFrmContaPlus", kReadOnly, ""},
        {"VerificarDatos", "", "TFrmRepara", "", "dialog TFrmRepara"},
        {"ProcMenuItem1Click", "no company", "", pending, ""},
        // Commands.
        {"SeleccionarEmpresa", "no company", "SeleccionarEmpresa", "", "command SeleccionarEmpresa"},
        {"ProcAnulRegul", "read-only", "ProcAnulRegul", kReadOnly, ""},
        {"ProcAnulRegul", "", "", pending, ""},
        {"EmailEnvio", "no export", "EnvioEmpresa", kExport, ""},
        {"EmailEnvio", "", "EnvioEmpresa", "", "command EnvioEmpresa"},
        {"EmailRecepcion", "not super", "RecepcionEmpresa", kReception, ""},
        {"ForzarActualizacion", "not super", "ForzarActualizacion", kSuper, ""},
        {"CopiaEmpresa", "no company", "CopiaEmpresa", kCompany, ""},
        {"ExportMod200", "no company", "ExportMod200", kCompany, ""},
        {"Desencriptar", "no company", "Desencriptar", kCompany, ""},
        {"BtnDebugClick", "", "", pending, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " / " + c.state);
        const MenuEntry* e = findMenuEntry(c.command);
        ASSERT_NE(e, nullptr);
        RecordingPort port;
        std::string state = c.state;
        port.srv.company = state.find("no company") == std::string::npos;
        port.srv.readOnly = state.find("read-only") != std::string::npos;
        port.srv.admin = state.find("not admin") == std::string::npos;
        port.srv.super = state.find("not super") == std::string::npos;
        port.srv.noExport = state.find("no export") != std::string::npos;
        std::string reg = c.registered;
        port.pages.insert(reg);
        port.dialogs.insert(reg);
        port.commands.insert(reg);
        ScopedRecordingInteraction ui;
        runMenuEntry(*e, port);
        std::string reached;
        for (const std::string& call : port.calls) reached += (reached.empty() ? "" : "|") + call;
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(ui.last(), c.said);
        EXPECT_LE(ui.messages.size(), 1u);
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
        EXPECT_EQ(e.target.reuse, reused.count(e.target.name) > 0);
        EXPECT_EQ(e.target.reuse, fresh.count(e.target.name) == 0);
        EXPECT_EQ(e.target.needsCompany, e.target.name != "Empresas");
    }
    std::set<std::string> all = reused;
    all.insert(fresh.begin(), fresh.end());
    EXPECT_EQ(seen, all);
}

TEST(MenuTable, TheBarHoldsEveryMenuInOrderAndToolBarsAndKeysReachEntries) {
    std::vector<std::string> bar, fichero;
    int depth = 0;
    for (const MenuEntry& e : menuTable()) {
        if (e.kind == MenuEntry::Kind::Hidden) continue;
        // Each entry sits inside the menu above it.
        EXPECT_LE(e.depth, depth + 1) << e.caption;
        depth = e.kind == MenuEntry::Kind::Menu ? e.depth : e.depth - 1;
        if (e.kind == MenuEntry::Kind::Menu && e.depth == 0) bar.push_back(e.caption);
        if (e.depth == 1 && e.kind != MenuEntry::Kind::Separator && bar.size() == 1)
            fichero.push_back(plainCaption(e.caption));
        if (e.kind == MenuEntry::Kind::Item) {
            EXPECT_FALSE(e.command.empty());
            EXPECT_NE(e.target.kind, MenuTarget::Kind::None) << e.caption;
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
    for (const MenuEntry& e : menuTable())
        if (!e.command.empty()) EXPECT_TRUE(commands.insert(e.command).second) << e.command;

    for (const ToolBarEntry& b : toolBarTable()) {
        SCOPED_TRACE(b.caption);
        EXPECT_NE(findMenuEntry(b.command), nullptr);
        for (const ToolBarEntry::Drop& d : b.dropDown)
            if (!d.command.empty()) EXPECT_NE(findMenuEntry(d.command), nullptr) << d.caption;
    }
    for (const ToolBarEntry::Drop& d : procMenuHead())
        if (!d.command.empty()) EXPECT_NE(findMenuEntry(d.command), nullptr);
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string_view cmd = controlLetterCommand(c);
        if (cmd.empty() || cmd == "-") continue;
        EXPECT_NE(findMenuEntry(cmd), nullptr) << c;
    }

    // Shortcuts shown are the keys the window handles.
    const MenuEntry* cuentas = findMenuEntry("Cuentas");
    ASSERT_NE(cuentas, nullptr);
    EXPECT_EQ(cuentas->shortcut, "Ctrl+U");
    EXPECT_EQ(cuentas->hint, "Cuentas que reciben directamente los apuntes contables");
    EXPECT_EQ(findMenuEntry("ProcAnulaCierre")->caption, ansi(u8"A&nular úlitmo cierre"));
    EXPECT_EQ(plainCaption("Cobros &y pagos && m\xE1s"), "Cobros y pagos & m\xE1s");
}

}  // namespace
}  // namespace tallyra
