// What the tax-return model pages and dialogs hand to the desktop: the file
// dialogs, the desktop folder and the opening of a file with the desktop's
// program. Tests put their own answers here.
#pragma once

#include <functional>
#include <string>

#include "framework/dialogs.h"

class QWidget;

namespace tallyra {

struct EscritorioAeat {
    static std::function<std::string(const FileDialogOptions&, QWidget*)> guardarComo;
    static std::function<std::string(const FileDialogOptions&, QWidget*)> abrir;
    static std::function<std::string()> carpeta;  // the desktop folder
    static std::function<bool(const std::string&)> abrirFichero;
};

// The printer and the shading of the user's reports, from the main window.
std::string impresoraUsuario();
bool pijamaUsuario();

}  // namespace tallyra
