/*
 * Default hooks for the desktop calls: the real save and open file dialogs, the writable desktop
 * location from Qt, and opening a file with the desktop's program. Each is a replaceable function
 * object.
 */
#include "taxreturns/modelosui.h"

#include <QStandardPaths>

#include "framework/qtext.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

std::function<std::string(const FileDialogOptions&, QWidget*)> EscritorioAeat::guardarComo =
    [](const FileDialogOptions& o, QWidget* parent) { return GetSaveFileName(o, parent); };
std::function<std::string(const FileDialogOptions&, QWidget*)> EscritorioAeat::abrir =
    [](const FileDialogOptions& o, QWidget* parent) { return GetOpenFileName(o, parent); };
std::function<std::string()> EscritorioAeat::carpeta = [] {
    return pathFromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
};
std::function<bool(const std::string&)> EscritorioAeat::abrirFichero = [](const std::string& f) {
    return OpenWithDesktop(f);
};

// Without a main window, the printer is empty and shading is off.
std::string impresoraUsuario() { return mainForm() ? mainForm()->cPrinter : std::string(); }
bool pijamaUsuario() { return mainForm() && mainForm()->lReportPijama; }

}  // namespace tallyra
