// The main window's menu, tool-bar and explorer-bar tables and their
// dispatch (see menutable.h).
#include "shell/menutable.h"

#include <algorithm>

#include "core/interaction.h"
#include "core/text.h"
#include "shell/derechos.h"
#include "shell/shellservices.h"

namespace tallyra {

namespace {

using Kind = MenuEntry::Kind;
using G = Guard;

std::string t(std::u8string_view s) { return ansi(s); }

// A Page target carrying the page name; the other MenuTarget fields keep their defaults, and
// newPage below differs only by clearing reuse.
MenuTarget page(const char* name) { return {MenuTarget::Kind::Page, name}; }
MenuTarget newPage(const char* name) {
    MenuTarget m = page(name);
    m.reuse = false;
    return m;
}
MenuTarget dialog(const char* cls) { return {MenuTarget::Kind::Dialog, cls}; }
// The three balance dialogs of Resultados are the only table entries built with presetYear set.
MenuTarget yearDialog(const char* cls) {
    MenuTarget m = dialog(cls);
    m.presetYear = true;
    return m;
}
MenuTarget command(const char* name) { return {MenuTarget::Kind::Command, name}; }

// A submenu header with no command, guards or target. In the table each header's items follow it
// one depth deeper: the depth-2 entries after "Tablas principales" run until the next depth-1
// entry.
MenuEntry menu(int depth, std::u8string_view caption, std::u8string_view hint = u8"", const char* image = "") {
    MenuEntry e;
    e.kind = Kind::Menu;
    e.depth = depth;
    e.caption = t(caption);
    e.hint = t(hint);
    e.image = image;
    return e;
}

// The one builder of runnable entries. `cmd` is the key findMenuEntry searches and the tool bars
// name. `guards` are checked in the given order by passesGuards before `target` is acted on, and
// an empty list lets the entry run with no check.
MenuEntry item(int depth, std::u8string_view caption, const char* shortcut, std::u8string_view hint,
               const char* image, const char* cmd, std::vector<Guard> guards, MenuTarget target) {
    MenuEntry e;
    e.kind = Kind::Item;
    e.depth = depth;
    e.caption = t(caption);
    e.shortcut = shortcut;
    e.hint = t(hint);
    e.image = image;
    e.command = cmd;
    e.guards = std::move(guards);
    e.target = std::move(target);
    return e;
}

// A separator carries only its depth. It has no command, so findMenuEntry never matches it and
// runMenuEntry ignores it.
MenuEntry sep(int depth) {
    MenuEntry e;
    e.kind = Kind::Separator;
    e.depth = depth;
    return e;
}

// Built as a depth-0 item with no shortcut or hint, then retagged Hidden. findMenuEntry and
// runMenuEntry treat Hidden exactly like Item, so these commands still resolve and run.
MenuEntry hidden(std::u8string_view caption, const char* image, const char* cmd, std::vector<Guard> guards,
                 MenuTarget target) {
    MenuEntry e = item(0, caption, "", u8"", image, cmd, std::move(guards), std::move(target));
    e.kind = Kind::Hidden;
    return e;
}

// Called once, by menuTable. Table order is menu order: Fichero, Registro, Resultados, Procesos,
// Herramientas and "?", then the hidden entries.
std::vector<MenuEntry> buildMenuTable() {
    std::vector<MenuEntry> m;
    auto add = [&m](MenuEntry e) { m.push_back(std::move(e)); };

    // Fichero ----------------------------------------------------------------
    add(menu(0, u8"&Fichero"));
    add(item(1, u8"&Selección de empresa", "Ctrl+E", u8"Establecer empresa activa", "empresa", "SeleccionarEmpresa",
             {}, command("SeleccionarEmpresa")));
    {
        // needsCompany is cleared and closesCompany is set, so runMenuEntry closes the open
        // company before opening this page. That happens only when the port has the page, and only
        // after the Super guard passed.
        MenuTarget empresas = page("Empresas");
        empresas.needsCompany = false;
        empresas.closesCompany = true;
        add(item(1, u8"&Empresas", "", u8"Creación, borrado y parametrización de empresas", "empresas", "Empresas",
                 {G::Super}, empresas));
    }
    add(item(1, u8"&Rango de trabajo", "",
             u8"Establecer el rango de fechas sobre el cual es posible añadir nuevos apuntes", "calendario",
             "RangoTrabajo", {G::Empresa}, dialog("TFrmEmpFecRango")));
    add(menu(1, u8"Tablas &principales", u8"", "tablas"));
    add(item(2, u8"Cuentas de &agrupación", "", u8"Cuentas de grupo que recogen los saldos de cuentas auxiliares",
             "agrupacion", "CtasAgrup", {}, page("CtasAgrup")));
    add(item(2, u8"Cuentas &contables", "Ctrl+U", u8"Cuentas que reciben directamente los apuntes contables",
             "cuentas", "Cuentas", {}, page("Cuentas")));
    add(item(2, u8"Tipos de &IVA e IGIC", "", u8"Definición y parametrización de tipos de IVA e IGIC", "iva",
             "TiposIva", {}, page("TiposIva")));
    add(item(2, u8"&Terceros", "Ctrl+T", u8"Cualquier persona física o jurídica que se relaciona con la empresa",
             "terceros", "Terceros", {}, page("Terceros")));
    add(item(2, u8"&Bancos", "", u8"Mantenimiento de bancos", "bancos", "Bancos", {}, page("Bancos")));
    add(sep(2));
    add(item(2, u8"Aut&omatismos bancarios", "",
             u8"Automatismos para la importación electrónica por norma bancaria 43", "automatismo", "BancosAuto", {},
             page("BancosAuto")));
    // The command ("LiquidAeat") and the page name ("AeatLiquid") differ. The tool bars and
    // findMenuEntry use the command, while the port receives the target name.
    add(item(2, u8"&Liquidaciones AEAT", "", u8"Mantenimiento de las liquidaciones a realizar con la AEAT", "aeat",
             "LiquidAeat", {}, newPage("AeatLiquid")));
    add(menu(1, u8"Tablas au&xiliares", u8"", "tablas"));
    add(item(2, u8"&Etiquetas", "", u8"Definición de etiquetas para diferenciar apuntes contables", "etiqueta",
             "Etiquetas", {}, page("Etiquetas")));
    add(item(2, u8"Conceptos &contables", "", u8"Textos predefinidos a utilizar en la introducción de apuntes",
             "conceptos", "Conceptos", {}, page("Conceptos")));
    add(item(2, u8"Conceptos &bancarios", "", u8"Conceptos bancarios comunes para Norma 43 ", "conceptos",
             "ConceptosBancos", {}, page("ConceptosBancos")));
    add(item(2, u8"Tipos de &diario", "", u8"Definición de tipos de diario personales", "diario", "Diarios", {},
             page("Diarios")));
    // Same split here: the command is "ActivosTipos" but the page opened is "ActivosTipo".
    add(item(2, u8"Tipos de &activos", "", u8"Mantenimiento de tipos de activos", "activos", "ActivosTipos", {},
             newPage("ActivosTipo")));
    add(item(2, u8"&Formas de pago", "", u8"Mantenimiento de formas de pago para facturas emitidas y recibidas",
             "formapago", "FormasDePago", {}, page("FormasDePago")));
    add(item(2, u8"&Usuarios", "", u8"Establecimiento de privilegios de uso de toda la aplicación", "usuarios",
             "Usuarios", {G::Admin}, page("Usuarios")));
    add(sep(1));
    add(item(1, u8"&Configuración", "", u8"Parametrización de las opciones generales del programa", "config",
             "Config", {}, dialog("TFrmConfig")));
    add(item(1, u8"Especificar &impresora", "",
             u8"Selección y configruración de la impresora por defecto para todos los informes", "imprimir",
             "EspecificarImpresora", {}, command("EspecificarImpresora")));
    add(sep(1));
    add(item(1, u8"&Salir", "Alt+F4", u8"Abandonar la aplicación", "salir", "Salir", {}, command("Salir")));

    // Registro ---------------------------------------------------------------
    add(menu(0, u8"&Registro"));
    add(item(1, u8"&Diarios contables", "Ctrl+D", u8"Introducción y mantenimiento de apuntes contables", "diario",
             "Apuntes", {}, newPage("Apuntes")));
    add(item(1, u8"&Facturas", "Ctrl+F", u8"Introducción y mantenimiento de facturas", "factura", "Facturas", {},
             newPage("Facturas")));
    add(item(1, u8"&Retenciones", "Ctrl+R", u8"Mantenimiento de operaciones con retención en origen", "retencion",
             "Retenciones", {}, newPage("Retenciones")));
    add(item(1, u8"&Activos", "Ctrl+A", u8"Mantenimiento de activos amortizables", "activos", "Activos", {},
             page("Activos")));
    add(sep(1));
    add(item(1, u8"&Cartera", "Ctrl+Y", u8"Consulta e informes de la cartera de efectos a cobrar y pagar", "cartera",
             "Cartera", {}, newPage("CobrosPagos")));
    add(item(1, u8"Remesas &bancarias", "Ctrl+M", u8"Creación y mantenimiento de remesas bancarias", "remesa",
             "Remesas", {}, page("Remesas")));
    add(sep(1));
    add(item(1, u8"&Sesión", "Ctrl+S", u8"Mantenimiento de apuntes introducidos en la actual sesión", "sesion",
             "Sesion", {}, page("Sesion")));

    // Resultados -------------------------------------------------------------
    add(menu(0, u8"Resul&tados"));
    add(item(1, u8"&Extractos contables", "Ctrl+O", u8"Consulta e impresión de extractos contables", "extracto",
             "Extractos", {}, newPage("Extracto")));
    add(item(1, u8"&Perdidas y ganancias", "",
             u8"Mantenimiento e impresión de la cuetna de perdidas y ganancias", "pyg", "LstPyG", {}, page("PyG")));
    add(menu(1, u8"&Balances", u8"Mantenimiento e impresión de balances empresariales", "balance"));
    add(item(2, u8"Balance de &situación", "", u8"", "balance", "LstBalSit", {}, page("BalSit")));
    // Unlike "Balance de situación" just above, the three year dialogs carry the Empresa guard
    // themselves. With no company the user gets the company message before any dialog is looked
    // up.
    add(item(2, u8"Balance de s&umas y saldos", "", u8"", "sumas", "LstBalSumas", {G::Empresa},
             yearDialog("TFrmBalSumas")));
    add(item(2, u8"Balance de &comprobación", "", u8"", "sumas", "LstBalComprobacion", {G::Empresa},
             yearDialog("TFrmBalComprobacion")));
    add(sep(2));
    add(item(2, u8"Balance de &movimientos en periodo", "", u8"", "sumas", "LstBalMovimPeriodo", {G::Empresa},
             yearDialog("TFrmBalMovPeriodo")));
    add(sep(1));
    add(item(1, u8"B&úsqueda e Informes analíticos", "Ctrl+B",
             u8"Búsquedas e informes de movimientos contables con múltiples criterios de filtrado", "buscar",
             "LstInfAnal", {}, page("InfAnal")));
    add(item(1, u8"&Gráficos contables", "Ctrl+G", u8"Gráficos más relevantes de la empresa", "grafico", "Graficos",
             {}, newPage("Graficos")));
    add(sep(1));
    add(item(1, u8"E&xportación a modelo 200 AEAT", "",
             u8"Genera fichero XML para su importación por el programa PADIS de la AEAT", "aeat", "ExportMod200",
             {G::Empresa}, command("ExportMod200")));

    // Procesos ---------------------------------------------------------------
    add(menu(0, u8"&Procesos"));
    // Empresa comes first in every list that has it. Without a company the user sees that message
    // and the write right is never asked.
    add(item(1, u8"&Regularización contable", "", u8"Cálculo del beneficio o perdida del ejercicio cerrando grupos 6 y 7",
             "regularizar", "ProcRegul", {G::Empresa, G::SoloLectura}, dialog("TFrmRegul")));
    add(item(1, u8"&Anular última regularización", "",
             u8"Borra todos los apuntes contables de regularización del ejercicio activo", "deshacer", "ProcAnulRegul",
             {G::Empresa, G::SoloLectura}, command("ProcAnulRegul")));
    add(sep(1));
    add(item(1, u8"&Cierre del ejercicio", "", u8"Cierre del ejercicio en curso y apertura del siguiente", "cierre",
             "ProcCierre", {G::Empresa, G::SoloLectura}, dialog("TFrmCierre")));
    add(item(1, u8"A&nular úlitmo cierre", "", u8"Deshacer último cierre", "deshacer", "ProcAnulaCierre",
             {G::Empresa, G::SoloLectura}, command("ProcAnulaCierre")));
    add(sep(1));
    add(item(1, u8"&Procesos de usuario", "Ctrl+P", u8"Definición y ejecución de procesos automáticos", "procesos",
             "ProcUsuario", {}, newPage("Script")));
    add(item(1, u8"Procesos E&xternos", "", u8"Ejecución de procesos automáticos realizados externamente",
             "procesos", "ProcExternos", {}, command("ProcExternos")));
    add(sep(1));
    add(item(1, u8"&Importar apuntes bancarios", "", u8"Importación de apuntes bancarios según norma 43", "bancos",
             "BancosImport", {}, page("BancosImport")));

    // Herramientas -----------------------------------------------------------
    add(menu(0, u8"&Herramientas"));
    // All three guards must pass, in this order: company, write right, then the right to take data
    // out.
    add(item(1, u8"&Importación y exportación", "", u8"Importación y exportación de datos contables", "importar",
             "Importacion", {G::Empresa, G::SoloLectura, G::Exportacion}, dialog("TFrmImpExp")));
    add(sep(1));
    add(menu(1, u8"&Email de datos de empresa",
             u8"Envío y recepción de todos los datos contables usando el escritorio", "email"));
    // Sending needs an open company and the export right. Receiving below asks only for the
    // Recepcion right, so it runs with no company open.
    add(item(2, u8"&Envío", "", u8"", "email", "EmailEnvio", {G::Empresa, G::Exportacion}, command("EnvioEmpresa")));
    add(item(2, u8"&Recepción", "", u8"", "email", "EmailRecepcion", {G::Recepcion}, command("RecepcionEmpresa")));
    add(item(1, u8"&Copias de seguridad", "", u8"Realización de copias de seguridad en la nube o carpeta externa",
             "copia", "CopiasSeguridad", {G::Empresa, G::SoloLectura, G::Exportacion}, dialog("TFrmCopiasSeg")));
    add(item(1, u8"Copiar empresa acti&va", "", u8"Copia la empresa activa en un nuevo archivo", "copia",
             "CopiaEmpresa", {G::Empresa}, command("CopiaEmpresa")));
    add(sep(1));
    add(item(1, u8"&Verificar datos", "", u8"Compobación y reparación de datos", "verificar", "VerificarDatos",
             {G::Empresa, G::SoloLectura}, dialog("TFrmRepara")));
    add(sep(1));
    add(menu(1, u8"&Utilidades", u8"", "herramientas"));
    add(item(2, u8"&Reasignación de apuntes", "",
             u8"Permite reasignar todos los movimientos contables realizados en una cuenta a otra distinta",
             "reasignar", "ReasigApuntes", {G::Empresa, G::SoloLectura}, dialog("TFrmReasigMov")));
    add(item(2, u8"&Importación desde Conta Plus", "",
             u8"Permite importar cuentas, apuntes contables y facturas desde Conta Plus ", "importar", "ContaPlus",
             {G::Empresa, G::SoloLectura, G::Admin}, dialog("TFrmContaPlus")));
    add(item(2, u8"&Forzar actualización de bases de datos", "",
             u8"Realiza un proceso de actualización de todas las bases de datos empresas.", "actualizar",
             "ForzarActualizacion", {G::Super}, command("ForzarActualizacion")));
    add(sep(1));
    // The trailing space is kept in the caption as written; plainCaption removes only the '&'.
    add(item(1, u8"C&alculadora ", "F7", u8"", "calculadora", "Calculadora", {}, command("Calculadora")));

    // ? ----------------------------------------------------------------------
    add(menu(0, u8"&?"));
    add(item(1, u8"&Ayuda ...", "F1", u8"Ayuda en línea de Tallyra", "ayuda", "Ayuda", {}, command("Ayuda")));
    add(item(1, u8"&Manual", "", u8"Documentación del programa", "manual", "Manual", {}, command("Manual")));
    add(item(1, u8"&Licencia", "", u8"Licencia de uso", "licencia", "Licencia", {}, command("Licencia")));
    add(item(1, u8"&Soporte", "", u8"Información de soporte", "soporte", "Soporte", {}, command("Soporte")));
    add(sep(1));
    add(item(1, u8"A&cerca de ...", "", u8"Versión, autoría y créditos de Tallyra", "acerca", "Acerca", {},
             command("Acerca")));

    // Reached only from the tool bars.
    // The rule-wizard test reads the open company's rules; the plain copy of
    // the books needs the right to take data out, as sending does.
    add(hidden(u8"Internal", "internal", "BtnDebugClick", {G::Empresa}, command("BtnDebugClick")));
    // Reached from the Internal button's drop-down in buildToolBars, which names this same
    // command.
    add(hidden(u8"Desencriptar la contabilidad actual", "", "Desencriptar", {G::Empresa, G::Exportacion},
               command("Desencriptar")));
    // The command matches the first entry of procMenuHead, so editing the process menu dispatches
    // through this hidden entry.
    add(hidden(u8"Editar este menú", "", "ProcMenuItem1Click", {}, dialog("TFrmProcMenu")));
    return m;
}

// `bar` groups buttons by number (1 to 4 below). Each command used below names an Item or Hidden
// entry of the menu table: "Cartera" and "Remesas" in the first drop-down both resolve through
// findMenuEntry.
ToolBarEntry button(int bar, std::u8string_view caption, std::u8string_view tooltip, const char* image,
                    const char* cmd) {
    ToolBarEntry b;
    b.bar = bar;
    b.caption = t(caption);
    b.tooltip = t(tooltip);
    b.image = image;
    b.command = cmd;
    return b;
}

std::vector<ToolBarEntry> buildToolBars() {
    std::vector<ToolBarEntry> v;
    v.push_back(button(1, u8"Salir", u8"Salir de la aplicación (Alt+F4)", "salir", "Salir"));
    v.push_back(button(1, u8"Empresa", u8"Cambiar de empresa activa (Ctrl+E)", "empresa", "SeleccionarEmpresa"));
    v.push_back(button(2, u8"Diarios", u8"Registro de diarios contables (Ctrl+D)", "diario", "Apuntes"));
    v.push_back(button(2, u8"Sesión", u8"Registro de apuntes realizados en sesión actual (Ctrl+S)", "sesion", "Sesion"));
    v.push_back(button(2, u8"Facturas", u8"Registro de facturas (Ctrl+F)", "factura", "Facturas"));
    ToolBarEntry cartera = button(2, u8"Cartera", u8"Registro de cobros y pagos (Ctrl+Y)", "cartera", "Cartera");
    // Each drop-down pair is a caption and a command; both commands here are Registro menu
    // entries.
    cartera.dropDown = {{t(u8"Cobros &y pagos"), "Cartera"}, {t(u8"Re&mesas bancarias"), "Remesas"}};
    v.push_back(cartera);
    v.push_back(button(2, u8"Retenciones", u8"Registro de retenciones practicadas", "retencion", "Retenciones"));
    v.push_back(button(2, u8"Activos", u8"Registro de activos contables", "activos", "Activos"));
    v.push_back(button(2, u8"Terceros", u8"Mantenimiento de terceros", "terceros", "Terceros"));
    v.push_back(button(3, u8"Extractos", u8"Extractos de cuentas contables", "extracto", "Extractos"));
    v.push_back(button(3, u8"P y G", u8"Informe de perdidas y ganancias", "pyg", "LstPyG"));
    ToolBarEntry balances = button(3, u8"Balances", u8"Informes de balances", "balance", "LstBalSit");
    // The empty pair sits between Comprobación and Movimientos, where the Balances submenu has its
    // separator.
    balances.dropDown = {{t(u8"Situación"), "LstBalSit"},
                         {t(u8"Sumas y Saldos"), "LstBalSumas"},
                         {t(u8"Comprobación"), "LstBalComprobacion"},
                         {"", ""},
                         {t(u8"Movimientos en periodo"), "LstBalMovimPeriodo"}};
    v.push_back(balances);
    v.push_back(button(3, u8"Búsqueda", u8"Búsqueda e Informes analíticos", "buscar", "LstInfAnal"));
    v.push_back(button(3, u8"Gráficos", u8"Gráficos de gestión", "grafico", "Graficos"));
    ToolBarEntry procesos = button(4, u8"Procesos", u8"Procesos de usuario", "procesos", "ProcUsuario");
    procesos.dropMenu = "oProcMenu";
    v.push_back(procesos);
    v.push_back(button(4, u8"Bancos", u8"Importación de apuntes bancarios", "bancos", "BancosImport"));
    // The Internal button is built with hidden set. Its command and its drop-down command both
    // match hidden menu entries guarded by Empresa, and Desencriptar also by Exportacion.
    ToolBarEntry internal = button(4, u8"Internal", u8"", "internal", "BtnDebugClick");
    internal.dropDown = {{t(u8"Desencriptar la contabilidad actual"), "Desencriptar"}};
    internal.dropMenu = "oDebugMenu";
    internal.hidden = true;
    v.push_back(internal);
    return v;
}

}  // namespace

// Built on the first call and kept for the program's life (a function-local static). Pointers
// returned by findMenuEntry into it therefore stay valid.
const std::vector<MenuEntry>& menuTable() {
    static const std::vector<MenuEntry> table = buildMenuTable();
    return table;
}

// Linear search in table order that considers only Item and Hidden entries, so a Menu header or
// Separator never matches. The first match wins, and an unknown command gives nullptr.
const MenuEntry* findMenuEntry(std::string_view command) {
    const std::vector<MenuEntry>& table = menuTable();
    auto it = std::find_if(table.begin(), table.end(), [&](const MenuEntry& e) {
        return (e.kind == Kind::Item || e.kind == Kind::Hidden) && e.command == command;
    });
    return it == table.end() ? nullptr : &*it;
}

// Built once like the menu table; a button's command is resolved separately through findMenuEntry.
const std::vector<ToolBarEntry>& toolBarTable() {
    static const std::vector<ToolBarEntry> table = buildToolBars();
    return table;
}

// Three groups, each with a caption, a name and a list of image names. Empty strings are real
// entries, so each name keeps its index in the list.
const std::vector<ExplorerGroup>& explorerGroups() {
    static const std::vector<ExplorerGroup> groups = {
        {"Mantenimiento",
         "oOpManten",
         {"", "anadir", "editar", "suprimir", "buscar", "", "", "", "primero", "ultimo"}},
        {"Informes", "oOpProcs", {"", "imprimir", "previsualizar", "excel"}},
        {"Otros", "oOpOther", {"", "cerrar", "refrescar", "", "defecto", "ayuda"}},
    };
    return groups;
}

// The fixed head of the process drop-down: the edit entry, whose command is the hidden menu entry
// "ProcMenuItem1Click", followed by an empty pair.
const std::vector<ToolBarEntry::Drop>& procMenuHead() {
    static const std::vector<ToolBarEntry::Drop> head = {{t(u8"Editar este menú"), "ProcMenuItem1Click"}, {"", ""}};
    return head;
}

std::string msgPendiente() { return t(u8"Proceso pendiente de realización, disculpe las molestias."); }

// The one answer for anything not available yet: a None target, or a dialog or command the port
// does not have.
void Pendiente() { interaction().info(msgPendiente(), ""); }

// Guards are checked in list order and the first failure stops the check. Only Empresa shows its
// message here. The rights guards leave any message to compruebaDerecho and pass `services`
// through even when it is null. With null services, Empresa fails; an empty list passes.
bool passesGuards(const std::vector<Guard>& guards, ShellServices* services) {
    for (Guard g : guards) {
        switch (g) {
            case Guard::Empresa:
                if (services && services->HayEmpresaActiva()) break;
                interaction().info("Debe seleccionar primero una empresa", "");
                return false;
            case Guard::SoloLectura:
                if (!compruebaDerecho(services, Derecho::Escritura)) return false;
                break;
            case Guard::Super:
                if (!compruebaDerecho(services, Derecho::SuperUsuario)) return false;
                break;
            case Guard::Admin:
                if (!compruebaDerecho(services, Derecho::Administrador)) return false;
                break;
            case Guard::Exportacion:
                if (!compruebaDerecho(services, Derecho::Exportacion)) return false;
                break;
            case Guard::Recepcion:
                if (!compruebaDerecho(services, Derecho::Recepcion)) return false;
                break;
        }
    }
    return true;
}

// Menu headers and separators do nothing. Guards run before any existence check, so a missing
// dialog still asks for the company or right first and answers pending only after that.
void runMenuEntry(const MenuEntry& entry, MenuPort& port) {
    if (entry.kind != Kind::Item && entry.kind != Kind::Hidden) return;
    if (!passesGuards(entry.guards, port.services())) return;
    const MenuTarget& target = entry.target;
    switch (target.kind) {
        case MenuTarget::Kind::None: Pendiente(); return;
        case MenuTarget::Kind::Page:
            // The open company is closed only for a page that is there to open.
            if (target.closesCompany && port.pageExists(target.name) && !port.closeCompany()) return;
            // The dispatcher checks the company, then answers pending for a page it does not have.
            port.openPage(target);
            return;
        case MenuTarget::Kind::Dialog:
            // Dialogs and commands are checked for existence here; pages leave that check to
            // openPage.
            if (!port.dialogExists(target.name)) {
                Pendiente();
                return;
            }
            port.openDialog(target);
            return;
        case MenuTarget::Kind::Command:
            if (!port.commandExists(target.name)) {
                Pendiente();
                return;
            }
            port.runCommand(target.name);
            return;
    }
}

// Removes the accelerator markers: each lone '&' is dropped and "&&" becomes one '&'. For example,
// "Aut&omatismos" gives "Automatismos" and "A && B" gives "A & B". A '&' at the very end is
// dropped.
std::string plainCaption(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // The bounds check keeps a final '&' from reading past the end. The extra increment
            // skips the second '&' of the pair.
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

}  // namespace tallyra
