// The routine help builder (TFrmMisRutinas, "Mis rutinas privadas"): a tool
// for the people who keep the help file. It writes the help topic of oConta
// (the class TContaServicios) from the script bindings' registry, shows it,
// and hands it over through the clipboard ("Texto enviado al portapapeles").
#pragma once

#include <string>

#include "framework/form.h"

class QPlainTextEdit;
class QPushButton;

namespace tallyra::scripting {

class TFrmMisRutinas : public TForm {
    Q_OBJECT
public:
    explicit TFrmMisRutinas(QWidget* owner = nullptr);
    void CreateForm() override;
    // Puts the topic on the clipboard, closes the dialog and says so.
    void Genera();

    std::string cTema;
    QPlainTextEdit* oTexto = nullptr;
    QPushButton* oBtnGenera = nullptr;
};

}  // namespace tallyra::scripting
