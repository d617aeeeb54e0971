/*
 * Keeps page and dialog factories in two process-wide maps keyed by the upper-cased class name,
 * each entry holding the name as it was registered for the listings. Lookups by short name add the
 * "TFLD" or "TFRM" prefix to the upper-cased name, so createPage("empresas") finds "TFldEmpresas".
 */
#include "framework/registry.h"

#include <map>

#include "core/text.h"
#include "framework/form.h"

namespace tallyra {

namespace {
struct Registry {
    std::map<std::string, std::pair<std::string, PageFactory>> pages;      // upper name -> (name, factory)
    std::map<std::string, std::pair<std::string, DialogFactory>> dialogs;
};
Registry& registry() {
    // The function-local static is built on first use, so registration from any start-up code
    // finds it ready.
    static Registry r;
    return r;
}
}  // namespace

void registerPageClass(std::string className, PageFactory factory) {
    std::string key = upperAscii(className);
    // operator[] overwrites an existing entry, so the later registration wins.
    registry().pages[key] = {std::move(className), std::move(factory)};
}

void registerDialogClass(std::string className, DialogFactory factory) {
    std::string key = upperAscii(className);
    registry().dialogs[key] = {std::move(className), std::move(factory)};
}

TTabsFolderPage* createPage(std::string_view name, QWidget* parent) {
    auto it = registry().pages.find("TFLD" + upperAscii(name));
    return it == registry().pages.end() ? nullptr : it->second.second(parent);
}

TForm* createDialog(std::string_view name, QWidget* parent) {
    auto it = registry().dialogs.find("TFRM" + upperAscii(name));
    return it == registry().dialogs.end() ? nullptr : it->second.second(parent);
}

bool isPageRegistered(std::string_view name) { return registry().pages.count("TFLD" + upperAscii(name)) > 0; }

bool isDialogRegistered(std::string_view name) { return registry().dialogs.count("TFRM" + upperAscii(name)) > 0; }

// The list follows the map's order, sorted by upper-cased key, not by registration order.
std::vector<std::string> registeredDialogs() {
    std::vector<std::string> out;
    for (auto& [key, entry] : registry().dialogs) out.push_back(entry.first);
    return out;
}

// Takes the full class name, not the short one, and removes it from both maps.
void unregisterClass(std::string_view className) {
    std::string key = upperAscii(className);
    registry().pages.erase(key);
    registry().dialogs.erase(key);
}

std::vector<std::string> registeredPages() {
    std::vector<std::string> out;
    for (auto& [key, entry] : registry().pages) out.push_back(entry.first);
    return out;
}

}  // namespace tallyra
