// Pages and dialogs found by class name: the main window opens "TFld" + a
// page name and "TFrm" + a dialog name. Each UI library registers its classes
// from a function the program calls at start-up (static registration would be
// dropped by the linker from static libraries). Names match without regard to case.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace tallyra {

class TForm;
class TTabsFolderPage;

using PageFactory = std::function<TTabsFolderPage*(QWidget* parent)>;
using DialogFactory = std::function<TForm*(QWidget* parent)>;

// Registers under the full class name ("TFldEmpresas", "TFrmConfig");
// a second registration of a name replaces the first.
void registerPageClass(std::string className, PageFactory factory);
void registerDialogClass(std::string className, DialogFactory factory);

template <class T>
void registerPage(std::string className) {
    registerPageClass(std::move(className), [](QWidget* parent) { return new T(parent); });
}
template <class T>
void registerDialog(std::string className) {
    registerDialogClass(std::move(className), [](QWidget* parent) { return new T(parent); });
}

// "TFld" + name and "TFrm" + name; null when no such class is registered.
TTabsFolderPage* createPage(std::string_view name, QWidget* parent);
TForm* createDialog(std::string_view name, QWidget* parent);
bool isPageRegistered(std::string_view name);
bool isDialogRegistered(std::string_view name);
std::vector<std::string> registeredPages();
std::vector<std::string> registeredDialogs();
// Takes a class out again (tests that start without it).
void unregisterClass(std::string_view className);

}  // namespace tallyra
